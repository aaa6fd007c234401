// The compose window as the user and the other windows use it: opening it
// for a request or a reply, the outgoing message it builds, its attachment
// list, its body and signature, and closing it.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextEdit>

#include "mail/store/Attachm.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MimeComposer.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/RecipientsDlg.h"
#include "mail/ui/ReplyForwardInfo.h"
#include "net/MailMessages.h"
#include "platform/core/Collections.h"
#include "platform/core/Home.h"
#include "platform/core/Time.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/Wnd.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "tests/mail/ui/compose/ComposeTestSupport.h"
#include "tests/support/Pump.h"

using composetest::ComposeTest;
using composetest::TestApp;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// The menu bar's titles, "|"-separated (a test seam of the UI layer).
CString AfxDumpMenuBar(HWND hWnd);

namespace {

// Every element is followed by the separator, the last included, so the elements a and b give
// "a|b|".
std::string Joined(const CStringList& list, const char* separator = "|") {
  std::string joined;
  for (POSITION pos = list.GetHeadPosition(); pos;) joined += list.GetNext(pos).str() + separator;
  return joined;
}

std::string FieldText(CWnd& wnd) {
  CString text;
  wnd.GetWindowText(text);
  return text.str();
}

// Local time in a zone of its own for the test's duration.
class ScopedZone {
 public:
  // Remembers whether TZ was set, and to what, so the destructor can either restore it or remove
  // it.
  explicit ScopedZone(const char* zone) {
    const char* old = std::getenv("TZ");
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    setenv("TZ", zone, 1);
    // tzset makes the C library read TZ again; without it local time would still follow the
    // previous zone.
    tzset();
  }
  ~ScopedZone() {
    if (m_hadOld)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Keeps an unset TZ apart from one set to an empty string.
  bool m_hadOld = false;
  std::string m_old;
};

// Compares with a golden file; WENDARO_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& actual, const std::string& name) {
  std::string path = testsupport::FixturePath("mail/ui/compose/" + name);
  // With the variable set, the actual text is written first, so the comparison reads back what was
  // just written.
  if (std::getenv("WENDARO_UPDATE_GOLDEN")) WriteFileBytes(path, actual);
  EXPECT_EQ(Printable(actual), Printable(ReadFileBytes(path))) << name;
}

TEST_F(ComposeTest, OutgoingMessageMatchesGoldenWithFixedClockAndIds) {
  // A fixed zone makes the wire date's offset, and with it the golden file, the same on every
  // machine.
  ScopedZone zone("CET-1");
  time_t moment = CTime(1998, 2, 14, 9, 5, 7).GetTime();
  // Every call returns the same moment, so the stored date and the id come out fixed.
  AfxSetTimeSource([moment] { return moment; });
  CComposeRequest request;
  request.m_strTo = "Ann <ann@example.org>; bob@example.org";
  // The subject carries a line break. The field drops it, as the expectation below shows, so this
  // text cannot start a header line of its own.
  request.m_strSubject = "Figures\r\nBcc: evil@example.org";
  CSendMailView* pView = Open(&request);
  ASSERT_NE(nullptr, pView);
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  EXPECT_EQ(FieldText(pFrame->GetHeaderBar().m_editSubject), "FiguresBcc: evil@example.org");
  pFrame->SetCcText("carl@example.org");
  pFrame->SetBccText("dora@example.org");
  pView->InsertText("Hello Ann,\r\nsee below");

  std::unique_ptr<CMailMsg> msg = Build(pView, FALSE);
  ASSERT_NE(nullptr, msg);
  EXPECT_EQ(Joined(msg->toList), "Ann <ann@example.org>|bob@example.org|");
  // The Bcc recipient is delivered and named in no header line.
  EXPECT_EQ(Joined(msg->ccList), "carl@example.org|dora@example.org|");
  EXPECT_EQ(msg->date.str(), "02/14/98 09:05:07");
  EXPECT_EQ(msg->id.str(), "<19980214090507.1.4711@example.net>");
  // The sender is the login set in SetUp.
  EXPECT_EQ(msg->from.str(), "joe");
  EXPECT_EQ(msg->partName.str(), "msgbody.txt");
  // The 21 typed bytes, plus the two-byte line end the build adds, plus one make 24.
  EXPECT_EQ(msg->bodySize, 24);
  // The fields are left as the user typed them.
  EXPECT_EQ(pFrame->GetToText().str(), "Ann <ann@example.org>; bob@example.org");

  // The composer writes the whole message to a spool file, whose bytes are compared with the
  // golden file.
  CMimeComposer composer(msg.get());
  ASSERT_TRUE(composer.WriteMessage());
  ExpectGolden(ReadFileBytes(composer.GetSpoolPath().str()), "plain.golden");
}

TEST_F(ComposeTest, RequestBodyIsInsertedOnlyWhenLongerThanATerminator) {
  // Quoted and plain text get different colours, so the first character's colour shows which
  // format was applied.
  WriteIni("TestBox", "SendQuotedTextColor", "0,0,255");
  WriteIni("TestBox", "SendMessageColor", "0,0,0");
  struct Case {
    int length;
    const char* body;
    std::string text;
    ComposeBody format = ComposeBody::Quoted;
  };
  // m_nBodyLength counts the terminator. Length 1 with an empty body and length 0 with a null body
  // insert nothing, while length 2 with "x" inserts "x".
  const Case cases[] = {{1, "", ""},
                        {2, "x", "x"},
                        {0, nullptr, ""},
                        {12, ">quoted\r\n>b", ">quoted\r\n>b"},
                        {6, "typed", "typed", ComposeBody::Plain}};
  for (const Case& c : cases) {
    CComposeRequest request;
    request.m_strTo = "a@x, b@y c@z";
    request.m_nBodyLength = c.length;
    request.m_pszBody = c.body;
    request.m_bodyFormat = c.format;
    CSendMailView* pView = Open(&request);
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(FieldText(pView->GetFrame()->GetHeaderBar().m_editTo), "a@x, b@y c@z");
    EXPECT_EQ(Printable(EditorText(pView)), Printable(c.text)) << c.length;
    // An empty editor has no character whose colour could be read.
    if (!c.text.empty()) {
      pView->GetRichEditCtrl().SetSel(0, 1);
      CHARFORMAT cf{};
      cf.cbSize = sizeof cf;
      pView->GetRichEditCtrl().GetSelectionCharFormat(cf);
      EXPECT_EQ(cf.crTextColor, c.format == ComposeBody::Quoted ? RGB(0, 0, 255) : RGB(0, 0, 0)) << c.length;
    }
    EXPECT_FALSE(TestApp().m_bOpeningCompose);
    // Each case closes its window, because a second compose window would be refused.
    ASSERT_TRUE(Close());
  }
}

TEST_F(ComposeTest, FirstFocusGoesToTheToFieldUntilAKeyIsPressed) {
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  // The main window must be active before focus changes take effect.
  ActivateMain();
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  pView->SetFocus();
  // A new window first sends focus to To, even when the view itself is asked to take it.
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pFrame->GetHeaderBar().m_editTo.m_hWnd; }));
  MSG key{pFrame->GetHeaderBar().m_editTo.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  // A key typed in To ends the redirect, so the next SetFocus on the view stays in the body.
  pFrame->PreTranslateMessage(&key);
  EXPECT_EQ(pView->m_nFocusRedirect, 0);
  pView->SetFocus();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));

  // Edit commands go to the focus: Select All in the body selects the text.
  pView->InsertText("Hello");
  // The frame passes Select All to the control with focus: in the body it selects the five
  // characters of "Hello".
  pFrame->SendMessage(WM_COMMAND, ID_SEND_SELECT_ALL, 0);
  long nStart = -1, nEnd = -1;
  pView->GetRichEditCtrl().GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 0);
  EXPECT_EQ(nEnd, 5);
  pFrame->GetHeaderBar().m_editSubject.SetFocus();
  pFrame->SetSubjectText("Subject");
  pFrame->SendMessage(WM_COMMAND, ID_SEND_SELECT_ALL, 0);
  int nFrom = -1, nTo = -1;
  pFrame->GetHeaderBar().m_editSubject.GetSel(nFrom, nTo);
  // In the subject the selection covers the seven characters of "Subject".
  EXPECT_EQ(nTo - nFrom, 7);
}

