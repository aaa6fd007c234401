#include "html/PageCharset.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "html/HtmlLexer.h"
#include "platform/core/Charset.h"

namespace {

// RFC 3629: the continuation bytes a lead byte needs, and the range its
// first continuation byte must lie in (which rules out overlong forms,
// surrogates and code points above U+10FFFF). 0 for a byte that starts no
// sequence.
inline int SequenceOf(BYTE lead, BYTE& lowest, BYTE& highest) {
  lowest = 0x80;
  highest = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lowest = 0xA0;
    if (lead == 0xED) highest = 0x9F;
    return 2;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lowest = 0x90;
    if (lead == 0xF4) highest = 0x8F;
    return 3;
  }
  return 0;
}

// Whether b may follow the bytes of a sequence begun so far.
bool Continues(const std::string& begun, BYTE b) {
  BYTE lowest, highest;
  SequenceOf(static_cast<BYTE>(begun[0]), lowest, highest);
  if (begun.size() > 1) lowest = 0x80, highest = 0xBF;
  return b >= lowest && b <= highest;
}

// The length of the run at the start of the bytes that reads as it is:
// ASCII, and with bUtf8 whole UTF-8 sequences as well (bSequence then says
// whether it holds one). It stops at a byte that needs reading, and before a
// sequence the bytes cut short.
int PlainRun(const char* pBytes, int nLength, bool bUtf8, bool& bSequence) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  int i = 0;
  while (i < nLength) {
    if (i + 8 <= nLength) {
      std::uint64_t eight;
      std::memcpy(&eight, pBytes + i, sizeof eight);
      const std::uint64_t high = eight & kHighBits;
      if (high == 0) {
        i += 8;
        continue;
      }
      // Straight to the first byte beyond ASCII.
      if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(high) / 8;
    }
    const auto lead = static_cast<BYTE>(pBytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (!bUtf8) break;
    // Two bytes (Latin, Greek, Cyrillic, Hebrew, Arabic) are the most common.
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < nLength &&
        (static_cast<BYTE>(pBytes[i + 1]) & 0xC0) == 0x80) {
      bSequence = true;
      i += 2;
      continue;
    }
    BYTE lowest, highest;
    const int nMore = SequenceOf(lead, lowest, highest);
    if (nMore == 0 || nMore >= nLength - i) break;
    const auto first = static_cast<BYTE>(pBytes[i + 1]);
    if (first < lowest || first > highest) break;
    if (nMore > 1 && (static_cast<BYTE>(pBytes[i + 2]) & 0xC0) != 0x80) break;
    if (nMore > 2 && (static_cast<BYTE>(pBytes[i + 3]) & 0xC0) != 0x80) break;
    bSequence = true;
    i += nMore + 1;
  }
  return i;
}

void AppendWindows1252(std::string& out, BYTE b) {
  if (b < 0x80)
    out += static_cast<char>(b);
  else
    AppendUtf8(out, CHtmlLexer::Windows1252CodePoint(b));
}

// The UTF-8 of each byte from 0x80 up as Windows-1252 reads it (at most
// three bytes), made once: a Latin-1 page has one in every few letters.
struct Windows1252Table {
  char utf8[128][3];
  BYTE length[128];
};

const Windows1252Table& Windows1252Utf8() {
  static const Windows1252Table table = [] {
    Windows1252Table made{};
    for (int b = 0x80; b < 0x100; ++b) {
      std::string utf8;
      AppendUtf8(utf8, CHtmlLexer::Windows1252CodePoint(static_cast<BYTE>(b)));
      std::memcpy(made.utf8[b - 0x80], utf8.data(), utf8.size());
      made.length[b - 0x80] = static_cast<BYTE>(utf8.size());
    }
    return made;
  }();
  return table;
}

