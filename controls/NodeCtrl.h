#pragma once
// CNodeCtrl: the window object through which dialogs and child panes use
// the tree/list control. It creates a control inside a parent window
// (Create) or takes over a "PCTREE" control of a dialog template
// (AttachDlgItem), routes the control's notifications to its virtual
// handlers, and offers one member per library call (TreeCtlOps.h).
//
// Subclasses override InitControl (base first, then images and fonts),
// OnNodeSelect and OnNodeActivate, and fill themselves from node lists.

#include "controls/TreeCtlOps.h"
#include "platform/ui/Wnd.h"

class CNodeCtrl : public CTreeCtlOps<CWnd> {
  DECLARE_DYNAMIC(CNodeCtrl)

 public:
  CNodeCtrl();
  ~CNodeCtrl() override;

  // Creates the control as a child of hParent and subclasses it into this
  // object; InitControl is not called (the caller calls it next). FALSE
  // leaves no window.
  BOOL Create(HWND hParent, int x, int y, int cx, int cy, DWORD dwStyle, UINT nID, int nFlag);
  // Subclasses the dialog's control nID and calls InitControl. FALSE when
  // the dialog has no such child or it cannot be subclassed; then no
  // virtual operation runs.
  BOOL AttachDlgItem(CWnd* pDialog, int nID);

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysColorChange();
  DECLARE_MESSAGE_MAP()
};
