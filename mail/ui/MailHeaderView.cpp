/*
 * Hosts the message list as a child control that fills the view less a one-pixel border, and sizes
 * the list's owner-drawn rows from the read-message font. It hands the list's WM_NOTIFY messages
 * to CMailListCtrl::OnListNotify before the base view sees them. OnCreate makes the list and has
 * it record its frame; OnInitialUpdate and OnUpdate rebuild the list's fonts and icons from the
 * settings.
 */
#include "mail/ui/MailHeaderView.h"

#include <algorithm>

#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "net/MailMessages.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Frame.h"

IMPLEMENT_DYNCREATE(CMailHeaderView, CView)

BEGIN_MESSAGE_MAP(CMailHeaderView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

int CMailHeaderView::RowHeight() {
  CFont font;
  font.CreateFontIndirect(&GetMailSettings().m_fonts[CMailSettings::styleReadMessage]);
  // A screen DC (null window) is used only for measuring; the old font is selected back before the
  // DC and the font are released.
  CClientDC dc(nullptr);
  CFont* old = dc.SelectObject(&font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  return std::max(5, static_cast<int>(tm.tmHeight) + 1);
}

int CMailHeaderView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  CRect rect;
  GetClientRect(&rect);
  // LVS_OWNERDRAWFIXED makes the list ask for its row height through WM_MEASUREITEM, answered by
  // OnMeasureItem below, and draw its rows through DrawItem.
  DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOLABELWRAP | LVS_SHOWSELALWAYS;
  if (!m_ListCtrl.Create(style, rect, this, listCtrlId)) return -1;
  m_ListCtrl.RecordFrame();
  m_ListCtrl.SetFocus();
  return 0;
}

void CMailHeaderView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // The 2-pixel reductions leave a one-pixel border; max(0, …) keeps the size from going negative
  // when the view is narrower than 2 pixels.
  if (m_ListCtrl.m_hWnd) m_ListCtrl.MoveWindow(1, 1, std::max(0, cx - 2), std::max(0, cy - 2));
}

void CMailHeaderView::OnSetFocus(CWnd*) {
  if (m_ListCtrl.m_hWnd) m_ListCtrl.SetFocus();
  if (CFrameWnd* pFrame = GetParentFrame()) {
    CString text = AfxLoadString(IDS_MAIL_STATUS_HEADERS);
    // Pane 2 of the status bar gets the headers text while this view has the focus.
    pFrame->SendMessage(WM_MAIL_STATUSTEXT, 2, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void CMailHeaderView::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // Other owner-drawn children are measured by the base view.
  if (nIDCtl == listCtrlId && lpMeasureItemStruct->CtlType == ODT_LISTVIEW) {
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(RowHeight());
    return;
  }
  CView::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CMailHeaderView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_ListCtrl.RebuildLooks();
}

void CMailHeaderView::OnUpdate(CView*, LPARAM, CObject*) { m_ListCtrl.RebuildLooks(); }

void CMailHeaderView::OnDraw(CDC*) {}

BOOL CMailHeaderView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && m_ListCtrl.m_hWnd && hdr->hwndFrom == m_ListCtrl.m_hWnd && m_ListCtrl.OnListNotify(hdr, pResult))
    return TRUE;
  return CView::OnNotify(wParam, lParam, pResult);
}