// The first click into the body of a new window takes the keyboard there,
// whichever way the window was opened: what is typed next is the body's,
// and the To field keeps what it had.
TEST_F(ComposeTest, AClickIntoTheBodyOfANewWindowTakesTheKeyboard) {
  struct Route {
    const char* name;
    const char* to;
    std::function<void()> open;
  };
  // The route lambdas capture this variable by reference, and it is set in the loop before a route
  // runs.
  CGetMailMDIChildWnd* pReader = nullptr;
  CComposeRequest mailto;
  mailto.m_strTo = "ann@example.org";
  const Route routes[] = {
      {"Message > Compose in the mail window", "",
       [&] { pReader->SendMessage(WM_COMMAND, ID_MAIL_COMPOSE, 0); }},
      {"a mailto: link", "ann@example.org", [&] { OpenComposeWindow(&mailto); }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    ActivateMain();
    pReader = OpenReader();
    ASSERT_NE(pReader, nullptr);
    route.open();
    CSendMailView* pView = CurrentView();
    ASSERT_NE(nullptr, pView);
    CSendMailMDIChildWnd* pFrame = pView->GetFrame();
    CWnd& to = pFrame->GetHeaderBar().m_editTo;
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == to.m_hWnd; }));

    // The click lands inside the body, away from the header bar.
    ASSERT_TRUE(AfxSimulateClick(pView->m_hWnd, POINT{60, 40}));
    EXPECT_EQ(::GetFocus(), pView->m_hWnd);
    for (char c : std::string("Hi")) {
      const std::string text(1, c);
      // Shift goes with 'H' so that the key code and the text agree; 'i' is sent without a
      // modifier.
      AfxSimulateKey(::GetFocus(), static_cast<UINT>(std::toupper(c)), c == 'H' ? MK_SHIFT : 0, text.c_str());
    }
    EXPECT_EQ(EditorText(pView), "Hi");
    EXPECT_EQ(FieldText(to), route.to);
    ASSERT_TRUE(Close());
    // The handle is kept because the reader object may be gone once it closes, and IsWindow needs
    // only the handle.
    const HWND hReader = pReader->m_hWnd;
    pReader->SendMessage(WM_CLOSE);
    testsupport::PumpUntil([&] { return !::IsWindow(hReader); });
  }
}

