// The news window's group pane.

#include "news/NewsGroupView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/NewsViewStrings.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Map.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

namespace {

// The pictures' resources, in the order of the image indexes.
const UINT kBitmaps[CNewsGroupView::imgCount] = {276, 153, 275, 277, 715};
// The context menu's resource and its Group submenu.
constexpr UINT kContextMenu = 178;
// PreCreateWindow sets this as the whole style, replacing the bits the base class chose.
constexpr DWORD kGroupPaneStyle = 0x56330431;

}  // namespace

IMPLEMENT_DYNCREATE(CNewsGroupView, CPCTreeView)

BEGIN_MESSAGE_MAP(CNewsGroupView, CPCTreeView)
ON_MESSAGE(WM_NEWS_GROUP_VIEW_NOTIFY, OnGroupViewNotify)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CNewsGroupView::CNewsGroupView() = default;
CNewsGroupView::~CNewsGroupView() = default;

BOOL CNewsGroupView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CPCTreeView::PreCreateWindow(cs)) return FALSE;
  cs.style = kGroupPaneStyle;
  return TRUE;
}

// Until OnInitialUpdate caches the frame, it is looked up from the parent frame on each call.
CNewsMDIChildWnd* CNewsGroupView::GetNewsFrame() const {
  return m_pFrame ? m_pFrame : dynamic_cast<CNewsMDIChildWnd*>(GetParentFrame());
}

void CNewsGroupView::OnInitialUpdate() {
  CPCTreeView::OnInitialUpdate();
  // Document and frame are cached here; methods that need them check for null first.
  m_pDoc = dynamic_cast<CNewsDoc*>(GetDocument());
  m_pFrame = dynamic_cast<CNewsMDIChildWnd*>(GetParentFrame());
  if (!InitControl()) return;
  SetImageSize(0, 18, 18, 0);
  SetSpacingA(4);
  SetSpacingB(4);
  for (int i = 0; i < imgCount; ++i) {
    // A bitmap is loaded only once, so a second initial update reuses its handle. An image index
    // below 0 from AddImagePair is kept as 0.
    if (!m_bitmaps[i].GetSafeHandle()) m_bitmaps[i].LoadBitmap(kBitmaps[i]);
    m_nImages[i] = std::max(
        0, AddImagePair(-1, static_cast<int>(kBitmaps[i]), m_bitmaps[i], nullptr, m_bitmaps[i], nullptr, 1));
  }
  // The display callback is registered only once. The flag is set only when the call returns 0, so
  // after another result the next initial update tries again.
  if (!m_bDisplayCallback && ::SetNodeDisplayCallback(m_hWnd, &CNewsGroupView::DisplayCallback, 1, this) == 0)
    m_bDisplayCallback = TRUE;
}

void CNewsGroupView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // Only the font and group colour hints touch this pane; other hints are ignored here.
  if (!m_hWnd || !m_pDoc) return;
  if (lHint == CNewsDoc::hintGroupFont) {
    SetPaneFont();
    Invalidate();
  } else if (lHint == CNewsDoc::hintGroupColors) {
    SetDisplayOption(PCTDO_TEXTCOLOR, m_pDoc->m_colors[CNewsDoc::colorNewsgroup]);
  }
}

// Rebuilds the pane font from the document's newsgroup font. When creation fails it returns before
// the control font or m_nFont change. The index that AddFont returns is what ShowMode and
// InsertGroupRow give new rows.
void CNewsGroupView::SetPaneFont() {
  if (!m_pDoc) return;
  LOGFONT lf{};
  m_pDoc->m_fontNewsgroup.ToLogFont(lf);
  m_font.DeleteObject();
  if (!m_font.CreateFontIndirect(&lf)) return;
  SetControlFont(static_cast<HFONT>(m_font.GetSafeHandle()));
  m_nFont = AddFont(static_cast<HFONT>(m_font.GetSafeHandle()));
  // Rows already there keep their font index; give them the new one.
  for (int i = 0, n = GetNodeCount(); i < n; ++i) SetNodeFont(GetNodeAtIndex(i), m_nFont);
}

// Rows ------------------------------------------------------------------------

