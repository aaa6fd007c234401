#pragma once
// The dial-up software's idle warning (template 294, "Warning"): "Wendaro
// has been idle for %1 minutes. Your connection will be terminated in %2
// minutes ... Do you want to keep the connection?" in static 1007, with
// &Yes (IDOK, keep the connection) and &No (IDCANCEL).

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define IDD_IDLE_WARNING 294
#define IDC_IDLE_WARNING_TEXT 1007

class CIdleWarningDlg : public CDialog {
 public:
  explicit CIdleWarningDlg(CWnd* pParent = nullptr);

  // The warning's text from [SLIP Driver] WarningTimeout and IdleTimeout.
  static CString BuildText();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
