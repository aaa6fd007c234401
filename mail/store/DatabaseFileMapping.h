#pragma once
// CDatabaseFileMapping: which inbox database file ("DB" and a number) belongs
// to which mail account (POP server, SMTP server, login name), kept in
// database.bin: a WORD count, then four archive strings per entry.
//
// Short-lived: constructing one loads the file, destroying it saves it.

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"

struct MailStoreResult;

struct CDatabaseEntry {
  CString filePath;  // full path of the inbox database file
  CString popServer;
  CString smtpServer;
  CString loginName;
};

class CDatabaseFileMapping : public CObject {
  DECLARE_SERIAL(CDatabaseFileMapping)

 public:
  // The current mailbox's database.bin (beside its mailfold.bin).
  CDatabaseFileMapping();
  explicit CDatabaseFileMapping(const char* path);
  ~CDatabaseFileMapping() override;

  static CString GetDefaultPath();

  // Load is TRUE when the file is missing (empty table) or was read whole.
  // A damaged file keeps the entries read before the damage: it is copied
  // aside (".bad", ".bad1", ...), replaced at once by what was read, and
  // told (Damaged, the copy's name in result). A file that
  // exists but cannot be opened is FALSE with "Cannot write to mail folder."
  // and the file in result; the form without a result (the constructors')
  // tells the mail windows through StoreTellWindows.
  BOOL Load();
  BOOL Load(MailStoreResult& result);
  // Writes the table in one step; FALSE, with "Cannot write to mail folder."
  // and the file in result, when it cannot.
  // A file that exists but could not be opened is not overwritten (FALSE).
  // The form without a result (the destructor's) tells the mail windows
  // through StoreTellWindows.
  BOOL Save();
  BOOL Save(MailStoreResult& result);
  void Serialize(CArchive& ar) override;

  // The file path of the entry matching all three (ignoring case), or "".
  CString Lookup(const char* pop, const char* smtp, const char* login) const;
  void Add(const char* pop, const char* smtp, const char* login, const char* path);
  // The next free name, "DB" and at least four digits: above every number
  // in the table and, with a directory, not the name of a file in it (a
  // table read back damaged may have lost the entry of a file that exists).
  CString MakeNewFileName(const char* pszDir = nullptr) const;
  // The current mailbox's directory: the program directory for the primary
  // mailbox, else the added mailbox's own directory (MailboxDirOf).
  CString GetMailboxDir() const;
  // The inbox database path of the current mailbox, added when missing (its
  // directory is created then).
  CString GetInboxFile();

  const CDatabaseEntry* GetAt(int i) const;
  int GetCount() const { return static_cast<int>(m_entries.size()); }

 private:
  CString m_strPath;
  bool m_bUnreadable = false;  // the file exists but could not be opened
  std::vector<std::unique_ptr<CDatabaseEntry>> m_entries;
};
