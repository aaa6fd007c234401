// The window members that act on widgets: showing, placement, painting,
// focus, capture and the window scroll bars; and the platform's functions on
// handles.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "platform/ui/HeldKeys.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WndClasses.h"

namespace {

HWND g_hWndCapture = nullptr;

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A top-level window shown without activation that the window system
// activates all the same (the offscreen platform, a window manager that
// focuses every new window) hands that first activation back to the window
// that had it. The window system does so as it maps the window, so the watch
// lasts moments after the window is first on the screen; a later activation
// is the user's own (a key that switches windows). The user's click in the
// window makes it active and ends the watch: a window manager that focuses
// on a click activates the window before the press arrives, so a press that
// follows a handed-back activation takes the activation back. The user's key
// in the window, or hiding it, ends the watch too.
class CActivationKeeper : public QObject {
 public:
  CActivationKeeper(QWidget* pShown, QWidget* pBefore)
      : QObject(pShown), m_pShown(pShown), m_pBefore(pBefore) {
    qApp->installEventFilter(this);
    // A window that never reaches the screen keeps no watch for long.
    QTimer::singleShot(kLongestWatchMs, this, [this] { Done(); });
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::Expose && obj == m_pShown->windowHandle()) {
      if (!m_bOnScreen && m_pShown->windowHandle()->isExposed()) {
        m_bOnScreen = true;
        QTimer::singleShot(kWatchMs, this, [this] { Done(); });
      }
      return false;
    }
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || w->window() != m_pShown) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
        // After a hand-back the window may still look active: the window
        // that had it is yet to take the activation back. A tip is never
        // active.
        if ((m_bHandedBack || !m_pShown->isActiveWindow()) && m_pShown->isEnabled() &&
            m_pShown->windowType() != Qt::ToolTip && m_pShown->windowType() != Qt::Popup)
          m_pShown->activateWindow();
        Done();
        break;
      case QEvent::KeyPress:
        Done();
        break;
      case QEvent::Hide:
        if (w == m_pShown) Done();
        break;
      case QEvent::WindowActivate:
        if (w != m_pShown || m_bHandedBack) break;
        m_bHandedBack = true;
        if (m_pBefore && m_pBefore->isVisible() && m_pBefore->isEnabled()) m_pBefore->activateWindow();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Done() {
    qApp->removeEventFilter(this);
    deleteLater();
  }
  static constexpr int kWatchMs = 1000;
  static constexpr int kLongestWatchMs = 10000;
  QWidget* m_pShown;
  QPointer<QWidget> m_pBefore;
  bool m_bOnScreen = false;
  bool m_bHandedBack = false;
};

// The widget that is moved and shown for a window: an MDI child's
// sub-window, otherwise its outer widget.
QWidget* Movable(const CWndImpl& impl) {
  QWidget* outer = impl.Outer();
  if (!outer) return nullptr;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(outer->parentWidget())) return sub;
  return outer;
}

// How long a window manager gets to carry out a request to maximize, and
// how often a window not yet on the screen is looked at again.
constexpr int kMaximizeGraceMs = 200;
constexpr int kMaximizeTries = 50;

// Without a window manager (a bare X server) nothing carries out a request
// to maximize, and the window would keep its size. A top-level window that
// is on the screen without a frame, still maximized after the grace time but
// smaller than the screen's free area, is given that area. A window manager
// maps a window only in its frame: one that framed it maximizes it too, and
// moving it meanwhile would take its maximized state away.
void FillAvailableWhenMaximized(QWidget* w, int nTries) {
  if (!w->isWindow() || !w->isVisible() || !(w->windowState() & Qt::WindowMaximized)) return;
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  QWindow* window = w->windowHandle();
  if (window && !window->isExposed()) {
    // A busy window manager has not mapped it yet.
    if (nTries > 1)
      QTimer::singleShot(kMaximizeGraceMs, w, [w, nTries] { FillAvailableWhenMaximized(w, nTries - 1); });
    return;
  }
  if (w->frameGeometry() != w->geometry()) return;
  QRect target;
  if (!screen || !window || !AfxMaximizedGeometry(w->frameGeometry(), w->geometry(), screen->availableGeometry(), &target))
    return;
  // Through the native window: moving the widget would drop its maximized state.
  window->setGeometry(target);
}

// A top-level window not shown yet that is to appear maximized is given the
// screen's free area before it is mapped, so that it appears at its final
// size instead of growing later (without a window manager, after the grace
// time). Its size before is kept as the size a restore gives back.
void SizeBeforeMaximizedMap(QWidget* w) {
  if (!w->isWindow() || w->isVisible() || (w->windowState() & Qt::WindowMaximized)) return;
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect normal = w->geometry();
  QRect target;
  if (!AfxMaximizedGeometry(normal, normal, screen->availableGeometry(), &target)) return;
  // The state first: the geometry it finds is the one a restore gives back.
  w->setWindowState(w->windowState() | Qt::WindowMaximized);
  w->setGeometry(target);
}

