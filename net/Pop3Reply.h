#pragma once
// CPop3Reply: reads one POP3 reply from the bytes as they arrive, in chunks
// of any size. The status line comes first ("+OK ..." or "-ERR ..."); a
// multi-line reply then runs to the line "." (RFC 1939 §3), with the dot that
// the server doubled at the start of a line taken away again. The data lines
// are handed on with their line ends as received.

#include <cstddef>
#include <string>

class CPop3Reply {
 public:
  enum class Kind { SingleLine, MultiLine };
  // Longest status line taken; a longer one is a protocol error.
  static constexpr size_t kMaxStatus = 4096;

  void Start(Kind kind);
  // Consumes bytes of the reply and appends its data (multi-line replies) to
  // data. Returns the bytes consumed: all of them, unless the reply ended
  // within them.
  size_t Feed(const char* p, size_t n, std::string& data);

  bool HaveStatus() const { return m_bHaveStatus; }
  // The status line begins with "+OK".
  bool IsPositive() const { return m_bPositive; }
  const std::string& Status() const { return m_status; }
  // The whole reply has been read (for a negative multi-line reply, its
  // status line).
  bool IsDone() const { return m_bDone; }
  // The status line was too long or not a reply at all.
  bool IsMalformed() const { return m_bMalformed; }
  // The status line ran past kMaxStatus.
  bool IsTooLong() const { return m_bTooLong; }

 private:
  size_t FeedStatus(const char* p, size_t n);
  size_t FeedData(const char* p, size_t n, std::string& data);

  Kind m_kind = Kind::SingleLine;
  std::string m_status;
  bool m_bHaveStatus = false;
  bool m_bPositive = false;
  bool m_bDone = false;
  bool m_bMalformed = false;
  bool m_bTooLong = false;
  // Data state: at the start of a line; after a '.' that starts one; after
  // ".\r" at the start of one.
  enum class At { LineStart, MidLine, Dot, DotCr } m_at = At::LineStart;
};
