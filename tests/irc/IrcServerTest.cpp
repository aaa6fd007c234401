// Server lines: the named messages and the numeric replies.
#include <gtest/gtest.h>

#include <string>

#include "irc/IrcText.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/irc/IrcHarness.h"

using irctest::Harness;
using irctest::Out;

namespace {

// One table row: a server line and the whole Out it must give, in the field order cmd (what is
// sent to the server), show, id, status, last, to.
struct ServerRow {
  const char* line;
  Out out;
};

// Each row gets a new Harness with OnChat applied, so one row's joins, quits and nick changes
// never reach the next. On failure the escaped line is printed.
void RunRows(const ServerRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    Harness h;
    h.OnChat();
    EXPECT_EQ(h.Server(rows[i].line), rows[i].out) << irctest::Show(rows[i].line);
  }
}

// A line without prefix of 20 words, two blanks apart: the verb, our nick
// and 12 words are entries of their own, the 15th entry keeps the rest.
std::string TwentyWords() {
  // The verb 999 and our nick are words 1 and 2, and w1 to w18 bring the count to 20. The expected
  // text shows w1 to w12 as separate entries joined by single blanks, then w13 onward as one last
  // entry that keeps its double blanks.
  std::string line = "999  wendy";
  for (int i = 1; i <= 18; ++i) line += "  w" + std::to_string(i);
  return line;
}

}  // namespace

TEST(IrcServerLines, NamedMessages) {
  // Kept in a named string so that the row's const char* points into storage that lives as long as
  // the table.
  const std::string twenty = TwentyWords();
  // Traces: PING answers PONG with ':' whether or not the request had one. Our own unasked JOIN
  // goes to window 2 and sends both MODE requests. JOIN 0 and a PRIVMSG without text show nothing.
  // A CTCP PING to us is echoed back as a NOTICE. A PRIVMSG to our nick goes under the sender with
  // status 21, and one to another nick reads as a NOTICE.
  const ServerRow rows[] = {
      {"PING :irc.example.net", {"PONG :irc.example.net", "", "", 0, 0, "1"}},
      {"PING irc.example.net", {"PONG :irc.example.net", "", "", 0, 0, "1"}},
      // Not asked for: a window of its own; window 1 keeps #chat.
      {":wendy!~wendy@localhost JOIN #new",
       {"MODE #new\r\nMODE #new +b", "*** wendy has joined #new", "#new", 25, 0, "2"}},
      {":dave!d@h JOIN :#chat", {"", "*** dave has joined #chat", "#chat", 8, 0, "1"}},
      {":dave!d@h JOIN 0", {"", "", "", 8, 0, "0"}},
      {"ERROR :Closing Link: wendy[localhost] (Quit)",
       {"", "*** ERROR :Closing Link: wendy[localhost] (Quit)", "-6", 3, 0, "-6"}},
      {twenty.c_str(),
       {"", "*** w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13  w14  w15  w16  w17  w18", "0", 0, 0, "1"}},
      {":bob!b@h PRIVMSG wendy :\001PING 123\001", {"NOTICE bob :\001PING 123\001", "", "bob", 0, 0, "1"}},
      {":eve!e@x PRIVMSG #chat :hello", {"", "(MSG from eve to #chat) hello", "#chat", 0, 0, "1"}},
      {":bob!b@h PRIVMSG #chat :hi all", {"", "(bob) hi all", "#chat", 0, 0, "1"}},
      {":bob!b@h PRIVMSG wendy :psst", {"", "(bob) psst", "bob", 21, 0, "1"}},
      {":bob!b@h PRIVMSG carol :psst", {"", "(NOTICE from bob to carol) psst", "bob", 0, 0, "1"}},
      {":bob!b@h PRIVMSG #other :x", {"", "(MSG from bob to #other) x", "#other", 0, 0, "0"}},
      {":bob!b@h PRIVMSG #chat", {"", "", "", 0, 0, "1"}},
      {":bob!b@h PART #chat", {"", "*** bob has left #chat", "#chat", 9, 0, "1"}},
      {":bob!b@h PART #chat :off to bed", {"", "*** bob has left #chat (off to bed)", "#chat", 9, 0, "1"}},
      {":oper!o@h KILL wendy :flooding", {"", "*** You have been killed by oper (flooding)", "0", 0, 0, "1"}},
      {":oper!o@h KILL carol :flooding",
       {"", "*** carol has been killed by oper (flooding)", "", 11, 0, "1"}},
      {":dave!d@h QUIT :gone", {"", "", "", 11, 0, "0"}},
      {":bob!b@h QUIT :gone", {"", "*** bob has quit IRC (gone)", "", 11, 0, "1"}},
      {":bob!b@h QUIT", {"", "*** bob has quit IRC (?)", "", 11, 0, "1"}},
      {":bob!b@h NICK robert", {"", "*** bob has changed nickname to robert", "robert", 7, 0, "1"}},
      {":wendy!~wendy@localhost NICK :wendy2",
       {"", "*** wendy has changed nickname to wendy2", "wendy2", 2, 0, "1"}},
      {":bob!b@h KICK #chat carol :out",
       {"", "*** carol has been kicked off #chat by bob: out", "#chat", 10, 0, "1"}},
      {":bob!b@h KICK #chat wendy", {"", "*** You have been kicked off #chat by bob", "#chat", 26, 0, "0"}},
      {":bob!b@h INVITE wendy :#secret", {"", "*** bob invites you to #secret", "", 4, 0, "0"}},
      {":bob!b@h TOPIC #chat :new topic",
       {"", "*** The topic on #chat has been changed to \"new topic\" by bob", "#chat", 15, 0, "1"}},
      {":bob!b@h MODE #chat +o carol",
       {"", "*** Channel mode change on #chat by bob: \"+o carol\"", "#chat", 17, 0, "1"}},
      {":bob!b@h MODE #chat +o wendy",
       {"", "*** Channel mode change on #chat by bob: \"+o wendy\"", "#chat", 27, 0, "1"}},
      {":bob!b@h MODE #chat +m",
       {"", "*** Channel mode change on #chat by bob: \"+m\"", "#chat", 28, 0, "1"}},
      {":wendy MODE wendy :+i", {"", "*** User mode change for wendy by wendy: \"+i\"", "0", 23, 0, "1"}},
      {":irc.example.net NOTICE wendy :*** Notice text",
       {"", "*** Notice text", "irc.example.net", 0, 0, "0"}},
      {":irc.example.net NOTICE wendy :Going down", {"", "*** Going down", "irc.example.net", 0, 0, "0"}},
      {":irc.example.net FOO bar",
       {"", "*** Unknown server message: :irc.example.net FOO bar", "", 0, 0, "1"}},
      {":bob!b@h NOTICE wendy :hello", {"", "-bob- hello", "bob", 21, 0, "1"}},
      // Formatting codes of other clients never reach a pane.
      {":bob!b@h PRIVMSG #chat :\00304,12red\003 \002bold\002 \037under\037\017 plain",
       {"", "(bob) red bold under plain", "#chat", 0, 0, "1"}},
      {":bob!b@h NOTICE #chat :hello all", {"", "(NOTICE from bob to #chat) hello all", "#chat", 0, 0, "1"}},
      {":bob!b@h NOTICE wendy :\001PING 999990\001",
       {"", "*** CTCP PING reply from bob: 10 seconds", "0", 0, 0, "1"}},
      {"NOTICE :plain words", {"", "plain words", "", 0, 0, "1"}},
      {"", {"", "", "", 0, 0, "1"}},
      {":only.prefix", {"", "", "", 0, 0, "1"}},
  };
  // More traces: KILL of our nick says "You have been killed", while KILL of another nick names
  // that nick. dave's QUIT shows nothing, bob's is shown, with "(?)" when no reason is given. A
  // server NOTICE uses the "*** " form and a user's uses "-bob-". An empty line or a bare prefix
  // shows nothing.
  RunRows(rows, std::size(rows));
}

