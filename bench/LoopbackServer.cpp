#include "bench/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackServer::LoopbackServer(std::function<std::string(const std::string&)> answer)
    : m_answer(std::move(answer)) {
  m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(m_fd, 64);
  // The port stays zero from the initializer, so bind took a free port.
  socklen_t len = sizeof addr;
  ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
  m_nPort = ntohs(addr.sin_port);
  m_thread = std::thread([this] { Loop(); });
}
LoopbackServer::~LoopbackServer() {
  m_bStop = true;
  ::shutdown(m_fd, SHUT_RDWR);
  ::close(m_fd);
  m_thread.join();
}
void LoopbackServer::Loop() {
  while (!m_bStop) {
    const int fd = ::accept(m_fd, nullptr, nullptr);
    if (fd < 0) break;
    std::thread([this, fd] { Serve(fd); }).detach();
  }
}
void LoopbackServer::Serve(int fd) {
  std::string request;
  char buf[4096];
  // Reads until a blank line, or until a first line that does not start with "GET " is complete.
  while (request.find("\r\n\r\n") == std::string::npos &&
         !(request.find("\r\n") != std::string::npos && request.rfind("GET ", 0) != 0)) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.append(buf, size_t(n));
  }
  const std::string reply = m_answer(request);
  for (size_t sent = 0; sent < reply.size();) {
    const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  ::shutdown(fd, SHUT_WR);
  // Drains until the client closes, so that closing with its data unread does not reset the
  // connection under the reply.
  while (::recv(fd, buf, sizeof buf, 0) > 0) {
  }
  ::close(fd);
}
