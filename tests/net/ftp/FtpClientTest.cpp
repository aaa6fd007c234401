// The FTP control and data clients against scripted servers: what goes on
// the wire, what the window is told, and how each failure ends.

#include <filesystem>
#include <string>
#include <vector>

#include "net/NetStrings.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "tests/net/ftp/FtpTestSupport.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"

namespace ftptest {
namespace {

namespace fs = std::filesystem;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Builds n repeatable bytes so a transfer can be compared byte for byte. The i >> 9 term adds one
// every 512 bytes, so byte 512 differs from byte 0 although i * 131 repeats every 256. For seed 1,
// byte 0 is 7, byte 1 is 138 and byte 512 is 8. Each seed shifts every byte by 7 times the seed.
std::string Payload(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return s;
}

// Three entries: a directory, a file, and a last line with no CRLF, which the data client must
// still hand back as a line of its own.
const std::string kListing =
    "drwxr-xr-x   2 joe  joe      4096 Jan  1 00:00 docs\r\n"
    "-rw-r--r--   1 joe  joe    600000 Jan  1 00:00 big.bin\r\n"
    "-rw-r--r--   1 joe  joe        12 Jan  1 00:00 last line without its end";

// The control side of one data command: PORT accepted, the command, the
// data side let go, 150, and the final reply once the data side is done.
void ServeData(ScriptedServer& control, const DataLink& link, const std::string& command,
               const std::string& final = "226 Transfer complete") {
  ExpectPort(control, link);
  // The 150 goes out before link.go opens, so the data side is let go only after the command is
  // accepted. The final reply waits on link.done, so the client sees it only after the data script
  // has run to its end.
  control.SendLine("200 PORT command successful")
      .Expect(command)
      .SendLine("150 Opening data connection")
      .OpenGate(link.go)
      .WaitGate(link.done)
      .SendLine(final);
}

// Every file in the directory, for checking that no temporary file is left.
std::vector<std::string> Files(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  // directory_iterator gives no order, so the names are sorted before they are compared with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ReadListing(CFtpDataClient* data) {
  std::vector<std::string> lines;
  CString line;
  while (data && data->ReadLine(line)) lines.push_back(line.str());
  return lines;
}

TEST_F(FtpTest, ASessionGoesOutAsTheTranscriptSays) {
  const std::string file = Payload(600000, 1);  // more than twice what is kept in memory
  DataLink list, retr;
  ScriptedServer control;
  // The greeting comes in pieces that cut lines and codes apart.
  control.Trickle("220-Welcome to the\r\n220-scripted server\r\n220 Ready\r\n", 7, 5)
      .Expect("user joe")
      .SendLine("331 Password required for joe")
      .Expect("pass secret")
      .SendLine("230 User joe logged in")
      .Expect("pwd")
      .SendLine("257 \"/pub\" is the current directory");
  ServeData(control, list, "list");
  ServeData(control, retr, "retr /pub/big.bin");
  // QUIT is expected in capitals with a trailing space; this is what DoCommand("Quit", 0) below
  // must put on the wire.
  control.Expect("QUIT ").SendLine("221 Goodbye").Close();
  // One data server takes both data connections in turn. Each connection sends its bytes, closes,
  // then opens its done gate, so the control side sends 226 only after the data has gone.
  ScriptedServer data;
  ConnectData(data, list);
  data.Send(kListing).Close().OpenGate(list.done);
  ConnectData(data, retr);
  data.Send(file).Close().OpenGate(retr.done);
  data.Start();

  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  // After a successful login the login state is back at idle.
  EXPECT_EQ(client->GetLoginState(), CFtpClient::stIdle);

  ASSERT_TRUE(Run("pwd", FTP_CMD_PWD)) << control.Report();
  EXPECT_EQ(client->GetReply(), "257 \"/pub\" is the current directory");
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);

