#include "telnet/VT100Terminal.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/MessageBox.h"
#include "telnet/TerminalDisplay.h"

namespace {

// A parameter this large already reaches past every limit; larger values
// stop growing instead of overflowing.
constexpr int kMaxParameterValue = 65535;

}  // namespace

const COLORREF AnsiColorTable[8] = {
    RGB(0, 0, 0),   RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

CVT100Terminal::CVT100Terminal() { LoadSettings(); }

CVT100Terminal::~CVT100Terminal() { SaveSettings(); }

const BYTE* CVT100Terminal::GetLineChars(int nLine) const {
  return m_pChars.get() + m_lineMap[std::clamp(nLine, 0, bufferLines - 1)] * columns;
}

const WORD* CVT100Terminal::GetLineAttrs(int nLine) const {
  return m_pAttrs.get() + m_lineMap[std::clamp(nLine, 0, bufferLines - 1)] * columns;
}

void CVT100Terminal::ResetTabs() {
  m_tabStops.fill(0);
  for (int c = 8; c < columns; c += 8) m_tabStops[c] = 1;
}

void CVT100Terminal::ClearSelection(BOOL bRedraw) {
  if (m_nSelStartLine < 0) return;
  std::memset(m_pSelection.get(), 0, bufferLines * columns);
  m_nSelStartLine = -1;
  if (bRedraw) InvalidateAll();
}

void CVT100Terminal::NewLine() {
  m_state = Parser::Text;
  PutByte('\r');
  PutByte('\n');
}

// Fewer rows keep the cursor's row on the screen: the rows above the new
// screen go into the history and the rows below it are dropped. More rows take
// lines back from the history, then add blank rows at the bottom. Either way
// every line moves as one, so the history keeps its order.
void CVT100Terminal::SetScreenRows(int nRows) {
  nRows = std::clamp(nRows, 1, static_cast<int>(screenRows));
  if (nRows == m_nRows) return;
  auto first = m_lineMap.begin();
  auto last = m_lineMap.end();
  if (nRows < m_nRows) {
    int nFewer = m_nRows - nRows;
    int nIntoHistory = std::max(0, m_nCursorRow - (nRows - 1));
    int nDropped = nFewer - nIntoHistory;
    // Down by the rows dropped below: the oldest history lines make room.
    std::rotate(first, last - nDropped, last);
    for (int line = 0; line < nDropped; ++line) BlankLine(line);
    m_nFirstUsedLine = std::min(m_nFirstUsedLine + nDropped, bufferLines - nRows);
    m_nCursorRow -= nIntoHistory;
  } else {
    int nMore = nRows - m_nRows;
    int nFromHistory = std::min(nMore, m_nScreenOrigin - m_nFirstUsedLine);
    int nAdded = nMore - nFromHistory;
    // Up by the blank rows added below.
    std::rotate(first, first + nAdded, last);
    for (int line = bufferLines - nAdded; line < bufferLines; ++line) BlankLine(line);
    m_nFirstUsedLine = std::max(m_nFirstUsedLine - nAdded, 0);
    m_nCursorRow += nFromHistory;
  }
  m_nRows = nRows;
  m_nScreenOrigin = bufferLines - nRows;
  m_nRegionTop = 0;
  m_nRegionBottom = nRows - 1;
  m_nCursorRow = std::clamp(m_nCursorRow, 0, nRows - 1);
  m_nSavedRow = std::min(m_nSavedRow, nRows - 1);
  InvalidateAll();
  UpdateCaret();
}

// The view -------------------------------------------------------------------

int CVT100Terminal::VisibleRows() const {
  return m_pView ? std::clamp(m_pView->GetVisibleRows(), 1, static_cast<int>(bufferLines)) : screenRows;
}

// The rows a cursor address or an erase may reach: the view's rows, but never
// beyond the screen.
int CVT100Terminal::AddressableRows() const { return std::min(VisibleRows(), m_nRows); }

void CVT100Terminal::InvalidateLine(int nLine) {
  if (m_pView) m_pView->InvalidateLine(nLine);
}

void CVT100Terminal::InvalidateAll() {
  if (m_pView) m_pView->InvalidateAll();
}

void CVT100Terminal::UpdateCaret() {
  if (!m_pView) return;
  int nVisible = VisibleRows();
  int nFirst = m_pView->GetFirstLine();
  int nLine = m_nScreenOrigin + m_nCursorRow;
  bool bLive = nFirst == bufferLines - nVisible;
  if (bLive && nLine >= nFirst && nLine < nFirst + nVisible) {
    if (!m_bCaretShown) {
      m_pView->ShowCaret();
      m_bCaretShown = TRUE;
    }
    m_pView->SetCaretPos(m_nCursorCol * m_nCharWidth, (nLine - nFirst) * m_nCharHeight);
  } else {
    if (m_bCaretShown) m_pView->HideCaret();
    m_bCaretShown = FALSE;
  }
}

// The parser ----------------------------------------------------------------

void CVT100Terminal::PutByte(BYTE ch) {
  if (m_state == Parser::String) {
    PutStringByte(ch);
    return;
  }
  // Controls act in every state; a sequence in progress continues after them.
  if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) {
    DoControl(ch);
    return;
  }
  switch (m_state) {
    case Parser::Text:
      PutChar(ch);
      return;
    case Parser::Escape:
      if (ch == '[') {
        m_state = Parser::Control;
        ResetParameters();
      } else if (ch <= 0x2F) {
        m_nIntermediate = ch;
        m_state = Parser::Intermediate;
      } else if (ch == 'P' || ch == 'X' || ch == ']' || ch == '^' || ch == '_') {
        // DCS, SOS, OSC, PM, APC: a control string, read and ignored.
        m_state = Parser::String;
        m_bStringEscape = FALSE;
      } else {
        DoEscape(ch);
      }
      return;
    case Parser::Intermediate:
      if (ch <= 0x2F) {
        // A second intermediate: no sequence of ours has one.
        m_nIntermediate = 0x100;
      } else {
        DoEscape(ch);
      }
      return;
    case Parser::Control:
      PutControlByte(ch);
      return;
    case Parser::String:
      return;
  }
}

