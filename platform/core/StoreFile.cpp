/*
 * Reads whole files and moves damaged ones aside. Archive reads run a CArchive callback and map
 * the outcome to Missing, Unreadable, Damaged or Whole. Archive writes build the archive in memory
 * and pass the bytes to AfxWriteFileAtomic. Setting aside renames the file, or a temporary copy of
 * it, to the first free name of the form path.bad, path.bad1, and so on, without replacing
 * anything found there. Mending first keeps such a copy and only then lets a callback rewrite the
 * original.
 */
#include "platform/core/StoreFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/WriteAll.h"

namespace {

// Set-aside names tried before giving up: enough for years of damage, and
// a bound on the search.
constexpr int kAsideNames = 10000;

// n 0 gives "x.bad", n 3 gives "x.bad3".
CString AsideName(const char* pszPath, int n) {
  CString aside = CString(pszPath) + ".bad";
  if (n > 0) {
    CString suffix;
    suffix.Format("%d", n);
    aside += suffix;
  }
  return aside;
}

// Renames from to to unless something is at to already: 0, or the errno.
int RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the flag is unsupported; any other error is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: a hard link fails on an
  // existing name just as surely; without hard links (or for a directory),
  // check, then rename.
  if (::link(from, to) == 0) {
    ::unlink(from);
    // The file now has both names; removing the old one completes the move.
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  struct stat st;
  // lstat counts even a dangling symlink at to as taken.
  if (::lstat(to, &st) == 0) return EEXIST;
  return ::rename(from, to) == 0 ? 0 : errno;
}

// A copy of the bytes under a temporary name beside the aside names (the
// name a crash leaves for AfxRemoveStaleTempFiles); empty on failure.
CString WriteTempCopy(const char* pszPath, const std::string& bytes) {
  std::string tmpl = std::string(pszPath) + ".bad.tmp-XXXXXX";
  // mkostemp fills in the X's and creates the file, so no existing name is reused.
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return CString();
  // An fsync that fails with EINVAL is tolerated.
  bool ok = AfxWriteAll(fd, bytes.data(), bytes.size()) && (::fsync(fd) == 0 || errno == EINVAL);
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return CString();
  }
  return CString(tmpl);
}

}  // namespace

// bytes changes only after a clean end of file; on any failure it keeps its old contents.
BOOL AfxReadWholeFile(const char* pszPath, std::string& bytes) {
  if (!pszPath || !*pszPath) return FALSE;
  int fd = ::open(pszPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat st {};
  std::string data;
  // Reserving the file's size lets reads go straight into the string.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    try {
      data.reserve(static_cast<size_t>(st.st_size));
    } catch (const std::exception&) {
      ::close(fd);
      return FALSE;
    }
  }
  bool ok = true;
  try {
    char buf[1 << 16];
    for (;;) {
      // Straight into the reserved room while it lasts.
      const size_t room = data.capacity() - data.size();
      char* into = buf;
      size_t want = sizeof buf;
      const size_t old = data.size();
      if (room >= sizeof buf) {
        data.resize(data.capacity());
        into = data.data() + old;
        want = room;
      }
      const ssize_t n = ::read(fd, into, want);
      // The string is cut back to what was read before the error checks, so no unread room stays
      // in it.
      if (into != buf) data.resize(old + (n > 0 ? static_cast<size_t>(n) : 0));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      if (into == buf) data.append(buf, static_cast<size_t>(n));
    }
  } catch (const std::exception&) {
    ok = false;
  }
  ::close(fd);
  if (!ok) return FALSE;
  bytes.swap(data);
  return TRUE;
}

AfxStoreRead AfxReadArchiveFile(const char* pszPath, const std::function<void(CArchive&)>& read,
                                int nBufSize) {
  if (!pszPath || !*pszPath) return AfxStoreRead::Missing;
  CFile file;
  CFileException error;
  if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite, &error))
    return error.m_cause == CFileException::fileNotFound ? AfxStoreRead::Missing : AfxStoreRead::Unreadable;
  // Any CException from the callback leaves the result as Damaged.
  AfxStoreRead result = AfxStoreRead::Damaged;
  {
    CArchive ar(&file, CArchive::load, nBufSize);
    try {
      read(ar);
      ar.Close();
      result = AfxStoreRead::Whole;
    } catch (CException* e) {
      e->Delete();
      ar.Abort();
    }
  }
  // Abort closes without throwing.
  file.Abort();
  return result;
}

BOOL AfxWriteArchiveFile(const char* pszPath, const std::function<void(CArchive&)>& write, AfxFileMode mode) {
  if (!pszPath || !*pszPath) return FALSE;
  try {
    CMemFile mem;
    CArchive ar(&mem, CArchive::store);
    write(ar);
    ar.Close();
    const auto nLength = static_cast<size_t>(mem.GetLength());
    BYTE* pData = mem.Detach();
    // pszPath is touched only after the whole archive is built, so a throwing write leaves it as
    // it was.
    const BOOL bWritten = AfxWriteFileAtomic(pszPath, pData, nLength, mode);
    std::free(pData);
    return bWritten;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

CString AfxSetFileAside(const char* pszPath, AfxAside how) {
  if (!pszPath || !*pszPath) return CString();
  CString temp;
  if (how == AfxAside::Copy) {
    std::string bytes;
    if (!AfxReadWholeFile(pszPath, bytes)) return CString();
    temp = WriteTempCopy(pszPath, bytes);
    if (temp.IsEmpty()) return CString();
  }
  // Copy renames the temporary copy and leaves the original in place; Move renames the original.
  const char* from = how == AfxAside::Copy ? temp.c_str() : pszPath;
  for (int n = 0; n < kAsideNames; ++n) {
    const CString aside = AsideName(pszPath, n);
    const int err = RenameNoReplace(from, aside);
    if (err == 0) {
      TRACE("%s is damaged; it is kept as %s\n", pszPath, aside.c_str());
      return aside;
    }
    // Only a taken name moves on to the next one; ENOTEMPTY is a non-empty directory at that name.
    if (err != EEXIST && err != ENOTEMPTY) break;
  }
  if (!temp.IsEmpty()) ::unlink(temp);
  TRACE("%s is damaged and could not be kept aside\n", pszPath);
  return CString();
}

AfxMendedFile AfxMendDamagedFile(const char* pszPath, const std::function<BOOL()>& write) {
  AfxMendedFile mended;
  mended.strAside = AfxSetFileAside(pszPath, AfxAside::Copy);
  // The rewrite runs only once the damaged bytes are kept.
  if (!mended.strAside.IsEmpty()) mended.bWritten = write() ? TRUE : FALSE;
  return mended;
}
