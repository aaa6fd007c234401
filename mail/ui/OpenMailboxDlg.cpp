/*
 * Lets the user choose a mailbox and prove its password before the mail window opens, and makes
 * sure that mailbox has a login name and password stored. EnsureMailboxCredentials reads the
 * current mailbox's section into the shared g_Selected globals. It then reopens the mailbox
 * manager until both values are present or the user cancels. The dialog fills its list from the
 * stored mailbox names. On OK it compares the typed password with the stored one, records the
 * choice and reloads the application's mailbox settings. The selected mailbox, its section and the
 * password pass between these steps through those globals, so each step reads them after the
 * previous one has set them.
 */
#include "mail/ui/OpenMailboxDlg.h"

#include "mail/ui/MailUiStrings.h"
#include "mail/ui/MailboxManagerDlg.h"
#include "mail/ui/Mailboxes.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBox.h"
#include "shell/MailboxSettings.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

namespace {

// Read as long as the Setup boxes may have stored them.
constexpr int kCredentialMax = kMailboxReadMax;

void ReadSelectedCredentials() {
  g_SelectedLogin = ReadMailboxValue(g_SelectedSection, "LoginName", "", kCredentialMax);
  // The stored value goes through ScramblePassword before it is compared or tested for emptiness.
  g_SelectedPassword = ScramblePassword(ReadMailboxValue(g_SelectedSection, "PWD", "", kCredentialMax));
}

}  // namespace

BOOL EnsureMailboxCredentials(CWnd* pParent) {
  g_SelectedMailbox = ReadCurrentMailboxName("My Mailbox");
  g_SelectedSection = MailboxSectionOf(g_SelectedMailbox, "Mail");
  ReadSelectedCredentials();
  BOOL bComplete = TRUE;
  // Each pass re-reads both values after the manager closes, so the loop ends only once both are
  // non-empty or the user cancels.
  while (g_SelectedLogin.IsEmpty() || g_SelectedPassword.IsEmpty()) {
    AfxMessageBox(IDS_MAILBOX_CREDENTIALS_REQUIRED, MB_OK | MB_ICONINFORMATION);
    g_SelectedMailbox = ReadCurrentMailboxName();
    CMailboxManagerDlg dlg(CMailboxManagerDlg::Mode::Modify, pParent);
    if (dlg.DoModal() != IDOK) {
      bComplete = FALSE;
      break;
    }
    ReadSelectedCredentials();
  }
  // Only whether there is one was asked: the password is not kept.
  g_SelectedPassword.Empty();
  return bComplete;
}

BEGIN_MESSAGE_MAP(COpenMailboxDlg, CDialog)
ON_BN_CLICKED(IDC_OPEN_MAILBOX_SETUP, OnSetup)
ON_BN_CLICKED(IDC_OPEN_MAILBOX_VERIFY, OnVerify)
END_MESSAGE_MAP()

COpenMailboxDlg::COpenMailboxDlg(CWnd* pParent) : CDialog(IDD_OPEN_MAILBOX, pParent) {}

void COpenMailboxDlg::FillMailboxList(Select select) {
  auto* pList = static_cast<CComboBox*>(GetDlgItem(IDC_OPEN_MAILBOX_LIST));
  pList->ResetContent();
  for (const CString& name : ReadMailboxNames()) pList->AddString(name);
  CheckDlgButton(IDC_OPEN_MAILBOX_VERIFY, ReadVerify(0) ? 1 : 0);
  g_MailboxCount = pList->GetCount();
  WriteBoxCount(g_MailboxCount);
  CWnd* pVerify = GetDlgItem(IDC_OPEN_MAILBOX_VERIFY);
  if (g_MailboxCount >= 2) {
    // With several mailboxes the password is always asked.
    WriteVerify(TRUE);
    CheckDlgButton(IDC_OPEN_MAILBOX_VERIFY, 1);
    pVerify->EnableWindow(FALSE);
  } else {
    pVerify->EnableWindow(TRUE);
  }
  if (select == Select::InUse) g_SelectedMailbox = ReadCurrentMailboxName();
  // FindStringExact gives -1 when the name is not in the list, which leaves no entry selected.
  pList->SetCurSel(pList->FindStringExact(-1, g_SelectedMailbox));
}

BOOL COpenMailboxDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  FillMailboxList(Select::InUse);
  // Returning TRUE lets the dialog give focus to its first control; the FALSE below keeps the
  // focus that was set on the password box.
  if (!EnsureMailboxCredentials(this)) return TRUE;
  FillMailboxList(Select::Chosen);
  CheckDlgButton(IDC_OPEN_MAILBOX_VERIFY, ReadVerify(0) ? 1 : 0);
  GetDlgItem(IDC_OPEN_MAILBOX_VERIFY)->EnableWindow(ReadBoxCount() < 2);
  GotoDlgCtrl(GetDlgItem(IDC_OPEN_MAILBOX_PASSWORD));
  return FALSE;
}

void COpenMailboxDlg::OnSetup() {
  CMailboxManagerDlg dlg(CMailboxManagerDlg::Mode::Setup, this);
  if (dlg.DoModal() == IDOK) FillMailboxList(Select::Chosen);
  GotoDlgCtrl(GetDlgItem(IDC_OPEN_MAILBOX_PASSWORD));
}

void COpenMailboxDlg::OnVerify() { WriteVerify(IsDlgButtonChecked(IDC_OPEN_MAILBOX_VERIFY) ? TRUE : FALSE); }

void COpenMailboxDlg::OnOK() {
  if (!EnsureMailboxCredentials(this)) return;
  GetDlgItemText(IDC_OPEN_MAILBOX_LIST, g_SelectedMailbox);
  g_SelectedSection = MailboxSectionOf(g_SelectedMailbox);
  CString strStored = ScramblePassword(ReadMailboxValue(g_SelectedSection, "PWD", "", kCredentialMax));
  GetDlgItemText(IDC_OPEN_MAILBOX_PASSWORD, g_SelectedPassword);
  // Exact, case and all; a mailbox without a password never opens here.
  BOOL bRight = !strStored.IsEmpty() && g_SelectedPassword == strStored;
  g_SelectedPassword.Empty();
  strStored.Empty();
  if (!bRight) {
    AfxMessageBox(IDS_MAILBOX_WRONG_PASSWORD, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_OPEN_MAILBOX_PASSWORD));
    return;
  }
  // Only a matching password reaches here, so the chosen mailbox is written as the current user
  // before its settings load.
  WriteIni(kMailboxAccounts, "Current User", g_SelectedMailbox);
  WriteVerify(IsDlgButtonChecked(IDC_OPEN_MAILBOX_VERIFY) ? TRUE : FALSE);
  // A loader that fails has told the user; the old mailbox must not open
  // under the new name.
  if (CSuiteAppBase* pApp = GetSuiteApp(); pApp && !pApp->LoadMailboxSettings()) return;
  EndDialog(IDOK);
}
