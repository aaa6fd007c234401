// The news window's handlers of its queues' reports: each ends the head
// task of the reporting queue, hands the result to the document, refreshes
// the panes and the other windows, and runs the queue's next task.

#include <cstdlib>
#include <memory>
#include <vector>

#include "net/MemStream.h"
#include "net/SortedStringList.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Map.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

namespace {

void* ReportData(LPARAM lParam) {
  auto* pReport = reinterpret_cast<CNntpReport*>(lParam);
  return pReport ? pReport->pData : nullptr;
}

void TellGroupsChanged(CNewsMDIChildWnd& wnd, const CMapStringToPtr& names) {
  CNewsUpdate update;
  update.nCode = CNewsUpdate::groupsChanged;
  update.pGroups = &names;
  wnd.UpdateOtherWindows(update);
}

}  // namespace

CNewsTaskQueue* CNewsMDIChildWnd::ReportQueue(LPARAM lParam) const {
  auto* pReport = reinterpret_cast<CNntpReport*>(lParam);
  return pReport ? dynamic_cast<CNewsTaskQueue*>(pReport->pClient) : nullptr;
}

// Connection ----------------------------------------------------------------------------------

LRESULT CNewsMDIChildWnd::OnNewsReady(WPARAM, LPARAM lParam) {
  SetStatusId(IDS_NEWS_ONLINE);
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  if (pQueue && !pQueue->IsEmpty() && InPool(pQueue)) {
    ClearStatus();
    pQueue->RunHeadTask();
  }
  return 0;
}

LRESULT CNewsMDIChildWnd::OnConnectFailed(WPARAM, LPARAM) {
  StopAllTasks();
  SetStatusId(IDS_NEWS_CANNOT_CONNECT);
  AfxMessageBox(IDS_NEWS_CANNOT_CONNECT, MB_OK);
  return 0;
}

LRESULT CNewsMDIChildWnd::OnRefused(WPARAM, LPARAM) {
  StopAllTasks();
  SetStatusId(IDS_NEWS_CONNECTION_DENIED);
  AfxMessageBox(IDS_NEWS_CONNECTION_DENIED_BOX, MB_OK);
  return 0;
}

// Group lists ---------------------------------------------------------------------------------

void CNewsMDIChildWnd::ReloadGroupList(BOOL bNewGroups, CSortedStringList* pList) {
  CNewsDoc* pDoc = GetNewsDoc();
  if (!pDoc) {
    delete pList;
    return;
  }
  StopAllWindowsTasks();
  // The reload frees the entries: every window lets its group go and its
  // group pane the rows that hold them (a paint meanwhile would read them),
  // and takes them again from the new list.
  std::vector<CNewsMDIChildWnd*> windows = GetOtherWindows();
  windows.push_back(this);
  for (CNewsMDIChildWnd* pFrame : windows) {
    pFrame->LeaveGroupForReload();
    if (pFrame->m_pGroupView && pFrame->m_pGroupView->m_hWnd) pFrame->m_pGroupView->DeleteAllNodes();
  }
  CWaitCursor wait;
  if (bNewGroups) {
    SetStatusId(IDS_NEWS_COMPILING_NEW_GROUPS);
    pDoc->MergeNewGroups(pList);
    SetStatusId(IDS_NEWS_SAVING_NEW_GROUPS);
    pDoc->SaveGroups();
    SetStatusId(IDS_NEWS_LOADING_NEW_GROUPS);
  } else {
    SetStatusId(IDS_NEWS_COMPILING_GROUPS);
    pDoc->WriteGroupList(pList);
    SetStatusId(IDS_NEWS_SAVING_GROUPS);
    pDoc->SaveGroups();
    SetStatusId(IDS_NEWS_LOADING_GROUPS);
  }
  pDoc->LoadGroups();
  if (m_pGroupView) m_pGroupView->ReloadGroups();
  ResumeReading();
  SetStatusId(IDS_NEWS_LOADING_GROUPS_DONE);
  CNewsUpdate update;
  update.nCode = CNewsUpdate::groupListReloaded;
  UpdateOtherWindows(update);
}

LRESULT CNewsMDIChildWnd::OnListDone(WPARAM, LPARAM lParam) {
  auto* pList = static_cast<CSortedStringList*>(ReportData(lParam));
  DoneStatus();
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  if (pQueue) {
    pQueue->RemoveHeadTask();
    ShowProgress(pQueue);
  }
  // Every queue stops, the reporting one too: it is freed when this
  // report has returned.
  ReloadGroupList(FALSE, pList);
  ClearListingFlags();
  return 0;
}

LRESULT CNewsMDIChildWnd::OnNewGroupsDone(WPARAM, LPARAM lParam) {
  auto* pList = static_cast<CSortedStringList*>(ReportData(lParam));
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  if (pQueue) {
    pQueue->RemoveHeadTask();
    ShowProgress(pQueue);
  }
  DoneStatus();
  LRESULT nResult = 0;
  if (pList && !pList->IsEmpty()) {
    ReloadGroupList(TRUE, pList);
  } else {
    delete pList;
    nResult = 1;
  }
  ClearListingFlags();
  return nResult;
}

LRESULT CNewsMDIChildWnd::OnListFailed(WPARAM, LPARAM lParam) {
  if (CNewsTaskQueue* pQueue = ReportQueue(lParam)) {
    pQueue->RemoveHeadTask();
    ShowProgress(pQueue);
    if (InPool(pQueue)) pQueue->RunHeadTask();
  }
  ClearListingFlags();
  return 0;
}

// Headers -------------------------------------------------------------------------------------

LRESULT CNewsMDIChildWnd::OnGroupOk(WPARAM, LPARAM lParam) {
  // "211 count first last name": the numbers after the code.
  const char* p = static_cast<const char*>(ReportData(lParam));
  DWORD numbers[3] = {};
  if (p) {
    while (*p && *p != ' ' && *p != '\t') ++p;
    for (DWORD& n : numbers) {
      while (*p == ' ' || *p == '\t') ++p;
      if (*p < '0' || *p > '9') break;
      char* pEnd = nullptr;
      n = static_cast<DWORD>(std::strtoul(p, &pEnd, 10));
      p = pEnd;
    }
  }
  const DWORD nCount = numbers[0], nFirst = numbers[1], nLast = numbers[2];
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  std::unique_ptr<CNewsTask> pTask = pQueue ? pQueue->RemoveHeadTask() : nullptr;
  if (!pTask) return 0;
  ShowProgress(pQueue);
  CGroupEntry* pEntry = pTask->m_pGroupEntry;
  if (!pEntry) {
    if (InPool(pQueue)) pQueue->RunHeadTask();
    return 0;
  }
  // Before new headers are offered, a few stored ones are asked again: their
  // Message-IDs say whether the server still numbers the group as the store
  // does, which its high mark cannot.
  CNewsDoc* pDoc = GetNewsDoc();
  DWORD nCheckFirst = 0, nCheckLast = 0;
  if (pTask->m_dwHeaderMode == CNewsTask::modeNewHeaders && pDoc && nCount > 0 && InPool(pQueue) &&
      pDoc->GetNumberingCheckRange(pEntry, nFirst, nLast, &nCheckFirst, &nCheckLast)) {
    if (CNewsTask* pCheck = pQueue->AddTask(CNewsTask::typeXover, TRUE)) {
      pCheck->m_pGroupEntry = pEntry;
      pCheck->m_dwFirst = nCheckFirst;
      pCheck->m_dwLast = nCheckLast;
      pCheck->m_bNumberingCheck = TRUE;
      pCheck->m_dwHeaderMode = pTask->m_dwHeaderMode;
      pCheck->m_dwGroupCount = nCount;
      pCheck->m_dwGroupFirst = nFirst;
      pCheck->m_dwGroupLast = nLast;
      ShowGroupChanged(pEntry);
      pQueue->RunHeadTask();
      return 0;
    }
  }
  FetchGroupHeaders(pQueue, pEntry, pTask->m_dwHeaderMode, nCount, nFirst, nLast);
  return 0;
}

