/*
 * Shows a CVT100Terminal's buffer in a window and turns the user's input into bytes for the
 * connection. The view owns m_terminal and reaches the socket only through m_pFrame, which
 * OnInitialUpdate registers with and OnDestroy detaches from; each send is dropped while no client
 * is connected. m_nFirstLine (the buffer line at the top of the window) and m_nVisibleRows decide
 * what is painted, scrolled, hit-tested and selected; the bottom position, kLines -
 * m_nVisibleRows, is the live one that follows the host's output. Painting goes through a
 * per-paint buffer of colour values, font fitting resizes the cell and the row count, and mouse
 * drags mark a selection in the terminal that Copy reads back as CF_TEXT.
 */
#include "telnet/TelnetView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Caret.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/MessageBox.h"
#include "shell/SuiteAppBase.h"
#include "telnet/CellText.h"
#include "telnet/TelnetDialogs.h"
#include "telnet/TelnetMDIChildWnd.h"
#include "telnet/TelnetStrings.h"

namespace {

constexpr int kColumns = CVT100Terminal::columns;
// Lines of the whole buffer, history included; m_nFirstLine counts from its top, so its range is 0
// to kLines - m_nVisibleRows.
constexpr int kLines = CVT100Terminal::bufferLines;
// The one timer id OnTimer handles itself; every other id goes on to CView.
constexpr UINT_PTR kAutoScrollTimer = 1;
// How often a drag outside the window scrolls one more line.
constexpr UINT kAutoScrollMs = 50;

// Ctrl with these keys sends the control byte at once, before the frame's
// accelerators (Ctrl+C is the interrupt character, not Copy).
struct CtrlKey {
  UINT nVirtKey;
  BYTE byte;
};
// Each byte is the letter's code minus 64: 'C' is 67, so Ctrl+C sends 3, and 'Z' gives 26;
// Ctrl+F12 sends 27, ESC.
constexpr CtrlKey kCtrlKeys[] = {{'O', 15}, {'P', 16}, {'S', 19}, {'C', 3},
                                 {'V', 22}, {'X', 24}, {'Z', 26}, {VK_F12, 27}};

// The last byte of the sequence an arrow key sends.
struct ArrowKey {
  UINT nVirtKey;
  char final;
};
// OnKeyDown sends ESC, then '[' (or 'O' in cursor key mode), then this byte: with the mode off, Up
// sends ESC [ A.
constexpr ArrowKey kArrowKeys[] = {{VK_LEFT, 'D'}, {VK_UP, 'A'}, {VK_RIGHT, 'C'}, {VK_DOWN, 'B'}};

// The colours of a run by its paint value.
void RunColors(WORD value, const CVT100Terminal& term, COLORREF& crText, COLORREF& crBack) {
  // Set only by the last branch. When the value has just VT_ATTR_REVERSE, the test below swaps
  // once, not twice, because it is a single OR.
  bool bReversed = false;
  if (value == 0) {
    crText = term.m_crText;
    crBack = term.m_crBack;
  } else if (value & VT_ATTR_COLOR) {
    crText = AnsiColorTable[VtForegroundIndex(value)];
    crBack = AnsiColorTable[VtBackgroundIndex(value)];
  } else if (value & (VT_ATTR_BOLD | VT_ATTR_UNDERLINE)) {
    crText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    crBack = GetSysColor(COLOR_HIGHLIGHT);
  } else {
    // Blink, invisible and reverse without colour: shown reversed.
    crText = term.m_crText;
    crBack = term.m_crBack;
    bReversed = true;
  }
  if ((value & VT_ATTR_REVERSE) || bReversed) std::swap(crText, crBack);
}

}  // namespace

IMPLEMENT_DYNCREATE(CTelnetView, CView)

BEGIN_MESSAGE_MAP(CTelnetView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_VSCROLL()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_COMMAND(ID_TELNET_PRINT, OnTelnetPrint)
ON_COMMAND(ID_TELNET_CHANGE_COLOR, OnChangeColor)
ON_COMMAND(ID_TELNET_OTHER_SETTING, OnOtherSetting)
END_MESSAGE_MAP()

CTelnetView::CTelnetView() { m_terminal.m_pView = this; }

// Clears the back pointer the constructor set, so the terminal is not left pointing at a destroyed
// view.
CTelnetView::~CTelnetView() { m_terminal.m_pView = nullptr; }

// Measures the cell with the terminal's font here, so the cell size already exists when the first
// WM_SIZE divides by it.
int CTelnetView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  CClientDC dc(this);
  CFont* pOld = dc.SelectObject(&m_terminal.m_font);
  MeasureCell(&dc);
  dc.SelectObject(pOld);
  return 0;
}

void CTelnetView::OnDestroy() {
  // Nothing may feed the terminal once the view has gone.
  if (m_pFrame) m_pFrame->DetachView(this);
  m_pFrame = nullptr;
  // A caret exists only while the view has the focus (see MakeCaret), so it is destroyed only when
  // one was made.
  if (m_bHaveCaret) DestroyCaret();
  m_bHaveCaret = FALSE;
  CView::OnDestroy();
}

