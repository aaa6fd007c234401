// What the chat dialogs send: each row is what the user entered, and the
// command lines (or the refusal) that come of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/IrcDialogCommands.h"
#include "irc/IrcMDIChildWnd.h"

namespace {

// Turns CR and LF into the two-character escapes so that the tables can write expected multi-line
// output on one line and a failure prints readably; other characters pass through, so "a\r\nb"
// becomes "a\\r\\nb".
std::string Show(const CString& text) {
  std::string out;
  for (char c : text.str())
    out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

}  // namespace

// Mode 0 builds /LIST and mode 1 builds /NAMES. -MAX and then -MIN appear only when their field is
// non-empty, each followed by a blank, and the channel comes last. An empty channel therefore
// leaves the trailing blank, as in "/LIST -MIN 5 ".
TEST(IrcDialogCommands, ListChannels) {
  const struct {
    int mode;
    const char *channel, *maximum, *minimum, *command;
  } rows[] = {
      {0, "", "", "", "/LIST "},  // the blank stays without a channel
      {0, "#irc*", "100", "5", "/LIST -MAX 100 -MIN 5 #irc*"},
      {0, "", "", "5", "/LIST -MIN 5 "},
      {1, "#chat", "", "", "/NAMES #chat"},
      {1, "", "12", "", "/NAMES -MAX 12 "},
  };
  // The expected command is streamed as failure context, so a failing row can be told apart from
  // the others.
  for (const auto& r : rows)
    EXPECT_EQ(Show(IrcBuildListCommand(r.mode, r.channel, r.maximum, r.minimum)), r.command) << r.command;
}

// A pattern made only of wildcards and dots, or "0" or "-", is Incomplete; an inner blank gives
// Spaces and an empty text gives Empty. Outer blanks do not count, so " *.fi " is Ok and is sent
// unchanged, which leaves two blanks after /WHO. The operators flag inserts "-operators" before
// the pattern.
TEST(IrcDialogCommands, WhoSearch) {
  const struct {
    const char* matching;
    bool operators;
    IrcWhoCheck check;
    const char* command;
  } rows[] = {
      {"*", false, IrcWhoCheck::Incomplete, nullptr},
      {"0", false, IrcWhoCheck::Incomplete, nullptr},
      {"*.*", false, IrcWhoCheck::Incomplete, nullptr},
      {"*.*.*", false, IrcWhoCheck::Incomplete, nullptr},
      {"-", false, IrcWhoCheck::Incomplete, nullptr},
      {"a b", false, IrcWhoCheck::Spaces, nullptr},
      {"", false, IrcWhoCheck::Empty, nullptr},
      {" *.fi ", false, IrcWhoCheck::Ok, "/WHO  *.fi "},  // sent as typed
      {"*.fi", true, IrcWhoCheck::Ok, "/WHO -operators *.fi"},
      {" * ", false, IrcWhoCheck::Ok, "/WHO  * "},
  };
  for (const auto& r : rows) {
    // The quotes around the text make leading and trailing blanks visible in a failure.
    EXPECT_EQ(IrcCheckWhoText(r.matching), r.check) << "'" << r.matching << "'";
    // Refused rows carry nullptr, so for them only the verdict is checked.
    if (r.command) {
      EXPECT_EQ(Show(IrcBuildWhoCommand(r.matching, r.operators)), r.command);
    }
  }
}

// IrcFlagsFromModes reads mode letters into the settings, and IrcChannelAttributes lists the
// visibility first, then the flags that apply, joined by CR LF. Without n the list says "Outside
// Messages Allowed", and with t it says "Topic Set by Operator Only". For "imnp" that gives
// Private, Invite Only and Moderated, with no outside line because n is set.
TEST(IrcDialogCommands, ChannelFlagsAndAttributes) {
  const struct {
    const char* modes;
    const char* attributes;
  } rows[] = {
      {"", "Public\\r\\nOutside Messages Allowed"},
      {"nt", "Public\\r\\nTopic Set by Operator Only"},
      {"imnp", "Private\\r\\nInvite Only\\r\\nModerated"},
      {"s", "Secret\\r\\nOutside Messages Allowed"},
      // The key and the limit follow the letters: a key "spin" is no mode.
      {"klnt spin 20", "Public\\r\\nTopic Set by Operator Only"},
  };
  for (const auto& r : rows) {
    // Fresh default settings for each row keep flags from an earlier row from leaking into the
    // next.
    CIrcChannelSettings settings;
    IrcFlagsFromModes(r.modes, settings);
    EXPECT_EQ(Show(IrcChannelAttributes(settings)), r.attributes) << r.modes;
  }
}

// IrcBuildChannelChanges compares the old and new settings of "#c" plus the added and removed ban
// masks, and emits one line per difference, joined by CR LF. Flag lines end in a blank ("+m "),
// while key lines carry the key and end in CR LF. The base is topic "old topic", topic by
// operators, outside messages barred, limit 20 and key "secret".
TEST(IrcDialogCommands, ChannelChanges) {
  CIrcChannelSettings base;
  base.strTopic = "old topic";
  base.bTopicByOps = true;
  base.bOutsideAllowed = false;
  base.strLimit = "20";
  base.strKey = "secret";
  using Edit = void (*)(CIrcChannelSettings&);
  // Rows start from a private channel unless they say public.
  const struct {
    const char* name;
    // Applied to a copy of the old settings to produce the new ones, so each row changes only what
    // its lambda touches.
    Edit edit;
    std::vector<CString> added, removed;
    const char* lines;
    // Defaults to false, so the old channel is private unless a row says otherwise.
    bool bPublic = false;
  } rows[] = {
      {"nothing", [](CIrcChannelSettings&) {}, {}, {}, ""},
      {"topic", [](CIrcChannelSettings& s) { s.strTopic = "new one"; }, {}, {}, "/TOPIC #c new one"},
      {"empty topic", [](CIrcChannelSettings& s) { s.strTopic = ""; }, {}, {}, "/TOPIC #c "},
      {"public made secret and moderated",
       [](CIrcChannelSettings& s) {
         // Moderated comes out before visibility. Going from public to secret gives only +s,
         // because there is no p to take off.
         s.bModerated = true;
         s.nVisibility = IRC_VISIBILITY_SECRET;
       },
       {},
       {},
       "/MODE #c +m \\r\\n/MODE #c +s ",
       true},
      {"private to secret",
       [](CIrcChannelSettings& s) { s.nVisibility = IRC_VISIBILITY_SECRET; },
       {},
       {},
       "/MODE #c -p \\r\\n/MODE #c +s "},
      {"key replaced",
       [](CIrcChannelSettings& s) { s.strKey = "other"; },
       {},
       {},
       "/MODE #c -k secret\\r\\n/MODE #c +k other\\r\\n"},
      {"key removed", [](CIrcChannelSettings& s) { s.strKey = ""; }, {}, {}, "/MODE #c -k secret\\r\\n"},
      {"limit cleared", [](CIrcChannelSettings& s) { s.strLimit = ""; }, {}, {}, "/MODE #c -l "},
      {"outside allowed", [](CIrcChannelSettings& s) { s.bOutsideAllowed = true; }, {}, {}, "/MODE #c -n "},
      {"bans",
       [](CIrcChannelSettings&) {},
       {"*!*@a", "*!*@b"},
       {"x!*@*"},
       "/MODE #c +b *!*@a\\r\\n/MODE #c +b *!*@b\\r\\n/MODE #c -b x!*@*"},
      // Every kind of change at once comes in the fixed order.
      {"all",
       [](CIrcChannelSettings& s) {
         // The expected order is: bans added, bans removed, topic, +i, +m, -t, -n, then visibility
         // (here -p, leaving private for public), then limit, and finally the old key removed
         // before the new key is set.
         s.strTopic = "t";
         s.bInviteOnly = true;
         s.bModerated = true;
         s.bTopicByOps = false;
         s.bOutsideAllowed = true;
         s.nVisibility = IRC_VISIBILITY_PUBLIC;
         s.strLimit = "5";
         s.strKey = "k2";
       },
       {"*!*@a"},
       {"*!*@b"},
       "/MODE #c +b *!*@a\\r\\n/MODE #c -b *!*@b\\r\\n/TOPIC #c t\\r\\n/MODE #c +i \\r\\n/MODE #c +m \\r\\n"
       "/MODE #c -t \\r\\n/MODE #c -n \\r\\n/MODE #c -p \\r\\n/MODE #c +l 5\\r\\n/MODE #c -k secret\\r\\n"
       "/MODE #c +k k2\\r\\n"},
  };
  for (const auto& r : rows) {
    // Every row starts from base with only its visibility chosen; the new settings are then a copy
    // that the row edits.
    CIrcChannelSettings old = base;
    old.nVisibility = r.bPublic ? IRC_VISIBILITY_PUBLIC : IRC_VISIBILITY_PRIVATE;
    CIrcChannelSettings now = old;
    r.edit(now);
    EXPECT_EQ(Show(IrcBuildChannelChanges("#c", old, now, r.added, r.removed)), r.lines) << r.name;
  }
}

// Only the exact text "0" is refused, and only when the current limit differs. "0" against 0
// changes nothing, and an empty text, "00" or "15" pass.
TEST(IrcDialogCommands, UserLimitZeroIsRefusedOnlyWhereItChangesTheLimit) {
  EXPECT_TRUE(IrcIsRefusedLimit("0", 20));
  EXPECT_FALSE(IrcIsRefusedLimit("0", 0));
  EXPECT_FALSE(IrcIsRefusedLimit("", 20));
  EXPECT_FALSE(IrcIsRefusedLimit("00", 20));
  EXPECT_FALSE(IrcIsRefusedLimit("15", 20));
}

// In these rows the three booleans stand for i, s and w, in that order: going from all false to
// {true,true,false} gives "+is". Additions come before removals, as in "+w -i", and equal modes
// give an empty line.
TEST(IrcDialogCommands, UserModesAndNickname) {
  const struct {
    CIrcUserModes old, now;
    const char* line;
  } rows[] = {
      {{true, false, false}, {false, false, true}, "/MODE jdoe +w -i"},
      {{true, false, false}, {false, false, false}, "/MODE jdoe -i"},
      {{false, false, false}, {true, true, false}, "/MODE jdoe +is"},
      {{false, true, true}, {false, true, true}, ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Show(IrcBuildUserModeLine("jdoe", r.old, r.now)), r.line) << r.line;
  // Nicks that differ only in letter case give no /NICK line.
  EXPECT_EQ(IrcBuildNickLine("jdoe", "JDoe"), "");  // only the case: nothing
  EXPECT_EQ(IrcBuildNickLine("jdoe", "jane"), "/NICK jane");
}

TEST(IrcDialogCommands, Away) {
  // A true first argument means the user is away, so the bare /AWAY is sent whatever the text;
  // when the user is not away, an empty message gives "".
  EXPECT_EQ(IrcBuildAwayCommand(true, "gone fishing"), "/AWAY");  // takes the mark away
  EXPECT_EQ(IrcBuildAwayCommand(false, "gone fishing"), "/AWAY gone fishing");
  EXPECT_EQ(IrcBuildAwayCommand(false, ""), "");  // refused
}

// An empty nick gives NoNick. A "*" needs confirmation for WHOIS (WhoisAll until it is confirmed)
// and is invalid for WHOWAS. A leading ',' or ':' is invalid, an inner blank or comma gives
// MultipleNicks, and an outer blank passes. INVITE, KICK and TAKE_VOICE need a channel, and a
// blank inside the channel gives MultipleChannels.
TEST(IrcDialogCommands, IrcCommandChecks) {
  const struct {
    int kind;
    const char *nick, *channel;
    bool confirmed;
    IrcCommandCheck check;
  } rows[] = {
      {IRC_COMMAND_WHOIS, "", "", false, IrcCommandCheck::NoNick},
      {IRC_COMMAND_WHOIS, "*", "", false, IrcCommandCheck::WhoisAll},
      {IRC_COMMAND_WHOIS, "*", "", true, IrcCommandCheck::Ok},
      {IRC_COMMAND_WHOWAS, "*", "", false, IrcCommandCheck::InvalidNick},
      {IRC_COMMAND_QUERY, ",bob", "", false, IrcCommandCheck::InvalidNick},
      {IRC_COMMAND_QUERY, ":bob", "", false, IrcCommandCheck::InvalidNick},
      {IRC_COMMAND_WHOIS, "bo b", "", false, IrcCommandCheck::MultipleNicks},
      {IRC_COMMAND_WHOIS, "bob,al", "", false, IrcCommandCheck::MultipleNicks},
      {IRC_COMMAND_WHOIS, " bob", "", false, IrcCommandCheck::Ok},  // an outer blank passes
      {IRC_COMMAND_INVITE, "bob", "#a #b", false, IrcCommandCheck::MultipleChannels},
      {IRC_COMMAND_INVITE, "bob", "", false, IrcCommandCheck::NoChannel},
      {IRC_COMMAND_KICK, "bob", "", false, IrcCommandCheck::NoChannel},
      {IRC_COMMAND_TAKE_VOICE, "bob", "", false, IrcCommandCheck::NoChannel},
      {IRC_COMMAND_WHOWAS, "bob", "", false, IrcCommandCheck::Ok},
  };
  for (const auto& r : rows)
    EXPECT_EQ(IrcCheckCommandInput(r.kind, r.nick, r.channel, r.confirmed), r.check)
        << r.kind << " '" << r.nick << "' '" << r.channel << "'";
}

// Every row uses nick "bob" and channel "#c". KICK fills an empty comment with "No comment", and
// the operator and voice kinds become MODE lines with +o, -o, +v and -v.
TEST(IrcDialogCommands, IrcCommandLines) {
  const struct {
    int kind;
    const char *comment, *line;
  } rows[] = {
      {IRC_COMMAND_QUERY, "", ""},  // a window, not a command
      {IRC_COMMAND_INVITE, "", "/INVITE bob #c"},
      {IRC_COMMAND_KICK, "", "/KICK #c bob No comment"},
      {IRC_COMMAND_KICK, "out", "/KICK #c bob out"},
      {IRC_COMMAND_WHOIS, "", "/WHOIS bob"},
      {IRC_COMMAND_WHOWAS, "", "/WHOWAS bob"},
      {IRC_COMMAND_GIVE_OP, "", "/MODE #c +o bob"},
      {IRC_COMMAND_TAKE_OP, "", "/MODE #c -o bob"},
      {IRC_COMMAND_GIVE_VOICE, "", "/MODE #c +v bob"},
      {IRC_COMMAND_TAKE_VOICE, "", "/MODE #c -v bob"},
  };
  for (const auto& r : rows) EXPECT_EQ(IrcBuildCommandLine(r.kind, "bob", "#c", r.comment), r.line) << r.line;
}

TEST(IrcDialogCommands, Ignore) {
  // A zero-initialised flag array indexed by the type constants: MSG and CTCP are listed in that
  // order, and no flag at all yields ALL.
  bool msgAndCtcp[IRC_IGNORE_TYPE_COUNT] = {};
  msgAndCtcp[IRC_IGNORE_TYPE_MSG] = msgAndCtcp[IRC_IGNORE_TYPE_CTCP] = true;
  EXPECT_EQ(IrcBuildIgnoreAdd("bob", msgAndCtcp), "/IGNORE bob MSG CTCP");
  bool none[IRC_IGNORE_TYPE_COUNT] = {};
  EXPECT_EQ(IrcBuildIgnoreAdd("*@spam.net", none), "/IGNORE *@spam.net ALL");
  // Each mask gets its own NONE line, and the lines are joined by CR LF without a trailing one.
  EXPECT_EQ(Show(IrcBuildIgnoreRemove({"bob", "*@spam.net"})),
            "/IGNORE bob NONE\\r\\n/IGNORE *@spam.net NONE");
  // A false third argument prefixes the type with '^' (never ignore); a true one sends it plain.
  EXPECT_EQ(IrcBuildIgnoreChange("bob", "MSG", false), "/IGNORE bob ^MSG");
  EXPECT_EQ(IrcBuildIgnoreChange("bob", "MSG", true), "/IGNORE bob MSG");
}

// In these rows a CIgnoreTypeEntry drops the trailing S from the word ("WALLOPS" becomes
// "WALLOP"), keeps words without one ("PUBLIC", "ALL"), and turns a "DONT-" prefix into m_bIgnore
// 0 and the text "Don't Ignore".
TEST(IrcDialogCommands, IgnoreTypes) {
  const struct {
    const char* word;
    const char *type, *text;
    int ignore;
  } rows[] = {
      {"MSGS", "MSG", "Ignore MSG", 1},         {"DONT-MSGS", "MSG", "Don't Ignore MSG", 0},
      {"PUBLIC", "PUBLIC", "Ignore PUBLIC", 1}, {"DONT-WALLOPS", "WALLOP", "Don't Ignore WALLOP", 0},
      {"ALL", "ALL", "Ignore ALL", 1},          {"CTCPS", "CTCP", "Ignore CTCP", 1},
  };
  for (const auto& r : rows) {
    CIgnoreTypeEntry entry(r.word);
    EXPECT_EQ(entry.m_strType, r.type) << r.word;
    EXPECT_EQ(entry.m_strText, r.text) << r.word;
    EXPECT_EQ(entry.m_bIgnore, r.ignore) << r.word;
  }
  // Extra blanks yield no empty entries, so two words give a size of 2.
  EXPECT_EQ(IrcIgnoreTypes(" MSGS  DONT-CTCPS ").size(), 2u);
  // True only when the given type is ignored and no other type is: CTCPS beside MSGS makes it
  // false, and DONT-MSGS makes it false because MSG is not ignored.
  EXPECT_TRUE(IrcIsLastIgnored(" MSGS DONT-CTCPS", "MSG"));
  EXPECT_FALSE(IrcIsLastIgnored(" MSGS CTCPS", "MSG"));
  EXPECT_FALSE(IrcIsLastIgnored(" DONT-MSGS PUBLIC", "MSG"));
}
