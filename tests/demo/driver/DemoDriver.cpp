// wendaro-demo-driver: the program as a user tries it against the demo
// provider, for the demo's end-to-end test (tests/demo/DemoTest.cpp). The
// demo (scripts/demo --program) runs it in the program's place, in the
// demo's home and with its port map. It starts the application as main()
// does, types the demo user into the login dialog and presses Connect,
// waits for the account login, opens the mail window with the E-Mail
// command (answering Open Mailbox with the mailbox's password), presses Get
// New Messages and checks the sample mail arrived, reads the demo groups of
// the news server through the news store, opens the web window and browses
// the demo site (links, the page cache, a typed address, the ftp: link's listing,
// the mail window's Forward Mail Setup),
// opens IRC, connects to the demo network and joins #wendaro, checks that
// the other servers answer, and opens a Telnet window on the demo's Telnet
// host from its host list; then it ends the program as the user would. One
// line per finding goes to the file named on its command line ("ok <what>"
// or "FAIL <what>"); the exit code is 0 when every check passed.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QProcess>

// Before the drawing headers, which define IDOK alone.
#include "platform/ui/MessageBox.h"

#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "html/TextElement.h"
#include "irc/IrcConnectDlg.h"
#include "irc/IrcDoc.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcViews.h"
#include "irc/JoinChannelDlg.h"
#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/OpenMailboxDlg.h"
#include "net/Dialer.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "shell/Globals.h"
#include "telnet/TelnetMDIChildWnd.h"
#include "telnet/TelnetView.h"
#include "tests/controls/launch/DialogDriver.h"
#include "tests/demo/driver/NewsCheck.h"
#include "tests/demo/driver/Probe.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "web/SaveFileDlg.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebConnection.h"
#include "web/WebView.h"
#include "web/WebWindow.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ReadFileBytes;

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

// Answers the Open Mailbox dialog, once it is up, with the mailbox's
// password; it runs from the dialog's own loop.
bool g_bMailboxAnswered = false;
void AnswerOpenMailbox(HWND, UINT, UINT_PTR id, DWORD) {
  HWND hActive = ::GetActiveWindow();
  auto* pDlg = hActive ? dynamic_cast<COpenMailboxDlg*>(CWnd::FromHandle(hActive)) : nullptr;
  if (!pDlg || !pDlg->IsWindowVisible()) return;
  KillTimer(nullptr, id);
  g_bMailboxAnswered = true;
  pDlg->SetDlgItemText(IDC_OPEN_MAILBOX_PASSWORD, kPassword);
  pDlg->SendMessage(WM_COMMAND, IDOK, 0);
}

CGetMailDoc* MailDocument(CSuiteApp& app) {
  if (!app.m_pGetMailTemplate) return nullptr;
  POSITION pos = app.m_pGetMailTemplate->GetFirstDocPosition();
  return pos ? dynamic_cast<CGetMailDoc*>(app.m_pGetMailTemplate->GetNextDoc(pos)) : nullptr;
}

CGetMailMDIChildWnd* MailFrame(CGetMailDoc* pDoc) {
  if (!pDoc) return nullptr;
  POSITION pos = pDoc->GetFirstViewPosition();
  CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
  return pView ? dynamic_cast<CGetMailMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
}

