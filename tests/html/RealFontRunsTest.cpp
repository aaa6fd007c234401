// Text runs laid out with the real fonts, as htmldump --real-fonts lays them
// out: each piece is as wide as the text drawn in it, so runs side by side on
// a line touch and never overlap, and a link's underline spans its text.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "html/BlockElements.h"
#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/FormElements.h"
#include "html/HtmlTable.h"
#include "html/ImgElement.h"
#include "html/TextElement.h"
#include "html/WebFont.h"
#include "html/tools/DumpHost.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ThreadClock.h"

namespace {

// Elements that put an item of their own on a line between two runs.
bool TakesRoomOnTheLine(CHtmlElement* pElement) {
  return dynamic_cast<CImgElement*>(pElement) || dynamic_cast<CInputElement*>(pElement) ||
         dynamic_cast<CTextAreaElement*>(pElement) || dynamic_cast<CSelectElement*>(pElement) ||
         dynamic_cast<CListItemElement*>(pElement) || dynamic_cast<CHtmlTable*>(pElement);
}

struct CPlacedPiece {
  CTextElement* pRun;
  CTextPiece piece;
  int height;
};

// Checks every piece of the list (and of its tables' cells): its width is
// what the drawing layer measures for its text in the run's font, and a
// piece that follows another on the same line with nothing between starts
// where that one ends. Returns the number of pairs that touch.
int CheckPieces(const CElementArray& list, CDC* pDC, const std::string& where) {
  int nTouching = 0;
  bool bHavePrevious = false;
  CPlacedPiece previous{};
  for (int i = 0; i < list.GetSize(); ++i) {
    CHtmlElement* pElement = list.GetAt(i);
    if (auto* pTable = dynamic_cast<CHtmlTable*>(pElement)) {
      for (int r = 0; r < pTable->GetRowCount(); ++r)
        for (int c = 0; c < pTable->GetRow(r)->GetSlotCount(); ++c)
          if (const CHtmlTableCell* pCell = pTable->GetRow(r)->GetSlot(c))
            nTouching += CheckPieces(pCell->m_contents, pDC, where + " cell");
    }
    auto* pRun = dynamic_cast<CTextElement*>(pElement);
    if (!pRun) {
      if (TakesRoomOnTheLine(pElement)) bHavePrevious = false;
      continue;
    }
    CWebFont* pFont = GetEngineSettings()->GetFont(pDC, pRun->m_dwFontKey);
    CFont* pOld = pDC->SelectObject(&pFont->m_font);
    for (const CTextPiece& piece : pRun->GetPieces()) {
      const char* pText = pRun->GetText() + piece.first;
      const int nCount = piece.last - piece.first + 1;
      const std::string text(pText, static_cast<size_t>(nCount));
      EXPECT_EQ(piece.right - piece.left, pDC->GetTextExtent(pText, nCount).cx)
          << where << ": \"" << text << '"';
      const CPlacedPiece placed{pRun, piece, pFont->m_nLineHeight};
      const bool bSameLine = bHavePrevious && piece.top < previous.piece.top + previous.height &&
                             piece.top + placed.height > previous.piece.top &&
                             piece.left >= previous.piece.left;
      if (bSameLine) {
        EXPECT_EQ(piece.left, previous.piece.right)
            << where << ": \""
            << std::string(previous.pRun->GetText() + previous.piece.first,
                           static_cast<size_t>(previous.piece.last - previous.piece.first + 1))
            << "\" then \"" << text << '"';
        ++nTouching;
      }
      previous = placed;
      bHavePrevious = true;
    }
    pDC->SelectObject(pOld);
  }
  return nTouching;
}

struct RunPage {
  const char* page;
  int width;
};

// Pages of runs in many fonts and sizes, wrapped, linked, raised and in
// three kinds of bytes (ASCII, Windows-1252, UTF-8 with scripts that join
// their letters).
const RunPage kRunPages[] = {
    {"runs.html", 800}, {"runs.html", 333}, {"styles.html", 400}, {"fontsizes.html", 600},
    {"wrap.html", 250}, {"utf8.html", 400}, {"links.html", 400},  {"tables-size.html", 300},
};

}  // namespace

TEST(RealFontRuns, RunsOnALineTouchAndPiecesAreAsWideAsTheirText) {
  CDumpSettings settings(true);
  CDC measure;
  ASSERT_TRUE(measure.CreateCompatibleDC(nullptr));
  int nTouching = 0;
  for (const RunPage& c : kRunPages) {
    const std::string where = std::string(c.page) + " at " + std::to_string(c.width);
    SCOPED_TRACE(where);
    CDumpOptions options;
    options.width = c.width;
    options.realFonts = true;
    CDumpDocument document(
        testsupport::ReadFileBytes(testsupport::FixturePath(std::string("html/") + c.page)), options);
    document.Build();
    document.Layout(c.width);
    nTouching += CheckPieces(document.Elements(), &measure, where);
  }
  EXPECT_GT(nTouching, 40);
}

