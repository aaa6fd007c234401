/*
 * Implements the two preference pages and their sheet. Each page reads and writes the session
 * document through m_pDoc as its controls are used, with no Apply step. The General page's check
 * boxes mirror two document flags: they are set in OnInitDialog and written back on each click.
 * The Fonts page opens the common font dialog on the current font and hands the choice to the
 * document. RunIrcPreferences builds the sheet over the frame's session document and shows it
 * modally.
 */
#include "irc/IrcOptnSheet.h"

#include "irc/IrcDialogs.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Button.h"

namespace {

// The font dialog over a font of the session; TRUE when one was chosen (in
// lf).
BOOL ChooseFont(CWnd* pParent, CFont& font, LOGFONT& lf) {
  // The struct is zeroed first so that, with no font created yet, the dialog starts from an empty
  // LOGFONT.
  lf = LOGFONT{};
  if (font.GetSafeHandle()) font.GetLogFont(&lf);
  // CF_INITTOLOGFONTSTRUCT opens the dialog on the font described in lf.
  CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, pParent);
  if (dlg.DoModal() != IDOK) return FALSE;
  dlg.GetCurrentFont(&lf);
  return TRUE;
}

}  // namespace

// General ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CIrcGeneralPage, CPropertyPage)
ON_BN_CLICKED(IDC_IRC_PREFS_USE_MSG_BOARD, OnUseMsgBoard)
ON_BN_CLICKED(IDC_IRC_PREFS_NO_CHANNEL_MODES, OnNoChannelModes)
END_MESSAGE_MAP()

CIrcGeneralPage::CIrcGeneralPage(CIRCDoc* pDoc) : CPropertyPage(IDD_IRC_GENERAL_PAGE), m_pDoc(pDoc) {}

BOOL CIrcGeneralPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Without a document, the boxes are left as the template made them, and the click handlers
  // change nothing.
  if (m_pDoc) {
    CheckDlgButton(IDC_IRC_PREFS_USE_MSG_BOARD, m_pDoc->m_bUseMsgBd ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_IRC_PREFS_NO_CHANNEL_MODES, m_pDoc->m_bNoChoMsg ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CIrcGeneralPage::OnUseMsgBoard() {
  if (m_pDoc) m_pDoc->m_bUseMsgBd = IsDlgButtonChecked(IDC_IRC_PREFS_USE_MSG_BOARD) == BST_CHECKED;
}

void CIrcGeneralPage::OnNoChannelModes() {
  if (m_pDoc) m_pDoc->m_bNoChoMsg = IsDlgButtonChecked(IDC_IRC_PREFS_NO_CHANNEL_MODES) == BST_CHECKED;
}

// Fonts --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CIrcFontsPage, CPropertyPage)
ON_BN_CLICKED(IDC_IRC_PREFS_DISPLAY_FONT, OnDisplayFont)
ON_BN_CLICKED(IDC_IRC_PREFS_INPUT_FONT, OnInputFont)
END_MESSAGE_MAP()

CIrcFontsPage::CIrcFontsPage(CIRCDoc* pDoc) : CPropertyPage(IDD_IRC_FONTS_PAGE), m_pDoc(pDoc) {}

void CIrcFontsPage::OnDisplayFont() {
  LOGFONT lf;
  if (m_pDoc && ChooseFont(this, m_pDoc->GetDisplayFont(), lf)) m_pDoc->SetDisplayFont(lf);
}

void CIrcFontsPage::OnInputFont() {
  LOGFONT lf;
  if (m_pDoc && ChooseFont(this, m_pDoc->GetInputFont(), lf)) m_pDoc->SetInputFont(lf);
}

// The sheet ------------------------------------------------------------------------

CIrcOptnSheet::CIrcOptnSheet(CWnd* pParent, CIRCDoc* pDoc)
    : CPropertySheet("IRC Preferences", pParent), m_generalPage(pDoc), m_fontsPage(pDoc) {
  // PSH_NOAPPLYNOW removes the Apply button, since the pages write to the session at once.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_generalPage);
  AddPage(&m_fontsPage);
}

BOOL RunIrcPreferences(CIRCMDIChildWnd* pFrame) {
  // Without a frame or a session document there is nothing to edit, and FALSE is returned, as for
  // Cancel.
  if (!pFrame || !pFrame->GetSessionDoc()) return FALSE;
  CIrcOptnSheet sheet(pFrame, pFrame->GetSessionDoc());
  return sheet.DoModal() == IDOK;
}
