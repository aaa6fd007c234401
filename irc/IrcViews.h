#pragma once
// The panes of the chat windows. The frames (irc/IrcMDIChildWnd.h) split
// each window into an output pane (CIRCDisplayView) over an input line
// (CIRCCmdView), and in a channel window a members pane (CIrcNickView) beside
// the output. The user types a line and presses Enter; the line goes to the
// frame, which hands it to the session document, and what the session
// produces for the window comes back through the frame into the output pane.
// CIRCView is the view the templates name; it shows nothing (the frames
// build their own panes).

#include <memory>
#include <vector>

#include "controls/NodeCtrl.h"
#include "platform/core/Array.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/EditView.h"
#include "platform/ui/View.h"

class CIRCDoc;
class CIRCMDIChildWnd;
class CIrcNickList;

class CIRCView : public CView {
  DECLARE_DYNCREATE(CIRCView)

 public:
  void OnDraw(CDC* pDC) override;
};

// A pane over a multi-line edit, with a font of its own copied from the
// session's.
class CIRCEditView : public CEditView {
  DECLARE_DYNCREATE(CIRCEditView)

 public:
  // The output pane keeps about this many characters: when a text would take
  // it beyond, the oldest lines go.
  static constexpr int kTextLimit = 30720;

  CIRCEditView();
  ~CIRCEditView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  // Appends the text at the end of the pane, dropping the oldest lines when
  // the pane would hold more than kTextLimit characters. Returns 1.
  virtual int AddText(const char* pszText);

  CIRCMDIChildWnd* GetParentIrcFrame() const { return m_pParentFrame; }

 protected:
  // The session the pane belongs to, or null.
  CIRCDoc* SessionDoc() const;
  // Replaces the pane's font by a copy of font.
  void ApplyFontFrom(CFont& font);

  // AddText is at work: the view moves with what it appends.
  BOOL IsAdding() const { return m_bAdding; }
  // How many characters have gone from the start of the pane to make room:
  // what comes after them has moved back by as many.
  int GetDroppedLength() const { return m_nDropped; }

  CIRCMDIChildWnd* m_pParentFrame = nullptr;
  CFont m_font;

 private:
  // Drops whole lines from the start until nIncoming more characters fit.
  void DropOldestLines(int nLength, int nIncoming);
  afx_msg BOOL OnTextChanged();
  DECLARE_MESSAGE_MAP()

  // The pane's length as GetWindowText counts it, while only AddText has
  // changed the text since it was read; -1 when it must be read again.
  int m_nKnownLength = -1;
  BOOL m_bAdding = FALSE;
  int m_nDropped = 0;
};

// The input line: Enter hands its text to the frame a line at a time and
// empties it; a line that was refused (nothing was sent) stays, with the
// lines after it, and so do the lines after one that leaves the channel or
// ends the session.
class CIRCCmdView : public CIRCEditView {
  DECLARE_DYNCREATE(CIRCCmdView)

 public:
  // The longest line that may be typed; a paste may be longer.
  static constexpr int kMaxInput = 420;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  // A copy of the session's input font.
  void ApplyFont();
  // The line being handed over was refused: it stays in the pane.
  void KeepLine() { m_bKeepLine = TRUE; }
  // The line being handed over went, but what follows it may not go after
  // it (the window leaves its channel, the session ends): that stays.
  void EndLines() { m_bEndLines = TRUE; }

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bKeepLine = FALSE;
  BOOL m_bEndLines = FALSE;
};

// The output pane. While the user reads (a click into it, or scrolling), new
// text is held back, up to a little more than 512 characters; it appears
// when the pane loses the focus, when the view is back at the end of the
// text after it was scrolled away, or when the held text grows beyond that.
// A click or the scroll bar gives the pane the keyboard; the wheel leaves it
// where it is. What is typed while the pane has the focus goes to the input
// line.
class CIRCDisplayView : public CIRCEditView {
  DECLARE_DYNCREATE(CIRCDisplayView)

 public:
  static constexpr int kHoldLimit = 512;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  int AddText(const char* pszText) override;
  // A copy of the session's display font.
  void ApplyFont();

  BOOL IsHeld() const { return m_bHeld; }
  const CString& GetPendingText() const { return m_strPending; }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  // EN_VSCROLL: the view moved (the wheel, the scroll bar).
  afx_msg BOOL OnScrolled();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // wParam: the key asked for the end (PgDn, Ctrl+End).
  afx_msg LRESULT OnViewMovedByKey(WPARAM wParam, LPARAM lParam);
  // Comes only when the view goes no further (the edit scrolls itself
  // otherwise): a turn down asks for the end.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  // The frame's input line, or null.
  CIRCCmdView* InputView() const;
  // Starts a hold (new text waits).
  void Hold();
  // Ends the hold: the held text is appended.
  void ReleaseHeldText();
  void EndHoldUnlessFocused();
  // The view is at the end of the text: the scroll bar at its end, or the
  // view where an append leaves it (the newest line whole in view).
  BOOL IsAtEnd();
  // The view moved: away from the end it holds new text; back at the end,
  // or at the end and moved or asked further down (bAskedForEnd), the held
  // text comes.
  void NoteViewMoved(BOOL bAskedForEnd = FALSE);
  // Shift+Ctrl+End, Shift+Ctrl+Home: the selection, or the caret, reaches
  // to the end or the start of the text.
  void SelectThrough(BOOL bToEnd);

  BOOL m_bHeld = FALSE;
  // The view left the end of the text during this hold.
  BOOL m_bLeftEnd = FALSE;
  // The scroll bar's position when the view was last looked at.
  int m_nSeenPos = 0;
  // The scroll bar gives the pane the keyboard.
  BOOL m_bScrollFocus = FALSE;
  BOOL m_bAcceptFirstFocus = FALSE;
  CString m_strPending;
};

// The chat lists' row font, bold 8-point Courier New, made in font and
// given to ctrl.
void IrcSetListFont(CNodeCtrl& ctrl, CFont& font);

// The members of a channel: a face for each member, "OP" for an operator,
// in the engine's order.
class CIrcNickListCtrl : public CNodeCtrl {
 public:
  // The node list kept between fills.
  static constexpr int kInitialNodes = 300;

  CIrcNickListCtrl();
  ~CIrcNickListCtrl() override;

  BOOL InitControl() override;
  void CreateNodeList();
  // Shows the members (null: none).
  void FillNicks(const CIrcNickList* pNicks);

  // The rows' texts of the last fill ("@" before an operator).
  const CStringArray& GetRowTexts() const { return m_rowTexts; }
  int GetNodeListSize() const { return m_nNodeListSize; }

 private:
  void ReleaseNodeList();

  CBitmap m_bmpMember;
  CBitmap m_bmpOperator;
  int m_nMemberImage = 0;
  int m_nOperatorImage = 0;
  CStringArray m_rowTexts;
  CFont m_font;
  PCTNODELIST m_pNodeList = nullptr;
  int m_nNodeListSize = 0;
};

class CIrcNickView : public CView {
  DECLARE_DYNCREATE(CIrcNickView)

 public:
  void OnDraw(CDC* pDC) override;
  // Fills the list from the engine's members of the window's channel.
  void RefreshNicks();
  // The pane's width for a nickname of nine characters in the list's own
  // font, with its picture and the vertical scroll bar (longer nicks scroll
  // sideways), measured in pWnd's device context.
  static int PaneWidth(CWnd& wnd);
  CIrcNickListCtrl& GetListCtrl() { return m_ctrl; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CIrcNickListCtrl m_ctrl;
};
