/*
 * Holds one run of page text as its own copy of UTF-8 bytes, and does the run's measuring, line
 * breaking, painting, selection, copying and searching. Widths come from Scan, which sums cached
 * per-byte and per-character font advances or else measures the text whole, and from DrawnWidth,
 * which turns a scan into the width drawn. In a layout pass Format drops old pieces and adds line
 * items through LayoutUnbroken or LayoutWrapped; PlaceOnLine records one piece per item it is
 * given and draws it, and later passes repaint from those pieces. m_nSelStart and m_nSelLength
 * hold the selection that painting, copying and the search highlight read or set.
 */
#include "html/TextElement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/LayoutContext.h"
#include "html/PageCharset.h"
#include "html/Selection.h"
#include "html/WebFont.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"

namespace {

// The high-byte flag of a palette-relative COLORREF in Windows; every text colour handed to the
// device context here carries it.
constexpr COLORREF kPaletteRelative = 0x02000000;

// A stretch of a run longer than this many bytes is measured by the sum of
// its characters' advances even where the font would join some of them,
// text the advances do not cover is measured in slices of this size, and it
// is drawn only where the device context can show it: the drawing layer
// lays a text out whole each time it draws or measures it, which grows
// faster than the text, so one huge word would freeze the window.
constexpr int kLongStretch = 4096;
// Characters this far outside the clip box are drawn still, so that a glyph
// that reaches beyond its advance is not cut.
constexpr int kClipSlack = 64;

// The mask drops any high byte first, so a colour that already has bits in its top byte still ends
// as the flag plus its RGB.
COLORREF PaletteRelative(COLORREF color) { return (color & 0xFFFFFF) | kPaletteRelative; }

CWebFont* FontForKey(CDC* pDC, DWORD dwKey) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetFont(pDC, dwKey) : nullptr;
}

int AveCharWidth(CDC* pDC) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetAveCharWidth(pDC) : 0;
}

bool HasDC(CDC* pDC) { return pDC && pDC->GetSafeHdc(); }

// The font's byte advances on the device context, measured once; null when
// they cannot be measured.
const float* ByteAdvances(CDC* pDC, CWebFont* pFont) {
  // The 256 byte advances are measured once per font and kept in it. m_bAdvancesExact stays false
  // when the font reports ligatures (GCP_LIGATE), because joined glyphs make the drawn width
  // differ from the sum. The font selected before is put back.
  if (!pFont->m_bAdvancesMeasured) {
    CFont* pOld = pDC->SelectObject(&pFont->m_font);
    const HDC hdc = pDC->GetSafeHdc();
    pFont->m_bAdvancesMeasured = GetCharWidthFloat(hdc, 0, 255, pFont->m_byteAdvances) != FALSE;
    pFont->m_bAdvancesExact = pFont->m_bAdvancesMeasured && !(GetFontLanguageInfo(hdc) & GCP_LIGATE);
    pDC->SelectObject(pOld);
  }
  return pFont->m_bAdvancesMeasured ? pFont->m_byteAdvances : nullptr;
}

// Latin, Greek, Cyrillic letters and the common punctuation, currency and
// letterlike signs: set glyph by glyph like ASCII. Other scripts may join or
// reorder their characters, so their text is measured whole.
bool IsSimpleChar(int nCodePoint) {
  // Covers U+00A0 to U+02FF, U+0370 to U+04FF and U+2000 to U+214F; any other code point above
  // ASCII, such as U+0600, makes Scan and DrawStretch stop summing advances.
  return (nCodePoint >= 0xA0 && nCodePoint < 0x300) || (nCodePoint >= 0x370 && nCodePoint < 0x500) ||
         (nCodePoint >= 0x2000 && nCodePoint < 0x2150);
}

// The advance of a character beyond ASCII, measured on first use; null when
// it is not a simple character.
const float* CharAdvance(CDC* pDC, CWebFont* pFont, int nCodePoint) {
  // Each simple code point's advance is cached in the font; a failed measurement is not cached and
  // returns null, so the next call tries again.
  if (!IsSimpleChar(nCodePoint)) return nullptr;
  auto it = pFont->m_charAdvances.find(nCodePoint);
  if (it == pFont->m_charAdvances.end()) {
    float advance = 0;
    CFont* pOld = pDC->SelectObject(&pFont->m_font);
    const UINT ch = static_cast<UINT>(nCodePoint);
    const BOOL bMeasured = GetCharWidthFloatW(pDC->GetSafeHdc(), ch, ch, &advance);
    pDC->SelectObject(pOld);
    if (!bMeasured) return nullptr;
    it = pFont->m_charAdvances.emplace(nCodePoint, advance).first;
  }
  return &it->second;
}

// The bytes of the character at p: its UTF-8 sequence, or one for a byte
// that starts none.
int CharBytes(const char* p, int nAvailable) {
  int nLength = 1;
  // Only bytes of 0x80 and up are decoded; for those DecodeUtf8 gives the length.
  if (static_cast<unsigned char>(*p) >= 0x80) DecodeUtf8(p, nAvailable, nLength);
  return nLength;
}

}  // namespace

CTextElement::CTextElement(const char* pText, int nLength) : CHtmlElement(TEXT_RUN) {
  // A null text or a length of zero or less leaves the run with no text of its own.
  if (pText && nLength > 0) {
    m_pText = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(nLength));
    std::memcpy(m_pText.get(), pText, static_cast<size_t>(nLength));
    m_nLength = nLength;
  }
}

