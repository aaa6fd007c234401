// The news window's frame: bars, panes, the layout kept in the profile, the
// status texts, the current group and the updates between windows.

#include "news/NewsMDIChildWnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsView.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStrings.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "shell/ProfileValue.h"
#include "shell/ServiceToolbar.h"
#include "shell/SuiteAppBase.h"

namespace {

// The profile section holding this window's placement, its maximized flag and the four pane sizes.
// They are read while the window is created and written back in OnClose.
constexpr char kSection[] = "NewsWindow";

// Post New Article, Followup, Reply by Mail, Forward, Save Article, Delete,
// Find, Launch Binary Attachment, Stop All Downloads.
const UINT kToolbarButtons[] = {33447,        32885, ID_SEPARATOR, 33450,        33452,
                                ID_SEPARATOR, 32911, 33476,        ID_SEPARATOR, 57636,
                                ID_SEPARATOR, 33489, ID_SEPARATOR, ID_SEPARATOR, ID_NEWS_STOP_ALL};
// Handed to LoadServiceToolbar in this order: large colour, large grey, small colour, small grey.
constexpr UINT kLargeColourBitmap = 152;
constexpr UINT kLargeGreyBitmap = 148;
constexpr UINT kSmallColourBitmap = 146;
constexpr UINT kSmallGreyBitmap = 149;

// Three status panes. Pane 0 carries the message. Pane 1 gets the gauge style in OnCreate. Pane 2
// is widened to fit the newsgroup label.
const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

// A missing key reads as "1", so a window without saved settings opens maximized. Any other stored
// number means the saved rectangle is used instead.
BOOL IsNewsWindowMaximized() { return std::atoi(ReadIni(kSection, "Maximized", "1")) == 1; }

}  // namespace

IMPLEMENT_DYNCREATE(CNewsMDIChildWnd, CQVMDIChildWnd)

BOOL CNewsMDIChildWnd::s_bStopping = FALSE;

BEGIN_MESSAGE_MAP(CNewsMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_WININICHANGE()
ON_MESSAGE(WM_NEWS_STATUS, OnNewsStatus)
ON_MESSAGE(WM_NEWS_READY, OnNewsReady)
ON_MESSAGE(WM_NEWS_CONNECT_FAILED, OnConnectFailed)
ON_MESSAGE(WM_NEWS_REFUSED, OnRefused)
ON_MESSAGE(WM_NEWS_LIST_DONE, OnListDone)
ON_MESSAGE(WM_NEWS_NEWGROUPS_DONE, OnNewGroupsDone)
ON_MESSAGE(WM_NEWS_LIST_FAILED, OnListFailed)
ON_MESSAGE(WM_NEWS_GROUP_OK, OnGroupOk)
ON_MESSAGE(WM_NEWS_GROUP_FAILED, OnGroupFailed)
ON_MESSAGE(WM_NEWS_HEADERS_FAILED, OnHeadersFailed)
ON_MESSAGE(WM_NEWS_FILE_DONE, OnFileDone)
ON_MESSAGE(WM_NEWS_GROUP_SELECTED, OnGroupSelected)
ON_MESSAGE(WM_NEWS_SELECT_FAILED, OnSelectFailed)
ON_MESSAGE(WM_NEWS_ARTICLE_DONE, OnArticleDone)
ON_MESSAGE(WM_NEWS_ARTICLE_FAILED, OnArticleFailed)
ON_MESSAGE(WM_NEWS_DISCONNECTED, OnDisconnected)
ON_COMMAND(ID_NEWS_GET_ALL_GROUPS, OnGetAllGroups)
ON_COMMAND(ID_NEWS_GET_NEW_GROUPS, OnGetNewGroups)
ON_COMMAND(ID_NEWS_STOP_ALL, OnStopAll)
ON_UPDATE_COMMAND_UI(ID_NEWS_GET_ALL_GROUPS, OnUpdateListing)
ON_UPDATE_COMMAND_UI(ID_NEWS_GET_NEW_GROUPS, OnUpdateListing)
ON_UPDATE_COMMAND_UI(ID_NEWS_STOP_ALL, OnUpdateStopAll)
END_MESSAGE_MAP()

CNewsMDIChildWnd::CNewsMDIChildWnd() = default;

// Each queue is aborted before it is deleted, so its connection ends even when OnClose and
// OnDestroy left queues in the pool.
CNewsMDIChildWnd::~CNewsMDIChildWnd() {
  // A window destroyed without closing still ends its connections.
  for (CNewsTaskQueue* pQueue : m_queues) {
    pQueue->Abort();
    delete pQueue;
  }
}

// All three panes are created with the same context, so any of them yields the document. The group
// pane is tried first. The result is null before OnCreateClient has set the pane pointers.
CNewsDoc* CNewsMDIChildWnd::GetNewsDoc() const {
  CView* pView = m_pGroupView    ? static_cast<CView*>(m_pGroupView)
                 : m_pHeaderView ? static_cast<CView*>(m_pHeaderView)
                                 : static_cast<CView*>(m_pArticleView);
  return pView ? dynamic_cast<CNewsDoc*>(pView->GetDocument()) : nullptr;
}

// Creation and layout ------------------------------------------------------------------------

BOOL CNewsMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The saved rectangle only matters for a restored window. A maximized one is shown maximized by
  // ActivateFrame anyway.
  if (!IsNewsWindowMaximized()) ApplySavedWindowRect(cs, ReadIni(kSection, "WindowRect", "0 0 100 100"));
  return CQVMDIChildWnd::PreCreateWindow(cs);
}

int CNewsMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // A failure in the base creation, the status bar, the toolbar or the text buffer returns -1,
  // which makes the window creation fail.
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 3))
    return -1;
  int cxPaneName = 0;
  {
    // Pane 2 is sized to the width of the newsgroup pane label. The label is measured in the
    // status bar's own font when it has one, and the old font is selected back afterwards.
    CClientDC dc(&m_wndStatusBar);
    CFont* pOld = m_wndStatusBar.GetFont() ? dc.SelectObject(m_wndStatusBar.GetFont()) : nullptr;
    cxPaneName = dc.GetTextExtent(AfxLoadString(IDS_NEWS_PANE_NEWSGROUP)).cx;
    if (pOld) dc.SelectObject(pOld);
  }
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  // Pane 2 only gets its new width. Pane 1 keeps its width and gains the gauge style that
  // SetPercent draws into.
  m_wndStatusBar.GetPaneInfo(2, nID, nStyle, cx);
  m_wndStatusBar.SetPaneInfo(2, nID, nStyle, cxPaneName);
  m_wndStatusBar.GetPaneInfo(1, nID, nStyle, cx);
  m_wndStatusBar.SetPaneInfo(1, nID, nStyle | SBPS_GAUGE, cx);
  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                           AFX_IDW_TOOLBAR) ||
      !LoadToolbar())
    return -1;
  // The allocation is nothrow, so a failure shows up as a null buffer and fails creation rather
  // than throwing. SetGroupStatus copies its texts into this buffer.
  m_pszText.reset(new (std::nothrow) char[kTextBufferSize]);
  if (!m_pszText) return -1;
  m_pszText[0] = '\0';
  return 0;
}

BOOL CNewsMDIChildWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  // The client size is clamped to at least 1, so the halved defaults are never negative.
  const int cx = std::max(1, lpcs->cx);
  const int cy = std::max(1, lpcs->cy);
  // Each saved size falls back to a default. The first column takes half the width, and the second
  // column takes the first column's width. For an 800-pixel-wide client with nothing saved, both
  // columns start at 400.
  const int cxFirst = ReadPaneSize(kSection, "FirstPaneWidth", cx / 2);
  const int cxSecond = ReadPaneSize(kSection, "SecondPaneWidth", cxFirst);
  const int cyFirst = ReadPaneSize(kSection, "FirstRowHeight", cy / 2);
  const int cySecond = ReadPaneSize(kSection, "SecondRowHeight", cy / 2);
  // The outer splitter has two rows. The inner one is created inside the outer's top cell with
  // that cell's ID and holds the group pane beside the header pane. The article pane fills the
  // outer bottom row.
  if (!m_wndOuter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
      !m_wndInner.CreateStatic(&m_wndOuter, 1, 2, WS_CHILD | WS_VISIBLE, m_wndOuter.IdFromRowCol(0, 0)) ||
      !m_wndInner.CreateView(0, 0, RUNTIME_CLASS(CNewsGroupView), CSize(cxFirst, cyFirst), pContext) ||
      !m_wndInner.CreateView(0, 1, RUNTIME_CLASS(CArticleHeaderView), CSize(cxSecond, cyFirst), pContext) ||
      !m_wndOuter.CreateView(1, 0, RUNTIME_CLASS(CNewsView), CSize(cx, cySecond), pContext))
    return FALSE;
  // The casts check that each pane really is the expected view class. A wrong or missing one fails
  // the client creation.
  m_pGroupView = dynamic_cast<CNewsGroupView*>(m_wndInner.GetPane(0, 0));
  m_pHeaderView = dynamic_cast<CArticleHeaderView*>(m_wndInner.GetPane(0, 1));
  m_pArticleView = dynamic_cast<CNewsView*>(m_wndOuter.GetPane(1, 0));
  if (!m_pGroupView || !m_pHeaderView || !m_pArticleView) return FALSE;
  // The sizes are set explicitly and the layout recalculated, so the saved sizes take effect over
  // the sizes CreateView was given.
  m_wndInner.SetColumnInfo(0, cxFirst, 0);
  m_wndInner.SetColumnInfo(1, cxSecond, 0);
  m_wndOuter.SetRowInfo(0, cyFirst, 0);
  m_wndOuter.SetRowInfo(1, cySecond, 0);
  m_wndOuter.RecalcLayout();
  return TRUE;
}

