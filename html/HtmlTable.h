#pragma once
// CHtmlTable: the element of a TABLE. It is one element of the list that
// holds it (the document's, or an outer cell's) and owns its rows, their
// cells, the caption, and the elements inside cells and caption.
//
// A row is a list of slots: a cell where it starts, null where a cell of this
// row or of a row above spans over the column. So slot i of every row is
// column i, and the table has as many columns as its longest row has slots.
//
// Sizing (every layout pass, before drawing): the narrowest and widest width
// of every cell and column (MeasureColumns), the column widths for the space
// the context offers (ComputeColumnWidths), the content height of every cell
// at its column width and the row heights (ComputeRowHeights). SizeTable
// runs the three once per measuring round and space, so tables nested in
// cells are measured once per pass however deep they sit:
// - a round starts when a table outside any cell is sized on a layout pass;
//   every table inside it then finds its measurements stale;
// - the column widths and row heights are kept with the space they were
//   computed for; a second request for the same space in the same round
//   uses them, and a measure-only format of a table takes its outer width
//   and height from MeasureSize without walking its cells.
// The layout therefore sizes a table with SizeTable on a layout pass (not
// with the three steps one by one), and a measure-only format asks
// MeasureSize; cells that span use GetColumnsWidth and GetRowsHeight.
//
// Pixel sizes taken from attributes (border, spacing, padding, overhead and
// widths in pixels) are kept as written and converted with the context's
// ScaleX when a pass prints, also where they are used vertically.

#include <cstdint>
#include <memory>
#include <vector>

#include "html/ElementArray.h"
#include "html/HtmlElement.h"

class CDC;
struct CLayoutContext;
class CHtmlTable;

// Limits on what a document may ask for; larger values are clamped.
constexpr int TABLE_MAX_COLSPAN = 1000;
constexpr int TABLE_MAX_ROWSPAN = 65534;
constexpr int TABLE_MAX_PIXELS = 32767;  // WIDTH, BORDER, CELLPADDING, CELLSPACING
// Tables open inside each other at once; deeper TABLE tags are ignored.
constexpr int TABLE_MAX_NESTING = 64;
// Every computed table extent is kept below this, so sums of a few of them
// stay within an int.
constexpr int TABLE_MAX_EXTENT = 1 << 28;
// A computed extent held to 0..TABLE_MAX_EXTENT.
inline int ClampExtent(std::int64_t n) {
  return static_cast<int>(n < 0 ? 0 : n > TABLE_MAX_EXTENT ? TABLE_MAX_EXTENT : n);
}
// Budgets of one table for span carrying. Null slots stand for no input of
// their own, so a few hundred bytes of spans could otherwise ask for a
// number of slots that grows with the square of the rows; walking the rows
// that still span down is bounded the same way. Ordinary tables come
// nowhere near either.
constexpr int TABLE_MAX_NULL_SLOTS = 1 << 22;
constexpr std::int64_t TABLE_MAX_SPAN_WALK = std::int64_t{1} << 24;

// Alignment codes of rows and cells (the table's own ALIGN uses the block
// alignment codes of HtmlElement.h: 1 left, 2 right, 0x20 centre).
enum CellAlignment : BYTE {
  CELL_ALIGN_NONE = 0,
  CELL_ALIGN_LEFT = 1,
  CELL_ALIGN_RIGHT = 2,
  CELL_ALIGN_CENTER = 0x20,
};
enum CellVAlignment : BYTE {
  CELL_VALIGN_NONE = 0,
  CELL_VALIGN_TOP = 4,
  CELL_VALIGN_BOTTOM = 8,
  CELL_VALIGN_MIDDLE = 64,
};
enum CaptionPosition : BYTE { CAPTION_TOP = 4, CAPTION_BOTTOM = 8 };

// Results of the measuring calls (CHtmlElement::MeasureWidths).
constexpr int MEASURE_DONE = 1;
constexpr int MEASURE_NO_WIDTH = -1;
constexpr int MEASURE_NOT_READY = -2;