CTextElement::~CTextElement() = default;

void CTextElement::CopyRun(const CTextElement& from) {
  // Copies the header and colour only; the text comes from the constructor, and layout pieces and
  // selection are not copied.
  CopyHeader(from);
  m_color = from.m_color;
}

CHtmlElement* CTextElement::Clone() {
  // The caller owns the new run.
  auto* pCopy = new CTextElement(m_pText.get(), m_nLength);
  pCopy->CopyRun(*this);
  return pCopy;
}

// An element not laid out yet answers 0, as every element does.
int CTextElement::GetHeight() { return std::max(m_nHeight, 0); }

COLORREF CTextElement::GetTextColor(CEngineView* pView) {
  // The run's own colour wins; without one the view's text colour is used, and with neither the
  // colour is black (0).
  if (m_color != NO_COLOR || !pView) return PaletteRelative(m_color != NO_COLOR ? m_color : 0);
  return PaletteRelative(pView->GetTextColor());
}

// Measuring --------------------------------------------------------------------

CWebFont* CTextElement::SelectFont(CDC* pDC) const {
  // The font is selected only into a real device context and the previous one is not handed back;
  // MeasureWidths and CharIndexAtX select it themselves so they can restore the old one.
  CWebFont* pFont = FontForKey(pDC, m_dwFontKey);
  if (pFont && HasDC(pDC)) pDC->SelectObject(&pFont->m_font);
  return pFont;
}

// A run is drawn in one piece with the font's unrounded advances, so a width
// is the rounded sum of its characters' advances where the font adds them
// up, and a measurement of the whole text otherwise (fonts with ligatures,
// scripts that join their characters). A run's text is UTF-8, as the page
// is read (PageCharset.h), and so is it summed. Without a device context (a host
// that only measures) every byte is one average width of the run's font.
void CTextElement::Scan(CDC* pDC, CWebFont* pFont, CScan& scan, int nFirst, int nCount) const {
  if (nCount <= 0) return;
  // scan.sum grows by this stretch, so a caller can scan a range in consecutive parts; scan.exact
  // stays true only while every part was summed from advances of a font without ligatures.
  if (!pFont) pFont = FontForKey(pDC, m_dwFontKey);
  if (!HasDC(pDC)) {
    // Without a device context each byte counts one average width, so a three-byte UTF-8 character
    // counts three.
    scan.sum += static_cast<double>(nCount) * (pFont ? pFont->m_nAveCharWidth : AveCharWidth(pDC));
    return;
  }
  const char* p = m_pText.get() + nFirst;
  if (const float* advances = pFont ? ByteAdvances(pDC, pFont) : nullptr) {
    double sum = 0;
    int i = 0;
    while (i < nCount) {
      const auto ch = static_cast<unsigned char>(p[i]);
      int nLength = 1;
      const int nCodePoint = ch < 0x80 ? ch : DecodeUtf8(p + i, nCount - i, nLength);
      if (nCodePoint < 0x80) {
        sum += advances[ch];
        ++i;
        continue;
      }
      const float* pAdvance = CharAdvance(pDC, pFont, nCodePoint);
      // The first character that is not simple abandons the partial sum, and the whole stretch is
      // then measured below.
      if (!pAdvance) break;
      sum += *pAdvance;
      i += nLength;
    }
    if (i == nCount) {
      scan.sum += sum;
      scan.exact = scan.exact && pFont->m_bAdvancesExact;
      return;
    }
  }
  if (nCount <= kLongStretch) {
    scan.sum += pDC->GetTextExtent(p, nCount).cx;
  } else {
    // In slices that never split a UTF-8 character: a slice ends at most
    // three bytes early, so that bytes that are no character cost no more
    // than others.
    for (int i = 0; i < nCount;) {
      int n = std::min(kLongStretch, nCount - i);
      // A slice is shortened while the byte just after it is a UTF-8 continuation byte (10xxxxxx),
      // at most three times and never below one byte; if the bytes at offsets 4095 and 4096 both
      // continue a character, n becomes 4094.
      for (int back = 0;
           back < 3 && n > 1 && i + n < nCount && (static_cast<unsigned char>(p[i + n]) & 0xC0) == 0x80;
           ++back)
        --n;
      scan.sum += pDC->GetTextExtent(p + i, n).cx;
      i += n;
    }
  }
  // A measured extent is not exact, so DrawnWidth measures the caller's whole range again instead
  // of trusting the sum of its parts.
  scan.exact = false;
}

int CTextElement::DrawnWidth(CDC* pDC, const CScan& scan, int nFirst, int nCount) const {
  // The sum is trusted when there is no device context, when the range is too long to measure
  // whole, or when every part was exactly summed, and in that case the scan must cover exactly
  // nFirst to nFirst + nCount - 1. Otherwise the range is measured in one call.
  if (!HasDC(pDC) || nCount > kLongStretch || scan.exact) return static_cast<int>(std::lround(scan.sum));
  return pDC->GetTextExtent(m_pText.get() + nFirst, nCount).cx;
}

int CTextElement::Extent(CDC* pDC, int nFirst, int nCount, CWebFont* pFont) const {
  if (nCount <= 0) return 0;
  CScan scan;
  Scan(pDC, pFont, scan, nFirst, nCount);
  return DrawnWidth(pDC, scan, nFirst, nCount);
}

