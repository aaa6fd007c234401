/*
 * Thin wrappers over the platform's message boxes, and a helper that centres a window on the
 * screen.
 */
#include "irc/IrcDialogHelpers.h"

#include "irc/IrcText.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

int IrcMessageBox(const char* pszText, UINT nType) { return AfxMessageBox(pszText, nType); }

void IrcTooManyWindows() { AfxMessageBox(IDS_IRC_TOO_MANY_WINDOWS, MB_OK | MB_ICONEXCLAMATION); }

void IrcCenterWindow(CWnd* pWnd) {
  if (!pWnd) return;
  CRect rect;
  pWnd->GetWindowRect(&rect);
  // The window gets half the spare width, e.g. a 600-pixel window on a 1920-pixel screen gets x =
  // 660.
  int x = (GetSystemMetrics(SM_CXSCREEN) - rect.Width()) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - rect.Height()) / 2;
  pWnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
