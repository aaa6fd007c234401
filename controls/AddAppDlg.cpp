/*
 * Runs the two launch-bar dialogs that edit an application entry's five fields: one adds a new
 * entry, the other repairs an entry whose program is missing. Both exchange their fields through
 * the same helper with the same length limits, and both refuse an empty path, description or menu
 * item in the same order. The add dialog closes with IDOK only after its menu name passes a check
 * against names in use. The update dialog writes its fields back into the entry it was given and
 * flags the bar as changed. Browsing for a program goes through one shared open-file helper.
 */
#include "controls/AddAppDlg.h"

#include "controls/ApplicationInfo.h"
#include "controls/FindAppDlg.h"
#include "controls/LaunchBar.h"
#include "controls/ToolbarConfigDlg.h"
#include "platform/core/DialogIds.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "shell/ShellStrings.h"

namespace {

// The five fields and their limits.
void ExchangeFields(CDataExchange* pDX, CString& rDescription, CString& rPath, CString& rMenuItem,
                    CString& rParameters, CString& rWorkingDirectory) {
  // Each DDV_MaxChars follows its DDX_Text, so when the dialog is read a field over its limit (255
  // characters, 40 for the menu item) fails the exchange and UpdateData returns FALSE.
  DDX_Text(pDX, IDC_DESCRIPTION, rDescription);
  DDV_MaxChars(pDX, rDescription, 255);
  DDX_Text(pDX, IDC_APPLICATION_PATH, rPath);
  DDV_MaxChars(pDX, rPath, 255);
  DDX_Text(pDX, IDC_MENU_ITEM, rMenuItem);
  DDV_MaxChars(pDX, rMenuItem, 40);
  DDX_Text(pDX, IDC_PARAMETERS, rParameters);
  DDV_MaxChars(pDX, rParameters, 255);
  DDX_Text(pDX, IDC_WORKING_DIRECTORY, rWorkingDirectory);
  DDV_MaxChars(pDX, rWorkingDirectory, 255);
}

// Focus on the field, then the message: the first empty one of the three
// that must be filled; FALSE when one was.
BOOL RefuseEmptyField(CDialog* pDlg, const CString& path, const CString& description,
                      const CString& menuItem) {
  // The order decides which field gets focus when several are empty: with the path and the menu
  // item both empty, the path field is chosen.
  UINT nID = path.IsEmpty()          ? IDC_APPLICATION_PATH
             : description.IsEmpty() ? IDC_DESCRIPTION
             : menuItem.IsEmpty()    ? IDC_MENU_ITEM
                                     : 0;
  // Zero means all three are filled and the caller goes on.
  if (nID == 0) return FALSE;
  if (CWnd* pField = pDlg->GetDlgItem(nID)) pDlg->GotoDlgCtrl(pField);
  AfxMessageBox(IDS_FILL_IN_FIELD, MB_OK);
  // TRUE tells the caller to return and leave the dialog open; focus was moved first, so the user
  // comes back to the empty field.
  return TRUE;
}

}  // namespace

BOOL BrowseForProgram(CWnd* pParent, CString& rPath, CString& rFileName) {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  AfxLoadString(IDS_PROGRAM_FILTER), pParent);
  // Programs here have no extension of their own: show every file first.
  dlg.m_ofn.nFilterIndex = 2;
  // On cancel, rPath and rFileName are left as they were.
  if (dlg.DoModal() != IDOK) return FALSE;
  rPath = dlg.GetPathName();
  rFileName = dlg.GetFileName();
  return TRUE;
}

// Adding an application by hand.

BEGIN_MESSAGE_MAP(CAddAppDlg, CPictureDialog)
ON_EN_CHANGE(IDC_APPLICATION_PATH, OnPathChange)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CAddAppDlg::CAddAppDlg(CToolbarConfigDlg* pOwner, UINT nIDCaption, CWnd* pParent)
    : CPictureDialog(IDD_ADD_APP, pParent, IDB_LAUNCH_DIALOG_PICTURE),
      m_pOwner(pOwner),
      m_nIDCaption(nIDCaption) {}