int CTextElement::LineHeight(CDC* pDC) const {
  // Zero when no font is found for the run's key.
  CWebFont* pFont = FontForKey(pDC, m_dwFontKey);
  return pFont ? pFont->m_nLineHeight : 0;
}

// Preformatted and NOBR runs are never broken at blanks; Format gives them to LayoutUnbroken as
// one item.
BOOL CTextElement::IsUnbroken() const { return (m_format.flags & (BLOCK_PRE | BLOCK_NOBR)) != 0; }

// Layout -----------------------------------------------------------------------

int CTextElement::Format(CLayoutContext* pContext) {
  // Only a real layout pass drops the old pieces, because PlaceOnLine records new ones then; a
  // measuring pass records none, so the pieces of the last layout stay.
  if (pContext->layoutPass && !pContext->measureOnly) FreePieces();
  PlaceAtPen(pContext);
  if (pContext->layoutPass) return IsUnbroken() ? LayoutUnbroken(pContext) : LayoutWrapped(pContext);
  // Outside a layout pass, a run that was never placed or whose height is still -1 is not painted
  // and reports 0.
  if (m_x == NOT_LAID_OUT || m_nHeight == -1) return 0;
  PaintPieces(pContext);
  return 1;
}

int CTextElement::LayoutUnbroken(CLayoutContext* pContext) {
  // The whole run becomes one line item however wide, and the run is one line tall.
  CDC* pDC = pContext->dc;
  CWebFont* pFont = SelectFont(pDC);
  const int lh = pFont ? pFont->m_nLineHeight : 0;
  CScan scan;
  Scan(pDC, pFont, scan, 0, m_nLength);
  AddRunItem(pContext, 0, m_nLength - 1, scan, lh);
  m_nHeight = lh;
  return 1;
}

// A line never starts with a blank of a run that is not preformatted: the
// blank is left out here, so the item is as wide as the text drawn.
void CTextElement::AddRunItem(CLayoutContext* pContext, int nFirst, int nLast, const CScan& scan,
                              int nLineHeight) {
  // The blank is dropped only when it leads the line's first item and is not its only character,
  // and the width is measured again because the scan included the blank.
  if (pContext->itemCount == 0 && !(m_format.flags & BLOCK_PRE) && nFirst < nLast && m_pText[nFirst] == ' ') {
    ++nFirst;
    pContext->AddItem(this, Extent(pContext->dc, nFirst, nLast - nFirst + 1), nLineHeight, nFirst,
                      nLast - nFirst + 1);
    return;
  }
  pContext->AddItem(this, DrawnWidth(pContext->dc, scan, nFirst, nLast - nFirst + 1), nLineHeight, nFirst,
                    nLast - nFirst + 1);
}

int CTextElement::LayoutWrapped(CLayoutContext* pContext) {
  // Breaks lines greedily at blanks. Each word is scanned together with the blank after it, and
  // words are added to start..lastFit while they fit in the room left on the line. The first word
  // that does not fit closes the line, and a word too wide for any line is placed alone and
  // overflows. The text after the last blank is handled after the loop.
  CDC* pDC = pContext->dc;
  CWebFont* pFont = FontForKey(pDC, m_dwFontKey);
  const int lh = pFont ? pFont->m_nLineHeight : 0;
  const int acw = AveCharWidth(pDC);
  const int y0 = pContext->y;
  // The line start is the left edge plus the indent in average character widths: left 10, indent 2
  // and width 7 give 24.
  auto lineStart = [&] { return pContext->left + m_format.leftIndent * acw; };
  auto closeLine = [&] {
    pContext->FlushLine();
    pContext->x = lineStart();
    // Flushing places the line's items, and PlaceOnLine selects each run's own font, so this run's
    // font is selected again.
    SelectFont(pDC);
  };
  auto rounded = [](const CScan& scan) { return static_cast<int>(std::lround(scan.sum)); };
  const char* text = m_pText.get();
  SelectFont(pDC);
  if (pContext->x < lineStart()) pContext->x = lineStart();

  int start = 0, lastFit = 0;
  // start..lastFit as measured, and start..the last blank measured, so each
  // word is measured once; the item's drawn width comes from its scan.
  CScan fit, scanned;
  // The index of the last blank whose scan `scanned` holds; -1, or any value before start, means
  // nothing has been scanned since start.
  int scannedTo = -1;
  for (int p = 0; p < m_nLength; ++p) {
    if (text[p] != ' ') continue;
    // Only the new word is scanned, added onto the earlier scan: with blanks at 4 and 9, the first
    // pass scans 0 to 4 and the second only 5 to 9.
    const int from = scannedTo >= start ? scannedTo + 1 : start;
    CScan span = scannedTo >= start ? scanned : CScan{};
    Scan(pDC, pFont, span, from, p - from + 1);
    scannedTo = p;
    scanned = span;
    const int width = rounded(span);
    const int room = pContext->right - pContext->x;
    if (width <= room) {
      lastFit = p;
      fit = span;
      continue;
    }
    // Earlier words fit, so they become one item ending with its blank and the line closes. p is
    // then set so that the loop's increment rescans the overflowing word from the new start, this
    // time against a whole line.
    if (lastFit != start) {
      AddRunItem(pContext, start, lastFit, fit, lh);
      closeLine();
      start = lastFit = lastFit + 1;
      fit = CScan{};
      scannedTo = -1;
      p = start - 1;  // scan again from the new start
      continue;
    }
    // The line is empty and the word still does not fit, so it goes alone on the line,
    // overflowing, and the line closes.
    if (pContext->x == lineStart()) {
      AddRunItem(pContext, start, p, span, lh);
      closeLine();
    } else {
      // Other items share the line, so the word moves to a fresh line and stays pending if it fits
      // there; otherwise it is placed alone and that line closes too.
      closeLine();
      if (width <= pContext->right - lineStart()) {
        lastFit = p;
        fit = span;
        continue;
      }
      AddRunItem(pContext, start, p, span, lh);
      closeLine();
    }
    start = lastFit = p + 1;
    fit = CScan{};
    scannedTo = -1;
  }

  // The text after the last blank or the last break is still to place; unless it overflows, it
  // leaves the line open for the elements that follow.
  if (start < m_nLength) {
    const int from = scannedTo >= start ? scannedTo + 1 : start;
    CScan span = scannedTo >= start ? scanned : CScan{};
    Scan(pDC, pFont, span, from, m_nLength - from);
    const int width = rounded(span);
    const int room = pContext->right - pContext->x;
    const auto isLoneBlank = [&](int nFrom) { return m_nLength - nFrom == 1 && text[nFrom] == ' '; };
    if (width <= room) {
      // A lone trailing blank is not placed at the start of a line.
      if (!(pContext->itemCount == 0 && isLoneBlank(start)))
        AddRunItem(pContext, start, m_nLength - 1, span, lh);
    } else if (lastFit != start) {
      // The words that fit are placed, and the rest goes on the next line without its width being
      // checked.
      AddRunItem(pContext, start, lastFit, fit, lh);
      closeLine();
      start = lastFit + 1;
      if (start < m_nLength && !isLoneBlank(start)) {
        CScan rest;
        Scan(pDC, pFont, rest, start, m_nLength - start);
        AddRunItem(pContext, start, m_nLength - 1, rest, lh);
      }
    } else if (pContext->x != lineStart()) {
      // Nothing fit beside earlier items, so a new line is opened; if the tail fits there, the run
      // ends with that line still open and its height counts it.
      closeLine();
      if (width < pContext->right - lineStart()) {
        if (!isLoneBlank(start)) AddRunItem(pContext, start, m_nLength - 1, span, lh);
        m_nHeight = pContext->y + lh - y0;
        return 1;
      }
      AddRunItem(pContext, start, m_nLength - 1, span, lh);
      closeLine();
    } else {
      AddRunItem(pContext, start, m_nLength - 1, span, lh);
      closeLine();
    }
  }
  // Counts the lines closed since y0, plus the open line if it holds items: y advanced 32 from y0,
  // a line height of 16 and pending items give 48.
  m_nHeight = pContext->y - y0 + (pContext->itemCount > 0 ? lh : 0);
  return 1;
}

