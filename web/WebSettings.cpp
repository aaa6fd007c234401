/*
 * Keeps the browser's settings and the stores that go with them: it reads and writes the profile
 * sections, loads and saves the visited links, bookmarks, cookies, history, helpers and disk
 * cache, and builds screen objects such as pens, fonts and the palette on first use. Load settles
 * the data directory, reads every section and then loads the stores. LoadViewStores runs once per
 * session, and Shutdown saves and releases everything. If Load is called after a shutdown,
 * StartNewSession first puts everything back to its defaults. The network layer reaches the helper
 * table through hooks that only the installing object may remove, and m_bBlankPage is shared by
 * every instance.
 */
#include "web/WebSettings.h"

#include <cstdlib>
#include <utility>

#include "html/WebFont.h"
#include "net/Cookies.h"
#include "net/Url.h"
#include "net/WebColors.h"
#include "net/WebStoreFile.h"
#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowClass.h"
#include "shell/Globals.h"
#include "shell/ProviderConfig.h"
#include "web/DdeServer.h"
#include "web/WebStrings.h"
#include "web/store/VisitedLinks.h"

// The process-wide settings object.
CWebSettings g_WebSettings;
// A static member, so a value read or reset by one instance is seen by every instance.
int CWebSettings::m_bBlankPage = 0;

namespace {

// File names that are joined to the data directory by VisitedLinksPath, LoadBookmarks and
// ReadStartPages.
constexpr const char kVisitedLinksFile[] = "QVVLinks";
constexpr const char kBookmarksFile[] = "DEFAULT.BMK";
constexpr const char kStartPageFile[] = "pavlune.htm";
// RegisterViewClass looks up this class name first and registers it only if it is absent.
constexpr const char kViewClassName[] = "WebDocumentWindow";
// Resource ids of the view's icon and of the cursors loaded by LoadCursors.
constexpr UINT kViewIcon = 31234;
constexpr UINT kLinkCursor = 123;
constexpr UINT kNoDropCursor = 214;
constexpr UINT kDropCursor = 159;
// Not a colour: the background is the system window colour until read.
constexpr COLORREF kNoBackground = 0xFFFFFFFF;

// Read buffer sizes, the terminating zero included.
constexpr int kMarginBuffer = 32;
constexpr int kColorBuffer = 32;
constexpr int kFaceBuffer = 256;
constexpr int kPageBuffer = 1024;
// The preferences take 255 characters, each up to four bytes.
constexpr int kDirectoryBuffer = 255 * 4 + 1;

// One built-in image: the key that FindBuiltinImage looks up and the bitmap resource stored under
// it.
struct BuiltinImage {
  const char* key;
  UINT bitmap;
};
// A bitmap that fails to load leaves its key out of the map, so FindBuiltinImage returns null for
// that key.
constexpr BuiltinImage kBuiltinImages[] = {
    {"$$$_WEB_BROKEN_$$$", 207}, {"$$$_WEB_DIR_$$$", 214},    {"$$$_WEB_FILE_$$$", 717},
    {"$$$_WEB_SOUND_$$$", 718},  {"$$$_WEB_SEARCH_$$$", 719}, {"$$$_WEB_IMAGE_$$$", 720},
    {"$$$_WEB_BINARY_$$$", 721},
};

CString FormatInt(int n) {
  CString text;
  text.Format("%d", n);
  return text;
}

// Two decimals, so 1 gives "1.00". Because this text is the read default, a missing key still
// rounds the margin: 0.333 is read back as 0.33.
CString FormatMargin(float f) {
  CString text;
  text.Format("%1.2f", static_cast<double>(f));
  return text;
}

// Uses the text form that ParseRgbText reads back in ReadColors, so a missing key leaves the
// colour unchanged.
CString FormatColor(COLORREF colour) {
  CString text;
  FormatRgbText(colour, text);
  return text;
}

// The settings whose helper table the network layer asks (net/WebHooks.h).
const CWebSettings* g_pHooksOwner = nullptr;

}  // namespace

// The background starts as the non-colour, so ReadColors and WriteColors replace it with the
// system window colour. The disk cache is handed this object's enable, limit and
// modification-check fields.
CWebSettings::CWebSettings() : m_crBackground(kNoBackground) {
  m_diskCache.BindSettings(m_bEnableDiskCache, m_nDiskCacheLimit, m_nModificationCheck);
}

