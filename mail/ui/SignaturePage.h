#pragma once
// CSignaturePage: the "Signature" page of the mail preferences: the text of
// the current mailbox's signature file "sigfile" and whether outgoing mail
// carries it. OK replaces the file in one step; Apply and Cancel leave it.

#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/PropertyPage.h"

#define IDD_SIGNATURE_PAGE 243
#define IDC_SIGNATURE_TEXT 1132
#define IDC_SIGNATURE_ALWAYS 1133
#define IDC_SIGNATURE_MAILBOX 1256

class CSignaturePage : public CPropertyPage {
 public:
  CSignaturePage();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // The signature file: the current mailbox's directory + "sigfile".
  static CString GetSignaturePath();

  CString m_strSignature;
  CString m_strMailbox;
  int m_nSignature = 0;  // Signature: append the file to outgoing mail

 private:
  CFont m_font;
};
