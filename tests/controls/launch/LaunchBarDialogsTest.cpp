// The launch-bar configuration dialogs, offscreen: the detection list, name
// keys, the tree walk of the detection, and the dialogs driven as a user
// would drive them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/AddAppDlg.h"
#include "controls/AppDetection.h"
#include "controls/AppPropertiesDlg.h"
#include "controls/FindAppDlg.h"
#include "controls/LaunchBar.h"
#include "controls/ToolbarConfigDlg.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/RegistryKey.h"
#include "shell/ShellStrings.h"
#include "tests/controls/launch/DialogDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

namespace fs = std::filesystem;

namespace {

using launchtest::Click;
using launchtest::WhenDialogShows;

// The control with ID nID, taken as a list box; nID must name a list box on dlg.
CListBox* List(CWnd& dlg, int nID) { return static_cast<CListBox*>(dlg.GetDlgItem(nID)); }

// Each line's text in list order, as std::string, so it can be compared with expected vectors.
std::vector<std::string> Lines(CWnd& dlg, int nID) {
  std::vector<std::string> lines;
  CListBox* pList = List(dlg, nID);
  for (int i = 0; i < pList->GetCount(); ++i) {
    CString text;
    pList->GetText(i, text);
    lines.push_back(text.str());
  }
  return lines;
}

// Walks from head to tail, so the vector keeps insertion order.
std::vector<std::string> ToVector(const CStringList& list) {
  std::vector<std::string> out;
  POSITION pos = list.GetHeadPosition();
  while (pos) out.push_back(list.GetNext(pos).str());
  return out;
}

// Creates any missing parent directories, then a short shell-script file that stands for a program
// the walk should find.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n";
}

}  // namespace

TEST(DetectionListTest, LinesSplitAtTheirOneEqualsSign) {
  struct Case {
    const char* line;
    bool taken;
    const char* name;
    const char* description;
  } cases[] = {
      {"firefox=Firefox Web Browser\n", true, "firefox", "Firefox Web Browser"},
      {"  pan \t=   Pan Newsreader  \r\n", true, "pan", "Pan Newsreader"},
      {"mutt=Mail = reader", false, "", ""},
      {"no equals sign here", false, "", ""},
      {"=Nameless", false, "", ""},
      {"lynx=", true, "lynx", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    CString name, description;
    BOOL taken = ParseDetectionLine(c.line, name, description);
    EXPECT_EQ(taken != FALSE, c.taken) << c.line;
    // Only the result is checked for refused lines; their name and description are not looked at.
    if (c.taken) {
      EXPECT_EQ(name.str(), c.name) << c.line;
      EXPECT_EQ(description.str(), c.description) << c.line;
    }
  }
}

TEST(DetectionListTest, AFileIsReadInOrderAndAMissingOneFails) {
  testsupport::TempDir dir;
  // Two good lines, one without an equals sign, and one line of 1500 characters. Only the two good
  // lines are kept, in file order.
  std::ofstream(dir.File("autodtct.dat")) << "b=Bee\nbroken\na = Ay\r\n" << std::string(1500, 'x') << "\n";
  CStringList names, descriptions;
  ASSERT_TRUE(ReadDetectionList(dir.File("autodtct.dat").c_str(), names, descriptions));
  EXPECT_EQ(ToVector(names), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(ToVector(descriptions), (std::vector<std::string>{"Bee", "Ay"}));
  // A file that does not exist makes the read fail.
  EXPECT_FALSE(ReadDetectionList(dir.File("missing.dat").c_str(), names, descriptions));
}

TEST(NameKeyTest, MakeNameUniqueCountsUp) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "1"},           {"ab", "ab1"},       {"a1", "a11"},        {"Mail", "Mail1"},
      {"Mail1", "Mail2"},  {"Mail9", "Mail10"}, {"Mail10", "Mail11"}, {"Mail99", "Mail100"},
      {"x.exe", "x.exe1"},
  };
  for (const Case& c : cases) {
    CString name = c.in;
    CToolbarConfigDlg::MakeNameUnique(name);
    EXPECT_EQ(name.str(), c.out) << c.in;
  }
}

