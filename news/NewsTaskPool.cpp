// The news window's queue pool: choosing and making queues, the operations
// that queue work on them, and stopping everything.

#include <algorithm>
#include <cstring>
#include <memory>

#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsMDIChildWnd.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Map.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

// A queue that is not yet connected, or still waiting for the greeting, does not count as busy,
// and neither does an idle one.
BOOL CNewsMDIChildWnd::IsBusy() const {
  for (const CNewsTaskQueue* pQueue : m_queues) {
    const int nState = pQueue->GetState();
    if (nState != CNntpClient::fStateNotConnect && nState != CNntpClient::fStateIdle) return TRUE;
  }
  return FALSE;
}

BOOL CNewsMDIChildWnd::InPool(const CNewsTaskQueue* pQueue) const {
  // This compares pointers only, so it is usable on a queue that has already been deleted.
  // Handlers call it after anything that may have stopped the queues, such as a message box or a
  // login wait.
  return pQueue && std::find(m_queues.begin(), m_queues.end(), pQueue) != m_queues.end();
}

CNewsTaskQueue* CNewsMDIChildWnd::GetTaskQueue() {
  if (m_queues.empty()) return CreateTaskQueue();
  CSuiteAppBase* pApp = GetSuiteApp();
  // The connection went: the queues' sockets are of no use any more.
  if (!pApp || !pApp->GetDialer()) {
    StopAllTasks();
    return CreateTaskQueue();
  }
  // The search stops at the first idle queue. Otherwise it keeps the least-loaded queue, and on
  // equal loads the earlier queue in the pool wins, because the test is a strict less-than.
  CNewsTaskQueue* pLeast = nullptr;
  for (CNewsTaskQueue* pQueue : m_queues) {
    if (pQueue->GetState() == CNntpClient::fStateIdle) return pQueue;
    if (!pLeast || pQueue->GetLoad() < pLeast->GetLoad()) pLeast = pQueue;
  }
  // pLeast is set here: the pool is not empty, and every pass of the loop either returns or sets
  // it.
  const int nLoad = pLeast->GetLoad();
  const BOOL bRoom = GetQueueCount() < kMaxQueues;
  // Suppose there are two busy queues with loads 3 and 1. The load-1 queue is picked unless its
  // load reaches kQueueLoadLimit, or its head is an XOVER or NEWGROUPS, while fewer than
  // kMaxQueues exist. In either of those cases a new queue is opened instead.
  if (bRoom && nLoad >= kQueueLoadLimit) return CreateTaskQueue();
  // A header or new-groups download takes long: the next task does not
  // wait behind it while another connection may be opened.
  if (bRoom && nLoad > 0 &&
      (pLeast->GetHeadType() == CNewsTask::typeXover || pLeast->GetHeadType() == CNewsTask::typeNewGroups))
    return CreateTaskQueue();
  return pLeast;
}

CNewsTaskQueue* CNewsMDIChildWnd::CreateTaskQueue() {
  // The queue is made before connecting, so the unique_ptr frees it on each early return. The pool
  // takes the raw pointer only after Connect succeeds.
  auto pQueue = std::make_unique<CNewsTaskQueue>(this, "MainThread");
  CSuiteAppBase* pApp = GetSuiteApp();
  BOOL bConnected = FALSE;
  BOOL bGone = FALSE;
  {
    CLoginWait wait(*this);
    bConnected = pApp && pApp->EnsureConnected();
    // A window closed while EnsureConnected waited gets no queue. The check happens after the wait
    // object ends.
    bGone = wait.WindowClosed();
  }
  // An empty host name returns null with no message of its own; the callers show theirs.
  if (bGone || !bConnected || g_NntpHost.IsEmpty()) return nullptr;
  if (!pQueue->Connect(g_NntpHost, g_NntpPort)) {
    AfxMessageBox(IDS_NEWS_CANNOT_START_TASK, MB_OK | MB_ICONSTOP);
    return nullptr;
  }
  // From here the pool owns the queue, and EndQueue or StopAllTasks deletes it.
  m_queues.push_back(pQueue.release());
  return m_queues.back();
}

