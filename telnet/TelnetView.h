#pragma once
// CTelnetView: the terminal of a Telnet window. It owns the VT100 engine
// (CVT100Terminal) and shows V of its 200 buffer lines through a vertical
// scroll bar, turns keys into bytes for the frame's client, selects text
// with the mouse, copies and pastes through the clipboard, prints the
// screen, the selection or the whole buffer, and with the fit option scales
// its font so that 24 rows of 80 columns fill the window.
//
// The font never gets lower than the one chosen ([Telnet] FontLog): a window
// too low for 24 rows of it shows fewer rows, the engine's screen has as many
// (SetScreenRows) and the host is told (NAWS). With the fit option off the
// view shows as many rows as fit, the screen at most 24 of them.
//
// The view keeps its own first displayed line: the engine writes to its
// screen at the bottom of the buffer whatever the user looks at, and
// while the user reads the history the text in view stays where it is as
// output arrives (the first line moves up with the history). Typing or
// pasting returns to the bottom first.
//
// Painting draws each row in runs of equal look: the terminal colours for
// plain text, the SGR colours for coloured text, the highlight colours for
// bold, underlined and selected text, the terminal colours swapped for
// reverse, blinking and invisible text. The font never changes.

#include <string>
#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/ui/View.h"
#include "shell/Services.h"
#include "telnet/TerminalDisplay.h"
#include "telnet/VT100Terminal.h"

class CTelnetMDIChildWnd;

class CTelnetView : public CView, public CTerminalDisplay {
  DECLARE_DYNCREATE(CTelnetView)

 public:
  // What the print range dialog chose.
  enum PrintRange : int { printScreen = 0, printSelection = 1, printBuffer = 2 };

  CTelnetView();
  ~CTelnetView() override;

  CVT100Terminal& GetTerminal() { return m_terminal; }
  const CVT100Terminal& GetTerminal() const { return m_terminal; }
  CTelnetMDIChildWnd* GetTelnetFrame() const { return m_pFrame; }
  int GetFirstDisplayedLine() const { return m_nFirstLine; }
  // The view shows the bottom of the buffer (where the screen is).
  BOOL IsLive() const { return m_nFirstLine == CVT100Terminal::bufferLines - m_nVisibleRows; }

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  // Ctrl with O, P, S, C, V, X, Z or F12 sends its control byte and goes no
  // further (the frame's accelerators never see it).
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // A telnet: link: the host goes into the host field and is entered; the
  // link's port serves that connection only. Null does nothing.
  void ConnectTo(const CTelnetTarget* pTarget);
  // New terminal colours; the view is repainted.
  void SetColors(COLORREF crText, COLORREF crBack);
  // A new terminal font; the cell is measured again and the caret made anew.
  // Nothing changes when the font cannot be made.
  void ApplyFont(const LOGFONT& lf);
  // The Edit menu's Copy and Paste for the terminal (the frame routes them).
  void CopySelection();
  void PasteText();
  // The selection as Copy puts it on the clipboard: each line's selected
  // cells without trailing blanks, lines joined by CR LF.
  CString GetSelectionText() const;
  // Scrolls to the bottom of the buffer, as SB_BOTTOM.
  void ScrollToBottom();

  // Printing (the Print command): the print dialog, then the print range
  // dialog; lines of 80 characters in the terminal's face at 10 points.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  // The first and last marked cells; FALSE when no cell is marked.
  BOOL FindSelectionBounds(int& nFirstLine, int& nFirstCol, int& nLastLine, int& nLastCol);

  // CTerminalDisplay.
  int GetVisibleRows() override { return m_nVisibleRows; }
  int GetFirstLine() override { return m_nFirstLine; }
  void InvalidateLine(int nLine) override;
  void InvalidateAll() override;
  // A view that shows the history keeps its text in place.
  void HistoryScrolled(int nCount) override;
  void ShowCaret() override;
  void HideCaret() override;
  void SetCaretPos(int x, int y) override;

  // The last WM_SIZE type of the frame (the frame sets it).
  UINT m_nSizeType = 0;
  // Set by the print range dialog.
  int m_nPrintRange = printScreen;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnTelnetPrint();
  afx_msg void OnChangeColor();
  afx_msg void OnOtherSetting();

  DECLARE_MESSAGE_MAP()

 private:
  // Sends bytes typed or pasted through the frame's client, when connected.
  void SendBytes(const BYTE* pBytes, int nCount);
  // Measures the terminal font's cell on pDC (the font selected).
  void MeasureCell(CDC* pDC);
  void MakeCaret();
  void ScrollTo(int nLine);
  int ClampFirstLine(int nLine) const;
  void SetVisibleRows(int nRows);
  void FitFont(int cx, int cy);
  // The paint value of a cell: its attribute, or bold for a selected cell.
  void FillPaintBuffer();
  void DrawRow(CDC* pDC, int nRow, int nFirstCol, int nLastCol);
  // The mouse drag: extends the selection to point, scrolling while the
  // pointer is above or below the text.
  void ExtendSelection(CPoint point);
  void AutoScroll(BOOL bUp, CPoint point);
  void MarkSelection(int nStartLine, int nStartCol, int nEndLine, int nEndCol);
  // The terminal font at 10 points in the printing mapping (1/1440 inch).
  void PreparePrinterDC(CDC* pDC, CFont& font);

  CTelnetMDIChildWnd* m_pFrame = nullptr;
  CVT100Terminal m_terminal;
  BOOL m_bSelecting = FALSE;
  int m_nAnchorLine = 0;
  int m_nAnchorCol = 0;
  // The paint value of each visible cell, V x 80, rebuilt at each paint.
  std::vector<WORD> m_paintBuffer;
  BOOL m_bFontChanged = TRUE;
  // Printing.
  int m_nLineHeight = 0;
  int m_nLinesPerPage = 1;
  int m_nPrintFirst = 0;
  int m_nPrintLast = -1;
  int m_nPrintCurrent = 0;
  int m_nPrintFirstCol = 0;
  int m_nPrintLastCol = CVT100Terminal::columns - 1;
  // A selection drag is above (or below) the window.
  BOOL m_bAutoScrollUp = FALSE;
  BOOL m_bAutoScrollDown = FALSE;
  BOOL m_bAutoScrollTick = FALSE;
  BOOL m_bTrueType = FALSE;
  int m_nVisibleRows = CVT100Terminal::screenRows;
  int m_nFirstLine = CVT100Terminal::bufferLines - CVT100Terminal::screenRows;
  // The caret exists (this view made it and has not destroyed it).
  BOOL m_bHaveCaret = FALSE;
  // The first bytes of a typed character's UTF-8 sequence.
  std::string m_strTypedSequence;
};
