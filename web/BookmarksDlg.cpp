/*
 * Runs the Bookmarks window and keeps a tree control in step with the global bookmark list held in
 * the web settings. Each node's data points at its CWebMarkItem. Fill shows the top level with
 * every folder collapsed, and opening a folder creates its child nodes through ShowChildren.
 * Adding, editing, deleting and moving change the list and the nodes together, then save at once.
 * The mouse handlers run a drag: a drop inside the tree moves an entry, and a drop on a window
 * that accepts bookmarks posts a navigate to it. The free functions create, show and reuse the
 * single window stored in g_WebSettings.
 */
#include "web/BookmarksDlg.h"

#include <vector>

#include "net/Url.h"
#include "net/WebMessages.h"
#include "platform/core/MessageQueue.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/WebWindow.h"

namespace {

// Width and height in pixels of each tree image, and the gap passed to both spacing setters.
constexpr int kImageSize = 18;
constexpr int kSpacing = 4;
// Nodes inserted at once while the tree is filled.
constexpr int kFillBatch = 512;
// Longest title the item dialog accepts; DDV_MaxChars rejects longer text before OnOK goes on.
constexpr int kMaxTitle = 1024;
constexpr int kMaxFolderName = 128;

// Every operation uses this one list as the root; entries with no parent live directly in it, and
// OwnerList falls back to it.
CBookmarkList& TopLevel() { return g_WebSettings.m_bookmarks; }

void ErrorBeep() { MessageBeep(MB_ICONHAND); }

// Detach hands the handle to the caller so the CBitmap destructor does not delete it; the tree
// frees it in its destructor. Returns null when the resource cannot be loaded.
HBITMAP LoadTreeBitmap(UINT nID) {
  CBitmap bitmap;
  return bitmap.LoadBitmap(nID) ? static_cast<HBITMAP>(bitmap.Detach()) : nullptr;
}

// Shown collapsed: a folder's children get nodes only when it is opened.
void MarkCollapsed(CBookmarkList& list) {
  for (int i = 0; i < list.GetCount(); ++i) {
    CWebMarkItem* p = list.GetAt(i);
    if (!p->IsFolder()) continue;
    // The flag is set on nested folders too, so opening a folder later shows its subfolders closed
    // rather than reusing their old state.
    p->m_bCollapsed = 1;
    MarkCollapsed(p->m_children);
  }
}

}  // namespace

// "BookMark Item" and "BookMark Folder" ------------------------------------------------------

BOOL CBookmarkItemDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CBookmarkItemDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_BOOKMARK_TITLE, m_strTitle);
  DDV_MaxChars(pDX, m_strTitle, kMaxTitle);
  DDX_Text(pDX, IDC_BOOKMARK_URL, m_strUrl);
}

void CBookmarkItemDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_strTitle.Trim();
  m_strUrl.Trim();
  if (m_strTitle.IsEmpty()) m_strTitle = m_strUrl;
  if (!m_strUrl.IsEmpty()) {
    CUrl url;
    // An address that does not parse keeps the dialog open and puts the focus back on the URL
    // field.
    if (!ParseUrl(m_strUrl, &url)) {
      AfxMessageBox(IDS_INVALID_WEB_ADDRESS, MB_OK | MB_ICONSTOP);
      GotoDlgCtrl(GetDlgItem(IDC_BOOKMARK_URL));
      return;
    }
    if (!url.scheme) m_strUrl = "http://" + m_strUrl;
  } else if (!m_strTitle.IsEmpty()) {
    AfxMessageBox(IDS_ENTER_WEB_ADDRESS, MB_OK);
    GotoDlgCtrl(GetDlgItem(IDC_BOOKMARK_URL));
    return;
  }
  EndDialog(IDOK);
}

BOOL CBookmarkFolderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CBookmarkFolderDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_BOOKMARK_FOLDER_NAME, m_strName);
  DDV_MaxChars(pDX, m_strName, kMaxFolderName);
}

