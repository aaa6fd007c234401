// The new-mail notifier against scripted POP3 servers and dovecot on the
// loopback interface. The test sends the minute ticks itself; port 110 is
// mapped to the test's server.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mail/ui/NotifierPage.h"
#include "mail/ui/NotifyWnd.h"
#include "net/Dialer.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"
#include "tests/mail/ui/MailDocTest.h"
#include "tests/net/pop3/DovecotServer.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WindowFixture.h"

using maildoctest::CTestPane;
using testsupport::PortMapGuard;
using testsupport::ScriptedServer;

namespace {

class NotifierTest : public maildoctest::MailDocTest {
 protected:
  void SetUp() override {
    MailDocTest::SetUp();
    // The notifier shows itself in pane 1 of the main status bar.
    app->statusText[1] = "(unset)";
    app->statusBitmap[1] = 9999;
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
    CNetAppHooks hooks;
    // The connection hook always succeeds, so a check goes straight on to its POP3 dialogue;
    // getDialer returns null unless a test has built a dialer.
    hooks.ensureConnected = [] { return TRUE; };
    hooks.getDialer = [this] { return dialer.get(); };
    SetNetAppHooks(hooks);
    // A check needs mailfold.bin; NoFolderTreeMeansNoCheck deletes this file to see that nothing
    // connects.
    WriteStandardTree();
  }
  void TearDown() override {
    // Stopping the notifier first ends its window and any check before the dialer, the base
    // fixture and g_pNetApi are torn down below.
    StopMailNotifier();
    testsupport::PumpFor(20);
    dialer.reset();
    MailDocTest::TearDown();
    delete g_pNetApi;
    g_pNetApi = nullptr;
    // app is not owned by the fixture, so Reset clears what this test left on it before the next
    // test takes it.
    app->Reset();
  }

  // One check's dialogue: greeting, USER, PASS, STAT.
  static void ServeCheck(ScriptedServer& server, const std::string& stat, const std::string& user = "joe",
                         const std::string& password = "secret") {
    // The script of one connection. stat is the whole reply line to STAT, so a test can send
    // malformed or -ERR replies; the defaults match the login the tests' mailbox uses.
    server.SendLine("+OK POP3 ready").Expect("USER " + user).SendLine("+OK");
    server.Expect("PASS " + password).SendLine("+OK");
    server.Expect("STAT ").SendLine(stat);
  }

  // Starts a notifier (whatever [Notifier] Start says) and waits for its
  // first check to end.
  CNotifyWnd* StartAndWait() {
    // Returns null without waiting when no notifier runs after the toggle; callers assert on it.
    ToggleMailNotifier();
    CNotifyWnd* wnd = CNotifyWnd::GetRunning();
    if (wnd) WaitForCheck(wnd);
    return wnd;
  }
  static bool WaitForCheck(CNotifyWnd* wnd) {
    // A check counts as ended once the window holds no check client; false after 20 s of pumping,
    // which callers turn into an assertion failure.
    return testsupport::PumpUntil([wnd] { return wnd->GetCheckClient() == nullptr; }, 20000);
  }
  static void Tick(CNotifyWnd* wnd, int n) {
    // Each WM_TIMER with id 1 is one minute of the notifier's countdown, sent synchronously, so
    // Tick(wnd, 20) passes a 20-minute interval without waiting.
    for (int i = 0; i < n; ++i) wnd->SendMessage(WM_TIMER, 1, 0);
  }

