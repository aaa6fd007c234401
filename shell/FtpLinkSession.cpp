/*
 * Works out the anonymous FTP password from the profile, the login name and the mail domain.
 */
#include "shell/FtpLinkSession.h"

#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

CString AnonymousFtpPassword() {
  CString password = ReadIni("FTP", "AnonymousFtpPassword", "", 255);
  if (!password.IsEmpty()) return password;
  CString domain = g_MailDomain;
  CSuiteAppBase* pApp = GetSuiteApp();
  // The login-name address is used only when both the login name and the domain are known. A known
  // domain with no login gives "anonymous@domain".
  if (pApp && !pApp->m_strLoginName.IsEmpty() && !domain.IsEmpty())
    return pApp->m_strLoginName + "@" + domain;
  return "anonymous@" + (domain.IsEmpty() ? CString("localhost") : domain);
}
