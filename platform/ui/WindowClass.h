#pragma once
// Window classes that programs register by name (RegisterClass) and then
// create windows of with CWnd::CreateEx. The class gives every window made
// with its name:
// - its cursor, shown over the client area when WM_SETCURSOR reaches the
//   default processing (no cursor: the window sets its own);
// - its background brush, painted by the default WM_ERASEBKGND (a brush
//   handle or a system colour index plus one, as (HBRUSH)(COLOR_WINDOW + 1);
//   none: the widget's own background);
// - its icon, shown by top-level and MDI windows until the window is given
//   one of its own (SetIcon);
// - its styles: without CS_DBLCLKS a second click arrives as a second button
//   press instead of a double click; with CS_HREDRAW or CS_VREDRAW a resized
//   window repaints whole, without either only the newly exposed part.
//   CS_BYTEALIGNCLIENT, CS_BYTEALIGNWINDOW and the others are accepted and
//   change nothing.
//
// Windows are window objects (CWnd) whose own WindowProc answers their
// messages, so lpfnWndProc is not called: it is DefWindowProc or null.
// Menu names and the extra class and window bytes are kept and unused.
// Left out: class atoms as names (MAKEINTATOM), per-instance classes (the
// instance is ignored), SetClassLong and the GetClass... queries.

#include "platform/core/WinTypes.h"
#include "platform/ui/Wnd.h"

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

typedef WORD ATOM;
typedef LRESULT (*WNDPROC)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// The default processing of a window's messages: the window object's
// DefWindowProc; 0 for a handle that is not a window.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class under its name (compared without regard to case).
// Returns a nonzero atom; 0 when the name is empty, already registered (by
// this function or as one of the layer's own classes, "Edit", "Button"...)
// or the procedure is neither DefWindowProc nor null.
ATOM RegisterClass(const WNDCLASS* lpWndClass);
// Removes a class registered with RegisterClass; windows made from it keep
// what it gave them. FALSE when no such class is registered.
BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
// Fills *lpWndClass with the registered class (its name as registered);
// FALSE, *lpWndClass untouched, when there is none.
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS* lpWndClass);
