#pragma once
// CMailHeaderView: the mail reader's upper right pane, a view that hosts the
// message list (CMailListCtrl) and hands it the notifications it sends.

#include "mail/ui/MailListCtrl.h"
#include "platform/ui/View.h"

class CMailHeaderView : public CView {
  DECLARE_DYNCREATE(CMailHeaderView)

 public:
  enum { listCtrlId = 1 };

  CMailListCtrl& GetListCtrl() { return m_ListCtrl; }
  BOOL GetSelectedIds(CStringList& ids) const { return m_ListCtrl.GetSelectedIds(ids); }
  BOOL GetSelectedMessages(CObList& list) const { return m_ListCtrl.GetSelectedObjects(list); }

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The height of a list row: the read font's text height plus 1, at least 5.
  static int RowHeight();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  DECLARE_MESSAGE_MAP()

 private:
  CMailListCtrl m_ListCtrl;
};
