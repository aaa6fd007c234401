// The terminal view: keys as bytes, scrolling back, painting, the mouse
// selection, copy and paste.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Dialog.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/telnet/TelnetWindow.h"

using testsupport::Printable;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

namespace telnettest {
namespace {

class TelnetViewTest : public TelnetWindowTest {
 protected:
  // A window connected to a host that only listens.
  TelnetWindow OpenConnected() {
    // The host accepts one connection and then expects it closed, which happens when the window
    // goes at the end of the test.
    m_host.Accept().ExpectClose();
    m_host.Start();
    TelnetWindow w = Open();
    w.Terminal().m_nPort = m_host.Port();
    w.EnterHost("127.0.0.1");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(WaitConnected(w)) << w.Status();
    return w;
  }
  // Waits for nCount more bytes at the host than nBefore; returns them.
  std::string Arrived(size_t nBefore, size_t nCount) {
    // Pumps messages until enough bytes arrive or 5 seconds pass, then returns everything after
    // nBefore, possibly short or long, so the comparison shows the difference.
    PumpUntil([&] { return m_host.Received().size() >= nBefore + nCount; }, 5000);
    return m_host.Received().substr(nBefore);
  }
  // A cell's top-left pixel in the view.
  CPoint Cell(const TelnetWindow& w, int nRow, int nCol) const {
    // One pixel in from the cell's corner, so the point lands inside the cell; Cell(w, 0, 0) is
    // (1, 1).
    return CPoint(nCol * w.Terminal().m_nCharWidth + 1, nRow * w.Terminal().m_nCharHeight + 1);
  }
  // Down, one move and up are sent synchronously, so the selection is set when Drag returns.
  void Drag(const TelnetWindow& w, CPoint from, CPoint to) const {
    w.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    w.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    w.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }

