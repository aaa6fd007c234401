#pragma once
// Dialog templates: Qt Designer files, resources/dialogs/<name>.ui (a
// numeric template id is its decimal name), compiled in with the resources.
//
// What a template may hold (the subset of the Designer format we use):
// - the top widget (QDialog or QWidget): windowTitle, geometry (its size),
//   and the dynamic properties "style" (extra style names, "DS_CENTER |
//   WS_THICKFRAME"; a name with a leading '-' removes it);
// - controls, each with its id in the dynamic property "ctrlId" (none means
//   IDC_STATIC): QPushButton (default, checkable), QCheckBox (tristate),
//   QRadioButton, QGroupBox, QLabel (alignment, wordWrap), QFrame (lines and
//   frames), QLineEdit (echoMode, readOnly, maxLength, alignment),
//   QPlainTextEdit (multi-line edit), QTextEdit (rich edit), QListWidget
//   (selectionMode, sortingEnabled, items), QComboBox (editable,
//   insertPolicy InsertAlphabetically for a sorted list, items), QTreeWidget
//   (a report-mode list view with its header labels), QScrollBar
//   (orientation), QProgressBar; "style" adds or removes style names, and
//   "winClass" names a window class directly (msctls_updown32, ...);
//   enabled false gives WS_DISABLED, visible false clears WS_VISIBLE;
// - layouts (QVBoxLayout, QHBoxLayout, QGridLayout, QFormLayout) with
//   spacers, margins, spacing, stretch factors, minimum and maximum sizes;
//   or absolute geometry.
//
// Controls are flattened into one list of children of the dialog, in the
// order of the file (creation, tab and radio-group order); containers
// (group boxes, frames, plain widgets) only place their children. Layouts
// are measured once when the template is loaded and become fixed
// rectangles, as the platform's dialogs have; code may move and resize
// controls afterwards. WS_GROUP is set on the first control, on a radio
// button that follows a control other than a radio button, and on the
// control after the last radio button of a run.

#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

struct CDlgItemTemplate {
  CString strClass;  // window class (WC_BUTTON, WC_EDIT, ...)
  CString strText;
  CString strName;   // the object name in the file
  DWORD dwStyle = 0;
  DWORD dwExStyle = 0;
  UINT nID = 0xFFFF;
  CRect rect;        // in the dialog's client coordinates
  int nLimitText = 0;             // a QLineEdit's maxLength, 0 for none
  std::vector<CString> items;     // initial list and combo strings, columns of a list view
};

struct CDlgTemplate {
  CString strName;
  CString strTitle;
  DWORD dwStyle = 0;
  DWORD dwExStyle = 0;
  CSize size;  // client size
  std::vector<CDlgItemTemplate> items;

  // The item with control id nID, or null.
  const CDlgItemTemplate* FindItem(UINT nID) const;
};

// Loads template lpszName ("105", "IDD_FIND"). FALSE, with a trace, when it
// is missing or malformed.
BOOL AfxLoadDialogTemplate(LPCTSTR lpszName, CDlgTemplate& tmpl);
BOOL AfxLoadDialogTemplate(UINT nIDTemplate, CDlgTemplate& tmpl);
// Parses Designer text (for tests and tools).
BOOL AfxParseDialogTemplate(const char* pszXml, int nLength, CDlgTemplate& tmpl);

// Test seam: a directory searched before the compiled-in templates (null
// to drop it).
void AfxSetDialogTemplateDir(const char* pszDir);
