/*
 * Reads SMTP replies, reduces an address entry to its envelope address and converts message text
 * to its DATA form. SmtpReplyLength finds where the first whole reply ends in buffered data, and
 * SmtpReplyClass and SmtpReplyText then read that reply. CSmtpTextWriter keeps the line position
 * and a held-back CR across Write calls, and Finish closes the text after the last Write.
 */
#include "net/SmtpProtocol.h"

#include <cstring>

#include "net/ServerText.h"

// Leading blanks and line ends are skipped, so "  250 OK" is positive; an empty or all-blank reply
// is SMTP_REPLY_OTHER.
int SmtpReplyClass(const char* pReply, int nLength) {
  int i = 0;
  while (i < nLength && (pReply[i] == ' ' || pReply[i] == '\t' || pReply[i] == '\r' || pReply[i] == '\n'))
    ++i;
  if (i >= nLength) return SMTP_REPLY_OTHER;
  switch (pReply[i]) {
    case '2':
      return SMTP_REPLY_POSITIVE;
    case '4':
    case '5':
      return SMTP_REPLY_NEGATIVE;
    default:
      return SMTP_REPLY_OTHER;
  }
}

// Example: "250-A\r\n250 B\r\n" ends its first line at 7 with '-' at index 3, so the scan goes on;
// the second line ends at 14 with ' ' at index 10, so 14 is returned.
int SmtpReplyLength(const char* pData, int nLength) {
  int nLineStart = 0;
  while (nLineStart < nLength) {
    const void* pLf = std::memchr(pData + nLineStart, '\n', static_cast<size_t>(nLength - nLineStart));
    if (!pLf) break;
    int nLineEnd = static_cast<int>(static_cast<const char*>(pLf) - pData) + 1;
    if (nLineEnd > kMaxSmtpReply) return kSmtpReplyTooLong;
    // RFC 5321 §4.2.1: "code-text" continues the reply, "code text" ends it.
    bool bContinues = nLineEnd - nLineStart > 4 && pData[nLineStart + 3] == '-';
    if (!bContinues) return nLineEnd;
    nLineStart = nLineEnd;
  }
  return nLength > kMaxSmtpReply ? kSmtpReplyTooLong : 0;
}

CString SmtpReplyText(const char* pReply, int nLength) {
  int nEnd = 0;
  while (nEnd < nLength && pReply[nEnd] != '\r' && pReply[nEnd] != '\n') ++nEnd;
  // With nEnd 4 or less there is no text after the code and its separator; "550 No such user\r\n"
  // gives nEnd 16 and passes the 12 bytes from index 4.
  if (nEnd <= 4) return CString();
  return ServerLineForDisplay(std::string_view(pReply + 4, static_cast<size_t>(nEnd - 4)));
}

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Drops "(comments)" outside quoted strings; an unclosed one stays, and then
// fails the checks below.
std::string StripComments(const std::string& s) {
  std::string out;
  bool bQuoted = false;
  size_t i = 0;
  while (i < s.size()) {
    char ch = s[i];
    if (bQuoted) {
      out += ch;
      if (ch == '\\' && i + 1 < s.size())
        out += s[++i];
      else if (ch == '"')
        bQuoted = false;
      ++i;
      continue;
    }
    if (ch == '"') bQuoted = true;
    if (ch != '(') {
      out += ch;
      ++i;
      continue;
    }
    // Parentheses nest and a backslash hides the next character, so "a(b(c))d" becomes "a d", the
    // single space keeping the words on each side apart.
    size_t j = i;
    int nDepth = 0;
    for (; j < s.size(); ++j) {
      if (s[j] == '\\')
        ++j;
      else if (s[j] == '(')
        ++nDepth;
      else if (s[j] == ')' && --nDepth == 0)
        break;
    }
    if (j >= s.size()) {
      out += s.substr(i);
      break;
    }
    out += ' ';
    i = j + 1;
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// One addr-spec as it may stand between angle brackets: printable, with
// blanks and specials only inside a quoted local part.
bool IsUsableAddress(const std::string& a) {
  if (a.empty() || a.size() > 256) return false;
  bool bQuoted = false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(a[i]);
    if (ch < 0x20 || ch == 0x7F) return false;
    if (bQuoted) {
      if (ch == '\\') {
        if (++i >= a.size() || static_cast<unsigned char>(a[i]) < 0x20) return false;
      } else if (ch == '"') {
        bQuoted = false;
      }
      continue;
    }
    if (ch == '"')
      bQuoted = true;
    else if (std::strchr(" ,;<>()\\", ch))
      return false;
  }
  return !bQuoted;
}

}  // namespace

BOOL ParseEnvelopeAddress(const char* pszEntry, CString& address) {
  if (!pszEntry) return FALSE;
  std::string entry(pszEntry);
  // A line break anywhere would end the command the address goes into.
  for (char ch : entry) {
    unsigned char u = static_cast<unsigned char>(ch);
    if ((u < 0x20 && ch != '\t') || u == 0x7F) return FALSE;
  }
  std::string candidate;
  size_t nOpen = std::string::npos;
  bool bQuoted = false;
  // The first '<' outside a quoted display name starts the address, so "\"a<b\" <x@y>" takes x@y.
  for (size_t i = 0; i < entry.size(); ++i) {
    char ch = entry[i];
    if (bQuoted && ch == '\\')
      ++i;
    else if (ch == '"')
      bQuoted = !bQuoted;
    else if (!bQuoted && ch == '<') {
      nOpen = i;
      break;
    }
  }
  if (nOpen != std::string::npos) {
    size_t nClose = entry.find('>', nOpen + 1);
    if (nClose == std::string::npos) return FALSE;
    // Only blanks and comments may follow the bracketed address.
    if (!Trimmed(StripComments(entry.substr(nClose + 1))).empty()) return FALSE;
    candidate = Trimmed(entry.substr(nOpen + 1, nClose - nOpen - 1));
  } else {
    candidate = Trimmed(StripComments(entry));
  }
  if (!IsUsableAddress(candidate)) return FALSE;
  // address is assigned only here, so every FALSE leaves it unchanged.
  address = CString(candidate);
  return TRUE;
}

void CSmtpTextWriter::Write(const char* pData, size_t nCount, std::string& out) {
  out.reserve(out.size() + nCount + nCount / 32 + 8);
  for (size_t i = 0; i < nCount; ++i) {
    char ch = pData[i];
    // A CR held from the previous byte, possibly from the previous chunk, becomes CR LF now; if
    // this byte is its LF, the pair is complete and the LF is consumed.
    if (m_bPendingCR) {
      m_bPendingCR = false;
      out += "\r\n";
      m_bLineStart = true;
      if (ch == '\n') continue;
    }
    // A CR waits because only the next byte, maybe in the next Write, tells whether an LF follows
    // it. Example: "a\r" then "\n.b" gives "a", then "\r\n..b".
    if (ch == '\r') {
      m_bPendingCR = true;
      continue;
    }
    if (ch == '\n') {
      out += "\r\n";
      m_bLineStart = true;
      continue;
    }
    if (m_bLineStart && ch == '.') out += '.';
    out += ch;
    m_bLineStart = false;
  }
}

void CSmtpTextWriter::Finish(std::string& out) {
  // Empty text or text ending in a line break gets no extra CR LF; both flags end at their initial
  // values, so the writer can take another message.
  if (m_bPendingCR || !m_bLineStart) out += "\r\n";
  m_bPendingCR = false;
  out += ".\r\n";
  m_bLineStart = true;
}
