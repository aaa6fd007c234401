/*
 * The idle-warning dialog, which words its text from the profile's SLIP Driver timeouts when it
 * opens.
 */
#include "app/IdleWarningDlg.h"

#include <cstdlib>

#include "platform/core/StringTable.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Static.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/ShellStrings.h"

CIdleWarningDlg::CIdleWarningDlg(CWnd* pParent) : CDialog(IDD_IDLE_WARNING, pParent) {}

CString CIdleWarningDlg::BuildText() {
  CString warning = ReadProfileString("SLIP Driver", "WarningTimeout", "", 32, g_ProfileFile);
  CString idle = ReadProfileString("SLIP Driver", "IdleTimeout", "", 32, g_ProfileFile);
  CString remaining;
  // Missing values count as 0 through atoi. Example: WarningTimeout 5 and IdleTimeout 15 give "5"
  // and "10" minutes.
  remaining.Format("%d", std::atoi(idle) - std::atoi(warning));
  CString text;
  AfxFormatString2(text, IDS_IDLE_WARNING, warning, remaining);
  return text;
}

void CIdleWarningDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CIdleWarningDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_IDLE_WARNING_TEXT, BuildText());
  // The template's first control is the unnumbered icon static.
  if (CWnd* pIcon = GetWindow(GW_CHILD))
    pIcon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(::LoadIcon(nullptr, IDI_EXCLAMATION)));
  // TRUE leaves the focus to the dialog's default control.
  return TRUE;
}

BEGIN_MESSAGE_MAP(CIdleWarningDlg, CDialog)
END_MESSAGE_MAP()
