#pragma once
// Reading a whole local file into memory, as the browser's text windows show
// files.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The file's bytes in strData (which may hold NUL bytes; an empty file is
// an empty text). FALSE, strData untouched, when the file cannot be opened
// or read, or is too large to be held.
BOOL ReadWholeFile(const char* pszPath, CString& strData);
