/*
 * Helpers for driving the IRC chat windows against servers on the loopback address. SetUp saves
 * the process globals (program directory, profile file, client version, auth host), points them at
 * a temporary home, loads the socket table and registers the server, channel and list templates on
 * an MDI main window. TearDown opens the shared gate, destroys the windows, drains the queue and
 * then restores the globals. The session helpers build on each other: OpenRegistered scripts the
 * registration, writes ircnets for the server's port, opens the session and presses Connect. The
 * channel helpers then join through the server window, and Feed hands server lines straight to the
 * document. OtherUser is a separate bare client that records what it receives.
 */
#include "tests/irc/session/IrcSession.h"

#include "irc/IrcListDoc.h"
#include "irc/IrcListMdiWnd.h"
#include "irc/IrcListView.h"
#include "irc/IrcNetworks.h"
#include "irc/JoinChannelDlg.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/net/Winsock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Wnd.h"
#include "shell/Globals.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"

namespace ircsession {

using testsupport::PumpFor;
using testsupport::PumpUntil;

// Each LF ends a line and one trailing CR is dropped, so "a\r\nb\n" gives {"a","b"} with no empty
// last entry, "a\n\nb" keeps the blank middle line, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string::npos ? text.size() : lf;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void IrcSessionTest::SetUp() {
  // The globals outlive the test, so each is saved here and put back in TearDown.
  m_oldExeDir = g_ExeDir;
  m_oldProfile = g_ProfileFile;
  m_oldVersion = g_ClientVersion;
  m_oldAuthHost = g_AuthHost;
  // The trailing slash matters because WriteNetworks appends "ircnets" directly to g_ExeDir.
  g_ExeDir = (home.Path() + "/").c_str();
  g_ProfileFile = home.File("pavlune.ini").c_str();
  g_ClientVersion = "4.0";
  g_AuthHost = "127.0.0.1";
  // Port 113 needs privileges, and another test may hold any fixed port.
  SetProfile("IdentPort", std::to_string(testsupport::FreeLoopbackPort()).c_str());
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  boxes = std::make_unique<CMessageBoxScript>();

  app.m_strLoginName = "jdoe";
  dialer = std::make_unique<CDialer>(nullptr);
  dialer->m_strHostName = "dialup-17.tarvix.net";
  dialer->m_strFullName = "John Doe";
  // The document code reaches the dialer and the templates through the application object, so
  // these assignments must precede any OpenSession.
  app.m_pDialer = dialer.get();
  ASSERT_TRUE(main.Create(1000, 760));
  serverTemplate =
      main.AddTemplate(6, RUNTIME_CLASS(CIRCDoc), RUNTIME_CLASS(CIrcMainWnd), RUNTIME_CLASS(CIRCView));
  channelTemplate =
      main.AddTemplate(263, RUNTIME_CLASS(CIrcChanDoc), RUNTIME_CLASS(CIrcChanWnd), RUNTIME_CLASS(CIRCView));
  listTemplate = main.AddTemplate(6, RUNTIME_CLASS(CIrcListDoc), RUNTIME_CLASS(CIrcListMdiWnd),
                                  RUNTIME_CLASS(CIrcListView));
  app.m_pIrcTemplate = serverTemplate;
  app.m_pIrcChanTemplate = channelTemplate;
  app.m_pIrcListTemplate = listTemplate;
}

void IrcSessionTest::TearDown() {
  // A scripted session parked in the recording step of ScriptRegistration only leaves its loop
  // once the gate opens, so this comes before anything is torn down.
  gate->Open();
  main.Destroy();
  // Pumping and then discarding every queued message keeps messages posted by the destroyed
  // windows from reaching the next test.
  PumpFor(20);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Servers are released after the gate is open and the windows are gone, and before the socket
  // table is deleted.
  m_servers.clear();
  app.m_strLoginName.Empty();
  dialer.reset();
  boxes.reset();
  delete g_pNetApi;
  g_pNetApi = nullptr;
  SetNetAppHooks({});
  g_ExeDir = m_oldExeDir;
  g_ProfileFile = m_oldProfile;
  g_ClientVersion = m_oldVersion;
  g_AuthHost = m_oldAuthHost;
}