  ScriptedServer m_host;
};

std::string ClipboardText() {
  std::string text;
  // A sentinel string instead of an empty one, so a test can tell a closed clipboard from empty
  // text.
  if (!OpenClipboard(nullptr)) return "<clipboard closed>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

bool SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // One byte more than the text, so the NUL terminator is copied too.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  bool bOk = SetClipboardData(CF_TEXT, h) != nullptr;
  CloseClipboard();
  return bOk;
}

TEST_F(TelnetViewTest, KeysReachTheHostAsBytes) {
  TelnetWindow w = OpenConnected();
  ASSERT_TRUE(w.Connected());
  struct Row {
    const char* what;
    UINT vk;
    UINT mods;
    const char* text;
    BOOL cursorKeyMode;
    std::string bytes;
  };
  // text is what the key types as UTF-8, bytes what must reach the host: Backspace and Ctrl+H both
  // send 0x7f, Ctrl+F12 types nothing yet sends ESC, arrows switch from CSI to SS3 form in
  // cursor-key mode, a two-byte UTF-8 letter goes as its single byte 0xe9, and a three-byte
  // character with no single-byte form goes as '?'.
  const Row rows[] = {
      {"a letter", 'A', 0, "a", FALSE, "a"},
      {"Enter", VK_RETURN, 0, "\r", FALSE, "\r"},
      {"Tab", VK_TAB, 0, "\t", FALSE, "\t"},
      {"Backspace", VK_BACK, 0, "\b", FALSE, "\x7f"},
      {"Ctrl+H", 'H', MK_CONTROL, "\b", FALSE, "\x7f"},
      {"Ctrl+C", 'C', MK_CONTROL, "\x03", FALSE, "\x03"},
      {"Ctrl+V", 'V', MK_CONTROL, "\x16", FALSE, "\x16"},
      {"Ctrl+Z", 'Z', MK_CONTROL, "\x1a", FALSE, "\x1a"},
      {"Ctrl+F12", VK_F12, MK_CONTROL, "", FALSE, "\x1b"},
      {"Escape", VK_ESCAPE, 0, "\x1b", FALSE, "\x1b"},
      {"Delete", VK_DELETE, 0, "\x7f", FALSE, "\x7f"},
      {"Up", VK_UP, 0, "", FALSE, "\x1b[A"},
      {"Left", VK_LEFT, 0, "", FALSE, "\x1b[D"},
      {"Up in cursor-key mode", VK_UP, 0, "", TRUE, "\x1bOA"},
      {"Right in cursor-key mode", VK_RIGHT, 0, "", TRUE, "\x1bOC"},
      {"Down in cursor-key mode", VK_DOWN, 0, "", TRUE, "\x1bOB"},
      {"an accented letter: its one byte", 'E', 0, "\xc3\xa9", FALSE, "\xe9"},
      {"a character without one: ?", 'E', 0, "\xe2\x82\xac", FALSE, "?"},
  };
  for (const Row& row : rows) {
    // Set on the terminal for each row, so the arrow rows change mode without the host sending it.
    w.Terminal().m_bCursorKeyMode = row.cursorKeyMode;
    size_t nBefore = m_host.Received().size();
    w.Key(row.vk, row.mods, row.text);
    EXPECT_EQ(Printable(Arrived(nBefore, row.bytes.size())), Printable(row.bytes)) << row.what;
  }
  // The wait lets any duplicate sends arrive before the whole stream is compared.
  PumpFor(50);  // nothing more arrives
  EXPECT_EQ(Printable(m_host.Received()),
            Printable("a\r\t\x7f\x7f\x03\x16\x1a\x1b\x1b\x7f\x1b[A\x1b[D\x1bOA\x1bOC\x1bOB\xe9?"))
      << "each key sends its bytes once";
}

TEST_F(TelnetViewTest, CtrlCInterruptsTheHostAndLeavesTheClipboardAlone) {
  TelnetWindow w = OpenConnected();
  ASSERT_TRUE(SetClipboardText("kept"));
  // 15 is the length of "selected text\r\n"; the drag then selects part of screen row 0.
  FeedTerminalChunk(w.Terminal(), "selected text\r\n", 15);
  Drag(w, Cell(w, 0, 0), Cell(w, 0, 8));
  ASSERT_GE(w.Terminal().m_nSelStartLine, 0);
  size_t nBefore = m_host.Received().size();
  w.Key('C', MK_CONTROL, "\x03");
  EXPECT_EQ(Printable(Arrived(nBefore, 1)), "\\x03");
  // The clipboard still holds "kept", so Ctrl+C went to the host as 0x03 and did not copy the
  // selection.
  EXPECT_EQ(ClipboardText(), "kept");
  EXPECT_LT(w.Terminal().m_nSelStartLine, 0) << "typing drops the selection";
}

TEST_F(TelnetViewTest, OutputLeavesAScrolledBackViewAndTypingReturnsToTheBottom) {
  TelnetWindow w = OpenConnected();
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  FeedTerminalChunk(w.Terminal(), lines.data(), lines.size());
  w.view->SendMessage(WM_VSCROLL, SB_PAGEUP);
  w.view->SendMessage(WM_VSCROLL, SB_LINEUP);
  // With 176 as the live first line, page up moves 24 lines and line up 1, giving 176 - 25.
  ASSERT_EQ(w.view->GetFirstDisplayedLine(), 176 - 25);
  EXPECT_EQ(w.view->GetScrollPos(SB_VERT), 176 - 25);
  // The first 7 characters of the line at the top, kept to check that arriving output does not
  // move it.
  const std::string shown(reinterpret_cast<const char*>(w.Terminal().GetLineChars(176 - 25)), 7);

  FeedTerminalChunk(w.Terminal(), "more\r\n", 6);
  const int nFirst = w.view->GetFirstDisplayedLine();
  // One more line scrolls the history by one, so the same text is now at index 176 - 26 and the
  // view followed it.
  EXPECT_EQ(nFirst, 176 - 26) << "the view went up with the history";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.Terminal().GetLineChars(nFirst)), 7), shown)
      << "arriving output leaves the text in view where it is";
  EXPECT_EQ(w.view->GetScrollPos(SB_VERT), nFirst);
  EXPECT_NE(w.Screen().find("|more"), std::string::npos) << w.Screen();

  size_t nBefore = m_host.Received().size();
  w.Key('X', 0, "x");
  // A key returns a scrolled-back view to the live bottom before sending.
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 176);
  EXPECT_EQ(Arrived(nBefore, 1), "x");
  // Page down never goes past the bottom.
  w.view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 176);
  w.view->SendMessage(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 0);
  w.view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500));
  // A thumb position of 500 is clamped to the last valid first line, 176.
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 176);
}

