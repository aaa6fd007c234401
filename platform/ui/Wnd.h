#pragma once
// CWnd: a window object. Every window has a handle (m_hWnd) in the message
// queue's table and receives messages through WindowProc, which looks them
// up in the message map (OnWndMsg) and otherwise calls DefWindowProc.
//
// A window created with the parent HWND_MESSAGE, or while the process has
// no GUI application, is a hidden message target without a widget (socket
// clients, notifiers); other windows get a Qt widget behind the object.
//
// Deleting a window object from inside one of its own handlers is deferred
// until that handler has returned: the window stops receiving messages at
// once and is destroyed and freed afterwards.

#include <memory>
#include <new>

#include "platform/core/Geometry.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/String.h"
#include "platform/ui/CmdTarget.h"

struct HMENU__;
typedef HMENU__* HMENU;
struct HDC__;
typedef HDC__* HDC;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HFONT__;
typedef HFONT__* HFONT;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HDROP__;
typedef HDROP__* HDROP;

class CCreateContext;
class CDC;
class CFont;
class CFrameWnd;
class CMenu;
class CScrollBar;
class CWndImpl;

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define CW_USEDEFAULT ((int)0x80000000)

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

// WM_SIZE types.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Key and mouse-button state in mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MK_ALT 0x0020

// Scroll bars and scroll codes.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;

// SetWindowPos.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SETCURSOR hit-test codes.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// System commands.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// Owner-drawn items.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// The framework's single control-colour message; every WM_CTLCOLOR* message
// reaches an ON_WM_CTLCOLOR handler.
#define WM_CTLCOLOR 0x0019

// WM_CTLCOLOR kinds.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Window placement flags.
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
typedef WINDOWPLACEMENT* LPWINDOWPLACEMENT;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  UINT_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  UINT_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  HWND m_hWnd = nullptr;

  CWnd();
  ~CWnd() override;

  // `delete` on a window object goes through here: see the file comment.
  void operator delete(CWnd* p, std::destroying_delete_t);
  void operator delete(void* p);
  void* operator new(std::size_t n);
  // TRUE once the object was deleted from inside one of its own handlers: it
  // takes no more messages and is freed when that handler returns. Code that
  // runs on after sending a notification checks it before touching anything.
  BOOL IsDeletePending() const;

  // Creation. The class name picks the window's kind (a control class such
  // as "EDIT", or a plain window for null and unknown names). A window whose
  // parent is HWND_MESSAGE, a child without a parent, and any window while
  // the process has no GUI application are message-only: no widget. FALSE
  // when PreCreateWindow or OnCreate refuses; then no handle exists.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                        int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                        LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  // Adds WS_CHILD, as the framework does.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  // Sends WM_DESTROY, destroys the children, then sends WM_NCDESTROY, whose
  // handler detaches the handle and calls PostNcDestroy.
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Called last, after the handle is gone. Classes that own themselves
  // (frames, views) delete themselves here.
  virtual void PostNcDestroy();
  // Takes over an existing window: its messages come to this object, and
  // Default() gives them to the window's own class. The previous object is
  // left without a handle.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();
  BOOL Attach(HWND hWndNew) { return SubclassWindow(hWndNew); }
  HWND Detach() { return UnsubclassWindow(); }

  // Message handling.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // A control's own handling of a WM_COMMAND notification it sent its
  // parent (the ON_CONTROL_REFLECT entries of its map), before the parent
  // sees it. TRUE when the parent must not see it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Routes WM_COMMAND to the map; the frame classes extend the routing.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // Lays out control bars (WM_SIZEPARENT) and gives the rest of the client
  // area to the child nIDLeftOver.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = 0,
                      LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);
  // DefWindowProc with the message being handled.
  LRESULT Default();
  static const MSG* GetCurrentMessage();

  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // Handles and objects.
  HWND GetSafeHwnd() const;
  operator HWND() const { return m_hWnd; }
  // The window object of a handle, or null when the handle names no window.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Text, style, ids.
  void SetWindowText(LPCTSTR lpszString);
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;

  // Family.
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd);
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  // The child with control id nID, or null.
  CWnd* GetDlgItem(int nID) const;
  void GetDlgItem(int nID, HWND* phWnd) const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetTopWindow() const;
  CWnd* GetNextWindow(UINT nFlag = 2) const;
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  BOOL IsChild(const CWnd* pWnd) const;
  // Sends the message to every child, and with bDeep to their children.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;

  // State and placement. Window rectangles are in screen coordinates; a
  // child's MoveWindow/SetWindowPos take its parent's client coordinates.
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  void BringWindowToTop();
  BOOL SetForegroundWindow();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  static CWnd* WindowFromPoint(POINT point);
  CWnd* ChildWindowFromPoint(POINT point) const;
  void CenterWindow(CWnd* pAlternateOwner = nullptr);

  // Painting.
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void SetRedraw(BOOL bRedraw = TRUE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

  // Focus, capture, input.
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // Window scroll bars (WS_HSCROLL, WS_VSCROLL).
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
  int GetScrollLimit(int nBar) const;
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);
  void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
  virtual CScrollBar* GetScrollBarCtrl(int nBar) const;

  // Menus of top-level windows.
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar();
  CMenu* GetSystemMenu(BOOL bRevert) const;

  // The framework's idle-time command update of a window's bars and
  // children (WM_IDLEUPDATECMDUI).
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

  // Default handlers of the map entries of ON_WM_*.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnWinIniChange(LPCTSTR lpszSection);
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg void OnCancelMode();
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnNcPaint();
  afx_msg UINT OnGetDlgCode();

  CWndImpl* GetImpl() const { return m_pImpl; }
  // The window's message target, for a CHandlerScope around work that may
  // delete the window and must finish first.
  CMessageTarget* GetMessageTarget() const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

  // A second object for a window that another object owns (a view that is
  // a control, seen as that control): it shares the window's handle and
  // state, receives none of its messages and never destroys it.
  // AfxShareWindow points it at the window.
  struct CAliasTag {};
  explicit CWnd(CAliasTag);
  friend void AfxShareWindow(CWnd& alias, const CWnd& window);

 private:
  friend class CWndImpl;
  std::unique_ptr<CWndImpl> m_pOwnImpl;  // null in an alias
  CWndImpl* m_pImpl;
};

