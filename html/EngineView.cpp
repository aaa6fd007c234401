/*
 * These are the default entries. EraseRect fills with the background colour and does nothing
 * without a usable device context, and AddArea drops the area.
 */
#include "html/EngineView.h"

#include "html/ImageMap.h"

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"

void CEngineView::EraseRect(CDC* pDC, const RECT& rect) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  CBrush brush(GetBackgroundColor());
  pDC->FillRect(&rect, &brush);
}

void CEngineView::AddArea(const char*, std::unique_ptr<CAreaRecord>) {}
