// Table layout: stored dumps of placed tables (cell rectangles included),
// painting of backgrounds and borders, copy, find, selection and hit tests
// through the cells, and a layout that waits for an image's size. The dump
// host's fixed metrics: 7 pixels a character, 16 a line, left margin 8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "html/ElementArray.h"
#include "html/HtmlTable.h"
#include "html/ImgElement.h"
#include "html/LayoutContext.h"
#include "html/Selection.h"
#include "html/TextElement.h"
#include "html/WebImage.h"
#include "html/tools/DumpHost.h"
#include "net/HttpClient.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "tests/html/CopyText.h"
#include "tests/html/FakeImageHost.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/Fixtures.h"

namespace {

// Layout pages: a centred table at half the width, a right-floating table
// with a bottom caption, VALIGN=BOTTOM, an empty cell and a TH; a left
// float with text beside it; five left floats and a sixth laid out inline.
const char* const kLayoutPages[] = {"table-place.html", "table-float.html", "table-floats6.html"};

TEST(HtmlTableLayout, PagesMatchTheirDumps) {
  const bool update = std::getenv("WENDARO_UPDATE_GOLDENS") != nullptr;
  CDumpSettings settings(false);
  for (const char* page : kLayoutPages) {
    SCOPED_TRACE(page);
    const std::string bytes =
        testsupport::ReadFileBytes(testsupport::FixturePath(std::string("html/") + page));
    ASSERT_FALSE(bytes.empty());
    CDumpOptions options;
    options.width = 400;
    CDumpDocument document(bytes, options);
    document.Build();
    document.Layout(options.width);
    const std::string actual = document.Dump();
    const std::string path = testsupport::FixturePath(std::string("html/") + page + ".dump");
    if (update) {
      ASSERT_TRUE(testsupport::WriteFileBytes(path, actual));
      continue;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(path), actual);
  }
}

std::vector<CHtmlTable*> Tables(CElementArray& list) {
  std::vector<CHtmlTable*> tables;
  for (int i = 0; i < list.GetSize(); ++i)
    if (auto* p = dynamic_cast<CHtmlTable*>(list.GetAt(i))) tables.push_back(p);
  return tables;
}

CHtmlTableCell* Cell(CHtmlTable* pTable, int row, int slot) { return pTable->GetRow(row)->GetSlot(slot); }

CTextElement* FirstRun(CHtmlTableCell* pCell) {
  for (int i = 0; i < pCell->m_contents.GetSize(); ++i)
    if (auto* p = dynamic_cast<CTextElement*>(pCell->m_contents.GetAt(i))) return p;
  return nullptr;
}

class TableLayoutTest : public testing::Test {
 protected:
  void Load(const std::string& page, int width = 400) {
    m_pDocument = std::make_unique<CDumpDocument>(page, CDumpOptions{});
    m_pDocument->Build();
    m_pDocument->Layout(width);
  }
  CElementArray& Elements() { return m_pDocument->Elements(); }
  CHtmlTable* Table(int n = 0) { return Tables(Elements()).at(static_cast<size_t>(n)); }
  std::string Copy() { return CopySelectedText(Elements()); }
  // Searches as the view's Find does: element by element, from the element
  // that holds the last match when there is one.
  CHtmlElement* Find(CFindState& find) {
    int start = 0;
    if (find.resumeElement)
      while (start < Elements().GetSize() && !Elements().GetAt(start)->FindElement(find.resumeElement))
        ++start;
    for (int i = start; i < Elements().GetSize(); ++i)
      if (Elements().GetAt(i)->FindText(&find)) return find.spanned.empty() ? nullptr : find.spanned.back();
    return nullptr;
  }

