#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "app/AboutDlg.h"
#include "app/IdleWarningDlg.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "ftp/FtpConnectDlg.h"
#include "ftp/FtpStrings.h"
#include "irc/IrcConnectDlg.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcNetworks.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailWindows.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/MailDropTree.h"
#include "mail/ui/MailDropView.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailListCtrl.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/NotifyWnd.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "net/AuthClient.h"
#include "net/Dialer.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "news/NewsDoc.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsViewStrings.h"
#include "news/OutboxDoc.h"
#include "news/OutboxMDIChildWnd.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsView.h"
#include "news/PostNewsStrings.h"
#include "platform/bundle/BundleTest.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Button.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/ComposeRequest.h"
#include "shell/Globals.h"
#include "shell/RegistryKey.h"
#include "shell/ShellStrings.h"
#include "telnet/HostComboBox.h"
#include "telnet/TelnetMDIChildWnd.h"
#include "tests/controls/launch/DialogDriver.h"
#include "tests/support/AccountServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pop3Maildrop.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SendCommand.h"
#include "tests/support/ToolkitInput.h"
#include "web/SaveFileDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebView.h"

extern char** environ;

namespace {

// The news window's Get New Headers for the subscribed groups, and its
// question whether to fetch the group list.
constexpr UINT kNewHeadersSubscribed = 33472;
constexpr UINT kNewsListingQuestion = IDS_NEWS_NO_GROUP_LISTING;

DWORD g_fakeTick = 0;
DWORD FakeTick() { return g_fakeTick; }

// Acts on the idle warning once it is up, from the message loop, as the
// user would.
std::function<void(CIdleWarningDlg&)> g_onWarning;
UINT_PTR g_nWarningTimer = 0;
void WarningTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_pIdleWarningDlg || !g_pIdleWarningDlg->m_hWnd || !g_pIdleWarningDlg->IsWindowVisible()) return;
  KillTimer(nullptr, g_nWarningTimer);
  auto action = std::move(g_onWarning);
  g_onWarning = nullptr;
  action(*g_pIdleWarningDlg);
}
void WhenWarningShows(std::function<void(CIdleWarningDlg&)> action) {
  g_onWarning = std::move(action);
  g_nWarningTimer = SetTimer(nullptr, 0, 10, WarningTimer);
}

// A hidden window that notes the marker posted to it.
class CMarkerWnd : public CWnd {
 public:
  static constexpr UINT WM_MARK = WM_USER + 1;
  CMarkerWnd() { CreateEx(0, nullptr, "marker", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr); }
  ~CMarkerWnd() override { DestroyWindow(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_MARK) return CWnd::WindowProc(message, wParam, lParam);
    m_bMarked = true;
    return 0;
  }
  bool m_bMarked = false;
};

// A mailbox in home's profile that is opened without asking for it.
void WriteOneMailbox(const testsupport::TempDir& home) {
  std::string ini = home.File("pavlune.ini");
  WritePrivateProfileString("ZO3Duvod", "Primary", "My Mailbox", ini.c_str());
  WritePrivateProfileString("ZO3Duvod", "Current User", "My Mailbox", ini.c_str());
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", ini.c_str());
  WritePrivateProfileString("ZO3Duvod", "BoxCount", "1", ini.c_str());
  WritePrivateProfileString("Mailbox", "My Mailbox", "Mail", ini.c_str());
  WritePrivateProfileString("Mail", "Type", "0", ini.c_str());
}

// The compose window's view, or null.
CSendMailView* ComposeView(CSuiteApp& app) {
  POSITION pos = app.m_pSendMailTemplate->GetFirstDocPosition();
  CDocument* pDoc = pos ? app.m_pSendMailTemplate->GetNextDoc(pos) : nullptr;
  POSITION posView = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
  return posView ? dynamic_cast<CSendMailView*>(pDoc->GetNextView(posView)) : nullptr;
}

// The start page the web window opens, as installed.
bool WriteStartPage() {
  return testsupport::WriteFileBytes(g_WebSettings.GetWebDataDirectory().str() + "/pavlune.htm",
                                     "<title>Start</title>");
}

// home's login goes to the account service on loopback, over a line that
// needs no dialling.
bool WriteLoopbackLogin(const testsupport::TempDir& home) {
  if (!testsupport::WriteFileBytes(home.File("vizevoro.ved"),
                                   "[Location]\r\nCountry=us\r\n[us]\r\nAuthHost=127.0.0.1\r\n"))
    return false;
  WritePrivateProfileString("Winsock", "InitType", "none", home.File("pavlune.ini").c_str());
  return true;
}

// A mail server that greets and then expects the program to hang up
// without a word.
void StartGreetingServer(testsupport::ScriptedServer& server, const char* greeting) {
  server.SetStepTimeout(testsupport::kDefaultWaitMs);
  server.Accept().SendLine(greeting).ExpectClose();
  server.Start();
}

// The account service's ways of ending the program; the expired account's
// sets the fake clock five minutes on, when the program acts on it.
struct ServiceExit {
  const char* name;
  std::function<void()> ask;
};
std::vector<ServiceExit> AccountServiceExits() {
  return {
      {"a refused password", [] { NetExitNow(); }},
      {"a refused client id", [] { NetDestroyMainWindow(); }},
      {"an expired account, five minutes on",
       [] {
         NetAccountExpired(1000);
         g_fakeTick = 1000 + 300001;
       }},
  };
}

// A started program in a fresh home and runtime directory, with message
// boxes answered by a script.
class AppTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    AfxReloadRegistry();
    m_script = std::make_unique<CMessageBoxScript>();
  }

  void TearDown() override {
    if (m_pApp) Stop();
    m_portMap.reset();
    m_service.reset();
    m_script.reset();
    AfxSetTickCountSource(nullptr);
    unsetenv("WENDARO_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }

  BOOL Start(const char* pszCmdLine = "") {
    m_pApp = std::make_unique<CSuiteApp>();
    m_pApp->m_lpCmdLine = strdup(pszCmdLine);
    return m_pApp->InitInstance();
  }

  // Ends the program as the framework would after its loop.
  void Stop() {
    if (m_pApp->m_pMainWnd && m_pApp->m_pMainWnd->m_hWnd) m_pApp->m_pMainWnd->DestroyWindow();
    m_pApp->ExitInstance();
    m_pApp.reset();
    DrainQuit();
  }

  static void DrainQuit() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Runs queued messages and the idle handler, as the main loop does, until
  // done() holds once the idle handler has seen the state it tells of (a
  // bound generous for a loaded machine); what the handler queued then has
  // been handled too.
  bool SettleUntil(const std::function<bool()>& done) {
    const bool bDone = testsupport::PumpUntilWindow([&] {
      if (m_pApp->m_pMainWnd) m_pApp->OnIdle(0);
      return done();
    });
    Drain();
    return bDone;
  }

  // One call of the idle handler and the messages it queued: for a test
  // that needs the handler to have looked and left things as they were.
  void IdleOnce() {
    if (m_pApp->m_pMainWnd) m_pApp->OnIdle(0);
    Drain();
  }

  // Handles every message queued so far: posted messages are handled in
  // order, so once a marker posted now has come, all before it have. Once
  // the main window is gone the loop only passes the quit request on.
  void Drain() {
    if (!m_pApp->m_pMainWnd) return;
    CMarkerWnd marker;
    marker.PostMessage(CMarkerWnd::WM_MARK);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return marker.m_bMarked; }));
  }

  // A home of its own for a case of a table, with one mailbox, and no
  // message box answered or shown yet.
  void UseHome(const testsupport::TempDir& home) {
    setenv("WENDARO_HOME", home.Path().c_str(), 1);
    AfxReloadRegistry();
    m_script->Clear();
    WriteOneMailbox(home);
  }

  // Starts the program with a compose window to bob@example.org that holds
  // a typed message; null when the window did not come.
  CSendMailView* StartWithTypedMessage() {
    if (!Start("/M bob@example.org")) {
      ADD_FAILURE() << "the program did not start";
      return nullptr;
    }
    CSendMailView* pView = ComposeView(*m_pApp);
    if (pView) pView->InsertText("Dear Bob,");
    return pView;
  }

  // How many times the message box of the prompt has been shown.
  int TimesAsked(UINT nIDPrompt) const {
    int n = 0;
    for (const CShownMessageBox& box : m_script->Shown()) n += box.nIDPrompt == nIDPrompt;
    return n;
  }

  // The sockets, for a test that connects.
  static bool LoadWinsock() {
    if (g_pNetApi) return true;
    g_pNetApi = new CNetApi;
    return g_pNetApi->LoadWinsock("wsock32.dll");
  }

  // A dialer that logs jdoe in, password "secret".
  void SetLoginDialer() {
    auto pDialer = std::make_unique<CDialer>(Frame());
    pDialer->m_strUser = "jdoe";
    pDialer->m_strPassword = "secret";
    m_pApp->SetDialer(std::move(pDialer));
  }

  CMainFrame* Frame() const { return m_pApp->GetMainFrame(); }

  // On line, a message of the Inbox kept on the server is selected in the
  // Mail window and Delete from Server is chosen; the line goes down while
  // its question is up, and Yes: the job's connect waits for the login.
  void DeleteKeptMessageWhileTheLineDrops(CFrameWnd& frame) {
    auto* pMail = dynamic_cast<CGetMailMDIChildWnd*>(&frame);
    ASSERT_NE(pMail, nullptr);
    CFolder* pInbox = pMail->GetMailDoc() ? pMail->GetMailDoc()->GetInbox() : nullptr;
    ASSERT_NE(pInbox, nullptr);
    WritePrivateProfileString("Mail", "PopServer", "127.0.0.1", g_ProfileFile);
    // The mail notifier, which starts with the login, checks no server.
    WritePrivateProfileString(kNotifierSection, kNotifierStartKey, "0", g_ProfileFile);
    pInbox->LoadIfNeeded();
    auto* pMsg = new CMailMsg;
    pMsg->id = "kept@example.org";
    pMsg->subject = "Kept";
    pMsg->SetServerRef(1);
    ASSERT_TRUE(pInbox->AddMessage(pMsg));
    CMailDropTree& tree = pMail->GetDropView()->GetTree();
    int nInbox = -1;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
      if (CString(tree.GetTextAtIndex(i)) == "Inbox") nInbox = i;
    ASSERT_GE(nInbox, 0);
    tree.SelectIndex(nInbox);
    pMail->GetDropView()->RefreshMessageList(FALSE);
    CMailListCtrl& list = pMail->GetHeaderView()->GetListCtrl();
    ASSERT_EQ(list.GetItemCount(), 1);
    list.SelectRow(0, TRUE);
    ASSERT_TRUE(LoadWinsock());
    SetLoginDialer();
    m_script->AnswerId(IDS_MAIL_DELETE_SERVER_AND_LOCAL_ASK, IDYES);
    m_script->OnShow([this](const CShownMessageBox& box) {
      if (box.strText == AfxLoadString(IDS_MAIL_DELETE_SERVER_AND_LOCAL_ASK)) m_pApp->Disconnect();
    });
    EXPECT_TRUE(testsupport::SendCommand(*pMail, ID_MAIL_DELETE_REMOTE));
    m_script->OnShow(nullptr);
  }

  int ChildCount() const {
    CWnd* pClient = CWnd::FromHandle(Frame()->m_hWndMDIClient);
    int n = 0;
    for (CWnd* p = pClient ? pClient->GetWindow(GW_CHILD) : nullptr; p; p = p->GetNextWindow(GW_HWNDNEXT))
      ++n;
    return n;
  }

  // A window as the template opens it; an FTP window as one opened for a
  // host, so that it does not wait for its connect dialog.
  CDocument* OpenWindow(CMultiDocTemplate* pTemplate) {
    BOOL bFtp = pTemplate == m_pApp->m_pFtpTemplate;
    if (bFtp) m_pApp->m_bOpeningFtp = TRUE;
    CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
    if (bFtp) m_pApp->m_bOpeningFtp = FALSE;
    return pDoc;
  }

  // An address typed into the web window's Location box, then Enter.
  static void TypeAddress(CFrameWnd* pFrame, const std::string& url) {
    CWnd& combo = static_cast<CWWWMDIChildWnd*>(pFrame)->GetUrlBox();
    combo.SetWindowText(url.c_str());
    CWnd* pEdit = combo.GetWindow(GW_CHILD);
    ASSERT_NE(pEdit, nullptr);
    AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
  }

  // The program started off line (the login dialog it offers cancelled) with
  // a web window on the start page: its view in *ppWeb.
  void StartWithWebWindowOffLine(CWebView** ppWeb) {
    *ppWeb = nullptr;
    ASSERT_TRUE(Start());
    ASSERT_NE(m_pApp->m_pLoginDlg, nullptr);
    m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WriteStartPage());
    CDocument* pDoc = OpenWindow(m_pApp->m_pWebTemplate);
    ASSERT_NE(pDoc, nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    *ppWeb = dynamic_cast<CWebView*>(pDoc->GetNextView(pos));
    ASSERT_NE(*ppWeb, nullptr);
  }

  // The login dialog answered as jdoe with the password "secret", not saved.
  static void LogIn(CLoginDlg* pLogin) {
    pLogin->m_editUser.SetWindowText("jdoe");
    pLogin->m_editPassword.SetWindowText("secret");
    pLogin->m_chkSavePassword.SetCheck(0);
    pLogin->SendMessage(WM_COMMAND, IDOK, 0);
  }

  // The program started off line (the login dialog it offers cancelled),
  // its login going to an account service of this config with no home page
  // (m_service), and the other ports of the map to their loopback servers.
  void StartOffLineBehindTheAccountService(testsupport::AccountServerConfig config,
                                           std::map<int, int> ports = {}) {
    m_portMap.reset();
    m_service.reset();
    config.homePage = "none";
    m_service = std::make_unique<testsupport::AccountServer>(config);
    ASSERT_TRUE(m_service->Listening());
    m_service->Start();
    ports[kAuthPort] = m_service->Port();
    m_portMap = std::make_unique<testsupport::PortMapGuard>(ports);
    ASSERT_TRUE(Start());
    ASSERT_NE(m_pApp->m_pLoginDlg, nullptr);
    m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }

  // File > Connect and the password: the dialog goes, and the login runs
  // (with pszHeldAt, once the service has stopped before that command).
  void ConnectAndLogIn(const char* pszHeldAt = nullptr) {
    ASSERT_TRUE(testsupport::SendCommand(*Frame(), ID_FILE_CONNECT));
    ASSERT_NE(m_pApp->m_pLoginDlg, nullptr);
    LogIn(m_pApp->m_pLoginDlg);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
      std::vector<std::string> commands = m_service->Commands();
      return !m_pApp->m_pLoginDlg && m_pApp->GetDialer() &&
             (!pszHeldAt || std::find(commands.begin(), commands.end(), pszHeldAt) != commands.end());
    }));
    ASSERT_TRUE(Frame()->IsLoggingIn());
  }

  // The IRC window opened on its one network, whose server is on loopback
  // at nPort: its connect dialog, the nickname jdoe typed, in *ppConnect.
  void OpenIrcConnectDialog(int nPort, CIrcConnectDlg** ppConnect) {
    *ppConnect = nullptr;
    CStringArray blocks;
    blocks.Add(CString(("127.0.0.1 " + std::to_string(nPort)).c_str()));
    ASSERT_TRUE(IrcWriteNetworks(g_ExeDir + "ircnets", g_ClientVersion, "Test Net,test", blocks));
    // Port 113 needs privileges.
    WritePrivateProfileString("IRC", "IdentPort", std::to_string(testsupport::FreeLoopbackPort()).c_str(),
                              g_ProfileFile);
    ASSERT_TRUE(testsupport::SendCommand(*Frame(), ID_INTERNET_IRC));
    CIRCDoc* pIrc = GetIrcSession();
    ASSERT_NE(pIrc, nullptr);
    ASSERT_NE(pIrc->GetServerFrame(), nullptr);
    *ppConnect = pIrc->GetServerFrame()->GetConnectDlg();
    ASSERT_NE(*ppConnect, nullptr);
    (*ppConnect)->GetDlgItem(IDC_IRC_NICK)->SetWindowText("jdoe");
  }

  std::string Ini(const char* section, const char* key) const {
    char buf[512];
    GetPrivateProfileString(section, key, "<missing>", buf, sizeof buf, g_ProfileFile);
    return buf;
  }

  static bool InstanceRecorded() {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tarvix\\Wendaro", 0, KEY_READ, &hKey) != ERROR_SUCCESS)
      return false;
    DWORD value = 0, cb = sizeof value, type = 0;
    bool found =
        RegQueryValueEx(hKey, "HWND", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return found && type == REG_DWORD && value != 0;
  }

  testsupport::TempDir m_home;
  testsupport::TempDir m_runtime;
  std::unique_ptr<CMessageBoxScript> m_script;
  std::unique_ptr<CSuiteApp> m_pApp;
  std::unique_ptr<testsupport::AccountServer> m_service;
  std::unique_ptr<testsupport::PortMapGuard> m_portMap;
};

