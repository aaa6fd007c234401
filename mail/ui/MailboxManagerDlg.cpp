/*
 * Dialog that creates a mailbox (Setup) or edits the selected one (Modify). The constructor reads
 * the stored values, and OnInitDialog chooses between the provider's servers and the mailbox's
 * own. The provider-servers box then swaps the two, keeping own servers the user typed in
 * m_strOwnPop and m_strOwnSmtp. Leaving the login box may build the address. OnOK checks the
 * fields and saves through SaveNewMailbox or SaveMailboxChanges, updating the globals
 * g_SelectedMailbox and g_MailboxEmail.
 */
#include "mail/ui/MailboxManagerDlg.h"

#include <algorithm>

#include "mail/ui/MailUiStrings.h"
#include "mail/ui/Mailboxes.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/ProviderConfig.h"

namespace {

// The fields' lengths. The name and the address count bytes (Mailboxes.h);
// the user name and password, in characters, come back whole from the reads
// of kMailboxReadMax bytes, and at four bytes a character their USER and
// PASS lines stay within the 255 bytes of a POP3 command.
constexpr int kServerMax = 50;
constexpr int kLoginMax = 32;
constexpr int kPasswordMax = 32;

}  // namespace

// Routes the provider-servers and verify check boxes and focus leaving the login box.
BEGIN_MESSAGE_MAP(CMailboxManagerDlg, CDialog)
ON_BN_CLICKED(IDC_MAILBOX_PROVIDER_SERVERS, OnProviderServers)
ON_BN_CLICKED(IDC_MAILBOX_VERIFY, OnVerify)
ON_EN_KILLFOCUS(IDC_MAILBOX_LOGIN, OnLoginKillFocus)
END_MESSAGE_MAP()

CMailboxManagerDlg::CMailboxManagerDlg(Mode mode, CWnd* pParent)
    : CDialog(IDD_MAILBOX_MANAGER, pParent), m_bSetup(mode == Mode::Setup ? TRUE : FALSE) {
  // The address box's byte limit, raised when a stored or built address is longer.
  m_nEmailBytes = kMailboxEmailBytes;
  // The sign an address must use, read from the selected mailbox's section (default "@"), is
  // handed to CheckMailAddress at OK.
  m_strLinkSign = ReadMailboxValue(MailboxSectionOf(g_SelectedMailbox), "LinkSign", "@");
  CMailServers servers = ReadProviderServers(TRUE);
  if (!m_bSetup) {
    // The default is the mailbox loader's.
    m_strSection = MailboxSectionOf(g_SelectedMailbox, "Mail");
    m_strDisplayName = g_SelectedMailbox;
    // The whole address, as OK compares it: a shorter read would be saved
    // cut. One stored longer than the box takes may stay as it is.
    CMailboxSummary summary = ReadMailboxSummary(m_strSection, servers);
    m_strEmail = summary.m_strEmail;
    m_nEmailBytes = std::max(kMailboxEmailBytes, m_strEmail.GetLength());
    m_strLoginName = summary.m_strLogin;
    servers = summary.m_servers;
    // The stored PWD value goes through ScramblePassword before it reaches the password box.
    m_strPassword = ScramblePassword(ReadMailboxValue(m_strSection, "PWD"));
  }
  // Setup starts from the provider's servers, Modify from the mailbox summary's. The first data
  // exchange shows these, then OnInitDialog replaces them.
  m_strPopServer = servers.m_strPop;
  m_strSmtpServer = servers.m_strSmtp;
}

