// What the reader tells when Get New Messages fails or leaves messages on
// the server, against scripted POP3 servers on the loopback interface.

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/GetMailDoc.h"
#include "net/NetHooks.h"
#include "net/Pop3Client.h"
#include "tests/mail/ui/ReaderTest.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"
#include "tests/support/ScriptedServer.h"

using testsupport::ScriptedServer;

namespace {

class ReaderFetchTest : public readertest::ReaderOnlineTest {
 protected:
  // Get New Messages from the menu of a reader opened on the server.
  bool StartGetNewMail(const ScriptedServer& server) { return StartGetNewMail(server.Port()); }
  bool StartGetNewMail(int port) {
    WriteTree({{"DB", port}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
    if (!OpenReader()) return false;
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
    return true;
  }
  bool WaitIdle() {
    return testsupport::PumpUntil([&] { return !m_pFrame->IsBusy() && !Pane().HasClient(); }, 30000);
  }

  static void ServeLogin(ScriptedServer& server) {
    server.SendLine("+OK POP3 ready")
        .Expect("USER joe")
        .SendLine("+OK")
        .Expect("PASS secret")
        .SendLine("+OK");
  }
};

// Each failure names its cause; only a refused login speaks of the username
// and password.
TEST_F(ReaderFetchTest, AFailedFetchSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(ScriptedServer&, testsupport::QuietClock&)> script;
    const char* box;
  };
  const Case cases[] = {
      {"no greeting",
       [](ScriptedServer& s, testsupport::QuietClock& clock) {
         s.Accept().Do(clock.QuietStep()).ExpectClose();
       },
       "Read mail failed.\nThe mail server 127.0.0.1 did not answer within 60 seconds."},
      {"a greeting that refuses",
       [](ScriptedServer& s, testsupport::QuietClock&) {
         s.SendLine("-ERR [SYS/TEMP] too many connections").Close();
       },
       "Read mail failed.\nThe mail server 127.0.0.1 answered: -ERR [SYS/TEMP] too many connections"},
      {"closed after USER",
       [](ScriptedServer& s, testsupport::QuietClock&) {
         s.SendLine("+OK POP3 ready").Expect("USER joe").Close();
       },
       "Read mail failed.\nThe mail server 127.0.0.1 closed the connection."},
      {"-ERR to PASS",
       [](ScriptedServer& s, testsupport::QuietClock&) {
         s.SendLine("+OK POP3 ready").Expect("USER joe").SendLine("+OK").Expect("PASS secret");
         s.SendLine("-ERR [AUTH] Authentication failed.").Expect("QUIT").SendLine("+OK").Close();
       },
       "Read mail failed.\nCheck your username and password."},
      {"mailbox in use",
       [](ScriptedServer& s, testsupport::QuietClock&) {
         s.SendLine("+OK POP3 ready").Expect("USER joe").SendLine("+OK").Expect("PASS secret");
         s.SendLine("-ERR [IN-USE] Mailbox is locked\x01 by another session.")
             .Expect("QUIT")
             .SendLine("+OK")
             .Close();
       },
       "Read mail failed.\nThe mail server 127.0.0.1 answered: -ERR [IN-USE] Mailbox is locked  by another "
       "session."},
      {"a reply over the cap after the login",
       [](ScriptedServer& s, testsupport::QuietClock&) {
         ServeLogin(s);
         s.Expect("LIST")
             .Send("+OK " + std::string(5000, 'x') + "\r\n")
             .Expect("QUIT")
             .SendLine("+OK")
             .Close();
       },
       "Read mail failed.\nA reply of the mail server 127.0.0.1 was larger than the program takes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock stands still until a silent server's minute passes at once:
    // no other case can time out on a busy machine.
    testsupport::QuietClock clock(61000);
    ScriptedServer server;
    c.script(server, clock);
    server.Start();
    ASSERT_TRUE(StartGetNewMail(server));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ("Getting new mail... Failed", StatusText(0));
    EXPECT_EQ(std::vector<std::string>{c.box}, Shown());
    ClearShown();
    HWND frame = m_pFrame->GetSafeHwnd();
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(frame); }));
    m_pFrame = nullptr;
  }
}

