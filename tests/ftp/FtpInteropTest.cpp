// The FTP window against a real server: pyftpdlib (python3-pyftpdlib, from
// scripts/deps) on 127.0.0.1, active mode, driven as a user drives the window:
// keys on the panes, the commands of its menu, dialogs answered.

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "ftp/FtpDialogs.h"
#include "ftp/FtpStrings.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/WidgetBridge.h"
#include "shell/FileKind.h"
#include "shell/ShellStrings.h"
#include "tests/ftp/FtpWindowSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FtpServer.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ToolkitInput.h"
#include "tests/support/SendCommand.h"

namespace ftptest {
namespace {

namespace fs = std::filesystem;
using testsupport::FileSha256;
using testsupport::PumpUntil;
using testsupport::PumpUntilWindow;
using testsupport::PyFtpd;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr int kWaitMs = 20000;

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Waits until the server has received exactly these commands since the mark
// (PORT lines left out), and checks what it received.
#define EXPECT_COMMANDS(mark, ...)                     \
  do {                                                 \
    std::vector<std::string> expected{__VA_ARGS__};    \
    EXPECT_EQ(WaitCommands(mark, expected), expected); \
  } while (0)

class FtpInteropTest : public FtpWindowTest {
 protected:
  // Starts the server on root with options; false when it is not there.
  bool StartServer(const std::vector<std::string>& options = {"--commands"}) {
    fs::create_directories(home.File("run"));
    server = std::make_unique<PyFtpd>(home.File("root"), home.File("run"), "joe", "secret", options);
    if (!server->Up()) return false;
    portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{21, server->Port()}});
    return true;
  }
  CFtpMDIChildWnd* Login() {
    CFtpHostEntry entry;
    entry.m_strHost = "127.0.0.1";
    entry.m_strUser = "joe";
    entry.m_strPassword = "secret";
    return OpenWindow(&entry);
  }
  // The commands the server received, from the first one on.
  std::vector<std::string> Commands() {
    std::vector<std::string> out;
    std::string log = server->Log();
    size_t at = 0;
    while ((at = log.find("CMD ", at)) != std::string::npos) {
      size_t end = log.find('\n', at);
      out.push_back(log.substr(at + 4, end - at - 4));
      at = end;
    }
    return out;
  }
  // The commands received since the mark, without the PORT lines.
  std::vector<std::string> CommandsSince(size_t mark) {
    std::vector<std::string> all = Commands(), out;
    for (size_t i = mark; i < all.size(); ++i)
      if (all[i].rfind("port ", 0) != 0) out.push_back(all[i]);
    return out;
  }
  std::vector<std::string> WaitCommands(size_t mark, const std::vector<std::string>& expected) {
    PumpUntil([&] { return CommandsSince(mark) == expected; }, kWaitMs);
    return CommandsSince(mark);
  }
  bool Idle(CFtpMDIChildWnd* p) { return p->IsIdle() && p->GetStatusBar().GetPaneText(0) == "Done"; }
  void SendCommand(CFtpMDIChildWnd* p, UINT nId) { EXPECT_TRUE(testsupport::SendCommand(*p, nId)); }
  // Logged in to a slow server whose root holds the file, with its download
  // to local/ under way in *pp.
  void StartSlowDownload(const std::string& name, const std::string& bytes, CFtpMDIChildWnd** pp) {
    fs::create_directories(home.File("root"));
    fs::create_directories(home.File("local"));
    ASSERT_TRUE(WriteFileBytes(home.File("root/" + name), bytes));
    ASSERT_TRUE(StartServer({"--slow"})) << server->Log();
    CFtpMDIChildWnd* p = *pp = Login();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(List(p), name) >= 0; }, kWaitMs));
    CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/" + name).c_str())});
    List(p).SelectIndex(RowOf(List(p), name), 1);
    SendCommand(p, ID_FTP_DOWNLOAD);
    ASSERT_TRUE(PumpUntil([&] { return p->IsTransferring(); }, kWaitMs)) << server->Log();
  }

  // Two windows on a server whose root holds six files, the second
  // maximized and active, the first at its size in front of it.
  void OpenBesideAMaximized(CFtpMDIChildWnd** pp, CFtpMDIChildWnd** pq) {
    fs::create_directories(home.File("root"));
    fs::create_directories(home.File("local"));
    for (const char* name : {"alpha.txt", "bravo.txt", "charlie.txt", "delta.txt", "echo.txt", "foxtrot.txt"})
      ASSERT_TRUE(WriteFileBytes(home.File(std::string("root/") + name), name));
    ASSERT_TRUE(StartServer()) << server->Log();
    CFtpMDIChildWnd* p = *pp = Login();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Idle(p) && Rows(List(p)).size() == 6; }, kWaitMs)) << server->Log();
    CFtpMDIChildWnd* q = *pq = Login();
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Idle(q) && Rows(List(q)).size() == 6; }, kWaitMs)) << server->Log();
    q->MDIMaximize();
    p->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntilWindow([&] { return m_pMainFrame->MDIGetActive() == q && q->IsZoomed(); }));
    ASSERT_FALSE(p->IsZoomed());
    ASSERT_EQ(RowOf(List(p), "charlie.txt"), 2);
  }

  // Waits until w has downloaded name into local/ with a RETR sent since
  // the command mark.
  void WaitForDownload(CFtpMDIChildWnd* w, const std::string& name, size_t mark) {
    ASSERT_TRUE(PumpUntil([&] { return w->IsIdle() && fs::exists(home.File("local/" + name)); }, kWaitMs))
        << server->Log();
    const std::vector<std::string> commands = CommandsSince(mark);
    EXPECT_NE(std::find(commands.begin(), commands.end(), "retr /" + name), commands.end()) << server->Log();
  }

  std::unique_ptr<PyFtpd> server;
  std::unique_ptr<testsupport::PortMapGuard> portMap;
};

