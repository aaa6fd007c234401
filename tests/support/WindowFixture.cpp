/*
 * Fixture helpers for window tests: one static test application made at load time, a main MDI
 * frame that tests create and destroy, and small helpers that find documents' frames and views,
 * send keys and button commands, read the clipboard, act on a dialog once it shows, and grab
 * screenshots. Destroy returns the shared application to its starting state. It removes the
 * windows, drops queued messages, deletes the templates, resets the application's fields, and
 * replaces the shell services and the file-dialog answer, so each test begins alike. Helpers that
 * wait do so by pumping events until a condition holds.
 */
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Doc.h"
#include "platform/ui/EditView.h"
#include "platform/ui/Frame.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Services.h"
#include "tests/support/Pump.h"

namespace testsupport {

namespace {

// A document class with no behaviour of its own, which lets OpenMaximizedBehind open an edit-view
// child through a template.
class CPlainDoc : public CDocument {
  DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

}  // namespace

// The front child is restored first so that it is not the zoomed one. The new child is then
// activated and maximized, and front is placed at the top of the z-order with no move, size or
// activation.
CMDIChildWnd* OpenMaximizedBehind(CTestMainWindow& main, CMDIChildWnd& front) {
  if (front.IsZoomed()) front.MDIRestore();
  CMultiDocTemplate* pTemplate = main.AddTemplate(0x7F00, RUNTIME_CLASS(CPlainDoc),
                                                  RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CEditView));
  CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
  auto* pChild = pDoc ? FrameOf<CMDIChildWnd>(pDoc) : nullptr;
  if (!pChild) return nullptr;
  pChild->MDIActivate();
  pChild->MDIMaximize();
  front.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CMDIFrameWnd* pFrame = main.Get();
  // Returns null when no document or frame is made, or when pumping never reaches the active,
  // zoomed and visible state.
  const bool bReady = PumpUntilWindow([&] {
    return pFrame->MDIGetActive() == pChild && pChild->IsZoomed() && !front.IsZoomed() &&
           front.IsWindowVisible();
  });
  return bReady ? pChild : nullptr;
}

CTestSuiteApp& TestApp() {
  // As a function-local static, the object is made on the first call, and every call returns that
  // same object.
  static CTestSuiteApp app;
  return app;
}

namespace {
// Made before any test runs, so that it is the application object.
[[maybe_unused]] CTestSuiteApp& g_app = TestApp();
}  // namespace

void CTestSuiteApp::ActivateSendMailWindow() {
  // With no send-mail template nothing happens. With no open document a new one is opened;
  // otherwise the first document's frame is activated.
  if (!m_pSendMailTemplate) return;
  POSITION pos = m_pSendMailTemplate->GetFirstDocPosition();
  if (!pos) {
    m_pSendMailTemplate->OpenDocumentFile(nullptr);
    return;
  }
  if (CFrameWnd* pFrame = FrameOf<CFrameWnd>(m_pSendMailTemplate->GetNextDoc(pos))) pFrame->ActivateFrame();
}

void CTestSuiteApp::Reset() {
  m_pDialer = nullptr;
  // m_bConnected starts TRUE and m_bColorButtons starts 1, while the other fields return to zero,
  // null or empty.
  m_bConnected = TRUE;
  m_nCloseRefused = 0;
  onChildActivated = nullptr;
  closeHook.clear();
  launchBar = {};
  for (int i = 0; i < 3; ++i) {
    statusText[i].clear();
    statusBitmap[i] = 0;
  }
  m_pTelnetTemplate = m_pFtpTemplate = m_pIrcTemplate = m_pIrcChanTemplate = m_pIrcListTemplate = nullptr;
  m_pNewsTemplate = m_pGetMailTemplate = m_pSendMailTemplate = m_pWebTemplate = nullptr;
  m_pPostNewsTemplate = m_pOutboxTemplate = nullptr;
  m_bOpeningTelnet = m_bOpeningCompose = m_bOpeningFtp = FALSE;
  m_bExitPending = FALSE;
  m_strPendingTelnetHost.Empty();
  m_bToolTips = 0;
  m_bStatusHelp = 0;
  m_bLargeButtons = 0;
  m_bColorButtons = 1;
  m_bViewToolbar = 0;
  m_bViewStatusbar = 0;
}

bool CTestMainWindow::Create(int cx, int cy) {
  // Any earlier frame and its templates are torn down first.
  Destroy();
  m_pFrame = new CMDIFrameWnd;
  if (!m_pFrame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, cx, cy))) {
    m_pFrame = nullptr;
    return false;
  }
  // The new frame becomes the application's main window, which Destroy later reads and clears.
  TestApp().m_pMainWnd = m_pFrame;
  m_pFrame->ShowWindow(SW_SHOW);
  return true;
}

CMultiDocTemplate* CTestMainWindow::AddTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                                CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass) {
  auto* pTemplate = new CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass);
  TestApp().AddDocTemplate(pTemplate);
  m_bTemplates = true;
  return pTemplate;
}

