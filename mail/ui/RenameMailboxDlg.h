#pragma once
// CRenameMailboxDlg: "Rename Wendaro Mailbox" gives the mailbox named by
// g_SelectedMailbox a new name; after IDOK g_SelectedMailbox holds it. A
// name that is empty or another mailbox's is refused and the dialog stays.

#include "platform/ui/Dialog.h"

#define IDD_RENAME_MAILBOX 299
#define IDC_RENAME_OLD_NAME 1143
#define IDC_RENAME_NEW_NAME 1273

class CRenameMailboxDlg : public CDialog {
 public:
  explicit CRenameMailboxDlg(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
