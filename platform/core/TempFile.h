#pragma once
// Temporary files made safely: a new file with a unique name, created
// exclusively (an existing file or link of that name is never opened), for
// the owner only.

#include <cstdio>

#include "platform/core/String.h"

// Creates "<pszPrefix>XXXXXX" (the X's made unique) in the directory
// pszDir (with or without its trailing '/'; null or "" is the home
// directory), mode 0600, opened for reading and writing in binary mode and
// not inherited by child processes. Returns the open stream, which the
// caller closes with fclose and whose file the caller removes, and sets
// strPath to its full path. On failure returns null and empties strPath;
// nothing is left behind.
std::FILE* AfxCreateTempFile(const char* pszDir, const char* pszPrefix, CString& strPath);
