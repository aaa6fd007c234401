// The VT100 engine: byte streams in, screen dumps out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "telnet/TelnetClient.h"
#include "telnet/VT100Terminal.h"
#include "tests/telnet/TelnetTestSupport.h"

using telnettest::Cursor;
using telnettest::Dump;
using telnettest::DumpAll;
using telnettest::FakeDisplay;
using telnettest::Feed;
using telnettest::ProfileScope;

namespace {

enum class FeedMode {
  Bytes,  // byte by byte, wrapping allowed throughout
  Chunk,  // as the client feeds one received chunk
};

struct ScreenCase {
  const char* name;
  std::string input;
  std::string dump;    // DumpAll: history rows negative
  std::string cursor;  // "row,col"; empty: not checked
  FeedMode mode = FeedMode::Bytes;
};

// "r<first>\r\n...r<last>": one numbered text per row.
std::string NumberedRows(int nFirst, int nLast) {
  std::string out;
  for (int r = nFirst; r <= nLast; ++r) out += (r > nFirst ? "\r\n" : "") + ("r" + std::to_string(r));
  return out;
}

std::string DumpRows(int nRowFirst, int nTextFirst, int nCount) {
  std::string out;
  for (int i = 0; i < nCount; ++i)
    out += std::to_string(nRowFirst + i) + "|r" + std::to_string(nTextFirst + i) + "\n";
  return out;
}

const std::string x80(80, 'x');
const std::string e80(80, 'E');
const std::string sp79(79, ' ');

std::vector<ScreenCase> ScreenCases() {
  std::string allE;
  for (int r = 1; r < 24; ++r) allE += std::to_string(r) + "|" + e80 + "\n";
  return {
      {"ED 2 moves the screen into the history", "one\r\ntwo" CSI "2J", "-24|one\n-23|two\n", "1,3"},
      {"ED 0 erases from the cursor", "abcdef\r\nghijkl\r\nmnop" CSI "2;3H" CSI "J", "0|abcdef\n1|gh\n",
       "1,2"},
      {"ED 1 erases up to the cursor", "abcdef\r\nghijkl\r\nmnop" CSI "2;3H" CSI "1J", "1|   jkl\n2|mnop\n",
       "1,2"},
      {"EL 1 erases the row up to the cursor", "abcdef" CSI "1;3H" CSI "1K", "0|   def\n", "0,2"},
      {"EL 0 and EL 2", "abcdef\r\nxyz" CSI "1;3H" CSI "K" CSI "2;1H" CSI "2K", "0|ab\n", "1,0"},
      {"80 characters wrap at once", x80, "0|" + x80 + "\n", "1,0"},
      {"the 81st character lands on the next row", x80 + "y", "0|" + x80 + "\n1|y\n", "1,1"},
      {"?7 off: the last column is overwritten", CSI "?7l" + std::string(79, 'a') + "bc",
       "0|" + std::string(79, 'a') + "c\n", "0,79"},
      {"7 without ? changes nothing", CSI "7l" + x80 + "y", "0|" + x80 + "\n1|y\n", "1,1"},
      {"? marks only its own parameter", CSI "?1;7l" + x80 + "y", "0|" + x80 + "\n1|y\n", "1,1"},
      {"tabs every 8 columns", "\tA\tB", "0|        A       B\n", "0,17"},
      {"a tab at column 75 goes to column 79", CSI "1;76H\tX", "0|" + sp79 + "X\n", "1,0"},
      {"without tab stops a tab goes to column 79", CSI "3g\tX", "0|" + sp79 + "X\n", "1,0"},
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
      {"a huge count does not wrap around", CSI "4294967297CY", "0|" + sp79 + "Y\n", "1,0"},
      {"a region bottom past the screen is held to it", CSI "20;99r" CSI "24;1Hbottom\n", "22|bottom\n",
       "23,6"},
      {"cursor down below the region stops at the screen", CSI "5;10r" CSI "24;1H" CSI "BX", "23|X\n",
       "23,1"},
      {"cursor up above the region stops at the screen", CSI "5;10r" CSI "2;1H" CSI "5AX", "0|X\n", "0,1"},
      {"a line feed below the region scrolls the region", NumberedRows(0, 4) + CSI "1;5r" CSI "8;1Hbelow\n",
       "-1|r0\n0|r1\n1|r2\n2|r3\n3|r4\n7|below\n", "4,5"},
      {"80 characters then CR LF in one chunk: one line", x80 + "\r\nnext", "0|" + x80 + "\n1|next\n", "1,4",
       FeedMode::Chunk},
      {"80 characters then CR LF fed with wrapping: an empty line", x80 + "\r\nnext",
       "0|" + x80 + "\n2|next\n", "2,4"},
      {"a chunk without a line feed wraps", x80 + "\rnext", "0|" + x80 + "\n1|next\n", "1,4",
       FeedMode::Chunk},
  };
}

class ScreenTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTest, BytesGiveTheScreen) {
  const ScreenCase& c = GetParam();
  CVT100Terminal term;
  if (c.mode == FeedMode::Chunk) {
    FeedTerminalChunk(term, c.input.data(), c.input.size());
  } else {
    Feed(term, c.input);
  }
  EXPECT_EQ(DumpAll(term), c.dump) << testsupport::Printable(c.input);
  if (!c.cursor.empty()) {
    EXPECT_EQ(Cursor(term), c.cursor) << testsupport::Printable(c.input);
  }
  EXPECT_TRUE(term.m_bWrapAllowed);
}

