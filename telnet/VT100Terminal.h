#pragma once
// CVT100Terminal: the VT100 terminal engine of a Telnet window. It turns the
// data bytes of a connection into characters on an 80-column screen of 24
// rows (fewer when the window is too small for them) with a scroll-back
// history, interpreting the C0 and C1 controls, the escape sequences and the
// control sequences a VT100 host sends. It has no window code: the view that
// paints it is reached only through CTerminalDisplay (TerminalDisplay.h), so
// the engine runs and is tested headless.
//
// The buffer. 200 lines of 80 cells; each cell holds a character byte, an
// attribute (VT_ATTR_* below) and a selection mark. The screen is always the
// last R lines (GetScreenOrigin() == 200 - R, 176 with the usual 24 rows); the
// lines above it are the history, filled as text scrolls off the top of a
// scrolling region that starts at row 0. GetLineChars and GetLineAttrs give
// one line's 80 cells; their pointers stay valid until the next PutByte,
// NewLine or SetScreenRows (scrolling rearranges lines). The selection marks
// are one block of 200 x 80 bytes, cell (line, column) at line x 80 + column;
// they belong to the view's mouse selection and do not move when the text
// scrolls.
//
// Feeding. The Telnet client gives every data byte to PutByte, in order, then
// calls UpdateCaret once per received chunk. Everything the parser needs
// lives in the engine, so the same bytes give the same screen however they
// are split into chunks; a sequence split between chunks is completed by the
// next one. Every escape sequence, control sequence and control string
// (DCS, OSC, SOS, PM, APC) is read to its end, and what the engine does not
// implement is ignored. Values outside the screen are limited to it; nothing
// is ever written outside the buffer, whatever the bytes or the view's V.
//
// Wrapping at the right margin is deferred as on a VT100: the 80th character
// of a row leaves the cursor on the last column with the last-column flag
// set, and the row ends only when the next printable character arrives. So a
// host line of exactly 80 characters followed by CR LF takes one row, and a
// character in the last cell of the screen does not scroll it.
//
// V, the number of rows the view shows, is the view's own: a cursor address
// (ESC [ H), ESC [ J and ESC # 8 reach at most min(V, R) rows, and every row
// and scrolling region is held to the R screen rows. The view sets R with
// SetScreenRows (24, or V when fewer rows fit), and the client tells the host
// (NAWS).
//
// The view sets m_pView and the cell size (m_nCharWidth, m_nCharHeight) after
// measuring m_font, paints from GetLineChars, GetLineAttrs and the selection
// marks, keeps its mouse selection in the marks and m_nSel*, and calls
// UpdateCaret after it scrolls, gets the focus or changes the font. It reads
// m_bCursorKeyMode for the arrow keys, and the dialogs read and set m_nPort,
// m_bAutoWrap, the colours (SetColors) and the font (m_lfChosen).
//
// Settings. Construction reads the [Telnet] keys of the profile file
// (g_ProfileFile): AutoWrap, Is24x80, TextColor, BackgroundColor, FontLog and
// FontFace; destruction writes them back. The font written is the one chosen
// (m_lfChosen), not the size the view fitted to its window. Without a profile
// file (an empty g_ProfileFile, as in tools) the defaults are used and
// nothing is written.
//
// Single thread: every operation runs inside a window message.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiObject.h"

class CTerminalDisplay;

// A cell attribute. The low byte holds the renditions and the colour flag;
// the high byte holds the colour indexes into AnsiColorTable, foreground in
// bits 8-10 and background in bits 11-13, and is 0 unless VT_ATTR_COLOR is
// set. Renditions and colours are set independently: ESC [ 32 ; 1 m is
// green and bold, ESC [ 1 ; 34 m blue and bold.
enum : WORD {
  VT_ATTR_BOLD = 0x01,       // SGR 1
  VT_ATTR_UNDERLINE = 0x02,  // SGR 4
  VT_ATTR_BLINK = 0x04,      // SGR 5
  VT_ATTR_INVISIBLE = 0x10,  // SGR 8
  VT_ATTR_REVERSE = 0x40,    // SGR 7
  VT_ATTR_COLOR = 0x80,      // an SGR colour was given: the indexes apply
  VT_ATTR_RENDITIONS = VT_ATTR_BOLD | VT_ATTR_UNDERLINE | VT_ATTR_BLINK | VT_ATTR_INVISIBLE | VT_ATTR_REVERSE,
};
inline int VtForegroundIndex(WORD attr) { return (attr >> 8) & 7; }
inline int VtBackgroundIndex(WORD attr) { return (attr >> 11) & 7; }
inline WORD VtColorAttr(int fg, int bg) {
  return static_cast<WORD>(VT_ATTR_COLOR | ((fg & 7) << 8) | ((bg & 7) << 11));
}

