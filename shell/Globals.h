#pragma once
// The application's process-wide strings and settings. Paths inside the
// program use '/'; every directory here ends with exactly one '/'.
//
// They are plain globals: the start-up fills them, the login overwrites the
// server values it learns, and every subsystem reads them.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// Versions and identity sent to the account service and shown in the About box.
extern CString g_ClientVersion;
extern CString g_VersionText;
extern CString g_BuildText;
extern CString g_ClientId;

// The program directory (the home directory, standing for the executable's
// directory) and the data directory ([Directories] Data, else the program
// directory).
extern CString g_ExeDir;
extern CString g_DataDir;
// Full path of the profile file "pavlune.ini" in the program directory; every
// profile call of the program names it.
extern CString g_ProfileFile;

// The current mailbox: its files' directory, display name, profile section,
// login, password (in the clear, in memory only: never logged or shown) and
// e-mail address.
extern CString g_MailboxDir;
extern CString g_MailboxName;
extern CString g_MailboxSection;
extern CString g_MailboxLogin;
extern CString g_MailboxPassword;
extern CString g_MailboxEmail;
// TRUE when the current mailbox keeps its folder files in the program
// directory (a mailbox of Type 0).
extern BOOL g_bMailboxInProgramDir;

// Servers, from the provider configuration until the account login names
// them. The ports are 25, 110 and 119 until the provider says otherwise.
extern CString g_AuthHost;
extern CString g_SmtpHost;
extern int g_SmtpPort;
extern CString g_PopHost;
extern int g_PopPort;
extern CString g_NntpHost;
extern int g_NntpPort;
extern CString g_MailDomain;
extern CString g_HomePage;

// "vizevoro.ved", the provider configuration file's name in the program
// directory.
extern CString g_ProviderFileName;

// Temporary files shared by the mail clients, in the mail directory; empty
// until the mail window opens ("scratch.tmp", "readmail.tmp", "sendmail.tmp").
extern CString g_ScratchPath;
extern CString g_ReadMailPath;
extern CString g_SendMailPath;

// The switch of the launch bar's button tips: nonzero while tips are shown.
// Starts at 1; the toolbar options set it.
extern int g_ToolTipsEnabled;

// The number of messages on the POP server as the last retrieval that found
// any counted them, less those deleted since: the POP3 client sets it, the
// new-mail notifier subtracts it from the server's count, and it is kept as
// [Notifier] MsgRetrievedUndeleted (read at start-up and by the mail window,
// written when the mail window closes).
extern int g_nMsgRetrievedUndeleted;

// The name of the profile file in the program directory.
inline constexpr const char kProfileFileName[] = "pavlune.ini";

// Sets g_ExeDir to the home directory and g_ProfileFile to the profile file
// in it: the first steps of the start-up.
void InitProgramPaths();
