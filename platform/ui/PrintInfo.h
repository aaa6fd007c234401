#pragma once
// What a view's print job knows: the print dialog, the pages, the page being
// printed and the drawing rectangle of the page (logical units, set before
// each OnPrint). A view sets its page count with SetMaxPage, or clears
// m_bContinuePrinting in OnPrepareDC to stop before a page. From and to
// pages are what the print dialog chose (all pages by default); the dialog
// shows the minimum and maximum set before it. There is no print preview:
// m_bPreview stays FALSE.
//
// m_pPD (platform/gdi/Print.h) is made by DoPreparePrinting and owned here,
// with the printer device context it returns.

#include "platform/core/Geometry.h"
#include "platform/core/String.h"

class CPrintDialog;

class CPrintInfo {
 public:
  CPrintInfo() = default;
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  UINT GetFromPage() const { return m_nFromPage; }
  UINT GetToPage() const { return m_nToPage; }

  CPrintDialog* m_pPD = nullptr;
  BOOL m_bDirect = FALSE;  // printed without the dialog
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  CRect m_rectDraw;
  LPVOID m_lpUserData = nullptr;
  CString m_strPageDesc;

  UINT m_nMinPage = 1;
  UINT m_nMaxPage = 0xFFFF;
  UINT m_nFromPage = 1;
  UINT m_nToPage = 0xFFFF;
};
