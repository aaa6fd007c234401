// The engine against a real IRC server (ngIRCd on loopback): a connection
// whose lines go through the engine, the way the session document passes
// them, keeps the same picture of a channel's modes, operators and bans as
// the server, while a second, plain connection changes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "net/IrcClient.h"
#include "net/NetApi.h"
#include "tests/irc/IrcHarness.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NgircdServer.h"
#include "tests/support/Pump.h"

namespace {

using testsupport::NgircdServer;
using testsupport::PumpUntil;

// The lines of a block: CR LF between them, the last one without.
std::vector<std::string> Lines(const char* pszBlock) {
  std::vector<std::string> lines;
  std::string text = pszBlock;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  std::string last = text.substr(start);
  if (!last.empty() && last.back() == '\r') last.pop_back();
  lines.push_back(last);
  return lines;
}

// A connection whose lines are handed to onLine; PINGs are answered.
struct Peer {
  explicit Peer(std::function<void(const std::string&)> onLine) : client(nullptr) {
    client.SetReceiveHandler([this, onLine](const char* pszBlock) {
      for (const std::string& line : Lines(pszBlock)) {
        lines.push_back(line);
        onLine(line);
      }
    });
  }
  bool Has(const std::string& part) const {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  bool Connect(int nPort, const std::string& nick) {
    if (!client.Connect("127.0.0.1", nPort) || !PumpUntil([&] { return client.IsConnected(); }, 10000))
      return false;
    client.SendLine(("NICK " + nick).c_str());
    client.SendLine(("USER " + nick + " 0 * :Wendaro Test").c_str());
    return PumpUntil([&] { return client.IsRegistered(); }, 10000);
  }
  CIrcClient client;
  std::vector<std::string> lines;
};

class IrcInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  }
  void TearDown() override {
    delete g_pNetApi;
    g_pNetApi = nullptr;
  }
};

TEST_F(IrcInterop, ModesSetOnARealServerKeepTheChannelRecord) {
  if (!NgircdServer::Available()) GTEST_SKIP() << NgircdServer::kMissing;
  testsupport::TempDir run;
  NgircdServer server(run.Path());
  ASSERT_TRUE(server.Up()) << server.Log();

  irctest::Harness h;
  h.engine.SetConnectParams("127.0.0.1", server.Port(), "wendy", "localhost", "wendy");
  std::vector<std::string> shown;
  Peer wendy([&](const std::string& line) {
    irctest::Out out = h.Server(line);
    if (!out.show.empty()) shown.push_back(out.show);
    if (!out.cmd.empty()) wendy.client.SendLine(out.cmd.c_str());
  });
  Peer bob([&](const std::string& line) {
    if (line.rfind("PING ", 0) == 0) bob.client.SendLine(("PONG " + line.substr(5)).c_str());
  });
  ASSERT_TRUE(bob.Connect(server.Port(), "bob")) << server.Log();
  ASSERT_TRUE(wendy.Connect(server.Port(), "wendy")) << server.Log();

  // Bob opens the channel (and is its operator); wendy joins it from window 1.
  bob.client.SendLine("JOIN #modes");
  ASSERT_TRUE(PumpUntil([&] { return bob.Has(" 366 bob #modes "); }));
  wendy.client.SendLine(h.Type("/JOIN #modes", 1).cmd.c_str());
  // The engine asks for the modes and bans itself; the list's end comes last.
  ASSERT_TRUE(PumpUntil([&] { return wendy.Has(" 368 wendy #modes "); }));

  auto info = [&] {
    char text[128] = "";
    h.engine.GetChanInfo("#modes", text, sizeof text, "|");
    return std::string(text);
  };
  auto bans = [&] {
    char text[256] = "", count[12];
    h.engine.GetChanBans("#modes", text, sizeof text, count, "|");
    return std::string(text);
  };
  EXPECT_EQ(info(), "0|0|");
  // One command (the server makes each command wait a second), its last
  // parameter in trailing form as clients may send it; the server passes the
  // change on in its own form.
  bob.client.SendLine("MODE #modes +obkl wendy *!*@ban.example sesame :10");
  ASSERT_TRUE(PumpUntil([&] { return info() == "1|10|sesame" && bans() == "*!*@ban.example"; }))
      << info() << " / " << bans();
  bob.client.SendLine("MODE #modes -b *!*@ban.example");
  ASSERT_TRUE(PumpUntil([&] { return bans().empty(); })) << bans();

  // The user asks the server for the modes: the reply shows what the record
  // holds.
  const std::string reply = "*** Channel mode for #modes is \"+kl sesame 10\"";
  wendy.client.SendLine(h.Type("/MODE *", 1).cmd.c_str());
  EXPECT_TRUE(PumpUntil([&] { return std::find(shown.begin(), shown.end(), reply) != shown.end(); }))
      << ::testing::PrintToString(shown);
  char text[128];
  h.engine.GetChanModeString("#modes", text, sizeof text);
  EXPECT_STREQ(text, "kl sesame 10");

  wendy.client.SendLine(h.Type("/QUIT", 1).cmd.c_str());
  bob.client.SendLine("QUIT :bye");
  PumpUntil([&] { return !wendy.client.IsConnected() && !bob.client.IsConnected(); });
}

}  // namespace