  ASSERT_TRUE(Run("list", FTP_CMD_LIST)) << control.Report() << data.Report();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  ASSERT_NE(client->GetDataClient(), nullptr);
  // The listing length counts every received byte, including the last line, which has no CRLF.
  EXPECT_EQ(client->GetDataClient()->GetListingLength(), static_cast<int>(kListing.size()));
  std::vector<std::string> lines = ReadListing(client->GetDataClient());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "drwxr-xr-x   2 joe  joe      4096 Jan  1 00:00 docs\r\n");
  EXPECT_EQ(lines[2], "-rw-r--r--   1 joe  joe        12 Jan  1 00:00 last line without its end");
  // Telling the client that the window is done with the transfer releases the data client; until
  // then the listing stays readable.
  client->SendMessage(WM_FTP_TRANSFER_DONE, 0, 0);
  EXPECT_EQ(client->GetDataClient(), nullptr);

  client->SetLocalFile(dir.File("big.bin").c_str());
  // Cleared so the progress checks below see only the download's updates.
  owner->progress.clear();
  ASSERT_TRUE(Run("retr /pub/big.bin", FTP_CMD_RETR)) << control.Report() << data.Report();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  EXPECT_EQ(client->GetReply(), "226 Transfer complete");
  EXPECT_TRUE(ReadFileBytes(dir.File("big.bin")) == file) << "the download differs";
  // Only the target remains, so no partial or temporary file is left beside it.
  EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"big.bin"});
  ASSERT_FALSE(owner->progress.empty());
  // Progress peaks at the full 600000 bytes, and the last update resets it to 0.
  EXPECT_EQ(*std::max_element(owner->progress.begin(), owner->progress.end()), 600000);
  EXPECT_EQ(owner->progress.back(), 0);
  EXPECT_EQ(owner->texts.back(), "Getting file... 600000 bytes");

  client->DoCommand("Quit", 0);
  ASSERT_TRUE(WaitStatus(FTP_STATUS_CLOSED));
  EXPECT_EQ(owner->texts.back(), "FTP session is closed...");
  testsupport::PumpFor(100);  // the server's 221 and its hang-up are no loss
  EXPECT_EQ(owner->Count(FTP_STATUS_CONNECTION_LOST), 0);
  // The client is destroyed before either script is asked to finish.
  client.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();

  // Each data command completes once, after both its reply and its data.
  EXPECT_EQ(owner->Count(FTP_STATUS_COMPLETE), 3) << owner->Statuses();
  // The session ends without any login failure reported along the way.
  EXPECT_EQ(owner->Count(FTP_STATUS_LOGIN_FAILED), 0);
  EXPECT_EQ(owner->texts[0], "Connecting to server...");
  EXPECT_NE(std::find(owner->texts.begin(), owner->texts.end(), "Logging in..."), owner->texts.end());
  // The whole exchange on the first control connection is compared with a stored fixture, so any
  // change in what goes on the wire fails here.
  EXPECT_EQ(Printable(Transcript(control.ReceivedOn(0))),
            Printable(ReadFileBytes(testsupport::FixturePath("net/ftp/session.txt"))));
  // A healthy session shows no message box at any point.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FtpTest, ALoginThatIsNotAcceptedIsReported) {
  struct Case {
    const char* name;
    std::function<void(ScriptedServer&)> serve;
    const char* error;  // the status text, "" when none
  } cases[] = {
      {"greeting refused", [](ScriptedServer& s) { s.SendLine("421 Too many users"); },
       "ERROR: Too many users"},
      {"user refused",
       [](ScriptedServer& s) { s.SendLine("220 Ready").Expect("user joe").SendLine("530 Not allowed"); },
       "ERROR: Not allowed"},
      {"password refused",
       [](ScriptedServer& s) {
         s.SendLine("220 Ready").Expect("user joe").SendLine("331 Password required");
         s.Expect("pass secret").SendLine("530 Login incorrect.");
       },
       "ERROR: Login incorrect."},
      {"account asked for",
       [](ScriptedServer& s) {
         s.SendLine("220 Ready").Expect("user joe").SendLine("331 Password required");
         s.Expect("pass secret").SendLine("332 Need account for login");
       },
       ""},
  };
  // Each case clears the recorded statuses and texts and gets its own server and client, so its
  // checks see only its own outcome.
  for (const auto& c : cases) {
    owner->statuses.clear();
    owner->texts.clear();
    ScriptedServer control;
    c.serve(control);
    // The server stays open for 200 ms after its last line before hanging up, so the failure comes
    // from the reply and not from the lost connection.
    control.Delay(200).Close();
    ASSERT_TRUE(Start(control)) << c.name;
    ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGIN_FAILED)) << c.name << ": " << control.Report();
    // No case may report a login, not even briefly before failing.
    EXPECT_EQ(owner->Count(FTP_STATUS_LOGGED_IN), 0) << c.name;
    // The 332 case has no text to check; only the LOGIN_FAILED status is required of it.
    if (*c.error) {
      EXPECT_EQ(owner->texts.back(), c.error) << c.name;
    }
    client.reset();
    EXPECT_TRUE(control.Finish()) << c.name << ": " << control.Report();
  }
}