// The border colours of TABLE, TR, TD and TH (BORDERCOLOR, BORDERCOLORLIGHT,
// BORDERCOLORDARK): read and kept; the borders are drawn in the system's
// button colours.
struct CBorderColors {
  COLORREF color = NO_COLOR;
  COLORREF light = NO_COLOR;
  COLORREF dark = NO_COLOR;
};

// What a table hands its rows and cells while it formats them: its spacing,
// padding and border (scaled when printing), the row's alignments and
// background, and the rectangle of the cell being formatted (document
// coordinates).
struct CCellLayout {
  int spacing = 0;
  int padding = 0;
  int border = 0;
  BYTE rowAlign = CELL_ALIGN_NONE;
  BYTE rowVAlign = CELL_VALIGN_NONE;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  COLORREF rowBgColor = NO_COLOR;
};

// One TD or TH. Owned by the slot of its row where it starts.
class CHtmlTableCell {
 public:
  explicit CHtmlTableCell(WORD nKind);
  // Deletes the contents.
  ~CHtmlTableCell();
  CHtmlTableCell(const CHtmlTableCell&) = delete;
  CHtmlTableCell& operator=(const CHtmlTableCell&) = delete;

  // Measures m_nMinWidth and m_nMaxWidth from the contents: the widest
  // element minimum, and the widest run of element maxima between block
  // boundaries; then the cell's WIDTH in pixels (a percentage counts as 0)
  // raises both, or a WIDTH below the minimum raises the maximum to it.
  // MEASURE_DONE, or MEASURE_NOT_READY when an element cannot tell its width
  // yet (the widths are then incomplete).
  int MeasureWidths(CLayoutContext* pContext);
  // Lays the contents out measure-only at nWidth in a copy of the context
  // (no floats, its own line) and stores the height in m_nContentHeight.
  void MeasureHeight(CLayoutContext* pContext, int nWidth);
  // Layout pass: lays the contents out in a context of its own inside the
  // record's rectangle (less the padding), aligned by the cell, the row or
  // the cell's kind, and records the rectangle. Paint pass: repaints the
  // contents in the recorded rectangle that lie in the visible band. Both
  // paint the background and, for a cell with contents in a table with a
  // border, the sunken frame. 0 when an element inside is not ready.
  int Format(CLayoutContext* pContext, CCellLayout& layout);
  // Fills the rectangle (window coordinates) with the colour.
  static void FillBackground(CDC* pDC, const RECT& rect, COLORREF color);

  WORD m_nKind;  // TAG_TD or TAG_TH
  int m_nRowSpan = 1;
  int m_nColSpan = 1;
  BYTE m_nCellVAlign = CELL_VALIGN_NONE;
  BYTE m_nCellAlign = CELL_ALIGN_NONE;  // a TH starts centred
  BYTE m_bNoWrap = 0;                   // NOWRAP
  int m_nWidth = 0;                     // WIDTH; 0 when absent
  BYTE m_bWidthPercent = 0;             // WIDTH was a percentage, 0..100
  int m_nContentHeight = 0;
  int m_nMinWidth = 0;
  int m_nMaxWidth = 0;
  // Recorded by the last layout pass, document coordinates.
  RECT m_rect = {NOT_LAID_OUT, NOT_LAID_OUT, NOT_LAID_OUT, NOT_LAID_OUT};
  COLORREF m_bgColor = NO_COLOR;
  CBorderColors m_borderColors;
  // The cell's elements, owned (deleted with the cell).
  CElementArray m_contents;
};

// One TR. Owned by its table.
class CHtmlTableRow {
 public:
  CHtmlTableRow(CHtmlTable* pTable, int nIndex);
  // Deletes the cells that start in it.
  ~CHtmlTableRow();
  CHtmlTableRow(const CHtmlTableRow&) = delete;
  CHtmlTableRow& operator=(const CHtmlTableRow&) = delete;

