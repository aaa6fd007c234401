// The new-mail job over the mailbox's server folders, one after another,
// against scripted POP3 servers on the loopback interface; the connection is
// asked for through the network layer's hooks.

#include <memory>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "net/PopStore.h"
#include "shell/Globals.h"
#include "tests/mail/ui/MailDocTest.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

using maildoctest::CTestPane;
using testsupport::ScriptedServer;

namespace {

class NewMailTest : public maildoctest::MailDocTest {
 protected:
  void SetUp() override {
    MailDocTest::SetUp();
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
    CNetAppHooks hooks;
    hooks.ensureConnected = [this] {
      ++ensureCalls;
      if (pane) pane->calls.push_back("ensure");
      return connected;
    };
    SetNetAppHooks(hooks);
  }
  void TearDown() override {
    testsupport::PumpFor(20);
    MailDocTest::TearDown();
    delete g_pNetApi;
    g_pNetApi = nullptr;
  }

  // One message left on the server (AfterDownload 1): login, listing, its
  // header block, the message, QUIT.
  static void ServeOneMessage(ScriptedServer& server, const std::string& id) {
    std::string text = "From: Jane <jane@example.org>\r\nSubject: " + id + "\r\nMessage-ID: <" + id +
                       ">\r\n\r\nHello from " + id + "\r\n";
    std::string headers = text.substr(0, text.find("\r\n\r\n") + 2);
    server.SendLine("+OK POP3 ready")
        .Expect("USER joe")
        .SendLine("+OK")
        .Expect("PASS secret")
        .SendLine("+OK");
    server.Expect("LIST").Send("+OK\r\n1 " + std::to_string(text.size()) + "\r\n.\r\n");
    server.Expect("UIDL").Send("+OK\r\n1 uid-" + id + "\r\n.\r\n");
    server.Expect("TOP 1 0").Send("+OK\r\n" + headers + "\r\n.\r\n");
    server.Expect("RETR 1").Send("+OK\r\n" + text + ".\r\n");
    server.Expect("QUIT").SendLine("+OK bye").Close();
  }

  int ensureCalls = 0;
  BOOL connected = TRUE;
  CTestPane* pane = nullptr;
};

TEST_F(NewMailTest, EachServerFolderHasItsJobInTurn) {
  ScriptedServer first, second;
  ServeOneMessage(first, "one@example.org");
  ServeOneMessage(second, "two@example.org");
  first.Start();
  second.Start();
  // Without the provider's server the client connects to the mailbox's
  // host, at each server folder's port.
  SetIni("TestBox", "PopServer", "127.0.0.1");
  WriteTree({{"DB", first.Port()}, {"Club", second.Port()}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  pane = CreatePaneWindow(*doc);
  pane->realJobs = true;
  pane->newMailDoc = doc.get();

  ASSERT_TRUE(doc->GetNewMail(pane, TRUE)) << ::testing::PrintToString(Shown());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return pane->newMailEnded || pane->newMailFailed; }, 30000));
  EXPECT_TRUE(first.Finish()) << first.Report();
  EXPECT_TRUE(second.Finish()) << second.Report();
  // The document asks for the connection before it starts each job (the
  // client asks again when it connects).
  std::vector<std::string> jobs;
  for (size_t i = 0; i < pane->calls.size(); ++i) {
    if (pane->calls[i] == "ensure") continue;
    jobs.push_back(pane->calls[i]);
    if (pane->calls[i].rfind("job ", 0) == 0) {
      EXPECT_TRUE(i > 0 && pane->calls[i - 1] == "ensure") << i;
    }
  }
  EXPECT_EQ((std::vector<std::string>{"job 0 DB:", "done DB", "job 0 Club:", "done Club"}), jobs);

  CMailFolder* db = doc->FindFolder("DB");
  auto* club = static_cast<CPopServer*>(doc->FindFolder("Club"));
  ASSERT_NE(nullptr, db);
  ASSERT_NE(nullptr, club);
  EXPECT_NE(nullptr, db->FindMessage("one@example.org"));
  EXPECT_NE(nullptr, club->FindMessage("two@example.org"));
  EXPECT_EQ(club, doc->GetPopServer()) << "the server folder started last is the current one";
  EXPECT_EQ(1, g_nMsgRetrievedUndeleted);

  // After the last job the pane's refresh ends both new-mail clients.
  EXPECT_NE(nullptr, GetPopClient(club));
  EXPECT_TRUE(doc->StopPopSessions());
  EXPECT_EQ(nullptr, GetPopClient(static_cast<CPopServer*>(db)));
  EXPECT_EQ(nullptr, GetPopClient(club));
}

TEST_F(NewMailTest, NoConnectionStartsNothing) {
  connected = FALSE;
  WriteStandardTree();
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  CTestPane* pane = AttachPane(*doc);
  EXPECT_EQ(NewMailStart::NotConnected, doc->StartNewMail(pane, TRUE));
  EXPECT_EQ(1, ensureCalls);
  EXPECT_TRUE(pane->calls.empty());
  EXPECT_EQ(nullptr, GetPopClient(doc->GetPopServer()));
}

TEST_F(NewMailTest, AJobThatCannotStartIsNotCountedAsStarted) {
  // The provider's server is used, and no host is known for it.
  SetIni("TestBox", "RurUZAruzIvadev", "1");
  g_PopHost = "";
  WriteStandardTree();
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  CTestPane* pane = CreatePaneWindow(*doc);
  pane->realJobs = true;
  EXPECT_EQ(NewMailStart::StartFailed, doc->StartNewMail(pane, TRUE));
  EXPECT_FALSE(Shown().empty());
  EXPECT_EQ("Cannot connect to incoming mail server.", Shown().back());
  EXPECT_EQ(nullptr, GetPopClient(doc->GetPopServer()));
  // The walk has passed the only server folder: a second call ends it.
  EXPECT_EQ(NewMailStart::NoMoreFolders, doc->StartNewMail(pane, FALSE));
}

}  // namespace
