#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Before the drawing headers, which define IDOK alone.
#include "platform/ui/MessageBox.h"

#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "controls/AddAppDlg.h"
#include "net/AuthClient.h"
#include "net/Dialer.h"
#include "net/LoginSupport.h"
#include "net/NetApi.h"
#include "platform/bundle/BundleTest.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WidgetBridge.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/RegistryKey.h"
#include "shell/ShellStrings.h"
#include "tests/controls/launch/DialogDriver.h"
#include "tests/support/AccountServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

using testsupport::AccountServerConfig;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

DWORD g_fakeTick = 1000;

// The application, with the account information command recorded.
class TestApp : public CSuiteApp {
 public:
  int accountPages = 0;

 protected:
  afx_msg void OnAccountInformation() { ++accountPages; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CSuiteApp)
ON_COMMAND(ID_ACCOUNT_INFORMATION, OnAccountInformation)
END_MESSAGE_MAP()

// The program started in a fresh home with a phone book, a provider
// configuration naming the account service on loopback, and the scripted
// account service behind the account port.
class LoginDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("WENDARO_HOME", home.Path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    AfxReloadRegistry();
    script = std::make_unique<CMessageBoxScript>();
    BundleSetRecorder(
        [this](const std::string&, const std::vector<std::string>& s) { bundles.push_back(s); });
    Write("vizevoro.ved",
          "[Location]\r\nCountry=us\r\n[us]\r\nAuthHost=127.0.0.1\r\nFullName=Tarvix Online\r\n"
          "SMTP_Server=smtp.configured\r\nPOPD_Server=pop.configured\r\nNNTP_Server=news.configured\r\n"
          "Domain=configured.test\r\nHomePage=http://configured.test/\r\nSearchPage=http://search.test/\r\n");
    Write("pavlune.ini",
          "[Winsock]\r\nInitType=Wendaro-Dialer\r\n[SLIP "
          "Driver]\r\nTelno=555-0100\r\n[Phonebook]\r\nPhonebook=Tarvix\r\n");
    Write("rasphone.pbk", "[Tarvix]\r\nUserName=us,ppp,jdoe\r\n");
  }

  void TearDown() override {
    if (app) Stop();
    if (server) server->Stop();
    portMap.reset();
    script.reset();
    BundleSetRecorder({});
    AfxSetTickCountSource(nullptr);
    g_SmtpHost = g_PopHost = g_NntpHost = g_MailDomain = g_HomePage = "";
    // What a login learned lasts as long as the program: each test is one.
    NoteLearnedMailHost(MailHostKind::Pop, "");
    NoteLearnedMailHost(MailHostKind::Smtp, "");
    AfxFlushProfileCache();
    ::unsetenv("WENDARO_HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
  }

  void Write(const char* name, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileBytes(home.File(name), text));
  }