TEST_F(AppTest, FirstStartWritesTheProfileAndShowsTheFrame) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Frame(), nullptr);
  EXPECT_TRUE(Frame()->IsWindowVisible());
  EXPECT_STREQ(g_ExeDir, (m_home.Path() + "/").c_str());
  EXPECT_STREQ(g_DataDir, g_ExeDir);
  EXPECT_STREQ(g_VersionText, "4.00");
  EXPECT_TRUE(InstanceRecorded());
  // The thirteen templates, in order, and off line in the connection pane.
  int nTemplates = 0;
  for (POSITION pos = m_pApp->GetFirstDocTemplatePosition(); pos; m_pApp->GetNextDocTemplate(pos))
    ++nTemplates;
  EXPECT_EQ(nTemplates, 13);
  EXPECT_EQ(m_pApp->m_pGetMailTemplate->m_nIDResource, 3u);
  EXPECT_EQ(m_pApp->m_pOutboxTemplate->m_nIDResource, 18u);
  EXPECT_NE(Frame()->GetStatusBar().GetPaneBitmap(2), nullptr);
  // The first run's mailbox and the settings' defaults.
  EXPECT_EQ(Ini("ZO3Duvod", "Primary"), "My Mailbox");
  EXPECT_EQ(m_pApp->m_bToolTips, 1);
  EXPECT_EQ(m_pApp->m_bLargeButtons, 0);
  EXPECT_EQ(m_pApp->m_bViewStatusbar, 1);
  EXPECT_TRUE(AfxFileExists(g_ExeDir + "qvlogo.bmp"));
  // The login is offered; the user declines it.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg != nullptr; }));
  m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg == nullptr; }));
  EXPECT_TRUE(m_script->Shown().empty());

  Stop();
  EXPECT_FALSE(InstanceRecorded());
  EXPECT_EQ(Ini("User", "LoginName"), "");
  EXPECT_EQ(Ini("Location", "AddrBookFile"), m_home.Path() + "/mail/addrbook.bin");
  EXPECT_EQ(Ini("Location", "GetMailSetupFile"), m_home.Path() + "/mailfold.bin");
  EXPECT_EQ(Ini("Location", "GetMailCriteriaFile"), m_home.Path() + "/criteria.bin");
  EXPECT_EQ(Ini("Location", "GetMailDatabaseFile"), m_home.Path() + "/database.bin");
  const char* keys[][2] = {{"ToolTips", "1"},
                           {"StatusHelp", "1"},
                           {"LargeButtons", "0"},
                           {"ViewToolbar", "1"},
                           {"ViewStatusbar", "1"}};
  for (const auto& kv : keys) EXPECT_EQ(Ini("Toolbar", kv[0]), kv[1]) << kv[0];
}

// A save interrupted by a crash left its temporary file; the next start
// removes it.
TEST_F(AppTest, StartRemovesWhatAnInterruptedSaveLeft) {
  std::filesystem::create_directories(m_home.File("mail"));
  std::string stale = m_home.File("mail/Inbox.tmp-Ab12Cd");
  ASSERT_TRUE(testsupport::WriteFileBytes(stale, std::string(4096, 'x')));
  ASSERT_TRUE(testsupport::WriteFileBytes(m_home.File("mail/Inbox"), "kept"));
  ASSERT_TRUE(Start());
  EXPECT_FALSE(AfxFileExists(stale.c_str()));
  EXPECT_TRUE(AfxFileExists(m_home.File("mail/Inbox").c_str()));
}

// The mail store asks the windows for a save path and shows the wait cursor
// through what the program installs as it starts: the save file dialog and
// the wait cursor.
TEST_F(AppTest, StartInstallsTheMailStoresSaveDialogAndWaitCursor) {
  SetStoreSavePathHook(nullptr);
  SetStoreWaitHook(nullptr);
  CString path;
  EXPECT_FALSE(StoreAskSavePath(CSaveAsRequest{}, path)) << "no dialog before the start";
  ASSERT_TRUE(Start());
  const int nShown = AfxGetWaitCursorShowCount();
  {
    CStoreWait wait;
    EXPECT_EQ(AfxGetWaitCursorDepth(), 1);
  }
  EXPECT_EQ(AfxGetWaitCursorDepth(), 0);
  EXPECT_EQ(AfxGetWaitCursorShowCount(), nShown + 1);
  const std::string chosen = m_home.File("saved.txt");
  CFileDialog::SetTestAnswer(IDOK, {CString(chosen.c_str())});
  EXPECT_TRUE(StoreAskSavePath(CSaveAsRequest{"", "", "Text Files (*.*)|*.*||", "Save Messages As"}, path));
  EXPECT_EQ(path, chosen.c_str());
}

TEST_F(AppTest, SettingsAndVersionComeFromTheProfile) {
  std::string ini = m_home.File("pavlune.ini");
  WritePrivateProfileString("Toolbar", "LargeButtons", "1", ini.c_str());
  WritePrivateProfileString("Toolbar", "ViewStatusbar", "0", ini.c_str());
  WritePrivateProfileString("wendaro", "RevNo", "3", ini.c_str());
  WritePrivateProfileString("Directories", "Data", "data\\", ini.c_str());
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_pApp->m_bLargeButtons, 1);
  EXPECT_EQ(m_pApp->m_bViewStatusbar, 0);
  EXPECT_STREQ(g_VersionText, "4.003");
  EXPECT_STREQ(g_ClientVersion, "4.0");
  EXPECT_STREQ(g_DataDir, (m_home.Path() + "/data/").c_str());
  EXPECT_FALSE(Frame()->GetStatusBar().IsWindowVisible());
}

TEST_F(AppTest, PasswordOnTheCommandLine) {
  ASSERT_TRUE(Start("/Psecret word"));
  EXPECT_STREQ(m_pApp->m_strLoginPassword, "secret word");
}

TEST_F(AppTest, MailtoOnTheCommandLineOpensComposeWithoutLogin) {
  WriteOneMailbox(m_home);
  ASSERT_TRUE(Start("/M Some.One@Example.org"));
  EXPECT_EQ(m_pApp->m_pLoginDlg, nullptr);
  CSendMailView* pView = ComposeView(*m_pApp);
  ASSERT_NE(pView, nullptr);
  ASSERT_NE(pView->GetFrame(), nullptr);
  EXPECT_STREQ(pView->GetFrame()->GetToText(), "Some.One@Example.org");
  EXPECT_NE(m_pApp->m_pGetMailTemplate->GetFirstDocPosition(), nullptr);
}

// A message typed into a compose window is never thrown away unasked by
// the program's end, whichever way it is asked to end: the compose
// window's question comes before any window closes; No keeps the program,
// the session (the mail notifier runs on), the window and its text; Yes ends
// the program.
TEST_F(AppTest, EveryWayOutAsksBeforeAnUnsentMessageGoes) {
  struct Route {
    const char* name;
    bool loggedIn;
    std::function<void(CSuiteApp&)> exit;
  };
  auto fileExit = [](CSuiteApp& app) { app.GetMainFrame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0); };
  const Route routes[] = {
      {"File > Exit Wendaro, off line", false, fileExit},
      {"File > Exit Wendaro, logged in", true, fileExit},
      {"the main window closed by its close box or another program", false,
       [](CSuiteApp& app) { AfxWidgetFromHandle(app.GetMainFrame()->m_hWnd)->close(); }},
      {"the compose window's own Exit", false,
       [](CSuiteApp& app) { ComposeView(app)->GetFrame()->SendMessage(WM_COMMAND, ID_SEND_EXIT, 0); }},
      {"the login server ending the program", false, [](CSuiteApp&) { NetDestroyMainWindow(); }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    CSendMailView* pView = StartWithTypedMessage();
    ASSERT_NE(pView, nullptr);
    if (route.loggedIn) {
      m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
      StartMailNotifier();
      ASSERT_NE(CNotifyWnd::GetRunning(), nullptr);
    }
    auto asked = [&] { return TimesAsked(IDS_SEND_CANCEL_MESSAGE); };

    const int nWindows = ChildCount();
    if (route.loggedIn) m_script->AnswerId(IDS_CONFIRM_EXIT, IDYES);
    m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDNO);
    route.exit(*m_pApp);
    ASSERT_TRUE(SettleUntil([&] { return asked() == 1; }));
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    EXPECT_FALSE(m_pApp->m_bExitPending);
    EXPECT_EQ(ChildCount(), nWindows) << "no window closed";
    ASSERT_EQ(ComposeView(*m_pApp), pView);
    CString text;
    pView->GetWindowText(text);
    EXPECT_STREQ(text, "Dear Bob,");
    if (route.loggedIn) {
      EXPECT_NE(CNotifyWnd::GetRunning(), nullptr) << "the session goes on whole";
    }

    if (route.loggedIn) m_script->AnswerId(IDS_CONFIRM_EXIT, IDYES);
    m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDYES);
    route.exit(*m_pApp);
    EXPECT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
    EXPECT_EQ(asked(), 2);
    Stop();
  }
}

// A compose or post window as the exit meets it, with its question.
struct ExitWindow {
  CFrameWnd* pFrame;
  UINT nQuestion;
};

// The windows of the template's documents.
std::vector<CFrameWnd*> FramesOf(CDocTemplate* pTemplate) {
  std::vector<CFrameWnd*> frames;
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) {
    CDocument* pDoc = pTemplate->GetNextDoc(pos);
    for (POSITION posView = pDoc->GetFirstViewPosition(); posView;)
      frames.push_back(pDoc->GetNextView(posView)->GetParentFrame());
  }
  return frames;
}

// An exit that a later window refuses leaves every window asking again: the
// Yes an earlier window gave that exit is void, so closing it later, or the
// next exit, asks before its work goes.
TEST_F(AppTest, AnExitRefusedByALaterWindowLeavesEveryWindowAsking) {
  enum Kind { Compose, Post };
  struct Pair {
    const char* name;
    Kind first, second;  // in the order the exit asks them
  };
  const Pair pairs[] = {
      {"a posting, then a message", Post, Compose},
      {"a message, then a posting", Compose, Post},
      {"two postings", Post, Post},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    testsupport::TempDir home;
    UseHome(home);
    ASSERT_TRUE(Start());
    // The exit asks the windows in the order they were opened.
    std::vector<ExitWindow> windows;
    for (Kind kind : {pair.first, pair.second}) {
      if (kind == Compose) {
        CComposeRequest request;
        request.m_strTo = "bob@example.org";
        ASSERT_TRUE(OpenComposeWindow(&request));
        ComposeView(*m_pApp)->InsertText("Dear Bob,");
        windows.push_back({ComposeView(*m_pApp)->GetFrame(), IDS_SEND_CANCEL_MESSAGE});
      } else {
        ASSERT_NE(m_pApp->m_pPostNewsTemplate->OpenDocumentFile(nullptr), nullptr);
        for (CFrameWnd* pFrame : FramesOf(m_pApp->m_pPostNewsTemplate)) {
          bool bKnown = false;
          for (const ExitWindow& window : windows) bKnown = bKnown || window.pFrame == pFrame;
          if (!bKnown) windows.push_back({pFrame, IDS_POST_CANCEL_POSTING});
        }
      }
      Drain();
    }
    auto askedOf = [&](size_t from) {
      std::vector<UINT> ids;
      for (size_t i = from; i < m_script->Shown().size(); ++i) ids.push_back(m_script->Shown()[i].nIDPrompt);
      return ids;
    };

    m_script->Answer(IDYES);
    m_script->Answer(IDNO);
    Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    ASSERT_TRUE(SettleUntil([&] { return m_script->Shown().size() == 2; }));
    EXPECT_EQ(askedOf(0), (std::vector<UINT>{windows[0].nQuestion, windows[1].nQuestion}));
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    EXPECT_FALSE(m_pApp->m_bExitPending);

    // Each window, closed by hand, asks again; No keeps it.
    for (const ExitWindow& window : windows) {
      const size_t nBefore = m_script->Shown().size();
      m_script->Answer(IDNO);
      window.pFrame->SendMessage(WM_CLOSE);
      IdleOnce();
      EXPECT_EQ(askedOf(nBefore), std::vector<UINT>{window.nQuestion});
      EXPECT_TRUE(::IsWindow(window.pFrame->m_hWnd)) << "closed unasked";
    }
    // So does the next exit, and Yes to both ends the program.
    const size_t nBefore = m_script->Shown().size();
    m_script->Answer(IDYES);
    m_script->Answer(IDYES);
    Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
    EXPECT_EQ(askedOf(nBefore), (std::vector<UINT>{windows[0].nQuestion, windows[1].nQuestion}));
    Stop();
  }
}

// The bitmap in the status bar's pane is the one of resource nIDBitmap.
bool PaneShows(CBitmapStatusBar& bar, int nPane, UINT nIDBitmap) {
  CBitmap* pShown = bar.GetPaneBitmap(nPane);
  CBitmap wanted;
  if (!pShown || !wanted.LoadBitmap(nIDBitmap)) return false;
  BITMAP shown{}, want{};
  pShown->GetBitmap(&shown);
  wanted.GetBitmap(&want);
  if (shown.bmWidth != want.bmWidth || shown.bmHeight != want.bmHeight) return false;
  const DWORD nBytes = static_cast<DWORD>(want.bmWidthBytes * want.bmHeight);
  std::vector<BYTE> a(nBytes), b(nBytes);
  return pShown->GetBitmapBits(nBytes, a.data()) == nBytes &&
         wanted.GetBitmapBits(nBytes, b.data()) == nBytes && a == b;
}

