// Send Now, Send Later and Stop from the compose window: against the
// aiosmtpd sink and scripted servers on 127.0.0.1, with the Outbox and
// SentMsg folder files of a mailbox without a reader window.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mail/ui/AddrBook.h"
#include "mail/ui/ComposeText.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "net/NetApi.h"
#include "net/SmtpClient.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "tests/mail/ui/compose/ComposeTestSupport.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/ToolkitInput.h"
#include "tests/support/SendCommand.h"

using testsupport::HaveAiosmtpd;
using testsupport::ReadFileBytes;
using testsupport::ScriptedServer;
using testsupport::SmtpSink;

namespace composetest {
namespace {

// The value of a header line in the message text (name in any case), or "".
std::string Header(const std::string& text, std::string name) {
  std::string lower = "\r\n" + text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t at = lower.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  at += name.size() + 2;  // in text: CR LF added, CR LF and ": " found
  return text.substr(at, text.find("\r\n", at) - at);
}

class SendTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    g_SmtpHost = "127.0.0.1";
    g_MailboxEmail = "joe@example.com";
    ASSERT_TRUE(WritePrivateProfileString("Winsock", "hostname", "client.example.net", g_ProfileFile));
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  }
  void TearDown() override {
    ComposeTest::TearDown();
    delete g_pNetApi;
    g_pNetApi = nullptr;
    g_MailboxEmail.Empty();
    GetMailSettings().m_nSaveSentMsg = 0;
  }

  // A compose window with its fields and body filled.
  CSendMailView* Compose(const char* to, const char* bcc, const char* body, int nSaveSentMsg = 1) {
    CSendMailView* pView = Open();
    if (!pView) return nullptr;
    GetMailSettings().m_nSaveSentMsg = nSaveSentMsg;
    pView->GetFrame()->SetToText(to);
    pView->GetFrame()->SetSubjectText("Hello");
    pView->GetFrame()->SetBccText(bcc);
    pView->InsertText(body);
    return pView;
  }
  void Command(CSendMailView* pView, UINT nId) { EXPECT_TRUE(testsupport::SendCommand(*pView, nId)); }
  std::string Status(CSendMailView* pView) { return pView->GetFrame()->GetStatusBar().GetPaneText(0).str(); }
  bool WindowGone() {
    return testsupport::PumpUntil([this] { return CurrentView() == nullptr; }, 10000);
  }
  std::string Folder(const char* name) { return ReadFileBytes(mailDir + name); }
};

TEST_F(SendTest, SendNowDeliversDateAndIdAndFilesWhatWasSent) {
  if (!HaveAiosmtpd()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  testsupport::TempDir spoolDir;
  SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);
  testsupport::PortMapGuard guard(std::map<int, int>{{25, sink.Port()}});
  // The id a copy built later would get must differ from the one sent.
  SetMessageIdSource(100, 7);
  std::string body(6000, 'x');
  CSendMailView* pView = Compose("ann@example.org", "hidden@example.org", body.c_str());
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  EXPECT_EQ(pView->GetFrame()->m_nLocked, 1);
  ASSERT_TRUE(WindowGone()) << Shown();
  std::string data = sink.Data(1);
  std::string id = Header(data, "Message-ID");
  EXPECT_FALSE(Header(data, "Date").empty()) << data.substr(0, 400);
  ASSERT_FALSE(id.empty()) << data.substr(0, 400);
  EXPECT_EQ(data.find("hidden@"), std::string::npos) << "Bcc named in the text";
  EXPECT_NE(sink.Envelope(1).find("RCPT TO:<hidden@example.org>"), std::string::npos) << sink.Envelope(1);
  EXPECT_NE(sink.Envelope(1).find("RCPT TO:<ann@example.org>"), std::string::npos);
  std::string sent = Folder("SentMsg");
  EXPECT_NE(sent.find(id), std::string::npos) << "SentMsg holds another message";
  // The long body went to a message file of the mailbox's own.
  EXPECT_EQ(sent.find(body), std::string::npos);
  EXPECT_EQ(Shown(), "");
}

TEST_F(SendTest, NothingFiledWithoutSaveSentMsg) {
  if (!HaveAiosmtpd()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  testsupport::TempDir spoolDir;
  SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);
  testsupport::PortMapGuard guard(std::map<int, int>{{25, sink.Port()}});
  CSendMailView* pView = Compose("ann@example.org", "", "Hi\r\n", 0);
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(WindowGone()) << Shown();
  EXPECT_FALSE(sink.Data(1).empty());
  EXPECT_EQ(Folder("SentMsg"), "");
}