void CTelnetView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // The cast gives null when the parent frame is not a Telnet frame; every later use of m_pFrame
  // checks for that.
  m_pFrame = dynamic_cast<CTelnetMDIChildWnd*>(GetParentFrame());
  if (m_pFrame) m_pFrame->RegisterView(this);
  // A new view starts live, at the bottom of the buffer.
  m_nFirstLine = kLines - m_nVisibleRows;
  ShowScrollBar(SB_VERT, TRUE);
  SetScrollRange(SB_VERT, 0, kLines - m_nVisibleRows, FALSE);
  SetScrollPos(SB_VERT, m_nFirstLine);

  // A host (host or host:port) handed to the next Telnet window.
  CSuiteAppBase* pApp = GetSuiteApp();
  if (!pApp || pApp->m_strPendingTelnetHost.IsEmpty()) return;
  // The pending host is copied and cleared at once, so only the first window that starts up
  // connects to it.
  CString pending = pApp->m_strPendingTelnetHost;
  pApp->m_strPendingTelnetHost.Empty();
  CTelnetTarget target;
  int nPort = 0;
  // When SplitHostPort returns false the whole text is the host; a port of 0 then falls back to
  // the terminal's default port.
  if (!SplitHostPort(pending, target.m_strHost, nPort)) target.m_strHost = pending;
  target.m_nPort = nPort ? nPort : m_terminal.m_nPort;
  ConnectTo(&target);
}

// The display the engine drives ----------------------------------------------

void CTelnetView::InvalidateLine(int nLine) {
  if (!m_hWnd || nLine < m_nFirstLine || nLine >= m_nFirstLine + m_nVisibleRows) return;
  int y = (nLine - m_nFirstLine) * m_terminal.m_nCharHeight;
  CRect strip(0, y, kColumns * m_terminal.m_nCharWidth, y + m_terminal.m_nCharHeight);
  InvalidateRect(&strip, FALSE);
}

void CTelnetView::InvalidateAll() {
  // No erase: OnDraw paints every cell opaque and fills the margins itself.
  if (m_hWnd) Invalidate(FALSE);
}

// When lines move into the history, a scrolled-back view moves its first line up by the same
// count, so it keeps showing the same text: from 5, a count of 3 gives 2, and a count of 8 stops
// at 0. A live view needs nothing, since it follows the bottom.
void CTelnetView::HistoryScrolled(int nCount) {
  if (IsLive() || m_nFirstLine == 0) return;
  m_nFirstLine = std::max(m_nFirstLine - nCount, 0);
  if (m_hWnd) SetScrollPos(SB_VERT, m_nFirstLine);
}

void CTelnetView::ShowCaret() {
  // These wrappers act only when a caret exists, because a Win32 caret belongs to the window with
  // the focus.
  if (m_bHaveCaret) ::ShowCaret(m_hWnd);
}

void CTelnetView::HideCaret() {
  if (m_bHaveCaret) ::HideCaret(m_hWnd);
}

void CTelnetView::SetCaretPos(int x, int y) {
  if (m_bHaveCaret) ::SetCaretPos(x, y);
}

// The caret belongs to the window with the focus; a view without it gets its
// caret when the focus comes.
void CTelnetView::MakeCaret() {
  if (!m_hWnd || ::GetFocus() != m_hWnd) return;
  // The old caret is replaced, since the cell size may have changed since it was made.
  if (m_bHaveCaret) DestroyCaret();
  m_bHaveCaret = CreateCaret(m_hWnd, nullptr, m_terminal.m_nCharWidth, m_terminal.m_nCharHeight);
  if (!m_bHaveCaret) return;
  ::ShowCaret(m_hWnd);
  // The terminal is told that the caret is shown and places it at its cursor.
  m_terminal.m_bCaretShown = TRUE;
  m_terminal.UpdateCaret();
}

// Takes the cell width from the extent of "x" less the overhang, and the height as tmHeight plus
// the external leading. Both are at least 1, so the divisions by the cell size in OnDraw, OnSize
// and the hit tests never divide by zero.
void CTelnetView::MeasureCell(CDC* pDC) {
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  CSize x = pDC->GetTextExtent("x", 1);
  m_terminal.m_nCharWidth = std::max(1, static_cast<int>(x.cx - tm.tmOverhang));
  m_terminal.m_nCharHeight = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
}

void CTelnetView::SetColors(COLORREF crText, COLORREF crBack) {
  m_terminal.SetColors(crText, crBack);
  // Erases too, so OnEraseBkgnd fills the margins with the new background.
  if (m_hWnd) Invalidate(TRUE);
}

