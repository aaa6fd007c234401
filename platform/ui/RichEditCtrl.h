#pragma once
// Rich edit controls (window classes "RICHEDIT" and "RichEdit20A"): a
// multi-line edit whose text carries character formats (bold, italic,
// underline, face, size, colour) and paragraph alignment. It answers the
// edit messages of Edit.h as well, with the same positions (bytes, CR LF
// line breaks). EN_CHANGE and EN_SELCHANGE reach the parent only when the
// event mask asks for them. Streams carry plain text (SF_TEXT); RTF is not
// read or written.

#include "platform/ui/Edit.h"

#define EM_CANPASTE (WM_USER + 50)
#define EM_DISPLAYBAND (WM_USER + 51)
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXLINEFROMCHAR (WM_USER + 54)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_FINDTEXT (WM_USER + 56)
#define EM_FORMATRANGE (WM_USER + 57)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETPARAFORMAT (WM_USER + 61)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_PASTESPECIAL (WM_USER + 64)
#define EM_REQUESTRESIZE (WM_USER + 65)
#define EM_SELECTIONTYPE (WM_USER + 66)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETPARAFORMAT (WM_USER + 71)
#define EM_SETTARGETDEVICE (WM_USER + 72)
#define EM_STREAMIN (WM_USER + 73)
#define EM_STREAMOUT (WM_USER + 74)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_SETOPTIONS (WM_USER + 77)
#define EM_GETOPTIONS (WM_USER + 78)
#define EM_FINDTEXTEX (WM_USER + 79)
#define EM_REDO (WM_USER + 84)
#define EM_CANREDO (WM_USER + 85)
// This layer's own: the selection replaced by a text with formatted runs
// (lParam a REPLACESELRUNS), in one change of the document.
#define EM_REPLACESELRUNS (WM_USER + 240)

// Character formats.
#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_PROTECTED 0x00000010
#define CFM_LINK 0x00000020
#define CFM_SIZE 0x80000000
#define CFM_COLOR 0x40000000
#define CFM_FACE 0x20000000
#define CFM_OFFSET 0x10000000
#define CFM_CHARSET 0x08000000
#define CFE_BOLD 0x0001
#define CFE_ITALIC 0x0002
#define CFE_UNDERLINE 0x0004
#define CFE_STRIKEOUT 0x0008
#define CFE_PROTECTED 0x0010
#define CFE_LINK 0x0020
#define CFE_AUTOCOLOR 0x40000000
#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_WORD 0x0002
#define SCF_ALL 0x0004
#define LF_FACESIZE 32

struct CHARFORMAT {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[LF_FACESIZE];
};

// Paragraph formats.
#define PFM_STARTINDENT 0x00000001
#define PFM_RIGHTINDENT 0x00000002
#define PFM_OFFSET 0x00000004
#define PFM_ALIGNMENT 0x00000008
#define PFM_TABSTOPS 0x00000010
#define PFM_NUMBERING 0x00000020
#define PFA_LEFT 1
#define PFA_RIGHT 2
#define PFA_CENTER 3
#define PFN_BULLET 1
#define MAX_TAB_STOPS 32

struct PARAFORMAT {
  UINT cbSize;
  DWORD dwMask;
  WORD wNumbering;
  WORD wReserved;
  LONG dxStartIndent;
  LONG dxRightIndent;
  LONG dxOffset;
  WORD wAlignment;
  SHORT cTabCount;
  LONG rgxTabs[MAX_TAB_STOPS];
};

struct POINTL {
  LONG x;
  LONG y;
};

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

// EM_FORMATRANGE: rc (where to print) and rcPage in twips from the page's
// top left corner, in device units of hdc whatever its mapping mode.
struct FORMATRANGE {
  HDC hdc;
  HDC hdcTarget;
  RECT rc;
  RECT rcPage;
  CHARRANGE chrg;
};

struct TEXTRANGE {
  CHARRANGE chrg;
  LPSTR lpstrText;
};

