#pragma once
// "News Preferences": the property sheet over the news document's settings
// and its six pages, in tab order Download, Display, Article Maintenance,
// Color, Font and Signature. The pages work on copies: the document fills
// them before the sheet runs and takes them back on OK
// (CNewsDoc::LoadPreferences, TakePreferences). The sheet has no Apply
// button.

#include "news/NewsDoc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"

// Page templates.
#define IDD_NEWS_DOWNLOAD_PAGE 183
#define IDD_NEWS_MAINTENANCE_PAGE 184
#define IDD_NEWS_COLOR_PAGE 237
#define IDD_NEWS_SIGNATURE_PAGE 291
#define IDD_NEWS_DISPLAY_PAGE 722
#define IDD_NEWS_FONT_PAGE 816

// Controls.
#define IDC_NEWS_UNREAD_HEADER_COLOR 1070
#define IDC_NEWS_READ_HEADER_COLOR 1071
#define IDC_NEWS_GROUP_COLOR 1072
#define IDC_NEWS_BODY_COLOR 1073
#define IDC_NEWS_QUOTE_COLOR 1074
#define IDC_NEWS_PROMPT_ALWAYS 1075
#define IDC_NEWS_PROMPT_ABOVE 1076
#define IDC_NEWS_PROMPT_COUNT 1077
#define IDC_NEWS_PROMPT_NEVER 1078
#define IDC_NEWS_MARK_READ 1079
#define IDC_NEWS_DELETE_ALL 1080
#define IDC_NEWS_DELETE_UNREAD 1081
#define IDC_NEWS_DELETE_OLDER 1082
#define IDC_NEWS_DELETE_NONE 1083
#define IDC_NEWS_MAINTENANCE_DAYS 1084
#define IDC_NEWS_ATTACHMENT_DIR 1087
#define IDC_NEWS_REPLY_MARKERS 1056
#define IDC_NEWS_EXPAND_THREADS 1057
#define IDC_NEWS_SHOW_QUOTED 1059
#define IDC_NEWS_SIGNATURE_TEXT 1132
#define IDC_NEWS_INCLUDE_SIGNATURE 1133
#define IDC_NEWS_HEADERS_FONT 1137
#define IDC_NEWS_GROUP_FONT 1138
#define IDC_NEWS_BODY_FONT 1139

// An owner-drawn button showing one colour: filled with it and framed in
// black, with a raised edge (sunken while pressed) and a focus rectangle
// when it has the focus. Setting the colour does not repaint it.
class CNewsColorButton : public CButton {
 public:
  void SetColor(COLORREF color) { m_crColor = color; }
  COLORREF GetColor() const { return m_crColor; }
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 private:
  COLORREF m_crColor = RGB(192, 192, 192);
};

// Download: the attachment folder, marking headers read after a download
// and when to ask how many headers to download. The count is editable
// only while "prompt only above the count" is chosen.
class CDownloadPanel : public CPropertyPage {
  DECLARE_DYNAMIC(CDownloadPanel)

 public:
  CDownloadPanel();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strAttachmentDir;
  int m_bMarkHeadersRead = TRUE;
  int m_nHeaderPromptCount = 400;
  int m_nHeaderPromptType = 1;  // 0 always, 1 above the count, 2 never

 protected:
  afx_msg void OnPromptChoice();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableCount();
};

// Display: threads expanded at first, quoted text in its colour, and the
// characters that mark quoted lines.
class CDisplayPropDlg : public CPropertyPage {
  DECLARE_DYNAMIC(CDisplayPropDlg)

 public:
  CDisplayPropDlg();
  void DoDataExchange(CDataExchange* pDX) override;

  int m_bExpandThreads = FALSE;
  int m_bShowQuotedText = TRUE;
  CString m_strReplyMarkers;
};

// Article Maintenance: what goes after new headers were downloaded, and the
// age in days (0-365) of "older than".
class CArticleMaintenancePanel : public CPropertyPage {
  DECLARE_DYNAMIC(CArticleMaintenancePanel)

 public:
  CArticleMaintenancePanel();
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nMaintenanceType = 2;  // 0 all, 1 unread, 2 older than the days, 3 none
  int m_nMaintenanceDays = 14;
};

// Color: a swatch button per news colour; a click chooses its colour.
class CNewsColorPage : public CPropertyPage {
  DECLARE_DYNAMIC(CNewsColorPage)

 public:
  CNewsColorPage();
  BOOL OnInitDialog() override;
  // The button of a colour (CNewsDoc::color...).
  static int ButtonOfColor(int nColor);

  COLORREF m_colors[CNewsDoc::colorCount] = {};
  CNewsDoc* m_pDoc = nullptr;  // not owned
  CNewsColorButton m_buttons[CNewsDoc::colorCount];

 protected:
  afx_msg void OnColorButton(UINT nID);
  DECLARE_MESSAGE_MAP()
};

// Font: the fonts of the three panes, each chosen in the font dialog
// (fixed pitch for the newsgroup and header panes). A font not chosen keeps
// an empty face.
class CNewsFontPage : public CPropertyPage {
  DECLARE_DYNAMIC(CNewsFontPage)

 public:
  enum : int { fontNewsgroup, fontHeaders, fontBody, fontCount };

  CNewsFontPage();

  CNewsFont m_fonts[fontCount];
  int m_nBodyFontPoints = 0;   // tenths of a point, with the body font
  CNewsDoc* m_pDoc = nullptr;  // not owned

 protected:
  afx_msg void OnFontButton(UINT nID);
  DECLARE_MESSAGE_MAP()
};

// Signature: the text appended to postings, and whether it always is.
class CNewsSignaturePage : public CPropertyPage {
  DECLARE_DYNAMIC(CNewsSignaturePage)

 public:
  CNewsSignaturePage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_bIncludeSignature = FALSE;
  CString m_strSignature;

 private:
  CFont m_font;
};

class CNewsPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CNewsPropertySheet)

 public:
  explicit CNewsPropertySheet(CWnd* pParent = nullptr);
  // Centres the sheet on its parent.
  BOOL OnInitDialog() override;

  CDownloadPanel m_download;
  CDisplayPropDlg m_display;
  CArticleMaintenancePanel m_maintenance;
  CNewsColorPage m_color;
  CNewsFontPage m_font;
  CNewsSignaturePage m_signature;
};
