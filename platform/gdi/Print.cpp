// Printer device contexts over a PDF writer, and the print dialog.

#include "platform/gdi/Print.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/gdi/PrintDlgModule.h"
#include "platform/gdi/PrintJob.h"
#include "platform/ui/MessageBox.h"

#define IDS_PRINTDLG_NOT_LOADED 150

namespace gdi {
namespace {

// A PDF file of one copy: a copy count asks nothing of the file (Qt's own
// PDF printer leaves it out too); it is the dialog's answer for the caller.
class PdfPrinterSurface : public PrinterSurface {
 public:
  // The writer is made on the file, which is named and opened by StartDoc.
  explicit PdfPrinterSurface(const PrinterSettings& s) : m_settings(s), m_writer(&m_file) {
    m_writer.setResolution(s.resolution > 0 ? s.resolution : 300);
    // The whole sheet is the page: no margins, its corner the origin.
    QPageLayout layout(QPageSize(s.paper == 1 ? QPageSize::Letter : QPageSize::A4),
                       s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    m_writer.setPageLayout(layout);
  }
  QPaintDevice* Device() override { return &m_writer; }
  QPainter* Painter() override { return m_painter.isActive() ? &m_painter : nullptr; }
  QRect PageRect() const override { return m_writer.pageLayout().fullRectPixels(m_writer.resolution()); }
  QSize PaperSize() const override { return PageRect().size(); }
  QPoint PaperOffset() const override { return QPoint(0, 0); }
  int Resolution() const override { return m_writer.resolution(); }

  bool Begin(const QString& file, const QString& title) {
    m_file.setFileName(file);
    m_writer.setTitle(title);
    m_pages = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (m_painter.begin(&m_writer)) return true;
    Abort();
    return false;
  }
  bool NewPage() { return m_pages++ == 0 || m_writer.newPage(); }
  // A file that could not be written whole is not left looking printed.
  bool End() {
    const bool painted = m_painter.end();
    m_file.close();
    if (painted && m_file.error() == QFileDevice::NoError) return true;
    QFile::remove(m_file.fileName());
    return false;
  }
  void Abort() {
    if (m_painter.isActive()) m_painter.end();
    m_file.close();
    QFile::remove(m_file.fileName());
  }
  const PrinterSettings& Settings() const { return m_settings; }

 private:
  PrinterSettings m_settings;
  QFile m_file;  // before the writer, which writes to it
  QPdfWriter m_writer;
  QPainter m_painter;
  int m_pages = 0;
};

PdfPrinterSurface* Surface(DcImpl* dc) {
  return dc && dc->kind == DcKind::Printer ? static_cast<PdfPrinterSurface*>(dc->printer.get()) : nullptr;
}

// The output file of a document: the one asked for, else the settings', else
// a file named after the document in the print folder.
QString OutputFile(const DOCINFO* di, const PrinterSettings& s) {
  if (di && di->lpszOutput && *di->lpszOutput) return QString::fromUtf8(di->lpszOutput);
  if (!s.outputFile.IsEmpty()) return QString::fromUtf8(s.outputFile.c_str());
  QString dir = qEnvironmentVariable("WENDARO_PRINT_DIR");
  if (dir.isEmpty()) dir = QString::fromUtf8(AfxHomePath("print").c_str());
  QDir().mkpath(dir);
  QString name = di && di->lpszDocName ? QString::fromUtf8(di->lpszDocName) : QStringLiteral("document");
  // The document name is free text: keep it from naming another place.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name.prepend(QLatin1String("document"));
  QString path = dir + QLatin1Char('/') + name + QLatin1String(".pdf");
  for (int n = 2; QFile::exists(path); ++n)
    path = dir + QLatin1Char('/') + name + QStringLiteral(" (%1).pdf").arg(n);
  return path;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

HDC CreatePrinterDC(const PrinterSettings& settings) {
  DcImpl* dc = NewDc(DcKind::Printer);
  dc->printer = std::make_unique<PdfPrinterSurface>(settings);
  dc->logPixels = dc->printer->Resolution();
  return Handle(dc);
}

int StartDoc(HDC hdc, const DOCINFO* lpdi) {
  DcImpl* dc = Dc(hdc);
  PdfPrinterSurface* s = Surface(dc);
  if (!s || dc->docStarted) return SP_ERROR;
  const QString title = lpdi && lpdi->lpszDocName ? QString::fromUtf8(lpdi->lpszDocName) : QString();
  if (!s->Begin(OutputFile(lpdi, s->Settings()), title)) return SP_ERROR;
  dc->docStarted = true;
  dc->pageStarted = false;
  return 1;
}

int StartPage(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  PdfPrinterSurface* s = Surface(dc);
  if (!s || !dc->docStarted || dc->pageStarted) return SP_ERROR;
  if (!s->NewPage()) return SP_ERROR;
  dc->pageStarted = true;
  // Each page starts with the context's attributes as they are; the clip
  // region is the page.
  return 1;
}

int EndPage(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  if (!Surface(dc) || !dc->pageStarted) return SP_ERROR;
  dc->pageStarted = false;
  if (dc->abortProc && !dc->abortProc(hdc, 0)) return SP_APPABORT;
  return 1;
}

int EndDoc(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  PdfPrinterSurface* s = Surface(dc);
  if (!s || !dc->docStarted) return SP_ERROR;
  dc->docStarted = dc->pageStarted = false;
  return s->End() ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  PdfPrinterSurface* s = Surface(dc);
  if (!s || !dc->docStarted) return SP_ERROR;
  dc->docStarted = dc->pageStarted = false;
  s->Abort();
  return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  DcImpl* dc = Dc(hdc);
  if (!Surface(dc)) return SP_ERROR;
  dc->abortProc = proc;
  return 1;
}

// CPrintDialog

namespace {

WendaroPrintDlgSettings PlainSettings(const PrinterSettings& s) {
  WendaroPrintDlgSettings plain{};
  plain.paper = s.paper;
  plain.landscape = s.landscape ? 1 : 0;
  plain.copies = s.copies;
  return plain;
}

void TakeSettings(const WendaroPrintDlgSettings& plain, PrinterSettings* s) {
  s->paper = plain.paper;
  s->landscape = plain.landscape ? TRUE : FALSE;
  s->copies = plain.copies;
}

// The dialogs' module, or nullptr after telling the user it is missing.
const WendaroPrintDlgTable* DialogModule() {
  CString why;
  if (const WendaroPrintDlgTable* table = AfxPrintDlgModule(&why)) return table;
  CString text;
  AfxFormatString1(text, IDS_PRINTDLG_NOT_LOADED, why.c_str());
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return nullptr;
}

INT_PTR g_testAnswer = -1;
PrinterSettings g_testSettings;
bool g_haveTestSettings = false;
}  // namespace

void CPrintDialog::SetTestAnswer(INT_PTR nResult, const PrinterSettings* settings) {
  g_testAnswer = nResult;
  g_haveTestSettings = settings != nullptr;
  if (settings) g_testSettings = *settings;
}

PrinterSettings& AfxGetPrinterSettings() {
  static PrinterSettings settings;
  return settings;
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : m_bSetupOnly(bPrintSetupOnly), m_pParentWnd(pParentWnd), m_settings(AfxGetPrinterSettings()) {
  m_settings.outputFile.Empty();
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
  m_pd.nMinPage = 1;
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() = default;

BOOL CPrintDialog::GetDefaults() {
  m_settings = AfxGetPrinterSettings();
  m_settings.outputFile.Empty();
  if (m_pd.Flags & PD_RETURNDC) {
    if (m_pd.hDC) DeleteDC(m_pd.hDC);
    m_pd.hDC = CreatePrinterDC();
  }
  return TRUE;
}

HDC CPrintDialog::CreatePrinterDC() { return ::CreatePrinterDC(m_settings); }

INT_PTR CPrintDialog::DoModal() {
  INT_PTR result;
  if (g_testAnswer >= 0) {
    result = g_testAnswer;
    if (result == IDOK && g_haveTestSettings) m_settings = g_testSettings;
  } else if (m_bSetupOnly || (m_pd.Flags & PD_PRINTSETUP)) {
    result = RunPageSetup();
  } else {
    result = RunPrint();
  }
  if (result == IDOK) {
    PrinterSettings& app = AfxGetPrinterSettings();
    const CString outputFile = app.outputFile;
    app = m_settings;
    app.outputFile = outputFile;
    m_pd.nCopies = WORD(m_settings.copies);
    if ((m_pd.Flags & PD_RETURNDC) && !m_bSetupOnly) {
      if (m_pd.hDC) DeleteDC(m_pd.hDC);
      m_pd.hDC = CreatePrinterDC();
    }
  }
  return result;
}

INT_PTR CPrintDialog::RunPrint() {
  const WendaroPrintDlgTable* module = DialogModule();
  if (!module) return IDCANCEL;
  WendaroPrintDlgSettings settings = PlainSettings(m_settings);
  WendaroPrintDlgPages pages{};
  pages.offerPages = !(m_pd.Flags & PD_NOPAGENUMS);
  pages.offerSelection = !(m_pd.Flags & PD_NOSELECTION);
  pages.minPage = m_pd.nMinPage;
  pages.maxPage = m_pd.nMaxPage;
  if (!module->RunPrint(DialogParent(m_pParentWnd), &settings, &pages)) return IDCANCEL;
  TakeSettings(settings, &m_settings);
  m_settings.outputFile = CString(settings.outputFile);
  m_pd.Flags &= ~DWORD(PD_PAGENUMS | PD_SELECTION);
  if (pages.range == WENDARO_PRINT_PAGES) {
    m_pd.Flags |= PD_PAGENUMS;
    m_pd.nFromPage = WORD(pages.fromPage);
    m_pd.nToPage = WORD(pages.toPage);
  } else if (pages.range == WENDARO_PRINT_SELECTION) {
    m_pd.Flags |= PD_SELECTION;
  }
  return IDOK;
}

INT_PTR CPrintDialog::RunPageSetup() {
  const WendaroPrintDlgTable* module = DialogModule();
  if (!module) return IDCANCEL;
  WendaroPrintDlgSettings settings = PlainSettings(m_settings);
  if (!module->RunPageSetup(DialogParent(m_pParentWnd), &settings)) return IDCANCEL;
  TakeSettings(settings, &m_settings);
  return IDOK;
}
