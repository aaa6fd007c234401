// Tables: what the builder makes of table tags, span carrying, the limits on
// hostile attributes and nesting, and the number of measuring calls a layout
// pass makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/ElementArray.h"
#include "html/HtmlBuilder.h"
#include "html/HtmlLexer.h"
#include "html/HtmlTable.h"
#include "html/LayoutContext.h"
#include "html/TextElement.h"
#include "html/tools/DumpHost.h"

namespace {

std::vector<CHtmlTable*> TopTables(CDumpDocument& document) {
  std::vector<CHtmlTable*> tables;
  for (int i = 0; i < document.Elements().GetSize(); ++i)
    if (auto* pTable = dynamic_cast<CHtmlTable*>(document.Elements().GetAt(i))) tables.push_back(pTable);
  return tables;
}

// The slot grid: TD or TH where a cell starts, -- where a span covers the
// column; rows separated by '|'.
std::string Grid(const CHtmlTable& table) {
  std::string out;
  for (int r = 0; r < table.GetRowCount(); ++r) {
    if (r) out += '|';
    const CHtmlTableRow& row = *table.GetRow(r);
    for (int i = 0; i < row.GetSlotCount(); ++i) {
      if (i) out += ' ';
      const CHtmlTableCell* pCell = row.GetSlot(i);
      out += !pCell ? "--" : pCell->m_nKind == TAG_TH ? "TH" : "TD";
    }
  }
  return out;
}

std::string CellText(const CHtmlTableCell& cell) {
  std::string out;
  for (int i = 0; i < cell.m_contents.GetSize(); ++i)
    if (auto* pRun = dynamic_cast<CTextElement*>(cell.m_contents.GetAt(i)))
      out.append(pRun->GetText(), static_cast<size_t>(pRun->GetLength()));
  return out;
}

TEST(HtmlTable, SpansReserveSlotsInLaterRows) {
  struct Case {
    const char* rows;
    const char* grid;
  } const cases[] = {
      {"<TR><TD ROWSPAN=2>a<TD>b<TD>c<TR><TD COLSPAN=2>d", "TD TD TD|-- TD --"},
      {"<TR><TD>a<TD ROWSPAN=3>b<TD>c<TR><TD>d<TD>e<TR><TD>f", "TD TD TD|TD -- TD|TD"},
      {"<TR><TD ROWSPAN=2 COLSPAN=2>a<TD>b<TR><TD>c", "TD -- TD|-- -- TD"},
      {"<TR><TD ROWSPAN=3>a<TD ROWSPAN=2>b<TD>c<TR><TD>d<TR><TD>e<TD>f", "TD TD TD|-- -- TD|-- TD TD"},
      {"<TR><TD ROWSPAN=0 COLSPAN=-4>a<TD>b<TR><TD>c", "TD TD|TD"},
      {"<TR><TH>h<TD>x<TR><TD>y", "TH TD|TD"},
  };
  CDumpSettings settings(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    CDumpDocument document(std::string("<P><TABLE>") + c.rows + "</TABLE>", CDumpOptions{});
    document.Build();
    const std::vector<CHtmlTable*> tables = TopTables(document);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Grid(*tables[0]), c.grid);
  }
}

