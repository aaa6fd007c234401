#pragma once
// The user's bookmarks: a tree of folders and bookmarks kept in one list for
// the whole program (the web settings hold it), stored in DEFAULT.BMK of the
// web data directory and shown in the Bookmarks menu of every web window.
//
// DEFAULT.BMK is the framework's archive of the top-level list: DWORD 3001,
// the entry count, then each entry as an archive object of class
// CWebMarkItem (schema 0): URL and title strings, the type WORD and the
// children in the same form from the 3001 on (a bookmark has count 0).
//
// A damaged or foreign file keeps the entries read before the damage and is
// set aside as DEFAULT.BMK.bad; the file is replaced whole (a temporary file
// renamed over it), so a failed write keeps the old one; and an empty list
// deletes the file only when the user emptied it, never because a load found
// nothing.

#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"

class CArchive;
class CWebMarkItem;

// The first menu command id of the Bookmarks menu's entries, less one.
constexpr UINT kFirstBookmarkCommand = 50000;
// The most entries of one menu level; "&More Bookmarks..." follows.
constexpr int kBookmarksPerMenuLevel = 15;

// The entries of one level, in order; it owns them.
class CBookmarkList {
 public:
  static constexpr DWORD kMagic = 3001;

  CBookmarkList();
  ~CBookmarkList();
  CBookmarkList(const CBookmarkList&) = delete;
  CBookmarkList& operator=(const CBookmarkList&) = delete;

  // Remembers the path and reads the file when it exists (the list should be
  // empty). A damaged file keeps what was read and is set aside; a file that
  // cannot be opened is left alone and never replaced by Save. TRUE when a
  // file was read whole.
  BOOL Load(const char* pszPath);
  // Writes the list to the remembered path. An empty list deletes the file
  // when the user's changes emptied it; otherwise an empty list writes
  // nothing. TRUE when the file now holds the list.
  BOOL Save();
  const CString& GetPath() const { return m_strPath; }
  // Notes a change by the user (an edit or deletion), so that a list they
  // emptied removes the file.
  void SetChanged() { m_bChanged = TRUE; }

  BOOL IsEmpty() const { return m_items.empty(); }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CWebMarkItem* GetAt(int i) const { return m_items[static_cast<size_t>(i)].get(); }
  // The position of the entry in this list, or -1.
  int IndexOf(const CWebMarkItem* pItem) const;
  // Takes the entry at position i (clamped to the end).
  CWebMarkItem* InsertAt(int i, std::unique_ptr<CWebMarkItem> pItem);
  CWebMarkItem* Add(std::unique_ptr<CWebMarkItem> pItem) { return InsertAt(GetCount(), std::move(pItem)); }
  // Unlinks the entry and hands it back; null when it is not in this list.
  std::unique_ptr<CWebMarkItem> Detach(const CWebMarkItem* pItem);
  void RemoveAll() { m_items.clear(); }

  // Depth first, the bookmark (never a folder) given menu command nID at the
  // last menu build; null when none.
  CWebMarkItem* FindByCommandId(UINT nID) const;
  // The URL and title of that bookmark; FALSE when there is none.
  BOOL FindMenuEntry(UINT nID, CString& url, CString& title) const;
  // Forgets every entry's menu command id, depth first (before a menu build).
  void ClearCommandIds();

  // The list in the file's form: 3001, the count, the entries. Reading
  // gives every entry pParent and throws an archive error on a wrong magic,
  // a class other than CWebMarkItem or a tree nested too deep.
  void WriteEntries(CArchive& ar) const;
  void ReadEntries(CArchive& ar, CWebMarkItem* pParent);

 private:
  std::vector<std::unique_ptr<CWebMarkItem>> m_items;
  CString m_strPath;
  BOOL m_bChanged = FALSE;
  BOOL m_bUnreadable = FALSE;
};

// One bookmark or folder.
class CWebMarkItem : public CObject {
  DECLARE_SERIAL(CWebMarkItem)

 public:
  enum : WORD { kBookmark = 1, kFolder = 2 };

  CWebMarkItem() = default;
  CWebMarkItem(WORD nType, const char* pszUrl, const char* pszTitle)
      : m_strUrl(pszUrl), m_strTitle(pszTitle), m_nType(nType) {}
  void Serialize(CArchive& ar) override;

  BOOL IsFolder() const { return m_nType == kFolder; }
  // The title, or the URL when the title is empty.
  const CString& GetShownText() const { return m_strTitle.IsEmpty() ? m_strUrl : m_strTitle; }
  // The list that holds the entry: the parent's children, or the top level.
  CBookmarkList& OwnerList(CBookmarkList& topLevel) { return m_pParent ? m_pParent->m_children : topLevel; }
  // TRUE when this entry is pOther or lies inside it.
  BOOL IsInside(const CWebMarkItem* pOther) const;

  CString m_strUrl;    // empty for folders
  CString m_strTitle;  // may be empty for a bookmark
  WORD m_nType = kBookmark;
  CBookmarkList m_children;
  CWebMarkItem* m_pParent = nullptr;
  // 1 while a folder's children are not shown in the tree.
  int m_bCollapsed = 1;
  // The menu command id of the last Bookmarks menu build; 0 before.
  UINT m_nCommandId = 0;
};
