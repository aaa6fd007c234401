#pragma once
// Edit controls (window class "Edit"): single-line and multi-line text,
// password boxes, limits, selection, undo and the clipboard.
//
// Positions and lengths count the bytes of the text as GetWindowText
// returns it; a multi-line edit's text has CR LF line breaks, each counting
// two. Lines are the rows the window shows: a paragraph wrapped at the
// window's edge (a multi-line edit without ES_AUTOHSCROLL) counts a line per
// row, as on the platform. The limit of what the user may type counts
// characters as the user sees them (a line break one), unless
// AfxEditLimitBytes made it bytes.

#include <vector>

#include "platform/ui/DialogStyles.h"
#include "platform/ui/Wnd.h"


// Messages.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_SETHANDLE 0x00BC
#define EM_GETHANDLE 0x00BD
#define EM_GETTHUMB 0x00BE
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_FMTLINES 0x00C8
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETTABSTOPS 0x00CB
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002

// Notifications (WM_COMMAND to the parent).
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)

class CEdit : public CWnd {
 public:
  CEdit() = default;
  // The edit control that a view is (CEditView::GetEditCtrl).
  explicit CEdit(CAliasTag tag) : CWnd(tag) {}
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  BOOL CanUndo() const { return Send(EM_CANUNDO) != 0; }
  int GetLineCount() const { return static_cast<int>(Send(EM_GETLINECOUNT)); }
  BOOL GetModify() const { return Send(EM_GETMODIFY) != 0; }
  void SetModify(BOOL bModified = TRUE) { Send(EM_SETMODIFY, bModified); }
  DWORD GetSel() const { return static_cast<DWORD>(Send(EM_GETSEL)); }
  void GetSel(int& nStartChar, int& nEndChar) const;
  // Copies line nIndex; the text is not NUL-terminated by the control.
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
  int GetLine(int nIndex, LPTSTR lpszBuffer) const;
  UINT GetLimitText() const { return static_cast<UINT>(Send(EM_GETLIMITTEXT)); }
  void LimitText(int nChars = 0) { Send(EM_LIMITTEXT, nChars); }
  void SetLimitText(UINT nMax) { Send(EM_LIMITTEXT, nMax); }
  int LineIndex(int nLine = -1) const { return static_cast<int>(Send(EM_LINEINDEX, nLine)); }
  int LineLength(int nLine = -1) const { return static_cast<int>(Send(EM_LINELENGTH, nLine)); }
  int LineFromChar(int nIndex = -1) const { return static_cast<int>(Send(EM_LINEFROMCHAR, nIndex)); }
  void LineScroll(int nLines, int nChars = 0) { Send(EM_LINESCROLL, nChars, nLines); }
  int GetFirstVisibleLine() const { return static_cast<int>(Send(EM_GETFIRSTVISIBLELINE)); }
  // The top left corner of character nChar in client coordinates ((-1, -1)
  // past the end), and the character nearest a point: MAKELONG(char, line).
  CPoint PosFromChar(UINT nChar) const {
    auto r = static_cast<DWORD>(Send(EM_POSFROMCHAR, nChar));
    return CPoint(static_cast<SHORT>(LOWORD(r)), static_cast<SHORT>(HIWORD(r)));
  }
  int CharFromPos(CPoint pt) const {
    return static_cast<int>(Send(EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
  }
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  void SetPasswordChar(TCHAR ch) { Send(EM_SETPASSWORDCHAR, static_cast<BYTE>(ch)); }
  TCHAR GetPasswordChar() const { return static_cast<TCHAR>(Send(EM_GETPASSWORDCHAR)); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return Send(EM_SETREADONLY, bReadOnly) != 0; }
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops);
  void SetTabStops() { Send(EM_SETTABSTOPS); }
  BOOL SetTabStops(const int& cxEachStop);
  void SetMargins(UINT nLeft, UINT nRight) { Send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight)); }
  void EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER); }
  BOOL FmtLines(BOOL bAddEOL) { return Send(EM_FMTLINES, bAddEOL) != 0; }
  BOOL Undo() { return Send(EM_UNDO) != 0; }
  void Clear() { Send(WM_CLEAR); }
  void Copy() { Send(WM_COPY); }
  void Cut() { Send(WM_CUT); }
  void Paste() { Send(WM_PASTE); }

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
};

// The text of every line an edit or rich edit control shows (a paragraph
// that wraps at the window's edge gives a line per row), without line
// breaks, in order, each whole however long; read in one pass, where
// EM_GETLINE costs a pass over the text per line. Empty when hWnd is no
// edit control.
std::vector<CString> AfxEditDisplayLines(HWND hWnd);

// Makes a read-only multi-line edit an output pane that grows at its end (a
// chat's): made smaller while its newest line was in view, it still shows
// that line, also when its whole text fitted before (a read-only edit keeps
// its first line in view then). Nothing for other windows.
void AfxEditFollowEnd(HWND hWnd);

// What an edit's limit (EM_LIMITTEXT, EM_EXLIMITTEXT) counts.
enum class EditLimit { Characters, Bytes };
// Whether an edit's limit holds for what is pasted or dropped into it.
enum class EditPaste { Limited, Whole };
// Limits what the user may type into an edit to nBytes bytes of the text as
// GetWindowText returns it, for a line that a protocol measures in bytes;
// whole characters that would pass the limit are refused. With
// EditPaste::Whole a multi-line edit takes a paste or a drop whole, however
// long (its owner sends such a text in parts); nothing more may be typed
// while the text is past the limit. Nothing for other windows.
void AfxEditLimitBytes(HWND hWnd, int nBytes, EditPaste paste = EditPaste::Limited);
