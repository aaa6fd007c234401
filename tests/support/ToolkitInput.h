#pragma once
// The user's keys and clicks as the window system hands them to the
// toolkit: its own key and mouse events, sent through the application to
// the real widgets (not a seam of the UI layer), in the order a window
// manager delivers them. Programs that use it link wendaro_test_window.

#include <string>

#include "platform/core/WinTypes.h"

class CWnd;

namespace testsupport {

// One key with its modifiers, in the toolkit's portable form ("Ctrl+V",
// "Shift+Ins", "Alt+Backspace", "Return", "x"), offered to the toolkit's
// shortcuts first, as the window system's keys are, then pressed and
// released on the widget that has the keyboard focus; the text it carries is
// what the window system gives such a key (a control character with Ctrl).
// False when no widget has the focus or the form names no single key.
bool PressKeys(const std::string& keys);

// Text typed a character at a time (letters, digits, blanks, punctuation,
// and characters beyond ASCII in UTF-8 as a keyboard layout gives them)
// where the focus is; false as for PressKeys.
bool TypeText(const std::string& text);

// A left click in the middle of a window's client area; false when it has
// no widget or is not shown.
bool ClickInto(CWnd& wnd);
// The same at a point of the window's client area (client coordinates).
bool ClickAt(CWnd& wnd, int x, int y);

// The same in a window that may not be active, as a window manager that
// gives the focus on a click delivers it: first it activates the window,
// then the press and the release arrive.
bool ClickIntoActivating(CWnd& wnd);

// The wheel turned by notches (positive: up, away from the user) with the
// pointer in the middle of a window's client area: to the widget under the
// pointer, which passes a turn it cannot use on to its parents, as the
// window system's own turn goes. False when the window has no widget or is
// not shown.
bool TurnWheel(CWnd& wnd, int nNotches);

// A left click on a row of a list box (a LISTBOX control) whose window is
// not active, as a window manager that gives the focus on a click delivers
// it: first it activates the window, then the press and the release
// arrive. False when the window is no list box or has no such row.
bool ClickListRowActivating(CWnd& list, int nRow);

// A click on a box of an MDI child's caption: in the menu bar's corners
// while the child is maximized, else in its title bar (a minimized child's
// Restore box among them; Menu is the window-menu box at its left end;
// Maximize only in its title bar).
// False when the window is no MDI child or the box is not shown.
enum class CaptionBox { Minimize, Maximize, Restore, Close, Menu };
bool ClickCaptionBox(CWnd& child, CaptionBox box);

// The left button pressed and held, in the middle of a window's client area
// or on an MDI child's caption (on its title, away from its boxes); false
// when there is no such place shown. MoveHeld then moves the pointer by dx,
// dy from where it was pressed and ReleaseHeld lets the button go there,
// both to the widget pressed, which holds the pointer while the button is
// down.
bool PressInto(CWnd& wnd);
// The same at a point of the window's client area (client coordinates).
bool PressAt(CWnd& wnd, int x, int y);
bool PressCaption(CWnd& child);
void MoveHeld(int dx, int dy);
void ReleaseHeld();

// A click on the button of command nID in a frame's toolbar. False when the
// frame has no toolbar shown with such a button.
bool ClickToolbarButton(CWnd& frame, UINT nID);

// The left button clicked, or double-clicked, on a row of a tree/list
// control (a CNodeCtrl or a CPCTreeView), as the mouse sends it. FALSE when
// the window is no such control or has no such row.
bool ClickTreeRow(CWnd& tree, int nRow, bool bDouble = false);
// A left double-click on a row of a tree/list control or a list box in a
// window that may not be active, as the window system delivers it with the
// pointer held still: the top-level window activated first, then the
// press and the release, the events that come between two clicks, and the
// second press and its release, each handed to the toolkit at its window,
// which sends it to the widget under the pointer at that moment (should the
// first click move the windows, the second lands on what lies there now)
// and tells the double-click by the events' times. The point pressed is
// one of the row that no other window covers. bSoon: the first press comes
// within the double-click interval of the click before it. False when the
// window is no such control, has no such row, or no point of the row lies
// on top.
bool DoubleClickRowActivating(CWnd& ctrl, int nRow, bool bSoon = false);
// The same with one click.
bool ClickRowActivating(CWnd& ctrl, int nRow);
// The same click with Ctrl held, then within the double-click interval a
// click without it: the toolkit makes the second press a double-click.
bool CtrlClickThenClickRow(CWnd& ctrl, int nRow);
// The same double-click on a loaded machine: the second click is waiting in
// the program's queue when the double-click interval after the first runs
// out on the program's clock (AfxSimulateDoubleClickTimeOut); it is taken
// in afterwards, by the toolkit a double-click all the same.
bool DoubleClickRowPastTimeOut(CWnd& ctrl, int nRow);

// The same double-click on the middle of an MDI child's title (its caption
// at its own size, away from its boxes).
bool DoubleClickCaption(CWnd& child);

// The same click with Ctrl held: the row joins the selection, or leaves it.
bool CtrlClickTreeRow(CWnd& tree, int nRow);
// The same with Shift held: the rows from the caret's to this one selected.
bool ShiftClickTreeRow(CWnd& tree, int nRow);

}  // namespace testsupport
