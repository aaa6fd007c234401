#pragma once
// Tooltips (window class "tooltips_class32") and the thread keyboard hook.
//
// A tooltip control is a hidden window that holds tools: a whole window
// (TTF_IDISHWND, the id is the window) or a rectangle of a window's client
// area (an id of the caller's choosing). While the control is active, a
// mouse resting over a tool shows its text; a tool whose text is
// LPSTR_TEXTCALLBACK asks the tool's window with TTN_NEEDTEXT. The mouse is
// watched by the layer, so TTM_RELAYEVENT has nothing left to do.
//
// The keyboard hook (WH_KEYBOARD) sees every key of the program's windows
// before they do; a procedure that returns non-zero swallows the key. Hooks
// chain: the newest is called first and passes on with CallNextHookEx.

#include "platform/ui/DialogStyles.h"
#include "platform/ui/Wnd.h"

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOL (WM_USER + 4)
#define TTM_DELTOOL (WM_USER + 5)
#define TTM_NEWTOOLRECT (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFO (WM_USER + 8)
#define TTM_SETTOOLINFO (WM_USER + 9)
#define TTM_HITTEST (WM_USER + 10)
#define TTM_GETTEXT (WM_USER + 11)
#define TTM_UPDATETIPTEXT (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_WINDOWFROMPOINT (WM_USER + 16)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_POP (WM_USER + 28)

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTN_FIRST (0U - 520U)
#define TTN_NEEDTEXT (TTN_FIRST - 0)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

#ifndef LPSTR_TEXTCALLBACK
#define LPSTR_TEXTCALLBACK ((LPSTR)-1L)
#endif

struct TOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};
typedef TOOLINFO* LPTOOLINFO;

struct TTHITTESTINFO {
  HWND hwnd;
  POINT pt;
  TOOLINFO ti;
};

// What TTN_NEEDTEXT asks the tool's window to fill: a text pointer, the
// text itself in szText, or a string id in lpszText with hinst set.
struct NMTTDISPINFO {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFO TOOLTIPTEXT;
typedef NMTTDISPINFO* LPNMTTDISPINFO;

class CToolTipCtrl : public CWnd {
 public:
  CToolTipCtrl() = default;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

  void Activate(BOOL bActivate) { Send(TTM_ACTIVATE, bActivate); }
  // The whole of pWnd (without a rectangle and an id), or a rectangle of
  // pWnd's client area with the id nIDTool.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  BOOL GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void SetToolInfo(LPTOOLINFO lpToolInfo) { Send(TTM_SETTOOLINFO, 0, reinterpret_cast<LPARAM>(lpToolInfo)); }
  BOOL HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;
  int GetToolCount() const { return static_cast<int>(Send(TTM_GETTOOLCOUNT)); }
  void RelayEvent(LPMSG lpMsg) { Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
  void SetDelayTime(UINT nDelay) { Send(TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay); }
  void SetDelayTime(DWORD dwDuration, int iTime) { Send(TTM_SETDELAYTIME, dwDuration, iTime); }
  int SetMaxTipWidth(int iWidth) { return static_cast<int>(Send(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
  void Pop() { Send(TTM_POP); }

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }

 private:
  void FillInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// The thread keyboard hook.
#define WH_KEYBOARD 2
#define HC_ACTION 0
#define HC_NOREMOVE 3

struct HHOOK__;
typedef HHOOK__* HHOOK;
// wParam is the virtual key; lParam bit 31 is set when the key goes up.
typedef LRESULT (*HOOKPROC)(int nCode, WPARAM wParam, LPARAM lParam);

// Installs a hook for the calling thread (dwThreadId is accepted and the
// module ignored). Only WH_KEYBOARD is offered; null for any other kind.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE hMod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();

// Passes a key to the installed hooks as a key of the program would be;
// TRUE when one swallowed it. For tests.
BOOL AfxCallKeyboardHooks(WPARAM vk, LPARAM lParam);
