/*
 * Builds a page from raw bytes with no window, lays it out at a chosen width, paints it into a
 * 24-bit BMP file and writes its element tree as text. CDumpSettings registers itself with
 * SetEngineSettings and gives the engine fonts, point sizes and tag styles, optionally under fixed
 * font metrics. CDumpView is the host the lexer and builder talk to: it feeds them the bytes and
 * collects elements, anchors, links, form fields and image maps. CDumpDocument drives the steps:
 * Build parses, Layout records positions and the page height, and Paint, WriteBitmap and Dump read
 * what Layout left. WriteBitmap's height limit and the sizes Dump prints come from the last Layout
 * call.
 */
#include "html/tools/DumpHost.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <typeinfo>
#include <unordered_set>

#include "html/BlockElements.h"
#include "html/FormElements.h"
#include "html/HtmlBuilder.h"
#include "html/HtmlLexer.h"
#include "html/HtmlTable.h"
#include "html/ImgElement.h"
#include "html/LayoutContext.h"
#include "html/PageCharset.h"
#include "html/TagStyles.h"
#include "html/TextElement.h"
#include "html/WebFont.h"
#include "net/Url.h"
#include "platform/core/DibTypes.h"
#include "platform/core/TypeName.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"

namespace {

// Installed with GdiSetFixedFontMetrics while a settings object without real fonts exists, and
// removed again by its destructor.
constexpr GDI_FIXED_FONT_METRICS kFixedMetrics = {7, 12, 4, 0};
// The base point size from which the nine entries of the size table are derived.
constexpr int kNormalPoints = 12;
// Pixels per inch used to turn points into a pixel height in GetFont: 12 points gives -MulDiv(12,
// 96, 72) = -16.
constexpr int kLogPixels = 96;

}  // namespace

// Settings ---------------------------------------------------------------------

struct CDumpSettings::Impl {
  // Decides whether the destructor must remove the fixed metrics again.
  bool bRealFonts;
  // A memory DC used only to read text metrics from each new font.
  CDC measure;
  // Fonts already made, keyed by the low 24 bits of a font key; a null entry means a font could
  // not be made.
  std::map<DWORD, std::unique_ptr<CWebFont>> fonts;
  // Point sizes by size index; GetPointSize reads them.
  BYTE points[9];
};

CDumpSettings::CDumpSettings(bool bRealFonts) : m_p(std::make_unique<Impl>()) {
  m_p->bRealFonts = bRealFonts;
  if (!bRealFonts) GdiSetFixedFontMetrics(&kFixedMetrics);
  m_p->measure.CreateCompatibleDC(nullptr);
  const int n = kNormalPoints;
  const int sizes[9] = {n, n + 8, n + 6, n + 3, n + 2, n, n - 2, n - 6, n + 6};
  // Each size is at least 7 points, except index 7, which is at least 6; with n = 12 the table
  // becomes 12, 20, 18, 15, 14, 12, 10, 6, 18.
  for (int i = 0; i < 9; ++i) m_p->points[i] = static_cast<BYTE>(std::max(sizes[i], i == 7 ? 6 : 7));
  // From here the engine asks this object for fonts and sizes; the destructor sets it back to
  // null.
  SetEngineSettings(this);
}

// Undoes the constructor: unregisters first, then frees the cached fonts, then removes the fixed
// metrics if they were installed.
CDumpSettings::~CDumpSettings() {
  SetEngineSettings(nullptr);
  m_p->fonts.clear();
  if (!m_p->bRealFonts) GdiSetFixedFontMetrics(nullptr);
}