void CTelnetView::ApplyFont(const LOGFONT& lf) {
  // The old font stays until the new one exists.
  CFont font;
  // If the font cannot be created, nothing changes.
  if (!font.CreateFontIndirect(&lf)) return;
  // m_lfChosen is what FitFont scales from, so it records the user's choice, not a fitted size.
  m_terminal.m_lfChosen = lf;
  m_terminal.m_font.DeleteObject();
  m_terminal.m_font.Attach(font.Detach());
  if (!m_hWnd) return;
  // The rows (and with the fit option the size) follow the new font.
  CRect client;
  GetClientRect(&client);
  // A zero-size client area, such as a minimized window, leaves the row count alone.
  if (client.Width() > 0 && client.Height() > 0) {
    if (m_terminal.m_bFit24x80) {
      FitFont(client.Width(), client.Height());
    } else {
      CClientDC dc(this);
      CFont* pOld = dc.SelectObject(&m_terminal.m_font);
      MeasureCell(&dc);
      dc.SelectObject(pOld);
      // For example, a client area 400 pixels high with 16-pixel cells gives 25 rows.
      SetVisibleRows(client.Height() / m_terminal.m_nCharHeight);
    }
  }
  CClientDC dc(this);
  CFont* pOld = dc.SelectObject(&m_terminal.m_font);
  MeasureCell(&dc);
  dc.SelectObject(pOld);
  // In fit mode this flag makes the next OnDraw re-place the caret.
  if (m_nSizeType != SIZE_MAXIMIZED) m_bFontChanged = TRUE;
  MakeCaret();
  m_terminal.UpdateCaret();
  Invalidate(FALSE);
}

// Painting ---------------------------------------------------------------------

BOOL CTelnetView::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, m_terminal.m_crBack);
  return TRUE;
}

// Builds one paint value per visible cell. Selected cells get VT_ATTR_BOLD, whatever their own
// attributes, and rows past the end of the buffer stay 0, the plain colours. The selection marks
// form one flat array indexed by line * kColumns + column.
void CTelnetView::FillPaintBuffer() {
  m_paintBuffer.assign(static_cast<size_t>(m_nVisibleRows) * kColumns, 0);
  const BYTE* pMarks = m_terminal.GetSelectionMarks();
  for (int r = 0; r < m_nVisibleRows; ++r) {
    int nLine = m_nFirstLine + r;
    if (nLine >= kLines) break;
    const WORD* pAttrs = m_terminal.GetLineAttrs(nLine);
    WORD* pOut = m_paintBuffer.data() + static_cast<size_t>(r) * kColumns;
    for (int c = 0; c < kColumns; ++c)
      pOut[c] = pMarks[nLine * kColumns + c] ? WORD{VT_ATTR_BOLD} : pAttrs[c];
  }
}

// Draws the columns of one row as runs of equal paint value, one ExtTextOut for each run: values
// 0,0,5,5,5 make two calls, one of two cells and one of three.
void CTelnetView::DrawRow(CDC* pDC, int nRow, int nFirstCol, int nLastCol) {
  int nLine = m_nFirstLine + nRow;
  if (nLine >= kLines) return;
  const int w = m_terminal.m_nCharWidth;
  const int h = m_terminal.m_nCharHeight;
  const BYTE* pChars = m_terminal.GetLineChars(nLine);
  const WORD* pValues = m_paintBuffer.data() + static_cast<size_t>(nRow) * kColumns;
  std::string text;
  std::vector<INT> widths;
  for (int c = nFirstCol; c <= nLastCol;) {
    int nEnd = c;
    while (nEnd + 1 <= nLastCol && pValues[nEnd + 1] == pValues[c]) ++nEnd;
    text.clear();
    AppendCellText(text, pChars + c, nEnd - c + 1);
    // Every byte advances one cell: each character lands on its own cell.
    widths.assign(text.size(), w);
    COLORREF crText = 0, crBack = 0;
    RunColors(pValues[c], m_terminal, crText, crBack);
    pDC->SetTextColor(crText);
    pDC->SetBkColor(crBack);
    // ETO_OPAQUE fills the run's cells with the background, and ETO_CLIPPED keeps the glyphs
    // inside them.
    CRect cells(c * w, nRow * h, (nEnd + 1) * w, (nRow + 1) * h);
    pDC->ExtTextOut(c * w, nRow * h, ETO_OPAQUE | ETO_CLIPPED, &cells, text.data(),
                    static_cast<UINT>(text.size()), widths.data());
    c = nEnd + 1;
  }
}