void CNewsMDIChildWnd::FetchGroupHeaders(CNewsTaskQueue* pQueue, CGroupEntry* pEntry, DWORD nMode,
                                         DWORD nCount, DWORD nFirst, DWORD nLast, DWORD nAnswered) {
  CNewsDoc* pDoc = GetNewsDoc();
  const DWORD nGroupFirst = nFirst, nGroupLast = nLast;
  BOOL bFetch = FALSE;
  if (nMode == CNewsTask::modeNewHeaders) {
    // May ask the user: other reports, even a stop, can come meanwhile.
    bFetch = pDoc && pDoc->GetHeaderRange(pEntry, nCount, &nFirst, &nLast, &nAnswered);
  } else {
    // The merge must know whether the server numbered the group anew.
    if (pDoc) pDoc->TakeNumberingCheck(pEntry, nCount > 0 ? nLast : 0, nFirst);
    bFetch = nCount > 0 && nLast >= nFirst && nLast > 0;
  }
  if (IsGone()) {
    pEntry->m_bTaskPending = 0;
    return;
  }
  if (!bFetch) {
    SetGroupStatus(IDS_NEWS_NO_UNREAD_IN_GROUP, pEntry);
    pEntry->m_bTaskPending = 0;
    // The row shows the group queued until it is drawn again.
    ShowGroupChanged(pEntry);
    if (InPool(pQueue)) pQueue->RunHeadTask();
    return;
  }
  // The queue was stopped while the user was asked.
  if (!InPool(pQueue)) {
    pEntry->m_bTaskPending = 0;
    AfxMessageBox(IDS_NEWS_TASK_TERMINATED, MB_OK);
    return;
  }
  if (CNewsTask* pXover = pQueue->AddTask(CNewsTask::typeXover, TRUE)) {
    pXover->m_dwFirst = nFirst;
    pXover->m_dwLast = nLast;
    pXover->m_pGroupEntry = pEntry;
    // The merge can leave the fetch to a check's verdict, which then goes
    // on from this reply.
    pXover->m_dwHeaderMode = nMode;
    pXover->m_dwGroupCount = nCount;
    pXover->m_dwGroupFirst = nGroupFirst;
    pXover->m_dwGroupLast = nGroupLast;
    pXover->m_dwAnswered = nAnswered;
  } else {
    pEntry->m_bTaskPending = 0;
  }
  ShowGroupChanged(pEntry);
  pQueue->RunHeadTask();
}

void CNewsMDIChildWnd::ContinueAfterCheck(CNewsTaskQueue* pQueue, const CNewsTask& task) {
  CNewsDoc* pDoc = GetNewsDoc();
  CGroupEntry* pEntry = task.m_pGroupEntry;
  // Where the stored articles' range now ends is asked for a few more rows.
  DWORD nProbeFirst = 0, nProbeLast = 0;
  if (pDoc && pDoc->GetNumberingProbe(pEntry, &nProbeFirst, &nProbeLast)) {
    if (CNewsTask* pProbe = pQueue->AddTask(CNewsTask::typeXover, TRUE)) {
      pProbe->m_pGroupEntry = pEntry;
      pProbe->m_dwFirst = nProbeFirst;
      pProbe->m_dwLast = nProbeLast;
      pProbe->m_bNumberingCheck = TRUE;
      pProbe->m_dwHeaderMode = task.m_dwHeaderMode;
      pProbe->m_dwGroupCount = task.m_dwGroupCount;
      pProbe->m_dwGroupFirst = task.m_dwGroupFirst;
      pProbe->m_dwGroupLast = task.m_dwGroupLast;
      pProbe->m_dwAnswered = task.m_dwAnswered;
      pQueue->RunHeadTask();
      return;
    }
  }
  FetchGroupHeaders(pQueue, pEntry, task.m_dwHeaderMode, task.m_dwGroupCount, task.m_dwGroupFirst,
                    task.m_dwGroupLast, task.m_dwAnswered);
}

void CNewsMDIChildWnd::ShowGroupsChanged(const CMapStringToPtr& names) {
  if (m_pGroupView) m_pGroupView->RedrawGroups(names);
  TellGroupsChanged(*this, names);
}

void CNewsMDIChildWnd::ShowGroupChanged(CGroupEntry* pEntry) {
  if (!pEntry) return;
  // One row: found by its entry, without a name lookup per row.
  if (m_pGroupView) m_pGroupView->RedrawGroup(pEntry);
  CMapStringToPtr names;
  names.SetAt(pEntry->GetName(), pEntry);
  TellGroupsChanged(*this, names);
}

void CNewsMDIChildWnd::EndGroupTask(CNewsTaskQueue* pQueue, UINT nStatusId) {
  std::unique_ptr<CNewsTask> pTask = pQueue ? pQueue->RemoveHeadTask() : nullptr;
  if (!pTask) return;
  ShowProgress(pQueue);
  if (CGroupEntry* pEntry = pTask->m_pGroupEntry) {
    SetGroupStatus(nStatusId, pEntry);
    pEntry->m_bTaskPending = 0;
    ShowGroupChanged(pEntry);
  }
  if (InPool(pQueue)) pQueue->RunHeadTask();
}

LRESULT CNewsMDIChildWnd::OnGroupFailed(WPARAM, LPARAM lParam) {
  EndGroupTask(ReportQueue(lParam), IDS_NEWS_GROUP_NOT_RECOGNIZED);
  return 0;
}

