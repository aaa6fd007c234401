#include "net/Identd.h"

#include <cstring>

#include "net/IrcClient.h"
#include "net/NetApi.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a run of digits; the value is held at 100000 so that any number too
// large for a port stays too large.
bool ReadNumber(const char*& p, int& nValue) {
  if (*p < '0' || *p > '9') return false;
  nValue = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    nValue = nValue * 10 + (*p - '0');
    if (nValue > 100000) nValue = 100000;
  }
  return true;
}

bool IsPort(int n) { return n >= 1 && n <= 65535; }

// The user's login name ([User] LoginName), as the application keeps it.
CString LoginName() {
  if (CSuiteAppBase* pApp = GetSuiteApp()) return pApp->m_strLoginName;
  return ReadIni("User", "LoginName", "");
}

}  // namespace

IdentQuery ParseIdentQuery(const char* pszRequest, int& nLocalPort, int& nRemotePort) {
  const char* p = pszRequest ? pszRequest : "";
  int local = 0;
  int remote = 0;
  while (IsBlank(*p)) ++p;
  if (!ReadNumber(p, local)) return IdentQuery::Malformed;
  while (IsBlank(*p)) ++p;
  if (*p++ != ',') return IdentQuery::Malformed;
  while (IsBlank(*p)) ++p;
  if (!ReadNumber(p, remote)) return IdentQuery::Malformed;
  while (IsBlank(*p)) ++p;
  if (*p) return IdentQuery::Malformed;
  if (!IsPort(local) || !IsPort(remote)) return IdentQuery::InvalidPort;
  nLocalPort = local;
  nRemotePort = remote;
  return IdentQuery::Valid;
}

BEGIN_MESSAGE_MAP(CIdentd, CClient)
ON_MESSAGE(WM_CLIENT_EVENT, OnClientEventMessage)
ON_MESSAGE(WM_STREAM_SOCKET, OnWM_STREAM_SOCKET)
END_MESSAGE_MAP()

CIdentd::CIdentd() { std::memset(&m_peerAddr, 0, sizeof m_peerAddr); }

CIdentd::~CIdentd() { CloseAccepted(); }

LRESULT CIdentd::OnClientEvent(int, LPARAM) { return 0; }

BOOL CIdentd::Listen() {
  CString port = ReadIni("IRC", "IdentPort", "113");
  port.Trim();
  int nPort = 0;
  const char* p = port;
  if (!ReadNumber(p, nPort) || *p || !IsPort(nPort)) {
    TRACE("ident: [IRC] IdentPort \"%s\" is not a port; no ident server\n", port.c_str());
    return FALSE;
  }
  // Binding a port below 1024 needs privileges: without them IRC simply
  // goes without ident answers, which is nothing to bother the user with.
  BOOL bReport = m_bReportErrors;
  m_bReportErrors = FALSE;
  BOOL bListening = CreateListener(port);
  m_bReportErrors = bReport;
  if (!bListening) {
    TRACE("ident: cannot listen on port %d; no ident server\n", nPort);
    return FALSE;
  }
  if (!m_pRecvBuf) SetRecvBufferSize(m_nRecvBufSize);
  return TRUE;
}

LRESULT CIdentd::OnWM_STREAM_SOCKET(WPARAM wParam, LPARAM lParam) {
  SOCKET s = static_cast<SOCKET>(wParam);
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_ACCEPT:
      if (s == m_socket && AcceptQuery()) {
        PostEvent(CE_ACCEPTED);
        OnSendComplete();
      }
      break;
    case FD_READ:
      if (s == m_acceptSocket) Answer();
      break;
    case FD_CLOSE:
      // The asker left without a question.
      if (s == m_acceptSocket) CloseAccepted();
      break;
    default:
      break;
  }
  return 0;
}

BOOL CIdentd::AcceptQuery() {
  if (m_socket == INVALID_SOCKET) return FALSE;
  CNetApi& api = *g_pNetApi;
  sockaddr_in peer{};
  int len = sizeof peer;
  SOCKET s = api.accept(m_socket, reinterpret_cast<sockaddr*>(&peer), &len);
  if (s == INVALID_SOCKET) {
    int error = api.WSAGetLastError();
    // Nothing waiting after all, or an asker that left before it was taken:
    // the listener carries on.
    if (error == WSAEWOULDBLOCK || error == WSAECONNABORTED || error == WSAECONNRESET) return FALSE;
    m_nLastError = error;
    ReportError(error);
    Close();
    PostEvent(CE_LISTEN_FAILED);
    return FALSE;
  }
  // A query accepted earlier that never asked makes way for this one.
  CloseAccepted();
  m_acceptSocket = s;
  m_peerAddr = peer;
  m_bConnected = TRUE;
  return TRUE;
}

void CIdentd::Answer() {
  CNetApi& api = *g_pNetApi;
  char buffer[256];
  std::memset(buffer, 0, sizeof buffer);
  int n = api.recv(m_acceptSocket, buffer, sizeof buffer - 1, 0);
  if (n == SOCKET_ERROR) {
    int error = api.WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return;
    // The asker's connection broke: anyone may connect here, so this is not
    // shown to the user.
    m_nLastError = error;
    TRACE("ident: reading a query failed (%d)\n", error);
    PostEvent(CE_RECEIVE_ERROR);
    CloseAccepted();
    return;
  }
  if (n == 0) {
    CloseAccepted();
    return;
  }
  // RFC 1413 §6: the query is one line; whatever the first read brought is
  // taken as the whole of it.
  m_strRequest = buffer;
  m_strRequest.TrimRight("\r\n");
  m_strReply = MakeReply(m_strRequest, m_peerAddr.sin_addr.S_un.S_addr, LoginName());
  if (m_strReply.IsEmpty()) {
    TRACE("ident: a query that is not a port pair was not answered\n");
  } else {
    api.send(m_acceptSocket, m_strReply, m_strReply.GetLength(), 0);
  }
  CloseAccepted();
}

void CIdentd::CloseAccepted() {
  if (m_acceptSocket != INVALID_SOCKET && g_pNetApi && g_pNetApi->IsWinsockLoaded())
    g_pNetApi->closesocket(m_acceptSocket);
  m_acceptSocket = INVALID_SOCKET;
}

CString CIdentd::MakeReply(const CString& request, ULONG nPeerAddr, const CString& login) {
  int nLocalPort = 0;
  int nRemotePort = 0;
  switch (ParseIdentQuery(request, nLocalPort, nRemotePort)) {
    case IdentQuery::Malformed:
      return CString();
    case IdentQuery::InvalidPort:
      return request + ":ERROR:INVALID-PORT\r\n";
    case IdentQuery::Valid:
      break;
  }
  // RFC 1413 §6: a pair that names no connection of ours, or one whose user
  // we cannot name, gets NO-USER.
  if (login.IsEmpty() || !CIrcClient::HoldsConnection(nPeerAddr, nLocalPort, nRemotePort))
    return request + ":ERROR:NO-USER\r\n";
  return request + ":USERID:MSDOS:" + login + "\r\n";
}
