/*
 * Builds, dispatches and drains the task list of one news server connection. AddTask and
 * RemoveHeadTask keep the deque and the gauge count in step, with the deque owning every task.
 * RunHeadTask turns the head task's type and fields into one client command and leaves the task at
 * the head for the owner to remove. The two Collect methods walk every task and clear the flags
 * they gather by, so a second call finds nothing more.
 */
#include "news/NewsTask.h"

#include <new>

#include "news/GroupEntry.h"
#include "news/NewsStrings.h"
#include "platform/ui/MessageBox.h"

CNewsTaskQueue::CNewsTaskQueue(CWnd* pOwner, const char* pszName) : CNntpClient(pOwner), m_strName(pszName) {}

CNewsTaskQueue::~CNewsTaskQueue() = default;

CNewsTask* CNewsTaskQueue::AddTask(DWORD dwType, BOOL bUrgent) {
  try {
    // A failed allocation, whether of the task or of room in the deque, lands in the catch: no
    // task is added and the count is unchanged.
    auto pTask = std::make_unique<CNewsTask>();
    pTask->m_dwType = dwType;
    CNewsTask* p = pTask.get();
    if (bUrgent)
      m_tasks.push_front(std::move(pTask));
    else
      m_tasks.push_back(std::move(pTask));
    // Tasks added at the head count toward the gauge whole just as tail tasks do.
    ++m_nTaskCount;
    // The pointer stays valid while the deque owns the task, which is until RemoveHeadTask hands
    // it out or the queue is destroyed.
    return p;
  } catch (const std::bad_alloc&) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_QUEUE_OBJECT, MB_OK | MB_ICONSTOP);
    return nullptr;
  }
}

std::unique_ptr<CNewsTask> CNewsTaskQueue::RemoveHeadTask() {
  if (m_tasks.empty()) return nullptr;
  std::unique_ptr<CNewsTask> pTask = std::move(m_tasks.front());
  m_tasks.pop_front();
  // The count drops only when the list empties. With three tasks added and two removed, the gauge
  // whole stays 3 while the load is 1.
  if (m_tasks.empty()) m_nTaskCount = 0;
  return pTask;
}

BOOL CNewsTaskQueue::HasTask(DWORD dwType) const {
  for (const auto& pTask : m_tasks)
    if (pTask->m_dwType == dwType) return TRUE;
  return FALSE;
}

void CNewsTaskQueue::RunHeadTask() {
  CNewsTask* pTask = GetHeadTask();
  // A task added while a command is in progress only waits here; it is sent when the owner calls
  // again after that command's report.
  if (!pTask || m_nState != fStateIdle || IsAborted()) return;
  switch (pTask->m_dwType) {
    case CNewsTask::typeList:
      List();
      break;
    case CNewsTask::typeArticle:
      // A task without its request cannot say what to fetch: it fails as a
      // refused article does.
      if (pTask->GetRequest())
        Article(pTask->GetRequest()->m_strMessageId);
      else
        Article(CString("\n"));
      break;
    case CNewsTask::typeSelectGroup:
      SelectGroup(pTask->m_strGroupName);
      break;
    case CNewsTask::typeGroup:
      Group(pTask->m_pGroupEntry ? CString(pTask->m_pGroupEntry->GetName()) : CString("\n"));
      break;
    case CNewsTask::typeNewGroups:
      NewGroups(CString(pTask->m_szDate));
      break;
    case CNewsTask::typePost:
      Post();
      break;
    case CNewsTask::typeXover:
      // The stored range is unsigned, but the client's XOVER takes signed numbers.
      XOver(static_cast<long>(pTask->m_dwFirst), static_cast<long>(pTask->m_dwLast));
      break;
    default:
      AfxMessageBox(IDS_NEWS_UNKNOWN_COMMAND, MB_OK | MB_ICONSTOP);
      break;
  }
}

// A request with no group entry still gives its number. The numbers of all groups end up in one
// set.
void CNewsTaskQueue::CollectPendingRequests(std::set<CGroupEntry*>& groups, CArticleNumberSet& numbers) {
  for (const auto& pTask : m_tasks) {
    CArticleRequest* pRequest = pTask->GetRequest();
    if (!pRequest || !pRequest->m_bPending) continue;
    if (pRequest->m_pGroupEntry) groups.insert(pRequest->m_pGroupEntry);
    // Clearing the flag means a later call, or another queue's stop, does not give this request up
    // twice.
    pRequest->m_bPending = 0;
    numbers.insert(pRequest->m_dwArticleNumber);
  }
}

void CNewsTaskQueue::CollectQueuedGroups(CMapStringToPtr& names) {
  for (const auto& pTask : m_tasks) {
    CGroupEntry* pEntry = pTask->m_pGroupEntry;
    if (!pEntry || !pEntry->m_bTaskPending) continue;
    names.SetAt(pEntry->GetName(), pEntry);
    // A group queued by several tasks is added once: the first task clears the flag, so later
    // tasks skip it.
    pEntry->m_bTaskPending = 0;
  }
}
