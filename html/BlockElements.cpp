/*
 * Implements cloning and the layout, paint, search and text-export behaviour of block-level HTML
 * elements: headings, paragraphs, divisions, line breaks, preformatted text, forms, lists and
 * their items, definitions, quotations and horizontal rules. Each Format runs in one of two modes
 * chosen by pContext->layoutPass: the layout pass breaks lines, moves the pen to the element's
 * indent and records positions, while the other pass places the element at the pen and, for list
 * items and rules, paints at the stored position. GetBlankLines gives the spacing an element asks
 * for, FindText ends a partial search match at block boundaries, and AppendText adds a line end to
 * exported text. Markers and rules draw on the context's DC, shifted by its scroll offsets.
 */
#include "html/BlockElements.h"

#include <algorithm>
#include <cstdio>

#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/LayoutContext.h"
#include "html/Selection.h"
#include "html/WebFont.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"

namespace {

// A copy of an element whose class has no fields beyond the header.
template <class T, class... Args>
CHtmlElement* CloneHeader(const CHtmlElement& from, Args... args) {
  // The extra arguments reach the constructor by value, so kinds such as m_nKind survive the copy;
  // CopyHeader then takes the shared header fields.
  T* pCopy = new T(args...);
  pCopy->CopyHeader(from);
  return pCopy;
}

}  // namespace

CHtmlElement* CBlockStartElement::Clone() { return CloneHeader<CBlockStartElement>(*this, m_nKind); }

CHtmlElement* CBlockEndElement::Clone() { return CloneHeader<CBlockEndElement>(*this, m_nKind); }

CHtmlElement* CParagraphElement::Clone() { return CloneHeader<CParagraphElement>(*this); }

CHtmlElement* CDivElement::Clone() { return CloneHeader<CDivElement>(*this); }

// Has its own field, so m_nClear is copied by hand instead of through CloneHeader.
CHtmlElement* CBrElement::Clone() {
  auto* pCopy = new CBrElement;
  pCopy->CopyHeader(*this);
  pCopy->m_nClear = m_nClear;
  return pCopy;
}

CHtmlElement* CPreElement::Clone() { return CloneHeader<CPreElement>(*this); }

CHtmlElement* CPreLineBreak::Clone() { return CloneHeader<CPreLineBreak>(*this); }

CHtmlElement* CPhraseElement::Clone() { return CloneHeader<CPhraseElement>(*this, m_nKind); }

CHtmlElement* CListItemElement::Clone() { return CloneHeader<CListItemElement>(*this); }

CHtmlElement* CDdElement::Clone() { return CloneHeader<CDdElement>(*this); }

CHtmlElement* CDtElement::Clone() { return CloneHeader<CDtElement>(*this); }

CHtmlElement* CUnorderedListElement::Clone() { return CloneHeader<CUnorderedListElement>(*this); }

CHtmlElement* COrderedListElement::Clone() { return CloneHeader<COrderedListElement>(*this); }

CHtmlElement* CDefListElement::Clone() { return CloneHeader<CDefListElement>(*this); }

CHtmlElement* CAddressElement::Clone() { return CloneHeader<CAddressElement>(*this); }

CHtmlElement* CBlockquoteElement::Clone() { return CloneHeader<CBlockquoteElement>(*this); }

CHtmlElement* CMathElement::Clone() { return CloneHeader<CMathElement>(*this); }

CHtmlElement* CSupElement::Clone() { return CloneHeader<CSupElement>(*this); }

CHtmlElement* CSubElement::Clone() { return CloneHeader<CSubElement>(*this); }

CHtmlElement* CFormElement::Clone() {
  auto* pCopy = new CFormElement;
  pCopy->CopyHeader(*this);
  pCopy->m_strAction = m_strAction;
  pCopy->m_strMethod = m_strMethod;
  pCopy->m_strEncoding = m_strEncoding;
  return pCopy;
}

