/*
 * Implements the mailbox list over the profile file and the provider file, reading or writing one
 * key per call. ReadMailboxSummary and ReadProviderServers combine the provider's servers with a
 * section's own. SaveNewMailbox and RenameMailbox write the [Mailbox] key first and stop when that
 * write fails. DeleteMailbox removes directories and keys only after all of its checks pass.
 * Section names are derived from the user name, are limited to a narrow character set, and also
 * name the mailbox's directory under the program directory.
 */
#include "mail/ui/Mailboxes.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/ProfileValue.h"
#include "shell/ProviderConfig.h"

CString g_SelectedMailbox;
CString g_SelectedSection;
CString g_SelectedLogin;
CString g_SelectedPassword;
int g_MailboxCount = 0;
int g_VerifyPassword = 1;

namespace {

// A mailbox's name is read as long as it may have been stored.
constexpr int kValueMax = kMailboxReadMax;
// The provider file's values.
constexpr int kProviderMax = 63;
constexpr int kDomainMax = 299;
// The list of display names is read in one call of this size.
constexpr DWORD kNameListSize = 2048;
// The part of the user name that starts a new section's name.
constexpr int kSectionBaseLength = 8;
// The suffix from 1 to 999 has at most three digits and never a leading zero, which is the form
// IsAddedMailboxSection accepts.
constexpr int kMaxSectionNumber = 999;

// Plain concatenation: g_ExeDir must end in a separator, as the mailbox path in DeleteMailbox also
// needs.
CString ProviderFile() { return g_ExeDir + g_ProviderFileName; }

CString ProviderCountry() { return ReadProviderCountry(ProviderFile(), kProviderMax); }

// ASCII ranges compared directly, so the locale plays no part; these are the characters a section
// name, and with it a directory name, may hold.
bool IsSectionChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
         ch == '-';
}

}  // namespace

CString ReadMailboxValue(const char* pszSection, const char* pszKey, const char* pszDefault, int nMax) {
  // No section at all (a mailbox not yet set up) has no values; the profile
  // would take "" as a name.
  if (!pszSection || !*pszSection) return CString(pszDefault);
  return ReadIni(pszSection, pszKey, pszDefault, nMax);
}

BOOL ReadUsesProviderServers(const char* pszSection) {
  if (!pszSection || !*pszSection) return TRUE;
  // Any nonzero value means the provider's servers; a missing key counts as 1.
  return GetPrivateProfileInt(pszSection, kUseProviderServers, 1, g_ProfileFile) != 0;
}

CString ReadCurrentMailboxName(const char* pszDefault) {
  return ReadIni(kMailboxAccounts, "Current User", pszDefault, kValueMax);
}

CString ReadPrimaryMailboxName(const char* pszDefault) {
  return ReadIni(kMailboxAccounts, "Primary", pszDefault, kValueMax);
}

std::vector<CString> ReadMailboxNames() {
  std::vector<char> buffer(kNameListSize);
  // A null key name makes the call return every key of the section as consecutive zero-terminated
  // strings followed by one more zero; a list longer than the buffer is cut short.
  GetPrivateProfileString(kMailboxList, nullptr, "", buffer.data(), kNameListSize, g_ProfileFile);
  std::vector<CString> names;
  // For example, "A\0B\0\0" yields A and B; an empty section leaves the buffer starting with zero,
  // which yields no names.
  for (const char* p = buffer.data(); *p; p += std::char_traits<char>::length(p) + 1) names.emplace_back(p);
  return names;
}

BOOL MailboxNameExists(const char* pszName) {
  for (const CString& name : ReadMailboxNames())
    if (name.CompareNoCase(pszName) == 0) return TRUE;
  return FALSE;
}

CString MailboxSectionOf(const char* pszName, const char* pszDefault) {
  return ReadIni(kMailboxList, pszName, pszDefault, kValueMax);
}

int ReadVerify(int nDefault) {
  return static_cast<int>(GetPrivateProfileInt(kMailboxAccounts, "Verify", nDefault, g_ProfileFile));
}

void WriteVerify(BOOL bVerify) {
  WriteIni(kMailboxAccounts, "Verify", bVerify ? "1" : "0");
  g_VerifyPassword = bVerify ? 1 : 0;
}

int ReadBoxCount() {
  return static_cast<int>(GetPrivateProfileInt(kMailboxAccounts, "BoxCount", 1, g_ProfileFile));
}

