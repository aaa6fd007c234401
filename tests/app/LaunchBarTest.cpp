/*
 * Tests the main frame's launch bar by starting the whole suite application in a temporary home
 * whose registry and profile files the tests read back. Each test fills the launch bar's registry
 * key before Start, which runs InitInstance and cancels the login dialog. It then checks the bar's
 * entries and button commands, the Internet menu built from them, and what the bar writes back to
 * the key. Stop tears the application down and drains any pending quit message so the next Start
 * can pump again. TestApp diverts applet commands into g_commands, and message boxes go to a
 * CMessageBoxScript that records their texts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppLaunchBar.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "controls/AddAppDlg.h"
#include "controls/TooltipsButton.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/WidgetBridge.h"
#include "shell/Globals.h"
#include "shell/RegistryKey.h"
#include "tests/controls/launch/DialogDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/Pump.h"

namespace {

// Answers the next nCount repair dialogs of missing programs with Ignore.
void IgnoreMissingPrograms(int nCount) {
  // The handler for the next dialog is registered before the click, so it is already waiting when
  // a following dialog shows. IDCANCEL is the Ignore answer, and a count of zero leaves later
  // dialogs unanswered.
  if (nCount <= 0) return;
  launchtest::WhenDialogShows<CUpdateAppDlg>([nCount](CUpdateAppDlg& update) {
    IgnoreMissingPrograms(nCount - 1);
    launchtest::Click(update, IDCANCEL);
  });
}

// The applets in the order a first run shows them. An applet's place i here matches
// m_nAppletNumber i + 1.
const char* const kAppletNames[] = {
    "Message Of The Day...", "E-Mail", "News", "FTP - Download", "IRC - Internet Relay Chat",
    "Telnet - Remote Login"};

using MenuItems = std::vector<std::pair<UINT, std::string>>;

// The applet commands that reach the application (the services of most of
// them are not built yet).
std::vector<UINT> g_commands;

// ON_COMMAND_EX handlers returning TRUE stop further routing. E-Mail is not mapped here, so its
// command still reaches CSuiteApp's own handler, which the E-Mail test relies on.
class TestApp : public CSuiteApp {
 protected:
  afx_msg BOOL OnApplet(UINT nID) {
    g_commands.push_back(nID);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CSuiteApp)
ON_COMMAND_EX(ID_MESSAGE_OF_THE_DAY, OnApplet)
ON_COMMAND_EX(ID_INTERNET_NEWS, OnApplet)
ON_COMMAND_EX(ID_INTERNET_FTP, OnApplet)
ON_COMMAND_EX(ID_INTERNET_IRC, OnApplet)
ON_COMMAND_EX(ID_INTERNET_TELNET, OnApplet)
END_MESSAGE_MAP()

// The program started in a fresh home, with the launch bar's registry key
// filled by each test before the start.
class LaunchBarTest : public testing::Test {
 protected:
  void SetUp() override {
    // The home and runtime directories must be set before AfxReloadRegistry, so the registry is
    // read from the empty temporary home. m_root is fetched only after that reload.
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    AfxReloadRegistry();
    m_script = std::make_unique<CMessageBoxScript>();
    m_root = CAppLaunchBar::GetRegistryRoot();
  }

  void TearDown() override {
    if (m_pApp) Stop();
    // Resets the tooltip global one test changes, so the next test starts from the usual value.
    g_ToolTipsEnabled = 1;
    m_script.reset();
    unsetenv("WENDARO_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }

  void Start() {
    g_commands.clear();
    m_pApp = std::make_unique<TestApp>();
    m_pApp->m_lpCmdLine = strdup("");
    ASSERT_TRUE(m_pApp->InitInstance());
    // The login is not what these tests are about.
    AfxPumpWaitingMessages();  // what the start queued
    if (m_pApp->m_pLoginDlg) m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg == nullptr; }));
  }

  void Stop() {
    // The main window is destroyed before ExitInstance. Any WM_QUIT left afterwards is removed so
    // it cannot end the next test's pumping early.
    if (m_pApp->m_pMainWnd && m_pApp->m_pMainWnd->m_hWnd) m_pApp->m_pMainWnd->DestroyWindow();
    m_pApp->ExitInstance();
    m_pApp.reset();
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  CAppLaunchBar& Bar() { return m_pApp->GetMainFrame()->GetLaunchBar(); }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Entries come in bar order, which is the order the tests compare against.
    POSITION pos = Bar().GetEntryList().GetHeadPosition();
    while (pos)
      names.push_back(static_cast<CApplicationInfo*>(Bar().GetEntryList().GetNext(pos))->m_strName.str());
    return names;
  }

  // An application key with its program path and an optional Index.
  void AddApp(const char* pszName, const char* pszPath, LONG nIndex = -1) {
    CRegistryKey reg(HKEY_LOCAL_MACHINE);
    CString key = m_root + "\\" + pszName;
    ASSERT_TRUE(reg.CreateKey(key));
    ASSERT_TRUE(reg.SetValue(key, "ApplicationPath", pszPath));
    // A negative nIndex writes no Index value. The tests see such a missing value as -1 from
    // DWordValue.
    if (nIndex >= 0) {
      ASSERT_TRUE(reg.SetValue(key, "Index", static_cast<DWORD>(nIndex)));
    }
  }

  CString Value(const char* pszName, const char* pszValue) {
    return CRegistryKey(HKEY_LOCAL_MACHINE).QueryValue(m_root + "\\" + pszName, pszValue);
  }
  LONG DWordValue(const char* pszName, const char* pszValue) {
    return CRegistryKey(HKEY_LOCAL_MACHINE).QueryDWordValue(m_root + "\\" + pszName, pszValue);
  }
  BOOL KeyExists(const CString& key) { return CRegistryKey(HKEY_LOCAL_MACHINE).KeyExists(key); }

  // Reads the Internet popup by position. A separator comes back as id 0 with empty text, as the
  // expected lists show.
  MenuItems InternetMenu() {
    MenuItems items;
    CMenu* pMenu = m_pApp->GetMainFrame()->GetMenu();
    if (!pMenu) return items;
    CMenu* pPopup = pMenu->GetSubMenu(CAppLaunchBar::FindInternetMenu(pMenu));
    for (UINT i = 0; pPopup && i < pPopup->GetMenuItemCount(); ++i) {
      CString text;
      pPopup->GetMenuString(i, text, MF_BYPOSITION);
      items.emplace_back(pPopup->GetMenuItemID(static_cast<int>(i)), text.str());
    }
    return items;
  }

  testsupport::TempDir m_home;
  testsupport::TempDir m_runtime;
  std::unique_ptr<CMessageBoxScript> m_script;
  std::unique_ptr<CSuiteApp> m_pApp;
  CString m_root;
};

// The five applet items the Internet menu holds, without the message of the day.
const MenuItems kAppletItems = {{57195, "&E-Mail"},
                                {57196, "&News"},
                                {57197, "&FTP - Download"},
                                {57198, "I&RC - Internet Relay Chat"},
                                {57199, "&Telnet - Remote Login"}};

}  // namespace

TEST_F(LaunchBarTest, FirstRunShowsTheSixAppletsAndWritesNothing) {
  Start();
  EXPECT_EQ(Names(), std::vector<std::string>(std::begin(kAppletNames), std::end(kAppletNames)));
  // Each button has the command of its place, and the applet's string.
  for (int i = 0; i < 6; ++i) {
    CApplicationInfo* pEntry = Bar().GetEntryAt(i);
    ASSERT_NE(pEntry->m_pButton, nullptr);
    // An entry's button command is ID_LAUNCH_APP_FIRST plus its place. Built-in applets carry the
    // program directory as their path.
    EXPECT_EQ(pEntry->m_pButton->GetDlgCtrlID(), ID_LAUNCH_APP_FIRST + i);
    EXPECT_EQ(pEntry->m_nAppletNumber, i + 1);
    EXPECT_STREQ(pEntry->m_strApplicationPath, g_ExeDir);
  }
  EXPECT_STREQ(Bar().GetEntryAt(1)->m_strDescription, "Wendaro: E-Mail");
  EXPECT_STREQ(Bar().GetEntryAt(1)->m_strMenuItem, "&E-Mail");
  EXPECT_EQ(Bar().GetCapacity(), 129);
  // The Internet menu: the five applets, no message of the day, no separator.
  Bar().RebuildInternetMenu();
  EXPECT_EQ(InternetMenu(), kAppletItems);
  EXPECT_STREQ(Bar().GetAppletDescription(57196), "Wendaro: News (USENET)");
  EXPECT_STREQ(Bar().GetDescriptionForId(57215), "Wendaro: Message Of The Day");
  // A first run with no keys creates neither the launch bar's key nor the other key checked here.
  EXPECT_FALSE(KeyExists(m_root));
  EXPECT_FALSE(KeyExists("SOFTWARE\\Tarvix"));
  EXPECT_TRUE(m_script->Shown().empty());
  // The start-up application page's look-up of an applet by name.
  EXPECT_STREQ(FindAppletDescription("Telnet"), "&Telnet - Remote Login");
  EXPECT_STREQ(FindAppletDescription("E-Mail"), "&E-Mail");
  // A name with no applet gives an empty string.
  EXPECT_STREQ(FindAppletDescription("World Wide Web"), "");
}

TEST_F(LaunchBarTest, ViewCommandsChangeTheButtonsAndTips) {
  // The profile turns tooltips off before the start, so the start must read it.
  WritePrivateProfileString("Toolbar", "ToolTips", "0", m_home.File("pavlune.ini").c_str());
  Start();
  EXPECT_EQ(g_ToolTipsEnabled, 0) << "the saved option holds from the start";
  CMainFrame* pFrame = m_pApp->GetMainFrame();
  EXPECT_EQ(Bar().GetButtonSize(), CSize(22, 22));
  // Large buttons change the size from 22 to 38. The bar's height follows, with 6 more for its
  // borders.
  pFrame->SendMessage(WM_COMMAND, ID_VIEW_LARGE_BUTTONS, 0);
  EXPECT_EQ(Bar().GetButtonSize(), CSize(38, 38));
  EXPECT_EQ(pFrame->GetLaunchBarHeight(), 38 + 6);
  // Resizing keeps each button's command.
  EXPECT_EQ(Bar().GetEntryAt(5)->m_pButton->GetDlgCtrlID(), ID_LAUNCH_APP_FIRST + 5);
  pFrame->SendMessage(WM_COMMAND, ID_VIEW_TOOLTIPS, 0);
  EXPECT_EQ(g_ToolTipsEnabled, 1);
  Stop();
  char value[16] = {};
  // Stop is what writes the LargeButtons option to the profile.
  GetPrivateProfileString("Toolbar", "LargeButtons", "", value, sizeof value,
                          m_home.File("pavlune.ini").c_str());
  EXPECT_STREQ(value, "1");
}

TEST_F(LaunchBarTest, KeysComeInIndexOrderAndAreWrittenBack) {
  // Listed by name: Alpha, Beta, E-Mail, Gamma, Zeta.
  AddApp("Alpha", "/bin/sh", 5);
  // Alpha and Beta share Index 5. Gamma has no Index, so its value of 150 plus its place puts it
  // after the Index 5 keys and before Zeta's 200. E-Mail's Index 0 puts it first.
  AddApp("Beta", "/bin/sh", 5);
  AddApp("Gamma", "/bin/sh");
  AddApp("Zeta", "/bin/sh", 200);
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.CreateKey(m_root + "\\E-Mail"));
  ASSERT_TRUE(reg.SetValue(m_root + "\\E-Mail", "Index", static_cast<DWORD>(0)));
  Start();
  // Equal Index: the key listed later comes first. Without an Index: 150 +
  // its place in the listing. Applets without a key follow in table order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"E-Mail", "Beta", "Alpha", "Gamma", "Zeta",
                                               "Message Of The Day...", "News", "FTP - Download",
                                               "IRC - Internet Relay Chat", "Telnet - Remote Login"}));
  // Loading rewrites each Index to the entry's place in the list, 0 through 9. It also fills in
  // the show flags, with the message of the day kept off the menu.
  EXPECT_EQ(DWordValue("E-Mail", "Index"), 0);
  EXPECT_EQ(DWordValue("E-Mail", "ShowButton"), 1);
  EXPECT_EQ(DWordValue("E-Mail", "ShowMenu"), 1);
  EXPECT_EQ(DWordValue("Beta", "Index"), 1);
  EXPECT_EQ(DWordValue("Alpha", "Index"), 2);
  EXPECT_EQ(DWordValue("Zeta", "Index"), 4);
  EXPECT_EQ(DWordValue("Telnet - Remote Login", "Index"), 9);
  EXPECT_EQ(DWordValue("Message Of The Day...", "ShowMenu"), 0);
  // Empty texts take the key's name.
  EXPECT_STREQ(Value("Gamma", "Description"), "Gamma");
  EXPECT_STREQ(Value("Gamma", "MenuItem"), "Gamma");
  // The applications follow the applets in the Internet menu, each with the
  // command of its button.
  Bar().RebuildInternetMenu();
  // A separator follows the applets, then the applications in bar order, each with the command of
  // its button.
  MenuItems expected = kAppletItems;
  expected.insert(expected.end(),
                  {{0, ""}, {57216, "Beta"}, {57217, "Alpha"}, {57218, "Gamma"}, {57219, "Zeta"}});
  EXPECT_EQ(InternetMenu(), expected);
  EXPECT_STREQ(Bar().GetDescriptionForId(57217), "Alpha");
  // The next start finds everything in place and writes nothing.
  std::vector<std::string> names = Names();
  Stop();
  std::string registry = m_home.File("registry-HKLM.ini");
  // The file's bytes and its write time are both compared, so even rewriting identical content
  // would fail the check.
  std::string before = testsupport::ReadFileBytes(registry);
  auto stamp = std::filesystem::last_write_time(registry);
  Start();
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(testsupport::ReadFileBytes(registry), before);
  EXPECT_EQ(std::filesystem::last_write_time(registry), stamp);
}

TEST_F(LaunchBarTest, InstalledApplicationsReadTheirCommandLine) {
  CRegistryKey user(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.CreateKey("Software\\Vendor\\Tool"));
  // The leading spaces and the quotes around the path must go. The gap inside the rest is kept as
  // the parameters.
  ASSERT_TRUE(user.SetValue("Software\\Vendor\\Tool", "Command", "  \"/opt/My Tools/tool\"   --fast  -x"));
  // The empty value name is the key's default value, which Tool2 reads.
  ASSERT_TRUE(user.SetValue("Software\\Vendor\\Tool", "", "/opt/tool2"));
  ASSERT_TRUE(user.SetValue("Software\\Vendor\\Tool", "Broken", "\"/opt/My Tools/tool --fast"));
  struct {
    const char* pszName;
    const char* pszRegString;
    const char* pszOwnParameter;
  } cases[] = {{"Tool", "Command", ""}, {"Tool2", "", "-y"}, {"Broken", "Broken", ""}};
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  for (const auto& c : cases) {
    CString info = m_root + "\\" + c.pszName + "\\ApplicationInfo";
    ASSERT_TRUE(reg.CreateKey(info));
    // The hive name is given in lower case, so the lookup must accept it that way.
    ASSERT_TRUE(reg.SetValue(info, "RegKey", "hkey_current_user"));
    ASSERT_TRUE(reg.SetValue(info, "RegSubKey", "Software\\Vendor\\Tool"));
    ASSERT_TRUE(reg.SetValue(info, "RegString", c.pszRegString));
    ASSERT_TRUE(reg.SetValue(m_root + "\\" + c.pszName, "ApplicationParameter", c.pszOwnParameter));
  }
  // The programs are not installed here: their repair dialog comes up at
  // the start, and Ignore keeps them.
  IgnoreMissingPrograms(2);
  Start();
  CApplicationInfo* pTool = Bar().FindEntryByName("Tool");
  ASSERT_NE(pTool, nullptr);
  EXPECT_STREQ(pTool->m_strApplicationPath, "/opt/My Tools/tool");
  EXPECT_STREQ(pTool->m_strApplicationParameter, "--fast  -x");
  CApplicationInfo* pTool2 = Bar().FindEntryByName("Tool2");
  ASSERT_NE(pTool2, nullptr);
  EXPECT_STREQ(pTool2->m_strApplicationPath, "/opt/tool2");
  EXPECT_STREQ(pTool2->m_strApplicationParameter, "-y") << "the key's own parameters win";
  // A quoted path without its closing quote is not an application; its key
  // stays, as every key an installation made.
  EXPECT_EQ(Bar().FindEntryByName("Broken"), nullptr);
  EXPECT_TRUE(KeyExists(m_root + "\\Broken\\ApplicationInfo"));
  // Saving updated the keys in place: the installation's subkey is still
  // there, with its values.
  EXPECT_STREQ(CRegistryKey(HKEY_LOCAL_MACHINE).QueryValue(m_root + "\\Tool\\ApplicationInfo", "RegString"),
               "Command");
  EXPECT_STREQ(Value("Tool", "ApplicationPath"), "/opt/My Tools/tool");
}

TEST_F(LaunchBarTest, KeysThatCannotBeReadStayAndEmptyOnesGo) {
  // The 300-character path is too long to be read.
  AddApp("Long", std::string(300, 'x').c_str());
  AddApp("Empty", "");
  AddApp("Fine", "/bin/sh");
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.CreateKey(m_root + "\\News"));
  ASSERT_TRUE(reg.SetValue(m_root + "\\News", "ShowButton", static_cast<DWORD>(0)));
  ASSERT_TRUE(reg.SetValue(m_root + "\\News", "Index", static_cast<DWORD>(3)));
  Start();
  EXPECT_EQ(Bar().FindEntryByName("Long"), nullptr);
  EXPECT_EQ(Bar().FindEntryByName("Empty"), nullptr);
  EXPECT_NE(Bar().FindEntryByName("Fine"), nullptr);
  // The value that did not fit could not be read: the key is kept whole.
  EXPECT_TRUE(KeyExists(m_root + "\\Long"));
  // The kept key gets no Index written back.
  EXPECT_EQ(DWordValue("Long", "Index"), -1);
  // An application without a program is gone with its key.
  EXPECT_FALSE(KeyExists(m_root + "\\Empty"));
  // An applet without a button keeps its key, without an Index, and its
  // Internet menu item.
  EXPECT_EQ(Bar().FindEntryByName("News"), nullptr);
  // GetAppletShowButton takes the table place, and News is at place 2.
  EXPECT_FALSE(Bar().GetAppletShowButton(2));
  EXPECT_TRUE(KeyExists(m_root + "\\News"));
  EXPECT_EQ(DWordValue("News", "ShowButton"), 0);
  EXPECT_EQ(DWordValue("News", "Index"), -1);
  Bar().RebuildInternetMenu();
  // News stays second in the Internet menu, right after E-Mail.
  EXPECT_EQ(InternetMenu()[1], (std::pair<UINT, std::string>(57196, "&News")));
}

TEST_F(LaunchBarTest, TheListStopsAtTheCommandRange) {
  // A bar of ten commands: the six applets and four of the six
  // applications fit.
  InitProgramPaths();
  for (int i = 0; i < 6; ++i) {
    CString name;
    name.Format("App%d", i);
    // Indexes 0..5 sort App0 through App5 ahead of all the applets.
    AddApp(name, "/bin/sh", i);
  }
  auto* pFrame = new CFrameWnd;
  ASSERT_TRUE(pFrame->Create(nullptr, "Launch"));
  {
    CAppLaunchBar bar;
    // The command range ID_LAUNCH_APP_FIRST..+9 holds ten commands. The six applets take six of
    // them, so only four applications fit.
    ASSERT_TRUE(bar.Create(g_ExeDir, pFrame, pFrame, ID_LAUNCH_APP_FIRST, ID_LAUNCH_APP_FIRST + 9, 3,
                           ID_LAUNCH_BAR, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    bar.InitApplications();
    bar.RecalcButtons(TRUE);
    std::vector<std::string> names;
    POSITION pos = bar.GetEntryList().GetHeadPosition();
    while (pos)
      names.push_back(static_cast<CApplicationInfo*>(bar.GetEntryList().GetNext(pos))->m_strName.str());
    EXPECT_EQ(names, (std::vector<std::string>{"App0", "App1", "App2", "App3", "Message Of The Day...",
                                               "E-Mail", "News", "FTP - Download",
                                               "IRC - Internet Relay Chat", "Telnet - Remote Login"}));
    // The last entry gets the last command of the range.
    EXPECT_EQ(bar.GetEntryAt(9)->m_pButton->GetDlgCtrlID(), ID_LAUNCH_APP_FIRST + 9);
    std::vector<std::string> shown;
    for (const CShownMessageBox& box : m_script->Shown()) shown.push_back(box.strText.str());
    EXPECT_EQ(shown,
              std::vector<std::string>{"The toolbar holds at most 10 applications. 2 more applications "
                                       "listed in the registry are not shown."});
    // The applications left out keep their keys as they were.
    EXPECT_EQ(DWordValue("App4", "Index"), 4);
    EXPECT_EQ(DWordValue("App5", "Index"), 5);
    EXPECT_EQ(DWordValue("E-Mail", "Index"), 5);
    // The bar is destroyed inside the block, before its parent frame goes.
    bar.DestroyWindow();
  }
  pFrame->DestroyWindow();
}

TEST_F(LaunchBarTest, AppletButtonsAndMenuItemsSendTheirCommands) {
  Start();
  ASSERT_EQ(m_pApp->m_pGetMailTemplate->GetFirstDocPosition(), nullptr);
  // The E-Mail item of the Internet menu reaches the application's E-Mail
  // command (which, with this profile, asks for no mailbox first).
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  m_pApp->GetMainFrame()->SendMessage(WM_COMMAND, 57195, 0);
  // The mail document is created while messages are pumped, so the test waits for it.
  testsupport::PumpUntil([&] { return m_pApp->m_pGetMailTemplate->GetFirstDocPosition() != nullptr; });
  EXPECT_NE(m_pApp->m_pGetMailTemplate->GetFirstDocPosition(), nullptr);
  // Buttons and items send their applet's command to the frame.
  CWnd* pNews = Bar().GetEntryAt(2)->m_pButton;
  pNews->SendMessage(BM_CLICK);
  m_pApp->GetMainFrame()->SendMessage(WM_COMMAND, 57199, 0);
  // BM_CLICK on the News button, menu item 57199 and the first bar command must arrive as News,
  // Telnet and the message of the day, in that order.
  m_pApp->GetMainFrame()->SendMessage(WM_COMMAND, ID_LAUNCH_APP_FIRST, 0);
  testsupport::PumpUntil([&] { return g_commands.size() >= 3; });
  EXPECT_EQ(g_commands, (std::vector<UINT>{ID_INTERNET_NEWS, ID_INTERNET_TELNET, ID_MESSAGE_OF_THE_DAY}));
}

TEST_F(LaunchBarTest, ApplicationsStartWithTheirArguments) {
  std::string record = m_home.File("record");
  setenv("WENDARO_LAUNCH_RECORD", record.c_str(), 1);
  AddApp("Recorder", testsupport::LaunchRecorderPath().c_str());
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  // The quotes group "b c" into one argument. The ";rm" must arrive as a plain argument, not be
  // run.
  ASSERT_TRUE(reg.SetValue(m_root + "\\Recorder", "ApplicationParameter", "-a \"b c\" ;rm"));
  ASSERT_TRUE(reg.SetValue(m_root + "\\Recorder", "WorkingDirectory", m_home.Path().c_str()));
  Start();
  m_pApp->GetMainFrame()->SendMessage(WM_COMMAND, ID_LAUNCH_APP_FIRST, 0);
  testsupport::LaunchRecord got;
  ASSERT_TRUE(testsupport::WaitForLaunchRecord(record, got));
  unsetenv("WENDARO_LAUNCH_RECORD");
  EXPECT_EQ(got.argv, (std::vector<std::string>{testsupport::LaunchRecorderPath(), "-a", "b c", ";rm"}));
  // Both paths are made canonical, so links in the temporary path do not make equal directories
  // compare unequal.
  EXPECT_EQ(std::filesystem::canonical(got.cwd), std::filesystem::canonical(m_home.Path()));
}

TEST_F(LaunchBarTest, ScreenshotOfTheMainFrame) {
  WritePrivateProfileString("Toolbar", "LargeButtons", "1", m_home.File("pavlune.ini").c_str());
  // The extra application adds a seventh button to the picture.
  AddApp("Shell", "/bin/sh", 6);
  Start();
  CMainFrame* pFrame = m_pApp->GetMainFrame();
  pFrame->MoveWindow(0, 0, 640, 300);
  testsupport::PumpUntilWindow([&] { return pFrame->GetLaunchBarHeight() == 38 + 6; });
  EXPECT_EQ(pFrame->GetLaunchBarHeight(), 38 + 6) << "large buttons and the bar's borders";
  // When the environment names a directory, each picture is also copied there. Otherwise it stays
  // only in the temporary home.
  const char* keep = std::getenv("WENDARO_SHOT_DIR");
  std::string path = m_home.File("frame.png");
  ASSERT_TRUE(AfxGrabWindow(pFrame->m_hWnd, path.c_str()));
  if (keep)
    std::filesystem::copy_file(path, std::string(keep) + "/main-frame-launch-bar.png",
                               std::filesystem::copy_options::overwrite_existing);
  // The E-Mail button's tip, once its delay has passed.
  CTooltipsButton* pButton = Bar().FindEntryByName("E-Mail")->m_pButton;
  // The tip shows only once the frame is active, so the test waits for that before moving the
  // mouse.
  pFrame->SetForegroundWindow();
  testsupport::PumpUntilWindow([&] { return CWnd::GetActiveWindow() == pFrame; });
  pButton->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  testsupport::PumpUntil([&] { return CToolTips::GetTheTip().IsWindowVisible(); }, 5000);
  ASSERT_TRUE(CToolTips::GetTheTip().IsWindowVisible());
  CString text;
  CToolTips::GetTheTip().GetWindowText(text);
  EXPECT_STREQ(text, "E-Mail");
  ASSERT_TRUE(AfxGrabWindow(CToolTips::GetTheTip().m_hWnd, path.c_str()));
  if (keep)
    std::filesystem::copy_file(path, std::string(keep) + "/launch-bar-tip.png",
                               std::filesystem::copy_options::overwrite_existing);
  // Escape passed through the keyboard hooks must hide the tip.
  AfxCallKeyboardHooks(VK_ESCAPE, 0);
  EXPECT_FALSE(CToolTips::GetTheTip().IsWindowVisible());
}
