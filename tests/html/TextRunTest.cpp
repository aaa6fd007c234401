// Selection, find and copy over laid-out text runs, through the dump host's
// fixed metrics (7 pixels a character, 16 a line, left margin 8).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "html/ElementArray.h"
#include "html/HtmlElement.h"
#include "html/Selection.h"
#include "html/TextElement.h"
#include "html/tools/DumpHost.h"
#include "tests/html/CopyText.h"

namespace {

class TextRunTest : public testing::Test {
 protected:
  void Load(const std::string& page, int width = 400) {
    m_pDocument = std::make_unique<CDumpDocument>(page, CDumpOptions{});
    m_pDocument->Build();
    m_pDocument->Layout(width);
  }
  CElementArray& Elements() { return m_pDocument->Elements(); }
  std::vector<CTextElement*> Runs() {
    std::vector<CTextElement*> runs;
    for (int i = 0; i < Elements().GetSize(); ++i)
      if (auto* p = dynamic_cast<CTextElement*>(Elements().GetAt(i))) runs.push_back(p);
    return runs;
  }
  // "text[start,length]" for every run with a selection.
  std::string Selections() {
    std::string out;
    for (CTextElement* p : Runs())
      if (p->HasSelection())
        out += std::string(p->GetText(), static_cast<size_t>(p->GetLength())) + "[" +
               std::to_string(p->m_nSelStart) + "," + std::to_string(p->m_nSelLength) + "]";
    return out;
  }
  // Searches the whole list as the view's Find does: element by element.
  bool Find(const char* pattern, bool matchCase) {
    CFindState find(pattern, matchCase ? TRUE : FALSE);
    for (int i = 0; i < Elements().GetSize(); ++i)
      if (Elements().GetAt(i)->FindText(&find)) return true;
    return false;
  }
  std::string Copy() { return CopySelectedText(Elements()); }

  CDumpSettings m_settings{false};
  std::unique_ptr<CDumpDocument> m_pDocument;
};

TEST_F(TextRunTest, FindSelectsTheMatchAcrossRuns) {
  struct Case {
    const char* page;
    const char* pattern;
    bool matchCase;
    const char* selected;  // empty: not found
  };
  const Case cases[] = {
      // After a partial match the search falls back, never skipping one.
      {"<P>aaab", "aab", false, "aaab[1,3]"},
      {"<P>abababc", "ababc", false, "abababc[2,5]"},
      // Across two runs: the end of the first and the start of the second.
      {"<P>xa<B>bc</B>", "abc", false, "xa[1,1]bc[0,2]"},
      // A partial match that restarts in a later run leaves the first run out.
      {"<P>a<B>a</B>ab", "aab", false, "a[0,1]ab[0,2]"},
      {"<P>one <I>two</I> three", "e two t", false, "one [2,2]two[0,3] three[0,2]"},
      // A block boundary ends a partial match.
      {"<P>ab<P>c", "abc", false, ""},
      // No match across a line break element either.
      {"<P>ab<BR>c", "abc", false, ""},
      {"<P>Say Hello", "hello", false, "Say Hello[4,5]"},
      {"<P>Say Hello", "hello", true, ""},
      {"<P>Say Hello", "Hello", true, "Say Hello[4,5]"},
      // The first whole match after candidates of either case.
      {"<P>h H hE HeLlx HeLlO hello", "hello", false, "h H hE HeLlx HeLlO hello[13,5]"},
      // A long run's last characters begin the match the next run ends.
      {"<P>abxab abx<B>yz</B>", "abxyz", false, "abxab abx[6,3]yz[0,2]"},
      {"<P>aBc cD<B>D</B>", "cDD", true, "aBc cD[4,2]D[0,1]"},
      {"<P>ab<B>abab</B>c", "ababc", false, "abab[0,4]c[0,1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " / " + c.pattern);
    Load(c.page);
    const bool found = Find(c.pattern, c.matchCase);
    EXPECT_EQ(found, *c.selected != 0);
    if (found) {
      EXPECT_EQ(Selections(), c.selected);
    }
  }
}

TEST_F(TextRunTest, CopyPutsOneLineBreakPerBoundary) {
  Load("<P>one <B>two</B><P>three<BR>four");
  std::vector<CTextElement*> runs = Runs();
  CSelectionRecord selection;
  // Nothing selected: nothing copied.
  EXPECT_EQ(Copy(), "");
  for (CTextElement* p : runs) p->SelectAll(&selection, FALSE);
  // No CR LF before the first text; one per boundary after it, the end of
  // the document's line break included.
  EXPECT_EQ(Copy(), "one two\r\nthree\r\nfour\r\n");
  runs[0]->ClearSelection(&selection, FALSE);
  runs[1]->ClearSelection(&selection, FALSE);
  EXPECT_EQ(Copy(), "three\r\nfour\r\n");
}

TEST_F(TextRunTest, DraggingSelectsByBand) {
  // "hello world" on one line: x 8..85, y 0..16; then "second line" wrapped
  // below at y 16.
  Load("<P>hello world second line", 100);
  CTextElement* pRun = Runs()[0];
  ASSERT_EQ(pRun->GetPieces().size(), 2u);
  CSelectionRecord band;
  // Inside the first line only, from x 50 to 64: characters 5..7.
  band.top = 2;
  band.bottom = 10;
  band.left = 50;
  band.right = 64;
  EXPECT_EQ(pRun->SelectInRect(&band), 1);
  EXPECT_EQ(pRun->m_nSelStart, 5);
  EXPECT_EQ(pRun->m_nSelLength, 3);
  // From the middle of the first line down into the second: the rest of the
  // first line and the start of the second.
  pRun->ClearSelection(&band, FALSE);
  band.top = 2;
  band.bottom = 20;
  band.left = 30;
  band.right = 50;
  EXPECT_EQ(pRun->SelectInRect(&band), 1);
  EXPECT_EQ(pRun->m_nSelStart, 3);       // the character whose right edge passes x 30
  EXPECT_EQ(pRun->m_nSelLength, 9 + 6);  // "lo world " and "second"
  // A band over the whole run selects all of it.
  band.top = -5;
  band.bottom = 100;
  EXPECT_EQ(pRun->SelectInRect(&band), 1);
  EXPECT_EQ(pRun->m_nSelLength, pRun->GetLength());
  // Below the run: nothing.
  pRun->ClearSelection(&band, FALSE);
  band.top = 200;
  band.bottom = 300;
  EXPECT_EQ(pRun->SelectInRect(&band), 0);
  EXPECT_FALSE(pRun->HasSelection());
}

}  // namespace
