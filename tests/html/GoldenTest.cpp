// Hand-written pages laid out by the dump host and compared with their stored
// dumps (tests/fixtures/html/*.dump), and a sweep of real pages nobody here
// wrote. WENDARO_UPDATE_GOLDENS=1 writes the dumps instead of comparing; read
// every changed dump before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "html/ElementArray.h"
#include "html/HtmlElement.h"
#include "html/HtmlTable.h"
#include "html/PageCharset.h"
#include "html/TextElement.h"
#include "html/tools/DumpHost.h"
#include "html/tools/PageShapes.h"
#include "tests/support/Fixtures.h"

namespace {

struct GoldenCase {
  const char* page;
  int width;
  bool plain;
  const char* url = "";  // the page's own URL
};

const GoldenCase kGoldens[] = {
    {"blanks.html", 300, false},
    {"pre.html", 300, false},
    {"styles.html", 400, false},
    {"fontsizes.html", 600, false},
    {"bullets.html", 300, false},
    {"numbering.html", 300, false},
    {"deflist.html", 300, false},
    {"rules.html", 300, false},
    {"brclear.html", 300, false},
    {"blanklines.html", 300, false},
    {"wrap.html", 250, false},
    {"nbsp.html", 250, false},
    {"utf8.html", 400, false},
    {"scripts.html", 400, false, "http://www.test/docs/page.html"},
    {"plain.txt", 300, true},
    {"links.html", 400, false, "http://www.test/docs/page.html"},
    {"maps.html", 400, false, "http://www.test/docs/page.html"},
    {"forms.html", 400, false, "http://www.test/docs/page.html"},
    {"tables-build.html", 300, false},
    {"tables-size.html", 300, false},
};

std::string DumpPage(const std::string& bytes, int width, bool plain, const char* url) {
  CDumpOptions options;
  options.width = width;
  options.plainText = plain;
  options.pageUrl = url;
  CDumpSettings settings(false);
  CDumpDocument document(bytes, options);
  document.Build();
  document.Layout(width);
  return document.Dump();
}

TEST(HtmlGolden, PagesMatchTheirDumps) {
  const bool update = std::getenv("WENDARO_UPDATE_GOLDENS") != nullptr;
  for (const GoldenCase& c : kGoldens) {
    SCOPED_TRACE(c.page);
    const std::string page =
        testsupport::ReadFileBytes(testsupport::FixturePath(std::string("html/") + c.page));
    ASSERT_FALSE(page.empty());
    const std::string actual = DumpPage(page, c.width, c.plain, c.url);
    const std::string path = testsupport::FixturePath(std::string("html/") + c.page + ".dump");
    if (update) {
      ASSERT_TRUE(testsupport::WriteFileBytes(path, actual));
      continue;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(path), actual);
  }
}

// Text with bytes beyond ASCII keeps every character: only control
// characters are white space. Bytes that are not all UTF-8 read as
// Windows-1252, every one of them.
TEST(HtmlGolden, NonAsciiBytesAreKept) {
  const std::string text = "caf\xc3\xa9 \xe2\x80\x9cq\xe2\x80\x9d \x93w\x94 \xe2\x82\xac";
  CDumpSettings settings(false);
  CDumpDocument document("<P>" + text, CDumpOptions{});
  document.Build();
  std::string collected;
  for (int i = 0; i < document.Elements().GetSize(); ++i)
    if (auto* pRun = dynamic_cast<CTextElement*>(document.Elements().GetAt(i)))
      collected.append(pRun->GetText(), static_cast<size_t>(pRun->GetLength()));
  EXPECT_EQ(collected, std::string(ReadAsUtf8(text.c_str(), static_cast<int>(text.size()), FALSE)));
  EXPECT_EQ(collected,
            "caf\xC3\x83\xC2\xA9 \xC3\xA2\xE2\x82\xAC\xC5\x93q\xC3\xA2\xE2\x82\xAC\xC2\x9D "
            "\xE2\x80\x9Cw\xE2\x80\x9D "
            "\xC3\xA2\xE2\x80\x9A\xC2\xAC");
}

// Elements of the list, and of the cells of its tables, that a layout pass
// left without a position (FIG is a marker that places nothing of its own);
// tables and cells without a recorded place count too.
int CountUnplaced(const CElementArray& list, int* pnTables) {
  int n = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    CHtmlElement* pElement = list.GetAt(i);
    if (pElement->GetX() == NOT_LAID_OUT && pElement->m_nKind != TAG_FIG) ++n;
    auto* pTable = dynamic_cast<CHtmlTable*>(pElement);
    if (!pTable) continue;
    ++*pnTables;
    if (pTable->m_nBottom == NOT_LAID_OUT) ++n;
    for (int r = 0; r < pTable->GetRowCount(); ++r)
      for (int c = 0; c < pTable->GetRow(r)->GetSlotCount(); ++c)
        if (const CHtmlTableCell* pCell = pTable->GetRow(r)->GetSlot(c)) {
          if (pCell->m_rect.left == NOT_LAID_OUT) ++n;
          n += CountUnplaced(pCell->m_contents, pnTables);
        }
  }
  return n;
}

