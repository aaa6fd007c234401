// The MDI frame, its client (a QMdiArea) and the MDI child frames.
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "platform/ui/DoubleClickTime.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MenuPrivate.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClasses.h"

namespace {

QMdiArea* AreaOf(HWND hWndClient) { return qobject_cast<QMdiArea*>(AfxWidgetFromHandle(hWndClient)); }

QMdiSubWindow* SubOf(HWND hWndChild) {
  QWidget* w = AfxWidgetFromHandle(hWndChild);
  return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

HWND ChildOfSub(QMdiSubWindow* sub) {
  return sub && sub->widget() ? AfxHandleFromWidget(sub->widget()) : nullptr;
}

// The MDI children of a client, in creation order.
std::vector<HWND> Children(HWND hWndClient) {
  std::vector<HWND> out;
  CWndImpl* impl = CWndImpl::FromHandle(hWndClient);
  if (!impl) return out;
  for (HWND h : impl->m_children) {
    if (IsWindow(h) && (CWnd::FromHandle(h)->GetExStyle() & WS_EX_MDICHILD)) out.push_back(h);
  }
  return out;
}

// The widget inside an MDI child that had the keyboard last, or null.
QWidget* LastFocusOf(QMdiSubWindow* sub);

// What the child's keyboard goes back to when it is activated: the widget
// in it that has it already (a press in it gave it), else the one that had
// it last.
QWidget* FocusToGiveBack(QMdiSubWindow* sub) {
  if (!sub) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus != sub && sub->isAncestorOf(focus)) return focus;
  return LastFocusOf(sub);
}

// The platform's MDI client gives the keyboard to the child it activates:
// to the control that asked for it before the child was shown, else to
// pBack (what had it in the child, FocusToGiveBack, as the user left it),
// else to the child frame, which passes it on to its view. A focus already
// on one of the child's windows stays. Nothing happens while the child is
// hidden or disabled with the frame (a modal dialog is up: its end comes
// back here).
void FocusChild(HWND hWndChild, QWidget* pBack = nullptr) {
  CWndImpl* impl = CWndImpl::FromHandle(hWndChild);
  QMdiSubWindow* sub = SubOf(hWndChild);
  if (!impl || !sub || !(impl->m_dwStyle & WS_VISIBLE) || !sub->isEnabled()) return;
  HWND pending = impl->m_hWndFocusOnShow;
  impl->m_hWndFocusOnShow = nullptr;
  if (pending && IsWindow(pending) && ::IsChild(hWndChild, pending) && ::IsWindowVisible(pending) &&
      ::IsWindowEnabled(pending)) {
    ::SetFocus(pending);
    return;
  }
  QWidget* focus = QApplication::focusWidget();
  // The child's own activation may have moved it (a view takes it, a web
  // window gives it to its address): the user's place comes first.
  if (pBack && pBack != impl->Client() && sub->isAncestorOf(pBack) && pBack->isVisible() &&
      pBack->isEnabled() && pBack->focusPolicy() != Qt::NoFocus) {
    if (focus != pBack) pBack->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (focus && focus != sub && focus != impl->Client() && sub->isAncestorOf(focus)) return;
  ::SetFocus(hWndChild);
}

// Makes hWndNew the active child, telling both children (WM_MDIACTIVATE:
// wParam the child losing activation, lParam the one gaining it).
void DoActivate(HWND hWndClient, HWND hWndNew) {
  CWndImpl* impl = CWndImpl::FromHandle(hWndClient);
  if (!impl) return;
  HWND hWndOld = IsWindow(impl->m_hWndMdiActive) ? impl->m_hWndMdiActive : nullptr;
  if (hWndOld == hWndNew) return;
  const QPointer<QWidget> pBack = FocusToGiveBack(SubOf(hWndNew));
  impl->m_hWndMdiActive = hWndNew;
  if (hWndOld) {
    ::SendMessage(hWndOld, WM_NCACTIVATE, FALSE, 0);
    ::SendMessage(hWndOld, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWndOld),
                  reinterpret_cast<LPARAM>(hWndNew));
  }
  if (hWndNew && IsWindow(hWndNew)) {
    ::SendMessage(hWndNew, WM_NCACTIVATE, TRUE, 0);
    ::SendMessage(hWndNew, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWndOld),
                  reinterpret_cast<LPARAM>(hWndNew));
    if (QMdiSubWindow* sub = SubOf(hWndNew)) {
      if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub)
        area->setActiveSubWindow(sub);
    }
    if (IsWindow(hWndNew)) FocusChild(hWndNew, pBack);
  }
}

void Tile(HWND hWndClient, bool horizontal) {
  QMdiArea* area = AreaOf(hWndClient);
  if (!area) return;
  std::vector<QMdiSubWindow*> subs;
  for (QMdiSubWindow* s : area->subWindowList()) {
    if (s->isVisible() && !s->isMinimized()) subs.push_back(s);
  }
  if (subs.empty()) return;
  QRect r = area->viewport()->rect();
  int n = static_cast<int>(subs.size());
  for (int i = 0; i < n; ++i) {
    subs[i]->showNormal();
    if (horizontal) {
      int h = r.height() / n;
      subs[i]->setGeometry(0, i * h, r.width(), i == n - 1 ? r.height() - i * h : h);
    } else {
      int w = r.width() / n;
      subs[i]->setGeometry(i * w, 0, i == n - 1 ? r.width() - i * w : w, r.height());
    }
  }
}

// How far each cascaded child lies below and right of the one before: a
// title bar.
int CascadeStep(const QMdiArea* area, const QWidget* sub) {
  const QStyle* style = area->style();
  return std::max(8, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) +
                         style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub));
}

// The platform's cascade: the visible children that are not minimized, each
// a title bar below and right of the one before, the active one last (on
// top); each is as large as the client area less the offsets of the run, so
// none shrinks to its title bar. A run stays within the client's top third,
// and the next run starts over at the corner.
void Cascade(HWND hWndClient) {
  QMdiArea* area = AreaOf(hWndClient);
  if (!area) return;
  std::vector<QMdiSubWindow*> subs;
  QMdiSubWindow* active = area->activeSubWindow();
  for (QMdiSubWindow* s : area->subWindowList()) {
    if (s->isVisible() && !s->isMinimized() && s != active) subs.push_back(s);
  }
  if (active && active->isVisible() && !active->isMinimized()) subs.push_back(active);
  if (subs.empty()) return;
  const QRect r = area->viewport()->rect();
  const int step = CascadeStep(area, subs.back());
  const int n = static_cast<int>(subs.size());
  const int run = std::clamp(1 + r.height() / 3 / step, 1, n);
  const int width = std::max(r.width() - (run - 1) * step, std::min(r.width(), 200));
  const int height = std::max(r.height() - (run - 1) * step, std::min(r.height(), 150));
  for (int i = 0; i < n; ++i) {
    const int k = i % run;
    subs[i]->showNormal();
    subs[i]->setGeometry(k * step, k * step, width, height);
    subs[i]->raise();
  }
}

