/*
 * Implements the Mailbox preferences page. The constructor reads the mailbox in use from the
 * profile before any window exists, and OnInitDialog fills the list and selects that mailbox.
 * ShowSelection reloads the fields from the profile on every selection change, so the page never
 * edits a copy of a mailbox. Each button passes the chosen name to its dialog through
 * g_SelectedMailbox. After IDOK, RefreshMailboxList rebuilds the list from the profile and selects
 * a name again. m_bOwner, set in OnInitDialog, decides which mailboxes Modify, Rename and Delete
 * may touch.
 */
#include "mail/ui/MailboxPage.h"

#include "mail/ui/DeleteMailboxDlg.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/MailboxManagerDlg.h"
#include "mail/ui/Mailboxes.h"
#include "mail/ui/RenameMailboxDlg.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"

namespace {

// The address is shown up to this length.
constexpr int kEmailMax = 299;

}  // namespace

IMPLEMENT_DYNCREATE(CMultiPopServer, CWnd)

BEGIN_MESSAGE_MAP(CMultiPopServer, CPropertyPage)
ON_CBN_SELCHANGE(IDC_MAILBOX_PAGE_LIST, OnSelChange)
ON_BN_CLICKED(IDC_MAILBOX_PAGE_SETUP, OnSetup)
ON_BN_CLICKED(IDC_MAILBOX_PAGE_MODIFY, OnModify)
ON_BN_CLICKED(IDC_MAILBOX_PAGE_RENAME, OnRename)
ON_BN_CLICKED(IDC_MAILBOX_PAGE_DELETE, OnDelete)
END_MESSAGE_MAP()

CMultiPopServer::CMultiPopServer() : CPropertyPage(IDD_MAILBOX_PAGE) {
  // The members are read straight from the profile here, and DDX later puts them into the boxes.
  // TRUE prefers the hosts learned at login, which belong to the mailbox in use; ShowSelection,
  // which may show another mailbox, passes FALSE.
  CString section = MailboxSectionOf(ReadCurrentMailboxName());
  CMailboxSummary summary = ReadMailboxSummary(section, ReadProviderServers(TRUE), kEmailMax);
  m_strPopServer = summary.m_servers.m_strPop;
  m_strSmtpServer = summary.m_servers.m_strSmtp;
  m_strEmail = summary.m_strEmail;
  m_strLoginName = summary.m_strLogin;
}

void CMultiPopServer::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MAILBOX_PAGE_LOGIN, m_strLoginName);
  DDX_Text(pDX, IDC_MAILBOX_PAGE_SMTP, m_strSmtpServer);
  DDX_Text(pDX, IDC_MAILBOX_PAGE_POP, m_strPopServer);
  DDX_Text(pDX, IDC_MAILBOX_PAGE_EMAIL, m_strEmail);
  DDX_CBString(pDX, IDC_MAILBOX_PAGE_LIST, m_strSelectedName);
}

BOOL CMultiPopServer::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  FillList();
  auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_MAILBOX_PAGE_LIST));
  CString strCurrent = ReadCurrentMailboxName();
  // When the name in use is missing from the list, FindStringExact gives CB_ERR and SetCurSel
  // clears the selection.
  pList->SetCurSel(pList->FindStringExact(-1, strCurrent));
  // Owner status follows the mailbox in use, not the selection, and no later refresh recomputes
  // it.
  m_bOwner = strCurrent == ReadPrimaryMailboxName("Mail") ? 1 : 0;
  GetDlgItem(IDC_MAILBOX_PAGE_PRIMARY)->ShowWindow(m_bOwner ? SW_SHOW : SW_HIDE);
  GetDlgItemText(IDC_MAILBOX_PAGE_LIST, m_strSelectedName);
  return TRUE;
}

void CMultiPopServer::FillList() {
  auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_MAILBOX_PAGE_LIST));
  pList->ResetContent();
  for (const CString& name : ReadMailboxNames()) pList->AddString(name);
}

void CMultiPopServer::RefreshMailboxList(Select select) {
  FillList();
  auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_MAILBOX_PAGE_LIST));
  // The count comes from the refilled list, so it already reflects a setup or delete that was just
  // written.
  g_MailboxCount = pList->GetCount();
  WriteBoxCount(g_MailboxCount);
  // With more than one mailbox the password check is switched on; with one, Verify keeps its
  // stored value.
  if (g_MailboxCount > 1) WriteVerify(TRUE);
  // After Setup, Modify or Rename, the dialog left its name in g_SelectedMailbox. After Delete
  // that name is gone, which is why the mailbox in use is shown instead.
  CString strName = select == Select::InUse ? ReadCurrentMailboxName() : g_SelectedMailbox;
  pList->SetCurSel(pList->FindStringExact(-1, strName));
  ShowSelection();
}

