/*
 * Implements the image elements: copying, layout, painting, table width measurement, hit testing
 * and the form data of an image input. Format asks Resolve how the element shows in this pass: as
 * the image, as ALT text, as nothing, or still waiting for a size. On a layout pass it then either
 * floats the box at a margin or adds it to the line. FlushLine later calls PlaceOnLine to paint
 * it. Format stores the view in m_pView, and StartImageLoad and HitTest use that view later.
 * Unknown sizes stay -1 until the image reports its own size.
 */
#include "html/ImgElement.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/ImageMap.h"
#include "html/LayoutContext.h"
#include "html/Selection.h"
#include "html/WebFont.h"
#include "html/WebImage.h"
#include "net/Url.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"

CHtmlElement* CFigElement::Clone() {
  // The copy shares no state with this element; only the header and both text slots are carried
  // over.
  auto* pCopy = new CFigElement;
  pCopy->CopyHeader(*this);
  pCopy->m_strTexts[0] = m_strTexts[0];
  pCopy->m_strTexts[1] = m_strTexts[1];
  return pCopy;
}

void CImgElement::CopyImage(const CImgElement& from) {
  // Only the header and parsed attributes are copied; the view, float flag and box size keep their
  // defaults in a fresh element, so a copy is laid out anew.
  CopyHeader(from);
  m_strId = from.m_strId;
  m_strAlt = from.m_strAlt;
  m_strSource = from.m_strSource;
  m_strMapName = from.m_strMapName;
  m_nFlags = from.m_nFlags;
  m_nAlignment = from.m_nAlignment;
  m_nBorder = from.m_nBorder;
  m_nVSpace = from.m_nVSpace;
  m_nHSpace = from.m_nHSpace;
  m_nWidth = from.m_nWidth;
  m_nHeight = from.m_nHeight;
}

CHtmlElement* CImgElement::Clone() {
  auto* pCopy = new CImgElement;
  pCopy->CopyImage(*this);
  return pCopy;
}

CImgLinkElement::~CImgLinkElement() = default;

CHtmlElement* CImgLinkElement::Clone() {
  // The copy points at the same anchor record as this element.
  auto* pCopy = new CImgLinkElement(m_pAnchor);
  pCopy->CopyImage(*this);
  return pCopy;
}

CAnchorRecord* CImgLinkElement::GetAnchor() { return m_pAnchor; }

CHtmlElement* CImageInputElement::Clone() {
  auto* pCopy = new CImageInputElement(m_pAnchor);
  pCopy->CopyImage(*this);
  pCopy->m_strName = m_strName;
  // The click position is copied too, so a cloned input submits the same point.
  pCopy->m_nClickX = m_nClickX;
  pCopy->m_nClickY = m_nClickY;
  return pCopy;
}

// Layout and painting ----------------------------------------------------------------

namespace {

// A CDC object may exist without a device handle, as when a host only measures; both must be
// present before drawing or querying.
bool HasDC(CDC* pDC) { return pDC && pDC->GetSafeHdc(); }

// Pixel sizes of the document on a printer: scaled by its pixels per inch
// over the screen's.
int PrintScale(const CLayoutContext* pContext, int nPixels, bool bHorizontal) {
  // Screen pixels per inch are cached per axis in a static shared by all elements, and asked for
  // again only while the query has failed. Example: 10 pixels on a 600 dpi printer over a 96 dpi
  // screen give MulDiv(10, 600, 96) = 63.
  if (!pContext->printing || !HasDC(pContext->dc)) return nPixels;
  const int index = bHorizontal ? LOGPIXELSX : LOGPIXELSY;
  static int s_screen[2] = {0, 0};
  int& screen = s_screen[bHorizontal ? 0 : 1];
  if (screen <= 0) {
    CDC ic;
    if (ic.Attach(CreateScreenIC())) {
      screen = ic.GetDeviceCaps(index);
      ic.DeleteDC();
    }
  }
  // When the screen could not be queried, the value is returned unscaled.
  return screen > 0 ? MulDiv(nPixels, pContext->dc->GetDeviceCaps(index), screen) : nPixels;
}

CWebFont* FontOf(CDC* pDC, DWORD dwKey) {
  CEngineSettings* pSettings = GetEngineSettings();
  // Null when no engine settings exist; callers then measure or draw without selecting a font.
  return pSettings ? pSettings->GetFont(pDC, dwKey) : nullptr;
}

}  // namespace

int CFigElement::Format(CLayoutContext* pContext) {
  PlaceAtPen(pContext);
  return 1;
}

