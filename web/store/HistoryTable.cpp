/*
 * Keeps the history as an index from URL text to CHistoryItem, with a doubly linked list threaded
 * through the items in the order they were entered. Each item also points back at its key in the
 * index. Insert appends to the list and Erase unlinks before erasing. Save and ForEach walk the
 * list, so the file keeps the order of first visit or reading. Load reads only into an empty
 * table, and an unopenable file sets m_bUnreadable, which stops Save.
 */
#include "web/store/HistoryTable.h"

#include <algorithm>
#include <cstdio>

#include "net/HttpDate.h"
#include "net/WebStoreFile.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"

IMPLEMENT_SERIAL(CHistoryItem, CObject, 0)

namespace {

constexpr const char kHistoryFile[] = "QVHIST";
constexpr long long kSecondsPerDay = 86400;
// Room made in advance for the entries a file announces, at most.
constexpr DWORD kReserveLimit = 1 << 20;

}  // namespace

void CHistoryItem::Serialize(CArchive& ar) {
  // Count, then time, in both directions; the two branches must stay in step.
  if (ar.IsStoring())
    ar << count << time;
  else
    ar >> count >> time;
}

CHistoryTable::~CHistoryTable() = default;

CString CHistoryTable::GetFilePath() const { return AfxPathJoin(m_strDir, kHistoryFile); }

void CHistoryTable::RemoveAll() {
  m_index.clear();
  // The list ends are cleared along with the index, and the Save block is lifted.
  m_pFirst = m_pLast = nullptr;
  m_bUnreadable = FALSE;
}

BOOL CHistoryTable::Load(int nExpiryType, int nExpiryDays) {
  // The file is never merged into entries already held.
  if (!m_index.empty()) return FALSE;
  const WebStoreRead result = ReadWebStore(
      GetFilePath(), [this](CArchive& ar) { ReadTable(ar); }, &m_strSetAside);
  if (result == WebStoreRead::Unreadable) m_bUnreadable = TRUE;
  if (result != WebStoreRead::Whole) return FALSE;
  // Expiry runs only after a whole read, so a damaged file loses nothing more.
  if (nExpiryType != 0) Expire(nExpiryDays);
  return TRUE;
}

void CHistoryTable::ReadTable(CArchive& ar) {
  DWORD magic = 0;
  ar >> magic;
  if (magic != kMagic) AfxThrowArchiveException(CArchiveException::badIndex);
  DWORD nCount = ar.ReadCount();
  // A damaged count of 4294967295 reserves only 1<<20 slots; the loop then throws at the file's
  // end.
  m_index.reserve(std::min<DWORD>(nCount, kReserveLimit));
  while (nCount-- > 0) {
    CString url;
    ar >> url;
    CHistoryItem item;
    // The item is read before Insert, so a throw leaves this URL unentered.
    ReadWebStoreObject(ar, item);
    // A URL stored twice keeps its first entry.
    if (CHistoryItem* pEntry = Insert(std::move(url))) {
      // Only the fields are copied; the links that Insert set stay.
      pEntry->count = item.count;
      pEntry->time = item.time;
    }
  }
}

BOOL CHistoryTable::Save() {
  // An empty table never writes, so a file is kept until Clear removes it.
  if (m_index.empty() || m_bUnreadable) return FALSE;
  return WriteWebStore(GetFilePath(), [this](CArchive& ar) { WriteTable(ar); });
}

void CHistoryTable::WriteTable(CArchive& ar) const {
  ar << kMagic;
  ar.WriteCount(static_cast<DWORD>(m_index.size()));
  for (const CHistoryItem* pItem = m_pFirst; pItem; pItem = pItem->m_pNext) {
    // The URL goes before its object, the order ReadTable expects.
    ar << *pItem->m_pUrl;
    ar.WriteObject(pItem);
  }
}

void CHistoryTable::Clear() {
  RemoveAll();
  std::remove(GetFilePath());
}

CString CHistoryTable::TakeSetAside() {
  // Empty after the move, so a second call is sure to return an empty string.
  CString aside = std::move(m_strSetAside);
  m_strSetAside.Empty();
  return aside;
}

WORD CHistoryTable::Visit(const char* pszUrl) {
  if (!pszUrl) return 0;
  CHistoryItem* pItem = Lookup(pszUrl);
  // A new entry starts at count 0, so the first visit returns 1.
  if (!pItem) pItem = Insert(CString(pszUrl));
  pItem->time = GetTimeNow();
  ++pItem->count;
  return pItem->count;
}

CHistoryItem* CHistoryTable::Lookup(const char* pszUrl) const {
  if (!pszUrl) return nullptr;
  auto it = m_index.find(std::string_view(pszUrl));
  return it == m_index.end() ? nullptr : const_cast<CHistoryItem*>(&it->second);
}

void CHistoryTable::Expire(int nDays) {
  // Worked out in 64 bits: a long expiry must not wrap around to a
  // threshold in the future and wipe the table.
  const long long threshold = static_cast<long long>(GetTimeNow()) - nDays * kSecondsPerDay;
  // This happens when nDays reaches back past 1970; in that case nothing is removed.
  if (threshold <= 0) return;
  for (CHistoryItem* pItem = m_pFirst; pItem;) {
    // The next pointer is read before Erase destroys the item.
    CHistoryItem* pNext = pItem->m_pNext;
    // Strictly less, so an entry exactly at the threshold stays.
    if (pItem->time < threshold) Erase(m_index.find(*pItem->m_pUrl));
    pItem = pNext;
  }
}

void CHistoryTable::ForEach(const std::function<void(const char*, const CHistoryItem&)>& fn) const {
  for (const CHistoryItem* pItem = m_pFirst; pItem; pItem = pItem->m_pNext) fn(*pItem->m_pUrl, *pItem);
}

CHistoryItem* CHistoryTable::Insert(CString url) {
  auto [it, bAdded] = m_index.try_emplace(std::move(url));
  if (!bAdded) return nullptr;
  CHistoryItem* p = &it->second;
  // The item keeps the address of its own key in the index, for WriteTable, Expire and ForEach.
  p->m_pUrl = &it->first;
  p->m_pPrev = m_pLast;
  (m_pLast ? m_pLast->m_pNext : m_pFirst) = p;
  m_pLast = p;
  return p;
}

void CHistoryTable::Erase(Index::iterator it) {
  CHistoryItem* p = &it->second;
  (p->m_pPrev ? p->m_pPrev->m_pNext : m_pFirst) = p->m_pNext;
  (p->m_pNext ? p->m_pNext->m_pPrev : m_pLast) = p->m_pPrev;
  // The item is erased only after its neighbours no longer point at it.
  m_index.erase(it);
}