  CDumpSettings m_settings{false};
  std::unique_ptr<CDumpDocument> m_pDocument;
};

// Each row and each cell on a line of its own; the caption is not copied.
TEST_F(TableLayoutTest, CopyPutsEachCellOnItsOwnLine) {
  Load("<P>before<TABLE><CAPTION>cap</CAPTION><TR><TD>a<TD>b<TR><TD>c<TD><B>d</B>e</TABLE>after");
  for (int i = 0; i < Elements().GetSize(); ++i) Elements().GetAt(i)->SelectAll(nullptr, FALSE);
  EXPECT_EQ(Copy(), "before\r\n\r\n\r\na\r\nb\r\n\r\nc\r\nde\r\nafter\r\n");

  // A band over the second row selects only its cells.
  for (int i = 0; i < Elements().GetSize(); ++i) Elements().GetAt(i)->ClearSelection(nullptr, FALSE);
  EXPECT_FALSE(Table()->HasSelection());
  CHtmlTableCell* pC = Cell(Table(), 1, 0);
  CSelectionRecord band;
  band.top = pC->m_rect.top - 1;
  band.bottom = pC->m_rect.bottom + 1;
  band.left = 0;
  band.right = 400;
  EXPECT_EQ(Table()->SelectInRect(&band), 1);
  EXPECT_EQ(Copy(), "c\r\nde\r\n\r\n");

  // A table without a selection adds no empty lines to a copy around it.
  for (int i = 0; i < Elements().GetSize(); ++i) Elements().GetAt(i)->ClearSelection(nullptr, FALSE);
  Elements().GetAt(Elements().GetSize() - 2)->SelectAll(nullptr, FALSE);
  EXPECT_EQ(Copy(), "after\r\n");
}

// A match never spans two cells; a search goes on from the cell of the last
// match, in that cell after the match, then in later cells and the caption.
TEST_F(TableLayoutTest, FindStaysInsideCells) {
  Load("<TABLE><CAPTION>one cat</CAPTION><TR><TD>ca<TD>t<TD>cat and cat<TR><TD>cat</TABLE>");
  {
    CFindState find("cat", FALSE);
    CHtmlTable* pTable = Table();
    CHtmlElement* pFirst = Find(find);
    ASSERT_EQ(pFirst, FirstRun(Cell(pTable, 0, 2)));
    EXPECT_EQ(find.foundEnd, 2);
    find.resumeElement = pFirst;
    EXPECT_EQ(Find(find), pFirst);
    EXPECT_EQ(find.foundEnd, 10);
    find.resumeElement = pFirst;
    EXPECT_EQ(Find(find), FirstRun(Cell(pTable, 1, 0)));
    find.resumeElement = find.spanned.back();
    CHtmlElement* pCaption = Find(find);
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pCaption, pTable->m_pCaption->m_contents.GetAt(0));
    find.resumeElement = pCaption;
    EXPECT_EQ(Find(find), nullptr);
  }
  CFindState split("at", FALSE);
  Load("<TABLE><TR><TD>a<TD>t</TABLE>");
  EXPECT_EQ(Find(split), nullptr);
}

TEST_F(TableLayoutTest, HitTestAndFindElementReachTheCells) {
  Load("<TABLE><TR><TD>plain<TD><A HREF=\"http://h/x\">link</A></TABLE>");
  CHtmlTable* pTable = Table();
  CTextElement* pLink = FirstRun(Cell(pTable, 0, 1));
  ASSERT_NE(pLink, nullptr);
  const CTextPiece& piece = pLink->GetPieces().at(0);
  EXPECT_EQ(pTable->HitTest(POINT{piece.left + 2, piece.top + 2}), 1);
  const RECT& cell = Cell(pTable, 0, 1)->m_rect;
  EXPECT_EQ(pTable->HitTest(POINT{cell.right - 1, cell.bottom - 1}), 0);
  EXPECT_EQ(pTable->FindElement(pLink), pLink);
  EXPECT_EQ(pTable->FindElement(pTable), pTable);
  EXPECT_EQ(pTable->FindElement(Elements().GetAt(Elements().GetSize() - 1)), nullptr);

  // Discarding drops the sizes and the text's pieces; the next layout pass
  // makes them again.
  pTable->DiscardLayout();
  EXPECT_EQ(pTable->GetColumnWidths(), nullptr);
  EXPECT_TRUE(pLink->GetPieces().empty());
  m_pDocument->Layout(400);
  EXPECT_NE(pTable->GetColumnWidths(), nullptr);
  EXPECT_FALSE(pLink->GetPieces().empty());
}

