/*
 * Runs one Telnet connection. Connect starts the socket, socket events arrive in OnClientEvent,
 * and each received chunk passes through the protocol before its data bytes reach the terminal.
 * All outgoing bytes go through WriteAndSend, which fills the send stream: Send escapes data
 * first, while SendNow sends bytes as given and pushes them out at once. Status texts and state
 * messages reach the owner only when one is set.
 */
#include "telnet/TelnetClient.h"

#include "net/NetApi.h"
#include "telnet/TelnetStrings.h"
#include "telnet/VT100Terminal.h"

CTelnetClient::CTelnetClient() = default;

BOOL CTelnetClient::Connect(const CString& host, CTelnetOwner* pOwner, CVT100Terminal* pTerminal, int nPort) {
  m_strTelnetHost = host;
  m_pOwner = pOwner;
  m_pTerminal = pTerminal;
  // A port of 0 takes the terminal's port, read as a 16-bit value, or 23 when there is no
  // terminal; for example, a terminal set to 2323 gives 2323.
  if (nPort == 0) nPort = pTerminal ? static_cast<WORD>(pTerminal->m_nPort) : 23;
  m_nTelnetPort = nPort;
  // The protocol learns the window size before connecting. Any replies this produces are cleared
  // on the next line, as there is no connection yet to send them on.
  if (pTerminal) m_protocol.SetWindowSize(CVT100Terminal::columns, pTerminal->GetScreenRows(), m_replies);
  m_replies.clear();
  SetStatus(IDS_TELNET_CONNECTING);
  CWndHandlerScope keep(this);
  if (CClient::Connect(host, nPort)) {
    // The host's Synch is read in line: its IAC DM stays in the data.
    int one = 1;
    g_pNetApi->setsockopt(m_socket, SOL_SOCKET, SO_OOBINLINE, reinterpret_cast<const char*>(&one),
                          sizeof one);
    return TRUE;
  }
  if (!IsDeletePending()) SetStatus(IDS_TELNET_FAILED);
  return FALSE;
}

void CTelnetClient::Close() {
  // Only a connected client closes, so calling this again shows the closed text only once.
  if (!m_bTelnetConnected) return;
  CClient::Close();
  m_bTelnetConnected = FALSE;
  SetStatus(IDS_TELNET_CLOSED);
}

void CTelnetClient::WriteAndSend(const BYTE* pBytes, int nCount) {
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream.Write(pBytes, nCount);
  CClient::Send();
}

void CTelnetClient::Send(const BYTE* pBytes, int nCount) {
  if (nCount <= 0) return;
  m_out.clear();
  CTelnetProtocol::AppendData(m_out, pBytes, nCount);
  WriteAndSend(reinterpret_cast<const BYTE*>(m_out.data()), static_cast<int>(m_out.size()));
}

void CTelnetClient::SendNow(const BYTE* pBytes, int nCount) {
  if (nCount <= 0) return;
  WriteAndSend(pBytes, nCount);
  // SendMessage handles the send-next request before it returns, and that is what makes these
  // bytes leave at once.
  SendMessage(WM_STREAM_SENDNEXT);
}

void CTelnetClient::SendWindowSize() {
  if (!m_pTerminal) return;
  std::string replies;
  m_protocol.SetWindowSize(CVT100Terminal::columns, m_pTerminal->GetScreenRows(), replies);
  // The size is always recorded but only sent while connected; an empty reply string sends
  // nothing.
  if (m_bTelnetConnected)
    SendNow(reinterpret_cast<const BYTE*>(replies.data()), static_cast<int>(replies.size()));
}

BOOL CTelnetClient::UrgentDataWaiting() const {
  if (m_socket == INVALID_SOCKET || !g_pNetApi || !g_pNetApi->ioctlsocket) return FALSE;
  ULONG atMark = 1;
  if (g_pNetApi->ioctlsocket(m_socket, SIOCATMARK, &atMark) == SOCKET_ERROR) return FALSE;
  // SIOCATMARK gives nonzero when no urgent data is left unread, so zero means urgent data is
  // waiting; a failed query counts as none.
  return !atMark;
}

void CTelnetClient::SetStatus(UINT nID) {
  if (!m_pOwner) return;
  CString text;
  text.LoadString(nID);
  m_pOwner->SetStatusText(text);
}

void CTelnetClient::PostState(int nState) {
  if (m_pOwner) ::PostMessage(m_pOwner->GetTelnetStateWindow(), WM_TELNET_STATE, nState, 0);
}

LRESULT CTelnetClient::OnClientEvent(int nEvent, LPARAM) {
  switch (nEvent) {
    case CE_RECEIVED:
      OnReceive();
      break;
    case CE_CLOSED:
      PostState(TELNET_CLOSED);
      break;
    case CE_CONNECTED:
      m_bTelnetConnected = TRUE;
      PostState(TELNET_CONNECTED);
      SetStatus(IDS_TELNET_CONNECTED);
      break;
    case CE_CONNECT_FAILED:
      SetStatus(IDS_TELNET_FAILED);
      break;
    default:
      break;
  }
  return 0;
}

// While urgent data is still waiting, everything received so far lies before
// the host's data mark: the Synch drops it. Once the mark has been read, the
// IAC DM that goes with it has ended the Synch, or was lost, and either way
// the Synch is over after this chunk.
void CTelnetClient::OnReceive() {
  int n = m_recvStream.GetPosition();
  if (n == 0) return;
  BOOL bUrgent = UrgentDataWaiting();
  if (bUrgent) m_protocol.BeginSynch();
  m_data.clear();
  m_replies.clear();
  m_protocol.Receive(reinterpret_cast<const BYTE*>(m_recvStream.GetBuffer()), n, m_data, m_replies);
  // The stream is emptied before the replies go out, so the next chunk starts again at position 0.
  m_recvStream.Reset();
  if (!bUrgent) m_protocol.EndSynch();
  SendNow(reinterpret_cast<const BYTE*>(m_replies.data()), static_cast<int>(m_replies.size()));
  if (m_pTerminal) FeedTerminalChunk(*m_pTerminal, m_data.data(), m_data.size());
}

void FeedTerminalChunk(CVT100Terminal& terminal, const char* pData, size_t nCount) {
  // An empty chunk leaves the caret where it is.
  if (nCount == 0) return;
  for (size_t i = 0; i < nCount; ++i) terminal.PutByte(static_cast<BYTE>(pData[i]));
  terminal.UpdateCaret();
}
