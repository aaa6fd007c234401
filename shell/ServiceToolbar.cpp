/*
 * Sets up a service toolbar from the application's View options: button size, which of the four
 * bitmap strips, and tool tips. Without an application object it uses small colour buttons with
 * tool tips.
 */
#include "shell/ServiceToolbar.h"

#include "platform/ui/Bars.h"
#include "shell/SuiteAppBase.h"

BOOL LoadServiceToolbar(CToolBar& bar, const CToolbarBitmaps& bitmaps, const UINT* pButtons, int nButtons) {
  CSuiteAppBase* pApp = GetSuiteApp();
  BOOL bLarge = pApp && pApp->m_bLargeButtons;
  BOOL bColour = !pApp || pApp->m_bColorButtons;
  if (bLarge)
    bar.SetSizes(CSize(40, 40), CSize(32, 32));
  else
    bar.SetSizes(CSize(24, 24), CSize(16, 16));
  // For example, large buttons with colour off pick nLargeGrey; small with colour on pick
  // nSmallColour.
  UINT nBitmap = bLarge ? (bColour ? bitmaps.nLargeColour : bitmaps.nLargeGrey)
                        : (bColour ? bitmaps.nSmallColour : bitmaps.nSmallGrey);
  if (!bar.LoadBitmap(nBitmap)) return FALSE;
  return bar.SetButtons(pButtons, nButtons);
}

void ApplyServiceToolTips(CToolBar& bar) {
  if (!bar.GetSafeHwnd()) return;
  DWORD dwStyle = bar.GetBarStyle();
  if (!GetSuiteApp() || GetSuiteApp()->m_bToolTips)
    dwStyle |= CBRS_TOOLTIPS;
  else
    dwStyle &= ~CBRS_TOOLTIPS;
  bar.SetBarStyle(dwStyle);
}