TEST(MountTableTest, OnlyLocalDisksAreDrives) {
  std::string table =
      "proc /proc proc rw 0 0\n"
      "/dev/vda1 / ext4 rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "server:/export /srv/nfs nfs4 rw 0 0\n"
      "//host/share /mnt/share cifs rw 0 0\n"
      "me@host: /home/me/remote fuse.sshfs rw 0 0\n"
      "/dev/sdb1 /media/me/USB\\040Stick vfat rw 0 0\n"
      "/dev/sdc1 /data/ntfs fuseblk rw 0 0\n"
      "/dev/vda2 /home xfs rw 0 0\n"
      "tmpfs /home tmpfs rw 0 0\n";
  std::vector<CMountPoint> mounts = ParseMountTable(table);
  std::vector<std::string> local, removable, all;
  for (const CMountPoint& m : mounts) {
    all.push_back(m.strPath.str());
    if (m.bLocal) local.push_back(m.strPath.str());
    if (m.bRemovable) removable.push_back(m.strPath.str());
  }
  // Only disk-backed mounts count as local. Pseudo file systems, tmpfs and network mounts (nfs4,
  // cifs, sshfs) do not. The vfat stick is both local and removable, and its \040 is read back as
  // a space.
  EXPECT_EQ(local, (std::vector<std::string>{"/", "/media/me/USB Stick", "/data/ntfs"}));
  EXPECT_EQ(removable, (std::vector<std::string>{"/media/me/USB Stick"}));
  // The tmpfs mounted over /home hides the disk below it.
  EXPECT_EQ(all.back(), "/home");
  // Eleven lines give ten mount points, because the second /home replaces the first instead of
  // being added.
  EXPECT_EQ(all.size(), 10u);
}

// A tree with programs planted in it, a symbolic link loop, a hidden
// directory and a mount point of another file system.
class TreeScanTest : public testing::Test {
 protected:
  // Plants firefox and pan where the walk must find them, plus copies it must pass over, and links
  // back into the tree.
  void SetUp() override {
    m_root = fs::path(m_dir.Path()) / "disk";
    Touch(m_root / "usr/bin/firefox");
    Touch(m_root / "usr/bin/pan");
    Touch(m_root / "opt/firefox/firefox");
    Touch(m_root / "home/u/Firefox");         // another name: case counts
    Touch(m_root / "home/u/.local/bin/pan");  // hidden directory
    Touch(m_root / "mnt/other/pan");          // another file system
    fs::create_directories(m_root / "usr/games");
    // Both links loop: usr/games/loop points at the root and opt/up at opt's parent. A walk that
    // followed directory links would never end.
    fs::create_directory_symlink(m_root, m_root / "usr/games/loop");
    fs::create_directory_symlink("..", m_root / "opt/up");
    fs::create_symlink(m_root / "usr/bin/pan", m_root / "opt/lynx");    // a link to a program counts
    fs::create_directory_symlink(m_root / "usr", m_root / "opt/mutt");  // a link to a directory does not
    // Names and descriptions are parallel lists: the n-th description belongs to the n-th name.
    m_names.AddTail("firefox");
    m_descriptions.AddTail("Firefox");
    m_names.AddTail("pan");
    m_descriptions.AddTail("Pan");
    m_names.AddTail("lynx");
    m_descriptions.AddTail("Lynx");
    m_names.AddTail("mutt");
    m_descriptions.AddTail("Mutt");
  }

  testsupport::TempDir m_dir;
  // Root of the planted tree inside the temporary directory.
  fs::path m_root;
  CStringList m_names, m_descriptions;
};

TEST_F(TreeScanTest, TheWalkEndsAndFindsThePlantedPrograms) {
  CAppTreeScanner scanner(m_names, m_descriptions);
  // The walk does not enter boundary paths, so the pan under mnt/other is not found.
  scanner.SetBoundaries({CString((m_root / "mnt/other").c_str()), "/proc"});
  CStringList paths, descriptions;
  ASSERT_TRUE(scanner.Scan(m_root.c_str(), paths, descriptions));
  const std::string r = m_root.string();
  // A directory's own files come before those of its subdirectories.
  EXPECT_EQ(ToVector(paths), (std::vector<std::string>{r + "/opt/lynx", r + "/opt/firefox/firefox",
                                                       r + "/usr/bin/firefox", r + "/usr/bin/pan"}));
  // Descriptions are paired with paths by position. The two firefox copies both give Firefox, and
  // the link opt/lynx is reported under the name it matched, lynx.
  EXPECT_EQ(ToVector(descriptions), (std::vector<std::string>{"Lynx", "Firefox", "Firefox", "Pan"}));
  // Following either loop would visit directories again and again, so a small count shows the walk
  // stayed inside the planted tree.
  EXPECT_LT(scanner.GetDirectoryCount(), 20);
}

