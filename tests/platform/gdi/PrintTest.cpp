#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "platform/gdi/Dc.h"
#include "platform/gdi/Print.h"
#include "platform/ui/WinApp.h"
#include "tests/support/Fixtures.h"

namespace {

int PagesAfterRendering(const std::string& pdf, const std::string& prefix, std::vector<QImage>* pages) {
  QProcess p;
  p.start("pdftoppm", {"-r", "30", "-png", QString::fromStdString(pdf), QString::fromStdString(prefix)});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
  const QFileInfo info(QString::fromStdString(prefix));
  const QStringList files =
      QDir(info.path()).entryList({info.fileName() + "-*.png"}, QDir::Files, QDir::Name);
  for (const QString& f : files) pages->push_back(QImage(info.path() + "/" + f));
  return int(files.size());
}

bool g_abort = false;
BOOL AbortWhenAsked(HDC, int) { return !g_abort; }

TEST(Print, TwoPagesOfPdf) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
  testsupport::TempDir dir;
  const std::string pdf = dir.File("two pages.pdf");
  PrinterSettings settings;
  settings.resolution = 300;
  CDC dc;
  ASSERT_TRUE(dc.Attach(CreatePrinterDC(settings)));
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
  EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 2480, 2);  // A4 at 300 dots per inch
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  dc.SetAbortProc(AbortWhenAsked);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "Test document";
  di.lpszOutput = pdf.c_str();
  ASSERT_GT(dc.StartDoc(&di), 0);
  CFont font;
  font.CreatePointFont(240, "Times New Roman", &dc);
  for (int page = 1; page <= 2; ++page) {
    ASSERT_GT(dc.StartPage(), 0);
    CFont* old = dc.SelectObject(&font);
    CString text;
    text.Format("Page %d", page);
    dc.TextOut(300, 300, text);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 100, 1);  // 24 points at 300 dots per inch
    dc.SelectObject(old);
    // A black block on the left half of page 1 and the right half of page 2.
    CBrush black(RGB(0, 0, 0));
    RECT r = page == 1 ? RECT{0, 1000, 1240, 2000} : RECT{1240, 1000, 2480, 2000};
    dc.FillRect(&r, &black);
    ASSERT_GT(dc.EndPage(), 0);
  }
  ASSERT_GT(dc.EndDoc(), 0);
  std::vector<QImage> pages;
  ASSERT_EQ(PagesAfterRendering(pdf, dir.File("page"), &pages), 2);
  // At 30 dots per inch the block spans rows 100 to 200.
  EXPECT_LT(qGray(pages[0].pixel(40, 150)), 64);
  EXPECT_GT(qGray(pages[0].pixel(200, 150)), 192);
  EXPECT_GT(qGray(pages[1].pixel(40, 150)), 192);
  EXPECT_LT(qGray(pages[1].pixel(200, 150)), 64);
  // Some ink where the page title was drawn.
  int ink = 0;
  for (int y = 30; y < 42; ++y)
    for (int x = 30; x < 80; ++x) ink += qGray(pages[0].pixel(x, y)) < 128;
  EXPECT_GT(ink, 10);
}

TEST(Print, AbortLeavesNoFile) {
  testsupport::TempDir dir;
  const std::string pdf = dir.File("aborted.pdf");
  HDC hdc = CreatePrinterDC(PrinterSettings());
  SetAbortProc(hdc, AbortWhenAsked);
  DOCINFO di{sizeof(DOCINFO), "x", pdf.c_str(), nullptr, 0};
  ASSERT_GT(StartDoc(hdc, &di), 0);
  EXPECT_EQ(StartDoc(hdc, &di), SP_ERROR);  // one document at a time
  ASSERT_GT(StartPage(hdc), 0);
  g_abort = true;
  EXPECT_EQ(EndPage(hdc), SP_APPABORT);
  g_abort = false;
  EXPECT_GT(AbortDoc(hdc), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  DeleteDC(hdc);
}

TEST(Print, DialogAnswersFromTheTestSeam) {
  PrinterSettings chosen;
  chosen.landscape = TRUE;
  chosen.copies = 3;
  CPrintDialog::SetTestAnswer(IDOK, &chosen);
  CPrintDialog dlg(FALSE);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetCopies(), 3);
  HDC hdc = dlg.GetPrinterDC();
  ASSERT_NE(hdc, nullptr);
  EXPECT_GT(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
  DeleteDC(hdc);
  CPrintDialog::SetTestAnswer(IDCANCEL);
  CPrintDialog cancelled(FALSE);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetPrinterDC(), nullptr);
  CPrintDialog::SetTestAnswer(-1);
  AfxGetPrinterSettings() = PrinterSettings();
}

TEST(Print, PrintSetupChoosesTheApplicationsPrinter) {
  CWinApp app("print setup test");
  PrinterSettings letter;
  letter.paper = 1;
  letter.landscape = TRUE;
  letter.outputFile = "/nonexistent/chosen.pdf";
  CPrintDialog::SetTestAnswer(IDOK, &letter);
  // The framework's File/Print Setup command.
  EXPECT_TRUE(app.OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(AfxGetPrinterSettings().paper, 1);
  EXPECT_TRUE(AfxGetPrinterSettings().landscape);
  EXPECT_TRUE(AfxGetPrinterSettings().outputFile.IsEmpty());
  // A later print starts from it: landscape Letter at 300 dots per inch.
  CPrintDialog::SetTestAnswer(IDOK);
  CPrintDialog dlg(FALSE);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  HDC hdc = dlg.GetPrinterDC();
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 3300);
  EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 2550);
  DeleteDC(hdc);
  // Cancelling the setup changes nothing.
  CPrintDialog::SetTestAnswer(IDCANCEL);
  app.OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(AfxGetPrinterSettings().paper, 1);
  CPrintDialog::SetTestAnswer(-1);
  AfxGetPrinterSettings() = PrinterSettings();
}

}  // namespace
