#pragma once
// CNewsMDIChildWnd: the news reader's window. The group pane and the header
// pane side by side above the article pane, a toolbar, and a status bar
// with a progress gauge. Several windows may share the one news document.
//
// The window owns a pool of at most five task queues (news/NewsTask.h), all
// connected to the news server, and is the window every queue reports to.
// Its report handlers are the reader's engine: each ends the reporting
// queue's head task, hands the result to the document, refreshes the panes,
// tells the other news windows of the document, and runs the queue's next
// task. A handler may stop all tasks, deleting the queue that reports; the
// queue is freed when its report returns.
//
// The pool and the commands that queue work are in NewsTaskPool.cpp, the
// report handlers in NewsTaskReports.cpp, the frame in NewsMDIChildWnd.cpp.

#include <memory>
#include <vector>

#include "controls/GaugeBar.h"
#include "controls/MinPaneSplitterWnd.h"
#include "news/NewsCommands.h"
#include "news/NewsTask.h"
#include "news/NewsWindowLinks.h"
#include "news/store/ArticleHeader.h"
#include "platform/ui/Bars.h"
#include "shell/QVMDIChildWnd.h"

class CArticleHeaderView;
class CMapStringToPtr;
class CNewsDoc;
class CNewsGroupView;
class CNewsView;
struct CGroupEntry;

// Window commands that queue or stop work.
#define ID_NEWS_GET_ALL_GROUPS 33469
#define ID_NEWS_GET_NEW_GROUPS 33465
#define ID_NEWS_STOP_ALL 32921

// What one news window tells the others of its document.
struct CNewsUpdate {
  enum : int {
    groupListReloaded = 0,  // the panes start again from the new list
    groupsDeleted = 1,      // pGroups left the list
    headersMerged = 2,      // pEntry's headers were merged (and reloaded)
    groupsChanged = 3,      // pGroups' rows changed
    headersChanged = 4,     // pArticles of pEntry (or of any group) changed
    headersDeleted = 5,     // pEntry's headers were deleted
    articleArrived = 6,     // article nArticle of pEntry arrived
    groupsAdded = 12,       // a group was added or (un)subscribed
  };
  int nCode = 0;
  CGroupEntry* pEntry = nullptr;
  const CMapStringToPtr* pGroups = nullptr;
  const CArticleNumberSet* pArticles = nullptr;
  DWORD nArticle = 0;
};

class CNewsMDIChildWnd : public CQVMDIChildWnd, public CNewsWindowLinks {
  DECLARE_DYNCREATE(CNewsMDIChildWnd)

 public:
  static constexpr int kMaxQueues = 5;
  // A queue with this many tasks is full enough that the next task opens
  // another queue, while the pool has room.
  static constexpr int kQueueLoadLimit = 5;
  static constexpr int kTextBufferSize = 1024;

  CNewsMDIChildWnd();
  ~CNewsMDIChildWnd() override;

  CNewsDoc* GetNewsDoc() const;
  CNewsGroupView* GetGroupView() const { return m_pGroupView; }
  CArticleHeaderView* GetHeaderView() const { return m_pHeaderView; }
  CNewsView* GetArticleView() const { return m_pArticleView; }
  CGaugeBar& GetStatusBar() { return m_wndStatusBar; }

  // The queue pool ------------------------------------------------------------

  // The queue for the next task: an idle one, else the least loaded, else a
  // new one while the pool has room and the least loaded is full or busy
  // with a header or new-groups download. Null when no queue can be made.
  // A new queue may wait for the login: the caller holds a CLoginWait on
  // this window across the call and asks it first.
  CNewsTaskQueue* GetTaskQueue();
  // A new queue connecting to the news server, appended to the pool; null
  // (after saying why where the user must know) without a connection or
  // news host, or when it cannot connect.
  CNewsTaskQueue* CreateTaskQueue();
  int GetQueueCount() const { return static_cast<int>(m_queues.size()); }
  CNewsTaskQueue* GetQueue(int nIndex) const { return m_queues[static_cast<size_t>(nIndex)]; }
  // Some queue runs a command.
  BOOL IsBusy() const;