TEST(HtmlTable, HostileAttributesAreClamped) {
  CDumpSettings settings(false);
  CDumpDocument document(
      "<P><TABLE WIDTH=2147483647 BORDER=-3 CELLPADDING=99999999999 CELLSPACING=40000>"
      "<TR><TD COLSPAN=2000000000 ROWSPAN=99999 WIDTH=2147483647>a<TD WIDTH=-5%>b</TABLE>",
      CDumpOptions{});
  document.Build();
  const std::vector<CHtmlTable*> tables = TopTables(document);
  ASSERT_EQ(tables.size(), 1u);
  CHtmlTable& table = *tables[0];
  EXPECT_EQ(table.m_nTableWidth, TABLE_MAX_PIXELS);
  EXPECT_EQ(table.m_nBorder, 0);
  EXPECT_EQ(table.m_nCellPadding, TABLE_MAX_PIXELS);
  EXPECT_EQ(table.m_nCellSpacing, TABLE_MAX_PIXELS);
  ASSERT_EQ(table.GetRowCount(), 1);
  const CHtmlTableRow& row = *table.GetRow(0);
  ASSERT_EQ(row.GetSlotCount(), TABLE_MAX_COLSPAN + 1);
  EXPECT_EQ(row.GetSlot(0)->m_nColSpan, TABLE_MAX_COLSPAN);
  EXPECT_EQ(row.GetSlot(0)->m_nRowSpan, TABLE_MAX_ROWSPAN);
  EXPECT_EQ(row.GetSlot(0)->m_nWidth, TABLE_MAX_PIXELS);
  EXPECT_EQ(row.GetSlot(TABLE_MAX_COLSPAN)->m_nWidth, 0);
  EXPECT_TRUE(row.GetSlot(TABLE_MAX_COLSPAN)->m_bWidthPercent);
  EXPECT_EQ(table.m_nColumnCount, TABLE_MAX_COLSPAN + 1);

  // Every size stays within its limits through a layout pass.
  document.Layout(600);
  ASSERT_NE(table.GetColumnWidths(), nullptr);
  EXPECT_GT(table.m_nContentWidth, 0);
  EXPECT_LE(table.m_nContentWidth, TABLE_MAX_EXTENT);
  EXPECT_GT(table.m_nTableHeight, 0);
  EXPECT_LE(table.m_nOverhead, TABLE_MAX_EXTENT);
  EXPECT_GE(document.GetHeight(), table.m_nTableHeight);
}

TEST(HtmlTable, TagsOutsideTablesAndStrayEndTagsDoNothing) {
  CDumpSettings settings(false);
  CDumpDocument document("<P>a<TR><TD>b<TH>c<CAPTION>d</CAPTION></TR></TABLE>e", CDumpOptions{});
  document.Build();
  EXPECT_TRUE(TopTables(document).empty());
  std::string text;
  for (int i = 0; i < document.Elements().GetSize(); ++i)
    if (auto* pRun = dynamic_cast<CTextElement*>(document.Elements().GetAt(i)))
      text.append(pRun->GetText(), static_cast<size_t>(pRun->GetLength()));
  EXPECT_EQ(text, "abcde");
}

// A second CAPTION goes on with the first: the first one's elements stay in
// the table, so the links and fields the view was told of are still there.
TEST(HtmlTable, ASecondCaptionKeepsTheFirst) {
  CDumpSettings settings(false);
  CDumpDocument document(
      "<P><TABLE><CAPTION><A HREF=\"http://h/x\">one</A></CAPTION><CAPTION ALIGN=BOTTOM>two</CAPTION>"
      "<TR><TD>c</TABLE>",
      CDumpOptions{});
  document.Build();
  CHtmlTable* pTable = TopTables(document).at(0);
  ASSERT_NE(pTable->m_pCaption, nullptr);
  const CElementArray& contents = pTable->m_pCaption->m_contents;
  std::string text;
  for (int i = 0; i < contents.GetSize(); ++i)
    if (auto* pRun = dynamic_cast<CTextElement*>(contents.GetAt(i)))
      text.append(pRun->GetText(), static_cast<size_t>(pRun->GetLength()));
  EXPECT_EQ(text, "onetwo");
  EXPECT_EQ(pTable->m_pCaption->m_nPosition, CAPTION_BOTTOM);
  ASSERT_EQ(document.View().m_links.size(), 1u);
  bool bHeld = false;
  for (int i = 0; i < contents.GetSize(); ++i) bHeld |= contents.GetAt(i) == document.View().m_links[0];
  EXPECT_TRUE(bHeld);
}

// A page that is one unclosed table keeps its table: the end of the
// document closes it.
TEST(HtmlTable, EndOfDocumentClosesOpenTables) {
  CDumpSettings settings(false);
  CDumpDocument document("<TABLE><TR><TD>a<TABLE><TR><TD>b", CDumpOptions{});
  document.Build();
  const std::vector<CHtmlTable*> tables = TopTables(document);
  ASSERT_EQ(tables.size(), 1u);
  const CHtmlTableCell& outer = *tables[0]->GetRow(0)->GetSlot(0);
  EXPECT_EQ(CellText(outer), "a");
  // a, the line break the end of the document makes, the inner table and
  // its end marker.
  ASSERT_EQ(outer.m_contents.GetSize(), 3);
  auto* pInner = dynamic_cast<CHtmlTable*>(outer.m_contents.GetAt(1));
  ASSERT_NE(pInner, nullptr);
  EXPECT_EQ(pInner->m_nNestingDepth, 1);
  EXPECT_EQ(outer.m_contents.GetAt(2)->m_nKind, TAG_TABLE_END);
  EXPECT_EQ(CellText(*pInner->GetRow(0)->GetSlot(0)), "b");
  EXPECT_EQ(pInner->GetRow(0)->GetSlot(0)->m_contents.GetAt(1)->m_nKind, TAG_BR);
  EXPECT_EQ(document.Elements().GetAt(document.Elements().GetSize() - 1)->m_nKind, TAG_TABLE_END);
}