int CTextElement::PlaceOnLine(CLayoutContext* pContext, int nItem) {
  // Measuring passes record and draw nothing.
  if (pContext->measureOnly) return 1;
  CLineItem& item = pContext->items[nItem];
  // The first item of a line loses a leading blank here too, and the item's own range changes so
  // the piece and the drawing agree.
  if (nItem == 0 && !(m_format.flags & BLOCK_PRE) && item.textLength > 0 && m_pText[item.textStart] == ' ') {
    ++item.textStart;
    --item.textLength;
  }
  if (item.textLength <= 0) return 1;
  // A raised or lowered run is underlined under its own text.
  const int baseline = pContext->baseline - pContext->ScriptRaise(this);
  // A piece is recorded only in the layout pass, with its first and last byte inclusive.
  if (pContext->layoutPass) {
    m_pieces.push_back(CTextPiece{item.left, item.right, item.top, baseline, item.textStart,
                                  item.textStart + item.textLength - 1});
    pContext->maxX = std::max(pContext->maxX, item.right);
  }
  CDC* pDC = pContext->dc;
  // Drawn at once in view coordinates, with the scroll offsets taken off the document ones, and
  // only when the line is visible.
  if (HasDC(pDC) && pContext->IsVisible(item.top, item.height)) {
    SelectFont(pDC);
    pDC->SetTextColor(GetTextColor(pContext->view));
    PaintPiece(pDC, item.left - pContext->scrollX, item.top - pContext->scrollY, item.textStart,
               item.textLength);
    if (CAnchorRecord* pAnchor = GetAnchor())
      DrawLinkUnderline(pDC, pContext->view, pAnchor, item.left - pContext->scrollX,
                        item.right - pContext->scrollX, baseline - pContext->scrollY);
  }
  return 1;
}

void CTextElement::FreePieces() { m_pieces.clear(); }

void CTextElement::DiscardLayout() { FreePieces(); }

// Painting ---------------------------------------------------------------------

void CTextElement::PaintPieces(CLayoutContext* pContext) {
  // Repaints from the pieces of the last layout, using one line height for every piece's
  // visibility test.
  CDC* pDC = pContext->dc;
  if (!HasDC(pDC)) return;
  const int lh = LineHeight(pDC);
  SelectFont(pDC);
  pDC->SetTextColor(GetTextColor(pContext->view));
  CAnchorRecord* pAnchor = GetAnchor();
  for (const CTextPiece& piece : m_pieces) {
    if (!pContext->IsVisible(piece.top, lh)) continue;
    PaintPiece(pDC, piece.left - pContext->scrollX, piece.top - pContext->scrollY, piece.first,
               piece.last - piece.first + 1);
    if (pAnchor)
      DrawLinkUnderline(pDC, pContext->view, pAnchor, piece.left - pContext->scrollX,
                        piece.right - pContext->scrollX, piece.baseline - pContext->scrollY);
  }
}