TEST_F(FtpTest, AServerThatLogsInOnUserStillGetsThePasswordAndAPreliminaryGreetingWaits) {
  ScriptedServer control;
  // The 120 reply is preliminary, so the client must wait for the 220 that comes 50 ms later
  // before sending user. A 230 answer to user still leads to pass, and the 202 reply to that
  // counts as success.
  control.SendLine("120 Ready in 1 minute")
      .Delay(50)
      .SendLine("220 Ready")
      .Expect("user joe")
      .SendLine("230 Welcome")
      .Expect("pass secret")
      .SendLine("202 Already logged in")
      .Delay(200)
      .Close();
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  EXPECT_EQ(owner->Count(FTP_STATUS_LOGIN_FAILED), 0);
  // The server hangs up 200 ms later, which shows as a lost connection and must clear the busy
  // state at least once.
  ASSERT_TRUE(WaitStatus(FTP_STATUS_CONNECTION_LOST));
  EXPECT_GE(owner->busyCleared, 1);
  EXPECT_TRUE(control.Finish()) << control.Report();
}

TEST_F(FtpTest, OnlyTheServerMayOpenTheDataConnection) {
  DataLink list;
  ScriptedServer control;
  ServeLogin(control);
  ServeData(control, list, "list");
  ScriptedServer data;
  // Someone else on the machine gets in first: the client hangs up on it
  // and keeps waiting for the server.
  ConnectData(data, list, "127.0.0.2");
  data.ExpectClose();
  // A second connection to the same port, from the default address, is accepted and carries the
  // listing.
  data.Do([list](ScriptedServer::Session& s) { return s.ConnectTo(*list.port); });
  data.Send("-rw-r--r--   1 joe  joe  1 Jan  1 00:00 a\r\n").Close().OpenGate(list.done);
  data.Start();
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  ASSERT_TRUE(Run("list", FTP_CMD_LIST)) << control.Report() << data.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
  EXPECT_EQ(ReadListing(client->GetDataClient()),
            std::vector<std::string>{"-rw-r--r--   1 joe  joe  1 Jan  1 00:00 a\r\n"});
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  // The stray connection adds no completion; only the real one does.
  EXPECT_EQ(owner->Count(FTP_STATUS_COMPLETE), 1);
}

TEST_F(FtpTest, ARefusedDataConnectionFailsTheListing) {
  DataLink list;
  ScriptedServer control;
  ServeLogin(control);
  ExpectPort(control, list);
  // No 150 this time: the control side lets the data side go right after list, and sends 425 only
  // when the data script is done.
  control.SendLine("200 PORT command successful")
      .Expect("list")
      .OpenGate(list.go)
      .WaitGate(list.done)
      .SendLine("425 Can't open data connection")
      .Expect("pwd")
      .SendLine("257 \"/\"");
  ScriptedServer data;
  // The only connection comes from a foreign address, which the client closes, so no data
  // connection is ever accepted.
  ConnectData(data, list, "127.0.0.2");
  data.ExpectClose().OpenGate(list.done);
  data.Start();
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  ASSERT_TRUE(Run("list", FTP_CMD_LIST)) << control.Report() << data.Report();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  EXPECT_EQ(owner->texts.back(), "ERROR: Can't open data connection");
  // No listing is readable after the failure, whether or not a data client remains.
  EXPECT_TRUE(ReadListing(client->GetDataClient()).empty());
  // The session goes on in step with the server.
  ASSERT_TRUE(Run("pwd", FTP_CMD_PWD)) << control.Report();
  EXPECT_EQ(client->GetReply(), "257 \"/\"");
  EXPECT_TRUE(control.Finish(3000)) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
}

