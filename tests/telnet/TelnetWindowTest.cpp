// The Telnet window: connecting from the host field, telnet: links, the
// status texts, disconnecting; and against inetutils-telnetd.
#include <gtest/gtest.h>

#include "platform/core/DialogIds.h"
#include "platform/net/WinsockTest.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/telnet/TelnetWindow.h"
#include "tests/telnet/Telnetd.h"

using testsupport::PortMapGuard;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

namespace telnettest {
namespace {

constexpr DWORD kLoopback = 0x0100007F;  // 127.0.0.1, network order

// The tests' host names are resolved to loopback and then reach the scripted servers through the
// port map.
class TelnetFrameTest : public TelnetWindowTest {
 protected:
  void SetUp() override {
    TelnetWindowTest::SetUp();
    // Names in the tests are ours: they all lead to 127.0.0.1.
    WsSetTestResolver([](const char*, std::vector<DWORD>& addrs) {
      addrs = {kLoopback};
      return 0;
    });
  }
  void TearDown() override {
    // The resolver is removed before the base TearDown runs, so later fixtures resolve names
    // normally.
    WsSetTestResolver(nullptr);
    TelnetWindowTest::TearDown();
  }
  static std::string Field(const TelnetWindow& w) {
    CString text;
    // The host field's text, as it is shown, not its list entries.
    w.Combo().GetWindowText(text);
    return text.str();
  }
};

TEST_F(TelnetFrameTest, ANewWindowIsTitledTelnetWithTheFocusForTheHostField) {
  TelnetWindow w = Open();
  ASSERT_NE(w.view, nullptr);
  EXPECT_EQ(std::string(w.view->GetDocument()->GetTitle().c_str()), "Telnet");
  // A fresh window puts the host field first and has an edit child to type into.
  EXPECT_TRUE(w.frame->IsComboFirst());
  EXPECT_NE(w.ComboEdit(), nullptr);
  EXPECT_TRUE(w.view->IsLive());
}

TEST_F(TelnetFrameTest, ALinksPortServesThatConnectionOnly) {
  ScriptedServer linkHost, plainHost;
  linkHost.Accept().ExpectClose();
  plainHost.Accept().ExpectClose();
  linkHost.Start();
  plainHost.Start();
  // 2323 is routed to linkHost and 23 to plainHost, so the port a connect uses shows up as which
  // server counts the connection.
  PortMapGuard ports({{2323, linkHost.Port()}, {23, plainHost.Port()}});

  CTelnetTarget target;
  target.m_strHost = "bbs.example";
  target.m_nPort = 2323;
  // The link's port 2323 should reach linkHost, while the window's own port stays 23.
  ASSERT_TRUE(OpenTelnetSession(target));
  ASSERT_EQ(WindowCount(), 1);
  TelnetWindow w = FirstWindow();
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  // The connect completes before the host's thread has counted the accept.
  EXPECT_TRUE(PumpUntil([&] { return linkHost.Connections() == 1; }, 10000)) << linkHost.Connections();
  EXPECT_EQ(Field(w), "bbs.example");
  EXPECT_EQ(w.Status(), "Telnet connected.");
  EXPECT_EQ(w.Terminal().m_nPort, 23) << "the link's port is not the window's";

  // The next host typed goes to the terminal's port, after the question.
  script->AnswerText("Do you want to close current connection to bbs.example?", IDYES);
  w.EnterHost("shell.example");
  ASSERT_TRUE(PumpUntil([&] { return plainHost.Connections() == 1 && w.Connected(); }, 10000)) << w.Status();
  EXPECT_EQ(linkHost.Connections(), 1);
  EXPECT_EQ(std::string(w.frame->GetClient()->GetHost().c_str()), "shell.example");
  // The only box shown is the close question; answering IDYES closes the link's connection before
  // the new one opens.
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_TRUE(linkHost.Finish()) << "the first connection was closed";

  // Entering the link's host again by hand uses the terminal's port too.
  script->AnswerText("Do you want to close", IDYES);
  w.EnterHost("bbs.example");
  // The result is left unchecked on purpose: this is only a bounded wait, and the check that
  // follows is that linkHost saw no second connection.
  PumpUntil([&] { return w.Connected() || plainHost.Connections() > 1; }, 5000);
  EXPECT_EQ(linkHost.Connections(), 1);
}

TEST_F(TelnetFrameTest, TheConnectedHostEnteredAgainIsOnlyReported) {
  ScriptedServer host;
  host.Accept().ExpectClose();
  host.Start();
  TelnetWindow w = Open();
  // The terminal's port is pointed at the server, so a host typed without a port reaches it.
  w.Terminal().m_nPort = host.Port();
  w.EnterHost("127.0.0.1");
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  CTelnetClient* pClient = w.frame->GetClient();
  w.EnterHost("127.0.0.1");
  PumpUntil([&] { return !script->Shown().empty(); });
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].strText.str(), "127.0.0.1 is already connected");
  // The same client object shows that no reconnect happened.
  EXPECT_EQ(w.frame->GetClient(), pClient);
  EXPECT_TRUE(w.Connected());
  EXPECT_TRUE(PumpUntil([&] { return host.Connections() == 1; }, 10000)) << host.Connections();