// An unknown height of -1 counts as 0. Example: height 20, vspace 2, border 1 give 20 + 4 + 2 =
// 26.
int CImgElement::GetHeight() { return std::max(m_nHeight, 0) + 2 * m_nVSpace + 2 * m_nBorder; }

int CImgElement::AppendText(HGLOBAL*, int*) { return 1; }

int CImgElement::FindText(CFindState* pFind) {
  // Resetting the partial match stops a search from matching across the image.
  if (pFind) pFind->ResetMatch();
  return 0;
}

void CImgElement::StartImageLoad() {
  // m_pView is set only by Format, so before the first format nothing is loaded.
  if (m_pView && m_pView->GetInlineImages() && !m_strSource.IsEmpty()) m_pView->LoadInlineImage(this);
}

BOOL CImgElement::GetAltBox(CDC* pDC, int* pnWidth, int* pnHeight) const {
  // Without ALT text there is no box; the caller decides what room to give.
  if (m_strAlt.IsEmpty()) return FALSE;
  int cx = 0, cy = 0;
  CWebFont* pFont = FontOf(pDC, m_dwFontKey);
  // With a real DC the text is measured in the element's font, and the previous font is restored
  // afterwards.
  if (HasDC(pDC)) {
    CFont* pOld = pFont ? pDC->SelectObject(&pFont->m_font) : nullptr;
    const CSize extent = pDC->GetTextExtent(m_strAlt);
    if (pOld) pDC->SelectObject(pOld);
    cx = extent.cx;
    cy = extent.cy;
  } else if (pFont) {
    // A host that only measures: every character one average width.
    cx = pFont->m_nAveCharWidth * m_strAlt.GetLength();
    cy = pFont->m_nHeight;
  }
  *pnWidth = std::max(m_nWidth, cx + 3);
  *pnHeight = std::max(m_nHeight, cy + 3);
  return TRUE;
}

CImgElement::Showing CImgElement::Resolve(CEngineView* pView, BOOL bPrinting, BOOL bStartLoad,
                                          CWebImage** ppImage) {
  *ppImage = nullptr;
  // Every fallback below shows the ALT text when there is some, and nothing otherwise.
  const Showing alt = m_strAlt.IsEmpty() ? Showing::NoRoom : Showing::Alt;
  if (!pView || !pView->GetInlineImages() || m_strSource.IsEmpty()) return alt;
  CWebImage* pImage = pView->FindImage(m_strSource);
  if (pImage) {
    // The element is registered with a found image before the broken check, so a broken image also
    // gets the entry.
    pImage->UserEntry(this);
    if (pImage->m_bBroken) return alt;
    *ppImage = pImage;
    int w = 0, h = 0;
    // Sizes written in the markup win; only fields still at -1 take the image's own size.
    if (pImage->GetSize(&w, &h)) {
      if (m_nWidth == -1) m_nWidth = w;
      if (m_nHeight == -1) m_nHeight = h;
    }
  } else if (bPrinting || !bStartLoad || !pView->LoadInlineImage(this)) {
    // No image will come: an image without ALT or at a margin takes no room.
    if (m_strAlt.IsEmpty() || m_nAlignment == IMAGE_ALIGN_LEFT || m_nAlignment == IMAGE_ALIGN_RIGHT)
      return Showing::NoRoom;
    return Showing::Alt;
  }
  // Waiting until both width and height are known, even if the image object already exists.
  return m_nWidth < 0 || m_nHeight < 0 ? Showing::Waiting : Showing::Image;
}

