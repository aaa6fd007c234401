// What the reader tells when Get New Messages fails or leaves messages on
// the server, against scripted POP3 servers on the loopback interface.

#include <algorithm>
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
#include "tests/support/Pop3Maildrop.h"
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
  // Closes the reader and waits until its window is gone.
  void CloseReader() {
    HWND frame = m_pFrame->GetSafeHwnd();
    m_pFrame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(frame); }));
    m_pFrame = nullptr;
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
    ASSERT_NO_FATAL_FAILURE(CloseReader());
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

// A message the server lists that fails in any way holds back none after it.
// The first Get fetches the others, deletes each of them on the server once
// it is filed and only once, and tells why the one that failed stays (the
// job goes on over a new connection after a cut). The second Get tries it
// again after the others, on its one connection, for the server refuses a
// login soon after QUIT; it is kept when it comes whole, and told, by its
// number now, when it fails again.
TEST_F(ReaderFetchTest, AListedMessageThatFailsHoldsBackNoneAfterIt) {
  using testsupport::Pop3Maildrop;
  using Retr = Pop3Maildrop::Retr;
  using Top = Pop3Maildrop::Top;
  auto message = [](const std::string& name, int nLines) {
    std::string text = "From: Jane <jane@example.org>\r\nSubject: " + name + "\r\nMessage-ID: <" + name +
                       "@example.org>\r\n\r\n";
    for (int i = 0; i < nLines; ++i) text += "Line " + std::to_string(i) + " of " + name + ".\r\n";
    return text;
  };
  const std::string first = message("first", 1), second = message("second", 20000),
                    third = message("third", 1);
  const std::string later =
      " It was not kept and stays on the server; it is tried again after the other "
      "messages at the next Get.";
  auto stalled = [&](int number) {
    return "Message " + std::to_string(number) +
           " on the server stopped arriving half-way: the server sent nothing more of it for 60 seconds." +
           later;
  };
  const std::string ranOn = "Message 2 on the server arrived far larger than the " +
                            std::to_string(second.size()) + " bytes the server listed and did not end." +
                            later;
  auto refused = [](const std::string& reply) {
    return "Message 2 on the server could not be fetched: the server answered " + reply +
           ". It stays on the server; it is tried again at the next Get.";
  };
  const std::string headerStalled =
      "The header block of message 2 on the server stopped arriving half-way: the server sent nothing more "
      "of "
      "it for 60 seconds. The message stays on the server; it is tried again at the next Get.";
  struct Case {
    const char* name;
    Retr retr;  // how message 2 fails at the first Get
    Top top;
    std::string told;
    bool wholeAfter;  // how it comes at the second
  };
  const Case cases[] = {
      {"RETR refused", Retr::Refused, Top::Whole, refused("-ERR the message cannot be read now"), true},
      {"TOP and RETR refused", Retr::Refused, Top::Refused, refused("-ERR the message cannot be read now"),
       true},
      {"TOP stalls", Retr::Whole, Top::Stalls, headerStalled, true},
      {"RETR stalls", Retr::Stalls, Top::Whole, stalled(2), true},
      {"RETR stalls twice", Retr::Stalls, Top::Whole, stalled(2), false},
      {"RETR runs on", Retr::RunsOn, Top::Whole, ranOn, true},
  };
  // A bound of 2 MB: a run-on is cut off after some 3 MB.
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 2 << 20; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  SetIni("TestBox", "AfterDownload", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3Maildrop drop({{"uid-1", first}, {"uid-2", second, c.retr, c.top}, {"uid-3", third}});
    drop.RefuseLoginAfterQuit(true);
    // Each Get runs on a clock that stands still but while the server is
    // silent, so that nothing else can time out on a busy machine.
    auto get = [&](const std::function<void()>& start) {
      testsupport::QuietClock quiet(61000);
      drop.SetClock(&quiet);
      drop.NewGet();
      start();
      bool idle = WaitIdle();
      drop.SetClock(nullptr);
      return idle;
    };
    bool cut = c.retr == Retr::Stalls || c.retr == Retr::RunsOn || c.top == Top::Stalls;
    ScriptedServer server;
    server.SetStepTimeout(30000);
    drop.Serve(server, cut ? 3 : 2);
    server.Start();
    ASSERT_TRUE(get([&] { ASSERT_TRUE(StartGetNewMail(server)); }));
    EXPECT_EQ("Getting new mail... Done", StatusText(0));
    EXPECT_EQ(std::vector<std::string>{c.told}, Shown());
    CFolder* inbox = Doc()->GetInbox();
    for (const char* id : {"first@example.org", "third@example.org"})
      EXPECT_NE(nullptr, inbox->FindMessage(id)) << id;
    EXPECT_TRUE(drop.Holds("uid-2"));
    ClearShown();

    if (c.wholeAfter) drop.SetRetr("uid-2", Retr::Whole);
    ASSERT_TRUE(get([&] {
      m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return Pane().HasClient() || !Shown().empty(); }));
    }));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(c.wholeAfter ? "Getting new mail... Done" : "Getting new mail... No new messages",
              StatusText(0));
    EXPECT_EQ(c.wholeAfter ? std::vector<std::string>{} : std::vector<std::string>{stalled(1)}, Shown());
    for (const char* uidl : {"uid-1", "uid-3"}) {
      EXPECT_EQ(1, drop.Count("RETR", uidl)) << uidl << " fetched once";
      EXPECT_EQ(1, drop.Count("DELE", uidl)) << uidl << " deleted once";
    }
    CMailMsg* pSecond = inbox->FindMessage("second@example.org");
    ASSERT_EQ(c.wholeAfter, pSecond != nullptr);
    if (pSecond) {
      ASSERT_TRUE(pSecond->LoadBody());
      EXPECT_EQ(second.substr(second.find("\r\n\r\n") + 4), std::string(pSecond->body.get()));
      pSecond->UnloadBody();
    }
    // Remembered only while it has not come whole.
    EXPECT_EQ(c.wholeAfter, Ini("TestBox", "CutOffMessages") == "<missing>");
    EXPECT_EQ("<missing>", Ini("TestBox", "StoredNotDeleted"));

    ClearShown();
    ASSERT_NO_FATAL_FAILURE(CloseReader());
    std::remove(FolderFile("Inbox").c_str());
    std::remove(DatabaseFile().c_str());
    SetIni("TestBox", "CutOffMessages", nullptr);
  }
}

