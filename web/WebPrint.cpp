/*
 * Prints the browser view and handles its page setup. OnPrintCmd calls the view's prepare, begin
 * and end printing hooks itself. It attaches the printer DC, disables the main window and shows a
 * modeless status dialog. PrintPages then lays out all elements once on the printer, cuts the
 * height into pages, and hands each band to PrintOnePage, which draws header, footer and the
 * clipped elements. The global abort flag links the status dialog's Cancel to the abort checks.
 * While m_bPrinting is set, some view messages and navigations are held, and ReleaseHeldWork
 * replays them afterwards.
 */
#include "web/WebPrint.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "html/HtmlElement.h"
#include "html/LayoutContext.h"
#include "net/WebMessages.h"
#include "platform/core/MessageQueue.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Print.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/WinApp.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebStrings.h"
#include "web/WebView.h"

// Optional clock for the footer's date; when null the footer uses time(nullptr).
time_t (*g_pfnWebPrintClock)() = nullptr;
// Set by the status dialog's Cancel and cleared when the dialog is created; PrintAbortProc and
// each finished page check it.
int g_bWebPrintAbort = 0;

// Converts the setup margins to device units by multiplying by dots per inch, truncating; the
// printable rectangle is the page size minus the margins. Example: a 0.5 inch right margin at 600
// dpi is 300, so with 5100 pixels across, right = 4800.
CWebPrintMargins MakePrintMargins(const CWebPageSetup& setup, int cx, int cy, int nDpiX, int nDpiY) {
  CWebPrintMargins m;
  m.leftMargin = static_cast<int>(setup.LeftMargin * static_cast<float>(nDpiX));
  m.rightMargin = static_cast<int>(setup.RightMargin * static_cast<float>(nDpiX));
  m.topMargin = static_cast<int>(setup.TopMargin * static_cast<float>(nDpiY));
  m.bottomMargin = static_cast<int>(setup.BottomMargin * static_cast<float>(nDpiY));
  m.left = m.leftMargin;
  m.top = m.topMargin;
  m.right = cx - m.rightMargin;
  m.bottom = cy - m.bottomMargin;
  return m;
}

CString WebPrintDateText(const struct tm& t) {
  // 12-hour clock: hours 13..23 become 1..11, while 0 and 12 stay as they are; tm_hour below 12
  // gives AM. Example: hour 14, minute 5, second 9 prints 02:05:09 PM.
  const int nHour = t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour;
  // Two digits of the year: 2000 reads 00, not 100.
  CString text;
  text.Format("%.2d-%.2d-%.2d  %.2d:%.2d:%.2d%s", t.tm_mon + 1, t.tm_mday, t.tm_year % 100, nHour, t.tm_min,
              t.tm_sec, t.tm_hour < 12 ? " AM" : " PM");
  return text;
}

// Page Setup ----------------------------------------------------------------------------

CPageSetupDialog::CPageSetupDialog(const CWebPageSetup& setup, CWnd* pParent)
    : CDialog(IDD_PAGE_SETUP, pParent), m_setup(setup) {}

// The dialog edits its own copy, m_setup, so Cancel leaves the settings alone. Each margin must be
// 0..5, or the dialog stays open.
void CPageSetupDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SETUP_DATE_TIME, m_setup.DateTimeFooter);
  DDX_Check(pDX, IDC_SETUP_TITLE, m_setup.DocumentTitleHeader);
  DDX_Check(pDX, IDC_SETUP_URL, m_setup.DocumentURLHeader);
  DDX_Check(pDX, IDC_SETUP_PAGE_NUMBER, m_setup.PageNumberFooter);
  DDX_Text(pDX, IDC_SETUP_BOTTOM, m_setup.BottomMargin);
  DDV_MinMaxFloat(pDX, m_setup.BottomMargin, 0.0f, 5.0f);
  DDX_Text(pDX, IDC_SETUP_LEFT, m_setup.LeftMargin);
  DDV_MinMaxFloat(pDX, m_setup.LeftMargin, 0.0f, 5.0f);
  DDX_Text(pDX, IDC_SETUP_RIGHT, m_setup.RightMargin);
  DDV_MinMaxFloat(pDX, m_setup.RightMargin, 0.0f, 5.0f);
  DDX_Text(pDX, IDC_SETUP_TOP, m_setup.TopMargin);
  DDV_MinMaxFloat(pDX, m_setup.TopMargin, 0.0f, 5.0f);
}

