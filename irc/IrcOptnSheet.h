#pragma once
// "IRC Preferences": a property sheet without Apply over the session
// document's settings, with the pages General (template 132: where private
// messages go, whether channel mode changes show) and Fonts (template 133:
// the message area's and the command area's fonts). A page changes the
// session at once, also when the sheet is then cancelled; after OK the
// caller has every window apply the fonts again. The settings reach the
// profile when the session saves them.

#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"

class CIRCDoc;

enum : UINT {
  IDD_IRC_GENERAL_PAGE = 132,
  IDC_IRC_PREFS_USE_MSG_BOARD = 1125,
  IDC_IRC_PREFS_NO_CHANNEL_MODES = 1126,
  IDD_IRC_FONTS_PAGE = 133,
  IDC_IRC_PREFS_DISPLAY_FONT = 1009,
  IDC_IRC_PREFS_INPUT_FONT = 1010,
};

class CIrcGeneralPage : public CPropertyPage {
 public:
  explicit CIrcGeneralPage(CIRCDoc* pDoc);

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnUseMsgBoard();
  afx_msg void OnNoChannelModes();
  DECLARE_MESSAGE_MAP()

 private:
  CIRCDoc* m_pDoc;
};

class CIrcFontsPage : public CPropertyPage {
 public:
  explicit CIrcFontsPage(CIRCDoc* pDoc);

 protected:
  afx_msg void OnDisplayFont();
  afx_msg void OnInputFont();
  DECLARE_MESSAGE_MAP()

 private:
  CIRCDoc* m_pDoc;
};

class CIrcOptnSheet : public CPropertySheet {
 public:
  CIrcOptnSheet(CWnd* pParent, CIRCDoc* pDoc);

  CIrcGeneralPage m_generalPage;
  CIrcFontsPage m_fontsPage;
};
