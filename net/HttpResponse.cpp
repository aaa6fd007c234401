/*
 * Reads the start of an HTTP response from bytes that are still arriving, and interprets single
 * header values. ParseHttpHead first lets ReadStatusLine decide whether a status line exists, then
 * collects name/value fields up to the empty line. Between calls, CHttpHeadReader keeps how far it
 * scanned and whether a status was seen, so a growing buffer is reparsed only once its end shows
 * up. CChunkedDecoder is a byte-driven state machine that carries its part, the bytes left in the
 * current chunk and any partial line across Feed calls. The cookie functions parse Set-Cookie and
 * check a Domain attribute against the host.
 */
#include "net/HttpResponse.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "net/Cookies.h"
#include "net/HttpDate.h"

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// [p, end) without blanks at both ends.
std::string Trimmed(const char* p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
  while (end > p && IsBlank(end[-1])) --end;
  return std::string(p, static_cast<size_t>(end - p));
}

bool HasControl(const std::string& s) {
  for (unsigned char ch : s)
    if (ch < 32 || ch == 127) return true;
  return false;
}

// One line without its LF and a CR before it, cut to kHttpLineMax.
std::string LineText(const char* p, size_t n, bool& bCut) {
  // Only one CR before the LF is dropped. bCut reports whether the line without that CR was longer
  // than kHttpLineMax.
  if (n > 0 && p[n - 1] == '\r') --n;
  bCut = n > static_cast<size_t>(kHttpLineMax);
  return std::string(p, bCut ? static_cast<size_t>(kHttpLineMax) : n);
}

const char* FindLf(const char* p, const char* end) {
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
}

// Where the status line ends: NeedMore, or whether it is one (status set).
enum class StatusLine { NeedMore, Yes, No };

StatusLine ReadStatusLine(const char* data, size_t n, bool bAtEnd, int& status) {
  // Only the first line's first kHttpLineMax bytes count.
  const char* end = data + std::min(n, static_cast<size_t>(kHttpLineMax));
  const char* lf = FindLf(data, end);
  const char* lineEnd = lf ? lf : end;
  // The answer is final once a LF is seen, the data has ended, or kHttpLineMax bytes are present.
  // Before that, a line that runs out mid-digits asks for more: "HTTP/1.0 2" without a LF waits,
  // while "HTTP/1.0 2x" is already No.
  bool bFinal = lf || bAtEnd || n >= static_cast<size_t>(kHttpLineMax);
  const char* p = data;
  while (p < lineEnd && !IsBlank(*p)) ++p;
  while (p < lineEnd && IsBlank(*p)) ++p;
  // Three digits after the first word and its blanks make a status line.
  for (int i = 0; i < 3; ++i) {
    if (p + i == lineEnd) return bFinal ? StatusLine::No : StatusLine::NeedMore;
    if (!IsDigit(p[i])) return StatusLine::No;
  }
  // "HTTP/1.0 200 OK" skips "HTTP/1.0" and the blank, then reads 2, 0, 0 as 200. The first word
  // itself is not checked.
  status = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
  return StatusLine::Yes;
}

}  // namespace

bool HasHttpHeadEnd(const char* data, size_t nFrom, size_t n) {
  for (size_t i = nFrom; i < n; ++i) {
    if (data[i] != '\n') continue;
    // Looks one or two bytes past each LF, so a LF at the very end of data cannot be judged until
    // more arrives.
    if (i + 1 < n && data[i + 1] == '\n') return true;
    if (i + 2 < n && data[i + 1] == '\r' && data[i + 2] == '\n') return true;
  }
  return false;
}