TEST_F(FtpTest, AListingWithoutEndIsCutOffAndDropped) {
  DataLink list;
  ScriptedServer control;
  ServeLogin(control);
  ServeData(control, list, "list");
  ScriptedServer data;
  ConnectData(data, list);
  // The final reply goes first; the client hangs up part way through, which
  // ends this script with a failed send. The offer runs far past the 32 MB
  // cap, so the socket buffers cannot take the rest before the hang-up.
  data.OpenGate(list.done).Do([](ScriptedServer::Session& s) {
    // 256 blocks of 1 MiB offer 256 MiB, eight times the cap. A failed send ends the step with
    // false, which is what the client's hang-up produces.
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 256; ++i)
      if (!s.SendRaw(block)) return false;
    return true;
  });
  data.Start();
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  ASSERT_TRUE(Run("list", FTP_CMD_LIST)) << control.Report() << data.Report();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  // The server's 226 is replaced by the client's own error text.
  EXPECT_EQ(client->GetReply(), "The listing is too large.");
  EXPECT_TRUE(ReadListing(client->GetDataClient()).empty());
  EXPECT_NE(std::find(owner->texts.begin(), owner->texts.end(), "ERROR: The listing is too large."),
            owner->texts.end());
  // The oversized listing still completes the command exactly once, as a failure.
  EXPECT_EQ(owner->Count(FTP_STATUS_COMPLETE), 1);
  // Finish must fail here, since the data script ends in a failed send.
  EXPECT_FALSE(data.Finish()) << "the whole listing was taken";
  EXPECT_TRUE(control.Finish()) << control.Report();
}

TEST_F(FtpTest, OnlyAPositiveCompletionReplyCompletesACommandAsSuccess) {
  struct Case {
    const char* name;
    std::string replies;  // what the server answers mkd with
    int nClass;           // the outcome
    // The reply GetReply must hold afterwards: the last line, not the first.
    const char* reply;
  } cases[] = {
      {"created", "257 \"/pub/new\" created\r\n", FTP_REPLY_OK, "257 \"/pub/new\" created"},
      {"preliminary, then created", "150 Working on it\r\n257 Created\r\n", FTP_REPLY_OK, "257 Created"},
      {"intermediate", "350 Need more\r\n", FTP_REPLY_PRELIMINARY, "350 Need more"},
      {"refused", "550 Permission denied\r\n", FTP_REPLY_ERROR, "550 Permission denied"},
      {"unrecognised", "600 What\r\n", FTP_REPLY_UNRECOGNISED, "600 What"},
      {"multi-line", "257-Created\r\n257-the directory\r\n257 new\r\n", FTP_REPLY_OK, "257 new"},
  };
  // One control script carries every case in order, so a case that consumes too many or too few
  // lines puts the later cases out of step.
  ScriptedServer control;
  ServeLogin(control);
  for (const Case& c : cases) {
    control.Expect("mkd /pub/new");
    // Sent in two pieces that cut the first code in half.
    control.Send(c.replies.substr(0, 2)).Delay(30).Send(c.replies.substr(2));
  }
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  for (const Case& c : cases) {
    // Run must return only once the command has completed. For the 150 case, that is after the
    // 257, not after the preliminary line.
    ASSERT_TRUE(Run("mkd /pub/new", FTP_CMD_MKD)) << c.name << ": " << control.Report();
    // A second completion of the same command would show here.
    testsupport::PumpFor(60);
    // A 350 reply leaves the class PRELIMINARY, and a 600 falls outside the known classes. Both
    // still end the command, as the completion count below shows.
    EXPECT_EQ(client->GetReplyClass(), c.nClass) << c.name;
    EXPECT_EQ(client->GetReply(), c.reply) << c.name;
  }
  // Six cases and six completions: each set of replies completes its mkd exactly once.
  EXPECT_EQ(owner->Count(FTP_STATUS_COMPLETE), static_cast<int>(std::size(cases))) << owner->Statuses();
  EXPECT_TRUE(control.Finish()) << control.Report();
}

