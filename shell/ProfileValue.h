#pragma once
// Reading a profile value into a CString with the buffer limit the caller
// names, as the program's profile reads do.

#include "platform/core/String.h"

// The value of [pszSection] pszKey in pszFile, at most nMax characters;
// pszDefault when the key is missing.
CString ReadProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, int nMax,
                          const char* pszFile);