testsupport::ScriptedServer& IrcSessionTest::NewServer() {
  // Each server is held by unique_ptr, so the returned reference stays valid when later calls grow
  // the vector.
  m_servers.push_back(std::make_unique<testsupport::ScriptedServer>());
  return *m_servers.back();
}

std::string IrcSessionTest::Profile(const char* pszKey) const {
  // A missing key yields the empty default; values longer than the 1,024-byte buffer come back cut
  // short.
  char value[1024] = {};
  GetPrivateProfileString("IRC", pszKey, "", value, sizeof value, g_ProfileFile);
  return value;
}

void IrcSessionTest::SetProfile(const char* pszKey, const char* pszValue) {
  WritePrivateProfileString("IRC", pszKey, pszValue, g_ProfileFile);
}

CIRCDoc* IrcSessionTest::OpenSession() {
  // A null path makes the template create a new document; the cast leaves doc null if the template
  // made some other type.
  doc = dynamic_cast<CIRCDoc*>(serverTemplate->OpenDocumentFile(nullptr));
  EXPECT_NE(doc, nullptr);
  if (doc) {
    EXPECT_TRUE(
        testsupport::PumpUntilWindow([&] { return ConnectDlg() && ConnectDlg()->IsWindowVisible(); }));
  }
  return doc;
}

CIrcConnectDlg* IrcSessionTest::ConnectDlg() const {
  // This turns null once the connection dialog is gone, which OpenRegisteredAt takes as a sign
  // that connecting finished.
  return ServerFrame() ? ServerFrame()->GetConnectDlg() : nullptr;
}

void IrcSessionTest::WriteNetworks(const std::vector<int>& ports, const char* version) {
  CStringArray blocks;
  CString block;
  for (int port : ports) {
    CString line;
    line.Format("127.0.0.1 %d", port);
    if (!block.IsEmpty()) block += "\r\n";
    block += line;
  }
  blocks.Add(block);
  ASSERT_TRUE(IrcWriteNetworks(g_ExeDir + "ircnets", version, "Test Net,test", blocks));
}

void IrcSessionTest::PressConnect() {
  CIrcConnectDlg* pDlg = ConnectDlg();
  ASSERT_NE(pDlg, nullptr);
  pDlg->SendMessage(WM_COMMAND, IDOK, 0);
}

void IrcSessionTest::ScriptRegistration(testsupport::ScriptedServer& server, const char* nick) {
  // Steps run in order: the two expected prefixes, the 001 and 002 replies, the recording loop,
  // and finally closing the line.
  server.ExpectPrefix(std::string("NICK ") + nick)
      .ExpectPrefix("USER ")
      .SendLine(std::string(":irc.test 001 ") + nick + " :Welcome to the test network")
      .SendLine(std::string(":irc.test 002 ") + nick + " :Your host is irc.test, running version ngircd-26.1")
      .Do([g = gate](testsupport::ScriptedServer::Session& s) {
        // Everything the session sends from here on is recorded, until the
        // test opens the gate or the session closes the line.
        std::string line;
        // Wait(0) only polls the gate; Readable waits up to 20 ms, and a failed ReadLine means the
        // session closed the line.
        while (!g->Wait(0))
          if (s.Readable(20) && !s.ReadLine(line)) break;
        return true;
      })
      .Close();
}

void IrcSessionTest::OpenRegistered(testsupport::ScriptedServer& server) {
  ScriptRegistration(server);
  server.Start();
  OpenRegisteredAt(server.Port());
  ASSERT_TRUE(doc && doc->IsRegistered()) << server.Report();
}