TEST_F(FtpInteropTest, BrowseTransferAndChangeAUnixServer) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(home.File("root/pub/docs"));
  fs::create_directories(home.File("local"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/readme.txt"), "Welcome\r\n"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/pub/a.bin"), RandomBytes(300000, 1)));
  ASSERT_TRUE(WriteFileBytes(home.File("root/pub/b.txt"), "Plain text\r\nin two lines\r\n"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/pub/c.dat"), RandomBytes(70000, 2)));
  ASSERT_TRUE(WriteFileBytes(home.File("root/pub/docs/x.txt"), "x"));
  ASSERT_TRUE(WriteFileBytes(home.File("local/README.TXT"), RandomBytes(50000, 3)));
  ASSERT_TRUE(StartServer()) << server->Log();
  CMessageBoxScript boxes;

  // Login, pwd, the first listing: a plain "list".
  CFtpMDIChildWnd* p = Login();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(List(p), "readme.txt") >= 0; }, kWaitMs))
      << server->Log();
  EXPECT_COMMANDS(0, "user joe", "PASS ***", "pwd", "list");
  EXPECT_EQ(p->m_listing.nMode, FTP_LISTING_UNIX);
  EXPECT_EQ(p->m_strCurrentDir, "/");
  EXPECT_EQ(Rows(Tree(p)), (std::vector<std::string>{"/", "pub"}));
  EXPECT_EQ(p->GetFtpDocument()->GetTitle(), "127.0.0.1: /");
  EXPECT_FALSE(p->m_bUploadDisabled);

  // Enter pub from the tree: cwd, then a listing that names the directory.
  size_t mark = Commands().size();
  Activate(Tree(p), RowOf(Tree(p), "pub"));
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(List(p), "a.bin") >= 0; }, kWaitMs)) << server->Log();
  EXPECT_COMMANDS(mark, "cwd /pub", "list /pub");
  EXPECT_EQ(Rows(Tree(p)), (std::vector<std::string>{"/", "pub", "docs"}));
  EXPECT_EQ(Rows(List(p)).size(), 3u);
  EXPECT_EQ(p->GetFtpDocument()->GetTitle(), "127.0.0.1: /pub");

  // Download the three files: a TYPE before each RETR, one TYPE A after.
  mark = Commands().size();
  for (const char* name : {"a.bin", "b.txt", "c.dat"})
    CFileDialog::QueueTestAnswer(IDOK, {CString(home.File(std::string("local/") + name).c_str())});
  List(p).SelectAll(1);
  SendCommand(p, ID_FTP_DOWNLOAD);
  ASSERT_TRUE(PumpUntil(
      [&] { return p->IsIdle() && p->m_bTypeAOnServer && fs::exists(home.File("local/c.dat")); }, kWaitMs))
      << server->Log();
  EXPECT_COMMANDS(mark, "type I", "retr /pub/a.bin", "type I", "retr /pub/b.txt", "type I", "retr /pub/c.dat",
                  "type A");
  for (const char* name : {"a.bin", "b.txt", "c.dat"})
    EXPECT_EQ(FileSha256(home.File(std::string("local/") + name)),
              FileSha256(home.File(std::string("root/pub/") + name)))
        << name;
  EXPECT_EQ(FileSha256(home.File("local/a.bin")).size(), 64u);

  // View a text file: fetched into the program's "ftp" folder and opened as
  // text. A file with other bytes goes by the file opener's kinds; this one
  // has none, and nothing is opened.
  List(p).SelectAll(0);
  List(p).SelectIndex(RowOf(List(p), "b.txt"), 1);
  mark = Commands().size();
  SendCommand(p, ID_FTP_VIEW_FILE);
  EXPECT_COMMANDS(mark, "type I", "retr /pub/b.txt", "type A");
  ASSERT_TRUE(PumpUntil([&] { return !opened.empty() && p->IsIdle() && p->m_bTypeAOnServer; }, kWaitMs));
  EXPECT_EQ(opened[0].path, home.File("ftp/b.txt"));
  EXPECT_EQ(opened[0].kind, FILEKIND_TEXT);
  EXPECT_EQ(ReadFileBytes(home.File("ftp/b.txt")), "Plain text\r\nin two lines\r\n");
  List(p).SelectAll(0);
  List(p).SelectIndex(RowOf(List(p), "c.dat"), 1);
  mark = Commands().size();
  SendCommand(p, ID_FTP_VIEW_FILE);
  EXPECT_COMMANDS(mark, "type I", "retr /pub/c.dat", "type A");
  ASSERT_TRUE(
      PumpUntil([&] { return !boxes.Shown().empty() && p->IsIdle() && p->m_bTypeAOnServer; }, kWaitMs));
  EXPECT_EQ(boxes.Shown().back().nIDPrompt, static_cast<UINT>(IDS_CANNOT_DETERMINE_FILE_TYPE));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(FileSha256(home.File("ftp/c.dat")), FileSha256(home.File("root/pub/c.dat")));

  // Upload README.TXT: stored as /pub/readme.txt, then the listing again.
  mark = Commands().size();
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/README.TXT").c_str())});
  SendCommand(p, ID_FTP_UPLOAD);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(List(p), "readme.txt") >= 0; }, kWaitMs))
      << server->Log();
  EXPECT_COMMANDS(mark, "type I", "stor /pub/readme.txt", "type A", "list /pub");
  EXPECT_EQ(FileSha256(home.File("root/pub/readme.txt")), FileSha256(home.File("local/README.TXT")));

  // Delete a.bin (Yes) and b.txt (No): only a.bin goes, then the listing.
  mark = Commands().size();
  boxes.Clear();
  boxes.AnswerText("delete a.bin?", IDYES);
  boxes.AnswerText("delete b.txt?", IDNO);
  List(p).SelectAll(0);
  List(p).SelectIndex(RowOf(List(p), "a.bin"), 1);
  List(p).SelectIndex(RowOf(List(p), "b.txt"), 1);
  SendCommand(p, ID_FTP_DELETE);
  ASSERT_TRUE(PumpUntil([&] { return boxes.PendingAnswers() == 0 && Idle(p) && RowOf(List(p), "a.bin") < 0; },
                        kWaitMs))
      << server->Log();
  EXPECT_COMMANDS(mark, "dele /pub/a.bin", "list /pub");
  EXPECT_FALSE(fs::exists(home.File("root/pub/a.bin")));
  EXPECT_TRUE(fs::exists(home.File("root/pub/b.txt")));
  EXPECT_GE(RowOf(List(p), "b.txt"), 0);

  // Make a directory by name, then remove it, selected in the tree.
  mark = Commands().size();
  WhenDialogUp<CFtpDirNameDlg>([](CFtpDirNameDlg& d) {
    d.SetDlgItemText(IDC_FTP_DIRECTORY_NAME, "newdir");
    d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  SendCommand(p, ID_FTP_MAKE_DIRECTORY);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(Tree(p), "newdir") >= 0; }, kWaitMs)) << server->Log();
  EXPECT_TRUE(fs::is_directory(home.File("root/pub/newdir")));
  Tree(p).SelectIndex(RowOf(Tree(p), "newdir"), 1);
  SendCommand(p, ID_FTP_REMOVE_DIRECTORY);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(Tree(p), "newdir") < 0; }, kWaitMs)) << server->Log();
  EXPECT_FALSE(fs::exists(home.File("root/pub/newdir")));
  EXPECT_COMMANDS(mark, "mkd /pub/newdir", "list /pub", "rmd /pub/newdir", "list /pub");
  EXPECT_EQ(Rows(Tree(p)), (std::vector<std::string>{"/", "pub", "docs"}));

  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
    p->MDIMaximize();
    testsupport::PumpUntilWindow([&] { return p->IsZoomed(); });
    AfxWidgetFromHandle(m_pMainFrame->m_hWnd)->grab().save(QString(dir) + "/ftp-window.png");
  }
  for (const CShownMessageBox& box : boxes.Shown()) EXPECT_TRUE(box.bScripted) << box.strText.str();
}