  testsupport::CTestSuiteApp* app = &testsupport::TestApp();
  // Reached through the getDialer hook; null unless TheProviderServerTakesTheProviderLogin builds
  // one.
  std::unique_ptr<CDialer> dialer;
};

TEST_F(NotifierTest, ChecksAtOnceThenEveryIntervalAndAFailureKeepsThePane) {
  ScriptedServer server;
  // STAT gives 5 messages, above the baseline of 3 set below, so the first check shows new mail.
  ServeCheck(server, "+OK 5 2048");
  // The second check: the server refuses the password.
  server.Accept().SendLine("+OK POP3 ready").Expect("USER joe").SendLine("+OK");
  server.Expect("PASS secret").SendLine("-ERR [AUTH] wrong password");
  server.Start();
  // While ports lives, the notifier's connection to port 110 reaches the scripted server.
  PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
  // The baseline: messages the last retrieval left on the server; only a STAT count above it is
  // new mail.
  g_nMsgRetrievedUndeleted = 3;

  CNotifyWnd* wnd = StartAndWait();
  ASSERT_NE(nullptr, wnd);
  EXPECT_EQ(wnd, app->m_pNotifyWnd);
  // No Minutes is set here, and the interval is 20; the tick counts below rely on it.
  EXPECT_EQ(20, wnd->GetInterval());
  EXPECT_EQ(" You have mail", app->statusText[1]);
  EXPECT_EQ(static_cast<UINT>(IDB_NEW_MAIL), app->statusBitmap[1]);
  EXPECT_EQ(1, server.Connections());

  // 19 ticks leave the countdown one minute short; the pump gives any check started too early time
  // to connect before the count is read.
  Tick(wnd, 19);
  testsupport::PumpFor(200);
  EXPECT_EQ(1, server.Connections()) << "no check before the twentieth minute";
  // The twentieth tick ends the interval and starts the second check.
  Tick(wnd, 1);
  ASSERT_TRUE(WaitForCheck(wnd));
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(2, server.Connections());
  EXPECT_EQ(" You have mail", app->statusText[1]) << "a failed check leaves the pane as it was";
  EXPECT_EQ(static_cast<UINT>(IDB_NEW_MAIL), app->statusBitmap[1]);
  EXPECT_TRUE(script->Beeps().empty()) << "Beep is off by default";

  // Stopping empties pane 1 to " " with bitmap 0, unlike the " " and IDB_NO_NEW_MAIL a check shows
  // when nothing is new.
  StopMailNotifier();
  EXPECT_EQ(nullptr, CNotifyWnd::GetRunning());
  EXPECT_EQ(nullptr, app->m_pNotifyWnd);
  EXPECT_EQ(" ", app->statusText[1]);
  EXPECT_EQ(0u, app->statusBitmap[1]);
}

// Traced: 5 over 3 is new, 5 over 5 is not, 2 over 5 is not, and 1 over 0 is new. Beep is on for
// all, so each case showing IDB_NEW_MAIL adds one MB_ICONHAND beep and the others none.
TEST_F(NotifierTest, NewMailIsTheCountAboveTheBaseline) {
  struct Case {
    const char* stat;
    int baseline;
    const char* text;
    UINT bitmap;
  };
  const Case cases[] = {
      {"+OK 5 2048", 3, " You have mail", IDB_NEW_MAIL},
      {"+OK 5 2048", 5, " ", IDB_NO_NEW_MAIL},
      // Messages deleted elsewhere: nothing new until the count passes it.
      {"+OK 2 100", 5, " ", IDB_NO_NEW_MAIL},
      {"+OK 1 100", 0, " You have mail", IDB_NEW_MAIL},
  };
  SetIni("Notifier", "Beep", "1");
  // Each case has its own server, port map and notifier; the StopMailNotifier at its end lets the
  // next StartAndWait start afresh with an immediate check.
  for (const Case& c : cases) {
    ScriptedServer server;
    ServeCheck(server, c.stat);
    server.Start();
    PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
    g_nMsgRetrievedUndeleted = c.baseline;
    // The recorded beeps pile up over the cases; counting from here keeps only this case's.
    size_t beepsBefore = script->Beeps().size();
    CNotifyWnd* wnd = StartAndWait();
    ASSERT_NE(nullptr, wnd);
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(c.text, app->statusText[1]) << c.stat << " over " << c.baseline;
    EXPECT_EQ(c.bitmap, app->statusBitmap[1]) << c.stat << " over " << c.baseline;
    bool bNew = c.bitmap == static_cast<UINT>(IDB_NEW_MAIL);
    std::vector<UINT> beeps(script->Beeps().begin() + static_cast<long>(beepsBefore), script->Beeps().end());
    EXPECT_EQ(bNew ? std::vector<UINT>{MB_ICONHAND} : std::vector<UINT>{}, beeps) << c.stat;
    StopMailNotifier();
  }
}

// The replies lack a count, give a word for it, lack the size, refuse, or give an eleven-digit
// count; each must end as a failed check, not as a number.
TEST_F(NotifierTest, BadStatRepliesAreFailures) {
  for (const char* stat : {"+OK", "+OK five 100", "+OK 5", "-ERR busy", "+OK 99999999999 1"}) {
    ScriptedServer server;
    ServeCheck(server, stat);
    server.Start();
    PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
    // With a baseline of 0 any count taken from these lines would be new
    // mail: the pane keeps what the notifier's start showed.
    g_nMsgRetrievedUndeleted = 0;
    CNotifyWnd* wnd = StartAndWait();
    ASSERT_NE(nullptr, wnd);
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(" ", app->statusText[1]) << stat;
    EXPECT_EQ(static_cast<UINT>(IDB_NO_NEW_MAIL), app->statusBitmap[1]) << stat;
    StopMailNotifier();
  }
  // A failed check after a good one changes nothing.
  ScriptedServer server;
  ServeCheck(server, "+OK 4 10");
  server.Accept();
  ServeCheck(server, "+OK 4");
  server.Start();
  PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
  CNotifyWnd* wnd = StartAndWait();
  ASSERT_NE(nullptr, wnd);
  EXPECT_EQ(" You have mail", app->statusText[1]);
  // Twenty ticks reach the interval of 20 seen in the first test and start the second check.
  Tick(wnd, 20);
  ASSERT_TRUE(WaitForCheck(wnd));
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(" You have mail", app->statusText[1]);
  EXPECT_EQ(static_cast<UINT>(IDB_NEW_MAIL), app->statusBitmap[1]);
}

// Each reply arrives in small pieces, so the client must join a line over several reads before
// answering it.
TEST_F(NotifierTest, RepliesThatComeByteByByte) {
  ScriptedServer server;
  server.Trickle("+OK POP3 server ready\r\n", 1, 2).Expect("USER joe").Trickle("+OK\r\n", 1, 2);
  server.Expect("PASS secret").Trickle("+OK logged in\r\n", 1, 2);
  server.Expect("STAT ").Trickle("+OK 12 34567\r\n", 1, 2);
  server.Start();
  PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
  // 12 on the server against 11 is one message above the baseline, the least that shows new mail.
  g_nMsgRetrievedUndeleted = 11;
  CNotifyWnd* wnd = StartAndWait();
  ASSERT_NE(nullptr, wnd);
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(" You have mail", app->statusText[1]);
  EXPECT_EQ(static_cast<UINT>(IDB_NEW_MAIL), app->statusBitmap[1]);
}

// With RurUZAruzIvadev set, the check logs in with the user and password of the dialer getDialer
// returns, not joe and secret; the space in the password is sent as it stands.
TEST_F(NotifierTest, TheProviderServerTakesTheProviderLogin) {
  SetIni("TestBox", "RurUZAruzIvadev", "1");
  dialer = std::make_unique<CDialer>(nullptr);
  dialer->m_strUser = "subscriber";
  dialer->m_strPassword = "s3cret word";
  ScriptedServer server;
  ServeCheck(server, "+OK 1 10", "subscriber", "s3cret word");
  server.Start();
  PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
  CNotifyWnd* wnd = StartAndWait();
  ASSERT_NE(nullptr, wnd);
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(" You have mail", app->statusText[1]);
}

// Without mailfold.bin the notifier still starts but never connects: the server, given 500 ms a
// step, waits for an accept that does not come, so Finish fails and the pane stays at nothing new.
TEST_F(NotifierTest, NoFolderTreeMeansNoCheck) {
  std::remove((mailDir + "mailfold.bin").c_str());
  ScriptedServer server;
  server.SetStepTimeout(500);
  server.Accept();
  server.Start();
  PortMapGuard ports(std::map<int, int>{{110, server.Port()}});
  ToggleMailNotifier();
  CNotifyWnd* wnd = CNotifyWnd::GetRunning();
  ASSERT_NE(nullptr, wnd);
  testsupport::PumpFor(200);
  EXPECT_FALSE(server.Finish()) << "nothing connected";
  EXPECT_EQ(" ", app->statusText[1]);
  EXPECT_EQ(static_cast<UINT>(IDB_NO_NEW_MAIL), app->statusBitmap[1]);
  EXPECT_FALSE(std::ifstream(mailDir + "mailfold.bin").good()) << "the check makes no folder tree";
}

// Start=0 keeps StartMailNotifier from starting one, but the toggle starts one anyway; Minutes of
// 7 is raised to the least interval, 15.
TEST_F(NotifierTest, StartFollowsTheProfileToggleDoesNot) {
  SetIni("Notifier", "Start", "0");
  SetIni("Notifier", "Minutes", "7");
  StartMailNotifier();
  EXPECT_EQ(nullptr, CNotifyWnd::GetRunning());
  ToggleMailNotifier();
  CNotifyWnd* wnd = CNotifyWnd::GetRunning();
  ASSERT_NE(nullptr, wnd);
  EXPECT_EQ(15, wnd->GetInterval()) << "below the least interval";
  ToggleMailNotifier();
  EXPECT_EQ(nullptr, CNotifyWnd::GetRunning());
  SetIni("Notifier", "Start", "1");
  StartMailNotifier();
  ASSERT_NE(nullptr, CNotifyWnd::GetRunning());
  // SetSettings takes the new interval and beep flag and restarts the countdown at the interval,
  // here 30.
  CNotifyWnd::GetRunning()->SetSettings(30, 1);
  EXPECT_EQ(30, CNotifyWnd::GetRunning()->GetCountdown());
  EXPECT_EQ(1, CNotifyWnd::GetRunning()->GetBeep());
}

// ParseNotifierInterval takes the leading digits and clamps them to 15..1440: "7" and "0" give 15,
// "2000" and the nine-digit run give 1440, "12abc" is 12 raised to 15, "0060" is 60. Text not
// starting with a digit, such as "", " 30" or "-5", gives the default passed in, 45.
TEST(NotifierIntervalTest, TheIntervalText) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"30", 30}, {"7", 15},      {"99999", 1440}, {"2000", 1440}, {"12abc", 15},       {"abc", 45}, {"", 45},
      {"0", 15},  {"1440", 1440}, {"0060", 60},    {" 30", 45},    {"123456789", 1440}, {"-5", 45},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ParseNotifierInterval(c.text, 45)) << '"' << c.text << '"';
}

