#pragma once
// The dates of HTTP headers and cookies, and the program's clock in seconds.

#include <ctime>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// Seconds since 1970 (UTC), from the program's clock (CTime's time source).
DWORD GetTimeNow();
// "Mon, 02 Feb 1998 10:05:09 GMT", for If-Modified-Since.
void FormatHttpDate(time_t t, CString& out);
// A cookie's expiry date in any of the forms servers write (RFC 1123,
// RFC 850 with two-digit years, the older cookie form with dashes and
// four-digit years, asctime), as seconds since 1970; at least 2 for a
// date that was read (1 marks a session cookie), 0 for text that is not a
// date. Dates after 2106 read as the last second a DWORD holds.
DWORD ParseHttpDate(const char* pszText);