TEST_F(TelnetViewTest, ATwoLineSelectionCopiesWithoutTrailingBlanks) {
  TelnetWindow w = Open();
  const std::string text = "first line   \r\n  second line    \r\nthird\r\n";
  FeedTerminalChunk(w.Terminal(), text.data(), text.size());
  Drag(w, Cell(w, 0, 6), Cell(w, 1, 30));
  EXPECT_EQ(w.Terminal().m_nSelStartLine, 176);
  EXPECT_EQ(w.Terminal().m_nSelStartCol, 6);
  EXPECT_EQ(w.Terminal().m_nSelEndLine, 177);
  EXPECT_EQ(w.Terminal().m_nSelEndCol, 30);
  ASSERT_TRUE(SetClipboardText("old"));
  w.view->CopySelection();
  // From column 6, "first line   " leaves "line   " and its blanks are trimmed; the second line is
  // cut at column 30 and trimmed too; lines are joined by CRLF.
  EXPECT_EQ(Printable(ClipboardText()), Printable("line\r\n  second line"));
  EXPECT_TRUE(script->Shown().empty());

  // Dragged backwards, the same cells; a click alone selects nothing.
  Drag(w, Cell(w, 1, 30), Cell(w, 0, 6));
  EXPECT_EQ(Printable(w.view->GetSelectionText().str()), Printable("line\r\n  second line"));
  // Down and up on the same cell clear the selection, shown by a negative start line.
  Drag(w, Cell(w, 1, 3), Cell(w, 1, 3));
  EXPECT_LT(w.Terminal().m_nSelStartLine, 0);
}

// Pasted lines end as Enter ends them (CR), and characters go as the
// terminal's bytes.
TEST_F(TelnetViewTest, PasteSendsTheTextAsTyped) {
  TelnetWindow w = OpenConnected();
  const std::string text = "echo one\r\necho \"two\"\ttab caf\xc3\xa9 \xe2\x82\xac\r\n";
  // Each CRLF becomes a lone CR, the two-byte letter becomes 0xe9, and the character without a
  // single byte becomes '?'.
  const std::string sent = "echo one\recho \"two\"\ttab caf\xe9 ?\r";
  ASSERT_TRUE(SetClipboardText(text));
  // Scrolled to the top first, so the check below shows that pasting returns the view to the live
  // bottom, 176.
  w.view->SendMessage(WM_VSCROLL, SB_TOP);
  size_t nBefore = m_host.Received().size();
  w.frame->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_EQ(Printable(Arrived(nBefore, sent.size())), Printable(sent));
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 176);

  // Without text on the clipboard the user is told.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  // With the clipboard emptied, PasteText shows one message box and sends nothing.
  w.view->PasteText();
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].strText.str(), "No text in Clipboard.");
}

TEST_F(TelnetViewTest, DraggingAboveTheWindowScrollsBackAndStopsWithTheButton) {
  TelnetWindow w = Open();
  std::string lines;
  // 60 lines push rows into history, so there is somewhere to scroll back to.
  for (int i = 0; i < 60; ++i) lines += "row " + std::to_string(i) + "\r\n";
  FeedTerminalChunk(w.Terminal(), lines.data(), lines.size());
  CPoint start = Cell(w, 5, 2);
  w.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
  // The button comes up while the view scrolls.
  UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    CWnd* pCapture = CWnd::GetCapture();
    if (pCapture) pCapture->PostMessage(WM_LBUTTONUP, 0, 0);
  });
  // static_cast<WORD>(-5) packs a y of -5 into the low-order word of LPARAM, a point just above
  // the view.
  w.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(-5)));
  KillTimer(nullptr, timer);
  int nFirst = w.view->GetFirstDisplayedLine();
  EXPECT_LT(nFirst, 176) << "the view scrolled back";
  EXPECT_EQ(w.Terminal().m_nSelStartLine, nFirst) << "the selection follows to the top line";
  EXPECT_EQ(w.Terminal().m_nSelEndLine, 181);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(TelnetViewTest, ClosingTheWindowEndsADragThatScrolls) {
  TelnetWindow w = Open();
  CPoint start = Cell(w, 20, 2);
  w.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
  // The window goes while the selection scrolls.
  static HWND s_frame;
  s_frame = w.frame->m_hWnd;
  UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ::PostMessage(s_frame, WM_CLOSE, 0, 0);
  });
  w.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(-5)));
  KillTimer(nullptr, timer);
  // The close posted during the scrolling drag must end the drag loop and destroy the frame,
  // leaving no windows.
  EXPECT_FALSE(::IsWindow(s_frame));
  EXPECT_EQ(WindowCount(), 0);
}

