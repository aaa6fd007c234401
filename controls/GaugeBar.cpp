/*
 * Draws a progress gauge inside one pane of a status bar. SetPaneInfo and SetPaneText keep a gauge
 * pane owner-drawn, so the status control asks DrawItem to paint it. SetPercent stores the value
 * and repaints the first gauge pane at once. DrawItem reads the stored percentage and the pane
 * text each time.
 */
#include "controls/GaugeBar.h"

#include <algorithm>

#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"

IMPLEMENT_DYNAMIC(CGaugeBar, CStatusBar)

CGaugeBar::CGaugeBar() = default;

CGaugeBar::~CGaugeBar() = default;

int CGaugeBar::GaugePane() const {
  // Panes are checked from the left; only the first gauge pane is repainted by SetPercent.
  for (int i = 0; i < GetCount(); ++i)
    if (GetPaneStyle(i) & SBPS_GAUGE) return i;
  return -1;
}

void CGaugeBar::InvalidatePane(int nIndex) {
  CRect rc;
  GetItemRect(nIndex, &rc);
  InvalidateRect(&rc, TRUE);
}

void CGaugeBar::SetPercent(int nPercent) {
  // Progress reports repeat the same value often; only a change repaints.
  if (nPercent < 0 || nPercent > 100 || nPercent == m_nPercent) return;
  m_nPercent = nPercent;
  int nPane = GaugePane();
  if (nPane < 0 || !m_hWnd) return;
  InvalidatePane(nPane);
  UpdateWindow();
}

void CGaugeBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  CStatusBar::SetPaneInfo(nIndex, nID, nStyle, cxWidth);
  // Owner-draw text with no data makes the status control send WM_DRAWITEM for that pane, which
  // ends in DrawItem.
  if (nStyle & SBPS_GAUGE) SendMessage(SB_SETTEXT, static_cast<WPARAM>(nIndex) | SBT_OWNERDRAW, 0);
}

BOOL CGaugeBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
  if (!CStatusBar::SetPaneText(nIndex, lpszNewText, bUpdate)) return FALSE;
  if (GetPaneStyle(nIndex) & SBPS_GAUGE) {
    // A plain text makes a pane draw itself; the gauge stays owner-drawn.
    SendMessage(SB_SETTEXT, static_cast<WPARAM>(nIndex) | SBT_OWNERDRAW, 0);
    InvalidatePane(nIndex);
    if (bUpdate) UpdateWindow();
  }
  return TRUE;
}

void CGaugeBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (!pDC) return;
  auto nIndex = static_cast<int>(lpDrawItemStruct->itemID);
  UINT nStyle = GetPaneStyle(nIndex);
  CRect rc(lpDrawItemStruct->rcItem);
  int nPercent = std::min(m_nPercent, 100);
  // Filled width is the fraction of the pane: a 200-pixel pane at 37% fills 74 pixels from the
  // left edge.
  int right = rc.left + static_cast<int>(rc.Width() * (nPercent / 100.0));
  if (!(nStyle & SBPS_NOBORDERS)) rc.bottom -= 1;
  CRect filled(rc.left, rc.top, right, rc.bottom);
  COLORREF crOldBk = pDC->SetBkColor(RGB(255, 0, 0));
  // An opaque ExtTextOut with an empty string only fills the rectangle with the background colour,
  // here red.
  pDC->ExtTextOut(rc.left, rc.top, ETO_OPAQUE, &filled, "", 0, nullptr);
  pDC->SetBkColor(crOldBk);
  CString text = GetPaneText(nIndex);
  if (text.IsEmpty()) return;
  int nOldMode = pDC->SetBkMode(TRANSPARENT);
  // Bottom alignment makes rc.bottom the text's lower edge, so the text sits at the bottom of the
  // pane.
  UINT nOldAlign = pDC->SetTextAlign(TA_BOTTOM);
  COLORREF crOldText = pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  pDC->TextOut(rc.left + 1, rc.bottom, text);
  pDC->SetTextColor(crOldText);
  pDC->SetTextAlign(nOldAlign);
  pDC->SetBkMode(nOldMode);
}
