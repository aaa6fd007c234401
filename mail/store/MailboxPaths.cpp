/*
 * Each path comes from the application object's setting when one exists and is set, else from a
 * fixed file name in the mailbox or program directory; a folder file's path is left to
 * CMailFolder, through a temporary folder with an empty name.
 */
#include "mail/store/MailboxPaths.h"

#include "mail/store/MailFolder.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

namespace {

// member names the CSuiteAppBase string to read, so one helper serves both files; the name is
// appended to the directory directly.
CString MailboxFile(CString CSuiteAppBase::*member, const char* name) {
  if (CSuiteAppBase* pApp = GetSuiteApp(); pApp && !(pApp->*member).IsEmpty()) return pApp->*member;
  return (g_bMailboxInProgramDir ? g_ExeDir : g_MailboxDir) + name;
}

}  // namespace

CString GetMailFoldPath() { return MailboxFile(&CSuiteAppBase::m_strMailFoldFile, "mailfold.bin"); }

CString GetCriteriaPath() { return MailboxFile(&CSuiteAppBase::m_strCriteriaFile, "criteria.bin"); }

CString GetFolderFilePath(const char* file) { return CMailFolder("", file).GetFolderFilePath(); }
