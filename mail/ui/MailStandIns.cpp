#include "mail/ui/MailStandIns.h"

#include "shell/SuiteAppBase.h"

IMPLEMENT_DYNCREATE(CGetMailMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CSendMailDoc, CDocument)
IMPLEMENT_DYNCREATE(CSendMailMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CSendMailView, CView)

BOOL OpenComposeWindow(const CComposeRequest* pRequest) {
  CSuiteAppBase* pApp = GetSuiteApp();
  if (!pApp || !pApp->m_pSendMailTemplate || pApp->m_bOpeningCompose) return FALSE;
  if (pApp->m_pSendMailTemplate->GetFirstDocPosition()) return FALSE;
  pApp->m_bOpeningCompose = TRUE;
  CDocument* pDoc = pApp->m_pSendMailTemplate->OpenDocumentFile(nullptr);
  pApp->m_bOpeningCompose = FALSE;
  if (!pDoc) return FALSE;
  POSITION pos = pDoc->GetFirstViewPosition();
  if (auto* pView = pos ? dynamic_cast<CSendMailView*>(pDoc->GetNextView(pos)) : nullptr) {
    if (pRequest) {
      pView->m_strTo = pRequest->m_strTo;
      pView->m_strSubject = pRequest->m_strSubject;
    }
  }
  return TRUE;
}

void StartMailNotifier() {}

void StopMailNotifier() {}