TEST_F(SendTest, NoRecipientsSendsNothing) {
  CSendMailView* pView = Compose("", "", "Hi\r\n");
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  Command(pView, ID_SEND_LATER);
  EXPECT_EQ(Shown(), "Please enter destination address.|Please enter destination address.|");
  EXPECT_FALSE(pView->m_pSmtpClient);
  EXPECT_EQ(pView->GetFrame()->m_nLocked, 0);
  EXPECT_EQ(Folder("Outbox"), "");
}

TEST_F(SendTest, RefusedRecipientKeepsTheWindowAndSecondSendRebuilds) {
  ScriptedServer server;
  auto session = [&server](const char* rcptReply) {
    server.SendLine("220 hi").Expect("HELO client.example.net").SendLine("250 hello");
    server.ExpectPrefix("MAIL FROM:")
        .SendLine("250 Ok")
        .Expect("RCPT TO:<ann@example.org>")
        .SendLine(rcptReply);
  };
  session("550 no such user");
  server.Expect("QUIT").SendLine("221 bye").Close();
  session("250 Ok");
  server.Expect("DATA").SendLine("354 go ahead").Do([](ScriptedServer::Session& s) {
    std::string line;
    while (s.ReadLine(line))
      if (line == ".") return true;
    return false;
  });
  server.SendLine("250 queued").Expect("QUIT").SendLine("221 bye").Close();
  server.Start();
  testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});

  CSendMailView* pView = Compose("ann@example.org", "", "First\r\n", 0);
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Status(pView) == "Sending message(s)... Failed"; }, 10000))
      << Status(pView) << server.Report();
  EXPECT_EQ(Shown(), "no such user|");
  EXPECT_EQ(pView->GetFrame()->m_nLocked, 0);
  EXPECT_EQ(pView->GetFrame()->m_nSending, 0);
  EXPECT_FALSE(pView->m_pSmtpClient);
  EXPECT_EQ(CurrentView(), pView);

  pView->GetFrame()->SetSubjectText("Changed");
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(WindowGone()) << server.Report();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_NE(server.ReceivedOn(1).find("Subject: Changed"), std::string::npos) << server.Report();
}

TEST_F(SendTest, StopBeforeConnectingDeletesTheClientAtOnce) {
  ScriptedServer server;  // never answers: the connection is not up yet
  testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});
  CSendMailView* pView = Compose("ann@example.org", "", "Hi\r\n");
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(pView->m_pSmtpClient);
  ASSERT_FALSE(pView->m_pSmtpClient->m_bConnected);
  EXPECT_EQ(pView->GetFrame()->m_nSending, 1);
  Command(pView, ID_SEND_STOP);
  EXPECT_FALSE(pView->m_pSmtpClient);
  EXPECT_EQ(Status(pView), "Sending mail... Stopped");
  EXPECT_EQ(pView->GetFrame()->m_nLocked, 0);
  EXPECT_EQ(pView->GetFrame()->m_nSending, 0);
  testsupport::PumpFor(200);  // the window stays
  EXPECT_EQ(CurrentView(), pView);
  EXPECT_EQ(Folder("SentMsg"), "");
}

TEST_F(SendTest, ConnectionDroppedInDataKeepsTheWindowAndIgnoresTheLateReport) {
  ScriptedServer server;
  server.SendLine("220 hi").Expect("HELO client.example.net").SendLine("250 hello");
  server.ExpectPrefix("MAIL FROM:").SendLine("250 Ok").Expect("RCPT TO:<ann@example.org>").SendLine("250 Ok");
  server.Expect("DATA").SendLine("354 go ahead").ExpectPrefix("From: ").Close();
  server.Start();
  testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});
  CSendMailView* pView = Compose("ann@example.org", "", "Hi\r\n");
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !pView->m_pSmtpClient && !pView->m_pLostClient; }, 10000))
      << Status(pView) << server.Report();
  testsupport::PumpFor(100);  // nothing comes after the lost client's report
  EXPECT_EQ(pView->GetFrame()->m_nLocked, 0);
  EXPECT_EQ(pView->GetFrame()->m_nSending, 0);
  // The lost client's own failure report came after "Connection lost." and
  // was not taken for a running send's.
  EXPECT_NE(Status(pView), "Sending message(s)... Failed");
  EXPECT_EQ(CurrentView(), pView);
  EXPECT_EQ(Folder("SentMsg"), "");
}

