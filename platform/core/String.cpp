/*
 * Implements CString over its one std::string member m_s, together with a trace printer and the
 * UTF-8 boundary helpers. Index and count arguments are clamped or checked rather than passed
 * straight to std::string, so out-of-range values give empty or shortened results instead of
 * exceptions, and most null pointer arguments are read as the empty string. Both Format overloads
 * end in FormatV; the numbered overload and LoadString take their text from AfxLookupString. The
 * three UTF-8 functions all step with AfxUtf8SequenceAt, counting a byte that begins no
 * well-formed sequence as one character.
 */
#include "platform/core/String.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/StringTable.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void AfxTrace(const char* format, ...) {
  // The variable is read once, on the first call, through a function-local static, so setting or
  // clearing it later in the process changes nothing; any value, even an empty one, turns tracing
  // on.
  static const bool enabled = std::getenv("WENDARO_TRACE") != nullptr;
  if (!enabled) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

char CString::GetAt(int nIndex) const {
  // The assert admits nIndex equal to the length, the terminator's place; there, as for any index
  // out of range, '\0' is returned without touching m_s.
  ASSERT(nIndex >= 0 && nIndex <= GetLength());
  return nIndex >= 0 && nIndex < GetLength() ? m_s[nIndex] : '\0';
}

void CString::SetAt(int nIndex, char ch) {
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  if (nIndex >= 0 && nIndex < GetLength()) m_s[nIndex] = ch;
}

CString& CString::operator=(const char* psz) {
  m_s = psz ? psz : "";
  return *this;
}

CString& CString::operator=(char ch) {
  m_s.assign(1, ch);
  return *this;
}