HttpHeadResult ParseHttpHead(const char* data, size_t n, bool bAtEnd, CHttpHead& head) {
  // Resetting first means a NeedMore or error result never leaves fields from an earlier call in
  // head.
  head = CHttpHead();
  if (n == 0) return bAtEnd ? HttpHeadResult::CutShort : HttpHeadResult::NeedMore;
  int status = 0;
  switch (ReadStatusLine(data, n, bAtEnd, status)) {
    case StatusLine::NeedMore:
      return HttpHeadResult::NeedMore;
    case StatusLine::No:
      head.headerless = true;
      return HttpHeadResult::Headerless;
    case StatusLine::Yes:
      break;
  }
  // status is set before any NeedMore return below, which lets CHttpHeadReader know a status line
  // was found.
  head.status = status;
  const char* end = data + n;
  const char* lf = FindLf(data, end);
  auto incomplete = [&] {
    // Past kHttpHeadMax bytes without an end, the head is refused even before the connection
    // closes.
    if (n > kHttpHeadMax) return HttpHeadResult::TooLong;
    return bAtEnd ? HttpHeadResult::CutShort : HttpHeadResult::NeedMore;
  };
  if (!lf) return incomplete();
  bool bCut = false;
  head.statusLine = CString(LineText(data, static_cast<size_t>(lf - data), bCut));
  const char* p = lf + 1;
  for (;;) {
    // The limit is checked before each line, so a flood of short header lines stops at
    // kHttpHeadMax instead of running through all of n.
    if (static_cast<size_t>(p - data) > kHttpHeadMax) return HttpHeadResult::TooLong;
    lf = FindLf(p, end);
    if (!lf) return incomplete();
    std::string line = LineText(p, static_cast<size_t>(lf - p), bCut);
    p = lf + 1;
    // An empty line (a lone LF, or CR LF) ends the head. Lines without ':' are skipped, not
    // refused.
    if (line.empty()) break;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    CHttpField field;
    field.name = CString(Trimmed(line.data(), line.data() + colon));
    const char* v = line.data() + colon + 1;
    while (*v && IsBlank(*v)) ++v;
    // Trailing blanks of the value are kept. The scan for leading blanks stops at the string's
    // terminating NUL.
    field.value = CString(std::string(v, static_cast<size_t>(line.data() + line.size() - v)));
    field.cut = bCut;
    head.fields.push_back(std::move(field));
  }
  // length counts through the LF of the empty line, so the body starts at data + length.
  head.length = static_cast<size_t>(p - data);
  if (head.length > kHttpHeadMax) return HttpHeadResult::TooLong;
  return HttpHeadResult::Complete;
}

HttpHeadResult CHttpHeadReader::Read(const char* data, size_t n, bool bAtEnd, CHttpHead& head) {
  // The last two old bytes are scanned again so an end sequence split across calls is still found.
  // If earlier data ended in LF CR and the new byte is LF, scanning from n-2 sees LF CR LF.
  size_t from = m_nScanned > 2 ? m_nScanned - 2 : 0;
  // Until a status line has been seen, every call parses fully, because Headerless is decided on
  // the first line. At the end of data or beyond kHttpHeadMax it also parses, so that CutShort or
  // TooLong is reported.
  bool bTry = !m_bStatusSeen || bAtEnd || n > kHttpHeadMax || HasHttpHeadEnd(data, from, n);
  m_nScanned = n;
  if (!bTry) return HttpHeadResult::NeedMore;
  HttpHeadResult result = ParseHttpHead(data, n, bAtEnd, head);
  // Only a NeedMore result updates the flag, and status is nonzero only once the first line was
  // read as a status line.
  if (result == HttpHeadResult::NeedMore) m_bStatusSeen = head.status != 0;
  return result;
}

const CHttpField* FindHttpField(const CHttpHead& head, const char* pszName) {
  for (const CHttpField& f : head.fields)
    if (f.name.CompareNoCase(pszName) == 0) return &f;
  return nullptr;
}

BOOL ParseContentLength(const char* pszValue, long long& nLength) {
  if (!pszValue) return FALSE;
  std::string text = Trimmed(pszValue, pszValue + std::strlen(pszValue));
  // At most 16 digits keeps n below 10^16, so n*10 cannot overflow before the 2^53 check.
  if (text.empty() || text.size() > 16) return FALSE;
  long long n = 0;
  for (char ch : text) {
    if (!IsDigit(ch)) return FALSE;
    n = n * 10 + (ch - '0');
  }
  if (n > (1LL << 53)) return FALSE;
  nLength = n;
  return TRUE;
}