TEST_F(TreeScanTest, TheProgressFunctionStopsTheWalk) {
  CAppTreeScanner scanner(m_names, m_descriptions);
  int nCalls = 0;
  std::vector<std::string> seen;
  scanner.SetProgress([&](const CString& dir) {
    seen.push_back(dir.str());
    // Returns false on the third call. That stops the walk, so Scan reports failure and the count
    // stays at 3.
    return ++nCalls < 3;
  });
  CStringList paths, descriptions;
  EXPECT_FALSE(scanner.Scan(m_root.c_str(), paths, descriptions));
  EXPECT_EQ(nCalls, 3);
  // Absolute paths, depth first in name order.
  EXPECT_EQ(seen[0], m_root.string());
  // home sorts before mnt, opt and usr, so it is the first subdirectory visited.
  EXPECT_EQ(seen[1], m_root.string() + "/home");
}

// A bar of five places on a frame, in a fresh home with its own registry.
class LaunchDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Points the home variable at a fresh temporary directory and reloads the registry, so keys
    // written in one test do not reach another.
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    AfxReloadRegistry();
    InitProgramPaths();
    g_ToolTipsEnabled = 1;
    // The script collects each message box shown while it exists; Boxes returns their texts in
    // order.
    m_script = std::make_unique<CMessageBoxScript>();
    m_pFrame = new CFrameWnd;
    ASSERT_TRUE(m_pFrame->Create(nullptr, "Launch"));
    ASSERT_TRUE(m_bar.Create(m_home.Path().c_str(), m_pFrame, m_pFrame, 1000, 1004, 3, 900,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP));
  }
  void TearDown() override {
    // The mount override is cleared first, because DetectionTest points it at a member vector that
    // is destroyed with the fixture.
    CFindAppDlg::SetMountTableForTesting(nullptr);
    m_bar.DestroyWindow();
    m_pFrame->DestroyWindow();
    m_script.reset();
    unsetenv("WENDARO_HOME");
  }

  // Appends an entry named pszName with description "The name", menu item "&name" and path
  // /usr/bin/name. With bKey it also reserves the name's key through NameInUse, so KeyExists sees
  // it. The entry is returned so callers can change its fields.
  CApplicationInfo* Add(const char* pszName, BOOL bKey = TRUE) {
    auto* pEntry = new CApplicationInfo;
    pEntry->m_strName = pszName;
    pEntry->m_strDescription = CString("The ") + pszName;
    pEntry->m_strMenuItem = CString("&") + pszName;
    pEntry->m_strApplicationPath = CString("/usr/bin/") + pszName;
    m_bar.GetEntryList().AddTail(pEntry);
    if (bKey) CToolbarConfigDlg::NameInUse(pszName, TRUE);
    return pEntry;
  }

  static BOOL KeyExists(const char* pszName) {
    CRegistryKey reg(HKEY_LOCAL_MACHINE);
    // The entry's key is the name joined with a backslash under the toolbar key in
    // HKEY_LOCAL_MACHINE.
    return reg.KeyExists(CToolbarConfigDlg::GetToolbarKey() + "\\" + pszName);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Stops at the first index with no entry, so it lists the bar's entries in order.
    for (int i = 0; m_bar.GetEntryAt(i); ++i) names.push_back(m_bar.GetEntryAt(i)->m_strName.str());
    return names;
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const CShownMessageBox& box : m_script->Shown()) texts.push_back(box.strText.str());
    return texts;
  }

  testsupport::TempDir m_home;
  std::unique_ptr<CMessageBoxScript> m_script;
  CFrameWnd* m_pFrame = nullptr;
  CLaunchBar m_bar;
};

TEST_F(LaunchDialogsTest, NameKeysAreReservedTestedAndDeleted) {
  // With FALSE the name is only tested. The & of a menu item is not part of the name, so &Pan and
  // P&an both mean Pan.
  EXPECT_FALSE(CToolbarConfigDlg::NameInUse("&Pan", FALSE));
  EXPECT_FALSE(KeyExists("Pan"));
  // With TRUE a free name is reserved by creating its key, and the call still reports it as free.
  EXPECT_FALSE(CToolbarConfigDlg::NameInUse("&Pan", TRUE));
  EXPECT_TRUE(KeyExists("Pan"));
  EXPECT_TRUE(CToolbarConfigDlg::NameInUse("P&an", FALSE));
  // Names that cannot be keys of their own count as taken.
  EXPECT_TRUE(CToolbarConfigDlg::NameInUse("&", TRUE));
  // A backslash would make a nested key, so a\b counts as taken and no key a is created.
  EXPECT_TRUE(CToolbarConfigDlg::NameInUse("a\\b", TRUE));
  EXPECT_FALSE(KeyExists("a"));
  CToolbarConfigDlg::DeleteAppKey("Pan");
  EXPECT_FALSE(KeyExists("Pan"));
}

