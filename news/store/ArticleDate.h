#pragma once
// The dates of article headers and the day count by which the news store
// expires old headers.

// The date of a Date header value in any of the layouts servers write:
// "Tue, 03 Feb 1998 12:00:00 GMT", "3 Feb 1998 12:00 GMT" and
// "Wed Jan 07 12:00:00 1998". Two-digit years are those of RFC 5322 §4.3:
// 00-49 are 2000-2049, 50-99 are 1950-1999; a three-digit year adds 1900.
// Returns the day (1-31), and fills year, month (1-12) and day; 0, the
// outputs untouched, when the value holds no whole date.
int ParseArticleDate(const char* pszValue, int& nYear, int& nMonth, int& nDay);

// Today's date in local time.
void GetToday(int& nYear, int& nMonth, int& nDay);

// Days from the second date to the first (negative when the first is
// earlier), in the Gregorian calendar.
long DaysBetween(int nYear1, int nMonth1, int nDay1, int nYear2, int nMonth2, int nDay2);
