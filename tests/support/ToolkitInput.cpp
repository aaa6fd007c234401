#include "tests/support/ToolkitInput.h"

#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>

#include "platform/ui/Bars.h"
#include "platform/ui/DoubleClickTime.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Pump.h"

// The toolkit's own entry to its shortcuts for a key, as its test library
// reaches it.
// The toolkit's entry for a mouse event from the window system, as its test
// library reaches it (delivered at once).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

// Marks an event as the window system's own, as the toolkit's test library
// does: the application then handles it as it handles the user's input (a
// click gives the keyboard to the widget clicked, for one).
class QSpontaneKeyEvent {
 public:
  static void setSpontaneous(QEvent* e) { e->setSpontaneous(); }
};

namespace testsupport {

namespace {

// Delivers an event as the window system's: through the application, with
// its filters, marked spontaneous.
void Deliver(QWidget* w, QEvent* e) {
  QSpontaneKeyEvent::setSpontaneous(e);
  QApplication::instance()->notify(w, e);
}

// The text the window system gives a key: a control character with Ctrl, the
// character of a printable key, the ASCII controls of Return, Tab,
// Backspace, Escape and Delete; nothing for the others.
QString KeyText(Qt::Key key, Qt::KeyboardModifiers mods) {
  const bool ctrl = mods & Qt::ControlModifier;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    if (ctrl) return QString(QChar(key - Qt::Key_A + 1));
    const QChar c(key);
    return (mods & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
  }
  if (ctrl) return QString();
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return QString(QChar(key));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("\r");
    case Qt::Key_Tab:
      return QStringLiteral("\t");
    case Qt::Key_Backspace:
      return QStringLiteral("\b");
    case Qt::Key_Escape:
      return QStringLiteral("\x1b");
    case Qt::Key_Delete:
      return QStringLiteral("\x7f");
    default:
      return QString();
  }
}

bool SendKey(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
  // An open popup menu holds the keyboard.
  QWidget* target = QApplication::activePopupWidget();
  if (target && target->focusWidget()) target = target->focusWidget();
  if (!target) target = QApplication::focusWidget();
  if (!target) return false;
  QPointer<QWidget> guard(target);
  // The window system offers a pressed key to the shortcuts first, unless
  // the widget with the keyboard claims it.
  if (qt_sendShortcutOverrideEvent(target, 0, key, mods, text)) return true;
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  Deliver(target, &press);
  if (guard) {
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    Deliver(target, &release);
  }
  return true;
}

// A left click at a point of a widget, as the pointer delivers it: over the
// point first (a title bar's buttons light up), then the press and the
// release. The pointer stays where it was pressed: should the press move
// the widget, the release arrives where the pointer now is on it.
void SendClick(QWidget* w, const QPoint& at) {
  QPointer<QWidget> guard(w);
  const QPointF global = w->mapToGlobal(QPointF(at));
  for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    if (!guard) return;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    Deliver(w, &e);
  }
}

// Clicks a widget once its window has been activated, behind that
// activation, as a window manager that focuses on a click lets the click
// through after it.
class CClickAfterActivation : public QObject {
 public:
  CClickAfterActivation(QWidget* pTarget, const QPoint& at) : m_pTarget(pTarget), m_at(at) {
    qApp->installEventFilter(this);
  }
  bool m_bClicked = false;

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (m_bQueued || e->type() != QEvent::WindowActivate || !m_pTarget || obj != m_pTarget->window())
      return false;
    m_bQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (m_pTarget) SendClick(m_pTarget, m_at);
          m_bClicked = true;
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QPointer<QWidget> m_pTarget;
  QPoint m_at;
  bool m_bQueued = false;
};

// The widget in the middle of a window's client area and the point there,
// or null when the window has no widget or is not shown.
QWidget* MiddleOf(CWnd& wnd, QPoint* pAt) {
  QWidget* client = AfxClientWidgetFromHandle(wnd.m_hWnd);
  if (!client || !client->isVisible()) return nullptr;
  const QPoint center = client->rect().center();
  QWidget* target = client->childAt(center);
  if (!target) target = client;
  *pAt = target->mapFrom(client, center);
  return target;
}

}  // namespace