  // No to the question keeps the connection.
  script->AnswerText("Do you want to close current connection to 127.0.0.1?", IDNO);
  w.EnterHost("other.example");
  PumpUntil([&] { return script->Shown().size() >= 2; });
  EXPECT_EQ(w.frame->GetClient(), pClient);
  // Answering IDNO leaves the original client in place, and the second box is the only one added.
  EXPECT_EQ(script->Shown().size(), 2u);
}

// "host:port" in the host field: the port serves that connection and the
// text goes into the history as typed; a port that is not one is refused
// with a message, and nothing else happens.
TEST_F(TelnetFrameTest, AHostWithAPortConnectsThereAndABadPortIsRefused) {
  ScriptedServer host;
  host.Accept().ExpectClose();
  host.Start();
  TelnetWindow w = Open();
  // For example, if the server listens on 40000 the field receives "shell.example:40000".
  const std::string text = "shell.example:" + std::to_string(host.Port());
  w.EnterHost(text);
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  EXPECT_TRUE(PumpUntil([&] { return host.Connections() == 1; }, 10000)) << host.Connections();
  EXPECT_EQ(std::string(w.frame->GetClient()->GetHost().c_str()), "shell.example");
  EXPECT_EQ(w.frame->GetClient()->GetPort(), host.Port());
  EXPECT_EQ(w.Terminal().m_nPort, 23) << "the window's port stays";
  // The history holds exactly one entry, the text as typed, port included.
  ASSERT_EQ(w.Combo().GetCount(), 1);
  CString listed;
  w.Combo().GetLBText(0, listed);
  EXPECT_EQ(listed.str(), text);
  w.EnterHost(text);
  // Entering the same text again is reported using that text, port and all.
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].strText.str(), text + " is already connected");

  CTelnetClient* pClient = w.frame->GetClient();
  // The bad ports cover zero, one above the top of the range, an empty port, a name, a negative
  // number and too many digits.
  for (const char* bad : {"shell.example:0", "shell.example:65536", "shell.example:", "shell.example:telnet",
                          "shell.example:-5", "shell.example:123456"}) {
    // The count is taken before each entry, so each bad port has to add exactly one message.
    size_t nShown = script->Shown().size();
    w.EnterHost(bad);
    PumpUntil([&] { return script->Shown().size() > nShown; });
    ASSERT_EQ(script->Shown().size(), nShown + 1) << bad;
    EXPECT_EQ(script->Shown().back().strText.str(),
              std::string("The port in \"") + bad + "\" must be a number from 1 to 65535.");
    EXPECT_EQ(w.frame->GetClient(), pClient) << bad << ": the connection stays";
    EXPECT_EQ(w.Combo().GetCount(), 1) << bad << " stays out of the history";
  }
}