// Stop pressed while a message arrives and its server has gone silent: the
// Get ends at once, stopped, and the message is put off like one cut off, and
// told. The message filed before it, which the user then deletes, does not
// come back: the next Get deletes it on the server without fetching it,
// fetches the one after, and then the one stopped. Where the window is closed
// instead, nothing was filed: the next Get fetches that message again.
TEST_F(ReaderFetchTest, StopInAStallPutsTheMessageOffAndNothingFiledComesBack) {
  using testsupport::Pop3Maildrop;
  auto message = [](const std::string& name) {
    return "From: Jane <jane@example.org>\r\nSubject: " + name + "\r\nMessage-ID: <" + name +
           "@example.org>\r\n\r\nHi\r\n";
  };
  SetIni("TestBox", "AfterDownload", "0");
  for (bool bStop : {true, false}) {
    SCOPED_TRACE(bStop ? "Stop" : "the window closed");
    Pop3Maildrop drop({{"uid-1", message("first")},
                       {"uid-2", message("second"), Pop3Maildrop::Retr::Stalls},
                       {"uid-3", message("third")}});
    ScriptedServer server;
    server.SetStepTimeout(30000);
    drop.Serve(server, 2);
    server.Start();
    // Where the command is in what the server received; past the end when
    // it did not come.
    auto at = [&](const std::string& command) {
      std::vector<std::string> log = drop.Log();
      return std::find(log.begin(), log.end(), command) - log.begin();
    };
    // One copy of the log: the server adds to it meanwhile.
    auto asked = [&](const std::string& command) {
      std::vector<std::string> log = drop.Log();
      return std::find(log.begin(), log.end(), command) != log.end();
    };
    ASSERT_TRUE(StartGetNewMail(server));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return asked("1 RETR uid-2"); }));
    if (bStop) {
      m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_STOP);
      ASSERT_TRUE(WaitIdle());
      EXPECT_EQ("Getting mail... Stopped", StatusText(0));
      EXPECT_EQ(
          std::vector<std::string>{"Message 2 on the server was not kept: its fetch was stopped. It stays "
                                   "on the server; it is tried again after the other messages at the next "
                                   "Get."},
          Shown());
      ClearShown();
      SelectFolder("Inbox");
      int row = List().FindRow(Doc()->GetInbox()->FindMessage("first@example.org"));
      ASSERT_GE(row, 0);
      List().ClearSelection();
      List().SelectRow(row, TRUE);
      m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_DELETE_LOCAL);
      ASSERT_EQ(nullptr, Doc()->GetInbox()->FindMessage("first@example.org"));
    } else {
      HWND frame = m_pFrame->GetSafeHwnd();
      m_pFrame->SendMessage(WM_CLOSE);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(frame); }));
      ASSERT_NE(nullptr, OpenReader());
    }

    drop.SetRetr("uid-2", Pop3Maildrop::Retr::Whole);
    m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Pane().HasClient() || !Shown().empty(); }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ("Getting new mail... Done", StatusText(0));
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    CFolder* inbox = Doc()->GetInbox();
    EXPECT_EQ(!bStop, inbox->FindMessage("first@example.org") != nullptr)
        << (bStop ? "deleted by the user, it came back" : "never filed, it was lost");
    for (const char* id : {"second@example.org", "third@example.org"})
      EXPECT_NE(nullptr, inbox->FindMessage(id)) << id;
    EXPECT_EQ(bStop ? 1 : 2, drop.Count("RETR", "uid-1")) << "fetched again only when it was never filed";
    EXPECT_EQ(1, drop.Count("DELE", "uid-1"));
    if (bStop) {
      EXPECT_LT(at("2 RETR uid-3"), at("2 RETR uid-2")) << "the one stopped comes after the others";
    }

    ClearShown();
    ASSERT_NO_FATAL_FAILURE(CloseReader());
    std::remove(FolderFile("Inbox").c_str());
    std::remove(FolderFile("Trash").c_str());
    std::remove(DatabaseFile().c_str());
    SetIni("TestBox", "CutOffMessages", nullptr);
    SetIni("TestBox", "StoredNotDeleted", nullptr);
  }
}

