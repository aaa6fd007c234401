/*
 * Stores and searches the bookmark tree. Each CBookmarkList owns its entries through unique_ptrs,
 * and each CWebMarkItem holds a child list and a raw parent pointer. Serializing an item therefore
 * recurses through WriteEntries and ReadEntries, with the nesting bounded by a depth counter
 * shared by every list. Load remembers the path, and an Unreadable result bars Save from replacing
 * the file. Menu command ids are cleared and looked up depth first through the same recursion.
 */
#include "web/store/Bookmarks.h"

#include <algorithm>
#include <cstdio>

#include "net/WebStoreFile.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"

IMPLEMENT_SERIAL(CWebMarkItem, CObject, 0)

namespace {

// Deeper trees than anyone makes by hand; a file nesting further is hostile
// or damaged, and reading it must not exhaust the stack.
constexpr int kMaxDepth = 200;
// The number of ReadEntries calls active now, across the recursion through Serialize.
int g_nReadDepth = 0;

class CDepthGuard {
 public:
  CDepthGuard() {
    // With kMaxDepth 200, the 201st nested level throws. The count is lowered first because a
    // constructor that throws never runs its destructor.
    if (++g_nReadDepth > kMaxDepth) {
      --g_nReadDepth;
      AfxThrowArchiveException(CArchiveException::generic);
    }
  }
  ~CDepthGuard() { --g_nReadDepth; }
  CDepthGuard(const CDepthGuard&) = delete;
  CDepthGuard& operator=(const CDepthGuard&) = delete;
};

}  // namespace

// CWebMarkItem ---------------------------------------------------------------------------------

void CWebMarkItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The children follow the item's own fields; reading takes them in the same order.
    ar << m_strUrl << m_strTitle << m_nType;
    m_children.WriteEntries(ar);
  } else {
    ar >> m_strUrl >> m_strTitle >> m_nType;
    // Every loaded folder starts collapsed, whatever it was before the save.
    m_bCollapsed = 1;
    // Passing this makes each child's m_pParent point at this item.
    m_children.ReadEntries(ar, this);
  }
}

BOOL CWebMarkItem::IsInside(const CWebMarkItem* pOther) const {
  // Walks up from this entry through its parents, so the entry itself counts as inside pOther.
  for (const CWebMarkItem* p = this; p; p = p->m_pParent)
    if (p == pOther) return TRUE;
  return FALSE;
}

// CBookmarkList --------------------------------------------------------------------------------

CBookmarkList::CBookmarkList() = default;
CBookmarkList::~CBookmarkList() = default;

int CBookmarkList::IndexOf(const CWebMarkItem* pItem) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].get() == pItem) return static_cast<int>(i);
  return -1;
}

CWebMarkItem* CBookmarkList::InsertAt(int i, std::unique_ptr<CWebMarkItem> pItem) {
  // In a list of 4, i = -3 becomes 0 and i = 99 becomes 4, which appends.
  i = std::clamp(i, 0, GetCount());
  // The pointer is taken before the move, because pItem is empty afterwards.
  CWebMarkItem* p = pItem.get();
  m_items.insert(m_items.begin() + i, std::move(pItem));
  return p;
}

std::unique_ptr<CWebMarkItem> CBookmarkList::Detach(const CWebMarkItem* pItem) {
  const int i = IndexOf(pItem);
  if (i < 0) return nullptr;
  // The entry is moved out before erase, so erasing the slot does not destroy it.
  std::unique_ptr<CWebMarkItem> p = std::move(m_items[static_cast<size_t>(i)]);
  m_items.erase(m_items.begin() + i);
  return p;
}

BOOL CBookmarkList::Load(const char* pszPath) {
  m_strPath = pszPath ? pszPath : "";
  // Reset here, so a later Load of a readable file lifts an earlier block on Save.
  m_bUnreadable = FALSE;
  if (m_strPath.IsEmpty()) return FALSE;
  const WebStoreRead result = ReadWebStore(m_strPath, [this](CArchive& ar) { ReadEntries(ar, nullptr); });
  // Only an unopenable file blocks Save. A damaged file keeps what was read, and that can be
  // saved.
  if (result == WebStoreRead::Unreadable) m_bUnreadable = TRUE;
  return result == WebStoreRead::Whole;
}

BOOL CBookmarkList::Save() {
  if (m_strPath.IsEmpty() || m_bUnreadable) return FALSE;
  if (IsEmpty()) {
    // Only the user's own emptying removes the file.
    if (!m_bChanged) return FALSE;
    // The result of remove is not checked; TRUE is returned either way.
    std::remove(m_strPath);
    return TRUE;
  }
  return WriteWebStore(m_strPath, [this](CArchive& ar) { WriteEntries(ar); });
}

void CBookmarkList::WriteEntries(CArchive& ar) const {
  ar << kMagic;
  ar.WriteCount(static_cast<DWORD>(m_items.size()));
  for (const auto& pItem : m_items) ar.WriteObject(pItem.get());
}

void CBookmarkList::ReadEntries(CArchive& ar, CWebMarkItem* pParent) {
  CDepthGuard depth;
  DWORD magic = 0;
  ar >> magic;
  // A wrong magic at any level throws. Entries linked before this point stay in the tree.
  if (magic != kMagic) AfxThrowArchiveException(CArchiveException::badIndex);
  DWORD nCount = ar.ReadCount();
  // The post-decrement runs the body exactly nCount times, with no unsigned wrap before the test.
  while (nCount-- > 0) {
    auto pItem = std::make_unique<CWebMarkItem>();
    pItem->m_pParent = pParent;
    // Linked before its fields are read, so an error inside it keeps what
    // was read up to there, as with the entries before it.
    CWebMarkItem* p = Add(std::move(pItem));
    try {
      ReadWebStoreObject(ar, *p);
    } catch (CException*) {
      // Nothing of it came through: no empty entry is left behind.
      if (p->m_strUrl.IsEmpty() && p->m_strTitle.IsEmpty() && p->m_children.IsEmpty()) Detach(p);
      // Rethrown, so every enclosing ReadEntries stops reading too.
      throw;
    }
  }
}

CWebMarkItem* CBookmarkList::FindByCommandId(UINT nID) const {
  // 0 is the cleared id; without this check every bookmark never given an id would match.
  if (nID == 0) return nullptr;
  for (const auto& pItem : m_items) {
    // A folder is searched into but never matches itself.
    if (pItem->IsFolder()) {
      if (CWebMarkItem* p = pItem->m_children.FindByCommandId(nID)) return p;
    } else if (pItem->m_nCommandId == nID) {
      return pItem.get();
    }
  }
  return nullptr;
}

BOOL CBookmarkList::FindMenuEntry(UINT nID, CString& url, CString& title) const {
  const CWebMarkItem* p = FindByCommandId(nID);
  if (!p) return FALSE;
  url = p->m_strUrl;
  title = p->m_strTitle;
  return TRUE;
}

void CBookmarkList::ClearCommandIds() {
  for (const auto& pItem : m_items) {
    pItem->m_nCommandId = 0;
    // Folders are cleared too, then their children.
    pItem->m_children.ClearCommandIds();
  }
}
