// The builder's table tags. A TABLE element is not appended when its start
// tag arrives: the builder collects rows and cells into it, sends every
// element made meanwhile into the current cell, and appends the finished
// table to the context it interrupted (the document or an outer cell) at the
// end tag. Each open table has its own formatting stacks; the outer ones are
// saved at its start tag and come back at its end.
#include <algorithm>
#include <cstring>

#include "html/BlockElements.h"
#include "html/BuilderValues.h"
#include "html/ElementArray.h"
#include "html/HtmlBuilder.h"
#include "html/HtmlTable.h"
#include "net/WebColors.h"
#include "platform/core/Exceptions.h"

namespace {

// The closing code of a TH cell's bold entry: no end tag removes it, the
// next cell or row resets the stack.
constexpr WORD kHeaderCellStyleCode = 382;

// A decimal number clamped to [nMin, nMax]; a missing value or text that
// is no number counts as 0 before clamping.
int ClampedNumber(const char* psz, int nMin, int nMax) {
  return psz ? ParseNumber(psz, nMin, nMax) : std::clamp(0, nMin, nMax);
}

BYTE CellAlignOf(const char* psz) {
  if (EqualsNoCase(psz, "left")) return CELL_ALIGN_LEFT;
  if (EqualsNoCase(psz, "right")) return CELL_ALIGN_RIGHT;
  return CELL_ALIGN_CENTER;
}

BYTE CellVAlignOf(const char* psz) {
  if (EqualsNoCase(psz, "top")) return CELL_VALIGN_TOP;
  if (EqualsNoCase(psz, "bottom")) return CELL_VALIGN_BOTTOM;
  return CELL_VALIGN_MIDDLE;
}

// WIDTH: pixels up to the pixel limit, or with a per cent sign a percentage
// of 0 to 100.
void ReadWidth(const char* psz, int& nWidth, BYTE& bPercent) {
  if (!psz) return;
  bPercent = std::strchr(psz, '%') ? 1 : 0;
  nWidth = ClampedNumber(psz, 0, bPercent ? 100 : TABLE_MAX_PIXELS);
}

}  // namespace

void CHtmlBuilder::OnTable() {
  if (static_cast<int>(m_openTables.size()) >= TABLE_MAX_NESTING) {
    // Too deep: the tag counts as unknown, and so does its end tag.
    ++m_nSkippedTables;
    m_attributes.clear();
    return;
  }
  auto pTable = std::make_unique<CHtmlTable>();
  NewHeader(pTable.get());
  m_pCurrentCaption = nullptr;

  if (const char* psz = FindAttribute(ATTR_ALIGN)) {
    if (EqualsNoCase(psz, "center"))
      pTable->m_nAlignOverride = ALIGN_CENTER;
    else if (EqualsNoCase(psz, "right"))
      pTable->m_nAlignOverride = ALIGN_RIGHT;
    else if (EqualsNoCase(psz, "left"))
      pTable->m_nAlignOverride = ALIGN_LEFT;
  }
  if (HasAttribute(ATTR_BORDER)) {
    const char* psz = FindAttribute(ATTR_BORDER);
    pTable->m_nBorder = psz ? ClampedNumber(psz, 0, TABLE_MAX_PIXELS) : 2;
  }
  if (HasAttribute(ATTR_CELLPADDING))
    pTable->m_nCellPadding = ClampedNumber(FindAttribute(ATTR_CELLPADDING), 0, TABLE_MAX_PIXELS);
  if (HasAttribute(ATTR_CELLSPACING))
    pTable->m_nCellSpacing = ClampedNumber(FindAttribute(ATTR_CELLSPACING), 0, TABLE_MAX_PIXELS);
  ReadWidth(FindAttribute(ATTR_WIDTH), pTable->m_nTableWidth, pTable->m_bWidthPercent);
  if (const char* psz = FindAttribute(ATTR_BGCOLOR)) pTable->m_bgColor = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR)) pTable->m_borderColors.color = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR_LIGHT))
    pTable->m_borderColors.light = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR_DARK)) pTable->m_borderColors.dark = ParseColor(psz);
  m_attributes.clear();

  COpenTable open;
  open.pTable = std::move(pTable);
  open.pOuterRow = m_pCurrentRow;
  open.pOuterCell = m_pCurrentCell;
  open.outerFonts = m_fontStack;
  open.outerBlocks = m_blockStack;
  m_openTables.push_back(std::move(open));
  ResetStacks();
  m_pCurrentRow = nullptr;
  m_pCurrentCell = nullptr;
  m_bInTable = TRUE;
  m_bInCell = FALSE;
}

