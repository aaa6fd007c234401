/*
 * Implements the line-fed decoders and block-fed encoders. Between calls the decoders keep only
 * the state that runs across lines (sextets in hand, an ended flag). The encoders keep an
 * incomplete group, a partly filled line and the output column. Each stream object must therefore
 * see its data in order and be ended once with Finish. kBase64Values is built at compile time as
 * the inverse of the alphabet the encoder writes, so both directions share one table.
 */
#include "mail/store/Codec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHexDigits[] = "0123456789ABCDEF";

// The sextet of each byte as a base64 character; -1 for '=', -2 for any
// other character.
constexpr auto kBase64Values = [] {
  // Every byte starts as -2, and the 64 alphabet characters then overwrite their own entries, so
  // DecodeLine skips anything outside the alphabet.
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -2;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
  t['='] = -1;
  return t;
}();

int HexValue(unsigned char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view StripLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

void CBase64Decoder::DecodeLine(std::string_view line, std::string& out) {
  size_t old = out.size();
  // Allows three bytes per four characters plus spare room for sextets carried over from the
  // previous line; the final resize trims this to what was written.
  out.resize(old + line.size() / 4 * 3 + 6);
  char* dst = out.data() + old;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* end = p + line.size();
  while (p < end) {
    // Whole quartets of alphabet characters, the usual case, in one step.
    while (m_nCount == 0 && end - p >= 4) {
      // Example: "TWFu" gives the sextets 19, 22, 5 and 46, written as the bytes 77, 97 and 110
      // ("Man").
      int a = kBase64Values[p[0]], b = kBase64Values[p[1]], c = kBase64Values[p[2]], d = kBase64Values[p[3]];
      // A '=' (-1) or an unusable character (-2) makes the OR negative. That quartet is then left
      // to the one-character path below.
      if ((a | b | c | d) < 0) break;
      dst[0] = static_cast<char>(a << 2 | b >> 4);
      dst[1] = static_cast<char>((b & 15) << 4 | c >> 2);
      dst[2] = static_cast<char>((c & 3) << 6 | d);
      dst += 3;
      p += 4;
    }
    if (p >= end) break;
    int v = kBase64Values[*p++];
    if (v == -2) continue;
    // Padding ends the quantum early: two sextets in hand give one byte and three give two.
    if (v == -1) {
      dst = FlushTo(dst);
      continue;
    }
    m_sextets[m_nCount++] = static_cast<uint8_t>(v);
    if (m_nCount == 4) dst = FlushTo(dst);
  }
  out.resize(static_cast<size_t>(dst - out.data()));
}

char* CBase64Decoder::FlushTo(char* dst) {
  const uint8_t* s = m_sextets;
  // Only bits that fill whole bytes are written, so a single sextet in hand yields nothing.
  if (m_nCount >= 2) *dst++ = static_cast<char>(s[0] << 2 | s[1] >> 4);
  if (m_nCount >= 3) *dst++ = static_cast<char>((s[1] & 15) << 4 | s[2] >> 2);
  if (m_nCount >= 4) *dst++ = static_cast<char>((s[2] & 3) << 6 | s[3]);
  m_nCount = 0;
  return dst;
}

void CBase64Decoder::Finish(std::string& out) {
  char buf[3];
  // A three-byte local buffer is enough, since one quantum yields at most three bytes.
  out.append(buf, static_cast<size_t>(FlushTo(buf) - buf));
}

bool DecodeQuotedPrintableLine(std::string_view line, std::string& out) {
  line = StripLineEnd(line);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  bool bHardBreak = true;
  // Trailing blanks are already gone before this test, so "abc= " is still a soft break.
  if (!line.empty() && line.back() == '=') {
    line.remove_suffix(1);
    bHardBreak = false;
  }
  size_t i = 0;
  while (i < line.size()) {
    char ch = line[i];
    // Two characters must follow the '=', so an "=A" at the very end of a line is kept as written.
    if (ch == '=' && i + 2 < line.size()) {
      int hi = HexValue(line[i + 1]);
      int lo = HexValue(line[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi << 4 | lo);
        i += 3;
        continue;
      }
    }
    out += ch;
    ++i;
  }
  return bHardBreak;
}

bool CUuDecoder::DecodeLine(std::string_view line, std::string& out) {
  if (m_bDone) return false;
  line = StripLineEnd(line);
  std::string_view trimmed = line;
  while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed == "end") {
    m_bDone = true;
    return false;
  }
  if (line.empty() || line.substr(0, 6) == "begin ") return true;
  // The length character holds the byte count: 'M' is 77 - 32 = 45 bytes. '`' is 96 - 32 = 64,
  // which masks to 0 and ends the data.
  size_t n = (static_cast<unsigned char>(line[0]) - 32) & 63;
  if (n == 0) {
    m_bDone = true;
    return false;
  }
  if (line.size() < 2) return true;
  auto value = [&](size_t pos) -> uint8_t {
    return pos < line.size() ? static_cast<uint8_t>((static_cast<unsigned char>(line[pos]) - 32) & 63) : 0;
  };
  // Each four characters give three bytes, and n stops output at the declared count even in the
  // middle of the last group.
  for (size_t pos = 1; n > 0; pos += 4) {
    uint8_t c0 = value(pos), c1 = value(pos + 1), c2 = value(pos + 2), c3 = value(pos + 3);
    uint8_t bytes[3] = {static_cast<uint8_t>(c0 << 2 | c1 >> 4), static_cast<uint8_t>(c1 << 4 | c2 >> 2),
                        static_cast<uint8_t>(c2 << 6 | c3)};
    for (int k = 0; k < 3 && n > 0; ++k, --n) out += static_cast<char>(bytes[k]);
  }
  return true;
}

