#pragma once
// CWebSettings: the one object that holds what the web browser shares
// between its windows: the browser's settings from the profile file, the web
// data directory, the stores (page cache index, history, helper
// associations, visited links and bookmarks; the cookies are the network
// layer's store, net/Cookies.h), the fonts and text styles of the HTML
// engine, the screen's metrics and palette, cursors, pens, the built-in
// images and the session's credentials. It answers the engine's settings
// seam (html/EngineSettings.h).
//
// g_WebSettings is a static object, so it holds data before the application
// object exists and after it has gone; everything that needs the screen (the
// metrics, fonts, pens, palette, cursors) is made on first use, inside the
// application's life. The application calls Load once its main frame is
// shown and Shutdown at the very end of its exit; Shutdown writes the stores
// back and frees what belongs to the screen. The destructor writes nothing.
//
// Profile file sections and keys (every name a string-table text, WebStrings.h):
//   "Page Setup":  DateTimeFooter 1, DocumentTitleHeader 1, DocumentURLHeader 0,
//                  PageNumberFooter 1; BottomMargin, LeftMargin, RightMargin,
//                  TopMargin ".5" (inches, written "%1.2f")
//   "Appearance":  UnderlinedLinks 1, LocationStatus 1, InlineImages 1,
//                  HistoryExpiryType 1 (above 1 reads as 1), HistoryExpiryDays 60
//   "StartSearch": BlankPage 0, HomePage (the start page file in the web data
//                  directory), SearchPage (the provider's search page)
//   "Color":       LinkColor "0,0,255", VLinkColor "128,0,128", idm (text)
//                  "0,0,0", BGColor (the system window colour), as "r,g,b";
//                  DocumentOverride 1
//   "Font":        ProportionalFont "Times New Roman", FixedFont "Courier New",
//                  NormalFontPoints 10
//   "Cache":       EnableDiskCache 1, MaximumMemoryPages 5, DiskCacheSize 5000
//                  (kilobytes), ModificationCheck 0, CacheDirectory (the web
//                  data directory)
// A value that is missing keeps the field's current value; longer texts are
// cut to their field's size.
//
// QVVLinks in the web data directory holds the visited links
// (web/store/VisitedLinks.h).

#include <functional>
#include <map>
#include <memory>

#include "html/Ditherer.h"
#include "html/EngineSettings.h"
#include "html/TagStyles.h"
#include "html/WebImage.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Wnd.h"
#include "web/store/Bookmarks.h"
#include "web/store/HistoryTable.h"
#include "web/store/MapDiskCache.h"
#include "web/store/VisitedLinks.h"
#include "web/store/WebHelperTable.h"

class CBookmarksDlg;
class CDC;
struct CWebFont;

// The printing choices (Page Setup).
struct CWebPageSetup {
  int DateTimeFooter = 1;
  int DocumentTitleHeader = 1;
  int DocumentURLHeader = 0;
  int PageNumberFooter = 1;
  float BottomMargin = 0.5f;  // inches
  float LeftMargin = 0.5f;
  float RightMargin = 0.5f;
  float TopMargin = 0.5f;
};

// The face bits of a font key (bits 0-7): tested in this order, none of
// them meaning "MS Sans Serif".
enum WebFontFace : BYTE {
  WEB_FACE_PROPORTIONAL = 0x01,  // the user's ProportionalFont
  WEB_FACE_FIXED = 0x02,         // the user's FixedFont
  WEB_FACE_COURIER = 0x04,       // "Courier New"
};
static_assert(WEB_FACE_FIXED == TAG_STYLE_FIXED_FACE);

// Where credentials of the session belong. HTTP credentials are keyed by
// CWebRequest::GetCredentialsKey (scheme, host, port and realm), so they go
// only to the server that asked for them; FTP logins by user, ":" and host.
// The two never meet.
enum class CredentialSpace { Http, Ftp };

