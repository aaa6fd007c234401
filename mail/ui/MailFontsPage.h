#pragma once
// CMailFontsPage: the "Fonts" page of the mail preferences: one button per
// mail font and Set Default. The fonts and their sizes (tenths of a point)
// are in CMailSettings' order. The unread-message font has no button here
// (1113 is hidden): it is carried through unchanged. Button 1117 edits the
// read-message font and reads "Message &Header".

#include "mail/ui/MailColorPage.h"
#include "mail/ui/MailSettings.h"
#include "platform/ui/PropertyPage.h"

#define IDD_MAIL_FONTS_PAGE 204

class CMailFontsPage : public CPropertyPage {
 public:
  CMailFontsPage();

  BOOL OnInitDialog() override;

  LOGFONT m_fonts[CMailSettings::styleCount] = {};
  int m_fontSizes[CMailSettings::styleCount] = {};

 protected:
  afx_msg void OnFontButton(UINT nID);
  afx_msg void OnSetDefault();
  DECLARE_MESSAGE_MAP()
};