TEST_F(SendTest, SendLaterWithoutReaderAppendsToTheOutboxFile) {
  CSendMailView* pView = Compose("ann@example.org", "", "Later\r\n");
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_LATER);
  ASSERT_TRUE(WindowGone()) << Shown();
  std::string outbox = Folder("Outbox");
  EXPECT_NE(outbox.find("ann@example.org"), std::string::npos);
  EXPECT_NE(outbox.find("Later"), std::string::npos);
  // A second message is appended after the first.
  pView = Compose("bob@example.org", "", "Second\r\n");
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_LATER);
  ASSERT_TRUE(WindowGone()) << Shown();
  std::string both = Folder("Outbox");
  EXPECT_EQ(both.rfind(outbox, 0), 0u);
  EXPECT_NE(both.find("bob@example.org"), std::string::npos);
}

TEST_F(SendTest, SendLaterFailureKeepsTheWindow) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> breakIt;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"unreadable attachment", [](const std::string&) {},
       "Cannot read attachment. Cannot open file: gone.txt|"},
      {"Outbox not writable", [](const std::string& dir) { mkdir((dir + "Outbox").c_str(), 0700); },
       "Cannot write to mail folder.|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script.reset();
    script = std::make_unique<CMessageBoxScript>();
    CSendMailView* pView = Compose("ann@example.org", "", "Keep me\r\n");
    ASSERT_TRUE(pView);
    if (std::string(c.what) == "unreadable attachment")
      pView->GetFrame()->AddAttachment((home + "gone.txt").c_str());
    c.breakIt(mailDir);
    Command(pView, ID_SEND_LATER);
    testsupport::PumpUntil([&] { return Shown() == c.shown; });
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(CurrentView(), pView);
    EXPECT_EQ(pView->GetFrame()->m_nLocked, 0);
    EXPECT_NE(EditorText(pView).find("Keep me"), std::string::npos);
    pView->GetFrame()->m_nLocked = 1;  // closes without asking
    ASSERT_TRUE(Close());
  }
}

}  // namespace
}  // namespace composetest

namespace composetest {
namespace {

// A compose window that another service opens (the news window's Reply by
// Mail and Forward) before the mail reader ever made the mailbox's folders:
// it makes them, sends, and files its copy; with no mailbox at all it says
// what to do.
TEST_F(SendTest, AReplyFromAnotherServiceIsSentBeforeAnyMailboxWasOpened) {
  struct Case {
    const char* name;
    const char* to;       // the request's
    const char* typedTo;  // what the user adds
    const char* subject;
  };
  const Case cases[] = {
      {"reply by mail", "jo@example.org", "", "Question"},
      {"forward", "", "ann@example.org", "Question"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(mailDir);
    g_SendMailPath.Empty();
    const std::string rcpt = *c.to ? c.to : c.typedTo;
    ScriptedServer server;
    server.SendLine("220 hi").Expect("HELO client.example.net").SendLine("250 hello");
    server.ExpectPrefix("MAIL FROM:").SendLine("250 Ok").Expect("RCPT TO:<" + rcpt + ">").SendLine("250 Ok");
    server.Expect("DATA").SendLine("354 go ahead").Do([](ScriptedServer::Session& s) {
      std::string line;
      while (s.ReadLine(line))
        if (line == ".") return true;
      return false;
    });
    server.SendLine("250 queued").Expect("QUIT").SendLine("221 bye").Close();
    server.Start();
    testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});
    const std::string body = ">Path: x\r\n>Subject: Question\r\n>\r\n>the article\r\n>\r\n";
    CComposeRequest request;
    request.m_strTo = c.to;
    request.m_strSubject = c.subject;
    request.m_pszBody = body.c_str();
    request.m_nBodyLength = static_cast<int>(body.size());
    ASSERT_TRUE(OpenComposeWindow(&request));
    CSendMailView* pView = CurrentView();
    ASSERT_TRUE(pView);
    GetMailSettings().m_nSaveSentMsg = 1;
    if (*c.typedTo) pView->GetFrame()->SetToText(c.typedTo);
    Command(pView, ID_SEND_NOW);
    ASSERT_TRUE(WindowGone()) << Shown() << server.Report();
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_NE(server.Received().find(">the article"), std::string::npos) << server.Report();
    EXPECT_NE(Folder("SentMsg").find("Subject: Question"), std::string::npos);
    EXPECT_EQ(Shown(), "");
  }

