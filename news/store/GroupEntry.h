#pragma once
// CGroupEntry: one group of the news server's all-groups list, which the news
// document keeps sorted by name. The entry's address is the group's identity
// throughout the news windows: tasks, panes and group records hold it, so an
// entry never moves while the list exists.

#include <memory>
#include <string_view>

#include "platform/core/WinTypes.h"

struct CGroupEntry {
  explicit CGroupEntry(std::string_view name);
  CGroupEntry(const CGroupEntry&) = delete;
  CGroupEntry& operator=(const CGroupEntry&) = delete;

  const char* GetName() const { return m_pszName.get(); }
  std::string_view GetNameView() const { return {m_pszName.get(), m_nNameLength}; }

  WORD m_nNameLength;
  // The name, NUL-terminated; owned.
  std::unique_ptr<char[]> m_pszName;
  // Panes that hold the group's headers in memory (CNewsDoc::ReleaseGroup).
  signed char m_nUseCount = 0;
  // 1 while a GROUP task of a news window is queued for the group.
  BYTE m_bTaskPending = 0;
};
