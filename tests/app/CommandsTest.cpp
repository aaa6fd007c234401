// The application's commands: the service windows and their limits,
// connecting, the provider's pages, File Open, Minimize All, the About box,
// the help pages, and a handler for every menu item.

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "app/AppCommands.h"
#include "app/HelpPages.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "controls/GraphicViewerDlg.h"
#include "html/TextElement.h"
#include "irc/IrcChanDoc.h"
#include "irc/IrcCommandDlg.h"
#include "irc/IrcConnectDlg.h"
#include "irc/IrcDoc.h"
#include "irc/IrcEvents.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcNetworks.h"
#include "irc/IrcViews.h"
#include "irc/JoinChannelDlg.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFolderTree.h"
#include "mail/ui/AddrBookDlg.h"
#include "mail/ui/AddrEntryDlg.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailDropTree.h"
#include "mail/ui/MailDropView.h"
#include "mail/ui/MailHeaderView.h"
#include "mail/ui/MailMsgView.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/OpenMailboxDlg.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "net/Dialer.h"
#include "net/LoginSettings.h"
#include "net/NetApi.h"
#include "net/SettingsGeneric.h"
#include "net/WebHooks.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/store/NewsGroupItem.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetBridge.h"
#include "shell/ExternalBrowser.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/ProviderConfig.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ToolkitInput.h"
#include "tests/support/WebSite.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/SendCommand.h"
#include "web/SaveFileDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebDialogs.h"
#include "web/WebSettings.h"
#include "web/WebView.h"

namespace {

// Acts on a modal dialog of class T once it is up, from the message loop,
// as the user would. Each wait has its own timer, so an action may wait for
// the next dialog it opens.
struct DialogWait {
  std::function<bool()> ready;
  std::function<void()> act;
};
std::map<UINT_PTR, DialogWait> g_waits;
void DialogTimer(HWND, UINT, UINT_PTR nID, DWORD) {
  auto it = g_waits.find(nID);
  if (it == g_waits.end() || !it->second.ready()) return;
  KillTimer(nullptr, nID);
  DialogWait wait = std::move(it->second);
  g_waits.erase(it);
  wait.act();
}
template <class T>
T* ActiveDialog() {
  auto* pDlg = dynamic_cast<T*>(CWnd::GetActiveWindow());
  return pDlg && pDlg->IsWindowVisible() ? pDlg : nullptr;
}
template <class T>
void WhenDialogShows(std::function<void(T&)> action) {
  UINT_PTR nID = SetTimer(nullptr, 0, 10, DialogTimer);
  g_waits[nID] =
      DialogWait{[] { return ActiveDialog<T>() != nullptr; }, [action] { action(*ActiveDialog<T>()); }};
}

// The state an update handler gives a command.
struct CommandState : CCmdUI {
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    enabled = bOn;
  }
  void SetText(LPCTSTR lpszText) override { text = lpszText; }
  BOOL enabled = -1;
  std::string text;
};

// The program started in a fresh home, the login declined, message boxes
// answered by a script, and the program's own web window and text window
// replaced by recorders.
class CommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"PATH", "BROWSER", "WENDARO_LAUNCH_RECORD"})
      if (const char* value = std::getenv(name)) m_saved[name] = value;
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    AfxReloadRegistry();
    m_script = std::make_unique<CMessageBoxScript>();
  }

  void TearDown() override {
    if (m_pApp) Stop();
    CFileDialog::SetTestAnswer(-1);
    AfxSetHelpDir(nullptr);
    m_script.reset();
    for (const char* name : {"PATH", "BROWSER", "WENDARO_LAUNCH_RECORD"}) {
      auto it = m_saved.find(name);
      if (it != m_saved.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
    unsetenv("WENDARO_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }

  void Start() {
    m_pApp = std::make_unique<CSuiteApp>();
    m_pApp->m_lpCmdLine = strdup("");
    ASSERT_TRUE(m_pApp->InitInstance());
    AfxPumpWaitingMessages();  // what the start queued
    if (m_pApp->m_pLoginDlg) m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg == nullptr; }));
    ShellServices().openUrlInWebWindow = [this](const CString& url, BOOL bNewWindow) {
      m_webWindowUrls.push_back(url.str() + (bNewWindow ? " (new)" : ""));
      return TRUE;
    };
    ShellServices().showTextWindow = [this](const CString& title, const CString&) {
      m_textWindows.push_back(title.str());
    };
  }

  void Stop() {
    if (m_pApp->m_pMainWnd && m_pApp->m_pMainWnd->m_hWnd) m_pApp->m_pMainWnd->DestroyWindow();
    m_pApp->ExitInstance();
    m_pApp.reset();
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // IRC's one network, the server at nPort of 127.0.0.1, and the line up
  // as after the login of jdoe.
  void OfferIrcServer(int nPort) {
    CStringArray blocks;
    blocks.Add(CString(("127.0.0.1 " + std::to_string(nPort)).c_str()));
    ASSERT_TRUE(IrcWriteNetworks(g_ExeDir + "ircnets", g_ClientVersion, "Test Net,test", blocks));
    // Port 113 needs privileges.
    WritePrivateProfileString("IRC", "IdentPort", std::to_string(testsupport::FreeLoopbackPort()).c_str(),
                              g_ProfileFile);
    if (!g_pNetApi) g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
    auto pDialer = std::make_unique<CDialer>(Frame());
    pDialer->m_strHostName = "dialup-17.tarvix.net";
    pDialer->m_strFullName = "John Doe";
    m_pApp->SetDialer(std::move(pDialer));
    m_pApp->m_strLoginName = "jdoe";
  }

  // The server's version reply (002) decides how IRC names channels and
  // which verb joins one; on a loaded machine it may come in a later read
  // than the welcome that registers.
  static void AwaitServerVersion(CIrcMainWnd* pServer) {
    auto pane = [pServer] {
      CString text;
      if (pServer->GetDisplayView()) pServer->GetDisplayView()->GetWindowText(text);
      return text.str();
    };
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pane().find("running version") != std::string::npos; }))
        << "the version reply: " << pane();
  }

  // IRC opened on the scripted server, which registers jdoe and then waits
  // at gate, the Join a Channel dialog it offers cancelled, and #c4 joined:
  // its window, the active one, in *ppChannel.
  void OpenIrcChannel(testsupport::ScriptedServer& server,
                      const std::shared_ptr<testsupport::ScriptGate>& gate, CIRCDoc** ppIrc,
                      CIrcMainWnd** ppServer, CMDIChildWnd** ppChannel) {
    server.ExpectPrefix("NICK jdoe")
        .ExpectPrefix("USER ")
        .SendLine(":irc.test 001 jdoe :Welcome to the test network")
        .SendLine(":irc.test 002 jdoe :Your host is irc.test, running version ngircd-26.1")
        .WaitGate(gate);
    server.Start();
    ASSERT_NO_FATAL_FAILURE(OfferIrcServer(server.Port()));
    Send(ID_INTERNET_IRC);
    CIRCDoc* pIrc = *ppIrc = GetIrcSession();
    ASSERT_NE(pIrc, nullptr);
    CIrcMainWnd* pServer = *ppServer = pIrc->GetServerFrame();
    ASSERT_NE(pServer, nullptr);
    WhenDialogShows<CJoinChannelDlg>([](CJoinChannelDlg& dlg) { dlg.EndDialog(IDCANCEL); });
    pServer->GetConnectDlg()->SendMessage(WM_COMMAND, IDOK);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
      return pIrc->IsRegistered() && !pServer->GetConnectDlg() && g_waits.empty();
    })) << server.Report();
    ASSERT_NO_FATAL_FAILURE(AwaitServerVersion(pServer));
    pServer->GetInputView()->SetWindowText("/join #c4");
    AfxSimulateKey(pServer->GetInputView()->m_hWnd, VK_RETURN, 0, "\r");
    pIrc->OnReceiveData(":jdoe!j@h JOIN :#c4\r\n");
    // The channel's window becomes the active one as the window system
    // gets to it.
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
      CMDIChildWnd* pActive = Frame()->MDIGetActive();
      return pActive && pActive != pServer;
    }));
    CMDIChildWnd* pChannel = *ppChannel = Frame()->MDIGetActive();
    ASSERT_NE(pChannel, pServer);
    ASSERT_NE(pChannel, nullptr);
  }

  // The mail window, then the news window, each the active one when it
  // opened (the news window's question about its group list answered No).
  void OpenMailAndNews(CMDIChildWnd** ppMail, CMDIChildWnd** ppNews) {
    WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
    m_script->AnswerId(2191, IDNO);  // no group list yet: not now
    Send(ID_INTERNET_EMAIL);
    *ppMail = Frame()->MDIGetActive();
    Send(ID_INTERNET_NEWS);
    *ppNews = Frame()->MDIGetActive();
    ASSERT_NE(*ppMail, nullptr);
    ASSERT_NE(*ppNews, *ppMail);
  }

  CMainFrame* Frame() const { return m_pApp->GetMainFrame(); }
  void Send(UINT nID) { EXPECT_TRUE(testsupport::SendCommand(*Frame(), nID)); }

  CommandState Update(UINT nID) {
    CommandState state;
    state.m_nID = nID;
    state.DoUpdate(Frame(), FALSE);
    return state;
  }

  static int Documents(CDocTemplate* pTemplate) {
    int n = 0;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos; pTemplate->GetNextDoc(pos)) ++n;
    return n;
  }
  static int Views(CDocTemplate* pTemplate) {
    int n = 0;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) n += CountViews(pTemplate->GetNextDoc(pos));
    return n;
  }

  // A folder of programs that stands for the whole PATH, so the desktop's
  // browser and players are the test's.
  void UseFakePrograms() {
    std::filesystem::create_directories(m_bin.Path());
    setenv("PATH", m_bin.Path().c_str(), 1);
    unsetenv("BROWSER");
  }
  void AddProgram(const std::string& name) {
    std::filesystem::create_symlink(testsupport::LaunchRecorderPath(), m_bin.File(name));
  }
  std::string NextRecord() {
    std::string path = m_dir.File("record" + std::to_string(++m_nRecords));
    setenv("WENDARO_LAUNCH_RECORD", path.c_str(), 1);
    return path;
  }
  static std::vector<std::string> Started(const std::string& record) {
    testsupport::LaunchRecord got;
    if (!testsupport::WaitForLaunchRecord(record, got)) return {"<nothing started>"};
    return got.argv;
  }
  std::vector<UINT> ShownIds() const {
    std::vector<UINT> ids;
    for (const auto& box : m_script->Shown()) ids.push_back(box.nIDPrompt);
    return ids;
  }

  testsupport::TempDir m_home;
  testsupport::TempDir m_runtime;
  testsupport::TempDir m_dir;
  testsupport::TempDir m_bin;
  std::map<std::string, std::string> m_saved;
  std::unique_ptr<CMessageBoxScript> m_script;
  std::unique_ptr<CSuiteApp> m_pApp;
  std::vector<std::string> m_webWindowUrls;
  std::vector<std::string> m_textWindows;
  int m_nRecords = 0;
};

TEST_F(CommandsTest, EachInternetCommandOpensItsServiceWindow) {
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  struct Row {
    UINT nID;
    CMultiDocTemplate* CSuiteAppBase::*pTemplate;
    int nViewsAfterOne;  // views after the command ran once
    int nDocsAfterTwo;   // documents after the command ran twice, off line
    int nViewsAfterTwo;  // and their views
  };
  const Row rows[] = {
      {ID_INTERNET_EMAIL, &CSuiteAppBase::m_pGetMailTemplate, 3, 1, 3},  // three panes, brought forward
      {ID_INTERNET_NEWS, &CSuiteAppBase::m_pNewsTemplate, 3, 1, 6},  // three panes, a window on the document
      {ID_INTERNET_FTP, &CSuiteAppBase::m_pFtpTemplate, 2, 2, 4},    // a document per window, two panes
      {ID_INTERNET_TELNET, &CSuiteAppBase::m_pTelnetTemplate, 1, 1, 2},
      {ID_INTERNET_WEB, &CSuiteAppBase::m_pWebTemplate, 1, 2, 2},  // a document per window
      {ID_INTERNET_IRC, &CSuiteAppBase::m_pIrcTemplate, 2, 1, 2},  // two panes; off line: nothing more
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nID);
    CMultiDocTemplate* pTemplate = m_pApp.get()->*row.pTemplate;
    Send(row.nID);
    EXPECT_EQ(Documents(pTemplate), 1);
    EXPECT_EQ(Views(pTemplate), row.nViewsAfterOne);
    Send(row.nID);
    EXPECT_EQ(Documents(pTemplate), row.nDocsAfterTwo);
    EXPECT_EQ(Views(pTemplate), row.nViewsAfterTwo);
  }
  EXPECT_TRUE(m_script->Shown().empty());
  EXPECT_TRUE(m_script->Beeps().empty());
}

TEST_F(CommandsTest, WindowLimitsRefuseTheNextWindowWithTheirMessage) {
  Start();
  struct Row {
    UINT nID;
    CMultiDocTemplate* CSuiteAppBase::*pTemplate;
    int nLimit;  // windows the command opens
    int nViewsPerWindow;
    UINT nMessage;
  };
  const Row rows[] = {
      {ID_INTERNET_NEWS, &CSuiteAppBase::m_pNewsTemplate, 5, 3, 2084},  // 15 views
      {ID_INTERNET_FTP, &CSuiteAppBase::m_pFtpTemplate, 10, 2, 2084},
      {ID_INTERNET_WEB, &CSuiteAppBase::m_pWebTemplate, 10, 1, 2469},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nID);
    CMultiDocTemplate* pTemplate = m_pApp.get()->*row.pTemplate;
    m_script.reset();
    m_script = std::make_unique<CMessageBoxScript>();
    for (int i = 0; i < row.nLimit; ++i) Send(row.nID);
    EXPECT_EQ(Views(pTemplate), row.nLimit * row.nViewsPerWindow);
    EXPECT_TRUE(m_script->Shown().empty());
    Send(row.nID);
    EXPECT_EQ(Views(pTemplate), row.nLimit * row.nViewsPerWindow);
    EXPECT_EQ(ShownIds(), std::vector<UINT>{row.nMessage});
    ASSERT_EQ(m_script->Beeps().size(), 1u);
    EXPECT_EQ(m_script->Beeps()[0], static_cast<UINT>(MB_ICONHAND));
    ASSERT_EQ(m_script->Shown().size(), 1u);
    EXPECT_EQ(m_script->Shown()[0].nType & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  }
}

