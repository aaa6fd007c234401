#pragma once
// CArchive: the framework's binary serialization format over a CFile.
//
// Integers are little-endian. Strings are a length (one byte below 255; 0xFF
// and a WORD below 0xFFFE; else 0xFF, 0xFFFF and a DWORD) and the bytes
// without terminator; on reading, 0xFF 0xFFFE announces a UTF-16 string whose
// length follows again, converted to 8-bit text. Counts are a WORD, or 0xFFFF
// and a DWORD. Objects carry class tags: 0xFFFF, schema, name length and name
// for the first object of a class; 0x8000|n for a class already seen; n for an
// object already written; 0 for null; numbers from 0x7FFF on as 0x7FFF and a
// DWORD. Classes and objects share one numbering from 1.
//
// Errors: reading past the end, a bad tag, an unknown class or schema raise
// CArchiveException (never a crash; lengths are read in bounded pieces so a
// hostile length cannot exhaust memory). Failures of the file itself raise
// CFileException from the CFile. The archive does not own the file.

#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"

class CDocument;
class CFile;

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  // lpBuf is accepted for the framework's signature; the archive always
  // keeps its own buffer of nBufSize bytes.
  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  // Flushes a storing archive that was not closed; a failure then is traced,
  // not thrown. Call Close to see write errors.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const { return m_nBufCur == m_nBufMax; }
  CFile* GetFile() const { return m_pFile; }

  // The schema of the object being read (valid inside its Serialize, once);
  // (UINT)-1 when none.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  // Raw bytes. Read returns fewer than nMax only at the end of the file.
  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);

  // Writes the buffer to the file (storing), or gives unread buffered bytes
  // back to the file position (loading).
  void Flush();
  // Flushes and detaches from the file; the file stays open.
  void Close();
  // Detaches from the file without flushing; never throws.
  void Abort();

  // Text lines inside an archive. WriteString writes the bytes as they are.
  // ReadString(lpsz, nMax) reads up to nMax characters into a buffer of at
  // least nMax + 1, stopping at LF or CR (a CR swallows the next byte); the
  // line end is not stored. Null when the file ended before any character.
  void WriteString(const char* lpsz);
  char* ReadString(char* lpsz, UINT nMax);
  // One line without its line end; FALSE at the end of the file.
  BOOL ReadString(CString& rString);

  CArchive& operator<<(BYTE by);
  CArchive& operator<<(WORD w);
  CArchive& operator<<(LONG l);    // also int
  CArchive& operator<<(DWORD dw);  // also UINT
  CArchive& operator<<(short s) { return *this << static_cast<WORD>(s); }
  CArchive& operator<<(char ch) { return *this << static_cast<BYTE>(ch); }
  CArchive& operator<<(float f);
  CArchive& operator<<(double d);

  CArchive& operator>>(BYTE& by);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(LONG& l);
  CArchive& operator>>(DWORD& dw);
  CArchive& operator>>(short& s);
  CArchive& operator>>(char& ch);
  CArchive& operator>>(float& f);
  CArchive& operator>>(double& d);

  // Objects. WriteObject writes null, a back-reference or the class tag and
  // the object's Serialize. ReadObject creates the object (the caller owns
  // it; a back-reference returns the earlier object) and checks it against
  // pClassRefRequested when given. An object whose Serialize fails is
  // deleted before the exception leaves ReadObject.
  void WriteObject(const CObject* pOb);
  CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
  void WriteClass(const CRuntimeClass* pClassRef);
  // A class tag. With pObTag null, anything but a class tag is badIndex;
  // otherwise an object tag is returned in *pObTag with a null result.
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void SerializeClass(const CRuntimeClass* pClassRef);
  // Numbers an object as if it had been written or read, so that later
  // references to it become back-references.
  void MapObject(const CObject* pOb);

  DWORD ReadCount();
  void WriteCount(DWORD dwCount);

  CDocument* m_pDocument = nullptr;
  CString m_strFileName;

 private:
  struct LoadEntry {
    CRuntimeClass* pClass = nullptr;  // set for class entries
    UINT nSchema = 0;
    CObject* pObject = nullptr;  // set for object entries
  };

  void FillBuffer(UINT nBytesNeeded);
  void ReadExact(void* lpBuf, UINT nCount);
  void WriteBytes(const void* lpBuf, UINT nCount);
  void CheckMapCount();
  [[noreturn]] void Throw(int cause) const;

  CFile* m_pFile;
  UINT m_nMode;
  UINT m_nObjectSchema = static_cast<UINT>(-1);
  std::vector<BYTE> m_buf;
  UINT m_nBufCur = 0;
  UINT m_nBufMax = 0;
  DWORD m_nMapCount = 1;
  int m_nDepth = 0;
  std::unordered_map<const void*, DWORD> m_storeMap;
  std::vector<LoadEntry> m_loadArray;
};

// Strings as the format stores them (see above).
CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);

CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);

// The length prefix of a string: stored as above; read returns (UINT)-1 for
// the wide-string escape.
void AfxWriteStringLength(CArchive& ar, UINT nLength);
UINT AfxReadStringLength(CArchive& ar);
