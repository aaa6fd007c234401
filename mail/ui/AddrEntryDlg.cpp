/*
 * Shows one person's three fields and copies them back through DDX_Text. OnOK accepts only a
 * non-empty address; otherwise it warns and puts the focus in the address box.
 */
#include "mail/ui/AddrEntryDlg.h"

#include "mail/ui/MailUiStrings.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kUserName = 1015;
constexpr int kAddress = 1060;
constexpr int kComment = 1061;

}  // namespace

CAddrEntryDlg::CAddrEntryDlg(CWnd* pParent) : CDialog(IDD_ADDR_ENTRY, pParent) {}

void CAddrEntryDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kAddress, m_strAddress);
  DDX_Text(pDX, kUserName, m_strUserName);
  DDX_Text(pDX, kComment, m_strComment);
}

BOOL CAddrEntryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CAddrEntryDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strAddress.IsEmpty()) {
    AfxMessageBox(IDS_ADDR_ENTER_ADDRESS);
    if (CWnd* pEdit = GetDlgItem(kAddress)) GotoDlgCtrl(pEdit);
    return;
  }
  EndDialog(IDOK);
}