void CHtmlBuilder::OnTableRow() {
  if (m_openTables.empty()) {
    m_attributes.clear();
    return;
  }
  m_pCurrentCaption = nullptr;
  FlushText();
  ResetStacks();
  CHtmlTable* pTable = m_openTables.back().pTable.get();
  auto* pRow = new CHtmlTableRow(pTable, pTable->GetRowCount());
  if (const char* psz = FindAttribute(ATTR_ALIGN)) pRow->m_nCellAlign = CellAlignOf(psz);
  if (const char* psz = FindAttribute(ATTR_VALIGN)) pRow->m_nCellVAlign = CellVAlignOf(psz);
  if (const char* psz = FindAttribute(ATTR_BGCOLOR)) pRow->m_bgColor = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR)) pRow->m_borderColors.color = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR_LIGHT)) pRow->m_borderColors.light = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR_DARK)) pRow->m_borderColors.dark = ParseColor(psz);
  m_attributes.clear();
  pTable->AddRow(pRow);
  m_pCurrentRow = pRow;
  m_pCurrentCell = nullptr;
  m_bInCell = FALSE;
}

void CHtmlBuilder::OnTableRowEnd() {
  FlushText();
  if (m_openTables.empty()) return;
  m_pCurrentCaption = nullptr;
  m_pCurrentRow = nullptr;
  m_pCurrentCell = nullptr;
  m_bInCell = FALSE;
}

void CHtmlBuilder::OnTableCell(WORD nCode) {
  if (m_openTables.empty()) {
    m_attributes.clear();
    return;
  }
  m_pCurrentCaption = nullptr;
  if (!m_pCurrentRow) {
    // The implicit row takes none of the cell's attributes.
    std::vector<CPendingAttribute> cellAttributes;
    cellAttributes.swap(m_attributes);
    OnTableRow();
    m_attributes.swap(cellAttributes);
  }
  ResetStacks();
  auto* pCell = new CHtmlTableCell(nCode);
  if (nCode == TAG_TH) {
    pCell->m_nCellAlign = CELL_ALIGN_CENTER;
    CFontStyleEntry bold = m_fontStack.Top();
    bold.fontKey = MakeFontKey(FontKeyFace(bold.fontKey), FontKeyPoints(bold.fontKey), FONT_BOLD);
    bold.closingToken = kHeaderCellStyleCode;
    m_fontStack.Push(bold);
  }
  if (const char* psz = FindAttribute(ATTR_ALIGN)) pCell->m_nCellAlign = CellAlignOf(psz);
  if (const char* psz = FindAttribute(ATTR_VALIGN)) pCell->m_nCellVAlign = CellVAlignOf(psz);
  if (HasAttribute(ATTR_COLSPAN))
    pCell->m_nColSpan = ClampedNumber(FindAttribute(ATTR_COLSPAN), 1, TABLE_MAX_COLSPAN);
  if (HasAttribute(ATTR_ROWSPAN))
    pCell->m_nRowSpan = ClampedNumber(FindAttribute(ATTR_ROWSPAN), 1, TABLE_MAX_ROWSPAN);
  if (HasAttribute(ATTR_NOWRAP)) pCell->m_bNoWrap = 1;
  ReadWidth(FindAttribute(ATTR_WIDTH), pCell->m_nWidth, pCell->m_bWidthPercent);
  if (const char* psz = FindAttribute(ATTR_BGCOLOR)) pCell->m_bgColor = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR)) pCell->m_borderColors.color = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR_LIGHT)) pCell->m_borderColors.light = ParseColor(psz);
  if (const char* psz = FindAttribute(ATTR_BORDER_COLOR_DARK)) pCell->m_borderColors.dark = ParseColor(psz);
  m_attributes.clear();
  m_pCurrentRow->AddCell(pCell);
  m_pCurrentCell = pCell;
  m_bInCell = TRUE;
}

