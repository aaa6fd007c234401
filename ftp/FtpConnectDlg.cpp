/*
 * Runs the FTP window's connect dialog. On open it loads the remembered hosts into the host box
 * and fills the fields from the first host, or empties them when there is none. Picking a host or
 * clicking the anonymous box refills user and password through ApplyEntry, which also shows or
 * masks the password. OK demands a host, a user and a password, remembers the host and only then
 * closes; both OK and Cancel empty the box's entries before ending the dialog.
 */
#include "ftp/FtpConnectDlg.h"

#include "ftp/FtpStrings.h"
#include "net/Dialer.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "shell/FtpLinkSession.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

namespace {

constexpr UINT kConnectTemplate = 146;
// Null when there is no suite app or it has no dialer, so every caller checks the result before
// use.
CDialer* Dialer() { return GetSuiteApp() ? GetSuiteApp()->GetDialer() : nullptr; }

}  // namespace

CString FtpAnonymousPassword() {
  // With a dialer the password is its user name, "@" and the mail domain, so user "joe" gives
  // "joe@" followed by g_MailDomain.
  if (CDialer* pDialer = Dialer()) return pDialer->m_strUser + "@" + g_MailDomain;
  return AnonymousFtpPassword();
}

BEGIN_MESSAGE_MAP(CFtpConnectDlg, CDialog)
ON_BN_CLICKED(IDC_FTP_ANONYMOUS, OnAnonymous)
ON_CBN_SELCHANGE(IDC_FTP_HOST, OnHostSelected)
END_MESSAGE_MAP()

CFtpConnectDlg::CFtpConnectDlg(CWnd* pParent) : CDialog(kConnectTemplate, pParent) {}

CFtpConnectDlg::~CFtpConnectDlg() = default;

void CFtpConnectDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FTP_HOST, m_hostBox);
  DDX_Check(pDX, IDC_FTP_ANONYMOUS, m_bAnonymous);
  DDX_Text(pDX, IDC_FTP_USER, m_strUser);
  DDX_Text(pDX, IDC_FTP_PASSWORD, m_strPassword);
}

BOOL CFtpConnectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  m_hostBox.LoadHostList();
  // Set after loading so the box can call back into the dialog, as ClearFields after it removes a
  // host.
  m_hostBox.m_pOwnerDlg = this;
  if (m_hostBox.GetCount() == 0)
    ClearFields();
  else
    ApplyEntry(0);
  return TRUE;
}

void CFtpConnectDlg::ApplyEntry(int nIndex) {
  if (nIndex < 0) {
    // Below 0 the host is the box's typed text, and m_bAnonymous keeps whatever UpdateData or
    // ClearFields left in it.
    m_hostBox.GetWindowText(m_strHost);
  } else {
    CFtpHostEntry* pEntry = m_hostBox.GetEntry(nIndex);
    if (!pEntry) return;
    m_strHost = pEntry->m_strHost;
    m_bAnonymous = pEntry->m_bAnonymous;
  }
  auto* pPassword = static_cast<CEdit*>(GetDlgItem(IDC_FTP_PASSWORD));
  if (m_bAnonymous) {
    m_strUser = "anonymous";
    m_strPassword = FtpAnonymousPassword();
    // Password character 0 shows the anonymous password as plain text; a named login masks it with
    // '*' below.
    if (pPassword) pPassword->SetPasswordChar(0);
  } else {
    if (nIndex < 0) {
      // A typed host without anonymous login starts from the dialer's user name, or an empty name
      // without a dialer, and an empty password.
      m_strUser = Dialer() ? Dialer()->m_strUser : CString();
      m_strPassword.Empty();
    } else {
      // Fetched again; it is non-null, since the same index returned early above when it was null.
      CFtpHostEntry* pEntry = m_hostBox.GetEntry(nIndex);
      m_strUser = pEntry->m_strUser;
      m_strPassword = pEntry->m_strPassword;
    }
    if (CWnd* pUser = GetDlgItem(IDC_FTP_USER)) pUser->SetFocus();
    if (pPassword) pPassword->SetPasswordChar('*');
  }
  // Writes the members back into the controls, so the on-screen fields match what was just chosen.
  UpdateData(FALSE);
}

void CFtpConnectDlg::ClearFields() {
  m_bAnonymous = FALSE;
  m_strUser.Empty();
  m_strPassword.Empty();
  ApplyEntry(-1);
}

void CFtpConnectDlg::OnAnonymous() {
  // The checkbox is read first, so ApplyEntry(-1) sees its new state rather than the old one.
  UpdateData(TRUE);
  ApplyEntry(-1);
}

void CFtpConnectDlg::OnHostSelected() {
  int nSel = m_hostBox.GetCurSel();
  if (nSel >= 0) ApplyEntry(nSel);
}

void CFtpConnectDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The host comes from the box's text, not its selection, so a typed host that is not in the list
  // counts too.
  m_hostBox.GetWindowText(m_strHost);
  if (m_strHost.IsEmpty() || m_strUser.IsEmpty() || m_strPassword.IsEmpty()) {
    AfxMessageBox(IDS_FTP_INCOMPLETE_INFORMATION);
    return;
  }
  m_hostBox.AddHost(m_strHost, m_bAnonymous, m_strUser, m_strPassword);
  m_hostBox.DeleteAllEntries();
  EndDialog(IDOK);
}

void CFtpConnectDlg::OnCancel() {
  m_hostBox.DeleteAllEntries();
  EndDialog(IDCANCEL);
}