TEST_F(LaunchDialogsTest, YesToAllRemovesTheSelectedLinesAndTheirKeys) {
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  for (int i : {0, 2, 3}) List(dlg, IDC_APP_LIST)->SetSel(i, TRUE);
  int nQuestions = 0;
  // The question is modal, so its answer must be armed before the remove click. Yes to all answers
  // for every remaining selected line, hence a single question.
  WhenDialogShows<CRemoveAppDlg>([&](CRemoveAppDlg& ask) {
    ++nQuestions;
    CString text;
    ask.GetDlgItemText(IDC_QUESTION, text);
    EXPECT_EQ(text.str(), "You are about to remove \"The A\". Do you want to continue?");
    Click(ask, IDC_YES_TO_ALL);
  });
  Click(dlg, IDC_REMOVE_APP);
  EXPECT_EQ(nQuestions, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(Lines(dlg, IDC_APP_LIST), (std::vector<std::string>{"The B"}));
  EXPECT_FALSE(KeyExists("A"));
  EXPECT_TRUE(KeyExists("B"));
  EXPECT_FALSE(KeyExists("C"));
  EXPECT_FALSE(KeyExists("D"));
  EXPECT_TRUE(m_bar.IsChangedByDialog());
  // Nothing is selected any more, so the remove button is disabled.
  EXPECT_FALSE(dlg.GetDlgItem(IDC_REMOVE_APP)->IsWindowEnabled());
  dlg.DestroyWindow();
}

TEST_F(LaunchDialogsTest, NoAndNoToAllKeepTheirLines) {
  for (const char* name : {"A", "B", "C"}) Add(name);
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SELECT_ALL, BN_CLICKED), 0);
  // No keeps A and Yes removes B. The third answer, IDCANCEL, keeps C as well.
  std::vector<int> answers{IDNO, IDYES, IDCANCEL};
  std::function<void()> next = [&] {
    WhenDialogShows<CRemoveAppDlg>([&](CRemoveAppDlg& ask) {
      int nAnswer = answers.front();
      answers.erase(answers.begin());
      // The next handler is armed before the click, because the click dismisses this question and
      // the following one can appear at once.
      if (!answers.empty()) next();
      Click(ask, nAnswer);
    });
  };
  next();
  Click(dlg, IDC_REMOVE_APP);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(KeyExists("A"));
  EXPECT_FALSE(KeyExists("B"));
  dlg.DestroyWindow();
}

TEST_F(LaunchDialogsTest, UpAndDownMoveTheOneSelectedLine) {
  for (const char* name : {"A", "B", "C"}) Add(name);
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  CListBox* pList = List(dlg, IDC_APP_LIST);
  // Only the last line is selected, so down is disabled and up is enabled.
  pList->SetSel(2, TRUE);
  dlg.UpdateButtons();
  EXPECT_FALSE(dlg.GetDlgItem(IDC_MOVE_DOWN)->IsWindowEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(IDC_MOVE_UP)->IsWindowEnabled());
  pList->SetSel(-1, FALSE);
  pList->SetSel(1, TRUE);
  Click(dlg, IDC_MOVE_UP);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(Lines(dlg, IDC_APP_LIST), (std::vector<std::string>{"The B", "The A", "The C"}));
  // The moved line stays selected at its new place. Once up is no longer possible, the default
  // button switches to move down.
  EXPECT_EQ(pList->GetSel(0), 1);
  EXPECT_EQ(dlg.GetDefID() & 0xFFFF, static_cast<DWORD>(IDC_MOVE_DOWN));
  EXPECT_FALSE(dlg.GetDlgItem(IDC_MOVE_UP)->IsWindowEnabled());
  // B, selected at the top, moves down twice: B A C, then A B C, then A C B.
  Click(dlg, IDC_MOVE_DOWN);
  Click(dlg, IDC_MOVE_DOWN);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(pList->GetSel(2), 1);
  EXPECT_EQ(dlg.GetDefID() & 0xFFFF, static_cast<DWORD>(IDC_MOVE_UP));
  EXPECT_TRUE(m_bar.IsChangedByDialog());
  // Two lines selected: neither arrow.
  pList->SetSel(0, TRUE);
  dlg.UpdateButtons();
  EXPECT_FALSE(dlg.GetDlgItem(IDC_MOVE_UP)->IsWindowEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(IDC_MOVE_DOWN)->IsWindowEnabled());
  dlg.DestroyWindow();
}

