/*
 * Lays out and drives a static splitter. Each row and column keeps a minimum, an ideal and a
 * current size, and RecalcLayout turns the ideal sizes into current ones through Distribute, then
 * moves each pane, found by its control id, into its cell. Painting, hit testing and dragging all
 * walk the same current sizes plus one bar width between neighbours. A drag starts when the button
 * goes down over a bar, captures the mouse, and writes a new ideal size through TrackRowSize or
 * TrackColumnSize on each move before laying out again; it ends on release. Commands the splitter
 * does not handle go on to its parent frame.
 */
#include "platform/ui/Splitter.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <climits>

#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "platform/ui/WndClasses.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

namespace {

// The sizes along one axis: every pane but the last gets its ideal size as
// far as there is room, the last one the rest. An ideal size below the
// minimum hides the pane; a pane after the first that would get less than
// its minimum is hidden and its room goes to the pane before it.
void Distribute(std::vector<CSplitterWnd::CRowColInfo>& info, int total, int bar) {
  // Example: three columns with ideal sizes 100 and 200, total 400 and bar 6. The first column
  // gets 100, which leaves 300 and then 294 after its bar. The second gets 200, which leaves 94
  // and then 88. The last gets 88, so 100+6+200+6+88 fills the 400.
  int n = static_cast<int>(info.size());
  if (n == 0) return;
  for (int i = 0; i < n - 1; ++i) {
    // This writes back into nIdealSize, so the pane stays hidden on later layouts until a new
    // ideal size is set. The last pane is not checked here because it only ever takes the rest.
    if (info[i].nIdealSize < info[i].nMinSize) info[i].nIdealSize = 0;
    info[i].nCurSize = info[i].nIdealSize;
  }
  // INT_MAX sends the last pane through the "left < nCurSize" branch, so it receives exactly the
  // room that is left.
  info[n - 1].nCurSize = INT_MAX;
  int left = std::max(0, total);
  for (int i = 0; i < n; ++i) {
    if (left == 0) {
      info[i].nCurSize = 0;
      continue;
    }
    // The first pane is never hidden for lack of room; it is cut to what is left. For a later
    // pane, for example with 30 left and a minimum of 50, that pane gets 0 and the pane before it
    // grows by 30.
    if (left < info[i].nMinSize && i != 0) {
      info[i].nCurSize = 0;
      info[i - 1].nCurSize += left;
      left = 0;
    } else if (left < info[i].nCurSize) {
      info[i].nCurSize = left;
      left = 0;
    } else {
      left -= info[i].nCurSize;
    }
    // A bar follows every pane but the last. Clamping at 0 makes each later pane get 0 through the
    // first branch.
    if (i != n - 1) left = left > bar ? left - bar : 0;
  }
}

}  // namespace

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  // Pane ids step by 16 per row in IdFromRowCol and IsChildPane, so a 17th row or column would
  // collide with the next row's ids.
  if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16) return FALSE;
  m_nRows = nRows;
  m_nCols = nCols;
  // Sizes start at zero. A pane gets room only from CreateView's sizeInit or from SetRowInfo and
  // SetColumnInfo.
  m_rowInfo.assign(static_cast<size_t>(nRows), CRowColInfo{0, 0, 0});
  m_colInfo.assign(static_cast<size_t>(nCols), CRowColInfo{0, 0, 0});
  CRect rect(0, 0, 0, 0);
  // The splitter starts out covering the parent's whole client area, or zero size without a
  // parent.
  if (pParentWnd) pParentWnd->GetClientRect(&rect);
  if (!CWnd::CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rect.left, rect.top, rect.Width(),
                      rect.Height(), pParentWnd ? pParentWnd->m_hWnd : nullptr,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)))) {
    return FALSE;
  }
  // A splitter inside a pane of another takes that pane's place at once.
  if (auto* pOuter = dynamic_cast<CSplitterWnd*>(pParentWnd)) pOuter->RecalcLayout();
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  // The pane must be empty: any child already holding the cell's id makes this fail.
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || GetPane(row, col)) return FALSE;
  // sizeInit sets the ideal size of the whole column and row, so the last view created in a column
  // or row decides it.
  m_colInfo[col].nIdealSize = sizeInit.cx;
  m_rowInfo[row].nIdealSize = sizeInit.cy;
  auto* pWnd = static_cast<CWnd*>(pViewClass->CreateObject());
  if (!pWnd) {
    AfxTrace("View class %s cannot be created dynamically\n", pViewClass->m_lpszClassName);
    return FALSE;
  }
  // The control id encodes row and column. GetPane and IsChildPane find the view only through that
  // id.
  if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                    static_cast<UINT>(IdFromRowCol(row, col)), pContext)) {
    return FALSE;
  }
  RecalcLayout();
  return TRUE;
}

