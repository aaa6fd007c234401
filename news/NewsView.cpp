// The news window's article pane.

#include "news/NewsView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "net/WholeFile.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsText.h"
#include "news/NewsViewStrings.h"
#include "news/store/NewsStrings.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ExternalBrowser.h"

namespace {

constexpr UINT kContextMenu = 178;
constexpr COLORREF kAddressColor = RGB(0, 0, 255);
// 1440 twips, one inch, used for each margin in OnInitialUpdate.
constexpr long kOneInch = 1440;
// Commands the pane's keys send to the window.
constexpr UINT kGetArticles = 33417;
constexpr UINT kPreviousArticle = 32919;
constexpr UINT kNextArticle = 33492;
constexpr UINT kNextUnread = 32916;
constexpr UINT kPreviousUnread = 32918;
constexpr UINT kRetrieveNextUnread = 32917;
constexpr UINT kSelectAll = 33429;

// This test is wider than the one in NewsText.cpp: vertical tab and form feed also end an address.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

BOOL FindWebAddress(const char* pszText, int nLength, CNewsAddress* pFound) {
  // The scan is bounded by nLength; a NUL also stops the address below.
  if (!pszText || nLength <= 0) return FALSE;
  const char* pSlash = static_cast<const char*>(std::memchr(pszText, '/', static_cast<size_t>(nLength)));
  // Only the first '/' in the range is tried, and "://" must surround it.
  if (!pSlash || pSlash == pszText) return FALSE;
  const int nSlash = static_cast<int>(pSlash - pszText);
  if (pszText[nSlash - 1] != ':' || nSlash + 1 >= nLength || pszText[nSlash + 1] != '/') return FALSE;
  int nScheme = nSlash - 1;
  while (nScheme > 0 && IsAlpha(pszText[nScheme - 1])) --nScheme;
  const int nSchemeLength = nSlash - 1 - nScheme;
  bool bKnown = false;
  // The whole scheme is matched, ignoring case, against the four known ones.
  for (const char* pszScheme : {"http", "ftp", "gopher", "mailto"}) {
    if (static_cast<int>(std::strlen(pszScheme)) == nSchemeLength &&
        strncasecmp(pszText + nScheme, pszScheme, static_cast<size_t>(nSchemeLength)) == 0)
      bKnown = true;
  }
  if (!bKnown) return FALSE;
  int nEnd = nSlash + 2;
  while (nEnd < nLength && pszText[nEnd] && !IsBlank(pszText[nEnd])) ++nEnd;
  --nEnd;
  // Trailing punctuation is the sentence's, but the slash that ends a
  // directory's address is the address's own.
  while (nEnd > nSlash + 1 && !IsAlnum(pszText[nEnd]) && pszText[nEnd] != '/') --nEnd;
  bool bHost = false;
  for (int i = nSlash + 2; i <= nEnd && !bHost; ++i) bHost = IsAlnum(pszText[i]);
  if (!bHost) return FALSE;
  // Both offsets are relative to pszText, and nEnd is inclusive, so callers add 1 for the end of a
  // range.
  pFound->nStart = nScheme;
  pFound->nEnd = nEnd;
  return TRUE;
}

IMPLEMENT_DYNCREATE(CNewsView, CRichEditView)

BEGIN_MESSAGE_MAP(CNewsView, CRichEditView)
ON_WM_SIZE()
ON_WM_CHAR()
ON_WM_SETFOCUS()
ON_WM_CONTEXTMENU()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_COMMAND(kSelectAll, OnSelectAll)
END_MESSAGE_MAP()

CNewsView::CNewsView() = default;
CNewsView::~CNewsView() = default;

CNewsDoc* CNewsView::GetNewsDoc() const { return dynamic_cast<CNewsDoc*>(GetDocument()); }

CNewsMDIChildWnd* CNewsView::GetNewsFrame() const {
  return dynamic_cast<CNewsMDIChildWnd*>(GetParentFrame());
}

void CNewsView::OnInitialUpdate() {
  CRichEditView::OnInitialUpdate();
  CHARFORMAT cf = DefaultFormat();
  // Only the face and the cleared bold are applied here; ReloadArticle later sets the full default
  // format.
  cf.dwMask = CFM_FACE | CFM_BOLD;
  cf.dwEffects &= ~CFE_BOLD;
  GetRichEditCtrl().SetDefaultCharFormat(cf);
  SetMargins(CRect(kOneInch, kOneInch, kOneInch, kOneInch));
  GetRichEditCtrl().SetReadOnly(TRUE);
  CopyReplyMarkers();
}

void CNewsView::CopyReplyMarkers() {
  // The buffer is zeroed first, so the copy below is always NUL-terminated and a view without a
  // document has no markers.
  std::memset(m_szReplyMarkers, 0, sizeof m_szReplyMarkers);
  CNewsDoc* pDoc = GetNewsDoc();
  if (!pDoc) return;
  // Whole characters: the box counts characters, and a marker beyond ASCII
  // is matched as the character it is.
  const std::string_view markers = pDoc->m_strReplyMarkers.view();
  size_t at = 0;
  // At most kReplyMarkers characters are taken.
  for (int n = 0; n < kReplyMarkers && at < markers.size(); ++n) {
    // Each step advances at least one byte, whatever AfxUtf8SequenceAt returns, so the loop always
    // ends.
    const size_t length = std::max<size_t>(1, AfxUtf8SequenceAt(markers.data() + at, markers.size() - at));
    // A character that would not fit together with the closing NUL is left out whole rather than
    // cut.
    if (at + length > sizeof m_szReplyMarkers - 1) break;
    at += length;
  }
  std::memcpy(m_szReplyMarkers, markers.data(), at);
}

// Whether the text at p (n bytes) starts with one of the marker characters.
bool CNewsView::StartsWithReplyMarker(const char* p, size_t n) const {
  if (n == 0) return false;
  // The text's first character, whether a whole UTF-8 sequence or one byte, is compared with each
  // whole marker character. So a marker never matches just the lead byte of a longer character.
  const size_t length = std::max<size_t>(1, AfxUtf8SequenceAt(p, n));
  const std::string_view first(p, length);
  const std::string_view markers(m_szReplyMarkers);
  for (size_t at = 0; at < markers.size();) {
    const size_t marker = std::max<size_t>(1, AfxUtf8SequenceAt(markers.data() + at, markers.size() - at));
    if (markers.substr(at, marker) == first) return true;
    at += marker;
  }
  return false;
}

void CNewsView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // Other hints are ignored, and so is a call before the window exists.
  if (lHint != CNewsDoc::hintArticleView || !m_hWnd) return;
  // The markers are copied first so the reload colours quotes with the document's current setting.
  CopyReplyMarkers();
  ReloadArticle();
}

