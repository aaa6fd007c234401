// The pointer and the keyboard: following links (image maps and image
// buttons too), the link cursor and the link's address in the status bar,
// dragging a link onto another web window, selecting text (scrolling while
// the pointer is outside the window), copying, the context menu and
// scrolling by keys.

#include <algorithm>
#include <cstring>

#include "html/HtmlElement.h"
#include "html/ImgElement.h"
#include "html/Selection.h"
#include "net/WebMessages.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Clipboard.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"

namespace {

// While a selection is dragged outside the window, it scrolls a line this
// often until the pointer comes back or the button is released.
constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr UINT kAutoScrollMs = 50;

BOOL IsImage(CHtmlElement* pElement) { return dynamic_cast<CImgElement*>(pElement) != nullptr; }

}  // namespace

// Hit testing ---------------------------------------------------------------------------

CHtmlElement* CWebView::HitTestLinks(POINT& point, CHitRecord& record) {
  // Fills the record with the view's scroll, height and the pointer in client coordinates, then
  // walks links in their stored order and returns the first that contains the pointer in document
  // coordinates, or null with point unchanged.
  record.scrollY = scrollY;
  record.scrollX = scrollX;
  record.right = GetLayoutWidth() - 8;
  record.x = point.x;
  record.y = point.y;
  record.view = this;
  record.clientHeight = clientHeight;
  const POINT document{point.x + scrollX, point.y + scrollY};
  for (CHtmlElement* pLink : links) {
    // A link whose bottom lies above the window is skipped: y 100, height 20, scrollY 150 gives
    // -30. Links below the window are still tested.
    if (pLink->GetY() + pLink->GetHeight() - scrollY < 0) continue;
    if (auto* pImage = dynamic_cast<CImgElement*>(pLink)) {
      CImageHitRecord hit;
      hit.point = document;
      hit.scrollX = scrollX;
      hit.scrollY = scrollY;
      hit.visibleHeight = clientHeight;
      if (!pImage->HitTestImage(hit, this)) continue;
      record.hitCode = static_cast<BYTE>(hit.hitCode);
      record.areaUrl = hit.areaUrl;
      // For hit code 2 the record's x and y become the image's own point, which LinkTarget later
      // appends as "?x,y".
      if (hit.hitCode == 2) {
        record.x = hit.mapPoint.x;
        record.y = hit.mapPoint.y;
      }
    } else if (!pLink->HitTest(document)) {
      continue;
    } else {
      record.hitCode = 0;
    }
    record.element = pLink;
    // The caller's point is overwritten with the record's point, so it changes only when the image
    // hit replaced it.
    point.x = record.x;
    point.y = record.y;
    return pLink;
  }
  return nullptr;
}

CString CWebView::LinkTarget(const CAnchorRecord* pAnchor, const CHitRecord& record) {
  if (record.hitCode == 8) return record.areaUrl;
  CString target = pAnchor ? pAnchor->m_strUrl : CString();
  if (record.hitCode == 2) {
    CString point;
    point.Format("?%d,%d", record.x, record.y);
    target += point;
  }
  return target;
}

void CWebView::FollowLinkText(const CString& target, WORD nItemType) {
  CWebRequest request;
  // An empty or unparsable target starts nothing.
  if (target.IsEmpty() || !ParseUrl(target, &request.url)) return;
  request.itemType = static_cast<short>(nItemType);
  Navigate(request, FALSE, NavigateFrom::Page);
}

// Returns the window under a client point only if that window answers WM_WEB_LINK_DRAG with
// nonzero. The point is passed in that window's client coordinates.
HWND CWebView::LinkDragTarget(int x, int y) {
  if (!m_hWnd) return nullptr;
  POINT screen{x, y};
  ClientToScreen(&screen);
  CWnd* pWnd = CWnd::WindowFromPoint(screen);
  if (!pWnd) return nullptr;
  POINT client = screen;
  pWnd->ScreenToClient(&client);
  // The point lives on this stack frame. SendMessage returns only after the handler has run, so
  // the pointer stays valid for it.
  return pWnd->SendMessage(WM_WEB_LINK_DRAG, 0, reinterpret_cast<LPARAM>(&client)) ? pWnd->m_hWnd : nullptr;
}

// The left button --------------------------------------------------------------------------