// An index out of range leaves cyCur and cyMin as the caller had them; the same holds for
// GetColumnInfo.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  if (row < 0 || row >= m_nRows) return;
  cyCur = m_rowInfo[row].nCurSize;
  cyMin = m_rowInfo[row].nMinSize;
}

// Negative sizes are clamped to 0. Nothing is laid out here, so RecalcLayout must follow for the
// change to show.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= m_nRows) return;
  m_rowInfo[row].nIdealSize = std::max(0, cyIdeal);
  m_rowInfo[row].nMinSize = std::max(0, cyMin);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  if (col < 0 || col >= m_nCols) return;
  cxCur = m_colInfo[col].nCurSize;
  cxMin = m_colInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= m_nCols) return;
  m_colInfo[col].nIdealSize = std::max(0, cxIdeal);
  m_colInfo[col].nMinSize = std::max(0, cxMin);
}

CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (!pWnd || pWnd->GetParent() != this) return FALSE;
  // Example: an id 35 past AFX_IDW_PANE_FIRST decodes to row 2, column 3. Ids below the first pane
  // id give a negative value and are rejected.
  int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  int row = id / 16;
  int col = id % 16;
  if (id < 0 || row >= m_nRows || col >= m_nCols) return FALSE;
  if (pRow) *pRow = row;
  if (pCol) *pCol = col;
  return TRUE;
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  CFrameWnd* frame = GetParentFrame();
  // Only a view that is a direct child counts, so an active view inside a nested splitter yields
  // nullptr here.
  CWnd* view = frame ? frame->GetActiveView() : nullptr;
  if (view && IsChildPane(view, pRow, pCol)) return view;
  return nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pane = pWnd ? pWnd : GetPane(row, col);
  CFrameWnd* frame = GetParentFrame();
  // Views go through the frame so that it records the active view; any other pane only takes the
  // focus.
  if (frame && pane && pane->IsKindOf(RUNTIME_CLASS(CView))) frame->SetActiveView(static_cast<CView*>(pane));
  else if (pane) pane->SetFocus();
}

void CSplitterWnd::RecalcLayout() {
  // Before the window exists there is no client area to divide.
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  Distribute(m_colInfo, client.Width(), m_cxSplitter);
  Distribute(m_rowInfo, client.Height(), m_cySplitter);
  // Each cell starts after the sizes before it plus one bar each, the same offsets HitBar and
  // OnPaint walk. A hidden pane of size 0 still adds a bar.
  int y = 0;
  for (int row = 0; row < m_nRows; ++row) {
    int x = 0;
    for (int col = 0; col < m_nCols; ++col) {
      if (CWnd* pane = GetPane(row, col)) pane->MoveWindow(x, y, m_colInfo[col].nCurSize, m_rowInfo[row].nCurSize);
      x += m_colInfo[col].nCurSize + m_cxSplitter;
    }
    y += m_rowInfo[row].nCurSize + m_cySplitter;
  }
  Invalidate();
}

bool CSplitterWnd::HitBar(CPoint point, int* pRow, int* pCol) const {
  *pRow = -1;
  *pCol = -1;
  int x = 0;
  // Only bars between panes are checked. Columns come first, so where a column bar crosses a row
  // bar, the column bar wins.
  for (int col = 0; col + 1 < m_nCols; ++col) {
    x += m_colInfo[col].nCurSize;
    if (point.x >= x && point.x < x + m_cxSplitter) {
      *pCol = col;
      return true;
    }
    x += m_cxSplitter;
  }
  int y = 0;
  for (int row = 0; row + 1 < m_nRows; ++row) {
    y += m_rowInfo[row].nCurSize;
    if (point.y >= y && point.y < y + m_cySplitter) {
      *pRow = row;
      return true;
    }
    y += m_cySplitter;
  }
  return false;
}

