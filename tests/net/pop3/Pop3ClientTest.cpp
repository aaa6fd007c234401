#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <filesystem>
#include "mail/store/MailMsg.h"
#include "mail/store/MimeParser.h"
#include "net/MailMessages.h"
#include "net/PopStore.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "tests/net/pop3/Pop3TestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pop3Maildrop.h"
#include "tests/support/Pump.h"

using pop3test::MakeMessage;
using pop3test::MultiLine;
using pop3test::ServerMessage;
using testsupport::ScriptedServer;

namespace {

using Pop3ClientTest = pop3test::Pop3Test;

std::vector<ServerMessage> TwoMessages() {
  ServerMessage a{"uid-a", MakeMessage("a@example.org", "First"), 1};
  // A body line that begins with a dot travels doubled.
  ServerMessage b{"uid-b", MakeMessage("b@example.org", "Second") + ".hidden dot line\r\n..two dots\r\n", 2};
  return {a, b};
}

TEST_F(Pop3ClientTest, NewMailRetrievesStoresThenDeletes) {
  auto msgs = TwoMessages();
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs, true, "+OK 2 messages (300 octets)");
  ServeTops(server, msgs);
  ServeRetr(server, msgs[0]);
  ServeRetr(server, msgs[1]);
  // The folder file holds both records by the time the first DELE comes.
  std::string onDiskAtDele;
  server.Expect("DELE 1").Do([&](ScriptedServer::Session&) {
    onDiskAtDele = testsupport::ReadFileBytes(home + "mail/popdb");
    return true;
  });
  server.SendLine("+OK deleted");
  ServeDele(server, 2);
  ServeQuit(server);
  server.Start();

  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0",
                                      "RETR 1", "RETR 2", "DELE 1", "DELE 2", "QUIT"}),
            server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  EXPECT_NE(std::string::npos, onDiskAtDele.find("X-QVMessage"));
  EXPECT_NE(std::string::npos, onDiskAtDele.find("Message-ID: <a@example.org>"));
  EXPECT_NE(std::string::npos, onDiskAtDele.find("Message-ID: <b@example.org>"));
  EXPECT_EQ(2, RecordsOnDisk());
  EXPECT_EQ(2, folder->GetMessageCount());
  CMailMsg* second = folder->FindMessage("b@example.org");
  ASSERT_NE(nullptr, second);
  std::string body(second->body.get(), second->bodySize - 1);
  EXPECT_NE(std::string::npos, body.find("\r\n.hidden dot line\r\n..two dots\r\n"))
      << testsupport::Printable(body);
  EXPECT_EQ((std::vector<std::string>{"1 a@example.org", "1 b@example.org"}), window->updates);
  EXPECT_EQ(2, window->retrieved);
  EXPECT_EQ(0, g_nMsgRetrievedUndeleted);
  EXPECT_TRUE(std::all_of(window->progress.begin(), window->progress.end(),
                          [](int p) { return p >= 0 && p <= 100; }));
  EXPECT_EQ("Successful.", window->statuses.back());
  EXPECT_EQ(0, window->Count(WM_MAIL_CONNLOST));
  EXPECT_FALSE(testsupport::ReadFileBytes(home + "mail/readmail.tmp").size()) << "the spool file is gone";
}

TEST_F(Pop3ClientTest, LeaveOnServerKeepsMessagesAndKnowsThemNextTime) {
  WriteSettings(1);
  auto msgs = TwoMessages();
  {
    ScriptedServer server;
    ServeLogin(server);
    ServeListing(server, msgs);
    ServeTops(server, msgs);
    ServeRetr(server, msgs[0]);
    ServeRetr(server, msgs[1]);
    ServeQuit(server);
    server.Start();
    ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
    ASSERT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(1, folder->FindMessage("a@example.org")->serverRef);
    EXPECT_EQ(2, g_nMsgRetrievedUndeleted);
  }
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  ServeTops(server, msgs);
  ServeQuit(server);
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail2, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(
      (std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0", "QUIT"}),
      server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE, WM_POP_NEWMAIL2_DONE}), window->Finals());
  EXPECT_NE(window->statuses.end(),
            std::find(window->statuses.begin(), window->statuses.end(), "No new message."));
}

