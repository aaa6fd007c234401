/*
 * Keeps the table that maps a mailbox's POP server, SMTP server and login name to the path of its
 * folder file, stored in database.bin. Each object loads the table in its constructor and saves it
 * in its destructor. Changes made with Add or GetInboxFile therefore reach the disk when the
 * object goes away, unless the file could not be read. GetInboxFile reads the current user's
 * settings from the profile and looks them up. When there is no entry, it makes a new DB-numbered
 * file name and records it.
 */
#include "mail/store/DatabaseFileMapping.h"

#include <cstdlib>
#include <string>

#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/StoreFiles.h"
#include "platform/core/Archive.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StoreFile.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/ProfileValue.h"

IMPLEMENT_SERIAL(CDatabaseFileMapping, CObject, 0)

CDatabaseFileMapping::CDatabaseFileMapping() : CDatabaseFileMapping(GetDefaultPath()) {}

CDatabaseFileMapping::CDatabaseFileMapping(const char* path) : m_strPath(path) { Load(); }

CDatabaseFileMapping::~CDatabaseFileMapping() { Save(); }

CString CDatabaseFileMapping::GetDefaultPath() {
  return (g_bMailboxInProgramDir ? g_ExeDir : g_MailboxDir) + "database.bin";
}

BOOL CDatabaseFileMapping::Load() {
  MailStoreResult result;
  BOOL bLoaded = Load(result);
  StoreTellWindows(result);
  return bLoaded;
}

BOOL CDatabaseFileMapping::Load(MailStoreResult& result) {
  // A missing file is not an error: the table stays empty and the destructor's Save creates the
  // file.
  if (!StoreFileExists(m_strPath)) return TRUE;
  switch (AfxReadArchiveFile(m_strPath, [this](CArchive& ar) { Serialize(ar); })) {
    case AfxStoreRead::Whole:
      return TRUE;
    case AfxStoreRead::Damaged: {
      // Keep the damaged file, then let what was read replace it at once, so
      // that it is reported once, whichever short-lived mapping read it first.
      MailStoreResult saved;
      const AfxMendedFile mended = AfxMendDamagedFile(m_strPath, [&] { return Save(saved); });
      SetMailStoreResult(&result, MailStoreStatus::Damaged, IDS_MAIL_DATABASE_DAMAGED,
                         mended.Named(m_strPath));
      return FALSE;
    }
    case AfxStoreRead::Missing:  // gone since it was seen
    case AfxStoreRead::Unreadable:
      break;
  }
  // An unreadable table is reported and never overwritten by this object.
  m_bUnreadable = true;
  SetMailStoreResult(&result, MailStoreStatus::CannotWrite, IDS_MAIL_CANNOT_WRITE_FOLDER, m_strPath);
  return FALSE;
}

BOOL CDatabaseFileMapping::Save() {
  MailStoreResult result;
  BOOL bSaved = Save(result);
  StoreTellWindows(result);
  return bSaved;
}

BOOL CDatabaseFileMapping::Save(MailStoreResult& result) {
  // Prevents the destructor from replacing an unreadable table with the empty or partial one in
  // memory.
  if (m_bUnreadable) return FALSE;
  return SaveArchiveFile(m_strPath, [this](CArchive& ar) { Serialize(ar); }, result);
}

void CDatabaseFileMapping::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<WORD>(m_entries.size());
    // Paths are converted with AfxPathToStored on writing and AfxPathFromStored on reading, so the
    // stored form can differ from the one held in memory.
    for (const auto& e : m_entries)
      ar << AfxPathToStored(e->filePath) << e->popServer << e->smtpServer << e->loginName;
    return;
  }
  WORD n = 0;
  ar >> n;
  // Entries read replace the table; they are not merged with it.
  m_entries.clear();
  for (WORD i = 0; i < n; ++i) {
    auto e = std::make_unique<CDatabaseEntry>();
    CString stored;
    ar >> stored >> e->popServer >> e->smtpServer >> e->loginName;
    e->filePath = AfxPathFromStored(stored);
    m_entries.push_back(std::move(e));
  }
}

