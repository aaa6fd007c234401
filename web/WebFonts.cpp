// The web settings' fonts and text styles: font keys to screen and printer
// fonts, the point sizes derived from the normal size, and the table of how
// each inline style tag changes the builder's current style.

#include <algorithm>
#include <cstring>

#include "html/HtmlTokens.h"
#include "html/TagStyles.h"
#include "html/WebFont.h"
#include "platform/gdi/Dc.h"
#include "web/WebSettings.h"

namespace {

// Keys are stored and looked up by their low 24 bits only. Keys that differ only above those bits
// share one cached font.
constexpr DWORD kKeyMask = 0xFFFFFF;
constexpr const char kCourierFace[] = "Courier New";
constexpr const char kSansFace[] = "MS Sans Serif";
// Bold maps to 700. Extra bold uses the heavy weight passed to MakeFont: 900 on screen and 800 on
// a printer.
constexpr int kBoldWeight = 700;
constexpr int kScreenHeavyWeight = 900;
constexpr int kDeviceHeavyWeight = 800;

// Keeps n within lowest..255 so it fits a BYTE. For example, Clamp(3, 7) is 7 and Clamp(300, 7) is
// 255.
BYTE Clamp(int n, int lowest) { return static_cast<BYTE>(std::clamp(n, lowest, 255)); }

}  // namespace

// Point sizes ------------------------------------------------------------------

void CWebSettings::RecomputePointSizes() {
  // Each size is an offset from the normal size with its own floor. With 10 points the table is
  // 10, 18, 16, 13, 12, 10, 8, 6 (the 4 is raised to its floor of 6) and 16, and the small size is
  // max(10*2/3, 6) = 6.
  const int n = m_nNormalFontPoints;
  m_pointSizes[0] = Clamp(n, 7);
  m_pointSizes[1] = Clamp(n + 8, 8);
  m_pointSizes[2] = Clamp(n + 6, 7);
  m_pointSizes[3] = Clamp(n + 3, 7);
  m_pointSizes[4] = Clamp(n + 2, 7);
  m_pointSizes[5] = Clamp(n, 7);
  m_pointSizes[6] = Clamp(n - 2, 7);
  m_pointSizes[7] = Clamp(n - 6, 6);
  m_pointSizes[8] = Clamp(n + 6, 8);
  m_nSmallPointSize = std::max(m_pointSizes[0] * 2 / 3, 6);
  m_bPointSizesMade = TRUE;
}

// The table is built on first use. An index outside 0..kPointSizeCount-1 returns 0 rather than
// reading past the array.
BYTE CWebSettings::GetPointSize(int nIndex) {
  if (!m_bPointSizesMade) RecomputePointSizes();
  return nIndex >= 0 && nIndex < kPointSizeCount ? m_pointSizes[nIndex] : 0;
}

// Tag styles -------------------------------------------------------------------

void CWebSettings::BuildTagStyles() {
  // The map is built only once, and it points into the static kTagStyles rows, keyed by each row's
  // start token.
  if (!m_tagStyles.empty()) return;
  for (const CTagStyle& row : kTagStyles) m_tagStyles.emplace(row.startToken, &row);
}

BOOL CWebSettings::ApplyStyle(WORD nToken, CFontStyleEntry& entry) {
  BuildTagStyles();
  auto it = m_tagStyles.find(nToken);
  if (it == m_tagStyles.end()) return FALSE;
  const CTagStyle& row = *it->second;
  // A tag ORs its flags into the current ones and replaces the size and face only where its row
  // sets them (nonzero). For example, a row with sizeIndex 2 and no face keeps the current face at
  // GetPointSize(2).
  const BYTE flags = FontKeyFlags(entry.fontKey) | row.flags;
  const BYTE points = row.sizeIndex ? GetPointSize(row.sizeIndex) : FontKeyPoints(entry.fontKey);
  const BYTE face = row.face ? row.face : FontKeyFace(entry.fontKey);
  entry.fontKey = MakeFontKey(face, points, flags);
  entry.closingToken = row.closingToken;
  return TRUE;
}

// Fonts ------------------------------------------------------------------------