CHARFORMAT CNewsView::DefaultFormat() const {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  CNewsDoc* pDoc = GetNewsDoc();
  // Without a document only cbSize is set and dwMask stays 0.
  if (!pDoc) return cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
  std::strncpy(cf.szFaceName, pDoc->m_fontBody.strFace, LF_FACESIZE - 1);
  cf.yHeight = pDoc->m_nBodyFontPoints * 2;
  cf.crTextColor = pDoc->m_colors[CNewsDoc::colorBody];
  cf.dwEffects = 0;
  if (pDoc->m_fontBody.nWeight == FW_BOLD) cf.dwEffects |= CFE_BOLD;
  if (pDoc->m_fontBody.bItalic) cf.dwEffects |= CFE_ITALIC;
  return cf;
}

// Showing the article ---------------------------------------------------------------

void CNewsView::ClearArticle() {
  m_strText.clear();
  m_shown = CShownArticle{};
  DeleteContents();
}

void CNewsView::ShowArticleText(CGroupEntry* pEntry, const CArticleHeader* pHeader) {
  CNewsDoc* pDoc = GetNewsDoc();
  const char* pszText = pDoc && pEntry ? pDoc->GetArticleTextBuffer(pEntry) : nullptr;
  // Shown in the charset the article declares, read one way for all of it:
  // the whole of it, as UTF-16 and UTF-32 text holds NULs (the size counts
  // the closing one).
  const DWORD nSize = pszText ? pDoc->GetArticleTextLength(pEntry) : 0;
  // nSize counts the closing NUL, so one byte is dropped. A zero size falls back to strlen, which
  // stops at the first NUL.
  m_strText = pszText ? ArticleAsText(std::string_view(pszText, nSize > 0 ? nSize - 1 : std::strlen(pszText)))
                      : std::string();
  m_shown = CShownArticle{};
  // m_shown is filled only for a non-empty article that has a header; otherwise it stays empty.
  if (pHeader && !m_strText.empty())
    m_shown = {true, pHeader->m_nArticle, MessageIdKey(pHeader->GetFieldView(HDR_FIELD_MESSAGE_ID))};
  ReloadArticle();
}

