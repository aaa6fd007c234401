/*
 * Keeps element pointers in a buffer from malloc that Add grows with realloc. The first append
 * allocates grow-step slots and a full buffer doubles. RemoveAll and the destructor free only the
 * buffer, never the elements.
 */
#include "html/ElementArray.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/core/Exceptions.h"

CElementArray::CElementArray() = default;

CElementArray::~CElementArray() { std::free(m_pItems); }

// The grow step is copied, not reset, so the emptied source still sizes its next first buffer by
// its own step.
CElementArray::CElementArray(CElementArray&& other) noexcept
    : m_pItems(std::exchange(other.m_pItems, nullptr)),
      m_nCount(std::exchange(other.m_nCount, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0)),
      m_nGrowStep(other.m_nGrowStep) {}

CElementArray& CElementArray::operator=(CElementArray&& other) noexcept {
  if (this != &other) {
    std::free(m_pItems);
    m_pItems = std::exchange(other.m_pItems, nullptr);
    m_nCount = std::exchange(other.m_nCount, 0);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
    m_nGrowStep = other.m_nGrowStep;
  }
  return *this;
}

int CElementArray::Add(CHtmlElement* pElement) {
  if (m_nCount == m_nCapacity) {
    // Growing by a fixed step would copy the whole list again every few
    // hundred elements; doubling keeps a page of a million elements linear.
    int nNew = m_pItems ? (m_nCapacity <= INT_MAX / 2 ? m_nCapacity * 2 : INT_MAX) : m_nGrowStep;
    // A count already at INT_MAX makes nNew equal to it, and the size check keeps the byte count
    // inside size_t. For example, 200 full slots become 400.
    if (nNew <= m_nCount || static_cast<size_t>(nNew) > SIZE_MAX / sizeof(CHtmlElement*))
      AfxThrowMemoryException();
    auto** pItems = static_cast<CHtmlElement**>(
        std::realloc(m_pItems, static_cast<size_t>(nNew) * sizeof(CHtmlElement*)));
    // A failed realloc leaves the old buffer, and m_pItems is not yet replaced, so the list is
    // unchanged when this throws.
    if (!pItems) AfxThrowMemoryException();
    // realloc leaves the added slots undefined, so they are zeroed from the old capacity up.
    std::memset(pItems + m_nCapacity, 0, static_cast<size_t>(nNew - m_nCapacity) * sizeof(CHtmlElement*));
    m_pItems = pItems;
    m_nCapacity = nNew;
  }
  m_pItems[m_nCount] = pElement;
  return ++m_nCount;
}

CHtmlElement* CElementArray::GetAt(int nIndex) const {
  ASSERT(nIndex >= 0 && nIndex < m_nCount);
  return m_pItems[nIndex];
}

void CElementArray::RemoveAll() {
  std::free(m_pItems);
  m_pItems = nullptr;
  m_nCount = 0;
  m_nCapacity = 0;
}

void CElementArray::SetGrowStep(int nStep) {
  if (!m_pItems && nStep > 0) m_nGrowStep = nStep;
}