CWebFont* CDumpSettings::GetFont(CDC*, DWORD dwKey) {
  // Keys that differ only in their top byte share one cached font.
  dwKey &= 0xFFFFFF;
  // operator[] inserts an empty entry on the first lookup; the reference is filled once the font
  // is made.
  auto& pFont = m_p->fonts[dwKey];
  if (pFont) return pFont.get();
  const BYTE face = FontKeyFace(dwKey), flags = FontKeyFlags(dwKey);
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(FontKeyPoints(dwKey), kLogPixels, 72);
  // Bold is tested first, so a key with both bold and extra-bold flags gets weight 700.
  lf.lfWeight = (flags & FONT_BOLD) ? 700 : (flags & FONT_EXTRA_BOLD) ? 900 : FW_NORMAL;
  lf.lfItalic = (flags & FONT_ITALIC) ? 1 : 0;
  lf.lfUnderline = (flags & FONT_UNDERLINE) ? 1 : 0;
  lf.lfStrikeOut = (flags & FONT_STRIKEOUT) ? 1 : 0;
  // Bit 0 of the face picks Times New Roman, otherwise bit 1 or 2 picks Courier New: face 1 gives
  // Times, face 2 Courier, face 0 MS Sans Serif.
  const char* pszFace = (face & 1) ? "Times New Roman" : (face & 6) ? "Courier New" : "MS Sans Serif";
  // The copy stops one character short of the buffer, and the zeroed LOGFONT keeps the name
  // terminated.
  std::strncpy(lf.lfFaceName, pszFace, LF_FACESIZE - 1);
  auto pNew = std::make_unique<CWebFont>();
  // On failure the null entry stays in the map, so a later call with the same key tries again.
  if (!pNew->m_font.CreateFontIndirect(&lf)) return nullptr;
  TEXTMETRIC tm{};
  // The font is selected only long enough to read its metrics, and the old font is put back.
  CFont* pOld = m_p->measure.SelectObject(&pNew->m_font);
  m_p->measure.GetTextMetrics(&tm);
  m_p->measure.SelectObject(pOld);
  pNew->m_dwKey = dwKey;
  pNew->SetMetrics(tm);
  pFont = std::move(pNew);
  return pFont.get();
}

// Measures the normal text font: face 1 at points[0], no flags; 0 when that font cannot be made.
int CDumpSettings::GetAveCharWidth(CDC* pDC) {
  CWebFont* pFont = GetFont(pDC, MakeFontKey(1, m_p->points[0], 0));
  return pFont ? pFont->m_nAveCharWidth : 0;
}

// The same font as GetAveCharWidth; 0 when it cannot be made.
int CDumpSettings::GetLineHeight(CDC* pDC) {
  CWebFont* pFont = GetFont(pDC, MakeFontKey(1, m_p->points[0], 0));
  return pFont ? pFont->m_nLineHeight : 0;
}

// An index outside 0 to 8 gives 0.
BYTE CDumpSettings::GetPointSize(int nIndex) { return nIndex >= 0 && nIndex < 9 ? m_p->points[nIndex] : 0; }

// Uses the first kTagStyles row whose start token matches; FALSE leaves the entry untouched.
BOOL CDumpSettings::ApplyStyle(WORD nToken, CFontStyleEntry& entry) {
  for (const CTagStyle& row : kTagStyles) {
    if (row.startToken != nToken) continue;
    // A size index or face of 0 in the row keeps what the entry already has, and flags are added
    // with OR, so nested styles build on each other.
    const BYTE points = row.sizeIndex ? GetPointSize(row.sizeIndex) : FontKeyPoints(entry.fontKey);
    const BYTE face = row.face ? row.face : FontKeyFace(entry.fontKey);
    entry.fontKey = MakeFontKey(face, points, FontKeyFlags(entry.fontKey) | row.flags);
    entry.closingToken = row.closingToken;
    return TRUE;
  }
  return FALSE;
}

// View -------------------------------------------------------------------------

CDumpView::~CDumpView() { Clear(); }

// The view owns its elements and deletes them; the anchor, link and field lists point into them
// and are cleared with them.
void CDumpView::Clear() {
  for (int i = 0; i < m_elements.GetSize(); ++i) delete m_elements.GetAt(i);
  m_elements.RemoveAll();
  m_anchors.clear();
  m_links.clear();
  m_formFields.clear();
  m_maps.RemoveAll();
}