// The account service ends the program (a refused password or client id,
// an expired account) while a compose window holds a message, and the user
// keeps it: the program runs on in a true state. Nobody is logged in, so it
// is off line and says so; it is not exiting, so a later connection's
// failure is told; and a later request of the service is acted on anew.
TEST_F(AppTest, AnExitOfTheAccountServiceThatAWindowRefusesLeavesTheProgramOffLine) {
  AfxSetTickCountSource(FakeTick);
  for (const ServiceExit& route : AccountServiceExits()) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    g_fakeTick = 0;
    CSendMailView* pView = StartWithTypedMessage();
    ASSERT_NE(pView, nullptr);
    m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
    SetMainStatusIcon(IDB_ONLINE, 2);
    StartMailNotifier();
    // The start's own messages (the status bar's first words) have come, as
    // they have when the main loop is idle.
    Drain();
    auto asked = [&] { return TimesAsked(IDS_SEND_CANCEL_MESSAGE); };

    m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDNO);
    route.ask();
    ASSERT_TRUE(SettleUntil([&] { return asked() == 1; }));
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    EXPECT_EQ(ComposeView(*m_pApp), pView);
    EXPECT_FALSE(NetIsExiting());
    EXPECT_EQ(m_pApp->GetDialer(), nullptr);
    EXPECT_EQ(CNotifyWnd::GetRunning(), nullptr);
    EXPECT_TRUE(PaneShows(Frame()->GetStatusBar(), 2, IDB_OFFLINE));
    EXPECT_STREQ(Frame()->GetStatusBar().GetPaneText(0), AfxLoadString(IDS_FORCED_EXIT_REFUSED));
    IdleOnce();
    EXPECT_EQ(asked(), 1) << "the refused exit does not come back by itself";

    // Logged in again: the mail server cannot be reached, and the user is
    // told.
    m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
    int nPort = 0;
    {
      testsupport::ScriptedServer unused;
      nPort = unused.Port();
    }
    testsupport::PortMapGuard guard(std::map<int, int>{{25, nPort}});
    g_SmtpHost = "127.0.0.1";
    ASSERT_TRUE(LoadWinsock());
    const size_t nShown = m_script->Shown().size();
    pView->SendMessage(WM_COMMAND, ID_SEND_NOW, 0);
    auto told = [&] {
      for (size_t i = nShown; i < m_script->Shown().size(); ++i)
        if (m_script->Shown()[i].strText.Find("WinSock error") == 0) return true;
      return false;
    };
    EXPECT_TRUE(SettleUntil(told)) << "the failure is told";
    SettleUntil([&] { return pView->GetFrame()->m_nSending == 0; });

    // The service's next request ends the program, after the question.
    m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDYES);
    route.ask();
    EXPECT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
    EXPECT_EQ(asked(), 2);
    Stop();
  }
}

// A second request to end the program that comes while the exit asks a
// window about its work is part of that exit: nothing is asked over the
// question that is up, no window is asked twice or closed under its
// question, and the answer given decides.
TEST_F(AppTest, ASecondExitRequestDuringTheExitsQuestionIsPartOfIt) {
  struct Case {
    const char* name;
    std::function<void(CSuiteApp&)> request;
    int nAnswer;     // to every question about the posting
    int nQuestions;  // about the posting, in all
  };
  // As another program's WWW_Exit or a window's own Exit command.
  auto anotherProgram = [](CSuiteApp& app) { app.GetMainFrame()->PostMessage(WM_CLOSE); };
  // A refused password while a page is laid out: its parse loop runs the
  // idle handler inside the box.
  auto accountService = [](CSuiteApp& app) {
    NetExitNow();
    app.OnIdle(0);
  };
  const Case cases[] = {
      {"another program's request, the posting kept", anotherProgram, IDNO, 1},
      {"another program's request, the posting cancelled", anotherProgram, IDYES, 1},
      // The service's exit comes once the box is answered, and asks again.
      {"the account service's request, the posting kept", accountService, IDNO, 2},
      {"the account service's request, the posting cancelled", accountService, IDYES, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir home;
    UseHome(home);
    ASSERT_TRUE(Start());
    ASSERT_NE(m_pApp->m_pPostNewsTemplate->OpenDocumentFile(nullptr), nullptr);
    const HWND hPost = FramesOf(m_pApp->m_pPostNewsTemplate).back()->m_hWnd;
    Drain();
    auto asked = [&] { return TimesAsked(IDS_POST_CANCEL_POSTING); };
    bool bRequested = false, bUp = false;
    int nOver = 0;
    m_script->OnShow([&](const CShownMessageBox&) {
      if (bUp) ++nOver;
      if (bRequested) return;
      bRequested = bUp = true;
      c.request(*m_pApp);
      Drain();
      bUp = false;
    });
    for (int i = 0; i < 3; ++i) m_script->AnswerId(IDS_POST_CANCEL_POSTING, c.nAnswer);

    Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    if (c.nAnswer == IDYES) {
      EXPECT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
    } else {
      EXPECT_TRUE(SettleUntil([&] { return asked() == c.nQuestions; }));
      IdleOnce();
      ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
      EXPECT_TRUE(::IsWindow(hPost)) << "the posting is kept";
      EXPECT_FALSE(m_pApp->m_bExitPending);
      EXPECT_FALSE(NetIsExiting());
    }
    EXPECT_EQ(nOver, 0) << "asked over the question that was up";
    EXPECT_EQ(asked(), c.nQuestions);
    m_script->OnShow(nullptr);
    Stop();
  }
}

// The account service refuses the password while a page is being laid
// out, a compose window holding a message: the exit it asks for waits until
// its box is answered, and after No to the window's question the program
// runs on off line and says so; the ended login changes nothing afterwards.
TEST_F(AppTest, TheAccountServicesExitWaitsUntilItsBoxIsAnswered) {
  WriteOneMailbox(m_home);
  CSendMailView* pView = StartWithTypedMessage();
  ASSERT_NE(pView, nullptr);
  Drain();
  testsupport::AccountServerConfig config;
  config.password = "other";
  testsupport::AccountServer server(config);
  ASSERT_TRUE(server.Listening());
  server.Start();
  testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, server.Port()}});
  g_AuthHost = "127.0.0.1";
  ASSERT_TRUE(LoadWinsock());
  SetLoginDialer();
  SetMainStatusIcon(IDB_ONLINE, 2);
  auto asked = [&] { return TimesAsked(IDS_SEND_CANCEL_MESSAGE); };
  bool bUp = false;
  int nOver = 0;
  m_script->OnShow([&](const CShownMessageBox& box) {
    if (bUp) ++nOver;
    if (box.strText.Find(config.badPasswordText.c_str()) < 0) return;
    // The page's parse loop runs the idle handler while the box is up.
    bUp = true;
    m_pApp->OnIdle(0);
    Drain();
    bUp = false;
  });
  m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDNO);

  ASSERT_TRUE(Frame()->StartAuthClient());
  ASSERT_TRUE(SettleUntil([&] { return asked() == 1 && server.ConnectionsDone() == 1; }));
  IdleOnce();
  m_script->OnShow(nullptr);
  EXPECT_EQ(nOver, 0) << "asked over the refusal";
  ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
  EXPECT_EQ(ComposeView(*m_pApp), pView);
  EXPECT_EQ(m_pApp->GetDialer(), nullptr);
  EXPECT_FALSE(NetIsExiting());
  EXPECT_TRUE(PaneShows(Frame()->GetStatusBar(), 2, IDB_OFFLINE));
  EXPECT_STREQ(Frame()->GetStatusBar().GetPaneText(0), AfxLoadString(IDS_FORCED_EXIT_REFUSED));
}

// Send Now while off line waits for the login; the account service refuses
// the password. Nothing goes to the mail server: the send stops and says
// why, and the message stays in its window. The program says at once that
// it is off line, also while a dialog the user opened keeps the exit
// waiting; the exit's question about the message is then a true one, and
// No keeps it.
TEST_F(AppTest, SendNowWaitingForARefusedLoginSendsNothing) {
  WriteOneMailbox(m_home);
  // The account service on loopback; the line needs no dialling.
  ASSERT_TRUE(WriteLoopbackLogin(m_home));
  testsupport::AccountServer service;
  ASSERT_TRUE(service.Listening());
  service.Start();
  testsupport::ScriptedServer smtp;
  StartGreetingServer(smtp, "220 mx.test");
  testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, service.Port()}, {25, smtp.Port()}});
  CSendMailView* pView = StartWithTypedMessage();
  ASSERT_NE(pView, nullptr);
  CSendMailMDIChildWnd* pCompose = pView->GetFrame();
  g_SmtpHost = "127.0.0.1";
  Drain();

  // The login dialog comes; the user opens a dialog of the program (About)
  // and logs in with the wrong password; the refusal's box is answered OK.
  // While the dialog is still up the program is off line and says so.
  bool bAboutShown = false, bOffLineUnderDialog = false;
  CString statusUnderDialog;
  static std::function<void()> s_whenLoginShows;
  static UINT_PTR s_nTimer = 0;
  s_whenLoginShows = [&] {
    CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
    if (!pLogin || !pLogin->m_hWnd || !pLogin->IsWindowVisible()) return;
    KillTimer(nullptr, s_nTimer);
    s_nTimer = 0;
    launchtest::WhenDialogShows<CAboutDlg>([&, pLogin](CAboutDlg& about) {
      bAboutShown = true;
      pLogin->m_editUser.SetWindowText("jdoe");
      pLogin->m_editPassword.SetWindowText("wrong");
      pLogin->m_chkSavePassword.SetCheck(0);
      pLogin->SendMessage(WM_COMMAND, IDOK, 0);
      bOffLineUnderDialog = testsupport::PumpUntil([&] {
        return service.ConnectionsDone() == 1 && m_pApp->GetDialer() == nullptr &&
               PaneShows(Frame()->GetStatusBar(), 2, IDB_OFFLINE) &&
               Frame()->GetStatusBar().GetPaneText(0) == AfxLoadString(IDS_FORCED_EXIT_UNDER_WAY);
      });
      statusUnderDialog = Frame()->GetStatusBar().GetPaneText(0);
      launchtest::Click(about, IDOK);
    });
    Frame()->PostMessage(WM_COMMAND, ID_APP_ABOUT, 0);
  };
  s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (s_whenLoginShows && s_nTimer) s_whenLoginShows();
  });
  m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDNO);
  // The refusal's box: the program says at once that it is off line.
  bool bOffLineAtRefusal = false;
  m_script->OnShow([&](const CShownMessageBox& box) {
    if (box.strText.Find("Invalid username or password.") < 0) return;
    bOffLineAtRefusal = PaneShows(Frame()->GetStatusBar(), 2, IDB_OFFLINE) &&
                        Frame()->GetStatusBar().GetPaneText(0) == AfxLoadString(IDS_FORCED_EXIT_UNDER_WAY);
  });

  pCompose->SendMessage(WM_COMMAND, ID_SEND_NOW, 0);
  m_script->OnShow(nullptr);
  if (s_nTimer) KillTimer(nullptr, s_nTimer);
  s_nTimer = 0;
  s_whenLoginShows = nullptr;
  EXPECT_TRUE(bAboutShown);
  EXPECT_TRUE(bOffLineAtRefusal);
  EXPECT_TRUE(bOffLineUnderDialog) << "the status line said \"" << statusUnderDialog << "\"";
  EXPECT_EQ(m_script->LastText(), " Invalid username or password.\r\n");
  EXPECT_EQ(pView->m_pSmtpClient, nullptr);
  EXPECT_EQ(pCompose->m_nLocked, 0);
  EXPECT_EQ(pCompose->m_nSending, 0);
  EXPECT_STREQ(pCompose->GetStatusBar().GetPaneText(0), AfxLoadString(IDS_SEND_NOT_CONNECTED));

  // The exit asks about the message, which was not sent; No keeps it.
  ASSERT_TRUE(SettleUntil([&] { return TimesAsked(IDS_SEND_CANCEL_MESSAGE) == 1 && !NetIsExiting(); }));
  ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
  ASSERT_EQ(ComposeView(*m_pApp), pView);
  CString text;
  pView->GetRichEditCtrl().GetWindowText(text);
  EXPECT_EQ(text, "Dear Bob,");
  EXPECT_EQ(m_pApp->GetDialer(), nullptr);
  EXPECT_STREQ(Frame()->GetStatusBar().GetPaneText(0), AfxLoadString(IDS_FORCED_EXIT_REFUSED));
  EXPECT_EQ(smtp.Connections(), 0) << "the mail server was reached: " << smtp.Report();
  std::vector<std::string> commands = service.Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "PASS wrong"), commands.end());
  g_SmtpHost.Empty();
  Stop();
}

// Send Now while off line waits for the login; the user stops the send
// while the login dialog is up, then logs in. Whatever the account service
// answers then, nothing goes to the mail server: the send stays stopped
// and says so, and the message stays in its window.
TEST_F(AppTest, SendNowStoppedWhileWaitingForTheLoginSendsNothing) {
  struct Route {
    const char* name;
    const char* password;
    // The service answers nothing from HOST on: the reply timeout ends the
    // exchange, and the servers known before stand.
    bool bSilentAtHost;
    bool bRefused;
  };
  const Route routes[] = {
      {"the login succeeds", "secret", false, false},
      {"the password is refused", "wrong", false, true},
      {"the service stops answering", "secret", true, false},
  };
  AfxSetTickCountSource(FakeTick);
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    g_fakeTick = 1000;
    ASSERT_TRUE(WriteLoopbackLogin(home));
    testsupport::AccountServerConfig config;
    config.smtpServer = "127.0.0.1";
    if (route.bSilentAtHost) config.silentAt = "HOST";
    testsupport::AccountServer service(config);
    ASSERT_TRUE(service.Listening());
    service.Start();
    testsupport::ScriptedServer smtp;
    StartGreetingServer(smtp, "220 mx.test");
    testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, service.Port()}, {25, smtp.Port()}});
    CSendMailView* pView = StartWithTypedMessage();
    ASSERT_NE(pView, nullptr);
    CSendMailMDIChildWnd* pCompose = pView->GetFrame();
    g_SmtpHost = "127.0.0.1";
    Drain();

    // Once the login dialog is up: Stop, then log in; a silent service is
    // given its reply timeout.
    static std::function<void()> s_step;
    static UINT_PTR s_nTimer = 0;
    bool bStopped = false, bTimedOut = false;
    CString statusWhileWaiting;
    s_step = [&] {
      CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
      if (!bStopped) {
        if (!pLogin || !pLogin->m_hWnd || !pLogin->IsWindowVisible()) return;
        bStopped = true;
        statusWhileWaiting = pCompose->GetStatusBar().GetPaneText(0);
        pCompose->SendMessage(WM_COMMAND, ID_SEND_STOP, 0);
        pLogin->m_editUser.SetWindowText("jdoe");
        pLogin->m_editPassword.SetWindowText(route.password);
        pLogin->m_chkSavePassword.SetCheck(0);
        pLogin->SendMessage(WM_COMMAND, IDOK, 0);
        return;
      }
      std::vector<std::string> commands = service.Commands();
      if (route.bSilentAtHost && !bTimedOut &&
          std::find(commands.begin(), commands.end(), "HOST") != commands.end()) {
        bTimedOut = true;
        g_fakeTick += 3600 * 1000;
      }
    };
    s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      if (s_step && s_nTimer) s_step();
    });
    m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDNO);

    pCompose->SendMessage(WM_COMMAND, ID_SEND_NOW, 0);
    KillTimer(nullptr, s_nTimer);
    s_nTimer = 0;
    s_step = nullptr;
    EXPECT_TRUE(bStopped);
    EXPECT_STREQ(statusWhileWaiting, AfxLoadString(IDS_SEND_AWAITING_LOGIN));
    EXPECT_EQ(bTimedOut, route.bSilentAtHost);
    EXPECT_EQ(pView->m_pSmtpClient, nullptr);
    EXPECT_EQ(pCompose->m_nLocked, 0);
    EXPECT_EQ(pCompose->m_nSending, 0);
    EXPECT_STREQ(pCompose->GetStatusBar().GetPaneText(0), AfxLoadString(IDS_MAIL_SENDING_STOPPED));
    if (route.bRefused) {
      ASSERT_TRUE(SettleUntil([&] { return TimesAsked(IDS_SEND_CANCEL_MESSAGE) == 1 && !NetIsExiting(); }));
    } else {
      Drain();
      EXPECT_NE(m_pApp->GetDialer(), nullptr);
    }
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    ASSERT_EQ(ComposeView(*m_pApp), pView);
    CString text;
    pView->GetRichEditCtrl().GetWindowText(text);
    EXPECT_EQ(text, "Dear Bob,");
    EXPECT_EQ(smtp.Connections(), 0) << "the mail server was reached: " << smtp.Report();
    g_SmtpHost.Empty();
    Stop();
  }
}

