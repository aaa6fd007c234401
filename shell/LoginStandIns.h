#pragma once
// Stands in for the login dialog until it is built: it goes away as soon as
// it is opened, as when the user chooses to work off line, so no connection
// is made.

#include "platform/ui/Wnd.h"

class CLoginDlg : public CWnd {
 public:
  explicit CLoginDlg(CWnd* pParent) : m_pParent(pParent) {}

  // Creates the (modeless) dialog.
  BOOL Create();
  // Whether it is dialling or logging in.
  BOOL IsBusy() const { return FALSE; }
  // Stops a dial or login in progress.
  void ResetConnectButton() {}

  afx_msg void OnClose();
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_pParent;
};