  // Queues the full group listing.
  void GetNewsgroupList();
  // Queues a GROUP task for each group not queued already; nMode is
  // CNewsTask::modeNewHeaders or modeAllHeaders.
  void DispatchGroupTasks(const std::vector<CGroupEntry*>& groups, DWORD nMode);
  // Queues the articles of the headers, marking them HDR_RETRIEVING; without
  // a connection marks them HDR_MARKED for later. bShowLast: the last one
  // resumes the attachment assembly when it arrives.
  int GetArticles(const CArticleHeaderRefs& headers, CGroupEntry* pEntry, BOOL bShowLast) override;
  // Stops and deletes every queue of the window, giving up what their tasks
  // hold: pending articles lose HDR_RETRIEVING, queued groups their task
  // flag. Does nothing when called again while it runs.
  void StopAllTasks();
  // Stops every news window of the document, this one included.
  void StopAllWindowsTasks();

  // The panes ----------------------------------------------------------------

  CGroupEntry* GetCurrentGroup() const { return m_pCurrentGroup; }
  // Makes the group the one the header pane shows; FALSE when it was.
  BOOL SetCurrentGroup(CGroupEntry* pEntry);
  // The group the group pane keeps current when it shows its rows again:
  // the current one, or during a reload of the group list the entry of the
  // group being read before it (null when the new list lacks it).
  CGroupEntry* GetGroupToKeep() const;
  // Before a reload of the group list frees the entries: the group being
  // read and its selected article are remembered by name and number, and
  // the window lets the group go. After it, ResumeReading selects that
  // article again when the group pane made the group current again.
  void LeaveGroupForReload();
  void ResumeReading();
  // The article pane shows the selected header's article again.
  void ShowSelectedArticle();
  // Before the group's headers in memory change (a merge frees them, a
  // deletion takes some): every news window of the document whose header
  // pane shows the group holds its selection and lets its rows go (this
  // one too unless bOthersOnly). Each builds them again keeping that
  // selection when told of the change (code 2 or 5), or at ResumeReaders.
  void HoldReaders(CGroupEntry* pEntry, BOOL bOthersOnly);
  void ResumeReaders(CGroupEntry* pEntry);
  // Applies the update in every other news window of the document.
  void UpdateOtherWindows(const CNewsUpdate& update);
  // What another window's update does here.
  virtual void ApplyUpdate(const CNewsUpdate& update);
  // The other news windows of the document.
  std::vector<CNewsMDIChildWnd*> GetOtherWindows() const;

  // Status texts: pane 0 the message, pane 1 also the gauge.
  void SetStatus(const char* pszText, int nPane = 0);
  void SetStatusId(UINT nId, int nPane = 0);
  // A text with the group's name (%s), cut to the text buffer.
  void SetGroupStatus(UINT nId, CGroupEntry* pEntry);
  void ClearStatus();
  void DoneStatus();
  // The gauge shows how much of the queue's batch is done.
  void ShowProgress(CNewsTaskQueue* pQueue);

  BOOL IsListingRunning() const { return m_bListDownloadRunning; }

  // CNewsWindowLinks: the searches of the Find dialogs.
  BOOL FindNewsGroup(const CString& strText, BOOL bSubscribe, BOOL bFirst) override;
  BOOL FindTopic(const CString& strText, BOOL bCaseSensitive, BOOL bMark, int nMarking, BOOL bFirst) override;
  void OnFindDialogGone(UINT nTemplate) override;

  // Commands go to the menu's handlers (news/NewsCommands.h) first.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CNewsCommands& GetCommands() { return m_commands; }

