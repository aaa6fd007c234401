#include "mail/ui/MailMsgView.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "mail/store/MailMsg.h"
#include "mail/ui/CharFormat.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "net/MailMessages.h"
#include "platform/core/Charset.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "shell/ExternalBrowser.h"

namespace {

constexpr UINT kHandCursor = 123;
constexpr COLORREF kLinkColor = RGB(0, 0, 255);

// Appends the body as the pane holds it: every line break CR LF (a bare CR
// or LF widened, its place recorded) and NUL bytes as blanks, so that pane
// positions follow the bytes.
void AppendPaneBody(std::string& out, const char* p, size_t len, std::vector<long>& widened) {
  out.reserve(out.size() + len + len / 32);
  size_t i = 0;
  while (i < len) {
    // A run of ordinary bytes goes at once.
    size_t run = i;
    while (run < len && p[run] != '\r' && p[run] != '\n' && p[run] != '\0') ++run;
    out.append(p + i, run - i);
    i = run;
    if (i >= len) break;
    const char c = p[i];
    if (c == '\r' && i + 1 < len && p[i + 1] == '\n') {
      out += "\r\n";
      i += 2;
      continue;
    }
    if (c == '\0') {
      out += ' ';
    } else {
      widened.push_back(static_cast<long>(i));
      out += "\r\n";
    }
    ++i;
  }
}

RICHTEXTRUN Run(LONG nStart, LONG nEnd, DWORD dwMask, DWORD dwEffects, COLORREF color = 0) {
  RICHTEXTRUN run{};
  run.chrg = CHARRANGE{nStart, nEnd};
  run.cf.cbSize = sizeof run.cf;
  run.cf.dwMask = dwMask;
  run.cf.dwEffects = dwEffects;
  run.cf.crTextColor = color;
  return run;
}

}  // namespace

IMPLEMENT_DYNCREATE(CMailMsgView, CRichEditView)

BEGIN_MESSAGE_MAP(CMailMsgView, CRichEditView)
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CMailMsgView::CMailMsgView() {
  m_hHandCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kHandCursor));
}

// The hand cursor is the process's shared handle.
CMailMsgView::~CMailMsgView() = default;

void CMailMsgView::OnInitialUpdate() {
  CRichEditView::OnInitialUpdate();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_BOLD;
  cf.dwEffects = 0;
  std::strncpy(cf.szFaceName, "Courier New", LF_FACESIZE - 1);
  GetRichEditCtrl().SetDefaultCharFormat(cf);
  long s = 0, e = 0;
  GetRichEditCtrl().GetSel(s, e);
  GetRichEditCtrl().SetSel(0, -1);
  GetRichEditCtrl().SetSelectionCharFormat(cf);
  GetRichEditCtrl().SetSel(s, e);
  SetMargins(CRect(1440, 1440, 1440, 1440));
  // The reader's folder pane is updated first and may already have shown a
  // message here, whose bold headers the plain format above has just undone.
  if (m_pCurrentMsg) DisplayMessage(m_pCurrentMsg);
}

void CMailMsgView::OnUpdate(CView*, LPARAM, CObject*) {}

CHARFORMAT CMailMsgView::MessageFormat() const {
  CMailSettings& settings = GetMailSettings();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  MakeCharFormat(settings.m_fonts[CMailSettings::styleMessageText],
                 settings.m_fontSizes[CMailSettings::styleMessageText],
                 settings.m_colors[CMailSettings::styleMessageText], &cf);
  cf.dwMask |= CFM_UNDERLINE;
  return cf;
}

void CMailMsgView::DisplayMessage(CMailMsg* pMsg) {
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  ctrl.SetReadOnly(FALSE);
  // Emptied as a whole: selecting all of a long text first would make the
  // control lay out the rest of it.
  ctrl.SetWindowText("");
  m_pCurrentMsg = pMsg;
  m_links.clear();
  m_widenedBreaks.clear();
  m_grownBytes.clear();
  m_lBodyStart = 0;
  m_nShownBytes = -1;
  m_nShownText = -1;
  CHARFORMAT cf = MessageFormat();
  ctrl.SetDefaultCharFormat(cf);
  ctrl.HideSelection(TRUE, FALSE);
  if (pMsg) {
    // Headers, body and the formats of both go in as one text: the pane is
    // laid out once, however long the body and however many links it has.
    // The header block is read on its own, one way for all of it, as the
    // body is in its charset: the pane holds UTF-8 only.
    std::string text = AfxTextToUtf8(SelectHeaderLines(pMsg->headerLines, m_nFullHeaders).view());
    m_lBodyStart = static_cast<long>(text.size());
    std::vector<RICHTEXTRUN> runs;
    runs.push_back(Run(0, static_cast<LONG>(m_lBodyStart), CFM_BOLD, CFE_BOLD));
    AppendBody(*pMsg, text, runs);
    ctrl.ReplaceSel(text.c_str(), runs.data(), static_cast<int>(runs.size()));
  }
  ctrl.SetSel(m_lBodyStart, m_lBodyStart);
  ctrl.SetReadOnly(TRUE);
  ctrl.HideSelection(FALSE, FALSE);
}