TEST_F(LaunchDialogsTest, AddManuallyRefusesEmptyAndTakenNamesThenAddsTheEntry) {
  Add("Pan");
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  // Three tries in one dialog: no description, then a menu item whose name Pan is taken, then a
  // free name. Each refusal shows a message box and leaves the dialog open.
  WhenDialogShows<CAddAppDlg>([&](CAddAppDlg& add) {
    add.SetDlgItemText(IDC_APPLICATION_PATH, "/opt/News/Reader");
    Click(add, IDOK);  // no description
    add.SetDlgItemText(IDC_DESCRIPTION, "My Reader");
    add.SetDlgItemText(IDC_MENU_ITEM, "P&an");
    Click(add, IDOK);  // the name is taken
    add.SetDlgItemText(IDC_MENU_ITEM, "&Reader");
    Click(add, IDOK);
  });
  Click(dlg, IDC_ADD_MANUALLY);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Please fill in this field before continuing",
                                               "Duplicate or invalid menu item. Please try again."}));
  ASSERT_EQ(Names(), (std::vector<std::string>{"Pan", "Reader"}));
  CApplicationInfo* pEntry = m_bar.GetEntryAt(1);
  EXPECT_EQ(pEntry->m_strApplicationPath.str(), "/opt/News/Reader");
  // The working directory is taken as the program path's parent directory.
  EXPECT_EQ(pEntry->m_strWorkingDirectory.str(), "/opt/News");
  EXPECT_TRUE(KeyExists("Reader"));
  // The list shows descriptions, not names.
  EXPECT_EQ(Lines(dlg, IDC_APP_LIST).back(), "My Reader");
  dlg.DestroyWindow();
}

TEST_F(LaunchDialogsTest, AFullBarRefusesAdditions) {
  for (const char* name : {"A", "B", "C", "D", "E"}) Add(name);
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  Click(dlg, IDC_ADD_MANUALLY);
  Click(dlg, IDC_AUTO_DETECT);
  // Five entries fill the bar, so both the manual and the automatic route refuse with the same
  // message, once each.
  EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "You cannot configure more than 5 applications.")));
  EXPECT_EQ(Names().size(), 5u);
  dlg.DestroyWindow();
}

