#pragma once
// CPCTreeView: a document view whose own window is the tree/list control,
// so that a splitter pane or an MDI child shows a tree directly. It is the
// twin of CNodeCtrl: the same library members, the same notification
// dispatch (TreeCtlOps.h); the framework creates its window with the
// control's class. Subclasses call InitControl from their first update and
// then set images, fonts and options.

#include "controls/TreeCtlOps.h"
#include "platform/ui/View.h"

class CPCTreeView : public CTreeCtlOps<CView> {
  DECLARE_DYNCREATE(CPCTreeView)

 public:
  CPCTreeView();
  ~CPCTreeView() override;

  // The window class "PCTREE"; the framework's default view style becomes
  // the control's own (PCTREE_VIEW_STYLE), any other style stays.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The control draws its rows itself: nothing to draw here.
  void OnDraw(CDC* pDC) override;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysColorChange();
  DECLARE_MESSAGE_MAP()
};

// Child, visible, clipping siblings and children, group, tab stop, and the
// control's style bit 0x0001.
#define PCTREE_VIEW_STYLE 0x56030001L
