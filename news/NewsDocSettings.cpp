// Members of CNewsDoc: its life cycle and its settings: [News] in the profile
// file and the signature file QVSIGN in the news directory, and the News
// Preferences command that edits them.

#include <algorithm>
#include <cstdio>
#include <string>

#include "news/NewsDoc.h"
#include "news/NewsPreferences.h"
#include "news/NewsText.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/MessageBox.h"
#include "shell/ColorText.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

// Moves the news settings between the profile's [News] section and the document's members.
// ReadSettings fills them when a new document opens, once the news directory exists, and
// WriteSettings stores them all when the document closes. Colours are kept as "r,g,b" strings.
// Their defaults come from system colours and the high-contrast state, and that state is stored
// too, so a change of it since the last close swaps the stored colours for defaults. The
// preferences command copies the members into a property sheet's pages. On OK it copies them back,
// sends each view hint whose settings changed, and rewrites the signature file at once when it
// changed.
BEGIN_MESSAGE_MAP(CNewsDoc, CDocument)
ON_COMMAND(ID_NEWS_PREFERENCES, OnNewsPreferences)
END_MESSAGE_MAP()

namespace {

constexpr const char* kSection = "News";
constexpr const char* kSignatureFile = "QVSIGN";

// The [News] key of each colour, in the document's order.
constexpr const char* kColorKeys[CNewsDoc::colorCount] = {"BodyColor", "QuoteColor", "HeaderReadColor",
                                                          "HeaderUnreadColor", "NewsgroupColor"};

// Reads an integer from the [News] section of the shared profile file, giving nDefault when the
// key is absent.
int ReadInt(const char* pszKey, int nDefault) {
  return static_cast<int>(GetPrivateProfileInt(kSection, pszKey, nDefault, g_ProfileFile));
}

// Formats the red, green and blue bytes with the caller's three-field format, e.g. "0,128,0";
// SetDefaultColors builds the same form for ColorFromString.
CString FormatColor(COLORREF color, const char* pszFormat) {
  CString text;
  text.Format(pszFormat, static_cast<unsigned>(GetRValue(color)), static_cast<unsigned>(GetGValue(color)),
              static_cast<unsigned>(GetBValue(color)));
  return text;
}

// Vertical pixels per inch of the screen, for turning point sizes into font heights; 96 when no
// information context can be made or it reports zero or less.
int ScreenPixelsPerInch() {
  HDC hdc = CreateScreenIC();
  int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 0;
  if (hdc) DeleteDC(hdc);
  return dpi > 0 ? dpi : 96;
}

// The signature as the page shows it and as the file holds it can differ in
// their line ends only.
CString WithLfLineEnds(const CString& text) {
  CString out = text;
  // Example: "a\r\nb" becomes "a\nb", so a signature that differs from the file only in CRLF
  // against LF counts as unchanged.
  out.Replace("\r\n", "\n");
  return out;
}

}  // namespace

// Every other LOGFONT field is zeroed first and the character set is fixed to ANSI. The face name
// is cut to LF_FACESIZE - 1 characters, so snprintf always has room for the terminating NUL.
void CNewsFont::ToLogFont(LOGFONT& lf) const {
  lf = LOGFONT{};
  lf.lfHeight = nHeight;
  lf.lfWeight = nWeight;
  lf.lfItalic = bItalic ? 1 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  CString face = strFace.Left(LF_FACESIZE - 1);
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
}

// Document --------------------------------------------------------------------------

BOOL CNewsDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle(AfxLoadString(IDS_NEWS_TITLE));
  // The news directory is made on demand. When it is missing and cannot be made, the document is
  // not created and ReadSettings never runs.
  if (!AfxDirectoryExists(m_strNewsDir) && !AfxCreateDirectory(m_strNewsDir)) {
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_NEWS_DIR, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  ReadSettings();
  return TRUE;
}

void CNewsDoc::OnCloseDocument() {
  // Settings are written before the base call, which may delete the document.
  WriteSettings();
  CDocument::OnCloseDocument();
}

