// The IRC Connection dialog: the provider's network list (read when valid,
// fetched otherwise, written back, deleted with the server window), the
// trial of a network's servers, "Other" hosts, and the refusals.

#include <QWidget>
#include <QWindow>

#include "irc/IrcNetworks.h"
#include "irc/IrcStrings.h"
#include "platform/core/Profile.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/WidgetBridge.h"
#include "shell/Globals.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/AccountServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"
#include "tests/support/ToolkitInput.h"

namespace ircsession {
namespace {

using testsupport::AccountServer;
using testsupport::AccountServerConfig;
using testsupport::PortMapGuard;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

std::vector<std::string> Labels(const CIrcConnectDlg& dlg) {
  std::vector<std::string> labels;
  for (const CIrcNetwork& network : dlg.GetNetworks()) labels.push_back(network.strLabel.str());
  return labels;
}

// The provider's list: one network on port 6667 of 127.0.0.1.
AccountServerConfig ProviderWithNetworks() {
  AccountServerConfig config;
  config.files["ircnets"] = "Fetched Net,fetched\r\n";
  config.ircNetworks["fetched"] = "127.0.0.1 6667\r\n";
  return config;
}

std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Waits for the network to be offered: without a valid list the dialog
// fills it only when the fetch from the provider has ended.
void ChooseNetwork(CIrcConnectDlg& dlg, const char* pszLabel) {
  auto* pCombo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_IRC_NETWORK));
  ASSERT_NE(pCombo, nullptr);
  int nIndex = -1;
  PumpUntil([&] { return (nIndex = pCombo->FindStringExact(-1, pszLabel)) >= 0; }, 10000);
  ASSERT_GE(nIndex, 0) << pszLabel;
  pCombo->SetCurSel(nIndex);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IRC_NETWORK, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(pCombo->m_hWnd));
}

TEST_F(IrcSessionTest, TheNetworkListIsFetchedUnlessAValidOneIsThere) {
  struct Case {
    const char* name;
    bool bWrite;
    bool bGoodChecksum;
    const char* version;
    bool bFetched;
  };
  const Case cases[] = {
      {"no list", false, true, "4.0", true},         {"valid list", true, true, "4.0", false},
      {"a newer version", true, true, "4.1", false}, {"a wrong checksum", true, false, "4.0", true},
      {"an older version", true, true, "3.9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountServer provider(ProviderWithNetworks());
    ASSERT_TRUE(provider.Listening());
    provider.Start();
    PortMapGuard map(std::map<int, int>{{1001, provider.Port()}});
    std::remove(home.File("ircnets").c_str());
    if (c.bWrite) {
      WriteNetworks({6667}, c.version);
      if (!c.bGoodChecksum) {
        std::string bytes = testsupport::ReadFileBytes(home.File("ircnets"));
        bytes.replace(0, bytes.find('\n'), "12345");
        testsupport::WriteFileBytes(home.File("ircnets"), bytes);
      }
    }
    ASSERT_NE(OpenSession(), nullptr);
    ASSERT_NE(ConnectDlg(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ConnectDlg()->IsDownloading(); }, 10000));
    EXPECT_EQ(provider.Connections(), c.bFetched ? 1 : 0);
    EXPECT_EQ(Labels(*ConnectDlg()),
              (std::vector<std::string>{c.bFetched ? "Fetched Net" : "Test Net", "Other"}));
    EXPECT_TRUE(ConnectDlg()->GetDlgItem(IDOK)->IsWindowEnabled());
    CString caption;
    ConnectDlg()->GetWindowText(caption);
    EXPECT_EQ(caption, "IRC Connection");
    if (c.bFetched) {
      // The fetched list is kept, valid, for the rest of the session.
      CString networks;
      CStringArray blocks;
      ASSERT_TRUE(IrcReadNetworks(home.File("ircnets").c_str(), "4.0", networks, blocks));
      EXPECT_EQ(networks, "Fetched Net,fetched");
      ASSERT_EQ(blocks.GetSize(), 1);
      EXPECT_EQ(blocks[0], "127.0.0.1 6667");
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    // Closing the server window deletes the list: the next session fetches.
    ServerFrame()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return serverTemplate->GetFirstDocPosition() == nullptr; }));
    doc = nullptr;
    EXPECT_TRUE(testsupport::ReadFileBytes(home.File("ircnets")).empty());
    provider.Stop();
  }
}