void CWebView::OnLButtonDown(UINT, CPoint point) {
  // Focus comes here so the key handlers below receive keys after a click.
  SetFocus();
  CHitRecord record;
  POINT pt = point;
  CHtmlElement* pLink = HitTestLinks(pt, record);
  // The pressed anchor is kept so that the release follows a link only if it ends over the same
  // anchor.
  pressedLink = AnchorOf(pLink);
  if (!pLink) {
    ClearSelection();
    // The band's first corner ([0],[1]) stays fixed and the second ([2],[3]) follows the pointer.
    // Its y values are document coordinates, so scrolling does not move them.
    selectionBand[0] = selectionBand[2] = point.x;
    selectionBand[1] = selectionBand[3] = point.y + scrollY;
    m_nBandTop = m_nBandBottom = point.y + scrollY;
    selecting = 1;
  } else if (record.hitCode == 0) {
    draggingLink = 1;
    savedCursor = ::SetCursor(g_WebSettings.m_hDropCursor);
  }
  // Capture keeps moves and the release coming here while the pointer is outside the window.
  SetCapture();
}

void CWebView::OnLButtonUp(UINT, CPoint point) {
  // A release without this view's capture did not begin with a press here and is ignored.
  if (GetCapture() != this) return;
  ReleaseCapture();
  // A running auto-scroll ends with the button.
  if (m_nAutoScrollTimer) {
    KillTimer(m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
  }
  CHitRecord record;
  POINT pt = point;
  CHtmlElement* pLink = HitTestLinks(pt, record);
  CAnchorRecord* pAnchor = AnchorOf(pLink);
  CAnchorRecord* pPressed = pressedLink;
  const BOOL bDragging = draggingLink;
  // What the drop needs is taken before a navigation can start.
  CString dropUrl;
  if (pPressed && bDragging && !pPressed->m_strUrl.IsEmpty()) dropUrl = pPressed->m_strUrl;
  pressedLink = nullptr;
  if (draggingLink) ::SetCursor(savedCursor);
  draggingLink = 0;
  selecting = 0;
  // A link is followed only when the release lands on the anchor that was pressed.
  if (pLink && pAnchor && pAnchor == pPressed) {
    if (!pAnchor->m_strUrl.IsEmpty()) {
      FollowLinkText(LinkTarget(pAnchor, record), pAnchor->m_wGopherType);
    } else if (record.hitCode == 4) {
      SubmitFromImageButton(pLink);
    }
  } else if (pLink && !record.areaUrl.IsEmpty()) {
    // An area address without a matching anchor is followed with its own item type.
    FollowLinkText(record.areaUrl, 666);
  }
  // A drop needs a link drag that began on an anchor with an address.
  if (dropUrl.IsEmpty()) return;
  HWND hTarget = LinkDragTarget(point.x, point.y);
  CUrl url;
  // The address must parse and complete before another window is given it.
  if (!hTarget || !ParseUrl(dropUrl, &url) || !CompleteUrl(url)) return;
  CLinkDropRecord drop;
  POINT target{point.x, point.y};
  // The release point goes from this view's client coordinates through the screen to the target's
  // client coordinates.
  ClientToScreen(&target);
  ::ScreenToClient(hTarget, &target);
  drop.point = target;
  url.GetTextWithAnchor(drop.url);
  drop.sourceView = this;
  drop.target = CWnd::FromHandle(hTarget);
  ::SendMessage(hTarget, WM_WEB_LINK_DROP, 0, reinterpret_cast<LPARAM>(&drop));
}

void CWebView::OnMouseMove(UINT, CPoint point) {
  // Moves count only while a press on this view holds the capture.
  if (GetCapture() != this) return;
  if (draggingLink) {
    HWND hTarget = LinkDragTarget(point.x, point.y);
    ::SetCursor(!hTarget || hTarget == m_hWnd ? g_WebSettings.m_hNoDropCursor : g_WebSettings.m_hDropCursor);
    return;
  }
  if (!selecting) return;
  UpdateSelection(point.x, point.y);
  // The timer starts only after a step has really scrolled, and it keeps stepping while the
  // pointer stays outside.
  if (AutoScrollStep(point.x, point.y) && !m_nAutoScrollTimer)
    m_nAutoScrollTimer = SetTimer(kAutoScrollTimer, kAutoScrollMs);
}

// Scrolls one line up when the pointer is above the window and the thumb is not at the top, or one
// line down when it is below and the thumb is not at the end. It returns TRUE only if scrollY
// actually moved, after stretching the band to the new position.
BOOL CWebView::AutoScrollStep(int x, int y) {
  const int nOld = scrollY;
  if (y < 0 && thumbY > 0) {
    OnVScroll(SB_LINEUP, 0, nullptr);
  } else if (y > clientHeight && thumbY < rangeY) {
    OnVScroll(SB_LINEDOWN, 0, nullptr);
  }
  if (scrollY == nOld) return FALSE;
  UpdateSelection(x, y);
  return TRUE;
}

void CWebView::OnTimer(UINT_PTR nIDEvent) {
  // Timers other than the auto-scroll one go to the base class.
  if (nIDEvent != kAutoScrollTimer) {
    CView::OnTimer(nIDEvent);
    return;
  }
  POINT pointer{};
  ::GetCursorPos(&pointer);
  ScreenToClient(&pointer);
  // The timer stops once selecting ends, the capture is lost, or a step no longer scrolls because
  // the pointer is back inside or the end is reached.
  if (!selecting || GetCapture() != this || !AutoScrollStep(pointer.x, pointer.y)) {
    KillTimer(kAutoScrollTimer);
    m_nAutoScrollTimer = 0;
  }
}

// Selecting and copying ---------------------------------------------------------------------

void CWebView::UpdateSelection(int x, int y) {
  // The moving corner is kept in document coordinates. An unchanged corner skips the whole
  // reselect and repaint.
  const int yDocument = y + scrollY;
  if (selectionBand[2] == x && selectionBand[3] == yDocument) return;
  selectionBand[2] = x;
  selectionBand[3] = yDocument;
  SelectInBand();
}

void CWebView::SelectInBand() {
  CSelectionRecord record;
  record.scrollY = scrollY;
  record.scrollX = scrollX;
  // The band is normalised whichever way it was dragged: corners (10,300) and (5,120) give top
  // 120, bottom 300, left 5, right 10.
  record.top = std::min(selectionBand[1], selectionBand[3]);
  record.bottom = std::max(selectionBand[1], selectionBand[3]);
  record.left = std::min(selectionBand[0], selectionBand[2]);
  record.right = std::max(selectionBand[0], selectionBand[2]);
  record.view = this;
  hasSelection = 0;
  const int n = elements.GetSize();
  int i = 0;
  // Finds the first selectable element whose bottom reaches below the band's top. Together with
  // the break on GetY past the bottom, this takes elements as ordered top to bottom.
  while (i < n) {
    CHtmlElement* pElement = elements.GetAt(i);
    if (pElement->IsSelectable() && pElement->GetY() + pElement->GetHeight() > record.top) break;
    ++i;
  }
  const int nFirst = i;
  // nLast starts one before nFirst, so an empty range is first greater than last.
  int nLast = nFirst - 1;
  for (; i < n; ++i) {
    CHtmlElement* pElement = elements.GetAt(i);
    if (!pElement->IsSelectable()) continue;
    if (pElement->GetY() > record.bottom) break;
    pElement->SelectInRect(&record);
    if (pElement->HasSelection()) hasSelection = 1;
    nLast = i;
  }
  // Elements the band has left lose their selection.
  if (m_nSelFirst >= 0) {
    for (int j = m_nSelFirst; j <= m_nSelLast && j < n; ++j) {
      if (j >= nFirst && j <= nLast) continue;
      CHtmlElement* pElement = elements.GetAt(j);
      if (pElement->HasSelection()) pElement->ClearSelection(&record, TRUE);
    }
  }
  m_nSelFirst = nFirst;
  m_nSelLast = nLast;
  // The rows the band covers now or covered before are painted again: the
  // elements draw their selection there.
  const int nTop = std::min(record.top, m_nBandTop), nBottom = std::max(record.bottom, m_nBandBottom);
  m_nBandTop = record.top;
  m_nBandBottom = record.bottom;
  // The union of the old and new rows is repainted. An old band 100..200 and a new one 120..260
  // repaint from 100 to 260 plus two line steps.
  InvalidateRows(nTop, nBottom + 2 * lineStepY);
}

void CWebView::ClearSelection() {
  CSelectionRecord record;
  record.scrollY = scrollY;
  record.scrollX = scrollX;
  record.view = this;
  // Every element is cleared, not only the stored range.
  for (int i = 0; i < elements.GetSize(); ++i) elements.GetAt(i)->ClearSelection(&record, TRUE);
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  hasSelection = 0;
  // -1 tells SelectInBand there is no earlier range to clean up.
  m_nSelFirst = m_nSelLast = -1;
}

void CWebView::SelectAll() {
  CSelectionRecord record;
  record.scrollY = scrollY;
  record.scrollX = scrollX;
  record.view = this;
  BOOL bChanged = FALSE;
  for (int i = 0; i < elements.GetSize(); ++i)
    if (elements.GetAt(i)->SelectAll(&record, FALSE)) bChanged = TRUE;
  if (bChanged && m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  // The flag and the range are set even when nothing changed. With no elements the range is 0..-1.
  hasSelection = 1;
  m_nSelFirst = 0;
  m_nSelLast = elements.GetSize() - 1;
}

void CWebView::CopySelection() {
  if (!hasSelection) return;
  int nFirst = -1, nLast = -1;
  // Finds the first and last elements holding a selection. Each element between them is appended
  // as well.
  for (int i = 0; i < elements.GetSize(); ++i) {
    if (elements.GetAt(i)->HasSelection()) {
      if (nFirst < 0) nFirst = i;
      nLast = i;
    }
  }
  // With no selected element, or a clipboard that cannot be opened, nothing is copied.
  if (nFirst < 0 || !OpenClipboard(m_hWnd)) return;
  if (!EmptyClipboard()) {
    MessageBeep(MB_ICONHAND);
    CloseClipboard();
    return;
  }
  // The block starts empty. AppendText grows it through the handle and adds to the length.
  HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 0);
  int nLength = 0;
  for (int i = nFirst; hText && i <= nLast; ++i) {
    // A failed append frees the block and leaves the emptied clipboard.
    if (!elements.GetAt(i)->AppendText(&hText, &nLength)) {
      GlobalFree(hText);
      CloseClipboard();
      return;
    }
  }
  if (!hText) {
    CloseClipboard();
    return;
  }
  // One byte is added for the terminating NUL that CF_TEXT needs: a length of 5 grows to 6 bytes,
  // with p[5] set to 0.
  if (nLength > 0) {
    HGLOBAL hGrown = GlobalReAlloc(hText, static_cast<size_t>(nLength) + 1, GMEM_MOVEABLE);
    char* p = hGrown ? static_cast<char*>(GlobalLock(hGrown)) : nullptr;
    if (p) {
      p[nLength] = '\0';
      GlobalUnlock(hGrown);
      // After a successful SetClipboardData the clipboard owns the block, so it is freed only on
      // failure.
      if (!SetClipboardData(CF_TEXT, hGrown)) {
        GlobalFree(hGrown);
        AfxMessageBox(IDS_CANNOT_COPY, MB_OK);
      }
    } else {
      GlobalFree(hGrown ? hGrown : hText);
      AfxMessageBox(IDS_CANNOT_COPY, MB_OK);
    }
  } else {
    // Nothing was appended, so the empty block is freed and the clipboard stays emptied.
    GlobalFree(hText);
  }
  CloseClipboard();
}

// The right button ----------------------------------------------------------------------------

void CWebView::OnRButtonDown(UINT, CPoint point) {
  SetFocus();
  const POINT document{point.x + scrollX, point.y + scrollY};
  CHtmlElement* pHit = nullptr;
  for (int i = 0; i < elements.GetSize() && !pHit; ++i) {
    CHtmlElement* pElement = elements.GetAt(i);
    // The scan skips elements not laid out and those above the window, and stops at the first
    // element starting below it.
    if (pElement->GetY() == NOT_LAID_OUT) continue;
    if (pElement->GetY() + pElement->GetHeight() - scrollY < 0) continue;
    if (pElement->GetY() - scrollY > clientHeight) break;
    if (pElement->HitTest(document)) pHit = pElement;
  }
  // nMenu here only decides whether a menu appears. It stays -1 for a hit element that is neither
  // selected, a text run nor an image. ShowContextMenu chooses the submenu again from
  // contextElement.
  int nMenu = -1;
  if (!pHit) {
    nMenu = WEB_MENU_GENERAL;
  } else if (pHit->HasSelection()) {
    nMenu = WEB_MENU_SELECTED_TEXT;
  } else if (pHit->m_nKind == TEXT_RUN) {
    nMenu = pHit->GetAnchor() ? WEB_MENU_LINK : WEB_MENU_GENERAL;
  } else if (IsImage(pHit)) {
    nMenu = pHit->GetAnchor() ? WEB_MENU_IMAGE_LINK : WEB_MENU_IMAGE;
  }
  if (nMenu < 0) return;
  contextElement = pHit;
  // The stored hit is reset, then taken from the link hit test only when that test finds the same
  // element.
  contextHit = CHitRecord();
  if (pHit) {
    POINT pt = point;
    CHitRecord record;
    if (HitTestLinks(pt, record) == pHit) contextHit = record;
    contextHit.element = pHit;
  }
  ShowContextMenu(point);
}

void CWebView::ShowContextMenu(CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_WEB_CONTEXT_MENU)) return;
  int nMenu = WEB_MENU_GENERAL;
  if (contextElement) {
    if (contextElement->HasSelection())
      nMenu = WEB_MENU_SELECTED_TEXT;
    else if (IsImage(contextElement))
      nMenu = contextElement->GetAnchor() ? WEB_MENU_IMAGE_LINK : WEB_MENU_IMAGE;
    else
      nMenu = contextElement->GetAnchor() ? WEB_MENU_LINK : WEB_MENU_GENERAL;
  }
  // The chosen constant is the submenu's position in the loaded menu.
  CMenu* pPopup = menu.GetSubMenu(nMenu);
  if (!pPopup) return;
  POINT screen = point;
  ClientToScreen(&screen);
  // Commands go to the frame if there is one, else to the parent frame, else to the view.
  CWnd* pTarget = frame ? reinterpret_cast<CWnd*>(frame) : GetParentFrame();
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, pTarget ? pTarget : this);
}

