// wendaro-printdlg.so: Qt's print and page setup dialogs over a PDF printer,
// behind the plain table of PrintDlgModule.h. The program opens it the first
// time a dialog is shown, so Qt's print support is not loaded at every start.

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <cstring>

#include "platform/gdi/PrintDlgModule.h"

namespace {

// Paper code 1 selects Letter and every other value A4; the copy count is passed as is.
void ApplySettings(const WendaroPrintDlgSettings& s, QPrinter* printer) {
  printer->setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer->setPageSize(QPageSize(s.paper == 1 ? QPageSize::Letter : QPageSize::A4));
  printer->setCopyCount(s.copies);
}

void TakeSettings(const QPrinter& printer, WendaroPrintDlgSettings* s) {
  s->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  // The reverse mapping: Letter gives 1, any other size picked in the dialog gives 9, which
  // ApplySettings turns into A4 on the next run.
  s->paper = printer.pageLayout().pageSize().id() == QPageSize::Letter ? 1 : 9;
  s->copies = printer.copyCount();
}

// The printer starts from settings, and a page range is offered only when offerPages is set,
// bounded by minPage and maxPage. Cancelling returns 0 and leaves settings and pages untouched;
// accepting returns 1 after writing them back.
int RunPrint(QWidget* parent, WendaroPrintDlgSettings* settings, WendaroPrintDlgPages* pages) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  ApplySettings(*settings, &printer);
  QPrintDialog dialog(&printer, parent);
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
  if (pages->offerPages) options |= QAbstractPrintDialog::PrintPageRange;
  if (pages->offerSelection) options |= QAbstractPrintDialog::PrintSelection;
  options |= QAbstractPrintDialog::PrintShowPageSize;
  dialog.setOptions(options);
  if (pages->offerPages) dialog.setMinMax(pages->minPage, pages->maxPage);
  dialog.setWindowTitle(QObject::tr("Print"));
  if (dialog.exec() != QDialog::Accepted) return 0;
  TakeSettings(printer, settings);
  // A name too long for the buffer names no file the system could open.
  const QByteArray file = printer.outputFileName().toUtf8();
  // Cleared first, so a name that does not fit leaves an empty string; the copy takes size+1 bytes
  // to include the terminating NUL, which fits because size is below the buffer's length.
  settings->outputFile[0] = '\0';
  if (size_t(file.size()) < sizeof settings->outputFile)
    std::memcpy(settings->outputFile, file.constData(), size_t(file.size()) + 1);
  // Stays all pages unless the dialog reports a page range or a selection.
  pages->range = WENDARO_PRINT_ALL;
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    pages->range = WENDARO_PRINT_PAGES;
    pages->fromPage = dialog.fromPage();
    pages->toPage = dialog.toPage();
  } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
    pages->range = WENDARO_PRINT_SELECTION;
  }
  return 1;
}

// The same round trip as RunPrint, without page choices or an output file.
int RunPageSetup(QWidget* parent, WendaroPrintDlgSettings* settings) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  ApplySettings(*settings, &printer);
  QPageSetupDialog dialog(&printer, parent);
  dialog.setWindowTitle(QObject::tr("Print Setup"));
  if (dialog.exec() != QDialog::Accepted) return 0;
  TakeSettings(printer, settings);
  return 1;
}

const WendaroPrintDlgTable kTable = {WENDARO_PRINTDLG_VERSION, RunPrint, RunPageSetup};

}  // namespace

// The exported C entry point returns the static table, so the pointer stays valid while the
// library is loaded.
extern "C" Q_DECL_EXPORT const WendaroPrintDlgTable* wendaro_printdlg_table(void) { return &kTable; }
