// CTCP requests and replies: answers, the flood rule, error replies, actions.
#include <gtest/gtest.h>

#include <string>

#include "irc/IrcText.h"
#include "shell/Globals.h"
#include "tests/irc/IrcHarness.h"

using irctest::Harness;
using irctest::Out;

TEST(IrcCtcp, RequestsAndReplies) {
  // One server line per row and the Out it must give. Replies are NOTICEs to the sender; text
  // around a request is shown with the request cut out, leaving "hi  there" with two spaces; a
  // lone \001 is shown as it is; and a request sent to a "$" mask, or from a sender named ERRMSG,
  // gets no reply.
  struct Row {
    const char* line;
    Out out;
  } rows[] = {
      {":bob!b@h PRIVMSG wendy :\001PING 12345\001",
       {"NOTICE bob :\001PING 12345\001", "", "bob", 0, 0, "1"}},
      {":bob!b@h PRIVMSG wendy :\001ECHO two words\001",
       {"NOTICE bob :\001ECHO two words\001", "", "bob", 0, 0, "1"}},
      // VERSION is answered with the program's name and version; the text
      // around the request is shown.
      {":bob!b@h PRIVMSG wendy :hi \001VERSION\001 there",
       {"NOTICE bob :\001VERSION Wendaro 4.0.103\001", "(bob) hi  there", "bob", 21, 0, "1"}},
      {":bob!b@h PRIVMSG wendy :\001DCC CHAT chat 1 2\001",
       {"NOTICE bob :\001DCC DCC - unknown command.\001", "", "bob", 0, 0, "1"}},
      {":bob!b@h PRIVMSG wendy :\001UNKNOWN\001", {"", "", "bob", 0, 0, "1"}},
      {":bob!b@h PRIVMSG #chat :\001ACTION waves\001", {"", ">>> bob waves", "#chat", 0, 0, "1"}},
      {":bob!b@h PRIVMSG #chat :hey \001ACTION waves\001", {"", "(bob) hey ", "#chat", 0, 0, "1"}},
      {":bob!b@h PRIVMSG wendy :\001ACTION smiles\001", {"", ">>> bob smiles", "bob", 0, 0, "1"}},
      {":bob!b@h PRIVMSG $*.net :\001PING 1\001", {"", "", "bob", 0, 0, "1"}},
      {":bob!b@h PRIVMSG wendy :a\001b", {"", "(bob) a\001b", "bob", 21, 0, "1"}},
      {":ERRMSG!e@h PRIVMSG #chat :\001ERRMSG loop\001", {"", "", "#chat", 0, 0, "1"}},
      {":bob!b@h NOTICE wendy :\001PING 999999\001",
       {"", "*** CTCP PING reply from bob: 1 second", "0", 0, 0, "1"}},
      {":bob!b@h NOTICE wendy :\001DCC SEND x\001",
       {"", "*** CTCP DCC reply from bob: SEND x", "0", 0, 0, "1"}},
      {":bob!b@h NOTICE wendy :\001VERSION Some client 1.0\001 and more",
       {"", "-bob-  and more", "bob", 21, 0, "1"}},
      // TIME is answered with the local time, CLIENTINFO with what is
      // answered or understood.
      {":bob!b@h PRIVMSG wendy :\001TIME\001",
       {"NOTICE bob :\001TIME " + std::string(IrcDateText(irctest::kNow).c_str()) + "\001", "", "bob", 0, 0,
        "1"}},
      {":bob!b@h PRIVMSG wendy :\001CLIENTINFO\001",
       {"NOTICE bob :\001CLIENTINFO VERSION CLIENTINFO ERRMSG TIME ACTION PING ECHO\001", "", "bob", 0, 0,
        "1"}},
  };
  // VERSION replies carry g_ClientVersion, set to a known value here and put back after the loop;
  // the rows use EXPECT, which does not return early, so a failing row does not skip the restore.
  const CString oldVersion = g_ClientVersion;
  g_ClientVersion = "4.0.103";
  for (const Row& row : rows) {
    // A fresh harness per row, so the flood pause from one answered request cannot silence the
    // next row.
    Harness h;
    h.OnChat();
    EXPECT_EQ(h.Server(row.line), row.out) << irctest::Show(row.line);
  }
  g_ClientVersion = oldVersion;
}