// Appends the bytes read as Windows-1252 in one pass over them, ASCII eight
// bytes at a time; TRUE when one was beyond ASCII.
bool AppendWindows1252Run(const char* pBytes, int nLength, std::string& out) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const Windows1252Table& table = Windows1252Utf8();
  const size_t nStart = out.size();
  out.resize(nStart + 3 * static_cast<size_t>(nLength));
  char* pOut = out.data() + nStart;
  const char* p = pBytes;
  const char* const pEnd = pBytes + nLength;
  bool bHigh = false;
  while (p < pEnd) {
    if (pEnd - p >= 8) {
      // The eight go out as they are (there is room for three bytes each);
      // only the ASCII before the first byte beyond it counts.
      std::uint64_t eight;
      std::memcpy(&eight, p, sizeof eight);
      std::memcpy(pOut, &eight, sizeof eight);
      const std::uint64_t high = eight & kHighBits;
      if (high == 0) {
        p += 8;
        pOut += 8;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little) {
        const int nAscii = std::countr_zero(high) / 8;
        p += nAscii;
        pOut += nAscii;
      }
    }
    const auto b = static_cast<BYTE>(*p++);
    if (b < 0x80) {
      *pOut++ = static_cast<char>(b);
      continue;
    }
    bHigh = true;
    std::memcpy(pOut, table.utf8[b - 0x80], 3);
    pOut += table.length[b - 0x80];
  }
  out.resize(static_cast<size_t>(pOut - out.data()));
  return bHigh;
}

}  // namespace

