/*
 * Finds, creates and navigates the program's web windows through the application's web document
 * template. FindWebWindow takes the first view of the first open document. CreateWebWindow counts
 * the open documents against kMaxWebWindows, then opens a new untitled document while a
 * CBlankPageScope may hold the static CWebSettings::m_bBlankPage at 1. OpenUrlInWebWindow reuses
 * the first window unless a new one is asked for, and hands the URL to the view.
 */
#include "web/WebWindow.h"

#include "platform/core/StringTable.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/SuiteAppBase.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"

namespace {

CMultiDocTemplate* WebTemplate() {
  CSuiteAppBase* pApp = GetSuiteApp();
  return pApp ? pApp->m_pWebTemplate : nullptr;
}

CWebView* FirstView(CDocument* pDoc) {
  POSITION pos = pDoc->GetFirstViewPosition();
  // The dynamic_cast gives null, not a wrongly typed pointer, when the first view is of another
  // class.
  return pos ? dynamic_cast<CWebView*>(pDoc->GetNextView(pos)) : nullptr;
}

// Keeps the blank-page preference as it was, whichever way the window's
// making ends.
class CBlankPageScope {
 public:
  // The old value is saved first. With bBlank FALSE the setting is left as it is, but it is still
  // restored on exit.
  explicit CBlankPageScope(BOOL bBlank) : m_nSaved(CWebSettings::m_bBlankPage) {
    if (bBlank) CWebSettings::m_bBlankPage = 1;
  }
  ~CBlankPageScope() { CWebSettings::m_bBlankPage = m_nSaved; }
  CBlankPageScope(const CBlankPageScope&) = delete;
  CBlankPageScope& operator=(const CBlankPageScope&) = delete;

 private:
  int m_nSaved;
};

}  // namespace

CWebView* FindWebWindow() {
  CMultiDocTemplate* pTemplate = WebTemplate();
  if (!pTemplate) return nullptr;
  POSITION pos = pTemplate->GetFirstDocPosition();
  return pos ? FirstView(pTemplate->GetNextDoc(pos)) : nullptr;
}

CWebView* CreateWebWindow(BOOL bSuppressHomePage) {
  CMultiDocTemplate* pTemplate = WebTemplate();
  if (!pTemplate) return nullptr;
  int nOpen = 0;
  // GetNextDoc advances pos, so the loop only counts documents and ends when pos is null.
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos; pTemplate->GetNextDoc(pos)) ++nOpen;
  if (nOpen >= kMaxWebWindows) {
    MessageBeep(MB_ICONHAND);
    CWnd* pMain = AfxGetMainWnd();
    AfxShowMessageBox(pMain ? pMain->GetSafeHwnd() : nullptr, AfxLoadString(IDS_TOO_MANY_BROWSERS), nullptr,
                      MB_OK | MB_ICONSTOP, IDS_TOO_MANY_BROWSERS);
    return nullptr;
  }
  // The setting holds only while OpenDocumentFile runs. The destructor puts it back on return or
  // when an exception leaves this function.
  CBlankPageScope blank(bSuppressHomePage);
  // The document, its frame with the default title, the new-document
  // initialisation (its failure destroys the frame) and the frame's
  // initial update, shown.
  CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr, TRUE);
  return pDoc ? FirstView(pDoc) : nullptr;
}

int OpenUrlInWebWindow(const char* pszUrl, BOOL bNewWindow) {
  // With bNewWindow, pView stays null, so the else branch always makes a window.
  CWebView* pView = bNewWindow ? nullptr : FindWebWindow();
  if (pView) {
    if (CFrameWnd* pFrame = pView->GetParentFrame()) {
      if (pFrame->IsIconic())
        pFrame->ShowWindow(SW_RESTORE);
      else
        pFrame->ActivateFrame();
    }
  } else {
    // TRUE because the URL is navigated to right after, so the home page would only be replaced.
    pView = CreateWebWindow(TRUE);
  }
  return pView ? pView->NavigateTo(pszUrl) : 0;
}