void CSplitterWnd::TrackRowSize(int y, int row) {
  int top = 0;
  // top is the row's own top edge. Example: with row 0 at 100 and a bar of 6, row 1 starts at 106;
  // the pointer at y 150 gives an ideal size of 44, or 0 (hidden) if the row's minimum is 50.
  for (int i = 0; i < row; ++i) top += m_rowInfo[i].nCurSize + m_cySplitter;
  int size = std::max(0, y - top);
  if (size < m_rowInfo[row].nMinSize) size = 0;
  m_rowInfo[row].nIdealSize = size;
}

void CSplitterWnd::TrackColumnSize(int x, int col) {
  int left = 0;
  for (int i = 0; i < col; ++i) left += m_colInfo[i].nCurSize + m_cxSplitter;
  int size = std::max(0, x - left);
  if (size < m_colInfo[col].nMinSize) size = 0;
  m_colInfo[col].nIdealSize = size;
}

BOOL CSplitterWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A command the splitter's own map does not handle is offered to the parent frame.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CFrameWnd* frame = GetParentFrame();
  return frame && frame->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  AFX_PAINTCONTEXT* ctx = AfxGetPaintContext(m_hWnd);
  if (!ctx) return;
  QPainter& p = *ctx->pPainter;
  QWidget* w = ctx->pWidget;
  p.fillRect(w->rect(), w->palette().window());
  QColor light = w->palette().color(QPalette::Light);
  QColor dark = w->palette().color(QPalette::Mid);
  int x = 0;
  // Each bar gets a light line one pixel in and a dark line two pixels before its far edge; the
  // bar's inside shows the window colour filled above.
  for (int col = 0; col + 1 < m_nCols; ++col) {
    x += m_colInfo[col].nCurSize;
    p.setPen(light);
    p.drawLine(x + 1, 0, x + 1, w->height());
    p.setPen(dark);
    p.drawLine(x + m_cxSplitter - 2, 0, x + m_cxSplitter - 2, w->height());
    x += m_cxSplitter;
  }
  int y = 0;
  for (int row = 0; row + 1 < m_nRows; ++row) {
    y += m_rowInfo[row].nCurSize;
    p.setPen(light);
    p.drawLine(0, y + 1, w->width(), y + 1);
    p.setPen(dark);
    p.drawLine(0, y + m_cySplitter - 2, w->width(), y + m_cySplitter - 2);
    y += m_cySplitter;
  }
  ctx->fErase = FALSE;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  int row, col;
  // A press outside any bar starts no drag. The capture keeps moves and the release coming even
  // after the pointer leaves the splitter.
  if (!HitBar(point, &row, &col)) return;
  m_nTrackRow = row;
  m_nTrackCol = col;
  SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  // This does nothing unless a drag is running. A column drag reads only x, and a row drag only y.
  if (m_nTrackRow < 0 && m_nTrackCol < 0) return;
  if (m_nTrackCol >= 0) TrackColumnSize(point.x, m_nTrackCol);
  else TrackRowSize(point.y, m_nTrackRow);
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint point) {
  if (m_nTrackRow < 0 && m_nTrackCol < 0) return;
  // The release point is applied as a last move before the drag state is cleared.
  OnMouseMove(0, point);
  m_nTrackRow = -1;
  m_nTrackCol = -1;
  ReleaseCapture();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  int row, col;
  // Only messages about the splitter itself are answered, not about its panes. A column bar gets
  // the west-east cursor and a row bar the north-south one.
  if (pWnd == this && HitBar(point, &row, &col)) {
    ::SetCursor(::LoadCursor(nullptr, col >= 0 ? IDC_SIZEWE : IDC_SIZENS));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()