// A connection that waits for the login and is stopped meanwhile (while
// the login dialog is up) starts nothing once the login has succeeded: the
// window that started it neither crashes nor reaches its server.
TEST_F(AppTest, AConnectionStoppedWhileWaitingForTheLoginStartsNothing) {
  struct Route {
    const char* name;
    // Asks for the connection to 127.0.0.1 at the port; returns once the
    // login has ended.
    std::function<void(int nPort)> start;
    std::function<void()> stop;
    // The window still works: true when it is idle again.
    std::function<bool()> idle;
  };
  CDocument* pMailDoc = nullptr;
  CWebView* pWeb = nullptr;
  auto mailFrame = [&]() -> CWnd* {
    POSITION pos = pMailDoc->GetFirstViewPosition();
    CView* pView = pMailDoc->GetNextView(pos);
    return pView ? pView->GetParentFrame() : nullptr;
  };
  const Route routes[] = {
      {"Send All in Outbox", [&](int) { mailFrame()->SendMessage(WM_COMMAND, ID_MAIL_SEND_OUTBOX, 0); },
       [&] { mailFrame()->SendMessage(WM_COMMAND, ID_MAIL_STOP, 0); },
       [&] {
         auto* pFrame = dynamic_cast<CGetMailMDIChildWnd*>(mailFrame());
         return pFrame && pFrame->GetDropView() && !pFrame->GetDropView()->HasClient();
       }},
      {"a web page",
       [&](int nPort) {
         pWeb->NavigateTo(("http://127.0.0.1:" + std::to_string(nPort) + "/page.html").c_str());
       },
       [&] { pWeb->SendMessage(WM_COMMAND, ID_WEB_STOP, 0); }, [&] { return pWeb->input == nullptr; }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    ASSERT_TRUE(WriteLoopbackLogin(home));
    testsupport::AccountServerConfig config;
    config.smtpServer = "127.0.0.1";
    config.homePage = "none";
    testsupport::AccountServer service(config);
    ASSERT_TRUE(service.Listening());
    service.Start();
    testsupport::ScriptedServer server;
    StartGreetingServer(server, "220 mx.test");
    testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, service.Port()}, {25, server.Port()}});
    // A message waits in the Outbox (Send Later), and the Mail and web
    // windows are open.
    CSendMailView* pCompose = StartWithTypedMessage();
    ASSERT_NE(pCompose, nullptr);
    pCompose->GetFrame()->SendMessage(WM_COMMAND, ID_SEND_LATER, 0);
    Drain();
    pMailDoc = OpenWindow(m_pApp->m_pGetMailTemplate);
    ASSERT_NE(pMailDoc, nullptr);
    ASSERT_TRUE(WriteStartPage());
    CDocument* pDoc = OpenWindow(m_pApp->m_pWebTemplate);
    ASSERT_NE(pDoc, nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    pWeb = dynamic_cast<CWebView*>(pDoc->GetNextView(pos));
    ASSERT_NE(pWeb, nullptr);
    Drain();

    static std::function<void()> s_step;
    static UINT_PTR s_nTimer = 0;
    bool bStopped = false;
    s_step = [&] {
      CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
      if (bStopped || !pLogin || !pLogin->m_hWnd || !pLogin->IsWindowVisible()) return;
      bStopped = true;
      route.stop();
      pLogin->m_editUser.SetWindowText("jdoe");
      pLogin->m_editPassword.SetWindowText("secret");
      pLogin->m_chkSavePassword.SetCheck(0);
      pLogin->SendMessage(WM_COMMAND, IDOK, 0);
    };
    s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      if (s_step && s_nTimer) s_step();
    });
    route.start(server.Port());
    KillTimer(nullptr, s_nTimer);
    s_nTimer = 0;
    s_step = nullptr;
    EXPECT_TRUE(bStopped);
    Drain();
    EXPECT_NE(m_pApp->GetDialer(), nullptr);
    std::vector<std::string> commands = service.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "QUIT"), commands.end());
    EXPECT_TRUE(route.idle());
    EXPECT_EQ(server.Connections(), 0) << server.Report();
    g_SmtpHost.Empty();
    Stop();
  }
}

// A window closed while its connection waits for the login, under the login
// dialog (then Offline) or once the password is accepted and the account
// service still answers: once the login ends nothing connects, and nothing
// of the closed window is touched.
TEST_F(AppTest, AWindowClosedWhileItsConnectionWaitsForTheLoginStartsNothing) {
  struct Route {
    const char* name;
    CMultiDocTemplate* CSuiteApp::*pTemplate;
    // Asks for the connection to 127.0.0.1 at the port, as the user does.
    std::function<void(CFrameWnd* pFrame, int nPort)> start;
    // The window the connection is for: the window opened, or the download
    // window.
    bool bDownload = false;
    // The picture's server: it takes the request and, once told, answers
    // that the picture moved; connections made before the login.
    bool bMovedPicture = false;
    // The program starts with these arguments, which open the window.
    const char* pszStartArgs = nullptr;
    // The question the window asks as it closes, answered Yes.
    UINT nCloseQuestion = 0;
    // The connection is the news outbox window's, which the posting's
    // Send Now opens.
    bool bNewsOutbox = false;
  };
  struct Moment {
    const char* name;
    // The user logs in, and the window closes during the service's answer;
    // else the window closes under the login dialog and the user goes on
    // off line.
    bool bLogIn;
  };
  auto typeInto = [](CWnd& combo, const std::string& text) {
    combo.SetWindowText(text.c_str());
    CWnd* pEdit = combo.GetWindow(GW_CHILD);
    ASSERT_NE(pEdit, nullptr);
    AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
  };
  auto loopback = [](int nPort) { return "127.0.0.1:" + std::to_string(nPort); };
  const testsupport::TempDir* pHome = nullptr;
  testsupport::ScriptedServer* pServer = nullptr;
  auto pictureMoved = std::make_shared<testsupport::ScriptGate>();
  const Route routes[] = {
      {"the Mail window during Get New Messages", &CSuiteApp::m_pGetMailTemplate,
       [](CFrameWnd* pFrame, int) { pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW, 0); }},
      {"the Mail window during Delete from Server", &CSuiteApp::m_pGetMailTemplate,
       [&](CFrameWnd* pFrame, int) { DeleteKeptMessageWhileTheLineDrops(*pFrame); }},
      {"the Telnet window during its connect", &CSuiteApp::m_pTelnetTemplate,
       [&](CFrameWnd* pFrame, int nPort) {
         typeInto(static_cast<CTelnetMDIChildWnd*>(pFrame)->GetHostCombo(), loopback(nPort));
       }},
      {"a web window's page", &CSuiteApp::m_pWebTemplate,
       [&](CFrameWnd* pFrame, int nPort) {
         TypeAddress(pFrame, "http://" + loopback(nPort) + "/page.html");
       }},
      {"a web window's gopher menu", &CSuiteApp::m_pWebTemplate,
       [&](CFrameWnd* pFrame, int nPort) { TypeAddress(pFrame, "gopher://" + loopback(nPort) + "/1/"); }},
      {"a web window's picture that moved after File > Disconnect", &CSuiteApp::m_pWebTemplate,
       [&](CFrameWnd* pFrame, int nPort) {
         // On line, a local page asks for its picture.
         ASSERT_TRUE(LoadWinsock());
         SetLoginDialer();
         const std::string page = pHome->File("picture.html");
         ASSERT_TRUE(testsupport::WriteFileBytes(
             page, "<img src=\"http://" + loopback(nPort) + "/a.gif\" width=10 height=10>"));
         TypeAddress(pFrame, "file://localhost" + page);
         ASSERT_TRUE(testsupport::PumpUntil([&] { return !pServer->Lines().empty(); })) << pServer->Report();
         m_script->AnswerId(IDS_CONFIRM_DISCONNECT, IDYES);
         Frame()->SendMessage(WM_COMMAND, ID_FILE_CONNECT, 0);
         ASSERT_EQ(m_pApp->GetDialer(), nullptr);
         pictureMoved->Open();
       },
       false, true},
      {"the download window of a gopher file", &CSuiteApp::m_pWebTemplate,
       [&](CFrameWnd* pFrame, int nPort) {
         CFileDialog::SetTestAnswer(IDOK, {CString(pHome->File("file.bin").c_str())});
         TypeAddress(pFrame, "gopher://" + loopback(nPort) + "/9/file.bin");
       },
       true},
      {"the Mail window during Send All in Outbox", &CSuiteApp::m_pGetMailTemplate,
       [&](CFrameWnd* pFrame, int) {
         auto* pMail = dynamic_cast<CGetMailMDIChildWnd*>(pFrame);
         ASSERT_NE(pMail, nullptr);
         CFolder* pOutbox = pMail->GetMailDoc() ? pMail->GetMailDoc()->GetOutbox() : nullptr;
         ASSERT_NE(pOutbox, nullptr);
         pOutbox->LoadIfNeeded();
         auto* pMsg = new CMailMsg;
         pMsg->id = "later@example.org";
         pMsg->subject = "Later";
         ASSERT_TRUE(pOutbox->AddMessage(pMsg));
         g_SmtpHost = "127.0.0.1";
         EXPECT_TRUE(testsupport::SendCommand(*pMail, ID_MAIL_SEND_OUTBOX));
       }},
      {"a compose window during Send Now", &CSuiteApp::m_pSendMailTemplate,
       [&](CFrameWnd* pFrame, int) {
         g_SmtpHost = "127.0.0.1";
         EXPECT_TRUE(testsupport::SendCommand(*pFrame, ID_SEND_NOW));
       },
       false, false, "/M bob@example.org", IDS_SEND_CANCEL_MESSAGE},
      {"the FTP window during its connect", &CSuiteApp::m_pFtpTemplate,
       [&](CFrameWnd* pFrame, int) {
         launchtest::WhenDialogShows<CFtpConnectDlg>([](CFtpConnectDlg& dlg) {
           dlg.m_hostBox.SetWindowText("127.0.0.1");
           dlg.SetDlgItemText(IDC_FTP_USER, "anonymous");
           dlg.SetDlgItemText(IDC_FTP_PASSWORD, "jdoe@example.org");
           launchtest::Click(dlg, IDOK);
         });
         EXPECT_TRUE(testsupport::SendCommand(*pFrame, ID_FTP_CONNECT));
       }},
      {"the news window during Get New Headers", &CSuiteApp::m_pNewsTemplate,
       [&](CFrameWnd* pFrame, int) {
         auto* pNews = dynamic_cast<CNewsMDIChildWnd*>(pFrame);
         ASSERT_NE(pNews, nullptr);
         CNewsDoc* pNewsDoc = pNews->GetNewsDoc();
         ASSERT_NE(pNewsDoc, nullptr);
         CGroupEntry* pGroup = pNewsDoc->AddGroup("alt.test");
         ASSERT_NE(pGroup, nullptr);
         ASSERT_EQ(pNewsDoc->ToggleSubscription(pGroup), 1);
         EXPECT_TRUE(testsupport::SendCommand(*pNews, kNewHeadersSubscribed));
       }},
      {"the news outbox window during a posting's Send Now", &CSuiteApp::m_pPostNewsTemplate,
       [&](CFrameWnd* pFrame, int) {
         auto* pPost = dynamic_cast<CPostNewsMDIChildWnd*>(pFrame);
         ASSERT_NE(pPost, nullptr);
         pPost->SendMessage(WM_POST_SET_NEWSGROUPS, 0, reinterpret_cast<LPARAM>("alt.test"));
         pPost->GetHeaderBar().SetDlgItemText(IDC_POST_SUBJECT, "now");
         pPost->GetView()->SetWindowText("sent at once");
         EXPECT_TRUE(testsupport::SendCommand(*pPost, ID_POST_SEND_NOW));
         // The outbox window starts the posting once the message loop runs:
         // until the login is asked for, or the window has closed during it.
         ASSERT_NE(FindOutboxDoc(), nullptr);
         EXPECT_TRUE(testsupport::PumpUntil(
             [&] { return m_pApp->m_pLoginDlg || Frame()->IsLoggingIn() || !FindOutboxDoc(); }));
       },
       false, false, nullptr, 0, true},
  };
  const Moment moments[] = {{"under the login dialog, then Offline", false},
                            {"while the account service answers", true}};
  // Freed memory is overwritten: a window used after it has gone fails here
  // instead of by chance.
  struct FreedMemoryOverwritten {
    FreedMemoryOverwritten() { mallopt(M_PERTURB, 0xA5); }
    ~FreedMemoryOverwritten() { mallopt(M_PERTURB, 0); }
  } perturb;
  for (const Moment& moment : moments) {
    for (const Route& route : routes) {
      SCOPED_TRACE(std::string(route.name) + ", " + moment.name);
      testsupport::TempDir home;
      pHome = &home;
      UseHome(home);
      ASSERT_TRUE(WriteLoopbackLogin(home));
      testsupport::AccountServerConfig config;
      config.popServer = "127.0.0.1";
      config.smtpServer = "127.0.0.1";
      config.nntpServer = "127.0.0.1";
      config.homePage = "none";
      // Replies come in pieces: the exchange after the password takes its
      // time.
      config.pieceSize = 8;
      testsupport::AccountServer service(config);
      ASSERT_TRUE(service.Listening());
      service.Start();
      testsupport::ScriptedServer server;
      pServer = &server;
      if (route.bMovedPicture) {
        pictureMoved = std::make_shared<testsupport::ScriptGate>();
        server.SetStepTimeout(testsupport::kDefaultWaitMs);
        server.Accept()
            .ExpectPrefix("GET /a.gif")
            .WaitGate(pictureMoved)
            .Send("HTTP/1.0 302 Moved\r\nLocation: /b.gif\r\n\r\n")
            .Close();
        server.Start();
      } else {
        StartGreetingServer(server, "+OK ready");
      }
      // Every service's port leads to the one server, which counts them all.
      testsupport::PortMapGuard guard(std::map<int, int>{
          {kAuthPort, service.Port()}, {110, server.Port()}, {25, server.Port()}, {21, server.Port()},
          {119, server.Port()}});
      // Started off line: the connection opens the login dialog.
      ASSERT_TRUE(Start(route.pszStartArgs ? route.pszStartArgs : ""));
      if (!route.pszStartArgs) {
        ASSERT_NE(m_pApp->m_pLoginDlg, nullptr);
      }
      if (m_pApp->m_pLoginDlg) m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
      // The mail notifier, which starts with the login, checks no server.
      WritePrivateProfileString(kNotifierSection, kNotifierStartKey, "0", g_ProfileFile);
      ASSERT_TRUE(WriteStartPage());
      CMultiDocTemplate* pTemplate = m_pApp.get()->*route.pTemplate;
      // The news window asks whether to fetch the group list: No.
      if (pTemplate == m_pApp->m_pNewsTemplate) m_script->AnswerId(kNewsListingQuestion, IDNO);
      CDocument* pDoc = nullptr;
      if (route.pszStartArgs) {
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        pDoc = posDoc ? pTemplate->GetNextDoc(posDoc) : nullptr;
      } else {
        pDoc = OpenWindow(pTemplate);
      }
      ASSERT_NE(pDoc, nullptr);
      POSITION pos = pDoc->GetFirstViewPosition();
      CView* pView = pDoc->GetNextView(pos);
      ASSERT_NE(pView, nullptr);
      CFrameWnd* pFrame = pView->GetParentFrame();
      ASSERT_NE(pFrame, nullptr);
      Drain();

      // Once the login dialog is up: close the window and go on off line, or
      // log in and, once the password is accepted (the dialog goes) and the
      // exchange goes on, close the window.
      static std::function<void()> s_step;
      static UINT_PTR s_nTimer = 0;
      bool bLoggedIn = false;
      HWND hClosed = nullptr;
      size_t nBoxesBeforeClose = 0;
      auto close = [&] {
        CWnd* pWindow = pFrame;
        if (route.bDownload) {
          std::vector<CSaveFileDlg*> downloads = CSaveFileDlg::GetOpenWindows();
          ASSERT_EQ(downloads.size(), 1u);
          pWindow = downloads[0];
        }
        if (route.bNewsOutbox) {
          COutboxDoc* pOutbox = FindOutboxDoc();
          pWindow = pOutbox ? COutboxMDIChildWnd::FromDoc(pOutbox) : nullptr;
          ASSERT_NE(pWindow, nullptr) << "no news outbox window";
        }
        hClosed = pWindow->m_hWnd;
        if (route.nCloseQuestion) m_script->AnswerId(route.nCloseQuestion, IDYES);
        nBoxesBeforeClose = m_script->Shown().size();
        pWindow->SendMessage(WM_CLOSE);
        // The window's own question as it closes is the last it says.
        if (route.nCloseQuestion) nBoxesBeforeClose = m_script->Shown().size();
      };
      s_step = [&] {
        CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
        if (hClosed) return;
        if (!moment.bLogIn) {
          if (!pLogin || !pLogin->m_hWnd || !pLogin->IsWindowVisible()) return;
          close();
          pLogin->SendMessage(WM_COMMAND, IDCANCEL, 0);
          return;
        }
        if (!bLoggedIn) {
          if (!pLogin || !pLogin->m_hWnd || !pLogin->IsWindowVisible()) return;
          bLoggedIn = true;
          pLogin->m_editUser.SetWindowText("jdoe");
          pLogin->m_editPassword.SetWindowText("secret");
          pLogin->m_chkSavePassword.SetCheck(0);
          pLogin->SendMessage(WM_COMMAND, IDOK, 0);
          return;
        }
        // The program's side of the exchange still runs, so the connection
        // still waits (the service may not have read the end yet when the
        // program has ended it).
        if (pLogin || !m_pApp->GetDialer() || !Frame()->IsLoggingIn()) return;
        close();
      };
      s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        if (s_step && s_nTimer) s_step();
      });
      route.start(pFrame, server.Port());
      EXPECT_TRUE(
          testsupport::PumpUntil([&] { return hClosed && !m_pApp->m_pLoginDlg && !Frame()->IsLoggingIn(); }));
      KillTimer(nullptr, s_nTimer);
      s_nTimer = 0;
      s_step = nullptr;
      EXPECT_NE(hClosed, nullptr) << "the login ended before the window could close";
      Drain();
      EXPECT_FALSE(::IsWindow(hClosed));
      EXPECT_EQ(m_pApp->GetDialer() != nullptr, moment.bLogIn);
      if (moment.bLogIn) {
        std::vector<std::string> commands = service.Commands();
        EXPECT_NE(std::find(commands.begin(), commands.end(), "QUIT"), commands.end());
      }
      EXPECT_EQ(server.Connections(), route.bMovedPicture ? 1 : 0) << server.Report();
      // Nothing is said about a window that has gone.
      EXPECT_EQ(m_script->Shown().size(), nBoxesBeforeClose) << m_script->LastText();
      CFileDialog::SetTestAnswer(-1);
      g_SmtpHost.Empty();
      Stop();
    }
  }
}

