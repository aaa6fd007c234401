#pragma once
// Doubly linked lists with the framework's position-based API: CList<TYPE>,
// and CStringList, CObList, CPtrList.
//
// A POSITION names one element and stays valid until that element is
// removed; GetNext/GetPrev return the element at the position and move the
// position on (null past the end), so removing the element just returned is
// safe while iterating:
//
//   POSITION pos = list.GetHeadPosition();
//   while (pos) { POSITION cur = pos; if (Drop(list.GetNext(pos))) list.RemoveAt(cur); }
//
// CObList and CPtrList hold pointers they do not own; RemoveAll does not
// delete the objects.

#include <new>
#include <type_traits>

#include "platform/core/ElementTraits.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(int nBlockSize = 10) { (void)nBlockSize; }
  ~CList() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The list must not be empty.
  TYPE& GetHead() {
    ASSERT(m_pNodeHead);
    return m_pNodeHead->data;
  }
  const TYPE& GetHead() const {
    ASSERT(m_pNodeHead);
    return m_pNodeHead->data;
  }
  TYPE& GetTail() {
    ASSERT(m_pNodeTail);
    return m_pNodeTail->data;
  }
  const TYPE& GetTail() const {
    ASSERT(m_pNodeTail);
    return m_pNodeTail->data;
  }
  TYPE RemoveHead();
  TYPE RemoveTail();

  POSITION AddHead(ARG_TYPE newElement) { return InsertNode(nullptr, m_pNodeHead, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertNode(m_pNodeTail, nullptr, newElement); }
  // Copies the other list's elements to the front / the back.
  void AddHead(CList* pNewList);
  void AddTail(CList* pNewList);
  void RemoveAll();

  POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
  POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
  TYPE& GetNext(POSITION& rPosition) {
    CNode* p = Node(rPosition);
    rPosition = Pos(p->pNext);
    return p->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* p = Node(rPosition);
    rPosition = Pos(p->pNext);
    return p->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* p = Node(rPosition);
    rPosition = Pos(p->pPrev);
    return p->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* p = Node(rPosition);
    rPosition = Pos(p->pPrev);
    return p->data;
  }
  TYPE& GetAt(POSITION position) { return Node(position)->data; }
  const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
  void RemoveAt(POSITION position);

  // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    CNode* p = Node(position);
    return p ? InsertNode(p->pPrev, p, newElement) : AddHead(newElement);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    CNode* p = Node(position);
    return p ? InsertNode(p, p->pNext, newElement) : AddTail(newElement);
  }

  // The first match after startAfter (from the head when null), or null.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
  // The position of the element with index nIndex from 0, or null.
  POSITION FindIndex(int nIndex) const;

  // Stores the count and the elements; loading appends to the list.
  void Serialize(CArchive& ar) override;

 protected:
  static CNode* Node(POSITION pos) { return reinterpret_cast<CNode*>(pos); }
  static POSITION Pos(CNode* p) { return reinterpret_cast<POSITION>(p); }
  POSITION InsertNode(CNode* pPrev, CNode* pNext, ARG_TYPE newElement);

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  int m_nCount = 0;
};

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertNode(CNode* pPrev, CNode* pNext, ARG_TYPE newElement) {
  CNode* p;
  try {
    p = new CNode{pNext, pPrev, TYPE(newElement)};
  } catch (const std::bad_alloc&) {
    AfxThrowMemoryException();
  }
  if (pPrev) {
    pPrev->pNext = p;
  } else {
    m_pNodeHead = p;
  }
  if (pNext) {
    pNext->pPrev = p;
  } else {
    m_pNodeTail = p;
  }
  ++m_nCount;
  return Pos(p);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position) {
  CNode* p = Node(position);
  ASSERT(p != nullptr);
  if (p == nullptr) return;
  if (p->pPrev) {
    p->pPrev->pNext = p->pNext;
  } else {
    m_pNodeHead = p->pNext;
  }
  if (p->pNext) {
    p->pNext->pPrev = p->pPrev;
  } else {
    m_pNodeTail = p->pPrev;
  }
  --m_nCount;
  delete p;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead() {
  ASSERT(m_pNodeHead != nullptr);
  TYPE value = m_pNodeHead->data;
  RemoveAt(Pos(m_pNodeHead));
  return value;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail() {
  ASSERT(m_pNodeTail != nullptr);
  TYPE value = m_pNodeTail->data;
  RemoveAt(Pos(m_pNodeTail));
  return value;
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList) {
  ASSERT(pNewList != nullptr);
  // Walk backwards so the other list keeps its order in front of ours, even
  // when it is this list.
  CNode* pStop = pNewList->m_pNodeHead;
  for (CNode* p = pNewList->m_pNodeTail; p != nullptr; p = (p == pStop ? nullptr : p->pPrev))
    AddHead(p->data);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList) {
  ASSERT(pNewList != nullptr);
  CNode* pStop = pNewList->m_pNodeTail;
  for (CNode* p = pNewList->m_pNodeHead; p != nullptr; p = (p == pStop ? nullptr : p->pNext))
    AddTail(p->data);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll() {
  CNode* p = m_pNodeHead;
  while (p != nullptr) {
    CNode* pNext = p->pNext;
    delete p;
    p = pNext;
  }
  m_pNodeHead = m_pNodeTail = nullptr;
  m_nCount = 0;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const {
  CNode* p = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
  for (; p != nullptr; p = p->pNext) {
    if (CompareElements<TYPE, std::remove_reference_t<ARG_TYPE>>(&p->data, &searchValue)) return Pos(p);
  }
  return nullptr;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
  CNode* p = m_pNodeHead;
  while (nIndex-- > 0) p = p->pNext;
  return Pos(p);
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(m_nCount));
    for (CNode* p = m_pNodeHead; p != nullptr; p = p->pNext) SerializeElement(ar, p->data);
  } else {
    DWORD nNewCount = ar.ReadCount();
    while (nNewCount-- > 0) {
      TYPE newData{};
      SerializeElement(ar, newData);
      AddTail(newData);
    }
  }
}

class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)

 public:
  explicit CStringList(int nBlockSize = 10) : CList(nBlockSize) {}
};

// Holds CObject pointers it does not own.
class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)

 public:
  explicit CObList(int nBlockSize = 10) : CList(nBlockSize) {}
};

// Holds pointers it does not own; cannot be archived.
class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)

 public:
  explicit CPtrList(int nBlockSize = 10) : CList(nBlockSize) {}
  void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};
