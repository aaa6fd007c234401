// The chat engine's text operations and the shared line helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "irc/IrcText.h"
#include "net/LineUtil.h"
#include "tests/irc/IrcHarness.h"

using irctest::Show;

TEST(LineUtil, SplitAtCutsAtTheSeparator) {
  struct Case {
    const char* source;
    int size;
    std::string dest;
    int rest;  // offset of the result in source, -1 for none
  } cases[] = {
      {"ab\r\ncd", 520, "ab", 4},   {"cd", 520, "cd", -1},    {"", 520, "", -1},
      {"\r\nx", 520, "", 2},        {"ab\r\n", 520, "ab", 4},  // the result may be the end of the text
      {"abcdef\r\nx", 4, "abc", 8},
  };
  // The text before "\r\n" goes to dest, and the result points past the separator. With no
  // separator the whole text is kept and null is returned. With size 4, "abcdef" is cut to "abc",
  // but the result still points past the separator, at offset 8.
  for (const Case& c : cases) {
    char dest[520];
    // Filling dest with 'Z' makes a missing terminator show up as trailing Z's in the comparison.
    std::memset(dest, 'Z', sizeof dest);
    const char* rest = split_at(c.source, "\r\n", dest, c.size);
    EXPECT_EQ(dest, c.dest) << Show(c.source);
    EXPECT_EQ(rest ? rest - c.source : -1, c.rest) << Show(c.source);
  }
  char dest[4] = "xyz";
  // A null source gives null and leaves dest empty.
  EXPECT_EQ(split_at(nullptr, "\r\n", dest, 4), nullptr);
  EXPECT_STREQ(dest, "");
}

TEST(LineUtil, SplitAtWithoutSeparatorKeepsSizeMinusOneCharacters) {
  std::string text(600, 'q');
  char dest[520];
  // size counts the terminator, so 600 q's copied into 520 bytes keep 519.
  EXPECT_EQ(split_at(text.c_str(), "\r\n", dest, sizeof dest), nullptr);
  EXPECT_EQ(std::string(dest), std::string(519, 'q'));
}

TEST(LineUtil, LfToCrlfAddsTheMissingCarriageReturns) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"a\nb\r\nc", "a\r\nb\r\nc"},
      {"\n\n", "\r\n\r\n"},
      {"no end", "no end"},
      {"\r\r\n", "\r\r\n"},
  };
  // Only an LF without a CR before it gains one, so "\r\r\n" stays as it is.
  for (const Case& c : cases) {
    // Twice the length plus one holds the worst case, a text of nothing but LFs.
    std::vector<char> dest(2 * std::strlen(c.source) + 1);
    lf_to_crlf(c.source, dest.data());
    EXPECT_EQ(std::string(dest.data()), c.expected) << Show(c.source);
  }
}

TEST(IrcText, GetFieldCountsFromZero) {
  struct Case {
    const char* source;
    int index;
    const char* expected;
  } cases[] = {
      {"one two three", 1, "two"},
      {"one two three", 3, ""},
      {"one two three", 2, "three"},
      {"   one  two", 1, "two"},
      {"", 0, ""},
      {"one", 0, "one"},
  };
  // Fields count from zero, and leading blanks and runs of blanks are skipped. An index past the
  // last field gives an empty string.
  for (const Case& c : cases) {
    char dest[64] = "junk";
    IrcGetField(c.source, c.index, " ", dest, sizeof dest, ' ');
    EXPECT_STREQ(dest, c.expected) << c.source << " field " << c.index;
  }
}

TEST(IrcText, TrimsAndBoundedCopies) {
  char text[] = "xxabcxx";
  // IrcTrimTrailing returns the last character left, 'c' here, or '\0' when nothing is left or the
  // text is null.
  EXPECT_EQ(IrcTrimTrailing(text, 'x'), 'c');
  EXPECT_STREQ(IrcSkipLeading(text, 'x'), "abc");
  char all[] = "xxx";
  EXPECT_EQ(IrcTrimTrailing(all, 'x'), '\0');
  EXPECT_EQ(IrcTrimTrailing(nullptr, 'x'), '\0');
  char both[] = "  a b  ";
  EXPECT_STREQ(IrcTrimBoth(both, ' '), "a b");

  char dest[4];
  // The size counts the terminator, so 4 keeps three characters.
  IrcBoundedCopy(dest, "abcdef", sizeof dest);
  EXPECT_STREQ(dest, "abc");
  char exact[5];
  // Copies exactly 4 characters and then terminates, so the destination needs one byte more.
  IrcCopyTerminated(exact, "abcdef", 4);
  EXPECT_STREQ(exact, "abcd");
  char grow[8] = "ab";
  // The bound is on the result's length: "ab" plus "cdefgh" stops at five characters.
  IrcBoundedAppend(grow, "cdefgh", 5);
  EXPECT_STREQ(grow, "abcde");
}

