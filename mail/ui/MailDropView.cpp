/*
 * The folder tree lives in the reader's folder pane, and the mail jobs started from it are run
 * here: POP3 fetches of new or selected mail, deletes on the server, and sending the Outbox over
 * SMTP. Each job reports back by a message whose lParam is the job's request. ServerOfRequest and
 * IsSmtpRequest match that value against the live clients, so a report from a client that is
 * already gone is dropped. A fetch report files the messages through the mail filter, gathers the
 * messages left on the server for one box, and starts the next server's fetch until the document
 * has no more. The view also keeps the message to select after a move or delete, and the folder a
 * Find began in.
 */
#include "mail/ui/MailDropView.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "mail/store/MailFilter.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/PopRequest.h"
#include "mail/store/StoreFiles.h"
#include "mail/ui/CopyMailDlg.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "net/MailMessages.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "net/PopStore.h"
#include "net/SmtpClient.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CMailDropView, CView)

BEGIN_MESSAGE_MAP(CMailDropView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(WM_MAIL_REFRESH, OnMailRefresh)
ON_MESSAGE(WM_POP_NEWMAIL_DONE, OnNewMailDone)
ON_MESSAGE(WM_POP_NEWMAIL_FAILED, OnNewMailFailed)
ON_MESSAGE(WM_POP_SELECTED_DONE, OnSelectedDone)
ON_MESSAGE(WM_POP_SELECTED_FAILED, OnSelectedFailed)
ON_MESSAGE(WM_POP_DELETE_DONE, OnDeleteDone)
ON_MESSAGE(WM_POP_DELETE_FAILED, OnDeleteFailed)
ON_MESSAGE(WM_MAILMSG_UPDATE, OnMailMsgUpdate)
ON_MESSAGE(WM_SMTP_SEND_DONE, OnSendDone)
ON_MESSAGE(WM_SMTP_SEND_FAILED, OnSendFailed)
ON_MESSAGE(WM_MAIL_PROGRESS, OnMailProgress)
ON_MESSAGE(WM_SET_POP_CLIENT, OnSetPopClient)
END_MESSAGE_MAP()

namespace {

constexpr UINT kTreeId = 100;
// The status bar's picture of no new mail.
constexpr UINT kNoMailBitmap = 215;

bool IsServer(const CMailFolder* pFolder) { return pFolder && pFolder->IsKindOf(RUNTIME_CLASS(CPopServer)); }

// A server's reply as a message box shows it: control characters as blanks,
// and not more than a line or two.
CString ShownReply(const CString& reply) {
  // Example: the reply "-ERR bad" followed by CR LF shows as "-ERR bad" followed by two blanks. A
  // longer reply is first cut to 200 characters.
  constexpr int kMaxShown = 200;
  CString text = reply.Left(kMaxShown);
  for (int i = 0; i < text.GetLength(); ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F) text.SetAt(i, ' ');
  return text;
}

// The socket's own words after a failure's text ("Connection refused."),
// when a socket error caused it: the client shows none itself.
CString WithSocketError(const CString& text, const CPop3Client& client) {
  // When the socket saw no error, the failure text stands alone.
  if (client.GetSocketError() == 0) return text;
  return text + "\n" + client.GetErrorText(client.GetSocketError());
}

// What the user is told when a fetch fails: the cause, and only a refused
// login speaks of the username and password.
CString FetchFailureText(const CPop3Client& client) {
  using Failure = CPop3Client::Failure;
  CString server = client.GetServerName();
  CString text;
  switch (client.GetFailure()) {
    case Failure::LoginRefused:
      // This case and CannotStore use texts that carry no server name; every other cause names the
      // server.
      return AfxLoadString(IDS_MAIL_READ_FAILED);
    case Failure::NoReply:
      // The reply timeout is divided by 1000 before it is shown, so 60000 shows as "60".
      AfxFormatString2(text, IDS_MAIL_READ_NO_REPLY, server,
                       std::to_string(CClient::GetReplyTimeout() / 1000).c_str());
      return text;
    case Failure::ConnectionClosed:
      AfxFormatString1(text, IDS_MAIL_READ_CLOSED, server);
      return WithSocketError(text, client);
    case Failure::ServerError:
      AfxFormatString2(text, IDS_MAIL_READ_REFUSED, server, ShownReply(client.GetServerText()));
      return text;
    case Failure::ReplyTooLarge:
      AfxFormatString1(text, IDS_MAIL_READ_TOO_LARGE, server);
      return text;
    case Failure::BadReply:
      AfxFormatString1(text, IDS_MAIL_READ_BAD_REPLY, server);
      return text;
    case Failure::CannotConnect:
      AfxFormatString1(text, IDS_MAIL_READ_CANNOT_CONNECT, server);
      return WithSocketError(text, client);
    case Failure::CannotStore:
      return AfxLoadString(IDS_MAIL_READ_CANNOT_STORE);
    case Failure::None:
      break;
  }
  // Failure::None, and any value the switch does not return for, gets the plain failure text.
  return AfxLoadString(IDS_MAIL_READ_FAILED_PLAIN);
}

// The failure of a job that tells no failure of its own but a broken
// connection's (the socket's words, which the client no longer shows);
// empty for other failures.
CString SocketFailureText(const CPop3Client& client) {
  // The text is empty when the socket saw no error, and then the callers open no box.
  return client.GetSocketError() != 0 ? FetchFailureText(client) : CString();
}

// What the user is told of a message left on the server.
CString LeftOnServerLine(const CPop3Client::LeftOnServer& msg) {
  using Why = CPop3Client::LeftOnServer::Why;
  std::string number = std::to_string(msg.number);
  std::string listed = std::to_string(msg.listed);
  CString line;
  switch (msg.why) {
    case Why::RunOn:
      AfxFormatString2(line, IDS_MAIL_MESSAGE_RAN_ON, number.c_str(), listed.c_str());
      return line;
    case Why::Stalled:
      AfxFormatString2(line, IDS_MAIL_MESSAGE_STALLED, number.c_str(),
                       std::to_string(CClient::GetReplyTimeout() / 1000).c_str());
      return line;
    case Why::Refused:
      AfxFormatString2(line, IDS_MAIL_MESSAGE_REFUSED, number.c_str(), ShownReply(msg.reply));
      return line;
    case Why::HeaderStalled:
      AfxFormatString2(line, IDS_MAIL_HEADER_STALLED, number.c_str(),
                       std::to_string(CClient::GetReplyTimeout() / 1000).c_str());
      return line;
    case Why::Stopped:
      AfxFormatString1(line, IDS_MAIL_MESSAGE_STOPPED, number.c_str());
      return line;
    case Why::RunOnBefore:
      AfxFormatString2(line, IDS_MAIL_MESSAGE_RAN_ON_BEFORE, number.c_str(), listed.c_str());
      return line;
    case Why::StalledBefore:
      AfxFormatString1(line, IDS_MAIL_MESSAGE_STALLED_BEFORE, number.c_str());
      return line;
    case Why::RefusedBefore:
      AfxFormatString1(line, IDS_MAIL_MESSAGE_REFUSED_BEFORE, number.c_str());
      return line;
    case Why::StoppedBefore:
      AfxFormatString1(line, IDS_MAIL_MESSAGE_STOPPED_BEFORE, number.c_str());
      return line;
    case Why::TooLarge:
    case Why::Grew:
      break;
  }
  // TooLarge and Grew share this text choice. When passed is 0 or at least the limit, the
  // too-large text shows the limit shifted right by 20, so 10485760 shows as 10. Otherwise the
  // grew text shows the listed size.
  if (msg.passed == 0 || msg.passed >= CPop3Client::s_nMaxMessage)
    AfxFormatString2(line, IDS_MAIL_MESSAGE_TOO_LARGE, number.c_str(),
                     std::to_string(CPop3Client::s_nMaxMessage >> 20).c_str());
  else
    AfxFormatString2(line, IDS_MAIL_MESSAGE_GREW, number.c_str(), listed.c_str());
  return line;
}

// A box lists this many messages left on the server, then how many more:
// one paragraph each would run off the screen.
constexpr size_t kMaxLeftOnServerShown = 5;

}  // namespace

// The tree learns its pane before it is created, so its handlers can reach the frame through it.
CMailDropView::CMailDropView() { m_wndTree.SetPane(this); }

CMailDropView::~CMailDropView() = default;

CGetMailDoc* CMailDropView::GetMailDoc() const { return dynamic_cast<CGetMailDoc*>(GetDocument()); }

// ---------------------------------------------------------------------------
// Window

int CMailDropView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // The 10x10 size at creation is replaced by OnSize. If the tree cannot be created, creating the
  // view fails as well.
  if (!m_wndTree.Create(GetSafeHwnd(), 1, 1, 10, 10, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, kTreeId,
                        0))
    return -1;
  m_wndTree.InitControl();
  m_wndTree.SetFocus();
  return 0;
}

