#pragma once
// The thread's message queue over the Qt event loop.
//
// Window handles name message targets: objects with a window procedure,
// registered in a handle table. PostMessage queues a message; queued messages
// are delivered from the Qt event loop in the order they were posted.
// SendMessage calls the target at once. Timers are Qt timers that queue
// WM_TIMER. When the queue drains in the main loop, the idle handler runs
// with an increasing count for as long as it returns TRUE. Nested loops run
// the Qt event loop locally and leave a quit request for the outer loop.
//
// Everything here runs on the thread that created the QCoreApplication
// (AfxInitCoreApp or the application object).

#include <functional>

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

// Message numbers, with the platform's values.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_WININICHANGE 0x001A
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_MDIREFRESHMENU 0x0234
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_USER 0x0400
#define WM_APP 0x8000

// The window handle whose windows are hidden message targets without a
// widget (the "parent" of a message-only window).
#define HWND_MESSAGE ((HWND)(intptr_t)-3)

// PeekMessage options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

typedef void (*TIMERPROC)(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

// A receiver of window messages. The platform's window classes implement
// it; a handle names one registered target.
class CMessageTarget {
 public:
  virtual ~CMessageTarget() = default;
  virtual LRESULT HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Registers a target and returns its new handle. Handles are never reused and
// fit in 32 bits (they are stored as DWORD values).
HWND AfxAllocWindowHandle(CMessageTarget* pTarget);
// Invalidates the handle: its queued messages and timers are dropped and
// later posts fail. A handler of the target that is running finishes.
void AfxFreeWindowHandle(HWND hWnd);
// The target of a live handle, or null.
CMessageTarget* AfxGetMessageTarget(HWND hWnd);
BOOL IsWindow(HWND hWnd);

// Runs fn once every handler of pTarget that is running has returned; at
// once, returning FALSE, when none is running. Deletion of a window from
// inside its own handler goes through here.
BOOL AfxDeferWhileHandling(CMessageTarget* pTarget, std::function<void()> fn);
// TRUE while a handler of pTarget is on the stack.
BOOL AfxIsHandling(CMessageTarget* pTarget);

// Counts as a running handler of pTarget for its lifetime, so that work
// deferred with AfxDeferWhileHandling waits until the scope ends.
class CHandlerScope {
 public:
  explicit CHandlerScope(CMessageTarget* pTarget);
  ~CHandlerScope();
  CHandlerScope(const CHandlerScope&) = delete;
  CHandlerScope& operator=(const CHandlerScope&) = delete;
};

// Queues a message. FALSE for a handle that is not a window (a null handle
// posts to the thread, as PostThreadMessage does: it is seen by
// PeekMessage/GetMessage and otherwise dropped).
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Calls the target's window procedure now; 0 for a dead handle.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Asks the main loop to end with nExitCode. Nested loops end too and leave the
// request for the loop outside them.
void PostQuitMessage(int nExitCode);

// The platform's queue functions. PeekMessage does not wait; with PM_REMOVE
// it takes the message, including WM_QUIT (then the quit request is consumed,
// as on the platform). GetMessage waits and returns FALSE for WM_QUIT.
// Messages for hWnd only when hWnd is not null; filters are inclusive (0, 0
// takes everything).
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
DWORD GetMessageTime();
DWORD GetMessagePos();

// A timer on a window queues WM_TIMER (wParam = the id, lParam = the
// callback) every uElapse milliseconds, at most one waiting at a time. A
// callback, when given, is called instead of the window procedure. With a
// null window a new id is returned. Setting an existing id restarts it.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// Stops the timer and drops its waiting WM_TIMER.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// A message number in 0xC000..0xFFFF, the same for the same name
// (case-insensitive) for the life of the process; 0 for an empty name.
UINT RegisterWindowMessage(LPCSTR lpString);

// The idle handler (the application's OnIdle): called with 0, 1, 2, ... when
// the queue has drained in the main loop, for as long as it returns TRUE. Any
// message or user input starts the count again at 0. Not called while a
// nested loop runs. Pass an empty function to remove it.
void AfxSetIdleHandler(std::function<BOOL(LONG lCount)> fn);

// Called with each queued message before it is dispatched; TRUE means it was
// handled (the framework's PreTranslateMessage). One hook per process.
void AfxSetPreTranslateHook(std::function<BOOL(MSG* pMsg)> fn);

// Runs the main loop until a quit request; returns its exit code. A quit
// request made before the call ends it at once.
int AfxRunMessageLoop();

// Waits for the next event and handles it (and whatever else is ready).
// Returns FALSE, keeping the request, when a quit request is pending.
BOOL AfxPumpMessage();

// Handles the messages and events that are waiting, without waiting for
// more. Returns FALSE, keeping the request, when a quit request is pending.
BOOL AfxPumpWaitingMessages();

// Handles events until fnContinue returns false (checked before each wait)
// or a quit request arrives. Returns FALSE when a quit ended it; the request
// stays for the outer loop.
BOOL AfxRunNestedLoop(const std::function<bool()>& fnContinue);

// TRUE while a message box or a modal dialog waits for the user (each runs
// inside a CModalScope), or a toolkit dialog runs a loop of its own: work
// that must not come over them (the program's own exit) waits until they
// have returned.
BOOL AfxIsModalRunning();

// Counts as a modal run for its lifetime (AfxIsModalRunning).
class CModalScope {
 public:
  CModalScope();
  ~CModalScope();
  CModalScope(const CModalScope&) = delete;
  CModalScope& operator=(const CModalScope&) = delete;
};

// A pending quit request and its exit code.
BOOL AfxIsQuitPending();
int AfxGetQuitCode();

// The message being handled (posted, dispatched or sent), or the last one.
const MSG* AfxGetCurrentMessage();