// The sample mail, as the user gets it: E-Mail, the mailbox's password,
// Get New Messages; the three messages arrive in Inbox.
void FetchSampleMail(CSuiteApp& app) {
  Check(g_PopHost == "127.0.0.1" && g_PopPort == 110, "the account service named the POP3 server (" +
                                                          g_PopHost.str() + ":" + std::to_string(g_PopPort) +
                                                          ")");
  SetTimer(nullptr, 0, 50, AnswerOpenMailbox);
  app.m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERNET_EMAIL, 0);
  Check(g_bMailboxAnswered, "E-Mail asked which mailbox to open");
  CGetMailDoc* pDoc = MailDocument(app);
  CGetMailMDIChildWnd* pFrame = MailFrame(pDoc);
  Check(pFrame != nullptr, "the mail window opened");
  if (!pFrame) return;
  pFrame->SendMessage(WM_COMMAND, ID_MAIL_GET_NEW, 0);
  bool ended = PumpUntil([&] { return !pFrame->IsBusy(); }, 60000);
  Check(ended, "Get New Messages ended");
  CFolder* pInbox = pDoc->GetInbox();
  std::string all;
  int count = 0;
  PumpUntil([&] {
    all.clear();
    count = 0;
    if (pInbox)
      for (int pos = pInbox->GetFirstMsgPos(); pos >= 0; ++count)
        all += "[" + pInbox->GetNextMsg(pos)->subject.str() + "]";
    return count == 4;
  });
  Check(count == 4, "four sample messages arrived in Inbox: " + all);
  CMailMsg* dots = pInbox ? pInbox->FindMessage("demo-2@demo.wendaro.test") : nullptr;
  std::string body = dots && dots->LoadBody() && dots->body
                         ? std::string(dots->body.get(), dots->bodySize > 0 ? dots->bodySize - 1 : 0)
                         : std::string();
  Check(body.find("\n.This line began with one full stop.") != std::string::npos &&
            body.find("\n..This one with two.") != std::string::npos,
        "lines with full stops arrived as written");
  // The message with a picture and a text file, each kept as a file.
  CMailMsg* coast = pInbox ? pInbox->FindMessage("demo-4@demo.wendaro.test") : nullptr;
  CAttachm* picture = coast ? coast->FindAttachment("coast.gif") : nullptr;
  CAttachm* notes = coast ? coast->FindAttachment("notes.txt") : nullptr;
  std::string gif = picture ? ReadFileBytes(picture->file.str()) : std::string();
  int nHeight = 0, nWidth = 0;
  BOOL bPicture = GetImageSize(gif.data(), gif.size(), ImageKind::Gif, &nHeight, &nWidth);
  Check(bPicture && nWidth == 192 && nHeight == 128,
        "the sample picture arrived as a 192 x 128 GIF (" + std::to_string(gif.size()) + " bytes, " +
            std::to_string(nWidth) + " x " + std::to_string(nHeight) + ")");
  Check(notes && ReadFileBytes(notes->file.str()).rfind("Notes from the coast\r\n", 0) == 0,
        "the sample text file arrived");
}

// The text of the Telnet window's screen, its lines joined by line feeds.
std::string TerminalText(const CVT100Terminal& term) {
  std::string text;
  for (int line = term.GetScreenOrigin(); line < CVT100Terminal::bufferLines; ++line) {
    std::string row(reinterpret_cast<const char*>(term.GetLineChars(line)), CVT100Terminal::columns);
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  return text;
}

// The Telnet window as a user tries it: the demo's host is in the host list,
// Enter connects to it, the menu answers a choice, and q ends the session.
void TryTelnet(CSuiteApp& app) {
  app.m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERNET_TELNET, 0);
  CDocTemplate* pTemplate = app.m_pTelnetTemplate;
  CTelnetView* pView = nullptr;
  CTelnetMDIChildWnd* pFrame = nullptr;
  PumpUntil([&] {
    POSITION pos = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr;
    CDocument* pDoc = pos ? pTemplate->GetNextDoc(pos) : nullptr;
    POSITION viewPos = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
    pView = viewPos ? dynamic_cast<CTelnetView*>(pDoc->GetNextView(viewPos)) : nullptr;
    pFrame = pView ? pView->GetTelnetFrame() : nullptr;
    return pFrame != nullptr;
  });
  Check(pFrame != nullptr, "the Telnet window opened");
  if (!pFrame) return;
  CHostComboBox& combo = pFrame->GetHostCombo();
  CString first;
  if (combo.GetCount() > 0) combo.GetLBText(0, first);
  Check(first == "127.0.0.1", "the Telnet window lists the demo's Telnet host: " + first.str());
  CWnd* pEdit = combo.GetWindow(GW_CHILD);
  combo.SetWindowText("127.0.0.1");
  if (pEdit) AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
  const CVT100Terminal& term = pView->GetTerminal();
  auto shows = [&](const std::string& text) {
    return PumpUntil([&] { return TerminalText(term).find(text) != std::string::npos; }, 20000);
  };
  Check(shows("Choice:"), "the Telnet host's menu appeared");
  AfxSimulateKey(pView->m_hWnd, '1', 0, "1");
  AfxSimulateKey(pView->m_hWnd, VK_RETURN, 0, "\r");
  const std::string about =
      "Terminal type vt100, 80 columns by " + std::to_string(term.GetScreenRows()) + " rows.";
  Check(shows(about), "the Telnet host knows the terminal: " + about);
  AfxSimulateKey(pView->m_hWnd, 'Q', 0, "q");
  AfxSimulateKey(pView->m_hWnd, VK_RETURN, 0, "\r");
  Check(PumpUntil([&] { return !pFrame->HasConnectedClient(); }, 20000) && shows("Goodbye."),
        "the Telnet host said goodbye and closed the connection");
  pFrame->SendMessage(WM_CLOSE);
  PumpUntil([&] { return pTemplate->GetFirstDocPosition() == nullptr; });
}