void CMailDropView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // The tree sits inside a 1-pixel border, and below a width of 80 it is kept 78 wide. Example: cx
  // 300 and cy 200 give 298 by 198, and a cy under 2 gives a height of 0.
  if (m_wndTree.GetSafeHwnd()) m_wndTree.MoveWindow(1, 1, cx < 80 ? 78 : cx - 2, std::max(0, cy - 2));
}

void CMailDropView::OnSetFocus(CWnd*) {
  if (m_wndTree.GetSafeHwnd()) m_wndTree.SetFocus();
  // The folders' title goes to status pane 2.
  SetStatusText(AfxLoadString(IDS_MAIL_FOLDERS), 2);
}

void CMailDropView::OnDestroy() {
  // The sessions end without a report: the clients go, through their
  // folders for POP3.
  if (CGetMailDoc* pDoc = GetMailDoc()) {
    std::vector<CMailFolder*> folders;
    pDoc->GetFolders(folders);
    for (CMailFolder* pFolder : folders) {
      if (!IsServer(pFolder)) continue;
      CPop3Client* pClient = GetPopClient(static_cast<CPopServer*>(pFolder));
      // Only clients whose request names this view are closed; jobs of another window go on
      // running.
      if (pClient && pClient->GetRequest() && pClient->GetRequest()->window == this)
        ClosePopClient(static_cast<CPopServer*>(pFolder));
    }
  }
  // m_pPopClient is only the pointer that OnSetPopClient stored; it is cleared here, not deleted.
  m_pPopClient = nullptr;
  // The SMTP client is owned by the view and is freed here.
  m_pSmtpClient.reset();
  CView::OnDestroy();
}