void WriteBoxCount(int nCount) {
  CString text;
  text.Format("%d", nCount);
  WriteIni(kMailboxAccounts, "BoxCount", text);
}

CMailServers ReadProviderServers(BOOL bPreferLearned) {
  // The country selects the provider file's section; each key missing there falls back to the
  // built-in host.
  CString strCountry = ProviderCountry();
  CMailServers servers;
  servers.m_strPop =
      ReadProviderValue(strCountry, "POPD_Server", kDefaultPopHost, kProviderMax, ProviderFile());
  servers.m_strSmtp =
      ReadProviderValue(strCountry, "SMTP_Server", kDefaultSmtpHost, kProviderMax, ProviderFile());
  // The hosts of this login, not g_PopHost and g_SmtpHost, which hold the
  // current mailbox's own servers when it has them.
  if (bPreferLearned) {
    servers.m_strPop = ChooseMailHost("", GetLearnedMailHost(MailHostKind::Pop), servers.m_strPop);
    servers.m_strSmtp = ChooseMailHost("", GetLearnedMailHost(MailHostKind::Smtp), servers.m_strSmtp);
  }
  return servers;
}

CString ReadMailDomain() {
  // A domain named at login takes precedence over the provider file.
  if (!g_MailDomain.IsEmpty()) return g_MailDomain;
  return ReadProviderValue(ProviderCountry(), "Domain", kDefaultMailDomain, kDomainMax, ProviderFile());
}

BOOL ReadVirtualAddressing() {
  return GetPrivateProfileInt(ProviderCountry(), "VirtualAddr", 0, ProviderFile()) != 0;
}

CMailboxSummary ReadMailboxSummary(const char* pszSection, const CMailServers& provider, int nEmailMax) {
  CMailboxSummary summary;
  summary.m_strEmail = ReadMailboxValue(pszSection, "Email", "", nEmailMax);
  summary.m_strLogin = ReadMailboxValue(pszSection, "LoginName", "");
  summary.m_servers = provider;
  // Own servers replace the provider's one at a time, so a section holding only POPServer still
  // shows the provider's SMTP host.
  if (!ReadUsesProviderServers(pszSection)) {
    CString strPop = ReadMailboxValue(pszSection, "POPServer", "");
    CString strSmtp = ReadMailboxValue(pszSection, "SMTPServer", "");
    if (!strPop.IsEmpty()) summary.m_servers.m_strPop = strPop;
    if (!strSmtp.IsEmpty()) summary.m_servers.m_strSmtp = strSmtp;
  }
  return summary;
}

CString ChooseMailboxSection(const char* pszLogin) {
  // For example, login "j.doe@x" keeps all 7 characters, and '.' and '@' become '_', giving
  // "j_doe_x"; the section is then "j_doe_x.1" when that is free.
  CString base = CString(pszLogin).Left(kSectionBaseLength);
  for (int i = 0; i < base.GetLength(); ++i)
    if (!IsSectionChar(base[i])) base.SetAt(i, '_');
  // Only the LoginName key marks a section as taken, so a section with other keys but no LoginName
  // is reused.
  for (int n = 1; n <= kMaxSectionNumber; ++n) {
    CString section;
    section.Format("%s.%d", base.c_str(), n);
    // A sentinel tells a missing key from an empty one.
    if (ReadIni(section, "LoginName", "\x01") == "\x01") return section;
  }
  return CString();
}

BOOL IsAddedMailboxSection(const char* pszSection) {
  CString section(pszSection);
  int nDot = section.Find('.');
  // Find gives the first dot, which must follow 1 to 8 characters. An empty login gives ".1",
  // which fails here.
  if (nDot < 1 || nDot > kSectionBaseLength) return FALSE;
  for (int i = 0; i < nDot; ++i)
    if (!IsSectionChar(section[i])) return FALSE;
  CString number = section.Mid(nDot + 1);
  // For example, "abc.7" and "abc.999" pass, while "abc.07", "abc." and "abc.1000" fail.
  if (number.IsEmpty() || number.GetLength() > 3 || number[0] == '0') return FALSE;
  for (int i = 0; i < number.GetLength(); ++i)
    if (number[i] < '0' || number[i] > '9') return FALSE;
  return TRUE;
}

