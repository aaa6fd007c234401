// The FTP window's host list (ftp.hst), its tree and list controls, its
// dialogs and its keys.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ftp/FtpConnectDlg.h"
#include "ftp/FtpDialogs.h"
#include "ftp/FtpNodeBatch.h"
#include "ftp/FtpStrings.h"
#include "platform/core/File.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "tests/ftp/FtpWindowSupport.h"
#include "tests/support/Pump.h"

#include <QWidget>

#include "platform/ui/WidgetBridge.h"

namespace ftptest {
namespace {

namespace fs = std::filesystem;
using testsupport::FixturePath;
using testsupport::PumpUntil;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A pane that holds one control, as the views do.
class PaneTest : public FtpWindowTest {
 protected:
  // Each pane test gets a new 400 by 300 top-level window as the parent of its control. The FTP
  // window fixture's set-up runs first, so the home directory and the globals exist before the
  // pane does.
  void SetUp() override {
    FtpWindowTest::SetUp();
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "pane", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
  }
  // The parent is destroyed before the fixture tears down the main window and the net object,
  // which reverses the set-up order.
  void TearDown() override {
    m_parent.DestroyWindow();
    FtpWindowTest::TearDown();
  }
  CWnd m_parent;
};

// ftp.hst -------------------------------------------------------------------------------

class FtpHostListTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    // The box finds ftp.hst in the program directory as it is when the box
    // is made.
    m_pBox = std::make_unique<CFtpHostComboBox>();
    // 1147 is only the child's control ID. The second box below uses 1148, so the two children
    // under one parent have different IDs.
    ASSERT_TRUE(m_pBox->Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &m_parent, 1147));
  }
  // The path of ftp.hst inside the test's home directory, which the fixture's SetUp made the
  // program directory.
  std::string HostFile() { return home.File("ftp.hst"); }
  std::unique_ptr<CFtpHostComboBox> m_pBox;
};

TEST_F(FtpHostListTest, TwentyHostsNewestFirstWithoutPasswords) {
  // Hosts are added from host01 to host21, so host01 is the oldest and drops out when the list
  // keeps 20. Odd numbers are anonymous (i % 2), and every host is given a password.
  for (int i = 1; i <= 21; ++i) {
    CString host, user;
    host.Format("host%02d.example", i);
    user.Format("user%02d", i);
    m_pBox->AddHost(host, i % 2, user, "secret");
  }
  // Known in another letter case: it moves up and keeps its stored details.
  m_pBox->AddHost("HOST05.EXAMPLE", FALSE, "someoneelse", "other");
  // The file must equal the stored fixture byte for byte, so a change to the format or to the
  // order shows up here.
  EXPECT_EQ(ReadFileBytes(HostFile()), ReadFileBytes(FixturePath("ftp/hosts20.hst")));

  CFtpHostComboBox reread;
  ASSERT_TRUE(reread.Create(CBS_DROPDOWN | WS_CHILD, CRect(0, 0, 200, 100), &m_parent, 1148));
  // A second box reads the file on its own. A whole file returns TRUE and selects the newest host.
  EXPECT_TRUE(reread.LoadHostList());
  ASSERT_EQ(reread.GetCount(), 20);
  EXPECT_EQ(reread.GetCurSel(), 0);
  CFtpHostEntry* first = reread.GetEntry(0);
  ASSERT_NE(first, nullptr);
  // host05 keeps its stored lower-case name, its anonymous flag (5 is odd) and user05, not the
  // details from the last call. The password comes back empty.
  EXPECT_EQ(first->m_strHost, "host05.example");
  EXPECT_TRUE(first->m_bAnonymous);
  EXPECT_EQ(first->m_strUser, "user05");
  EXPECT_EQ(first->m_strPassword, "");
  // Row 19 is host02. The rows are host05, then host21 down to host06 (16 rows), then host04,
  // host03 and host02, which makes 20; host01 is dropped.
  EXPECT_EQ(reread.GetEntry(19)->m_strHost, "host02.example");
}