bool PressKeys(const std::string& keys) {
  const QKeySequence seq = QKeySequence::fromString(QString::fromStdString(keys), QKeySequence::PortableText);
  if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown) return false;
  const Qt::Key key = seq[0].key();
  const Qt::KeyboardModifiers mods = seq[0].keyboardModifiers();
  return SendKey(key, mods, KeyText(key, mods));
}

bool TypeText(const std::string& text) {
  const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (qsizetype i = 0; i < typed.size(); ++i) {
    const QChar ch = typed[i];
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch == QChar::ReplacementCharacter) return false;
    // A character beyond ASCII comes as the keyboard layout gives it: one
    // key with the character as its text (both halves of a surrogate pair).
    const QString one = ch.isHighSurrogate() && i + 1 < typed.size() ? typed.mid(i++, 2) : QString(ch);
    const Qt::Key key = ch.unicode() > 0x7E ? Qt::Key_unknown : static_cast<Qt::Key>(ch.toUpper().unicode());
    const Qt::KeyboardModifiers mods = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    if (!SendKey(key, mods, one)) return false;
  }
  return true;
}

bool ClickInto(CWnd& wnd) {
  QPoint at;
  QWidget* target = MiddleOf(wnd, &at);
  if (!target) return false;
  SendClick(target, at);
  return true;
}

bool ClickAt(CWnd& wnd, int x, int y) {
  QWidget* client = AfxClientWidgetFromHandle(wnd.m_hWnd);
  if (!client || !client->isVisible()) return false;
  const QPoint point(x, y);
  QWidget* target = client->childAt(point);
  if (!target) target = client;
  SendClick(target, target->mapFrom(client, point));
  return true;
}

bool ClickIntoActivating(CWnd& wnd) {
  QPoint at;
  QWidget* target = MiddleOf(wnd, &at);
  if (!target) return false;
  if (target->window()->isActiveWindow()) {
    SendClick(target, at);
    return true;
  }
  CClickAfterActivation click(target, at);
  target->window()->activateWindow();
  return PumpUntilWindow([&] { return click.m_bClicked; });
}

bool TurnWheel(CWnd& wnd, int nNotches) {
  QWidget* client = AfxClientWidgetFromHandle(wnd.m_hWnd);
  if (!client || !client->isVisible()) return false;
  const QPoint center = client->rect().center();
  QWidget* target = client->childAt(center);
  if (!target) target = client;
  const QPointF at(target->mapFrom(client, center));
  for (int i = 0; i < std::abs(nNotches); ++i) {
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, nNotches > 0 ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    Deliver(target, &e);
  }
  return true;
}

bool ClickListRowActivating(CWnd& list, int nRow) {
  QWidget* w = AfxWidgetFromHandle(list.m_hWnd);
  auto* view = qobject_cast<QListView*>(w);
  if (!view && w) view = w->findChild<QListView*>();
  if (!view || nRow < 0 || nRow >= view->model()->rowCount()) return false;
  view->doItemsLayout();
  const QRect r = view->visualRect(view->model()->index(nRow, 0));
  CClickAfterActivation click(view->viewport(), QPoint(r.left() + 4, r.center().y()));
  view->window()->activateWindow();
  return PumpUntilWindow([&] { return click.m_bClicked; });
}