TEST_F(Pop3ClientTest, HeadersThenSelectedMessagesReplaceTheHeaderRecords) {
  WriteSettings(1);
  auto msgs = TwoMessages();
  {
    ScriptedServer server;
    ServeLogin(server);
    ServeListing(server, msgs);
    ServeTops(server, msgs);
    ServeQuit(server);
    server.Start();
    ASSERT_TRUE(RunJob(CPop3Client::jobHeaders, server));
    ASSERT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ((std::vector<UINT>{WM_POP_HEADERS_DONE}), window->Finals());
    EXPECT_EQ((std::vector<std::string>{"1 a@example.org", "1 b@example.org"}), window->updates);
    ASSERT_EQ(2, folder->GetMessageCount());
    EXPECT_EQ(0, folder->FindMessage("a@example.org")->bodyRetrieved);
  }
  window->updates.clear();
  // Only the second is chosen; the first stays a header record.
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  ServeTops(server, msgs);
  ServeRetr(server, msgs[1]);
  ServeQuit(server);
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobSelected, server, {"b@example.org"}));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0",
                                      "RETR 2", "QUIT"}),
            server.Lines());
  EXPECT_EQ(WM_POP_SELECTED_DONE, window->Finals().back());
  EXPECT_EQ((std::vector<std::string>{"0 b@example.org", "1 b@example.org"}), window->updates);
  EXPECT_EQ(2, folder->GetMessageCount());
  EXPECT_EQ(0, folder->FindMessage("a@example.org")->bodyRetrieved);
  EXPECT_EQ(1, folder->FindMessage("b@example.org")->bodyRetrieved);
}

TEST_F(Pop3ClientTest, DeleteJobDeletesTheChosenMessagesOnly) {
  WriteSettings(1);
  auto msgs = TwoMessages();
  for (const auto& [quitReply, expected] : std::vector<std::pair<std::string, UINT>>{
           {"+OK bye", WM_POP_DELETE_DONE}, {"-ERR not all deleted", WM_POP_DELETE_FAILED}}) {
    ScriptedServer server;
    ServeLogin(server);
    ServeListing(server, msgs);
    ServeTops(server, msgs);
    // The first run stores the messages as header records to delete later.
    ServeDele(server, 2);
    ServeQuit(server, quitReply);
    server.Start();
    CMimeParser parser(folder.get());
    for (const auto& msg : msgs) parser.ParseMessageBytes(msg.text, "");
    window->reports.clear();
    ASSERT_TRUE(RunJob(CPop3Client::jobDelete, server, {"b@example.org"}));
    ASSERT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0",
                                        "DELE 2", "QUIT"}),
              server.Lines());
    EXPECT_EQ((std::vector<UINT>{expected}), window->Finals()) << quitReply;
  }
}

TEST_F(Pop3ClientTest, TerminatorSplitAcrossReadsIsFound) {
  auto msgs = TwoMessages();
  msgs.resize(1);
  std::string reply = "+OK\r\n" + MultiLine(msgs[0].text);
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  // The TOP reply trickles in three-byte pieces; the RETR reply is cut right
  // after "\r\n." and again after the CR.
  server.Expect("TOP 1 0").Trickle("+OK\r\n" + MultiLine(msgs[0].Headers() + "\r\n"), 3, 1);
  size_t cut = reply.size() - 2;
  server.Expect("RETR 1")
      .Send(reply.substr(0, cut))
      .Delay(50)
      .Send(reply.substr(cut, 1))
      .Delay(50)
      .Send(reply.substr(cut + 1));
  ServeDele(server, 1);
  ServeQuit(server);
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  ASSERT_NE(nullptr, folder->FindMessage("a@example.org"));
  EXPECT_EQ(msgs[0].text.size() - msgs[0].Headers().size() - 2,
            static_cast<size_t>(folder->FindMessage("a@example.org")->bodySize - 1));
}

