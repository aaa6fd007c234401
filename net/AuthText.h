#pragma once
// Text routines of the account login and the dial-up code: the check tag that
// seals the dial log's records and the access point's name, and the small
// edits the login makes to replies and log fields.

#include <ctime>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The check tag of text: a 16-bit cyclic check written as four upper-case
// hexadecimal digits. The software that writes the dial log seals each
// record with the same function. Returns a static buffer, valid until the
// next call.
const char* ComputeCheckTag(const char* pszText);

// Copies the check tag of pszText into pBuf (at most nSize - 1 characters,
// NUL-terminated); returns the number of characters copied.
int MakeCheckTag(const char* pszText, char* pBuf, int nSize);

// Ends text at its first CR, if any.
void CutAtCR(CString& text);

// Replaces every chFrom in text by chTo.
void ReplaceChar(CString& text, char chFrom, char chTo);

// Parses the time field of a dial-log line, "13:05:22 05 Feb 1998": hour at
// character 0, minute at 3, second at 6, day at 9, the month's English
// abbreviation (case-sensitive) at 12 and the year at 16, as local time.
// FALSE, leaving tOut unchanged, when the month is not one of the twelve.
BOOL ParseLogTime(time_t& tOut, const char* pszText);
