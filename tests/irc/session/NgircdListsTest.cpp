// Lists and channel properties against a real IRC server (ngIRCd on
// loopback): LIST, NAMES and WHO fill the list window, a row joins its
// channel, a private one is refused, and the changes of the Channel
// Properties dialog reach another user as TOPIC and MODE lines. With
// WENDARO_SCREENSHOT_DIR set, pictures of the list windows are kept there
// (irc-list-<kind>.png).

#include <cstdlib>
#include <string>
#include <vector>

#include "irc/ChannelPropertiesDlg.h"
#include "irc/IrcListDoc.h"
#include "irc/IrcListView.h"
#include "irc/ListChannelsDlg.h"
#include "platform/ui/Button.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/NgircdServer.h"
#include "tests/support/Pump.h"

namespace ircsession {
namespace {

using testsupport::Click;
using testsupport::NgircdServer;
using testsupport::PumpFor;
using testsupport::PumpUntil;

class IrcNgircdListTest : public IrcSessionTest {
 protected:
  CIrcListView* ListView() const {
    POSITION pos = listTemplate->GetFirstDocPosition();
    return pos ? testsupport::ViewOf<CIrcListView>(listTemplate->GetNextDoc(pos)) : nullptr;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    if (CIrcListView* pView = ListView())
      for (int i = 0; i < pView->GetListCtrl().GetNodeCount(); ++i)
        rows.push_back(pView->GetListCtrl().GetTextAtIndex(i));
    return rows;
  }
  int FindRow(const std::string& prefix) const {
    const std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  }
  // Waits for a list window that holds a row beginning with prefix.
  bool WaitForRow(const std::string& prefix) {
    return PumpUntil([&] { return !doc->m_bListBound && FindRow(prefix) >= 0; }, 10000);
  }
  void ActivateRow(int nRow) {
    CIrcListCtrl& ctrl = ListView()->GetListCtrl();
    ctrl.SetCaretIndex(nRow);
    AfxSimulateKey(ctrl.m_hWnd, VK_RETURN, 0, "\r");
  }
  void Picture(const char* pszKind) {
    if (const char* pszDir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
      CWnd* pFrame = ListView()->GetParentFrame();
      static_cast<CMDIChildWnd*>(pFrame)->MDIActivate();
      testsupport::PumpUntilWindow([&] { return main.Get()->MDIGetActive() == pFrame; });
      EXPECT_TRUE(AfxSaveWindowImage(main.GetSafeHwnd(),
                                     (std::string(pszDir) + "/irc-list-" + pszKind + ".png").c_str()));
    }
  }
};

TEST_F(IrcNgircdListTest, ListNamesAndWhoFillTheListWindowAndARowJoins) {
  if (!NgircdServer::Available()) GTEST_SKIP() << NgircdServer::kMissing;
  testsupport::TempDir run;
  NgircdServer irc(run.Path());
  ASSERT_TRUE(irc.Up()) << irc.Log();
  OtherUser bob;
  ASSERT_TRUE(bob.Register(irc.Port(), "bob")) << bob.Transcript();
  bob.m_client.SendLine("JOIN #alpha,#beta-two");
  bob.m_client.SendLine("TOPIC #beta-two :the second channel");
  ASSERT_TRUE(PumpUntil([&] { return bob.Has(" TOPIC #beta-two "); })) << bob.Transcript();
  OpenRegisteredAt(irc.Port());

  // LIST: a row per channel, in name order; Enter on a row joins it.
  Type(ServerFrame(), "/list");
  ASSERT_TRUE(WaitForRow("#beta-two")) << PaneText(ServerFrame());
  ASSERT_GE(FindRow("#alpha"), 0);
  EXPECT_LT(FindRow("#alpha"), FindRow("#beta-two"));
  EXPECT_TRUE(Contains(Rows()[static_cast<size_t>(FindRow("#beta-two"))], "the second channel"));
  Picture("channels");

  // NAMES: we are on no channel yet, so we are listed on the private row,
  // which cannot be joined.
  Type(ServerFrame(), "/names");
  ASSERT_TRUE(WaitForRow("Public-#alpha")) << PaneText(ServerFrame());
  const int nPrivate = FindRow("Private-*");
  ASSERT_GE(nPrivate, 0) << testing::PrintToString(Rows());
  ActivateRow(nPrivate);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Cannot join a private channel."});
  ActivateRow(FindRow("Public-#beta-two"));
  ASSERT_TRUE(PumpUntil([&] { return SlotWindow(1) != nullptr; }, 10000)) << PaneText(ServerFrame());
  EXPECT_EQ(doc->GetSlotName(1), "#beta-two");
  ASSERT_TRUE(PumpUntil([&] { return bob.Has(":jdoe!") && bob.Has(" JOIN :#beta-two"); }))
      << bob.Transcript();
  Picture("nicknames");

  // WHO through its dialog, as the Chat menu opens it.
  testsupport::WhenDialogUp<CListChannelsDlg>([](CListChannelsDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_LIST_MATCHING, "bob");
    Click(dlg, IDOK);
  });
  ServerFrame()->SendMessage(WM_COMMAND, ID_IRC_LIST_WHO, 0);
  // ngIRCd names no channel ("*") for a user found by nick.
  ASSERT_TRUE(WaitForRow("*                    bob ")) << testing::PrintToString(Rows());
  ASSERT_EQ(Rows().size(), 1u) << testing::PrintToString(Rows());
  EXPECT_TRUE(Contains(Rows()[0], "~bob@127.0.0.1 (bob)")) << Rows()[0];
  EXPECT_EQ(testsupport::DocumentsOf(listTemplate).size(), 1u);
  Picture("who");
}

TEST_F(IrcNgircdListTest, ChannelPropertiesReachAnotherUser) {
  if (!NgircdServer::Available()) GTEST_SKIP() << NgircdServer::kMissing;
  testsupport::TempDir run;
  NgircdServer irc(run.Path());
  ASSERT_TRUE(irc.Up()) << irc.Log();
  OpenRegisteredAt(irc.Port());
  // We make the channel, so we are its operator.
  Type(ServerFrame(), "/join #props");
  ASSERT_TRUE(PumpUntil([&] { return SlotWindow(1) != nullptr; }, 10000)) << PaneText(ServerFrame());
  OtherUser bob;
  ASSERT_TRUE(bob.Register(irc.Port(), "bob")) << bob.Transcript();
  bob.m_client.SendLine("JOIN #props");
  ASSERT_TRUE(PumpUntil([&] { return bob.Has(" 366 bob #props "); })) << bob.Transcript();
  // The engine has learned the channel's modes from the join.
  ASSERT_TRUE(PumpUntil(
      [&] {
        CIrcChannelState state;
        doc->GetModeOther("#props", state);
        return state.bOp != 0;
      },
      10000));

  testsupport::WhenDialogUp<CChannelPropertiesDlg>([](CChannelPropertiesDlg& dlg) {
    EXPECT_TRUE(dlg.GetDlgItem(IDC_IRC_PROPS_CHANGE)->IsWindowEnabled());
    testsupport::WhenDialogUp<CChangeChannelDlg>([](CChangeChannelDlg& change) {
      change.SetDlgItemText(IDC_IRC_CHANGE_TOPIC, "Planning the picnic");
      change.CheckDlgButton(IDC_IRC_CHANGE_MODERATED, BST_CHECKED);
      change.CheckDlgButton(IDC_IRC_CHANGE_INVITE, BST_CHECKED);
      change.SetDlgItemText(IDC_IRC_CHANGE_LIMIT, "10");
      change.SetDlgItemText(IDC_IRC_CHANGE_PASSWORD, "sesame");
      change.SetDlgItemText(IDC_IRC_CHANGE_NEW_BAN, "*!*@bad.example");
      Click(change, IDC_IRC_CHANGE_ADD_BAN);
      Click(change, IDOK);
    });
    Click(dlg, IDC_IRC_PROPS_CHANGE);
    Click(dlg, IDOK);
  });
  SlotWindow(1)->SendMessage(WM_COMMAND, ID_IRC_CHANNEL_PROPERTIES, 0);
  for (const char* seen :
       {" MODE #props +b *!*@bad.example", " TOPIC #props :Planning the picnic", " MODE #props +i",
        " MODE #props +m", " MODE #props +l 10", " MODE #props +k sesame"})
    EXPECT_TRUE(PumpUntil([&] { return bob.Has(seen); }, 5000)) << seen << "\n" << bob.Transcript();
}

}  // namespace
}  // namespace ircsession