TEST_F(Pop3ClientTest, ConnectionClosedDuringRetrStoresAndDeletesNothingOfIt) {
  auto msgs = TwoMessages();
  msgs[1].text += std::string(3000, 'x') + "\r\n";
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  ServeTops(server, msgs);
  ServeRetr(server, msgs[0]);
  std::string second = "+OK\r\n" + MultiLine(msgs[1].text);
  server.Expect("RETR 2").Send(second.substr(0, second.size() / 2)).Close();
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  for (const std::string& line : server.Lines()) EXPECT_NE(0u, line.rfind("DELE", 0)) << line;
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_FAILED}), window->Finals());
  EXPECT_EQ(1, window->Count(WM_MAIL_CONNLOST));
  EXPECT_NE(nullptr, folder->FindMessage("a@example.org"));
  EXPECT_EQ(nullptr, folder->FindMessage("b@example.org"));
  EXPECT_EQ(1, folder->GetMessageCount());
  EXPECT_TRUE(StoreFiles().empty());
  EXPECT_EQ("", testsupport::ReadFileBytes(home + "mail/readmail.tmp"));
  EXPECT_EQ("Failed.", window->statuses.back());
}

TEST_F(Pop3ClientTest, WrongPasswordFailsTheJob) {
  ScriptedServer server;
  server.SendLine("+OK POP3 ready")
      .Expect("USER joe")
      .SendLine("+OK")
      .Expect("PASS secret")
      .SendLine("-ERR [AUTH] Authentication failed.");
  ServeQuit(server);
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "QUIT"}), server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_FAILED}), window->Finals());
  EXPECT_EQ(0, folder->GetMessageCount());
}

// RFC 1939 lets the status line of LIST and TOP say anything after "+OK".
TEST_F(Pop3ClientTest, ListAndTopStatusLinesInTheFormsServersSend) {
  struct Case {
    const char* list;
    const char* top;
  };
  const Case cases[] = {
      {"+OK", "+OK"},
      {"+OK 2 messages:", "+OK"},
      {"+OK 2 messages (300 octets)", "+OK 120 octets"},
      {"+OK scan listing follows", "+OK top of message follows"},
  };
  auto msgs = TwoMessages();
  for (const auto& c : cases) {
    ScriptedServer server;
    ServeLogin(server);
    ServeListing(server, msgs, true, c.list);
    ServeTops(server, msgs, c.top);
    ServeRetr(server, msgs[0]);
    ServeRetr(server, msgs[1]);
    ServeDele(server, 1);
    ServeDele(server, 2);
    ServeQuit(server);
    server.Start();
    window->reports.clear();
    folder->DeleteAll();
    ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server)) << c.list;
    ASSERT_TRUE(server.Finish()) << c.list << " " << server.Report();
    EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals()) << c.list << " / " << c.top;
    EXPECT_EQ(2, folder->GetMessageCount()) << c.list;
  }
}

TEST_F(Pop3ClientTest, EmptyMailboxEndsAtOnce) {
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, {}, true, "+OK 0 messages (0 octets)");
  ServeQuit(server);
  server.Start();
  // An earlier retrieval left three messages, since deleted elsewhere: the
  // notifier's baseline follows the server down to nothing.
  g_nMsgRetrievedUndeleted = 3;
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(0, g_nMsgRetrievedUndeleted);
  EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "LIST", "QUIT"}), server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  EXPECT_NE(window->statuses.end(), std::find(window->statuses.begin(), window->statuses.end(),
                                              "You have 0 messages (size = 0) (state stat)"));
}

// A message without a Message-ID is filed by the server's unique id, or by
// its header block when the server has no UIDL; either way it is known the
// next time.
TEST_F(Pop3ClientTest, MessagesWithoutMessageIdAreFetchedOnceByAStableKey) {
  WriteSettings(1);
  for (bool bUidl : {true, false}) {
    folder->DeleteAll();
    std::vector<ServerMessage> msgs = {{"uid-x", MakeMessage("", "No id"), 1}};
    for (int round = 0; round < 2; ++round) {
      ScriptedServer server;
      ServeLogin(server);
      ServeListing(server, msgs, bUidl);
      ServeTops(server, msgs);
      if (round == 0) ServeRetr(server, msgs[0]);
      ServeQuit(server);
      server.Start();
      ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
      ASSERT_TRUE(server.Finish()) << "uidl " << bUidl << " round " << round << " " << server.Report();
      EXPECT_EQ(1, folder->GetMessageCount());
    }
    int pos = folder->GetFirstMsgPos();
    CMailMsg* msg = folder->GetNextMsg(pos);
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(bUidl ? "UIDL:uid-x@127.0.0.1" : "HDR:", msg->id.str().substr(0, bUidl ? 100 : 4));
  }
}

