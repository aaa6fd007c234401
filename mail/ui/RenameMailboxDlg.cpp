/*
 * Asks for a new name for the mailbox in g_SelectedMailbox and passes both names to RenameMailbox,
 * which decides the outcome. Only Renamed ends the dialog. Every other result leaves it open, with
 * the focus back in the new-name field.
 */
#include "mail/ui/RenameMailboxDlg.h"

#include "mail/ui/MailUiStrings.h"
#include "mail/ui/Mailboxes.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"

CRenameMailboxDlg::CRenameMailboxDlg(CWnd* pParent) : CDialog(IDD_RENAME_MAILBOX, pParent) {}

BOOL CRenameMailboxDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_RENAME_OLD_NAME, g_SelectedMailbox);
  // The edit is capped at kMailboxNameBytes bytes, so a longer name cannot be typed.
  if (CWnd* pNew = GetDlgItem(IDC_RENAME_NEW_NAME)) AfxEditLimitBytes(pNew->m_hWnd, kMailboxNameBytes);
  GotoDlgCtrl(GetDlgItem(IDC_RENAME_NEW_NAME));
  // FALSE because the focus was set here; TRUE would let the dialog move the focus to its first
  // control.
  return FALSE;
}

void CRenameMailboxDlg::OnOK() {
  CString strNew;
  GetDlgItemText(IDC_RENAME_NEW_NAME, strNew);
  // The profile keeps no blanks around a name.
  strNew.Trim();
  CString text;
  switch (RenameMailbox(g_SelectedMailbox, strNew)) {
    case MailboxRenameResult::Renamed:
      EndDialog(IDOK);
      return;
    case MailboxRenameResult::EmptyName:
      AfxFormatString1(text, IDS_MAILBOX_ENTER_FIELD, AfxLoadString(IDS_MAILBOX_LABEL_NAME));
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
      break;
    case MailboxRenameResult::NameExists:
      AfxFormatString1(text, IDS_MAILBOX_NAME_EXISTS, strNew);
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
      break;
    case MailboxRenameResult::Unwritable:
      // An unwritable rename gets only a beep, with no message.
      MessageBeep(MB_ICONHAND);
      break;
  }
  GotoDlgCtrl(GetDlgItem(IDC_RENAME_NEW_NAME));
}
