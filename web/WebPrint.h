#pragma once
// Printing of the web view and its Page Setup. The view prints with its own
// loop: it lays the document out again on the printer, inside the margins
// of the page setup, and paints it page by page; a page ends at the top of
// the first element that would cross its bottom edge, so lines are not cut
// (a single element taller than a page is cut). A header (the title and the
// address) is drawn in the top margin and a footer (page number, date and
// time) in the bottom margin. A small status window ("Printing") lets the
// user cancel; while the job runs the waiting messages go on being handled,
// but whatever would change or close the page waits until the job has
// ended.

#include <ctime>

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"
#include "web/WebSettings.h"

class CDC;
class CPrintInfo;
class CWebView;

#define IDD_PAGE_SETUP 212
#define IDD_PRINT_STATUS 800

#define IDC_SETUP_LEFT 1156
#define IDC_SETUP_TOP 1157
#define IDC_SETUP_RIGHT 1158
#define IDC_SETUP_BOTTOM 1159
#define IDC_SETUP_TITLE 1160
#define IDC_SETUP_URL 1161
#define IDC_SETUP_PAGE_NUMBER 1162
#define IDC_SETUP_DATE_TIME 1164

#define IDC_PRINT_TITLE 201
#define IDC_PRINT_DEVICE 202
#define IDC_PRINT_PORT 203
#define IDC_PRINT_PAGE 204

// The margins of a print job in printer pixels: the printable area (left,
// top, right, bottom) and the four margins.
struct CWebPrintMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int leftMargin = 0;
  int rightMargin = 0;
  int topMargin = 0;
  int bottomMargin = 0;
};

// The margins of the page setup on a printer page of cx by cy pixels at
// nDpiX by nDpiY (products truncated).
CWebPrintMargins MakePrintMargins(const CWebPageSetup& setup, int cx, int cy, int nDpiX, int nDpiY);

// The footer's date text of a local time: "MM-DD-YY  hh:mm:ss AM" on a
// 12-hour clock (hours 0 to 12 as they are).
CString WebPrintDateText(const struct tm& t);

// The clock the footer reads; tests may set it (null: the system's).
extern time_t (*g_pfnWebPrintClock)();

// "Page Setup" (212): the four header and footer choices and the margins
// (0 to 5 inches) of a copy of the page setup.
class CPageSetupDialog : public CDialog {
 public:
  explicit CPageSetupDialog(const CWebPageSetup& setup, CWnd* pParent = nullptr);
  CWebPageSetup m_setup;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// The modeless status window of a print job (800). Cancel sets the job's
// abort flag and closes it.
class CPrintStatusDialog : public CDialog {
 public:
  CPrintStatusDialog();
  BOOL Create(CWnd* pParent);

 protected:
  void OnCancel() override;
};

// The job's abort flag: 0 while it runs, 1 once the user cancelled.
extern int g_bWebPrintAbort;

// What one print job knows while its pages are made.
struct CWebPrintJob {
  int pageNumber = 0;
  CPrintStatusDialog* status = nullptr;
  CPrintInfo* info = nullptr;
  int printableHeight = 0;
  CString pageFormat;  // "Page %u"
};
