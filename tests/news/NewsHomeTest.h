#pragma once
// What the news window tests and the posting tests stand on: a news home in
// a temporary folder, the network layer up with 127.0.0.1 as the news host,
// a main window, a dialer and scripted message boxes.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "net/Dialer.h"
#include "net/NetApi.h"
#include "platform/net/WinsockTest.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WindowFixture.h"

class NewsHomeTest : public ::testing::Test {
 public:
  void SetUp() override {
    home = tmp.Path() + "/";
    g_ExeDir = home.c_str();
    g_DataDir = home.c_str();
    g_ProfileFile = (home + "pavlune.ini").c_str();
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
    g_NntpHost = "127.0.0.1";
    boxes = std::make_unique<CMessageBoxScript>();
    ASSERT_TRUE(main.Create(900, 600));
    dialer = std::make_unique<CDialer>(nullptr);
    testsupport::TestApp().m_pDialer = dialer.get();
  }
  void TearDown() override {
    main.Destroy();
    testsupport::TestApp().m_pDialer = nullptr;
    dialer.reset();
    boxes.reset();
    EXPECT_EQ(WsOpenSocketCount(), 0);
    delete g_pNetApi;
    g_pNetApi = nullptr;
    g_NntpHost.Empty();
  }

  testsupport::TempDir tmp;
  std::string home;
  testsupport::CTestMainWindow main;
  std::unique_ptr<CDialer> dialer;
  std::unique_ptr<CMessageBoxScript> boxes;
};

// The server's script ended well; the client leaving without QUIT (its
// queue stopped or deleted) is no failure.
inline bool ServedWell(testsupport::ScriptedServer& server) {
  server.Finish();
  for (const std::string& f : server.Failures())
    if (f.find("no line came") == std::string::npos) return false;
  return true;
}
