#pragma once
// COutboxMDIChildWnd: the outbox window's frame. Its bar (dialog 718) sends
// the selected posting or all of them, deletes one, or closes the window.
// A posting run connects to the news server over a task queue of its own
// and posts each item as one or more articles, one POST exchange each; an
// item leaves the outbox, with its files, once every article was accepted.
// When the last item of a run is posted the window closes.
//
// A run that fails keeps what the server has already accepted of an item:
// the next run posts that item from its first article not yet accepted.
// New items handed over while a run goes on join it.

#include <memory>

#include "controls/GaugeBar.h"
#include "platform/core/List.h"
#include "platform/ui/Bars.h"
#include "shell/QVMDIChildWnd.h"

class CNewsOutBoxItem;
class CNewsTaskQueue;
class COutboxDoc;
class COutboxView;

// Posted to the outbox frame: wParam the index of the item to post.
#define WM_OUTBOX_POST_ITEM 0x4DB

// The bar (dialog 718) and its commands.
enum : UINT {
  IDD_OUTBOX_BAR = 718,
  ID_OUTBOX_DELETE = 1043,
  ID_OUTBOX_CLOSE = 1044,
  ID_OUTBOX_SEND = 1045,
  ID_OUTBOX_SEND_ALL = 1046,
  ID_OUTBOX_EXIT = 33515,
};

// The status bar of the post and outbox windows: two panes, the second a
// gauge. FALSE when it cannot be made.
BOOL CreateNewsGaugeBar(CFrameWnd* pFrame, CGaugeBar& bar);
// A status text for a window with a gauge bar: into the pane when the bar
// has panes, else pane 0's text into the main window's status bar. 1 for
// a null text, else 0.
LRESULT ShowNewsStatus(CGaugeBar& bar, int nPane, const char* pszText);

class COutboxMDIChildWnd : public CQVMDIChildWnd {
  DECLARE_DYNCREATE(COutboxMDIChildWnd)

 public:
  COutboxMDIChildWnd();
  ~COutboxMDIChildWnd() override;

  // The frame of the document's first view, or null.
  static COutboxMDIChildWnd* FromDoc(CDocument* pDoc);

  COutboxDoc* GetOutboxDoc() const;
  COutboxView* GetView() const;
  // Starts a run over the run list (filled by the caller).
  void StartPosting();
  // A run is connecting or posting.
  BOOL IsPosting() const { return m_pQueue != nullptr; }
  CNewsTaskQueue* GetQueue() const { return m_pQueue.get(); }
  CObList& GetRunItems() { return m_runItems; }
  CGaugeBar& GetStatusBar() { return m_wndStatusBar; }
  CDialogBar& GetBar() { return m_wndDlgBar; }

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnSend();
  afx_msg void OnSendAll();
  afx_msg void OnDelete();
  afx_msg void OnCloseCommand();
  afx_msg void OnExit();
  afx_msg void OnUpdateNeedItems(CCmdUI* pCmdUI);
  afx_msg LRESULT OnPostItem(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNewsStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNewsReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPostGo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPostOk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPostRefused(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPostFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefused(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void SetStatus(const char* pszText, int nPane = 0);
  void SetStatusId(UINT nID);
  void SetGauge(int nPercent);
  CNewsOutBoxItem* CurrentItem() const;
  // Starts the item at the current position: its first article not yet
  // accepted, with a POST task.
  void StartItem();
  void QueuePost();
  void DeleteQueue();
  // Adds the items not yet in the run list to it.
  void JoinRun(const CObList& items);

  CGaugeBar m_wndStatusBar;
  CDialogBar m_wndDlgBar;
  // The run's connection; null when no run is active.
  std::unique_ptr<CNewsTaskQueue> m_pQueue;
  // The items of the run, in order; the document owns them.
  CObList m_runItems;
  POSITION m_current = nullptr;
  int m_nIndex = 0;
  int m_nTotal = 0;
  // The run waits: a POST task could not be queued.
  BOOL m_bStalled = FALSE;
};