void CNewsMDIChildWnd::ActivateFrame(int nCmdShow) {
  // The saved maximized flag overrides whatever show state the caller asked for.
  if (IsNewsWindowMaximized()) nCmdShow = SW_SHOWMAXIMIZED;
  CQVMDIChildWnd::ActivateFrame(nCmdShow);
  Invalidate();
  // The message is posted rather than sent, so the group pane loads its list only after activation
  // has finished.
  if (m_pGroupView) m_pGroupView->PostMessage(WM_NEWS_GROUP_VIEW_NOTIFY, 0, 0);
}

void CNewsMDIChildWnd::KeepPanesUsable() {
  KeepSplitUsable(m_wndOuter);
  KeepSplitUsable(m_wndInner);
}

BOOL CNewsMDIChildWnd::LoadToolbar() {
  // The button count is taken from the array, so the separators count as entries.
  return LoadServiceToolbar(m_wndToolBar,
                            {kLargeColourBitmap, kLargeGreyBitmap, kSmallColourBitmap, kSmallGreyBitmap},
                            kToolbarButtons, static_cast<int>(std::size(kToolbarButtons)));
}

void CNewsMDIChildWnd::ApplyToolTips() { ApplyServiceToolTips(m_wndToolBar); }

void CNewsMDIChildWnd::OnClose() {
  CNewsDoc* pDoc = GetNewsDoc();
  // The document's listing flag is cleared only when this window started the listing.
  if (m_bListDownloadRunning && pDoc) pDoc->m_bListDownloadRunning = FALSE;
  // Queued work is released first, then the current group's use count, and only then are the
  // queues stopped. The placement and pane sizes are saved while the splitters still exist.
  ReleaseQueuedWork();
  if (pDoc && m_pCurrentGroup) pDoc->ReleaseGroup(m_pCurrentGroup);
  m_pCurrentGroup = nullptr;
  StopAllTasks();
  SaveWindowPlacement(kSection, "WindowRect", "Maximized");
  // The splitters only exist when OnCreateClient ran, so a window that failed early writes no pane
  // sizes.
  if (m_wndInner.GetSafeHwnd()) {
    int cur = 0, min = 0;
    m_wndInner.GetColumnInfo(0, cur, min);
    WritePaneSize(kSection, "FirstPaneWidth", cur);
    m_wndInner.GetColumnInfo(1, cur, min);
    WritePaneSize(kSection, "SecondPaneWidth", cur);
    m_wndOuter.GetRowInfo(0, cur, min);
    WritePaneSize(kSection, "FirstRowHeight", cur);
    m_wndOuter.GetRowInfo(1, cur, min);
    WritePaneSize(kSection, "SecondRowHeight", cur);
  }
  CQVMDIChildWnd::OnClose();
}