// Two messages that never end, and a good one: the first Get cuts off both
// and fetches the good one. Each later Get tries them again, the longest
// waiting first; one cut off again goes behind the other, which waits for
// the next Get: they take turns, and a Get waits on one of them at most.
TEST_F(ReaderFetchTest, MessagesCutOffTakeTurnsAtTheirRetries) {
  using testsupport::Pop3Maildrop;
  auto message = [](const std::string& name) {
    return "From: Jane <jane@example.org>\r\nSubject: " + name + "\r\nMessage-ID: <" + name +
           "@example.org>\r\n\r\nHi\r\n";
  };
  const std::vector<std::string> texts = {message("a"), message("b"), message("good")};
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 1 << 20; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  SetIni("TestBox", "AfterDownload", "0");
  Pop3Maildrop drop({{"uid-a", texts[0], Pop3Maildrop::Retr::RunsOn},
                     {"uid-b", texts[1], Pop3Maildrop::Retr::RunsOn},
                     {"uid-good", texts[2]}});
  ScriptedServer server;
  server.SetStepTimeout(30000);
  drop.Serve(server, 3 + 1 + 1);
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
  for (int get = 1; get <= 3; ++get) {
    SCOPED_TRACE("Get " + std::to_string(get));
    if (get > 1) {
      ClearShown();
      m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return Pane().HasClient() || !Shown().empty(); }));
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(get == 1 ? "Getting new mail... Done" : "Getting new mail... No new messages", StatusText(0));
    ASSERT_EQ(1u, Shown().size()) << server.Report();
    const std::string told[] = {cutNow(1) + "\n" + cutNow(2), cutNow(1) + "\n" + cutBefore(2),
                                cutNow(2) + "\n" + cutBefore(1)};
    EXPECT_EQ(told[get - 1], Shown()[0]);
  }
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_NE(nullptr, Doc()->GetInbox()->FindMessage("good@example.org"));
}