// Flushes each group item and saves the groups before the list. It returns TRUE in every case, so
// a failed write never stops the document from closing.
BOOL CNewsDoc::SaveModified() {
  m_groupMap.FlushAll();
  SaveGroups();
  // A list that could not be written stays marked, so the next save tries
  // again.
  if (m_bListModified && SaveGroupList()) m_bListModified = FALSE;
  return TRUE;
}

// Settings ---------------------------------------------------------------------------

BOOL CNewsDoc::IsHighContrast() const {
  // Without a suite application the document counts as not high contrast.
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp ? pApp->IsHighContrast() : FALSE;
}

// Compares the current high-contrast state with the HighContrast key that WriteSettings stored;
// only a stored 1 counts as on, so a missing key means off.
BOOL CNewsDoc::HighContrastChanged() const {
  const bool stored = ReadInt("HighContrast", 0) == 1;
  return (IsHighContrast() != FALSE) != stored;
}

// Builds the default colour strings, then replaces every current colour with its default. Body
// text follows the window text colour and read headers the grey text colour. In high contrast,
// unread headers and group names also take the window text colour in place of their fixed values;
// black window text, for example, gives "0,0,0" for all three.
void CNewsDoc::SetDefaultColors() {
  const CString windowText = FormatColor(GetSysColor(COLOR_WINDOWTEXT), "%u,%u,%u");
  const bool bHighContrast = IsHighContrast() != FALSE;
  m_strDefaultColors[colorBody] = windowText;
  m_strDefaultColors[colorQuote] = "0,128,0";
  m_strDefaultColors[colorHeaderRead] = FormatColor(GetSysColor(COLOR_GRAYTEXT), "%u,%u,%u");
  m_strDefaultColors[colorHeaderUnread] = bHighContrast ? windowText : CString("0,0,255");
  m_strDefaultColors[colorNewsgroup] = bHighContrast ? windowText : CString("0,0,128");
  for (int i = 0; i < colorCount; ++i) m_colors[i] = ColorFromString(m_strDefaultColors[i]);
}

// Reads one font's keys, named by the prefix, e.g. "BodyFontName". A FontIsBold of 1 or more means
// FW_BOLD. The default height is negative, a character height in pixels: 10 points at 96 dpi gives
// -MulDiv(10, 96, 72) = -13, and 8 points gives -11.
void CNewsDoc::ReadFont(const char* pszPrefix, CNewsFont& font, int nDefaultPoints, int nPixelsPerInch) {
  const CString prefix(pszPrefix);
  font.strFace = ReadIni(kSection, prefix + "FontName", "Courier New", 127);
  font.nWeight = ReadInt(prefix + "FontIsBold", 0) >= 1 ? FW_BOLD : FW_NORMAL;
  font.nHeight = ReadInt(prefix + "FontHeight", -MulDiv(nDefaultPoints, nPixelsPerInch, 72));
  font.bItalic = ReadInt(prefix + "FontIsItalic", 0) != 0;
}

