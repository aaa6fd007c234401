// The IRC connection against scripted servers: whole lines only, in order,
// however the bytes are cut; nothing received is lost to a send; the events
// the server window is told; deleting the connection from its own reports.

#include <string>
#include <vector>

#include "net/IrcClient.h"
#include "tests/net/irc/IrcTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"
#include "tests/support/ScriptedServer.h"

namespace irctest {
namespace {

using testsupport::FreeLoopbackPort;
using testsupport::Printable;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

// The line assembly on its own: each case adds its pieces in turn and shows
// the blocks delivered ("-" for none) and the partial line left.
TEST(IrcLineAssembler, Table) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> blocks;
    std::string partial;
  };
  const std::string big(1500, 'x');
  const std::vector<Case> cases = {
      {"one line", {":s 001 me :hi\r\n"}, {":s 001 me :hi\r"}, ""},
      {"bare LF ends", {"a\nb\nc\n"}, {"a\r\nb\r\nc"}, ""},
      {"mixed ends", {"a\r\nb\nc\r\n"}, {"a\r\nb\r\nc\r"}, ""},
      {"split line", {"PING :ab", "cd\r\n"}, {"-", "PING :abcd\r"}, ""},
      {"split between CR and LF", {"a\r", "\nb"}, {"-", "a\r"}, "b"},
      {"complete lines go at once", {"a\r\nb", "c\r\n"}, {"a\r", "bc\r"}, ""},
      {"1500 bytes without LF", {big}, {"-"}, big},
      {"drained then ended", {big, "\n"}, {"-", big}, ""},
      {"empty line", {"\r\n"}, {"\r"}, ""},
      {"NUL dropped", {std::string("a\0b\r\nc\r\n", 8)}, {"ab\r\nc\r"}, ""},
  };
  for (const Case& c : cases) {
    CIrcLineAssembler assembler;
    ASSERT_EQ(c.pieces.size(), c.blocks.size()) << c.name;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const char* block = assembler.Add(c.pieces[i].data(), static_cast<int>(c.pieces[i].size()));
      EXPECT_EQ(block ? std::string(block) : "-", c.blocks[i]) << c.name << ", piece " << i;
    }
    EXPECT_EQ(assembler.GetPartialLine().str(), c.partial) << c.name;
  }
}

TEST(IrcLineAssembler, AnOverlongLineIsCutAndTheNextLineKept) {
  CIrcLineAssembler assembler;
  const std::string start(CIrcLineAssembler::kMaxPartial - 10, 'a');
  EXPECT_EQ(assembler.Add(start.data(), static_cast<int>(start.size())), nullptr);
  const std::string more(100, 'b');
  for (int i = 0; i < 50; ++i) EXPECT_EQ(assembler.Add(more.data(), static_cast<int>(more.size())), nullptr);
  EXPECT_EQ(assembler.GetPartialLine().GetLength(), CIrcLineAssembler::kMaxPartial);
  const std::string end = "bbbb\r\nPING :x\r\n";
  const char* block = assembler.Add(end.data(), static_cast<int>(end.size()));
  ASSERT_NE(block, nullptr);
  const std::string expected = start + std::string(10, 'b') + "\r\nPING :x\r";
  EXPECT_EQ(std::string(block), expected);
  EXPECT_EQ(assembler.GetPartialLine().str(), "");
}

class IrcClientTest : public IrcTest {
 protected:
  // Connects the session's client to the server and waits until it counts
  // itself connected.
  bool Connect(Session& s, ScriptedServer& server) {
    server.Start();
    if (!s.client->Connect("127.0.0.1", server.Port())) return false;
    return PumpUntil([&] { return s.client->IsConnected(); }, 10000);
  }
};

TEST_F(IrcClientTest, ALineSplitAcrossReadsArrivesOnceWhole) {
  const std::vector<std::string> pieces = {":irc.test NOTICE me :wel", "come\r", "\n:irc.test 001 me :hi\r\n",
                                           ":a!b@c PRIVMSG me :one byte at a time\r\n"};
  ScriptedServer server;
  server.Accept()
      .Send(pieces[0])
      .Delay(150)
      .Send(pieces[1])
      .Delay(150)
      .Send(pieces[2])
      .Trickle(pieces[3], 1, 2)
      .ExpectClose();
  Session s;
  ASSERT_TRUE(Connect(s, server));
  ASSERT_TRUE(PumpUntil([&] { return s.lines.size() >= 3; })) << s.Transcript();
  EXPECT_EQ(s.lines, (std::vector<std::string>{":irc.test NOTICE me :welcome", ":irc.test 001 me :hi",
                                               ":a!b@c PRIVMSG me :one byte at a time"}));
  for (const std::string& block : s.blocks) EXPECT_EQ(block.back(), '\r') << Printable(block);
  size_t sent = 0;
  for (const std::string& piece : pieces) sent += piece.size();
  EXPECT_EQ(s.client->GetBytesRead(), static_cast<int>(sent));
  s.client->ResetBytesRead();
  EXPECT_EQ(s.client->GetBytesRead(), 0);
  s.client.reset();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(s.owner->Codes(), "7");
}