TEST(IrcServerLines, OwnJoinAtVersionClassZeroAsksForTheNames) {
  Harness h;
  // By the IsChannelName table in the text tests, version 2.5.2's behaviour matches class 0, where
  // a name of digits such as 42 is a channel.
  h.Register("2.5.2");
  Out out = h.Server(":wendy!~wendy@localhost JOIN 42");
  // Here our own JOIN also asks for NAMES, ahead of the two MODE requests that the unasked join in
  // the NamedMessages rows sends.
  EXPECT_EQ(out.cmd, "NAMES 42\r\nMODE 42\r\nMODE 42 +b");
  EXPECT_EQ(out.status, 25);
  EXPECT_EQ(out.id, "42");
}

// A nick change reaches every window that knows the nick: the conversation
// with it and each channel that lists it; the conversation's record takes
// the new nick, so the next message finds it.
TEST(IrcServerLines, NickChangeReachesTheConversationAndTheChannels) {
  Harness h;
  h.OnChat();
  // bob is listed in #chat (window 1) and #two (window 2), dave only in #three (window 3), and
  // window 4 is a conversation with bob.
  h.JoinChannel("#two", 2, "bob");
  h.JoinChannel("#three", 3, "dave");
  h.engine.OpenQueryWindow(4, "bob");
  const struct {
    const char* line;
    const char* show;
    const char* to;
  } cases[] = {
      {":bob!b@h NICK robert", "*** bob has changed nickname to robert", "4|1|2"},
      {":robert!b@h PRIVMSG wendy :still me", "(robert) still me", "4"},
      // A partner who shares no channel: the conversation alone says it.
      {":eve!e@h PRIVMSG wendy :hi", "(eve) hi", "0"},
  };
  // The cases share one harness and run in order. After the NICK renames bob, the PRIVMSG from
  // robert still finds window 4. The rename lists the conversation first, then the channels in
  // window order.
  for (const auto& c : cases) {
    Out out = h.Server(c.line);
    EXPECT_EQ(out.show, c.show) << c.line;
    EXPECT_EQ(out.to, c.to) << c.line;
  }
  h.engine.OpenQueryWindow(5, "eve");
  // With a conversation open for eve, her nick change goes to window 5 alone, since she shares no
  // channel.
  Out renamed = h.Server(":eve!e@h NICK eva");
  EXPECT_EQ(renamed.show, "*** eve has changed nickname to eva");
  EXPECT_EQ(renamed.to, "5");
  char nick[32];
  // The conversation's record itself now holds the new nick.
  h.engine.GetWindowQueryNick(nick, 4, sizeof nick);
  EXPECT_STREQ(nick, "robert");
}