CHtmlElement* CHrElement::Clone() {
  auto* pCopy = new CHrElement;
  pCopy->CopyHeader(*this);
  pCopy->m_nRuleAlign = m_nRuleAlign;
  pCopy->m_nRuleSize = m_nRuleSize;
  pCopy->m_nRuleWidth = m_nRuleWidth;
  pCopy->m_bWidthIsPercent = m_bWidthIsPercent;
  pCopy->m_bNoShade = m_bNoShade;
  return pCopy;
}

// Layout -----------------------------------------------------------------------

namespace {

// These helpers answer 0 or nullptr when no engine settings exist, so widths and heights fall back
// to zero.
int AveCharWidth(CDC* pDC) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetAveCharWidth(pDC) : 0;
}

int NormalLineHeight(CDC* pDC) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetLineHeight(pDC) : 0;
}

CWebFont* FontOf(CDC* pDC, const CHtmlElement& element) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetFont(pDC, element.m_dwFontKey) : nullptr;
}

bool HasDC(CDC* pDC) { return pDC && pDC->GetSafeHdc(); }

// Indents count in average character widths: leftIndent 4 with 7-pixel characters gives 28 pixels.
int IndentPixels(CLayoutContext* pContext, const CHtmlElement& element) {
  return element.m_format.leftIndent * AveCharWidth(pContext->dc);
}

void IndentPen(CLayoutContext* pContext, const CHtmlElement& element) {
  pContext->x = pContext->left + IndentPixels(pContext, element);
}

// A block boundary ends a partial match and answers "not found".
int EndMatch(CFindState* pFind) {
  pFind->ResetMatch();
  return 0;
}

int CrLf(HGLOBAL* phText, int* pnLength) { return AppendCrLf(*phText, *pnLength); }

}  // namespace

// Pads to three digits and adds ". ": 7 gives "  7. ", 12 gives " 12. " and 1234 gives "1234. ", a
// wider marker; the largest WORD fits the buffer.
CString FormatItemNumber(WORD nItem) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "%3u. ", static_cast<unsigned>(nItem));
  return CString(sz);
}

// Headings and paragraphs: a line end and a blank line before them.
int CBlockStartElement::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) {
    // The indent is set before the line break here, and BreakLine(1) asks for the blank line
    // GetBlankLines reports.
    IndentPen(pContext, *this);
    pContext->BreakLine(1);
  }
  // Runs in both passes so the element has a position even when no line is broken.
  PlaceAtPen(pContext);
  return 1;
}
int CBlockStartElement::GetBlankLines() { return 1; }
int CBlockStartElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CBlockStartElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CParagraphElement::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) {
    IndentPen(pContext, *this);
    pContext->BreakLine(1);
  }
  PlaceAtPen(pContext);
  return 1;
}
int CParagraphElement::GetBlankLines() { return 1; }
int CParagraphElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CParagraphElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CDivElement::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) {
    IndentPen(pContext, *this);
    // A division starts a new line without a blank one, matching its 0 blank lines.
    pContext->BreakLine(0);
  }
  PlaceAtPen(pContext);
  return 1;
}
int CDivElement::GetBlankLines() { return 0; }

// Kinds answering 1 add a blank line and 0 a line end; the -1 kinds are inline ends that FindText
// and AppendText pass over without breaking the text.
int CBlockEndElement::GetBlankLines() {
  switch (m_nKind) {
    case TAG_BLOCKQUOTE_END:
    case TAG_H_END:
    case TAG_PRE_END:
      return 1;
    case TAG_ADDRESS_END:
    case TAG_CAPTION_END:
    case TAG_FIG_END:
    case TAG_MATH_END:
    case TAG_SUB_END:
    case TAG_SUP_END:
      return -1;
    default:
      return 0;
  }
}