// A message the server listed at 1,000 bytes sends megabytes: it is not
// kept, the server is never asked to delete it, the message after it is
// fetched as usual, and the user is told.
TEST_F(ReaderFetchTest, AMessageFarLargerThanListedStaysOnTheServerAndTheUserIsTold) {
  std::string big = "From: Jane <jane@example.org>\r\nSubject: big\r\nMessage-ID: <big@example.org>\r\n\r\n";
  while (big.size() < (3u << 20)) big += "A line of a message far larger than the server said it was.\r\n";
  std::string small =
      "From: Jane <jane@example.org>\r\nSubject: small\r\nMessage-ID: <small@example.org>\r\n\r\nHi\r\n";
  auto headers = [](const std::string& text) { return text.substr(0, text.find("\r\n\r\n") + 2); };
  SetIni("TestBox", "AfterDownload", "0");
  ScriptedServer server;
  ServeLogin(server);
  server.Expect("LIST").Send("+OK\r\n1 1000\r\n2 " + std::to_string(small.size()) + "\r\n.\r\n");
  server.Expect("UIDL").Send("+OK\r\n1 uid-big\r\n2 uid-small\r\n.\r\n");
  server.Expect("TOP 1 0").Send("+OK\r\n" + headers(big) + "\r\n.\r\n");
  server.Expect("TOP 2 0").Send("+OK\r\n" + headers(small) + "\r\n.\r\n");
  server.Expect("RETR 1").Send("+OK\r\n" + big + ".\r\n");
  server.Expect("RETR 2").Send("+OK\r\n" + small + ".\r\n");
  server.Expect("DELE 2").SendLine("+OK");
  server.Expect("QUIT").SendLine("+OK bye").Close();
  server.Start();
  ASSERT_TRUE(StartGetNewMail(server));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ("Getting new mail... Done", StatusText(0));
  EXPECT_EQ(
      std::vector<std::string>{"Message 1 on the server arrived far larger than the 1000 bytes the server "
                               "listed. It was not kept and stays on the server."},
      Shown());
  EXPECT_NE(nullptr, Doc()->GetInbox()->FindMessage("small@example.org"));
  EXPECT_EQ(nullptr, Doc()->GetInbox()->FindMessage("big@example.org"));
}

// Nothing listens on the mail server's port: one box says so, with the
// socket's reason, where the socket's own box came first.
TEST_F(ReaderFetchTest, NothingListeningIsOneBox) {
  int port;
  {
    ScriptedServer unused;
    port = unused.Port();
  }
  ASSERT_TRUE(StartGetNewMail(port));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ("Getting new mail... Failed", StatusText(0));
  EXPECT_EQ(std::vector<std::string>{"Read mail failed.\nCannot connect to the mail server 127.0.0.1.\n"
                                     "Connection refused."},
            Shown());
}

// The second of three messages never ends: the first Get New Messages hangs
// up in it. The second asks for it only after the others: it fetches the
// third, and then, on a connection of its own once the others have left the
// server, tries the second again, which is cut off once more, and tells that
// it stays. Only what was stored is deleted: the
// first, stored before the hang-up and left on the server by it (no QUIT),
// comes once more and goes then, without a second copy.
TEST_F(ReaderFetchTest, AMessageCutOffIsTriedAgainOnlyAfterTheMessagesAfterIt) {
  auto message = [](const std::string& name) {
    return "From: Jane <jane@example.org>\r\nSubject: " + name + "\r\nMessage-ID: <" + name +
           "@example.org>\r\n\r\nHi\r\n";
  };
  auto headers = [](const std::string& text) { return text.substr(0, text.find("\r\n\r\n") + 2); };
  const std::string first = message("first"), endless = message("endless"), third = message("third");
  auto serveScan = [&](ScriptedServer& server) {
    ServeLogin(server);
    server.Expect("LIST").Send("+OK\r\n1 " + std::to_string(first.size()) + "\r\n2 1000\r\n3 " +
                               std::to_string(third.size()) + "\r\n.\r\n");
    server.Expect("UIDL").Send("+OK\r\n1 uid-1\r\n2 uid-2\r\n3 uid-3\r\n.\r\n");
    server.Expect("TOP 1 0").Send("+OK\r\n" + headers(first) + "\r\n.\r\n");
    server.Expect("TOP 2 0").Send("+OK\r\n" + headers(endless) + "\r\n.\r\n");
    server.Expect("TOP 3 0").Send("+OK\r\n" + headers(third) + "\r\n.\r\n");
  };
  auto serveEndless = [&](ScriptedServer::Session& session) {
    std::string lines;
    while (lines.size() < (64u << 10)) lines += "A line of a message that never ends.\r\n";
    // Until the client hangs up; far past the bound without it.
    if (session.SendRaw("+OK\r\n" + headers(endless) + "\r\n")) session.SendUntilHangUp(lines, 64u << 20);
    session.CloseCurrent();
    return true;
  };
  // A bound of 2 MB, so that the hang-up comes after some 4 MB.
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 2 << 20; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  SetIni("TestBox", "AfterDownload", "0");
  ScriptedServer server;
  serveScan(server);
  server.Expect("RETR 1").Send("+OK\r\n" + first + ".\r\n");
  server.Expect("RETR 2").Do(serveEndless);
  server.Accept();
  serveScan(server);
  server.Expect("RETR 1").Send("+OK\r\n" + first + ".\r\n");
  server.Expect("RETR 3").Send("+OK\r\n" + third + ".\r\n");
  server.Expect("DELE 1").SendLine("+OK");
  server.Expect("DELE 3").SendLine("+OK");
  server.Expect("QUIT").SendLine("+OK bye").Close();
  server.Accept();
  ServeLogin(server);
  server.Expect("LIST").Send("+OK\r\n1 1000\r\n.\r\n");
  server.Expect("UIDL").Send("+OK\r\n1 uid-2\r\n.\r\n");
  server.Expect("RETR 1").Do(serveEndless);
  server.Start();
  const std::string cutOff =
      "Message 2 on the server arrived far larger than the 1000 bytes the server listed and did not end. It "
      "was not kept and stays on the server; it is tried again after the other messages at the next Get.";
  ASSERT_TRUE(StartGetNewMail(server));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ("Getting new mail... Failed", StatusText(0));
  EXPECT_EQ(
      std::vector<std::string>{"Read mail failed.\nA reply of the mail server 127.0.0.1 was larger than "
                               "the program takes.\n\n" +
                               cutOff},
      Shown());
  ClearShown();
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Pane().HasClient() || !Shown().empty(); }));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ("Getting new mail... Done", StatusText(0));
  EXPECT_EQ(std::vector<std::string>{cutOff}, Shown());
  for (const char* id : {"first@example.org", "third@example.org"})
    EXPECT_NE(nullptr, Doc()->GetInbox()->FindMessage(id)) << id;
  EXPECT_EQ(nullptr, Doc()->GetInbox()->FindMessage("endless@example.org"));
  EXPECT_EQ(2, Doc()->GetInbox()->GetMessageCount());
  std::vector<std::string> deletes;
  for (const std::string& line : server.Lines())
    if (line.rfind("DELE", 0) == 0) deletes.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"DELE 1", "DELE 3"}), deletes);
}