TEST_F(Pop3ClientTest, MessageNumbersPast65535) {
  std::vector<ServerMessage> msgs = {{"uid-big", MakeMessage("big@example.org", "Big"), 70000}};
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  ServeTops(server, msgs);
  ServeRetr(server, msgs[0]);
  ServeDele(server, 70000);
  ServeQuit(server);
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
}

// A message the store cannot file stays on the server; the job fails.
TEST_F(Pop3ClientTest, AMessageThatCannotBeStoredIsNotDeleted) {
  auto msgs = TwoMessages();
  msgs[1].text = "Message-ID: <big@x>\r\n\r\n" + std::string(5000, 'y') + "\r\n";
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  ServeTops(server, msgs);
  ServeRetr(server, msgs[0]);
  ServeRetr(server, msgs[1]);
  ServeDele(server, 1);
  ServeQuit(server);
  server.Start();
  // The body of the second needs a message file, and there is no directory.
  std::filesystem::remove_all(home + "mail/msg");
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0",
                                      "RETR 1", "RETR 2", "DELE 1", "QUIT"}),
            server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_FAILED}), window->Finals());
  EXPECT_EQ(1, folder->GetMessageCount());
}

TEST_F(Pop3ClientTest, ARefusedConnectionReportsTheJobsFailure) {
  int port;
  {
    ScriptedServer unused;
    port = unused.Port();
  }
  ScriptedServer server;
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobDelete, server, {}, port));
  EXPECT_EQ((std::vector<UINT>{WM_POP_DELETE_FAILED}), window->Finals());
  EXPECT_NE(window->statuses.end(),
            std::find(window->statuses.begin(), window->statuses.end(), "Cannot connect to server."));
}

TEST_F(Pop3ClientTest, StopEndsTheJobWithQuit) {
  auto msgs = TwoMessages();
  ScriptedServer server;
  ServeLogin(server);
  auto listed = std::make_shared<testsupport::ScriptGate>();
  server.Expect("LIST").OpenGate(listed).Expect("QUIT").SendLine("+OK bye").Close();
  server.Start();
  folder->port = server.Port();
  CStringList none;
  ASSERT_TRUE(StartPopSession(folder.get(), window.get(), CPop3Client::jobNewMail, &none));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return listed->Wait(0); }));
  GetPopClient(folder.get())->Stop();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return window->Ended(); }));
  ClosePopClient(folder.get());
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
}

// One message whose header block is larger than a reply may be is left on
// the server with a note; the others are fetched, and the mailbox is not
// blocked for later jobs.
TEST_F(Pop3ClientTest, MessageWithAHugeHeaderBlockIsSkippedAndTheJobGoesOn) {
  auto msgs = TwoMessages();
  std::string huge = "From: Jane <jane@example.org>\r\nMessage-ID: <huge@example.org>\r\n";
  std::string filler = "X-Filler: " + std::string(1000, 'f') + "\r\n";
  while (huge.size() <= (17u << 20)) huge += filler;
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  server.Expect("TOP 1 0").Send("+OK\r\n" + MultiLine(huge + "\r\n"));
  server.Expect("TOP 2 0").Send("+OK\r\n" + MultiLine(msgs[1].Headers() + "\r\n"));
  ServeRetr(server, msgs[1]);
  ServeDele(server, 2);
  ServeQuit(server);
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0",
                                      "RETR 2", "DELE 2", "QUIT"}),
            server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  EXPECT_EQ(nullptr, folder->FindMessage("a@example.org"));
  EXPECT_NE(nullptr, folder->FindMessage("b@example.org"));
  EXPECT_NE(window->statuses.end(),
            std::find(window->statuses.begin(), window->statuses.end(),
                      "Message 1 stays on the server: its header block is too large to read."));
  EXPECT_EQ("1 message(s) with a header block too large to read stayed on the server.",
            window->statuses.back());
}

