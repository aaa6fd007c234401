#pragma once
// "World Wide Web Preferences": the modal sheet of the browser's settings,
// with the pages Appearance, Start / Search Pages, Helper Applications,
// Font, Color and Cache, in that order. The pages start from the web
// settings; after OK the view's command copies them back and writes what
// changed (CWebView::OnPreferences). The purge, history and association
// buttons act at once and stay done after Cancel.

#include "platform/core/String.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"

class CWebView;
class CWebAssociation;

#define IDD_WEB_APPEARANCE_PAGE 810
#define IDD_WEB_START_PAGE 730
#define IDD_WEB_HELPER_PAGE 727
#define IDD_WEB_FONT_PAGE 726
#define IDD_WEB_COLOR_PAGE 725
#define IDD_WEB_CACHE_PAGE 211
#define IDD_ADD_MIME_TYPE 808

// Appearance.
#define IDC_PREF_UNDERLINED_LINKS 1153
#define IDC_PREF_INLINE_IMAGES 1154
#define IDC_PREF_LOCATION_STATUS 1155
#define IDC_PREF_NEVER_EXPIRE 1118
#define IDC_PREF_EXPIRE_AFTER 1119
#define IDC_PREF_EXPIRY_DAYS 1120
#define IDC_PREF_EXPIRE_NOW 1121
// Start / Search Pages.
#define IDC_PREF_HOME_PAGE 1150
#define IDC_PREF_SEARCH_PAGE 1126
#define IDC_PREF_START_HOME 1151
#define IDC_PREF_START_BLANK 1152
#define IDC_PREF_USE_AS_HOME 1128
#define IDC_PREF_USE_AS_SEARCH 1127
// Helper Applications.
#define IDC_PREF_MIME_TYPE 1142
#define IDC_PREF_VIEW 1144
#define IDC_PREF_SAVE 1145
#define IDC_PREF_PROMPT 1148
#define IDC_PREF_INVOKE 1146
#define IDC_PREF_EXTENSIONS 1047
#define IDC_PREF_APPLICATION 1048
#define IDC_PREF_BROWSE 1147
#define IDC_PREF_ADD_TYPE 1050
#define IDC_PREF_REMOVE_TYPE 1044
// Font.
#define IDC_PREF_PROPORTIONAL_SAMPLE 1130
#define IDC_PREF_FIXED_SAMPLE 1132
#define IDC_PREF_CHOOSE_PROPORTIONAL 1129
#define IDC_PREF_CHOOSE_FIXED 1131
// Color.
#define IDC_PREF_DOCUMENT_OVERRIDE 1141
#define IDC_PREF_LINK_SWATCH 1134
#define IDC_PREF_VLINK_SWATCH 1136
#define IDC_PREF_TEXT_SWATCH 1138
#define IDC_PREF_BG_SWATCH 1140
#define IDC_PREF_LINK_CHOOSE 1133
#define IDC_PREF_VLINK_CHOOSE 1135
#define IDC_PREF_TEXT_CHOOSE 1137
#define IDC_PREF_BG_CHOOSE 1139
// Cache.
#define IDC_PREF_ENABLE_CACHE 1124
#define IDC_PREF_CACHE_SIZE 1125
#define IDC_PREF_MEMORY_PAGES 1122
#define IDC_PREF_CHECK_ONCE 1126
#define IDC_PREF_CHECK_ALWAYS 1127
#define IDC_PREF_CHECK_NEVER 1128
#define IDC_PREF_CACHE_DIRECTORY 1169
#define IDC_PREF_PURGE_DISK 1129
#define IDC_PREF_PURGE_MEMORY 1123
// Add Mime Type.
#define IDC_MIME_TYPE 1142
#define IDC_MIME_SUBTYPE 1143

// An owner-drawn button that shows a colour: the whole button filled with
// it inside a one-pixel outline.
class CColorButton : public CButton {
 public:
  CColorButton() = default;
  void SetColor(COLORREF color);
  COLORREF GetColor() const { return m_color; }
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 private:
  COLORREF m_color = RGB(192, 192, 192);
};

// An owner-drawn button that shows a face's name in that face and size,
// centred.
class CFontSampleButton : public CButton {
 public:
  CFontSampleButton() = default;
  void SetFont(const char* pszFace, int nPoints);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 private:
  CString m_strFace;
  int m_nPoints = 10;
};

