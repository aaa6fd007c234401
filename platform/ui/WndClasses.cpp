/*
 * Maps window handles and window messages onto Qt widgets. Registered class names, compared
 * without case, choose a widget factory and a class procedure. AfxCreateWindowWidgets builds and
 * places the widgets, and AfxSetWindowWidgets tags the outer and client widgets with the handle
 * and hooks them to one shared event filter. That filter turns Qt mouse, wheel, key, focus,
 * geometry, close, palette and activation events into messages sent to the window, and lets the
 * widget's own behaviour run when the window left the input to its default. Painting and erasing
 * put a paint context on the window only while WM_PAINT or WM_ERASEBKGND is being sent, and a few
 * globals hold per-dispatch state such as the cursor target, the typing window and the held click
 * focus.
 */
#include "platform/ui/WndClasses.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <map>
#include <string>
#include <utility>

#include "platform/ui/Beep.h"

namespace {

// A registered class: a null factory means DefaultFactory builds the widgets, and the class
// procedure is copied onto each window created with this class.
struct ClassEntry {
  AFX_WIDGETFACTORY pfnFactory;
  AFX_CLASSPROC pfnClassProc;
};

// A function-local static, so a registration made during another static initializer still finds
// the map constructed.
std::map<std::string, ClassEntry>& Classes() {
  static std::map<std::string, ClassEntry> classes;
  return classes;
}

// Upper-cases ASCII letters only, so "myView" and "MYVIEW" share one entry; a null name becomes
// the empty key.
std::string ClassKey(const char* name) {
  std::string key(name ? name : "");
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// Holds the window handle as a quintptr; the event filter reads it to find which window an event
// belongs to.
const char kHwndProperty[] = "afxHwnd";
// Set on a viewport whose mouse input goes to its window (AfxForwardMouseFrom).
const char kMouseProxyProperty[] = "afxMouseProxy";
// A Qt::CursorShape stored as int, which AfxSetClassCursor puts on a forwarding widget while it is
// the cursor target.
const char kClassCursorProperty[] = "afxClassCursor";
// Set on such a viewport when its points are given in the window's client
// coordinates.
const char kClientPointsProperty[] = "afxClientPoints";

// A widget without the property gives a null handle, because an invalid QVariant converts to 0.
HWND HwndOf(const QObject* o) { return reinterpret_cast<HWND>(o->property(kHwndProperty).value<quintptr>()); }

// Application-wide hook, tried by AfxPreTranslateInput only after every window in the parent chain
// declined the message.
BOOL (*g_pfnAppPreTranslate)(MSG*) = nullptr;
// Set only for the length of a WM_SETCURSOR send, so AfxSetClassCursor knows which widget the
// pointer is over.
QWidget* g_cursorTarget = nullptr;
// Set by TypingScope while a key event's characters are sent; null otherwise.
HWND g_hWndTyping = nullptr;

// Qt gives a click's keyboard focus before it delivers the press; a window
// hears of the click first (WM_MOUSEACTIVATE: a view that steers its first
// focus elsewhere stops doing so) and of the focus after. The focus message
// of a click waits here until the press has been seen.
HWND g_hWndClickFocus = nullptr;

// The pending handle is taken and cleared before the send, so a focus change made by the
// WM_SETFOCUS handler cannot send the same message twice. A window destroyed meanwhile is skipped.
void SendClickFocus() {
  HWND hWnd = std::exchange(g_hWndClickFocus, nullptr);
  if (hWnd && IsWindow(hWnd)) ::SendMessage(hWnd, WM_SETFOCUS, 0, 0);
}

// Any focus still held is sent first, so at most one waits. The zero-delay timer sends it if no
// press arrives; when a press does arrive first, the timer finds nothing held.
void HoldClickFocus(HWND hWnd) {
  SendClickFocus();
  g_hWndClickFocus = hWnd;
  // A focus that no press of ours follows (a wheel's, a press on a part
  // without a window) arrives once the toolkit has handled its event.
  QTimer::singleShot(0, [] { SendClickFocus(); });
}

// Alt has no MK_ flag, so it is dropped here.
UINT KeyFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  UINT flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (mods & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// Relies on each button's DOWN, UP and DBLCLK messages being consecutive: WM_LBUTTONDOWN + 1 is
// WM_LBUTTONUP and + 2 is WM_LBUTTONDBLCLK. Other buttons give 0, which the caller leaves to Qt.
UINT ButtonMessage(Qt::MouseButton button, QEvent::Type type) {
  int base;
  switch (button) {
    case Qt::LeftButton:
      base = WM_LBUTTONDOWN;
      break;
    case Qt::RightButton:
      base = WM_RBUTTONDOWN;
      break;
    case Qt::MiddleButton:
      base = WM_MBUTTONDOWN;
      break;
    default:
      return 0;
  }
  if (type == QEvent::MouseButtonRelease) return base + 1;
  if (type == QEvent::MouseButtonDblClick) return base + 2;
  return base;
}

// Each coordinate is cut to 16 bits, so x = -1 becomes 0xFFFF; a receiver that reads the word as a
// signed short gets -1 back.
LPARAM PointParam(const QPoint& p) { return MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())); }

// Sends an input message built from a Qt event. TRUE when the window took
// it; FALSE when it went to the window class's default (the widget's own
// behaviour should run).
bool SendInput(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // With no window left, the input counts as taken, so the widget does nothing more with it.
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  if (!impl) return true;
  // The flag is cleared before the send, so only the default handling of this one message can
  // raise it.
  impl->m_bInputDefault = false;
  ::SendMessage(hWnd, message, wParam, lParam);
  // Looked up again because the handler may have destroyed the window; a destroyed window counts
  // as having taken the input.
  impl = CWndImpl::FromHandle(hWnd);
  return !impl || !impl->m_bInputDefault;
}

// A CWndWidget has no input behaviour of its own, so its events are always consumed; other widgets
// keep their events unless the window took them.
bool IsPlain(QObject* o) { return dynamic_cast<CWndWidget*>(o) != nullptr; }

// One instance serves every window; it finds the window through kHwndProperty, not through its own
// state.
class WndEventFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  bool OnMouse(HWND hWnd, QObject* obj, QMouseEvent* e);
  bool OnKey(HWND hWnd, QObject* obj, QKeyEvent* e);
};