struct FINDTEXT {
  CHARRANGE chrg;
  LPCSTR lpstrText;
};

struct FINDTEXTEX {
  CHARRANGE chrg;
  LPCSTR lpstrText;
  CHARRANGE chrgText;
};

// A range of an inserted text and the character format it takes, merged
// over the format the text is inserted in.
struct RICHTEXTRUN {
  CHARRANGE chrg;  // byte offsets into the inserted text as given
  CHARFORMAT cf;
};

struct REPLACESELRUNS {
  LPCSTR lpszText;
  const RICHTEXTRUN* pRuns;  // nRuns of them, applied in order; they may overlap
  int nRuns;
  BOOL bCanUndo;
};

#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004

typedef DWORD (*EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define SFF_SELECTION 0x8000

// Event mask and notifications.
#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_KEYEVENTS 0x00010000
#define ENM_MOUSEEVENTS 0x00020000
#define ENM_REQUESTRESIZE 0x00040000
#define ENM_SELCHANGE 0x00080000
#define ENM_PROTECTED 0x00200000
#define ENM_LINK 0x04000000
#define EN_MSGFILTER 0x0700
#define EN_REQUESTRESIZE 0x0701
#define EN_SELCHANGE 0x0702
#define EN_PROTECTED 0x0704
#define EN_LINK 0x070B

#define SEL_EMPTY 0x0000
#define SEL_TEXT 0x0001
#define SEL_MULTICHAR 0x0004

struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp;
};

// Options.
#define ECO_AUTOWORDSELECTION 0x00000001
#define ECO_AUTOVSCROLL 0x00000040
#define ECO_AUTOHSCROLL 0x00000080
#define ECO_NOHIDESEL 0x00000100
#define ECO_READONLY 0x00000800
#define ECO_WANTRETURN 0x00001000
#define ECO_SAVESEL 0x00008000
#define ECO_SELECTIONBAR 0x01000000
#define ECOOP_SET 0x0001
#define ECOOP_OR 0x0002
#define ECOOP_AND 0x0003
#define ECOOP_XOR 0x0004

