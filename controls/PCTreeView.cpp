/*
 * A view whose window is the tree/list control: the class is registered before creation, its name
 * replaces the view's class, and paint, size and colour messages go to the control.
 */
#include "controls/PCTreeView.h"

#include "platform/ui/Frame.h"

IMPLEMENT_DYNCREATE(CPCTreeView, CView)

CPCTreeView::CPCTreeView() { PctRegisterClass(); }

CPCTreeView::~CPCTreeView() = default;

BOOL CPCTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  PctRegisterClass();
  cs.lpszClass = PCTREE_CLASS;
  // AFX_WS_DEFAULT_VIEW includes WS_BORDER, so the default style matches whether or not the border
  // bit is set.
  if ((static_cast<DWORD>(cs.style) | WS_BORDER) == static_cast<DWORD>(AFX_WS_DEFAULT_VIEW))
    cs.style = static_cast<LONG>(PCTREE_VIEW_STYLE);
  return CView::PreCreateWindow(cs);
}

void CPCTreeView::OnDraw(CDC*) {}

void CPCTreeView::OnPaint() { Default(); }

void CPCTreeView::OnSize(UINT, int, int) { Default(); }

void CPCTreeView::OnSysColorChange() { Default(); }

BEGIN_MESSAGE_MAP(CPCTreeView, CView)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()