// LIST sizes near and past the 32-bit limit add up without overflow.
TEST_F(Pop3ClientTest, ListSizesPastFourGigabytesAddUp) {
  WriteSettings(1);
  ScriptedServer server;
  ServeLogin(server);
  server.Expect("LIST").Send("+OK\r\n1 4294967295\r\n2 3000000000\r\n3 99999999999999999999999\r\n.\r\n");
  server.Expect("UIDL").SendLine("-ERR no");
  for (const char* top : {"TOP 1 0", "TOP 2 0", "TOP 3 0"}) server.Expect(top).SendLine("-ERR gone");
  server.Expect("QUIT").SendLine("+OK").Close();
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_NE(window->statuses.end(),
            std::find(window->statuses.begin(), window->statuses.end(),
                      "You have 3 messages (size = " +
                          std::to_string(4294967295LL + 3000000000LL + (1LL << 50)) + ") (state stat)"));
}

// A message arriving in thousands of pieces is reported a few times a
// second, not once per piece: with the clock standing still, once.
TEST_F(Pop3ClientTest, RetrievalProgressIsPostedAtMostAFewTimesASecond) {
  AfxTickCountSource old = AfxSetTickCountSource([] { return static_cast<DWORD>(77000); });
  ServerMessage big{"uid-big", MakeMessage("big@example.org", "Big", 20000), 1};
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, {big});
  ServeTops(server, {big});
  server.Expect("RETR 1").Trickle("+OK\r\n" + MultiLine(big.text), 4096, 0);
  ServeDele(server, 1);
  ServeQuit(server);
  server.Start();
  bool ran = RunJob(CPop3Client::jobNewMail, server);
  AfxSetTickCountSource(old);
  ASSERT_TRUE(ran);
  ASSERT_TRUE(server.Finish()) << server.Report();
  ASSERT_GT(big.text.size(), 300000u);
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  auto progress = std::count_if(window->statuses.begin(), window->statuses.end(), [](const std::string& s) {
    return s.find("bytes read") != std::string::npos;
  });
  EXPECT_EQ(1, progress);
  EXPECT_LT(window->progress.size(), 10u);
  ASSERT_FALSE(window->progress.empty());
  EXPECT_EQ(0, window->progress.back()) << "the end of the job sets the gauge back to 0";
}

// A server that accepts and never answers, and one that drips its greeting a
// byte at a time, each end the job after the reply timeout; the clock is a
// fake, so no test waits a minute.
TEST_F(Pop3ClientTest, SilentOrDrippingServerTimesOut) {
  std::atomic<DWORD> now{1000};
  AfxTickCountSource old = AfxSetTickCountSource([&] { return now.load(); });
  {
    ScriptedServer server;
    server.SendLine("+OK POP3 ready").Expect("USER joe").ExpectClose();
    server.Start();
    folder->port = server.Port();
    CStringList none;
    ASSERT_TRUE(StartPopSession(folder.get(), window.get(), CPop3Client::jobNewMail, &none));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return server.Lines().size() == 1; }));
    testsupport::PumpFor(1200);  // no time has passed
    EXPECT_FALSE(window->Ended());
    now += 61000;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return window->Ended(); }));
    ClosePopClient(folder.get());
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_FAILED}), window->Finals());
    EXPECT_NE(window->statuses.end(),
              std::find(window->statuses.begin(), window->statuses.end(),
                        "The server did not answer within 60 seconds. The connection was closed."));
  }
  // Dripping: a byte every 50 ms while the clock runs a hundred times fast;
  // far too little comes in for the wait to restart.
  auto start = std::chrono::steady_clock::now();
  AfxSetTickCountSource([start] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<DWORD>(1000 + 100 * ms.count());
  });
  ScriptedServer server;
  server.SetStepTimeout(30000);
  server.Trickle("+OK " + std::string(200, 'z') + "\r\n", 1, 50);
  server.Start();
  folder->port = server.Port();
  CStringList none;
  ASSERT_TRUE(StartPopSession(folder.get(), window.get(), CPop3Client::jobNewMail2, &none));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return window->Finals().size() == 2; }, 8000));
  ClosePopClient(folder.get());
  AfxSetTickCountSource(old);
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_FAILED, WM_POP_NEWMAIL2_FAILED}), window->Finals());
  EXPECT_TRUE(server.Lines().empty()) << "the greeting never came whole";
}

