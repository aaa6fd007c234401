// The control and data connections of the ftp: link service: how replies
// are classified, and how a retrieval is written and reported.

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "net/FtpApiClient.h"
#include "net/FtpApiDataClient.h"
#include "net/FtpReply.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "tests/net/ftpapi/FtpApiTestSupport.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"

namespace ftpapitest {
namespace {

using testsupport::Printable;
using testsupport::ReadFileBytes;

TEST(FtpApiReply, RepliesAreClassifiedOnlyWhenTheyAreWhole) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // arriving one after another
    std::vector<int> results;         // what the classifier says after each piece, one row per reply read
    const char* reply;                // the reply text kept at the end
    const char* left;                 // what stays for the next piece
  } cases[] = {
      {"a multi-line greeting waits for its last line",
       {"220-Welcome to the\r\n220-scripted server\r\n", "220 Ready\r\n"},
       {0, 2},
       "220 Ready",
       ""},
      {"a line that only looks like the end inside it",
       {"220-Welcome\r\n220-\r\n 220 indented\r\n", "220 Ready\r\n"},
       {0, 2},
       "220 Ready",
       ""},
      {"a reply line cut by the end of the data", {"22", "0 Rea", "dy\r\n"}, {0, 0, 2}, "220 Ready", ""},
      {"150 then 226 in one piece", {"150 Opening\r\n226 Done\r\n"}, {1, 2}, "226 Done", ""},
      {"230 and 331", {"230 Logged in\r\n", "331 Password please\r\n"}, {2, 1}, "331 Password please", ""},
      {"refusals", {"550 No such file\r\n", "421 Closing\r\n"}, {3, 3}, "421 Closing", ""},
      {"an unknown code", {"600 What\r\n"}, {4}, "600 What", ""},
      {"lines without a code, one at a time", {"hello\r\n\r\n22\r\n"}, {4, 4, 4}, "", ""},
      {"a line without a code before a reply", {"hel", "lo\r\n226 Done\r\n"}, {0, 4, 2}, "226 Done", ""},
      {"a reply and part of the next", {"200 OK\r\n15"}, {2}, "200 OK", "15"},
  };
  for (const Case& c : cases) {
    std::string received;
    CString reply;
    std::vector<int> results;
    for (const std::string& piece : c.pieces) {
      received += piece;
      int nCode = 0;
      int nResult;
      bool bAny = false;
      while ((nResult = FtpApiParseReply(received, reply, nCode)) != 0) {
        results.push_back(nResult);
        bAny = true;
      }
      if (!bAny) results.push_back(0);
    }
    EXPECT_EQ(results, c.results) << c.name;
    EXPECT_EQ(reply, c.reply) << c.name;
    EXPECT_EQ(received, c.left) << c.name;
  }
}

TEST(FtpApiReply, TheReplyTextIsCutAt255Characters) {
  std::string received = "550 " + std::string(400, 'x') + "\r\n";
  CString reply;
  int nCode = 0;
  EXPECT_EQ(FtpApiParseReply(received, reply, nCode), 3);
  EXPECT_EQ(nCode, 550);
  EXPECT_EQ(reply.GetLength(), 255);
}

