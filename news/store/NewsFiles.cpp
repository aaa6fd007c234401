/*
 * Thin wrappers that give the news store its file operations on top of the platform's store-file
 * helpers, with a single result type for archive reads.
 */
#include "news/store/NewsFiles.h"

#include <cerrno>
#include <cstdio>

#include "platform/core/StoreFile.h"

BOOL ReadNewsFile(const char* pszPath, std::string& bytes) { return AfxReadWholeFile(pszPath, bytes); }

CString SetNewsFileAside(const char* pszPath, AfxAside how) { return AfxSetFileAside(pszPath, how); }

BOOL RemoveNewsFile(const char* pszPath) {
  // errno is only read when remove fails, so a file that was already absent counts as removed.
  return std::remove(pszPath) == 0 || errno == ENOENT ? TRUE : FALSE;
}

NewsArchiveRead LoadNewsArchive(const char* pszPath, int nBufSize,
                                const std::function<void(CArchive&)>& read) {
  // Unreadable is folded into Missing, so callers cannot tell a file that will not open from one
  // that is absent.
  switch (AfxReadArchiveFile(pszPath, read, nBufSize)) {
    case AfxStoreRead::Missing:
    case AfxStoreRead::Unreadable:
      return NewsArchiveRead::Missing;
    case AfxStoreRead::Whole:
      return NewsArchiveRead::Read;
    case AfxStoreRead::Damaged:
      break;
  }
  return NewsArchiveRead::Damaged;
}

BOOL SaveNewsArchive(const char* pszPath, const std::function<void(CArchive&)>& write) {
  return AfxWriteArchiveFile(pszPath, write);
}