void CTelnetView::OnDraw(CDC* pDC) {
  CFont* pOldFont = pDC->SelectObject(&m_terminal.m_font);
  // Measures again on each paint, because the font may have changed since the last one.
  MeasureCell(pDC);
  if (m_terminal.m_bFit24x80 && (m_nSizeType == SIZE_RESTORED || m_bFontChanged)) {
    m_terminal.UpdateCaret();
    m_bFontChanged = FALSE;
  }
  FillPaintBuffer();
  const int w = m_terminal.m_nCharWidth;
  const int h = m_terminal.m_nCharHeight;
  CRect clip;
  pDC->GetClipBox(&clip);
  // Turns the clip box into an inclusive range of rows and columns: with 16-pixel rows, a clip
  // from y 35 to y 70 covers rows 2 to 4. The clamps keep the range inside the screen.
  int nFirstRow = std::clamp(static_cast<int>(clip.top) / h, 0, m_nVisibleRows - 1);
  int nLastRow = std::clamp(static_cast<int>(clip.bottom) / h, 0, m_nVisibleRows - 1);
  int nFirstCol = std::clamp(static_cast<int>(clip.left) / w, 0, kColumns - 1);
  int nLastCol = std::clamp(static_cast<int>(clip.right) / w, 0, kColumns - 1);
  // The DC's mode and colours are saved here and restored below, so DrawRow can change them for
  // each run.
  int nOldMode = pDC->SetBkMode(OPAQUE);
  COLORREF crOldText = pDC->GetTextColor();
  COLORREF crOldBack = pDC->GetBkColor();
  for (int r = nFirstRow; r <= nLastRow; ++r) DrawRow(pDC, r, nFirstCol, nLastCol);
  // What lies right of and below the cells has the terminal's background.
  CRect client;
  GetClientRect(&client);
  CRect right(kColumns * w, 0, client.right, client.bottom);
  CRect below(0, m_nVisibleRows * h, client.right, client.bottom);
  for (CRect* pRect : {&right, &below}) {
    CRect part;
    if (part.IntersectRect(pRect, &clip)) pDC->FillSolidRect(&part, m_terminal.m_crBack);
  }
  pDC->SetBkMode(nOldMode);
  pDC->SetTextColor(crOldText);
  pDC->SetBkColor(crOldBack);
  pDC->SelectObject(pOldFont);
}

// Size and font fitting --------------------------------------------------------

