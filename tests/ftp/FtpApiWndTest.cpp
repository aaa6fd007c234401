// The ftp: link window against scripted servers: what goes on the wire, what
// the owner is told, and how each failure ends.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "net/FtpApiClient.h"
#include "net/NetHooks.h"
#include "platform/core/Home.h"
#include "tests/ftp/FtpApiWndTestSupport.h"
#include "tests/support/Pump.h"

namespace ftpapitest {
namespace {

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;

// Gives the permission bits including setuid, setgid and sticky (mask 07777), or 0 when stat
// fails, so a missing file never matches 0600.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Follows one session from login through cwd, listing and retrieval to the server's hang-up, then
// compares everything sent on the control connection with the session.txt fixture.
TEST_F(FtpApiWndTest, ASessionGoesOutAsTheTranscriptSays) {
  const std::string listing = ReadFileBytes(FixturePath("ftp/listing.txt"));
  const std::string file = Payload(300000, 1);
  DataLink list, retr;
  // The control script waits on this gate before closing, so the hang-up comes only when the test
  // opens it after the retrieval checks.
  auto hangUp = std::make_shared<testsupport::ScriptGate>();
  ScriptedServer control;
  // The greeting comes in pieces that cut lines and codes apart; the server
  // logs the user in at USER and still gets the password.
  control.Trickle("220-Welcome to the\r\n220-scripted server\r\n220 Ready\r\n", 7, 5)
      .Expect("user joe")
      .SendLine("230 User joe logged in")
      .Expect("pass secret")
      .SendLine("202 Already logged in")
      .Expect("cwd /pub")
      .SendLine("250 Directory changed");
  // Each transfer is scripted on the control side with its own link; the data server below serves
  // the links in the same order, listing first.
  ServeData(control, list, "type A", "list");
  ServeData(control, retr, "type I", "retr /pub/big file.bin");
  control.WaitGate(hangUp).Close();
  ScriptedServer data;
  ConnectData(data, list);
  // Opening the link's done gate after the close lets a control script waiting on that gate go on
  // to its next step.
  data.Send(listing).Close().OpenGate(list.done);
  ConnectData(data, retr);
  data.Send(file).Close().OpenGate(retr.done);
  data.Start();

  ASSERT_TRUE(Open(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
  EXPECT_TRUE(session->IsLoggedIn());

  ASSERT_TRUE(session->ChangeDirOnly("/pub"));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report();
  EXPECT_TRUE(session->GetDirectoryOk());

  ASSERT_TRUE(session->List(""));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report() << data.Report();
  // Names keep their blanks, however long; a link is named without its
  // target; the line without a name gives no entry.
  EXPECT_EQ(Names(), (std::vector<std::string>{".", "..", "pub", "big file.bin", "latest", "lf-only.txt",
                                               std::string(400, 'n'), "last"}));
  // One digit per entry in Names order: ".", ".." and "pub" are kind 0, and the five others are
  // kind 1, the link included.
  EXPECT_EQ(Kinds(), "00011111");
  EXPECT_EQ(session->GetListingEntry(3).m_strLine,
            "-rw-r--r--   1 joe      joe        300000 Mar  3 12:30 big file.bin");
  EXPECT_EQ(session->GetClient()->GetDataClient(), nullptr) << "the listing's connection is released";

  // An empty local path makes the session pick its own file; the checks below require it to be the
  // only file in home/tmp, with mode 0600.
  ASSERT_TRUE(session->Retrieve("/pub/big file.bin", "", FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report() << data.Report();
  // A file of its own in the home directory's temporary place, for this
  // user only.
  std::string local = session->GetLocalFile().str();
  EXPECT_EQ(AfxPathDirectory(local.c_str()), CString((dir.File("home") + "/tmp/").c_str()));
  EXPECT_EQ(TempFiles(), std::vector<std::string>{AfxPathBaseName(local.c_str()).str()});
  EXPECT_EQ(ModeOf(local), 0600u);
  EXPECT_TRUE(ReadFileBytes(local) == file) << "the retrieved file differs";
  std::vector<long long> progress = owner->Values(FTPLINK_PROGRESS);
  ASSERT_FALSE(progress.empty());
  // Progress values never go down and never pass the 300000 bytes of the payload.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LE(progress.back(), 300000);

  // The server hangs up: the owner is told, and the session is reset.
  hangUp->Open();
  ASSERT_TRUE(WaitFor(FTPLINK_CLOSED)) << control.Report();
  EXPECT_FALSE(session->IsLoggedIn());
  EXPECT_EQ(session->GetClient(), nullptr);
  EXPECT_EQ(session->GetListingCount(), 0);
  // The hang-up also removes the retrieval's temporary file, and the listing is emptied as the
  // count above shows.
  EXPECT_TRUE(TempFiles().empty());
  // Read against the waits above: 0 for the login, 2 for each of the three completions, and 5 for
  // the close.
  EXPECT_EQ(owner->Codes(), "0 2 2 2 5");
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
  EXPECT_EQ(Printable(Transcript(control.ReceivedOn(0))),
            Printable(ReadFileBytes(FixturePath("ftp/session.txt"))));
}

// ChangeDir with TRUE retrieves the path when the server refuses the cwd; with FALSE on a
// directory it lists that directory and drops the previous temporary file.
TEST_F(FtpApiWndTest, ChangeDirListsADirectoryAndRetrievesAFile) {
  DataLink retr, list;
  ScriptedServer control;
  ftptest::ServeLogin(control);
  // This 550 turns the ChangeDir into a retrieval of the same path, scripted with TYPE A.
  control.Expect("cwd /pub/read me.txt").SendLine("550 /pub/read me.txt: Not a directory.");
  ServeData(control, retr, "type A", "retr /pub/read me.txt");
  control.Expect("cwd /pub").SendLine("250 OK");
  ServeData(control, list, "type A", "list");
  control.ExpectClose();
  ScriptedServer data;
  ConnectData(data, retr);
  data.Send("Hello\r\n").Close().OpenGate(retr.done);
  ConnectData(data, list);
  // The listing's last line has no line end.
  data.Send(
          "drwxr-xr-x   2 joe      joe          4096 Mar  3 12:30 docs\r\n"
          "-rw-r--r--   1 joe      joe             5 Jan  1  2020 notes.txt")
      .Close()
      .OpenGate(list.done);
  data.Start();
  ASSERT_TRUE(Open(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();

  // A file: the refused cwd is no failure, and the owner hears once.
  ASSERT_TRUE(session->ChangeDir("/pub/read me.txt", TRUE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report() << data.Report();
  // Pumping 100 ms more gives a stray second notification time to arrive before the codes are
  // read.
  testsupport::PumpFor(100);  // nothing more comes
  // There is only the login and one completion: the refused cwd adds no report of its own.
  EXPECT_EQ(owner->Codes(), "0 2");
  EXPECT_FALSE(session->GetDirectoryOk());
  EXPECT_EQ(ReadFileBytes(session->GetLocalFile().str()), "Hello\r\n");
  EXPECT_EQ(TempFiles().size(), 1u);

  // A directory: its listing. The temporary file of the last retrieval goes.
  ASSERT_TRUE(session->ChangeDir("/pub", FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report() << data.Report();
  testsupport::PumpFor(100);  // nothing more comes
  EXPECT_EQ(owner->Codes(), "0 2 2");
  EXPECT_TRUE(session->GetDirectoryOk());
  EXPECT_EQ(Names(), (std::vector<std::string>{"docs", "notes.txt"}));
  EXPECT_TRUE(session->GetLocalFile().IsEmpty());
  EXPECT_TRUE(TempFiles().empty());
  session.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
}

TEST_F(FtpApiWndTest, OnlyAPositiveCompletionIsSuccess) {
  // A refused TYPE fails the retrieval and the next data command still
  // sends its own TYPE; a directory change counts only when the server
  // completes it.
  DataLink list;
  ScriptedServer control;
  ftptest::ServeLogin(control);
  control.Expect("type I").SendLine("504 Type not implemented for that parameter");
  ServeData(control, list, "type A", "list");
  struct Case {
    const char* path;
    const char* replies;
    BOOL bDirOk;
  } cases[] = {
      {"/done", "250 OK\r\n", TRUE},
      {"/later", "150 Working\r\n250 OK\r\n", TRUE},
      {"/more", "350 Need more\r\n", FALSE},
      {"/odd", "600 What\r\n", FALSE},
      {"/refused", "550 No such directory\r\n", FALSE},
      {"/busy", "450 Busy\r\n", FALSE},
  };
  // Each cwd's replies are sent exactly as written, so "/later" gets a 150 before its 250.
  for (const Case& c : cases) control.Expect(std::string("cwd ") + c.path).Send(c.replies);
  control.ExpectClose();
  ScriptedServer data;
  ConnectData(data, list);
  data.Send("-rw-r--r--   1 joe      joe            12 Dec 24  2019 a.bin\r\n").Close().OpenGate(list.done);
  data.Start();
  ASSERT_TRUE(Open(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();

  ASSERT_TRUE(session->Retrieve("a.bin", dir.File("a.bin").c_str(), FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_FAILED) << control.Report();
  // After the refused TYPE, the client does not count a type as sent, which is why the listing
  // sends TYPE A again.
  EXPECT_FALSE(session->GetClient()->IsTypeSent());
  ASSERT_TRUE(session->List(""));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report() << data.Report();
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"});

  for (const Case& c : cases) {
    // Setting the opposite of the expected flag first means each cwd must write the flag itself; a
    // value left from the previous case would fail the check.
    session->SetDirectoryOk(!c.bDirOk);
    ASSERT_TRUE(session->ChangeDirOnly(c.path));
    // Every cwd ends in FTPLINK_DONE whether or not it was refused; only GetDirectoryOk tells them
    // apart, and it is true only for a 250, with or without a 150 before it.
    ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << c.path << ": " << control.Report();
    EXPECT_EQ(session->GetDirectoryOk(), c.bDirOk) << c.path;
  }
  testsupport::PumpFor(100);  // nothing more comes
  // The codes are the login, the failed retrieval (3), then the listing and the six cwds, each a
  // completion (2).
  EXPECT_EQ(owner->Codes(), "0 3 2 2 2 2 2 2 2");
  session.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
  // No PORT follows the refused TYPE I.
  EXPECT_EQ(Printable(Transcript(control.ReceivedOn(0))),
            Printable("user joe\r\npass secret\r\ntype I\r\ntype A\r\nport 127,0,0,1,P1,P2\r\nlist\r\n"
                      "cwd /done\r\ncwd /later\r\ncwd /more\r\ncwd /odd\r\ncwd /refused\r\ncwd /busy\r\n"));
}

// Each case has the 226 and the end of the data connection arrive in one order, 100 ms apart, and
// checks that the owner hears exactly one completion.
TEST_F(FtpApiWndTest, OneCompletionWhicheverOfReplyAndDataEndComesFirst) {
  struct Case {
    const char* name;
    bool bRetrieve;
    bool bReplyFirst;
  } cases[] = {
      {"retrieval, reply first", true, true},
      {"retrieval, data first", true, false},
      {"listing, reply first", false, true},
      {"listing, data first", false, false},
  };
  const std::string line = "-rw-r--r--   1 joe      joe            12 Dec 24  2019 a.bin\r\n";
  const std::string file = Payload(70000, 2);
  ScriptedServer control;
  ScriptedServer data;
  ftptest::ServeLogin(control);
  for (const Case& c : cases) {
    DataLink link;
    control.Expect(c.bRetrieve ? "type I" : "type A").SendLine("200 Type set");
    ExpectPort(control, link);
    control.SendLine("200 PORT command successful").Expect(c.bRetrieve ? "retr a.bin" : "list");
    control.SendLine("150 Opening data connection");
    // When the reply comes first, the 226 goes out before the data link may start; otherwise the
    // data link finishes before the 226 is sent.
    if (c.bReplyFirst) {
      control.SendLine("226 Transfer complete").Delay(100).OpenGate(link.go).WaitGate(link.done);
    } else {
      control.OpenGate(link.go).WaitGate(link.done).Delay(100).SendLine("226 Transfer complete");
    }
    ConnectData(data, link);
    data.Send(c.bRetrieve ? file : line).Close().OpenGate(link.done);
  }
  control.ExpectClose();
  data.Start();
  ASSERT_TRUE(Open(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
  int nDone = 0;
  for (const Case& c : cases) {
    if (c.bRetrieve)
      ASSERT_TRUE(session->Retrieve("a.bin", dir.File("a.bin").c_str(), FALSE));
    else
      ASSERT_TRUE(session->List(""));
    ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << c.name << ": " << control.Report() << data.Report();
    // A second completion would show here.
    testsupport::PumpFor(150);
    // nDone counts every case so far, so a transfer that completed twice would leave the total one
    // ahead.
    EXPECT_EQ(owner->Count(FTPLINK_DONE), ++nDone) << c.name;
    if (c.bRetrieve)
      EXPECT_TRUE(ReadFileBytes(dir.File("a.bin")) == file) << c.name;
    else
      EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"}) << c.name;
  }
  EXPECT_EQ(owner->Count(FTPLINK_FAILED), 0);
  session.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
}

TEST_F(FtpApiWndTest, OnlyTheServerMayOpenTheDataConnection) {
  DataLink list;
  ScriptedServer control;
  ftptest::ServeLogin(control);
  ServeData(control, list, "type A", "list");
  control.ExpectClose();
  ScriptedServer data;
  // Someone else on the machine gets in first: the window's connection hangs
  // up on it and keeps waiting for the server.
  ConnectData(data, list, "127.0.0.2");
  data.ExpectClose();
  data.Do([list](ScriptedServer::Session& s) { return s.ConnectTo(*list.port); });
  data.Send("-rw-r--r--   1 joe      joe            12 Dec 24  2019 from the server\r\n")
      .Close()
      .OpenGate(list.done);
  data.Start();
  ASSERT_TRUE(Open(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
  ASSERT_TRUE(session->List(""));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report() << data.Report();
  EXPECT_EQ(Names(), std::vector<std::string>{"from the server"});
  session.reset();
  EXPECT_TRUE(data.Finish()) << data.Report();
  EXPECT_TRUE(control.Finish()) << control.Report();
}

// User names, passwords and paths that hold CR, LF or NUL are refused by the call itself, before
// any connection is made or any command goes out.
TEST_F(FtpApiWndTest, LineBreaksFromAnAddressAreRefusedBeforeAnythingIsSent) {
  ScriptedServer unused;
  unused.Start();
  for (const auto& [user, password] : std::vector<std::pair<CString, CString>>{
           {"joe\r\nDELE x", "secret"}, {"joe", "secret\nx"}, {CString("joe\0x", 5), "secret"}}) {
    // The CString built with length 5 keeps its NUL; each pair makes Open return FALSE, and the
    // unused server sees no connection.
    EXPECT_FALSE(session->Open(owner.get(), kNotifyMsg, "127.0.0.1", user, password, unused.Port()));
  }
  testsupport::PumpFor(100);  // no connection comes
  EXPECT_EQ(unused.Connections(), 0);

  ScriptedServer control;
  ftptest::ServeLogin(control);
  control.Expect("cwd /ok").SendLine("250 OK").ExpectClose();
  ASSERT_TRUE(Open(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
  EXPECT_FALSE(session->Retrieve("/a\r\ndele /b", "", FALSE));
  EXPECT_FALSE(session->List("x\r\nrmd y"));
  EXPECT_FALSE(session->ChangeDir("a\nb", FALSE));
  // The explicit length keeps the NUL inside the path, where a C string would end.
  EXPECT_FALSE(session->ChangeDirOnly(CString("a\0b", 3)));
  // A refused Retrieve leaves no temporary file behind.
  EXPECT_TRUE(TempFiles().empty());
  ASSERT_TRUE(session->ChangeDirOnly("/ok"));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report();
  EXPECT_EQ(owner->Codes(), "0 2");
  session.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
  // The server receives only the login and the one good cwd; nothing from the refused calls
  // reached it.
  EXPECT_EQ(Printable(control.ReceivedOn(0)), Printable("user joe\r\npass secret\r\ncwd /ok\r\n"));
}

TEST_F(FtpApiWndTest, FailuresOnThisSideAreReportedAndTheSessionGoesOn) {
  DataLink retr, list;
  ScriptedServer control;
  ftptest::ServeLogin(control);
  // The data port cannot be set up: no PORT goes out.
  control.Expect("type I").SendLine("200 Type set");
  // The file cannot be written: the data connection is dropped, and the
  // server's late answer to the retr is not taken for the next command's.
  control.Expect("type I").SendLine("200 Type set");
  ExpectPort(control, retr);
  control.SendLine("200 PORT command successful")
      .Expect("retr a.bin")
      .SendLine("150 Opening data connection")
      .OpenGate(retr.go)
      .WaitGate(retr.done)
      .SendLine("426 Connection closed; transfer aborted.");
  ServeData(control, list, "type A", "list");
  control.ExpectClose();
  ScriptedServer data;
  ConnectData(data, retr);
  data.Send(Payload(1000, 4)).ExpectClose().OpenGate(retr.done);
  ConnectData(data, list);
  data.Send("-rw-r--r--   1 joe      joe            12 Dec 24  2019 a.bin\r\n").Close().OpenGate(list.done);
  data.Start();
  ASSERT_TRUE(Open(control));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();

  CNetAppHooks offline;
  offline.ensureConnected = [] { return FALSE; };
  SetNetAppHooks(offline);
  ASSERT_TRUE(session->Retrieve("a.bin", dir.File("a.bin").c_str(), FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_FAILED) << control.Report();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot setup data port."});
  // The hooks are set back to an empty set before the next step.
  SetNetAppHooks({});

  // Clearing first lets the check below see only the one message of the second failure.
  script->Clear();
  // The missing/ directory does not exist under dir, so the file cannot be opened once data
  // arrives; the window drops the data connection, which the data script expects.
  ASSERT_TRUE(session->Retrieve("a.bin", dir.File("missing/a.bin").c_str(), FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_FAILED) << control.Report() << data.Report();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot open file for download."});

  ASSERT_TRUE(session->List(""));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << control.Report() << data.Report();
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"});
  testsupport::PumpFor(100);  // nothing more comes
  // The codes are the login, two failures (3) and the listing's completion (2); the late 426 adds
  // nothing.
  EXPECT_EQ(owner->Codes(), "0 3 3 2");
  session.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
  EXPECT_TRUE(data.Finish()) << data.Report();
}

TEST_F(FtpApiWndTest, ASecondOpenEndsTheFirstSessionAndAFailedConnectIsALoginFailure) {
  ScriptedServer first;
  first.SendLine("220 First").ExpectClose();
  ASSERT_TRUE(Open(first));
  // Waiting until the first connection is accepted makes the second Open end a session that is
  // live.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return first.Connections() == 1; }, 5000));
  ScriptedServer second;
  ftptest::ServeLogin(second);
  // The second server closes right after the login, and the owner hears this as the close (5).
  second.Close();
  ASSERT_TRUE(Open(second));
  // The first connection is closed before the second is made.
  EXPECT_TRUE(first.Finish()) << first.Report();
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << second.Report();
  ASSERT_TRUE(WaitFor(FTPLINK_CLOSED)) << second.Report();
  EXPECT_EQ(owner->Codes(), "0 5");
  EXPECT_TRUE(second.Finish()) << second.Report();

  // Nothing listens on the port any more.
  int nPort = 0;
  {
    ScriptedServer gone;
    nPort = gone.Port();
  }
  // Open still returns TRUE here; the failed connect is reported afterwards as a login failure
  // (1).
  ASSERT_TRUE(session->Open(owner.get(), kNotifyMsg, "127.0.0.1", "joe", "secret", nPort));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGIN_FAILED));
  EXPECT_EQ(owner->Codes(), "0 5 1");
}

TEST_F(FtpApiWndTest, ASessionMadeAndDroppedThroughItsInterfaceClosesItsConnection) {
  ScriptedServer control;
  ftptest::ServeLogin(control);
  control.ExpectClose();
  control.Start();
  // As the browser holds it.
  std::unique_ptr<CFtpLinkSession> link = std::make_unique<CFtpApiWnd>();
  ASSERT_TRUE(link->Open(owner.get(), kNotifyMsg, "127.0.0.1", "joe", "secret", control.Port()));
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << control.Report();
  EXPECT_TRUE(link->IsLoggedIn());
  link.reset();
  EXPECT_TRUE(control.Finish()) << control.Report();
}

}  // namespace
}  // namespace ftpapitest