// RFC 7235 §2.1, RFC 7617 §2: one header may carry several challenges, each
// a scheme name and its comma-separated parameters; the realm is the value
// of Basic's "realm" parameter, a token or a quoted string whose backslash
// escapes stand for the character after them.
BOOL ParseBasicChallenge(const char* pszValue, CString& realm) {
  if (!pszValue) return FALSE;
  const std::string s(pszValue);
  const size_t n = s.size();
  auto isTokenEnd = [](char c) { return IsBlank(c) || c == ',' || c == '=' || c == '"'; };
  bool bInBasic = false, bFound = false, bHaveRealm = false;
  std::string value;
  size_t i = 0;
  while (i < n) {
    while (i < n && (IsBlank(s[i]) || s[i] == ',')) ++i;
    const size_t nameStart = i;
    while (i < n && !isTokenEnd(s[i])) ++i;
    const std::string name = s.substr(nameStart, i - nameStart);
    if (name.empty()) {
      // A token cannot start with '=' or '"'. Skipping that single character keeps the loop
      // moving.
      if (i < n) ++i;
      continue;
    }
    while (i < n && IsBlank(s[i])) ++i;
    if (i < n && s[i] == '=') {
      ++i;
      while (i < n && IsBlank(s[i])) ++i;
      std::string text;
      if (i < n && s[i] == '"') {
        for (++i; i < n && s[i] != '"'; ++i) {
          // A backslash is dropped and the next character kept, so a\"b yields a"b. A backslash as
          // the last byte is kept as it is.
          if (s[i] == '\\' && i + 1 < n) ++i;
          text += s[i];
        }
        if (i < n) ++i;
      } else {
        while (i < n && !IsBlank(s[i]) && s[i] != ',') text += s[i++];
      }
      // Only the first realm inside the Basic challenge is taken; parameters of other schemes are
      // read and discarded. Digest realm="x", Basic realm="y" gives y.
      if (bInBasic && !bHaveRealm && CString(name.c_str()).CompareNoCase("realm") == 0) {
        value = text;
        bHaveRealm = true;
      }
      continue;
    }
    // A name without "=" starts the next challenge.
    if (bInBasic) break;
    // A further scheme name after Basic ends the scan through the break above, so parameters of
    // later challenges never reach the realm.
    bInBasic = CString(name.c_str()).CompareNoCase("basic") == 0;
    bFound = bFound || bInBasic;
  }
  // A Basic challenge without a realm still returns TRUE, with an empty realm.
  if (!bFound) return FALSE;
  realm = CString(value);
  return TRUE;
}

namespace {

// A size line or a trailer line longer than this is no chunked body.
constexpr size_t kChunkLineMax = 4096;
// Sizes are read in at most this many hexadecimal digits (2^60 bytes).
constexpr size_t kChunkSizeDigits = 15;

}  // namespace

CChunkedDecoder::State CChunkedDecoder::Feed(const char* data, size_t n, std::string& out) {
  size_t i = 0;
  while (i < n && m_state == State::Going) {
    if (m_part == Part::Data) {
      // Copies as much of the current chunk as this piece holds. m_nLeft lets one chunk span many
      // Feed calls.
      const size_t nTake = static_cast<size_t>(std::min<unsigned long long>(m_nLeft, n - i));
      out.append(data + i, nTake);
      i += nTake;
      m_nLeft -= nTake;
      if (m_nLeft == 0) m_part = Part::DataEnd;
      continue;
    }
    const char c = data[i++];
    if (m_part == Part::DataEnd) {
      // CR LF, or a bare LF, after the chunk's bytes.
      if (c == '\r' && !m_bDataCr) {
        // At most one CR is accepted here. A second CR, or any other byte where the LF belongs,
        // makes the body Bad.
        m_bDataCr = true;
      } else if (c == '\n') {
        m_bDataCr = false;
        m_part = Part::Size;
      } else {
        m_state = State::Bad;
      }
      continue;
    }
    if (c != '\n') {
      // Size and trailer lines collect in m_line across calls until their LF. kChunkLineMax bounds
      // what a line without a LF can occupy.
      if (m_line.size() >= kChunkLineMax) {
        m_state = State::Bad;
      } else {
        m_line += c;
      }
      continue;
    }
    // The loop condition stops at Done or Bad, so bytes after the final empty trailer line are
    // never read.
    TakeLine();
  }
  return m_state;
}