void CNewsMDIChildWnd::OnDestroy() {
  if (m_pGroupFindDlg) m_pGroupFindDlg->DestroyWindow();
  if (m_pHeaderFindDlg) m_pHeaderFindDlg->DestroyWindow();
  // Both pointers are cleared after their dialogs are destroyed, so a later OnFindDialogGone or
  // OnDestroy does not reach a destroyed dialog.
  m_pGroupFindDlg = m_pHeaderFindDlg = nullptr;
  // Closed some other way than OnClose (the program ends): the tasks still
  // give up their flags while the document is there to take them.
  if (!m_queues.empty()) StopAllTasks();
  CQVMDIChildWnd::OnDestroy();
}

void CNewsMDIChildWnd::OnWinIniChange(LPCTSTR) {
  // After a system settings change, the document resets its default colours. Every view of the
  // document is then told through the article, header and group colour hints.
  if (CNewsDoc* pDoc = GetNewsDoc()) {
    pDoc->SetDefaultColors();
    pDoc->UpdateAllViews(nullptr, CNewsDoc::hintArticleView);
    pDoc->UpdateAllViews(nullptr, CNewsDoc::hintHeaderColors);
    pDoc->UpdateAllViews(nullptr, CNewsDoc::hintGroupColors);
  }
}

// Status ------------------------------------------------------------------------------------

LRESULT CNewsMDIChildWnd::OnNewsStatus(WPARAM wParam, LPARAM lParam) {
  auto* pszText = reinterpret_cast<const char*>(lParam);
  // A null text pointer returns 1 and shows nothing.
  if (!pszText) return 1;
  const int nPane = static_cast<int>(wParam);
  // With a status bar, an out-of-range pane index is ignored. Without one, only pane 0 is
  // forwarded to the application-wide status text.
  if (m_wndStatusBar.GetSafeHwnd() && m_wndStatusBar.GetCount() > 0) {
    if (nPane >= 0 && nPane < m_wndStatusBar.GetCount()) {
      m_wndStatusBar.SetPaneText(nPane, pszText, TRUE);
      // UpdateWindow repaints at once, so the text shows even while the caller keeps the message
      // loop busy.
      m_wndStatusBar.UpdateWindow();
    }
  } else if (nPane == 0) {
    ::SetStatusText(pszText, 0);
  }
  return 0;
}

void CNewsMDIChildWnd::SetStatus(const char* pszText, int nPane) {
  // SendMessage handles the text before returning, so the pointer only has to live for the call.
  // Null becomes an empty text.
  SendMessage(WM_NEWS_STATUS, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(pszText ? pszText : ""));
}

void CNewsMDIChildWnd::SetStatusId(UINT nId, int nPane) { SetStatus(AfxLoadString(nId), nPane); }

void CNewsMDIChildWnd::SetGroupStatus(UINT nId, CGroupEntry* pEntry) {
  CString text;
  // The texts name the group with %s.
  text.Format(AfxLoadString(nId).c_str(), pEntry ? pEntry->GetName() : "");
  if (!m_pszText) {
    SetStatus(text);
    return;
  }
  // The text is cut to kTextBufferSize - 1 bytes to leave room for the terminator. A
  // 1500-character text, for example, keeps its first 1023 characters.
  const size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(kTextBufferSize - 1));
  std::memcpy(m_pszText.get(), text.c_str(), n);
  m_pszText[n] = '\0';
  SetStatus(m_pszText.get());
}

void CNewsMDIChildWnd::ClearStatus() {
  // ClearStatus empties both panes, whereas DoneStatus leaves the done text in pane 0. Both reset
  // the gauge.
  SetStatus("", 0);
  SetStatus("", 1);
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPercent(0);
}

void CNewsMDIChildWnd::DoneStatus() {
  SetStatusId(IDS_NEWS_DONE, 0);
  SetStatus("", 1);
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPercent(0);
}

void CNewsMDIChildWnd::ShowProgress(CNewsTaskQueue* pQueue) {
  if (!m_wndStatusBar.GetSafeHwnd() || !pQueue) return;
  const int nCount = pQueue->GetTaskCount();
  const int nLoad = pQueue->GetLoad();
  // The gauge shows the finished share of the batch. With 10 tasks and a load of 4, it shows (10 -
  // 4) * 100 / 10 = 60 percent. A zero count or a zero load shows 0.
  m_wndStatusBar.SetPercent(nCount && nLoad ? (nCount - nLoad) * 100 / nCount : 0);
}

// The current group and the other windows -----------------------------------------------------