// Five hosts, the third one's name length damaged: every whole host stays
// with its details, the damaged file is kept aside and replaced by what was
// read, and the user is told which file, once.
TEST_F(FtpHostListTest, ADamagedHostKeepsTheOthers) {
  // Hosts are added from 5 down to 1, so the file holds host01 first and host03 as its third
  // record. Passwords are empty.
  for (int i = 5; i >= 1; --i) {
    CString host, user;
    host.Format("host%02d.example", i);
    user.Format("user%02d", i);
    m_pBox->AddHost(host, i % 2, user, "");
  }
  const std::string whole = ReadFileBytes(HostFile());
  // The version and count, then 24 bytes a host.
  const size_t nThird = 11 + 2 * 24;
  ASSERT_EQ(whole.size(), 11u + 5 * 24);
  // The byte at that offset is the name length, 14, which each pass of the loop overwrites.
  ASSERT_EQ(whole[nThird], 14);
  CMessageBoxScript boxes;
  // The file is 131 bytes, and the fourth and fifth records start at 83 and 107. A length of 30
  // ends inside the fourth record, 60 inside the fifth, and 200 past the end; in each case only
  // host03 is lost.
  for (char length : {char(60), char(200), char(30)}) {
    SCOPED_TRACE(int(static_cast<unsigned char>(length)));
    std::string damaged = whole;
    damaged[nThird] = length;
    ASSERT_TRUE(WriteFileBytes(HostFile(), damaged));
    // Removing the previous .bad copy makes each pass check its own damaged bytes.
    fs::remove(HostFile() + ".bad");
    boxes.Clear();
    // FALSE reports the damage even though four hosts were read.
    EXPECT_FALSE(m_pBox->LoadHostList());
    std::vector<std::string> kept;
    for (int i = 0; i < m_pBox->GetCount(); ++i) kept.push_back(m_pBox->GetEntry(i)->m_strHost.str());
    EXPECT_EQ(kept, (std::vector<std::string>{"host01.example", "host02.example", "host04.example",
                                              "host05.example"}));
    // Details stay with their own hosts: host04 (even) has user04 and is not anonymous, while
    // host05 (odd) is anonymous.
    EXPECT_EQ(m_pBox->GetEntry(2)->m_strUser, "user04");
    EXPECT_FALSE(m_pBox->GetEntry(2)->m_bAnonymous);
    EXPECT_TRUE(m_pBox->GetEntry(3)->m_bAnonymous);
    EXPECT_EQ(ReadFileBytes(HostFile() + ".bad"), damaged);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The single message must contain the path of the .bad copy.
    EXPECT_NE(boxes.Shown()[0].strText.Find(CString(HostFile() + ".bad")), -1)
        << boxes.Shown()[0].strText.str();
    // What was read replaced the damaged file: read again, nothing is said.
    std::string rewritten = whole.substr(0, 9) + std::string("\x04\x00", 2) + whole.substr(11, 2 * 24) +
                            whole.substr(11 + 3 * 24);
    EXPECT_EQ(ReadFileBytes(HostFile()), rewritten);
    // The rewritten file loads with TRUE and four hosts, and the message count stays at 1.
    EXPECT_TRUE(m_pBox->LoadHostList());
    EXPECT_EQ(m_pBox->GetCount(), 4);
    EXPECT_EQ(boxes.Shown().size(), 1u);
  }
}

// A host typed with a name of 300 bytes is stored with the escaped length
// (0xFF and a WORD): after a damaged host it is kept like any other.
TEST_F(FtpHostListTest, ALongHostAfterTheDamageIsKept) {
  // 296 letters plus ".net" make a 300-byte name, too long for a single length byte.
  const std::string longHost = std::string(296, 'l') + ".net";
  // The hosts are added oldest first, so the file lists first.example, damaged.example, the long
  // host and then last.example.
  for (const char* host : {"last.example", longHost.c_str(), "damaged.example", "first.example"})
    m_pBox->AddHost(host, FALSE, "user", "");
  std::string damaged = ReadFileBytes(HostFile());
  const size_t nAt = damaged.find("damaged.example") - 1;
  // The long record follows damaged.example's record: its length byte, 15 name bytes, one byte,
  // 'user' with its length byte (5), and one byte. At that point the escape byte and 300 as a
  // low-then-high WORD stand before the name.
  ASSERT_EQ(damaged.find(std::string("\xFF\x2C\x01", 3) + longHost), nAt + 1 + 15 + 1 + 5 + 1);
  // 40 overstates the 15-byte name, so reading runs into the long host's record, and the long host
  // must still come back whole.
  damaged[nAt] = 40;
  ASSERT_TRUE(WriteFileBytes(HostFile(), damaged));
  CMessageBoxScript boxes;
  EXPECT_FALSE(m_pBox->LoadHostList());
  std::vector<std::string> kept;
  for (int i = 0; i < m_pBox->GetCount(); ++i) kept.push_back(m_pBox->GetEntry(i)->m_strHost.str());
  EXPECT_EQ(kept, (std::vector<std::string>{"first.example", longHost, "last.example"}));
  EXPECT_EQ(boxes.Shown().size(), 1u);
  // And it is written back in the same form.
  EXPECT_TRUE(m_pBox->LoadHostList());
  EXPECT_EQ(m_pBox->GetCount(), 3);
  EXPECT_NE(ReadFileBytes(HostFile()).find(std::string("\xFF\x2C\x01", 3) + longHost), std::string::npos);
}