int CNewsGroupView::GetRowImage(CGroupEntry* pEntry) {
  // Precedence: no entry or no document gives the plain picture, and a pending task gives the
  // queued one over all others. A subscribed group shows whether it has a header file; an
  // unsubscribed one gets the headers picture only when it has one.
  if (!pEntry || !m_pDoc) return m_nImages[imgPlain];
  if (pEntry->m_bTaskPending) return m_nImages[imgQueued];
  CNewsGroupItem* pItem = m_pDoc->GetGroupItem(pEntry);
  if (pItem && pItem->m_bSubscribed)
    return m_nImages[m_pDoc->CheckHeaderFile(pItem) ? imgSubscribedHeaders : imgSubscribed];
  if (pItem && m_pDoc->CheckHeaderFile(pItem)) return m_nImages[imgHeaders];
  return m_nImages[imgPlain];
}

CString CNewsGroupView::FormatRowText(CNewsDoc* pDoc, const CGroupEntry* pEntry) {
  CString text;
  if (!pEntry) return text;
  CNewsGroupItem* pItem = pDoc ? pDoc->GetGroupItem(pEntry) : nullptr;
  // The count is right-aligned in four columns plus a space, e.g. 7 gives "   7 " before the name.
  // Without headers, five spaces keep names aligned; a count of five digits or more pushes its
  // name right.
  if (pItem && pItem->m_nHeaderCount > 0)
    text.Format("%4ld ", static_cast<long>(pItem->m_nHeaderCount));
  else
    text = "     ";
  text += pEntry->GetName();
  return text;
}

// Static entry point: pUser is the view given at registration, and each call refreshes that node's
// text and picture.
int CNewsGroupView::DisplayCallback(HWND, PCTNODE node, int, void* pUser) {
  auto* pView = static_cast<CNewsGroupView*>(pUser);
  pView->RefreshRow(node);
  return 0;
}

void CNewsGroupView::RefreshRow(PCTNODE node) {
  // Rows without an entry are left as they are.
  auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
  if (!pEntry) return;
  CString text = FormatRowText(m_pDoc, pEntry);
  SetNodeText(node, text.GetLength(), text, 0);
  SetNodeImage(node, GetRowImage(pEntry));
}

void CNewsGroupView::RedrawGroup(CGroupEntry* pEntry) {
  if (!pEntry || !m_hWnd) return;
  // Stops at the first row holding the entry.
  for (int i = 0, n = GetNodeCount(); i < n; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    if (GetNodeData(node) == pEntry) {
      RefreshRow(node);
      break;
    }
  }
}

// Refreshes every row whose group name is a key of the map; the map's values are not looked at.
void CNewsGroupView::RedrawGroups(const CMapStringToPtr& groups) {
  if (!m_hWnd || groups.IsEmpty()) return;
  for (int i = 0, n = GetNodeCount(); i < n; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
    void* pValue = nullptr;
    if (pEntry && groups.Lookup(pEntry->GetName(), pValue)) RefreshRow(node);
  }
}

void CNewsGroupView::RemoveGroups(const CMapStringToPtr& groups) {
  if (!m_hWnd) return;
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  BOOL bRemoved = FALSE;
  // Walks from the last row down, so deleting a row does not move the rows still to visit.
  for (int i = GetNodeCount() - 1; i >= 0; --i) {
    PCTNODE node = GetNodeAtIndex(i);
    auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
    void* pValue = nullptr;
    if (!pEntry || !groups.Lookup(pEntry->GetName(), pValue)) continue;
    // A deleted current group is cleared from the frame before its row goes.
    if (pFrame && pFrame->GetCurrentGroup() == pEntry) pFrame->SetCurrentGroup(nullptr);
    DeleteNode(node);
    bRemoved = TRUE;
  }
  // Then another highlighted group, or none, is shown.
  if (bRemoved) ShowGroupLeftSelected();
}

// Loading and showing -----------------------------------------------------------