int CImgElement::Format(CLayoutContext* pContext) {
  // The view is remembered for StartImageLoad and HitTest.
  m_pView = pContext->view;
  CWebImage* pImage = nullptr;
  const Showing showing = Resolve(pContext->view, pContext->printing, pContext->layoutPass, &pImage);
  // On a layout pass 0 tells the pass to wait for the size; a paint pass just skips the element.
  if (showing == Showing::Waiting) return pContext->layoutPass ? 0 : 1;
  if (showing == Showing::NoRoom) {
    // A box of no room is placed at the pen only on a real layout pass, so that it still has a
    // position.
    if (!pContext->layoutPass || pContext->measureOnly) return 1;
    PlaceAtPen(pContext);
    m_nBoxWidth = m_nBoxHeight = 0;
    return 1;
  }
  if (!pContext->layoutPass) {
    // On a paint pass only an element already laid out is drawn; inline images take the pen's
    // position again, while floats keep their margin position.
    if (m_x == NOT_LAID_OUT || pContext->measureOnly) return 1;
    if (!m_bFloating) PlaceAtPen(pContext);
    Paint(pContext, pImage, showing);
    return 1;
  }

  int w = 0, h = 0;
  if (showing == Showing::Alt) {
    GetAltBox(pContext->dc, &w, &h);
  } else {
    // Example on screen: width 100, hspace 4, border 1 give a box 100 + 8 + 2 = 110 wide.
    const int border = 2 * PrintScale(pContext, m_nBorder, true);
    w = PrintScale(pContext, m_nWidth, true) + 2 * PrintScale(pContext, m_nHSpace, true) + border;
    h = PrintScale(pContext, m_nHeight, false) + 2 * PrintScale(pContext, m_nVSpace, false) +
        2 * PrintScale(pContext, m_nBorder, false);
  }
  m_nBoxWidth = w;
  m_nBoxHeight = h;
  m_bFloating = 0;
  // Only a real image floats; ALT text with LEFT or RIGHT alignment stays inline.
  if (showing == Showing::Image && (m_nAlignment == IMAGE_ALIGN_LEFT || m_nAlignment == IMAGE_ALIGN_RIGHT)) {
    const FloatSide side = m_nAlignment == IMAGE_ALIGN_LEFT ? FloatSide::Left : FloatSide::Right;
    // PushFloat refuses when the stack is full or the margins lack room, and the image then falls
    // through to inline placement.
    if (pContext->PushFloat(side, w, pContext->y + h)) {
      m_bFloating = 1;
      m_y = pContext->y;
      if (side == FloatSide::Left) {
        // The margin moved in: what is already on the line moves with it.
        m_x = pContext->left - w;
        for (int i = 0; i < pContext->itemCount; ++i) {
          pContext->items[i].left += w;
          pContext->items[i].right += w;
        }
        pContext->x += w;
      } else {
        // right has already been reduced by w, so the image starts at the new right margin.
        m_x = pContext->right;
      }
      pContext->maxX = std::max(pContext->maxX, m_x + w);
      // A float never passes through FlushLine, so it is painted here if visible.
      if (!pContext->measureOnly && pContext->IsVisible(m_y, h)) Paint(pContext, pImage, showing);
      return 1;
    }
  }
  PlaceAtPen(pContext);
  // The line wraps before the image only when the line already holds items, so an image alone on a
  // line stays there even when it overflows.
  if (pContext->x + w > pContext->right && pContext->itemCount > 0 &&
      !(m_format.flags & (BLOCK_PRE | BLOCK_NOBR)))
    pContext->FlushLine();
  pContext->AddItem(this, w, h);
  return 1;
}

int CImgElement::PlaceOnLine(CLayoutContext* pContext, int nItem) {
  // AlignBaseline has set item.top by now; a measuring pass changes nothing.
  if (pContext->measureOnly) return 1;
  const CLineItem& item = pContext->items[nItem];
  m_x = item.left;
  m_y = item.top;
  if (pContext->layoutPass) pContext->maxX = std::max(pContext->maxX, item.right);
  if (HasDC(pContext->dc) && pContext->IsVisible(item.top, item.height)) {
    CWebImage* pImage = nullptr;
    // Painting never starts a load, because bStartLoad is FALSE.
    const Showing showing = Resolve(pContext->view, pContext->printing, FALSE, &pImage);
    if (showing == Showing::Image || showing == Showing::Alt) Paint(pContext, pImage, showing);
  }
  return 1;
}

void CImgElement::Paint(CLayoutContext* pContext, CWebImage* pImage, Showing showing) {
  CDC* pDC = pContext->dc;
  if (!HasDC(pDC) || !pContext->IsVisible(m_y, m_nBoxHeight)) return;
  CEngineView* pView = pContext->view;
  // Document coordinates become window coordinates by subtracting the scroll offsets.
  const int x = m_x - pContext->scrollX, y = m_y - pContext->scrollY;
  // ALT text is drawn at the box corner in the link colours when the element has an anchor, and
  // without a border.
  if (showing == Showing::Alt) {
    CWebFont* pFont = FontOf(pDC, m_dwFontKey);
    CFont* pOld = pFont ? pDC->SelectObject(&pFont->m_font) : nullptr;
    CAnchorRecord* pAnchor = GetAnchor();
    COLORREF colour = pView ? pView->GetTextColor() : 0;
    if (pView && pAnchor) colour = pAnchor->m_bVisited ? pView->GetVisitedLinkColor() : pView->GetLinkColor();
    pDC->SetTextColor(colour);
    pDC->TextOut(x, y, m_strAlt);
    if (pOld) pDC->SelectObject(pOld);
    return;
  }
  // Paint gets no image object when the caller has none.
  if (!pImage) return;
  // Spacing and border are scaled per axis, so a printout keeps the screen proportions.
  const int bx = PrintScale(pContext, m_nBorder, true), by = PrintScale(pContext, m_nBorder, false);
  const int ix = x + PrintScale(pContext, m_nHSpace, true) + bx;
  const int iy = y + PrintScale(pContext, m_nVSpace, false) + by;
  const int cx = PrintScale(pContext, m_nWidth, true), cy = PrintScale(pContext, m_nHeight, false);
  pImage->Draw(pDC, ix, iy, cx, cy);
  if (bx > 0) DrawBorder(pDC, pView, ix, iy, cx, cy, bx);
}

