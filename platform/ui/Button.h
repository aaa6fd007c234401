#pragma once
// Buttons (window class "Button"): push buttons (the default one drawn as
// such), check boxes (two or three states), radio buttons, group boxes and
// owner-drawn buttons, which are painted by WM_DRAWITEM to their parent.
//
// Automatic radio buttons check themselves when clicked and uncheck the
// others of their group: the run of controls from the one with WS_GROUP to
// the next one with WS_GROUP.

#include "platform/ui/DialogStyles.h"
#include "platform/ui/Wnd.h"

class CBitmap;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;

// Messages.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

// Notifications (WM_COMMAND to the parent).
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  CButton() = default;
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  UINT GetState() const { return static_cast<UINT>(Send(BM_GETSTATE)); }
  void SetState(BOOL bHighlight) { Send(BM_SETSTATE, bHighlight); }
  int GetCheck() const { return static_cast<int>(Send(BM_GETCHECK)); }
  void SetCheck(int nCheck) { Send(BM_SETCHECK, nCheck); }
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { Send(BM_SETSTYLE, nStyle, bRedraw); }
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const { return reinterpret_cast<HICON>(Send(BM_GETIMAGE, IMAGE_ICON)); }
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(Send(BM_GETIMAGE, IMAGE_BITMAP)); }

  // Owner-drawn buttons of classes that draw themselves override this; the
  // parent's WM_DRAWITEM comes back here.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
  afx_msg LRESULT OnReflectedDrawItem(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// An owner-drawn button that shows one of four pictures by its state:
// up, down (pressed), focused and disabled. AutoLoad takes the pictures
// named by the button's caption with "U", "D", "F" and "X" appended (the
// last two optional) and sizes the button to the first.
class CBitmapButton : public CButton {
 public:
  CBitmapButton();
  ~CBitmapButton() override;
  BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = nullptr,
                   LPCTSTR lpszBitmapResourceFocus = nullptr, LPCTSTR lpszBitmapResourceDisabled = nullptr);
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  // Subclasses control nID of pParent and loads its pictures.
  BOOL AutoLoad(UINT nID, CWnd* pParent);
  // Makes the button as large as its up picture.
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // The pictures' sizes; 0 x 0 where one is missing.
  CSize GetPictureSize(int nIndex) const;

 private:
  struct Pictures;
  Pictures* m_pPictures;
};

// Window-class default processing of buttons, for windows whose class
// procedure is looked up elsewhere (dialog navigation).
BOOL AfxIsRadioButton(HWND hWnd);
BOOL AfxIsPushButton(HWND hWnd);
