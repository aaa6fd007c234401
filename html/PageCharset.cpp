#include "html/PageCharset.h"

#include <cstdio>

#include "html/HtmlLexer.h"

namespace {

// RFC 3629: the continuation bytes a lead byte needs, and the range its
// first continuation byte must lie in (which rules out overlong forms,
// surrogates and code points above U+10FFFF). 0 for a byte that starts no
// sequence.
int SequenceOf(BYTE lead, BYTE& lowest, BYTE& highest) {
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

void AppendUtf8(CString& out, int nCodePoint) {
  if (nCodePoint < 0x80) {
    out += static_cast<char>(nCodePoint);
  } else if (nCodePoint < 0x800) {
    out += static_cast<char>(0xC0 | (nCodePoint >> 6));
    out += static_cast<char>(0x80 | (nCodePoint & 0x3F));
  } else if (nCodePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (nCodePoint >> 12));
    out += static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (nCodePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (nCodePoint >> 18));
    out += static_cast<char>(0x80 | ((nCodePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (nCodePoint & 0x3F));
  }
}

}  // namespace

void CPageCharset::Feed(const char* pBytes, int nLength) {
  for (int i = 0; i < nLength && !m_bInvalid; ++i) {
    const auto b = static_cast<BYTE>(pBytes[i]);
    if (m_nPending > 0) {
      if (b < m_lowest || b > m_highest) {
        m_bInvalid = TRUE;
        break;
      }
      --m_nPending;
      m_lowest = 0x80;
      m_highest = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    m_nPending = SequenceOf(b, m_lowest, m_highest);
    if (m_nPending == 0) m_bInvalid = TRUE;
    m_bMultiByte = TRUE;
  }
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
  for (int i = 0; i < nLength;) {
    int nSequence = 1;
    if (DecodeUtf8(pBytes + i, nLength - i, nSequence) < 0) return FALSE;
    i += nSequence;
  }
  return TRUE;
}

CString CPageCharset::Encode(const CString& value, BOOL bTyped) const {
  const auto* p = reinterpret_cast<const unsigned char*>(value.c_str());
  const int n = value.GetLength();
  CString out;
  if (IsUtf8()) {
    if (IsUtf8Text(value.c_str(), n)) return value;
    // UTF-8 sequences stay; the other bytes are Windows-1252 characters.
    for (int i = 0; i < n;) {
      int nLength = 1;
      if (p[i] >= 0x80 && DecodeUtf8(value.c_str() + i, n - i, nLength) >= 0) {
        out += CString(value.c_str() + i, nLength);
        i += nLength;
        continue;
      }
      AppendUtf8(out, CHtmlLexer::Windows1252CodePoint(p[i++]));
    }
    return out;
  }
  if (!bTyped || !IsUtf8Text(value.c_str(), n)) return value;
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
