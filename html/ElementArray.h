#pragma once
// CElementArray: the growable list of element pointers. It is the view's
// element list, the contents of each table cell and of each page in the
// view's page cache.
//
// It owns its buffer, never the elements: whoever owns the list (the view,
// or the table for its cells) deletes the elements before clearing it.

#include "platform/core/WinTypes.h"

class CHtmlElement;

class CElementArray {
 public:
  // Empty, without a buffer; the grow step is 200.
  CElementArray();
  // Frees the buffer only.
  ~CElementArray();
  CElementArray(const CElementArray&) = delete;
  CElementArray& operator=(const CElementArray&) = delete;
  // Moving hands the buffer over; the source is left empty.
  CElementArray(CElementArray&& other) noexcept;
  CElementArray& operator=(CElementArray&& other) noexcept;

  // Appends the element and returns the new count. The first element
  // allocates grow-step slots; a full buffer doubles, so appending stays
  // cheap at any size. New slots are zero-filled. Throws the framework's
  // memory exception when the buffer cannot grow; the list is unchanged
  // then.
  int Add(CHtmlElement* pElement);
  int GetSize() const { return m_nCount; }
  // No bounds check beyond an assertion: callers stay below the count.
  CHtmlElement* GetAt(int nIndex) const;
  // Frees the buffer; count and capacity 0, the elements untouched.
  void RemoveAll();
  // Slots allocated.
  int GetCapacity() const { return m_nCapacity; }
  // Takes effect only while the list has no buffer; otherwise ignored.
  void SetGrowStep(int nStep);

 private:
  CHtmlElement** m_pItems = nullptr;
  int m_nCount = 0;
  int m_nCapacity = 0;
  int m_nGrowStep = 200;
};