// On loading, each DDV_MaxChars also limits its edit box. On saving, a value over the limit fails
// the exchange and OK stops.
void CMailboxManagerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MAILBOX_POP, m_strPopServer);
  DDV_MaxChars(pDX, m_strPopServer, kServerMax);
  DDX_Text(pDX, IDC_MAILBOX_SMTP, m_strSmtpServer);
  DDV_MaxChars(pDX, m_strSmtpServer, kServerMax);
  DDX_Text(pDX, IDC_MAILBOX_DISPLAY_NAME, m_strDisplayName);
  // A greyed box's value passes as it is: the user could not shorten it
  // (Modify's stored name, the address the provider's domain gives).
  if (!pDX->m_bSaveAndValidate || m_bSetup) DDV_MaxBytes(pDX, m_strDisplayName, kMailboxNameBytes);
  DDX_Text(pDX, IDC_MAILBOX_EMAIL, m_strEmail);
  // Checked only while the box is enabled, that is with the mailbox's own servers; a greyed box's
  // built address passes.
  if (!pDX->m_bSaveAndValidate || GetDlgItem(IDC_MAILBOX_EMAIL)->IsWindowEnabled())
    DDV_MaxBytes(pDX, m_strEmail, m_nEmailBytes);
  DDX_Text(pDX, IDC_MAILBOX_LOGIN, m_strLoginName);
  DDV_MaxChars(pDX, m_strLoginName, kLoginMax);
  DDX_Text(pDX, IDC_MAILBOX_PASSWORD, m_strPassword);
  DDV_MaxChars(pDX, m_strPassword, kPasswordMax);
}

BOOL CMailboxManagerDlg::OnInitDialog() {
  // No own servers are remembered until the user switches away from them.
  m_strOwnSmtp.Empty();
  m_strOwnPop.Empty();
  CDialog::OnInitDialog();

  // The verify check box shows the stored setting, and g_VerifyPassword is refreshed from it.
  g_VerifyPassword = ReadVerify(1);
  CheckDlgButton(IDC_MAILBOX_VERIFY, g_VerifyPassword ? 1 : 0);
  if (m_bSetup) {
    SetWindowText(AfxLoadString(IDS_MAILBOX_MANAGER_SETUP));
    // A new mailbox starts on the provider's servers with the verify box greyed; OK turns
    // verification on.
    m_bProviderServers = 1;
    GetDlgItem(IDC_MAILBOX_VERIFY)->EnableWindow(FALSE);
  } else {
    SetWindowText(AfxLoadString(IDS_MAILBOX_MANAGER_MODIFY));
    GetDlgItem(IDC_MAILBOX_DISPLAY_NAME)->EnableWindow(FALSE);
    m_bProviderServers = ReadUsesProviderServers(m_strSection) ? 1 : 0;
    // With several mailboxes the password is always asked.
    GetDlgItem(IDC_MAILBOX_VERIFY)->EnableWindow(ReadBoxCount() < 2);
  }

  // With provider servers both fields stay the provider's. With own servers the section's stored
  // values replace them, and a field still empty gets the built-in default host.
  CMailServers provider = ReadProviderServers(FALSE);
  m_strPopServer = provider.m_strPop;
  m_strSmtpServer = provider.m_strSmtp;
  CheckDlgButton(IDC_MAILBOX_PROVIDER_SERVERS, m_bProviderServers ? 1 : 0);
  EnableOwnServerFields(!m_bProviderServers);
  if (!m_bProviderServers) {
    CString strPop = ReadMailboxValue(m_strSection, "POPServer");
    CString strSmtp = ReadMailboxValue(m_strSection, "SMTPServer");
    if (!strPop.IsEmpty()) m_strPopServer = strPop;
    if (!strSmtp.IsEmpty()) m_strSmtpServer = strSmtp;
    if (m_strPopServer.IsEmpty()) m_strPopServer = kDefaultPopHost;
    if (m_strSmtpServer.IsEmpty()) m_strSmtpServer = kDefaultSmtpHost;
  }
  ShowServers();
  // The dialog's advanced button is always hidden.
  GetDlgItem(IDC_MAILBOX_ADVANCE)->ShowWindow(SW_HIDE);
  return TRUE;
}

void CMailboxManagerDlg::EnableOwnServerFields(BOOL bEnable) {
  for (int nID : {IDC_MAILBOX_SMTP, IDC_MAILBOX_POP, IDC_MAILBOX_EMAIL})
    GetDlgItem(nID)->EnableWindow(bEnable);
}

void CMailboxManagerDlg::ShowServers() {
  SetDlgItemText(IDC_MAILBOX_POP, m_strPopServer);
  SetDlgItemText(IDC_MAILBOX_SMTP, m_strSmtpServer);
}