void CWebView::OnPageSetup() {
  CPageSetupDialog dialog(g_WebSettings.m_pageSetup, this);
  if (dialog.DoModal() != IDOK) return;
  // On OK the copy replaces the global page setup and is written out at once.
  g_WebSettings.m_pageSetup = dialog.m_setup;
  g_WebSettings.WritePageSetup();
}

// The status window ------------------------------------------------------------------------

CPrintStatusDialog::CPrintStatusDialog() : CDialog(IDD_PRINT_STATUS) {}

BOOL CPrintStatusDialog::Create(CWnd* pParent) {
  // Cleared before the window exists, so a cancel from an earlier job cannot stop this one.
  g_bWebPrintAbort = 0;
  return CDialog::Create(IDD_PRINT_STATUS, pParent);
}

void CPrintStatusDialog::OnCancel() {
  g_bWebPrintAbort = 1;
  // The dialog is modeless, so it closes with DestroyWindow; the print loop sees the flag at its
  // next abort check.
  DestroyWindow();
}

namespace {

// Lets the waiting messages through while the job runs; FALSE once the
// user cancelled or the program is quitting.
BOOL PrintAbortProc(HDC, int) {
  // The flag is checked before and after pumping, because pumping may deliver the status dialog's
  // Cancel.
  if (g_bWebPrintAbort) return FALSE;
  if (!AfxPumpWaitingMessages()) return FALSE;
  return !g_bWebPrintAbort;
}

// The header and footer font: Times New Roman of 7 points on the printer.
BOOL MakeBannerFont(CDC* pDC, CFont& font) {
  // 7 points in printer pixels: at 600 dpi, -MulDiv(7, 600, 72) = -58 (58.33 rounded).
  const int nHeight = -MulDiv(7, pDC->GetDeviceCaps(LOGPIXELSY), 72);
  return font.CreateFont(nHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Times New Roman");
}

// Two texts on one line between left and right: the first alone is
// centred, otherwise it starts at left and the second ends at right, moved
// past the first when they would meet.
void DrawPair(CDC* pDC, int y, int left, int right, const CString& first, const CString& second) {
  const CSize firstSize = first.IsEmpty() ? CSize(0, 0) : pDC->GetTextExtent(first);
  if (!first.IsEmpty()) {
    // A first text without a second is centred, clamped to left when it is wider than the line.
    const int x = second.IsEmpty() ? std::max(left, left + (right - left - firstSize.cx) / 2) : left;
    pDC->TextOut(x, y, first);
  }
  if (second.IsEmpty()) return;
  const CSize size = pDC->GetTextExtent(second);
  int x = 0;
  if (first.IsEmpty()) {
    x = std::max(left, left + (right - left - size.cx) / 2);
  } else {
    // The second text is right-aligned. If it would touch the first, it starts one pixel past the
    // first's end and may run past right. Example: left 0, right 1000, first 700 wide, second 400
    // wide: 600 <= 700, so x = 701.
    x = right - size.cx;
    if (x <= left + firstSize.cx) x = left + firstSize.cx + 1;
  }
  pDC->TextOut(x, y, second);
}

// Starts a layout of the view's elements on the printer, inside the
// margins: clientHeight and scrollY give the band laid out (or painted).
void BeginPrintLayout(CLayoutContext& context, CDC* pDC, CWebView* pView, CElementArray* pElements,
                      const CWebPrintMargins& m, CWebPrintJob& job, int nClientHeight, int nScrollY,
                      BOOL bRelayout) {
  CLayoutStart start;
  // The layout width is the printable right edge plus LAYOUT_MARGIN.
  start.layoutWidth = m.right + LAYOUT_MARGIN;
  start.scrollUnit = 0;
  start.clientHeight = nClientHeight;
  start.scrollY = nScrollY;
  start.relayout = bRelayout;
  start.elements = pElements;
  context.Begin(pDC, pView, start);
  // Set after Begin, so the printable left edge replaces what Begin started with. printJob lets
  // element formatting record an abort in the context.
  context.left = m.left;
  context.x = m.left;
  context.printing = 1;
  context.printJob = &job;
}

}  // namespace

// Printing ----------------------------------------------------------------------------------

BOOL CWebView::OnPreparePrinting(CPrintInfo* pInfo) {
  // No printing of an empty document or while input is set.
  if (elements.GetSize() == 0 || input) return FALSE;
  return DoPreparePrinting(pInfo);
}

void CWebView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  // The margins live in m_lpUserData for the whole job. OnPrintCmd holds a reference to them until
  // OnEndPrinting frees them.
  pInfo->m_lpUserData = new CWebPrintMargins(
      MakePrintMargins(g_WebSettings.m_pageSetup, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES),
                       pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY)));
}