TEST_F(CommandsTest, NewsCountsTheViewsOfItsDocument) {
  Start();
  // Each news window has three panes: four windows hold 12 views, under
  // the limit of 15; the fifth reaches it and a sixth is refused.
  Send(ID_INTERNET_NEWS);
  CMultiDocTemplate* pTemplate = m_pApp->m_pNewsTemplate;
  POSITION pos = pTemplate->GetFirstDocPosition();
  CDocument* pDoc = pTemplate->GetNextDoc(pos);
  ASSERT_EQ(CountViews(pDoc), 3);
  for (int i = 1; i < 4; ++i) pTemplate->InitialUpdateFrame(pTemplate->CreateNewFrame(pDoc, nullptr), pDoc);
  ASSERT_EQ(CountViews(pDoc), 12);
  Send(ID_INTERNET_NEWS);
  EXPECT_EQ(CountViews(pDoc), 15);
  Send(ID_INTERNET_NEWS);
  EXPECT_EQ(CountViews(pDoc), 15);
  EXPECT_EQ(ShownIds(), std::vector<UINT>{2084});
}

TEST_F(CommandsTest, IrcBringsItsWindowForwardOnlyWhileConnected) {
  Start();
  Send(ID_INTERNET_IRC);
  Send(ID_INTERNET_TELNET);
  CMultiDocTemplate* pIrc = m_pApp->m_pIrcTemplate;
  POSITION pos = pIrc->GetFirstDocPosition();
  CDocument* pDoc = pIrc->GetNextDoc(pos);
  pos = pDoc->GetFirstViewPosition();
  CFrameWnd* pIrcFrame = pDoc->GetNextView(pos)->GetParentFrame();
  ASSERT_NE(Frame()->MDIGetActive(), pIrcFrame);
  // Off line: nothing at all.
  Send(ID_INTERNET_IRC);
  EXPECT_NE(Frame()->MDIGetActive(), pIrcFrame);
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  Send(ID_INTERNET_IRC);
  EXPECT_EQ(Frame()->MDIGetActive(), pIrcFrame);
  EXPECT_EQ(Views(pIrc), 2);
}

// The subscriber opens IRC and presses Enter: the IRC Connection dialog
// has the keyboard, so Enter connects without a click into it first.
TEST_F(CommandsTest, IrcOpensWithItsConnectionDialogTakingEnter) {
  Start();
  auto gate = std::make_shared<testsupport::ScriptGate>();
  testsupport::ScriptedServer server;
  server.ExpectPrefix("NICK jdoe")
      .ExpectPrefix("USER jdoe dialup-17.tarvix.net 127.0.0.1 :John Doe")
      .WaitGate(gate);
  server.Start();
  ASSERT_NO_FATAL_FAILURE(OfferIrcServer(server.Port()));

  Send(ID_INTERNET_IRC);
  CIRCDoc* pDoc = GetIrcSession();
  ASSERT_NE(pDoc, nullptr);
  CIrcMainWnd* pServer = pDoc->GetServerFrame();
  ASSERT_NE(pServer, nullptr);
  CIrcConnectDlg* pDlg = pServer->GetConnectDlg();
  ASSERT_NE(pDlg, nullptr);
  // The name is filled in, so the keyboard goes to the nickname.
  HWND hNick = pDlg->GetDlgItem(IDC_IRC_NICK)->m_hWnd;
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
    return CWnd::GetActiveWindow() == pDlg && ::GetFocus() == hNick;
  })) << "active: "
      << CWnd::GetActiveWindow() << ", the dialog: " << pDlg << ", focus on control "
      << ::GetDlgCtrlID(::GetFocus());
  EXPECT_TRUE(pDlg->IsWindowVisible());
  EXPECT_EQ(Frame()->MDIGetActive(), pServer);
  EXPECT_EQ(static_cast<CComboBox*>(pDlg->GetDlgItem(IDC_IRC_NETWORK))->GetCurSel(), 0);

  AfxSimulateKey(::GetFocus(), VK_RETURN, 0, "\r");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return server.Lines().size() == 2; }, 10000)) << server.Report();
  gate->Open();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_TRUE(m_script->Shown().empty()) << m_script->LastText();
}

TEST_F(CommandsTest, EmailAsksForTheMailboxWhereTheProfileSaysSo) {
  Start();
  // The first mailbox has its login and password, so the choice comes at
  // once.
  WritePrivateProfileString("Mail", "LoginName", "owner", g_ProfileFile);
  WritePrivateProfileString("Mail", "PWD", ScramblePassword(CString("secret")), g_ProfileFile);
  struct Row {
    const char* verify;  // null: the key is missing
    const char* boxCount;
    bool bAsks;
  };
  const Row rows[] = {
      {"1", "1", true}, {nullptr, "1", true}, {"0", "2", true}, {"0", nullptr, false}, {"0", "1", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.verify ? row.verify : "-") + "/" + (row.boxCount ? row.boxCount : "-"));
    WritePrivateProfileString("ZO3Duvod", "Verify", row.verify, g_ProfileFile);
    WritePrivateProfileString("ZO3Duvod", "BoxCount", row.boxCount, g_ProfileFile);
    bool bAsked = false;
    WhenDialogShows<COpenMailboxDlg>([&](COpenMailboxDlg& dlg) {
      bAsked = true;
      dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Send(ID_INTERNET_EMAIL);
    EXPECT_EQ(bAsked, row.bAsks);
    // Declining the choice opens no mail window.
    EXPECT_EQ(Documents(m_pApp->m_pGetMailTemplate), row.bAsks ? 0 : 1);
    if (POSITION pos = m_pApp->m_pGetMailTemplate->GetFirstDocPosition())
      m_pApp->m_pGetMailTemplate->GetNextDoc(pos)->OnCloseDocument();
    for (auto& wait : g_waits) KillTimer(nullptr, wait.first);
    g_waits.clear();
  }
}

TEST_F(CommandsTest, EmailOpensTheMailboxChosenWithItsPassword) {
  Start();
  WritePrivateProfileString("Mail", "LoginName", "owner", g_ProfileFile);
  WritePrivateProfileString("Mail", "PWD", ScramblePassword(CString("secret")), g_ProfileFile);
  WritePrivateProfileString("Mailbox", "Ann", "ann.1", g_ProfileFile);
  WritePrivateProfileString("ann.1", "Type", "1", g_ProfileFile);
  WritePrivateProfileString("ann.1", "LoginName", "ann", g_ProfileFile);
  WritePrivateProfileString("ann.1", "PWD", ScramblePassword(CString("Pw")), g_ProfileFile);
  // Verify 0 is no choice with two mailboxes: the password is asked.
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  WritePrivateProfileString("ZO3Duvod", "BoxCount", "2", g_ProfileFile);
  size_t nShown = ShownIds().size();
  WhenDialogShows<COpenMailboxDlg>([](COpenMailboxDlg& dlg) {
    auto* pList = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_OPEN_MAILBOX_LIST));
    pList->SetCurSel(pList->FindStringExact(-1, "Ann"));
    dlg.SetDlgItemText(IDC_OPEN_MAILBOX_PASSWORD, "pw");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);  // refused: the case differs
    dlg.SetDlgItemText(IDC_OPEN_MAILBOX_PASSWORD, "Pw");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
  });
  Send(ID_INTERNET_EMAIL);
  EXPECT_EQ(Documents(m_pApp->m_pGetMailTemplate), 1);
  std::vector<UINT> shown = ShownIds();
  shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(nShown));
  EXPECT_EQ(shown, std::vector<UINT>{IDS_MAILBOX_WRONG_PASSWORD});
  char buf[64];
  GetPrivateProfileString("ZO3Duvod", "Current User", "", buf, sizeof buf, g_ProfileFile);
  EXPECT_STREQ(buf, "Ann");
  EXPECT_STREQ(g_MailboxName, "Ann");
  EXPECT_STREQ(g_MailboxLogin, "ann");
  EXPECT_EQ(g_MailboxDir.str(), m_home.Path() + "/Mailbox/ann.1/");
  EXPECT_EQ(m_pApp->m_strMailFoldFile.str(), m_home.Path() + "/Mailbox/ann.1/mailfold.bin");
}

TEST_F(CommandsTest, EmailRestoresTheMinimizedMailWindow) {
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  Send(ID_INTERNET_EMAIL);
  Send(ID_INTERNET_TELNET);
  CMDIChildWnd* pTelnet = Frame()->MDIGetActive();
  POSITION pos = m_pApp->m_pGetMailTemplate->GetFirstDocPosition();
  CDocument* pDoc = m_pApp->m_pGetMailTemplate->GetNextDoc(pos);
  pos = pDoc->GetFirstViewPosition();
  CFrameWnd* pMail = pDoc->GetNextView(pos)->GetParentFrame();
  pMail->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(pMail->IsIconic());
  Send(ID_INTERNET_EMAIL);
  EXPECT_FALSE(pMail->IsIconic());
  EXPECT_EQ(Frame()->MDIGetActive(), pMail);
  EXPECT_NE(pTelnet, pMail);
  EXPECT_EQ(Documents(m_pApp->m_pGetMailTemplate), 1);
}

// mailfold.bin cut inside its third folder: E-Mail opens the mail window
// all the same, with the folders read before the cut, the standard ones and
// those whose files hold mail, and says so once; the mended list is on disk.
TEST_F(CommandsTest, EmailOpensTheMailboxOfACutFolderList) {
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  const std::string dir = g_MailboxDir.str();
  std::filesystem::create_directories(dir);
  const std::string listPath = m_pApp->m_strMailFoldFile.str();
  {
    CMailFolderTree tree;
    tree.servers.AddTail(new CPopServerName("jdoe", "", "127.0.0.1", 110, "DB", (dir + "DB0000").c_str()));
    for (const char* name : {"Inbox", "Outbox", "SentMsg", "Trash", "Club", "Letters"})
      tree.folders.AddTail(new CFolderName(name, (dir + name).c_str(), 0));
    MailStoreResult result;
    ASSERT_TRUE(tree.Save(listPath.c_str(), result));
  }
  const std::string whole = testsupport::ReadFileBytes(listPath);
  const std::string cut = whole.substr(0, whole.find("SentMsg") + 3);
  ASSERT_TRUE(testsupport::WriteFileBytes(listPath, cut));
  for (const char* folder : {"Inbox", "Club", "Letters"}) {
    const std::string record = "From ###@###\r\nX-QVMessage: 5,0,0,0,0,3,1,0,d,a,,0000000," +
                               std::string(folder) +
                               "-1,&|f,&|s,&|\r\nX-QVDatabase: 0,1,Inbox,0,Inbox,\r\n\r\nbody\r\n";
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + folder, record));
  }
  // Neither a signature nor a copy kept aside is a folder.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir + "sigfile", "J. Doe\r\n"));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir + "Club.bad", testsupport::ReadFileBytes(dir + "Club")));

  Send(ID_INTERNET_EMAIL);
  auto* pMail = dynamic_cast<CGetMailMDIChildWnd*>(Frame()->MDIGetActive());
  ASSERT_NE(pMail, nullptr);
  EXPECT_TRUE(pMail->IsWindowVisible());
  CMailDropTree& tree = pMail->GetDropView()->GetTree();
  std::vector<std::string> shown;
  for (int i = 0; i < tree.GetNodeCount(); ++i) shown.push_back(tree.GetTextAtIndex(i));
  EXPECT_EQ(shown, (std::vector<std::string>{"Inbox", "Outbox", "SentMsg", "Trash", "Club", "Letters"}));
  tree.SelectIndex(4);
  EXPECT_EQ(pMail->GetHeaderView()->GetListCtrl().GetItemCount(), 1) << "Club's message is there";
  ASSERT_EQ(m_script->Shown().size(), 1u);
  EXPECT_EQ(m_script->Shown()[0].strText.str(),
            "The mailbox's folder list is damaged. The folders it still names and those whose files were "
            "found are kept, and the damaged file is kept as " +
                listPath + ".bad.");
  EXPECT_EQ(testsupport::ReadFileBytes(listPath + ".bad"), cut);
  CMailFolderTree mended;
  MailStoreResult result;
  ASSERT_TRUE(mended.LoadIfExists(listPath.c_str(), result, FALSE)) << "the mended list is written whole";
  EXPECT_EQ(mended.folders.GetCount(), 6);
  EXPECT_TRUE(mended.FolderExists("Letters"));
}