// A server line too long to keep is cut between two characters of the
// piece the cut falls in, as that piece reads: in a Latin-1 text every byte
// is one.
TEST(IrcText, ALongLineIsCutBetweenTheCharactersOfItsPiece) {
  const struct {
    std::string line;
    size_t n;
    size_t cut;
  } rows[] = {
      {":n!u@h PRIVMSG #c :ab\xc3\xa9", 22, 21},
      {":J\xfcrgen!j@h PRIVMSG #c :\xc3\xa9\xc3\xa9", 27, 26},
      {":n!u@h PRIVMSG #c :\xe9\xc3\xa9", 21, 21},
      {":n!u@h PRIVMSG #c :\xf0\x9d\x84\x9ex", 22, 19},
      {":s 332 me #caf\xc3\xa9 :x", 15, 14},
      {":s 332 me #caf\xe9\xc3\xa9 :x", 16, 16},
      {":n!u@h PRIVMSG #c :ab", 40, 21},
      {":n!u@h PRIVMSG #c :\xc3\xa9\xc3\xa9 \xe9", 22, 21},
      {":n!u@h PRIVMSG #c :\xc3\xa9\xe9 \xc3\xa9", 24, 24},
  };
  // ":n!u@h PRIVMSG #c :" is 19 bytes. In row 1, C3 A9 sits at 21 and 22, so 22 backs off to 21.
  // Row 3's lone 0xE9 makes the text Latin-1, so 21 stands. Row 4's four-byte character at 19
  // moves the cut to 19. In the 332 rows the channel name is its own piece: UTF-8 in the first (15
  // backs off to 14) and Latin-1 in the second (16 stands).
  for (const auto& r : rows)
    EXPECT_EQ(IrcLineCut(r.line, r.n), r.cut) << testing::PrintToString(r.line) << " at " << r.n;
}

