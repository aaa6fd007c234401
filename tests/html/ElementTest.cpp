/*
 * Checks behaviour shared by every element class, and the element list. A table pairs each class
 * name with a factory and the kind it must report. One test walks that table: it checks a fresh
 * element's defaults, then checks that Clone gives an object of the same dynamic type carrying the
 * header fields set on the original. Further tests cover how text runs copy their bytes and take
 * their colour from a fake view. They also check that link elements leave their anchor record's
 * count and lifetime to the caller, and how CElementArray grows and moves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "html/BlockElements.h"
#include "html/ElementArray.h"
#include "html/FormElements.h"
#include "html/HtmlTable.h"
#include "html/ImgElement.h"
#include "html/TextElement.h"
#include "tests/html/FakeView.h"

namespace {

// One row of the kind table: make returns a new element that the caller owns and must delete, and
// kind is the m_nKind it must report. Several classes share a kind, such as the paragraph and the
// div, or the three image classes.
struct KindCase {
  const char* name;
  std::function<CHtmlElement*()> make;
  WORD kind;
};

// One anchor record serves every link case. Link elements do not own their anchor, so this record
// can outlive each element made from it and is never freed by them.
CAnchorRecord g_anchor;

const std::vector<KindCase>& KindCases() {
  // The table is built on first use and kept for the rest of the run; each make call still gives a
  // fresh element.
  static const std::vector<KindCase> cases = {
      {"CBlockStartElement", [] { return new CBlockStartElement(TAG_H3); }, 316},
      {"CBlockEndElement", [] { return new CBlockEndElement(TAG_H_END); }, 314},
      {"CParagraphElement", [] { return new CParagraphElement; }, 351},
      {"CDivElement", [] { return new CDivElement; }, 351},
      {"CBrElement", [] { return new CBrElement; }, 284},
      {"CPreElement", [] { return new CPreElement; }, 357},
      {"CPreLineBreak", [] { return new CPreLineBreak; }, 359},
      {"CPhraseElement", [] { return new CPhraseElement(TAG_KBD); }, 334},
      {"CListItemElement", [] { return new CListItemElement; }, 338},
      {"CDdElement", [] { return new CDdElement; }, 303},
      {"CDtElement", [] { return new CDtElement; }, 306},
      {"CUnorderedListElement", [] { return new CUnorderedListElement; }, 391},
      {"COrderedListElement", [] { return new COrderedListElement; }, 349},
      {"CDefListElement", [] { return new CDefListElement; }, 304},
      {"CAddressElement", [] { return new CAddressElement; }, 268},
      {"CBlockquoteElement", [] { return new CBlockquoteElement; }, 282},
      {"CMathElement", [] { return new CMathElement; }, 342},
      {"CSupElement", [] { return new CSupElement; }, 374},
      {"CSubElement", [] { return new CSubElement; }, 372},
      {"CFormElement", [] { return new CFormElement; }, 311},
      {"CFigElement", [] { return new CFigElement; }, 309},
      {"CImgElement", [] { return new CImgElement; }, 327},
      {"CImgLinkElement", [] { return new CImgLinkElement(&g_anchor); }, 327},
      {"CImageInputElement", [] { return new CImageInputElement(&g_anchor); }, 327},
      {"CTextElement", [] { return new CTextElement("ab", 2); }, 257},
      {"CTextLinkElement", [] { return new CTextLinkElement(&g_anchor, "ab", 2); }, 257},
      {"CHrElement", [] { return new CHrElement; }, 322},
      {"CInputElement", [] { return new CInputElement; }, 328},
      {"CTextAreaElement", [] { return new CTextAreaElement; }, 379},
      {"CSelectElement", [] { return new CSelectElement; }, 364},
      {"CHtmlTable", [] { return new CHtmlTable; }, 376},
  };
  return cases;
}

// Every class: its kind, the base behaviour of a fresh element, and a clone
// of the same class with the same header.
TEST(HtmlElement, KindsHeaderAndClone) {
  for (const KindCase& c : KindCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CHtmlElement> element(c.make());
    EXPECT_EQ(element->m_nKind, c.kind);
    EXPECT_EQ(element->GetX(), -1999);
    EXPECT_EQ(element->GetY(), -1999);
    EXPECT_EQ(element->GetHeight(), 0);
    // FindElement matches by pointer: the element finds only itself. Another element of another
    // class gives null.
    EXPECT_EQ(element->FindElement(element.get()), element.get());
    CParagraphElement other;
    EXPECT_EQ(element->FindElement(&other), nullptr);

    element->m_x = 5;
    element->m_y = 7;
    // The key is built from face 1, 12 points and two style flags, and the clone must carry it as
    // 0x060C01: 01 for the face, 0C for 12 points and 06 for the flags.
    element->m_dwFontKey = MakeFontKey(1, 12, FONT_BOLD | FONT_ITALIC);
    element->m_format.leftIndent = 12;
    element->m_format.closingToken = TAG_UL_END;
    // Position, font key and format are changed before cloning, so the checks below prove the
    // clone copies them rather than re-creating defaults.
    std::unique_ptr<CHtmlElement> copy(element->Clone());
    CHtmlElement& original = *element;
    CHtmlElement& cloned = *copy;
    EXPECT_EQ(typeid(cloned), typeid(original));
    EXPECT_EQ(copy->m_nKind, c.kind);
    EXPECT_EQ(copy->GetX(), 5);
    EXPECT_EQ(copy->GetY(), 7);
    EXPECT_EQ(copy->m_dwFontKey, 0x060C01u);
    EXPECT_EQ(copy->m_format.leftIndent, 12);
    EXPECT_EQ(copy->m_format.closingToken, TAG_UL_END);
    // The clone points to the same anchor as the original, or to none when the original has none.
    EXPECT_EQ(copy->GetAnchor(), element->GetAnchor());
  }
}

TEST(HtmlElement, TextRunsCopyTheirTextAndPickTheirColour) {
  // The embedded NUL proves the run copies by the given length, not as a C string: all three bytes
  // must survive the clone.
  const char text[] = {'a', '\0', 'b'};
  CTextElement run(text, 3);
  std::unique_ptr<CHtmlElement> copy(run.Clone());
  auto* pCopy = static_cast<CTextElement*>(copy.get());
  ASSERT_EQ(pCopy->GetLength(), 3);
  EXPECT_EQ(std::string(pCopy->GetText(), 3), std::string(text, 3));
  // The clone has a buffer of its own rather than sharing the original's pointer.
  EXPECT_NE(pCopy->GetText(), run.GetText());

  CFakeView view("");
  // The colour is the view's text colour, or the run's own m_color once set, with 0x02 in the high
  // byte. In GDI that byte marks a palette-relative colour.
  EXPECT_EQ(run.GetTextColor(&view), 0x02000000u);
  run.m_color = 0x123456;
  EXPECT_EQ(run.GetTextColor(&view), 0x02123456u);

  CAnchorRecord anchor;
  CTextLinkElement link(&anchor, "x", 1);
  EXPECT_EQ(link.GetTextColor(&view), 0x02000000u);  // no URL: plain text colour
  anchor.m_strUrl = "http://h/";
  // With a URL the view's link colour is used; once the record is marked visited, the visited
  // colour replaces it.
  EXPECT_EQ(link.GetTextColor(&view), 0x02FF0000u);
  anchor.m_bVisited = 1;
  EXPECT_EQ(link.GetTextColor(&view), 0x02800080u);
}

// The view owns a page's anchor records. Link elements only count
// themselves in: 300 elements of one link do not wrap the count, and
// deleting them leaves the record alone, so the view can free records and
// elements in either order.
TEST(HtmlElement, LinkElementsNeverOwnTheirAnchor) {
  auto pAnchor = std::make_unique<CAnchorRecord>();
  EXPECT_EQ(pAnchor->m_wGopherType, 666);
  std::vector<std::unique_ptr<CHtmlElement>> elements;
  for (int i = 0; i < 300; ++i) {
    if (i % 2)
      elements.push_back(std::make_unique<CTextLinkElement>(pAnchor.get(), "x", 1));
    else
      elements.push_back(std::make_unique<CImgLinkElement>(pAnchor.get()));
    // The test counts for the view. The final 300 shows that constructing link elements adds
    // nothing; 600 would mean the constructors counted too.
    ++pAnchor->m_nElementCount;
  }
  EXPECT_EQ(pAnchor->m_nElementCount, 300);
  // Destroying half of the elements leaves the count at 300, so destructors do not decrement it.
  elements.resize(150);
  EXPECT_EQ(pAnchor->m_nElementCount, 300);
  // The record is freed while 150 elements still point to it; clearing them afterwards must not
  // touch it.
  pAnchor.reset();
  elements.clear();
}

TEST(ElementArray, GrowsFrom200To400AndThenDoubles) {
  CElementArray list;
  EXPECT_EQ(list.GetCapacity(), 0);
  CParagraphElement element;
  // Add answers the new size, 1 for the first element. The first buffer holds 200.
  for (int i = 1; i <= 200; ++i) ASSERT_EQ(list.Add(&element), i);
  EXPECT_EQ(list.GetCapacity(), 200);
  // The 201st element moves to a buffer of 400.
  EXPECT_EQ(list.Add(&element), 201);
  EXPECT_EQ(list.GetCapacity(), 400);
  for (int i = 202; i <= 1000000; ++i) list.Add(&element);
  EXPECT_EQ(list.GetSize(), 1000000);
  // After 400 the capacity doubles: 200 × 2^12 = 819,200 is short of a million, so the buffer ends
  // at 200 × 8192 = 1,638,400.
  EXPECT_EQ(list.GetCapacity(), 200 * 8192);
  EXPECT_EQ(list.GetAt(999999), &element);

  CElementArray moved(std::move(list));
  EXPECT_EQ(moved.GetSize(), 1000000);
  // The moved-from list is left empty.
  EXPECT_EQ(list.GetSize(), 0);
  moved.RemoveAll();
  EXPECT_EQ(moved.GetSize(), 0);
  // RemoveAll frees the buffer as well as emptying the list.
  EXPECT_EQ(moved.GetCapacity(), 0);
}

TEST(ElementArray, GrowStepChangesOnlyWithoutABuffer) {
  CElementArray list;
  CParagraphElement element;
  // With no buffer yet, the step sets the first allocation: one Add gives capacity 10.
  list.SetGrowStep(10);
  list.Add(&element);
  EXPECT_EQ(list.GetCapacity(), 10);
  list.SetGrowStep(50);
  // The 11th element grows the buffer to 20, not 10 + 50. Once a buffer exists the new step is
  // ignored and the buffer doubles.
  for (int i = 0; i < 10; ++i) list.Add(&element);
  EXPECT_EQ(list.GetCapacity(), 20);
}

}  // namespace