void IrcSessionTest::OpenRegisteredAt(int nPort, int nTimeoutMs) {
  WriteNetworks({nPort});
  ASSERT_NE(OpenSession(), nullptr);
  // The handler runs later, while PumpUntil pumps, so it and the wait below share a heap flag
  // rather than a local.
  auto cancelled = std::make_shared<bool>(false);
  // Registered before Connect is pressed, so it is already waiting when the dialog appears after
  // registration.
  testsupport::WhenDialogUp<CJoinChannelDlg>([cancelled](CJoinChannelDlg& dlg) {
    testsupport::Click(dlg, IDCANCEL);
    *cancelled = true;
  });
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return doc->IsRegistered() && !ConnectDlg(); }, nTimeoutMs))
      << PaneText(ServerFrame());
  ASSERT_TRUE(PumpUntil([cancelled] { return *cancelled; })) << "the Join a Channel dialog";
  // The server's version reply (002) decides how the engine names channels
  // and which verb joins one; it may come in a later read than the welcome.
  ASSERT_TRUE(PumpUntil([&] { return Contains(PaneText(ServerFrame()), "running version"); }, nTimeoutMs))
      << "the version reply: " << PaneText(ServerFrame());
}

CIRCMDIChildWnd* IrcSessionTest::JoinChannel(testsupport::ScriptedServer& server,
                                             const std::string& channel) {
  Type(ServerFrame(), "/join " + channel);
  // The server must see the JOIN before the echo is fed, otherwise the document has no pending
  // join to match.
  EXPECT_TRUE(WaitReceived(server, "JOIN " + channel)) << server.Report();
  Feed({":jdoe!j@h JOIN :" + channel});
  // Falls back to scanning the named slots; a result of zero or below yields null.
  int t = doc->FindPendingJoin(channel.c_str());
  for (int slot = 1; slot < CIRCDoc::kSlots && t < 0; ++slot)
    if (doc->GetSlotName(slot) == channel.c_str()) t = slot;
  return t > 0 ? SlotWindow(t) : nullptr;
}

void IrcSessionTest::OpenQuietWindowOver(CIRCMDIChildWnd* pChannel, const char* pszTyped,
                                         CIRCMDIChildWnd** ppQuiet) {
  *ppQuiet = nullptr;
  pChannel->MDIActivate();
  if (pszTyped) {
    CIRCCmdView* pInput = pChannel->GetInputView();
    // Keystrokes from TypeText go to the focused window, so the input line must have the keyboard
    // first.
    ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    ASSERT_TRUE(testsupport::TypeText(pszTyped));
  }
  Feed({":q6!q@h PRIVMSG jdoe :psst"});
  for (int t = 1; t < CIRCDoc::kSlots && !*ppQuiet; ++t)
    if (doc->GetSlotName(t) == "q6") *ppQuiet = SlotWindow(t);
  ASSERT_NE(*ppQuiet, nullptr);
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return testsupport::Shown(*ppQuiet); }));
}

CIRCMDIChildWnd* IrcSessionTest::OpenMaximizedChannel(testsupport::ScriptedServer& server,
                                                      const std::string& channel) {
  OpenRegistered(server);
  // An ASSERT inside OpenRegistered only returns from that helper, so the state is checked again
  // here.
  if (!doc || !doc->IsRegistered()) return nullptr;
  CIRCMDIChildWnd* pWindow = JoinChannel(server, channel);
  if (pWindow) pWindow->MDIMaximize();
  return pWindow;
}

CIRCMDIChildWnd* IrcSessionTest::OpenMaximizedChatWith(const std::vector<std::string>& texts) {
  CIRCMDIChildWnd* pWindow = OpenMaximizedChannel(NewServer(), "#chat");
  if (!pWindow) return nullptr;
  for (const std::string& text : texts) Feed({":bob!b@h PRIVMSG #chat :" + text});
  return pWindow;
}

void IrcSessionTest::OpenWithChannels(const std::vector<std::string>& channels,
                                      std::vector<CIRCMDIChildWnd*>* pWindows) {
  testsupport::ScriptedServer& server = NewServer();
  OpenRegistered(server);
  for (const std::string& channel : channels) {
    CIRCMDIChildWnd* pWindow = JoinChannel(server, channel);
    ASSERT_NE(pWindow, nullptr) << channel;
    pWindows->push_back(pWindow);
  }
}

