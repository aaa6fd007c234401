#pragma once
// Views: the child windows that show a document inside a frame. A view
// adds itself to its document when created from a template's context and
// removes itself when destroyed; it deletes itself after its window goes.
//
// Printing: OnFilePrint (a view maps ID_FILE_PRINT, ID_FILE_PRINT_DIRECT or
// its own print command to it) runs OnPreparePrinting, OnBeginPrinting,
// then for each page OnPrepareDC and OnPrint, then OnEndPrinting. The page
// loop, CPrintInfo and the print dialog belong to the drawing library
// (platform/gdi/Print.h); without it nothing prints.

#include "platform/ui/Doc.h"
#include "platform/ui/Wnd.h"

class CDC;
class CFrameWnd;
class CPrintInfo;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  // The view first, then its document.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  // Paints the document; the base paints nothing.
  virtual void OnDraw(CDC* pDC);
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);
  virtual BOOL IsSelected(const CObject* pDocItem) const;

  // Default: DoPreparePrinting. FALSE prints nothing.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  // Default: OnDraw.
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  // The print dialog (none for a direct print: the application's printer);
  // TRUE with the chosen printer's device context in pInfo->m_pPD->m_pd.hDC.
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  // Prints the view; routed for ID_FILE_PRINT_DIRECT it prints without
  // the print dialog.
  afx_msg void OnFilePrint();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnInitialUpdateMsg();

  CDocument* m_pDocument = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  friend class CDocument;
};
