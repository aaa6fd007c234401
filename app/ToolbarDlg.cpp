/*
 * Lets the user configure the launch bar and put back built-in applets that were removed from it.
 * OnProperties opens the pager on the selected lines. OnAddApplet first refuses when the bar is
 * full. It then builds the candidate list (one new entry per applet missing from the bar) and
 * shows CAddAppletDlg. That dialog appends copies of the chosen candidates to the bar and to this
 * dialog's list. The candidates belong to this dialog and are deleted when the add dialog closes,
 * and again in the destructor.
 */
#include "app/ToolbarDlg.h"

#include <algorithm>

#include "app/AppLaunchBar.h"
#include "platform/core/DialogIds.h"
#include "platform/core/StringTable.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ShellStrings.h"

// The Toolbar dialog.

BEGIN_MESSAGE_MAP(CToolbarDlg, CToolbarConfigDlg)
ON_BN_CLICKED(IDC_PROPERTIES, OnProperties)
ON_BN_CLICKED(IDC_ADD_APPLET, OnAddApplet)
END_MESSAGE_MAP()

CToolbarDlg::CToolbarDlg(CAppLaunchBar* pBar)
    : CToolbarConfigDlg(pBar, FALSE, nullptr, IDD_TOOLBAR), m_pAppBar(pBar) {}

CToolbarDlg::~CToolbarDlg() { DeleteCandidates(); }

BOOL CToolbarDlg::IsAppletName(const CString& strName) {
  return CAppLaunchBar::FindAppletIndexByName(strName) >= 0;
}

void CToolbarDlg::SaveApplicationList() { m_pAppBar->SaveApplicationList(); }

void CToolbarDlg::OnProperties() {
  std::vector<int> selected = GetSelectedLines();
  if (selected.empty()) return;
  // The pager gets every selected line and opens on the last one.
  CAppletPropertiesDlg dlg(m_pAppBar, selected, static_cast<int>(selected.size()) - 1, this);
  dlg.DoModal();
}

// Emptying the array after the deletes keeps a second call from deleting the same entries twice.
void CToolbarDlg::DeleteCandidates() {
  for (int i = 0; i < m_arrCandidates.GetSize(); ++i) delete m_arrCandidates[i];
  m_arrCandidates.RemoveAll();
}

int CToolbarDlg::BuildAppletCandidates() {
  // Applet numbers are 1-based, and 0 marks another program's entry. So applet number 3 clears row
  // 2, while numbers of 0 or above kAppletCount mark no row.
  BOOL bMissing[CAppLaunchBar::kAppletCount];
  std::fill(std::begin(bMissing), std::end(bMissing), TRUE);
  POSITION pos = m_pAppBar->GetEntryList().GetHeadPosition();
  while (pos) {
    auto* pEntry = static_cast<CApplicationInfo*>(m_pAppBar->GetEntryList().GetNext(pos));
    int nRow = pEntry->m_nAppletNumber - 1;
    if (nRow >= 0 && nRow < CAppLaunchBar::kAppletCount) bMissing[nRow] = FALSE;
  }
  // Any earlier candidates are freed before the rebuild.
  DeleteCandidates();
  for (int nRow = 0; nRow < CAppLaunchBar::kAppletCount; ++nRow) {
    if (!bMissing[nRow]) continue;
    auto* pApplet = new CQVButtonProperties;
    CAppLaunchBar::GetAppletStrings(nRow, pApplet->m_strDescription, pApplet->m_strMenuItem,
                                    pApplet->m_strName);
    pApplet->m_strApplicationPath = g_ExeDir;
    pApplet->m_strWorkingDirectory = g_ExeDir;
    pApplet->m_nAppletNumber = nRow + 1;
    m_arrCandidates.Add(pApplet);
  }
  return m_arrCandidates.GetSize();
}

void CToolbarDlg::OnAddApplet() {
  // A full bar takes no applet either, as it takes no other program.
  if (RefuseWhenFull()) return;
  BuildAppletCandidates();
  CAddAppletDlg dlg(this);
  dlg.DoModal();
  // The bar holds copies, so the candidates can go.
  DeleteCandidates();
}

// The properties pager.

CAppletPropertiesDlg::CAppletPropertiesDlg(CAppLaunchBar* pBar, const std::vector<int>& arrPositions,
                                           int nLast, CToolbarDlg* pOwner)
    : CAppPropertiesDlg(pOwner, pBar, arrPositions, nLast, pOwner), m_pAppBar(pBar) {}

void CAppletPropertiesDlg::UpdateEditButton() {
  const CApplicationInfo* pEntry = CurrentEntry();
  // Edit is enabled only when there is a current entry and it is another program's (applet number
  // 0).
  if (CWnd* pEdit = GetDlgItem(IDC_EDIT_APP)) pEdit->EnableWindow(pEntry && pEntry->m_nAppletNumber == 0);
}

// Adding applets back.

BEGIN_MESSAGE_MAP(CAddAppletDlg, CDialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
END_MESSAGE_MAP()

CAddAppletDlg::CAddAppletDlg(CToolbarDlg* pOwner) : CDialog(IDD_ADD_APPLET, pOwner), m_pOwner(pOwner) {}

void CAddAppletDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_APPLET_LIST, m_listApplets);
}

BOOL CAddAppletDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CObArray& candidates = m_pOwner->GetCandidates();
  for (int i = 0; i < candidates.GetSize(); ++i) {
    auto* pApplet = static_cast<CQVButtonProperties*>(candidates[i]);
    int nLine = m_listApplets.AddString(pApplet->m_strDescription);
    // The item data keeps the candidate's index for OnAdd, whatever line AddString gave.
    if (nLine >= 0) m_listApplets.SetItemData(nLine, static_cast<DWORD_PTR>(i));
  }
  return TRUE;
}

void CAddAppletDlg::OnAdd() {
  std::vector<int> items(CAppLaunchBar::kAppletCount);
  int nCount = m_listApplets.GetSelItems(CAppLaunchBar::kAppletCount, items.data());
  // With nothing selected, the dialog stays open and focus returns to the list.
  if (nCount <= 0) {
    GotoDlgCtrl(&m_listApplets);
    return;
  }
  CAppLaunchBar* pBar = m_pOwner->GetAppBar();
  // All chosen applets are checked at once. With 18 entries, 3 chosen and a capacity of 20, the
  // message is shown and nothing is added.
  if (pBar->GetEntryList().GetCount() + nCount > pBar->GetCapacity()) {
    CString count, text;
    count.Format("%d", pBar->GetCapacity());
    AfxFormatString1(text, IDS_TOO_MANY_APPS, count);
    AfxMessageBox(text, MB_OK);
    return;
  }
  CObArray& candidates = m_pOwner->GetCandidates();
  items.resize(static_cast<size_t>(nCount));
  // Sorting the lines adds the applets in list order.
  std::sort(items.begin(), items.end());
  for (int nLine : items) {
    auto nIndex = static_cast<int>(m_listApplets.GetItemData(nLine));
    if (nIndex < 0 || nIndex >= candidates.GetSize()) continue;
    auto* pCopy = new CQVButtonProperties(*static_cast<CQVButtonProperties*>(candidates[nIndex]));
    pBar->GetEntryList().AddTail(pCopy);
    m_pOwner->GetAppList().AddString(pCopy->m_strDescription);
  }
  // Marking the bar modified and updating the owner's buttons reflect the additions before the
  // dialog closes.
  pBar->SetModified(TRUE);
  m_pOwner->UpdateButtons();
  EndDialog(IDOK);
}