  void StartService(const AccountServerConfig& config) {
    server = std::make_unique<testsupport::AccountServer>(config);
    ASSERT_TRUE(server->Listening());
    server->Start();
    portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{kAuthPort, server->Port()}});
  }

  // Starts the program, which opens the login dialog.
  CLoginDlg* Start(const char* pszCmdLine = "") {
    app = std::make_unique<TestApp>();
    app->m_lpCmdLine = strdup(pszCmdLine);
    if (!app->InitInstance()) return nullptr;
    PumpUntil([&] { return app->m_pLoginDlg != nullptr; });
    return app->m_pLoginDlg;
  }

  void Stop() {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    app->ExitInstance();
    app.reset();
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // Runs queued messages and the idle handler, as the main loop does: for a
  // test that checks that nothing happens.
  void Settle() {
    for (int i = 0; i < 5 && app->m_pMainWnd; ++i) {
      PumpFor(20);
      if (app->m_pMainWnd) app->OnIdle(0);
    }
    PumpFor(20);
  }

  // The same until done() holds.
  bool SettleUntil(const std::function<bool()>& done) {
    return PumpUntil([&] {
      if (app->m_pMainWnd) app->OnIdle(0);
      return done();
    });
  }

  // Types the user name and password and presses Connect.
  void Connect(CLoginDlg* pDlg, const char* user, const char* password, bool savePassword) {
    pDlg->m_editUser.SetWindowText(user);
    pDlg->m_editPassword.SetWindowText(password);
    pDlg->m_chkSavePassword.SetCheck(savePassword ? 1 : 0);
    pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  }

  bool ServiceSaw(const char* command) const {
    for (const std::string& c : server->Commands()) {
      if (c == command) return true;
    }
    return false;
  }

  // Waits until the exchange is over at the service's end and the program
  // has handled what followed: done() holds.
  void WaitForLogin(const std::function<bool()>& done) {
    ASSERT_TRUE(PumpUntil([&] { return server->ConnectionsDone() > 0; }))
        << testing::PrintToString(server->Transcript(true));
    SettleUntil(done);
  }

  std::string Ini(const char* section, const char* key) const {
    char buf[512];
    GetPrivateProfileString(section, key, "<missing>", buf, sizeof buf, g_ProfileFile);
    return buf;
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const CShownMessageBox& box : script->Shown()) texts.push_back(box.strText.str());
    return texts;
  }

  testsupport::TempDir home;
  testsupport::TempDir runtime;
  std::unique_ptr<CMessageBoxScript> script;
  std::unique_ptr<testsupport::AccountServer> server;
  std::unique_ptr<testsupport::PortMapGuard> portMap;
  std::unique_ptr<TestApp> app;
  std::vector<std::vector<std::string>> bundles;
};

TEST_F(LoginDlgTest, OpensWithTheProvidersNameAndTheSavedLogin) {
  Write("pavlune.ini", "[Winsock]\r\nInitType=None\r\n[User]\r\nLoginName=jdoe\r\nPassword=1\r\n");
  CLoginDlg* pDlg = nullptr;
  {
    // A saved password from an earlier login.
    g_DataDir = CString(home.Path() + "/");
    ASSERT_TRUE(SavePassword("remembered"));
  }
  pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  CString text;
  pDlg->GetWindowText(text);
  EXPECT_EQ(text, "Wendaro Login");
  pDlg->GetDlgItemText(IDC_LOGIN_PROVIDER, text);
  EXPECT_EQ(text, "Tarvix Online");
  pDlg->GetDlgItemText(IDC_LOGIN_VERSION, text);
  EXPECT_EQ(text, "Version 4.0");
  pDlg->GetDlgItemText(IDC_LOGIN_USER, text);
  EXPECT_EQ(text, "jdoe");
  pDlg->GetDlgItemText(IDC_LOGIN_PASSWORD, text);
  EXPECT_EQ(text, "remembered");
  EXPECT_EQ(pDlg->m_chkSavePassword.GetCheck(), 1);
  EXPECT_EQ(pDlg->m_nState, 0);
}

TEST_F(LoginDlgTest, PasswordOnTheCommandLineWinsOverTheSavedOne) {
  Write("pavlune.ini", "[User]\r\nLoginName=jdoe\r\nPassword=1\r\n");
  g_DataDir = CString(home.Path() + "/");
  ASSERT_TRUE(SavePassword("remembered"));
  CLoginDlg* pDlg = Start("/Pgiven");
  ASSERT_NE(pDlg, nullptr);
  CString text;
  pDlg->GetDlgItemText(IDC_LOGIN_PASSWORD, text);
  EXPECT_EQ(text, "given");
}

// The template's controls in their places, with the logo's picture; the
// picture is kept as login-dialog.png in the test's temporary folder.
TEST_F(LoginDlgTest, LooksLikeTheLoginDialog) {
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  EXPECT_EQ(pDlg->m_btnLogo.GetPictureSize(0), CSize(64, 64));
  CRect dlg, logo, user, connect;
  pDlg->GetWindowRect(&dlg);
  pDlg->m_btnLogo.GetWindowRect(&logo);
  pDlg->m_editUser.GetWindowRect(&user);
  pDlg->m_btnConnect.GetWindowRect(&connect);
  EXPECT_EQ(dlg.left, (GetSystemMetrics(SM_CXSCREEN) - dlg.Width()) / 2) << "centred";
  EXPECT_LT(logo.bottom, user.top);
  EXPECT_LT(user.bottom, connect.top);
  const std::string shot = ::testing::TempDir() + "login-dialog.png";
  EXPECT_TRUE(AfxGrabWindow(pDlg->m_hWnd, shot.c_str()));
}