// Window > Tile makes strips of the windows; the mail window closed as a
// strip opens again whole inside the main window, its panes usable, also
// after the program was started again and once it is maximized.
TEST_F(CommandsTest, AMailWindowClosedAsATiledStripOpensUsable) {
  auto mailFrame = [this]() -> CGetMailMDIChildWnd* {
    POSITION pos = m_pApp->m_pGetMailTemplate->GetFirstDocPosition();
    CDocument* pDoc = pos ? m_pApp->m_pGetMailTemplate->GetNextDoc(pos) : nullptr;
    pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
    return pos ? dynamic_cast<CGetMailMDIChildWnd*>(pDoc->GetNextView(pos)->GetParentFrame()) : nullptr;
  };
  auto usable = [this](CGetMailMDIChildWnd* pMail) -> testing::AssertionResult {
    CRect client, frame;
    ::GetClientRect(Frame()->m_hWndMDIClient, &client);
    pMail->GetWindowRect(&frame);
    ::ScreenToClient(Frame()->m_hWndMDIClient, reinterpret_cast<POINT*>(&frame.left));
    ::ScreenToClient(Frame()->m_hWndMDIClient, reinterpret_cast<POINT*>(&frame.right));
    if (!pMail->IsWindowVisible()) return testing::AssertionFailure() << "not visible";
    if (frame.left < client.left || frame.top < client.top || frame.right > client.right ||
        frame.bottom > client.bottom)
      return testing::AssertionFailure()
             << "at " << frame.left << "," << frame.top << " - " << frame.right << "," << frame.bottom
             << " outside " << client.right << "x" << client.bottom;
    if (frame.Height() < std::min<int>(CQVMDIChildWnd::kMinSavedHeight, client.Height()))
      return testing::AssertionFailure() << frame.Height() << " high";
    const struct {
      const char* name;
      CWnd* pPane;
    } panes[] = {
        {"folders", pMail->GetDropView()}, {"list", pMail->GetHeaderView()}, {"text", pMail->GetMsgView()}};
    for (const auto& pane : panes) {
      CRect rect;
      pane.pPane->GetWindowRect(&rect);
      if (rect.Height() < CQVMDIChildWnd::kMinPaneShare || rect.Width() < CQVMDIChildWnd::kMinPaneShare)
        return testing::AssertionFailure() << pane.name << " " << rect.Width() << "x" << rect.Height();
    }
    return testing::AssertionSuccess();
  };
  // Placed and laid out in the window system's own time.
  auto expectUsable = [&](CGetMailMDIChildWnd* pMail, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_NE(pMail, nullptr);
    testsupport::PumpUntilWindow([&] { return bool(usable(pMail)); });
    EXPECT_TRUE(usable(pMail));
  };
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  Send(ID_INTERNET_EMAIL);
  for (int i = 0; i < 3; ++i) Send(ID_INTERNET_WEB);
  mailFrame()->MDIActivate();
  Send(ID_WINDOW_TILE_HORZ);
  CRect strip, client;
  testsupport::PumpUntilWindow([&] {
    mailFrame()->GetWindowRect(&strip);
    ::GetClientRect(Frame()->m_hWndMDIClient, &client);
    return strip.Height() <= client.Height() / 4 + 1;
  });
  ASSERT_LE(strip.Height(), client.Height() / 4 + 1);
  mailFrame()->SendMessage(WM_COMMAND, ID_MAIL_CLOSE_WINDOW);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return mailFrame() == nullptr; }, 5000));
  Send(ID_INTERNET_EMAIL);
  expectUsable(mailFrame(), "opened again");
  Stop();
  Start();
  Send(ID_INTERNET_EMAIL);
  expectUsable(mailFrame(), "after a restart");
  mailFrame()->MDIMaximize();
  expectUsable(mailFrame(), "maximized");
  // Maximized, the list keeps a fifth of the panes' height at least.
  CRect list, text;
  mailFrame()->GetHeaderView()->GetWindowRect(&list);
  mailFrame()->GetMsgView()->GetWindowRect(&text);
  EXPECT_GE(list.Height(), (list.Height() + text.Height()) / 5);
}

TEST_F(CommandsTest, ConnectItemFollowsTheConnectionAndTheLoginDialog) {
  Start();
  CommandState state = Update(ID_FILE_CONNECT);
  EXPECT_EQ(state.text, "Wendaro &Connect...");
  EXPECT_TRUE(state.enabled);

  Send(ID_FILE_CONNECT);
  CLoginDlg* pLogin = m_pApp->m_pLoginDlg;
  ASSERT_NE(pLogin, nullptr);
  EXPECT_FALSE(Update(ID_FILE_CONNECT).enabled);
  // Asked again meanwhile, past the greyed item (the launch bar, a queued
  // command): still one.
  ASSERT_TRUE(m_pApp->OnCmdMsg(ID_FILE_CONNECT, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(m_pApp->m_pLoginDlg, pLogin);
  pLogin->SendMessage(WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg == nullptr; }));

  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  state = Update(ID_FILE_CONNECT);
  EXPECT_EQ(state.text, "Disconnect &Wendaro...");
  EXPECT_TRUE(state.enabled);
  m_script->AnswerId(2124, IDNO);
  Send(ID_FILE_CONNECT);
  EXPECT_NE(m_pApp->GetDialer(), nullptr);
  m_script->AnswerId(2124, IDYES);
  Send(ID_FILE_CONNECT);
  EXPECT_EQ(m_pApp->GetDialer(), nullptr);
  ASSERT_EQ(m_script->Shown().size(), 2u);
  EXPECT_STREQ(m_script->Shown()[0].strText, "Are you sure you want to disconnect?");
  EXPECT_EQ(m_script->Shown()[0].nType & (MB_TYPEMASK | MB_ICONMASK),
            static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(m_pApp->m_pLoginDlg, nullptr);

  // The line went: no question.
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  Send(ID_DISCONNECT);
  EXPECT_EQ(m_pApp->GetDialer(), nullptr);
  EXPECT_EQ(m_script->Shown().size(), 2u);
}

// The modeless windows come up where the user sees them when their
// command runs: shown, active, not empty.
TEST_F(CommandsTest, EachModelessWindowShowsWhenItsCommandRuns) {
  Start();
  // The web window's start page, so that its page commands are enabled.
  std::filesystem::create_directories(m_home.File("WWW"));
  ASSERT_TRUE(testsupport::WriteFileBytes(m_home.File("WWW/pavlune.htm"), "<html><body>Start</body></html>"));
  auto toWebWindow = [this](UINT nID) {
    return [this, nID] {
      if (!Frame()->MDIGetActive()) {
        Send(ID_INTERNET_WEB);
        auto* pView = Frame()->MDIGetActive()
                          ? dynamic_cast<CWebView*>(Frame()->MDIGetActive()->GetActiveView())
                          : nullptr;
        ASSERT_NE(pView, nullptr);
        ASSERT_TRUE(testsupport::PumpUntil([pView] { return pView->pageComplete != 0; }));
      }
      Frame()->MDIGetActive()->SendMessage(WM_COMMAND, nID, 0);
    };
  };
  const struct {
    const char* caption;
    std::function<void()> command;
  } rows[] = {
      {"Wendaro Login", [this] { Send(ID_FILE_CONNECT); }},
      {"Find Text in Current Document", toWebWindow(ID_WEB_FIND)},
      {"Bookmarks", toWebWindow(ID_WEB_GO_TO_BOOKMARKS)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    row.command();
    CWnd* pWnd = nullptr;
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
      pWnd = CWnd::GetActiveWindow();
      CString caption;
      if (pWnd) pWnd->GetWindowText(caption);
      CRect rc;
      if (pWnd) pWnd->GetWindowRect(&rc);
      return caption == row.caption && pWnd->IsWindowVisible() && !rc.IsRectEmpty();
    }));
    if (pWnd && pWnd != Frame()) pWnd->SendMessage(WM_COMMAND, IDCANCEL, 0);
    Frame()->SetActiveWindow();
    testsupport::PumpUntilWindow([&] { return CWnd::GetActiveWindow() == Frame(); });
  }
  EXPECT_TRUE(m_script->Shown().empty());
}

// What the user looks at: visible and not empty.
using testsupport::Shown;

CWnd* ActiveTitled(const char* pszTitle) {
  CWnd* pWnd = CWnd::GetActiveWindow();
  CString caption;
  if (pWnd) pWnd->GetWindowText(caption);
  return caption == pszTitle ? pWnd : nullptr;
}

// The web window opened by its command on this start page, once the page
// is complete.
CWebView* OpenWebWindow(CMainFrame* pFrame, const testsupport::TempDir& home, const std::string& page) {
  std::filesystem::create_directories(home.File("WWW"));
  if (!testsupport::WriteFileBytes(home.File("WWW/pavlune.htm"), page)) return nullptr;
  pFrame->SendMessage(WM_COMMAND, ID_INTERNET_WEB, 0);
  CMDIChildWnd* pChild = pFrame->MDIGetActive();
  auto* pView = pChild ? dynamic_cast<CWebView*>(pChild->GetActiveView()) : nullptr;
  if (!pView || !testsupport::PumpUntilWindow([pView] { return pView->pageComplete != 0; })) return nullptr;
  return pView;
}

// The middle of the first piece of the first link whose address holds
// the text.
POINT LinkPoint(const CWebView& view, const std::string& part) {
  for (CHtmlElement* pLink : view.links) {
    CAnchorRecord* pAnchor = pLink->GetAnchor();
    auto* pText = dynamic_cast<CTextElement*>(pLink);
    if (!pAnchor || !pText || pText->GetPieces().empty()) continue;
    if (pAnchor->m_strUrl.str().find(part) == std::string::npos) continue;
    const CTextPiece& piece = pText->GetPieces().front();
    return POINT{(piece.left + piece.right) / 2 - view.scrollX, piece.top + 4 - view.scrollY};
  }
  return POINT{-1, -1};
}

// The compose window opened over a maximized window: maximized itself, the
// active child, its bars and text shown, the keyboard in it, addressed.
void ExpectUsableComposeWindow(CMainFrame* pFrame, const char* pszTo) {
  CSendMailMDIChildWnd* pCompose = nullptr;
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
    pCompose = dynamic_cast<CSendMailMDIChildWnd*>(pFrame->MDIGetActive());
    return pCompose && Shown(pCompose) && Shown(pCompose->GetView());
  }));
  EXPECT_TRUE(
      testsupport::PumpUntilWindow([&] { return ::IsChild(pCompose->m_hWnd, ::GetFocus()) != FALSE; }));
  EXPECT_TRUE(pCompose->IsZoomed());
  for (CWnd* pPart : {static_cast<CWnd*>(&pCompose->GetHeaderBar()), static_cast<CWnd*>(pCompose->GetView()),
                      static_cast<CWnd*>(&pCompose->GetStatusBar())})
    EXPECT_TRUE(Shown(pPart));
  CString to;
  pCompose->GetHeaderBar().m_editTo.GetWindowText(to);
  EXPECT_EQ(to, pszTo);
}

// Edit > Find... (sent to the main window) and the toolbar's Find (sent to
// the web window) show the Find box with the keyboard in its text, and
// Find Next marks the text in the page.
TEST_F(CommandsTest, TheBrowsersFindBoxTakesTheKeyboardAndFindsTheText) {
  Start();
  CWebView* pView = OpenWebWindow(Frame(), m_home, "<html><body><p>a needle <p>two needle</body></html>");
  ASSERT_NE(pView, nullptr);
  const struct {
    const char* route;
    CWnd* target;
    const char* typed;  // nothing: the box keeps the last search
  } routes[] = {{"Edit menu", Frame(), "needle"}, {"toolbar", pView->GetParentFrame(), nullptr}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.route);
    pView->ClearSelection();
    route.target->SendMessage(WM_COMMAND, ID_WEB_FIND, 0);
    CWnd* pBox = nullptr;
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
      pBox = ActiveTitled("Find Text in Current Document");
      return Shown(pBox);
    }));
    CWnd* pText = pBox->GetDlgItem(IDC_FIND_TEXT);
    ASSERT_NE(pText, nullptr);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pText; }));
    if (route.typed) AfxSimulateKey(pText->m_hWnd, 'N', 0, route.typed);
    CString text;
    pText->GetWindowText(text);
    EXPECT_EQ(text, "needle");
    AfxSimulateKey(pText->m_hWnd, VK_RETURN, 0, "\r");
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return pView->hasSelection != 0; }));
    AfxSimulateKey(pText->m_hWnd, VK_ESCAPE, 0, "");
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return pView->findDialog == nullptr; }));
  }
  EXPECT_TRUE(m_script->Shown().empty());
}

