#pragma once
// Growable arrays with the framework's API: CArray<TYPE>, and CStringArray,
// CObArray, CPtrArray, CByteArray, CWordArray, CDWordArray, CUIntArray.
//
// Indexes are ints from 0. SetSize grows with default (zero) elements and
// shrinks from the end; SetAtGrow and InsertAt past the end grow the array
// first. CObArray and CPtrArray do not own what they point to.

#include <algorithm>
#include <new>
#include <vector>

#include "platform/core/ElementTraits.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  int GetUpperBound() const { return GetSize() - 1; }
  // nGrowBy is a hint for how many elements to add when growing.
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  TYPE GetAt(int nIndex) const {
    ASSERT(Valid(nIndex));
    return m_data[nIndex];
  }
  void SetAt(int nIndex, ARG_TYPE newElement) {
    ASSERT(Valid(nIndex));
    m_data[nIndex] = newElement;
  }
  TYPE& ElementAt(int nIndex) {
    ASSERT(Valid(nIndex));
    return m_data[nIndex];
  }
  const TYPE& ElementAt(int nIndex) const {
    ASSERT(Valid(nIndex));
    return m_data[nIndex];
  }
  TYPE* GetData() { return m_data.data(); }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
  TYPE operator[](int nIndex) const { return GetAt(nIndex); }

  void SetAtGrow(int nIndex, ARG_TYPE newElement);
  // The index of the new element.
  int Add(ARG_TYPE newElement);
  // Appends the other array; returns the index of its first element here.
  int Append(const CArray& src);
  void Copy(const CArray& src);

  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1);
  void InsertAt(int nStartIndex, CArray* pNewArray);
  void RemoveAt(int nIndex, int nCount = 1);

  // Stores the count and the elements; loading replaces the contents.
  void Serialize(CArchive& ar) override;

 protected:
  bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < GetSize(); }
  template <class F>
  static void Guard(F f) {
    try {
      f();
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    }
  }

  std::vector<TYPE> m_data;
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy) {
  ASSERT(nNewSize >= 0);
  if (nNewSize < 0) nNewSize = 0;
  Guard([&] {
    if (nGrowBy > 0 && static_cast<size_t>(nNewSize) > m_data.capacity()) {
      m_data.reserve(
          std::max<size_t>(static_cast<size_t>(nNewSize), m_data.size() + static_cast<size_t>(nGrowBy)));
    }
    m_data.resize(static_cast<size_t>(nNewSize));
  });
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(int nIndex, ARG_TYPE newElement) {
  ASSERT(nIndex >= 0);
  if (nIndex < 0) return;
  TYPE value(newElement);  // newElement may live in this array
  if (nIndex >= GetSize()) SetSize(nIndex + 1);
  m_data[nIndex] = std::move(value);
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Add(ARG_TYPE newElement) {
  int nIndex = GetSize();
  SetAtGrow(nIndex, newElement);
  return nIndex;
}

template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
  int nOldSize = GetSize();
  Guard([&] {
    std::vector<TYPE> copy(src.m_data);
    m_data.insert(m_data.end(), copy.begin(), copy.end());
  });
  return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
  if (&src != this) Guard([&] { m_data = src.m_data; });
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nIndex, ARG_TYPE newElement, int nCount) {
  ASSERT(nIndex >= 0 && nCount > 0);
  if (nIndex < 0 || nCount <= 0) return;
  TYPE value(newElement);
  Guard([&] {
    if (nIndex >= GetSize()) {
      SetSize(nIndex + nCount);
      std::fill(m_data.begin() + nIndex, m_data.end(), value);
    } else {
      m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value);
    }
  });
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(int nStartIndex, CArray* pNewArray) {
  ASSERT(pNewArray != nullptr && nStartIndex >= 0);
  if (pNewArray == nullptr || nStartIndex < 0 || pNewArray->IsEmpty()) return;
  std::vector<TYPE> copy(pNewArray->m_data);
  Guard([&] {
    if (nStartIndex > GetSize()) SetSize(nStartIndex);
    m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
  });
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(int nIndex, int nCount) {
  ASSERT(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize());
  if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
  int nEnd = std::min(GetSize(), nIndex + nCount);
  m_data.erase(m_data.begin() + nIndex, m_data.begin() + nEnd);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(m_data.size()));
    for (TYPE& element : m_data) SerializeElement(ar, element);
    return;
  }
  // Elements are added as they are read, so a count larger than the file
  // holds ends in an archive error, not in a huge allocation.
  DWORD nCount = ar.ReadCount();
  RemoveAll();
  Guard([&] { m_data.reserve(std::min<DWORD>(nCount, 4096)); });
  while (nCount-- > 0) {
    TYPE element{};
    SerializeElement(ar, element);
    Guard([&] { m_data.push_back(std::move(element)); });
  }
}

class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
};

// Holds CObject pointers it does not own.
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};

// Holds pointers it does not own; cannot be archived.
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)

 public:
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)

 public:
  void Serialize(CArchive& ar) override;
};

class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)

 public:
  void Serialize(CArchive& ar) override;
};

class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)

 public:
  void Serialize(CArchive& ar) override;
};

// Cannot be archived (the size of UINT is the platform's).
class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)

 public:
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