LRESULT CNewsMDIChildWnd::OnHeadersFailed(WPARAM, LPARAM lParam) {
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  const CNewsTask* pHead = pQueue ? pQueue->GetHeadTask() : nullptr;
  // A numbering check the server refused as none of those articles is left
  // (RFC 2980's 420; INN gives an empty list): nothing to compare, the
  // fetch goes on. A check whose connection went ends as any fetch.
  if (pHead && pHead->m_bNumberingCheck && pHead->m_pGroupEntry && pQueue->GetState() == 1 &&
      InPool(pQueue)) {
    std::unique_ptr<CNewsTask> pTask = pQueue->RemoveHeadTask();
    ShowProgress(pQueue);
    if (CNewsDoc* pDoc = GetNewsDoc()) pDoc->CheckNumbering(pTask->m_pGroupEntry, nullptr);
    ContinueAfterCheck(pQueue, *pTask);
    return 0;
  }
  EndGroupTask(pQueue, IDS_NEWS_HEADERS_NOT_RETRIEVED);
  return 0;
}

LRESULT CNewsMDIChildWnd::OnFileDone(WPARAM, LPARAM lParam) {
  const char* pszSpool = static_cast<const char*>(ReportData(lParam));
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  std::unique_ptr<CNewsTask> pTask = pQueue ? pQueue->RemoveHeadTask() : nullptr;
  if (!pTask) return 0;
  ShowProgress(pQueue);
  CGroupEntry* pEntry = pTask->m_pGroupEntry;
  CNewsDoc* pDoc = GetNewsDoc();
  if (pTask->m_bNumberingCheck && pEntry) {
    // A check cut short by a stop offers nothing.
    if (!InPool(pQueue)) {
      pEntry->m_bTaskPending = 0;
      return 0;
    }
    if (pDoc && pszSpool) pDoc->CheckNumbering(pEntry, pszSpool);
    ContinueAfterCheck(pQueue, *pTask);
    return 0;
  }
  CWaitCursor wait;
  SetStatusId(IDS_NEWS_COMPILING_HEADERS);
  // The merge frees the headers the windows showing the group hold: each
  // keeps the article it shows, to select it again among the new rows.
  HoldReaders(pEntry, FALSE);
  if (pEntry && pDoc && pszSpool && pDoc->MergeHeaderFile(pEntry, pszSpool)) {
    // The fetch showed the group numbered anew past its own ends: the store
    // stays as it was, and the moved range is fetched whole.
    if (pDoc->TakeMovedFetch(pEntry)) {
      ResumeReaders(pEntry);
      if (pTask->m_dwGroupLast != 0 && InPool(pQueue)) {
        ContinueAfterCheck(pQueue, *pTask);
        return 0;
      }
      pEntry->m_bTaskPending = 0;
      ShowGroupChanged(pEntry);
      if (InPool(pQueue)) pQueue->RunHeadTask();
      return 0;
    }
    SetStatusId(IDS_NEWS_COMPILING_HEADERS_DONE);
    if (pEntry == m_pCurrentGroup) {
      SetStatusId(IDS_NEWS_READING_HEADERS);
      // The merge reloads a group that panes hold; one not read yet is
      // read now.
      CNewsGroupItem* pItem = pDoc->GetGroupItem(pEntry);
      if (pItem && !pItem->IsLoaded()) pDoc->ReloadGroup(pEntry);
      SetStatusId(IDS_NEWS_READING_HEADERS_DONE);
      if (m_pHeaderView) m_pHeaderView->RebuildKeepingSelection();
    }
    CNewsUpdate merged;
    merged.nCode = CNewsUpdate::headersMerged;
    merged.pEntry = pEntry;
    UpdateOtherWindows(merged);
    // The stored articles are in place under their new numbers: the new
    // ones after them are offered now.
    if (pDoc->TakeFreshHeldBack(pEntry) && pTask->m_dwGroupLast != 0 && InPool(pQueue)) {
      ContinueAfterCheck(pQueue, *pTask);
      return 0;
    }
    pEntry->m_bTaskPending = 0;
    ShowGroupChanged(pEntry);
    SetGroupStatus(IDS_NEWS_HEADERS_RETRIEVED, pEntry);
  } else {
    SetStatusId(IDS_NEWS_COMPILING_HEADERS_FAILED);
    if (pEntry) {
      ResumeReaders(pEntry);
      pEntry->m_bTaskPending = 0;
      ShowGroupChanged(pEntry);
    }
  }
  if (InPool(pQueue)) pQueue->RunHeadTask();
  return 0;
}

// Articles ------------------------------------------------------------------------------------

