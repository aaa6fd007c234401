/*
 * Drives each connection through messages posted to the client's own window. Connect either posts
 * WM_STREAM_CONNECT for a dotted address or starts an asynchronous lookup whose answer comes to
 * OnHostResolved; OnConnectNow then binds and starts a non-blocking connect. OnStreamSocket turns
 * socket notifications into client events posted back to the same window, and OnClientEventMessage
 * hands them to the virtual OnClientEvent. Outgoing messages queue in m_outgoing, with their end
 * offsets in m_messageEnds, and leave through SendPending, which FD_WRITE resumes once the socket
 * takes more. Failures record m_nLastError and go through ReportError, and many of them also post
 * a failure event.
 */
#include "net/Client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "net/NetStrings.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"

namespace {

// What one send hands the socket: big blocks, so that a transfer costs few
// calls and few events.
constexpr int kChunk = 64 * 1024;
// The reply wait is checked this often; the timeout itself is the setting's.
constexpr UINT kReplyCheckMs = 1000;
constexpr UINT_PTR kReplyTimerId = 0x7C1E;

// The string-table text for a Winsock error code.
UINT ErrorStringId(int nError) {
  switch (nError) {
    case WSAEINTR:
      return 2531;
    case WSAEBADF:
      return 2532;
    case WSAEACCES:
      return 2533;
    case WSAEFAULT:
      return 2534;
    case WSAEINVAL:
      return 2535;
    case WSAEMFILE:
      return 2536;
    case WSAEWOULDBLOCK:
      return 2537;
    case WSASYSNOTREADY:
      return 2575;
    case WSAVERNOTSUPPORTED:
      return 2576;
    case WSANOTINITIALISED:
      return 2577;
    case WSAEDISCON:
      return 2574;
    case WSAHOST_NOT_FOUND:
      return 2578;
    case WSATRY_AGAIN:
      return 2579;
    case WSANO_RECOVERY:
      return 2580;
    case WSANO_DATA:
      return 2581;
    default:
      // Codes from WSAEINPROGRESS through WSAEREMOTE map to consecutive ids: WSAEINPROGRESS + 2
      // gives 2540. Any other code gets 2582.
      if (nError >= WSAEINPROGRESS && nError <= WSAEREMOTE) return 2538 + (nError - WSAEINPROGRESS);
      return 2582;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CClient, CWnd)
ON_MESSAGE(WM_STREAM_SOCKET, OnStreamSocket)
ON_MESSAGE(WM_STREAM_HOSTNAME, OnHostResolved)
ON_MESSAGE(WM_STREAM_CONNECT, OnConnectNow)
ON_MESSAGE(WM_CLIENT_EVENT, OnClientEventMessage)
ON_MESSAGE(WM_STREAM_SENDNEXT, OnSendNext)
END_MESSAGE_MAP()

CClient::CClient() {
  // The lookup buffer and both addresses start zeroed, so fields such as sin_zero hold no stray
  // bytes when an address is passed to bind or connect.
  std::memset(m_hostBuf, 0, sizeof m_hostBuf);
  std::memset(&m_remoteAddr, 0, sizeof m_remoteAddr);
  std::memset(&m_localAddr, 0, sizeof m_localAddr);
}

CClient::~CClient() {
  Close();
  std::free(m_pRecvBuf);
}

// The reply wait -------------------------------------------------------------

DWORD CClient::GetReplyTimeout() {
  int seconds = static_cast<int>(GetPrivateProfileInt(kReplyTimeoutSection, kReplyTimeoutKey,
                                                      kDefaultReplyTimeoutSeconds, g_ProfileFile));
  // A missing, zero, negative or over-a-day setting falls back to the default. For example, 0 or
  // 90000 gives 60 s, while 30 gives 30000 ms.
  if (seconds <= 0 || seconds > 24 * 3600) seconds = kDefaultReplyTimeoutSeconds;
  return static_cast<DWORD>(seconds) * 1000;
}

void CClient::WaitForReply() {
  // The profile is read once per client; later waits reuse the cached milliseconds.
  if (!m_dwReplyTimeout) m_dwReplyTimeout = GetReplyTimeout();
  m_dwWaitStart = GetTickCount();
  m_nWaitProgress = 0;
  // The timer is set only when no wait is running. A restart only moves the start and clears the
  // progress count. Without a window there is no timer and the wait stays off.
  if (!m_bWaiting && m_hWnd) SetTimer(kReplyTimerId, kReplyCheckMs, &CClient::ReplyTimerProc);
  m_bWaiting = m_hWnd != nullptr;
}

void CClient::ReplyArrived() {
  if (!m_bWaiting) return;
  m_bWaiting = false;
  if (m_hWnd) KillTimer(kReplyTimerId);
}

void CClient::CountProgress(int nBytes) {
  if (m_pProgressPartner) m_pProgressPartner->CountProgress(nBytes);
  // The partner is credited first, even when this client is not waiting itself.
  if (!m_bWaiting || nBytes <= 0) return;
  m_nWaitProgress += nBytes;
  // Example: 1000 bytes and then 100 more reach 1100 and at least 1024, so the count clears and
  // the timeout restarts from now.
  if (m_nWaitProgress < kReplyProgressBytes) return;
  m_nWaitProgress = 0;
  m_dwWaitStart = GetTickCount();
}

CString CClient::FormatNoReplyText(UINT nFormatId) const {
  CString text;
  // The seconds shown come from the profile setting, read again here.
  AfxFormatString2(text, nFormatId, m_strHost, std::to_string(GetReplyTimeout() / 1000).c_str());
  return text;
}

void CClient::ReplyTimerProc(HWND hWnd, UINT, UINT_PTR, DWORD) {
  // This is a static timer callback. It finds the client through the permanent window map, and the
  // dynamic_cast ignores any window that is not a CClient.
  if (CClient* client = dynamic_cast<CClient*>(CWnd::FromHandlePermanent(hWnd))) client->CheckReplyWait();
}

// Unsigned subtraction survives the wrap: a start of 0xFFFFFF00 and a now of 0x100 give 0x200 ms
// elapsed.
void CClient::CheckReplyWait() {
  if (!m_bWaiting) return;
  // Ticks wrap: the difference is taken as a DWORD.
  if (GetTickCount() - m_dwWaitStart < m_dwReplyTimeout) return;
  // Ending the wait first kills the timer, so one wait yields a single CE_TIMED_OUT.
  ReplyArrived();
  TRACE("net: no reply from %s within %lu ms\n", m_strHost.c_str(),
        static_cast<unsigned long>(m_dwReplyTimeout));
  PostEvent(CE_TIMED_OUT);
}

LRESULT CClient::OnClientEvent(int, LPARAM) { return 0; }

LRESULT CClient::OnClientEventMessage(WPARAM wParam, LPARAM lParam) {
  return OnClientEvent(static_cast<int>(wParam), lParam);
}

// The event is posted, not sent, so the owner's handler runs later from the message loop. It may
// delete the client there without cutting the current handler short.
void CClient::PostEvent(int nEvent, LPARAM lParam) { PostMessage(WM_CLIENT_EVENT, nEvent, lParam); }

void CClient::SetPort(int nPort) { m_remoteAddr.sin_port = g_pNetApi->htons(static_cast<u_short>(nPort)); }

void CClient::SetAddress(ULONG nAddr) { m_remoteAddr.sin_addr.S_un.S_addr = nAddr; }

void CClient::SetRecvBufferSize(int nSize) {
  std::free(m_pRecvBuf);
  // At least one byte is requested, so a size of 0 or less still leaves a buffer. The recorded
  // size is 0 when malloc fails.
  m_pRecvBuf = static_cast<char*>(std::malloc(static_cast<size_t>(std::max(nSize, 1))));
  m_nRecvBufSize = m_pRecvBuf ? nSize : 0;
}

ULONG CClient::GetSocketAddress() const {
  if (!g_pNetApi || m_socket == INVALID_SOCKET) return 0;
  sockaddr_in local{};
  int len = sizeof local;
  if (g_pNetApi->getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &len) == SOCKET_ERROR) return 0;
  return local.sin_addr.S_un.S_addr;
}

// Opening -------------------------------------------------------------------

BOOL CClient::Connect(const CString& host, int port) {
  if (host.IsEmpty()) {
    AfxMessageBox(IDS_ENTER_HOST_NAME);
    return FALSE;
  }
  m_strHost = host;
  if (!m_pRecvBuf) SetRecvBufferSize(m_nRecvBufSize);
  // The login may run the message loop meanwhile: an owner that stops or
  // closes deletes the client, which then starts and says nothing.
  CWndHandlerScope keep(this);
  if (!Create("")) {
    if (IsDeletePending() || !NetHaveDialer()) return FALSE;
    if (!NetIsExiting()) AfxMessageBox(IDS_CANNOT_SETUP_CONNECTION);
    return FALSE;
  }
  m_remoteAddr.sin_family = AF_INET;
  SetPort(port);
  m_nState = 0;
  // A dotted address needs no lookup, so the connect is posted at once; anything else goes to the
  // asynchronous name lookup.
  ULONG addr = g_pNetApi->inet_addr(host);
  if (addr != INADDR_NONE) {
    SetAddress(addr);
    PostMessage(WM_STREAM_CONNECT);
  } else if (!StartLookup()) {
    m_nLastError = g_pNetApi->WSAGetLastError();
    ReportError(m_nLastError);
    return FALSE;
  }
  return TRUE;
}

BOOL CClient::StartLookup() {
  // The answer is written into m_hostBuf and announced by WM_STREAM_HOSTNAME with this handle,
  // which OnHostResolved compares against.
  m_hLookup =
      g_pNetApi->WSAAsyncGetHostByName(m_hWnd, WM_STREAM_HOSTNAME, m_strHost, m_hostBuf, sizeof m_hostBuf);
  return m_hLookup != nullptr;
}

BOOL CClient::Create(const CString& port) {
  // While the user is logging in only the login exchange may connect.
  if (NetIsLoginDialogOpen() && m_strHost != g_AuthHost) return FALSE;
  CWndHandlerScope keep(this);
  // The delete check follows the connection step, which may have let the owner delete this client
  // meanwhile.
  if (!NetEnsureConnected() || IsDeletePending()) return FALSE;
  return CreateSocket(port, false);
}

BOOL CClient::CreateListener(const CString& port) {
  CWndHandlerScope keep(this);
  if (!NetWaitForLogin() || IsDeletePending()) return FALSE;
  return CreateSocket(port, true);
}

BOOL CClient::Open(const CString& port) {
  if (!Create(port)) return FALSE;
  if (!m_pRecvBuf) SetRecvBufferSize(m_nRecvBufSize);
  return TRUE;
}

BOOL CClient::StartWinsock() {
  if (!g_pNetApi || !g_pNetApi->IsWinsockLoaded()) {
    TRACE("net: the socket library is not loaded\n");
    return FALSE;
  }
  if (g_bWinsockStarted) return TRUE;
  WSADATA data;
  int error = g_pNetApi->WSAStartup(0x0101, &data);
  if (error != 0) {
    m_nLastError = error;
    ReportError(error);
    return FALSE;
  }
  g_bWinsockStarted = TRUE;
  return TRUE;
}

BOOL CClient::CreateSocket(const CString& port, bool bFixedPort) {
  if (!StartWinsock()) return FALSE;
  // The string's presence alone picks listen mode; for Create its value is never read.
  m_bListen = !port.IsEmpty();
  // The window is created once, as a message-only window, and it survives later Close and
  // CreateSocket calls.
  if (!m_hWnd &&
      !CreateEx(0, nullptr, "NetClientWnd", WS_OVERLAPPEDWINDOW, -100, -100, 10, 10, HWND_MESSAGE, nullptr)) {
    return FALSE;
  }
  // Any earlier socket is closed before the new one replaces it in m_socket.
  CloseSocket();
  m_socket = g_pNetApi->socket(AF_INET, SOCK_STREAM, 0);
  if (m_socket == INVALID_SOCKET) {
    m_nLastError = g_pNetApi->WSAGetLastError();
    ReportError(m_nLastError);
    PostEvent(CE_CONNECT_FAILED);
    return FALSE;
  }
  if (!m_bListen) return SelectEvents(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
  // BindPort uses the port given; BindAnyPort lets the system choose and reports it in
  // m_nLocalPort. Each of them, like Listen, closes the socket on failure.
  if (!(bFixedPort ? BindPort(port) : BindAnyPort()) || !Listen()) return FALSE;
  return SelectEvents(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE);
}

BOOL CClient::SelectEvents(LONG lEvents) {
  // Asynchronous select also makes the socket non-blocking, which is why send, recv and connect
  // can report WSAEWOULDBLOCK here.
  if (g_pNetApi->WSAAsyncSelect(m_socket, m_hWnd, WM_STREAM_SOCKET, lEvents) == SOCKET_ERROR) {
    m_nLastError = g_pNetApi->WSAGetLastError();
    ReportError(m_nLastError);
    CloseSocket();
    return FALSE;
  }
  return TRUE;
}

BOOL CClient::BindAnyPort() {
  CNetApi& api = *g_pNetApi;
  int one = 1;
  // SO_REUSEADDR lets the bind succeed while an earlier socket on the same address is still
  // closing.
  api.setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
  std::memset(&m_localAddr, 0, sizeof m_localAddr);
  m_localAddr.sin_family = AF_INET;
  // Port 0 is left in the address, so bind takes a free port, which getsockname then reads back.
  m_localAddr.sin_addr.S_un.S_addr = m_nBindAddr ? m_nBindAddr : api.htonl(INADDR_ANY);
  if (api.bind(m_socket, reinterpret_cast<sockaddr*>(&m_localAddr), sizeof m_localAddr) == SOCKET_ERROR) {
    m_nLastError = api.WSAGetLastError();
    ReportError(m_nLastError);
    CloseSocket();
    PostEvent(CE_LISTEN_FAILED);
    return FALSE;
  }
  int len = sizeof m_localAddr;
  api.getsockname(m_socket, reinterpret_cast<sockaddr*>(&m_localAddr), &len);
  m_nLocalPort = api.ntohs(m_localAddr.sin_port);
  // The address to announce: the one the owner named (the local end of the
  // connection the peer already reaches us on); else the machine's name,
  // which may well be a loopback alias.
  ULONG addr = m_nBindAddr;
  if (!addr) {
    char name[256];
    hostent* entry = nullptr;
    // Only the first address of the machine's name is used.
    if (api.gethostname(name, sizeof name) == SOCKET_ERROR || !(entry = api.gethostbyname(name))) {
      m_nLastError = api.WSAGetLastError();
      ReportError(m_nLastError);
      CloseSocket();
      return FALSE;
    }
    std::memcpy(&addr, entry->h_addr_list[0], 4);
  }
  m_localAddr.sin_addr.S_un.S_addr = addr;
  // The address is split most significant first: host-order 0xC0A80105 gives {192, 168, 1, 5}.
  ULONG host = api.ntohl(addr);
  m_nLocalAddr[0] = static_cast<int>((host >> 24) & 0xff);
  m_nLocalAddr[1] = static_cast<int>((host >> 16) & 0xff);
  m_nLocalAddr[2] = static_cast<int>((host >> 8) & 0xff);
  m_nLocalAddr[3] = static_cast<int>(host & 0xff);
  return TRUE;
}

BOOL CClient::BindPort(const CString& port) {
  CNetApi& api = *g_pNetApi;
  int one = 1;
  api.setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
  std::memset(&m_localAddr, 0, sizeof m_localAddr);
  m_localAddr.sin_family = AF_INET;
  m_localAddr.sin_addr.S_un.S_addr = api.htonl(INADDR_ANY);
  // atoi yields 0 for text that is not a number, and bind then takes any free port.
  m_localAddr.sin_port = api.htons(static_cast<u_short>(std::atoi(port)));
  if (api.bind(m_socket, reinterpret_cast<sockaddr*>(&m_localAddr), sizeof m_localAddr) == SOCKET_ERROR) {
    m_nLastError = api.WSAGetLastError();
    ReportError(m_nLastError);
    CloseSocket();
    PostEvent(CE_LISTEN_FAILED);
    return FALSE;
  }
  return TRUE;
}

BOOL CClient::Listen() {
  if (!m_bListen) return FALSE;
  // A backlog of one is enough, since Accept replaces the listener with the single connection it
  // takes.
  if (g_pNetApi->listen(m_socket, 1) == SOCKET_ERROR) {
    m_nLastError = g_pNetApi->WSAGetLastError();
    ReportError(m_nLastError);
    CloseSocket();
    PostEvent(CE_LISTEN_FAILED);
    return FALSE;
  }
  return TRUE;
}

// Notifications -------------------------------------------------------------

LRESULT CClient::OnHostResolved(WPARAM wParam, LPARAM lParam) {
  // An answer to a request this client no longer waits for.
  if (reinterpret_cast<HANDLE>(wParam) != m_hLookup) return 0;
  // Clearing the handle first means a second answer to the same request is ignored too.
  m_hLookup = nullptr;
  // The program is ending: the sockets' layer is gone with nothing left to
  // connect.
  if (!g_pNetApi) return 0;
  m_nLastError = WSAGETASYNCERROR(lParam);
  if (m_nLastError == 0) {
    ULONG addr;
    // On success the lookup left a hostent at the start of m_hostBuf; only its first address is
    // used.
    std::memcpy(&addr, reinterpret_cast<hostent*>(m_hostBuf)->h_addr_list[0], 4);
    SetAddress(addr);
    PostMessage(WM_STREAM_CONNECT);
    return 0;
  }
  // For a host that IsRetryHost names, a "not found" answer starts the lookup again while
  // m_nLookupRetries is below 6. If the retry cannot start, its own error is reported instead.
  if (m_nLastError == WSAHOST_NOT_FOUND && g_pNetApi->IsRetryHost(m_strHost) && m_nLookupRetries < 6) {
    if (StartLookup()) {
      ++m_nLookupRetries;
      return 0;
    }
    m_nLastError = g_pNetApi->WSAGetLastError();
  }
  ReportError(m_nLastError);
  PostEvent(CE_CONNECT_FAILED);
  return 0;
}

LRESULT CClient::OnConnectNow(WPARAM, LPARAM) {
  // The connect was posted; a Close in between leaves no socket to use.
  if (m_socket == INVALID_SOCKET) return 0;
  CNetApi& api = *g_pNetApi;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Binding a zeroed address of family AF_INET takes any local address and port before connecting.
  if (api.bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
    m_nLastError = api.WSAGetLastError();
    ReportError(m_nLastError);
    CloseSocket();
    PostEvent(CE_CONNECT_FAILED);
    return 0;
  }
  if (api.connect(m_socket, reinterpret_cast<sockaddr*>(&m_remoteAddr), sizeof m_remoteAddr) ==
      SOCKET_ERROR) {
    int error = api.WSAGetLastError();
    // WSAEWOULDBLOCK only means the non-blocking connect is under way; its outcome arrives as
    // FD_CONNECT.
    if (error != WSAEWOULDBLOCK) {
      m_nLastError = error;
      ReportError(error);
      PostEvent(CE_CONNECT_FAILED);
    }
  }
  return 0;
}

LRESULT CClient::OnStreamSocket(WPARAM wParam, LPARAM lParam) {
  // A notification still queued for a socket closed since.
  if (static_cast<SOCKET>(wParam) != m_socket) return 0;
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
      // Data may be announced before FD_CONNECT is handled; the first read then marks the
      // connection and posts CE_CONNECTED once.
      if (!m_bConnected) {
        m_bConnected = TRUE;
        PostEvent(CE_CONNECTED);
      }
      Receive();
      break;
    case FD_WRITE:
      // FD_WRITE comes when the socket can take data again after a send returned WSAEWOULDBLOCK,
      // so sending resumes here.
      if (m_bConnected && m_nSendPending != 0) SendPending();
      break;
    case FD_ACCEPT:
      switch (Accept()) {
        case AcceptResult::Accepted:
          PostEvent(CE_ACCEPTED);
          break;
        case AcceptResult::Failed:
          PostEvent(CE_LISTEN_FAILED);
          break;
        case AcceptResult::Refused:
          break;
      }
      break;
    case FD_CONNECT:
      if (int error = WSAGETSELECTERROR(lParam)) {
        m_nLastError = error;
        ReportError(error);
        PostEvent(CE_CONNECT_FAILED);
      } else {
        m_bConnected = TRUE;
        PostEvent(CE_CONNECTED);
      }
      break;
    case FD_CLOSE:
      // A socket that never connected ends silently, with no CE_CLOSED.
      if (!m_bConnected) break;
      // The peer's last bytes come as CE_RECEIVED before the close is handled
      // again.
      if (Receive()) {
        // The close is reposted for as long as Receive gets bytes. CE_CLOSED follows only once a
        // read returns nothing, so the owner has all the data before it.
        PostMessage(WM_STREAM_SOCKET, wParam, lParam);
      } else {
        PostEvent(CE_CLOSED);
      }
      break;
    default:
      break;
  }
  return 0;
}

CClient::AcceptResult CClient::Accept() {
  if (!m_bListen || m_socket == INVALID_SOCKET) return AcceptResult::Failed;
  sockaddr_in peer{};
  int len = sizeof peer;
  // The accepted socket inherits the listening socket's asynchronous selection, so its
  // notifications come to the same window.
  SOCKET s = g_pNetApi->accept(m_socket, reinterpret_cast<sockaddr*>(&peer), &len);
  if (s == INVALID_SOCKET) {
    m_nLastError = g_pNetApi->WSAGetLastError();
    ReportError(m_nLastError);
    CloseSocket();
    return AcceptResult::Failed;
  }
  // The peer's address and m_nAcceptPeer are both in network order, so they compare directly.
  if (m_nAcceptPeer != 0 && peer.sin_addr.S_un.S_addr != m_nAcceptPeer) {
    TRACE("net: refused a connection from a peer that was not expected\n");
    g_pNetApi->closesocket(s);
    return AcceptResult::Refused;
  }
  // The listener is closed, so the client serves only the connection it accepted from then on.
  g_pNetApi->closesocket(m_socket);
  m_socket = s;
  m_bConnected = TRUE;
  return AcceptResult::Accepted;
}

BOOL CClient::Receive() {
  if (!m_pRecvBuf) SetRecvBufferSize(m_nRecvBufSize);
  // When the buffer cannot be allocated, m_nRecvBufSize is 0 and recv reads nothing.
  int n = g_pNetApi->recv(m_socket, m_pRecvBuf, m_nRecvBufSize, 0);
  if (n == SOCKET_ERROR) {
    int error = g_pNetApi->WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return FALSE;
    m_nLastError = error;
    ReportError(error);
    PostEvent(CE_RECEIVE_ERROR);
    return FALSE;
  }
  // A result of 0 means the peer closed gracefully. TRUE is returned only when bytes were
  // appended, which is what the FD_CLOSE loop relies on.
  if (n == 0) return FALSE;
  CountProgress(n);
  m_recvStream.Write(m_pRecvBuf, n);
  PostEvent(CE_RECEIVED);
  return TRUE;
}

// Sending -------------------------------------------------------------------

void CClient::Send() {
  int n = m_sendStream.GetPosition();
  m_outgoing.append(m_sendStream.GetBuffer(), static_cast<size_t>(n));
  // Each message records where it ends in m_outgoing. A 100-byte message and then a 50-byte one,
  // before anything goes out, record 100 and 150 with 150 pending.
  m_messageEnds.push_back(static_cast<int>(m_outgoing.size()));
  m_nSendPending = static_cast<int>(m_outgoing.size()) - m_nSendOffset;
  m_sendStream.Seek(0, CByteStream::seekBegin);
  // Sending starts from the message loop, so Send returns before any socket call is made.
  PostMessage(WM_STREAM_SENDNEXT);
}

LRESULT CClient::OnSendNext(WPARAM, LPARAM) {
  SendPending();
  return 0;
}

BOOL CClient::SendPending() {
  for (;;) {
    // A message whose end the offset has reached has been handed over whole: its CE_SEND_DONE
    // comes here, after its last CE_CHUNK_SENT.
    while (!m_messageEnds.empty() && m_messageEnds.front() <= m_nSendOffset) {
      m_messageEnds.pop_front();
      PostEvent(CE_SEND_DONE);
    }
    if (m_nSendPending <= 0) break;
    // A chunk never crosses a message end. Ends at 100 and 70000 go out as 100, then 65536, then
    // 4364 bytes, which lets each CE_SEND_DONE fall exactly on its message.
    int n = std::min(kChunk, m_messageEnds.front() - m_nSendOffset);
    int sent = g_pNetApi->send(m_socket, m_outgoing.data() + m_nSendOffset, n, 0);
    if (sent == SOCKET_ERROR) {
      m_nLastError = g_pNetApi->WSAGetLastError();
      if (m_nLastError != WSAEWOULDBLOCK) {
        ReportError(m_nLastError);
        PostEvent(CE_SEND_ERROR);
      }
      // On WSAEWOULDBLOCK the queue is kept as it is, and the next FD_WRITE continues from
      // m_nSendOffset.
      return FALSE;
    }
    PostEvent(CE_CHUNK_SENT, sent);
    CountProgress(sent);
    m_nSendOffset += sent;
    m_nSendPending -= sent;
  }
  // The buffer is emptied only when nothing is pending, so offsets stored in m_messageEnds stay
  // valid until then.
  m_outgoing.clear();
  m_nSendOffset = 0;
  return TRUE;
}

// Closing and errors --------------------------------------------------------

void CClient::CloseSocket() {
  // Once the socket library is unloaded, no socket call is made and only the handle is forgotten.
  if (m_socket != INVALID_SOCKET && g_pNetApi && g_pNetApi->IsWinsockLoaded())
    g_pNetApi->closesocket(m_socket);
  m_socket = INVALID_SOCKET;
}

void CClient::Close() {
  ReplyArrived();
  // Cancelling keeps a late lookup answer from connecting a client that was closed.
  if (m_hLookup && g_pNetApi && g_pNetApi->IsWinsockLoaded()) g_pNetApi->WSACancelAsyncRequest(m_hLookup);
  m_hLookup = nullptr;
  CloseSocket();
  // What had not gone out yet is dropped with the connection.
  m_outgoing.clear();
  m_messageEnds.clear();
  m_nSendOffset = 0;
  m_nSendPending = 0;
}

CString CClient::GetErrorText(int nError) const {
  CString text;
  // Only this text has a place for the host, which fills its %1.
  if (nError == WSAHOST_NOT_FOUND) {
    AfxFormatString1(text, ErrorStringId(nError), m_strHost);
  } else {
    text.LoadString(ErrorStringId(nError));
  }
  return text;
}

void CClient::ReportError(int nError) {
  // The message box runs a modal loop, so other messages may be handled before ReportError
  // returns.
  if (!m_bReportErrors || NetIsExiting()) return;
  CString prefix;
  prefix.Format("WinSock error %d: ", nError);
  AfxMessageBox(prefix + GetErrorText(nError), MB_OK);
}