CString CDatabaseFileMapping::Lookup(const char* pop, const char* smtp, const char* login) const {
  for (const auto& e : m_entries) {
    // All three keys are compared without regard to case and the first matching entry wins. An
    // empty string is returned when none matches.
    if (e->popServer.CompareNoCase(pop) == 0 && e->smtpServer.CompareNoCase(smtp) == 0 &&
        e->loginName.CompareNoCase(login) == 0)
      return e->filePath;
  }
  return CString();
}

void CDatabaseFileMapping::Add(const char* pop, const char* smtp, const char* login, const char* path) {
  auto e = std::make_unique<CDatabaseEntry>();
  e->filePath = path;
  e->popServer = pop;
  e->smtpServer = smtp;
  e->loginName = login;
  // Duplicates are not checked, and Lookup only ever returns the first of them.
  m_entries.push_back(std::move(e));
}

CString CDatabaseFileMapping::MakeNewFileName(const char* pszDir) const {
  long long highest = -1;
  for (const auto& e : m_entries) {
    CString base = StoredBaseName(e->filePath);
    // The new number follows the highest one in use: entries DB0003 and DB0012 give 13, so
    // "DB0013". A base with no digits after "DB" counts as 0, and an empty table starts at DB0000.
    int at = base.Find("DB");
    if (at < 0) continue;
    long long number = 0;
    // Digits are read only while the number is below 100000000, which bounds it.
    for (int i = at + 2; i < base.GetLength() && base[i] >= '0' && base[i] <= '9' && number < 100000000; ++i)
      number = number * 10 + (base[i] - '0');
    if (number > highest) highest = number;
  }
  // Without a directory, the first candidate is returned without checking the disk; with one,
  // numbers are skipped until no file of that name exists.
  CString dir = pszDir ? AfxPathAddSeparator(pszDir) : CString();
  for (long long number = highest + 1;; ++number) {
    CString name;
    // At least four digits are written: 7 gives "DB0007" and 12345 gives "DB12345".
    name.Format("DB%04lld", number);
    if (dir.IsEmpty() || !StoreFileExists(dir + name)) return name;
  }
}

CString CDatabaseFileMapping::GetMailboxDir() const {
  CString current = ReadIni("ZO3Duvod", "Current User", "", kMailboxReadMax);
  CString primary = ReadIni("ZO3Duvod", "Primary", "", kMailboxReadMax);
  // When the current user is the primary one (compared without regard to case), the folder lives
  // in the program directory.
  if (current.CompareNoCase(primary) == 0) return g_ExeDir;
  // An added mailbox keeps its inbox with its other files, in the directory
  // the mailbox loader gives it (and deleting the mailbox removes).
  return MailboxDirOf(ReadIni("Mailbox", current, "", 300));
}

CString CDatabaseFileMapping::GetInboxFile() {
  CString current = ReadIni("ZO3Duvod", "Current User", "", kMailboxReadMax);
  CString section = ReadIni("Mailbox", current, "", kMailboxReadMax);
  // Server settings missing from the profile fall back to the global hosts.
  CString pop = ReadIni(section, "PopServer", g_PopHost, 300);
  CString smtp = ReadIni(section, "SMTPServer", g_SmtpHost, 300);
  CString login = ReadIni(section, "LoginName", "", 300);
  CString path = Lookup(pop, smtp, login);
  if (path.IsEmpty()) {
    CString dir = GetMailboxDir();
    // The folder file can only be written when its directory exists.
    AfxCreateDirectory(dir);
    path = dir + MakeNewFileName(dir);
    // The new entry exists only in memory until Save runs, at the latest in the destructor.
    Add(pop, smtp, login, path);
  }
  return path;
}

const CDatabaseEntry* CDatabaseFileMapping::GetAt(int i) const {
  // Returns null for any index outside 0..count-1.
  return i >= 0 && i < GetCount() ? m_entries[i].get() : nullptr;
}
