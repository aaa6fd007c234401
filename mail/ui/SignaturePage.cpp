#include "mail/ui/SignaturePage.h"

#include <cstring>
#include <string>

#include "mail/store/StoreFiles.h"
#include "platform/ui/DDX.h"
#include "shell/Globals.h"

CSignaturePage::CSignaturePage() : CPropertyPage(IDD_SIGNATURE_PAGE) {}

CString CSignaturePage::GetSignaturePath() { return g_MailboxDir + "sigfile"; }

void CSignaturePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SIGNATURE_ALWAYS, m_nSignature);
  DDX_Text(pDX, IDC_SIGNATURE_TEXT, m_strSignature);
}

BOOL CSignaturePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_strMailbox = g_MailboxName;
  SetDlgItemText(IDC_SIGNATURE_MAILBOX, m_strMailbox);
  LOGFONT lf{};
  lf.lfWeight = FW_NORMAL;
  std::strncpy(lf.lfFaceName, "Fixedsys", LF_FACESIZE - 1);
  m_font.DeleteObject();
  if (m_font.CreateFontIndirect(&lf))
    if (CWnd* pEdit = GetDlgItem(IDC_SIGNATURE_TEXT)) pEdit->SetFont(&m_font);
  std::string bytes;
  if (!ReadStoreFile(GetSignaturePath(), bytes)) return TRUE;
  // The file is read as one C string: it ends at a zero byte.
  m_strSignature = bytes.c_str();
  UpdateData(FALSE);
  SetDlgItemText(IDC_SIGNATURE_MAILBOX, m_strMailbox);
  return TRUE;
}

void CSignaturePage::OnOK() {
  // A temporary file renamed over the old one: a full disk or a crash
  // leaves the old signature, never half of the new one. A file that
  // cannot be written is left as it was, without a message.
  WriteStoreFile(GetSignaturePath(), std::string(m_strSignature.c_str(), m_strSignature.GetLength()));
  CPropertyPage::OnOK();
}