void CMailboxManagerDlg::OnProviderServers() {
  // Takes the typed values into the members before they are compared and remembered.
  UpdateData(TRUE);
  CString strSectionPop = ReadMailboxValue(m_strSection, "POPServer");
  CString strSectionSmtp = ReadMailboxValue(m_strSection, "SMTPServer");
  CMailServers provider = ReadProviderServers(FALSE);
  if (m_bProviderServers) {
    // To the mailbox's own servers: the ones typed last, else the stored ones.
    EnableOwnServerFields(TRUE);
    // Own servers come back in this order: the ones typed before switching away, then the stored
    // ones, then the provider's.
    m_strPopServer = !m_strOwnPop.IsEmpty()     ? m_strOwnPop
                     : !strSectionPop.IsEmpty() ? strSectionPop
                                                : provider.m_strPop;
    m_strSmtpServer = !m_strOwnSmtp.IsEmpty()     ? m_strOwnSmtp
                      : !strSectionSmtp.IsEmpty() ? strSectionSmtp
                                                  : provider.m_strSmtp;
    m_bProviderServers = 0;
  } else {
    // Only a value that differs from the stored one is remembered. Typing back the stored POP
    // server leaves m_strOwnPop as it was.
    if (m_strSmtpServer != strSectionSmtp) m_strOwnSmtp = m_strSmtpServer;
    if (m_strPopServer != strSectionPop) m_strOwnPop = m_strPopServer;
    EnableOwnServerFields(FALSE);
    m_strPopServer = provider.m_strPop;
    m_strSmtpServer = provider.m_strSmtp;
    m_bProviderServers = 1;
  }
  ShowServers();
  CheckDlgButton(IDC_MAILBOX_PROVIDER_SERVERS, m_bProviderServers ? 1 : 0);
}

// Each click writes the setting at once, not only at OK.
void CMailboxManagerDlg::OnVerify() { WriteVerify(IsDlgButtonChecked(IDC_MAILBOX_VERIFY) ? TRUE : FALSE); }

void CMailboxManagerDlg::OnLoginKillFocus() {
  // The focus also leaves while the dialog goes.
  if (!IsWindowVisible()) return;
  CString strLogin;
  GetDlgItemText(IDC_MAILBOX_LOGIN, strLogin);
  m_strLoginName = strLogin;
  int nPlus = strLogin.Find('+');
  if (nPlus >= 0 && ReadVirtualAddressing()) {
    // name+domain: a mailbox of a virtual domain, on that domain's servers.
    m_bProviderServers = 0;
    CheckDlgButton(IDC_MAILBOX_PROVIDER_SERVERS, 0);
    EnableOwnServerFields(TRUE);
    CString strSmtp = ReadMailboxValue(m_strSection, "SMTPServer");
    // SMTP is the mailbox's stored server, else the provider's.
    m_strSmtpServer = strSmtp.IsEmpty() ? ReadProviderServers(FALSE).m_strSmtp : strSmtp;
    m_strPopServer = "popd." + strLogin.Mid(nPlus + 1);
    m_strEmail = strLogin.Left(nPlus) + "@" + strLogin.Mid(nPlus + 1);
    ShowServers();
    ShowMadeEmail();
    return;
  }
  // With own servers the address stays as typed.
  if (m_bProviderServers) {
    m_strEmail = strLogin + "@" + ReadMailDomain();
    ShowMadeEmail();
  }
}

void CMailboxManagerDlg::ShowMadeEmail() {
  // The limit grows to fit a built address, so the box shows it whole and the byte check at OK
  // passes it.
  m_nEmailBytes = std::max(kMailboxEmailBytes, m_strEmail.GetLength());
  AfxEditLimitBytes(GetDlgItem(IDC_MAILBOX_EMAIL)->m_hWnd, m_nEmailBytes);
  SetDlgItemText(IDC_MAILBOX_EMAIL, m_strEmail);
}

void CMailboxManagerDlg::Refuse(UINT nIDText, const char* pszArg, int nIDFocus) {
  CString text = AfxLoadString(nIDText);
  // AfxFormatString1 puts pszArg in place of "%1"; without an argument the plain text is shown.
  if (pszArg) AfxFormatString1(text, nIDText, pszArg);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  GotoDlgCtrl(GetDlgItem(nIDFocus));
}

