/*
 * Runs a list of steps on one thread against a loopback listening socket whose port the system
 * picks. Steps are added with Do before Start; Run then calls them in order with one Session. It
 * stops at the first step that returns false or reports a failure, then closes every connection.
 * The Session keeps the open connections, which one is current, and a read buffer for each; the
 * server records received bytes under its mutex, per connection and in total. Finish waits for Run
 * and joins the thread, and the query methods copy state under the mutex. PortMapGuard sets
 * WENDARO_PORTMAP for its lifetime and then puts back what was there.
 */
#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tests/support/Fixtures.h"
#include "tests/support/Loopback.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for events or the stop flag is set; false on
// time-out or stop.
bool WaitReady(int fd, short events, int nTimeoutMs, const std::atomic<bool>& stop) {
  // Polls in slices of at most 50 ms, so a set stop flag is seen within that time, and EINTR just
  // polls again. poll also reports an error or hang-up as ready, so the caller's read meets those.
  auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
  while (!stop) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(left < 50 ? left : 50));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

}  // namespace

void ScriptGate::Open() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bOpen = true;
  m_cv.notify_all();
}

bool ScriptGate::Wait(int nTimeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Once opened the gate stays open, so a Wait after Open returns true at once.
  return m_cv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [this] { return m_bOpen; });
}

// Session --------------------------------------------------------------------

void ScriptedServer::Session::Fail(const std::string& what) {
  m_bFailed = true;
  m_server.AddFailure(what);
}

// The connection's number is its index in m_perConnection, counted over accepted and outgoing
// connections alike; the new connection becomes current.
void ScriptedServer::Session::Adopt(int fd) {
  int number;
  {
    std::lock_guard<std::mutex> lock(m_server.m_mutex);
    number = static_cast<int>(m_server.m_perConnection.size());
    m_server.m_perConnection.emplace_back();
  }
  m_open.push_back(Conn{fd, number, std::string()});
  m_nCurrent = static_cast<int>(m_open.size()) - 1;
}

bool ScriptedServer::Session::AcceptNext() {
  // Uses the server's timeout; a stop or a time-out both count as no connection.
  if (!WaitReady(m_server.m_nListen, POLLIN, m_server.m_nTimeoutMs, m_server.m_bStop)) {
    Fail("no connection came");
    return false;
  }
  int fd = ::accept(m_server.m_nListen, nullptr, nullptr);
  if (fd < 0) {
    Fail(std::string("accept failed: ") + std::strerror(errno));
    return false;
  }
  Adopt(fd);
  return true;
}

bool ScriptedServer::Session::ConnectTo(int nPort, const std::string& strFrom) {
  std::string error;
  int fd = ConnectLoopback(nPort, strFrom, 0, &error);
  if (fd < 0) {
    Fail(error);
    return false;
  }
  Adopt(fd);
  return true;
}

// A step that sends or reads before any connection exists first accepts one.
bool ScriptedServer::Session::Ensure() { return m_nCurrent >= 0 || AcceptNext(); }

void ScriptedServer::Session::CloseCurrent(bool bAbort) {
  Conn* conn = Current();
  if (!conn) return;
  // SO_LINGER with a zero time makes close send a reset instead of a normal FIN.
  if (bAbort) {
    linger lin{1, 0};
    ::setsockopt(conn->fd, SOL_SOCKET, SO_LINGER, &lin, sizeof lin);
  }
  ::close(conn->fd);
  m_open.erase(m_open.begin() + m_nCurrent);
  // The last remaining connection becomes current; with none left it is -1, so the next send or
  // read accepts anew.
  m_nCurrent = static_cast<int>(m_open.size()) - 1;
}

void ScriptedServer::Session::CloseAll() {
  for (Conn& c : m_open) ::close(c.fd);
  m_open.clear();
  m_nCurrent = -1;
}

bool ScriptedServer::Session::SendRaw(const std::string& bytes) { return SendBytes(bytes, 0); }

bool ScriptedServer::Session::SendUrgent(const std::string& bytes) { return SendBytes(bytes, MSG_OOB); }