void CAddAppDlg::DoDataExchange(CDataExchange* pDX) {
  CPictureDialog::DoDataExchange(pDX);
  ExchangeFields(pDX, m_strDescription, m_strApplicationPath, m_strMenuItem, m_strApplicationParameter,
                 m_strWorkingDirectory);
}

BOOL CAddAppDlg::OnInitDialog() {
  CPictureDialog::OnInitDialog();
  if (m_nIDCaption != 0) SetWindowText(AfxLoadString(m_nIDCaption));
  // Returning TRUE lets the dialog manager put focus on the first control.
  return TRUE;
}

// Typing a path makes OK the default button again, after OnOK may have made Browse the default for
// an empty path.
void CAddAppDlg::OnPathChange() { SetDefID(IDOK); }

void CAddAppDlg::OnBrowse() {
  CString path, fileName;
  if (!BrowseForProgram(this, path, fileName)) return;
  // The path keeps its case: the file system tells letters apart.
  SetDlgItemText(IDC_APPLICATION_PATH, path);
  SetDlgItemText(IDC_DESCRIPTION, path);
  // The menu name comes from the file name alone, lowered and then capitalised: "PROG" becomes
  // "Prog" and is shown as "&Prog", which makes its first letter the access key. The unsigned char
  // cast keeps toupper defined for bytes above 127.
  CString name = fileName;
  name.MakeLower();
  if (!name.IsEmpty()) name.SetAt(0, static_cast<char>(toupper(static_cast<unsigned char>(name[0]))));
  while (CToolbarConfigDlg::NameInUse(name, FALSE)) CToolbarConfigDlg::MakeNameUnique(name);
  SetDlgItemText(IDC_MENU_ITEM, "&" + name);
  // Focus and a full selection on the menu item let the user type over the suggested name at once.
  if (CWnd* pMenuItem = GetDlgItem(IDC_MENU_ITEM)) {
    GotoDlgCtrl(pMenuItem);
    pMenuItem->SendMessage(EM_SETSEL, 0, -1);
  }
  SetDefID(IDOK);
}

void CAddAppDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // With no path, Browse becomes the default button, so Enter after the refusal opens the file
  // dialog.
  if (m_strApplicationPath.IsEmpty()) SetDefID(IDC_BROWSE);
  if (RefuseEmptyField(this, m_strApplicationPath, m_strDescription, m_strMenuItem)) return;
  if (CToolbarConfigDlg::NameInUse(m_strMenuItem, FALSE)) {
    if (CWnd* pField = GetDlgItem(IDC_MENU_ITEM)) GotoDlgCtrl(pField);
    AfxMessageBox(IDS_DUPLICATE_MENU_ITEM, MB_OK);
    return;
  }
  // Called again, now with TRUE, only after every check has passed and right before closing, so a
  // refused OK never makes this call.
  CToolbarConfigDlg::NameInUse(m_strMenuItem, TRUE);
  EndDialog(IDOK);
}

// Repairing an entry whose program is missing.

BEGIN_MESSAGE_MAP(CUpdateAppDlg, CPictureDialog)
ON_EN_CHANGE(IDC_APPLICATION_PATH, OnFieldChange)
ON_EN_CHANGE(IDC_DESCRIPTION, OnFieldChange)
ON_EN_CHANGE(IDC_MENU_ITEM, OnFieldChange)
ON_BN_CLICKED(IDC_AUTO_DETECT, OnFind)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_REMOVE_APP, OnRemove)
ON_BN_CLICKED(IDC_UPDATE, OnUpdate)
END_MESSAGE_MAP()

CUpdateAppDlg::CUpdateAppDlg(CLaunchBar* pBar, CApplicationInfo* pEntry, CWnd* pParent)
    : CPictureDialog(IDD_UPDATE_APP, pParent, IDB_LAUNCH_DIALOG_PICTURE), m_pBar(pBar), m_pEntry(pEntry) {}