// Each global is cleared only if it still points at this object, so destroying a temporary
// instance leaves the live one's hooks and engine settings in place.
CWebSettings::~CWebSettings() {
  if (GetEngineSettings() == this) SetEngineSettings(nullptr);
  RemoveWebHooks();
  ReleaseScreenObjects();
}

// Two of the three callbacks capture this object and ask its helper table. The object must remove
// them before it dies, which the destructor and Shutdown do. g_pHooksOwner records which instance
// installed them.
void CWebSettings::InstallWebHooks() {
  CWebHooks hooks;
  hooks.isViewerType = [](const char* type) { return g_DdeServer.FindViewer(type) != nullptr; };
  hooks.lookupHelper = [this](const char* type, CWebHelperInfo* pInfo) {
    return m_helpers.GetHelperInfo(type, pInfo);
  };
  hooks.findMimeForExtension = [this](const char* ext, CString& type) {
    return m_helpers.FindMimeForExtension(ext, type);
  };
  SetWebHooks(std::move(hooks));
  g_pHooksOwner = this;
}

// Only the instance that installed the hooks replaces them with empty ones. A call from any other
// instance does nothing.
void CWebSettings::RemoveWebHooks() {
  if (g_pHooksOwner != this) return;
  SetWebHooks({});
  g_pHooksOwner = nullptr;
}

// Start-up and shutdown -------------------------------------------------------

void CWebSettings::Load() {
  // A shut-down session is reset first. The data directory and settings must be in place before
  // the stores that use the directory load, and the hooks come last, after the helpers are loaded.
  if (m_bShutDown) StartNewSession();
  GetDataDirectory();
  GetCookieStore().Load();
  LoadVisitedLinks();
  LoadCursors();
  LoadBookmarks();
  m_helpers.Load();
  InstallWebHooks();
}

void CWebSettings::StartNewSession() {
  // Settings and what was derived from the last session's directories go
  // back to their defaults; the stores were written and start empty.
  const CWebSettings fresh;
  // fresh is a default-constructed instance that supplies the defaults. When it goes out of scope,
  // its destructor leaves the hooks and engine settings alone, since neither points at it.
  m_pageSetup = fresh.m_pageSetup;
  m_bUnderlinedLinks = fresh.m_bUnderlinedLinks;
  m_bInlineImages = fresh.m_bInlineImages;
  m_bLocationStatus = fresh.m_bLocationStatus;
  m_nHistoryExpiryDays = fresh.m_nHistoryExpiryDays;
  m_nHistoryExpiryType = fresh.m_nHistoryExpiryType;
  // Static, so this clears the flag for every instance.
  m_bBlankPage = 0;
  // Emptied so that ReadStartPages builds them again from the new data directory and the provider
  // file.
  m_strHomePage.Empty();
  m_strSearchPage.Empty();
  m_crLink = fresh.m_crLink;
  m_crVisitedLink = fresh.m_crVisitedLink;
  m_crText = fresh.m_crText;
  m_crBackground = fresh.m_crBackground;
  m_bDocumentOverride = fresh.m_bDocumentOverride;
  m_strFixedFont = fresh.m_strFixedFont;
  m_strProportionalFont = fresh.m_strProportionalFont;
  m_nNormalFontPoints = fresh.m_nNormalFontPoints;
  m_nMaximumMemoryPages = fresh.m_nMaximumMemoryPages;
  m_nDiskCacheSize = fresh.m_nDiskCacheSize;
  m_nDiskCacheLimit = fresh.m_nDiskCacheLimit;
  m_bEnableDiskCache = fresh.m_bEnableDiskCache;
  m_nModificationCheck = fresh.m_nModificationCheck;
  // Emptied so that GetDataDirectory and ReadCache derive them again.
  m_strCacheDirectory.Empty();
  m_strDataDir.Empty();
  m_visitedLinks.RemoveAll();
  m_diskCache.RemoveAll();
  m_history.RemoveAll();
  m_helpers.RemoveAll();
  // Cleared last, so Shutdown will run again at the end of the new session.
  m_bShutDown = FALSE;
}

// Runs once per session. Shutdown clears the flag, so the next session loads the stores again.
void CWebSettings::LoadViewStores() {
  if (m_bViewStoresLoaded) return;
  m_bViewStoresLoaded = TRUE;
  LoadBuiltinImages();
  m_diskCache.Load();
  m_history.Load(m_nHistoryExpiryType, m_nHistoryExpiryDays);
  GetCookieStore().Load();
  // A failed registration leaves the flag clear, so the next call tries again.
  if (!m_bViewClassRegistered) RegisterViewClass();
  TellSetAsideStores();
}

