// The table layout: where a table goes on the page, its rows and cells, each
// cell's contents in a layout context of their own, the caption, backgrounds
// and borders, floating tables, and the element operations a table passes on
// to the elements in its cells.
#include <algorithm>
#include <cstdint>

#include "html/ElementArray.h"
#include "html/EngineView.h"
#include "html/HtmlTable.h"
#include "html/LayoutContext.h"
#include "html/Selection.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"

namespace {

constexpr COLORREF kPaletteRelative = 0x02000000;

bool HasDC(CDC* pDC) { return pDC && pDC->GetSafeHdc(); }

// Document coordinates a table computes stay within half the int range, so
// a page of huge tables cannot overflow the pen.
constexpr std::int64_t kCoordinateLimit = INT32_MAX / 2;
int Coordinate(std::int64_t n) {
  return static_cast<int>(std::clamp(n, -kCoordinateLimit, kCoordinateLimit));
}

RECT WindowRect(const CLayoutContext* pContext, int left, int top, int right, int bottom) {
  return RECT{left - pContext->scrollX, top - pContext->scrollY, right - pContext->scrollX,
              bottom - pContext->scrollY};
}

// The light edge of a raised or sunken frame: on a light grey page the
// button face, else the button highlight.
COLORREF LightEdgeColor(const CLayoutContext* pContext) {
  const bool bGrey = pContext->view && (pContext->view->GetBackgroundColor() & 0xFFFFFF) == 0xC0C0C0;
  return GetSysColor(bGrey ? COLOR_BTNFACE : COLOR_BTNHIGHLIGHT);
}

void FillRectWith(CDC* pDC, const RECT& rect, COLORREF color) {
  if (!HasDC(pDC) || rect.right <= rect.left || rect.bottom <= rect.top) return;
  CBrush brush((color & 0xFFFFFF) | kPaletteRelative);
  CBrush* pOld = pDC->SelectObject(&brush);
  pDC->PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
  pDC->SelectObject(pOld);
}

// The element of a cell's or caption's contents that holds pElement (itself,
// or a table around it), or -1.
int IndexHolding(const CElementArray& contents, CHtmlElement* pElement) {
  for (int i = 0; i < contents.GetSize(); ++i)
    if (contents.GetAt(i)->FindElement(pElement)) return i;
  return -1;
}

// The cells of the table in order, rows first; null slots skipped. fn
// returns true to stop.
template <class Fn>
bool EachCell(CHtmlTable& table, Fn fn) {
  for (int r = 0; r < table.GetRowCount(); ++r) {
    CHtmlTableRow& row = *table.GetRow(r);
    for (int i = 0; i < row.GetSlotCount(); ++i)
      if (CHtmlTableCell* pCell = row.GetSlot(i); pCell && fn(*pCell)) return true;
  }
  return false;
}

template <class Fn>
bool EachElement(const CElementArray& contents, Fn fn) {
  for (int i = 0; i < contents.GetSize(); ++i)
    if (fn(contents.GetAt(i))) return true;
  return false;
}

bool ContentsHaveSelection(const CElementArray& contents) {
  return EachElement(contents, [](CHtmlElement* p) { return p->HasSelection() != 0; });
}

}  // namespace

// Drawing ----------------------------------------------------------------------

void CHtmlTable::FillBackground(CDC* pDC, const RECT& rect, COLORREF color) {
  FillRectWith(pDC, rect, color);
}

void CHtmlTableCell::FillBackground(CDC* pDC, const RECT& rect, COLORREF color) {
  FillRectWith(pDC, rect, color);
}

// Light edges left and top, dark edges right and bottom, one line per pixel
// of border outwards from the inner rectangle: the table looks raised.
void CHtmlTable::DrawBorder(CLayoutContext* pContext, int nLeft, int nTop, int nRight, int nBottom) {
  CDC* pDC = pContext->dc;
  if (!HasDC(pDC)) return;
  const int n = pContext->ScaleX(m_nBorder);
  const int l = nLeft - pContext->scrollX, t = nTop - pContext->scrollY;
  const int r = nRight - pContext->scrollX, b = nBottom - pContext->scrollY;
  CPen light(PS_SOLID, 1, LightEdgeColor(pContext));
  CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  CPen* pOld = pDC->SelectObject(&light);
  for (int i = 0; i < n; ++i) {
    pDC->MoveTo(l - i, b + i);
    pDC->LineTo(l - i, t - i);
    pDC->LineTo(r + i, t - i);
  }
  pDC->SelectObject(&shadow);
  for (int i = 0; i < n; ++i) {
    pDC->MoveTo(l - i + 1, b + i);
    pDC->LineTo(r + i, b + i);
    pDC->LineTo(r + i, t - i - 1);
  }
  pDC->SelectObject(pOld);
}