// The range is larger than a page.
bool ScrollBarNeeded(const CWndScrollBar& sb) {
  if (sb.nMax <= sb.nMin) return false;
  return sb.nPage == 0 || static_cast<int>(sb.nPage) <= sb.nMax - sb.nMin;
}

bool ScrollBarVisible(const CWndImpl& impl, int nBar) {
  const CWndScrollBar& sb = impl.m_scroll[nBar];
  DWORD style = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (!(impl.m_dwStyle & style)) return false;
  return sb.bKeepShown || ScrollBarNeeded(sb);
}

void SyncBar(CWndImpl& impl, int nBar) {
  CWndScrollBar& sb = impl.m_scroll[nBar];
  if (!sb.bar) return;
  QSignalBlocker block(sb.bar);
  int maxPos = sb.nMax - std::max(static_cast<int>(sb.nPage) - 1, 0);
  sb.bar->setRange(sb.nMin, std::max(sb.nMin, maxPos));
  sb.bar->setPageStep(std::max<int>(1, sb.nPage));
  sb.bar->setValue(sb.nPos);
  sb.bar->setEnabled(sb.bEnabled && ScrollBarNeeded(sb));
}


void MakeBar(CWndImpl& impl, int nBar, HWND hWnd) {
  CWndScrollBar& sb = impl.m_scroll[nBar];
  if (sb.bar || !impl.Client()) return;
  auto* bar = new QScrollBar(nBar == SB_VERT ? Qt::Vertical : Qt::Horizontal, impl.Client());
  bar->setTracking(false);
  bar->hide();
  UINT message = nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, hWnd, nBar, message](int action) {
    CWndImpl* impl = CWndImpl::FromHandle(hWnd);
    int code = AfxScrollCodeFromAction(action);
    if (!impl || code < 0) return;
    int pos = bar->sliderPosition();
    // The window moves the thumb itself (SetScrollPos); only a drag shows
    // the thumb where the mouse is.
    if (code != SB_THUMBTRACK) bar->setSliderPosition(impl->m_scroll[nBar].nPos);
    ::SendMessage(hWnd, message, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    if (code != SB_THUMBTRACK) {
      ::SendMessage(hWnd, message, SB_ENDSCROLL, 0);
      if (CWndImpl* still = CWndImpl::FromHandle(hWnd)) SyncBar(*still, nBar);
    }
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, hWnd, nBar, message] {
    int pos = bar->sliderPosition();
    ::SendMessage(hWnd, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
    ::SendMessage(hWnd, message, SB_ENDSCROLL, 0);
    if (CWndImpl* impl = CWndImpl::FromHandle(hWnd)) SyncBar(*impl, nBar);
  });
  sb.bar = bar;
}

void UpdateScrollBars(CWnd* pWnd) {
  CWndImpl& impl = *pWnd->GetImpl();
  for (int nBar : {SB_HORZ, SB_VERT}) {
    if (ScrollBarVisible(impl, nBar)) MakeBar(impl, nBar, pWnd->m_hWnd);
    SyncBar(impl, nBar);
  }
  AfxLayoutScrollBars(impl);
  AfxSendSizeIfChanged(impl);
}

}  // namespace

RECT AfxClientRectOf(const CWndImpl& impl) {
  QWidget* client = impl.Client();
  if (!client) return RECT{0, 0, impl.m_rect.right - impl.m_rect.left, impl.m_rect.bottom - impl.m_rect.top};
  RECT r{0, 0, client->width(), client->height()};
  int extent = client->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (ScrollBarVisible(impl, SB_VERT)) r.right = std::max<LONG>(0, r.right - extent);
  if (ScrollBarVisible(impl, SB_HORZ)) r.bottom = std::max<LONG>(0, r.bottom - extent);
  return r;
}

void AfxLayoutScrollBars(CWndImpl& impl) {
  QWidget* client = impl.Client();
  if (!client) return;
  RECT r = AfxClientRectOf(impl);
  for (int nBar : {SB_HORZ, SB_VERT}) {
    QScrollBar* bar = impl.m_scroll[nBar].bar;
    if (!bar) continue;
    bool shown = ScrollBarVisible(impl, nBar);
    if (shown) {
      if (nBar == SB_VERT) bar->setGeometry(r.right, 0, client->width() - r.right, r.bottom);
      else bar->setGeometry(0, r.bottom, r.right, client->height() - r.bottom);
      bar->raise();
    }
    bar->setVisible(shown);
  }
}

