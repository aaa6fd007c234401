// Rows, cells and captions of a table: span carrying and the measurements of
// one cell.
#include <algorithm>
#include <cstdint>

#include "html/HtmlTable.h"
#include "html/LayoutContext.h"
#include "platform/core/Exceptions.h"

namespace {

void DeleteContents(CElementArray& contents) {
  for (int i = 0; i < contents.GetSize(); ++i) delete contents.GetAt(i);
  contents.RemoveAll();
}

}  // namespace

// Cell -------------------------------------------------------------------------

CHtmlTableCell::CHtmlTableCell(WORD nKind) : m_nKind(nKind) { m_contents.SetGrowStep(20); }

CHtmlTableCell::~CHtmlTableCell() { DeleteContents(m_contents); }

int CHtmlTableCell::MeasureWidths(CLayoutContext* pContext) {
  CHtmlTable::CountMeasureCall();
  std::int64_t minimum = 0, maximum = 0, run = 0;
  const int n = m_contents.GetSize();
  for (int i = 0; i < n; ++i) {
    int elementMin = static_cast<int>(minimum), elementMax = 0;
    const int result = m_contents.GetAt(i)->MeasureWidths(pContext, &elementMin, &elementMax);
    if (result == MEASURE_NOT_READY) {
      m_nMinWidth = ClampExtent(minimum);
      m_nMaxWidth = ClampExtent(std::max(maximum, run));
      return MEASURE_NOT_READY;
    }
    if (result != MEASURE_NO_WIDTH) {
      minimum = std::max<std::int64_t>(minimum, elementMin);
      run = std::min<std::int64_t>(run + std::max(elementMax, 0), TABLE_MAX_EXTENT);
    }
    // A block boundary ends the run of widths that share a line, whether
    // or not the element before it had a width of its own.
    if (i + 1 < n && m_contents.GetAt(i + 1)->GetBlankLines() != -1) {
      maximum = std::max(maximum, run);
      run = 0;
    }
  }
  maximum = std::max(maximum, run);
  int nMin = ClampExtent(minimum), nMax = ClampExtent(maximum);
  const int w = m_bWidthPercent ? 0 : pContext->ScaleX(m_nWidth);
  if (nMin < w) {
    nMin = std::min(nMax, w);
    nMax = w;
  } else if (w > 0 && w < nMin) {
    nMax = nMin;
  }
  m_nMinWidth = nMin;
  m_nMaxWidth = nMax;
  return MEASURE_DONE;
}

void CHtmlTableCell::MeasureHeight(CLayoutContext* pContext, int nWidth) {
  CHtmlTable::CountMeasureCall();
  CLayoutContext local = *pContext;
  local.leftFloatCount = local.rightFloatCount = 0;
  local.inFloat = 0;
  local.measureOnly = 1;
  local.layoutPass = 1;
  local.left = local.x = local.y = local.baseline = 0;
  local.right = nWidth;
  local.elements = &m_contents;
  // The outer line's pending items stay the outer line's.
  if (pContext->itemCount > 0 || !local.items) local.items = NewLineItems();
  local.itemCount = 0;
  for (int i = 0; i < m_contents.GetSize(); ++i) {
    local.elementIndex = i;
    if (!m_contents.GetAt(i)->Format(&local)) break;
  }
  local.FlushLine();
  int height = local.y;
  for (int i = 0; i < local.leftFloatCount; ++i) height = std::max(height, local.leftFloats[i].bottom);
  for (int i = 0; i < local.rightFloatCount; ++i) height = std::max(height, local.rightFloats[i].bottom);
  m_nContentHeight = ClampExtent(height);
}

// Row --------------------------------------------------------------------------

CHtmlTableRow::CHtmlTableRow(CHtmlTable* pTable, int nIndex) : m_pTable(pTable), m_nIndex(nIndex) {}

CHtmlTableRow::~CHtmlTableRow() {
  for (CHtmlTableCell* pCell : m_slots) delete pCell;
}

CHtmlTableCell* CHtmlTableRow::GetSlot(int i) const {
  ASSERT(i >= 0 && i < GetSlotCount());
  return m_slots[static_cast<size_t>(i)];
}

