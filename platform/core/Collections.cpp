/*
 * Registers the collection classes' runtime class information (the serial ones can also be
 * archived) and archives the byte, word and doubleword arrays and the word-to-object map. Each
 * array is stored as a count followed by its elements. On loading, elements are read in pieces of
 * at most kPiece, so a count larger than the file holds runs out of data part way instead of
 * allocating everything up front.
 */
#include "platform/core/Collections.h"

#include <algorithm>

IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)

IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)

IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

namespace {

// Numbers are read a piece at a time, so a count larger than the file holds
// ends in an archive error rather than a huge allocation.
constexpr DWORD kPiece = 16 * 1024;

// Storing writes the count and then each value. Loading replaces the vector's contents and appends
// values piece by piece; a count of 40000 reads pieces of 16384, 16384 and 7232.
template <class T>
void SerializeNumbers(CArchive& ar, std::vector<T>& data) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(data.size()));
    for (T v : data) ar << v;
    return;
  }
  DWORD nCount = ar.ReadCount();
  data.clear();
  while (nCount > 0) {
    DWORD nPiece = std::min(nCount, kPiece);
    for (DWORD i = 0; i < nPiece; ++i) {
      T v;
      ar >> v;
      data.push_back(v);
    }
    nCount -= nPiece;
  }
}

}  // namespace

// Bytes are stored in one Write call. On loading, the buffer grows by one piece at a time and the
// archive reads straight into the new tail.
void CByteArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(m_data.size()));
    ar.Write(m_data.data(), static_cast<UINT>(m_data.size()));
    return;
  }
  DWORD nCount = ar.ReadCount();
  m_data.clear();
  while (nCount > 0) {
    DWORD nPiece = std::min(nCount, kPiece);
    size_t nOld = m_data.size();
    Guard([&] { m_data.resize(nOld + nPiece); });
    // A short read drops only the unfinished piece, keeping the complete pieces read before it,
    // and then throws endOfFile with the archive's file name.
    if (ar.Read(m_data.data() + nOld, nPiece) != nPiece) {
      m_data.resize(nOld);
      AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
    nCount -= nPiece;
  }
}

void CWordArray::Serialize(CArchive& ar) {
  Guard([&] { SerializeNumbers(ar, m_data); });
}

void CDWordArray::Serialize(CArchive& ar) {
  Guard([&] { SerializeNumbers(ar, m_data); });
}

// Pairs are stored in list order from m_pHead. Loading does not clear the map first; each pair
// read goes through SetAt.
void CMapWordToOb::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(GetCount()));
    for (CAssoc* p = m_pHead; p != nullptr; p = p->pNext) ar << p->key << p->value;
    return;
  }
  DWORD nNewCount = ar.ReadCount();
  // The post-decrement tests the count before it drops, so the loop runs exactly nNewCount times,
  // and a count of 0 reads nothing.
  while (nNewCount-- > 0) {
    WORD wKey;
    CObject* pValue;
    ar >> wKey >> pValue;
    SetAt(wKey, pValue);
  }
}