bool ClickCaptionBox(CWnd& child, CaptionBox box) {
  QWidget* w = AfxWidgetFromHandle(child.m_hWnd);
  auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
  if (!sub || !sub->isVisible()) return false;
  if (sub->isMaximized()) {
    if (box == CaptionBox::Maximize) return false;
    // The maximized child's boxes sit in the main window's menu bar, its
    // window-menu box at the bar's left end.
    QMenuBar* bar = sub->window()->findChild<QMenuBar*>();
    const char* kind = box == CaptionBox::Menu ? "QMdi::ControlLabel" : "QMdi::ControllerWidget";
    QWidget* controls = nullptr;
    for (QWidget* k : bar ? bar->findChildren<QWidget*>() : QList<QWidget*>())
      if (k->isVisible() && qstrcmp(k->metaObject()->className(), kind) == 0) controls = k;
    if (!controls) return false;
    if (box == CaptionBox::Menu) {
      SendClick(controls, controls->rect().center());
      return true;
    }
    QStyleOptionComplex opt;
    opt.initFrom(controls);
    opt.subControls = QStyle::SC_All;
    const QStyle::SubControl part = box == CaptionBox::Minimize ? QStyle::SC_MdiMinButton
                                    : box == CaptionBox::Close  ? QStyle::SC_MdiCloseButton
                                                                : QStyle::SC_MdiNormalButton;
    SendClick(controls,
              controls->style()->subControlRect(QStyle::CC_MdiControls, &opt, part, controls).center());
    return true;
  }
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = sub->windowState();
  opt.subControls = QStyle::SC_All;
  opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
  const QStyle::SubControl part = box == CaptionBox::Minimize   ? QStyle::SC_TitleBarMinButton
                                  : box == CaptionBox::Maximize ? QStyle::SC_TitleBarMaxButton
                                  : box == CaptionBox::Close    ? QStyle::SC_TitleBarCloseButton
                                  : box == CaptionBox::Menu     ? QStyle::SC_TitleBarSysMenu
                                                                : QStyle::SC_TitleBarNormalButton;
  const QRect r = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, part, sub);
  if (r.isEmpty()) return false;
  SendClick(sub, r.center());
  return true;
}

namespace {

// The widget a held press went to and where the pointer is, on the screen.
QPointer<QWidget> g_pHeld;
QPointF g_pressedAt, g_heldAt;

void SendHeld(QEvent::Type type, const QPointF& global) {
  if (!g_pHeld) return;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  g_heldAt = global;
  QMouseEvent e(type, g_pHeld->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
  Deliver(g_pHeld, &e);
}

bool Press(QWidget* w, const QPoint& at) {
  // The window manager gives the window the focus on the press.
  w->window()->activateWindow();
  if (!PumpUntilWindow([w] { return w->window()->isActiveWindow(); })) return false;
  g_pHeld = w;
  g_pressedAt = w->mapToGlobal(QPointF(at));
  QMouseEvent over(QEvent::MouseMove, QPointF(at), g_pressedAt, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  Deliver(w, &over);
  SendHeld(QEvent::MouseButtonPress, g_pressedAt);
  return true;
}

}  // namespace

bool PressInto(CWnd& wnd) {
  QPoint at;
  QWidget* target = MiddleOf(wnd, &at);
  return target && Press(target, at);
}

bool PressAt(CWnd& wnd, int x, int y) {
  QWidget* client = AfxClientWidgetFromHandle(wnd.m_hWnd);
  if (!client || !client->isVisible()) return false;
  const QPoint point(x, y);
  QWidget* target = client->childAt(point);
  if (!target) target = client;
  return Press(target, target->mapFrom(client, point));
}

namespace {

// Where the style puts the title of a child at its own size, away from its
// boxes.
QRect CaptionLabel(QMdiSubWindow* sub) {
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = sub->windowState();
  opt.subControls = QStyle::SC_All;
  opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
  return sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, sub);
}

}  // namespace

bool PressCaption(CWnd& child) {
  QWidget* w = AfxWidgetFromHandle(child.m_hWnd);
  auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
  if (!sub || !sub->isVisible() || sub->isMaximized()) return false;
  const QRect r = CaptionLabel(sub);
  return !r.isEmpty() && Press(sub, r.center());
}

void MoveHeld(int dx, int dy) { SendHeld(QEvent::MouseMove, g_pressedAt + QPointF(dx, dy)); }

void ReleaseHeld() {
  SendHeld(QEvent::MouseButtonRelease, g_heldAt);
  g_pHeld = nullptr;
}

bool ClickToolbarButton(CWnd& frame, UINT nID) {
  auto* bar = dynamic_cast<CToolBar*>(frame.GetDescendantWindow(AFX_IDW_TOOLBAR));
  const int nIndex = bar ? bar->CommandToIndex(nID) : -1;
  QWidget* client = bar ? AfxClientWidgetFromHandle(bar->m_hWnd) : nullptr;
  if (nIndex < 0 || !client || !client->isVisible()) return false;
  CRect rect;
  bar->GetItemRect(nIndex, &rect);
  const QPoint center(rect.CenterPoint().x, rect.CenterPoint().y);
  QWidget* target = client->childAt(center);
  if (!target) return false;
  SendClick(target, target->mapFrom(client, center));
  return true;
}

namespace {

bool ClickTreeRowWith(CWnd& tree, int nRow, bool bDouble, Qt::KeyboardModifiers modifiers) {
  QWidget* w = AfxWidgetFromHandle(tree.m_hWnd);
  auto* view = dynamic_cast<QTreeView*>(w);
  if (!view && w) view = w->findChild<QTreeView*>();
  if (!view || nRow < 0 || nRow >= view->model()->rowCount()) return false;
  view->doItemsLayout();
  view->scrollTo(view->model()->index(nRow, 0));
  const QRect r = view->visualRect(view->model()->index(nRow, 0));
  const QPoint at(r.left() + 8, r.center().y());
  QWidget* vp = view->viewport();
  std::vector<QEvent::Type> types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
  if (bDouble) types.insert(types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
  for (QEvent::Type type : types) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                  modifiers);
    QApplication::sendEvent(vp, &e);
  }
  return true;
}

}  // namespace

