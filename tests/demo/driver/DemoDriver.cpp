// wendaro-demo-driver: the program as a user tries it against the demo
// provider, for the demo's end-to-end test (tests/demo/DemoTest.cpp). The
// demo (scripts/demo --program) runs it in the program's place, in the
// demo's home and with its port map. It starts the application as main()
// does, types the demo user into the login dialog and presses Connect,
// waits for the account login, fetches the sample mail from the demo's
// POP3 server and checks that the other servers answer; then it ends the
// program as the user would. One line per finding goes to the file named
// on its command line ("ok <what>" or "FAIL <what>"); the exit code is 0
// when every check passed.
//
// The mail is fetched through the POP3 job of a server folder, the road
// the mail reader's Get New Messages takes. When the mail reader window is
// built, open it here (the E-Mail command) and press Get New Messages
// instead: FetchSampleMail is the one place to change.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Before the drawing headers, which define IDOK alone.
#include "platform/ui/MessageBox.h"

#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "net/Dialer.h"
#include "net/MailMessages.h"
#include "net/NetApi.h"
#include "net/PopStore.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "shell/Globals.h"
#include "tests/demo/driver/Probe.h"
#include "tests/support/Pump.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

constexpr const char kUser[] = "jdoe";
constexpr const char kPassword[] = "secret";
constexpr const char kDomain[] = "demo.wendaro.test";

std::ofstream g_out;
bool g_bFailed = false;

void Check(bool ok, const std::string& what) {
  g_out << (ok ? "ok " : "FAIL ") << what << "\n";
  g_out.flush();
  if (!ok) g_bFailed = true;
}

// The demo's port for a well-known port, from WENDARO_PORTMAP.
int MappedPort(int wellKnown) {
  const char* map = std::getenv("WENDARO_PORTMAP");
  std::string text = map ? map : "";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    std::string pair = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    size_t eq = pair.find('=');
    if (eq != std::string::npos && std::atoi(pair.substr(0, eq).c_str()) == wellKnown)
      return std::atoi(pair.substr(eq + 1).c_str());
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return 0;
}

// The window a POP3 job reports to.
class CJobWindow : public CWnd, public CMailJobView {
 public:
  CJobWindow() {
    CreateEx(0, nullptr, "demo mail job", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
  }
  ~CJobWindow() override { DestroyWindow(); }
  void SetMailFrameStatus(const char*, int) override {}
  void SetMailRetrieved() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_POP_NEWMAIL_DONE || message == WM_POP_NEWMAIL_FAILED) final = message;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  UINT final = 0;
};

// The sample mail, fetched from the server the account service named into
// a server folder of the mailbox, the messages left on the server.
void FetchSampleMail() {
  Check(g_PopHost == "127.0.0.1" && g_PopPort == 110, "the account service named the POP3 server (" +
                                                          g_PopHost.str() + ":" + std::to_string(g_PopPort) +
                                                          ")");
  auto folder = std::make_unique<CPopServer>();
  folder->SetName("DB");
  AfxCreateDirectory(g_MailboxDir);
  AfxCreateDirectory(g_MailboxDir + "msg");
  AfxCreateDirectory(g_MailboxDir + "attachm");
  folder->SetFile(g_MailboxDir + "demodb");
  folder->host = g_PopHost;
  folder->port = g_PopPort;
  CJobWindow window;
  CStringList none;
  bool started = StartPopSession(folder.get(), &window, CPop3Client::jobNewMail, &none) != FALSE;
  Check(started, "the new-mail job started");
  if (!started) return;
  bool ended = PumpUntil([&] { return window.final != 0; }, 60000);
  PumpFor(20);
  ClosePopClient(folder.get());
  Check(ended && window.final == WM_POP_NEWMAIL_DONE, "the new-mail job ended well");
  std::vector<std::string> subjects;
  for (int pos = folder->GetFirstMsgPos(); pos >= 0;)
    subjects.push_back(folder->GetNextMsg(pos)->subject.str());
  std::string all;
  for (const std::string& s : subjects) all += "[" + s + "]";
  Check(subjects.size() == 3, "three sample messages arrived: " + all);
  CMailMsg* dots = folder->FindMessage("demo-2@demo.wendaro.test");
  std::string body = dots && dots->body
                         ? std::string(dots->body.get(), dots->bodySize > 0 ? dots->bodySize - 1 : 0)
                         : std::string();
  Check(body.find("\n.This line began with one full stop.") != std::string::npos &&
            body.find("\n..This one with two.") != std::string::npos,
        "lines with full stops arrived as written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wendaro-demo-driver RESULTFILE\n");
    return 2;
  }
  g_out.open(argv[1]);
  static int s_argc = 1;
  AfxInitGuiApp(s_argc, argv);
  // Message boxes are recorded and answered with their default: nobody is
  // there to press a button.
  CMessageBoxScript boxes;

  auto app = std::make_unique<CSuiteApp>();
  app->m_lpCmdLine = strdup("");
  Check(app->InitInstance() != FALSE, "the program started");
  Check(PumpUntil([&] { return app->m_pLoginDlg != nullptr; }, 20000), "the login dialog opened");
  if (CLoginDlg* pDlg = app->m_pLoginDlg) {
    CString provider;
    pDlg->m_stcProvider.GetWindowText(provider);
    Check(provider == "Wendaro Demo Provider", "the login dialog names the demo provider: " + provider.str());
    pDlg->m_editUser.SetWindowText(kUser);
    pDlg->m_editPassword.SetWindowText(kPassword);
    pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  }
  bool loggedIn = PumpUntil([&] { return app->m_pLoginDlg == nullptr && g_MailDomain == kDomain; }, 60000);
  Check(loggedIn, "logged in (mail domain " + g_MailDomain.str() + ")");
  // The message of the day and the farewell follow the domain.
  PumpFor(1500);
  Check(app->GetDialer() && app->GetDialer()->m_strFullName == "John Doe",
        "the account service greeted John Doe");
  for (const CShownMessageBox& box : boxes.Shown()) Check(false, "no message box: " + box.strText.str());

  if (loggedIn) FetchSampleMail();

  std::string smtp = FirstReply(MappedPort(25), "");
  Check(smtp.rfind("220", 0) == 0, "the SMTP server answers: " + smtp.substr(0, smtp.find('\r')));
  std::string ftp = FirstReply(MappedPort(21), "");
  Check(ftp.rfind("220", 0) == 0, "the FTP server answers: " + ftp.substr(0, ftp.find('\r')));
  std::string web = FirstReply(MappedPort(80), "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  Check(web.find(" 200 ") != std::string::npos, "the web server answers: " + web.substr(0, web.find('\r')));
  if (MappedPort(6667) != 0) {
    std::string irc = FirstReply(MappedPort(6667), "NICK demo\r\nUSER demo 0 * :Demo\r\n");
    Check(irc.find("irc.demo.wendaro.test") != std::string::npos, "the IRC server answers");
  }

  // The user closes the program.
  if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
  app->ExitInstance();
  app.reset();
  Check(true, "the program ended");
  g_out.close();
  return g_bFailed ? 1 : 0;
}
