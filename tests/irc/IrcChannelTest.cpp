// Channel records, member and ban lists, modes and window bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/MessageBoxScript.h"
#include "tests/irc/IrcHarness.h"

using irctest::Harness;
using irctest::Out;

namespace {

// Returns what GetChanModeString writes into a 128-byte buffer: the mode letters in alphabetical
// order, then their parameters in the same order, as in "kl key 10" for a key of "key" and a limit
// of 10.
std::string ModeText(CIrcEngine& engine, const char* channel) {
  char text[128];
  engine.GetChanModeString(channel, text, sizeof text);
  return text;
}

// Returns GetChanInfo's fields joined by "|": whether we are an operator (1 or 0), the user limit
// (0 when none) and the key (empty when none), as in "1|10|key".
std::string Info(CIrcEngine& engine, const char* channel) {
  char text[128];
  engine.GetChanInfo(channel, text, sizeof text, "|");
  return text;
}

// The members as "nick|op" pairs in list order.
std::string Members(CIrcEngine& engine, const char* channel) {
  // Builds "names flags count", where the nick list and the operator flags each put a "|" after
  // every entry, so two members give "carol|wendy| 1|0| 2".
  char names[4096], flags[4096], count[12];
  engine.GetChanUsers(channel, names, sizeof names, flags, sizeof flags, count, "|");
  return std::string(names) + " " + flags + " " + count;
}

}  // namespace

// The steps are applied in turn to one channel, so each expected value includes the earlier steps:
// "+lk 10 key" hands 10 to l and "key" to k in letter order, "-k key" empties the third info
// field, and only "-o wendy", which takes away our own status, turns the first field to 0.
TEST(IrcChannels, ModeChangesUpdateTheRecord) {
  struct Step {
    const char* modes;
    const char* text;
    const char* info;
  } steps[] = {
      {"+lk 10 key", "kl key 10", "1|10|key"},
      {"-l", "k key", "1|0|key"},
      {"+imnpst", "ikmnpst key", "1|0|key"},
      {"-k key", "imnpst", "1|0|"},
      {"-imnpst+l 5", "l 5", "1|5|"},
      {"+o carol", "l 5", "1|5|"},
      {"-o wendy", "l 5", "0|5|"},
      {"+be *!*@a *!*@b", "l 5", "0|5|"},  // 'e' takes no parameter here
  };
  Harness h;
  h.Register();
  // wendy joins #m in window 1 with carol as the other member; the "+" mode reply leaves the mode
  // string empty, and we start as operator, as the first step's info shows.
  h.JoinChannel("#m", 1, "carol", "+");
  for (const Step& step : steps) {
    h.Server(std::string(":bob!b@h MODE #m ") + step.modes);
    EXPECT_EQ(ModeText(h.engine, "#m"), step.text) << step.modes;
    EXPECT_EQ(Info(h.engine, "#m"), step.info) << step.modes;
  }
  // carol holds the operator flag from "+o carol" and wendy lost hers with "-o wendy", so the
  // flags read 1|0.
  EXPECT_EQ(Members(h.engine, "#m"), "carol|wendy| 1|0| 2");
  // Both masks from the "+be" step end up as bans, and unlike the member list the ban list has no
  // trailing separator.
  char bans[128] = "", count[12];
  h.engine.GetChanBans("#m", bans, sizeof bans, count, "|");
  EXPECT_STREQ(bans, "*!*@a|*!*@b");
  EXPECT_STREQ(count, "2");
  // The mask removes the ban "*!*@a" without regard to case, so only "*!*@b" is left.
  h.Server(":bob!b@h MODE #m -b *!*@A");
  // Cleared so that the check sees only what the second GetChanBans call writes.
  bans[0] = '\0';
  h.engine.GetChanBans("#m", bans, sizeof bans, count, "|");
  EXPECT_STREQ(bans, "*!*@b");
}

