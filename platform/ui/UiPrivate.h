#pragma once
// Inside the UI layer only: the private side of CWnd and shared helpers.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/String.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/Wnd.h"

class QMouseEvent;
class QScrollBar;

// One window scroll bar (WS_HSCROLL / WS_VSCROLL).
struct CWndScrollBar {
  QPointer<QScrollBar> bar;
  int nMin = 0;
  int nMax = 100;
  int nPos = 0;
  UINT nPage = 0;
  bool bShown = false;
  bool bEnabled = true;
  // SIF_DISABLENOSCROLL was given: the bar stays, disabled, when it is not
  // needed.
  bool bKeepShown = false;
};

// The window's entry in the handle table and the state the platform keeps
// for it.
class CWndImpl : public CMessageTarget {
 public:
  explicit CWndImpl(CWnd* pWnd) : m_pWnd(pWnd) {}
  ~CWndImpl() override;
  LRESULT HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  static CWndImpl* FromHandle(HWND hWnd) { return dynamic_cast<CWndImpl*>(AfxGetMessageTarget(hWnd)); }
  QWidget* Outer() const { return m_outer.data(); }
  QWidget* Client() const { return m_client.data(); }
  bool HasWidget() const { return !m_outer.isNull(); }
  // Drops the widgets (hidden at once, deleted from the event loop).
  void ReleaseWidgets();

  CWnd* m_pWnd;
  CString m_strText;
  CString m_strClass;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  UINT m_nID = 0;
  HWND m_hWndParent = nullptr;   // parent of a child window
  HWND m_hWndOwner = nullptr;    // owner of a top-level window
  std::vector<HWND> m_children;  // creation order
  // The top-level windows made with this one, or a child of it, as their
  // owner; they go first when it is destroyed (SetOwner changes only where
  // messages go).
  std::vector<HWND> m_owned;
  HWND m_hWndOwnedBy = nullptr;  // the window whose m_owned lists this one
  RECT m_rect{0, 0, 0, 0};       // for windows without a widget
  bool m_bDestroying = false;
  bool m_bPendingDelete = false;
  MSG m_currentMsg{};
  QPointer<QWidget> m_outer;
  QPointer<QWidget> m_client;
  AFX_CLASSPROC m_pfnClassProc = nullptr;
  CWndScrollBar m_scroll[2];  // SB_HORZ, SB_VERT
  AFX_PAINTCONTEXT* m_pPaint = nullptr;
  HMENU m_hMenu = nullptr;  // a top-level window's menu
  int m_nRedrawOff = 0;
  SIZE m_lastSize{-1, -1};   // client size last reported with WM_SIZE
  RECT m_rcNormal{0, 0, 0, 0};  // restore position
  bool m_bInputDefault = false;
  CWnd* m_pPrevOwner = nullptr;
  HWND m_hWndMdiActive = nullptr;  // an MDI client's active child
  HWND m_hWndFocusOnShow = nullptr;  // an MDI child not shown yet: the window that asked for the focus
  QPointer<QWidget> m_focusWhileDisabled;  // a disabled top-level window: the control that had the keyboard
  HICON m_hIconBig = nullptr;
  HICON m_hIconSmall = nullptr;
  HFONT m_hFont = nullptr;
};

// The MDI child (not yet shown) whose sub-window holds w, or null. The focus
// asked for inside such a child waits until it is shown: given at once, the
// toolkit would show and activate the sub-window by itself.
HWND AfxHiddenMdiChildOf(QWidget* w);

// Whether the window's movable widget (a top-level window or an MDI child's
// sub-window) is maximized; also while the MDI client fits a maximized
// child to a new size, when the toolkit's own state says otherwise.
bool AfxIsMaximized(const QWidget* m);

// Whether a minimized MDI child's sub-window comes back maximized when it is
// restored: it was maximized when it was minimized.
bool AfxRestoresMaximized(const QWidget* m);
// Drops that: the window's next restore gives its normal size (a placement
// set by the program).
void AfxForgetRestoreMaximized(QWidget* m);

// Whether a press of the mouse on receiver must not give it the keyboard:
// the toolkit gives the keyboard to the widget a press lands on before the
// press arrives there, and with it the activation of an MDI child, which the
// caption box pressed may have to leave where it is.
bool AfxPressLeavesFocus(const QObject* receiver, const QMouseEvent& e);
// Whether a press of the mouse on receiver lands on a bar (a toolbar, its
// buttons, a status bar, a dialog bar's background) and must leave the
// keyboard where it is: bars never take it, nor buttons in them; only a
// field to type in on a bar takes it on a click.
bool AfxPressOnBar(const QObject* receiver);
// A press that leaves the keyboard where it is still activates the MDI
// child it lands in, as a press anywhere in a child does.
void AfxActivateChildPressed(const QObject* receiver);

