/*
 * Implements the two line helpers with plain byte scans: split_at finds the separator with strstr
 * and copies what precedes it, and lf_to_crlf copies byte by byte while remembering the previous
 * byte.
 */
#include "net/LineUtil.h"

#include <cassert>
#include <cstring>

const char* split_at(const char* source, const char* separator, char* dest, int size) {
  assert(dest && size > 0 && separator && *separator);
  if (!source || !*source) {
    dest[0] = '\0';
    return nullptr;
  }
  const char* found = std::strstr(source, separator);
  if (!found) {
    std::strncpy(dest, source, static_cast<size_t>(size));
    dest[size - 1] = '\0';
    return nullptr;
  }
  std::memset(dest, 0, static_cast<size_t>(size));
  size_t length = static_cast<size_t>(found - source);
  if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
  std::memcpy(dest, source, length);
  return found + std::strlen(separator);
}

void lf_to_crlf(const char* source, char* dest) {
  assert(source && dest);
  char previous = '\0';
  for (const char* p = source; *p; ++p) {
    // previous is the last byte copied, so "a\r\nb\nc" becomes "a\r\nb\r\nc": only the bare LF
    // gets a CR.
    if (*p == '\n' && previous != '\r') *dest++ = '\r';
    *dest++ = *p;
    previous = *p;
  }
  *dest = '\0';
}