// The steps of Shutdown, in their order.
enum class WebShutdownStep {
  VisitedLinks,
  Bookmarks,
  ScreenFonts,
  TagStyles,
  InterfaceFont,
  Cursors,
  BuiltinImages,
  DitherTables,
  Cookies,
  History,
  HelperAssociations,
  DiskCache,  // only with EnableDiskCache 1
};

// What the web settings read of the screen when they first need it.
struct CWebScreenMetrics {
  int logPixelsY = 96;
  int logPixelsX = 96;
  int vScrollWidth = 16;   // a vertical scroll bar's width
  int hScrollHeight = 16;  // a horizontal scroll bar's height
  int width = 0;           // HORZRES
  int height = 0;          // VERTRES
  BOOL palette = FALSE;    // the display is palette-based
};

class CWebSettings : public CEngineSettings {
 public:
  // The point-size table's entries (HTML size indexes 0-8).
  static constexpr int kPointSizeCount = 9;

  // Sets the defaults; touches neither the screen nor any file.
  CWebSettings();
  // Frees what is left of the screen's objects; writes nothing.
  ~CWebSettings() override;
  CWebSettings(const CWebSettings&) = delete;
  CWebSettings& operator=(const CWebSettings&) = delete;

  // Start-up, after the main frame is shown: the data directory and every
  // profile setting, the cookies, the visited links, the cursors, the
  // bookmarks and the helper associations. After a Shutdown it starts a new
  // session from the defaults.
  void Load();
  // The end of the program: saves the visited links and the bookmarks,
  // frees the fonts, the tag styles, the interface font, cursors, built-in
  // images and dither tables, then saves the cookies, the history, the
  // helper associations and (with EnableDiskCache 1) the page cache index;
  // forgets the credentials. Each step is reported to onStep (tests). Only
  // the first call does anything.
  void Shutdown(const std::function<void(WebShutdownStep)>& onStep = {});
  // What the first web view loads: the built-in images, the page cache
  // index, the history and the cookies (each only once, and only while its
  // store is empty); registers the view's window class.
  void LoadViewStores();
  // Tells the user, once each, of a disk cache index or history that its
  // last load set aside as damaged.
  void TellSetAsideStores();

  // Forms and creates the web data directory: [Directories] Data's
  // directory + "WWW" unless set; when it cannot be made, "Cannot create WWW
  // directory." and the program directory instead. Hands it to the stores,
  // then reads every setting (ReadSettings).
  void GetDataDirectory();
  const CString& GetWebDataDirectory() const { return m_strDataDir; }
  // Sets the directory GetDataDirectory forms (tests; the stores move with
  // the next GetDataDirectory).
  void SetWebDataDirectory(const char* pszDir) { m_strDataDir = pszDir; }
  // Reads the sections in order: "Page Setup", "Appearance", "StartSearch",
  // "Color", "Font" (rebuilds the font tables), "Cache" (gives the cache
  // directory to the page cache).
  void ReadSettings();
  // Each writes every key of its section from the fields.
  void WritePageSetup();
  void WriteStartPages();
  void WriteAppearance();
  void WriteCache();  // also recomputes the disk cache limit
  void WriteFonts();
  void WriteColors();

  // Visited links: QVVLinks in the web data directory, read, written and
  // added to as web/store/VisitedLinks.h says.
  BOOL LoadVisitedLinks();
  BOOL SaveVisitedLinks();
  void AddVisitedLink(const char* pszUrl);

  // DEFAULT.BMK in the web data directory, when the list is empty.
  void LoadBookmarks();
  // The seven built-in images, once: each under its key when its bitmap
  // loads ("$$$_WEB_BROKEN_$$$" 207, "$$$_WEB_DIR_$$$" 214,
  // "$$$_WEB_FILE_$$$" 717, "$$$_WEB_SOUND_$$$" 718, "$$$_WEB_SEARCH_$$$" 719,
  // "$$$_WEB_IMAGE_$$$" 720, "$$$_WEB_BINARY_$$$" 721).
  void LoadBuiltinImages();
  // The built-in image of a key, or null.
  CResourceImage* FindBuiltinImage(const char* pszKey) const;
  // Registers "WebDocumentWindow" for the web view (byte-aligned, double
  // clicks, full redraw; arrow cursor, the window colour, icon 31234 or the
  // application's icon) while it is not registered.
  void RegisterViewClass();
  // (Re)makes the button shadow, face and highlight pens from the system
  // colours and records the face colour; the grey and light grey pens only
  // when missing.
  void CreatePens();
  // The link (123), no-drop (214), drop (159) and wait cursors, once.
  void LoadCursors();