// Without a list from the provider the default networks are offered; the
// first one's ports are tried in order without a word, then the question.
TEST_F(IrcSessionTest, TheDefaultNetworkIsTriedPortByPortThenAsks) {
  AccountServer provider;  // serves no ircnets: the fetch is refused
  provider.Start();
  const int dead[] = {testsupport::FreeLoopbackPort(), testsupport::FreeLoopbackPort(),
                      testsupport::FreeLoopbackPort(), testsupport::FreeLoopbackPort()};
  PortMapGuard map(std::map<int, int>{
      {1001, provider.Port()}, {6667, dead[0]}, {6669, dead[1]}, {6671, dead[2]}, {6673, dead[3]}});
  SetProfile("DefaultHost", "127.0.0.1");
  ASSERT_NE(OpenSession(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !ConnectDlg()->IsDownloading(); }, 10000));
  // The service's refusal ("-ERR No such file.") is no news: the defaults
  // serve without a box.
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  EXPECT_EQ(Labels(*ConnectDlg()), (std::vector<std::string>{"TARVIX-EFnet", "TARVIX-Private", "Other"}));
  boxes->AnswerText("All Tarvix IRC servers are busy.", IDNO);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1u; }, 20000)) << PaneText(ServerFrame());
  EXPECT_EQ(boxes->Shown()[0].strCaption, "Connect");
  std::vector<std::string> attempts;
  for (const std::string& line : Lines(PaneText(ServerFrame())))
    if (line.rfind("Connecting to ", 0) == 0) attempts.push_back(line);
  EXPECT_EQ(attempts, (std::vector<std::string>{"Connecting to 127.0.0.1, port 6667. Please wait...",
                                                "Connecting to 127.0.0.1, port 6669. Please wait...",
                                                "Connecting to 127.0.0.1, port 6671. Please wait...",
                                                "Connecting to 127.0.0.1, port 6673. Please wait..."}));
  // No: the dialog is back, ready for another choice.
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ConnectDlg() && ConnectDlg()->IsWindowVisible(); }));
  EXPECT_TRUE(ConnectDlg()->GetDlgItem(IDOK)->IsWindowEnabled());
}