void CMultiPopServer::ShowSelection() {
  auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_MAILBOX_PAGE_LIST));
  // Cleared first so that an empty selection yields an empty name, which MayChange and OnDelete
  // answer with a beep.
  m_strSelectedName.Empty();
  if (pList->GetCurSel() >= 0) pList->GetLBText(pList->GetCurSel(), m_strSelectedName);
  BOOL bPrimary = m_strSelectedName == ReadPrimaryMailboxName("Mail");
  GetDlgItem(IDC_MAILBOX_PAGE_PRIMARY)->ShowWindow(bPrimary ? SW_SHOW : SW_HIDE);
  CString section = MailboxSectionOf(m_strSelectedName);
  // An unknown name gives an empty section, which yields an empty address and user name and the
  // provider's servers.
  CMailboxSummary summary = ReadMailboxSummary(section, ReadProviderServers(FALSE), kEmailMax);
  m_strEmail = summary.m_strEmail;
  m_strLoginName = summary.m_strLogin;
  m_strPopServer = summary.m_servers.m_strPop;
  m_strSmtpServer = summary.m_servers.m_strSmtp;
  SetDlgItemText(IDC_MAILBOX_PAGE_EMAIL, m_strEmail);
  SetDlgItemText(IDC_MAILBOX_PAGE_LOGIN, m_strLoginName);
  SetDlgItemText(IDC_MAILBOX_PAGE_POP, m_strPopServer);
  SetDlgItemText(IDC_MAILBOX_PAGE_SMTP, m_strSmtpServer);
  pList->SetFocus();
}

void CMultiPopServer::OnSelChange() { ShowSelection(); }

// For example, the user of mailbox B who selects A, while B is not the primary, gets nIDRefusal;
// selecting B itself passes.
BOOL CMultiPopServer::MayChange(UINT nIDRefusal) {
  if (m_strSelectedName.IsEmpty()) {
    MessageBeep(MB_ICONHAND);
    return FALSE;
  }
  if (!m_bOwner && m_strSelectedName != ReadCurrentMailboxName()) {
    AfxMessageBox(nIDRefusal, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

void CMultiPopServer::OnSetup() {
  CMailboxManagerDlg dlg(CMailboxManagerDlg::Mode::Setup, this);
  if (dlg.DoModal() == IDOK) RefreshMailboxList(Select::Chosen);
  GetDlgItem(IDC_MAILBOX_PAGE_LIST)->SetFocus();
}

void CMultiPopServer::OnModify() {
  if (MayChange(IDS_MAILBOX_MODIFY_OWNER_ONLY)) {
    // The manager's modify mode reads its target from this global, so it must be set before
    // DoModal.
    g_SelectedMailbox = m_strSelectedName;
    CMailboxManagerDlg dlg(CMailboxManagerDlg::Mode::Modify, this);
    if (dlg.DoModal() == IDOK) RefreshMailboxList(Select::Chosen);
  }
  GetDlgItem(IDC_MAILBOX_PAGE_LIST)->SetFocus();
}

void CMultiPopServer::OnRename() {
  if (MayChange(IDS_MAILBOX_RENAME_OWNER_ONLY)) {
    g_SelectedMailbox = m_strSelectedName;
    CRenameMailboxDlg dlg(this);
    if (dlg.DoModal() == IDOK) RefreshMailboxList(Select::Chosen);
  }
  GetDlgItem(IDC_MAILBOX_PAGE_LIST)->SetFocus();
}

void CMultiPopServer::OnDelete() {
  if (m_strSelectedName.IsEmpty()) {
    MessageBeep(MB_ICONHAND);
  } else if (!m_bOwner) {
    AfxMessageBox(IDS_MAILBOX_DELETE_OWNER_ONLY, MB_OK | MB_ICONEXCLAMATION);
  } else if (m_strSelectedName == ReadPrimaryMailboxName()) {
    AfxMessageBox(IDS_MAILBOX_CANNOT_DELETE_PRIMARY, MB_OK | MB_ICONEXCLAMATION);
  } else {
    g_SelectedMailbox = m_strSelectedName;
    CDeleteMailboxDlg dlg(this);
    // InUse, because the deleted name would no longer be found in the list.
    if (dlg.DoModal() == IDOK) RefreshMailboxList(Select::InUse);
  }
  GetDlgItem(IDC_MAILBOX_PAGE_LIST)->SetFocus();
}
