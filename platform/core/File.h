#pragma once
// CFile (an unbuffered binary file), CStdioFile (a buffered file, text mode
// by default: CR LF in the file is LF in memory, LF is written as CR LF),
// CMemFile (a file in a growable memory block) and CFileStatus.
//
// Errors: Open returns FALSE and fills the optional CFileException; every
// other failing operation throws a CFileException* (see Exceptions.h).
// m_lOsError holds errno. Paths use '/'. Share modes are accepted and not
// enforced (the platform has no mandatory locks); handles are never
// inherited by child processes.

#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

struct CFileStatus {
  CTime m_ctime;         // status change time
  CTime m_atime;         // last access
  CTime m_mtime;         // last modification
  LONG m_size = 0;       // bytes (clamped to LONG)
  BYTE m_attribute = 0;  // CFile::Attribute bits
  char m_szFullName[4096] = {};
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)

 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    // Not the framework's: with modeCreate, a file this call creates is
    // readable and writable by its owner only (mail, spool files).
    modeOwnerOnly = 0x0100,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000
  };
  enum Attribute {
    normal = 0x00,
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    directory = 0x10,
    archive = 0x20
  };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
  static constexpr UINT hFileNull = static_cast<UINT>(-1);

  CFile();
  // Wraps an open descriptor; it is not closed by the destructor.
  explicit CFile(int hFile);
  // Opens or throws CFileException.
  CFile(const char* lpszFileName, UINT nOpenFlags);
  // Closes the file; errors are ignored here (call Close to see them).
  ~CFile() override;

  // modeCreate truncates unless modeNoTruncate is given; without modeCreate
  // the file must exist. A directory cannot be opened (accessDenied).
  virtual BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

  // Returns the bytes read; fewer than nCount only at the end of the file.
  virtual UINT Read(void* lpBuf, UINT nCount);
  // Writes all bytes or throws (diskFull when the device is full).
  virtual void Write(const void* lpBuf, UINT nCount);
  // The new position from the start; a position before the start is badSeek.
  virtual LONG Seek(LONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
  virtual DWORD GetLength() const;
  virtual void SetLength(DWORD dwNewLen);
  virtual DWORD GetPosition() const;
  virtual void Flush();
  // Closes, throwing when the close reports an error.
  virtual void Close();
  // Closes and ignores every error.
  virtual void Abort();

  // The full path given to Open, the name after the last '/', and the name
  // without its extension.
  virtual CString GetFilePath() const { return m_strFileName; }
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual void SetFilePath(const char* lpszNewName) { m_strFileName = lpszNewName; }

  BOOL GetStatus(CFileStatus& rStatus) const;
  // FALSE when nothing exists at the path; directories are reported too.
  static BOOL GetStatus(const char* lpszFileName, CFileStatus& rStatus);
  // Renames a file or directory; fails (accessDenied) when the new name exists.
  static void Rename(const char* lpszOldName, const char* lpszNewName);
  static void Remove(const char* lpszFileName);

  UINT m_hFile;
  BOOL m_bCloseOnDelete;
  CString m_strFileName;

 protected:
  [[noreturn]] void ThrowErrno(int nErrno) const;
};

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)

 public:
  CStdioFile();
  // Opens or throws CFileException; text mode unless typeBinary is given.
  CStdioFile(const char* lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

  // At most nMax - 1 characters, stopping after a LF (kept), then a NUL. Null
  // when the file ended before any character.
  virtual char* ReadString(char* lpsz, UINT nMax);
  // One line without its LF; FALSE only when the file ended before any
  // character (a last line without LF is still returned).
  virtual BOOL ReadString(CString& rString);
  virtual void WriteString(const char* lpsz);

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetLength() const override;
  void SetLength(DWORD dwNewLen) override;
  DWORD GetPosition() const override;
  void Flush() override;
  void Close() override;
  void Abort() override;

  BOOL IsTextMode() const { return m_bText; }

 private:
  int GetRawByte();   // -1 at the end
  int PeekRawByte();  // -1 at the end
  int GetChar();      // text translation applied
  void FlushWrite();
  void DropReadBuffer();
  void PutRaw(const char* p, size_t n);

  BOOL m_bText = TRUE;
  std::string m_readBuf;
  size_t m_readPos = 0;
  std::string m_writeBuf;
};

class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)

 public:
  // An empty file that grows in steps of nGrowBytes.
  explicit CMemFile(UINT nGrowBytes = 1024);
  // A file over the caller's buffer (see Attach).
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  ~CMemFile() override;

  // Uses the caller's buffer, which stays the caller's. With nGrowBytes 0 the
  // file holds the whole buffer and cannot grow; otherwise it starts empty
  // and moves to a block of its own when it outgrows the buffer.
  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  // Hands the block to the caller (free() it when the file allocated it) and
  // leaves the file empty.
  BYTE* Detach();

  BOOL Open(const char*, UINT, CFileException* = nullptr) override { return FALSE; }
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetLength() const override { return m_nFileSize; }
  void SetLength(DWORD dwNewLen) override;
  DWORD GetPosition() const override { return m_nPosition; }
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }

 private:
  void GrowFile(DWORD dwNewLen);

  UINT m_nGrowBytes;
  DWORD m_nPosition = 0;
  DWORD m_nBufferSize = 0;
  DWORD m_nFileSize = 0;
  BYTE* m_lpBuffer = nullptr;
  BOOL m_bAutoDelete = TRUE;
};

// The platform's read-only file attribute, which is the owner's write
// permission here (CFileStatus reports readOnly when it is missing): TRUE
// takes every write permission away, FALSE gives the owner's back. Only a
// regular file is changed, never through a symbolic link. FALSE when the
// file is missing or its mode cannot be changed.
BOOL AfxSetFileReadOnly(const char* lpszFileName, BOOL bReadOnly);