void CImgElement::DrawBorder(CDC* pDC, CEngineView* pView, int x, int y, int cx, int cy, int nBorder) {
  CAnchorRecord* pAnchor = GetAnchor();
  // A link without a URL leads nowhere: no border says so.
  if (pAnchor && pAnchor->m_strUrl.IsEmpty()) return;
  COLORREF colour = pView ? pView->GetTextColor() : 0;
  if (pView && pAnchor) colour = pAnchor->m_bVisited ? pView->GetVisitedLinkColor() : pView->GetLinkColor();
  CPen pen(PS_SOLID, 1, colour);
  CPen* pOldPen = pDC->SelectObject(&pen);
  CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
  // Each pass draws a 1-pixel rectangle one pixel further out, so the border surrounds the image
  // without covering it. With the null brush the image stays visible. Example: nBorder 2 draws
  // rectangles at offsets 1 and 2.
  for (int i = 1; i <= nBorder; ++i) pDC->Rectangle(x - i, y - i, x + cx + i, y + cy + i);
  pDC->SelectObject(pOldPen);
  if (pOldBrush) pDC->SelectObject(pOldBrush);
}

void CImgElement::DrawImageRows(CDC* pDC, CEngineView* pView, int nScrollX, int nScrollY, int nFirstRow,
                                int nLastRow) {
  // Positions use unscaled screen pixels, for the view's own window.
  if (!HasDC(pDC) || m_x == NOT_LAID_OUT || !pView || !pView->GetInlineImages() || m_strSource.IsEmpty())
    return;
  CWebImage* pImage = pView->FindImage(m_strSource);
  if (!pImage || pImage->m_bBroken || m_nWidth < 0 || m_nHeight < 0) return;
  pImage->Draw(pDC, m_x - nScrollX + m_nHSpace + m_nBorder, m_y - nScrollY + m_nVSpace + m_nBorder, m_nWidth,
               m_nHeight, nFirstRow, nLastRow);
}

int CImgElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  CEngineView* pView = pContext->view;
  int w = 0, h = 0;
  // With images off or no source, the ALT box width is the width, or 0 without ALT.
  if (!pView || !pView->GetInlineImages() || m_strSource.IsEmpty()) {
    if (!GetAltBox(pContext->dc, &w, &h)) w = 0;
    *pnMinimum = *pnMaximum = w;
    return 1;
  }
  CWebImage* pImage = pView->FindImage(m_strSource);
  if (!pImage && !pContext->printing && pView->LoadInlineImage(this)) {
    // A picture from a local file or the disk cache is complete when the
    // load returns: measure it now, as no later event will say so.
    pImage = pView->FindImage(m_strSource);
    // A load started but left no cached image, so the width must wait.
    if (!pImage) return -2;
  }
  if (pImage && !pImage->m_bBroken && pImage->GetSize(&w, &h)) {
    if (m_nWidth == -1) m_nWidth = w;
    if (m_nHeight == -1) m_nHeight = h;
  }
  // A usable image, or sizes written in the markup, give the box width as Format computes it.
  // Example: 100 + 2·4 + 2·1 = 110. A usable image still without a size returns -2.
  if ((pImage && !pImage->m_bBroken) || (m_nWidth >= 0 && m_nHeight >= 0)) {
    if (m_nWidth < 0 || m_nHeight < 0) return -2;
    *pnMinimum = *pnMaximum = PrintScale(pContext, m_nWidth, true) +
                              2 * PrintScale(pContext, m_nHSpace, true) +
                              2 * PrintScale(pContext, m_nBorder, true);
    return 1;
  }
  if (!pImage) {
    // No image will come (a load that cannot start, or a printout): the
    // room Format gives it, so the table is not held up for ever.
    if (m_nAlignment == IMAGE_ALIGN_LEFT || m_nAlignment == IMAGE_ALIGN_RIGHT ||
        !GetAltBox(pContext->dc, &w, &h))
      w = 0;
    *pnMinimum = *pnMaximum = w;
    return 1;
  }
  // A broken image without both sizes takes its ALT width here, whatever its alignment.
  if (!GetAltBox(pContext->dc, &w, &h)) w = 0;
  *pnMinimum = *pnMaximum = w;
  return 1;
}