BOOL CDumpView::CompleteUrl(CUrl& url) {
  // A BASE URL, once set, takes the place of the page URL as the base.
  const CString& strBase = m_strBaseUrl.IsEmpty() ? m_strPageUrl : m_strBaseUrl;
  CUrl base;
  const bool bBase = !strBase.IsEmpty() && ParseUrl(strBase, &base);
  if (!url.scheme) {
    // A URL without a scheme takes the base's scheme, or http, and that scheme's default port.
    url.scheme = bBase && base.scheme ? base.scheme.Str() : CString("http");
    url.port = url.defaultPort = DefaultPortOfScheme(url.scheme);
  }
  if (!url.host) {
    // A URL with no host or path that no base can supply cannot be completed.
    if (!bBase || !base.host) return FALSE;
    url.host = base.host.Str();
  }
  if (!url.path) {
    if (!bBase || !base.path) return FALSE;
    url.path = base.path.Str();
  }
  CString path, merged;
  // Dot segments are removed first, then the path is merged with the base path when the merge
  // succeeds.
  RemoveDotSegments(url.path, path);
  if (bBase && base.path && MergeRelativePath(base.path, path, merged)) path = merged;
  url.path = path;
  // A port left at 0 by the parse falls back to the scheme's default.
  if (url.port == 0) url.port = DefaultPortOfScheme(url.scheme);
  return TRUE;
}

BOOL CDumpView::GetPageUrl(CString& strUrl) {
  if (m_strPageUrl.IsEmpty()) return FALSE;
  strUrl = m_strPageUrl;
  return TRUE;
}

void CDumpView::AddArea(const char* pszMapName, std::unique_ptr<CAreaRecord> pArea) {
  m_maps.AddArea(pszMapName, std::move(pArea));
}

// Copies up to nMaximum of the bytes not yet read and advances the position: with 10 bytes,
// position 8 and a maximum of 4, two bytes are copied; 0 once all are read.
int CDumpView::ReadParserInput(char* pBuffer, int nMaximum) {
  const int n = std::min(nMaximum, static_cast<int>(m_bytes.size()) - m_nPosition);
  if (n <= 0) return 0;
  std::memcpy(pBuffer, m_bytes.data() + m_nPosition, static_cast<size_t>(n));
  m_nPosition += n;
  return n;
}

// A value that matches no case changes none of the colours.
void CDumpView::SetDocumentColor(PageColor which, COLORREF color) {
  switch (which) {
    case PageColor::Background:
      m_background = color;
      break;
    case PageColor::Text:
      m_text = color;
      break;
    case PageColor::Link:
      m_link = color;
      break;
    case PageColor::VisitedLink:
      m_visited = color;
      break;
  }
}

// Document ---------------------------------------------------------------------

CDumpDocument::CDumpDocument(std::string bytes, const CDumpOptions& options)
    : m_options(options), m_view(std::move(bytes)), m_pMeasureDC(std::make_unique<CDC>()) {
  // The page URL becomes the base that CompleteUrl falls back on.
  m_view.m_strPageUrl = options.pageUrl.c_str();
  m_pMeasureDC->CreateCompatibleDC(nullptr);
}

CDumpDocument::~CDumpDocument() = default;

void CDumpDocument::Build() {
  PageReading reading = PageReading::Undecided;
  BOOL bDeclared = FALSE;
  // Pass 0 parses normally; pass 1 runs only when pass 0 produced no content, and keeps the page's
  // leading text.
  for (int pass = 0; pass < 2; ++pass) {
    for (;;) {
      // Each attempt starts from an empty view and the first byte, so elements from an earlier
      // attempt never remain.
      m_view.Clear();
      m_view.Rewind();
      CHtmlLexer lexer(&m_view);
      CHtmlBuilder builder(&m_view);
      builder.Bind(&lexer);
      // A reading the page declared is fixed; an undecided or guessed one is only assumed, so a
      // META tag may still change it.
      if (bDeclared)
        lexer.GetCharset().Fix(reading);
      else
        lexer.GetCharset().Assume(reading);
      builder.SetKeepLeadingText(pass == 1);
      if (m_options.plainText) builder.BeginPlainText();
      // Step returns FALSE once the builder has consumed all input.
      while (builder.Step()) {
      }
      // A META tag declared another reading than the one the page began
      // with: the page is made again from its first byte, as the browser
      // does.
      if (lexer.NeedsReread()) {
        reading = lexer.GetCharset().GetReading();
        bDeclared = lexer.GetCharset().IsDeclared();
        continue;
      }
      // A page with content is finished and Build stops; otherwise the next pass starts, and when
      // neither pass has content EndDocument is never called.
      if (builder.HasContent()) {
        builder.EndDocument();
        return;
      }
      break;
    }
  }
}