TEST_F(FtpInteropTest, StopDuringATransferReconnectsToTheSameDirectory) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(home.File("root/pub"));
  fs::create_directories(home.File("local"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/pub/big.bin"), RandomBytes(4 << 20, 4)));
  ASSERT_TRUE(StartServer({"--commands", "--slow"})) << server->Log();
  CFtpMDIChildWnd* p = Login();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(Tree(p), "pub") >= 0; }, kWaitMs));
  Activate(Tree(p), RowOf(Tree(p), "pub"));
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(List(p), "big.bin") >= 0; }, kWaitMs));

  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/big.bin").c_str())});
  List(p).SelectIndex(RowOf(List(p), "big.bin"), 1);
  SendCommand(p, ID_FTP_DOWNLOAD);
  ASSERT_TRUE(
      PumpUntil([&] { return p->GetStatusBar().GetPaneText(0).Find("Getting file... ") == 0; }, kWaitMs));
  size_t mark = Commands().size();
  SendCommand(p, ID_FTP_STOP);
  EXPECT_EQ(p->GetStatusBar().GetPaneText(0), "Stopped");
  ASSERT_TRUE(PumpUntil([&] { return !p->m_bReconnecting && p->IsIdle(); }, kWaitMs)) << server->Log();
  // Logged in again and back in /pub, without a new listing.
  EXPECT_COMMANDS(mark, "user joe", "PASS ***", "cwd /pub");
  EXPECT_FALSE(fs::exists(home.File("local/big.bin")));
  EXPECT_GE(RowOf(List(p), "big.bin"), 0);
  EXPECT_TRUE(p->IsClientConnected());
  EXPECT_EQ(p->m_strCurrentDir, "/pub");
}

