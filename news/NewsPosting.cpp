// The outbox window's posting run: a connection of its own, one POST
// exchange per article, the items leaving the outbox as they are done.

#include <memory>
#include <new>

#include "net/Dialer.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "net/NntpMessages.h"
#include "news/NewsTask.h"
#include "news/NewsText.h"
#include "news/OutboxDoc.h"
#include "news/OutboxMDIChildWnd.h"
#include "news/PostNewsStrings.h"
#include "news/PostNewsText.h"
#include "news/store/NewsOutBoxItem.h"
#include "news/store/NewsStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"

// SendMessage waits for the handler to return, so the text pointer only has to live for the call,
// and a temporary CString from a caller is enough.
void COutboxMDIChildWnd::SetStatus(const char* pszText, int nPane) {
  SendMessage(WM_NEWS_STATUS, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(pszText));
}

void COutboxMDIChildWnd::SetStatusId(UINT nID) { SetStatus(AfxLoadString(nID)); }

// Does nothing until the status bar window exists, and nothing after it is gone, so it can be
// called at any stage of the run.
void COutboxMDIChildWnd::SetGauge(int nPercent) {
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPercent(nPercent);
}

// Clearing m_bStalled here means a new run never starts out marked stalled by an AddTask failure
// in an earlier one.
void COutboxMDIChildWnd::DeleteQueue() {
  if (m_pQueue) {
    m_pQueue->RemoveHeadTask();
    // From inside one of the queue's own reports the deletion waits until
    // the report returns.
    m_pQueue.reset();
  }
  m_bStalled = FALSE;
}

// Null when no item is in progress, or when the run has passed its last item.
CNewsOutBoxItem* COutboxMDIChildWnd::CurrentItem() const {
  return m_current ? static_cast<CNewsOutBoxItem*>(m_runItems.GetAt(m_current)) : nullptr;
}

// The queue stays in the local pQueue until the connection is made, so every failure path destroys
// it and leaves m_pQueue null, which makes the post handlers ignore any message. Posting itself
// begins in OnNewsReady, not here.
void COutboxMDIChildWnd::StartPosting() {
  m_nIndex = 0;
  m_nTotal = 0;
  m_current = nullptr;
  DeleteQueue();
  std::unique_ptr<CNewsTaskQueue> pQueue;
  try {
    pQueue = std::make_unique<CNewsTaskQueue>(this, "Post Article(s)");
  } catch (const std::bad_alloc&) {
    AfxMessageBox(IDS_POSTING_CANNOT_POST, MB_OK | MB_ICONSTOP);
    return;
  }
  CSuiteAppBase* pApp = GetSuiteApp();
  BOOL bConnected = FALSE;
  {
    // When the window was closed during the login wait, the function returns without a message
    // box.
    CLoginWait wait(*this);
    bConnected = pApp && pApp->EnsureConnected();
    if (wait.WindowClosed()) return;
  }
  if (!bConnected || g_NntpHost.IsEmpty() || !pQueue->Connect(g_NntpHost, g_NntpPort)) {
    AfxMessageBox(IDS_POSTING_CANNOT_CONNECT, MB_OK | MB_ICONSTOP);
    return;
  }
  m_pQueue = std::move(pQueue);
}

// Example: a text body with three parts gives m_nTotal 4, and an accepted count of 2 resumes at
// article 2, the second part. A count at or past the total starts the item again from 0.
void COutboxMDIChildWnd::StartItem() {
  CNewsOutBoxItem* pItem = CurrentItem();
  if (!pItem) return;
  m_nTotal = pItem->GetArticleCount();
  // Articles the server took in an earlier run are not posted again.
  m_nIndex = pItem->GetAcceptedCount();
  if (m_nIndex >= m_nTotal) m_nIndex = 0;
  SetStatusId(IDS_POSTING_CONTACTING);
  QueuePost();
}

// If the task cannot be added, the run stalls with the connection still open and no article is
// sent. Otherwise running the task leads to OnPostGo, which writes the article.
void COutboxMDIChildWnd::QueuePost() {
  if (!m_pQueue) return;
  if (!m_pQueue->AddTask(CNewsTask::typePost, FALSE)) {
    SetStatusId(IDS_POSTING_FAILED_STATUS);
    m_bStalled = TRUE;
    return;
  }
  m_pQueue->RunHeadTask();
}

// Each run starts at the head of m_runItems; with an empty list the window only shows that it is
// online.
LRESULT COutboxMDIChildWnd::OnNewsReady(WPARAM, LPARAM) {
  SetStatusId(IDS_POSTING_ONLINE);
  if (m_runItems.IsEmpty()) return 0;
  m_current = m_runItems.GetHeadPosition();
  StartItem();
  return 0;
}

