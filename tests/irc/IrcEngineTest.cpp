// The engine's call interface: outputs, routing to windows, the query slots
// and the reset.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/MessageBoxScript.h"
#include "tests/irc/IrcHarness.h"

using irctest::Harness;
using irctest::Out;

TEST(IrcEngine, RoutingPrefersTheConversationWindow) {
  struct Row {
    const char* line;
    const char* to;
  } rows[] = {
      {":bob!b@h PRIVMSG wendy :hi", "3"},           // bob's conversation, not #chat
      {":carol!c@h PRIVMSG wendy :hi", "1"},         // a member of #chat only
      {":stranger!s@h PRIVMSG wendy :hi", "0"},      // nobody knows the sender
      {":irc.example.net 322 wendy #x 3 :t", "-1"},  // list output goes to the list
      {":bob!b@h PRIVMSG #chat :hi", "1"},
  };
  for (const Row& row : rows) {
    Harness h;
    h.OnChat();
    h.engine.OpenQueryWindow(3, "dave,BOB");
    EXPECT_EQ(h.Server(row.line).to, row.to) << row.line;
  }
}

TEST(IrcEngine, OwnMessageGoesToTheCurrentWindowOnce) {
  Harness h;
  h.OnChat();
  h.engine.ParseUserLine("hello", 1, 0);
  EXPECT_EQ(h.engine.GetStatusCode(), 5);
  char targets[32];
  EXPECT_EQ(h.engine.GetTargetWindows(targets, sizeof targets, "|"), 1);
  EXPECT_STREQ(targets, "1");
  EXPECT_EQ(h.engine.GetStatusCode(), 0);
}

TEST(IrcEngine, CallerBuffersThatAreTooSmall) {
  Harness h;
  h.OnChat();
  CMessageBoxScript boxes;
  h.engine.ParseServerLine(":bob!b@h PRIVMSG #chat :a message of some length");
  char small[10] = "junk";
  EXPECT_EQ(h.engine.GetDisplayText(small, sizeof small), 0);
  EXPECT_STREQ(small, "");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_STREQ(boxes.Shown()[0].strText, "GetDisplayText() in ROVIZERO.DLL: buffer size (10) overflow");
  EXPECT_STREQ(boxes.Shown()[0].strCaption, "");
  char big[1024];
  EXPECT_EQ(h.engine.GetDisplayText(big, sizeof big), 0);  // emptied all the same

  // The message id never exceeds 200 characters, so 210 bytes always do.
  const std::string nick(300, 'n');
  h.engine.ParseServerLine((":" + nick + "!u@h PRIVMSG wendy :hi").c_str());
  char id[210];
  EXPECT_EQ(h.engine.GetMsgId(id, sizeof id), 200);
  EXPECT_EQ(boxes.Shown().size(), 1u);
}

// A typed line whose messages do not fit one line's outputs gives them in
// turns, each within the buffers, until every target has the whole text.
TEST(IrcEngine, OutputsStayWithinTheirBuffers) {
  Harness h;
  h.OnChat();
  const std::string text(3000, 't');
  Out out = h.Type("/MSG bob,carol,dave " + text, 1);
  std::string commands;
  int nTurns = 0;
  do {
    EXPECT_LE(out.cmd.size(), 510u);
    EXPECT_LE(out.show.size(), 1023u);
    EXPECT_EQ(out.status, 5);
    commands += out.cmd + "\r\n";
    ++nTurns;
  } while (h.Continue(&out));
  EXPECT_GT(nTurns, 1);
  for (const std::string nick : {"bob", "carol", "dave"}) {
    std::string got;
    const std::string head = "PRIVMSG " + nick + " :";
    for (size_t at = commands.find(head); at != std::string::npos; at = commands.find(head, at + 1))
      got += commands.substr(at + head.size(), commands.find("\r\n", at) - at - head.size());
    EXPECT_EQ(got, text) << nick;
  }
  Out shown = h.Server(":bob!b@h PRIVMSG #chat :" + text);
  EXPECT_EQ(shown.show.size(), 1023u);
}

TEST(IrcEngine, ConnectionParametersAreBounded) {
  Harness h;
  const std::string nick(25, 'n');
  h.engine.SetConnectParams(std::string(300, 's').c_str(), 6667, nick.c_str(), std::string(300, 'h').c_str(),
                            std::string(40, 'l').c_str());
  h.Server(":s 001 x :Welcome");
  h.Server(":s 002 x :Your host is s, running version 2.9");
  // The server record takes the connect-time nick, cut to its field: a JOIN
  // from that nick is our own.
  const std::string own = nick.substr(0, 20);
  EXPECT_EQ(h.Server(":" + own + "!u@h JOIN #c").status, 25);
}

TEST(IrcEngine, QuerySlots) {
  Harness h;
  h.OnChat();
  h.Server(":irc.example.net 332 wendy #chat :The topic");
  h.Server(":bob!b@h INVITE wendy #elsewhere");
  h.Type("/AWAY at lunch");
  h.Server(":wendy MODE wendy :+iw");
  char text[256];
  EXPECT_EQ(h.engine.GetChanTopic("#CHAT", text, sizeof text), 9);
  EXPECT_STREQ(text, "The topic");
  EXPECT_GT(h.engine.GetInvitedChannel(text, sizeof text), 0);
  EXPECT_STREQ(text, "#elsewhere");
  h.engine.GetServerModes(text, sizeof text, "|");
  EXPECT_STREQ(text, "2|0|4|0|at lunch");
  h.engine.OpenQueryWindow(2, "dave");
  EXPECT_EQ(h.engine.GetWindowQueryNick(text, 2, sizeof text), 4);
  EXPECT_EQ(h.engine.GetWindowQueryNick(text, 2, 4), 0);  // does not fit
  EXPECT_STREQ(text, "");
  h.engine.FreeWindow(10);
  h.engine.FreeWindow(-1);
  EXPECT_EQ(h.engine.GetWindowQueryNick(text, 2, sizeof text), 4);
  h.engine.FreeWindow(2);
  EXPECT_EQ(h.engine.GetWindowQueryNick(text, 2, sizeof text), 0);
}

TEST(IrcEngine, ResetForgetsTheSessionButKeepsTheIgnoreList) {
  Harness h;
  h.OnChat();
  h.Type("/IGNORE eve MSGS");
  h.engine.OpenQueryWindow(2, "dave");
  h.engine.ResetEngine();
  char text[64];
  EXPECT_EQ(h.engine.GetWindowQueryNick(text, 2, sizeof text), 0);
  EXPECT_EQ(h.engine.GetChanNickList("#chat"), nullptr);
  EXPECT_EQ(h.Type("hello", 1).cmd, "");  // window 1 has no channel any more
  h.engine.GetIgnoreList(text, sizeof text);
  EXPECT_STREQ(text, "EVE: MSGS");
  EXPECT_EQ(h.Server(":irc.example.net 433 * wendy :in use").last, 433);  // not registered
}
