#pragma once
// Menus, accelerator tables, cursors and icons.
//
// A menu handle names a list of items (commands, separators, popups). A
// top-level window shows its menu in its menu bar; the bar is built anew
// from the handle by DrawMenuBar and SetMenu, and each popup is built when
// it opens, after WM_INITMENUPOPUP has gone to the window (so update
// handlers can enable, check and rename items). Choosing an item posts
// WM_COMMAND; moving over items sends WM_MENUSELECT.
//
// Menus, accelerator tables and toolbar lists load from resources/menus/,
// resources/accelerators/ and resources/toolbars/ (format in
// resources/README.md).

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "platform/ui/Wnd.h"

struct HACCEL__;
typedef HACCEL__* HACCEL;

#define MAKEINTRESOURCE(i) ((LPCSTR)((UINT_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((UINT_PTR)(r)) >> 16) == 0)

// Menu item flags.
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MFT_RADIOCHECK 0x00000200L
#define MF_RADIOCHECK MFT_RADIOCHECK

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

class CMenu {
 public:
  HMENU m_hMenu = nullptr;

  CMenu() = default;
  // Destroys an attached menu (Detach first to keep it).
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // Loads resources/menus/<id>.txt; FALSE when it is missing or malformed.
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  BOOL DestroyMenu();
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  HMENU GetSafeHmenu() const;
  operator HMENU() const { return m_hMenu; }
  // A wrapper object for the handle, owned by the menu (valid while it lives).
  static CMenu* FromHandle(HMENU hMenu);

  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  // RemoveMenu keeps a removed popup alive; DeleteMenu destroys it.
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  // Both return the previous state, or 0xFFFFFFFF when there is no such item.
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
  UINT GetMenuItemCount() const;
  // The command id at nPos; 0xFFFFFFFF for a popup, 0 for a separator.
  UINT GetMenuItemID(int nPos) const;
  // MF_* state bits of the item, or 0xFFFFFFFF when it does not exist.
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const;
  // Shows the menu as a popup at screen point (x, y) for pWnd (which gets
  // WM_INITMENUPOPUP and the chosen WM_COMMAND). With TPM_RETURNCMD the
  // chosen id is returned instead of being sent.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName);
// A menu from text in the resource format (resources/README.md); null when
// it is malformed.
HMENU AfxLoadMenuFromText(LPCSTR lpszText);
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int nMaxCount, UINT uFlag);
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, LPCRECT prcRect);
HMENU GetMenu(HWND hWnd);
BOOL SetMenu(HWND hWnd, HMENU hMenu);
BOOL DrawMenuBar(HWND hWnd);

// Accelerator tables.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
typedef ACCEL* LPACCEL;

// Loads resources/accelerators/<id>.txt; null when missing or malformed.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName);
// An accelerator table from text in the resource format; null when malformed.
HACCEL AfxLoadAcceleratorsFromText(LPCSTR lpszText);
HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// For a key message matching an entry, sends WM_COMMAND (HIWORD(wParam) 1)
// to hWnd and returns TRUE.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// Cursors and icons.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// A standard cursor (null instance, IDC_*) or resources/cursors/<id>.txt:
// "shape <name>" with a standard shape name (arrow, ibeam, wait, cross,
// hand, sizewe, sizens, sizeall, no), or "image <file> <hotx> <hoty>" with
// an image in resources/cursors/. Handles live as long as the process.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// Sets the cursor of the window under the mouse; returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// Icons: the theme's icon named in resources/icons/<id>.txt when the
// desktop's theme has it, else resources/icons/<id>.png (or .svg, .ico);
// null when neither exists. One shared handle per name.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
// The icon of a file, as the shell gives it: image number nIconIndex of a
// picture file (PNG, ICO, XPM, ...), or for a program (index 0 only) the
// icon its desktop entry names, else the theme's icon named after the
// program. Null when the file does not exist or has no such icon;
// AFX_NOT_AN_ICON_FILE ((HICON)1) for a file that is neither a picture nor
// a program. The caller frees a real icon with DestroyIcon.
#define AFX_NOT_AN_ICON_FILE ((HICON)(UINT_PTR)1)
HICON ExtractIcon(HINSTANCE hInst, LPCSTR lpszExeFileName, UINT nIconIndex);
// Frees an icon made by ExtractIcon; loaded icons are shared and stay.
BOOL DestroyIcon(HICON hIcon);