TEST_F(FtpTest, DirectoryChangesReportTheirClassAndProbesFailQuietly) {
  ScriptedServer control;
  ServeLogin(control);
  // The replies come in script order: cwd docs succeeds, cwd file.txt and cdup are refused, and
  // dele succeeds.
  control.Expect("cwd docs").SendLine("250 OK").Expect("cwd file.txt").SendLine("550 Not a directory");
  control.Expect("cdup").SendLine("550 No way up").Expect("dele old.txt").SendLine("250 Deleted");
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  ASSERT_TRUE(Run("cwd docs", FTP_CMD_CWD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  owner->listingMode = 2;  // non-Unix: the window tells files from directories by trying
  // The texts are counted so the probe can be shown to add none.
  size_t nTexts = owner->texts.size();
  ASSERT_TRUE(Run("cwd file.txt", FTP_CMD_CWD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  // In listing mode 2 the failed cwd adds no status text.
  EXPECT_EQ(owner->texts.size(), nTexts);
  // In listing mode 1 the same kind of failure is reported as an error text.
  owner->listingMode = 1;
  ASSERT_TRUE(Run("cdup", FTP_CMD_CWD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  EXPECT_EQ(owner->texts.back(), "ERROR: No way up");
  // Only a completed dele asks the window to refresh.
  EXPECT_EQ(owner->refreshAfterDelete, 0);
  ASSERT_TRUE(Run("dele old.txt", FTP_CMD_DELE));
  EXPECT_EQ(owner->refreshAfterDelete, 1);
  EXPECT_TRUE(control.Finish()) << control.Report();
}

TEST_F(FtpTest, ADownloadThatCannotBeSavedFailsBeforeAnythingIsAsked) {
  ScriptedServer control;
  ServeLogin(control);
  control.Expect("pwd").SendLine("257 \"/\"");
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  // An existing directory as the target must fail just like a missing parent.
  fs::create_directory(dir.File("folder"));
  // Three targets at which no file can be opened: a path under a missing directory, a directory,
  // and an empty path.
  for (const std::string& target : {dir.File("missing/x.bin"), dir.File("folder"), std::string()}) {
    // Cleared for each target so each check sees only that attempt's message box.
    script->Clear();
    client->SetLocalFile(target.c_str());
    ASSERT_TRUE(Run("retr x.bin", FTP_CMD_RETR)) << target;
    EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR) << target;
    EXPECT_EQ(client->GetReply(), "Cannot open file for download.");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot open file for download."}) << target;
  }
  // No PORT and no RETR went out: the next command is the next line.
  ASSERT_TRUE(Run("pwd", FTP_CMD_PWD)) << control.Report();
  EXPECT_TRUE(control.Finish()) << control.Report();
  // Nothing was created; the directory holds only the folder made above.
  EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"folder"});
}

TEST_F(FtpTest, AFailedDownloadLeavesTheOldFileAsItWas) {
  DataLink retr;
  ScriptedServer control;
  ServeLogin(control);
  // The server ends the download with 426 after the data side has sent 300000 bytes.
  ServeData(control, retr, "retr big.bin", "426 Connection closed; transfer aborted");
  ScriptedServer data;
  ConnectData(data, retr);
  data.Send(Payload(300000, 2)).Close().OpenGate(retr.done);
  data.Start();
  // An existing file at the target must survive the failed download unchanged.
  ASSERT_TRUE(WriteFileBytes(dir.File("big.bin"), "the old file"));
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  client->SetLocalFile(dir.File("big.bin").c_str());
  ASSERT_TRUE(Run("retr big.bin", FTP_CMD_RETR)) << control.Report() << data.Report();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  EXPECT_EQ(ReadFileBytes(dir.File("big.bin")), "the old file");
  // No partial file is left beside it either.
  EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"big.bin"});
  EXPECT_TRUE(data.Finish()) << data.Report();
}

TEST_F(FtpTest, UploadsSendTheWholeFileAndKeepTheConnectionBusy) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"300 KB", Payload(300000, 3)}, {"empty", ""}};
  // Each case builds its own servers and clears progress and statuses, so its checks see only its
  // own upload.
  for (const auto& c : cases) {
    owner->progress.clear();
    owner->statuses.clear();
    DataLink stor;
    ScriptedServer control;
    ServeLogin(control);
    ServeData(control, stor, "stor /pub/up.bin");
    ScriptedServer data;
    ConnectData(data, stor);
    // The data side only waits for the client to close, keeping whatever arrives before that.
    data.ExpectClose().OpenGate(stor.done);
    data.Start();
    ASSERT_TRUE(WriteFileBytes(dir.File("up.bin"), c.bytes));
    ASSERT_TRUE(Start(control));
    ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
    client->SetLocalFile(dir.File("up.bin").c_str());
    ASSERT_TRUE(Run("stor /pub/up.bin", FTP_CMD_STOR)) << c.name << control.Report() << data.Report();
    EXPECT_TRUE(data.Finish()) << data.Report();
    EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK) << c.name;
    // The reported size is the local file's length, which is 0 for the empty case.
    EXPECT_EQ(client->GetFileSize(), static_cast<long long>(c.bytes.size()));
    EXPECT_TRUE(data.ReceivedOn(0) == c.bytes) << c.name << ": " << data.ReceivedOn(0).size() << " bytes";
    ASSERT_FALSE(owner->progress.empty());
    // The last progress update resets the display to 0, even for an empty file.
    EXPECT_EQ(owner->progress.back(), 0);
    // Far more than a kilobyte goes out between two reads of the file.
    if (!c.bytes.empty()) {
      // For 300000 bytes the bound is 1 + 300000 / 16384 = 19 updates.
      EXPECT_LE(owner->progress.size(), 1 + c.bytes.size() / 16384) << c.name;
    }
    client.reset();
    EXPECT_TRUE(control.Finish()) << control.Report();
  }
}