TEST_F(FtpInteropTest, ANonUnixServerIsListedByPairingListAndNlst) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(home.File("root/pub"));
  fs::create_directories(home.File("local"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/readme.txt"), "Welcome\r\n"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/data.bin"), RandomBytes(40000, 5)));
  ASSERT_TRUE(WriteFileBytes(home.File("root/pub/inner.txt"), RandomBytes(20000, 6)));
  ASSERT_TRUE(StartServer({"--commands", "--dos"})) << server->Log();
  CFtpMDIChildWnd* p = Login();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && Rows(List(p)).size() == 4; }, kWaitMs)) << server->Log();
  EXPECT_COMMANDS(0, "user joe", "PASS ***", "pwd", "list", "nlst");
  EXPECT_EQ(p->m_listing.nMode, FTP_LISTING_NONUNIX);
  EXPECT_EQ(p->m_listing.names, (std::vector<CString>{"..", "data.bin", "pub", "readme.txt"}));
  std::vector<std::string> rows = Rows(List(p));
  EXPECT_EQ(rows[0], "..");
  EXPECT_NE(rows[2].find("<DIR>"), std::string::npos);
  EXPECT_EQ(Rows(Tree(p)), std::vector<std::string>{"NonUnix Path: /"});

  // A directory's row: cwd succeeds, and the directory is listed.
  size_t mark = Commands().size();
  Activate(List(p), 2);
  ASSERT_TRUE(PumpUntil(
      [&] { return Idle(p) && p->m_listing.names.size() == 2 && p->m_strCurrentDir == "/pub"; }, kWaitMs))
      << server->Log();
  EXPECT_COMMANDS(mark, "cwd pub", "pwd", "list", "nlst");
  EXPECT_EQ(Rows(Tree(p)), std::vector<std::string>{"NonUnix Path: /pub"});

  // A file's row: the cwd fails quietly, and the file is fetched.
  mark = Commands().size();
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/inner.txt").c_str())});
  Activate(List(p), 1);
  ASSERT_TRUE(PumpUntil(
      [&] { return p->IsIdle() && p->m_bTypeAOnServer && fs::exists(home.File("local/inner.txt")); },
      kWaitMs))
      << server->Log();
  EXPECT_COMMANDS(mark, "cwd inner.txt", "type I", "retr inner.txt", "type A");
  EXPECT_EQ(FileSha256(home.File("local/inner.txt")), FileSha256(home.File("root/pub/inner.txt")));
  EXPECT_EQ(p->GetStatusBar().GetPaneText(0).Find("ERROR"), -1);

  // Connecting again from a window with a session opens another window,
  // which logs in by itself.
  p->StartSession("127.0.0.1", "joe", "secret");
  CFtpMDIChildWnd* second = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        POSITION pos = m_pTemplate->GetFirstDocPosition();
        for (CDocument* pDoc = nullptr; pos;) {
          pDoc = m_pTemplate->GetNextDoc(pos);
          POSITION posView = pDoc->GetFirstViewPosition();
          auto* pFrame = dynamic_cast<CFtpMDIChildWnd*>(pDoc->GetNextView(posView)->GetParentFrame());
          if (pFrame != p) second = pFrame;
        }
        return second && Idle(second) && second->m_listing.names.size() == 4;
      },
      kWaitMs));
  EXPECT_FALSE(TestApp().m_bOpeningFtp);

  // ".." goes back up.
  Activate(List(p), 0);
  ASSERT_TRUE(PumpUntil(
      [&] { return Idle(p) && p->m_strCurrentDir == "/" && p->m_listing.names.size() == 4; }, kWaitMs));
}