// Whether the editor draws a caret: what it shows with its caret and
// without one differ.
bool DrawsCaret(CSendMailView* pView) {
  // A view with no QTextEdit behind it counts as drawing no caret.
  auto* pEdit = qobject_cast<QTextEdit*>(AfxClientWidgetFromHandle(pView->m_hWnd));
  if (!pEdit) return false;
  const int nWidth = pEdit->cursorWidth();
  // The viewport is grabbed with the current caret width and again with width zero, and then the
  // width is restored. The images differ only where a caret was drawn, which needs a caret that
  // does not blink.
  const QImage shown = pEdit->viewport()->grab().toImage();
  pEdit->setCursorWidth(0);
  const QImage without = pEdit->viewport()->grab().toImage();
  pEdit->setCursorWidth(nWidth);
  return shown != without;
}

// Keys as the keyboard delivers them: to the widget that has the focus.
void TypeAtFocus(const std::string& text) {
  for (char c : text) {
    // Each character goes to whichever widget has focus at that moment.
    QWidget* pFocus = QApplication::focusWidget();
    ASSERT_NE(pFocus, nullptr);
    // The key code is the upper-case letter, while the event's text carries the character itself.
    const int nKey = std::toupper(static_cast<unsigned char>(c));
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(pFocus, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(pFocus, &release);
  }
}

// A compose window that opens with a body shows one caret, and what is
// typed at once lands there: in To for a mailto: link with a body and for
// a forward, in the body for a reply.
TEST_F(ComposeTest, KeysTypedAtOnceLandWhereTheOneCaretIs) {
  const int nFlashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);  // a caret that does not blink
  CMailMsg source;
  source.fromAddress = "ann@example.test";
  source.subject = "Plans";
  source.headerLines.AddTail("From: ann@example.test\r\n");
  const char* body = "See you.\r\n";
  source.SetBody(body, static_cast<int>(std::strlen(body)));
  CComposeRequest mailto;
  mailto.m_strTo = "ann@example.test";
  mailto.m_pszBody = "Dear Ann,\r\n";
  // The +1 counts the terminator, so the body is longer than a terminator alone and is inserted.
  mailto.m_nBodyLength = static_cast<int>(std::strlen(mailto.m_pszBody)) + 1;
  struct Case {
    const char* name;
    int replyMode;  // with a mail reader window, else a mailto: link
    bool inBody;
    const char* to;
  };
  const Case cases[] = {
      {"a mailto: link with a body", -1, false, "ann@example.test typed-next"},
      {"Reply", replyModeReply, true, "ann@example.test"},
      {"Forward", replyModeForward, false, " typed-next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActivateMain();
    CGetMailMDIChildWnd* pReader = nullptr;
    // Reply and forward open through the reader's reply record and ActivateSendMailWindow; the
    // mailto: case opens from the request directly.
    if (c.replyMode >= 0) {
      pReader = OpenReader();
      ASSERT_NE(pReader, nullptr);
      auto info = std::make_unique<CReplyForwardInfo>();
      info->m_nIncludeOriginal = 1;
      info->m_pSourceMsg = &source;
      pReader->SetReply(c.replyMode, std::move(info));
      TestApp().ActivateSendMailWindow();
    } else {
      OpenComposeWindow(&mailto);
    }
    CSendMailView* pView = CurrentView();
    ASSERT_NE(nullptr, pView);
    CSendMailMDIChildWnd* pFrame = pView->GetFrame();
    const HWND hWanted = c.inBody ? pView->m_hWnd : pFrame->GetHeaderBar().m_editTo.m_hWnd;
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == hWanted; }));
    // Pending messages are handled so the editor has painted before DrawsCaret grabs it.
    AfxPumpWaitingMessages();
    const std::string before = EditorText(pView);
    EXPECT_EQ(DrawsCaret(pView), c.inBody);
    TypeAtFocus(" typed-next");
    EXPECT_EQ(pFrame->GetToText().str(), c.to);
    // The body changes only in the case where focus is in the body.
    EXPECT_EQ(EditorText(pView) != before, c.inBody) << EditorText(pView);
    ASSERT_TRUE(Close());
    if (pReader) {
      const HWND hReader = pReader->m_hWnd;
      pReader->SendMessage(WM_CLOSE);
      testsupport::PumpUntil([&] { return !::IsWindow(hReader); });
    }
  }
  QApplication::setCursorFlashTime(nFlashTime);
}

