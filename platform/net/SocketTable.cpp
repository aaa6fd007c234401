/*
 * Keeps a table of emulated Winsock sockets and a table of pending name lookups. Each socket is an
 * IPv4 TCP descriptor opened non-blocking and known to callers only by a handle. The wsimpl entry
 * points find the entry, call the POSIX function, and on failure store a Winsock code in shared
 * state. Sockets registered with a window are watched by Qt socket notifiers: Arm switches them
 * from the entry's flags, and OnReadable and OnWritable turn readiness into posted messages,
 * pausing until the matching recv, send or accept re-arms them. Unregistered sockets block by
 * polling, and lookups report back through the event loop.
 */
#include "platform/net/SocketTable.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/MessageQueue.h"
#include "platform/net/WinsockTest.h"

// Winsock's event bits and codes, repeated here because Winsock.h cannot be
// included next to the POSIX headers.
namespace {

// The event bits are tested against the mask given to AsyncSelect and posted as the low word of a
// message's lParam; the codes are the values passed to SetError.
constexpr LONG kRead = 0x01, kWrite = 0x02, kAccept = 0x08, kConnect = 0x10, kClose = 0x20;
constexpr int kWouldBlock = 10035, kNotSock = 10038, kInval = 10022, kNotInitialised = 10093;
constexpr int kHostNotFound = 11001, kTryAgain = 11002, kNoRecovery = 11003, kNoData = 11004;
constexpr int kAfNoSupport = 10047, kSockTNoSupport = 10044, kNoBufs = 10055, kIsConn = 10056;
constexpr int kNotConn = 10057, kOpNotSupp = 10045;

// Translates a POSIX errno into the code reported through SetError. Several errno values share a
// code: EAGAIN and EINPROGRESS both become kWouldBlock, and ECONNRESET and EPIPE return the same
// code. Any errno not listed falls to the same code as EINVAL.
int WinsockError(int err) {
  switch (err) {
    case EINTR:
      return 10004;
    case EBADF:
      return 10009;
    case EACCES:
    case EPERM:
      return 10013;
    case EFAULT:
      return 10014;
    case EINVAL:
      return 10022;
    case EMFILE:
    case ENFILE:
      return 10024;
    case EAGAIN:
      return kWouldBlock;
    case EINPROGRESS:
      return kWouldBlock;
    case EALREADY:
      return 10037;
    case ENOTSOCK:
      return kNotSock;
    case EDESTADDRREQ:
      return 10039;
    case EMSGSIZE:
      return 10040;
    case EPROTOTYPE:
      return 10041;
    case ENOPROTOOPT:
      return 10042;
    case EPROTONOSUPPORT:
      return 10043;
    case ESOCKTNOSUPPORT:
      return kSockTNoSupport;
    case EOPNOTSUPP:
      return kOpNotSupp;
    case EPFNOSUPPORT:
      return 10046;
    case EAFNOSUPPORT:
      return kAfNoSupport;
    case EADDRINUSE:
      return 10048;
    case EADDRNOTAVAIL:
      return 10049;
    case ENETDOWN:
      return 10050;
    case ENETUNREACH:
      return 10051;
    case ENETRESET:
      return 10052;
    case ECONNABORTED:
      return 10053;
    case ECONNRESET:
    case EPIPE:
      return 10054;
    case ENOBUFS:
    case ENOMEM:
      return kNoBufs;
    case EISCONN:
      return kIsConn;
    case ENOTCONN:
      return kNotConn;
    case ESHUTDOWN:
      return 10058;
    case ETOOMANYREFS:
      return 10059;
    case ETIMEDOUT:
      return 10060;
    case ECONNREFUSED:
      return 10061;
    case ELOOP:
      return 10062;
    case ENAMETOOLONG:
      return 10063;
    case EHOSTDOWN:
      return 10064;
    case EHOSTUNREACH:
      return 10065;
    default:
      return 10022;
  }
}

// Per-socket state. listening, connecting and connected decide what Listen, Connect, Recv and Send
// allow. hWnd, nMsg and lEvents hold the AsyncSelect registration and are null or zero when there
// is none.
struct Entry {
  int fd = -1;
  HWND hWnd = nullptr;
  UINT nMsg = 0;
  LONG lEvents = 0;
  bool listening = false;
  bool connecting = false;
  bool connected = false;
  bool readEnabled = true;   // FD_READ / FD_ACCEPT may be raised
  bool writeWanted = false;  // FD_WRITE is owed
  bool closeSent = false;
  // The Winsock code of a connect that failed at once but must still be reported as FD_CONNECT;
  // OnWritable uses it before asking the socket for SO_ERROR.
  int deferredConnectError = 0;
  // Created by Arm on first need, parented to Context(), and released only through Close.
  QSocketNotifier* reader = nullptr;
  QSocketNotifier* writer = nullptr;
};

struct Lookup {
  wsimpl::LookupDone done;
};

// All library state, one instance for the process; the lookup threads never touch it and go
// through ThreadView instead.
struct State {
  // The number of Startup calls not yet matched by Cleanup.
  int started = 0;
  int lastError = 0;
  // Handles are handed out as 0x100, 0x104, 0x108 and so on and never reused, so 0 is never a
  // socket handle and can stand for failure.
  UINT_PTR nextSocket = 0x100;
  // Shared by StartLookup and NewRequestHandle, so every request handle is distinct and none is 0.
  UINT_PTR nextRequest = 1;
  std::map<UINT_PTR, Entry> sockets;
  std::map<UINT_PTR, Lookup> lookups;
  WsTestResolver resolver;
  // Parent of every notifier and receiver of queued work; made on first use by Context().
  QObject* context = nullptr;
};

State& S() {
  static State state;
  return state;
}

// The context as the lookup threads see it: null once it has gone. Never
// destroyed, as a thread may still be looking up at exit.
struct ThreadView {
  std::mutex lock;
  QObject* context = nullptr;
};

ThreadView& Threads() {
  static auto* view = new ThreadView;
  return *view;
}

// Creates the context lazily as a child of the application object and publishes it to ThreadView
// under the lock. The destroyed connection clears that copy, after which a finishing lookup thread
// drops its answer instead of posting to a dead object.
QObject* Context() {
  State& s = S();
  if (!s.context) {
    s.context = new QObject(QCoreApplication::instance());
    {
      std::lock_guard<std::mutex> hold(Threads().lock);
      Threads().context = s.context;
    }
    QObject::connect(s.context, &QObject::destroyed, [] {
      std::lock_guard<std::mutex> hold(Threads().lock);
      Threads().context = nullptr;
    });
  }
  return s.context;
}

// A missing handle sets kNotSock here, so callers can simply return on null.
Entry* Find(UINT_PTR s) {
  auto it = S().sockets.find(s);
  if (it == S().sockets.end()) {
    wsimpl::SetError(kNotSock);
    return nullptr;
  }
  return &it->second;
}

// Called by NewSocket; the wsock layer checks startup itself before the other calls.
bool CheckStarted() {
  if (S().started > 0) return true;
  wsimpl::SetError(kNotInitialised);
  return false;
}

// WENDARO_PORTMAP: "from=to,from=to", ports in decimal.
uint16_t MapPort(uint16_t netPort) {
  // Returns the port unchanged when the variable is unset, the port is 0 or no pair matches, and
  // stops at the first malformed pair. Example: with "80=8080,443=8443" and port 443, the first
  // pair fails to match, p moves past the comma, and the second pair yields htons(8443). A target
  // of 0 or above 65535 is skipped.
  const char* map = std::getenv("WENDARO_PORTMAP");
  int port = ntohs(netPort);
  if (!map || port == 0) return netPort;
  const char* p = map;
  while (*p) {
    char* end;
    long from = std::strtol(p, &end, 10);
    if (*end != '=') break;
    long to = std::strtol(end + 1, &end, 10);
    if (from == port && to > 0 && to < 65536) return htons(static_cast<uint16_t>(to));
    if (*end != ',') break;
    p = end + 1;
  }
  return netPort;
}

// Posts only when a window is registered and the event is in its mask, so unrequested events are
// dropped rather than queued. wParam is the socket handle and lParam is MAKELONG(event, error); a
// refused connect, for example, gives low word kConnect and the error code in the high word.
void Post(const Entry& e, UINT_PTR s, LONG event, int error) {
  if (e.hWnd && (e.lEvents & event)) {
    PostMessage(e.hWnd, e.nMsg, s, static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(event, error))));
  }
}