// RFC 2812 lets a server send the last MODE parameter in trailing form
// ("+o :nick"), and modern servers do: the change is the one without the ':'.
TEST(IrcChannels, ModeParametersInTrailingFormAreWordsLikeTheOthers) {
  // Members and bans are checked after every step as well, because "+o" and "+b" changes never
  // show in the mode text.
  struct Step {
    const char* modes;
    int status;
    const char* text;
    const char* info;
    const char* members;
    const char* bans;
  } steps[] = {
      {"-o :wendy", 27, "kl sesame 20", "0|20|sesame", "carol|wendy| 0|0| 2", ""},
      {"+o :wendy", 27, "kl sesame 20", "1|20|sesame", "carol|wendy| 0|1| 2", ""},
      {"+o :carol", 17, "kl sesame 20", "1|20|sesame", "carol|wendy| 1|1| 2", ""},
      {"+b :*!*@host", 28, "kl sesame 20", "1|20|sesame", "carol|wendy| 1|1| 2", "*!*@host"},
      {"-b :*!*@host", 28, "kl sesame 20", "1|20|sesame", "carol|wendy| 1|1| 2", ""},
      {"-k :sesame", 28, "l 20", "1|20|", "carol|wendy| 1|1| 2", ""},
      {"+k :key", 28, "kl key 20", "1|20|key", "carol|wendy| 1|1| 2", ""},
      {"+l :10", 28, "kl key 10", "1|10|key", "carol|wendy| 1|1| 2", ""},
  };
  Harness h;
  h.Register();
  // The reply to the MODE our own join asks for, its limit in trailing form.
  h.JoinChannel("#m", 1, "carol", "+kl sesame :20");
  // The trailing ":20" is taken as the limit 20, placed after the key "sesame".
  EXPECT_EQ(ModeText(h.engine, "#m"), "kl sesame 20");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.modes);
    Out out = h.Server(std::string(":bob!b@h MODE #m ") + step.modes);
    EXPECT_EQ(out.status, step.status);
    // The shown text is the mode line with its first ':' removed, so "-o :wendy" is shown as "-o
    // wendy"; every row must contain a ':', since erase at npos throws std::out_of_range.
    EXPECT_EQ(out.show, std::string("*** Channel mode change on #m by bob: \"") +
                            std::string(step.modes).erase(std::string(step.modes).find(':'), 1) + "\"");
    EXPECT_EQ(ModeText(h.engine, "#m"), step.text);
    EXPECT_EQ(Info(h.engine, "#m"), step.info);
    EXPECT_EQ(Members(h.engine, "#m"), step.members);
    char bans[128] = "", count[12];
    h.engine.GetChanBans("#m", bans, sizeof bans, count, "|");
    EXPECT_STREQ(bans, step.bans);
  }
}

// The JOIN adds us and the 353 reply the rest: prefixes are stripped, '@' sets the operator flag
// and '+' does not, and the list is sorted without regard to case, so "b" comes before "C" and A,
// b, C, voiced and wendy make 5 members.
TEST(IrcChannels, NamesReplyBuildsASortedMemberList) {
  Harness h;
  h.Register();
  h.Type("/JOIN #n", 1);
  h.Server(":wendy!~wendy@localhost JOIN #n");
  h.Server(":irc.example.net 353 wendy = #n :C b @A +voiced");
  EXPECT_EQ(Members(h.engine, "#n"), "A|b|C|voiced|wendy| 1|0|0|0|0| 5");
  EXPECT_EQ(Info(h.engine, "#n"), "0|0|");
  // A later 353 line naming "@wendy" marks us as operator in the same record.
  h.Server(":irc.example.net 353 wendy = #n :@wendy");
  EXPECT_EQ(Info(h.engine, "#n"), "1|0|");  // we are an operator
  // The members are known, so messages from them are channel messages.
  EXPECT_EQ(h.Server(":voiced!v@h PRIVMSG #n :hi").show, "(voiced) hi");
}

TEST(IrcChannels, NickChangeOfAnOperatorKeepsTheMark) {
  Harness h;
  h.Register();
  h.JoinChannel("#a", 1, "@bob");
  h.JoinChannel("#b", 2, "@bob carol");
  // The rename keeps bob's operator flag in both channels and moves the entry to its new sorted
  // place, after carol in #b.
  h.Server(":bob!b@h NICK Robert");
  EXPECT_EQ(Members(h.engine, "#a"), "Robert|wendy| 1|1| 2");
  EXPECT_EQ(Members(h.engine, "#b"), "carol|Robert|wendy| 0|1|1| 3");
  h.engine.OpenQueryWindow(3, "alice,bob");
  h.Server(":bob!b@h NICK bobby");  // no longer in a channel: only the query list
  char query[64];
  // The query list keeps its order; only the renamed entry changes.
  h.engine.GetWindowQueryNick(query, 3, sizeof query);
  EXPECT_STREQ(query, "alice,bobby");
}

TEST(IrcChannels, JoinBindsTheWindowThatAskedForTheChannel) {
  Harness h;
  h.Register();
  // The join is asked for from window 3 and the user then types in window 1, yet the server's JOIN
  // must still go to window 3, which afterwards sends plain text to #w.
  h.Type("/JOIN #w", 3);
  h.Type("/MSG bob hi", 1);  // the user types elsewhere before the server answers
  EXPECT_EQ(h.Server(":wendy!~wendy@localhost JOIN #w").to, "3");
  EXPECT_EQ(h.Type("hello", 3).cmd, "PRIVMSG #w :hello");
  IRC_CHANNEL_RECORD record;
  IRC_CHANNEL_RECORD* records[] = {&record};
  // Asks for at most one record; the one channel fills record.
  ASSERT_EQ(h.engine.GetChannelRecords(records, 1, -1), 1);
  EXPECT_STREQ(record.pszName, "#w");
  EXPECT_EQ(record.nWindow, 3);
}

