/*
 * Splits an ftp: host text into host and user, then gets the password from anonymous login, this
 * session's stored credentials or the login box, in that order.
 */
#include "web/FtpLogin.h"

#include "shell/FtpLinkSession.h"
#include "web/WebDialogs.h"
#include "web/WebSettings.h"

BOOL GetFtpLogin(CWnd* pParent, const CString& hostText, CString& host, CString& user, CString& password) {
  host = hostText;
  // ReverseFind takes the last "@", so "a@b@host" gives user "a@b" and host "host".
  const int at = host.ReverseFind('@');
  if (at < 0) {
    user = "anonymous";
    password = AnonymousFtpPassword();
    return TRUE;
  }
  user = host.Left(at);
  host = host.Mid(at + 1);
  if (g_WebSettings.LookupCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey(user, host),
                                      password))
    return TRUE;
  CUserAuthDialog dialog(pParent);
  dialog.m_strServer = host;
  dialog.m_strUser = user;
  dialog.m_strDocument = "FTP Login:";
  if (dialog.DoModal() != IDOK || dialog.m_strUser.IsEmpty() || dialog.m_strPassword.IsEmpty()) return FALSE;
  user = dialog.m_strUser;
  password = dialog.m_strPassword;
  g_WebSettings.SetCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey(user, host), password);
  return TRUE;
}
