// The table element: building its rows, and sizing it for a layout pass.
#include "html/HtmlTable.h"

#include <algorithm>

#include "html/EngineSettings.h"
#include "html/LayoutContext.h"
#include "platform/core/Exceptions.h"

namespace {

// The measuring round (see HtmlTable.h); 0 stands for "none".
std::uint64_t s_nRound = 1;
std::uint64_t s_nMeasureCalls = 0;

void CloneContents(const CElementArray& from, CElementArray& to) {
  for (int i = 0; i < from.GetSize(); ++i) {
    CHtmlElement* pCopy = from.GetAt(i)->Clone();
    try {
      to.Add(pCopy);
    } catch (...) {
      delete pCopy;
      throw;
    }
  }
}

// Heights of rows under range additions and range sums, both in O(log n):
// a row-spanning cell looks at and adds to all the rows it spans, which
// would cost the square of the rows in a table of long spans.
class CRangeSums {
 public:
  explicit CRangeSums(int n) : m_base(static_cast<size_t>(n) + 2), m_scaled(static_cast<size_t>(n) + 2) {}
  // Adds v to each of the entries nFirst..nLast (0-based, inclusive).
  void Add(int nFirst, int nLast, std::int64_t v) {
    if (nFirst > nLast || v == 0) return;
    Update(m_base, nFirst + 1, v);
    Update(m_base, nLast + 2, -v);
    Update(m_scaled, nFirst + 1, v * nFirst);
    Update(m_scaled, nLast + 2, -v * (nLast + 1));
  }
  // The sum of the entries nFirst..nLast; 0 for an empty range.
  std::int64_t Sum(int nFirst, int nLast) const {
    return nFirst > nLast ? 0 : Prefix(nLast + 1) - Prefix(nFirst);
  }

 private:
  static void Update(std::vector<std::int64_t>& tree, int i, std::int64_t v) {
    for (; i < static_cast<int>(tree.size()); i += i & -i) tree[static_cast<size_t>(i)] += v;
  }
  static std::int64_t Query(const std::vector<std::int64_t>& tree, int i) {
    std::int64_t sum = 0;
    for (; i > 0; i -= i & -i) sum += tree[static_cast<size_t>(i)];
    return sum;
  }
  // The sum of the first n entries.
  std::int64_t Prefix(int n) const { return Query(m_base, n) * n - Query(m_scaled, n); }

  std::vector<std::int64_t> m_base, m_scaled;
};

}  // namespace

CHtmlTable::CHtmlTable() : CHtmlElement(TAG_TABLE) {}

CHtmlTable::~CHtmlTable() = default;

std::uint64_t CHtmlTable::GetMeasureCallCount() { return s_nMeasureCalls; }

void CHtmlTable::CountMeasureCall() { ++s_nMeasureCalls; }

