#include "irc/IrcViews.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "irc/IrcChanDoc.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcText.h"
#include "platform/core/Charset.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Edit.h"

namespace {

// The input line: child, visible, border, multi-line, scrolling down as it
// fills (no horizontal scrolling: long lines wrap).
constexpr DWORD kInputStyle = 0x50800044;
// The output pane: the same, with a vertical scroll bar, read-only.
constexpr DWORD kDisplayStyle = 0x50A00844;

// Posted by the output pane to itself: the view has moved by a key, whose
// own handling runs after the pane has heard of it.
constexpr UINT kViewMovedByKey = WM_USER + 13;

// The bitmaps of the members pane: a member, an operator.
constexpr UINT kMemberBitmap = 199;
constexpr UINT kOperatorBitmap = 200;

}  // namespace

// CIRCView ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIRCView, CView)

void CIRCView::OnDraw(CDC*) { GetDocument(); }

// CIRCEditView -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIRCEditView, CEditView)

BEGIN_MESSAGE_MAP(CIRCEditView, CEditView)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnTextChanged)
END_MESSAGE_MAP()

BOOL CIRCEditView::OnTextChanged() {
  if (!m_bAdding) m_nKnownLength = -1;
  return CEditView::OnEditChange();
}

CIRCEditView::CIRCEditView() = default;

CIRCEditView::~CIRCEditView() = default;

void CIRCEditView::OnInitialUpdate() {
  m_pParentFrame = dynamic_cast<CIRCMDIChildWnd*>(GetParentFrame());
  CEditView::OnInitialUpdate();
}

void CIRCEditView::OnDraw(CDC*) { GetDocument(); }

CIRCDoc* CIRCEditView::SessionDoc() const {
  auto* pFrame = dynamic_cast<CIRCMDIChildWnd*>(GetParentFrame());
  if (pFrame && pFrame->GetSessionDoc()) return pFrame->GetSessionDoc();
  return GetIrcSession();
}

void CIRCEditView::ApplyFontFrom(CFont& font) {
  if (!font.GetSafeHandle()) return;
  LOGFONT lf{};
  font.GetLogFont(&lf);
  m_font.DeleteObject();
  if (m_font.CreateFontIndirect(&lf)) SetFont(&m_font, TRUE);
}

