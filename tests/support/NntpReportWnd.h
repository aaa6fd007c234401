#pragma once
// A hidden window that plays the news window's part for an NNTP client: each
// report (net/NntpMessages.h) goes to onReport with its message and data,
// while the client waits. Status texts go to onStatus when one is set.
// Programs that use it link the network library.

#include <functional>

#include "platform/ui/Wnd.h"

class CNntpReportWnd : public CWnd {
 public:
  CNntpReportWnd();
  ~CNntpReportWnd() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::function<void(UINT nMessage, void* pData)> onReport;
  std::function<void(int nPane, const char* pszText)> onStatus;
};