// Created once and never deleted, so it outlives every widget it is installed on.
WndEventFilter* Filter() {
  static WndEventFilter* filter = new WndEventFilter;
  return filter;
}

bool WndEventFilter::OnMouse(HWND hWnd, QObject* obj, QMouseEvent* e) {
  QPoint pos = e->position().toPoint();
  // A forwarding widget marked for client points has its position mapped into the client widget's
  // coordinates, so the window gets the same points it would get for a click on its client.
  if (obj->property(kClientPointsProperty).toBool()) {
    CWndImpl* impl = CWndImpl::FromHandle(hWnd);
    if (impl && impl->Client()) pos = static_cast<QWidget*>(obj)->mapTo(impl->Client(), pos);
  }
  UINT flags = KeyFlags(e->modifiers(), e->buttons());
  // WM_SETCURSOR goes first so the shape is set before the move handler runs; that handler can
  // destroy the window, which is checked before the move is sent.
  if (e->type() == QEvent::MouseMove) {
    g_cursorTarget = qobject_cast<QWidget*>(obj);
    ::SendMessage(hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    g_cursorTarget = nullptr;
    if (!IsWindow(hWnd)) return true;
    bool took = SendInput(hWnd, WM_MOUSEMOVE, flags, PointParam(pos));
    return IsPlain(obj) || took;
  }
  QEvent::Type type = e->type();
  // A class registered without CS_DBLCLKS hears a second press instead.
  if (type == QEvent::MouseButtonDblClick) {
    CWndImpl* impl = CWndImpl::FromHandle(hWnd);
    // The class decides: without double clicks, the second click of a pair is sent as
    // WM_?BUTTONDOWN again.
    if (impl && !AfxClassTakesDoubleClicks(*impl)) type = QEvent::MouseButtonPress;
  }
  UINT message = ButtonMessage(e->button(), type);
  // Unmapped buttons pass on to Qt untouched.
  if (!message) return false;
  // Releases skip both pre-translation and activation; only presses and double clicks pass through
  // them.
  if (type != QEvent::MouseButtonRelease) {
    MSG msg{hWnd, message, flags, PointParam(pos), 0, POINT{pos.x(), pos.y()}};
    // A pre-translated press is never delivered, so any held click focus is sent now rather than
    // waiting for it.
    if (AfxPreTranslateInput(&msg)) {
      SendClickFocus();
      return true;
    }
    // A press runs in this order: WM_MOUSEACTIVATE, then the held WM_SETFOCUS, then WM_SETCURSOR,
    // then the button message. Any of these sends may destroy the window, hence each IsWindow
    // check.
    if (type == QEvent::MouseButtonPress) {
      // The top-level parent's handle goes in wParam; it is null when the handle has no CWnd.
      CWnd* top = CWnd::FromHandle(hWnd);
      top = top ? top->GetTopLevelParent() : nullptr;
      ::SendMessage(hWnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top ? top->m_hWnd : nullptr),
                    MAKELPARAM(HTCLIENT, message));
      SendClickFocus();
      if (!IsWindow(hWnd)) return true;
      g_cursorTarget = qobject_cast<QWidget*>(obj);
      ::SendMessage(hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(HTCLIENT, message));
      g_cursorTarget = nullptr;
      if (!IsWindow(hWnd)) return true;
    }
  }
  bool took = SendInput(hWnd, message, flags, PointParam(pos));
  return IsPlain(obj) || took;
}