int CBlockEndElement::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) {
    // Blockquote ends break with a blank line before restoring the indent, list and container ends
    // break without one, and heading and preformatted ends indent first and then break with a
    // blank line; other ends only take their position.
    switch (m_nKind) {
      case TAG_BLOCKQUOTE_END:
        pContext->BreakLine(1);
        IndentPen(pContext, *this);
        break;
      case TAG_DIV_END:
      case TAG_DL_END:
      case TAG_FORM_END:
      case TAG_LH_END:
      case TAG_OL_END:
      case TAG_P_END:
      case TAG_TABLE_END:
      case TAG_UL_END:
        pContext->BreakLine(0);
        IndentPen(pContext, *this);
        break;
      case TAG_H_END:
      case TAG_PRE_END:
        IndentPen(pContext, *this);
        pContext->BreakLine(1);
        break;
      default:
        break;
    }
  }
  PlaceAtPen(pContext);
  return 1;
}
// A negative count lets a search run on across the end tag, and AppendText then answers 1 without
// a line end.
int CBlockEndElement::FindText(CFindState* pFind) { return GetBlankLines() >= 0 ? EndMatch(pFind) : 0; }
int CBlockEndElement::AppendText(HGLOBAL* phText, int* pnLength) {
  return GetBlankLines() >= 0 ? CrLf(phText, pnLength) : 1;
}

// Line breaks ------------------------------------------------------------------

int CBrElement::Format(CLayoutContext* pContext) {
  // Placed before the pass check, so the painting pass only records the position.
  PlaceAtPen(pContext);
  if (!pContext->layoutPass) return 1;
  pContext->BreakLine(0);
  // Floats are cleared after the break: CLEAR_LEFT and CLEAR_RIGHT empty one side, CLEAR_ALL both,
  // and CLEAR_NO_VALUE drops only the topmost float on each side.
  switch (m_nClear) {
    case CLEAR_LEFT:
      ClearLeftFloats(pContext);
      break;
    case CLEAR_RIGHT:
      ClearRightFloats(pContext);
      break;
    case CLEAR_ALL:
      ClearLeftFloats(pContext);
      ClearRightFloats(pContext);
      break;
    case CLEAR_NO_VALUE:
      PopTopFloats(pContext);
      break;
    default:
      break;
  }
  IndentPen(pContext, *this);
  return 1;
}
int CBrElement::GetBlankLines() { return 0; }
int CBrElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CBrElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

// The clears move the pen to a float's bottom exactly: no gap as when a line
// is fitted.
void CBrElement::ClearLeftFloats(CLayoutContext* pContext) {
  // Pops from the top of the stack, giving each float's width back to the margin and moving the
  // pen below it: a left float 100 wide ending at 250 with y 200 moves left back by 100 and y to
  // 250.
  while (pContext->leftFloatCount > 0) {
    const CFloatEntry& entry = pContext->leftFloats[--pContext->leftFloatCount];
    pContext->left -= entry.width;
    pContext->y = std::max(pContext->y, entry.bottom);
  }
}

void CBrElement::ClearRightFloats(CLayoutContext* pContext) {
  while (pContext->rightFloatCount > 0) {
    const CFloatEntry& entry = pContext->rightFloats[--pContext->rightFloatCount];
    pContext->right += entry.width;
    pContext->y = std::max(pContext->y, entry.bottom);
  }
}

void CBrElement::PopTopFloats(CLayoutContext* pContext) {
  // Takes at most one float from each side, the last one pushed.
  if (pContext->leftFloatCount > 0) {
    const CFloatEntry& entry = pContext->leftFloats[--pContext->leftFloatCount];
    pContext->left -= entry.width;
    pContext->y = std::max(pContext->y, entry.bottom);
  }
  if (pContext->rightFloatCount > 0) {
    const CFloatEntry& entry = pContext->rightFloats[--pContext->rightFloatCount];
    pContext->right += entry.width;
    pContext->y = std::max(pContext->y, entry.bottom);
  }
}

int CPreElement::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) {
    IndentPen(pContext, *this);
    pContext->BreakLine(0);
  }
  PlaceAtPen(pContext);
  return 1;
}
int CPreElement::GetBlankLines() { return 0; }
int CPreElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CPreElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

