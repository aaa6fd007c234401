#pragma once
// CMultiPopServer: the "Mailbox" page of the mail preferences. It lists the
// mailboxes, shows the chosen one's user name, servers and address, and
// opens the mailbox manager (Setup, Modify) and the Rename and Delete
// dialogs, each of which writes the profile at once: the page has no OK or
// Apply of its own.
//
// Owner rule: the user of the primary mailbox may modify, rename and delete
// any other mailbox; the user of another mailbox may modify and rename only
// that one. The primary mailbox is never deleted here.

#include "platform/core/String.h"
#include "platform/ui/PropertyPage.h"

#define IDD_MAILBOX_PAGE 155
#define IDC_MAILBOX_PAGE_DELETE 1259
#define IDC_MAILBOX_PAGE_MODIFY 1263
#define IDC_MAILBOX_PAGE_RENAME 1264
#define IDC_MAILBOX_PAGE_EMAIL 1265
#define IDC_MAILBOX_PAGE_SMTP 1266
#define IDC_MAILBOX_PAGE_POP 1267
#define IDC_MAILBOX_PAGE_LIST 1268
#define IDC_MAILBOX_PAGE_SETUP 1269
#define IDC_MAILBOX_PAGE_LOGIN 1270
#define IDC_MAILBOX_PAGE_PRIMARY 1277

class CMultiPopServer : public CPropertyPage {
  DECLARE_DYNCREATE(CMultiPopServer)

 public:
  CMultiPopServer();

  // Fills the list again and shows a mailbox: the one in use, or
  // g_SelectedMailbox. Counts the mailboxes into g_MailboxCount and
  // BoxCount; with several, Verify is kept at 1.
  enum class Select { InUse, Chosen };
  void RefreshMailboxList(Select select);

  CString m_strPopServer;
  CString m_strSmtpServer;
  CString m_strLoginName;
  CString m_strEmail;
  CString m_strSelectedName;
  // The mailbox in use is the primary one.
  int m_bOwner = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSelChange();
  afx_msg void OnSetup();
  afx_msg void OnModify();
  afx_msg void OnRename();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();
  void ShowSelection();
  // The owner rule of Modify and Rename: FALSE after message nIDRefusal.
  BOOL MayChange(UINT nIDRefusal);
};