// The tree ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBookmarkTree, CNodeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_WEB_LINK_DRAG, OnLinkDrag)
ON_MESSAGE(WM_WEB_LINK_DROP, OnLinkDrop)
END_MESSAGE_MAP()

CBookmarkTree::CBookmarkTree() = default;

// The three bitmaps belong to the tree from InitControl onward.
CBookmarkTree::~CBookmarkTree() {
  for (HBITMAP h : {m_hOpenFolder, m_hFolder, m_hBookmark})
    if (h) ::DeleteObject(h);
}

// The null checks mean a second InitControl reuses the bitmaps already loaded instead of loading
// them again. When a bitmap is missing or AddImage fails, the index falls back to 0, so ImageOf
// never returns a negative image.
BOOL CBookmarkTree::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, kImageSize, kImageSize, 0);
  SetTreeMode(1);
  SetSpacingA(kSpacing);
  SetSpacingB(kSpacing);
  if (!m_hOpenFolder) m_hOpenFolder = LoadTreeBitmap(IDB_BOOKMARK_FOLDER_OPEN);
  if (!m_hFolder) m_hFolder = LoadTreeBitmap(IDB_BOOKMARK_FOLDER);
  if (!m_hBookmark) m_hBookmark = LoadTreeBitmap(IDB_BOOKMARK);
  auto add = [this](HBITMAP h) {
    const int n = h ? AddImage(-1, 0, h, nullptr, TRUE) : -1;
    return n < 0 ? 0 : n;
  };
  m_nOpenFolderImage = add(m_hOpenFolder);
  m_nFolderImage = add(m_hFolder);
  m_nBookmarkImage = add(m_hBookmark);
  return TRUE;
}

int CBookmarkTree::ImageOf(const CWebMarkItem* pItem) const {
  if (!pItem->IsFolder()) return m_nBookmarkImage;
  return pItem->m_bCollapsed ? m_nFolderImage : m_nOpenFolderImage;
}

// Builds a one-entry list; the caller frees it. If any setter fails, the list is freed here and
// null is returned.
PCTNODELIST CBookmarkTree::MakeNodeList(CWebMarkItem* pItem) {
  PCTNODELIST pList = AllocNodeList(1);
  if (!pList) return nullptr;
  const CString& text = pItem->GetShownText();
  if (SetListText(pList, 0, text.GetLength(), text.c_str(), 0) != 0 || SetListData(pList, 0, 0, pItem) != 0 ||
      SetListImage(pList, 0, 0, ImageOf(pItem), 0) != 0) {
    FreeNodeList(pList);
    return nullptr;
  }
  return pList;
}

// Inserts the top level in batches. Example: 1100 entries go in as 512, 512 and 76 nodes. An
// allocation failure stops the fill and keeps the batches already inserted. MarkCollapsed runs
// first so the folder images chosen by ImageOf match the collapsed state.
void CBookmarkTree::Fill() {
  DeleteAllNodes();
  CBookmarkList& list = TopLevel();
  MarkCollapsed(list);
  for (int nFirst = 0; nFirst < list.GetCount(); nFirst += kFillBatch) {
    const int n = std::min(kFillBatch, list.GetCount() - nFirst);
    PCTNODELIST pList = AllocNodeList(n);
    if (!pList) return;
    for (int i = 0; i < n; ++i) {
      CWebMarkItem* p = list.GetAt(nFirst + i);
      const CString& text = p->GetShownText();
      SetListText(pList, i, text.GetLength(), text.c_str(), 0);
      SetListData(pList, i, 0, p);
      SetListImage(pList, i, 0, ImageOf(p), 0);
    }
    InsertRootNodes(n, pList);
    FreeNodeList(pList);
  }
  UpdateButtons();
}

// Linear scan over all visible nodes, so only entries that currently have a node are found.
PCTNODE CBookmarkTree::NodeOf(const CWebMarkItem* pItem) {
  const int n = GetNodeCount();
  for (int i = 0; i < n; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    if (EntryOf(node) == pItem) return node;
  }
  return nullptr;
}