void CMailDropView::OnInitialUpdate() {
  // The frame is looked up once the view sits in it; OnUpdate does the same if this has not run
  // yet.
  m_pFrame = dynamic_cast<CGetMailMDIChildWnd*>(GetParentFrame());
  m_wndTree.SetDocument(GetMailDoc());
}

void CMailDropView::OnUpdate(CView*, LPARAM, CObject*) {
  if (!m_pFrame) m_pFrame = dynamic_cast<CGetMailMDIChildWnd*>(GetParentFrame());
  m_wndTree.SetDocument(GetMailDoc());
}

// ---------------------------------------------------------------------------
// Selection and the message list

CMailFolder* CMailDropView::GetSelectedFolder(int nKind, BOOL bShowMessage) {
  // Kind 2 returns whatever the tree gives, even null, without a box. Kind 0 accepts only a POP3
  // server folder, and any other kind accepts any folder. The user is told what to select only
  // when the wanted kind is missing and bShowMessage is set.
  CMailFolder* pFolder = m_wndTree.GetSelectedFolder();
  bool ok = pFolder && (nKind != 0 || IsServer(pFolder));
  if (nKind == 2) return pFolder;
  if (ok) return pFolder;
  if (bShowMessage)
    AfxMessageBox(nKind == 0 ? IDS_MAIL_SELECT_INBOX : IDS_MAIL_SELECT_ANY_FOLDER,
                  MB_OK | MB_ICONINFORMATION);
  return nullptr;
}

// This form asks the tree quietly and accepts any folder.
CMailFolder* CMailDropView::GetSelectedFolder() { return m_wndTree.GetSelectedFolderQuiet(); }

void CMailDropView::FillAndSelect(const char* name) { m_wndTree.FillAndSelect(GetMailDoc(), name); }

void CMailDropView::SetStatusText(const char* pszText, int nPane) {
  CWnd* pFrame = m_pFrame ? m_pFrame : GetParentFrame();
  // The message is sent, not posted, so pszText only has to live for the length of the call.
  if (pFrame) pFrame->SendMessage(WM_MAIL_STATUSTEXT, nPane, reinterpret_cast<LPARAM>(pszText));
}

void CMailDropView::ShowStatus(UINT nId) { SetStatusText(AfxLoadString(nId), 0); }

void CMailDropView::RefreshMessageList(int keepCurrent) {
  CMailFolder* pFolder = GetSelectedFolder(2, FALSE);
  if (!pFolder) return;
  CMailHeaderView* pList = m_pFrame ? m_pFrame->GetHeaderView() : nullptr;
  // With keepCurrent, the message in the list's selected row is kept in m_pNextCurrent for the
  // refill that follows.
  if (keepCurrent && pList) {
    CMailListCtrl& list = pList->GetListCtrl();
    if (CMailMsg* pMsg = list.GetRowMessage(list.GetSelectedIndex())) m_pNextCurrent = pMsg;
  }
  m_wndTree.ShowFolder(pFolder);
  m_wndTree.SetFocus();
}

void CMailDropView::ReloadMailbox() {
  CGetMailDoc* pDoc = GetMailDoc();
  if (!pDoc) return;
  // These cached pointers point into the mailbox about to close, so they are dropped before it
  // closes.
  m_pNextCurrent = nullptr;
  m_pFindFolder = nullptr;
  m_pPopFolder = nullptr;
  pDoc->CloseMailbox();
  pDoc->OpenMailbox();
  m_wndTree.SetDocument(pDoc);
  m_wndTree.SetFocus();
  RefreshMessageList(TRUE);
}

CMailMsg* CMailDropView::TakeNextCurrentMessage() {
  // The message is handed over and cleared, so each remembered message is used only once.
  CMailMsg* pMsg = m_pNextCurrent;
  m_pNextCurrent = nullptr;
  return pMsg;
}

CMailMsg* CMailDropView::SelectNeighbour(CMailFolder* pFolder, CMailMsg* pMsg, BOOL bKeep) {
  // With bKeep, pMsg itself stays as the next current message.
  if (bKeep) return m_pNextCurrent = pMsg;
  m_pNextCurrent = nullptr;
  CMailMsg* pPrevious = nullptr;
  // Otherwise the message after pMsg is chosen, or the one before it when pMsg is last. Example:
  // with A, B, C, removing B gives C and removing C gives B; a pMsg that is not in the folder
  // gives null.
  int pos = pFolder->GetFirstMsgPos();
  while (CMailMsg* p = pFolder->GetNextMsg(pos)) {
    if (p == pMsg) {
      m_pNextCurrent = pFolder->GetNextMsg(pos);
      if (!m_pNextCurrent) m_pNextCurrent = pPrevious;
      break;
    }
    pPrevious = p;
  }
  return m_pNextCurrent;
}