BOOL CheckMailAddress(const char* pszAddress, const char* pszLinkSign, CString* pDomain) {
  CString address(pszAddress);
  // A null or empty link sign leaves nSign at -1, so the check fails.
  int nSign = (pszLinkSign && *pszLinkSign) ? address.Find(pszLinkSign) : -1;
  // nSign 0 means the address begins with the sign. For example, "a@b" with sign "@" gives nSign 1
  // and domain "b".
  if (nSign <= 0 || address.IsEmpty() || address[address.GetLength() - 1] == '@') return FALSE;
  if (pDomain) *pDomain = address.Mid(nSign + 1);
  return TRUE;
}

BOOL IsStorablePassword(const char* pszPassword) {
  CString password(pszPassword);
  CString scrambled = ScramblePassword(password);
  // A zero byte ends the text.
  if (scrambled.GetLength() != password.GetLength()) return FALSE;
  if (scrambled.FindOneOf("\r\n") >= 0) return FALSE;
  if (scrambled.IsEmpty()) return TRUE;
  auto isBlank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\v' || ch == '\f'; };
  char first = scrambled[0], last = scrambled[scrambled.GetLength() - 1];
  if (isBlank(first) || isBlank(last)) return FALSE;
  // A single quote at one end is kept; only the same quote at both ends of a value at least 2 long
  // is refused.
  bool bQuoted = scrambled.GetLength() >= 2 && (first == '"' || first == '\'') && last == first;
  return !bQuoted;
}

MailboxSaveResult SaveNewMailbox(const CMailboxFields& fields, CString* pSection) {
  // Compared without case, so "Home" is refused when "home" exists.
  if (MailboxNameExists(fields.m_strDisplayName)) return MailboxSaveResult::NameExists;
  CString section = ChooseMailboxSection(fields.m_strLogin);
  if (section.IsEmpty()) return MailboxSaveResult::NoFreeSection;
  // The list entry first: a name the profile cannot hold leaves no section
  // behind.
  if (!WriteIni(kMailboxList, fields.m_strDisplayName, section)) return MailboxSaveResult::Unwritable;
  WriteIni(section, kUseProviderServers, fields.m_bProviderServers ? "1" : "0");
  WriteIni(section, "Type", "1");
  WriteIni(section, "Email", fields.m_strEmail);
  WriteIni(section, "Domain", fields.m_strDomain);
  // Server keys are written even when the provider's servers are used: the typed own server if
  // there is one, else the shown value.
  WriteIni(section, "SMTPServer", fields.m_strOwnSmtp.IsEmpty() ? fields.m_strSmtp : fields.m_strOwnSmtp);
  WriteIni(section, "POPServer", fields.m_strOwnPop.IsEmpty() ? fields.m_strPop : fields.m_strOwnPop);
  WriteIni(section, "LoginName", fields.m_strLogin);
  WriteIni(section, "PWD", ScramblePassword(fields.m_strPassword));
  if (pSection) *pSection = section;
  return MailboxSaveResult::Saved;
}

void SaveMailboxChanges(const char* pszSection, const CMailboxFields& fields) {
  // Without a section, meaning a mailbox not yet set up, nothing is written.
  if (!pszSection || !*pszSection) return;
  WriteIni(pszSection, kUseProviderServers, fields.m_bProviderServers ? "1" : "0");
  // Values equal to the stored ones are not rewritten.
  if (ReadMailboxValue(pszSection, "Email", "") != fields.m_strEmail)
    WriteIni(pszSection, "Email", fields.m_strEmail);
  WriteIni(pszSection, "Domain", fields.m_strDomain);
  if (ReadMailboxValue(pszSection, "LoginName", "") != fields.m_strLogin)
    WriteIni(pszSection, "LoginName", fields.m_strLogin);
  // The stored value is scrambled again to compare it with the typed password, so the password is
  // written only when it differs.
  if (ScramblePassword(ReadMailboxValue(pszSection, "PWD", "")) != fields.m_strPassword)
    WriteIni(pszSection, "PWD", ScramblePassword(fields.m_strPassword));
  // Own servers typed before switching to the provider's are kept in the section even while the
  // provider's servers are used.
  if (!fields.m_strOwnSmtp.IsEmpty()) WriteIni(pszSection, "SMTPServer", fields.m_strOwnSmtp);
  if (!fields.m_strOwnPop.IsEmpty()) WriteIni(pszSection, "POPServer", fields.m_strOwnPop);
  // Reads back the switch written above: only a mailbox with its own servers saves the shown ones,
  // and those then replace the own servers just written.
  if (!ReadUsesProviderServers(pszSection)) {
    if (ReadMailboxValue(pszSection, "SMTPServer", "") != fields.m_strSmtp)
      WriteIni(pszSection, "SMTPServer", fields.m_strSmtp);
    if (ReadMailboxValue(pszSection, "POPServer", "") != fields.m_strPop)
      WriteIni(pszSection, "POPServer", fields.m_strPop);
  }
}