namespace {

// EnumFontFamilies callback: stores the font type and returns 0, which stops the enumeration after
// the first font.
int NoteFontType(const LOGFONT*, const TEXTMETRIC*, DWORD dwFontType, LPARAM lParam) {
  *reinterpret_cast<DWORD*>(lParam) = dwFontType;
  return 0;  // the first font decides
}

// Stays zero when the font cannot be created; FitFont checks the height for that.
struct CellSize {
  int nWidth = 0;
  int nHeight = 0;
};

// Unlike MeasureCell, it does not raise the result to at least 1, and it leaves the DC's font as
// it was.
CellSize MeasureFont(CDC& dc, const LOGFONT& lf) {
  CFont font;
  if (!font.CreateFontIndirect(&lf)) return {};
  CFont* pOld = dc.SelectObject(&font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  CSize x = dc.GetTextExtent("x", 1);
  dc.SelectObject(pOld);
  return {static_cast<int>(x.cx - tm.tmOverhang), static_cast<int>(tm.tmHeight + tm.tmExternalLeading)};
}

}  // namespace

// Keeps a first line within 0 to kLines - m_nVisibleRows, the range the scroll bar has.
int CTelnetView::ClampFirstLine(int nLine) const { return std::clamp(nLine, 0, kLines - m_nVisibleRows); }

// The screen has as many rows as the view shows, 24 at most; the host hears
// of a change.
void CTelnetView::SetVisibleRows(int nRows) {
  nRows = std::clamp(nRows, 1, static_cast<int>(kLines));
  // A row count that has not changed costs nothing and sends nothing to the host.
  if (nRows == m_nVisibleRows) return;
  bool bLive = IsLive();
  m_nVisibleRows = nRows;
  // A live view stays live; a scrolled one keeps its first line where it can.
  m_nFirstLine = bLive ? kLines - nRows : ClampFirstLine(m_nFirstLine);
  SetScrollRange(SB_VERT, 0, kLines - nRows, FALSE);
  SetScrollPos(SB_VERT, m_nFirstLine);
  // The terminal's screen has at most screenRows rows, and any more rows the window shows hold
  // history. With 30 rows the screen stays at 24; with 20 rows it becomes 20, and only then does
  // the host hear of the new size.
  int nScreenRows = std::min(nRows, static_cast<int>(CVT100Terminal::screenRows));
  if (nScreenRows != m_terminal.GetScreenRows()) {
    m_terminal.SetScreenRows(nScreenRows);
    if (m_pFrame && m_pFrame->GetClient()) m_pFrame->GetClient()->SendWindowSize();
  }
  m_terminal.UpdateCaret();
}

// Scales a TrueType font so that 24 rows of 80 columns fill cx x cy: the
// height first (the largest that fits), then the width (the nearest). The
// font never gets lower than the one chosen: a window too low for 24 rows of
// it shows fewer rows, of the chosen height.
void CTelnetView::FitFont(int cx, int cy) {
  const int nScreenRows = CVT100Terminal::screenRows;
  LOGFONT lf = m_terminal.m_lfChosen;
  CClientDC dc(this);
  DWORD dwType = 0;
  // Only TrueType fonts are scaled; for other fonts both searches below are skipped.
  EnumFontFamilies(dc.m_hDC, lf.lfFaceName, NoteFontType, reinterpret_cast<LPARAM>(&dwType));
  m_bTrueType = (dwType & TRUETYPE_FONTTYPE) != 0;
  const int nChosenHeight = MeasureFont(dc, lf).nHeight;
  int nRows = nScreenRows;
  // Example: a client area 300 pixels high with a chosen cell height of 16 cannot take 24 rows
  // (384 pixels), so it shows 300 / 16 = 18 rows of the chosen font.
  if (nChosenHeight > 0 && cy < nChosenHeight * nScreenRows) nRows = std::max(1, cy / nChosenHeight);

  LOGFONT best = lf;
  // The height search starts at cy / 24 and moves 1 at a time, at most ten steps, keeping the
  // height that leaves the smallest margin that is not negative. With cy 480 it starts at 20; a
  // measured cell of 21 gives 480 - 504 = -24, so the next try is 19.
  if (m_bTrueType && nRows == nScreenRows && cy / nScreenRows >= 1) {
    lf.lfHeight = cy / nScreenRows;
    int nBestError = 1000;
    for (int i = 0; i < 10 && lf.lfHeight >= 1; ++i) {
      CellSize cell = MeasureFont(dc, lf);
      int nError = cy - cell.nHeight * nScreenRows;
      if (nError >= 0 && nError < nBestError) {
        nBestError = nError;
        best = lf;
      }
      if (nError == 0) break;
      lf.lfHeight += nError > 0 ? 1 : -1;
    }
  }
  lf = best;
  // The width search keeps the nearest fit, which may be a little too wide. With cx 640 it starts
  // at a width of 8.
  lf.lfWidth = cx / kColumns;
  int nBestError = 1000;
  // For a font that is not TrueType this loop never runs, so best is still the chosen font,
  // unchanged.
  for (int i = 0; m_bTrueType && i < 10 && lf.lfWidth >= 1; ++i) {
    CellSize cell = MeasureFont(dc, lf);
    int nError = cx - cell.nWidth * kColumns;
    if (std::abs(nError) < nBestError) {
      nBestError = std::abs(nError);
      best = lf;
    }
    lf.lfWidth += nError > 0 ? 1 : -1;
  }
  CFont font;
  // If the fitted font cannot be created, the current one is kept.
  if (font.CreateFontIndirect(&best)) {
    m_terminal.m_font.DeleteObject();
    m_terminal.m_font.Attach(font.Detach());
  }
  CFont* pOld = dc.SelectObject(&m_terminal.m_font);
  MeasureCell(&dc);
  dc.SelectObject(pOld);
  SetVisibleRows(nRows);
  // The caret is remade at the new cell size only when the view is live.
  if (IsLive()) MakeCaret();
  m_bFontChanged = TRUE;
}

void CTelnetView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // Minimizing reports a zero size, and the rows are left as they were.
  if (cx <= 0 || cy <= 0) return;
  {
    // The cell is measured before the rows are worked out, so that the count without fitting uses
    // the current font.
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_terminal.m_font);
    MeasureCell(&dc);
    dc.SelectObject(pOld);
  }
  if (m_terminal.m_bFit24x80) {
    FitFont(cx, cy);
  } else {
    SetVisibleRows(cy / m_terminal.m_nCharHeight);
  }
  Invalidate(FALSE);
}

// Keyboard ---------------------------------------------------------------------

BOOL CTelnetView::PreTranslateMessage(MSG* pMsg) {
  // GetKeyState is negative while the key is down. The byte goes through OnChar, and returning
  // TRUE keeps the frame's accelerators from seeing the key.
  if (pMsg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0) {
    for (const CtrlKey& key : kCtrlKeys) {
      if (key.nVirtKey != pMsg->wParam) continue;
      OnChar(key.byte, 1, 0);
      return TRUE;
    }
  }
  return CView::PreTranslateMessage(pMsg);
}

void CTelnetView::SendBytes(const BYTE* pBytes, int nCount) {
  // Bytes typed while no client is connected are dropped.
  if (!m_pFrame || !m_pFrame->HasConnectedClient()) return;
  m_pFrame->GetClient()->Send(pBytes, nCount);
}

