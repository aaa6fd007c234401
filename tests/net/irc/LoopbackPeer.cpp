/*
 * Provides plain POSIX socket peers for the tests. AskAsync and ConnectSilentlyAsync each run on
 * their own std::async thread and connect through testsupport::ConnectLoopback. The first sends a
 * query and gathers the reply until the peer closes; the second only waits for one byte. BusyPort
 * keeps a listening socket open so that the port is taken for as long as the object lives.
 */
#include "tests/net/irc/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/Loopback.h"

namespace irctest {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port and the address are converted to network byte order, as sockaddr_in requires.
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

int Connect(int port, const std::string& from) { return testsupport::ConnectLoopback(port, from, 10); }

}  // namespace

std::future<std::string> AskAsync(int port, const std::string& query, const std::string& from) {
  return std::async(std::launch::async, [=] {
    int fd = Connect(port, from);
    if (fd < 0) return std::string("<no connection>");
    // MSG_NOSIGNAL makes a send to an already closed peer return an error instead of raising
    // SIGPIPE.
    send(fd, query.data(), query.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[512];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(n));
    // A reset only says that the server closed with part of the query unread.
    if (n < 0 && errno != ECONNRESET) answer += "<timed out>";
    close(fd);
    return answer;
  });
}

std::future<long> ConnectSilentlyAsync(int port) {
  return std::async(std::launch::async, [=] {
    int fd = Connect(port, "127.0.0.1");
    // -2 keeps a failed connect apart from recv's own results of -1 and 0.
    if (fd < 0) return -2L;
    char c;
    long n = static_cast<long>(recv(fd, &c, 1, 0));
    close(fd);
    return n;
  });
}

BusyPort::BusyPort(int port) {
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = Loopback(port);
  // The address is widened to any interface, so the port is taken for every local address, not
  // only loopback.
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  // If socket failed, bind fails on the invalid descriptor and Listening() reports false.
  m_bListening = bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(m_fd, 1) == 0;
}

BusyPort::~BusyPort() { close(m_fd); }

}  // namespace irctest
