/*
 * Implements three file classes, two over POSIX descriptors and one over a memory block. CFile
 * calls open, read, write and lseek directly; Open reports failure through its out parameter, and
 * every other failing call throws a heap CFileException carrying errno. CStdioFile puts a read
 * buffer and a write buffer over the CFile base calls. At most one of them holds data at a time,
 * because a refill first flushes pending writes and a write first gives back unread input by
 * seeking over it. CMemFile does not use the descriptor: it keeps a position, a logical size and
 * an allocated size over a block that it may or may not own.
 */
#include "platform/core/File.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// Makes the name absolute against the current directory and drops "." and ".." lexically, without
// resolving links; from /home/u, "a/../b.txt" becomes "/home/u/b.txt". A null or empty name gives
// an empty string, and the name is kept as given when absolute() fails.
CString FullPath(const char* lpszFileName) {
  if (lpszFileName == nullptr || *lpszFileName == '\0') return CString();
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(lpszFileName, ec);
  if (ec) return CString(lpszFileName);
  return CString(p.lexically_normal().string());
}

constexpr LONG kMaxLong = std::numeric_limits<LONG>::max();

// Values above LONG's maximum saturate instead of wrapping to negative sizes or offsets.
LONG ClampToLong(long long n) { return n > kMaxLong ? kMaxLong : static_cast<LONG>(n); }

// hidden is set for a last path component that starts with '.' and is longer than one character,
// except "..".
void FillStatus(const struct stat& st, const CString& strFullName, CFileStatus& rStatus) {
  rStatus.m_ctime = CTime(st.st_ctime);
  rStatus.m_atime = CTime(st.st_atime);
  rStatus.m_mtime = CTime(st.st_mtime);
  rStatus.m_size = ClampToLong(st.st_size);
  BYTE attribute = CFile::normal;
  if (S_ISDIR(st.st_mode)) attribute |= CFile::directory;
  if ((st.st_mode & S_IWUSR) == 0) attribute |= CFile::readOnly;
  int nSlash = strFullName.ReverseFind('/');
  CString name = strFullName.Mid(nSlash + 1);
  if (name.GetLength() > 1 && name[0] == '.' && name != "..") attribute |= CFile::hidden;
  rStatus.m_attribute = attribute;
  // The name is cut to fit the fixed array and is always terminated; a 5000-character path keeps
  // 4095 characters plus the NUL.
  size_t n = std::min(static_cast<size_t>(strFullName.GetLength()), sizeof(rStatus.m_szFullName) - 1);
  std::memcpy(rStatus.m_szFullName, strFullName.c_str(), n);
  rStatus.m_szFullName[n] = '\0';
}

}  // namespace

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

// ---------------------------------------------------------------- CFile

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// The descriptor is stored but not owned, so neither the destructor nor Close closes it.
CFile::CFile(int hFile) : m_hFile(static_cast<UINT>(hFile)), m_bCloseOnDelete(FALSE) {}

// The error is collected in a local object and rethrown as a heap exception, so callers catch it
// by pointer like any other failure.
CFile::CFile(const char* lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  CFileException e;
  if (!CFile::Open(lpszFileName, nOpenFlags, &e))
    AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Only a descriptor that Open created is closed here, and a failing close goes unnoticed.
CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) ::close(static_cast<int>(m_hFile));
  m_hFile = hFileNull;
}