TEST(IrcServerLines, QuitRoutesToEveryChannelTheQuitterShared) {
  Harness h;
  h.OnChat();
  h.JoinChannel("#two", 2, "bob");
  // bob shares #chat (window 1) and #two (window 2), so the QUIT goes to both and takes bob off
  // #two's list.
  EXPECT_EQ(h.Server(":bob!b@h QUIT :bye").to, "1|2");
  EXPECT_EQ(h.engine.GetChanNickList("#two")->GetCount(), 1);  // wendy alone
}

// Join refusals (471, 473 to 476) and errors such as 403, 421, 432, 451, 463 and 464 give status 3
// and to "0". A 421 for USERHOST says the server lacks it, and 451 shows its own text instead of
// the server's.
TEST(IrcNumerics, Replies) {
  // LIST replies (321 to 323) route to -1, WHO replies (315, 352) to -3, and unasked NAMES (353,
  // 366) to -2, with id and to equal. A 403 from a server other than ours shows nothing, and 462
  // sends NICK with our nick. An idle time of 59 stays in seconds, while 120 becomes 2 minutes.
  // 329, 333 and 265 without their last fields are shown as plain words.
  const ServerRow rows[] = {
      {":irc.example.net 252 wendy 2 :operator(s) online",
       {"", "*** There are 2 operator(s) online", "", 0, 0, "1"}},
      {":irc.example.net 321 wendy Channel :Users  Name",
       {"", "*** Channel             Users  Topic", "-1", 0, 0, "-1"}},
      {":irc.example.net 322 wendy #chat 12 :Talk here",
       {"", "*** #chat                12     Talk here", "-1", 0, 0, "-1"}},
      {":irc.example.net 322 wendy * 3 :", {"", "*** Private              3      ", "-1", 0, 0, "-1"}},
      {":irc.example.net 323 wendy :End of LIST", {"", "End of /LIST", "-1", 0, 0, "-1"}},
      {":irc.example.net 315 wendy #chat :End of WHO list", {"", "End of /WHO", "-3", 0, 0, "-3"}},
      {":irc.example.net 352 wendy #chat ~b host irc.example.net bob H@ :0 Bob Smith",
       {"", "#chat                bob       \tH@ \t~b@host (Bob Smith)", "-3", 0, 0, "-3"}},
      {":irc.example.net 353 wendy = #chat :@bob carol wendy",
       {"", "Public-#chat @bob carol wendy", "-2", 13, 0, "-2"}},
      {":irc.example.net 366 wendy #chat :End of NAMES list", {"", "End of /NAMES", "-2", 0, 0, "-2"}},
      {":irc.example.net 332 wendy #chat :The topic",
       {"", "*** #chat's topic is: The topic", "#chat", 16, 0, "1"}},
      {":irc.example.net 341 wendy bob #chat", {"", "*** invites bob to #chat", "#chat", 0, 0, "1"}},
      {":irc.example.net 351 wendy ngircd-26.1. irc.example.net :debug",
       {"", "*** Server irc.example.net: ngircd-26.1. debug", "", 0, 0, "1"}},
      {":irc.example.net 372 wendy :- Message of the day", {"", "*** - Message of the day", "", 0, 0, "1"}},
      {":irc.example.net 221 wendy +i", {"", "*** Your user mode is \"+i\"", "", 0, 0, "1"}},
      {":irc.example.net 242 wendy :Server Up 0 days", {"", "*** Server Up 0 days", "", 0, 0, "1"}},
      {":irc.example.net 401 wendy nobody :No such nick or channel name",
       {"", "*** nobody: No such nick or channel name", "", 0, 0, "1"}},
      {":irc.example.net 403 wendy #gone :No such channel",
       {"", "*** #gone: No such channel", "", 3, 0, "0"}},
      {":other.example.org 403 wendy #gone :No such channel", {"", "", "", 0, 0, "1"}},
      {":irc.example.net 421 wendy FOO :Unknown command", {"", "*** FOO: Unknown command", "", 3, 0, "0"}},
      // A reply is split where the server put its trailing ':', never at a
      // colon inside a word or the text.
      {":irc.example.net 003 wendy :This server was created Jan 1 2024 at 08:38:38",
       {"", "*** This server was created Jan 1 2024 at 08:38:38", "0", 0, 0, "1"}},
      {":irc.example.net 005 wendy CHANLIMIT=#:100 PREFIX=(ov)@+ :are supported by this server",
       {"", "*** CHANLIMIT=#:100 PREFIX=(ov)@+: are supported by this server", "0", 0, 0, "1"}},
      {":irc.example.net 482 wendy #chat :You're not channel operator :(",
       {"", "*** #chat: You're not channel operator :(", "0", 0, 0, "1"}},
      {":irc.example.net 451 wendy :Register first",
       {"", "*** Your registration with the server is not complete. Please try again", "", 3, 0, "0"}},
      {":irc.example.net 464 wendy :Password incorrect", {"", "*** Password incorrect", "", 3, 0, "0"}},
      {":irc.example.net 462 wendy :already registered", {"NICK wendy", "", "", 0, 0, "1"}},
      {":irc.example.net 433 wendy bob :Nickname already in use",
       {"", "*** bob: Nickname already in use", "", 0, 0, "1"}},
      // A refused join: the channel and one reason.
      {":irc.example.net 475 wendy #locked :Cannot join channel (+k)",
       {"", "*** #locked: Channel key is incorrect.", "", 3, 0, "0"}},
      {":irc.example.net 471 wendy #full :Cannot join channel (+l)",
       {"", "*** #full: Channel is full.", "", 3, 0, "0"}},
      {":irc.example.net 333 wendy #chat bob!b@h 1000000",
       {"", "*** Topic for #chat set by bob on " + std::string(IrcDateText(1000000).c_str()), "#chat", 0, 0,
        "1"}},
      {":irc.example.net 265 wendy 5 10 :Current local users 5, max 10",
       {"", "*** Current local users 5, max 10", "0", 0, 0, "1"}},
      {":irc.example.net 266 wendy :Current global users: 7  Max: 9",
       {"", "*** Current global users: 7  Max: 9", "0", 0, 0, "1"}},
      {":irc.example.net 367 wendy #chat *!*@bad", {"", "*** #chat *!*@bad", "0", 0, 0, "1"}},
      {":irc.example.net 005 wendy CHANTYPES=# :are supported by this server",
       {"", "*** CHANTYPES=#: are supported by this server", "0", 0, 0, "1"}},
      {":irc.example.net 311 wendy bob ~b host * :Bob Smith",
       {"", "*** bob is ~b@host (Bob Smith)", "0", 18, 0, "1"}},
      {":irc.example.net 318 wendy bob :End of WHOIS list",
       {"", "*** bob: End of WHOIS list", "0", 19, 0, "1"}},
      {":irc.example.net 317 wendy bob 59 :seconds idle",
       {"", "*** bob has been idle 59 seconds", "0", 18, 0, "1"}},
      {":irc.example.net 317 wendy bob 120 :seconds idle",
       {"", "*** bob has been idle 2 minutes", "0", 18, 0, "1"}},
      {":irc.example.net 314 wendy bob ~b host * :Bob Smith",
       {"", "*** bob was ~b@host (Bob Smith) on channel *private*", "0", 20, 0, "1"}},
      {":irc.example.net 369 wendy bob :End of WHOWAS", {"", "*** End of /WHOWAS", "0", 20, 0, "1"}},
      {":irc.example.net 301 wendy bob :gone fishing", {"", "*** bob is away: gone fishing", "", 0, 0, "1"}},
      // Each other number with its own handling, and the ones that show an
      // incomplete reply as any other number's.
      {":irc.example.net 219 wendy L :End of STATS report",
       {"", "*** L: End of STATS report", "0", 0, 0, "1"}},
      {":irc.example.net 232 wendy :End of RULES", {"", "*** End of RULES", "0", 0, 0, "1"}},
      {":irc.example.net 253 wendy 1 :unknown connection(s)",
       {"", "*** There are 1 unknown connection(s)", "", 0, 0, "1"}},
      {":irc.example.net 254 wendy 4 :channels formed",
       {"", "*** There are 4 channels formed", "", 0, 0, "1"}},
      {":irc.example.net 302 wendy :bob=+b@host", {"", "*** bob=+b@host", "", 0, 0, "1"}},
      {":irc.example.net 313 wendy bob :is an IRC operator",
       {"", "*** bob is an IRC operator", "0", 18, 0, "1"}},
      {":irc.example.net 316 wendy bob :is a channel operator",
       {"", "*** bob (is a channel operator)", "0", 18, 0, "1"}},
      {":irc.example.net 319 wendy bob :@#chat #other",
       {"", "*** on channels: @#chat #other", "0", 18, 0, "1"}},
      {":irc.example.net 312 wendy bob irc.example.net :The server",
       {"", "*** on irc via server irc.example.net (The server)", "0", 18, 0, "1"}},
      {":irc.example.net 329 wendy #chat 1000000",
       {"", "*** Channel #chat was created " + std::string(IrcDateText(1000000).c_str()), "#chat", 0, 0,
        "1"}},
      {":irc.example.net 329 wendy #chat", {"", "*** #chat", "0", 0, 0, "1"}},
      {":irc.example.net 333 wendy #chat bob", {"", "*** #chat bob", "0", 0, 0, "1"}},
      {":irc.example.net 265 wendy 5 10", {"", "*** 5 10", "0", 0, 0, "1"}},
      {":irc.example.net 368 wendy #chat :End of Channel Ban List",
       {"", "*** #chat: End of Channel Ban List", "0", 0, 0, "1"}},
      {":irc.example.net 364 wendy hub.example.net irc.example.net :1 Hub",
       {"", "*** hub.example.net      irc.example.net      1 Hub", "", 0, 0, "1"}},
      {":irc.example.net 364 wendy hub.example.net", {"", "*** hub.example.net      ", "", 0, 0, "1"}},
      {":irc.example.net 365 wendy * :End of LINKS list", {"", "*** *: End of LINKS list", "0", 0, 0, "1"}},
      {":irc.example.net 374 wendy :End of INFO list", {"", "*** End of INFO list", "0", 0, 0, "1"}},
      {":irc.example.net 375 wendy :- irc.example.net Message of the day -",
       {"", "*** - irc.example.net Message of the day -", "", 0, 0, "1"}},
      {":irc.example.net 376 wendy :End of MOTD command", {"", "*** End of MOTD command", "", 0, 0, "1"}},
      {":irc.example.net 381 wendy :You are now an IRC operator",
       {"", "*** You are now an IRC operator", "", 0, 0, "1"}},
      {":irc.example.net 384 wendy 6667 :Port to local server is",
       {"", "*** 6667 :Port to local server is wendy", "", 0, 0, "1"}},
      {":irc.example.net 385 wendy :You are no longer an operator",
       {"", "*** You are no longer an operator", "", 0, 0, "1"}},
      {":irc.example.net 394 wendy :End of users", {"", "*** End of users", "0", 0, 0, "1"}},
      {":irc.example.net 432 wendy b@d :Erroneous nickname",
       {"", "*** b@d: Erroneous nickname", "", 3, 0, "0"}},
      {":irc.example.net 463 wendy :Your host isn't among the privileged",
       {"", "*** Your host isn't among the privileged", "", 3, 0, "0"}},
      {":irc.example.net 473 wendy #inv :Cannot join channel (+i)",
       {"", "*** #inv: Channel is invite-only.", "", 3, 0, "0"}},
      {":irc.example.net 474 wendy #ban :Cannot join channel (+b)",
       {"", "*** #ban: You are banned from this channel.", "", 3, 0, "0"}},
      {":irc.example.net 476 wendy #b:d :Bad channel mask",
       {"", "*** #b:d: Channel mask is incorrect.", "", 3, 0, "0"}},
      {":irc.example.net 421 wendy USERHOST :Unknown command",
       {"", "*** Server does not support USERHOST", "", 3, 0, "0"}},
      {":irc.example.net 004 wendy irc.example.net ngircd-26.1 abc defg",
       {"", "*** irc.example.net ngircd-26.1 abc defg", "", 0, 0, "1"}},
      {":irc.example.net 002 wendy :Your host is irc.example.net, running version ngircd-26.1",
       {"", "*** Your host is irc.example.net, running version ngircd-26.1", "", 0, 0, "1"}},
      {":irc.example.net 001 wendy", {"", "", "", 0, 0, "1"}},  // nothing but our nick
  };
  // The 329 and 333 rows build their dates with IrcDateText itself, so the expected text follows
  // whatever zone that function uses.
  RunRows(rows, std::size(rows));
}