// All children go in with one insert. Afterwards, each child folder flagged as expanded is filled
// recursively. An empty folder, a failed allocation or a failed insert leaves the node without
// children.
void CBookmarkTree::ShowChildren(PCTNODE node, CWebMarkItem* pItem) {
  CBookmarkList& children = pItem->m_children;
  if (children.IsEmpty()) return;
  PCTNODELIST pList = AllocNodeList(children.GetCount());
  if (!pList) return;
  for (int i = 0; i < children.GetCount(); ++i) {
    CWebMarkItem* p = children.GetAt(i);
    const CString& text = p->GetShownText();
    SetListText(pList, i, text.GetLength(), text.c_str(), 0);
    SetListData(pList, i, 0, p);
    SetListImage(pList, i, 0, ImageOf(p), 0);
  }
  const int nResult = InsertChildNodes(node, children.GetCount(), pList);
  FreeNodeList(pList);
  if (nResult != 0) return;
  for (PCTNODE child = GetFirstChildNode(node); child; child = GetNextSiblingNode(child)) {
    CWebMarkItem* p = EntryOf(child);
    if (p && p->IsFolder() && !p->m_bCollapsed) ShowChildren(child, p);
  }
}

// The entry is moved into the list before its node is inserted. If MakeNodeList fails first, the
// unique_ptr drops the entry and FALSE is returned. If only the node insert fails, the entry stays
// in the list with no node, and TRUE is still returned without changing the selection.
BOOL CBookmarkTree::InsertEntry(PCTNODE target, std::unique_ptr<CWebMarkItem> pOwned) {
  CWebMarkItem* pItem = pOwned.get();
  PCTNODELIST pList = MakeNodeList(pItem);
  if (!pList) return FALSE;
  CWebMarkItem* pTarget = EntryOf(target);
  PCTNODE node = nullptr;
  if (!pTarget) {
    pItem->m_pParent = nullptr;
    TopLevel().Add(std::move(pOwned));
    // A new root node is appended, so it is the last root.
    if (InsertRootNodes(1, pList) == 0) node = GetRootNode(GetRootCount() - 1);
  } else if (!pTarget->IsFolder() || pTarget->m_bCollapsed) {
    CBookmarkList& list = pTarget->OwnerList(TopLevel());
    pItem->m_pParent = pTarget->m_pParent;
    // The entry goes right after the target, in whichever list owns the target, under the same
    // parent.
    list.InsertAt(list.IndexOf(pTarget) + 1, std::move(pOwned));
    if (InsertSiblingNodes(target, 0, 1, pList) == 0) node = GetNextSiblingNode(target);
  } else {
    pItem->m_pParent = pTarget;
    pTarget->m_children.InsertAt(0, std::move(pOwned));
    PCTNODE first = GetFirstChildNode(target);
    // With children present, the insert is anchored on the first child. Either way the new node is
    // then read back as the folder's first child, matching index 0 in the list.
    if ((first ? InsertSiblingNodes(first, 1, 1, pList) : InsertChildNodes(target, 1, pList)) == 0)
      node = GetFirstChildNode(target);
  }
  FreeNodeList(pList);
  TopLevel().SetChanged();
  if (!node) return TRUE;
  // A folder moved here while expanded gets its child nodes rebuilt, because its old nodes went
  // away with the delete in MoveEntry.
  if (pItem->IsFolder() && !pItem->m_bCollapsed) ShowChildren(node, pItem);
  SetCaretNode(node);
  SelectNode(node, TRUE);
  UpdateButtons();
  return TRUE;
}

void CBookmarkTree::Saved() { TopLevel().Save(); }