INSTANTIATE_TEST_SUITE_P(Vt100, ScreenTest, testing::ValuesIn(ScreenCases()),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(Vt100Test, ColoursAndRenditionsAreKeptApart) {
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
      {CSI "31m" CSI "0m" CSI "42m", VtColorAttr(1, 2)},
      {CSI "4;5;8m", VT_ATTR_UNDERLINE | VT_ATTR_BLINK | VT_ATTR_INVISIBLE},
      {CSI "1m" CSI "m", 0},
      {CSI "38;5;200m", VT_ATTR_BLINK},
  };
  ProfileScope profile;
  profile.Write("TextColor", std::to_string(black).c_str());
  profile.Write("BackgroundColor", std::to_string(white).c_str());
  for (const Case& c : cases) {
    CVT100Terminal term;
    Feed(term, c.input + "X");
    EXPECT_EQ(term.GetLineAttrs(term.GetScreenOrigin())[0], c.attr) << testsupport::Printable(c.input);
  }
}

TEST(Vt100Test, InitialColourIndexesFollowTheUsersColours) {
  ProfileScope profile;
  profile.Write("TextColor", std::to_string(RGB(192, 192, 192)).c_str());
  profile.Write("BackgroundColor", std::to_string(RGB(0, 0, 96)).c_str());
  CVT100Terminal term;
  Feed(term, CSI "31mA" CSI "0;44mB");
  const WORD* attrs = term.GetLineAttrs(term.GetScreenOrigin());
  EXPECT_EQ(attrs[0], VtColorAttr(1, 0));
  EXPECT_EQ(attrs[1], VtColorAttr(1, 4));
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
  Feed(term, CSI "24;1H\n");
  EXPECT_GT(view.invalidatedAll, 0) << "a scroll repaints the view";
}