TEST_F(FtpHostListTest, OtherFilesReadAsFarAsTheyGo) {
  // A password field from another writer is unscrambled.
  ASSERT_TRUE(WriteFileBytes(HostFile(), ReadFileBytes(FixturePath("ftp/password.hst"))));
  EXPECT_TRUE(m_pBox->LoadHostList());
  ASSERT_EQ(m_pBox->GetCount(), 1);
  // The fixture's password field reads back as this plain text.
  EXPECT_EQ(m_pBox->GetEntry(0)->m_strPassword, "pw!");

  // Another version: an empty list.
  std::string other = ReadFileBytes(FixturePath("ftp/hosts20.hst"));
  // Byte 8 lies inside the first 9 bytes ahead of the count. A file with a different version there
  // loads as an empty list and still returns TRUE.
  other[8] = '1';
  ASSERT_TRUE(WriteFileBytes(HostFile(), other));
  EXPECT_TRUE(m_pBox->LoadHostList());
  EXPECT_EQ(m_pBox->GetCount(), 0);

  // Cut in the middle of the third host: two hosts stay, and the user is
  // told.
  CMessageBoxScript boxes;
  // 11 + 48 + 5 bytes keeps the header, two whole hosts and five bytes of the third host.
  std::string cut = ReadFileBytes(FixturePath("ftp/hosts20.hst")).substr(0, 11 + 2 * 24 + 5);
  ASSERT_TRUE(WriteFileBytes(HostFile(), cut));
  EXPECT_FALSE(m_pBox->LoadHostList());
  EXPECT_EQ(m_pBox->GetCount(), 2);
  EXPECT_EQ(boxes.Shown().size(), 1u);

  // With no file at all, LoadHostList returns FALSE and the box stays empty.
  fs::remove(HostFile());
  EXPECT_FALSE(m_pBox->LoadHostList());
  EXPECT_EQ(m_pBox->GetCount(), 0);
}

// Tree and list ---------------------------------------------------------------------------

class CCountingList : public CFtpFileListCtrl {
 public:
  // The batch sizes, in the order in which ShowEntries inserts them.
  std::vector<int> batches;
  // Each batch is recorded and then passed on, so the list still fills as it normally would.
  int InsertRootNodes(int nCount, PCTNODELIST pList) override {
    batches.push_back(nCount);
    return CFtpFileListCtrl::InsertRootNodes(nCount, pList);
  }
};

TEST_F(PaneTest, FilesGoIntoTheListInBatchesOf512) {
  CCountingList list;
  ASSERT_TRUE(list.Create(m_parent.m_hWnd, 0, 0, 380, 280, WS_CHILD | WS_VISIBLE, 1, 1));
  ASSERT_TRUE(list.InitControl());
  CFtpNodeData dir("/pub", "drwxr-xr-x", "0", "", "pub", TRUE);
  // A subdirectory sits among the 1200 files. Because the batches add up to exactly 1200, the
  // subdirectory is not put into the list.
  dir.AddChild(std::make_unique<CFtpNodeData>("/pub/sub", "drwxr-xr-x", "0", "", "sub", TRUE));
  for (int i = 0; i < 1200; ++i) {
    CString name;
    name.Format("file%04d.txt", i);
    dir.AddChild(
        std::make_unique<CFtpNodeData>("/pub/" + name, "-rw-r--r--", "10", "Mar 14 09:26 ", name, FALSE));
  }
  list.ShowEntries(&dir);
  // 1200 = 512 + 512 + 176: two full batches, then the remainder.
  EXPECT_EQ(list.batches, (std::vector<int>{512, 512, 176}));
  EXPECT_EQ(list.GetNodeCount(), 1200);

  // Columns of 30, 10, 15 and 10: longer texts are cut.
  CFtpNodeData wide("/x", "-rw-r--r--", "123456789012", "Mar 14 09:26 ", std::string(40, 'n').c_str(), FALSE);
  EXPECT_EQ(CFtpFileListCtrl::FormatRow(wide),
            CString(std::string(30, 'n').c_str()) + " 1234567890 Mar 14 09:26    -rw-r--r--");
}