int CDumpDocument::Layout(int nWidth) {
  m_nWidth = nWidth;
  CLayoutStart start;
  start.layoutWidth = nWidth;
  // Nothing is visible: a layout pass only measures and records.
  start.scrollY = -1000000000;
  // With no client height and relayout set, Format measures every element and stores its position.
  start.clientHeight = 0;
  start.relayout = TRUE;
  start.elements = &m_view.m_elements;
  CLayoutContext context;
  context.Begin(m_pMeasureDC.get(), &m_view, start);
  for (int i = 0; i < m_view.m_elements.GetSize(); ++i) {
    context.elementIndex = i;
    // Elements after the first one whose Format returns FALSE keep no position; CountNotLaidOut
    // counts those.
    if (!m_view.m_elements.GetAt(i)->Format(&context)) break;
  }
  context.End(TRUE);
  // The context's y after End is the page's laid-out height.
  m_nHeight = context.y;
  return m_nHeight;
}

// Walks the elements like Layout but with a real DC and a visible window from nTop, without
// relayout, so it draws with the positions Layout recorded.
void CDumpDocument::Paint(CDC* pDC, int nWidth, int nTop, int nHeight) {
  CLayoutStart start;
  start.layoutWidth = nWidth;
  start.scrollY = nTop;
  start.clientHeight = nHeight;
  start.elements = &m_view.m_elements;
  CLayoutContext context;
  context.Begin(pDC, &m_view, start);
  for (int i = 0; i < m_view.m_elements.GetSize(); ++i) {
    context.elementIndex = i;
    if (!m_view.m_elements.GetAt(i)->Format(&context)) break;
  }
  context.End(FALSE);
}

// Elements whose x is still NOT_LAID_OUT, for example those after the one that stopped Layout.
int CDumpDocument::CountNotLaidOut() const {
  int n = 0;
  for (int i = 0; i < m_view.m_elements.GetSize(); ++i)
    if (m_view.m_elements.GetAt(i)->GetX() == NOT_LAID_OUT) ++n;
  return n;
}

bool CDumpDocument::WriteBitmap(const char* pszPath, int nWidth, int nHeight) {
  // The height is kept between 1 and the laid-out height: with m_nHeight 300 a request for 500
  // gives 300, and with m_nHeight 0 it gives 1.
  nHeight = std::max(1, std::min(nHeight, std::max(m_nHeight, 1)));
  // Compatible with the screen: a bitmap compatible with a memory device
  // context would be monochrome.
  CDC screen;
  if (!screen.Attach(CreateScreenIC())) return false;
  CDC dc;
  if (!dc.CreateCompatibleDC(&screen)) return false;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&screen, nWidth, nHeight)) return false;
  CBitmap* pOld = dc.SelectObject(&bitmap);
  // The page background is filled first because Paint draws only the elements.
  dc.FillSolidRect(0, 0, nWidth, nHeight, m_view.GetBackgroundColor());
  Paint(&dc, nWidth, 0, nHeight);
  // The bitmap is taken out of the DC before GetDIBits reads it, as that call requires.
  dc.SelectObject(pOld);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = nWidth;
  // A positive height asks for rows bottom-up, the order a BMP file stores them.
  info.bmiHeader.biHeight = nHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // Each row is rounded up to a multiple of 4 bytes: a width of 5 gives 15 bytes and a stride of
  // 16.
  const int stride = (nWidth * 3 + 3) & ~3;
  std::vector<unsigned char> bits(static_cast<size_t>(stride) * static_cast<size_t>(nHeight));
  if (!GetDIBits(dc.GetSafeHdc(), static_cast<HBITMAP>(bitmap.GetSafeHandle()), 0, static_cast<UINT>(nHeight),
                 bits.data(), &info, DIB_RGB_COLORS))
    return false;
  BITMAPFILEHEADER file{};
  // The "BM" signature that starts every BMP file.
  file.bfType = 0x4D42;
  // A 24-bit BMP has no colour table, so the pixels follow the two headers directly.
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
  FILE* f = std::fopen(pszPath, "wb");
  if (!f) return false;
  bool bOk = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&info.bmiHeader, 40, 1, f) == 1 &&
             std::fwrite(bits.data(), 1, bits.size(), f) == bits.size();
  // The file is always closed, and the result is false if closing or any of the three writes
  // failed.
  bOk = std::fclose(f) == 0 && bOk;
  return bOk;
}