CHtmlElement* CHtmlTable::Clone() {
  auto pCopy = std::make_unique<CHtmlTable>();
  pCopy->CopyHeader(*this);
  pCopy->m_nAlignOverride = m_nAlignOverride;
  pCopy->m_nRightX = m_nRightX;
  pCopy->m_nBottom = m_nBottom;
  pCopy->m_nColumnCount = m_nColumnCount;
  pCopy->m_nOverhead = m_nOverhead;
  pCopy->m_nTableHeight = m_nTableHeight;
  pCopy->m_nBorder = m_nBorder;
  pCopy->m_nCellSpacing = m_nCellSpacing;
  pCopy->m_nCellPadding = m_nCellPadding;
  pCopy->m_nTableWidth = m_nTableWidth;
  pCopy->m_bWidthPercent = m_bWidthPercent;
  pCopy->m_bgColor = m_bgColor;
  pCopy->m_borderColors = m_borderColors;
  pCopy->m_nNestingDepth = m_nNestingDepth;
  for (const auto& pRow : m_rows) {
    auto pRowCopy = std::make_unique<CHtmlTableRow>(pCopy.get(), pRow->m_nIndex);
    pRowCopy->m_nCellVAlign = pRow->m_nCellVAlign;
    pRowCopy->m_nCellAlign = pRow->m_nCellAlign;
    pRowCopy->m_bgColor = pRow->m_bgColor;
    pRowCopy->m_borderColors = pRow->m_borderColors;
    pRowCopy->m_nReach = pRow->m_nReach;
    pRowCopy->m_bSpanning = pRow->m_bSpanning;
    for (const CHtmlTableCell* pCell : pRow->m_slots) {
      pRowCopy->m_slots.push_back(nullptr);
      if (!pCell) continue;
      auto* pCellCopy = new CHtmlTableCell(pCell->m_nKind);
      pRowCopy->m_slots.back() = pCellCopy;
      pCellCopy->m_nRowSpan = pCell->m_nRowSpan;
      pCellCopy->m_nColSpan = pCell->m_nColSpan;
      pCellCopy->m_nCellVAlign = pCell->m_nCellVAlign;
      pCellCopy->m_nCellAlign = pCell->m_nCellAlign;
      pCellCopy->m_bNoWrap = pCell->m_bNoWrap;
      pCellCopy->m_nWidth = pCell->m_nWidth;
      pCellCopy->m_bWidthPercent = pCell->m_bWidthPercent;
      pCellCopy->m_rect = pCell->m_rect;
      pCellCopy->m_bgColor = pCell->m_bgColor;
      pCellCopy->m_borderColors = pCell->m_borderColors;
      CloneContents(pCell->m_contents, pCellCopy->m_contents);
    }
    pCopy->m_rows.push_back(std::move(pRowCopy));
  }
  for (CHtmlTableRow* pRow : m_spanningRows) pCopy->m_spanningRows.push_back(pCopy->GetRow(pRow->m_nIndex));
  if (m_pCaption) {
    pCopy->m_pCaption = std::make_unique<CTableCaption>();
    pCopy->m_pCaption->m_nPosition = m_pCaption->m_nPosition;
    CloneContents(m_pCaption->m_contents, pCopy->m_pCaption->m_contents);
  }
  return pCopy.release();
}

// Building ---------------------------------------------------------------------

void CHtmlTable::AddRow(CHtmlTableRow* pRow) {
  std::unique_ptr<CHtmlTableRow> pOwned(pRow);
  try {
    m_rows.push_back(std::move(pOwned));
  } catch (...) {
    AfxThrowMemoryException();
  }
  // Rows whose spans end above the new row can no longer reserve slots;
  // they are dropped whenever the list has doubled, so a row costs constant
  // time on average.
  if (m_spanningRows.size() >= m_nPruneAt) {
    const int index = pRow->m_nIndex;
    std::erase_if(m_spanningRows, [index](const CHtmlTableRow* p) { return p->GetReach() <= index; });
    m_nPruneAt = 2 * m_spanningRows.size() + 16;
  }
}

void CHtmlTable::NoteSpanningRow(CHtmlTableRow* pRow) {
  if (pRow->m_bSpanning) return;
  try {
    m_spanningRows.push_back(pRow);
  } catch (...) {
    AfxThrowMemoryException();
  }
  pRow->m_bSpanning = TRUE;
}

int CHtmlTable::SpendNullSlots(int nCount) {
  const int n = std::clamp(nCount, 0, m_nNullSlotsLeft);
  m_nNullSlotsLeft -= n;
  return n;
}

BOOL CHtmlTable::SpendSpanWalk() {
  if (m_nSpanWalkLeft <= 0) return FALSE;
  --m_nSpanWalkLeft;
  return TRUE;
}

void CHtmlTable::SetCaption(CTableCaption* pCaption) { m_pCaption.reset(pCaption); }

void CHtmlTable::ComputeOverhead() {
  int columns = 0;
  for (const auto& pRow : m_rows) columns = std::max(columns, pRow->GetSlotCount());
  m_nColumnCount = columns;
  const std::int64_t n = columns;
  m_nOverhead = ClampExtent((n + 1) * m_nCellSpacing + 2 * std::int64_t{m_nBorder} + 2 * n * m_nCellPadding);
}

// Measuring --------------------------------------------------------------------

int CHtmlTable::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  if (!MeasureColumns(pContext)) return MEASURE_NOT_READY;
  int minimum = 0, maximum = 0;
  if (m_nColumnCount > 0) {
    const std::int64_t overhead = pContext->ScaleX(m_nOverhead);
    minimum = ClampExtent(overhead + m_nSumMinima);
    maximum = ClampExtent(overhead + m_nSumMaxima);
  }
  if (m_nTableWidth > 0 && !m_bWidthPercent) {
    const int w = pContext->ScaleX(m_nTableWidth);
    if (w > minimum) {
      minimum = std::min(maximum, w);
      maximum = w;
    }
  }
  *pnMinimum = minimum;
  *pnMaximum = maximum;
  return MEASURE_DONE;
}