// A control sequence: parameter bytes 0x30-0x3F, then intermediate bytes
// 0x20-0x2F, then one final byte 0x40-0x7E. Only sequences without
// intermediates and with no private marker but '?' are ours; the others are
// read to their final byte and ignored.
void CVT100Terminal::PutControlByte(BYTE ch) {
  if (ch >= 0x30 && ch <= 0x3F && m_bCsiIntermediate) {
    // A parameter after an intermediate: not a well-formed sequence.
    m_bForeign = TRUE;
  } else if (ch >= '0' && ch <= '9') {
    if (!m_bInSubParameter) m_nAccumulator = std::min(m_nAccumulator * 10 + (ch - '0'), kMaxParameterValue);
  } else if (ch == ';') {
    StoreParameter();
    m_nAccumulator = 0;
    m_bInSubParameter = FALSE;
  } else if (ch == ':') {
    if (m_nParamCount < maxParameters) m_subParams[m_nParamCount] = 1;
    m_bInSubParameter = TRUE;
  } else if (ch == '?') {
    if (m_nParamCount < maxParameters) m_private[m_nParamCount] = 1;
  } else if (ch >= 0x3C && ch <= 0x3F) {
    m_bForeign = TRUE;
  } else if (ch >= 0x20 && ch <= 0x2F) {
    m_bCsiIntermediate = TRUE;
  } else if (ch >= 0x40 && ch <= 0x7E) {
    if (m_bForeign || m_bCsiIntermediate) {
      m_state = Parser::Text;
      return;
    }
    StoreParameter();
    DoCsi(ch);
  } else {
    // A byte no sequence holds ends this one, unperformed.
    m_state = Parser::Text;
  }
}

// A control string ends with ST (ESC \ or the C1 byte), or BEL; CAN and SUB
// cancel it. ESC followed by anything else ends it and starts a sequence.
void CVT100Terminal::PutStringByte(BYTE ch) {
  if (m_bStringEscape) {
    m_bStringEscape = FALSE;
    m_state = Parser::Escape;
    m_nIntermediate = -1;
    if (ch == '\\') {
      m_state = Parser::Text;
    } else {
      PutByte(ch);
    }
    return;
  }
  switch (ch) {
    case 0x1B:
      m_bStringEscape = TRUE;
      break;
    case 0x07:
    case 0x18:
    case 0x1A:
    case 0x9C:
      m_state = Parser::Text;
      break;
    default:
      break;
  }
}