class CRichEditCtrl : public CWnd {
 public:
  CRichEditCtrl() = default;
  // The rich edit control that a view is (CRichEditView::GetRichEditCtrl).
  explicit CRichEditCtrl(CAliasTag tag) : CWnd(tag) {}
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  BOOL CanUndo() const { return Send(EM_CANUNDO) != 0; }
  BOOL CanRedo() const { return Send(EM_CANREDO) != 0; }
  int GetLineCount() const { return static_cast<int>(Send(EM_GETLINECOUNT)); }
  BOOL GetModify() const { return Send(EM_GETMODIFY) != 0; }
  void SetModify(BOOL bModified = TRUE) { Send(EM_SETMODIFY, bModified); }
  void GetSel(CHARRANGE& cr) const { Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
  void GetSel(long& nStartChar, long& nEndChar) const;
  void SetSel(long nStartChar, long nEndChar);
  void SetSel(CHARRANGE& cr) { Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
  CString GetSelText() const;
  long GetTextLength() const { return static_cast<long>(Send(WM_GETTEXTLENGTH)); }
  long GetTextRange(long nFirst, long nLast, CString& refString) const;
  void LimitText(long nChars = 0) { Send(EM_EXLIMITTEXT, 0, nChars); }
  long GetLimitText() const { return static_cast<long>(Send(EM_GETLIMITTEXT)); }
  long LineFromChar(long nIndex) const { return static_cast<long>(Send(EM_EXLINEFROMCHAR, 0, nIndex)); }
  int LineIndex(int nLine = -1) const { return static_cast<int>(Send(EM_LINEINDEX, nLine)); }
  int LineLength(int nLine = -1) const { return static_cast<int>(Send(EM_LINELENGTH, nLine)); }
  void LineScroll(int nLines, int nChars = 0) { Send(EM_LINESCROLL, nChars, nLines); }
  int GetFirstVisibleLine() const { return static_cast<int>(Send(EM_GETFIRSTVISIBLELINE)); }
  // The top left corner of character lChar in client coordinates, and the
  // character nearest a client point.
  CPoint GetCharPos(long lChar) const {
    POINTL pt{0, 0};
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), lChar);
    return CPoint(pt.x, pt.y);
  }
  int CharFromPos(CPoint pt) const {
    POINTL p{pt.x, pt.y};
    return static_cast<int>(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
  }
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
    Send(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : ""));
  }
  // Replaces the selection with a text whose runs carry character formats,
  // as one change of the document: the text is laid out once however many
  // runs it has, and into an empty control lazily beyond the lines shown,
  // as a new text is. The caret ends after the text, but at its start when
  // the control was empty; either way it is not scrolled into view.
  void ReplaceSel(LPCTSTR lpszNewText, const RICHTEXTRUN* pRuns, int nRuns, BOOL bCanUndo = FALSE) {
    REPLACESELRUNS rs{lpszNewText ? lpszNewText : "", pRuns, pRuns ? nRuns : 0, bCanUndo};
    Send(EM_REPLACESELRUNS, 0, reinterpret_cast<LPARAM>(&rs));
  }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return Send(EM_SETREADONLY, bReadOnly) != 0; }
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
    return static_cast<COLORREF>(Send(EM_SETBKGNDCOLOR, bSysColor, cr));
  }
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf) {
    return Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)) != 0;
  }
  BOOL SetSelectionCharFormat(CHARFORMAT& cf) {
    return Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)) != 0;
  }
  BOOL SetWordCharFormat(CHARFORMAT& cf) {
    return Send(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&cf)) != 0;
  }
  DWORD GetParaFormat(PARAFORMAT& pf) const;
  BOOL SetParaFormat(PARAFORMAT& pf) { return Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)) != 0; }
  long GetEventMask() const { return static_cast<long>(Send(EM_GETEVENTMASK)); }
  DWORD SetEventMask(DWORD dwEventMask) { return static_cast<DWORD>(Send(EM_SETEVENTMASK, 0, dwEventMask)); }
  UINT GetOptions() const { return static_cast<UINT>(Send(EM_GETOPTIONS)); }
  void SetOptions(WORD wOp, DWORD dwFlags) { Send(EM_SETOPTIONS, wOp, dwFlags); }
  long StreamIn(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(Send(EM_STREAMIN, nFormat, reinterpret_cast<LPARAM>(&es)));
  }
  long StreamOut(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(Send(EM_STREAMOUT, nFormat, reinterpret_cast<LPARAM>(&es)));
  }
  long FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const {
    return static_cast<long>(Send(EM_FINDTEXTEX, dwFlags, reinterpret_cast<LPARAM>(pFindText)));
  }
  void HideSelection(BOOL bHide, BOOL bPerm) { Send(EM_HIDESELECTION, bHide, bPerm); }
  WORD GetSelectionType() const { return static_cast<WORD>(Send(EM_SELECTIONTYPE)); }
  BOOL CanPaste(UINT nFormat = 0) const { return Send(EM_CANPASTE, nFormat) != 0; }
  BOOL SetTargetDevice(HDC hDC, long lLineWidth) {
    return Send(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(hDC), lLineWidth) != 0;
  }
  // Lays out (and with bDisplay draws) the text from chrg.cpMin that fits
  // in pfr->rc on a printer's page; answers the first character that did
  // not fit. A null pfr frees what the last calls kept.
  long FormatRange(FORMATRANGE* pfr, BOOL bDisplay = TRUE) {
    return static_cast<long>(Send(EM_FORMATRANGE, bDisplay, reinterpret_cast<LPARAM>(pfr)));
  }
  void EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER); }
  BOOL Undo() { return Send(EM_UNDO) != 0; }
  BOOL Redo() { return Send(EM_REDO) != 0; }
  void Clear() { Send(WM_CLEAR); }
  void Copy() { Send(WM_COPY); }
  void Cut() { Send(WM_CUT); }
  void Paste() { Send(WM_PASTE); }

 protected:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
};