// Any typing clears the selection and brings a scrolled view back to the live bottom.
void CTelnetView::OnChar(UINT nChar, UINT, UINT) {
  m_terminal.ClearSelection(TRUE);
  if (!IsLive()) ScrollToBottom();
  // Backspace (and Ctrl+H) sends DEL, what Unix hosts take for erase.
  BYTE byte = nChar == 8 ? BYTE{0x7F} : static_cast<BYTE>(nChar & 0xFF);
  // A character beyond ASCII comes as its UTF-8 bytes, one message each; it
  // goes to the host as the one byte the terminal shows it by.
  if (!m_strTypedSequence.empty() && (byte & 0xC0) == 0x80) {
    m_strTypedSequence += static_cast<char>(byte);
    BYTE lead = static_cast<BYTE>(m_strTypedSequence[0]);
    // The lead byte gives the length: from 0xF0 it is 4, from 0xE0 it is 3, otherwise 2. For
    // example, 0xC3 then 0xA9 makes a complete 2-byte sequence on the second message.
    size_t nLength = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (m_strTypedSequence.size() < nLength) return;
    std::string bytes = TerminalBytesFromUtf8(m_strTypedSequence);
    m_strTypedSequence.clear();
    SendBytes(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
    return;
  }
  // A sequence cut short goes as it came.
  std::string bytes = m_strTypedSequence;
  m_strTypedSequence.clear();
  // A byte from 0xC2 to 0xF4 starts a sequence and sends nothing yet.
  if (byte >= 0xC2 && byte <= 0xF4) {
    m_strTypedSequence = static_cast<char>(byte);
  } else {
    bytes += static_cast<char>(byte);
  }
  if (!bytes.empty()) SendBytes(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
}

void CTelnetView::OnKeyDown(UINT nChar, UINT, UINT) {
  // Arrow keys and Delete do nothing without a connected client.
  if (!m_pFrame || !m_pFrame->HasConnectedClient()) return;
  for (const ArrowKey& key : kArrowKeys) {
    if (key.nVirtKey != nChar) continue;
    BYTE bytes[3] = {27, static_cast<BYTE>(m_terminal.m_bCursorKeyMode ? 'O' : '['),
                     static_cast<BYTE>(key.final)};
    SendBytes(bytes, 3);
    return;
  }
  if (nChar == VK_DELETE) {
    // Delete sends DEL, the same byte Backspace sends.
    BYTE del = 0x7F;
    SendBytes(&del, 1);
  }
}

// Scrolling --------------------------------------------------------------------

void CTelnetView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  // Works out the target line from the current one, within 0 to nBottom: a page moves by the
  // visible rows, and any other code leaves the target where it is, which ScrollTo ignores.
  const int c = m_nFirstLine;
  const int nBottom = kLines - m_nVisibleRows;
  int t = c;
  switch (nSBCode) {
    case SB_LINEUP:
      t = std::max(c - 1, 0);
      break;
    case SB_LINEDOWN:
      t = std::min(c + 1, nBottom);
      break;
    case SB_PAGEUP:
      t = std::max(c - m_nVisibleRows, 0);
      break;
    case SB_PAGEDOWN:
      t = std::min(c + m_nVisibleRows, nBottom);
      break;
    case SB_THUMBTRACK:
      t = std::clamp(static_cast<int>(nPos), 0, nBottom);
      break;
    case SB_TOP:
      t = 0;
      break;
    case SB_BOTTOM:
      t = nBottom;
      break;
    default:
      break;
  }
  ScrollTo(t);
}

// Does no clamping; callers pass a line within 0 to kLines - m_nVisibleRows.
void CTelnetView::ScrollTo(int nLine) {
  if (nLine == m_nFirstLine) return;
  m_nFirstLine = nLine;
  if (m_hWnd) SetScrollPos(SB_VERT, nLine);
  // The caret follows, because the cursor's place on screen moves with the first line.
  m_terminal.UpdateCaret();
  InvalidateAll();
}

void CTelnetView::ScrollToBottom() { OnVScroll(SB_BOTTOM, 0, nullptr); }

// Focus ------------------------------------------------------------------------

void CTelnetView::OnSetFocus(CWnd* pOldWnd) {
  CView::OnSetFocus(pOldWnd);
  // When the frame gives the host box the focus first, the view passes the focus on and makes no
  // caret.
  if (m_pFrame && m_pFrame->IsComboFirst()) {
    m_pFrame->GetHostCombo().SetFocus();
    return;
  }
  MakeCaret();
}

void CTelnetView::OnKillFocus(CWnd* pNewWnd) {
  CView::OnKillFocus(pNewWnd);
  // With the host box first, no caret was made, so there is nothing to take down.
  if (m_pFrame && m_pFrame->IsComboFirst()) return;
  // Tells the terminal the caret is hidden, even when none was made.
  m_terminal.m_bCaretShown = FALSE;
  if (!m_bHaveCaret) return;
  ::HideCaret(m_hWnd);
  DestroyCaret();
  m_bHaveCaret = FALSE;
}

// Mouse selection ----------------------------------------------------------------

void CTelnetView::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  const int w = m_terminal.m_nCharWidth;
  const int h = m_terminal.m_nCharHeight;
  CRect text(0, 0, kColumns * w, m_nVisibleRows * h);
  // Clicks outside the text cells start no selection.
  if (!text.PtInRect(point)) return;
  m_bSelecting = TRUE;
  SetCapture();
  m_terminal.ClearSelection(TRUE);
  m_nAnchorCol = point.x / w;
  m_nAnchorLine = point.y / h + m_nFirstLine;
}