  // Appends the cell (the row owns it then) after the null slots that cells
  // of earlier rows spanning into this row reserve, and then colSpan - 1
  // null slots for its own columns. Throws the framework's memory exception
  // when the slots cannot grow; the cell is deleted then.
  void AddCell(CHtmlTableCell* pCell);
  // The cell starting at column nColumn measures its widths; MEASURE_DONE for
  // an empty slot or a column past the row's end.
  int MeasureColumn(CLayoutContext* pContext, int nColumn);
  // Every cell measures its content height at the sum of the widths of the
  // columns it spans (without padding or spacing).
  void MeasureHeights(CLayoutContext* pContext);
  // Formats every cell of the row (see CHtmlTableCell::Format): on a layout
  // pass each at the pen, as wide as its columns and as tall as its rows;
  // the pen and margins are left as they were. 0 when a cell is not ready.
  int Format(CLayoutContext* pContext, CCellLayout& layout);

  int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
  // The cell starting at slot i, or null (a spanned slot). No bounds check
  // beyond an assertion.
  CHtmlTableCell* GetSlot(int i) const;
  // The greatest row index any cell of the row reaches with its row span
  // (exclusive).
  int GetReach() const { return m_nReach; }

  CHtmlTable* m_pTable;
  int m_nIndex;  // 0-based
  BYTE m_nCellVAlign = CELL_VALIGN_NONE;
  BYTE m_nCellAlign = CELL_ALIGN_NONE;
  COLORREF m_bgColor = NO_COLOR;
  CBorderColors m_borderColors;

 private:
  friend class CHtmlTable;  // copies the slots when cloning
  // Cells owned where they start; null slots are covered columns.
  std::vector<CHtmlTableCell*> m_slots;
  int m_nReach = 0;
  BOOL m_bSpanning = FALSE;  // in the table's list of spanning rows
};

// CAPTION. Owned by its table.
class CTableCaption {
 public:
  CTableCaption();
  // Deletes the contents.
  ~CTableCaption();
  CTableCaption(const CTableCaption&) = delete;
  CTableCaption& operator=(const CTableCaption&) = delete;

  // Layout pass: the contents, each centred, between the context's margins,
  // then the line is closed. Paint pass: repaints the contents. 0 when an
  // element inside is not ready.
  int Format(CLayoutContext* pContext);

  BYTE m_nPosition = CAPTION_TOP;
  CElementArray m_contents;  // owned
};

// Minimum and maximum width of one column; both MEASURE_NOT_READY after a
// measurement found an element that could not tell its width.
struct CColumnExtent {
  int minWidth;
  int maxWidth;
};

class CHtmlTable : public CHtmlElement {
 public:
  CHtmlTable();
  // Deletes the rows (and their cells), the caption and the sizing arrays.
  ~CHtmlTable() override;
  // A whole copy: the same attributes, and copies of the rows, cells,
  // caption and every element in them. Sizes are computed again.
  CHtmlElement* Clone() override;

  // The table's size as a cell content, from its column measurements (see
  // MeasureColumns): minimum = overhead + sum of column minima, maximum =
  // overhead + sum of column maxima; a WIDTH in pixels above the minimum
  // becomes the maximum and raises the minimum towards it. MEASURE_DONE, or
  // MEASURE_NOT_READY when a cell is not ready.
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  // Lays the table out and paints it (HtmlTableLayout.cpp).
  int Format(CLayoutContext* pContext) override;
  int GetHeight() override { return m_nTableHeight; }
  int GetBlankLines() override { return 0; }
  // The element operations reach the elements in the cells (rows in order,
  // cells in order, null slots skipped) and most of them the caption's.
  void StartImageLoad() override;
  int HitTest(POINT pt) override;
  int SelectInRect(CSelectionRecord* pSelection) override;
  int SelectAll(CSelectionRecord* pSelection, int bRepaint) override;
  int ClearSelection(CSelectionRecord* pSelection, int bRepaint) override;
  int IsSelectable() override { return 1; }
  int HasSelection() override;
  // Frees the sizing and drops every cell element's layout.
  void DiscardLayout() override;
  // The selected text, each row and each cell on a line of its own; the
  // caption is not copied.
  int AppendText(HGLOBAL* phText, int* pnLength) override;
  // A match never spans two cells.
  int FindText(CFindState* pFind) override;
  // The table itself, or the element when a cell holds it.
  CHtmlElement* FindElement(CHtmlElement* pElement) override;