int EncodeUtf8(int nCodePoint, char* pOut) {
  if (nCodePoint < 0x80) {
    pOut[0] = static_cast<char>(nCodePoint);
    return 1;
  }
  if (nCodePoint < 0x800) {
    pOut[0] = static_cast<char>(0xC0 | (nCodePoint >> 6));
    pOut[1] = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    return 2;
  }
  if (nCodePoint < 0x10000) {
    pOut[0] = static_cast<char>(0xE0 | (nCodePoint >> 12));
    pOut[1] = static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
    pOut[2] = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    return 3;
  }
  pOut[0] = static_cast<char>(0xF0 | (nCodePoint >> 18));
  pOut[1] = static_cast<char>(0x80 | ((nCodePoint >> 12) & 0x3F));
  pOut[2] = static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
  pOut[3] = static_cast<char>(0x80 | (nCodePoint & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, int nCodePoint) {
  char utf8[4];
  out.append(utf8, static_cast<size_t>(EncodeUtf8(nCodePoint, utf8)));
}

PageReading ReadingOfCharset(const char* pszName) {
  switch (AfxCharsetReading(pszName ? pszName : "")) {
    case CharsetReading::Utf8:
      return PageReading::Utf8;
    case CharsetReading::Windows1252:
      return PageReading::Windows1252;
    // US-ASCII reads no byte above 0x7F: such a page reads as one that
    // declares nothing.
    case CharsetReading::Ascii:
    case CharsetReading::Utf16:
    case CharsetReading::Utf32:
    case CharsetReading::Other:
      break;
  }
  return PageReading::Undecided;
}

void CPageCharset::DeclareFromHeader(const char* pszName) {
  const PageReading reading = ReadingOfCharset(pszName);
  if (reading == PageReading::Undecided) return;
  m_reading = reading;
  m_bDeclared = TRUE;
}

void CPageCharset::Fix(PageReading reading) {
  if (reading == PageReading::Undecided) return;
  m_reading = reading;
  m_bDeclared = TRUE;
}

void CPageCharset::Assume(PageReading reading) {
  if (reading != PageReading::Undecided) m_reading = reading;
}

void CPageCharset::Sniff(const char* pBytes, int nLength) {
  if (m_bBeyondAscii) return;
  bool bSequence = false;
  m_bWholeUtf8 = PlainRun(pBytes, nLength, true, bSequence) == nLength;
  m_bWholeAscii = m_bWholeUtf8 && !bSequence;
  if (m_bDeclared) return;
  if (!m_bWholeUtf8)
    m_reading = PageReading::Windows1252;
  else if (bSequence && m_reading == PageReading::Undecided)
    m_reading = PageReading::Utf8;
}

void CPageCharset::DeclareFromMeta(const char* pszName) {
  if (m_bDeclared) return;
  const PageReading reading = ReadingOfCharset(pszName);
  if (reading == PageReading::Undecided) return;
  m_bDeclared = TRUE;
  const bool bReadAsUtf8 = m_reading != PageReading::Windows1252;
  if ((reading == PageReading::Utf8) == bReadAsUtf8) {
    m_reading = reading;
    return;
  }
  Switch(reading);
}

// Bytes already read the other way are read again; a sequence begun is
// read the new way.
void CPageCharset::Switch(PageReading reading) {
  m_reading = reading;
  if (m_bBeyondAscii) m_bReread = TRUE;
  if (reading != PageReading::Windows1252) return;
  std::string pending;
  pending.swap(m_pending);
  for (char ch : pending) ReadByte(static_cast<BYTE>(ch), m_spill);
}

void CPageCharset::Restart() {
  m_pending.clear();
  m_spill.clear();
  m_bMultiByte = m_bBeyondAscii = m_bReread = FALSE;
}

BOOL CPageCharset::IsUtf8() const {
  return m_reading == PageReading::Utf8 || (m_reading == PageReading::Undecided && m_bMultiByte);
}

void CPageCharset::ReadByte(BYTE b, std::string& out) {
  if (m_reading == PageReading::Windows1252) {
    if (b >= 0x80) m_bBeyondAscii = TRUE;
    AppendWindows1252(out, b);
    return;
  }
  if (!m_pending.empty()) {
    if (Continues(m_pending, b)) {
      m_pending += static_cast<char>(b);
      BYTE lowest, highest;
      if (static_cast<int>(m_pending.size()) ==
          1 + SequenceOf(static_cast<BYTE>(m_pending[0]), lowest, highest)) {
        out += m_pending;
        m_pending.clear();
        m_bMultiByte = m_bBeyondAscii = TRUE;
      }
      return;
    }
    // The sequence breaks off: its bytes are no UTF-8.
    std::string begun;
    begun.swap(m_pending);
    for (char ch : begun) Stray(static_cast<BYTE>(ch), out);
    ReadByte(b, out);
    return;
  }
  if (b < 0x80) {
    out += static_cast<char>(b);
    return;
  }
  BYTE lowest, highest;
  if (SequenceOf(b, lowest, highest) > 0)
    m_pending += static_cast<char>(b);
  else
    Stray(b, out);
}

// A byte in no UTF-8 sequence: an undeclared page is Windows-1252 then; on a
// UTF-8 page the byte is the one character Windows-1252 makes of it.
void CPageCharset::Stray(BYTE b, std::string& out) {
  if (m_reading == PageReading::Undecided) {
    m_reading = PageReading::Windows1252;
    if (m_bMultiByte) m_bReread = TRUE;
  }
  m_bBeyondAscii = TRUE;
  AppendWindows1252(out, b);
}

void CPageCharset::Read(const char* pBytes, int nLength, BOOL bEnd, std::string& out) {
  if (!m_spill.empty()) {
    out += m_spill;
    m_spill.clear();
  }
  // A page Sniff found all UTF-8 reads as it is, unless it is read as
  // Windows-1252 and has bytes beyond ASCII.
  if (m_pending.empty() && (m_bWholeAscii || (m_bWholeUtf8 && m_reading != PageReading::Windows1252))) {
    bool bSequence = false;
    if (!m_bWholeAscii && !m_bBeyondAscii && PlainRun(pBytes, nLength, false, bSequence) < nLength)
      m_bMultiByte = m_bBeyondAscii = TRUE;
    out.append(pBytes, static_cast<size_t>(nLength));
    return;
  }
  // Else what reads as it is goes whole, and a byte that needs reading alone;
  // Windows-1252 reads the rest in one pass.
  for (int i = 0; i < nLength;) {
    if (m_pending.empty()) {
      if (m_reading == PageReading::Windows1252) {
        if (AppendWindows1252Run(pBytes + i, nLength - i, out)) m_bBeyondAscii = TRUE;
        break;
      }
      bool bSequence = false;
      const int nRun = PlainRun(pBytes + i, nLength - i, m_reading != PageReading::Windows1252, bSequence);
      if (bSequence) m_bMultiByte = m_bBeyondAscii = TRUE;
      out.append(pBytes + i, static_cast<size_t>(nRun));
      i += nRun;
      if (i == nLength) break;
    }
    ReadByte(static_cast<BYTE>(pBytes[i++]), out);
  }
  if (!m_spill.empty()) {
    out += m_spill;
    m_spill.clear();
  }
  if (bEnd && !m_pending.empty()) {
    std::string begun;
    begun.swap(m_pending);
    for (char ch : begun) Stray(static_cast<BYTE>(ch), out);
  }
}

CString ReadAsUtf8(const char* pBytes, int nLength, BOOL bUtf8) {
  CPageCharset charset;
  charset.Fix(bUtf8 ? PageReading::Utf8 : PageReading::Windows1252);
  std::string out;
  out.reserve(static_cast<size_t>(nLength));
  charset.Read(pBytes, nLength, TRUE, out);
  return CString(std::move(out));
}

int DecodeUtf8(const char* p, int nAvailable, int& nLength) {
  const auto* q = reinterpret_cast<const unsigned char*>(p);
  nLength = 1;
  if (nAvailable <= 0) return -1;
  if (q[0] < 0x80) return q[0];
  BYTE lowest, highest;
  const int nMore = SequenceOf(q[0], lowest, highest);
  if (nMore == 0 || nMore >= nAvailable) return -1;
  int codePoint = q[0] & (0x3F >> nMore);
  for (int i = 1; i <= nMore; ++i) {
    if (q[i] < lowest || q[i] > highest) return -1;
    codePoint = (codePoint << 6) | (q[i] & 0x3F);
    lowest = 0x80;
    highest = 0xBF;
  }
  nLength = nMore + 1;
  return codePoint;
}

BOOL IsUtf8Text(const char* pBytes, int nLength) {
  bool bSequence = false;
  return PlainRun(pBytes, nLength, true, bSequence) == nLength;
}

CString CPageCharset::Encode(const CString& value) const {
  const int n = value.GetLength();
  if (IsUtf8()) return IsUtf8Text(value.c_str(), n) ? value : ReadAsUtf8(value.c_str(), n, TRUE);
  if (!IsUtf8Text(value.c_str(), n)) return value;
  CString out;
  for (int i = 0; i < n;) {
    int nLength = 1;
    const int codePoint = DecodeUtf8(value.c_str() + i, n - i, nLength);
    i += nLength;
    const int byte = CHtmlLexer::Windows1252Byte(codePoint);
    if (byte >= 0) {
      out += static_cast<char>(byte);
    } else {
      char reference[16];
      std::snprintf(reference, sizeof reference, "&#%d;", codePoint);
      out += reference;
    }
  }
  return out;
}

CString CPageCharset::EncodeUrl(const CString& value) const {
  static const char kHex[] = "0123456789ABCDEF";
  const int n = value.GetLength();
  if (IsUtf8() || !IsUtf8Text(value.c_str(), n)) return value;
  // The scheme and the host are names, not the page's text: they stay as
  // read; only the path, query and fragment go in the page's bytes.
  const char* psz = value.c_str();
  int nStart = 0;
  while (nStart < n && std::isspace(static_cast<unsigned char>(psz[nStart]))) ++nStart;
  int nScheme = nStart;
  if (nScheme < n && std::isalpha(static_cast<unsigned char>(psz[nScheme]))) {
    while (nScheme < n && (std::isalnum(static_cast<unsigned char>(psz[nScheme])) || psz[nScheme] == '+' ||
                           psz[nScheme] == '-' || psz[nScheme] == '.'))
      ++nScheme;
    if (nScheme < n && psz[nScheme] == ':') {
      nStart = nScheme + 1;
      // A scheme without an authority (mailto:, news:) names no place on a
      // server the page's bytes are for.
      if (nStart + 1 >= n || psz[nStart] != '/' || psz[nStart + 1] != '/') return value;
    }
  }
  if (nStart + 1 < n && psz[nStart] == '/' && psz[nStart + 1] == '/') {
    nStart += 2;
    while (nStart < n && psz[nStart] != '/' && psz[nStart] != '?' && psz[nStart] != '#') ++nStart;
  }
  std::string out(psz, static_cast<size_t>(nStart));
  for (int i = nStart; i < n;) {
    int nLength = 1;
    const int codePoint = DecodeUtf8(value.c_str() + i, n - i, nLength);
    const int byte = codePoint < 0x80 ? -1 : CHtmlLexer::Windows1252Byte(codePoint);
    if (byte >= 0) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out.append(value.c_str() + i, static_cast<size_t>(nLength));
    }
    i += nLength;
  }
  return CString(std::move(out));
}