// IRC's Connect pressed once the password is accepted, while the account
// service still answers (this computer's name not yet given): it waits for
// the login and then connects under that name, instead of saying that the
// address is not available.
TEST_F(AppTest, IrcConnectWhileTheAccountServiceAnswersWaitsForTheLogin) {
  ASSERT_TRUE(WriteLoopbackLogin(m_home));
  testsupport::AccountServerConfig config;
  // Replies come in pieces: the exchange after the password takes its time.
  config.pieceSize = 8;
  auto gate = std::make_shared<testsupport::ScriptGate>();
  testsupport::ScriptedServer irc;
  irc.ExpectPrefix("NICK jdoe").ExpectPrefix("USER ").WaitGate(gate);
  irc.Start();
  // Started off line with the IRC window open on its one network, the
  // server on loopback.
  ASSERT_NO_FATAL_FAILURE(StartOffLineBehindTheAccountService(config));
  CIrcConnectDlg* pConnect = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenIrcConnectDialog(irc.Port(), &pConnect));

  // File > Connect, the password; once it is accepted and the exchange goes
  // on, Connect in the IRC dialog.
  ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn());
  std::vector<std::string> commands = m_service->Commands();
  ASSERT_EQ(std::find(commands.begin(), commands.end(), "HOST"), commands.end())
      << "the service had named the computer before Connect";
  const size_t nBoxes = m_script->Shown().size();
  launchtest::Click(*pConnect, IDOK);

  EXPECT_FALSE(Frame()->IsLoggingIn());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return irc.Lines().size() == 2; })) << irc.Report();
  EXPECT_NE(irc.Lines()[1].find(config.hostName), std::string::npos) << irc.Lines()[1];
  EXPECT_EQ(m_script->Shown().size(), nBoxes) << m_script->LastText();
  gate->Open();
  Stop();
}

// IRC's Connect pressed while the account service still answers, then
// Cancel while it waits for the login: the dialog closes with its session
// window at once, as Cancel before any Connect does, and once the login is
// over nothing connects and nothing is said.
TEST_F(AppTest, IrcCancelWhileConnectWaitsForTheLoginClosesTheDialogAndConnectsNothing) {
  ASSERT_TRUE(WriteLoopbackLogin(m_home));
  testsupport::AccountServerConfig config;
  // The login stops before the computer is named, until released.
  config.holdAt = "HOST";
  testsupport::ScriptedServer irc;
  irc.ExpectPrefix("NICK ");
  irc.Start();
  ASSERT_NO_FATAL_FAILURE(StartOffLineBehindTheAccountService(config));
  CIrcConnectDlg* pConnect = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenIrcConnectDialog(irc.Port(), &pConnect));
  const HWND hSession = GetIrcSession()->GetServerFrame()->m_hWnd;
  const HWND hDialog = pConnect->m_hWnd;

  ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn("HOST"));
  const size_t nBoxes = m_script->Shown().size();

  // Once Connect waits (greyed): Cancel, then the login goes on.
  static std::function<void()> s_step;
  static UINT_PTR s_nTimer = 0;
  bool bCancelled = false, bDialogStayed = true;
  s_step = [&] {
    if (bCancelled) return;
    CWnd* pOk = pConnect->GetDlgItem(IDOK);
    if (!pOk || pOk->IsWindowEnabled()) return;
    bCancelled = true;
    launchtest::Click(*pConnect, IDCANCEL);
    bDialogStayed = ::IsWindow(hDialog) && ::IsWindowVisible(hDialog);
    m_service->Release();
  };
  s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (s_step && s_nTimer) s_step();
  });
  launchtest::Click(*pConnect, IDOK);
  KillTimer(nullptr, s_nTimer);
  s_nTimer = 0;
  s_step = nullptr;
  m_service->Release();
  EXPECT_TRUE(bCancelled);
  EXPECT_FALSE(bDialogStayed) << "the dialog stayed up after Cancel";
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !Frame()->IsLoggingIn(); }));
  Drain();
  EXPECT_FALSE(::IsWindow(hDialog));
  EXPECT_FALSE(::IsWindow(hSession));
  EXPECT_EQ(GetIrcSession(), nullptr);
  EXPECT_EQ(irc.Connections(), 0) << irc.Report();
  EXPECT_EQ(m_script->Shown().size(), nBoxes) << m_script->LastText();
  Stop();
}

// Delete from Server chosen while the account service still answers waits
// for the login before it changes anything: a Mail window closed meanwhile
// leaves the message in its folder with its server mark (it is still on the
// server, within reach); and while Get New Messages waits for the login,
// Delete from Server is not offered, so that none of it is done.
TEST_F(AppTest, DeleteFromServerDuringTheLoginChangesNothingUntilItRuns) {
  struct Route {
    const char* name;
    BOOL bLocalToo;  // "Delete local copies too"
    bool bGetFirst;  // Get New Messages waits; else Delete waits and the window closes
  };
  const Route routes[] = {
      {"Delete from server and local folders, the Mail window closed during the wait", TRUE, false},
      {"Delete from server (local copies kept), the Mail window closed during the wait", FALSE, false},
      {"Get New Messages, then Delete from Server during its wait", TRUE, true},
  };
  constexpr char kId[] = "kept@example.org";
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    ASSERT_TRUE(WriteLoopbackLogin(home));
    testsupport::AccountServerConfig config;
    config.popServer = "127.0.0.1";
    // The login stops before the computer is named, until released.
    config.holdAt = "HOST";
    testsupport::ScriptedServer pop;
    testsupport::Pop3Maildrop drop({});
    drop.Serve(pop, 1);
    pop.Start();
    ASSERT_NO_FATAL_FAILURE(StartOffLineBehindTheAccountService(config, {{110, pop.Port()}}));
    WritePrivateProfileString(kNotifierSection, kNotifierStartKey, "0", g_ProfileFile);

    // The Inbox holds a message kept on the server.
    auto openMail = [&]() -> CGetMailMDIChildWnd* {
      CDocument* pDoc = OpenWindow(m_pApp->m_pGetMailTemplate);
      POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
      CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
      return pView ? dynamic_cast<CGetMailMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
    };
    auto keptCopy = [&](CGetMailMDIChildWnd* pMail) -> CMailMsg* {
      CFolder* pInbox = pMail && pMail->GetMailDoc() ? pMail->GetMailDoc()->GetInbox() : nullptr;
      if (!pInbox) return nullptr;
      pInbox->LoadIfNeeded();
      return pInbox->FindMessage(kId);
    };
    CGetMailMDIChildWnd* pMail = openMail();
    ASSERT_NE(pMail, nullptr);
    GetMailSettings().m_nDeleteLocalToo = route.bLocalToo;
    CFolder* pInbox = pMail->GetMailDoc()->GetInbox();
    ASSERT_NE(pInbox, nullptr);
    pInbox->LoadIfNeeded();
    auto* pMsg = new CMailMsg;
    pMsg->id = kId;
    pMsg->subject = "Kept";
    pMsg->SetServerRef(1);
    ASSERT_TRUE(pInbox->AddMessage(pMsg));
    ASSERT_TRUE(pInbox->Save());
    CMailDropTree& tree = pMail->GetDropView()->GetTree();
    for (int i = 0; i < tree.GetNodeCount(); ++i)
      if (CString(tree.GetTextAtIndex(i)) == "Inbox") tree.SelectIndex(i);
    pMail->GetDropView()->RefreshMessageList(FALSE);
    CMailListCtrl& list = pMail->GetHeaderView()->GetListCtrl();
    ASSERT_EQ(list.GetItemCount(), 1);
    list.SelectRow(0, TRUE);

    // File > Connect, the password; the service holds before HOST.
    ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn("HOST"));

    // Within the command's wait: Delete from Server (answered Yes), or the
    // window closes; then the login goes on.
    static std::function<void()> s_step;
    static UINT_PTR s_nTimer = 0;
    bool bStepped = false, bDeleteTaken = false;
    HWND hClosed = nullptr;
    std::string statusInWait;
    m_script->AnswerId(IDS_MAIL_DELETE_SERVER_AND_LOCAL_ASK, IDYES);
    s_step = [&] {
      if (bStepped) return;
      bStepped = true;
      if (route.bGetFirst) {
        m_service->Release();
        bDeleteTaken = static_cast<bool>(testsupport::SendCommand(*pMail, ID_MAIL_DELETE_REMOTE));
      } else {
        // The window says it has the command in hand while it waits.
        statusInWait = pMail->GetStatusBar().GetPaneText(0).c_str();
        hClosed = pMail->m_hWnd;
        pMail->SendMessage(WM_CLOSE);
        m_service->Release();
      }
    };
    s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      if (s_step && s_nTimer) s_step();
    });
    EXPECT_TRUE(testsupport::SendCommand(*pMail, route.bGetFirst ? ID_MAIL_GET_NEW : ID_MAIL_DELETE_REMOTE));
    KillTimer(nullptr, s_nTimer);
    s_nTimer = 0;
    s_step = nullptr;
    m_service->Release();
    EXPECT_TRUE(bStepped);
    if (!route.bGetFirst) {
      EXPECT_EQ(statusInWait, "Connecting to server - trying...");
    }
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !Frame()->IsLoggingIn(); }));
    if (route.bGetFirst) {
      EXPECT_FALSE(bDeleteTaken) << "Delete from Server was taken while Get New Messages waited";
      // The Get runs, finds nothing, and the window is free again.
      EXPECT_TRUE(testsupport::PumpUntil([&] { return pop.Connections() == 1 && !pMail->IsBusy(); }))
          << pop.Report();
    } else {
      Drain();
      EXPECT_FALSE(::IsWindow(hClosed));
      EXPECT_EQ(pop.Connections(), 0) << pop.Report();
      pMail = openMail();
      ASSERT_NE(pMail, nullptr);
    }
    CMailMsg* pKept = keptCopy(pMail);
    EXPECT_NE(pKept, nullptr) << "the local copy is gone";
    if (pKept) {
      EXPECT_TRUE(pKept->GetServerRef()) << "the local copy lost its server mark";
    }
    GetMailSettings().m_nDeleteLocalToo = TRUE;
    Stop();
  }
}