  // The raised border around the inner rectangle (document coordinates),
  // m_nBorder pixels wide (scaled).
  void DrawBorder(CLayoutContext* pContext, int nLeft, int nTop, int nRight, int nBottom);
  // Fills the rectangle (window coordinates) with the colour.
  static void FillBackground(CDC* pDC, const RECT& rect, COLORREF color);

  // Building --------------------------------------------------------------

  // Appends the row; the table owns it then. Throws the framework's memory
  // exception when the list cannot grow (the row is deleted then).
  void AddRow(CHtmlTableRow* pRow);
  // Sets the caption, deleting an earlier one; the table owns it.
  void SetCaption(CTableCaption* pCaption);
  // m_nColumnCount and m_nOverhead; the builder calls it at the end tag.
  void ComputeOverhead();
  // The rows whose cells may still span into a row added now, nearest last
  // (the span carrying of CHtmlTableRow::AddCell walks only these).
  const std::vector<CHtmlTableRow*>& GetSpanningRows() const { return m_spanningRows; }
  // A row that just got a cell spanning down past it (CHtmlTableRow::AddCell).
  void NoteSpanningRow(CHtmlTableRow* pRow);
  // Takes up to nCount null slots from the budget; returns how many.
  int SpendNullSlots(int nCount);
  // Takes one step of span walking from the budget; FALSE when it is spent.
  BOOL SpendSpanWalk();

  // Sizing ---------------------------------------------------------------

  // Measures the columns: on a layout pass every column (once per measuring
  // round), otherwise only the columns still marked not ready. FALSE when a
  // cell is not ready: every column is then marked MEASURE_NOT_READY.
  BOOL MeasureColumns(CLayoutContext* pContext);
  // The column widths and m_nContentWidth for the space between the
  // context's `left` and `right`, less the table's indent. A paint pass keeps
  // the widths it finds.
  void ComputeColumnWidths(CLayoutContext* pContext);
  // The row heights, their sum and m_nTableHeight from the cells' content
  // heights at the current column widths. FALSE for a table without rows
  // (m_nTableHeight 0).
  BOOL ComputeRowHeights(CLayoutContext* pContext);
  // The three steps above for the space the context offers, done once per
  // measuring round and space: the column widths and row heights are then
  // those of this space. On a layout pass a table outside any cell starts a
  // new measuring round first. A paint pass keeps the sizes of the last
  // layout pass. FALSE when a cell is not ready (the pass stops).
  BOOL SizeTable(CLayoutContext* pContext);
  // For a measure-only format: the outer width (content width + overhead,
  // scaled) and m_nTableHeight for the space the context offers, from this
  // round's sizes when that space was sized already, else by SizeTable.
  // FALSE when a cell is not ready.
  BOOL MeasureSize(CLayoutContext* pContext, int* pnOuterWidth, int* pnHeight);
  // The table's outer width after sizing: content width + overhead (scaled).
  int GetOuterWidth(CLayoutContext* pContext) const;
  // The room the table's own indent takes: left indent x average character
  // width.
  int GetIndentPixels(CLayoutContext* pContext) const;
  // Frees the column measurements, column widths and row heights and
  // forgets every kept size, so the next layout pass computes them again.
  void FreeSizing();

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  CHtmlTableRow* GetRow(int i) const { return m_rows[static_cast<size_t>(i)].get(); }
  // Null before the first measurement and after FreeSizing.
  const CColumnExtent* GetColumns() const { return m_pColumns.get(); }
  const int* GetColumnWidths() const { return m_pColumnWidths.get(); }
  const int* GetRowHeights() const { return m_pRowHeights.get(); }
  // The sum of the widths of nCount columns from nFirst, and of the heights
  // of nCount rows from nFirst, both cut to the table's columns or rows; 0
  // before the widths or heights are computed. Constant time, for cells
  // that span many columns or rows.
  int GetColumnsWidth(int nFirst, int nCount) const;
  int GetRowsHeight(int nFirst, int nCount) const;
  // The table's ALIGN: 1 left (floats left), 2 right (floats right), 0x20
  // centre, 0 not given. Kept in the header's alignment override.
  BYTE GetTableAlign() const { return m_nAlignOverride; }