// A message whose header block does not come holds back none after it. A
// server without UIDL whose TOP stalls for message after message: the
// message after them arrives at the first Get where the job's connections
// allow, at the next otherwise, with those that stalled; a Get that ends
// before it came to a message counts it among those that stay. A server
// that refuses TOP: every message arrives at the first Get.
TEST_F(ReaderFetchTest, MessagesWhoseHeaderBlockDoesNotComeHoldBackNone) {
  using testsupport::Pop3Maildrop;
  auto message = [](const std::string& name) {
    return "From: Jane <jane@example.org>\r\nSubject: " + name + "\r\nMessage-ID: <" + name +
           "@example.org>\r\n\r\nHi\r\n";
  };
  struct Case {
    const char* name;
    int nOdd;  // messages before the good one whose TOP fails so
    Pop3Maildrop::Top top;
    bool bUidl;
    int nConnections;  // of the first Get
    bool goodFirst;    // the good message arrives at the first Get
    const char* status;
    const char* boxEnd;  // the last line of the first Get's box; empty: no box
  };
  const Case cases[] = {
      {"8 header blocks stall, no UIDL", 8, Pop3Maildrop::Top::Stalls, false, 9, true,
       "Getting new mail... Done", "4 more messages stay on the server."},
      {"9 header blocks stall, no UIDL", 9, Pop3Maildrop::Top::Stalls, false, 9, false,
       "Getting new mail... Failed", "6 more messages stay on the server."},
      {"TOP refused, UIDL", 3, Pop3Maildrop::Top::Refused, true, 1, true, "Getting new mail... Done", ""},
      {"TOP refused, no UIDL", 3, Pop3Maildrop::Top::Refused, false, 1, true, "Getting new mail... Done", ""},
  };
  SetIni("TestBox", "AfterDownload", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pop3Maildrop::Message> msgs;
    std::vector<std::string> names;
    for (int i = 1; i <= c.nOdd; ++i) names.push_back("odd" + std::to_string(i));
    names.push_back("good");
    for (const std::string& name : names)
      msgs.push_back({"uid-" + name, message(name), Pop3Maildrop::Retr::Whole,
                      name == "good" ? Pop3Maildrop::Top::Whole : c.top});
    Pop3Maildrop drop(msgs, c.bUidl);
    ScriptedServer server;
    server.SetStepTimeout(30000);
    drop.Serve(server, c.nConnections + 1);
    server.Start();
    auto get = [&](const std::function<void()>& start) {
      testsupport::QuietClock quiet(61000);
      drop.SetClock(&quiet);
      start();
      bool idle = WaitIdle();
      drop.SetClock(nullptr);
      return idle;
    };
    ASSERT_TRUE(get([&] { ASSERT_TRUE(StartGetNewMail(server)); }));
    EXPECT_EQ(c.status, StatusText(0));
    if (*c.boxEnd) {
      ASSERT_EQ(1u, Shown().size());
      EXPECT_TRUE(Shown()[0].ends_with(std::string("\n") + c.boxEnd)) << Shown()[0];
    } else {
      EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    }
    CFolder* inbox = Doc()->GetInbox();
    EXPECT_EQ(c.goodFirst, inbox->FindMessage("good@example.org") != nullptr);
    ClearShown();

    ASSERT_TRUE(get([&] {
      m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return Pane().HasClient() || !Shown().empty(); }));
    }));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    for (const std::string& name : names) {
      EXPECT_NE(nullptr, inbox->FindMessage((name + "@example.org").c_str())) << name;
      EXPECT_EQ(1, drop.Count("RETR", "uid-" + name)) << name << " fetched once";
      EXPECT_FALSE(drop.Holds("uid-" + name)) << name;
    }
    EXPECT_EQ(static_cast<size_t>(c.nOdd + 1), IdsOf("Inbox").size());
    EXPECT_EQ("<missing>", Ini("TestBox", "CutOffMessages"));

    ASSERT_NO_FATAL_FAILURE(CloseReader());
    std::remove(FolderFile("Inbox").c_str());
    std::remove(DatabaseFile().c_str());
    SetIni("TestBox", "CutOffMessages", nullptr);
    SetIni("TestBox", "StoredNotDeleted", nullptr);
  }
}