// Shows one warning per store whose TakeSetAside result is not empty. That result is formatted
// into the store's message string.
void CWebSettings::TellSetAsideStores() {
  const std::pair<UINT, CString> asides[] = {
      {IDS_DISK_CACHE_INDEX_DAMAGED, m_diskCache.TakeSetAside()},
      {IDS_HISTORY_FILE_DAMAGED, m_history.TakeSetAside()},
  };
  for (const auto& [nId, aside] : asides) {
    if (aside.IsEmpty()) continue;
    CString text;
    text.Format(AfxLoadString(nId).c_str(), aside.c_str());
    AfxShowMessageBox(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION, nId);
  }
}

// A second call does nothing until StartNewSession clears m_bShutDown. onStep may be empty, and
// each step is reported after its work is done.
void CWebSettings::Shutdown(const std::function<void(WebShutdownStep)>& onStep) {
  if (m_bShutDown) return;
  m_bShutDown = TRUE;
  auto note = [&](WebShutdownStep step) {
    if (onStep) onStep(step);
  };
  SaveVisitedLinks();
  note(WebShutdownStep::VisitedLinks);
  m_bookmarks.Save();
  note(WebShutdownStep::Bookmarks);
  FreeScreenFonts();
  FreeDeviceFonts();
  note(WebShutdownStep::ScreenFonts);
  m_tagStyles.clear();
  note(WebShutdownStep::TagStyles);
  m_interfaceFont.DeleteObject();
  note(WebShutdownStep::InterfaceFont);
  // Cursor handles are shared for the life of the process; only ours go.
  m_hLinkCursor = m_hNoDropCursor = m_hDropCursor = m_hWaitCursor = nullptr;
  m_bCursorsLoaded = FALSE;
  note(WebShutdownStep::Cursors);
  m_builtinImages.clear();
  m_bBuiltinImagesLoaded = FALSE;
  note(WebShutdownStep::BuiltinImages);
  m_pDitherer.reset();
  note(WebShutdownStep::DitherTables);
  // Also clears m_bFontTablesBuilt and m_bScreenRead, so the next access to the screen rebuilds
  // them.
  ReleaseScreenObjects();
  GetCookieStore().Save();
  note(WebShutdownStep::Cookies);
  m_history.Save();
  note(WebShutdownStep::History);
  m_helpers.Save();
  note(WebShutdownStep::HelperAssociations);
  // Only the exact value 1 counts here: any other non-zero flag skips both the save and its step.
  if (m_bEnableDiskCache == 1) {
    m_diskCache.Save();
    note(WebShutdownStep::DiskCache);
  }
  // Credentials are only kept in memory and are dropped at shutdown, not saved.
  m_httpCredentials.RemoveAll();
  m_ftpCredentials.RemoveAll();
  m_bViewStoresLoaded = FALSE;
  RemoveWebHooks();
  if (GetEngineSettings() == this) SetEngineSettings(nullptr);
}

// Called by both the destructor and Shutdown. Clearing the two flags makes EnsureScreen and the
// font tables start over.
void CWebSettings::ReleaseScreenObjects() {
  m_screenFonts.clear();
  m_deviceFonts.clear();
  m_builtinImages.clear();
  m_pDitherer.reset();
  m_interfaceFont.DeleteObject();
  m_penShadow.DeleteObject();
  m_penFace.DeleteObject();
  m_penGrey.DeleteObject();
  m_penLightGrey.DeleteObject();
  m_penHighlight.DeleteObject();
  m_palette.DeleteObject();
  m_bFontTablesBuilt = FALSE;
  m_bScreenRead = FALSE;
}

// The data directory and the profile settings ------------------------------

void CWebSettings::GetDataDirectory() {
  // g_DataDir is appended to directly, with no separator added.
  if (m_strDataDir.IsEmpty()) m_strDataDir = g_DataDir + "WWW";
  if (!AfxDirectoryExists(m_strDataDir) && !AfxCreateDirectory(m_strDataDir)) {
    AfxMessageBox(IDS_CANNOT_CREATE_WWW_DIR, MB_OK | MB_ICONEXCLAMATION);
    // The program's own directory, without its closing separator.
    m_strDataDir = g_ExeDir;
    // Trims trailing separators but keeps a lone "/": "/opt/app//" becomes "/opt/app" and "/"
    // stays "/".
    while (m_strDataDir.GetLength() > 1 && m_strDataDir.Right(1) == "/")
      m_strDataDir = m_strDataDir.Left(m_strDataDir.GetLength() - 1);
  }
  // The stores are given the directory before ReadSettings, and ReadCache then defaults the cache
  // directory to it.
  m_helpers.SetDirectory(m_strDataDir);
  m_history.SetDirectory(m_strDataDir);
  GetCookieStore().SetDirectory(m_strDataDir);
  ReadSettings();
}