// A command text of several lines is cut in the line the cut reaches, as
// that line reads, and never between its CR and LF.
TEST(IrcText, ACommandTextIsCutBetweenTheCharactersOfItsLastLine) {
  const struct {
    std::string text;
    size_t n;
    size_t cut;
  } rows[] = {
      {"TOPIC #c :\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 17, 14},
      {"PRIVMSG #caf\xe9 :\xe9t\xe9\r\nPRIVMSG #c :\xc3\xa9\xc3\xa9", 35, 34},
      {"PRIVMSG a :\xc3\xa9\r\nPRIVMSG b :\xe9t\xc3\xa9", 29, 29},
      {"PRIVMSG a :x\r\nPRIVMSG b :y", 13, 12},
      {"PRIVMSG a :x", 20, 12},
  };
  // "TOPIC #c :" is 10 bytes, so the four-byte characters sit at 10 and 14, and 17 falls back to
  // 14. In row 3 the second line starts at 15 and holds a lone 0xE9, so it reads as Latin-1 and 29
  // stands, though the first line is UTF-8. 13 falls between CR and LF and backs off to 12.
  for (const auto& r : rows)
    EXPECT_EQ(IrcCommandCut(r.text, r.n), r.cut) << testing::PrintToString(r.text) << " at " << r.n;
}

TEST(IrcText, SplitWordsKeepsTheRestInTheLastWord) {
  char text[] = "  a b  c d e";
  char* words[4];
  // At most 3 words are taken and leading blanks go. The third word keeps the rest with its
  // blanks, and words needs one more slot, set to null after the last.
  EXPECT_EQ(IrcSplitWords(text, words, 3), 3);
  EXPECT_STREQ(words[0], "a");
  EXPECT_STREQ(words[1], "b");
  EXPECT_STREQ(words[2], "c d e");
  EXPECT_EQ(words[3], nullptr);
}

TEST(IrcText, NextWordAndFindAny) {
  char text[] = "  first second  third";
  char* rest = nullptr;
  // NextWord returns the next word and sets rest past the blanks after it. With nothing left it
  // returns null.
  EXPECT_STREQ(NextWord(text, &rest), "first");
  EXPECT_STREQ(rest, "second  third");
  EXPECT_STREQ(NextWord(rest, &rest), "second");
  EXPECT_STREQ(NextWord(rest, &rest), "third");
  EXPECT_STREQ(rest, "");
  EXPECT_EQ(NextWord(rest, &rest), nullptr);
  EXPECT_STREQ(IrcFindAny("abc,d", ",."), ",d");
  // A leading '^' inverts the set, so this finds the first character that is not 'a'.
  EXPECT_STREQ(IrcFindAny("aab", "^a"), "b");
  EXPECT_EQ(IrcFindAny("aaa", "^a"), nullptr);
}

TEST(IrcText, ValidNick) {
  struct Case {
    const char* text;
    const char* expected;  // null: not a nick
  } cases[] = {
      {"wendy rest", "wendy"},  {"9lives", nullptr}, {"-dash", nullptr}, {"abcdefghijk", "abcdefghi"},
      {"a[b]c{d}", "a[b]c{d}"}, {"x_y-z", "x_y-z"},  {"!bang", nullptr}, {"", nullptr},
      {"nick!user", "nick"},
  };
  for (const Case& c : cases) {
    std::string buffer = c.text;
    // IsValidNick takes writable text, so each case works on a copy. It returns the nick cut at
    // the first character a nick can't hold and at nine characters, or null when the first
    // character can't start one.
    const char* nick = IsValidNick(buffer.data());
    if (c.expected)
      EXPECT_STREQ(nick, c.expected) << c.text;
    else
      EXPECT_EQ(nick, nullptr) << c.text;
  }
  EXPECT_EQ(IsValidNick(nullptr), nullptr);
}

TEST(IrcText, ChannelNamesByServerVersion) {
  struct Case {
    const char* name;
    bool byClass[4];
  } cases[] = {
      {"#chat", {false, true, true, true}},      {"&local", {false, false, false, true}},
      {"+modeless", {true, true, false, false}}, {"42", {true, true, false, false}},
      {"nick", {false, false, false, false}},
  };
  // '#' names are channels from class 1 on and '&' names only in class 3. '+' and digit names are
  // channels only in classes 0 and 1, and a plain nick never is.
  for (const Case& c : cases)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(IsChannelName(c.name, k), c.byClass[k]) << c.name << " class " << k;
}

TEST(IrcText, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"*!*@*", "nick!user@host", true},
      {"*!*@*", "nick@host!user", false},
      {"*!*@*", "plain", false},
      {"a%c", "abbc", true},
      {"a%c", "ab c", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"BOB", "bob", true},
      {"\\*x", "*x", true},
      {"\\*x", "ax", false},
      {"*", "", true},
      {"*.evil.host", "x.evil.host", true},
  };
  // '*' matches any run, '?' exactly one character and '%' a run without blanks. Letters match
  // regardless of case, and '\' makes the next character literal.
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.text) > 0, c.match) << c.pattern << " ~ " << c.text;
  // The more literal pattern scores higher.
  EXPECT_GT(WildcardMatch("BOB", "bob"), WildcardMatch("B*", "bob"));
  EXPECT_EQ(WildcardMatch("BOB", "bob"), 4);
  // A pattern built to backtrack forever gives up instead.
  std::string text(5000, 'a');
  // 5000 a's with no b would send a plain backtracking match down a huge number of paths. The
  // function returns 0, no match, instead.
  EXPECT_EQ(WildcardMatch("*a*a*a*a*a*a*a*a*a*b", text.c_str()), 0);
}

TEST(IrcText, StripCleanAndWordInList) {
  char text[] = "a,b.c";
  IrcStripChars(text, ",.");
  EXPECT_STREQ(text, "abc");
  char topic[] = "bold\002 colour\00312 tab\there \xc3\xa9t\xc3\xa9";
  // IrcCleanText turns the bold code, the colour code and the tab into blanks, but keeps the
  // colour's digits and the UTF-8 bytes.
  IrcCleanText(topic);
  EXPECT_STREQ(topic, "bold  colour 12 tab here \xc3\xa9t\xc3\xa9");
  EXPECT_TRUE(IrcWordInList("alice BOB carol", "bob"));
  // Only whole words match, compared without case.
  EXPECT_FALSE(IrcWordInList("alice bobby", "bob"));
}

TEST(IrcText, FormattingCodesAreRemoved) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\002bold\002 plain", "bold plain"},
      {"\00304red\003 done", "red done"},
      {"\0034,12on blue", "on blue"},
      {"\00304,12on blue", "on blue"},
      {"\0031234", "34"},  // two digits at most
      {"\003,5 keeps the comma", ",5 keeps the comma"},
      {"\00312,x", ",x"},  // no background without a digit
      {"\004FF0000red\004 hex", "red hex"},
      {"\037under\037 \026rev\026 \035it\035 \036st\036 \021mono\021\017", "under rev it st mono"},
      {"a\tb\x1b[1m", "a\tb\x1b[1m"},  // other controls are not formatting
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    // A colour code takes at most two digits, then a comma and one or two more only if a digit
    // follows the comma. \004 takes six hex digits.
    IrcStripFormatting(text.data());
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
}

