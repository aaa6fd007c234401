#pragma once
// The modeless "Bookmarks" window (template 724) over the program's one
// bookmark list: a tree of folders and bookmarks (CBookmarkTree) with
// buttons to open, add, edit and delete entries. Entries are dragged inside
// the tree to move them, or onto a web window to open them; a link dragged
// from a web window and dropped on the tree becomes a bookmark. The window is
// made on first use and afterwards only hidden and shown; the web settings
// hold it.
//
// "BookMark Item" (723) asks for a bookmark's title and address,
// "BookMark Folder" (205) for a folder's name.

#include <memory>

#include "controls/NodeCtrl.h"
#include "platform/core/String.h"
#include "platform/ui/Dialog.h"
#include "web/store/Bookmarks.h"

#define IDD_BOOKMARKS 724
#define IDD_BOOKMARK_ITEM 723
#define IDD_BOOKMARK_FOLDER 205
#define IDC_BOOKMARK_TREE 1002
#define IDC_BOOKMARK_GO 1034
#define IDC_BOOKMARK_ADD_FOLDER 1033
#define IDC_BOOKMARK_ADD 1006
#define IDC_BOOKMARK_EDIT 1005
#define IDC_BOOKMARK_DELETE 1007
#define IDC_BOOKMARK_TITLE 1141
#define IDC_BOOKMARK_URL 1142
#define IDC_BOOKMARK_FOLDER_NAME 1140

#define IDB_BOOKMARK_FOLDER_OPEN 106
#define IDB_BOOKMARK_FOLDER 107
#define IDB_BOOKMARK 220

enum : UINT {
  IDS_CANNOT_CREATE_FOLDER = 2343,
  IDS_CANNOT_CREATE_BOOKMARK = 2503,
  IDS_SELECT_ITEM_TO_EDIT = 2504,
  IDS_SELECT_ITEM_TO_DELETE = 2505,
  IDS_CONFIRM_DELETE_FOLDER = 2506,
  IDS_ENTER_WEB_ADDRESS = 2507,
};

// "BookMark Item": on OK both texts are trimmed, an empty title takes the
// URL, a URL must parse and gets "http://" when it has no scheme. Both left
// empty end with OK too: the caller refuses them.
class CBookmarkItemDlg : public CDialog {
 public:
  explicit CBookmarkItemDlg(CWnd* pParent = nullptr) : CDialog(IDD_BOOKMARK_ITEM, pParent) {}
  CString m_strTitle;
  CString m_strUrl;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};

// "BookMark Folder": the name, as typed.
class CBookmarkFolderDlg : public CDialog {
 public:
  explicit CBookmarkFolderDlg(CWnd* pParent = nullptr) : CDialog(IDD_BOOKMARK_FOLDER, pParent) {}
  CString m_strName;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

class CBookmarkTree : public CNodeCtrl {
 public:
  CBookmarkTree();
  ~CBookmarkTree() override;

  BOOL InitControl() override;
  // The top-level entries, folders collapsed.
  void Fill();

  // The entry of a node, or null.
  CWebMarkItem* EntryOf(PCTNODE node) {
    return node ? static_cast<CWebMarkItem*>(GetNodeData(node)) : nullptr;
  }
  // The node showing the entry, or null.
  PCTNODE NodeOf(const CWebMarkItem* pItem);
  CWebMarkItem* GetSelectedEntry() { return EntryOf(GetSelectedNode()); }

  // Places a new or unlinked entry: at the end of the top level without a
  // target; after a bookmark or collapsed folder, in its list; first in an
  // expanded folder. The entry's node becomes the caret and the selection.
  // FALSE when its node cannot be made (the entry is then dropped).
  BOOL InsertEntry(PCTNODE target, std::unique_ptr<CWebMarkItem> pItem);
  // Adds a bookmark (asking with "BookMark Item" when pItem is null) at the
  // end (bAtEnd, or nothing selected) or after the selection, and saves.
  void AddBookmark(std::unique_ptr<CWebMarkItem> pItem, BOOL bAtEnd);
  void AddFolder();
  void EditSelected();
  void DeleteSelected();
  void GoToSelected();

  // Moves the entry of node onto target as a drop does; FALSE when the
  // target is the entry itself or inside it.
  BOOL MoveEntry(PCTNODE node, PCTNODE target);
  // A web view under the screen point that takes a bookmark, or null.
  static HWND BookmarkDropTarget(POINT ptScreen);

 protected:
  int OnNodeActivate() override;
  int OnNodeSelect() override;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnLinkDrag(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLinkDrop(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // A one-node list for the entry; null when it cannot be made.
  PCTNODELIST MakeNodeList(CWebMarkItem* pItem);
  // Inserts the children of an expanded folder's entry under its node
  // (their expanded folders too).
  void ShowChildren(PCTNODE node, CWebMarkItem* pItem);
  int ImageOf(const CWebMarkItem* pItem) const;
  // The drop target under a tree point that may take the dragged entry.
  PCTNODE ValidTargetAt(CPoint point);
  void UpdateButtons();
  void Saved();

  HBITMAP m_hOpenFolder = nullptr;
  HBITMAP m_hFolder = nullptr;
  HBITMAP m_hBookmark = nullptr;
  int m_nOpenFolderImage = 0;
  int m_nFolderImage = 0;
  int m_nBookmarkImage = 0;

  // The drag.
  PCTNODE m_dragNode = nullptr;
  CWebMarkItem* m_pDragItem = nullptr;
  BOOL m_bDragging = FALSE;
  HCURSOR m_hOldCursor = nullptr;
};

class CBookmarksDlg : public CDialog {
 public:
  // Makes the window over the main window, shown or hidden.
  explicit CBookmarksDlg(BOOL bVisible);

  CBookmarkTree m_tree;

  // The Delete key anywhere in the window deletes the selected entry.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGoTo();
  afx_msg void OnAddFolder();
  afx_msg void OnAddBookmark();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(int cx, int cy);

  int m_cxButton = 0;
  int m_cyButton = 0;
};

// The one Bookmarks window, made hidden when it does not exist yet.
CBookmarksDlg* GetBookmarksDialog();
// "&Add to Bookmarks": a bookmark of the page, added at the end when the
// window is hidden or minimized, else after its selection. FALSE when the
// URL is not complete (scheme, host and path).
BOOL AddPageToBookmarks(const char* pszUrl, const char* pszTitle);
// "&Go to Bookmarks": restores or shows the window and gives it the focus.
void ShowBookmarksDialog();
// Opens the bookmark in the first web window that has an active view
// (topmost first), or in a new one.
void OpenBookmark(CWebMarkItem* pItem);
