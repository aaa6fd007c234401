#pragma once
// Writing a whole buffer to an open file descriptor.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// Writes all nLength bytes to fd, carrying on after short writes and
// interrupted calls. false on the first error (errno tells it); how much
// was written by then is not known.
inline bool AfxWriteAll(int fd, const void* pData, size_t nLength) {
  const char* p = static_cast<const char*>(pData);
  while (nLength > 0) {
    const ssize_t w = ::write(fd, p, nLength);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    nLength -= static_cast<size_t>(w);
  }
  return true;
}