// Cells of rows above that span down into this row keep their columns: the
// new cell goes after the null slots they reserve. Only rows whose cells
// still reach this row are walked (the table keeps them), nearest first.
// The table's budgets (HtmlTable.h) bound the walking and the null slots a
// hostile table can make; once they run out, cells only take their own slot.
void CHtmlTableRow::AddCell(CHtmlTableCell* pCell) {
  try {
    const int s = GetSlotCount();
    int runEnd = s;
    if (m_pTable) {
      const std::vector<CHtmlTableRow*>& spanning = m_pTable->GetSpanningRows();
      for (auto it = spanning.rbegin(); it != spanning.rend() && m_pTable->SpendSpanWalk(); ++it) {
        const CHtmlTableRow* pAbove = *it;
        if (pAbove == this || pAbove->m_nIndex >= m_nIndex) continue;
        const int distance = m_nIndex - pAbove->m_nIndex;
        for (int i = s; i < pAbove->GetSlotCount() && i <= runEnd && m_pTable->SpendSpanWalk(); ++i) {
          const CHtmlTableCell* pAboveCell = pAbove->m_slots[static_cast<size_t>(i)];
          if (!pAboveCell || pAboveCell->m_nRowSpan <= distance) continue;
          const int count = m_pTable->SpendNullSlots(pAboveCell->m_nColSpan);
          const int at = std::min(i, GetSlotCount());
          m_slots.insert(m_slots.begin() + at, static_cast<size_t>(count), nullptr);
          runEnd = std::max(runEnd, i + pAboveCell->m_nColSpan);
        }
      }
      if (m_nIndex > 0) {
        const CHtmlTableRow* pPrevious = m_pTable->GetRow(m_nIndex - 1);
        while (GetSlotCount() < pPrevious->GetSlotCount()) {
          const CHtmlTableCell* pAboveCell = pPrevious->m_slots[static_cast<size_t>(GetSlotCount())];
          if (!pAboveCell || pAboveCell->m_nRowSpan < 2 || m_pTable->SpendNullSlots(1) == 0) break;
          m_slots.push_back(nullptr);
        }
      }
      // A cell spans only the columns it could reserve.
      pCell->m_nColSpan = 1 + m_pTable->SpendNullSlots(pCell->m_nColSpan - 1);
    }
    // Room for the cell and its null slots, growing as push_back would.
    const size_t needed = m_slots.size() + static_cast<size_t>(pCell->m_nColSpan);
    if (m_slots.capacity() < needed) m_slots.reserve(std::max(needed, 2 * m_slots.capacity()));
    m_slots.push_back(pCell);
  } catch (...) {
    delete pCell;
    AfxThrowMemoryException();
  }
  m_slots.insert(m_slots.end(), static_cast<size_t>(pCell->m_nColSpan - 1), nullptr);
  const int reach = m_nIndex + pCell->m_nRowSpan;
  if (reach > m_nReach) {
    m_nReach = reach;
    if (m_pTable && reach > m_nIndex + 1) m_pTable->NoteSpanningRow(this);
  }
}

int CHtmlTableRow::MeasureColumn(CLayoutContext* pContext, int nColumn) {
  if (nColumn < 0 || nColumn >= GetSlotCount()) return MEASURE_DONE;
  CHtmlTableCell* pCell = m_slots[static_cast<size_t>(nColumn)];
  return pCell ? pCell->MeasureWidths(pContext) : MEASURE_DONE;
}

void CHtmlTableRow::MeasureHeights(CLayoutContext* pContext) {
  for (int i = 0; i < GetSlotCount(); ++i) {
    CHtmlTableCell* pCell = m_slots[static_cast<size_t>(i)];
    if (pCell) pCell->MeasureHeight(pContext, m_pTable ? m_pTable->GetColumnsWidth(i, pCell->m_nColSpan) : 0);
  }
}

// Caption ----------------------------------------------------------------------

CTableCaption::CTableCaption() { m_contents.SetGrowStep(10); }

CTableCaption::~CTableCaption() { DeleteContents(m_contents); }
