#pragma once
// CDeleteMailboxDlg: the "Warning" before the mailbox named by
// g_SelectedMailbox is deleted with its messages; "Yes" (IDOK) deletes it.

#include "platform/ui/Dialog.h"

#define IDD_DELETE_MAILBOX 300
#define IDC_DELETE_MAILBOX_TEXT 1275

class CDeleteMailboxDlg : public CDialog {
 public:
  explicit CDeleteMailboxDlg(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
