// The VT100 engine beside libvterm: the same bytes through both, the screens
// compared (text, and per cell its colour and renditions).
//
// Known differences, each kept as a case below that must still differ:
// - ED 2 scrolls the scrolling region up by 24 lines (into the history when
//   the region starts at row 0) instead of erasing the whole screen; with a
//   smaller region the rows outside it stay.
// - Origin mode limits a cursor address to the region without offsetting it
//   by the region's top.
// - A line feed below the region's bottom scrolls the region.
// - Erasing and scrolling leave plain cells; libvterm gives them the current
//   colours and renditions.
// - Setting the scrolling region does not home the cursor.
// - Character set designations are ignored (no line drawing characters).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "telnet/VT100Terminal.h"
#include "tests/support/Fixtures.h"
#include "tests/telnet/TelnetTestSupport.h"

#ifdef WENDARO_HAVE_VTERM
#include <vterm.h>
#endif

using telnettest::Feed;

namespace {

#ifdef WENDARO_HAVE_VTERM

struct Cell {
  bool bold = false, underline = false, blink = false, reverse = false;
  int fg = -1;  // a colour index, -1 for the default colour
};

char CellCode(const Cell& c) {
  if (c.fg >= 0) return static_cast<char>((c.bold ? 'A' : '0') + c.fg);
  if (c.bold) return 'b';
  if (c.underline) return 'u';
  if (c.blink) return 'k';
  if (c.reverse) return 'r';
  return '.';
}

// Rows of text, each followed by its cell codes when any is not '.'.
std::string ScreenText(const std::vector<std::string>& text, const std::vector<std::string>& codes) {
  std::string out;
  for (size_t r = 0; r < text.size(); ++r) {
    std::string t = text[r];
    t.erase(t.find_last_not_of(' ') + 1);
    std::string c = codes[r];
    c.erase(c.find_last_not_of('.') + 1);
    if (t.empty() && c.empty()) continue;
    out += std::to_string(r) + "|" + t + "\n";
    if (!c.empty()) out += std::to_string(r) + ":" + c + "\n";
  }
  return out;
}

std::string OurScreen(const CVT100Terminal& term) {
  std::vector<std::string> text, codes;
  for (int r = 0; r < CVT100Terminal::screenRows; ++r) {
    int line = term.GetScreenOrigin() + r;
    text.emplace_back(reinterpret_cast<const char*>(term.GetLineChars(line)), CVT100Terminal::columns);
    std::string code;
    for (int col = 0; col < CVT100Terminal::columns; ++col) {
      WORD a = term.GetLineAttrs(line)[col];
      Cell cell;
      cell.bold = a & VT_ATTR_BOLD;
      cell.underline = a & VT_ATTR_UNDERLINE;
      cell.blink = a & VT_ATTR_BLINK;
      cell.reverse = a & VT_ATTR_REVERSE;
      if (a & VT_ATTR_COLOR) cell.fg = VtForegroundIndex(a);
      code += CellCode(cell);
    }
    codes.push_back(code);
  }
  return ScreenText(text, codes);
}

class Vterm {
 public:
  Vterm() : m_vt(vterm_new(24, 80)) {
    vterm_set_utf8(m_vt, 0);
    m_screen = vterm_obtain_screen(m_vt);
    vterm_screen_reset(m_screen, 1);
  }
  ~Vterm() { vterm_free(m_vt); }
  void Write(const std::string& bytes) { vterm_input_write(m_vt, bytes.data(), bytes.size()); }
  std::string Screen() const {
    std::vector<std::string> text, codes;
    for (int r = 0; r < 24; ++r) {
      std::string t, code;
      for (int col = 0; col < 80; ++col) {
        VTermScreenCell c;
        vterm_screen_get_cell(m_screen, VTermPos{r, col}, &c);
        uint32_t ch = c.chars[0];
        t += ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
        Cell cell;
        cell.bold = c.attrs.bold;
        cell.underline = c.attrs.underline != 0;
        cell.blink = c.attrs.blink;
        cell.reverse = c.attrs.reverse;
        if (!VTERM_COLOR_IS_DEFAULT_FG(&c.fg) && VTERM_COLOR_IS_INDEXED(&c.fg)) cell.fg = c.fg.indexed.idx;
        code += CellCode(cell);
      }
      text.push_back(t);
      codes.push_back(code);
    }
    return ScreenText(text, codes);
  }