// Two windows on the server, the second maximized, the first at its size in
// front of it: a double-click on the first window's third row downloads
// that file, not the one that lies there once the window is maximized,
// which it is once the double-click is done.
TEST_F(FtpInteropTest, ADoubleClickBesideAMaximizedWindowFetchesTheRowClicked) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  CFtpMDIChildWnd *p = nullptr, *q = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenBesideAMaximized(&p, &q));

  const size_t mark = Commands().size();
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/charlie.txt").c_str())});
  ASSERT_TRUE(testsupport::DoubleClickRowActivating(List(p), 2));
  ASSERT_NO_FATAL_FAILURE(WaitForDownload(p, "charlie.txt", mark));
  EXPECT_EQ(ReadFileBytes(home.File("local/charlie.txt")), "charlie.txt");
  EXPECT_TRUE(PumpUntilWindow([&] { return m_pMainFrame->MDIGetActive() == p && p->IsZoomed(); }));
  EXPECT_FALSE(q->IsZoomed());
}

// The first window clicked, then within the double-click interval a
// double-click on a row of the maximized one where it shows beside the
// first: that press goes to what the user sees there, the maximized
// window's row, which is downloaded; the first window, which would have
// taken the press had it been maximized under it, stays at its size behind
// the maximized one, now the active one.
TEST_F(FtpInteropTest, ADoubleClickOnTheMaximizedWindowRightAfterAClickBesideItFetchesItsRow) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  CFtpMDIChildWnd *p = nullptr, *q = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenBesideAMaximized(&p, &q));
  ASSERT_EQ(RowOf(List(q), "foxtrot.txt"), 5);

  const size_t mark = Commands().size();
  ASSERT_TRUE(testsupport::ClickRowActivating(List(p), 1));
  ASSERT_EQ(m_pMainFrame->MDIGetActive(), p);
  ASSERT_FALSE(p->IsZoomed());
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/foxtrot.txt").c_str())});
  ASSERT_TRUE(testsupport::DoubleClickRowActivating(List(q), 5, true));
  ASSERT_NO_FATAL_FAILURE(WaitForDownload(q, "foxtrot.txt", mark));
  EXPECT_EQ(ReadFileBytes(home.File("local/foxtrot.txt")), "foxtrot.txt");
  EXPECT_EQ(m_pMainFrame->MDIGetActive(), q);
  EXPECT_TRUE(q->IsZoomed());
  EXPECT_FALSE(p->IsZoomed());
  EXPECT_TRUE(p->IsIdle());
}

