#pragma once
// What the network layer asks of the application: whether the login dialog is
// open, whether a dial-up connection exists (and, if not, to bring one about),
// whether the program is exiting, and the main window's status pane. The
// application installs its answers when it starts. Without them (tests,
// tools) no login dialog is open, the network counts as up, the program is not
// exiting and status texts go nowhere.

#include <functional>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

struct CNetAppHooks {
  // The login dialog exists.
  std::function<BOOL()> isLoginDialogOpen;
  // Opens the login dialog when no dial-up object exists and waits for it;
  // TRUE when a dial-up object exists afterwards.
  std::function<BOOL()> ensureConnected;
  // As ensureConnected, for a listener: opens the login dialog if it is not
  // open and runs a nested loop until it has gone.
  std::function<BOOL()> waitForLogin;
  // A dial-up object exists.
  std::function<BOOL()> haveDialer;
  // The application is shutting down.
  std::function<BOOL()> isExiting;
  // Pane 0 of the main window's status bar.
  std::function<void(const CString&)> setStatusText;
};

void SetNetAppHooks(CNetAppHooks hooks);

// Each asks the installed hook, or answers as without an application.
BOOL NetIsLoginDialogOpen();
BOOL NetEnsureConnected();
BOOL NetWaitForLogin();
BOOL NetHaveDialer();
BOOL NetIsExiting();
void NetSetStatusText(const CString& text);