// Hits ---------------------------------------------------------------------------------

int CImgElement::HitTest(POINT pt) {
  CImageHitRecord hit;
  hit.point = pt;
  // With scrollY 0 and a height of INT_MAX / 2, every laid-out element passes the vertical check,
  // and the sum cannot overflow.
  hit.visibleHeight = INT_MAX / 2;
  return HitTestImage(hit, m_pView);
}

int CImgElement::HitTestImage(CImageHitRecord& hit, CEngineView* pView) {
  if (m_x == NOT_LAID_OUT) return 0;
  int cx = m_nWidth, cy = m_nHeight;
  CWebImage* pImage = nullptr;
  const bool bImages = pView && pView->GetInlineImages() && !m_strSource.IsEmpty();
  if (bImages) pImage = pView->FindImage(m_strSource);
  // With images off, or a broken image, the ALT box is measured on a screen information context
  // and gives the hit area. A pending image keeps its -1 sizes and is rejected below.
  if (!bImages || (pImage && pImage->m_bBroken)) {
    CDC ic;
    ic.Attach(CreateScreenIC());
    const BOOL bAlt = GetAltBox(&ic, &cx, &cy);
    ic.DeleteDC();
    if (!bAlt) return 0;
  }
  if (cx <= 0 || cy <= 0) return 0;
  const int boxHeight = cy + 2 * m_nVSpace + 2 * m_nBorder;
  // Elements outside the record's visible band are misses.
  if (m_y + boxHeight < hit.scrollY || m_y > hit.scrollY + hit.visibleHeight) return 0;
  hit.hitCode = m_nFlags;
  // The image box, inside HSPACE and the border: map points count from its
  // corner, as the areas of a client-side map do.
  const int ox = m_x + m_nHSpace + m_nBorder, oy = m_y + m_nVSpace + m_nBorder;
  const int px = hit.point.x - ox, py = hit.point.y - oy;
  // Example: m_x 10, hspace 4, border 1 give ox 15, and a point at x 20 gives px 5.
  if (px < 0 || py < 0 || px >= cx || py >= cy) return 0;
  if (!(m_nFlags & IMG_USEMAP)) {
    if (m_nFlags & IMG_ISMAP) {
      // A plain image can always give its map point; an image inside a link needs the link's URL.
      if (!CanHitMap()) return 0;
      hit.mapPoint = POINT{px, py};
      hit.hitCode = 2;
    }
    return 1;
  }
  const CImageMapTable* pMaps = pView ? pView->GetImageMaps() : nullptr;
  const CAreaList* pAreas = pMaps ? pMaps->Lookup(m_strMapName) : nullptr;
  // A USEMAP name with no matching map is a miss.
  if (!pAreas) return 0;
  const CAreaRecord* pArea = CImageMapTable::HitTest(*pAreas, px, py);
  // The first area that contains the point decides, also when it has no link.
  if (!pArea || pArea->m_strUrl.IsEmpty()) return 0;
  hit.areaUrl = pArea->m_strUrl;
  hit.hitCode = 8;
  return 1;
}

int CImageInputElement::HitTestImage(CImageHitRecord& hit, CEngineView* pView) {
  if (!CImgElement::HitTestImage(hit, pView)) return 0;
  // The same origin as the map point is used. A miss leaves the last recorded click in place.
  m_nClickX = hit.point.x - (m_x + m_nHSpace + m_nBorder);
  m_nClickY = hit.point.y - (m_y + m_nVSpace + m_nBorder);
  return 1;
}

int CImageInputElement::GetSubmitData(char** ppText, CHtmlElement* pSubmitter) {
  // Nothing is added unless this input submitted the form, has a name and has been clicked.
  if (pSubmitter != this || m_strName.IsEmpty() || m_nClickX < 0 || m_nClickY < 0) return 0;
  CString name, x, y, numberX, numberY;
  UrlEncode(m_strName + ".x", name);
  UrlEncode(m_strName + ".y", y);
  CString text;
  numberX.Format("%d", m_nClickX);
  numberY.Format("%d", m_nClickY);
  CString encodedX, encodedY;
  UrlEncode(numberX, encodedX);
  UrlEncode(numberY, encodedY);
  text = name + "=" + encodedX + "&" + y + "=" + encodedY;
  // The caller receives a new[] buffer holding the text and its terminating zero.
  char* pText = new char[size_t(text.GetLength()) + 1];
  std::memcpy(pText, text.c_str(), size_t(text.GetLength()) + 1);
  *ppText = pText;
  return 1;
}
