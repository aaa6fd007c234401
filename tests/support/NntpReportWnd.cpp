/*
 * A message-only window that turns news messages into callbacks, so a test can watch an NNTP
 * client without its news window.
 */
#include "tests/support/NntpReportWnd.h"

#include "net/NntpMessages.h"

CNntpReportWnd::CNntpReportWnd() {
  CreateEx(0, nullptr, "news", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
}

CNntpReportWnd::~CNntpReportWnd() { DestroyWindow(); }

LRESULT CNntpReportWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NEWS_STATUS) {
    if (onStatus) onStatus(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    return 0;
  }
  // Messages outside the status-to-group-selected range go to the base window; inside it, lParam
  // is read as a CNntpReport.
  if (message < WM_NEWS_STATUS || message > WM_NEWS_GROUP_SELECTED)
    return CWnd::WindowProc(message, wParam, lParam);
  if (onReport) onReport(message, reinterpret_cast<CNntpReport*>(lParam)->pData);
  return 0;
}