void CNewsView::ReloadArticle() {
  // Without a window, m_strText is kept for a later reload.
  if (!m_hWnd) return;
  DeleteContents();
  CHARFORMAT cf = DefaultFormat();
  GetRichEditCtrl().SetDefaultCharFormat(cf);
  Display();
}

void CNewsView::Display() {
  CNewsDoc* pDoc = GetNewsDoc();
  if (!pDoc || m_strText.empty()) return;
  const char* pszText = m_strText.c_str();
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  CWaitCursor wait;
  // Redraw is turned off and the selection hidden while the text is replaced. Both are restored at
  // the end.
  SetRedraw(FALSE);
  // The control is read-only at all other times; it is writable only for the ReplaceSel below.
  ctrl.SetReadOnly(FALSE);
  ctrl.HideSelection(TRUE, FALSE);
  // Emptied first, so the new text is laid out lazily as a new text is.
  ctrl.SetWindowText("");
  // The formats go in with the text as one change: set one by one, each
  // would lay the whole text out again.
  std::vector<RICHTEXTRUN> runs;
  auto format = [&runs](long nStart, long nEnd, DWORD dwMask, DWORD dwEffects, COLORREF cr) {
    RICHTEXTRUN run{};
    run.chrg.cpMin = nStart;
    run.chrg.cpMax = nEnd;
    run.cf.cbSize = sizeof run.cf;
    run.cf.dwMask = dwMask;
    run.cf.dwEffects = dwEffects;
    run.cf.crTextColor = cr;
    runs.push_back(run);
  };
  const char* p = pszText;
  const long nLength = static_cast<long>(std::strlen(pszText));
  // Logical lines: [start, end) without their line break.
  auto lineEnd = [&](long nStart) {
    long n = nStart;
    while (n < nLength && p[n] != '\r' && p[n] != '\n') ++n;
    return n;
  };
  auto nextLine = [&](long nEnd) {
    if (nEnd < nLength && p[nEnd] == '\r') ++nEnd;
    if (nEnd < nLength && p[nEnd] == '\n') ++nEnd;
    return nEnd;
  };
  // The header block ends before the first empty line.
  long nPos = 0;
  // -1 means there is no header block.
  long nHeaderEnd = -1;
  int nHeaderLines = 0;
  while (nPos < nLength) {
    if (p[nPos] == '\r' || p[nPos] == '\n') break;
    nHeaderEnd = lineEnd(nPos);
    ++nHeaderLines;
    nPos = nextLine(nHeaderEnd);
  }
  // Text without an empty line is all body; "A\r\n\r\nB" instead stops at position 3 with a header
  // of one line.
  if (nPos >= nLength) {
    // No empty line: nothing is a header.
    nHeaderEnd = -1;
    nHeaderLines = 0;
    nPos = 0;
  }
  // The bold run covers the header lines and the line breaks between them.
  if (nHeaderEnd > 0) format(0, nHeaderEnd, CFM_BOLD, CFE_BOLD, 0);
  // Quote colouring needs the setting turned on and at least one marker.
  const BOOL bQuotes = pDoc->m_bShowQuotedText && m_szReplyMarkers[0];
  const COLORREF crQuote = pDoc->m_colors[CNewsDoc::colorQuote];
  while (nPos < nLength) {
    const long nEnd = lineEnd(nPos);
    // Addresses are looked for only in the first kMaxLineScan bytes of a line, while quote
    // colouring covers the whole line.
    const int nScan = static_cast<int>(std::min<long>(nEnd - nPos, kMaxLineScan));
    if (bQuotes && StartsWithReplyMarker(p + nPos, static_cast<size_t>(nEnd - nPos)))
      format(nPos, nEnd, CFM_COLOR, 0, crQuote);
    CNewsAddress found;
    for (int nFrom = 0; nFrom < nScan && FindWebAddress(p + nPos + nFrom, nScan - nFrom, &found);) {
      format(nPos + nFrom + found.nStart, nPos + nFrom + found.nEnd + 1, CFM_UNDERLINE | CFM_COLOR,
             CFE_UNDERLINE, kAddressColor);
      nFrom += found.nEnd + 1;
    }
    nPos = nextLine(nEnd);
    // nextLine moves past any CR or LF, so this only stops once the text's end is reached.
    if (nPos == nEnd) break;
  }
  // The text and all formatting runs go in with one call.
  ctrl.ReplaceSel(pszText, runs.data(), static_cast<int>(runs.size()));
  ctrl.SetSel(0, 0);
  // The header lines are scrolled out of view so the body shows first.
  if (nHeaderLines > 0) ctrl.LineScroll(nHeaderLines);
  ctrl.SetReadOnly(TRUE);
  ctrl.HideSelection(FALSE, FALSE);
  SetRedraw(TRUE);
  Invalidate();
}

