/*
 * Test fixture for the mail reader. SetUp loads the network API, creates the main window and
 * registers the reader and Send Mail templates on the test app. OpenReader opens a reader
 * document, keeps its frame in m_pFrame and pumps what the opening queued; the accessors read
 * through that frame. TearDown destroys the window and then frees the network API.
 */
#include "tests/mail/ui/ReaderTest.h"

#include "mail/ui/GetMailDoc.h"
#include "mail/ui/SendMailDoc.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/core/MessageQueue.h"
#include "shell/Globals.h"
#include "tests/support/Pump.h"

namespace readertest {

CProbeCmdUI Probe(CFrameWnd* pFrame, UINT nID) {
  CProbeCmdUI ui;
  ui.m_nID = nID;
  ui.DoUpdate(pFrame, TRUE);
  return ui;
}

void ReaderTest::SetUp() {
  MailDocTest::SetUp();
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  ASSERT_TRUE(m_main.Create(1000, 700));
  m_pMainFrame = m_main.Get();
  m_pTemplate = m_main.AddTemplate(3, RUNTIME_CLASS(CGetMailDoc), RUNTIME_CLASS(CGetMailMDIChildWnd),
                                   RUNTIME_CLASS(CMailMsgView));
  TestApp().m_pGetMailTemplate = m_pTemplate;
  TestApp().m_pSendMailTemplate = m_main.AddTemplate(
      11, RUNTIME_CLASS(CSendMailDoc), RUNTIME_CLASS(CSendMailMDIChildWnd), RUNTIME_CLASS(CSendMailView));
}

void ReaderTest::TearDown() {
  m_main.Destroy();
  // m_pFrame points into the destroyed main window, so it is cleared before the next test can use
  // it.
  m_pFrame = nullptr;
  delete g_pNetApi;
  g_pNetApi = nullptr;
  MailDocTest::TearDown();
}

CGetMailMDIChildWnd* ReaderTest::OpenReader() {
  m_pFrame = testsupport::FrameOf<CGetMailMDIChildWnd>(m_pTemplate->OpenDocumentFile(nullptr));
  AfxPumpWaitingMessages();  // what the opening queued
  return m_pFrame;
}

std::string ReaderTest::StatusText(int nPane) const {
  CString text;
  m_pFrame->GetStatusBar().GetPaneText(nPane, text);
  return text.str();
}

void ReaderTest::SelectFolder(const char* name) {
  CMailDropTree& tree = Pane().GetTree();
  // Walks the tree's rows in order and selects the first whose text matches; with no match, the
  // selection stays unchanged and a non-fatal failure is recorded.
  for (int i = 0; i < tree.GetNodeCount(); ++i)
    if (CString(tree.GetTextAtIndex(i)) == name) {
      tree.SelectIndex(i);
      return;
    }
  ADD_FAILURE() << "no folder " << name;
}

void ReaderOnlineTest::SetUp() {
  ReaderTest::SetUp();
  CNetAppHooks hooks;
  // The hook reports a connection every time, so the reader treats the network as up.
  hooks.ensureConnected = [] { return TRUE; };
  SetNetAppHooks(hooks);
  SetIni("TestBox", "PopServer", "127.0.0.1");
}

}  // namespace readertest