LRESULT CNewsMDIChildWnd::OnGroupSelected(WPARAM, LPARAM lParam) {
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  std::unique_ptr<CNewsTask> pTask = pQueue ? pQueue->RemoveHeadTask() : nullptr;
  if (InPool(pQueue)) pQueue->RunHeadTask();
  return 0;
}

LRESULT CNewsMDIChildWnd::OnSelectFailed(WPARAM wParam, LPARAM lParam) {
  // The articles behind it are asked by Message-ID, which needs no current
  // group: they run all the same.
  return OnGroupSelected(wParam, lParam);
}

LRESULT CNewsMDIChildWnd::OnArticleDone(WPARAM, LPARAM lParam) {
  auto* pStream = static_cast<CMemStream*>(ReportData(lParam));
  DoneStatus();
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  std::unique_ptr<CNewsTask> pTask = pQueue ? pQueue->RemoveHeadTask() : nullptr;
  if (!pTask) return 0;
  ShowProgress(pQueue);
  CArticleRequest* pRequest = pTask->GetRequest();
  CNewsDoc* pDoc = GetNewsDoc();
  CWaitCursor wait;
  if (pRequest) {
    pRequest->m_bPending = 0;
    CGroupEntry* pEntry = pRequest->m_pGroupEntry;
    // Filed by its Message-ID: a merge since the request may have given the
    // article another number, and its old one to another article.
    DWORD nArticle = pRequest->m_dwArticleNumber;
    if (pDoc && pDoc->StoreArticleBody(pEntry, nArticle, pStream, pRequest->m_strMessageId, &nArticle)) {
      if (pEntry == m_pCurrentGroup && m_pHeaderView) {
        // Shown, and read, only where the pane waits for it: the user chose
        // that row to read, a row merely selected for them stays unread.
        CArticleHeader* pShown = m_pHeaderView->ShownHeader();
        if (pShown && pShown->m_nArticle == nArticle) {
          const BOOL bText = pDoc->GetArticleText(pShown, pEntry);
          if (m_pArticleView) m_pArticleView->ShowArticleText(pEntry, pShown);
          SetStatus("", 0);
          if (bText && pShown->TestFlag(HDR_HASBODY)) {
            pShown->SetFlag(HDR_READ);
            m_pHeaderView->RedrawArticle(nArticle);
          }
        } else {
          m_pHeaderView->RedrawArticle(nArticle);
        }
        if (pRequest->m_bShowWhenDone)
          if (CArticleHeader* pHeader = pDoc->FindArticle(pEntry, nArticle))
            m_pHeaderView->ResumeAttachment(pHeader);
      }
      CNewsUpdate update;
      update.nCode = CNewsUpdate::articleArrived;
      update.pEntry = pEntry;
      update.nArticle = nArticle;
      UpdateOtherWindows(update);
    }
  }
  if (InPool(pQueue)) pQueue->RunHeadTask();
  return 0;
}

LRESULT CNewsMDIChildWnd::OnArticleFailed(WPARAM, LPARAM lParam) {
  ClearStatus();
  CNewsTaskQueue* pQueue = ReportQueue(lParam);
  std::unique_ptr<CNewsTask> pTask = pQueue ? pQueue->RemoveHeadTask() : nullptr;
  if (!pTask) return 0;
  ShowProgress(pQueue);
  if (CArticleRequest* pRequest = pTask->GetRequest()) {
    pRequest->m_bPending = 0;
    CGroupEntry* pEntry = pRequest->m_pGroupEntry;
    DWORD nArticle = 0;
    // Also for a group no pane shows: its stored header must not stay
    // "being retrieved" for ever. The header of the Message-ID asked for.
    if (CNewsDoc* pDoc = GetNewsDoc())
      pDoc->MarkArticleFailed(pEntry, pRequest->m_dwArticleNumber, pRequest->m_strMessageId, &nArticle);
    if (pEntry == m_pCurrentGroup && m_pHeaderView) m_pHeaderView->RedrawArticle(nArticle);
    CArticleNumberSet numbers{nArticle};
    CNewsUpdate update;
    update.nCode = CNewsUpdate::headersChanged;
    update.pEntry = pEntry;
    update.pArticles = &numbers;
    UpdateOtherWindows(update);
  }
  if (InPool(pQueue)) pQueue->RunHeadTask();
  return 0;
}

// The connection went (closed, broken, timed out): the client has said why.
// The queue goes with what it held; the next request opens a new one.
LRESULT CNewsMDIChildWnd::OnDisconnected(WPARAM, LPARAM lParam) {
  EndQueue(ReportQueue(lParam));
  return 0;
}
