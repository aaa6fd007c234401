/*
 * Builds a group entry by copying the name into an owned, NUL-terminated buffer.
 */
#include "news/store/GroupEntry.h"

#include <cstring>

CGroupEntry::CGroupEntry(std::string_view name)
    : m_nNameLength(static_cast<WORD>(name.size())), m_pszName(new char[name.size() + 1]) {
  std::memcpy(m_pszName.get(), name.data(), name.size());
  m_pszName[name.size()] = '\0';
}