void CMailDropView::SetNextCurrentMessage(CMailFolder* pFolder, CStringList& ids) {
  // The choice is the first unlisted message after the last listed one, else the message just
  // before the first listed one. Example: with A B C D E, the ids of B and D give E, the ids of D
  // and E give C, and all five give null.
  m_pNextCurrent = nullptr;
  if (!pFolder) return;
  auto listed = [&ids](const CMailMsg* pMsg) { return ids.Find(pMsg->id) != nullptr; };
  std::vector<CMailMsg*> order;
  int pos = pFolder->GetFirstMsgPos();
  while (CMailMsg* p = pFolder->GetNextMsg(pos)) order.push_back(p);
  int lastListed = -1, firstListed = -1;
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    if (listed(order[i])) {
      if (firstListed < 0) firstListed = i;
      lastListed = i;
    }
  if (lastListed < 0) return;
  for (int i = lastListed + 1; i < static_cast<int>(order.size()); ++i)
    if (!listed(order[i])) {
      m_pNextCurrent = order[i];
      return;
    }
  if (firstListed > 0) m_pNextCurrent = order[firstListed - 1];
}

// ---------------------------------------------------------------------------
// Jobs

CPop3Client* CMailDropView::GetRunningPopClient() const {
  CGetMailDoc* pDoc = GetMailDoc();
  if (!pDoc) return nullptr;
  std::vector<CMailFolder*> folders;
  pDoc->GetFolders(folders);
  for (CMailFolder* pFolder : folders) {
    if (!IsServer(pFolder)) continue;
    CPop3Client* pClient = GetPopClient(static_cast<CPopServer*>(pFolder));
    // A client counts as running for this view only while its request names this view.
    if (pClient && pClient->GetRequest() && pClient->GetRequest()->window == this) return pClient;
  }
  return nullptr;
}

CPopServer* CMailDropView::ServerOfRequest(LPARAM lParam) const {
  CGetMailDoc* pDoc = GetMailDoc();
  if (!pDoc || !lParam) return nullptr;
  std::vector<CMailFolder*> folders;
  pDoc->GetFolders(folders);
  for (CMailFolder* pFolder : folders) {
    if (!IsServer(pFolder)) continue;
    auto* pServer = static_cast<CPopServer*>(pFolder);
    CPop3Client* pClient = GetPopClient(pServer);
    // The request's address identifies the job, and every report carries it in lParam.
    if (pClient && reinterpret_cast<LPARAM>(pClient->GetRequest()) == lParam) return pServer;
  }
  return nullptr;
}

BOOL CMailDropView::IsSmtpRequest(LPARAM lParam) const {
  return m_pSmtpClient && lParam && reinterpret_cast<LPARAM>(m_pSmtpClient->GetRequest()) == lParam;
}

BOOL CMailDropView::StartPopSession(CPopServer* pFolder, int nJob, CStringList* pIds) {
  // This forwards to the global StartPopSession, with this view as the window that gets the
  // reports.
  return ::StartPopSession(pFolder, this, nJob, pIds);
}

LRESULT CMailDropView::OnSetPopClient(WPARAM, LPARAM lParam) {
  // The client is only remembered here; the view neither frees nor checks it.
  m_pPopClient = reinterpret_cast<CPop3Client*>(lParam);
  return 0;
}

LRESULT CMailDropView::OnMailProgress(WPARAM wParam, LPARAM lParam) {
  // Progress is passed on to the frame, whose status bar holds the gauge.
  if (m_pFrame) m_pFrame->SendMessage(WM_MAIL_PROGRESS, wParam, lParam);
  return 0;
}

void CMailDropView::SetBusy(int nBusy) {
  if (m_pFrame) m_pFrame->SetBusy(nBusy);
}

void CMailDropView::ClearBusyWhenIdle() {
  // Busy is cleared only when no fetch of this view is running on any server folder.
  if (!GetRunningPopClient()) SetBusy(0);
}

void CMailDropView::GetNewMail() {
  CGetMailDoc* pDoc = GetMailDoc();
  // A second Get is ignored while a fetch of this view runs.
  if (!pDoc || GetRunningPopClient()) return;
  // The stop flag and the left-on-server tally start fresh for the whole walk over the servers.
  m_bStopping = FALSE;
  m_leftOnServer.clear();
  m_nNotReached = 0;
  ShowStatus(IDS_MAIL_GETTING_NEW_MAIL);
  // OnNewMailDone calls this again with FALSE after each server, until the walk reports no more.
  switch (pDoc->StartNewMail(this, TRUE)) {
    // For these two results the job's own reports carry the walk on.
    case NewMailStart::Started:
    case NewMailStart::Closed:
      break;
    case NewMailStart::StartFailed:
      // EndNewMail(TRUE) ends the walk and shows the failure status.
      EndNewMail(TRUE);
      break;
    case NewMailStart::NotConnected:
      // The user declined the connection: the fetch did not happen.
      SetBusy(0);
      ShowStatus(IDS_MAIL_NEW_MAIL_FAILED);
      break;
    default:
      // Any other result only clears busy.
      SetBusy(0);
      break;
  }
}