// The second of three messages stops half-way (the server goes silent) or
// runs on at the first Get New Messages, which gives it up and tells that it
// stays. The second Get fetches the third first; only then, once the others
// have left the server, it tries the second again, on a connection of its
// own: kept when it comes whole, told again when it stops once more.
TEST_F(ReaderFetchTest, AMessageThatStopsHalfWayHoldsBackNoneAfterItAndIsKeptWhenItComesWhole) {
  enum class Cut { Stalls, RunsOn };
  struct Case {
    const char* name;
    Cut first;
    bool wholeAtRetry;
  };
  const Case cases[] = {
      {"stalls, then comes whole", Cut::Stalls, true},
      {"stalls twice", Cut::Stalls, false},
      {"runs on, then comes whole", Cut::RunsOn, true},
  };
  auto message = [](const std::string& name, int nLines) {
    std::string text = "From: Jane <jane@example.org>\r\nSubject: " + name + "\r\nMessage-ID: <" + name +
                       "@example.org>\r\n\r\n";
    for (int i = 0; i < nLines; ++i) text += "Line " + std::to_string(i) + " of " + name + ".\r\n";
    return text;
  };
  auto headers = [](const std::string& text) { return text.substr(0, text.find("\r\n\r\n") + 2); };
  const std::string first = message("first", 1), second = message("second", 20000),
                    third = message("third", 1);
  const std::string size1 = std::to_string(first.size()), size2 = std::to_string(second.size());
  auto serveScan = [&](ScriptedServer& server) {
    ServeLogin(server);
    server.Expect("LIST").Send("+OK\r\n1 " + size1 + "\r\n2 " + size2 + "\r\n3 " +
                               std::to_string(third.size()) + "\r\n.\r\n");
    server.Expect("UIDL").Send("+OK\r\n1 uid-1\r\n2 uid-2\r\n3 uid-3\r\n.\r\n");
    server.Expect("TOP 1 0").Send("+OK\r\n" + headers(first) + "\r\n.\r\n");
    server.Expect("TOP 2 0").Send("+OK\r\n" + headers(second) + "\r\n.\r\n");
    server.Expect("TOP 3 0").Send("+OK\r\n" + headers(third) + "\r\n.\r\n");
  };
  // Each Get runs on a clock that stands still until the server goes silent,
  // so that nothing else can time out on a busy machine.
  std::atomic<testsupport::QuietClock*> clock{nullptr};
  // Half of it, then nothing until the client hangs up; or lines until then.
  auto cutSecond = [&](Cut cut) {
    return [&, cut](ScriptedServer::Session& session) {
      std::string reply = "+OK\r\n" + second.substr(0, second.size() / 2);
      if (cut == Cut::Stalls) {
        if (!session.SendRaw(reply)) return true;
        if (testsupport::QuietClock* pClock = clock.load()) pClock->Quiet();
        session.Readable(30000);
      } else if (session.SendRaw(reply)) {
        std::string lines;
        while (lines.size() < (64u << 10)) lines += "A line of a message that never ends.\r\n";
        session.SendUntilHangUp(lines, 64u << 20);
      }
      session.CloseCurrent();
      return true;
    };
  };
  const std::string stalled =
      "Message 2 on the server stopped arriving half-way: the server sent nothing more of it for 60 seconds. "
      "It was not kept and stays on the server; it is tried again after the other messages at the next Get.";
  const std::string ranOn = "Message 2 on the server arrived far larger than the " + size2 +
                            " bytes the server listed and did not end. It was not kept and stays on the "
                            "server; it is tried again after the other messages at the next Get.";
  // A bound of 2 MB: a run-on is cut off after some 3 MB.
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 2 << 20; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  SetIni("TestBox", "AfterDownload", "0");
  // One Get as the user starts it, on a clock of its own.
  auto get = [&](const std::function<void()>& start) {
    testsupport::QuietClock quiet(61000);
    clock = &quiet;
    start();
    bool idle = WaitIdle();
    clock = nullptr;
    return idle;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server;
    serveScan(server);
    server.Expect("RETR 1").Send("+OK\r\n" + first + ".\r\n");
    server.Expect("RETR 2").Do(cutSecond(c.first));
    server.Accept();
    serveScan(server);
    server.Expect("RETR 1").Send("+OK\r\n" + first + ".\r\n");
    server.Expect("RETR 3").Send("+OK\r\n" + third + ".\r\n");
    server.Expect("DELE 1").SendLine("+OK");
    server.Expect("DELE 3").SendLine("+OK");
    server.Expect("QUIT").SendLine("+OK bye").Close();
    server.Accept();
    ServeLogin(server);
    server.Expect("LIST").Send("+OK\r\n1 " + size2 + "\r\n.\r\n");
    server.Expect("UIDL").Send("+OK\r\n1 uid-2\r\n.\r\n");
    if (c.wholeAtRetry) {
      server.Expect("RETR 1").Send("+OK\r\n" + second + ".\r\n");
      server.Expect("DELE 1").SendLine("+OK");
      server.Expect("QUIT").SendLine("+OK bye").Close();
    } else {
      server.Expect("RETR 1").Do(cutSecond(Cut::Stalls));
    }
    server.Start();
    ASSERT_TRUE(get([&] { ASSERT_TRUE(StartGetNewMail(server)); }));
    EXPECT_EQ("Getting new mail... Failed", StatusText(0));
    const std::string told = c.first == Cut::Stalls ? stalled : ranOn;
    const std::string why =
        c.first == Cut::Stalls
            ? "Read mail failed.\nThe mail server 127.0.0.1 did not answer within 60 seconds."
            : "Read mail failed.\nA reply of the mail server 127.0.0.1 was larger than the "
              "program takes.";
    EXPECT_EQ(std::vector<std::string>{why + "\n\n" + told}, Shown());
    EXPECT_EQ(std::string::npos, server.ReceivedOn(0).find("DELE")) << "nothing deleted without QUIT";
    ClearShown();

    ASSERT_TRUE(get([&] {
      m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return Pane().HasClient() || !Shown().empty(); }));
    }));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ("Getting new mail... Done", StatusText(0));
    EXPECT_EQ(c.wholeAtRetry ? std::vector<std::string>{} : std::vector<std::string>{stalled}, Shown());
    CFolder* inbox = Doc()->GetInbox();
    for (const char* id : {"first@example.org", "third@example.org"})
      EXPECT_NE(nullptr, inbox->FindMessage(id)) << id;
    CMailMsg* pSecond = inbox->FindMessage("second@example.org");
    ASSERT_EQ(c.wholeAtRetry, pSecond != nullptr);
    if (pSecond) {
      ASSERT_TRUE(pSecond->LoadBody());
      EXPECT_EQ(second.substr(second.find("\r\n\r\n") + 4), std::string(pSecond->body.get()));
      pSecond->UnloadBody();
    }
    // Still waiting for a retry only while it has not come whole.
    EXPECT_EQ(c.wholeAtRetry, Ini("TestBox", "CutOffMessages") == "<missing>");

    ClearShown();
    HWND frame = m_pFrame->GetSafeHwnd();
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(frame); }));
    m_pFrame = nullptr;
    std::remove(FolderFile("Inbox").c_str());
    std::remove(DatabaseFile().c_str());
    SetIni("TestBox", "CutOffMessages", nullptr);
  }
}

