#pragma once
// Printing: printer device contexts over a PDF writer, the document and page
// calls, the abort procedure, and the print dialog.
//
// A printer device context writes a PDF file: the one named in DOCINFO's
// lpszOutput, else the output file chosen in the print dialog, else
// $WENDARO_PRINT_DIR (or the home directory's "print" folder)/<document>.pdf.
// Its device units are printer pixels (GetDeviceCaps LOGPIXELSX/Y give the
// resolution; HORZRES/VERTRES the printable area).

#include "platform/core/DialogIds.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrintJob.h"
#include "platform/ui/PrintInfo.h"

class CWnd;
class CDC;

// Settings of a printer device context: paper, orientation, copies, output.
struct PrinterSettings {
  CString printerName = "PDF";
  CString portName = "FILE:";
  CString outputFile;  // empty: the default above
  int paper = 9;       // DMPAPER_A4; 1 is DMPAPER_LETTER
  BOOL landscape = FALSE;
  int copies = 1;
  int resolution = 300;  // dots per inch
};

// Makes a printer device context; release it with DeleteDC.
HDC CreatePrinterDC(const PrinterSettings& settings);

// The application's printer: what the print setup chose last (paper,
// orientation, copies); every print dialog starts from it. The framework's
// print setup command (ID_FILE_PRINT_SETUP) edits it.
PrinterSettings& AfxGetPrinterSettings();

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

// The print dialog (and, constructed with bPrintSetupOnly, the print setup
// dialog), Qt's print and page setup dialogs behind the framework's
// interface, from a module opened when one is first shown (when it cannot
// be loaded, a message box says why and the dialog answers IDCANCEL). Both start from the application's
// printer; IDOK makes the choice (without the output file) the application's printer.
class CPrintDialog {
 public:
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                        PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  virtual ~CPrintDialog();
  CPrintDialog(const CPrintDialog&) = delete;
  CPrintDialog& operator=(const CPrintDialog&) = delete;

  // IDOK or IDCANCEL. A test can script the answer (SetTestAnswer). With
  // PD_PRINTSETUP in m_pd.Flags it runs as the print setup dialog. A device
  // context made by an earlier IDOK is released when a new one is made.
  virtual INT_PTR DoModal();
  // The printer device context of the last IDOK (with PD_RETURNDC), owned by
  // the caller; also made on demand by CreatePrinterDC.
  HDC GetPrinterDC() const { return m_pd.hDC; }
  HDC CreatePrinterDC();
  // The settings of the default printer, without showing anything.
  BOOL GetDefaults();

  CString GetDeviceName() const { return m_settings.printerName; }
  CString GetDriverName() const { return "wendaro"; }
  CString GetPortName() const { return m_settings.portName; }
  int GetCopies() const { return m_settings.copies; }
  BOOL PrintAll() const { return !(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  int GetFromPage() const { return m_pd.nFromPage; }
  int GetToPage() const { return m_pd.nToPage; }
  PrinterSettings& Settings() { return m_settings; }

  struct PrintDlgFields {
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HDC hDC;
  };
  // The framework's PRINTDLG fields that callers set before DoModal.
  PrintDlgFields m_pd{};

  // Test seam: the next dialogs answer at once with nResult (IDOK or
  // IDCANCEL) and these settings instead of showing; -1 shows them again.
  static void SetTestAnswer(INT_PTR nResult, const PrinterSettings* settings = nullptr);

 private:
  INT_PTR RunPrint();
  INT_PTR RunPageSetup();
  BOOL m_bSetupOnly;
  CWnd* m_pParentWnd;
  PrinterSettings m_settings;
};