bool ScriptedServer::Session::SendBytes(const std::string& bytes, int nFlags) {
  if (!Ensure()) return false;
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a peer that has hung up from raising SIGPIPE, so the send fails with an
    // error instead.
    ssize_t n = ::send(Current()->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | nFlags);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(std::string("send failed: ") + std::strerror(errno));
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

size_t ScriptedServer::Session::SendUntilHangUp(const std::string& bytes, size_t nMax) {
  if (!Ensure() || bytes.empty()) return 0;
  size_t total = 0;
  while (total < nMax) {
    // Sends the whole chunk again each time, so total can pass nMax by less than one chunk; 64 KiB
    // chunks with nMax 64 MiB stop after 1024 full sends.
    ssize_t n = ::send(Current()->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EPIPE and ECONNRESET mean the peer hung up, which is the expected end here and not a
      // failure.
      if (errno != EPIPE && errno != ECONNRESET) Fail(std::string("send failed: ") + std::strerror(errno));
      break;
    }
    total += static_cast<size_t>(n);
  }
  return total;
}

// Reads what is waiting (at least one byte) into the pending buffer; false
// at the end of the stream, on an error or on time-out.
bool ScriptedServer::Session::Readable(int nWaitMs) {
  // Returns true at once when bytes are already buffered; otherwise it only waits for the socket
  // to become readable. With no current connection it gives false.
  Conn* conn = Current();
  if (!conn) return false;
  return !conn->pending.empty() || WaitReady(conn->fd, POLLIN, nWaitMs, m_server.m_bStop);
}

bool ScriptedServer::Session::FillBuffer() {
  Conn* conn = Current();
  // Reached only through ReadLine and ReadBytes after Ensure, so a connection is current; a recv
  // of 0 (the peer closed) or an error gives false.
  if (!WaitReady(conn->fd, POLLIN, m_server.m_nTimeoutMs, m_server.m_bStop)) return false;
  char buf[4096];
  ssize_t n = ::recv(conn->fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  // The bytes are recorded before they are consumed, so Received shows every byte the client sent,
  // including bytes that no Expect read.
  m_server.Record(conn->number, buf, static_cast<size_t>(n));
  conn->pending.append(buf, static_cast<size_t>(n));
  return true;
}

bool ScriptedServer::Session::ReadLine(std::string& line) {
  if (!Ensure()) return false;
  size_t lf;
  while ((lf = Current()->pending.find('\n')) == std::string::npos) {
    if (!FillBuffer()) {
      Fail("no line came; had \"" + Printable(Current()->pending) + "\"");
      return false;
    }
  }
  std::string& pending = Current()->pending;
  // A CR just before the LF is dropped, so "USER a\r\n" gives "USER a" and a bare "x\n" gives "x".
  line = pending.substr(0, lf > 0 && pending[lf - 1] == '\r' ? lf - 1 : lf);
  pending.erase(0, lf + 1);
  m_strLastLine = line;
  return true;
}

bool ScriptedServer::Session::ReadBytes(size_t nCount, std::string& bytes) {
  if (!Ensure()) return false;
  while (Current()->pending.size() < nCount) {
    if (!FillBuffer()) {
      Fail("expected " + std::to_string(nCount) + " bytes, had " + std::to_string(Current()->pending.size()));
      return false;
    }
  }
  bytes = Current()->pending.substr(0, nCount);
  Current()->pending.erase(0, nCount);
  return true;
}

// ScriptedServer -------------------------------------------------------------

ScriptedServer::ScriptedServer() {
  m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(m_nListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(m_nListen, 8) != 0 ||
      ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The failure is recorded, so Finish and Report show it.
    AddFailure(std::string("cannot listen: ") + std::strerror(errno));
    return;
  }
  m_nPort = ntohs(addr.sin_port);
}

ScriptedServer::~ScriptedServer() {
  // Stop is set before the join, so a step blocked in WaitReady gives up within 50 ms; a step
  // sleeping in Delay or Trickle still sleeps its time out.
  m_bStop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_nListen >= 0) ::close(m_nListen);
}

ScriptedServer& ScriptedServer::Accept() {
  return Do([](Session& s) { return s.AcceptNext(); });
}

ScriptedServer& ScriptedServer::Send(const std::string& bytes) {
  return Do([bytes](Session& s) { return s.SendRaw(bytes); });
}

ScriptedServer& ScriptedServer::SendLine(const std::string& line) { return Send(line + "\r\n"); }

ScriptedServer& ScriptedServer::Trickle(const std::string& bytes, size_t nChunk, int nDelayMs) {
  return Do([bytes, nChunk, nDelayMs](Session& s) {
    // Example: 10 bytes in chunks of 4 go as 4, 4 and 2, with the delay before the second and
    // third chunks.
    for (size_t at = 0; at < bytes.size(); at += nChunk) {
      if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
      if (!s.SendRaw(bytes.substr(at, nChunk))) return false;
    }
    return true;
  });
}

ScriptedServer& ScriptedServer::Expect(const std::string& line) {
  return Do([this, line](Session& s) {
    std::string got;
    // Expect and ExpectPrefix keep every line they read, in order and matched or not, for Lines.
    if (!s.ReadLine(got)) return false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back(got);
    }
    if (got != line) s.Fail("expected \"" + Printable(line) + "\", got \"" + Printable(got) + "\"");
    return got == line;
  });
}

ScriptedServer& ScriptedServer::ExpectPrefix(const std::string& prefix) {
  return Do([this, prefix](Session& s) {
    std::string got;
    if (!s.ReadLine(got)) return false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back(got);
    }
    // A line shorter than the prefix never matches; an empty prefix matches any line.
    bool ok = got.compare(0, prefix.size(), prefix) == 0;
    if (!ok) s.Fail("expected a line starting \"" + Printable(prefix) + "\", got \"" + Printable(got) + "\"");
    return ok;
  });
}