// Minimized children sit in rows along the bottom of the client, left to
// right, the next row above when one is full.
void ArrangeIcons(QMdiArea* area) {
  if (!area) return;
  QRect r = area->viewport()->rect();
  int x = 0;
  int bottom = r.height();
  for (QMdiSubWindow* s : area->subWindowList()) {
    if (!s->isMinimized() || s->isHidden()) continue;
    QSize size = s->size();
    if (x > 0 && x + size.width() > r.width()) {
      x = 0;
      bottom -= size.height();
    }
    s->move(x, bottom - size.height());
    x += size.width();
  }
}

void ArrangeIcons(HWND hWndClient) { ArrangeIcons(AreaOf(hWndClient)); }

// A maximized child puts its icon left of the menu bar's first item; a
// child without an icon of its own leaves no empty slot there.
void DropBlankMenuIcon(QMdiSubWindow* sub) {
  if (!sub || !sub->isMaximized()) return;
  if (sub->windowIcon().cacheKey() != sub->property("wendaroBlankIcon").toLongLong()) return;
  QMenuBar* bar = sub->window() ? sub->window()->findChild<QMenuBar*>() : nullptr;
  if (!bar) return;
  if (QWidget* corner = bar->cornerWidget(Qt::TopLeftCorner)) corner->hide();
  bar->setCornerWidget(nullptr, Qt::TopLeftCorner);
}