  // Calls of CHtmlTableCell::MeasureWidths and MeasureHeight since the
  // program started, over all tables: tests check that a pass measures each
  // table a bounded number of times.
  static std::uint64_t GetMeasureCallCount();
  static void CountMeasureCall();

  // Recorded by the last layout pass (NOT_LAID_OUT before).
  int m_nRightX = NOT_LAID_OUT;
  int m_nBottom = NOT_LAID_OUT;
  int m_nColumnCount = 0;
  int m_nSumMaxima = 0;
  int m_nSumMinima = 0;
  int m_nContentWidth = 0;  // sum of the final column widths
  int m_nSumRowHeights = 0;
  // (columns + 1) x spacing + 2 x border + 2 x columns x padding, unscaled.
  int m_nOverhead = 0;
  // Sum of row heights + 2 x border + (rows + 1) x spacing + 2 x rows x
  // padding (scaled on a printing pass).
  int m_nTableHeight = 0;
  int m_nBorder = 0;       // BORDER; 2 without a value
  int m_nCellSpacing = 2;  // CELLSPACING
  int m_nCellPadding = 1;  // CELLPADDING
  int m_nTableWidth = 0;   // WIDTH; 0 when absent
  BYTE m_bWidthPercent = 0;
  COLORREF m_bgColor = NO_COLOR;
  CBorderColors m_borderColors;
  std::unique_ptr<CTableCaption> m_pCaption;
  // Tables open around this one when it was built: 0 for a table outside
  // any cell.
  int m_nNestingDepth = 0;

 private:
  // One kept size: the outer width and height for a space in a round.
  struct CKeptSize {
    int space;
    int outerWidth;
    int height;
  };
  int AvailableSpace(CLayoutContext* pContext) const;
  void ShareSpans();
  // m_nSumMinima and m_nSumMaxima from the column measurements; the
  // unclamped sums too where asked.
  void SumColumnExtents(std::int64_t* pnMin = nullptr, std::int64_t* pnMax = nullptr);
  void KeepSize(int nSpace, int nOuterWidth, int nHeight);

  std::vector<std::unique_ptr<CHtmlTableRow>> m_rows;
  std::vector<CHtmlTableRow*> m_spanningRows;
  size_t m_nPruneAt = 16;
  int m_nNullSlotsLeft = TABLE_MAX_NULL_SLOTS;
  std::int64_t m_nSpanWalkLeft = TABLE_MAX_SPAN_WALK;
  std::unique_ptr<CColumnExtent[]> m_pColumns;
  std::unique_ptr<int[]> m_pColumnWidths;
  std::unique_ptr<int[]> m_pRowHeights;
  // Running sums of the column widths and row heights (one more entry than
  // columns or rows), for the spans of cells.
  std::unique_ptr<std::int64_t[]> m_pColumnOffsets;
  std::unique_ptr<std::int64_t[]> m_pRowOffsets;
  // The measuring round the column measurements belong to (0: none).
  std::uint64_t m_nColumnsRound = 0;
  // The round and space the column widths and row heights were computed for.
  std::uint64_t m_nSizedRound = 0;
  int m_nSizedSpace = 0;
  // Outer sizes of this round for other spaces (a cell spanning columns is
  // measured at its columns' width and laid out a little wider).
  static constexpr int kKeptSizes = 4;
  std::uint64_t m_nKeptRound = 0;
  CKeptSize m_kept[kKeptSizes] = {};
  int m_nKeptCount = 0;
};
