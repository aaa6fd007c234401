/*
 * Serves canned HTTP replies on a loopback socket. The constructor binds and listens on a port the
 * system picks, and Start runs an accept loop that spawns one worker thread per connection. Each
 * worker reads a request until its head and announced body have arrived, records it, and looks up
 * a reply by path under the shared mutex. A reply goes out at once, in timed pieces, or in part
 * and then the rest after its gate opens. Every loop polls in short slices and checks the atomic
 * stop flag, so the destructor can end them all and join each thread.
 */
#include "tests/support/WebSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

// Takes the text between the first and second blanks of the request line, so "GET /a?x=1 HTTP/1.0"
// gives "/a?x=1". With no blank at all the result is empty; with no second blank it is the rest of
// the request.
std::string PathOf(const std::string& request) {
  const size_t first = request.find(' ');
  if (first == std::string::npos) return std::string();
  const size_t second = request.find(' ', first + 1);
  return request.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// The Content-Length a request announces, or 0.
size_t BodyLength(const std::string& head) {
  // Only text after a newline is checked, so the request line never counts. The header name is
  // matched without regard to case, and strtoul reads the digits after it, skipping leading
  // blanks.
  const char* p = head.c_str();
  while ((p = std::strchr(p, '\n')) != nullptr) {
    ++p;
    if (strncasecmp(p, "Content-Length:", 15) == 0) return std::strtoul(p + 15, nullptr, 10);
  }
  return 0;
}

bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE. After a short write the loop
    // sends again from where it stopped; any error or zero return gives false.
    const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

WebSite::WebSite() {
  m_nListen = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname reads back below.
  address.sin_port = 0;
  ::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(m_nListen, 16);
  socklen_t length = sizeof address;
  ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &length);
  m_nPort = ntohs(address.sin_port);
}

WebSite::~WebSite() {
  // The flag is set before the shutdown and the joins so that the accept loop and the workers,
  // which check it every 50 ms, leave their loops. Workers are joined only after the acceptor, so
  // no new worker can be added while they are being joined.
  m_bStop = true;
  if (m_nListen >= 0) ::shutdown(m_nListen, SHUT_RDWR);
  if (m_acceptor.joinable()) m_acceptor.join();
  for (std::thread& worker : m_workers) worker.join();
  if (m_nListen >= 0) ::close(m_nListen);
}

std::string WebSite::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_nPort) + path;
}

void WebSite::Page(const std::string& path, const std::string& body, const std::string& type) {
  Reply(path, "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nLast-Modified: " + kPageTime +
                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void WebSite::Reply(const std::string& path, const std::string& bytes) { Reply(path, WebReply{bytes}); }

void WebSite::Reply(const std::string& path, WebReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_replies[path] = std::move(reply);
}

void WebSite::Fallback(std::function<WebReply(const std::string&)> fn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fallback = std::move(fn);
}

void WebSite::Start() {
  m_acceptor = std::thread([this] { AcceptLoop(); });
}

std::vector<std::string> WebSite::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

int WebSite::Count(const std::string& path) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  int n = 0;
  for (const std::string& request : m_requests)
    if (PathOf(request) == path) ++n;
  return n;
}

void WebSite::AcceptLoop() {
  while (!m_bStop) {
    pollfd p{m_nListen, POLLIN, 0};
    // The 50 ms timeout lets the loop notice m_bStop without blocking in accept.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(m_nListen, nullptr, nullptr);
    if (fd < 0) continue;
    // The counter rises before the worker starts and falls when Serve returns.
    ++m_nBusy;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_workers.emplace_back([this, fd] {
      Serve(fd);
      --m_nBusy;
    });
  }
}

WebReply WebSite::Answer(const std::string& request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Every request is recorded before it is matched, including those answered by the fallback or
  // given 404. The fallback also runs while the lock is held.
  m_requests.push_back(request);
  auto it = m_replies.find(PathOf(request));
  if (it != m_replies.end()) return it->second;
  if (m_fallback) return m_fallback(request);
  return WebReply{"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<title>Not found</title>"};
}

void WebSite::Serve(int fd) {
  std::string request;
  char buffer[4096];
  size_t headEnd = std::string::npos;
  while (!m_bStop) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
    if (headEnd == std::string::npos) headEnd = request.find("\r\n\r\n");
    // The request is whole once its head has ended and the bytes after the blank line reach the
    // Content-Length. For example, with the head ending at 100 and a length of 20, 124 bytes are
    // needed.
    if (headEnd != std::string::npos &&
        request.size() >= headEnd + 4 + BodyLength(request.substr(0, headEnd + 2)))
      break;
  }
  // A request cut off before its head ended, or one received during a stop, gets no reply.
  if (!m_bStop && headEnd != std::string::npos) {
    const WebReply reply = Answer(request);
    if (reply.gate) {
      // holdAfter is clamped to the reply's size, so a holdAfter beyond it sends everything first
      // and then only waits on the gate.
      const size_t nHeld = std::min(reply.holdAfter, reply.bytes.size());
      if (SendAll(fd, reply.bytes.data(), nHeld)) {
        while (!m_bStop && !reply.gate->Wait(50)) {
        }
        // The rest goes out in trickleChunk pieces, or as one piece when that is 0. The delay
        // falls only between pieces.
        for (size_t at = nHeld; at < reply.bytes.size() && !m_bStop;) {
          const size_t n = reply.trickleChunk ? std::min(reply.trickleChunk, reply.bytes.size() - at)
                                              : reply.bytes.size() - at;
          if (!SendAll(fd, reply.bytes.data() + at, n)) break;
          at += n;
          if (at < reply.bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.trickleDelayMs));
        }
      }
    } else if (reply.trickleChunk == 0) {
      SendAll(fd, reply.bytes.data(), reply.bytes.size());
    } else {
      for (size_t at = 0; at < reply.bytes.size() && !m_bStop; at += reply.trickleChunk) {
        if (!SendAll(fd, reply.bytes.data() + at, std::min(reply.trickleChunk, reply.bytes.size() - at)))
          break;
        // Here the delay also follows the last piece.
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.trickleDelayMs));
      }
    }
  }
  ::shutdown(fd, SHUT_WR);
  // What the peer still sends is read off, so that closing does not reset.
  while (!m_bStop) {
    pollfd p{fd, POLLIN, 0};
    // Draining ends after 200 ms of silence, when the peer closes, or on an error.
    if (::poll(&p, 1, 200) <= 0 || ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
  }
  ::close(fd);
}

}  // namespace testsupport