// On a loaded machine the double-click's second click can still wait in
// the queue when the interval runs out on the program's clock: it is taken
// in before the window is maximized, and the row under the first press is
// the one downloaded.
TEST_F(FtpInteropTest, ADoubleClickWhoseSecondClickIsQueuedPastTheIntervalFetchesTheRowClicked) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  CFtpMDIChildWnd *p = nullptr, *q = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenBesideAMaximized(&p, &q));

  const size_t mark = Commands().size();
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/charlie.txt").c_str())});
  ASSERT_TRUE(testsupport::DoubleClickRowPastTimeOut(List(p), 2));
  ASSERT_NO_FATAL_FAILURE(WaitForDownload(p, "charlie.txt", mark));
  EXPECT_TRUE(PumpUntilWindow([&] { return m_pMainFrame->MDIGetActive() == p && p->IsZoomed(); }));
  EXPECT_FALSE(q->IsZoomed());
}

// An upload that the server refuses is reported with the server's reply,
// not as done.
TEST_F(FtpInteropTest, ARefusedUploadShowsTheServersReply) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(home.File("root"));
  fs::create_directories(home.File("local"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/readme.txt"), "Welcome\r\n"));
  ASSERT_TRUE(WriteFileBytes(home.File("local/notes.txt"), "Not for this server\r\n"));
  ASSERT_TRUE(StartServer({"--commands", "--readonly"})) << server->Log();
  CMessageBoxScript boxes;
  CFtpMDIChildWnd* p = Login();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && RowOf(List(p), "readme.txt") >= 0; }, kWaitMs));
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/notes.txt").c_str())});
  SendCommand(p, ID_FTP_UPLOAD);
  ASSERT_TRUE(PumpUntil([&] { return !boxes.Shown().empty() && Idle(p); }, kWaitMs)) << server->Log();
  ASSERT_EQ(boxes.Shown().size(), 1u);
  const CShownMessageBox& box = boxes.Shown()[0];
  EXPECT_EQ(box.nIDPrompt, static_cast<UINT>(IDS_FTP_UPLOAD_REFUSED));
  EXPECT_NE(box.strText.Find("\"notes.txt\""), -1) << box.strText.str();
  EXPECT_EQ(box.strText.Find("550"), box.strText.Find("reply: ") + 7) << box.strText.str();
  EXPECT_FALSE(fs::exists(home.File("root/notes.txt")));
}

// Closing the window while a file is being sent asks first; No keeps the
// window and the transfer, Yes aborts it (ABOR) and says the server keeps a
// partial file. A second close while that box is up (an exit asked for by
// another program) waits for it: the window is not closed under its box.
TEST_F(FtpInteropTest, ClosingDuringAnUploadAsksThenAbortsIt) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(home.File("root"));
  fs::create_directories(home.File("local"));
  const size_t nSize = 4 << 20;
  ASSERT_TRUE(WriteFileBytes(home.File("local/big.bin"), RandomBytes(nSize, 7)));
  ASSERT_TRUE(StartServer({"--commands", "--slow"})) << server->Log();
  CMessageBoxScript boxes;
  CFtpMDIChildWnd* p = Login();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p); }, kWaitMs));
  CFileDialog::QueueTestAnswer(IDOK, {CString(home.File("local/big.bin").c_str())});
  SendCommand(p, ID_FTP_UPLOAD);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return p->IsTransferring() && fs::exists(home.File("root/big.bin")) &&
               fs::file_size(home.File("root/big.bin")) > 0;
      },
      kWaitMs))
      << server->Log();
  boxes.AnswerId(IDS_FTP_CLOSE_DURING_UPLOAD, IDNO);
  p->SendMessage(WM_CLOSE);
  EXPECT_EQ(testsupport::DocumentsOf(m_pTemplate).size(), 1u);
  EXPECT_TRUE(p->IsTransferring());
  boxes.AnswerId(IDS_FTP_CLOSE_DURING_UPLOAD, IDYES);
  size_t mark = Commands().size();
  const HWND hWnd = p->m_hWnd;
  bool bClosedUnderBox = false;
  boxes.OnShow([&](const CShownMessageBox& box) {
    if (box.nIDPrompt != IDS_FTP_UPLOAD_PARTIAL) return;
    ::SendMessage(hWnd, WM_CLOSE, 0, 0);
    bClosedUnderBox = !::IsWindow(hWnd);
  });
  p->SendMessage(WM_CLOSE);
  boxes.OnShow(nullptr);
  EXPECT_FALSE(bClosedUnderBox);
  ASSERT_TRUE(PumpUntil([&] { return testsupport::DocumentsOf(m_pTemplate).empty(); }, kWaitMs));
  std::vector<UINT> ids;
  for (const CShownMessageBox& box : boxes.Shown()) ids.push_back(box.nIDPrompt);
  EXPECT_EQ(ids, (std::vector<UINT>{IDS_FTP_CLOSE_DURING_UPLOAD, IDS_FTP_CLOSE_DURING_UPLOAD,
                                    IDS_FTP_UPLOAD_PARTIAL}));
  EXPECT_NE(boxes.Shown().back().strText.Find("big.bin on the server"), -1)
      << boxes.Shown().back().strText.str();
  EXPECT_COMMANDS(mark, "ABOR");
  EXPECT_LT(fs::file_size(home.File("root/big.bin")), nSize);
}