ScriptedServer& ScriptedServer::ExpectBytes(size_t nCount) {
  return Do([nCount](Session& s) {
    std::string bytes;
    return s.ReadBytes(nCount, bytes);
  });
}

ScriptedServer& ScriptedServer::ExpectClose() {
  return Do([](Session& s) {
    if (!s.Ensure()) return false;
    Session::Conn* conn = s.Current();
    // Buffered bytes are dropped; everything after them, up to the end of the stream, is recorded
    // but not checked.
    conn->pending.clear();
    for (;;) {
      if (!WaitReady(conn->fd, POLLIN, s.m_server.m_nTimeoutMs, s.m_server.m_bStop)) {
        s.Fail("the peer did not close");
        return false;
      }
      char buf[4096];
      ssize_t n = ::recv(conn->fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      s.m_server.Record(conn->number, buf, static_cast<size_t>(n));
    }
    s.CloseCurrent();
    return true;
  });
}

ScriptedServer& ScriptedServer::Delay(int nMs) {
  return Do([nMs](Session&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
    return true;
  });
}

ScriptedServer& ScriptedServer::Close() {
  return Do([](Session& s) {
    s.CloseCurrent(false);
    return true;
  });
}

ScriptedServer& ScriptedServer::Abort() {
  return Do([](Session& s) {
    s.CloseCurrent(true);
    return true;
  });
}

ScriptedServer& ScriptedServer::OpenGate(std::shared_ptr<ScriptGate> gate) {
  return Do([gate](Session&) {
    gate->Open();
    return true;
  });
}

ScriptedServer& ScriptedServer::WaitGate(std::shared_ptr<ScriptGate> gate) {
  return Do([this, gate](Session& s) {
    if (gate->Wait(m_nTimeoutMs)) return true;
    s.Fail("gate stayed shut");
    return false;
  });
}

ScriptedServer& ScriptedServer::Do(Step step) {
  // Steps must be added before Start, because Run walks m_steps on the server thread without the
  // mutex.
  m_steps.push_back(std::move(step));
  return *this;
}

void ScriptedServer::Start() {
  m_thread = std::thread([this] { Run(); });
}

void ScriptedServer::Run() {
  Session session(*this);
  for (Step& step : m_steps) {
    // m_bFailed also stops the script when a step has reported a failure but still returned true.
    if (m_bStop || !step(session) || session.m_bFailed) break;
  }
  session.CloseAll();
  std::lock_guard<std::mutex> lock(m_mutex);
  // The flag is set under the mutex before the notify, so the wait in Finish cannot miss it.
  m_bFinished = true;
  m_doneCv.notify_all();
}

bool ScriptedServer::Finish(int nTimeoutMs) {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_doneCv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                           [this] { return m_bFinished.load(); })) {
      // On a time-out the thread is not joined; the destructor's stop flag and join deal with it.
      m_failures.push_back("the script did not finish in time");
      return false;
    }
  }
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_failures.empty();
}

void ScriptedServer::Record(int nConnection, const char* p, size_t n) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_received.append(p, n);
  // nConnection comes from Adopt, so it is an index that already exists.
  m_perConnection[static_cast<size_t>(nConnection)].append(p, n);
}

void ScriptedServer::AddFailure(const std::string& what) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_failures.push_back(what);
}

std::string ScriptedServer::Received() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received;
}

std::string ScriptedServer::ReceivedOn(size_t n) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An index past the connections seen so far gives an empty string.
  return n < m_perConnection.size() ? m_perConnection[n] : std::string();
}

std::vector<std::string> ScriptedServer::Lines() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lines;
}

int ScriptedServer::Connections() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_perConnection.size());
}

std::vector<std::string> ScriptedServer::Failures() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_failures;
}

std::string ScriptedServer::Report() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::string out;
  for (const std::string& f : m_failures) out += "script: " + f + "\n";
  out += "received: \"" + Printable(m_received) + "\"";
  return out;
}

// PortMapGuard ---------------------------------------------------------------

PortMapGuard::PortMapGuard(const std::map<int, int>& map) {
  // Remembers any earlier value so that the destructor can put it back, or unset the variable if
  // there was none.
  if (const char* old = std::getenv("WENDARO_PORTMAP")) {
    m_bHadOld = true;
    m_old = old;
  }
  std::string value;
  for (const auto& [from, to] : map) {
    if (!value.empty()) value += ',';
    // Example: {{80, 8080}, {110, 8110}} gives "80=8080,110=8110", in ascending order of the
    // source port, as std::map keeps it.
    value += std::to_string(from) + "=" + std::to_string(to);
  }
  ::setenv("WENDARO_PORTMAP", value.c_str(), 1);
}

PortMapGuard::~PortMapGuard() {
  if (m_bHadOld) {
    ::setenv("WENDARO_PORTMAP", m_old.c_str(), 1);
  } else {
    ::unsetenv("WENDARO_PORTMAP");
  }
}

}  // namespace testsupport