namespace {

// Dark edges left and top, light edges right and bottom: the cell looks
// sunken. Only cells with contents, in a table with a border, when visible.
void DrawCellFrame(CLayoutContext* pContext, const CHtmlTableCell& cell, const CCellLayout& layout) {
  CDC* pDC = pContext->dc;
  if (!HasDC(pDC) || pContext->measureOnly || layout.border == 0 || cell.m_contents.GetSize() == 0) return;
  const RECT& rc = cell.m_rect;
  if (rc.top - pContext->scrollY > pContext->clientHeight || rc.bottom - pContext->scrollY < 0) return;
  const RECT w = WindowRect(pContext, rc.left, rc.top, rc.right, rc.bottom);
  CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  CPen light(PS_SOLID, 1, LightEdgeColor(pContext));
  CPen* pOld = pDC->SelectObject(&shadow);
  pDC->MoveTo(w.left, w.bottom);
  pDC->LineTo(w.left, w.top);
  pDC->LineTo(w.right, w.top);
  pDC->SelectObject(&light);
  pDC->LineTo(w.right, w.bottom);
  pDC->LineTo(w.left, w.bottom);
  pDC->SelectObject(pOld);
}

void FillCellBackground(CLayoutContext* pContext, const CHtmlTableCell& cell, const CCellLayout& layout) {
  if (pContext->measureOnly || pContext->printing) return;
  const COLORREF color = cell.m_bgColor != NO_COLOR ? cell.m_bgColor : layout.rowBgColor;
  if (color == NO_COLOR) return;
  const RECT& rc = cell.m_rect;
  if (rc.top - pContext->scrollY > pContext->clientHeight || rc.bottom - pContext->scrollY < 0) return;
  CHtmlTableCell::FillBackground(pContext->dc, WindowRect(pContext, rc.left, rc.top, rc.right, rc.bottom),
                                 color);
}

}  // namespace

// Cell -------------------------------------------------------------------------

int CHtmlTableCell::Format(CLayoutContext* pContext, CCellLayout& layout) {
  if (!pContext->layoutPass) {
    FillCellBackground(pContext, *this, layout);
    // Elements above the visible band are skipped; painting stops at the
    // first one below it.
    CElementArray* pOuterElements = pContext->elements;
    const int outerIndex = pContext->elementIndex;
    int result = 1;
    bool bReached = false;
    for (int i = 0; i < m_contents.GetSize() && result; ++i) {
      CHtmlElement* pElement = m_contents.GetAt(i);
      if (!bReached) {
        if (pElement->GetX() == NOT_LAID_OUT || pElement->GetY() == NOT_LAID_OUT) {
          result = 0;
          break;
        }
        if (pElement->GetY() + pElement->GetHeight() < pContext->scrollY) continue;
        bReached = true;
      }
      if (pElement->GetY() - pContext->scrollY > pContext->clientHeight) break;
      pContext->elements = &m_contents;
      pContext->elementIndex = i;
      result = pElement->Format(pContext);
    }
    pContext->elements = pOuterElements;
    pContext->elementIndex = outerIndex;
    if (!result) return 0;
    DrawCellFrame(pContext, *this, layout);
    return 1;
  }

  // The contents get a context of their own: no floats from outside, and a
  // line buffer of their own when the outer line is still pending (else they
  // share the outer, empty one). The copy's buffer reference goes with it,
  // so a shared buffer stays the outer context's.
  CLayoutContext local = *pContext;
  local.leftFloatCount = local.rightFloatCount = 0;
  local.inFloat = 0;
  if (pContext->itemCount > 0 || !local.items) {
    local.items = NewLineItems();
    local.itemCount = 0;
  }
  local.elements = &m_contents;
  local.x = local.left = pContext->x + layout.padding;
  local.y = pContext->y + layout.padding;
  local.right = pContext->right - layout.padding;
  local.baseline = 0;

  BYTE align = m_nCellAlign ? m_nCellAlign : layout.rowAlign;
  if (!align) align = m_nKind == TAG_TH ? CELL_ALIGN_CENTER : CELL_ALIGN_LEFT;

  m_rect = RECT{layout.left, layout.top, layout.right, layout.bottom};
  FillCellBackground(pContext, *this, layout);

  BYTE valign = m_nCellVAlign ? m_nCellVAlign : layout.rowVAlign;
  if (!valign) valign = CELL_VALIGN_MIDDLE;
  const std::int64_t slack = std::max<std::int64_t>(
      0, std::int64_t{layout.bottom} - layout.top - m_nContentHeight - 2 * std::int64_t{layout.padding});
  if (valign == CELL_VALIGN_BOTTOM)
    local.y = Coordinate(local.y + slack);
  else if (valign != CELL_VALIGN_TOP)
    local.y = Coordinate(local.y + slack / 2);

  for (int i = 0; i < m_contents.GetSize(); ++i) {
    CHtmlElement* pElement = m_contents.GetAt(i);
    local.elementIndex = i;
    if (pElement->m_format.alignment == ALIGN_NONE) pElement->m_format.alignment = align;
    if (!pElement->Format(&local)) return 0;
  }
  local.FlushLine();
  DrawCellFrame(pContext, *this, layout);
  return 1;
}

