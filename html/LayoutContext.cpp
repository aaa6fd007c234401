/*
 * Keeps the state of one formatting pass: the pen, the margins, the float stacks and the pieces of
 * the current line. Begin resets everything and sets the margins. Elements then call AddItem with
 * measured pieces, and FlushLine fits the line past floats, aligns it, sets each piece's top in
 * AlignBaseline and RaiseScripts, and calls PlaceOnLine on each piece. After that it moves y to
 * the line's bottom and drops floats that have ended. Each float narrows left or right until it is
 * popped from its side's stack. End flushes the last line and moves y below any floats still open.
 */
#include "html/LayoutContext.h"

#include <algorithm>
#include <cstring>

#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/HtmlElement.h"
#include "html/ImgElement.h"
#include "html/TextElement.h"
#include "html/WebFont.h"
#include "platform/gdi/Dc.h"

namespace {

CWebFont* FontOf(CDC* pDC, const CHtmlElement* pElement) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetFont(pDC, pElement->m_dwFontKey) : nullptr;
}

// Without engine settings this is 0, so blank lines then add no height.
int LineHeight(CDC* pDC) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetLineHeight(pDC) : 0;
}

// Without engine settings this is 0, so indents then have no width.
int AveCharWidth(CDC* pDC) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetAveCharWidth(pDC) : 0;
}

bool IsTextItem(const CLineItem& item) { return item.element->m_nKind == TEXT_RUN; }
bool IsImageItem(const CLineItem& item) { return item.element->m_nKind == TAG_IMG; }

// A run of exactly one blank does not raise its line.
bool IsLoneBlank(const CHtmlElement* pElement) {
  auto* pText = dynamic_cast<const CTextElement*>(pElement);
  return pText && pText->GetLength() == 1 && pText->GetText()[0] == ' ';
}

WORD ImageAlignmentOf(const CLineItem& item) {
  auto* pImage = dynamic_cast<const CImgElement*>(item.element);
  // Items that are not images count as bottom-aligned.
  return pImage ? pImage->m_nAlignment : static_cast<WORD>(IMAGE_ALIGN_BOTTOM);
}

}  // namespace

// The buffer has a fixed capacity; AddItem flushes the line rather than writing past it.
std::shared_ptr<CLineItem[]> NewLineItems() { return std::make_shared<CLineItem[]>(LINE_ITEM_CAPACITY); }

void CLayoutContext::Begin(CDC* pDC, CEngineView* pView, const CLayoutStart& start) {
  *this = CLayoutContext();
  left = LAYOUT_MARGIN;
  right = start.layoutWidth - LAYOUT_MARGIN;
  x = left;
  y = 0;
  scrollY = start.scrollY;
  scrollX = start.scrollX;
  dc = pDC;
  view = pView;
  scrollUnit = start.scrollUnit;
  clientHeight = start.clientHeight;
  measureOnly = 0;
  elements = start.elements;
  // maxX starts at the known document width and is only ever raised.
  maxX = start.documentWidth;
  items = NewLineItems();
  // A relayout runs as a layout pass; otherwise elements only paint.
  layoutPass = start.relayout ? 1 : 0;
  if (dc) {
    // SaveDC is matched by RestoreDC(-1) in End.
    dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
  }
}

void CLayoutContext::End(BOOL bUpdate) {
  if (bUpdate) {
    FlushLine();
    // Floats taller than the text still count toward the document height.
    for (int i = 0; i < leftFloatCount; ++i) y = std::max(y, leftFloats[i].bottom);
    for (int i = 0; i < rightFloatCount; ++i) y = std::max(y, rightFloats[i].bottom);
  }
  items.reset();
  itemCount = 0;
  if (dc) dc->RestoreDC(-1);
}

int CLayoutContext::AddItem(CHtmlElement* pElement, int nWidth, int nHeight, int nTextStart,
                            int nTextLength) {
  ASSERT(pElement);
  if (!items) items = NewLineItems();
  // An unbroken line of more pieces than a line holds (a long PRE or NOBR
  // line of tags) goes on in a new line rather than past the buffer.
  if (itemCount >= LINE_ITEM_CAPACITY) FlushLine();
  // top stays 0 until AlignBaseline places the line, and the pen moves to the piece's right edge.
  CLineItem& item = items[itemCount];
  item.element = pElement;
  item.height = nHeight;
  item.left = x;
  item.right = x + nWidth;
  item.top = 0;
  item.textStart = nTextStart;
  item.textLength = nTextLength;
  x = item.right;
  return itemCount++;
}