TEST(IrcNumerics, RegistrationAndTheRefusedNick) {
  Harness h;
  // Connect parameters are set, but no 001 has come yet, so the engine is not registered.
  h.engine.SetConnectParams("irc.example.net", 6667, "wendy", "host", "wendy");
  // Before registration, a refused nick addressed to '*' sets status 3 and records 433 in last.
  Out refused = h.Server(":irc.example.net 433 * wendy :Nickname already in use");
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.last, 433);
  // last is reset for each line, so the PING that follows reports 0.
  EXPECT_EQ(h.Server("PING :x").last, 0);  // every line starts with 0

  // 001 registers: status 6, with the welcome text shown.
  Out welcome = h.Server(":irc.example.net 001 wendy :Welcome to the Internet Relay Network wendy");
  EXPECT_EQ(welcome, (Out{"", "*** Welcome to the Internet Relay Network wendy", "", 6, 0, "0"}));
  // Once registered, a 433 only shows its text, and status and last stay 0.
  Out later = h.Server(":irc.example.net 433 wendy bob :Nickname already in use");
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(later.last, 0);
}

TEST(IrcNumerics, ServerIdentificationSetsTheVersionClass) {
  // The two flags say whether that version treats '#x' and '&x' as channels. By the IsChannelName
  // table, class 3 takes both and class 0 neither.
  struct Case {
    const char* version;
    bool hashIsChannel;
    bool ampersandIsChannel;
  } cases[] = {
      {"2.5.2", false, false}, {"2.6.1", true, false}, {"2.7.2", true, false}, {"ngircd-26.1", true, true}};
  for (const Case& c : cases) {
    Harness h;
    h.Register(c.version);
    // A PRIVMSG to a channel name is shown as a channel message, else as a
    // message to another target.
    EXPECT_EQ(h.Server(":bob!b@h PRIVMSG #x :hi").id == "#x", c.hashIsChannel) << c.version;
    // A message to a name that is not a channel is filed under the sender, so id is then "bob"
    // instead of the target.
    EXPECT_EQ(h.Server(":bob!b@h PRIVMSG &x :hi").id == "&x", c.ampersandIsChannel) << c.version;
  }
  // The name from a host notice in the ircu form, cut at the '['.
  Harness h;
  h.Register();
  // The host notice names the server hub.example.net, cut at '[', and carries version 2.7.2, which
  // sets the class anew.
  h.Server(
      ":irc.example.net NOTICE wendy :*** Your host is hub.example.net[10.0.0.1/6667], running version "
      "2.7.2");
  // Notices from that name now count as the server's own and take the "*** " form without the
  // sender.
  EXPECT_EQ(h.Server(":hub.example.net NOTICE wendy :Going down").show, "*** Going down");
  EXPECT_EQ(h.Server(":bob!b@h PRIVMSG &x :hi").id, "bob");  // class 2 again
}