void CTelnetView::OnMouseMove(UINT, CPoint point) {
  if (m_bSelecting) ExtendSelection(point);
}

void CTelnetView::OnLButtonUp(UINT, CPoint) {
  m_bSelecting = FALSE;
  m_bAutoScrollUp = FALSE;
  m_bAutoScrollDown = FALSE;
  if (::GetCapture() == m_hWnd) ReleaseCapture();
}

void CTelnetView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kAutoScrollTimer) {
    m_bAutoScrollTick = TRUE;
    return;
  }
  CView::OnTimer(nIDEvent);
}

void CTelnetView::ExtendSelection(CPoint point) {
  const int w = m_terminal.m_nCharWidth;
  const int h = m_terminal.m_nCharHeight;
  // A pointer right of the text gives column kColumns, which the caps below bring back to kColumns
  // - 1.
  point.x = std::clamp(static_cast<int>(point.x), 0, kColumns * w);
  // The first move above the window starts AutoScroll, which only returns when the drag ends. The
  // calls AutoScroll makes itself find the flag already set, and mark the selection up to row 0.
  if (point.y < 0) {
    if (!m_bAutoScrollUp) {
      m_bAutoScrollUp = TRUE;
      m_bAutoScrollDown = FALSE;
      // The loop has marked the selection at each step; a later pointer
      // position has marked it since, if there was one.
      AutoScroll(TRUE, point);
      return;
    }
    point.y = 0;
  } else if (point.y > m_nVisibleRows * h) {
    if (!m_bAutoScrollDown) {
      m_bAutoScrollDown = TRUE;
      m_bAutoScrollUp = FALSE;
      AutoScroll(FALSE, point);
      return;
    }
    CRect client;
    GetClientRect(&client);
    // The bottom of the client area may lie a row past the last visible line; the caps below keep
    // the line inside the buffer.
    point.y = client.bottom;
  } else {
    m_bAutoScrollUp = FALSE;
    m_bAutoScrollDown = FALSE;
  }

  m_terminal.ClearSelection(FALSE);
  std::pair<int, int> anchor{m_nAnchorLine, m_nAnchorCol};
  std::pair<int, int> current{point.y / h + m_nFirstLine, point.x / w};
  // The pairs compare line first, then column, so the anchor ends up as the earlier cell.
  if (current < anchor) std::swap(anchor, current);
  // A drag that ends on its starting cell selects nothing.
  if (anchor == current) {
    InvalidateAll();
    return;
  }
  MarkSelection(std::min(anchor.first, kLines - 1), std::min(anchor.second, kColumns - 1),
                std::min(current.first, kLines - 1), std::min(current.second, kColumns - 1));
  InvalidateAll();
}

// Stores the bounds that GetSelectionText and CopySelection read, then marks every cell between
// them in the flat array, running across line ends: (2,78) to (3,1) marks cells 238 to 241, four
// in all.
void CTelnetView::MarkSelection(int nStartLine, int nStartCol, int nEndLine, int nEndCol) {
  m_terminal.m_nSelStartLine = nStartLine;
  m_terminal.m_nSelStartCol = nStartCol;
  m_terminal.m_nSelEndLine = nEndLine;
  m_terminal.m_nSelEndCol = nEndCol;
  int nFrom = nStartLine * kColumns + nStartCol;
  int nTo = nEndLine * kColumns + nEndCol;
  if (nTo >= nFrom)
    std::memset(m_terminal.GetSelectionMarks() + nFrom, 1, static_cast<size_t>(nTo - nFrom + 1));
}