// The font dialog of the Font page: only a face and a size are taken.
class CWebFontDialog : public CFontDialog {
 public:
  CWebFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CWnd* pParent);
  INT_PTR DoModal() override;
};

class CWebAppearancePropertyPage : public CPropertyPage {
 public:
  CWebAppearancePropertyPage();

  int m_bInlineImages = 1;
  int m_bUnderlinedLinks = 1;
  int m_nHistoryExpiryType = 1;
  int m_nHistoryExpiryDays = 60;
  int m_bLocationStatus = 1;
  CWebView* m_pView = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnExpireNow();
  DECLARE_MESSAGE_MAP()
};

class CWebStartPropertyPage : public CPropertyPage {
 public:
  CWebStartPropertyPage();

  CString m_strHomePage;
  CString m_strSearchPage;
  int m_nStart = 0;  // 0 the home page, 1 a blank page
  CWebView* m_pView = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnUseAsHome();
  afx_msg void OnUseAsSearch();
  DECLARE_MESSAGE_MAP()

 private:
  void UseCurrentPage(CString& field, int nIdEdit);
};

class CWebHelperAppPropertyPage : public CPropertyPage {
 public:
  CWebHelperAppPropertyPage();

  // The type shown in the fields; empty when none.
  CString m_strShownType;

  // The selected type into the fields, after storing the fields of the type
  // shown before.
  void ShowSelectedType();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  afx_msg void OnTypeChange();
  afx_msg void OnActionClicked(UINT nID);
  afx_msg void OnBrowse();
  afx_msg void OnAddType();
  afx_msg void OnRemoveType();
  DECLARE_MESSAGE_MAP()

 private:
  // The fields into the association of the type shown, when it still has
  // one.
  void StoreShownType();
  int GetAction();
  void EnableApplication(BOOL bEnable);
  int FindType(const char* pszType);
};

class CWebFontPropertyPage : public CPropertyPage {
 public:
  CWebFontPropertyPage();

  int m_nNormalFontPoints = 10;
  CString m_strFixedFont;
  CString m_strProportionalFont;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnChooseProportional();
  afx_msg void OnChooseFixed();
  DECLARE_MESSAGE_MAP()

 private:
  void Choose(CString& face, BOOL bFixed);
  void UpdateSamples();
  CFontSampleButton m_fixedSample;
  CFontSampleButton m_proportionalSample;
};

class CWebColorPropertyPage : public CPropertyPage {
 public:
  CWebColorPropertyPage();

  int m_bDocumentOverride = 1;
  COLORREF m_crVisitedLink = 0;
  COLORREF m_crLink = 0;
  COLORREF m_crBackground = 0;
  COLORREF m_crText = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnChoose(UINT nID);
  DECLARE_MESSAGE_MAP()

 private:
  CColorButton m_visitedLinkButton;
  CColorButton m_linkButton;
  CColorButton m_textButton;
  CColorButton m_backgroundButton;
};

class CWebCachePropertyPage : public CPropertyPage {
 public:
  CWebCachePropertyPage();

  int m_bEnableDiskCache = 1;
  int m_nDiskCacheSize = 5000;
  int m_nMaximumMemoryPages = 5;
  int m_nModificationCheck = 0;
  CString m_strCacheDirectory;
  CWebView* m_pView = nullptr;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnEnable();
  afx_msg void OnPurgeDisk();
  afx_msg void OnPurgeMemory();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableFields();
};

// "Add Mime Type" (808): a type and a subtype, at most 32 characters each.
class CAddMimeTypeDlg : public CDialog {
 public:
  explicit CAddMimeTypeDlg(CWnd* pParent = nullptr);

  CString m_strType;
  CString m_strSubtype;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

class CWebPropertySheet : public CPropertySheet {
 public:
  // The pages from the web settings; opens at nFirstPage.
  CWebPropertySheet(CWebView* pView, int nFirstPage);

  CWebAppearancePropertyPage m_appearancePage;
  CWebStartPropertyPage m_startPage;
  CWebHelperAppPropertyPage m_helperPage;
  CWebFontPropertyPage m_fontPage;
  CWebColorPropertyPage m_colorPage;
  CWebCachePropertyPage m_cachePage;

 protected:
  BOOL OnInitDialog() override;
};