BOOL CHtmlTable::MeasureColumns(CLayoutContext* pContext) {
  const int n = m_nColumnCount;
  if (n <= 0) {
    m_nSumMinima = m_nSumMaxima = 0;
    return TRUE;
  }
  const bool bLayout = pContext->layoutPass != 0;
  if (bLayout && m_pColumns && m_nColumnsRound == s_nRound) return TRUE;
  if (!m_pColumns) {
    m_pColumns = std::make_unique<CColumnExtent[]>(static_cast<size_t>(n));
    // A first measurement on a paint pass measures every column.
    for (int i = 0; i < n; ++i) m_pColumns[i] = {MEASURE_NOT_READY, MEASURE_NOT_READY};
  }
  // Every column on a layout pass, else those not measured yet. Each cell
  // is measured where it starts, row by row.
  std::vector<bool> measure(static_cast<size_t>(n), bLayout);
  bool bAny = bLayout;
  for (int i = 0; i < n && !bLayout; ++i)
    if (m_pColumns[i].minWidth == MEASURE_NOT_READY) bAny = measure[static_cast<size_t>(i)] = true;
  if (!bAny) return TRUE;
  for (int i = 0; i < n; ++i)
    if (measure[static_cast<size_t>(i)]) m_pColumns[i] = {0, 0};
  for (const auto& pRow : m_rows) {
    for (int i = 0; i < std::min(n, pRow->GetSlotCount()); ++i) {
      if (!measure[static_cast<size_t>(i)] || pRow->MeasureColumn(pContext, i) != MEASURE_NOT_READY) continue;
      for (int j = 0; j < n; ++j) m_pColumns[j] = {MEASURE_NOT_READY, MEASURE_NOT_READY};
      m_nColumnsRound = 0;
      return FALSE;
    }
  }
  ShareSpans();
  SumColumnExtents();
  if (bLayout) m_nColumnsRound = s_nRound;
  return TRUE;
}

void CHtmlTable::SumColumnExtents(std::int64_t* pnMin, std::int64_t* pnMax) {
  std::int64_t sumMin = 0, sumMax = 0;
  for (int i = 0; i < m_nColumnCount; ++i) {
    sumMin += m_pColumns[i].minWidth;
    sumMax += m_pColumns[i].maxWidth;
  }
  m_nSumMinima = ClampExtent(sumMin);
  m_nSumMaxima = ClampExtent(sumMax);
  if (pnMin) *pnMin = sumMin;
  if (pnMax) *pnMax = sumMax;
}

