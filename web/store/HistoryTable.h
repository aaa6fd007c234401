#pragma once
// The history: every URL the browser has shown, with the time of the last
// visit and the number of visits. It decides which links are drawn in the
// visited-link colour, and forgets entries older than a number of days when
// the user chose expiry. It is kept in QVHIST in the web data directory:
//
//   DWORD 30001, then a map of URL text to CHistoryItem (WORD visit count,
//   DWORD time of the last visit in seconds since 1970)
//
// in the framework's archive encoding (net/WebStoreFile.h).

#include <functional>

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "web/store/UrlIndex.h"

class CArchive;

class CHistoryItem : public CObject {
  DECLARE_SERIAL(CHistoryItem)

 public:
  CHistoryItem() = default;
  void Serialize(CArchive& ar) override;

  DWORD time = 0;  // of the last visit, seconds since 1970
  WORD count = 0;  // visits, wrapping after 65535

 private:
  friend class CHistoryTable;
  // The table's order (the order the URLs were first visited or read) and
  // the entry's key in the index.
  CHistoryItem* m_pPrev = nullptr;
  CHistoryItem* m_pNext = nullptr;
  const CString* m_pUrl = nullptr;
};

class CHistoryTable {
 public:
  static constexpr DWORD kMagic = 30001;

  CHistoryTable() = default;
  // Frees the entries; saving is the owner's call.
  ~CHistoryTable();
  CHistoryTable(const CHistoryTable&) = delete;
  CHistoryTable& operator=(const CHistoryTable&) = delete;

  void SetDirectory(const char* pszDir) { m_strDir = pszDir ? pszDir : ""; }
  // The directory, "/" and QVHIST.
  CString GetFilePath() const;

  // Reads QVHIST unless the table holds entries or there is no file; after
  // a whole read, with nExpiryType not 0, expires entries older than
  // nExpiryDays. A damaged file (wrong magic, a class other than
  // CHistoryItem, a bad tag, a short file) keeps the entries read before the
  // damage, runs no expiry and is set aside as QVHIST.bad; a file that
  // cannot be opened is left alone and never overwritten by Save. TRUE when
  // the file was read whole.
  BOOL Load(int nExpiryType, int nExpiryDays);
  // The name a damaged file was set aside under by a Load, once: it is
  // empty afterwards (and when nothing was set aside).
  CString TakeSetAside();
  // Replaces QVHIST when the table holds entries; a failure keeps the old
  // file. TRUE when it was written.
  BOOL Save();
  // Deletes every entry and the file.
  void Clear();
  // Forgets the entries without touching the file (a new session).
  void RemoveAll();

  // Records a visit now: the entry is made when missing, its time set and
  // its count raised by 1 (wrapping to 0 after 65535). Returns the count.
  WORD Visit(const char* pszUrl);
  // The entry of url, or null.
  CHistoryItem* Lookup(const char* pszUrl) const;
  BOOL IsVisited(const char* pszUrl) const { return Lookup(pszUrl) != nullptr; }
  // Removes every entry visited before now less nDays days (an entry
  // exactly that old stays). A threshold before 1970 removes nothing.
  void Expire(int nDays);

  BOOL IsEmpty() const { return m_index.empty(); }
  int GetCount() const { return static_cast<int>(m_index.size()); }
  // Calls fn with each URL and entry in the table's order.
  void ForEach(const std::function<void(const char* pszUrl, const CHistoryItem& item)>& fn) const;

 private:
  using Index = CUrlIndex<CHistoryItem>;
  void ReadTable(CArchive& ar);
  void WriteTable(CArchive& ar) const;
  // Enters url at the end of the order: its new entry, or null when the URL
  // has one.
  CHistoryItem* Insert(CString url);
  void Erase(Index::iterator it);

  Index m_index;
  CHistoryItem* m_pFirst = nullptr;
  CHistoryItem* m_pLast = nullptr;
  CString m_strDir;
  CString m_strSetAside;
  BOOL m_bUnreadable = FALSE;
};
