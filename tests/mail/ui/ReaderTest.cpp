#include "tests/mail/ui/ReaderTest.h"

#include "mail/ui/GetMailDoc.h"
#include "net/NetApi.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "tests/support/Pump.h"

namespace readertest {

CReaderTestApp& TestApp() {
  static CReaderTestApp app;
  return app;
}

namespace {
// Made before any test runs, so that it is the application object.
[[maybe_unused]] CReaderTestApp& g_app = TestApp();
}  // namespace

void ReaderTest::SetUp() {
  MailDocTest::SetUp();
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  m_pMainFrame = new CMDIFrameWnd;
  ASSERT_TRUE(
      m_pMainFrame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 1000, 700)));
  TestApp().m_pMainWnd = m_pMainFrame;
  m_pMainFrame->ShowWindow(SW_SHOW);
  m_pTemplate = new CMultiDocTemplate(3, RUNTIME_CLASS(CGetMailDoc), RUNTIME_CLASS(CGetMailMDIChildWnd),
                                      RUNTIME_CLASS(CMailMsgView));
  TestApp().AddDocTemplate(m_pTemplate);
  TestApp().m_pGetMailTemplate = m_pTemplate;
}

void ReaderTest::TearDown() {
  if (TestApp().m_pMainWnd) TestApp().m_pMainWnd->DestroyWindow();
  TestApp().m_pMainWnd = nullptr;
  // The main window's end posts a quit request; it must not end the next
  // test's loops.
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
  }
  POSITION pos = TestApp().m_templateList.GetHeadPosition();
  while (pos) delete static_cast<CDocTemplate*>(TestApp().m_templateList.GetNext(pos));
  TestApp().m_templateList.RemoveAll();
  TestApp().m_pGetMailTemplate = nullptr;
  TestApp().m_pDialer = nullptr;
  m_pFrame = nullptr;
  delete g_pNetApi;
  g_pNetApi = nullptr;
  MailDocTest::TearDown();
}

CGetMailMDIChildWnd* ReaderTest::OpenReader() {
  CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
  if (!pDoc) return nullptr;
  POSITION pos = pDoc->GetFirstViewPosition();
  CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
  m_pFrame = pView ? dynamic_cast<CGetMailMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
  testsupport::PumpFor(10);
  return m_pFrame;
}

std::string ReaderTest::StatusText(int nPane) const {
  CString text;
  m_pFrame->GetStatusBar().GetPaneText(nPane, text);
  return text.str();
}

void ReaderTest::SelectFolder(const char* name) {
  CMailDropTree& tree = Pane().GetTree();
  for (int i = 0; i < tree.GetNodeCount(); ++i)
    if (CString(tree.GetTextAtIndex(i)) == name) {
      tree.SelectIndex(i);
      return;
    }
  ADD_FAILURE() << "no folder " << name;
}

}  // namespace readertest