// ReadStartPages and ReadCache both depend on m_strDataDir, which GetDataDirectory has already
// set.
void CWebSettings::ReadSettings() {
  ReadPageSetup();
  ReadAppearance();
  ReadStartPages();
  ReadColors();
  ReadFonts();
  ReadCache();
}

// The current value is passed as the default, so a missing key leaves the field unchanged. The
// section and key names come from the string table.
int CWebSettings::ReadProfileInt(UINT nSection, UINT nKey, int nCurrent) {
  return static_cast<int>(
      GetPrivateProfileInt(AfxLoadString(nSection), AfxLoadString(nKey), nCurrent, g_ProfileFile));
}

// nBufferSize includes the terminating zero, so longer values are truncated. Building the CString
// from c_str stops at the first zero and drops the unused part of the buffer.
CString CWebSettings::ReadProfileString(UINT nSection, UINT nKey, const char* pszCurrent, int nBufferSize) {
  std::string buffer(static_cast<size_t>(nBufferSize), '\0');
  GetPrivateProfileString(AfxLoadString(nSection), AfxLoadString(nKey), pszCurrent, buffer.data(),
                          static_cast<DWORD>(nBufferSize), g_ProfileFile);
  return CString(buffer.c_str());
}

void CWebSettings::WriteProfileInt(UINT nSection, UINT nKey, int nValue) {
  WriteProfileString(nSection, nKey, FormatInt(nValue));
}

void CWebSettings::WriteProfileString(UINT nSection, UINT nKey, const char* pszValue) {
  WritePrivateProfileString(AfxLoadString(nSection), AfxLoadString(nKey), pszValue, g_ProfileFile);
}

// Each current field is the default for its key. Margin text that is not a number makes atof
// return 0.
void CWebSettings::ReadPageSetup() {
  constexpr UINT s = IDS_WEB_SECTION_PAGE_SETUP;
  CWebPageSetup& p = m_pageSetup;
  p.DateTimeFooter = ReadProfileInt(s, IDS_WEB_KEY_DATE_TIME_FOOTER, p.DateTimeFooter);
  p.DocumentTitleHeader = ReadProfileInt(s, IDS_WEB_KEY_DOCUMENT_TITLE_HEADER, p.DocumentTitleHeader);
  p.DocumentURLHeader = ReadProfileInt(s, IDS_WEB_KEY_DOCUMENT_URL_HEADER, p.DocumentURLHeader);
  p.PageNumberFooter = ReadProfileInt(s, IDS_WEB_KEY_PAGE_NUMBER_FOOTER, p.PageNumberFooter);
  const struct {
    UINT key;
    float* field;
  } margins[] = {{IDS_WEB_KEY_BOTTOM_MARGIN, &p.BottomMargin},
                 {IDS_WEB_KEY_LEFT_MARGIN, &p.LeftMargin},
                 {IDS_WEB_KEY_RIGHT_MARGIN, &p.RightMargin},
                 {IDS_WEB_KEY_TOP_MARGIN, &p.TopMargin}};
  for (const auto& m : margins)
    *m.field =
        static_cast<float>(std::atof(ReadProfileString(s, m.key, FormatMargin(*m.field), kMarginBuffer)));
}

void CWebSettings::WritePageSetup() {
  constexpr UINT s = IDS_WEB_SECTION_PAGE_SETUP;
  const CWebPageSetup& p = m_pageSetup;
  WriteProfileInt(s, IDS_WEB_KEY_DATE_TIME_FOOTER, p.DateTimeFooter);
  WriteProfileInt(s, IDS_WEB_KEY_DOCUMENT_TITLE_HEADER, p.DocumentTitleHeader);
  WriteProfileInt(s, IDS_WEB_KEY_DOCUMENT_URL_HEADER, p.DocumentURLHeader);
  WriteProfileInt(s, IDS_WEB_KEY_PAGE_NUMBER_FOOTER, p.PageNumberFooter);
  WriteProfileString(s, IDS_WEB_KEY_BOTTOM_MARGIN, FormatMargin(p.BottomMargin));
  WriteProfileString(s, IDS_WEB_KEY_LEFT_MARGIN, FormatMargin(p.LeftMargin));
  WriteProfileString(s, IDS_WEB_KEY_RIGHT_MARGIN, FormatMargin(p.RightMargin));
  WriteProfileString(s, IDS_WEB_KEY_TOP_MARGIN, FormatMargin(p.TopMargin));
}

