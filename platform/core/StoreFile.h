#pragma once
// The plumbing every store shares: reading a whole file, reading a store
// through an archive, replacing one in a single step, and keeping a damaged
// one aside without losing one kept earlier.

#include <functional>
#include <string>

#include "platform/core/Home.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CArchive;

// The whole file in bytes. An empty file is read as no bytes (TRUE). FALSE,
// bytes untouched, when it cannot be opened or read to its end (a missing
// file, a directory, a read error).
BOOL AfxReadWholeFile(const char* pszPath, std::string& bytes);

enum class AfxStoreRead {
  Missing,     // nothing at the path
  Unreadable,  // it is there but cannot be opened; it is left as it is
  Whole,       // read to its end without an archive or file error
  Damaged,     // an archive or file error; what read took before it stays
};

// Reads the file through an archive with a buffer of nBufSize bytes; read
// may throw archive and file exceptions (they are caught here). Nothing is
// set aside: that is the caller's choice (AfxSetFileAside).
AfxStoreRead AfxReadArchiveFile(const char* pszPath, const std::function<void(CArchive&)>& read,
                                int nBufSize = 4096);

// Replaces the file with what write stores into an archive, in one step
// (AfxWriteFileAtomic). FALSE, with the old file untouched, when write
// throws or the file system fails.
BOOL AfxWriteArchiveFile(const char* pszPath, const std::function<void(CArchive&)>& write,
                         AfxFileMode mode = AfxFileMode::KeepMode);

// How a damaged file is kept: Move takes it away (the store starts afresh
// and the user keeps the bytes), Copy leaves it where it is for a reader
// that keeps what it could read, so the next save cannot lose the rest.
enum class AfxAside { Move, Copy };

// Keeps a damaged file under the first free name of "<path>.bad",
// "<path>.bad1", "<path>.bad2", ...: a file set aside earlier is never
// replaced. The full path it was kept as, for the caller to name to the
// user; empty when it could not be kept (the file then stays where it is).
CString AfxSetFileAside(const char* pszPath, AfxAside how = AfxAside::Move);

// What AfxMendDamagedFile did.
struct AfxMendedFile {
  CString strAside;       // where the copy was kept; empty when none could be
  BOOL bWritten = FALSE;  // what was read of the file replaced it
  // What the user is told the damaged file is kept as: the copy, or the
  // file itself when no copy could be made.
  CString Named(const char* pszPath) const { return strAside.IsEmpty() ? CString(pszPath) : strAside; }
};

// The step of a store that keeps what it could read of a damaged file: a
// copy goes aside (AfxSetFileAside), then write puts what was read in the
// file's place, so the damage is met once and a crash from then on finds
// what was read. Without a copy write is not called and the file stays as it
// is. Telling the user is the caller's.
AfxMendedFile AfxMendDamagedFile(const char* pszPath, const std::function<BOOL()>& write);