// "Other": the host typed is tried alone; what the server said before it
// closed is shown, and the host is kept (the ten newest).
TEST_F(IrcSessionTest, AnOtherHostShowsWhatTheServerSaidAndIsKept) {
  ScriptedServer& server = NewServer();
  server.ExpectPrefix("NICK ")
      .ExpectPrefix("USER ")
      .SendLine("ERROR :Closing link: jdoe (Too many connections)")
      .Close();
  server.Start();
  WriteNetworks({6667});
  SetProfile("count", "10");
  for (int i = 0; i < 10; ++i)
    SetProfile(("host" + std::to_string(i)).c_str(), ("old" + std::to_string(i) + ".test:6667").c_str());
  ASSERT_NE(OpenSession(), nullptr);
  ChooseNetwork(*ConnectDlg(), "Other");
  EXPECT_TRUE(ConnectDlg()->IsOtherMode());
  ConnectDlg()->SetDlgItemText(IDC_IRC_HOST, "127.0.0.1");
  ConnectDlg()->SetDlgItemText(IDC_IRC_PORT, std::to_string(server.Port()).c_str());
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, 10000)) << server.Report();
  EXPECT_TRUE(Contains(Boxes()[0], "Closing link: jdoe (Too many connections)")) << Boxes()[0];
  EXPECT_TRUE(Contains(Boxes()[0], "Please change your connection settings and try again.")) << Boxes()[0];
  EXPECT_TRUE(Contains(PaneText(ServerFrame()), "Closing link: jdoe (Too many connections)"));
  EXPECT_TRUE(Contains(PaneText(ServerFrame()), "Connection lost"));
  EXPECT_EQ(Profile("dserv"), "Other");
  EXPECT_EQ(Profile("othhost"), "127.0.0.1");
  EXPECT_EQ(Profile("count"), "10");
  EXPECT_EQ(Profile("host0"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(Profile("host9"), "old8.test:6667");
  ASSERT_EQ(ConnectDlg()->GetOtherHosts().size(), 10u);
  EXPECT_TRUE(ConnectDlg()->IsWindowVisible());
}

// A server that never completes the registration: the box gives the reason
// (no registration in time), not only "Connection failed", and the server
// window does not call the closed line "lost".
TEST_F(IrcSessionTest, ARegistrationThatNeverCompletesIsExplainedInTheBox) {
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "2", g_ProfileFile));
  testsupport::QuietClock clock(2500);
  ScriptedServer& server = NewServer();
  server.ExpectPrefix("NICK ").ExpectPrefix("USER ").Do(clock.QuietStep()).ExpectClose();
  server.Start();
  WriteNetworks({6667});
  ASSERT_NE(OpenSession(), nullptr);
  ChooseNetwork(*ConnectDlg(), "Other");
  ConnectDlg()->SetDlgItemText(IDC_IRC_HOST, "127.0.0.1");
  ConnectDlg()->SetDlgItemText(IDC_IRC_PORT, std::to_string(server.Port()).c_str());
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, 20000)) << server.Report();
  EXPECT_TRUE(Contains(Boxes()[0], "did not complete the registration within 2 seconds")) << Boxes()[0];
  EXPECT_TRUE(Contains(Boxes()[0], "Please change your connection settings and try again.")) << Boxes()[0];
  EXPECT_TRUE(Contains(PaneText(ServerFrame()), "did not complete the registration"));
  EXPECT_FALSE(Contains(PaneText(ServerFrame()), "Connection lost")) << PaneText(ServerFrame());
}

// The user types in the server window while a server that never completes
// the registration is tried: when the wait has ended and the box that says
// so is answered, the IRC Connection dialog comes back without taking the
// keyboard, also from a window system that activates every window it shows,
// so the rest of the line goes on in the server window and nothing reaches
// the dialog's fields.
TEST_F(IrcSessionTest, TheConnectionDialogBackAfterATimeOutLeavesTheKeyboardWhereTheUserTypes) {
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "2", g_ProfileFile));
  testsupport::QuietClock clock(2500);
  ScriptedServer& server = NewServer();
  server.ExpectPrefix("NICK ").ExpectPrefix("USER ").Do(clock.QuietStep()).ExpectClose();
  server.Start();
  WriteNetworks({6667});
  ASSERT_NE(OpenSession(), nullptr);
  ChooseNetwork(*ConnectDlg(), "Other");
  ConnectDlg()->SetDlgItemText(IDC_IRC_HOST, "127.0.0.1");
  ConnectDlg()->SetDlgItemText(IDC_IRC_PORT, std::to_string(server.Port()).c_str());
  const UINT fields[] = {IDC_IRC_NICK, IDC_IRC_FULL_NAME, IDC_IRC_HOST, IDC_IRC_PORT};
  auto FieldTexts = [&] {
    std::vector<std::string> texts;
    for (UINT nID : fields) {
      CString text;
      ConnectDlg()->GetDlgItemText(static_cast<int>(nID), text);
      texts.push_back(text.str());
    }
    return texts;
  };
  const std::vector<std::string> before = FieldTexts();
  boxes->AnswerTextOnScreen("did not complete the registration", IDOK);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return !ConnectDlg()->IsWindowVisible(); }));
  CIRCCmdView* pInput = ServerFrame()->GetInputView();
  ASSERT_TRUE(testsupport::ClickIntoActivating(*pInput));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == pInput->m_hWnd; }));
  ASSERT_TRUE(testsupport::TypeText("typing "));
  ASSERT_TRUE(PumpUntil([&] { return ConnectDlg()->IsWindowVisible() != FALSE; }, 20000)) << server.Report();
  ASSERT_FALSE(Boxes().empty());
  ASSERT_TRUE(boxes->Shown()[0].bOnScreen);
  // The user goes on typing once the window system has shown the dialog
  // (it asks to activate a window before it reports it on screen).
  QWidget* pDialog = AfxWidgetFromHandle(ConnectDlg()->m_hWnd);
  ASSERT_NE(pDialog, nullptr);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
    return pDialog->windowHandle() && pDialog->windowHandle()->isExposed() &&
           CWnd::GetActiveWindow() == main.Get();
  }));
  ASSERT_TRUE(testsupport::TypeText("after"));
  CString typed;
  pInput->GetWindowText(typed);
  EXPECT_EQ(typed.str(), "typing after");
  EXPECT_EQ(FieldTexts(), before);
  EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
  EXPECT_EQ(CWnd::GetActiveWindow(), main.Get());
}

