// Printing the Telnet window's screen, selection or buffer to PDF, read back
// with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/Print.h"
#include "platform/ui/Dialog.h"
#include "telnet/TelnetDialogs.h"
#include "tests/support/Fixtures.h"
#include "tests/telnet/TelnetWindow.h"

namespace telnettest {
namespace {

// Asks the shell whether pdftotext is on the PATH; without it SetUp skips every test in this file.
bool HavePdfToText() { return std::system("command -v pdftotext > /dev/null 2>&1") == 0; }

// The text of each page, laid out.
std::vector<std::string> PageTexts(const std::string& pdf) {
  std::vector<std::string> pages;
  // With -layout and output "-", pdftotext writes the text to stdout and puts a form feed after
  // each page, which the split below relies on.
  FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!p) return pages;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  pclose(p);
  std::stringstream in(text);
  for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
  // The form feed after the last page leaves a trailing piece that holds only blanks, and it is
  // dropped so the count matches the real pages.
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

// The left and right edges, in points, of the first word that is text.
std::pair<double, double> WordEdges(const std::string& pdf, const std::string& text) {
  // With -bbox pdftotext writes HTML in which each word element carries its xMin and xMax in
  // points; {-1, -1} means the word was not found.
  FILE* p = popen(("pdftotext -bbox '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!p) return {-1, -1};
  std::string html;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) html.append(buffer, n);
  pclose(p);
  std::smatch m;
  // text becomes part of the regular expression as it is, so it should hold no regex special
  // characters, as the plain words used here do not.
  std::regex word("<word xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>" + text + "</word>");
  if (!std::regex_search(html, m, word)) return {-1, -1};
  return {std::stod(m[1]), std::stod(m[2])};
}

// The non-blank lines of the pages, without leading and trailing blanks.
std::vector<std::string> Lines(const std::vector<std::string>& pages) {
  std::vector<std::string> lines;
  for (const std::string& page : pages) {
    std::stringstream in(page);
    for (std::string line; std::getline(in, line);) {
      // Blank lines are skipped and each remaining line is trimmed on both sides, so column
      // positions play no part in what is compared.
      size_t from = line.find_first_not_of(' ');
      if (from == std::string::npos) continue;
      lines.push_back(line.substr(from, line.find_last_not_of(' ') - from + 1));
    }
  }
  return lines;
}

class TelnetPrintTest : public TelnetWindowTest {
 protected:
  void SetUp() override {
    TelnetWindowTest::SetUp();
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }
  void TearDown() override {
    // Clears the print dialog's test answer, so a later test does not print to this file without
    // asking.
    CPrintDialog::SetTestAnswer(-1);
    TelnetWindowTest::TearDown();
  }
  // Prints through the Print command: the print dialog answers with the
  // file, the range dialog with the radio button nRange (1097..1099), or
  // Cancel for 0.
  void Print(const TelnetWindow& w, int nRange) {
    PrinterSettings settings;
    // The print dialog's answer names m_pdf as the output file, so printing produces that file,
    // which pdftotext then reads.
    settings.outputFile = m_pdf.c_str();
    CPrintDialog::SetTestAnswer(IDOK, &settings);
    // Starts at -1, so a range dialog that never shows leaves -1, which matches neither TRUE nor
    // FALSE.
    m_bSelectionEnabled = -1;
    WhenDialogShows([this, nRange](CWnd& dlg) {
      if (!dynamic_cast<CTelnetPrintDlg*>(&dlg)) return false;
      m_bSelectionEnabled = dlg.GetDlgItem(1098)->IsWindowEnabled();
      EXPECT_EQ(dlg.IsDlgButtonChecked(1097), 1u) << "Screen is chosen first";
      if (nRange) dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nRange, BN_CLICKED));
      dlg.PostMessage(WM_COMMAND, nRange ? IDOK : IDCANCEL);
      return true;
    });
    w.view->SendMessage(WM_COMMAND, ID_TELNET_PRINT);
  }
  static void Feed(const TelnetWindow& w, const std::string& bytes) {
    FeedTerminalChunk(w.Terminal(), bytes.data(), bytes.size());
  }

