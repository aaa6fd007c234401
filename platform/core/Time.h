#pragma once
// CTime (an absolute time in seconds since 1970, shown in local time),
// CTimeSpan, and the millisecond tick count. Both clocks can be replaced by a
// fake for tests ("five minutes later" without waiting five minutes).

#include <compare>
#include <ctime>
#include <functional>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CArchive;

class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(time_t span) : m_timeSpan(span) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + 24 * static_cast<time_t>(lDays)))) {}

  LONG GetDays() const { return static_cast<LONG>(m_timeSpan / (24 * 3600)); }
  LONG GetTotalHours() const { return static_cast<LONG>(m_timeSpan / 3600); }
  int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
  LONG GetTotalMinutes() const { return static_cast<LONG>(m_timeSpan / 60); }
  int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONG GetTotalSeconds() const { return static_cast<LONG>(m_timeSpan); }
  int GetSeconds() const { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return m_timeSpan; }

  CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(m_timeSpan - other.m_timeSpan); }
  CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(m_timeSpan + other.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan other) {
    m_timeSpan += other.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan other) {
    m_timeSpan -= other.m_timeSpan;
    return *this;
  }
  friend bool operator==(CTimeSpan a, CTimeSpan b) { return a.m_timeSpan == b.m_timeSpan; }
  friend auto operator<=>(CTimeSpan a, CTimeSpan b) { return a.m_timeSpan <=> b.m_timeSpan; }

  // %D days, %H hours (00-23), %M minutes, %S seconds, %% a percent sign.
  CString Format(const char* pFormat) const;

 private:
  time_t m_timeSpan = 0;
};

class CTime {
 public:
  // The current time (from the time source, see AfxSetTimeSource).
  static CTime GetCurrentTime();

  CTime() = default;
  CTime(time_t time) : m_time(time) {}
  // A local time; nDST < 0 lets the C library decide daylight saving.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

  // Broken-down time into *ptm (or a per-thread buffer when null).
  struct tm* GetGmtTm(struct tm* ptm = nullptr) const;
  struct tm* GetLocalTm(struct tm* ptm = nullptr) const;

  time_t GetTime() const { return m_time; }
  int GetYear() const;
  int GetMonth() const;  // 1-12
  int GetDay() const;    // 1-31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
  CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
  CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan span) {
    m_time += span.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan span) {
    m_time -= span.GetTimeSpan();
    return *this;
  }
  friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
  friend auto operator<=>(CTime a, CTime b) { return a.m_time <=> b.m_time; }

  // strftime codes in the C locale (day and month names in English, whatever
  // the user's locale), local time or UTC.
  CString Format(const char* pFormat) const;
  CString FormatGmt(const char* pFormat) const;

 private:
  time_t m_time = 0;
};

// Archived as a DWORD of seconds.
CArchive& operator<<(CArchive& ar, CTime time);
CArchive& operator>>(CArchive& ar, CTime& rtime);
CArchive& operator<<(CArchive& ar, CTimeSpan span);
CArchive& operator>>(CArchive& ar, CTimeSpan& rspan);

// Milliseconds from a monotonic clock; wraps after 49.7 days like the
// platform's counter. Code that compares ticks subtracts them as DWORDs.
DWORD GetTickCount();

// Test seams: replace the tick count or the current time. An empty function
// restores the real clock. Each returns the source it replaced.
using AfxTickCountSource = std::function<DWORD()>;
using AfxTimeSource = std::function<time_t()>;
AfxTickCountSource AfxSetTickCountSource(AfxTickCountSource source);
AfxTimeSource AfxSetTimeSource(AfxTimeSource source);
