/*
 * Fills a rectangle with one colour and frames it with the stock black brush; a null DC draws
 * nothing.
 */
#include "controls/ColorSwatch.h"

#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"

void DrawColorSwatch(CDC* pDC, const RECT& rect, COLORREF color) {
  if (!pDC) return;
  CBrush fill(color);
  pDC->FillRect(&rect, &fill);
  pDC->FrameRect(&rect, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
}
