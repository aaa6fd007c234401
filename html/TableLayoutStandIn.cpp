// Stands in for the table layout until it is built: a table takes lines of
// its own at the left margin, as tall as its sizes say. Nothing is drawn and
// the cells' contents are not placed. The table layout replaces this file.
#include <algorithm>

#include "html/HtmlTable.h"
#include "html/LayoutContext.h"

int CHtmlTable::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) pContext->BreakLine(1);
  if (pContext->measureOnly) {
    int width = 0, height = 0;
    if (!MeasureSize(pContext, &width, &height)) return 0;
    pContext->y += std::max(height, 2 * pContext->ScaleX(m_nBorder) + pContext->ScaleX(m_nCellSpacing));
    return 1;
  }
  if (pContext->layoutPass && !SizeTable(pContext)) return 0;
  PlaceAtPen(pContext);
  if (m_x == NOT_LAID_OUT) return 0;
  const int height =
      std::max(m_nTableHeight, 2 * pContext->ScaleX(m_nBorder) + pContext->ScaleX(m_nCellSpacing));
  pContext->y = m_y + height;
  pContext->maxX = std::max(pContext->maxX, m_x + GetOuterWidth(pContext));
  if (pContext->layoutPass) {
    m_nRightX = m_x + GetOuterWidth(pContext) - pContext->ScaleX(m_nBorder);
    m_nBottom = pContext->y - pContext->ScaleX(m_nBorder);
  }
  return 1;
}
