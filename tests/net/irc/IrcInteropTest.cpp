// Two IRC connections against a real IRC server (ngIRCd on loopback): each
// registers, both join a channel, and a message goes each way.

#include <string>

#include "net/IrcClient.h"
#include "tests/net/irc/IrcTestSupport.h"
#include "tests/support/NgircdServer.h"
#include "tests/support/Pump.h"

namespace irctest {
namespace {

using testsupport::NgircdServer;
using testsupport::PumpUntil;

// Registers on CONNECTED and answers the server's PINGs, as the chat engine
// would.
void Register(Session& s, const std::string& nick) {
  // The handler acts only on IRC_EVENT_CONNECTED. It sends NICK and then USER from inside the
  // owner window's event handling, so registration starts only once PumpUntil lets window messages
  // be handled.
  s.owner->onEvent = [&s, nick](int code) {
    if (code != IRC_EVENT_CONNECTED) return;
    EXPECT_TRUE(s.client->SendLine(("NICK " + nick).c_str()));
    EXPECT_TRUE(s.client->SendLine(("USER " + nick + " 0 * :Wendaro Test").c_str()));
  };
  // Each block is split with SplitBlock, so a PING that arrives in the same block as other lines
  // is still answered. The PONG repeats everything after "PING " unchanged, so "PING :x" gets
  // "PONG :x".
  s.onBlock = [&s](const char* pszBlock) {
    for (const std::string& line : SplitBlock(pszBlock))
      if (line.rfind("PING ", 0) == 0) s.client->SendLine(("PONG " + line.substr(5)).c_str());
  };
}

TEST_F(IrcTest, InteropWithNgircd) {
  // When Available() is false the test is skipped with kMissing as the reason instead of failing.
  if (!NgircdServer::Available()) GTEST_SKIP() << NgircdServer::kMissing;
  testsupport::TempDir run;
  NgircdServer server(run.Path());
  ASSERT_TRUE(server.Up()) << server.Log();

  Session a;
  Session b;
  Register(a, "wendaro1");
  Register(b, "wendaro2");
  // Both sessions connect before any pumping, so their two registrations run interleaved on the
  // one message loop.
  ASSERT_TRUE(a.client->Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(b.client->Connect("127.0.0.1", server.Port()));
  // The welcome numeric is matched with the nick and a trailing space, as in ":<name> 001 wendaro1
  // ", so one nick's prefix cannot match a line addressed to a longer nick.
  const std::string welcome = std::string(":") + NgircdServer::kName + " 001 ";
  ASSERT_TRUE(
      PumpUntil([&] { return a.HasLine(welcome + "wendaro1 ") && b.HasLine(welcome + "wendaro2 "); }, 20000))
      << a.Transcript() << "---\n"
      << b.Transcript() << server.Log();
  // The end of the greeting (MOTD) came whole, like every line.
  ASSERT_TRUE(PumpUntil([&] { return a.HasLine(std::string(":") + NgircdServer::kName + " 376 wendaro1 "); }))
      << a.Transcript();

  EXPECT_TRUE(a.client->SendLine("JOIN #wendaro"));
  // A sees its own JOIN echoed with its prefix; the next wait makes sure A has also seen B join.
  ASSERT_TRUE(PumpUntil([&] { return a.HasLine(":wendaro1!"); })) << a.Transcript();
  EXPECT_TRUE(b.client->SendLine("JOIN #wendaro"));
  ASSERT_TRUE(PumpUntil([&] { return a.HasLine(":wendaro2!"); })) << a.Transcript();
  // B must also get the end of its name list (366) before any PRIVMSG is sent.
  ASSERT_TRUE(PumpUntil([&] {
    return b.HasLine(std::string(":") + NgircdServer::kName + " 366 wendaro2 #wendaro ");
  })) << b.Transcript();

  EXPECT_TRUE(a.client->SendLine("PRIVMSG #wendaro :hello from one"));
  // The match fixes the sender prefix and the command but accepts any user and host after
  // "wendaro1!".
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string& line : b.lines)
      if (line.rfind(":wendaro1!", 0) == 0 &&
          line.find(" PRIVMSG #wendaro :hello from one") != std::string::npos)
        return true;
    return false;
  })) << b.Transcript();
  // This goes to A's nick directly, not to the channel.
  EXPECT_TRUE(b.client->SendLine("PRIVMSG wendaro1 :and back from two"));
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string& line : a.lines)
      if (line.rfind(":wendaro2!", 0) == 0 &&
          line.find(" PRIVMSG wendaro1 :and back from two") != std::string::npos)
        return true;
    return false;
  })) << a.Transcript();

  EXPECT_TRUE(a.client->SendLine("QUIT :bye"));
  EXPECT_TRUE(b.client->SendLine("QUIT :bye"));
  // Both connections must report IRC_EVENT_CLOSED; on failure the recorded event codes are
  // printed.
  ASSERT_TRUE(PumpUntil([&] { return a.owner->Count(IRC_EVENT_CLOSED) && b.owner->Count(IRC_EVENT_CLOSED); }))
      << a.owner->Codes() << " / " << b.owner->Codes();
  EXPECT_TRUE(a.HasLine("ERROR :")) << a.Transcript();
  // The whole event sequence must match exactly, so any extra event, such as an error, fails the
  // test.
  EXPECT_EQ(a.owner->Codes(), "7 11");
  EXPECT_EQ(b.owner->Codes(), "7 11");
  // SplitBlock cuts only at CR LF, so a stray CR or LF anywhere in a received block would still
  // show up inside a line here.
  for (const Session* s : {&a, &b})
    for (const std::string& line : s->lines) {
      EXPECT_EQ(line.find('\r'), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  // No message box was shown at any point during the exchange.
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace irctest