TEST_F(LaunchDialogsTest, PropertiesSavesAnEditAndRenamesTheKey) {
  Add("A");
  Add("B");
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  // Both entries are selected, so the properties pager steps through them, starting with A.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SELECT_ALL, BN_CLICKED), 0);
  WhenDialogShows<CAppPropertiesDlg>([&](CAppPropertiesDlg& pager) {
    CString shown;
    pager.GetDlgItemText(IDC_SHOW_PATH, shown);
    EXPECT_EQ(shown.str(), "/usr/bin/A");
    EXPECT_FALSE(pager.GetDlgItem(IDC_PREVIOUS)->IsWindowEnabled());
    Click(pager, IDC_EDIT_APP);
    // &B names the existing entry B, so Next refuses with a message and stays on index 0.
    pager.SetDlgItemText(IDC_MENU_ITEM, "&B");  // taken
    Click(pager, IDC_NEXT);
    EXPECT_EQ(pager.GetCurrentIndex(), 0);
    pager.SetDlgItemText(IDC_MENU_ITEM, "&Alpha");
    pager.SetDlgItemText(IDC_DESCRIPTION, "Alpha Program");
    // A valid edit is saved on moving on, which renames key A to Alpha. The pager leaves edit mode
    // on the new page, and Next is disabled on the last one.
    Click(pager, IDC_NEXT);
    EXPECT_EQ(pager.GetCurrentIndex(), 1);
    EXPECT_FALSE(pager.IsEditMode());
    EXPECT_FALSE(pager.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
    // Cancel on the second page keeps the edit that Next already saved.
    Click(pager, IDCANCEL);
  });
  Click(dlg, IDC_PROPERTIES);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Duplicate or invalid menu item. Please try again."}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "B"}));
  EXPECT_EQ(m_bar.GetEntryAt(0)->m_strMenuItem.str(), "&Alpha");
  EXPECT_FALSE(KeyExists("A"));
  EXPECT_TRUE(KeyExists("Alpha"));
  EXPECT_EQ(Lines(dlg, IDC_APP_LIST)[0], "Alpha Program");
  dlg.DestroyWindow();
}

TEST_F(LaunchDialogsTest, DoneStoresTheOptions) {
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  static_cast<CButton*>(dlg.GetDlgItem(IDC_TOOLTIPS))->SetCheck(0);
  static_cast<CButton*>(dlg.GetDlgItem(IDC_LARGE_BUTTONS))->SetCheck(1);
  // The IDCANCEL button stores the check boxes: turning tooltips off clears the global flag, and
  // large buttons reach the bar.
  Click(dlg, IDCANCEL);
  EXPECT_EQ(g_ToolTipsEnabled, 0);
  EXPECT_EQ(m_bar.GetLargeButtons(), 1);
  dlg.DestroyWindow();
}

// The automatic detection over a planted tree standing for the only disk.
class DetectionTest : public LaunchDialogsTest {
 protected:
  void SetUp() override {
    LaunchDialogsTest::SetUp();
    // A disk with firefox in two places and pan once, plus a link back to its own root.
    m_disk = fs::path(m_tree.Path()) / "disk";
    Touch(m_disk / "usr/bin/firefox");
    Touch(m_disk / "opt/firefox/firefox");
    Touch(m_disk / "usr/bin/pan");
    fs::create_directory_symlink(m_disk, m_disk / "usr/loop");
    // The detection list is read from the home directory. The mounts give /proc, which is not a
    // disk, and the planted tree as the only local drive.
    std::ofstream(m_home.File("autodtct.dat")) << "firefox=Firefox Web Browser\npan=Pan Newsreader\n";
    m_mounts = {{"/proc", "proc", FALSE, FALSE}, {m_disk.c_str(), "ext4", TRUE, FALSE}};
    CFindAppDlg::SetMountTableForTesting(&m_mounts);
  }

  testsupport::TempDir m_tree;
  fs::path m_disk;
  std::vector<CMountPoint> m_mounts;
};

TEST_F(DetectionTest, AutoDetectAddsTheChosenProgramsWithUniqueNames) {
  // Every program exists: the buttons made afterwards ask about none.
  Add("pan")->m_strApplicationPath = "/bin/sh";
  // Known already holds the opt copy of firefox, so only /usr/bin/firefox is offered.
  Add("Known")->m_strApplicationPath = (m_disk / "opt/firefox/firefox").c_str();
  std::vector<std::string> offered;
  WhenDialogShows<CAutoDetectDlg>([&](CAutoDetectDlg& choose) {
    offered = Lines(choose, IDC_FOUND_LIST);
    CString text;
    choose.GetDlgItemText(IDC_QUESTION, text);
    EXPECT_EQ(text.str(), "Select the applications you want added to Toolbar.");
    List(choose, IDC_FOUND_LIST)->SetSel(-1, TRUE);
    Click(choose, IDOK);
  });
  m_bar.Customize(TRUE);
  const std::string d = m_disk.string();
  // Descriptions are padded to the longest one plus a space: "Pan Newsreader" has 14 characters
  // and gets six spaces to line up with the 19 of "Firefox Web Browser".
  EXPECT_EQ(offered, (std::vector<std::string>{"Firefox Web Browser " + d + "/usr/bin/firefox",
                                               "Pan Newsreader      " + d + "/usr/bin/pan"}));
  // The name pan is already taken by an entry, so the found pan is counted up to pan1, and its
  // menu item becomes &pan1.
  EXPECT_EQ(Names(), (std::vector<std::string>{"pan", "Known", "firefox", "pan1"}));
  EXPECT_EQ(m_bar.GetEntryAt(3)->m_strMenuItem.str(), "&pan1");
  EXPECT_EQ(m_bar.GetEntryAt(3)->m_strApplicationPath.str(), d + "/usr/bin/pan");
  EXPECT_TRUE(KeyExists("firefox"));
  EXPECT_TRUE(KeyExists("pan1"));
  // The frame must be enabled again once Customize returns.
  EXPECT_TRUE(m_pFrame->IsWindowEnabled());
}

TEST_F(DetectionTest, ChoosingMoreThanTheFreePlacesIsRefused) {
  for (const char* name : {"A", "B", "C", "D"}) Add(name);
  CToolbarConfigDlg dlg(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TOOLBAR_CONFIG));
  WhenDialogShows<CAutoDetectDlg>([&](CAutoDetectDlg& choose) {
    // Four of the five places are used, so one is free.
    EXPECT_EQ(choose.GetFreePlaces(), 1);
    List(choose, IDC_FOUND_LIST)->SetSel(-1, TRUE);
    Click(choose, IDOK);
    // Choosing both lines is refused with a message, and the dialog stays open for another choice.
    EXPECT_TRUE(choose.IsWindowVisible());
    List(choose, IDC_FOUND_LIST)->SetSel(-1, FALSE);
    List(choose, IDC_FOUND_LIST)->SetSel(1, TRUE);
    Click(choose, IDOK);
  });
  Click(dlg, IDC_AUTO_DETECT);
  EXPECT_EQ(
      Boxes(),
      (std::vector<std::string>{"The maximum number of applications you can select from this list is 1"}));
  EXPECT_EQ(Names().back(), "firefox");
  // The list is sorted: the second line is the program in /usr/bin.
  EXPECT_EQ(m_bar.GetEntryAt(4)->m_strApplicationPath.str(), m_disk.string() + "/usr/bin/firefox");
  dlg.DestroyWindow();
}