void CMailMsgView::AppendBody(const CMailMsg& msg, std::string& text, std::vector<RICHTEXTRUN>& runs) {
  // Only the head of a long body is read and shown, with a note.
  std::string head;
  int64_t total = 0;
  if (!msg.ReadBodyHead(kMaxShownBody, head, total) || total <= 0) return;
  size_t shown = static_cast<size_t>(total) > head.size() ? ShownHeadLength(head) : head.size();
  // Shown in the charset it is in, read one way for all of it.
  const std::string body8 = MailBodyText(std::string_view(head.data(), shown), msg, &m_grownBytes);
  AppendPaneBody(text, body8.data(), body8.size(), m_widenedBreaks);
  const char* body = text.c_str() + m_lBodyStart;
  for (const CTextSpan& span : FindDisplayLinks(body, text.size() - static_cast<size_t>(m_lBodyStart))) {
    long start = m_lBodyStart + static_cast<long>(span.start);
    long end = m_lBodyStart + static_cast<long>(span.end);
    runs.push_back(Run(static_cast<LONG>(start), static_cast<LONG>(end), CFM_UNDERLINE | CFM_COLOR,
                       CFE_UNDERLINE, kLinkColor));
    m_links.push_back(CTextSpan{static_cast<size_t>(start), static_cast<size_t>(end)});
  }
  if (shown == static_cast<size_t>(total)) return;
  m_nShownBytes = static_cast<long>(shown);
  m_nShownText = static_cast<long>(body8.size());
  CString note;
  AfxFormatString2(note, IDS_MAIL_BODY_NOT_ALL_SHOWN, std::to_string(shown).c_str(),
                   std::to_string(total).c_str());
  text += "\r\n\r\n";
  runs.push_back(Run(static_cast<LONG>(text.size()), static_cast<LONG>(text.size() + note.GetLength()),
                     CFM_BOLD, CFE_BOLD));
  text += note.str();
  m_lPaneEnd = static_cast<long>(text.size());
}

void CMailMsgView::Clear() {
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  ctrl.SetReadOnly(FALSE);
  ctrl.SetWindowText("");
  ctrl.SetReadOnly(TRUE);
  m_pCurrentMsg = nullptr;
  m_links.clear();
  m_widenedBreaks.clear();
  m_grownBytes.clear();
  m_lBodyStart = 0;
  m_nShownBytes = -1;
  m_nShownText = -1;
}

void CMailMsgView::CollapseSelection() {
  long s = 0, e = 0;
  GetRichEditCtrl().GetSel(s, e);
  GetRichEditCtrl().SetSel(s, s);
}

void CMailMsgView::SetSelection(long nStart, long nEnd) { GetRichEditCtrl().SetSel(nStart, nEnd); }

long CMailMsgView::BodyToPanePos(long nOffset) const {
  // Text past the part shown: the end of the pane, where the note is.
  if (m_nShownBytes >= 0 && nOffset > m_nShownBytes) return m_lPaneEnd;
  // A body byte's place in the text as read, then in the pane.
  nOffset += static_cast<long>(std::lower_bound(m_grownBytes.begin(), m_grownBytes.end(), nOffset) -
                               m_grownBytes.begin());
  auto widened = std::lower_bound(m_widenedBreaks.begin(), m_widenedBreaks.end(), nOffset);
  return m_lBodyStart + nOffset + static_cast<long>(widened - m_widenedBreaks.begin());
}

long CMailMsgView::TextToPanePos(long nOffset) const {
  if (m_nShownText >= 0 && nOffset > m_nShownText) return m_lPaneEnd;
  auto widened = std::lower_bound(m_widenedBreaks.begin(), m_widenedBreaks.end(), nOffset);
  return m_lBodyStart + nOffset + static_cast<long>(widened - m_widenedBreaks.begin());
}

bool CMailMsgView::IsLinkPos(long nPos) const {
  auto it = std::upper_bound(m_links.begin(), m_links.end(), static_cast<size_t>(nPos),
                             [](size_t pos, const CTextSpan& span) { return pos < span.start; });
  // Links may overlap (an ftp:// inside an http:// link): look back a few.
  for (int k = 0; k < 4 && it != m_links.begin(); ++k) {
    --it;
    if (static_cast<size_t>(nPos) >= it->start && static_cast<size_t>(nPos) < it->end) return true;
  }
  return false;
}