// The page loads Minutes 7 as 15 and Start as 1 when it is unset; OnOK writes "99999" clamped to
// 1440, hands interval and beep to the running notifier, and leaves it running though Start is
// cleared.
TEST_F(NotifierTest, ThePageWritesTheSettingsAndUpdatesTheRunningNotifier) {
  SetIni("Notifier", "Minutes", "7");
  ToggleMailNotifier();
  ASSERT_NE(nullptr, CNotifyWnd::GetRunning());
  CNotifierPage page;
  EXPECT_EQ(15, page.m_nInterval);
  EXPECT_EQ(1, page.m_bStart);
  page.m_bStart = 0;
  page.m_bBeep = 1;
  page.m_strInterval = "99999";
  page.OnOK();
  EXPECT_EQ("0", Ini("Notifier", "Start"));
  EXPECT_EQ("1440", Ini("Notifier", "Minutes"));
  EXPECT_EQ("1", Ini("Notifier", "Beep"));
  EXPECT_EQ(1440, CNotifyWnd::GetRunning()->GetInterval());
  EXPECT_EQ(1, CNotifyWnd::GetRunning()->GetBeep());
  EXPECT_NE(nullptr, CNotifyWnd::GetRunning()) << "clearing Start does not stop a running notifier";
}

// The controls show the profile, 7 read as 15; after "12abc" is typed, leaving the page accepts it
// and applying writes it clamped to 15, with Beep now 1 and Start still 1.
TEST_F(NotifierTest, ThePageInItsSheet) {
  SetIni("Notifier", "Minutes", "7");
  SetIni("Notifier", "Beep", "0");
  CPropertySheet sheet("Mail Preferences");
  CNotifierPage page;
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  EXPECT_STREQ(page.GetTabText(), "Mail Notification");
  EXPECT_EQ(1u, page.IsDlgButtonChecked(IDC_NOTIFY_START));
  EXPECT_EQ(0u, page.IsDlgButtonChecked(IDC_NOTIFY_BEEP));
  CString text;
  page.GetDlgItemText(IDC_NOTIFY_INTERVAL, text);
  EXPECT_STREQ(text, "15");
  // A picture of the sheet is saved only when the environment variable names a directory; the pump
  // lets the sheet paint first.
  if (const char* shots = std::getenv("WENDARO_SHOTS")) {
    testsupport::PumpFor(50);
    EXPECT_TRUE(AfxSaveWindowImage(sheet.m_hWnd, (std::string(shots) + "/notifier-page.png").c_str()));
  }
  page.SetDlgItemText(IDC_NOTIFY_INTERVAL, "12abc");
  page.CheckDlgButton(IDC_NOTIFY_BEEP, 1);
  ASSERT_TRUE(page.OnKillActive());
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ("15", Ini("Notifier", "Minutes"));
  EXPECT_EQ("1", Ini("Notifier", "Beep"));
  EXPECT_EQ("1", Ini("Notifier", "Start"));
  sheet.DestroyWindow();
}