BOOL CNewsMDIChildWnd::SetCurrentGroup(CGroupEntry* pEntry) {
  // Setting the same group again returns FALSE with no release and no clearing, so the header and
  // article panes keep their contents.
  if (pEntry == m_pCurrentGroup) return FALSE;
  // The old group's use is released through the document and the new entry's use count is raised.
  // The entry stays counted for as long as it is current.
  if (CNewsDoc* pDoc = GetNewsDoc(); pDoc && m_pCurrentGroup) pDoc->ReleaseGroup(m_pCurrentGroup);
  if (pEntry) ++pEntry->m_nUseCount;
  m_pCurrentGroup = pEntry;
  if (m_pHeaderView) m_pHeaderView->ClearHeaders();
  if (m_pArticleView) m_pArticleView->ClearArticle();
  return TRUE;
}

CGroupEntry* CNewsMDIChildWnd::GetGroupToKeep() const {
  // The kept name is only non-empty between LeaveGroupForReload and ResumeReading. During that
  // time the group is looked up by name in the new list, because the old entry may have been
  // freed.
  if (m_pCurrentGroup || m_strKeptGroup.IsEmpty()) return m_pCurrentGroup;
  CNewsDoc* pDoc = GetNewsDoc();
  return pDoc ? pDoc->FindGroup(m_strKeptGroup, nullptr) : nullptr;
}

void CNewsMDIChildWnd::LeaveGroupForReload() {
  if (!m_pCurrentGroup) return;
  // The group is remembered by name and the article by number, not by pointer, because the reload
  // may free the entry and its headers.
  m_strKeptGroup = m_pCurrentGroup->GetName();
  CArticleHeader* pSelected = m_pHeaderView ? m_pHeaderView->GetSelectedHeader() : nullptr;
  m_nKeptArticle = pSelected ? pSelected->m_nArticle : 0;
  SetCurrentGroup(nullptr);
}

void CNewsMDIChildWnd::ResumeReading() {
  // The kept values are copied and cleared first, so later calls to GetGroupToKeep no longer see
  // them. The article is reselected only when the same group became current again and an article
  // had been selected.
  const CString group = m_strKeptGroup;
  const DWORD nArticle = m_nKeptArticle;
  m_strKeptGroup.Empty();
  m_nKeptArticle = 0;
  if (m_pCurrentGroup && nArticle != 0 && group == m_pCurrentGroup->GetName() && m_pHeaderView)
    m_pHeaderView->SelectArticle(nArticle);
}

void CNewsMDIChildWnd::ShowSelectedArticle() {
  if (m_pArticleView) m_pArticleView->ReloadArticle();
  SetStatus("", 0);
}

void CNewsMDIChildWnd::HoldReaders(CGroupEntry* pEntry, BOOL bOthersOnly) {
  if (!pEntry) return;
  std::vector<CNewsMDIChildWnd*> windows = GetOtherWindows();
  // Unless bOthersOnly is set, this window holds its selection too, just like the others.
  if (!bOthersOnly) windows.push_back(this);
  for (CNewsMDIChildWnd* pFrame : windows)
    if (pFrame->m_pCurrentGroup == pEntry && pFrame->m_pHeaderView) pFrame->m_pHeaderView->HoldSelection();
}

void CNewsMDIChildWnd::ResumeReaders(CGroupEntry* pEntry) {
  if (!pEntry) return;
  std::vector<CNewsMDIChildWnd*> windows = GetOtherWindows();
  // ResumeReaders always includes this window, whatever HoldReaders was told.
  windows.push_back(this);
  for (CNewsMDIChildWnd* pFrame : windows)
    if (pFrame->m_pCurrentGroup == pEntry && pFrame->m_pHeaderView)
      pFrame->m_pHeaderView->RebuildKeepingSelection();
}

std::vector<CNewsMDIChildWnd*> CNewsMDIChildWnd::GetOtherWindows() const {
  std::vector<CNewsMDIChildWnd*> windows;
  CNewsDoc* pDoc = GetNewsDoc();
  if (!pDoc) return windows;
  // Each frame owns three of the document's views, so each frame is added only once. This window
  // and frames pending deletion are skipped.
  for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
    CView* pView = pDoc->GetNextView(pos);
    auto* pFrame = pView ? dynamic_cast<CNewsMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
    if (pFrame && pFrame != this && !pFrame->IsDeletePending() &&
        std::find(windows.begin(), windows.end(), pFrame) == windows.end())
      windows.push_back(pFrame);
  }
  return windows;
}

