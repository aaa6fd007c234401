/*
 * Loads the current mailbox from the profile into the globals and into the data-file paths,
 * creating the first mailbox on the first run. The POP and SMTP hosts are chosen in this order:
 * the mailbox's own server when it uses its own, then the host learned at login, then the
 * provider's. NoteLearnedMailHost updates the hosts during a session. ScramblePassword XORs every
 * byte with one key, so applying it twice restores the text. LoadMailboxSettings needs
 * InitProgramPaths to have run first.
 */
#include "shell/MailboxSettings.h"

#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/ProviderConfig.h"
#include "shell/ShellStrings.h"

namespace {

// Any fixed byte with the high bit set: printable ASCII then scrambles to
// bytes that never break a profile line (no line ends, '=', ';' or blanks).
constexpr unsigned char kPasswordKey = 0xA5;

constexpr const char kAccounts[] = "ZO3Duvod";
// 1 (the default): the mailbox uses the provider's servers; 0: its own.
constexpr const char kUseProviderServers[] = "RurUZAruzIvadev";

// The hosts the account service handed on at this login.
CString& LearnedHost(MailHostKind kind) {
  // These function-local statics hold the learned hosts for the whole process and stay empty until
  // NoteLearnedMailHost stores one. Every kind other than Pop maps to smtp.
  static CString pop, smtp;
  return kind == MailHostKind::Pop ? pop : smtp;
}

// The host the mailbox section names for itself, when it uses its own
// servers; empty otherwise.
CString OwnHost(const CString& section, MailHostKind kind) {
  // A missing setting counts as 1, meaning the provider's servers. An empty section also gives an
  // empty host.
  if (section.IsEmpty() || GetPrivateProfileInt(section, kUseProviderServers, 1, g_ProfileFile) != 0)
    return CString();
  return ReadIni(section, kind == MailHostKind::Pop ? "PopServer" : "SMTPServer", "", 259);
}
constexpr const char kFirstMailbox[] = "My Mailbox";
constexpr const char kFirstSection[] = "Mail";

// The first run: the provider account's mailbox, with its files in the
// program directory.
void CreateFirstMailbox(const CString& strProviderFile) {
  CProfileWriteBatch batch;
  g_MailboxName = kFirstMailbox;
  WriteIni(kAccounts, "Primary", g_MailboxName);
  WriteIni(kAccounts, "Current User", g_MailboxName);
  WriteIni(kAccounts, "Verify", "1");
  g_MailboxSection = kFirstSection;
  WriteIni("Mailbox", kFirstMailbox, kFirstSection);
  WriteIni(kFirstSection, "Type", "0");
  WriteIni(kFirstSection, "SMTPServer", kDefaultSmtpHost);
  // PopServer, LoginName and Email are written only when the Mail section lacks them, whereas
  // SMTPServer is always overwritten with the default.
  if (ReadIni(kFirstSection, "PopServer", "").IsEmpty())
    WriteIni(kFirstSection, "PopServer", kDefaultPopHost);
  if (ReadIni(kFirstSection, "LoginName", "").IsEmpty())
    WriteIni(kFirstSection, "LoginName", ReadIni("User", "LoginName", ""));
  if (ReadIni(kFirstSection, "Email", "").IsEmpty()) {
    CString strCountry = ReadProviderCountry(strProviderFile, 255);
    CString strDomain = ReadProviderValue(strCountry, "Domain", kDefaultMailDomain, 511, strProviderFile);
    CString strLogin = ReadIni("User", "LoginName", "");
    // Email is written only when a login name is known. The domain falls back to
    // kDefaultMailDomain.
    if (!strLogin.IsEmpty()) WriteIni(kFirstSection, "Email", strLogin + "@" + strDomain);
  }
  WriteIni(kAccounts, "BoxCount", "1");
}

}  // namespace

CString ChooseMailHost(const CString& own, const CString& learned, const CString& provider) {
  if (!own.IsEmpty()) return own;
  return learned.IsEmpty() ? provider : learned;
}

void NoteLearnedMailHost(MailHostKind kind, const CString& host) {
  // An empty host is stored too, so the learned host is forgotten, but g_PopHost or g_SmtpHost is
  // left as it was.
  LearnedHost(kind) = host;
  if (host.IsEmpty()) return;
  CString& current = kind == MailHostKind::Pop ? g_PopHost : g_SmtpHost;
  CString own = OwnHost(g_MailboxSection, kind);
  // The mailbox's own server still takes precedence over the learned one.
  current = own.IsEmpty() ? host : own;
}

CString GetLearnedMailHost(MailHostKind kind) { return LearnedHost(kind); }