// Queueing work ------------------------------------------------------------------------------

void CNewsMDIChildWnd::GetNewsgroupList() {
  CLoginWait wait(*this);
  CNewsTaskQueue* pQueue = GetTaskQueue();
  // The wait may have outlived the window, so nothing of it is touched after it closes.
  if (wait.WindowClosed()) return;
  if (!pQueue) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_THREAD, MB_OK);
    // Nothing runs: the listing commands work again.
    ClearListingFlags();
    return;
  }
  // AddTask has already shown its own error. The flags are cleared because no listing will come.
  if (pQueue->AddTask(CNewsTask::typeList, FALSE))
    pQueue->RunHeadTask();
  else
    ClearListingFlags();
}

void CNewsMDIChildWnd::DispatchGroupTasks(const std::vector<CGroupEntry*>& groups, DWORD nMode) {
  CLoginWait loginWait(*this);
  CWaitCursor wait;
  CNewsTaskQueue* pQueue = GetTaskQueue();
  if (loginWait.WindowClosed()) return;
  SetStatusId(IDS_NEWS_DISPATCHING);
  if (!pQueue) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_THREAD, MB_OK);
    return;
  }
  CMapStringToPtr names;
  CNewsTask* pLast = nullptr;
  for (CGroupEntry* pEntry : groups) {
    // The pending flag keeps a group to one task. A list [A, B, A] gives two tasks, because A's
    // flag is set at its first occurrence.
    if (!pEntry || pEntry->m_bTaskPending) continue;
    pLast = pQueue->AddTask(CNewsTask::typeGroup, FALSE);
    if (!pLast) continue;
    pEntry->m_bTaskPending = 1;
    names.SetAt(pEntry->GetName(), pEntry);
    pLast->m_pGroupEntry = pEntry;
    pLast->m_dwHeaderMode = nMode;
  }
  if (!names.IsEmpty()) {
    SetStatusId(IDS_NEWS_REFRESHING_GROUPS);
    ShowGroupsChanged(names);
  }
  if (pLast) pQueue->RunHeadTask();
}

// The result is 0 on every path.
int CNewsMDIChildWnd::GetArticles(const CArticleHeaderRefs& headers, CGroupEntry* pEntry, BOOL bShowLast) {
  if (headers.empty()) return 0;
  CLoginWait wait(*this);
  CNewsTaskQueue* pQueue = GetTaskQueue();
  if (wait.WindowClosed()) return 0;
  CNewsDoc* pDoc = GetNewsDoc();
  CNewsGroupItem* pItem = pDoc ? pDoc->GetGroupItem(pEntry) : nullptr;
  CArticleNumberSet numbers;
  if (pQueue) {
    SetStatusId(IDS_NNTP_WAITING_FOR_RESPONSE);
    // A select-group task goes first. Each article task then carries a pending request, which
    // ReleaseQueueWork can find if the queue is stopped.
    CNewsTask* pSelect = pQueue->AddTask(CNewsTask::typeSelectGroup, FALSE);
    // If the select task cannot be made, this returns before any header is marked.
    if (!pSelect) return 0;
    pSelect->m_strGroupName = pEntry ? pEntry->GetName() : "";
    CArticleRequest* pLastRequest = nullptr;
    for (CArticleHeader* pHeader : headers) {
      auto pRequest = std::make_unique<CArticleRequest>();
      pRequest->m_dwArticleNumber = pHeader->m_nArticle;
      pRequest->m_strMessageId = CString(pHeader->GetFieldView(HDR_FIELD_MESSAGE_ID));
      pRequest->m_dwGroupId = pItem ? pItem->m_nGroupId : 0;
      pRequest->m_pGroupEntry = pEntry;
      pRequest->m_bPending = 1;
      pRequest->m_bShowWhenDone = 0;
      pHeader->SetFlag(HDR_RETRIEVING);
      numbers.insert(pHeader->m_nArticle);
      CNewsTask* pTask = pQueue->AddTask(CNewsTask::typeArticle, FALSE);
      // On failure the loop stops. Requests already queued stay, and this header's number remains
      // in the set so that its row is redrawn without the mark.
      if (!pTask) {
        pHeader->ClearFlag(HDR_RETRIEVING);
        break;
      }
      pLastRequest = pRequest.get();
      pTask->SetRequest(std::move(pRequest));
    }
    // Only the last request queued is flagged to show when done.
    if (bShowLast && pLastRequest) pLastRequest->m_bShowWhenDone = 1;
  } else {
    // No connection: the headers wait, marked, for a later retrieval.
    for (CArticleHeader* pHeader : headers) {
      pHeader->SetFlag(HDR_MARKED);
      numbers.insert(pHeader->m_nArticle);
    }
  }
  if (!numbers.empty()) {
    if (pItem) pItem->SetModified(TRUE);
    if (m_pHeaderView) m_pHeaderView->RedrawArticles(numbers);
    CNewsUpdate update;
    update.nCode = CNewsUpdate::headersChanged;
    update.pEntry = pEntry;
    update.pArticles = &numbers;
    UpdateOtherWindows(update);
    // The queue starts only after the panes and other windows show the retrieving marks.
    if (pQueue) pQueue->RunHeadTask();
  }
  return 0;
}

