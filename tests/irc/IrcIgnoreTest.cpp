// The ignore and notify lists, and the pending WHOIS/ISON queries.
#include <gtest/gtest.h>

#include <string>

#include "tests/irc/IrcHarness.h"

using irctest::Harness;
using irctest::Out;

namespace {

// The entries come back as the upper-cased mask, a colon and the type words, with CR LF between
// entries.
std::string IgnoreList(CIrcEngine& engine) {
  char text[1024];
  engine.GetIgnoreList(text, sizeof text);
  return text;
}

}  // namespace

// Abbreviations expand to the full word (W to WALLS, WALLO to WALLOPS, N to NOTICES, C to CTCPS).
// '^' stores a DONT- entry and '-' removes a level. Several types show in the list in reverse
// order ("PUBLIC MSGS"), and an unknown word after a valid one keeps the valid one.
TEST(IrcIgnore, TypeWords) {
  struct Row {
    const char* command;
    const char* shown;
    const char* list;
  } rows[] = {
      {"/IGNORE bob W", "WALLS messages from bob will be ignored", "BOB: WALLS"},
      {"/IGNORE bob WALLO", "WALLOPS messages from bob will be ignored", "BOB: WALLOPS"},
      {"/IGNORE bob N", "NOTICES messages from bob will be ignored", "BOB: NOTICES"},
      {"/IGNORE bob C", "CTCPS messages from bob will be ignored", "BOB: CTCPS"},
      {"/IGNORE bob NON", "*** bob is not found in the ignorance list!", ""},
      {"/IGNORE bob CR", "*** CR: unknown ignorance type", ""},
      {"/IGNORE bob X", "*** X: unknown ignore message type", ""},
      {"/IGNORE bob +MSGS", "*** +: unknown ignorance flag", ""},
      {"/IGNORE bob -",
       "*** Please specify one of the following message types:\r\n\tALL MSGS PUBLIC WALLS WALLOPS INVITES "
       "NOTICES NOTES NONE",
       ""},
      {"/IGNORE bob ^MSGS", "MSGS messages from bob will never be ignored", "BOB: DONT-MSGS"},
      {"/IGNORE bob -MSGS", "bob is not in the ignorance list", ""},
      {"/IGNORE bob ALL", "Ignore all messages from bob", "BOB: ALL"},
      {"/IGNORE bob ^ALL", "Messages from bob will never be ignored", "BOB: DONT-ALL"},
      {"/IGNORE bob,carol ALL", "Ignore all messages from bob", "BOB: ALL"},
      {"/IGNORE bob MSGS PUBLIC",
       "MSGS messages from bob will be ignored\r\nPUBLIC messages from bob will be ignored",
       "BOB: PUBLIC MSGS"},
      {"/IGNORE bob MSGS CR", "MSGS messages from bob will be ignored\r\nCR: unknown ignorance type",
       "BOB: MSGS"},
      {"/IGNORE bob", "", ""},
  };
  // Each row gets a new harness, so list entries never carry over to the next row.
  for (const Row& row : rows) {
    Harness h;
    h.OnChat();
    EXPECT_EQ(h.Type(row.command).show, row.shown) << row.command;
    EXPECT_EQ(IgnoreList(h.engine), row.list) << row.command;
  }
}

// Taking the last level off an entry deletes it, and NONE deletes the whole pattern.
TEST(IrcIgnore, RemovingLevelsAndPatterns) {
  Harness h;
  h.OnChat();
  h.Type("/IGNORE bob,*@evil.host MSGS");
  EXPECT_EQ(IgnoreList(h.engine), "*@EVIL.HOST: MSGS\r\nBOB: MSGS");
  EXPECT_EQ(h.Type("/IGNORE bob -MSGS").show, "MSGS messages from bob will no longer be ignored");
  EXPECT_EQ(IgnoreList(h.engine), "*@EVIL.HOST: MSGS");  // no level left: gone
  EXPECT_EQ(h.Type("/IGNORE *@evil.host NONE").show, "*** *@evil.host is deleted from the ignorance list");
  EXPECT_EQ(IgnoreList(h.engine), "");
}

// bob's "^MSGS" beats the matching "b*" entry, so his message is shown. bill matches only the
// wildcard, so he gets the notice and nothing is displayed.
TEST(IrcIgnore, NeverIgnoreWinsOverAMatchingWildcard) {
  Harness h;
  h.OnChat();
  h.Type("/IGNORE b* MSGS");
  h.Type("/IGNORE bob ^MSGS");
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG wendy :hi").show, "(bob) hi");
  Out bill = h.Server(":bill!b@h PRIVMSG wendy :hi");
  EXPECT_EQ(bill.cmd, "NOTICE bill :wendy is ignoring you");
  EXPECT_EQ(bill.show, "");
}

// The first ignored message is answered. The 50 that follow, one second apart, are not, and
// neither is an INVITE from "EVE", which counts as the same sender despite the case and the other
// kind. Ten more seconds make 60 since the first notice, and the next message is answered again.
TEST(IrcIgnore, IgnoredSenderIsAnsweredOnceAMinute) {
  Harness h;
  h.OnChat();
  h.Type("/IGNORE eve MSGS INVITES");
  EXPECT_EQ(h.Server(":eve!e@x PRIVMSG wendy :1").cmd, "NOTICE eve :wendy is ignoring you");
  for (int i = 0; i < 50; ++i) {
    h.Advance(1);
    Out flood = h.Server(":eve!e@x PRIVMSG wendy :" + std::to_string(i));
    ASSERT_EQ(flood.cmd, "") << i;
    ASSERT_EQ(flood.show, "") << i;
  }
  EXPECT_EQ(h.Server(":EVE!e@x INVITE wendy #trap").cmd, "");  // the same sender, another kind
  h.Advance(10);
  EXPECT_EQ(h.Server(":eve!e@x PRIVMSG wendy :again").cmd, "NOTICE eve :wendy is ignoring you");
}

