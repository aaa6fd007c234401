// The gopher client against a scripted server on 127.0.0.1: what it sends,
// when a reply counts as complete, and that the owner hears of it once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/NetApi.h"
#include "net/WebMessages.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/GopherServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "net/GopherClient.h"

namespace {

using testsupport::ScriptedServer;

// The owner: records each report with the reply as it stood then.
class GopherOwner : public CWnd {
 public:
  GopherOwner() {
    CreateEx(0, nullptr, "gopher owner", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
  }
  ~GopherOwner() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_WEB_GOPHER_DONE || message == WM_WEB_GOPHER_FAILED) {
      auto* pClient = reinterpret_cast<CGopherClient*>(lParam);
      reports.push_back(message == WM_WEB_GOPHER_DONE ? "done" : "failed");
      reply.assign(pClient->GetData(), size_t(pClient->GetSize()));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> reports;
  std::string reply;
};

class GopherClientTest : public testing::Test {
 protected:
  void SetUp() override {
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  }
  void TearDown() override {
    client.reset();
    delete g_pNetApi;
    g_pNetApi = nullptr;
  }
  // Fetches the item at the path ("/" type selector) and runs until the
  // server's script has ended and the messages have been handled.
  void Fetch(ScriptedServer& server, const char* pszPath) {
    server.Start();
    client = std::make_unique<CGopherClient>(&owner, nullptr);
    client->request.url.path = pszPath;
    const char* pszType = pszPath[0] && pszPath[1] ? pszPath + 1 : "1";
    client->request.itemType = static_cast<short>(*pszType);
    ASSERT_TRUE(client->Connect("127.0.0.1", server.Port()));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return server.Finished() && !owner.reports.empty(); }));
    testsupport::PumpFor(50);  // a second report would come within it
    EXPECT_TRUE(server.Finish()) << server.Report();
  }

  // The socket layer shows its own errors; they are answered here.
  CMessageBoxScript script;
  GopherOwner owner;
  std::unique_ptr<CGopherClient> client;
};

TEST_F(GopherClientTest, ALoneDotIsACompleteMenu) {
  ScriptedServer server;
  server.Expect("").Send(".\r\n").Delay(100).Close();
  Fetch(server, "/");
  EXPECT_EQ(owner.reports, std::vector<std::string>{"done"});
  EXPECT_EQ(owner.reply, ".\r\n");
}

TEST_F(GopherClientTest, TheEndMarkSplitAcrossReadsCompletesOnItsLastByte) {
  ScriptedServer server;
  server.Expect("sub")
      .Send("0A\ta\th\t70\r\n.")
      .Delay(60)
      .Do([&](ScriptedServer::Session& session) {
        // Not complete while the last line is cut short.
        if (!owner.reports.empty()) session.Fail("complete too early");
        return session.SendRaw("\r");
      })
      .Delay(60)
      .Send("\n")
      .Delay(100)
      .Close();
  Fetch(server, "/1sub");
  EXPECT_EQ(owner.reports, std::vector<std::string>{"done"}) << "the later close sends nothing more";
  EXPECT_EQ(owner.reply, "0A\ta\th\t70\r\n.\r\n");
}

TEST_F(GopherClientTest, ATextThatEndsWithTheCloseIsComplete) {
  ScriptedServer server;
  server.Expect("t.txt").Send("no end mark\r\n").Close();
  Fetch(server, "/0t.txt");
  EXPECT_EQ(owner.reports, std::vector<std::string>{"done"});
  EXPECT_EQ(owner.reply, "no end mark\r\n");
}

// A menu that never ends fails at the cap, and the status text says why.
TEST_F(GopherClientTest, AReplyPastTheCapFailsAndSaysSo) {
  ScriptedServer server;
  // Until the client has had enough and closes.
  server.Expect("").Do(testsupport::EndlessGopherMenu(2LL * kMaxGopherReply));
  server.SetStepTimeout(60000);
  server.Start();
  client = std::make_unique<CGopherClient>(&owner, nullptr);
  client->request.url.path = "/";
  client->request.itemType = '1';
  ASSERT_TRUE(client->Connect("127.0.0.1", server.Port()));
  // The send that finds the connection closed is recorded as the script's
  // failure: the client is what is tested here.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !owner.reports.empty(); }, 60000));
  server.Finish(60000);
  EXPECT_EQ(owner.reports, std::vector<std::string>{"failed"});
  EXPECT_GT(owner.reply.size(), size_t(kMaxGopherReply));
  EXPECT_STREQ(client->statusText,
               "The gopher reply was cut at 64 MB: the server sent more than a reply may hold.");
}

TEST_F(GopherClientTest, ARefusedConnectionFails) {
  client = std::make_unique<CGopherClient>(&owner, nullptr);
  client->request.url.path = "/1";
  client->request.itemType = '1';
  ASSERT_TRUE(client->Connect("127.0.0.1", testsupport::FreeLoopbackPort()));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !owner.reports.empty(); }));
  EXPECT_EQ(owner.reports, std::vector<std::string>{"failed"});
  EXPECT_STREQ(client->statusText, "Cannot connect to server.");
}

TEST_F(GopherClientTest, ASelectorWithALineBreakIsRefused) {
  client = std::make_unique<CGopherClient>(&owner, nullptr);
  client->request.url.path = "/0a\r\nb";
  EXPECT_FALSE(client->Connect("127.0.0.1", 1));
  client->request.url.path = "/0a\nb";
  EXPECT_FALSE(client->Connect("127.0.0.1", 1));
}

}  // namespace
