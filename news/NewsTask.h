#pragma once
// The news reader's NNTP work: CNewsTask, one piece of work, and
// CNewsTaskQueue, one connection to the news server with the tasks that wait
// for it in order.
//
// The head task is the one being carried out. The queue sends a task's
// command only while its connection is idle, and never removes a task by
// itself: the owner window gets the client's report of the task's end
// (net/NntpMessages.h), removes the head task, and asks the queue to run the
// next one. An urgent task goes to the head, so it runs as soon as the
// connection is idle again: the XOVER that follows a GROUP jumps the tasks
// already waiting.
//
// The news window keeps up to five queues ("MainThread"); the outbox window
// makes one of its own for posting ("Post Article(s)"). The owner deletes a
// queue (also from inside one of its reports: the deletion waits until the
// report returns), and the queue deletes the tasks still in it.

#include <deque>
#include <memory>
#include <set>

#include "net/ArticleRequest.h"
#include "net/NntpClient.h"
#include "news/store/ArticleHeader.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"

struct CGroupEntry;

class CNewsTask {
 public:
  // Task types, with the client operation each runs.
  enum : DWORD {
    typeList = 2,         // LIST
    typeArticle = 3,      // ARTICLE with the request's Message-ID
    typeSelectGroup = 4,  // GROUP with the task's group name, unless it is current
    typeGroup = 6,        // GROUP with the entry's name, for its numbers
    typeNewGroups = 7,    // NEWGROUPS with the task's date
    typePost = 9,         // POST
    typeXover = 17,       // XOVER first-last
  };
  // Header modes of a GROUP task.
  enum : DWORD { modeNewHeaders = 1, modeAllHeaders = 2 };

  CNewsTask() = default;
  CNewsTask(const CNewsTask&) = delete;
  CNewsTask& operator=(const CNewsTask&) = delete;

  // Replaces the request; the previous one is freed at once.
  void SetRequest(std::unique_ptr<CArticleRequest> pRequest) { m_pRequest = std::move(pRequest); }
  CArticleRequest* GetRequest() const { return m_pRequest.get(); }

  DWORD m_dwType = 0;
  // GROUP and XOVER: the group; not owned.
  CGroupEntry* m_pGroupEntry = nullptr;
  // GROUP: modeNewHeaders or modeAllHeaders.
  DWORD m_dwHeaderMode = 0;
  // XOVER: the article range.
  DWORD m_dwFirst = 0;
  DWORD m_dwLast = 0;
  // XOVER of a few stored articles, asked before new headers are offered,
  // to learn whether the server still numbers the group as the store does;
  // it carries the GROUP reply's count, first and last and header mode on
  // to the fetch that follows. A fetch carries them too, for a merge that
  // leaves it to a check's verdict.
  BOOL m_bNumberingCheck = FALSE;
  DWORD m_dwGroupCount = 0;
  DWORD m_dwGroupFirst = 0;
  DWORD m_dwGroupLast = 0;
  // The count the user answered the Header Range box with in this fetch (0
  // when not asked), carried to a fetch that follows the check's verdict.
  DWORD m_dwAnswered = 0;
  // NEWGROUPS: "YYMMDD HHMMSS GMT", NUL-terminated.
  char m_szDate[32] = {};
  // Select group: the group's name.
  CString m_strGroupName;

 private:
  // ARTICLE: the article asked for.
  std::unique_ptr<CArticleRequest> m_pRequest;
};

class CNewsTaskQueue : public CNntpClient {
 public:
  // A queue reporting to pOwner, named pszName; the owner connects it.
  CNewsTaskQueue(CWnd* pOwner, const char* pszName);
  ~CNewsTaskQueue() override;

  BOOL Connect(const CString& host, int port) { return CNntpClient::Connect(host, port); }

  // A new task of the type, at the head when bUrgent, else at the tail; the
  // caller fills its other fields. Null, after "Unexpected error: cannot
  // create news queue object.", when it cannot be made.
  CNewsTask* AddTask(DWORD dwType, BOOL bUrgent);
  // Takes the head task out (null when there is none); the caller owns it.
  // When the list has become empty the task count starts again at 0.
  std::unique_ptr<CNewsTask> RemoveHeadTask();
  CNewsTask* GetHeadTask() const { return m_tasks.empty() ? nullptr : m_tasks.front().get(); }
  // The head task's type; 0 when there is none.
  DWORD GetHeadType() const { return m_tasks.empty() ? 0 : m_tasks.front()->m_dwType; }
  // Tasks added since the list was last empty: the progress gauge's whole.
  int GetTaskCount() const { return m_nTaskCount; }
  // Tasks in the list now.
  int GetLoad() const { return static_cast<int>(m_tasks.size()); }
  BOOL IsEmpty() const { return m_tasks.empty(); }
  // Some task of the type waits or runs.
  BOOL HasTask(DWORD dwType) const;
  // The client's protocol state: 0 not connected (or waiting for the
  // greeting), 1 idle, anything else a command in progress.
  int GetState() const { return m_nState; }
  const CString& GetName() const { return m_strName; }

  // Sends the head task's command when the connection is idle and the
  // client was not aborted; otherwise the task waits for the next call. A
  // task of an unknown type stays at the head after "Internal Error.
  // Unknown command.".
  void RunHeadTask();

  // What the tasks hold, given up when the queue is stopped. Every pending
  // article request: its group joins groups, its article number joins
  // numbers, and it is pending no more.
  void CollectPendingRequests(std::set<CGroupEntry*>& groups, CArticleNumberSet& numbers);
  // Every task whose group has its task-pending flag: the flag is cleared
  // and the group joins names (name -> entry).
  void CollectQueuedGroups(CMapStringToPtr& names);

 private:
  CString m_strName;
  // Head first; owned.
  std::deque<std::unique_ptr<CNewsTask>> m_tasks;
  int m_nTaskCount = 0;
};