// The whole road: dial the phone-book entry, bring the line up, log in,
// save the password, hand the settings over.
TEST_F(LoginDlgTest, ConnectRunsTheWholeRoad) {
  AccountServerConfig config;
  config.accessPoint = "AB-CD";
  config.files["motd"] = "Welcome.";
  StartService(config);
  // The start-up application: the mail window, as its Internet menu item.
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  CString key = LaunchBarKey("4.0");
  ASSERT_TRUE(reg.CreateKey(key + "\\Mail"));
  reg.SetValue(key, "StartupApp", "Mail");
  reg.SetValue(key + "\\Mail", "MenuItem", "&E-Mail");
  reg.SetValue(key + "\\Mail", "ApplicationPath", "mail");
  // No program file "mail" exists: Ignore in its repair dialog keeps the entry.
  launchtest::WhenDialogShows<CUpdateAppDlg>(
      [](CUpdateAppDlg& update) { launchtest::Click(update, IDCANCEL); });
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  // The mail window opens without asking for a mailbox.
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  // The phone-book entry's user name (us,ppp,jdoe) wins over the typed one.
  Connect(pDlg, "typed", "secret", true);
  WaitForLogin([&] {
    return app->m_pLoginDlg == nullptr && bundles.size() == 2 &&
           app->m_pGetMailTemplate->GetFirstDocPosition() != nullptr;
  });

  EXPECT_EQ(app->m_pLoginDlg, nullptr) << "the dialog closed itself";
  ASSERT_NE(app->GetDialer(), nullptr) << "the connection stays";
  EXPECT_EQ(app->GetDialer()->m_strFullName, "John Doe");
  EXPECT_TRUE(ServiceSaw("USER jdoe"));
  EXPECT_TRUE(ServiceSaw("PASS secret"));
  EXPECT_TRUE(ServiceSaw("QUIT"));
  EXPECT_EQ(g_SmtpHost, "smtp.tarvix.test");
  EXPECT_EQ(g_PopHost, "pop.tarvix.test");
  EXPECT_EQ(g_NntpHost, "news.tarvix.test");
  EXPECT_EQ(g_MailDomain, "tarvix.test");
  EXPECT_EQ(g_HomePage, "http://home.tarvix.test/");
  // Handed over when the line came up, and again with what was learned.
  ASSERT_EQ(bundles.size(), 2u);
  EXPECT_EQ(bundles[0],
            (std::vector<std::string>{"jdoe", "configured.test", "smtp.configured", "pop.configured",
                                      "news.configured", "http://configured.test/", "http://search.test/"}));
  EXPECT_EQ(bundles[1], (std::vector<std::string>{"jdoe", "tarvix.test", "smtp.tarvix.test",
                                                  "pop.tarvix.test", "news.tarvix.test",
                                                  "http://home.tarvix.test/", "http://search.test/"}));
  EXPECT_EQ(Ini("User", "Password"), "1");
  EXPECT_EQ(Ini("User", "LoginName"), "jdoe");
  EXPECT_EQ(Ini("Mail", "PopServer"), "pop.configured") << "written when the line came up";
  CString saved;
  LoadPassword(saved);
  EXPECT_EQ(saved, "secret");
  struct stat st {};
  ASSERT_EQ(::stat(home.File("qvpswd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by its owner only";
  EXPECT_EQ(Ini("SLIP Driver", "POPName"), "AB CD");
  // The Internet menu's E-Mail item: the first applet item of the launch bar.
  EXPECT_EQ(app->GetMainFrame()->m_nStartupAppCmd, static_cast<UINT>(ID_LAUNCH_APPLET_FIRST));
  EXPECT_NE(app->m_pGetMailTemplate->GetFirstDocPosition(), nullptr) << "the start-up application runs";
  // The exclamation icon (0x30) shares a bit with the stop icon (0x10).
  for (const CShownMessageBox& box : script->Shown())
    EXPECT_NE(box.nType & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP)) << box.strText;
}

TEST_F(LoginDlgTest, ClearedSaveBoxForgetsThePassword) {
  Write("pavlune.ini", "[Winsock]\r\nInitType=none\r\n[User]\r\nPassword=1\r\n");
  g_DataDir = CString(home.Path() + "/");
  ASSERT_TRUE(SavePassword("old"));
  StartService({});
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", false);
  WaitForLogin([&] { return app->m_pLoginDlg == nullptr; });
  EXPECT_FALSE(AfxFileExists(home.File("qvpswd").c_str()));
  EXPECT_EQ(Ini("User", "Password"), "0");
  EXPECT_EQ(g_PopHost, "pop.tarvix.test");
  EXPECT_EQ(g_pNetApi->m_bRasInUse, 0) << "InitType none dials nothing";
}

TEST_F(LoginDlgTest, RefusedPasswordEndsTheProgramAtTheNextIdleTime) {
  AccountServerConfig config;
  config.password = "other";
  StartService(config);
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", false);
  WaitForLogin([&] { return app->m_pMainWnd == nullptr; });
  EXPECT_TRUE(app->m_bExitNow);
  EXPECT_EQ(Messages(), std::vector<std::string>{" Invalid username or password.\r\n"});
  EXPECT_EQ(app->m_pMainWnd, nullptr) << "the main window is gone";
}

TEST_F(LoginDlgTest, ExpiredAccountOpensTheAccountPageAndEndsFiveMinutesLater) {
  AfxSetTickCountSource([] { return g_fakeTick; });
  g_fakeTick = 1000;
  AccountServerConfig config;
  config.expired = true;
  StartService(config);
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", false);
  WaitForLogin([&] { return app->accountPages >= 1; });
  EXPECT_TRUE(app->m_bAccountExpired);
  EXPECT_EQ(app->m_dwExpiredTick, 1000u);
  EXPECT_GE(app->accountPages, 1);
  g_fakeTick = 1000 + 300000;
  Settle();
  ASSERT_NE(app->m_pMainWnd, nullptr) << "not yet";
  g_fakeTick = 1000 + 300001;
  SettleUntil([&] { return app->m_pMainWnd == nullptr; });
  EXPECT_EQ(app->m_pMainWnd, nullptr);
}

// The service says the account has expired; File > Disconnect, and a login
// the service takes without a word of expiry: that login's session is not
// ended five minutes after the first, and it starts the start-up program
// (the mail window), not the account page.
TEST_F(LoginDlgTest, AnExpiryEndsWithItsLogin) {
  AfxSetTickCountSource([] { return g_fakeTick; });
  g_fakeTick = 1000;
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  CString key = LaunchBarKey("4.0");
  ASSERT_TRUE(reg.CreateKey(key + "\\Mail"));
  reg.SetValue(key, "StartupApp", "Mail");
  reg.SetValue(key + "\\Mail", "MenuItem", "&E-Mail");
  reg.SetValue(key + "\\Mail", "ApplicationPath", "mail");
  // No program file "mail" exists: Ignore in its repair dialog keeps the entry.
  auto ignoreRepair = [] {
    launchtest::WhenDialogShows<CUpdateAppDlg>(
        [](CUpdateAppDlg& update) { launchtest::Click(update, IDCANCEL); });
  };
  auto mailWindow = [&] { return app->m_pGetMailTemplate->GetFirstDocPosition() != nullptr; };
  AccountServerConfig config;
  config.expired = true;
  StartService(config);
  ignoreRepair();
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  Connect(pDlg, "jdoe", "secret", false);
  WaitForLogin([&] { return app->accountPages == 1; });
  ASSERT_EQ(app->accountPages, 1);

  // The user closes what opened, disconnects and logs in again.
  for (POSITION pos = app->m_pGetMailTemplate->GetFirstDocPosition(); pos;)
    app->m_pGetMailTemplate->GetNextDoc(pos)->OnCloseDocument();
  ASSERT_FALSE(mailWindow());
  script->AnswerId(IDS_CONFIRM_DISCONNECT, IDYES);
  app->GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_CONNECT, 0);
  ASSERT_EQ(app->GetDialer(), nullptr);
  portMap.reset();
  StartService({});
  ignoreRepair();
  app->GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_CONNECT, 0);
  pDlg = app->m_pLoginDlg;
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", false);
  WaitForLogin([&] { return app->m_pLoginDlg == nullptr && mailWindow(); });
  EXPECT_TRUE(mailWindow()) << "the start-up program runs";
  EXPECT_EQ(app->accountPages, 1);
  EXPECT_NE(app->GetDialer(), nullptr);

  g_fakeTick = 1000 + 300001;
  Settle();
  EXPECT_NE(app->m_pMainWnd, nullptr) << "the program runs on";
  EXPECT_NE(app->GetDialer(), nullptr);
}