BOOL CNewsGroupView::LoadGroupList() {
  if (!m_pDoc) return FALSE;
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  // Status messages are dropped when there is no frame.
  auto status = [&](UINT nId) {
    if (pFrame) pFrame->SetStatusId(nId);
  };
  status(IDS_NEWS_LOADING_NEW_GROUPS);
  int nResult;
  {
    // The wait cursor lasts only for the load, not for the message boxes below.
    CWaitCursor wait;
    nResult = m_pDoc->LoadGroups();
  }
  switch (nResult) {
    // With no list the user may fetch one. TRUE lets OnGroupViewNotify go on, and ShowMode returns
    // at once while there are no groups.
    case CNewsDoc::kListMissing:
      status(IDS_NEWS_LOADING_LIST_FAILED);
      if (AfxMessageBox(IDS_NEWS_NO_GROUP_LISTING, MB_YESNO | MB_ICONQUESTION) == IDYES && pFrame)
        pFrame->GetNewsgroupList();
      return TRUE;
    // Only this result returns FALSE, which stops OnGroupViewNotify before it shows anything.
    case CNewsDoc::kListNoMemory:
      AfxMessageBox(IDS_NEWS_LIST_NO_MEMORY, MB_OK | MB_ICONSTOP);
      status(IDS_NEWS_LOADING_LIST_FAILED);
      return FALSE;
    // An unreadable list is fetched again without asking.
    case CNewsDoc::kListDamaged:
      AfxMessageBox(IDS_NEWS_LIST_UNREADABLE, MB_OK | MB_ICONSTOP);
      if (pFrame) pFrame->GetNewsgroupList();
      return TRUE;
    default:
      status(IDS_NEWS_LOADING_LIST_DONE);
      return TRUE;
  }
}

LRESULT CNewsGroupView::OnGroupViewNotify(WPARAM, LPARAM) {
  if (!m_pDoc) return 0;
  // The list is loaded only while the document has no groups. The show is forced, so the pane is
  // rebuilt even in its current mode.
  if (m_pDoc->GetGroupCount() == 0 && !LoadGroupList()) return 0;
  SetPaneFont();
  ShowMode(m_pDoc->m_bShowSubscribedGroups ? modeSubscribed : modeAll, TRUE);
  return 0;
}

// Rebuilds every row for the mode and returns 1 on every path. A subscribed mode with no
// subscriptions falls back to all groups.
int CNewsGroupView::ShowMode(int nMode, BOOL bForce) {
  if (!m_pDoc || !m_hWnd || m_pDoc->GetGroupCount() == 0) return 1;
  if (!bForce && nMode == m_nMode) return 1;
  if (nMode == modeSubscribed && m_pDoc->GetSubscribedCount() == 0) nMode = modeAll;
  m_nMode = nMode;
  DeleteAllNodes();
  SetDisplayOption(PCTDO_TEXTCOLOR, m_pDoc->m_colors[CNewsDoc::colorNewsgroup]);
  // One node list of kInsertBlock slots is filled and inserted again and again: with 2.5 blocks of
  // groups there are two full inserts and a last one of half a block.
  PCTNODELIST pList = AllocNodeList(kInsertBlock);
  if (!pList) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_GROUP_ITEMS);
    return 1;
  }
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  CWnd* pMain = AfxGetMainWnd();
  const BOOL bAll = nMode == modeAll;
  const int nTotal = bAll ? m_pDoc->GetGroupCount() : m_pDoc->GetSubscribedCount();
  // Listing all groups disables the main window and reports progress every 1000 groups, e.g. after
  // groups 1000 and 2000 of 2500. The window is enabled again after the loop, also after a failed
  // insert.
  if (bAll && pMain) pMain->EnableWindow(FALSE);
  int nFill = 0;
  for (int i = 0; i < nTotal; ++i) {
    // All-groups rows carry only the entry and the plain picture; RefreshRow, through
    // DisplayCallback, sets their text and picture. Subscribed rows are filled in full here.
    if (bAll) {
      CGroupEntry* pEntry = m_pDoc->GetGroupAt(i);
      SetListData(pList, nFill, 0, pEntry);
      SetListImage(pList, nFill, 0, m_nImages[imgPlain], 0);
    } else {
      CNewsGroupItem* pItem = m_pDoc->GetSubscribedAt(i);
      CGroupEntry* pEntry = pItem->GetEntry();
      CString text = FormatRowText(m_pDoc, pEntry);
      SetListText(pList, nFill, text.GetLength(), text, 0);
      SetListData(pList, nFill, 0, pEntry);
      SetListImage(pList, nFill, 0,
                   m_nImages[m_pDoc->CheckHeaderFile(pItem) ? imgSubscribedHeaders : imgSubscribed], 0);
    }
    SetListFont(pList, nFill, m_nFont);
    // A block is inserted when it is full or at the last group.
    if (++nFill == kInsertBlock || i + 1 == nTotal) {
      if (InsertRootNodes(nFill, pList) != 0) {
        AfxMessageBox(IDS_NEWS_CANNOT_CREATE_GROUP_ITEMS);
        break;
      }
      nFill = 0;
    }
    if (bAll && pFrame && (i + 1) % 1000 == 0) {
      CString text;
      text.Format(AfxLoadString(IDS_NEWS_GROUPS_LOADED), static_cast<long>(i + 1));
      pFrame->SetStatus(text);
    }
  }
  FreeNodeList(pList);
  if (bAll) {
    if (pMain) pMain->EnableWindow(TRUE);
    if (pFrame) pFrame->SetStatusId(IDS_NEWS_DONE);
  }
  // The group being read stays current while the pane lists it.
  CGroupEntry* pKeep = pFrame ? pFrame->GetGroupToKeep() : nullptr;
  // When the kept group has no row in this mode, the caret row becomes current instead.
  const int nKeep = pKeep ? FindGroupRow(pKeep) : -1;
  if (nKeep >= 0)
    MakeCurrentRow(GetNodeAtIndex(nKeep));
  else
    SelectCaretRow();
  return 1;
}

