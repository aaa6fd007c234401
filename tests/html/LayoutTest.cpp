/*
 * Tests the layout context's line and float bookkeeping with neither a device nor a view. It
 * covers how closing a line sets item tops and the baseline, how slack is shared by alignment,
 * blank lines after boundaries, list markers, the float stack, very long unbroken lines and pen
 * recording. CFakeSettings gives fonts metrics computed from their point size. The fixture owns
 * every element through Own, which sets the 10-point font key and adds the element to the
 * context's list. Each test starts with the pen at (8, 100) between margins 8 and 392.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "html/BlockElements.h"
#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/ImgElement.h"
#include "html/LayoutContext.h"
#include "html/TextElement.h"
#include "html/WebFont.h"

namespace {

// Settings whose fonts have metrics fixed by their point size: ascent p,
// descent p / 2, external leading 1, line height p + p / 2 + 1 (16 at 10
// points). No real font is made, so nothing depends on the fonts installed.
class CFakeSettings : public CEngineSettings {
 public:
  // Installs itself as the global engine settings and removes itself on destruction. As the
  // fixture's first member, it outlives the context.
  CFakeSettings() { SetEngineSettings(this); }
  ~CFakeSettings() override { SetEngineSettings(nullptr); }

  // Fonts are made on first request and cached by the key's point size, so every key with the same
  // size returns the same object.
  CWebFont* GetFont(CDC*, DWORD dwKey) override {
    auto& font = m_fonts[FontKeyPoints(dwKey)];
    if (!font) {
      font = std::make_unique<CWebFont>();
      const int p = FontKeyPoints(dwKey);
      font->m_nAscent = p;
      font->m_nDescent = p / 2;
      font->m_nExternalLeading = 1;
      font->m_nHeight = p + p / 2;
      font->m_nLineHeight = font->m_nHeight + 1;
      font->m_nAveCharWidth = 7;
    }
    return font.get();
  }
  int GetAveCharWidth(CDC*) override { return 7; }
  int GetLineHeight(CDC*) override { return 16; }
  BYTE GetPointSize(int) override { return 10; }
  BOOL ApplyStyle(WORD, CFontStyleEntry&) override { return FALSE; }
  int GetScreenWidth() override { return 1024; }
  int GetScreenHeight() override { return 768; }

 private:
  std::unique_ptr<CWebFont> m_fonts[256];
};

constexpr DWORD kFont10 = MakeFontKey(1, 10, 0);  // ascent 10, descent 5, line height 16

// A document of elements the test owns, and a context laid out over it:
// left 8, right 392, the pen at (8, 100).
class LayoutTest : public testing::Test {
 protected:
  // The context begins with no DC and no view, so layout rests on the settings alone.
  void SetUp() override {
    CLayoutStart start;
    start.layoutWidth = 400;
    start.relayout = TRUE;
    start.elements = &m_list;
    m_ctx.Begin(nullptr, nullptr, start);
    m_ctx.y = 100;
  }
  // The context ends before the elements it lists are deleted.
  void TearDown() override {
    m_ctx.End(FALSE);
    for (int i = 0; i < m_list.GetSize(); ++i) delete m_list.GetAt(i);
  }

  // Gives the element the 10-point font and adds it to m_list, whose entries TearDown deletes.
  template <class T>
  T* Own(T* pElement) {
    pElement->m_dwFontKey = kFont10;
    m_list.Add(pElement);
    return pElement;
  }
  CTextElement* Text(const char* psz = "word") { return Own(new CTextElement(psz, int(std::strlen(psz)))); }
  CImgElement* Image(WORD nAlign) {
    auto* p = Own(new CImgElement);
    p->m_nAlignment = nAlign;
    return p;
  }

  CFakeSettings m_settings;
  CElementArray m_list;
  CLayoutContext m_ctx;
};

// One line of items, closed: each item's top, the baseline and the bottom.
struct ItemSpec {
  char kind;  // 't' text, 'b' a run of one blank, 'i' image, 'o' any other item
  int height;
  WORD align = IMAGE_ALIGN_BOTTOM;
};
struct LineCase {
  const char* name;
  std::vector<ItemSpec> items;
  std::vector<int> tops;
  int baseline;
  int bottom;
};

TEST_F(LayoutTest, LinesTakeTheirBaselineAndItemTops) {
  const LineCase cases[] = {
      {"text alone", {{'t', 16}}, {100}, 113, 116},
      {"a lone blank does not raise the line", {{'t', 16}, {'b', 40}}, {100, 100}, 113, 116},
      {"bottom image: text baseline at its foot",
       {{'t', 16}, {'i', 30, IMAGE_ALIGN_BOTTOM}},
       {119, 100},
       132,
       135},
      {"left image aligns as bottom", {{'t', 16}, {'i', 30, IMAGE_ALIGN_LEFT}}, {119, 100}, 132, 135},
      {"middle image: centred on the baseline",
       {{'t', 16}, {'i', 30, IMAGE_ALIGN_MIDDLE}},
       {104, 100},
       117,
       130},
      {"top image hangs from the text top", {{'t', 16}, {'i', 40, IMAGE_ALIGN_TOP}}, {100, 100}, 113, 140},
      {"absbottom image", {{'t', 16}, {'i', 40, IMAGE_ALIGN_ABSBOTTOM}}, {100, 100}, 113, 140},
      {"absmiddle image: text centred", {{'t', 16}, {'i', 40, IMAGE_ALIGN_ABSMIDDLE}}, {112, 100}, 125, 140},
      {"images without text: bottom at the foot, middle centred",
       {{'i', 30, IMAGE_ALIGN_BOTTOM}, {'i', 10, IMAGE_ALIGN_BOTTOM}, {'i', 10, IMAGE_ALIGN_MIDDLE}},
       {100, 120, 110},
       0,
       130},
      {"other items are centred, text too", {{'t', 16}, {'o', 30}}, {107, 100}, 120, 130},
  };
  // Each case resets the pen, adds its items at width 20 to one open line and closes it. The
  // closed line's entries stay readable in items, and y moves to the line's bottom.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_ctx.y = 100;
    m_ctx.x = m_ctx.left;
    for (const ItemSpec& spec : c.items) {
      CHtmlElement* p = spec.kind == 't'   ? Text()
                        : spec.kind == 'b' ? Text(" ")
                        : spec.kind == 'i' ? Image(spec.align)
                                           : static_cast<CHtmlElement*>(Own(new CParagraphElement));
      m_ctx.AddItem(p, 20, spec.height);
    }
    m_ctx.FlushLine();
    std::vector<int> tops;
    for (size_t i = 0; i < c.items.size(); ++i) tops.push_back(m_ctx.items[static_cast<int>(i)].top);
    EXPECT_EQ(tops, c.tops);
    EXPECT_EQ(m_ctx.baseline, c.baseline);
    EXPECT_EQ(m_ctx.lineBottom, c.bottom);
    EXPECT_EQ(m_ctx.y, c.bottom);
    EXPECT_EQ(m_ctx.itemCount, 0);
  }
}

TEST_F(LayoutTest, ClosingAnEmptyLineChangesNothing) {
  // A left float 50 wide that ends at 90 is already above the pen at 100, yet it stays on the
  // stack. Left stays at 8 + 50 = 58, and closing a line with no items neither moves the pen nor
  // releases the float.
  ASSERT_TRUE(m_ctx.PushFloat(FloatSide::Left, 50, 90));  // already passed
  m_ctx.x = 77;
  m_ctx.FlushLine();
  EXPECT_EQ(m_ctx.x, 77);
  EXPECT_EQ(m_ctx.y, 100);
  EXPECT_EQ(m_ctx.leftFloatCount, 1);
  EXPECT_EQ(m_ctx.left, 58);
}

TEST_F(LayoutTest, HorizontalAlignmentUsesTheSlack) {
  struct Case {
    BYTE alignment;
    int width;
    int firstLeft;
  };
  // right 392; two items from x 8.
  const Case cases[] = {
      {ALIGN_CENTER, 50, 8 + (392 - 108) / 2},
      {ALIGN_RIGHT, 50, 8 + (392 - 108)},
      {ALIGN_LEFT, 50, 8},
      {ALIGN_CENTER, 250, 8},  // wider than the room: left where it is
  };
  // Two items of 50 end at 108, leaving 392 - 108 = 284. Centring shifts them by 142 to 150, and
  // right alignment shifts them by 284 to 292. Two items of 250 need 500, so there is no slack.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << int(c.alignment) << " width " << c.width);
    m_ctx.x = m_ctx.left;
    CTextElement* p = Text();
    // Only the first item's alignment is set, and the expectations apply it to the whole line.
    p->m_format.alignment = c.alignment;
    m_ctx.AddItem(p, c.width, 16);
    m_ctx.AddItem(Text(), c.width, 16);
    m_ctx.FlushLine();
    EXPECT_EQ(m_ctx.items[0].left, c.firstLeft);
    EXPECT_EQ(m_ctx.items[1].left, c.firstLeft + c.width);
  }
}

TEST_F(LayoutTest, BlankLinesOfConsecutiveBoundariesDoNotAddUp) {
  struct CFakeBoundary : CHtmlElement {
    // Reports a fixed number of blank lines, as a boundary element would.
    explicit CFakeBoundary(int n) : CHtmlElement(TAG_P), blank(n) {}
    CHtmlElement* Clone() override { return new CFakeBoundary(blank); }
    int GetBlankLines() override { return blank; }
    int blank;
  };
  struct Case {
    int given;
    int asked;
    int added;
  };
  // Blank lines already given by the last boundary count toward those asked. 1 given and 2 asked
  // adds one line of 16, 0 and 3 adds 48, and as many or more given than asked adds nothing.
  const Case cases[] = {{2, 2, 0}, {1, 2, 16}, {0, 3, 48}, {3, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.given << " given, " << c.asked << " asked");
    Own(new CFakeBoundary(c.given));
    Text();  // not a boundary: passed over
    // The index is set past the last element added, so BreakLine looks back from there.
    m_ctx.elementIndex = m_list.GetSize();
    const int before = m_ctx.y;
    m_ctx.BreakLine(c.asked);
    EXPECT_EQ(m_ctx.y - before, c.added);
  }
  // A line with items is closed first, then every blank line counts.
  m_ctx.AddItem(Text(), 20, 16);
  const int before = m_ctx.y;
  // 16 for closing the open line, then 2 lines of 16.
  m_ctx.BreakLine(2);
  EXPECT_EQ(m_ctx.y, before + 16 + 2 * 16);
}

// A break with only a list marker on the line leaves it open, so the following text shares the
// marker's row and starts after its 30 pixels.
TEST_F(LayoutTest, AListMarkerKeepsItsLineOpen) {
  auto* pMarker = Own(new CListItemElement);
  m_ctx.AddItem(pMarker, 30, 16);
  m_ctx.BreakLine(0);
  EXPECT_EQ(m_ctx.itemCount, 1);
  EXPECT_EQ(m_ctx.y, 100);
  m_ctx.AddItem(Text(), 40, 16);
  m_ctx.FlushLine();
  EXPECT_EQ(m_ctx.items[1].left, 8 + 30);
  EXPECT_EQ(m_ctx.items[1].top, m_ctx.items[0].top);
}

TEST_F(LayoutTest, AWordTooWideBesideALeftFloatClearsIt) {
  ASSERT_TRUE(m_ctx.PushFloat(FloatSide::Left, 100, 150));
  EXPECT_EQ(m_ctx.left, 108);
  m_ctx.x = m_ctx.left;
  // The float leaves 108 to 392, so the line drops below the float's bottom at 150 with a 2-pixel
  // gap and the float is released. The word starts at the margin: top 152, and y = 152 + 16 = 168.
  m_ctx.AddItem(Text(), 300, 16);  // 108..408, past 392
  m_ctx.FlushLine();
  EXPECT_EQ(m_ctx.leftFloatCount, 0);
  EXPECT_EQ(m_ctx.left, 8);
  EXPECT_EQ(m_ctx.items[0].left, 8);
  EXPECT_EQ(m_ctx.items[0].right, 308);
  EXPECT_EQ(m_ctx.items[0].top, 152);  // 2 pixels below the float
  EXPECT_EQ(m_ctx.y, 168);
}

TEST_F(LayoutTest, ClearingARightFloatLeavesTheLineWhereItStarts) {
  ASSERT_TRUE(m_ctx.PushFloat(FloatSide::Right, 100, 150));
  // The right float leaves 8 to 292, so it is cleared and the right edge returns to 392, while the
  // word keeps its left of 8.
  m_ctx.AddItem(Text(), 300, 16);  // 8..308, past 292
  m_ctx.FlushLine();
  EXPECT_EQ(m_ctx.rightFloatCount, 0);
  EXPECT_EQ(m_ctx.right, 392);
  EXPECT_EQ(m_ctx.items[0].left, 8);
  EXPECT_EQ(m_ctx.items[0].top, 152);
}

TEST_F(LayoutTest, FloatsAreReleasedInStackOrderOnly) {
  // The upper entry still reaches below the pen: the lower one, already
  // passed, waits for it.
  ASSERT_TRUE(m_ctx.PushFloat(FloatSide::Left, 40, 150));
  ASSERT_TRUE(m_ctx.PushFloat(FloatSide::Left, 60, 300));
  // Left is 8 + 40 + 60 = 108. At 200 the lower float (bottom 150) is passed, but the upper one
  // reaches 300, so neither is released. At 300 both go.
  m_ctx.y = 200;
  m_ctx.ReleaseFloats();
  EXPECT_EQ(m_ctx.leftFloatCount, 2);
  EXPECT_EQ(m_ctx.left, 108);
  m_ctx.y = 300;
  m_ctx.ReleaseFloats();
  EXPECT_EQ(m_ctx.leftFloatCount, 0);
  EXPECT_EQ(m_ctx.left, 8);

  // A full stack, or a float wider than the room, is refused.
  for (int i = 0; i < FLOAT_STACK_DEPTH; ++i) ASSERT_TRUE(m_ctx.PushFloat(FloatSide::Right, 10, 500));
  EXPECT_FALSE(m_ctx.PushFloat(FloatSide::Right, 10, 500));
  EXPECT_FALSE(m_ctx.PushFloat(FloatSide::Left, 400, 500));
  // Each accepted 10-pixel right float moved the edge in, and refused pushes change nothing: 392 -
  // 10 * FLOAT_STACK_DEPTH = 342.
  EXPECT_EQ(m_ctx.right, 342);

  // The end of a pass reaches below every float left.
  m_ctx.End(TRUE);
  // End(TRUE) moves the pen to the deepest float bottom, 500, and leaves items null.
  EXPECT_EQ(m_ctx.y, 500);
  EXPECT_FALSE(m_ctx.items);
}

TEST_F(LayoutTest, AnUnbrokenLineOfAThousandItemsStaysInItsBuffer) {
  CTextElement* p = Text("x");
  p->m_format.flags = BLOCK_PRE;
  for (int i = 0; i < 1000; ++i) {
    // Preformatted items are not wrapped by width. The fourth argument becomes each item's
    // textStart, and the returned index must stay inside the buffer.
    const int index = m_ctx.AddItem(p, 1, 16, i, 1);
    ASSERT_LT(index, LINE_ITEM_CAPACITY);
  }
  // Closed before the 301st, 601st and 901st items.
  EXPECT_EQ(m_ctx.itemCount, 100);
  // Three closed lines of 16 take the pen to 148. The 100 items left begin with textStart 900 at
  // the left margin.
  EXPECT_EQ(m_ctx.y, 100 + 3 * 16);
  EXPECT_EQ(m_ctx.items[0].textStart, 900);
  EXPECT_EQ(m_ctx.items[0].left, 8);
}

TEST_F(LayoutTest, PlaceAtPenRecordsOrRestoresThePen) {
  CTextElement* p = Text();
  m_ctx.x = 30;
  m_ctx.y = 40;
  p->PlaceAtPen(&m_ctx);  // a layout pass records the pen
  EXPECT_EQ(p->m_x, 30);
  EXPECT_EQ(p->m_y, 40);

  m_ctx.layoutPass = 0;  // a paint pass takes it back
  m_ctx.x = m_ctx.y = 0;
  p->PlaceAtPen(&m_ctx);
  EXPECT_EQ(m_ctx.x, 30);
  EXPECT_EQ(m_ctx.y, 40);
  CTextElement* pNew = Text();  // ... unless the element was never laid out
  p->PlaceAtPen(&m_ctx);
  pNew->PlaceAtPen(&m_ctx);
  // The paint pass records the pen into an element never laid out, here the (30, 40) that p
  // restored.
  EXPECT_EQ(pNew->m_x, 30);

  m_ctx.measureOnly = 1;  // measuring touches neither
  m_ctx.x = 5;
  CTextElement* pMeasured = Text();
  // With measureOnly set, the element keeps NOT_LAID_OUT and the pen stays at 5.
  pMeasured->PlaceAtPen(&m_ctx);
  EXPECT_EQ(pMeasured->m_x, NOT_LAID_OUT);
  EXPECT_EQ(m_ctx.x, 5);
}

TEST(AppendCrLf, AddsALineBreakExceptAtTheStart) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 3);
  ASSERT_TRUE(h);
  int length = 0;
  // length is passed by reference and advanced by 2 when CR LF is added. At length 0 nothing is
  // added, yet the call still succeeds.
  EXPECT_TRUE(AppendCrLf(h, length));
  EXPECT_EQ(length, 0);
  std::memcpy(GlobalLock(h), "abc", 3);
  GlobalUnlock(h);
  length = 3;
  EXPECT_TRUE(AppendCrLf(h, length));
  ASSERT_EQ(length, 5);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h)), 5), "abc\r\n");
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace
