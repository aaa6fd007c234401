#include "platform/ui/SingleInstance.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>

#include "platform/core/Home.h"
#include "platform/core/LocalSocket.h"

namespace {

// "WDRQ", a version byte, then the kind, message and wParam, then the
// address and subject, each as a 32-bit length and its bytes. The answer is
// one byte.
constexpr char kMagic[4] = {'W', 'D', 'R', 'Q'};
constexpr char kVersion = 1;
constexpr char kAck = 'K';
constexpr qsizetype kHeaderSize = 4 + 1 + 1 + 4 + 8;
// An address or subject longer than this is not a request we make.
constexpr quint32 kMaxField = 64 * 1024;
constexpr int kConnectionTimeoutMs = 5000;

void PutU32(QByteArray& out, quint32 n) {
  for (int i = 0; i < 4; ++i) out.append(char((n >> (8 * i)) & 0xFF));
}
void PutU64(QByteArray& out, quint64 n) {
  for (int i = 0; i < 8; ++i) out.append(char((n >> (8 * i)) & 0xFF));
}
quint64 GetLE(const QByteArray& in, qsizetype at, int nBytes) {
  quint64 n = 0;
  for (int i = nBytes - 1; i >= 0; --i) n = (n << 8) | quint8(in[at + i]);
  return n;
}

QByteArray Encode(const CInstanceRequest& r) {
  QByteArray out(kMagic, 4);
  out.append(kVersion);
  out.append(char(r.nKind));
  PutU32(out, r.nMessage);
  PutU64(out, quint64(r.wParam));
  PutU32(out, quint32(r.strMailto.GetLength()));
  out.append(r.strMailto.c_str(), r.strMailto.GetLength());
  PutU32(out, quint32(r.strSubject.GetLength()));
  out.append(r.strSubject.c_str(), r.strSubject.GetLength());
  return out;
}

enum class Parse { Incomplete, Done, Bad };

// Reads a 32-bit length and that many bytes at *pAt.
Parse ReadField(const QByteArray& in, qsizetype* pAt, CString* pOut) {
  if (in.size() < *pAt + 4) return Parse::Incomplete;
  quint32 n = quint32(GetLE(in, *pAt, 4));
  if (n > kMaxField) return Parse::Bad;
  if (in.size() < *pAt + 4 + qsizetype(n)) return Parse::Incomplete;
  *pOut = CString(in.constData() + *pAt + 4, int(n));
  *pAt += 4 + n;
  return Parse::Done;
}

Parse Decode(const QByteArray& in, CInstanceRequest* pOut) {
  if (in.size() < kHeaderSize) {
    // Refuse a wrong start as soon as it shows.
    qsizetype n = qMin(in.size(), qsizetype(4));
    return std::memcmp(in.constData(), kMagic, size_t(n)) == 0 ? Parse::Incomplete : Parse::Bad;
  }
  if (std::memcmp(in.constData(), kMagic, 4) != 0 || in[4] != kVersion) return Parse::Bad;
  BYTE kind = BYTE(in[5]);
  if (kind != CInstanceRequest::Activate && kind != CInstanceRequest::PostToMain) return Parse::Bad;
  CInstanceRequest r;
  r.nKind = CInstanceRequest::Kind(kind);
  r.nMessage = UINT(GetLE(in, 6, 4));
  r.wParam = WPARAM(GetLE(in, 10, 8));
  qsizetype at = kHeaderSize;
  Parse p = ReadField(in, &at, &r.strMailto);
  if (p != Parse::Done) return p;
  p = ReadField(in, &at, &r.strSubject);
  if (p != Parse::Done) return p;
  if (at != in.size()) return Parse::Bad;
  *pOut = r;
  return Parse::Done;
}

// Sends the request to the socket at path and waits for the answer, each
// step within nTimeoutMs.
bool SendAndWait(const std::string& path, const QByteArray& request, int nTimeoutMs) {
  int fd = AfxConnectLocalSocket(path, nTimeoutMs);
  if (fd < 0) return false;
  auto wait = [fd, nTimeoutMs](short events) {
    pollfd p{fd, events, 0};
    int n;
    while ((n = ::poll(&p, 1, nTimeoutMs)) < 0 && errno == EINTR) {
    }
    return n > 0;
  };
  bool ok = true;
  qsizetype sent = 0;
  while (ok && sent < request.size()) {
    ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
    if (n > 0)
      sent += n;
    else if (n < 0 && errno == EAGAIN)
      ok = wait(POLLOUT);
    else if (!(n < 0 && errno == EINTR))
      ok = false;
  }
  char answer = 0;
  while (ok) {
    ssize_t n = ::recv(fd, &answer, 1, 0);
    if (n == 1) break;
    if (n < 0 && errno == EAGAIN)
      ok = wait(POLLIN);
    else if (!(n < 0 && errno == EINTR))
      ok = false;
  }
  ::close(fd);
  return ok && answer == kAck;
}

CString LockPath(const CString& runtimeDir, const CString& name) { return runtimeDir + name + ".lock"; }
CString SocketPath(const CString& runtimeDir, const CString& name) { return runtimeDir + name + ".sock"; }

}  // namespace

class CSingleInstanceImpl {
 public:
  explicit CSingleInstanceImpl(const char* pszName) : m_strName(pszName) {}
  ~CSingleInstanceImpl() { Release(); }

  CSingleInstance::Claim Acquire();
  void Release();
  void SetHandler(std::function<void(const CInstanceRequest&)> fn);

