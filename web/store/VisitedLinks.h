#pragma once
// The visited links: the framework's archive of an array of texts (a count,
// then each URL as an archived text), at most kVisitedLinksLimit, oldest
// first. The file is QVVLinks in the web data directory.

#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

constexpr int kVisitedLinksLimit = 100;

// Reads the file into links (which it replaces) when it exists: a file that
// cannot be opened, or breaks off, is set aside as <file>.bad (what was read
// before the damage stays). TRUE when the file was read whole.
BOOL LoadVisitedLinks(const CString& path, CStringArray& links);
// Replaces the file in one step, and only when the list holds links; a
// failure leaves the old file. TRUE when the file now holds the list.
BOOL SaveVisitedLinks(const CString& path, CStringArray& links);
// Drops the oldest link when the list is full; the same URL may stand in
// the list more than once.
void AddVisitedLink(CStringArray& links, const char* pszUrl);
