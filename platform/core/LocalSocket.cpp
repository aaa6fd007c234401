/*
 * Wraps Unix-domain stream sockets in objects driven by Qt's event loop. CLocalConnection owns a
 * nonblocking descriptor: Connect retries while the listener's backlog is full, Arm then creates
 * read and write notifiers, OnReadable drains input into the data handler and OnWritable flushes
 * queued output. Every callback captures the shared m_alive flag, which the destructor clears, so
 * callbacks still queued after deletion do nothing. Linger moves a connection with unsent output
 * into a global set, where it deletes itself once the output is sent or the partner ends.
 * CLocalListener binds a socket file with mode 0600 and passes each accepted connection to its
 * handler, while AfxConnectLocalSocket connects by polling until a deadline.
 */
#include "platform/core/LocalSocket.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace {

// How often a connect to a listener with a full backlog is tried again.
constexpr int kConnectRetryMs = 20;

// A path of sizeof sun_path bytes or more is refused, so the zeroed structure always keeps a
// terminating null after the copied path.
bool MakeAddress(const std::string& path, sockaddr_un* pAddr) {
  std::memset(pAddr, 0, sizeof *pAddr);
  pAddr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof pAddr->sun_path) return false;
  std::memcpy(pAddr->sun_path, path.data(), path.size());
  return true;
}

// Connections let go of with output still to send, kept until it is sent.
std::set<CLocalConnection*>& Lingering() {
  // The set is heap-allocated and never deleted, so it is never destroyed.
  static auto* set = new std::set<CLocalConnection*>;
  return *set;
}

void DeleteNotifier(QSocketNotifier*& n) {
  if (!n) return;
  // It may be the sender of the signal being handled: the loop deletes it.
  n->setEnabled(false);
  n->deleteLater();
  n = nullptr;
}

}  // namespace

// ---- Connections ----------------------------------------------------------

CLocalConnection::CLocalConnection() : m_pContext(new QObject), m_alive(std::make_shared<bool>(true)) {}

// A negative fd yields a closed connection, and Arm then creates no notifiers.
CLocalConnection::CLocalConnection(int fd) : CLocalConnection() {
  m_fd = fd;
  m_state = fd >= 0 ? State::Connected : State::Closed;
  Arm();
}

std::unique_ptr<CLocalConnection> CLocalConnection::Connect(const std::string& path) {
  std::unique_ptr<CLocalConnection> c(new CLocalConnection);
  c->m_path = path;
  c->m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (c->m_fd < 0) return c;
  c->m_state = State::Connecting;
  c->TryConnect();
  return c;
}

// Clearing the flag first turns already queued callbacks into no-ops. Erasing from the set keeps
// it free of a dangling pointer. The context is deleted later because a notifier parented to it
// may be emitting right now.
CLocalConnection::~CLocalConnection() {
  *m_alive = false;
  Lingering().erase(this);
  Shut();
  m_pContext->deleteLater();
}

void CLocalConnection::TryConnect() {
  sockaddr_un addr;
  if (!MakeAddress(m_path, &addr)) {
    Shut();
    return;
  }
  int r;
  while ((r = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) != 0 && errno == EINTR) {
  }
  if (r == 0) {
    m_state = State::Connected;
    m_path.clear();
    Arm();
    return;
  }
  // On a nonblocking Unix socket, EAGAIN means the listener's backlog is full. The timer is
  // parented to m_pContext and also checks the flag and state, so it stops once the object is gone
  // or closed. Any other error, including a missing listener, closes the connection.
  if (errno == EAGAIN) {
    std::shared_ptr<bool> alive = m_alive;
    QTimer::singleShot(kConnectRetryMs, m_pContext, [this, alive] {
      if (*alive && m_state == State::Connecting) TryConnect();
    });
    return;
  }
  Shut();
}

// pUid must not be null, while pPid may be.
bool CLocalConnection::PeerCredentials(unsigned* pUid, int* pPid) const {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
    return false;
  *pUid = cred.uid;
  if (pPid) *pPid = cred.pid;
  return true;
}

void CLocalConnection::SetHandlers(std::function<void(const char*, size_t)> onData,
                                   std::function<void()> onClosed) {
  m_onData = std::move(onData);
  m_onClosed = std::move(onClosed);
}

void CLocalConnection::Write(const char* pData, size_t nLen) {
  // Output written while still Connecting is only queued, and Arm enables the writer for it once
  // the connect succeeds.
  if (m_state == State::Closed || nLen == 0) return;
  m_out.append(pData, nLen);
  if (m_state == State::Connected) OnWritable();
}

void CLocalConnection::Linger(std::unique_ptr<CLocalConnection> conn) {
  // A connection without pending output, or one that is not connected, is destroyed by the
  // unique_ptr on return.
  if (!conn || conn->m_out.empty() || conn->m_state != State::Connected) return;
  CLocalConnection* c = conn.release();
  c->m_lingering = true;
  c->m_onData = nullptr;
  c->m_onClosed = nullptr;
  Lingering().insert(c);
  c->Arm();
}

