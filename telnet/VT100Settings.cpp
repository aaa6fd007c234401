// The [Telnet] settings of the terminal engine and its start-up state.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Profile.h"
#include "shell/FontText.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "telnet/VT100Terminal.h"

namespace {

constexpr char kSection[] = "Telnet";
// Values are read into an 80-byte buffer.
constexpr int kValueChars = 79;

CString ReadValue(const char* pszKey) {
  return ReadProfileString(kSection, pszKey, "", kValueChars, g_ProfileFile);
}

// Absent or empty means on; otherwise on exactly when it starts with '1'.
BOOL ReadFlag(const char* pszKey) {
  CString value = ReadValue(pszKey);
  return value.IsEmpty() || value[0] == '1';
}

COLORREF ReadColor(const char* pszKey, int nSysColor) {
  CString value = ReadValue(pszKey);
  if (value.IsEmpty()) return GetSysColor(nSysColor);
  return static_cast<COLORREF>(std::strtoul(value, nullptr, 10)) & 0x00FFFFFF;
}

// The SGR colour nearest to an RGB colour: the table's entries are the
// corners of the colour cube, in red, green, blue bit order.
int NearestAnsiColor(COLORREF color) {
  return (GetRValue(color) >= 128 ? 1 : 0) | (GetGValue(color) >= 128 ? 2 : 0) |
         (GetBValue(color) >= 128 ? 4 : 0);
}

}  // namespace

void CVT100Terminal::CreateDefaultFont() {
  m_font.DeleteObject();
  m_font.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x20, "Courier New");
}

void CVT100Terminal::LoadSettings() {
  m_pChars = std::make_unique<BYTE[]>(bufferLines * columns);
  m_pAttrs = std::make_unique<WORD[]>(bufferLines * columns);
  m_pSelection = std::make_unique<BYTE[]>(bufferLines * columns);
  std::memset(m_pChars.get(), ' ', bufferLines * columns);
  for (int i = 0; i < bufferLines; ++i) m_lineMap[i] = static_cast<BYTE>(i);
  ResetTabs();
  ResetParameters();

  bool bProfile = !g_ProfileFile.IsEmpty();
  m_bAutoWrap = bProfile ? ReadFlag("AutoWrap") : TRUE;
  m_bFit24x80 = bProfile ? ReadFlag("Is24x80") : TRUE;
  m_crText = bProfile ? ReadColor("TextColor", COLOR_WINDOWTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  m_crBack = bProfile ? ReadColor("BackgroundColor", COLOR_WINDOW) : GetSysColor(COLOR_WINDOW);
  // Until a host names the other colour, an SGR colour pairs with the one
  // nearest to the user's text or background colour.
  m_nDefaultForeground = m_nForeground = NearestAnsiColor(m_crText);
  m_nDefaultBackground = m_nBackground = NearestAnsiColor(m_crBack);

  CString fontLog = bProfile ? ReadValue("FontLog") : CString();
  CString fontFace = bProfile ? ReadValue("FontFace") : CString();
  LOGFONT lf{};
  if (!fontLog.IsEmpty() && !fontFace.IsEmpty() && FontLogFromText(fontLog, lf)) {
    std::strncpy(lf.lfFaceName, fontFace, LF_FACESIZE - 1);
    if (!m_font.CreateFontIndirect(&lf)) CreateDefaultFont();
  } else {
    CreateDefaultFont();
  }
  m_font.GetLogFont(&m_lfChosen);
  m_brBack.CreateSolidBrush(m_crBack);
}

void CVT100Terminal::SaveSettings() {
  if (g_ProfileFile.IsEmpty()) return;
  CString value;
  value.Format("%d", m_bAutoWrap ? 1 : 0);
  WritePrivateProfileString(kSection, "AutoWrap", value, g_ProfileFile);
  value.Format("%d", m_bFit24x80 ? 1 : 0);
  WritePrivateProfileString(kSection, "Is24x80", value, g_ProfileFile);
  value.Format("%ld", static_cast<long>(m_crText));
  WritePrivateProfileString(kSection, "TextColor", value, g_ProfileFile);
  value.Format("%ld", static_cast<long>(m_crBack));
  WritePrivateProfileString(kSection, "BackgroundColor", value, g_ProfileFile);
  const LOGFONT& lf = m_lfChosen;
  if (lf.lfFaceName[0]) {
    WritePrivateProfileString(kSection, "FontLog", FontLogToText(lf), g_ProfileFile);
    WritePrivateProfileString(kSection, "FontFace", lf.lfFaceName, g_ProfileFile);
  }
}

void CVT100Terminal::SetColors(COLORREF crText, COLORREF crBack) {
  m_crText = crText;
  m_crBack = crBack;
  m_nDefaultForeground = NearestAnsiColor(m_crText);
  m_nDefaultBackground = NearestAnsiColor(m_crBack);
  m_brBack.DeleteObject();
  m_brBack.CreateSolidBrush(m_crBack);
}