// A load stopped inside a table never reaches EndDocument: the builder
// still hands the open tables (and the SELECT open in one) to the page,
// which the view's link and form lists point into.
TEST(HtmlTable, StoppedParseKeepsTheOpenTables) {
  CDumpSettings settings(false);
  CDumpView view("<P><TABLE><TR><TD><A HREF=\"http://h/x\">a</A><TABLE><TR><TD><SELECT NAME=s><OPTION>x");
  {
    CHtmlLexer lexer(&view);
    CHtmlBuilder builder(&view);
    builder.Bind(&lexer);
    while (builder.Step()) {
    }
  }
  ASSERT_EQ(view.m_links.size(), 1u);
  ASSERT_EQ(view.m_formFields.size(), 1u);
  CHtmlTable* pTable = nullptr;
  for (int i = 0; i < view.m_elements.GetSize() && !pTable; ++i)
    pTable = dynamic_cast<CHtmlTable*>(view.m_elements.GetAt(i));
  ASSERT_NE(pTable, nullptr);
  EXPECT_EQ(pTable->FindElement(view.m_links[0]), view.m_links[0]);
  EXPECT_EQ(pTable->FindElement(view.m_formFields[0]), view.m_formFields[0]);
}

std::string Nested(int depth, const char* inner = "x") {
  std::string page = "<P>";
  for (int i = 0; i < depth; ++i) page += "<TABLE BORDER><TR><TD>";
  page += inner;
  for (int i = 0; i < depth; ++i) page += "</TABLE>";
  return page + "after";
}

int NestingDepth(CHtmlTable* pTable) {
  int depth = 0;
  while (pTable) {
    ++depth;
    CHtmlTable* pInner = nullptr;
    const CElementArray& contents = pTable->GetRow(0)->GetSlot(0)->m_contents;
    for (int i = 0; i < contents.GetSize() && !pInner; ++i)
      pInner = dynamic_cast<CHtmlTable*>(contents.GetAt(i));
    pTable = pInner;
  }
  return depth;
}

// Past 64 open tables a TABLE tag and its end tag are ignored, so the
// tables close where the document closes them and what follows is outside.
TEST(HtmlTable, NestingStopsAtTheLimit) {
  CDumpSettings settings(false);
  CDumpDocument document(Nested(1000), CDumpOptions{});
  document.Build();
  const std::vector<CHtmlTable*> tables = TopTables(document);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(NestingDepth(tables[0]), TABLE_MAX_NESTING);
  auto* pAfter = dynamic_cast<CTextElement*>(document.Elements().GetAt(3));
  ASSERT_NE(pAfter, nullptr);
  EXPECT_EQ(std::string(pAfter->GetText(), static_cast<size_t>(pAfter->GetLength())), "after");
  document.Layout(800);
  EXPECT_EQ(document.CountNotLaidOut(), 0);
}

// Each table is measured a bounded number of times per pass however deep it
// sits: the calls grow with the number of tables, not with a power of the
// depth. Counted, not timed.
TEST(HtmlTable, MeasuringCallsGrowLinearlyWithNesting) {
  CDumpSettings settings(false);
  auto callsPerPass = [](int depth, int width) {
    CDumpDocument document(Nested(depth), CDumpOptions{});
    document.Build();
    const std::uint64_t before = CHtmlTable::GetMeasureCallCount();
    document.Layout(width);
    const std::uint64_t first = CHtmlTable::GetMeasureCallCount() - before;
    // A second pass at another width measures everything again, as often.
    document.Layout(width + 100);
    const std::uint64_t second = CHtmlTable::GetMeasureCallCount() - before - first;
    EXPECT_EQ(first, second) << "depth " << depth;
    return first;
  };
  const std::uint64_t one = callsPerPass(1, 800);
  ASSERT_GT(one, 0u);
  // One cell per level; past the nesting limit the rows and cells of the
  // ignored tables go to the innermost table, so the cells still number
  // the depth.
  for (int depth : {2, 8, 32, TABLE_MAX_NESTING, 1000}) {
    SCOPED_TRACE(depth);
    EXPECT_LE(callsPerPass(depth, 800), one * static_cast<std::uint64_t>(depth));
  }
}