void CWebView::OnEndPrinting(CDC*, CPrintInfo* pInfo) {
  // The elements carry the printer's layout: the screen lays them out anew.
  relayout = 1;
  InvalidateBottoms();
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  // Freed and nulled, so a second call does not free the margins again.
  delete static_cast<CWebPrintMargins*>(pInfo->m_lpUserData);
  pInfo->m_lpUserData = nullptr;
  g_WebSettings.FreeDeviceFonts();
}

// Print is greyed while a job runs; OnPrintCmd also checks m_bPrinting itself.
void CWebView::OnUpdatePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(!input && !m_bPrinting); }

void CWebView::DrawPrintHeader(CDC* pDC, const CWebPrintMargins& m) {
  const CWebPageSetup& setup = g_WebSettings.m_pageSetup;
  if (!setup.DocumentTitleHeader && !setup.DocumentURLHeader) return;
  CFont font;
  if (!MakeBannerFont(pDC, font)) return;
  CFont* pOld = pDC->SelectObject(&font);
  CString strTitle, url;
  if (setup.DocumentTitleHeader) strTitle = title;
  if (setup.DocumentURLHeader && current.url.host) current.url.GetTextWithAnchor(url);
  // Without a title the height is measured on "X", so the fit test still uses one line's height.
  const int nHeight = pDC->GetTextExtent(strTitle.IsEmpty() ? CString("X") : strTitle).cy;
  // The header is drawn at -topMargin; with PrintOnePage's viewport origin moved down by
  // topMargin, that is the page's top edge.
  const int nUrlHeight = url.IsEmpty() ? 0 : pDC->GetTextExtent(url).cy;
  // A header that does not fit the top margin is left out.
  if (nHeight <= m.topMargin && nUrlHeight <= m.topMargin)
    DrawPair(pDC, -m.topMargin, m.left, m.right, strTitle, url);
  pDC->SelectObject(pOld);
}