void CLocalConnection::Arm() {
  if (m_state != State::Connected) return;
  std::shared_ptr<bool> alive = m_alive;
  if (!m_pReader) {
    m_pReader = new QSocketNotifier(m_fd, QSocketNotifier::Read, m_pContext);
    QObject::connect(m_pReader, &QSocketNotifier::activated, m_pContext, [this, alive] {
      if (*alive) OnReadable();
    });
  }
  if (!m_pWriter) {
    m_pWriter = new QSocketNotifier(m_fd, QSocketNotifier::Write, m_pContext);
    QObject::connect(m_pWriter, &QSocketNotifier::activated, m_pContext, [this, alive] {
      if (*alive) OnWritable();
    });
  }
  // The writer is enabled only while output is queued, because an idle socket is almost always
  // writable and the notifier would fire constantly.
  m_pWriter->setEnabled(!m_out.empty());
}

void CLocalConnection::OnReadable() {
  std::string in;
  bool ended = false;
  char buf[16384];
  for (;;) {
    ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      in.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The stream has ended when recv returns 0 (the partner closed) or fails with anything other
    // than EAGAIN.
    ended = n == 0 || errno != EAGAIN;
    break;
  }
  // Data read in the same pass that hit the end is delivered before the close handler runs.
  if (!m_lingering && !in.empty() && m_onData) {
    // The handler may destroy the connection, and with it the handler.
    std::shared_ptr<bool> alive = m_alive;
    auto onData = m_onData;
    onData(in.data(), in.size());
    if (!*alive) return;
  }
  if (!ended) return;
  if (m_lingering) {
    // Nobody reads any more; the partner's going ends the wait to send.
    delete this;
    return;
  }
  Shut();
  // The handler is moved out first, so it runs at most once, even if it destroys this object.
  auto onClosed = std::move(m_onClosed);
  if (onClosed) onClosed();
}

void CLocalConnection::OnWritable() {
  while (!m_out.empty()) {
    ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      m_out.erase(0, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      // The partner went; reading tells of it.
      m_out.clear();
      if (m_lingering) {
        delete this;
        return;
      }
    }
    break;
  }
  if (m_lingering && m_out.empty()) {
    delete this;
    return;
  }
  // m_pWriter is null after Shut.
  if (m_pWriter) m_pWriter->setEnabled(!m_out.empty());
}

void CLocalConnection::Shut() {
  DeleteNotifier(m_pReader);
  DeleteNotifier(m_pWriter);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_state = State::Closed;
  m_out.clear();
}

// The returned descriptor is still nonblocking and owned by the caller. With a timeout of 0, the
// deadline has already passed after the first EAGAIN, so exactly one attempt is made.
int AfxConnectLocalSocket(const std::string& path, int nTimeoutMs) {
  sockaddr_un addr;
  if (!MakeAddress(path, &addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
  return -1;
}

// ---- Listeners ------------------------------------------------------------

CLocalListener::CLocalListener() : m_alive(std::make_shared<bool>(true)) {}

CLocalListener::~CLocalListener() {
  *m_alive = false;
  Close();
}

bool CLocalListener::Listen(const std::string& path, std::string* pError) {
  // Calling Close first lets one listener be moved to a new path.
  Close();
  sockaddr_un addr;
  if (!MakeAddress(path, &addr)) {
    *pError = "the socket path is too long";
    return false;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *pError = std::strerror(errno);
    return false;
  }
  ::unlink(path.c_str());
  // Only the user may connect; the directory is private as well, and the
  // callers check the partner's user id.
  int r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // r == 0 means bind created the socket file, so a later chmod or listen failure removes it
  // again.
  if (r != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    *pError = std::strerror(errno);
    if (r == 0) ::unlink(path.c_str());
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_path = path;
  // The notifier has no parent. Close releases it through DeleteNotifier, and the connection uses
  // the notifier itself as context.
  m_pReader = new QSocketNotifier(fd, QSocketNotifier::Read);
  std::shared_ptr<bool> alive = m_alive;
  QObject::connect(m_pReader, &QSocketNotifier::activated, m_pReader, [this, alive] {
    if (*alive) OnReadable();
  });
  return true;
}

void CLocalListener::SetConnectionHandler(std::function<void(std::unique_ptr<CLocalConnection>)> fn) {
  m_onConnection = std::move(fn);
}

void CLocalListener::Close() {
  if (m_fd < 0) return;
  DeleteNotifier(m_pReader);
  ::unlink(m_path.c_str());
  ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

void CLocalListener::OnReadable() {
  std::shared_ptr<bool> alive = m_alive;
  // The connection handler may destroy or close the listener, and these checks end the loop when
  // it does.
  while (*alive && m_fd >= 0) {
    int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Any other error, EAGAIN included once the backlog is empty, ends the accept loop.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    auto conn = std::make_unique<CLocalConnection>(fd);
    // Without a handler, the connection is destroyed here and its descriptor closed.
    if (m_onConnection) m_onConnection(std::move(conn));
  }
}