MailboxRenameResult RenameMailbox(const char* pszOld, const char* pszNew) {
  CString strOld(pszOld), strNew(pszNew);
  if (strNew.IsEmpty()) return MailboxRenameResult::EmptyName;
  // An identical name succeeds with nothing written.
  if (strNew == strOld) return MailboxRenameResult::Renamed;
  bool bSameKey = strNew.CompareNoCase(strOld) == 0;
  if (!bSameKey && MailboxNameExists(strNew)) return MailboxRenameResult::NameExists;
  CString section = MailboxSectionOf(strOld);
  if (bSameKey) {
    // Only the case changes: the profile sees one key.
    WriteIni(kMailboxList, strOld, nullptr);
    if (!WriteIni(kMailboxList, strNew, section)) {
      WriteIni(kMailboxList, strOld, section);
      return MailboxRenameResult::Unwritable;
    }
  } else {
    // The new key is written first, so a failure leaves the old entry untouched, and removing the
    // old key afterwards never drops the mailbox.
    if (!WriteIni(kMailboxList, strNew, section)) return MailboxRenameResult::Unwritable;
    WriteIni(kMailboxList, strOld, nullptr);
  }
  // Compared with case, against the application's mailbox name.
  if (strOld == g_MailboxName) {
    g_MailboxName = strNew;
    WriteIni(kMailboxAccounts, "Current User", strNew);
  }
  if (strOld == ReadPrimaryMailboxName()) WriteIni(kMailboxAccounts, "Primary", strNew);
  // Set on every success, so the Mailbox page selects the new name.
  g_SelectedMailbox = strNew;
  return MailboxRenameResult::Renamed;
}

void DeleteDirectoryFiles(const char* pszDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Without its trailing '/', a link to a directory is seen as the link.
  std::string strDir(pszDir);
  while (strDir.size() > 1 && strDir.back() == '/') strDir.pop_back();
  fs::path dir(strDir);
  // symlink_status does not follow links, so a link, a plain file or a missing path returns at
  // once; errors are held in ec rather than thrown.
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return;
  // Iteration stops at the first error instead of throwing.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    std::string name = entry.filename().string();
    if (name == "." || name == "..") continue;
    std::error_code ecEntry;
    // Under symlink_status a link to a directory is not a directory, so the link itself is
    // removed.
    if (fs::is_directory(fs::symlink_status(entry, ecEntry))) continue;
    fs::remove(entry, ecEntry);
  }
  // Removed only when empty: a subdirectory left inside keeps it.
  fs::remove(dir, ec);
}

BOOL DeleteMailbox(const char* pszName) {
  // All checks run before anything is touched.
  if (!MailboxNameExists(pszName)) return FALSE;
  CString section = MailboxSectionOf(pszName);
  // The section becomes a path component below, and this form allows only letters, digits, '_' and
  // '-' before the dot and digits after it.
  if (!IsAddedMailboxSection(section)) return FALSE;
  if (CString(pszName) == ReadPrimaryMailboxName()) return FALSE;
  // The section is compared too, without case, so any other name that maps to the section in use
  // is also refused.
  if (CString(pszName) == g_MailboxName || section.CompareNoCase(g_MailboxSection) == 0) return FALSE;
  if (GetPrivateProfileInt(section, "Type", 0, g_ProfileFile) != 1) return FALSE;

  // The directory the mailbox loader gives a mailbox of Type 1.
  // A link in its place is not followed: its files are not the mailbox's.
  CString dir = g_ExeDir + "Mailbox/" + section;
  std::error_code ec;
  // attachm and msg are emptied first so that each can be removed, which leaves the mailbox
  // directory empty for the last call.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(dir.str(), ec))) {
    DeleteDirectoryFiles(dir + "/attachm/");
    DeleteDirectoryFiles(dir + "/msg/");
    DeleteDirectoryFiles(dir + "/");
  }
  // A null key removes the whole section; the list entry goes after it.
  WriteIni(section, nullptr, nullptr);
  WriteIni(kMailboxList, pszName, nullptr);
  return TRUE;
}
