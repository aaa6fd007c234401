/*
 * Names are kept in arrival order with a flag that Insert clears once a name sorts before the last
 * one; GetAt and Names call Sort, which orders the mutable vector only while that flag is clear.
 */
#include "net/SortedStringList.h"

#include <algorithm>
#include "platform/core/WinTypes.h"

void CSortedStringList::Insert(std::string_view name) {
  // std::string compares its bytes as unsigned char, as strcmp does.
  if (m_bSorted && !m_names.empty() && std::string_view(m_names.back()) > name) m_bSorted = false;
  m_names.emplace_back(name);
}

void CSortedStringList::RemoveAll() {
  // Swapping with an empty vector releases the storage, which clear would keep.
  std::vector<std::string>().swap(m_names);
  m_bSorted = true;
}

void CSortedStringList::Sort() const {
  if (m_bSorted) return;
  std::stable_sort(m_names.begin(), m_names.end());
  m_bSorted = true;
}

const std::string& CSortedStringList::GetAt(int nIndex) const {
  ASSERT(nIndex >= 0 && nIndex < GetCount());
  Sort();
  return m_names[static_cast<size_t>(nIndex)];
}

const std::vector<std::string>& CSortedStringList::Names() const {
  Sort();
  return m_names;
}