// Row --------------------------------------------------------------------------

int CHtmlTableRow::Format(CLayoutContext* pContext, CCellLayout& layout) {
  layout.rowBgColor = m_bgColor;
  if (!pContext->layoutPass) {
    for (CHtmlTableCell* pCell : m_slots)
      if (pCell && !pCell->Format(pContext, layout)) return 0;
    return 1;
  }
  const int x0 = pContext->x, left0 = pContext->left, right0 = pContext->right, y0 = pContext->y;
  layout.rowAlign = m_nCellAlign;
  layout.rowVAlign = m_nCellVAlign;
  const int* widths = m_pTable->GetColumnWidths();
  const int columns = m_pTable->m_nColumnCount, rows = m_pTable->GetRowCount();
  const std::int64_t p2 = 2 * std::int64_t{layout.padding}, s = layout.spacing;
  int result = 1;
  for (int i = 0; i < GetSlotCount() && i < columns; ++i) {
    if (CHtmlTableCell* pCell = m_slots[static_cast<size_t>(i)]) {
      // A span past the last column or row counts only what is there, so a
      // cell never reaches beyond its table.
      const int spanColumns = std::min(pCell->m_nColSpan, columns - i);
      const int spanRows = std::min(pCell->m_nRowSpan, rows - m_nIndex);
      const std::int64_t width =
          m_pTable->GetColumnsWidth(i, spanColumns) + spanColumns * p2 + (spanColumns - 1) * s;
      const std::int64_t height =
          m_pTable->GetRowsHeight(m_nIndex, spanRows) + spanRows * p2 + (spanRows - 1) * s;
      pContext->right = Coordinate(pContext->left + width);
      layout.left = pContext->left;
      layout.right = pContext->right;
      layout.top = pContext->y;
      layout.bottom = Coordinate(pContext->y + height);
      if (!pCell->Format(pContext, layout)) {
        result = 0;
        break;
      }
      pContext->y = y0;
    }
    pContext->left = pContext->x = Coordinate(pContext->left + widths[i] + p2 + s);
  }
  pContext->x = x0;
  pContext->left = left0;
  pContext->right = right0;
  pContext->y = y0;
  return result;
}

// Caption ----------------------------------------------------------------------

int CTableCaption::Format(CLayoutContext* pContext) {
  if (!pContext->layoutPass) {
    for (int i = 0; i < m_contents.GetSize(); ++i)
      if (!m_contents.GetAt(i)->Format(pContext)) return 0;
    return 1;
  }
  CElementArray* pOuterElements = pContext->elements;
  const int outerIndex = pContext->elementIndex;
  pContext->elements = &m_contents;
  int result = 1;
  for (int i = 0; i < m_contents.GetSize(); ++i) {
    CHtmlElement* pElement = m_contents.GetAt(i);
    pContext->elementIndex = i;
    pElement->m_format.alignment = ALIGN_CENTER;
    if (!pElement->Format(pContext)) {
      result = 0;
      break;
    }
  }
  if (result) pContext->FlushLine();
  pContext->elements = pOuterElements;
  pContext->elementIndex = outerIndex;
  return result;
}