  BOOL LoadToolbar() override;
  void ApplyToolTips() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int nCmdShow = -1) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

 protected:
  void KeepPanesUsable() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnWinIniChange(LPCTSTR lpszSection);

  // The queues' reports.
  afx_msg LRESULT OnNewsStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNewsReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefused(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNewGroupsDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGroupOk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGroupFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHeadersFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFileDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGroupSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnArticleDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnArticleFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDisconnected(WPARAM wParam, LPARAM lParam);

  afx_msg void OnGetAllGroups();
  afx_msg void OnGetNewGroups();
  afx_msg void OnStopAll();
  afx_msg void OnUpdateListing(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStopAll(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  friend class CNewsCommands;

  // The queue of a report, when it is one of this window's.
  CNewsTaskQueue* ReportQueue(LPARAM lParam) const;
  BOOL InPool(const CNewsTaskQueue* pQueue) const;
  // A group header failure: the GROUP or XOVER task ends, the group may be
  // asked again.
  void EndGroupTask(CNewsTaskQueue* pQueue, UINT nStatusId);
  // After the server's GROUP reply (and the numbering check of new
  // headers): the range to fetch, asked of the document in mode
  // modeNewHeaders, and its XOVER at the head of the queue; or the word
  // that nothing is new. Runs the queue's next task.
  // nAnswered: the count the user answered the Header Range box with
  // before in this fetch (0: not asked yet).
  void FetchGroupHeaders(CNewsTaskQueue* pQueue, CGroupEntry* pEntry, DWORD nMode, DWORD nCount, DWORD nFirst,
                         DWORD nLast, DWORD nAnswered = 0);
  // After a numbering check's rows (or its refusal), or a fetch the merge
  // left to a check's verdict: the next range the check asks, or the fetch,
  // for the GROUP reply the task carries on.
  void ContinueAfterCheck(CNewsTaskQueue* pQueue, const CNewsTask& task);
  // The groups' rows changed: this window's group pane redraws them and
  // the other windows are told.
  void ShowGroupsChanged(const CMapStringToPtr& names);
  void ShowGroupChanged(CGroupEntry* pEntry);
  // The steps after a new group list was written: every window stops and
  // lets its group go, the list is saved and loaded again, and each window
  // takes the group it was reading again when the new list holds it.
  void ReloadGroupList(BOOL bNewGroups, CSortedStringList* pList);
  void ClearListingFlags();
  // Gives up what the pool's tasks hold (the first step of stopping).
  void ReleaseQueuedWork();
  // Gives up what one queue's tasks hold.
  void ReleaseQueueWork(CNewsTaskQueue* pQueue);
  // A queue whose connection is gone leaves the pool, giving up what its
  // tasks hold; the next task makes a new one.
  void EndQueue(CNewsTaskQueue* pQueue);
  // The window went (or is going) while a question's box ran its loop
  // under a CWndHandlerScope; a wait for the login asks its CLoginWait.
  BOOL IsGone() const { return !m_hWnd || IsDeletePending(); }

  CMinPaneSplitterWnd m_wndOuter;
  CMinPaneSplitterWnd m_wndInner;
  CGaugeBar m_wndStatusBar;
  CToolBar m_wndToolBar;
  CArticleHeaderView* m_pHeaderView = nullptr;
  CNewsView* m_pArticleView = nullptr;
  CNewsGroupView* m_pGroupView = nullptr;
  CGroupEntry* m_pCurrentGroup = nullptr;
  // The group being read while a reload of the group list runs, and its
  // selected article (0 for none).
  CString m_strKeptGroup;
  DWORD m_nKeptArticle = 0;
  BOOL m_bListDownloadRunning = FALSE;
  CWnd* m_pGroupFindDlg = nullptr;
  CWnd* m_pHeaderFindDlg = nullptr;
  CNewsCommands m_commands{this};
  // In order of creation; owned.
  std::vector<CNewsTaskQueue*> m_queues;
  std::unique_ptr<char[]> m_pszText;
  // One stop at a time, over all news windows.
  static BOOL s_bStopping;
};
