#include "web/WebStandIns.h"

#include "platform/core/DialogIds.h"

IMPLEMENT_DYNCREATE(CWebDoc, CDocument)
IMPLEMENT_DYNCREATE(CWWWMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CWebView, CView)

CDdeServer g_DdeServer;

BOOL CWebView::NavigateTo(const char* pszUrl) {
  m_strRequestedUrl = pszUrl;
  return FALSE;
}

void CWebView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  if (!CWebSettings::m_bBlankPage && !g_WebSettings.m_strHomePage.IsEmpty())
    NavigateTo(g_WebSettings.m_strHomePage);
}

int CAssociationDialog::DoModal() {
  m_strApplication.Empty();
  return IDCANCEL;
}
