/*
 * Wraps a combo box window in a class whose members each send one combo message through Send to
 * the window in m_hWnd and cast the result to the type the caller expects. The CB_ numbers are the
 * messages those members send, CB_OKAY and the CB_ERR codes are the results to test for, and the
 * CBN_ codes are what the control reports to its parent in WM_COMMAND. The ON_CBN_ macros put a
 * handler for one notification from one control id into a message map through ON_CONTROL. The
 * class keeps no state of its own beyond the window handle it inherits.
 */
#pragma once
// Combo boxes (window class "ComboBox"): drop-down (an edit field over a
// list), drop-down list (choose only) and simple (shown here as a
// drop-down). A combo with an edit field has it as its child window (class
// "Edit", control id 1001), which answers the edit messages.

#include "platform/ui/DialogStyles.h"
#include "platform/ui/Wnd.h"

// Messages.
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_INITSTORAGE 0x0161

// Results of the index and count messages: CB_ERR for a failed or unknown item and CB_ERRSPACE
// when the list could not grow.
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// Notifications (WM_COMMAND to the parent).
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// Each macro sends the parent's WM_COMMAND for one notification code and one control id to
// memberFxn.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)

// A thin wrapper whose members are safe to call only after Create or another route has set m_hWnd;
// each one forwards a single message.
class CComboBox : public CWnd {
 public:
  CComboBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const { return static_cast<int>(Send(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
  int SetCurSel(int nSelect) { return static_cast<int>(Send(CB_SETCURSEL, nSelect)); }
  // The edit field's selection: start in the low word, end in the high one.
  DWORD GetEditSel() const { return static_cast<DWORD>(Send(CB_GETEDITSEL)); }
  // Any nonzero result counts as success.
  BOOL LimitText(int nMaxChars) { return Send(CB_LIMITTEXT, nMaxChars) != 0; }
  // Each position is cut to 16 bits before packing, so -1 becomes 0xFFFF; a call of (0, -1) sends
  // 0 in the low word and 0xFFFF in the high word.
  BOOL SetEditSel(int nStartChar, int nEndChar) {
    return Send(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar))) != 0;
  }
  DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(Send(CB_GETITEMDATA, nIndex)); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(Send(CB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
  }
  // The pointer goes through DWORD_PTR in both directions, so SetItemDataPtr followed by
  // GetItemDataPtr on the same index returns the same pointer.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
  // Copies the item's text into the caller's buffer; GetLBTextLen gives the length to size it.
  int GetLBText(int nIndex, LPTSTR lpszText) const {
    return static_cast<int>(Send(CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(lpszText)));
  }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return static_cast<int>(Send(CB_GETLBTEXTLEN, nIndex)); }
  int SetItemHeight(int nIndex, UINT cyItemHeight) { return static_cast<int>(Send(CB_SETITEMHEIGHT, nIndex, cyItemHeight)); }
  int GetItemHeight(int nIndex) const { return static_cast<int>(Send(CB_GETITEMHEIGHT, nIndex)); }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return static_cast<int>(Send(CB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
  }
  int SetExtendedUI(BOOL bExtended = TRUE) { return static_cast<int>(Send(CB_SETEXTENDEDUI, bExtended)); }
  BOOL GetExtendedUI() const { return Send(CB_GETEXTENDEDUI) != 0; }
  void GetDroppedControlRect(LPRECT lprect) const { Send(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect)); }
  BOOL GetDroppedState() const { return Send(CB_GETDROPPEDSTATE) != 0; }
  int GetTopIndex() const { return static_cast<int>(Send(CB_GETTOPINDEX)); }
  int SetTopIndex(int nIndex) { return static_cast<int>(Send(CB_SETTOPINDEX, nIndex)); }
  int SetDroppedWidth(UINT nWidth) { return static_cast<int>(Send(CB_SETDROPPEDWIDTH, nWidth)); }
  int GetDroppedWidth() const { return static_cast<int>(Send(CB_GETDROPPEDWIDTH)); }
  void ShowDropDown(BOOL bShowIt = TRUE) { Send(CB_SHOWDROPDOWN, bShowIt); }

  // Returns the new item's index or one of the CB_ERR codes.
  int AddString(LPCTSTR lpszString) { return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
  int DeleteString(UINT nIndex) { return static_cast<int>(Send(CB_DELETESTRING, nIndex)); }
  int InsertString(int nIndex, LPCTSTR lpszString) {
    return static_cast<int>(Send(CB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszString)));
  }
  void ResetContent() { Send(CB_RESETCONTENT); }
  // The attribute bits go in wParam and the wildcard text in lParam.
  int Dir(UINT attr, LPCTSTR lpszWildCard) {
    return static_cast<int>(Send(CB_DIR, attr, reinterpret_cast<LPARAM>(lpszWildCard)));
  }
  // nStartAfter is carried in wParam unchanged; the combo's own search rules decide which item
  // matches.
  int FindString(int nStartAfter, LPCTSTR lpszString) const {
    return static_cast<int>(Send(CB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
  }
  int SelectString(int nStartAfter, LPCTSTR lpszString) {
    return static_cast<int>(Send(CB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
  }

  // These four send the generic edit messages to the combo window itself, not to its edit child.
  void Clear() { Send(WM_CLEAR); }
  void Copy() { Send(WM_COPY); }
  void Cut() { Send(WM_CUT); }
  void Paste() { Send(WM_PASTE); }

 protected:
  // Both parameters default to zero, so a message that needs no arguments is sent as Send(code).
  // The method is const, which lets the read-only getters use it too.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
};
