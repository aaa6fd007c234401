// Typed lines: the command table, abbreviations, the handlers and the
// message sender.
#include <gtest/gtest.h>

#include "tests/irc/IrcHarness.h"

using irctest::Harness;
using irctest::Out;

namespace {

// One typed line: the window it is typed in (0 being the server window, 1 the window showing #chat
// in these tests) and the Out that Type must return, compared with Out's operator==.
struct TypedRow {
  int window;
  const char* line;
  Out out;
};

}  // namespace

TEST(IrcCommands, TypedLines) {
  // Each row gets a fresh harness, so /QUIT, /JOIN and /QUERY rows cannot change the next. A '*'
  // argument or a missing channel stands for the window's channel, so "/NAMES *" in window 1 sends
  // "NAMES #chat"; a list of targets gives one command and one shown line per target, joined by
  // "\r\n"; and a nick longer than 9 characters is cut, "averyverylongnick" to "averyvery".
  const TypedRow rows[] = {
      // Abbreviations: QUIT may not be abbreviated, QU is ambiguous, QUE is QUERY.
      {0, "/QUI", {"", "*** Novice user may not abbreviate the QUIT command", "", 24, 0, "0"}},
      {0, "/QU", {"", "*** Command QU is unknown", "", 24, 0, "0"}},
      {1, "/QUE bob", {"", "*** Begin conversation with bob", "bob", 1, 0, "1"}},
      {0, "/ADMIN", {"", "*** ADMIN: command unknown", "", 24, 0, "0"}},
      {0, "/XYZZY", {"", "*** Unknown command: XYZZY", "", 24, 0, "0"}},
      {0, "/", {"", "*** : command unknown", "", 24, 0, "0"}},
      {0, "/EXIT", {"QUIT :Leaving", "", "", 14, 0, "0"}},
      {0, "/!anything", {"", "", "", 24, 0, "0"}},
      {0, "'quoted", {"", "", "", 24, 0, "0"}},
      // Our own nick as a command word sends an action.
      {1, "/wendy waves", {"PRIVMSG #chat :\001ACTION waves\001", "* Describe> wendy waves", "", 5, 0, "1"}},
      {1,
       "/MSG bob,carol hi",
       {"PRIVMSG bob :hi\r\nPRIVMSG carol :hi", "<MSG to bob> hi\r\n<MSG to carol> hi", "", 5, 0, "1"}},
      {1, "hello all", {"PRIVMSG #chat :hello all", "> hello all", "", 5, 0, "1"}},
      {1, "/NOTICE #chat hi", {"NOTICE #chat :hi", "<NOTICE to #chat> hi", "", 5, 0, "1"}},
      {0, "/MSG . hi", {"", "*** You have not sent a message to anyone yet", "", 5, 0, "0"}},
      {0, "/MSG , hi", {"", "*** You have not received a message from anyone yet", "", 5, 0, "0"}},
      {0, "/MSG", {"", "*** Please specify a target", "", 5, 0, "0"}},
      {0, "hello", {"", "", "", 5, 0, "0"}},  // the server window has no receiver
      {1, "/JOIN -i", {"", "*** You have no invitation to a channel", "", 3, 0, "0"}},
      {2, "/JOIN #new key", {"JOIN #new key", "", "", 3, 1, "0"}},
      {1, "/JOIN #chat", {"", "*** You are already on #chat", "", 3, 0, "0"}},
      {1, "/JOIN", {"", "*** Argument(s) required", "", 3, 0, "0"}},
      {0, "//^JOIN #x", {"JOIN #x", "", "", 3, 1, "0"}},
      {0, "/LIST -PUBLIC", {"", "*** -PUBLIC: unknown switch", "", 24, 0, "0"}},
      {0, "/LIST -MIN 5", {"LIST", "", "", 24, 0, "0"}},
      {0, "/LIST #c*", {"LIST", "", "", 24, 0, "0"}},
      {1, "/NAMES *", {"NAMES #chat", "", "", 24, 0, "0"}},
      {1, "/QUIT", {"QUIT :Leaving", "", "", 14, 0, "0"}},
      {1, "/QUIT see you", {"QUIT :see you", "", "", 14, 0, "0"}},
      {0, "/NICK 9lives", {"", "*** : Not a valid nickname", "0", 5, 0, "0"}},
      {0, "/NICK J\xc3\xb6rg", {"", "*** : Not a valid nickname", "0", 5, 0, "0"}},
      {0, "/NICK J\xf6rg", {"", "*** : Not a valid nickname", "0", 5, 0, "0"}},
      {0, "/NICK averyverylongnick", {"NICK averyvery", "", "", 24, 0, "0"}},
      {1, "/TOPIC #chat new topic here", {"TOPIC #chat :new topic here", "", "", 24, 0, "0"}},
      {1, "/TOPIC hello world", {"TOPIC #chat :hello world", "", "", 24, 0, "0"}},
      {1, "/TOPIC #chat", {"TOPIC #chat", "", "", 24, 0, "0"}},
      {1, "/PING", {"", "*** Command argument required.", "", 24, 0, "0"}},
      {1, "/PING bob", {"PRIVMSG bob :\001PING 1000000\001", "", "", 24, 0, "0"}},
      {1, "/PING * version", {"PRIVMSG #chat :\001VERSION PING 1000000\001", "", "", 24, 0, "0"}},
      {1, "/ME", {"", "*** Command argument required", "", 5, 0, "1"}},
      {0, "/ME waves", {"", "*** No message receiver available", "", 5, 0, "0"}},
      {0,
       "/DESCRIBE bob dances",
       {"PRIVMSG bob :\001ACTION dances\001", "* Describe to bob> wendy dances", "", 5, 0, "0"}},
      {0, "/DESCRIBE bob", {"", "*** argument(s) missing", "", 5, 0, "0"}},
      {0, "/WHO", {"", "*** Please specify reqired argument(s)", "", 24, 0, "0"}},
      {0, "/WHO -o", {"WHO *.* o", "", "", 24, 0, "0"}},
      {0, "/WHO -h", {"", "*** h: unknown switch", "", 24, 0, "0"}},
      {0, "/WHO -zzz", {"", "*** argument is unknown or missing", "", 24, 0, "0"}},
      {0,
       "/WHO *",
       {"", "*** WHO: You are not on a channel yet. I need a specific argument :)", "", 24, 0, "0"}},
      {1, "/WHO *", {"WHO #chat", "", "", 24, 0, "0"}},
      {0, "/VERSION", {"VERSION", "*** Client: Wendaro IRC Version 1.00", "", 24, 0, "0"}},
      {1, "/KICK * carol go away", {"KICK #chat carol :go away", "", "", 24, 0, "0"}},
      {1, "/MODE * +m", {"MODE #chat +m", "", "", 24, 0, "0"}},
      {0, "/HOOK", {"", "*** You must supply an argument to HOOK", "", 24, 0, "0"}},
      {1, "/INVITE bob", {"INVITE bob #chat", "", "", 24, 0, "0"}},
      {0, "/WHOIS", {"", "*** Argument(s) required", "", 24, 0, "0"}},
      {0, "/AWAY lunch", {"AWAY :lunch", "", "", 24, 0, "0"}},
      {0, "/QUERY", {"", "*** You have no open query session", "", 24, 0, "0"}},
      {0, "/QUERY %x", {"", "*** %x: invalid nickname", "", 24, 0, "0"}},
  };
  for (const TypedRow& row : rows) {
    Harness h;
    h.OnChat();
    // The window and line are printed with a failure, since the rows have no other name.
    EXPECT_EQ(h.Type(row.line, row.window), row.out) << "window " << row.window << ": " << row.line;
  }
}