namespace {

// The window system's clock for the mouse events sent through it (the
// toolkit tells a double-click by these times).
ulong g_mouseTime = 1000000;

// A mouse event at a point of the screen as the window system hands it to
// the toolkit: the top-level window there routes it to the widget under the
// pointer, and the toolkit adds the double-click to a second press.
void SendMouse(QWidget* top, const QPointF& global, QEvent::Type type, ulong time,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* window = top->windowHandle();
  if (!window) return;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  qt_handleMouseEvent(window, window->mapFromGlobal(global), global, buttons, button, type, modifiers,
                      static_cast<int>(time));
}

// A left click at a point of the screen in the top-level window top: soon
// after the one before (within the double-click interval), or well after.
void ClickAt(QWidget* top, const QPointF& global, bool bSoon, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const int nInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  g_mouseTime += bSoon ? 20 : nInterval + 100;
  SendMouse(top, global, QEvent::MouseMove, g_mouseTime, modifiers);
  SendMouse(top, global, QEvent::MouseButtonPress, g_mouseTime += 10, modifiers);
  SendMouse(top, global, QEvent::MouseButtonRelease, g_mouseTime += 10, modifiers);
}

// A left double-click there: the events that come between the two clicks,
// then the second.
void DoubleClickAt(QWidget* top, const QPointF& global, bool bSoon) {
  ClickAt(top, global, bSoon);
  QCoreApplication::processEvents();
  SendMouse(top, global, QEvent::MouseButtonPress, g_mouseTime += 40);
  SendMouse(top, global, QEvent::MouseButtonRelease, g_mouseTime += 10);
}

bool ActivateTopLevel(QWidget* top) {
  top->activateWindow();
  return PumpUntilWindow([top] { return top->isActiveWindow(); });
}

// A point of row nRow of a tree/list control or a list box that lies on top
// in its top-level window (another window may cover part of the row).
bool VisibleRowPoint(CWnd& ctrl, int nRow, QWidget** pTop, QPointF* pGlobal) {
  QWidget* w = AfxWidgetFromHandle(ctrl.m_hWnd);
  QAbstractItemView* view = dynamic_cast<QTreeView*>(w);
  if (!view) view = qobject_cast<QListView*>(w);
  if (!view && w) view = w->findChild<QTreeView*>();
  if (!view && w) view = w->findChild<QListView*>();
  if (!view || nRow < 0 || nRow >= view->model()->rowCount()) return false;
  QWidget* top = view->window();
  if (!ActivateTopLevel(top)) return false;
  view->doItemsLayout();
  view->scrollTo(view->model()->index(nRow, 0));
  const QRect r = view->visualRect(view->model()->index(nRow, 0));
  const int nRight = view->viewport()->width() - 8;
  for (int x = r.left() + 8; x < nRight; x += 16) {
    const QPointF global = view->viewport()->mapToGlobal(QPointF(x, r.center().y()));
    if (top->childAt(top->mapFromGlobal(global.toPoint())) != view->viewport()) continue;
    *pTop = top;
    *pGlobal = global;
    return true;
  }
  return false;
}

}  // namespace