// Stopping ------------------------------------------------------------------------------------

void CNewsMDIChildWnd::ReleaseQueuedWork() {
  for (size_t i = 0; i < m_queues.size(); ++i) ReleaseQueueWork(m_queues[i]);
}

void CNewsMDIChildWnd::ReleaseQueueWork(CNewsTaskQueue* pQueue) {
  CNewsDoc* pDoc = GetNewsDoc();
  std::set<CGroupEntry*> groups;
  CArticleNumberSet numbers;
  pQueue->CollectPendingRequests(groups, numbers);
  if (pDoc)
    for (CGroupEntry* pEntry : groups) pDoc->SetGroupFlags(pEntry, HDR_RETRIEVING, FALSE);
  if (!numbers.empty()) {
    if (m_pHeaderView) m_pHeaderView->RedrawArticles(numbers);
    CNewsUpdate update;
    update.nCode = CNewsUpdate::headersChanged;
    // The update names no group: the set may mix numbers from several groups.
    update.pArticles = &numbers;
    UpdateOtherWindows(update);
  }
  CMapStringToPtr names;
  pQueue->CollectQueuedGroups(names);
  if (!names.IsEmpty()) ShowGroupsChanged(names);
}

void CNewsMDIChildWnd::EndQueue(CNewsTaskQueue* pQueue) {
  // During StopAllTasks, that loop deletes the queues itself. A queue outside the pool has already
  // been ended.
  if (!InPool(pQueue) || s_bStopping) return;
  ReleaseQueueWork(pQueue);
  // A listing that was waiting in it will not come.
  const BOOL bListing = pQueue->HasTask(CNewsTask::typeList) || pQueue->HasTask(CNewsTask::typeNewGroups);
  // The queue leaves the pool before Abort. Any report raised meanwhile then finds it outside the
  // pool and runs nothing on it.
  m_queues.erase(std::find(m_queues.begin(), m_queues.end(), pQueue));
  pQueue->Abort();
  // A queue inside its own report is freed when the report returns.
  delete pQueue;
  if (bListing) ClearListingFlags();
  if (m_hWnd && m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPercent(0);
}

void CNewsMDIChildWnd::StopAllTasks() {
  if (s_bStopping) return;
  // The flag makes nested calls return. These include calls from a report raised by Abort and
  // calls to EndQueue.
  s_bStopping = TRUE;
  // Work is released while every queue still exists. The requests' flags are cleared first so the
  // loop below only frees queues.
  ReleaseQueuedWork();
  while (!m_queues.empty()) {
    // The queue is popped before deletion so the pool never holds a freed pointer.
    CNewsTaskQueue* pQueue = m_queues.back();
    m_queues.pop_back();
    // An interrupted listing may still offer its partial list here.
    pQueue->Abort();
    // A queue inside its own report is freed when the report returns.
    delete pQueue;
  }
  if (m_hWnd && m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.SetPaneText(0, "", TRUE);
    m_wndStatusBar.SetPaneText(1, "", TRUE);
    m_wndStatusBar.SetPercent(0);
  }
  // The flag is reset before the listing flags are cleared, so later stops behave normally.
  s_bStopping = FALSE;
  ClearListingFlags();
}

void CNewsMDIChildWnd::StopAllWindowsTasks() {
  StopAllTasks();
  // Each window's stop runs after the previous one has finished and reset the flag.
  for (CNewsMDIChildWnd* pFrame : GetOtherWindows()) pFrame->StopAllTasks();
}

void CNewsMDIChildWnd::ClearListingFlags() {
  // The document's flag is the one the listing commands and their menu state check.
  if (CNewsDoc* pDoc = GetNewsDoc()) pDoc->m_bListDownloadRunning = FALSE;
  m_bListDownloadRunning = FALSE;
}

// Commands ------------------------------------------------------------------------------------

void CNewsMDIChildWnd::OnGetAllGroups() {
  CWndHandlerScope scope(this);
  CNewsDoc* pDoc = GetNewsDoc();
  // The flag is checked again after the box, since other messages, a stop or a report, can run
  // while it is open.
  if (!pDoc || pDoc->m_bListDownloadRunning) return;
  if (pDoc->GetGroupCount() > 0 &&
      AfxMessageBox(IDS_NEWS_ALREADY_HAVE_LISTING, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (IsGone() || pDoc->m_bListDownloadRunning) return;
  // This runs before the flags are set: StopAllTasks ends by clearing them.
  StopAllWindowsTasks();
  pDoc->m_bListDownloadRunning = TRUE;
  m_bListDownloadRunning = TRUE;
  // Unsaved groups are written before the listing replaces them.
  if (pDoc->IsGroupsModified()) pDoc->SaveGroups();
  GetNewsgroupList();
}

void CNewsMDIChildWnd::OnGetNewGroups() {
  CLoginWait wait(*this);
  CNewsDoc* pDoc = GetNewsDoc();
  if (!pDoc || pDoc->m_bListDownloadRunning) return;
  if (pDoc->IsGroupsModified()) pDoc->SaveGroups();
  // The stop comes before the flags are set at the line that sets them, for the same reason as in
  // OnGetAllGroups.
  StopAllWindowsTasks();
  CNewsTaskQueue* pQueue = GetTaskQueue();
  if (wait.WindowClosed()) return;
  if (!pQueue) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_THREAD, MB_OK);
    return;
  }
  pDoc->m_bListDownloadRunning = TRUE;
  m_bListDownloadRunning = TRUE;
  char szDate[32] = {};
  // The copy keeps at most 31 characters and always ends with a NUL.
  std::strncpy(szDate, pDoc->GetListTime(), sizeof szDate - 1);
  // NEWGROUPS is used only when groups are stored and a list time is known. An empty store, or no
  // time, sends a full LIST instead.
  const BOOL bNewGroups = pDoc->GetGroupCount() > 0 && szDate[0] != '\0';
  CNewsTask* pTask = pQueue->AddTask(bNewGroups ? CNewsTask::typeNewGroups : CNewsTask::typeList, FALSE);
  if (!pTask) {
    ClearListingFlags();
    return;
  }
  // Both buffers are 32 bytes, so the whole date, including its NUL, is copied.
  std::memcpy(pTask->m_szDate, szDate, sizeof szDate);
  pQueue->RunHeadTask();
}

void CNewsMDIChildWnd::OnStopAll() {
  CWndHandlerScope scope(this);
  if (!IsBusy()) return;
  // The window may have gone while the box was open.
  if (AfxMessageBox(IDS_NEWS_STOP_ALL_TASKS, MB_YESNO | MB_ICONQUESTION) == IDYES && !IsGone())
    StopAllTasks();
}

void CNewsMDIChildWnd::OnUpdateListing(CCmdUI* pCmdUI) {
  CNewsDoc* pDoc = GetNewsDoc();
  pCmdUI->Enable(pDoc && !pDoc->m_bListDownloadRunning);
}

// An empty pool cannot be busy. The check on the pool size keeps IsBusy from looping over nothing.
void CNewsMDIChildWnd::OnUpdateStopAll(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_queues.empty() && IsBusy()); }