// The cursor -------------------------------------------------------------------------------

BOOL CWebView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Only the view's own client area is handled here.
  if (nHitTest != HTCLIENT || pWnd != this) return CView::OnSetCursor(pWnd, nHitTest, message);
  // While anything is queued the wait cursor shows.
  if (!queued.IsEmpty()) {
    ::SetCursor(g_WebSettings.m_hWaitCursor);
    return TRUE;
  }
  // A dragged link keeps the cursor the drag chose.
  if (draggingLink) return TRUE;
  POINT point{};
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  CHitRecord record;
  CHtmlElement* pLink = HitTestLinks(point, record);
  // The address goes to the status bar only when that setting is on and the frame has a window.
  const BOOL bStatus = g_WebSettings.m_bLocationStatus && frame && frame->m_hWnd;
  CAnchorRecord* pAnchor = AnchorOf(pLink);
  if (pAnchor || (pLink && !record.areaUrl.IsEmpty())) {
    if (bStatus) {
      const CString text =
          pAnchor ? (pAnchor->m_strUrl.IsEmpty() ? CString() : LinkTarget(pAnchor, record)) : record.areaUrl;
      // Empty text is still written for hit code 8.
      if (!text.IsEmpty() || record.hitCode == 8) frame->RestoreStatusText(text);
    }
    ::SetCursor(g_WebSettings.m_hLinkCursor);
    return TRUE;
  }
  // Leaving every link clears the status bar.
  if (bStatus) frame->RestoreStatusText("");
  return CView::OnSetCursor(pWnd, nHitTest, message);
}

