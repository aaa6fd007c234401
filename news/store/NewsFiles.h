#pragma once
// File helpers of the news store.

#include <functional>
#include <string>

#include "platform/core/StoreFile.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

// The whole file (AfxReadWholeFile: an empty file is no bytes); FALSE (bytes
// untouched) when it cannot be read.
BOOL ReadNewsFile(const char* pszPath, std::string& bytes);
// Moves a damaged file aside as "<path>.bad", or ".bad1", ".bad2"... when
// an earlier one is kept (never replaced), so that the next save cannot
// lose what it still holds; with AfxAside::Copy a copy goes aside and the
// file stays. The name it got, or empty when it could not be kept.
CString SetNewsFileAside(const char* pszPath, AfxAside how = AfxAside::Move);
// Deletes the file; TRUE when it is gone (also when it never was there).
BOOL RemoveNewsFile(const char* pszPath);

class CArchive;

// Reads a file through an archive of the framework (buffer nBufSize): Missing
// when it cannot be opened, Damaged when reading raised an error (what was
// read up to then stays with the caller).
enum class NewsArchiveRead { Missing, Read, Damaged };
NewsArchiveRead LoadNewsArchive(const char* pszPath, int nBufSize,
                                const std::function<void(CArchive&)>& read);
// Replaces the file with what write stores into an archive, in one step.
// FALSE, the old file untouched, when the archive or the write failed.
BOOL SaveNewsArchive(const char* pszPath, const std::function<void(CArchive&)>& write);
