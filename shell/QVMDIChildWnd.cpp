#include "shell/QVMDIChildWnd.h"

#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CQVMDIChildWnd, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CQVMDIChildWnd, CMDIChildWnd)
ON_WM_MDIACTIVATE()
ON_WM_ENTERIDLE()
ON_WM_CLOSE()
ON_MESSAGE(WM_TOOLBAR_CHANGED, OnToolbarChanged)
END_MESSAGE_MAP()

CQVMDIChildWnd::CQVMDIChildWnd() = default;

CQVMDIChildWnd::~CQVMDIChildWnd() = default;

BOOL CQVMDIChildWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CQVMDIChildWnd::LoadToolbar() { return FALSE; }

void CQVMDIChildWnd::ApplyToolTips() {}

LRESULT CQVMDIChildWnd::OnToolbarChanged(WPARAM wParam, LPARAM) {
  LRESULT result = TRUE;
  if (wParam) {
    result = LoadToolbar();
    if (result) RecalcLayout(TRUE);
  }
  ApplyToolTips();
  return result;
}

void CQVMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
  CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
  if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->RebuildInternetMenu();
}

void CQVMDIChildWnd::OnEnterIdle(UINT nWhy, CWnd* pWho) { CFrameWnd::OnEnterIdle(nWhy, pWho); }

void CQVMDIChildWnd::OnClose() {
  CMDIChildWnd::OnClose();
  // Still here: the window (its document's save question) refused.
  if (m_hWnd) {
    if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->OnChildCloseRefused();
  }
}