// Adding sends one ISON with all the new nicks. The 303 reply marks bob present and reports his
// signon; "/NOTIFY +" shows only present nicks, and removing dave a second time reports that he is
// not listed.
TEST(IrcNotify, AddShowAndSignOnThroughIson) {
  Harness h;
  h.OnChat();
  Out added = h.Type("/NOTIFY bob,dave");
  EXPECT_EQ(added.show,
            "*** bob is added to the notification list\r\ndave is added to the notification list");
  EXPECT_EQ(added.cmd, "ISON bob dave");
  Out reply = h.Server(":irc.example.net 303 wendy :bob");
  EXPECT_EQ(reply.show, "*** bob\r\nSignon by bob detected");
  EXPECT_EQ(h.Type("/NOTIFY").show, "*** Currently present: bob\r\nCurrently absent: dave");
  EXPECT_EQ(h.Type("/NOTIFY +").show, "*** Currently present: bob");
  EXPECT_EQ(h.Type("/NOTIFY a*").show, "*** Wildcards are not allowed in NOTIFY nicknames!");
  EXPECT_EQ(h.Type("/NOTIFY -dave").show, "*** dave is removed from notification list");
  EXPECT_EQ(h.Type("/NOTIFY -dave").show, "*** dave is not on the notification list");
}

// After a 421 for ISON, each nick is asked with WHOIS, followed by "WHOIS #WHOIS#" as an end
// marker. The signon is reported with the nick as the server spells it ("Bob").
TEST(IrcNotify, WithoutIsonTheServerIsAskedByWhois) {
  Harness h;
  h.OnChat();
  h.Server(":irc.example.net 421 wendy ISON :Unknown command");
  Out added = h.Type("/NOTIFY bob");
  EXPECT_EQ(added.cmd, "WHOIS bob\r\nWHOIS #WHOIS#");
  h.Server(":irc.example.net 311 wendy Bob b host * :Bob");
  Out end = h.Server(":irc.example.net 318 wendy bob :End of WHOIS list");
  EXPECT_EQ(end.show, "*** Signon by Bob detected");
}

// A prefix without user and host cannot be matched against "*@evil.host", so the message is held
// and a WHOIS with the end marker is sent. The 311, 312 and 319 replies show nothing, and at 318
// the held message is judged by the host from 311. Once a 318 has been seen, later WHOIS queries
// go without the marker.
TEST(IrcQueries, DeferredWhoisDecidesByUserAndHost) {
  struct Case {
    const char* host;
    const char* cmd;
    const char* show;
  } cases[] = {
      {"evil.host", "NOTICE bob :wendy is ignoring you.", ""},
      {"good.host", "", "*bob* hello"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.OnChat();
    h.Type("/IGNORE *@evil.host MSGS");
    Out asked = h.Server(":bob PRIVMSG wendy :hello");  // no user and host in the prefix
    // The Out fields in order: cmd, show, id, status, last, to.
    EXPECT_EQ(asked, (Out{"WHOIS bob\r\nWHOIS #WHOIS#", "", "bob", 0, 0, "1"}));
    EXPECT_EQ(h.Server(std::string(":irc.example.net 311 wendy bob b ") + c.host + " * :Bob").show, "");
    EXPECT_EQ(h.Server(":irc.example.net 312 wendy bob irc.example.net :Info").show, "");
    EXPECT_EQ(h.Server(":irc.example.net 319 wendy bob :#chat").show, "");
    Out end = h.Server(":irc.example.net 318 wendy bob :End of WHOIS list");
    EXPECT_EQ(end, (Out{c.cmd, c.show, "0", 19, 0, "0"})) << c.host;  // the current window
    // The server ends WHOIS replies with 318: no more end markers.
    EXPECT_EQ(h.Server(":carol PRIVMSG wendy :x").cmd, "WHOIS carol");
  }
}

// Pending queries are answered in the order they were sent: the ISON for dave, then ghost's WHOIS
// and its marker, then bob's. An empty 303 shows "*** ", and the 401 replies remove ghost and the
// marker, so bob's 318 releases his held message.
TEST(IrcQueries, AbsentNickAndIsonLeaveTheQueue) {
  Harness h;
  h.OnChat();
  h.Type("/IGNORE *@evil.host MSGS");
  h.Type("/NOTIFY dave");  // ISON dave at the head
  h.Server(":ghost PRIVMSG wendy :boo");
  h.Server(":bob PRIVMSG wendy :hello");
  EXPECT_EQ(h.Server(":irc.example.net 303 wendy :").show, "*** ");
  EXPECT_EQ(h.Server(":irc.example.net 401 wendy ghost :No such nick").show, "*** ghost: No such nick");
  h.Server(":irc.example.net 401 wendy #WHOIS# :No such nick");
  h.Server(":irc.example.net 311 wendy bob b good.host * :Bob");
  EXPECT_EQ(h.Server(":irc.example.net 318 wendy bob :End of WHOIS list").show, "*bob* hello");
}

// Without a 001 the engine queues no WHOIS and shows nothing for a sender it cannot check; the
// output goes to window 0.
TEST(IrcQueries, NothingIsQueuedBeforeRegistration) {
  Harness h;
  h.engine.SetConnectParams("irc.example.net", 6667, "wendy", "host", "wendy");
  h.Type("/IGNORE *@evil.host ALL");
  EXPECT_EQ(h.Server(":bob PRIVMSG wendy :hi"), (Out{"", "", "bob", 0, 0, "0"}));
}