// With pItem null, the user is asked. Because the dialog copies the URL into an empty title, the
// beep branch is reached only when both fields were left empty.
void CBookmarkTree::AddBookmark(std::unique_ptr<CWebMarkItem> pItem, BOOL bAtEnd) {
  if (!pItem) {
    CBookmarkItemDlg dlg(GetParent());
    if (dlg.DoModal() != IDOK) return;
    if (dlg.m_strTitle.IsEmpty() || dlg.m_strUrl.IsEmpty()) {
      ErrorBeep();
      return;
    }
    pItem = std::make_unique<CWebMarkItem>(CWebMarkItem::kBookmark, dlg.m_strUrl, dlg.m_strTitle);
  }
  // A null target makes InsertEntry append at the end of the top level.
  PCTNODE target = bAtEnd ? nullptr : GetSelectedNode();
  if (!InsertEntry(target, std::move(pItem))) {
    AfxMessageBox(IDS_CANNOT_CREATE_BOOKMARK, MB_OK);
    return;
  }
  Saved();
}

// The new folder starts expanded, and InsertEntry selects it. So the next add with it selected
// goes inside the folder as its first entry.
void CBookmarkTree::AddFolder() {
  CBookmarkFolderDlg dlg(GetParent());
  if (dlg.DoModal() != IDOK) return;
  if (dlg.m_strName.IsEmpty()) {
    ErrorBeep();
    return;
  }
  auto pFolder = std::make_unique<CWebMarkItem>(CWebMarkItem::kFolder, "", dlg.m_strName);
  pFolder->m_bCollapsed = 0;
  if (!InsertEntry(GetSelectedNode(), std::move(pFolder))) {
    AfxMessageBox(IDS_CANNOT_CREATE_FOLDER, MB_OK);
    return;
  }
  Saved();
}

// An empty folder name or empty item field keeps the old value. Only the node text is refreshed,
// since an edit cannot change an entry between folder and bookmark.
void CBookmarkTree::EditSelected() {
  PCTNODE node = GetSelectedNode();
  CWebMarkItem* pItem = EntryOf(node);
  if (!pItem) {
    ErrorBeep();
    AfxMessageBox(IDS_SELECT_ITEM_TO_EDIT, MB_OK);
    return;
  }
  if (pItem->IsFolder()) {
    CBookmarkFolderDlg dlg(GetParent());
    dlg.m_strName = pItem->m_strTitle;
    if (dlg.DoModal() != IDOK || dlg.m_strName.IsEmpty()) return;
    pItem->m_strTitle = dlg.m_strName;
  } else {
    CBookmarkItemDlg dlg(GetParent());
    dlg.m_strTitle = pItem->m_strTitle;
    dlg.m_strUrl = pItem->m_strUrl;
    if (dlg.DoModal() != IDOK) return;
    if (!dlg.m_strTitle.IsEmpty()) pItem->m_strTitle = dlg.m_strTitle;
    if (!dlg.m_strUrl.IsEmpty()) pItem->m_strUrl = dlg.m_strUrl;
  }
  const CString& text = pItem->GetShownText();
  SetNodeText(node, text.GetLength(), text.c_str(), 0);
  // Saved now, not only at exit, so a crash keeps the edit.
  TopLevel().SetChanged();
  Saved();
}

