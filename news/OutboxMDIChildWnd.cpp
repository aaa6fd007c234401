// The outbox window's frame: its bars, the commands of its bar and
// WM_OUTBOX_POST_ITEM. The posting run is in NewsPosting.cpp.

#include "news/OutboxMDIChildWnd.h"

#include <iterator>

#include "net/NntpMessages.h"
#include "news/NewsTask.h"
#include "news/OutboxDoc.h"
#include "news/OutboxView.h"
#include "news/PostNewsStrings.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "shell/SuiteAppBase.h"

namespace {

// Two status panes. The first shows text, and CreateNewsGaugeBar turns the second into the gauge.
const UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR};

}  // namespace

BOOL CreateNewsGaugeBar(CFrameWnd* pFrame, CGaugeBar& bar) {
  if (!bar.Create(pFrame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !bar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) {
    TRACE("Failed to create status bar\n");
    return FALSE;
  }
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  // Pane 1 keeps its ID and width; only the gauge style bit is added.
  bar.GetPaneInfo(1, nID, nStyle, cx);
  bar.SetPaneInfo(1, nID, nStyle | SBPS_GAUGE, cx);
  return TRUE;
}

LRESULT ShowNewsStatus(CGaugeBar& bar, int nPane, const char* pszText) {
  if (!pszText) return 1;
  // When the bar has no window or the pane is out of range, only pane 0's text reaches the main
  // window's status bar. Text for any other pane is dropped.
  if (bar.GetSafeHwnd() && nPane >= 0 && nPane < bar.GetCount()) {
    bar.SetPaneText(nPane, pszText, TRUE);
    bar.UpdateWindow();
  } else if (nPane == 0 && GetSuiteApp()) {
    GetSuiteApp()->SetStatusPaneText(pszText, 0);
  }
  return 0;
}

IMPLEMENT_DYNCREATE(COutboxMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(COutboxMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND(ID_OUTBOX_SEND, OnSend)
ON_COMMAND(ID_OUTBOX_SEND_ALL, OnSendAll)
ON_COMMAND(ID_OUTBOX_DELETE, OnDelete)
ON_COMMAND(ID_OUTBOX_CLOSE, OnCloseCommand)
ON_COMMAND(ID_OUTBOX_EXIT, OnExit)
ON_UPDATE_COMMAND_UI(ID_OUTBOX_SEND, OnUpdateNeedItems)
ON_UPDATE_COMMAND_UI(ID_OUTBOX_SEND_ALL, OnUpdateNeedItems)
ON_UPDATE_COMMAND_UI(ID_OUTBOX_DELETE, OnUpdateNeedItems)
ON_MESSAGE(WM_OUTBOX_POST_ITEM, OnPostItem)
ON_MESSAGE(WM_NEWS_STATUS, OnNewsStatus)
ON_MESSAGE(WM_NEWS_READY, OnNewsReady)
ON_MESSAGE(WM_NEWS_POST_GO, OnPostGo)
ON_MESSAGE(WM_NEWS_POST_OK, OnPostOk)
ON_MESSAGE(WM_NEWS_POST_REFUSED, OnPostRefused)
ON_MESSAGE(WM_NEWS_POST_FAILED, OnPostFailed)
ON_MESSAGE(WM_NEWS_CONNECT_FAILED, OnConnectFailed)
ON_MESSAGE(WM_NEWS_REFUSED, OnRefused)
END_MESSAGE_MAP()

COutboxMDIChildWnd::COutboxMDIChildWnd() = default;

COutboxMDIChildWnd::~COutboxMDIChildWnd() = default;

COutboxMDIChildWnd* COutboxMDIChildWnd::FromDoc(CDocument* pDoc) {
  POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
  // Null when the first view's frame is some other kind of window.
  return pView ? dynamic_cast<COutboxMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
}

int COutboxMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Any bar that cannot be made returns -1, so the frame is not created.
  if (!CreateNewsGaugeBar(this, m_wndStatusBar)) return -1;
  if (!m_wndDlgBar.Create(this, IDD_OUTBOX_BAR, CBRS_TOP | CBRS_BORDER_BOTTOM | WS_VISIBLE, IDD_OUTBOX_BAR)) {
    TRACE("Failed to create DlgBar\n");
    return -1;
  }
  return 0;
}

COutboxDoc* COutboxMDIChildWnd::GetOutboxDoc() const {
  // The const_cast is needed because GetActiveDocument is not const.
  return dynamic_cast<COutboxDoc*>(const_cast<COutboxMDIChildWnd*>(this)->GetActiveDocument());
}

COutboxView* COutboxMDIChildWnd::GetView() const {
  COutboxDoc* pDoc = GetOutboxDoc();
  POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  return pos ? dynamic_cast<COutboxView*>(pDoc->GetNextView(pos)) : nullptr;
}

LRESULT COutboxMDIChildWnd::OnNewsStatus(WPARAM wParam, LPARAM lParam) {
  return ShowNewsStatus(m_wndStatusBar, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
}

// Commands ---------------------------------------------------------------------------------------

void COutboxMDIChildWnd::OnUpdateNeedItems(CCmdUI* pCmdUI) {
  // Send, Send All and Delete are all disabled while a run holds a queue, or when the outbox has
  // no items.
  pCmdUI->Enable(!m_pQueue && GetOutboxDoc() && GetOutboxDoc()->GetItemCount() > 0);
}

void COutboxMDIChildWnd::OnSend() {
  CObList chosen;
  // Only the one selected row's item is collected.
  if (COutboxView* pView = GetView()) pView->GetList().GetSelectedItem(chosen);
  if (chosen.IsEmpty()) {
    AfxMessageBox(IDS_OUTBOX_SELECT_TO_POST, MB_OK | MB_ICONSTOP);
    return;
  }
  // A live run takes the items in. With no run, or a stalled one, the run list is replaced by
  // these items alone and a new run starts.
  if (IsPosting() && !m_bStalled) {
    JoinRun(chosen);
    return;
  }
  m_runItems.RemoveAll();
  m_runItems.AddTail(&chosen);
  StartPosting();
}

void COutboxMDIChildWnd::OnSendAll() {
  CObList all;
  // Every outbox item, in list order, as pointers the document keeps owning.
  if (GetOutboxDoc()) GetOutboxDoc()->CopyItems(all);
  if (all.IsEmpty()) {
    AfxMessageBox(IDS_OUTBOX_NOTHING_TO_POST, MB_OK | MB_ICONSTOP);
    return;
  }
  if (IsPosting() && !m_bStalled) {
    JoinRun(all);
    return;
  }
  m_runItems.RemoveAll();
  m_runItems.AddTail(&all);
  StartPosting();
}

void COutboxMDIChildWnd::OnDelete() {
  // An item may be on its way to the server.
  if (IsPosting()) return;
  CObList chosen;
  if (COutboxView* pView = GetView()) pView->GetList().GetSelectedItem(chosen);
  if (chosen.IsEmpty()) {
    AfxMessageBox(IDS_OUTBOX_SELECT_TO_DELETE, MB_OK | MB_ICONSTOP);
    return;
  }
  // GetSelectedItem adds at most one item, so deleting the head covers the whole selection.
  // DeleteItem also removes the item's files and its row.
  if (GetOutboxDoc()) GetOutboxDoc()->DeleteItem(static_cast<CNewsOutBoxItem*>(chosen.GetHead()));
}

void COutboxMDIChildWnd::OnCloseCommand() { SendMessage(WM_CLOSE); }

void COutboxMDIChildWnd::OnExit() {
  // Closing the main window ends the whole application, not just this window.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}

void COutboxMDIChildWnd::OnClose() {
  // The run's queue is released before the base class closes the window.
  DeleteQueue();
  CQVMDIChildWnd::OnClose();
}

LRESULT COutboxMDIChildWnd::OnPostItem(WPARAM wParam, LPARAM) {
  COutboxDoc* pDoc = GetOutboxDoc();
  const int nCount = pDoc ? pDoc->GetItemCount() : 0;
  int nIndex = static_cast<int>(wParam);
  // An index past the end is clamped to the last item. For example, with 3 items, wParam 5 gives
  // index 2. With no items the index becomes -1, GetItemAt returns null, and the message box
  // appears.
  if (nIndex >= nCount) nIndex = nCount - 1;
  CNewsOutBoxItem* pItem = pDoc ? pDoc->GetItemAt(nIndex) : nullptr;
  if (!pItem) {
    AfxMessageBox(IDS_OUTBOX_NOTHING_TO_POST, MB_OK | MB_ICONSTOP);
    return 1;
  }
  CObList one;
  one.AddTail(pItem);
  if (IsPosting() && !m_bStalled) {
    // A run goes on: the item joins it rather than ending it halfway.
    JoinRun(one);
    return 0;
  }
  // A stalled run, or no run, is replaced by a run of this one item.
  m_runItems.RemoveAll();
  m_runItems.AddTail(pItem);
  StartPosting();
  return 0;
}

void COutboxMDIChildWnd::JoinRun(const CObList& items) {
  for (POSITION pos = items.GetHeadPosition(); pos;) {
    CObject* pItem = items.GetNext(pos);
    // Membership is checked by pointer, so an item already in the run is not queued twice.
    if (!m_runItems.Find(pItem)) m_runItems.AddTail(pItem);
  }
  // A run that had posted everything it had is waiting to close: go on.
  if (!m_current && m_pQueue && m_pQueue->GetState() == CNntpClient::fStateIdle) {
    // Restarts from the head of the run list and starts that item.
    m_current = m_runItems.GetHeadPosition();
    if (m_current) StartItem();
  }
}
