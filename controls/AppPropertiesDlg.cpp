/*
 * Pages through launch-bar entries picked by position, showing five text fields of each entry
 * either as read-only statics (view mode) or as edit controls (edit mode). OnInitDialog opens the
 * first entry in view mode. Next, Previous and Enter go through Move or OnOK, and when an edit is
 * open they call SaveEdit first, so a refused edit keeps its page. SaveEdit writes back only the
 * fields that changed and marks the bar modified. A changed menu name also moves the entry's key
 * through CToolbarConfigDlg, and a changed description rewrites the owner's list line. ShowEntry
 * reads the shared state m_nCurrent and m_bEditMode to choose the controls it fills and to enable
 * the arrow buttons.
 */
#include "controls/AppPropertiesDlg.h"

#include "controls/AddAppDlg.h"
#include "controls/ApplicationInfo.h"
#include "controls/LaunchBar.h"
#include "controls/ToolbarConfigDlg.h"
#include "platform/core/DialogIds.h"
#include "platform/ui/MessageBox.h"
#include "shell/ShellStrings.h"

namespace {

// Each field's static (view mode) and edit control (edit mode).
struct FieldIds {
  UINT nStatic;
  UINT nEdit;
};
// The order here must match FieldsOf's indexes and SaveEdit's values[0..4]: path, menu item,
// description, parameters, working directory.
constexpr FieldIds kFields[] = {{IDC_SHOW_PATH, IDC_APPLICATION_PATH},
                                {IDC_SHOW_MENU_ITEM, IDC_MENU_ITEM},
                                {IDC_SHOW_DESCRIPTION, IDC_DESCRIPTION},
                                {IDC_SHOW_PARAMETERS, IDC_PARAMETERS},
                                {IDC_SHOW_WORKING_DIRECTORY, IDC_WORKING_DIRECTORY}};

// The entry's fields in the order of kFields.
const CString* FieldsOf(const CApplicationInfo* pEntry, int i) {
  // Any index other than 0 to 3 falls to the working directory.
  switch (i) {
    case 0:
      return &pEntry->m_strApplicationPath;
    case 1:
      return &pEntry->m_strMenuItem;
    case 2:
      return &pEntry->m_strDescription;
    case 3:
      return &pEntry->m_strApplicationParameter;
    default:
      return &pEntry->m_strWorkingDirectory;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CAppPropertiesDlg, CPictureDialog)
ON_BN_CLICKED(IDC_NEXT, OnNext)
ON_BN_CLICKED(IDC_PREVIOUS, OnPrevious)
ON_BN_CLICKED(IDC_EDIT_APP, OnEdit)
ON_BN_CLICKED(IDC_EDIT_CANCEL, OnEditCancel)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CAppPropertiesDlg::CAppPropertiesDlg(CWnd* pParent, CLaunchBar* pBar, const std::vector<int>& arrPositions,
                                     int nLast, CToolbarConfigDlg* pOwner)
    : CPictureDialog(IDD_APP_PROPERTIES, pParent, IDB_LAUNCH_DIALOG_PICTURE),
      m_pBar(pBar),
      m_arrPositions(arrPositions),
      m_nLast(nLast),
      m_pOwner(pOwner) {}

CApplicationInfo* CAppPropertiesDlg::CurrentEntry() const {
  // Returns null when there is no bar or when m_nCurrent lies outside the positions, so callers
  // can skip the page.
  if (!m_pBar || m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_arrPositions.size())) return nullptr;
  return m_pBar->GetEntryAt(m_arrPositions[static_cast<size_t>(m_nCurrent)]);
}

void CAppPropertiesDlg::SetFocusAndDefault(UINT nID) {
  if (CWnd* pItem = GetDlgItem(nID)) GotoDlgCtrl(pItem);
  SetDefID(nID);
}

BOOL CAppPropertiesDlg::OnInitDialog() {
  CPictureDialog::OnInitDialog();
  m_nCurrent = 0;
  SetEditMode(FALSE);
  ShowEntry();
  // With more than one entry (m_nLast above 0), Next gets the focus; with a single entry, Cancel
  // gets it.
  SetFocusAndDefault(m_nLast > 0 ? IDC_NEXT : IDCANCEL);
  OnEntryShown();
  // FALSE keeps the focus set by GotoDlgCtrl instead of letting the dialog move it to its first
  // control.
  return FALSE;
}

void CAppPropertiesDlg::ShowEntry() {
  const CApplicationInfo* pEntry = CurrentEntry();
  for (int i = 0; i < 5; ++i) {
    // A missing entry blanks every field.
    CString value = pEntry ? *FieldsOf(pEntry, i) : CString();
    // Only the controls of the current mode are filled, which is why OnEdit and OnEditCancel call
    // ShowEntry after SetEditMode.
    SetDlgItemText(m_bEditMode ? kFields[i].nEdit : kFields[i].nStatic, value);
  }
  // For example, with m_nLast 2 and m_nCurrent 2, Next is disabled and Previous is enabled.
  if (CWnd* pNext = GetDlgItem(IDC_NEXT)) pNext->EnableWindow(m_nCurrent < m_nLast);
  if (CWnd* pPrevious = GetDlgItem(IDC_PREVIOUS)) pPrevious->EnableWindow(m_nCurrent > 0);
}

void CAppPropertiesDlg::SetEditMode(BOOL bEdit) {
  m_bEditMode = bEdit;
  int nView = bEdit ? SW_HIDE : SW_SHOW;
  int nEdit = bEdit ? SW_SHOW : SW_HIDE;
  for (const FieldIds& ids : kFields) {
    if (CWnd* p = GetDlgItem(ids.nStatic)) p->ShowWindow(nView);
    if (CWnd* p = GetDlgItem(ids.nEdit)) p->ShowWindow(nEdit);
  }
  // The Edit button shows only in view mode; Browse and Cancel-edit show only in edit mode.
  if (CWnd* p = GetDlgItem(IDC_EDIT_APP)) p->ShowWindow(nView);
  if (CWnd* p = GetDlgItem(IDC_BROWSE)) p->ShowWindow(nEdit);
  if (CWnd* p = GetDlgItem(IDC_EDIT_CANCEL)) p->ShowWindow(nEdit);
}

void CAppPropertiesDlg::OnEdit() {
  // With no entry there is nothing to edit, and the page stays in view mode.
  if (!CurrentEntry()) return;
  SetEditMode(TRUE);
  ShowEntry();
  if (CWnd* pPath = GetDlgItem(IDC_APPLICATION_PATH)) GotoDlgCtrl(pPath);
}

void CAppPropertiesDlg::OnEditCancel() {
  // Typed text is dropped because ShowEntry refills the statics from the entry, which has not been
  // touched.
  SetEditMode(FALSE);
  ShowEntry();
  OnEntryShown();
}

void CAppPropertiesDlg::OnBrowse() {
  CString path, fileName;
  // A failed or cancelled browse leaves the path field as it was.
  if (!BrowseForProgram(this, path, fileName)) return;
  SetDlgItemText(IDC_APPLICATION_PATH, path);
  SetFocusAndDefault(IDC_EDIT_CANCEL);
}

BOOL CAppPropertiesDlg::SaveEdit() {
  CApplicationInfo* pEntry = CurrentEntry();
  if (!pEntry) return FALSE;
  CString values[5];
  // values follows kFields order, so index 0 is the path and index 4 is the working directory.
  for (int i = 0; i < 5; ++i) GetDlgItemText(kFields[i].nEdit, values[i]);
  const CString& path = values[0];
  const CString& menuItem = values[1];
  const CString& description = values[2];
  // The first empty required field is chosen in the order path, description, menu item; parameters
  // and working directory may stay empty.
  UINT nEmpty = path.IsEmpty()          ? IDC_APPLICATION_PATH
                : description.IsEmpty() ? IDC_DESCRIPTION
                : menuItem.IsEmpty()    ? IDC_MENU_ITEM
                                        : 0;
  if (nEmpty) {
    if (CWnd* pField = GetDlgItem(nEmpty)) GotoDlgCtrl(pField);
    AfxMessageBox(IDS_FILL_IN_FIELD, MB_OK);
    return FALSE;
  }
  // The new menu name is judged before anything is stored, so a refusal
  // leaves the entry as it was.
  CString newName = menuItem;
  // For example, "&Mail" becomes the name "Mail".
  newName.Remove('&');
  BOOL bMenuChanged = menuItem != pEntry->m_strMenuItem;
  // Moving only the mnemonic, as from "&Mail" to "Ma&il", changes the menu item but keeps the name
  // "Mail", so the duplicate check and the key change are skipped.
  BOOL bRenamed = bMenuChanged && newName != pEntry->m_strName;
  if (bRenamed && CToolbarConfigDlg::NameInUse(newName, FALSE)) {
    if (CWnd* pField = GetDlgItem(IDC_MENU_ITEM)) GotoDlgCtrl(pField);
    AfxMessageBox(IDS_DUPLICATE_MENU_ITEM, MB_OK);
    return FALSE;
  }
  BOOL bChanged = FALSE;
  if (path != pEntry->m_strApplicationPath) {
    pEntry->m_strApplicationPath = path;
    // Only a changed path also calls SetChangedByDialog on the bar.
    m_pBar->SetChangedByDialog(TRUE);
    bChanged = TRUE;
  }
  // Parameters and working directory are stored together when either one differs.
  if (values[3] != pEntry->m_strApplicationParameter || values[4] != pEntry->m_strWorkingDirectory) {
    pEntry->m_strApplicationParameter = values[3];
    pEntry->m_strWorkingDirectory = values[4];
    bChanged = TRUE;
  }
  if (description != pEntry->m_strDescription) {
    pEntry->m_strDescription = description;
    bChanged = TRUE;
    if (m_pOwner) {
      // The list line is the entry's position; DeleteString drops its selection, so the selection
      // is read before and set again after.
      int nLine = m_arrPositions[static_cast<size_t>(m_nCurrent)];
      CListBox& list = m_pOwner->GetAppList();
      BOOL bSelected = list.GetSel(nLine) > 0;
      list.DeleteString(nLine);
      list.InsertString(nLine, description);
      if (bSelected) list.SetSel(nLine, TRUE);
    }
  }
  if (bMenuChanged) {
    pEntry->m_strMenuItem = menuItem;
    if (bRenamed) {
      // The old key is deleted while m_strName still holds the old name.
      CToolbarConfigDlg::DeleteAppKey(pEntry->m_strName);
      CToolbarConfigDlg::NameInUse(newName, TRUE);
      pEntry->m_strName = newName;
    }
    bChanged = TRUE;
  }
  // The bar is marked modified only when at least one field changed.
  if (bChanged) m_pBar->SetModified(TRUE);
  SetEditMode(FALSE);
  ShowEntry();
  return TRUE;
}

void CAppPropertiesDlg::Move(int nStep) {
  // Leaving an edited page saves it first; a refused save keeps the page.
  if (m_bEditMode && !SaveEdit()) return;
  int nNext = m_nCurrent + nStep;
  // For example, with m_nLast 3 and m_nCurrent 3, a step of +1 gives 4 and is ignored.
  if (nNext < 0 || nNext > m_nLast) return;
  m_nCurrent = nNext;
  ShowEntry();
  // At either end the focus goes to the arrow that is still enabled.
  if (m_nCurrent == m_nLast && nStep > 0) SetFocusAndDefault(IDC_PREVIOUS);
  if (m_nCurrent == 0 && nStep < 0) SetFocusAndDefault(IDC_NEXT);
  OnEntryShown();
}

void CAppPropertiesDlg::OnNext() { Move(1); }

void CAppPropertiesDlg::OnPrevious() { Move(-1); }

void CAppPropertiesDlg::OnOK() {
  if (m_bEditMode) {
    // Enter while editing saves and keeps the dialog open; OnEntryShown runs only when the save
    // succeeds.
    if (SaveEdit()) OnEntryShown();
    return;
  }
  EndDialog(IDOK);
}
