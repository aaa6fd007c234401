#pragma once
// CMailboxManagerDlg: "Wendaro Mailbox Manager", which sets up a new
// mailbox or modifies the one named by g_SelectedMailbox: its display name,
// POP user name and password, e-mail address, and whether the provider's
// servers or its own are used. OK writes the profile at once; IDOK means the
// mailbox was saved and g_SelectedMailbox holds its display name.

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define IDD_MAILBOX_MANAGER 819
#define IDC_MAILBOX_LOGIN 1004
#define IDC_MAILBOX_PASSWORD 1005
#define IDC_MAILBOX_DISPLAY_NAME 1036
#define IDC_MAILBOX_PROVIDER_SERVERS 1143
#define IDC_MAILBOX_VERIFY 1145
#define IDC_MAILBOX_EMAIL 1265
#define IDC_MAILBOX_SMTP 1266
#define IDC_MAILBOX_POP 1267
#define IDC_MAILBOX_ADVANCE 1281

class CMailboxManagerDlg : public CDialog {
 public:
  enum class Mode { Modify = 0, Setup = 1 };
  explicit CMailboxManagerDlg(Mode mode, CWnd* pParent = nullptr);

  BOOL m_bSetup;
  // The modified mailbox's section; empty in setup mode.
  CString m_strSection;
  CString m_strPopServer;
  CString m_strSmtpServer;
  CString m_strDisplayName;
  CString m_strEmail;
  // What the address box takes, in bytes (Modify keeps a longer stored one).
  int m_nEmailBytes = 0;
  CString m_strLoginName;
  CString m_strPassword;
  // The servers typed before switching to the provider's.
  CString m_strOwnSmtp;
  CString m_strOwnPop;
  CString m_strLinkSign;
  int m_bProviderServers = 1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnProviderServers();
  afx_msg void OnVerify();
  afx_msg void OnLoginKillFocus();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableOwnServerFields(BOOL bEnable);
  void ShowServers();
  // Puts an address the program made into its box, whose limit grows to
  // take it whole.
  void ShowMadeEmail();
  // The first empty field gets message 34 and the focus; FALSE then.
  BOOL CheckFieldsFilled();
  void Refuse(UINT nIDText, const char* pszArg, int nIDFocus);
};
