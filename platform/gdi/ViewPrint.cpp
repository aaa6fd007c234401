// The framework's print job for views: the print dialog and the page loop.

#include <algorithm>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiPrivate.h"
#include "platform/gdi/Print.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"

// String ids for the message boxes shown when a job cannot start or fails.
#define AFX_IDP_FAILED_TO_START_PRINT 61702
#define AFX_IDP_FAILED_TO_PRINT 61703

namespace gdi {

// Expects a dialog to be present. Its printer DC is deleted before the dialog itself.
void FreePrintInfo(CPrintInfo* pInfo) {
  if (pInfo->m_pPD->m_pd.hDC) DeleteDC(pInfo->m_pPD->m_pd.hDC);
  delete pInfo->m_pPD;
  pInfo->m_pPD = nullptr;
}

// The dialog is created once and reused. Page bounds are clamped to WORD range, with the maximum
// raised to the minimum. A direct job takes the printer defaults without showing the dialog.
// Without a chosen range, pages 1..0xFFFF are requested. A printer DC is made if the dialog has
// none, and success means one exists.
BOOL DoPreparePrinting(CView* pView, CPrintInfo* pInfo) {
  if (!pInfo->m_pPD)
    pInfo->m_pPD = new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION,
                                    pView ? static_cast<CWnd*>(pView->GetParentFrame()) : nullptr);
  CPrintDialog* dlg = pInfo->m_pPD;
  if (pInfo->GetMinPage() > pInfo->GetMaxPage()) pInfo->SetMaxPage(pInfo->GetMinPage());
  dlg->m_pd.nMinPage = static_cast<WORD>(std::min<UINT>(pInfo->GetMinPage(), 0xFFFF));
  dlg->m_pd.nMaxPage = static_cast<WORD>(std::min<UINT>(pInfo->GetMaxPage(), 0xFFFF));
  if (pInfo->m_bDirect) {
    if (!dlg->GetDefaults()) return FALSE;
  } else if (dlg->DoModal() != IDOK) {
    return FALSE;
  }
  if (dlg->PrintRange()) {
    pInfo->m_nFromPage = dlg->GetFromPage();
    pInfo->m_nToPage = dlg->GetToPage();
  } else {
    pInfo->m_nFromPage = 1;
    pInfo->m_nToPage = 0xFFFF;
  }
  if (!dlg->m_pd.hDC) dlg->m_pd.hDC = dlg->CreatePrinterDC();
  return dlg->m_pd.hDC != nullptr;
}

// The order is: OnPreparePrinting, attach the DC, OnBeginPrinting, StartDoc, then per page
// OnPrepareDC, StartPage, OnPrint and EndPage, and finally EndDoc or AbortDoc. Every exit after
// OnBeginPrinting calls OnEndPrinting and detaches the DC, so the dialog keeps it.
void FilePrint(CView* pView, BOOL bDirect) {
  CPrintInfo info;
  info.m_bDirect = bDirect;
  if (!pView->OnPreparePrinting(&info)) return;
  // A view that said yes without asking prints on the application's printer.
  if (!info.m_pPD || !info.m_pPD->m_pd.hDC) {
    info.m_bDirect = TRUE;
    if (!DoPreparePrinting(pView, &info)) return;
  }
  CDC dc;
  if (!dc.Attach(info.m_pPD->m_pd.hDC)) return;
  dc.m_bPrinting = TRUE;

  CString title;
  if (CDocument* doc = pView->GetDocument()) title = doc->GetTitle();
  if (title.GetLength() > 31) title = title.Left(31);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = title.c_str();

  pView->OnBeginPrinting(&dc, &info);

  // The pages asked for, within the view's pages (known now or later).
  const UINT minPage = info.GetMinPage(), maxPage = info.GetMaxPage();
  // For example, view pages 1..5 with a requested 1..0xFFFF print pages 1 through 5.
  const UINT first = std::clamp(info.GetFromPage(), minPage, std::max(minPage, maxPage));
  const UINT last = std::clamp(info.GetToPage(), minPage, std::max(minPage, maxPage));
  if (maxPage < minPage || last < first) {
    // Nothing to print: no document at all.
    pView->OnEndPrinting(&dc, &info);
    dc.Detach();
    return;
  }

  CWnd* pMain = AfxGetMainWnd();
  const bool disableMain = pMain && pMain->m_hWnd && pMain->IsWindowEnabled();
  if (disableMain) pMain->EnableWindow(FALSE);
  auto finish = [&] {
    if (disableMain && pMain->m_hWnd) pMain->EnableWindow(TRUE);
    pView->OnEndPrinting(&dc, &info);
    dc.Detach();
  };
  if (dc.StartDoc(&di) <= 0) {
    finish();
    AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT, MB_OK | MB_ICONEXCLAMATION);
    return;
  }

  bool failed = false, aborted = false;
  for (info.m_nCurPage = first; info.m_nCurPage <= last; ++info.m_nCurPage) {
    // Without a known page count, one page.
    info.m_bContinuePrinting =
        info.m_nCurPage <= info.GetMaxPage() && (info.GetMaxPage() != 0xFFFF || info.m_nCurPage == 1);
    pView->OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    // The draw rectangle is the whole printable area, in the logical units OnPrepareDC has just
    // set up.
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    dc.DPtoLP(&info.m_rectDraw);
    if (dc.StartPage() <= 0) {
      failed = true;
      break;
    }
    pView->OnPrint(&dc, &info);
    const int end = dc.EndPage();
    if (end <= 0) {
      (end == SP_APPABORT ? aborted : failed) = true;
      break;
    }
    if (info.m_nCurPage == 0xFFFF) break;
  }
  // EndDoc is tried only when every page succeeded. Any failure or abort cancels the job instead.
  if (!failed && !aborted && dc.EndDoc() <= 0) failed = true;
  if (failed || aborted) dc.AbortDoc();
  finish();
  // A job that did not reach its file is not passed off as printed.
  if (failed) AfxMessageBox(AFX_IDP_FAILED_TO_PRINT, MB_OK | MB_ICONEXCLAMATION);
}

HDC HandleOfDC(CDC* pDC) { return pDC->m_hDC; }

// A printer, and its painter while a page is open.
QPaintDevice* DeviceOf(HDC hDC, QPainter** ppPainter) {
  // Null for anything but a printer context. The painter is handed out only while a page is open,
  // and doing so marks the page as drawn; otherwise *ppPainter is left as it was.
  DcImpl* dc = Dc(hDC);
  if (!dc || dc->kind != DcKind::Printer || !dc->printer) return nullptr;
  if (dc->pageStarted && dc->printer->Painter()) {
    *ppPainter = dc->printer->Painter();
    dc->pageDrawn = true;
  }
  return dc->printer->Device();
}

}  // namespace gdi