void CNewsDoc::ReadSettings() {
  // Defaults come first, since they are the fallbacks of the colour keys read below.
  SetDefaultColors();
  m_bExpandThreads = ReadInt("ExpandThreads", 0);
  m_bShowQuotedText = ReadInt("ShowQuotedText", 1);
  m_bShowSubscribedGroups = ReadInt("ShowSubscribedGroups", 0);
  // Read as up to four bytes a character, so that the read cuts none.
  const CString markers = ReadIni(kSection, "ReplyMarkers", ">:|", 15 * 4);
  // Keeps the bytes up to the end that AfxUtf8CharsEnd reports for 15 characters of the text read.
  m_strReplyMarkers = markers.Left(static_cast<int>(AfxUtf8CharsEnd(markers.view(), 15)));
  for (int i = 0; i < colorCount; ++i)
    m_colors[i] = ColorFromString(ReadIni(kSection, kColorKeys[i], m_strDefaultColors[i], 31));
  // When the high-contrast state differs from the stored one, the colours just read are dropped
  // for the new defaults; WriteSettings stores the new state on close.
  if (HighContrastChanged()) SetDefaultColors();

  m_bIncludeSignature = ReadInt("IncludeSignature", 0);
  // The screen resolution is taken once for all three font defaults.
  const int dpi = ScreenPixelsPerInch();
  ReadFont("Newsgroup", m_fontNewsgroup, 8, dpi);
  ReadFont("Headers", m_fontHeaders, 8, dpi);
  ReadFont("Body", m_fontBody, 10, dpi);
  m_nBodyFontPoints = ReadInt("BodyFontPoints", 100);
  m_nMaintenanceType = ReadInt("MaintenanceType", 2);
  m_nMaintenanceDays = ReadInt("MaintenanceDays", 14);
  m_nHeaderPromptType = ReadInt("HeaderPromptType", 1);
  m_nHeaderPromptCount = ReadInt("HeaderPromptCount", 400);
  m_bMarkHeadersRead = ReadInt("MarkHeadersRead", 1);
  // The preferences take 255 characters, each up to four bytes.
  m_strAttachmentDir = ReadIni(kSection, "AttachmentDir", GetDefaultAttachmentDir(), 255 * 4 + 1);

  // A signature file that is missing or cannot be read leaves the signature empty. Otherwise its
  // bytes are kept as read, line ends included.
  std::string bytes;
  m_strSignature.Empty();
  if (ReadNewsFile(GetNewsPath(kSignatureFile), bytes)) m_strSignature = CString(std::move(bytes));
}

// Writes the face, boldness and height. Italics are written by WriteSettings under the same prefix
// + "FontIsItalic" key that ReadFont reads. Boldness is one bit, so a weight below FW_BOLD is read
// back as FW_NORMAL.
void CNewsDoc::WriteFont(const char* pszPrefix, const CNewsFont& font) {
  const CString prefix(pszPrefix);
  WriteIniString(kSection, prefix + "FontName", font.strFace);
  WriteIniInt(kSection, prefix + "FontIsBold", font.nWeight >= FW_BOLD ? 1 : 0);
  WriteIniInt(kSection, prefix + "FontHeight", font.nHeight);
}

// Stores every setting that ReadSettings reads, plus the current high-contrast state that
// HighContrastChanged compares on the next read, then writes or removes the signature file.
void CNewsDoc::WriteSettings() {
  WriteIniInt(kSection, "ExpandThreads", m_bExpandThreads);
  WriteIniInt(kSection, "ShowQuotedText", m_bShowQuotedText);
  WriteIniInt(kSection, "ShowSubscribedGroups", m_bShowSubscribedGroups);
  WriteIniString(kSection, "ReplyMarkers", m_strReplyMarkers);
  for (int i = 0; i < colorCount; ++i)
    WriteIniString(kSection, kColorKeys[i], FormatColor(m_colors[i], "%d,%d,%d"));
  WriteIniString(kSection, "HighContrast", IsHighContrast() ? "1" : "0");
  WriteFont("Newsgroup", m_fontNewsgroup);
  WriteIniInt(kSection, "NewsgroupFontIsItalic", m_fontNewsgroup.bItalic ? 1 : 0);
  WriteFont("Headers", m_fontHeaders);
  WriteIniInt(kSection, "HeadersFontIsItalic", m_fontHeaders.bItalic ? 1 : 0);
  WriteFont("Body", m_fontBody);
  WriteIniInt(kSection, "BodyFontPoints", m_nBodyFontPoints);
  WriteIniInt(kSection, "BodyFontIsItalic", m_fontBody.bItalic ? 1 : 0);
  WriteIniInt(kSection, "MaintenanceType", m_nMaintenanceType);
  WriteIniInt(kSection, "MaintenanceDays", m_nMaintenanceDays);
  WriteIniInt(kSection, "HeaderPromptType", m_nHeaderPromptType);
  WriteIniInt(kSection, "HeaderPromptCount", m_nHeaderPromptCount);
  WriteIniInt(kSection, "MarkHeadersRead", m_bMarkHeadersRead);
  WriteIniString(kSection, "AttachmentDir", m_strAttachmentDir);
  WriteIniInt(kSection, "IncludeSignature", m_bIncludeSignature);
  SaveSignature();
}