// Opened (a reply by mail from the news window, a mailto: link) while the
// active window is maximized, the compose window comes up maximized with
// its header bar, text and status bar shown, active, and the keyboard in
// its To field.
TEST_F(ComposeTest, OpenedBesideAMaximizedWindowItIsLaidOutActiveAndFocused) {
  ActivateMain();
  CGetMailMDIChildWnd* pReader = OpenReader();
  ASSERT_NE(pReader, nullptr);
  // The reader is maximized before the compose window opens, which is the situation this test
  // covers.
  pReader->MDIMaximize();
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pFrame->GetHeaderBar().m_editTo.m_hWnd; }));
  EXPECT_EQ(m_pMainFrame->MDIGetActive(), pFrame);
  EXPECT_TRUE(pFrame->IsZoomed());
  // Each part must be visible and must have a non-empty rectangle.
  for (CWnd* pPart : {static_cast<CWnd*>(&pFrame->GetHeaderBar()), static_cast<CWnd*>(pView),
                      static_cast<CWnd*>(&pFrame->GetStatusBar())}) {
    CRect rc;
    pPart->GetWindowRect(&rc);
    EXPECT_TRUE(pPart->IsWindowVisible());
    EXPECT_FALSE(rc.IsRectEmpty());
  }
}

TEST_F(ComposeTest, OnlyOneComposeWindowOpens) {
  CComposeRequest first;
  first.m_strTo = "ann@example.org";
  CSendMailView* pView = Open(&first);
  ASSERT_NE(nullptr, pView);
  CComposeRequest second;
  second.m_strTo = "bob@example.org";
  // The second request is refused, the first window keeps its To, and no box is shown.
  EXPECT_FALSE(OpenComposeWindow(&second));
  EXPECT_FALSE(TestApp().m_bOpeningCompose);
  EXPECT_EQ(CurrentView(), pView);
  EXPECT_EQ(pView->GetFrame()->GetToText().str(), "ann@example.org");
  EXPECT_EQ(Shown(), "") << "the caller tells the user";
}