// A press of the mouse on receiver, handed on by deliver. An MDI child that
// is not the active one beside a maximized one is activated by a press in
// it or on its maximize box at its size: maximized at once, as the toolkit
// does, it would move under the pointer, and the release would miss what
// was pressed. It is maximized once the button is released
// (AfxMouseReleased). A press on its caption or border, where no box can be
// missed, maximizes it at once.
bool AfxDeliverPress(QObject* receiver, const QMouseEvent& e, const std::function<bool()>& deliver);
// After a release of the mouse has been handled: the child activated by the
// press is maximized once the toolkit's double-click interval since the
// press has passed without another press (one in the child is held as the
// first was, so a double-click acts where its first press did), at once
// after a double-click, or once the popup menu it opened has closed.
void AfxMouseReleased();
// Whether a press, double-click or release of the mouse is the second click
// of a double-click on a caption whose first press maximized its child at
// once (the press, its double-click and its release are dropped): it would
// land on what the maximized child shows there.
bool AfxDropsSecondClick(const QMouseEvent& e);
// A press or double-click of the mouse arriving for receiver, before it is
// handed on: a press elsewhere ends that wait and goes to what lies under
// the pointer, the child left at its size under it.
void AfxMousePressed(QObject* receiver, const QEvent& e);
// After such a press elsewhere has been handled: the child, when it is still
// the active one, is maximized once that button is released.
void AfxMousePressHandled();
// Whether an event arriving while such a press is held tells that its
// release will never come (a modal window blocks ours, the program lost the
// pointer or the keyboard to another, a move or a press without the button):
// AfxMouseReleased then ends the press as the release would.
bool AfxReleaseLost(const QEvent& e);

// The active MDI child of an MDI frame, or null.
HWND AfxActiveMdiChildOf(HWND hFrame);

// After a modal loop over hOwner: the keyboard goes to the window active
// then. That is w, the owner's control that had it, unless another MDI child
// became active meanwhile (the dialog opened a window) or w lies in a child
// that is no longer the active one: then the active child takes it.
// hActiveBefore is the owner's active MDI child when the loop began.
void AfxRestoreFocusAfterModal(QWidget* w, HWND hOwner, HWND hActiveBefore);

// Where the keyboard is as a modal loop over hOwner begins: the owner's
// control that has it (none when it is outside the owner's window) and the
// owner's active MDI child.
struct AfxModalFocus {
  QPointer<QWidget> focus;
  HWND hActiveBefore = nullptr;
};
AfxModalFocus AfxNoteFocusBeforeModal(HWND hOwner);
// When the loop has ended: the owner is active again and the keyboard goes
// back as AfxRestoreFocusAfterModal says; left to the window manager, it may
// end nowhere.
void AfxReturnFocusAfterModal(HWND hOwner, const AfxModalFocus& note);

// The scroll code (SB_LINEUP...SB_THUMBTRACK) of a Qt scroll bar action, or
// -1 for none.
int AfxScrollCodeFromAction(int action);

// Counts wait-cursor requests: +1 begins, -1 ends, 0 shows it again.
void AfxWaitCursor(int nCode);

// Bytes that are valid UTF-8 are read as UTF-8, other bytes as Windows-1252;
// text from Qt goes back as UTF-8.
QString AfxUiText(const char* psz, int nLength = -1);
CString AfxUiTextBack(const QString& s);

// Shows or hides the window scroll bars and lays them out at the client
// widget's edges.
void AfxLayoutScrollBars(CWndImpl& impl);

// The client rectangle of a window: its client widget minus shown scroll bars.
RECT AfxClientRectOf(const CWndImpl& impl);

// Translates key and mouse events of the window's widgets into messages.
void AfxInstallEventForwarding(QWidget* w, HWND hWnd);

// Offers a message built from user input to PreTranslateMessage (the window,
// its parents, then the application). TRUE when it was taken.
BOOL AfxPreTranslateInput(MSG* pMsg);

// Hook set by the application object: its PreTranslateMessage.
void AfxSetAppPreTranslate(BOOL (*pfn)(MSG* pMsg));

// The keyboard modifiers (Qt::KeyboardModifiers) of the key event being
// turned into messages, or -1 outside one. GetKeyState answers them, as the
// platform answers the keyboard's state when the message was made.
int AfxInputModifiers();