// Ctrl+S in a service window, a web window showing its page among them
// (the news window's is its own Save Article): no window's document is a
// file, and the framework's generic save wrote its
// empty contents over the file the user chose, and over it again at every
// later Ctrl+S once the document held that file's name. The key does
// nothing: no dialog comes and the file keeps its bytes.
TEST_F(CommandsTest, CtrlSInAServiceWindowWritesNoFile) {
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  int nDialogs = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&nDialogs] {
    if (auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      ++nDialogs;
      pDialog->reject();
    }
  });
  watch.start(5);
  const struct {
    const char* window;
    std::function<CFrameWnd*()> open;
  } rows[] = {
      {"web",
       [&]() -> CFrameWnd* {
         CWebView* pView = OpenWebWindow(Frame(), m_home, "<title>P</title><p>the page");
         return pView ? pView->GetParentFrame() : nullptr;
       }},
      {"mail", [&] { return Send(ID_INTERNET_EMAIL), static_cast<CFrameWnd*>(Frame()->MDIGetActive()); }},
      {"FTP",
       [&]() -> CFrameWnd* {
         // Its Connect dialog, which comes first, is cancelled.
         WhenDialogShows<CDialog>([](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
         Send(ID_INTERNET_FTP);
         if (!testsupport::PumpUntilWindow([] { return g_waits.empty(); })) return nullptr;
         return Frame()->MDIGetActive();
       }},
      {"Telnet", [&] { return Send(ID_INTERNET_TELNET), static_cast<CFrameWnd*>(Frame()->MDIGetActive()); }},
      {"IRC", [&] { return Send(ID_INTERNET_IRC), static_cast<CFrameWnd*>(Frame()->MDIGetActive()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window);
    CFrameWnd* pChild = row.open();
    ASSERT_NE(pChild, nullptr);
    CDocument* pDoc = pChild->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    const std::string file = m_dir.File(std::string("notes-") + row.window);
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "the user's notes"));
    for (const bool bNamed : {false, true}) {
      // The document holds the file's name, as after a save to it.
      if (bNamed) pDoc->SetPathName(file.c_str(), FALSE);
      // The user clicks into the window's pane, then presses the key.
      ASSERT_NE(pChild->GetActiveView(), nullptr);
      ASSERT_TRUE(testsupport::ClickIntoActivating(*pChild->GetActiveView()));
      ASSERT_TRUE(testsupport::PressKeys("Ctrl+S"));
      AfxPumpWaitingMessages();
      EXPECT_EQ(testsupport::ReadFileBytes(file), "the user's notes") << (bNamed ? "named" : "unnamed");
    }
    EXPECT_EQ(nDialogs, 0);
    nDialogs = 0;
  }
  EXPECT_TRUE(m_script->Shown().empty()) << m_script->LastText();
}

// Each window's window menu, opened by its window-menu box, maximized or
// not, lists what the window can do and no Stay on Top: none of the
// program's menus lists it, and a window kept in front of a maximized one
// could only be maximized under the pointer.
TEST_F(CommandsTest, NoWindowMenuListsStayOnTop) {
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  m_script->AnswerId(2191, IDNO);  // no group list yet: not now
  const struct {
    const char* window;
    std::function<CMDIChildWnd*()> open;
  } rows[] = {
      {"mail", [&] { return Send(ID_INTERNET_EMAIL), Frame()->MDIGetActive(); }},
      {"news", [&] { return Send(ID_INTERNET_NEWS), Frame()->MDIGetActive(); }},
      {"FTP",
       [&]() -> CMDIChildWnd* {
         WhenDialogShows<CDialog>([](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
         Send(ID_INTERNET_FTP);
         if (!testsupport::PumpUntilWindow([] { return g_waits.empty(); })) return nullptr;
         return Frame()->MDIGetActive();
       }},
      {"Telnet", [&] { return Send(ID_INTERNET_TELNET), Frame()->MDIGetActive(); }},
      {"IRC", [&] { return Send(ID_INTERNET_IRC), Frame()->MDIGetActive(); }},
      {"web",
       [&]() -> CMDIChildWnd* {
         CWebView* pView = OpenWebWindow(Frame(), m_home, "<title>P</title><p>the page");
         return pView ? static_cast<CMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
       }},
  };
  for (const auto& row : rows) {
    CMDIChildWnd* pChild = row.open();
    ASSERT_NE(pChild, nullptr) << row.window;
    for (const bool bMaximized : {false, true}) {
      SCOPED_TRACE(std::string(row.window) + (bMaximized ? ", maximized" : ", at its size"));
      if (bMaximized)
        pChild->MDIMaximize();
      else
        pChild->MDIRestore();
      ASSERT_TRUE(testsupport::PumpUntilWindow(
          [&] { return Frame()->MDIGetActive() == pChild && (pChild->IsZoomed() != FALSE) == bMaximized; }));
      ASSERT_TRUE(testsupport::ClickCaptionBox(*pChild, testsupport::CaptionBox::Menu));
      ASSERT_TRUE(testsupport::PumpUntilWindow([] { return QApplication::activePopupWidget() != nullptr; }));
      std::vector<std::string> items;
      for (QAction* action : QApplication::activePopupWidget()->actions())
        if (action->isVisible() && !action->isSeparator())
          items.push_back(action->text().remove(QLatin1Char('&')).toStdString());
      EXPECT_TRUE(std::find(items.begin(), items.end(), "Stay on Top") == items.end())
          << testing::PrintToString(items);
      EXPECT_TRUE(std::find(items.begin(), items.end(), "Close\tCtrl+F4") != items.end())
          << testing::PrintToString(items);
      ASSERT_TRUE(testsupport::PressKeys("Escape"));
      ASSERT_TRUE(testsupport::PumpUntilWindow([] { return !QApplication::activePopupWidget(); }));
    }
  }
}

// A mailto: link clicked in a maximized web window opens a compose window
// the user can write in.
TEST_F(CommandsTest, AMailtoLinkInAMaximizedWebWindowOpensAUsableComposeWindow) {
  Start();
  CWebView* pView = OpenWebWindow(
      Frame(), m_home,
      "<html><title>Mail</title><body><a href=\"mailto:ann@example.org\">Ann</a></body></html>");
  ASSERT_NE(pView, nullptr);
  static_cast<CMDIChildWnd*>(pView->GetParentFrame())->MDIMaximize();
  POINT at = LinkPoint(*pView, "mailto:");
  ASSERT_GE(at.x, 0);
  pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ExpectUsableComposeWindow(Frame(), "ann@example.org");
  EXPECT_TRUE(m_script->Shown().empty());
}

// A mailto: link with a query: To holds the address alone, the subject of
// the query fills Subject.
// A click on the mailto: link of a web window opened on the page; the
// compose window it opens (usable and addressed to pszTo), or null. The web
// view goes to *ppView when asked for.
CSendMailMDIChildWnd* ClickMailtoLink(CMainFrame* pFrame, const testsupport::TempDir& home,
                                      const char* pszPage, const char* pszTo, CWebView** ppView = nullptr) {
  CWebView* pView = OpenWebWindow(pFrame, home, pszPage);
  if (ppView) *ppView = pView;
  const POINT at = pView ? LinkPoint(*pView, "mailto:") : POINT{-1, -1};
  if (at.x < 0) return nullptr;
  pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ExpectUsableComposeWindow(pFrame, pszTo);
  return dynamic_cast<CSendMailMDIChildWnd*>(pFrame->MDIGetActive());
}

TEST_F(CommandsTest, AMailtoLinkWithAQueryAddressesTheMessageAndFillsItsSubject) {
  Start();
  CSendMailMDIChildWnd* pCompose = ClickMailtoLink(
      Frame(), m_home,
      "<html><title>Mail</title><body><a href=\"mailto:other%40example.com?subject=Hello%20there\">Other</a>"
      "</body></html>",
      "other@example.com");
  ASSERT_NE(pCompose, nullptr);
  CString subject;
  pCompose->GetHeaderBar().m_editSubject.GetWindowText(subject);
  EXPECT_EQ(subject, "Hello there");
  EXPECT_TRUE(m_script->Shown().empty());
}

// A mailto: link with copy recipients and a body (RFC 6068), its fields
// parted by "&amp;" as pages write them: Cc, Subject and the body are
// filled, the body as typed text; a line break sent in a header field stays
// out of it.
TEST_F(CommandsTest, AMailtoLinkFillsCcAndTheBodyToo) {
  Start();
  CSendMailMDIChildWnd* pCompose = ClickMailtoLink(
      Frame(), m_home,
      "<html><title>Mail</title><body><a href=\"mailto:ann@example.org?cc=bob@example.org&amp;subject=Lunch"
      "&amp;body=See%20you%0D%0Aat%20noon&amp;cc=eve@example.org%0D%0ABcc:%20spy@example.org\">Ann</a>"
      "</body></html>",
      "ann@example.org");
  ASSERT_NE(pCompose, nullptr);
  CString cc, subject, body;
  pCompose->GetHeaderBar().m_editCc.GetWindowText(cc);
  pCompose->GetHeaderBar().m_editSubject.GetWindowText(subject);
  pCompose->GetView()->GetWindowText(body);
  EXPECT_EQ(cc.str().rfind("bob@example.org,eve@example.org", 0), 0u) << cc.str();
  EXPECT_EQ(cc.FindOneOf("\r\n"), -1) << cc.str();
  EXPECT_EQ(subject, "Lunch");
  EXPECT_EQ(body.str(), "See you\r\nat noon");
  EXPECT_TRUE(m_script->Shown().empty());
}

// A mailto: link as a page writes it, and what its click gives: the
// address the status line shows and the compose window's fields.
struct MailtoLinkCase {
  const char* name;
  const char* href;  // the attribute's text
  const char* shown;
  const char* to;
  const char* cc;
  const char* subject;
  const char* body;
};
void PrintTo(const MailtoLinkCase& c, std::ostream* os) { *os << c.href; }

const MailtoLinkCase kMailtoLinks[] = {
    {"SlashInTheSubject", "mailto:ann@example.org?subject=A/B%20test&amp;cc=cy@example.org",
     "mailto:ann@example.org?subject=A/B%20test&cc=cy@example.org", "ann@example.org", "cy@example.org",
     "A/B test", ""},
    {"AddressInTheBody",
     "mailto:ann@example.org?body=see%20http://127.0.0.1/page.html%20today&amp;cc=cy@example.org",
     "mailto:ann@example.org?body=see%20http://127.0.0.1/page.html%20today&cc=cy@example.org",
     "ann@example.org", "cy@example.org", "", "see http://127.0.0.1/page.html today"},
    {"EndTagsInSubjectAndBody",
     "mailto:ann@example.org?subject=a%3C/b%3E&amp;body=x%3C/b%3Ey&amp;cc=cy@example.org",
     "mailto:ann@example.org?subject=a%3C/b%3E&body=x%3C/b%3Ey&cc=cy@example.org", "ann@example.org",
     "cy@example.org", "a</b>", "x</b>y"},
    {"SlashInTheAddress", "mailto:sales/east@example.org?cc=cy@example.org",
     "mailto:sales/east@example.org?cc=cy@example.org", "sales/east@example.org", "cy@example.org", "", ""},
    {"NoAddress", "mailto:?body=only%20a%20body", "mailto:?body=only%20a%20body", "", "", "", "only a body"},
};

// Each link clicked in a program of its own: the status line shows the
// address as written, and the compose window holds To, Cc, Subject and the
// body as the link gives them; a link without an address opens the window
// too.
class MailtoLinkTest : public CommandsTest, public testing::WithParamInterface<MailtoLinkCase> {};

TEST_P(MailtoLinkTest, TheComposeWindowHoldsTheFieldsAsWritten) {
  const MailtoLinkCase& c = GetParam();
  Start();
  const std::string page =
      std::string("<html><title>Mail</title><body><a href=\"") + c.href + "\">Write</a></body></html>";
  CWebView* pView = nullptr;
  CSendMailMDIChildWnd* pCompose = ClickMailtoLink(Frame(), m_home, page.c_str(), c.to, &pView);
  ASSERT_NE(pView, nullptr);
  std::string shown;
  for (CHtmlElement* pLink : pView->links)
    if (CAnchorRecord* pAnchor = pLink->GetAnchor()) shown = pAnchor->m_strUrl.str();
  EXPECT_EQ(shown, c.shown);
  ASSERT_NE(pCompose, nullptr);
  CString cc, subject, body;
  pCompose->GetHeaderBar().m_editCc.GetWindowText(cc);
  pCompose->GetHeaderBar().m_editSubject.GetWindowText(subject);
  pCompose->GetView()->GetWindowText(body);
  EXPECT_EQ(cc, c.cc);
  EXPECT_EQ(subject, c.subject);
  EXPECT_EQ(body, c.body);
  EXPECT_TRUE(m_script->Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, MailtoLinkTest, testing::ValuesIn(kMailtoLinks),
                         [](const testing::TestParamInfo<MailtoLinkCase>& info) { return info.param.name; });

// Runs the program's own message loop, with its idle time, until done()
// or the window system's bound.
bool RunProgramLoopUntil(CWinApp& app, std::function<bool()> done) {
  static std::function<bool()> s_done;
  static DWORD s_deadline = 0;
  s_done = std::move(done);
  s_deadline = GetTickCount() + testsupport::kWindowWaitMs;
  const UINT_PTR idTimer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    if (s_done() || static_cast<LONG>(GetTickCount() - s_deadline) > 0) PostQuitMessage(0);
  });
  AfxSetIdleHandler([&app](LONG lCount) { return app.OnIdle(lCount); });
  AfxRunMessageLoop();
  AfxSetIdleHandler(nullptr);
  ::KillTimer(nullptr, idTimer);
  const bool bDone = s_done();
  s_done = nullptr;
  return bDone;
}

// The web window opened from the main window, once its page has loaded:
// the activity indicator rests, and the address box ends where the
// indicator begins, also maximized and after a resize.
TEST_F(CommandsTest, TheWebWindowsIndicatorRestsAfterTheLoadAndLeavesTheAddressBoxRoom) {
  Start();
  CWebView* pView = OpenWebWindow(Frame(), m_home, "<html><title>Rest</title><body><p>Loaded.</body></html>");
  ASSERT_NE(pView, nullptr);
  auto* pWeb = dynamic_cast<CWWWMDIChildWnd*>(pView->GetParentFrame());
  ASSERT_NE(pWeb, nullptr);
  CQVAnimationButton& indicator = pWeb->GetAnimationButton();
  auto rests = [&] { return RunProgramLoopUntil(*m_pApp, [&] { return !indicator.IsAnimating(); }); };
  EXPECT_TRUE(rests()) << "the indicator still turns after the home page";
  // A page with pictures from a server on this machine, one missing, its
  // address typed into the box; the line is up (the network library loaded
  // as the login loads it; the program's end frees it).
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  testsupport::WebSite site;
  giftest::GifSpec spec{4, 3, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(12, 1)};
  const std::string gif = giftest::WriteGif(spec);
  site.Reply("/p.html", testsupport::WebReply{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                                              "<title>Pictures</title><p><img src=\"/a.gif\"> "
                                              "<img src=\"/b.gif\"> <img src=\"/gone.gif\"> text",
                                              16, 20});
  for (const char* path : {"/a.gif", "/b.gif"})
    site.Reply(path, testsupport::WebReply{"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                                               std::to_string(gif.size()) + "\r\n\r\n" + gif,
                                           8, 20});
  site.Start();
  CUrlComboBox& address = pWeb->GetUrlBox();
  address.SetWindowText(site.Url("/p.html").c_str());
  CWnd* pEdit = address.GetWindow(GW_CHILD);
  ASSERT_NE(pEdit, nullptr);
  pEdit->SetFocus();
  AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
  bool bTurned = false;
  ASSERT_TRUE(RunProgramLoopUntil(*m_pApp, [&] {
    bTurned |= indicator.IsAnimating() != 0;
    return pView->title == "Pictures" && pView->pageComplete && site.Count("/gone.gif") == 1;
  }));
  EXPECT_TRUE(bTurned) << "the indicator turned while the page loaded";
  EXPECT_TRUE(rests()) << "the indicator still turns after the page with pictures";
  EXPECT_EQ(indicator.GetCurrentFrame(), 0) << "the resting frame";
  auto screenRect = [](CWnd& wnd) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect;
  };
  const struct {
    const char* state;
    std::function<void()> make;
  } states[] = {
      {"as opened", [] {}},
      {"maximized", [&] { pWeb->MDIMaximize(); }},
      {"restored and resized",
       [&] {
         pWeb->MDIRestore();
         pWeb->SetWindowPos(nullptr, 10, 10, 420, 300, SWP_NOZORDER | SWP_NOACTIVATE);
       }},
      {"without the toolbar", [&] { pWeb->SendMessage(WM_COMMAND, ID_WEB_TOOLBAR, 0); }},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.state);
    state.make();
    const CRect box = screenRect(pWeb->GetUrlBox());
    const CRect button = screenRect(indicator);
    CRect client;
    pWeb->GetClientRect(&client);
    pWeb->ClientToScreen(&client);
    EXPECT_GT(box.Width(), 0);
    EXPECT_GT(button.Width(), 0);
    EXPECT_EQ(button.right, client.right) << "the indicator stands in the top-right corner";
    EXPECT_LE(box.right, button.left) << "the address box runs under the indicator";
    EXPECT_LE(screenRect(pWeb->GetLocationBar()).right, button.left);
    if (pWeb->GetToolBar().IsWindowVisible()) {
      EXPECT_LE(screenRect(pWeb->GetToolBar()).right, button.left);
    }
  }
  EXPECT_FALSE(pWeb->GetToolBar().IsWindowVisible());
}

