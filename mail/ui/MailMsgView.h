#pragma once
// CMailMsgView: the mail reader's bottom pane, a read-only rich edit that
// shows one message: its header lines in bold (the short selection, or all
// of them), then the body as plain text with its web addresses marked as
// links (underlined, blue). Of a long body only the first few megabytes are
// read and shown, followed by a note; Save Message Text keeps the whole. A
// click on a link opens it in the chosen browser; the pointer is a hand over
// a link. The frame's Copy, Select All and Print Message reach the view's
// base; the message list's Find selects found text here.

#include <string>
#include <vector>

#include "mail/ui/MailTextScan.h"
#include "platform/ui/RichEditView.h"

class CMailMsg;

class CMailMsgView : public CRichEditView {
  DECLARE_DYNCREATE(CMailMsgView)

 public:
  CMailMsgView();
  ~CMailMsgView() override;

  // Shows the message (which the caller keeps); it becomes the current one.
  void DisplayMessage(CMailMsg* pMsg);
  // Empties the pane and forgets the current message.
  void Clear();
  void CollapseSelection();
  void SetSelection(long nStart, long nEnd);
  // The link text under a client point, or empty.
  CString GetLinkAt(int x, int y);
  // Opens a link as a click does: the chosen outside browser, else a new
  // web window of the program's own.
  static void OpenLink(const CString& strUrl);

  CMailMsg* GetCurrentMessage() const { return m_pCurrentMsg; }
  // Where the shown message's body starts, and the pane position of a byte
  // offset into that message's body as stored (the end of the pane for one
  // past the part shown).
  long GetBodyStart() const { return m_lBodyStart; }
  long BodyToPanePos(long nOffset) const;
  // The pane position of an offset into the body's text as it is read in
  // its charset (CMailMsg::Search's offsets).
  long TextToPanePos(long nOffset) const;

  // 1: every header line; 0: the short selection. Applies to the next
  // display.
  int m_nFullHeaders = 0;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  CHARFORMAT MessageFormat() const;
  // Appends the body as the pane shows it, with its links' formats, and
  // the note when only its head is shown.
  void AppendBody(const CMailMsg& msg, std::string& text, std::vector<RICHTEXTRUN>& runs);
  // TRUE when pane position lies inside a marked link.
  bool IsLinkPos(long nPos) const;
  CString LinkOnLine(int nLine, int x);
  CString WrappedLinkAt(int nLine, int x);

  CMailMsg* m_pCurrentMsg = nullptr;
  HCURSOR m_hHandCursor = nullptr;
  long m_lBodyStart = 0;
  // The marked links in pane positions, sorted by start.
  std::vector<CTextSpan> m_links;
  // Positions in the body as stored whose character took more bytes once
  // read in its charset (UTF-8), once for each byte more.
  std::vector<long> m_grownBytes;
  // Positions in the body as read where a bare line feed became CR LF:
  // each shifts later body offsets by one.
  std::vector<long> m_widenedBreaks;
  // The bytes of a long body shown, before the note that the rest is not;
  // -1 when the whole body is shown.
  long m_nShownBytes = -1;
  long m_nShownText = -1;  // the length of the text shown, when not all is
  long m_lPaneEnd = 0;
};