// Against dovecot: a retrieval sets the baseline to what it left on the
// server, so one message delivered afterwards is new mail.
class NotifierDovecotTest : public NotifierTest {
 protected:
  // Skipped before the base setup when the dovecot binary is not executable, so no notifier or
  // network layer is made.
  void SetUp() override {
    if (access(pop3test::kDovecot, X_OK) != 0)
      GTEST_SKIP() << "dovecot is not installed (scripts/deps installs it)";
    NotifierTest::SetUp();
  }

  // Fetches new mail through the mail reader document.
  void Fetch(int port) {
    SetIni("TestBox", "PopServer", "127.0.0.1");
    WriteTree({{"DB", port}}, {"Inbox", "Outbox", "SentMsg", "Trash"});
    auto doc = Open();
    ASSERT_NE(nullptr, doc);
    CTestPane* pane = CreatePaneWindow(*doc);
    pane->realJobs = true;
    pane->newMailDoc = doc.get();
    ASSERT_TRUE(doc->GetNewMail(pane, TRUE)) << ::testing::PrintToString(Shown());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pane->newMailEnded || pane->newMailFailed; }, 30000));
    EXPECT_FALSE(pane->newMailFailed);
    doc->StopPopSessions();
    doc.reset();
  }

  // Delivers one message into the maildir, as a mail server would.
  static void Deliver(const std::string& dir) {
    // Written under tmp and renamed into new, so dovecot never finds a half-written file; it is
    // given the owner of Maildir so the server can read it, and a failed chown is ignored.
    std::string tmp = dir + "/Maildir/tmp/2000001.M1.delivered";
    std::ofstream(tmp, std::ios::binary) << "From: x@example.org\r\nSubject: late\r\nMessage-ID: "
                                            "<late@example.org>\r\n\r\nNew.\r\n";
    struct stat st {};
    if (stat((dir + "/Maildir").c_str(), &st) == 0) (void)!chown(tmp.c_str(), st.st_uid, st.st_gid);
    std::rename(tmp.c_str(), (dir + "/Maildir/new/2000001.M1.delivered").c_str());
  }

  // The check right after the fetch sees just the baseline; after one delivery, a full interval of
  // ticks runs a check that counts one above it.
  void ExpectNewMailAfterDelivery(pop3test::Dovecot& dovecot, const std::string& dir) {
    PortMapGuard ports(std::map<int, int>{{110, dovecot.Port()}});
    CNotifyWnd* wnd = StartAndWait();
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ(" ", app->statusText[1]) << "nothing new right after the retrieval";
    Deliver(dir);
    Tick(wnd, wnd->GetInterval());
    ASSERT_TRUE(WaitForCheck(wnd));
    EXPECT_EQ(" You have mail", app->statusText[1]) << dovecot.Log();
    EXPECT_EQ(static_cast<UINT>(IDB_NEW_MAIL), app->statusBitmap[1]);
  }
};

