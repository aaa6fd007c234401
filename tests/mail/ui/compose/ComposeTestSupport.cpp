#include "tests/mail/ui/compose/ComposeTestSupport.h"

#include <QWidget>

#include "mail/store/MailMsg.h"
#include "mail/store/MailSettings.h"
#include "mail/ui/ComposeText.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailMsgView.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "tests/support/Pump.h"

namespace composetest {

// The mail reader's document as far as the compose window sees it.
class CReaderTestDoc : public CDocument {
  DECLARE_DYNCREATE(CReaderTestDoc)
};
IMPLEMENT_DYNCREATE(CReaderTestDoc, CDocument)

CComposeTestApp& TestApp() {
  static CComposeTestApp app;
  return app;
}

namespace {
// Made before any test runs, so that it is the application object.
[[maybe_unused]] CComposeTestApp& g_app = TestApp();
}  // namespace

void CComposeTestApp::ActivateSendMailWindow() {
  if (m_pSendMailTemplate && !m_pSendMailTemplate->GetFirstDocPosition())
    m_pSendMailTemplate->OpenDocumentFile(nullptr);
}

void ComposeTest::SetUp() {
  home = m_tmp.Path() + "/";
  mailDir = home + "mail/";
  g_ExeDir = home.c_str();
  g_DataDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  g_MailboxDir = mailDir.c_str();
  g_MailboxName = "Test Box";
  g_MailboxSection = "TestBox";
  g_MailboxLogin = "joe";
  g_MailDomain = "example.net";
  g_SendMailPath = g_MailboxDir + "sendmail.tmp";
  AfxCreateDirectory(g_MailboxDir);
  AfxCreateDirectory(g_MailboxDir + "msg");
  AfxCreateDirectory(g_MailboxDir + "attachm");
  WriteIni("ZO3Duvod", "Current User", "Test Box");
  WriteIni("Mailbox", "Test Box", "TestBox");
  WriteIni("TestBox", "Email", "joe@example.com");
  script = std::make_unique<CMessageBoxScript>();
  SetMessageIdSource(4711, 1);

  m_pMainFrame = new CMDIFrameWnd;
  ASSERT_TRUE(
      m_pMainFrame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 900, 640)));
  TestApp().m_pMainWnd = m_pMainFrame;
  m_pMainFrame->ShowWindow(SW_SHOW);
  auto* pSend = new CMultiDocTemplate(11, RUNTIME_CLASS(CSendMailDoc), RUNTIME_CLASS(CSendMailMDIChildWnd),
                                      RUNTIME_CLASS(CSendMailView));
  auto* pReader = new CMultiDocTemplate(3, RUNTIME_CLASS(CReaderTestDoc), RUNTIME_CLASS(CGetMailMDIChildWnd),
                                        RUNTIME_CLASS(CMailMsgView));
  TestApp().AddDocTemplate(pSend);
  TestApp().AddDocTemplate(pReader);
  TestApp().m_pSendMailTemplate = pSend;
  TestApp().m_pGetMailTemplate = pReader;
  TestApp().m_nCloseRefused = 0;
}

void ComposeTest::TearDown() {
  TestApp().m_bExitPending = TRUE;
  if (TestApp().m_pMainWnd) TestApp().m_pMainWnd->DestroyWindow();
  TestApp().m_pMainWnd = nullptr;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
  }
  POSITION pos = TestApp().m_templateList.GetHeadPosition();
  while (pos) delete static_cast<CDocTemplate*>(TestApp().m_templateList.GetNext(pos));
  TestApp().m_templateList.RemoveAll();
  TestApp().m_pSendMailTemplate = nullptr;
  TestApp().m_pGetMailTemplate = nullptr;
  TestApp().m_bOpeningCompose = FALSE;
  TestApp().m_bExitPending = FALSE;
  CFileDialog::SetTestAnswer(-1);
  AfxSetTimeSource(nullptr);
  SetMessageIdSource(0, 1);
  GetMailSettings().m_nSignature = 0;
  script.reset();
}

CSendMailView* ComposeTest::CurrentView() const {
  CMultiDocTemplate* pTemplate = TestApp().m_pSendMailTemplate;
  POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr;
  CDocument* pDoc = pos ? pTemplate->GetNextDoc(pos) : nullptr;
  POSITION posView = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  return posView ? dynamic_cast<CSendMailView*>(pDoc->GetNextView(posView)) : nullptr;
}

CSendMailView* ComposeTest::Open(const CComposeRequest* pRequest) {
  CComposeRequest empty;
  if (!OpenComposeWindow(pRequest ? pRequest : &empty)) return nullptr;
  return CurrentView();
}

CGetMailMDIChildWnd* ComposeTest::OpenReader() {
  CDocument* pDoc = TestApp().m_pGetMailTemplate->OpenDocumentFile(nullptr);
  POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
  return pView ? dynamic_cast<CGetMailMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
}

std::string ComposeTest::EditorText(CSendMailView* pView) {
  CString text;
  pView->GetWindowText(text);
  return text.str();
}

std::unique_ptr<CMailMsg> ComposeTest::Build(CSendMailView* pView, BOOL bKeepCopies) {
  CSendMailDoc* pDoc = pView->GetSendDoc();
  if (!pView->CollectFields() || !pDoc->BuildMessage(nullptr, bKeepCopies)) return nullptr;
  return std::unique_ptr<CMailMsg>(pDoc->m_pOutgoing);
}

bool ComposeTest::Close() {
  CSendMailView* pView = CurrentView();
  if (!pView) return true;
  pView->GetFrame()->SendMessage(WM_CLOSE);
  return testsupport::PumpUntil([this] { return CurrentView() == nullptr; }, 300);
}

std::string ComposeTest::Shown() const {
  std::string all;
  for (const CShownMessageBox& box : script->Shown()) all += box.strText.str() + "|";
  return all;
}

}  // namespace composetest

namespace composetest {

void ComposeTest::ActivateMain() {
  AfxWidgetFromHandle(m_pMainFrame->m_hWnd)->activateWindow();
  testsupport::PumpUntil([this] { return ::GetActiveWindow() == m_pMainFrame->m_hWnd; }, 2000);
}

}  // namespace composetest