// Only a folder with entries asks for confirmation. The node is deleted before the entry is
// detached, so the tree never holds a pointer to a destroyed entry.
void CBookmarkTree::DeleteSelected() {
  PCTNODE node = GetSelectedNode();
  CWebMarkItem* pItem = EntryOf(node);
  if (!pItem) {
    ErrorBeep();
    AfxMessageBox(IDS_SELECT_ITEM_TO_DELETE, MB_OK);
    return;
  }
  if (pItem->IsFolder() && !pItem->m_children.IsEmpty() &&
      AfxMessageBox(IDS_CONFIRM_DELETE_FOLDER, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const int nRow = GetNodeIndex(node);
  DeleteNode(node);
  pItem->OwnerList(TopLevel()).Detach(pItem);  // destroyed here, with its entries
  const int nCount = GetNodeCount();
  if (nCount > 0) {
    // Example: deleting row 3 of 10 selects row 2 of the remaining 9; deleting row 0 selects the
    // new row 0.
    const int nSelect = nRow > 0 ? std::min(nRow - 1, nCount - 1) : 0;
    SetCaretIndex(nSelect);
    SelectIndex(nSelect, TRUE);
  }
  UpdateButtons();
  TopLevel().SetChanged();
  Saved();
}

void CBookmarkTree::GoToSelected() {
  CWebMarkItem* pItem = GetSelectedEntry();
  if (!pItem || pItem->IsFolder()) {
    ErrorBeep();
    return;
  }
  OpenBookmark(pItem);
}

// Activating a bookmark opens it; activating a folder toggles it. Expanding first marks all its
// subfolders collapsed, so each open shows one level. The flag is set before ShowChildren, which
// reads it on the children rather than on the folder.
int CBookmarkTree::OnNodeActivate() {
  PCTNODE node = GetEventNode();
  CWebMarkItem* pItem = EntryOf(node);
  if (!pItem) return 0;
  if (!pItem->IsFolder()) {
    OpenBookmark(pItem);
  } else if (pItem->m_bCollapsed) {
    MarkCollapsed(pItem->m_children);
    pItem->m_bCollapsed = 0;
    ShowChildren(node, pItem);
    SetNodeImage(node, m_nOpenFolderImage);
  } else {
    CollapseNode(node);
    pItem->m_bCollapsed = 1;
    SetNodeImage(node, m_nFolderImage);
  }
  return 0;
}

int CBookmarkTree::OnNodeSelect() {
  UpdateButtons();
  return 0;
}

// Go is enabled only while a bookmark, not a folder, is selected.
void CBookmarkTree::UpdateButtons() {
  CWnd* pParent = GetParent();
  CWnd* pGo = pParent ? pParent->GetDlgItem(IDC_BOOKMARK_GO) : nullptr;
  if (!pGo) return;
  const CWebMarkItem* pItem = GetSelectedEntry();
  pGo->EnableWindow(pItem && !pItem->IsFolder());
}

// Dragging ------------------------------------------------------------------------------------

PCTNODE CBookmarkTree::ValidTargetAt(CPoint point) {
  // HitTest sets the event node read next. A target inside the dragged entry, including the entry
  // itself, is rejected, so a folder cannot be dropped into its own subtree.
  if (!HitTest(point.x, point.y)) return nullptr;
  PCTNODE node = GetEventNode();
  CWebMarkItem* pItem = EntryOf(node);
  if (!pItem || !m_pDragItem || pItem->IsInside(m_pDragItem)) return nullptr;
  return node;
}

HWND CBookmarkTree::BookmarkDropTarget(POINT ptScreen) {
  // Walks from the deepest window under the point up through its parents. Each window gets the
  // point in its own client coordinates, and the first nonzero answer wins. The point can live on
  // the stack because SendMessage returns only after the handler has run.
  for (HWND h = ::WindowFromPoint(ptScreen); h; h = ::GetParent(h)) {
    POINT pt = ptScreen;
    ::ScreenToClient(h, &pt);
    if (::SendMessage(h, WM_WEB_BOOKMARK_DRAG, 0, reinterpret_cast<LPARAM>(&pt)) != 0) return h;
  }
  return nullptr;
}

// The trial list is freed at once; it only proves a node can be made before the old node is
// deleted. The detached entry then goes through InsertEntry, which places and selects it as an add
// would.
BOOL CBookmarkTree::MoveEntry(PCTNODE node, PCTNODE target) {
  CWebMarkItem* pItem = EntryOf(node);
  CWebMarkItem* pTarget = EntryOf(target);
  if (!pItem || !pTarget || pTarget->IsInside(pItem)) return FALSE;
  // The new node is tried first, so a failure moves nothing.
  PCTNODELIST pTry = MakeNodeList(pItem);
  if (!pTry) {
    ErrorBeep();
    return FALSE;
  }
  FreeNodeList(pTry);
  DeleteNode(node);
  std::unique_ptr<CWebMarkItem> pOwned = pItem->OwnerList(TopLevel()).Detach(pItem);
  if (!pOwned) return FALSE;
  InsertEntry(target, std::move(pOwned));
  Saved();
  return TRUE;
}

// Default lets the control handle its own click and selection first. Any press on an entry arms a
// drag, and the capture routes later moves and the release here even outside the tree.
void CBookmarkTree::OnLButtonDown(UINT nFlags, CPoint point) {
  Default();
  if (!HitTest(point.x, point.y)) return;
  m_dragNode = GetEventNode();
  m_pDragItem = EntryOf(m_dragNode);
  if (!m_pDragItem) return;
  m_bDragging = TRUE;
  SetCapture();
  m_hOldCursor = ::SetCursor(g_WebSettings.m_hDropCursor);
  (void)nFlags;
}

// Outside the tree no node is highlighted. A folder is never offered to a web window, so it always
// shows the no-drop cursor there.
void CBookmarkTree::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_bDragging || !(nFlags & MK_LBUTTON) || GetCapture() != this) {
    Default();
    return;
  }
  POINT ptScreen = point;
  ClientToScreen(&ptScreen);
  if (::WindowFromPoint(ptScreen) == m_hWnd) {
    PCTNODE target = ValidTargetAt(point);
    SetDropTargetNode(target, 0);
    ::SetCursor(target ? g_WebSettings.m_hDropCursor : g_WebSettings.m_hNoDropCursor);
    return;
  }
  SetDropTargetNode(nullptr, 0);
  const BOOL bView = BookmarkDropTarget(ptScreen) != nullptr;
  ::SetCursor(bView && !m_pDragItem->IsFolder() ? g_WebSettings.m_hDropCursor
                                                : g_WebSettings.m_hNoDropCursor);
}

