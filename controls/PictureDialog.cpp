/*
 * A dialog that centres itself on the whole screen at start-up and paints one fixed-size bitmap
 * into the owner-drawn control that shares the bitmap's resource id.
 */
#include "controls/PictureDialog.h"

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"

BEGIN_MESSAGE_MAP(CPictureDialog, CDialog)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CPictureDialog::CPictureDialog(UINT nIDTemplate, CWnd* pParent, UINT nIDPicture)
    : CDialog(nIDTemplate, pParent), m_nIDPicture(nIDPicture) {}

BOOL CPictureDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect rc;
  GetWindowRect(&rc);
  CWindowDC dc(this);
  int cxScreen = dc.GetDeviceCaps(HORZRES);
  int cyScreen = dc.GetDeviceCaps(VERTRES);
  // The screen size comes from the device caps, not the work area; a dialog wider than the screen
  // gets a negative x.
  SetWindowPos(nullptr, (cxScreen - rc.Width()) / 2, (cyScreen - rc.Height()) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CPictureDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (static_cast<UINT>(nIDCtl) != m_nIDPicture || !lpDrawItemStruct) {
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
    return;
  }
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  CBitmap picture;
  CDC memDC;
  if (!pDC || !picture.LoadBitmap(m_nIDPicture) || !memDC.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = memDC.SelectObject(&picture);
  // Always copies 64 × 64 pixels from the bitmap's top-left corner, whatever the size of the
  // control's rectangle.
  pDC->BitBlt(lpDrawItemStruct->rcItem.left, lpDrawItemStruct->rcItem.top, 64, 64, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}