BOOL CNewsGroupView::HasGroups() const {
  if (!m_pDoc) return FALSE;
  // Counts the list of the mode shown: subscribed groups or all groups.
  return m_nMode == modeSubscribed ? m_pDoc->GetSubscribedCount() > 0 : m_pDoc->GetGroupCount() > 0;
}

void CNewsGroupView::SelectCaretRow() {
  if (GetNodeCount() == 0) return;
  // Without a caret the top visible row is used, and row 0 when that is negative too.
  int nRow = GetCaretIndex();
  if (nRow < 0) nRow = std::max(0, GetTopIndex());
  if (PCTNODE node = GetNodeAtIndex(nRow)) MakeCurrentRow(node);
}

void CNewsGroupView::MakeCurrentRow(PCTNODE node) {
  // Clears the selection so that only this row is highlighted, then shows its group through
  // SelectRow.
  SelectAll(FALSE);
  SetCaretNode(node);
  SelectNode(node, TRUE);
  SelectRow(node);
}

// Selection and activation ------------------------------------------------------------

int CNewsGroupView::OnNodeSelect() {
  // A double-click's selection makes its row current like a click's: the
  // click just before (a ctrl-click that took the row out of the selection)
  // may have left another group shown. Its headers are fetched by the
  // activation that the control sends next.
  if (PCTNODE node = GetEventNode()) ShowSelectedRow(node);
  return 0;
}

void CNewsGroupView::ShowSelectedRow(PCTNODE node) {
  // The caret moved alone (Ctrl with a key) or a ctrl-click took the row out
  // of the selection: the group shown stays one the commands act on, a
  // highlighted one, and with none highlighted no group's headers are shown.
  if (IsNodeSelected(node))
    SelectRow(node);
  else
    ShowGroupLeftSelected();
}

// FALSE without a frame or when the current group has no row here.
BOOL CNewsGroupView::IsCurrentRowSelected() {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  const int nCurrent = pFrame ? FindGroupRow(pFrame->GetCurrentGroup()) : -1;
  return nCurrent >= 0 && IsNodeSelected(GetNodeAtIndex(nCurrent));
}

void CNewsGroupView::ShowGroupLeftSelected() {
  // The current group stays while its row is still highlighted. Otherwise the first highlighted
  // row is shown, or no group when none is.
  if (IsCurrentRowSelected()) return;
  if (PCTNODE node = m_hWnd ? GetSelectedNode() : nullptr)
    SelectRow(node);
  else if (CNewsMDIChildWnd* pFrame = GetNewsFrame())
    pFrame->SetCurrentGroup(nullptr);
}

