#pragma once
// What the network layer asks of the application: whether the login dialog is
// open, whether a dial-up connection exists (and, if not, to bring one about),
// whether the program is exiting, and the main window's status pane. The
// application installs its answers when it starts. Without them (tests,
// tools) no login dialog is open, the network counts as up, the program is not
// exiting, there is no dial-up object and no main window, and status texts,
// provider texts and exit requests go nowhere (with a trace).

#include <functional>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "platform/ui/Wnd.h"

class CDialer;

struct CNetAppHooks {
  // The login dialog exists.
  std::function<BOOL()> isLoginDialogOpen;
  // Opens the login dialog when no dial-up object exists and waits for it
  // (see CLoginWait); TRUE when a dial-up object exists afterwards.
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

  // What the account login asks of the application:
  // the dial-up object (null when there is none);
  std::function<CDialer*()> getDialer;
  // end the program at the next idle time (a refused password);
  std::function<void()> exitNow;
  // end the program five minutes after the tick count given (an expired
  // account);
  std::function<void(DWORD)> accountExpired;
  // bring the main window to the foreground;
  std::function<void()> activateMainWindow;
  // destroy the main window, which ends the program (a refused client);
  std::function<void()> destroyMainWindow;
  // show a provider's text in a modeless read-only text window (plain
  // text, never markup) with the title given;
  std::function<void(const CString& title, const CString& text)> showProviderText;
  // the web browser's home-page setting.
  std::function<void(const CString&)> setBrowserHomePage;
};

void SetNetAppHooks(CNetAppHooks hooks);

// Each asks the installed hook, or answers as without an application.
BOOL NetIsLoginDialogOpen();
BOOL NetEnsureConnected();
BOOL NetWaitForLogin();
BOOL NetHaveDialer();
BOOL NetIsExiting();
void NetSetStatusText(const CString& text);
CDialer* NetGetDialer();
void NetExitNow();
void NetAccountExpired(DWORD dwTick);
void NetActivateMainWindow();
void NetDestroyMainWindow();
void NetShowProviderText(const CString& title, const CString& text);
void NetSetBrowserHomePage(const CString& url);

// Waiting for the login. NetEnsureConnected and NetWaitForLogin, and with
// them every CClient's Connect, Create, Open and CreateListener, may wait
// for the login: the message loop runs until the user has logged in or gone
// on off line and the account service has answered. Any handler runs
// meanwhile and any window may close, the caller's own among them, and with
// it everything it owns (its clients too). So every caller holds a
// CLoginWait on its window across the call and, once it returns, asks
// WindowClosed() before anything else: when it holds, the caller touches
// nothing of the window or of what the window owned, shows nothing and
// starts nothing. The window object itself is freed only once the last
// CLoginWait on it has ended.
class CLoginWait {
 public:
  // The window has its handle.
  explicit CLoginWait(CWnd& window);
  CLoginWait(const CLoginWait&) = delete;
  CLoginWait& operator=(const CLoginWait&) = delete;

  // Destroyed, whether its object is about to go or stays with an owner.
  BOOL WindowClosed() const { return m_window.IsDeletePending() || !m_window.m_hWnd; }

 private:
  CWnd& m_window;
  CWndHandlerScope m_keep;
};
