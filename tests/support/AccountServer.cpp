/*
 * Runs a scripted line-based account service on the loopback interface and serves one connection
 * at a time on its own thread. Run accepts a socket and hands it to Serve, which splits the
 * received bytes into CR LF commands, asks Answer for each reply and writes it through SendReply;
 * config fields can drop, silence, hold or truncate any step. Log records every command and reply
 * line under m_mutex, which also guards the counters, the raw byte log and the release flag that
 * Release and Stop signal through m_released. Start does nothing unless the constructor bound the
 * socket, and Stop joins the thread before the destructor closes it.
 */
#include "tests/support/AccountServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace testsupport {

namespace {

// Poll interval for both the listening socket and a client; it is also the step in which idle time
// is counted, and it bounds how long the loops take to notice m_bStop.
constexpr int kPollMs = 50;
// A client that says nothing for this long is dropped.
constexpr int kIdleLimitMs = 30000;
// A held reply goes out at the latest after this long.
constexpr int kHoldLimitMs = 30000;
// A buffered partial line longer than this ends the connection, so a client that never sends a
// line feed cannot grow pending without limit.
constexpr size_t kMaxCommand = 4096;

// True only when poll reports the socket ready within the timeout; a timeout or a poll error both
// give false.
bool Readable(int fd, int nTimeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r = ::poll(&p, 1, nTimeoutMs);
  return r > 0;
}

// Everything before the first blank, or the whole command when there is none: "USER jdoe" gives
// "USER".
std::string Word(const std::string& command) { return command.substr(0, command.find(' ')); }

// Everything after the first blank, further blanks included: "LOGD a b c" gives "a b c"; with no
// blank the result is empty.
std::string Argument(const std::string& command) {
  size_t blank = command.find(' ');
  return blank == std::string::npos ? std::string() : command.substr(blank + 1);
}

// Text as CR LF lines, a line starting with a full stop doubled.
std::string AsDataLines(const std::string& text) {
  std::string out;
  size_t start = 0;
  // A final line feed ends the loop without adding an empty line: "a\nb\n" becomes "a\r\nb\r\n",
  // while "a\n\nb" keeps its empty middle line; empty text gives empty output.
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Doubling the full stop keeps a data line from being read as the lone "." terminator that
    // DataReply appends.
    if (!line.empty() && line[0] == '.') line.insert(0, ".");
    out += line + "\r\n";
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return out;
}

}  // namespace

AccountServer::AccountServer(AccountServerConfig config, int nPort) : m_config(std::move(config)) {
  m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On any socket failure m_nListen ends up -1, which makes Listening false and Start do nothing;
  // m_nPort then stays 0.
  if (m_nListen < 0) return;
  int one = 1;
  ::setsockopt(m_nListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // With nPort 0 the kernel picks a free port; getsockname below reads back the port actually
  // bound.
  addr.sin_port = htons(static_cast<uint16_t>(nPort));
  // Loopback only: the simulated service is never reachable from elsewhere.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(m_nListen, 8) != 0 ||
      ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(m_nListen);
    m_nListen = -1;
    return;
  }
  m_nPort = ntohs(addr.sin_port);
}

AccountServer::~AccountServer() {
  // Stop runs first so the server thread is joined before the socket it polls is closed.
  Stop();
  if (m_nListen >= 0) ::close(m_nListen);
}

void AccountServer::Start() {
  // A failed listen or a running thread makes this return, so a second Start does not start a
  // second thread.
  if (m_nListen < 0 || m_thread.joinable()) return;
  m_bStop = false;
  m_thread = std::thread([this] { Run(); });
}

void AccountServer::Release() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The flag is set under the mutex so a hold wait cannot miss it, and it stays set, so every
  // later holdAt command passes straight through.
  m_bReleased = true;
  m_released.notify_all();
}

void AccountServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Setting the flag under the mutex and waking the hold wait lets a Serve held at holdAt return
    // promptly; the accept and read loops see the flag within one poll interval.
    m_bStop = true;
    m_released.notify_all();
  }
  if (m_thread.joinable()) m_thread.join();
}

