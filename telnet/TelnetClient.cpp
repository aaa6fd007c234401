#include "telnet/TelnetClient.h"

#include <cstring>

#include "telnet/TelnetStrings.h"
#include "telnet/VT100Terminal.h"

CTelnetClient::CTelnetClient() = default;

BOOL CTelnetClient::Connect(const CString& host, CTelnetOwner* pOwner, CVT100Terminal* pTerminal) {
  m_strTelnetHost = host;
  m_pOwner = pOwner;
  m_pTerminal = pTerminal;
  SetStatus(IDS_TELNET_CONNECTING);
  int nPort = pTerminal ? static_cast<WORD>(pTerminal->m_nPort) : 23;
  if (CClient::Connect(host, nPort)) return TRUE;
  SetStatus(IDS_TELNET_FAILED);
  return FALSE;
}

void CTelnetClient::Close() {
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
  if (nCount > 0) WriteAndSend(pBytes, nCount);
}

void CTelnetClient::SendNow(const BYTE* pBytes, int nCount) {
  if (nCount <= 0) return;
  WriteAndSend(pBytes, nCount);
  SendMessage(WM_STREAM_SENDNEXT);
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

void CTelnetClient::OnReceive() {
  int n = m_recvStream.GetPosition();
  if (n == 0) return;
  m_data.clear();
  m_replies.clear();
  m_protocol.Receive(reinterpret_cast<const BYTE*>(m_recvStream.GetBuffer()), n, m_data, m_replies);
  m_recvStream.Reset();
  SendNow(reinterpret_cast<const BYTE*>(m_replies.data()), static_cast<int>(m_replies.size()));
  if (m_pTerminal) FeedTerminalChunk(*m_pTerminal, m_data.data(), m_data.size());
}

void FeedTerminalChunk(CVT100Terminal& terminal, const char* pData, size_t nCount) {
  if (nCount == 0) return;
  if (std::memchr(pData, '\n', nCount)) terminal.m_bWrapAllowed = FALSE;
  for (size_t i = 0; i < nCount; ++i) terminal.PutByte(static_cast<BYTE>(pData[i]));
  terminal.UpdateCaret();
  terminal.m_bWrapAllowed = TRUE;
}