TEST_F(FtpTest, AnUploadWaitsForTheServerToTakeItsData) {
  // This server connects as soon as PORT comes, and takes data only once it
  // has answered the stor.
  DataLink stor;
  // Three gates order the two scripts: connected opens once the data side is in, storSeen once
  // stor has arrived, and checked once the data side has watched for early bytes.
  auto connected = std::make_shared<ScriptGate>(), storSeen = std::make_shared<ScriptGate>(),
       checked = std::make_shared<ScriptGate>();
  ScriptedServer control;
  ServeLogin(control);
  ExpectPort(control, stor);
  // The data side is let go right after PORT, and the 200 reply waits until it has connected.
  control.OpenGate(stor.go)
      .WaitGate(connected)
      .SendLine("200 Active data connection established.")
      .Expect("stor /up.bin")
      .OpenGate(storSeen)
      .WaitGate(checked)
      .SendLine("125 Data connection already open. Transfer starting.")
      .WaitGate(stor.done)
      .SendLine("226 Transfer complete.");
  ScriptedServer data;
  ConnectData(data, stor);
  // After stor arrives, the data side watches for 300 ms and fails the script if any byte comes
  // before the 125.
  data.OpenGate(connected).WaitGate(storSeen).Do([](ScriptedServer::Session& s) {
    if (s.Readable(300)) s.Fail("data came before the server answered the stor");
    return true;
  });
  // Once the 125 goes out, the data side reads until the client closes, then opens done so the
  // final 226 follows.
  data.OpenGate(checked).ExpectClose().OpenGate(stor.done);
  data.Start();
  const std::string bytes = Payload(100000, 4);
  ASSERT_TRUE(WriteFileBytes(dir.File("up.bin"), bytes));
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  client->SetLocalFile(dir.File("up.bin").c_str());
  ASSERT_TRUE(Run("stor /up.bin", FTP_CMD_STOR)) << control.Report() << data.Report();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  EXPECT_TRUE(data.Finish()) << data.Report();
  EXPECT_TRUE(data.ReceivedOn(0) == bytes);
}

