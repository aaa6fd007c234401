#include "net/FtpApiClient.h"

#include <new>

#include "net/FtpApiDataClient.h"
#include "net/FtpReply.h"
#include "net/NetStrings.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kMaxReplyText = 255;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// CR or LF would end the command early and let the rest go out as a command
// of its own; NUL has no place in one either.
bool HoldsLineBreak(const CString& text) {
  for (char ch : text.view())
    if (ch == '\r' || ch == '\n' || ch == '\0') return true;
  return false;
}

}  // namespace

int FtpApiParseReply(std::string& strReceived, CString& strReply, int& nCode) {
  // A whole line without a code where a reply should begin: nothing usable.
  // One such line is taken at a time, so the results do not depend on how
  // the network cut the data.
  size_t lf = strReceived.find('\n');
  if (lf != std::string::npos &&
      !(lf >= 3 && IsDigit(strReceived[0]) && IsDigit(strReceived[1]) && IsDigit(strReceived[2]))) {
    strReceived.erase(0, lf + 1);
    nCode = 0;
    return FTP_REPLY_UNRECOGNISED;
  }
  CFtpReply reply;
  size_t used = FtpReadReply(strReceived.data(), strReceived.size(), reply);
  strReceived.erase(0, used);
  if (reply.nClass == FTP_REPLY_INCOMPLETE) return FTP_REPLY_INCOMPLETE;
  nCode = reply.nCode;
  if (reply.nCode != 0) strReply = CString(reply.strLastLine.substr(0, kMaxReplyText));
  return reply.nClass;
}

BEGIN_MESSAGE_MAP(CFtpApiClient, CClient)
ON_MESSAGE(WM_FTP_TRANSFER_DONE, OnTransferDone)
END_MESSAGE_MAP()

CFtpApiClient::CFtpApiClient(CWnd* pNotifyWnd, UINT nNotifyMsg, const CString& strHost,
                             const CString& strUser, const CString& strPassword, int nPort)
    : m_hNotifyWnd(pNotifyWnd ? pNotifyWnd->GetSafeHwnd() : nullptr),
      m_nNotifyMsg(nNotifyMsg),
      m_strServer(strHost),
      m_nPort(nPort & 0xFFFF),
      m_strUser(strUser),
      m_strPassword(strPassword) {
  m_nState = stGreeting;
}

CFtpApiClient::~CFtpApiClient() { DeleteDataClient(); }

BOOL CFtpApiClient::Start() {
  if (HoldsLineBreak(m_strUser) || HoldsLineBreak(m_strPassword)) return FALSE;
  if (!Connect(m_strServer, m_nPort)) return FALSE;
  m_nState = stGreeting;
  // The connection and the greeting are one wait.
  WaitForReply();
  return TRUE;
}

// Reporting --------------------------------------------------------------------

void CFtpApiClient::Report(int nCode, LPARAM lParam) {
  if (m_hNotifyWnd) ::PostMessage(m_hNotifyWnd, m_nNotifyMsg, static_cast<WPARAM>(nCode), lParam);
}

void CFtpApiClient::Complete(int nCode) {
  ReplyArrived();
  if (m_bOutcomeReported) return;
  m_bOutcomeReported = true;
  Report(nCode);
}

void CFtpApiClient::OnDataProgress(long long nBytes) {
  if (m_hNotifyWnd) ::SendMessage(m_hNotifyWnd, m_nNotifyMsg, FTPLINK_PROGRESS, static_cast<LPARAM>(nBytes));
}

void CFtpApiClient::LoginFailed() {
  ReplyArrived();
  m_nState = stIdle;
  if (m_bLoginReported) return;
  m_bLoginReported = true;
  Report(FTPLINK_LOGIN_FAILED);
}

// Events -----------------------------------------------------------------------

LRESULT CFtpApiClient::OnClientEvent(int nEvent, LPARAM) {
  switch (nEvent) {
    case CE_RECEIVED:
      OnReceived();
      break;
    case CE_RECEIVE_ERROR:
    case CE_SEND_ERROR:
      OnConnectionError();
      break;
    case CE_CLOSED:
      ReplyArrived();
      m_bTypeSent = FALSE;
      ReportClosed();
      break;
    case CE_TIMED_OUT:
      OnTimedOut();
      break;
    case CE_CONNECT_FAILED:
      // Already shown by the socket client; the window must not wait for a
      // greeting that cannot come.
      LoginFailed();
      break;
    default:
      break;
  }
  return 0;
}

