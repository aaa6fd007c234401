/*
 * Builds the idle warning's text from the profile's two timeouts and shows it as a Yes/No message
 * box, keeping the first result either the box or EndDialog supplies.
 */
#include "shell/IdleWarningDlg.h"

#include <cstdlib>

#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"

CString CIdleWarningDlg::BuildText() {
  CString warning = ReadProfileString("SLIP Driver", "WarningTimeout", "", 32, g_ProfileFile);
  CString idle = ReadProfileString("SLIP Driver", "IdleTimeout", "", 32, g_ProfileFile);
  CString remaining;
  // atoi turns an empty or non-numeric value into 0. With IdleTimeout 20 and WarningTimeout 15,
  // the remaining time is "5".
  remaining.Format("%d", std::atoi(idle) - std::atoi(warning));
  CString text;
  AfxFormatString2(text, 61288, warning, remaining);
  return text;
}

INT_PTR CIdleWarningDlg::DoModal() {
  int nAnswer = AfxShowMessageBox(m_pParent ? m_pParent->m_hWnd : nullptr, BuildText(), "Warning",
                                  MB_YESNO | MB_ICONEXCLAMATION, 61288);
  // A result that EndDialog set before the box returned takes precedence over the button.
  // m_nResult is never cleared, so a later DoModal returns that same first result.
  if (m_nResult == 0) m_nResult = nAnswer == IDYES ? IDOK : IDCANCEL;
  return m_nResult;
}

void CIdleWarningDlg::EndDialog(int nResult) {
  // Only the first result is kept. A later call changes nothing.
  if (m_nResult == 0) m_nResult = nResult;
}
