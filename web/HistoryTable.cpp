/*
 * Keeps a visit count and last visit time per URL in a map of owned CHistoryItem pointers, read
 * from and written to the QVHIST store in m_strDir. Load fills only an empty table and may then
 * expire old entries; Visit adds or bumps entries; Save writes them back unless the last load
 * found the file unreadable.
 */
#include "web/HistoryTable.h"

#include <cstdio>

#include "net/WebUtil.h"
#include "platform/core/Archive.h"
#include "platform/core/Collections.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"
#include "web/WebStoreFile.h"

IMPLEMENT_SERIAL(CHistoryItem, CObject, 0)

namespace {

constexpr const char kHistoryFile[] = "QVHIST";
constexpr long long kSecondsPerDay = 86400;

}  // namespace

void CHistoryItem::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << count << time;
  else
    ar >> count >> time;
}

CHistoryTable::~CHistoryTable() { RemoveAll(); }

CString CHistoryTable::GetFilePath() const { return AfxPathJoin(m_strDir, kHistoryFile); }

void CHistoryTable::RemoveAll() {
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString url;
    CHistoryItem* pItem = nullptr;
    m_map.GetNextAssoc(pos, url, pItem);
    delete pItem;
  }
  m_map.RemoveAll();
  m_bUnreadable = FALSE;
}

BOOL CHistoryTable::Load(int nExpiryType, int nExpiryDays) {
  // A filled table returns FALSE without reading the file.
  if (!m_map.IsEmpty()) return FALSE;
  // Entries read twice under one URL stay alive until the archive is done
  // with them, so a later reference to one is still recognised.
  CObList duplicates;
  const WebStoreRead result =
      ReadWebStore(GetFilePath(), [&](CArchive& ar) { ReadTable(ar, duplicates); });
  for (POSITION pos = duplicates.GetHeadPosition(); pos;) delete duplicates.GetNext(pos);
  if (result == WebStoreRead::Unreadable) m_bUnreadable = TRUE;
  if (result != WebStoreRead::Whole) return FALSE;
  if (nExpiryType != 0) Expire(nExpiryDays);
  return TRUE;
}

void CHistoryTable::ReadTable(CArchive& ar, CObList& duplicates) {
  DWORD magic = 0;
  ar >> magic;
  if (magic != kMagic) AfxThrowArchiveException(CArchiveException::badIndex);
  DWORD nCount = ar.ReadCount();
  while (nCount-- > 0) {
    CString url;
    ar >> url;
    auto* pItem = static_cast<CHistoryItem*>(ar.ReadObject(RUNTIME_CLASS(CHistoryItem)));
    // A null item, or one already flagged m_bLoaded because the archive handed back an object it
    // had read before, throws badIndex, so no item sits under two URLs or is freed twice.
    if (!pItem || pItem->m_bLoaded) AfxThrowArchiveException(CArchiveException::badIndex);
    pItem->m_bLoaded = true;
    // m_map[url] inserts a null slot for a new URL; on a repeated URL the first item read is kept
    // and the later one goes to duplicates.
    CHistoryItem*& pSlot = m_map[url];
    if (pSlot)
      duplicates.AddTail(pItem);
    else
      pSlot = pItem;
  }
}

BOOL CHistoryTable::Save() {
  // An empty table leaves the old file as it is, and an unreadable file is not overwritten.
  if (m_map.IsEmpty() || m_bUnreadable) return FALSE;
  return WriteWebStore(GetFilePath(), [this](CArchive& ar) { WriteTable(ar); });
}

void CHistoryTable::WriteTable(CArchive& ar) const {
  ar << kMagic;
  ar.WriteCount(static_cast<DWORD>(m_map.GetCount()));
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString url;
    CHistoryItem* pItem = nullptr;
    m_map.GetNextAssoc(pos, url, pItem);
    ar << url;
    ar.WriteObject(pItem);
  }
}

void CHistoryTable::Clear() {
  RemoveAll();
  std::remove(GetFilePath());
}

WORD CHistoryTable::Visit(const char* pszUrl) {
  if (!pszUrl) return 0;
  CHistoryItem*& pItem = m_map[pszUrl];
  if (!pItem) pItem = new CHistoryItem;
  pItem->time = GetTimeNow();
  ++pItem->count;
  return pItem->count;
}

CHistoryItem* CHistoryTable::Lookup(const char* pszUrl) const {
  CHistoryItem* pItem = nullptr;
  return pszUrl && m_map.Lookup(pszUrl, pItem) ? pItem : nullptr;
}

void CHistoryTable::Expire(int nDays) {
  // Worked out in 64 bits: a long expiry must not wrap around to a
  // threshold in the future and wipe the table.
  const long long threshold = static_cast<long long>(GetTimeNow()) - nDays * kSecondsPerDay;
  // With 30 days the threshold is now minus 2,592,000 seconds; a threshold at or below zero
  // removes nothing.
  if (threshold <= 0) return;
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    CString url;
    CHistoryItem* pItem = nullptr;
    m_map.GetNextAssoc(pos, url, pItem);
    // GetNextAssoc has already moved pos past this key, so the loop goes on after RemoveKey.
    if (pItem->time < threshold) {
      m_map.RemoveKey(url);
      delete pItem;
    }
  }
}