// Names are cut and padded by the characters the list shows: a UTF-8 name
// by its characters (never inside one), other bytes one by one.
TEST(FtpFileList, RowsCountCharactersNotBytes) {
  const std::string e = "\xC3\xA9";              // é, two bytes
  const std::string cjk = "\xE6\x96\x87";        // 文, three bytes
  const std::string emoji = "\xF0\x9F\x93\x81";  // 📁, four bytes
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* what;
    std::string name;
    std::string column;  // the first 30 characters of the row
  };
  // Each expected column is exactly 30 characters. For example, "café.txt" is 8 characters in 9
  // bytes, so 22 spaces pad it, and "a" plus 31 four-byte characters is cut to "a" and 29 of them.
  const Case cases[] = {
      {"short UTF-8 is padded to 30 characters", "caf" + e + ".txt",
       "caf" + e + ".txt" + std::string(22, ' ')},
      {"30 two-byte characters fit", repeat(e, 30), repeat(e, 30)},
      {"a long UTF-8 name is cut after 30 characters", repeat(cjk, 40), repeat(cjk, 30)},
      {"four-byte characters", "a" + repeat(emoji, 31), "a" + repeat(emoji, 29)},
      {"Latin-1 bytes are one character each", repeat("\xE9", 32), repeat(e, 30)},
      {"a broken sequence makes the name Windows-1252", "ab\xE6\x96" + std::string(30, 'z'),
       "ab\xC3\xA6\xE2\x80\x93" + std::string(26, 'z')},
      {"bytes of a Latin-1 name that form UTF-8 stay Latin-1", "d\xE9j\xE0\xA0\xBB.txt",
       "d" + e + "j\xC3\xA0\xC2\xA0\xC2\xBB.txt" + std::string(20, ' ')},
  };
  // An invalid sequence turns the whole name into single-byte characters. "ab", the two stray
  // bytes and 26 'z's make 30, and in the last case \xE0\xA0\xBB count as three characters, so the
  // 10 characters get 20 spaces.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFtpNodeData entry("/x", "-rw-r--r--", "12", "Mar 14 09:26", c.name.c_str(), FALSE);
    // The size 12 is right-aligned in 10 after a space, which gives nine spaces. The 12-character
    // date is padded to 15 and followed by a space, which gives four spaces before the mode.
    EXPECT_EQ(CFtpFileListCtrl::FormatRow(entry).str(), c.column + "         12 Mar 14 09:26    -rw-r--r--");
  }
}

TEST_F(PaneTest, TheTreeShowsDirectoriesButNotDots) {
  CFtpDirTreeCtrl tree;
  ASSERT_TRUE(tree.Create(m_parent.m_hWnd, 0, 0, 380, 280, WS_CHILD | WS_VISIBLE, 1, 1));
  ASSERT_TRUE(tree.InitControl());
  // A chain for /pub. The tree shows it as "/" with pub beneath, and the current-directory node
  // must exist afterwards.
  CFtpNodeData chain(CString(), "/pub");
  tree.ShowPathChain(&chain);
  ASSERT_NE(tree.GetCurrentDirNode(), nullptr);
  // The entries go under the chain's first child, pub, so AddDirectories places them below pub's
  // row.
  CFtpNodeData* pub = chain.m_children.front().get();
  std::vector<CFtpNodeData*> entries;
  for (const char* name : {".", "..", "src", "doc"})
    entries.push_back(pub->AddChild(
        std::make_unique<CFtpNodeData>(CString("/pub/") + name, "drwxr-xr-x", "0", "", name, TRUE)));
  entries.push_back(
      pub->AddChild(std::make_unique<CFtpNodeData>("/pub/f", "-rw-r--r--", "1", "", "f", FALSE)));
  tree.AddDirectories(entries);
  // ".", ".." and the plain file f are left out, and src and doc keep the order in which they were
  // given.
  EXPECT_EQ(Rows(tree), (std::vector<std::string>{"/", "pub", "src", "doc"}));
  tree.RecolourCurrent();
  // The mark goes to the current directory, pub, at row 1.
  EXPECT_EQ(tree.GetMarkedNode(), tree.GetNodeAtIndex(1));
}

// Dialogs ------------------------------------------------------------------------------------