void CLayoutContext::FlushLine() {
  if (itemCount == 0) return;
  // The first piece's block decides the alignment of the whole line.
  const BYTE alignment = items[0].element->m_format.alignment;
  if (!inFloat) {
    const int oldLeft = left;
    // Popping left floats lowers left, and the pieces move left by the same amount. Example: left
    // falls from 60 to 10, so every piece shifts 50.
    if (FitFloats(items[0].left, items[itemCount - 1].right)) {
      const int shift = oldLeft - left;
      if (shift > 0)
        for (int i = 0; i < itemCount; ++i) {
          items[i].left -= shift;
          items[i].right -= shift;
        }
    }
    if (alignment != ALIGN_NONE && !(alignment & ALIGN_LEFT)) AlignLine();
  }
  AlignBaseline();
  // Elements are placed only after every top is known, in line order.
  for (int i = 0; i < itemCount; ++i) items[i].element->PlaceOnLine(this, i);
  AdvanceLine();
  ReleaseFloats();
  itemCount = 0;
}

BOOL CLayoutContext::FitFloats(int nLineLeft, int nLineRight) {
  BOOL bCleared = FALSE;
  // Floats are popped from the top of each stack until the line fits. Each one popped moves y 2
  // below that float's bottom. Example: y 80 and a float bottom of 120 give y 122.
  while (leftFloatCount > 0 && (nLineLeft < left || nLineRight > right)) {
    const CFloatEntry& entry = leftFloats[--leftFloatCount];
    left -= entry.width;
    if (y < entry.bottom) y = entry.bottom + 2;
    // The line moves left with the margin.
    nLineRight -= entry.width;
    bCleared = TRUE;
  }
  // Clearing a right float only widens the line's room; the line stays
  // where it starts.
  while (rightFloatCount > 0 && (nLineRight > right || nLineLeft < left)) {
    const CFloatEntry& entry = rightFloats[--rightFloatCount];
    right += entry.width;
    if (y < entry.bottom) y = entry.bottom + 2;
    bCleared = TRUE;
  }
  return bCleared;
}

void CLayoutContext::ReleaseFloats() {
  if (inFloat) return;
  // Only the top of each stack is checked, so an earlier-ending float below a later one waits
  // until that one ends.
  while (leftFloatCount > 0 && y >= leftFloats[leftFloatCount - 1].bottom)
    left -= leftFloats[--leftFloatCount].width;
  while (rightFloatCount > 0 && y >= rightFloats[rightFloatCount - 1].bottom)
    right += rightFloats[--rightFloatCount].width;
}

void CLayoutContext::AlignLine() {
  if (itemCount == 0) return;
  const int slack = right - items[itemCount - 1].right;
  if (slack <= 0) return;
  int start = items[0].left;
  switch (items[0].element->m_format.alignment) {
    case ALIGN_CENTER:
      start += slack / 2;
      break;
    case ALIGN_RIGHT:
      start += slack;
      break;
    default:
      return;
  }
  if (start == items[0].left) return;
  // Pieces are laid end to end from the new start, keeping their widths, so gaps between them
  // close.
  for (int i = 0; i < itemCount; ++i) {
    const int width = items[i].right - items[i].left;
    items[i].left = start;
    items[i].right = start + width;
    start = items[i].right;
  }
}