LRESULT MdiClientProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL* pHandled) {
  HWND hWnd = pWnd->m_hWnd;
  CWndImpl* impl = pWnd->GetImpl();
  *pHandled = TRUE;
  switch (message) {
    case WM_MDIGETACTIVE: {
      HWND active = IsWindow(impl->m_hWndMdiActive) ? impl->m_hWndMdiActive : nullptr;
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = active && IsZoomed(active);
      return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDIACTIVATE:
      DoActivate(hWnd, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDINEXT: {
      std::vector<HWND> kids = Children(hWnd);
      if (kids.empty()) return 0;
      auto it = std::find(kids.begin(), kids.end(), impl->m_hWndMdiActive);
      size_t i = it == kids.end() ? 0 : static_cast<size_t>(it - kids.begin());
      i = lParam ? (i + kids.size() - 1) % kids.size() : (i + 1) % kids.size();
      DoActivate(hWnd, kids[i]);
      return 0;
    }
    case WM_MDICASCADE:
      Cascade(hWnd);
      return TRUE;
    case WM_MDITILE:
      Tile(hWnd, (wParam & MDITILE_HORIZONTAL) != 0);
      return TRUE;
    case WM_MDIICONARRANGE:
      ArrangeIcons(hWnd);
      return 0;
    case WM_MDIMAXIMIZE:
      if (QMdiSubWindow* sub = SubOf(reinterpret_cast<HWND>(wParam))) sub->showMaximized();
      return 0;
    case WM_MDIRESTORE:
      if (QMdiSubWindow* sub = SubOf(reinterpret_cast<HWND>(wParam))) sub->showNormal();
      return 0;
    case WM_MDIDESTROY:
      ::DestroyWindow(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDISETMENU: {
      HWND frame = ::GetParent(hWnd);
      HMENU old = ::GetMenu(frame);
      if (wParam) ::SetMenu(frame, reinterpret_cast<HMENU>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      ::DrawMenuBar(::GetParent(hWnd));
      return reinterpret_cast<LRESULT>(::GetMenu(::GetParent(hWnd)));
    default:
      *pHandled = FALSE;
      return 0;
  }
}

bool LayoutMaximized(const QMdiSubWindow* sub);

// An MDI child's frame: the close button asks the window.
class CMdiSubWindow : public QMdiSubWindow {
 public:
  HWND m_hWnd = nullptr;
  // Maximized while the MDI client resizes it (see CMdiArea::resizeEvent).
  bool m_bResizedMaximized = false;
  // Minimized while maximized, or while the layout was: a restore
  // maximizes it again while the layout still is.
  bool m_bRestoreMaximized = false;
  // Being restored from its icon into a maximized layout (decided before
  // the toolkit's restore changes the others).
  bool m_bBackMaximized = false;
  // The widget in it that had the keyboard last.
  QPointer<QWidget> m_pLastFocus;

  // The MDI client's active child (the toolkit's own has none while another
  // top-level window is active).
  bool IsActive() const {
    CWndImpl* client = IsWindow(m_hWnd) ? CWndImpl::FromHandle(::GetParent(m_hWnd)) : nullptr;
    return client && client->m_hWndMdiActive == m_hWnd;
  }
  // The part of the title bar under a point, as the toolkit lays it out.
  QStyle::SubControl CaptionBoxAt(const QPoint& pos) const {
    QStyleOptionTitleBar opt;
    opt.initFrom(this);
    opt.titleBarFlags = windowFlags();
    opt.titleBarState = windowState();
    opt.subControls = QStyle::SC_All;
    const int border = style()->styleHint(QStyle::SH_TitleBar_NoBorder, &opt, this) ? 0 : 4;
    opt.rect = QRect(border, border, width() - 2 * border,
                     style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, this));
    return style()->hitTestComplexControl(QStyle::CC_TitleBar, &opt, pos, this);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (IsWindow(m_hWnd)) ::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange &&
        (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) && !isMinimized())
      m_bBackMaximized = m_bRestoreMaximized && LayoutMaximized(this);
    // Minimized while another window is active, the toolkit would make it
    // the active one, maximized beside a maximized one; a disabled frame it
    // leaves as it is. Its icon goes behind the other windows, as the
    // toolkit puts the others' when it activates a window.
    const bool bQuiet = e->type() == QEvent::WindowStateChange && isMinimized() &&
                        !(static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) &&
                        isVisible() && isEnabled() && mdiArea() && !IsActive();
    if (bQuiet) setEnabled(false);
    // The toolkit hides the child while it changes its size, which takes the
    // keyboard from the widget in it that has it.
    QPointer<QWidget> pFocus = QApplication::focusWidget();
    if (e->type() != QEvent::WindowStateChange || !pFocus || !isAncestorOf(pFocus)) pFocus = nullptr;
    QMdiSubWindow::changeEvent(e);
    if (bQuiet) {
      setEnabled(true);
      lower();
    }
    if (pFocus && QApplication::focusWidget() != pFocus && pFocus->isVisible() && pFocus->isEnabled())
      pFocus->setFocus(Qt::OtherFocusReason);
  }
};

QWidget* LastFocusOf(QMdiSubWindow* sub) {
  auto* own = dynamic_cast<CMdiSubWindow*>(sub);
  return own ? own->m_pLastFocus.data() : nullptr;
}

// Whether the children beside sub (sub left out) make a maximized layout:
// 1 when one shown is maximized, or the active one was minimized while
// maximized (its neighbour is yet to take over, or none is left); 0 when
// others are shown; -1 when none is.
int LayoutBeside(const QMdiArea* area, const QMdiSubWindow* sub) {
  bool bShown = false;
  for (QMdiSubWindow* s : area->subWindowList()) {
    if (s == sub || !s->isVisible()) continue;
    auto* other = dynamic_cast<CMdiSubWindow*>(s);
    if (!s->isMinimized()) {
      if (AfxIsMaximized(s)) return 1;
      bShown = true;
    } else if (other && other->m_bRestoreMaximized && other->IsActive()) {
      return 1;
    }
  }
  return bShown ? 0 : -1;
}

// Whether another child shown beside sub is maximized: the toolkit then
// maximizes sub when it activates it.
bool MaximizedBeside(const QMdiSubWindow* sub) {
  QMdiArea* area = sub->mdiArea();
  if (!area) return false;
  for (QMdiSubWindow* s : area->subWindowList())
    if (s != sub && s->isVisible() && s->isMaximized()) return true;
  return false;
}

// The MDI child a widget lies in, or null (a popup menu of the child's is a
// window of its own).
CMdiSubWindow* SubWindowOf(QObject* o) {
  for (QWidget* w = qobject_cast<QWidget*>(o); w && !w->isWindow(); w = w->parentWidget())
    if (auto* sub = dynamic_cast<CMdiSubWindow*>(w)) return sub;
  return nullptr;
}

// The child a press activated beside a maximized one, maximized once the
// button is released and no second click of a double-click can follow: the
// second press must land where the first did.
QPointer<CMdiSubWindow> g_pMaximizeOnRelease;
// Since that press: the toolkit makes a press within its double-click
// interval of it a double-click.
QElapsedTimer g_sincePress;
// The held press was the second of a double-click: its release ends it.
bool g_bDoubleClicked = false;
// The child whose click has been released, at its size until the
// double-click interval has passed.
QPointer<CMdiSubWindow> g_pMaximizeAfterClick;
QPointer<QTimer> g_pClickTimer;
// The child whose wait a press elsewhere ended: that press goes to what lies
// under the pointer, the child at its size under it.
QPointer<CMdiSubWindow> g_pPassedOver;
// A press on its caption maximized this child at once; a second press of a
// double-click there would land on what the window shows now.
QPointer<CMdiSubWindow> g_pCaptionPressed;
QPointF g_captionPressedAt;
QElapsedTimer g_sinceCaptionPress;
// That second click is being dropped, up to its release.
bool g_bDroppingClick = false;

// The active child, activated beside a maximized one (or maximized by its
// own box meanwhile), becomes the one maximized child: the others get their
// size back, as the toolkit's activation gives it, and the activation stays
// where it is.
void TakeOverMaximized(CMdiSubWindow* sub) {
  if (!sub->IsActive() || !sub->isVisible() || sub->isMinimized()) return;
  if (!sub->isMaximized() && !MaximizedBeside(sub)) return;
  if (!sub->isMaximized()) sub->showMaximized();
  for (QMdiSubWindow* s : sub->mdiArea()->subWindowList()) {
    if (s == sub || !s->isMaximized()) continue;
    // Its own state, not the frame's: a modal dialog may have the frame
    // disabled now, and the child would stay disabled after it.
    const bool bEnabled = s->isEnabledTo(s->parentWidget());
    s->setEnabled(false);
    s->showNormal();
    s->setEnabled(bEnabled);
  }
  // On top of the one it took over from, and named once in the frame's
  // title: the toolkit adds the name of a maximized child to the title it
  // finds, which still named this one as not maximized.
  sub->raise();
  if (auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(sub->m_hWnd)))
    if (CMDIFrameWnd* pFrame = child->GetMDIFrame()) {
      pFrame->OnUpdateFrameTitle(TRUE);
      if (CWndImpl* frame = CWndImpl::FromHandle(pFrame->m_hWnd)) AfxShowWindowTitle(*frame);
    }
}

// The wait for a second click ends: the child stays as it is.
CMdiSubWindow* StopWaitingForSecondClick() {
  CMdiSubWindow* sub = g_pMaximizeAfterClick;
  g_pMaximizeAfterClick = nullptr;
  if (g_pClickTimer) g_pClickTimer->stop();
  return sub;
}

// The double-click interval after the click has passed on the program's
// clock. The toolkit tells a double-click by the window system's times: a
// second press it already queued (a loaded machine) is taken in first, and
// lands where the first did.
void ClickIntervalPassed() {
  if (g_pClickTimer) g_pClickTimer->stop();
  for (int i = 0; i < 4 && g_pMaximizeAfterClick; ++i) QCoreApplication::processEvents();
  if (g_pClickTimer && g_pClickTimer->isActive()) return;  // a new click waits its own time
  if (CMdiSubWindow* waiting = StopWaitingForSecondClick()) TakeOverMaximized(waiting);
}

// The click on sub released: maximized once nMs have passed without another
// press.
void MaximizeAfterClick(CMdiSubWindow* sub, int nMs) {
  if (nMs <= 0) {
    TakeOverMaximized(sub);
    return;
  }
  if (!g_pClickTimer) {
    g_pClickTimer = new QTimer(qApp);
    g_pClickTimer->setSingleShot(true);
    QObject::connect(g_pClickTimer, &QTimer::timeout, qApp, [] { ClickIntervalPassed(); });
  }
  g_pMaximizeAfterClick = sub;
  g_pClickTimer->start(nMs);
}

// Waits for the popup menu that a release left open to close.
class CPopupClosedWatch : public QObject {
 public:
  explicit CPopupClosedWatch(QWidget* pPopup) : QObject(pPopup) { pPopup->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) {
      QTimer::singleShot(0, qApp, [] { AfxMouseReleased(); });
      deleteLater();
    }
    return false;
  }
};
QPointer<CPopupClosedWatch> g_pPopupWatch;

// The MDI client's widget. Its background is the window's to paint when
// the window handles WM_ERASEBKGND.
class CMdiArea : public QMdiArea {
 public:
  explicit CMdiArea(QWidget* parent) : QMdiArea(parent) {
    // Each child keeps where its keyboard was, for when it is active again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      CMdiSubWindow* sub = SubWindowOf(now);
      if (sub && now != sub && sub->mdiArea() == this) sub->m_pLastFocus = now;
    });
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
      HWND child = ChildOfSub(sub);
      if (child && IsWindow(m_hWnd)) DoActivate(m_hWnd, child);
      QPointer<QMdiSubWindow> guard(sub);
      QTimer::singleShot(0, this, [guard] { DropBlankMenuIcon(guard); });
    });
  }
  HWND m_hWnd = nullptr;
  // Whether the layout was maximized when a child was last minimized: what
  // a child restored among icons only comes back to.
  bool m_bMaximizedLayout = false;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    // The toolkit fits a maximized child to the new size by resizing it,
    // which clears its maximized state until the child's contents are laid
    // out; the WM_SIZE sent meanwhile must still say maximized, or a window
    // that lays itself out again on a restore un-maximizes itself.
    std::vector<QPointer<CMdiSubWindow>> maximized;
    for (QMdiSubWindow* s : subWindowList()) {
      auto* sub = dynamic_cast<CMdiSubWindow*>(s);
      if (!sub || !sub->isMaximized()) continue;
      sub->m_bResizedMaximized = true;
      maximized.emplace_back(sub);
    }
    QMdiArea::resizeEvent(e);
    for (const QPointer<CMdiSubWindow>& sub : maximized)
      if (sub) sub->m_bResizedMaximized = false;
    ArrangeIcons(this);
  }
  bool viewportEvent(QEvent* e) override {
    if (e->type() == QEvent::Paint && IsWindow(m_hWnd) &&
        AfxPaintBackgroundHook(m_hWnd, viewport(), static_cast<QPaintEvent*>(e)->rect())) {
      return true;
    }
    return QMdiArea::viewportEvent(e);
  }
};

