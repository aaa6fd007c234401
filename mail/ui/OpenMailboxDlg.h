#pragma once
// COpenMailboxDlg: "Wendaro Open Mailbox", shown by the E-mail command
// before the mail window opens. The user picks a mailbox and types its
// password; OK with the right password makes it the mailbox in use
// ([ZO3Duvod] Current User, Verify) and reloads the application's mailbox
// settings, then ends with IDOK. A wrong password, or a mailbox without
// one, keeps the dialog open.
//
// EnsureMailboxCredentials: TRUE when the mailbox in use has a user name
// and a password; until it has, the user is told and the mailbox manager
// opens for it. FALSE when the user cancelled the manager.

#include "platform/ui/Dialog.h"

#define IDD_OPEN_MAILBOX 818
#define IDC_OPEN_MAILBOX_PASSWORD 1016
#define IDC_OPEN_MAILBOX_SETUP 1133
#define IDC_OPEN_MAILBOX_VERIFY 1145
#define IDC_OPEN_MAILBOX_LIST 1256

BOOL EnsureMailboxCredentials(CWnd* pParent = nullptr);

class COpenMailboxDlg : public CDialog {
 public:
  explicit COpenMailboxDlg(CWnd* pParent = nullptr);

  // Fills the list with the mailboxes and selects the one in use (which
  // becomes g_SelectedMailbox) or g_SelectedMailbox. Writes BoxCount; with
  // several mailboxes Verify is kept at 1 and its box is disabled.
  enum class Select { InUse, Chosen };
  void FillMailboxList(Select select);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSetup();
  afx_msg void OnVerify();
  DECLARE_MESSAGE_MAP()
};