void CNewsGroupView::SelectRow(PCTNODE node) {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
  if (!pFrame || !pEntry || !m_pDoc) return;
  // A frame that refuses the group stops here. Headers load only for a group whose header file
  // exists, and the header view is then rebuilt from them.
  if (!pFrame->SetCurrentGroup(pEntry)) return;
  CNewsGroupItem* pItem = m_pDoc->GetGroupItem(pEntry);
  if (!pItem || !m_pDoc->CheckHeaderFile(pItem)) return;
  {
    CWaitCursor wait;
    m_pDoc->LoadGroupHeaders(pEntry);
  }
  if (CArticleHeaderView* pHeaders = pFrame->GetHeaderView()) pHeaders->RebuildHeaders();
}

int CNewsGroupView::OnNodeActivate() {
  // Activation fetches new headers for every highlighted group, not only the current one.
  GetHeadersForSelection(CNewsTask::modeNewHeaders);
  return 0;
}

std::vector<CGroupEntry*> CNewsGroupView::GetSelectedEntries() {
  std::vector<CGroupEntry*> entries;
  if (!m_hWnd) return entries;
  // Entries come in the control's selection order; rows without one are skipped.
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node))
    if (auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node))) entries.push_back(pEntry);
  return entries;
}

CGroupEntry* CNewsGroupView::GetSelectedEntry() {
  // The group shown is the one a command on one group acts on; it is a
  // highlighted one whenever any is.
  if (IsCurrentRowSelected()) return GetNewsFrame()->GetCurrentGroup();
  PCTNODE node = m_hWnd ? GetSelectedNode() : nullptr;
  return node ? static_cast<CGroupEntry*>(GetNodeData(node)) : nullptr;
}

void CNewsGroupView::GetHeadersForSelection(DWORD nMode) {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  if (!pFrame) return;
  // The collecting status shows only while the selection is walked and is cleared before the tasks
  // go out; with no selection nothing is dispatched.
  pFrame->SetStatusId(IDS_NEWS_COLLECTING_GROUPS);
  std::vector<CGroupEntry*> entries = GetSelectedEntries();
  pFrame->SetStatus("");
  if (!entries.empty()) pFrame->DispatchGroupTasks(entries, nMode);
}

// Subscriptions, deletion, find ----------------------------------------------------------

void CNewsGroupView::ToggleSelectedSubscriptions() {
  if (!m_pDoc) return;
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  std::vector<PCTNODE> removed;
  {
    CWaitCursor wait;
    // Redraw is off during the loop, and the pane is repainted once at the end.
    SetRedraw(FALSE);
    for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node)) {
      auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
      if (!pEntry) continue;
      const int nSubscribed = m_pDoc->ToggleSubscription(pEntry);
      // In subscribed mode a row that lost its subscription is only noted here. Such rows are
      // deleted after the walk, which still needs them for GetNextSelectedNode.
      if (m_nMode == modeSubscribed && !nSubscribed)
        removed.push_back(node);
      else
        RefreshRow(node);
      // The limit is checked after each toggle, so the loop stops after the group that took the
      // count past kMaxSubscribed, and the selected groups after it stay as they were.
      if (m_pDoc->GetSubscribedCount() > kMaxSubscribed) {
        CString text;
        text.Format(AfxLoadString(IDS_NEWS_SUBSCRIBE_LIMIT), kMaxSubscribed);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        break;
      }
    }
    SetRedraw(TRUE);
    Invalidate();
  }
  if (pFrame) {
    // Other windows are told with groupsAdded after any toggle, whether it subscribed or not.
    CNewsUpdate update;
    update.nCode = CNewsUpdate::groupsAdded;
    pFrame->UpdateOtherWindows(update);
  }
  // Outside subscribed mode no row disappears.
  if (m_nMode != modeSubscribed) return;
  for (PCTNODE node : removed) {
    auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
    if (pFrame && pEntry == pFrame->GetCurrentGroup()) pFrame->SetCurrentGroup(nullptr);
    DeleteNode(node);
  }
  // After the deletions the first highlighted row becomes current, or no group is shown.
  if (PCTNODE selected = GetSelectedNode())
    MakeCurrentRow(selected);
  else if (pFrame)
    pFrame->SetCurrentGroup(nullptr);
}