// The host field holds what was typed: a longer host in the history does not
// complete it.
TEST_F(TelnetFrameTest, EnterConnectsToWhatWasTypedNotToTheHistory) {
  ScriptedServer plain, other;
  plain.Accept().ExpectClose();
  plain.Start();
  PortMapGuard ports({{23, plain.Port()}, {2323, other.Port()}});
  TelnetWindow w = Open();
  // This seeds the history with a longer entry that starts with what will be typed.
  w.Combo().EnterHost("host1:2323");
  w.Combo().SetWindowText("");
  ::SetFocus(w.ComboEdit());
  for (char ch : std::string("host1")) {
    const char key[2] = {ch, 0};
    // Keys go straight to the edit child: letters use their capital virtual key and digits use
    // themselves.
    AfxSimulateKey(w.ComboEdit(), ch >= 'a' ? static_cast<UINT>(ch - 'a' + 'A') : static_cast<UINT>(ch), 0,
                   key);
  }
  EXPECT_EQ(Field(w), "host1");
  AfxSimulateKey(w.ComboEdit(), VK_RETURN, 0, "\r");
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  // The connect completes before the host's thread has counted the accept.
  EXPECT_TRUE(PumpUntil([&] { return plain.Connections() == 1; }, 10000)) << plain.Connections();
  // other is never started, so a connect that used the history's 2323 would have been routed there
  // instead of to plain.
  EXPECT_EQ(other.Connections(), 0);
  EXPECT_EQ(w.frame->GetClient()->GetPort(), 23);
}

TEST_F(TelnetFrameTest, ASecondLinkWhileTheFirstWindowOpensIsRefused) {
  CTelnetTarget first, second;
  first.m_strHost = "first.example";
  second.m_strHost = "second.example";
  // Opening a window can run the message loop; a link arrives meanwhile.
  BOOL bSecond = TRUE;
  bool bAsked = false;
  m_app->onChildActivated = [&] {
    if (bAsked) return;
    // bAsked limits the hook to the first activation, so the nested open cannot recurse through
    // its own window.
    bAsked = true;
    bSecond = OpenTelnetSession(second);
  };
  // Port 23 leads to an unused loopback port, so the first window's connect reaches no server.
  PortMapGuard ports(std::map<int, int>{{23, UnusedLoopbackPort()}});
  EXPECT_TRUE(OpenTelnetSession(first));
  // The hook is cleared so that the second, unnested open below runs without it.
  m_app->onChildActivated = nullptr;
  EXPECT_TRUE(bAsked);
  EXPECT_FALSE(bSecond);
  EXPECT_EQ(WindowCount(), 1);
  EXPECT_FALSE(m_app->m_bOpeningTelnet);
  // Once it is open, the next link opens its own window.
  EXPECT_TRUE(OpenTelnetSession(second));
  EXPECT_EQ(WindowCount(), 2);
}

TEST_F(TelnetFrameTest, AHostHandedToTheNextWindowIsConnected) {
  ScriptedServer host;
  host.Accept().ExpectClose();
  host.Start();
  m_app->m_strPendingTelnetHost = ("127.0.0.1:" + std::to_string(host.Port())).c_str();
  TelnetWindow w = Open();
  // Open consumes the pending host, which then leaves the field without its ":port" suffix.
  EXPECT_TRUE(m_app->m_strPendingTelnetHost.IsEmpty());
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  EXPECT_EQ(Field(w), "127.0.0.1");
  EXPECT_EQ(w.Terminal().m_nPort, 23);
}

TEST_F(TelnetFrameTest, DisconnectingClosesTheConnectionAndStartsANewLine) {
  ScriptedServer host;
  host.Accept().Send("login: ").ExpectClose();
  host.Start();
  TelnetWindow w = Open();
  w.Terminal().m_nPort = host.Port();
  w.EnterHost("127.0.0.1");
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  ASSERT_TRUE(PumpUntil([&] { return w.Screen().find("login:") != std::string::npos; }));
  EXPECT_FALSE(w.frame->IsComboFirst());
  // SendMessage runs the command synchronously, so the checks below see its effects directly.
  w.frame->SendMessage(WM_COMMAND, ID_TELNET_DISCONNECT);
  EXPECT_EQ(w.Status(), "Connection closed.");
  EXPECT_EQ(w.frame->GetClient(), nullptr);
  // "login: " sat on row 0; disconnecting moves the cursor to column 0 of row 1.
  EXPECT_EQ(w.Terminal().GetCursorRow(), 1);
  EXPECT_EQ(w.Terminal().GetCursorColumn(), 0);
  EXPECT_TRUE(host.Finish()) << host.Report();
}

