#pragma once
// Hash maps with the framework's API: CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>,
// and CMapStringToOb, CMapStringToPtr, CMapStringToString, CMapPtrToPtr,
// CMapWordToOb, CMapWordToPtr. String keys compare with case.
//
// Iteration (GetStartPosition / GetNextAssoc) runs in insertion order;
// replacing the value of a key keeps its place. The hash table size given to
// InitHashTable is only a hint: lookups stay fast at any size. Removing the
// entry just returned by GetNextAssoc is safe while iterating. Maps of
// CObject or other pointers do not own what they point to.

#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/core/ElementTraits.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

// The lookup form of a key: string keys are looked up by their bytes, so a
// const char* key needs no copy.
inline std::string_view AfxMapIndexKey(const CString& key) { return key.view(); }
inline std::string_view AfxMapIndexKey(const char* key) {
  return key ? std::string_view(key) : std::string_view();
}
template <class KEY>
const KEY& AfxMapIndexKey(const KEY& key) {
  return key;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  struct CAssoc {
    CAssoc* pNext;
    CAssoc* pPrev;
    KEY key;
    VALUE value;
  };
  using IndexKey = std::decay_t<decltype(AfxMapIndexKey(std::declval<const KEY&>()))>;

 public:
  explicit CMap(int nBlockSize = 10) { (void)nBlockSize; }
  ~CMap() override { RemoveAll(); }

  int GetCount() const { return static_cast<int>(m_index.size()); }
  int GetSize() const { return GetCount(); }
  BOOL IsEmpty() const { return m_index.empty(); }

  // Copies the value into rValue; FALSE (rValue untouched) when absent.
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    const CAssoc* p = Find(key);
    if (p == nullptr) return FALSE;
    rValue = p->value;
    return TRUE;
  }
  // The value of key, added with a default (zero) value when absent.
  VALUE& operator[](ARG_KEY key);
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key);
  void RemoveAll();

  POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(m_pHead); }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    const CAssoc* p = reinterpret_cast<const CAssoc*>(rNextPosition);
    ASSERT(p != nullptr);
    rKey = p->key;
    rValue = p->value;
    rNextPosition = reinterpret_cast<POSITION>(p->pNext);
  }

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
    (void)bAllocNow;
    m_nHashTableSize = hashSize;
    m_index.reserve(hashSize);
  }

  // Stores the count and each key and value; loading adds to the map.
  void Serialize(CArchive& ar) override;

 protected:
  const CAssoc* Find(ARG_KEY key) const {
    auto it = m_index.find(AfxMapIndexKey(key));
    return it == m_index.end() ? nullptr : it->second;
  }

  std::unordered_map<IndexKey, CAssoc*> m_index;
  CAssoc* m_pHead = nullptr;
  CAssoc* m_pTail = nullptr;
  UINT m_nHashTableSize = 17;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key) {
  if (const CAssoc* p = Find(key)) return const_cast<CAssoc*>(p)->value;
  try {
    CAssoc* p = new CAssoc{nullptr, m_pTail, KEY(key), VALUE()};
    try {
      m_index.emplace(AfxMapIndexKey(p->key), p);
    } catch (...) {
      delete p;
      throw;
    }
    if (m_pTail) {
      m_pTail->pNext = p;
    } else {
      m_pHead = p;
    }
    m_pTail = p;
    return p->value;
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key) {
  auto it = m_index.find(AfxMapIndexKey(key));
  if (it == m_index.end()) return FALSE;
  CAssoc* p = it->second;
  m_index.erase(it);
  if (p->pPrev) {
    p->pPrev->pNext = p->pNext;
  } else {
    m_pHead = p->pNext;
  }
  if (p->pNext) {
    p->pNext->pPrev = p->pPrev;
  } else {
    m_pTail = p->pPrev;
  }
  delete p;
  return TRUE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
  m_index.clear();
  CAssoc* p = m_pHead;
  while (p != nullptr) {
    CAssoc* pNext = p->pNext;
    delete p;
    p = pNext;
  }
  m_pHead = m_pTail = nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(GetCount()));
    for (CAssoc* p = m_pHead; p != nullptr; p = p->pNext) {
      SerializeElement(ar, p->key);
      SerializeElement(ar, p->value);
    }
    return;
  }
  DWORD nNewCount = ar.ReadCount();
  while (nNewCount-- > 0) {
    KEY newKey{};
    VALUE newValue{};
    SerializeElement(ar, newKey);
    SerializeElement(ar, newValue);
    SetAt(newKey, newValue);
  }
}

class CMapStringToOb : public CMap<CString, const char*, CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)

 public:
  explicit CMapStringToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapStringToString : public CMap<CString, const char*, CString, const char*> {
  DECLARE_SERIAL(CMapStringToString)

 public:
  explicit CMapStringToString(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_SERIAL(CMapWordToOb)

 public:
  explicit CMapWordToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override;
};

// The pointer maps cannot be archived.
class CMapStringToPtr : public CMap<CString, const char*, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)

 public:
  explicit CMapStringToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)

 public:
  explicit CMapPtrToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)

 public:
  explicit CMapWordToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