TEST_F(FtpTest, AnUploadWhoseFileCannotBeReadAsksTheServerNothing) {
  ScriptedServer control;
  ServeLogin(control);
  control.Expect("pwd").SendLine("257 \"/\"");
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  // The local file does not exist, so the upload must fail before PORT or STOR is sent.
  client->SetLocalFile(dir.File("no-such-file").c_str());
  ASSERT_TRUE(Run("stor /pub/up.bin", FTP_CMD_STOR));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot open file.\n"});
  // pwd is the next line the server expects, which shows that nothing else went out first.
  ASSERT_TRUE(Run("pwd", FTP_CMD_PWD)) << control.Report();
  EXPECT_TRUE(control.Finish()) << control.Report();
}

TEST_F(FtpTest, ACommandWithALineBreakIsNotSent) {
  ScriptedServer control;
  ServeLogin(control);
  control.Expect("pwd").SendLine("257 \"/\"");
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  // A CRLF inside the argument would put a second command, rmd /, on the wire, so the whole
  // command is refused locally.
  ASSERT_TRUE(Run("dele a\r\nrmd /", FTP_CMD_DELE));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  client->SetLocalFile(dir.File("x").c_str());
  // A bare LF is refused too, even for a download with a local file set.
  ASSERT_TRUE(Run("retr a\nb", FTP_CMD_RETR));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  ASSERT_TRUE(Run("pwd", FTP_CMD_PWD)) << control.Report();
  EXPECT_TRUE(control.Finish()) << control.Report();
  // The refused dele never completes, so no refresh is asked for.
  EXPECT_EQ(owner->refreshAfterDelete, 0);
}

TEST_F(FtpTest, ARefusedPortReportsTheDataPortFailure) {
  DataLink list;
  ScriptedServer control;
  ServeLogin(control);
  ExpectPort(control, list);
  // PORT is refused with 500. The list command itself never goes out, so pwd is the next line the
  // server expects.
  control.SendLine("500 Illegal PORT command").Expect("pwd").SendLine("257 \"/\"");
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  client->DoCommand("list", FTP_CMD_LIST);
  // The refusal ends in DATA_PORT_FAILED, and no data client is kept.
  ASSERT_TRUE(WaitStatus(FTP_STATUS_DATA_PORT_FAILED)) << control.Report();
  EXPECT_EQ(client->GetDataClient(), nullptr);
  EXPECT_EQ(owner->texts.back(), "ERROR: Illegal PORT command");
  ASSERT_TRUE(Run("pwd", FTP_CMD_PWD)) << control.Report();
  EXPECT_TRUE(control.Finish()) << control.Report();
}

TEST_F(FtpTest, TheNameListFollowsTheListingWhenTheWindowAsksForIt) {
  DataLink list, nlst;
  ScriptedServer control;
  ServeLogin(control);
  ServeData(control, list, "list");
  ServeData(control, nlst, "nlst");
  ScriptedServer data;
  ConnectData(data, list);
  data.Send("a line\r\n").Close().OpenGate(list.done);
  ConnectData(data, nlst);
  data.Send("a\r\n").Close().OpenGate(nlst.done);
  data.Start();
  // The non-Unix window: after reading the listing it releases the data
  // connection and asks for the names.
  std::vector<std::string> listing, names;
  owner->onStatus = [&](int nStatus) {
    if (nStatus != FTP_STATUS_COMPLETE) return;
    // The first completion is the listing and the second the name list; the choice relies on the
    // listing being non-empty.
    std::vector<std::string>& into = listing.empty() ? listing : names;
    into = ReadListing(client->GetDataClient());
    client->SendMessage(WM_FTP_TRANSFER_DONE, 0, 0);
    // The name list is asked for only after the listing's data client has been released.
    if (&into == &listing) client->RequestList();
  };
  ASSERT_TRUE(Start(control));
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
  client->DoCommand("list", FTP_CMD_LIST);
  ASSERT_TRUE(WaitStatus(FTP_STATUS_COMPLETE, 2)) << control.Report() << data.Report();
  // The window sees exactly one name-list request.
  EXPECT_EQ(owner->nlstRequests, 1);
  EXPECT_EQ(listing, std::vector<std::string>{"a line\r\n"});
  EXPECT_EQ(names, std::vector<std::string>{"a\r\n"});
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
}