// Addresses under the pointer --------------------------------------------------------

CString CNewsView::HitTestAddress(CPoint point) {
  if (!m_hWnd) return CString();
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) return CString();
  CRichEditCtrl& ctrl = GetRichEditCtrl();
  if (ctrl.GetTextLength() == 0) return CString();
  const long nChar = ctrl.CharFromPos(point);
  if (nChar < 0) return CString();
  // The pointer must be on the character, not beside the end of its line.
  const int nLine = static_cast<int>(ctrl.LineFromChar(nChar));
  // CharFromPos returns the nearest character even for a point outside the text. These checks
  // reject points above the visible lines or above the character's top.
  if (nLine < ctrl.GetFirstVisibleLine()) return CString();
  const CPoint at = ctrl.GetCharPos(nChar);
  if (point.y < at.y) return CString();
  CString text;
  // The same line and the same kMaxLineScan limit as in Display are used, so the pointer finds
  // just the addresses that Display underlined.
  GetWindowText(text);
  const char* p = text.c_str();
  const long nLength = text.GetLength();
  if (nChar >= nLength || IsBlank(p[nChar])) return CString();
  // A point more than a pixel left of the character counts as beside it, not on it.
  if (point.x < at.x - 1) return CString();
  // The logical line around the character (a wrapped address lies within it).
  long nStart = nChar;
  while (nStart > 0 && p[nStart - 1] != '\n' && p[nStart - 1] != '\r') --nStart;
  long nEnd = nChar;
  while (nEnd < nLength && p[nEnd] != '\r' && p[nEnd] != '\n') ++nEnd;
  const int nScan = static_cast<int>(std::min<long>(nEnd - nStart, kMaxLineScan));
  CNewsAddress found;
  for (int nFrom = 0; nFrom < nScan && FindWebAddress(p + nStart + nFrom, nScan - nFrom, &found);) {
    const long nFirst = nStart + nFrom + found.nStart;
    const long nLast = nStart + nFrom + found.nEnd;
    // nLast is inclusive, so the length is nLast - nFirst + 1.
    if (nChar >= nFirst && nChar <= nLast)
      return text.Mid(static_cast<int>(nFirst), static_cast<int>(nLast - nFirst + 1));
    nFrom += found.nEnd + 1;
  }
  return CString();
}

