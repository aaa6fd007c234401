/*
 * Reads message text for the mail panes without a window. It cuts a long body's head at a line end
 * or before a UTF-8 sequence, converts a body with its message's charset, and picks the header
 * lines to show. It finds links two ways: every web address marked in a whole body, and the link
 * under a point of one displayed line. The helpers in the anonymous namespace fold case for ASCII
 * letters only, so bytes above 0x7F must match exactly.
 */
#include "mail/ui/MailTextScan.h"

#include <cstring>
#include <string_view>

#include "mail/store/MailMsg.h"
#include "mail/store/MimeText.h"
#include "platform/core/Charset.h"

namespace {

// strncmp stops at a mismatch or at s's terminator, so a line shorter than the prefix never
// matches.
bool StartsWith(const CString& s, const char* prefix) {
  return std::strncmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool StartsWithNoCase(const CString& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (static_cast<size_t>(s.GetLength()) < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[static_cast<int>(i)];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    char b = prefix[i];
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The next occurrence of a lower-case prefix at or after from, ignoring case.
size_t FindNoCase(const char* p, size_t len, const char* prefix, size_t from) {
  size_t n = std::strlen(prefix);
  if (n == 0 || len < n) return std::string_view::npos;
  for (size_t i = from; i + n <= len; ++i) {
    if (Lower(p[i]) != prefix[0]) continue;
    size_t k = 1;
    while (k < n && Lower(p[i + k]) == prefix[k]) ++k;
    if (k == n) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string MailBodyText(std::string_view bytes, const CMailMsg& msg, std::vector<long>* pGrown) {
  return MimeBodyAsText(bytes, msg.BodyCharset(), pGrown);
}

size_t ShownHeadLength(const std::string& head) {
  size_t lf = head.rfind('\n');
  // With a 100-byte head whose last LF is at 70, 71 > 50 and 71 bytes are shown; with the last LF
  // at 30, 31 is not over half and the UTF-8 trim below decides.
  if (lf != std::string::npos && lf + 1 > head.size() / 2) return lf + 1;
  size_t end = head.size();
  // Steps back over up to three trailing continuation bytes and then the lead byte before them, so
  // the cut never falls inside a sequence.
  for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(head[end - 1]) & 0xC0) == 0x80; ++k) --end;
  if (end > 0 && static_cast<unsigned char>(head[end - 1]) >= 0xC0) --end;
  // A head made only of continuation bytes trims to nothing and is then kept whole.
  return end > 0 ? end : head.size();
}

CString SelectHeaderLines(const CStringList& lines, BOOL bFull) {
  CString block;
  bool continuation = false;
  for (POSITION pos = lines.GetHeadPosition(); pos;) {
    const CString& line = lines.GetNext(pos);
    bool take = bFull != FALSE;
    if (!take) {
      bool toCc = StartsWithNoCase(line, "to:") || StartsWithNoCase(line, "cc:");
      take = toCc || StartsWith(line, "Date:") || StartsWith(line, "From:") || StartsWith(line, "Subject:") ||
             StartsWith(line, "Resent-To:") || StartsWith(line, "Apparently-To:") ||
             (continuation && !line.IsEmpty() && (line[0] == ' ' || line[0] == '\t'));
      // A To or Cc line opens a run of folded lines; continuation lines keep it open, and any line
      // not taken closes it. Resent-To and the others never open one.
      if (toCc) continuation = true;
      if (!take) continuation = false;
    }
    if (!take) continue;
    block += line;
    // A line that already holds a line feed is appended as it is.
    if (line.Find('\n') < 0) block += "\r\n";
  }
  block += "\r\n";
  return block;
}

std::vector<CTextSpan> FindDisplayLinks(const char* pText, size_t len) {
  std::vector<CTextSpan> links;
  if (!pText) return links;
  // The names before "://", lower case. Two of the prefixes can never
  // overlap, so links come in order of their colons.
  static const char* const kNames[] = {"http", "gopher", "ftp"};
  static const size_t kLengths[] = {4, 6, 3};
  // Each prefix is searched on from where its last link ended, so one
  // inside a link of another prefix is a link of its own.
  size_t resume[3] = {0, 0, 0};
  for (const char* colon = static_cast<const char*>(std::memchr(pText, ':', len)); colon;
       colon = static_cast<const char*>(
           std::memchr(colon + 1, ':', len - static_cast<size_t>(colon + 1 - pText)))) {
    const size_t c = static_cast<size_t>(colon - pText);
    // Also bounds colon[1] and colon[2] inside len.
    if (len - c < 3 || colon[1] != '/' || colon[2] != '/') continue;
    for (int k = 0; k < 3; ++k) {
      const size_t n = kLengths[k];
      // A prefix that would start before resume[k] lies inside the last link of the same prefix.
      if (c < n || c - n < resume[k]) continue;
      const size_t at = c - n;
      size_t i = 0;
      while (i < n && Lower(pText[at + i]) == kNames[k][i]) ++i;
      if (i < n) continue;
      size_t end = at;
      while (end < len && pText[end] != ' ' && pText[end] != '\t' && pText[end] != '\r' && pText[end] != '\n')
        ++end;
      resume[k] = end;
      while (end > at && !IsAlnum(pText[end - 1])) --end;
      if (end > at) links.push_back(CTextSpan{at, end});
      // Each colon gives at most one link.
      break;
    }
  }
  return links;
}

bool IsLinkEnd(char c) {
  switch (c) {
    case '"':
    case '\t':
    case '\r':
    case '\n':
    case '\'':
    case ' ':
    case '}':
    case ')':
    // Lets a scan over a C string stop at its terminator.
    case '\0':
    case '>':
    case ']':
    case ',':
      return true;
    default:
      return false;
  }
}

BOOL FindLinkInLine(const CString& line, const char* pszPrefix, int x, const std::function<int(int)>& xOfChar,
                    CTextSpan* pSpan) {
  const char* p = line.c_str();
  size_t len = static_cast<size_t>(line.GetLength());
  size_t from = 0;
  for (;;) {
    size_t at = FindNoCase(p, len, pszPrefix, from);
    if (at == std::string_view::npos) return FALSE;
    // Occurrences are tried left to right, and the search stops at the first one starting right of
    // x.
    if (x < xOfChar(static_cast<int>(at))) return FALSE;
    size_t end = at;
    while (end < len && !IsLinkEnd(p[end])) ++end;
    if (x < xOfChar(static_cast<int>(end))) {
      *pSpan = CTextSpan{at, end};
      return TRUE;
    }
    // When the prefix itself starts with an IsLinkEnd character, end equals at; stepping one byte
    // keeps the loop from finding the same occurrence forever.
    from = end > at ? end : at + 1;
  }
}

size_t LinkContinuationLength(const CString& line) {
  size_t n = 0;
  size_t len = static_cast<size_t>(line.GetLength());
  while (n < len && !IsLinkEnd(line[static_cast<int>(n)])) ++n;
  return n;
}
