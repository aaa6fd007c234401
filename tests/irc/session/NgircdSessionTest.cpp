// The chat windows against a real IRC server (ngIRCd on loopback), with the
// network list from the scripted account service: the session connects and
// joins through its dialogs, and chats with a second client in one channel
// and in private. With WENDARO_SCREENSHOT_DIR set, a picture of the channel
// window is kept there (irc-channel.png).

#include <cstdlib>

#include "irc/JoinChannelDlg.h"
#include "net/IrcClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/AccountServer.h"
#include "tests/support/NgircdServer.h"
#include "tests/support/Pump.h"

namespace ircsession {
namespace {

using testsupport::NgircdServer;
using testsupport::PumpFor;
using testsupport::PumpUntil;

TEST_F(IrcSessionTest, ChatsWithAnotherUserOnNgircd) {
  if (!NgircdServer::Available()) GTEST_SKIP() << NgircdServer::kMissing;
  testsupport::TempDir run;
  NgircdServer irc(run.Path());
  ASSERT_TRUE(irc.Up()) << irc.Log();
  testsupport::AccountServerConfig config;
  config.files["ircnets"] = "Wendaro Test IRC,test\r\n";
  config.ircNetworks["test"] = "127.0.0.1 " + std::to_string(irc.Port()) + "\r\n";
  testsupport::AccountServer provider(config);
  provider.Start();
  testsupport::PortMapGuard map(std::map<int, int>{{1001, provider.Port()}});

  ASSERT_NE(OpenSession(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !ConnectDlg()->IsDownloading(); }, 10000));
  testsupport::WhenDialogUp<CJoinChannelDlg>([](CJoinChannelDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_JOIN_CHANNEL, "#wendaro");
    testsupport::Click(dlg, IDOK);
  });
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return SlotWindow(1) != nullptr; }, 20000))
      << PaneText(ServerFrame()) << irc.Log();
  CIRCMDIChildWnd* pChannel = SlotWindow(1);
  EXPECT_EQ(doc->GetSlotName(1), "#wendaro");

  OtherUser bob;
  ASSERT_TRUE(bob.Register(irc.Port(), "bob")) << bob.Transcript();
  bob.m_client.SendLine("JOIN #wendaro");
  ASSERT_TRUE(PumpUntil([&] { return bob.Has(" 366 bob #wendaro "); })) << bob.Transcript();
  // Our members pane learns of bob.
  ASSERT_TRUE(PumpUntil([&] {
    const CStringArray& rows = pChannel->GetNickView()->GetListCtrl().GetRowTexts();
    for (int i = 0; i < rows.GetSize(); ++i)
      if (rows[i] == "bob") return true;
    return false;
  })) << PaneText(pChannel);

  Type(pChannel, "hello bob, welcome");
  ASSERT_TRUE(PumpUntil([&] { return bob.Has("PRIVMSG #wendaro :hello bob, welcome"); })) << bob.Transcript();
  bob.m_client.SendLine("PRIVMSG #wendaro :thanks jdoe");
  ASSERT_TRUE(PumpUntil([&] { return Contains(PaneText(pChannel), "thanks jdoe"); })) << PaneText(pChannel);
  bob.m_client.SendLine("PRIVMSG jdoe :a word in private");
  ASSERT_TRUE(PumpUntil([&] { return SlotWindow(2) != nullptr; })) << PaneText(ServerFrame());
  EXPECT_EQ(SlotWindow(2)->GetInputView()->GetDocument()->GetTitle(), "Private messages from: bob");
  ASSERT_TRUE(PumpUntil([&] { return Contains(PaneText(SlotWindow(2)), "a word in private"); }));
  Type(SlotWindow(2), "and back");
  ASSERT_TRUE(PumpUntil([&] { return bob.Has("PRIVMSG bob :and back"); })) << bob.Transcript();

  if (const char* pszDir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
    pChannel->MDIActivate();
    testsupport::PumpUntilWindow([&] { return main.Get()->MDIGetActive() == pChannel; });
    EXPECT_TRUE(AfxSaveWindowImage(pChannel->m_hWnd, (std::string(pszDir) + "/irc-channel.png").c_str()));
  }

  // Closing the server window ends the session: bob sees us leave.
  ServerFrame()->SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return bob.Has(" QUIT :") && bob.Has("Leaving"); })) << bob.Transcript();
  doc = nullptr;
  EXPECT_EQ(channelTemplate->GetFirstDocPosition(), nullptr);
}

}  // namespace
}  // namespace ircsession