// Each column, from the last to the first, takes the widths of the cells
// starting in it, from the last row to the first. A cell that spans further
// columns counts only what those columns do not already give, and an excess
// over the column's own width is shared out over all the columns it spans,
// the remainder to this one.
void CHtmlTable::ShareSpans() {
  const int n = m_nColumnCount;
  CColumnExtent* cols = m_pColumns.get();
  struct CStart {
    const CHtmlTableCell* pCell;
    int slots;  // of the cell's row
  };
  // The cells of each column in one array, last row first, so the walk
  // costs the number of cells rather than columns times rows.
  std::vector<int> first(static_cast<size_t>(n) + 1, 0);
  for (const auto& pRow : m_rows)
    for (int i = 0; i < std::min(n, pRow->GetSlotCount()); ++i)
      if (pRow->GetSlot(i)) ++first[static_cast<size_t>(i) + 1];
  for (int i = 0; i < n; ++i) first[static_cast<size_t>(i) + 1] += first[static_cast<size_t>(i)];
  std::vector<CStart> starts(static_cast<size_t>(first[static_cast<size_t>(n)]));
  std::vector<int> next(first.begin(), first.end() - 1);
  for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
    for (int i = 0; i < std::min(n, (*it)->GetSlotCount()); ++i)
      if (const CHtmlTableCell* pCell = (*it)->GetSlot(i))
        starts[static_cast<size_t>(next[static_cast<size_t>(i)]++)] = {pCell, (*it)->GetSlotCount()};

  for (int i = n - 1; i >= 0; --i) {
    for (int k = first[static_cast<size_t>(i)]; k < first[static_cast<size_t>(i) + 1]; ++k) {
      const CHtmlTableCell* pCell = starts[static_cast<size_t>(k)].pCell;
      std::int64_t c = pCell->m_nMinWidth, b = pCell->m_nMaxWidth;
      const int end = std::min({i + pCell->m_nColSpan, starts[static_cast<size_t>(k)].slots, n});
      if (pCell->m_nColSpan >= 2 && end >= 2) {
        std::int64_t sumMin = 0, sumMax = 0;
        for (int j = i + 1; j < end; ++j) {
          sumMin += cols[j].minWidth;
          sumMax += cols[j].maxWidth;
        }
        c = std::max<std::int64_t>(0, c - sumMin);
        b = std::max<std::int64_t>(0, b - sumMax);
        const int m = end - i;
        if (sumMin > 0 && cols[i].minWidth > 0 && c > cols[i].minWidth) {
          const std::int64_t e = c - cols[i].minWidth;
          for (int j = i + 1; j < end; ++j) cols[j].minWidth = ClampExtent(cols[j].minWidth + e / m);
          c = e / m + cols[i].minWidth + e % m;
        }
        if (sumMax > 0 && cols[i].maxWidth > 0 && b > cols[i].maxWidth) {
          const std::int64_t e = b - cols[i].maxWidth;
          for (int j = i + 1; j < end; ++j) cols[j].maxWidth = ClampExtent(cols[j].maxWidth + e / m);
          b = e / m + cols[i].maxWidth + e % m;
        }
      }
      cols[i].minWidth = ClampExtent(std::max<std::int64_t>(cols[i].minWidth, c));
      cols[i].maxWidth = ClampExtent(std::max<std::int64_t>(cols[i].maxWidth, b));
    }
  }
}

int CHtmlTable::GetIndentPixels(CLayoutContext* pContext) const {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? m_format.leftIndent * pSettings->GetAveCharWidth(pContext->dc) : 0;
}

int CHtmlTable::AvailableSpace(CLayoutContext* pContext) const {
  return pContext->right - pContext->left - GetIndentPixels(pContext);
}

// The space is shared out in proportion to each column's minimum plus
// maximum; columns that would fall below their minimum are raised to it and
// the others pay for it, never below their own minimum.
void CHtmlTable::ComputeColumnWidths(CLayoutContext* pContext) {
  if (!pContext->layoutPass && m_pColumnWidths) return;
  const int n = m_nColumnCount;
  if (n <= 0 || !m_pColumns) {
    m_nContentWidth = m_nSumMinima = m_nSumMaxima = 0;
    return;
  }
  if (!m_pColumnWidths) m_pColumnWidths = std::make_unique<int[]>(static_cast<size_t>(n));
  int* widths = m_pColumnWidths.get();
  const CColumnExtent* cols = m_pColumns.get();
  std::int64_t sMin = 0, sMax = 0;
  SumColumnExtents(&sMin, &sMax);
  const std::int64_t overhead = pContext->ScaleX(m_nOverhead);
  const bool bWidth = m_nTableWidth > 0;
  std::int64_t requested = 0;
  if (bWidth) {
    // A percentage is a share of this context's own width, already in
    // device pixels.
    requested = m_bWidthPercent ? std::int64_t{AvailableSpace(pContext)} * m_nTableWidth / 100
                                : std::int64_t{pContext->ScaleX(m_nTableWidth)};
    requested = std::max(requested, overhead + sMin);
  }
  const std::int64_t space =
      bWidth ? requested - overhead : std::int64_t{AvailableSpace(pContext)} - overhead;

  if (space >= sMax) {
    for (int j = 0; j < n; ++j) widths[j] = cols[j].maxWidth;
  } else if (space <= sMin) {
    for (int j = 0; j < n; ++j) widths[j] = cols[j].minWidth;
  } else {
    std::int64_t shortfall = 0;
    int raised = 0;
    std::vector<bool> short_(static_cast<size_t>(n), false);
    const std::int64_t total = std::max<std::int64_t>(sMax + sMin, 1);
    for (int j = 0; j < n; ++j) {
      std::int64_t w = space * (cols[j].maxWidth + cols[j].minWidth) / total;
      if (w < cols[j].minWidth) {
        shortfall += cols[j].minWidth - w;
        ++raised;
        short_[static_cast<size_t>(j)] = true;
        w = cols[j].minWidth;
      } else if (w > cols[j].maxWidth) {
        w = cols[j].maxWidth;
      }
      widths[j] = ClampExtent(w);
    }
    if (raised > 0 && raised < n) {
      const std::int64_t others = n - raised;
      const std::int64_t give = shortfall / others + shortfall % others;
      for (int j = 0; j < n; ++j) {
        if (short_[static_cast<size_t>(j)]) continue;
        widths[j] = widths[j] - cols[j].minWidth < give ? cols[j].minWidth : ClampExtent(widths[j] - give);
      }
    }
  }
  std::int64_t sum = 0;
  for (int j = 0; j < n; ++j) sum += widths[j];
  if (overhead + sum >= requested) {
    m_nContentWidth = ClampExtent(sum);
  } else {
    // Narrow contents in a wide table: every column grows by the same share
    // and the last one takes the remainder.
    const std::int64_t missing = requested - overhead - sum;
    for (int j = 0; j < n; ++j) widths[j] = ClampExtent(widths[j] + missing / n);
    widths[n - 1] = ClampExtent(widths[n - 1] + missing % n);
    m_nContentWidth = ClampExtent(requested - overhead);
  }
  m_pColumnOffsets = std::make_unique<std::int64_t[]>(static_cast<size_t>(n) + 1);
  for (int j = 0; j < n; ++j) m_pColumnOffsets[j + 1] = m_pColumnOffsets[j] + widths[j];
}