CString CMailMsgView::LinkOnLine(int nLine, int x) {
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  long start = ctrl.LineIndex(nLine);
  int len = ctrl.LineLength(start);
  if (start < 0 || len <= 0) return CString();
  // The whole line, however long: a link in it is never cut.
  CString line;
  int got = ctrl.GetLine(nLine, line.GetBuffer(len + 1), len);
  line.ReleaseBuffer(std::clamp(got, 0, len));
  CClientDC dc(this);
  auto xOfChar = [&](int i) {
    if (i < line.GetLength()) return static_cast<int>(ctrl.GetCharPos(start + i).x);
    CPoint last = ctrl.GetCharPos(start + line.GetLength() - 1);
    return static_cast<int>(last.x + dc.GetTextExtent(line.Right(1)).cx);
  };
  for (const char* prefix : {"http://", "ftp://", "gopher://"}) {
    CTextSpan span{};
    if (!FindLinkInLine(line, prefix, x, xOfChar, &span)) continue;
    CString link = line.Mid(static_cast<int>(span.start), static_cast<int>(span.end - span.start));
    // A link the pane wrapped goes on at the start of the following lines
    // (asked for one by one: the count of all would lay out the whole text).
    for (int next = nLine + 1; span.end == static_cast<size_t>(line.GetLength()); ++next) {
      long nextStart = ctrl.LineIndex(next);
      if (nextStart < 0 || !IsLinkPos(nextStart)) break;
      int nextLen = ctrl.LineLength(nextStart);
      CString more;
      int n = ctrl.GetLine(next, more.GetBuffer(nextLen + 1), nextLen);
      more.ReleaseBuffer(std::clamp(n, 0, nextLen));
      size_t k = LinkContinuationLength(more);
      link += more.Left(static_cast<int>(k));
      if (k < static_cast<size_t>(more.GetLength())) break;
      line = more;
      span.end = k;
    }
    return link;
  }
  return CString();
}

CString CMailMsgView::GetLinkAt(int x, int y) {
  if (m_links.empty()) return CString();
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  CClientDC dc(this);
  int hg = dc.GetTextExtent("Hg").cy;
  CRect client;
  GetClientRect(&client);
  for (int line = ctrl.GetFirstVisibleLine();; ++line) {
    long start = ctrl.LineIndex(line);
    if (start < 0) break;
    int top = ctrl.GetCharPos(start).y;
    if (top > y || top > client.bottom) break;
    // A line reaches down to the next one's top; the last one "Hg" high.
    int bottom = top + hg;
    long nextStart = ctrl.LineIndex(line + 1);
    if (nextStart >= 0) bottom = std::max(bottom, static_cast<int>(ctrl.GetCharPos(nextStart).y));
    if (y < bottom) {
      CString link = LinkOnLine(line, x);
      if (link.IsEmpty() && IsLinkPos(start)) link = WrappedLinkAt(line, x);
      return link;
    }
  }
  return CString();
}

// The point is on a line that a wrapped link continues: the link is taken
// from the line where it starts, so either part opens all of it.
CString CMailMsgView::WrappedLinkAt(int nLine, int x) {
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  long start = ctrl.LineIndex(nLine);
  int len = ctrl.LineLength(start);
  CString line;
  int got = ctrl.GetLine(nLine, line.GetBuffer(len + 1), len);
  line.ReleaseBuffer(std::clamp(got, 0, len));
  long cont = static_cast<long>(LinkContinuationLength(line));
  if (cont == 0 || x >= ctrl.GetCharPos(start + cont).x) return CString();
  for (int up = nLine - 1; up >= 0; --up) {
    long upStart = ctrl.LineIndex(up);
    int upLen = ctrl.LineLength(upStart);
    if (upLen <= 0) break;
    CString link = LinkOnLine(up, ctrl.GetCharPos(upStart + upLen - 1).x);
    if (!link.IsEmpty()) return link;
    if (!IsLinkPos(upStart)) break;
  }
  return CString();
}

void CMailMsgView::OpenLink(const CString& strUrl) { OpenUrlInChosenBrowser(strUrl, TRUE); }

void CMailMsgView::OnSetFocus(CWnd* pOldWnd) {
  CRichEditView::OnSetFocus(pOldWnd);
  if (CFrameWnd* pFrame = GetParentFrame()) {
    CString text = AfxLoadString(IDS_MAIL_STATUS_MESSAGE);
    pFrame->SendMessage(WM_MAIL_STATUSTEXT, 2, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void CMailMsgView::OnLButtonDown(UINT nFlags, CPoint point) {
  CString link = GetLinkAt(point.x, point.y);
  if (link.IsEmpty()) {
    CRichEditView::OnLButtonDown(nFlags, point);
    return;
  }
  OpenLink(link);
}

BOOL CMailMsgView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    if (!GetLinkAt(pt.x, pt.y).IsEmpty()) {
      ::SetCursor(m_hHandCursor);
      return TRUE;
    }
  }
  return CRichEditView::OnSetCursor(pWnd, nHitTest, message);
}