void CVT100Terminal::ResetParameters() {
  m_nAccumulator = 0;
  m_nParamCount = 0;
  m_params.fill(-1);
  m_private.fill(0);
  m_subParams.fill(0);
  m_bInSubParameter = FALSE;
  m_bForeign = FALSE;
  m_bCsiIntermediate = FALSE;
}

// Parameters beyond the twentieth are dropped.
void CVT100Terminal::StoreParameter() {
  if (m_nParamCount < maxParameters) m_params[m_nParamCount++] = m_nAccumulator;
}

// The wrap is deferred: the 80th character sets the last-column flag, and the
// next printable character (not a control or a sequence) starts the new row.
void CVT100Terminal::PutChar(BYTE ch) {
  if (m_bLastColumn) {
    m_bLastColumn = FALSE;
    if (m_bAutoWrap) {
      CarriageReturn();
      LineFeed();
    }
  }
  int nLine = m_nScreenOrigin + m_nCursorRow;
  CharsAt(nLine)[m_nCursorCol] = ch;
  AttrsAt(nLine)[m_nCursorCol] = m_attribute;
  InvalidateLine(nLine);
  if (m_nCursorCol < columns - 1) {
    ++m_nCursorCol;
  } else if (m_bAutoWrap) {
    m_bLastColumn = TRUE;
  }
}

void CVT100Terminal::DoControl(BYTE ch) {
  switch (ch) {
    case 7:
      MessageBeep(MB_OK);
      break;
    case 8:
      m_bLastColumn = FALSE;
      if (m_nCursorCol > 0) --m_nCursorCol;
      UpdateCaret();
      break;
    case 9:
      m_bLastColumn = FALSE;
      if (m_nCursorCol < columns - 1) {
        int c = m_nCursorCol + 1;
        while (c < columns - 1 && !m_tabStops[c]) ++c;
        m_nCursorCol = c;
      }
      UpdateCaret();
      break;
    case 10:
      LineFeed();
      UpdateCaret();
      break;
    case 13:
      CarriageReturn();
      UpdateCaret();
      break;
    case 0x18:
    case 0x1A:
      // CAN and SUB cancel a sequence in progress.
      m_state = Parser::Text;
      break;
    case 27:
      m_state = Parser::Escape;
      m_nIntermediate = -1;
      break;
    case 0x90:
    case 0x98:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      // DCS, SOS, OSC, PM, APC.
      m_state = Parser::String;
      m_bStringEscape = FALSE;
      break;
    case 155:
      m_state = Parser::Control;
      ResetParameters();
      break;
    default:
      break;
  }
}

// A line feed never returns the carriage. Past the region bottom (also from
// below it) the region scrolls up and the cursor stays on its bottom row.
void CVT100Terminal::LineFeed() {
  m_bLastColumn = FALSE;
  if (++m_nCursorRow > m_nRegionBottom) {
    ScrollLines(0, 1, Scroll::Up);
    m_nCursorRow = m_nRegionBottom;
  }
}

void CVT100Terminal::CarriageReturn() {
  m_bLastColumn = FALSE;
  m_nCursorCol = 0;
}

void CVT100Terminal::ReverseIndex() {
  m_bLastColumn = FALSE;
  if (--m_nCursorRow < m_nRegionTop) {
    ScrollLines(m_nScreenOrigin + m_nRegionTop, 1, Scroll::Down);
    m_nCursorRow = m_nRegionTop;
  }
}

