/*
 * Drives a view's printing end to end through its print commands: preparation, a scripted print
 * dialog, the begin, per-page and end callbacks, and output to a PDF file that poppler's
 * command-line tools then turn back into images or text. CPagesView counts each callback and
 * paints one black band per page, and ViewHost assembles document, frame and view, then on
 * teardown clears the dialog answer and the application's printer settings so state does not carry
 * across tests. The tests cover page order and content, refusal and cancel, what preparation
 * leaves in CPrintInfo, a print setup changing orientation, and direct printing of long rich-edit
 * text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <string>
#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Print.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/RichEditView.h"
#include "platform/ui/WinApp.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SendCommand.h"

namespace {

// Exists only so the view has a document whose title the host can set.
class CPrintDoc : public CDocument {
  DECLARE_DYNCREATE(CPrintDoc)
};
IMPLEMENT_DYNCREATE(CPrintDoc, CDocument)

// Three pages, each with a black band lower down the page the higher its
// number; it can refuse to print.
class CPagesView : public CView {
  DECLARE_DYNCREATE(CPagesView)

 public:
  // The counter goes up before the refusal check, so a refused preparation still counts;
  // SetMaxPage(3) must come before DoPreparePrinting so the dialog offers pages 1 to 3.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    ++prepared;
    if (!willPrint) return FALSE;
    pInfo->SetMaxPage(3);
    return DoPreparePrinting(pInfo);
  }
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override {
    ++begun;
    EXPECT_TRUE(pDC->IsPrinting());
    EXPECT_FALSE(pInfo->m_bPreview);
  }
  // The band is a quarter of the drawing height: on a 1754-high page h is 438, so page 2 fills
  // rows 438 to 876.
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    pages.push_back(pInfo->m_nCurPage);
    drawRect = pInfo->m_rectDraw;
    CBrush black(RGB(0, 0, 0));
    const int h = drawRect.Height() / 4;
    CRect band(0, h * int(pInfo->m_nCurPage - 1), drawRect.Width(), h * int(pInfo->m_nCurPage));
    pDC->FillRect(&band, &black);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }

  // Public test knobs and counters read directly by the tests.
  BOOL willPrint = TRUE;
  int prepared = 0, begun = 0, ended = 0;
  std::vector<UINT> pages;
  CRect drawRect;

  DECLARE_MESSAGE_MAP()
};
// The map below routes ID_FILE_PRINT to CView's OnFilePrint, so sending the command drives the
// whole print path.
IMPLEMENT_DYNCREATE(CPagesView, CView)
BEGIN_MESSAGE_MAP(CPagesView, CView)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

class ViewHost {
 public:
  // The title becomes the name of the direct-print PDF that the rich-edit test looks for.
  explicit ViewHost(CRuntimeClass* pViewClass) {
    m_pDoc->SetTitle("Printed view");
    m_pFrame = new CFrameWnd;
    EXPECT_TRUE(m_pFrame->Create(nullptr, "Print", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 360)));
    CCreateContext context;
    context.m_pCurrentDoc = m_pDoc;
    context.m_pNewViewClass = pViewClass;
    // Created through its runtime class so one host serves both CPagesView and CRichEditView; the
    // context ties the new view to the document.
    m_pView = static_cast<CView*>(pViewClass->CreateObject());
    EXPECT_TRUE(m_pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 400, 300), m_pFrame,
                                AFX_IDW_PANE_FIRST, &context));
    // Made active and initialised as a frame does after creating a view, before any command is
    // sent.
    m_pFrame->SetActiveView(m_pView);
    m_pView->OnInitialUpdate();
  }
  // Resets the scripted answer and the application's printer settings so the next test starts from
  // defaults.
  ~ViewHost() {
    if (IsWindow(m_pFrame->m_hWnd)) m_pFrame->DestroyWindow();
    CPrintDialog::SetTestAnswer(-1);
    AfxGetPrinterSettings() = PrinterSettings();
  }
  template <class V>
  V* View() const {
    return static_cast<V*>(m_pView);
  }
  // Fails the test if no handler took the command.
  void Command(UINT nID) { EXPECT_TRUE(testsupport::SendCommand(*m_pView, nID)); }

  CPrintDoc* m_pDoc = new CPrintDoc;
  CFrameWnd* m_pFrame = nullptr;
  CView* m_pView = nullptr;
};

// The print dialog answers OK with output to pdf.
void AnswerPrintDialog(const std::string& pdf) {
  PrinterSettings chosen;
  // At 150 dots per inch an A4 page of 8.27 by 11.69 inches is 1240 by 1754 dots, the drawing size
  // checked later.
  chosen.resolution = 150;
  chosen.outputFile = pdf.c_str();
  CPrintDialog::SetTestAnswer(IDOK, &chosen);
}

// pdftoppm at 20 dpi writes one prefix-N.png per page; listing by name puts them in page order. A
// timeout of 30 s or a failed run gives an empty list, so the caller's size check fails instead of
// reading missing files.
std::vector<QImage> Render(const std::string& pdf, const std::string& prefix) {
  std::vector<QImage> pages;
  QProcess p;
  p.start("pdftoppm", {"-r", "20", "-png", QString::fromStdString(pdf), QString::fromStdString(prefix)});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return pages;
  const QFileInfo info(QString::fromStdString(prefix));
  for (const QString& f : QDir(info.path()).entryList({info.fileName() + "-*.png"}, QDir::Files, QDir::Name))
    pages.push_back(QImage(info.path() + "/" + f));
  return pages;
}

// The text of each page of a PDF, by pdftotext.
std::vector<std::string> PageTexts(const std::string& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  std::vector<std::string> pages;
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return pages;
  // pdftotext ends each page with a form feed, so the last part is blank and is dropped below.
  const QList<QByteArray> parts = p.readAllStandardOutput().split('\f');
  for (const QByteArray& part : parts) pages.push_back(part.toStdString());
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

// Both tools are needed; tests that read the PDF skip when either is missing.
bool HavePoppler() {
  return !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
         !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

TEST(ViewPrinting, ThreePagesReachTheFileInOrder) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  testsupport::TempDir dir;
  const std::string pdf = dir.File("three.pdf");
  ViewHost host(RUNTIME_CLASS(CPagesView));
  auto* view = host.View<CPagesView>();
  AnswerPrintDialog(pdf);
  host.Command(ID_FILE_PRINT);
  EXPECT_EQ(view->begun, 1);
  EXPECT_EQ(view->ended, 1);
  EXPECT_EQ(view->pages, (std::vector<UINT>{1, 2, 3}));
  // The drawing rectangle is the page: A4 at 150 dots per inch.
  EXPECT_NEAR(view->drawRect.Width(), 1240, 2);
  EXPECT_NEAR(view->drawRect.Height(), 1754, 2);
  const std::vector<QImage> pages = Render(pdf, dir.File("page"));
  ASSERT_EQ(pages.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    const QImage& page = pages[size_t(n)];
    for (int band = 0; band < 4; ++band) {
      // Samples the middle row of each quarter, at height times 1/8, 3/8, 5/8 and 7/8, in the
      // page's centre column; page n+1 must be dark only in band n.
      const int y = page.height() * (2 * band + 1) / 8;
      const bool black = qGray(page.pixel(page.width() / 2, y)) < 64;
      EXPECT_EQ(black, band == n) << "page " << n + 1 << " band " << band;
    }
  }
}

TEST(ViewPrinting, NothingPrintsWhenThePreparationSaysNo) {
  testsupport::TempDir dir;
  const std::string pdf = dir.File("refused.pdf");
  ViewHost host(RUNTIME_CLASS(CPagesView));
  auto* view = host.View<CPagesView>();
  // Refused before any dialog: preparation runs, nothing begins and no file appears.
  view->willPrint = FALSE;
  AnswerPrintDialog(pdf);
  host.Command(ID_FILE_PRINT);
  EXPECT_EQ(view->prepared, 1);
  EXPECT_EQ(view->begun, 0);
  EXPECT_TRUE(view->pages.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
  // Cancelling the print dialog prints nothing either.
  view->willPrint = TRUE;
  // This time preparation succeeds but the dialog is cancelled, so OnBeginPrinting still never
  // runs.
  CPrintDialog::SetTestAnswer(IDCANCEL);
  host.Command(ID_FILE_PRINT);
  EXPECT_EQ(view->prepared, 2);
  EXPECT_EQ(view->begun, 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

TEST(ViewPrinting, PreparationOffersTheViewsPagesAndGivesThePrinter) {
  ViewHost host(RUNTIME_CLASS(CPagesView));
  auto* view = host.View<CPagesView>();
  CPrintDialog::SetTestAnswer(IDOK);
  CPrintInfo info;
  ASSERT_TRUE(view->OnPreparePrinting(&info));
  ASSERT_NE(info.m_pPD, nullptr);
  EXPECT_EQ(info.m_pPD->m_pd.nMaxPage, 3);  // what the dialog offered
  EXPECT_NE(info.m_pPD->GetPrinterDC(), nullptr);
  EXPECT_EQ(info.GetFromPage(), 1u);
  EXPECT_EQ(info.GetToPage(), 0xFFFFu);
  // A setup run through the application's print dialog changes the printer
  // of the job and of the application.
  PrinterSettings landscape;
  landscape.landscape = TRUE;
  CPrintDialog::SetTestAnswer(IDOK, &landscape);
  // With PD_PRINTSETUP the dialog acts as setup; its landscape answer must reach both the
  // application's settings and the job's printer DC, whose width then exceeds its height.
  info.m_pPD->m_pd.Flags |= PD_PRINTSETUP;
  ASSERT_NE(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetApp()->DoPrintDialog(info.m_pPD), IDOK);
  EXPECT_TRUE(AfxGetPrinterSettings().landscape);
  HDC hdc = info.m_pPD->GetPrinterDC();
  ASSERT_NE(hdc, nullptr);
  EXPECT_GT(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
}

TEST(ViewPrinting, RichEditTextPrintsOnAsManyPagesAsItTakesLosingNoLine) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  testsupport::TempDir dir;
  // Names the folder that direct printing writes into; it is unset straight after the command so
  // other tests are not affected.
  qputenv("WENDARO_PRINT_DIR", QByteArray::fromStdString(dir.File("out")));
  ViewHost host(RUNTIME_CLASS(CRichEditView));
  auto* view = host.View<CRichEditView>();
  // Rich-edit margins are in twips, so 1440 is one inch on each side.
  view->SetMargins(CRect(1440, 1440, 1440, 1440));
  CString text;
  // 150 lines is more than one page holds, so the text has to flow over at least two.
  for (int i = 1; i <= 150; ++i) {
    CString line;
    line.Format("Line %03d of the article\r\n", i);
    text += line;
  }
  view->SetWindowText(text);
  // Read back before printing so the text can be compared after printing has laid it out.
  const CString before = [&] {
    CString s;
    view->GetWindowText(s);
    return s;
  }();
  // Direct printing: no dialog, the application's printer, the print folder.
  host.Command(ID_FILE_PRINT_DIRECT);
  qunsetenv("WENDARO_PRINT_DIR");
  const std::string pdf = dir.File("out/Printed view.pdf");
  ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
  const std::vector<std::string> pages = PageTexts(pdf);
  ASSERT_GE(pages.size(), 2u);
  // Every line once, in order, none cut at a page break.
  std::string all;
  // Each line is searched for from where the previous one was found, which enforces order; a
  // second hit from found+1 would mean a line printed twice, and a line split across a page break
  // would not be found whole.
  for (const std::string& p : pages) all += p;
  size_t at = 0;
  for (int i = 1; i <= 150; ++i) {
    char want[32];
    snprintf(want, sizeof want, "Line %03d of the article", i);
    const size_t found = all.find(want, at);
    ASSERT_NE(found, std::string::npos) << want;
    EXPECT_EQ(all.find(want, found + 1), std::string::npos) << want;
    at = found;
  }
  EXPECT_NE(pages.front().find("Line 001"), std::string::npos);
  EXPECT_NE(pages.back().find("Line 150"), std::string::npos);
  // Printing leaves the view's text alone.
  CString after;
  view->GetWindowText(after);
  EXPECT_EQ(after, before);
}

}  // namespace