TEST_F(DetectionTest, AMissingListOrNoDiskIsSaid) {
  fs::remove(m_home.File("autodtct.dat"));
  m_bar.Customize(TRUE);
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"Failed to locate the auto-detection list of Internet applications."}));
  // A fresh script, so the second check sees only its own boxes.
  m_script.reset();
  m_script = std::make_unique<CMessageBoxScript>();
  // The mount override points at m_mounts, so this change takes effect at the next search: no
  // local drive is left.
  m_mounts = {{"/proc", "proc", FALSE, FALSE}};
  m_bar.Customize(TRUE);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"There are no drives to search."}));
}

TEST_F(DetectionTest, FindLooksForOneNameAndTheUpdateDialogTakesIt) {
  CApplicationInfo* pEntry = Add("Pan");
  // A path that does not exist, so the update dialog reports the program as missing.
  pEntry->m_strApplicationPath = "/gone/pan";
  WhenDialogShows<CUpdateAppDlg>([&](CUpdateAppDlg& update) {
    EXPECT_FALSE(update.GetDlgItem(IDC_UPDATE)->IsWindowEnabled());
    // Armed inside the update handler, because the find dialog only appears after the button there
    // is clicked. The dialog opens with the entry's name in lower case.
    WhenDialogShows<CFindAppDlg>([&](CFindAppDlg& find) {
      CString name;
      find.GetDlgItemText(IDC_FIND_NAME, name);
      EXPECT_EQ(name.str(), "pan");
      Click(find, IDOK);
    });
    Click(update, IDC_AUTO_DETECT);
    // A found path enables Update, which ends the modal loop with IDC_UPDATE.
    EXPECT_TRUE(update.GetDlgItem(IDC_UPDATE)->IsWindowEnabled());
    Click(update, IDC_UPDATE);
  });
  CUpdateAppDlg dlg(&m_bar, pEntry, m_pFrame);
  EXPECT_EQ(dlg.DoModal(), IDC_UPDATE);
  EXPECT_EQ(pEntry->m_strApplicationPath.str(), m_disk.string() + "/usr/bin/pan");
  EXPECT_EQ(pEntry->m_strName.str(), "Pan");
  EXPECT_TRUE(m_bar.IsChangedByDialog());
  ASSERT_FALSE(Boxes().empty());
  // Only the start of the message is compared.
  EXPECT_EQ(Boxes()[0].substr(0, 52), "Wendaro was unable to find the application \"The Pan\"");
}

TEST_F(DetectionTest, StopEndsTheSearch) {
  CStringList names, descriptions, paths, found;
  names.AddTail("pan");
  descriptions.AddTail("Pan");
  CDetectingDlg progress(nullptr);
  ASSERT_TRUE(progress.IsWindowVisible());
  // Cancel hides the progress dialog before any search, so ScanDrive returns false and collects no
  // path.
  Click(progress, IDCANCEL);
  EXPECT_FALSE(progress.IsWindowVisible());
  EXPECT_FALSE(progress.ScanDrive(&paths, &found, names, descriptions, m_disk.c_str(), {}));
  EXPECT_TRUE(paths.IsEmpty());
  progress.DestroyWindow();
}