// The flag is cleared before Default, so a nested button-up is passed straight to the control.
// Outside the tree, only a bookmark is posted, as a pointer to its entry, to the first window that
// accepts it.
void CBookmarkTree::OnLButtonUp(UINT, CPoint point) {
  if (!m_bDragging) {
    Default();
    return;
  }
  m_bDragging = FALSE;
  // The control ends its own press first, before a move deletes the node.
  Default();
  if (GetCapture() == this) ::ReleaseCapture();
  if (m_hOldCursor) ::SetCursor(m_hOldCursor);
  m_hOldCursor = nullptr;
  PCTNODE node = m_dragNode;
  CWebMarkItem* pItem = m_pDragItem;
  POINT ptScreen = point;
  ClientToScreen(&ptScreen);
  if (::WindowFromPoint(ptScreen) == m_hWnd) {
    SetDropTargetNode(nullptr, 0);
    if (PCTNODE target = ValidTargetAt(point)) MoveEntry(node, target);
  } else if (!pItem->IsFolder()) {
    if (HWND hView = BookmarkDropTarget(ptScreen))
      ::PostMessage(hView, WM_WEB_NAVIGATE, 0, reinterpret_cast<LPARAM>(pItem));
  }
  m_dragNode = nullptr;
  m_pDragItem = nullptr;
}

// Returning 1 accepts every link dragged over the tree.
LRESULT CBookmarkTree::OnLinkDrag(WPARAM, LPARAM) { return 1; }

// Selecting the node under the drop, or the last node when nothing is hit, makes AddBookmark place
// the link after it, or first inside it if it is an expanded folder. The URL serves as both title
// and address.
LRESULT CBookmarkTree::OnLinkDrop(WPARAM, LPARAM lParam) {
  const auto* pDrop = reinterpret_cast<const CLinkDropRecord*>(lParam);
  if (!pDrop) return 1;
  SetFocus();
  PCTNODE target = HitTest(pDrop->point.x, pDrop->point.y) ? GetEventNode() : nullptr;
  if (!target && GetNodeCount() > 0) target = GetNodeAtIndex(GetNodeCount() - 1);
  if (target) {
    SetCaretNode(target);
    SelectNode(target, TRUE);
  }
  AddBookmark(std::make_unique<CWebMarkItem>(CWebMarkItem::kBookmark, pDrop->url, pDrop->url), FALSE);
  return 0;
}

