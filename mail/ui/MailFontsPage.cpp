/*
 * Lets the user choose a font for each mail style through the common font dialog, or reset every
 * style to the settings' defaults, and marks the page modified after either. Each style button
 * maps through MailStyleOfButton to an index into m_fonts and m_fontSizes, which the page holds.
 */
#include "mail/ui/MailFontsPage.h"

#include "mail/ui/MailUiStrings.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"

BEGIN_MESSAGE_MAP(CMailFontsPage, CPropertyPage)
ON_COMMAND_RANGE(IDC_MAIL_STYLE_FOLDER, IDC_MAIL_STYLE_QUOTED_TEXT, OnFontButton)
ON_BN_CLICKED(IDC_MAIL_STYLE_SET_DEFAULT, OnSetDefault)
END_MESSAGE_MAP()

CMailFontsPage::CMailFontsPage() : CPropertyPage(IDD_MAIL_FONTS_PAGE) {}

BOOL CMailFontsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The unread-style button is hidden when present, and the read-style button is relabelled with
  // the header font string.
  if (CWnd* pUnread = GetDlgItem(IDC_MAIL_STYLE_UNREAD)) pUnread->ShowWindow(SW_HIDE);
  SetDlgItemText(IDC_MAIL_STYLE_READ, AfxLoadString(IDS_MAIL_FONT_HEADER));
  return TRUE;
}

void CMailFontsPage::OnFontButton(UINT nID) {
  int nStyle = MailStyleOfButton(static_cast<int>(nID));
  // A button in the command range that maps to no style gives a negative index and does nothing.
  if (nStyle < 0) return;
  // The folder tree and the message list line up in columns.
  BOOL bFixed = nStyle == CMailSettings::styleMailbox || nStyle == CMailSettings::styleReadMessage ||
                nStyle == CMailSettings::styleUnreadMessage;
  DWORD flags = CF_SCREENFONTS | CF_ANSIONLY | CF_INITTOLOGFONTSTRUCT | (bFixed ? CF_FIXEDPITCHONLY : 0);
  // CF_INITTOLOGFONTSTRUCT makes the dialog open on this copy, so the style's current font is
  // preselected.
  LOGFONT font = m_fonts[nStyle];
  CFontDialog dlg(&font, flags, nullptr, this);
  // Cancel leaves both the stored font and its size unchanged.
  if (dlg.DoModal() != IDOK) return;
  dlg.GetCurrentFont(&m_fonts[nStyle]);
  m_fontSizes[nStyle] = dlg.GetSize();
  Invalidate();
  SetModified();
}

void CMailFontsPage::OnSetDefault() {
  CMailSettings& settings = GetMailSettings();
  for (int i = 0; i < CMailSettings::styleCount; ++i)
    CMailSettings::ParseFont(settings.m_defaultFonts[i], &m_fonts[i], &m_fontSizes[i]);
  Invalidate();
  SetModified();
}