// Rows from the last to the first take the heights of the cells starting in
// them; a cell spanning further rows counts only what those rows do not
// already give, and shares an excess over this row's height out over all
// the rows it spans, the remainder to this one.
BOOL CHtmlTable::ComputeRowHeights(CLayoutContext* pContext) {
  const int rows = GetRowCount();
  if (rows == 0) {
    m_nTableHeight = 0;
    m_nSumRowHeights = 0;
    return FALSE;
  }
  if (!pContext->layoutPass && m_pRowHeights) return TRUE;
  // A cell measures in the outer line buffer while that line is empty, else
  // in one of its own: one such buffer then serves every cell, instead of a
  // new one per cell.
  CLayoutContext ownLine;
  CLayoutContext* pMeasure = pContext;
  if (pContext->itemCount > 0) {
    ownLine = *pContext;
    ownLine.items = NewLineItems();
    ownLine.itemCount = 0;
    pMeasure = &ownLine;
  }
  for (const auto& pRow : m_rows) pRow->MeasureHeights(pMeasure);
  CRangeSums heights(rows);
  for (int i = rows - 1; i >= 0; --i) {
    const CHtmlTableRow& row = *m_rows[static_cast<size_t>(i)];
    for (int slot = 0; slot < row.GetSlotCount(); ++slot) {
      const CHtmlTableCell* pCell = row.GetSlot(slot);
      if (!pCell) continue;
      std::int64_t h = pCell->m_nContentHeight;
      const std::int64_t own = heights.Sum(i, i);
      const int end = std::min(i + pCell->m_nRowSpan, rows);
      if (pCell->m_nRowSpan >= 2 && end >= 2) {
        const std::int64_t below = heights.Sum(i + 1, end - 1);
        h = std::max<std::int64_t>(0, h - below);
        if (below > 0 && own > 0 && h > own) {
          const std::int64_t e = h - own;
          const int m = end - i;
          heights.Add(i + 1, end - 1, e / m);
          h = e / m + own + e % m;
        }
      }
      if (h > own) heights.Add(i, i, h - own);
    }
  }
  if (!m_pRowHeights) m_pRowHeights = std::make_unique<int[]>(static_cast<size_t>(rows));
  m_pRowOffsets = std::make_unique<std::int64_t[]>(static_cast<size_t>(rows) + 1);
  for (int i = 0; i < rows; ++i) {
    m_pRowHeights[i] = ClampExtent(heights.Sum(i, i));
    m_pRowOffsets[i + 1] = m_pRowOffsets[i] + m_pRowHeights[i];
  }
  const std::int64_t sum = m_pRowOffsets[rows];
  m_nSumRowHeights = ClampExtent(sum);
  const std::int64_t border = pContext->ScaleX(m_nBorder), spacing = pContext->ScaleX(m_nCellSpacing),
                     padding = pContext->ScaleX(m_nCellPadding);
  m_nTableHeight = ClampExtent(sum + 2 * border + (rows + 1) * spacing + 2 * rows * padding);
  return TRUE;
}