namespace {

// Text whose length in the pane is its length in bytes: printable ASCII,
// tabs, and line breaks as CR LF pairs.
bool CountsAsItsBytes(const char* psz) {
  for (const char* p = psz; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\r') {
      if (p[1] != '\n') return false;
      ++p;
      continue;
    }
    if ((c < 0x20 && c != '\t') || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

int CIRCEditView::AddText(const char* pszText) {
  const char* pszAdd = pszText ? pszText : "";
  const int nIncoming = static_cast<int>(std::strlen(pszAdd));
  int nEnd = m_nKnownLength >= 0 ? m_nKnownLength : GetWindowTextLength();
  m_bAdding = TRUE;
  // The pane keeps the newest lines: the oldest go to make room.
  if (nEnd + nIncoming > kTextLimit) {
    DropOldestLines(nEnd, nIncoming);
    nEnd = GetWindowTextLength();
  }
  CEdit& edit = GetEditCtrl();
  edit.SetSel(nEnd, nEnd, TRUE);
  edit.ReplaceSel(pszAdd, FALSE);
  m_bAdding = FALSE;
  // Plain text adds its bytes; anything else is counted by the pane.
  m_nKnownLength = CountsAsItsBytes(pszAdd) ? nEnd + nIncoming : -1;
  return 1;
}

void CIRCEditView::DropOldestLines(int nLength, int nIncoming) {
  // A quarter of the limit goes at once, so that a busy pane does not cut
  // at every line.
  const int nKeep = std::max(kTextLimit - kTextLimit / 4 - nIncoming, 0);
  CString text;
  GetWindowText(text);
  int nFrom = std::max(nLength - nKeep, 0);
  int nCut = text.Find("\r\n", nFrom);
  nCut = nCut < 0 ? text.GetLength() : nCut + 2;
  CEdit& edit = GetEditCtrl();
  edit.SetSel(0, nCut, TRUE);
  edit.ReplaceSel("", FALSE);
  m_nKnownLength = -1;
  m_nDropped += nCut;
}

// CIRCCmdView -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIRCCmdView, CIRCEditView)

BEGIN_MESSAGE_MAP(CIRCCmdView, CIRCEditView)
ON_WM_CHAR()
END_MESSAGE_MAP()

BOOL CIRCCmdView::PreCreateWindow(CREATESTRUCT& cs) {
  BOOL bDone = CIRCEditView::PreCreateWindow(cs);
  cs.style = kInputStyle;
  return bDone;
}

void CIRCCmdView::OnInitialUpdate() {
  ApplyFont();
  CIRCEditView::OnInitialUpdate();
  // The server takes a line of 512 bytes: what is typed is measured in
  // bytes. A paste goes in whole: Enter sends it in as many messages as it
  // takes.
  AfxEditLimitBytes(GetEditCtrl().m_hWnd, kMaxInput, EditPaste::Whole);
}

void CIRCCmdView::ApplyFont() {
  if (CIRCDoc* pDoc = SessionDoc()) ApplyFontFrom(pDoc->GetInputFont());
}

void CIRCCmdView::OnChar(UINT nChar, UINT, UINT) {
  if (nChar != '\r') {
    Default();
    return;
  }
  // Everything in the line goes, however long (a paste can hold more than
  // may be typed): each of its lines in order, as if typed one by one. A
  // line that was refused stays, with the lines after it.
  CString text;
  GetWindowText(text);
  const std::string all = text.str();
  for (size_t start = 0;;) {
    const size_t crlf = all.find("\r\n", start);
    const std::string line = all.substr(start, crlf == std::string::npos ? std::string::npos : crlf - start);
    m_bKeepLine = FALSE;
    m_bEndLines = FALSE;
    if (CWnd* pFrame = GetParentFrame())
      pFrame->SendMessage(WM_IRC_EVENT, IRC_EVENT_INPUT, reinterpret_cast<LPARAM>(line.c_str()));
    // The frame may have closed the window meanwhile.
    if (!GetSafeHwnd() || IsDeletePending()) return;
    if (m_bKeepLine) {
      SetWindowText(all.substr(start).c_str());
      return;
    }
    if (crlf == std::string::npos) break;
    if (m_bEndLines) {
      SetWindowText(all.substr(crlf + 2).c_str());
      return;
    }
    start = crlf + 2;
  }
  SetWindowText("");
}

// CIRCDisplayView -----------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIRCDisplayView, CIRCEditView)

BEGIN_MESSAGE_MAP(CIRCDisplayView, CIRCEditView)
ON_WM_LBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_VSCROLL()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_MOUSEWHEEL()
ON_CONTROL_REFLECT_EX(EN_VSCROLL, OnScrolled)
ON_MESSAGE(kViewMovedByKey, OnViewMovedByKey)
END_MESSAGE_MAP()

BOOL CIRCDisplayView::PreCreateWindow(CREATESTRUCT& cs) {
  BOOL bDone = CIRCEditView::PreCreateWindow(cs);
  cs.style = kDisplayStyle;
  return bDone;
}

void CIRCDisplayView::OnInitialUpdate() {
  ApplyFont();
  CIRCEditView::OnInitialUpdate();
  // The newest lines are what the pane is read for: made smaller, it keeps
  // them in view, also when all its lines fitted.
  AfxEditFollowEnd(m_hWnd);
  if (auto* pServer = dynamic_cast<CIrcMainWnd*>(m_pParentFrame)) {
    pServer->PostMessage(WM_IRC_EVENT, IRC_EVENT_DIALOG_FOCUS, 0);
    m_bAcceptFirstFocus = TRUE;
  }
}

void CIRCDisplayView::OnDraw(CDC*) { GetDocument(); }

void CIRCDisplayView::ApplyFont() {
  if (CIRCDoc* pDoc = SessionDoc()) ApplyFontFrom(pDoc->GetDisplayFont());
}

int CIRCDisplayView::AddText(const char* pszText) {
  if (!m_bHeld) return CIRCEditView::AddText(pszText);
  // Each text is read on its own before the held ones are joined: the pane
  // reads what it is given whole, and one Latin-1 line among UTF-8 ones
  // would garble them all.
  m_strPending += CString(AfxTextToUtf8(pszText ? pszText : ""));
  if (m_strPending.GetLength() > kHoldLimit) ReleaseHeldText();
  return 1;
}

CIRCCmdView* CIRCDisplayView::InputView() const {
  CIRCMDIChildWnd* pFrame =
      m_pParentFrame ? m_pParentFrame : dynamic_cast<CIRCMDIChildWnd*>(GetParentFrame());
  return pFrame ? pFrame->GetInputView() : nullptr;
}

void CIRCDisplayView::Hold() {
  if (m_bHeld) return;
  m_bHeld = TRUE;
  m_bLeftEnd = !IsAtEnd();
  m_nSeenPos = GetScrollPos(SB_VERT);
}

void CIRCDisplayView::ReleaseHeldText() {
  m_bHeld = FALSE;
  m_bLeftEnd = FALSE;
  if (!m_strPending.IsEmpty()) {
    CString pending = m_strPending;
    m_strPending.Empty();
    AddText(pending);
  }
}

void CIRCDisplayView::EndHoldUnlessFocused() {
  // Only the pane's losing the keyboard ends a hold: one begun without the
  // keyboard would never end.
  if (m_bHeld && ::GetFocus() != m_hWnd) ReleaseHeldText();
}

BOOL CIRCDisplayView::IsAtEnd() {
  // The view goes no further down: the edit's scroll bar is at its end.
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  if (!GetScrollInfo(SB_VERT, &si, SIF_ALL)) return TRUE;
  if (si.nPos >= si.nMax - static_cast<int>(std::max<UINT>(si.nPage, 1)) + 1) return TRUE;
  // Or the view is where an append leaves it, which may be a row short of
  // the bar's end (and where the wheel brings it back): the newest line
  // whole in view and the empty row its line break begins below it, unless
  // the pane has no room for both.
  CEdit& edit = GetEditCtrl();
  const int nLast = edit.GetLineCount() - 1;
  const int nLastStart = edit.LineIndex(nLast);
  if (nLast < 1 || nLastStart < 0 || edit.LineLength(nLastStart) != 0) return FALSE;
  const CPoint top = edit.PosFromChar(static_cast<UINT>(edit.LineIndex(nLast - 1)));
  const CPoint foot = edit.PosFromChar(static_cast<UINT>(nLastStart));
  const int nRow = foot.y - top.y;
  CRect client;
  GetClientRect(&client);
  if (nRow <= 0 || top.y < 0 || foot.y > client.bottom) return FALSE;
  return foot.y + nRow <= client.bottom || client.Height() < 2 * nRow;
}

void CIRCDisplayView::OnLButtonDown(UINT, CPoint) {
  Hold();
  Default();
  EndHoldUnlessFocused();
}

void CIRCDisplayView::OnSetFocus(CWnd*) {
  if (m_bHeld || m_bScrollFocus) {
    Default();
    // A hold that starts here starts with nothing kept back; the lines held
    // while the view is away from the end wait until it is back.
    if (!m_strPending.IsEmpty() && IsAtEnd()) {
      CString pending = m_strPending;
      m_strPending.Empty();
      CIRCEditView::AddText(pending);
    }
    return;
  }
  if (m_bAcceptFirstFocus) {
    m_bAcceptFirstFocus = FALSE;
    Default();
    return;
  }
  // The keyboard belongs to the input line.
  if (CIRCCmdView* pInput = InputView())
    pInput->SetFocus();
  else
    Default();
}

void CIRCDisplayView::OnKillFocus(CWnd*) {
  Default();
  ReleaseHeldText();
}

void CIRCDisplayView::OnVScroll(UINT, UINT, CScrollBar*) {
  // The scroll bar's clicks are clicks into the pane: it takes the keyboard.
  // New text waits once the view has left the end (NoteViewMoved).
  if (::GetFocus() != m_hWnd) {
    m_bScrollFocus = TRUE;
    SetFocus();
    m_bScrollFocus = FALSE;
  }
  Default();
}

BOOL CIRCDisplayView::OnScrolled() {
  // The pane's own appends move the view too; they hold nothing.
  if (!IsAdding()) NoteViewMoved();
  return FALSE;
}

void CIRCDisplayView::OnKeyDown(UINT nChar, UINT, UINT) {
  // Where the keys before this one took the view counts too: they may
  // follow one another faster than the view is looked at.
  NoteViewMoved();
  if ((nChar == VK_HOME || nChar == VK_END) && GetKeyState(VK_CONTROL) < 0) {
    if (GetKeyState(VK_SHIFT) < 0) {
      SelectThrough(nChar == VK_END);
      // At the end the held text has come already; looking at the view
      // again would end the hold that keeps the selection.
      if (nChar == VK_END) return;
    } else {
      // The caret goes to the start or the end of the text, and the view
      // with it.
      const int nAt = nChar == VK_END ? GetWindowTextLength() : 0;
      GetEditCtrl().SetSel(nAt, nAt, FALSE);
    }
  } else {
    Default();
  }
  // The keys that move the view (the pages, the arrows) move it without a
  // notice of the edit's, and only once this handler is done: the view is
  // looked at then.
  const BOOL bAskedForEnd = nChar == VK_NEXT || (nChar == VK_END && GetKeyState(VK_CONTROL) < 0);
  PostMessage(kViewMovedByKey, bAskedForEnd);
}

void CIRCDisplayView::SelectThrough(BOOL bToEnd) {
  CEdit& edit = GetEditCtrl();
  int nStart = 0, nEnd = 0;
  edit.GetSel(nStart, nEnd);
  if (!bToEnd) {
    // The selection reaches back to the start; the caret and the view go
    // there.
    edit.SetSel(nEnd, 0, FALSE);
    return;
  }
  // At the end what was held comes, and the selection reaches over it: the
  // append would otherwise have taken it away.
  const BOOL bSelected = nStart != nEnd;
  const int nDropped = GetDroppedLength();
  ReleaseHeldText();
  nStart = std::max(nStart - (GetDroppedLength() - nDropped), 0);
  edit.SetSel(nStart, GetWindowTextLength(), FALSE);
  // Like the click that made it, a selection holds what comes next, so
  // that it is still there to be copied.
  if (bSelected) Hold();
}

LRESULT CIRCDisplayView::OnViewMovedByKey(WPARAM wParam, LPARAM) {
  // A key that took the keyboard to the input line (typing) ended the hold
  // and moved no view.
  if (::GetFocus() == m_hWnd) NoteViewMoved(wParam != 0);
  return 0;
}

BOOL CIRCDisplayView::OnMouseWheel(UINT, short zDelta, CPoint) {
  if (zDelta < 0) NoteViewMoved(TRUE);
  Default();
  return TRUE;
}

void CIRCDisplayView::NoteViewMoved(BOOL bAskedForEnd) {
  const int nPos = GetScrollPos(SB_VERT);
  const BOOL bMovedDown = nPos > m_nSeenPos;
  m_nSeenPos = nPos;
  if (!IsAtEnd()) {
    // Older lines are being read (the wheel, the keys, the bar): new ones
    // wait, wherever the keyboard is.
    Hold();
    m_bLeftEnd = TRUE;
  } else if (m_bHeld && (m_bLeftEnd || bAskedForEnd || bMovedDown || ::GetFocus() != m_hWnd)) {
    // Back at the end, by whatever route, or at the end and asked for more:
    // what was held comes.
    ReleaseHeldText();
  }
}

void CIRCDisplayView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The pane is read-only: what the user types while it has the keyboard
  // is meant for the input line, which takes the keyboard (ending the hold)
  // and the character. Control characters (a copy's) stay here.
  CIRCCmdView* pInput = InputView();
  const bool bTyping = nChar >= 0x20 || nChar == '\r' || nChar == '\b';
  if (!pInput || !bTyping) {
    Default();
    return;
  }
  pInput->SetFocus();
  pInput->SendMessage(WM_CHAR, nChar, MAKELPARAM(nRepCnt, nFlags));
}

// CIrcNickListCtrl ------------------------------------------------------------------

CIrcNickListCtrl::CIrcNickListCtrl() = default;

CIrcNickListCtrl::~CIrcNickListCtrl() { ReleaseNodeList(); }

BOOL CIrcNickListCtrl::InitControl() {
  if (!CNodeCtrl::InitControl()) return FALSE;
  SetImageSize(0, 15, 15, 1);
  SetSpacingA(1);
  SetSpacingB(1);
  m_bmpMember.DeleteObject();
  m_bmpOperator.DeleteObject();
  m_nMemberImage = m_bmpMember.LoadBitmap(kMemberBitmap) ? AddImage(-1, 1, m_bmpMember, nullptr, 1) : 0;
  m_nOperatorImage =
      m_bmpOperator.LoadBitmap(kOperatorBitmap) ? AddImage(-1, 2, m_bmpOperator, nullptr, 1) : 0;
  m_nMemberImage = std::max(m_nMemberImage, 0);
  m_nOperatorImage = std::max(m_nOperatorImage, 0);
  IrcSetListFont(*this, m_font);
  return TRUE;
}

void IrcSetListFont(CNodeCtrl& ctrl, CFont& font) {
  LOGFONT lf{};
  lf.lfWeight = FW_BOLD;
  {
    CClientDC dc(&ctrl);
    lf.lfHeight = -MulDiv(8, dc.GetDeviceCaps(LOGPIXELSY), 72);
  }
  std::strcpy(lf.lfFaceName, "Courier New");
  font.DeleteObject();
  if (font.CreateFontIndirect(&lf)) ctrl.SetControlFont(font);
}

void CIrcNickListCtrl::CreateNodeList() {
  ReleaseNodeList();
  m_pNodeList = AllocNodeList(kInitialNodes);
  m_nNodeListSize = m_pNodeList ? kInitialNodes : 0;
}

void CIrcNickListCtrl::ReleaseNodeList() {
  // The list is ours, also once the window is gone (at destruction).
  if (m_pNodeList) ::FreeNodeList(nullptr, m_pNodeList);
  m_pNodeList = nullptr;
  m_nNodeListSize = 0;
}

void CIrcNickListCtrl::FillNicks(const CIrcNickList* pNicks) {
  m_rowTexts.RemoveAll();
  if (pNicks)
    for (const IRC_NICK& member : *pNicks) m_rowTexts.Add(member.bOp ? "@" + member.strNick : member.strNick);
  const int n = static_cast<int>(m_rowTexts.GetSize());
  DeleteAllNodes();
  // A list too small for this fill is replaced by one of exactly its size;
  // a larger one is kept. After an earlier failure there is none.
  if (!m_pNodeList || (n > kInitialNodes && n != m_nNodeListSize)) {
    ReleaseNodeList();
    int nSize = std::max(kInitialNodes, n);
    m_pNodeList = AllocNodeList(nSize);
    m_nNodeListSize = m_pNodeList ? nSize : 0;
  }
  if (!m_pNodeList) return;
  for (int i = 0; i < n; ++i) {
    const CString& row = m_rowTexts[i];
    BOOL bOp = !row.IsEmpty() && row[0] == '@';
    CString text = bOp ? row.Mid(1) : row;
    if (SetListText(m_pNodeList, i, text.GetLength(), text, 0) != 0 ||
        SetListImage(m_pNodeList, i, 0, bOp ? m_nOperatorImage : m_nMemberImage, 0) != 0) {
      // The control refused: it keeps no node list and shows no rows.
      ReleaseNodeList();
      return;
    }
  }
  if (n > 0 && InsertRootNodes(n, m_pNodeList) != 0) ReleaseNodeList();
}

// CIrcNickView ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CIrcNickView, CView)

BEGIN_MESSAGE_MAP(CIrcNickView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

void CIrcNickView::OnDraw(CDC*) { GetDocument(); }

int CIrcNickView::PaneWidth(CWnd& wnd) {
  LOGFONT lf{};
  lf.lfWeight = FW_BOLD;
  CClientDC dc(&wnd);
  lf.lfHeight = -MulDiv(8, dc.GetDeviceCaps(LOGPIXELSY), 72);
  std::strcpy(lf.lfFaceName, "Courier New");
  CFont font;
  int cx = 0;
  if (font.CreateFontIndirect(&lf)) {
    CFont* pOld = dc.SelectObject(&font);
    cx = dc.GetTextExtent("NNNNNNNNN", 9).cx;
    dc.SelectObject(pOld);
  }
  // The picture (15) and its gap, the label's padding and the row's margin,
  // the scroll bar, and the pane's border of one pixel each side.
  constexpr int kPicture = 15 + 1, kPadding = 2 * 2 + 4, kBorder = 2;
  return cx + kPicture + kPadding + GetSystemMetrics(SM_CXVSCROLL) + kBorder;
}

int CIrcNickView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // Child, visible, both scroll bars: servers allow nicks far longer than
  // the pane is wide.
  if (m_ctrl.Create(m_hWnd, 0, 0, 0, 0, 0x50300000, 0, 1)) {
    m_ctrl.InitControl();
    m_ctrl.CreateNodeList();
  }
  return 0;
}

void CIrcNickView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_ctrl.GetSafeHwnd()) m_ctrl.MoveWindow(1, 1, std::max(cx - 2, 0), std::max(cy - 2, 0), TRUE);
}

void CIrcNickView::RefreshNicks() {
  auto* pDoc = dynamic_cast<CIrcChanDoc*>(GetDocument());
  CIRCDoc* pSession = pDoc ? pDoc->GetSessionDoc() : nullptr;
  if (!pSession || !pSession->GetEngine() || !m_ctrl.GetSafeHwnd()) return;
  const CString channel = pSession->GetSlotName(pDoc->GetWindowSlot());
  m_ctrl.FillNicks(pSession->GetEngine()->GetChanNickList(channel));
}
