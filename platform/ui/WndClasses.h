#pragma once
// Inside the UI layer only: widgets behind windows, and the steps of window
// creation and destruction that involve them.

#include <QCursor>
#include <QMainWindow>
#include <QPainter>
#include <QWidget>

#include "platform/ui/UiPrivate.h"

// TRUE when the process runs a QApplication (widgets can exist).
bool AfxHaveWidgets();

// Lets the controls of the MDI child that has the keyboard answer their
// mnemonics before the frame's menu bar and bars do (Mnemonics.cpp).
void AfxInstallMnemonicFilter();

// Makes the widgets of a window being created, by its class name.
void AfxCreateWindowWidgets(CWnd* pWnd, const CREATESTRUCT& cs);

// Shows the window's text as its title when it is a top-level or MDI window.
void AfxShowWindowTitle(CWndImpl& impl);

// Gives the window's widgets the font of impl.m_hFont (the application's
// font for none); repaints when bRedraw.
void AfxApplyWindowFont(CWndImpl& impl, bool bRedraw);

// A combo box is as high as its selection field, whatever height it is
// given: a height given when it is made or moved is that of the field with
// its open list, which then shows as many rows as fit below the field (at
// least one). Changes g to the field's height for a combo box's widget;
// other widgets are left alone.
void AfxFitComboGeometry(QWidget* w, QRect& g);

// Sets the class cursor (the arrow) on a plain window's widget.
void AfxSetClassCursor(CWndImpl& impl);

// Classes registered by programs (WindowClass.h). A window whose class name
// is one of them gets its cursor, redraw style and icon when its widgets are
// made (AfxApplyRegisteredClass); the others answer for the window's class,
// false when it has no registered class or the class gives nothing.
bool AfxIsLayerWindowClass(const char* lpszClassName);
void AfxApplyRegisteredClass(CWndImpl& impl);
bool AfxClassCursor(const CWndImpl& impl, QCursor* pCursor);
// True unless the window's registered class lacks CS_DBLCLKS.
bool AfxClassTakesDoubleClicks(const CWndImpl& impl);
bool AfxPaintClassBackground(const CWndImpl& impl, QPainter& painter, const QRect& rect);

// Calls a window-message handler of a given shape; FALSE for an unknown shape.
BOOL AfxDispatchWindowMessage(CWnd* pWnd, UINT_PTR nSig, AFX_PMSG pfn, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* pResult);

// Called from WM_NCDESTROY: the application forgets its main window (and
// ends the main loop) when this was it.
void AfxOnWindowGone(CWnd* pWnd);

// Gives a WM_DRAWITEM back to the control it concerns; TRUE when it drew.
BOOL AfxReflectDrawItem(CWnd* pCtrl, LPDRAWITEMSTRUCT lpDrawItemStruct);

// The plain widget of a window: paints through WM_PAINT and hosts the
// window scroll bars.
class CWndWidget : public QWidget {
 public:
  CWndWidget(QWidget* parent, Qt::WindowFlags flags = {});
  HWND m_hWnd = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
};

// The widget of a top-level frame: a main window whose central widget is
// the frame's client area.
class CFrameMainWindow : public QMainWindow {
 public:
  explicit CFrameMainWindow(QWidget* parent);
  HWND m_hWnd = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;
};

// Sends WM_SIZE when the client size differs from the last one sent.
void AfxSendSizeIfChanged(CWndImpl& impl);

// Remembers the outer widget's geometry while the window is neither
// maximized nor minimized (the restore position of its placement).
void AfxNoteNormalGeometry(CWndImpl& impl);

// Where a maximized top-level window belongs when nothing placed it there
// (no window manager): the free area of the screen less the frame that
// frame (outer) and inner (client) geometry show. False when the window
// already covers the area.
bool AfxMaximizedGeometry(const QRect& frame, const QRect& inner, const QRect& avail, QRect* pTarget);

// The widget whose cursor ::SetCursor sets while WM_SETCURSOR runs.
QWidget* AfxCursorTarget();

// The window whose typed characters (WM_CHAR from a key event) are being
// delivered now, or null: a control leaves those to its widget, and types
// itself only the characters sent to it by a program.
HWND AfxTypingWindow();

// Makes the mouse buttons and moves over w (a scroll area's viewport
// inside window hWnd) arrive as the window's mouse messages, with
// WM_SETCURSOR first; classCursor is the shape the window's default
// WM_SETCURSOR restores there. Points are w's own coordinates, or with
// bClientPoints the window's client widget's (a list's header above the
// rows counts).
void AfxForwardMouseFrom(QWidget* w, HWND hWnd, Qt::CursorShape classCursor, bool bClientPoints = false);

// Paints a widget's background through the window's WM_ERASEBKGND handler
// when it has one (and the drawing library is present). TRUE when painted.
bool AfxPaintBackgroundHook(HWND hWnd, QWidget* w, const QRect& rect);

// Whether the window's message map (or a base class's) has an entry for it.
bool AfxHasHandler(CWnd* pWnd, UINT message);

// Runs WM_PAINT (or the class's own painting) with a paint context open on
// widget w for window hWnd.
void AfxPaintWindow(HWND hWnd, QWidget* w, const QRect& rect, UINT message);
