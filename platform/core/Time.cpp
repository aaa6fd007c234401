/*
 * Implements CTime and CTimeSpan over time_t: construction, broken-down fields, text formatting
 * and archive storage, plus GetTickCount. The current time and the tick count each come from a
 * replaceable source in a function-local static; while a source is empty the system clock is used,
 * and each setter returns the previous source so it can be put back. CTime text goes through
 * FormatTm and the C locale, while CTimeSpan::Format expands its own codes.
 */
#include "platform/core/Time.h"

#include <locale.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/core/Archive.h"

namespace {

AfxTickCountSource& TickSource() {
  static AfxTickCountSource source;
  return source;
}

AfxTimeSource& TimeSource() {
  static AfxTimeSource source;
  return source;
}

// Day and month names are the C locale's, as the stored and transmitted
// texts (mail dates, log lines) expect, whatever locale Qt switched to.
locale_t CLocale() {
  // Created once on the first call and reused by every later one.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

CString FormatTm(const char* pFormat, const struct tm& tmValue) {
  if (pFormat == nullptr || *pFormat == '\0') return CString();
  std::string out(256, '\0');
  for (;;) {
    // strftime_l returns 0 both when the text does not fit and when it is empty, so the buffer
    // grows fourfold from 256 bytes, up to 65536, where the result is taken even if 0; a
    // 300-character expansion fails at 256 and fits at 1024.
    size_t n = strftime_l(out.data(), out.size(), pFormat, &tmValue, CLocale());
    // A zero result may also be a legitimately empty expansion ("%p" in some
    // locales); stop growing once the buffer is clearly large enough.
    if (n > 0 || out.size() >= 64 * 1024) {
      out.resize(n);
      return CString(std::move(out));
    }
    out.resize(out.size() * 4);
  }
}

}  // namespace

CString CTimeSpan::Format(const char* pFormat) const {
  CString result;
  if (pFormat == nullptr) return result;
  char buf[32];
  for (const char* p = pFormat; *p != '\0'; ++p) {
    // A '%' at the end is copied; an unknown code yields its own character, so "%%" gives "%".
    if (*p != '%' || p[1] == '\0') {
      result += *p;
      continue;
    }
    switch (*++p) {
      case 'D':
        // Days are not padded; hours, minutes and seconds always take two digits.
        std::snprintf(buf, sizeof(buf), "%ld", static_cast<long>(GetDays()));
        break;
      case 'H':
        std::snprintf(buf, sizeof(buf), "%02d", GetHours());
        break;
      case 'M':
        std::snprintf(buf, sizeof(buf), "%02d", GetMinutes());
        break;
      case 'S':
        std::snprintf(buf, sizeof(buf), "%02d", GetSeconds());
        break;
      default:
        buf[0] = *p;
        buf[1] = '\0';
        break;
    }
    result += buf;
  }
  return result;
}

CTime CTime::GetCurrentTime() {
  const AfxTimeSource& source = TimeSource();
  return CTime(source ? source() : std::time(nullptr));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm t = {};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  t.tm_isdst = nDST;
  // mktime reads the fields as local time and normalizes ones out of range, so month 13 becomes
  // January of the next year; a negative nDST leaves daylight saving to the library.
  m_time = std::mktime(&t);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  // Without ptm the result goes to a per-thread static that the next call on the same thread
  // overwrites; the field getters below rely on this.
  static thread_local struct tm s_tm;
  if (ptm == nullptr) ptm = &s_tm;
  return gmtime_r(&m_time, ptm);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  static thread_local struct tm s_tm;
  if (ptm == nullptr) ptm = &s_tm;
  return localtime_r(&m_time, ptm);
}

int CTime::GetYear() const { return GetLocalTm()->tm_year + 1900; }
int CTime::GetMonth() const { return GetLocalTm()->tm_mon + 1; }
int CTime::GetDay() const { return GetLocalTm()->tm_mday; }
int CTime::GetHour() const { return GetLocalTm()->tm_hour; }
int CTime::GetMinute() const { return GetLocalTm()->tm_min; }
int CTime::GetSecond() const { return GetLocalTm()->tm_sec; }
// tm_wday counts from 0 for Sunday, so Sunday is 1 and Saturday 7.
int CTime::GetDayOfWeek() const { return GetLocalTm()->tm_wday + 1; }

CString CTime::Format(const char* pFormat) const {
  struct tm t;
  if (localtime_r(&m_time, &t) == nullptr) return CString();
  return FormatTm(pFormat, t);
}

CString CTime::FormatGmt(const char* pFormat) const {
  struct tm t;
  if (gmtime_r(&m_time, &t) == nullptr) return CString();
  return FormatTm(pFormat, t);
}

CArchive& operator<<(CArchive& ar, CTime time) { return ar << static_cast<DWORD>(time.GetTime()); }

CArchive& operator>>(CArchive& ar, CTime& rtime) {
  DWORD dw;
  ar >> dw;
  rtime = CTime(static_cast<time_t>(dw));
  return ar;
}

CArchive& operator<<(CArchive& ar, CTimeSpan span) { return ar << static_cast<DWORD>(span.GetTimeSpan()); }

CArchive& operator>>(CArchive& ar, CTimeSpan& rspan) {
  DWORD dw;
  ar >> dw;
  // Passing through LONG restores the sign, so a negative span survives the round trip, whereas a
  // time is read back as the unsigned DWORD.
  rspan = CTimeSpan(static_cast<time_t>(static_cast<LONG>(dw)));
  return ar;
}

DWORD GetTickCount() {
  const AfxTickCountSource& source = TickSource();
  if (source) return source();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The steady clock is unaffected by changes to the wall clock; the cast to DWORD keeps the value
  // modulo the DWORD range.
  return static_cast<DWORD>(ms.count());
}

AfxTickCountSource AfxSetTickCountSource(AfxTickCountSource source) {
  // std::exchange returns the source in place before, for the caller to restore later.
  return std::exchange(TickSource(), std::move(source));
}

AfxTimeSource AfxSetTimeSource(AfxTimeSource source) {
  return std::exchange(TimeSource(), std::move(source));
}