// The program's exit asks about a running download as closing the window
// does: No keeps the window and the transfer; Yes stands for that exit
// only, and an exit that another window refused leaves the question to be
// asked again when the window closes.
TEST_F(FtpInteropTest, TheExitAsksAboutARunningDownloadAsClosingDoes) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  CMessageBoxScript boxes;
  CFtpMDIChildWnd* p = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSlowDownload("big.bin", RandomBytes(4 << 20, 9), &p));
  auto asked = [&] {
    int n = 0;
    for (const CShownMessageBox& box : boxes.Shown()) n += box.nIDPrompt == IDS_FTP_CLOSE_DURING_DOWNLOAD;
    return n;
  };

  boxes.AnswerId(IDS_FTP_CLOSE_DURING_DOWNLOAD, IDNO);
  EXPECT_FALSE(p->QueryExit());
  EXPECT_EQ(asked(), 1);
  EXPECT_TRUE(p->IsTransferring());
  // Yes, then another window refuses that exit: the window asks again as it
  // closes.
  boxes.AnswerId(IDS_FTP_CLOSE_DURING_DOWNLOAD, IDYES);
  EXPECT_TRUE(p->QueryExit());
  p->ForgetExitAnswer();
  TestApp().m_bExitPending = TRUE;
  boxes.AnswerId(IDS_FTP_CLOSE_DURING_DOWNLOAD, IDNO);
  p->SendMessage(WM_CLOSE);
  EXPECT_EQ(asked(), 3);
  ASSERT_EQ(testsupport::DocumentsOf(m_pTemplate).size(), 1u) << "closed unasked";
  EXPECT_TRUE(p->IsTransferring());
  // Yes to the next exit: its close asks no more and stops the transfer.
  boxes.AnswerId(IDS_FTP_CLOSE_DURING_DOWNLOAD, IDYES);
  EXPECT_TRUE(p->QueryExit());
  p->SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return testsupport::DocumentsOf(m_pTemplate).empty(); }, kWaitMs));
  TestApp().m_bExitPending = FALSE;
  EXPECT_EQ(asked(), 4);
  EXPECT_LT(fs::exists(home.File("local/big.bin")) ? fs::file_size(home.File("local/big.bin")) : 0u,
            size_t{4} << 20);
}

// The question about a running download is answered before anything else
// closes the window: a second close while it is up asks nothing and closes
// nothing, and No keeps the window and the transfer and ends the program's
// exit under way.
TEST_F(FtpInteropTest, TheQuestionAboutARunningDownloadIsAnsweredFirst) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  CMessageBoxScript boxes;
  CFtpMDIChildWnd* p = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSlowDownload("big.bin", RandomBytes(4 << 20, 9), &p));

  // The exit closes the window, which asks; another close comes meanwhile.
  TestApp().m_bExitPending = TRUE;
  const int nRefused = TestApp().m_nCloseRefused;
  bool bClosedAgain = false;
  boxes.OnShow([&](const CShownMessageBox&) {
    if (bClosedAgain) return;
    bClosedAgain = true;
    p->SendMessage(WM_CLOSE);
  });
  boxes.AnswerId(IDS_FTP_CLOSE_DURING_DOWNLOAD, IDNO);
  p->SendMessage(WM_CLOSE);
  boxes.OnShow(nullptr);
  TestApp().m_bExitPending = FALSE;
  EXPECT_EQ(boxes.Shown().size(), 1u);
  ASSERT_EQ(testsupport::DocumentsOf(m_pTemplate).size(), 1u);
  EXPECT_TRUE(p->IsTransferring());
  EXPECT_EQ(TestApp().m_nCloseRefused, nRefused + 1) << "the exit is told";

  boxes.AnswerId(IDS_FTP_CLOSE_DURING_DOWNLOAD, IDYES);
  p->SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return testsupport::DocumentsOf(m_pTemplate).empty(); }, kWaitMs));
}