 private:
  VTerm* m_vt;
  VTermScreen* m_screen;
};

struct CrossCase {
  const char* name;
  std::string input;
  bool bSame;
};

std::string Lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

TEST(VtermCrossCheckTest, TheCasesOfTheEngine) {
  const std::string x80(80, 'x');
  const CrossCase cases[] = {
      {"lines scroll off the top", Lines(30) + "last", true},
      {"ED 2 with the default region", "one\r\ntwo" CSI "2Jthree", true},
      {"ED 1 and EL 1", "abcdef\r\nghijkl\r\nmnop" CSI "2;3H" CSI "1J" CSI "3;3H" CSI "1K", true},
      {"ED 0 and EL 0", "abcdef\r\nghijkl\r\nmnop" CSI "1;3H" CSI "K" CSI "2;2H" CSI "J", true},
      {"?7 off", CSI "?7l" + std::string(79, 'a') + "bc", true},
      {"a tab at column 75", CSI "1;76H\tX", true},
      {"region 5-10", Lines(12) + CSI "5;10r" CSI "10;1H\nin region", true},
      {"reverse index on row 0", Lines(23) + "end" CSI "H" ESC "M", true},
      {"SGR 31 then 0", "a" CSI "31mbc" CSI "0md", true},
      {"bold, underline, blink, reverse", CSI "1mb" CSI "0;4mu" CSI "0;5mk" CSI "0;7mr" CSI "0;32;1mG", true},
      {"H with empty parameters", CSI "5;10H" CSI "HX" CSI "5;10H" CSI ";HY" CSI "5HZ", true},
      {"ESC # 8", "hello" ESC "#8", true},
      {"a control inside a sequence", "abc" CSI "31m" CSI "1\b0mX", true},
      {"insert and delete lines", Lines(8) + CSI "3;1H" CSI "2L" CSI "6;1H" CSI "M", true},
      {"cursor moves", CSI "10;10HA" CSI "3AB" CSI "5BC" CSI "4CD" CSI "20DE", true},
      {"save and restore", CSI "3;4H" ESC "7" CSI "10;10H" ESC "8X", true},
      {"80 characters then CR LF", x80 + "\r\nnext", true},
      {"the last cell of the screen", CSI "24;80HX", true},
      {"the character after the last cell", CSI "24;80HXY", true},
      {"a cursor move after the last column", x80 + CSI "1Dy", true},
      {"sequences it does not know", "a" CSI ">c" CSI "!p" ESC "]0;t\a" CSI "2 qb", true},
      {"ED 2 inside a region", Lines(20) + CSI "5;10r" CSI "2J", false},
      {"origin mode", CSI "5;10r" CSI "?6h" CSI "2;1HX", false},
      {"a line feed below the region", CSI "1;5r" CSI "8;1Hbelow\nX", false},
      {"the region does not home the cursor", "abc" CSI "5;10rX", false},
      {"character sets", ESC "(0qqq", false},
      {"erasing with a colour set", "abc" CSI "32;1m" CSI "2K", false},
  };
  for (const CrossCase& c : cases) {
    CVT100Terminal ours;
    Feed(ours, c.input);
    Vterm theirs;
    theirs.Write(c.input);
    if (c.bSame) {
      EXPECT_EQ(OurScreen(ours), theirs.Screen()) << c.name << ": " << testsupport::Printable(c.input);
    } else {
      EXPECT_NE(OurScreen(ours), theirs.Screen()) << c.name << " no longer differs; drop it from the list";
    }
  }
}

// Streams of text, colours, cursor moves, erasing and scrolling that avoid the
// known differences, compared after every step. Colours are given only to
// text: libvterm erases and scrolls in with the current colours, the engine
// with plain cells.
std::string RandomStep(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const ops[] = {"",       CSI "K",  CSI "1K", CSI "2K", CSI "J",  CSI "1J",
                                    CSI "2J", CSI "L",  CSI "3L", CSI "M",  CSI "2M", ESC "M",
                                    ESC "D",  ESC "E",  "\r\n",   "\n",     "\t",     CSI "2A",
                                    CSI "3B", CSI "5C", CSI "4D", ESC "7",  ESC "8"};
  static const char* const pens[] = {"",        CSI "1m",    CSI "4m",    CSI "7m",    CSI "5m",
                                     CSI "31m", CSI "32;1m", CSI "35;7m", CSI "33;4m", CSI "1;36m"};
  int row = pick(24) + 1;
  int col = pick(80) + 1;
  std::string at = CSI + std::to_string(row) + ";" + std::to_string(col) + "H";
  std::string s = at + ops[pick(static_cast<int>(sizeof ops / sizeof ops[0]))];
  // Text at a known column, now and then past the right margin; text that
  // wraps (and so may scroll) is plain.
  int n = pick(30);
  const char* pen = pens[pick(static_cast<int>(sizeof pens / sizeof pens[0]))];
  s += at + (col + n > 80 ? "" : pen);
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + pick(26));
  return s + CSI "0m";
}

TEST(VtermCrossCheckTest, RandomStreamsGiveTheSameScreens) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    CVT100Terminal ours;
    Vterm theirs;
    std::string stream;
    for (int step = 0; step < 200; ++step) {
      std::string bytes = RandomStep(rng);
      stream += bytes;
      Feed(ours, bytes);
      theirs.Write(bytes);
      std::string a = OurScreen(ours);
      std::string b = theirs.Screen();
      if (a != b) {
        ADD_FAILURE() << "seed " << seed << " step " << step << " after " << testsupport::Printable(bytes)
                      << "\nours:\n"
                      << a << "libvterm:\n"
                      << b;
        break;
      }
    }
  }
}

#else

constexpr char kNoVterm[] = "libvterm (Debian libvterm-dev) is not installed: the cross-check did not run";
TEST(VtermCrossCheckTest, TheCasesOfTheEngine) { GTEST_SKIP() << kNoVterm; }
TEST(VtermCrossCheckTest, RandomStreamsGiveTheSameScreens) { GTEST_SKIP() << kNoVterm; }

#endif

}  // namespace