void CUpdateAppDlg::DoDataExchange(CDataExchange* pDX) {
  CPictureDialog::DoDataExchange(pDX);
  ExchangeFields(pDX, m_strDescription, m_strApplicationPath, m_strMenuItem, m_strApplicationParameter,
                 m_strWorkingDirectory);
}

BOOL CUpdateAppDlg::OnInitDialog() {
  CString text;
  // The missing program is announced by the entry's description before the dialog appears.
  AfxFormatString1(text, IDS_APP_NOT_FOUND, m_pEntry->m_strDescription);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  // The entry's fields are copied into the members before the base OnInitDialog runs, because the
  // controls are filled from these members there.
  m_strApplicationPath = m_pEntry->m_strApplicationPath;
  m_strDescription = m_pEntry->m_strDescription;
  m_strMenuItem = m_pEntry->m_strMenuItem;
  m_strApplicationParameter = m_pEntry->m_strApplicationParameter;
  m_strWorkingDirectory = m_pEntry->m_strWorkingDirectory;
  CPictureDialog::OnInitDialog();
  // Filling the fields announced changes; the button waits for the user's.
  if (CWnd* pUpdate = GetDlgItem(IDC_UPDATE)) pUpdate->EnableWindow(FALSE);
  return TRUE;
}

void CUpdateAppDlg::OnFieldChange() {
  if (CWnd* pUpdate = GetDlgItem(IDC_UPDATE)) pUpdate->EnableWindow(TRUE);
}

// Searches by the base name of the current path and uses only the first path found. Setting the
// text fires the path's change handler, which enables Update.
void CUpdateAppDlg::OnFind() {
  CString title = AfxPathBaseName(m_strApplicationPath);
  CStringList paths, descriptions;
  int nLongest = 0;
  CFindAppDlg find(this, m_pBar, &paths, &descriptions, &nLongest, 0, title);
  find.DoModal();
  if (!paths.IsEmpty()) SetDlgItemText(IDC_APPLICATION_PATH, paths.GetHead());
}

void CUpdateAppDlg::OnBrowse() {
  CString path, fileName;
  if (!BrowseForProgram(this, path, fileName)) return;
  SetDlgItemText(IDC_APPLICATION_PATH, path);
  if (CWnd* pUpdate = GetDlgItem(IDC_UPDATE)) GotoDlgCtrl(pUpdate);
  // After a browse, both focus and Enter go to Update rather than to the empty OnOK.
  SetDefID(IDC_UPDATE);
}

void CUpdateAppDlg::OnRemove() {
  CString text;
  AfxFormatString1(text, IDS_REMOVE_APP_QUESTION, m_pEntry->m_strDescription);
  // The dialog closes either way; the caller tells a removal from a refusal by IDC_REMOVE_APP
  // versus IDCANCEL.
  EndDialog(AfxMessageBox(text, MB_YESNO) == IDYES ? IDC_REMOVE_APP : IDCANCEL);
}

void CUpdateAppDlg::OnUpdate() {
  if (!UpdateData(TRUE)) return;
  // An unchanged path is refused before the empty-field check, so nothing is written until the
  // path differs from the entry's.
  if (m_strApplicationPath == m_pEntry->m_strApplicationPath) {
    AfxMessageBox(IDS_PATH_NOT_CHANGED, MB_OK);
    return;
  }
  if (RefuseEmptyField(this, m_strApplicationPath, m_strDescription, m_strMenuItem)) return;
  // All five fields are written back into the caller's entry, not just the path.
  m_pEntry->m_strApplicationPath = m_strApplicationPath;
  m_pEntry->m_strDescription = m_strDescription;
  m_pEntry->m_strMenuItem = m_strMenuItem;
  m_pEntry->m_strApplicationParameter = m_strApplicationParameter;
  m_pEntry->m_strWorkingDirectory = m_strWorkingDirectory;
  // Only when m_pBar is null is no change flagged.
  if (m_pBar) m_pBar->SetChangedByDialog(TRUE);
  EndDialog(IDC_UPDATE);
}
