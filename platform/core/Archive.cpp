/*
 * Buffers binary serialization over a CFile: every primitive write goes through WriteBytes into
 * m_buf and reaches the file on Flush, and every primitive read comes through ReadExact, which
 * refills m_buf with FillBuffer or falls back to Read. WriteObject and WriteClass number classes
 * and objects in m_storeMap as they first appear, sharing m_nMapCount from 1. ReadClass and
 * ReadObject rebuild the same numbering in m_loadArray, so a file must be read back in exactly the
 * order it was written. The schema of the object being read reaches its Serialize through
 * m_nObjectSchema.
 */
#include "platform/core/Archive.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/Exceptions.h"
#include "platform/core/File.h"

namespace {

constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
// The class flag widened to a DWORD; ReadClass moves the 0x8000 bit of a small tag here so both
// tag forms are tested alike.
constexpr DWORD kBigClassTag = 0x80000000;
constexpr WORD kBigObjectTag = 0x7FFF;
// Once m_nMapCount reaches this value, CheckMapCount refuses further numbering with badIndex.
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;

// Nesting of objects inside objects being read; a hostile file could
// otherwise recurse until the stack runs out.
constexpr int kMaxReadDepth = 1000;

// Byte 0 is least significant: bytes 0x34 0x12 give the WORD 0x1234. Each byte is widened to T
// before shifting, so the shift by 56 for a uint64_t is done in 64 bits.
template <class T>
T FromLittleEndian(const BYTE* p) {
  T v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return v;
}

template <class T>
void ToLittleEndian(T v, BYTE* p) {
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The 8-bit code of a UTF-16 unit as the system's Windows-1252 text has it;
// '?' for what that code page cannot show.
char NarrowChar(WORD wch) {
  // Codes below 0x80 and from 0xA0 to 0xFF are equal in both; only 0x80 to 0x9F needs the table
  // below, whose slot i holds the unit for byte 0x80 + i.
  if (wch < 0x80 || (wch >= 0xA0 && wch <= 0xFF)) return static_cast<char>(wch);
  static const WORD kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == wch && wch != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

// Buffer sizes below 128 are raised to 128. The empty entry at index 0 lets stream number n index
// m_loadArray[n] directly, and makes tag 0 read back as null in ReadObject.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*) : m_pFile(pFile), m_nMode(nMode) {
  ASSERT(pFile != nullptr);
  if (nBufSize < 128) nBufSize = 128;
  m_buf.resize(static_cast<size_t>(nBufSize));
  m_loadArray.emplace_back();  // number 0 is the null reference
  if (pFile != nullptr) m_strFileName = pFile->GetFilePath();
}

// Nothing is flushed after Close or Abort, or when the mode forbids it. Close can throw a
// CException* from the file; it must not leave a destructor, so it is traced, deleted and the file
// detached.
CArchive::~CArchive() {
  if (m_pFile == nullptr || (m_nMode & bNoFlushOnDelete) != 0) return;
  try {
    Close();
  } catch (CException* e) {
    TRACE("Archive %s: error while closing in the destructor\n", m_strFileName.c_str());
    e->Delete();
    m_pFile = nullptr;
  }
}

// The schema can be taken once: the call resets it to (UINT)-1, so a second call in the same
// Serialize sees none.
UINT CArchive::GetObjectSchema() {
  UINT nResult = m_nObjectSchema;
  m_nObjectSchema = static_cast<UINT>(-1);
  return nResult;
}

void CArchive::Throw(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

// Moves the unread tail to the front, then reads until at least nBytesNeeded bytes are buffered; a
// zero-byte file read throws endOfFile. Example: 4096-byte buffer, m_nBufCur 4094, m_nBufMax 4096,
// 4 needed: the 2 unread bytes move to offsets 0 and 1 and the file fills the remaining 4094.
void CArchive::FillBuffer(UINT nBytesNeeded) {
  ASSERT(IsLoading());
  UINT nUnused = m_nBufMax - m_nBufCur;
  if (nUnused > 0 && m_nBufCur > 0) std::memmove(m_buf.data(), m_buf.data() + m_nBufCur, nUnused);
  m_nBufCur = 0;
  m_nBufMax = nUnused;
  while (m_nBufMax < nBytesNeeded) {
    UINT nRead = m_pFile->Read(m_buf.data() + m_nBufMax, static_cast<UINT>(m_buf.size()) - m_nBufMax);
    if (nRead == 0) Throw(CArchiveException::endOfFile);
    m_nBufMax += nRead;
  }
}

// Serves buffered bytes first. A remainder at least as large as the buffer is read straight into
// lpBuf; a smaller one refills the buffer and leaves the surplus buffered for the next read. A
// zero-byte file read ends the loop, so a short result means end of file and nothing is thrown.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (m_pFile == nullptr) Throw(CArchiveException::generic);
  if (!IsLoading()) Throw(CArchiveException::writeOnly);
  BYTE* pOut = static_cast<BYTE*>(lpBuf);
  UINT nDone = std::min(nMax, m_nBufMax - m_nBufCur);
  std::memcpy(pOut, m_buf.data() + m_nBufCur, nDone);
  m_nBufCur += nDone;
  while (nDone < nMax) {
    UINT nLeft = nMax - nDone;
    if (nLeft >= m_buf.size()) {
      UINT nRead = m_pFile->Read(pOut + nDone, nLeft);
      if (nRead == 0) break;
      nDone += nRead;
      continue;
    }
    m_nBufCur = 0;
    m_nBufMax = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
    if (m_nBufMax == 0) break;
    UINT nCopy = std::min(nLeft, m_nBufMax);
    std::memcpy(pOut + nDone, m_buf.data(), nCopy);
    m_nBufCur = nCopy;
    nDone += nCopy;
  }
  return nDone;
}

// Counts that fit the buffer are refilled and copied from it; longer ones go through Read, and a
// short result becomes endOfFile, so primitive reads either get all their bytes or throw.
void CArchive::ReadExact(void* lpBuf, UINT nCount) {
  if (m_pFile == nullptr) Throw(CArchiveException::generic);
  if (!IsLoading()) Throw(CArchiveException::writeOnly);
  if (m_nBufMax - m_nBufCur < nCount && nCount <= m_buf.size()) FillBuffer(nCount);
  if (m_nBufMax - m_nBufCur >= nCount) {
    std::memcpy(lpBuf, m_buf.data() + m_nBufCur, nCount);
    m_nBufCur += nCount;
    return;
  }
  if (Read(lpBuf, nCount) != nCount) Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (m_pFile == nullptr) Throw(CArchiveException::generic);
  if (IsLoading()) Throw(CArchiveException::readOnly);
  WriteBytes(lpBuf, nMax);
}

// While storing, m_nBufMax is the fill level. A full buffer is flushed before copying: 10000 bytes
// with a 4096-byte buffer cause two flushes and leave 1808 bytes buffered.
void CArchive::WriteBytes(const void* lpBuf, UINT nCount) {
  const BYTE* p = static_cast<const BYTE*>(lpBuf);
  while (nCount > 0) {
    if (m_nBufMax == m_buf.size()) Flush();
    UINT nCopy = std::min(nCount, static_cast<UINT>(m_buf.size()) - m_nBufMax);
    std::memcpy(m_buf.data() + m_nBufMax, p, nCopy);
    m_nBufMax += nCopy;
    p += nCopy;
    nCount -= nCopy;
  }
}

void CArchive::Flush() {
  if (m_pFile == nullptr) return;
  if (IsLoading()) {
    // Give unread bytes back so the file position is where the archive stopped.
    if (m_nBufMax != m_nBufCur) m_pFile->Seek(-static_cast<LONG>(m_nBufMax - m_nBufCur), CFile::current);
    m_nBufCur = m_nBufMax = 0;
    return;
  }
  if (m_nBufMax > 0) {
    // The level is cleared before the file write, so if Write throws, a later Flush, such as the
    // destructor's, does not write the same bytes again.
    UINT n = m_nBufMax;
    m_nBufMax = 0;
    m_pFile->Write(m_buf.data(), n);
  }
}

// The file stays open and the caller's; a second Close does nothing because m_pFile is null.
void CArchive::Close() {
  if (m_pFile == nullptr) return;
  Flush();
  m_pFile = nullptr;
}

void CArchive::Abort() {
  m_pFile = nullptr;
  m_nBufCur = m_nBufMax = 0;
}

void CArchive::WriteString(const char* lpsz) {
  if (lpsz != nullptr) Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

// Stops at nMax characters without consuming the line end, so the rest of a long line comes with
// the next call. After a CR the next byte is consumed whatever it is. Example: "ab\r\ncd" gives
// "ab", then "cd", then null.
char* CArchive::ReadString(char* lpsz, UINT nMax) {
  UINT nRead = 0;
  try {
    while (nRead < nMax) {
      BYTE ch = 0;
      *this >> ch;
      if (ch == '\n' || ch == '\r') {
        if (ch == '\r') *this >> ch;
        break;
      }
      lpsz[nRead++] = static_cast<char>(ch);
    }
  } catch (CArchiveException* e) {
    if (e->m_cause != CArchiveException::endOfFile) throw;
    e->Delete();
    if (nRead == 0) return nullptr;
  }
  lpsz[nRead] = '\0';
  return lpsz;
}

// bAny is set by the first byte read, so an empty line returns TRUE with an empty string while a
// call at end of file returns FALSE; this form has no length limit.
BOOL CArchive::ReadString(CString& rString) {
  std::string line;
  bool bAny = false;
  try {
    for (;;) {
      BYTE ch = 0;
      *this >> ch;
      bAny = true;
      if (ch == '\n') break;
      if (ch == '\r') {
        *this >> ch;
        break;
      }
      line += static_cast<char>(ch);
    }
  } catch (CArchiveException* e) {
    if (e->m_cause != CArchiveException::endOfFile) throw;
    e->Delete();
  }
  rString = CString(std::move(line));
  return bAny;
}

CArchive& CArchive::operator<<(BYTE by) {
  Write(&by, 1);
  return *this;
}

CArchive& CArchive::operator<<(WORD w) {
  BYTE b[2];
  ToLittleEndian(w, b);
  Write(b, 2);
  return *this;
}

CArchive& CArchive::operator<<(LONG l) { return *this << static_cast<DWORD>(l); }

CArchive& CArchive::operator<<(DWORD dw) {
  BYTE b[4];
  ToLittleEndian(dw, b);
  Write(b, 4);
  return *this;
}

CArchive& CArchive::operator<<(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return *this << static_cast<DWORD>(bits);
}

CArchive& CArchive::operator<<(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  BYTE b[8];
  ToLittleEndian(bits, b);
  Write(b, 8);
  return *this;
}

CArchive& CArchive::operator>>(BYTE& by) {
  ReadExact(&by, 1);
  return *this;
}

CArchive& CArchive::operator>>(WORD& w) {
  BYTE b[2];
  ReadExact(b, 2);
  w = FromLittleEndian<WORD>(b);
  return *this;
}

CArchive& CArchive::operator>>(LONG& l) {
  DWORD dw;
  *this >> dw;
  l = static_cast<LONG>(dw);
  return *this;
}

CArchive& CArchive::operator>>(DWORD& dw) {
  BYTE b[4];
  ReadExact(b, 4);
  dw = FromLittleEndian<DWORD>(b);
  return *this;
}

CArchive& CArchive::operator>>(short& s) {
  WORD w;
  *this >> w;
  s = static_cast<short>(w);
  return *this;
}

CArchive& CArchive::operator>>(char& ch) {
  BYTE by;
  *this >> by;
  ch = static_cast<char>(by);
  return *this;
}

CArchive& CArchive::operator>>(float& f) {
  DWORD bits;
  *this >> bits;
  std::memcpy(&f, &bits, 4);
  return *this;
}

CArchive& CArchive::operator>>(double& d) {
  BYTE b[8];
  ReadExact(b, 8);
  uint64_t bits = FromLittleEndian<uint64_t>(b);
  std::memcpy(&d, &bits, 8);
  return *this;
}

DWORD CArchive::ReadCount() {
  WORD wCount;
  *this >> wCount;
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount;
  *this >> dwCount;
  return dwCount;
}

// Counts from 0xFFFF up take the escape, since a plain 0xFFFF would read as it: 70000 is written
// FF FF 70 11 01 00.
void CArchive::WriteCount(DWORD dwCount) {
  if (dwCount < 0xFFFF) {
    *this << static_cast<WORD>(dwCount);
  } else {
    *this << static_cast<WORD>(0xFFFF) << dwCount;
  }
}

void CArchive::CheckMapCount() {
  if (m_nMapCount >= kMaxMapCount) Throw(CArchiveException::badIndex);
}

// Storing ignores an object already numbered, while loading appends an entry on every call, so
// both sides must map the same objects in the same order.
void CArchive::MapObject(const CObject* pOb) {
  if (pOb == nullptr) return;
  CheckMapCount();
  if (IsStoring()) {
    if (m_storeMap.emplace(pOb, m_nMapCount).second) ++m_nMapCount;
  } else {
    LoadEntry entry;
    entry.pObject = const_cast<CObject*>(pOb);
    m_loadArray.push_back(entry);
    ++m_nMapCount;
  }
}

// Example: the first object of a class writes 0xFFFF and its Store data (class becomes 1, object
// 2); the next object of that class writes 0x8001 and becomes 3; another reference to the first
// object writes the WORD 2.
void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  ASSERT(pClassRef != nullptr && pClassRef->m_wSchema != 0xFFFF);
  if (IsLoading()) Throw(CArchiveException::readOnly);
  auto it = m_storeMap.find(pClassRef);
  if (it != m_storeMap.end()) {
    DWORD nClassIndex = it->second;
    if (nClassIndex < kBigObjectTag) {
      *this << static_cast<WORD>(kClassTag | nClassIndex);
    } else {
      *this << kBigObjectTag << (kBigClassTag | nClassIndex);
    }
    return;
  }
  CheckMapCount();
  *this << kNewClassTag;
  pClassRef->Store(*this);
  m_storeMap.emplace(pClassRef, m_nMapCount++);
}

void CArchive::WriteObject(const CObject* pOb) {
  if (IsLoading()) Throw(CArchiveException::readOnly);
  if (pOb == nullptr) {
    *this << kNullTag;
    return;
  }
  auto it = m_storeMap.find(pOb);
  if (it != m_storeMap.end()) {
    DWORD nObIndex = it->second;
    if (nObIndex < kBigObjectTag) {
      *this << static_cast<WORD>(nObIndex);
    } else {
      *this << kBigObjectTag << nObIndex;
    }
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  CheckMapCount();
  // The object is numbered before its Serialize runs, so a pointer back to it from its own data is
  // written as a back-reference; ReadObject numbers at the same point.
  m_storeMap.emplace(pOb, m_nMapCount++);
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (!IsLoading()) Throw(CArchiveException::writeOnly);
  if (pClassRefRequested != nullptr) AfxRegisterRuntimeClass(const_cast<CRuntimeClass*>(pClassRefRequested));

  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  if (wTag == kBigObjectTag) {
    *this >> obTag;
  } else {
    // 0x8003 becomes 0x80000003 and 0x0005 stays 5; 0xFFFF also carries the bit and is taken as a
    // class tag below.
    obTag = (static_cast<DWORD>(wTag & kClassTag) << 16) | (wTag & ~kClassTag);
  }
  // An object tag: ReadObject passes pObTag to receive it, while a caller wanting only a class
  // gets badIndex.
  if ((obTag & kBigClassTag) == 0) {
    if (pObTag == nullptr) Throw(CArchiveException::badIndex);
    *pObTag = obTag;
    return nullptr;
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == kNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    if (pClassRef == nullptr || pClassRef->m_wSchema == 0xFFFF) Throw(CArchiveException::badClass);
    // A schema differing from the class's own is accepted only when the class carries
    // VERSIONABLE_SCHEMA; its Serialize then receives the file's schema rather than its own.
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
      if ((pClassRef->m_wSchema & VERSIONABLE_SCHEMA) == 0) Throw(CArchiveException::badSchema);
    }
    CheckMapCount();
    LoadEntry entry;
    entry.pClass = pClassRef;
    entry.nSchema = nSchema;
    m_loadArray.push_back(entry);
    ++m_nMapCount;
  } else {
    DWORD nClassIndex = obTag & ~kBigClassTag;
    // The index must name an existing class entry; 0, a number past the end, or an object's number
    // is badIndex.
    if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || m_loadArray[nClassIndex].pClass == nullptr) {
      Throw(CArchiveException::badIndex);
    }
    pClassRef = m_loadArray[nClassIndex].pClass;
    nSchema = m_loadArray[nClassIndex].nSchema;
  }

  if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested)) {
    Throw(CArchiveException::badClass);
  }
  if (pSchema != nullptr) {
    *pSchema = nSchema;
  } else {
    m_nObjectSchema = nSchema;
  }
  return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  UINT nSchema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
  if (pClassRef == nullptr) {
    // Tag 0 lands on the empty entry at index 0 and yields null; any other index must name an
    // object, not a class.
    if (obTag >= m_loadArray.size()) Throw(CArchiveException::badIndex);
    const LoadEntry& entry = m_loadArray[obTag];
    if (entry.pClass != nullptr) Throw(CArchiveException::badIndex);
    CObject* pOb = entry.pObject;
    if (pOb != nullptr && pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested)) {
      Throw(CArchiveException::badClass);
    }
    return pOb;
  }

  if (m_nDepth >= kMaxReadDepth) Throw(CArchiveException::generic);
  CheckMapCount();
  CObject* pOb = pClassRef->CreateObject();
  if (pOb == nullptr) AfxThrowMemoryException();
  // The entry goes in before Serialize, so back-references from inside the object's own data find
  // it.
  size_t nIndex = m_loadArray.size();
  LoadEntry entry;
  entry.pObject = pOb;
  try {
    m_loadArray.push_back(entry);
  } catch (const std::bad_alloc&) {
    delete pOb;
    AfxThrowMemoryException();
  }
  ++m_nMapCount;

  // The outer schema is saved and restored so nested ReadObject calls inside Serialize do not
  // leave theirs behind for the outer object.
  UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  ++m_nDepth;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    --m_nDepth;
    // The half-read object is ours alone: nothing outside holds it yet.
    m_loadArray[nIndex].pObject = nullptr;
    delete pOb;
    throw;
  }
  --m_nDepth;
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring()) {
    WriteClass(pClassRef);
  } else {
    ReadClass(pClassRef);
  }
}