TEST(IrcNumerics, OwnJoinTakesNamesAndModesSilently) {
  Harness h;
  h.Register();
  // Typing /JOIN first makes the next JOIN our own request, so its NAMES, modes and bans are taken
  // in silently or in short form.
  h.Type("/JOIN #room", 1);
  h.Server(":wendy!~wendy@localhost JOIN #room");
  // Asked-for names read "Users on", go to the channel and set status 13, unlike an unasked 353,
  // which goes to -2 as "Public-".
  Out names = h.Server(":irc.example.net 353 wendy = #room :@bob wendy");
  EXPECT_EQ(names.show, "*** Users on #room: @bob wendy");
  EXPECT_EQ(names.id, "#room");
  EXPECT_EQ(names.status, 13);
  // The end of these names shows nothing and sets status 12.
  EXPECT_EQ(h.Server(":irc.example.net 366 wendy #room :End of NAMES list"), (Out{"", "", "", 12, 0, "0"}));
  // The first 324 is stored, not shown. Its "+tn" comes back from GetChanModeString as "nt".
  EXPECT_EQ(h.Server(":irc.example.net 324 wendy #room +tn"), (Out{"", "", "", 0, 0, "1"}));
  EXPECT_EQ(h.Server(":irc.example.net 367 wendy #room *!*@spam").show, "");
  EXPECT_EQ(h.Server(":irc.example.net 368 wendy #room :End of Channel Ban List").show, "");
  char modes[64];
  h.engine.GetChanModeString("#room", modes, sizeof modes);
  EXPECT_STREQ(modes, "nt");
  char bans[64] = "", count[12];
  // The stored bans come back joined by the given separator. There is one ban here.
  h.engine.GetChanBans("#room", bans, sizeof bans, count, "|");
  EXPECT_STREQ(bans, "*!*@spam");

  // Later replies are the user's own requests and are shown.
  EXPECT_EQ(h.Server(":irc.example.net 324 wendy #room +tnm"),
            (Out{"", "*** Channel mode for #room is \"+tnm\"", "#room", 0, 0, "1"}));
  EXPECT_EQ(h.Server(":irc.example.net 366 wendy #room :End of NAMES list").show, "End of /NAMES");
  EXPECT_EQ(h.Server(":irc.example.net 367 wendy #room *!*@other").show, "*** #room *!*@other");
}