// Keys --------------------------------------------------------------------------------------

void CWebView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Paging and arrow keys map to the same scroll codes as the scroll bar. All other keys go to the
  // base class.
  switch (nChar) {
    case VK_PRIOR:
      OnVScroll(SB_PAGEUP, 0, nullptr);
      break;
    case VK_NEXT:
      OnVScroll(SB_PAGEDOWN, 0, nullptr);
      break;
    case VK_END:
      OnVScroll(SB_BOTTOM, 0, nullptr);
      break;
    case VK_HOME:
      OnVScroll(SB_TOP, 0, nullptr);
      break;
    case VK_UP:
      OnVScroll(SB_LINEUP, 0, nullptr);
      break;
    case VK_DOWN:
      OnVScroll(SB_LINEDOWN, 0, nullptr);
      break;
    default:
      CView::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

BOOL CWebView::PreTranslateMessage(MSG* pMsg) {
  // What types into a form field or moves its caret brings it into sight.
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) ShowFieldTypedIn(*pMsg);
  if (pMsg->message != WM_KEYDOWN) return CView::PreTranslateMessage(pMsg);
  // GetKeyState is negative while the key is held down.
  const BOOL bControl = GetKeyState(VK_CONTROL) < 0;
  // Space and the arrows act only when the view itself has focus. Otherwise they pass on
  // unhandled.
  const BOOL bFocus = m_hWnd && ::GetFocus() == m_hWnd;
  switch (pMsg->wParam) {
    case VK_SPACE:
      if (!bFocus) break;
      OnVScroll(GetKeyState(VK_SHIFT) < 0 ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
      return TRUE;
    case VK_LEFT:
      if (!bFocus) break;
      OnGoBack();
      return TRUE;
    case VK_RIGHT:
      if (!bFocus) break;
      OnGoForward();
      return TRUE;
    case 'A':
      if (!bControl) break;
      OnAddToBookmarks();
      return TRUE;
    case 'B':
      if (!bControl) break;
      OnGoToBookmarks();
      return TRUE;
    case 'T':
      if (!bControl) break;
      Stop();
      return TRUE;
    case 'C':
      // C copies whenever a selection exists, and the message still goes on to the base class.
      if (hasSelection) CopySelection();
      break;
    default:
      break;
  }
  return CView::PreTranslateMessage(pMsg);
}