// The shapes of a single-page manual with thousands of anchors and of a long
// definition-list index, small: every element is placed, the dump marks
// every link once, and an index's sub-entries sit indented under their
// entries. How their cost grows is the layout benchmark's to measure.
TEST(HtmlGolden, ManualAndIndexShapesLayOut) {
  CDumpSettings settings(false);
  struct Shape {
    const char* name;
    std::string bytes;
    int links;  // link elements the page makes
  } shapes[] = {
      // Per section: its contents entry, its named anchor (a blank), "#" and "see".
      {"manual", pageshapes::ManualPage(40000), 4 * (40000 / 455 + 1)},
      {"index", pageshapes::IndexPage(20000), 2 * (20000 / 89 + 1) + (20000 / 89) / 4 + 1},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    CDumpDocument document(shape.bytes, CDumpOptions{});
    document.Build();
    document.Layout(800);
    int tables = 0;
    EXPECT_EQ(CountUnplaced(document.Elements(), &tables), 0);
    EXPECT_EQ(static_cast<int>(document.View().m_links.size()), shape.links);
    const std::string dump = document.Dump();
    size_t marks = 0;
    for (size_t at = dump.find(" [link]"); at != std::string::npos; at = dump.find(" [link]", at + 1))
      ++marks;
    EXPECT_EQ(marks, document.View().m_links.size());
  }
  // The first entry of the index has sub-entries: they start right of it.
  CDumpDocument index(pageshapes::IndexPage(2000), CDumpOptions{});
  index.Build();
  index.Layout(800);
  std::vector<int> entryX;
  for (int i = 0; i < index.Elements().GetSize(); ++i) {
    auto* pRun = dynamic_cast<CTextElement*>(index.Elements().GetAt(i));
    if (pRun && pRun->GetAnchor() && !pRun->GetPieces().empty())
      entryX.push_back(pRun->GetPieces().front().left);
  }
  ASSERT_GE(entryX.size(), 4u);
  EXPECT_GT(entryX[2], entryX[0]);  // "(method 0)" under "entry_0()"
  EXPECT_EQ(entryX[3], entryX[0]);  // "entry_1()"
}

// Every HTML page under /usr/share/doc at 600 and 1200 pixels, pages with
// tables first: nothing crashes, every element (in table cells too) gets a
// position, and a paint pass over the middle of the page repaints. Stops
// after 40 seconds so the test stays under a minute on a slow machine
// (sanitizer builds included).
TEST(HtmlGolden, RealPagesLayOut) {
  namespace fs = std::filesystem;
  std::vector<fs::path> pages;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc",
                                                  fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if ((ext == ".html" || ext == ".htm") && it->is_regular_file(ec) && it->file_size(ec) < (8u << 20))
      pages.push_back(it->path());
  }
  if (pages.empty())
    GTEST_SKIP() << "no HTML page under /usr/share/doc (install debian-policy for a larger set)";
  std::sort(pages.begin(), pages.end());
  std::stable_partition(pages.begin(), pages.end(), [](const fs::path& path) {
    std::string bytes = testsupport::ReadFileBytes(path.string());
    std::transform(bytes.begin(), bytes.end(), bytes.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return bytes.find("<table") != std::string::npos;
  });
  int tables = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  int done = 0;
  CDumpSettings settings(false);
  for (const fs::path& path : pages) {
    if (std::chrono::steady_clock::now() > deadline) break;
    SCOPED_TRACE(path.string());
    CDumpDocument document(testsupport::ReadFileBytes(path.string()), CDumpOptions{});
    document.Build();
    for (int width : {600, 1200}) {
      document.Layout(width);
      EXPECT_EQ(CountUnplaced(document.Elements(), &tables), 0) << "at " << width;
      EXPECT_GE(document.GetHeight(), 0);
      document.Paint(nullptr, width, document.GetHeight() / 2, 800);
    }
    ++done;
  }
  std::printf("laid out %d of %zu pages, %d tables\n", done, pages.size(), tables / 2);
  EXPECT_GT(done, 0);
}

}  // namespace