  // No mailbox to make: the user is told to set one up first.
  const CString saved = g_MailboxDir;
  g_MailboxDir.Empty();
  g_SendMailPath.Empty();
  CComposeRequest request;
  request.m_strTo = "jo@example.org";
  request.m_strSubject = "Question";
  ASSERT_TRUE(OpenComposeWindow(&request));
  CSendMailView* pView = CurrentView();
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  EXPECT_NE(Shown().find("Open E-Mail once to set up your mailbox"), std::string::npos) << Shown();
  EXPECT_FALSE(pView->m_pSmtpClient);
  EXPECT_EQ(pView->GetFrame()->m_nLocked, 0);
  g_MailboxDir = saved;
  pView->GetFrame()->m_nLocked = 1;  // closes without asking
  ASSERT_TRUE(Close());

  // A mailbox directory that cannot be made is told once, by its own box.
  script.reset();
  script = std::make_unique<CMessageBoxScript>();
  std::filesystem::remove_all(mailDir);
  const std::string blocked = mailDir.substr(0, mailDir.size() - 1);
  std::ofstream(blocked) << "not a directory";
  ASSERT_TRUE(OpenComposeWindow(&request));
  pView = CurrentView();
  ASSERT_TRUE(pView);
  Command(pView, ID_SEND_NOW);
  EXPECT_EQ(Shown(), "Cannot create directory " + blocked + ".|");
  EXPECT_FALSE(pView->m_pSmtpClient);
  EXPECT_EQ(pView->GetFrame()->m_nLocked, 0);
  pView->GetFrame()->m_nLocked = 1;
  ASSERT_TRUE(Close());
  std::filesystem::remove(blocked);
}

// An SMTP server that takes one message to any recipients.
void ServeOneMessage(ScriptedServer& server) {
  server.SendLine("220 hi").ExpectPrefix("HELO").SendLine("250 hello");
  server.ExpectPrefix("MAIL FROM:").SendLine("250 Ok").Do([](ScriptedServer::Session& s) {
    std::string line;
    while (s.ReadLine(line) && line.rfind("RCPT TO:", 0) == 0)
      if (!s.SendRaw("250 Ok\r\n")) return false;
    if (line != "DATA" || !s.SendRaw("354 go ahead\r\n")) return false;
    while (s.ReadLine(line))
      if (line == ".") return s.SendRaw("250 queued\r\n");
    return false;
  });
  server.Expect("QUIT").SendLine("221 bye").Close();
}

// The addresses of the RCPT commands a server received, each followed by
// "|".
std::string RcptAddresses(const std::string& received) {
  std::string out;
  for (size_t at = received.find("RCPT TO:<"); at != std::string::npos;
       at = received.find("RCPT TO:<", at + 1)) {
    size_t start = at + 9;
    out += received.substr(start, received.find('>', start) - start) + "|";
  }
  return out;
}

// Words that are no address go out as recipients only when the user, told
// which, says so; the address book's names and groups go out as their
// addresses without a question; a name that two persons have goes nowhere
// until the user, told both addresses, types the one meant. Each recipient
// is named once and sent to once.
TEST_F(SendTest, RecipientsThatAreNoAddressAreNamedBeforeAnythingIsSent) {
  {
    CAddrBook book;
    book.AddEntry(new CAddrEntry("Ann Example", "ann@example.test", ""));
    book.AddEntry(new CAddrEntry("Bob", "bob@example.test", ""));
    book.AddEntry(new CAddrEntry("Jo Doe", "jdoe", "a user of our own server"));
    book.AddEntry(new CAddrEntry("John Smith", "john.smith@a.test", ""));
    book.AddEntry(new CAddrEntry("John Smith", "jsmith@b.test", "the other one"));
    // The first one again, written in other cases: still two persons.
    book.AddEntry(new CAddrEntry("john smith", "JOHN.SMITH@A.TEST", ""));
    auto* pGroup = new CAliasEntry(&book);
    pGroup->m_strAddress = "Team";
    pGroup->m_members.AddTail("ann@example.test");
    pGroup->m_members.AddTail("bob@example.test");
    book.AddEntry(pGroup);
    ASSERT_TRUE(book.Save(GetAddrBookPath()));
  }
  struct Case {
    const char* name;
    const char* to;
    const char* cc;
    UINT command;
    int answer;         // to the question, when it comes
    const char* asked;  // the recipients it names, one a line; "" when none
    const char* sent;   // the RCPT addresses, or null: nothing sent or stored
    UINT prompt = IDS_SEND_UNKNOWN_RECIPIENTS;
    const char* selected = nullptr;  // after it, in its field; null: the first named
  };
  const Case cases[] = {
      {"words typed into Cc", "ann@example.test", "kb subject", ID_SEND_NOW, IDNO, "kb\nsubject", nullptr},
      {"words typed into Cc, sent anyway", "ann@example.test", "kb subject", ID_SEND_NOW, IDYES,
       "kb\nsubject", "ann@example.test|kb|subject|"},
      {"a word typed after the address", "ann@example.test typed-next", "", ID_SEND_NOW, IDNO, "typed-next",
       nullptr},
      {"a bare domain", "example.test", "", ID_SEND_NOW, IDNO, "example.test", nullptr},
      {"a word typed into Cc, Send Later", "ann@example.test", "kb", ID_SEND_LATER, IDNO, "kb", nullptr},
      {"an address-book name, any case", "ann  EXAMPLE", "", ID_SEND_NOW, IDNO, "", "ann@example.test|"},
      {"an address-book group", "team", "", ID_SEND_NOW, IDNO, "", "ann@example.test|bob@example.test|"},
      {"an address of the book without @", "jdoe", "", ID_SEND_NOW, IDNO, "", "jdoe|"},
      {"a word typed twice", "kb, ann@example.test", "KB kb", ID_SEND_NOW, IDYES, "kb",
       "kb|ann@example.test|"},
      {"an address in To and in Cc", "ann@example.test", "Ann@Example.test", ID_SEND_NOW, IDNO, "",
       "ann@example.test|"},
      {"one mailbox written several ways",
       "Ann <ann@example.test>, ann@example.test, \"Ann\" <ANN@example.test>, kb, KB", "", ID_SEND_NOW, IDYES,
       "kb", "ann@example.test|kb|"},
      {"an address in To, with its name in Cc", "ann@example.test", "Ann <ann@example.test>", ID_SEND_NOW,
       IDNO, "", "ann@example.test|"},
      {"a group and one of its members", "team", "\"Bob\" <BOB@example.test>", ID_SEND_NOW, IDNO, "",
       "ann@example.test|bob@example.test|"},
      {"a name two persons have", "ann@example.test", "john  smith", ID_SEND_NOW, IDOK,
       "john  smith: john.smith@a.test, jsmith@b.test", nullptr, IDS_SEND_SHARED_NAMES, "john  smith"},
      {"a name two persons have, Send Later", "John Smith, bob", "", ID_SEND_LATER, IDOK,
       "John Smith: john.smith@a.test, jsmith@b.test", nullptr, IDS_SEND_SHARED_NAMES, "John Smith"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActivateMain();
    ScriptedServer server;
    if (c.sent) ServeOneMessage(server);
    server.Start();
    testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});
    CSendMailView* pView = Compose(c.to, "", "Hi\r\n");
    ASSERT_TRUE(pView);
    CSendMailMDIChildWnd* pFrame = pView->GetFrame();
    pFrame->SetCcText(c.cc);
    script->Clear();
    script->Answer(c.answer);
    Command(pView, c.command);
    const std::string question = *c.asked ? std::string("\n\n") + c.asked + "\n\n" : "";
    if (*c.asked) {
      ASSERT_EQ(script->Shown().size(), 1u) << Shown();
      EXPECT_EQ(script->Shown()[0].nIDPrompt, c.prompt);
      EXPECT_NE(Shown().find(question), std::string::npos) << Shown();
    }
    if (c.sent) {
      ASSERT_TRUE(WindowGone()) << Shown();
      EXPECT_TRUE(server.Finish()) << server.Report();
      EXPECT_EQ(RcptAddresses(server.Received()), c.sent);
      if (!*c.asked) {
        EXPECT_EQ(Shown(), "");
      }
      continue;
    }
    // Back to the message: nothing sent or stored, the keyboard on the
    // first word named.
    EXPECT_EQ(CurrentView(), pView);
    EXPECT_FALSE(pView->m_pSmtpClient);
    EXPECT_EQ(pFrame->m_nLocked, 0);
    EXPECT_EQ(Folder("Outbox"), "");
    CEdit& field = *c.cc ? pFrame->GetHeaderBar().m_editCc : pFrame->GetHeaderBar().m_editTo;
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == field.m_hWnd; }));
    int nStart = 0, nEnd = 0;
    field.GetSel(nStart, nEnd);
    CString text;
    field.GetWindowText(text);
    const std::string first = c.selected ? c.selected : std::string(c.asked, std::strcspn(c.asked, "\n"));
    EXPECT_EQ(text.Mid(nStart, nEnd - nStart).str(), first);
    pFrame->m_nLocked = 1;  // closes without asking
    ASSERT_TRUE(Close());
    EXPECT_EQ(server.Connections(), 0);
  }
}

