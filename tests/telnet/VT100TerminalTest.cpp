// The VT100 engine: byte streams in, screen dumps out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "telnet/TelnetClient.h"
#include "telnet/TelnetProtocol.h"
#include "telnet/VT100Terminal.h"
#include "tests/telnet/TelnetTestSupport.h"

using telnettest::Cursor;
using telnettest::Dump;
using telnettest::DumpAll;
using telnettest::FakeDisplay;
using telnettest::Feed;
using telnettest::ProfileScope;

namespace {

// One parameterised screen case. The name becomes the test's name, the input is fed to a fresh
// terminal, and the dump lists each non-blank row as "row|text". When a row's cells carry
// attributes, a "row:codes" line follows, as in "0:.11" where columns 1 and 2 are red.
struct ScreenCase {
  const char* name;
  std::string input;
  std::string dump;    // DumpAll: history rows negative
  std::string cursor;  // "row,col"; empty: not checked
};

// "r<first>\r\n...r<last>": one numbered text per row.
std::string NumberedRows(int nFirst, int nLast) {
  std::string out;
  // The separator goes only before rows after the first, so NumberedRows(0, 2) gives
  // "r0\r\nr1\r\nr2". There is no trailing CR LF, so the cursor stays on the last row and nothing
  // scrolls.
  for (int r = nFirst; r <= nLast; ++r) out += (r > nFirst ? "\r\n" : "") + ("r" + std::to_string(r));
  return out;
}

// Builds the expected dump for nCount consecutive rows whose text numbers may be offset from the
// row numbers. For example, DumpRows(4, 5, 5) gives "4|r5" through "8|r9", which is how a region
// looks after one scroll.
std::string DumpRows(int nRowFirst, int nTextFirst, int nCount) {
  std::string out;
  for (int i = 0; i < nCount; ++i)
    out += std::to_string(nRowFirst + i) + "|r" + std::to_string(nTextFirst + i) + "\n";
  return out;
}

// These are widths of a full 80-column row: x80 fills one row exactly, e80 is what ESC # 8 writes,
// and sp79 is the blank run before the last column.
const std::string x80(80, 'x');
const std::string e80(80, 'E');
const std::string sp79(79, ' ');

std::vector<ScreenCase> ScreenCases() {
  std::string allE;
  // Starts at row 1 because the ESC # 8 case writes row 0 itself, followed by its attribute line
  // "0:11".
  for (int r = 1; r < 24; ++r) allE += std::to_string(r) + "|" + e80 + "\n";
  // Cursors are "row,col" from 0. Negative dump rows are history, so in the ED 2 case "one" and
  // "two" end at -24 and -23 while the cursor stays at 1,3. Oversized numbers are clamped to the
  // screen, never wrapped: the 20-digit row lands on row 23, and 4294967297 columns stop at column
  // 79.
  return {
      {"ED 2 moves the screen into the history", "one\r\ntwo" CSI "2J", "-24|one\n-23|two\n", "1,3"},
      {"ED 0 erases from the cursor", "abcdef\r\nghijkl\r\nmnop" CSI "2;3H" CSI "J", "0|abcdef\n1|gh\n",
       "1,2"},
      {"ED 1 erases up to the cursor", "abcdef\r\nghijkl\r\nmnop" CSI "2;3H" CSI "1J", "1|   jkl\n2|mnop\n",
       "1,2"},
      {"EL 1 erases the row up to the cursor", "abcdef" CSI "1;3H" CSI "1K", "0|   def\n", "0,2"},
      {"EL 0 and EL 2", "abcdef\r\nxyz" CSI "1;3H" CSI "K" CSI "2;1H" CSI "2K", "0|ab\n", "1,0"},
      {"80 characters leave the cursor on the last column", x80, "0|" + x80 + "\n", "0,79"},
      {"the 81st character lands on the next row", x80 + "y", "0|" + x80 + "\n1|y\n", "1,1"},
      {"80 characters then CR LF take one row", x80 + "\r\nnext", "0|" + x80 + "\n1|next\n", "1,4"},
      {"the last cell of the screen does not scroll it", CSI "24;80HX", "23|" + sp79 + "X\n", "23,79"},
      {"the next character after the last cell scrolls", CSI "24;80HXY", "22|" + sp79 + "X\n23|Y\n", "23,1"},
      {"a sequence between keeps the wrap pending", x80 + CSI "0my", "0|" + x80 + "\n1|y\n", "1,1"},
      {"a cursor move drops the pending wrap", x80 + CSI "1Cy", "0|" + std::string(79, 'x') + "y\n", "0,79"},
      {"a carriage return drops the pending wrap", x80 + "\rnext", "0|next" + std::string(76, 'x') + "\n",
       "0,4"},
      {"backspace drops the pending wrap", x80 + "\by", "0|" + std::string(78, 'x') + "yx\n", "0,79"},
      {"a line feed keeps the column", x80 + "\ny", "0|" + x80 + "\n1|" + sp79 + "y\n", "1,79"},
      {"?7 off: the last column is overwritten", CSI "?7l" + std::string(79, 'a') + "bc",
       "0|" + std::string(79, 'a') + "c\n", "0,79"},
      {"7 without ? changes nothing", CSI "7l" + x80 + "y", "0|" + x80 + "\n1|y\n", "1,1"},
      {"? marks only its own parameter", CSI "?1;7l" + x80 + "y", "0|" + x80 + "\n1|y\n", "1,1"},
      {"tabs every 8 columns", "\tA\tB", "0|        A       B\n", "0,17"},
      {"a tab at column 75 goes to column 79", CSI "1;76H\tX", "0|" + sp79 + "X\n", "0,79"},
      {"without tab stops a tab goes to column 79", CSI "3g\tX", "0|" + sp79 + "X\n", "0,79"},
      {"ESC H sets a tab stop", CSI "3g" CSI "1;5H" ESC "H\r\tX", "0|    X\n", "0,5"},
      {"a region of rows 5-10 scrolls alone", NumberedRows(0, 11) + CSI "5;10r" CSI "10;1H\n",
       DumpRows(0, 0, 4) + DumpRows(4, 5, 5) + "10|r10\n11|r11\n", "9,0"},
      {"reverse index on row 0 pushes row 23 out", NumberedRows(0, 23) + CSI "H" ESC "M", DumpRows(1, 0, 23),
       "0,0"},
      {"index and next line", "ab" ESC "Dc" ESC "Ed", "0|ab\n1|  c\n2|d\n", "2,1"},
      {"SGR 31 then SGR 0", "a" CSI "31mbc" CSI "0md", "0|abcd\n0:.11\n", "0,4"},
      {"H without parameters homes", CSI "5;10H" CSI "HX", "0|X\n", "0,1"},
      {"H with empty parameters homes", CSI "5;10H" CSI ";HX", "0|X\n", "0,1"},
      {"H with the row only", CSI "5HX", "4|X\n", "4,1"},
      {"H with the column only", CSI ";5HX", "0|    X\n", "0,5"},
      {"ESC # 8 fills the screen with E and keeps attributes", CSI "31mab" ESC "#8",
       "0|" + e80 + "\n0:11\n" + allE, "0,0"},
      {"a control inside a sequence acts at once", "abc" CSI "31m" CSI "1\b0mX", "0|abX\n0:..1\n", "0,3"},
      {"C1 CSI starts a sequence",
       "\x9b"
       "5;5HX",
       "4|    X\n", "4,5"},
      {"an unknown final ends the sequence", CSI "5Pok", "0|ok\n", "0,2"},
      {"character sets are not switched", ESC "(0q" ESC ")Bx", "0|qx\n", "0,2"},
      {"backspace stops at column 0; bell prints nothing", "ab\b\b\bX\a", "0|Xb\n", "0,1"},
      {"ESC 7 and ESC 8 keep position and attribute", CSI "31m" CSI "3;4H" ESC "7" CSI "0m" CSI "H" ESC "8X",
       "2|   X\n2:...1\n", "2,4"},
      {"IL inserts blank lines at the cursor", NumberedRows(0, 5) + CSI "3;1H" CSI "2L",
       "0|r0\n1|r1\n4|r2\n5|r3\n6|r4\n7|r5\n", "2,0"},
      {"DL deletes lines at the cursor", NumberedRows(0, 5) + CSI "3;1H" CSI "M",
       "0|r0\n1|r1\n2|r3\n3|r4\n4|r5\n", "2,0"},
      {"a digit run that would overflow saturates", CSI "99999999999999999999;5HX", "23|    X\n", "23,5"},
      {"a huge count does not wrap around", CSI "4294967297CY", "0|" + sp79 + "Y\n", "0,79"},
      {"a region bottom past the screen is held to it", CSI "20;99r" CSI "24;1Hbottom\n", "22|bottom\n",
       "23,6"},
      {"cursor down below the region stops at the screen", CSI "5;10r" CSI "24;1H" CSI "BX", "23|X\n",
       "23,1"},
      {"cursor up above the region stops at the screen", CSI "5;10r" CSI "2;1H" CSI "5AX", "0|X\n", "0,1"},
      {"a line feed below the region scrolls the region", NumberedRows(0, 4) + CSI "1;5r" CSI "8;1Hbelow\n",
       "-1|r0\n0|r1\n1|r2\n2|r3\n3|r4\n7|below\n", "4,5"},
  };
}

// The fixture has no state of its own; each case builds its own terminal in the test body.
class ScreenTest : public testing::TestWithParam<ScreenCase> {};

// A fresh terminal per case keeps one case's modes, region or tab stops from leaking into the
// next. Printable shows the input bytes in the failure message.
TEST_P(ScreenTest, BytesGiveTheScreen) {
  const ScreenCase& c = GetParam();
  CVT100Terminal term;
  Feed(term, c.input);
  EXPECT_EQ(DumpAll(term), c.dump) << testsupport::Printable(c.input);
  // An empty cursor string means the case checks only the screen.
  if (!c.cursor.empty()) {
    EXPECT_EQ(Cursor(term), c.cursor) << testsupport::Printable(c.input);
  }
}

// gtest accepts only letters, digits and underscores in test names. Every other character becomes
// '_', so "ED 2 moves..." runs as "ED_2_moves...". Two case names that map to the same string
// would make gtest reject the suite.
INSTANTIATE_TEST_SUITE_P(Vt100, ScreenTest, testing::ValuesIn(ScreenCases()),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Sequences the engine does not implement are read to their end and leave
// nothing behind: the text around them prints as if they were not there.
TEST(Vt100Test, SequencesItDoesNotKnowAreReadToTheirEndAndIgnored) {
  // Each sequence is placed between "ab" and "cd". If the row reads "abcd", the cursor is at 0,4
  // and the attribute is still 0, then the sequence printed nothing, moved nothing and, for SGR
  // with colon sub-parameters, set no colour.
  const std::pair<const char*, std::string> cases[] = {
      {"secondary device attributes (a private marker)", CSI ">c"},
      {"other private markers", CSI "=5h" CSI "<1;2M"},
      {"soft reset (an intermediate)", CSI "!p"},
      {"cursor style (a blank intermediate)", CSI "2 q"},
      {"a parameter after an intermediate", CSI " 1q"},
      {"a colour with sub-parameters", CSI "38:5:226m"},
      {"private modes it does not know", CSI "?1049h" CSI "?25l"},
      {"a title ended by BEL", ESC "]0;title\a"},
      {"a title ended by ST", ESC "]2;title" ESC "\\"},
      {"a device control string", ESC "P1$r" ESC "\\"},
      {"C1 OSC ended by C1 ST",
       "\x9d"
       "0;t\x9c"},
      {"SOS, PM and APC", ESC "Xa" ESC "\\" ESC "^b" ESC "\\" ESC "_c" ESC "\\"},
      {"two intermediates", ESC "$(B"},
      {"CAN cancels a sequence", CSI "3\x18"},
      {"SUB cancels a string", ESC "]0;x\x1a"},
  };
  // A new terminal for every sequence means that a parser left inside an unfinished sequence
  // cannot swallow the next case's text.
  for (const auto& [what, sequence] : cases) {
    CVT100Terminal term;
    Feed(term, "ab" + sequence + "cd");
    EXPECT_EQ(Dump(term), "0|abcd\n") << what;
    EXPECT_EQ(Cursor(term), "0,4") << what;
    EXPECT_EQ(term.GetAttribute(), 0) << what;
  }
}

// However TCP splits the bytes, the screen is the same: the streams of the
// cases above, the fuzz seeds and generated streams, fed through the
// client's receive path whole and in chunks of 1, 7 and 512 bytes.
std::string ScreenAfterChunks(const std::string& stream, size_t nChunk) {
  // The protocol and terminal live across all chunks, so any parsing state in either layer must
  // carry over a split. Telnet replies are produced but dropped, and only the data bytes reach the
  // terminal. The dump and cursor are joined so that both are compared in one go.
  CTelnetProtocol protocol;
  CVT100Terminal term;
  // The last chunk may be shorter: substr clamps to the end of the stream. A chunk size above the
  // stream's length gives a single call.
  for (size_t at = 0; at < stream.size(); at += nChunk) {
    std::string chunk = stream.substr(at, nChunk), data, replies;
    protocol.Receive(reinterpret_cast<const BYTE*>(chunk.data()), static_cast<int>(chunk.size()), data,
                     replies);
    FeedTerminalChunk(term, data.data(), data.size());
  }
  return DumpAll(term) + "cursor " + Cursor(term);
}

// The stream is reproducible from its seed through mt19937, so a failing seed can be replayed.
// pick(n) yields 0..n-1 by modulo.
std::string GeneratedStream(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // The pieces starting with 0xFF are Telnet command bytes. Because they sit inside terminal data,
  // splitting a command across chunks is tested too, not only splitting escape sequences.
  static const char* const pieces[] = {"\r\n",       "\n",
                                       "\t",         "\b",
                                       CSI "K",      CSI "2J",
                                       CSI "H",      CSI "5;10r",
                                       CSI "r",      CSI "3L",
                                       CSI "2M",     ESC "M",
                                       ESC "7",      ESC "8",
                                       CSI "31;1m",  CSI "0m",
                                       CSI "?7l",    CSI "?7h",
                                       CSI ">c",     CSI "38:5:1m",
                                       ESC "]0;t\a", ESC "(0",
                                       "\xff\xff",   "\xff\xfd\x18",
                                       "\xff\xf9",   "\xff\xfa\x18\x01\xff\xf0"};
  std::string out;
  // Appends whole pieces until at least 6000 bytes, so the last addition may overshoot.
  while (out.size() < 6000) {
    // About one step in three adds a piece. Of the rest, about one in four is a cursor address
    // with row 0..25 and column 0..81, which covers zero and values just past the 24x80 screen.
    if (pick(3) == 0) {
      out += pieces[pick(static_cast<int>(std::size(pieces)))];
    } else if (pick(4) == 0) {
      out += CSI + std::to_string(pick(26)) + ";" + std::to_string(pick(82)) + "H";
    } else {
      // Half the time the text is exactly 80 letters, one full row that leaves a wrap pending.
      // Otherwise it is 0..119 letters, which may wrap or be empty.
      int n = pick(2) ? 80 : pick(120);
      for (int i = 0; i < n; ++i) out += static_cast<char>('a' + pick(26));
    }
  }
  return out;
}

TEST(Vt100Test, TheScreenDoesNotDependOnHowTheBytesArrive) {
  std::vector<std::pair<std::string, std::string>> streams;
  for (const ScreenCase& c : ScreenCases()) streams.emplace_back(c.name, c.input);
  // These are fuzz corpus files read from the fixture directory. They are the starting inputs of
  // the fuzz target.
  for (const char* seed : {"limits", "negotiation", "screen"}) {
    std::string bytes =
        testsupport::ReadFileBytes(testsupport::FixturePath(std::string("../fuzz/corpus/telnet/") + seed));
    // Needs more than the two control bytes, so the stripped stream is not empty.
    ASSERT_GT(bytes.size(), 2u) << seed;
    // The fuzz target's first two bytes choose the view and the chunks.
    streams.emplace_back(seed, bytes.substr(2));
  }
  for (unsigned seed = 1; seed <= 4; ++seed)
    streams.emplace_back("generated " + std::to_string(seed), GeneratedStream(seed));
  for (const auto& [name, stream] : streams) {
    // One chunk longer than the stream feeds it whole; that result is the reference for every
    // split.
    std::string whole = ScreenAfterChunks(stream, stream.size() + 1);
    for (size_t n : {1, 7, 512})
      EXPECT_EQ(ScreenAfterChunks(stream, n), whole) << name << " in chunks of " << n;
  }
}

// Fewer rows keep the cursor's row and push the rows above it into the
// history; more rows take them back.
TEST(Vt100Test, TheScreenShrinksAndGrowsAroundTheCursor) {
  // The 20 rows leave the cursor on row 19, column 3, and the 5;8 region is set on the 24-row
  // screen before the shrink.
  CVT100Terminal term;
  Feed(term, NumberedRows(0, 19) + CSI "5;8r");
  // The origin moves from 176 to 190, so the screen's last line stays the same (176+23 = 190+9).
  // Row 19 with the cursor becomes row 9, the ten rows above it go to history as -10..-1, and the
  // region is reset to the whole new screen.
  term.SetScreenRows(10);
  EXPECT_EQ(term.GetScreenOrigin(), 190);
  EXPECT_EQ(DumpAll(term), DumpRows(-10, 0, 20));
  EXPECT_EQ(Cursor(term), "9,3");
  EXPECT_EQ(term.GetRegionTop(), 0);
  EXPECT_EQ(term.GetRegionBottom(), 9);
  // Row 20 clamps to row 9, so "next" overwrites r19 and the line feed scrolls one more row into
  // history. Then 99;99 clamps to 9,79.
  Feed(term, CSI "20;1Hnext\n" CSI "99;99H");
  EXPECT_EQ(DumpAll(term), DumpRows(-11, 0, 19) + "8|next\n");
  EXPECT_EQ(Cursor(term), "9,79");
  // Growing by 14 rows takes back only the 11 history rows there are. The cursor therefore moves
  // from row 9 to row 20, and rows 21-23 stay empty.
  term.SetScreenRows(24);
  EXPECT_EQ(term.GetScreenOrigin(), 176);
  EXPECT_EQ(DumpAll(term), DumpRows(0, 0, 19) + "19|next\n");
  EXPECT_EQ(Cursor(term), "20,79");

  // Without history the text stays at the top.
  CVT100Terminal fresh;
  // With no history, the shrink to 5 rows keeps the cursor's row 0 on screen, so nothing is pushed
  // out. Growing again has nothing to take back, and the first used line stays at the screen's
  // origin, 176.
  Feed(fresh, "prompt");
  fresh.SetScreenRows(5);
  EXPECT_EQ(DumpAll(fresh), "0|prompt\n");
  fresh.SetScreenRows(24);
  EXPECT_EQ(DumpAll(fresh), "0|prompt\n");
  EXPECT_EQ(Cursor(fresh), "0,6");
  EXPECT_EQ(fresh.GetFirstUsedLine(), 176);
}

TEST(Vt100Test, ColoursAndRenditionsAreKeptApart) {
  // The expectations depend on the profile colours: black text on white makes 0 and 7 the default
  // indexes.
  const COLORREF white = RGB(255, 255, 255);
  const COLORREF black = RGB(0, 0, 0);
  struct Case {
    std::string input;
    WORD attr;
  };
  // Black text on white: an SGR colour pairs with the nearest table entries,
  // 0 (black) and 7 (white), until the host names the other one.
  const Case cases[] = {
      {CSI "31m", VtColorAttr(1, 7)},
      {CSI "32;1m", static_cast<WORD>(VtColorAttr(2, 7) | VT_ATTR_BOLD)},
      {CSI "1;34m", static_cast<WORD>(VtColorAttr(4, 7) | VT_ATTR_BOLD)},
      {CSI "7;31m", static_cast<WORD>(VtColorAttr(1, 7) | VT_ATTR_REVERSE)},
      {CSI "44m", VtColorAttr(0, 4)},
      {CSI "31;44m", VtColorAttr(1, 4)},
      {CSI "31;0m", 0},
      {CSI "31m" CSI "0m" CSI "42m", VtColorAttr(0, 2)},
      {CSI "42m" CSI "0m" CSI "31m", VtColorAttr(1, 7)},
      {CSI "32;42m" CSI "m" CSI "44m", VtColorAttr(0, 4)},
      {CSI "4;5;8m", VT_ATTR_UNDERLINE | VT_ATTR_BLINK | VT_ATTR_INVISIBLE},
      {CSI "1m" CSI "m", 0},
      {CSI "38;5;200m", 0},
      {CSI "38;2;1;5;7;4m", VT_ATTR_UNDERLINE},
      {CSI "48;5;1;31m", VtColorAttr(1, 7)},
      {CSI "38:5:226;1m", VT_ATTR_BOLD},
      {CSI "4:3m", 0},
  };
  // The profile is written before any terminal is built, because each terminal takes the user's
  // colours when it is constructed.
  ProfileScope profile;
  profile.Write("TextColor", std::to_string(black).c_str());
  profile.Write("BackgroundColor", std::to_string(white).c_str());
  for (const Case& c : cases) {
    CVT100Terminal term;
    // The "X" gives a cell that carries the attribute, and cell 0 of the screen's first line is
    // the one read. 38;2 takes three values, so "38;2;1;5;7;4m" leaves only 4 (underline).
    // "48;5;1;31m" skips 5;1 and keeps 31. Colon forms such as "4:3" set nothing.
    Feed(term, c.input + "X");
    EXPECT_EQ(term.GetLineAttrs(term.GetScreenOrigin())[0], c.attr) << testsupport::Printable(c.input);
  }
}

TEST(Vt100Test, InitialColourIndexesFollowTheUsersColours) {
  ProfileScope profile;
  // With light grey text on dark blue, the nearest defaults are 7 for text and 0 for background.
  // SGR 31 thus pairs with background 0, and "0;44m" restores text 7. In "0;32m" the reset comes
  // first, so 32 pairs with background 0 again.
  profile.Write("TextColor", std::to_string(RGB(192, 192, 192)).c_str());
  profile.Write("BackgroundColor", std::to_string(RGB(0, 0, 96)).c_str());
  CVT100Terminal term;
  Feed(term, CSI "31mA" CSI "0;44mB" CSI "45m" CSI "0;32mC");
  const WORD* attrs = term.GetLineAttrs(term.GetScreenOrigin());
  EXPECT_EQ(attrs[0], VtColorAttr(1, 0));
  EXPECT_EQ(attrs[1], VtColorAttr(7, 4)) << "SGR 0 goes back to both of them";
  EXPECT_EQ(attrs[2], VtColorAttr(2, 0));
}

// The view ------------------------------------------------------------------

TEST(Vt100Test, PrintingInvalidatesOnlyTheRowWritten) {
  FakeDisplay view;
  CVT100Terminal term;
  term.m_pView = &view;
  Feed(term, CSI "4;1H");
  view.Forget();
  Feed(term, "ab");
  EXPECT_EQ(view.invalidated, std::set<int>{179});
  EXPECT_EQ(view.invalidatedAll, 0);
  // A line feed on the last row scrolls the screen, which is reported as a full repaint rather
  // than per-row invalidations.
  Feed(term, CSI "24;1H\n");
  EXPECT_GT(view.invalidatedAll, 0) << "a scroll repaints the view";
}

TEST(Vt100Test, OutputGoesToTheScreenWhileTheUserReadsTheHistory) {
  FakeDisplay view;
  CVT100Terminal term;
  term.m_pView = &view;
  // Cell sizes are set by hand so that the caret position can be checked in pixels.
  term.m_nCharWidth = 7;
  term.m_nCharHeight = 13;
  Feed(term, "old\r\n" CSI "2J");
  view.firstLine = 150;  // scrolled back
  Feed(term, "new");
  // The caret is hidden while its line is outside the view. A second update while still scrolled
  // back must not hide it again.
  term.UpdateCaret();
  EXPECT_EQ(DumpAll(term), "-24|old\n1|new\n");
  EXPECT_FALSE(view.caretVisible);
  EXPECT_EQ(view.hides, 1);
  term.UpdateCaret();
  EXPECT_EQ(view.hides, 1) << "hidden once";
  view.firstLine = 176;
  // Back at the origin, the caret is at column 3 × 7 pixels and row 1 × 13 pixels. ED 2 kept the
  // cursor on row 1, where "new" was printed.
  term.UpdateCaret();
  EXPECT_TRUE(view.caretVisible);
  EXPECT_EQ(view.shows, 1);
  EXPECT_EQ(view.caretX, 3 * 7);
  EXPECT_EQ(view.caretY, 1 * 13);
}

// With the fit option off the view may show more or fewer rows than the
// screen has; the host still reaches only the screen.
TEST(Vt100Test, TheViewsRowCountNeverTakesWritesOffTheScreen) {
  // Each case gives a view row count, the bytes, and the expected screen and cursor.
  struct Case {
    int rows;
    std::string input;
    std::string dump;
    std::string cursor;
  };
  std::string allE;
  for (int r = 0; r < 24; ++r) allE += std::to_string(r) + "|" + e80 + "\n";
  const Case cases[] = {
      {40, CSI "40;1HX", "23|X\n", "23,1"},
      {40, ESC "#8", allE, "0,0"},
      {40, CSI "1;60r" CSI "24;1Hlast\n", "22|last\n", "23,4"},
      {40, ESC "#8" CSI "J", "", "0,0"},
      {10, CSI "20;1HX", "9|X\n", "9,1"},
      {10, "top" CSI "5;1H" CSI "J", "0|top\n", "4,0"},
      {500, ESC "#8", allE, "0,0"},
      {0, CSI "5;1HX", "0|X\n", "0,1"},
      {-3, ESC "#8", "0|" + e80 + "\n", "0,0"},
  };
  for (const Case& c : cases) {
    FakeDisplay view;
    view.rows = c.rows;
    view.firstLine = std::max(0, 200 - std::clamp(c.rows, 1, 200));
    CVT100Terminal term;
    term.m_pView = &view;
    Feed(term, c.input);
    SCOPED_TRACE("V=" + std::to_string(c.rows) + " " + testsupport::Printable(c.input));
    EXPECT_EQ(DumpAll(term), c.dump);
    EXPECT_EQ(Cursor(term), c.cursor);
  }
}

TEST(Vt100Test, TheCaretSitsOnTheCursorLineOfATallerView) {
  FakeDisplay view;
  view.rows = 30;
  view.firstLine = 170;
  CVT100Terminal term;
  term.m_pView = &view;
  term.m_nCharWidth = 8;
  term.m_nCharHeight = 10;
  Feed(term, CSI "3;5H");
  EXPECT_TRUE(view.caretVisible);
  EXPECT_EQ(view.caretX, 4 * 8);
  EXPECT_EQ(view.caretY, (176 + 2 - 170) * 10);
}

// The region is first set to 5;10, which is 0-based rows 4..9.
TEST(Vt100Test, ARegionThatIsNotOneIsIgnored) {
  CVT100Terminal term;
  Feed(term, CSI "5;10r");
  // A top below the bottom, a one-row region, or a top past the screen is ignored and the region
  // stays 4..9. Only a bottom past the screen is clamped, as in the 20;99 screen case.
  for (const char* bad : {CSI "12;3r", CSI "7;7r", CSI "30;40r"}) {
    Feed(term, bad);
    EXPECT_EQ(term.GetRegionTop(), 4) << testsupport::Printable(bad);
    EXPECT_EQ(term.GetRegionBottom(), 9) << testsupport::Printable(bad);
  }
  Feed(term, CSI "r");
  EXPECT_EQ(term.GetRegionTop(), 0);
  EXPECT_EQ(term.GetRegionBottom(), 23);
}

TEST(Vt100Test, ModesAreRecorded) {
  CVT100Terminal term;
  // The "?" modes (1, 6 and 2) and the plain ANSI mode 4 are recorded in separate flags.
  Feed(term, CSI "?1h" CSI "?6h" CSI "4h" CSI "?2l");
  EXPECT_TRUE(term.m_bCursorKeyMode);
  EXPECT_TRUE(term.m_bOriginMode);
  EXPECT_TRUE(term.m_bInsertMode);
  EXPECT_FALSE(term.m_bAnsiMode);
}

TEST(Vt100Test, OriginModeLimitsRowsToTheRegion) {
  CVT100Terminal term;
  // In origin mode, rows clamp into the region but are not offset by its top. 1;1 goes to row 4,
  // 20;3 goes to row 9, and 7;2 stays at row 6, not 4+6.
  Feed(term, CSI "5;10r" CSI "?6h" CSI "1;1HA" CSI "20;3HB" CSI "7;2HC");
  EXPECT_EQ(Dump(term), "4|A\n6| C\n9|  B\n");
}

TEST(Vt100Test, NewLineEndsASequenceInProgress) {
  CVT100Terminal term;
  Feed(term, "abc" CSI "1");
  // A direct NewLine drops the unfinished "CSI 1", so "5X" prints as text on the next row.
  term.NewLine();
  Feed(term, "5X");
  EXPECT_EQ(Dump(term), "0|abc\n1|5X\n");
}

TEST(Vt100Test, ClearSelectionDropsTheMarks) {
  FakeDisplay view;
  CVT100Terminal term;
  term.m_pView = &view;
  // With no selection, clearing repaints nothing.
  term.ClearSelection(TRUE);
  EXPECT_EQ(view.invalidatedAll, 0) << "nothing to clear";
  term.m_nSelStartLine = 180;
  // The selection marks are indexed line × 80 + column. Clearing zeroes them, sets the start line
  // back to -1 and repaints once.
  term.GetSelectionMarks()[180 * 80 + 3] = 1;
  term.ClearSelection(TRUE);
  EXPECT_EQ(term.m_nSelStartLine, -1);
  EXPECT_EQ(term.GetSelectionMarks()[180 * 80 + 3], 0);
  EXPECT_EQ(view.invalidatedAll, 1);
}

TEST(Vt100Test, FirstUsedLineFollowsTheHistory) {
  CVT100Terminal term;
  // A fresh terminal has no history, so the first used line is the screen's origin.
  EXPECT_EQ(term.GetFirstUsedLine(), 176);
  Feed(term, CSI "24;1H\n\n\n");
  EXPECT_EQ(term.GetFirstUsedLine(), 173);
  for (int i = 0; i < 300; ++i) Feed(term, "\n");
  EXPECT_EQ(term.GetFirstUsedLine(), 0);
  Feed(term, CSI "H");
  // Reverse index on row 0 scrolls down, and after 300 of them the first used line is back at 176
  // and never goes past it.
  for (int i = 0; i < 300; ++i) Feed(term, ESC "M");
  EXPECT_EQ(term.GetFirstUsedLine(), 176) << "never below the screen";
}

// Settings ----------------------------------------------------------------

TEST(Vt100SettingsTest, DefaultsAreWrittenBack) {
  // The profile starts empty. The defaults are written back when the terminal is destroyed, which
  // is why the values are read after its scope ends.
  ProfileScope profile;
  {
    CVT100Terminal term;
    EXPECT_TRUE(term.m_bAutoWrap);
    EXPECT_TRUE(term.m_bFit24x80);
    EXPECT_EQ(term.m_crText, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(term.m_crBack, GetSysColor(COLOR_WINDOW));
    LOGFONT lf{};
    ASSERT_TRUE(term.m_font.GetLogFont(&lf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x20);
    EXPECT_EQ(term.m_nPort, 23);
  }
  EXPECT_EQ(profile.Read("AutoWrap"), "1");
  EXPECT_EQ(profile.Read("Is24x80"), "1");
  EXPECT_EQ(profile.Read("TextColor"), std::to_string(GetSysColor(COLOR_WINDOWTEXT)));
  EXPECT_EQ(profile.Read("BackgroundColor"), std::to_string(GetSysColor(COLOR_WINDOW)));
  // The fields follow the LOGFONT order: height 16 first, weight 400 (FW_NORMAL) fifth, and pitch
  // and family 32 (0x20) last.
  EXPECT_EQ(profile.Read("FontLog"), "16 0 0 0 400 0 0 0 0 0 0 0 32");
  EXPECT_EQ(profile.Read("FontFace"), "Courier New");
  // "<absent>" shows that no Port value was written.
  EXPECT_EQ(profile.Read("Port"), "<absent>");
}

TEST(Vt100SettingsTest, FlagsAreOnUnlessTheyStartWithSomethingElseThanOne) {
  // Only the first character decides. Empty, "1" and "10" turn a flag on, while "0", "yes" and
  // "01" turn it off.
  const std::pair<const char*, BOOL> cases[] = {{"", TRUE},   {"1", TRUE},    {"10", TRUE},
                                                {"0", FALSE}, {"yes", FALSE}, {"01", FALSE}};
  for (const auto& [value, expected] : cases) {
    ProfileScope profile;
    profile.Write("AutoWrap", value);
    profile.Write("Is24x80", value);
    CVT100Terminal term;
    EXPECT_EQ(term.m_bAutoWrap, expected) << '"' << value << '"';
    EXPECT_EQ(term.m_bFit24x80, expected) << '"' << value << '"';
  }
}

TEST(Vt100SettingsTest, ChangedSettingsSurviveTheTerminal) {
  ProfileScope profile;
  // The font is stored as a field string plus a separate face name. A TextColor of 255 is red
  // because the low byte of a COLORREF is red.
  profile.Write("FontLog", "-20 0 0 0 700 1 0 0 0 0 0 0 49");
  profile.Write("FontFace", "Liberation Mono");
  profile.Write("TextColor", "255");
  {
    CVT100Terminal term;
    LOGFONT lf{};
    ASSERT_TRUE(term.m_font.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "Liberation Mono");
    EXPECT_EQ(term.m_crText, RGB(255, 0, 0));
    term.m_bAutoWrap = FALSE;
    // SetColors also rebuilds the background brush, as the brush's colour shows. Together with
    // m_bAutoWrap, the new colours are saved when the terminal goes.
    term.SetColors(RGB(1, 2, 3), RGB(4, 5, 6));
    LOGBRUSH lb{};
    ASSERT_TRUE(term.m_brBack.GetLogBrush(&lb));
    EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
  }
  EXPECT_EQ(profile.Read("AutoWrap"), "0");
  EXPECT_EQ(profile.Read("TextColor"), std::to_string(RGB(1, 2, 3)));
  EXPECT_EQ(profile.Read("BackgroundColor"), std::to_string(RGB(4, 5, 6)));
  EXPECT_EQ(profile.Read("FontLog"), "-20 0 0 0 700 1 0 0 0 0 0 0 49");
  EXPECT_EQ(profile.Read("FontFace"), "Liberation Mono");
}

TEST(Vt100SettingsTest, AnIncompleteFontIsTheDefaultFont) {
  const std::pair<const char*, const char*> cases[] = {
      {"-20 0 0 0 700 1 0 0 0 0 0 0 49", ""}, {"", "Liberation Mono"}, {"12 x", "Liberation Mono"}};
  for (const auto& [log, face] : cases) {
    ProfileScope profile;
    profile.Write("FontLog", log);
    profile.Write("FontFace", face);
    CVT100Terminal term;
    LOGFONT lf{};
    ASSERT_TRUE(term.m_font.GetLogFont(&lf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New") << log << " / " << face;
    EXPECT_EQ(lf.lfHeight, 16);
  }
}

}  // namespace