void OnReadable(UINT_PTR s);
void OnWritable(UINT_PTR s);

// Brings the notifiers in line with what the entry may raise next.
void Arm(UINT_PTR s, Entry& e) {
  bool registered = e.hWnd != nullptr && e.lEvents != 0;
  // A listener reads for FD_ACCEPT. A connected socket reads if FD_READ or FD_CLOSE is wanted,
  // because end of stream is only found by reading. Once closeSent is set, nothing is read again.
  bool wantRead =
      registered && e.readEnabled && !e.closeSent &&
      (e.listening ? (e.lEvents & kAccept) != 0 : e.connected && (e.lEvents & (kRead | kClose)) != 0);
  // While connecting, the write notifier runs whatever the mask says, because writability is how
  // the outcome of the connect is learned.
  bool wantWrite = registered && (e.connecting || (e.connected && e.writeWanted && (e.lEvents & kWrite)));
  // Notifiers are made once and afterwards only enabled or disabled. The lambda keeps the handle,
  // not the entry, and looks the socket up again each time it fires.
  if (wantRead && !e.reader) {
    e.reader = new QSocketNotifier(e.fd, QSocketNotifier::Read, Context());
    QObject::connect(e.reader, &QSocketNotifier::activated, Context(), [s] { OnReadable(s); });
  }
  if (wantWrite && !e.writer) {
    e.writer = new QSocketNotifier(e.fd, QSocketNotifier::Write, Context());
    QObject::connect(e.writer, &QSocketNotifier::activated, Context(), [s] { OnWritable(s); });
  }
  if (e.reader) e.reader->setEnabled(wantRead);
  if (e.writer) e.writer->setEnabled(wantWrite);
}

