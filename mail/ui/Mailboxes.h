#pragma once
// The mailbox list in the profile file, without windows: [ZO3Duvod] names
// the mailbox in use, the primary one, the Verify switch and the count;
// [Mailbox] maps each display name to the mailbox's own section, which
// holds its login, scrambled password, address and servers. Every value is
// read and written one key at a time, so the dialogs always see the file as
// it is.
//
// The chosen-mailbox record passes a choice between the Mailbox page and
// the mailbox dialogs.

#include <vector>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "shell/MailboxSettings.h"

// The mailbox name last chosen or saved: the input of the manager's modify
// mode and of the Rename and Delete dialogs.
extern CString g_SelectedMailbox;
// Section, user name and password (in the clear: never logged, shown or
// kept once checked) of the mailbox the credential check or the Open
// Mailbox dialog looked at.
extern CString g_SelectedSection;
extern CString g_SelectedLogin;
extern CString g_SelectedPassword;
// The number of mailboxes last counted, and the Verify value last read or
// written.
extern int g_MailboxCount;
extern int g_VerifyPassword;

inline constexpr const char kMailboxAccounts[] = "ZO3Duvod";
inline constexpr const char kMailboxList[] = "Mailbox";
// The key of a mailbox section that says the provider's servers are used.
inline constexpr const char kUseProviderServers[] = "RurUZAruzIvadev";

// [ZO3Duvod] Current User, the name of the mailbox in use, and Primary, the
// name of the account owner's mailbox.
CString ReadCurrentMailboxName(const char* pszDefault = "");
CString ReadPrimaryMailboxName(const char* pszDefault = "");

// The display names of [Mailbox], in the file's order.
std::vector<CString> ReadMailboxNames();
// TRUE when [Mailbox] has the name as a key (names match without regard to
// case, as profile keys do).
BOOL MailboxNameExists(const char* pszName);
// [Mailbox] <pszName>: the mailbox's own section, pszDefault when missing.
CString MailboxSectionOf(const char* pszName, const char* pszDefault = "");
// A value of a mailbox's section, at most nMax characters; pszDefault for
// an empty section name (a mailbox not yet set up).
CString ReadMailboxValue(const char* pszSection, const char* pszKey, const char* pszDefault = "",
                         int nMax = kMailboxReadMax);
// The section's RurUZAruzIvadev (default 1): the provider's servers are used.
BOOL ReadUsesProviderServers(const char* pszSection);
// [ZO3Duvod] Verify with its default; WriteVerify also sets g_VerifyPassword.
int ReadVerify(int nDefault);
void WriteVerify(BOOL bVerify);
// [ZO3Duvod] BoxCount (default 1) and writing it.
int ReadBoxCount();
void WriteBoxCount(int nCount);

// The provider's POP and SMTP servers from "vizevoro.ved" (the provider's
// own hosts where the file lacks them); with bPreferLearned the hosts named
// at login come first where they are known.
struct CMailServers {
  CString m_strPop;
  CString m_strSmtp;
};
CMailServers ReadProviderServers(BOOL bPreferLearned);
// The mail domain of derived addresses: the one named at login, else the
// country's Domain of "vizevoro.ved", else the provider's.
CString ReadMailDomain();
// [<Country>] VirtualAddr of "vizevoro.ved": user names of the form
// name+domain stand for mailboxes of virtual domains.
BOOL ReadVirtualAddressing();

// What the Mailbox page shows of a section: its address and user name, and
// the provider's servers, replaced by the section's own non-empty ones when
// it does not use the provider's.
struct CMailboxSummary {
  CString m_strEmail;
  CString m_strLogin;
  CMailServers m_servers;
};
CMailboxSummary ReadMailboxSummary(const char* pszSection, const CMailServers& provider,
                                   int nEmailMax = kMailboxReadMax);

// What the boxes of a mailbox's name and address take, in bytes. Every read
// of a name, address, user name or password takes kMailboxReadMax bytes, so
// what these boxes and the character boxes take, or an earlier build stored
// (a name of 50 characters, an address generated from a long user name), is
// found again whole.
constexpr int kMailboxNameBytes = 50;
constexpr int kMailboxEmailBytes = 64;

// The section a new mailbox for this user name gets: its first 8
// characters, each one that is no letter, digit, '_' or '-' made '_' (the
// section also names the mailbox's directory), then '.', then the smallest
// number from 1 to 999 whose section has no LoginName. Empty when all are
// taken.
CString ChooseMailboxSection(const char* pszLogin);
// TRUE for a section of that form: what Delete may remove.
BOOL IsAddedMailboxSection(const char* pszSection);

// An address for the link sign: it must hold the sign, not begin with it,
// and not end in '@'. On success the domain (what follows the sign's first
// character) is given.
BOOL CheckMailAddress(const char* pszAddress, const char* pszLinkSign, CString* pDomain = nullptr);

// TRUE when the password comes back from the profile as typed. Scrambled,
// a few bytes of non-ASCII characters become a line end or the end of the
// text, or blanks and quotes that the profile drops at a value's ends.
BOOL IsStorablePassword(const char* pszPassword);

// The fields of the mailbox manager.
struct CMailboxFields {
  CString m_strDisplayName;
  CString m_strLogin;
  CString m_strPassword;
  CString m_strSmtp;
  CString m_strPop;
  CString m_strEmail;
  CString m_strDomain;
  // Servers the user typed before switching to the provider's: they are
  // kept as the section's own.
  CString m_strOwnSmtp;
  CString m_strOwnPop;
  int m_bProviderServers = 1;
};

enum class MailboxSaveResult { Saved, NameExists, NoFreeSection, Unwritable };
// Writes a new mailbox (a new section, Type 1, the scrambled password) and
// its [Mailbox] key. Nothing is written unless the result is Saved.
MailboxSaveResult SaveNewMailbox(const CMailboxFields& fields, CString* pSection);
// Writes the changed values of an existing mailbox's section.
void SaveMailboxChanges(const char* pszSection, const CMailboxFields& fields);

enum class MailboxRenameResult { Renamed, EmptyName, NameExists, Unwritable };
// Gives the mailbox pszOld the name pszNew: its [Mailbox] key, and Current
// User and the application's mailbox name when it is in use, Primary when it
// is the primary one. Refuses an empty name and one another mailbox has.
MailboxRenameResult RenameMailbox(const char* pszOld, const char* pszNew);

// Removes an added mailbox: the files of <home>/Mailbox/<section>/attachm/,
// msg/ and the directory itself (each directory only once empty), then its
// section and [Mailbox] key. FALSE, with nothing touched, when the mailbox
// is missing, the primary one, the one in use, not of Type 1, or its
// section does not have the form a new mailbox gets.
BOOL DeleteMailbox(const char* pszName);
// Deletes the files (never subdirectories; symbolic links themselves, never
// what they point to) of a directory, then the directory when it is empty.
void DeleteDirectoryFiles(const char* pszDir);