TEST_F(IrcClientTest, AThousandLinesInOneWriteArriveInOrder) {
  std::string burst;
  for (int i = 0; i < 1000; ++i) burst += ":s 372 me :- line " + std::to_string(i) + "\r\n";
  ScriptedServer server;
  server.Accept().Send(burst).ExpectClose();
  Session s;
  ASSERT_TRUE(Connect(s, server));
  ASSERT_TRUE(PumpUntil([&] { return s.lines.size() >= 1000; }, 20000)) << s.lines.size();
  ASSERT_EQ(s.lines.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(s.lines[i], ":s 372 me :- line " + std::to_string(i));
  EXPECT_EQ(s.client->GetBytesRead(), static_cast<int>(burst.size()));
  s.client.reset();
  EXPECT_TRUE(server.Finish()) << server.Report();
}

// Sending while part of a line has arrived keeps that part.
TEST_F(IrcClientTest, SendingKeepsWhatWasReceived) {
  ScriptedServer server;
  server.Accept()
      .Send(":a!b@c PRIVMSG me :hel")
      .Expect("PRIVMSG a :hi there")
      .Send("lo\r\n")
      .Expect("QUIT :bye")
      .Close();
  Session s;
  ASSERT_TRUE(Connect(s, server));
  ASSERT_TRUE(PumpUntil([&] { return s.client->GetBytesRead() >= 22; }));
  EXPECT_TRUE(s.client->SendLine("PRIVMSG a :hi there"));
  ASSERT_TRUE(PumpUntil([&] { return !s.lines.empty(); })) << server.Report();
  EXPECT_EQ(s.lines, std::vector<std::string>{":a!b@c PRIVMSG me :hello"});
  EXPECT_TRUE(s.client->SendLine("QUIT :bye"));
  ASSERT_TRUE(PumpUntil([&] { return s.owner->Count(IRC_EVENT_CLOSED) == 1; })) << server.Report();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(s.owner->Codes(), "7 11");
  EXPECT_EQ(s.owner->events.back().text, "");
  // The server is gone: nothing is sent and nothing is shown.
  EXPECT_FALSE(s.client->IsConnected());
  EXPECT_FALSE(s.client->SendLine("QUIT"));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(IrcClientTest, SendLineBeforeConnectedSendsNothing) {
  ScriptedServer server;
  server.Accept().ExpectClose();
  Session s;
  EXPECT_FALSE(s.client->SendLine("NICK me"));
  server.Start();
  ASSERT_TRUE(s.client->Connect("127.0.0.1", server.Port()));
  EXPECT_FALSE(s.client->SendLine("NICK me"));
  ASSERT_TRUE(PumpUntil([&] { return s.client->IsConnected(); }));
  s.client.reset();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(server.Received(), "");
}

TEST_F(IrcClientTest, FailuresAreReportedToTheWindow) {
  // A port nothing listens on.
  {
    Session s;
    ASSERT_TRUE(s.client->Connect("127.0.0.1", FreeLoopbackPort()));
    ASSERT_TRUE(PumpUntil([&] { return !s.owner->events.empty(); }));
    EXPECT_EQ(s.owner->Codes(), "9");
    EXPECT_FALSE(s.client->IsConnected());
  }
  // A connection reset by the server: a close or a read failure, whichever
  // the socket saw first, after the line that came before.
  ScriptedServer server;
  server.Accept().Send("PING :x\r\n").Delay(100).Abort();
  Session s;
  ASSERT_TRUE(Connect(s, server));
  ASSERT_TRUE(PumpUntil([&] { return s.owner->events.size() >= 2; })) << s.owner->Codes();
  EXPECT_TRUE(s.owner->Codes() == "7 11" || s.owner->Codes() == "7 1") << s.owner->Codes();
  EXPECT_EQ(s.lines, std::vector<std::string>{"PING :x"});
  EXPECT_TRUE(server.Finish()) << server.Report();
}

// What the server window is told for each failure the socket client
// reports (the failures themselves are the socket client's to find).
TEST_F(IrcClientTest, FailureTexts) {
  Session s;
  s.client->Create("");
  s.client->SendMessage(WM_CLIENT_EVENT, CE_RECEIVE_ERROR, 0);
  s.client->SendMessage(WM_CLIENT_EVENT, CE_SEND_ERROR, 0);
  ASSERT_EQ(s.owner->Codes(), "1 1 10");
  EXPECT_EQ(s.owner->events[0].text, "Cannot read from the server.");
  EXPECT_EQ(s.owner->events[1].text, "Cannot send data to the server.");
  EXPECT_EQ(s.owner->events[2].text, "");
}

// The session may end inside a block or an event: the connection is deleted
// once its handler has returned and reports nothing more.
TEST_F(IrcClientTest, DeletedFromItsOwnReports) {
  ScriptedServer server;
  server.Accept().Send("ERROR :Closing link\r\nPING :later\r\n").Delay(200).Send("PING :more\r\n").Close();
  Session s;
  s.onBlock = [&](const char*) { s.client.reset(); };
  ASSERT_TRUE(Connect(s, server));
  ASSERT_TRUE(PumpUntil([&] { return !s.client; }));
  EXPECT_TRUE(server.Finish()) << server.Report();
  testsupport::PumpFor(100);  // nothing more comes
  EXPECT_EQ(s.blocks.size(), 1u);
  EXPECT_EQ(s.lines, (std::vector<std::string>{"ERROR :Closing link", "PING :later"}));
  EXPECT_EQ(s.owner->Codes(), "7");

  ScriptedServer closing;
  closing.Accept().Close();
  Session t;
  t.owner->onEvent = [&](int code) {
    if (code == IRC_EVENT_CLOSED) t.client.reset();
  };
  ASSERT_TRUE(Connect(t, closing));
  ASSERT_TRUE(PumpUntil([&] { return !t.client; }));
  EXPECT_EQ(t.owner->Codes(), "7 11");
  EXPECT_TRUE(closing.Finish()) << closing.Report();
}

// A command text goes out with one line end: one that already ends in CR
// LF (the engine's message sender ends its commands so) gets no second, so
// the server never sees an empty line.
TEST_F(IrcClientTest, EachCommandEndsWithOneLineEnd) {
  ScriptedServer server;
  server.Accept().Expect("JOIN #c").Expect("PRIVMSG a :x").Expect("PRIVMSG b :y").Expect("QUIT").Close();
  Session s;
  ASSERT_TRUE(Connect(s, server));
  EXPECT_TRUE(s.client->SendLine("JOIN #c\r\n"));
  EXPECT_TRUE(s.client->SendLine("PRIVMSG a :x\r\nPRIVMSG b :y\r\n"));
  EXPECT_TRUE(s.client->SendLine("QUIT"));
  ASSERT_TRUE(PumpUntil([&] { return server.Finished(); })) << server.Report();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(Printable(server.Received()), Printable("JOIN #c\r\nPRIVMSG a :x\r\nPRIVMSG b :y\r\nQUIT\r\n"));
}

// A server that never completes the registration (its welcome, 001) loses
// the connection after the reply timeout of the profile, with a text naming
// it; once registered, the connection stays however long the server is
// quiet. The clock is a fake that jumps once the server has gone quiet.
TEST_F(IrcClientTest, OnlyARegistrationThatNeverCompletesTimesOut) {
  SetProfile("Winsock", "ReplyTimeout", "2");
  {
    testsupport::QuietClock clock(2500);
    ScriptedServer server;
    server.Accept().Send(":irc.test NOTICE * :*** Looking up your hostname...\r\n").Do(clock.QuietStep());
    server.ExpectClose();
    Session s;
    ASSERT_TRUE(Connect(s, server));
    ASSERT_TRUE(PumpUntil([&] { return s.owner->Count(IRC_EVENT_CLOSED) == 1; })) << s.owner->Codes();
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(s.owner->Codes(), "7 1 11");
    EXPECT_EQ(
        s.owner->events[1].text,
        "The IRC server 127.0.0.1 did not complete the registration within 2 seconds. The connection was "
        "closed.");
    EXPECT_FALSE(s.client->IsConnected());
    EXPECT_FALSE(s.client->IsRegistered());
  }
  testsupport::QuietClock clock(2500);
  ScriptedServer server;
  server.Accept().Send(":irc.test 001 me :Welcome\r\n").Do(clock.QuietStep()).Expect("QUIT :bye").Close();
  Session s;
  ASSERT_TRUE(Connect(s, server));
  ASSERT_TRUE(PumpUntil([&] { return s.client->IsRegistered() && clock.IsQuiet(); }));
  testsupport::PumpFor(1500);  // long past the time-out: the connection stays
  EXPECT_EQ(s.owner->Codes(), "7");
  EXPECT_TRUE(s.client->SendLine("QUIT :bye"));
  ASSERT_TRUE(PumpUntil([&] { return s.owner->Count(IRC_EVENT_CLOSED) == 1; })) << server.Report();
  EXPECT_TRUE(server.Finish()) << server.Report();
}

}  // namespace
}  // namespace irctest