// A message listed past the bound is not asked for; one that arrives far
// larger than listed is dropped as it passes twice its size and a megabyte
// (its spool never larger) and read to its end. Both stay on the server and
// the job goes on with the others.
TEST_F(Pop3ClientTest, MessagesTooLargeToFetchStayOnTheServer) {
  ServerMessage listedHuge{"uid-1", MakeMessage("huge@example.org", "Huge"), 1};
  ServerMessage grows{"uid-2", MakeMessage("grows@example.org", "Grows"), 2};
  ServerMessage small{"uid-3", MakeMessage("small@example.org", "Small"), 3};
  std::string filler = "Filler line of a message that is far larger than the server said.\r\n";
  while (grows.text.size() < (8u << 20)) grows.text += filler;
  const int64_t limit = 2 * 1000 + (1 << 20);
  ScriptedServer server;
  ServeLogin(server);
  server.Expect("LIST").Send("+OK\r\n1 300000000\r\n2 1000\r\n3 " + std::to_string(small.text.size()) +
                             "\r\n.\r\n");
  server.Expect("UIDL").Send("+OK\r\n1 uid-1\r\n2 uid-2\r\n3 uid-3\r\n.\r\n");
  ServeTops(server, {listedHuge, grows, small});
  std::vector<int64_t> spoolSizes;
  auto spoolSize = [&](ScriptedServer::Session&) {
    std::error_code ec;
    auto size = std::filesystem::file_size(home + "mail/readmail.tmp", ec);
    spoolSizes.push_back(ec ? 0 : static_cast<int64_t>(size));
    return true;
  };
  std::string reply = "+OK\r\n" + MultiLine(grows.text);
  server.Expect("RETR 2");
  for (size_t at = 0; at < reply.size(); at += 1 << 20) server.Send(reply.substr(at, 1 << 20)).Do(spoolSize);
  ServeRetr(server, small);
  ServeDele(server, 3);
  ServeQuit(server);
  server.Start();
  ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
  ASSERT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ((std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0",
                                      "TOP 3 0", "RETR 2", "RETR 3", "DELE 3", "QUIT"}),
            server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  for (int64_t size : spoolSizes) EXPECT_LE(size, limit);
  EXPECT_EQ(nullptr, folder->FindMessage("huge@example.org"));
  EXPECT_EQ(nullptr, folder->FindMessage("grows@example.org"));
  EXPECT_NE(nullptr, folder->FindMessage("small@example.org"));
  EXPECT_TRUE(StoreFiles().empty()) << ::testing::PrintToString(StoreFiles());
  for (const char* text : {"Message 1 stays on the server: it is too large to fetch.",
                           "Message 2 stays on the server: it is too large to fetch."})
    EXPECT_NE(window->statuses.end(), std::find(window->statuses.begin(), window->statuses.end(), text))
        << text;
}

// A message that does not end is cut off once another bound's worth has been
// dropped: without QUIT the server deletes nothing (RFC 1939 §6). The job
// goes on over a new connection, where the message stored before the cut is
// deleted without being fetched again and the one cut off is not asked for.
TEST_F(Pop3ClientTest, AMessageThatNeverEndsIsCutOffWithNothingDeleted) {
  int64_t old = CPop3Client::s_nMaxMessage;
  CPop3Client::s_nMaxMessage = 2 << 20;
  auto msgs = TwoMessages();
  ScriptedServer server;
  ServeLogin(server);
  ServeListing(server, msgs);
  ServeTops(server, msgs);
  ServeRetr(server, msgs[0]);
  size_t sent = 0;
  server.Expect("RETR 2").Do([&](ScriptedServer::Session& session) {
    std::string chunk = "+OK\r\n";
    while (chunk.size() < (64u << 10)) chunk += "Never ending line of the message.\r\n";
    // Until the client hangs up; far past the bound without it.
    sent = session.SendUntilHangUp(chunk, 64u << 20);
    session.CloseCurrent();
    return true;
  });
  ServeLogin(server);
  ServeListing(server, msgs);
  ServeDele(server, 1);
  ServeQuit(server);
  server.Start();
  bool ran = RunJob(CPop3Client::jobNewMail, server);
  CPop3Client::s_nMaxMessage = old;
  ASSERT_TRUE(ran);
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_LT(sent, 32u << 20);
  EXPECT_EQ(std::string::npos, server.ReceivedOn(0).find("DELE")) << "nothing deleted on the cut connection";
  EXPECT_EQ(
      (std::vector<std::string>{"USER joe", "PASS secret", "LIST", "UIDL", "TOP 1 0", "TOP 2 0", "RETR 1",
                                "RETR 2", "USER joe", "PASS secret", "LIST", "UIDL", "DELE 1", "QUIT"}),
      server.Lines());
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  EXPECT_NE(nullptr, folder->FindMessage("a@example.org"));
  EXPECT_EQ(nullptr, folder->FindMessage("b@example.org"));
  EXPECT_EQ("", testsupport::ReadFileBytes(home + "mail/readmail.tmp"));
  ASSERT_FALSE(window->progress.empty());
  EXPECT_EQ(0, window->progress.back()) << "the gauge is back at 0";
}

