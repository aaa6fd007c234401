#pragma once
// The dial-up software's idle warning: "Wendaro has been idle for %1
// minutes. Your connection will be terminated in %2 minutes ... Do you want
// to keep the connection?" with Yes (IDOK) and No (IDCANCEL).
//
// Until the dialog library is in, the warning is a message box with the
// same text and buttons; a second notice cannot end it early.

#include "platform/core/String.h"
#include "platform/ui/Wnd.h"

class CIdleWarningDlg {
 public:
  explicit CIdleWarningDlg(CWnd* pParent) : m_pParent(pParent) {}

  // Runs the warning; IDOK keeps the connection, IDCANCEL does not.
  INT_PTR DoModal();
  // The warning's text from [SLIP Driver] WarningTimeout and IdleTimeout.
  static CString BuildText();

  // Ends the warning with nResult, as its button would.
  void EndDialog(int nResult);

 private:
  CWnd* m_pParent;
  INT_PTR m_nResult = 0;
};
