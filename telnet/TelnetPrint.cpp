// Printing of the Telnet view: the screen, the selection or the whole
// buffer, as lines of 80 characters in the terminal's face at 10 points,
// half an inch from the top and left edges of the page.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Print.h"
#include "platform/ui/PrintInfo.h"
#include "shell/SuiteAppBase.h"
#include "telnet/CellText.h"
#include "telnet/TelnetDialogs.h"
#include "telnet/TelnetView.h"

namespace {

constexpr int kColumns = CVT100Terminal::columns;
constexpr int kLines = CVT100Terminal::bufferLines;
// Logical units: twips, 1/1440 inch.
constexpr int kTwipsPerInch = 1440;
constexpr int kFontHeight = 200;  // 10 points

}  // namespace

void CTelnetView::OnTelnetPrint() {
  // The main window's close procedure would close this window under the
  // print dialogs; the idle processing puts it back.
  if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->SetCloseHook(FALSE);
  OnFilePrint();
}

BOOL CTelnetView::OnPreparePrinting(CPrintInfo* pInfo) {
  if (!DoPreparePrinting(pInfo)) return FALSE;
  CTelnetPrintDlg dlg(this, pInfo->m_pPD);
  if (dlg.DoModal() != IDOK) return FALSE;
  if (dlg.m_nSetupResult != IDOK && pInfo->m_pPD) {
    // The settings come back; the device context in use stays (an earlier
    // setup may have replaced the first one).
    HDC hDC = pInfo->m_pPD->m_pd.hDC;
    pInfo->m_pPD->m_pd = dlg.m_savedPd;
    pInfo->m_pPD->m_pd.hDC = hDC;
  }
  return TRUE;
}

void CTelnetView::PreparePrinterDC(CDC* pDC, CFont& font) {
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetWindowExt(kTwipsPerInch, kTwipsPerInch);
  pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
  pDC->SetWindowOrg(-kTwipsPerInch / 2, -kTwipsPerInch / 2);
  LOGFONT lf{};
  m_terminal.m_font.GetLogFont(&lf);
  lf.lfHeight = kFontHeight;
  lf.lfWidth = 0;
  font.CreateFontIndirect(&lf);
}

BOOL CTelnetView::FindSelectionBounds(int& nFirstLine, int& nFirstCol, int& nLastLine, int& nLastCol) {
  const BYTE* pMarks = m_terminal.GetSelectionMarks();
  const int nCells = kLines * kColumns;
  const BYTE* pFirst = std::find(pMarks, pMarks + nCells, 1);
  if (pFirst == pMarks + nCells) return FALSE;
  const BYTE* pEnd = std::find(pFirst, pMarks + nCells, 0);
  int nFrom = static_cast<int>(pFirst - pMarks);
  int nTo = static_cast<int>(pEnd - pMarks) - 1;
  nFirstLine = nFrom / kColumns;
  nFirstCol = nFrom % kColumns;
  nLastLine = nTo / kColumns;
  nLastCol = nTo % kColumns;
  return TRUE;
}

void CTelnetView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  CFont font;
  PreparePrinterDC(pDC, font);
  CFont* pOld = pDC->SelectObject(&font);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  pDC->SelectObject(pOld);
  m_nLineHeight = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
  // One inch of lines less than the page holds.
  CSize line(0, m_nLineHeight);
  pDC->LPtoDP(&line);
  int nDeviceLine = std::max(1, static_cast<int>(line.cy));
  m_nLinesPerPage = std::max(1, pDC->GetDeviceCaps(VERTRES) / nDeviceLine - kTwipsPerInch / m_nLineHeight);

  m_nPrintFirstCol = 0;
  m_nPrintLastCol = kColumns - 1;
  switch (m_nPrintRange) {
    case printSelection:
      if (!FindSelectionBounds(m_nPrintFirst, m_nPrintFirstCol, m_nPrintLast, m_nPrintLastCol)) {
        m_nPrintFirst = 1;
        m_nPrintLast = 0;
      }
      break;
    case printBuffer:
      m_nPrintFirst = m_terminal.GetFirstUsedLine();
      m_nPrintLast = kLines - 1;
      break;
    default:
      m_nPrintFirst = m_nFirstLine;
      m_nPrintLast = std::min(m_nFirstLine + m_nVisibleRows - 1, kLines - 1);
      break;
  }
  m_nPrintCurrent = m_nPrintFirst;
  int nPages = (m_nPrintLast - m_nPrintFirst + m_nLinesPerPage) / m_nLinesPerPage;
  pInfo->SetMaxPage(static_cast<UINT>(std::max(nPages, 0)));
}

void CTelnetView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  CFont font;
  PreparePrinterDC(pDC, font);
  CFont* pOld = pDC->SelectObject(&font);
  m_nPrintCurrent = static_cast<int>(pInfo->m_nCurPage - 1) * m_nLinesPerPage + m_nPrintFirst;
  for (int i = 0; i < m_nLinesPerPage && m_nPrintCurrent <= m_nPrintLast; ++i, ++m_nPrintCurrent) {
    BYTE line[kColumns];
    std::memcpy(line, m_terminal.GetLineChars(m_nPrintCurrent), kColumns);
    if (m_nPrintRange == printSelection) {
      if (m_nPrintCurrent == m_nPrintFirst) std::memset(line, ' ', m_nPrintFirstCol);
      if (m_nPrintCurrent == m_nPrintLast)
        std::memset(line + m_nPrintLastCol + 1, ' ', kColumns - 1 - m_nPrintLastCol);
    }
    std::string text;
    AppendCellText(text, line, kColumns);
    pDC->TextOut(0, i * m_nLineHeight, text.data(), static_cast<int>(text.size()));
  }
  pDC->SelectObject(pOld);
}

void CTelnetView::OnEndPrinting(CDC*, CPrintInfo*) {}