// A nick with a letter beyond ASCII, typed into the Nickname box, is refused
// before anything is tried, as /nick refuses it: the server would drop it
// and the registration would wait for a welcome that never comes.
TEST_F(IrcSessionTest, ConnectRefusesANickBeyondAscii) {
  ScriptedServer& server = NewServer();
  ScriptRegistration(server);
  server.Start();
  WriteNetworks({server.Port()});
  ASSERT_NE(OpenSession(), nullptr);
  CWnd* pNick = ConnectDlg()->GetDlgItem(IDC_IRC_NICK);
  ASSERT_NE(pNick, nullptr);
  pNick->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pNick->m_hWnd; }));
  ASSERT_TRUE(testsupport::PressKeys("Ctrl+A"));
  ASSERT_TRUE(testsupport::TypeText("J\xc3\xbcrgen"));
  ASSERT_TRUE(testsupport::PressKeys("Return"));
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); })) << PaneText(ServerFrame());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid nickname. Please change your request."});
  EXPECT_TRUE(ConnectDlg()->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), pNick->m_hWnd);
  EXPECT_FALSE(Contains(PaneText(ServerFrame()), "Connecting"));
  EXPECT_EQ(server.Received(), "");
}

// "Other" keeps a host once for each port it was used with.
TEST_F(IrcSessionTest, AnOtherHostIsKeptForEachOfItsPorts) {
  SetProfile("count", "1");
  SetProfile("host0", "127.0.0.1:6667");
  WriteNetworks({6667});
  ASSERT_NE(OpenSession(), nullptr);
  ChooseNetwork(*ConnectDlg(), "Other");
  ConnectDlg()->SetDlgItemText(IDC_IRC_HOST, "127.0.0.1");
  ConnectDlg()->SetDlgItemText(IDC_IRC_PORT, "7000");
  boxes->AnswerText("All Tarvix IRC servers are busy.", IDNO);
  PressConnect();
  EXPECT_EQ(Profile("count"), "2");
  EXPECT_EQ(Profile("host0"), "127.0.0.1:7000");
  EXPECT_EQ(Profile("host1"), "127.0.0.1:6667");
  ConnectDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

// A host kept with several ports shows its port in each of its rows, and
// the dialog opens again on the port used last.
TEST_F(IrcSessionTest, OtherHostRowsShowTheirPortsAndTheLastUsedIsChosen) {
  ScriptedServer& server = NewServer();
  server.ExpectPrefix("NICK ").ExpectClose();
  server.Start();
  const std::string port = std::to_string(server.Port());
  SetProfile("count", "3");
  SetProfile("host0", "127.0.0.1:1");
  SetProfile("host1", ("127.0.0.1:" + port).c_str());
  SetProfile("host2", "chat.test:6667");
  SetProfile("othhost", "127.0.0.1");
  WriteNetworks({6667});
  const struct {
    std::vector<std::string> rows;
    std::string port;  // of the row chosen as the dialog opens
  } openings[] = {{{"127.0.0.1:1", "127.0.0.1:" + port, "chat.test"}, "1"},
                  {{"127.0.0.1:" + port, "127.0.0.1:1", "chat.test"}, port}};
  for (const auto& opening : openings) {
    ASSERT_NE(OpenSession(), nullptr);
    ChooseNetwork(*ConnectDlg(), "Other");
    auto* pHost = static_cast<CComboBox*>(ConnectDlg()->GetDlgItem(IDC_IRC_HOST));
    std::vector<std::string> rows;
    for (int i = 0; i < pHost->GetCount(); ++i) {
      CString text;
      pHost->GetLBText(i, text);
      rows.push_back(text.str());
    }
    EXPECT_EQ(rows, opening.rows);
    EXPECT_EQ(pHost->GetCurSel(), 0);
    CString shownPort;
    ConnectDlg()->GetDlgItemText(IDC_IRC_PORT, shownPort);
    EXPECT_EQ(shownPort.str(), opening.port);
    if (&opening != &openings[0]) break;
    // The user picks the other port of 127.0.0.1 and connects: the host
    // without its port, on the port of the row.
    pHost->SetCurSel(1);
    ConnectDlg()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IRC_HOST, CBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(pHost->m_hWnd));
    PressConnect();
    EXPECT_TRUE(WaitReceived(server, "NICK ")) << server.Report();
    EXPECT_EQ(Profile("othhost"), "127.0.0.1");
    EXPECT_EQ(Profile("count"), "3");
    EXPECT_EQ(Profile("host0"), "127.0.0.1:" + port);
    EXPECT_EQ(Profile("host1"), "127.0.0.1:1");
    // Cancel stops the attempt, a second Cancel ends the session.
    ConnectDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return ConnectDlg() && ConnectDlg()->GetDlgItem(IDOK)->IsWindowEnabled(); }));
    ConnectDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return serverTemplate->GetFirstDocPosition() == nullptr; }));
    doc = nullptr;
  }
}

