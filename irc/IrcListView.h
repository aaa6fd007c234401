#pragma once
// The list window's view: CIrcListView holds the list control (a row per
// line of the list, sorted) and, for a nickname list, a side box that shows
// the nicknames of the clicked row. A double click (or Enter) on a row joins
// its channel through the session document.

#include <vector>

#include "controls/NodeCtrl.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/View.h"

class CIRCDoc;
class CIrcListView;

class CIrcListCtrl : public CNodeCtrl {
 public:
  // The picture of every row (a page).
  static constexpr UINT kPageBitmap = 198;

  CIrcListCtrl();
  ~CIrcListCtrl() override;

  BOOL InitControl() override;
  // Appends a row with the text and the page picture; 1 when it was added,
  // 0 when the control refused it. The row shows each word read on its own
  // (a name in Latin-1 beside a topic in UTF-8); joining from it uses the
  // name's own bytes.
  int AddLine(const char* pszText);
  // Joins the channel of the row (a private one is refused).
  int OnNodeActivate() override;
  // A nickname list's side box shows the nicknames of the row.
  int OnNodeSelect() override;

 private:
  CIrcListView* ParentView() const;
  // The event row's text as the server sent it, trailing blanks removed.
  CString EventRowText();

  CBitmap m_bmpPage;
  int m_nPageImage = 0;
  CFont m_font;
  PCTNODELIST m_pNodeList = nullptr;  // one entry, reused for every row
  std::vector<CString> m_rows;        // each row's text as it came, in row order
};

class CIrcListView : public CView {
  DECLARE_DYNCREATE(CIrcListView)

 public:
  enum : UINT { IDC_SIDE_BOX = 100 };

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;

  CIrcListCtrl& GetListCtrl() { return m_ctrl; }
  CListBox& GetSideBox() { return m_sideBox; }
  int GetKind() const { return m_nKind; }
  // The session, while it is still the running one.
  CIRCDoc* GetSessionDoc() const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(int cx, int cy);

  CIrcListCtrl m_ctrl;
  CListBox m_sideBox;
  int m_nKind = 0;
  int m_nSideWidth = 0;
  CIRCDoc* m_pSessionDoc = nullptr;
};