void CVT100Terminal::DoEscape(BYTE ch) {
  int nIntermediate = m_nIntermediate;
  m_state = Parser::Text;
  m_nIntermediate = -1;
  if (nIntermediate == '#') {
    if (ch == '8') ScreenAlignment();
    return;
  }
  // Character set designations and other intermediates are ignored.
  if (nIntermediate >= 0) return;
  switch (ch) {
    case '7':
      m_nSavedCol = m_nCursorCol;
      m_nSavedRow = m_nCursorRow;
      m_savedAttribute = m_attribute;
      break;
    case '8':
      m_bLastColumn = FALSE;
      m_nCursorCol = m_nSavedCol;
      m_nCursorRow = std::min(m_nSavedRow, m_nRows - 1);
      m_attribute = m_savedAttribute;
      UpdateCaret();
      break;
    case 'D':
      LineFeed();
      UpdateCaret();
      break;
    case 'E':
      LineFeed();
      CarriageReturn();
      UpdateCaret();
      break;
    case 'H':
      m_tabStops[m_nCursorCol] = 1;
      break;
    case 'M':
      ReverseIndex();
      UpdateCaret();
      break;
    default:
      break;
  }
}

// ESC # 8: the visible screen rows filled with 'E', attributes kept.
void CVT100Terminal::ScreenAlignment() {
  int nRows = AddressableRows();
  for (int r = 0; r < nRows; ++r) std::memset(CharsAt(m_nScreenOrigin + r), 'E', columns);
  m_nCursorRow = 0;
  m_nCursorCol = 0;
  m_bLastColumn = FALSE;
  InvalidateAll();
  UpdateCaret();
}

// Control sequences -----------------------------------------------------------

const std::array<CVT100Terminal::CsiHandler, 128>& CVT100Terminal::CsiTable() {
  static const std::array<CsiHandler, 128> table = [] {
    std::array<CsiHandler, 128> t{};
    t['A'] = &CVT100Terminal::CsiCursorUp;
    t['B'] = &CVT100Terminal::CsiCursorDown;
    t['C'] = &CVT100Terminal::CsiCursorForward;
    t['D'] = &CVT100Terminal::CsiCursorBack;
    t['H'] = &CVT100Terminal::CsiCursorPosition;
    t['f'] = &CVT100Terminal::CsiCursorPosition;
    t['J'] = &CVT100Terminal::CsiEraseDisplay;
    t['K'] = &CVT100Terminal::CsiEraseLine;
    t['L'] = &CVT100Terminal::CsiInsertLines;
    t['M'] = &CVT100Terminal::CsiDeleteLines;
    t['g'] = &CVT100Terminal::CsiClearTabs;
    t['h'] = &CVT100Terminal::CsiSetMode;
    t['l'] = &CVT100Terminal::CsiResetMode;
    t['m'] = &CVT100Terminal::CsiRendition;
    t['r'] = &CVT100Terminal::CsiScrollRegion;
    return t;
  }();
  return table;
}

void CVT100Terminal::DoCsi(BYTE final) {
  m_state = Parser::Text;
  CsiHandler handler = final < 128 ? CsiTable()[final] : nullptr;
  if (!handler) return;
  // Everything but renditions, modes and tab stops moves the cursor or the
  // text under it: the pending wrap is forgotten.
  if (final != 'm' && final != 'h' && final != 'l' && final != 'g') m_bLastColumn = FALSE;
  (this->*handler)();
}

// Cursor moves stop at the region's edge when the cursor is inside the region,
// at the screen's edge when it is outside.
void CVT100Terminal::CsiCursorUp() {
  int n = std::max(Parameter(0), 1);
  int nTop = m_nCursorRow >= m_nRegionTop ? m_nRegionTop : 0;
  m_nCursorRow = std::max(m_nCursorRow - n, nTop);
  UpdateCaret();
}

void CVT100Terminal::CsiCursorDown() {
  int n = std::max(Parameter(0), 1);
  int nBottom = m_nCursorRow <= m_nRegionBottom ? m_nRegionBottom : m_nRows - 1;
  m_nCursorRow = std::min(m_nCursorRow + n, nBottom);
  UpdateCaret();
}

void CVT100Terminal::CsiCursorForward() {
  m_nCursorCol = std::min(m_nCursorCol + std::max(Parameter(0), 1), columns - 1);
  UpdateCaret();
}

void CVT100Terminal::CsiCursorBack() {
  m_nCursorCol = std::max(m_nCursorCol - std::max(Parameter(0), 1), 0);
  UpdateCaret();
}