// Each switch folds or unfolds the "Other" part: the height changes, the
// width and the place stay.
TEST_F(IrcSessionTest, SwitchingToOtherAndBackKeepsTheDialogsWidthAndPlace) {
  WriteNetworks({6667});
  ASSERT_NE(OpenSession(), nullptr);
  CIrcConnectDlg* dlg = ConnectDlg();
  ASSERT_NE(dlg, nullptr);
  ChooseNetwork(*dlg, "Test Net");
  CRect folded;
  dlg->GetWindowRect(&folded);
  ChooseNetwork(*dlg, "Other");
  CRect unfolded;
  dlg->GetWindowRect(&unfolded);
  EXPECT_GT(unfolded.Height(), folded.Height());
  for (int i = 0; i < 20; ++i) {
    const bool bOther = i % 2 == 0;
    ChooseNetwork(*dlg, bOther ? "Test Net" : "Other");
    CRect rect;
    dlg->GetWindowRect(&rect);
    const CRect& expected = bOther ? folded : unfolded;
    EXPECT_EQ(Edges(rect), Edges(expected)) << "switch " << i;
  }
}

TEST_F(IrcSessionTest, ConnectRefusesWithoutWhatTheConnectionNeeds) {
  struct Case {
    const char* name;
    bool bDialer;
    const char* hostName;
    const char* nick;
    const char* message;
  };
  const Case cases[] = {
      {"not logged on", false, "dialup-17.tarvix.net", "jdoe", "Please log on to Tarvix first!"},
      {"no local host", true, "", "jdoe",
       "Your local host IP is not available. This may be caused by using an expired account. Please log off "
       "and "
       "try again."},
      {"no nickname", true, "dialup-17.tarvix.net", "", "Please enter your IRC nickname."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list goes with each session.
    WriteNetworks({6667});
    boxes->Clear();
    app.m_pDialer = c.bDialer ? dialer.get() : nullptr;
    dialer->m_strHostName = c.hostName;
    ASSERT_NE(OpenSession(), nullptr);
    ConnectDlg()->SetDlgItemText(IDC_IRC_NICK, c.nick);
    PressConnect();
    testsupport::PumpUntilWindow([&] { return !Boxes().empty(); });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.message);
    EXPECT_TRUE(ConnectDlg()->IsWindowVisible());
    EXPECT_FALSE(Contains(PaneText(ServerFrame()), "Connecting"));
    // Cancel with no attempt running ends the session.
    ConnectDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return serverTemplate->GetFirstDocPosition() == nullptr; }));
    doc = nullptr;
  }
}

}  // namespace
}  // namespace ircsession