// An empty signature removes the file, so the next ReadSettings finds none and reads the signature
// as empty.
void CNewsDoc::SaveSignature() {
  const CString path = GetNewsPath(kSignatureFile);
  if (m_strSignature.IsEmpty()) {
    RemoveNewsFile(path);
    return;
  }
  // In one step: a full disk leaves the old signature, never half of it.
  AfxWriteFileAtomic(path, m_strSignature.view());
}

// News Preferences -------------------------------------------------------------------

void CNewsDoc::OnNewsPreferences() {
  // OK applies the pages; any other end of the dialog goes through CancelPreferences.
  CNewsPropertySheet sheet(AfxGetMainWnd());
  LoadPreferences(sheet);
  if (sheet.DoModal() == IDOK)
    TakePreferences(sheet);
  else
    CancelPreferences(sheet);
}

// Copies the settings into the sheet's pages, and gives the colour and font pages the document
// itself. Every font slot is reset, and TakePreferences takes only a slot whose face name is not
// empty, so fonts the page leaves alone keep the document's.
void CNewsDoc::LoadPreferences(CNewsPropertySheet& sheet) {
  sheet.m_display.m_bExpandThreads = m_bExpandThreads;
  sheet.m_display.m_bShowQuotedText = m_bShowQuotedText;
  sheet.m_display.m_strReplyMarkers = m_strReplyMarkers;
  for (int i = 0; i < colorCount; ++i) sheet.m_color.m_colors[i] = m_colors[i];
  sheet.m_color.m_pDoc = this;
  sheet.m_maintenance.m_nMaintenanceType = m_nMaintenanceType;
  sheet.m_maintenance.m_nMaintenanceDays = m_nMaintenanceDays;
  sheet.m_download.m_strAttachmentDir = m_strAttachmentDir;
  sheet.m_download.m_bMarkHeadersRead = m_bMarkHeadersRead;
  sheet.m_download.m_nHeaderPromptCount = m_nHeaderPromptCount;
  sheet.m_download.m_nHeaderPromptType = m_nHeaderPromptType;
  sheet.m_signature.m_bIncludeSignature = m_bIncludeSignature;
  sheet.m_signature.m_strSignature = m_strSignature;
  sheet.m_font.m_pDoc = this;
  for (CNewsFont& font : sheet.m_font.m_fonts) font = CNewsFont();
}

