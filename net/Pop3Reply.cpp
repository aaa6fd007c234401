/*
 * Reads one POP3 reply from a byte stream that arrives in pieces. Feed sends bytes to FeedStatus
 * until the status line is whole, and in the same call hands any bytes after it to FeedData.
 * FeedData undoes dot-stuffing with the m_at state machine and finds the terminating line. Start
 * must reset all state before each reply. Feed returns the count it consumed, so bytes after a
 * reply's end remain with the caller.
 */
#include "net/Pop3Reply.h"

#include <cstring>

void CPop3Reply::Start(Kind kind) {
  m_kind = kind;
  m_status.clear();
  m_bHaveStatus = m_bPositive = m_bDone = m_bMalformed = m_bTooLong = false;
  m_at = At::LineStart;
}

size_t CPop3Reply::Feed(const char* p, size_t n, std::string& data) {
  size_t used = 0;
  if (!m_bDone && !m_bHaveStatus) used += FeedStatus(p, n);
  // This can run in the same call as FeedStatus: a chunk that finishes the status line passes its
  // remainder here at p + used.
  if (!m_bDone && m_bHaveStatus) used += FeedData(p + used, n - used, data);
  return used;
}

size_t CPop3Reply::FeedStatus(const char* p, size_t n) {
  const void* lf = std::memchr(p, '\n', n);
  // take includes the LF. Without one, the whole chunk is buffered and the line stays open for the
  // next Feed.
  size_t take = lf ? static_cast<const char*>(lf) - p + 1 : n;
  m_status.append(p, take);
  // The limit is checked on the total buffered so far, so a status line that grows over many small
  // chunks is still caught.
  if (m_status.size() > kMaxStatus) {
    m_bMalformed = m_bTooLong = true;
    m_bDone = true;
    return take;
  }
  if (!lf) return take;
  while (!m_status.empty() && (m_status.back() == '\n' || m_status.back() == '\r')) m_status.pop_back();
  m_bHaveStatus = true;
  m_bPositive = m_status.compare(0, 3, "+OK") == 0;
  if (!m_bPositive && m_status.compare(0, 4, "-ERR") != 0) m_bMalformed = true;
  // A negative multi-line reply carries no data block, so it ends with its status line.
  if (m_kind == Kind::SingleLine || !m_bPositive) m_bDone = true;
  return take;
}

size_t CPop3Reply::FeedData(const char* p, size_t n, std::string& data) {
  size_t i = 0;
  while (i < n) {
    char ch = p[i];
    switch (m_at) {
      case At::LineStart:
        // The dot is held in m_at, not copied, so the choice between terminator and stuffed dot
        // can wait for the next chunk.
        if (ch == '.') {
          m_at = At::Dot;
          ++i;
          continue;
        }
        m_at = At::MidLine;
        break;
      case At::Dot:
        if (ch == '\n') {
          m_bDone = true;
          // The return stops at ".\n" (a bare LF is accepted too), leaving any following bytes
          // unconsumed.
          return i + 1;
        }
        if (ch == '\r') {
          m_at = At::DotCr;
          ++i;
          continue;
        }
        // RFC 1939 §3: the server doubled a leading dot; one is dropped.
        m_at = At::MidLine;
        break;
      case At::DotCr:
        if (ch == '\n') {
          m_bDone = true;
          return i + 1;
        }
        // A lone CR after a leading dot is data.
        data += '\r';
        m_at = At::MidLine;
        break;
      case At::MidLine:
        break;
    }
    // Copy up to and including the end of the line in one step.
    const void* lf = std::memchr(p + i, '\n', n - i);
    size_t end = lf ? static_cast<const char*>(lf) - p + 1 : n;
    data.append(p + i, end - i);
    i = end;
    // Without an LF, m_at stays MidLine, so a dot at the start of the next chunk is copied as
    // data.
    if (lf) m_at = At::LineStart;
  }
  return i;
}