// Whether the layout sub belongs to is maximized: as the children beside it
// make it, or, with none of them shown, as it was when the last was
// minimized.
bool LayoutMaximized(const QMdiSubWindow* sub) {
  auto* area = dynamic_cast<CMdiArea*>(sub->mdiArea());
  if (!area) return false;
  const int nBeside = LayoutBeside(area, sub);
  return nBeside < 0 ? area->m_bMaximizedLayout : nBeside != 0;
}

void MdiClientFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  auto* area = new CMdiArea(AfxClientWidgetFromHandle(cs.hwndParent));
  area->m_hWnd = pWnd->m_hWnd;
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  AfxSetWindowWidgets(pWnd, area, area);
}

// The active child minimized (its minimize box, or the program's): as the
// platform's MDI client does, the child active before it that is shown and
// not minimized becomes the active one, maximized when the minimized child
// was, so that a maximized layout stays maximized.
void ActivateNextAfterMinimize(CMdiSubWindow* sub) {
  QMdiArea* area = sub->mdiArea();
  if (!area || area->activeSubWindow() != sub || !sub->isMinimized()) return;
  const QList<QMdiSubWindow*> recent = area->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
    QMdiSubWindow* next = *it;
    HWND h = ChildOfSub(next);
    if (next == sub || !h || !::IsWindowVisible(h) || next->isMinimized() || !next->isEnabled()) continue;
    area->setActiveSubWindow(next);
    if (sub->m_bRestoreMaximized && !next->isMaximized()) next->showMaximized();
    return;
  }
}

void MdiChildFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  QMdiArea* area = AreaOf(cs.hwndParent);
  if (!area) return;
  auto* sub = new CMdiSubWindow;
  sub->m_hWnd = pWnd->m_hWnd;
  auto* client = new CWndWidget(nullptr);
  sub->setWidget(client);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  // No icon until the frame sets its own (not the toolkit's logo).
  QPixmap blank(16, 16);
  blank.fill(Qt::transparent);
  QIcon blankIcon(blank);
  sub->setWindowIcon(blankIcon);
  sub->setProperty("wendaroBlankIcon", blankIcon.cacheKey());
  // The toolkit leaves a new icon where it was; ours go to the bottom row.
  // Later, so that the toolkit has sized and placed the icon first.
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                   [sub](Qt::WindowStates before, Qt::WindowStates now) {
                     QPointer<QMdiSubWindow> guard(sub);
                     if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) {
                       sub->m_bRestoreMaximized = (before & Qt::WindowMaximized) != 0 || LayoutMaximized(sub);
                       if (auto* area = dynamic_cast<CMdiArea*>(sub->mdiArea()))
                         area->m_bMaximizedLayout = sub->m_bRestoreMaximized;
                       QTimer::singleShot(0, sub, [guard] {
                         if (guard) ArrangeIcons(guard->mdiArea());
                       });
                       // Once the minimizing is done (ShowWindow shows the
                       // child's widget after it).
                       QTimer::singleShot(0, sub, [sub] { ActivateNextAfterMinimize(sub); });
                     } else if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
                       // Restored by the icon's own button or a double-click
                       // on it: back maximized into a layout that still is, as
                       // the platform's restore gives it. (The toolkit's
                       // activation on the way tells of states that are
                       // neither.)
                       const bool bBack = sub->m_bBackMaximized && !(now & Qt::WindowMaximized);
                       sub->m_bRestoreMaximized = false;
                       sub->m_bBackMaximized = false;
                       if (bBack) sub->showMaximized();
                     }
                     if (now & Qt::WindowMaximized)
                       QTimer::singleShot(0, sub, [guard] { DropBlankMenuIcon(guard); });
                     // A restore-down, Tile or Cascade makes the layout normal
                     // for the windows that come back from their icons later.
                     auto* area = dynamic_cast<CMdiArea*>(sub->mdiArea());
                     if (area && sub->isVisible() && !(now & Qt::WindowMinimized)) {
                       if (now & Qt::WindowMaximized)
                         area->m_bMaximizedLayout = true;
                       else if ((before & Qt::WindowMaximized) && !MaximizedBeside(sub))
                         area->m_bMaximizedLayout = false;
                     }
                   });
  // The window menu's Close is Ctrl+F4, which the frame's MDI keys carry to
  // the window's own close; the toolkit's keys for it (Ctrl+W among them)
  // are none of the program's, nor is its Stay on Top (the one item that
  // can be checked), which would keep a window in front of a maximized one.
  if (QMenu* menu = sub->systemMenu()) {
    for (QAction* action : menu->actions()) {
      if (action->isCheckable()) {
        menu->removeAction(action);
        action->setVisible(false);
        continue;
      }
      if (action->shortcuts().isEmpty()) continue;
      action->setShortcuts({});
      action->setText(action->text() + QStringLiteral("\tCtrl+F4"));
    }
  }
  area->addSubWindow(sub);
  sub->hide();
  AfxSetWindowWidgets(pWnd, client, client);
}

