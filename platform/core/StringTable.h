#pragma once
// The string table: numbered texts from resources/strings/*.txt, compiled in.
// Each line is "id<TAB>text" with C escapes (\n, \t, \\, \", \xHH, \ooo);
// blank lines and lines starting with '#' are ignored. A language file named
// with AfxLoadLanguageFile replaces entries of the built-in table.

#include "platform/core/WinTypes.h"

class CString;

// The text of string id, or null when the table has no such id. The pointer
// stays valid until the table is reloaded.
const char* AfxLookupString(UINT nID);

// Loads a language file (same format) over the built-in table. Returns FALSE
// and keeps the table as it was when the file cannot be read.
BOOL AfxLoadLanguageFile(const char* pszPath);

// The text of string id as a CString; empty when the table has no such id.
CString AfxLoadString(UINT nID);

// Drops a loaded language file, back to the built-in table.
void AfxResetStringTable();

// Text of id with "%1" (and "%2") replaced by the given strings.
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2);

// Loads a string into a buffer as the platform's LoadString does: at most
// nBufferMax - 1 characters and a terminator; returns the characters copied.
int LoadString(HANDLE hInstance, UINT uID, char* lpBuffer, int nBufferMax);
