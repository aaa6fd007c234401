/*
 * Sends the network layer's requests to the application through one set of callbacks, held in a
 * function-local static and replaced by SetNetAppHooks. Each Net function calls its callback when
 * one is set, or else gives a fixed answer or does nothing. The exit, expiry, window-destroy and
 * provider-text requests leave a trace when no callback is set.
 */
#include "net/NetHooks.h"

namespace {

CNetAppHooks& Hooks() {
  // Built on first call, so the hooks exist whenever a Net function first runs, whatever the order
  // of static start-up.
  static CNetAppHooks hooks;
  return hooks;
}

}  // namespace

CLoginWait::CLoginWait(CWnd& window) : m_window(window), m_keep(&window) {}

// Replaces the whole set at once, so any hook left empty in the new set falls back to its default.
void SetNetAppHooks(CNetAppHooks hooks) { Hooks() = std::move(hooks); }

BOOL NetIsLoginDialogOpen() { return Hooks().isLoginDialogOpen ? Hooks().isLoginDialogOpen() : FALSE; }
// With no hook the answer is TRUE, so callers go on as if connected rather than waiting.
BOOL NetEnsureConnected() { return Hooks().ensureConnected ? Hooks().ensureConnected() : TRUE; }
BOOL NetWaitForLogin() { return Hooks().waitForLogin ? Hooks().waitForLogin() : TRUE; }
BOOL NetHaveDialer() { return Hooks().haveDialer ? Hooks().haveDialer() : TRUE; }
BOOL NetIsExiting() { return Hooks().isExiting ? Hooks().isExiting() : FALSE; }

void NetSetStatusText(const CString& text) {
  if (Hooks().setStatusText) Hooks().setStatusText(text);
}

CDialer* NetGetDialer() { return Hooks().getDialer ? Hooks().getDialer() : nullptr; }

void NetExitNow() {
  if (Hooks().exitNow) {
    Hooks().exitNow();
  } else {
    TRACE("net: exit requested without an application\n");
  }
}

void NetAccountExpired(DWORD dwTick) {
  if (Hooks().accountExpired) {
    Hooks().accountExpired(dwTick);
  } else {
    TRACE("net: expired account without an application\n");
  }
}

void NetActivateMainWindow() {
  if (Hooks().activateMainWindow) Hooks().activateMainWindow();
}

void NetDestroyMainWindow() {
  if (Hooks().destroyMainWindow) {
    Hooks().destroyMainWindow();
  } else {
    TRACE("net: program end requested without an application\n");
  }
}

void NetShowProviderText(const CString& title, const CString& text) {
  if (Hooks().showProviderText) {
    Hooks().showProviderText(title, text);
  } else {
    TRACE("net: no window for the provider's text\n");
  }
}

void NetSetBrowserHomePage(const CString& url) {
  if (Hooks().setBrowserHomePage) Hooks().setBrowserHomePage(url);
}