struct RegisterMdiClasses {
  RegisterMdiClasses() {
    AfxRegisterWindowClass("MDICLIENT", MdiClientFactory, MdiClientProc);
    AfxRegisterWindowClass("AfxMDIFrame", nullptr, nullptr);
    AfxRegisterWindowClass("AfxMDIChild", MdiChildFactory, nullptr);
  }
} g_registerMdiClasses;

}  // namespace

HWND AfxHiddenMdiChildOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    auto* sub = dynamic_cast<CMdiSubWindow*>(p);
    if (!sub) continue;
    CWndImpl* impl = CWndImpl::FromHandle(sub->m_hWnd);
    return impl && !(impl->m_dwStyle & WS_VISIBLE) ? sub->m_hWnd : nullptr;
  }
  return nullptr;
}

bool AfxRestoresMaximized(const QWidget* m) {
  auto* sub = dynamic_cast<const CMdiSubWindow*>(m);
  return sub && sub->isMinimized() && sub->m_bRestoreMaximized && LayoutMaximized(sub);
}

void AfxForgetRestoreMaximized(QWidget* m) {
  if (auto* sub = dynamic_cast<CMdiSubWindow*>(m)) sub->m_bRestoreMaximized = false;
}

bool AfxPressLeavesFocus(const QObject* receiver, const QMouseEvent& e) {
  // A box of a window that is not the active one does what it says: the
  // close and minimize boxes leave the active window with the keyboard and
  // its size, the window-menu box opens the window's menu where it is (and
  // the keyboard comes back when it closes), an icon's Restore box brings
  // its window back as it was minimized (the restore activates it).
  // Activated by the press beside a maximized window, the window would be
  // maximized under the pointer, and the release would land on another box
  // or none.
  auto* sub = dynamic_cast<const CMdiSubWindow*>(receiver);
  if (!sub || e.button() != Qt::LeftButton || sub->IsActive()) return false;
  switch (sub->CaptionBoxAt(e.position().toPoint())) {
    case QStyle::SC_TitleBarCloseButton:
    case QStyle::SC_TitleBarMinButton:
    case QStyle::SC_TitleBarSysMenu:
      return true;
    case QStyle::SC_TitleBarNormalButton:
      return sub->isMinimized();
    default:
      return false;
  }
}

void AfxActivateChildPressed(const QObject* receiver) {
  CMdiSubWindow* sub = SubWindowOf(const_cast<QObject*>(receiver));
  if (!sub || sub->IsActive() || !IsWindow(sub->m_hWnd)) return;
  ::SendMessage(::GetParent(sub->m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(sub->m_hWnd), 0);
}

bool AfxDeliverPress(QObject* receiver, const QMouseEvent& e, const std::function<bool()>& deliver) {
  CMdiSubWindow* sub = SubWindowOf(receiver);
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (!area || sub->IsActive() || !MaximizedBeside(sub)) return deliver();
  QPointer<CMdiSubWindow> guard(sub);
  if (receiver == sub && !sub->isMinimized() &&
      sub->CaptionBoxAt(e.position().toPoint()) != QStyle::SC_TitleBarMaxButton) {
    // Its caption or border: no box to miss, and a drag would move the
    // window only to have it maximized at the release.
    const QPointF at = e.globalPosition();  // before its handling moves the event's point
    const bool bDone = deliver();
    if (guard && guard->IsActive()) TakeOverMaximized(guard);
    if (guard && guard->IsActive() && guard->isMaximized() && e.button() == Qt::LeftButton) {
      g_pCaptionPressed = guard;
      g_captionPressedAt = at;
      g_sinceCaptionPress.start();
    }
    return bDone;
  }
  QPointer<QMdiArea> areaGuard(area);
  const bool bHeld = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  const bool bDone = deliver();
  if (areaGuard) areaGuard->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, bHeld);
  if (guard && guard->IsActive()) {
    g_pMaximizeOnRelease = guard;
    g_bDoubleClicked = false;
    g_sincePress.start();
  }
  return bDone;
}

bool AfxDropsSecondClick(const QMouseEvent& e) {
  if (g_bDroppingClick) {
    if (e.type() == QEvent::MouseButtonRelease) g_bDroppingClick = false;
    if (e.type() != QEvent::MouseButtonPress) return true;
    g_bDroppingClick = false;
  }
  if (e.type() != QEvent::MouseButtonPress) return false;
  CMdiSubWindow* sub = g_pCaptionPressed;
  g_pCaptionPressed = nullptr;
  const QStyleHints* hints = QGuiApplication::styleHints();
  if (!sub || e.button() != Qt::LeftButton ||
      g_sinceCaptionPress.elapsed() >= hints->mouseDoubleClickInterval() ||
      (e.globalPosition() - g_captionPressedAt).manhattanLength() > hints->mouseDoubleClickDistance())
    return false;
  // The double-click on the caption asks for what the first press did.
  g_bDroppingClick = true;
  return true;
}