// Closing asks before it discards a message, once: an exit that asked
// (QueryExit) and was told Yes closes the window without asking again; a
// window the exit did not ask asks as it closes.
TEST_F(ComposeTest, ClosingAsksOnlyWithTextAndOnlyOnce) {
  struct Case {
    const char* name;
    const char* subject;
    const char* body;
    int locked;
    int sending;
    BOOL exiting;
    bool exitAsked;  // the exit's QueryExit ran first, answered Yes
    int answer;
    bool asked;
    bool closed;
  };
  // Locked without sending ("handed over") closes without asking, while locked and sending asks.
  // The asked column counts a box shown by QueryExit too.
  const Case cases[] = {
      {"empty window", "", "", 0, 0, FALSE, false, IDNO, false, true},
      {"a subject, kept", "x", "", 0, 0, FALSE, false, IDNO, true, false},
      {"a subject, discarded", "x", "", 0, 0, FALSE, false, IDYES, true, true},
      {"body only", "", "Hi", 0, 0, FALSE, false, IDNO, true, false},
      {"program exiting, asked by the exit", "x", "Hi", 0, 0, TRUE, true, IDYES, true, true},
      {"program exiting, not asked by the exit", "x", "Hi", 0, 0, TRUE, false, IDNO, true, false},
      {"handed over", "x", "Hi", 1, 0, FALSE, false, IDNO, false, true},
      {"sending", "x", "Hi", 1, 1, FALSE, false, IDNO, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSendMailView* pView = Open();
    ASSERT_NE(nullptr, pView);
    pView->GetFrame()->SetSubjectText(c.subject);
    pView->InsertText(c.body);
    pView->GetFrame()->m_nLocked = c.locked;
    pView->GetFrame()->m_nSending = c.sending;
    TestApp().m_bExitPending = c.exiting;
    // Boxes from earlier cases are cleared, and the next box gets this case's answer.
    script->Clear();
    script->Answer(c.answer);
    if (c.exitAsked) {
      EXPECT_TRUE(pView->GetFrame()->QueryExit());
    }
    // A window expected to stay is given only 300 ms, the moment at which the test checks.
    EXPECT_EQ(Close(c.closed ? testsupport::kDefaultWaitMs : 300), c.closed);
    EXPECT_EQ(Shown(), c.asked ? "Are you sure you want to cancel this message?|" : "");
    TestApp().m_bExitPending = FALSE;
    // A window that stayed is locked and not sending, which closes it without a question, ready
    // for the next case.
    if (!c.closed) {
      pView->GetFrame()->m_nLocked = 1;
      pView->GetFrame()->m_nSending = 0;
      ASSERT_TRUE(Close());
    }
  }
  // The placement is kept for the next window.
  EXPECT_NE(ReadIni("Mail", "SendMailWindowSize", "").str(), "");
  EXPECT_EQ(ReadIni("Mail", "MaximizeSendmailWin", "").str(), "0");
}

TEST_F(ComposeTest, AttachmentsListedOnceAndCopiedWhenKept) {
  AfxCreateDirectory((home + "a").c_str());
  AfxCreateDirectory((home + "b").c_str());
  std::string first = home + "a/report.txt";
  std::string second = home + "b/report.txt";
  ASSERT_TRUE(WriteFileBytes(first, "first"));
  ASSERT_TRUE(WriteFileBytes(second, "second one"));
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  // The first path twice and the second once leave two entries: a repeated path is listed once,
  // and two paths with one name are both listed.
  for (const std::string& path : {first, first, second}) {
    CFileDialog::SetTestAnswer(IDOK, {CString(path.c_str())});
    pFrame->SendMessage(WM_COMMAND, ID_SEND_ATTACHMENT, 0);
  }
  EXPECT_EQ(pFrame->GetHeaderBar().m_listAttach.GetCount(), 2);

  // Two files of one name: the later one is the message's.
  std::unique_ptr<CMailMsg> msg = Build(pView, TRUE);
  ASSERT_NE(nullptr, msg);
  // The two files share a name, so the message has one attachment, the later file's ten bytes.
  ASSERT_EQ(msg->attachments.GetCount(), 1);
  CAttachm* pAttachm = msg->FindAttachment("report.txt");
  ASSERT_NE(nullptr, pAttachm);
  EXPECT_EQ(pAttachm->size, 10);
  EXPECT_EQ(msg->multipart, 1);
  EXPECT_EQ(msg->hasAttachments, 1);
  // Kept copies are the mailbox's own: the user's file may go.
  std::remove(second.c_str());
  EXPECT_EQ(pAttachm->file.Left(static_cast<int>(mailDir.size())).str(), mailDir);
  EXPECT_EQ(ReadFileBytes(pAttachm->file.str()), "second one");
  EXPECT_EQ(testsupport::MailStoreFiles(mailDir).size(), 1u) << "no copy is left of the replaced file";
  // The kept copy is removed, so the next build has to read the user's file again.
  msg->DeleteAttachments();

  // A file gone before sending stops the build with its name.
  script->Clear();
  // The second file is gone now, so the build stops with a box naming it and the window stays
  // open.
  EXPECT_EQ(nullptr, Build(pView, FALSE));
  EXPECT_EQ(Shown(), "Cannot read attachment. Cannot open file: report.txt|");
  EXPECT_NE(nullptr, CurrentView());
}

// Writes the bytes to dir plus file and returns a new attachment whose name differs from its
// stored file name.
CAttachm* StoredAttachment(const std::string& dir, const char* file, const char* name, const char* bytes) {
  EXPECT_TRUE(WriteFileBytes(dir + file, bytes));
  auto* pAttachm = new CAttachm;
  pAttachm->name = name;
  pAttachm->file = (dir + file).c_str();
  pAttachm->size = static_cast<LONG>(std::strlen(bytes));
  return pAttachm;
}

TEST_F(ComposeTest, ForwardListsStoredAttachmentsUnderTheirNames) {
  CMailMsg source;
  source.subject = "Holiday";
  source.headerLines.AddTail("From: ann@example.org\r\n");
  source.headerLines.AddTail("Subject: Holiday");
  const char* body = "See the pictures.\r\n";
  source.SetBody(body, static_cast<int>(std::strlen(body)));
  std::string attachDir = mailDir + "attachm/";
  source.SetAttachment(StoredAttachment(attachDir, "att0003", "beach.jpg", "JPEG1"));
  source.SetAttachment(StoredAttachment(attachDir, "att0004", "plan.txt", "plan"));
  CReplyForwardInfo info;
  info.m_pSourceMsg = &source;

  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  // InsertForward fills in the subject and the body and leaves To empty.
  pView->InsertForward(&info);
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  EXPECT_EQ(pFrame->GetSubject().str(), "Fwd: Holiday");
  EXPECT_EQ(pFrame->GetToText().str(), "");
  EXPECT_EQ(Printable(EditorText(pView)),
            Printable("------Begin forward message-------------------------\r\n\r\n"
                      "From: ann@example.org\r\nSubject: Holiday\r\n\r\n"
                      "See the pictures.\r\n"
                      "------End forward message---------------------------\r\n"));
  CComboBox& list = pFrame->GetHeaderBar().m_listAttach;
  ASSERT_EQ(list.GetCount(), 2);

  // The Delete key in the list removes the selected one.
  ActivateMain();
  // The first entry is selected and its text recorded, so that the one that stays can be told
  // afterwards.
  list.SetCurSel(0);
  list.SetFocus();
  CString removed;
  list.GetLBText(0, removed);
  MSG del{list.m_hWnd, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
  // TRUE shows the frame handled the key itself rather than passing it on.
  EXPECT_TRUE(pFrame->PreTranslateMessage(&del));
  ASSERT_EQ(list.GetCount(), 1);
  // Tab leaves the list for the body.
  MSG tab{list.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(pFrame->PreTranslateMessage(&tab));
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }));

  std::unique_ptr<CMailMsg> msg = Build(pView, FALSE);
  ASSERT_NE(nullptr, msg);
  ASSERT_EQ(msg->attachments.GetCount(), 1);
  // The entry that stays depends on which one was removed, and it must be found under its original
  // name.
  const char* kept = removed.Find("att0003") >= 0 ? "plan.txt" : "beach.jpg";
  EXPECT_NE(nullptr, msg->FindAttachment(kept)) << "named as it came, not after its stored file";
}

