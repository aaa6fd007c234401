#pragma once
// Set-up of the NNTP client tests: a loaded socket table, recorded message
// boxes, and a window that plays the news window's part: it records every
// report with its data (the group names, the GROUP line, the spool file's
// bytes, the article) and the status texts, and may act on a report.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NntpClient.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

namespace nntptest {

using testsupport::ScriptedServer;

// "READY", "LIST_DONE", ... for a WM_NEWS_* number.
std::string MessageName(UINT nMessage);

struct Report {
  UINT message = 0;
  std::string text;                 // GROUP line, spool bytes or article bytes
  std::vector<std::string> groups;  // LIST_DONE and NEWGROUPS_DONE
  std::string path;                 // FILE_DONE: the spool file's path
};

class COwnerWnd : public CWnd {
 public:
  COwnerWnd();
  ~COwnerWnd() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int Count(UINT nMessage) const;
  // The reports by name, in order: "READY LIST_DONE".
  std::string Names() const;
  const Report* Last(UINT nMessage) const;
  // The status texts shown in pane n, in order.
  std::vector<std::string> Statuses(int nPane) const;

  std::vector<Report> reports;
  std::vector<std::pair<int, std::string>> statuses;
  // Called after a report was recorded, while the client waits for it.
  std::function<void(UINT)> onReport;
};

// A line of the scripted server's LIST reply for group name.
std::string ActiveLine(const std::string& name);

class NntpTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server and connects a client to it as port 119.
  bool Start(ScriptedServer& server);
  // Waits until the owner has had nCount reports of the message.
  bool WaitFor(UINT nMessage, int nCount = 1, int nTimeoutMs = 10000);
  // The files in the spool directory.
  std::vector<std::string> SpoolFiles() const;
  std::vector<std::string> Messages() const;

  testsupport::TempDir dir;
  std::unique_ptr<COwnerWnd> owner;
  std::unique_ptr<CNntpClient> client;
  std::unique_ptr<CMessageBoxScript> script;
  std::unique_ptr<testsupport::PortMapGuard> portMap;
};

}  // namespace nntptest