void CTextElement::DrawStretch(CDC* pDC, int x, int y, int nFirst, int nCount) const {
  const char* p = m_pText.get();
  // Only stretches longer than kLongStretch are clipped by hand; shorter ones are drawn whole, as
  // are stretches whose font has no measured advances and device contexts without a clip box.
  CWebFont* pFont = nCount > kLongStretch ? FontForKey(pDC, m_dwFontKey) : nullptr;
  const float* advances = pFont ? ByteAdvances(pDC, pFont) : nullptr;
  RECT clip{};
  if (!advances || pDC->GetClipBox(&clip) == ERROR) {
    pDC->TextOut(x, y, p + nFirst, nCount);
    return;
  }
  // The characters that can show: from the first that reaches the clip box
  // to the first that starts beyond it.
  const double left = clip.left - kClipSlack, right = clip.right + kClipSlack;
  const int nEnd = nFirst + nCount;
  double pos = x, startPos = 0;
  int start = -1, i = nFirst;
  // The walk stops at the first character starting beyond right, so i ends one character past the
  // last that can show; a character that is not simple falls back to drawing the stretch whole.
  while (i < nEnd && pos <= right) {
    const auto ch = static_cast<unsigned char>(p[i]);
    int nLength = 1;
    double advance = 0;
    const int nCodePoint = ch < 0x80 ? ch : DecodeUtf8(p + i, nEnd - i, nLength);
    if (nCodePoint < 0x80) {
      advance = advances[ch];
    } else if (const float* pAdvance = CharAdvance(pDC, pFont, nCodePoint)) {
      advance = *pAdvance;
    } else {
      pDC->TextOut(x, y, p + nFirst, nCount);
      return;
    }
    // The first character whose right edge reaches left starts the drawn part. It is drawn at its
    // rounded pen position, so the glyphs keep the places they would have in the whole text.
    if (start < 0 && pos + advance >= left) {
      start = i;
      startPos = pos;
    }
    pos += advance;
    i += nLength;
  }
  // When no character reaches the clip box nothing is drawn.
  if (start >= 0) pDC->TextOut(static_cast<int>(std::lround(startPos)), y, p + start, i - start);
}

void CTextElement::PaintPiece(CDC* pDC, int x, int y, int nFirst, int nCount) {
  // The piece is drawn as up to three stretches: before the selection, the selected bytes in
  // highlight colours on an opaque background, and after it, with x moving on by each stretch's
  // Extent. A piece of 10 to 19 with a selection of 14 to 30 draws 10 to 13 plainly, 14 to 19
  // highlighted and nothing after.
  const int nLast = nFirst + nCount - 1;
  const int selFirst = m_nSelStart, selLast = m_nSelStart + m_nSelLength - 1;
  if (m_nSelLength == 0 || selLast < nFirst || selFirst > nLast) {
    DrawStretch(pDC, x, y, nFirst, nCount);
    return;
  }
  const int from = std::max(nFirst, selFirst), to = std::min(nLast, selLast);
  if (from > nFirst) {
    DrawStretch(pDC, x, y, nFirst, from - nFirst);
    x += Extent(pDC, nFirst, from - nFirst);
  }
  const int oldMode = pDC->SetBkMode(OPAQUE);
  const COLORREF oldBack = pDC->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF oldText = pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  DrawStretch(pDC, x, y, from, to - from + 1);
  // The mode and colours are restored, so the rest of the piece and later pieces are drawn
  // plainly.
  pDC->SetBkMode(oldMode);
  pDC->SetBkColor(oldBack);
  pDC->SetTextColor(oldText);
  x += Extent(pDC, from, to - from + 1);
  if (to < nLast) DrawStretch(pDC, x, y, to + 1, nLast - to);
}

void CTextElement::DrawLinkUnderline(CDC* pDC, CEngineView* pView, CAnchorRecord* pAnchor, int xFrom, int xTo,
                                     int y) {
  // Only anchors with a URL are underlined, only with a view, and not when the settings turn
  // underlined links off.
  if (!pAnchor || pAnchor->m_strUrl.IsEmpty() || !pView) return;
  CEngineSettings* pSettings = GetEngineSettings();
  if (pSettings && !pSettings->GetUnderlinedLinks()) return;
  CPen pen(PS_SOLID, 1, pAnchor->m_bVisited ? pView->GetVisitedLinkColor() : pView->GetLinkColor());
  CPen* pOld = pDC->SelectObject(&pen);
  pDC->MoveTo(xFrom, y);
  pDC->LineTo(xTo, y);
  // The old pen is selected back before the local pen is destroyed at the end of the scope.
  pDC->SelectObject(pOld);
}

// Hit test and widths ----------------------------------------------------------

int CTextElement::HitTest(POINT pt) {
  // Pieces are in document coordinates and each is one line tall, with the height looked up
  // without a device context.
  const int lh = LineHeight(nullptr);
  for (const CTextPiece& piece : m_pieces)
    if (pt.x >= piece.left && pt.x < piece.right && pt.y >= piece.top && pt.y < piece.top + lh) return 1;
  return 0;
}

int CTextElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  // The maximum is the whole run on one line, and the minimum is its widest blank-separated word
  // without blanks, so "ab cde" gives the width of "cde". Runs that must not break, and runs of
  // blanks only, get a minimum equal to the maximum. The font selected before is restored, and the
  // result is 1.
  CDC* pDC = pContext->dc;
  CFont* pOld = nullptr;
  CWebFont* pFont = FontForKey(pDC, m_dwFontKey);
  if (pFont && HasDC(pDC)) pOld = pDC->SelectObject(&pFont->m_font);
  const int maximum = Extent(pDC, 0, m_nLength, pFont);
  int minimum = 0;
  if (IsUnbroken()) {
    minimum = maximum;
  } else {
    for (int i = 0; i < m_nLength;) {
      while (i < m_nLength && m_pText[i] == ' ') ++i;
      int j = i;
      while (j < m_nLength && m_pText[j] != ' ') ++j;
      minimum = std::max(minimum, Extent(pDC, i, j - i, pFont));
      i = j;
    }
    if (minimum == 0) minimum = maximum;
  }
  if (pOld) pDC->SelectObject(pOld);
  *pnMinimum = minimum;
  *pnMaximum = maximum;
  return 1;
}

// Selection --------------------------------------------------------------------

int CTextElement::IsSelectable() { return 1; }

int CTextElement::HasSelection() { return m_nSelLength != 0; }

BOOL CTextElement::GetSelectedRange(const CTextPiece& piece, int& nFrom, int& nTo) const {
  // The range is inclusive. A selection as long as the run covers every piece whole; otherwise the
  // piece is cut to the selection, and FALSE means the two do not meet.
  if (m_nSelLength == 0) return FALSE;
  if (m_nSelLength >= m_nLength) {
    nFrom = piece.first;
    nTo = piece.last;
    return TRUE;
  }
  const int from = std::max(piece.first, m_nSelStart);
  const int to = std::min(piece.last, m_nSelStart + m_nSelLength - 1);
  if (from > to) return FALSE;
  nFrom = from;
  nTo = to;
  return TRUE;
}

int CTextElement::ClearSelection(CSelectionRecord* pSelection, int bRepaint) {
  // Returns 0 when nothing was selected. With a view to repaint, each piece that holds selected
  // text has its whole line rectangle invalidated through the view.
  if (m_nSelLength == 0) return 0;
  if (bRepaint && pSelection && pSelection->view) {
    const int lh = LineHeight(nullptr);
    for (const CTextPiece& piece : m_pieces) {
      int from, to;
      if (!GetSelectedRange(piece, from, to)) continue;
      RECT rect{piece.left - pSelection->scrollX, piece.top - pSelection->scrollY,
                piece.right - pSelection->scrollX, piece.top + lh - pSelection->scrollY};
      pSelection->view->InvalidateRect(rect);
    }
  }
  m_nSelLength = 0;
  m_nSelStart = 0;
  return 1;
}

int CTextElement::SelectAll(CSelectionRecord* pSelection, int bRepaint) {
  // Returns 0 when the whole run is selected already. With a repaint, each piece that was not
  // wholly selected before is clipped, erased and painted again at once. pSelection is read only
  // once a device context exists, and that needs a view taken from it.
  if (m_nSelLength >= m_nLength) return 0;
  CEngineView* pView = pSelection ? pSelection->view : nullptr;
  CDC* pDC = bRepaint && pView ? pView->GetViewDC() : nullptr;
  const int oldStart = m_nSelStart, oldLength = m_nSelLength;
  m_nSelStart = 0;
  m_nSelLength = m_nLength;
  if (HasDC(pDC)) {
    const int lh = LineHeight(pDC);
    SelectFont(pDC);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetTextColor(pView));
    for (const CTextPiece& piece : m_pieces) {
      if (oldLength > 0 && oldStart <= piece.first && oldStart + oldLength - 1 >= piece.last) continue;
      RECT rect{piece.left - pSelection->scrollX, piece.top - pSelection->scrollY,
                piece.right - pSelection->scrollX, piece.top + lh - pSelection->scrollY};
      // SaveDC and RestoreDC(-1) undo the clip, so each piece gets its own.
      pDC->SaveDC();
      pDC->IntersectClipRect(&rect);
      pView->EraseRect(pDC, rect);
      PaintPiece(pDC, rect.left, rect.top, piece.first, piece.last - piece.first + 1);
      pDC->RestoreDC(-1);
    }
  }
  if (pDC) pView->ReleaseViewDC(pDC);
  return 1;
}

int CTextElement::CharIndexAtX(CDC* pDC, const CTextPiece& piece, int x) {
  // Skips a leading blank as layout does, then steps through whole characters with CharBytes and
  // returns the first whose right edge reaches x. With characters 8 wide, a left of 100 and x 113,
  // the first ends at 108 and the second at 116, so the second is returned. An x at or left of the
  // piece gives its first character, and an x beyond the end gives the last.
  int start = piece.first;
  if (m_pText[start] == ' ' && !(m_format.flags & BLOCK_PRE) && start < piece.last) ++start;
  if (piece.left >= x) return start;
  CWebFont* pFont = FontForKey(pDC, m_dwFontKey);
  CFont* pOld = pFont && HasDC(pDC) ? pDC->SelectObject(&pFont->m_font) : nullptr;
  // Whole characters only: a selection cut inside one would copy and draw
  // its stray bytes.
  const char* p = m_pText.get();
  int result = start;
  CScan scan;
  for (int i = start; i <= piece.last;) {
    const int n = CharBytes(p + i, piece.last + 1 - i);
    result = i;
    Scan(pDC, pFont, scan, i, n);
    // The scan grows character by character from start, so DrawnWidth sees exactly start to i + n
    // - 1.
    if (piece.left + DrawnWidth(pDC, scan, start, i + n - start) >= x) break;
    i += n;
  }
  if (pOld) pDC->SelectObject(pOld);
  return result;
}

