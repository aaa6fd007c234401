#pragma once
// CGaugeBar: a status bar in which a pane shows a progress bar from 0 to
// 100 per cent, with the pane's text drawn over it. A frame creates the
// bar, sets its indicators, then gives one pane the SBPS_GAUGE style with
// SetPaneInfo; progress arrives through SetPercent and status texts for that
// pane through SetPaneText.

#include "platform/ui/Bars.h"

// The pane-style bit of the gauge pane; it shares the style word of the
// framework's pane styles.
#define SBPS_GAUGE 0x0010

class CGaugeBar : public CStatusBar {
  DECLARE_DYNAMIC(CGaugeBar)

 public:
  CGaugeBar();
  ~CGaugeBar() override;

  // 0..100; other values are ignored. A change repaints the first gauge
  // pane at once; the same value again repaints nothing.
  void SetPercent(int nPercent);
  int GetPercent() const { return m_nPercent; }
  // As the framework's; a pane whose style has SBPS_GAUGE becomes
  // owner-drawn (DrawItem).
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  // As the framework's; a gauge pane is repainted, at once when bUpdate.
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  // Draws a gauge pane: red from the left edge over the percentage of its
  // width, the pane's text over it.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 protected:
  int m_nPercent = 0;

 private:
  // The first pane with SBPS_GAUGE, or -1.
  int GaugePane() const;
  void InvalidatePane(int nIndex);
};
