#pragma once
// Shared set-up of the settings and file-fetch tests: a program directory of
// its own with the profile and the provider configuration, the loaded socket
// table, the account port mapped to a scripted account service, message
// boxes answered by a script, and a window that records the completion
// messages of a fetch.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/AccountServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

namespace settingstest {

// Records the messages posted to it: {message, wParam}.
class NotifyWnd : public CWnd {
 public:
  NotifyWnd();
  std::vector<std::pair<UINT, WPARAM>> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the account service behind the account port.
  void StartService(const testsupport::AccountServerConfig& config);
  void Write(const std::string& name, const std::string& bytes);
  std::string Read(const std::string& name) const { return testsupport::ReadFileBytes(home.File(name)); }
  std::string Profile(const char* section, const char* key) const;
  // The texts of the message boxes shown so far.
  std::vector<std::string> Messages() const;
  std::vector<std::string> Commands() const {
    return server ? server->Commands() : std::vector<std::string>();
  }

  testsupport::TempDir home;
  testsupport::TempDir runtime;
  std::unique_ptr<CMessageBoxScript> script;
  std::unique_ptr<testsupport::AccountServer> server;
  std::unique_ptr<testsupport::PortMapGuard> portMap;
};

// Runs action on the next window that becomes active with the caption
// given (a modal dialog or sheet, from the message loop it runs).
void WhenWindowShows(const std::string& caption, std::function<void(CWnd& window)> action);

}  // namespace settingstest