// The eight SGR colours: black, red, green, yellow, blue, magenta, cyan,
// white.
extern const COLORREF AnsiColorTable[8];

class CVT100Terminal {
 public:
  enum : int {
    columns = 80,
    bufferLines = 200,
    screenRows = 24,  // R at most, and as long as the view has room
    maxParameters = 20,
  };

  // Initial values, the [Telnet] settings, the font and the background brush,
  // and a blank buffer.
  CVT100Terminal();
  // Writes the [Telnet] settings.
  ~CVT100Terminal();
  CVT100Terminal(const CVT100Terminal&) = delete;
  CVT100Terminal& operator=(const CVT100Terminal&) = delete;

  // Feeds one data byte: a control, part of a sequence, or a character to
  // print. The only way text enters the screen.
  void PutByte(BYTE ch);
  // Shows the caret at the cursor when the view is live and the cursor's line
  // is in view; hides it otherwise. Without a view it does nothing.
  void UpdateCaret();
  // Ends any sequence in progress and starts a new line (CR LF); the window
  // calls it when a connection ends.
  void NewLine();
  // Drops the selection (when there is one): marks zeroed, start line -1, and
  // with bRedraw the whole view invalidated.
  void ClearSelection(BOOL bRedraw);
  // Tab stops at columns 8, 16, ..., 72 and no others.
  void ResetTabs();
  // R, the rows of the screen (1..24; the view gives min(V, 24)). Fewer rows
  // push the rows above the cursor into the history (the rows below it go);
  // more rows take lines back from the history, or add blank rows below when
  // it has none. The scrolling region becomes the whole screen.
  void SetScreenRows(int nRows);
  int GetScreenRows() const { return m_nRows; }
  // New text and background colours; the background brush is made again.
  void SetColors(COLORREF crText, COLORREF crBack);

  // The buffer (see above). nLine is 0..199.
  const BYTE* GetLineChars(int nLine) const;
  const WORD* GetLineAttrs(int nLine) const;
  BYTE* GetSelectionMarks() { return m_pSelection.get(); }
  int GetScreenOrigin() const { return m_nScreenOrigin; }
  // The first buffer line holding text; printing the whole buffer starts here.
  int GetFirstUsedLine() const { return m_nFirstUsedLine; }
  int GetCursorColumn() const { return m_nCursorCol; }
  int GetCursorRow() const { return m_nCursorRow; }
  // The attribute given to the next printed character.
  WORD GetAttribute() const { return m_attribute; }
  // The last-column flag: the cursor is on the last column after printing
  // there, and the next printable character starts a new row.
  BOOL IsAtLastColumn() const { return m_bLastColumn; }
  int GetRegionTop() const { return m_nRegionTop; }
  int GetRegionBottom() const { return m_nRegionBottom; }
  BOOL IsTabStop(int nColumn) const { return nColumn >= 0 && nColumn < columns && m_tabStops[nColumn]; }

  // Fields the view and the dialogs read and set.
  CTerminalDisplay* m_pView = nullptr;  // not owned; null: headless
  int m_nPort = 23;                     // TCP port of the next connection; not stored
  BOOL m_bCaretShown = TRUE;
  BOOL m_bAutoWrap = TRUE;        // DEC mode 7, [Telnet] AutoWrap
  BOOL m_bInsertMode = FALSE;     // ANSI mode 4; recorded only
  BOOL m_bOriginMode = FALSE;     // DEC mode 6
  BOOL m_bAnsiMode = TRUE;        // DEC mode 2; recorded only
  BOOL m_bCursorKeyMode = FALSE;  // DEC mode 1: arrows send ESC O x
  BOOL m_bFit24x80 = TRUE;        // [Telnet] Is24x80
  CFont m_font;                   // the font in use (the view may fit it to the window)
  LOGFONT m_lfChosen{};           // the font chosen: [Telnet] FontLog and FontFace
  COLORREF m_crText = 0;          // [Telnet] TextColor
  COLORREF m_crBack = 0;          // [Telnet] BackgroundColor
  CBrush m_brBack;                // solid, m_crBack
  int m_nCharWidth = 8;           // cell size in pixels, set by the view
  int m_nCharHeight = 16;
  // The selection in buffer lines; start line -1 when there is none.
  int m_nSelStartLine = -1;
  int m_nSelStartCol = 0;
  int m_nSelEndLine = 0;
  int m_nSelEndCol = 0;

