#pragma once
// CMailEncodePage: the "Encode" page of the mail preferences: how
// attachments of outgoing mail are encoded.

#include "platform/ui/PropertyPage.h"

#define IDD_MAIL_ENCODE_PAGE 283
#define IDC_MAIL_ENCODE_MIME 1170
#define IDC_MAIL_ENCODE_UUENCODE 1171

class CMailEncodePage : public CPropertyPage {
 public:
  CMailEncodePage();

  void DoDataExchange(CDataExchange* pDX) override;

  // Encode: 0 the radio 1170 (MIME, base64), 1 the radio 1171 (uuencode).
  int m_nEncode = 0;
};