int CHtmlTable::GetColumnsWidth(int nFirst, int nCount) const {
  if (!m_pColumnOffsets || nCount <= 0) return 0;
  const int from = std::clamp(nFirst, 0, m_nColumnCount);
  const int to =
      static_cast<int>(std::clamp<std::int64_t>(std::int64_t{nFirst} + nCount, from, m_nColumnCount));
  return ClampExtent(m_pColumnOffsets[to] - m_pColumnOffsets[from]);
}

int CHtmlTable::GetRowsHeight(int nFirst, int nCount) const {
  if (!m_pRowOffsets || nCount <= 0) return 0;
  const int rows = GetRowCount();
  const int from = std::clamp(nFirst, 0, rows);
  const int to = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{nFirst} + nCount, from, rows));
  return ClampExtent(m_pRowOffsets[to] - m_pRowOffsets[from]);
}

// The measuring round --------------------------------------------------------------

BOOL CHtmlTable::SizeTable(CLayoutContext* pContext) {
  if (!pContext->layoutPass) {
    const bool bReady = m_nColumnCount == 0 || (m_pColumns && m_pColumns[0].minWidth != MEASURE_NOT_READY);
    if (bReady && m_pColumnWidths && (m_pRowHeights || m_rows.empty())) return TRUE;
  } else if (m_nNestingDepth == 0) {
    ++s_nRound;
  }
  const int space = AvailableSpace(pContext);
  if (pContext->layoutPass && m_nSizedRound == s_nRound && m_nSizedSpace == space) return TRUE;
  if (!MeasureColumns(pContext)) return FALSE;
  ComputeColumnWidths(pContext);
  ComputeRowHeights(pContext);
  if (pContext->layoutPass) {
    m_nSizedRound = s_nRound;
    m_nSizedSpace = space;
    KeepSize(space, GetOuterWidth(pContext), m_nTableHeight);
  }
  return TRUE;
}

BOOL CHtmlTable::MeasureSize(CLayoutContext* pContext, int* pnOuterWidth, int* pnHeight) {
  if (pContext->layoutPass && m_nNestingDepth > 0 && m_nKeptRound == s_nRound) {
    const int space = AvailableSpace(pContext);
    for (int i = 0; i < m_nKeptCount; ++i) {
      if (m_kept[i].space != space) continue;
      *pnOuterWidth = m_kept[i].outerWidth;
      *pnHeight = m_kept[i].height;
      return TRUE;
    }
  }
  if (!SizeTable(pContext)) return FALSE;
  *pnOuterWidth = GetOuterWidth(pContext);
  *pnHeight = m_nTableHeight;
  return TRUE;
}

void CHtmlTable::KeepSize(int nSpace, int nOuterWidth, int nHeight) {
  if (m_nKeptRound != s_nRound) {
    m_nKeptRound = s_nRound;
    m_nKeptCount = 0;
  }
  for (int i = 0; i < m_nKeptCount; ++i) {
    if (m_kept[i].space != nSpace) continue;
    m_kept[i] = {nSpace, nOuterWidth, nHeight};
    return;
  }
  if (m_nKeptCount < kKeptSizes) {
    m_kept[m_nKeptCount++] = {nSpace, nOuterWidth, nHeight};
    return;
  }
  std::move(m_kept + 1, m_kept + kKeptSizes, m_kept);
  m_kept[kKeptSizes - 1] = {nSpace, nOuterWidth, nHeight};
}

int CHtmlTable::GetOuterWidth(CLayoutContext* pContext) const {
  return ClampExtent(std::int64_t{m_nContentWidth} + pContext->ScaleX(m_nOverhead));
}

void CHtmlTable::FreeSizing() {
  m_pColumns.reset();
  m_pColumnWidths.reset();
  m_pRowHeights.reset();
  m_pColumnOffsets.reset();
  m_pRowOffsets.reset();
  m_nColumnsRound = m_nSizedRound = m_nKeptRound = 0;
  m_nKeptCount = 0;
}