// Empty lines of preformatted text keep their height.
int CPreLineBreak::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) {
    const int y = pContext->y;
    pContext->FlushLine();
    // When FlushLine leaves y unchanged the line was empty, so a normal line height is added by
    // hand, e.g. y 300 with 16-pixel lines becomes 316, and floats the pen has passed are
    // released.
    if (pContext->y == y) {
      pContext->y += NormalLineHeight(pContext->dc);
      pContext->ReleaseFloats();
    }
    IndentPen(pContext, *this);
  }
  PlaceAtPen(pContext);
  return 1;
}
int CPreLineBreak::GetBlankLines() { return 0; }
int CPreLineBreak::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CPreLineBreak::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CFormElement::Format(CLayoutContext* pContext) {
  if (pContext->layoutPass) pContext->BreakLine(0);
  PlaceAtPen(pContext);
  return 1;
}
// Reports -1 blank lines, yet still ends a search match and adds a line end to exported text.
int CFormElement::GetBlankLines() { return -1; }
int CFormElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CFormElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CPhraseElement::Format(CLayoutContext* pContext) {
  // Inline elements only take their place at the pen and never break a line.
  PlaceAtPen(pContext);
  return 1;
}
int CSupElement::Format(CLayoutContext* pContext) {
  PlaceAtPen(pContext);
  return 1;
}
int CSubElement::Format(CLayoutContext* pContext) {
  PlaceAtPen(pContext);
  return 1;
}
int CMathElement::Format(CLayoutContext* pContext) {
  PlaceAtPen(pContext);
  return 1;
}

// Lists ------------------------------------------------------------------------

int CListItemElement::Format(CLayoutContext* pContext) {
  // In the painting pass the marker is drawn at the position layout stored, unless the item was
  // never laid out or only measurement is running.
  if (!pContext->layoutPass) {
    PlaceAtPen(pContext);
    if (m_x != NOT_LAID_OUT && !pContext->measureOnly) DrawMarker(pContext, m_x, m_y);
    return 1;
  }
  CDC* pDC = pContext->dc;
  CWebFont* pFont = FontOf(pDC, *this);
  pContext->BreakLine(0);
  // The item's font sets line height and marker width; without a font the engine's normal values
  // are used.
  const int lh = pFont ? pFont->m_nLineHeight : NormalLineHeight(pDC);
  const int indent = IndentPixels(pContext, *this);
  int markerWidth;
  if (m_format.listKind == LIST_ORDERED) {
    const CString text = FormatItemNumber(m_format.itemCounter);
    if (pFont && HasDC(pDC)) pDC->SelectObject(&pFont->m_font);
    // With a DC the number's real extent is measured; without one "  7. " counts as 5 average
    // character widths.
    markerWidth = HasDC(pDC) ? pDC->GetTextExtent(text).cx
                             : text.GetLength() * (pFont ? pFont->m_nAveCharWidth : AveCharWidth(pDC));
  } else {
    // A bullet reserves two average character widths.
    markerWidth = 2 * (pFont ? pFont->m_nAveCharWidth : AveCharWidth(pDC));
  }
  // The marker hangs in the indent and ends where the text starts: left 10, indent 40 and a
  // 14-pixel marker put it at 36.
  const int itemLeft = pContext->left + indent - markerWidth;
  pContext->x = itemLeft;
  if (!pContext->measureOnly) {
    m_x = itemLeft;
    m_y = pContext->y;
  }
  // Registers the marker as a line item, from which PlaceOnLine later takes its final box.
  pContext->AddItem(this, markerWidth, lh);
  return 1;
}

// Takes the marker's final box from line item nItem, widens maxX to its right edge and draws it
// only when the box is visible.
int CListItemElement::PlaceOnLine(CLayoutContext* pContext, int nItem) {
  if (pContext->measureOnly) return 1;
  const CLineItem& item = pContext->items[nItem];
  pContext->maxX = std::max(pContext->maxX, item.right);
  m_x = item.left;
  m_y = item.top;
  if (pContext->IsVisible(item.top, item.height)) DrawMarker(pContext, item.left, item.top);
  return 1;
}