void CBase64Encoder::Put(char ch, std::string& out) {
  // The break is written before the character that would overflow the line, so no line end follows
  // the last character. A length of 0 or less writes no breaks.
  if (m_nLineLength > 0 && m_nColumn == m_nLineLength) {
    out += m_lineEnd;
    m_nColumn = 0;
  }
  out += ch;
  ++m_nColumn;
}

void CBase64Encoder::Encode(const void* pData, size_t nCount, std::string& out) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  out.reserve(out.size() + nCount * 4 / 3 + nCount / 38 + 8);
  for (size_t i = 0; i < nCount; ++i) {
    m_pending[m_nPending++] = p[i];
    if (m_nPending < 3) continue;
    const uint8_t* b = m_pending;
    Put(kBase64Alphabet[b[0] >> 2], out);
    Put(kBase64Alphabet[(b[0] & 3) << 4 | b[1] >> 4], out);
    Put(kBase64Alphabet[(b[1] & 15) << 2 | b[2] >> 6], out);
    Put(kBase64Alphabet[b[2] & 63], out);
    m_nPending = 0;
  }
}

void CBase64Encoder::Finish(std::string& out) {
  if (m_nPending == 0) return;
  uint8_t b0 = m_pending[0], b1 = m_nPending > 1 ? m_pending[1] : 0;
  Put(kBase64Alphabet[b0 >> 2], out);
  Put(kBase64Alphabet[(b0 & 3) << 4 | b1 >> 4], out);
  // One leftover byte, such as 77, gives "TQ==": two characters and two pads. Two leftover bytes
  // give three characters and one pad.
  Put(m_nPending > 1 ? kBase64Alphabet[(b1 & 15) << 2] : '=', out);
  Put('=', out);
  m_nPending = 0;
}

void CUuEncoder::Begin(std::string_view name, std::string& out, std::string_view mode) {
  out += "begin ";
  out += mode;
  out += ' ';
  out += name;
  out += m_lineEnd;
}