// The section "Box2" gives g_ExeDir + "Mailbox/Box2/".
CString MailboxDirOf(const CString& section) { return g_ExeDir + "Mailbox/" + section + "/"; }

BOOL LoadMailboxSettings(const CProviderConfig& config, CMailDataFiles& files) {
  ASSERT(!g_ExeDir.IsEmpty() && !g_ProfileFile.IsEmpty());  // InitProgramPaths first
  CString strMailboxRoot = g_ExeDir + "Mailbox";
  if (!AfxDirectoryExists(strMailboxRoot) && !AfxCreateDirectory(strMailboxRoot)) {
    CString strText;
    AfxFormatString1(strText, IDS_CANNOT_CREATE_DIRECTORY, strMailboxRoot);
    AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
    return FALSE;
  }

  CString strProviderFile = g_ExeDir + g_ProviderFileName;
  CString strCountry = ReadProviderCountry(strProviderFile, 255);

  // An empty Primary entry is what marks the first run.
  if (ReadIni(kAccounts, "Primary", "").IsEmpty()) {
    CreateFirstMailbox(strProviderFile);
  } else {
    g_MailboxName = ReadIni(kAccounts, "Current User", "", kMailboxReadMax);
    // A name that the Mailbox section does not map falls back to the "Mail" section.
    g_MailboxSection = ReadIni("Mailbox", g_MailboxName, kFirstSection, kMailboxReadMax);
  }
  g_PopHost = ChooseMailHost(
      OwnHost(g_MailboxSection, MailHostKind::Pop), LearnedHost(MailHostKind::Pop),
      ReadProviderValue(strCountry, "POPD_Server", config.m_strPopServer, 259, strProviderFile));

  // A nonzero Type puts every file in the mailbox's own subdirectory. A Type of 0, or a missing
  // Type, keeps the data files in the program directory, with mail in "mail/", and records this
  // mailbox as Primary.
  if (GetPrivateProfileInt(g_MailboxSection, "Type", 0, g_ProfileFile) != 0) {
    g_bMailboxInProgramDir = FALSE;
    g_MailboxDir = MailboxDirOf(g_MailboxSection);
    files.m_strMailFoldFile = g_MailboxDir + "mailfold.bin";
    files.m_strCriteriaFile = g_MailboxDir + "criteria.bin";
    files.m_strDatabaseFile = g_MailboxDir + "database.bin";
  } else {
    g_bMailboxInProgramDir = TRUE;
    g_MailboxDir = g_ExeDir + "mail/";
    WriteIni(kAccounts, "Primary", g_MailboxName);
    files.m_strMailFoldFile = g_ExeDir + "mailfold.bin";
    files.m_strCriteriaFile = g_ExeDir + "criteria.bin";
    files.m_strDatabaseFile = g_ExeDir + "database.bin";
  }

  g_MailboxLogin = ReadIni(g_MailboxSection, "LoginName", "", kMailboxReadMax);
  // The profile holds the password scrambled, and the same XOR unscrambles it.
  g_MailboxPassword = ScramblePassword(ReadIni(g_MailboxSection, "PWD", "", kMailboxReadMax));
  g_MailboxEmail = ReadIni(g_MailboxSection, "Email", "", kMailboxReadMax);

  g_SmtpHost = ChooseMailHost(
      OwnHost(g_MailboxSection, MailHostKind::Smtp), LearnedHost(MailHostKind::Smtp),
      ReadProviderValue(strCountry, "SMTP_Server", config.m_strSmtpServer, 259, strProviderFile));
  // The address book follows g_MailboxDir, so for a Type 0 mailbox it is in "mail/" while the
  // other three files are in the program directory.
  files.m_strAddrBookFile = g_MailboxDir + "addrbook.bin";

  // The file holds the mailbox passwords: only its owner may read it.
  if (AfxFileExists(g_ProfileFile)) AfxRestrictToOwner(g_ProfileFile);
  return TRUE;
}

void ScramblePassword(char* psz) {
  // Works in place up to the first NUL. For example, 0x41 becomes 0x41 ^ 0xA5 = 0xE4, and
  // scrambling 0xE4 again gives back 0x41.
  for (; *psz; ++psz) *psz = static_cast<char>(static_cast<unsigned char>(*psz) ^ kPasswordKey);
}

CString ScramblePassword(const CString& text) {
  CString result(text);
  // GetBuffer(0) gives write access to the copied characters. ReleaseBuffer(-1) then sets the
  // length again from the first NUL.
  ScramblePassword(result.GetBuffer(0));
  result.ReleaseBuffer(-1);
  return result;
}