int CTextElement::SelectInRect(CSelectionRecord* pSelection) {
  // A fully selected run stays so, and a run with no pieces has not been laid out, so nothing in
  // it is selected.
  if (m_nSelLength == m_nLength) return 1;
  if (m_pieces.empty()) return 0;
  CEngineView* pView = pSelection->view;
  CDC* pDC = pView ? pView->GetViewDC() : nullptr;
  const int lh = LineHeight(pDC);
  const int elementTop = m_pieces.front().top, elementBottom = m_pieces.back().top + lh;
  if (pSelection->bottom < elementTop || pSelection->top > elementBottom) {
    if (pDC) pView->ReleaseViewDC(pDC);
    return 0;
  }
  // A band past both the top and the bottom of the run selects all of it.
  if (pSelection->top < elementTop && pSelection->bottom > elementBottom) {
    if (pDC) pView->ReleaseViewDC(pDC);
    SelectAll(pSelection, TRUE);
    return 1;
  }
  int count = 0, firstSelected = -1;
  const int oldStart = m_nSelStart, oldLength = m_nSelLength;
  for (const CTextPiece& piece : m_pieces) {
    // A piece that holds only a leading blank at offset 0 is skipped.
    if (piece.first == 0 && piece.last == 0 && m_pText[0] == ' ') continue;
    // The walk stops at the first piece at or below the band's bottom, and pieces wholly above the
    // band are skipped.
    if (piece.top >= pSelection->bottom) break;
    if (piece.top + lh < pSelection->top) continue;
    int from = piece.first, to = piece.last;
    // A line cut by the band's top starts at the band's left edge, a line cut by its bottom ends
    // at its right edge, and lines wholly inside are selected whole.
    const bool bCut = pSelection->top > piece.top || pSelection->bottom < piece.top + lh;
    if (bCut) {
      if (!(piece.left < pSelection->right && piece.right >= pSelection->left)) break;
      const bool bEndCut = piece.top + lh >= pSelection->bottom;
      if (pSelection->top > piece.top) from = CharIndexAtX(pDC, piece, pSelection->left);
      if (bEndCut) to = CharIndexAtX(pDC, piece, pSelection->right);
      // A bottom line whose run starts at or past the band's right edge ends the walk.
      if (to == 0 && piece.left >= pSelection->right) break;
      // The last character selected is taken whole.
      if (bEndCut) to += CharBytes(m_pText.get() + to, piece.last + 1 - to) - 1;
    }
    // The selection becomes one range that starts at the first byte selected, with a length equal
    // to the count summed over the pieces.
    if (to < from) continue;
    if (firstSelected < 0) firstSelected = from;
    count += to - from + 1;
    // Draw at once what was not selected before.
    if (HasDC(pDC)) {
      // The old selection is put back for a moment to see whether this range was already drawn
      // selected. If it was not, the selection so far is set, the newly selected part is clipped
      // and erased, and the whole piece is repainted inside the clip.
      m_nSelStart = oldStart;
      m_nSelLength = oldLength;
      int oldFrom, oldTo;
      const bool bWasSelected = GetSelectedRange(piece, oldFrom, oldTo) && oldFrom <= from && oldTo >= to;
      if (!bWasSelected) {
        m_nSelStart = firstSelected;
        m_nSelLength = count;
        const int left = piece.left + Extent(pDC, piece.first, from - piece.first);
        RECT rect{left - pSelection->scrollX, piece.top - pSelection->scrollY,
                  left + Extent(pDC, from, to - from + 1) - pSelection->scrollX,
                  piece.top + lh - pSelection->scrollY};
        SelectFont(pDC);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(GetTextColor(pView));
        pDC->SaveDC();
        pDC->IntersectClipRect(&rect);
        pView->EraseRect(pDC, rect);
        PaintPiece(pDC, piece.left - pSelection->scrollX, piece.top - pSelection->scrollY, piece.first,
                   piece.last - piece.first + 1);
        pDC->RestoreDC(-1);
      }
    }
  }
  if (pDC) pView->ReleaseViewDC(pDC);
  // No byte was selected, so the old selection is kept.
  if (count == 0) {
    m_nSelStart = oldStart;
    m_nSelLength = oldLength;
    return 0;
  }
  m_nSelStart = firstSelected;
  m_nSelLength = count;
  return 1;
}

// Copy and find ----------------------------------------------------------------

int CTextElement::AppendText(HGLOBAL* phText, int* pnLength) {
  // Appends the selected bytes to the movable global block, growing it by their count: a block of
  // 10 bytes and 5 selected give 15, with the new bytes at 10 to 14. No terminator is added.
  // Returns 0 when the block cannot grow or be locked, and 1 otherwise, including when nothing is
  // selected.
  if (m_nSelLength == 0) return 1;
  // The selection is clamped to the text first.
  const int nStart = std::clamp(m_nSelStart, 0, m_nLength);
  const int nCount = std::min(m_nSelLength, m_nLength - nStart);
  if (nCount <= 0) return 1;
  HGLOBAL hGrown = GlobalReAlloc(*phText, static_cast<size_t>(*pnLength) + static_cast<size_t>(nCount),
                                 GMEM_MOVEABLE | GMEM_DDESHARE);
  if (!hGrown) return 0;
  *phText = hGrown;
  auto* p = static_cast<char*>(GlobalLock(*phText));
  if (!p) return 0;
  std::memcpy(p + *pnLength, m_pText.get() + nStart, static_cast<size_t>(nCount));
  *pnLength += nCount;
  GlobalUnlock(*phText);
  return 1;
}