// Without UIDL a message cut off is known again by its header block and
// size, also under another number: on the job's next connection it is not
// asked for again; the next job fetches it only after the message after it;
// once the server no longer has it, it is forgotten.
TEST_F(Pop3ClientTest, AMessageCutOffIsKnownByItsHeadersWithoutUidlUntilItIsGone) {
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 2 << 20; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  ServerMessage first{"", MakeMessage("first@example.org", "First"), 1};
  ServerMessage endless{"", MakeMessage("endless@example.org", "Endless"), 2};
  ServerMessage last{"", MakeMessage("last@example.org", "Last"), 3};
  auto cutOffSetting = [] {
    char value[4096] = "";
    GetPrivateProfileString("TestBox", "CutOffMessages", "", value, sizeof value, g_ProfileFile);
    return std::string(value);
  };
  auto runOn = [&](ScriptedServer::Session& session) {
    std::string lines;
    while (lines.size() < (64u << 10)) lines += "A line of a message that never ends.\r\n";
    if (session.SendRaw("+OK\r\n" + endless.Headers() + "\r\n")) session.SendUntilHangUp(lines, 64u << 20);
    session.CloseCurrent();
    return true;
  };
  {
    ScriptedServer server;
    ServeLogin(server);
    ServeListing(server, {first, endless, last}, false);
    ServeTops(server, {first, endless, last});
    ServeRetr(server, first);
    server.Expect("RETR 2").Do(runOn);
    ServeLogin(server);
    ServeListing(server, {first, endless, last}, false);
    ServeTops(server, {first, endless, last});
    ServeRetr(server, last);
    ServeDele(server, 1);
    ServeDele(server, 3);
    ServeQuit(server);
    server.Start();
    ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
    EXPECT_NE(nullptr, folder->FindMessage("last@example.org"));
    EXPECT_NE("", cutOffSetting());
  }
  // The endless one is number 1 now, and a new one came after it.
  endless.number = 1;
  ServerMessage newer{"", MakeMessage("newer@example.org", "Newer"), 2};
  {
    ScriptedServer server;
    ServeLogin(server);
    ServeListing(server, {endless, newer}, false);
    ServeTops(server, {endless, newer});
    ServeRetr(server, newer);
    server.Expect("RETR 1").Do(runOn);
    ServeLogin(server);
    ServeListing(server, {endless, newer}, false);
    ServeTops(server, {endless, newer});
    ServeDele(server, 2);
    ServeQuit(server);
    server.Start();
    ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE, WM_POP_NEWMAIL_DONE}), window->Finals());
    EXPECT_NE(nullptr, folder->FindMessage("newer@example.org"));
    EXPECT_NE(window->statuses.end(), std::find(window->statuses.begin(), window->statuses.end(),
                                                "Message 1 was cut off at an earlier Get: it is tried again "
                                                "after the others."));
  }
  {
    ScriptedServer server;
    ServeLogin(server);
    ServeListing(server, {}, false);
    ServeQuit(server);
    server.Start();
    ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server));
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
  EXPECT_EQ("", cutOffSetting()) << "forgotten once the server no longer lists it";
}