void AfxSendSizeIfChanged(CWndImpl& impl) {
  if (!impl.m_pWnd->m_hWnd) return;
  RECT r = AfxClientRectOf(impl);
  SIZE size{r.right, r.bottom};
  if (size.cx == impl.m_lastSize.cx && size.cy == impl.m_lastSize.cy) return;
  impl.m_lastSize = size;
  UINT type = SIZE_RESTORED;
  if (QWidget* m = Movable(impl)) {
    if (AfxIsMaximized(m)) type = SIZE_MAXIMIZED;
    else if (m->isMinimized()) type = SIZE_MINIMIZED;
  }
  ::SendMessage(impl.m_pWnd->m_hWnd, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
}

void AfxNoteNormalGeometry(CWndImpl& impl) {
  QWidget* m = Movable(impl);
  if (!m || AfxIsMaximized(m) || m->isMinimized()) return;
  impl.m_rcNormal = ToRect(m->geometry());
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  CWndImpl& impl = *m_pImpl;
  BOOL wasVisible = (impl.m_dwStyle & WS_VISIBLE) != 0;
  if (nCmdShow == SW_HIDE) impl.m_dwStyle &= ~WS_VISIBLE;
  else impl.m_dwStyle |= WS_VISIBLE;
  QWidget* m = Movable(impl);
  if (m) {
    // The toolkit makes a hidden MDI child it shows the active one
    // (maximized beside a maximized one), and one it minimizes, or whose
    // contents it shows; a disabled one it leaves as it is.
    const bool bChild = m != impl.Outer() && m->isEnabled();
    const bool bQuietChild =
        bChild && (((nCmdShow == SW_SHOWNA || nCmdShow == SW_SHOWNOACTIVATE) && !m->isVisible()) ||
                   ((nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINNOACTIVE) && m->isVisible() &&
                    AfxActiveMdiChildOf(::GetParent(::GetParent(m_hWnd))) != m_hWnd));
    if (bQuietChild) m->setEnabled(false);
    switch (nCmdShow) {
      case SW_HIDE:
        m->hide();
        break;
      case SW_SHOWMAXIMIZED:
        AfxNoteNormalGeometry(impl);
        SizeBeforeMaximizedMap(m);
        m->showMaximized();
        if (m->isWindow())
          QTimer::singleShot(kMaximizeGraceMs, m, [m] { FillAvailableWhenMaximized(m, kMaximizeTries); });
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        AfxNoteNormalGeometry(impl);
        m->showMinimized();
        break;
      case SW_RESTORE:
      case SW_SHOWNORMAL:
        // As on the platform, a window minimized while maximized is
        // restored maximized.
        if (AfxRestoresMaximized(m))
          m->showMaximized();
        else if (AfxIsMaximized(m) || m->isMinimized())
          m->showNormal();
        else m->show();
        break;
      case SW_SHOWNA:
      case SW_SHOWNOACTIVATE: {
        QWidget* pActive = QApplication::activeWindow();
        // Just after a modal box has closed no window of the program is
        // active until the window system hands the activation back to the
        // box's owner; the owner of this window is the one to keep it then.
        if (!pActive && m->parentWidget() && QGuiApplication::applicationState() == Qt::ApplicationActive)
          pActive = m->parentWidget()->window();
        if (m->isWindow() && !m->isVisible() && pActive && pActive != m) new CActivationKeeper(m, pActive);
        m->setAttribute(Qt::WA_ShowWithoutActivating, true);
        m->show();
        m->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
      }
      default:
        m->show();
        break;
    }
    if (QWidget* outer = impl.Outer(); outer && outer != m) outer->setVisible(nCmdShow != SW_HIDE);
    if (bQuietChild) m->setEnabled(true);
    // These commands activate a top-level window, also one that was visible
    // already: left to the window manager, a new window may stay without the
    // keyboard. A tip, a disabled window and one behind a modal dialog are
    // not activated.
    const bool activates = nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_RESTORE ||
                           nCmdShow == SW_SHOWMAXIMIZED || nCmdShow == SW_SHOWDEFAULT;
    QWidget* modal = QApplication::activeModalWidget();
    if (activates && m->isWindow() && m->isEnabled() && (!modal || modal == m) &&
        m->windowType() != Qt::ToolTip && m->windowType() != Qt::Popup)
      m->activateWindow();
    AfxSendSizeIfChanged(impl);
  }
  if (wasVisible != ((impl.m_dwStyle & WS_VISIBLE) != 0)) ::SendMessage(m_hWnd, WM_SHOWWINDOW, nCmdShow != SW_HIDE, 0);
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
  if (QWidget* m = Movable(*m_pImpl)) {
    // The toolkit shows an MDI child's sub-window by itself when the focus
    // enters it beside a maximized one; the window is shown only once it
    // was asked to be.
    if (m != m_pImpl->Outer() && !(m_pImpl->m_dwStyle & WS_VISIBLE)) return FALSE;
    return m->isVisible();
  }
  for (const CWnd* p = this; p; p = (p->GetStyle() & WS_CHILD) ? p->GetParent() : nullptr) {
    if (!(p->GetStyle() & WS_VISIBLE)) return FALSE;
  }
  return TRUE;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  CWndImpl& impl = *m_pImpl;
  BOOL wasDisabled = (impl.m_dwStyle & WS_DISABLED) != 0;
  if (bEnable) impl.m_dwStyle &= ~WS_DISABLED;
  else impl.m_dwStyle |= WS_DISABLED;
  if (QWidget* outer = impl.Outer()) {
    // The platform leaves the keyboard on a control of a window disabled for
    // a while (a long list being filled); Qt takes it away. It comes back
    // when the window is enabled, unless it went elsewhere meanwhile; at the
    // end of a modal loop the loop gives it back itself.
    if (!bEnable && outer->isWindow() && outer->focusWidget())
      impl.m_focusWhileDisabled = outer->focusWidget();
    outer->setEnabled(bEnable);
    // Qt disables a widget's windows with it; the platform disables only
    // child windows, so owned windows (a modal dialog over its disabled
    // owner) keep their own state.
    if (!bEnable) {
      for (QWidget* w : outer->findChildren<QWidget*>()) {
        if (!w->isWindow()) continue;
        HWND h = AfxHandleFromWidget(w);
        CWnd* pOwned = h ? CWnd::FromHandle(h) : nullptr;
        if (pOwned && pOwned->IsWindowEnabled()) w->setEnabled(true);
      }
    } else if (QPointer<QWidget> focus = std::exchange(impl.m_focusWhileDisabled, nullptr)) {
      QWidget* now = QApplication::focusWidget();
      if (!QApplication::activeModalWidget() && !outer->focusWidget() && (!now || now->window() == outer) &&
          focus->window() == outer && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    }
  }
  if (wasDisabled == !bEnable) return wasDisabled;
  ::SendMessage(m_hWnd, WM_ENABLE, bEnable, 0);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return (m_pImpl->m_dwStyle & WS_DISABLED) == 0; }

BOOL CWnd::IsIconic() const {
  QWidget* m = Movable(*m_pImpl);
  return m && m->isMinimized();
}

BOOL CWnd::IsZoomed() const { return AfxIsMaximized(Movable(*m_pImpl)); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
  SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  if (!m_hWnd) return FALSE;
  CWndImpl& impl = *m_pImpl;
  QWidget* m = Movable(impl);
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
  if (m) {
    QRect g = m->geometry();
    // A top-level window's rectangle is its frame's, as GetWindowRect gives
    // it: the widget's own geometry lies inside the frame.
    QMargins frame;
    if (m->isWindow()) {
      const QRect f = m->frameGeometry();
      frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    if (!(nFlags & SWP_NOMOVE)) g.moveTo(x + frame.left(), y + frame.top());
    if (!(nFlags & SWP_NOSIZE)) {
      g.setSize(QSize(std::max(cx - frame.left() - frame.right(), 0), std::max(cy - frame.top() - frame.bottom(), 0)));
      AfxFitComboGeometry(m, g);
    }
    if (g != m->geometry()) {
      if (AfxIsMaximized(m) && !(nFlags & SWP_NOSIZE)) m->showNormal();
      m->setGeometry(g);
    }
    if (!(nFlags & SWP_NOZORDER)) {
      HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
      if (after == HWND_TOP || after == HWND_TOPMOST) m->raise();
      else if (after == HWND_BOTTOM) m->lower();
      else if (QWidget* w = Movable(*CWndImpl::FromHandle(after))) m->stackUnder(w);
    }
  } else {
    RECT& r = impl.m_rect;
    if (!(nFlags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
    if (!(nFlags & SWP_NOSIZE)) {
      r.right = r.left + cx;
      r.bottom = r.top + cy;
    }
  }
  if (nFlags & SWP_SHOWWINDOW) ShowWindow(SW_SHOWNA);
  if (nFlags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  // A hidden widget gets its resize event only when shown; the platform
  // reports the new size at once.
  AfxSendSizeIfChanged(impl);
  return TRUE;
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
  const CWndImpl& impl = *m_pImpl;
  QWidget* m = Movable(impl);
  if (!m) {
    *lpRect = impl.m_rect;
    return;
  }
  QRect g = m->isWindow() ? m->frameGeometry() : QRect(m->mapToGlobal(QPoint(0, 0)), m->size());
  *lpRect = ToRect(g);
}

void CWnd::GetClientRect(LPRECT lpRect) const { *lpRect = AfxClientRectOf(*m_pImpl); }

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
  const CWndImpl& impl = *m_pImpl;
  if (QWidget* c = impl.Client()) {
    QPoint p = c->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
  } else {
    lpPoint->x += impl.m_rect.left;
    lpPoint->y += impl.m_rect.top;
  }
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->left));
  ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
  const CWndImpl& impl = *m_pImpl;
  if (QWidget* c = impl.Client()) {
    QPoint p = c->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
  } else {
    lpPoint->x -= impl.m_rect.left;
    lpPoint->y -= impl.m_rect.top;
  }
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->left));
  ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
  for (UINT i = 0; i < nCount; ++i) {
    ClientToScreen(&lpPoint[i]);
    if (pwndTo) pwndTo->ScreenToClient(&lpPoint[i]);
  }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
  MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
  const CWndImpl& impl = *m_pImpl;
  QWidget* m = Movable(impl);
  lpwndpl->length = sizeof(WINDOWPLACEMENT);
  lpwndpl->flags = 0;
  lpwndpl->ptMinPosition = POINT{-1, -1};
  lpwndpl->ptMaxPosition = POINT{-1, -1};
  if (!m) {
    lpwndpl->showCmd = (impl.m_dwStyle & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    lpwndpl->rcNormalPosition = impl.m_rect;
    return TRUE;
  }
  if (AfxIsMaximized(m)) lpwndpl->showCmd = SW_SHOWMAXIMIZED;
  else if (m->isMinimized()) lpwndpl->showCmd = SW_SHOWMINIMIZED;
  else lpwndpl->showCmd = m->isHidden() ? SW_HIDE : SW_SHOWNORMAL;
  bool normal = !AfxIsMaximized(m) && !m->isMinimized();
  lpwndpl->rcNormalPosition = normal || IsRectEmpty(&impl.m_rcNormal) ? ToRect(m->geometry()) : impl.m_rcNormal;
  return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) {
  CWndImpl& impl = *m_pImpl;
  const RECT& r = lpwndpl->rcNormalPosition;
  if (QWidget* m = Movable(impl)) {
    AfxForgetRestoreMaximized(m);
    if (AfxIsMaximized(m) || m->isMinimized()) m->showNormal();
    m->setGeometry(ToQRect(r));
    impl.m_rcNormal = r;
  } else {
    impl.m_rect = r;
  }
  ShowWindow(static_cast<int>(lpwndpl->showCmd));
  return TRUE;
}

void CWnd::BringWindowToTop() {
  if (QWidget* m = Movable(*m_pImpl)) {
    m->raise();
    if (m->isWindow()) m->activateWindow();
    else if (auto* sub = qobject_cast<QMdiSubWindow*>(m)) sub->mdiArea()->setActiveSubWindow(sub);
  }
}

BOOL CWnd::SetForegroundWindow() {
  BringWindowToTop();
  return TRUE;
}

CWnd* CWnd::SetActiveWindow() {
  CWnd* old = GetActiveWindow();
  BringWindowToTop();
  return old;
}

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }

CWnd* CWnd::ChildWindowFromPoint(POINT point) const {
  for (HWND child : m_pImpl->m_children) {
    CWnd* pChild = FromHandle(child);
    if (!pChild || !pChild->IsWindowVisible()) continue;
    CRect r;
    pChild->GetWindowRect(&r);
    ScreenToClient(&r);
    if (r.PtInRect(point)) return pChild;
  }
  CRect client;
  GetClientRect(&client);
  return client.PtInRect(point) ? const_cast<CWnd*>(this) : nullptr;
}

bool AfxMaximizedGeometry(const QRect& frame, const QRect& inner, const QRect& avail, QRect* pTarget) {
  if (frame.width() >= avail.width() && frame.height() >= avail.height()) return false;
  *pTarget = avail.adjusted(inner.left() - frame.left(), inner.top() - frame.top(), inner.right() - frame.right(),
                            inner.bottom() - frame.bottom());
  return true;
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  CRect rc;
  GetWindowRect(&rc);
  CRect area;
  CWnd* pOwner = pAlternateOwner ? pAlternateOwner : GetOwner();
  QWidget* owner = pOwner && pOwner->m_hWnd ? Movable(*pOwner->m_pImpl) : nullptr;
  if (owner && owner->isWindow() && (owner->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
    // A top-level owner asked to maximize may not have its new size yet
    // (without a window manager it gets it later); centre on the area it
    // will fill. A minimized one shows nothing to centre on.
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    area = ToRect(screen->availableGeometry());
  } else if (pOwner && pOwner->m_hWnd) {
    pOwner->GetWindowRect(&area);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = ToRect(screen->availableGeometry());
  } else {
    return;
  }
  int x = area.left + (area.Width() - rc.Width()) / 2;
  int y = area.top + (area.Height() - rc.Height()) / 2;
  if (GetStyle() & WS_CHILD) {
    CPoint p(x, y);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&p);
    x = p.x;
    y = p.y;
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::Invalidate(BOOL) {
  if (QWidget* c = m_pImpl->Client()) c->update();
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
  if (!lpRect) {
    Invalidate(bErase);
    return;
  }
  if (QWidget* c = m_pImpl->Client()) c->update(ToQRect(*lpRect));
}

void CWnd::ValidateRect(LPCRECT) {}

void CWnd::UpdateWindow() {
  QWidget* c = m_pImpl->Client();
  if (c && c->isVisible() && c->updatesEnabled()) c->repaint();
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags) {
  QWidget* c = m_pImpl->Client();
  if (!c) return TRUE;
  if (flags & RDW_INVALIDATE) InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) != 0);
  if (flags & RDW_ALLCHILDREN) {
    for (HWND child : m_pImpl->m_children) {
      if (CWnd* w = FromHandle(child)) w->RedrawWindow(nullptr, nullptr, flags & ~RDW_UPDATENOW & ~RDW_ERASENOW);
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow();
  return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw) {
  if (QWidget* c = m_pImpl->Client()) c->setUpdatesEnabled(bRedraw);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT) {
  QWidget* c = m_pImpl->Client();
  if (!c) return;
  if (lpRect) c->scroll(xAmount, yAmount, ToQRect(*lpRect));
  else c->scroll(xAmount, yAmount);
  // Scrolling moved the window scroll bars with the contents.
  AfxLayoutScrollBars(*m_pImpl);
}

CWnd* CWnd::SetFocus() {
  CWnd* old = GetFocus();
  if (QWidget* c = m_pImpl->Client()) {
    if (c->focusPolicy() == Qt::NoFocus) c->setFocusPolicy(Qt::ClickFocus);
    if (HWND hidden = AfxHiddenMdiChildOf(c)) {
      CWndImpl::FromHandle(hidden)->m_hWndFocusOnShow = m_hWnd;
      return old;
    }
    c->setFocus(Qt::OtherFocusReason);
  }
  return old;
}

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

void CWnd::DragAcceptFiles(BOOL) {}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL) {
  if (nBar != SB_HORZ && nBar != SB_VERT) return 0;
  CWndScrollBar& sb = m_pImpl->m_scroll[nBar];
  int old = sb.nPos;
  int maxPos = sb.nMax - std::max(static_cast<int>(sb.nPage) - 1, 0);
  sb.nPos = std::clamp(nPos, sb.nMin, std::max(sb.nMin, maxPos));
  SyncBar(*m_pImpl, nBar);
  return old;
}

namespace {

// The scroll bar a control keeps itself (an edit, a list), when the window
// has none of the platform's; null otherwise.
QScrollBar* OwnScrollBar(const CWndImpl& impl, int nBar) {
  if (impl.m_scroll[nBar].bar) return nullptr;
  auto* area = qobject_cast<QAbstractScrollArea*>(impl.Client());
  if (!area) return nullptr;
  return nBar == SB_VERT ? area->verticalScrollBar() : area->horizontalScrollBar();
}

}  // namespace

int CWnd::GetScrollPos(int nBar) const {
  if (nBar != SB_HORZ && nBar != SB_VERT) return 0;
  if (const QScrollBar* own = OwnScrollBar(*m_pImpl, nBar)) return own->value();
  return m_pImpl->m_scroll[nBar].nPos;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL) {
  if (nBar != SB_HORZ && nBar != SB_VERT) return;
  CWndScrollBar& sb = m_pImpl->m_scroll[nBar];
  sb.nMin = nMinPos;
  sb.nMax = nMaxPos;
  sb.nPos = std::clamp(sb.nPos, nMinPos, std::max(nMinPos, nMaxPos));
  UpdateScrollBars(this);
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const {
  if (nBar != SB_HORZ && nBar != SB_VERT) return;
  if (const QScrollBar* own = OwnScrollBar(*m_pImpl, nBar)) {
    *lpMinPos = own->minimum();
    *lpMaxPos = own->maximum() + std::max(own->pageStep(), 1) - 1;
    return;
  }
  *lpMinPos = m_pImpl->m_scroll[nBar].nMin;
  *lpMaxPos = m_pImpl->m_scroll[nBar].nMax;
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL) {
  if (nBar != SB_HORZ && nBar != SB_VERT) return FALSE;
  CWndScrollBar& sb = m_pImpl->m_scroll[nBar];
  if (lpScrollInfo->fMask & SIF_RANGE) {
    sb.nMin = lpScrollInfo->nMin;
    sb.nMax = lpScrollInfo->nMax;
  }
  if (lpScrollInfo->fMask & SIF_PAGE) sb.nPage = lpScrollInfo->nPage;
  if (lpScrollInfo->fMask & SIF_POS) sb.nPos = lpScrollInfo->nPos;
  sb.bKeepShown = (lpScrollInfo->fMask & SIF_DISABLENOSCROLL) != 0;
  int maxPos = sb.nMax - std::max(static_cast<int>(sb.nPage) - 1, 0);
  sb.nPos = std::clamp(sb.nPos, sb.nMin, std::max(sb.nMin, maxPos));
  UpdateScrollBars(this);
  return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const {
  if (nBar != SB_HORZ && nBar != SB_VERT) return FALSE;
  lpScrollInfo->fMask = nMask;
  if (const QScrollBar* own = OwnScrollBar(*m_pImpl, nBar)) {
    // A page of the control's own bar is what one view shows.
    const int nPage = std::max(own->pageStep(), 1);
    lpScrollInfo->nMin = own->minimum();
    lpScrollInfo->nMax = own->maximum() + nPage - 1;
    lpScrollInfo->nPage = static_cast<UINT>(nPage);
    lpScrollInfo->nPos = own->value();
    lpScrollInfo->nTrackPos = own->sliderPosition();
    return TRUE;
  }
  const CWndScrollBar& sb = m_pImpl->m_scroll[nBar];
  lpScrollInfo->nMin = sb.nMin;
  lpScrollInfo->nMax = sb.nMax;
  lpScrollInfo->nPage = sb.nPage;
  lpScrollInfo->nPos = sb.nPos;
  lpScrollInfo->nTrackPos = sb.bar ? sb.bar->sliderPosition() : sb.nPos;
  return TRUE;
}

int CWnd::GetScrollLimit(int nBar) const {
  if (nBar != SB_HORZ && nBar != SB_VERT) return 0;
  if (const QScrollBar* own = OwnScrollBar(*m_pImpl, nBar)) return own->maximum();
  const CWndScrollBar& sb = m_pImpl->m_scroll[nBar];
  return std::max(sb.nMin, sb.nMax - std::max(static_cast<int>(sb.nPage) - 1, 0));
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
  DWORD bits = nBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (bShow) m_pImpl->m_dwStyle |= bits;
  else m_pImpl->m_dwStyle &= ~bits;
  UpdateScrollBars(this);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
  for (int nBar : {SB_HORZ, SB_VERT}) {
    if (nSBFlags == nBar || nSBFlags == SB_BOTH) {
      m_pImpl->m_scroll[nBar].bEnabled = nArrowFlags != ESB_DISABLE_BOTH;
      SyncBar(*m_pImpl, nBar);
    }
  }
  return TRUE;
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) { ShowScrollBar(nBar, bEnable); }

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->ShowWindow(nCmdShow) : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w && w->IsWindowVisible();
}

BOOL IsWindowEnabled(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w && w->IsWindowEnabled();
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->EnableWindow(bEnable) : FALSE;
}

BOOL DestroyWindow(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->DestroyWindow() : FALSE;
}

HWND GetParent(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  CWnd* p = w ? w->GetParent() : nullptr;
  return p ? p->m_hWnd : nullptr;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  CWnd* w = CWnd::FromHandle(hDlg);
  CWnd* item = w ? w->GetDlgItem(nIDDlgItem) : nullptr;
  return item ? item->m_hWnd : nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->GetDlgCtrlID() : 0;
}

BOOL SetWindowText(HWND hWnd, LPCSTR lpString) {
  if (!IsWindow(hWnd)) return FALSE;
  ::SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""));
  return TRUE;
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
  return static_cast<int>(::SendMessage(hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) { return static_cast<int>(::SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->GetClientRect(lpRect);
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->GetWindowRect(lpRect);
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->ClientToScreen(lpPoint);
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->ScreenToClient(lpPoint);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->MoveWindow(x, y, nWidth, nHeight, bRepaint);
  return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  CWnd* after = CWnd::FromHandle(hWndInsertAfter);
  if (!after && hWndInsertAfter == HWND_BOTTOM) {
    if (QWidget* m = Movable(*w->GetImpl())) m->lower();
    uFlags |= SWP_NOZORDER;
  }
  return w->SetWindowPos(after, x, y, cx, cy, uFlags);
}

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->InvalidateRect(lpRect, bErase);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT lpRect) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->ValidateRect(lpRect);
  return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->UpdateWindow();
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, LPCRECT lprcUpdate, void* hrgnUpdate, UINT flags) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->RedrawWindow(lprcUpdate, hrgnUpdate, flags) : FALSE;
}

HWND SetFocus(HWND hWnd) {
  HWND old = GetFocus();
  if (CWnd* w = CWnd::FromHandle(hWnd)) w->SetFocus();
  return old;
}

HWND GetFocus() {
  if (!AfxHaveWidgets()) return nullptr;
  return AfxHandleFromWidget(QApplication::focusWidget());
}

HWND SetCapture(HWND hWnd) {
  HWND old = g_hWndCapture;
  if (old == hWnd) return old;
  if (QWidget* c = old ? AfxClientWidgetFromHandle(old) : nullptr) c->releaseMouse();
  g_hWndCapture = IsWindow(hWnd) ? hWnd : nullptr;
  if (QWidget* c = AfxClientWidgetFromHandle(g_hWndCapture); c && c->isVisible()) c->grabMouse();
  if (old && IsWindow(old)) ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(g_hWndCapture));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = g_hWndCapture;
  g_hWndCapture = nullptr;
  if (QWidget* c = old ? AfxClientWidgetFromHandle(old) : nullptr) c->releaseMouse();
  if (old && IsWindow(old)) ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return IsWindow(g_hWndCapture) ? g_hWndCapture : nullptr; }

