/*
 * Provides the shared fixture and helpers for the settings tests. SetUp points WENDARO_HOME and
 * XDG_RUNTIME_DIR at temporary directories, sets the program's path and version globals, loads a
 * network API and installs a message box script. TearDown undoes these steps. StartService runs
 * the account server and routes kAuthPort to it. NotifyWnd records the messages posted to it, and
 * WhenWindowShows runs an action once a visible active window has the given caption.
 */
#include "tests/net/settings/SettingsTestSupport.h"

#include <cstdlib>

#include "net/AuthClient.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "shell/Globals.h"

namespace settingstest {

NotifyWnd::NotifyWnd() { CreateEx(0, nullptr, "Notify", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr); }

LRESULT NotifyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages from WM_USER up to 0x7FFF are recorded with their wParam and answered with 0; the
  // others get the default handling.
  if (message >= WM_USER && message < 0x8000) {
    received.emplace_back(message, wParam);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void SettingsTest::SetUp() {
  ::setenv("WENDARO_HOME", home.Path().c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  AfxReloadRegistry();
  g_ExeDir = CString(home.Path() + "/");
  g_DataDir = g_ExeDir;
  g_ProfileFile = CString(home.File("pavlune.ini"));
  g_ClientVersion = "4.0";
  g_AuthHost = "127.0.0.1";
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
}

void SettingsTest::TearDown() {
  if (server) server->Stop();
  portMap.reset();
  SetNetAppHooks({});
  delete g_pNetApi;
  g_pNetApi = nullptr;
  script.reset();
  AfxFlushProfileCache();
  ::unsetenv("WENDARO_HOME");
  ::unsetenv("XDG_RUNTIME_DIR");
}

void SettingsTest::StartService(const testsupport::AccountServerConfig& config) {
  server = std::make_unique<testsupport::AccountServer>(config);
  ASSERT_TRUE(server->Listening());
  server->Start();
  // The old guard is dropped first, so only one port mapping is installed at a time.
  portMap.reset();
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{kAuthPort, server->Port()}});
}

void SettingsTest::Write(const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(testsupport::WriteFileBytes(home.File(name), bytes));
  // Flushing the cache makes the next profile read see the new bytes.
  AfxFlushProfileCache();
}

std::string SettingsTest::Profile(const char* section, const char* key) const {
  char buf[512];
  // "<missing>" marks an absent key, so a test can tell it from an empty value.
  GetPrivateProfileString(section, key, "<missing>", buf, sizeof buf, g_ProfileFile);
  return buf;
}

std::vector<std::string> SettingsTest::Messages() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

namespace {

std::string g_caption;
std::function<void(CWnd&)> g_action;

void CheckForWindow(HWND, UINT, UINT_PTR id, DWORD) {
  HWND hActive = ::GetActiveWindow();
  CWnd* pWnd = hActive ? CWnd::FromHandle(hActive) : nullptr;
  // Ticks do nothing until a visible window is active and an action is waiting.
  if (!pWnd || !pWnd->IsWindowVisible() || !g_action) return;
  CString caption;
  pWnd->GetWindowText(caption);
  if (caption.str() != g_caption) return;
  // The timer is stopped and the action is taken out before it is called, so the action can
  // register another window with WhenWindowShows without having it erased.
  KillTimer(nullptr, id);
  auto action = std::move(g_action);
  g_action = nullptr;
  action(*pWnd);
}

}  // namespace

void WhenWindowShows(const std::string& caption, std::function<void(CWnd& window)> action) {
  g_caption = caption;
  g_action = std::move(action);
  // The 20 ms timer has no window, so CheckForWindow runs from whichever message loop is pumping,
  // including a modal dialog's.
  SetTimer(nullptr, 0, 20, CheckForWindow);
}

}  // namespace settingstest