void CFtpApiClient::ReportClosed() {
  if (m_bClosedReported) return;
  m_bClosedReported = true;
  Report(FTPLINK_CLOSED);
}

// The server stopped answering, on the control connection and on the data
// connection alike: the login or the command fails, and the connection goes.
void CFtpApiClient::OnTimedOut() {
  const int nState = m_nState;
  Close();
  DeleteDataClient();
  m_bTypeSent = FALSE;
  AfxMessageBox(FormatNoReplyText(IDS_FTP_NO_REPLY));
  if (nState == stGreeting || nState == stUser || nState == stPass)
    LoginFailed();
  else
    FailCommand(false);
  ReportClosed();
}

void CFtpApiClient::OnConnectionError() {
  switch (m_nState) {
    case stGreeting:
    case stUser:
    case stPass:
      LoginFailed();
      break;
    case stPort:
    case stCommand:
      FailCommand(false);
      break;
    default:
      break;
  }
}

void CFtpApiClient::OnReceived() {
  m_received.append(m_recvStream.GetBuffer(), static_cast<size_t>(m_recvStream.GetPosition()));
  m_recvStream.Reset();
  for (;;) {
    int nResult = ParseReply();
    if (nResult == FTP_REPLY_INCOMPLETE) break;
    OnReply(nResult);
  }
}

int CFtpApiClient::ParseReply() { return FtpApiParseReply(m_received, m_strReply, m_nReplyCode); }

void CFtpApiClient::OnReply(int nResult) {
  // 1yz: the command has started; its final reply is still to come.
  if (m_nReplyCode >= 100 && m_nReplyCode < 200) return;
  // The final reply of a command already given up on this side.
  if (m_nReplyCode != 0 && m_nStaleReplies > 0) {
    --m_nStaleReplies;
    return;
  }
  switch (m_nState) {
    case stGreeting:
      if (nResult != FTP_REPLY_OK) {
        LoginFailed();
        break;
      }
      m_strCommand = "user " + m_strUser;
      m_nCurrentKind = FTP_CMD_USER;
      SendLine();
      m_nState = stUser;
      break;
    case stUser:
      // 331 asks for the password; a server that logged the user in with
      // 230 gets it all the same.
      if (nResult != FTP_REPLY_OK && nResult != FTP_REPLY_PRELIMINARY) {
        LoginFailed();
        break;
      }
      m_strCommand = "pass " + m_strPassword;
      m_nCurrentKind = FTP_CMD_PASS;
      SendLine();
      m_nState = stPass;
      break;
    case stPass:
      if (nResult != FTP_REPLY_OK) {
        LoginFailed();
        break;
      }
      m_nState = stIdle;
      ReplyArrived();
      Report(FTPLINK_LOGGED_IN);
      break;
    case stPort:
      if (nResult != FTP_REPLY_OK) {
        Refused();
        break;
      }
      m_nState = stCommand;
      m_strCommand = m_strPendingCommand;
      m_nCurrentKind = m_nPendingKind;
      m_bReplyDone = m_bDataDone = FALSE;
      SendLine();
      break;
    case stCommand:
      OnCommandReply(nResult);
      break;
    default:
      // Nothing is running: a notice such as 421 before the server hangs up.
      break;
  }
}

void CFtpApiClient::OnCommandReply(int nResult) {
  m_bReplyDone = TRUE;
  // Only a positive completion completes; 3yz asks for more than this client
  // sends, and 4yz, 5yz or an unusable reply refuse.
  if (nResult != FTP_REPLY_OK) {
    Refused();
    return;
  }
  if (m_nCurrentKind == FTP_CMD_TYPE) {
    IssueCommand(m_strSavedCommand, m_nSavedKind, FALSE);
    return;
  }
  m_nState = stIdle;
  if (!FtpIsDataCommand(m_nCurrentKind) || m_bDataDone) Complete(FTPLINK_DONE);
}

void CFtpApiClient::Refused() {
  // A line without a code left the last reply's text as it was.
  if (m_nReplyCode != 0) {
    m_strRefusal = m_strReply;
    m_nRefusedKind = m_nCurrentKind;
  }
  FailCommand(false);
}