void CTestMainWindow::Destroy() {
  // There is nothing to undo when neither a frame nor a template was made since the last Destroy.
  if (!m_pFrame && !m_bTemplates) return;
  CTestSuiteApp& app = TestApp();
  // Service windows close without asking, as when the program ends.
  app.m_bExitPending = TRUE;
  if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
  app.m_pMainWnd = nullptr;
  m_pFrame = nullptr;
  // Pumping lets the destruction's own events run before the queue is emptied below.
  PumpFor(10);
  // The main window's end posts a quit request; it must not end the next
  // test's loops.
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
  }
  // Templates are deleted only after the windows are gone and the pending messages are dropped.
  POSITION pos = app.m_templateList.GetHeadPosition();
  while (pos) delete static_cast<CDocTemplate*>(app.m_templateList.GetNext(pos));
  app.m_templateList.RemoveAll();
  m_bTemplates = false;
  app.Reset();
  // The shell services are replaced with a default-made set, and the file dialog's test answer is
  // set to -1.
  ShellServices() = CShellServices();
  CFileDialog::SetTestAnswer(-1);
}

void CTestMainWindow::Activate() {
  if (!m_pFrame) return;
  // The frame's widget is asked to activate, then events are pumped until the window system
  // reports the frame as the active window.
  AfxWidgetFromHandle(m_pFrame->m_hWnd)->activateWindow();
  testsupport::PumpUntilWindow([this] { return ::GetActiveWindow() == m_pFrame->m_hWnd; });
}

CView* FirstViewOf(CDocument* pDoc) {
  // A null document, or one with no views, gives null.
  POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  return pos ? pDoc->GetNextView(pos) : nullptr;
}

std::vector<CDocument*> DocumentsOf(CMultiDocTemplate* pTemplate) {
  std::vector<CDocument*> docs;
  for (POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr; pos;)
    docs.push_back(pTemplate->GetNextDoc(pos));
  return docs;
}

void PressKey(CWnd& wnd, UINT nKey) {
  // Both messages are sent straight to the window, down first and then up, rather than going
  // through the toolkit's input.
  wnd.SendMessage(WM_KEYDOWN, nKey, 1);
  wnd.SendMessage(WM_KEYUP, nKey, 0xC0000001);
}

std::string ClipboardText() {
  // The result is "(no clipboard)" when the clipboard cannot be opened and empty when it holds no
  // CF_TEXT. The text is copied before the handle is unlocked and the clipboard closed.
  if (!OpenClipboard(nullptr)) return "(no clipboard)";
  HANDLE hText = GetClipboardData(CF_TEXT);
  std::string text = hText ? static_cast<const char*>(GlobalLock(hText)) : "";
  if (hText) GlobalUnlock(hText);
  CloseClipboard();
  return text;
}

void Click(CWnd& dialog, int nID) {
  CWnd* pButton = dialog.GetDlgItem(nID);
  // The command has the form a button click produces: the control ID with BN_CLICKED, and the
  // button's handle, which is null when the dialog has no such control.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                     reinterpret_cast<LPARAM>(pButton ? pButton->m_hWnd : nullptr));
}

void WhenDialogShows(std::function<bool(CWnd& dialog)> action) {
  // A 20 ms timer looks for the dialog: the active window if it is a CDialog, else the CDialog of
  // the active modal widget. It runs the action on that dialog while it is visible.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
    CWnd* pDlg = nullptr;
    if (HWND hActive = ::GetActiveWindow(); hActive && dynamic_cast<CDialog*>(CWnd::FromHandle(hActive)))
      pDlg = CWnd::FromHandle(hActive);
    if (!pDlg) {
      if (QWidget* w = QApplication::activeModalWidget())
        pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(AfxHandleFromWidget(w)));
    }
    // The action may run a dialog of its own: this one waits meanwhile.
    timer->stop();
    // The timer deletes itself once the action returns true, or after more than 1000 tries, about
    // 20 seconds at 20 ms each. The shared counter keeps the tries across the lambda's copies.
    if ((pDlg && pDlg->IsWindowVisible() && action(*pDlg)) || ++*tries > 1000) {
      timer->deleteLater();
      return;
    }
    timer->start();
  });
  timer->start(20);
}

std::string SaveScreenshot(const CTestMainWindow& main, const std::string& name) {
  // A screenshot is taken only when WENDARO_SCREENSHOT_DIR names a non-empty path and the main
  // window exists. The directory is made if needed, and the result is the saved path, or empty
  // when skipped or not saved.
  const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR");
  if (!dir || !*dir || !main.Get()) return std::string();
  QDir().mkpath(QString::fromLocal8Bit(dir));
  std::string path = std::string(dir) + "/" + name;
  return AfxWidgetFromHandle(main.GetSafeHwnd())->grab().save(QString::fromStdString(path)) ? path
                                                                                            : std::string();
}

}  // namespace testsupport