// A line that fails while dialling, or an account service that drops the
// line, leaves a clear message and a dialog (or program) that still works.
TEST_F(LoginDlgTest, FailedDialLeavesAUsableDialog) {
  Write("rasphone.pbk", "[Tarvix]\r\nUserName=jdoe\r\nCommand=/bin/sh -c \"echo 'error 678'; sleep 5\"\r\n");
  StartService({});
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", false);
  EXPECT_EQ(pDlg->m_nState, 1);
  CString text;
  pDlg->GetDlgItemText(IDOK, text);
  EXPECT_EQ(text, "&Stop");
  ASSERT_TRUE(PumpUntil([&] { return pDlg->m_nState == 0; }));
  PumpUntil([&] { return !script->Shown().empty(); });
  EXPECT_EQ(app->m_pLoginDlg, pDlg);
  EXPECT_EQ(app->GetDialer(), nullptr);
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].nType & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  pDlg->GetDlgItemText(IDOK, text);
  EXPECT_EQ(text, "&Connect");
  EXPECT_TRUE(pDlg->m_editUser.IsWindowEnabled());
  EXPECT_EQ(server->Connections(), 0);
}

// The line drops while the provider checks the name and password: the user
// is told, and the dialog takes the next try, which gets through.
TEST_F(LoginDlgTest, LineDroppedWhileLoggingInLeavesAUsableDialog) {
  Write("rasphone.pbk", "[Tarvix]\r\nUserName=jdoe\r\nCommand=/bin/sh -c \"echo authenticate; exit 1\"\r\n");
  StartService({});
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", true);
  ASSERT_TRUE(PumpUntil([&] { return pDlg->m_nState == 0; }));
  PumpUntil([&] { return !script->Shown().empty(); });
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].nType & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_FALSE(script->Shown()[0].strText.IsEmpty());
  EXPECT_EQ(app->GetDialer(), nullptr);
  CString text;
  pDlg->GetWindowText(text);
  EXPECT_EQ(text, "Wendaro Login");
  EXPECT_TRUE(pDlg->m_editPassword.IsWindowEnabled());
  EXPECT_EQ(server->Connections(), 0);
  EXPECT_FALSE(AfxFileExists(home.File("qvpswd").c_str())) << "nothing saved for a failed login";

  Write("rasphone.pbk", "[Tarvix]\r\nUserName=jdoe\r\n");
  pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  WaitForLogin([&] { return app->m_pLoginDlg == nullptr; });
  EXPECT_EQ(app->m_pLoginDlg, nullptr);
  EXPECT_NE(app->GetDialer(), nullptr);
  EXPECT_TRUE(ServiceSaw("PASS secret"));
  EXPECT_EQ(g_PopHost, "pop.tarvix.test");
}

