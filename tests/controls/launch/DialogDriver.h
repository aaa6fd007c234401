#pragma once
// Acting on a dialog that comes up (a modal one, from the loop it runs), as
// the user would.

#include <functional>

#include "platform/core/MessageQueue.h"
#include "platform/ui/Dialog.h"

namespace launchtest {

inline std::function<bool(CWnd&)>& PendingAction() {
  static std::function<bool(CWnd&)> action;
  return action;
}

inline void CheckForDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND hActive = ::GetActiveWindow();
  CWnd* pWnd = hActive ? CWnd::FromHandle(hActive) : nullptr;
  if (!pWnd || !dynamic_cast<CDialog*>(pWnd) || !pWnd->IsWindowVisible() || !PendingAction()) return;
  // The action may wait for the next dialog: it then sets an action and a
  // timer of its own.
  std::function<bool(CWnd&)> action = std::move(PendingAction());
  PendingAction() = nullptr;
  KillTimer(nullptr, id);
  if (!action(*pWnd)) {
    PendingAction() = std::move(action);
    SetTimer(nullptr, 0, 20, CheckForDialog);
  }
}

// Runs action on the next dialog of class T that becomes active.
template <class T>
void WhenDialogShows(std::function<void(T&)> action) {
  PendingAction() = [action](CWnd& wnd) {
    auto* pDlg = dynamic_cast<T*>(&wnd);
    if (!pDlg) return false;
    action(*pDlg);
    return true;
  };
  SetTimer(nullptr, 0, 20, CheckForDialog);
}

inline void Click(CWnd& dlg, int nID) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0); }

}  // namespace launchtest