// "." is the last nick we sent to and "," the last nick that sent to us, here carol and then bob;
// "/QUERY ," in window 2 opens a query with bob that plain text then goes to, and "/QUERY" with no
// argument ends it.
TEST(IrcCommands, ShorthandsRememberTheLastPartners) {
  Harness h;
  h.OnChat();
  h.Type("/MSG carol hi", 1);
  EXPECT_EQ(h.Type("/MSG . again", 1).cmd, "PRIVMSG carol :again");
  h.Server(":bob!b@h PRIVMSG wendy :psst");
  EXPECT_EQ(h.Type("/MSG , yes?", 1).cmd, "PRIVMSG bob :yes?");
  EXPECT_EQ(h.Type("/QUERY ,", 2).id, "bob");
  EXPECT_EQ(h.Type("said to bob", 2).cmd, "PRIVMSG bob :said to bob");
  Out end = h.Type("/QUERY", 2);
  EXPECT_EQ(end.show, "*** End conversation with bob");
  EXPECT_EQ(end.status, 22);
}

// The filter from /LIST stays in force for the 322 replies that follow: -MIN 5 hides 3 users and
// keeps 5, so the bound is inclusive, and -MAX 4 with "#s*" needs both tests, so #big with 3 users
// is hidden by its name alone.
TEST(IrcCommands, ListSwitchesSetTheListFilter) {
  Harness h;
  h.OnChat();
  h.Type("/LIST -MIN 5");
  EXPECT_EQ(h.Server(":irc.example.net 322 wendy #small 3 :few").show, "");
  EXPECT_EQ(h.Server(":irc.example.net 322 wendy #big 5 :many").show, "*** #big                 5      many");
  h.Type("/LIST -MAX 4 #s*");
  EXPECT_NE(h.Server(":irc.example.net 322 wendy #small 3 :few").show, "");
  EXPECT_EQ(h.Server(":irc.example.net 322 wendy #big 3 :few").show, "");  // not #s*
}