// The status counts from 1: m_nIndex 0 of 4 shows "1 of 4". The article goes out between
// BeginArticle and EndArticle.
LRESULT COutboxMDIChildWnd::OnPostGo(WPARAM, LPARAM) {
  CNewsOutBoxItem* pItem = CurrentItem();
  if (!m_pQueue || !pItem) return 0;
  CString status;
  if (m_nTotal > 0)
    status.Format(AfxLoadString(IDS_POSTING_MESSAGE_OF).c_str(), m_nIndex + 1, m_nTotal);
  else
    status = AfxLoadString(IDS_POSTING_MESSAGE);
  SetStatus(status);
  m_pQueue->RemoveHeadTask();

  CSuiteAppBase* pApp = GetSuiteApp();
  CDialer* pDialer = pApp ? pApp->GetDialer() : nullptr;
  const CString from = PostingFromValue(pDialer ? pDialer->m_strFullName : CString(),
                                        pApp ? pApp->m_strLoginName : CString(), g_MailDomain);
  char date[64] = {};
  FormatRfc822Date(date);
  m_pQueue->BeginArticle();
  if (!WritePostingArticle(*m_pQueue, *pItem, m_nIndex, from, date)) {
    // Half an article must not reach the server: the connection goes, and
    // the item stays as it is.
    CString text;
    text.Format(AfxLoadString(IDS_POSTING_CANNOT_READ_FILE).c_str(), pItem->GetArticleFile(m_nIndex).c_str());
    DeleteQueue();
    SetGauge(0);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return 0;
  }
  m_pQueue->EndArticle();
  return 0;
}

// With more articles left, the accepted count is recorded so that a later run resumes after them.
// The gauge is the share done: 1 of 4 gives 25.
LRESULT COutboxMDIChildWnd::OnPostOk(WPARAM, LPARAM) {
  CNewsOutBoxItem* pItem = CurrentItem();
  if (!m_pQueue || !pItem) return 0;
  ++m_nIndex;
  if (m_nIndex < m_nTotal) {
    pItem->SetAcceptedCount(m_nIndex);
    CString status;
    status.Format(AfxLoadString(IDS_POSTING_MESSAGE_DONE).c_str(), m_nIndex, m_nTotal);
    SetStatus(status);
    SetGauge(m_nIndex * 100 / m_nTotal);
    QueuePost();
    return 0;
  }
  SetStatusId(IDS_POSTING_COMPLETED);
  // The next position is taken before RemoveAt, because the removed position cannot be stepped
  // from afterwards.
  POSITION next = m_current;
  m_runItems.GetNext(next);
  m_runItems.RemoveAt(m_current);
  m_current = next;
  // The document deletes the item, so pItem is not used after this line.
  if (COutboxDoc* pDoc = GetOutboxDoc()) pDoc->DeleteItem(pItem);
  SetGauge(0);
  // After the last item the window closes itself.
  if (!m_current) {
    PostMessage(WM_CLOSE);
    return 0;
  }
  StartItem();
  return 0;
}

namespace {

// The server's own words, when it gave any: a refusal for good (no such
// group, a moderated group) is mended by the user, not by trying again.
CString ServerReply(LPARAM lParam) {
  // lParam may be null, or a report without text; both give an empty string.
  auto* pReport = reinterpret_cast<CNntpReport*>(lParam);
  const char* pszLine = pReport ? static_cast<const char*>(pReport->pData) : nullptr;
  CString line = pszLine ? pszLine : "";
  line.Trim();
  return line;
}

// An empty reply falls back to the fixed message; otherwise the server's line is shown inside
// IDS_POSTING_REFUSED_REPLY.
void ShowRefusal(UINT nFallbackId, const CString& strReply) {
  if (strReply.IsEmpty()) {
    AfxMessageBox(nFallbackId, MB_OK | MB_ICONSTOP);
    return;
  }
  CString text;
  AfxFormatString1(text, IDS_POSTING_REFUSED_REPLY, strReply);
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

}  // namespace

// The reply is copied before DeleteQueue, which may release the report it came from.
LRESULT COutboxMDIChildWnd::OnPostRefused(WPARAM, LPARAM lParam) {
  const CString reply = ServerReply(lParam);
  DeleteQueue();
  ShowRefusal(IDS_NNTP_POSTING_NOT_ALLOWED, reply);
  return 1;
}

LRESULT COutboxMDIChildWnd::OnPostFailed(WPARAM, LPARAM lParam) {
  const CString reply = ServerReply(lParam);
  DeleteQueue();
  SetGauge(0);
  SetStatus("");
  ShowRefusal(IDS_POSTING_FAILED, reply);
  return 1;
}

LRESULT COutboxMDIChildWnd::OnConnectFailed(WPARAM, LPARAM) {
  DeleteQueue();
  SetStatusId(IDS_NEWS_CANNOT_CONNECT);
  AfxMessageBox(IDS_NEWS_CANNOT_CONNECT, MB_OK);
  return 0;
}

LRESULT COutboxMDIChildWnd::OnRefused(WPARAM, LPARAM) {
  DeleteQueue();
  SetStatusId(IDS_NEWS_CONNECTION_DENIED);
  AfxMessageBox(IDS_NEWS_CONNECTION_DENIED_BOX, MB_OK);
  return 0;
}