TEST(Vt100Test, OutputGoesToTheScreenWhileTheUserReadsTheHistory) {
  FakeDisplay view;
  CVT100Terminal term;
  term.m_pView = &view;
  term.m_nCharWidth = 7;
  term.m_nCharHeight = 13;
  Feed(term, "old\r\n" CSI "2J");
  view.firstLine = 150;  // scrolled back
  Feed(term, "new");
  term.UpdateCaret();
  EXPECT_EQ(DumpAll(term), "-24|old\n1|new\n");
  EXPECT_FALSE(view.caretVisible);
  EXPECT_EQ(view.hides, 1);
  term.UpdateCaret();
  EXPECT_EQ(view.hides, 1) << "hidden once";
  view.firstLine = 176;
  term.UpdateCaret();
  EXPECT_TRUE(view.caretVisible);
  EXPECT_EQ(view.shows, 1);
  EXPECT_EQ(view.caretX, 3 * 7);
  EXPECT_EQ(view.caretY, 1 * 13);
}

// With the fit option off the view may show more or fewer rows than the
// screen has; the host still reaches only the screen.
TEST(Vt100Test, TheViewsRowCountNeverTakesWritesOffTheScreen) {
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

TEST(Vt100Test, ARegionThatIsNotOneIsIgnored) {
  CVT100Terminal term;
  Feed(term, CSI "5;10r");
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
  Feed(term, CSI "?1h" CSI "?6h" CSI "4h" CSI "?2l");
  EXPECT_TRUE(term.m_bCursorKeyMode);
  EXPECT_TRUE(term.m_bOriginMode);
  EXPECT_TRUE(term.m_bInsertMode);
  EXPECT_FALSE(term.m_bAnsiMode);
  Feed(term, CSI "20l");
  EXPECT_FALSE(term.m_bWrapAllowed) << "until the client's next chunk";
}

TEST(Vt100Test, OriginModeLimitsRowsToTheRegion) {
  CVT100Terminal term;
  Feed(term, CSI "5;10r" CSI "?6h" CSI "1;1HA" CSI "20;3HB" CSI "7;2HC");
  EXPECT_EQ(Dump(term), "4|A\n6| C\n9|  B\n");
}

TEST(Vt100Test, NewLineEndsASequenceInProgress) {
  CVT100Terminal term;
  Feed(term, "abc" CSI "1");
  term.NewLine();
  Feed(term, "5X");
  EXPECT_EQ(Dump(term), "0|abc\n1|5X\n");
}

TEST(Vt100Test, ClearSelectionDropsTheMarks) {
  FakeDisplay view;
  CVT100Terminal term;
  term.m_pView = &view;
  term.ClearSelection(TRUE);
  EXPECT_EQ(view.invalidatedAll, 0) << "nothing to clear";
  term.m_nSelStartLine = 180;
  term.GetSelectionMarks()[180 * 80 + 3] = 1;
  term.ClearSelection(TRUE);
  EXPECT_EQ(term.m_nSelStartLine, -1);
  EXPECT_EQ(term.GetSelectionMarks()[180 * 80 + 3], 0);
  EXPECT_EQ(view.invalidatedAll, 1);
}

TEST(Vt100Test, FirstUsedLineFollowsTheHistory) {
  CVT100Terminal term;
  EXPECT_EQ(term.GetFirstUsedLine(), 176);
  Feed(term, CSI "24;1H\n\n\n");
  EXPECT_EQ(term.GetFirstUsedLine(), 173);
  for (int i = 0; i < 300; ++i) Feed(term, "\n");
  EXPECT_EQ(term.GetFirstUsedLine(), 0);
  Feed(term, CSI "H");
  for (int i = 0; i < 300; ++i) Feed(term, ESC "M");
  EXPECT_EQ(term.GetFirstUsedLine(), 176) << "never below the screen";
}

// Settings ----------------------------------------------------------------

TEST(Vt100SettingsTest, DefaultsAreWrittenBack) {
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
  EXPECT_EQ(profile.Read("FontLog"), "16 0 0 0 400 0 0 0 0 0 0 0 32");
  EXPECT_EQ(profile.Read("FontFace"), "Courier New");
  EXPECT_EQ(profile.Read("Port"), "<absent>");
}

TEST(Vt100SettingsTest, FlagsAreOnUnlessTheyStartWithSomethingElseThanOne) {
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