void CUuEncoder::PutLine(const uint8_t* p, size_t n, std::string& out) {
  // The character of each 6-bit value: 0 is a backquote, never a blank.
  static constexpr char kUu[] = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
  // A length character, 60 characters and the line end.
  char line[64];
  // A full line is the length character plus 60 characters, which leaves three bytes of the buffer
  // for the line end.
  char* q = line;
  *q++ = kUu[n & 63];
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint8_t b0 = p[i], b1 = p[i + 1], b2 = p[i + 2];
    q[0] = kUu[b0 >> 2];
    q[1] = kUu[(b0 & 3) << 4 | b1 >> 4];
    q[2] = kUu[(b1 & 15) << 2 | b2 >> 6];
    q[3] = kUu[b2 & 63];
    q += 4;
  }
  if (i < n) {
    const uint8_t b0 = p[i], b1 = i + 1 < n ? p[i + 1] : 0;
    q[0] = kUu[b0 >> 2];
    q[1] = kUu[(b0 & 3) << 4 | b1 >> 4];
    q[2] = kUu[(b1 & 15) << 2];
    // Missing bytes of the last group count as zero, and its fourth character is always the zero
    // character.
    q[3] = kUu[0];
    q += 4;
  }
  // A line end longer than the room left in the buffer is appended after the line instead of being
  // copied into it.
  if (m_lineEnd.size() <= sizeof line - static_cast<size_t>(q - line)) {
    std::memcpy(q, m_lineEnd.data(), m_lineEnd.size());
    out.append(line, static_cast<size_t>(q - line) + m_lineEnd.size());
  } else {
    out.append(line, static_cast<size_t>(q - line));
    out += m_lineEnd;
  }
}

void CUuEncoder::Encode(const void* pData, size_t nCount, std::string& out) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  const uint8_t* end = p + nCount;
  out.reserve(out.size() + nCount / 45 * (61 + m_lineEnd.size()) + 64);
  // Whole lines straight from the caller's bytes once the line in hand is
  // full.
  while (p < end) {
    if (m_nLine == 0 && static_cast<size_t>(end - p) >= sizeof m_line) {
      PutLine(p, sizeof m_line, out);
      p += sizeof m_line;
      continue;
    }
    // Fills up the buffered line first so byte order is kept. A short remainder waits in m_line
    // for the next Encode or for Finish.
    size_t take = std::min(sizeof m_line - m_nLine, static_cast<size_t>(end - p));
    std::memcpy(m_line + m_nLine, p, take);
    m_nLine += take;
    p += take;
    if (m_nLine == sizeof m_line) {
      PutLine(m_line, m_nLine, out);
      m_nLine = 0;
    }
  }
}

void CUuEncoder::Finish(std::string& out) {
  if (m_nLine > 0) PutLine(m_line, m_nLine, out);
  m_nLine = 0;
  // The "`" line is a line of zero length, which CUuDecoder treats as the end of the data.
  out += '`';
  out += m_lineEnd;
  out += "end";
  out += m_lineEnd;
}

std::string EncodeQuotedPrintable(std::string_view data) {
  std::string out;
  out.reserve(data.size() + data.size() / 8 + 8);
  size_t column = 0;
  auto softBreak = [&] {
    out += "=\r\n";
    column = 0;
  };
  for (size_t i = 0; i < data.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(data[i]);
    // A lone CR that is not followed by LF is not a line break; it is encoded below as "=0D".
    if (ch == '\n' || (ch == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) {
      if (ch == '\r') ++i;
      out += "\r\n";
      column = 0;
      continue;
    }
    // A blank just before a line break or the end of the data would be stripped in transport, so
    // it is escaped instead of written as is.
    bool bAtLineEnd = i + 1 == data.size() || data[i + 1] == '\n' || data[i + 1] == '\r';
    bool bLiteral = (ch >= 33 && ch <= 126 && ch != '=') || (IsBlank(static_cast<char>(ch)) && !bAtLineEnd);
    // Example: at column 74, an "=XX" of width 3 would reach 77. The soft break therefore comes
    // first, and an escape is never split across lines.
    size_t width = bLiteral ? 1 : 3;
    // Room for a soft break's '=' must stay on the line.
    if (column + width > 75) softBreak();
    if (bLiteral) {
      out += static_cast<char>(ch);
    } else {
      out += '=';
      out += kHexDigits[ch >> 4];
      out += kHexDigits[ch & 15];
    }
    column += width;
  }
  return out;
}