// Handles read-readiness. A listener posts FD_ACCEPT and stops reading until Accept. Otherwise a
// one-byte peek tells waiting data (FD_READ, paused until Recv) from end of stream or an error,
// either of which posts FD_CLOSE once. A peek failing with EAGAIN or EINTR posts nothing and
// leaves the notifier on.
void OnReadable(UINT_PTR s) {
  auto it = S().sockets.find(s);
  if (it == S().sockets.end()) return;
  Entry& e = it->second;
  if (e.listening) {
    // Raised again by the next accept.
    e.readEnabled = false;
    Post(e, s, kAccept, 0);
  } else {
    char c;
    ssize_t n = ::recv(e.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      // Raised again by the next recv; without FD_READ in the mask the data
      // waits for a recv all the same.
      e.readEnabled = false;
      Post(e, s, kRead, 0);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // A clean end of stream gives error 0; a reset or other failure passes its Winsock code.
      int error = n == 0 ? 0 : WinsockError(errno);
      e.closeSent = true;
      Post(e, s, kClose, error);
    }
  }
  Arm(s, e);
}

// Handles write-readiness. For a pending connect it settles the outcome from the deferred error or
// else SO_ERROR. Success sets connected and posts FD_CONNECT, then FD_WRITE. Failure posts
// FD_CONNECT with the code and leaves the socket neither connecting nor connected, so Arm turns
// both notifiers off. Otherwise it posts an owed FD_WRITE once.
void OnWritable(UINT_PTR s) {
  auto it = S().sockets.find(s);
  if (it == S().sockets.end()) return;
  Entry& e = it->second;
  if (e.connecting) {
    e.connecting = false;
    int err = e.deferredConnectError;
    if (err == 0) {
      int soError = 0;
      socklen_t len = sizeof soError;
      ::getsockopt(e.fd, SOL_SOCKET, SO_ERROR, &soError, &len);
      err = soError ? WinsockError(soError) : 0;
    }
    e.deferredConnectError = 0;
    if (err == 0) {
      e.connected = true;
      e.readEnabled = true;
      Post(e, s, kConnect, 0);
      Post(e, s, kWrite, 0);
    } else {
      Post(e, s, kConnect, err);
    }
  } else if (e.writeWanted) {
    e.writeWanted = false;
    Post(e, s, kWrite, 0);
  }
  Arm(s, e);
}