// A download that ends while the exit's question about it is up leaves
// nothing to keep: No to the stale question does not keep the program.
TEST_F(FtpInteropTest, ADownloadThatEndsWhileTheExitAsksHoldsNothingBack) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  const std::string bytes = RandomBytes(1 << 20, 4);
  CMessageBoxScript boxes;
  CFtpMDIChildWnd* p = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartSlowDownload("small.bin", bytes, &p));

  // The user reads the question while the rest of the file arrives.
  boxes.OnShow([&](const CShownMessageBox&) { PumpUntil([&] { return !p->IsTransferring(); }, kWaitMs); });
  boxes.AnswerId(IDS_FTP_CLOSE_DURING_DOWNLOAD, IDNO);
  EXPECT_TRUE(p->QueryExit());
  boxes.OnShow(nullptr);
  EXPECT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(fs::file_size(home.File("local/small.bin")), bytes.size());
}

// A UTF-8 name from a real server fills its column by characters: a short
// one is padded to 30 of them (the size column stays in place), a long one
// is cut after 30, never inside a character.
TEST_F(FtpInteropTest, Utf8NamesKeepTheirColumns) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  const std::string shortName = "caf\xC3\xA9 \xE2\x80\x93 \xE6\x96\x87\xE6\xA1\xA3.txt";  // café – 文档.txt
  std::string longName;
  for (int i = 0; i < 16; ++i) longName += "\xC3\xBC\xE6\x96\x87";  // ü文, 32 characters
  fs::create_directories(home.File("root"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/" + shortName), "12345"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/" + longName), "1234567"));
  ASSERT_TRUE(StartServer()) << server->Log();
  CFtpMDIChildWnd* p = Login();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && Rows(List(p)).size() == 2; }, kWaitMs)) << server->Log();
  std::string cut;
  for (int i = 0; i < 15; ++i) cut += "\xC3\xBC\xE6\x96\x87";  // the first 30 characters
  for (const auto& [prefix, size] : {std::pair{shortName + std::string(17, ' '), "5"}, std::pair{cut, "7"}}) {
    int row = RowOf(List(p), prefix);
    ASSERT_GE(row, 0) << testsupport::Printable(prefix);
    std::string text = Rows(List(p))[static_cast<size_t>(row)];
    EXPECT_EQ(text.substr(0, prefix.size() + 12), prefix + std::string(10, ' ') + size + " ")
        << testsupport::Printable(text);
  }
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
    p->MDIMaximize();
    testsupport::PumpUntilWindow([&] { return p->IsZoomed(); });
    AfxWidgetFromHandle(m_pMainFrame->m_hWnd)->grab().save(QString(dir) + "/ftp-utf8-names.png");
  }
}

// A name in Latin-1 (bytes of which happen to form UTF-8) is listed with
// its own characters, read one way for the whole name, and a file fetched
// under it is saved under those characters.
TEST_F(FtpInteropTest, ALatin1NameIsListedAndSavedWithItsOwnCharacters) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  const std::string remote = "d\xE9j\xE0\xA0\xBB.txt";
  const std::string shown = "d\xC3\xA9j\xC3\xA0\xC2\xA0\xC2\xBB.txt";  // déjà ».txt
  fs::create_directories(home.File("root"));
  ASSERT_TRUE(WriteFileBytes(home.File("root/" + remote), "deja vu\r\n"));
  ASSERT_TRUE(StartServer()) << server->Log();
  CFtpMDIChildWnd* p = Login();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Idle(p) && Rows(List(p)).size() == 1; }, kWaitMs)) << server->Log();
  const int row = RowOf(List(p), shown + " ");
  ASSERT_GE(row, 0) << testsupport::Printable(Rows(List(p))[0]);
  List(p).SelectAll(0);
  List(p).SelectIndex(row, 1);
  SendCommand(p, ID_FTP_VIEW_FILE);
  ASSERT_TRUE(PumpUntil([&] { return !opened.empty() && p->IsIdle(); }, kWaitMs)) << server->Log();
  EXPECT_EQ(opened[0].path, home.File("ftp/" + shown));
  EXPECT_EQ(ReadFileBytes(home.File("ftp/" + shown)), "deja vu\r\n");
}

}  // namespace
}  // namespace ftptest