// After an answered request, one from another sender a second later gets no reply, and one two
// seconds after the first is answered, so the pause covers all senders.
TEST(IrcCtcp, SecondRequestWithinTwoSecondsIsNotAnswered) {
  Harness h;
  h.OnChat();
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG wendy :\001PING 1\001").cmd, "NOTICE bob :\001PING 1\001");
  h.Advance(1);
  EXPECT_EQ(h.Server(":carol!c@h PRIVMSG wendy :\001PING 2\001").cmd, "");
  h.Advance(1);
  EXPECT_EQ(h.Server(":carol!c@h PRIVMSG wendy :\001PING 3\001").cmd, "NOTICE carol :\001PING 3\001");
}

// 60 requests of 27 bytes each ("\001PING " is 6, the 20 letters, the closing \001 1) are answered
// in one NOTICE of at most 510 bytes, the IRC line without CR LF: after the 12 bytes of "NOTICE
// bob :" there is room for (510 - 12) / 27 = 18 whole answers, 486 bytes, and no part of the 19th.
TEST(IrcCtcp, ManyRequestsInOneMessageFitOneCommandLine) {
  Harness h;
  h.OnChat();
  std::string text;
  for (int i = 0; i < 60; ++i)
    text += "\001PING " + std::string(20, static_cast<char>('a' + i % 26)) + "\001";
  Out out = h.Server(":bob!b@h PRIVMSG wendy :" + text);
  const std::string piece = "\001PING " + std::string(20, 'a') + "\001";
  const size_t whole = (510 - std::string("NOTICE bob :").size()) / piece.size();
  EXPECT_EQ(out.cmd.size(), std::string("NOTICE bob :").size() + whole * piece.size());
  EXPECT_EQ(out.cmd.back(), '\001');
  EXPECT_EQ(out.show, "");
}

// CR and LF in the echoed text are dropped, so the reply stays one line and "QUIT :bye" and "JOIN
// #x" travel only as its text.
TEST(IrcCtcp, EchoedTextCannotStartAnotherCommand) {
  Harness h;
  h.OnChat();
  Out out = h.Server(":bob!b@h PRIVMSG wendy :\001PING x\rQUIT :bye\nJOIN #x\001");
  EXPECT_EQ(out.cmd, "NOTICE bob :\001PING xQUIT :byeJOIN #x\001");
}

// With window 2 freed, #back has no window, so both the action and a plain message name the
// channel after the sender.
TEST(IrcCtcp, ActionToABackgroundChannelNamesIt) {
  Harness h;
  h.OnChat();
  h.JoinChannel("#back", 2, "bob");
  h.engine.FreeWindow(2);
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG #back :\001ACTION yawns\001").show, ">>> bob:#back yawns");
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG #back :hi").show, "(bob:#back) hi");
}

// With CTCPS ignored for bob, the embedded request is cut from the text and not answered: "a", the
// request, "b" shows as "ab".
TEST(IrcCtcp, RequestsFromAnIgnoredSenderAreDropped) {
  Harness h;
  h.OnChat();
  h.Type("/IGNORE bob CTCPS");
  Out out = h.Server(":bob!b@h PRIVMSG wendy :a\001PING 1\001b");
  EXPECT_EQ(out.cmd, "");
  EXPECT_EQ(out.show, "(bob) ab");
}

// carol's answered PING starts the pause: an ACTION from bob during it is still shown, while a DCC
// request gets no reply, not even the error notice a DCC request gets outside the pause.
TEST(IrcCtcp, ActionsAreShownDuringTheFloodPause) {
  Harness h;
  h.OnChat();
  h.Server(":carol!c@h PRIVMSG wendy :\001PING 1\001");
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG #chat :\001ACTION waves\001").show, ">>> bob waves");
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG wendy :\001DCC CHAT x\001").cmd, "");
}