// A socket without a window behaves as a blocking one: wait for the
// descriptor instead of failing with WSAEWOULDBLOCK.
bool Blocking(const Entry& e) { return e.hWnd == nullptr || e.lEvents == 0; }

// Waits with no timeout and restarts after signals; any other poll failure just returns, and the
// caller's retried call reports the error.
void WaitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Address and port are copied as they are, both already in network order.
sockaddr_in ToSockaddr(wsimpl::Endpoint ep) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ep.addr;
  a.sin_port = ep.port;
  return a;
}

}  // namespace

namespace wsimpl {

void SetError(int nError) { S().lastError = nError; }
int GetError() { return S().lastError; }

// Calls nest: each Startup adds one, and only the Cleanup that brings the count back to zero tears
// anything down.
bool Startup() {
  ++S().started;
  return true;
}

void Cleanup() {
  State& s = S();
  if (s.started == 0) return;
  if (--s.started > 0) return;
  // Handles are copied out first because Close and CancelLookup erase from the maps being walked.
  std::vector<UINT_PTR> open;
  for (auto& [handle, entry] : s.sockets) open.push_back(handle);
  for (UINT_PTR h : open) Close(h);
  std::vector<UINT_PTR> pending;
  for (auto& [handle, lookup] : s.lookups) pending.push_back(handle);
  for (UINT_PTR h : pending) CancelLookup(h);
}

bool IsStarted() { return S().started > 0; }

// Only AF_INET stream sockets with protocol 0 or TCP are made. The descriptor is always
// non-blocking; blocking is emulated by the loops in Accept, Connect, Recv and Send while the
// socket has no window.
UINT_PTR NewSocket(int af, int type, int protocol) {
  if (!CheckStarted()) return 0;
  if (af != AF_INET) {
    SetError(kAfNoSupport);
    return 0;
  }
  if (type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP)) {
    SetError(kSockTNoSupport);
    return 0;
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetError(WinsockError(errno));
    return 0;
  }
  UINT_PTR handle = S().nextSocket;
  S().nextSocket += 4;
  Entry e;
  e.fd = fd;
  S().sockets.emplace(handle, e);
  return handle;
}

namespace {

// Shared by the three boolean options, each set as an int of 1 or 0 at SOL_SOCKET.
bool SetSocketFlag(UINT_PTR s, int nOption, bool bOn) {
  Entry* e = Find(s);
  if (!e) return false;
  int v = bOn ? 1 : 0;
  if (::setsockopt(e->fd, SOL_SOCKET, nOption, &v, sizeof v) != 0) {
    SetError(WinsockError(errno));
    return false;
  }
  return true;
}

}  // namespace

bool SetReuseAddr(UINT_PTR s, bool bOn) { return SetSocketFlag(s, SO_REUSEADDR, bOn); }

bool SetKeepAlive(UINT_PTR s, bool bOn) { return SetSocketFlag(s, SO_KEEPALIVE, bOn); }

bool SetOobInline(UINT_PTR s, bool bOn) { return SetSocketFlag(s, SO_OOBINLINE, bOn); }

