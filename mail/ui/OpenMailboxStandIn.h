#pragma once
// Stands in for the "Open Mailbox" dialog until the mailbox dialogs are
// built: it shows nothing and answers IDCANCEL, for no mailbox was chosen
// and no password checked. The E-Mail command therefore opens the mail
// window only where the profile asks for no choice ([ZO3Duvod] Verify 0 and
// one mailbox).

#include "platform/core/WinTypes.h"
#include "platform/ui/MessageBox.h"

class CWnd;

class COpenMailboxDlg {
 public:
  explicit COpenMailboxDlg(CWnd* /*pParent*/ = nullptr) {}
  INT_PTR DoModal() { return IDCANCEL; }
};