// Table ------------------------------------------------------------------------

namespace {

// The margins and pen a table's layout leaves as it found them.
struct CTableFlow {
  int x, left, right, y;
  void Save(const CLayoutContext* p) { x = p->x, left = p->left, right = p->right, y = p->y; }
  void Restore(CLayoutContext* p) const { p->x = x, p->left = left, p->right = right, p->y = y; }
};

// A caption laid out across the table's span, from nLeft nWidth wide. Floats
// its lines release give their room back to the margins the table restores.
int FormatCaptionAcross(CLayoutContext* pContext, CTableCaption& caption, int nLeft, int nWidth,
                        CTableFlow& flow) {
  const int left0 = pContext->left, right0 = pContext->right;
  pContext->left = pContext->x = nLeft;
  pContext->right = nLeft + nWidth;
  const int result = caption.Format(pContext);
  const int released = std::max(0, nLeft - pContext->left),
            releasedRight = std::max(0, pContext->right - (nLeft + nWidth));
  pContext->left = left0 - released;
  pContext->right = right0 + releasedRight;
  flow.x -= released;
  flow.left -= released;
  flow.right += releasedRight;
  return result;
}

int LayoutRows(CHtmlTable& table, CLayoutContext* pContext, const CCellLayout& cells) {
  const int* heights = table.GetRowHeights();
  CCellLayout layout = cells;
  for (int r = 0; r < table.GetRowCount(); ++r) {
    CHtmlTableRow& row = *table.GetRow(r);
    if (row.GetSlotCount() == 0) continue;
    if (!row.Format(pContext, layout)) return 0;
    pContext->y =
        Coordinate(std::int64_t{pContext->y} + heights[r] + 2 * std::int64_t{cells.padding} + cells.spacing);
  }
  return 1;
}

int PaintTable(CHtmlTable& table, CLayoutContext* pContext) {
  if (table.m_x == NOT_LAID_OUT || table.m_nBottom == NOT_LAID_OUT) return 0;
  table.PlaceAtPen(pContext);
  CTableCaption* pCaption = table.m_pCaption.get();
  if (pCaption && pCaption->m_nPosition != CAPTION_BOTTOM && !pCaption->Format(pContext)) return 0;
  CCellLayout layout;
  layout.spacing = pContext->ScaleX(table.m_nCellSpacing);
  layout.padding = pContext->ScaleX(table.m_nCellPadding);
  layout.border = pContext->ScaleX(table.m_nBorder);
  const int border = layout.border, x = table.m_x, y = table.m_y;
  if (!pContext->measureOnly && table.m_bgColor != NO_COLOR && pContext->IsVisible(y, table.m_nBottom - y))
    CHtmlTable::FillBackground(pContext->dc,
                               WindowRect(pContext, x + border, y + border, table.m_nRightX, table.m_nBottom),
                               table.m_bgColor);
  for (int r = 0; r < table.GetRowCount(); ++r) {
    CHtmlTableRow& row = *table.GetRow(r);
    // Rows wholly above the visible band are skipped; painting ends at the
    // first row below it.
    int top = INT32_MAX, bottom = INT32_MIN;
    for (int i = 0; i < row.GetSlotCount(); ++i)
      if (const CHtmlTableCell* pCell = row.GetSlot(i)) {
        top = std::min<int>(top, pCell->m_rect.top);
        bottom = std::max<int>(bottom, pCell->m_rect.bottom);
      }
    if (top == INT32_MAX) continue;
    if (top - pContext->scrollY > pContext->clientHeight) break;
    if (bottom < pContext->scrollY) continue;
    if (!row.Format(pContext, layout)) return 0;
  }
  if (pCaption && pCaption->m_nPosition == CAPTION_BOTTOM && !pCaption->Format(pContext)) return 0;
  if (!pContext->measureOnly && border > 0 && y - pContext->scrollY <= pContext->clientHeight &&
      table.m_nBottom - pContext->scrollY >= 0)
    table.DrawBorder(pContext, x + border, y + border, table.m_nRightX, table.m_nBottom);
  return 1;
}

// Where the table goes: below the pending line (or, floating, beside what
// follows), indented, centred or right-aligned in the room there is.
// Returns the table's left edge; pContext->left follows it.
int PlaceTable(CHtmlTable& table, CLayoutContext* pContext, int nWidth, int nIndent) {
  const BYTE align = table.GetTableAlign();
  pContext->x = pContext->left = pContext->left + nIndent;
  const int room = pContext->right - pContext->left - nWidth;
  if (room > 0) {
    const bool bCentre = align == ALIGN_CENTER || (align != ALIGN_LEFT && align != ALIGN_RIGHT &&
                                                   table.m_format.alignment == ALIGN_CENTER);
    if (bCentre)
      pContext->x = pContext->left + room / 2;
    else if (align == ALIGN_RIGHT)
      pContext->x = pContext->right - nWidth;
    pContext->left = pContext->x;
  }
  return pContext->x;
}

int LayoutTable(CHtmlTable& table, CLayoutContext* pContext) {
  const bool bMeasure = pContext->measureOnly != 0;
  const int indent = table.GetIndentPixels(pContext);
  pContext->x = pContext->left + indent;
  // A measure-only format (a cell measuring its height) takes this pass's
  // kept sizes without walking the cells again.
  int width = 0, height = 0;
  if (bMeasure) {
    if (!table.MeasureSize(pContext, &width, &height)) return 0;
  } else {
    if (!table.SizeTable(pContext)) return 0;
    width = table.GetOuterWidth(pContext);
    height = table.m_nTableHeight;
  }
  CCellLayout cells;
  cells.spacing = pContext->ScaleX(table.m_nCellSpacing);
  cells.padding = pContext->ScaleX(table.m_nCellPadding);
  cells.border = pContext->ScaleX(table.m_nBorder);
  const int border = cells.border, spacing = cells.spacing;

  const BYTE align = table.GetTableAlign();
  const bool bFloat = align == ALIGN_LEFT || align == ALIGN_RIGHT;
  if (bFloat)
    pContext->FlushLine();
  else
    pContext->BreakLine(1);
  // Taken once the line is closed, so that floats the line released stay
  // released when the margins come back.
  CTableFlow flow;
  flow.Save(pContext);

  int tableX = PlaceTable(table, pContext, width, indent);
  CTableCaption* pCaption = table.m_pCaption.get();
  if (pCaption && pCaption->m_nPosition != CAPTION_BOTTOM) {
    if (!FormatCaptionAcross(pContext, *pCaption, tableX, width, flow)) {
      flow.Restore(pContext);
      return 0;
    }
    pContext->x = tableX;
  }
  // Floats the table does not fit beside are cleared; the table moves left
  // with the margin as a line does, and the margins it gives back keep the
  // floats' room returned.
  const int leftBefore = pContext->left, rightBefore = pContext->right;
  pContext->left = tableX;
  if (pContext->FitFloats(tableX, tableX + width)) {
    const int shiftLeft = leftBefore - pContext->left, shiftRight = pContext->right - rightBefore;
    tableX -= std::max(shiftLeft, 0);
    flow.x -= std::max(shiftLeft, 0);
    flow.left -= std::max(shiftLeft, 0);
    flow.right += std::max(shiftRight, 0);
  }
  pContext->x = tableX;
  table.PlaceAtPen(pContext);
  const int tableY = pContext->y;

  pContext->y = Coordinate(std::int64_t{tableY} + border + spacing);
  pContext->x = pContext->left = Coordinate(std::int64_t{tableX} + border + spacing);
  if (!bMeasure) {
    const int rows = table.GetRowCount();
    if (!pContext->printing && table.m_bgColor != NO_COLOR) {
      const std::int64_t inner = std::int64_t{table.m_nSumRowHeights} + std::int64_t{rows + 1} * spacing +
                                 2 * std::int64_t{rows} * cells.padding;
      const int top = Coordinate(std::int64_t{tableY} + border), bottom = Coordinate(top + inner);
      if (pContext->IsVisible(top, bottom - top))
        CHtmlTable::FillBackground(pContext->dc,
                                   WindowRect(pContext, Coordinate(std::int64_t{tableX} + border), top,
                                              Coordinate(std::int64_t{tableX} + width - border), bottom),
                                   table.m_bgColor);
    }
    if (!LayoutRows(table, pContext, cells)) {
      flow.Restore(pContext);
      return 0;
    }
  }
  const int b = std::max(pContext->y, Coordinate(std::int64_t{tableY} + height - border));
  pContext->y = Coordinate(std::int64_t{b} + border);
  const int rightX = Coordinate(std::int64_t{tableX} + width - border);
  pContext->maxX = std::max(pContext->maxX, Coordinate(std::int64_t{tableX} + width));
  if (pCaption && pCaption->m_nPosition == CAPTION_BOTTOM &&
      !FormatCaptionAcross(pContext, *pCaption, tableX, width, flow)) {
    flow.Restore(pContext);
    return 0;
  }
  const int below = pContext->y;
  flow.Restore(pContext);
  pContext->y = below;
  if (!bMeasure) {
    table.m_nRightX = rightX;
    table.m_nBottom = b;
    if (border > 0 && tableY - pContext->scrollY <= pContext->clientHeight && b - pContext->scrollY >= 0)
      table.DrawBorder(pContext, Coordinate(std::int64_t{tableX} + border),
                       Coordinate(std::int64_t{tableY} + border), rightX, b);
  }
  if (bFloat) {
    // Floating: what follows starts at the table's top beside it. The float
    // reaches down past a bottom caption too. With a full float stack the
    // table stays in the flow.
    const FloatSide side = align == ALIGN_LEFT ? FloatSide::Left : FloatSide::Right;
    const int floatWidth = Coordinate(std::int64_t{rightX} - tableX + 2 * std::int64_t{border} + 2);
    if (pContext->PushFloat(side, floatWidth,
                            std::max(Coordinate(std::int64_t{b} + 2 * std::int64_t{border}), below))) {
      pContext->x = pContext->left + indent;
      pContext->y = flow.y;
      return 1;
    }
  }
  // The pen keeps its indent from a margin that floats ending above it give
  // back.
  pContext->ReleaseFloats();
  pContext->x = pContext->left + (flow.x - flow.left);
  return 1;
}

}  // namespace