void AccountServer::Run() {
  while (!m_bStop) {
    // Polling first keeps accept from blocking, so the loop checks m_bStop again every kPollMs.
    if (!Readable(m_nListen, kPollMs)) continue;
    int fd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_nConnections;
    }
    // Connections are served one after another: a second client waits in the listen queue until
    // this one ends.
    Serve(fd);
    ::close(fd);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted only after close, so a test that sees ConnectionsDone rise knows the socket is
    // closed.
    ++m_nDone;
  }
}

void AccountServer::Serve(int fd) {
  bool bClose = false;
  bool bDrop = false;
  bool bSilent = m_config.silentAt == "GREETING";
  // The greeting goes through Answer like a command, so a configured reply and dropAt apply to it
  // as well.
  std::string greeting = Answer("GREETING", bClose, bDrop);
  if (bDrop || (!bSilent && !SendReply(fd, greeting)) || bClose) return;
  std::string pending;
  int idleMs = 0;
  while (!m_bStop) {
    size_t lf;
    // Every complete buffered line is handled before reading more, so several commands arriving
    // together are answered in order.
    while ((lf = pending.find('\n')) != std::string::npos) {
      std::string command = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      if (!command.empty() && command.back() == '\r') command.pop_back();
      Log(command, true);
      std::string word = Word(command);
      // Once silent the connection stays silent: commands are still logged, but nothing more is
      // answered until the client closes, goes idle or Stop is called.
      if (!m_config.silentAt.empty() && word == m_config.silentAt) bSilent = true;
      if (bSilent) continue;
      // The wait lasts at most kHoldLimitMs and ends early on Release or Stop; the reply is then
      // built and sent as usual.
      if (!m_config.holdAt.empty() && word == m_config.holdAt) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released.wait_for(lock, std::chrono::milliseconds(kHoldLimitMs),
                            [this] { return m_bReleased || m_bStop; });
      }
      std::string reply = Answer(command, bClose, bDrop);
      // The connection closes after the partial send regardless of the command; the min keeps a
      // cutShortBytes larger than the reply from overrunning it. Example: a 20-byte reply with
      // cutShortBytes 5 sends 5 bytes.
      if (!bDrop && word == m_config.cutShortAt) {
        SendReply(fd, reply.substr(0, std::min(m_config.cutShortBytes, reply.size())));
        return;
      }
      if (bDrop || !SendReply(fd, reply) || bClose) return;
    }
    if (pending.size() > kMaxCommand) return;
    if (!Readable(fd, kPollMs)) {
      idleMs += kPollMs;
      // Idle time grows by kPollMs per empty poll and resets on any data, so a client is dropped
      // after 600 silent polls.
      if (idleMs > kIdleLimitMs) return;
      continue;
    }
    idleMs = 0;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the client closed and a negative result is a read error; both end the connection.
    if (n <= 0) return;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // The raw bytes are kept before any line splitting, so Received shows line endings and
      // partial lines exactly as sent.
      m_received.append(buf, static_cast<size_t>(n));
    }
    pending.append(buf, static_cast<size_t>(n));
  }
}

std::string AccountServer::DataReply(const std::string& text) const {
  // Example: text "a\n.b" gives "+OK +DATA\r\na\r\n..b\r\n.\r\n".
  return "+OK +DATA\r\n" + AsDataLines(text) + ".\r\n";
}

