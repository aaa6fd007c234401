#pragma once
// The disk cache: the bodies of documents and inline images fetched over
// the network, one file per URL in the cache directory, and the index file
// QVCACHE there that maps each URL to its file, size, MIME type and the
// server's own time for the copy. The cache is bounded in bytes: adding a
// document evicts the least recently used ones until it fits.
//
// QVCACHE, in the framework's archive encoding (net/WebStoreFile.h):
//   DWORD 30001, DWORD next file number, DWORD total bytes, then a map of
//   URL text to CDiskCacheItem (full path of the file, DWORD server time of
//   the copy in seconds since 1970, DWORD size, MIME type text), written in
//   the order of use, least recent first
// Cache files are named "QV", the file number as six lower-case hexadecimal
// digits, and "." and an extension when one is given (QV00002a.gif).
//
// A conditional request asks whether the document changed since the time
// the server gave the copy (its Last-Modified, else its Date), on the
// server's clock: this machine's clock may be ahead or behind, and showing a
// copy without asking the server proves nothing about it. A copy without a
// server time (0) is asked for whole. Within a session the entries are
// evicted by their last use; a loaded index keeps the order of use it was
// saved in, before every use of the new session.
//
// The keys are the web view's key texts (CWebRequest::GetKeyText), which
// hold a POST's form data only as its digest.

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "web/store/UrlIndex.h"

class CArchive;

// The ModificationCheck setting: when a cached document is checked with
// the server.
enum : int {
  MODCHECK_ONCE_PER_SESSION = 0,
  MODCHECK_ALWAYS = 1,
  MODCHECK_NEVER = 2,
};

class CDiskCacheItem : public CObject {
  DECLARE_SERIAL(CDiskCacheItem)

 public:
  CDiskCacheItem() = default;
  void Serialize(CArchive& ar) override;

  CString file;         // full path of the cache file
  DWORD lastUse = 0;     // seconds since 1970; orders eviction, not stored
  DWORD serverTime = 0;  // the server's time for this copy (see above); 0: none
  DWORD size = 0;       // bytes
  // The MIME type, and after a NUL the character set the server declared
  // for the document, when it declared one: a reader that takes the field
  // as a C string sees the type alone. GetType and GetCharset take it apart.
  CString mimeType;
  CString GetType() const;
  CString GetCharset() const;
  void SetType(const char* pszType, const char* pszCharset);
  // Times the document was taken this session without asking the server;
  // not stored.
  int sessionCount = 0;

 private:
  friend class CMapDiskCache;
  // Its place in the order of use: the last use it was filed under, and
  // among equal times the order the entries entered the index.
  DWORD m_nOrderedUse = 0;
  unsigned long long m_nSequence = 0;
};

class CMapDiskCache {
 public:
  static constexpr DWORD kMagic = 30001;
  // File numbers run from 1 to 0xFFFFFE.
  static constexpr DWORD kFileNumberEnd = 0xFFFFFF;

  CMapDiskCache();
  // Frees the entries; saving is the owner's call.
  ~CMapDiskCache();
  CMapDiskCache(const CMapDiskCache&) = delete;
  CMapDiskCache& operator=(const CMapDiskCache&) = delete;

  // The settings the cache follows, read at each use: EnableDiskCache (1:
  // in use), the limit in bytes and ModificationCheck. The owner binds its
  // own fields; until then the cache keeps defaults of its own (in use,
  // 5,000 KB, once per session).
  void BindSettings(const int& nEnabled, const int& nLimitBytes, const int& nModificationCheck);

  void SetDirectory(const char* pszDir);
  const CString& GetDirectory() const { return m_strDir; }
  // The directory, "/" and QVCACHE.
  CString GetFilePath() const;

  // Reads QVCACHE unless the index holds entries or there is no file. A
  // damaged file (wrong magic, a class other than CDiskCacheItem, a bad
  // tag, a short file) keeps the entries read before the damage and is set
  // aside as QVCACHE.bad (.bad1, ... after an earlier one); a file that
  // cannot be opened is left alone and never overwritten by Save. An entry
  // whose file is not a cache file in the cache directory (IsOwnFile), or
  // is another entry's, is dropped, and the file is set aside as for
  // damage. After damage or a dropped entry, the cache files directly in
  // the cache directory that no kept entry names are deleted. The total is
  // the sum of the entries read. TRUE when the file was read whole and
  // every entry kept.
  BOOL Load();
  // The name a damaged index was set aside under by the last Load, once:
  // it is empty afterwards (and when nothing was set aside).
  CString TakeSetAside();
  // Replaces QVCACHE when the directory exists and the index holds entries;
  // a failure keeps the old file. TRUE when it was written.
  BOOL Save();
  // Deletes every entry's file and entry, the index file, and starts the
  // file numbers and the total at 0.
  void Clear();
  // Forgets the entries without touching a file (a new session).
  void RemoveAll();