BOOL CMailDropView::FilterNewMail(CPopServer* pServer) {
  const CMailSettings& settings = GetMailSettings();
  {
    CMailFilter filter(pServer);
    // When m_nAfterDownload is 0, the filter is told that the messages are deleted from the
    // server.
    filter.SetDeletedFromServer(settings.m_nAfterDownload == 0);
    filter.Run();
    // The filter lives in its own block, so it is destroyed before the server folder is emptied.
    // PaneClosed means the window closed while filtering, and nothing more may be touched.
    if (filter.PaneClosed()) return FALSE;
  }
  // The messages have left the server and are in their folders now.
  if (settings.m_nAfterDownload == 0) {
    pServer->DeleteAll();
    pServer->Save();
  }
  return TRUE;
}

LRESULT CMailDropView::OnNewMailDone(WPARAM, LPARAM lParam) {
  CPopServer* pServer = ServerOfRequest(lParam);
  if (!pServer) return 0;
  // The client is taken out of the server folder, so it is owned here and freed at reset.
  std::unique_ptr<CPop3Client> client = TakePopClient(pServer);
  NoteLeftOnServer(*client);
  // Nothing of the closed window is touched, its folders least of all.
  if (!FilterNewMail(pServer)) return 0;
  // Filed now: a later job may delete on the server without a fetch.
  client->RememberStoredNotDeleted();
  client.reset();
  CGetMailDoc* pDoc = GetMailDoc();
  // After Stop, no next server is started and the walk ends as NoMoreFolders.
  NewMailStart next = m_bStopping ? NewMailStart::NoMoreFolders : pDoc->StartNewMail(this, FALSE);
  if (next == NewMailStart::Started || next == NewMailStart::Closed) return 0;
  // Only StartFailed ends the walk as failed; any other result that reaches this line ends it
  // normally.
  EndNewMail(next == NewMailStart::StartFailed);
  return 0;
}

void CMailDropView::EndNewMail(BOOL bFailed) {
  RefreshMessageList(TRUE);
  // The message is posted, so OnMailRefresh runs after this report and stops the sessions once no
  // client of this view is running.
  PostMessage(WM_MAIL_REFRESH, 0, 0);
  CSuiteAppBase* pApp = GetSuiteApp();
  if (pApp && pApp->m_pNotifyWnd) {
    // The suite's status pane 1 goes back to the picture of no new mail.
    pApp->SetStatusPaneText(" ", 1);
    pApp->SetStatusPaneBitmap(kNoMailBitmap, 1);
  }
  ClearBusyWhenIdle();
  // A failure wins over a stop, and m_nNewMessages then picks between the done text and the
  // no-new-messages text.
  if (bFailed)
    ShowStatus(IDS_MAIL_NEW_MAIL_FAILED);
  else if (m_bStopping)
    ShowStatus(IDS_MAIL_GETTING_STOPPED);
  else
    ShowStatus(m_nNewMessages ? IDS_MAIL_NEW_MAIL_DONE : IDS_MAIL_NO_NEW_MESSAGES);
  m_bStopping = FALSE;
  TellLeftOnServer();
}

void CMailDropView::NoteLeftOnServer(const CPop3Client& client) {
  for (const CPop3Client::LeftOnServer& msg : client.GetLeftOnServer())
    m_leftOnServer.push_back(LeftOnServerLine(msg));
  m_nNotReached += static_cast<size_t>(client.GetNotReached());
}

CString CMailDropView::TakeLeftOnServerText() {
  CString text;
  // Example: 7 lines and 2 messages not reached give min(7, 5) = 5, less 1 for the more line, so 4
  // lines show and "more" is 7 − 4 + 2 = 5. With exactly 5 lines and none unreached, all 5 show
  // and there is no more line.
  size_t shown = std::min(m_leftOnServer.size(), kMaxLeftOnServerShown);
  // The line of how many more takes the place of one message's.
  if (m_leftOnServer.size() > kMaxLeftOnServerShown) --shown;
  for (size_t i = 0; i < shown; ++i) text += (i ? "\n" : "") + m_leftOnServer[i];
  // The messages a failed Get did not come to stay there too.
  size_t more = m_leftOnServer.size() - shown + m_nNotReached;
  if (more > 0) {
    CString line;
    AfxFormatString1(line, IDS_MAIL_MORE_LEFT_ON_SERVER, std::to_string(more).c_str());
    text += "\n" + line;
  }
  m_leftOnServer.clear();
  m_nNotReached = 0;
  return text;
}

void CMailDropView::TellLeftOnServer() {
  // No box opens when no message was left on the server.
  if (m_leftOnServer.empty()) return;
  AfxMessageBox(TakeLeftOnServerText(), MB_OK | MB_ICONINFORMATION);
}

