/*
 * Declares the list box message, notification and directory attribute numbers, the message-map
 * macros for its notifications, and CListBox. Most CListBox members send one LB_ message to the
 * control's own window through Send and cast the result, so they need a created window. Errors
 * come back as LB_ERR (-1), which callers should test for before using a result as an index.
 */
#pragma once
// List boxes (window class "ListBox"): sorted or in insertion order,
// single, multiple (click toggles) or extended selection, item data, tab
// stops, string searches and directory listings.
//
// A sorted list box keeps its strings in case-insensitive order. Selection
// notifications reach the parent only for changes the user makes, and only
// with LBS_NOTIFY.

#include "platform/ui/DialogStyles.h"
#include "platform/ui/Wnd.h"

// Messages.
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
// wParam is the first index and lParam the last; a last index below the first deselects the range.
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETCOLUMNWIDTH 0x0195
#define LB_ADDFILE 0x0196
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
// bSelect goes in wParam; first and last go in lParam's low and high words.
#define LB_SELITEMRANGE 0x019B
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_INITSTORAGE 0x01A8
// The result holds the item index in the low word, with 1 in the high word when the point lies on
// no item.
#define LB_ITEMFROMPOINT 0x01A9

// Result codes of the list box messages.
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// Notifications (WM_COMMAND to the parent).
#define LBN_ERRSPACE (-2)
// Sent only for user changes, and only with LBS_NOTIFY.
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Each macro routes one notification through ON_CONTROL with its code.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)

// Directory listing attributes (Dir).
#define DDL_READWRITE 0x0000
// These values are combined into the attribute word that Dir passes as wParam.
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000

// Wraps a window of class WC_LISTBOX and declares no data of its own.
class CListBox : public CWnd {
 public:
  CListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const { return static_cast<int>(Send(LB_GETCOUNT)); }
  int GetHorizontalExtent() const { return static_cast<int>(Send(LB_GETHORIZONTALEXTENT)); }
  void SetHorizontalExtent(int cxExtent) { Send(LB_SETHORIZONTALEXTENT, cxExtent); }
  int GetTopIndex() const { return static_cast<int>(Send(LB_GETTOPINDEX)); }
  int SetTopIndex(int nIndex) { return static_cast<int>(Send(LB_SETTOPINDEX, nIndex)); }
  // LB_ERR comes back cast, so a bad index reads as all bits set.
  DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(Send(LB_GETITEMDATA, nIndex)); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(Send(LB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
  }
  // Stores the pointer's bits as item data; the list does not own what it points to.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
  // The rectangle is relative to the control window, frame included, not to its viewport.
  int GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<int>(Send(LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
  }
  int GetSel(int nIndex) const { return static_cast<int>(Send(LB_GETSEL, nIndex)); }
  // The buffer must hold GetTextLen(nIndex) + 1 bytes.
  int GetText(int nIndex, LPTSTR lpszBuffer) const {
    return static_cast<int>(Send(LB_GETTEXT, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
  }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return static_cast<int>(Send(LB_GETTEXTLEN, nIndex)); }
  void SetColumnWidth(int cxWidth) { Send(LB_SETCOLUMNWIDTH, cxWidth); }
  // Stops are given in quarters of the average character width; returns FALSE when the list lacks
  // LBS_USETABSTOPS.
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops) {
    return Send(LB_SETTABSTOPS, nTabStops, reinterpret_cast<LPARAM>(rgTabStops)) != 0;
  }
  // Restores the default stop every 8 average characters.
  void SetTabStops() { Send(LB_SETTABSTOPS); }
  // A single value places stops at each multiple of it.
  BOOL SetTabStops(const int& cxEachStop) { return SetTabStops(1, const_cast<int*>(&cxEachStop)); }
  // The height applies to every current item, whatever nIndex is.
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return static_cast<int>(Send(LB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)));
  }
  int GetItemHeight(int nIndex) const { return static_cast<int>(Send(LB_GETITEMHEIGHT, nIndex)); }
  // The search starts from nIndexStart; returns the match index or LB_ERR.
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return static_cast<int>(Send(LB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
  }
  int GetCaretIndex() const { return static_cast<int>(Send(LB_GETCARETINDEX)); }
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) { return static_cast<int>(Send(LB_SETCARETINDEX, nIndex, bScroll)); }
  int GetAnchorIndex() const { return static_cast<int>(Send(LB_GETANCHORINDEX)); }
  void SetAnchorIndex(int nIndex) { Send(LB_SETANCHORINDEX, nIndex); }
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;

  // Single selection.
  int GetCurSel() const { return static_cast<int>(Send(LB_GETCURSEL)); }
  // -1 clears the selection; returns LB_ERR for multi-selection lists.
  int SetCurSel(int nSelect) { return static_cast<int>(Send(LB_SETCURSEL, nSelect)); }
  // Multiple and extended selection.
  int SetSel(int nIndex, BOOL bSelect = TRUE) { return static_cast<int>(Send(LB_SETSEL, bSelect, nIndex)); }
  // Returns LB_ERR for single-selection lists, as the other multi-selection calls do.
  int GetSelCount() const { return static_cast<int>(Send(LB_GETSELCOUNT)); }
  // Writes at most nMaxItems indices, in ascending order.
  int GetSelItems(int nMaxItems, LPINT rgIndex) const {
    return static_cast<int>(Send(LB_GETSELITEMS, nMaxItems, reinterpret_cast<LPARAM>(rgIndex)));
  }
  // Indices are packed into 16 bits each.
  int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);

  // Sorted lists place the string in order, others append it; returns its index.
  int AddString(LPCTSTR lpszItem) { return static_cast<int>(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
  // Returns the remaining count, or LB_ERR.
  int DeleteString(UINT nIndex) { return static_cast<int>(Send(LB_DELETESTRING, nIndex)); }
  // -1 appends, an index past the count fails, and the string is never sorted.
  int InsertString(int nIndex, LPCTSTR lpszItem) {
    return static_cast<int>(Send(LB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszItem)));
  }
  void ResetContent() { Send(LB_RESETCONTENT); }
  // Adds each matching entry; returns the index of the last one added, or LB_ERR.
  int Dir(UINT attr, LPCTSTR lpszWildCard) {
    return static_cast<int>(Send(LB_DIR, attr, reinterpret_cast<LPARAM>(lpszWildCard)));
  }
  int FindString(int nStartAfter, LPCTSTR lpszItem) const {
    return static_cast<int>(Send(LB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem)));
  }
  // Selects the match as well as finding it; returns its index or LB_ERR.
  int SelectString(int nStartAfter, LPCTSTR lpszItem) {
    return static_cast<int>(Send(LB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem)));
  }

 protected:
  // SendMessage is synchronous, so the result is the handler's return value.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
};