BOOL CWebSettings::IsDeviceContext(CDC* pDC) const {
  if (!pDC || !pDC->m_hDC) return FALSE;
  // Printing DCs and raster printers use the device font cache. A null DC, or one with no handle,
  // counts as screen.
  return pDC->IsPrinting() || pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

std::unique_ptr<CWebFont> CWebSettings::MakeFont(CDC* pMeasureDC, int nLogPixelsY, const char* pszFace,
                                                 DWORD dwKey, int nHeavyWeight) {
  const BYTE flags = FontKeyFlags(dwKey);
  LOGFONT lf{};
  // Converts points to pixels as a negative height. For example, 10 points at 96 dpi gives
  // -MulDiv(10, 96, 72) = -13.
  lf.lfHeight = -MulDiv(FontKeyPoints(dwKey), nLogPixelsY, 72);
  lf.lfWeight = (flags & FONT_BOLD) ? kBoldWeight : (flags & FONT_EXTRA_BOLD) ? nHeavyWeight : FW_NORMAL;
  lf.lfItalic = (flags & FONT_ITALIC) ? 1 : 0;
  lf.lfUnderline = (flags & FONT_UNDERLINE) ? 1 : 0;
  lf.lfStrikeOut = (flags & FONT_STRIKEOUT) ? 1 : 0;
  std::strncpy(lf.lfFaceName, pszFace, LF_FACESIZE - 1);
  auto pFont = std::make_unique<CWebFont>();
  if (!pFont->m_font.CreateFontIndirect(&lf)) return nullptr;
  TEXTMETRIC tm{};
  // The font is selected only long enough to read its metrics, and the old font is put back before
  // either return.
  CFont* pOld = pMeasureDC->SelectObject(&pFont->m_font);
  const BOOL bMeasured = pMeasureDC->GetTextMetrics(&tm);
  pMeasureDC->SelectObject(pOld);
  if (!bMeasured) return nullptr;
  pFont->m_dwKey = dwKey & kKeyMask;
  pFont->SetMetrics(tm);
  return pFont;
}

CWebFont* CWebSettings::CreateScreenFont(DWORD dwKey) {
  EnsureScreen();
  dwKey &= kKeyMask;
  const BYTE face = FontKeyFace(dwKey);
  const char* pszFace = (face & WEB_FACE_PROPORTIONAL) ? m_strProportionalFont.c_str()
                        : (face & WEB_FACE_FIXED)      ? m_strFixedFont.c_str()
                        : (face & WEB_FACE_COURIER)    ? kCourierFace
                                                       : kSansFace;
  CDC screen;
  // A DC from CreateScreenIC is attached for measuring and deleted as soon as the font has been
  // made.
  if (!screen.Attach(CreateScreenIC())) return nullptr;
  std::unique_ptr<CWebFont> pFont =
      MakeFont(&screen, m_screen.logPixelsY, pszFace, dwKey, kScreenHeavyWeight);
  screen.DeleteDC();
  if (!pFont) return nullptr;
  CWebFont* p = pFont.get();
  // The font is stored under the masked key and replaces any font already there. The pointer
  // returned is owned by the map.
  m_screenFonts[dwKey] = std::move(pFont);
  return p;
}

CWebFont* CWebSettings::CreateFontForKey(CDC* pDC, DWORD dwKey) {
  if (!pDC || !pDC->m_hDC) return nullptr;
  dwKey &= kKeyMask;
  // A printer knows only the user's two faces.
  const char* pszFace =
      (FontKeyFace(dwKey) & WEB_FACE_PROPORTIONAL) ? m_strProportionalFont.c_str() : m_strFixedFont.c_str();
  std::unique_ptr<CWebFont> pFont =
      MakeFont(pDC, pDC->GetDeviceCaps(LOGPIXELSY), pszFace, dwKey, kDeviceHeavyWeight);
  if (!pFont) return nullptr;
  CWebFont* p = pFont.get();
  m_deviceFonts[dwKey] = std::move(pFont);
  return p;
}

CWebFont* CWebSettings::GetFont(CDC* pDC, DWORD dwKey) {
  dwKey &= kKeyMask;
  // Screen and device fonts are cached apart because each is sized with its own LOGPIXELSY. A
  // cache miss creates and caches the font.
  if (IsDeviceContext(pDC)) {
    auto it = m_deviceFonts.find(dwKey);
    return it != m_deviceFonts.end() ? it->second.get() : CreateFontForKey(pDC, dwKey);
  }
  auto it = m_screenFonts.find(dwKey);
  return it != m_screenFonts.end() ? it->second.get() : CreateScreenFont(dwKey);
}

void CWebSettings::FreeScreenFonts() {
  m_screenFonts.clear();
  // Clearing the flag makes the next metric getter rebuild the standard fonts and the cached
  // normal metrics.
  m_bFontTablesBuilt = FALSE;
}

void CWebSettings::FreeDeviceFonts() { m_deviceFonts.clear(); }

void CWebSettings::BuildFontTables() {
  RecomputePointSizes();
  // Point sizes are recomputed first, so a changed normal size takes effect. The standard keys are
  // then created ahead of use.
  const BYTE normal = m_pointSizes[0];
  const DWORD standard[] = {
      MakeFontKey(WEB_FACE_PROPORTIONAL, normal, 0),
      MakeFontKey(WEB_FACE_PROPORTIONAL, normal, FONT_BOLD),
      MakeFontKey(WEB_FACE_PROPORTIONAL, normal, FONT_ITALIC),
      MakeFontKey(WEB_FACE_PROPORTIONAL, m_pointSizes[1], FONT_EXTRA_BOLD),
      MakeFontKey(WEB_FACE_PROPORTIONAL, m_pointSizes[2], FONT_EXTRA_BOLD),
      MakeFontKey(WEB_FACE_PROPORTIONAL, m_pointSizes[3], FONT_BOLD),
      MakeFontKey(WEB_FACE_FIXED, normal, 0),
  };
  for (DWORD key : standard) CreateScreenFont(key);
  BuildTagStyles();
  // These values are zeroed first, so if the normal or small font cannot be made, the getters
  // return 0 instead of stale values.
  m_nNormalLineHeight = m_nNormalAscent = m_nNormalExternalLeading = m_nNormalAveCharWidth = 0;
  m_nSmallLineHeight = 0;
  if (CWebFont* pNormal = GetFont(nullptr, MakeFontKey(WEB_FACE_PROPORTIONAL, normal, 0))) {
    m_nNormalAveCharWidth = pNormal->m_nAveCharWidth;
    m_nNormalLineHeight = pNormal->m_nLineHeight;
    m_nNormalAscent = pNormal->m_nLineHeight - pNormal->m_nDescent;
    m_nNormalExternalLeading = pNormal->m_nExternalLeading;
  }
  const BYTE small = static_cast<BYTE>(m_nSmallPointSize);
  if (CWebFont* pSmall = GetFont(nullptr, MakeFontKey(WEB_FACE_PROPORTIONAL, small, 0)))
    m_nSmallLineHeight = pSmall->m_nLineHeight;
  m_bFontTablesBuilt = TRUE;
}

void CWebSettings::EnsureFontTables() {
  if (!m_bFontTablesBuilt) BuildFontTables();
}

int CWebSettings::GetAveCharWidth(CDC* pDC) {
  // For a printer, the metrics are read from the device font on each call, not from the screen
  // values that BuildFontTables cached.
  if (IsDeviceContext(pDC)) {
    CWebFont* pFont = GetFont(pDC, MakeFontKey(WEB_FACE_PROPORTIONAL, GetPointSize(0), 0));
    return pFont ? pFont->m_nAveCharWidth : 0;
  }
  EnsureFontTables();
  return m_nNormalAveCharWidth;
}

int CWebSettings::GetLineHeight(CDC* pDC) {
  if (IsDeviceContext(pDC)) {
    CWebFont* pFont = GetFont(pDC, MakeFontKey(WEB_FACE_PROPORTIONAL, GetPointSize(0), 0));
    return pFont ? pFont->m_nLineHeight : 0;
  }
  EnsureFontTables();
  return m_nNormalLineHeight;
}

int CWebSettings::GetNormalAscent() {
  EnsureFontTables();
  return m_nNormalAscent;
}

int CWebSettings::GetNormalExternalLeading() {
  EnsureFontTables();
  return m_nNormalExternalLeading;
}

int CWebSettings::GetSmallLineHeight() {
  EnsureFontTables();
  return m_nSmallLineHeight;
}