void CWebView::DrawPrintFooter(CDC* pDC, const CWebPrintMargins& m, int nPage) {
  const CWebPageSetup& setup = g_WebSettings.m_pageSetup;
  CFont font;
  if (!MakeBannerFont(pDC, font)) return;
  CFont* pOld = pDC->SelectObject(&font);
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->SetBkMode(TRANSPARENT);
  CString page, date;
  // The page text is a fixed format here, unlike the status window, which uses a resource string.
  if (setup.PageNumberFooter) page.Format("Page %d", nPage);
  if (setup.DateTimeFooter) {
    const time_t now = g_pfnWebPrintClock ? g_pfnWebPrintClock() : time(nullptr);
    struct tm local {};
    // localtime_r fills the caller's struct, not shared static storage.
    localtime_r(&now, &local);
    date = WebPrintDateText(local);
  }
  const int nHeight = pDC->GetTextExtent("X").cy;
  // The footer is drawn only when a line fits the bottom margin. Its y is in the shifted
  // coordinates. Example: VERTRES 6600, line height 58, topMargin 300 gives y = 6242, which is
  // device row 6542.
  if (nHeight <= m.bottomMargin)
    DrawPair(pDC, pDC->GetDeviceCaps(VERTRES) - nHeight - m.topMargin, m.left, m.right, page, date);
  pDC->SelectObject(pOld);
}

// During a job, messages from WM_WEB_OPEN_LOCAL_FILE up to (not including) WM_WEB_FIND_NEXT are
// queued for ReleaseHeldWork. TRUE tells the caller not to handle the message now.
BOOL CWebView::HoldWhilePrinting(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_bPrinting || message < WM_WEB_OPEN_LOCAL_FILE || message >= WM_WEB_FIND_NEXT) return FALSE;
  m_heldMessages.push_back({message, wParam, lParam});
  return TRUE;
}

void CWebView::OnPrintCmd() {
  if (m_bPrinting) return;
  CPrintInfo info;
  // Returns quietly when no printer DC was obtained, as when the print dialog is cancelled.
  if (!OnPreparePrinting(&info) || !info.m_pPD || !info.m_pPD->m_pd.hDC) return;
  CDC dc;
  // The handle is attached, not owned; Detach below keeps the CDC destructor from deleting it.
  if (!dc.Attach(info.m_pPD->m_pd.hDC)) return;
  dc.m_bPrinting = TRUE;
  // Set before anything can pump messages, so from here on print commands and the held messages
  // wait.
  m_bPrinting = 1;
  OnBeginPrinting(&dc, &info);
  const CWebPrintMargins& m = *static_cast<CWebPrintMargins*>(info.m_lpUserData);
  dc.SetAbortProc(&PrintAbortProc);
  CWnd* pMain = AfxGetMainWnd();
  // The main window is re-enabled afterwards only if this code disabled it.
  const BOOL bDisableMain = pMain && pMain->m_hWnd && pMain->IsWindowEnabled();
  if (bDisableMain) pMain->EnableWindow(FALSE);

  CPrintStatusDialog status;
  status.Create(pMain);
  CWebPrintJob job;
  job.status = &status;
  job.info = &info;
  // Each page gets this many device rows of the laid-out document.
  job.printableHeight = m.bottom - m.top;
  job.pageFormat.LoadString(IDS_PRINT_PAGE_FORMAT);
  if (status.m_hWnd) {
    CString port;
    port.LoadString(IDS_PRINT_ON_PORT);
    port.Replace("%1", info.m_pPD->GetPortName());
    status.SetDlgItemText(IDC_PRINT_TITLE, title);
    status.SetDlgItemText(IDC_PRINT_DEVICE, info.m_pPD->GetDeviceName());
    status.SetDlgItemText(IDC_PRINT_PORT, port);
    status.ShowWindow(SW_SHOW);
    status.UpdateWindow();
  }

  // The job name is at most the first 31 characters of the title.
  const CString docName = title.Left(31);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = docName;
  // When StartDoc fails, no pages are printed and the message box comes only after cleanup.
  BOOL bStarted = dc.StartDoc(&di) > 0;
  if (bStarted) {
    // A FALSE from PrintPages (cancel, failed page or abort) aborts the spooled job instead of
    // ending it.
    const BOOL bAborted = !PrintPages(&dc, m, job);
    if (bAborted)
      dc.AbortDoc();
    else
      dc.EndDoc();
  }
  if (bDisableMain && pMain->m_hWnd) pMain->EnableWindow(TRUE);
  // The view paints again before OnEndPrinting repaints it: every paint
  // while the job ran was skipped (the elements held the printer's layout),
  // and nothing keeps what the window showed before.
  m_bPrinting = 0;
  OnEndPrinting(&dc, &info);
  // After Cancel the status window may already be destroyed, hence the m_hWnd test.
  if (status.m_hWnd) status.DestroyWindow();
  dc.Detach();
  if (!bStarted) AfxMessageBox(IDS_PRINT_CANNOT_START, MB_OK | MB_ICONEXCLAMATION);
  // Held work is replayed last, after m_bPrinting is cleared, so it is not held again.
  ReleaseHeldWork();
}

