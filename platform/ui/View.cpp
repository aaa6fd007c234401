/*
 * Implements the base document view. Commands go first to the view's own map, then to its
 * document. Painting and printing depend on hooks the drawing library installs: OnPaint draws
 * through a device context over the paint event's painter, and the print commands and print dialog
 * go through AfxGetViewPrintHooks, doing nothing when it returns null. A mouse activation makes
 * the view its frame's active view, and destruction clears that slot again.
 */
#include "platform/ui/View.h"

#include "platform/ui/Frame.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClasses.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::CView() = default;

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext) {
  return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

// Deletes the object, so a view must be allocated with new and is gone once its window's last
// message has run.
void CView::PostNcDestroy() { delete this; }

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // The view that made the change is skipped. OnInitialUpdate passes a null sender, so there every
  // view repaints.
  if (pSender != this) Invalidate(TRUE);
}

void CView::OnDraw(CDC*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (bActivate && pActivateView == this) {
    CFrameWnd* frame = GetParentFrame();
    CWnd* focus = GetFocus();
    // Takes the keyboard only when it is outside the view: focus on a control inside the view
    // stays there, while focus elsewhere moves to the view.
    if (frame && (!focus || !IsChild(focus)) && focus != this) SetFocus();
  }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::IsSelected(const CObject*) const { return FALSE; }

CPrintInfo::~CPrintInfo() {
  // Frees the print dialog only when the drawing library is present and a dialog was made.
  if (const AFX_VIEWPRINTHOOKS* hooks = AfxGetViewPrintHooks(); hooks && m_pPD) hooks->pfnFreePrintInfo(this);
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  const AFX_VIEWPRINTHOOKS* hooks = AfxGetViewPrintHooks();
  return hooks && hooks->pfnDoPreparePrinting(this, pInfo);
}

void CView::OnFilePrint() {
  const AFX_VIEWPRINTHOOKS* hooks = AfxGetViewPrintHooks();
  if (!hooks) return;
  const MSG* msg = GetCurrentMessage();
  // Direct only while handling WM_COMMAND with ID_FILE_PRINT_DIRECT in the low word; any other
  // route prints with the dialog.
  const BOOL bDirect = msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT;
  hooks->pfnFilePrint(this, bDirect);
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // A view's class background is the window colour, as on the platform.
  if (QWidget* w = AfxClientWidgetFromHandle(m_hWnd); w && dynamic_cast<CWndWidget*>(w)) {
    w->setBackgroundRole(QPalette::Base);
  }
  // Null for a view created without a context, which then joins no document.
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* pFrame = GetParentFrame();
  // Keeps the frame from holding a pointer to a destroyed view.
  if (pFrame && pFrame->GetActiveView() == this) pFrame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

// Draws through the drawing library's device context over the paint
// event's painter; without the drawing library the background is erased.
void CView::OnPaint() {
  HDC hdc = AfxCreatePainterDC(m_hWnd);
  CDC* pDC = AfxDCFromHandle(hdc);
  if (!pDC) {
    AfxReleasePainterDC(hdc);
    Default();
    return;
  }
  if (AFX_PAINTCONTEXT* ctx = AfxGetPaintContext(m_hWnd); ctx && ctx->fErase) {
    // Zero from WM_ERASEBKGND means no handler erased, so the class background is painted.
    if (!::SendMessage(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0)) AfxEraseBackground(m_hWnd);
  }
  // Runs before OnDraw so a derived view can set its origin or mapping first.
  OnPrepareDC(pDC);
  OnDraw(pDC);
  AfxReleasePainterDC(hdc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // The base result still decides the activation; making the view active happens in addition to
  // it.
  int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  if (CFrameWnd* pFrame = GetParentFrame()) {
    if (pFrame->GetActiveView() != this) pFrame->SetActiveView(this);
  }
  return result;
}

void CView::OnInitialUpdateMsg() { OnInitialUpdate(); }

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE_VOID(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()
