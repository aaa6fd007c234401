#include "news/NewsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"

BOOL ReadNewsFile(const char* pszPath, std::string& bytes) {
  int fd = ::open(pszPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat st {};
  std::string data;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    data.reserve(static_cast<size_t>(st.st_size));
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    // Straight into the reserved room while it lasts.
    size_t room = data.capacity() - data.size();
    if (room >= sizeof buf) {
      size_t old = data.size();
      data.resize(data.capacity());
      ssize_t n = ::read(fd, data.data() + old, room);
      data.resize(old + (n > 0 ? static_cast<size_t>(n) : 0));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      continue;
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) return FALSE;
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
      ar.Abort();
      result = NewsArchiveRead::Damaged;
    }
  }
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
    std::free(data);
    return bOk;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}
