#include "net/IrcClient.h"

#include <algorithm>
#include <cstring>

#include "net/LineUtil.h"
#include "net/NetApi.h"
#include "net/NetStrings.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Wnd.h"

namespace {

// The live clients, for the ident server; one thread only.
std::vector<CIrcClient*>& LiveClients() {
  static std::vector<CIrcClient*> clients;
  return clients;
}

}  // namespace

// Line assembly -------------------------------------------------------------

void CIrcLineAssembler::Reset() {
  m_strPartialLine.Empty();
  m_strText.clear();
  m_bOverlong = false;
}

void CIrcLineAssembler::KeepPartial(const char* p, size_t n) {
  if (n > static_cast<size_t>(kMaxPartial)) {
    TRACE("irc: a line longer than %d bytes was cut\n", kMaxPartial);
    n = kMaxPartial;
    m_bOverlong = true;
  }
  m_strPartialLine = CString(p, static_cast<int>(n));
}

const char* CIrcLineAssembler::Add(const char* pData, int nCount) {
  const char* p = pData;
  const char* end = pData + std::max(nCount, 0);
  if (m_bOverlong) {
    // The rest of a line that was cut: its LF ends what was kept of it.
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!lf) return nullptr;
    p = lf;
    m_bOverlong = false;
  }
  m_strText.assign(m_strPartialLine.str());
  while (p < end) {
    const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
    const char* stop = nul ? nul : end;
    m_strText.append(p, static_cast<size_t>(stop - p));
    p = nul ? nul + 1 : end;
  }
  size_t last = m_strText.rfind('\n');
  if (last == std::string::npos) {
    KeepPartial(m_strText.data(), m_strText.size());
    return nullptr;
  }
  KeepPartial(m_strText.data() + last + 1, m_strText.size() - last - 1);
  m_strText.resize(last);
  size_t need = 2 * m_strText.size() + 1;
  if (m_convBuf.size() < need) m_convBuf.resize(need);
  lf_to_crlf(m_strText.c_str(), m_convBuf.data());
  return m_convBuf.data();
}

// The connection --------------------------------------------------------------

CIrcClient::CIrcClient(CWnd* pOwner) : m_pOwner(pOwner) { LiveClients().push_back(this); }

CIrcClient::~CIrcClient() {
  auto& clients = LiveClients();
  clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
}

BOOL CIrcClient::Connect(const CString& host, int port) {
  m_bIrcConnected = FALSE;
  m_bRegistered = FALSE;
  m_assembler.Reset();
  if (!CClient::Connect(host, port)) return FALSE;
  // The connection and the registration are one wait; once registered, the
  // connection may stay quiet for as long as the user likes (the server's
  // PING keeps it alive).
  WaitForReply();
  return TRUE;
}

BOOL CIrcClient::SendLine(const CString& line) {
  if (!m_bIrcConnected) return FALSE;
  // A command text that ends in its own line end gets no second one, which
  // the server would take for an empty line.
  int nLength = line.GetLength();
  while (nLength > 0 && (line[nLength - 1] == '\r' || line[nLength - 1] == '\n')) --nLength;
  m_sendStream.Seek(0, CByteStream::seekBegin);
  m_sendStream.Write(line.c_str(), nLength);
  m_sendStream << "\r\n";
  Send();
  return TRUE;
}

bool CIrcClient::HoldsWelcome(const char* pszBlock) {
  for (const char* p = pszBlock; p && *p;) {
    if (*p == ':') p += std::strcspn(p, " \r\n");
    while (*p == ' ') ++p;
    // RFC 2812 5.1: RPL_WELCOME, the first reply of a registered connection.
    if (std::strncmp(p, "001", 3) == 0 && (p[3] == ' ' || p[3] == '\r' || p[3] == '\n' || !p[3])) return true;
    p = std::strchr(p, '\n');
    if (p) ++p;
  }
  return false;
}

BOOL CIrcClient::Notify(int nCode, const char* pszText) {
  if (m_pOwner && m_pOwner->GetSafeHwnd())
    m_pOwner->SendMessage(WM_IRC_EVENT, static_cast<WPARAM>(nCode), reinterpret_cast<LPARAM>(pszText));
  return !IsDeletePending();
}

LRESULT CIrcClient::OnClientEvent(int nEvent, LPARAM) {
  switch (nEvent) {
    case CE_RECEIVED:
      OnReceived();
      break;
    case CE_RECEIVE_ERROR:
      Notify(IRC_EVENT_TEXT, AfxLoadString(IDS_IRC_CANNOT_READ));
      break;
    case CE_SEND_ERROR:
      m_sendStream.Seek(0, CByteStream::seekBegin);
      if (Notify(IRC_EVENT_TEXT, AfxLoadString(IDS_IRC_CANNOT_SEND))) Notify(IRC_EVENT_SEND_FAILED);
      break;
    case CE_CLOSED:
      // Nothing can be sent any more; the session then sends no QUIT.
      ReplyArrived();
      m_bIrcConnected = FALSE;
      Notify(IRC_EVENT_CLOSED);
      break;
    case CE_CONNECTED:
      m_bIrcConnected = TRUE;
      Notify(IRC_EVENT_CONNECTED);
      break;
    case CE_CONNECT_FAILED:
      ReplyArrived();
      Notify(IRC_EVENT_CONNECT_FAILED);
      break;
    case CE_TIMED_OUT: {
      // The registration never completed: the connection is of no use.
      const bool bConnected = m_bIrcConnected;
      m_bIrcConnected = FALSE;
      Close();
      if (Notify(IRC_EVENT_TEXT, FormatNoReplyText(IDS_IRC_NO_REGISTRATION)))
        Notify(bConnected ? IRC_EVENT_CLOSED : IRC_EVENT_CONNECT_FAILED);
      break;
    }
    default:
      break;
  }
  return 0;
}

void CIrcClient::OnReceived() {
  int n = m_recvStream.GetPosition();
  if (n <= 0) return;
  // The counter is 32 bits and wraps.
  m_nBytesRead = static_cast<int>(static_cast<unsigned>(m_nBytesRead) + static_cast<unsigned>(n));
  const char* pszBlock = m_assembler.Add(m_recvStream.GetBuffer(), n);
  m_recvStream.Reset();
  if (pszBlock && !m_bRegistered && HoldsWelcome(pszBlock)) {
    m_bRegistered = TRUE;
    ReplyArrived();
  }
  if (pszBlock && m_onReceive) m_onReceive(pszBlock);
}

BOOL CIrcClient::HoldsConnection(ULONG nRemoteAddr, int nLocalPort, int nRemotePort) {
  if (!g_pNetApi || !g_pNetApi->IsWinsockLoaded()) return FALSE;
  CNetApi& api = *g_pNetApi;
  for (const CIrcClient* pClient : LiveClients()) {
    if (!pClient->m_bIrcConnected || pClient->IsDeletePending() || pClient->m_socket == INVALID_SOCKET)
      continue;
    if (pClient->m_remoteAddr.sin_addr.S_un.S_addr != nRemoteAddr) continue;
    if (api.ntohs(pClient->m_remoteAddr.sin_port) != nRemotePort) continue;
    sockaddr_in local{};
    int len = sizeof local;
    if (api.getsockname(pClient->m_socket, reinterpret_cast<sockaddr*>(&local), &len) == SOCKET_ERROR)
      continue;
    if (api.ntohs(local.sin_port) == nLocalPort) return TRUE;
  }
  return FALSE;
}