// Stop while dialling hangs up; the dial's late reports change nothing.
TEST_F(LoginDlgTest, StopWhileDiallingHangsUp) {
  Write("rasphone.pbk",
        "[Tarvix]\r\nUserName=jdoe\r\nCommand=/bin/sh -c \"echo authenticate; exec sleep 30\"\r\n");
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", false);
  CString text;
  ASSERT_TRUE(PumpUntil([&] {
    pDlg->GetWindowText(text);
    return text == "Verifying username and password...";
  }));
  pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(pDlg->m_nState, 0);
  EXPECT_EQ(app->GetDialer(), nullptr);
  EXPECT_FALSE(CDialer::IsRasConnectionOpen());
  pDlg->PostMessage(WM_RAS_DIAL_EVENT, RASCS_Connected, 0);
  pDlg->PostMessage(WM_DIAL_CONNECTED, 0, 0);
  PumpUntil([&] {
    MSG msg;
    return !PeekMessage(&msg, pDlg->m_hWnd, 0, 0, PM_NOREMOVE | PM_NOYIELD);
  });
  EXPECT_EQ(app->m_pLoginDlg, pDlg);
  pDlg->GetWindowText(text);
  EXPECT_EQ(text, "Wendaro Login");
  pDlg->GetDlgItemText(IDOK, text);
  EXPECT_EQ(text, "&Connect");
  EXPECT_TRUE(script->Shown().empty());
  EXPECT_EQ(bundles.size(), 0u);
}