// Gives the news window a subscribed group with one stored article from
// Ann, clicked: selected and shown.
void SelectStoredArticle(CNewsMDIChildWnd* pNews) {
  auto* pDoc = dynamic_cast<CNewsDoc*>(pNews->GetActiveDocument());
  ASSERT_NE(pDoc, nullptr);
  CGroupEntry* pEntry = pDoc->AddGroup("comp.reply");
  if (!pDoc->GetGroupItem(pEntry)) pDoc->ToggleSubscription(pEntry);
  CNewsGroupItem* pItem = pDoc->GetGroupItem(pEntry);
  if (pItem->m_nGroupId == 0) pItem->m_nGroupId = pDoc->NewGroupId();
  CArticleHeaderList list;
  auto pHeader = std::make_unique<CArticleHeader>();
  pHeader->m_nArticle = 1;
  const std::string_view fields[HDR_FIELD_COUNT] = {"<1@test>", "Ann <ann@example.org>", "Question", "12", "",
                                                    ""};
  pHeader->SetFields(fields);
  list.push_back(std::move(pHeader));
  ASSERT_TRUE(pItem->WriteHeaderFile(list, pItem->m_nGroupId));
  pNews->SetCurrentGroup(pEntry);
  pDoc->ReloadGroup(pEntry);
  CArticleHeaderView* pHeaders = pNews->GetHeaderView();
  pHeaders->RebuildHeaders();
  ASSERT_TRUE(testsupport::WriteFileBytes(AfxPathJoin(g_ExeDir, "ARTICLE.TMP").str(),
                                          "Subject: Question\r\n\r\nWhy?\r\n"));
  ASSERT_TRUE(pDoc->StoreArticleBody(pEntry, 1, nullptr));
  ASSERT_TRUE(testsupport::ClickTreeRow(*pHeaders, 0));
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
    CString text;
    pNews->GetArticleView()->GetWindowText(text);
    return text.Find("Why?") >= 0;
  }));
}

// Reply by Mail from the maximized news window the same.
TEST_F(CommandsTest, ReplyByMailFromAMaximizedNewsWindowOpensAUsableComposeWindow) {
  Start();
  m_script->AnswerId(2191, IDNO);  // no group list yet: not now
  Send(ID_INTERNET_NEWS);
  auto* pNews = dynamic_cast<CNewsMDIChildWnd*>(Frame()->MDIGetActive());
  ASSERT_NE(pNews, nullptr);
  ASSERT_NO_FATAL_FAILURE(SelectStoredArticle(pNews));
  pNews->MDIMaximize();
  Send(33450);  // Reply by Mail
  ExpectUsableComposeWindow(Frame(), "ann@example.org");
  for (UINT nID : ShownIds()) EXPECT_EQ(nID, 2191u);
}

// The news window asks whether to fetch the group list as it opens; once
// the user has answered the box, the keyboard is in the window, so its keys
// work without a click.
TEST_F(CommandsTest, TheNewsWindowHasTheKeyboardOnceItsListingQuestionIsAnswered) {
  Start();
  Frame()->SetActiveWindow();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetActiveWindow() == Frame(); }));
  m_script->AnswerIdOnScreen(2191, IDNO);
  Send(ID_INTERNET_NEWS);
  CNewsMDIChildWnd* pNews = nullptr;
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
    pNews = dynamic_cast<CNewsMDIChildWnd*>(Frame()->MDIGetActive());
    return pNews && Shown(pNews) && m_script->PendingAnswers() == 0;
  }));
  HWND hFocus = nullptr;
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
    hFocus = ::GetFocus();
    CView* pView = pNews->GetActiveView();
    return CWnd::GetActiveWindow() == Frame() && Frame()->MDIGetActive() == pNews && pView &&
           (hFocus == pView->m_hWnd || ::IsChild(pView->m_hWnd, hFocus));
  })) << (hFocus == nullptr ? "no window has the keyboard" : "the keyboard is elsewhere");
  ASSERT_NE(hFocus, nullptr);
  ASSERT_TRUE(AfxSimulateKey(hFocus, 'N', MK_CONTROL, ""));
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return Documents(m_pApp->m_pPostNewsTemplate) == 1; }));
  EXPECT_EQ(ShownIds(), std::vector<UINT>{2191});
  EXPECT_TRUE(m_script->Shown()[0].bOnScreen);
}

TEST(ProviderPagesTest, PageByCountryAndKey) {
  testsupport::TempDir dir;
  const std::string file = dir.File("vizevoro.ved");
  struct Row {
    const char* country;  // null: no provider file at all
    const char* motd;     // the country's motd key, null when missing
    const char* userinfo;
    UINT nCommand;
    std::string expected;
  };
  const Row rows[] = {
      {nullptr, nullptr, nullptr, ID_MESSAGE_OF_THE_DAY, kDefaultMotdPage},
      {nullptr, nullptr, nullptr, ID_SESSION_SUMMARY, kDefaultUserInfoPage},
      {"uk", nullptr, nullptr, ID_MESSAGE_OF_THE_DAY, kDefaultMotdPageUk},
      {"uk", "", nullptr, ID_MESSAGE_OF_THE_DAY, kDefaultMotdPageUk},
      {"uk", "http://motd.example/uk", nullptr, ID_MESSAGE_OF_THE_DAY, "http://motd.example/uk"},
      {"de", "http://motd.example/de", nullptr, ID_MESSAGE_OF_THE_DAY, "http://motd.example/de"},
      {"de", nullptr, nullptr, ID_MESSAGE_OF_THE_DAY, kDefaultMotdPage},
      {"uk", nullptr, "http://acct.example/", ID_SESSION_SUMMARY, "http://acct.example/"},
      {"uk", nullptr, "http://acct.example/", ID_ACCOUNT_INFORMATION, "http://acct.example/"},
      {"us", "http://motd.example/", nullptr, ID_INTERNET_WEB, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.country ? row.country : "(no file)") + " " + std::to_string(row.nCommand));
    std::filesystem::remove(file);
    if (row.country) {
      WritePrivateProfileString("Location", "Country", row.country, file.c_str());
      WritePrivateProfileString(row.country, "motd", row.motd, file.c_str());
      WritePrivateProfileString(row.country, "userinfo", row.userinfo, file.c_str());
    }
    EXPECT_EQ(GetProviderPageUrl(row.nCommand, file.c_str()).str(), row.expected);
  }
}

TEST_F(CommandsTest, ProviderPagesOpenInTheChosenBrowser) {
  Start();
  std::string provider = g_ExeDir.str() + g_ProviderFileName.str();
  WritePrivateProfileString("Location", "Country", "uk", provider.c_str());
  WritePrivateProfileString("uk", "userinfo", "http://acct.example/me", provider.c_str());
  WritePrivateProfileString("uk", "motd", nullptr, provider.c_str());
  Send(ID_MESSAGE_OF_THE_DAY);
  Send(ID_SESSION_SUMMARY);
  Send(ID_ACCOUNT_INFORMATION);
  EXPECT_EQ(m_webWindowUrls, (std::vector<std::string>{kDefaultMotdPageUk, "http://acct.example/me",
                                                       "http://acct.example/me"}));

  // Internet Explorer chosen and started.
  UseFakePrograms();
  AddProgram("browser");
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kInternetExplorerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &hKey, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("browser"), 8);
  RegCloseKey(hKey);
  WritePrivateProfileString("Toolbar", "IE", "1", g_ProfileFile);
  std::string record = NextRecord();
  Send(ID_SESSION_SUMMARY);
  EXPECT_EQ(Started(record), (std::vector<std::string>{"browser", "http://acct.example/me"}));
  EXPECT_EQ(m_webWindowUrls.size(), 3u);
  EXPECT_TRUE(m_script->Shown().empty());
}

TEST_F(CommandsTest, MinimizeAllIsGreyedWhenNothingIsLeftToMinimize) {
  Start();
  EXPECT_FALSE(Update(ID_WINDOW_MINIMIZE_ALL).enabled);
  Send(ID_INTERNET_TELNET);
  Send(ID_INTERNET_TELNET);
  Send(ID_INTERNET_WEB);
  EXPECT_TRUE(Update(ID_WINDOW_MINIMIZE_ALL).enabled);
  Send(ID_WINDOW_MINIMIZE_ALL);
  CWnd* pClient = CWnd::FromHandle(Frame()->m_hWndMDIClient);
  int nChildren = 0;
  for (CWnd* p = pClient->GetWindow(GW_CHILD); p; p = p->GetNextWindow(GW_HWNDNEXT)) {
    ++nChildren;
    EXPECT_TRUE(p->IsIconic());
  }
  EXPECT_EQ(nChildren, 3);
  EXPECT_FALSE(Update(ID_WINDOW_MINIMIZE_ALL).enabled);
}

TEST_F(CommandsTest, FileOpenSendsEachKindToItsOpener) {
  Start();
  UseFakePrograms();
  AddProgram("paplay");
  auto file = [this](const std::string& name, const std::string& bytes) {
    std::string path = m_dir.File(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    return path;
  };
  const std::string text = file("notes.txt", "some notes\r\n");
  const std::string page = file("page one.htm", "<html></html>");
  const std::string sound = file("chime.wav", "RIFF");
  const std::string picture = testsupport::FixturePath("controls/9320.bmp");
  const std::string unknown = file("data.zzq", "?");

  // Text goes to the text window; the filter chosen is kept.
  CFileDialog::SetTestAnswer(IDOK, {CString(text.c_str())}, 1);
  Send(ID_FILE_OPEN);
  EXPECT_EQ(m_textWindows, std::vector<std::string>{text});
  // A page to the program's own web window (no outside browser chosen).
  CFileDialog::SetTestAnswer(IDOK, {CString(page.c_str())}, 4);
  Send(ID_FILE_OPEN);
  EXPECT_EQ(m_webWindowUrls, std::vector<std::string>{"file://localhost" + m_dir.Path() + "/page%20one.htm"});
  EXPECT_EQ(m_pApp->m_nOpenFilterIndex, 4);
  // A sound to the player.
  std::string record = NextRecord();
  CFileDialog::SetTestAnswer(IDOK, {CString(sound.c_str())}, 3);
  Send(ID_FILE_OPEN);
  EXPECT_EQ(Started(record), (std::vector<std::string>{"paplay", sound}));
  // A picture to the viewer.
  CFileDialog::SetTestAnswer(IDOK, {CString(picture.c_str())}, 2);
  Send(ID_FILE_OPEN);
  CGraphicViewerDlg* pViewer = nullptr;
  EXPECT_TRUE(testsupport::PumpUntilWindow(
      [&] { return (pViewer = dynamic_cast<CGraphicViewerDlg*>(CWnd::GetActiveWindow())) != nullptr; }));
  if (pViewer) pViewer->DestroyWindow();
  EXPECT_TRUE(m_script->Shown().empty());
  // No kind: said so, and not remembered.
  testsupport::DialogScript dialogs;
  dialogs.When("Association", [](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
  CFileDialog::SetTestAnswer(IDOK, {CString(unknown.c_str())}, 4);
  Send(ID_FILE_OPEN);
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(ShownIds(), std::vector<UINT>{2052});
  // Cancel: nothing.
  CFileDialog::SetTestAnswer(IDCANCEL);
  Send(ID_FILE_OPEN);
  EXPECT_EQ(m_pApp->m_nOpenFilterIndex, 4);

  // The recent files: the latest first, four at most.
  CRecentFileList& recent = *m_pApp->m_pRecentFileList;
  ASSERT_EQ(recent.GetSize(), 4);
  EXPECT_STREQ(recent[0], picture.c_str());
  EXPECT_STREQ(recent[3], text.c_str());
  EXPECT_EQ(m_textWindows.size(), 1u);
  // Opening one of them goes the same way.
  Send(ID_FILE_MRU_FILE1 + 3);
  EXPECT_EQ(m_textWindows, (std::vector<std::string>{text, text}));
}

TEST_F(CommandsTest, RecentFileOfNoKindIsDroppedFromTheList) {
  Start();
  UseFakePrograms();
  const std::string unknown = m_dir.File("data.zzq");
  ASSERT_TRUE(testsupport::WriteFileBytes(unknown, "?"));
  m_pApp->AddToRecentFileList(unknown.c_str());
  ASSERT_EQ(m_pApp->m_pRecentFileList->GetSize(), 1);
  testsupport::DialogScript dialogs;
  dialogs.When("Association", [](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
  Send(ID_FILE_MRU_FILE1);
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(ShownIds(), std::vector<UINT>{2052});
  EXPECT_EQ(m_pApp->m_pRecentFileList->GetSize(), 0);
  // A file of a known kind is opened and stays.
  const std::string text = m_dir.File("notes.txt");
  ASSERT_TRUE(testsupport::WriteFileBytes(text, "notes"));
  EXPECT_NE(m_pApp->OpenDocumentFile(text.c_str()), nullptr);
  EXPECT_EQ(m_textWindows, std::vector<std::string>{text});
}

TEST_F(CommandsTest, SettingsSheetsAndTheAboutBox) {
  Start();
  // Each settings sheet opens modal with its caption; cancelled, it changes
  // nothing.
  std::string before = testsupport::ReadFileBytes(g_ProfileFile.str());
  CString commTitle, assocTitle;
  WhenDialogShows<CLoginSettings>([&](CLoginSettings& sheet) {
    sheet.GetWindowText(commTitle);
    sheet.EndDialog(IDCANCEL);
  });
  Send(ID_COMMUNICATION_SETTINGS);
  WhenDialogShows<CSettingsGeneric>([&](CSettingsGeneric& sheet) {
    sheet.GetWindowText(assocTitle);
    sheet.EndDialog(IDCANCEL);
  });
  Send(ID_APPLICATION_ASSOCIATION);
  EXPECT_STREQ(commTitle, "Communication Settings");
  EXPECT_STREQ(assocTitle, "Application Association");
  EXPECT_EQ(testsupport::ReadFileBytes(g_ProfileFile.str()), before);

  ASSERT_TRUE(testsupport::WriteFileBytes(g_DataDir.str() + "prodinfo.txt", "Wendaro 4.0\r\nDialer 2.1\r\n"));
  std::map<int, CString> texts;
  CString title, infoTitle, info;
  WhenDialogShows<CAboutDlg>([&](CAboutDlg& about) {
    about.GetWindowText(title);
    for (int id : {IDC_ABOUT_VERSION, IDC_ABOUT_BUILD, IDC_ABOUT_PRODUCT})
      about.GetDlgItemText(id, texts[id]);
    WhenDialogShows<CProductInfoDlg>([&](CProductInfoDlg& dlg) {
      dlg.GetWindowText(infoTitle);
      dlg.GetDlgItemText(IDC_PRODUCT_INFO_TEXT, info);
      dlg.EndDialog(IDOK);
      about.PostMessage(WM_COMMAND, IDOK, 0);
    });
    about.GetDlgItem(IDC_ABOUT_PRODINFO)->SendMessage(BM_CLICK);
  });
  Send(ID_APP_ABOUT);
  EXPECT_STREQ(title, "About Wendaro");
  EXPECT_STREQ(texts[IDC_ABOUT_VERSION], "4.00");
  EXPECT_STREQ(texts[IDC_ABOUT_BUILD], "103");
  EXPECT_STREQ(texts[IDC_ABOUT_PRODUCT], "Wendaro for Linux");
  EXPECT_STREQ(infoTitle, "Installed Products Information");
  EXPECT_STREQ(info, "Wendaro 4.0\r\nDialer 2.1\r\n");
  EXPECT_TRUE(m_script->Shown().empty());
}

TEST(ProductInfoTest, MissingOrEmptyFileShowsNothing) {
  testsupport::TempDir dir;
  EXPECT_STREQ(CProductInfoDlg::ReadProductInfo(dir.File("absent.txt").c_str()), "");
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("empty.txt"), ""));
  EXPECT_STREQ(CProductInfoDlg::ReadProductInfo(dir.File("empty.txt").c_str()), "");
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("nul.txt"), std::string("before\0after", 12)));
  EXPECT_STREQ(CProductInfoDlg::ReadProductInfo(dir.File("nul.txt").c_str()), "before");
}

// Every item of every menu runs something: the main frame turns the greying
// of items without a handler off, so an item without one would look live
// and do nothing.
void ExpectHandlers(CFrameWnd* pFrame, HMENU hMenu, const std::string& where) {
  for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
    if (HMENU hSub = GetSubMenu(hMenu, i)) {
      ExpectHandlers(pFrame, hSub, where);
      continue;
    }
    UINT nID = GetMenuItemID(hMenu, i);
    if (nID == 0 || nID == static_cast<UINT>(-1)) continue;
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(pFrame->OnCmdMsg(nID, CN_COMMAND, nullptr, &info)) << where << ": command " << nID;
  }
}