  testsupport::TempDir m_dir;
  std::string m_pdf = m_dir.File("telnet.pdf");
  int m_bSelectionEnabled = -1;
};

TEST_F(TelnetPrintTest, AFreshBufferPrintsItsTwentyFourScreenLines) {
  TelnetWindow w = Open();
  std::string rows;
  // Each CSI r;3H puts "row r" at column 3 of screen row r; trimming in Lines removes the leading
  // blanks.
  for (int r = 1; r <= 24; ++r) rows += CSI + std::to_string(r) + ";3Hrow " + std::to_string(r);
  Feed(w, rows);
  // In the 200-line buffer a fresh screen takes the last 24 lines, so its first line is 200 - 24 =
  // 176.
  ASSERT_EQ(w.Terminal().GetFirstUsedLine(), 176);
  std::vector<std::string> expected;
  for (int r = 1; r <= 24; ++r) expected.push_back("row " + std::to_string(r));

  Print(w, 1099);  // Entire Buffer
  std::vector<std::string> pages = PageTexts(m_pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Lines(pages), expected);
  EXPECT_EQ(m_bSelectionEnabled, FALSE) << "no selection, so Selected Text cannot be chosen";
  ASSERT_FALSE(m_app->closeHook.empty());
  // The last close-hook call recorded during printing must have turned the main window's close
  // procedure off.
  EXPECT_FALSE(m_app->closeHook.back()) << "the main window's close procedure is off while printing";

  // The PDF is removed first, so the second Print must write a new file for the Screen check to
  // pass.
  std::remove(m_pdf.c_str());
  Print(w, 1097);  // Screen
  EXPECT_EQ(Lines(PageTexts(m_pdf)), expected);
}

TEST_F(TelnetPrintTest, AOneLineSelectionPrintsOnlyItsColumns) {
  TelnetWindow w = Open();
  Feed(w, "0123456789ABCDEF\r\nnext line\r\n");
  const int cw = w.Terminal().m_nCharWidth, ch = w.Terminal().m_nCharHeight;
  w.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4 * cw + 1, ch / 2));
  w.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9 * cw + 1, ch / 2));
  w.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(9 * cw + 1, ch / 2));
  int nFirstLine = 0, nFirstCol = 0, nLastLine = 0, nLastCol = 0;
  ASSERT_TRUE(w.view->FindSelectionBounds(nFirstLine, nFirstCol, nLastLine, nLastCol));
  EXPECT_EQ(std::vector<int>({nFirstLine, nFirstCol, nLastLine, nLastCol}),
            std::vector<int>({176, 4, 176, 9}));

  Print(w, 1098);  // Selected Text
  EXPECT_EQ(m_bSelectionEnabled, TRUE);
  std::vector<std::string> pages = PageTexts(m_pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Lines(pages), std::vector<std::string>{"456789"}) << pages[0];
  // The blanked columns keep their place: four cells after the half-inch
  // margin.
  auto [left, right] = WordEdges(m_pdf, "456789");
  // One cell's width is the word's width over its six characters; with the 36-point (half-inch)
  // margin, the word's left edge should be 4 cells further right.
  const double cell = (right - left) / 6;
  EXPECT_NEAR(left, 36 + 4 * cell, 1.0);
}

TEST_F(TelnetPrintTest, TheWholeBufferRunsOverPagesInOrder) {
  TelnetWindow w = Open();
  std::string lines;
  for (int i = 0; i < 230; ++i) lines += "L" + std::to_string(1000 + i) + "\r\n";
  Feed(w, lines);
  // 230 lines and their line breaks fill all 200 buffer lines, so no unused line is left at the
  // top.
  ASSERT_EQ(w.Terminal().GetFirstUsedLine(), 0);
  Print(w, 1099);
  std::vector<std::string> pages = PageTexts(m_pdf);
  EXPECT_GE(pages.size(), 2u);
  std::vector<std::string> printed = Lines(pages);
  // The last 200 lines of output: the oldest went out of the buffer; the
  // cursor's empty line is the last.
  ASSERT_EQ(printed.size(), 199u);
  EXPECT_EQ(printed.front(), "L1031");
  EXPECT_EQ(printed.back(), "L1229");
  for (size_t i = 1; i < printed.size(); ++i)
    ASSERT_EQ(printed[i], "L" + std::to_string(1031 + i)) << "line " << i;
}

TEST_F(TelnetPrintTest, CancelInTheRangeDialogPrintsNothing) {
  TelnetWindow w = Open();
  Feed(w, "text\r\n");
  // nRange 0 answers the range dialog with Cancel, so no PDF may exist and no message box may be
  // shown.
  Print(w, 0);
  std::ifstream file(m_pdf);
  EXPECT_FALSE(file.good());
  EXPECT_TRUE(script->Shown().empty());
}

}  // namespace
}  // namespace telnettest
