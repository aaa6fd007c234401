// The document builder through the dump host: what reaches the view, the
// stack limits and long runs.
#include <gtest/gtest.h>

#include <string>

#include "html/BlockElements.h"
#include "html/ElementArray.h"
#include "html/TextElement.h"
#include "html/tools/DumpHost.h"

namespace {

TEST(HtmlBuilder, HandsTheViewTitleBaseAndColours) {
  CDumpSettings settings(false);
  CDumpDocument document(
      "<TITLE>  The\ttitle  </TITLE><BASE HREF=\"http://h/d/\"><BODY BGCOLOR=\"#102030\" TEXT=navy "
      "LINK=red VLINK=lime BACKGROUND=\" \r\nbg.gif \">x",
      CDumpOptions{});
  document.Build();
  CDumpView& view = document.View();
  EXPECT_STREQ(view.m_strTitle, "The\ttitle");
  EXPECT_STREQ(view.m_strBaseUrl, "http://h/d/");
  EXPECT_STREQ(view.m_strBackground, "bg.gif");
  EXPECT_EQ(view.m_background, 0x302010u);
  EXPECT_EQ(view.m_text, 0x800000u);
  EXPECT_EQ(view.m_link, 0x0000FFu);
  EXPECT_EQ(view.m_visited, 0x00FF00u);
  // The text after the title is kept; the document ends with a line break.
  ASSERT_EQ(document.Elements().GetSize(), 2);
  EXPECT_EQ(document.Elements().GetAt(1)->m_nKind, TAG_BR);
}

TEST(HtmlBuilder, BlockStackHoldsAHundredRecords) {
  CDumpSettings settings(false);
  std::string page;
  for (int i = 0; i < 100; ++i) page += "<UL>";
  page += "<LI>deep</UL><LI>after";
  CDumpDocument document(page, CDumpOptions{});
  document.Build();
  CElementArray& elements = document.Elements();
  // The 100th UL still makes its element, but its record was refused: the
  // base and 99 lists fill the stack.
  EXPECT_EQ(elements.GetAt(99)->m_nKind, TAG_UL);
  EXPECT_EQ(elements.GetAt(99)->m_format.listDepth, 99);
  // Its end tag removes the record of the enclosing list, so the next LI is
  // the first item of the 98th.
  CHtmlElement* pLast = nullptr;
  for (int i = 0; i < elements.GetSize(); ++i)
    if (elements.GetAt(i)->m_nKind == TAG_LI) pLast = elements.GetAt(i);
  ASSERT_NE(pLast, nullptr);
  EXPECT_EQ(pLast->m_format.listDepth, 98);
  EXPECT_EQ(pLast->m_format.itemCounter, 1);
}

// A long run is collected whole (the buffer doubles as it grows).
TEST(HtmlBuilder, LongRunIsOneElement) {
  CDumpSettings settings(false);
  std::string text;
  for (int i = 0; i < 300000; ++i) text += "word ";
  CDumpDocument document("<P>" + text + "<BR>", CDumpOptions{});
  document.Build();
  auto* pRun = dynamic_cast<CTextElement*>(document.Elements().GetAt(1));
  ASSERT_NE(pRun, nullptr);
  EXPECT_EQ(std::string(pRun->GetText(), static_cast<size_t>(pRun->GetLength())), text);
}

}  // namespace