LRESULT CMailDropView::OnNewMailFailed(WPARAM, LPARAM lParam) {
  CPopServer* pServer = ServerOfRequest(lParam);
  if (!pServer) return 0;
  // A failed connection reports here whatever the job was.
  std::unique_ptr<CPop3Client> client = TakePopClient(pServer);
  int nJob = client->GetJob();
  CString text = FetchFailureText(*client);
  NoteLeftOnServer(*client);
  if (nJob == CPop3Client::jobNewMail) {
    // What arrived before the failure is filed as on success, so that it
    // is not lost with the next fetch.
    if (!FilterNewMail(pServer)) return 0;
    client->RememberStoredNotDeleted();
    RefreshMessageList(TRUE);
  } else if (nJob == CPop3Client::jobDelete) {
    // After a failed delete the messages are still on the server, so the server folder's delete
    // marks are cleared.
    pServer->ClearServerDeleteMarks();
  }
  client.reset();
  ShowStatus(IDS_MAIL_NEW_MAIL_FAILED);
  // The left-on-server lines join the failure box rather than opening a second one.
  if (!m_leftOnServer.empty()) text += "\n\n" + TakeLeftOnServerText();
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  ClearBusyWhenIdle();
  // Unlike OnNewMailDone, a failure starts no next server, so the walk ends here.
  m_nNewMessages = 0;
  m_bStopping = FALSE;
  PostMessage(WM_MAIL_REFRESH, 0, 0);
  return 0;
}

LRESULT CMailDropView::OnMailRefresh(WPARAM, LPARAM) {
  // Every client of the walk was closed at its own report; a walk started
  // since then is left running.
  CGetMailDoc* pDoc = GetMailDoc();
  if (pDoc && !GetRunningPopClient()) pDoc->StopPopSessions();
  return 0;
}

LRESULT CMailDropView::OnSelectedDone(WPARAM, LPARAM lParam) {
  CPopServer* pServer = ServerOfRequest(lParam);
  if (!pServer) return 0;
  // The list is refilled only when this server's folder is on display.
  if (GetSelectedFolder(2, FALSE) == pServer) {
    m_wndTree.ShowFolder(pServer);
    m_wndTree.SetFocus();
  }
  ShowStatus(IDS_MAIL_SELECTED_DONE);
  // The client is reached through GetPopClient while the server still holds it, and it is closed
  // only after its lines are noted and its stored messages remembered.
  NoteLeftOnServer(*GetPopClient(pServer));
  // The messages stay in the server folder: filed as they were stored.
  GetPopClient(pServer)->RememberStoredNotDeleted();
  ClosePopClient(pServer);
  TellLeftOnServer();
  return 0;
}

LRESULT CMailDropView::OnSelectedFailed(WPARAM, LPARAM lParam) {
  CPopServer* pServer = ServerOfRequest(lParam);
  if (!pServer) return 0;
  ShowStatus(IDS_MAIL_SELECTED_FAILED);
  CString failure = SocketFailureText(*GetPopClient(pServer));
  NoteLeftOnServer(*GetPopClient(pServer));
  GetPopClient(pServer)->RememberStoredNotDeleted();
  ClosePopClient(pServer);
  if (!failure.IsEmpty()) AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
  TellLeftOnServer();
  return 0;
}

LRESULT CMailDropView::OnDeleteDone(WPARAM, LPARAM lParam) {
  CPopServer* pServer = ServerOfRequest(lParam);
  if (!pServer) return 0;
  CGetMailDoc* pDoc = GetMailDoc();
  CFolder* pInbox = pDoc->GetInbox();
  // Only when both Inbox and Trash exist do the Inbox messages marked deleted have their server
  // reference set to 0 and move to Trash.
  if (pInbox && pDoc->GetTrash()) {
    CStringList ids(10);
    if (pInbox->GetDeletedIds(ids)) {
      for (POSITION pos = ids.GetHeadPosition(); pos;)
        if (CMailMsg* pMsg = pInbox->FindMessage(ids.GetNext(pos))) pMsg->SetServerRef(0);
      pInbox->MoveDeletedTo(pDoc->GetTrash(), this);
    }
  }
  if (pInbox && pInbox == GetSelectedFolder(2, FALSE)) {
    m_wndTree.ShowFolder(pInbox);
    m_wndTree.SetFocus();
  }
  ShowStatus(IDS_MAIL_DELETE_DONE);
  ClosePopClient(pServer);
  // The server folder drops its marked messages after its client has been closed.
  pServer->DeleteMarked();
  ClearBusyWhenIdle();
  return 0;
}

LRESULT CMailDropView::OnDeleteFailed(WPARAM, LPARAM lParam) {
  CPopServer* pServer = ServerOfRequest(lParam);
  if (!pServer) return 0;
  ShowStatus(IDS_MAIL_DELETE_FAILED);
  CString failure = SocketFailureText(*GetPopClient(pServer));
  ClosePopClient(pServer);
  if (!failure.IsEmpty()) AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
  ClearBusyWhenIdle();
  pServer->ClearServerDeleteMarks();
  return 0;
}