// The colour rules, read back from a painting: the background of a blank
// cell of each kind.
TEST_F(TelnetViewTest, CellsArePaintedByTheirRendition) {
  TelnetWindow w = Open();
  CVT100Terminal& term = w.Terminal();
  // Black text on a white background, so the plain cell paints white and a reversed one black.
  term.SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
  // Two blanks of each rendition, then plain text.
  const std::string text = CSI "m  " CSI "7m  " CSI "0;41m  " CSI "0;31;7m  " CSI "0;1m  " CSI "0;5m  " CSI
                               "0;1;7m  " CSI "0;33;44;7m  " CSI "0m  \r\nselected\r\n";
  FeedTerminalChunk(term, text.data(), text.size());
  Drag(w, Cell(w, 1, 0), Cell(w, 1, 3));
  struct Row {
    const char* what;
    int nCol;
    COLORREF crBack;
  };
  const Row rows[] = {
      {"plain", 0, RGB(255, 255, 255)},
      {"reverse: the text colour behind", 2, RGB(0, 0, 0)},
      {"SGR 41: red behind", 4, RGB(255, 0, 0)},
      {"red text reversed: red behind", 6, RGB(255, 0, 0)},
      {"bold: the highlight", 8, GetSysColor(COLOR_HIGHLIGHT)},
      {"blink: shown reversed", 10, RGB(0, 0, 0)},
      {"bold reversed: the highlight text colour behind", 12, GetSysColor(COLOR_HIGHLIGHTTEXT)},
      {"yellow on blue reversed: yellow behind", 14, RGB(255, 255, 0)},
  };
  CClientDC screen(w.view);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  // The bitmap covers 80 by 24 cells, and OnDraw paints into the memory DC so pixels can be read
  // back.
  const int nWidth = 80 * term.m_nCharWidth, nHeight = 24 * term.m_nCharHeight;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, nWidth, nHeight));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  w.view->OnDraw(&dc);
  for (const Row& row : rows) {
    CPoint p = Cell(w, 0, row.nCol);
    EXPECT_EQ(dc.GetPixel(p.x, p.y), row.crBack) << row.what;
  }
  CPoint sel = Cell(w, 1, 1);
  EXPECT_EQ(dc.GetPixel(sel.x, sel.y), GetSysColor(COLOR_HIGHLIGHT)) << "selected";
  CPoint after = Cell(w, 1, 6);
  // Column 6 lies past the selection, which ends at column 3, so it paints plain white.
  EXPECT_EQ(dc.GetPixel(after.x, after.y), RGB(255, 255, 255)) << "past the selection";
  dc.SelectObject(pOld);

  // Only when the environment variable is set: extra coloured text is fed, the window maximised,
  // and an image saved under that directory.
  if (const char* dir = std::getenv("TELNET_SCREENSHOT_DIR")) {
    const std::string more = CSI "1;1H" CSI "0;32mgreen " CSI "0;33;44myellow on blue" CSI "0m " CSI
                                 "7mreverse" CSI "0m " CSI "4munderline" CSI "0m plain\r\n";
    FeedTerminalChunk(term, more.data(), more.size());
    w.frame->MDIMaximize();
    testsupport::PumpUntilWindow([&] { return w.frame->IsZoomed() != FALSE; });
    AfxSaveWindowImage(m_pMain->m_hWnd, (std::string(dir) + "/telnet-screen.png").c_str());
  }
}