// A link's underline is drawn under the whole of its text, in the link
// colour, and the text after it starts where the underline ends.
TEST(RealFontRuns, LinkUnderlinesSpanTheirText) {
  CDumpSettings settings(true);
  CDumpOptions options;
  options.realFonts = true;
  options.pageUrl = "http://www.test/";
  CDumpDocument document(
      "<P><A HREF=\"x.html\">A link of sixty characters that should be underlined in full</A>. After it.",
      options);
  document.Build();
  document.Layout(800);
  const CTextPiece* pLink = nullptr;
  const CTextPiece* pAfter = nullptr;
  for (int i = 0; i < document.Elements().GetSize(); ++i) {
    auto* pRun = dynamic_cast<CTextElement*>(document.Elements().GetAt(i));
    if (!pRun || pRun->GetPieces().empty()) continue;
    (pRun->GetAnchor() ? pLink : pAfter) = &pRun->GetPieces().front();
  }
  ASSERT_TRUE(pLink && pAfter);
  EXPECT_EQ(pAfter->left, pLink->right);

  CDC screen;
  ASSERT_TRUE(screen.Attach(CreateScreenIC()));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 800, 60));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 800, 60, 0xFFFFFF);
  document.Paint(&dc, 800, 0, 60);
  const COLORREF link = document.View().GetLinkColor();
  int first = -1, last = -1;
  for (int x = 0; x < 800; ++x) {
    if ((dc.GetPixel(x, pLink->baseline) & 0xFFFFFF) != link) continue;
    if (first < 0) first = x;
    last = x;
  }
  dc.SelectObject(pOld);
  EXPECT_EQ(first, pLink->left);
  EXPECT_EQ(last, pLink->right - 1);
}

// One huge word is laid out and painted at a cost in proportion to its
// length. A word of 4 MB is set against four words of 1 MB each, so that
// both pages hold the same bytes and a busy machine's caches treat them
// alike: in proportion, the one word costs what the four do; a cost that
// grows with the square of the length makes it four times as dear. The
// best of seven rounds each, the two pages taking turns, on the thread's own
// clock.
TEST(RealFontRuns, AHugeWordCostsInProportionToItsLength) {
  CDumpSettings settings(true);
  CDC screen;
  ASSERT_TRUE(screen.Attach(CreateScreenIC()));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 800, 60));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  struct Case {
    const char* what;
    std::string letter;
  };
  const Case cases[] = {{"ASCII", "x"}, {"UTF-8", "\xC3\xA9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto word = [&](size_t nBytes) {
      std::string text;
      while (text.size() < nBytes) text += c.letter;
      return text;
    };
    auto page = [&](const std::string& body) {
      CDumpOptions options;
      options.realFonts = true;
      auto pDocument = std::make_unique<CDumpDocument>("<p>" + body + "</p><p>after", options);
      pDocument->Build();
      return pDocument;
    };
    auto seconds = [&](CDumpDocument& document) {
      dc.FillSolidRect(0, 0, 800, 60, 0xFFFFFF);
      const double start = testsupport::ThreadSeconds();
      document.Layout(800);
      document.Paint(&dc, 800, 0, 60);
      return testsupport::ThreadSeconds() - start;
    };
    const std::string one = word(1 << 20);
    auto pFour = page(one + " " + one + " " + one + " " + one);
    auto pHuge = page(word(4 << 20));
    double four = 1e9, huge = 1e9;
    for (int i = 0; i < 7; ++i) {
      four = std::min(four, seconds(*pFour));
      huge = std::min(huge, seconds(*pHuge));
    }
    // The word's start is drawn.
    const CTextElement* pWord = nullptr;
    for (int i = 0; i < pHuge->Elements().GetSize() && !pWord; ++i)
      pWord = dynamic_cast<CTextElement*>(pHuge->Elements().GetAt(i));
    ASSERT_TRUE(pWord && !pWord->GetPieces().empty());
    const CTextPiece& piece = pWord->GetPieces().front();
    bool bInk = false;
    for (int x = piece.left; x < piece.left + 40 && !bInk; ++x)
      for (int y = piece.top; y < piece.top + 16 && !bInk; ++y)
        bInk = (dc.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(bInk);
    EXPECT_LT(huge / four, 2.5) << "four words of 1 MB: " << four << " s, one of 4 MB: " << huge << " s";
  }
  dc.SelectObject(pOld);
}

// A page of 1.2 MB that is one word of a letter that joins (Arabic) and
// bytes that are no UTF-8 costs, read, laid out and drawn, a few times what
// the same page of ASCII letters does: every byte is one character of
// Windows-1252, measured in slices like any other long word. The best of
// five rounds each, taking turns, on the thread's own clock.
TEST(RealFontRuns, StrayBytesCostInProportionToTheirLength) {
  CDumpSettings settings(true);
  CDC screen;
  ASSERT_TRUE(screen.Attach(CreateScreenIC()));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 800, 60));
  CBitmap* pOld = dc.SelectObject(&bitmap);
  auto seconds = [&](const std::string& body) {
    dc.FillSolidRect(0, 0, 800, 60, 0xFFFFFF);
    const double start = testsupport::ThreadSeconds();
    CDumpOptions options;
    options.realFonts = true;
    CDumpDocument document("<p>" + body + "</p><p>after", options);
    document.Build();
    document.Layout(800);
    document.Paint(&dc, 800, 0, 60);
    return testsupport::ThreadSeconds() - start;
  };
  std::string stray = "\xd8\xb9", plain = "\xd8\xb9";
  for (int i = 0; stray.size() < 1200000; ++i) {
    stray += static_cast<char>(0x80 + i % 0x40);
    plain += static_cast<char>('a' + i % 26);
  }
  double odd = 1e9, even = 1e9;
  for (int i = 0; i < 5; ++i) {
    odd = std::min(odd, seconds(stray));
    even = std::min(even, seconds(plain));
  }
  EXPECT_LT(odd / even, 6.0) << "stray bytes: " << odd << " s, ASCII: " << even << " s";
  dc.SelectObject(pOld);
}