void CLayoutContext::AlignBaseline() {
  // The tallest text (a lone blank aside), image and other item.
  int nText = 0, nImage = 0, nOther = 0;
  // The tallest text piece supplies the font metrics for the line.
  int nMainText = -1;
  bool bHasImages = false;
  for (int i = 0; i < itemCount; ++i) {
    const CLineItem& item = items[i];
    if (IsTextItem(item)) {
      if (IsLoneBlank(item.element)) continue;
      if (item.height > nText) {
        nText = item.height;
        nMainText = i;
      }
    } else if (IsImageItem(item)) {
      bHasImages = true;
      nImage = std::max(nImage, item.height);
    } else {
      nOther = std::max(nOther, item.height);
    }
  }
  const int nTallest = std::max({nText, nImage, nOther, 0});
  baseline = 0;

  int nAscent = 0, nDescent = 0;
  if (nText > 0) {
    if (CWebFont* pFont = FontOf(dc, items[nMainText].element)) {
      nAscent = pFont->m_nLineHeight - pFont->m_nDescent;
      nDescent = pFont->m_nDescent;
    } else {
      // Without a font, the whole text height is treated as ascent.
      nAscent = nText;
    }
  }
  const int y0 = y;
  int nHeight = nText;
  int textTop = y0;

  // Example: y0 100, ascent 12, text 16 and a bottom image 40 high. The top becomes 72, the bottom
  // 116 and textTop 128, so the height is 44. The baseline is 140, and the image spans 100 to 140.
  if (nImage > 0 && nText > 0) {
    int top = y0, bottom = y0 + nText;
    for (int i = 0; i < itemCount; ++i) {
      const CLineItem& item = items[i];
      if (!IsImageItem(item)) continue;
      const int h = item.height;
      switch (ImageAlignmentOf(item)) {
        case IMAGE_ALIGN_LEFT:
        case IMAGE_ALIGN_RIGHT:
        case IMAGE_ALIGN_BOTTOM:
          top = std::min(top, y0 + nAscent - h);
          bottom = std::max(bottom, y0 + nAscent);
          textTop = std::max(textTop, y0 + h - nAscent);
          break;
        case IMAGE_ALIGN_MIDDLE:
          top = std::min(top, y0 + nAscent - h / 2);
          bottom = std::max(bottom, y0 + nAscent - h / 2 + h);
          textTop = std::max(textTop, y0 + (bottom - top) / 2 - nAscent);
          break;
        case IMAGE_ALIGN_TOP:
        case IMAGE_ALIGN_TEXTTOP:
          if (h > nText && y0 + h > bottom) bottom = y0 + h;
          break;
        default:
          break;
      }
    }
    nHeight = bottom - top;
  }

  // When the box is shorter than its tallest piece, the text is centred. The first image aligned
  // ABSBOTTOM or ABSMIDDLE moves it instead.
  if (nHeight < nTallest) {
    nHeight = nTallest;
    if (nText > 0) {
      textTop = y0 + (nTallest - nText) / 2;
      if (bHasImages) {
        for (int i = 0; i < itemCount; ++i) {
          if (!IsImageItem(items[i])) continue;
          const WORD align = ImageAlignmentOf(items[i]);
          if (align == IMAGE_ALIGN_ABSBOTTOM) {
            textTop = y0 + nText - nAscent - nDescent;
            break;
          }
          if (align == IMAGE_ALIGN_ABSMIDDLE) {
            textTop = y0 + (nTallest - nText) / 2;
            break;
          }
        }
      }
    }
  }
  if (nText > 0) baseline = textTop + nAscent;

  for (int i = 0; i < itemCount; ++i) {
    CLineItem& item = items[i];
    const int h = item.height;
    if (IsTextItem(item)) {
      CWebFont* pFont = FontOf(dc, item.element);
      // Each text piece is placed by its own font's ascent, so mixed fonts share one baseline.
      item.top = baseline - (pFont ? pFont->m_nAscent + pFont->m_nExternalLeading : nAscent);
      continue;
    }
    if (!IsImageItem(item)) {
      item.top = y0 + (nHeight - h) / 2;
      continue;
    }
    switch (ImageAlignmentOf(item)) {
      case IMAGE_ALIGN_LEFT:
      case IMAGE_ALIGN_RIGHT:
      case IMAGE_ALIGN_BOTTOM:
        // Images without text on the line rest on the line's bottom.
        item.top = nText > 0 ? baseline - h : y0 + nHeight - h;
        break;
      case IMAGE_ALIGN_MIDDLE:
        item.top = nText > 0 ? baseline - h / 2 : y0 + (nHeight - h) / 2;
        break;
      case IMAGE_ALIGN_ABSMIDDLE:
        item.top = y0 + (nHeight - h) / 2;
        break;
      case IMAGE_ALIGN_ABSBOTTOM:
        item.top = y0 + nHeight - h;
        break;
      case IMAGE_ALIGN_TOP:
      case IMAGE_ALIGN_TEXTTOP:
        item.top = nText > 0 ? textTop : y0;
        break;
      default:
        item.top = y0 + (nHeight - h) / 2;
        break;
    }
  }
  lineBottom = y0 + nHeight;
  RaiseScripts(nText);
  // The baseline stored for the elements lies half the descent below the text baseline.
  baseline += nDescent / 2;
}

// SUP and SUB text moves off the baseline by a third of the line's text
// height per level, as HTML 3.2 user agents set it; the line grows to hold
// what moved above its top or below its bottom.
void CLayoutContext::RaiseScripts(int nTextHeight) {
  // Example: text 18 high gives a step of 6, so a first-level superscript rises 6 and a subscript
  // drops 6.
  scriptStep = nTextHeight / 3;
  int above = 0, below = 0;
  for (int i = 0; i < itemCount; ++i) {
    CLineItem& item = items[i];
    if (!IsTextItem(item)) continue;
    const int raise = ScriptRaise(item.element);
    if (raise == 0) continue;
    item.top -= raise;
    above = std::max(above, y - item.top);
    below = std::max(below, item.top + item.height - lineBottom);
  }
  // Moving the whole line down keeps raised text inside the line rather than over the previous
  // one.
  if (above > 0) {
    for (int i = 0; i < itemCount; ++i) items[i].top += above;
    baseline += above;
    lineBottom += above;
  }
  lineBottom += std::max(below, 0);
}

