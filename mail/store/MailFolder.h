#pragma once
// CMailFolder: the message records of one folder file, kept in a display
// order, with the operations the mail windows, the filter engine and the
// protocol clients perform on messages. CFolder is a user folder (Inbox,
// Outbox, a folder the user made ...); CPopServer is the message database of
// one POP server ("DB" for the mailbox's own).
//
// A folder reads its file the first time an operation needs its messages.
// Saving writes a temporary file and renames it over the folder file, so a
// failed save leaves the old file whole.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CMailMsg;
class CMessageListView;
class CPopServerName;
class CWnd;
struct MailStoreResult;

class CMailFolder : public CObject {
  DECLARE_DYNCREATE(CMailFolder)

 public:
  CMailFolder();
  CMailFolder(const char* name, const char* file);
  // Deletes every record (their files stay).
  ~CMailFolder() override;

  // Loading and saving. Load reads the folder file when it can be opened;
  // a missing file loads an empty folder; a file that cannot be opened
  // otherwise leaves the folder unloaded (the next operation tries again).
  // Save writes the folder file and then purges the messages marked deleted;
  // FALSE when the file could not be written (nothing is purged then). The
  // forms with a result hand back what the user is to be told ("Cannot write
  // to mail folder.", or out of memory while reading); the others tell the
  // mail windows through StoreTellWindows (MailWindows.h).
  void LoadIfNeeded();
  BOOL Load();
  BOOL Save();
  BOOL Save(MailStoreResult& result);
  BOOL WriteFolderFile();
  BOOL WriteFolderFile(MailStoreResult& result);
  void Purge();
  BOOL IsModified() const { return modified; }
  void SetModified(int n) { modified = n; }
  BOOL IsLoaded() const { return loaded; }

  // Display order: GetFirstMsgPos is 0, or -1 when empty; GetNextMsg gives
  // the record at pos (null outside) and advances pos, -1 after the last.
  int GetFirstMsgPos();
  CMailMsg* GetNextMsg(int& pos) const;

  // AddMessage takes ownership (FALSE, not taken, for null or an empty id).
  BOOL AddMessage(CMailMsg* pMsg);
  // Takes the record out; the caller owns it and its files.
  void RemoveMessage(CMailMsg* pMsg);
  // Deletes the record with its message and attachment files.
  BOOL DeleteMessage(CMailMsg* pMsg);
  void DeleteMessages(CStringList& ids);
  void DeleteAll();
  // Deletes every record (their files stay) and empties the folder.
  void FreeMessages();

  // This folder is the destination.
  BOOL MoveCopyMessages(CMailFolder* pSource, CStringList& ids, int move);
  BOOL MoveCopyMessage(CMailFolder* pSource, CMailMsg* pMsg, int move);
  void MoveDeletedTo(CMailFolder* pDest, CMessageListView* pView);

  BOOL SetDeletedFlags(CStringList& ids, int flag);
  BOOL GetDeletedIds(CStringList& ids);
  void MarkForServerDelete(CStringList& ids);
  void ClearServerDeleteMarks();
  BOOL GetServerDeleteIds(CStringList& ids);
  void DeleteMarked();

  // 0 subject, 1 sender, 2 date (newest first), 3 size.
  void SetSortColumn(int column);
  int GetSortColumn() const { return sortColumn; }
  void AddSortKey(CMailMsg* pMsg);
  void RemoveSortKey(CMailMsg* pMsg);

  // items holds CMailMsg or CAttachm objects; saveMessages 1 writes the
  // messages to one text file, 0 saves the attachments' files. A file that
  // cannot be written is told through StoreTellWindows as it happens, between
  // the save dialogs.
  void ExportMessages(const CObArray& items, int saveMessages);

  const CString& GetName() const { return name; }
  void SetName(const char* newName) { name = newName; }
  const CString& GetFile() const { return file; }
  void SetFile(const char* newFile) { file = newFile; }
  // The path read and written: file without a ".bin" extension.
  CString GetFolderFilePath() const;
  int GetMessageCount();
  // The record stored under id, without loading; null when none.
  CMailMsg* FindMessage(const char* id) const;

  // The text a record sorts by under column (exposed for the tests).
  static CString MakeSortText(const CMailMsg& msg, int column);

 protected:
  struct SortEntry {
    uint64_t serial;  // the record's identity
    CMailMsg* msg;
    CString text;
  };

  // A damaged file (records without an id, a body size that runs over the
  // next record, a read error) is copied aside at once and replaced by what
  // was read; result says Damaged with the file and the copy (the file
  // itself when no copy could be made).
  void ReadFolderFile(MailStoreResult& result);
  bool BelongsBefore(const CString& text, const CString& entryText) const;
  void SortEntries(std::vector<SortEntry>& entries) const;
  void UpdateCount() { count = static_cast<int>(messages.size()); }
  // Stores the record under its id; one already there under it keeps its
  // place in the order of ids.
  void SetIdEntry(CMailMsg* pMsg);
  void RemoveIdEntry(CMailMsg* pMsg);
  void TakeOut(CMailMsg* pMsg);

  CString name;
  CString file;
  int count = 0;
  int sortColumn = 2;
  // id -> record, owned through sortKeys. The keys are the records' own
  // ids (not copies); an entry's order is when its id was first stored.
  struct IdEntry {
    CMailMsg* msg;
    uint64_t order;
  };
  std::unordered_map<std::string_view, IdEntry> messages;
  uint64_t m_nNextIdOrder = 0;
  int modified = 0;
  int loaded = 0;
  std::vector<SortEntry> sortKeys;  // one per record, in display order; owns the records
  // The last load holds less than the file (lack of memory), or its damaged
  // file could not be copied aside: the file is copied aside before it is
  // first rewritten.
  bool m_bLoadLossy = false;
};

class CFolder : public CMailFolder {
  DECLARE_DYNCREATE(CFolder)

 public:
  CFolder() = default;
  CFolder(const char* name, const char* file) : CMailFolder(name, file) {}
};

class CPopServer : public CMailFolder {
  DECLARE_DYNCREATE(CPopServer)

 public:
  CPopServer() = default;
  explicit CPopServer(const CPopServerName& node);
  // Deletes a running POP3 client (which ends its connection).
  ~CPopServer() override;

  // The running POP3 job's client, owned; null when none runs. The network
  // layer starts and ends jobs (StartPopSession, ClosePopClient in
  // net/PopStore.h); the store only keeps the client with its folder.
  std::unique_ptr<CObject> client;
  int newMail = 0;
  CString user;
  CString host;
  CString password;
  int port = 110;
};