  // The session's credentials (encoded as the request sends them); never
  // saved. Lookup answers FALSE, out untouched, without an entry.
  BOOL LookupCredentials(CredentialSpace space, const char* pszKey, CString& out) const;
  void SetCredentials(CredentialSpace space, const char* pszKey, const char* pszCredentials);
  void RemoveCredentials(CredentialSpace space, const char* pszKey);
  // The key of an FTP login: user, ":" and the host in lower case.
  static CString FtpCredentialsKey(const char* pszUser, const char* pszHost);

  // Fonts (font keys: face bits, points, flags; only the low 24 bits
  // count). The screen's fonts are measured on the screen; a printer's on
  // its own device context, with its own resolution.
  CWebFont* GetFont(CDC* pDC, DWORD dwKey) override;
  CWebFont* CreateScreenFont(DWORD dwKey);
  CWebFont* CreateFontForKey(CDC* pDC, DWORD dwKey);
  void FreeScreenFonts();
  void FreeDeviceFonts();
  // The point sizes from NormalFontPoints, and the small size.
  void RecomputePointSizes();
  // RecomputePointSizes, the standard screen fonts, the tag style map and
  // the cached metrics of the normal and small screen fonts.
  void BuildFontTables();
  BOOL ApplyStyle(WORD nToken, CFontStyleEntry& entry) override;
  int GetAveCharWidth(CDC* pDC) override;
  int GetLineHeight(CDC* pDC) override;
  BYTE GetPointSize(int nIndex) override;
  int GetSmallPointSize() const { return m_nSmallPointSize; }
  int GetScreenWidth() override;
  int GetScreenHeight() override;
  BOOL GetUnderlinedLinks() override { return m_bUnderlinedLinks != 0; }
  BOOL GetDocumentOverride() override { return m_bDocumentOverride != 0; }
  const CWebScreenMetrics& GetScreenMetrics();
  // The cached metrics of the normal screen font.
  int GetNormalAscent();  // line height less descent
  int GetNormalExternalLeading();
  int GetSmallLineHeight();

  // Drawing objects of the screen, made on first use.
  CFont* GetInterfaceFont();
  CPen* GetShadowPen();
  CPen* GetFacePen();
  CPen* GetGreyPen();
  CPen* GetLightGreyPen();
  CPen* GetHighlightPen();
  COLORREF GetButtonFaceColor();
  // The browser's palette on a palette display, else null.
  CPalette* GetPalette();
  CDitherer* GetDitherer() { return m_pDitherer.get(); }

  HCURSOR m_hLinkCursor = nullptr;
  HCURSOR m_hNoDropCursor = nullptr;
  HCURSOR m_hDropCursor = nullptr;
  HCURSOR m_hWaitCursor = nullptr;

  // 1 once "WebDocumentWindow" is registered.
  int m_bViewClassRegistered = 0;
  CMapDiskCache m_diskCache;
  CWebHelperTable m_helpers;
  CHistoryTable m_history;
  CStringArray m_visitedLinks;  // oldest first
  CBookmarkList m_bookmarks;
  // The modeless bookmarks window, made on first need; not owned here.
  CBookmarksDlg* m_pBookmarksDlg = nullptr;
  CWebPageSetup m_pageSetup;
  // A scratch text buffer shared by the web code.
  char m_szTextBuffer[2048] = {};

