/*
 * Opens a loopback connection, sends the request when one is given, and returns what a single read
 * of up to 512 bytes brings.
 */
#include "tests/demo/driver/Probe.h"

#include <unistd.h>

#include "tests/support/Loopback.h"

std::string FirstReply(int port, const std::string& request) {
  int fd = testsupport::ConnectLoopback(port, std::string(), 10);
  if (fd < 0) return {};
  std::string reply;
  if (!request.empty()) (void)!::write(fd, request.data(), request.size());
  char buf[512];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) reply.assign(buf, static_cast<size_t>(n));
  ::close(fd);
  return reply;
}
