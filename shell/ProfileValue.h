#pragma once
// Reading and writing profile values: into a CString with the buffer limit
// the caller names, as the program's profile reads do. ReadIni and WriteIni
// use the program's own profile file (g_ProfileFile).

#include "platform/core/String.h"

// The value of [pszSection] pszKey in pszFile, at most nMax characters;
// pszDefault when the key is missing.
CString ReadProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, int nMax,
                          const char* pszFile);

// [pszSection] pszKey of the program's profile file, at most nMax characters.
CString ReadIni(const char* pszSection, const char* pszKey, const char* pszDefault = "", int nMax = 255);
// Writes [pszSection] pszKey of the program's profile file; a null value
// deletes the key. FALSE when the write was refused or failed.
BOOL WriteIni(const char* pszSection, const char* pszKey, const char* pszValue);
