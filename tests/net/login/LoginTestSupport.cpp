/*
 * Provides a fixture and helpers for login tests that run against a scripted account service.
 * SetUp fills the shell globals with configured values, loads the socket table and installs
 * application hooks that only count or record into app. RunLogin then starts the service, maps the
 * account port to it and connects an AuthClient whose reports arrive at OwnerWnd as window
 * messages. TearDown frees these objects in reverse order of dependence. LogLine and LogTime build
 * dial-log lines for the tests that read the log.
 */
#include "tests/net/login/LoginTestSupport.h"

#include <cstdlib>

#include "net/AuthText.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "tests/support/Pump.h"

namespace logintest {

// The two login reports go to handlers that only append the message id to reports, in the order
// they arrive.
BEGIN_MESSAGE_MAP(OwnerWnd, CWnd)
ON_MESSAGE(WM_AUTH_DONE, OnAuthDone)
ON_MESSAGE(WM_AUTH_FAILED, OnAuthFailed)
END_MESSAGE_MAP()

OwnerWnd::OwnerWnd() { CreateEx(0, nullptr, "Owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr); }

LRESULT OwnerWnd::OnAuthDone(WPARAM, LPARAM) {
  reports.push_back(WM_AUTH_DONE);
  return 0;
}

LRESULT OwnerWnd::OnAuthFailed(WPARAM, LPARAM) {
  reports.push_back(WM_AUTH_FAILED);
  return 0;
}

void LoginTest::SetUp() {
  ::setenv("WENDARO_HOME", home.Path().c_str(), 1);
  g_ExeDir = CString(home.Path() + "/");
  g_DataDir = g_ExeDir;
  g_ProfileFile = CString(home.File("pavlune.ini"));
  g_ClientVersion = "4.0";
  g_ClientId = "6";
  g_AuthHost = "127.0.0.1";
  // The learned POP and SMTP hosts are emptied so that no learned host from an earlier test
  // remains in the shared state.
  NoteLearnedMailHost(MailHostKind::Pop, "");
  NoteLearnedMailHost(MailHostKind::Smtp, "");
  g_SmtpHost = "smtp.configured";
  g_SmtpPort = 25;
  g_PopHost = "pop.configured";
  g_PopPort = 110;
  g_NntpHost = "news.configured";
  g_NntpPort = 119;
  g_MailDomain = "configured.test";
  g_HomePage = "http://configured.test/";
  // The network table is a global owned by the fixture: it is created here, and deleted and nulled
  // in TearDown.
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
  dialer = std::make_unique<CDialer>(nullptr);
  dialer->m_strUser = "jdoe";
  dialer->m_strPassword = "secret";
  CNetAppHooks hooks;
  // Each hook only counts or records into app, so tests can check what the login asked of the
  // application. getDialer hands out the fixture's dialer with user jdoe.
  hooks.getDialer = [this] { return dialer.get(); };
  hooks.exitNow = [this] { ++app.exitNow; };
  hooks.accountExpired = [this](DWORD tick) {
    ++app.expired;
    app.expiredTick = tick;
  };
  hooks.activateMainWindow = [this] { ++app.activated; };
  hooks.destroyMainWindow = [this] { ++app.destroyed; };
  hooks.setStatusText = [this](const CString& text) { app.statusTexts.push_back(text.str()); };
  hooks.showProviderText = [this](const CString& title, const CString& text) {
    app.providerTexts.emplace_back(title.str(), text.str());
  };
  hooks.setBrowserHomePage = [this](const CString& url) { app.homePages.push_back(url.str()); };
  SetNetAppHooks(std::move(hooks));
}

void LoginTest::TearDown() {
  // The client is freed first because it was built with a pointer to owner.
  client.reset();
  owner.reset();
  // The service is stopped before the port mapping that points at it is undone.
  if (server) server->Stop();
  portMap.reset();
  // The hooks capture this and return dialer, so they are cleared before the dialer is freed.
  SetNetAppHooks({});
  dialer.reset();
  delete g_pNetApi;
  g_pNetApi = nullptr;
  script.reset();
  AfxSetTickCountSource({});
  AfxSetTimeSource({});
  AfxFlushProfileCache();
  ::unsetenv("WENDARO_HOME");
}

void LoginTest::RunLogin(const testsupport::AccountServerConfig& config) {
  server = std::make_unique<testsupport::AccountServer>(config);
  ASSERT_TRUE(server->Listening());
  server->Start();
  // Any earlier mapping guard is destroyed before the new one is built, so a second RunLogin never
  // holds two mappings at once.
  portMap.reset();
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{kAuthPort, server->Port()}});
  owner = std::make_unique<OwnerWnd>();
  client = std::make_unique<AuthClient>(owner.get());
  ASSERT_TRUE(client->Connect());
  // A login can also end by destroying the main window without any report, and that ends the wait
  // too. On a time-out, the service's transcript is printed.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !owner->reports.empty() || app.destroyed > 0; }))
      << "no report; the service saw: " << testing::PrintToString(server->Transcript(true));
  testsupport::PumpFor(60);  // a second report would come within it
}

std::string LoginTest::Reports() const {
  std::string out;
  for (UINT msg : owner->reports) {
    out += out.empty() ? "" : " ";
    // Reports {WM_AUTH_DONE, WM_AUTH_FAILED} give "DONE FAILED", and any other message shows as
    // "?".
    out += msg == WM_AUTH_DONE ? "DONE" : msg == WM_AUTH_FAILED ? "FAILED" : "?";
  }
  return out;
}

std::vector<std::string> LoginTest::Messages() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

std::string LoginTest::Profile(const char* section, const char* key) const {
  char buf[512];
  // "<missing>" tells an absent key apart from an empty value. Values longer than the 512-byte
  // buffer are cut.
  GetPrivateProfileString(section, key, "<missing>", buf, sizeof buf, g_ProfileFile);
  return buf;
}

std::string LogLine(int nLine, const std::string& time, const std::string& key, const std::string& text,
                    const std::string& code, const std::string& extra) {
  // The tag seals a form that differs from the visible line: the line number comes first with no
  // comma, and an empty key is sealed as "unknown". For nLine 3, time "T", key "", text "a", code
  // "1" and extra "", the sealed text is "3T,unknown,a,1,," and the result is "T,,a,1,," followed
  // by the tag.
  std::string sealedKey = key.empty() ? "unknown" : key;
  std::string sealed =
      std::to_string(nLine) + time + "," + sealedKey + "," + text + "," + code + "," + extra + ",";
  return time + "," + key + "," + text + "," + code + "," + extra + "," + ComputeCheckTag(sealed.c_str());
}

std::string LogTime(time_t t) { return CTime(t).Format("%H:%M:%S %d %b %Y").str(); }

}  // namespace logintest