void AfxMousePressed(QObject* receiver, const QEvent& e) {
  // The top-level window hands the press on to the widget under the
  // pointer, which comes back here.
  if (!receiver->isWidgetType()) return;
  if (e.type() == QEvent::MouseButtonDblClick) {
    if (g_pMaximizeOnRelease) g_bDoubleClicked = true;
    return;
  }
  CMdiSubWindow* waiting = StopWaitingForSecondClick();
  if (!waiting) return;
  if (SubWindowOf(receiver) != waiting) {
    // Maximized now, the child would take the press from what the user
    // pressed (the maximized window it stands in front of).
    g_pPassedOver = waiting;
    return;
  }
  // Still at its size: a double-click's second press lands where the first
  // did.
  g_pMaximizeOnRelease = waiting;
  g_bDoubleClicked = false;
  g_sincePress.start();
}

void AfxMousePressHandled() {
  CMdiSubWindow* sub = g_pPassedOver;
  g_pPassedOver = nullptr;
  // Another child the press activated is the maximized one; still the
  // active one (a bar or a menu pressed), sub is maximized at the release.
  if (!sub || g_pMaximizeOnRelease || !sub->IsActive()) return;
  g_pMaximizeOnRelease = sub;
  g_bDoubleClicked = true;
}

void AfxSimulateDoubleClickTimeOut() {
  if (g_pMaximizeAfterClick) ClickIntervalPassed();
}

void AfxMouseReleased() {
  CMdiSubWindow* sub = g_pMaximizeOnRelease;
  if (!sub) return;
  if (QWidget* pPopup = QApplication::activePopupWidget()) {
    if (!g_pPopupWatch) g_pPopupWatch = new CPopupClosedWatch(pPopup);
    return;
  }
  g_pMaximizeOnRelease = nullptr;
  const int nInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  MaximizeAfterClick(sub, g_bDoubleClicked ? 0 : nInterval - static_cast<int>(g_sincePress.elapsed()));
}

bool AfxReleaseLost(const QEvent& e) {
  if (!g_pMaximizeOnRelease) return false;
  switch (e.type()) {
    case QEvent::WindowBlocked:
      return true;
    case QEvent::ApplicationStateChange:
      return static_cast<const QApplicationStateChangeEvent&>(e).applicationState() != Qt::ApplicationActive;
    case QEvent::MouseMove:
      return e.spontaneous() && static_cast<const QMouseEvent&>(e).buttons() == Qt::NoButton;
    case QEvent::MouseButtonPress:
      return e.spontaneous();
    default:
      return false;
  }
}

bool AfxIsMaximized(const QWidget* m) {
  if (!m) return false;
  auto* sub = dynamic_cast<const CMdiSubWindow*>(m);
  return m->isMaximized() || (sub && sub->m_bResizedMaximized);
}

HWND AfxActiveMdiChildOf(HWND hFrame) {
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(hFrame));
  CMDIChildWnd* pChild = pFrame ? pFrame->MDIGetActive() : nullptr;
  return pChild ? pChild->m_hWnd : nullptr;
}

void AfxRestoreFocusAfterModal(QWidget* w, HWND hOwner, HWND hActiveBefore) {
  if (QApplication::activeModalWidget()) return;
  HWND active = AfxActiveMdiChildOf(hOwner);
  QMdiSubWindow* activeSub = active ? SubOf(active) : nullptr;
  const bool inActive = w && activeSub && activeSub->isAncestorOf(w);
  bool inOtherChild = false;
  for (QWidget* p = w; p && !inActive && !inOtherChild; p = p->parentWidget())
    inOtherChild = qobject_cast<QMdiSubWindow*>(p) != nullptr;
  if (active && (active != hActiveBefore || inOtherChild)) {
    FocusChild(active, LastFocusOf(activeSub));
  } else if (w && w->isVisible() && w->isEnabled()) {
    w->setFocus(Qt::ActiveWindowFocusReason);
  } else if (active) {
    FocusChild(active, LastFocusOf(activeSub));
  }
}

AfxModalFocus AfxNoteFocusBeforeModal(HWND hOwner) {
  AfxModalFocus note;
  QWidget* pOwner = hOwner ? AfxWidgetFromHandle(hOwner) : nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (pOwner && focus && focus->window() == pOwner->window()) note.focus = focus;
  note.hActiveBefore = AfxActiveMdiChildOf(hOwner);
  return note;
}

void AfxReturnFocusAfterModal(HWND hOwner, const AfxModalFocus& note) {
  if (!hOwner || !::IsWindow(hOwner)) return;
  ::SetActiveWindow(hOwner);
  AfxRestoreFocusAfterModal(note.focus, hOwner, note.hActiveBefore);
}

// Frame widgets for the MDI frame come from the frame class.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

CMDIFrameWnd::CMDIFrameWnd() = default;

CMDIFrameWnd::~CMDIFrameWnd() { delete m_pClientWnd; }

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
  return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
  return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  CMenu* pMenu = nullptr;
  if (HMENU window = GetWindowMenuPopup(::GetMenu(m_hWnd))) pMenu = CMenu::FromHandle(window);
  return CreateClient(lpcs, pMenu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*) {
  m_pClientWnd = new CWnd;
  if (!m_pClientWnd->CreateEx(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                              0, 0, 0, 0, m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)))) {
    AfxTrace("Failed to create the MDI client\n");
    return FALSE;
  }
  m_hWndMDIClient = m_pClientWnd->m_hWnd;
  return TRUE;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  if (!m_hWndMDIClient) {
    if (pbMaximized) *pbMaximized = FALSE;
    return nullptr;
  }
  HWND h = reinterpret_cast<HWND>(
      ::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(pbMaximized)));
  return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(h));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDIIconArrange() { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
  ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }

void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
  ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), 0);
}

void CMDIFrameWnd::MDICascade() { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }

void CMDIFrameWnd::MDITile(int nType) {
  ::SendMessage(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(nType), 0);
}

void CMDIFrameWnd::MDIMinimizeAll() {
  for (HWND h : Children(m_hWndMDIClient)) ::ShowWindow(h, SW_MINIMIZE);
  MDIIconArrange();
}

CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU old = reinterpret_cast<HMENU>(::SendMessage(
      m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(pFrameMenu ? pFrameMenu->m_hMenu : nullptr),
      reinterpret_cast<LPARAM>(pWindowMenu ? pWindowMenu->m_hMenu : nullptr)));
  return CMenu::FromHandle(old);
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!IsMenu(hMenuBar)) return nullptr;
  int n = ::GetMenuItemCount(hMenuBar);
  for (int i = n - 1; i >= 0; --i) {
    HMENU sub = ::GetSubMenu(hMenuBar, i);
    if (!sub) continue;
    int m = ::GetMenuItemCount(sub);
    for (int k = 0; k < m; ++k) {
      UINT id = ::GetMenuItemID(sub, k);
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT) return sub;
    }
  }
  return nullptr;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CMDIChildWnd* pActiveChild = MDIGetActive();
  if (pActiveChild && pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  CMDIChildWnd* pActiveChild = MDIGetActive();
  if (pActiveChild && ::SendMessage(pActiveChild->m_hWnd, WM_COMMAND, wParam, lParam) != 0) return TRUE;
  return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  if (lpMsg->wParam != VK_F4 && lpMsg->wParam != VK_F6) return FALSE;
  if (!(::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_MENU) & 0x8000)) return FALSE;
  CWndImpl* impl = CWndImpl::FromHandle(hWndClient);
  HWND active = impl && IsWindow(impl->m_hWndMdiActive) ? impl->m_hWndMdiActive : nullptr;
  if (!active) return FALSE;
  if (lpMsg->wParam == VK_F4)
    ::PostMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
  else
    ::SendMessage(hWndClient, WM_MDINEXT, reinterpret_cast<WPARAM>(active),
                  (::GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0);
  return TRUE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // The active child's accelerators first, then the MDI keys, then the
  // frame's own; none while a modal dialog has the frame disabled.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && IsWindowEnabled()) {
    CMDIChildWnd* pActiveChild = MDIGetActive();
    if (pActiveChild) {
      HACCEL hAccel = pActiveChild->GetDefaultAccelerator();
      if (hAccel && ::TranslateAccelerator(m_hWnd, hAccel, pMsg)) return TRUE;
      if (m_hWndMDIClient && TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
    }
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  BOOL bMaximized = FALSE;
  CMDIChildWnd* pActiveChild = MDIGetActive(&bMaximized);
  CDocument* pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
  if (bAddToTitle && pActiveChild && !bMaximized && pDocument)
    UpdateFrameTitleForDocument(pDocument->GetTitle());
  else
    UpdateFrameTitleForDocument(nullptr);
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) { CFrameWnd::RecalcLayout(bNotify); }

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

void CMDIFrameWnd::OnDestroy() { CFrameWnd::OnDestroy(); }

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_ARRANGE:
      MDIIconArrange();
      return TRUE;
    case ID_WINDOW_CASCADE:
      MDICascade();
      return TRUE;
    case ID_WINDOW_TILE_HORZ:
      MDITile(MDITILE_HORIZONTAL);
      return TRUE;
    case ID_WINDOW_TILE_VERT:
      MDITile(MDITILE_VERTICAL);
      return TRUE;
    default:
      return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* pActiveChild = MDIGetActive();
  CDocument* pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
  if (!pDocument || !pDocument->GetDocTemplate()) return;
  CDocTemplate* pTemplate = pDocument->GetDocTemplate();
  CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, pActiveChild);
  if (pFrame) pTemplate->InitialUpdateFrame(pFrame, pDocument);
}

BOOL CMDIFrameWnd::OnActivateChildCmd(UINT nID) {
  std::vector<HWND> kids = Children(m_hWndMDIClient);
  size_t i = nID - AFX_IDM_FIRST_MDICHILD;
  if (i >= kids.size()) return FALSE;
  if (::IsIconic(kids[i])) ::ShowWindow(kids[i], SW_RESTORE);
  DoActivate(m_hWndMDIClient, kids[i]);
  return TRUE;
}