// Scrolls a line at a time while the drag stays above (or below) the
// window, extending the selection each time and handling whatever arrives
// in between (socket data included). It ends with the button, when the
// pointer comes back, when the view loses the capture or goes away, and on
// a quit request.
void CTelnetView::AutoScroll(BOOL bUp, CPoint point) {
  // The handle is saved because the view may be destroyed while the nested loop runs; bRunning
  // refers to the flag for this direction, which ExtendSelection clears when the pointer comes
  // back.
  const HWND hWnd = m_hWnd;
  BOOL& bRunning = bUp ? m_bAutoScrollUp : m_bAutoScrollDown;
  auto bGoing = [&] { return bRunning && ::IsWindow(hWnd) && ::GetCapture() == hWnd; };
  // Every 50 ms the timer sets m_bAutoScrollTick, which ends the wait below and so allows one more
  // line.
  SetTimer(kAutoScrollTimer, kAutoScrollMs, nullptr);
  while (bGoing()) {
    OnVScroll(bUp ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
    ExtendSelection(point);
    m_bAutoScrollTick = FALSE;
    // A false return from the nested loop ends the drag.
    if (!AfxRunNestedLoop([&] { return bGoing() && !m_bAutoScrollTick; })) break;
  }
  // The timer is killed only if the window still exists.
  if (::IsWindow(hWnd)) KillTimer(kAutoScrollTimer);
  bRunning = FALSE;
}

// Clipboard --------------------------------------------------------------------

CString CTelnetView::GetSelectionText() const {
  const CVT100Terminal& t = m_terminal;
  CString text;
  // A start line below 0 means no selection.
  if (t.m_nSelStartLine < 0) return text;
  for (int nLine = t.m_nSelStartLine; nLine <= t.m_nSelEndLine; ++nLine) {
    int nFrom = nLine == t.m_nSelStartLine ? t.m_nSelStartCol : 0;
    int nTo = nLine == t.m_nSelEndLine ? t.m_nSelEndCol : kColumns - 1;
    const BYTE* pChars = t.GetLineChars(nLine);
    while (nTo >= nFrom && pChars[nTo] == ' ') --nTo;
    for (int c = nFrom; c <= nTo; ++c) text += static_cast<char>(pChars[c]);
    if (nLine != t.m_nSelEndLine) text += "\r\n";
  }
  return text;
}

void CTelnetView::CopySelection() {
  const CVT100Terminal& t = m_terminal;
  if (t.m_nSelStartLine < 0) return;
  if (!OpenClipboard(m_hWnd)) {
    AfxMessageBox(IDS_CANNOT_OPEN_CLIPBOARD);
    return;
  }
  EmptyClipboard();
  // Allows for every cell in the span, 2 bytes for each line break and 4 bytes to spare. From
  // (2,78) to (3,1) that is 3 + 2 + 4 = 9 bytes, for at most 6 bytes of text.
  size_t nSize = static_cast<size_t>((t.m_nSelEndLine * kColumns + t.m_nSelEndCol) -
                                     (t.m_nSelStartLine * kColumns + t.m_nSelStartCol) +
                                     2 * (t.m_nSelEndLine - t.m_nSelStartLine) + 4);
  HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nSize);
  if (!hText) {
    CloseClipboard();
    AfxMessageBox(IDS_CANNOT_ALLOCATE_MEMORY);
    return;
  }
  CString text = GetSelectionText();
  auto* pBlock = static_cast<char*>(GlobalLock(hText));
  // At most nSize - 1 bytes are copied into the zeroed block, so a terminating zero always
  // remains.
  std::memcpy(pBlock, text.c_str(), std::min(static_cast<size_t>(text.GetLength()), nSize - 1));
  GlobalUnlock(hText);
  // Once SetClipboardData succeeds, the clipboard owns the memory; on failure it is freed here.
  if (!SetClipboardData(CF_TEXT, hText)) {
    GlobalFree(hText);
    CloseClipboard();
    AfxMessageBox(IDS_CANNOT_WRITE_CLIPBOARD);
    return;
  }
  CloseClipboard();
}

void CTelnetView::PasteText() {
  if (!IsClipboardFormatAvailable(CF_TEXT)) {
    AfxMessageBox(IDS_NO_TEXT_IN_CLIPBOARD);
    return;
  }
  if (!OpenClipboard(m_hWnd)) {
    AfxMessageBox(IDS_CANNOT_OPEN_CLIPBOARD);
    return;
  }
  std::string text;
  if (HANDLE hText = GetClipboardData(CF_TEXT)) {
    if (const auto* p = static_cast<const char*>(GlobalLock(hText))) {
      // strnlen stops at the end of the block, even if the text has no terminating zero.
      text.assign(p, strnlen(p, GlobalSize(hText)));
      GlobalUnlock(hText);
    }
  }
  CloseClipboard();
  // Characters go as the terminal's bytes, and a line end as the Enter key
  // sends it: CR alone (in binary mode the host would take CR LF for two).
  text = TerminalBytesFromUtf8(text);
  // Turns each CR LF into CR in place: "a\r\nb" becomes "a\rb". A lone LF is left as it is.
  size_t nOut = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    text[nOut++] = text[i];
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  text.resize(nOut);
  SendBytes(reinterpret_cast<const BYTE*>(text.data()), static_cast<int>(text.size()));
  if (!IsLive()) ScrollToBottom();
}

// Links and dialogs --------------------------------------------------------------

void CTelnetView::ConnectTo(const CTelnetTarget* pTarget) {
  if (!pTarget || !m_pFrame) return;
  // The frame records the target first, then the host text goes into the combo box and a posted
  // Enter acts on it, as if the user had typed it.
  m_pFrame->SetLinkTarget(pTarget->m_strHost, pTarget->m_nPort);
  CHostComboBox& combo = m_pFrame->GetHostCombo();
  combo.SetWindowText(pTarget->m_strHost);
  ::PostMessage(combo.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
}

void CTelnetView::OnChangeColor() {
  CTelnetColorDlg dlg(this);
  dlg.DoModal();
}

void CTelnetView::OnOtherSetting() {
  // The settings dialog gets the terminal itself, so the changes made there apply to it.
  CTelnetSettingDlg dlg(&m_terminal, this);
  dlg.DoModal();
}