// A list of one channel collected by the running session, in its window.
CDocument* OpenIrcList() {
  CIRCDoc* pSession = GetIrcSession();
  if (!pSession) return nullptr;
  pSession->OpenListDialog(1);
  for (const char* line : {"#menu 1 a channel", "End of /LIST"})
    if (pSession->m_pListDlg)
      pSession->m_pListDlg->SendMessage(WM_IRC_LIST_LINE, 0, reinterpret_cast<LPARAM>(line));
  POSITION pos = GetSuiteApp()->m_pIrcListTemplate->GetFirstDocPosition();
  return pos ? GetSuiteApp()->m_pIrcListTemplate->GetNextDoc(pos) : nullptr;
}

TEST_F(CommandsTest, EveryMenuItemHasAHandler) {
  Start();
  ASSERT_NE(Frame()->m_hMenuDefault, nullptr);
  ExpectHandlers(Frame(), Frame()->m_hMenuDefault, "main menu");
  // Each service window with a menu of its own, while it is active.
  for (POSITION pos = m_pApp->GetFirstDocTemplatePosition(); pos;) {
    auto* pTemplate = static_cast<CMultiDocTemplate*>(m_pApp->GetNextDocTemplate(pos));
    if (!pTemplate->m_hMenuShared || pTemplate->m_hMenuShared == Frame()->m_hMenuDefault) continue;
    // A channel window opens for a session: the server window's, opened
    // before it.
    CIrcWindowToOpen channel;
    channel.nSlot = 1;
    channel.strName = channel.strTitle = "#menu";
    channel.nKind = IRC_WINDOW_CHANNEL;
    channel.pSession = GetIrcSession();
    if (pTemplate == m_pApp->m_pIrcChanTemplate) SetIrcWindowBeingOpened(&channel);
    // A list window opens when the session's list has ended.
    CDocument* pDoc =
        pTemplate == m_pApp->m_pIrcListTemplate ? OpenIrcList() : pTemplate->OpenDocumentFile(nullptr);
    SetIrcWindowBeingOpened(nullptr);
    ASSERT_NE(pDoc, nullptr) << pTemplate->m_nIDResource;
    ExpectHandlers(Frame(), pTemplate->m_hMenuShared, "menu " + std::to_string(pTemplate->m_nIDResource));
  }
}

// Help pages.

TEST(HelpPagesTest, EveryPageAndLinkIsInstalled) {
  // The build reads the source tree's pages.
  ASSERT_FALSE(AfxGetHelpDir().IsEmpty());
  std::vector<std::string> pages = {kHelpIndexPage, kHelpUsingPage};
  for (UINT nID : {0u, 3u, 4u, 6u, 7u, 9u, 11u, 17u, 18u, 128u, 263u})
    pages.push_back(HelpPageForTemplate(nID));
  for (const std::string& page : pages) EXPECT_FALSE(GetHelpPagePath(page.c_str()).IsEmpty()) << page;
  EXPECT_STREQ(HelpPageForTemplate(4), "telnet.html");
  EXPECT_STREQ(HelpPageForTemplate(0), kHelpIndexPage);
  // The links between the pages lead somewhere.
  const std::regex link("href=\"([^\"#]+)\"");
  for (const auto& entry : std::filesystem::directory_iterator(AfxGetHelpDir().str())) {
    std::string html = testsupport::ReadFileBytes(entry.path().string());
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it)
      EXPECT_FALSE(GetHelpPagePath((*it)[1].str().c_str()).IsEmpty())
          << entry.path().filename() << " links to " << (*it)[1];
  }
}

TEST_F(CommandsTest, HelpOpensTheWindowsPageInTheUsersBrowser) {
  Start();
  UseFakePrograms();
  AddProgram("browser");
  setenv("BROWSER", "browser", 1);
  const std::string base = "file://localhost" + AfxGetHelpDir().str();
  struct Row {
    UINT nID;
    std::string page;
  };
  const Row rows[] = {
      {ID_HELP_INDEX, "index.html"},
      {ID_DEFAULT_HELP, "index.html"},
      {ID_HELP_USING, "using.html"},
      {ID_HELP, "index.html"},  // no service window
  };
  for (const Row& row : rows) {
    std::string record = NextRecord();
    Send(row.nID);
    EXPECT_EQ(Started(record), (std::vector<std::string>{"browser", base + row.page})) << row.nID;
  }
  // F1 and Shift+F1 in a service window: its page.
  Send(ID_INTERNET_TELNET);
  for (UINT nID : {ID_HELP, ID_CONTEXT_HELP}) {
    std::string record = NextRecord();
    Send(nID);
    EXPECT_EQ(Started(record), (std::vector<std::string>{"browser", base + "telnet.html"})) << nID;
  }
  EXPECT_TRUE(m_webWindowUrls.empty());
  EXPECT_TRUE(m_script->Shown().empty());
}

TEST_F(CommandsTest, HelpSaysWhenItCannotBeShown) {
  Start();
  UseFakePrograms();
  // No browser on the desktop: the program's own web window.
  Send(ID_HELP_INDEX);
  EXPECT_EQ(m_webWindowUrls,
            std::vector<std::string>{"file://localhost" + AfxGetHelpDir().str() + "index.html"});
  // Nor a web window: where the pages are.
  ShellServices().openUrlInWebWindow = [](const CString&, BOOL) { return FALSE; };
  Send(ID_HELP_INDEX);
  ASSERT_EQ(ShownIds(), std::vector<UINT>{IDS_HELP_NO_BROWSER});
  EXPECT_NE(m_script->Shown()[0].strText.Find(AfxGetHelpDir()), -1);
  // No pages installed.
  AfxSetHelpDir(m_dir.Path().c_str());
  Send(ID_HELP_USING);
  EXPECT_EQ(ShownIds(), (std::vector<UINT>{IDS_HELP_NO_BROWSER, IDS_NO_HELP_INSTALLED}));
  EXPECT_STREQ(m_script->Shown()[1].strText, "The help pages of Wendaro are not installed.");
}

}  // namespace

namespace {

// File > Exit while a file the web window asked for still arrives: its
// download window goes with the program, the unfinished file with it.
TEST_F(CommandsTest, ExitEndsADownloadStillUnderWay) {
  Start();
  testsupport::WebSite site;
  const std::string body(400000, 'x');
  site.Reply("/big.bin", testsupport::WebReply{"HTTP/1.0 200 OK\r\nContent-Type: application/x-big\r\n"
                                               "Content-Length: 400000\r\n\r\n" +
                                                   body,
                                               4096, 100});
  site.Start();
  g_WebSettings.m_helpers.SetAssociation("application/x-big", HELPER_SAVE_TO_DISK, "big", "");
  const std::string target = m_home.File("big.bin");
  CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
  CWebView* pView = OpenWebWindow(Frame(), m_home, "<html><body>Start</body></html>");
  ASSERT_NE(pView, nullptr);
  // The line is up (the program's end frees the network library).
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  m_pApp->SetDialer(std::make_unique<CDialer>(Frame()));
  ASSERT_TRUE(pView->NavigateTo(site.Url("/big.bin").c_str()));
  ASSERT_TRUE(testsupport::PumpUntilWindow([] { return !CSaveFileDlg::GetOpenWindows().empty(); }));
  // The main window closes once its children are gone, from the idle time.
  Frame()->SendMessage(WM_CLOSE);
  EXPECT_TRUE(RunProgramLoopUntil(*m_pApp, [] { return CSaveFileDlg::GetOpenWindows().empty(); }));
  EXPECT_FALSE(std::filesystem::exists(target));
  g_WebSettings.m_helpers.Remove("application/x-big");
}

// File > Exit with a posting not sent: the posting's question comes before
// any window closes, so No keeps the whole session and Yes closes it all.
TEST_F(CommandsTest, ExitAsksAnUnsentPostingBeforeAnyWindowCloses) {
  Start();
  m_script->AnswerId(2191, IDNO);  // no group list yet: not now
  Send(ID_INTERNET_NEWS);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Documents(m_pApp->m_pNewsTemplate) == 1; }, 10000));
  ASSERT_NE(m_pApp->m_pPostNewsTemplate->OpenDocumentFile(nullptr), nullptr);
  AfxPumpWaitingMessages();  // what the opening queued
  auto asked = [&] {
    int n = 0;
    for (UINT id : ShownIds()) n += id == 2175;
    return n;
  };
  m_script->AnswerId(2175, IDNO);
  Frame()->SendMessage(WM_CLOSE);
  testsupport::PumpUntil([&] { return asked() > 0; });
  testsupport::PumpFor(300);  // no window closes within it
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(Documents(m_pApp->m_pNewsTemplate), 1) << "the news window stays";
  EXPECT_EQ(Documents(m_pApp->m_pPostNewsTemplate), 1);
  EXPECT_FALSE(m_pApp->m_bExitPending);

  m_script->AnswerId(2175, IDYES);
  Frame()->SendMessage(WM_CLOSE);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return Documents(m_pApp->m_pNewsTemplate) + Documents(m_pApp->m_pPostNewsTemplate) == 0; },
      10000));
  EXPECT_EQ(asked(), 2) << "asked once each time";
}

// What the user copied elsewhere, on the clipboard.
bool CopyToClipboard(const char* pszText) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t n = std::strlen(pszText) + 1;
  HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, n);
  if (void* p = GlobalLock(hMem)) {
    std::memcpy(p, pszText, n);
    GlobalUnlock(hMem);
  }
  const bool bSet = SetClipboardData(CF_TEXT, hMem) != nullptr;
  CloseClipboard();
  return bSet;
}

// Acts on the next dialog whose title holds the text, once it is up.
void WhenDialogTitled(const char* pszTitle, std::function<void(CDialog&)> action) {
  UINT_PTR nID = SetTimer(nullptr, 0, 10, DialogTimer);
  std::string title = pszTitle;
  g_waits[nID] = DialogWait{[title] {
                              CDialog* pDlg = ActiveDialog<CDialog>();
                              CString text;
                              if (pDlg) pDlg->GetWindowText(text);
                              return pDlg && text.str().find(title) != std::string::npos;
                            },
                            [action] { action(*ActiveDialog<CDialog>()); }};
}

// The window behind a dialog: the active one, with half a line typed into
// its edit view and selected there, as when the user stops to open the
// dialog; the view, or null.
CWnd* TypeHalfALineBehind(CMDIChildWnd* pChild, CWnd* pView) {
  if (!pChild || !pView) return nullptr;
  // The user comes back to the main window (away from a modeless dialog)
  // and clicks into the window's text.
  CWnd* pMain = AfxGetMainWnd();
  pMain->SetActiveWindow();
  pChild->MDIActivate();
  if (!testsupport::PumpUntilWindow([&] { return CWnd::GetActiveWindow() == pMain; }) ||
      !testsupport::ClickInto(*pView) ||
      !testsupport::PumpUntilWindow([&] { return ::GetFocus() == pView->m_hWnd; }))
    return nullptr;
  pView->SetWindowText("");
  if (!testsupport::TypeText("half") || !testsupport::PressKeys("Shift+Home")) return nullptr;
  return pView;
}