int CTextElement::FindText(CFindState* pFind) {
  // A negative count is taken as no partial match.
  if (pFind->matched <= 0) pFind->matched = 0;
  int start = 0;
  // A search resuming after a match starts just past that match's end in this run, at most at the
  // end of the text, and the resume mark is used only once.
  if (pFind->resumeElement) {
    start = std::min(pFind->foundEnd + 1, m_nLength);
    pFind->resumeElement = nullptr;
  }
  // On a match the run joins the spanned runs with the characters scanned from start to i, the
  // match is highlighted, and 1 ends the search here.
  auto found = [&](int i) {
    pFind->foundEnd = i;
    pFind->SpanRun(this, i - start + 1);
    HighlightMatch(pFind);
    return 1;
  };
  int i = start;
  // A match begun in an earlier run goes on character by character.
  for (; i < m_nLength && pFind->matched > 0; ++i)
    if (pFind->Advance(m_pText[i], i - start + 1)) return found(i);
  if (i < m_nLength) {
    // Nothing pending: the first whole match in the rest is found in bulk
    // and stepped through from its start. Without one, only the last
    // characters can begin a match that goes on into the next run.
    const int at = pFind->FindIn(m_pText.get() + i, m_nLength - i);
    // With no whole match, only the last pattern-length-minus-one characters are stepped: a run of
    // 100 and a pattern of 5 step 96 to 99. nScannedInRun still counts from start, skipped bytes
    // included.
    const int from = at >= 0 ? i + at : std::max(i, m_nLength - (pFind->PatternLength() - 1));
    for (int j = from; j < m_nLength; ++j)
      if (pFind->Advance(m_pText[j], j - start + 1)) return found(j);
  }
  // A partial match at the end of the run goes on into the next run, so this run joins spanned
  // with everything it scanned; otherwise the search state is reset.
  if (pFind->matched > 0)
    pFind->SpanRun(this, m_nLength - start);
  else
    pFind->ResetMatch();
  return 0;
}

void CTextElement::HighlightMatch(CFindState* pFind) {
  // Any earlier selection in the view is cleared first.
  if (pFind->view) pFind->view->ClearSelection();
  std::vector<CTextElement*>& runs = pFind->spanned;
  if (runs.empty()) return;
  CTextElement* pLast = runs.back();
  // The last run holds the match's end, and its selection runs back `matched` characters, stopping
  // at offset 0. Runs between the first and last are selected whole, and the first run gets the
  // remaining characters at its end. A match of 7 ending at offset 2 of the last run, with one run
  // of 2 between, selects 3 in the last run, 2 in the middle and the final 2 of the first.
  pLast->m_nSelStart = std::max(0, pFind->foundEnd - pFind->matched + 1);
  pLast->m_nSelLength = pFind->foundEnd - pLast->m_nSelStart + 1;
  int later = pLast->m_nSelLength;
  for (size_t i = runs.size() - 1; i-- > 1;) {
    runs[i]->m_nSelStart = 0;
    runs[i]->m_nSelLength = runs[i]->m_nLength;
    later += runs[i]->m_nLength;
  }
  if (runs.size() > 1) {
    CTextElement* pFirst = runs.front();
    const int n = std::clamp(pFind->matched - later, 0, pFirst->m_nLength);
    pFirst->m_nSelStart = pFirst->m_nLength - n;
    pFirst->m_nSelLength = n;
  }
}

// Links ------------------------------------------------------------------------

CTextLinkElement::CTextLinkElement(CAnchorRecord* pAnchor, const char* pText, int nLength)
    : CTextElement(pText, nLength), m_pAnchor(pAnchor) {}

CTextLinkElement::~CTextLinkElement() = default;

CHtmlElement* CTextLinkElement::Clone() {
  // The copy shares the same anchor record.
  auto* pCopy = new CTextLinkElement(m_pAnchor, GetText(), GetLength());
  pCopy->CopyRun(*this);
  return pCopy;
}

CAnchorRecord* CTextLinkElement::GetAnchor() { return m_pAnchor; }

int CTextLinkElement::HitTest(POINT pt) {
  // An anchor with no URL does not count as hit.
  if (!m_pAnchor || m_pAnchor->m_strUrl.IsEmpty()) return 0;
  return CTextElement::HitTest(pt);
}

COLORREF CTextLinkElement::GetTextColor(CEngineView* pView) {
  // The run's own colour comes first; then black without a view; then the view's text colour when
  // the anchor has no URL; otherwise the visited or unvisited link colour.
  if (m_color != NO_COLOR) return PaletteRelative(m_color);
  if (!pView) return PaletteRelative(0);
  if (!m_pAnchor || m_pAnchor->m_strUrl.IsEmpty()) return PaletteRelative(pView->GetTextColor());
  return PaletteRelative(m_pAnchor->m_bVisited ? pView->GetVisitedLinkColor() : pView->GetLinkColor());
}