TEST_F(ComposeTest, KeptBodyStaysInMemoryUpTo4096Bytes) {
  for (int nLast : {14, 15}) {
    CSendMailView* pView = Open();
    ASSERT_NE(nullptr, pView);
    std::string text;
    // 204 lines of 20 bytes make 4080 bytes.
    for (int i = 0; i < 204; ++i) text += "123456789012345678\r\n";
    text += std::string(static_cast<size_t>(nLast), 'x');
    pView->InsertText(text.c_str());
    std::unique_ptr<CMailMsg> msg = Build(pView, TRUE);
    ASSERT_NE(nullptr, msg);
    // The build adds a two-byte line end, and bodySize is one more than that. 4080 plus 14 plus 2
    // gives 4096, which stays in memory, while 15 gives 4097, which goes to a file.
    size_t nBody = text.size() + 2;
    EXPECT_EQ(msg->bodySize, static_cast<LONG>(nBody + 1));
    if (nBody <= 4096) {
      EXPECT_EQ(nBody, 4096u);
      EXPECT_TRUE(msg->msgFile.IsEmpty());
      ASSERT_NE(nullptr, msg->body);
      EXPECT_EQ(std::string(msg->body.get()), text + "\r\n");
    } else {
      EXPECT_EQ(msg->body, nullptr);
      ASSERT_FALSE(msg->msgFile.IsEmpty());
      EXPECT_EQ(ReadFileBytes(msg->msgFile.str()), text + "\r\n");
      // Without copies a message never outlives the window: it stays in
      // memory.
      std::unique_ptr<CMailMsg> sent = Build(pView, FALSE);
      ASSERT_NE(nullptr, sent);
      EXPECT_TRUE(sent->msgFile.IsEmpty());
    }
    // Locked and not sending, the window closes without asking.
    pView->GetFrame()->m_nLocked = 1;
    ASSERT_TRUE(Close());
  }
}

TEST_F(ComposeTest, BodyLinesAreReadWholeAndSignatureFollows) {
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  // An empty editor gives one line end.
  std::unique_ptr<CMailMsg> msg = Build(pView, FALSE);
  ASSERT_NE(nullptr, msg);
  EXPECT_EQ(std::string(msg->body.get()), "\r\n");

  // A display line longer than any fixed buffer comes out whole.
  pView->m_nWordWrap = CRichEditView::WrapNone;
  pView->WrapChanged();
  std::string longLine(700, 'w');
  pView->InsertText(longLine.c_str());
  msg = Build(pView, FALSE);
  ASSERT_NE(nullptr, msg);
  EXPECT_EQ(std::string(msg->body.get()), longLine + "\r\n");

  // Selecting everything makes "Hi" replace the long line.
  pView->GetRichEditCtrl().SetSel(0, -1);
  pView->InsertText("Hi");
  GetMailSettings().m_nSignature = 1;
  // The signature holds a non-ASCII byte, so comparisons go through Printable.
  const std::string signature = "-- \r\nJoe\xe9\r\n";
  ASSERT_TRUE(WriteFileBytes(mailDir + "sigfile", signature));
  msg = Build(pView, FALSE);
  ASSERT_NE(nullptr, msg);
  // The body ends with a line end and a blank line, and then the signature's bytes follow.
  EXPECT_EQ(Printable(std::string(msg->body.get())), Printable("Hi\r\n\r\n" + signature));
  EXPECT_EQ(Printable(EditorText(pView)), "Hi") << "the signature never enters the editor";

  // A missing signature file says so and keeps the window.
  std::remove((mailDir + "sigfile").c_str());
  script->Clear();
  EXPECT_EQ(nullptr, Build(pView, FALSE));
  EXPECT_EQ(Shown(), "Cannot open file. \"" + mailDir + "sigfile\"|");
  EXPECT_EQ(CurrentView(), pView);
}