void CMailDropView::GetSelectedMessages(CStringList& ids) {
  if (GetRunningPopClient()) return;
  ShowStatus(IDS_MAIL_GETTING_SELECTED);
  // Kind 0 returns only a POP3 server folder, which is what the cast below needs; otherwise the
  // user is asked to select the Inbox.
  CMailFolder* pFolder = GetSelectedFolder(0, TRUE);
  if (!pFolder) return;
  auto* pServer = static_cast<CPopServer*>(pFolder);
  SetPopFolder(pServer);
  StartPopSession(pServer, CPop3Client::jobSelected, &ids);
}

// ---------------------------------------------------------------------------
// Send All in Outbox

void CMailDropView::SendOutbox() {
  CGetMailDoc* pDoc = GetMailDoc();
  // Only one send runs at a time: an existing client, or a login still pending, refuses a new one.
  if (m_pSmtpClient || m_bAwaitingLogin || !pDoc || !pDoc->GetOutbox()) return;
  CFolder* pOutbox = pDoc->GetOutbox();
  // Nothing of the messages is read ahead: the composer reads each body and
  // streams each attachment from its file as that message goes out, as Send
  // Now does, and copies for SentMsg are filed from what the server accepted.
  auto* pRequest = new (std::nothrow) CPopRequest;
  if (pRequest) {
    pRequest->folder = pOutbox;
    pRequest->window = this;
    try {
      m_pSmtpClient = std::make_unique<CSmtpClient>(pRequest);
    } catch (const std::bad_alloc&) {
      delete pRequest;
    }
  }
  if (!m_pSmtpClient) {
    AfxMessageBox(IDS_MAIL_NO_SMTP_CLIENT, MB_OK | MB_ICONSTOP);
    return;
  }
  // The user may stop the send during the login, and then nothing goes out.
  CLoginWait wait(*this);
  // m_bAwaitingLogin refuses a second send while NetEnsureConnected waits.
  m_bAwaitingLogin = TRUE;
  const BOOL bConnected = NetEnsureConnected();
  // If the window closed during the wait, nothing of this view is touched, m_bAwaitingLogin
  // included.
  if (wait.WindowClosed()) return;
  m_bAwaitingLogin = FALSE;
  // A Stop during the login frees the client (see Stop), which ends the send here.
  if (!m_pSmtpClient) return;
  if (!bConnected) {
    m_pSmtpClient.reset();
    return;
  }
  // A failed Connect frees the client, so a later Send can start.
  if (!m_pSmtpClient->Connect()) {
    m_pSmtpClient.reset();
    AfxMessageBox(IDS_MAIL_CANNOT_CONNECT_SMTP, MB_OK | MB_ICONEXCLAMATION);
  }
}

void CMailDropView::FileSentMessages() {
  CGetMailDoc* pDoc = GetMailDoc();
  std::vector<std::unique_ptr<CMailMsg>> sent;
  // The sent messages come out of the client as owned pointers.
  m_pSmtpClient->TakeSentMessages(sent);
  CFolder* pSentMsg = pDoc->GetSentMsg();
  if (GetMailSettings().m_nSaveSentMsg && pSentMsg) {
    pSentMsg->LoadIfNeeded();
    for (auto& pMsg : sent) {
      pMsg->UnloadBody();
      // Ownership passes to SentMsg only when AddMessage accepts the message; a refused one is
      // freed with the vector.
      if (pSentMsg->AddMessage(pMsg.get())) pMsg.release();
    }
    pSentMsg->Save();
  } else {
    // Not kept: the sent messages' files go with them.
    for (auto& pMsg : sent) {
      if (!pMsg->msgFile.IsEmpty()) DeleteStoreFile(pMsg->msgFile);
      pMsg->DeleteAttachments();
    }
  }
  // Outbox is saved in both cases.
  if (CFolder* pOutbox = pDoc->GetOutbox()) pOutbox->Save();
}

void CMailDropView::EndSmtpJob() {
  CGetMailDoc* pDoc = GetMailDoc();
  // Filing comes before the client is freed, because the sent messages are taken from it.
  FileSentMessages();
  CMailFolder* pSelected = GetSelectedFolder(2, FALSE);
  if (pSelected && pSelected == pDoc->GetOutbox()) {
    m_wndTree.ShowFolder(pSelected);
    m_wndTree.SetFocus();
  }
  // SentMsg, when it is on display, is refilled and keeps its current row.
  if (pSelected && pSelected->GetName() == "SentMsg") RefreshMessageList(TRUE);
  m_pSmtpClient.reset();
}

LRESULT CMailDropView::OnSendDone(WPARAM, LPARAM lParam) {
  // A report whose request is not that of this view's SMTP client is ignored.
  if (!IsSmtpRequest(lParam)) return 0;
  EndSmtpJob();
  ShowStatus(IDS_MAIL_OUTBOX_SENT);
  return 0;
}

LRESULT CMailDropView::OnSendFailed(WPARAM, LPARAM lParam) {
  if (!IsSmtpRequest(lParam)) return 0;
  // A failed send files what the client reports as sent, just as a finished one does.
  EndSmtpJob();
  ShowStatus(IDS_SMTP_OUTBOX_FAILED);
  return 0;
}

// ---------------------------------------------------------------------------
// Stop