// While away, each private message shown gets a parenthesised stamp after the text; only its
// length, 16 characters, is checked, and /AWAY with no text removes it.
TEST(IrcCommands, AwaySwitchStampsPrivateMessages) {
  Harness h;
  h.OnChat();
  h.Type("/AWAY lunch");
  std::string shown = h.Server(":bob!b@h PRIVMSG wendy :are you there?").show;
  EXPECT_EQ(shown.rfind("(bob) are you there? (", 0), 0u) << shown;
  EXPECT_EQ(shown.size(), std::string("(bob) are you there? ()").size() + 16) << shown;
  h.Type("/AWAY");
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG wendy :back?").show, "(bob) back?");
}

// Registering with server version "2.5.2" makes /JOIN send the verb CHANNEL in place of JOIN.
TEST(IrcCommands, JoinAtVersionClassZeroUsesTheOldVerb) {
  Harness h;
  h.Register("2.5.2");
  EXPECT_EQ(h.Type("/JOIN #old", 1).cmd, "CHANNEL #old");
}

TEST(IrcCommands, TheCommandTableIsSortedForTheSearch) {
  // Typing every name finds exactly that command: an unsorted or duplicated
  // row would be found as an abbreviation of its neighbour or not at all.
  const char* const names[] = {
      "#",       ":",       "ALIAS",  "ASSIGN",  "BIND",    "CD",       "CLEAR",   "COMMENT",  "CONNECT",
      "CTCC",    "CTCP",    "DATE",   "DCC",     "DEOP",    "DIE",      "DIGRAPH", "ECHO",     "ENCRYPT",
      "EVAL",    "EXEC",    "FLUSH",  "FOREACH", "HASH",    "HELP",     "HISTORY", "HOST",     "IF",
      "INFO",    "INPUT",   "ISON",   "KILL",    "LASTLOG", "LINKS",    "LOAD",    "LUSERS",   "MLIST",
      "MLOAD",   "MOTD",    "NOTE",   "ON",      "OPER",    "PARSEKEY", "QUOTE",   "REDIRECT", "REHASH",
      "REQUEST", "RESTART", "SAVE",   "SAY",     "SEND",    "SENDLINE", "SERVER",  "SET",      "SLEEP",
      "SQUIT",   "STATS",   "SUMMON", "TIME",    "TIMER",   "TRACE",    "TYPE",    "USERHOST", "USERS",
      "VOICE",   "WAIT",    "WALL",   "WALLOPS", "WHICH",   "WHILE",    "WINDOW",  "XECHO",    "XTRA",
      "XTYPE"};
  // No Register or OnChat is needed: each name must come back unchanged in the "command unknown"
  // text.
  Harness h;
  for (const char* name : names)
    EXPECT_EQ(h.Type(std::string("/") + name).show, std::string("*** ") + name + ": command unknown") << name;
}