// Letters give 'A'..'Z' whatever the shift state; digits with the keypad modifier give VK_NUMPAD0
// + n, for example keypad 7 gives VK_NUMPAD0 + 7. F1..F24 are consecutive on both sides. Keys with
// no mapping give 0, and the caller then sends only their characters.
UINT VirtualKey(const QKeyEvent* e) {
  int key = e->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    if (e->modifiers() & Qt::KeypadModifier) return static_cast<UINT>(VK_NUMPAD0 + (key - Qt::Key_0));
    return static_cast<UINT>('0' + (key - Qt::Key_0));
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<UINT>(VK_F1 + (key - Qt::Key_F1));
  // Built once, on the first call.
  static const std::map<int, UINT> table = {
      {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
      {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
      {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
      {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
      {Qt::Key_Home, VK_HOME},         {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},     {Qt::Key_Print, VK_SNAPSHOT},
      {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP},
      {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
      {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Slash, VK_DIVIDE},  {Qt::Key_NumLock, VK_NUMLOCK},
      {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Clear, VK_CLEAR},
  };
  auto it = table.find(key);
  if (it != table.end()) {
    // Punctuation keys outside the keypad have no virtual key of their own here.
    bool keypadOnly = key == Qt::Key_Asterisk || key == Qt::Key_Plus || key == Qt::Key_Minus ||
                      key == Qt::Key_Period || key == Qt::Key_Slash;
    if (!keypadOnly || (e->modifiers() & Qt::KeypadModifier)) return it->second;
  }
  return 0;
}

// The modifiers of the key event being handled, for GetKeyState.
int g_nInputModifiers = -1;

// Restores the previous value on exit, so a key sent from within a key handler leaves the outer
// event's modifiers in place afterwards.
class InputModifiersScope {
 public:
  explicit InputModifiersScope(Qt::KeyboardModifiers mods) : m_nPrevious(g_nInputModifiers) {
    g_nInputModifiers = static_cast<int>(mods);
  }
  ~InputModifiersScope() { g_nInputModifiers = m_nPrevious; }
  InputModifiersScope(const InputModifiersScope&) = delete;
  InputModifiersScope& operator=(const InputModifiersScope&) = delete;

 private:
  int m_nPrevious;
};

// The window that a key event's characters are delivered to, meanwhile.
class TypingScope {
 public:
  explicit TypingScope(HWND hWnd) : m_hWndPrevious(std::exchange(g_hWndTyping, hWnd)) {}
  ~TypingScope() { g_hWndTyping = m_hWndPrevious; }
  TypingScope(const TypingScope&) = delete;
  TypingScope& operator=(const TypingScope&) = delete;

 private:
  HWND m_hWndPrevious;
};

// Key-down (or key-up) is sent first, then each character of the event's text; pre-translation can
// swallow any of them.
bool WndEventFilter::OnKey(HWND hWnd, QObject* obj, QKeyEvent* e) {
  InputModifiersScope modifiers(e->modifiers());
  bool alt = (e->modifiers() & Qt::AltModifier) != 0;
  UINT vk = VirtualKey(e);
  // Repeat count 1 in bits 0-15 and the scan code's low byte in bits 16-23: scan code 0x1E gives
  // 0x001E0001. Bit 30 is set for an auto-repeat, and a release sets bits 30 and 31, giving
  // 0xC01E0001.
  LPARAM lParam = static_cast<LPARAM>(1 | ((e->nativeScanCode() & 0xFF) << 16));
  if (e->isAutoRepeat()) lParam |= static_cast<LPARAM>(1u << 30);
  bool plain = IsPlain(obj);
  if (e->type() == QEvent::KeyRelease) {
    lParam |= static_cast<LPARAM>(3u << 30);
    // A release with no virtual key sends nothing at all.
    if (!vk) return plain;
    MSG msg{hWnd, static_cast<UINT>(alt ? WM_SYSKEYUP : WM_KEYUP), vk, lParam, 0, POINT{0, 0}};
    if (AfxPreTranslateInput(&msg)) return true;
    return SendInput(hWnd, msg.message, vk, lParam) || plain;
  }
  bool took = false;
  if (vk) {
    MSG msg{hWnd, static_cast<UINT>(alt ? WM_SYSKEYDOWN : WM_KEYDOWN), vk, lParam, 0, POINT{0, 0}};
    if (AfxPreTranslateInput(&msg)) return true;
    took = SendInput(hWnd, msg.message, vk, lParam);
    // The key-down handler may have destroyed the window; nothing more is sent then.
    if (!IsWindow(hWnd)) return true;
  }
  CString text = AfxUiTextBack(e->text());
  // Backspace is always sent as the single character '\b', whatever text Qt gave.
  if (vk == VK_BACK) text = CString('\b');
  TypingScope typing(hWnd);
  for (int i = 0; i < text.GetLength(); ++i) {
    auto ch = static_cast<BYTE>(text[i]);
    // A 0x7F character is never sent as WM_CHAR; only the key messages carry that key.
    if (ch == 0x7F) continue;
    MSG msg{hWnd, static_cast<UINT>(alt ? WM_SYSCHAR : WM_CHAR), ch, lParam, 0, POINT{0, 0}};
    // A pre-translated character counts as taken, which also keeps the Alt beep below from
    // sounding.
    if (AfxPreTranslateInput(&msg)) {
      took = true;
      continue;
    }
    // Checked before each send, because the previous character's handler may have destroyed the
    // window.
    if (!IsWindow(hWnd)) return true;
    took = SendInput(hWnd, msg.message, ch, lParam) || took;
  }
  // Alt with a character that no menu, mnemonic or window answered: the
  // desktop's answer is a beep, never the character typed into a control.
  if (alt && !(e->modifiers() & Qt::ControlModifier) && !text.IsEmpty() && !took) {
    // Consumes the event, so the widget never inserts the character.
    MessageBeep(0);
    return true;
  }
  return took || plain;
}

bool WndEventFilter::eventFilter(QObject* obj, QEvent* ev) {
  // Events of widgets without a live window pass through untouched.
  HWND hWnd = HwndOf(obj);
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  if (!impl) return false;
  bool isClient = obj == impl->Client();
  bool isOuter = obj == impl->Outer();
  switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // Mouse input comes only from the client or from widgets marked by AfxForwardMouseFrom; the
      // outer frame's own mouse events stay with Qt.
      if (!isClient && !obj->property(kMouseProxyProperty).toBool()) return false;
      return OnMouse(hWnd, obj, static_cast<QMouseEvent*>(ev));
    case QEvent::Wheel: {
      if (!isClient) return false;
      auto* e = static_cast<QWheelEvent*>(ev);
      // The vertical delta is used unless it is zero, then the horizontal one. The position is
      // global, and the delta goes as a signed 16-bit high word: one notch down, -120, becomes
      // 0xFF88.
      int delta = e->angleDelta().y() ? e->angleDelta().y() : e->angleDelta().x();
      QPoint g = e->globalPosition().toPoint();
      WPARAM w =
          MAKEWPARAM(KeyFlags(e->modifiers(), e->buttons()), static_cast<WORD>(static_cast<SHORT>(delta)));
      return SendInput(hWnd, WM_MOUSEWHEEL, w, PointParam(g)) || IsPlain(obj);
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (!isClient) return false;
      return OnKey(hWnd, obj, static_cast<QKeyEvent*>(ev));
    case QEvent::FocusIn:
      if (!isClient) return false;
      // A click's focus is held until the press is sent, and false lets Qt still move the focus.
      if (static_cast<QFocusEvent*>(ev)->reason() == Qt::MouseFocusReason) {
        HoldClickFocus(hWnd);
        return false;
      } else {
        // Guarded because the WM_SETFOCUS handler may delete the widget.
        QPointer<QWidget> widget(qobject_cast<QWidget*>(obj));
        ::SendMessage(hWnd, WM_SETFOCUS, 0, 0);
        // A window that passed the focus on while hearing of it has had its
        // focus-out already: its own focus-in would come after it and
        // draw a caret where no key goes.
        return !widget || !widget->hasFocus();
      }
    case QEvent::FocusOut:
      if (!isClient) return false;
      // A held click focus is sent first, so the window never hears WM_KILLFOCUS before the
      // WM_SETFOCUS it was owed.
      if (g_hWndClickFocus == hWnd) SendClickFocus();
      ::SendMessage(hWnd, WM_KILLFOCUS, 0, 0);
      return false;
    case QEvent::ContextMenu: {
      if (!isClient) return false;
      auto* e = static_cast<QContextMenuEvent*>(ev);
      return SendInput(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), PointParam(e->globalPos())) ||
             IsPlain(obj);
    }
    case QEvent::Resize:
      // The scroll bars are placed before the size notice is sent.
      if (isClient) {
        AfxLayoutScrollBars(*impl);
        AfxSendSizeIfChanged(*impl);
      }
      if (isOuter) AfxNoteNormalGeometry(*impl);
      return false;
    case QEvent::Move:
      if (isOuter) {
        AfxNoteNormalGeometry(*impl);
        // The move reports the client's position: outer at (100, 50) with the client at (4, 24)
        // inside gives (104, 74).
        QPoint p = impl->Client() ? impl->Client()->pos() : QPoint();
        ::SendMessage(hWnd, WM_MOVE, 0, PointParam(impl->Outer()->pos() + p));
      }
      return false;
    case QEvent::Close:
      if (!isOuter) return false;
      // Qt's close is refused; SC_CLOSE decides whether the window goes away, by destroying it or
      // not.
      ev->ignore();
      ::SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case QEvent::ApplicationPaletteChange:
      // The desktop's colours changed: top-level windows hear it, as on the
      // platform, and frames pass it on to their descendants.
      // A new palette is also how a theme or contrast change arrives: the
      // settings notice follows.
      if (isOuter && impl->Outer()->isWindow()) {
        ::SendMessage(hWnd, WM_SYSCOLORCHANGE, 0, 0);
        ::SendMessage(hWnd, WM_SETTINGCHANGE, 0, 0);
      }
      return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      // Only the top-level outer widget reports activation, so child windows never get WM_ACTIVATE
      // from here.
      if (isOuter && impl->Outer()->isWindow()) {
        ::SendMessage(hWnd, WM_ACTIVATE, ev->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
      }
      return false;
    default:
      return false;
  }
}

// Child styles build under the parent's client widget with no window flags. Other styles build
// under the top-level widget of their owner, or with no parent when no owner is given.
void DefaultFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  QWidget* parent = nullptr;
  Qt::WindowFlags flags;
  if (cs.style & WS_CHILD) {
    parent = AfxClientWidgetFromHandle(cs.hwndParent);
  } else {
    parent = cs.hwndParent ? AfxWidgetFromHandle(cs.hwndParent) : nullptr;
    if (parent) parent = parent->window();
    // A caption is both of its bits: a bordered pop-up (WS_BORDER is one of
    // them) has none. Such a window is a tip or a pop-up the program places
    // itself: no title bar, no frame, never managed or activated by the
    // window manager.
    const bool caption = (cs.style & WS_CAPTION) == WS_CAPTION;
    // WS_POPUP | WS_BORDER has only one caption bit, so it becomes a frameless tool tip; WS_POPUP
    // | WS_CAPTION becomes an ordinary Qt::Window.
    flags = (cs.style & WS_POPUP) && !caption ? Qt::ToolTip | Qt::FramelessWindowHint : Qt::Window;
  }
  auto* w = new CWndWidget(parent, flags);
  // One widget serves as both outer and client.
  AfxSetWindowWidgets(pWnd, w, w);
}

}  // namespace

// False when the running application is a QCoreApplication without widgets.
bool AfxHaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void AfxRegisterWindowClass(const char* lpszClassName, AFX_WIDGETFACTORY pfnFactory,
                            AFX_CLASSPROC pfnClassProc) {
  // Registering a name again replaces its earlier entry.
  Classes()[ClassKey(lpszClassName)] = ClassEntry{pfnFactory, pfnClassProc};
}

bool AfxIsLayerWindowClass(const char* lpszClassName) {
  return Classes().count(ClassKey(lpszClassName)) != 0;
}

void AfxCreateWindowWidgets(CWnd* pWnd, const CREATESTRUCT& cs) {
  CWndImpl& impl = *pWnd->GetImpl();
  auto it = Classes().find(ClassKey(cs.lpszClass));
  // An unregistered class uses the default factory and leaves the window's class procedure as it
  // was.
  AFX_WIDGETFACTORY factory = DefaultFactory;
  if (it != Classes().end()) {
    impl.m_pfnClassProc = it->second.pfnClassProc;
    if (it->second.pfnFactory) factory = it->second.pfnFactory;
  }
  factory(pWnd, cs);
  QWidget* outer = impl.Outer();
  // A factory that set no widgets leaves nothing to place.
  if (!outer) return;
  // Inside an MDI area the geometry goes to the sub-window frame, not to the widget it holds.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(outer->parentWidget())) outer = sub;
  // A top-level window with CW_USEDEFAULT x keeps Qt's placement at 800 x 600. Children always get
  // explicit geometry: a child with default x and cx gets QRect(0, 0, 400, 300). Negative sizes
  // become 0.
  bool useDefault = cs.x == CW_USEDEFAULT;
  if (!useDefault || !outer->isWindow()) {
    int x = useDefault ? 0 : cs.x;
    int y = useDefault ? 0 : cs.y;
    int cx = cs.cx == CW_USEDEFAULT ? 400 : cs.cx;
    int cy = cs.cy == CW_USEDEFAULT ? 300 : cs.cy;
    QRect g(x, y, std::max(cx, 0), std::max(cy, 0));
    AfxFitComboGeometry(outer, g);
    outer->setGeometry(g);
  } else {
    outer->resize(800, 600);
  }
  // Applied after placement, to the outer widget only; Qt then disables the client with it when
  // the client is a descendant.
  if (impl.m_dwStyle & WS_DISABLED) impl.Outer()->setEnabled(false);
  AfxApplyRegisteredClass(impl);
  AfxShowWindowTitle(impl);
}

// A null client means the outer widget receives the client's input as well. Both widgets carry the
// handle and the shared filter, and CWndWidget and CFrameMainWindow also store the handle for
// painting and closing.
void AfxSetWindowWidgets(CWnd* pWnd, QWidget* outer, QWidget* client) {
  CWndImpl& impl = *pWnd->GetImpl();
  impl.m_outer = outer;
  impl.m_client = client ? client : outer;
  QVariant h = QVariant::fromValue(reinterpret_cast<quintptr>(pWnd->m_hWnd));
  AfxInstallMnemonicFilter();
  for (QWidget* w : {impl.Outer(), impl.Client()}) {
    w->setProperty(kHwndProperty, h);
    w->installEventFilter(Filter());
    if (auto* plain = dynamic_cast<CWndWidget*>(w)) plain->m_hWnd = pWnd->m_hWnd;
    if (auto* frame = dynamic_cast<CFrameMainWindow*>(w)) frame->m_hWnd = pWnd->m_hWnd;
  }
  // Child widgets start hidden.
  if (!outer->isWindow()) outer->hide();
}

QWidget* AfxWidgetFromHandle(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  return impl ? impl->Outer() : nullptr;
}

QWidget* AfxClientWidgetFromHandle(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  return impl ? impl->Client() : nullptr;
}

// Returns the first live handle among the widget and its ancestors, so a control nested inside a
// window's client resolves to that window.
HWND AfxHandleFromWidget(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    HWND h = HwndOf(p);
    if (h && IsWindow(h)) return h;
  }
  return nullptr;
}

CWndImpl::~CWndImpl() { ReleaseWidgets(); }

// The pointers are cleared first, so lookups made during teardown find no widgets; the filter and
// property come off, so late events are ignored.
void CWndImpl::ReleaseWidgets() {
  QWidget* outer = m_outer.data();
  QWidget* client = m_client.data();
  m_outer.clear();
  m_client.clear();
  for (QWidget* w : {client, outer}) {
    if (!w) continue;
    w->removeEventFilter(Filter());
    w->setProperty(kHwndProperty, QVariant());
  }
  if (!outer) return;
  auto* sub = qobject_cast<QMdiSubWindow*>(outer->parentWidget());
  if (sub) outer = sub;
  outer->hide();
  // Taken out of its MDI area, a child hands the activation on only when it
  // was the active one; merely unparented, the area counts the child added
  // last as its active one, and a window that was never active takes the
  // activation from the one that has it.
  if (QMdiArea* area = sub ? sub->mdiArea() : nullptr)
    area->removeSubWindow(sub);
  else
    outer->setParent(nullptr);
  // Deleted on a later turn of the event loop, so a call still running inside one of this widget's
  // events is not left on a destroyed object.
  outer->deleteLater();
}

CWndWidget::CWndWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  // Tracking sends WM_MOUSEMOVE with no button held, and input methods are off so typing arrives
  // as key events with text.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CWndWidget::paintEvent(QPaintEvent* e) { AfxPaintWindow(m_hWnd, this, e->rect(), WM_PAINT); }

void CWndWidget::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

CFrameMainWindow::CFrameMainWindow(QWidget* parent) : QMainWindow(parent) {}

void CFrameMainWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (IsWindow(m_hWnd)) ::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// QRect's right() is inclusive, so QRect(0, 0, 10, 10) becomes RECT{0, 0, 10, 10} with an
// exclusive right and bottom. The previous context is saved and restored, so a paint sent from
// within another paint leaves the outer one usable afterwards.
void AfxPaintWindow(HWND hWnd, QWidget* w, const QRect& rect, UINT message) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  if (!impl) return;
  QPainter painter(w);
  AFX_PAINTCONTEXT ctx{&painter, w, RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, TRUE,
                       FALSE};
  AFX_PAINTCONTEXT* saved = impl->m_pPaint;
  impl->m_pPaint = &ctx;
  ::SendMessage(hWnd, message, 0, 0);
  // Restored only while the window still exists, since the WM_PAINT handler may destroy it.
  if (CWndImpl* still = CWndImpl::FromHandle(hWnd)) still->m_pPaint = saved;
}

AFX_PAINTCONTEXT* AfxGetPaintContext(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  return impl ? impl->m_pPaint : nullptr;
}

// Does nothing outside a paint. The class background is tried first, else the widget's palette
// brush fills the area, and the context records that the erase happened.
void AfxEraseBackground(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  if (!impl || !impl->m_pPaint) return;
  AFX_PAINTCONTEXT& ctx = *impl->m_pPaint;
  const RECT& r = ctx.rcPaint;
  const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (!AfxPaintClassBackground(*impl, *ctx.pPainter, rect))
    ctx.pPainter->fillRect(rect, ctx.pWidget->palette().brush(ctx.pWidget->backgroundRole()));
  ctx.fErase = FALSE;
}

// Only top-level windows and MDI sub-windows show titles; a plain child keeps its text without a
// visible title.
void AfxShowWindowTitle(CWndImpl& impl) {
  QWidget* outer = impl.Outer();
  if (!outer) return;
  QWidget* titled = outer;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(outer->parentWidget())) titled = sub;
  if (titled->isWindow() || qobject_cast<QMdiSubWindow*>(titled))
    titled->setWindowTitle(AfxUiText(impl.m_strText));
}

