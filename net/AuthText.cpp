#include "net/AuthText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Time.h"

namespace {

// CRC-16 with the CCITT polynomial over the low seven bits of each
// character, started at 0xFFFF; the dial log's writer computes it the same
// way, and the four digits are written most significant first.
unsigned CheckValue(const char* pszText) {
  unsigned crc = 0xFFFF;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
    crc ^= static_cast<unsigned>(*p & 0x7F) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
    crc &= 0xFFFF;
  }
  return crc;
}

// The number of up to nDigits digits at p (characters that are not digits
// count as 0), as the log's fixed columns are read.
int Number(const char* p, size_t nAvail, int nDigits) {
  int n = 0;
  for (int i = 0; i < nDigits && static_cast<size_t>(i) < nAvail; ++i) {
    char c = p[i];
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

const char* ComputeCheckTag(const char* pszText) {
  static char tag[5];
  std::snprintf(tag, sizeof tag, "%04X", CheckValue(pszText ? pszText : ""));
  return tag;
}

int MakeCheckTag(const char* pszText, char* pBuf, int nSize) {
  if (!pBuf || nSize <= 0) return 0;
  const char* tag = ComputeCheckTag(pszText);
  int n = static_cast<int>(std::strlen(tag));
  if (n > nSize - 1) n = nSize - 1;
  std::memcpy(pBuf, tag, static_cast<size_t>(n));
  pBuf[n] = '\0';
  return n;
}

void CutAtCR(CString& text) {
  int cr = text.Find('\r');
  if (cr >= 0) text = text.Left(cr);
}

void ReplaceChar(CString& text, char chFrom, char chTo) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == chFrom) text.SetAt(i, chTo);
  }
}

BOOL ParseLogTime(time_t& tOut, const char* pszText) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  size_t len = pszText ? std::strlen(pszText) : 0;
  if (len < 15) return FALSE;
  int month = -1;
  for (int i = 0; i < 12; ++i) {
    if (std::strncmp(pszText + 12, kMonths[i], 3) == 0) month = i;
  }
  if (month < 0) return FALSE;
  int hour = Number(pszText, len, 2);
  int minute = Number(pszText + 3, len - 3, 2);
  int second = Number(pszText + 6, len - 6, 2);
  int day = Number(pszText + 9, len - 9, 2);
  int year = len > 16 ? Number(pszText + 16, len - 16, 4) : 0;
  std::tm tm{};
  tm.tm_sec = second;
  tm.tm_min = minute;
  tm.tm_hour = hour;
  tm.tm_mday = day;
  tm.tm_mon = month;
  tm.tm_year = year - 1900;
  tm.tm_isdst = -1;
  time_t t = std::mktime(&tm);
  if (t == static_cast<time_t>(-1)) return FALSE;
  tOut = t;
  return TRUE;
}