// The one listing reader of both data connections: lines with their ends,
// however long, and a last line without one.
TEST(FtpListingLines, LinesComeWithTheirEndsAndALastLineWithoutOne) {
  const std::string listing = "a\r\n" + std::string(500, 'y') + "\r\nb\n\nlast";
  size_t pos = 0;
  CString line;
  std::vector<std::string> lines;
  while (FtpReadListingLine(listing.data(), listing.size(), pos, line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (std::vector<std::string>{"a\r\n", std::string(500, 'y') + "\r\n", "b\n", "\n", "last"}));
  EXPECT_EQ(pos, listing.size());
  EXPECT_FALSE(FtpReadListingLine(listing.data(), listing.size(), pos, line));
  pos = 0;
  EXPECT_FALSE(FtpReadListingLine("", 0, pos, line));
}

class FtpApiClientTest : public FtpApiTest {
 protected:
  void SetUp() override {
    FtpApiTest::SetUp();
    recorder = std::make_unique<CReportRecorder>(WM_FTPAPI_EVENT);
  }
  void TearDown() override {
    client.reset();
    recorder.reset();
    FtpApiTest::TearDown();
  }
  bool Start(ScriptedServer& server) {
    server.Start();
    client = std::make_unique<CFtpApiClient>(recorder.get(), WM_FTPAPI_EVENT, "127.0.0.1", "joe", "secret",
                                             server.Port());
    return client->Start() == TRUE;
  }
  bool WaitFor(int nCode, int nCount = 1) {
    return testsupport::PumpUntil([&] { return recorder->Count(nCode) >= nCount; }, 10000);
  }

  std::unique_ptr<CReportRecorder> recorder;
  std::unique_ptr<CFtpApiClient> client;
};

long long FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

TEST_F(FtpApiClientTest, ARetrievalIsWrittenInTwoBlocksWithRisingProgress) {
  const std::string file = Payload(300000, 3);
  DataLink retr;
  ScriptedServer control;
  ftptest::ServeLogin(control);
  ServeData(control, retr, "type I", "retr big.bin");
  control.ExpectClose();
  ScriptedServer data;
  ConnectData(data, retr);
  // More than is kept in memory, a pause, then the rest.
  data.Send(file.substr(0, 260000)).Delay(300).Send(file.substr(260000)).Close().OpenGate(retr.done);
  data.Start();
  const std::string target = dir.File("big.bin");
  // What the file holds each time progress is reported (the report is sent,
  // so the file is seen as the data connection left it).
  std::vector<long long> sizes;
  recorder->onReport = [&](int nCode, long long) {
    if (nCode == FTPLINK_PROGRESS) sizes.push_back(FileSize(target));
  };
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
  client->SetLocalFile(target.c_str());
  client->SendCommand("retr big.bin", FTP_CMD_RETR, FALSE);
  ASSERT_TRUE(WaitFor(FTPLINK_DONE)) << control.Report() << data.Report();
  testsupport::PumpFor(100);  // nothing more comes
  EXPECT_EQ(recorder->Codes(), "0 2");
  EXPECT_TRUE(ReadFileBytes(target) == file) << "the file differs";

  std::vector<long long> progress = recorder->Values(FTPLINK_PROGRESS);
  ASSERT_GE(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
  EXPECT_GE(progress.back(), 260000);
  EXPECT_LE(progress.back(), 300000);
  // One block written once more than 256,000 bytes were held, and the rest
  // only when the server closed the connection.
  std::set<long long> seen(sizes.begin(), sizes.end());
  seen.erase(0);
  ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(sizes);
  EXPECT_GT(*seen.begin(), 256000);
  EXPECT_LE(*seen.begin(), 260000);
  EXPECT_EQ(Printable(Transcript(control.ReceivedOn(0))),
            Printable("user joe\r\npass secret\r\ntype I\r\nport 127,0,0,1,P1,P2\r\nretr big.bin\r\n"));
  client.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
}

TEST_F(FtpApiClientTest, ACommandWithALineBreakFailsWithoutGoingOut) {
  ScriptedServer control;
  ftptest::ServeLogin(control);
  control.Expect("cwd /pub").SendLine("250 OK");
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
  for (const char* text : {"cwd /a\r\ndele b", "cwd /a\nx"}) {
    int before = recorder->Count(FTPLINK_FAILED);
    client->SendCommand(text, FTP_CMD_CWD, FALSE);
    ASSERT_TRUE(WaitFor(FTPLINK_FAILED, before + 1)) << text;
  }
  client->SendCommand(CString("cwd /a\0b", 8), FTP_CMD_CWD, FALSE);
  ASSERT_TRUE(WaitFor(FTPLINK_FAILED, 3));
  client->SendCommand("cwd /pub", FTP_CMD_CWD, FALSE);
  ASSERT_TRUE(WaitFor(FTPLINK_DONE)) << control.Report();
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_EQ(Printable(control.ReceivedOn(0)), Printable("user joe\r\npass secret\r\ncwd /pub\r\n"));
}

// A server that stops answering ends the connection after the reply
// timeout of the profile, with a message naming it: during the login the
// login fails, after a listing was asked for (PORT accepted, then nothing)
// the command fails; then the connection is reported closed, once.
TEST_F(FtpApiClientTest, ASilentServerEndsTheConnectionAfterTheReplyTimeout) {
  testsupport::TempDir profileDir;
  CString oldProfile = g_ProfileFile;
  g_ProfileFile = profileDir.File("pavlune.ini").c_str();
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "3", g_ProfileFile));
  struct Case {
    const char* silentAt;
    const char* codes;
  };
  for (const Case& c : {Case{"greeting", "1 5"}, Case{"list", "0 3 5"}}) {
    SCOPED_TRACE(c.silentAt);
    recorder->reports.clear();
    script->Clear();
    testsupport::QuietClock clock(3500);
    DataLink link;
    ScriptedServer control;
    if (std::string(c.silentAt) == "greeting") {
      control.Do(clock.QuietStep()).ExpectClose();
    } else {
      ftptest::ServeLogin(control);
      control.Expect("type A").SendLine("200 Type set to A");
      ExpectPort(control, link);
      control.SendLine("200 PORT command successful").Expect("list").Do(clock.QuietStep()).ExpectClose();
    }
    ASSERT_TRUE(Start(control));
    if (std::string(c.silentAt) == "list") {
      ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
      client->SendCommand("list", FTP_CMD_LIST, TRUE);
    }
    ASSERT_TRUE(WaitFor(FTPLINK_CLOSED)) << control.Report();
    testsupport::PumpUntil([&] { return !Messages().empty(); });
    testsupport::PumpFor(50);  // nothing more comes
    EXPECT_EQ(recorder->Codes(), c.codes);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "The FTP server 127.0.0.1 did not answer within 3 seconds. The connection was closed."});
    EXPECT_EQ(client->GetDataClient(), nullptr);
    client.reset();
    EXPECT_TRUE(control.Finish()) << control.Report();
  }
  g_ProfileFile = oldProfile;
}

}  // namespace
}  // namespace ftpapitest
