/*
 * Builds the Encode preferences page and moves the checked encoding radio into and out of
 * m_nEncode.
 */
#include "mail/ui/MailEncodePage.h"

#include "platform/ui/DDX.h"

CMailEncodePage::CMailEncodePage() : CPropertyPage(IDD_MAIL_ENCODE_PAGE) {}

void CMailEncodePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_MAIL_ENCODE_MIME, m_nEncode);
}