int CHtmlTable::Format(CLayoutContext* pContext) {
  return pContext->layoutPass ? LayoutTable(*this, pContext) : PaintTable(*this, pContext);
}

// Operations -------------------------------------------------------------------

void CHtmlTable::StartImageLoad() {
  auto load = [](CHtmlElement* p) {
    p->StartImageLoad();
    return false;
  };
  EachCell(*this, [&](CHtmlTableCell& cell) { return EachElement(cell.m_contents, load); });
  if (m_pCaption) EachElement(m_pCaption->m_contents, load);
}

int CHtmlTable::HitTest(POINT pt) {
  auto hit = [pt](CHtmlElement* p) { return p->HitTest(pt) != 0; };
  if (EachCell(*this, [&](CHtmlTableCell& cell) { return EachElement(cell.m_contents, hit); })) return 1;
  return m_pCaption && EachElement(m_pCaption->m_contents, hit) ? 1 : 0;
}

int CHtmlTable::HasSelection() {
  if (EachCell(*this, [](CHtmlTableCell& cell) { return ContentsHaveSelection(cell.m_contents); })) return 1;
  return m_pCaption && ContentsHaveSelection(m_pCaption->m_contents) ? 1 : 0;
}

// In each cell the selectable elements above the band are passed over, and
// those from the first that reaches into it are asked while their top is not
// below it. The caption's elements are all asked.
int CHtmlTable::SelectInRect(CSelectionRecord* pSelection) {
  int changed = 0;
  EachCell(*this, [&](CHtmlTableCell& cell) {
    bool bReached = false;
    for (int i = 0; i < cell.m_contents.GetSize(); ++i) {
      CHtmlElement* p = cell.m_contents.GetAt(i);
      if (!p->IsSelectable()) continue;
      if (!bReached) {
        if (p->GetY() + p->GetHeight() < pSelection->top) continue;
        bReached = true;
      }
      if (p->GetY() > pSelection->bottom) continue;
      changed |= p->SelectInRect(pSelection);
    }
    return false;
  });
  if (m_pCaption)
    EachElement(m_pCaption->m_contents, [&](CHtmlElement* p) {
      if (p->IsSelectable()) changed |= p->SelectInRect(pSelection);
      return false;
    });
  return changed ? 1 : 0;
}

