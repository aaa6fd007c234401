#pragma once
// COutboxView: the outbox window's pane, one row per waiting posting (its
// Subject, or "<<No Subject>>") in the list's order, in a COutboxListCtrl.

#include "controls/NodeCtrl.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/View.h"

class CNewsOutBoxItem;
class CObList;
class COutboxDoc;

class COutboxListCtrl : public CNodeCtrl {
 public:
  static constexpr int kInsertBlock = 512;

  BOOL InitControl() override;
  // All rows again from the document's items; the caret and the selection
  // on the top row.
  void Fill(COutboxDoc* pDoc);
  // A row at the end for the item, which alone is then selected.
  void AddItem(CNewsOutBoxItem* pItem);
  void RemoveItem(CNewsOutBoxItem* pItem);
  // Appends the selected row's item to list, when a row is selected.
  void GetSelectedItem(CObList& list);
  int OnNodeActivate() override { return 0; }
  int OnNodeSelect() override { return 0; }

  static CString RowText(const CNewsOutBoxItem* pItem);

 private:
  CBitmap m_bitmaps[3];
  int m_nImage = 0;
  CFont m_font;
};

class COutboxView : public CView {
  DECLARE_DYNCREATE(COutboxView)

 public:
  COutboxDoc* GetOutboxDoc() const;
  COutboxListCtrl& GetList() { return m_list; }

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);

  DECLARE_MESSAGE_MAP()

 private:
  COutboxListCtrl m_list;
};