TEST_F(FtpWindowTest, TheConnectDialogFillsAnonymousLoginsAndRemembersTheHost) {
  // The anonymous login copies its password from this profile value.
  WriteIni("FTP", "AnonymousFtpPassword", "guest@example.org");
  CMessageBoxScript boxes;
  bool acted = false;
  // With no host given, the window asks for one, so this runs while OpenWindow is under way.
  WhenDialogUp<CFtpConnectDlg>([&](CFtpConnectDlg& d) {
    // An empty host list leaves every field empty.
    CString user, password;
    d.GetDlgItemText(IDC_FTP_USER, user);
    d.GetDlgItemText(IDC_FTP_PASSWORD, password);
    EXPECT_EQ(user, "");
    EXPECT_EQ(password, "");
    d.m_hostBox.SetWindowText("ftp.example.org");
    // OK with a host but no user or password only shows the message, and the dialog stays up for
    // the next step.
    d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    EXPECT_EQ(boxes.LastText(), CString("Incomplete information."));
    // Anonymous without a provider login: the password setting.
    d.CheckDlgButton(IDC_FTP_ANONYMOUS, 1);
    // CheckDlgButton sends no notification, so the test sends the BN_CLICKED that fills the fields
    // itself.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FTP_ANONYMOUS, BN_CLICKED), 0);
    d.GetDlgItemText(IDC_FTP_USER, user);
    d.GetDlgItemText(IDC_FTP_PASSWORD, password);
    EXPECT_EQ(user, "anonymous");
    EXPECT_EQ(password, "guest@example.org");
    d.EndDialog(IDCANCEL);
    acted = true;
  });
  CFtpMDIChildWnd* p = OpenWindow(nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return acted; }, 10000));
  // After Cancel, no ftp.hst has been written and no client has been made.
  EXPECT_FALSE(fs::exists(home.File("ftp.hst")));
  EXPECT_EQ(p->GetClient(), nullptr);
}

TEST_F(FtpWindowTest, TheFileDialogKeepsBadChoicesOpen) {
  CMessageBoxScript boxes;
  fs::create_directories(home.File("dir"));
  ASSERT_TRUE(WriteFileBytes(home.File("dir/locked.txt"), "x"));
  // With owner-read only, saving to this file is refused while opening it is accepted.
  fs::permissions(home.File("dir/locked.txt"), fs::perms::owner_read);
  struct Case {
    BOOL save;
    std::string path;
    INT_PTR result;
    const char* message;
  } cases[] = {
      {TRUE, home.File("dir/new.txt"), IDOK, ""},
      {TRUE, home.File("dir/locked.txt"), IDCANCEL, "is read only"},
      {TRUE, home.File("missing/new.txt"), IDCANCEL, "/missing/' doesn't exist!"},
      {FALSE, home.File("dir/locked.txt"), IDOK, ""},
      {FALSE, home.File("dir/none.txt"), IDCANCEL, "/dir/none.txt' doesn't exist!"},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    // The scripted answer makes the dialog come back with this path, as if the user had picked it.
    CFileDialog::SetTestAnswer(IDOK, {CString(c.path.c_str())});
    CFtpFileDialog dlg(!c.save, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "All Files (*.*)|*.*||", nullptr, c.save);
    EXPECT_EQ(dlg.DoModal(), c.result) << c.path;
    // An empty message means the choice is accepted without any message box.
    if (*c.message) {
      EXPECT_NE(boxes.LastText().Find(c.message), -1) << boxes.LastText().str();
    } else {
      EXPECT_TRUE(boxes.Shown().empty()) << c.path;
    }
  }
}

TEST_F(FtpWindowTest, TabMovesBetweenThePanes) {
  // The flag is set only around OpenDocumentFile and is cleared right after the call.
  TestApp().m_bOpeningFtp = TRUE;
  CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
  TestApp().m_bOpeningFtp = FALSE;
  ASSERT_NE(pDoc, nullptr);
  POSITION pos = pDoc->GetFirstViewPosition();
  auto* p = dynamic_cast<CFtpMDIChildWnd*>(pDoc->GetNextView(pos)->GetParentFrame());
  ASSERT_NE(p, nullptr);
  // The main frame is activated and the pump waits until ::GetActiveWindow reports it, before
  // focus is moved.
  AfxWidgetFromHandle(m_pMainFrame->m_hWnd)->activateWindow();
  testsupport::PumpUntilWindow([&] { return ::GetActiveWindow() == m_pMainFrame->m_hWnd; });
  Tree(p).SetFocus();
  MSG tab{Tree(p).m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  // PreTranslateMessage consumes the Tab, and the test then pumps until focus has reached the
  // list.
  EXPECT_TRUE(p->PreTranslateMessage(&tab));
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == List(p).m_hWnd; }));
  tab.hwnd = List(p).m_hWnd;
  EXPECT_TRUE(p->PreTranslateMessage(&tab));
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == Tree(p).m_hWnd; }));
  // Pane 2 shows the transfer type. It reads Binary at first, and ID_FTP_ASCII changes it to ASCII
  // and sets m_bAsciiSetting.
  EXPECT_EQ(p->GetStatusBar().GetPaneText(2), "Binary");
  p->SendMessage(WM_COMMAND, ID_FTP_ASCII, 0);
  EXPECT_EQ(p->GetStatusBar().GetPaneText(2), "ASCII");
  EXPECT_TRUE(p->m_bAsciiSetting);
}

}  // namespace
}  // namespace ftptest