namespace {
// All null until AfxSetFontHooks runs; until then every font handle counts as unconvertible.
AFX_FONTHOOKS g_fontHooks{nullptr, nullptr, nullptr};
}  // namespace

void AfxSetFontHooks(const AFX_FONTHOOKS& hooks) { g_fontHooks = hooks; }

bool AfxQtFontOfHandle(HFONT hFont, QFont* pFont) {
  return hFont && g_fontHooks.pfnQtFont && g_fontHooks.pfnQtFont(hFont, pFont);
}

// A null handle resets both widgets to the application font; a handle the hook cannot convert
// leaves their fonts unchanged.
void AfxApplyWindowFont(CWndImpl& impl, bool bRedraw) {
  QFont font = QApplication::font();
  if (impl.m_hFont && !(g_fontHooks.pfnQtFont && g_fontHooks.pfnQtFont(impl.m_hFont, &font))) return;
  for (QWidget* w : {impl.Outer(), impl.Client()}) {
    if (!w) continue;
    w->setFont(font);
    if (bRedraw) w->update();
  }
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // Sent as WM_SETFONT, so the window's own handler decides the result; without the handle hook
  // the font goes as null.
  HFONT hFont = pFont && g_fontHooks.pfnHandleOf ? g_fontHooks.pfnHandleOf(pFont) : nullptr;
  ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw ? 1 : 0, 0));
}