// A span past the table's last row reaches only to the table's bottom.
TEST_F(TableLayoutTest, SpansPastTheEdgeStayInsideTheTable) {
  Load("<TABLE BORDER=1><TR><TD ROWSPAN=50>tall<TD>a<TR><TD>b</TABLE>");
  CHtmlTable* pTable = Table();
  EXPECT_EQ(Cell(pTable, 0, 0)->m_rect.bottom, Cell(pTable, 1, 1)->m_rect.bottom);
  EXPECT_LE(Cell(pTable, 0, 0)->m_rect.bottom, pTable->m_nBottom);
}

// A table too wide to sit beside a float clears it: the table goes below
// the float at the margin, and the text after it keeps the whole margin.
TEST_F(TableLayoutTest, WideTableClearsAFloat) {
  Load(
      "<TABLE ALIGN=LEFT BORDER=1><TR><TD>float</TABLE><TABLE WIDTH=380><TR><TD>wide</TABLE>after<BR>"
      "and more text");
  CHtmlTable* pFloat = Table(0);
  CHtmlTable* pWide = Table(1);
  EXPECT_EQ(pWide->m_x, 8);
  EXPECT_GE(pWide->m_y, pFloat->m_nBottom + 2);
  for (int i = 0; i < Elements().GetSize(); ++i)
    if (auto* pRun = dynamic_cast<CTextElement*>(Elements().GetAt(i)); pRun && pRun->GetLength() > 1) {
      SCOPED_TRACE(std::string(pRun->GetText(), static_cast<size_t>(pRun->GetLength())));
      EXPECT_EQ(pRun->GetX(), 8);
      EXPECT_GE(pRun->GetY(), pWide->m_nBottom);
    }
}

// Cells lay out in the outer context's empty line buffer; it stays the
// outer context's, whole and usable, after the table.
TEST_F(TableLayoutTest, CellsLeaveTheOuterLineBufferToTheOuterContext) {
  Load("<TABLE><TR><TD>a b c<TD><TABLE><TR><TD>d</TABLE></TABLE>");
  CLayoutStart start;
  start.layoutWidth = 400;
  start.relayout = TRUE;
  start.elements = &Elements();
  CLayoutContext context;
  context.Begin(nullptr, &m_pDocument->View(), start);
  CLineItem* pBuffer = context.items.get();
  context.elementIndex = 0;
  ASSERT_EQ(Table()->Format(&context), 1);
  EXPECT_EQ(context.items.get(), pBuffer);
  EXPECT_EQ(context.items.use_count(), 1);
  EXPECT_EQ(context.itemCount, 0);
  CTextElement run("after", 5);
  context.AddItem(&run, 35, 16, 0, 5);
  context.FlushLine();
  EXPECT_EQ(context.y, Table()->m_nBottom + 16);
  context.End(FALSE);
}

// Paints the laid-out page into a bitmap and reads pixels back.
class CPaintedPage {
 public:
  CPaintedPage(CDumpDocument& document, int width, int height, COLORREF background = 0xFFFFFF)
      : m_width(width), m_height(height) {
    CDC screen;
    screen.Attach(CreateScreenIC());
    m_dc.CreateCompatibleDC(&screen);
    m_bitmap.CreateCompatibleBitmap(&screen, width, height);
    m_pOld = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, width, height, background);
    document.Paint(&m_dc, width, 0, height);
  }
  ~CPaintedPage() { m_dc.SelectObject(m_pOld); }
  COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y) & 0xFFFFFF; }

 private:
  int m_width, m_height;
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_pOld = nullptr;
};

