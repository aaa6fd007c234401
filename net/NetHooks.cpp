#include "net/NetHooks.h"

namespace {

CNetAppHooks& Hooks() {
  static CNetAppHooks hooks;
  return hooks;
}

}  // namespace

void SetNetAppHooks(CNetAppHooks hooks) { Hooks() = std::move(hooks); }

BOOL NetIsLoginDialogOpen() { return Hooks().isLoginDialogOpen ? Hooks().isLoginDialogOpen() : FALSE; }
BOOL NetEnsureConnected() { return Hooks().ensureConnected ? Hooks().ensureConnected() : TRUE; }
BOOL NetWaitForLogin() { return Hooks().waitForLogin ? Hooks().waitForLogin() : TRUE; }
BOOL NetHaveDialer() { return Hooks().haveDialer ? Hooks().haveDialer() : TRUE; }
BOOL NetIsExiting() { return Hooks().isExiting ? Hooks().isExiting() : FALSE; }

void NetSetStatusText(const CString& text) {
  if (Hooks().setStatusText) Hooks().setStatusText(text);
}