int CHtmlTable::SelectAll(CSelectionRecord* pSelection, int bRepaint) {
  int changed = 0;
  auto select = [&](CHtmlElement* p) {
    changed |= p->SelectAll(pSelection, bRepaint);
    return false;
  };
  EachCell(*this, [&](CHtmlTableCell& cell) { return EachElement(cell.m_contents, select); });
  if (m_pCaption) EachElement(m_pCaption->m_contents, select);
  return changed ? 1 : 0;
}

int CHtmlTable::ClearSelection(CSelectionRecord* pSelection, int bRepaint) {
  int changed = 0;
  auto clear = [&](CHtmlElement* p) {
    changed |= p->ClearSelection(pSelection, bRepaint);
    return false;
  };
  EachCell(*this, [&](CHtmlTableCell& cell) { return EachElement(cell.m_contents, clear); });
  if (m_pCaption) EachElement(m_pCaption->m_contents, clear);
  return changed ? 1 : 0;
}

void CHtmlTable::DiscardLayout() {
  FreeSizing();
  EachCell(*this, [](CHtmlTableCell& cell) {
    return EachElement(cell.m_contents, [](CHtmlElement* p) {
      p->DiscardLayout();
      return false;
    });
  });
}

// Each row and each cell starts a line of its own. Rows and cells without
// selected text add nothing, so copying text near a table does not gather
// the table's empty lines.
int CHtmlTable::AppendText(HGLOBAL* phText, int* pnLength) {
  if (!HasSelection()) return 1;
  if (!AppendCrLf(*phText, *pnLength)) return 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    CHtmlTableRow& row = *GetRow(r);
    bool bRowStarted = false;
    for (int i = 0; i < row.GetSlotCount(); ++i) {
      CHtmlTableCell* pCell = row.GetSlot(i);
      if (!pCell || !ContentsHaveSelection(pCell->m_contents)) continue;
      if (!bRowStarted && !AppendCrLf(*phText, *pnLength)) return 0;
      bRowStarted = true;
      if (!AppendCrLf(*phText, *pnLength)) return 0;
      for (int k = 0; k < pCell->m_contents.GetSize(); ++k)
        if (!pCell->m_contents.GetAt(k)->AppendText(phText, pnLength)) return 0;
    }
  }
  return 1;
}