// In origin mode the row is limited to the region but not offset by its top.
void CVT100Terminal::CsiCursorPosition() {
  int nRow = Parameter(0) - 1;
  m_nCursorRow = m_bOriginMode ? std::clamp(nRow, m_nRegionTop, m_nRegionBottom)
                               : std::clamp(nRow, 0, AddressableRows() - 1);
  m_nCursorCol = std::clamp(Parameter(1) - 1, 0, columns - 1);
  UpdateCaret();
}

void CVT100Terminal::CsiEraseDisplay() {
  for (int i = 0; i < m_nParamCount; ++i) {
    switch (std::max(m_params[i], 0)) {
      case 0:
        EraseRange(m_nCursorCol, m_nCursorRow, columns - 1, AddressableRows() - 1);
        break;
      case 1:
        EraseRange(0, 0, m_nCursorCol, m_nCursorRow);
        break;
      case 2:
        // The screen goes into the history rather than being wiped.
        ScrollLines(0, m_nRows, Scroll::Up);
        break;
      default:
        break;
    }
  }
}

void CVT100Terminal::CsiEraseLine() {
  for (int i = 0; i < m_nParamCount; ++i) {
    switch (std::max(m_params[i], 0)) {
      case 0:
        EraseRange(m_nCursorCol, m_nCursorRow, columns - 1, m_nCursorRow);
        break;
      case 1:
        EraseRange(0, m_nCursorRow, m_nCursorCol, m_nCursorRow);
        break;
      case 2:
        EraseRange(0, m_nCursorRow, columns - 1, m_nCursorRow);
        break;
      default:
        break;
    }
  }
}

// Lines are inserted and deleted only inside the scrolling region.
void CVT100Terminal::CsiInsertLines() {
  if (m_nCursorRow < m_nRegionTop || m_nCursorRow > m_nRegionBottom) return;
  ScrollLines(m_nScreenOrigin + m_nCursorRow, std::max(Parameter(0), 1), Scroll::Down);
}

void CVT100Terminal::CsiDeleteLines() {
  if (m_nCursorRow < m_nRegionTop || m_nCursorRow > m_nRegionBottom) return;
  ScrollLines(m_nScreenOrigin + m_nCursorRow, std::max(Parameter(0), 1), Scroll::Up);
}

void CVT100Terminal::CsiClearTabs() {
  for (int i = 0; i < m_nParamCount; ++i) {
    if (m_params[i] <= 0) {
      m_tabStops[m_nCursorCol] = 0;
    } else if (m_params[i] == 3) {
      m_tabStops.fill(0);
    }
  }
}

void CVT100Terminal::CsiSetMode() { SetModes(TRUE); }

void CVT100Terminal::CsiResetMode() { SetModes(FALSE); }

// A "?" marks only the parameter that was being read when it came.
void CVT100Terminal::SetModes(BOOL bSet) {
  struct ModeFlag {
    int nMode;
    BOOL CVT100Terminal::*pFlag;
  };
  static constexpr ModeFlag kDecModes[] = {{1, &CVT100Terminal::m_bCursorKeyMode},
                                           {2, &CVT100Terminal::m_bAnsiMode},
                                           {6, &CVT100Terminal::m_bOriginMode},
                                           {7, &CVT100Terminal::m_bAutoWrap}};
  static constexpr ModeFlag kAnsiModes[] = {{4, &CVT100Terminal::m_bInsertMode}};
  for (int i = 0; i < m_nParamCount; ++i) {
    int nMode = std::max(m_params[i], 0);
    auto set = [&](const auto& modes) {
      for (const ModeFlag& m : modes)
        if (m.nMode == nMode) this->*m.pFlag = bSet;
    };
    if (m_private[i]) {
      set(kDecModes);
    } else {
      set(kAnsiModes);
    }
  }
}