// The edit keys typed into a dialog's field act there, as the toolkit
// delivers them: none reaches the window behind, whose view keeps its half
// line (a paste landed there, in clear text, the next line sent with it), and
// Ctrl+F6 leaves its window the active one. A password field is never cut.
TEST_F(CommandsTest, EditKeysInADialogActInItsFieldNotInTheWindowBehind) {
  Start();
  // A server of this machine to register on (the chat commands need it).
  auto gate = std::make_shared<testsupport::ScriptGate>();
  testsupport::ScriptedServer server;
  server.ExpectPrefix("NICK jdoe")
      .ExpectPrefix("USER ")
      .SendLine(":irc.test 001 jdoe :Welcome to the test network")
      .SendLine(":irc.test 002 jdoe :Your host is irc.test, running version ngircd-26.1")
      .WaitGate(gate);
  server.Start();
  ASSERT_NO_FATAL_FAILURE(OfferIrcServer(server.Port()));
  Send(ID_INTERNET_IRC);
  CIRCDoc* pIrc = GetIrcSession();
  ASSERT_NE(pIrc, nullptr);
  CIrcMainWnd* pServer = pIrc->GetServerFrame();
  ASSERT_NE(pServer, nullptr);
  auto behindIrc = [&] { return TypeHalfALineBehind(pServer, pServer->GetInputView()); };
  auto behindCompose = [&]() -> CWnd* {
    WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
    if (Documents(m_pApp->m_pSendMailTemplate) == 0) {
      Send(ID_INTERNET_EMAIL);
      Frame()->MDIGetActive()->SendMessage(WM_COMMAND, ID_MAIL_COMPOSE);
    }
    POSITION pos = m_pApp->m_pSendMailTemplate->GetFirstDocPosition();
    CDocument* pDoc = pos ? m_pApp->m_pSendMailTemplate->GetNextDoc(pos) : nullptr;
    POSITION posView = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
    auto* pCompose =
        posView ? dynamic_cast<CSendMailMDIChildWnd*>(pDoc->GetNextView(posView)->GetParentFrame()) : nullptr;
    return TypeHalfALineBehind(pCompose, pCompose ? static_cast<CWnd*>(pCompose->GetView()) : nullptr);
  };
  using Typing = std::function<void(CDialog&)>;
  // A modal dialog: its command runs it, the typing comes from its loop and
  // Cancel ends it.
  auto modal = [](const char* pszTitle, std::function<void()> open) {
    return [pszTitle, open](const Typing& type) {
      WhenDialogTitled(pszTitle, [type](CDialog& dlg) {
        type(dlg);
        dlg.EndDialog(IDCANCEL);
      });
      open();
    };
  };
  struct Row {
    const char* dialog;
    std::function<CWnd*()> behind;           // the window behind's edit view
    std::function<void(const Typing&)> run;  // brings the dialog up and types into it
    int nField;
    bool bPassword;
  };
  const Row rows[] = {
      {"IRC Connection (modeless)", behindIrc,
       [&](const Typing& type) {
         // The user clicks back into the dialog, types, puts the nickname
         // back and connects; the Join a Channel dialog offered is declined.
         CDialog* pDlg = pServer->GetConnectDlg();
         ASSERT_NE(pDlg, nullptr);
         pDlg->SetActiveWindow();
         ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetActiveWindow() == pDlg; }));
         type(*pDlg);
         pDlg->SetDlgItemText(IDC_IRC_NICK, "jdoe");
         WhenDialogShows<CJoinChannelDlg>([](CJoinChannelDlg& dlg) { dlg.EndDialog(IDCANCEL); });
         pDlg->SendMessage(WM_COMMAND, IDOK);
         ASSERT_TRUE(testsupport::PumpUntil([&] {
           return pIrc->IsRegistered() && !pServer->GetConnectDlg() && g_waits.empty();
         })) << server.Report();
       },
       IDC_IRC_NICK, false},
      {"Join a Channel", behindIrc,
       modal("Join a Channel", [&] { pServer->SendMessage(WM_COMMAND, ID_IRC_JOIN); }), IDC_IRC_JOIN_CHANNEL,
       false},
      {"Private Conversation", behindIrc,
       modal("Private Conversation", [&] { pServer->SendMessage(WM_COMMAND, ID_IRC_QUERY); }),
       IDC_IRC_COMMAND_NICK, false},
      {"Open Mailbox", behindIrc,
       modal("Open Mailbox",
             [&] {
               // The mailbox has its login and password, so the
               // choice comes at once.
               WritePrivateProfileString("Mail", "LoginName", "owner", g_ProfileFile);
               WritePrivateProfileString("Mail", "PWD", ScramblePassword(CString("secret")), g_ProfileFile);
               WritePrivateProfileString("ZO3Duvod", "Verify", "1", g_ProfileFile);
               Send(ID_INTERNET_EMAIL);
             }),
       IDC_OPEN_MAILBOX_PASSWORD, true},
      {"Address Entry", behindCompose,
       modal("Address Entry",
             [&] {
               // The address book's Add, over the compose window.
               WhenDialogShows<CAddrBookDlg>([](CAddrBookDlg& book) {
                 book.SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
                 book.EndDialog(IDCANCEL);
               });
               Frame()->MDIGetActive()->SendMessage(WM_COMMAND, ID_SEND_ADDRESS_BOOK);
             }),
       1015, false},
  };
  struct Step {
    const char* keys;
    const char* field;          // the field's text after the key
    const char* passwordField;  // the same in a password field
  };
  // The toolkit's undo never brings a password back.
  const Step steps[] = {
      {"Ctrl+V", "pw", "pw"}, {"Shift+Ins", "pwpw", "pwpw"}, {"Shift+Home", "pwpw", "pwpw"},
      {"Ctrl+X", "", ""},     {"Ctrl+Z", "pwpw", ""},        {"Ctrl+F6", "pwpw", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dialog);
    CWnd* pBehind = row.behind();
    ASSERT_NE(pBehind, nullptr);
    CMDIChildWnd* pActive = Frame()->MDIGetActive();
    ASSERT_TRUE(CopyToClipboard("pw"));
    bool bShown = false;
    row.run([&](CDialog& dlg) {
      bShown = true;
      CWnd* pField = dlg.GetDlgItem(row.nField);
      ASSERT_NE(pField, nullptr);
      pField->SetFocus();
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pField->m_hWnd; }));
      pField->SetWindowText("");
      for (const Step& step : steps) {
        ASSERT_TRUE(testsupport::PressKeys(step.keys)) << step.keys;
        CString field, behind;
        pField->GetWindowText(field);
        pBehind->GetWindowText(behind);
        EXPECT_EQ(field.str(), row.bPassword ? step.passwordField : step.field) << "after " << step.keys;
        EXPECT_EQ(behind.str(), "half") << "after " << step.keys;
        EXPECT_EQ(Frame()->MDIGetActive(), pActive) << "after " << step.keys;
      }
    });
    EXPECT_TRUE(bShown);
    for (auto& wait : g_waits) KillTimer(nullptr, wait.first);
    g_waits.clear();
  }
  EXPECT_TRUE(m_script->Shown().empty()) << m_script->LastText();
  gate->Open();
}

// Whether the child is the active one, maximized and filling the MDI
// client.
testing::AssertionResult ActiveAndMaximized(CMainFrame* pFrame, CMDIChildWnd* pChild) {
  BOOL bMaximized = FALSE;
  if (pFrame->MDIGetActive(&bMaximized) != pChild)
    return testing::AssertionFailure() << "not the active window";
  if (!bMaximized || !pChild->IsZoomed()) return testing::AssertionFailure() << "not maximized";
  CRect client, rect;
  ::GetClientRect(pFrame->m_hWndMDIClient, &client);
  pChild->GetWindowRect(&rect);
  ::ScreenToClient(pFrame->m_hWndMDIClient, reinterpret_cast<POINT*>(&rect.left));
  ::ScreenToClient(pFrame->m_hWndMDIClient, reinterpret_cast<POINT*>(&rect.right));
  if (rect != client)
    return testing::AssertionFailure()
           << "at " << rect.left << "," << rect.top << " " << rect.Width() << "x" << rect.Height()
           << " in a client of " << client.Width() << "x" << client.Height();
  return testing::AssertionSuccess();
}

// The same, waited for with the window system's bound.
testing::AssertionResult BecomesActiveAndMaximized(CMainFrame* pFrame, CMDIChildWnd* pChild) {
  testsupport::PumpUntilWindow([&] { return bool(ActiveAndMaximized(pFrame, pChild)); });
  return ActiveAndMaximized(pFrame, pChild);
}

// A maximized layout stays maximized: E-Mail brings the mail window forward,
// Compose brings the open compose window forward, and View > Large Buttons,
// on and off, resizes the maximized window with the main window's client.
TEST_F(CommandsTest, AMaximizedLayoutStaysMaximized) {
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  m_script->AnswerId(2191, IDNO);  // no group list yet: not now
  Send(ID_INTERNET_EMAIL);
  CMDIChildWnd* pMail = Frame()->MDIGetActive();
  Send(ID_INTERNET_NEWS);
  CMDIChildWnd* pNews = Frame()->MDIGetActive();
  ASSERT_NE(pNews, pMail);
  pNews->MDIMaximize();
  ASSERT_TRUE(ActiveAndMaximized(Frame(), pNews));

  Send(ID_INTERNET_EMAIL);
  EXPECT_TRUE(ActiveAndMaximized(Frame(), pMail));

  pMail->SendMessage(WM_COMMAND, ID_MAIL_COMPOSE);
  CMDIChildWnd* pCompose = nullptr;
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
    pCompose = dynamic_cast<CSendMailMDIChildWnd*>(Frame()->MDIGetActive());
    return pCompose != nullptr;
  }));
  pMail->MDIActivate();
  ASSERT_TRUE(ActiveAndMaximized(Frame(), pMail));
  pMail->SendMessage(WM_COMMAND, ID_MAIL_COMPOSE);
  EXPECT_TRUE(ActiveAndMaximized(Frame(), pCompose));

  for (CMDIChildWnd* pChild : {pCompose, pMail, pNews}) {
    pChild->MDIActivate();
    for (const char* size : {"large", "small"}) {
      SCOPED_TRACE(size);
      CRect before;
      ::GetClientRect(Frame()->m_hWndMDIClient, &before);
      Send(ID_VIEW_LARGE_BUTTONS);
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
        CRect now;
        ::GetClientRect(Frame()->m_hWndMDIClient, &now);
        return now.Height() != before.Height();
      }));
      EXPECT_TRUE(BecomesActiveAndMaximized(Frame(), pChild));
    }
  }
}

// Mail and News maximized, Mail minimized by its minimize box or by
// Minimize All: a maximized layout stays so (News, or nothing, in Mail's
// place), and Mail comes back as it was minimized, maximized, by E-Mail or
// by its icon's Restore box.
TEST_F(CommandsTest, AMinimizedWindowOfAMaximizedLayoutComesBackMaximized) {
  Start();
  CMDIChildWnd* pMail = nullptr;
  CMDIChildWnd* pNews = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenMailAndNews(&pMail, &pNews));
  const struct {
    const char* how;
    bool bBox;   // its minimize box; else Window > Minimize All
    bool bIcon;  // back by its icon's Restore box; else E-Mail
  } rows[] = {{"its minimize box, E-Mail", true, false},
              {"Minimize All, E-Mail", false, false},
              {"Minimize All, its icon's Restore box", false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    // Both shown, maximized, Mail the active one.
    for (CMDIChildWnd* pChild : {pNews, pMail})
      if (pChild->IsIconic()) pChild->ShowWindow(SW_RESTORE);
    pNews->MDIActivate();
    pNews->MDIMaximize();
    Send(ID_INTERNET_EMAIL);
    ASSERT_TRUE(ActiveAndMaximized(Frame(), pMail));
    if (row.bBox) {
      ASSERT_TRUE(testsupport::ClickCaptionBox(*pMail, testsupport::CaptionBox::Minimize));
      EXPECT_TRUE(BecomesActiveAndMaximized(Frame(), pNews));
    } else {
      Send(ID_WINDOW_MINIMIZE_ALL);
    }
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pMail->IsIconic() != FALSE; }));
    if (row.bIcon)
      ASSERT_TRUE(testsupport::ClickCaptionBox(*pMail, testsupport::CaptionBox::Restore));
    else
      Send(ID_INTERNET_EMAIL);
    EXPECT_TRUE(BecomesActiveAndMaximized(Frame(), pMail));
  }
}

// Mail and News maximized, Mail the active one, Window > Minimize All, then
// each icon's Restore box in turn: every window of the maximized layout
// comes back maximized, not only the one that was active.
TEST_F(CommandsTest, AfterMinimizeAllEachIconsRestoreBringsItsWindowBackMaximized) {
  Start();
  CMDIChildWnd* pMail = nullptr;
  CMDIChildWnd* pNews = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenMailAndNews(&pMail, &pNews));
  const struct {
    const char* order;
    CMDIChildWnd* first;
    CMDIChildWnd* second;
  } rows[] = {{"News, then Mail", pNews, pMail}, {"Mail, then News", pMail, pNews}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.order);
    for (CMDIChildWnd* pChild : {pNews, pMail})
      if (pChild->IsIconic()) pChild->ShowWindow(SW_RESTORE);
    pNews->MDIActivate();
    pNews->MDIMaximize();
    Send(ID_INTERNET_EMAIL);
    ASSERT_TRUE(ActiveAndMaximized(Frame(), pMail));
    Send(ID_WINDOW_MINIMIZE_ALL);
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pMail->IsIconic() && pNews->IsIconic(); }));
    for (CMDIChildWnd* pChild : {row.first, row.second}) {
      ASSERT_TRUE(testsupport::ClickCaptionBox(*pChild, testsupport::CaptionBox::Restore));
      EXPECT_TRUE(BecomesActiveAndMaximized(Frame(), pChild));
    }
  }
}

// The Window menu's item of a child, chosen as the user chooses it: the
// menu is opened (which lists the children) and the item bearing the
// child's title is clicked.
bool ChooseInWindowMenu(CMainFrame* pFrame, CWnd* pChild) {
  HMENU hWindow = pFrame->GetWindowMenuPopup(::GetMenu(pFrame->m_hWnd));
  if (!hWindow) return false;
  pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hWindow), 0);
  CString title;
  pChild->GetWindowText(title);
  CMenu* pWindow = CMenu::FromHandle(hWindow);
  for (UINT i = 0; i < pWindow->GetMenuItemCount(); ++i) {
    CString text;
    pWindow->GetMenuString(i, text, MF_BYPOSITION);
    const UINT nID = pWindow->GetMenuItemID(static_cast<int>(i));
    if (nID >= AFX_IDM_FIRST_MDICHILD && text.GetLength() > 3 && text.Mid(3) == title) {
      pFrame->SendMessage(WM_COMMAND, nID, 0);
      return true;
    }
  }
  return false;
}

// The server window restored and the channel maximized and active again,
// then a private message from nick, which opens its window quietly in front
// of the channel: that window, shown, in *ppQuiet.
void OpenQuietWindow(CMainFrame* pFrame, CIRCDoc* pIrc, CIrcMainWnd* pServer, CMDIChildWnd* pChannel,
                     const std::string& nick, CIRCMDIChildWnd** ppQuiet) {
  for (CMDIChildWnd* pChild : {static_cast<CMDIChildWnd*>(pServer), pChannel})
    if (pChild->IsIconic()) pChild->ShowWindow(SW_RESTORE);
  pServer->MDIRestore();
  pChannel->MDIActivate();
  pChannel->MDIMaximize();
  ASSERT_TRUE(BecomesActiveAndMaximized(pFrame, pChannel));
  pIrc->OnReceiveData((":" + nick + "!q@h PRIVMSG jdoe :hey\r\n").c_str());
  CIRCMDIChildWnd*& pQuiet = *ppQuiet;
  pQuiet = nullptr;
  for (int t = 1; t < CIRCDoc::kSlots && !pQuiet; ++t)
    if (pIrc->GetSlotName(t) == nick.c_str()) pQuiet = pIrc->GetSlotWindow(t);
  ASSERT_NE(pQuiet, nullptr);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pQuiet->IsWindowVisible() != FALSE; }));
}

