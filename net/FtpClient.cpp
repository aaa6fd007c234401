#include "net/FtpClient.h"

#include <new>
#include <string>

#include "net/FtpDataClient.h"
#include "net/NetStrings.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kControlPort = 21;

CString LoadText(UINT nId) {
  CString text;
  text.LoadString(nId);
  return text;
}

bool HasLineBreak(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] == '\r' || text[i] == '\n') return true;
  return false;
}

CString TrimRight(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  return CString(text.substr(0, n).c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CFtpClient, CClient)
ON_MESSAGE(WM_FTP_TRANSFER_DONE, OnTransferDoneMessage)
END_MESSAGE_MAP()

CFtpClient::CFtpClient(CFtpClientOwner* pOwner, const CString& strHost, const CString& strUser,
                       const CString& strPassword)
    : m_pOwner(pOwner), m_strServer(strHost), m_strUser(strUser), m_strPassword(strPassword) {}

CFtpClient::~CFtpClient() { ReleaseDataClient(); }

BOOL CFtpClient::Connect() {
  ShowStatusId(IDS_FTP_CONNECTING);
  m_nLoginState = stGreeting;
  CWndHandlerScope keep(this);
  if (CClient::Connect(m_strServer, kControlPort)) {
    // The connection and the greeting are one wait.
    WaitForReply();
    return TRUE;
  }
  // Stopped while the user logged in: nothing to say.
  if (!IsDeletePending()) ShowStatusId(IDS_FTP_CANNOT_CONNECT);
  return FALSE;
}

// Reporting ------------------------------------------------------------------

void CFtpClient::PostStatus(int nCode) {
  CWnd* pWnd = m_pOwner ? m_pOwner->GetFtpStatusWindow() : nullptr;
  if (pWnd && pWnd->GetSafeHwnd()) pWnd->PostMessage(WM_FTP_STATUS, static_cast<WPARAM>(nCode), 0);
}

void CFtpClient::ShowStatus(const CString& strText) {
  if (m_pOwner) m_pOwner->SetStatusText(strText, 0);
}

void CFtpClient::ShowStatusId(UINT nId) { ShowStatus(LoadText(nId)); }

void CFtpClient::ShowProgress(long long nBytes) {
  if (m_pOwner) m_pOwner->UpdateProgress(nBytes);
}

// Events ---------------------------------------------------------------------

LRESULT CFtpClient::OnClientEvent(int nEvent, LPARAM) {
  if (m_nLoginState == stGreeting && nEvent >= CE_RECEIVED && nEvent <= CE_SEND_ERROR)
    ShowStatusId(IDS_FTP_LOGGING_IN);
  switch (nEvent) {
    case CE_RECEIVED:
      OnReceived();
      break;
    case CE_RECEIVE_ERROR:
      ReplyArrived();
      if (m_pOwner) m_pOwner->ClearBusy();
      if (m_nLoginState == stPort) {
        ReleaseDataClient();
        m_nLoginState = stIdle;
        PostStatus(FTP_STATUS_DATA_PORT_FAILED);
      } else if (m_nLoginState == stCommand) {
        PostStatus(FTP_STATUS_RECEIVE_ERROR);
      }
      break;
    case CE_SEND_DONE:
      if (m_nSendsPending > 0) --m_nSendsPending;
      OnSendComplete();
      if (m_nLoginState == stCommand) PostStatus(FTP_STATUS_SENT);
      if (m_nLoginState == stQuit && m_nSendsPending == 0) OnQuitSent();
      break;
    case CE_SEND_ERROR:
      ReplyArrived();
      if (m_pOwner) m_pOwner->ClearBusy();
      OnSendComplete();
      if (m_nLoginState == stCommand) PostStatus(FTP_STATUS_SEND_ERROR);
      // The session is over either way.
      if (m_nLoginState == stQuit) {
        m_bClosedNormally = FALSE;
        OnQuitSent();
      }
      break;
    case CE_CLOSED:
      ReplyArrived();
      if (m_pOwner) m_pOwner->ClearBusy();
      // The server's hang-up after QUIT is the session ending as asked.
      if (m_nLoginState != stQuit && m_nLoginState != stClosed) PostStatus(FTP_STATUS_CONNECTION_LOST);
      break;
    case CE_CONNECTED:
      ShowStatusId(IDS_FTP_CONNECTED);
      break;
    case CE_CONNECT_FAILED:
      ReplyArrived();
      if (m_pOwner) m_pOwner->ClearBusy();
      ShowStatusId(IDS_FTP_CONNECTION_FAILED);
      break;
    case CE_TIMED_OUT:
      OnTimedOut();
      break;
    default:
      break;
  }
  return 0;
}

// The server stopped answering, on the control connection and on the data
// connection alike: what it says later cannot be matched to a command, so
// the session ends as if the server had hung up.
void CFtpClient::OnTimedOut() {
  if (m_nLoginState == stQuit || m_nLoginState == stClosed) return;
  m_nLoginState = stClosed;
  Close();
  ReleaseDataClient();
  if (m_pOwner) m_pOwner->ClearBusy();
  AfxMessageBox(FormatNoReplyText(IDS_FTP_NO_REPLY));
  PostStatus(FTP_STATUS_CONNECTION_LOST);
}

void CFtpClient::OnReceived() {
  std::string data(m_recvStream.GetBuffer(), static_cast<size_t>(m_recvStream.GetPosition()));
  m_recvStream.Reset();
  size_t pos = 0;
  while (pos < data.size()) {
    CFtpReply reply;
    pos += FtpReadReply(data.data() + pos, data.size() - pos, reply);
    if (reply.nClass == FTP_REPLY_INCOMPLETE) break;
    OnReply(reply);
    // After QUIT nothing the server says matters.
    if (m_nLoginState == stQuit || m_nLoginState == stClosed) return;
  }
  if (pos < data.size()) m_recvStream.Write(data.data() + pos, static_cast<int>(data.size() - pos));
}

void CFtpClient::OnReply(const CFtpReply& reply) {
  if (!reply.IsPreliminary() && !KeepOutcome()) m_strReply = reply.strLastLine.c_str();
  if (reply.nClass == FTP_REPLY_ERROR) {
    bool bProbing = m_nLoginState == stCommand && m_nCommandKind == FTP_CMD_CWD && m_pOwner &&
                    m_pOwner->GetListingMode() == 2;
    if (!bProbing) ShowStatus(LoadText(IDS_FTP_ERROR_PREFIX) + reply.Message().c_str());
  }
  switch (m_nLoginState) {
    case stGreeting:
      OnGreetingReply(reply);
      break;
    case stUser:
      OnUserReply(reply);
      break;
    case stPass:
      OnPassReply(reply);
      break;
    case stPort:
      OnPortReply(reply);
      break;
    case stCommand:
      OnCommandReply(reply);
      break;
    case stIdle:
      OnIdleReply(reply);
      break;
    default:
      break;
  }
}

// Login ----------------------------------------------------------------------

void CFtpClient::OnGreetingReply(const CFtpReply& reply) {
  // "120 ready in nnn minutes" comes before the real greeting.
  if (reply.IsPreliminary()) return;
  if (reply.nClass != FTP_REPLY_OK) {
    ReplyArrived();
    PostStatus(FTP_STATUS_LOGIN_FAILED);
    return;
  }
  m_strCommand = "user " + m_strUser;
  m_nCommandKind = FTP_CMD_USER;
  SendLine();
  m_nLoginState = stUser;
}

void CFtpClient::OnUserReply(const CFtpReply& reply) {
  if (reply.IsPreliminary()) return;
  // 331 asks for the password; a server that logged the user in with 230
  // gets it all the same.
  if (reply.nClass != FTP_REPLY_OK && reply.nClass != FTP_REPLY_PRELIMINARY) {
    ReplyArrived();
    PostStatus(FTP_STATUS_LOGIN_FAILED);
    return;
  }
  m_strCommand = "pass " + m_strPassword;
  m_nCommandKind = FTP_CMD_PASS;
  SendLine();
  m_nLoginState = stPass;
}

void CFtpClient::OnPassReply(const CFtpReply& reply) {
  if (reply.IsPreliminary()) return;
  ReplyArrived();
  if (reply.nClass == FTP_REPLY_OK) {
    m_nLoginState = stIdle;
    PostStatus(FTP_STATUS_LOGGED_IN);
  } else {
    PostStatus(FTP_STATUS_LOGIN_FAILED);
  }
}

// Commands -------------------------------------------------------------------

void CFtpClient::DoCommand(const CString& strCommand, int nKind) {
  m_strCommand = strCommand;
  m_nCommandKind = nKind;
  if (strCommand.IsEmpty()) return;
  if (strCommand.CompareNoCase("quit") == 0) {
    SendQuit(TRUE);
    return;
  }
  m_bCompletionPosted = false;
  m_nLocalError = 0;
  m_bAnswered = FALSE;
  m_bTransferDone = FALSE;
  // A name from a listing or from the user must not smuggle in a command.
  if (HasLineBreak(strCommand)) {
    FailLocally(IDS_FTP_LINE_BREAK_IN_COMMAND, true);
    return;
  }
  if (FtpIsDataCommand(nKind)) {
    m_nLoginState = stPort;
    m_strDataCommand = strCommand;
    m_nDataKind = nKind;
    if (nKind == FTP_CMD_LIST) m_bListRequested = FALSE;
    SetupDataConnection();
    return;
  }
  m_nLoginState = stCommand;
  SendLine();
}

void CFtpClient::SendLine() {
  if (m_strCommand.IsEmpty()) return;
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << m_strCommand.c_str() << "\r\n";
  ++m_nSendsPending;
  Send();
  // Until the command has completed: its reply, and for a listing or a
  // transfer the end of its data, whose bytes keep the wait going.
  WaitForReply();
}

void CFtpClient::RequestList() {
  if (m_bAnswered) {
    if (m_pOwner) m_pOwner->SendNlst();
  } else {
    m_bListRequested = TRUE;
  }
}

void CFtpClient::SendQuit(BOOL bNormal) {
  m_bClosedNormally = bNormal;
  m_recvStream.Reset();
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << "QUIT \r\n";
  m_nLoginState = stQuit;
  ReplyArrived();
  ++m_nSendsPending;
  Send();
}

void CFtpClient::Abort() {
  m_bCompletionPosted = true;
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << "ABOR\r\n";
  ++m_nSendsPending;
  Send();
  SendPending();
  ReleaseDataClient();
}

void CFtpClient::OnQuitSent() {
  ShowStatusId(m_bClosedNormally ? IDS_FTP_SESSION_CLOSED : IDS_FTP_CANNOT_CLOSE_SESSION);
  PostStatus(FTP_STATUS_CLOSED);
  m_nLoginState = stClosed;
}

void CFtpClient::OnIdleReply(const CFtpReply& reply) {
  if (reply.nClass != FTP_REPLY_ERROR) ShowStatus(TrimRight(reply.Message()));
}

void CFtpClient::OnCommandReply(const CFtpReply& reply) {
  // 1yz: the command has started; its final reply is still to come. The
  // server now takes the upload's data, and not before: some connect the
  // data connection as soon as PORT comes and drop it when data arrives
  // ahead of the command.
  if (reply.IsPreliminary()) {
    if (m_nCommandKind == FTP_CMD_STOR && m_pDataClient) m_pDataClient->StartUpload();
    return;
  }
  m_nLoginState = stIdle;
  m_bAnswered = TRUE;
  if (!KeepOutcome()) m_nReplyClass = reply.nClass;
  if (reply.nClass == FTP_REPLY_OK) {
    if (m_nCommandKind == FTP_CMD_LIST && m_bListRequested) {
      m_bListRequested = FALSE;
      if (m_pOwner) m_pOwner->SendNlst();
      return;
    }
    if (m_nCommandKind == FTP_CMD_DELE && m_pOwner) m_pOwner->SetRefreshAfterDelete();
  } else {
    // Refused (or a 3yz that asks for more than this client sends): no data
    // will come, and none already coming is kept.
    m_bTransferDone = TRUE;
    if (m_pDataClient && FtpIsDataCommand(m_nCommandKind)) m_pDataClient->Abandon();
  }
  if (!FtpIsDataCommand(m_nCommandKind) || m_bTransferDone) FinishCommand();
}

void CFtpClient::FailLocally(UINT nTextId, bool bShowStatus) {
  m_nLocalError = nTextId;
  m_nLoginState = stIdle;
  m_bAnswered = TRUE;
  m_bTransferDone = TRUE;
  if (bShowStatus) ShowStatus(LoadText(IDS_FTP_ERROR_PREFIX) + LoadText(nTextId));
  FinishCommand();
}

void CFtpClient::FinishCommand() {
  if (m_bCompletionPosted) return;
  m_bCompletionPosted = true;
  ReplyArrived();
  if (m_nCommandKind == FTP_CMD_RETR && m_download) {
    if (m_nLocalError == 0 && m_nReplyClass == FTP_REPLY_OK) {
      if (!m_download->Commit()) {
        m_nLocalError = IDS_FTP_CANNOT_SAVE_DOWNLOAD;
        AfxMessageBox(IDS_FTP_CANNOT_SAVE_DOWNLOAD);
      }
    }
    m_download.reset();
  }
  if (m_nLocalError != 0) {
    m_strReply = LoadText(m_nLocalError);
    m_nReplyClass = FTP_REPLY_ERROR;
  }
  PostStatus(FTP_STATUS_COMPLETE);
}

// Data connections -------------------------------------------------------------

void CFtpClient::ReleaseDataClient() {
  delete m_pDataClient;
  m_pDataClient = nullptr;
  m_download.reset();
}

bool CFtpClient::OpenDownload() {
  if (m_strLocalFile.IsEmpty()) return false;
  // Replacing the file by renaming must not get round what opening it for
  // writing would refuse.
  CFileStatus status;
  if (CFile::GetStatus(m_strLocalFile, status) &&
      (status.m_attribute & (CFile::readOnly | CFile::directory)) != 0)
    return false;
  m_download = std::make_unique<CAtomicFileWriter>(m_strLocalFile);
  if (m_download->Open()) return true;
  m_download.reset();
  return false;
}

bool CFtpClient::WriteDownload(const char* pData, size_t nLength) {
  return m_download && m_download->Write(pData, nLength);
}

void CFtpClient::SetupDataConnection() {
  ReleaseDataClient();
  try {
    m_pDataClient = new CFtpDataClient(this, m_nDataKind, ++m_nDataSerial);
  } catch (const std::bad_alloc&) {
    SendQuit(FALSE);
    return;
  }
  // The local file is checked before the server is asked for anything, so
  // nothing is transferred in vain and no remote file is replaced by an
  // empty one.
  if (m_nDataKind == FTP_CMD_RETR && !OpenDownload()) {
    ReleaseDataClient();
    AfxMessageBox(IDS_FTP_CANNOT_OPEN_DOWNLOAD);
    FailLocally(IDS_FTP_CANNOT_OPEN_DOWNLOAD, false);
    return;
  }
  if (m_nDataKind == FTP_CMD_STOR && !m_pDataClient->OpenUpload(m_strLocalFile)) {
    ReleaseDataClient();
    AfxMessageBox(IDS_FTP_CANNOT_OPEN_FILE);
    FailLocally(IDS_FTP_CANNOT_OPEN_FILE, false);
    return;
  }
  // Announce the address the server already reaches us on, and take the
  // data connection from that server only.
  m_pDataClient->SetLocalAddress(GetSocketAddress());
  m_pDataClient->SetAcceptPeer(m_remoteAddr.sin_addr.S_un.S_addr);
  m_pDataClient->SetProgressPartner(this);
  if (!m_pDataClient->Open("20")) {
    ReleaseDataClient();
    AfxMessageBox(IDS_FTP_CANNOT_SETUP_DATA_PORT);
    SendQuit(FALSE);
    return;
  }
  const int* a = m_pDataClient->m_nLocalAddr;
  int nPort = m_pDataClient->m_nLocalPort;
  m_strCommand.Format("port %d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], nPort / 256, nPort % 256);
  m_nCommandKind = FTP_CMD_PORT;
  SendLine();
}

void CFtpClient::OnPortReply(const CFtpReply& reply) {
  if (reply.IsPreliminary()) return;
  if (reply.nClass != FTP_REPLY_OK) {
    ReleaseDataClient();
    m_nLoginState = stIdle;
    ReplyArrived();
    PostStatus(FTP_STATUS_DATA_PORT_FAILED);
    return;
  }
  m_nLoginState = stCommand;
  m_strCommand = m_strDataCommand;
  m_nCommandKind = m_nDataKind;
  SendLine();
}

void CFtpClient::OnListingEnd(const CFtpDataClient* pData, UINT nError) {
  if (pData != m_pDataClient) return;
  if (nError != 0) m_nLocalError = nError;
  m_bTransferDone = TRUE;
  if (m_bAnswered) FinishCommand();
}

LRESULT CFtpClient::OnTransferDoneMessage(WPARAM wParam, LPARAM lParam) {
  return OnTransferDone(wParam, lParam);
}

LRESULT CFtpClient::OnTransferDone(WPARAM, LPARAM lParam) {
  int nSerial = static_cast<int>(lParam);
  // A notice from a data connection released since.
  if (nSerial != 0 && (!m_pDataClient || m_pDataClient->GetSerial() != nSerial)) return 0;
  UINT nError = m_pDataClient ? m_pDataClient->GetError() : 0;
  delete m_pDataClient;
  m_pDataClient = nullptr;
  if (nSerial == 0 || (m_nCommandKind != FTP_CMD_RETR && m_nCommandKind != FTP_CMD_STOR)) return 0;
  if (nError != 0) m_nLocalError = nError;
  m_bTransferDone = TRUE;
  if (m_bAnswered) FinishCommand();
  return 0;
}