// A message a Get stored in the server folder and never filed (the program
// ended after the server took QUIT, so the server lists it no more) is filed
// at the next Get, not wiped. One filed before, which the user has since
// deleted, does not come back, nor does a record of headers only.
TEST_F(ReaderFetchTest, AMessageStoredAndNeverFiledIsFiledAtTheNextGet) {
  using testsupport::Pop3Maildrop;
  SetIni("TestBox", "AfterDownload", "0");
  CMailMsg* filed = maildoctest::MakeMsg("filed@example.org", "filed");
  filed->filtered = 1;
  filed->filteredTo = "Inbox";
  filed->AddFolderRef("Inbox");
  CMailMsg* headersOnly = maildoctest::MakeMsg("headers@example.org", "headers");
  headersOnly->SetBodyRetrieved(0);
  CMailMsg* left = maildoctest::MakeMsg("left@example.org", "left");
  left->SetBody("Hi\r\n", 4);
  WriteFolder(DatabaseFile(), {left, filed, headersOnly});
  Pop3Maildrop drop({});
  ScriptedServer server;
  drop.Serve(server, 1);
  server.Start();
  ASSERT_TRUE(StartGetNewMail(server));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
  EXPECT_EQ(std::vector<std::string>{"left@example.org"}, IdsOf("Inbox"));
  SelectFolder("Inbox");
  EXPECT_GE(List().FindRow(Doc()->GetInbox()->FindMessage("left@example.org")), 0);
}

// Seven messages too large to fetch: the box names the first four and says
// how many more stay, where a paragraph each ran off the screen.
TEST_F(ReaderFetchTest, TheBoxOfMessagesLeftOnTheServerStaysShort) {
  using testsupport::Pop3Maildrop;
  struct MaxMessage {
    int64_t old = CPop3Client::s_nMaxMessage;
    MaxMessage() { CPop3Client::s_nMaxMessage = 1 << 20; }
    ~MaxMessage() { CPop3Client::s_nMaxMessage = old; }
  } bound;
  std::vector<Pop3Maildrop::Message> msgs;
  for (int i = 1; i <= 7; ++i)
    msgs.push_back({"uid-" + std::to_string(i), "Subject: large\r\nMessage-ID: <" + std::to_string(i) +
                                                    "@example.org>\r\n\r\n" + std::string(3 << 19, 'x') +
                                                    "\r\n"});
  Pop3Maildrop drop(msgs);
  ScriptedServer server;
  drop.Serve(server, 1);
  server.Start();
  ASSERT_TRUE(StartGetNewMail(server));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(server.Finish()) << server.Report();
  std::string expected;
  for (int i = 1; i <= 4; ++i)
    expected += "Message " + std::to_string(i) +
                " on the server is larger than the 1 MB a message may have. It stays on the server.\n";
  EXPECT_EQ(std::vector<std::string>{expected + "3 more messages stay on the server."}, Shown());
}

}  // namespace