CFont* CWnd::GetFont() const {
  auto hFont = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  return hFont && g_fontHooks.pfnFromHandle ? g_fontHooks.pfnFromHandle(hFont) : nullptr;
}

// A CWndWidget client takes the class cursor directly, or loses its own when the class has none. A
// forwarding widget gets its stored shape only while it is the WM_SETCURSOR target and belongs to
// this window.
void AfxSetClassCursor(CWndImpl& impl) {
  if (auto* w = dynamic_cast<CWndWidget*>(impl.Client())) {
    QCursor cursor;
    if (AfxClassCursor(impl, &cursor))
      w->setCursor(cursor);
    else
      w->unsetCursor();
    return;
  }
  QWidget* target = g_cursorTarget;
  if (!target || HwndOf(target) != impl.m_pWnd->m_hWnd) return;
  QVariant shape = target->property(kClassCursorProperty);
  if (shape.isValid()) target->setCursor(static_cast<Qt::CursorShape>(shape.toInt()));
}

// Marks the widget so the filter sends its mouse input to hWnd, and keeps move events flowing with
// no button held.
void AfxForwardMouseFrom(QWidget* w, HWND hWnd, Qt::CursorShape classCursor, bool bClientPoints) {
  w->setProperty(kMouseProxyProperty, true);
  w->setProperty(kClientPointsProperty, bClientPoints);
  w->setProperty(kClassCursorProperty, static_cast<int>(classCursor));
  w->setMouseTracking(true);
  AfxInstallEventForwarding(w, hWnd);
}

