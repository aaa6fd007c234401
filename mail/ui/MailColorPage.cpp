/*
 * Each of the six style buttons is mapped to its CMailSettings slot, and a colour swatch from
 * m_colors is painted beside each button. A button opens the colour dialog on its own slot, and
 * Set Default reloads every slot from the settings' default strings. Either change invalidates the
 * page so that OnPaint redraws the swatches, and marks the page modified.
 */
#include "mail/ui/MailColorPage.h"

#include "controls/ColorSwatch.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Button.h"
#include "shell/ColorText.h"

const int kMailStyleButtons[CMailSettings::styleCount] = {
    IDC_MAIL_STYLE_FOLDER,       IDC_MAIL_STYLE_READ,      IDC_MAIL_STYLE_UNREAD,
    IDC_MAIL_STYLE_MESSAGE_TEXT, IDC_MAIL_STYLE_SEND_TEXT, IDC_MAIL_STYLE_QUOTED_TEXT};

// The button IDs are not in style order (Read, at index 1, is 1117 while Unread, at index 2, is
// 1113), so the style is the index found by this linear search, not anything worked out from the
// ID.
int MailStyleOfButton(int nID) {
  for (int i = 0; i < CMailSettings::styleCount; ++i)
    if (kMailStyleButtons[i] == nID) return i;
  return -1;
}

// The command range 1111 to 1129 also covers IDs that lie between the six buttons;
// MailStyleOfButton gives -1 for those and OnColorButton returns without acting.
BEGIN_MESSAGE_MAP(CMailColorPage, CPropertyPage)
ON_WM_PAINT()
ON_COMMAND_RANGE(IDC_MAIL_STYLE_FOLDER, IDC_MAIL_STYLE_QUOTED_TEXT, OnColorButton)
ON_BN_CLICKED(IDC_MAIL_STYLE_SET_DEFAULT, OnSetDefault)
END_MESSAGE_MAP()

CMailColorPage::CMailColorPage() : CPropertyPage(IDD_MAIL_COLOR_PAGE) {}

CRect CMailColorPage::GetSwatchRect(int nID) const {
  CWnd* pButton = GetDlgItem(nID);
  if (!pButton) return CRect(0, 0, 0, 0);
  CRect rect;
  pButton->GetWindowRect(&rect);
  ScreenToClient(&rect);
  int h = rect.Height();
  // Example: a button at left 200 that is 20 high gives the swatch (136, top, 196, top + 20). It
  // is 60 wide and ends 4 pixels left of the button.
  return CRect(rect.left - 3 * h - 4, rect.top, rect.left - 4, rect.top + h);
}

void CMailColorPage::OnPaint() {
  CPaintDC dc(this);
  for (int i = 0; i < CMailSettings::styleCount; ++i) {
    CRect rect = GetSwatchRect(kMailStyleButtons[i]);
    // A button that the page lacks gives an empty rect, and no swatch is drawn for it.
    if (rect.IsRectEmpty()) continue;
    DrawColorSwatch(&dc, rect, m_colors[i]);
    ValidateRect(&rect);
  }
}

void CMailColorPage::OnColorButton(UINT nID) {
  int nStyle = MailStyleOfButton(static_cast<int>(nID));
  if (nStyle < 0) return;
  // CC_RGBINIT opens the dialog on the slot's current colour, and CC_PREVENTFULLOPEN keeps the
  // custom-colour part closed.
  CColorDialog dlg(m_colors[nStyle], CC_RGBINIT | CC_PREVENTFULLOPEN, this);
  if (dlg.DoModal() != IDOK) return;
  m_colors[nStyle] = dlg.GetColor();
  Invalidate();
  SetModified();
}

void CMailColorPage::OnSetDefault() {
  CMailSettings& settings = GetMailSettings();
  for (int i = 0; i < CMailSettings::styleCount; ++i)
    m_colors[i] = ColorFromString(settings.m_defaultColors[i]);
  Invalidate();
  SetModified();
}