void CHtmlBuilder::OnCaption() {
  if (m_openTables.empty()) {
    m_attributes.clear();
    return;
  }
  const BYTE nPosition = EqualsNoCase(FindAttribute(ATTR_ALIGN), "bottom") ? CAPTION_BOTTOM : CAPTION_TOP;
  m_attributes.clear();
  CHtmlTable* pTable = m_openTables.back().pTable.get();
  CTableCaption* pCaption = pTable->m_pCaption.get();
  if (!pCaption) {
    pCaption = new CTableCaption;
    pTable->SetCaption(pCaption);
  } else if (pCaption->m_contents.GetSize() > 0) {
    // A further CAPTION goes on below the first on a line of its own: the
    // view already knows the first one's links and fields, so they stay.
    auto pBreak = std::make_unique<CBrElement>();
    NewHeader(pBreak.get());
    pCaption->m_contents.Add(pBreak.get());
    pBreak.release();
  }
  pCaption->m_nPosition = nPosition;
  m_pCurrentCaption = pCaption;
}

void CHtmlBuilder::OnCaptionEnd() {
  FlushText();
  m_pCurrentCaption = nullptr;
}

void CHtmlBuilder::OnTableEnd() {
  FlushText();
  if (m_nSkippedTables > 0) {
    --m_nSkippedTables;
    return;
  }
  if (m_openTables.empty()) return;
  CloseTable();
}

// Closes the innermost open table: the end marker gets the header of the
// table's own stacks, the table goes to the context it interrupted, and
// that context's row, cell and stacks come back.
void CHtmlBuilder::CloseTable() {
  FlushText();
  auto pEnd = std::make_unique<CBlockEndElement>(TAG_TABLE_END);
  NewHeader(pEnd.get());
  COpenTable open = std::move(m_openTables.back());
  m_openTables.pop_back();
  m_pCurrentCaption = nullptr;
  m_pCurrentRow = open.pOuterRow;
  m_pCurrentCell = open.pOuterCell;
  m_bInTable = !m_openTables.empty();
  m_bInCell = m_pCurrentCell != nullptr;

  CHtmlTable* pTable = open.pTable.release();
  pTable->ComputeOverhead();
  pTable->m_nNestingDepth = static_cast<int>(m_openTables.size());
  AddElement(pTable);
  m_fontStack = open.outerFonts;
  m_blockStack = open.outerBlocks;
  AddElement(pEnd.release());
  // A table that had to start an implicit cell of the outer table (the end
  // marker follows it there) leaves the outer row and cell as they were:
  // what follows starts another cell.
  m_pCurrentRow = open.pOuterRow;
  m_pCurrentCell = open.pOuterCell;
  m_bInCell = m_pCurrentCell != nullptr;
}

// Inside a table an element goes to the current cell, else to the current
// caption, else to a cell made for it; the pending attributes and the text
// collected so far wait while that cell (and maybe its row) is started.
void CHtmlBuilder::AddTableElement(CHtmlElement* pElement) {
  try {
    if (!m_pCurrentCell && !m_pCurrentCaption) {
      std::vector<CPendingAttribute> attributes;
      attributes.swap(m_attributes);
      std::unique_ptr<char[]> pBuffer = std::move(m_pBuffer);
      const int nLength = m_nBufferLength, nCapacity = m_nBufferCapacity;
      m_nBufferLength = m_nBufferCapacity = 0;
      if (!m_pCurrentRow) OnTableRow();
      OnTableCell(TAG_TD);
      m_attributes.swap(attributes);
      m_pBuffer = std::move(pBuffer);
      m_nBufferLength = nLength;
      m_nBufferCapacity = nCapacity;
    }
    CElementArray& contents = m_pCurrentCell ? m_pCurrentCell->m_contents : m_pCurrentCaption->m_contents;
    contents.Add(pElement);
  } catch (...) {
    delete pElement;
    throw;
  }
}