// The Window menu lists the children, as the platform's MDI does.
void AfxUpdateWindowMenu(CMDIFrameWnd* pFrame, CMenu* pPopup) {
  if (!pFrame->m_hWndMDIClient || !pPopup) return;
  HMENU window = pFrame->GetWindowMenuPopup(::GetMenu(pFrame->m_hWnd));
  if (window != pPopup->m_hMenu) return;
  for (int i = static_cast<int>(pPopup->GetMenuItemCount()) - 1; i >= 0; --i) {
    UINT id = pPopup->GetMenuItemID(i);
    if (id >= AFX_IDM_FIRST_MDICHILD && id < AFX_IDM_FIRST_MDICHILD + 0xFF) {
      pPopup->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
      if (i > 0 && pPopup->GetMenuItemID(i - 1) == 0 &&
          (i - 1 == static_cast<int>(pPopup->GetMenuItemCount()) - 1 ||
           pPopup->GetMenuItemID(i) >= AFX_IDM_FIRST_MDICHILD)) {
        pPopup->DeleteMenu(static_cast<UINT>(i - 1), MF_BYPOSITION);
        --i;
      }
    }
  }
  std::vector<HWND> kids = Children(pFrame->m_hWndMDIClient);
  if (kids.empty()) return;
  pPopup->AppendMenu(MF_SEPARATOR);
  HWND active = reinterpret_cast<HWND>(::SendMessage(pFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  for (size_t i = 0; i < kids.size() && i < 9; ++i) {
    CString title;
    CWnd::FromHandle(kids[i])->GetWindowText(title);
    title.Replace("&", "&&");
    CString text;
    text.Format("&%d %s", static_cast<int>(i + 1), title.c_str());
    pPopup->AppendMenu(MF_STRING | (kids[i] == active ? MF_CHECKED : 0),
                       AFX_IDM_FIRST_MDICHILD + static_cast<UINT>(i), text);
  }
}

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_DESTROY()
ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
ON_COMMAND_EX_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + 0xFE, OnActivateChildCmd)
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  if (!pParentWnd) pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!pParentWnd || !pParentWnd->m_hWndMDIClient) {
    AfxTrace("An MDI child needs the main MDI frame\n");
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  // rectDefault holds CW_USEDEFAULT, the most negative int: subtract without
  // overflow (the default is replaced below).
  auto extent = [](LONG from, LONG to) {
    return static_cast<int>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
  };
  CREATESTRUCT cs{pContext,
                  nullptr,
                  nullptr,
                  pParentWnd->m_hWndMDIClient,
                  extent(rect.top, rect.bottom),
                  extent(rect.left, rect.right),
                  rect.top,
                  rect.left,
                  static_cast<LONG>(dwStyle | WS_CHILD),
                  lpszWindowName,
                  lpszClassName,
                  WS_EX_MDICHILD};
  if (rect.left == CW_USEDEFAULT) {
    // The platform's default: cascaded, two thirds of the client area.
    CRect client;
    ::GetClientRect(pParentWnd->m_hWndMDIClient, &client);
    int n = static_cast<int>(Children(pParentWnd->m_hWndMDIClient).size());
    QMdiArea* area = AreaOf(pParentWnd->m_hWndMDIClient);
    const int step = area ? CascadeStep(area, nullptr) : 24;
    cs.x = (n % 8) * step;
    cs.y = (n % 8) * step;
    cs.cx = std::max(200, client.Width() * 2 / 3);
    cs.cy = std::max(150, client.Height() * 2 / 3);
  }
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  BOOL visible = (cs.style & WS_VISIBLE) != 0;
  cs.style &= ~WS_VISIBLE;
  if (!CreateEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                cs.cy, cs.hwndParent, nullptr, cs.lpCreateParams)) {
    return FALSE;
  }
  if (visible) ActivateFrame(-1);
  return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxMDIChild";
  cs.style |= WS_CHILD;
  cs.dwExStyle |= WS_EX_MDICHILD;
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString title;
  if (pContext && pContext->m_pNewDocTemplate) {
    pContext->m_pNewDocTemplate->GetDocString(title, CDocTemplate::windowTitle);
    m_hMenuShared = pContext->m_pNewDocTemplate->m_hMenuShared;
  }
  // Created hidden; InitialUpdateFrame shows it.
  return Create(nullptr, title, (dwDefaultStyle & ~WS_VISIBLE) | WS_CHILD, rectDefault,
                dynamic_cast<CMDIFrameWnd*>(pParentWnd), pContext);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  CWnd* client = GetParent();
  return client ? dynamic_cast<CMDIFrameWnd*>(client->GetParent()) : nullptr;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs) { return CFrameWnd::OnCreate(lpcs); }

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND hWnd = m_hWnd;
  CWnd* client = GetParent();
  HWND hClient = client ? client->m_hWnd : nullptr;
  CWndImpl* clientImpl = CWndImpl::FromHandle(hClient);
  bool wasActive = clientImpl && clientImpl->m_hWndMdiActive == hWnd;
  if (wasActive) {
    // The child active before this one becomes active again (the next in
    // the platform's Z order); with none left the frame's own menu comes
    // back.
    HWND next = nullptr;
    if (QMdiArea* area = AreaOf(hClient)) {
      const QList<QMdiSubWindow*> recent = area->subWindowList(QMdiArea::ActivationHistoryOrder);
      for (auto it = recent.rbegin(); it != recent.rend() && !next; ++it) {
        HWND h = ChildOfSub(*it);
        if (h && h != hWnd && IsWindow(h) && !::IsIconic(h) && ::IsWindowVisible(h)) next = h;
      }
    }
    if (next) {
      DoActivate(hClient, next);
    } else {
      clientImpl->m_hWndMdiActive = nullptr;
      ::SendMessage(hWnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
    }
  }
  CMDIFrameWnd* frame = IsWindow(hWnd) ? GetMDIFrame() : nullptr;
  BOOL result = CFrameWnd::DestroyWindow();
  if (frame && frame->m_hWnd) frame->OnUpdateFrameTitle(TRUE);
  return result;
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) { return CFrameWnd::PreTranslateMessage(pMsg); }

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  // Shown without activation: the active child keeps the keyboard and its
  // state (maximized or not); the new one keeps its own place and size.
  if (nCmdShow == SW_SHOWNOACTIVATE || nCmdShow == SW_SHOWNA) {
    ShowWindow(nCmdShow);
    return;
  }
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (nCmdShow == -1) {
    BOOL bMaximized = FALSE;
    CMDIChildWnd* pActive = pFrame ? pFrame->MDIGetActive(&bMaximized) : nullptr;
    // Beside a maximized child a new one opens maximized too, and a
    // minimized one comes back so; otherwise a minimized child comes back
    // as it was when it was minimized.
    if (!IsWindowVisible())
      nCmdShow = (pActive && bMaximized) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    else if (IsIconic())
      nCmdShow = (pActive && pActive != this && bMaximized) ? SW_SHOWMAXIMIZED : SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  MDIActivate();
  // Brought forward while active already: it takes the keyboard all the same.
  FocusChild(m_hWnd);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDocument = GetActiveDocument();
  if (bAddToTitle && pDocument) {
    CString title = pDocument->GetTitle();
    if (m_nWindow > 0) {
      CString n;
      n.Format(":%d", m_nWindow);
      title += n;
    }
    CString current;
    GetWindowText(current);
    if (current != title) SetWindowText(title);
  } else if (!m_strTitle.IsEmpty()) {
    SetWindowText(m_strTitle);
  }
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->OnUpdateFrameTitle(TRUE);
}

CFrameWnd* CMDIChildWnd::GetActiveFrame() { return this; }

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

void CMDIChildWnd::MDIDestroy() {
  if (CWnd* client = GetParent())
    ::SendMessage(client->m_hWnd, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate() {
  if (CWnd* client = GetParent())
    ::SendMessage(client->m_hWnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize() {
  if (CWnd* client = GetParent())
    ::SendMessage(client->m_hWnd, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIRestore() {
  if (CWnd* client = GetParent())
    ::SendMessage(client->m_hWnd, WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (!pFrame) return;
  if (bActivate) {
    HMENU menu = m_hMenuShared ? m_hMenuShared : pFrame->m_hMenuDefault;
    if (menu && ::GetMenu(pFrame->m_hWnd) != menu) pFrame->MDISetMenu(CMenu::FromHandle(menu), nullptr);
  } else if (!pActivateWnd && pFrame->m_hMenuDefault && ::GetMenu(pFrame->m_hWnd) != pFrame->m_hMenuDefault) {
    pFrame->MDISetMenu(CMenu::FromHandle(pFrame->m_hMenuDefault), nullptr);
  }
  if (CView* pView = GetActiveView()) pView->OnActivateView(bActivate, pView, pView);
  pFrame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // The main frame's title depends on whether the active child is maximized.
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnDestroy() { CFrameWnd::OnDestroy(); }

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_MDIACTIVATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()