// Text from a server made fit for a window title: nothing of it can steer
// what shows the title (an OSC sequence would retitle a terminal).
TEST(IrcText, TitleTextReplacesControlCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"#chat --- hello", "#chat --- hello"},
      {"#chat --- \x1b]0;owned\x07 topic", "#chat --- ?]0;owned? topic"},
      {"bell\x07 del\x7f \001ctcp\001", "bell? del? ?ctcp?"},
      {"\00304red\003 topic", "red topic"},
      // Octal escapes end after three digits: "\233" is the byte 0x9B.
      {"caf\xc3\xa9 \302\2332J", "caf\xc3\xa9 ?2J"},  // UTF-8 C1 control
      // Not UTF-8: each byte a character of Windows-1252, as the pane shows
      // it; the five it leaves unassigned are C1 controls.
      {"latin\2332J \xe9",
       "latin\xe2\x80\xba"
       "2J \xc3\xa9"},
      {"\340\233\2002J",
       "\xc3\xa0\xe2\x80\xba\xe2\x82\xac"
       "2J"},  // overlong
      {"D\xe9j\xe0\x81\x9d \x96 CAF\xc9\x92s", "D\xc3\xa9j\xc3\xa0?? \xe2\x80\x93 CAF\xc3\x89\xe2\x80\x99s"},
  };
  // Valid UTF-8 is kept, with C0, DEL and C1 controls turned into '?'. Text that fails to read as
  // UTF-8 is taken byte by byte.
  for (const auto& c : cases) EXPECT_STREQ(IrcTitleText(c.in).c_str(), c.out) << c.in;
}

TEST(IrcText, TargetsNamesAndCheckSum) {
  EXPECT_TRUE(IrcIsValidTarget("bob"));
  for (const char* bad : {",x", ".x", ":x", "*"}) EXPECT_FALSE(IrcIsValidTarget(bad)) << bad;
  CString message;
  // A comma or a blank between names is refused with this message, while blanks around a single
  // name are not. On 0 the message is left untouched.
  EXPECT_EQ(IrcCheckMultipleNames("bob,carol", message), 1);
  EXPECT_STREQ(message, "Multiple nicknames or channels not allowed.");
  CString untouched = "kept";
  EXPECT_EQ(IrcCheckMultipleNames("  bob  ", untouched), 0);
  EXPECT_EQ(IrcCheckMultipleNames("bob carol", message), 1);
  EXPECT_EQ(IrcCheckMultipleNames("", message), 0);
  EXPECT_STREQ(untouched, "kept");
  // The characters' codes are summed and taken modulo 10.
  EXPECT_EQ(IrcDigitCheckSum("123", 3), ('1' + '2' + '3') % 10);
  // 0xF0 counts as -16, as a signed char, and % keeps the sign, giving -6.
  EXPECT_EQ(IrcDigitCheckSum("\xf0", 1), -16 % 10);
}

TEST(IrcText, StringListsAndNameNumberLists) {
  CStringList list;
  IrcStringListAdd(list, "Bob", true);
  IrcStringListAdd(list, "bob", true);
  IrcStringListAdd(list, "bob", false);
  // With true, a name already present in any case is not added again; with false it is. So Bob,
  // then bob, make two entries.
  EXPECT_EQ(list.GetCount(), 2);
  // Removal ignores case and takes the first match, Bob, leaving bob at the head.
  EXPECT_TRUE(IrcStringListRemove(list, "BOB"));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_STREQ(list.GetHead(), "bob");
  EXPECT_FALSE(IrcStringListRemove(list, "carol"));

  CNameNumberList servers;
  EXPECT_TRUE(servers.IsEmpty());
  EXPECT_EQ(servers.Next(nullptr), nullptr);
  servers.Append("irc.one", 6667);
  servers.Append("irc.two", 7000);
  // Next(nullptr) gives the first entry, and Next of the last entry gives null.
  const IRC_NAME_NUMBER* first = servers.Next(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->strName, "irc.one");
  const IRC_NAME_NUMBER* second = servers.Next(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->nNumber, 7000);
  EXPECT_EQ(servers.Next(second), nullptr);
  servers.RemoveAll();
  EXPECT_TRUE(servers.IsEmpty());
}

TEST(IrcText, NumbersFromOutsideStayInRange) {
  // Leading blanks are skipped and reading stops at the first non-digit. Text with no digits gives
  // 0.
  EXPECT_EQ(IrcToInt(" 42x"), 42);
  EXPECT_EQ(IrcToInt("-7"), -7);
  EXPECT_EQ(IrcToInt("x"), 0);
  // Values out of range are clamped: to INT_MAX for int, and for IrcToLong to minus two to the
  // 40th.
  EXPECT_EQ(IrcToInt("99999999999"), INT_MAX);
  EXPECT_EQ(IrcToLong("-99999999999999999999999"), -(1LL << 40));
}
