/*
 * Holds the mail reader's preferences in one process-wide object and moves them to and from the
 * current mailbox's section of the profile file, or Mail when that mailbox has none. Load reads
 * the seven flags through a table of member pointers, then the column widths and each style's
 * colour and font. Missing values fall back to defaults built from the system text colour and the
 * screen's resolution. Save writes the same values back. Colours are reset to their defaults when
 * the stored high-contrast state differs from the current one.
 */
#include "mail/ui/MailSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mail/store/MailStrings.h"
#include "mail/ui/Mailboxes.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "shell/ColorText.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

namespace {

// The framework's no-drop cursor and the program's message-drag cursor.
constexpr UINT kNoDropCursor = 30982;
constexpr UINT kDragCursor = 159;

// The widths are stored as comma-separated decimal numbers.
const char kColumnsKey[] = "MailColumnsWidth";
const char kHighContrastKey[] = "HighContrast";

// Key names of the colours and fonts, in style order.
const UINT kColorKeys[CMailSettings::styleCount] = {IDS_KEY_MAILBOX_COLOR,        IDS_KEY_READ_MESSAGE_COLOR,
                                                    IDS_KEY_UNREAD_MESSAGE_COLOR, IDS_KEY_MESSAGE_TEXT_COLOR,
                                                    IDS_KEY_SEND_MESSAGE_COLOR,   IDS_KEY_QUOTED_TEXT_COLOR};
// Entry i of both key tables belongs to style i of m_colors, m_fonts and m_fontSizes.
const UINT kFontKeys[CMailSettings::styleCount] = {IDS_KEY_MAILBOX_FONT,        IDS_KEY_READ_MESSAGE_FONT,
                                                   IDS_KEY_UNREAD_MESSAGE_FONT, IDS_KEY_MESSAGE_TEXT_FONT,
                                                   IDS_KEY_SEND_MESSAGE_FONT,   IDS_KEY_QUOTED_TEXT_FONT};

// The seven flags in the order they are read and written, with their
// defaults.
struct FlagDef {
  const char* key;  // null: the AfterDownload key of the string table
  int CMailSettings::*member;
  int nDefault;
};
// Load and Save both walk this table. nDefault is used by Load when the key is missing from the
// section.
const FlagDef kFlags[] = {
    {nullptr, &CMailSettings::m_nAfterDownload, 0},
    {"saveSentMsg", &CMailSettings::m_nSaveSentMsg, 1},
    {"Encode", &CMailSettings::m_nEncode, 0},
    {"Signature", &CMailSettings::m_nSignature, 0},
    {"RurUZAruzIvadev", &CMailSettings::m_nUseProviderServer, 1},
    {"DeleteLocalToo", &CMailSettings::m_nDeleteLocalToo, 1},
    {"ExpandAttach", &CMailSettings::m_nExpandAttach, 1},
};

// The after-download key comes from the string table rather than from a literal.
CString FlagKey(const FlagDef& flag) {
  return flag.key ? CString(flag.key) : AfxLoadString(IDS_KEY_AFTER_DOWNLOAD);
}

// Vertical pixels per inch of the screen.
int ScreenPixelsPerInchY() {
  // A screen information context is enough to query device caps. 96 is used when none can be made
  // or it reports zero.
  HDC hdc = CreateScreenIC();
  int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 0;
  if (hdc) DeleteDC(hdc);
  return dpi > 0 ? dpi : 96;
}

// A decimal integer at *p, blanks before it skipped; false when there is
// none or it does not fit a LONG.
bool ReadLong(const char*& p, long& value) {
  char* end = nullptr;
  // errno is cleared because strtol only sets it on overflow. The explicit bounds matter where
  // long is wider than 32 bits. Leading blanks are skipped, so " 400 0" reads 400 and leaves p at
  // " 0".
  errno = 0;
  long n = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE || n < -2147483647L - 1 || n > 2147483647L) return false;
  value = n;
  p = end;
  return true;
}