void CChunkedDecoder::TakeLine() {
  std::string line;
  line.swap(m_line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (m_part == Part::Trailer) {
    // Trailer lines are read and discarded; only the empty line that ends them matters.
    if (line.empty()) m_state = State::Done;
    return;
  }
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  unsigned long long nSize = 0;
  size_t nDigits = 0;
  for (; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i, ++nDigits) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    // A size with more than kChunkSizeDigits digits is refused right after the loop, so a wrapped
    // value is never stored. "1A ;ext" gives 26, and everything from the ';' on is ignored.
    nSize = nSize * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (nDigits == 0 || nDigits > kChunkSizeDigits || (i < line.size() && line[i] != ';')) {
    m_state = State::Bad;
    return;
  }
  m_nLeft = nSize;
  // A zero-size chunk ends the data, and the trailer lines follow.
  m_part = nSize == 0 ? Part::Trailer : Part::Data;
}

bool IsChunkedEncoding(const char* pszValue) {
  CString value(pszValue ? pszValue : "");
  const int nComma = value.ReverseFind(',');
  // Only the coding after the last comma counts, with its parameters after ';' dropped. "gzip,
  // chunked" is chunked; "chunked, gzip" is not.
  CString last = nComma >= 0 ? value.Mid(nComma + 1) : value;
  last.Trim();
  const int nSemi = last.Find(';');
  if (nSemi >= 0) last = last.Left(nSemi);
  last.Trim();
  return last.CompareNoCase("chunked") == 0;
}

void HttpLocationText(const char* pszValue, CString& out) {
  const char* p = pszValue ? pszValue : "";
  while (IsBlank(*p)) ++p;
  const char* semi = std::strchr(p, ';');
  // Trailing blanks before the ';' or the end are kept.
  out = semi ? CString(p, static_cast<int>(semi - p)) : CString(p);
}

BOOL ParseSetCookie(const char* pszValue, CSetCookie& cookie) {
  if (!pszValue) return FALSE;
  std::string text(pszValue);
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t semi = text.find(';', start);
    // At least one part is always pushed, so parts[0] exists even for an empty value.
    parts.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  size_t eq = parts[0].find('=');
  if (eq == std::string::npos) return FALSE;
  std::string name = Trimmed(parts[0].data(), parts[0].data() + eq);
  std::string value = Trimmed(parts[0].data() + eq + 1, parts[0].data() + parts[0].size());
  if (name.empty() || HasControl(name) || HasControl(value)) return FALSE;
  CSetCookie result;
  result.name = CString(name);
  result.value = CString(value);
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    size_t at = part.find('=');
    if (at == std::string::npos) {
      // Secure is the only attribute without '=' that is read; any other is ignored.
      if (CString(Trimmed(part.data(), part.data() + part.size()).c_str()).CompareNoCase("secure") == 0)
        result.secure = 1;
      continue;
    }
    CString attr(Trimmed(part.data(), part.data() + at).c_str());
    std::string v = Trimmed(part.data() + at + 1, part.data() + part.size());
    if (attr.CompareNoCase("expires") == 0) {
      DWORD t = ParseHttpDate(v.c_str());
      // An unreadable Expires date gives 1, a session cookie. A repeated attribute overwrites the
      // earlier one.
      result.expires = t ? t : 1;
    } else if (attr.CompareNoCase("path") == 0) {
      result.path = v.c_str();
      result.hasPath = true;
    } else if (attr.CompareNoCase("domain") == 0) {
      result.domain = v.c_str();
      result.hasDomain = true;
    }
  }
  // cookie is written only when the whole value was accepted.
  cookie = result;
  return TRUE;
}

BOOL CookieDomainAllowed(const char* pszDomain, const char* pszHost) {
  if (!pszDomain || !pszHost || !*pszHost) return FALSE;
  CString host(pszHost), domain(pszDomain);
  host.MakeLower();
  domain.MakeLower();
  // With the dot prepended, the count below includes it, so "example.com" and ".example.com" both
  // have two dots.
  if (domain[0] != '.') domain = "." + domain;
  CString bare = domain.Mid(1);
  // A numeric host must equal the domain without its leading dot.
  if (IsNumericHost(host)) return bare == host;
  int dots = 0;
  for (int i = 0; i < domain.GetLength(); ++i) dots += domain[i] == '.';
  if (dots < 1 || dots > 7) return FALSE;
  CString last = domain.Mid(domain.ReverseFind('.') + 1);
  static const char* const generic[] = {"com", "edu", "net", "org", "gov", "mil", "int"};
  bool bGeneric = false;
  for (const char* g : generic) bGeneric = bGeneric || last == g;
  int labels = bGeneric ? 2 : 3;
  if (dots < labels) return FALSE;
  // The domain's last two or three labels.
  int cut = domain.GetLength();
  // Each pass moves cut to the dot before the next label from the right. For ".example.com" with
  // two labels, cut becomes 8 and then 0, so tail is "example.com".
  for (int k = 0; k < labels; ++k) cut = domain.Left(cut).ReverseFind('.');
  CString tail = domain.Mid(cut + 1);
  CString registrable;
  // If CookieRegistrableDomain gives no result, the whole host is compared with the tail.
  if (!CookieRegistrableDomain(host, registrable)) registrable = host;
  registrable.MakeLower();
  if (registrable != tail) return FALSE;
  // The host must lie inside the domain it names.
  return host == bare || (host.GetLength() > domain.GetLength() && host.Right(domain.GetLength()) == domain);
}
