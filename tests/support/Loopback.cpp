#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {

sockaddr_in LoopbackAddress(int nPort) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(nPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

}  // namespace

int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // 0 means no port on every failure path; the socket is closed before returning so the port is
  // free for the server.
  if (fd < 0) return 0;
  sockaddr_in addr = LoopbackAddress(0);
  socklen_t len = sizeof addr;
  int port = 0;
  // Binding to port 0 lets the kernel choose a port; getsockname reads back which one.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

int ConnectLoopback(int nPort, const std::string& strFrom, int nReceiveTimeoutSeconds, std::string* pError) {
  // errno is saved before close can change it and restored after, so the caller sees the failing
  // step's error; pError gets the step and strerror's text.
  auto fail = [&](int fd, const std::string& what) {
    const int nError = errno;
    if (pError) *pError = what + ": " + std::strerror(nError);
    if (fd >= 0) ::close(fd);
    errno = nError;
    return -1;
  };
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(fd, "cannot make a socket");
  if (nReceiveTimeoutSeconds > 0) {
    timeval timeout{nReceiveTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  if (!strFrom.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, strFrom.c_str(), &from.sin_addr) != 1) {
      // inet_pton does not set errno for a malformed address, so EINVAL is set for the message.
      errno = EINVAL;
      return fail(fd, "cannot bind to " + strFrom);
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
      return fail(fd, "cannot bind to " + strFrom);
  }
  sockaddr_in addr = LoopbackAddress(nPort);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return fail(fd, "connect to port " + std::to_string(nPort) + " failed");
  return fd;
}

bool LoopbackAccepts(int nPort) {
  int fd = ConnectLoopback(nPort);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool WaitUntil(const std::function<bool()>& done, int nMs) {
  // done is called once more after the loop, so the answer is always its latest; with nMs 0 it is
  // called exactly once.
  for (int waited = 0; waited < nMs && !done(); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

bool WaitForServer(pid_t& nPid, const std::function<int()>& port) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const int nPort = port();
    // A port of 0 means not known yet, and no connection is tried.
    if (nPort > 0 && LoopbackAccepts(nPort)) return true;
    // Reaps the child if it has ended, so a server that died does not cost the full 20 s.
    if (::waitpid(nPid, nullptr, WNOHANG) == nPid) {
      nPid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace testsupport