void CWebSettings::ReadAppearance() {
  constexpr UINT s = IDS_WEB_SECTION_APPEARANCE;
  m_bUnderlinedLinks = ReadProfileInt(s, IDS_WEB_KEY_UNDERLINED_LINKS, m_bUnderlinedLinks);
  m_bLocationStatus = ReadProfileInt(s, IDS_WEB_KEY_LOCATION_STATUS, m_bLocationStatus);
  m_bInlineImages = ReadProfileInt(s, IDS_WEB_KEY_INLINE_IMAGES, m_bInlineImages);
  m_nHistoryExpiryType = ReadProfileInt(s, IDS_WEB_KEY_HISTORY_EXPIRY_TYPE, m_nHistoryExpiryType);
  // Only values above 1 are clamped, so 3 becomes 1; negative values are kept as read.
  if (m_nHistoryExpiryType > 1) m_nHistoryExpiryType = 1;
  m_nHistoryExpiryDays = ReadProfileInt(s, IDS_WEB_KEY_HISTORY_EXPIRY_DAYS, m_nHistoryExpiryDays);
}

void CWebSettings::WriteAppearance() {
  constexpr UINT s = IDS_WEB_SECTION_APPEARANCE;
  WriteProfileInt(s, IDS_WEB_KEY_UNDERLINED_LINKS, m_bUnderlinedLinks);
  WriteProfileInt(s, IDS_WEB_KEY_LOCATION_STATUS, m_bLocationStatus);
  WriteProfileInt(s, IDS_WEB_KEY_INLINE_IMAGES, m_bInlineImages);
  WriteProfileInt(s, IDS_WEB_KEY_HISTORY_EXPIRY_TYPE, m_nHistoryExpiryType);
  WriteProfileInt(s, IDS_WEB_KEY_HISTORY_EXPIRY_DAYS, m_nHistoryExpiryDays);
}

void CWebSettings::ReadStartPages() {
  constexpr UINT s = IDS_WEB_SECTION_START_SEARCH;
  if (m_strHomePage.IsEmpty()) {
    // A local start page: file://localhost followed by the absolute path,
    // escaped so that a folder named with "%41" or "#" is read as named.
    m_strHomePage = "file://localhost";
    // Makes sure a slash follows the host even when the data directory does not start with one.
    if (m_strDataDir.Left(1) != "/") m_strHomePage += "/";
    m_strHomePage += FilePathToUrlPath(AfxPathJoin(m_strDataDir, kStartPageFile));
  }
  if (m_strSearchPage.IsEmpty()) {
    CString providerFile = g_ExeDir + g_ProviderFileName;
    // The search page defaults to the value in the provider file in the program's directory,
    // falling back to kDefaultSearchPage.
    m_strSearchPage = ReadProviderValue(ReadProviderCountry(providerFile, 128), "SearchPage",
                                        kDefaultSearchPage, kPageBuffer - 1, providerFile);
  }
  // The profile values override the defaults derived above, so the derived pages are used only
  // when their keys are missing.
  m_bBlankPage = ReadProfileInt(s, IDS_WEB_KEY_BLANK_PAGE, m_bBlankPage);
  m_strHomePage = ReadProfileString(s, IDS_WEB_KEY_HOME_PAGE, m_strHomePage, kPageBuffer);
  m_strSearchPage = ReadProfileString(s, IDS_WEB_KEY_SEARCH_PAGE, m_strSearchPage, kPageBuffer);
}

void CWebSettings::WriteStartPages() {
  constexpr UINT s = IDS_WEB_SECTION_START_SEARCH;
  WriteProfileInt(s, IDS_WEB_KEY_BLANK_PAGE, m_bBlankPage);
  WriteProfileString(s, IDS_WEB_KEY_HOME_PAGE, m_strHomePage);
  WriteProfileString(s, IDS_WEB_KEY_SEARCH_PAGE, m_strSearchPage);
}