CIRCMDIChildWnd* IrcSessionTest::ChatWithEveryWindowInUse(testsupport::ScriptedServer& server) {
  OpenRegistered(server);
  // The fatal-failure check stops this helper after a failed assertion inside OpenRegistered,
  // which would otherwise not end the test.
  if (HasFatalFailure()) return nullptr;
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#chat");
  EXPECT_NE(pChannel, nullptr);
  if (!pChannel) return nullptr;
  Feed({":bob!b@h PRIVMSG jdoe :one", ":carol!c@h PRIVMSG jdoe :two", ":dave!d@h PRIVMSG jdoe :three"});
  // Counts the windows after #chat and the three private conversations from bob, carol and dave.
  EXPECT_EQ(doc->GetOpenWindowCount(), 5);
  pChannel->MDIMaximize();
  pChannel->MDIActivate();
  CIRCCmdView* pInput = pChannel->GetInputView();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  return pChannel;
}

void IrcSessionTest::Feed(const std::vector<std::string>& lines) {
  std::string block;
  // The lines go over in one call as a single block, as if they arrived in one read.
  for (const std::string& line : lines) block += line + "\r\n";
  doc->OnReceiveData(block.c_str());
}

void IrcSessionTest::Type(CIRCMDIChildWnd* pFrame, const std::string& line) {
  ASSERT_NE(pFrame, nullptr);
  CIRCCmdView* pInput = pFrame->GetInputView();
  ASSERT_NE(pInput, nullptr);
  pInput->SetWindowText(line.c_str());
  // Enter is simulated with its "\r" character so the input view handles it as typed text.
  AfxSimulateKey(pInput->m_hWnd, VK_RETURN, 0, "\r");
}

std::string IrcSessionTest::PaneText(CIRCMDIChildWnd* pFrame) {
  if (!pFrame || !pFrame->GetDisplayView()) return std::string();
  CString text;
  pFrame->GetDisplayView()->GetWindowText(text);
  return text.str();
}

std::vector<std::string> IrcSessionTest::Boxes() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : boxes->Shown()) texts.push_back(box.strText.str());
  return texts;
}

bool IrcSessionTest::WaitReceived(testsupport::ScriptedServer& server, const std::string& prefix,
                                  int nTimeoutMs) {
  return PumpUntil(
      [&] {
        for (const std::string& line : Lines(server.Received()))
          if (line.rfind(prefix, 0) == 0) return true;
        return false;
      },
      nTimeoutMs);
}

OtherUser::OtherUser() : m_client(nullptr) {
  m_client.SetReceiveHandler([this](const char* pszBlock) {
    for (const std::string& line : Lines(pszBlock)) {
      // The reply echoes the rest of the line, so "PING :irc.test" is answered with "PONG
      // :irc.test"; the PING itself is still recorded.
      if (line.rfind("PING ", 0) == 0) m_client.SendLine(("PONG " + line.substr(5)).c_str());
      lines.push_back(line);
    }
  });
}

bool OtherUser::Register(int nPort, const std::string& nick) {
  // False if connecting fails or the connection is not up before PumpUntil's default wait ends.
  if (!m_client.Connect("127.0.0.1", nPort) || !PumpUntil([&] { return m_client.IsConnected(); }))
    return false;
  m_client.SendLine(("NICK " + nick).c_str());
  m_client.SendLine(("USER " + nick + " 0 * :" + nick).c_str());
  // The spaces around the nick keep a longer nick with the same start from matching; registration
  // gets up to ten seconds.
  return PumpUntil([&] { return Has(" 001 " + nick + " "); }, 10000);
}

bool OtherUser::Has(const std::string& part) const {
  for (const std::string& line : lines)
    if (Contains(line, part)) return true;
  return false;
}

std::string OtherUser::Transcript() const {
  std::string text;
  // Each recorded line ends with LF, ready to print in a failure message.
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace ircsession
