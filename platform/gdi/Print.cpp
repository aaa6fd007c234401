// Printer device contexts over a PDF writer, and the print dialog.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/core/Home.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiPrivate.h"

namespace gdi {
namespace {

class QtPrinterSurface : public PrinterSurface {
 public:
  explicit QtPrinterSurface(const PrinterSettings& s) : m_settings(s), m_printer(QPrinter::HighResolution) {
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setResolution(s.resolution > 0 ? s.resolution : 300);
    m_printer.setPageSize(QPageSize(s.paper == 1 ? QPageSize::Letter : QPageSize::A4));
    m_printer.setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer.setFullPage(true);
    m_printer.setCopyCount(std::max(1, s.copies));
  }
  QPaintDevice* Device() override { return &m_printer; }
  QPainter* Painter() override { return m_painter.isActive() ? &m_painter : nullptr; }
  QRect PageRect() const override { return m_printer.pageLayout().fullRectPixels(m_printer.resolution()); }
  QSize PaperSize() const override { return PageRect().size(); }
  QPoint PaperOffset() const override { return QPoint(0, 0); }
  int Resolution() const override { return m_printer.resolution(); }

  bool Begin(const QString& file, const QString& title) {
    m_file = file;
    m_printer.setOutputFileName(file);
    m_printer.setDocName(title);
    m_pages = 0;
    return m_painter.begin(&m_printer);
  }
  bool NewPage() { return m_pages++ == 0 || m_printer.newPage(); }
  bool End() { return m_painter.end(); }
  void Abort() {
    if (m_painter.isActive()) m_painter.end();
    QFile::remove(m_file);
  }
  const PrinterSettings& Settings() const { return m_settings; }

 private:
  PrinterSettings m_settings;
  QPrinter m_printer;
  QPainter m_painter;
  QString m_file;
  int m_pages = 0;
};

QtPrinterSurface* Surface(DcImpl* dc) {
  return dc && dc->kind == DcKind::Printer ? static_cast<QtPrinterSurface*>(dc->printer.get()) : nullptr;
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
  dc->printer = std::make_unique<QtPrinterSurface>(settings);
  dc->logPixels = dc->printer->Resolution();
  return Handle(dc);
}

int StartDoc(HDC hdc, const DOCINFO* lpdi) {
  DcImpl* dc = Dc(hdc);
  QtPrinterSurface* s = Surface(dc);
  if (!s || dc->docStarted) return SP_ERROR;
  const QString title = lpdi && lpdi->lpszDocName ? QString::fromUtf8(lpdi->lpszDocName) : QString();
  if (!s->Begin(OutputFile(lpdi, s->Settings()), title)) return SP_ERROR;
  dc->docStarted = true;
  dc->pageStarted = false;
  return 1;
}

int StartPage(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  QtPrinterSurface* s = Surface(dc);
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
  QtPrinterSurface* s = Surface(dc);
  if (!s || !dc->docStarted) return SP_ERROR;
  dc->docStarted = dc->pageStarted = false;
  return s->End() ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  DcImpl* dc = Dc(hdc);
  QtPrinterSurface* s = Surface(dc);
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

void ApplySettings(const PrinterSettings& s, QPrinter* printer) {
  printer->setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer->setPageSize(QPageSize(s.paper == 1 ? QPageSize::Letter : QPageSize::A4));
  printer->setCopyCount(s.copies);
}

void TakeSettings(const QPrinter& printer, PrinterSettings* s) {
  s->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  s->paper = printer.pageLayout().pageSize().id() == QPageSize::Letter ? 1 : 9;
  s->copies = printer.copyCount();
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
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ApplySettings(m_settings, &printer);
    QPrintDialog dialog(&printer, DialogParent(m_pParentWnd));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
    if (!(m_pd.Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
    if (!(m_pd.Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
    options |= QAbstractPrintDialog::PrintShowPageSize;
    dialog.setOptions(options);
    if (!(m_pd.Flags & PD_NOPAGENUMS)) dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    dialog.setWindowTitle(QObject::tr("Print"));
    result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (result == IDOK) {
      TakeSettings(printer, &m_settings);
      m_settings.outputFile = CString(printer.outputFileName().toStdString());
      m_pd.Flags &= ~DWORD(PD_PAGENUMS | PD_SELECTION);
      if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = WORD(dialog.fromPage());
        m_pd.nToPage = WORD(dialog.toPage());
      } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
        m_pd.Flags |= PD_SELECTION;
      }
    }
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

INT_PTR CPrintDialog::RunPageSetup() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  ApplySettings(m_settings, &printer);
  QPageSetupDialog dialog(&printer, DialogParent(m_pParentWnd));
  dialog.setWindowTitle(QObject::tr("Print Setup"));
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  TakeSettings(printer, &m_settings);
  return IDOK;
}