// Tables side by side in one cell: each is measured a bounded number of times.
TEST(HtmlTable, MeasuringCallsGrowLinearlyWithTablesInACell) {
  CDumpSettings settings(false);
  auto calls = [](int count) {
    std::string page = "<P><TABLE><TR><TD>";
    for (int i = 0; i < count; ++i) page += "<TABLE><TR><TD>a<TD>b</TABLE>";
    page += "</TABLE>";
    CDumpDocument document(page, CDumpOptions{});
    document.Build();
    const std::uint64_t before = CHtmlTable::GetMeasureCallCount();
    document.Layout(800);
    return CHtmlTable::GetMeasureCallCount() - before;
  };
  const std::uint64_t ten = calls(10);
  EXPECT_LE(calls(1000), ten * 100 + 10);
}

// A nested table is sized again on every pass: its percentage width follows
// the page.
TEST(HtmlTable, NestedSizesFollowTheWidthOfEachPass) {
  CDumpSettings settings(false);
  CDumpDocument document("<P><TABLE WIDTH=100%><TR><TD><TABLE WIDTH=50%><TR><TD>a</TABLE></TABLE>",
                         CDumpOptions{});
  document.Build();
  CHtmlTable* pOuter = TopTables(document).at(0);
  auto* pInner = dynamic_cast<CHtmlTable*>(pOuter->GetRow(0)->GetSlot(0)->m_contents.GetAt(0));
  ASSERT_NE(pInner, nullptr);
  document.Layout(400);
  const int narrow = pInner->m_nContentWidth;
  document.Layout(800);
  const int wide = pInner->m_nContentWidth;
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, narrow + 150);
}

TEST(HtmlTable, TableWithoutRowsHasNoHeight) {
  CDumpSettings settings(false);
  CDumpDocument document("<P>a<TABLE BORDER=3></TABLE>b", CDumpOptions{});
  document.Build();
  CHtmlTable* pTable = TopTables(document).at(0);
  EXPECT_EQ(pTable->m_nColumnCount, 0);
  EXPECT_EQ(pTable->m_nOverhead, 2 + 2 * 3);
  document.Layout(300);
  EXPECT_EQ(pTable->m_nTableHeight, 0);
  EXPECT_EQ(pTable->m_nContentWidth, 0);
}

// A copy of a table is a whole table: its own rows, cells and contents.
TEST(HtmlTable, CloneCopiesRowsCellsAndCaption) {
  CDumpSettings settings(false);
  CDumpDocument document(
      "<P><TABLE BORDER=1><CAPTION>c</CAPTION><TR><TD ROWSPAN=2>a<TD>b<TR><TD BGCOLOR=red>d</TABLE>",
      CDumpOptions{});
  document.Build();
  CHtmlTable* pTable = TopTables(document).at(0);
  std::unique_ptr<CHtmlTable> pCopy(static_cast<CHtmlTable*>(pTable->Clone()));
  EXPECT_EQ(Grid(*pCopy), Grid(*pTable));
  EXPECT_EQ(pCopy->m_nBorder, 1);
  EXPECT_EQ(pCopy->m_nColumnCount, 2);
  const CHtmlTableCell* pCell = pCopy->GetRow(1)->GetSlot(1);
  EXPECT_NE(pCell, pTable->GetRow(1)->GetSlot(1));
  EXPECT_EQ(CellText(*pCell), "d");
  EXPECT_EQ(pCell->m_bgColor, 0x0000FFu);
  ASSERT_NE(pCopy->m_pCaption, nullptr);
  EXPECT_NE(pCopy->m_pCaption->m_contents.GetAt(0), pTable->m_pCaption->m_contents.GetAt(0));
}

}  // namespace