// The Bookmarks window ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBookmarksDlg, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_BN_CLICKED(IDC_BOOKMARK_GO, OnGoTo)
ON_BN_CLICKED(IDC_BOOKMARK_ADD_FOLDER, OnAddFolder)
ON_BN_CLICKED(IDC_BOOKMARK_ADD, OnAddBookmark)
ON_BN_CLICKED(IDC_BOOKMARK_EDIT, OnEdit)
ON_BN_CLICKED(IDC_BOOKMARK_DELETE, OnDelete)
END_MESSAGE_MAP()

CBookmarksDlg::CBookmarksDlg(BOOL bVisible) : CDialog(IDD_BOOKMARKS) {
  // A modeless window; if Create fails, m_hWnd stays null and the creating functions delete the
  // object.
  if (!Create(IDD_BOOKMARKS, AfxGetMainWnd())) {
    TRACE("Bookmarks window could not be made\n");
    return;
  }
  if (bVisible) ShowWindow(SW_SHOW);
}

// The Close button's size is used for every button in Layout, which does nothing until it is
// known.
BOOL CBookmarksDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_tree.AttachDlgItem(this, IDC_BOOKMARK_TREE)) m_tree.Fill();
  if (CWnd* pClose = GetDlgItem(IDOK)) {
    CRect rc;
    pClose->GetWindowRect(&rc);
    m_cxButton = rc.Width();
    m_cyButton = rc.Height();
  }
  CenterWindow();
  CRect rc;
  GetClientRect(&rc);
  Layout(rc.Width(), rc.Height());
  return TRUE;
}

void CBookmarksDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) Layout(cx, cy);
}

// Example: cx 400 and w 75 put the tree from x 4 to 317 and the buttons from x 321 to 396, with
// 4-pixel margins. With h 23, the buttons sit at y 4, 31, 62, 89, 116, 143 and 170, which leaves
// an 8-pixel gap after Go.
void CBookmarksDlg::Layout(int cx, int cy) {
  if (!m_tree.m_hWnd || m_cxButton == 0) return;
  const int w = m_cxButton, h = m_cyButton;
  m_tree.MoveWindow(4, 4, cx - (w + 12), cy - 8);
  const int x = cx - w - 4;
  const struct {
    int id, y;
  } buttons[] = {{IDOK, 4},
                 {IDC_BOOKMARK_GO, h + 8},
                 {IDC_BOOKMARK_ADD_FOLDER, 2 * h + 16},
                 {IDC_BOOKMARK_ADD, 3 * h + 20},
                 {IDC_BOOKMARK_EDIT, 4 * h + 24},
                 {IDC_BOOKMARK_DELETE, 5 * h + 28},
                 {ID_HELP, 6 * h + 32}};
  for (const auto& b : buttons)
    if (CWnd* p = GetDlgItem(b.id)) p->MoveWindow(x, b.y, w, h);
}