void CFile::ThrowErrno(int nErrno) const { CFileException::ThrowOsError(nErrno, m_strFileName); }

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError) {
  ASSERT(m_hFile == hFileNull);
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  // The absolute path is stored even when the open fails; pError gets the name exactly as passed.
  m_strFileName = FullPath(lpszFileName);

  // O_CLOEXEC keeps every descriptor out of programs started with exec, so modeNoInherit needs no
  // handling of its own.
  int flags = O_CLOEXEC;
  // Only the two low bits choose the access mode, and the value 3 falls back to read-only. The
  // share bits are never examined.
  switch (nOpenFlags & 3) {
    case modeWrite:
      flags |= O_WRONLY;
      break;
    case modeReadWrite:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  // modeNoTruncate matters only together with modeCreate. Without modeCreate, O_CREAT is absent,
  // so the file must already exist.
  if ((nOpenFlags & modeCreate) != 0) {
    flags |= O_CREAT;
    if ((nOpenFlags & modeNoTruncate) == 0) flags |= O_TRUNC;
  }

  int nErrno = 0;
  int fd = -1;
  if (lpszFileName == nullptr || *lpszFileName == '\0') {
    nErrno = ENOENT;
  } else {
    do {
      // The mode is used only when this call creates the file, and the process umask still applies
      // to it.
      fd = ::open(lpszFileName, flags, (nOpenFlags & modeOwnerOnly) != 0 ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) nErrno = errno;
  }
  // open can succeed on a directory opened read-only. It is closed again and reported as EISDIR,
  // so a CFile never holds a directory.
  if (fd >= 0) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      fd = -1;
      nErrno = EISDIR;
    }
  }
  if (fd < 0) {
    if (pError != nullptr) {
      pError->m_cause = CFileException::OsErrorToException(nErrno);
      pError->m_lOsError = nErrno;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = static_cast<UINT>(fd);
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// Loops because read may return fewer bytes than asked for; it stops short only when read returns
// 0. Asking for 10 bytes with 4 left returns 4. EINTR is retried, and any other error throws.
UINT CFile::Read(void* lpBuf, UINT nCount) {
  ASSERT(m_hFile != hFileNull);
  BYTE* p = static_cast<BYTE*>(lpBuf);
  UINT nDone = 0;
  while (nDone < nCount) {
    ssize_t n = ::read(static_cast<int>(m_hFile), p + nDone, nCount - nDone);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) break;
    nDone += static_cast<UINT>(n);
  }
  return nDone;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  ASSERT(m_hFile != hFileNull);
  const BYTE* p = static_cast<const BYTE*>(lpBuf);
  UINT nDone = 0;
  while (nDone < nCount) {
    ssize_t n = ::write(static_cast<int>(m_hFile), p + nDone, nCount - nDone);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    // A write that makes no progress is treated as a full device.
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    nDone += static_cast<UINT>(n);
  }
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
  ASSERT(m_hFile != hFileNull);
  // Any origin other than current or end is taken as the start of the file.
  int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(static_cast<int>(m_hFile), lOff, whence);
  // A target before the start makes lseek fail, which is thrown as badSeek with that errno.
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return ClampToLong(pos);
}

DWORD CFile::GetLength() const {
  ASSERT(m_hFile != hFileNull);
  struct stat st;
  if (::fstat(static_cast<int>(m_hFile), &st) != 0) ThrowErrno(errno);
  // Lengths that do not fit in 32 bits are reported as 0xFFFFFFFF.
  return static_cast<DWORD>(std::min<long long>(st.st_size, 0xFFFFFFFFll));
}

void CFile::SetLength(DWORD dwNewLen) {
  ASSERT(m_hFile != hFileNull);
  if (::ftruncate(static_cast<int>(m_hFile), static_cast<off_t>(dwNewLen)) != 0) ThrowErrno(errno);
}

DWORD CFile::GetPosition() const {
  ASSERT(m_hFile != hFileNull);
  off_t pos = ::lseek(static_cast<int>(m_hFile), 0, SEEK_CUR);
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return static_cast<DWORD>(pos);
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  // A closed file is ignored. EINVAL and EROFS from fsync mean the descriptor cannot be synced,
  // and neither counts as an error.
  if (::fsync(static_cast<int>(m_hFile)) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

// The members are reset before closing, so the object ends up closed even if this throws. A
// wrapped descriptor is only forgotten, and EINTR from close is not reported.
void CFile::Close() {
  int fd = static_cast<int>(m_hFile);
  bool bOwned = m_bCloseOnDelete;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (fd != -1 && bOwned && ::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) ::close(static_cast<int>(m_hFile));
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
}

CString CFile::GetFileName() const { return m_strFileName.Mid(m_strFileName.ReverseFind('/') + 1); }

// Cuts at the last dot, so "b.tar.gz" gives "b.tar". A dot at index 0 is not an extension, so
// ".profile" stays whole.
CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int nDot = name.ReverseFind('.');
  return nDot > 0 ? name.Left(nDot) : name;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  // Cleared first, so a closed file or a failing fstat leaves a zeroed status behind.
  rStatus = CFileStatus();
  if (m_hFile == hFileNull) return FALSE;
  struct stat st;
  if (::fstat(static_cast<int>(m_hFile), &st) != 0) return FALSE;
  FillStatus(st, m_strFileName, rStatus);
  return TRUE;
}

BOOL CFile::GetStatus(const char* lpszFileName, CFileStatus& rStatus) {
  struct stat st;
  // stat follows symbolic links, so a link reports its target. Unlike the member overload, this
  // one leaves rStatus untouched on failure.
  if (lpszFileName == nullptr || *lpszFileName == '\0' || ::stat(lpszFileName, &st) != 0) return FALSE;
  FillStatus(st, FullPath(lpszFileName), rStatus);
  return TRUE;
}

BOOL AfxSetFileReadOnly(const char* lpszFileName, BOOL bReadOnly) {
  if (lpszFileName == nullptr || *lpszFileName == '\0') return FALSE;
  struct stat st;
  // lstat reports a symbolic link as a link, which fails the S_ISREG test.
  if (::lstat(lpszFileName, &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  mode_t mode = st.st_mode & 07777;
  // Only permission bits are kept. For example, 0664 made read-only gives 0444, and 0444 made
  // writable gives 0644.
  mode = bReadOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (mode == (st.st_mode & 07777)) return TRUE;
  return ::fchmodat(AT_FDCWD, lpszFileName, mode, 0) == 0 ? TRUE : FALSE;
}

void CFile::Rename(const char* lpszOldName, const char* lpszNewName) {
  // RENAME_NOREPLACE makes the rename fail with EEXIST when the new name exists, instead of
  // replacing it.
  if (::renameat2(AT_FDCWD, lpszOldName, AT_FDCWD, lpszNewName, RENAME_NOREPLACE) == 0) return;
  int nErrno = errno;
  if (nErrno == EINVAL || nErrno == ENOSYS) {
    // File systems without the no-replace flag: check, then rename.
    struct stat st;
    if (::lstat(lpszNewName, &st) == 0) {
      nErrno = EEXIST;
    } else if (::rename(lpszOldName, lpszNewName) == 0) {
      return;
    } else {
      nErrno = errno;
    }
  }
  // The thrown exception names the old path.
  CFileException::ThrowOsError(nErrno, lpszOldName);
}

void CFile::Remove(const char* lpszFileName) {
  // unlink removes only non-directory entries.
  if (::unlink(lpszFileName) != 0) CFileException::ThrowOsError(errno, lpszFileName);
}

// ---------------------------------------------------------------- CStdioFile

namespace {
// The size of each read refill, and the amount of pending output that triggers a write.
constexpr size_t kStdioBuffer = 4096;
}

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(const char* lpszFileName, UINT nOpenFlags) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Close can throw; the exception is deleted here so the destructor never lets it escape.
CStdioFile::~CStdioFile() {
  if (m_hFile == hFileNull) return;
  try {
    Close();
  } catch (CException* e) {
    TRACE("Error while closing %s in the destructor\n", m_strFileName.c_str());
    e->Delete();
  }
}

BOOL CStdioFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_readBuf.clear();
  m_readPos = 0;
  m_writeBuf.clear();
  // Text mode is the default when neither type bit is set. Both bits are removed before the base
  // Open sees the flags.
  m_bText = (nOpenFlags & typeBinary) == 0;
  return CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError);
}

int CStdioFile::PeekRawByte() {
  if (m_readPos >= m_readBuf.size()) {
    // Pending output is written first, so the refill reads from the file position that follows it.
    FlushWrite();
    m_readBuf.resize(kStdioBuffer);
    m_readPos = 0;
    UINT n = CFile::Read(m_readBuf.data(), static_cast<UINT>(kStdioBuffer));
    // The buffer is shrunk to the bytes actually read, so at end of file it stays empty and the
    // next call tries again.
    m_readBuf.resize(n);
    if (n == 0) return -1;
  }
  return static_cast<unsigned char>(m_readBuf[m_readPos]);
}

int CStdioFile::GetRawByte() {
  int c = PeekRawByte();
  if (c >= 0) ++m_readPos;
  return c;
}

int CStdioFile::GetChar() {
  int c = GetRawByte();
  // Only a CR directly followed by LF collapses; a lone CR is returned as is. The peek refills as
  // needed, so a pair split across two refills is still joined.
  if (c == '\r' && m_bText && PeekRawByte() == '\n') c = GetRawByte();
  return c;
}

// The descriptor is ahead of the logical position by the unread bytes. With 4096 buffered and 100
// consumed, it seeks back 3996 so the next write lands where the caller stopped reading.
void CStdioFile::DropReadBuffer() {
  size_t nUnread = m_readBuf.size() - m_readPos;
  m_readBuf.clear();
  m_readPos = 0;
  if (nUnread > 0) CFile::Seek(-static_cast<LONG>(nUnread), current);
}

void CStdioFile::FlushWrite() {
  if (m_writeBuf.empty()) return;
  std::string pending;
  // The member is emptied before writing, so if Write throws, the pending bytes are dropped rather
  // than written again by a later flush.
  pending.swap(m_writeBuf);
  CFile::Write(pending.data(), static_cast<UINT>(pending.size()));
}

void CStdioFile::PutRaw(const char* p, size_t n) {
  if (m_readPos < m_readBuf.size() || !m_readBuf.empty()) DropReadBuffer();
  m_writeBuf.append(p, n);
  if (m_writeBuf.size() >= kStdioBuffer) FlushWrite();
}

char* CStdioFile::ReadString(char* lpsz, UINT nMax) {
  ASSERT(lpsz != nullptr && m_hFile != hFileNull);
  if (nMax == 0) return nullptr;
  UINT n = 0;
  bool bEnd = false;
  // Stops with room left for the NUL. With nMax 5 and the line "abcdef", it returns "abcd" and
  // leaves the rest for the next call. With nMax 1, it returns an empty string even at end of
  // file.
  while (n + 1 < nMax) {
    int c = GetChar();
    if (c < 0) {
      bEnd = true;
      break;
    }
    lpsz[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0 && bEnd) return nullptr;
  lpsz[n] = '\0';
  return lpsz;
}

BOOL CStdioFile::ReadString(CString& rString) {
  ASSERT(m_hFile != hFileNull);
  std::string line;
  int c = GetChar();
  if (c < 0) {
    rString.Empty();
    return FALSE;
  }
  // In text mode the CR of a CR LF pair is already gone; in binary mode it stays in the line.
  while (c >= 0 && c != '\n') {
    line += static_cast<char>(c);
    c = GetChar();
  }
  rString = CString(std::move(line));
  return TRUE;
}

void CStdioFile::WriteString(const char* lpsz) {
  ASSERT(lpsz != nullptr);
  Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  ASSERT(m_hFile != hFileNull);
  char* p = static_cast<char*>(lpBuf);
  UINT n = 0;
  // In text mode the count is of translated characters, so each CR LF in the file gives one byte.
  while (n < nCount) {
    int c = GetChar();
    if (c < 0) break;
    p[n++] = static_cast<char>(c);
  }
  return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  ASSERT(m_hFile != hFileNull);
  const char* p = static_cast<const char*>(lpBuf);
  if (!m_bText) {
    PutRaw(p, nCount);
    return;
  }
  const char* pEnd = p + nCount;
  // Each LF becomes CR LF: "a\nb" is written as "a\r\nb". A CR LF already in the data becomes CR
  // CR LF.
  while (p < pEnd) {
    const char* pLf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(pEnd - p)));
    if (pLf == nullptr) {
      PutRaw(p, static_cast<size_t>(pEnd - p));
      break;
    }
    PutRaw(p, static_cast<size_t>(pLf - p));
    PutRaw("\r\n", 2);
    p = pLf + 1;
  }
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom) {
  FlushWrite();
  // The descriptor is ahead by the unread bytes. With 50 unread, Seek(10, current) moves the
  // descriptor by -40.
  if (nFrom == current) lOff -= static_cast<LONG>(m_readBuf.size() - m_readPos);
  m_readBuf.clear();
  m_readPos = 0;
  return CFile::Seek(lOff, nFrom);
}

DWORD CStdioFile::GetPosition() const {
  DWORD pos = CFile::GetPosition();
  // The descriptor position, minus read-ahead not yet consumed, plus output not yet written.
  return pos - static_cast<DWORD>(m_readBuf.size() - m_readPos) + static_cast<DWORD>(m_writeBuf.size());
}

// Buffered output is not in the fstat size yet, so the logical position is taken when it is
// larger.
DWORD CStdioFile::GetLength() const { return std::max(CFile::GetLength(), GetPosition()); }

void CStdioFile::SetLength(DWORD dwNewLen) {
  FlushWrite();
  DropReadBuffer();
  CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush() { FlushWrite(); }

// If the flush fails, the descriptor is abandoned through Abort and the exception propagates, so
// the object is closed either way.
void CStdioFile::Close() {
  if (m_hFile == hFileNull) return;
  try {
    FlushWrite();
  } catch (CException*) {
    Abort();
    throw;
  }
  m_readBuf.clear();
  m_readPos = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_readBuf.clear();
  m_readPos = 0;
  m_writeBuf.clear();
  CFile::Abort();
}

// ---------------------------------------------------------------- CMemFile

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { Close(); }

// With nGrowBytes 0 the whole buffer is file content; otherwise the size starts at 0.
// m_bAutoDelete FALSE keeps Close from freeing the caller's buffer.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  ASSERT(m_lpBuffer == nullptr);
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_nBufferSize = nBufferSize;
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_lpBuffer = lpBuffer;
  m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
  BYTE* p = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return p;
}

// Capacity grows in whole steps from the current size: a buffer of 1024 with steps of 1024 needing
// 2500 becomes 3072. If the steps pass 32 bits, the exact size is used. A file with step 0 cannot
// grow and throws a memory exception.
void CMemFile::GrowFile(DWORD dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  unsigned long long nNew = m_nBufferSize;
  while (nNew < dwNewLen) nNew += m_nGrowBytes;
  if (nNew > 0xFFFFFFFFull) nNew = dwNewLen;
  BYTE* p;
  if (m_bAutoDelete) {
    p = static_cast<BYTE*>(std::realloc(m_lpBuffer, static_cast<size_t>(nNew)));
  } else {
    // The caller's block is not ours to reallocate: move to a block of our own.
    p = static_cast<BYTE*>(std::malloc(static_cast<size_t>(nNew)));
    // Only the m_nFileSize bytes of content are copied; the rest of the caller's buffer is not
    // part of the file.
    if (p != nullptr && m_nFileSize > 0) std::memcpy(p, m_lpBuffer, m_nFileSize);
  }
  if (p == nullptr) AfxThrowMemoryException();
  m_lpBuffer = p;
  m_nBufferSize = static_cast<DWORD>(nNew);
  // From here on the block is the file's own, even if it started as the caller's.
  m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
  UINT n = std::min<UINT>(nCount, m_nFileSize - m_nPosition);
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  unsigned long long nEnd = static_cast<unsigned long long>(m_nPosition) + nCount;
  if (nEnd > 0xFFFFFFFFull) AfxThrowFileException(CFileException::diskFull);
  GrowFile(static_cast<DWORD>(nEnd));
  // A position past the end, left there by Seek, is reached by zero-filling the gap. Size 10,
  // position 20, writing 5 zeroes bytes 10 to 19 and leaves a size of 25.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = static_cast<DWORD>(nEnd);
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom) {
  // Computed in long long so that adding lOff cannot overflow. A position past the end is accepted
  // and only takes effect on the next Write.
  long long base = nFrom == current ? m_nPosition : nFrom == end ? m_nFileSize : 0;
  long long pos = base + lOff;
  if (pos < 0 || pos > kMaxLong) AfxThrowFileException(CFileException::badSeek);
  m_nPosition = static_cast<DWORD>(pos);
  return static_cast<LONG>(pos);
}

void CMemFile::SetLength(DWORD dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile(dwNewLen);
  // Growing zero-fills the new bytes; shrinking pulls the position back to the new end.
  if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
  if (dwNewLen < m_nPosition) m_nPosition = dwNewLen;
  m_nFileSize = dwNewLen;
}

void CMemFile::Close() {
  // Only a block the file owns is freed. The reset leaves an empty, owning file, so the next Write
  // reallocates from a null block.
  if (m_bAutoDelete) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
}