void CWebSettings::ReadColors() {
  constexpr UINT s = IDS_WEB_SECTION_COLOR;
  // Masked to 24 bits before it is formatted as the default, so the non-colour value is never
  // parsed or stored.
  if (m_crBackground == kNoBackground) m_crBackground = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
  m_crLink = ParseRgbText(ReadProfileString(s, IDS_WEB_KEY_LINK_COLOR, FormatColor(m_crLink), kColorBuffer));
  m_crVisitedLink =
      ParseRgbText(ReadProfileString(s, IDS_WEB_KEY_VLINK_COLOR, FormatColor(m_crVisitedLink), kColorBuffer));
  m_crText = ParseRgbText(ReadProfileString(s, IDS_WEB_KEY_TEXT_COLOR, FormatColor(m_crText), kColorBuffer));
  m_crBackground =
      ParseRgbText(ReadProfileString(s, IDS_WEB_KEY_BG_COLOR, FormatColor(m_crBackground), kColorBuffer));
  m_bDocumentOverride = ReadProfileInt(s, IDS_WEB_KEY_DOCUMENT_OVERRIDE, m_bDocumentOverride);
}

void CWebSettings::WriteColors() {
  constexpr UINT s = IDS_WEB_SECTION_COLOR;
  // Resolves the non-colour here as well, so it is never written to the profile.
  if (m_crBackground == kNoBackground) m_crBackground = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
  WriteProfileString(s, IDS_WEB_KEY_LINK_COLOR, FormatColor(m_crLink));
  WriteProfileString(s, IDS_WEB_KEY_VLINK_COLOR, FormatColor(m_crVisitedLink));
  WriteProfileString(s, IDS_WEB_KEY_TEXT_COLOR, FormatColor(m_crText));
  WriteProfileString(s, IDS_WEB_KEY_BG_COLOR, FormatColor(m_crBackground));
  WriteProfileInt(s, IDS_WEB_KEY_DOCUMENT_OVERRIDE, m_bDocumentOverride);
}

void CWebSettings::ReadFonts() {
  constexpr UINT s = IDS_WEB_SECTION_FONT;
  m_strProportionalFont =
      ReadProfileString(s, IDS_WEB_KEY_PROPORTIONAL_FONT, m_strProportionalFont, kFaceBuffer);
  m_strFixedFont = ReadProfileString(s, IDS_WEB_KEY_FIXED_FONT, m_strFixedFont, kFaceBuffer);
  m_nNormalFontPoints = ReadProfileInt(s, IDS_WEB_KEY_NORMAL_FONT_POINTS, m_nNormalFontPoints);
  // The font tables are rebuilt only after the faces and point size are read.
  BuildFontTables();
}

void CWebSettings::WriteFonts() {
  constexpr UINT s = IDS_WEB_SECTION_FONT;
  WriteProfileString(s, IDS_WEB_KEY_PROPORTIONAL_FONT, m_strProportionalFont);
  WriteProfileString(s, IDS_WEB_KEY_FIXED_FONT, m_strFixedFont);
  WriteProfileInt(s, IDS_WEB_KEY_NORMAL_FONT_POINTS, m_nNormalFontPoints);
}

void CWebSettings::ReadCache() {
  constexpr UINT s = IDS_WEB_SECTION_CACHE;
  // The data directory is the default that a profile key can replace.
  if (m_strCacheDirectory.IsEmpty()) m_strCacheDirectory = m_strDataDir;
  m_bEnableDiskCache = ReadProfileInt(s, IDS_WEB_KEY_ENABLE_DISK_CACHE, m_bEnableDiskCache);
  m_nMaximumMemoryPages = ReadProfileInt(s, IDS_WEB_KEY_MAXIMUM_MEMORY_PAGES, m_nMaximumMemoryPages);
  m_nDiskCacheSize = ReadProfileInt(s, IDS_WEB_KEY_DISK_CACHE_SIZE, m_nDiskCacheSize);
  // Size times 1024, shifted as unsigned and cast back: 5000 gives 5,120,000.
  m_nDiskCacheLimit = static_cast<int>(static_cast<unsigned>(m_nDiskCacheSize) << 10);
  m_nModificationCheck = ReadProfileInt(s, IDS_WEB_KEY_MODIFICATION_CHECK, m_nModificationCheck);
  m_strCacheDirectory =
      ReadProfileString(s, IDS_WEB_KEY_CACHE_DIRECTORY, m_strCacheDirectory, kDirectoryBuffer);
  m_diskCache.SetDirectory(m_strCacheDirectory);
}