TEST_F(TelnetFrameTest, AHostThatClosesEndsTheSession) {
  ScriptedServer host;
  host.Accept().Send("bye\r\n").Close();
  host.Start();
  TelnetWindow w = Open();
  w.Terminal().m_nPort = host.Port();
  w.EnterHost("127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return w.Status() == "Connection closed."; }, 10000)) << w.Status();
  EXPECT_EQ(w.frame->GetClient(), nullptr);
  // The dump starts with a row number and a "|" before that row's text, so only row 0 holds text.
  EXPECT_EQ(w.Screen(), "0|bye\n");
  // "bye\r\n" leaves the cursor on row 1, and the ended session starts one more line, giving row
  // 2.
  EXPECT_EQ(w.Terminal().GetCursorRow(), 2);
}

TEST_F(TelnetFrameTest, ClosingAConnectedWindowClosesTheConnectionFirst) {
  ScriptedServer host;
  host.Accept().ExpectClose();
  host.Start();
  TelnetWindow w = Open();
  w.Terminal().m_nPort = host.Port();
  w.EnterHost("127.0.0.1");
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  w.frame->SendMessage(WM_CLOSE);
  // The closing window removes its document, so no windows remain.
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_TRUE(host.Finish()) << host.Report();
  // The terminal's settings were written when its view went.
  EXPECT_EQ(m_profile->Read("AutoWrap"), "1");
}

// The state an update handler gives a command.
struct CommandState : CCmdUI {
  // m_bEnableChanged records that Enable was called, and enabled keeps the state it was given.
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    enabled = bOn;
  }
  // -1 remains if the update never reaches Enable.
  BOOL enabled = -1;
};

BOOL Enabled(CFrameWnd* pFrame, UINT nID) {
  CommandState state;
  state.m_nID = nID;
  // DoUpdate runs the frame's update handler for m_nID with this state object.
  state.DoUpdate(pFrame, TRUE);
  return state.enabled;
}

TEST_F(TelnetFrameTest, CommandsAreEnabledByTheConnectionTheSelectionAndTheFocus) {
  ScriptedServer host;
  host.Accept().ExpectClose();
  host.Start();
  TelnetWindow w = Open();
  struct Row {
    UINT nID;
    BOOL before;  // no connection, focus in the host field, nothing selected
    BOOL after;   // connected, focus on the terminal, text selected
  };
  const Row rows[] = {
      {ID_TELNET_DISCONNECT, FALSE, TRUE}, {ID_TELNET_PRINT, FALSE, TRUE},
      {ID_TELNET_PREFERENCES, TRUE, TRUE}, {ID_EDIT_COPY, FALSE, TRUE},
      {ID_EDIT_CUT, FALSE, FALSE},         {ID_EDIT_UNDO, FALSE, FALSE},
      {ID_EDIT_SELECT_ALL, FALSE, FALSE},
  };
  ::SetFocus(w.ComboEdit());
  // The focus is set on the edit field before the "before" column is checked.
  for (const Row& row : rows) EXPECT_EQ(Enabled(w.frame, row.nID), row.before) << "command " << row.nID;

  w.Terminal().m_nPort = host.Port();
  w.EnterHost("127.0.0.1");
  ASSERT_TRUE(WaitConnected(w)) << w.Status();
  // 11 is the length of "some text\r\n": nine characters plus CR and LF.
  FeedTerminalChunk(w.Terminal(), "some text\r\n", 11);
  const int cw = w.Terminal().m_nCharWidth, ch = w.Terminal().m_nCharHeight;
  // A drag along row 0, at half the row height, from x = 1 to four character widths selects text
  // at the start of "some text".
  w.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, ch / 2));
  w.view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4 * cw, ch / 2));
  w.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4 * cw, ch / 2));
  // The focus moves to the view only through window messages, so the loop pumps those messages
  // until it does.
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == w.view->m_hWnd; }));
  for (const Row& row : rows) EXPECT_EQ(Enabled(w.frame, row.nID), row.after) << "command " << row.nID;

  // In the host field the edit commands are the field's.
  ::SetFocus(w.ComboEdit());
  // The focus is in the field, so Select All acts on the field's text, and that text then enables
  // Cut.
  w.frame->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
  EXPECT_TRUE(Enabled(w.frame, ID_EDIT_CUT)) << "the field's text is selected";
  EXPECT_TRUE(Enabled(w.frame, ID_EDIT_SELECT_ALL));
}

