#pragma once
// CMailColorPage: the "Color" page of the mail preferences: one button per
// mail colour, each with a swatch of its colour painted at its left, and
// Set Default. The colours are in CMailSettings' order (folder tree, read
// and unread message rows, message text, compose text, quoted text).

#include "mail/ui/MailSettings.h"
#include "platform/core/Geometry.h"
#include "platform/ui/PropertyPage.h"

#define IDD_MAIL_COLOR_PAGE 201
// The buttons of the six colours and fonts (the Fonts page shares them).
#define IDC_MAIL_STYLE_FOLDER 1111
#define IDC_MAIL_STYLE_UNREAD 1113
#define IDC_MAIL_STYLE_READ 1117
#define IDC_MAIL_STYLE_MESSAGE_TEXT 1119
#define IDC_MAIL_STYLE_SEND_TEXT 1123
#define IDC_MAIL_STYLE_QUOTED_TEXT 1129
#define IDC_MAIL_STYLE_SET_DEFAULT 1130

// The button of each CMailSettings style, in the settings' order.
extern const int kMailStyleButtons[CMailSettings::styleCount];
// The style a button edits, or -1.
int MailStyleOfButton(int nID);

class CMailColorPage : public CPropertyPage {
 public:
  CMailColorPage();

  // Where the swatch of a button is painted, in page coordinates: as high
  // as the button, three times as wide, 4 pixels to its left. Empty when
  // the page has no such button.
  CRect GetSwatchRect(int nID) const;

  COLORREF m_colors[CMailSettings::styleCount] = {};

 protected:
  // The dialog paints itself, then the swatches over it.
  afx_msg void OnPaint();
  afx_msg void OnColorButton(UINT nID);
  afx_msg void OnSetDefault();
  DECLARE_MESSAGE_MAP()
};