// Addresses typed into a web window while its first one waits for the
// login, under the login dialog: once the user has logged in (at once, or
// at the dialog the address brings again after Offline), the last address
// typed is the one asked for, with one request, and the page comes.
TEST_F(AppTest, TheLastAddressTypedWhileTheFirstWaitsForTheLoginIsTheOneAskedFor) {
  struct Route {
    const char* name;
    // The first address: the scheme, then the path after the server.
    const char* scheme;
    const char* path;
  };
  struct Moment {
    const char* name;
    bool bOffline;  // Offline at the first dialog, logging in at the next
  };
  const Route routes[] = {{"a page first", "http://", "/first.html"},
                          {"a gopher menu first", "gopher://", "/1/"}};
  const Moment moments[] = {{"logged in at once", false}, {"logged in after Offline", true}};
  for (const Moment& moment : moments) {
    for (const Route& route : routes) {
      SCOPED_TRACE(std::string(route.name) + ", " + moment.name);
      testsupport::TempDir home;
      UseHome(home);
      ASSERT_TRUE(WriteLoopbackLogin(home));
      testsupport::AccountServerConfig config;
      config.homePage = "none";
      testsupport::AccountServer service(config);
      ASSERT_TRUE(service.Listening());
      service.Start();
      testsupport::ScriptedServer web;
      web.SetStepTimeout(testsupport::kDefaultWaitMs);
      web.Accept()
          .ExpectPrefix("GET /last.html")
          .Send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Last</title>last")
          .Close();
      web.Start();
      testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, service.Port()}});
      // Started off line: the first address opens the login dialog.
      CWebView* pWeb = nullptr;
      ASSERT_NO_FATAL_FAILURE(StartWithWebWindowOffLine(&pWeb));
      CFrameWnd* pFrame = pWeb->GetParentFrame();
      Drain();

      const std::string server = "127.0.0.1:" + std::to_string(web.Port());
      static std::function<void()> s_step;
      static UINT_PTR s_nTimer = 0;
      int nDialogs = 0;
      bool bLoggedIn = false;
      bool bInStep = false;
      s_step = [&] {
        CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
        if (bInStep || bLoggedIn || !pLogin || !pLogin->m_hWnd || !pLogin->IsWindowVisible()) return;
        // Typing may run the message loop, and with it this timer.
        bInStep = true;
        struct Leave {
          bool& b;
          ~Leave() { b = false; }
        } leave{bInStep};
        if (nDialogs++ == 0) {
          TypeAddress(pFrame, "http://" + server + "/next.html");
          TypeAddress(pFrame, "http://" + server + "/last.html");
          if (moment.bOffline) {
            pLogin->SendMessage(WM_COMMAND, IDCANCEL, 0);
            return;
          }
        }
        bLoggedIn = true;
        LogIn(pLogin);
      };
      s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        if (s_step && s_nTimer) s_step();
      });
      TypeAddress(pFrame, route.scheme + server + route.path);
      EXPECT_TRUE(testsupport::PumpUntil([&] {
        return bLoggedIn && !m_pApp->m_pLoginDlg && !Frame()->IsLoggingIn() && pWeb->title == "Last" &&
               !pWeb->connection;
      })) << web.Report();
      KillTimer(nullptr, s_nTimer);
      s_nTimer = 0;
      s_step = nullptr;
      Drain();
      EXPECT_EQ(nDialogs, moment.bOffline ? 2 : 1);
      EXPECT_NE(m_pApp->GetDialer(), nullptr);
      EXPECT_EQ(pWeb->title, "Last");
      EXPECT_TRUE(web.Finish()) << web.Report();
      EXPECT_EQ(web.Connections(), 1) << web.Report();
      Stop();
    }
  }
}

// The toolbar's Stop pressed while a web window's page waits for the login,
// under the login dialog or while the account service answers, with or
// without an address typed meanwhile: the button can be pressed, and once
// the login is over nothing of the window reaches its server, nothing is
// said but what Stop says, and the next address typed loads.
TEST_F(AppTest, StopPressedWhileAWebWindowWaitsForTheLoginLeavesNothingToFetchAfterIt) {
  struct Route {
    const char* name;
    // The first address: the scheme, then the path after the server.
    const char* scheme;
    const char* path;
    // Another address is typed while the first waits.
    bool bTypedMeanwhile;
  };
  const Route routes[] = {{"a page, another address typed meanwhile", "http://", "/first.html", true},
                          {"a gopher menu, nothing typed meanwhile", "gopher://", "/1/", false}};
  struct Moment {
    const char* name;
    // Stop once the password is accepted and the exchange goes on; else
    // under the login dialog, then the user logs in.
    bool bAfterPassword;
  };
  const Moment moments[] = {{"under the login dialog", false}, {"while the account service answers", true}};
  auto stopEnabled = [](CFrameWnd* pFrame) {
    auto* bar = dynamic_cast<CToolBar*>(pFrame->GetDescendantWindow(AFX_IDW_TOOLBAR));
    const int nIndex = bar ? bar->CommandToIndex(ID_WEB_STOP) : -1;
    return nIndex >= 0 && (bar->GetButtonStyle(nIndex) & TBBS_DISABLED) == 0;
  };
  for (const Moment& moment : moments) {
    for (const Route& route : routes) {
      SCOPED_TRACE(std::string(route.name) + ", " + moment.name);
      testsupport::TempDir home;
      UseHome(home);
      ASSERT_TRUE(WriteLoopbackLogin(home));
      testsupport::AccountServerConfig config;
      config.homePage = "none";
      // Replies come in pieces: the exchange after the password takes its time.
      config.pieceSize = 8;
      testsupport::AccountServer service(config);
      ASSERT_TRUE(service.Listening());
      service.Start();
      testsupport::ScriptedServer web;
      web.SetStepTimeout(testsupport::kDefaultWaitMs);
      web.Accept()
          .ExpectPrefix("GET /typed.html")
          .Send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Typed</title>typed")
          .Close();
      web.Start();
      testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, service.Port()}});
      // Started off line: the first address opens the login dialog.
      CWebView* pWeb = nullptr;
      ASSERT_NO_FATAL_FAILURE(StartWithWebWindowOffLine(&pWeb));
      CFrameWnd* pFrame = pWeb->GetParentFrame();
      // The start page has come: Stop is grey, as the user sees it.
      ASSERT_TRUE(
          testsupport::PumpUntil([&] { return pWeb->pageComplete && !pWeb->input && !pWeb->connection; }));
      IdleOnce();
      ASSERT_FALSE(stopEnabled(pFrame));

      const std::string server = "127.0.0.1:" + std::to_string(web.Port());
      static std::function<void()> s_step;
      static UINT_PTR s_nTimer = 0;
      bool bTyped = false, bLoggedIn = false, bStopped = false, bInStep = false;
      bool bEnabledAtStop = false, bClicked = false;
      auto stop = [&] {
        bStopped = true;
        bEnabledAtStop = stopEnabled(pFrame);
        bClicked = testsupport::ClickToolbarButton(*pFrame, ID_WEB_STOP);
      };
      s_step = [&] {
        if (bInStep || bStopped) return;
        // A click or typed key may run the message loop, and with it this timer.
        bInStep = true;
        struct Leave {
          bool& b;
          ~Leave() { b = false; }
        } leave{bInStep};
        CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
        if (!bLoggedIn) {
          if (!pLogin || !pLogin->m_hWnd || !pLogin->IsWindowVisible()) return;
          if (!bTyped && route.bTypedMeanwhile) TypeAddress(pFrame, "http://" + server + "/held.html");
          bTyped = true;
          if (!moment.bAfterPassword) stop();
          bLoggedIn = true;
          LogIn(pLogin);
          return;
        }
        if (pLogin || !m_pApp->GetDialer()) return;
        std::vector<std::string> commands = service.Commands();
        if (std::find(commands.begin(), commands.end(), "QUIT") != commands.end()) return;
        stop();
      };
      s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        if (s_step && s_nTimer) s_step();
      });
      const size_t nBoxes = m_script->Shown().size();
      TypeAddress(pFrame, route.scheme + server + route.path);
      EXPECT_TRUE(testsupport::PumpUntil(
          [&] { return bStopped && !m_pApp->m_pLoginDlg && !Frame()->IsLoggingIn(); }));
      KillTimer(nullptr, s_nTimer);
      s_nTimer = 0;
      s_step = nullptr;
      EXPECT_TRUE(bStopped) << "the login ended before Stop could be pressed";
      EXPECT_TRUE(bEnabledAtStop);
      EXPECT_TRUE(bClicked);
      // Whatever the window still asks for after the login has come and gone.
      IdleOnce();
      EXPECT_TRUE(testsupport::PumpUntil([&] { return !pWeb->connection && !pWeb->input; }));
      IdleOnce();
      EXPECT_NE(m_pApp->GetDialer(), nullptr);
      EXPECT_EQ(web.Connections(), 0) << web.Report();
      EXPECT_EQ(m_script->Shown().size(), nBoxes) << m_script->LastText();
      EXPECT_FALSE(stopEnabled(pFrame));
      EXPECT_STREQ(static_cast<CWWWMDIChildWnd*>(pFrame)->GetStatusBar().GetPaneText(0), "");

      // The window goes on as before.
      TypeAddress(pFrame, "http://" + server + "/typed.html");
      EXPECT_TRUE(testsupport::PumpUntil([&] {
        return pWeb->title == "Typed" && !pWeb->connection && !pWeb->input;
      })) << web.Report();
      EXPECT_TRUE(web.Finish()) << web.Report();
      EXPECT_EQ(web.Connections(), 1) << web.Report();
      Stop();
    }
  }
}

// The account service accepts the password with a notice; while its box is
// up the user opens a web page (as a request from another program would).
// The page is fetched at once, and once the box is answered the login goes
// on to its end: waiting for the login there would wait for a box that
// cannot return first.
TEST_F(AppTest, AConnectionAskedForUnderTheLoginsNoticeGoesOutAndTheLoginEnds) {
  struct Route {
    const char* name;
    std::function<void(testsupport::AccountServerConfig&)> configure;
    // The login asks for the host name; an expired account's ends at once.
    bool bHost;
  };
  const Route routes[] = {
      {"the password notice",
       [](testsupport::AccountServerConfig& c) { c.passwordNotice = "Your bill is due."; }, true},
      {"the account-expired notice", [](testsupport::AccountServerConfig& c) { c.expired = true; }, false},
  };
  AfxSetTickCountSource(FakeTick);
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    g_fakeTick = 1000;
    ASSERT_TRUE(WriteLoopbackLogin(home));
    testsupport::AccountServerConfig config;
    config.homePage = "none";
    route.configure(config);
    const std::string notice = config.expired ? config.expiredNotice : config.passwordNotice;
    testsupport::AccountServer service(config);
    ASSERT_TRUE(service.Listening());
    service.Start();
    testsupport::ScriptedServer web;
    web.SetStepTimeout(testsupport::kDefaultWaitMs);
    web.Accept()
        .ExpectPrefix("GET /page.html")
        .Send("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Page</title>")
        .Close();
    web.Start();
    testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, service.Port()}});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WriteStartPage());
    CDocument* pDoc = OpenWindow(m_pApp->m_pWebTemplate);
    ASSERT_NE(pDoc, nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    CWebView* pWeb = dynamic_cast<CWebView*>(pDoc->GetNextView(pos));
    ASSERT_NE(pWeb, nullptr);
    Drain();

    bool bAsked = false;
    const std::string url = "http://127.0.0.1:" + std::to_string(web.Port()) + "/page.html";
    m_script->OnShow([&](const CShownMessageBox& box) {
      if (bAsked || std::string(box.strText.c_str()).find(notice) == std::string::npos) return;
      bAsked = true;
      pWeb->NavigateTo(url.c_str());
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_CONNECT, 0);
    CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
    ASSERT_NE(pLogin, nullptr);
    pLogin->m_editUser.SetWindowText("jdoe");
    pLogin->m_editPassword.SetWindowText("secret");
    pLogin->m_chkSavePassword.SetCheck(0);
    pLogin->SendMessage(WM_COMMAND, IDOK, 0);

    auto commands = [&] { return service.Commands(); };
    auto has = [&](const char* word) {
      std::vector<std::string> c = commands();
      return std::find(c.begin(), c.end(), word) != c.end();
    };
    EXPECT_TRUE(testsupport::PumpUntil([&] { return has("QUIT") && !Frame()->IsLoggingIn(); }))
        << testing::PrintToString(commands());
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(has("HOST"), route.bHost);
    EXPECT_NE(m_pApp->GetDialer(), nullptr);
    EXPECT_TRUE(web.Finish()) << web.Report();
    EXPECT_EQ(web.Connections(), 1);
    m_script->OnShow(nullptr);
    Stop();
  }
}

// Once the account service has refused the password, while its box is up
// and the line object still exists, nothing the user starts connects: the
// program is about to close and nobody is logged in.
TEST_F(AppTest, NothingConnectsAfterARefusedPassword) {
  struct Route {
    const char* name;
    // Starts the connection to 127.0.0.1 at the port; true once it has
    // come to rest, whatever it did.
    std::function<bool(int nPort)> start;
  };
  CSendMailView* pCompose = nullptr;
  CWebView* pWeb = nullptr;
  const Route routes[] = {
      {"Send Now",
       [&](int nPort) {
         static std::unique_ptr<testsupport::PortMapGuard> s_guard;
         s_guard = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{25, nPort}});
         g_SmtpHost = "127.0.0.1";
         pCompose->GetFrame()->SendMessage(WM_COMMAND, ID_SEND_NOW, 0);
         Drain();
         s_guard.reset();
         return pCompose->m_pSmtpClient == nullptr;
       }},
      {"a web page",
       [&](int nPort) {
         pWeb->NavigateTo(("http://127.0.0.1:" + std::to_string(nPort) + "/page.html").c_str());
         Drain();
         return pWeb->input == nullptr;
       }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    pCompose = StartWithTypedMessage();
    ASSERT_NE(pCompose, nullptr);
    ASSERT_TRUE(LoadWinsock());
    SetLoginDialer();
    ASSERT_TRUE(WriteStartPage());
    CDocument* pDoc = OpenWindow(m_pApp->m_pWebTemplate);
    ASSERT_NE(pDoc, nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    pWeb = dynamic_cast<CWebView*>(pDoc->GetNextView(pos));
    ASSERT_NE(pWeb, nullptr);
    testsupport::ScriptedServer server;
    server.SetStepTimeout(testsupport::kDefaultWaitMs);
    server.Accept().ExpectClose();
    server.Start();
    Drain();

    // Started at once: the next idle time begins the exit.
    NetExitNow();
    EXPECT_TRUE(route.start(server.Port()));
    EXPECT_EQ(server.Connections(), 0) << server.Report();
    CString text;
    pCompose->GetRichEditCtrl().GetWindowText(text);
    EXPECT_EQ(text, "Dear Bob,");
    g_SmtpHost.Empty();
    Stop();
  }
}