void CNewsDoc::TakePreferences(CNewsPropertySheet& sheet) {
  // The old values let the changes below be found after the members are overwritten.
  const CString oldSignature = m_strSignature;
  const CString oldMarkers = m_strReplyMarkers;
  const BOOL bOldShowQuoted = m_bShowQuotedText;

  m_bExpandThreads = sheet.m_display.m_bExpandThreads;
  m_bShowQuotedText = sheet.m_display.m_bShowQuotedText;
  m_strReplyMarkers = sheet.m_display.m_strReplyMarkers;
  m_bIncludeSignature = sheet.m_signature.m_bIncludeSignature;
  // The signature is compared with line ends made equal, and the file is written only when it
  // changed.
  if (WithLfLineEnds(sheet.m_signature.m_strSignature) != WithLfLineEnds(oldSignature)) {
    m_strSignature = sheet.m_signature.m_strSignature + " ";
    SaveSignature();
  }
  // Both sides are made bool, so two different nonzero values do not count as a change; changed
  // quoting or markers redraw the article view.
  if ((m_bShowQuotedText != FALSE) != (bOldShowQuoted != FALSE) || m_strReplyMarkers != oldMarkers)
    UpdateAllViews(nullptr, hintArticleView);

  // Each colour group goes to the views that draw it: body and quote to the article view, read and
  // unread headers by hintHeaderColors, group names by hintGroupColors. The same hint can be sent
  // more than once.
  const COLORREF* colors = sheet.m_color.m_colors;
  if (colors[colorBody] != m_colors[colorBody] || colors[colorQuote] != m_colors[colorQuote]) {
    m_colors[colorBody] = colors[colorBody];
    m_colors[colorQuote] = colors[colorQuote];
    UpdateAllViews(nullptr, hintArticleView);
  }
  if (colors[colorHeaderRead] != m_colors[colorHeaderRead] ||
      colors[colorHeaderUnread] != m_colors[colorHeaderUnread]) {
    m_colors[colorHeaderRead] = colors[colorHeaderRead];
    m_colors[colorHeaderUnread] = colors[colorHeaderUnread];
    UpdateAllViews(nullptr, hintHeaderColors);
  }
  if (colors[colorNewsgroup] != m_colors[colorNewsgroup]) {
    m_colors[colorNewsgroup] = colors[colorNewsgroup];
    UpdateAllViews(nullptr, hintGroupColors);
  }

  m_nMaintenanceType = sheet.m_maintenance.m_nMaintenanceType;
  m_nMaintenanceDays = sheet.m_maintenance.m_nMaintenanceDays;
  m_bMarkHeadersRead = sheet.m_download.m_bMarkHeadersRead;
  m_nHeaderPromptCount = sheet.m_download.m_nHeaderPromptCount;
  m_nHeaderPromptType = sheet.m_download.m_nHeaderPromptType;

  const CString& dir = sheet.m_download.m_strAttachmentDir;
  // An attachment directory that is missing and cannot be made is refused with a message, and the
  // previous one stays.
  if (!AfxDirectoryExists(dir) && !AfxCreateDirectory(dir))
    AfxMessageBox(IDS_NEWS_CANNOT_CREATE_ATTACHMENT_DIR, MB_OK | MB_ICONSTOP);
  else
    m_strAttachmentDir = dir;

  // A font slot the page did not fill has an empty face and is skipped; the body font also brings
  // its point size.
  const CNewsFontPage& fonts = sheet.m_font;
  if (!fonts.m_fonts[CNewsFontPage::fontNewsgroup].strFace.IsEmpty()) {
    m_fontNewsgroup = fonts.m_fonts[CNewsFontPage::fontNewsgroup];
    UpdateAllViews(nullptr, hintGroupFont);
  }
  if (!fonts.m_fonts[CNewsFontPage::fontHeaders].strFace.IsEmpty()) {
    m_fontHeaders = fonts.m_fonts[CNewsFontPage::fontHeaders];
    UpdateAllViews(nullptr, hintHeaderFont);
  }
  if (!fonts.m_fonts[CNewsFontPage::fontBody].strFace.IsEmpty()) {
    m_fontBody = fonts.m_fonts[CNewsFontPage::fontBody];
    m_nBodyFontPoints = fonts.m_nBodyFontPoints;
    UpdateAllViews(nullptr, hintArticleView);
  }
}

// Leaves the document unchanged but sends the colour hints wherever the sheet's colours differ
// from the document's, so those views repaint from the document's own colours.
void CNewsDoc::CancelPreferences(CNewsPropertySheet& sheet) {
  const COLORREF* colors = sheet.m_color.m_colors;
  if (colors[colorBody] != m_colors[colorBody] || colors[colorQuote] != m_colors[colorQuote])
    UpdateAllViews(nullptr, hintArticleView);
  if (colors[colorHeaderRead] != m_colors[colorHeaderRead] ||
      colors[colorHeaderUnread] != m_colors[colorHeaderUnread])
    UpdateAllViews(nullptr, hintHeaderColors);
  if (colors[colorNewsgroup] != m_colors[colorNewsgroup]) UpdateAllViews(nullptr, hintGroupColors);
}