QWidget* AfxCursorTarget() { return g_cursorTarget; }

HWND AfxTypingWindow() { return g_hWndTyping; }

void AfxSetAppPreTranslate(BOOL (*pfn)(MSG*)) { g_pfnAppPreTranslate = pfn; }

int AfxInputModifiers() { return g_nInputModifiers; }

// The red channel of the NoRole colour steps by one, wrapping 255 to 0, so the palette always
// differs and the change event follows.
void AfxSimulateDesktopChange() {
  // A one-step change of a colour no control draws with is a real palette
  // change without a visible one.
  QPalette palette = QApplication::palette();
  QColor color = palette.color(QPalette::NoRole);
  color.setRed((color.red() + 1) % 256);
  palette.setColor(QPalette::NoRole, color);
  QApplication::setPalette(palette);
}

// Maps the virtual key back to a Qt key and sends a press carrying pszText, then a textless
// release through the same filter as real input. Unmapped keys return FALSE with nothing sent. The
// release is skipped if the press deleted the target, yet the call still returns TRUE.
BOOL AfxSimulateKey(HWND hWnd, UINT nVirtKey, UINT nModifiers, LPCSTR pszText) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  QWidget* target = impl ? impl->Client() : nullptr;
  if (!target) return FALSE;
  int key = 0;
  if (nVirtKey >= 'A' && nVirtKey <= 'Z') {
    key = Qt::Key_A + static_cast<int>(nVirtKey - 'A');
  } else if (nVirtKey >= '0' && nVirtKey <= '9') {
    key = Qt::Key_0 + static_cast<int>(nVirtKey - '0');
  } else if (nVirtKey >= VK_F1 && nVirtKey < VK_F1 + 24) {
    key = Qt::Key_F1 + static_cast<int>(nVirtKey - VK_F1);
  } else {
    static const std::map<UINT, int> keys = {
        {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},       {VK_RETURN, Qt::Key_Return},
        {VK_ESCAPE, Qt::Key_Escape},  {VK_SPACE, Qt::Key_Space},   {VK_PRIOR, Qt::Key_PageUp},
        {VK_NEXT, Qt::Key_PageDown},  {VK_END, Qt::Key_End},       {VK_HOME, Qt::Key_Home},
        {VK_LEFT, Qt::Key_Left},      {VK_UP, Qt::Key_Up},         {VK_RIGHT, Qt::Key_Right},
        {VK_DOWN, Qt::Key_Down},      {VK_INSERT, Qt::Key_Insert}, {VK_DELETE, Qt::Key_Delete},
    };
    auto it = keys.find(nVirtKey);
    if (it == keys.end()) return FALSE;
    key = it->second;
  }
  Qt::KeyboardModifiers mods;
  if (nModifiers & MK_SHIFT) mods |= Qt::ShiftModifier;
  if (nModifiers & MK_CONTROL) mods |= Qt::ControlModifier;
  if (nModifiers & MK_ALT) mods |= Qt::AltModifier;
  QPointer<QWidget> guard(target);
  QKeyEvent press(QEvent::KeyPress, key, mods, AfxUiText(pszText ? pszText : ""));
  QCoreApplication::sendEvent(target, &press);
  if (!guard) return TRUE;
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(target, &release);
  return TRUE;
}