void CWebSettings::WriteCache() {
  constexpr UINT s = IDS_WEB_SECTION_CACHE;
  // Recomputes the limit from the size so the two agree before anything is written.
  m_nDiskCacheLimit = static_cast<int>(static_cast<unsigned>(m_nDiskCacheSize) << 10);
  WriteProfileInt(s, IDS_WEB_KEY_ENABLE_DISK_CACHE, m_bEnableDiskCache);
  WriteProfileInt(s, IDS_WEB_KEY_MAXIMUM_MEMORY_PAGES, m_nMaximumMemoryPages);
  WriteProfileInt(s, IDS_WEB_KEY_DISK_CACHE_SIZE, m_nDiskCacheSize);
  WriteProfileInt(s, IDS_WEB_KEY_MODIFICATION_CHECK, m_nModificationCheck);
  WriteProfileString(s, IDS_WEB_KEY_CACHE_DIRECTORY, m_strCacheDirectory);
}

// Visited links and bookmarks ---------------------------------------------

CString CWebSettings::VisitedLinksPath() const { return AfxPathJoin(m_strDataDir, kVisitedLinksFile); }

BOOL CWebSettings::LoadVisitedLinks() { return ::LoadVisitedLinks(VisitedLinksPath(), m_visitedLinks); }

BOOL CWebSettings::SaveVisitedLinks() { return ::SaveVisitedLinks(VisitedLinksPath(), m_visitedLinks); }

void CWebSettings::AddVisitedLink(const char* pszUrl) { ::AddVisitedLink(m_visitedLinks, pszUrl); }

void CWebSettings::LoadBookmarks() {
  // Loads only when empty, so calling Load again keeps bookmarks already in memory.
  if (m_bookmarks.IsEmpty()) m_bookmarks.Load(AfxPathJoin(m_strDataDir, kBookmarksFile));
}

// Built-in images, the view's class, pens, cursors -------------------------

void CWebSettings::LoadBuiltinImages() {
  // The flag is set before the loop, so a bitmap that fails is not retried until Shutdown clears
  // the flag.
  if (m_bBuiltinImagesLoaded) return;
  m_bBuiltinImagesLoaded = TRUE;
  for (const BuiltinImage& b : kBuiltinImages) {
    auto pImage = std::make_unique<CResourceImage>(b.bitmap);
    if (pImage->Load())
      m_builtinImages[b.key] = std::move(pImage);
    else
      TRACE("web settings: bitmap %u of %s is missing\n", b.bitmap, b.key);
  }
}

CResourceImage* CWebSettings::FindBuiltinImage(const char* pszKey) const {
  // A null key is looked up as the empty string.
  auto it = m_builtinImages.find(CString(pszKey ? pszKey : ""));
  return it == m_builtinImages.end() ? nullptr : it->second.get();
}

void CWebSettings::RegisterViewClass() {
  WNDCLASS wc{};
  // If the class already exists in this instance, it is only marked as registered.
  if (GetClassInfo(AfxGetInstanceHandle(), kViewClassName, &wc)) {
    m_bViewClassRegistered = 1;
    return;
  }
  wc.style = CS_BYTEALIGNWINDOW | CS_BYTEALIGNCLIENT | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  // COLOR_WINDOW + 1 is the Win32 form of a system-colour brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kViewIcon));
  // Falls back to the stock application icon when the resource icon is missing.
  if (!wc.hIcon) wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
  wc.lpszClassName = kViewClassName;
  if (RegisterClass(&wc)) m_bViewClassRegistered = 1;
}

// The pens taken from system colours are rebuilt on every call, and the button face colour is
// cached alongside them. The two fixed grey pens are created only once.
void CWebSettings::CreatePens() {
  m_penShadow.DeleteObject();
  m_penShadow.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  m_penFace.DeleteObject();
  m_crButtonFace = GetSysColor(COLOR_BTNFACE);
  m_penFace.CreatePen(PS_SOLID, 1, m_crButtonFace);
  m_penHighlight.DeleteObject();
  m_penHighlight.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  if (!m_penGrey.GetSafeHandle()) m_penGrey.CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  if (!m_penLightGrey.GetSafeHandle()) m_penLightGrey.CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
}

// Runs once until Shutdown clears the flag. The wait cursor is the system one, not a resource.
void CWebSettings::LoadCursors() {
  if (m_bCursorsLoaded) return;
  m_bCursorsLoaded = TRUE;
  m_hLinkCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kLinkCursor));
  m_hNoDropCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kNoDropCursor));
  m_hDropCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kDropCursor));
  m_hWaitCursor = ::LoadCursor(nullptr, IDC_WAIT);
}