TEST_F(TelnetFrameTest, AToolbarReloadKeepsTheTypedHost) {
  TelnetWindow w = Open();
  w.Combo().EnterHost("kept.example");
  w.Combo().SetWindowText("typed.example");
  m_app->m_bLargeButtons = TRUE;
  m_app->m_bToolTips = FALSE;
  // Large buttons with tooltips turned off; the handler is expected to return TRUE.
  EXPECT_EQ(w.frame->SendMessage(WM_TOOLBAR_CHANGED, TRUE), TRUE);
  EXPECT_EQ(Field(w), "typed.example");
  // The history is loaded again and still holds the one host entered before the reload.
  EXPECT_EQ(w.Combo().GetCount(), 1) << "the list was loaded again";
  EXPECT_EQ(w.frame->GetToolBar().GetBarStyle() & CBRS_TOOLTIPS, 0u);
  CRect button;
  w.frame->GetToolBar().GetItemRect(4, &button);
  // Item 4's rectangle is measured after the reload to check the large-button width.
  EXPECT_EQ(button.Width(), 40);
  // The host field still connects.
  EXPECT_EQ(w.Combo().m_pOwner, w.frame);
}

TEST_F(TelnetFrameTest, ACommandRunsOnTelnetdFromTheHostField) {
  if (!TelnetdServer::Available())
    GTEST_SKIP() << "inetutils-telnetd is not installed (" << kTelnetd
                 << "): the window's interop test did not run; scripts/deps installs it";
  TelnetdServer server(TELNET_LOGIN_STUB);
  ASSERT_GT(server.Port(), 0) << server.Report();
  TelnetWindow w = Open();
  w.Terminal().m_nPort = server.Port();
  w.EnterHost("127.0.0.1");
  ASSERT_TRUE(WaitConnected(w, 20000)) << w.Status() << server.Report();
  // The prompt marks that the login program is running and ready to read commands.
  ASSERT_TRUE(PumpUntil([&] { return w.Screen().find("stub>") != std::string::npos; }, 20000)) << w.Screen();
  w.Type("sum 4 5\r");
  ASSERT_TRUE(PumpUntil([&] { return w.Screen().find("= 9") != std::string::npos; }, 20000)) << w.Screen();
  auto shows = [&](const std::string& text) {
    return PumpUntil([&] { return w.Screen().find(text) != std::string::npos; }, 20000);
  };
  // The program sees the window's size.
  w.Type("size\r");
  // The program is expected to report the terminal's row count and 80 columns.
  const std::string size = "size " + std::to_string(w.Terminal().GetScreenRows()) + "x80";
  EXPECT_TRUE(shows(size)) << size << "\n" << w.Screen();
  // An accented letter typed arrives and is echoed as the one byte the
  // terminal shows it by.
  w.Type("hex caf");
  // The key carries a multi-byte text and the virtual key 'E'.
  w.Key('E', 0, "\xc3\xa9");
  w.Type("\r");
  EXPECT_TRUE(shows("hex 63 61 66 e9")) << w.Screen();
  EXPECT_TRUE(shows("stub> hex caf\xe9\n")) << w.Screen();
  // Ctrl+C stops the output; nothing stray comes with the host's Synch.
  w.Type("spin\r");
  ASSERT_TRUE(shows("tick 20")) << w.Screen();
  // Ctrl is held and the text is byte 0x03.
  w.Key('C', MK_CONTROL, "\x03");
  ASSERT_TRUE(shows("interrupted\n")) << w.Screen();
  // Neither of the bytes 0xf2 and 0xff may appear anywhere in the full terminal dump.
  EXPECT_EQ(DumpAll(w.Terminal()).find_first_of("\xf2\xff"), std::string::npos) << DumpAll(w.Terminal());
  w.Type("exit\r");
  EXPECT_TRUE(PumpUntil([&] { return w.Status() == "Connection closed."; }, 20000))
      << w.Status() << w.Screen();
}

}  // namespace
}  // namespace telnettest