namespace {

// The part of hWnd at pt (client coordinates) that the pointer reaches, in
// *pLocal that part's coordinates, after the nearest widget that takes the
// keyboard on such input (policy: a click's or a wheel's) took it, as the
// toolkit does before it delivers the input; null when hWnd has no widget.
QWidget* PointerTarget(HWND hWnd, POINT pt, Qt::FocusPolicy policy, QPoint* pLocal) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  QWidget* client = impl ? impl->Client() : nullptr;
  if (!client) return nullptr;
  const QPoint at(pt.x, pt.y);
  QWidget* target = client->childAt(at);
  if (!target) target = client;
  *pLocal = target->mapFrom(client, at);
  // Walks up from the hit widget until an enabled one whose focus policy, or its focus proxy's,
  // has every bit of policy; the walk stops at the window. Because focus moves before the event is
  // sent, the filter sees a mouse-reason FocusIn first, as with real input.
  for (QWidget* w = target; w; w = w->parentWidget()) {
    const QWidget* f = w->focusProxy() ? w->focusProxy() : w;
    if (w->isEnabled() && (f->focusPolicy() & policy) == policy) {
      w->setFocus(Qt::MouseFocusReason);
      break;
    }
    if (w->isWindow()) break;
  }
  return target;
}

}  // namespace