TEST_F(ComposeTest, ReplyFromTheReaderQuotesTheMessage) {
  CMailMsg source;
  source.fromAddress = "ann@example.org";
  source.subject = "RE: Figures";
  // The attribution line below shows this date without its trailing spaces.
  source.date = "02/14/98 09:05:07  ";
  source.toList.AddTail("\"Smith, John\" <john@example.org>, joe@example.com");
  source.ccList.AddTail("n@example.org");
  const char* body = "First line\n\nLast line";
  source.SetBody(body, static_cast<int>(std::strlen(body)));
  auto info = std::make_unique<CReplyForwardInfo>();
  info->m_nIncludeOriginal = 1;
  info->m_nReplyToAll = 1;
  info->m_pSourceMsg = &source;
  CGetMailMDIChildWnd* pReader = OpenReader();
  ASSERT_NE(nullptr, pReader);
  // SetReply takes ownership of info, and ActivateSendMailWindow then opens the compose window
  // from the reader's reply record.
  pReader->SetReply(replyModeReply, std::move(info));

  TestApp().ActivateSendMailWindow();
  CSendMailView* pView = CurrentView();
  ASSERT_NE(nullptr, pView);
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  EXPECT_EQ(pFrame->GetSubject().str(), "RE: Figures");
  // Reply to all puts the sender first, then the To recipients with their display names dropped;
  // Cc is kept as it was.
  EXPECT_EQ(pFrame->GetToText().str(), "ann@example.org, john@example.org, joe@example.com");
  EXPECT_EQ(pFrame->GetCcText().str(), "n@example.org");
  // Every line is quoted, empty ones included, between two ">" lines, and a blank line follows the
  // quote.
  EXPECT_EQ(Printable(EditorText(pView)), Printable("On 02/14/98 09:05:07 you wrote:\r\n"
                                                    ">\r\n"
                                                    ">First line\r\n"
                                                    ">\r\n"
                                                    ">Last line\r\n"
                                                    ">\r\n"
                                                    "\r\n"));
  EXPECT_EQ(pView->m_nFocusRedirect, 0) << "the focus stays in the body";
  pView->InsertText("Thanks, Ann.");
  // The screenshot is taken only when the variable is set, and no expectation depends on it.
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
    pFrame->MDIMaximize();
    testsupport::PumpUntilWindow([&] { return pFrame->IsZoomed() != FALSE; });
    AfxGrabWindow(m_pMainFrame->m_hWnd, (std::string(dir) + "/compose-reply.png").c_str());
  }
}

}  // namespace

namespace {

// Ids name a domain even before a login taught one.
TEST_F(ComposeTest, IdDomainFromTheSenderAddressWhenNoneWasLearned) {
  struct Case {
    const char* email;
    const char* domain;
  };
  // An address with a domain gives that domain; an empty address, or one without "@", gives
  // localhost.
  const Case cases[] = {{"joe@example.com", "@example.com>"}, {"", "@localhost>"}, {"joe", "@localhost>"}};
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  // The learned domain is emptied after Open, so each build takes its domain from the Email
  // setting.
  g_MailDomain.Empty();
  for (const Case& c : cases) {
    WriteIni("TestBox", "Email", c.email);
    std::unique_ptr<CMailMsg> msg = Build(pView, FALSE);
    ASSERT_NE(nullptr, msg);
    std::string id = msg->id.str();
    EXPECT_EQ(id.substr(id.size() - std::strlen(c.domain)), c.domain) << c.email;
  }
}

TEST_F(ComposeTest, MaximisedWindowReopensMaximised) {
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  pView->GetFrame()->MDIMaximize();
  ASSERT_TRUE(Close());
  // Closing a maximized window stores "1", and the next Open reads it back.
  EXPECT_EQ(ReadIni("Mail", "MaximizeSendmailWin", "").str(), "1");
  pView = Open();
  ASSERT_NE(nullptr, pView);
  EXPECT_TRUE(pView->GetFrame()->IsZoomed());
}

TEST_F(ComposeTest, StatusTextAndProgressReachTheStatusBar) {
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  EXPECT_EQ(pFrame->SendMessage(WM_MAIL_STATUSTEXT, 0, 0), 1);
  pView->SetStatusText("Sending mail...");
  EXPECT_EQ(pFrame->GetStatusBar().GetPaneText(0).str(), "Sending mail...");
  pFrame->SetStatusText("40%", 1);
  EXPECT_EQ(pFrame->GetStatusBar().GetPaneText(1).str(), "40%");
  EXPECT_EQ(pFrame->SendMessage(WM_MAIL_PROGRESS, 40, 0), 0);
}

TEST_F(ComposeTest, InsertAndSaveAsTextFiles) {
  CSendMailView* pView = Open();
  ASSERT_NE(nullptr, pView);
  std::string saved = home + "saved.txt";
  // An empty editor writes no file.
  CFileDialog::SetTestAnswer(IDOK, {CString(saved.c_str())});
  // With the editor empty, Save As writes nothing even though the dialog gave a name.
  pView->SendMessage(WM_COMMAND, ID_SEND_SAVE_AS, 0);
  EXPECT_FALSE(AfxFileExists(saved.c_str()));

  std::string source = home + "notes.txt";
  ASSERT_TRUE(WriteFileBytes(source, "Line one\r\nLine two"));
  // SetTestAnswer supplies the answer for the next file dialog.
  CFileDialog::SetTestAnswer(IDOK, {CString(source.c_str())});
  pView->SendMessage(WM_COMMAND, ID_SEND_INSERT, 0);
  EXPECT_EQ(Printable(EditorText(pView)), Printable("Line one\r\nLine two"));
  CFileDialog::SetTestAnswer(IDOK, {CString(saved.c_str())});
  pView->SendMessage(WM_COMMAND, ID_SEND_SAVE_AS, 0);
  EXPECT_EQ(Printable(ReadFileBytes(saved)), Printable("Line one\r\nLine two"));

  std::remove(source.c_str());
  CFileDialog::SetTestAnswer(IDOK, {CString(source.c_str())});
  script->Clear();
  pView->SendMessage(WM_COMMAND, ID_SEND_INSERT, 0);
  // The missing file's full path is shown in quotes.
  EXPECT_EQ(Shown(), "Cannot open file. \"" + source + "\"|");
}

}  // namespace