TEST_F(DetectionTest, AStopPressedDuringTheSearchIsHeard) {
  CStringList names, descriptions, paths, found;
  names.AddTail("pan");
  descriptions.AddTail("Pan");
  CDetectingDlg progress(nullptr);
  // The click waits in the queue until the search looks at it.
  progress.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(progress.ScanDrive(&paths, &found, names, descriptions, m_disk.c_str(), {}));
  EXPECT_TRUE(progress.IsStopped());
  EXPECT_TRUE(paths.IsEmpty()) << "stopped before /usr/bin";
  CString shown;
  progress.GetDlgItemText(IDC_DRIVE, shown);
  // The drive field already shows the drive being searched when the queued click is handled.
  EXPECT_EQ(shown.str(), m_disk.string());
  progress.DestroyWindow();
}

// Pictures of the dialogs, for a person to look at: set
// WENDARO_SCREENSHOT_DIR to keep them.
TEST_F(LaunchDialogsTest, Screenshots) {
  const char* pszDir = getenv("WENDARO_SCREENSHOT_DIR");
  // Skipped unless the directory variable is set, because the pictures are written there.
  if (!pszDir) GTEST_SKIP() << "WENDARO_SCREENSHOT_DIR is not set";
  for (const char* name : {"Message Of The Day", "E-Mail", "News", "Firefox Web Browser"}) Add(name);
  auto save = [&](CWnd& wnd, const char* pszName) {
    wnd.ShowWindow(SW_SHOW);
    // Shows the window and pumps until it is visible, so the saved image is painted.
    testsupport::PumpUntilWindow([&] { return wnd.IsWindowVisible() != FALSE; });
    EXPECT_TRUE(AfxSaveWindowImage(wnd.m_hWnd, (std::string(pszDir) + "/" + pszName + ".png").c_str()));
  };
  CToolbarConfigDlg config(&m_bar, FALSE, nullptr);
  ASSERT_TRUE(config.Create(IDD_TOOLBAR_CONFIG));
  List(config, IDC_APP_LIST)->SetSel(1, TRUE);
  config.UpdateButtons();
  save(config, "24600-toolbar-configuration");
  // Creates each dialog with config as its parent, saves it, and destroys it before the next one.
  auto shoot = [&](CDialog& dlg, UINT nID, const char* pszName) {
    ASSERT_TRUE(dlg.Create(nID, &config));
    save(dlg, pszName);
    dlg.DestroyWindow();
  };
  CAddAppDlg add(&config, 0, &config);
  shoot(add, IDD_ADD_APP, "24601-add");
  CRemoveAppDlg remove("You are about to remove \"The News\". Do you want to continue?", &config);
  shoot(remove, IDD_REMOVE_APP, "24602-remove");
  CAppPropertiesDlg properties(&config, &m_bar, {0, 1}, 1, &config);
  shoot(properties, IDD_APP_PROPERTIES, "24603-properties");
  CUpdateAppDlg update(&m_bar, m_bar.GetEntryAt(3), &config);
  shoot(update, IDD_UPDATE_APP, "24604-update");
  // The find dialog takes its drives from this fixed table instead of the system's.
  std::vector<CMountPoint> mounts = {
      {"/", "ext4", TRUE, FALSE}, {"/home", "ext4", TRUE, FALSE}, {"/media/me/Stick", "vfat", TRUE, TRUE}};
  CFindAppDlg::SetMountTableForTesting(&mounts);
  CStringList paths, descriptions;
  int nLongest = 0;
  CFindAppDlg find(&config, &m_bar, &paths, &descriptions, &nLongest, 0, "firefox");
  shoot(find, IDD_FIND_APP, "24605-find");
  CDetectingDlg progress(&config);
  progress.SetDlgItemText(IDC_DRIVE, "/home");
  progress.SetDlgItemText(IDC_PATH, "/home/me/.local/share/applications");
  save(progress, "24606-detecting");
  progress.DestroyWindow();
  // Two found programs, so the choice dialog shows two lines.
  paths.AddTail("/usr/bin/firefox");
  descriptions.AddTail("Firefox Web Browser");
  paths.AddTail("/usr/bin/pan");
  descriptions.AddTail("Pan Newsreader");
  CAutoDetectDlg choose(&paths, &descriptions, 1, 19, &config);
  shoot(choose, IDD_AUTO_DETECT, "24607-auto-detect");
  config.DestroyWindow();
}
