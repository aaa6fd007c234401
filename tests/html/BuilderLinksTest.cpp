// The builder's links, images, maps and forms beyond what the stored dumps
// show: attribute decoding, who owns anchors and an unclosed SELECT, and
// the visited mark.
#include <gtest/gtest.h>

#include <string>

#include "html/ElementArray.h"
#include "html/FormElements.h"
#include "html/HtmlBuilder.h"
#include "html/HtmlLexer.h"
#include "html/HtmlTable.h"
#include "html/ImgElement.h"
#include "html/TextElement.h"
#include "html/tools/DumpHost.h"
#include "tests/html/FakeView.h"

namespace {

TEST(HtmlBuilderLinks, DecodesAttributeText) {
  static const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"a&amp;b&#33;", "a&b!"},
      {"caf&eacute;", "caf\xC3\xA9"},
      {"&AMP;&Lt;&QUOT;", "&<\""},
      {"&Eacute;&eacute", "\xC3\x89\xC3\xA9"},
      // Any character, in UTF-8 as the page's text.
      {"&#8364;&#8217;&#9731;", "\xE2\x82\xAC\xE2\x80\x99\xE2\x98\x83"},
      {"&#65", "A"},
      // Two to seven digits only; a lone "&" or an unknown name stays.
      {"&#9;&#12345678;", "&#9;&#12345678;"},
      {"&#00;x", "x"},
      {"AT&T &bogus; &a; &amp=1", "AT&T &bogus; &a; &amp=1"},
      {"&lt &gt\t&", "< >\t&"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    CString out("junk");
    CHtmlBuilder::DecodeAttributeText(c.in, out);
    EXPECT_EQ(std::string(out), c.out) << "input: " << c.in;
  }
  CString out("junk");
  CHtmlBuilder::DecodeAttributeText(nullptr, out);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(HtmlBuilderLinks, TrimsUrls) {
  EXPECT_EQ(std::string(CHtmlBuilder::TrimUrl(" \t a\r\nb.html \n")), "ab.html");
  EXPECT_TRUE(CHtmlBuilder::TrimUrl(" \r\n ").IsEmpty());
  EXPECT_TRUE(CHtmlBuilder::TrimUrl(nullptr).IsEmpty());
  EXPECT_EQ(CHtmlBuilder::TrimUrl(std::string(3000, 'x').c_str()).GetLength(), 2048);
}

CSelectElement* LastSelect(CElementArray& elements) {
  for (int i = elements.GetSize(); i-- > 0;)
    if (auto* p = dynamic_cast<CSelectElement*>(elements.GetAt(i))) return p;
  return nullptr;
}

// A SELECT whose end tag never comes is appended when the document ends,
// so it shows and is deleted with the page; a SELECT inside a SELECT closes
// the first.
TEST(HtmlBuilderLinks, UnclosedSelectIsAppended) {
  CDumpSettings settings(false);
  CDumpDocument document("<P><FORM><SELECT NAME=a><OPTION>one<SELECT NAME=b><OPTION VALUE=v>two",
                         CDumpOptions{});
  document.Build();
  CElementArray& elements = document.Elements();
  int selects = 0;
  for (int i = 0; i < elements.GetSize(); ++i)
    if (elements.GetAt(i)->m_nKind == TAG_SELECT) ++selects;
  EXPECT_EQ(selects, 2);
  CSelectElement* pLast = LastSelect(elements);
  ASSERT_NE(pLast, nullptr);
  EXPECT_STREQ(pLast->fieldName, "b");
  ASSERT_EQ(pLast->GetOptionCount(), 1);
  EXPECT_STREQ(pLast->GetOption(0)->value, "v");
  ASSERT_EQ(pLast->GetOption(0)->textPieces.GetSize(), 1);
  EXPECT_STREQ(pLast->GetOption(0)->textPieces[0], "two");
  EXPECT_EQ(elements.GetAt(elements.GetSize() - 1)->m_nKind, TAG_BR);
  EXPECT_EQ(document.View().m_formFields.size(), 3u);
}

// A load stopped inside a SELECT never reaches EndDocument: the builder
// still hands the SELECT to the page, which the view's form list points
// into.
TEST(HtmlBuilderLinks, StoppedParseKeepsTheOpenSelect) {
  CDumpSettings settings(false);
  CDumpView view("<P><SELECT NAME=s><OPTION>x");
  {
    CHtmlLexer lexer(&view);
    CHtmlBuilder builder(&view);
    builder.Bind(&lexer);
    while (builder.Step()) {
    }
  }
  ASSERT_EQ(view.m_formFields.size(), 1u);
  CSelectElement* pSelect = LastSelect(view.m_elements);
  EXPECT_EQ(pSelect, view.m_formFields[0]);
}

// A page that is one unclosed SELECT has content: the view ends the
// document rather than parsing it again with the same builder, which
// would hand the page the SELECT of the first parse as well.
TEST(HtmlBuilderLinks, PageOfOneUnclosedSelectHasContent) {
  CDumpSettings settings(false);
  CDumpView view("<SELECT NAME=s><OPTION>x");
  CHtmlLexer lexer(&view);
  CHtmlBuilder builder(&view);
  for (int pass = 0; pass < 2; ++pass) {
    view.Rewind();
    builder.Bind(&lexer);
    while (builder.Step()) {
    }
    if (builder.HasContent()) break;
  }
  EXPECT_TRUE(builder.HasContent());
  builder.EndDocument();
  int selects = 0;
  for (int i = 0; i < view.m_elements.GetSize(); ++i)
    if (view.m_elements.GetAt(i)->m_nKind == TAG_SELECT) ++selects;
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(view.m_formFields.size(), 1u);
  // Its options' text is not the leading text a page drops.
  CSelectElement* pSelect = LastSelect(view.m_elements);
  ASSERT_NE(pSelect, nullptr);
  ASSERT_EQ(pSelect->GetOptionCount(), 1);
  EXPECT_STREQ(pSelect->GetOption(0)->GetDisplayText(), "x");
}

// A load stopped inside a table: the fields and links made in it were
// handed to the view's lists, so the table goes to the page with them
// rather than being freed with the builder.
TEST(HtmlBuilderLinks, StoppedParseKeepsTheOpenTablesFieldsAndLinks) {
  CDumpSettings settings(false);
  CDumpView view("<P><TABLE><TR><TD><A HREF=x>l</A><TABLE><TR><TD><INPUT NAME=a>");
  {
    CHtmlLexer lexer(&view);
    CHtmlBuilder builder(&view);
    builder.Bind(&lexer);
    while (builder.Step()) {
    }
  }
  ASSERT_EQ(view.m_formFields.size(), 1u);
  ASSERT_EQ(view.m_links.size(), 1u);
  CHtmlTable* pOuter = nullptr;
  for (int i = 0; i < view.m_elements.GetSize(); ++i)
    if (auto* p = dynamic_cast<CHtmlTable*>(view.m_elements.GetAt(i))) pOuter = p;
  ASSERT_NE(pOuter, nullptr);
  const CElementArray& outerCell = pOuter->GetRow(0)->GetSlot(0)->m_contents;
  ASSERT_GE(outerCell.GetSize(), 2);
  EXPECT_EQ(outerCell.GetAt(0), view.m_links[0]);
  CHtmlTable* pInner = nullptr;
  for (int i = 0; i < outerCell.GetSize(); ++i)
    if (auto* p = dynamic_cast<CHtmlTable*>(outerCell.GetAt(i))) pInner = p;
  ASSERT_NE(pInner, nullptr);
  const CElementArray& innerCell = pInner->GetRow(0)->GetSlot(0)->m_contents;
  ASSERT_EQ(innerCell.GetSize(), 1);
  EXPECT_EQ(innerCell.GetAt(0), view.m_formFields[0]);
}

// With a view that keeps no lists the builder owns the elements and the
// anchors, and deletes them.
TEST(HtmlBuilderLinks, BuilderWithoutViewListsOwnsEverything) {
  CFakeView view("<P><A HREF=x NAME=n>t<IMG SRC=i.gif></A><A NAME=open>u<FORM><SELECT><OPTION>o");
  CHtmlLexer lexer(&view);
  CHtmlBuilder builder(&view);
  builder.Bind(&lexer);
  while (builder.Step()) {
  }
  EXPECT_GT(builder.GetElements().GetSize(), 3);
}

// An image input inside a link records a link element of its own: the
// link's anchor, which the text points at, must stay.
TEST(HtmlBuilderLinks, ImageInputInsideALinkKeepsTheLinksAnchor) {
  CDumpSettings settings(false);
  CDumpOptions options;
  options.pageUrl = "http://h.test/p.html";
  CDumpDocument document("<P><A HREF=x.html>text<INPUT TYPE=IMAGE SRC=go.gif NAME=go></A>", options);
  document.Build();
  CDumpView& view = document.View();
  ASSERT_EQ(view.m_anchors.size(), 2u);
  auto* pText = dynamic_cast<CTextLinkElement*>(document.Elements().GetAt(1));
  ASSERT_NE(pText, nullptr);
  EXPECT_EQ(pText->GetAnchor(), view.m_anchors[0].get());
  EXPECT_STREQ(pText->GetAnchor()->m_strUrl, "http://h.test/x.html");
  auto* pInput = dynamic_cast<CImageInputElement*>(document.Elements().GetAt(2));
  ASSERT_NE(pInput, nullptr);
  EXPECT_EQ(pInput->GetAnchor(), view.m_anchors[1].get());
  EXPECT_EQ(pInput->GetAnchor()->m_nElementCount, 1);
  EXPECT_TRUE(pInput->GetAnchor()->m_strUrl.IsEmpty());
}

class CHistoryView : public CDumpView {
 public:
  using CDumpView::CDumpView;
  BOOL IsVisitedUrl(const char* pszUrl) override { return CString(pszUrl) == "http://h.test/seen.html#s"; }
};

TEST(HtmlBuilderLinks, LinksInTheHistoryAreMarkedVisited) {
  CDumpSettings settings(false);
  CHistoryView view("<P><A HREF=seen.html#s>a</A><A HREF=seen.html>b</A>");
  view.m_strPageUrl = "http://h.test/index.html";
  CHtmlLexer lexer(&view);
  CHtmlBuilder builder(&view);
  builder.Bind(&lexer);
  while (builder.Step()) {
  }
  ASSERT_EQ(view.m_anchors.size(), 2u);
  EXPECT_EQ(view.m_anchors[0]->m_bVisited, 1);
  EXPECT_EQ(view.m_anchors[1]->m_bVisited, 0);
}

}  // namespace