void CListItemElement::DrawMarker(CLayoutContext* pContext, int x, int y) {
  CDC* pDC = pContext->dc;
  if (!HasDC(pDC)) return;
  CWebFont* pFont = FontOf(pDC, *this);
  if (!pFont) return;
  CEngineView* pView = pContext->view;
  const COLORREF text = pView ? pView->GetTextColor() : 0;
  // Stored positions are document coordinates; subtracting the scroll offsets gives window
  // coordinates.
  const int wx = x - pContext->scrollX, wy = y - pContext->scrollY;
  if (m_format.listKind == LIST_UNORDERED) {
    // The bullet's half-size is a fifth of the font height, centred on the line: height 15 and
    // line height 18 give r 3 at wy + 9.
    const int r = pFont->m_nHeight / 5;
    const int cx = wx, cy = wy + pFont->m_nLineHeight / 2;
    CPen pen(PS_SOLID, 1, text);
    CBrush textBrush(text);
    CBrush backBrush(pView ? pView->GetBackgroundColor() : 0xFFFFFF);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush;
    // Bullets cycle with depth: 1 and 4 a filled circle, 2 and 5 a filled square, 3 and 6 a square
    // filled with the background colour.
    switch (m_format.listDepth % 3) {
      case 1:
        pOldBrush = pDC->SelectObject(&textBrush);
        pDC->Ellipse(cx - r, cy - r, cx + r, cy + r);
        break;
      case 0:
        pOldBrush = pDC->SelectObject(&backBrush);
        pDC->Rectangle(cx - r, cy - r, cx + r, cy + r);
        break;
      default:
        pOldBrush = pDC->SelectObject(&textBrush);
        pDC->Rectangle(cx - r, cy - r, cx + r, cy + r);
        break;
    }
    // The old pen and brush go back before the local GDI objects are destroyed.
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
  } else if (m_format.listKind == LIST_ORDERED) {
    pDC->SetTextColor(text);
    pDC->SelectObject(&pFont->m_font);
    if (pContext->measureOnly) return;
    // Numbers are drawn only when the pen's line lies between one scroll unit above the window and
    // its bottom edge.
    if (pContext->y - pContext->scrollY <= pContext->clientHeight &&
        pContext->y - pContext->scrollY + pContext->scrollUnit >= 0)
      pDC->TextOut(wx, wy, FormatItemNumber(m_format.itemCounter));
  }
}

int CListItemElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  // Minimum and maximum are the same: the indent, or the number's width when wider, so 28 against
  // 35 gives 35; bullets add nothing beyond the indent.
  int width = IndentPixels(pContext, *this);
  if (m_format.listKind == LIST_ORDERED) {
    CDC* pDC = pContext->dc;
    CWebFont* pFont = FontOf(pDC, *this);
    const CString text = FormatItemNumber(m_format.itemCounter);
    int textWidth = text.GetLength() * (pFont ? pFont->m_nAveCharWidth : AveCharWidth(pDC));
    if (HasDC(pDC) && pFont) {
      // The font is selected only for the measurement and restored afterwards.
      CFont* pOld = pDC->SelectObject(&pFont->m_font);
      textWidth = pDC->GetTextExtent(text).cx;
      pDC->SelectObject(pOld);
    }
    width = std::max(width, textWidth);
  }
  *pnMinimum = *pnMaximum = width;
  return 1;
}

int CListItemElement::GetBlankLines() { return 0; }
int CListItemElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CListItemElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

// DD and DT.
namespace {
// Shared by DD, DT and ADDRESS, which break first and indent after, the reverse of paragraphs.
int DefinitionFormat(CHtmlElement& element, CLayoutContext* pContext) {
  if (pContext->layoutPass) {
    pContext->BreakLine(0);
    IndentPen(pContext, element);
  }
  element.PlaceAtPen(pContext);
  return 1;
}
// Definitions need only their indent as width.
int DefinitionWidths(CHtmlElement& element, CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  *pnMinimum = *pnMaximum = IndentPixels(pContext, element);
  return 1;
}
// Lists break the line without indenting; each item positions itself.
int BreakAndPlace(CHtmlElement& element, CLayoutContext* pContext) {
  if (pContext->layoutPass) pContext->BreakLine(0);
  element.PlaceAtPen(pContext);
  return 1;
}
}  // namespace

int CDdElement::Format(CLayoutContext* pContext) { return DefinitionFormat(*this, pContext); }
int CDdElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  return DefinitionWidths(*this, pContext, pnMinimum, pnMaximum);
}
int CDdElement::GetBlankLines() { return 0; }
int CDdElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CDdElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CDtElement::Format(CLayoutContext* pContext) { return DefinitionFormat(*this, pContext); }
int CDtElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  return DefinitionWidths(*this, pContext, pnMinimum, pnMaximum);
}
int CDtElement::GetBlankLines() { return 0; }
int CDtElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CDtElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CUnorderedListElement::Format(CLayoutContext* pContext) { return BreakAndPlace(*this, pContext); }
int CUnorderedListElement::GetBlankLines() { return 0; }
int CUnorderedListElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CUnorderedListElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int COrderedListElement::Format(CLayoutContext* pContext) { return BreakAndPlace(*this, pContext); }
int COrderedListElement::GetBlankLines() { return 0; }
int COrderedListElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int COrderedListElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CDefListElement::Format(CLayoutContext* pContext) {
  // A definition list only records its position; its DT and DD parts break lines.
  PlaceAtPen(pContext);
  return 1;
}
int CDefListElement::GetBlankLines() { return 0; }
int CDefListElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CDefListElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CAddressElement::Format(CLayoutContext* pContext) { return DefinitionFormat(*this, pContext); }
int CAddressElement::GetBlankLines() { return 0; }
int CAddressElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CAddressElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

int CBlockquoteElement::Format(CLayoutContext* pContext) {
  // The blank line comes first, the element is placed at the old indent, and only then does the
  // pen move in for the quoted text.
  if (pContext->layoutPass) pContext->BreakLine(1);
  PlaceAtPen(pContext);
  if (pContext->layoutPass) IndentPen(pContext, *this);
  return 1;
}
int CBlockquoteElement::GetBlankLines() { return 1; }
int CBlockquoteElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CBlockquoteElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

// Rules ------------------------------------------------------------------------

int CHrElement::Format(CLayoutContext* pContext) {
  // The layout pass positions and draws the rule; the other pass repaints it from the stored
  // coordinates.
  if (pContext->layoutPass)
    Layout(pContext);
  else
    Paint(pContext);
  return 1;
}
// A negative stored height counts as zero.
int CHrElement::GetHeight() { return std::max(m_nHeight, 0); }
int CHrElement::GetBlankLines() { return 1; }
int CHrElement::FindText(CFindState* pFind) { return EndMatch(pFind); }
int CHrElement::AppendText(HGLOBAL* phText, int* pnLength) { return CrLf(phText, pnLength); }