// The kernel reports an exceptional condition (POLLPRI) from the arrival of
// the urgent byte until it has been read.
bool UrgentDataWaiting(UINT_PTR s, bool& bWaiting) {
  Entry* e = Find(s);
  if (!e) return false;
  // A zero timeout makes this a check, not a wait.
  pollfd p{e->fd, POLLPRI, 0};
  int n;
  while ((n = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
  }
  if (n < 0) {
    SetError(WinsockError(errno));
    return false;
  }
  bWaiting = n > 0 && (p.revents & POLLPRI) != 0;
  return true;
}

bool Bind(UINT_PTR s, Endpoint local) {
  Entry* e = Find(s);
  if (!e) return false;
  // The port goes through MapPort here and in Connect, so a remapped listener and its clients meet
  // on the same number.
  local.port = MapPort(local.port);
  sockaddr_in a = ToSockaddr(local);
  if (::bind(e->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    SetError(WinsockError(errno));
    return false;
  }
  return true;
}

bool GetSockName(UINT_PTR s, Endpoint& local) {
  Entry* e = Find(s);
  if (!e) return false;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(e->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    SetError(WinsockError(errno));
    return false;
  }
  local.addr = a.sin_addr.s_addr;
  local.port = a.sin_port;
  return true;
}

// Refuses a socket that is connected or connecting, and raises a backlog of 0 or less to 1. Arm
// then watches for FD_ACCEPT if the registration asks for it.
bool Listen(UINT_PTR s, int nBacklog) {
  Entry* e = Find(s);
  if (!e) return false;
  if (e->connected || e->connecting) {
    SetError(kIsConn);
    return false;
  }
  if (::listen(e->fd, nBacklog > 0 ? nBacklog : 1) != 0) {
    SetError(WinsockError(errno));
    return false;
  }
  e->listening = true;
  e->readEnabled = true;
  Arm(s, *e);
  return true;
}

// Takes one pending connection. Without a window it waits and retries on EAGAIN; with one it fails
// with kWouldBlock. Either way the listener's reading is re-enabled, so the next pending
// connection raises FD_ACCEPT again.
UINT_PTR Accept(UINT_PTR s, Endpoint* pPeer) {
  Entry* e = Find(s);
  if (!e) return 0;
  if (!e->listening) {
    SetError(kInval);
    return 0;
  }
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  int fd;
  for (;;) {
    fd = ::accept4(e->fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0 || errno != EAGAIN || !Blocking(*e)) break;
    WaitFor(e->fd, POLLIN);
  }
  e->readEnabled = true;
  Arm(s, *e);
  if (fd < 0) {
    SetError(WinsockError(errno));
    return 0;
  }
  // The new socket inherits the listener's window, message and mask, and owes one FD_WRITE.
  Entry accepted;
  accepted.fd = fd;
  accepted.hWnd = e->hWnd;
  accepted.nMsg = e->nMsg;
  accepted.lEvents = e->lEvents;
  accepted.connected = true;
  accepted.writeWanted = true;  // FD_WRITE once the connection can take data
  UINT_PTR handle = S().nextSocket;
  S().nextSocket += 4;
  // Arm gets the entry stored in the map, because the notifier pointers must land in the copy that
  // later lookups find.
  Entry& stored = S().sockets.emplace(handle, accepted).first->second;
  Arm(handle, stored);
  if (pPeer) {
    pPeer->addr = peer.sin_addr.s_addr;
    pPeer->port = peer.sin_port;
  }
  return handle;
}

// Refuses a socket that is connected (kIsConn), connecting (the code also used for EALREADY) or
// listening (kInval).
bool Connect(UINT_PTR s, Endpoint remote) {
  Entry* e = Find(s);
  if (!e) return false;
  if (e->connected) {
    SetError(kIsConn);
    return false;
  }
  if (e->connecting) {
    SetError(10037);
    return false;
  }
  if (e->listening) {
    SetError(kInval);
    return false;
  }
  remote.port = MapPort(remote.port);
  sockaddr_in a = ToSockaddr(remote);
  int r = ::connect(e->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int err = r == 0 ? 0 : errno;
  // Without a window, a connect in progress is waited out and its result is read from SO_ERROR
  // into err.
  if (Blocking(*e)) {
    if (err == EINPROGRESS) {
      WaitFor(e->fd, POLLOUT);
      socklen_t len = sizeof err;
      ::getsockopt(e->fd, SOL_SOCKET, SO_ERROR, &err, &len);
    }
    if (err != 0) {
      SetError(WinsockError(err));
      return false;
    }
    e->connected = true;
    Arm(s, *e);
    return true;
  }
  // Asynchronous: the outcome, even one known at once, arrives as FD_CONNECT.
  if (err != 0 && err != EINPROGRESS && !(e->lEvents & kConnect)) {
    SetError(WinsockError(err));
    return false;
  }
  e->connecting = true;
  e->deferredConnectError = (err != 0 && err != EINPROGRESS) ? WinsockError(err) : 0;
  // The report is scheduled through the event loop rather than left to the write notifier.
  // OnWritable clears connecting, so whichever of the two runs second finds nothing pending.
  if (e->deferredConnectError) Later([s] { OnWritable(s); });
  Arm(s, *e);
  // Even a connect that completed at once returns false with kWouldBlock; the caller learns the
  // result from FD_CONNECT.
  SetError(kWouldBlock);
  return false;
}

// Only MSG_PEEK is accepted as a flag. After every call, failed or not, reading is re-enabled, so
// remaining or new data raises FD_READ again. A return of 0 means end of stream.
int Recv(UINT_PTR s, char* pBuf, int nLen, int nFlags) {
  Entry* e = Find(s);
  if (!e) return -1;
  if (nLen < 0 || (nFlags & ~MSG_PEEK) != 0) {
    SetError(nLen < 0 ? kInval : kOpNotSupp);
    return -1;
  }
  if (!e->connected) {
    SetError(kNotConn);
    return -1;
  }
  ssize_t n;
  for (;;) {
    n = ::recv(e->fd, pBuf, static_cast<size_t>(nLen), nFlags | MSG_DONTWAIT);
    if (n >= 0 || errno != EAGAIN || !Blocking(*e)) break;
    WaitFor(e->fd, POLLIN);
  }
  e->readEnabled = true;
  Arm(s, *e);
  if (n < 0) {
    SetError(WinsockError(errno));
    return -1;
  }
  return static_cast<int>(n);
}

// No flags are accepted, and MSG_NOSIGNAL turns a closed peer into an error code instead of
// SIGPIPE. A full buffer on a registered socket fails with kWouldBlock and marks FD_WRITE as owed,
// to be posted when OnWritable sees room.
int Send(UINT_PTR s, const char* pBuf, int nLen, int nFlags) {
  Entry* e = Find(s);
  if (!e) return -1;
  if (nLen < 0 || nFlags != 0) {
    SetError(nLen < 0 ? kInval : kOpNotSupp);
    return -1;
  }
  if (!e->connected) {
    SetError(kNotConn);
    return -1;
  }
  ssize_t n;
  for (;;) {
    n = ::send(e->fd, pBuf, static_cast<size_t>(nLen), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0 || errno != EAGAIN || !Blocking(*e)) break;
    WaitFor(e->fd, POLLOUT);
  }
  if (n < 0) {
    if (errno == EAGAIN) {
      e->writeWanted = true;
      Arm(s, *e);
    }
    SetError(WinsockError(errno));
    return -1;
  }
  return static_cast<int>(n);
}

// Closing posts no FD_CLOSE. It drops the entry, so notifier callbacks already queued find no
// entry and return.
bool Close(UINT_PTR s) {
  auto it = S().sockets.find(s);
  if (it == S().sockets.end()) {
    SetError(kNotSock);
    return false;
  }
  Entry& e = it->second;
  // A notifier may be the sender of the signal being handled: let the event
  // loop delete it.
  for (QSocketNotifier* n : {e.reader, e.writer}) {
    if (!n) continue;
    n->setEnabled(false);
    n->deleteLater();
  }
  ::close(e.fd);
  S().sockets.erase(it);
  return true;
}

// A non-zero mask needs a live window. A zero mask clears the window, which makes the socket
// blocking again as Blocking defines it.
bool AsyncSelect(UINT_PTR s, HWND hWnd, UINT nMsg, LONG lEvents) {
  Entry* e = Find(s);
  if (!e) return false;
  if (lEvents != 0 && !IsWindow(hWnd)) {
    SetError(kInval);
    return false;
  }
  e->hWnd = lEvents ? hWnd : nullptr;
  e->nMsg = nMsg;
  e->lEvents = lEvents;
  // Registering a connected socket reports what is due at once: data waiting
  // and room to write.
  e->readEnabled = true;
  if (e->connected && (lEvents & kWrite)) e->writeWanted = true;
  Arm(s, *e);
  return true;
}

// Host names --------------------------------------------------------------

namespace {

// Runs the installed test resolver, copies its DWORD results into the list, and passes its return
// value on as the error.
int ResolveWithTestResolver(const char* pszName, std::vector<uint32_t>& addrs) {
  std::vector<DWORD> found;
  int err = S().resolver(pszName, found);
  addrs.assign(found.begin(), found.end());
  return err;
}

// Adds the IPv4 addresses of a lookup's answer, without repeats, and frees
// it; 0, or WSANO_DATA when there are none.
int TakeIPv4(addrinfo* result, std::vector<uint32_t>& addrs) {
  for (addrinfo* p = result; p; p = p->ai_next) {
    if (p->ai_family != AF_INET) continue;
    uint32_t a = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    // Repeats are checked linearly against the whole list, including addresses that were there
    // before this call.
    for (uint32_t b : addrs) seen = seen || a == b;
    if (!seen) addrs.push_back(a);
  }
  ::freeaddrinfo(result);
  return addrs.empty() ? kNoData : 0;
}

// A lookup for StartLookup, on its own thread: the IPv4 addresses among all
// the name has, without repeats; a name that is no host is not found, one
// with no IPv4 address has no data, any other failure is worth trying again.
int ResolveAsync(const std::string& name, std::vector<uint32_t>& addrs) {
  if (name.empty()) return kHostNotFound;
  in_addr literal{};
  // A dotted IPv4 literal is answered at once without a lookup.
  if (::inet_pton(AF_INET, name.c_str(), &literal) == 1) {
    addrs.push_back(literal.s_addr);
    return 0;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_ADDRCONFIG limits the answers to address families configured on this host.
  hints.ai_flags = AI_ADDRCONFIG;
#ifdef AI_IDN
  hints.ai_flags |= AI_IDN;  // a name in another script goes out in its ASCII form
#endif
  addrinfo* result = nullptr;
  int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
  // If the flags are refused, the lookup is retried with none.
  if (r == EAI_BADFLAGS) {
    hints.ai_flags = 0;
    r = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
  }
  if (r != 0) {
    bool notFound = r == EAI_NONAME || r == EAI_FAIL;
#ifdef EAI_NODATA
    notFound = notFound || r == EAI_NODATA;
#endif
    // Example: EAI_NONAME becomes kHostNotFound, while EAI_AGAIN or any other unlisted failure
    // becomes kTryAgain.
    return notFound ? kHostNotFound : kTryAgain;
  }
  return TakeIPv4(result, addrs);
}

}  // namespace

// The zero-delay timer runs fn on a later pass of the event loop, never inside the caller; if
// Context() is destroyed first, fn does not run.
void Later(std::function<void()> fn) { QTimer::singleShot(0, Context(), std::move(fn)); }

// The callback is registered under a fresh handle before any work starts. It is moved out and its
// entry erased before it runs, so it runs at most once and cancelling from inside it fails.
UINT_PTR StartLookup(const char* pszName, LookupDone done) {
  State& s = S();
  UINT_PTR handle = s.nextRequest++;
  s.lookups[handle].done = std::move(done);
  std::string name = pszName ? pszName : "";
  if (s.resolver) {
    Later([handle, name] {
      auto it = S().lookups.find(handle);
      if (it == S().lookups.end()) return;
      LookupDone fn = std::move(it->second.done);
      S().lookups.erase(it);
      std::vector<uint32_t> addrs;
      int err = ResolveWithTestResolver(name.c_str(), addrs);
      fn(err, addrs);
    });
    return handle;
  }
  // The lookup blocks, so it runs on a thread of its own; its answer comes
  // back through the event loop.
  Context();
  std::thread([handle, name] {
    std::vector<uint32_t> addrs;
    int err = ResolveAsync(name, addrs);
    // The lock is held while posting, so the destroyed handler cannot clear the view between the
    // check and invokeMethod.
    std::lock_guard<std::mutex> hold(Threads().lock);
    if (!Threads().context) return;
    QMetaObject::invokeMethod(
        Threads().context,
        [handle, err, addrs] {
          auto it = S().lookups.find(handle);
          if (it == S().lookups.end()) return;
          LookupDone fn = std::move(it->second.done);
          S().lookups.erase(it);
          fn(err, addrs);
        },
        Qt::QueuedConnection);
  }).detach();
  return handle;
}

UINT_PTR NewRequestHandle() { return S().nextRequest++; }

// Only removes the entry. A running lookup thread still finishes, and its answer finds no entry
// and is dropped.
bool CancelLookup(UINT_PTR hRequest) {
  auto it = S().lookups.find(hRequest);
  if (it == S().lookups.end()) {
    SetError(kInval);
    return false;
  }
  S().lookups.erase(it);
  return true;
}

// Unlike StartLookup, this asks getaddrinfo for IPv4 only and maps every unlisted failure to
// kNoRecovery.
int LookupNow(const char* pszName, std::vector<uint32_t>& addrs) {
  if (S().resolver) return ResolveWithTestResolver(pszName, addrs);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  int r = ::getaddrinfo(pszName, nullptr, &hints, &result);
  if (r != 0) {
    if (r == EAI_NONAME) return kHostNotFound;
#ifdef EAI_NODATA
    if (r == EAI_NODATA) return kNoData;
#endif
    if (r == EAI_AGAIN) return kTryAgain;
    return kNoRecovery;
  }
  return TakeIPv4(result, addrs);
}

bool GetHostName(std::string& name) {
  char buf[256];
  if (::gethostname(buf, sizeof buf) != 0) {
    SetError(WinsockError(errno));
    return false;
  }
  // gethostname may leave a truncated name unterminated, so the last byte is forced to a
  // terminator.
  buf[sizeof buf - 1] = '\0';
  name = buf;
  return true;
}

uint32_t ParseAddress(const char* pszText) {
  // Null or empty text gives INADDR_NONE without calling inet_addr.
  if (!pszText || !*pszText) return INADDR_NONE;
  return ::inet_addr(pszText);
}

// Uses the reentrant lookup with a local buffer. Any failure, including a name not found, is
// reported as kNoData, and the port keeps the byte order of servent's s_port.
int LookupService(const char* pszName, const char* pszProto, std::string& official, uint16_t& port) {
  servent result{};
  servent* found = nullptr;
  char buf[1024];
  if (::getservbyname_r(pszName, pszProto, &result, buf, sizeof buf, &found) != 0 || !found) return kNoData;
  official = found->s_name;
  port = static_cast<uint16_t>(found->s_port);
  return 0;
}

}  // namespace wsimpl

// A non-empty resolver sends StartLookup and LookupNow to it instead of the system; an empty
// function restores the system path.
void WsSetTestResolver(WsTestResolver resolver) { S().resolver = std::move(resolver); }

// Counts table entries, so closed sockets are no longer counted.
int WsOpenSocketCount() { return static_cast<int>(S().sockets.size()); }