// The screen -------------------------------------------------------------------

void CWebSettings::EnsureScreen() {
  // The flag is set first, so this runs once per session. If the screen context cannot be made,
  // the metrics keep their old values, but the scroll sizes, font and pens are still set up.
  if (m_bScreenRead) return;
  m_bScreenRead = TRUE;
  CDC screen;
  if (screen.Attach(CreateScreenIC())) {
    m_screen.logPixelsY = screen.GetDeviceCaps(LOGPIXELSY);
    m_screen.logPixelsX = screen.GetDeviceCaps(LOGPIXELSX);
    m_screen.width = screen.GetDeviceCaps(HORZRES);
    m_screen.height = screen.GetDeviceCaps(VERTRES);
    m_screen.palette = (screen.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    screen.DeleteDC();
  }
  m_screen.vScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  m_screen.hScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  // CreatePointFont takes tenths of a point, so 80 means 8 points.
  m_interfaceFont.CreatePointFont(80, "MS Sans Serif");
  CreatePens();
  // The palette and the dithering tables exist only on palette screens.
  if (m_screen.palette) {
    CreateWebPalette(&m_palette);
    m_pDitherer = std::make_unique<CDitherer>();
    m_pDitherer->InitTables();
  }
}

const CWebScreenMetrics& CWebSettings::GetScreenMetrics() {
  EnsureScreen();
  return m_screen;
}

// Each accessor calls EnsureScreen first, so any of them may be the first to build the screen
// objects.
int CWebSettings::GetScreenWidth() { return GetScreenMetrics().width; }

int CWebSettings::GetScreenHeight() { return GetScreenMetrics().height; }

CFont* CWebSettings::GetInterfaceFont() {
  EnsureScreen();
  return &m_interfaceFont;
}

CPen* CWebSettings::GetShadowPen() {
  EnsureScreen();
  return &m_penShadow;
}

CPen* CWebSettings::GetFacePen() {
  EnsureScreen();
  return &m_penFace;
}

CPen* CWebSettings::GetGreyPen() {
  EnsureScreen();
  return &m_penGrey;
}

CPen* CWebSettings::GetLightGreyPen() {
  EnsureScreen();
  return &m_penLightGrey;
}

CPen* CWebSettings::GetHighlightPen() {
  EnsureScreen();
  return &m_penHighlight;
}

COLORREF CWebSettings::GetButtonFaceColor() {
  EnsureScreen();
  return m_crButtonFace;
}

CPalette* CWebSettings::GetPalette() {
  EnsureScreen();
  // Returns null on screens without a palette, where no palette was ever created.
  return m_palette.GetSafeHandle() ? &m_palette : nullptr;
}

// Credentials ------------------------------------------------------------------

BOOL CWebSettings::LookupCredentials(CredentialSpace space, const char* pszKey, CString& out) const {
  if (!pszKey) return FALSE;
  // Any space other than Ftp uses the HTTP map.
  const CMapStringToString& map = space == CredentialSpace::Ftp ? m_ftpCredentials : m_httpCredentials;
  CString value;
  // On a miss, out is left untouched.
  if (!map.Lookup(pszKey, value)) return FALSE;
  out = value;
  return TRUE;
}

void CWebSettings::SetCredentials(CredentialSpace space, const char* pszKey, const char* pszCredentials) {
  if (!pszKey) return;
  CMapStringToString& map = space == CredentialSpace::Ftp ? m_ftpCredentials : m_httpCredentials;
  // A null value is stored as an empty string, and an existing key is overwritten.
  map.SetAt(pszKey, pszCredentials ? pszCredentials : "");
}

void CWebSettings::RemoveCredentials(CredentialSpace space, const char* pszKey) {
  if (!pszKey) return;
  CMapStringToString& map = space == CredentialSpace::Ftp ? m_ftpCredentials : m_httpCredentials;
  map.RemoveKey(pszKey);
}

// Only the host is lowercased: ("Bob", "Files.Host") gives "Bob:files.host". Null parts become
// empty, so two nulls give ":".
CString CWebSettings::FtpCredentialsKey(const char* pszUser, const char* pszHost) {
  CString host = pszHost ? pszHost : "";
  host.MakeLower();
  return CString(pszUser ? pszUser : "") + ":" + host;
}