void CHrElement::Layout(CLayoutContext* pContext) {
  // y0 is taken before the break so m_nHeight covers the break, the rule and the line after it.
  const int y0 = pContext->y;
  pContext->BreakLine(1);
  IndentPen(pContext, *this);
  PlaceAtPen(pContext);
  const int h = RuleHeight();
  if (!pContext->measureOnly) {
    int ruleLeft = pContext->x, ruleRight = pContext->right;
    // A zero width spans from the pen to the right margin. A percentage is of the space between
    // margins, 600 at 50 giving 300; fixed widths are scaled only when printing.
    if (m_nRuleWidth != 0) {
      int w;
      if (m_bWidthIsPercent)
        w = MulDiv(pContext->right - pContext->left, m_nRuleWidth, 100);
      else if (pContext->printing)
        w = pContext->ScaleX(m_nRuleWidth);
      else
        w = m_nRuleWidth;
      ruleRight = ruleLeft + w;
      // Centring splits the space left after w: right 700, pen 100 and w 300 shift by 150 to
      // 250..550.
      if (m_format.alignment == ALIGN_CENTER || m_nRuleAlign == ALIGN_CENTER) {
        const int shift = (pContext->right - pContext->x - w) / 2;
        ruleLeft += shift;
        ruleRight += shift;
      }
      // Tested after centring and overriding it: the same rule goes to 400..700.
      if (m_format.alignment == ALIGN_RIGHT || m_nRuleAlign == ALIGN_RIGHT) {
        ruleLeft = pContext->right - w;
        ruleRight = pContext->right;
      }
    }
    m_x = ruleLeft;
    m_nRightX = ruleRight;
    // The rule spans y + h to y + 2h, one rule height below the line top, and is drawn only when
    // that line is near the visible area.
    if (pContext->y - pContext->scrollY <= pContext->clientHeight &&
        pContext->y - pContext->scrollY + pContext->scrollUnit >= 0)
      DrawRule(pContext, RECT{ruleLeft - pContext->scrollX, pContext->y + h - pContext->scrollY,
                              ruleRight - pContext->scrollX, pContext->y + 2 * h - pContext->scrollY});
  }
  // The pen moves past the rule and one normal line, then floats it has passed are released.
  pContext->y += h + NormalLineHeight(pContext->dc);
  m_nHeight = pContext->y - y0;
  pContext->ReleaseFloats();
}

void CHrElement::Paint(CLayoutContext* pContext) {
  PlaceAtPen(pContext);
  // Nothing is painted for a rule never laid out, or while only measuring.
  if (m_x == NOT_LAID_OUT || pContext->measureOnly) return;
  const int h = RuleHeight();
  if (pContext->y - pContext->scrollY <= pContext->clientHeight &&
      pContext->y - pContext->scrollY + pContext->scrollUnit >= 0)
    DrawRule(pContext, RECT{m_x - pContext->scrollX, m_y + h - pContext->scrollY,
                            m_nRightX - pContext->scrollX, m_y + 2 * h - pContext->scrollY});
}

void CHrElement::DrawRule(CLayoutContext* pContext, RECT rect) {
  CDC* pDC = pContext->dc;
  if (!HasDC(pDC)) return;
  CEngineView* pView = pContext->view;
  if (m_bNoShade) {
    // FillRect leaves out the bottom edge, so a zero-height rule is grown by one pixel to stay
    // visible.
    if (rect.top == rect.bottom) ++rect.bottom;
    CBrush brush(pView ? pView->GetTextColor() : 0);
    pDC->FillRect(&rect, &brush);
    return;
  }
  // Shaded rules draw a sunken box: the shadow pen on the left and top, the light pen on the right
  // and bottom.
  CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  // On a background of exactly this colour the light edge uses the button face colour instead of
  // the highlight.
  const bool bGrey = pView && (pView->GetBackgroundColor() & 0xFFFFFF) == 0xC0C0C0;
  CPen light(PS_SOLID, 1, GetSysColor(bGrey ? COLOR_BTNFACE : COLOR_BTNHIGHLIGHT));
  CPen* pOld = pDC->SelectObject(&shadow);
  pDC->MoveTo(rect.left, rect.bottom);
  pDC->LineTo(rect.left, rect.top);
  pDC->LineTo(rect.right, rect.top);
  pDC->SelectObject(&light);
  pDC->LineTo(rect.right, rect.bottom);
  // LineTo stops before its end point, so the bottom line ends next to the left edge already
  // drawn.
  pDC->LineTo(rect.left + 1, rect.bottom);
  pDC->SelectObject(pOld);
}
