#pragma once
// Shared pieces of the Telnet tests: a display that records what the engine
// asks of it, readable screen dumps, and a profile file of its own.

#include <memory>
#include <set>
#include <string>

#include "telnet/TerminalDisplay.h"
#include "telnet/VT100Terminal.h"
#include "tests/support/Fixtures.h"

namespace telnettest {

#define ESC "\x1b"
#define CSI "\x1b["

// Records the engine's calls; V and the first displayed line are set by the
// test (live at 24 rows to begin with).
class FakeDisplay : public CTerminalDisplay {
 public:
  int GetVisibleRows() override { return rows; }
  int GetFirstLine() override { return firstLine; }
  void InvalidateLine(int nLine) override { invalidated.insert(nLine); }
  void InvalidateAll() override { ++invalidatedAll; }
  void ShowCaret() override {
    ++shows;
    caretVisible = true;
  }
  void HideCaret() override {
    ++hides;
    caretVisible = false;
  }
  void SetCaretPos(int x, int y) override {
    caretX = x;
    caretY = y;
  }
  void Forget() {
    invalidated.clear();
    invalidatedAll = 0;
  }

  int rows = 24;
  int firstLine = 176;
  std::set<int> invalidated;
  int invalidatedAll = 0;
  int shows = 0;
  int hides = 0;
  bool caretVisible = true;
  int caretX = -1;
  int caretY = -1;
};

// One letter per cell for a dump: '.' plain; the foreground digit for a colour
// alone; b u k i r for bold, underline, blink, invisible, reverse alone, the
// capital when a colour comes with it; '*' for any other mix.
char AttrLetter(WORD attr);

// The non-blank lines from nFirst to 199, each "<row>|<text without trailing
// blanks>", rows counted from the screen origin (history rows negative);
// a line with attributes is followed by "<row>:<letters without trailing
// dots>". Lines end in '\n'.
std::string Dump(const CVT100Terminal& term,
                 int nFirst = CVT100Terminal::bufferLines - CVT100Terminal::screenRows);
// The dump from the first buffer line.
std::string DumpAll(const CVT100Terminal& term);
std::string Cursor(const CVT100Terminal& term);

void Feed(CVT100Terminal& term, const std::string& bytes);

// Points g_ProfileFile at a file in a directory of its own for the life of
// the object, and back to empty afterwards.
class ProfileScope {
 public:
  ProfileScope();
  ~ProfileScope();
  const std::string& Path() const { return m_path; }
  void Write(const char* pszKey, const char* pszValue);
  std::string Read(const char* pszKey) const;

 private:
  testsupport::TempDir m_dir;
  std::string m_path;
};

}  // namespace telnettest