BOOL CMailboxManagerDlg::CheckFieldsFilled() {
  const struct {
    int nID;
    const CString* pValue;
    UINT nIDLabel;
  } fields[] = {
      {IDC_MAILBOX_DISPLAY_NAME, &m_strDisplayName, IDS_MAILBOX_LABEL_NAME},
      {IDC_MAILBOX_LOGIN, &m_strLoginName, IDS_MAILBOX_LABEL_LOGIN},
      {IDC_MAILBOX_PASSWORD, &m_strPassword, IDS_MAILBOX_LABEL_PASSWORD},
      {IDC_MAILBOX_SMTP, &m_strSmtpServer, IDS_MAILBOX_LABEL_SMTP},
      {IDC_MAILBOX_POP, &m_strPopServer, IDS_MAILBOX_LABEL_POP},
      {IDC_MAILBOX_EMAIL, &m_strEmail, IDS_MAILBOX_LABEL_EMAIL},
  };
  // Fields are checked in this order, and only the first empty one is reported, with its label,
  // and focused.
  for (const auto& field : fields) {
    if (!field.pValue->IsEmpty()) continue;
    Refuse(IDS_MAILBOX_ENTER_FIELD, AfxLoadString(field.nIDLabel), field.nID);
    return FALSE;
  }
  return TRUE;
}

void CMailboxManagerDlg::OnOK() {
  // Each check below that fails returns and leaves the dialog open.
  if (!UpdateData(TRUE)) return;
  // The profile keeps no blanks around a name.
  m_strDisplayName.Trim();
  if (!CheckFieldsFilled()) return;
  CMailboxFields fields;
  // On success it also fills fields.m_strDomain with the address's domain.
  if (!CheckMailAddress(m_strEmail, m_strLinkSign, &fields.m_strDomain)) {
    AfxMessageBox(IDS_MAILBOX_BAD_ADDRESS, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_MAILBOX_EMAIL));
    return;
  }
  if (!IsStorablePassword(m_strPassword)) {
    Refuse(IDS_MAILBOX_PASSWORD_UNUSABLE, nullptr, IDC_MAILBOX_PASSWORD);
    return;
  }
  fields.m_strDisplayName = m_strDisplayName;
  fields.m_strLogin = m_strLoginName;
  fields.m_strPassword = m_strPassword;
  fields.m_strSmtp = m_strSmtpServer;
  fields.m_strPop = m_strPopServer;
  fields.m_strEmail = m_strEmail;
  fields.m_strOwnSmtp = m_strOwnSmtp;
  fields.m_strOwnPop = m_strOwnPop;
  fields.m_bProviderServers = m_bProviderServers;
  // The dialog's copy is emptied once taken. A refused save leaves the edit box as typed, and the
  // next OK reads it again.
  m_strPassword.Empty();

  if (m_bSetup) {
    // On Saved, m_strSection receives the new mailbox's section.
    switch (SaveNewMailbox(fields, &m_strSection)) {
      case MailboxSaveResult::Saved:
        break;
      case MailboxSaveResult::NameExists:
        Refuse(IDS_MAILBOX_NAME_EXISTS, m_strDisplayName, IDC_MAILBOX_DISPLAY_NAME);
        return;
      case MailboxSaveResult::NoFreeSection:
        AfxMessageBox(IDS_MAILBOX_TOO_MANY, MB_OK | MB_ICONEXCLAMATION);
        return;
      case MailboxSaveResult::Unwritable:
        MessageBeep(MB_ICONHAND);
        GotoDlgCtrl(GetDlgItem(IDC_MAILBOX_DISPLAY_NAME));
        return;
    }
    // A new mailbox always asks for its password.
    WriteVerify(TRUE);
  } else {
    SaveMailboxChanges(m_strSection, fields);
    // The address is the sender of outgoing mail, but only that of the
    // mailbox in use.
    if (!m_strSection.IsEmpty() && m_strSection.CompareNoCase(g_MailboxSection) == 0)
      g_MailboxEmail = m_strEmail;
    WriteVerify(IsDlgButtonChecked(IDC_MAILBOX_VERIFY) ? TRUE : FALSE);
  }
  // In Modify the name box is greyed, so this is the stored name again.
  g_SelectedMailbox = m_strDisplayName;
  EndDialog(IDOK);
}