void CFtpApiClient::FailCommand(bool bReplyOwed) {
  if (bReplyOwed) ++m_nStaleReplies;
  m_nState = stIdle;
  m_bTypeSent = FALSE;
  m_bReplyDone = m_bDataDone = TRUE;
  DeleteDataClient();
  Complete(FTPLINK_FAILED);
}

// Commands ---------------------------------------------------------------------

void CFtpApiClient::SendCommand(const CString& strText, int nKind, BOOL bAscii) {
  m_bOutcomeReported = false;
  m_strRefusal.Empty();
  m_nRefusedKind = 0;
  m_bTypeSent = FALSE;
  // A path taken from a page must not bring commands of its own.
  if (HoldsLineBreak(strText)) {
    m_nState = stIdle;
    Complete(FTPLINK_FAILED);
    return;
  }
  IssueCommand(strText, nKind, bAscii);
}

void CFtpApiClient::IssueCommand(const CString& strText, int nKind, BOOL bAscii) {
  m_strCommand = strText;
  m_nCurrentKind = nKind;
  if (!FtpIsDataCommand(nKind)) {
    m_nState = stCommand;
    m_bReplyDone = FALSE;
    SendLine();
    return;
  }
  if (!m_bTypeSent) {
    // The transfer type goes first; its positive reply brings this command
    // back here (OnCommandReply).
    m_strSavedCommand = strText;
    m_nSavedKind = nKind;
    m_bTypeSent = TRUE;
    IssueCommand(bAscii ? "type A" : "type I", FTP_CMD_TYPE, FALSE);
    return;
  }
  m_bTypeSent = FALSE;
  m_nState = stPort;
  m_strPendingCommand = m_strSavedCommand;
  m_nPendingKind = m_nSavedKind;
  SetupDataPort();
}

void CFtpApiClient::SendLine() {
  if (m_strCommand.IsEmpty()) return;
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream << m_strCommand.c_str() << "\r\n";
  Send();
  // Until the login or the command has its outcome; the bytes of a listing
  // or a retrieval keep the wait going.
  WaitForReply();
}

// Data connections ---------------------------------------------------------------

void CFtpApiClient::DeleteDataClient() {
  delete m_pDataClient;
  m_pDataClient = nullptr;
}

void CFtpApiClient::SetupDataPort() {
  DeleteDataClient();
  try {
    m_pDataClient = new CFtpApiDataClient(this, m_nPendingKind, ++m_nDataSerial);
  } catch (const std::bad_alloc&) {
    FailCommand(false);
    return;
  }
  // Announce the address the server already reaches us on, and take the
  // data connection from that server only.
  m_pDataClient->SetLocalAddress(GetSocketAddress());
  m_pDataClient->SetAcceptPeer(m_remoteAddr.sin_addr.S_un.S_addr);
  m_pDataClient->SetProgressPartner(this);
  if (!m_pDataClient->Open("20")) {
    DeleteDataClient();
    AfxMessageBox(IDS_FTP_CANNOT_SETUP_DATA_PORT);
    FailCommand(false);
    return;
  }
  const int* a = m_pDataClient->m_nLocalAddr;
  int nPort = m_pDataClient->m_nLocalPort;
  m_strCommand.Format("port %d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], nPort >> 8, nPort & 0xFF);
  m_nCurrentKind = FTP_CMD_PORT;
  SendLine();
}

void CFtpApiClient::OnDataEnd(const CFtpApiDataClient* pData) {
  if (pData != m_pDataClient || m_bOutcomeReported) return;
  m_bDataDone = TRUE;
  if (m_bReplyDone && m_nState == stIdle) Complete(FTPLINK_DONE);
}

void CFtpApiClient::OnDataFailed(const CFtpApiDataClient* pData) {
  if (pData != m_pDataClient || m_bOutcomeReported) return;
  // The server still owes the final reply unless it has come.
  FailCommand(m_nState == stPort || (m_nState == stCommand && !m_bReplyDone));
}

LRESULT CFtpApiClient::OnTransferDone(WPARAM, LPARAM lParam) {
  int nSerial = static_cast<int>(lParam);
  // A notice from a data connection released since.
  if (!m_pDataClient || (nSerial != 0 && m_pDataClient->GetSerial() != nSerial)) return 0;
  DeleteDataClient();
  return 0;
}