// The dump ---------------------------------------------------------------------

namespace {

// The name of the element's dynamic type, not of CHtmlElement.
std::string ClassName(CHtmlElement* pElement) { return AfxTypeName(typeid(*pElement)); }

void Append(std::string& out, const char* pszFormat, auto... args) {
  // The first call only measures; a format that yields nothing or an error leaves the output
  // unchanged.
  const int n = std::snprintf(nullptr, 0, pszFormat, args...);
  if (n <= 0) return;
  const size_t at = out.size();
  // One extra byte gives snprintf room for its terminator, which the second resize removes again.
  out.resize(at + static_cast<size_t>(n) + 1);
  std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, pszFormat, args...);
  out.resize(at + static_cast<size_t>(n));
}

// Writes the bytes in quotes with a backslash before a quote or a backslash and control bytes as
// hex: a tab becomes \x09.
void AppendChars(std::string& out, const char* p, int n) {
  out += '"';
  for (int i = 0; i < n; ++i) {
    const auto ch = static_cast<unsigned char>(p[i]);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 32 || ch == 127) {
      Append(out, "\\x%02X", ch);
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += '"';
}

}  // namespace

namespace {

void AppendText(std::string& out, const char* pszLabel, const CString& text) {
  out += pszLabel;
  AppendChars(out, text, text.GetLength());
}

// What links, images and form fields carry besides the header.
void AppendFields(std::string& out, CHtmlElement* pElement) {
  // Every test runs independently, so one element can contribute several groups, such as an image
  // with an anchor.
  if (auto* pImage = dynamic_cast<CImgElement*>(pElement)) {
    AppendText(out, " img=[src=", pImage->m_strSource);
    AppendText(out, " alt=", pImage->m_strAlt);
    Append(out, " align=%u border=%d hspace=%d vspace=%d size=%dx%d flags=%02X", pImage->m_nAlignment,
           pImage->m_nBorder, pImage->m_nHSpace, pImage->m_nVSpace, pImage->m_nWidth, pImage->m_nHeight,
           pImage->m_nFlags);
    if (!pImage->m_strMapName.IsEmpty()) AppendText(out, " map=", pImage->m_strMapName);
    if (!pImage->m_strId.IsEmpty()) AppendText(out, " id=", pImage->m_strId);
    // An image input also shows its field name inside the img group.
    if (auto* pInput = dynamic_cast<CImageInputElement*>(pElement))
      AppendText(out, " name=", pInput->m_strName);
    out += ']';
  }
  if (CAnchorRecord* pAnchor = pElement->GetAnchor()) {
    AppendText(out, " anchor=[url=", pAnchor->m_strUrl);
    AppendText(out, " name=", pAnchor->m_strName);
    Append(out, " count=%d visited=%u type=%u]", pAnchor->m_nElementCount, pAnchor->m_bVisited,
           pAnchor->m_wGopherType);
  }
  if (auto* pForm = dynamic_cast<CFormElement*>(pElement)) {
    AppendText(out, " form=[action=", pForm->m_strAction);
    AppendText(out, " method=", pForm->m_strMethod);
    AppendText(out, " enctype=", pForm->m_strEncoding);
    out += ']';
  }
  if (auto* pInput = dynamic_cast<CInputElement*>(pElement)) {
    Append(out, " input=[type=%u", pInput->inputType);
    AppendText(out, " name=", pInput->fieldName);
    AppendText(out, " value=", pInput->currentValue);
    AppendText(out, " initial=", pInput->initialValue);
    Append(out, " size=%d maxlength=%d checked=%u/%u]", pInput->fieldSize, pInput->maxLength,
           pInput->initiallyChecked, pInput->checkedNow);
  }
  if (auto* pArea = dynamic_cast<CTextAreaElement*>(pElement)) {
    AppendText(out, " textarea=[name=", pArea->fieldName);
    Append(out, " rows=%d cols=%d align=%u]", pArea->rows, pArea->cols, pArea->alignment);
  }
  if (auto* pSelect = dynamic_cast<CSelectElement*>(pElement)) {
    AppendText(out, " select=[name=", pSelect->fieldName);
    Append(out, " size=%d multiple=%d height=%d width=%d]", pSelect->listSize, pSelect->multiple,
           pSelect->height, pSelect->width);
  }
}

// The lines under an element: a TEXTAREA's text, a SELECT's options.
void AppendFieldLines(std::string& out, CHtmlElement* pElement) {
  if (auto* pArea = dynamic_cast<CTextAreaElement*>(pElement)) {
    AppendText(out, "  initial ", pArea->initialText);
    AppendText(out, " current ", pArea->currentValue);
    out += '\n';
  }
  if (auto* pSelect = dynamic_cast<CSelectElement*>(pElement)) {
    for (int i = 0; i < pSelect->GetOptionCount(); ++i) {
      const CSelectOption* pOption = pSelect->GetOption(i);
      Append(out, "  option %d selected=%u/%u", i, pOption->selected, pOption->current);
      if (pOption->hasValue) AppendText(out, " value=", pOption->value);
      out += " pieces";
      // The option's text pieces are listed one by one in quotes.
      for (int j = 0; j < static_cast<int>(pOption->textPieces.GetSize()); ++j)
        AppendText(out, " ", pOption->textPieces[j]);
      out += '\n';
    }
  }
}

// The marks that end an element's first line (links and fields the view
// listed), for the elements of table cells as for the document's.
using CMarks = std::function<std::string(CHtmlElement*)>;

// Declared ahead because DumpTable and DumpContents dump the elements inside table cells through
// it.
std::string DumpOne(int nIndex, CHtmlElement* pElement, const char* pszMarks, const CMarks& marks);

// Every line of the text with the prefix in front.
std::string Indented(const std::string& text, const char* pszPrefix) {
  // Every line, including a last one without a newline, gets the prefix: "a\nb" with two spaces
  // gives "  a\n  b"; empty text gives nothing.
  std::string out;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    out += pszPrefix;
    out.append(text, from, next - from);
    from = next;
  }
  return out;
}