TEST(IrcNumerics, JoinFailureForgetsTheChannel) {
  Harness h;
  h.Register();
  h.Type("/JOIN #locked", 2);
  // Our own JOIN creates the channel's nick list before the server refuses it.
  h.Server(":wendy!~wendy@localhost JOIN #locked");
  ASSERT_NE(h.engine.GetChanNickList("#locked"), nullptr);
  // The 475 for that channel drops the list again, so GetChanNickList returns null.
  h.Server(":irc.example.net 475 wendy #locked :Cannot join channel (+k)");
  EXPECT_EQ(h.engine.GetChanNickList("#locked"), nullptr);
}

TEST(IrcNumerics, RefusedPasswordForgetsTheChannelsAndTheRegistration) {
  Harness h;
  h.OnChat();
  // 465 drops #chat, which OnChat set up, and undoes the registration.
  h.Server(":irc.example.net 465 wendy :You are banned from this server");
  EXPECT_EQ(h.engine.GetChanNickList("#chat"), nullptr);
  // A 433 now sets last again, as it did before 001 in the registration test.
  Out again = h.Server(":irc.example.net 433 wendy bob :Nickname already in use");
  EXPECT_EQ(again.last, 433);  // before registration again
}

TEST(IrcServerLines, NoticesOfTheServerBeforeItIdentifiedItself) {
  Harness h;
  h.engine.SetConnectParams("irc.example.net", 6667, "wendy", "host", "wendy");
  // With no 001 and no server identification yet, a NOTICE to '*' from the connected server is
  // still shown as a server notice and filed under the server's name.
  EXPECT_EQ(h.Server(":irc.example.net NOTICE * :*** Looking up your hostname"),
            (Out{"", "*** Looking up your hostname", "irc.example.net", 0, 0, "0"}));
}

