// What arrives while the user types: a window the server's traffic opens
// and the Incoming Message(s) box leave the keyboard in the window the user
// is typing in, so the whole line goes where it was typed.

#include <cctype>
#include <string>

#include "irc/IncomingMsgDlg.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"

namespace ircsession {
namespace {

using testsupport::PumpUntilWindow;
using testsupport::ScriptedServer;

// Keys typed into the window that has the keyboard, as the user types them.
void TypeKeys(const std::string& text) {
  for (char c : text) {
    const UINT vk = c == ' ' ? VK_SPACE : static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
    AfxSimulateKey(::GetFocus(), vk, 0, std::string(1, c).c_str());
  }
}

// Half a line typed in the channel, something arrives, the rest typed and
// Enter: the whole line goes to the channel, the channel keeps the keyboard
// (and its maximized state), and the new window is there beside it.
TEST_F(IrcSessionTest, AWindowTheServerOpensLeavesTheTypedLineInTheChannel) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#chat");
  ASSERT_NE(pChannel, nullptr);
  const struct {
    const char* what;
    std::string line;   // what the server sends
    std::string name;   // the new window's slot name
    std::string shown;  // what the new window shows
    bool bMaximized;
  } cases[] = {
      {"a private message", ":bob!b@h PRIVMSG jdoe :psst", "bob", "(bob) psst", false},
      {"a private message beside a maximized channel", ":carol!c@h PRIVMSG jdoe :hey", "carol", "(carol) hey",
       true},
      {"a channel the server puts us in", ":jdoe!j@h JOIN :#forced", "#forced", "#forced", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bMaximized)
      pChannel->MDIMaximize();
    else
      pChannel->MDIRestore();
    pChannel->MDIActivate();
    CIRCCmdView* pInput = pChannel->GetInputView();
    ASSERT_TRUE(PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
    const std::string half = "first half " + std::to_string(++n) + " ";
    TypeKeys(half);
    Feed({c.line});
    CIRCMDIChildWnd* pNew = nullptr;
    for (int t = 1; t < CIRCDoc::kSlots; ++t)
      if (doc->GetSlotName(t) == c.name.c_str()) pNew = SlotWindow(t);
    ASSERT_NE(pNew, nullptr);
    testsupport::PumpFor(20);  // the user goes on typing a moment later
    TypeKeys("and the rest");
    AfxSimulateKey(::GetFocus(), VK_RETURN, 0, "\r");
    EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :" + half + "and the rest")) << server.Report();
    EXPECT_FALSE(Contains(server.Received(), "PRIVMSG " + c.name)) << server.Report();
    EXPECT_EQ(main.Get()->MDIGetActive(), pChannel);
    EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
    EXPECT_EQ(pChannel->IsZoomed() != FALSE, c.bMaximized);
    EXPECT_TRUE(testsupport::Shown(pNew));
    EXPECT_TRUE(Contains(PaneText(pNew), c.shown)) << PaneText(pNew);
  }
}

// With every window taken, a message and an invitation come to the
// Incoming Message(s) box while the user types in a channel: the box comes
// up without the keyboard, so the typed keys and the Enter stay in the
// channel; the server window keeps both texts, also once the box is closed.
TEST_F(IrcSessionTest, TheIncomingMessagesBoxLeavesTheKeysWhereTheyAreTyped) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pChannel = ChatWithEveryWindowInUse(server);
  ASSERT_FALSE(HasFailure());
  CIRCCmdView* pInput = pChannel->GetInputView();
  TypeKeys("still ");
  Feed({":frank!f@h PRIVMSG jdoe :anyone there?"});
  CIncomingMsgDlg* pBox = doc->m_pIncomingDlg;
  ASSERT_NE(pBox, nullptr);
  EXPECT_TRUE(testsupport::Shown(pBox));
  testsupport::PumpFor(20);  // the user goes on typing a moment later
  TypeKeys("typing");
  Feed({":bob!u@h INVITE jdoe :#secret"});
  testsupport::PumpFor(20);  // and presses Enter a moment later
  AfxSimulateKey(::GetFocus(), VK_RETURN, 0, "\r");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :still typing")) << server.Report();
  EXPECT_EQ(::GetFocus(), pInput->m_hWnd);
  ASSERT_EQ(doc->m_pIncomingDlg, pBox);
  EXPECT_EQ(pBox->GetEntryCount(), 2);
  const std::string texts[] = {"(MSG from frank) anyone there?", "bob invites you to #secret"};
  for (const std::string& text : texts) EXPECT_TRUE(Contains(PaneText(ServerFrame()), text)) << text;
  // Closed, the box is gone; what it held is still in the server window.
  testsupport::Click(*pBox, IDOK);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return doc->m_pIncomingDlg == nullptr; }));
  for (const std::string& text : texts) EXPECT_TRUE(Contains(PaneText(ServerFrame()), text)) << text;
}

// The user clicks a message in the Incoming Message(s) box as it comes up,
// the window system activating the box for the click before the press
// arrives (a window manager that focuses on a click): the box is active
// with the keyboard in its list, so the next keys are the box's (Enter
// closes it) and the half line in the channel stays there, unsent.
TEST_F(IrcSessionTest, AClickOnTheIncomingMessagesBoxMakesItTheActiveWindow) {
  ScriptedServer& server = NewServer();
  CIRCMDIChildWnd* pChannel = ChatWithEveryWindowInUse(server);
  ASSERT_FALSE(HasFailure());
  CIRCCmdView* pInput = pChannel->GetInputView();
  ASSERT_TRUE(testsupport::TypeText("still "));
  Feed({":frank!f@h PRIVMSG jdoe :anyone there?"});
  CIncomingMsgDlg* pBox = doc->m_pIncomingDlg;
  ASSERT_NE(pBox, nullptr);
  CWnd* pList = pBox->GetDlgItem(IDC_IRC_INCOMING_LIST);
  ASSERT_TRUE(testsupport::ClickListRowActivating(*pList, 0));
  EXPECT_TRUE(PumpUntilWindow([&] {
    return CWnd::GetActiveWindow() == pBox && ::GetFocus() == pList->m_hWnd;
  })) << "active: "
      << CWnd::GetActiveWindow() << ", the box: " << pBox;
  ASSERT_TRUE(testsupport::PressKeys("Return"));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return doc->m_pIncomingDlg == nullptr; }));
  CString typed;
  pInput->GetWindowText(typed);
  EXPECT_EQ(typed.str(), "still ");
  EXPECT_FALSE(Contains(server.Received(), "PRIVMSG #chat")) << server.Report();
}

}  // namespace
}  // namespace ircsession
