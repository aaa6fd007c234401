#pragma once
// CNewsOutBoxItem: one posting waiting in the outbox, and the outbox list
// file OUTBOX.LST that holds them.
//
// The item's files (the text body "PN<6 hex digits>" and the part files of
// a uuencoded attachment "at<6 characters>.<n>") lie in the outbox folder,
// the news directory's OUTBOX. OUTBOX.LST is the framework's archive of a
// list of items: the element count, each item as an object (the class name
// once, then the class tag 0x8001), and per item BodyFile, Subject, an
// always empty string, References, Newsgroups, Control and the part-file
// names as a string array. Paths are stored with backslashes.
//
// A list is read only through ReadOutboxItems, which puts every stored
// file name back inside the outbox folder: a damaged or edited list can
// never make the program post, or delete, a file elsewhere.

#include <functional>
#include <string>
#include <vector>

#include "news/NewsFiles.h"
#include "platform/core/Array.h"
#include "platform/core/List.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CArchive;

class CNewsOutBoxItem : public CObject {
  DECLARE_SERIAL(CNewsOutBoxItem)

 public:
  CNewsOutBoxItem() = default;
  CNewsOutBoxItem(const CNewsOutBoxItem& other);
  // Copies the six strings and appends the other item's part names.
  void CopyFrom(const CNewsOutBoxItem& other);
  void Serialize(CArchive& ar) override;

  // The articles the item is posted as: one per part file, and one more in
  // front for a text body; a control message (no body, no parts) is one.
  int GetArticleCount() const;
  // The file sent as article k's body (empty: none), and the suffix of its
  // Subject: " [0/N]" for a text body sent before N parts, " [i/N]" for
  // part i, none for a lone body or a control message.
  CString GetArticleFile(int k) const;
  CString GetSubjectSuffix(int k) const;

  // How many of its articles the server has accepted so far in this run of
  // the program; a later run resumes after them. Kept beside the list, not
  // in it, so OUTBOX.LST keeps its format.
  int GetAcceptedCount() const;
  void SetAcceptedCount(int nAccepted) const;

  CString m_strNewsgroups;
  CString m_strSubject;
  CString m_strUnused;  // stored in its place, never filled
  CString m_strReferences;
  CString m_strBodyFile;
  CString m_strControl;
  CStringArray m_partFiles;

 private:
  CString ResumeKey() const;
};

// The outbox folder: the data directory's NEWS/OUTBOX.
CString GetOutboxFolder();
// Its list file, OUTBOX.LST.
CString GetOutboxListPath();

// A stored file name as a path in the folder: its last component (after
// the last '/' or '\') joined to pszFolder; empty for an empty name and for
// one whose last component is empty, "." or "..".
CString ResolveOutboxFile(const char* pszFolder, const CString& strStored);

// Reads the list from an archive into items (which take the new items at
// their tail; the caller owns them), each file name resolved into pszFolder.
// Throws the archive's exception on damage; the items read before stay.
void ReadOutboxItems(CArchive& ar, CObList& items, const char* pszFolder);
// Writes the list in the format above.
void WriteOutboxItems(CArchive& ar, const CObList& items);

// Whether a file name is one of a posting's files: a text body ("PN" and
// six hexadecimal digits) or an attachment part ("at", six letters or
// digits, "." and a number).
bool IsPostingFileName(const std::string& name);
// The posting files in pszFolder that no item of the list (nor pPending,
// when given) names, as paths, in name order.
std::vector<CString> FindOrphanedPostingFiles(const char* pszFolder, const CObList& items,
                                              const CNewsOutBoxItem* pPending = nullptr);

// Reads OUTBOX.LST at pszPath into items. A damaged file is set aside as
// "<path>.bad" (".bad1"... after an earlier one, never written over), the
// items read before the damage stay in items and are written as the new
// list, and the user is told, with the posting files of the folder that
// are no longer on the list (but for those of pPending, an item about to
// join it).
NewsArchiveRead LoadOutboxList(const char* pszPath, CObList& items, const char* pszFolder,
                               const CNewsOutBoxItem* pPending = nullptr);
// Replaces the file with the list in one step; the folder is made when it
// is missing. FALSE, the old file untouched, on failure.
BOOL SaveOutboxList(const char* pszPath, const CObList& items);

// Deletes the items of a list that owns them and empties it.
void DeleteOutboxItems(CObList& items);

// The header values a posting carries must stay on their line: FALSE, after
// telling the user which line it is, when a value holds CR, LF or NUL.
BOOL CheckPostingHeader(const char* pszName, const CString& strValue);
