/*
 * File helpers of the news store: whole-file reads, setting a damaged file aside, deleting, and
 * loading or saving a CArchive through a callback. Loading reports whether the file was missing,
 * read or damaged. A save builds the archive in memory and writes it in one atomic step, so an
 * exception in the callback leaves the file on disk as it was.
 */
#include "news/NewsFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"

BOOL ReadNewsFile(const char* pszPath, std::string& bytes) {
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return FALSE;
  std::string data;
  try {
    // Straight into a string the size of the file; one byte more to see the
    // end in the same read, and more room when the file grew meanwhile.
    data.resize(static_cast<size_t>(file.GetLength()) + 1);
    size_t have = 0;
    for (;;) {
      // Example: a 100-byte file gets 101 bytes, and the read returns 100 of 101, ending the loop.
      // Had it grown to 150, the first read fills all 101, the buffer grows by 64 KiB and the next
      // read returns 49.
      if (have == data.size()) data.resize(data.size() + (size_t{1} << 16));
      // Each read asks for at most 1 GiB, so the count fits in a UINT.
      const UINT want = static_cast<UINT>(std::min<size_t>(data.size() - have, 1u << 30));
      const UINT got = file.Read(data.data() + have, want);
      have += got;
      if (got < want) break;
    }
    data.resize(have);
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  bytes.swap(data);
  return TRUE;
}

CString SetNewsFileAside(const char* pszPath) {
  CString aside = CString(pszPath) + ".bad";
  if (std::rename(pszPath, aside) != 0) return CString();
  return aside;
}

BOOL RemoveNewsFile(const char* pszPath) {
  return std::remove(pszPath) == 0 || errno == ENOENT ? TRUE : FALSE;
}

NewsArchiveRead LoadNewsArchive(const char* pszPath, int nBufSize,
                                const std::function<void(CArchive&)>& read) {
  CFile file;
  // Any failure to open is reported as Missing, not only an absent file.
  if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite))
    return NewsArchiveRead::Missing;
  NewsArchiveRead result = NewsArchiveRead::Read;
  {
    CArchive ar(&file, CArchive::load, nBufSize);
    try {
      read(ar);
      ar.Close();
    } catch (CException* e) {
      e->Delete();
      // Whatever the callback read before the exception stays in effect; the caller sees Damaged.
      ar.Abort();
      result = NewsArchiveRead::Damaged;
    }
  }
  // The archive's scope has ended by now, and Abort closes the file without throwing.
  file.Abort();
  return result;
}

BOOL SaveNewsArchive(const char* pszPath, const std::function<void(CArchive&)>& write) {
  try {
    CMemFile mem;
    CArchive ar(&mem, CArchive::store);
    write(ar);
    ar.Close();
    DWORD len = mem.GetLength();
    BYTE* data = mem.Detach();
    BOOL bOk = AfxWriteFileAtomic(pszPath, data, len);
    // Detach hands over the buffer CMemFile allocated, so it is freed here.
    std::free(data);
    return bOk;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}