// The leading digits of a field as a number (no digits: 0); a number too
// large for an int stays at the largest one.
int LeadingNumber(const char* p, const char* end) {
  long long n = 0;
  // Example: "120px" gives 120. "99999999999" is clamped to 2147483647 as soon as it passes it, so
  // the running value cannot overflow.
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    if ((n = n * 10 + (*p - '0')) > 2147483647LL) n = 2147483647LL;
  return static_cast<int>(n);
}

}  // namespace

CMailSettings::CMailSettings() {
  SetDefaultColors();
  // This is 10 points in screen pixels, rounded. At 96 dpi, (960+36)/72 = 13, stored negated as
  // -13, which gives "Courier New,400 0 -13 100" in the form ParseFont reads.
  int h = (10 * ScreenPixelsPerInchY() + 36) / 72;
  CString font;
  font.Format("%s,%d %d %d %d", "Courier New", 400, 0, -h, 100);
  for (CString& text : m_defaultFonts) text = font;
}

CMailSettings::~CMailSettings() = default;

BOOL CMailSettings::IsHighContrast() const {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp ? pApp->IsHighContrast() : FALSE;
}

COLORREF CMailSettings::GetWindowTextColor() const { return GetSysColor(COLOR_WINDOWTEXT); }

void CMailSettings::SetDefaultColors() {
  COLORREF text = GetWindowTextColor();
  CString windowText;
  windowText.Format("%u,%u,%u", static_cast<unsigned>(GetRValue(text)),
                    static_cast<unsigned>(GetGValue(text)), static_cast<unsigned>(GetBValue(text)));
  m_defaultColors[styleMailbox] = windowText;
  m_defaultColors[styleReadMessage] = windowText;
  // Under high contrast the unread-message default differs from the normal one.
  m_defaultColors[styleUnreadMessage] = IsHighContrast() ? "255,255,128" : "128,0,0";
  m_defaultColors[styleMessageText] = windowText;
  m_defaultColors[styleSendMessage] = windowText;
  m_defaultColors[styleQuotedText] = "0,0,255";
}

void CMailSettings::Load() {
  // Cursor handles are shared for the life of the process: loading again
  // frees nothing.
  m_hNoDropCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kNoDropCursor));
  m_hDragCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kDragCursor));

  // Every read below uses the section of the mailbox in use at the time of this call.
  CString section = GetCurrentMailboxSection();
  for (const FlagDef& flag : kFlags)
    this->*flag.member =
        static_cast<int>(GetPrivateProfileInt(section, FlagKey(flag), flag.nDefault, g_ProfileFile));
  ReadColumnWidths();
  // Defaults are rebuilt from the current system text colour before the colours are read against
  // them.
  SetDefaultColors();
  bool stored = GetPrivateProfileInt(section, kHighContrastKey, 0, g_ProfileFile) == 1;
  // Set to 1 when the high-contrast state differs from the one recorded by the last Save.
  // ReadColor then ignores the stored colours and returns the defaults.
  m_nContrastChanged = (IsHighContrast() != FALSE) != stored ? 1 : 0;
  for (int i = 0; i < styleCount; ++i)
    m_colors[i] = ReadColor(AfxLoadString(kColorKeys[i]), m_defaultColors[i]);
  for (int i = 0; i < styleCount; ++i)
    ReadFont(AfxLoadString(kFontKeys[i]), m_defaultFonts[i], &m_fonts[i], &m_fontSizes[i]);
}

void CMailSettings::Save() {
  for (const FlagDef& flag : kFlags) WriteFlag(FlagKey(flag), this->*flag.member);
  WriteColumnWidths();
  for (int i = 0; i < styleCount; ++i) WriteColor(AfxLoadString(kColorKeys[i]), m_colors[i]);
  // Recording the current state here is what lets the next Load detect a change.
  WriteIni(GetCurrentMailboxSection(), kHighContrastKey, IsHighContrast() ? "1" : "0");
  for (int i = 0; i < styleCount; ++i) WriteFont(AfxLoadString(kFontKeys[i]), &m_fonts[i], &m_fontSizes[i]);
}