void CNewsGroupView::DeleteSelectedGroups() {
  CNewsMDIChildWnd* pFrame = GetNewsFrame();
  if (!m_pDoc || !pFrame) return;
  // Deletion is refused while any other news window is busy.
  for (CNewsMDIChildWnd* pOther : pFrame->GetOtherWindows()) {
    if (pOther->IsBusy()) {
      AfxMessageBox(IDS_NEWS_STOP_BEFORE_DELETE, MB_OK | MB_ICONSTOP);
      return;
    }
  }
  if (!GetFirstSelectedNode()) return;
  if (AfxMessageBox(IDS_NEWS_CONFIRM_DELETE_GROUPS, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CMapStringToPtr names;
  std::vector<PCTNODE> rows;
  for (PCTNODE node = GetFirstSelectedNode(); node; node = GetNextSelectedNode(node)) {
    auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
    // Groups with a pending task are neither removed nor passed to the document.
    if (!pEntry || pEntry->m_bTaskPending) continue;
    names.SetAt(pEntry->GetName(), pEntry);
    rows.push_back(node);
  }
  // Rows are deleted only after the selection walk, which needs them for GetNextSelectedNode.
  for (PCTNODE node : rows) {
    auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
    if (pEntry == pFrame->GetCurrentGroup()) pFrame->SetCurrentGroup(nullptr);
    DeleteNode(node);
  }
  // The other windows hear of the deletion before the document drops the groups.
  CNewsUpdate update;
  update.nCode = CNewsUpdate::groupsDeleted;
  update.pGroups = &names;
  pFrame->UpdateOtherWindows(update);
  if (!names.IsEmpty()) m_pDoc->RemoveGroups(names);
  // A queued group left highlighted is shown in place of a deleted one.
  ShowGroupLeftSelected();
}

// Finds the first row whose name contains strText, case-sensitive. It starts after the caret when
// bNext is set, at the top otherwise. A hit becomes the only highlighted row, scrolled to the top,
// and is subscribed when asked and not yet subscribed. With no hit the caret row is highlighted
// again, since the selection was cleared, and only a next search shows a message.
BOOL CNewsGroupView::FindGroup(const CString& strText, BOOL bSubscribe, BOOL bNext) {
  if (!m_hWnd) return FALSE;
  const int nCount = GetNodeCount();
  // A caret index of -1 gives 0, the top.
  int nStart = bNext ? GetCaretIndex() + 1 : 0;
  CWaitCursor wait;
  SelectAll(FALSE);
  for (int i = std::max(0, nStart); i < nCount; ++i) {
    PCTNODE node = GetNodeAtIndex(i);
    auto* pEntry = static_cast<CGroupEntry*>(GetNodeData(node));
    if (!pEntry || !std::strstr(pEntry->GetName(), strText)) continue;
    MakeCurrentRow(node);
    SetTopIndex(i);
    CNewsGroupItem* pItem = m_pDoc ? m_pDoc->GetGroupItem(pEntry) : nullptr;
    if (bSubscribe && !(pItem && pItem->m_bSubscribed)) ToggleSelectedSubscriptions();
    return TRUE;
  }
  if (PCTNODE caret = nCount > 0 ? GetNodeAtIndex(GetCaretIndex()) : nullptr) MakeCurrentRow(caret);
  if (bNext) AfxMessageBox(IDS_NEWS_NO_MORE_GROUPS);
  return FALSE;
}

int CNewsGroupView::FindGroupRow(const CGroupEntry* pEntry) {
  if (!pEntry || !m_hWnd) return -1;
  // The rows follow the list they show: the group's place there is its row.
  int nIndex = -1;
  // The document's index for the name is taken as the row when that row holds the same entry;
  // otherwise every row is searched.
  if (m_pDoc && m_nMode == modeSubscribed)
    m_pDoc->FindSubscribed(pEntry->GetName(), &nIndex);
  else if (m_pDoc)
    m_pDoc->FindGroup(pEntry->GetName(), &nIndex);
  const int nCount = GetNodeCount();
  if (nIndex >= 0 && nIndex < nCount && GetNodeData(GetNodeAtIndex(nIndex)) == pEntry) return nIndex;
  for (int i = 0; i < nCount; ++i)
    if (GetNodeData(GetNodeAtIndex(i)) == pEntry) return i;
  return -1;
}

// Returns the row made current and scrolled to the top, or -1 when the group is not listed.
int CNewsGroupView::SelectGroupRow(CGroupEntry* pEntry) {
  const int nRow = FindGroupRow(pEntry);
  if (nRow < 0) return -1;
  MakeCurrentRow(GetNodeAtIndex(nRow));
  SetTopIndex(nRow);
  return nRow;
}

void CNewsGroupView::InsertGroupRow(CGroupEntry* pEntry) {
  if (!m_pDoc || !pEntry) return;
  // The document's index for the name in the mode's list becomes the row; an index at or past the
  // end appends it.
  int nIndex = 0;
  if (m_nMode == modeSubscribed)
    m_pDoc->FindSubscribed(pEntry->GetName(), &nIndex);
  else
    m_pDoc->FindGroup(pEntry->GetName(), &nIndex);
  PCTNODELIST pList = AllocNodeList(1);
  if (!pList) return;
  CString text = FormatRowText(m_pDoc, pEntry);
  SetListText(pList, 0, text.GetLength(), text, 0);
  SetListData(pList, 0, 0, pEntry);
  SetListImage(pList, 0, 0, GetRowImage(pEntry), 0);
  SetListFont(pList, 0, m_nFont);
  if (nIndex >= GetNodeCount())
    InsertRootNodes(1, pList);
  else
    InsertNodesAtIndex(nIndex, 1, pList);
  FreeNodeList(pList);
  // The inserted row is made current and scrolled to the top.
  SelectGroupRow(pEntry);
}

void CNewsGroupView::MarkSelectedGroupsRead() {
  if (!m_pDoc) return;
  std::vector<CGroupEntry*> entries = GetSelectedEntries();
  if (entries.empty()) return;
  // Names go into a map for the other windows' update; the document gets the entries.
  CMapStringToPtr names;
  for (CGroupEntry* pEntry : entries) names.SetAt(pEntry->GetName(), pEntry);
  m_pDoc->MarkGroupsRead(entries);
  if (CNewsMDIChildWnd* pFrame = GetNewsFrame()) {
    CNewsUpdate update;
    update.nCode = CNewsUpdate::groupsChanged;
    update.pGroups = &names;
    pFrame->UpdateOtherWindows(update);
  }
}

void CNewsGroupView::EditSelectedKillFile() {
  CGroupEntry* pEntry = GetSelectedEntry();
  // Needs the shown group or a highlighted one, and tells the user when there is none.
  if (!pEntry) {
    AfxMessageBox(IDS_NEWS_SELECT_FILTER_GROUP);
    return;
  }
  if (m_pDoc) m_pDoc->EditKillFile(pEntry);
}

// Keys, focus, menu ------------------------------------------------------------------------

void CNewsGroupView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The key still reaches the base handler afterwards.
  if (nChar == 'S' || nChar == 's') ToggleSelectedSubscriptions();
  CPCTreeView::OnChar(nChar, nRepCnt, nFlags);
}

void CNewsGroupView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Delete is handled here and not passed to the base class.
  if (nChar == VK_DELETE) {
    DeleteSelectedGroups();
    return;
  }
  CPCTreeView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CNewsGroupView::OnSetFocus(CWnd* pOldWnd) {
  CPCTreeView::OnSetFocus(pOldWnd);
  // Each focus change names this pane in the frame's status.
  if (CNewsMDIChildWnd* pFrame = GetNewsFrame()) pFrame->SetStatusId(IDS_NEWS_PANE_NEWSGROUP, 2);
}

void CNewsGroupView::OnContextMenu(CWnd*, CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  // The first submenu is shown with the frame as its owner, so its commands go to the frame.
  if (pPopup && GetNewsFrame())
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetNewsFrame());
}
