// The main frame's Toolbar dialog: applets removed and put back, and the
// properties pager that does not edit them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppLaunchBar.h"
#include "app/ToolbarDlg.h"
#include "platform/core/Registry.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/RegistryKey.h"
#include "tests/controls/launch/DialogDriver.h"
#include "tests/support/Fixtures.h"

namespace {

using launchtest::Click;
using launchtest::WhenDialogShows;

// Collects every row of the list box with id nID in dlg, top to bottom, as std::string. It takes
// any window, so it serves both the Toolbar dialog and the Add Applet dialog. A list with no rows
// gives an empty vector.
std::vector<std::string> Lines(CWnd& dlg, int nID) {
  std::vector<std::string> lines;
  auto* pList = static_cast<CListBox*>(dlg.GetDlgItem(nID));
  for (int i = 0; i < pList->GetCount(); ++i) {
    CString text;
    pList->GetText(i, text);
    lines.push_back(text.str());
  }
  return lines;
}

// The six applets on a bar of a fresh home, and its Toolbar dialog.
class ToolbarDlgTest : public testing::Test {
 protected:
  // The home and runtime variables point at fresh temp folders before the registry is reloaded and
  // program paths are set up, so the bar reads a new home. The message box script exists before
  // any window, so every box shown is scripted. InitApplications fills the bar before the dialog
  // is created, because the dialog's app list mirrors the bar's entries: row i is entry i, which
  // the tests rely on when they select by index.
  void SetUp() override {
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    AfxReloadRegistry();
    InitProgramPaths();
    m_script = std::make_unique<CMessageBoxScript>();
    m_pFrame = new CFrameWnd;
    ASSERT_TRUE(m_pFrame->Create(nullptr, "Wendaro"));
    ASSERT_TRUE(m_bar.Create(g_ExeDir, m_pFrame, m_pFrame, ID_LAUNCH_APP_FIRST, ID_LAUNCH_LAST, 3,
                             ID_LAUNCH_BAR, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    m_bar.InitApplications();
    m_pDlg = std::make_unique<CToolbarDlg>(&m_bar);
    ASSERT_TRUE(m_pDlg->Create(IDD_TOOLBAR));
  }
  // A test may already have closed the dialog, hence the HWND check. The dialog goes before the
  // bar it was built on, and the frame goes last. The variables are unset so the next test sets
  // its own temp home.
  void TearDown() override {
    if (m_pDlg->GetSafeHwnd()) m_pDlg->DestroyWindow();
    m_pDlg.reset();
    m_bar.DestroyWindow();
    m_pFrame->DestroyWindow();
    m_script.reset();
    unsetenv("WENDARO_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }

  // The Toolbar dialog's list of bar entries; tests select rows here to choose which entries
  // Remove or Properties act on.
  CListBox* AppList() { return static_cast<CListBox*>(m_pDlg->GetDlgItem(IDC_APP_LIST)); }

  testsupport::TempDir m_home, m_runtime;
  std::unique_ptr<CMessageBoxScript> m_script;
  CFrameWnd* m_pFrame = nullptr;
  CAppLaunchBar m_bar;
  std::unique_ptr<CToolbarDlg> m_pDlg;
};

}  // namespace

// On a fresh bar the tooltip option is hidden, large buttons are disabled and no applet is a
// candidate. offered starts with a sentinel row, so if the Add Applet dialog never opened, the
// final empty() check fails instead of passing.
TEST_F(ToolbarDlgTest, TheOptionsAreHiddenAndNoAppletIsMissing) {
  EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_TOOLTIPS)->IsWindowVisible());
  EXPECT_FALSE(m_pDlg->GetDlgItem(IDC_LARGE_BUTTONS)->IsWindowEnabled());
  EXPECT_EQ(m_pDlg->BuildAppletCandidates(), 0);
  std::vector<std::string> offered{"not shown"};
  // The handler is registered before the click that opens the dialog, so it runs once the dialog
  // is up.
  WhenDialogShows<CAddAppletDlg>([&](CAddAppletDlg& add) {
    offered = Lines(add, IDC_APPLET_LIST);
    Click(add, IDC_ADD);  // nothing selected: the dialog stays
    EXPECT_TRUE(add.IsWindowVisible());
    Click(add, IDCANCEL);
  });
  Click(*m_pDlg, IDC_ADD_APPLET);
  EXPECT_TRUE(offered.empty());
}

// Name and description are copied before entry 2 is removed, since the entry itself goes away.
// After Done, the applet's key stays with ShowButton 0. A new dialog then offers exactly that
// applet by description. Adding it appends it as entry 5, shows it last in the list and empties
// the candidates. Done writes ShowButton 1 and Index 5.
TEST_F(ToolbarDlgTest, ARemovedAppletCanBeAddedBack) {
  const CString name = m_bar.GetEntryAt(2)->m_strName;
  const CString description = m_bar.GetEntryAt(2)->m_strDescription;
  m_bar.SaveApplicationList();  // a list saved before, as any Done leaves it
  AppList()->SetSel(2, TRUE);
  // Yes confirms the removal, dropping the bar from six entries to five.
  WhenDialogShows<CRemoveAppDlg>([](CRemoveAppDlg& ask) { Click(ask, IDYES); });
  Click(*m_pDlg, IDC_REMOVE_APP);
  EXPECT_EQ(m_bar.GetEntryList().GetCount(), 5);
  Click(*m_pDlg, IDCANCEL);  // Done writes the list
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  // The applet's key is the bar's registry root, a backslash, then the applet name.
  const CString key = CAppLaunchBar::GetRegistryRoot() + "\\" + name;
  EXPECT_EQ(reg.QueryDWordValue(key, "ShowButton"), 0) << "an applet keeps its key";

  // A new dialog over the same bar, as reopening the Toolbar dialog would give; the assignment
  // releases the closed one.
  m_pDlg = std::make_unique<CToolbarDlg>(&m_bar);
  ASSERT_TRUE(m_pDlg->Create(IDD_TOOLBAR));
  std::vector<std::string> offered;
  WhenDialogShows<CAddAppletDlg>([&](CAddAppletDlg& add) {
    offered = Lines(add, IDC_APPLET_LIST);
    // Unlike the first test, a row is selected here, so Add acts and no Cancel follows.
    static_cast<CListBox*>(add.GetDlgItem(IDC_APPLET_LIST))->SetSel(0, TRUE);
    Click(add, IDC_ADD);
  });
  Click(*m_pDlg, IDC_ADD_APPLET);
  EXPECT_EQ(offered, (std::vector<std::string>{description.str()}));
  ASSERT_EQ(m_bar.GetEntryList().GetCount(), 6);
  CApplicationInfo* pBack = m_bar.GetEntryAt(5);
  EXPECT_EQ(pBack->m_strName, name);
  EXPECT_EQ(pBack->m_nAppletNumber, 3);
  EXPECT_EQ(Lines(*m_pDlg, IDC_APP_LIST).back(), description.str());
  EXPECT_EQ(m_pDlg->GetCandidates().GetSize(), 0) << "the candidates are gone";
  Click(*m_pDlg, IDCANCEL);
  EXPECT_EQ(reg.QueryDWordValue(key, "ShowButton"), 1);
  EXPECT_EQ(reg.QueryDWordValue(key, "Index"), 5);
}

// An ordinary program is appended to the bar's entries and, by hand, to the list as row 6, keeping
// rows and entries aligned. With row 0 (an applet) and row 6 selected, the pager disables Edit on
// the applet, enables it after Next on the program, and disables it again after Previous.
TEST_F(ToolbarDlgTest, ThePagerEditsOnlyOtherPrograms) {
  auto* pOther = new CApplicationInfo;
  pOther->m_strName = "Pan";
  pOther->m_strDescription = "Pan Newsreader";
  pOther->m_strMenuItem = "&Pan";
  pOther->m_strApplicationPath = "/usr/bin/pan";
  m_bar.GetEntryList().AddTail(pOther);
  AppList()->AddString(pOther->m_strDescription);
  AppList()->SetSel(0, TRUE);
  AppList()->SetSel(6, TRUE);
  std::vector<bool> editable;
  WhenDialogShows<CAppletPropertiesDlg>([&](CAppletPropertiesDlg& pager) {
    editable.push_back(pager.GetDlgItem(IDC_EDIT_APP)->IsWindowEnabled());
    Click(pager, IDC_NEXT);
    editable.push_back(pager.GetDlgItem(IDC_EDIT_APP)->IsWindowEnabled());
    Click(pager, IDC_PREVIOUS);
    editable.push_back(pager.GetDlgItem(IDC_EDIT_APP)->IsWindowEnabled());
    Click(pager, IDCANCEL);
  });
  Click(*m_pDlg, IDC_PROPERTIES);
  EXPECT_EQ(editable, (std::vector<bool>{false, true, false}));
}

// Pictures of the Toolbar dialog and the applet list, for a person to look
// at: set WENDARO_SCREENSHOT_DIR to keep them.
TEST_F(ToolbarDlgTest, Screenshots) {
  const char* pszDir = getenv("WENDARO_SCREENSHOT_DIR");
  if (!pszDir) GTEST_SKIP() << "WENDARO_SCREENSHOT_DIR is not set";
  m_pDlg->ShowWindow(SW_SHOW);
  EXPECT_TRUE(AfxSaveWindowImage(m_pDlg->m_hWnd, (std::string(pszDir) + "/814-toolbar.png").c_str()));
  // Rows 1 and 4 are removed together with Yes to All, so the Add Applet picture has two
  // candidates to show.
  AppList()->SetSel(1, TRUE);
  AppList()->SetSel(4, TRUE);
  WhenDialogShows<CRemoveAppDlg>([](CRemoveAppDlg& ask) { Click(ask, IDC_YES_TO_ALL); });
  Click(*m_pDlg, IDC_REMOVE_APP);
  WhenDialogShows<CAddAppletDlg>([&](CAddAppletDlg& add) {
    EXPECT_TRUE(AfxSaveWindowImage(add.m_hWnd, (std::string(pszDir) + "/817-add-applet.png").c_str()));
    Click(add, IDCANCEL);
  });
  Click(*m_pDlg, IDC_ADD_APPLET);
}