void CMailSettings::ReadColumnWidths() {
  CString text = ReadIni(GetCurrentMailboxSection(), kColumnsKey, "30,30,30,30", 260);
  const char* p = text.c_str();
  const char* end = p + text.GetLength();
  // Fields fill the widths left to right. An empty field stops the parse and leaves that width and
  // the later ones unchanged, so "40,,50" sets only the first. Fields beyond the array are
  // ignored.
  for (int& width : m_columnWidths) {
    const char* comma = std::strchr(p, ',');
    const char* fieldEnd = comma ? comma : end;
    if (fieldEnd == p) break;
    width = LeadingNumber(p, fieldEnd);
    if (!comma) break;
    p = comma + 1;
  }
}

void CMailSettings::WriteColumnWidths() {
  CString text;
  text.Format("%d,%d,%d,%d", m_columnWidths[0], m_columnWidths[1], m_columnWidths[2], m_columnWidths[3]);
  WriteIni(GetCurrentMailboxSection(), kColumnsKey, text);
}

COLORREF CMailSettings::ReadColor(const char* key, const char* defaultText) {
  CString text = ReadIni(GetCurrentMailboxSection(), key, defaultText, 255);
  return ColorFromString(m_nContrastChanged ? defaultText : text.c_str());
}

void CMailSettings::WriteColor(const char* key, COLORREF color) {
  CString text;
  text.Format("%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
  WriteIni(GetCurrentMailboxSection(), key, text);
}

void CMailSettings::WriteFlag(const char* key, long value) {
  CString text;
  text.Format("%ld", value);
  WriteIni(GetCurrentMailboxSection(), key, text);
}

void CMailSettings::ReadFont(const char* key, const char* defaultText, LOGFONT* pFont, int* pSize) {
  ParseFont(ReadIni(GetCurrentMailboxSection(), key, defaultText, 255), pFont, pSize);
}

void CMailSettings::WriteFont(const char* key, const LOGFONT* pFont, const int* pSize) {
  int length = 0;
  while (length < LF_FACESIZE && pFont->lfFaceName[length]) ++length;
  CString face(pFont->lfFaceName, length);
  CString text;
  text.Format("%s,%d %d %d %d", face.c_str(), static_cast<int>(pFont->lfWeight), pFont->lfItalic,
              static_cast<int>(pFont->lfHeight), *pSize);
  WriteIni(GetCurrentMailboxSection(), key, text);
}

void CMailSettings::ParseFont(const char* text, LOGFONT* pFont, int* pSize) {
  *pFont = LOGFONT{};
  const char* comma = text ? std::strchr(text, ',') : nullptr;
  if (!comma) return;
  size_t faceLength = static_cast<size_t>(comma - text);
  // Long names are cut so that the zeroing above supplies the terminator.
  if (faceLength > LF_FACESIZE - 1) faceLength = LF_FACESIZE - 1;
  std::memcpy(pFont->lfFaceName, text, faceLength);
  const char* p = comma + 1;
  long numbers[4];
  int n = 0;
  while (n < 4 && ReadLong(p, numbers[n])) ++n;
  // Only a full set of four numbers is used. "Arial,700 0" reads two, so the face is kept but
  // weight 400, height -11 and size 80 apply.
  if (n == 4) {
    pFont->lfWeight = numbers[0];
    // Only the low byte of the italic value is kept.
    pFont->lfItalic = static_cast<BYTE>(numbers[1] & 0xFF);
    pFont->lfHeight = numbers[2];
    *pSize = static_cast<int>(numbers[3]);
  } else {
    pFont->lfWeight = 400;
    pFont->lfItalic = 0;
    pFont->lfHeight = -11;
    *pSize = 80;
  }
}

CMailSettings& GetMailSettings() {
  // Built on first use. All callers share this one object for the life of the process.
  static CMailSettings settings;
  return settings;
}

CString GetCurrentMailboxSection() {
  CString mailbox = ReadCurrentMailboxName();
  CString section = MailboxSectionOf(mailbox);
  // An empty section name falls back to "Mail".
  return section.IsEmpty() ? CString("Mail") : section;
}