// A server that stops answering ends the session after the reply timeout of
// the profile, with a message naming it: at the greeting, after a listing
// was asked for (PORT accepted, then nothing), and in a download whose data
// connection stalls after the server's final reply. The half download is
// not kept.
TEST_F(FtpTest, ASilentServerEndsTheSessionAfterTheReplyTimeout) {
  testsupport::TempDir profileDir;
  // The global profile path is swapped for a temporary one and put back at the end.
  CString oldProfile = g_ProfileFile;
  g_ProfileFile = profileDir.File("pavlune.ini").c_str();
  // A 3-second reply timeout, which the expected message names.
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "3", g_ProfileFile));
  for (const char* silentAt : {"greeting", "list", "retr data"}) {
    SCOPED_TRACE(silentAt);
    const std::string at = silentAt;
    // Each scenario clears its statuses and message boxes, so it checks only its own.
    owner->statuses.clear();
    script->Clear();
    testsupport::QuietClock clock(3500);
    DataLink link;
    ScriptedServer control, data;
    if (at == "greeting") {
      // The server never sends a greeting.
      control.Do(clock.QuietStep()).ExpectClose();
    } else if (at == "list") {
      ServeLogin(control);
      ExpectPort(control, link);
      // PORT is accepted, then the list goes unanswered.
      control.SendLine("200 PORT command successful").Expect("list").Do(clock.QuietStep()).ExpectClose();
    } else {
      ServeLogin(control);
      ServeData(control, link, "retr big.bin");
      control.ExpectClose();
      ConnectData(data, link);
      // 5000 bytes arrive and the final reply is sent, then the data connection stalls without
      // closing.
      data.Send(Payload(5000, 2)).OpenGate(link.done).Do(clock.QuietStep()).ExpectClose();
      data.Start();
    }
    ASSERT_TRUE(Start(control));
    if (at != "greeting") {
      ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << control.Report();
      client->SetLocalFile(dir.File("big.bin").c_str());
      if (at == "list")
        client->DoCommand("list", FTP_CMD_LIST);
      else
        client->DoCommand("retr big.bin", FTP_CMD_RETR);
    }
    ASSERT_TRUE(WaitStatus(FTP_STATUS_CONNECTION_LOST)) << owner->Statuses();
    // The message box can come after the status, so the pump waits until it appears.
    testsupport::PumpUntil([&] { return !Messages().empty(); });
    testsupport::PumpFor(50);  // nothing more comes
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "The FTP server 127.0.0.1 did not answer within 3 seconds. The connection was closed."});
    EXPECT_EQ(owner->Count(FTP_STATUS_CONNECTION_LOST), 1);
    EXPECT_EQ(owner->Count(FTP_STATUS_COMPLETE), 0);
    // front() is evaluated only when the check fails, and the list is not empty then.
    EXPECT_TRUE(Files(dir.Path()).empty()) << Files(dir.Path()).front();
    client.reset();
    EXPECT_TRUE(control.Finish()) << control.Report();
    if (at == "retr data") {
      EXPECT_TRUE(data.Finish()) << data.Report();
    }
  }
  // The saved profile path is restored for the tests that follow.
  g_ProfileFile = oldProfile;
}

}  // namespace
}  // namespace ftptest
