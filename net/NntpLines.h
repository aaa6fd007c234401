#pragma once
// Whole lines out of the data of a multi-line NNTP reply (RFC 977 §2.4.1):
// lines end in CR LF, the line "." alone ends the data, and a line that
// begins with "." has had a second "." put in front of it.
//
// The data arrives in pieces that cut lines anywhere. The reader keeps the
// received bytes in one buffer, hands the complete lines at its start to
// Scan, and keeps the unfinished tail that Scan leaves for the next call with
// the new bytes behind it. Scan remembers how much of that tail it has
// searched already, so a line of any length costs time in proportion to its
// length however many pieces it comes in.

#include <cstddef>
#include <cstring>
#include <string_view>

class CNntpLines {
 public:
  // Forgets the tail; call it whenever the buffer is emptied.
  void Reset() { m_nScanned = 0; }

  // Calls onLine(std::string_view line) for each complete line at the start
  // of [p, p + n), the line end included, up to the end line ".", which is
  // not passed. Returns the number of bytes taken: the complete lines, and
  // the end line when the data ended (bEnd is then set true). The rest of the
  // buffer is the unfinished tail.
  template <typename OnLine>
  size_t Scan(const char* p, size_t n, bool& bEnd, OnLine&& onLine) {
    bEnd = false;
    size_t pos = 0;
    size_t from = m_nScanned < n ? m_nScanned : n;
    for (;;) {
      const void* lf = from < n ? std::memchr(p + from, '\n', n - from) : nullptr;
      if (!lf) {
        m_nScanned = n - pos;
        return pos;
      }
      size_t end = static_cast<size_t>(static_cast<const char*>(lf) - p) + 1;
      std::string_view line(p + pos, end - pos);
      if (IsEndLine(line)) {
        bEnd = true;
        m_nScanned = 0;
        return end;
      }
      onLine(line);
      pos = from = end;
    }
  }

  // The length of the first line of [p, p + n) with its line end, or 0
  // while it is incomplete. Remembers how far it searched, as Scan does.
  size_t FindLineEnd(const char* p, size_t n) {
    size_t from = m_nScanned < n ? m_nScanned : n;
    const void* lf = from < n ? std::memchr(p + from, '\n', n - from) : nullptr;
    if (!lf) {
      m_nScanned = n;
      return 0;
    }
    m_nScanned = 0;
    return static_cast<size_t>(static_cast<const char*>(lf) - p) + 1;
  }

  static bool IsEndLine(std::string_view line) { return line == ".\r\n"; }
  // The line without its line end (LF, or CR LF) and with a doubled leading
  // dot made single again.
  static std::string_view Text(std::string_view line);
  // The group name of a line of a LIST or NEWGROUPS reply: its first word, up
  // to the first blank. Empty for a line without a blank (which is skipped);
  // a name is cut at a NUL byte.
  static std::string_view GroupName(std::string_view line);

 private:
  size_t m_nScanned = 0;
};