BOOL AfxSimulateClick(HWND hWnd, POINT pt) {
  QPoint local;
  QWidget* target = PointerTarget(hWnd, pt, Qt::ClickFocus, &local);
  if (!target) return FALSE;
  QPointer<QWidget> guard(target);
  const QPointF global = target->mapToGlobal(QPointF(local));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  // The release goes only to a target that survived the press.
  if (!guard) return TRUE;
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  return TRUE;
}

BOOL AfxSimulateWheel(HWND hWnd, POINT pt, int nDelta) {
  QPoint local;
  QWidget* target = PointerTarget(hWnd, pt, Qt::WheelFocus, &local);
  if (!target) return FALSE;
  // Only a vertical delta is sent, with no buttons or modifiers.
  QWheelEvent wheel(QPointF(local), target->mapToGlobal(QPointF(local)), QPoint(), QPoint(0, nDelta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &wheel);
  return TRUE;
}

BOOL AfxPreTranslateInput(MSG* pMsg) {
  // Offers the message to the window, then to each parent while the window has WS_CHILD; the owner
  // of a top-level window is not asked. The first TRUE wins.
  for (HWND h = pMsg->hwnd; h;) {
    CWndImpl* impl = CWndImpl::FromHandle(h);
    if (!impl) break;
    if (impl->m_pWnd->PreTranslateMessage(pMsg)) return TRUE;
    h = (impl->m_dwStyle & WS_CHILD) ? impl->m_hWndParent : nullptr;
  }
  return g_pfnAppPreTranslate && g_pfnAppPreTranslate(pMsg);
}

// Unlike AfxSetWindowWidgets, this sets no window pointers, so the widget only routes its events
// to hWnd.
void AfxInstallEventForwarding(QWidget* w, HWND hWnd) {
  w->setProperty(kHwndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hWnd)));
  w->installEventFilter(Filter());
}

namespace {
AFX_PAINTERDCPROC g_pfnPainterDC = nullptr;
AFX_RELEASEDCPROC g_pfnReleaseDC = nullptr;
}  // namespace

void AfxSetPainterDCHooks(AFX_PAINTERDCPROC pfnCreate, AFX_RELEASEDCPROC pfnRelease) {
  g_pfnPainterDC = pfnCreate;
  g_pfnReleaseDC = pfnRelease;
}

HDC AfxCreatePainterDC(HWND hWnd) {
  AFX_PAINTCONTEXT* ctx = AfxGetPaintContext(hWnd);
  return ctx && g_pfnPainterDC ? g_pfnPainterDC(ctx) : nullptr;
}

void AfxReleasePainterDC(HDC hDC) {
  if (hDC && g_pfnReleaseDC) g_pfnReleaseDC(hDC);
}

// Walks the message map and each base map in turn, so a handler declared in a base class counts.
bool AfxHasHandler(CWnd* pWnd, UINT message) {
  for (const AFX_MSGMAP* map = pWnd->GetMessageMapOf(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    if (CCmdTarget::FindMessageEntry(map->lpEntries, message, 0, 0)) return true;
  }
  return false;
}

// Only windows whose message maps handle WM_ERASEBKGND, and only while a DC hook is set, get the
// message; the handler's nonzero result tells the caller the background is drawn.
bool AfxPaintBackgroundHook(HWND hWnd, QWidget* w, const QRect& rect) {
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  if (!pWnd || !g_pfnPainterDC || !AfxHasHandler(pWnd, WM_ERASEBKGND)) return false;
  CWndImpl* impl = pWnd->GetImpl();
  QPainter painter(w);
  AFX_PAINTCONTEXT ctx{&painter, w, RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, TRUE,
                       TRUE};
  AFX_PAINTCONTEXT* saved = impl->m_pPaint;
  impl->m_pPaint = &ctx;
  HDC hdc = g_pfnPainterDC(&ctx);
  LRESULT r = ::SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  // The DC is released before the context is restored, and the context is restored only if the
  // window survived the handler.
  if (g_pfnReleaseDC) g_pfnReleaseDC(hdc);
  if (CWndImpl* still = CWndImpl::FromHandle(hWnd)) still->m_pPaint = saved;
  return r != 0;
}

BOOL AfxGrabWindow(HWND hWnd, LPCSTR lpszPngPath) {
  QWidget* w = AfxWidgetFromHandle(hWnd);
  if (!w || !lpszPngPath) return FALSE;
  // An MDI child is grabbed with its sub-window frame.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = sub;
  // Posted events are handled first, so pending updates reach the widget before the grab.
  QCoreApplication::sendPostedEvents();
  return w->grab().save(QString::fromUtf8(lpszPngPath), "PNG");
}
