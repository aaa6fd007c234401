/*
 * Scrolls a view over a document larger than its window, using the window's own scroll bars. Sizes
 * are kept in device pixels, with the total copied unconverted into both the logical and device
 * fields, and UpdateBars pushes them into the bars. Bar messages become a two-byte code for
 * OnScroll, which yields an offset that OnScrollBy clamps before ScrollToPosition moves the bars
 * and shifts the contents. OnPrepareDC offsets each device context by the bar positions.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/ui/WndClasses.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

CScrollView::~CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  m_totalDev = sizeTotal;
  m_pageDev = sizePage;
  m_lineDev = sizeLine;
  // A total of 1000 with zero page and line gives a page of 100 and a line of 10, and a defaulted
  // line is at least 1. Before the window exists, the bars are set up by OnSize.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = std::max(1L, static_cast<long>(m_pageDev.cx / 10));
  if (m_lineDev.cy == 0) m_lineDev.cy = std::max(1L, static_cast<long>(m_pageDev.cy / 10));
  if (m_hWnd) UpdateBars();
}

void CScrollView::UpdateBars() {
  CRect client;
  ModifyStyle(0, WS_HSCROLL | WS_VSCROLL);
  GetClientRect(&client);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // The range is inclusive, so the top is the total less one, and the position is pulled back so
  // the page stays inside: total 1000 and client 300 give nMax 999, page 300 and a position of at
  // most 700.
  si.nMax = std::max(0L, static_cast<long>(m_totalDev.cx - 1));
  si.nPage = static_cast<UINT>(std::max(0L, static_cast<long>(client.Width())));
  si.nPos = std::min(GetScrollPos(SB_HORZ), std::max(0, static_cast<int>(m_totalDev.cx - client.Width())));
  SetScrollInfo(SB_HORZ, &si);
  // Read again so the vertical bar uses the client size as it stands after the horizontal bar is
  // set.
  GetClientRect(&client);
  si.nMax = std::max(0L, static_cast<long>(m_totalDev.cy - 1));
  si.nPage = static_cast<UINT>(std::max(0L, static_cast<long>(client.Height())));
  si.nPos = std::min(GetScrollPos(SB_VERT), std::max(0, static_cast<int>(m_totalDev.cy - client.Height())));
  SetScrollInfo(SB_VERT, &si);
  Invalidate();
}

CPoint CScrollView::GetDeviceScrollPosition() const { return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)); }

CPoint CScrollView::GetScrollPosition() const { return GetDeviceScrollPosition(); }

void CScrollView::ScrollToPosition(POINT pt) {
  CPoint old = GetDeviceScrollPosition();
  SetScrollPos(SB_HORZ, pt.x);
  SetScrollPos(SB_VERT, pt.y);
  // Positions are read back because the bars may clamp them; the contents move by old less new, so
  // scrolling down moves them up.
  CPoint now = GetDeviceScrollPosition();
  if (now != old) ScrollWindow(old.x - now.x, old.y - now.y);
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

void CScrollView::FillOutsideRect(CDC*, void*) {}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  if (!pDC) return;
  CPoint pos = GetDeviceScrollPosition();
  // The negative origin puts document point pos at the client's top-left corner.
  AfxSetViewportOrigin(pDC, -pos.x, -pos.y);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  CPoint pos = GetDeviceScrollPosition();
  int x = pos.x;
  int y = pos.y;
  CRect client;
  GetClientRect(&client);
  // The low byte is the horizontal code and the high byte the vertical; 0xFF or any unlisted code
  // leaves that axis alone. SB_BOTTOM relies on OnScrollBy to clamp INT32_MAX, and pages move by
  // the client size, not by m_pageDev.
  switch (LOBYTE(nScrollCode)) {
    case SB_TOP:
      x = 0;
      break;
    case SB_BOTTOM:
      x = INT32_MAX;
      break;
    case SB_LINEUP:
      x -= m_lineDev.cx;
      break;
    case SB_LINEDOWN:
      x += m_lineDev.cx;
      break;
    case SB_PAGEUP:
      x -= client.Width();
      break;
    case SB_PAGEDOWN:
      x += client.Width();
      break;
    case SB_THUMBTRACK:
      x = static_cast<int>(nPos);
      break;
    default:
      break;
  }
  switch (HIBYTE(nScrollCode)) {
    case SB_TOP:
      y = 0;
      break;
    case SB_BOTTOM:
      y = INT32_MAX;
      break;
    case SB_LINEUP:
      y -= m_lineDev.cy;
      break;
    case SB_LINEDOWN:
      y += m_lineDev.cy;
      break;
    case SB_PAGEUP:
      y -= client.Height();
      break;
    case SB_PAGEDOWN:
      y += client.Height();
      break;
    case SB_THUMBTRACK:
      y = static_cast<int>(nPos);
      break;
    default:
      break;
  }
  return OnScrollBy(CSize(x - pos.x, y - pos.y), bDoScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  CPoint pos = GetDeviceScrollPosition();
  int xMax = GetScrollLimit(SB_HORZ);
  int yMax = GetScrollLimit(SB_VERT);
  // Clamped to 0..limit, so with limit 700 and position 650, a scroll of 100 lands on 700. FALSE
  // means no movement, and bDoScroll FALSE only asks whether one would happen.
  int x = std::clamp(static_cast<int>(pos.x + sizeScroll.cx), 0, std::max(0, xMax));
  int y = std::clamp(static_cast<int>(pos.y + sizeScroll.cy), 0, std::max(0, yMax));
  if (x == pos.x && y == pos.y) return FALSE;
  if (bDoScroll) ScrollToPosition(CPoint(x, y));
  return TRUE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  if (nSBCode == SB_ENDSCROLL || nSBCode == SB_THUMBPOSITION) {
    // The drop position is applied as a final track; SB_ENDSCROLL needs nothing.
    if (nSBCode == SB_THUMBPOSITION) OnScroll(MAKEWORD(SB_THUMBTRACK, 0xFF), nPos);
    return;
  }
  OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  if (nSBCode == SB_ENDSCROLL || nSBCode == SB_THUMBPOSITION) {
    if (nSBCode == SB_THUMBPOSITION) OnScroll(MAKEWORD(0xFF, SB_THUMBTRACK), nPos);
    return;
  }
  OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
  // Each 120 units of wheel is three lines, and a positive delta scrolls up: 120 gives -3 lines,
  // and under 120 gives none because the division truncates.
  int lines = -zDelta / 120 * 3;
  return OnScrollBy(CSize(0, lines * m_lineDev.cy));
}

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()