// The user closes a compose window while its message is being sent and the
// question about it is up; the send completes meanwhile, and the window
// closes as after every completed send: the question goes with it, not
// left over the windows behind.
TEST_F(AppTest, AQuestionAboutAWindowThatASendClosedIsTakenDown) {
  WriteOneMailbox(m_home);
  CSendMailView* pView = StartWithTypedMessage();
  ASSERT_NE(pView, nullptr);
  CSendMailMDIChildWnd* pCompose = pView->GetFrame();
  const HWND hCompose = pCompose->m_hWnd;
  ASSERT_TRUE(LoadWinsock());
  SetLoginDialer();
  auto accepted = std::make_shared<testsupport::ScriptGate>();
  testsupport::ScriptedServer smtp;
  smtp.SetStepTimeout(testsupport::kDefaultWaitMs);
  smtp.Accept()
      .SendLine("220 mx.test")
      .ExpectPrefix("HELO")
      .SendLine("250 mx.test")
      .ExpectPrefix("MAIL FROM:")
      .SendLine("250 Ok")
      .ExpectPrefix("RCPT TO:")
      .SendLine("250 Ok")
      .Expect("DATA")
      .SendLine("354 End data with <CR><LF>.<CR><LF>")
      .Do([](testsupport::ScriptedServer::Session& session) {
        std::string line;
        while (session.ReadLine(line))
          if (line == ".") return true;
        return false;
      })
      .WaitGate(accepted)
      .SendLine("250 Ok: queued")
      .Expect("QUIT")
      .SendLine("221 Bye");
  smtp.Start();
  testsupport::PortMapGuard guard(std::map<int, int>{{25, smtp.Port()}});
  g_SmtpHost = "127.0.0.1";
  g_MailboxEmail = "joe@example.com";
  Drain();
  pCompose->SendMessage(WM_COMMAND, ID_SEND_NOW, 0);
  ASSERT_TRUE(SettleUntil([&] { return smtp.Received().find("\r\n.\r\n") != std::string::npos; }))
      << smtp.Report();

  // The question as the user sees it: on screen, answered by nobody. Once
  // it is up the server takes the message; a question still up after its
  // window has gone is answered No, so that the test ends.
  m_script.reset();
  static std::function<void()> s_watch;
  static UINT_PTR s_nTimer = 0;
  bool bAsked = false, bLeftUp = false;
  auto shownBox = []() -> QMessageBox* {
    for (QWidget* pWidget : QApplication::topLevelWidgets())
      if (auto* pBox = qobject_cast<QMessageBox*>(pWidget); pBox && pBox->isVisible()) return pBox;
    return nullptr;
  };
  s_watch = [&] {
    QMessageBox* pBox = shownBox();
    if (!pBox) return;
    if (!bAsked) {
      bAsked = true;
      accepted->Open();
    } else if (!::IsWindow(hCompose)) {
      bLeftUp = true;
      pBox->button(QMessageBox::No)->click();
    }
  };
  s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (s_watch) s_watch();
  });
  pCompose->SendMessage(WM_COMMAND, ID_SEND_CLOSE, 0);
  KillTimer(nullptr, s_nTimer);
  s_watch = nullptr;
  m_script = std::make_unique<CMessageBoxScript>();

  EXPECT_TRUE(bAsked);
  EXPECT_FALSE(bLeftUp) << "the question stayed up after its window had gone";
  EXPECT_FALSE(::IsWindow(hCompose));
  EXPECT_EQ(shownBox(), nullptr);
  EXPECT_TRUE(smtp.Finish()) << smtp.Report();
  g_SmtpHost.Empty();
  g_MailboxEmail.Empty();
  Stop();
}

// The account service ends the program while a page keeps loading from a
// server that has gone quiet: the page's loop holds the program away from
// its main loop, so the page is stopped as by its Stop button; the program
// is off line and says so, and the windows are asked as for any exit.
TEST_F(AppTest, TheAccountServicesExitStopsAPageThatKeepsLoading) {
  AfxSetTickCountSource(FakeTick);
  for (const ServiceExit& route : AccountServiceExits()) {
    SCOPED_TRACE(route.name);
    testsupport::TempDir home;
    UseHome(home);
    g_fakeTick = 0;
    CSendMailView* pCompose = StartWithTypedMessage();
    ASSERT_NE(pCompose, nullptr);
    ASSERT_TRUE(LoadWinsock());
    m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
    SetMainStatusIcon(IDB_ONLINE, 2);
    ASSERT_TRUE(WriteStartPage());
    CDocument* pDoc = OpenWindow(m_pApp->m_pWebTemplate);
    ASSERT_NE(pDoc, nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    auto* pWeb = dynamic_cast<CWebView*>(pDoc->GetNextView(pos));
    ASSERT_NE(pWeb, nullptr);
    Drain();

    // The first part of the page, then nothing until the program hangs up.
    testsupport::ScriptedServer server;
    server.SetStepTimeout(testsupport::kDefaultWaitMs);
    server.ExpectPrefix("GET /quiet.html ")
        .Do([](testsupport::ScriptedServer::Session& session) {
          std::string line;
          while (session.ReadLine(line) && !line.empty()) {
          }
          return session.SendRaw(
              "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Quiet</title><p>So far");
        })
        .ExpectClose();
    server.Start();

    // Once the page waits in its loop for more, the service ends the session.
    static std::function<void()> s_whenWaiting;
    static UINT_PTR s_nTimer = 0;
    s_whenWaiting = [&] {
      if (!pWeb->IsParsing() || !pWeb->input || pWeb->input->GetUnread() != 0 || pWeb->inputComplete) return;
      KillTimer(nullptr, s_nTimer);
      route.ask();
    };
    s_nTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      if (s_whenWaiting) s_whenWaiting();
    });
    struct Seen {
      bool bLoading = true;
      bool bOnLine = true;
      CString strStatus;
    };
    std::vector<Seen> seen;
    m_script->OnShow([&](const CShownMessageBox& box) {
      if (box.nIDPrompt != IDS_SEND_CANCEL_MESSAGE) return;
      seen.push_back(
          {pWeb->input != nullptr, m_pApp->GetDialer() != nullptr, Frame()->GetStatusBar().GetPaneText(0)});
    });
    m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDNO);
    pWeb->NavigateTo(("http://127.0.0.1:" + std::to_string(server.Port()) + "/quiet.html").c_str());

    EXPECT_TRUE(SettleUntil([&] { return !seen.empty(); }));
    KillTimer(nullptr, s_nTimer);
    s_whenWaiting = nullptr;
    m_script->OnShow(nullptr);
    EXPECT_TRUE(server.Finish()) << "the page was not stopped: " << server.Report();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].bLoading);
    EXPECT_FALSE(seen[0].bOnLine);
    EXPECT_STREQ(seen[0].strStatus, AfxLoadString(IDS_FORCED_EXIT_UNDER_WAY));
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    EXPECT_EQ(ComposeView(*m_pApp), pCompose);
    EXPECT_TRUE(PaneShows(Frame()->GetStatusBar(), 2, IDB_OFFLINE));
    Stop();
  }
}

// Only a good login passes the learned settings on and starts the chosen
// start-up program; a refused password does neither, whatever the exit's
// questions are answered.
TEST_F(AppTest, ARefusedPasswordRunsNoStepOfAGoodLogin) {
  struct Case {
    const char* name;
    const char* password;
    size_t nSettingsPassed;
    int nWebWindows;
  };
  const Case cases[] = {
      {"a good login", "secret", 1, 1},
      {"a refused password", "other", 0, 0},
  };
  const CString launchBarKey =
      CString("SOFTWARE\\Tarvix\\Wendaro\\") + AfxLoadString(IDS_BASE_VERSION) + "\\Toolbar";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir home;
    UseHome(home);
    CSendMailView* pCompose = StartWithTypedMessage();
    ASSERT_NE(pCompose, nullptr);
    CRegistryKey reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.CreateKey(launchBarKey + "\\World Wide Web - Browser"));
    reg.SetValue(launchBarKey, "StartupApp", "World Wide Web - Browser");
    Frame()->m_nStartupAppCmd = ID_INTERNET_WEB;
    ASSERT_TRUE(WriteStartPage());
    std::vector<std::vector<std::string>> passed;
    BundleSetRecorder(
        [&](const std::string&, const std::vector<std::string>& settings) { passed.push_back(settings); });
    Drain();

    testsupport::AccountServerConfig config;
    config.password = c.password;
    testsupport::AccountServer server(config);
    ASSERT_TRUE(server.Listening());
    server.Start();
    testsupport::PortMapGuard guard(std::map<int, int>{{kAuthPort, server.Port()}});
    g_AuthHost = "127.0.0.1";
    ASSERT_TRUE(LoadWinsock());
    SetLoginDialer();
    m_script->AnswerId(IDS_SEND_CANCEL_MESSAGE, IDNO);

    ASSERT_TRUE(Frame()->StartAuthClient());
    // The good login ends with the start-up program's window; the refused
    // one with the exit's question, answered No.
    auto ended = [&] {
      if (c.nWebWindows) return !FramesOf(m_pApp->m_pWebTemplate).empty();
      return m_script->PendingAnswers() == 0 && !NetIsExiting();
    };
    ASSERT_TRUE(SettleUntil([&] { return server.ConnectionsDone() == 1 && ended(); }));
    IdleOnce();
    EXPECT_EQ(passed.size(), c.nSettingsPassed);
    EXPECT_EQ(static_cast<int>(FramesOf(m_pApp->m_pWebTemplate).size()), c.nWebWindows);
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    BundleSetRecorder(nullptr);
    reg.DeleteValue(launchBarKey, "StartupApp");
    Stop();
  }
}

