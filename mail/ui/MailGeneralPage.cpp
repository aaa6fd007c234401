/*
 * Binds the General page's radio pair and three check boxes to its int members through DDX. It
 * keeps the local-delete box and its note enabled only while the leave-on-server radio is chosen:
 * OnInitDialog sets that state from m_nAfterDownload, and each radio's click handler updates it.
 */
#include "mail/ui/MailGeneralPage.h"

#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"

BEGIN_MESSAGE_MAP(CMailGeneralPage, CPropertyPage)
ON_BN_CLICKED(IDC_MAIL_DELETE_FROM_SERVER, OnDeleteFromServer)
ON_BN_CLICKED(IDC_MAIL_LEAVE_ON_SERVER, OnLeaveOnServer)
END_MESSAGE_MAP()

CMailGeneralPage::CMailGeneralPage() : CPropertyPage(IDD_MAIL_GENERAL_PAGE) {}

void CMailGeneralPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_MAIL_DELETE_FROM_SERVER, m_nAfterDownload);
  DDX_Check(pDX, IDC_MAIL_DELETE_LOCAL_TOO, m_nDeleteLocalToo);
  DDX_Check(pDX, IDC_MAIL_SAVE_SENT, m_nSaveSentMsg);
  DDX_Check(pDX, IDC_MAIL_EXPAND_ATTACH, m_nExpandAttach);
}

BOOL CMailGeneralPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Any nonzero member is shown as a plain check (1), so a stored value such as 2 still reads as
  // checked.
  CheckDlgButton(IDC_MAIL_DELETE_LOCAL_TOO, m_nDeleteLocalToo ? 1 : 0);
  CheckDlgButton(IDC_MAIL_EXPAND_ATTACH, m_nExpandAttach ? 1 : 0);
  // m_nAfterDownload is 1 when the second radio, 1101 (leave on server), is the one chosen.
  EnableDeleteLocal(m_nAfterDownload == 1);
  return TRUE;
}

void CMailGeneralPage::EnableDeleteLocal(BOOL bEnable) {
  if (CWnd* pBox = GetDlgItem(IDC_MAIL_DELETE_LOCAL_TOO)) pBox->EnableWindow(bEnable);
  if (CWnd* pNote = GetDlgItem(IDC_MAIL_DELETE_LOCAL_NOTE)) pNote->EnableWindow(bEnable);
}

void CMailGeneralPage::OnDeleteFromServer() { EnableDeleteLocal(FALSE); }

void CMailGeneralPage::OnLeaveOnServer() { EnableDeleteLocal(TRUE); }