BOOL CWebView::PrintPages(CDC* pDC, const CWebPrintMargins& m, CWebPrintJob& job) {
  // White text or links would not show on paper.
  const COLORREF saved[3] = {textColor, linkColor, visitedLinkColor};
  // Only colours that are exactly white are switched to black. Every return path calls
  // restoreColors, which restores the originals and rebuilds the colour objects.
  for (COLORREF* pColor : {&textColor, &linkColor, &visitedLinkColor})
    if (*pColor == RGB(255, 255, 255)) *pColor = RGB(0, 0, 0);
  CreateColorObjects();
  auto restoreColors = [&] {
    textColor = saved[0];
    linkColor = saved[1];
    visitedLinkColor = saved[2];
    CreateColorObjects();
  };

  // The whole document is laid out on the printer first, nothing drawn.
  CLayoutContext context;
  // First pass: relayout of every element on the printer with nothing painted.
  BeginPrintLayout(context, pDC, this, &elements, m, job, -1, INT_MIN / 2, TRUE);
  const int nCount = elements.GetSize();
  int nLaidOut = 0;
  for (; nLaidOut < nCount; ++nLaidOut) {
    context.elementIndex = nLaidOut;
    if (!elements.GetAt(nLaidOut)->Format(&context)) break;
    // Aborts are polled at elements 0, 64, 128 and so on; an abort ends the context with
    // End(FALSE) and restores the colours.
    if ((nLaidOut & 63) == 0 && !PrintAbortProc(nullptr, 0)) {
      context.End(FALSE);
      restoreColors();
      return FALSE;
    }
  }
  context.End(TRUE);
  // The document's height is the layout's final y.
  const int nDocumentBottom = context.y;

  // Element extents, for the page breaks.
  std::vector<std::pair<int, int>> extents;
  extents.reserve(nLaidOut);
  for (int i = 0; i < nLaidOut; ++i) {
    CHtmlElement* pElement = elements.GetAt(i);
    const int y = pElement->GetY();
    // Unplaced elements do not take part in page breaks; negative heights count as zero.
    if (y == NOT_LAID_OUT) continue;
    extents.emplace_back(y, y + std::max(0, pElement->GetHeight()));
  }
  // Sorted by top, so the page loop can stop at the first element at or below the page limit.
  std::sort(extents.begin(), extents.end());

  BOOL bOk = TRUE;
  int nTop = 0;
  // pageNumber 0 forces at least one page, even for an empty document.
  while (bOk && (job.pageNumber == 0 || nTop < nDocumentBottom)) {
    // The page ends at the top of the first element below its top that
    // crosses its bottom edge.
    const int nLimit = nTop + job.printableHeight;
    int nBreak = nLimit;
    for (const auto& [y, bottom] : extents) {
      if (y >= nLimit) break;
      // Example: printableHeight 1000, nTop 0: an element from 900 to 1100 crosses 1000, so the
      // page breaks at 900 and the next page starts there. An element starting exactly at nTop is
      // ignored, so a tall one cannot make an empty page.
      if (y > nTop && bottom > nLimit) nBreak = std::min(nBreak, y);
    }
    if (nBreak <= nTop) nBreak = nLimit;
    bOk = PrintOnePage(pDC, m, job, nTop, nBreak, nLaidOut);
    nTop = nBreak;
    // With no printable height, one page is printed and the loop stops, since nTop would never
    // advance.
    if (job.printableHeight <= 0) break;
  }
  restoreColors();
  return bOk;
}