  // The next free cache file name in name: the directory, "/QV", six
  // hexadecimal digits and "." with the extension when one is given (null
  // or empty: none). Wraps to 1 once after 0xFFFFFE; empty when every
  // number is taken.
  void NewFileName(CString& name, const char* pszExtension);
  // Stores a fetched body of pItem->size bytes under url. pItem carries the
  // file (from NewFileName), the last use, the server time, the size and
  // the MIME type. A URL already stored keeps its entry and file and takes
  // the new times, size and type; a new one (whose
  // file must be the cache's own, IsOwnFile) first evicts the least recently
  // used entries until the total fits the limit (a document over the limit
  // alone is still stored). When the file cannot be written the entry and
  // its file are removed and FALSE is returned. With ModificationCheck once
  // per session the entry's session count is raised, otherwise set to 0.
  BOOL Add(std::unique_ptr<CDiskCacheItem> pItem, const char* pszUrl, const void* pData);
  // Enters a document already written to a cache file: as Add, without
  // writing (a URL already stored keeps its entry and file, which the caller
  // wrote). The entry, or null when pItem has no file for a new URL.
  CDiskCacheItem* Enter(std::unique_ptr<CDiskCacheItem> pItem, const char* pszUrl);
  // The entry of url, or null when the cache is off or the URL unknown. An
  // entry whose file has gone is dropped (null).
  CDiskCacheItem* Lookup(const char* pszUrl);
  // The entry of url whether the cache is on or not, without a file check.
  CDiskCacheItem* Find(const char* pszUrl) const;
  // The server confirmed the copy unchanged (304): its last use becomes now,
  // and its server time the one the confirmation gave (0 keeps it).
  void Touch(const char* pszUrl, DWORD dwServerTime);
  // The copy was shown without asking the server: its last use becomes now,
  // its server time stays.
  void NoteUse(const char* pszUrl);
  // Deletes the entry and its file.
  void Remove(const char* pszUrl);
  // The least recently used entry (among equal times the first that entered
  // the index) with its URL in url; null when the index is empty.
  CDiskCacheItem* FindOldest(CString& url) const;
  // The URL whose cache file has this name (full path, letter case not
  // counted). FALSE, url untouched, when none.
  BOOL FindUrlByFile(const char* pszFile, CString& url) const;
  // Whether the path is one the cache may write, replace or delete: a cache
  // file name (NewFileName) directly in the cache directory. The cache
  // touches no other file, whatever an entry names.
  BOOL IsOwnFile(const char* pszPath) const;
  // Whether a cached entry is shown without asking the server: it was
  // taken this session already, or ModificationCheck is never.
  BOOL IsFresh(const CDiskCacheItem& item) const;

  BOOL IsEmpty() const { return m_index.empty(); }
  int GetCount() const { return static_cast<int>(m_index.size()); }
  DWORD GetTotalBytes() const { return m_nTotalBytes; }
  DWORD GetNextFileNumber() const { return m_nNextFileNumber; }
  void SetNextFileNumber(DWORD n) { m_nNextFileNumber = n; }
  // Calls fn with each URL and entry, least recently used first.
  void ForEach(const std::function<void(const char* pszUrl, const CDiskCacheItem& item)>& fn) const;

 private:
  using Index = CUrlIndex<CDiskCacheItem>;
  using OrderKey = std::pair<DWORD, unsigned long long>;  // last use, sequence

  void WriteIndex(CArchive& ar) const;
  // Enters url with the item's fields (the texts are taken) and files it in
  // the order of use; null when the URL has an entry.
  CDiskCacheItem* Insert(CString url, CDiskCacheItem& fields);
  // Deletes the file when it is the cache's own (IsOwnFile).
  void DeleteCacheFile(const CString& path) const;
  // Deletes the cache files of the directory that no entry names.
  void RemoveUnnamedFiles() const;
  // Takes the entry out of the index and the order and deletes its file.
  void Drop(Index::iterator it);
  void Refile(CDiskCacheItem& item);
  // The total, never past what a DWORD holds or below 0.
  void AddSize(DWORD dwSize);
  void SubtractSize(DWORD dwSize);

  Index m_index;
  // Every entry by last use, then by when it entered the index; the value
  // is its key in the index.
  std::map<OrderKey, const CString*> m_order;
  unsigned long long m_nNextSequence = 0;
  DWORD m_nNextFileNumber = 0;
  DWORD m_nTotalBytes = 0;
  CString m_strDir;
  // The directory with one trailing '/', as IsOwnFile compares it.
  CString m_strDirPrefix;
  CString m_strSetAside;
  BOOL m_bUnreadable = FALSE;

  int m_nOwnEnabled = 1;
  int m_nOwnLimit = 5000 << 10;
  int m_nOwnModificationCheck = MODCHECK_ONCE_PER_SESSION;
  const int* m_pEnabled = &m_nOwnEnabled;
  const int* m_pLimit = &m_nOwnLimit;
  const int* m_pModificationCheck = &m_nOwnModificationCheck;
};