// A channel that leaves takes no other window's channel with it: the window
// the user types in keeps its own, although a channel no window shows is
// there to take.
TEST(IrcChannels, LeavingAChannelLeavesTheCurrentWindowItsOwn) {
  Harness h;
  h.Register();
  // Three channels in windows 1 to 3; once window 3 is freed, #c is the unshown channel that
  // neither window 1 nor window 2 may take when #a leaves.
  h.JoinChannel("#a", 1, "");
  h.JoinChannel("#b", 2, "");
  h.JoinChannel("#c", 3, "");
  h.engine.FreeWindow(3);  // #c is no longer shown
  h.Type("/MSG bob hi", 2);
  h.Server(":wendy!~wendy@localhost PART #a");
  EXPECT_EQ(h.Type("where now", 2).cmd, "PRIVMSG #b :where now");
  EXPECT_EQ(h.Type("and here", 1).cmd, "");  // window 1 lost #a
}

TEST(IrcChannels, LargeChannelsKeepEveryMemberInOrder) {
  Harness h;
  h.Register();
  h.Type("/JOIN #big", 1);
  h.Server(":wendy!~wendy@localhost JOIN #big");
  std::vector<std::string> nicks;
  // 5000 nicks from user4999 down to user0, sent 50 to a 353 line in descending order with '@'
  // before every seventh (k % 7 == 0), so the list has to sort them itself.
  for (int i = 0; i < 5000; ++i) nicks.push_back("user" + std::to_string(4999 - i));
  for (size_t i = 0; i < nicks.size(); i += 50) {
    std::string line = ":irc.example.net 353 wendy = #big :";
    for (size_t k = i; k < i + 50; ++k) line += (k % 7 ? "" : "@") + nicks[k] + " ";
    h.Server(line);
  }
  h.Server(":irc.example.net 366 wendy #big :End of NAMES list");
  const CIrcNickList* list = h.engine.GetChanNickList("#big");
  ASSERT_NE(list, nullptr);
  // The 5000 names sent plus our own from the JOIN.
  EXPECT_EQ(list->GetCount(), 5001);
  std::string previous;
  for (const IRC_NICK& entry : *list) {
    std::string nick = entry.strNick.str();
    // Strictly increasing, so no nick is listed twice; for these lowercase names byte order
    // matches the list's order.
    EXPECT_LT(previous, nick);
    previous = nick;
  }
  // Quits of the 2500 even-numbered users leave 2501 members, read through the list pointer taken
  // before them.
  for (int i = 0; i < 5000; i += 2) h.Server(":user" + std::to_string(i) + "!u@h QUIT :bye");
  EXPECT_EQ(list->GetCount(), 2501);
}

TEST(IrcChannels, OverlongNamesStayWithinTheirFields) {
  Harness h;
  h.Register();
  const std::string name = "#" + std::string(500, 'x');
  CMessageBoxScript boxes;
  // Type reports 0 in last and exactly one message box is shown, which boxes records.
  EXPECT_EQ(h.Type("/JOIN " + name, 1).last, 0);  // too long to wait for
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_STREQ(boxes.Shown()[0].strText, "Waiting channel buffer overflow");
  Out joined = h.Server(":wendy!~wendy@localhost JOIN " + name);
  // The server's JOIN is still taken: the window id is cut to 200 characters, and the name sent
  // with PRIVMSG to the first 399 of its 501.
  EXPECT_EQ(joined.status, 25);
  EXPECT_EQ(joined.id.size(), 200u);
  EXPECT_EQ(h.Type("hi", 1).cmd, "PRIVMSG " + name.substr(0, 399) + " :hi");
  // The member list holds only us.
  EXPECT_EQ(h.engine.GetChanNickList(name.c_str())->GetCount(), 1);
}

TEST(IrcChannels, ChannelQueriesOfUnknownChannelsAreEmpty) {
  Harness h;
  // For an unknown channel each getter returns 0, GetChanUsers still writes "0" to count, and the
  // nick list is null; no Register is needed.
  char text[64] = "junk", flags[64] = "junk", count[12] = "junk";
  EXPECT_EQ(h.engine.GetChanUsers("#none", text, sizeof text, flags, sizeof flags, count, "|"), 0);
  EXPECT_STREQ(count, "0");
  EXPECT_EQ(h.engine.GetChanTopic("#none", text, sizeof text), 0);
  EXPECT_EQ(h.engine.GetChanModeString("#none", text, sizeof text), 0);
  EXPECT_EQ(h.engine.GetChanInfo("#none", text, sizeof text, "|"), 0);
  EXPECT_EQ(h.engine.GetChanNickList("#none"), nullptr);
}

TEST(IrcChannels, MemberListStopsBeforeAnEntryThatDoesNotFit) {
  Harness h;
  h.Register();
  h.JoinChannel("#s", 1, "aaaa bbbb");
  // names holds 11 bytes: "aaaa|bbbb|" is 10 characters plus the terminator and our "wendy|" would
  // not fit, so listing stops there; the return is the 10 characters written and count says 2, the
  // entries written, not the 3 members.
  char names[11], flags[64], count[12];
  EXPECT_EQ(h.engine.GetChanUsers("#s", names, sizeof names, flags, sizeof flags, count, "|"), 10);
  EXPECT_STREQ(names, "aaaa|bbbb|");
  EXPECT_STREQ(count, "2");
}
