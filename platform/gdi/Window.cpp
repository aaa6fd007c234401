// Device contexts of windows, over the painter of the window's paint event.

#include "platform/gdi/Window.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "platform/core/MessageQueue.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/Wnd.h"

namespace gdi {

// Gives the top-level window that holds pWnd's widget, falling back to the application's active
// window when pWnd is null, has no handle, or its handle maps to no widget.
QWidget* DialogParent(CWnd* pWnd) {
  if (pWnd && pWnd->m_hWnd)
    if (QWidget* w = AfxWidgetFromHandle(pWnd->m_hWnd)) return w->window();
  return QApplication::activeWindow();
}

// A null handle gives null without asking the widget bridge.
QWidget* ClientWidget(HWND hWnd) { return hWnd ? AfxClientWidgetFromHandle(hWnd) : nullptr; }

// With a paint context, the context draws with the paint event's painter and is clipped to
// rcPaint, turned from edges into a position and size (e.g. {10,20,110,70} gives 100×50 at 10,20).
// Without one it only records a widget, the whole window's when whole is set and otherwise the
// client area's, and has no painter.
DcImpl* WindowDc(HWND hWnd, AFX_PAINTCONTEXT* ctx, bool whole) {
  DcImpl* dc = NewDc(DcKind::Window);
  dc->hwnd = hWnd;
  if (ctx) {
    dc->widget = ctx->pWidget;
    dc->painter = ctx->pPainter;
    dc->inPaint = true;
    const RECT& r = ctx->rcPaint;
    dc->paintRegion = QRegion(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  } else if (hWnd) {
    dc->widget = whole ? AfxWidgetFromHandle(hWnd) : AfxClientWidgetFromHandle(hWnd);
  }
  return dc;
}

}  // namespace gdi

using namespace gdi;

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
  if (!lpPaint) return nullptr;
  AFX_PAINTCONTEXT* ctx = AfxGetPaintContext(hWnd);
  HDC hdc = Handle(WindowDc(hWnd, ctx, false));
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = hdc;
  if (ctx) {
    lpPaint->rcPaint = ctx->rcPaint;
    // bBegun marks that this paint event already began, so a second BeginPaint in the same event
    // does not send WM_ERASEBKGND again.
    const bool erase = ctx->fErase && !ctx->bBegun;
    ctx->bBegun = TRUE;
    // A handler returning zero did not erase, so fErase tells the caller the background still
    // needs it.
    if (erase) lpPaint->fErase = ::SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
  }
  return hdc;
}

// Deletes the context BeginPaint made; a null lpPaint gives FALSE.
BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) { return lpPaint && DeleteDC(lpPaint->hdc); }

HDC GetDC(HWND hWnd) {
  if (!hWnd) return CreateScreenIC();
  return Handle(WindowDc(hWnd, AfxGetPaintContext(hWnd), false));
}

HDC GetWindowDC(HWND hWnd) {
  if (!hWnd) return CreateScreenIC();
  return Handle(WindowDc(hWnd, AfxGetPaintContext(hWnd), true));
}

int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC); }

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(BeginPaint(m_hWnd, &m_ps)); }

// Detaching first leaves the base CDC with no handle, so the context is deleted only once, by
// EndPaint.
CPaintDC::~CPaintDC() {
  Detach();
  EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(GetDC(m_hWnd)); }

// Detach hands back the handle and clears it from the wrapper, so ~CDC then finds nothing to
// delete.
CClientDC::~CClientDC() { ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ReleaseDC(m_hWnd, Detach()); }
