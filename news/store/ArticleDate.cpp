/*
 * Parses the date part of article Date headers and counts the days between calendar dates.
 * ParseArticleDate splits the value into blank-separated words, decides from how the text begins
 * which words are the day, month and year, and widens short years. DaysBetween combines whole
 * years of 365 days, the day offsets within each year from DayOfYear, and one extra day for each
 * leap year in between.
 */
#include "news/store/ArticleDate.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "platform/core/Time.h"

namespace {

// Months match on their first three letters, case-insensitively, so "february" and "FEB" both give
// 2.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Runs of blanks make no empty words, and trailing blanks end the loop with nothing added.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The leading decimal digits of a word (at most 9 of them), or -1 when it
// starts with none.
long LeadingNumber(std::string_view word, size_t* pDigits = nullptr) {
  size_t n = 0;
  long value = 0;
  // The nine-digit limit keeps the value at or below 999999999, which fits a 32-bit long.
  while (n < word.size() && n < 9 && std::isdigit(static_cast<unsigned char>(word[n]))) {
    value = value * 10 + (word[n] - '0');
    ++n;
  }
  if (pDigits) *pDigits = n;
  return n ? value : -1;
}

int MonthOf(std::string_view word) {
  if (word.size() < 3) return 0;
  for (int i = 0; i < 12; ++i)
    if (std::tolower(static_cast<unsigned char>(word[0])) == std::tolower(kMonths[i][0]) &&
        std::tolower(static_cast<unsigned char>(word[1])) == kMonths[i][1] &&
        std::tolower(static_cast<unsigned char>(word[2])) == kMonths[i][2])
      return i + 1;
  return 0;
}

bool IsLeap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long DayOfYear(long y, int m, int d) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long n = d;
  // For 1 March 1998 this gives 31 + 28 + 1 = 60; in 2000, a leap year, the extra day makes it 61.
  for (int i = 0; i < m - 1 && i < 12; ++i) n += kLengths[i];
  if (IsLeap(y) && m > 2) ++n;
  return n;
}

}  // namespace

int ParseArticleDate(const char* pszValue, int& nYear, int& nMonth, int& nDay) {
  if (!pszValue) return 0;
  std::string_view text(pszValue);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::vector<std::string_view> words = Words(text);
  std::string_view dayWord, monthWord, yearWord;
  // A comma as the fourth character marks a leading weekday name. A leading digit marks the day
  // first. Anything else is read as weekday, month, day, time, year.
  if (text.size() > 3 && text[3] == ',') {
    // "Tue, 03 Feb 1998 12:00:00 GMT"
    if (words.size() < 4) return 0;
    dayWord = words[1], monthWord = words[2], yearWord = words[3];
  } else if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
    // "3 Feb 1998 12:00 GMT"
    if (words.size() < 3) return 0;
    dayWord = words[0], monthWord = words[1], yearWord = words[2];
  } else {
    // "Wed Jan 07 12:00:00 1998"
    if (words.size() < 5) return 0;
    monthWord = words[1], dayWord = words[2], yearWord = words[4];
  }
  size_t yearDigits = 0;
  long year = LeadingNumber(yearWord, &yearDigits);
  long day = LeadingNumber(dayWord);
  int month = MonthOf(monthWord);
  // Characters after the digits are ignored, so "03," still gives day 3. The day is only checked
  // to lie within 1 to 31.
  if (year < 0 || day < 1 || day > 31 || month == 0) return 0;
  // RFC 5322 §4.3: two-digit years below 50 are this century's, the others
  // and three-digit years the last one's.
  if (yearDigits <= 2)
    year += year < 50 ? 2000 : 1900;
  else if (yearDigits == 3)
    year += 1900;
  // By this point "98" has become 1998, "07" 2007 and "101" 2001; years of four or more digits
  // stay as written.
  nYear = static_cast<int>(year);
  nMonth = month;
  nDay = static_cast<int>(day);
  // The day returned is at least 1, so a successful parse is never 0.
  return nDay;
}

void GetToday(int& nYear, int& nMonth, int& nDay) {
  // One reading of the clock feeds all three fields.
  CTime now = CTime::GetCurrentTime();
  nYear = now.GetYear();
  nMonth = now.GetMonth();
  nDay = now.GetDay();
}

long DaysBetween(int nYear1, int nMonth1, int nDay1, int nYear2, int nMonth2, int nDay2) {
  // From 31 Dec 1998 to 1 Jan 1999: 1 * 365 + 1 - 365 = 1, and 1998 is not a leap year, so the
  // result is 1.
  long days = (static_cast<long>(nYear1) - nYear2) * 365 + DayOfYear(nYear1, nMonth1, nDay1) -
              DayOfYear(nYear2, nMonth2, nDay2);
  // Leap days of the whole years between (counted back when the first date
  // is the earlier one).
  for (long y = nYear2; y < nYear1; ++y)
    if (IsLeap(y)) ++days;
  // When the first date is the earlier one, the same leap years are subtracted, so swapping the
  // two dates only flips the sign.
  for (long y = nYear1; y < nYear2; ++y)
    if (IsLeap(y)) --days;
  return days;
}