namespace ftptest {
namespace {

TEST_F(FtpWindowTest, ClosingKeepsTheGeometryInTheProfile) {
  TestApp().m_bOpeningFtp = TRUE;
  CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
  TestApp().m_bOpeningFtp = FALSE;
  ASSERT_NE(pDoc, nullptr);
  POSITION pos = pDoc->GetFirstViewPosition();
  auto* p = dynamic_cast<CFtpMDIChildWnd*>(pDoc->GetNextView(pos)->GetParentFrame());
  ASSERT_NE(p, nullptr);
  // The window is restored so that it is not maximized when moved, which is why the profile is
  // later expected to say MaximizeWindow 0.
  p->MDIRestore();
  p->MoveWindow(20, 30, 620, 430);
  testsupport::PumpUntilWindow([&] {
    CRect rect;
    p->GetWindowRect(&rect);
    return rect.Width() == 620 && rect.Height() == 430;
  });
  // Closing writes FTPWindowSize as left, top, right and bottom. Their differences must give the
  // 620 by 430 set above.
  p->SendMessage(WM_CLOSE);
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(ReadIni("FTP", "FTPWindowSize"), "%d %d %d %d", &left, &top, &right, &bottom), 4);
  EXPECT_EQ(right - left, 620);
  EXPECT_EQ(bottom - top, 430);
  EXPECT_EQ(ReadIni("FTP", "MaximizeWindow"), "0");
  // The pane sizes only have to be positive.
  EXPECT_GT(std::atoi(ReadIni("FTP", "FTPTreeWidth")), 0);
  EXPECT_GT(std::atoi(ReadIni("FTP", "FTPTreeHeight")), 0);
}

}  // namespace
}  // namespace ftptest

namespace ftptest {
namespace {

TEST_F(FtpWindowTest, TheDeleteKeyForgetsAHostOnlyForTheDialog) {
  const std::string hosts = ReadFileBytes(FixturePath("ftp/hosts20.hst"));
  // The 20-host fixture is in place before the window opens, so the dialog offers host05, the
  // newest host, first.
  ASSERT_TRUE(WriteFileBytes(home.File("ftp.hst"), hosts));
  bool acted = false;
  WhenDialogUp<CFtpConnectDlg>([&](CFtpConnectDlg& d) {
    // The newest host is offered: an anonymous one, without a provider login
    // or a password setting ("anonymous@" and the mail domain).
    CString user, password;
    d.GetDlgItemText(IDC_FTP_USER, user);
    d.GetDlgItemText(IDC_FTP_PASSWORD, password);
    EXPECT_EQ(user, "anonymous");
    // g_MailDomain is the example.net that the fixture's SetUp sets.
    EXPECT_EQ(password, "anonymous@" + g_MailDomain);
    ASSERT_EQ(d.m_hostBox.GetCount(), 20);
    // The box consumes Delete, removes the offered host from its own list and clears the user
    // field and the anonymous check box.
    MSG del{d.m_hostBox.m_hWnd, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
    EXPECT_TRUE(d.m_hostBox.PreTranslateMessage(&del));
    EXPECT_EQ(d.m_hostBox.GetCount(), 19);
    d.GetDlgItemText(IDC_FTP_USER, user);
    EXPECT_EQ(user, "");
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_FTP_ANONYMOUS), 0u);
    d.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    acted = true;
  });
  ASSERT_NE(OpenWindow(nullptr), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return acted; }, 10000));
  // After Cancel the file is unchanged byte for byte, so Delete only affected the dialog's list.
  EXPECT_EQ(ReadFileBytes(home.File("ftp.hst")), hosts);
}

}  // namespace
}  // namespace ftptest