// Lengths from 0xFFFE up need the DWORD form because the WORD values 0xFFFE and 0xFFFF are
// escapes. Example: 300 is written FF 2C 01.
void AfxWriteStringLength(CArchive& ar, UINT nLength) {
  if (nLength < 255) {
    ar << static_cast<BYTE>(nLength);
  } else if (nLength < 0xFFFE) {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLength);
  } else {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(nLength);
  }
}

UINT AfxReadStringLength(CArchive& ar) {
  BYTE bLen;
  ar >> bLen;
  if (bLen < 0xFF) return bLen;
  WORD wLen;
  ar >> wLen;
  if (wLen == 0xFFFE) return static_cast<UINT>(-1);
  if (wLen < 0xFFFF) return wLen;
  DWORD dwLen;
  ar >> dwLen;
  return dwLen;
}

CArchive& operator<<(CArchive& ar, const CString& string) {
  AfxWriteStringLength(ar, static_cast<UINT>(string.GetLength()));
  ar.Write(string.c_str(), static_cast<UINT>(string.GetLength()));
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& string) {
  UINT nLen = AfxReadStringLength(ar);
  bool bWide = false;
  if (nLen == static_cast<UINT>(-1)) {
    bWide = true;
    nLen = AfxReadStringLength(ar);
    if (nLen == static_cast<UINT>(-1)) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  }
  // Read in bounded pieces: memory grows only with bytes actually present.
  std::string bytes;
  // In the wide form the length counts UTF-16 units, so the byte count is doubled in 64 bits,
  // where 0xFFFFFFFF units cannot overflow.
  unsigned long long nBytes = bWide ? 2ull * nLen : nLen;
  BYTE piece[4096];
  bool bAfterHigh = false;
  try {
    while (nBytes > 0) {
      // The byte count is even in the wide form and the piece size is even, so no unit is split
      // between pieces; bAfterHigh carries a pending high surrogate into the next piece.
      UINT nChunk = static_cast<UINT>(std::min<unsigned long long>(nBytes, sizeof(piece)));
      if (ar.Read(piece, nChunk) != nChunk)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
      if (bWide) {
        for (UINT i = 0; i + 1 < nChunk; i += 2) {
          WORD wch = static_cast<WORD>(piece[i] | (piece[i + 1] << 8));
          // A surrogate pair is one character: one '?'.
          bool bLow = wch >= 0xDC00 && wch <= 0xDFFF;
          if (!(bLow && bAfterHigh)) bytes += NarrowChar(wch);
          bAfterHigh = wch >= 0xD800 && wch <= 0xDBFF;
        }
      } else {
        bytes.append(reinterpret_cast<const char*>(piece), nChunk);
      }
      nBytes -= nChunk;
    }
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  }
  string = CString(std::move(bytes));
  return ar;
}

CArchive& operator<<(CArchive& ar, const CObject* pOb) {
  ar.WriteObject(pOb);
  return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}
