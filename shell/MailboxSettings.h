#pragma once
// The mailbox accounts in the profile file and the current mailbox: which
// one opens, where its files lie, and its login. The password is kept
// scrambled in the profile file and in the clear only in memory.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CProviderConfig;

// The paths of the current mailbox's data files (the application keeps them).
struct CMailDataFiles {
  CString m_strAddrBookFile;
  CString m_strMailFoldFile;
  CString m_strCriteriaFile;
  CString m_strDatabaseFile;
};

// Makes sure the "Mailbox" directory exists, creates the first mailbox on
// the first run, then loads the mailbox named by [ZO3Duvod] Current User
// into the g_Mailbox... globals, g_SmtpHost, g_PopHost and files. Makes the
// profile file readable by its owner only, since it holds passwords.
//
// The hosts follow ChooseMailHost: a mailbox with its own servers
// (RurUZAruzIvadev 0 and a PopServer or SMTPServer of its own) keeps them,
// any other mailbox takes the hosts learned at this login, and the provider
// file's only before any were learned.
//
// FALSE when the "Mailbox" directory cannot be created: "Cannot create
// directory %1." has been shown, and the globals and files keep their
// previous values. At start-up the caller must not go on then, since no
// mailbox path would be valid.
BOOL LoadMailboxSettings(const CProviderConfig& config, CMailDataFiles& files);

enum class MailHostKind { Pop, Smtp };

// The host a mailbox uses: its own configured host, else the one the account
// service handed on at this login, else the provider file's; the first that
// is not empty.
CString ChooseMailHost(const CString& own, const CString& learned, const CString& provider);

// The account service named host for this session (empty: none). It stands
// for the provider's server until the program ends, and becomes g_PopHost or
// g_SmtpHost at once unless the current mailbox has its own.
void NoteLearnedMailHost(MailHostKind kind, const CString& host);
// The host learned at this login, or empty.
CString GetLearnedMailHost(MailHostKind kind);

// The directory of an added mailbox (Type 1) of the given section, with its
// trailing separator: every file of that mailbox lives there.
CString MailboxDirOf(const CString& section);

// The bytes a mailbox's name, address, user name or password is read back
// in: more than any box that writes them takes, so each is found whole.
inline constexpr int kMailboxReadMax = 1023;

// Scrambles or unscrambles a NUL-terminated text in place (applying it twice
// restores the text): the form of the PWD keys in the profile file. A
// password cannot hold the key byte itself.
void ScramblePassword(char* psz);
// The same on a CString, returned.
CString ScramblePassword(const CString& text);