void CMailDropView::Stop() {
  if (CGetMailDoc* pDoc = GetMailDoc(); pDoc && GetRunningPopClient()) {
    m_bStopping = TRUE;
    std::vector<CMailFolder*> folders;
    pDoc->GetFolders(folders);
    for (CMailFolder* pFolder : folders) {
      if (!IsServer(pFolder)) continue;
      auto* pServer = static_cast<CPopServer*>(pFolder);
      CPop3Client* pClient = GetPopClient(pServer);
      if (!pClient || !pClient->GetRequest() || pClient->GetRequest()->window != this) continue;
      // A client in a session is asked to stop and reports later; one not yet in a session is
      // closed now.
      if (pClient->IsInSession())
        pClient->Stop();
      else
        ClosePopClient(pServer);
    }
    // When no client is left running, no report will come to clear the stop flag, so it is cleared
    // here.
    if (!GetRunningPopClient()) m_bStopping = FALSE;
    ShowStatus(IDS_MAIL_GETTING_STOPPED);
  }
  if (m_pSmtpClient) {
    // A connected send stops through its own report; an unconnected client, such as one still in
    // the login, is freed at once.
    if (m_pSmtpClient->m_bConnected) {
      m_pSmtpClient->Stop();
    } else {
      m_pSmtpClient.reset();
      ShowStatus(IDS_MAIL_SENDING_STOPPED);
    }
  }
}

// ---------------------------------------------------------------------------
// Copy, move, delete

void CMailDropView::CopyMoveMessages(CStringList& ids, BOOL bMove) {
  ShowStatus(bMove ? IDS_MAIL_MOVE_MESSAGES : IDS_MAIL_COPY_MESSAGES);
  CMailFolder* pSource = GetSelectedFolder(2, TRUE);
  CGetMailDoc* pDoc = GetMailDoc();
  if (!pSource || !pDoc) return;
  CCopyMailDlg dlg(m_pFrame);
  dlg.SetData(pSource, pDoc, ids, bMove);
  if (dlg.DoModal() != IDOK || !dlg.GetDestination()) return;
  // The next current message is chosen before the move takes the rows away. A copy leaves the
  // source list as it was, so it is not refilled.
  if (bMove) SetNextCurrentMessage(pSource, ids);
  // The last argument is 1 for a move and 0 for a copy.
  dlg.GetDestination()->MoveCopyMessages(pSource, ids, bMove ? 1 : 0);
  if (bMove) RefreshMessageList(FALSE);
}

void CMailDropView::DeleteLocal(CStringList& ids) {
  CMailFolder* pFolder = GetSelectedFolder(2, TRUE);
  CGetMailDoc* pDoc = GetMailDoc();
  if (!pFolder || !pDoc) return;
  // Outside Trash, the messages are flagged as deleted and moved to Trash. In Trash they are
  // deleted from the folder only after the user answers Yes.
  if (pFolder != pDoc->GetTrash()) {
    pFolder->SetDeletedFlags(ids, 1);
    TrashDeleted(pFolder);
    return;
  }
  if (AfxMessageBox(IDS_MAIL_DELETE_IN_TRASH_ASK, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
  SetNextCurrentMessage(pFolder, ids);
  pFolder->DeleteMessages(ids);
  RefreshMessageList(FALSE);
}

void CMailDropView::TrashDeleted(CMailFolder* pFolder) {
  ShowStatus(IDS_MAIL_DELETE_MESSAGES);
  CGetMailDoc* pDoc = GetMailDoc();
  CStringList ids(10);
  if (!pFolder || !pDoc || !pDoc->GetTrash() || !pFolder->GetDeletedIds(ids)) return;
  // A server folder's move to Trash is refused while a fetch of this view runs; otherwise the
  // folder is set with SetPopFolder first.
  if (IsServer(pFolder)) {
    if (GetRunningPopClient()) return;
    SetPopFolder(static_cast<CPopServer*>(pFolder));
  }
  pFolder->MoveDeletedTo(pDoc->GetTrash(), this);
}

// ---------------------------------------------------------------------------
// Find

void CMailDropView::FindFirst(const CMsgSearch& search) {
  CMailFolder* pFolder = GetSelectedFolder(2, FALSE);
  CMailHeaderView* pList = m_pFrame ? m_pFrame->GetHeaderView() : nullptr;
  if (!pFolder || !pList) return;
  // The folder is remembered so that FindNext in a different folder starts a new search there.
  m_pFindFolder = pFolder;
  if (pFolder->GetSortColumn() != m_pFrame->GetSortColumn())
    pFolder->SetSortColumn(m_pFrame->GetSortColumn());
  pList->GetListCtrl().FindFirst(search);
}

void CMailDropView::FindNext(const CMsgSearch& search) {
  CMailFolder* pFolder = GetSelectedFolder(2, FALSE);
  CMailHeaderView* pList = m_pFrame ? m_pFrame->GetHeaderView() : nullptr;
  if (!pFolder || !pList) return;
  // If the selected folder has changed since FindFirst, the search starts over in the new folder.
  if (pFolder != m_pFindFolder)
    FindFirst(search);
  else
    pList->GetListCtrl().FindNext(search);
}
