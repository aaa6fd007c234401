/*
 * Defines the process-wide globals with their starting values. Only InitProgramPaths has code: it
 * sets the program directory and the profile path from the home directory.
 */
#include "shell/Globals.h"

#include "platform/core/Home.h"

CString g_ClientVersion;
CString g_VersionText;
CString g_BuildText;
CString g_ClientId;

CString g_ExeDir;
CString g_DataDir;
CString g_ProfileFile;

CString g_MailboxDir;
CString g_MailboxName;
CString g_MailboxSection;
CString g_MailboxLogin;
CString g_MailboxPassword;
CString g_MailboxEmail;
BOOL g_bMailboxInProgramDir = FALSE;

CString g_AuthHost;
CString g_SmtpHost;
int g_SmtpPort = 25;
CString g_PopHost;
int g_PopPort = 110;
CString g_NntpHost;
int g_NntpPort = 119;
CString g_MailDomain;
CString g_HomePage;

CString g_ProviderFileName("vizevoro.ved");

CString g_ScratchPath;
CString g_ReadMailPath;
CString g_SendMailPath;
int g_nMsgRetrievedUndeleted = 0;

int g_ToolTipsEnabled = 1;

void InitProgramPaths() {
  // The separator is added first, so the profile file name can be appended directly on the next
  // line.
  g_ExeDir = AfxPathAddSeparator(AfxGetHomeDir());
  g_ProfileFile = g_ExeDir + kProfileFileName;
}