// Alt with the To or Cc button's letter opens the Recipients List from
// anywhere in the window, although the frame's menu answers T too
// ("Se&ttings"), as a click on the button does.
TEST_F(ComposeTest, AltWithTheToOrCcButtonsLetterOpensTheRecipientsList) {
  ActivateMain();
  CGetMailMDIChildWnd* pReader = OpenReader();
  ASSERT_NE(pReader, nullptr);
  pReader->SendMessage(WM_COMMAND, ID_MAIL_COMPOSE, 0);
  CSendMailView* pView = CurrentView();
  ASSERT_NE(nullptr, pView);
  CSendMailMDIChildWnd* pFrame = pView->GetFrame();
  CWnd& to = pFrame->GetHeaderBar().m_editTo;
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == to.m_hWnd; }));
  // Waits until the menu bar offers "Se&ttings", so the clash over T is present before any key is
  // sent.
  ASSERT_TRUE(testsupport::PumpUntilWindow(
      [&] { return AfxDumpMenuBar(m_pMainFrame->m_hWnd).Find("Se&ttings") >= 0; }));
  // The bar takes its letters once its buttons are shown.
  auto shown = [&](const char* pszText) {
    for (CWnd* p = pFrame->GetHeaderBar().GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
      CString text;
      p->GetWindowText(text);
      if (text == pszText) return p->IsWindowVisible() != FALSE;
    }
    return false;
  };
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return shown("&To:") && shown("&Cc:"); }));
  struct Case {
    const char* from;
    HWND hWnd;
    UINT nKey;
  };
  // T from To, T from the body, and C from To.
  const Case cases[] = {{"To", to.m_hWnd, 'T'}, {"the body", pView->m_hWnd, 'T'}, {"To", to.m_hWnd, 'C'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + static_cast<char>(c.nKey));
    // The body takes the keyboard from a click (a new window's first focus
    // goes to To).
    if (c.hWnd == pView->m_hWnd)
      ASSERT_TRUE(AfxSimulateClick(c.hWnd, POINT{60, 40}));
    else
      ::SetFocus(c.hWnd);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == c.hWnd; }));
    bool bShown = false;
    // The handler runs once the dialog is up: it records whether the dialog is visible and cancels
    // it, which ends the modal loop.
    testsupport::WhenDialogUp<CRecipientsDlg>([&](CRecipientsDlg& dlg) {
      bShown = testsupport::Shown(&dlg);
      dlg.EndDialog(IDCANCEL);
    });
    // The text is the lower-case letter of the key, sent while Alt is held.
    const std::string text(1, static_cast<char>(c.nKey - 'A' + 'a'));
    ASSERT_TRUE(AfxSimulateKey(c.hWnd, c.nKey, MK_ALT, text.c_str()));
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return bShown; }));
    // The letter must not have been typed into To.
    EXPECT_EQ(FieldText(to), "");
  }
  EXPECT_EQ(EditorText(pView), "");
}