// Every row and every cell first ends a partial match. A search that goes
// on from an earlier match starts in the row, cell and element that hold it.
int CHtmlTable::FindText(CFindState* pFind) {
  pFind->ResetMatch();
  int startRow = 0, startSlot = 0, startElement = 0;
  bool bInCaption = false;
  if (CHtmlElement* pResume = pFind->resumeElement) {
    bool bFound = false;
    for (int r = 0; r < GetRowCount() && !bFound; ++r) {
      CHtmlTableRow& row = *GetRow(r);
      for (int i = 0; i < row.GetSlotCount() && !bFound; ++i) {
        CHtmlTableCell* pCell = row.GetSlot(i);
        const int k = pCell ? IndexHolding(pCell->m_contents, pResume) : -1;
        if (k < 0) continue;
        startRow = r, startSlot = i, startElement = k;
        bFound = true;
      }
    }
    if (!bFound && m_pCaption) {
      const int k = IndexHolding(m_pCaption->m_contents, pResume);
      if (k >= 0) {
        bInCaption = true;
        startElement = k;
      }
    }
  }
  if (!bInCaption) {
    for (int r = startRow; r < GetRowCount(); ++r) {
      pFind->ResetMatch();
      CHtmlTableRow& row = *GetRow(r);
      for (int i = r == startRow ? startSlot : 0; i < row.GetSlotCount(); ++i) {
        CHtmlTableCell* pCell = row.GetSlot(i);
        if (!pCell) continue;
        pFind->ResetMatch();
        const bool bFirst = r == startRow && i == startSlot;
        for (int k = bFirst ? startElement : 0; k < pCell->m_contents.GetSize(); ++k)
          if (pCell->m_contents.GetAt(k)->FindText(pFind)) return 1;
      }
    }
    startElement = 0;
  }
  if (!m_pCaption) return 0;
  pFind->ResetMatch();
  for (int k = startElement; k < m_pCaption->m_contents.GetSize(); ++k)
    if (m_pCaption->m_contents.GetAt(k)->FindText(pFind)) return 1;
  return 0;
}

CHtmlElement* CHtmlTable::FindElement(CHtmlElement* pElement) {
  if (pElement == this) return this;
  CHtmlElement* pFound = nullptr;
  EachCell(*this, [&](CHtmlTableCell& cell) {
    return EachElement(cell.m_contents, [&](CHtmlElement* p) {
      pFound = p->FindElement(pElement);
      return pFound != nullptr;
    });
  });
  return pFound;
}