// #c4 maximized beside the server window, a private message's window opened
// quietly in front of it: that window, minimized by its box (its icon stays
// behind #c4) or with the others by Minimize All (#c4 then back by its
// icon's Restore box, maximized, as the layout was), comes back at normal
// size once the layout has become normal by Tile, Cascade or #c4's
// restore-down box, whether by its Window-menu item or by its icon's Restore
// box.
TEST_F(CommandsTest, AMinimizedWindowComesBackMaximizedOnlyWhileItsLayoutIs) {
  Start();
  auto gate = std::make_shared<testsupport::ScriptGate>();
  testsupport::ScriptedServer server;
  CIRCDoc* pIrc = nullptr;
  CIrcMainWnd* pServer = nullptr;
  CMDIChildWnd* pChannel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenIrcChannel(server, gate, &pIrc, &pServer, &pChannel));

  enum class Normal { Tile, Cascade, RestoreDown };
  const struct {
    bool bAll;  // Minimize All; else its minimize box
    Normal normal;
    bool bMenu;  // back by its Window-menu item; else its icon's Restore box
  } rows[] = {
      {false, Normal::Tile, true},        {false, Normal::Tile, false},
      {false, Normal::Cascade, true},     {false, Normal::Cascade, false},
      {false, Normal::RestoreDown, true}, {false, Normal::RestoreDown, false},
      {true, Normal::Tile, true},         {true, Normal::Cascade, false},
      {true, Normal::RestoreDown, true},  {true, Normal::RestoreDown, false},
  };
  int n = 0;
  CIRCMDIChildWnd* pQuiet = nullptr;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.bAll ? "Minimize All" : "its minimize box") << ", "
                                    << (row.normal == Normal::Tile      ? "Tile"
                                        : row.normal == Normal::Cascade ? "Cascade"
                                                                        : "restore-down")
                                    << ", "
                                    << (row.bMenu ? "its Window-menu item" : "its icon's Restore box"));
    if (pQuiet) pQuiet->SendMessage(WM_COMMAND, ID_IRC_CLOSE_WINDOW);
    ASSERT_NO_FATAL_FAILURE(
        OpenQuietWindow(Frame(), pIrc, pServer, pChannel, "q" + std::to_string(++n), &pQuiet));
    if (row.bAll) {
      Send(ID_WINDOW_MINIMIZE_ALL);
      ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pQuiet->IsIconic() && pChannel->IsIconic(); }));
      ASSERT_TRUE(testsupport::ClickCaptionBox(*pChannel, testsupport::CaptionBox::Restore));
      ASSERT_TRUE(BecomesActiveAndMaximized(Frame(), pChannel));
    } else {
      ASSERT_TRUE(testsupport::ClickCaptionBox(*pQuiet, testsupport::CaptionBox::Minimize));
      // Its icon, once in the bottom row, lies behind #c4, as the others'.
      QWidget* pIcon = AfxWidgetFromHandle(pQuiet->m_hWnd)->parentWidget();
      QWidget* pArea = pIcon->parentWidget();
      ASSERT_TRUE(testsupport::PumpUntilWindow(
          [&] { return pQuiet->IsIconic() && pIcon->geometry().bottom() == pArea->rect().bottom(); }));
      QWidget* pChannelSub = AfxWidgetFromHandle(pChannel->m_hWnd)->parentWidget();
      QWidget* pAtIcon = pArea->childAt(pIcon->geometry().center());
      EXPECT_TRUE(pAtIcon && (pAtIcon == pChannelSub || pChannelSub->isAncestorOf(pAtIcon)));
      EXPECT_TRUE(ActiveAndMaximized(Frame(), pChannel));
    }
    switch (row.normal) {
      case Normal::Tile:
        Send(ID_WINDOW_TILE_HORZ);
        break;
      case Normal::Cascade:
        Send(ID_WINDOW_CASCADE);
        break;
      case Normal::RestoreDown:
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pChannel, testsupport::CaptionBox::Restore));
        break;
    }
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !pChannel->IsZoomed(); }));
    if (row.bMenu)
      ASSERT_TRUE(ChooseInWindowMenu(Frame(), pQuiet));
    else
      ASSERT_TRUE(testsupport::ClickCaptionBox(*pQuiet, testsupport::CaptionBox::Restore));
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !pQuiet->IsIconic(); }));
    EXPECT_FALSE(pQuiet->IsZoomed());
    EXPECT_FALSE(pChannel->IsZoomed());
  }
  gate->Open();
}

// #c4 maximized beside the server window, a private message's window opened
// quietly in front of it, and the mouse on that window: a click on its
// maximize box, a press in it whose release a server's message box takes, a
// drag on its caption; or, after Minimize All, #c4 back maximized by its
// icon, restored down, minimized by its own box and back by its icon. At
// most one window is then maximized, the active one, the main window's title
// names the active one once, and the close box in the menu bar closes that
// window and no other.
TEST_F(CommandsTest, OneWindowIsMaximizedTheActiveOneAndTheMenuBarBoxesActOnIt) {
  Start();
  auto gate = std::make_shared<testsupport::ScriptGate>();
  testsupport::ScriptedServer server;
  CIRCDoc* pIrc = nullptr;
  CIrcMainWnd* pServer = nullptr;
  CMDIChildWnd* pChannel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenIrcChannel(server, gate, &pIrc, &pServer, &pChannel));
  QWidget* pMain = AfxWidgetFromHandle(Frame()->m_hWnd)->window();
  // The frame's title as it names the active window.
  auto title = [&] {
    BOOL bMaximized = FALSE;
    CMDIChildWnd* pActive = Frame()->MDIGetActive(&bMaximized);
    CString name;
    if (pActive) pActive->GetWindowText(name);
    return "Wendaro - " + std::string(bMaximized ? "[" : "") + std::string(static_cast<const char*>(name)) +
           (bMaximized ? "]" : "");
  };
  CIRCMDIChildWnd* pQuiet = nullptr;
  // pActive the active window, every window but pMaximized at its size.
  auto state = [&](CMDIChildWnd* pActive, CMDIChildWnd* pMaximized) -> testing::AssertionResult {
    if (Frame()->MDIGetActive() != pActive) return testing::AssertionFailure() << "another window is active";
    for (CMDIChildWnd* pChild :
         {static_cast<CMDIChildWnd*>(pServer), pChannel, static_cast<CMDIChildWnd*>(pQuiet)})
      if ((pChild->IsZoomed() != FALSE) != (pChild == pMaximized)) {
        CString name;
        pChild->GetWindowText(name);
        return testing::AssertionFailure() << std::string(static_cast<const char*>(name))
                                           << (pChild->IsZoomed() ? " is" : " is not") << " maximized";
      }
    if (pMain->windowTitle().toStdString() != title())
      return testing::AssertionFailure() << "titled \"" << pMain->windowTitle().toStdString() << "\"";
    return testing::AssertionSuccess();
  };

  enum class Act { MaximizeBox, ReleaseLostToABox, CaptionDrag, MinimizedAtItsSize };
  const struct {
    const char* what;
    Act act;
  } rows[] = {{"its maximize box", Act::MaximizeBox},
              {"a press whose release a message box takes", Act::ReleaseLostToABox},
              {"a drag on its caption", Act::CaptionDrag},
              {"#c4 minimized at its size after Minimize All", Act::MinimizedAtItsSize}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (pQuiet && ::IsWindow(pQuiet->m_hWnd)) pQuiet->SendMessage(WM_COMMAND, ID_IRC_CLOSE_WINDOW);
    ASSERT_NO_FATAL_FAILURE(
        OpenQuietWindow(Frame(), pIrc, pServer, pChannel, "q" + std::to_string(++n), &pQuiet));
    // The user works in the program: its window has the focus.
    pMain->activateWindow();
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pMain->isActiveWindow(); }));
    CMDIChildWnd* pExpected = pQuiet;  // active and maximized at the end
    switch (row.act) {
      case Act::MaximizeBox:
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pQuiet, testsupport::CaptionBox::Maximize));
        break;
      case Act::ReleaseLostToABox: {
        ASSERT_TRUE(testsupport::PressInto(*pQuiet));
        const size_t nBoxes = m_script->Shown().size();
        m_script->AnswerTextOnScreen("Unknown command", IDOK);
        pIrc->OnReceiveData(":irc.test 421 jdoe FOO :Unknown command\r\n");
        ASSERT_TRUE(testsupport::PumpUntilWindow(
            [&] { return m_script->Shown().size() > nBoxes && !QApplication::activeModalWidget(); }));
        break;
      }
      case Act::CaptionDrag:
        ASSERT_TRUE(testsupport::PressCaption(*pQuiet));
        testsupport::MoveHeld(200, 150);
        EXPECT_TRUE(state(pQuiet, pQuiet)) << "while dragged";
        testsupport::ReleaseHeld();
        break;
      case Act::MinimizedAtItsSize:
        Send(ID_WINDOW_MINIMIZE_ALL);
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pQuiet->IsIconic() && pChannel->IsIconic(); }));
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pChannel, testsupport::CaptionBox::Restore));
        ASSERT_TRUE(BecomesActiveAndMaximized(Frame(), pChannel));
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pChannel, testsupport::CaptionBox::Restore));
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !pChannel->IsZoomed(); }));
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pChannel, testsupport::CaptionBox::Minimize));
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pChannel->IsIconic() != FALSE; }));
        ASSERT_TRUE(testsupport::ClickCaptionBox(*pChannel, testsupport::CaptionBox::Restore));
        ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return !pChannel->IsIconic(); }));
        pExpected = nullptr;
        break;
    }
    testsupport::PumpUntilWindow([&] { return bool(state(pExpected ? pExpected : pChannel, pExpected)); });
    EXPECT_TRUE(state(pExpected ? pExpected : pChannel, pExpected));
    if (!pExpected) continue;
    // The close box in the menu bar closes the window the user looks at.
    const HWND hQuiet = pQuiet->m_hWnd;
    ASSERT_TRUE(testsupport::ClickCaptionBox(*pQuiet, testsupport::CaptionBox::Close));
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return !::IsWindow(hQuiet); }));
    EXPECT_TRUE(::IsWindow(pChannel->m_hWnd));
  }
  gate->Open();
}

// Mail, News and a web window maximized, File > Exit: each is saved as
// maximized, whichever closes first, so after a restart each opens
// maximized, also the first one opened.
TEST_F(CommandsTest, AMaximizedLayoutLeftAtExitOpensMaximizedAfterARestart) {
  Start();
  CMDIChildWnd* pMail = nullptr;
  CMDIChildWnd* pNews = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenMailAndNews(&pMail, &pNews));
  pNews->MDIMaximize();
  Send(ID_INTERNET_WEB);
  ASSERT_TRUE(ActiveAndMaximized(Frame(), Frame()->MDIGetActive()));
  Send(ID_APP_EXIT);
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    return Documents(m_pApp->m_pGetMailTemplate) + Documents(m_pApp->m_pNewsTemplate) +
               Documents(m_pApp->m_pWebTemplate) ==
           0;
  }));
  Stop();
  Start();
  m_script->AnswerId(2191, IDNO);
  const struct {
    const char* name;
    UINT nCommand;
    CMultiDocTemplate* CSuiteAppBase::*pTemplate;
  } windows[] = {{"News", ID_INTERNET_NEWS, &CSuiteAppBase::m_pNewsTemplate},
                 {"Mail", ID_INTERNET_EMAIL, &CSuiteAppBase::m_pGetMailTemplate},
                 {"Web", ID_INTERNET_WEB, &CSuiteAppBase::m_pWebTemplate}};
  for (const auto& window : windows) {
    SCOPED_TRACE(window.name);
    // Each the only window, so its own saved state decides.
    Send(window.nCommand);
    CMDIChildWnd* pChild = Frame()->MDIGetActive();
    ASSERT_NE(pChild, nullptr);
    EXPECT_TRUE(BecomesActiveAndMaximized(Frame(), pChild));
    CMultiDocTemplate* pTemplate = m_pApp.get()->*window.pTemplate;
    while (POSITION pos = pTemplate->GetFirstDocPosition()) pTemplate->GetNextDoc(pos)->OnCloseDocument();
  }
}

// Reply by Mail and Forward in News while a compose window is open say so,
// as the mail window does, and bring that window forward, still maximized.
TEST_F(CommandsTest, NewsMailCommandsBringTheOpenComposeWindowForward) {
  Start();
  WritePrivateProfileString("ZO3Duvod", "Verify", "0", g_ProfileFile);
  m_script->AnswerId(2191, IDNO);  // no group list yet: not now
  Send(ID_INTERNET_EMAIL);
  Frame()->MDIGetActive()->SendMessage(WM_COMMAND, ID_MAIL_COMPOSE);
  CMDIChildWnd* pCompose = nullptr;
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] {
    pCompose = dynamic_cast<CSendMailMDIChildWnd*>(Frame()->MDIGetActive());
    return pCompose != nullptr;
  }));
  pCompose->MDIMaximize();
  Send(ID_INTERNET_NEWS);
  auto* pNews = dynamic_cast<CNewsMDIChildWnd*>(Frame()->MDIGetActive());
  ASSERT_NE(pNews, nullptr);
  ASSERT_NO_FATAL_FAILURE(SelectStoredArticle(pNews));
  for (UINT nCommand : {33450u, 33452u}) {  // Reply by Mail, Forward Article
    SCOPED_TRACE(nCommand);
    pNews->MDIActivate();
    ASSERT_TRUE(ActiveAndMaximized(Frame(), pNews));
    const size_t nShown = m_script->Shown().size();
    pNews->SendMessage(WM_COMMAND, nCommand);
    ASSERT_EQ(m_script->Shown().size(), nShown + 1);
    EXPECT_EQ(m_script->Shown().back().nIDPrompt, static_cast<UINT>(IDS_ONE_SEND_MAIL_WINDOW));
    EXPECT_TRUE(ActiveAndMaximized(Frame(), pCompose));
    EXPECT_EQ(Documents(m_pApp->m_pSendMailTemplate), 1);
  }
  EXPECT_TRUE(m_script->Beeps().empty());
}

}  // namespace