// Prints the band from nTop to nBottom of the already laid-out document as one page, elements up
// to index nElements only.
BOOL CWebView::PrintOnePage(CDC* pDC, const CWebPrintMargins& m, CWebPrintJob& job, int nTop, int nBottom,
                            int nElements) {
  // Abort checked before StartPage, so a cancel does not open an empty page.
  if (!PrintAbortProc(nullptr, 0)) return FALSE;
  if (pDC->StartPage() <= 0) return FALSE;
  ++job.pageNumber;
  if (job.status && job.status->m_hWnd) {
    CString page;
    // The status window uses the resource format, or a fixed one when the resource is empty.
    page.Format(job.pageFormat.IsEmpty() ? "Page %u" : job.pageFormat.c_str(),
                static_cast<unsigned>(job.pageNumber));
    job.status->SetDlgItemText(IDC_PRINT_PAGE, page);
  }
  // Two saved states: the outer restores origin and mode, the inner only the clip, so header and
  // footer are drawn outside the clip.
  const int nSaved = pDC->SaveDC();
  // The origin moves down by topMargin, so band row 0 is the top of the printable area.
  pDC->SetViewportOrg(0, m.topMargin);
  pDC->SetBkMode(TRANSPARENT);
  DrawPrintHeader(pDC, m);
  // The footer goes outside the clip of the page's band.
  DrawPrintFooter(pDC, m, job.pageNumber);
  const int nBeforeClip = pDC->SaveDC();
  pDC->IntersectClipRect(m.left, 0, m.right, nBottom - nTop);

  CLayoutContext context;
  // Painting pass without relayout; the band height and nTop as the scroll offset choose what is
  // drawn.
  BeginPrintLayout(context, pDC, this, &elements, m, job, nBottom - nTop, nTop, FALSE);
  for (int i = 0; i < nElements; ++i) {
    CHtmlElement* pElement = elements.GetAt(i);
    const int y = pElement->GetY();
    // The first placed element at or below the band's bottom ends the page; placed elements wholly
    // above its top are skipped; unplaced ones are still formatted.
    if (y != NOT_LAID_OUT && y >= nBottom) break;
    if (y != NOT_LAID_OUT && y + pElement->GetHeight() < nTop) continue;
    context.elementIndex = i;
    if (!pElement->Format(&context)) break;
  }
  context.End(FALSE);
  pDC->RestoreDC(nBeforeClip);
  pDC->RestoreDC(nSaved);
  if (pDC->EndPage() <= 0) return FALSE;
  // The page fails when formatting flagged an abort in the context or the status dialog was
  // cancelled.
  return !context.printAborted && !g_bWebPrintAbort;
}

void CWebView::ReleaseHeldWork() {
  std::vector<HeldMessage> held;
  // Swapping empties the member before anything is posted.
  held.swap(m_heldMessages);
  // Posted, not sent, so the messages run from the message loop later; they are dropped when the
  // view has no window.
  if (m_hWnd)
    for (const HeldMessage& msg : held) PostMessage(msg.message, msg.wParam, msg.lParam);
  if (m_pHeldNavigation) {
    // Moved out of the member before Navigate, so the held request is cleared even if Navigate
    // holds a new one.
    std::unique_ptr<CWebRequest> pRequest = std::move(m_pHeldNavigation);
    Navigate(*pRequest, m_bHeldForce, m_heldFrom);
  }
  // A close asked for during the job is posted to the frame now; the flag is cleared either way.
  if (m_bHeldClose && frame && frame->m_hWnd) frame->PostMessage(WM_CLOSE);
  m_bHeldClose = 0;
}