BOOL CNewsView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT) {
    CPoint pt;
    ::GetCursorPos(&pt);
    // HitTestAddress takes client coordinates.
    ScreenToClient(&pt);
    if (!HitTestAddress(pt).IsEmpty()) {
      ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    }
  }
  return CRichEditView::OnSetCursor(pWnd, nHitTest, message);
}

void CNewsView::OnLButtonDown(UINT nFlags, CPoint point) {
  CString address = HitTestAddress(point);
  if (address.IsEmpty()) {
    // Away from an address, a click behaves as usual, for example selecting text.
    CRichEditView::OnLButtonDown(nFlags, point);
    return;
  }
  // The chosen outside browser, else the program's own web window.
  OpenUrlInChosenBrowser(address, TRUE);
}

// Save -------------------------------------------------------------------------------

void CNewsView::SaveArticle(const std::string* pText) {
  CString filter = AfxLoadString(IDS_NEWS_ALL_FILES_FILTER);
  CString title = AfxLoadString(IDS_NEWS_SAVE_ARTICLE);
  CFileDialog dlg(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, filter,
                  this);
  dlg.m_ofn.lpstrTitle = title;
  // Cancelling the dialog writes nothing and reports nothing.
  if (dlg.DoModal() != IDOK) return;
  WriteArticle(dlg.GetPathName(), pText);
}

BOOL CNewsView::WriteArticle(const CString& strPath, const std::string* pText) {
  // A null pText saves the text as shown, m_strText after ArticleAsText, not the stored article
  // bytes.
  const std::string& text = pText ? *pText : m_strText;
  if (text.empty()) {
    AfxMessageBox(IDS_NEWS_NO_ARTICLE_TO_SAVE, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // The bytes are written as held, without a closing NUL.
  if (!WriteWholeFile(text.data(), static_cast<long>(text.size()), strPath)) {
    AfxMessageBox(IDS_NEWS_FILE_NOT_SAVED, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  return TRUE;
}

// Keys, focus, menu -----------------------------------------------------------------------

void CNewsView::OnSize(UINT nType, int cx, int cy) {
  CRichEditView::OnSize(nType, cx, cy);
  m_cxLast = cx;
  m_cyLast = cy;
}

void CNewsView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  UINT nCommand = 0;
  // Keys that name commands go to the frame instead of the read-only control; every other key goes
  // to the rich edit view.
  switch (nChar) {
    case '\r':
      nCommand = kGetArticles;
      break;
    case '-':
      nCommand = kPreviousArticle;
      break;
    case '=':
      nCommand = kNextArticle;
      break;
    case 'N':
    case 'n':
      nCommand = kNextUnread;
      break;
    case 'P':
    case 'p':
      nCommand = kPreviousUnread;
      break;
    case 'R':
    case 'r':
      nCommand = kRetrieveNextUnread;
      break;
    default:
      CRichEditView::OnChar(nChar, nRepCnt, nFlags);
      return;
  }
  // Without a frame the key is dropped.
  if (CFrameWnd* pFrame = GetParentFrame()) pFrame->SendMessage(WM_COMMAND, nCommand, 0);
}

void CNewsView::OnSetFocus(CWnd* pOldWnd) {
  CRichEditView::OnSetFocus(pOldWnd);
  if (CNewsMDIChildWnd* pFrame = GetNewsFrame()) pFrame->SetStatusId(IDS_NEWS_PANE_ARTICLE, 2);
}

void CNewsView::OnContextMenu(CWnd*, CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) return;
  CMenu* pPopup = menu.GetSubMenu(2);
  if (pPopup && GetParentFrame())
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
}

// The range 0 to -1 selects all of the text.
void CNewsView::OnSelectAll() { GetRichEditCtrl().SetSel(0, -1); }
