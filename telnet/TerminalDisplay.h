#pragma once
// CTerminalDisplay: everything the VT100 engine (CVT100Terminal) asks of the
// window that shows it. The Telnet view implements it and hands itself to the
// engine (CVT100Terminal::m_pView); tests and tools implement it with fakes or
// leave the engine without one, and the engine then runs headless.
//
// Coordinates. The engine keeps 200 buffer lines of 80 columns. Its screen,
// the R rows a host addresses (24, fewer in a window too low for them), is
// always the last R lines (176-199 with 24 rows,
// CVT100Terminal::GetScreenOrigin()); everything above is history. The view
// shows V consecutive buffer lines starting at its first displayed line, which
// it moves on its own when the user scrolls: the engine never moves it, and
// output that arrives while the user reads the history goes to the screen
// lines, not to the lines in view. "Live" means the view shows the bottom of
// the buffer: first displayed line == 200 - V.
//
// Every call is made on the user-interface thread from inside the engine's
// operations (CVT100Terminal::PutByte, UpdateCaret, ClearSelection, NewLine);
// none may call back into the engine's parser. The engine never owns the
// display.

class CTerminalDisplay {
 public:
  // V: the number of buffer lines the view shows (24 while the fit option is
  // on and the window is high enough). The engine limits it to 1..200 and
  // addresses at most its R screen rows whatever it is.
  virtual int GetVisibleRows() = 0;
  // The buffer line shown at the top of the view (0..200 - V).
  virtual int GetFirstLine() = 0;

  // Buffer line nLine (0..199) changed: invalidate, without erasing, the strip
  // of the view that shows it (x 0 to 80 x character width, one character
  // height high); nothing when that line is not in view. Called once per
  // printed character, so it must be cheap.
  virtual void InvalidateLine(int nLine) = 0;
  // Lines moved or several changed (scrolling, erasing, ESC # 8, clearing the
  // selection): invalidate the whole view without erasing.
  virtual void InvalidateAll() = 0;

  // nCount lines left the top of the screen for the history, and every line
  // above them moved up by as many lines (the oldest fell out). A view that
  // shows the history moves its first line up as well, so that the user
  // keeps reading the same text. The default does nothing.
  virtual void HistoryScrolled(int nCount) { static_cast<void>(nCount); }

  // The caret. The engine keeps whether it is shown (m_bCaretShown) and calls
  // these only on a change of state, so they need not nest: ShowCaret after a
  // HideCaret (or at the start, when the view has just created its caret),
  // HideCaret after a ShowCaret. SetCaretPos takes view pixels: column x
  // character width, (buffer line - first displayed line) x character height.
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;
  virtual void SetCaretPos(int x, int y) = 0;

 protected:
  ~CTerminalDisplay() = default;
};