 private:
  // A connection whose request has not come whole yet.
  struct Incoming {
    std::unique_ptr<CLocalConnection> conn;
    QByteArray buffer;
  };

  void OnNewConnection(std::unique_ptr<CLocalConnection> conn);
  void OnData(int id, const char* pData, size_t nLen);
  void Deliver(const CInstanceRequest& request);

  CString m_strName;
  int m_lockFd = -1;
  CLocalListener* m_pServer = nullptr;  // owned
  // Context of the timers and deliveries; goes with the listener.
  QObject* m_pContext = nullptr;
  std::map<int, Incoming> m_incoming;
  int m_nextIncoming = 1;
  std::function<void(const CInstanceRequest&)> m_handler;
  std::deque<CInstanceRequest> m_pending;
};

CSingleInstance::Claim CSingleInstanceImpl::Acquire() {
  if (m_lockFd >= 0) return CSingleInstance::Claim::First;
  CString dir = AfxGetRuntimeDir();
  if (dir.IsEmpty()) return CSingleInstance::Claim::Failed;
  int fd = ::open(LockPath(dir, m_strName), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return CSingleInstance::Claim::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? CSingleInstance::Claim::Running : CSingleInstance::Claim::Failed;
  }
  m_lockFd = fd;

  // A socket left by an instance that crashed is ours to replace: we hold
  // the lock.
  CString path = SocketPath(dir, m_strName);
  m_pServer = new CLocalListener;
  m_pContext = new QObject;
  std::string error;
  if (!m_pServer->Listen(path.str(), &error)) {
    TRACE("Cannot listen on %s: %s\n", path.c_str(), error.c_str());
  } else {
    m_pServer->SetConnectionHandler(
        [this](std::unique_ptr<CLocalConnection> conn) { OnNewConnection(std::move(conn)); });
  }
  return CSingleInstance::Claim::First;
}

void CSingleInstanceImpl::Release() {
  m_incoming.clear();
  if (m_pServer) {
    delete m_pServer;
    m_pServer = nullptr;
  }
  // At once, not later: its pending timers (a stalled peer's time-out, a
  // request not yet delivered) call into this object, which may be gone by
  // the time a later deletion runs.
  delete m_pContext;
  m_pContext = nullptr;
  if (m_lockFd >= 0) {
    ::close(m_lockFd);
    m_lockFd = -1;
  }
  m_pending.clear();
}

void CSingleInstanceImpl::SetHandler(std::function<void(const CInstanceRequest&)> fn) {
  m_handler = std::move(fn);
  while (m_handler && !m_pending.empty()) {
    CInstanceRequest r = m_pending.front();
    m_pending.pop_front();
    Deliver(r);
  }
}

void CSingleInstanceImpl::OnNewConnection(std::unique_ptr<CLocalConnection> conn) {
  unsigned uid = 0;
  if (!conn->PeerCredentials(&uid) || uid != ::getuid()) {
    TRACE("Request from another user refused\n");
    return;
  }
  int id = m_nextIncoming++;
  conn->SetHandlers([this, id](const char* pData, size_t nLen) { OnData(id, pData, nLen); },
                    [this, id] { m_incoming.erase(id); });
  m_incoming[id].conn = std::move(conn);
  // A peer that stalls is dropped.
  QTimer::singleShot(kConnectionTimeoutMs, m_pContext, [this, id] { m_incoming.erase(id); });
}

void CSingleInstanceImpl::OnData(int id, const char* pData, size_t nLen) {
  auto it = m_incoming.find(id);
  if (it == m_incoming.end()) return;
  it->second.buffer.append(pData, qsizetype(nLen));
  CInstanceRequest request;
  switch (Decode(it->second.buffer, &request)) {
    case Parse::Incomplete:
      return;
    case Parse::Bad:
      TRACE("Malformed instance request dropped\n");
      m_incoming.erase(it);
      return;
    case Parse::Done:
      break;
  }
  std::unique_ptr<CLocalConnection> conn = std::move(it->second.conn);
  m_incoming.erase(it);
  conn->Write(&kAck, 1);
  CLocalConnection::Linger(std::move(conn));
  Deliver(request);
}

void CSingleInstanceImpl::Deliver(const CInstanceRequest& request) {
  if (!m_handler) {
    m_pending.push_back(request);
    return;
  }
  // From the event loop, not from inside the socket's notification: the
  // handler may open windows and run nested loops.
  QPointer<QObject> guard(m_pContext);
  QTimer::singleShot(0, m_pContext, [this, guard, request] {
    if (guard && m_handler) m_handler(request);
  });
}

CSingleInstance::CSingleInstance(const char* pszName)
    : m_pImpl(std::make_unique<CSingleInstanceImpl>(pszName)) {}

CSingleInstance::~CSingleInstance() = default;

CSingleInstance::Claim CSingleInstance::Acquire() { return m_pImpl->Acquire(); }

void CSingleInstance::SetRequestHandler(std::function<void(const CInstanceRequest&)> fn) {
  m_pImpl->SetHandler(std::move(fn));
}

void CSingleInstance::Release() { m_pImpl->Release(); }

BOOL CSingleInstance::SendRequest(const char* pszName, const CInstanceRequest& request, int nTimeoutMs) {
  if (request.strMailto.GetLength() > int(kMaxField) || request.strSubject.GetLength() > int(kMaxField))
    return FALSE;
  CString dir = AfxGetRuntimeDir();
  if (dir.IsEmpty()) return FALSE;
  return SendAndWait(SocketPath(dir, pszName).str(), Encode(request), nTimeoutMs) ? TRUE : FALSE;
}