// The view has neither a transfer nor a parse nor a message of its own
// waiting.
bool Settled(CWebView* pView) {
  MSG msg;
  return !pView->input && !pView->connection &&
         !PeekMessage(&msg, pView->m_hWnd, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}

std::string Title(CWebView* pView) { return pView->title.str(); }

std::string Address(const CWebRequest& request) {
  CString url;
  request.GetUrlText(url);
  return url.str();
}

// Clicks the link whose address ends with suffix, as the user would.
bool ClickLink(CWebView* pView, const std::string& suffix) {
  for (CHtmlElement* pLink : pView->links) {
    auto* pText = dynamic_cast<CTextElement*>(pLink);
    CAnchorRecord* pAnchor = pLink->GetAnchor();
    if (!pText || !pAnchor || pText->GetPieces().empty()) continue;
    const std::string url = pAnchor->m_strUrl.str();
    if (url.size() < suffix.size() || url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const CTextPiece& piece = pText->GetPieces().front();
    const LPARAM at =
        MAKELPARAM((piece.left + piece.right) / 2 - pView->scrollX, piece.top + 4 - pView->scrollY);
    pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    pView->SendMessage(WM_LBUTTONUP, 0, at);
    return true;
  }
  return false;
}

// hello.txt from the FTP server's pub/ listing shown in the window: a click
// on its link starts the Save File window, which saves it where the Save
// File dialog says.
void DownloadFromTheFtpServer(CWebView* pView, CMessageBoxScript& boxes) {
  const std::string target = std::string(g_ExeDir.c_str()) + "downloaded-hello.txt";
  CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
  const bool clicked = ClickLink(pView, "/pub/hello.txt");
  const bool started = clicked && PumpUntil([] { return !CSaveFileDlg::GetOpenWindows().empty(); }, 30000);
  const bool ended = PumpUntil([] { return CSaveFileDlg::GetOpenWindows().empty(); }, 30000);
  const std::string bytes = ReadFileBytes(target);
  Check(started && ended && bytes == "Hello from 127.0.0.1.\r\n" && boxes.Shown().empty(),
        "hello.txt came from the FTP server through the Save File window (" +
            (boxes.Shown().empty() ? bytes.substr(0, bytes.find('\r')) : boxes.LastText().str()) + ")");
  boxes.Clear();
}

// The web window from the Web command: the provider's home page, the links
// of the demo site, the page cache, a typed address and the ftp: link.
void BrowseTheDemoSite(CSuiteApp& app, CMessageBoxScript& boxes) {
  app.m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERNET_WEB, 0);
  CWebView* pView = FindWebWindow();
  Check(pView != nullptr, "the Web command opened a web window");
  if (!pView) return;
  bool shown = PumpUntil([&] { return Settled(pView) && pView->pageComplete; }, 30000);
  Check(shown && Title(pView) == "Wendaro demo provider" && Address(pView->current) == "http://127.0.0.1/",
        "Web shows " + Address(pView->current) + " titled \"" + Title(pView) + "\"");
  struct Step {
    const char* link;
    const char* title;
  };
  const Step steps[] = {{"/news.html", "What is new"},
                        {"/index.html", "Wendaro demo provider"},
                        {"/help.html", "Getting started"},
                        {"/index.html", "Wendaro demo provider"}};
  for (const Step& step : steps) {
    const bool clicked = ClickLink(pView, step.link);
    // A page the window keeps in memory needs no connection.
    const bool fetched = pView->connection != nullptr;
    shown = clicked && PumpUntil([&] { return Settled(pView); }, 30000);
    Check(shown && Title(pView) == step.title, std::string("a click on ") + step.link + " shows \"" +
                                                   Title(pView) + "\"" + (fetched ? "" : " from memory"));
    if (&step == &steps[3]) Check(!fetched, "the index came back from the page cache");
  }
  auto* pFrame = dynamic_cast<CWWWMDIChildWnd*>(pView->GetParentFrame());
  if (pFrame) {
    CUrlComboBox& box = pFrame->GetUrlBox();
    box.SetWindowText("127.0.0.1/news.html");
    if (CWnd* pEdit = box.GetWindow(GW_CHILD)) AfxSimulateKey(pEdit->m_hWnd, VK_RETURN, 0, "\r");
    shown = PumpUntil([&] { return Settled(pView); }, 30000);
    Check(shown && Title(pView) == "What is new", "a typed address shows \"" + Title(pView) + "\"");
  }
  pView->OnGoBack();
  shown = PumpUntil([&] { return Settled(pView); }, 30000);
  Check(shown && Title(pView) == "Wendaro demo provider", "Back shows \"" + Title(pView) + "\"");
  pView->OnGoForward();
  shown = PumpUntil([&] { return Settled(pView); }, 30000);
  Check(shown && Title(pView) == "What is new", "Forward shows \"" + Title(pView) + "\"");
  ClickLink(pView, "/index.html");
  PumpUntil([&] { return Settled(pView); }, 30000);
  boxes.Clear();
  const bool clicked = ClickLink(pView, "ftp://127.0.0.1/pub/");
  const bool session = pView->connection && pView->connection->GetKind() == CWebConnection::Ftp;
  // The session logs in, lists pub/ and the window shows the listing.
  const bool ended = PumpUntil([&] { return Settled(pView) && pView->pageComplete; }, 30000);
  std::string text;
  for (int i = 0; i < pView->elements.GetSize(); ++i) {
    if (auto* pText = dynamic_cast<CTextElement*>(pView->elements.GetAt(i)))
      text.append(pText->GetText(), static_cast<size_t>(pText->GetLength())) += '|';
  }
  const bool listed = text.find("README.txt") != std::string::npos &&
                      text.find("hello.txt") != std::string::npos &&
                      text.find("Up one directory") != std::string::npos;
  Check(clicked && session && ended && listed && boxes.Shown().empty(),
        "the ftp: link shows pub/ (README.txt, hello.txt, Up one directory)" +
            (boxes.Shown().empty() ? std::string() : " (" + boxes.LastText().str() + ")"));
  boxes.Clear();
  if (listed) DownloadFromTheFtpServer(pView, boxes);

  // Another program drives the window through DDE, as wendaro-dde does.
  QProcess dde;
  dde.start(WENDARO_DDE_PROGRAM,
            {"--hex", "request", "NETSCAPE", "WWW_OpenURL", "http://127.0.0.1/help.html,,FFFFFFFF,0"});
  const bool answered = PumpUntil([&] { return dde.state() == QProcess::NotRunning; }, 20000);
  shown = answered && dde.exitCode() == 0 && PumpUntil([&] { return Settled(pView); }, 30000);
  Check(shown && Title(pView) == "Getting started",
        "WWW_OpenURL of help.html through DDE shows \"" + Title(pView) + "\" (" +
            QString(dde.readAllStandardError()).trimmed().toStdString() + ")");

  // The mail window's Settings > Forward Mail Setup: the provider's mailbox
  // page, which the demo site serves.
  if (CGetMailMDIChildWnd* pMail = MailFrame(MailDocument(app))) {
    boxes.Clear();
    pMail->SendMessage(WM_COMMAND, ID_MAIL_FORWARD_SETUP, 0);
    shown = PumpUntil([&] { return Settled(pView) && Title(pView) == "Mail forwarding"; }, 30000);
    Check(shown && boxes.Shown().empty(),
          "Forward Mail Setup shows \"" + Title(pView) + "\"" +
              (boxes.Shown().empty() ? "" : " (" + boxes.LastText().str() + ")"));
  }
}

// IRC as the user tries it: the IRC command, Connect on the demo network
// (its list comes from the account service), #wendaro in the Join a Channel
// dialog, and a line typed in the channel window.
void JoinDemoChannel(CSuiteApp& app) {
  app.m_pMainWnd->SendMessage(WM_COMMAND, ID_INTERNET_IRC, 0);
  CIRCDoc* pDoc = GetIrcSession();
  CIrcConnectDlg* pDlg = pDoc && pDoc->GetServerFrame() ? pDoc->GetServerFrame()->GetConnectDlg() : nullptr;
  Check(pDlg != nullptr, "the IRC Connection dialog opened");
  if (!pDlg) return;
  Check(PumpUntil([&] { return !pDlg->IsDownloading(); }, 30000) && !pDlg->GetNetworks().empty() &&
            pDlg->GetNetworks()[0].strLabel == "Wendaro Demo IRC",
        "the account service named the demo IRC network");
  launchtest::WhenDialogShows<CJoinChannelDlg>([](CJoinChannelDlg& join) {
    join.SetDlgItemText(IDC_IRC_JOIN_CHANNEL, "#wendaro");
    launchtest::Click(join, IDOK);
  });
  pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  bool joined =
      PumpUntil([&] { return pDoc->GetSlotName(1) == "#wendaro" && pDoc->GetSlotWindow(1); }, 30000);
  Check(joined, "the IRC window joined #wendaro");
  if (!joined) return;
  CIRCMDIChildWnd* pChannel = pDoc->GetSlotWindow(1);
  bool member = PumpUntil([&] {
    const CStringArray& rows = pChannel->GetNickView()->GetListCtrl().GetRowTexts();
    for (int i = 0; i < rows.GetSize(); ++i)
      if (rows[i] == "jdoe" || rows[i] == "@jdoe") return true;
    return false;
  });
  Check(member, "jdoe is listed among the channel's members");
  pChannel->GetInputView()->SetWindowText("hello from the demo");
  AfxSimulateKey(pChannel->GetInputView()->m_hWnd, VK_RETURN, 0, "\r");
  CString text;
  pChannel->GetDisplayView()->GetWindowText(text);
  Check(text.Find("hello from the demo") >= 0, "a line typed in #wendaro is shown there");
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
  // The message of the day and the farewell follow the domain: neither
  // brings a box within this moment.
  PumpFor(1500);
  Check(app->GetDialer() && app->GetDialer()->m_strFullName == "John Doe",
        "the account service greeted John Doe");
  for (const CShownMessageBox& box : boxes.Shown()) Check(false, "no message box: " + box.strText.str());

  if (loggedIn) FetchSampleMail(*app);
  if (loggedIn && MappedPort(119) != 0) CheckDemoNews(Check);
  if (loggedIn) BrowseTheDemoSite(*app, boxes);

  std::string smtp = FirstReply(MappedPort(25), "");
  Check(smtp.rfind("220", 0) == 0, "the SMTP server answers: " + smtp.substr(0, smtp.find('\r')));
  std::string ftp = FirstReply(MappedPort(21), "");
  Check(ftp.rfind("220", 0) == 0, "the FTP server answers: " + ftp.substr(0, ftp.find('\r')));
  if (MappedPort(6667) != 0) {
    std::string irc = FirstReply(MappedPort(6667), "NICK demo\r\nUSER demo 0 * :Demo\r\n");
    Check(irc.find("irc.demo.wendaro.test") != std::string::npos, "the IRC server answers");
    if (loggedIn) JoinDemoChannel(*app);
  }
  if (loggedIn && MappedPort(23) != 0) TryTelnet(*app);

  // The user closes the program.
  if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
  app->ExitInstance();
  app.reset();
  Check(true, "the program ended");
  g_out.close();
  return g_bFailed ? 1 : 0;
}
