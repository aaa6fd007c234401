/*
 * Gives the application base its concrete shared operations: finding the application object,
 * status-bar forwarding, one-step message pumping, toolbar-change broadcasting, the
 * one-compose-window notice and mailbox path loading. The free functions reach the object through
 * GetSuiteApp and do nothing, or fall back, when there is none.
 */
#include "shell/SuiteAppBase.h"

#include "platform/core/MessageQueue.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/View.h"
#include "shell/MailboxSettings.h"
#include "shell/ProviderConfig.h"
#include "shell/ShellStrings.h"
#include "shell/ToolbarChangedMessage.h"

CSuiteAppBase::CSuiteAppBase(const char* pszAppName) : CWinApp(pszAppName) {}

CSuiteAppBase::~CSuiteAppBase() = default;

// Null when there is no application object or it does not derive from this class.
CSuiteAppBase* GetSuiteApp() { return dynamic_cast<CSuiteAppBase*>(AfxGetApp()); }

void TellComposeWindowRefused() {
  CSuiteAppBase* pApp = GetSuiteApp();
  // Falls back to a plain OK box when there is no application or ShowOpenComposeWindow found no
  // compose window.
  if (!pApp || !pApp->ShowOpenComposeWindow()) AfxMessageBox(IDS_ONE_SEND_MAIL_WINDOW, MB_OK);
}

void SetStatusText(const char* pszText, int nPane) {
  if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->SetStatusPaneText(pszText, nPane);
}

void SetMainStatusIcon(UINT nIDBitmap, int nPane) {
  if (CSuiteAppBase* pApp = GetSuiteApp()) pApp->SetStatusPaneBitmap(nIDBitmap, nPane);
}

UINT CSuiteAppBase::PumpOneMessage() {
  MSG msg{};
  // Peeking without removing leaves a WM_QUIT in the queue for the main loop; only other messages
  // are pumped.
  if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) PumpMessage();
  // When nothing was pumped this reports the message handled before, or 0 when there is none.
  const MSG* pCurrent = AfxGetCurrentMessage();
  return pCurrent ? pCurrent->message : 0;
}

BOOL CSuiteAppBase::IsHighContrast() {
  // The desktop offers no high-contrast setting to ask.
  return FALSE;
}

// The message goes to the frame once per view, so a frame holding two views receives it twice.
void CSuiteAppBase::BroadcastToolbarChange(BOOL bReload) {
  POSITION posTemplate = GetFirstDocTemplatePosition();
  while (posTemplate) {
    CDocTemplate* pTemplate = GetNextDocTemplate(posTemplate);
    POSITION posDoc = pTemplate->GetFirstDocPosition();
    while (posDoc) {
      CDocument* pDoc = pTemplate->GetNextDoc(posDoc);
      POSITION posView = pDoc->GetFirstViewPosition();
      while (posView) {
        CView* pView = pDoc->GetNextView(posView);
        if (CFrameWnd* pFrame = pView->GetParentFrame()) pFrame->SendMessage(WM_TOOLBAR_CHANGED, bReload, 0);
      }
    }
  }
}

BOOL CSuiteAppBase::ShowOpenComposeWindow() {
  // No template or no compose document: nothing is shown and the caller decides.
  if (!m_pSendMailTemplate || !m_pSendMailTemplate->GetFirstDocPosition()) return FALSE;
  AfxMessageBox(IDS_ONE_SEND_MAIL_WINDOW, MB_OK | MB_ICONINFORMATION);
  ActivateSendMailWindow();
  return TRUE;
}

BOOL CSuiteAppBase::LoadMailboxSettings() {
  if (!m_pProviderConfig) return FALSE;
  // The paths go in as the current values and come back changed; the members are updated only when
  // loading succeeds.
  CMailDataFiles files;
  files.m_strAddrBookFile = m_strAddrBookFile;
  files.m_strMailFoldFile = m_strMailFoldFile;
  files.m_strCriteriaFile = m_strCriteriaFile;
  files.m_strDatabaseFile = m_strDatabaseFile;
  if (!::LoadMailboxSettings(*m_pProviderConfig, files)) return FALSE;
  m_strAddrBookFile = files.m_strAddrBookFile;
  m_strMailFoldFile = files.m_strMailFoldFile;
  m_strCriteriaFile = files.m_strCriteriaFile;
  m_strDatabaseFile = files.m_strDatabaseFile;
  return TRUE;
}