std::string ColorText(COLORREF color) {
  // NO_COLOR prints as none; any other colour prints its low 24 bits as six hex digits.
  if (color == NO_COLOR) return "none";
  char sz[16];
  std::snprintf(sz, sizeof sz, "%06X", color & 0xFFFFFF);
  return sz;
}

void DumpContents(std::string& out, const char* pszPrefix, const CElementArray& contents,
                  const CMarks& marks) {
  // Numbering restarts at 0 inside each cell or caption, and every nested element gets its own
  // marks.
  for (int i = 0; i < contents.GetSize(); ++i) {
    const std::string mark = marks(contents.GetAt(i));
    out += Indented(DumpOne(i, contents.GetAt(i), mark.empty() ? nullptr : mark.c_str(), marks), pszPrefix);
  }
}

// The table's attributes, its sizes once a pass computed them, and per row
// its slot grid (TD or TH where a cell starts, -- where a span covers the
// column) followed by each cell and its contents.
void DumpTable(std::string& out, CHtmlTable& table, const CMarks& marks) {
  Append(out,
         "  table align=%u border=%d spacing=%d padding=%d width=%d%s bg=%s columns=%d rows=%d overhead=%d "
         "depth=%d\n",
         table.GetTableAlign(), table.m_nBorder, table.m_nCellSpacing, table.m_nCellPadding,
         table.m_nTableWidth, table.m_bWidthPercent ? "%" : "", ColorText(table.m_bgColor).c_str(),
         table.m_nColumnCount, table.GetRowCount(), table.m_nOverhead, table.m_nNestingDepth);
  // Column extents appear only once they exist, and each width follows its extent after = once
  // widths are computed.
  if (const CColumnExtent* cols = table.GetColumns()) {
    out += "  columns";
    for (int i = 0; i < table.m_nColumnCount; ++i) {
      Append(out, " %d/%d", cols[i].minWidth, cols[i].maxWidth);
      if (const int* widths = table.GetColumnWidths()) Append(out, "=%d", widths[i]);
    }
    out += '\n';
  }
  // Sizes of the laid-out table, printed only once column widths exist.
  if (table.GetColumnWidths())
    Append(out, "  sized content=%d height=%d right=%d bottom=%d\n", table.m_nContentWidth,
           table.m_nTableHeight, table.m_nRightX, table.m_nBottom);
  if (table.m_pCaption) {
    Append(out, "  caption %s\n", table.m_pCaption->m_nPosition == CAPTION_BOTTOM ? "bottom" : "top");
    DumpContents(out, "    ", table.m_pCaption->m_contents, marks);
  }
  for (int r = 0; r < table.GetRowCount(); ++r) {
    CHtmlTableRow& row = *table.GetRow(r);
    Append(out, "  row %d align=%u valign=%u bg=%s", row.m_nIndex, row.m_nCellAlign, row.m_nCellVAlign,
           ColorText(row.m_bgColor).c_str());
    if (const int* heights = table.GetRowHeights()) Append(out, " height=%d", heights[r]);
    out += " |";
    // One mark per slot: TH or TD where a cell is held, -- where the slot is empty.
    for (int i = 0; i < row.GetSlotCount(); ++i) {
      const CHtmlTableCell* pCell = row.GetSlot(i);
      out += !pCell ? " --" : pCell->m_nKind == TAG_TH ? " TH" : " TD";
    }
    out += '\n';
    for (int i = 0; i < row.GetSlotCount(); ++i) {
      CHtmlTableCell* pCell = row.GetSlot(i);
      // Only slots that hold a cell get a cell line; the number printed is the slot index.
      if (!pCell) continue;
      Append(out,
             "    cell %d span=%dx%d align=%u valign=%u width=%d%s%s bg=%s min=%d max=%d content=%d "
             "rect=%d,%d,%d,%d\n",
             i, pCell->m_nColSpan, pCell->m_nRowSpan, pCell->m_nCellAlign, pCell->m_nCellVAlign,
             pCell->m_nWidth, pCell->m_bWidthPercent ? "%" : "", pCell->m_bNoWrap ? " nowrap" : "",
             ColorText(pCell->m_bgColor).c_str(), pCell->m_nMinWidth, pCell->m_nMaxWidth,
             pCell->m_nContentHeight, pCell->m_rect.left, pCell->m_rect.top, pCell->m_rect.right,
             pCell->m_rect.bottom);
      DumpContents(out, "      ", pCell->m_contents, marks);
    }
  }
}

