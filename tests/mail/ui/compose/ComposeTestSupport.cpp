/*
 * Builds the compose window's fixture. Each test gets a home in a temporary directory holding a
 * mailbox and a profile, a script that answers message boxes, a fixed message id source, and a
 * main window that holds the send-mail and mail reader templates. The helpers open, find, build
 * from and close the single compose window through the send-mail template's documents. TearDown
 * puts the clock, the id source and the signature setting back so that no test sees another's.
 */
#include "tests/mail/ui/compose/ComposeTestSupport.h"

#include "mail/store/MailMsg.h"
#include "mail/ui/ComposeText.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailMsgView.h"
#include "mail/ui/MailSettings.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "tests/support/Pump.h"

namespace composetest {

// The mail reader's document as far as the compose window sees it.
class CReaderTestDoc : public CDocument {
  // The reader template needs a document class it can create at run time; this one adds nothing to
  // CDocument.
  DECLARE_DYNCREATE(CReaderTestDoc)
};
IMPLEMENT_DYNCREATE(CReaderTestDoc, CDocument)

void ComposeTest::SetUp() {
  // The trailing slashes matter, because mailbox paths are made by plain concatenation, as in
  // mailDir plus "sigfile".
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
  // The mailbox and its msg and attachm directories must exist before a message is built or an
  // attachment is kept.
  AfxCreateDirectory(g_MailboxDir);
  AfxCreateDirectory(g_MailboxDir + "msg");
  AfxCreateDirectory(g_MailboxDir + "attachm");
  // The profile is a chain: the current user names the mailbox, the mailbox maps to section
  // TestBox, and that section gives the sender's address.
  WriteIni("ZO3Duvod", "Current User", "Test Box");
  WriteIni("Mailbox", "Test Box", "TestBox");
  WriteIni("TestBox", "Email", "joe@example.com");
  script = std::make_unique<CMessageBoxScript>();
  // A fixed source makes message ids predictable, which the golden test depends on.
  SetMessageIdSource(4711, 1);

  // The main window has to exist before templates can be added to it.
  ASSERT_TRUE(main.Create(900, 640));
  m_pMainFrame = main.Get();
  // No connection comes about unless a test's hooks make one.
  TestApp().m_bConnected = FALSE;
  TestApp().m_pSendMailTemplate = main.AddTemplate(
      11, RUNTIME_CLASS(CSendMailDoc), RUNTIME_CLASS(CSendMailMDIChildWnd), RUNTIME_CLASS(CSendMailView));
  TestApp().m_pGetMailTemplate = main.AddTemplate(
      3, RUNTIME_CLASS(CReaderTestDoc), RUNTIME_CLASS(CGetMailMDIChildWnd), RUNTIME_CLASS(CMailMsgView));
}

void ComposeTest::TearDown() {
  // The main window is destroyed before the script is reset, so any box a closing window shows is
  // still answered.
  main.Destroy();
  AfxSetTimeSource(nullptr);
  SetMessageIdSource(0, 1);
  GetMailSettings().m_nSignature = 0;
  script.reset();
}

CSendMailView* ComposeTest::CurrentView() const {
  // The send-mail template's first document stands for the compose window, since only one can be
  // open at a time.
  std::vector<CDocument*> docs = testsupport::DocumentsOf(TestApp().m_pSendMailTemplate);
  return docs.empty() ? nullptr : testsupport::ViewOf<CSendMailView>(docs.front());
}

CSendMailView* ComposeTest::Open(const CComposeRequest* pRequest) {
  CComposeRequest empty;
  // A refusal from OpenComposeWindow gives null; otherwise the view is found again through the
  // template.
  if (!OpenComposeWindow(pRequest ? pRequest : &empty)) return nullptr;
  return CurrentView();
}

CGetMailMDIChildWnd* ComposeTest::OpenReader() {
  return testsupport::FrameOf<CGetMailMDIChildWnd>(TestApp().m_pGetMailTemplate->OpenDocumentFile(nullptr));
}

std::string ComposeTest::EditorText(CSendMailView* pView) {
  CString text;
  pView->GetWindowText(text);
  return text.str();
}

std::unique_ptr<CMailMsg> ComposeTest::Build(CSendMailView* pView, BOOL bKeepCopies) {
  CSendMailDoc* pDoc = pView->GetSendDoc();
  // CollectFields runs first, and when it fails nothing is built. On success the document's
  // m_pOutgoing passes to the returned pointer.
  if (!pView->CollectFields() || !pDoc->BuildMessage(nullptr, bKeepCopies)) return nullptr;
  return std::unique_ptr<CMailMsg>(pDoc->m_pOutgoing);
}

bool ComposeTest::Close(int nWaitMs) {
  CSendMailView* pView = CurrentView();
  if (!pView) return true;
  // WM_CLOSE takes the user's path through the frame, so the discard question can be asked and the
  // window may stay.
  pView->GetFrame()->SendMessage(WM_CLOSE);
  // Closing can finish after this call, so messages are pumped until the template has no document
  // or nWaitMs has passed.
  return testsupport::PumpUntil([this] { return CurrentView() == nullptr; }, nWaitMs);
}

std::string ComposeTest::Shown() const {
  std::string all;
  // Each text is followed by "|": no box gives an empty string, and one box gives its text and
  // "|".
  for (const CShownMessageBox& box : script->Shown()) all += box.strText.str() + "|";
  return all;
}

}  // namespace composetest
