// What arrives while the user types: a window the server's traffic opens
// and the Incoming Message(s) box leave the keyboard in the window the user
// is typing in, so the whole line goes where it was typed.

#include <cctype>
#include <string>

#include "irc/IncomingMsgDlg.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"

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
    testsupport::PumpFor(20);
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

}  // namespace
}  // namespace ircsession
