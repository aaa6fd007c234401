/*
 * Reads, writes and indexes mail filters and their conditions. CCriteriaList owns its CCriteria
 * objects and each CCriteria owns its CCriteriaItem objects; both are held in CObLists and deleted
 * on removal and destruction. Index access goes through IndexedPosition using a cached position,
 * which every remove-all clears. Loading replaces what a list or filter held. LoadCriteria turns
 * the archive helper's outcome into a MailStoreResult, and a damaged file is rewritten from the
 * filters that were read.
 */
#include "mail/store/Criteria.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/StoreFiles.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StoreFile.h"

IMPLEMENT_SERIAL(CCriteriaItem, CObject, 0)
IMPLEMENT_SERIAL(CCriteria, CObject, 0)

namespace {

// The position of element i. Callers walk the lists in order, so the next
// element is found from the last one: a walk over a stored file of thousands
// of filters or conditions costs its length, not its square.
POSITION IndexedPosition(const CObList& list, int i, POSITION& lastPos, int& nLastIndex) {
  POSITION pos;
  // Example: after element 4, asking for 5 takes one GetNext step and asking for 4 again reuses
  // the cached position. Any other index walks from the head with FindIndex.
  if (lastPos && i == nLastIndex + 1) {
    pos = lastPos;
    list.GetNext(pos);
  } else if (lastPos && i == nLastIndex) {
    pos = lastPos;
  } else {
    pos = list.FindIndex(i);
  }
  lastPos = pos;
  nLastIndex = i;
  return pos;
}

WORD ReadWord(CArchive& ar) {
  WORD w = 0;
  ar >> w;
  return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCriteriaItem

void CCriteriaItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strValue << static_cast<WORD>(m_nField) << static_cast<WORD>(m_nOperator);
  } else {
    ar >> m_strValue;
    m_nField = ReadWord(ar);
    m_nOperator = ReadWord(ar);
  }
}

// ---------------------------------------------------------------------------
// CCriteria

CCriteria::CCriteria() : m_items(10) {}

CCriteria::~CCriteria() { RemoveAllItems(); }

CCriteriaItem* CCriteria::GetItemAt(int i) const {
  if (i < 0 || i >= GetItemCount()) return nullptr;
  return static_cast<CCriteriaItem*>(m_items.GetAt(IndexedPosition(m_items, i, m_lastPos, m_nLastIndex)));
}

int CCriteria::SetItemCount(int n) {
  for (int i = 0; i < n; ++i) m_items.AddTail(new CCriteriaItem);
  return n;
}

void CCriteria::RemoveAllItems() {
  for (POSITION pos = m_items.GetHeadPosition(); pos;) delete m_items.GetNext(pos);
  m_items.RemoveAll();
  // The cached position would point into deleted nodes, so it is cleared; the next lookup then
  // starts from the head.
  m_lastPos = nullptr;
}

void CCriteria::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    int n = GetItemCount();
    // The count is checked before anything is written, so a filter that is too large leaves no
    // partial record in the archive.
    if (n > 0xFFFF) AfxThrowArchiveException(CArchiveException::generic);
    ar << m_strName << m_strFolder << m_strDescription;
    ar << static_cast<WORD>(m_nEnabled) << static_cast<WORD>(m_nCombination) << static_cast<WORD>(m_nAction)
       << static_cast<WORD>(n);
    for (int i = 0; i < n; ++i) GetItemAt(i)->Serialize(ar);
    return;
  }
  ar >> m_strName >> m_strFolder >> m_strDescription;
  m_nEnabled = ReadWord(ar);
  m_nCombination = ReadWord(ar);
  m_nAction = ReadWord(ar);
  WORD n = ReadWord(ar);
  // Conditions are cleared only after the header fields are read, so if one of those reads throws,
  // the old conditions remain.
  RemoveAllItems();
  for (WORD i = 0; i < n; ++i) {
    // The unique_ptr frees a condition whose read throws, while the conditions already appended
    // stay in the list.
    auto item = std::make_unique<CCriteriaItem>();
    item->Serialize(ar);
    m_items.AddTail(item.release());
  }
}

// ---------------------------------------------------------------------------
// CCriteriaList

CCriteriaList::CCriteriaList() : m_list(10) {}

CCriteriaList::~CCriteriaList() { RemoveAllCriteria(); }

CCriteria* CCriteriaList::GetCriteriaAt(int i) const {
  if (i < 0 || i >= GetCriteriaCount()) return nullptr;
  return static_cast<CCriteria*>(m_list.GetAt(IndexedPosition(m_list, i, m_lastPos, m_nLastIndex)));
}

void CCriteriaList::AddCriteria(CCriteria* pCriteria) {
  if (pCriteria) m_list.AddTail(pCriteria);
}

void CCriteriaList::RemoveAllCriteria() {
  for (POSITION pos = m_list.GetHeadPosition(); pos;) delete m_list.GetNext(pos);
  m_list.RemoveAll();
  m_lastPos = nullptr;
}

void CCriteriaList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(GetCriteriaCount());
    for (POSITION pos = m_list.GetHeadPosition(); pos;) m_list.GetNext(pos)->Serialize(ar);
    return;
  }
  // Every filter held is deleted before the count is read, so a failed read leaves an empty or
  // partial list, never old filters mixed with new.
  RemoveAllCriteria();
  DWORD count = 0;
  ar >> count;
  // Each record needs bytes of its own, so a count larger than the file
  // ends in the archive's end-of-file exception, not in a long loop.
  for (DWORD i = 0; i < count; ++i) {
    auto criteria = std::make_unique<CCriteria>();
    criteria->Serialize(ar);
    m_list.AddTail(criteria.release());
  }
}

BOOL CCriteriaList::LoadCriteria(const char* path) {
  MailStoreResult result;
  BOOL bLoaded = LoadCriteria(path, result);
  StoreTellWindows(result);
  return bLoaded;
}

BOOL CCriteriaList::LoadCriteria(const char* path, MailStoreResult& result) {
  if (!StoreFileExists(path)) return FALSE;
  // A whole read succeeds. A damaged read keeps what was read and reports it. A missing or
  // unreadable file returns FALSE without setting result.
  switch (AfxReadArchiveFile(path, [this](CArchive& ar) { Serialize(ar); }, 0x7FFF)) {
    case AfxStoreRead::Whole:
      return TRUE;
    case AfxStoreRead::Damaged: {
      TRACE("criteria file %s is damaged; %d filters read\n", path, GetCriteriaCount());
      // The filters read replace the damaged file once it is kept, so that
      // it is reported once.
      MailStoreResult saved;
      // SaveCriteria writes the filters now in memory, which are exactly those read before the
      // damage.
      const AfxMendedFile mended = AfxMendDamagedFile(path, [&] { return SaveCriteria(path, saved); });
      SetMailStoreResult(&result, MailStoreStatus::Damaged, IDS_MAIL_FILTERS_DAMAGED, mended.Named(path));
      return FALSE;
    }
    case AfxStoreRead::Missing:
    case AfxStoreRead::Unreadable:
      break;
  }
  return FALSE;
}

BOOL CCriteriaList::SaveCriteria(const char* path, MailStoreResult& result) {
  return SaveArchiveFile(path, [this](CArchive& ar) { Serialize(ar); }, result);
}