// The fit makes the font fill the window with 24 rows of 80 columns, but
// never lower than the font chosen: a window too low for 24 rows of it shows
// fewer rows, and the host is told the new size.
TEST_F(TelnetViewTest, TheFontFillsTheWindowButAWindowTooLowShowsFewerRows) {
  // The host asks DO NAWS and then expects 12 bytes (IAC WILL NAWS, 3, plus the 9-byte size) and
  // later 9 more (the size after the window shrinks) before the close.
  m_host.Accept().Send("\xff\xfd\x1f").ExpectBytes(12).ExpectBytes(9).ExpectClose();
  m_host.Start();
  TelnetWindow w = Open();
  ASSERT_TRUE(w.Terminal().m_bFit24x80);
  int nChosen = 0;
  {
    CClientDC dc(w.view);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&w.Terminal().m_lfChosen));
    CFont* pOld = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(pOld);
    // The chosen font's line height in pixels, the lower bound that fitting may not go below.
    nChosen = tm.tmHeight + tm.tmExternalLeading;
  }
  ASSERT_GT(nChosen, 0);
  for (CSize frame : {CSize(700, 560), CSize(980, 700)}) {
    w.frame->MoveWindow(0, 0, frame.cx, frame.cy);
    CRect client;
    // The font is fitted once the view has its new size.
    testsupport::PumpUntilWindow([&] {
      w.view->GetClientRect(&client);
      const int cw = w.Terminal().m_nCharWidth, ch = w.Terminal().m_nCharHeight;
      // The fit counts as done when 24 rows fit with under 48 pixels left over (2 per row) and the
      // width is within 80 pixels of 80 columns (1 per column).
      return 24 * ch <= client.Height() && client.Height() - 24 * ch < 2 * 24 &&
             std::abs(client.Width() - 80 * cw) <= 80;
    });
    const int cw = w.Terminal().m_nCharWidth, ch = w.Terminal().m_nCharHeight;
    ASSERT_GE(client.Height(), 24 * nChosen) << "the frame is high enough";
    EXPECT_EQ(w.view->GetVisibleRows(), 24);
    EXPECT_EQ(w.Terminal().GetScreenRows(), 24);
    EXPECT_GE(ch, nChosen);
    EXPECT_LE(24 * ch, client.Height()) << frame.cx << "x" << frame.cy;
    EXPECT_LT(client.Height() - 24 * ch, 2 * 24) << frame.cx << "x" << frame.cy;
    EXPECT_LE(std::abs(client.Width() - 80 * cw), 80) << frame.cx << "x" << frame.cy;
  }

  w.Terminal().m_nPort = m_host.Port();
  w.EnterHost("127.0.0.1");
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  // The first 12 bytes, the answer to DO NAWS, are in before the resize, so the next 9 can only be
  // the new size.
  ASSERT_TRUE(PumpUntil([&] { return m_host.Received().size() >= 12; }, 5000)) << m_host.Report();
  FeedTerminalChunk(w.Terminal(), "first\r\nsecond\r\n$ ", 17);
  w.frame->MoveWindow(0, 0, 520, 300);
  CRect client;
  testsupport::PumpUntilWindow([&] {
    w.view->GetClientRect(&client);
    // The rows shown are the client height divided by the chosen line height, rounded down, and
    // must be fewer than 24.
    return client.Height() / nChosen < 24 && w.view->GetVisibleRows() == client.Height() / nChosen;
  });
  const int nRows = client.Height() / nChosen;
  ASSERT_LT(nRows, 24);
  EXPECT_EQ(w.Terminal().m_nCharHeight, nChosen) << "the font keeps its height";
  EXPECT_EQ(w.view->GetVisibleRows(), nRows);
  EXPECT_EQ(w.Terminal().GetScreenRows(), nRows);
  EXPECT_TRUE(w.view->IsLive());
  // The prompt "$ " dumps as "|$" with its blank trimmed and must be the last line shown.
  EXPECT_EQ(w.Screen().substr(w.Screen().find("|$")), "|$\n") << "the prompt stays in view";
  ASSERT_TRUE(PumpUntil([&] { return m_host.Received().size() >= 21; }, 5000)) << m_host.Report();
  EXPECT_EQ(Printable(m_host.Received().substr(12)),
            Printable(std::string("\xff\xfa\x1f\x00\x50\x00", 6) + static_cast<char>(nRows) + "\xff\xf0"));
}

TEST_F(TelnetViewTest, WithoutFittingTheViewShowsAsManyRowsAsFit) {
  // Turning Is24x80 off in the test's profile disables fitting the font to 24x80.
  m_profile->Write("Is24x80", "0");
  TelnetWindow w = Open();
  ASSERT_FALSE(w.Terminal().m_bFit24x80);
  CRect client;
  w.view->GetClientRect(&client);
  w.frame->MDIMaximize();
  testsupport::PumpUntilWindow([&] {
    w.view->GetClientRect(&client);
    return w.view->GetVisibleRows() == client.Height() / w.Terminal().m_nCharHeight;
  });
  w.view->GetClientRect(&client);
  int nRows = client.Height() / w.Terminal().m_nCharHeight;
  ASSERT_GT(nRows, 24) << "the main window is tall enough";
  EXPECT_EQ(w.view->GetVisibleRows(), nRows);
  EXPECT_TRUE(w.view->IsLive());
  // The live first line is the last nRows of the 200 buffer lines.
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 200 - nRows);
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "r" + std::to_string(i) + "\r\n";
  FeedTerminalChunk(w.Terminal(), lines.data(), lines.size());
  // The whole view paints, history rows above the screen included.
  CClientDC screen(w.view);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  // The whole client area is painted, including rows above the 24-line screen that come from
  // history.
  w.view->OnDraw(&dc);
  dc.SelectObject(pOld);
  w.view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  // On the live bottom, page down leaves the first displayed line where it is.
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 200 - nRows) << "never past the bottom";
}

}  // namespace
}  // namespace telnettest