bool ClickRowActivating(CWnd& ctrl, int nRow) {
  QWidget* top = nullptr;
  QPointF global;
  if (!VisibleRowPoint(ctrl, nRow, &top, &global)) return false;
  ClickAt(top, global, false);
  return true;
}

bool DoubleClickRowActivating(CWnd& ctrl, int nRow, bool bSoon) {
  QWidget* top = nullptr;
  QPointF global;
  if (!VisibleRowPoint(ctrl, nRow, &top, &global)) return false;
  DoubleClickAt(top, global, bSoon);
  return true;
}

bool CtrlClickThenClickRow(CWnd& ctrl, int nRow) {
  QWidget* top = nullptr;
  QPointF global;
  if (!VisibleRowPoint(ctrl, nRow, &top, &global)) return false;
  ClickAt(top, global, false, Qt::ControlModifier);
  QCoreApplication::processEvents();
  ClickAt(top, global, true);
  return true;
}

bool DoubleClickRowPastTimeOut(CWnd& ctrl, int nRow) {
  QWidget* top = nullptr;
  QPointF global;
  if (!VisibleRowPoint(ctrl, nRow, &top, &global)) return false;
  ClickAt(top, global, false);
  // The second click is in the queue when the time runs out.
  QPointer<QWidget> guard(top);
  const ulong time = g_mouseTime + 40;
  g_mouseTime += 50;
  QMetaObject::invokeMethod(
      top,
      [guard, global, time] {
        if (guard) SendMouse(guard, global, QEvent::MouseButtonPress, time);
        if (guard) SendMouse(guard, global, QEvent::MouseButtonRelease, time + 10);
      },
      Qt::QueuedConnection);
  AfxSimulateDoubleClickTimeOut();
  return true;
}

bool DoubleClickCaption(CWnd& child) {
  QWidget* w = AfxWidgetFromHandle(child.m_hWnd);
  auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
  if (!sub || !sub->isVisible() || sub->isMaximized() || !ActivateTopLevel(sub->window())) return false;
  const QRect r = CaptionLabel(sub);
  if (r.isEmpty()) return false;
  const QPointF global = sub->mapToGlobal(QPointF(r.center()));
  QWidget* top = sub->window();
  if (top->childAt(top->mapFromGlobal(global.toPoint())) != sub) return false;
  DoubleClickAt(top, global, false);
  return true;
}

bool ClickTreeRow(CWnd& tree, int nRow, bool bDouble) {
  return ClickTreeRowWith(tree, nRow, bDouble, Qt::NoModifier);
}

bool CtrlClickTreeRow(CWnd& tree, int nRow) {
  return ClickTreeRowWith(tree, nRow, false, Qt::ControlModifier);
}

bool ShiftClickTreeRow(CWnd& tree, int nRow) {
  return ClickTreeRowWith(tree, nRow, false, Qt::ShiftModifier);
}

}  // namespace testsupport
