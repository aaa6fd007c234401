/*
 * Tests the printing layer, where a printer device context made from PrinterSettings writes each
 * document to the PDF file named in its DOCINFO, and where the print and page-setup dialogs return
 * settings from a scripted test answer or through a loaded dialog module. Helpers run the external
 * pdftoppm and pdfinfo tools to check the page count, paper size, title and where ink landed;
 * tests that need a tool skip when it is missing. The global g_abort flag is read through
 * AbortWhenAsked while a page ends, so it must be cleared again after use. The application printer
 * settings and the scripted dialog answers outlive a test, so tests that change them reset them at
 * their end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "platform/gdi/Dc.h"
#include "platform/gdi/Print.h"
#include "platform/gdi/PrintDlgModule.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WinApp.h"
#include "tests/support/Fixtures.h"

namespace {

// Renders the PDF at 30 dots per inch to files named prefix-N.png, loads them into pages in name
// order, and returns how many there were, or -1 when pdftoppm fails or runs longer than 30
// seconds. At 30 dots per inch a 300-dots-per-inch coordinate divided by 10 gives the pixel to
// check.
int PagesAfterRendering(const std::string& pdf, const std::string& prefix, std::vector<QImage>* pages) {
  QProcess p;
  p.start("pdftoppm", {"-r", "30", "-png", QString::fromStdString(pdf), QString::fromStdString(prefix)});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
  const QFileInfo info(QString::fromStdString(prefix));
  // Only files in the prefix's folder that start with the prefix's own name count, so renders made
  // under another prefix in the same folder are not picked up.
  const QStringList files =
      QDir(info.path()).entryList({info.fileName() + "-*.png"}, QDir::Files, QDir::Name);
  for (const QString& f : files) pages->push_back(QImage(info.path() + "/" + f));
  return int(files.size());
}

// pdfinfo's answer for a file: "Pages", "Page size", "Title", ...
std::map<QString, QString> PdfInfo(const std::string& pdf) {
  QProcess p;
  p.start("pdfinfo", {QString::fromStdString(pdf)});
  std::map<QString, QString> info;
  // A failed or timed-out run gives an empty map, so each later lookup yields an empty string and
  // the comparison fails instead of crashing.
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return info;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    const qsizetype colon = line.indexOf(':');
    // Splits at the first colon only, so a value that holds colons stays whole; a line with no
    // colon, or one that starts with one, is skipped.
    if (colon > 0) info[line.left(colon)] = line.mid(colon + 1).trimmed();
  }
  return info;
}

// Prints a document of `pages` pages, each with a mark in its last corner.
int PrintPages(HDC hdc, const std::string& pdf, const char* title, int pages) {
  // The title goes in as the document name; the test below expects pdfinfo to report it as the
  // PDF's Title.
  DOCINFO di{sizeof(DOCINFO), title, pdf.c_str(), nullptr, 0};
  if (StartDoc(hdc, &di) <= 0) return SP_ERROR;
  CDC* dc = CDC::FromHandle(hdc);
  for (int page = 0; page < pages; ++page) {
    if (StartPage(hdc) <= 0) return SP_ERROR;
    CBrush black(RGB(0, 0, 0));
    // A 100 by 100 square in the bottom right corner of the printable area; for Letter landscape
    // at 300 dots per inch it spans x 3200 to 3300 and y 2450 to 2550.
    RECT r{GetDeviceCaps(hdc, HORZRES) - 100, GetDeviceCaps(hdc, VERTRES) - 100, GetDeviceCaps(hdc, HORZRES),
           GetDeviceCaps(hdc, VERTRES)};
    dc->FillRect(&r, &black);
    if (EndPage(hdc) <= 0) return SP_ERROR;
  }
  return EndDoc(hdc);
}

// AbortWhenAsked returns FALSE once g_abort is set, which makes the next EndPage abort the
// document; the flag is global, so a test that sets it must clear it again.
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
  // A4 is 210 mm wide: 210 / 25.4 × 300 ≈ 2480.3 dots, hence the tolerance.
  EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 2480, 2);  // A4 at 300 dots per inch
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  dc.SetAbortProc(AbortWhenAsked);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "Test document";
  di.lpszOutput = pdf.c_str();
  ASSERT_GT(dc.StartDoc(&di), 0);
  CFont font;
  // CreatePointFont takes tenths of a point, so 240 is 24 points, scaled by the context's 300 dots
  // per inch.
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
    // Half of the 2480-dot A4 width is 1240, so each block covers exactly one half, from row 1000
    // to row 2000.
    RECT r = page == 1 ? RECT{0, 1000, 1240, 2000} : RECT{1240, 1000, 2480, 2000};
    dc.FillRect(&r, &black);
    ASSERT_GT(dc.EndPage(), 0);
  }
  ASSERT_GT(dc.EndDoc(), 0);
  std::vector<QImage> pages;
  ASSERT_EQ(PagesAfterRendering(pdf, dir.File("page"), &pages), 2);
  // At 30 dots per inch the block spans rows 100 to 200.
  EXPECT_LT(qGray(pages[0].pixel(40, 150)), 64);
  // Pixel 200 is device x 2000, inside page 1's white right half; a grey level above 192 counts as
  // white, below 64 as black.
  EXPECT_GT(qGray(pages[0].pixel(200, 150)), 192);
  EXPECT_GT(qGray(pages[1].pixel(40, 150)), 192);
  EXPECT_LT(qGray(pages[1].pixel(200, 150)), 64);
  // Some ink where the page title was drawn.
  int ink = 0;
  // Text drawn at (300, 300) lands near pixel (30, 30) at 30 dots per inch; the 50 by 12 box
  // covers the start of "Page 1", whose letters are about 10 pixels high.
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
  // A second StartDoc while one is open is refused without ending the first, so StartPage still
  // succeeds.
  EXPECT_EQ(StartDoc(hdc, &di), SP_ERROR);  // one document at a time
  ASSERT_GT(StartPage(hdc), 0);
  g_abort = true;
  // EndPage asks the abort procedure, which now returns FALSE, so the page ends with SP_APPABORT.
  EXPECT_EQ(EndPage(hdc), SP_APPABORT);
  g_abort = false;
  EXPECT_GT(AbortDoc(hdc), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
  // After AbortDoc no document is open, so EndDoc has nothing to end.
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  DeleteDC(hdc);
}

TEST(Print, PdfHasThePagesPaperAndOrientationAsked) {
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
  testsupport::TempDir dir;
  struct Case {
    int paper;
    BOOL landscape;
    int resolution;
    int pages;
    int horzres, vertres;
    const char* size;
  } cases[] = {
      {9, FALSE, 300, 1, 2480, 3508, "595 x 842 pts (A4)"},
      {9, TRUE, 150, 3, 1754, 1240, "842 x 595 pts (A4)"},
      {1, TRUE, 300, 2, 3300, 2550, "792 x 612 pts (letter)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PrinterSettings settings;
    settings.paper = c.paper;
    settings.landscape = c.landscape;
    settings.resolution = c.resolution;
    settings.copies = 2;  // a file is one copy
    HDC hdc = CreatePrinterDC(settings);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), c.resolution);
    EXPECT_NEAR(GetDeviceCaps(hdc, HORZRES), c.horzres, 1);
    EXPECT_NEAR(GetDeviceCaps(hdc, VERTRES), c.vertres, 1);
    // A zero offset means the printable area starts at the paper's edge, which is why HORZRES
    // matches the whole paper width.
    EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETX), 0);
    const std::string pdf = dir.File("doc" + std::to_string(c.pages) + ".pdf");
    ASSERT_GT(PrintPages(hdc, pdf, "Size test", c.pages), 0);
    auto info = PdfInfo(pdf);
    EXPECT_EQ(info["Pages"], QString::number(c.pages));
    EXPECT_EQ(info["Page size"].toStdString(), c.size);
    EXPECT_EQ(info["Title"], "Size test");
    // The same context writes a second document to another file.
    const std::string again = dir.File("again" + std::to_string(c.pages) + ".pdf");
    ASSERT_GT(PrintPages(hdc, again, "Again", 1), 0);
    EXPECT_EQ(PdfInfo(again)["Pages"], "1");
    EXPECT_EQ(PdfInfo(pdf)["Pages"], QString::number(c.pages));
    DeleteDC(hdc);
  }
  // The mark in the last corner is on the page: nothing was cut off.
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) return;
  std::vector<QImage> pages;
  // doc2.pdf is the Letter landscape case, 792 by 612 points, which at 30 dots per inch is 330 by
  // 255 pixels; the corner mark becomes pixels 320 to 330 by 245 to 255, so (327, 252) lies inside
  // it and (300, 230) outside.
  ASSERT_EQ(PagesAfterRendering(dir.File("doc2.pdf"), dir.File("letter"), &pages), 2);
  EXPECT_EQ(pages[1].size(), QSize(330, 255));
  EXPECT_LT(qGray(pages[1].pixel(327, 252)), 64);
  EXPECT_GT(qGray(pages[1].pixel(300, 230)), 192);
}

TEST(Print, FileThatCannotBeWrittenWholeIsAFailure) {
  testsupport::TempDir dir;
  const std::string pdf = dir.File("too big.pdf");
  // Writes past 2 KB fail, as on a full disk.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {
  }, was{};
  ignore.sa_handler = SIG_IGN;
  // Going over RLIMIT_FSIZE raises SIGXFSZ, which would end the test process; ignoring it makes
  // the write fail with an error instead.
  sigaction(SIGXFSZ, &ignore, &was);
  rlimit small = old;
  small.rlim_cur = 2048;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  HDC hdc = CreatePrinterDC(PrinterSettings());
  // Twenty pages are meant to need more than 2048 bytes, so writing stops partway; the test then
  // expects SP_ERROR and no partial file left behind.
  const int result = PrintPages(hdc, pdf, "Too big", 20);
  // The limit and the signal handler are restored before the checks, so gtest's output and later
  // tests are not capped.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &was, nullptr);
  EXPECT_EQ(result, SP_ERROR);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
  DeleteDC(hdc);
}

TEST(Print, DialogAnswersFromTheTestSeam) {
  PrinterSettings chosen;
  chosen.landscape = TRUE;
  chosen.copies = 3;
  // With a scripted answer DoModal returns IDOK and takes these settings without showing a dialog;
  // -1 below ends the scripting.
  CPrintDialog::SetTestAnswer(IDOK, &chosen);
  CPrintDialog dlg(FALSE);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetCopies(), 3);
  HDC hdc = dlg.GetPrinterDC();
  ASSERT_NE(hdc, nullptr);
  // Landscape shows up as a context wider than it is high.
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
  // The output file chosen in the setup is not kept in the application's settings.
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

// Accepts the next modal dialog once it shows, noting its class and title.
void AcceptWhenShown(QString* shown) {
  // Polls every 10 ms until a modal QDialog is active, records its class name and title, accepts
  // it and then deletes itself; the timer has no parent, so deleteLater is its cleanup.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, shown] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    *shown = QString::fromLatin1(dialog->metaObject()->className()) + " " + dialog->windowTitle();
    dialog->accept();
    timer->deleteLater();
  });
  timer->start(10);
}

TEST(PrintDialogModule, OpensAndShowsQtsDialogs) {
  CString why;
  // Loads the dialog module and returns its function table, writing the reason into why when it
  // cannot.
  const WendaroPrintDlgTable* table = AfxPrintDlgModule(&why);
  ASSERT_NE(table, nullptr) << why.c_str();
  EXPECT_EQ(table->version, WENDARO_PRINTDLG_VERSION);
  EXPECT_EQ(AfxPrintDlgModule(), table);  // opened once

  PrinterSettings letter;
  letter.paper = 1;
  letter.landscape = TRUE;
  letter.copies = 2;
  // The dialog starts from the application settings, so what it hands back can be compared with
  // what went in.
  AfxGetPrinterSettings() = letter;
  QString shown;
  AcceptWhenShown(&shown);
  CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_NOSELECTION);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, "QPrintDialog Print");
  // The choice came back through the module as it went in.
  EXPECT_EQ(dlg.Settings().paper, 1);
  EXPECT_TRUE(dlg.Settings().landscape);
  EXPECT_EQ(dlg.GetCopies(), 2);
  EXPECT_TRUE(dlg.PrintAll());
  ASSERT_NE(dlg.GetPrinterDC(), nullptr);
  // Landscape Letter at 300 dots per inch: 11 in × 300 = 3300.
  EXPECT_EQ(GetDeviceCaps(dlg.GetPrinterDC(), HORZRES), 3300);
  DeleteDC(dlg.GetPrinterDC());

  AcceptWhenShown(&shown);
  CPrintDialog setup(TRUE);
  ASSERT_EQ(setup.DoModal(), IDOK);
  // A CPrintDialog made with TRUE shows Qt's page setup dialog, and accepting it keeps the
  // application settings.
  EXPECT_EQ(shown, "QPageSetupDialog Print Setup");
  EXPECT_EQ(AfxGetPrinterSettings().paper, 1);
  EXPECT_TRUE(AfxGetPrinterSettings().landscape);
  AfxGetPrinterSettings() = PrinterSettings();
}

TEST(PrintDialogModule, ModuleThatCannotBeLoadedIsReportedAndCancels) {
  testsupport::TempDir dir;
  const std::string damaged = dir.File("wendaro-printdlg.so");
  QFile junk(QString::fromStdString(damaged));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a library");
  junk.close();
  const std::string missing = dir.File("elsewhere/wendaro-printdlg.so");
  // A missing file and one that is not a library both make each dialog cancel after a message box,
  // two boxes per path; the last one says "was not found" for the missing file and names the
  // damaged file's path otherwise.
  for (const std::string& path : {missing, damaged}) {
    SCOPED_TRACE(path);
    AfxSetPrintDlgModulePath(path.c_str());
    CMessageBoxScript script;
    CPrintDialog print(FALSE);
    EXPECT_EQ(print.DoModal(), IDCANCEL);
    EXPECT_EQ(print.GetPrinterDC(), nullptr);
    CPrintDialog setup(TRUE);
    EXPECT_EQ(setup.DoModal(), IDCANCEL);
    ASSERT_EQ(script.Shown().size(), 2u);
    const std::string text = script.LastText().c_str();
    EXPECT_NE(text.find("print dialog cannot be shown"), std::string::npos) << text;
    EXPECT_NE(text.find(path == missing ? "was not found" : damaged), std::string::npos) << text;
  }
  // nullptr returns to the default path, from which the module loads again.
  AfxSetPrintDlgModulePath(nullptr);
  EXPECT_NE(AfxPrintDlgModule(), nullptr);
}

}  // namespace