TEST_F(TableLayoutTest, BackgroundsAndBorders) {
  Load(
      "<TABLE BORDER=2 BGCOLOR=#00FF00><TR BGCOLOR=#0000FF><TD>full<TD><TD BGCOLOR=#FF0000>red</TABLE>"
      "<TABLE BORDER=0><TR><TD>none</TABLE>");
  CPaintedPage page(*m_pDocument, 400, 200);
  CHtmlTable* pTable = Table();
  const RECT full = Cell(pTable, 0, 0)->m_rect, empty = Cell(pTable, 0, 1)->m_rect,
             red = Cell(pTable, 0, 2)->m_rect;
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
  // A cell with contents is sunken: dark left and top, light right.
  EXPECT_EQ(page.At(full.left, (full.top + full.bottom) / 2), shadow);
  EXPECT_EQ(page.At((full.left + full.right) / 2, full.top), shadow);
  EXPECT_EQ(page.At(full.right, (full.top + full.bottom) / 2), light);
  // An empty cell has no frame, only the row's background.
  EXPECT_EQ(page.At(empty.left, (empty.top + empty.bottom) / 2), 0xFF0000u);
  // The cell's own colour wins over the row's (COLORREF is 0x00BBGGRR).
  EXPECT_EQ(page.At(red.left + 2, red.bottom - 2), 0x0000FFu);
  // The table's background shows in the spacing between cells; the
  // raised border is light left and top, dark right and bottom.
  EXPECT_EQ(page.At(full.left - 1, full.top - 1), 0x00FF00u);
  EXPECT_EQ(page.At(pTable->m_x, pTable->m_y + 10), light);
  EXPECT_EQ(page.At(pTable->m_nRightX + 1, pTable->m_y + 10), shadow);
  // Without a border no cell is framed.
  const RECT none = Cell(Table(1), 0, 0)->m_rect;
  EXPECT_EQ(page.At(none.left, (none.top + none.bottom) / 2), 0xFFFFFFu);
}