namespace {

// An element whose width is not known yet (an image before its size
// arrives).
class CLateElement : public CHtmlElement {
 public:
  CLateElement() : CHtmlElement(TAG_IMG) {}
  CHtmlElement* Clone() override { return new CLateElement; }
  int MeasureWidths(CLayoutContext*, int* pnMinimum, int* pnMaximum) override {
    if (!m_bReady) return MEASURE_NOT_READY;
    *pnMinimum = *pnMaximum = 50;
    return MEASURE_DONE;
  }
  bool m_bReady = false;
};

// A cell that cannot be measured stops the sizing and marks every column;
// the marked columns are measured again on the next pass, a paint pass too.
TEST(HtmlTable, SizingWaitsForElementsThatAreNotReady) {
  CDumpSettings settings(false);
  CHtmlTable table;
  auto* pRow = new CHtmlTableRow(&table, 0);
  table.AddRow(pRow);
  auto* pLate = new CLateElement;
  auto* pFirst = new CHtmlTableCell(TAG_TD);
  pFirst->m_contents.Add(pLate);
  pRow->AddCell(pFirst);
  auto* pSecond = new CHtmlTableCell(TAG_TD);
  pSecond->m_contents.Add(new CTextElement("abc", 3));
  pRow->AddCell(pSecond);
  table.ComputeOverhead();

  CLayoutContext context;
  context.right = 400;
  context.layoutPass = 1;
  int minimum = 0, maximum = 0;
  EXPECT_EQ(table.MeasureWidths(&context, &minimum, &maximum), MEASURE_NOT_READY);
  EXPECT_FALSE(table.SizeTable(&context));
  ASSERT_NE(table.GetColumns(), nullptr);
  EXPECT_EQ(table.GetColumns()[0].minWidth, MEASURE_NOT_READY);
  EXPECT_EQ(table.GetColumns()[1].maxWidth, MEASURE_NOT_READY);

  pLate->m_bReady = true;
  context.layoutPass = 0;
  EXPECT_TRUE(table.SizeTable(&context));
  EXPECT_EQ(table.GetColumns()[0].minWidth, 50);
  EXPECT_EQ(table.GetColumns()[1].maxWidth, 21);
  ASSERT_NE(table.GetColumnWidths(), nullptr);
  EXPECT_EQ(table.m_nContentWidth, 71);
  EXPECT_EQ(table.MeasureWidths(&context, &minimum, &maximum), MEASURE_DONE);
  EXPECT_EQ(minimum, 71 + table.m_nOverhead);
}

}  // namespace

namespace {

// Spans reserve null slots that stand for no input of their own; a table
// of long spans keeps within its budget of them instead of growing with the
// square of its rows.
TEST(HtmlTable, SpansOfAHostileTableStayWithinTheirBudget) {
  CDumpSettings settings(false);
  struct Case {
    const char* name;
    std::string page;
    int cells;
  };
  std::string tall = "<P><TABLE><TR>", wide = "<P><TABLE>";
  for (int i = 0; i < 20000; ++i) tall += "<TD ROWSPAN=65534>x";
  for (int i = 0; i < 20000; ++i) tall += "<TR><TD>y";
  for (int i = 0; i < 20000; ++i) wide += "<TR><TD ROWSPAN=65534 COLSPAN=1000>y<TD>z";
  const Case cases[] = {{"tall", tall + "</TABLE>", 40000}, {"wide", wide + "</TABLE>", 40000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDumpDocument document(c.page, CDumpOptions{});
    document.Build();
    CHtmlTable* pTable = TopTables(document).at(0);
    std::int64_t slots = 0;
    int cells = 0;
    for (int r = 0; r < pTable->GetRowCount(); ++r) {
      const CHtmlTableRow& row = *pTable->GetRow(r);
      slots += row.GetSlotCount();
      for (int i = 0; i < row.GetSlotCount(); ++i) {
        const CHtmlTableCell* pCell = row.GetSlot(i);
        if (!pCell) continue;
        ++cells;
        // A cell spans only columns it holds.
        EXPECT_LE(i + pCell->m_nColSpan, row.GetSlotCount());
      }
    }
    EXPECT_EQ(cells, c.cells);
    EXPECT_LE(slots, std::int64_t{c.cells} + TABLE_MAX_NULL_SLOTS);
    document.Layout(800);
    EXPECT_GT(pTable->m_nTableHeight, 0);
  }
}

}  // namespace
