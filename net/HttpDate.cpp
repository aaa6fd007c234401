/*
 * Converts between seconds since 1970 and the text dates of HTTP. FormatHttpDate splits a time_t
 * into a day count and seconds of the day and turns the day count into a civil date. ParseHttpDate
 * cuts the text at cookie-date delimiters, sorts each token into time, day, month or year, checks
 * the fields, and converts them back through DaysFromCivil. GetTimeNow reads the program's clock
 * as a DWORD of seconds.
 */
#include "net/HttpDate.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Time.h"

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1 January 1970 to the given day of the proleptic Gregorian
// calendar.
long long DaysFromCivil(long long y, int m, int d) {
  // Years are counted from March, so the leap day ends the year and January and February belong to
  // the year before. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and
  // 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // The division is floored for negative years so that yoe stays in 0..399. 146097 is the number
  // of days in those 400 years.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysInMonth(long long y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// RFC 6265 5.1.1: the characters that separate the tokens of a cookie date.
bool IsDateDelimiter(unsigned char ch) {
  return ch == 0x09 || (ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3B && ch <= 0x40) ||
         (ch >= 0x5B && ch <= 0x60) || (ch >= 0x7B && ch <= 0x7E);
}

// Leading digits of a token (at least nMin, at most nMax) followed by
// nothing or a non-digit.
bool LeadingNumber(const std::string& token, size_t nMin, size_t nMax, int& value, size_t& used) {
  size_t n = 0;
  while (n < token.size() && IsDigit(token[n])) ++n;
  // A run longer than nMax is refused, not read in part. "2021" fails as a day (1..2 digits) but
  // passes as a year (2..4 digits).
  if (n < nMin || n > nMax) return false;
  value = std::atoi(token.substr(0, n).c_str());
  used = n;
  return true;
}

bool ParseTimeToken(const std::string& token, int& h, int& m, int& s) {
  size_t pos = 0, used = 0;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    if (!LeadingNumber(token.substr(pos), 1, 2, parts[i], used)) return false;
    pos += used;
    if (i < 2) {
      if (pos >= token.size() || token[pos] != ':') return false;
      ++pos;
    }
  }
  h = parts[0];
  m = parts[1];
  s = parts[2];
  return true;
}

}  // namespace

DWORD GetTimeNow() { return static_cast<DWORD>(CTime::GetCurrentTime().GetTime()); }

void FormatHttpDate(time_t t, CString& out) {
  long long days = static_cast<long long>(t) / 86400;
  long long secs = static_cast<long long>(t) % 86400;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder. Stepping
  // one day back keeps secs in 0..86399; t = -1 gives days -1 and secs 86399, which is 23:59:59 on
  // 31 December 1969.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Civil date from the day count (the inverse of DaysFromCivil).
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  long long year = yoe + era * 400 + (month <= 2);
  // days % 7 lies in -6..6, so adding 11 keeps the sum positive. days 0 gives 4 and days -1 gives
  // 3.
  int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
  out.Format("%s, %.2d %s %.2lld %.2d:%.2d:%.2d GMT", kWeekdays[weekday], day, kMonths[month - 1], year,
             static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
}

DWORD ParseHttpDate(const char* pszText) {
  if (!pszText) return 0;
  // RFC 6265 5.1.1: read the tokens in any order, each kind once.
  std::vector<std::string> tokens;
  std::string token;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);; ++p) {
    if (!*p || IsDateDelimiter(*p)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (!*p) break;
    } else if (token.size() < 64) {
      // A token keeps at most 64 characters; the rest of an overlong run is dropped up to the next
      // delimiter.
      token += static_cast<char>(*p);
    }
  }
  bool bTime = false, bDay = false, bMonth = false, bYear = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  size_t used;
  for (const std::string& t : tokens) {
    // Kinds are tried in this order and each is filled once. The first one- or two-digit number
    // becomes the day and a later two-digit one the year, so in "09-Jun-21" 09 is the day and 21
    // the year. Tokens that fit no remaining kind, such as "GMT", are ignored.
    if (!bTime && ParseTimeToken(t, hour, minute, second)) {
      bTime = true;
    } else if (!bDay && LeadingNumber(t, 1, 2, day, used)) {
      bDay = true;
    } else if (!bMonth && t.size() >= 3 && [&] {
                 for (int m = 0; m < 12; ++m) {
                   // Only the first three letters count and case is ignored, so "June" and "JUN"
                   // both read as 6.
                   if (Lower(t[0]) == Lower(kMonths[m][0]) && Lower(t[1]) == Lower(kMonths[m][1]) &&
                       Lower(t[2]) == Lower(kMonths[m][2])) {
                     month = m + 1;
                     return true;
                   }
                 }
                 return false;
               }()) {
      bMonth = true;
    } else if (!bYear && LeadingNumber(t, 2, 4, year, used)) {
      bYear = true;
    }
  }
  if (!bTime || !bDay || !bMonth || !bYear) return 0;
  // Two-digit years map 70..99 to 19xx and 0..69 to 20xx; a three- or four-digit year is kept as
  // written.
  if (year >= 70 && year <= 99) {
    year += 1900;
  } else if (year >= 0 && year <= 69) {
    year += 2000;
  }
  // The day is checked against its own month, so 29 Feb 2100 is refused while 29 Feb 2000 is
  // accepted.
  if (year < 1601 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
    return 0;
  long long t = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  // 0 and 1 have their own meanings for callers, so a date this early still reads as 2.
  if (t < 2) return 2;
  if (t > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
  return static_cast<DWORD>(t);
}
