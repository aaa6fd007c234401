#include "platform/ui/CtrlView.h"

#include <QAbstractScrollArea>

#include "platform/ui/DialogPrivate.h"
#include "platform/ui/WndClasses.h"

IMPLEMENT_DYNAMIC(CCtrlView, CView)

CCtrlView::CCtrlView(LPCTSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
  AfxRegisterControlClasses();
  cs.lpszClass = m_strClass.c_str();
  cs.style |= m_dwDefaultStyle;
  return CView::PreCreateWindow(cs);
}

void CCtrlView::OnDraw(CDC*) {}

int CCtrlView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  // The text area of a scrolling control is its viewport; the view's
  // handlers see the clicks and pointer moves there.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(AfxWidgetFromHandle(m_hWnd))) {
    QWidget* viewport = area->viewport();
    AfxForwardMouseFrom(viewport, m_hWnd, viewport->cursor().shape());
  }
  return 0;
}

void CCtrlView::OnPaint() { Default(); }

BEGIN_MESSAGE_MAP(CCtrlView, CView)
  ON_WM_CREATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()