HWND GetActiveWindow() {
  if (!AfxHaveWidgets()) return nullptr;
  return AfxHandleFromWidget(QApplication::activeWindow());
}

HWND SetActiveWindow(HWND hWnd) {
  HWND old = GetActiveWindow();
  if (CWnd* w = CWnd::FromHandle(hWnd)) w->BringWindowToTop();
  return old;
}

BOOL SetForegroundWindow(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->SetForegroundWindow() : FALSE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL BringWindowToTop(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->BringWindowToTop();
  return TRUE;
}

BOOL IsIconic(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w && w->IsIconic();
}

BOOL IsZoomed(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w && w->IsZoomed();
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  CWnd* p = CWnd::FromHandle(hWndParent);
  return p && p->IsChild(CWnd::FromHandle(hWnd));
}

HWND WindowFromPoint(POINT point) {
  if (!AfxHaveWidgets()) return nullptr;
  return AfxHandleFromWidget(QApplication::widgetAt(point.x, point.y));
}

HWND GetDesktopWindow() { return nullptr; }

BOOL GetCursorPos(LPPOINT lpPoint) {
  QPoint p = QCursor::pos();
  *lpPoint = POINT{p.x(), p.y()};
  return TRUE;
}

namespace {
Qt::KeyboardModifiers g_heldModifiers;
}  // namespace

void AfxHoldModifierKeys(UINT nModifiers) {
  g_heldModifiers = {};
  if (nModifiers & MK_SHIFT) g_heldModifiers |= Qt::ShiftModifier;
  if (nModifiers & MK_CONTROL) g_heldModifiers |= Qt::ControlModifier;
}

SHORT GetKeyState(int nVirtKey) {
  if (!AfxHaveWidgets()) return 0;
  // During a key event: the state it was made in.
  Qt::KeyboardModifiers mods = AfxInputModifiers() >= 0
                                   ? Qt::KeyboardModifiers(AfxInputModifiers())
                                   : QGuiApplication::queryKeyboardModifiers() | g_heldModifiers;
  Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  bool down = false;
  switch (nVirtKey) {
    case VK_SHIFT:
      down = mods & Qt::ShiftModifier;
      break;
    case VK_CONTROL:
      down = mods & Qt::ControlModifier;
      break;
    case VK_MENU:
      down = mods & Qt::AltModifier;
      break;
    case VK_LBUTTON:
      down = buttons & Qt::LeftButton;
      break;
    case VK_RBUTTON:
      down = buttons & Qt::RightButton;
      break;
    case VK_MBUTTON:
      down = buttons & Qt::MiddleButton;
      break;
    default:
      break;
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

int GetScrollPos(HWND hWnd, int nBar) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->GetScrollPos(nBar) : 0;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->SetScrollPos(nBar, nPos, bRedraw) : 0;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w && w->GetWindowPlacement(lpwndpl);
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w && w->SetWindowPlacement(lpwndpl);
}

UINT GetDoubleClickTime() {
  return AfxHaveWidgets() ? static_cast<UINT>(QApplication::doubleClickInterval()) : 500;
}

int AfxScrollCodeFromAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
      return SB_THUMBTRACK;
    default:
      return -1;
  }
}