std::string DumpOne(int nIndex, CHtmlElement* pElement, const char* pszMarks, const CMarks& marks) {
  std::string out;
  const CBlockFormat& f = pElement->m_format;
  Append(out, "%d %u %s x=%d y=%d h=%d font=%02X/%u/%02X", nIndex, pElement->m_nKind,
         ClassName(pElement).c_str(), pElement->GetX(), pElement->GetY(), pElement->GetHeight(),
         FontKeyFace(pElement->m_dwFontKey), FontKeyPoints(pElement->m_dwFontKey),
         FontKeyFlags(pElement->m_dwFontKey));
  Append(out, " fmt=[align=%u list=%u depth=%u flags=%02X sup=%u sub=%u dl=%u item=%u close=%u indent=%u/%u]",
         f.alignment, f.listKind, f.listDepth, f.flags, f.superscriptLevel, f.subscriptLevel,
         f.definitionDepth, f.itemCounter, f.closingToken, f.leftIndent, f.definitionIndent);
  if (auto* pBreak = dynamic_cast<CBrElement*>(pElement)) Append(out, " clear=%u", pBreak->m_nClear);
  if (auto* pRule = dynamic_cast<CHrElement*>(pElement))
    Append(out, " rule=[align=%u size=%u width=%d%s%s right=%d]", pRule->m_nRuleAlign, pRule->m_nRuleSize,
           pRule->m_nRuleWidth, pRule->m_bWidthIsPercent ? "%" : "", pRule->m_bNoShade ? " noshade" : "",
           pRule->m_nRightX);
  AppendFields(out, pElement);
  auto* pText = dynamic_cast<CTextElement*>(pElement);
  // A text element's own colour is printed only when it has one.
  if (pText && pText->m_color != NO_COLOR) Append(out, " color=%06X", pText->m_color);
  if (pszMarks) out += pszMarks;
  out += '\n';
  AppendFieldLines(out, pElement);
  if (auto* pTable = dynamic_cast<CHtmlTable*>(pElement)) DumpTable(out, *pTable, marks);
  // Only text elements go on to list their characters.
  if (!pText) return out;
  // Text not split into pieces yet, as before a layout, is printed whole.
  if (pText->GetPieces().empty()) {
    out += "  text ";
    AppendChars(out, pText->GetText(), pText->GetLength());
    out += '\n';
  }
  for (const CTextPiece& piece : pText->GetPieces()) {
    Append(out, "  piece x=%d..%d y=%d base=%d ", piece.left, piece.right, piece.top, piece.baseline);
    // first and last are both included: first 4 and last 9 print six characters.
    AppendChars(out, pText->GetText() + piece.first, piece.last - piece.first + 1);
    out += '\n';
  }
  return out;
}

}  // namespace