void AfxShareWindow(CWnd& alias, const CWnd& window);

// Counts as a running handler of the window for its lifetime (a
// CHandlerScope for a CWnd): code outside the window's handlers that runs a
// nested loop keeps the window object while it looks at IsDeletePending.
class CWndHandlerScope : public CHandlerScope {
 public:
  explicit CWndHandlerScope(CWnd* pWnd);
};

// The framework's private messages.
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E
// What WM_SIZEPARENT carries: the space left for the next bar and the pane.
struct AFX_SIZEPARENTPARAMS {
  void* hDWP;
  RECT rect;
  SIZE sizeTotal;
  BOOL bStretch;
};
#define AFX_REPOS_DEFAULT 0
#define AFX_REPOS_QUERY 1
#define AFX_REPOS_EXTRA 2

// Notifications given back to the control they concern (owner drawing,
// WM_COMMAND notifications). A plain reflected handler keeps the
// notification from the parent; an _EX one returns FALSE to pass it on.
#define WM_REFLECT_BASE 0xBC00
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  {WM_REFLECT_BASE + WM_COMMAND,                   \
   (WORD)(wNotifyCode),                            \
   0,                                              \
   0,                                              \
   AfxSig_vv,                                      \
   AfxToPmsg(static_cast<void (CCmdTarget::*)()>(&ThisClass::memberFxn))},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  {WM_REFLECT_BASE + WM_COMMAND,                      \
   (WORD)(wNotifyCode),                               \
   0,                                                 \
   0,                                                 \
   AfxSig_bv,                                         \
   AfxToPmsg(static_cast<BOOL (CCmdTarget::*)()>(&ThisClass::memberFxn))},

// The platform's window functions, on handles.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL DestroyWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCSTR lpString);
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, LPCRECT lpRect);
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, LPCRECT lprcUpdate, void* hrgnUpdate, UINT flags);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hWnd);
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
HWND WindowFromPoint(POINT point);
HWND GetDesktopWindow();
BOOL GetCursorPos(LPPOINT lpPoint);
// The state of a virtual key: the high bit set while it is down, the low bit
// for a toggled key (caps lock).
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
// Test seam: a key pressed and released on hWnd as the keyboard delivers it
// (the pre-translate walk, WM_KEYDOWN, WM_CHAR for each byte of pszText,
// WM_KEYUP), with Shift and Control (MK_SHIFT, MK_CONTROL in nModifiers)
// held as far as GetKeyState can tell, and Alt (MK_ALT). FALSE when hWnd
// has no widget or the key is not one it knows (letters, digits, F keys,
// arrows, editing keys).
BOOL AfxSimulateKey(HWND hWnd, UINT nVirtKey, UINT nModifiers, LPCSTR pszText);
// Test seam: a left click at pt (client coordinates) of hWnd as the mouse
// delivers it: the part of the window there takes the keyboard as a click
// gives it, then the press and the release arrive. FALSE when hWnd has no
// widget.
BOOL AfxSimulateClick(HWND hWnd, POINT pt);
// Test seam: the mouse wheel turned by nDelta (120 a notch, positive away
// from the user) with the pointer at pt (client coordinates) of hWnd, as the
// wheel delivers it: a part that takes the keyboard on a wheel takes it,
// then the part there gets the turn. FALSE when hWnd has no widget.
BOOL AfxSimulateWheel(HWND hWnd, POINT pt, int nDelta);
// Test seam: the desktop's colours or theme change as far as the program can
// tell: the application palette changes, so every top-level window gets
// WM_SYSCOLORCHANGE and WM_SETTINGCHANGE (WM_WININICHANGE), which frames
// pass on to their descendants.
void AfxSimulateDesktopChange();
int GetScrollPos(HWND hWnd, int nBar);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
UINT GetDoubleClickTime();