BOOL CBookmarksDlg::PreTranslateMessage(MSG* pMsg) {
  // A Delete key sent to the dialog or any of its children, the tree included, is taken here and
  // not passed on to that window.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    OnDelete();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// Closing only hides the window so the same object and tree are reused. It is destroyed only with
// its window, in PostNcDestroy.
void CBookmarksDlg::OnOK() { ShowWindow(SW_HIDE); }
void CBookmarksDlg::OnCancel() { ShowWindow(SW_HIDE); }
void CBookmarksDlg::OnClose() { ShowWindow(SW_HIDE); }

void CBookmarksDlg::PostNcDestroy() {
  // Clears the global pointer before freeing itself, so later calls make a new window instead of
  // using a freed one.
  if (g_WebSettings.m_pBookmarksDlg == this) g_WebSettings.m_pBookmarksDlg = nullptr;
  delete this;
}

void CBookmarksDlg::OnGoTo() { m_tree.GoToSelected(); }
void CBookmarksDlg::OnAddFolder() { m_tree.AddFolder(); }
void CBookmarksDlg::OnAddBookmark() { m_tree.AddBookmark(nullptr, FALSE); }
void CBookmarksDlg::OnEdit() { m_tree.EditSelected(); }
void CBookmarksDlg::OnDelete() { m_tree.DeleteSelected(); }

// What the web windows call -------------------------------------------------------------------

CBookmarksDlg* GetBookmarksDialog() {
  // The window is made hidden, so the first use from a web window does not pop it up.
  if (g_WebSettings.m_pBookmarksDlg) return g_WebSettings.m_pBookmarksDlg;
  auto* pDlg = new CBookmarksDlg(FALSE);
  if (!pDlg->m_hWnd) {
    delete pDlg;
    return nullptr;
  }
  g_WebSettings.m_pBookmarksDlg = pDlg;
  return pDlg;
}

BOOL AddPageToBookmarks(const char* pszUrl, const char* pszTitle) {
  CUrl url;
  // The URL must parse and have a scheme, a host and a path; otherwise nothing is added. A null
  // title becomes an empty title.
  if (!pszUrl || !ParseUrl(pszUrl, &url) || !url.scheme || !url.host || !url.path) return FALSE;
  CBookmarksDlg* pDlg = GetBookmarksDialog();
  if (!pDlg) return FALSE;
  // A hidden or minimized window's selection cannot be seen, so the page goes to the end of the
  // top level instead of after it.
  const BOOL bAtEnd = !pDlg->IsWindowVisible() || pDlg->IsIconic();
  pDlg->m_tree.AddBookmark(
      std::make_unique<CWebMarkItem>(CWebMarkItem::kBookmark, pszUrl, pszTitle ? pszTitle : ""), bAtEnd);
  return TRUE;
}

void ShowBookmarksDialog() {
  if (CBookmarksDlg* pDlg = g_WebSettings.m_pBookmarksDlg) {
    // An existing window is restored if minimized, otherwise shown, and then focused; a new one is
    // made visible.
    pDlg->ShowWindow(pDlg->IsIconic() ? SW_RESTORE : SW_SHOW);
    pDlg->SetFocus();
    return;
  }
  auto* pDlg = new CBookmarksDlg(TRUE);
  if (!pDlg->m_hWnd) {
    delete pDlg;
    return;
  }
  g_WebSettings.m_pBookmarksDlg = pDlg;
}

// FindWebWindow supplies one web view; the parent of its frame holds all the web frames. Its
// children are walked from the top of the Z order. The first web child with an active view is
// raised and sent a posted navigate carrying the entry pointer. With none, the URL opens in a new
// web window.
void OpenBookmark(CWebMarkItem* pItem) {
  if (!pItem) return;
  if (CWebView* pFirst = FindWebWindow()) {
    CFrameWnd* pFrame = pFirst->GetParentFrame();
    CWnd* pClient = pFrame ? pFrame->GetParent() : nullptr;
    for (CWnd* pChild = pClient ? pClient->GetWindow(GW_CHILD) : nullptr; pChild;
         pChild = pChild->GetWindow(GW_HWNDNEXT)) {
      auto* pWeb = dynamic_cast<CWWWMDIChildWnd*>(pChild);
      CView* pView = pWeb ? pWeb->GetActiveView() : nullptr;
      if (!pView) continue;
      pWeb->BringWindowToTop();
      pView->PostMessage(WM_WEB_NAVIGATE, 0, reinterpret_cast<LPARAM>(pItem));
      return;
    }
  }
  OpenUrlInWebWindow(pItem->m_strUrl, TRUE);
}
