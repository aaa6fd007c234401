#pragma once
// The print and page setup dialogs live in a module of their own,
// wendaro-printdlg.so, the one piece that links Qt's print support: the
// program starts without loading it, and opens the module the first time a
// dialog is shown. Only plain structs cross between the two.
//
// The module is looked for beside the running program, then where it is
// installed (<program>/../lib/wendaro/), then where the build made it.

class QWidget;
class CString;

extern "C" {

// Raised whenever the table or a struct below changes.
#define WENDARO_PRINTDLG_VERSION 1
// The module's one exported function, a WendaroPrintDlgEntry.
#define WENDARO_PRINTDLG_ENTRY "wendaro_printdlg_table"
#define WENDARO_PRINTDLG_FILE "wendaro-printdlg.so"

// What the dialogs show and what the user chose.
struct WendaroPrintDlgSettings {
  int paper;      // 9 A4, 1 Letter
  int landscape;  // nonzero: landscape
  int copies;
  char outputFile[4096];  // out of the print dialog: the file chosen (UTF-8), or empty
};

enum { WENDARO_PRINT_ALL = 0, WENDARO_PRINT_PAGES = 1, WENDARO_PRINT_SELECTION = 2 };

// The print dialog's pages: what it offers, and what was chosen.
struct WendaroPrintDlgPages {
  int offerPages;      // in: a page range can be chosen (between minPage and maxPage)
  int offerSelection;  // in: "selection" can be chosen
  int minPage, maxPage;
  int range;             // out: WENDARO_PRINT_ALL, _PAGES or _SELECTION
  int fromPage, toPage;  // out, with WENDARO_PRINT_PAGES
};

struct WendaroPrintDlgTable {
  int version;  // WENDARO_PRINTDLG_VERSION
  // Each shows its dialog modally and returns nonzero when the user chose
  // OK; the settings (and pages) then hold the choice.
  int (*RunPrint)(QWidget* parent, WendaroPrintDlgSettings* settings, WendaroPrintDlgPages* pages);
  int (*RunPageSetup)(QWidget* parent, WendaroPrintDlgSettings* settings);
};

typedef const WendaroPrintDlgTable* (*WendaroPrintDlgEntry)(void);
}

// The module's table, opened at the first call and kept; nullptr when it
// cannot be loaded, with *pError (when given) saying why.
const WendaroPrintDlgTable* AfxPrintDlgModule(CString* pError = nullptr);

// Test seam: look for the module only at lpszPath from now on (nullptr: in
// the usual places again). A table already loaded is forgotten.
void AfxSetPrintDlgModulePath(const char* lpszPath);
