#pragma once
// File helpers of the news store.

#include <string>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The whole file; FALSE (bytes untouched) when it cannot be read.
BOOL ReadNewsFile(const char* pszPath, std::string& bytes);
// Keeps a damaged file as "<path>.bad" (replacing an older one) so that the
// next save cannot lose what it still holds. The name it got, or empty when
// it could not be moved.
CString SetNewsFileAside(const char* pszPath);
// Deletes the file; TRUE when it is gone (also when it never was there).
BOOL RemoveNewsFile(const char* pszPath);