// AfterDownload 0 deletes every fetched message, so the server and the baseline both come to 0 and
// the delivered message is one above.
TEST_F(NotifierDovecotTest, AfterAFetchThatDeletedEverything) {
  testsupport::TempDir serverDir;
  pop3test::Dovecot dovecot(serverDir.Path(), 3);
  ASSERT_TRUE(dovecot.Up()) << dovecot.Log();
  SetIni("TestBox", "AfterDownload", "0");
  Fetch(dovecot.Port());
  ASSERT_EQ(0, dovecot.OnServer());
  EXPECT_EQ(0, g_nMsgRetrievedUndeleted);
  ExpectNewMailAfterDelivery(dovecot, serverDir.Path());
}

// The profile's baseline of 3 would hide one delivered message, since 1 is not above 3; the fetch
// finds the server empty and lowers it to 0.
TEST_F(NotifierDovecotTest, AfterAFetchThatFoundTheServerEmptiedElsewhere) {
  testsupport::TempDir serverDir;
  pop3test::Dovecot dovecot(serverDir.Path(), 0);
  ASSERT_TRUE(dovecot.Up()) << dovecot.Log();
  // An earlier retrieval left three messages; another program took them.
  SetIni("Notifier", "MsgRetrievedUndeleted", "3");
  Fetch(dovecot.Port());
  EXPECT_EQ(0, g_nMsgRetrievedUndeleted);
  EXPECT_EQ("0", Ini("Notifier", "MsgRetrievedUndeleted")) << "the document keeps the client's value";
  ExpectNewMailAfterDelivery(dovecot, serverDir.Path());
}

}  // namespace