void CNewsMDIChildWnd::UpdateOtherWindows(const CNewsUpdate& update) {
  for (CNewsMDIChildWnd* pFrame : GetOtherWindows()) pFrame->ApplyUpdate(update);
}

void CNewsMDIChildWnd::ApplyUpdate(const CNewsUpdate& update) {
  // bCurrent holds only when the update names this window's current group.
  const BOOL bCurrent = update.pEntry && update.pEntry == m_pCurrentGroup;
  switch (update.nCode) {
    case CNewsUpdate::groupListReloaded:
      // The group being read stays current when the new list holds it, its
      // article selected again; else the pane's first row.
      LeaveGroupForReload();
      // The group is left before the reload and resumed after it, so ReloadGroups can find it
      // again through GetGroupToKeep.
      if (m_pGroupView) m_pGroupView->ReloadGroups();
      ResumeReading();
      break;
    case CNewsUpdate::groupsAdded:
      // The entries stay: the group being read stays current, with its
      // header pane, while the pane still lists it.
      if (m_pGroupView) m_pGroupView->ReloadGroups();
      break;
    case CNewsUpdate::groupsDeleted:
      if (m_pGroupView && update.pGroups) m_pGroupView->RemoveGroups(*update.pGroups);
      break;
    case CNewsUpdate::headersMerged:
    case CNewsUpdate::headersDeleted:
      // The article being read stays selected while the group holds it.
      if (bCurrent && m_pHeaderView) m_pHeaderView->RebuildKeepingSelection();
      // The group's row is redrawn in every window, whether or not that window is reading the
      // group.
      if (m_pGroupView) m_pGroupView->RedrawGroup(update.pEntry);
      break;
    case CNewsUpdate::groupsChanged:
      if (m_pGroupView && update.pGroups) m_pGroupView->RedrawGroups(*update.pGroups);
      break;
    case CNewsUpdate::headersChanged:
      // A null entry means the articles may belong to any group, so each window redraws them.
      if ((!update.pEntry || bCurrent) && m_pHeaderView && update.pArticles)
        m_pHeaderView->RedrawArticles(*update.pArticles);
      break;
    case CNewsUpdate::articleArrived:
      if (!bCurrent || !m_pHeaderView) break;
      m_pHeaderView->RedrawArticle(update.nArticle);
      // Shown where the pane waits for it, its text built here: the
      // group's buffer holds what the window it arrived in built last.
      if (CArticleHeader* pShown = m_pHeaderView->ShownHeader();
          pShown && pShown->m_nArticle == update.nArticle && m_pArticleView) {
        // The article text is built again here before it is shown, rather than reusing the group's
        // buffer.
        if (CNewsDoc* pDoc = GetNewsDoc()) pDoc->GetArticleText(pShown, update.pEntry);
        m_pArticleView->ShowArticleText(update.pEntry, pShown);
      }
      break;
    default:
      break;
  }
}

// Find dialogs ------------------------------------------------------------------------------

BOOL CNewsMDIChildWnd::FindNewsGroup(const CString& strText, BOOL bSubscribe, BOOL bFirst) {
  // bFirst is inverted into the group pane's bNext.
  return m_pGroupView && m_pGroupView->FindGroup(strText, bSubscribe, !bFirst);
}

BOOL CNewsMDIChildWnd::FindTopic(const CString& strText, BOOL bCaseSensitive, BOOL bMark, int nMarking,
                                 BOOL bFirst) {
  return m_pHeaderView && m_pHeaderView->FindTopic(strText, bCaseSensitive, bMark, nMarking, !bFirst);
}

BOOL CNewsMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The menu's handlers get each command first. The frame's own map only sees commands they did
  // not take.
  if (m_commands.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CQVMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CNewsMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  if (CQVMDIChildWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Keys go to the menu's accelerators only when the base class did not translate the message.
  return m_commands.TranslateKey(pMsg);
}

void CNewsMDIChildWnd::OnFindDialogGone(UINT nTemplate) {
  // The template number tells which dialog closed. Only that dialog's pointer is cleared, so
  // OnDestroy does not destroy it again.
  if (nTemplate == 715) m_pGroupFindDlg = nullptr;
  if (nTemplate == 716) m_pHeaderFindDlg = nullptr;
}