  int m_bUnderlinedLinks = 1;
  int m_bInlineImages = 1;
  int m_bLocationStatus = 1;
  int m_nHistoryExpiryDays = 60;
  int m_nHistoryExpiryType = 1;
  // 1: new windows open blank instead of at the home page. Static, so the
  // window code can scope it while it makes a window.
  static int m_bBlankPage;
  CString m_strHomePage;
  CString m_strSearchPage;
  COLORREF m_crLink = RGB(0, 0, 255);
  COLORREF m_crVisitedLink = RGB(128, 0, 128);
  COLORREF m_crText = RGB(0, 0, 0);
  COLORREF m_crBackground;  // the system window colour until read
  // 1: colours a document sets replace the user's.
  int m_bDocumentOverride = 1;
  CString m_strFixedFont = "Courier New";
  CString m_strProportionalFont = "Times New Roman";
  int m_nNormalFontPoints = 10;
  int m_nMaximumMemoryPages = 5;
  int m_nDiskCacheSize = 5000;         // kilobytes
  int m_nDiskCacheLimit = 5000 << 10;  // bytes
  int m_bEnableDiskCache = 1;
  int m_nModificationCheck = 0;
  CString m_strCacheDirectory;

 private:
  void EnsureScreen();
  void EnsureFontTables();
  void BuildTagStyles();
  std::unique_ptr<CWebFont> MakeFont(CDC* pMeasureDC, int nLogPixelsY, const char* pszFace, DWORD dwKey,
                                     int nHeavyWeight);
  BOOL IsDeviceContext(CDC* pDC) const;
  void ReadPageSetup();
  void ReadAppearance();
  void ReadStartPages();
  void ReadColors();
  void ReadFonts();
  void ReadCache();
  int ReadProfileInt(UINT nSection, UINT nKey, int nCurrent);
  CString ReadProfileString(UINT nSection, UINT nKey, const char* pszCurrent, int nBufferSize);
  void WriteProfileInt(UINT nSection, UINT nKey, int nValue);
  void WriteProfileString(UINT nSection, UINT nKey, const char* pszValue);
  CString VisitedLinksPath() const;
  void ReleaseScreenObjects();
  void StartNewSession();
  // Points the network layer's helper questions at this object's table
  // (net/WebHooks.h); Remove takes them back when they are this object's.
  void InstallWebHooks();
  void RemoveWebHooks();

  CString m_strDataDir;
  std::map<DWORD, std::unique_ptr<CWebFont>> m_screenFonts;
  std::map<DWORD, std::unique_ptr<CWebFont>> m_deviceFonts;
  std::map<WORD, const CTagStyle*> m_tagStyles;
  CMapStringToString m_httpCredentials;
  CMapStringToString m_ftpCredentials;
  BYTE m_pointSizes[kPointSizeCount] = {};
  int m_nSmallPointSize = 6;
  BOOL m_bPointSizesMade = FALSE;
  CWebScreenMetrics m_screen;
  BOOL m_bScreenRead = FALSE;
  // The normal screen font's metrics and the small font's line height.
  int m_nNormalLineHeight = 0;
  int m_nNormalAscent = 0;
  int m_nNormalExternalLeading = 0;
  int m_nNormalAveCharWidth = 0;
  int m_nSmallLineHeight = 0;
  BOOL m_bFontTablesBuilt = FALSE;
  CPalette m_palette;
  std::unique_ptr<CDitherer> m_pDitherer;
  std::map<CString, std::unique_ptr<CResourceImage>> m_builtinImages;
  CFont m_interfaceFont;
  CPen m_penShadow;
  CPen m_penFace;
  CPen m_penGrey;
  CPen m_penLightGrey;
  CPen m_penHighlight;
  COLORREF m_crButtonFace = 0;
  BOOL m_bCursorsLoaded = FALSE;
  BOOL m_bBuiltinImagesLoaded = FALSE;
  BOOL m_bViewStoresLoaded = FALSE;
  BOOL m_bShutDown = FALSE;
};

// The application's web settings.
extern CWebSettings g_WebSettings;