// On the way out the questions about unsent work have No as their default:
// Enter after the exit's own Yes keeps the program and the work. A message
// whose only content is an attachment is unsent work too.
TEST_F(AppTest, OnTheWayOutEnterKeepsUnsentWork) {
  struct Case {
    const char* name;
    std::function<CFrameWnd*(CSuiteApp&, const std::string& home)> open;
    UINT nQuestion;
  };
  auto compose = [](CSuiteApp& app) {
    CComposeRequest request;
    EXPECT_TRUE(OpenComposeWindow(&request));
    return ComposeView(app);
  };
  const Case cases[] = {
      {"a typed message",
       [&](CSuiteApp& app, const std::string&) -> CFrameWnd* {
         CSendMailView* pView = compose(app);
         pView->InsertText("Dear Bob,");
         return pView->GetFrame();
       },
       IDS_SEND_CANCEL_MESSAGE},
      {"a message of one attachment",
       [&](CSuiteApp& app, const std::string& home) -> CFrameWnd* {
         const std::string file = home + "/report.pdf";
         EXPECT_TRUE(testsupport::WriteFileBytes(file, "%PDF-1.4"));
         CSendMailView* pView = compose(app);
         CFileDialog::SetTestAnswer(IDOK, {CString(file.c_str())});
         pView->GetFrame()->SendMessage(WM_COMMAND, ID_SEND_ATTACHMENT, 0);
         return pView->GetFrame();
       },
       IDS_SEND_CANCEL_MESSAGE},
      {"a posting",
       [](CSuiteApp& app, const std::string&) -> CFrameWnd* {
         app.m_pPostNewsTemplate->OpenDocumentFile(nullptr);
         return FramesOf(app.m_pPostNewsTemplate).back();
       },
       IDS_POST_CANCEL_POSTING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir home;
    UseHome(home);
    ASSERT_TRUE(Start());
    CFrameWnd* pFrame = c.open(*m_pApp, home.Path());
    ASSERT_NE(pFrame, nullptr);
    Drain();
    m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
    m_script->AnswerId(IDS_CONFIRM_EXIT, IDYES);
    // The window's question is left to its default button, as Enter takes it.
    Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    ASSERT_TRUE(SettleUntil([&] { return m_script->Shown().size() == 2; }));
    const CShownMessageBox& box = m_script->Shown()[1];
    EXPECT_EQ(box.nIDPrompt, c.nQuestion);
    EXPECT_FALSE(box.bScripted);
    EXPECT_EQ(box.nResult, IDNO);
    IdleOnce();
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    EXPECT_TRUE(::IsWindow(pFrame->m_hWnd));
    EXPECT_FALSE(m_pApp->m_bExitPending);
    Stop();
  }
}

// The program under test, next to this test program in the build tree.
std::string ProgramPath() {
  char self[4096] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? AfxPathDirectory(std::string(self, n).c_str()).str() : std::string();
  return dir + "../../app/wendaro";
}

TEST_F(AppTest, SecondStartHandsItsMailtoToTheFirst) {
  ASSERT_TRUE(Start());
  // The mail window opens without asking for a mailbox.
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  std::string program = ProgramPath();
  ASSERT_TRUE(AfxFileExists(program.c_str())) << program;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char* argv[] = {program.c_str(), "/M", "Some.One+news@Example.org", nullptr};
  // What it says on the terminal.
  std::string errors = m_home.File("second-start.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  bool ended = false;
  ASSERT_TRUE(testsupport::PumpUntil([&] { return ended || (ended = waitpid(pid, &status, WNOHANG) == pid); },
                                     20000));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string said = testsupport::ReadFileBytes(errors);
  EXPECT_NE(said.find("Wendaro is already running for this user"), std::string::npos) << said;
  EXPECT_NE(said.find(m_runtime.Path()), std::string::npos) << said;

  CView* pView = nullptr;
  testsupport::PumpUntil([&] {
    POSITION pos = m_pApp->m_pSendMailTemplate->GetFirstDocPosition();
    if (!pos) return false;
    CDocument* pDoc = m_pApp->m_pSendMailTemplate->GetNextDoc(pos);
    POSITION posView = pDoc->GetFirstViewPosition();
    pView = posView ? pDoc->GetNextView(posView) : nullptr;
    return pView != nullptr;
  });
  auto* pCompose = dynamic_cast<CSendMailView*>(pView);
  ASSERT_NE(pCompose, nullptr);
  ASSERT_NE(pCompose->GetFrame(), nullptr);
  EXPECT_STREQ(pCompose->GetFrame()->GetToText(), "Some.One+news@Example.org");
  // Still one program: the second start changed nothing of the first's.
  EXPECT_TRUE(InstanceRecorded());
  EXPECT_EQ(Ini("Toolbar", "ToolTips"), "<missing>");
}

TEST_F(AppTest, FileExitClosesTheWindowsThenTheFrame) {
  ASSERT_TRUE(Start());
  OpenWindow(m_pApp->m_pTelnetTemplate);
  OpenWindow(m_pApp->m_pFtpTemplate);
  // The web window opens its start page, as installed.
  ASSERT_TRUE(WriteStartPage());
  OpenWindow(m_pApp->m_pWebTemplate);
  ASSERT_EQ(ChildCount(), 3);
  Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
  EXPECT_TRUE(m_pApp->m_bExitPending);
  ASSERT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
  EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
  EXPECT_TRUE(AfxIsQuitPending());
  // Off line: no question.
  EXPECT_TRUE(m_script->Shown().empty());
}

TEST_F(AppTest, ExitWhileConnectedAsksOnce) {
  ASSERT_TRUE(Start());
  OpenWindow(m_pApp->m_pTelnetTemplate);
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  m_script->AnswerId(2529, IDNO);
  Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
  ASSERT_TRUE(SettleUntil([&] { return m_script->PendingAnswers() == 0; }));
  EXPECT_FALSE(m_pApp->m_bExitPending);
  EXPECT_EQ(ChildCount(), 1);
  m_script->AnswerId(2529, IDYES);
  Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
  ASSERT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
  EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
  ASSERT_EQ(m_script->Shown().size(), 2u);
  EXPECT_EQ(m_script->Shown()[1].nIDPrompt, 2529u);
}

TEST_F(AppTest, RefusedPasswordClosesEveryWindowNormally) {
  ASSERT_TRUE(Start());
  CDocument* pDoc = OpenWindow(m_pApp->m_pTelnetTemplate);
  OpenWindow(m_pApp->m_pFtpTemplate);
  pDoc->SetModifiedFlag(TRUE);
  m_script->AnswerText("Save changes", IDNO);
  m_pApp->m_bExitNow = TRUE;
  ASSERT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
  EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
  // The modified document was asked about; there was no exit question.
  ASSERT_EQ(m_script->Shown().size(), 1u);
  EXPECT_NE(std::string(m_script->Shown()[0].strText.c_str()).find("Save changes"), std::string::npos);
}

TEST_F(AppTest, ExpiredAccountClosesFiveMinutesLater) {
  AfxSetTickCountSource(&FakeTick);
  g_fakeTick = 1000;
  ASSERT_TRUE(Start());
  OpenWindow(m_pApp->m_pTelnetTemplate);
  m_pApp->m_bAccountExpired = TRUE;
  m_pApp->m_dwExpiredTick = 1000;
  g_fakeTick = 1000 + 300000;
  IdleOnce();
  EXPECT_FALSE(m_pApp->m_bExitPending) << "no exit begun yet";
  EXPECT_NE(m_pApp->m_pMainWnd, nullptr);
  EXPECT_EQ(ChildCount(), 1);
  g_fakeTick = 1000 + 300001;
  ASSERT_TRUE(SettleUntil([&] { return m_pApp->m_pMainWnd == nullptr; }));
  EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
}

TEST_F(AppTest, RefusedCloseEndsThePendingExit) {
  ASSERT_TRUE(Start());
  CDocument* pDoc = OpenWindow(m_pApp->m_pTelnetTemplate);
  OpenWindow(m_pApp->m_pFtpTemplate);
  pDoc->SetModifiedFlag(TRUE);
  m_script->AnswerText("Save changes", IDCANCEL);
  Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
  ASSERT_TRUE(SettleUntil([&] { return m_script->PendingAnswers() == 0 && ChildCount() == 1; }));
  ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
  EXPECT_FALSE(m_pApp->m_bExitPending);
  EXPECT_EQ(ChildCount(), 1);
  // Closing that window later closes only the window.
  pDoc->SetModifiedFlag(FALSE);
  CWnd* pClient = CWnd::FromHandle(Frame()->m_hWndMDIClient);
  pClient->GetWindow(GW_CHILD)->SendMessage(WM_CLOSE);
  ASSERT_TRUE(SettleUntil([&] { return ChildCount() == 0; }));
  EXPECT_NE(m_pApp->m_pMainWnd, nullptr);
  EXPECT_EQ(ChildCount(), 0);
}

TEST_F(AppTest, EnsureConnectedPassesTheQuitOn) {
  ASSERT_TRUE(Start());
  // The login is declined: no connection.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg != nullptr; }));
  m_pApp->m_pLoginDlg->PostMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(m_pApp->EnsureConnected());
  EXPECT_FALSE(AfxIsQuitPending());
  PostQuitMessage(3);
  EXPECT_FALSE(m_pApp->EnsureConnected());
  EXPECT_TRUE(AfxIsQuitPending());
  DrainQuit();
}

TEST_F(AppTest, StatusBarPanes) {
  ASSERT_TRUE(Start());
  CBitmapStatusBar& bar = Frame()->GetStatusBar();
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  bar.GetPaneInfo(0, nID, nStyle, cx);
  EXPECT_TRUE(nStyle & SBPS_STRETCH);
  bar.GetPaneInfo(1, nID, nStyle, cx);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  // The new-mail picture, then " You have mail" whole.
  EXPECT_EQ(cx, CBitmapStatusBar::MailPaneWidth());
  EXPECT_GE(cx, 2 + 16 + dc.GetTextExtent(" You have mail").cx);
  bar.GetPaneInfo(2, nID, nStyle, cx);
  EXPECT_EQ(cx, GetSystemMetrics(SM_CXSCREEN) / 4);

  SetStatusText("Connecting...", 0);
  EXPECT_STREQ(bar.GetPaneText(0), "Connecting...");
  SetMainStatusIcon(IDB_NEW_MAIL, 1);
  SetStatusText(" You have mail", 1);
  EXPECT_NE(bar.GetPaneBitmap(1), nullptr);
  EXPECT_STREQ(bar.GetStoredText(1), " You have mail");
  // WENDARO_SHOTS names a folder for a picture of the bar, to look at.
  if (const char* shots = std::getenv("WENDARO_SHOTS")) {
    testsupport::PumpFor(50);
    EXPECT_TRUE(AfxSaveWindowImage(bar.m_hWnd, (std::string(shots) + "/statusbar.png").c_str()));
  }
  // No bitmap: the pane shows plain text again once set.
  SetMainStatusIcon(0, 2);
  EXPECT_EQ(bar.GetPaneBitmap(2), nullptr);
  SetStatusText("On line", 2);
  EXPECT_STREQ(bar.GetPaneText(2), "On line");
}

TEST_F(AppTest, DisconnectStopsTheNotifier) {
  ASSERT_TRUE(Start());
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  // No folder tree yet: the notifier runs without checking.
  ToggleMailNotifier();
  ASSERT_NE(m_pApp->m_pNotifyWnd, nullptr);
  CBitmapStatusBar& bar = Frame()->GetStatusBar();
  EXPECT_NE(bar.GetPaneBitmap(1), nullptr);
  EXPECT_STREQ(bar.GetStoredText(1), " ");
  EXPECT_TRUE(m_pApp->Disconnect());
  EXPECT_EQ(m_pApp->m_pNotifyWnd, nullptr);
  EXPECT_EQ(bar.GetPaneBitmap(1), nullptr);
}

TEST(ProviderText, ShownWithoutTheTerminatorAndWithSingleFullStops) {
  struct Case {
    const char* reply;
    const char* shown;
  } cases[] = {
      {"Welcome.\r\n.\r\n", "Welcome.\r\n"},
      {"One\r\n..Two\r\n...\r\n.\r\n", "One\r\n.Two\r\n..\r\n"},
      {"No terminator\r\n", "No terminator\r\n"},
      {"Bare LF\n.\n", "Bare LF\n"},
      {"Before\r\n.\r\nafter the end\r\n", "Before\r\n"},
      {".\r\n", ""},
      {"A full stop inside. the line\r\n.", "A full stop inside. the line\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProviderTextToShow(c.reply), c.shown) << c.reply;
}

TEST_F(AppTest, ProviderTextsOpenCascaded) {
  ASSERT_TRUE(Start());
  NetShowProviderText("Message from Tarvix...", "A notice.\r\n");
  NetShowProviderText("Message from Tarvix...", "The message of the day.\r\n");
  testsupport::PumpUntilWindow([&] { return ProviderTextWindows().size() == 2; });
  std::vector<HWND> windows = ProviderTextWindows();
  ASSERT_EQ(windows.size(), 2u);
  CRect first, second;
  ::GetWindowRect(windows[0], &first);
  ::GetWindowRect(windows[1], &second);
  EXPECT_GT(second.left, first.left);
  EXPECT_GT(second.top, first.top);
  // Closing the first leaves the second; a third cascades from the second.
  ::SendMessage(windows[0], WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ProviderTextWindows().size() == 1; }));
  NetShowProviderText("Message from Tarvix...", "Another.\r\n");
  testsupport::PumpUntilWindow([&] { return ProviderTextWindows().size() == 2; });
  windows = ProviderTextWindows();
  ASSERT_EQ(windows.size(), 2u);
  CRect third;
  ::GetWindowRect(windows[1], &third);
  EXPECT_GT(third.top, second.top);
}

TEST_F(AppTest, LogoIsCentredOrFillsTheClient) {
  ASSERT_TRUE(Start());
  CLogoMDIClient& logo = Frame()->GetLogoClient();
  ASSERT_EQ(logo.GetLogoRect(), CRect(0, 0, 400, 140));
  EXPECT_EQ(logo.LogoDestination(CRect(0, 0, 1000, 600)), CRect(300, 230, 700, 370));
  EXPECT_EQ(logo.LogoDestination(CRect(0, 0, 300, 100)), CRect(0, 0, 300, 100));
  EXPECT_EQ(logo.LogoDestination(CRect(0, 0, 300, 600)), CRect(0, 230, 300, 370));
}

TEST_F(AppTest, MailtoRequestOfAnotherProgram) {
  ASSERT_TRUE(Start());
  // The mail window opens without asking for a mailbox.
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Tarvix\\Wendaro", 0, nullptr, REG_OPTION_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const char address[] = "a@b.example";
  RegSetValueEx(hKey, "Mailto", 0, REG_SZ, reinterpret_cast<const BYTE*>(address), sizeof address);
  Frame()->SendMessage(WM_EXTERNAL_MAILTO, 0, 0);
  DWORD cb = 0;
  EXPECT_NE(RegQueryValueEx(hKey, "Mailto", nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
  EXPECT_NE(m_pApp->m_pSendMailTemplate->GetFirstDocPosition(), nullptr);
  // A second request while the compose window is open is consumed and told.
  RegSetValueEx(hKey, "Mailto", 0, REG_SZ, reinterpret_cast<const BYTE*>(address), sizeof address);
  RegSetValueEx(hKey, "Subject", 0, REG_SZ, reinterpret_cast<const BYTE*>("Hi"), 3);
  Frame()->SendMessage(WM_EXTERNAL_MAILTO, 0, 0);
  EXPECT_NE(RegQueryValueEx(hKey, "Mailto", nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
  EXPECT_NE(RegQueryValueEx(hKey, "Subject", nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
  RegCloseKey(hKey);
  ASSERT_EQ(m_script->Shown().size(), 1u);
  EXPECT_EQ(m_script->Shown()[0].nIDPrompt, 2085u);
  // ... and the open compose window comes forward, not the mail window.
  CMDIChildWnd* pActive = Frame()->MDIGetActive();
  ASSERT_NE(pActive, nullptr);
  POSITION pos = m_pApp->m_pSendMailTemplate->GetFirstDocPosition();
  EXPECT_EQ(pActive->GetActiveDocument(), m_pApp->m_pSendMailTemplate->GetNextDoc(pos));
}

TEST_F(AppTest, IdleWarningDialogAnswerIsActedOn) {
  ASSERT_TRUE(Start());
  WritePrivateProfileString("SLIP Driver", "WarningTimeout", "10", g_ProfileFile);
  WritePrivateProfileString("SLIP Driver", "IdleTimeout", "15", g_ProfileFile);
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  struct Case {
    int nButton;
    bool bConnected;
  };
  for (const Case c : {Case{IDOK, true}, Case{IDCANCEL, false}}) {
    SCOPED_TRACE(c.nButton);
    CString text, title, yes, no;
    WhenWarningShows([&](CIdleWarningDlg& d) {
      d.GetDlgItemText(IDC_IDLE_WARNING_TEXT, text);
      d.GetWindowText(title);
      d.GetDlgItemText(IDOK, yes);
      d.GetDlgItemText(IDCANCEL, no);
      d.GetDlgItem(c.nButton)->SendMessage(BM_CLICK);
    });
    Frame()->SendMessage(WM_DIALUP_NOTIFY, 1, 0);
    EXPECT_EQ(g_pIdleWarningDlg, nullptr);
    EXPECT_EQ(m_pApp->GetDialer() != nullptr, c.bConnected);
    EXPECT_STREQ(
        text,
        "Wendaro has been idle for 10 minutes. Your connection will be terminated in 5 minutes if no "
        "data is sent or received. Do you want to keep the connection?");
    EXPECT_STREQ(title, "Warning");
    EXPECT_STREQ(yes, "&Yes");
    EXPECT_STREQ(no, "&No");
  }
  EXPECT_TRUE(m_script->Shown().empty());
}

TEST_F(AppTest, LineDroppedDuringTheIdleWarningEndsIt) {
  ASSERT_TRUE(Start());
  // The login offered at start-up is declined.
  ASSERT_NE(m_pApp->m_pLoginDlg, nullptr);
  m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  m_script->AnswerId(61287, IDNO);
  bool bWarningShown = false;
  WhenWarningShows([&](CIdleWarningDlg&) {
    bWarningShown = true;
    Frame()->SendMessage(WM_DIALUP_NOTIFY, 0, 0);
  });
  Frame()->SendMessage(WM_DIALUP_NOTIFY, 1, 0);
  EXPECT_TRUE(bWarningShown);
  EXPECT_EQ(g_pIdleWarningDlg, nullptr);
  EXPECT_EQ(m_pApp->GetDialer(), nullptr);
  ASSERT_EQ(m_script->Shown().size(), 1u);
  EXPECT_EQ(m_script->Shown()[0].nIDPrompt, 61287u);
  EXPECT_EQ(m_pApp->m_pLoginDlg, nullptr);
}

TEST_F(AppTest, IdleDisconnectOffersToReconnect) {
  ASSERT_TRUE(Start());
  // The login offered at start-up is declined.
  ASSERT_NE(m_pApp->m_pLoginDlg, nullptr);
  m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg == nullptr; }));
  WritePrivateProfileString("SLIP Driver", "IdleTimeout", "15", g_ProfileFile);
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  m_script->AnswerId(61287, IDYES);
  Frame()->SendMessage(WM_DIALUP_NOTIFY, 0, 0);
  EXPECT_EQ(m_pApp->GetDialer(), nullptr);
  ASSERT_EQ(m_script->Shown().size(), 1u);
  EXPECT_STREQ(m_script->Shown()[0].strText,
               "Wendaro has been idle for 15 minutes and your connection has been terminated.\r\n\r\n"
               "Do you want to reconnect?");
  // Yes opened the login dialog.
  EXPECT_NE(m_pApp->m_pLoginDlg, nullptr);
}

TEST_F(AppTest, LostLineDisconnectsAtIdleTime) {
  ASSERT_TRUE(Start());
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  g_pNetApi = new CNetApi;
  g_pNetApi->m_bRasInUse = 1;
  g_pNetApi->RasGetConnectStatusA = [](HRASCONN, LPRASCONNSTATUSA) -> DWORD { return 0; };
  SetMainStatusIcon(IDB_ONLINE, 2);
  IdleOnce();
  EXPECT_NE(m_pApp->GetDialer(), nullptr);
  // The dial-up connection has gone.
  g_pNetApi->RasGetConnectStatusA = [](HRASCONN, LPRASCONNSTATUSA) -> DWORD { return ERROR_INVALID_HANDLE; };
  ASSERT_TRUE(SettleUntil([&] { return m_pApp->GetDialer() == nullptr; }));
  EXPECT_EQ(m_pApp->GetDialer(), nullptr);
  EXPECT_NE(Frame()->GetStatusBar().GetPaneBitmap(2), nullptr);
  EXPECT_NE(m_pApp->m_pMainWnd, nullptr);
}

TEST_F(AppTest, RequestsFromOutsideAreLimited) {
  ASSERT_TRUE(Start());
  // The mail window opens without asking for a mailbox.
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  CInstanceRequest quit;
  quit.nKind = CInstanceRequest::PostToMain;
  quit.nMessage = WM_CLOSE;
  m_pApp->OnInstanceRequest(quit);
  testsupport::PumpFor(20);  // the main window would close within it
  EXPECT_NE(m_pApp->m_pMainWnd, nullptr);
  EXPECT_FALSE(m_pApp->m_bExitPending);
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Tarvix\\Wendaro", 0, nullptr, REG_OPTION_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const char address[] = "a@b.example";
  RegSetValueEx(hKey, "Mailto", 0, REG_SZ, reinterpret_cast<const BYTE*>(address), sizeof address);
  RegCloseKey(hKey);
  CInstanceRequest mailto;
  mailto.nKind = CInstanceRequest::PostToMain;
  mailto.nMessage = WM_EXTERNAL_MAILTO;
  m_pApp->OnInstanceRequest(mailto);
  EXPECT_TRUE(
      testsupport::PumpUntil([&] { return m_pApp->m_pSendMailTemplate->GetFirstDocPosition() != nullptr; }));
}

}  // namespace
