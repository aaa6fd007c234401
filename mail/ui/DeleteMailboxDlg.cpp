#include "mail/ui/DeleteMailboxDlg.h"

#include "mail/ui/MailUiStrings.h"
#include "mail/ui/Mailboxes.h"
#include "platform/core/StringTable.h"
#include "platform/ui/MessageBox.h"

CDeleteMailboxDlg::CDeleteMailboxDlg(CWnd* pParent) : CDialog(IDD_DELETE_MAILBOX, pParent) {}

BOOL CDeleteMailboxDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString text;
  AfxFormatString1(text, IDS_MAILBOX_DELETE_ASK, g_SelectedMailbox);
  SetDlgItemText(IDC_DELETE_MAILBOX_TEXT, text);
  return TRUE;
}

void CDeleteMailboxDlg::OnOK() {
  // Only an added mailbox, below the mailbox directory, can go: a
  // damaged list entry deletes nothing.
  if (!DeleteMailbox(g_SelectedMailbox)) {
    MessageBeep(MB_ICONHAND);
    EndDialog(IDCANCEL);
    return;
  }
  EndDialog(IDOK);
}