// In a channel whose name is Latin-1, with a member whose nick is Latin-1
// and one whose nick is UTF-8, each piece of a line shown (a name, a text)
// is read on its own before it is joined: Latin-1 and UTF-8 texts beside
// either name show their own characters. What goes to the server keeps each
// name's own bytes.
TEST(IrcServerLines, EachNameIsReadOnItsOwnBesideTheText) {
  // before lets a row prepare state. The "/msg ," row needs a PRIVMSG first so that it knows who
  // wrote last.
  const struct {
    const char* before;  // a server line first, or null
    const char* line;    // a server line, or typed in the channel's window ("/...")
    const char* shown;   // in UTF-8
    const char* sent;    // what goes to the server, or null when not looked at
  } rows[] = {
      {nullptr, ":J\xfcrgen!j@h PRIVMSG #caf\xe9 :D\xe9j\xe0 vu", "(J\xc3\xbcrgen) D\xc3\xa9j\xc3\xa0 vu",
       nullptr},
      {nullptr, ":J\xfcrgen!j@h PRIVMSG #caf\xe9 :Gr\xc3\xbc\xc3\x9f dich",
       "(J\xc3\xbcrgen) Gr\xc3\xbc\xc3\x9f dich", nullptr},
      {nullptr, ":Zo\xc3\xab!z@h PRIVMSG #caf\xe9 :Th\xe8me", "(Zo\xc3\xab) Th\xc3\xa8me", nullptr},
      {nullptr, ":J\xfcrgen!j@h PRIVMSG #other :caf\xc3\xa9",
       "(MSG from J\xc3\xbcrgen to #other) caf\xc3\xa9", nullptr},
      {nullptr,
       ":J\xfcrgen!j@h PRIVMSG wendy :\xe7"
       "a va?",
       "(J\xc3\xbcrgen) \xc3\xa7"
       "a va?",
       nullptr},
      {nullptr, ":J\xfcrgen!j@h NOTICE wendy :caf\xc3\xa9", "-J\xc3\xbcrgen- caf\xc3\xa9", nullptr},
      {nullptr,
       ":J\xfcrgen!j@h PRIVMSG #caf\xe9 :\001"
       "ACTION sourit \xe0 tous\001",
       ">>> J\xc3\xbcrgen sourit \xc3\xa0 tous", nullptr},
      {nullptr, ":J\xfcrgen!j@h NOTICE wendy :\001VERSION caf\xc3\xa9 1.0\001",
       "*** CTCP VERSION reply from J\xc3\xbcrgen: caf\xc3\xa9 1.0", nullptr},
      {nullptr, ":J\xfcrgen!j@h TOPIC #caf\xe9 :Th\xe8me \xe9t\xe9",
       "*** The topic on #caf\xc3\xa9 has been changed to \"Th\xc3\xa8me \xc3\xa9t\xc3\xa9\" by "
       "J\xc3\xbcrgen",
       nullptr},
      {nullptr, ":irc.example.net 332 wendy #caf\xe9 :Th\xc3\xa8me \xc3\xa9t\xc3\xa9",
       "*** #caf\xc3\xa9's topic is: Th\xc3\xa8me \xc3\xa9t\xc3\xa9", nullptr},
      {nullptr, ":J\xfcrgen!j@h PART #caf\xe9 :\xe0 demain",
       "*** J\xc3\xbcrgen has left #caf\xc3\xa9 (\xc3\xa0 demain)", nullptr},
      {nullptr, ":J\xfcrgen!j@h QUIT :adi\xc3\xb3s", "*** J\xc3\xbcrgen has quit IRC (adi\xc3\xb3s)",
       nullptr},
      {nullptr, ":J\xfcrgen!j@h KICK #caf\xe9 Zo\xc3\xab :d\xe9sol\xe9",
       "*** Zo\xc3\xab has been kicked off #caf\xc3\xa9 by J\xc3\xbcrgen: d\xc3\xa9sol\xc3\xa9", nullptr},
      {nullptr, ":Zo\xc3\xab!z@h JOIN #caf\xe9", "*** Zo\xc3\xab has joined #caf\xc3\xa9", nullptr},
      {nullptr, ":J\xfcrgen!j@h NICK J\xc3\xb6rg", "*** J\xc3\xbcrgen has changed nickname to J\xc3\xb6rg",
       nullptr},
      {nullptr, ":J\xfcrgen!j@h MODE #caf\xe9 +o Zo\xc3\xab",
       "*** Channel mode change on #caf\xc3\xa9 by J\xc3\xbcrgen: \"+o Zo\xc3\xab\"", nullptr},
      {nullptr, ":J\xfcrgen!j@h INVITE wendy :#caf\xc3\xa9", "*** J\xc3\xbcrgen invites you to #caf\xc3\xa9",
       nullptr},
      {nullptr, ":irc.example.net 311 wendy J\xfcrgen j h * :J\xc3\xbcrgen M\xc3\xbcller",
       "*** J\xc3\xbcrgen is j@h (J\xc3\xbcrgen M\xc3\xbcller)", nullptr},
      {nullptr, ":irc.example.net 319 wendy J\xfcrgen :@#caf\xe9 #caf\xc3\xa9",
       "*** on channels: @#caf\xc3\xa9 #caf\xc3\xa9", nullptr},
      {nullptr, ":irc.example.net 301 wendy J\xfcrgen :en pause caf\xc3\xa9",
       "*** J\xc3\xbcrgen is away: en pause caf\xc3\xa9", nullptr},
      {nullptr, ":irc.example.net 404 wendy #caf\xe9 :Envoi impossible (r\xc3\xa9serv\xc3\xa9)",
       "*** #caf\xc3\xa9: Envoi impossible (r\xc3\xa9serv\xc3\xa9)", nullptr},
      // A line shown as it came: the sender's names and each word apart.
      {nullptr,
       ":J\xfcrgen!j@h\xc3\xb6st WALLOPS :Gr\xc3\xbc\xc3\x9f"
       "e an alle",
       "*** Unknown server message: :J\xc3\xbcrgen!j@h\xc3\xb6st WALLOPS :Gr\xc3\xbc\xc3\x9f"
       "e an alle",
       nullptr},
      {nullptr,
       "ERROR :Closing Link: J\xf6"
       "e[h\xf6st] (Gr\xc3\xbc\xc3\x9f"
       "e vom Server)",
       "*** ERROR :Closing Link: J\xc3\xb6"
       "e[h\xc3\xb6st] (Gr\xc3\xbc\xc3\x9f"
       "e vom Server)",
       nullptr},
      // Said to the one who wrote last, and to the window's channel.
      {":J\xfcrgen!j@h PRIVMSG wendy :salut", "/msg , Gr\xc3\xbc\xc3\x9f dich",
       "<MSG to J\xc3\xbcrgen> Gr\xc3\xbc\xc3\x9f dich", "PRIVMSG J\xfcrgen :Gr\xc3\xbc\xc3\x9f dich"},
      {nullptr,
       "/me l\xc3\xa4"
       "chelt",
       "* Describe> wendy l\xc3\xa4"
       "chelt",
       "PRIVMSG #caf\xe9 :\001"
       "ACTION l\xc3\xa4"
       "chelt\001"},
  };
  // Each row gets a fresh registered harness with the Latin-1 channel in window 1, listing the
  // Latin-1 nick as operator and the UTF-8 nick.
  for (const auto& row : rows) {
    Harness h;
    h.Register();
    h.JoinChannel("#caf\xe9", 1, "@J\xfcrgen Zo\xc3\xab");
    if (row.before) h.Server(row.before);
    // Typed rows go to window 1, the channel's window, so /me goes to the channel. The sent line
    // keeps the channel name's Latin-1 byte while the shown line is UTF-8.
    const Out out = row.line[0] == '/' ? h.Type(row.line, 1) : h.Server(row.line);
    EXPECT_EQ(out.show, row.shown) << irctest::Show(row.line);
    if (row.sent) {
      EXPECT_EQ(out.cmd, row.sent) << irctest::Show(row.line);
    }
  }
  // A line that grows past the display text's bound in UTF-8 is cut between
  // two characters, not inside the last one.
  Harness h;
  h.Register();
  h.JoinChannel("#caf\xe9", 1, "@J\xfcrgen");
  // 400 bytes of 0x97 do not read as UTF-8, so each is taken as a Windows-1252 character and shown
  // as the three bytes E2 80 94.
  const Out out = h.Server(":J\xfcrgen!j@h PRIVMSG #caf\xe9 :" + std::string(400, '\x97'));
  std::string dashes;
  // The prefix before the dashes is 10 bytes in UTF-8. 10 + 3 × 337 = 1021, and one more dash
  // would need 1024 bytes, which the bound does not hold.
  for (int i = 0; i < 337; ++i) dashes += "\xe2\x80\x94";
  EXPECT_EQ(out.show, "(J\xc3\xbcrgen) " + dashes);
}