std::string AccountServer::Answer(const std::string& command, bool& bClose, bool& bDrop) {
  const AccountServerConfig& c = m_config;
  std::string word = Word(command);
  std::string arg = Argument(command);
  bClose = false;
  // dropAt wins over everything else, then a configured reply replaces the built-in one for its
  // word; bClose is set for QUIT even when its reply is replaced.
  bDrop = word == c.dropAt;
  if (bDrop) return {};
  if (word == "QUIT") bClose = true;
  auto special = c.replies.find(word);
  // Only CR LF is appended, so a multi-line replacement must carry its own inner line endings and
  // terminator.
  if (special != c.replies.end()) return special->second + "\r\n";
  if (word == "GREETING") return "+OK " + c.greeting + "\r\n";
  if (word == "VERS") return "+OK\r\n";
  if (word == "CLID") {
    // A refused client file takes precedence over clientNotice.
    if (!c.refusedClientFile.empty()) return "-ERR " + c.refusedClientFile + "\r\n";
    return "+OK " + c.clientNotice + "\r\n";
  }
  if (word == "FILE") {
    auto file = c.files.find(arg);
    if (file == c.files.end()) return "-ERR No such file.\r\n";
    return DataReply(file->second);
  }
  if (word == "IRCN") {
    auto net = c.ircNetworks.find(arg);
    if (net == c.ircNetworks.end()) return "-ERR No such network.\r\n";
    return DataReply(net->second);
  }
  if (word == "USER") return arg == c.user ? "+OK\r\n" : "-ERR Unknown user.\r\n";
  if (word == "PASS") {
    // The password is checked before the expired and notice cases, so a wrong password gets the
    // refusal text even on an expired account.
    if (arg != c.password) return "-ERR " + c.badPasswordText + "\r\n";
    if (c.expired) return "+OK CreditCardExpired: " + c.fullName + "\r\n" + c.expiredNotice + "\r\n";
    // The notice follows "+OK +DATA " on the reply's first line.
    if (!c.passwordNotice.empty()) return "+OK +DATA " + AsDataLines(c.passwordNotice) + ".\r\n";
    return "+OK " + c.fullName + "\r\n";
  }
  if (word == "HOST") return "+OK " + c.hostName + " " + c.hostAddress + " 0 0 " + c.accessPoint + "\r\n";
  if (word == "SMTP") return "+OK " + c.smtpServer + " " + std::to_string(c.smtpPort) + "\r\n";
  if (word == "NNTP") return "+OK " + c.nntpServer + " " + std::to_string(c.nntpPort) + "\r\n";
  if (word == "POPD") return "+OK " + c.popServer + " " + std::to_string(c.popPort) + "\r\n";
  if (word == "HPAGE") return "+OK " + c.homePage + "\r\n";
  if (word == "DOMN") return "+OK " + c.mailDomain + "\r\n";
  if (word == "LOGD") return "+OK\r\n";
  if (word == "QUIT") return "+OK Goodbye\r\n";
  return "-ERR Unknown command.\r\n";
}

bool AccountServer::SendReply(int fd, const std::string& reply) {
  // Each line is logged before sending, so the transcript shows the whole reply even when the send
  // fails; "+OK\r\n" logs as "S: +OK".
  size_t lineStart = 0;
  while (lineStart < reply.size()) {
    size_t lf = reply.find('\n', lineStart);
    size_t end = lf == std::string::npos ? reply.size() : lf;
    std::string line = reply.substr(lineStart, end - lineStart);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Log(line, false);
    lineStart = end + 1;
  }
  // With pieceSize set the reply goes out in chunks with a 30 ms pause between them: 10 bytes with
  // pieceSize 4 go out as 4, 4 and 2.
  size_t piece = m_config.pieceSize ? m_config.pieceSize : reply.size();
  for (size_t sent = 0; sent < reply.size();) {
    size_t n = std::min(piece, reply.size() - sent);
    // MSG_NOSIGNAL turns a send on a closed socket into an error return instead of a signal; an
    // interrupted send is retried, and any other failure or a zero return gives false.
    ssize_t r = ::send(fd, reply.data() + sent, n, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
    if (m_config.pieceSize && sent < reply.size()) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return true;
}

void AccountServer::Log(const std::string& line, bool bClient) {
  std::string entry = (bClient ? "C: " : "S: ") + line;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transcript.push_back(entry);
    if (bClient) m_commands.push_back(line);
  }
  // The echo runs outside the lock on the server thread, and a client PASS line reaches it masked.
  auto echo = m_pfnEcho.load();
  if (echo) echo(bClient && Word(line) == "PASS" ? std::string("C: PASS ****") : entry);
}

std::vector<std::string> AccountServer::Transcript(bool bHidePassword) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> lines = m_transcript;
  // Masking works on the copy, so the stored transcript keeps the real password; any line starting
  // "C: PASS" is replaced whole.
  if (bHidePassword) {
    for (std::string& line : lines) {
      if (line.rfind("C: PASS", 0) == 0) line = "C: PASS ****";
    }
  }
  return lines;
}

std::vector<std::string> AccountServer::Commands() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_commands;
}

std::string AccountServer::Received() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received;
}

int AccountServer::Connections() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nConnections;
}

int AccountServer::ConnectionsDone() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nDone;
}

}  // namespace testsupport
