#include "shell/ServiceStandIns.h"

#include "shell/SuiteApp.h"

// Each base named here must match the class's base in the header; the IRC main and channel frames
// derive from the IRC frame, not directly from the service frame.
IMPLEMENT_DYNCREATE(CGetMailDoc, CDocument)
IMPLEMENT_DYNCREATE(CGetMailMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CMailMsgView, CView)
IMPLEMENT_DYNCREATE(CSendMailDoc, CDocument)
IMPLEMENT_DYNCREATE(CSendMailMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CSendMailView, CView)
IMPLEMENT_DYNCREATE(CFtpDoc, CDocument)
IMPLEMENT_DYNCREATE(CFtpMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CFtpFileView, CView)
IMPLEMENT_DYNCREATE(CWebDoc, CDocument)
IMPLEMENT_DYNCREATE(CWWWMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CWebView, CView)
IMPLEMENT_DYNCREATE(CTelnetDoc, CDocument)
IMPLEMENT_DYNCREATE(CTelnetMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CTelnetView, CView)
IMPLEMENT_DYNCREATE(CIRCMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CIRCDoc, CDocument)
IMPLEMENT_DYNCREATE(CIrcMainWnd, CIRCMDIChildWnd)
IMPLEMENT_DYNCREATE(CIRCView, CView)
IMPLEMENT_DYNCREATE(CIrcChanDoc, CDocument)
IMPLEMENT_DYNCREATE(CIrcChanWnd, CIRCMDIChildWnd)
IMPLEMENT_DYNCREATE(CIrcListDoc, CDocument)
IMPLEMENT_DYNCREATE(CIrcListMdiWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CIrcListView, CView)
IMPLEMENT_DYNCREATE(CNewsDoc, CDocument)
IMPLEMENT_DYNCREATE(CNewsMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CNewsView, CView)
IMPLEMENT_DYNCREATE(CNewsGroupView, CView)
IMPLEMENT_DYNCREATE(CArticleHeaderView, CView)
IMPLEMENT_DYNCREATE(CPostNewsDoc, CDocument)
IMPLEMENT_DYNCREATE(CPostNewsMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(CPostNewsView, CView)
IMPLEMENT_DYNCREATE(COutboxDoc, CDocument)
IMPLEMENT_DYNCREATE(COutboxMDIChildWnd, CQVMDIChildWnd)
IMPLEMENT_DYNCREATE(COutboxView, CView)

CDdeServer g_DdeServer;
CWebSettings g_WebSettings;

BOOL OpenComposeWindow(const CComposeRequest* pRequest) {
  CSuiteApp* pApp = GetSuiteApp();
  // The opening flag refuses a call that arrives while OpenDocumentFile below is still running.
  if (!pApp || !pApp->m_pSendMailTemplate || pApp->m_bOpeningCompose) return FALSE;
  // Any document of the compose template means a compose window is open, and only one may be.
  if (pApp->m_pSendMailTemplate->GetFirstDocPosition()) return FALSE;
  // The flag covers only the OpenDocumentFile call and is cleared whether or not a document came
  // back.
  pApp->m_bOpeningCompose = TRUE;
  CDocument* pDoc = pApp->m_pSendMailTemplate->OpenDocumentFile(nullptr);
  pApp->m_bOpeningCompose = FALSE;
  if (!pDoc) return FALSE;
  POSITION pos = pDoc->GetFirstViewPosition();
  // Only the document's first view is filled, and only when it is a compose view; otherwise the
  // window stays empty but the result is still TRUE.
  if (auto* pView = pos ? dynamic_cast<CSendMailView*>(pDoc->GetNextView(pos)) : nullptr) {
    // A null request opens an empty window.
    if (pRequest) {
      pView->m_strTo = pRequest->m_strTo;
      pView->m_strSubject = pRequest->m_strSubject;
    }
  }
  return TRUE;
}

void StartMailNotifier() {}

void StopMailNotifier() {}
