#pragma once
// Shared set-up of the login tests: a home directory with the profile, a
// loaded socket table, the account port mapped to a scripted account
// service, recorded message boxes, and the application's answers recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/AuthClient.h"
#include "net/Dialer.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/AccountServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

namespace logintest {

// Stands in for the main frame: records the login's reports.
class OwnerWnd : public CWnd {
 public:
  OwnerWnd();
  std::vector<UINT> reports;

 protected:
  afx_msg LRESULT OnAuthDone(WPARAM, LPARAM);
  afx_msg LRESULT OnAuthFailed(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// What the login asked of the application.
struct AppRecord {
  int exitNow = 0;
  int expired = 0;
  DWORD expiredTick = 0;
  int activated = 0;
  int destroyed = 0;
  std::vector<std::string> statusTexts;
  std::vector<std::pair<std::string, std::string>> providerTexts;  // title, text
  std::vector<std::string> homePages;
};

class LoginTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the account service with config and runs a login against it
  // until the owner has a report or the main window was destroyed (and a
  // little longer, to catch a second report).
  void RunLogin(const testsupport::AccountServerConfig& config);
  // The commands the service received.
  std::vector<std::string> Commands() const {
    return server ? server->Commands() : std::vector<std::string>();
  }
  std::string Reports() const;
  std::vector<std::string> Messages() const;
  std::string Profile(const char* section, const char* key) const;
  std::string DialLogPath() const { return home.File("DIAL.LOG"); }

  testsupport::TempDir home;
  std::unique_ptr<CMessageBoxScript> script;
  std::unique_ptr<CDialer> dialer;
  AppRecord app;
  std::unique_ptr<testsupport::AccountServer> server;
  std::unique_ptr<testsupport::PortMapGuard> portMap;
  std::unique_ptr<OwnerWnd> owner;
  std::unique_ptr<AuthClient> client;
};

// A dial-log line sealed with its check tag as the dialing software writes
// it: "time,key,text,code,extra,tag".
std::string LogLine(int nLine, const std::string& time, const std::string& key, const std::string& text,
                    const std::string& code, const std::string& extra);
// The log's time field of t ("13:05:22 05 Feb 1998", local time).
std::string LogTime(time_t t);

}  // namespace logintest