// Scrolled sideways, the background stays under the cells.
TEST_F(TableLayoutTest, ScrolledBackgroundStaysUnderTheCells) {
  Load("<TABLE><TR><TD BGCOLOR=#FF0000>wide red cell</TABLE>");
  const RECT r = Cell(Table(), 0, 0)->m_rect;
  CDC screen;
  screen.Attach(CreateScreenIC());
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 200, 100);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 200, 100, 0xFFFFFF);
  CLayoutStart start;
  start.layoutWidth = 400;
  start.scrollX = 20;
  start.clientHeight = 100;
  start.elements = &Elements();
  CLayoutContext context;
  context.Begin(&dc, &m_pDocument->View(), start);
  for (int i = 0; i < Elements().GetSize(); ++i) {
    context.elementIndex = i;
    ASSERT_EQ(Elements().GetAt(i)->Format(&context), 1);
  }
  context.End(FALSE);
  EXPECT_EQ(dc.GetPixel(r.right - 20 - 2, r.top + 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(dc.GetPixel(r.right - 20 + 2, r.top + 2) & 0xFFFFFF, 0xFFFFFFu);
  dc.SelectObject(pOld);
}

// A view whose images arrive when the test says so.
class CImageView : public CEngineView {
 public:
  int ReadParserInput(char*, int) override { return 0; }
  COLORREF GetTextColor() override { return 0; }
  COLORREF GetLinkColor() override { return 0xFF0000; }
  COLORREF GetVisitedLinkColor() override { return 0x800080; }
  CWebImage* FindImage(const char* pszUrl) override { return image && url == pszUrl ? image.get() : nullptr; }
  BOOL LoadInlineImage(CImgElement*) override {
    ++loads;
    return TRUE;
  }
  std::string url;
  std::unique_ptr<CWebImage> image;
  int loads = 0;
};

// An image in a cell whose size is not known yet stops the layout at the
// table; once the image brings its size the table is laid out around it.
TEST(HtmlTableLayoutImages, LayoutWaitsForTheImageSize) {
  CDumpSettings settings(false);
  CDumpDocument document("<P>before<TABLE BORDER=1><TR><TD><TD>text</TABLE><P>after", CDumpOptions{});
  document.Build();
  CElementArray& list = document.Elements();
  CHtmlTable* pTable = Tables(list).at(0);
  // The image goes into the first cell as the builder puts one there; the
  // cell owns it.
  auto* pImage = new CImgElement;
  pImage->m_strSource = "http://h/a.gif";
  Cell(pTable, 0, 0)->m_contents.Add(pImage);
  CImageView view;
  view.url = pImage->m_strSource.c_str();
  auto pass = [&] {
    CLayoutStart start;
    start.layoutWidth = 400;
    start.relayout = TRUE;
    start.scrollY = -100000;
    start.elements = &list;
    CLayoutContext context;
    context.Begin(nullptr, &view, start);
    int i = 0;
    for (; i < list.GetSize(); ++i) {
      context.elementIndex = i;
      if (!list.GetAt(i)->Format(&context)) break;
    }
    context.End(i == list.GetSize());
    return i;
  };
  const int stopped = pass();
  ASSERT_LT(stopped, list.GetSize());
  EXPECT_EQ(list.GetAt(stopped), pTable);
  EXPECT_GE(view.loads, 1);
  EXPECT_EQ(pTable->m_x, NOT_LAID_OUT);

  CFakeImageHost host;
  giftest::GifSpec spec;
  spec.width = 40;
  spec.height = 30;
  spec.palette = {0x000000, 0x00FF00};
  spec.pixels.assign(40 * 30, 1);
  const std::string gif = giftest::WriteGif(spec);
  view.image = std::make_unique<CWebImage>(&host);
  CHttpClient client(nullptr, nullptr);
  client.contentType = "image/gif";
  view.image->ReceiveData(&client, gif.data(), static_cast<int>(gif.size()));
  view.image->Complete(client.request, FALSE);

  EXPECT_EQ(pass(), list.GetSize());
  const RECT cell = Cell(pTable, 0, 0)->m_rect;
  EXPECT_GE(cell.right - cell.left, 40 + 2);
  EXPECT_GE(cell.bottom - cell.top, 30 + 2);
  EXPECT_EQ(pImage->GetX(), cell.left + 1);
  CHtmlElement* pAfter = list.GetAt(list.GetSize() - 2);
  EXPECT_GT(pAfter->GetY(), pTable->m_nBottom);
}

// An image whose load cannot start holds nothing up: its cell takes the ALT
// text's room and the page goes on below the table.
TEST_F(TableLayoutTest, ImageThatCannotLoadTakesItsAltRoom) {
  Load("<TABLE BORDER=1><TR><TD><IMG SRC=\"http://h/a.gif\" ALT=\"pic\">x</TABLE>after");
  CHtmlTable* pTable = Table();
  ASSERT_NE(pTable->m_x, NOT_LAID_OUT);
  const RECT cell = Cell(pTable, 0, 0)->m_rect;
  EXPECT_GE(cell.right - cell.left, 3 * 7 + 3 + 7);
  EXPECT_EQ(m_pDocument->CountNotLaidOut(), 0);
}

// A printing pass converts the table's border, spacing and padding by the
// printer's width in pixels over the screen's, and paints no backgrounds.
TEST_F(TableLayoutTest, PrintingScalesBorderSpacingAndPadding) {
  Load("<TABLE BORDER=10 CELLSPACING=20 CELLPADDING=30 BGCOLOR=#FF0000><TR><TD>x</TABLE>");
  CDC screen;
  screen.Attach(CreateScreenIC());
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 400, 300);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 400, 300, 0xFFFFFF);
  CLayoutStart start;
  start.layoutWidth = 400;
  start.relayout = TRUE;
  start.clientHeight = 300;
  start.elements = &Elements();
  CLayoutContext context;
  context.Begin(&dc, &m_pDocument->View(), start);
  context.printing = 1;
  const int device = dc.GetDeviceCaps(HORZRES);
  auto scaled = [&](int n) { return MulDiv(n, device, 1024); };
  if (device == 1024) {
    context.End(FALSE);
    dc.SelectObject(pOld);
    GTEST_SKIP() << "the screen is as wide as the dump host's: printing would not scale";
  }
  for (int i = 0; i < Elements().GetSize(); ++i) {
    context.elementIndex = i;
    ASSERT_EQ(Elements().GetAt(i)->Format(&context), 1);
  }
  context.End(TRUE);
  CHtmlTable* pTable = Table();
  const RECT cell = Cell(pTable, 0, 0)->m_rect;
  EXPECT_EQ(cell.left - pTable->m_x, scaled(10) + scaled(20));
  EXPECT_EQ(cell.top - pTable->m_y, scaled(10) + scaled(20));
  EXPECT_EQ(FirstRun(Cell(pTable, 0, 0))->GetX(), cell.left + scaled(30));
  EXPECT_EQ(dc.GetPixel(cell.left + 2, cell.top + 2) & 0xFFFFFF, 0xFFFFFFu);
  dc.SelectObject(pOld);
}

}  // namespace
