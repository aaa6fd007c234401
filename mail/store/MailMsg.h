#pragma once
// CMailMsg: one mail message as the store keeps it: header fields, raw header
// lines, recipients, a body (in memory, or in a message file of its own under
// "msg"), attachments, flags and the folders that hold copies of it. Its only
// stored form is its record in a folder file (RecordFormat.h).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Collections.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CAttachm;
class CFile;
struct MailStoreResult;

// A search of messages (the filter engine, the Find command).
struct CMsgSearch {
  CString headerText;
  CString bodyText;
  int matchCase = 0;
  int searchHeaders = 0;
};

class CMailMsg : public CObject {
  DECLARE_SERIAL(CMailMsg)

 public:
  CMailMsg();
  // Frees the body, deletes the attachment records (their files stay) and
  // the folder references.
  ~CMailMsg() override;

  // The record in folder-file form, appended to out / written at the file's
  // position (CFileException on a write error).
  void AppendRecord(std::string& out) const;
  void WriteRecord(CFile& file) const;

  // Each takes one metadata line of a record (line end removed, tag
  // included) and fills the record; a missing separator ends the reading.
  void ReadMessageLine(const char* line);
  void ReadDatabaseLine(const char* line);
  void ReadToLine(const char* line);
  void ReadCcLine(const char* line);
  void ReadAttachmLine(const char* line);

  // Defaults for a record read without an "X-QVDatabase:" line.
  void SetDefaultFolderRefs();
  void MakeIdFromHeaders();

  // msgFile := the next free message file name. FALSE (msgFile empty) when
  // no number is free. The caller writes the file.
  BOOL SetMsgFileName();

  // Body handling. LoadBody is TRUE when the body is in memory afterwards or
  // there is no message file; a file that cannot be read sets bodySize 0.
  BOOL LoadBody();
  void UnloadBody();
  // The first nMax bytes of the body (all of it when shorter) into head and
  // the whole body's length into nTotal, reading no more of a message file
  // than that. FALSE, both empty, when the message file cannot be read.
  BOOL ReadBodyHead(size_t nMax, std::string& head, int64_t& nTotal) const;
  BOOL MakeBodyCopy();
  void FreeBodyCopy();
  // Replaces the in-memory body with len bytes (bodySize := len + 1).
  void SetBody(const char* pData, int len);

  // Header mode: from, subject, date; body mode: the whole body (of 2 bytes
  // or more) as it is shown (BodyCharset's text), from offset on in that
  // text, which receives the position of a match and *pEnd its end. The
  // one search of message bodies: the filters and the Find command.
  BOOL Search(const CMsgSearch& search, int& offset, int* pEnd = nullptr);

  // The charset the body is read in: a single-part body's declared one
  // (Latin-1 for a record marked so); UTF-8 for a multipart body, whose
  // text parts the store wrote in UTF-8 (one not all UTF-8 kept its bytes
  // as they came, which read as an undeclared text does).
  std::string BodyCharset() const;

  void UpdateSizeText();

  // A copy with message and attachment files of its own; null, with "Cannot
  // copy mail message." in result, when it cannot be made; the form without a
  // result tells the mail windows through StoreTellWindows. An attachment
  // that cannot be copied is left out of the copy and told there as it fails.
  CMailMsg* Clone() const;
  CMailMsg* Clone(MailStoreResult& result) const;

  // Appends the record to the SentMsg or Outbox folder file of the mailbox
  // (the folder name contains "SentMsg" or "Outbox"). FALSE when nothing was
  // written.
  BOOL AppendToSentOrOutbox(const char* folderName) const;

  void AddFolderRef(const char* name);
  BOOL HasFolderRef(const char* name) const;
  void RemoveFolderRef(const char* name);
  void RemoveAllFolderRefs();
  CString GetFolderRefName(int i) const;
  int GetFolderRefCount() const { return static_cast<int>(folderRefs.GetCount()); }

  // Deletes every attachment and its file (unless keepFile).
  void DeleteAttachments();
  // Drops the attachments marked removed (their files stay).
  void DropRemovedAttachments();

  // The attachment stored under name, or null.
  CAttachm* FindAttachment(const char* name) const;
  // Stores pAttachm under its name (owned), deleting one that had it.
  void SetAttachment(CAttachm* pAttachm);

  // Identity in a folder's display order: unique for the process's lifetime.
  uint64_t GetSerial() const { return m_serial; }

  BOOL IsDownloaded() const { return bodyRetrieved; }
  void SetBodyRetrieved(int n) { bodyRetrieved = n; }
  int GetServerRef() const { return serverRef; }
  void SetServerRef(int n) { serverRef = n; }
  BOOL IsMarkedDeleted() const { return deleted; }
  void SetDeleted(int n) { deleted = n; }
  void SetHasAttachments(int n) { hasAttachments = n; }
  void SetFilteredFolder(const char* name) { filteredTo = name; }

  CString partName;
  CString msgFile;
  std::unique_ptr<char[]> body;      // bodySize bytes, zero-terminated; null when not loaded
  std::unique_ptr<char[]> bodyCopy;  // Search's working copy
  LONG bodySize = 0;
  CString id;
  CString date;  // MM/DD/YY HH:MM:SS
  CString fromAddress;
  CString from;
  CString subject;
  CString sizeText;
  CStringList headerLines;
  CStringList toList;
  CStringList ccList;
  CMapStringToOb attachments;  // name -> CAttachm*, owned
  int mime = 0;
  int multipart = 0;
  WORD attachmentPart = 0;
  WORD charset = 0;
  WORD encoding = 0;
  CString boundary;
  int headerTextLength = 0;
  int bodyRetrieved = 1;
  int read = 1;
  int deleted = 0;
  int serverRef = 0;
  int hasAttachments = 0;
  int filtered = 0;
  int deleteOnServer = 0;
  CString filteredTo;
  CObList folderRefs;  // CFolderName*, owned

 private:
  void ClearAttachments(BOOL bDeleteFiles);
  // Search's body mode on a body that is in its message file only.
  BOOL SearchFile(const CMsgSearch& search, int& offset, int* pEnd) const;
  uint64_t m_serial;
};