TEST_F(LoginDlgTest, DroppedAccountServiceLeavesTheProgramConnectedAndTold) {
  AccountServerConfig config;
  config.dropAt = "HOST";
  StartService(config);
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "jdoe", "secret", false);
  const CString told =
      "The connection to the Tarvix account service was lost. Wendaro uses the servers it knew before.";
  WaitForLogin([&] {
    return app->m_pLoginDlg == nullptr && app->GetMainFrame()->GetStatusBar().GetStoredText(0) == told;
  });
  EXPECT_EQ(app->m_pLoginDlg, nullptr);
  EXPECT_NE(app->GetDialer(), nullptr);
  EXPECT_EQ(g_PopHost, "pop.configured");
  EXPECT_EQ(app->GetMainFrame()->GetStatusBar().GetStoredText(0), told);
  EXPECT_EQ(bundles.size(), 1u) << "nothing learned, nothing handed over again";
}

TEST_F(LoginDlgTest, MissingInputIsAskedFor) {
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  Connect(pDlg, "", "secret", false);
  Connect(pDlg, "jdoe", "", false);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Please enter your username.", "Please enter your password."}));
  EXPECT_EQ(pDlg->m_nState, 0);
  EXPECT_EQ(app->GetDialer(), nullptr);
}

TEST_F(LoginDlgTest, TollFreeNumberAsksAboutTheSurcharge) {
  Write("vizevoro.ved", "[Location]\r\nCountry=us\r\n[us]\r\nAuthHost=127.0.0.1\r\ndial800=800-555-0100\r\n");
  Write("pavlune.ini",
        "[Winsock]\r\nInitType=Wendaro-Dialer\r\n[SLIP Driver]\r\nTelno=1 (800) "
        "555-0100\r\n[Phonebook]\r\nPhonebook=Tarvix\r\n");
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  script->AnswerId(61292, IDCANCEL);
  Connect(pDlg, "jdoe", "secret", false);
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].nIDPrompt, 61292u);
  EXPECT_EQ(pDlg->m_nState, 0);
  EXPECT_EQ(g_pNetApi, nullptr) << "nothing loaded";
}

TEST_F(LoginDlgTest, OfflineClosesWithoutConnecting) {
  CLoginDlg* pDlg = Start();
  ASSERT_NE(pDlg, nullptr);
  pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(PumpUntil([&] { return app->m_pLoginDlg == nullptr; }));
  EXPECT_EQ(app->GetDialer(), nullptr);
}

}  // namespace