int CLayoutContext::ScriptRaise(const CHtmlElement* pElement) const {
  const CBlockFormat& format = pElement->m_format;
  if (!(format.flags & BLOCK_SCRIPT)) return 0;
  // This uses scriptStep from the current line, so RaiseScripts must set it first.
  return (format.superscriptLevel - format.subscriptLevel) * scriptStep;
}

void CLayoutContext::AdvanceLine() {
  y = lineBottom;
  const int indent = itemCount > 0 ? items[0].element->m_format.leftIndent : 0;
  // Example: an indent of 4 at an average width of 7 starts the next line at left + 28.
  x = left + indent * AveCharWidth(dc);
}

void CLayoutContext::BreakLine(int nBlankLines) {
  if (itemCount > 0) {
    // A line holding only a list item's marker is not broken, so what follows stays beside it.
    if (itemCount == 1 && items[0].element->m_nKind == TAG_LI) return;
    FlushLine();
    if (nBlankLines == 0) return;
    y += nBlankLines * LineHeight(dc);
    ReleaseFloats();
    return;
  }
  if (!elements || elementIndex <= 0 || elementIndex > elements->GetSize()) return;
  // The blank lines of the nearest block boundary before this element; the
  // first element's answer when there is none.
  int given = 0;
  for (int i = elementIndex - 1; i >= 0; --i) {
    given = elements->GetAt(i)->GetBlankLines();
    if (given >= 0) break;
  }
  // Example: 2 blank lines are asked for and the previous boundary gave 1, so one line height is
  // added.
  const int extra = nBlankLines - given;
  if (extra > 0) {
    y += extra * LineHeight(dc);
    ReleaseFloats();
  }
}

BOOL CLayoutContext::PushFloat(FloatSide side, int nWidth, int nBottom) {
  int& count = side == FloatSide::Left ? leftFloatCount : rightFloatCount;
  // Both sides check left + width against right, so a float never pushes the margins past each
  // other.
  if (count >= FLOAT_STACK_DEPTH || left + nWidth > right) return FALSE;
  CFloatEntry* stack = side == FloatSide::Left ? leftFloats : rightFloats;
  stack[count++] = CFloatEntry{nWidth, nBottom};
  if (side == FloatSide::Left)
    left += nWidth;
  else
    right -= nWidth;
  return TRUE;
}

BOOL CLayoutContext::IsVisible(int nTop, int nHeight) const {
  // Edges count as visible. Example: scrollY 200 and a piece at 150, 60 high give -50 and 10, so
  // it is visible.
  return nTop - scrollY <= clientHeight && nTop - scrollY + nHeight >= 0;
}

int CLayoutContext::ScaleX(int nPixels) const {
  CEngineSettings* pSettings = GetEngineSettings();
  const int screen = pSettings ? pSettings->GetScreenWidth() : 0;
  if (!printing || !dc || screen <= 0) return nPixels;
  // This scales by device resolution over the settings' screen width. Example: a screen 1024 wide
  // and a printer 4800 wide turn 10 pixels into 47.
  return MulDiv(nPixels, dc->GetDeviceCaps(HORZRES), screen);
}

int CLayoutContext::ScaleY(int nPixels) const {
  CEngineSettings* pSettings = GetEngineSettings();
  const int screen = pSettings ? pSettings->GetScreenHeight() : 0;
  if (!printing || !dc || screen <= 0) return nPixels;
  return MulDiv(nPixels, dc->GetDeviceCaps(VERTRES), screen);
}

BOOL AppendCrLf(HGLOBAL& hBlock, int& nLength) {
  // An empty block gets no line break; otherwise it grows by exactly two bytes for CR LF.
  if (nLength == 0) return TRUE;
  HGLOBAL hGrown = GlobalReAlloc(hBlock, static_cast<size_t>(nLength) + 2, GMEM_MOVEABLE | GMEM_DDESHARE);
  if (!hGrown) return FALSE;
  hBlock = hGrown;
  auto* p = static_cast<char*>(GlobalLock(hBlock));
  if (!p) return FALSE;
  std::memcpy(p + nLength, "\r\n", 2);
  nLength += 2;
  GlobalUnlock(hBlock);
  return TRUE;
}
