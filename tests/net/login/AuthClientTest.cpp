/*
 * Tests the check tag and log-time helpers directly, then runs whole logins through the LoginTest
 * fixture. Each test shapes an AccountServerConfig, and RunLogin runs the exchange against the
 * scripted account server. The checks then read what the server received, the reports posted to
 * the owner window, the status and provider texts the app recorded, the globals and profile keys
 * learned, and any message boxes shown. Fixed clocks set with AfxSetTimeSource and
 * AfxSetTickCountSource make record ages and timeouts exact. Loops that run several logins reset
 * the client before its owner window and stop the server between cases.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/AuthClient.h"
#include "net/AuthText.h"
#include "net/NetApi.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "tests/net/login/LoginTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

using logintest::LoginTest;
using logintest::LogLine;
using logintest::LogTime;
using testsupport::AccountServerConfig;
using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// 13:05:22 on 5 February 1998 (as a fixed "now" for ages).
constexpr time_t kNow = 886683922;

// Returns the elements from index nFrom on, or an empty vector when nFrom is at or past the end.
// For example, five elements with nFrom 2 give the last three.
std::vector<std::string> Tail(const std::vector<std::string>& v, size_t nFrom) {
  return nFrom < v.size() ? std::vector<std::string>(v.begin() + static_cast<long>(nFrom), v.end())
                          : std::vector<std::string>();
}

TEST(CheckTagTest, IsTheCcittCheckOverSevenBitsWithFourUpperCaseDigits) {
  EXPECT_STREQ(ComputeCheckTag("123456789"), "29B1");
  // With no input the tag is FFFF.
  EXPECT_STREQ(ComputeCheckTag(""), "FFFF");
  // The eighth bit of a character does not enter the check.
  EXPECT_STREQ(ComputeCheckTag("\xB1\xB2\xB3"), ComputeCheckTag("123"));
  char buf[6];
  // MakeCheckTag returns the number of characters written. A size of 5 holds all four digits plus
  // the terminator; a size of 3 keeps only the leading two digits.
  EXPECT_EQ(MakeCheckTag("123456789", buf, 5), 4);
  EXPECT_STREQ(buf, "29B1");
  EXPECT_EQ(MakeCheckTag("123456789", buf, 3), 2);
  EXPECT_STREQ(buf, "29");
}

TEST(ParseLogTimeTest, ReadsTheFixedColumnsAsLocalTime) {
  time_t t = 0;
  // The fields are hour, minute and second, then day, a three-letter month and the year, each in a
  // fixed column.
  ASSERT_TRUE(ParseLogTime(t, "13:05:22 05 Feb 1998"));
  EXPECT_EQ(t, CTime(1998, 2, 5, 13, 5, 22).GetTime());
  // Any character may stand between the columns.
  ASSERT_TRUE(ParseLogTime(t, "07-00-01/31/Dec/1999"));
  EXPECT_EQ(t, CTime(1999, 12, 31, 7, 0, 1).GetTime());
  // Checks that a failed parse leaves the output value untouched.
  time_t kept = 42;
  EXPECT_FALSE(ParseLogTime(kept, "13:05:22 05 feb 1998")) << "month names are case-sensitive";
  // A string too short for all the columns is refused.
  EXPECT_FALSE(ParseLogTime(kept, "13:05"));
  EXPECT_EQ(kept, 42);
}

// The whole road: a notice before the login, the servers, an access point,
// a dial log of two records and the message of the day.
TEST_F(LoginTest, TranscriptFromGreetingToQuit) {
  // A fixed "now" makes the record ages exact: the two records are 120 and 30 seconds old.
  AfxSetTimeSource([] { return kNow; });
  // The first record ends with CR LF and the second with LF alone, so both line ends are
  // exercised.
  ASSERT_TRUE(WriteFileBytes(DialLogPath(),
                             LogLine(1, LogTime(kNow - 120), "modem", "CONNECT 28800", "0", "x") + "\r\n" +
                                 LogLine(2, LogTime(kNow - 30), "ppp", "no carrier", "1", "") + "\n"));
  // The phone number is stored so that the POPTag derived from it can be checked below.
  WritePrivateProfileString("SLIP Driver", "Telno", "555-0100", g_ProfileFile);
  AccountServerConfig config;
  config.clientNotice = "notice";
  config.files["notice"] = "New access numbers are online.";
  // The line that starts with a dot comes back with the dot doubled, and the text ends with a lone
  // "." line.
  config.files["motd"] = "Welcome back.\n.dotted line";
  config.accessPoint = "AB-CD";
  config.smtpServer = "mail.tarvix.test";
  config.smtpPort = 2525;
  config.fullName = "John Q. Doe";
  RunLogin(config);

  EXPECT_EQ(Reports(), "DONE");
  std::string golden = ReadFileBytes(FixturePath("login/transcript.txt"));
  ASSERT_FALSE(golden.empty());
  // The bytes the server received must equal the fixture's bytes exactly.
  EXPECT_EQ(Printable(server->Received()), Printable(golden));
  std::vector<std::string> transcript = server->Transcript();
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript.front(), "S: +OK Tarvix account service ready");
  EXPECT_EQ(transcript.back(), "S: +OK Goodbye");

  // What was learned.
  EXPECT_EQ(dialer->m_strFullName, "John Q. Doe");
  EXPECT_EQ(dialer->m_strHostName, "dialup-17.tarvix.net");
  EXPECT_EQ(g_SmtpHost, "mail.tarvix.test");
  EXPECT_EQ(g_SmtpPort, 2525);
  EXPECT_EQ(g_NntpHost, "news.tarvix.test");
  EXPECT_EQ(g_NntpPort, 119);
  EXPECT_EQ(g_PopHost, "pop.tarvix.test");
  EXPECT_EQ(g_PopPort, 110);
  EXPECT_EQ(g_HomePage, "http://home.tarvix.test/");
  EXPECT_EQ(g_MailDomain, "tarvix.test");
  EXPECT_EQ(Profile("Winsock", "hostname"), "dialup-17.tarvix.net");
  // The hyphen in the access point "AB-CD" is stored as a space.
  EXPECT_EQ(Profile("SLIP Driver", "POPName"), "AB CD");
  std::string tag1 = ComputeCheckTag("555-0100");
  // POPTag is the check tag of the phone number. A section named after that tag holds the check
  // tag of the tag plus the access point name, followed by the name.
  EXPECT_EQ(Profile("SLIP Driver", "POPTag"), tag1);
  EXPECT_EQ(Profile("POPTag", tag1.c_str()),
            std::string(ComputeCheckTag((tag1 + "AB CD").c_str())) + "AB CD");
  EXPECT_EQ(Profile("StartSearch", "HomePage"), "http://home.tarvix.test/");
  EXPECT_EQ(app.homePages, std::vector<std::string>{"http://home.tarvix.test/"});
  // The socket library's lookups retry the account host and the servers.
  CStringArray& retry = g_pNetApi->m_hostRetryList;
  // The first entry is the account host and the last one is the POP host.
  ASSERT_EQ(retry.GetSize(), 4);
  EXPECT_EQ(retry[0], "127.0.0.1");
  EXPECT_EQ(retry[3], "pop.tarvix.test");

  // The notice, the message of the day, the status line; the log is gone.
  ASSERT_EQ(app.providerTexts.size(), 2u);
  EXPECT_EQ(app.providerTexts[0].first, "Message from Tarvix...");
  EXPECT_EQ(app.providerTexts[0].second, "New access numbers are online.\r\n.\r\n");
  EXPECT_EQ(app.providerTexts[1].second, "Welcome back.\r\n..dotted line\r\n.\r\n");
  // The status line carrying the access point name is set twice.
  EXPECT_EQ(app.statusTexts, (std::vector<std::string>{"Starting Session...", "Connected to Tarvix, AB CD",
                                                       "Connected to Tarvix, AB CD"}));
  // The dial log is deleted once it has been uploaded.
  EXPECT_FALSE(AfxFileExists(DialLogPath().c_str()));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(app.exitNow + app.expired + app.destroyed, 0);
  EXPECT_EQ(app.activated, 0) << "no dial-up through RAS here";
}

TEST_F(LoginTest, ShortClientIdReplyGoesStraightToUserAndUnknownAccessPointWritesNothing) {
  AccountServerConfig config;
  config.accessPoint = "UnKnown";
  RunLogin(config);
  EXPECT_EQ(Reports(), "DONE");
  // No client notice is configured, so CLID leads straight to USER. No LOGD appears because no
  // dial log was written, and FILE motd is still asked for even though it is refused.
  std::vector<std::string> expected = {"VERS 4.0 1", "CLID 6", "USER jdoe", "PASS secret",
                                       "HOST",       "SMTP",   "NNTP",      "POPD",
                                       "HPAGE",      "DOMN",   "FILE motd", "QUIT"};
  EXPECT_EQ(Commands(), expected);
  // For an unrecognised access point, neither key is written.
  EXPECT_EQ(Profile("SLIP Driver", "POPName"), "<missing>");
  EXPECT_EQ(Profile("SLIP Driver", "POPTag"), "<missing>");
  // Without a known access point, the status line has no name after it.
  EXPECT_EQ(app.statusTexts.back(), "Connected to Tarvix");
  EXPECT_TRUE(app.providerTexts.empty()) << "a refused FILE motd shows nothing";
}

// Dial log ----------------------------------------------------------------------

struct DialLogCase {
  // The name labels the case in failure output through SCOPED_TRACE.
  const char* name;
  std::vector<std::string> lines;  // each with its line end
  std::vector<std::string> logd;   // the LOGD commands expected
};

TEST_F(LoginTest, DialLogUploadsAsLogdLines) {
  AfxSetTimeSource([] { return kNow; });
  const std::string a1 = LogTime(kNow - 50), a2 = LogTime(kNow - 40), a3 = LogTime(kNow - 30),
                    b = LogTime(kNow - 5);
  // Expected behaviour per case. Identical records close together are sent once, then once more as
  // a single line with minus the repeat count and the last repeat's age. An empty key is sent as
  // "unknown". Spaces in the text become hyphens. A badly sealed record gets code 4. A last line
  // without LF is dropped. Records 100 seconds apart are both sent. The key is cut to 9
  // characters, the text to 39, and the three-digit code becomes 4. An empty log sends nothing.
  std::vector<DialLogCase> cases = {
      {"three repeats then another record",
       {LogLine(1, a1, "modem", "busy", "2", "") + "\n", LogLine(2, a2, "modem", "busy", "2", "") + "\n",
        LogLine(3, a3, "modem", "busy", "2", "") + "\n", LogLine(4, b, "ppp", "up", "0", "") + "\n"},
       {"LOGD modem 2 50 busy", "LOGD modem -2 30 busy", "LOGD ppp 0 5 up"}},
      {"repeats at the end of the log",
       {LogLine(1, a1, "", "no carrier", "3", "") + "\r\n",
        LogLine(2, a3, "", "no carrier", "3", "") + "\r\n"},
       {"LOGD unknown 3 50 no-carrier", "LOGD unknown -1 30 no-carrier"}},
      {"a broken seal gives code 4; a last line without LF is not sent",
       {LogLine(1, a1, "modem", "ok", "0", "") + "\n", a2 + ",modem,ok,0,,0000\n",
        LogLine(3, a3, "ppp", "never sent", "0", "")},
       {"LOGD modem 0 50 ok", "LOGD modem 4 40 ok"}},
      {"the same record a minute later is sent again",
       {LogLine(1, LogTime(kNow - 200), "modem", "busy", "2", "") + "\n",
        LogLine(2, LogTime(kNow - 100), "modem", "busy", "2", "") + "\n"},
       {"LOGD modem 2 200 busy", "LOGD modem 2 100 busy"}},
      {"fields are cut to their widths",
       {LogLine(1, a1, "keyistoolong", std::string(45, 't'), "123", "") + "\n"},
       {"LOGD keyistool 4 50 " + std::string(39, 't')}},
      {"an empty log", {}, {}},
  };
  // Each case writes the log afresh and runs a full login, then tears everything down so the next
  // case starts a new exchange.
  for (const DialLogCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    for (const std::string& line : c.lines) log += line;
    ASSERT_TRUE(WriteFileBytes(DialLogPath(), log));
    RunLogin({});
    EXPECT_EQ(Reports(), "DONE");
    std::vector<std::string> commands = Commands();
    std::vector<std::string> logd;
    for (const std::string& cmd : commands) {
      if (cmd.rfind("LOGD", 0) == 0) logd.push_back(cmd);
    }
    EXPECT_EQ(logd, c.logd);
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2], "FILE motd");
    // The LOGD lines sit between DOMN and FILE motd, with QUIT last. With two LOGD lines, DOMN is
    // at index size-5.
    EXPECT_EQ(commands[commands.size() - 3 - c.logd.size()], "DOMN");
    EXPECT_FALSE(AfxFileExists(DialLogPath().c_str())) << "the log is deleted once sent";
    client.reset();
    owner.reset();
    server->Stop();
    server.reset();
  }
}

TEST_F(LoginTest, DialLogUploadStopsAfterFortySeconds) {
  AfxSetTimeSource([] { return kNow; });
  // The clock moves 25 seconds with every LOGD line the service has taken.
  AfxSetTickCountSource([this] {
    int sent = 0;
    if (server) {
      for (const std::string& cmd : server->Commands()) sent += cmd.rfind("LOGD", 0) == 0;
    }
    return static_cast<DWORD>(1000 + 25000 * sent);
  });
  std::string log;
  // Five records one minute apart with different keys and texts, so no two of them merge.
  for (int i = 1; i <= 5; ++i) {
    log += LogLine(i, LogTime(kNow - 60 * (10 - i)), "k" + std::to_string(i), "text " + std::to_string(i),
                   "0", "") +
           "\n";
  }
  ASSERT_TRUE(WriteFileBytes(DialLogPath(), log));
  RunLogin({});
  EXPECT_EQ(Reports(), "DONE");
  std::vector<std::string> commands = Commands();
  // After the second LOGD, 50 seconds have passed since the start. The client then sends one
  // closing line with code 5 and age 0, reusing the last key and text, and skips records 3 to 5.
  // The ages come from kNow - 60*(10-i): 540 and 480.
  std::vector<std::string> expected = {
      "DOMN", "LOGD k1 0 540 text-1", "LOGD k2 0 480 text-2", "LOGD k2 5 0 text-2", "FILE motd", "QUIT"};
  // The nine commands from VERS to HPAGE come first, so the tail starts at DOMN.
  EXPECT_EQ(Tail(commands, 9), expected);
  EXPECT_FALSE(AfxFileExists(DialLogPath().c_str())) << "the rest of the log is given up";
}

TEST_F(LoginTest, RefusedLogdLineKeepsTheLog) {
  AfxSetTimeSource([] { return kNow; });
  std::string log = LogLine(1, LogTime(kNow - 10), "modem", "ok", "0", "") + "\n";
  ASSERT_TRUE(WriteFileBytes(DialLogPath(), log));
  AccountServerConfig config;
  // Only the LOGD reply is overridden; every other step answers normally.
  config.replies["LOGD"] = "-ERR Log not accepted";
  RunLogin(config);
  EXPECT_EQ(Reports(), "FAILED");
  EXPECT_EQ(app.statusTexts.back(), " Log not accepted") << "the text from the reply's fifth character";
  // After the refusal, the log file remains byte for byte as written.
  EXPECT_EQ(ReadFileBytes(DialLogPath()), log);
}

// Refusals and notices ------------------------------------------------------------

TEST_F(LoginTest, RefusedPasswordShowsTheTextAsPlainTextQuitsAndAsksToExit) {
  AccountServerConfig config;
  config.password = "other";
  config.badPasswordText = "<b>Wrong</b> password &amp; <a href=x>retry</a>";
  RunLogin(config);
  EXPECT_EQ(Reports(), "DONE");
  EXPECT_EQ(app.exitNow, 1);
  ASSERT_EQ(script->Shown().size(), 1u);
  // The text is taken from the fifth character of the reply on and ends with CR LF; the markup is
  // shown unchanged.
  EXPECT_EQ(script->Shown()[0].strText, " <b>Wrong</b> password &amp; <a href=x>retry</a>\r\n");
  // The low four bits of the box type select its buttons, and only OK is offered.
  EXPECT_EQ(script->Shown()[0].nType & 0xF, static_cast<UINT>(MB_OK));
  std::vector<std::string> commands = Commands();
  ASSERT_GE(commands.size(), 2u);
  // PASS is the last command before QUIT, so nothing is asked after the refusal.
  EXPECT_EQ(commands[commands.size() - 2], "PASS secret");
  EXPECT_EQ(commands.back(), "QUIT");
  EXPECT_EQ(dialer->m_strHostName, "") << "nothing is learned";
  // g_SmtpHost keeps the value it was configured with before the login.
  EXPECT_EQ(g_SmtpHost, "smtp.configured");
}

// Nothing was learned after a refused password: answering its box leaves
// the status line as it was (the exit that follows says what happens).
TEST_F(LoginTest, ARefusedPasswordLeavesTheStatusLineAlone) {
  AccountServerConfig config;
  config.password = "other";
  size_t nStatusTexts = 0;
  // The callback records the number of status texts while the box is up, so anything added after
  // the box is answered would show up as a difference.
  script->OnShow([&](const CShownMessageBox&) { nStatusTexts = app.statusTexts.size(); });
  RunLogin(config);
  EXPECT_EQ(Reports(), "DONE");
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(app.statusTexts.size(), nStatusTexts);
}

// The owner ends the client while its box about the refused password is up
// (the program disconnected meanwhile): once the box is answered, the
// client sends no QUIT, changes no status text and reports nothing.
TEST_F(LoginTest, AClientEndedWhileItsBoxIsUpSaysNothingMore) {
  // The setup is done by hand instead of through RunLogin so that the box callback can delete the
  // client.
  AccountServerConfig config;
  config.password = "other";
  server = std::make_unique<testsupport::AccountServer>(config);
  ASSERT_TRUE(server->Listening());
  server->Start();
  // The guard routes kAuthPort to the port the server actually listens on.
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{kAuthPort, server->Port()}});
  owner = std::make_unique<logintest::OwnerWnd>();
  client = std::make_unique<AuthClient>(owner.get());
  size_t nStatusTexts = 0;
  script->OnShow([&](const CShownMessageBox&) {
    nStatusTexts = app.statusTexts.size();
    // The client is destroyed from inside the box callback, while its box is still being shown.
    client.reset();
  });
  ASSERT_TRUE(client->Connect());
  // Its socket closes once the deletion has come.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return server->ConnectionsDone() == 1; }));
  // The client is gone: a report of its would be in the queue by now, and
  // is handled before a message posted after it.
  const UINT kMarker = WM_APP + 0x3F0;
  ASSERT_TRUE(::PostMessage(owner->m_hWnd, kMarker, 0, 0));
  MSG msg;
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return !::PeekMessage(&msg, owner->m_hWnd, kMarker, kMarker, PM_NOREMOVE); }));
  EXPECT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(Commands().back(), "PASS secret");
  EXPECT_EQ(app.statusTexts.size(), nStatusTexts);
  EXPECT_EQ(Reports(), "");
}

TEST_F(LoginTest, ExpiredAccountShowsTheNoticeAndRecordsTheTime) {
  // A fixed tick makes the recorded expiry tick comparable.
  AfxSetTickCountSource([] { return static_cast<DWORD>(123456); });
  AccountServerConfig config;
  config.expired = true;
  config.expiredNotice = "Please renew your <i>account</i>.";
  RunLogin(config);
  EXPECT_EQ(Reports(), "DONE");
  EXPECT_EQ(app.expired, 1);
  EXPECT_EQ(app.expiredTick, 123456u);
  EXPECT_EQ(app.exitNow, 0);
  EXPECT_EQ(dialer->m_strFullName, "CreditCardExpired: John Doe\r");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please renew your <i>account</i>.\r\n"});
  // The client quits straight after PASS; none of the server queries follow.
  EXPECT_EQ(Tail(Commands(), 2), (std::vector<std::string>{"USER jdoe", "PASS secret", "QUIT"}));
}

TEST_F(LoginTest, PasswordNoticeIsShownAndTheLoginGoesOn) {
  AccountServerConfig config;
  config.passwordNotice = "Maintenance tonight.";
  // Each reply arrives in 7-byte pieces, so the multi-line notice spans several reads.
  config.pieceSize = 7;
  RunLogin(config);
  EXPECT_EQ(Reports(), "DONE");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Maintenance tonight.\r\n.\r\n"})
      << "a multi-line reply in pieces is handled once";
  // HOST directly follows USER and PASS, so the notice added no command.
  EXPECT_EQ(Commands()[4], "HOST");
}

TEST_F(LoginTest, RefusedClientFetchesTheNamedNoticeAndEndsTheProgram) {
  AccountServerConfig config;
  config.refusedClientFile = "upgrade";
  config.files["upgrade"] = "Please install the new version.";
  RunLogin(config);
  EXPECT_EQ(app.destroyed, 1);
  EXPECT_EQ(Reports(), "");
  // The refused CLID names the file "upgrade". The client fetches it and goes no further: there is
  // no USER and no report.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"VERS 4.0 1", "CLID 6", "FILE upgrade"}));
  ASSERT_EQ(app.providerTexts.size(), 1u);
  EXPECT_EQ(app.providerTexts[0].second, "Please install the new version.\r\n.\r\n");
}

TEST_F(LoginTest, RefusedStepsEndTheExchange) {
  struct Case {
    const char* word;
    const char* reply;
    const char* report;
    const char* status;  // last status text, "" for none
  };
  // Only the first line of a multi-line refusal is shown. A refused USER leaves the earlier status
  // text in place. A bare "-ERR" after DOMN leaves no status text at all. A refused FILE still
  // ends in DONE.
  const Case cases[] = {
      {"GREETING", "-ERR Service closed", "FAILED", " Service closed"},
      {"VERS", "-ERR Version too old\r\nmore", "FAILED", " Version too old"},
      {"USER", "-ERR No such user", "FAILED", "Starting Session..."},
      {"HOST", "-ERR Host lookup failed", "FAILED", " Host lookup failed"},
      {"DOMN", "-ERR", "FAILED", ""},
      {"QUIT", "-ERR Not now", "FAILED", " Not now"},
      {"FILE", "-ERR No message today", "DONE", "Connected to Tarvix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // app is reset so that statusTexts holds only this case's texts.
    app = {};
    AccountServerConfig config;
    config.replies[c.word] = c.reply;
    RunLogin(config);
    EXPECT_EQ(Reports(), c.report);
    EXPECT_EQ(app.statusTexts.empty() ? "" : app.statusTexts.back(), c.status);
    client.reset();
    owner.reset();
    server->Stop();
    server.reset();
  }
}

// Only the service's own refusal ends the program; garbage where a refusal
// would stand is a protocol error with a message, and the program goes on.
TEST_F(LoginTest, GarbageInPlaceOfARefusalIsAProtocolError) {
  struct Case {
    const char* word;
    std::string reply;
  };
  // Each reply differs from a well-formed refusal: no space after -ERR, a NUL inside, a second
  // line, or bytes in front of -ERR. The CLID reply is simply not a reply at all.
  const Case cases[] = {
      {"PASS", std::string("\x01\x02\xff\xfe binary", 11)},
      {"PASS", "-ERRwrong"},
      {"PASS", std::string("-ERR bad\0password", 17)},
      {"PASS", "-ERR first\r\n-ERR second"},
      {"PASS", "\x1b[2J-ERR"},
      {"CLID", "garbage\x07"},
  };
  for (const Case& c : cases) {
    // Printable makes the reply readable in the trace.
    SCOPED_TRACE(Printable(c.reply));
    app = {};
    script->Clear();
    AccountServerConfig config;
    config.replies[c.word] = c.reply;
    RunLogin(config);
    EXPECT_EQ(Reports(), "FAILED");
    EXPECT_EQ(app.exitNow + app.destroyed, 0);
    EXPECT_TRUE(Messages().empty());
    ASSERT_FALSE(app.statusTexts.empty());
    EXPECT_EQ(app.statusTexts.back(),
              "The Tarvix account service sent a reply that Wendaro does not understand. Wendaro uses the "
              "servers it knew before.");
    client.reset();
    owner.reset();
    server->Stop();
    server.reset();
  }
}

// What the service says is shown cut to a sane length, without control
// characters.
TEST_F(LoginTest, ServerTextsAreShownCleanAndCut) {
  AccountServerConfig config;
  config.password = "other";
  config.badPasswordText = std::string(5000, 'w') + "\t!";
  RunLogin(config);
  EXPECT_EQ(app.exitNow, 1);
  // The box text is cut to 4000 characters (a space and 3999 w's) with "..." added, so the tab and
  // the '!' past the cut never show.
  EXPECT_EQ(Messages(), std::vector<std::string>{" " + std::string(3999, 'w') + "..."});
  client.reset();
  owner.reset();
  server->Stop();
  app = {};
  AccountServerConfig refused;
  refused.replies["HOST"] = "-ERR \x1b[31mred\x1b[0m " + std::string(300, 'r');
  RunLogin(refused);
  EXPECT_EQ(Reports(), "FAILED");
  ASSERT_FALSE(app.statusTexts.empty());
  // The escape character is removed but the rest of its sequence stays. The 12 characters up to
  // the r's plus 188 r's make 200, and then "..." follows.
  EXPECT_EQ(app.statusTexts.back(), " [31mred[0m " + std::string(200 - 12, 'r') + "...");
}

// A service that goes quiet ends the exchange after the reply timeout (the
// clock jumps a minute once the service has stopped answering).
TEST_F(LoginTest, SilentServiceEndsTheExchangeAfterTheReplyTimeout) {
  struct Case {
    const char* silentAt;
    const char* report;
  };
  // Silence at QUIT still gives DONE, since everything had been learned by then.
  const Case cases[] = {{"GREETING", "FAILED"}, {"HOST", "FAILED"}, {"QUIT", "DONE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silentAt);
    app = {};
    std::string silentAt = c.silentAt;
    AfxSetTickCountSource([this, silentAt] {
      bool quiet = false;
      if (server) {
        quiet = silentAt == "GREETING" && server->Connections() > 0;
        for (const std::string& cmd : server->Commands()) quiet = quiet || cmd == silentAt;
      }
      // Once the server has seen silentAt (for GREETING, any connection), the clock jumps 61
      // seconds, past the 60-second reply timeout.
      return static_cast<DWORD>(quiet ? 62000 : 1000);
    });
    AccountServerConfig config;
    config.silentAt = c.silentAt;
    RunLogin(config);
    EXPECT_EQ(Reports(), c.report);
    ASSERT_FALSE(app.statusTexts.empty());
    if (std::string(c.report) == "FAILED") {
      EXPECT_EQ(
          app.statusTexts.back(),
          "The Tarvix account service did not answer within 60 seconds. Wendaro uses the servers it knew "
          "before.");
      // The POP host stays as configured, since nothing was learned.
      EXPECT_EQ(g_PopHost, "pop.configured");
    }
    client.reset();
    owner.reset();
    server->Stop();
    server.reset();
    // Clears the tick source, whose lambda captured this case's silentAt.
    AfxSetTickCountSource({});
  }
}

TEST_F(LoginTest, HomePageRepliesFollowTheUsersChoice) {
  struct Case {
    const char* reply;
    int homeModified;
    const char* stored;
    const char* homePage;     // g_HomePage afterwards
    const char* storedAfter;  // [StartSearch] HomePage afterwards
    const char* browser;      // the browser's setting, "" when untouched
  };
  // With HomeModified 0, the server's page replaces both the stored page and the browser's. With
  // HomeModified 1, only g_HomePage takes it. With "none", g_HomePage keeps its configured value,
  // a stored page is cut to its first word and given to the browser, and an empty stored page
  // stays untouched.
  const Case cases[] = {
      {"http://new.tarvix.test/", 0, "http://mine.test/ extra", "http://new.tarvix.test/",
       "http://new.tarvix.test/", "http://new.tarvix.test/"},
      {"http://new.tarvix.test/", 1, "http://mine.test/", "http://new.tarvix.test/", "http://mine.test/", ""},
      {"none", 0, "http://mine.test/ extra", "http://configured.test/", "http://mine.test/",
       "http://mine.test/"},
      {"none", 0, "", "http://configured.test/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + " modified " + std::to_string(c.homeModified) + " stored " +
                 c.stored);
    app = {};
    g_HomePage = "http://configured.test/";
    WritePrivateProfileString("StartSearch", "HomeModified", std::to_string(c.homeModified).c_str(),
                              g_ProfileFile);
    WritePrivateProfileString("StartSearch", "HomePage", c.stored, g_ProfileFile);
    AccountServerConfig config;
    config.homePage = c.reply;
    RunLogin(config);
    EXPECT_EQ(Reports(), "DONE");
    EXPECT_EQ(g_HomePage, c.homePage);
    EXPECT_EQ(Profile("StartSearch", "HomePage"), c.storedAfter);
    EXPECT_EQ(app.homePages.empty() ? "" : app.homePages.back(), c.browser);
    client.reset();
    owner.reset();
    server->Stop();
    server.reset();
  }
}

// A line dropped at any step ends the exchange with a message, never a hang.
TEST_F(LoginTest, DroppedLineAtAnyStepEndsTheExchange) {
  AfxSetTimeSource([] { return kNow; });
  const char* steps[] = {"GREETING", "VERS", "CLID", "FILE",  "USER", "PASS", "HOST",
                         "SMTP",     "NNTP", "POPD", "HPAGE", "DOMN", "LOGD"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    app = {};
    // The one dial log record makes a LOGD step happen, and the notice makes a FILE step happen,
    // so every listed step is reached.
    ASSERT_TRUE(WriteFileBytes(DialLogPath(), LogLine(1, LogTime(kNow - 10), "modem", "ok", "0", "") + "\n"));
    AccountServerConfig config;
    config.clientNotice = "notice";
    config.files["notice"] = "Hello.";
    config.dropAt = step;
    RunLogin(config);
    EXPECT_EQ(Reports(), "FAILED");
    ASSERT_FALSE(app.statusTexts.empty());
    EXPECT_EQ(
        app.statusTexts.back(),
        "The connection to the Tarvix account service was lost. Wendaro uses the servers it knew before.");
    // A lost connection neither asks the user to exit nor ends the program.
    EXPECT_EQ(app.exitNow + app.destroyed, 0);
    client.reset();
    owner.reset();
    server->Stop();
    server.reset();
  }
  // Dropped instead of the answer to QUIT: everything was learned.
  app = {};
  AccountServerConfig config;
  config.dropAt = "QUIT";
  RunLogin(config);
  EXPECT_EQ(Reports(), "DONE");
  // Even with the connection dropped at QUIT, the learned POP host is kept.
  EXPECT_EQ(g_PopHost, "pop.tarvix.test");
}

TEST_F(LoginTest, NoServiceListeningReportsFailure) {
  // A port with nobody behind it.
  auto probe = std::make_unique<testsupport::AccountServer>();
  int port = probe->Port();
  // The probe is released, so its port is closed and has no listener behind it.
  probe.reset();
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{kAuthPort, port}});
  owner = std::make_unique<logintest::OwnerWnd>();
  client = std::make_unique<AuthClient>(owner.get());
  ASSERT_TRUE(client->Connect());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !owner->reports.empty(); }));
  EXPECT_EQ(Reports(), "FAILED");
  ASSERT_EQ(script->Shown().size(), 1u) << "the socket client reports the error once";
  // The single box names the socket library error.
  EXPECT_NE(std::string(script->Shown()[0].strText).find("WinSock error"), std::string::npos);
}

}  // namespace