int CString::Compare(const char* psz) const {
  // strcmp promises only the sign, so the result is cut down to -1, 0 or 1; "abc" against "abd"
  // gives -1.
  int r = std::strcmp(m_s.c_str(), psz ? psz : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Bytes are compared unsigned after folding A to Z only, so bytes of 0x80 and above sort after
// ASCII and must match exactly; the loop stops at the first NUL, so bytes after an embedded NUL
// are never compared.
int CString::CompareNoCase(const char* psz) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(FoldAscii(static_cast<char>(*a)));
    unsigned char cb = static_cast<unsigned char>(FoldAscii(static_cast<char>(*b)));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// The count is what remains after the clamped start: "hello".Mid(2) asks for Mid(2, 3) and gives
// "llo"; a negative start counts from 0.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - std::max(nFirst, 0)); }

CString CString::Mid(int nFirst, int nCount) const {
  nFirst = std::max(nFirst, 0);
  nCount = std::max(nCount, 0);
  // substr throws when its start is past the size, so that case is answered here; a count running
  // past the end is cut by substr itself.
  if (nFirst >= GetLength()) return CString();
  return CString(m_s.substr(nFirst, nCount));
}

CString CString::Left(int nCount) const {
  return CString(m_s.substr(0, std::clamp(nCount, 0, GetLength())));
}

CString CString::Right(int nCount) const {
  nCount = std::clamp(nCount, 0, GetLength());
  // Right(2) on "hello" takes substr(3), giving "lo"; the clamp keeps the start between 0 and the
  // length.
  return CString(m_s.substr(GetLength() - nCount));
}

CString CString::SpanIncluding(const char* pszCharSet) const {
  // SpanIncluding("0123456789") on "42abc" stops at 'a', index 2, giving "42"; when every byte is
  // in the set, npos means the whole string.
  size_t n = m_s.find_first_not_of(pszCharSet ? pszCharSet : "");
  return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
  size_t n = m_s.find_first_of(pszCharSet ? pszCharSet : "");
  return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

void CString::MakeUpper() {
  for (char& c : m_s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void CString::MakeLower() {
  for (char& c : m_s) c = FoldAscii(c);
}

void CString::MakeReverse() { std::reverse(m_s.begin(), m_s.end()); }

int CString::Replace(char chOld, char chNew) {
  int n = 0;
  for (char& c : m_s)
    if (c == chOld) {
      c = chNew;
      ++n;
    }
  return n;
}

int CString::Replace(const char* pszOld, const char* pszNew) {
  // An empty pattern would match at every position without advancing, so it is refused with a
  // count of 0.
  if (!pszOld || !*pszOld) return 0;
  std::string_view from(pszOld);
  std::string_view to(pszNew ? pszNew : "");
  std::string out;
  int n = 0;
  size_t pos = 0;
  for (;;) {
    // Text between hits and each replacement are appended to a separate buffer; the search resumes
    // after each hit, so matches never overlap: replacing "aa" with "b" in "aaaa" gives "bb" and
    // returns 2. m_s changes only when something matched.
    size_t hit = m_s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
    ++n;
  }
  if (n) {
    out.append(m_s, pos, std::string::npos);
    m_s.swap(out);
  }
  return n;
}

int CString::Remove(char ch) {
  size_t before = m_s.size();
  m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
  return static_cast<int>(before - m_s.size());
}

int CString::Insert(int nIndex, char ch) {
  // An index below 0 or past the end is clamped, so the byte goes at the start or the end; the new
  // length is returned.
  nIndex = std::clamp(nIndex, 0, GetLength());
  m_s.insert(m_s.begin() + nIndex, ch);
  return GetLength();
}

int CString::Insert(int nIndex, const char* psz) {
  nIndex = std::clamp(nIndex, 0, GetLength());
  if (psz) m_s.insert(nIndex, psz);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  nIndex = std::max(nIndex, 0);
  // erase clips nCount to the bytes that remain, so Delete(3, 100) on "hello" leaves "hel".
  if (nCount > 0 && nIndex < GetLength()) m_s.erase(nIndex, nCount);
  return GetLength();
}

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsSpace(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char chTarget) {
  size_t i = 0;
  while (i < m_s.size() && m_s[i] == chTarget) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(const char* pszTargets) {
  // npos means every byte is a target, and the whole string is cleared.
  size_t i = m_s.find_first_not_of(pszTargets ? pszTargets : "");
  m_s.erase(0, i == std::string::npos ? m_s.size() : i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_s.size();
  while (n > 0 && IsSpace(m_s[n - 1])) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::TrimRight(char chTarget) {
  size_t n = m_s.size();
  while (n > 0 && m_s[n - 1] == chTarget) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::TrimRight(const char* pszTargets) {
  // The index of the last byte to keep, hence the +1; npos means every byte is a target.
  size_t i = m_s.find_last_not_of(pszTargets ? pszTargets : "");
  m_s.resize(i == std::string::npos ? 0 : i + 1);
  return *this;
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0) nStart = 0;
  // Unlike the substring search, a start equal to the length already finds nothing, since no byte
  // lies there.
  if (nStart >= GetLength()) return -1;
  size_t i = m_s.find(ch, nStart);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::Find(const char* pszSub, int nStart) const {
  if (!pszSub) return -1;
  if (nStart < 0) nStart = 0;
  // A start equal to the length is allowed, so an empty substring is found at the end.
  if (nStart > GetLength()) return -1;
  size_t i = m_s.find(pszSub, nStart);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::ReverseFind(char ch) const {
  size_t i = m_s.rfind(ch);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::FindOneOf(const char* pszCharSet) const {
  size_t i = m_s.find_first_of(pszCharSet ? pszCharSet : "");
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

void CString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[512];
  // The first pass writes into a 512-byte stack buffer through a copy of args, because a va_list
  // used by one vsnprintf cannot be used again; n is the full length needed, so a 600-byte result
  // fails to fit and the second pass uses a 601-byte buffer with the untouched args.
  int n = std::vsnprintf(small, sizeof small, pszFormat ? pszFormat : "", copy);
  va_end(copy);
  if (n < 0) {
    m_s.clear();
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    m_s.assign(small, n);
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), pszFormat, args);
  m_s.assign(big.data(), n);
}

void CString::Format(UINT nFormatID, ...) {
  CString format;
  // An unknown id leaves format empty, so the result is empty as well.
  format.LoadString(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  FormatV(format, args);
  va_end(args);
}

BOOL CString::LoadString(UINT nID) {
  const char* text = AfxLookupString(nID);
  if (!text) {
    m_s.clear();
    return FALSE;
  }
  m_s = text;
  return TRUE;
}

char* CString::GetBuffer(int nMinBufLength) {
  // The size never shrinks here: it becomes the larger of the request and the current length, so
  // the existing contents are kept.
  size_t want = std::max<size_t>(nMinBufLength > 0 ? nMinBufLength : 0, m_s.size());
  m_s.resize(want);
  // Keep room for the terminator that C-style writers add.
  m_s.reserve(want + 1);
  return m_s.data();
}

char* CString::GetBufferSetLength(int nNewLength) {
  m_s.resize(nNewLength > 0 ? nNewLength : 0);
  return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  // With -1 the length is cut at the first NUL the C-style writer left; a given length can only
  // shorten, so GetBuffer(100) then ReleaseBuffer(5) keeps 5 bytes.
  if (nNewLength < 0) {
    size_t n = std::strlen(m_s.c_str());
    m_s.resize(n);
  } else {
    m_s.resize(std::min<size_t>(nNewLength, m_s.size()));
  }
}

size_t AfxUtf8SequenceAt(const char* p, size_t n) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (n == 0) return 0;
  const unsigned c = u[0];
  if (c < 0x80) return 1;
  // Lead bytes 0xC0, 0xC1 and 0xF5 upward get length 0, as do the continuation bytes 0x80 to 0xBF;
  // a sequence cut short by n is refused too.
  const size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (len == 0 || n < len) return 0;
  for (size_t k = 1; k < len; ++k)
    if ((u[k] & 0xC0) != 0x80) return 0;
  // No overlong form, no surrogate, nothing past U+10FFFF.
  const unsigned next = u[1];
  if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) || (c == 0xF0 && next < 0x90) ||
      (c == 0xF4 && next >= 0x90))
    return 0;
  return len;
}

size_t AfxUtf8CharCount(std::string_view text) {
  size_t n = 0;
  for (size_t at = 0; at < text.size(); ++n)
    at += std::max<size_t>(1, AfxUtf8SequenceAt(text.data() + at, text.size() - at));
  return n;
}

size_t AfxUtf8CharsEnd(std::string_view text, size_t nChars) {
  size_t at = 0;
  // The result is a byte offset; asking for more characters than text holds gives text.size().
  for (size_t n = 0; n < nChars && at < text.size(); ++n)
    at += std::max<size_t>(1, AfxUtf8SequenceAt(text.data() + at, text.size() - at));
  return at;
}

size_t AfxUtf8CutAt(std::string_view text, size_t nBytes) {
  if (nBytes >= text.size()) return text.size();
  // Step back over at most three continuation bytes to the byte that may
  // begin the character nBytes falls inside.
  for (size_t k = 1; k <= 3 && k <= nBytes; ++k) {
    const auto c = static_cast<unsigned char>(text[nBytes - k]);
    if ((c & 0xC0) == 0x80) continue;
    if (c >= 0xC0 && AfxUtf8SequenceAt(text.data() + nBytes - k, text.size() - (nBytes - k)) > k) return nBytes - k;
    break;
  }
  return nBytes;
}
