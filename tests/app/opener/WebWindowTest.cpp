/*
 * Tests the program's web windows on a started CSuiteApp, covering reuse, creation, the home page,
 * the window limit and the open-by-kind services the app installs. SetUp starts the app in a temp
 * home and pumps what its start queued. It then declines the login dialog, waits for it to go and
 * clears the box log, so tests see only their own boxes. Pages are local files, so no connection
 * is needed. A window's requested address is read from its view's pending URL, not from the loaded
 * page.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Registry.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/FileKind.h"
#include "shell/Services.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/WebWindow.h"

namespace {

// The address a web window was last asked to show.
std::string Requested(const CWebView* pView) {
  CString url;
  // The address last asked for, which may not have finished loading.
  pView->pending.GetUrlText(url);
  return url.str();
}

// The started program (login declined) in a fresh home, with its web
// template and the services it installs.
class WebWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    AfxReloadRegistry();
    m_script = std::make_unique<CMessageBoxScript>();
    m_pApp = std::make_unique<CSuiteApp>();
    m_pApp->m_lpCmdLine = strdup("");
    ASSERT_TRUE(m_pApp->InitInstance());
    AfxPumpWaitingMessages();  // what the start queued
    // Cancel arrives as the WM_COMMAND a button press would send; PumpUntil then waits for the app
    // to clear m_pLoginDlg.
    if (m_pApp->m_pLoginDlg) m_pApp->m_pLoginDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pApp->m_pLoginDlg == nullptr; }));
    m_script->Clear();
  }
  void TearDown() override {
    // g_WebSettings is global, so the home page a test set is cleared before the next test.
    g_WebSettings.m_strHomePage.Empty();
    if (m_pApp->m_pMainWnd && m_pApp->m_pMainWnd->m_hWnd) m_pApp->m_pMainWnd->DestroyWindow();
    m_pApp->ExitInstance();
    m_pApp.reset();
    MSG msg;
    // Drains any WM_QUIT left in the queue so it cannot reach the next test's message pumping.
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    m_script.reset();
    unsetenv("WENDARO_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }

  // Each document of the web template is one web window.
  int WebWindows() const {
    int n = 0;
    for (POSITION pos = m_pApp->m_pWebTemplate->GetFirstDocPosition(); pos;
         m_pApp->m_pWebTemplate->GetNextDoc(pos))
      ++n;
    return n;
  }

  // A local page: a web window shows it without a connection.
  std::string Url(const char* pszPath) const {
    const std::string file = m_pages.Path() + pszPath + ".html";
    testsupport::WriteFileBytes(file, "<title>page</title>");
    return "file://localhost" + file;
  }

  testsupport::TempDir m_pages;
  testsupport::TempDir m_home;
  testsupport::TempDir m_runtime;
  std::unique_ptr<CMessageBoxScript> m_script;
  std::unique_ptr<CSuiteApp> m_pApp;
};

// Without a new window, the first one is reused: it is restored if minimised and given the new
// address. The service with TRUE adds a second window, while FindWebWindow still returns the first
// and the first keeps "/two".
TEST_F(WebWindowTest, UrlReusesTheFirstWindowUnlessANewOneIsAsked) {
  EXPECT_EQ(FindWebWindow(), nullptr);
  EXPECT_EQ(OpenUrlInWebWindow(Url("/one").c_str(), FALSE), 1);
  CWebView* pFirst = FindWebWindow();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(Requested(pFirst), Url("/one"));

  CFrameWnd* pFrame = pFirst->GetParentFrame();
  ASSERT_NE(pFrame, nullptr);
  pFrame->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return pFrame->IsIconic() != FALSE; }));
  OpenUrlInWebWindow(Url("/two").c_str(), FALSE);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return !pFrame->IsIconic(); }));
  EXPECT_EQ(WebWindows(), 1);
  EXPECT_EQ(Requested(pFirst), Url("/two"));

  ASSERT_TRUE(ShellServices().openUrlInWebWindow);
  ShellServices().openUrlInWebWindow(Url("/three").c_str(), TRUE);
  EXPECT_EQ(WebWindows(), 2);
  EXPECT_EQ(FindWebWindow(), pFirst);
  EXPECT_EQ(Requested(pFirst), Url("/two"));
  // An address without a host is not shown.
  EXPECT_EQ(OpenUrlInWebWindow("http:/nothing", FALSE), 0);
  EXPECT_TRUE(m_script->Shown().empty());
}

// FALSE loads the home page. TRUE opens blank without changing the static blank-page setting. When
// that setting is already 1, FALSE also opens blank and the setting stays 1; it is reset at the
// end because it is static.
TEST_F(WebWindowTest, NewWindowSkipsTheHomePageOnlyWhenAsked) {
  g_WebSettings.m_strHomePage = Url("/home").c_str();
  CWebView* pPlain = CreateWebWindow(FALSE);
  ASSERT_NE(pPlain, nullptr);
  EXPECT_EQ(Requested(pPlain), Url("/home"));
  CWebView* pBlank = CreateWebWindow(TRUE);
  ASSERT_NE(pBlank, nullptr);
  EXPECT_EQ(Requested(pBlank), "");
  EXPECT_EQ(CWebSettings::m_bBlankPage, 0);

  // A preference the user turned on stays on.
  CWebSettings::m_bBlankPage = 1;
  CWebView* pUser = CreateWebWindow(FALSE);
  ASSERT_NE(pUser, nullptr);
  EXPECT_EQ(Requested(pUser), "");
  EXPECT_EQ(CWebSettings::m_bBlankPage, 1);
  CWebSettings::m_bBlankPage = 0;
}

// Nine windows, then a tenth, succeed silently. The eleventh attempt fails both through
// CreateWebWindow and through OpenUrlInWebWindow with a new window, each time with a stop-icon box
// and a hand beep, hence two of each. Reuse still works at the limit.
TEST_F(WebWindowTest, TenWindowsAtMost) {
  for (int i = 0; i < 9; ++i) ASSERT_NE(CreateWebWindow(TRUE), nullptr) << i;
  // Nine open still allow a tenth.
  EXPECT_NE(CreateWebWindow(TRUE), nullptr);
  EXPECT_TRUE(m_script->Shown().empty());
  EXPECT_EQ(CreateWebWindow(TRUE), nullptr);
  EXPECT_EQ(OpenUrlInWebWindow(Url("/home").c_str(), TRUE), 0);
  EXPECT_EQ(WebWindows(), 10);
  ASSERT_EQ(m_script->Shown().size(), 2u);
  EXPECT_STREQ(m_script->Shown()[0].strText, "Too many browser windows.  Please use an existing window.");
  EXPECT_EQ(m_script->Shown()[0].nIDPrompt, static_cast<UINT>(IDS_TOO_MANY_BROWSERS));
  EXPECT_EQ(m_script->Shown()[0].nType & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(m_script->Beeps(), (std::vector<UINT>{MB_ICONHAND, MB_ICONHAND}));
  // An existing window still takes a URL.
  EXPECT_EQ(OpenUrlInWebWindow(Url("/again").c_str(), FALSE), 1);
  EXPECT_EQ(Requested(FindWebWindow()), Url("/again"));
}

// The services route an HTML file by kind to a web window with the blank encoded as %20, and the
// pump waits for the page to report complete.
TEST_F(WebWindowTest, ServicesOpenFilesByKind) {
  const CShellServices& services = ShellServices();
  ASSERT_TRUE(services.getFileKind);
  ASSERT_TRUE(services.openFile);
  std::string page = m_home.File("start page.html");
  ASSERT_TRUE(testsupport::WriteFileBytes(page, "<html></html>"));
  CString command;
  ASSERT_EQ(services.getFileKind(page.c_str(), command), FILEKIND_HTML);
  services.openFile(page.c_str(), FILEKIND_HTML, command);
  ASSERT_NE(FindWebWindow(), nullptr);
  EXPECT_EQ(Requested(FindWebWindow()), "file://localhost" + m_home.Path() + "/start%20page.html");
  // And it is shown.
  ASSERT_TRUE(testsupport::PumpUntil([] { return FindWebWindow()->pageComplete != 0; }));
  EXPECT_TRUE(m_script->Shown().empty());
}

}  // namespace