// A colour sets only the colour part of the attribute; renditions stay. SGR 0
// returns to the default colours as well. The extended colours (38 and 48,
// with 5 and an index or 2 and three values) and parameters with
// sub-parameters are skipped whole.
void CVT100Terminal::CsiRendition() {
  static constexpr std::pair<int, WORD> kRenditions[] = {{1, VT_ATTR_BOLD},
                                                         {4, VT_ATTR_UNDERLINE},
                                                         {5, VT_ATTR_BLINK},
                                                         {7, VT_ATTR_REVERSE},
                                                         {8, VT_ATTR_INVISIBLE}};
  for (int i = 0; i < m_nParamCount; ++i) {
    int p = m_params[i];
    if (m_subParams[i]) continue;
    if (p == 38 || p == 48) {
      int nMode = Parameter(i + 1);
      i += nMode == 5 ? 2 : nMode == 2 ? 4 : 0;
    } else if (p == 0) {
      m_attribute = 0;
      m_nForeground = m_nDefaultForeground;
      m_nBackground = m_nDefaultBackground;
    } else if ((p >= 30 && p <= 37) || (p >= 40 && p <= 47)) {
      (p < 40 ? m_nForeground : m_nBackground) = p % 10;
      m_attribute =
          static_cast<WORD>((m_attribute & VT_ATTR_RENDITIONS) | VtColorAttr(m_nForeground, m_nBackground));
    } else {
      for (const auto& [nCode, bit] : kRenditions)
        if (nCode == p) m_attribute |= bit;
    }
  }
}

// A region is kept only when it lies on the screen and spans at least two
// rows; otherwise the one before stays. The cursor does not move.
void CVT100Terminal::CsiScrollRegion() {
  int p0 = Parameter(0);
  int p1 = Parameter(1);
  int nTop = m_nRegionTop;
  int nBottom = m_nRegionBottom;
  if (p1 > 0) nBottom = p1 - 1;
  if (p0 > 0) {
    nTop = p0 - 1;
  } else {
    nTop = 0;
    nBottom = m_nRows - 1;
  }
  nBottom = std::min(nBottom, m_nRows - 1);
  if (nTop >= nBottom) return;
  m_nRegionTop = nTop;
  m_nRegionBottom = nBottom;
}

// Scrolling and erasing ---------------------------------------------------------

// Moves buffer lines within a span that ends at the region's bottom line B.
// Up by n from S: the span starts at S, but not above the region's top line,
// or above line 0 when the region starts at row 0, so that lines leaving the
// top of the screen go into the history. Down by n from S: lines S .. B - n
// move down. The count is limited to the span; lines that enter are blank.
void CVT100Terminal::ScrollLines(int nStartLine, int nCount, Scroll dir) {
  int nBottom = m_nScreenOrigin + m_nRegionBottom;
  int nTopLimit = m_nRegionTop == 0 ? 0 : m_nScreenOrigin + m_nRegionTop;
  int nStart = dir == Scroll::Up ? std::max(nStartLine, nTopLimit) : std::max(nStartLine, 0);
  if (nCount <= 0 || nStart > nBottom) return;
  int n = std::min(nCount, nBottom - nStart + 1);
  auto first = m_lineMap.begin() + nStart;
  auto last = m_lineMap.begin() + nBottom + 1;
  if (dir == Scroll::Up) {
    std::rotate(first, first + n, last);
    for (int line = nBottom - n + 1; line <= nBottom; ++line) BlankLine(line);
    m_nFirstUsedLine = std::max(m_nFirstUsedLine - n, 0);
    if (nStart == 0 && m_pView) m_pView->HistoryScrolled(n);
  } else {
    std::rotate(first, last - n, last);
    for (int line = nStart; line < nStart + n; ++line) BlankLine(line);
    m_nFirstUsedLine = std::min(m_nFirstUsedLine + n, m_nScreenOrigin);
  }
  InvalidateAll();
}

void CVT100Terminal::BlankLine(int nLine) {
  std::memset(CharsAt(nLine), ' ', columns);
  std::fill_n(AttrsAt(nLine), columns, WORD{0});
}

void CVT100Terminal::EraseRange(int nCol1, int nRow1, int nCol2, int nRow2) {
  int nFrom = std::max(nRow1 * columns + nCol1, 0);
  int nTo = std::min(nRow2 * columns + nCol2, m_nRows * columns - 1);
  for (int i = nFrom; i <= nTo;) {
    int nLine = m_nScreenOrigin + i / columns;
    int nCol = i % columns;
    int n = std::min(columns - nCol, nTo - i + 1);
    std::memset(CharsAt(nLine) + nCol, ' ', n);
    std::fill_n(AttrsAt(nLine) + nCol, n, WORD{0});
    i += n;
  }
  InvalidateAll();
}