 private:
  enum class Scroll { Up, Down };
  // Text; after ESC; after ESC and intermediates; a control sequence; a
  // control string (DCS, OSC, SOS, PM, APC) until its terminator.
  enum class Parser { Text, Escape, Intermediate, Control, String };
  using CsiHandler = void (CVT100Terminal::*)();

  void LoadSettings();
  void SaveSettings();
  void CreateDefaultFont();

  void PutChar(BYTE ch);
  void DoControl(BYTE ch);
  void DoEscape(BYTE ch);
  void DoCsi(BYTE final);
  void PutControlByte(BYTE ch);
  void PutStringByte(BYTE ch);
  void ResetParameters();
  void StoreParameter();

  // Control-sequence finals.
  void CsiCursorUp();
  void CsiCursorDown();
  void CsiCursorForward();
  void CsiCursorBack();
  void CsiCursorPosition();
  void CsiEraseDisplay();
  void CsiEraseLine();
  void CsiInsertLines();
  void CsiDeleteLines();
  void CsiClearTabs();
  void CsiSetMode();
  void CsiResetMode();
  void CsiRendition();
  void CsiScrollRegion();
  void SetModes(BOOL bSet);
  static const std::array<CsiHandler, 128>& CsiTable();

  void LineFeed();
  void CarriageReturn();
  void ReverseIndex();
  void ScreenAlignment();
  // Moves buffer lines within the span that ends at the region bottom (see
  // the .cpp); lines that enter are blank.
  void ScrollLines(int nStartLine, int nCount, Scroll dir);
  // Blanks the cells from (row1, column1) to (row2, column2) in reading
  // order, screen rows; limited to the screen.
  void EraseRange(int nCol1, int nRow1, int nCol2, int nRow2);
  void BlankLine(int nLine);
  // V limited to the buffer, and the rows a host may address by it.
  int VisibleRows() const;
  int AddressableRows() const;
  int Parameter(int nIndex) const { return nIndex < m_nParamCount ? m_params[nIndex] : -1; }
  void InvalidateLine(int nLine);
  void InvalidateAll();

  BYTE* CharsAt(int nLine) { return m_pChars.get() + m_lineMap[nLine] * columns; }
  WORD* AttrsAt(int nLine) { return m_pAttrs.get() + m_lineMap[nLine] * columns; }

  WORD m_attribute = 0;
  WORD m_savedAttribute = 0;
  int m_nSavedCol = 0;
  int m_nSavedRow = 0;
  int m_nForeground = 7;
  int m_nBackground = 0;
  // The colours SGR 0 returns to: the ones nearest the user's colours.
  int m_nDefaultForeground = 7;
  int m_nDefaultBackground = 0;

  // The cells, by storage line; m_lineMap gives the storage line of each
  // buffer line, so scrolling moves indexes rather than cells.
  std::unique_ptr<BYTE[]> m_pChars;
  std::unique_ptr<WORD[]> m_pAttrs;
  std::unique_ptr<BYTE[]> m_pSelection;
  std::array<BYTE, bufferLines> m_lineMap{};

  int m_nCursorCol = 0;
  int m_nCursorRow = 0;
  BOOL m_bLastColumn = FALSE;
  int m_nRows = screenRows;
  int m_nScreenOrigin = bufferLines - screenRows;
  int m_nRegionTop = 0;
  int m_nRegionBottom = screenRows - 1;
  int m_nFirstUsedLine = bufferLines - screenRows;

  Parser m_state = Parser::Text;
  int m_nIntermediate = -1;
  // A control string has just seen ESC (ESC \ ends it).
  BOOL m_bStringEscape = FALSE;
  int m_nAccumulator = 0;
  int m_nParamCount = 0;
  std::array<int, maxParameters> m_params{};
  std::array<BYTE, maxParameters> m_private{};
  // The parameter carries sub-parameters (38:5:226); SGR ignores it.
  std::array<BYTE, maxParameters> m_subParams{};
  // Digits now belong to a sub-parameter.
  BOOL m_bInSubParameter = FALSE;
  // A private marker other than '?' or an intermediate byte: the sequence is
  // none of ours and is ignored at its final byte.
  BOOL m_bForeign = FALSE;
  BOOL m_bCsiIntermediate = FALSE;
  std::array<BYTE, columns> m_tabStops{};
};