// Forty messages that never end, and a good one after them: each job goes on
// past as many of them as it may over new connections, and none is asked for
// in its turn again, however many there are, so that the good one comes after
// a few jobs, and the first of them is tried again after it.
TEST_F(Pop3ClientTest, ManyMessagesCutOffAreAllPutOffAndTheOneAfterThemComes) {
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 64 << 10; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  constexpr int kEndless = 40;
  std::vector<testsupport::Pop3Maildrop::Message> msgs;
  for (int i = 1; i <= kEndless + 1; ++i) {
    std::string id = "m" + std::to_string(i) + "@example.org";
    msgs.push_back(
        {"uid-" + std::to_string(i), MakeMessage(id, i > kEndless ? "Good" : "Endless"),
         i > kEndless ? testsupport::Pop3Maildrop::Retr::Whole : testsupport::Pop3Maildrop::Retr::RunsOn});
  }
  testsupport::Pop3Maildrop drop(msgs);
  ScriptedServer server;
  server.SetStepTimeout(30000);
  // Nine cuts a job, the last job's retry of the first, and its deletion of
  // the good one on a connection of its own.
  drop.Serve(server, 4 * 9 + 4 + 2);
  server.Start();
  int jobs = 0;
  while (drop.Holds("uid-41") && jobs < 10) {
    ++jobs;
    ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server)) << server.Report();
  }
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(5, jobs);
  EXPECT_EQ(WM_POP_NEWMAIL_DONE, window->Finals().back());
  EXPECT_NE(nullptr, folder->FindMessage("m41@example.org"));
  EXPECT_EQ(2, drop.Count("RETR", "uid-1")) << "in its turn, then after the good one";
  for (int i = 2; i <= kEndless; ++i) EXPECT_EQ(1, drop.Count("RETR", "uid-" + std::to_string(i))) << i;
}

// However many messages cut off the mailbox remembers, one it forgot holds
// back none after it. With the bound lowered to ten (more than a job cuts
// off), ten or eleven messages that never end and a good one: the first job
// cuts off as many as it may, the second the rest, which with eleven pushes
// out the longest remembered, and fetches the good one all the same; at the
// third the one forgotten is cut off in its turn once more, and the next good
// one comes too.
TEST_F(Pop3ClientTest, TheBoundOfMessagesRememberedHoldsBackNone) {
  struct Bounds {
    int64_t oldMessage = CPop3Client::s_nMaxMessage;
    size_t oldRemembered = CPop3Client::s_nMaxRemembered;
    Bounds() {
      CPop3Client::s_nMaxMessage = 64 << 10;
      CPop3Client::s_nMaxRemembered = 10;
    }
    ~Bounds() {
      CPop3Client::s_nMaxMessage = oldMessage;
      CPop3Client::s_nMaxRemembered = oldRemembered;
    }
  } bounds;
  using testsupport::Pop3Maildrop;
  for (int endless : {10, 11}) {
    SCOPED_TRACE(std::to_string(endless) + " that never end");
    WritePrivateProfileString("TestBox", "CutOffMessages", nullptr, g_ProfileFile);
    folder->DeleteAll();
    std::vector<Pop3Maildrop::Message> msgs;
    for (int i = 1; i <= endless; ++i)
      msgs.push_back({"uid-" + std::to_string(i), MakeMessage(std::to_string(i) + "@example.org", "Endless"),
                      Pop3Maildrop::Retr::RunsOn});
    msgs.push_back({"uid-good", MakeMessage("good@example.org", "Good")});
    Pop3Maildrop drop(msgs);
    ScriptedServer server;
    // As many connections as the jobs make; the server stops with the test.
    drop.Serve(server, 40);
    server.Start();
    for (int job = 1; job <= 2; ++job)
      ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server)) << server.Report();
    EXPECT_NE(nullptr, folder->FindMessage("good@example.org"));
    drop.Add({"uid-next", MakeMessage("next@example.org", "Next")});
    ASSERT_TRUE(RunJob(CPop3Client::jobNewMail, server)) << server.Report();
    EXPECT_NE(nullptr, folder->FindMessage("next@example.org"));
    EXPECT_FALSE(drop.Holds("uid-good") || drop.Holds("uid-next"));
  }
}

}  // namespace
