// The compose window with the mail reader open: Send Later stores the
// message in the reader's Outbox, in memory and in its folder file.

#include <string>

#include "mail/store/MailFolder.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/SendMailDoc.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/mail/ui/ReaderTest.h"
#include "tests/support/Pump.h"

namespace readertest {
namespace {

// Opens the reader on the standard folder tree and registers a compose template. It then opens a
// compose window to one recipient and sends Send Later to its view.
TEST_F(ReaderTest, SendLaterStoresInTheOpenReadersOutbox) {
  WriteStandardTree({});
  ASSERT_NE(nullptr, OpenReader());
  auto* pSend = new CMultiDocTemplate(11, RUNTIME_CLASS(CSendMailDoc), RUNTIME_CLASS(CSendMailMDIChildWnd),
                                      RUNTIME_CLASS(CSendMailView));
  TestApp().AddDocTemplate(pSend);
  TestApp().m_pSendMailTemplate = pSend;
  CMessageBoxScript script;
  CComposeRequest request;
  request.m_strTo = "ann@example.org";
  request.m_strSubject = "Later";
  ASSERT_TRUE(OpenComposeWindow(&request));
  POSITION pos = pSend->GetFirstDocPosition();
  auto* pDoc = dynamic_cast<CSendMailDoc*>(pSend->GetNextDoc(pos));
  ASSERT_NE(nullptr, pDoc);
  POSITION posView = pDoc->GetFirstViewPosition();
  CView* pView = pDoc->GetNextView(posView);
  pView->SendMessage(WM_COMMAND, ID_SEND_LATER, 0);
  // The compose document closes once the message is stored; the test waits up to 5000 ms for the
  // template to have no documents.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return pSend->GetFirstDocPosition() == nullptr; }, 5000));
  // No message box may have been shown along the way.
  EXPECT_TRUE(script.Shown().empty());
  CFolder* pOutbox = Doc()->GetOutbox();
  ASSERT_NE(nullptr, pOutbox);
  EXPECT_EQ(pOutbox->GetMessageCount(), 1);
  // A second count, made through IdsOf, must also find exactly one message.
  EXPECT_EQ(IdsOf("Outbox").size(), 1u);
  // Cleared so that later tests do not find this test's template on the app.
  TestApp().m_pSendMailTemplate = nullptr;
}

}  // namespace
}  // namespace readertest