// GetWindow commands.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// Window-message entries of a message map. A handler of a registered message
// names the variable that holds its number.
#define ON_MESSAGE(message, memberFxn) \
  {(UINT)(message),                    \
   0,                                  \
   0,                                  \
   0,                                  \
   AfxSig_lwl,                         \
   AfxToPmsg(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000,                                                 \
   0,                                                      \
   0,                                                      \
   0,                                                      \
   (UINT_PTR)(UINT*)(&nMessageVariable),                   \
   AfxToPmsg(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},
#define ON_WM_CREATE()      \
  {WM_CREATE, 0,         0, \
   0,         AfxSig_is, AfxToPmsg(static_cast<int (CWnd::*)(LPCREATESTRUCT)>(&ThisClass::OnCreate))},
#define ON_WM_DESTROY() \
  {WM_DESTROY, 0, 0, 0, AfxSig_vv, AfxToPmsg(static_cast<void (CWnd::*)()>(&ThisClass::OnDestroy))},
#define ON_WM_NCDESTROY() \
  {WM_NCDESTROY, 0, 0, 0, AfxSig_vv, AfxToPmsg(static_cast<void (CWnd::*)()>(&ThisClass::OnNcDestroy))},
#define ON_WM_CLOSE() \
  {WM_CLOSE, 0, 0, 0, AfxSig_vv, AfxToPmsg(static_cast<void (CWnd::*)()>(&ThisClass::OnClose))},
#define ON_WM_TIMER() \
  {WM_TIMER, 0, 0, 0, AfxSig_vp, AfxToPmsg(static_cast<void (CWnd::*)(UINT_PTR)>(&ThisClass::OnTimer))},
#define ON_WM_SIZE() \
  {WM_SIZE, 0, 0, 0, AfxSig_vwii, AfxToPmsg(static_cast<void (CWnd::*)(UINT, int, int)>(&ThisClass::OnSize))},
#define ON_WM_MOVE() \
  {WM_MOVE, 0, 0, 0, AfxSig_vii, AfxToPmsg(static_cast<void (CWnd::*)(int, int)>(&ThisClass::OnMove))},
#define ON_WM_PAINT() \
  {WM_PAINT, 0, 0, 0, AfxSig_vv, AfxToPmsg(static_cast<void (CWnd::*)()>(&ThisClass::OnPaint))},
#define ON_WM_ERASEBKGND() \
  {WM_ERASEBKGND, 0, 0, 0, AfxSig_bD, AfxToPmsg(static_cast<BOOL (CWnd::*)(CDC*)>(&ThisClass::OnEraseBkgnd))},
#define ON_WM_CHAR()        \
  {WM_CHAR, 0,           0, \
   0,       AfxSig_vwww, AfxToPmsg(static_cast<void (CWnd::*)(UINT, UINT, UINT)>(&ThisClass::OnChar))},
#define ON_WM_KEYDOWN() \
  {                     \
      WM_KEYDOWN,  0,   \
      0,           0,   \
      AfxSig_vwww, AfxToPmsg(static_cast<void (CWnd::*)(UINT, UINT, UINT)>(&ThisClass::OnKeyDown))},
#define ON_WM_KEYUP()        \
  {WM_KEYUP, 0,           0, \
   0,        AfxSig_vwww, AfxToPmsg(static_cast<void (CWnd::*)(UINT, UINT, UINT)>(&ThisClass::OnKeyUp))},
#define ON_WM_SYSKEYDOWN() \
  {WM_SYSKEYDOWN,          \
   0,                      \
   0,                      \
   0,                      \
   AfxSig_vwww,            \
   AfxToPmsg(static_cast<void (CWnd::*)(UINT, UINT, UINT)>(&ThisClass::OnSysKeyDown))},
#define AFX_MOUSE_ENTRY(msg, fn) \
  {msg, 0, 0, 0, AfxSig_vwp, AfxToPmsg(static_cast<void (CWnd::*)(UINT, CPoint)>(&ThisClass::fn))},
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEWHEEL() \
  {WM_MOUSEWHEEL,          \
   0,                      \
   0,                      \
   0,                      \
   AfxSig_bwsp,            \
   AfxToPmsg(static_cast<BOOL (CWnd::*)(UINT, short, CPoint)>(&ThisClass::OnMouseWheel))},
#define ON_WM_SETFOCUS() \
  {WM_SETFOCUS, 0, 0, 0, AfxSig_vW, AfxToPmsg(static_cast<void (CWnd::*)(CWnd*)>(&ThisClass::OnSetFocus))},
#define ON_WM_KILLFOCUS() \
  {WM_KILLFOCUS, 0, 0, 0, AfxSig_vW, AfxToPmsg(static_cast<void (CWnd::*)(CWnd*)>(&ThisClass::OnKillFocus))},
#define ON_WM_ACTIVATE() \
  {WM_ACTIVATE, 0,       \
   0,           0,       \
   AfxSig_vwWb, AfxToPmsg(static_cast<void (CWnd::*)(UINT, CWnd*, BOOL)>(&ThisClass::OnActivate))},
#define ON_WM_DRAWITEM() \
  {WM_DRAWITEM,          \
   0,                    \
   0,                    \
   0,                    \
   AfxSig_vOWNER,        \
   AfxToPmsg(static_cast<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(&ThisClass::OnDrawItem))},
#define ON_WM_MEASUREITEM() \
  {WM_MEASUREITEM,          \
   0,                       \
   0,                       \
   0,                       \
   AfxSig_vMEASURE,         \
   AfxToPmsg(static_cast<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(&ThisClass::OnMeasureItem))},
#define ON_WM_SYSCOLORCHANGE() \
  {WM_SYSCOLORCHANGE,          \
   0,                          \
   0,                          \
   0,                          \
   AfxSig_vv,                  \
   AfxToPmsg(static_cast<void (CWnd::*)()>(&ThisClass::OnSysColorChange))},
#define ON_WM_SETTINGCHANGE() \
  {WM_SETTINGCHANGE,          \
   0,                         \
   0,                         \
   0,                         \
   AfxSig_vws,                \
   AfxToPmsg(static_cast<void (CWnd::*)(UINT, LPCTSTR)>(&ThisClass::OnSettingChange))},
#define ON_WM_WININICHANGE() \
  {WM_WININICHANGE,          \
   0,                        \
   0,                        \
   0,                        \
   AfxSig_vs,                \
   AfxToPmsg(static_cast<void (CWnd::*)(LPCTSTR)>(&ThisClass::OnWinIniChange))},
#define ON_WM_QUERYNEWPALETTE() \
  {WM_QUERYNEWPALETTE,          \
   0,                           \
   0,                           \
   0,                           \
   AfxSig_bv,                   \
   AfxToPmsg(static_cast<BOOL (CWnd::*)()>(&ThisClass::OnQueryNewPalette))},
#define ON_WM_PALETTECHANGED() \
  {WM_PALETTECHANGED,          \
   0,                          \
   0,                          \
   0,                          \
   AfxSig_vW,                  \
   AfxToPmsg(static_cast<void (CWnd::*)(CWnd*)>(&ThisClass::OnPaletteChanged))},
#define ON_WM_MENUSELECT() \
  {WM_MENUSELECT,          \
   0,                      \
   0,                      \
   0,                      \
   AfxSig_vwwh,            \
   AfxToPmsg(static_cast<void (CWnd::*)(UINT, UINT, HMENU)>(&ThisClass::OnMenuSelect))},
#define ON_WM_ENTERIDLE() \
  {WM_ENTERIDLE,          \
   0,                     \
   0,                     \
   0,                     \
   AfxSig_vwW,            \
   AfxToPmsg(static_cast<void (CWnd::*)(UINT, CWnd*)>(&ThisClass::OnEnterIdle))},
#define ON_WM_GETMINMAXINFO() \
  {WM_GETMINMAXINFO,          \
   0,                         \
   0,                         \
   0,                         \
   AfxSig_vMINMAX,            \
   AfxToPmsg(static_cast<void (CWnd::*)(MINMAXINFO*)>(&ThisClass::OnGetMinMaxInfo))},
#define ON_WM_INITMENUPOPUP() \
  {WM_INITMENUPOPUP,          \
   0,                         \
   0,                         \
   0,                         \
   AfxSig_vMwb,               \
   AfxToPmsg(static_cast<void (CWnd::*)(CMenu*, UINT, BOOL)>(&ThisClass::OnInitMenuPopup))},
#define ON_WM_VSCROLL() \
  {WM_VSCROLL,  0,      \
   0,           0,      \
   AfxSig_vwwS, AfxToPmsg(static_cast<void (CWnd::*)(UINT, UINT, CScrollBar*)>(&ThisClass::OnVScroll))},
#define ON_WM_HSCROLL() \
  {WM_HSCROLL,  0,      \
   0,           0,      \
   AfxSig_vwwS, AfxToPmsg(static_cast<void (CWnd::*)(UINT, UINT, CScrollBar*)>(&ThisClass::OnHScroll))},
#define ON_WM_SETCURSOR() \
  {WM_SETCURSOR,          \
   0,                     \
   0,                     \
   0,                     \
   AfxSig_bWww,           \
   AfxToPmsg(static_cast<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(&ThisClass::OnSetCursor))},
#define ON_WM_CTLCOLOR() \
  {WM_CTLCOLOR, 0,       \
   0,           0,       \
   AfxSig_hDWw, AfxToPmsg(static_cast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(&ThisClass::OnCtlColor))},
#define ON_WM_SHOWWINDOW() \
  {WM_SHOWWINDOW,          \
   0,                      \
   0,                      \
   0,                      \
   AfxSig_vbw,             \
   AfxToPmsg(static_cast<void (CWnd::*)(BOOL, UINT)>(&ThisClass::OnShowWindow))},
#define ON_WM_CONTEXTMENU() \
  {WM_CONTEXTMENU,          \
   0,                       \
   0,                       \
   0,                       \
   AfxSig_vWp,              \
   AfxToPmsg(static_cast<void (CWnd::*)(CWnd*, CPoint)>(&ThisClass::OnContextMenu))},
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND,          \
   0,                      \
   0,                      \
   0,                      \
   AfxSig_vwl,             \
   AfxToPmsg(static_cast<void (CWnd::*)(UINT, LPARAM)>(&ThisClass::OnSysCommand))},
#define ON_WM_DROPFILES() \
  {WM_DROPFILES, 0, 0, 0, AfxSig_vh, AfxToPmsg(static_cast<void (CWnd::*)(HDROP)>(&ThisClass::OnDropFiles))},
#define ON_WM_CANCELMODE() \
  {WM_CANCELMODE, 0, 0, 0, AfxSig_vv, AfxToPmsg(static_cast<void (CWnd::*)()>(&ThisClass::OnCancelMode))},
#define ON_WM_WINDOWPOSCHANGED() \
  {WM_WINDOWPOSCHANGED,          \
   0,                            \
   0,                            \
   0,                            \
   AfxSig_vPOS,                  \
   AfxToPmsg(static_cast<void (CWnd::*)(WINDOWPOS*)>(&ThisClass::OnWindowPosChanged))},
#define ON_WM_MOUSEACTIVATE() \
  {WM_MOUSEACTIVATE,          \
   0,                         \
   0,                         \
   0,                         \
   AfxSig_iwWw,               \
   AfxToPmsg(static_cast<int (CWnd::*)(CWnd*, UINT, UINT)>(&ThisClass::OnMouseActivate))},
#define ON_WM_PARENTNOTIFY() \
  {WM_PARENTNOTIFY,          \
   0,                        \
   0,                        \
   0,                        \
   AfxSig_vwl,               \
   AfxToPmsg(static_cast<void (CWnd::*)(UINT, LPARAM)>(&ThisClass::OnParentNotify))},
#define ON_WM_ENABLE() \
  {WM_ENABLE, 0, 0, 0, AfxSig_vb, AfxToPmsg(static_cast<void (CWnd::*)(BOOL)>(&ThisClass::OnEnable))},
#define ON_WM_NCPAINT() \
  {WM_NCPAINT, 0, 0, 0, AfxSig_vv, AfxToPmsg(static_cast<void (CWnd::*)()>(&ThisClass::OnNcPaint))},
#define ON_WM_GETDLGCODE() \
  {WM_GETDLGCODE, 0, 0, 0, AfxSig_wv, AfxToPmsg(static_cast<UINT (CWnd::*)()>(&ThisClass::OnGetDlgCode))},