// The word the question names is selected where it stands as a recipient,
// not inside an address before it: the address typed over it replaces the
// word, and the next Send goes to both.
TEST_F(SendTest, TheRecipientsQuestionSelectsTheWordWhereItStands) {
  ActivateMain();
  ScriptedServer server;
  ServeOneMessage(server);
  server.Start();
  testsupport::PortMapGuard guard(std::map<int, int>{{25, server.Port()}});
  CSendMailView* pView = Compose("joanne@example.test, ann", "", "Hi\r\n");
  ASSERT_TRUE(pView);
  CEdit& to = pView->GetFrame()->GetHeaderBar().m_editTo;
  script->Answer(IDNO);
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == to.m_hWnd; }));
  int nStart = 0, nEnd = 0;
  to.GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 21);
  EXPECT_EQ(nEnd, 24);
  ASSERT_TRUE(testsupport::TypeText("ann.other@example.test"));
  CString text;
  to.GetWindowText(text);
  EXPECT_STREQ(text, "joanne@example.test, ann.other@example.test");
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(WindowGone()) << Shown();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(RcptAddresses(server.Received()), "joanne@example.test|ann.other@example.test|");
  EXPECT_EQ(script->Shown().size(), 1u) << Shown();
}

// Two To and two Cc recipients and a Bcc: the message has one To field and
// one Cc field (RFC 5322 §3.6.3), the addresses comma-separated and folded
// before a line would pass 78 characters; the Bcc is in no header line, on
// the wire or in the copy kept in SentMsg; every recipient is sent to.
TEST_F(SendTest, RecipientsGoInOneToFieldAndOneCcField) {
  if (!HaveAiosmtpd()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  testsupport::TempDir spoolDir;
  SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);
  testsupport::PortMapGuard guard(std::map<int, int>{{25, sink.Port()}});
  CSendMailView* pView =
      Compose("Annabelle Longname-Example <annabelle.longname@example.org>, bob@example.org",
              "dora@example.org", "Hi\r\n");
  ASSERT_TRUE(pView);
  pView->GetFrame()->SetCcText("carl@example.org; Erin <erin@example.org>");
  Command(pView, ID_SEND_NOW);
  ASSERT_TRUE(WindowGone()) << Shown();
  // The header lines of a message text, and of the copy in the folder file
  // (its own record lines left out).
  auto headerLines = [](const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos || end == at) break;
      if (text.compare(at, 4, "X-QV") != 0) lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  };
  std::string sent = Folder("SentMsg");
  for (const std::string& text : {sink.Data(1), sent.substr(sent.find("\r\nFrom: ") + 2)}) {
    std::vector<std::string> lines = headerLines(text);
    std::string fields;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 78u) << line;
      EXPECT_EQ(line.find("dora"), std::string::npos) << line;
      fields += (line[0] == ' ' ? "" : "|") + line;
    }
    EXPECT_NE(
        fields.find("|To: Annabelle Longname-Example <annabelle.longname@example.org>, bob@example.org|"),
        std::string::npos)
        << fields;
    EXPECT_NE(fields.find("|Cc: carl@example.org, Erin <erin@example.org>|"), std::string::npos) << fields;
    EXPECT_EQ(fields.find("|To: ", fields.find("|To: ") + 1), std::string::npos) << fields;
    EXPECT_EQ(fields.find("|Cc: ", fields.find("|Cc: ") + 1), std::string::npos) << fields;
  }
  for (const char* to : {"annabelle.longname@", "bob@", "carl@", "erin@", "dora@"})
    EXPECT_NE(sink.Envelope(1).find(std::string("RCPT TO:<") + to), std::string::npos) << to;
}

}  // namespace
}  // namespace composetest