// Dumps one element with the given marks but none for elements inside its table cells.
std::string DumpElement(int nIndex, CHtmlElement* pElement, const char* pszMarks) {
  return DumpOne(nIndex, pElement, pszMarks, [](CHtmlElement*) { return std::string(); });
}

std::string CDumpDocument::Dump() const {
  std::string out;
  // Width and height are those of the last Layout call, 0 before one.
  Append(out, "page width=%d height=%d elements=%d\n", m_nWidth, m_nHeight, m_view.m_elements.GetSize());
  if (!m_view.m_strTitle.IsEmpty()) {
    out += "title ";
    AppendChars(out, m_view.m_strTitle, m_view.m_strTitle.GetLength());
    out += '\n';
  }
  // Looked up once per element: a page of thousands of links would make a
  // search of the lists quadratic.
  const std::unordered_set<const CHtmlElement*> links(m_view.m_links.begin(), m_view.m_links.end());
  const std::unordered_set<const CHtmlElement*> fields(m_view.m_formFields.begin(),
                                                       m_view.m_formFields.end());
  // Link comes before field when an element is in both lists; the same lookup is passed down to
  // mark elements inside table cells.
  const CMarks marksOf = [&](CHtmlElement* pElement) {
    std::string marks;
    if (links.count(pElement)) marks += " [link]";
    if (fields.count(pElement)) marks += " [field]";
    return marks;
  };
  for (int i = 0; i < m_view.m_elements.GetSize(); ++i) {
    CHtmlElement* pElement = m_view.m_elements.GetAt(i);
    const std::string marks = marksOf(pElement);
    out += DumpOne(i, pElement, marks.empty() ? nullptr : marks.c_str(), marksOf);
  }
  // Image maps follow the elements, each area with its shape number and coordinates.
  for (const auto& [name, areas] : m_view.m_maps.GetMaps()) {
    AppendText(out, "map ", name);
    out += '\n';
    for (const auto& pArea : areas) {
      Append(out, "  area shape=%d coords=", pArea->m_nShape);
      // Coordinates are joined by commas: 0, 0, 10 and 20 print as 0,0,10,20.
      for (size_t i = 0; i < pArea->m_coords.size(); ++i) Append(out, i ? ",%d" : "%d", pArea->m_coords[i]);
      AppendText(out, " href=", pArea->m_strUrl);
      AppendText(out, " alt=", pArea->m_strAlt);
      out += '\n';
    }
  }
  return out;
}
