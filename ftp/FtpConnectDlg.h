#pragma once
// CFtpConnectDlg: "FTP To:" (template 146), the FTP window's connect
// dialog: the remote host (with the remembered hosts), anonymous login, user
// name and password. On Connect the host is remembered (ftp.hst) and the
// window reads host, user and password.

#include "ftp/FtpHostComboBox.h"
#include "platform/ui/Dialog.h"

// Controls of template 146.
#define IDC_FTP_HOST 1147
#define IDC_FTP_ANONYMOUS 1025
#define IDC_FTP_USER 1026
#define IDC_FTP_PASSWORD 1027

class CFtpConnectDlg : public CDialog {
 public:
  explicit CFtpConnectDlg(CWnd* pParent = nullptr);
  ~CFtpConnectDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  // Fills the fields from host item nIndex, or (below 0) from the typed
  // host and the anonymous box.
  void ApplyEntry(int nIndex);
  // Empties the fields (after the host box removed a host).
  void ClearFields();

  CFtpHostComboBox m_hostBox;
  CString m_strHost;
  int m_bAnonymous = FALSE;
  CString m_strUser;
  CString m_strPassword;

 protected:
  afx_msg void OnAnonymous();
  afx_msg void OnHostSelected();
  DECLARE_MESSAGE_MAP()
};

// The password of an anonymous login: the user's mail address while logged
// in to the provider, else the one an ftp: link sends (AnonymousFtpPassword,
// shell/FtpLinkSession.h: the [FTP] AnonymousFtpPassword setting).
CString FtpAnonymousPassword();