// Two messages that never end, and a good one: the first two Gets cut off
// one each; the third fetches the good one, then retries the two in the
// order they were cut off, and is cut off in the first again, which puts it
// behind the other: the fourth Get retries that other one first.
TEST_F(ReaderFetchTest, MessagesCutOffTakeTurnsAtTheirRetries) {
  auto message = [](const std::string& name) {
    return "From: Jane <jane@example.org>\r\nSubject: " + name + "\r\nMessage-ID: <" + name +
           "@example.org>\r\n\r\nHi\r\n";
  };
  auto headers = [](const std::string& text) { return text.substr(0, text.find("\r\n\r\n") + 2); };
  const std::vector<std::string> texts = {message("a"), message("b"), message("good")};
  // The messages still on the server (numbered from 1 as they stand), and
  // whether the job scans them (a retry job with UIDL does not).
  auto serveListing = [&](ScriptedServer& server, const std::vector<int>& onServer, bool bScan) {
    ServeLogin(server);
    std::string list = "+OK\r\n", uidl = "+OK\r\n";
    for (size_t i = 0; i < onServer.size(); ++i) {
      list += std::to_string(i + 1) + " " + std::to_string(texts[onServer[i]].size()) + "\r\n";
      uidl += std::to_string(i + 1) + " uid-" + std::to_string(onServer[i]) + "\r\n";
    }
    server.Expect("LIST").Send(list + ".\r\n");
    server.Expect("UIDL").Send(uidl + ".\r\n");
    for (size_t i = 0; bScan && i < onServer.size(); ++i)
      server.Expect("TOP " + std::to_string(i + 1) + " 0")
          .Send("+OK\r\n" + headers(texts[onServer[i]]) + "\r\n.\r\n");
  };
  auto endless = [](ScriptedServer::Session& session) {
    std::string lines;
    while (lines.size() < (64u << 10)) lines += "A line of a message that never ends.\r\n";
    if (session.SendRaw("+OK\r\n")) session.SendUntilHangUp(lines, 64u << 20);
    session.CloseCurrent();
    return true;
  };
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 1 << 20; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  SetIni("TestBox", "AfterDownload", "0");
  ScriptedServer server;
  serveListing(server, {0, 1, 2}, true);
  server.Expect("RETR 1").Do(endless);
  serveListing(server, {0, 1, 2}, true);
  server.Expect("RETR 2").Do(endless);
  serveListing(server, {0, 1, 2}, true);
  server.Expect("RETR 3").Send("+OK\r\n" + texts[2] + ".\r\n");
  server.Expect("DELE 3").SendLine("+OK");
  server.Expect("QUIT").SendLine("+OK bye").Close();
  serveListing(server, {0, 1}, false);
  server.Expect("RETR 1").Do(endless);
  serveListing(server, {0, 1}, true);
  server.Expect("QUIT").SendLine("+OK bye").Close();
  serveListing(server, {0, 1}, false);
  server.Expect("RETR 2").Do(endless);
  server.Start();
  auto cutNow = [&](int number) {
    return "Message " + std::to_string(number) + " on the server arrived far larger than the " +
           std::to_string(texts[number - 1].size()) +
           " bytes the server listed and did not end. It was not kept and stays on the server; it is tried "
           "again after the other messages at the next Get.";
  };
  auto cutBefore = [&](int number) {
    return "Message " + std::to_string(number) + " on the server, which arrived far larger than the " +
           std::to_string(texts[number - 1].size()) +
           " bytes the server listed and did not end at an earlier Get, stays on the server; it is tried "
           "again "
           "after the other messages at the next Get.";
  };
  ASSERT_TRUE(StartGetNewMail(server));
  for (int get = 1; get <= 4; ++get) {
    SCOPED_TRACE("Get " + std::to_string(get));
    if (get > 1) {
      ClearShown();
      m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return Pane().HasClient() || !Shown().empty(); }));
    }
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(1u, Shown().size()) << server.Report();
    if (get == 3) EXPECT_EQ(cutNow(1) + "\n" + cutBefore(2), Shown()[0]);
    if (get == 4) EXPECT_EQ(cutNow(2) + "\n" + cutBefore(1), Shown()[0]);
  }
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_NE(nullptr, Doc()->GetInbox()->FindMessage("good@example.org"));
}

}  // namespace
