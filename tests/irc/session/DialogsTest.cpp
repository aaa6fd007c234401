// The chat dialogs driven as a user drives them, against a scripted server:
// each builds its "/" line, the session runs it, and what the engine makes
// of it reaches the server (or the engine's own lists). The refusals keep a
// dialog open and send nothing. With WENDARO_SCREENSHOT_DIR set, a picture
// of every dialog is kept there (irc-dialog-<template>.png).

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "irc/ChannelPropertiesDlg.h"
#include "irc/IgnoreDlg.h"
#include "irc/IrcCommandDlg.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcOptnSheet.h"
#include "irc/IrcStrings.h"
#include "irc/JoinChannelDlg.h"
#include "irc/ListChannelsDlg.h"
#include "irc/UserModeDlg.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"

namespace ircsession {
namespace {

using testsupport::Click;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

// Keeps a picture of the window when WENDARO_SCREENSHOT_DIR is set.
void Picture(CWnd& wnd, const std::string& name) {
  if (const char* pszDir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
    EXPECT_TRUE(
        AfxSaveWindowImage(wnd.m_hWnd, (std::string(pszDir) + "/irc-dialog-" + name + ".png").c_str()));
  }
}

std::string Text(CWnd& dlg, int nID) {
  CString text;
  dlg.GetDlgItemText(nID, text);
  return text.str();
}

std::vector<std::string> ListRows(CWnd& dlg, int nID) {
  std::vector<std::string> rows;
  auto* pList = static_cast<CListBox*>(dlg.GetDlgItem(nID));
  for (int i = 0; pList && i < pList->GetCount(); ++i) {
    CString row;
    pList->GetText(i, row);
    rows.push_back(row.str());
  }
  return rows;
}

class IrcDialogTest : public IrcSessionTest {
 protected:
  // Runs a command of a window and acts on the dialog of class T it opens;
  // fails when none came.
  template <class T>
  void WithDialog(CWnd* pFrame, UINT nCommand, std::function<void(T&)> action) {
    auto done = std::make_shared<bool>(false);
    testsupport::WhenDialogUp<T>([action, done](T& dlg) {
      action(dlg);
      *done = true;
    });
    pFrame->SendMessage(WM_COMMAND, nCommand, 0);
    ASSERT_TRUE(PumpUntil([done] { return *done; })) << "no dialog for command " << nCommand;
    // A moment for what the dialog's end posts: the checks that a box or a
    // line did not come see it.
    PumpFor(5);
  }
  // Joins the channel as its operator, with bob in it.
  CIRCMDIChildWnd* JoinAsOperator(ScriptedServer& server, const std::string& channel,
                                  const std::string& modes) {
    CIRCMDIChildWnd* pWindow = JoinChannel(server, channel);
    Feed({":irc.test 353 jdoe = " + channel + " :@jdoe bob",
          ":irc.test 366 jdoe " + channel + " :End of NAMES", ":irc.test 324 jdoe " + channel + " " + modes});
    return pWindow;
  }
  // Presses OK. A dialog that refuses a value says so in a box and stays
  // up: Cancel then ends it, so that the refusal fails the test instead of
  // holding it.
  void PressOk(CDialog& dlg) {
    const size_t nBoxes = Boxes().size();
    Click(dlg, IDOK);
    for (size_t i = nBoxes; i < Boxes().size(); ++i)
      if (Contains(Boxes()[i], "Please enter")) {
        Click(dlg, IDCANCEL);
        return;
      }
  }
  std::string IgnoreList() const {
    char text[1025] = {};
    doc->GetEngine()->GetIgnoreList(text, sizeof text);
    return text;
  }
};

// Every dialog comes up from its template with its caption.
TEST_F(IrcDialogTest, EveryDialogOpensWithItsCaption) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinAsOperator(server, "#c", "+tn");
  ASSERT_NE(pChannel, nullptr);
  const struct {
    CWnd* pFrame;
    UINT nCommand;
    const char *caption, *picture;
  } rows[] = {
      {ServerFrame(), ID_IRC_LIST_CHANNELS, "List Channels", "729-channels"},
      {ServerFrame(), ID_IRC_LIST_NICKS, "List nicknames on channel(s).", "729-nicknames"},
      {ServerFrame(), ID_IRC_LIST_WHO, "WHO --- List with Filter", "729-who"},
      {ServerFrame(), ID_IRC_USER_MODE, "User Information", "101"},
      {ServerFrame(), ID_IRC_NICK, "IRC Command - NICK", "216"},
      {ServerFrame(), ID_IRC_AWAY, "IRC Command - Away", "215"},
      {ServerFrame(), ID_IRC_IGNORE, "Ignore", "217"},
      {ServerFrame(), ID_IRC_QUERY, "Private Conversation", "803-query"},
      {ServerFrame(), ID_IRC_WHOIS, "IRC Command - WHOIS", "803-whois"},
      {pChannel, ID_IRC_INVITE, "IRC Command - INVITE", "803-invite"},
      {pChannel, ID_IRC_KICK, "IRC Command - KICK", "803-kick"},
      {pChannel, ID_IRC_GIVE_VOICE, "IRC Command - MODE +v", "803-voice"},
      {pChannel, ID_IRC_CHANNEL_PROPERTIES, "Channel Properties", "218"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.caption);
    WithDialog<CDialog>(r.pFrame, r.nCommand, [&](CDialog& dlg) {
      CString caption;
      dlg.GetWindowText(caption);
      EXPECT_EQ(caption, r.caption);
      Picture(dlg, r.picture);
      Click(dlg, IDCANCEL);
    });
  }
  // The KICK dialog has room for the comment; WHOIS has not.
  int nKick = 0, nWhois = 0;
  WithDialog<CIrcCommandDlg>(pChannel, ID_IRC_KICK, [&](CIrcCommandDlg& dlg) {
    CRect rect;
    dlg.GetWindowRect(&rect);
    nKick = rect.Height();
    EXPECT_TRUE(dlg.GetDlgItem(IDC_IRC_COMMAND_COMMENT)->IsWindowVisible());
    EXPECT_EQ(Text(dlg, IDC_IRC_COMMAND_CHANNEL), "#c");
    Click(dlg, IDCANCEL);
  });
  WithDialog<CIrcCommandDlg>(ServerFrame(), ID_IRC_WHOIS, [&](CIrcCommandDlg& dlg) {
    CRect rect;
    dlg.GetWindowRect(&rect);
    nWhois = rect.Height();
    EXPECT_FALSE(dlg.GetDlgItem(IDC_IRC_COMMAND_CHANNEL)->IsWindowEnabled());
    Click(dlg, IDCANCEL);
  });
  EXPECT_GT(nKick, nWhois);
  // The pages of the preferences, the editor of the channel properties,
  // the add and change dialogs of the ignore list, and the IRC List dialog.
  if (std::getenv("WENDARO_SCREENSHOT_DIR")) {
    CIrcOptnSheet sheet(ServerFrame(), doc);
    ASSERT_TRUE(sheet.Create(ServerFrame()));
    PumpFor(20);
    Picture(sheet, "132");
    sheet.SetActivePage(1);
    PumpFor(20);
    Picture(sheet, "133");
    sheet.DestroyWindow();
    WithDialog<CChannelPropertiesDlg>(pChannel, ID_IRC_CHANNEL_PROPERTIES, [&](CChannelPropertiesDlg& dlg) {
      testsupport::WhenDialogUp<CChangeChannelDlg>([](CChangeChannelDlg& change) {
        Picture(change, "802");
        Click(change, IDCANCEL);
      });
      Click(dlg, IDC_IRC_PROPS_CHANGE);
      Click(dlg, IDCANCEL);
    });
    doc->RunCommand("/IGNORE bob MSG CTCP", 0);
    WithDialog<CIgnoreDlg>(ServerFrame(), ID_IRC_IGNORE, [&](CIgnoreDlg& dlg) {
      Picture(dlg, "217-filled");
      testsupport::WhenDialogUp<CIgnoreAddDlg>([](CIgnoreAddDlg& add) {
        Picture(add, "804");
        Click(add, IDCANCEL);
      });
      Click(dlg, IDC_IRC_IGNORE_ADD);
      static_cast<CListBox*>(dlg.GetDlgItem(IDC_IRC_IGNORE_TYPES))->SetCurSel(0);
      testsupport::WhenDialogUp<CChangeIgnoreTypeDlg>([](CChangeIgnoreTypeDlg& change) {
        Picture(change, "249");
        Click(change, IDCANCEL);
      });
      Click(dlg, IDC_IRC_IGNORE_CHANGE);
      Click(dlg, IDCANCEL);
    });
    Type(ServerFrame(), "/list");
    ASSERT_NE(doc->m_pListDlg, nullptr);
    PumpFor(20);
    Picture(*doc->m_pListDlg, "106");
    Click(*doc->m_pListDlg, IDCANCEL);
  }
}

TEST_F(IrcDialogTest, IrcCommandSendsWhatItsKindNeedsAndRefusesTheRest) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinAsOperator(server, "#c", "+tn");
  ASSERT_NE(pChannel, nullptr);
  // Kick without a comment: the channel box starts with the window's.
  WithDialog<CIrcCommandDlg>(pChannel, ID_IRC_KICK, [](CIrcCommandDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_COMMAND_NICK, "bob");
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(WaitReceived(server, "KICK #c bob :No comment")) << server.Report();
  // Several nicknames: refused, the focus back on the box.
  WithDialog<CIrcCommandDlg>(pChannel, ID_IRC_GIVE_OP, [](CIrcCommandDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_COMMAND_NICK, "bob amy");
    Click(dlg, IDOK);
    CWnd* pNick = dlg.GetDlgItem(IDC_IRC_COMMAND_NICK);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pNick; }));
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Multiple nicknames or channels not allowed."});
  // WHOIS "*": Yes to the warning changes the request, No sends it.
  boxes->Clear();
  boxes->AnswerText("/WHOIS *", IDYES);
  boxes->AnswerText("/WHOIS *", IDNO);
  WithDialog<CIrcCommandDlg>(ServerFrame(), ID_IRC_WHOIS, [](CIrcCommandDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_COMMAND_NICK, "*");
    Click(dlg, IDOK);
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(WaitReceived(server, "WHOIS *")) << server.Report();
  ASSERT_EQ(boxes->Shown().size(), 2u);
  EXPECT_EQ(boxes->Shown()[0].strCaption, "Warning");
  EXPECT_FALSE(Contains(server.Received(), "MODE #c +o"));
}

// A private conversation opened from its dialog over a maximized channel
// window comes up maximized and active with the keyboard in its input line:
// what the user types goes to that person, never to the channel.
TEST_F(IrcDialogTest, AConversationOpenedOverAMaximizedChannelTakesTheKeyboard) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinAsOperator(server, "#c", "+tn");
  ASSERT_NE(pChannel, nullptr);
  pChannel->MDIMaximize();
  pChannel->GetInputView()->SetFocus();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pChannel->GetInputView()->m_hWnd; }));
  WithDialog<CIrcCommandDlg>(pChannel, ID_IRC_QUERY, [](CIrcCommandDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_COMMAND_NICK, "bob");
    Click(dlg, IDOK);
  });
  CIRCMDIChildWnd* pTalk = nullptr;
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
    pTalk = dynamic_cast<CIRCMDIChildWnd*>(main.Get()->MDIGetActive());
    return pTalk && pTalk != pChannel && ::GetFocus() == pTalk->GetInputView()->m_hWnd;
  }));
  ASSERT_NE(pTalk, nullptr);
  ASSERT_NE(pTalk, pChannel);
  EXPECT_TRUE(pTalk->IsZoomed());
  for (CWnd* pPane : {static_cast<CWnd*>(pTalk->GetInputView()), static_cast<CWnd*>(pTalk->GetDisplayView())}) {
    CRect rc;
    pPane->GetWindowRect(&rc);
    EXPECT_TRUE(pPane->IsWindowVisible());
    EXPECT_FALSE(rc.IsRectEmpty());
  }
  for (const char* key : {"h", "i"}) AfxSimulateKey(::GetFocus(), static_cast<UINT>(key[0] - 'a' + 'A'), 0, key);
  AfxSimulateKey(::GetFocus(), VK_RETURN, 0, "\r");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG bob :hi")) << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "PRIVMSG #c")) << server.Report();
}

TEST_F(IrcDialogTest, UserInformationAsksBeforeItChangesModes) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Feed({":jdoe MODE jdoe :+i"});
  // A nickname that differs only in case changes nothing and asks nothing.
  WithDialog<CUserModeDlg>(ServerFrame(), ID_IRC_USER_MODE, [](CUserModeDlg& dlg) {
    EXPECT_EQ(Text(dlg, IDC_IRC_USER_NICK), "jdoe");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_IRC_USER_INVISIBLE), 1u);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_IRC_USER_OPERATOR)->IsWindowEnabled());
    dlg.SetDlgItemText(IDC_IRC_USER_NICK, "JDOE");
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(Boxes().empty());
  // Invisible off and WALLOPs on, confirmed: one MODE line.
  boxes->AnswerText("You have changed one or more user modes", IDYES);
  WithDialog<CUserModeDlg>(ServerFrame(), ID_IRC_USER_MODE, [](CUserModeDlg& dlg) {
    dlg.CheckDlgButton(IDC_IRC_USER_INVISIBLE, BST_UNCHECKED);
    dlg.CheckDlgButton(IDC_IRC_USER_WALLOPS, BST_CHECKED);
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(WaitReceived(server, "MODE jdoe +w -i")) << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "NICK JDOE"));
}

TEST_F(IrcDialogTest, AwayPostsAMessageAndThenTakesTheMarkAway) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  WithDialog<CAwayDlg>(ServerFrame(), ID_IRC_AWAY, [](CAwayDlg& dlg) {
    EXPECT_FALSE(dlg.IsAwaySet());
    EXPECT_EQ(Text(dlg, IDC_IRC_AWAY_MESSAGE), "I will be back soon");
    CWnd* pMessage = dlg.GetDlgItem(IDC_IRC_AWAY_MESSAGE);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pMessage; }));
    dlg.SetDlgItemText(IDC_IRC_AWAY_MESSAGE, "");
    Click(dlg, IDOK);  // refused
    dlg.SetDlgItemText(IDC_IRC_AWAY_MESSAGE, "out to lunch");
    Click(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter your away message."});
  EXPECT_TRUE(WaitReceived(server, "AWAY :out to lunch")) << server.Report();
  WithDialog<CAwayDlg>(ServerFrame(), ID_IRC_AWAY, [](CAwayDlg& dlg) {
    EXPECT_TRUE(dlg.IsAwaySet());
    EXPECT_EQ(Text(dlg, IDC_IRC_AWAY_MESSAGE), "out to lunch");
    EXPECT_EQ(Text(dlg, IDOK), "Rem&ove");
    EXPECT_TRUE(dlg.GetDlgItem(IDC_IRC_AWAY_MESSAGE)->GetStyle() & ES_READONLY);
    Click(dlg, IDOK);
  });
  // The mark goes with an AWAY that carries no message.
  ASSERT_TRUE(PumpUntil([&] {
    std::vector<std::string> lines = Lines(server.Received());
    return std::count(lines.begin(), lines.end(), "AWAY :") +
               std::count(lines.begin(), lines.end(), "AWAY") ==
           1;
  })) << server.Report();
}

TEST_F(IrcDialogTest, JoinAChannelKeepsTheBlankWithoutAPassword) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  testsupport::WhenDialogUp<CJoinChannelDlg>([](CJoinChannelDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_JOIN_CHANNEL, "#x");
    Click(dlg, IDOK);
  });
  EXPECT_EQ(doc->JoinChannel("", "", 1), 1);
  EXPECT_EQ(doc->m_joinRequest.strCommand, "/JOIN #x ");
  EXPECT_TRUE(WaitReceived(server, "JOIN #x")) << server.Report();
}

// What is not a channel name is refused in the dialog, which stays open
// with the name selected; nothing is sent. The line a user was typing when
// the dialog came up is the case in point.
TEST_F(IrcDialogTest, JoinAChannelRefusesWhatIsNotAChannelName) {
  const std::string kNotAChannel =
      "That is not a channel name. A channel name begins with a channel sign such as # and has no blanks, "
      "commas or control characters.";
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  const char* names[] = {"/msg alice early line three", "chat", "#two words", "#one,#two", "#bell\a"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    boxes->Clear();
    WithDialog<CJoinChannelDlg>(ServerFrame(), ID_IRC_JOIN, [name](CJoinChannelDlg& dlg) {
      dlg.SetDlgItemText(IDC_IRC_JOIN_CHANNEL, name);
      Click(dlg, IDOK);
      EXPECT_TRUE(testsupport::Shown(&dlg));
      auto* pChannel = static_cast<CEdit*>(dlg.GetDlgItem(IDC_IRC_JOIN_CHANNEL));
      EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pChannel; }));
      int nStart = -1, nEnd = -1;
      pChannel->GetSel(nStart, nEnd);
      EXPECT_EQ(nStart, 0);
      EXPECT_EQ(nEnd, pChannel->GetWindowTextLength());
      Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{kNotAChannel});
  }
  WithDialog<CJoinChannelDlg>(ServerFrame(), ID_IRC_JOIN, [](CJoinChannelDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_JOIN_CHANNEL, "&local");
    Click(dlg, IDOK);
  });
  ASSERT_TRUE(WaitReceived(server, "JOIN &local")) << server.Report();
  std::vector<std::string> joins;
  for (const std::string& line : Lines(server.Received()))
    if (line.rfind("JOIN", 0) == 0) joins.push_back(line);
  EXPECT_EQ(joins, std::vector<std::string>{"JOIN &local"});
}

// A join the server refuses is said in the server window (no box that
// would take the keys typed meanwhile), and the replies to the next command
// are shown too.
TEST_F(IrcDialogTest, ARefusedJoinAndTheNextRepliesAreShownInTheServerWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  const struct {
    const char* channel;
    std::string reply;
    const char* shown;
  } rows[] = {
      {"#full", ":irc.test 471 jdoe #full :Cannot join channel (+l)", "#full: Channel is full."},
      {"#closed", ":irc.test 473 jdoe #closed :Cannot join channel (+i)", "#closed: Channel is invite-only."},
      {"#locked", ":irc.test 475 jdoe #locked :Cannot join channel (+k)",
       "#locked: Channel key is incorrect."},
      {"#gone", ":irc.test 403 jdoe #gone :No such channel", "#gone: No such channel"},
      {"#odd", ":irc.test 461 jdoe JOIN :Syntax error", "JOIN: Syntax error"},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.channel);
    WithDialog<CJoinChannelDlg>(ServerFrame(), ID_IRC_JOIN, [&](CJoinChannelDlg& dlg) {
      dlg.SetDlgItemText(IDC_IRC_JOIN_CHANNEL, r.channel);
      Click(dlg, IDOK);
    });
    ASSERT_TRUE(WaitReceived(server, std::string("JOIN ") + r.channel)) << server.Report();
    Feed({r.reply});
    EXPECT_TRUE(Contains(PaneText(ServerFrame()), r.shown)) << PaneText(ServerFrame());
    const std::string nick = "nobody" + std::to_string(++n);
    Type(ServerFrame(), "/whois " + nick);
    ASSERT_TRUE(WaitReceived(server, "WHOIS " + nick)) << server.Report();
    Feed({":irc.test 401 jdoe " + nick + " :No such nick or channel name",
          ":irc.test 318 jdoe " + nick + " :End of WHOIS list"});
    EXPECT_TRUE(Contains(PaneText(ServerFrame()), nick + ": No such nick or channel name"));
    EXPECT_TRUE(Contains(PaneText(ServerFrame()), nick + ": End of WHOIS list"));
  }
  PumpFor(20);  // a box would come within it
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(doc->GetOpenWindowCount(), 1);
}

TEST_F(IrcDialogTest, IgnoreAddsChangesAndRemovesThroughTheEngine) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  WithDialog<CIgnoreDlg>(ServerFrame(), ID_IRC_IGNORE, [this](CIgnoreDlg& dlg) {
    EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());  // nothing to remove
    // A mask with MSG and CTCP.
    testsupport::WhenDialogUp<CIgnoreAddDlg>([](CIgnoreAddDlg& add) {
      EXPECT_EQ(add.IsDlgButtonChecked(IDC_IRC_IGNORE_MSG), 1u);
      add.SetDlgItemText(IDC_IRC_IGNORE_MASK, "bob");
      add.CheckDlgButton(IDC_IRC_IGNORE_CTCP, BST_CHECKED);
      Click(add, IDOK);
    });
    Click(dlg, IDC_IRC_IGNORE_ADD);
    // The engine keeps its masks in capitals.
    EXPECT_EQ(ListRows(dlg, IDC_IRC_IGNORE_MASKS), std::vector<std::string>{"BOB"});
    EXPECT_EQ(ListRows(dlg, IDC_IRC_IGNORE_TYPES), (std::vector<std::string>{"Ignore MSG", "Ignore CTCP"}));
    // MSG not to be ignored: CTCP still is, so nothing is asked.
    auto* pTypes = static_cast<CListBox*>(dlg.GetDlgItem(IDC_IRC_IGNORE_TYPES));
    auto switchType = [&](int nRow) {
      pTypes->SetCurSel(nRow);
      testsupport::WhenDialogUp<CChangeIgnoreTypeDlg>([](CChangeIgnoreTypeDlg& change) {
        EXPECT_EQ(Text(change, IDC_IRC_IGNORE_TYPE_NOTE).rfind("Current setting: Ignore ", 0), 0u);
        Click(change, IDC_IRC_IGNORE_TYPE_DONT);
        Click(change, IDOK);
        Click(change, IDOK);  // the first answer to the question is No
      });
      Click(dlg, IDC_IRC_IGNORE_CHANGE);
    };
    boxes->AnswerId(IDS_IRC_LAST_IGNORED, IDNO);
    boxes->AnswerId(IDS_IRC_LAST_IGNORED, IDYES);
    switchType(0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ListRows(dlg, IDC_IRC_IGNORE_TYPES),
              (std::vector<std::string>{"Don't Ignore MSG", "Ignore CTCP"}));
    // CTCP was the last type ignored: the question comes first.
    switchType(1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0],
              "You are removing the last \"ignore\" mask on BOB and all types of messages from BOB will no "
              "longer be "
              "ignored. BOB will be removed from the \"ignore\" list.\r\n\r\nDo you want to continue?");
    // Two masks removed at once.
    doc->RunCommand("/IGNORE amy ALL", 0);
    dlg.RefreshList(nullptr);
    auto* pMasks = static_cast<CListBox*>(dlg.GetDlgItem(IDC_IRC_IGNORE_MASKS));
    pMasks->SelItemRange(TRUE, 0, pMasks->GetCount() - 1);
    Click(dlg, IDOK);
    EXPECT_TRUE(ListRows(dlg, IDC_IRC_IGNORE_MASKS).empty()) << IgnoreList();
    // More than 100 selected are refused.
    for (int i = 0; i < 101; ++i) pMasks->AddString(("m" + std::to_string(i)).c_str());
    pMasks->SelItemRange(TRUE, 0, 100);
    boxes->Clear();
    Click(dlg, IDOK);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Too many itmes selected."});
    Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(IgnoreList(), "");
}

TEST_F(IrcDialogTest, ChannelPropertiesSubmitsTheChangesAsTopicAndModeLines) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinAsOperator(server, "#c", "+tnl 20");
  ASSERT_NE(pChannel, nullptr);
  WithDialog<CChannelPropertiesDlg>(pChannel, ID_IRC_CHANNEL_PROPERTIES, [](CChannelPropertiesDlg& dlg) {
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_TOPIC), "NOT SET");
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_LIMIT), "20");
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_PASSWORD), "NOT SET");
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_ATTRIBUTES), "Public\r\nTopic Set by Operator Only");
    EXPECT_EQ(Text(dlg, IDOK), "&Close");
    testsupport::WhenDialogUp<CChangeChannelDlg>([](CChangeChannelDlg& change) {
      change.SetDlgItemText(IDC_IRC_CHANGE_TOPIC, "fresh");
      change.CheckDlgButton(IDC_IRC_CHANGE_MODERATED, BST_CHECKED);
      change.SetDlgItemText(IDC_IRC_CHANGE_PASSWORD, "k1");
      // "0" as the limit is refused; a mask added and deleted sends nothing.
      change.SetDlgItemText(IDC_IRC_CHANGE_LIMIT, "0");
      Click(change, IDOK);
      change.SetDlgItemText(IDC_IRC_CHANGE_LIMIT, "20");
      for (const char* mask : {"*!*@gone", "*!*@spam"}) {
        change.SetDlgItemText(IDC_IRC_CHANGE_NEW_BAN, mask);
        Click(change, IDC_IRC_CHANGE_ADD_BAN);
      }
      auto* pBans = static_cast<CListBox*>(change.GetDlgItem(IDC_IRC_CHANGE_BANS));
      pBans->SetCurSel(pBans->FindStringExact(-1, "*!*@gone"));
      Click(change, IDC_IRC_CHANGE_DELETE_BAN);
      Click(change, IDOK);
    });
    Click(dlg, IDC_IRC_PROPS_CHANGE);
    EXPECT_EQ(Text(dlg, IDOK), "&Submit");
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_TOPIC), "fresh");
    EXPECT_EQ(ListRows(dlg, IDC_IRC_PROPS_BANS), std::vector<std::string>{"*!*@spam"});
    EXPECT_EQ(dlg.GetPendingCommands(),
              "/MODE #c +b *!*@spam\r\n/TOPIC #c fresh\r\n/MODE #c +m \r\n/MODE #c +k k1\r\n");
    Click(dlg, IDOK);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Invalid input for User Limit. To remove user limit, just keep the field empty."});
  for (const char* line : {"MODE #c +b *!*@spam", "TOPIC #c :fresh", "MODE #c +m", "MODE #c +k k1"})
    EXPECT_TRUE(WaitReceived(server, line)) << line << "\n" << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "gone"));
}

// A channel with fifty bans of 33 characters: every one is listed, the
// last too.
TEST_F(IrcDialogTest, ChannelPropertiesListsEveryBan) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinAsOperator(server, "#c", "+nt");
  ASSERT_NE(pChannel, nullptr);
  std::vector<std::string> masks;
  for (int i = 0; i < 50; ++i) {
    char mask[40];
    std::snprintf(mask, sizeof mask, "*!*@host%02d.an-example-network.org", i);  // 33 characters
    masks.push_back(mask);
    Feed({std::string(":irc.test 367 jdoe #c ") + mask});
  }
  Feed({":irc.test 368 jdoe #c :End of Channel Ban List"});
  ASSERT_EQ(masks.back().size(), 33u);
  WithDialog<CChannelPropertiesDlg>(pChannel, ID_IRC_CHANNEL_PROPERTIES, [&](CChannelPropertiesDlg& dlg) {
    EXPECT_EQ(ListRows(dlg, IDC_IRC_PROPS_BANS), masks);
    Click(dlg, IDOK);
  });
}

// In a channel whose name is Latin-1, a dialog's box filled from the window
// (the channel, its key and bans, our nick) shows the name's characters and
// sends the name in the server's bytes while it still shows it; two bans
// that read alike each send their own. A name or a topic as long as a box
// takes in characters passes, whatever its bytes.
TEST_F(IrcDialogTest, ANameFromTheWindowIsSentInTheServersBytes) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  // The server puts us in it, as its operator.
  Feed({":jdoe!j@h JOIN :#caf\xe9", ":irc.test 353 jdoe = #caf\xe9 :@jdoe bob",
        ":irc.test 366 jdoe #caf\xe9 :End of NAMES", ":irc.test 324 jdoe #caf\xe9 +tnk cl\xe9",
        ":irc.test 332 jdoe #caf\xe9 :" + std::string(100, '\xe9'),
        ":irc.test 367 jdoe #caf\xe9 J\xfcrgen!*@*", ":irc.test 367 jdoe #caf\xe9 *!*@caf\xe9.example",
        ":irc.test 367 jdoe #caf\xe9 *!*@caf\xc3\xa9.example",
        ":irc.test 368 jdoe #caf\xe9 :End of Channel Ban List"});
  CIRCMDIChildWnd* pChannel = nullptr;
  for (int t = 1; t < CIRCDoc::kSlots && !pChannel; ++t)
    if (doc->GetSlotName(t) == "#caf\xe9") pChannel = SlotWindow(t);
  ASSERT_NE(pChannel, nullptr) << PaneText(ServerFrame());
  const struct {
    UINT nCommand;
    const char* sent;
  } commands[] = {
      {ID_IRC_KICK, "KICK #caf\xe9 bob :No comment"},
      {ID_IRC_INVITE, "INVITE bob #caf\xe9"},
      {ID_IRC_GIVE_VOICE, "MODE #caf\xe9 +v bob"},
  };
  for (const auto& c : commands) {
    WithDialog<CIrcCommandDlg>(pChannel, c.nCommand, [](CIrcCommandDlg& dlg) {
      EXPECT_EQ(Text(dlg, IDC_IRC_COMMAND_CHANNEL), "#caf\xc3\xa9");
      dlg.SetDlgItemText(IDC_IRC_COMMAND_NICK, "bob");
      Click(dlg, IDOK);
    });
    EXPECT_TRUE(WaitReceived(server, c.sent)) << c.sent << "\n" << server.Report();
  }
  // Moderated, and the bans taken away; the key and the topic of 100
  // characters stay as they are.
  WithDialog<CChannelPropertiesDlg>(pChannel, ID_IRC_CHANNEL_PROPERTIES, [this](CChannelPropertiesDlg& dlg) {
    testsupport::WhenDialogUp<CChangeChannelDlg>([this](CChangeChannelDlg& change) {
      EXPECT_EQ(Text(change, IDC_IRC_CHANGE_PASSWORD), "cl\xc3\xa9");
      change.CheckDlgButton(IDC_IRC_CHANGE_MODERATED, BST_CHECKED);
      auto* pBans = static_cast<CListBox*>(change.GetDlgItem(IDC_IRC_CHANGE_BANS));
      for (const char* shown : {"J\xc3\xbcrgen!*@*", "*!*@caf\xc3\xa9.example", "*!*@caf\xc3\xa9.example"}) {
        pBans->SetCurSel(pBans->FindStringExact(-1, shown));
        Click(change, IDC_IRC_CHANGE_DELETE_BAN);
      }
      PressOk(change);
    });
    Click(dlg, IDC_IRC_PROPS_CHANGE);
    Click(dlg, IDOK);
  });
  for (const char* line : {"MODE #caf\xe9 -b J\xfcrgen!*@*", "MODE #caf\xe9 -b *!*@caf\xe9.example",
                           "MODE #caf\xe9 -b *!*@caf\xc3\xa9.example", "MODE #caf\xe9 +m"})
    EXPECT_TRUE(WaitReceived(server, line)) << line << "\n" << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "MODE #caf\xe9 -k")) << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "TOPIC")) << server.Report();
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // Kicked, the window's Join offers the channel again.
  Feed({":bob!b@h KICK #caf\xe9 jdoe :raus"});
  WithDialog<CJoinChannelDlg>(pChannel, ID_IRC_JOIN, [](CJoinChannelDlg& dlg) {
    EXPECT_EQ(Text(dlg, IDC_IRC_JOIN_CHANNEL), "#caf\xc3\xa9");
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(WaitReceived(server, "JOIN #caf\xe9")) << server.Report();
  // Renamed by the server, we keep our nick when nothing changed.
  Feed({":jdoe!j@h NICK J\xf6rg"});
  WithDialog<CUserModeDlg>(ServerFrame(), ID_IRC_USER_MODE, [](CUserModeDlg& dlg) {
    EXPECT_EQ(Text(dlg, IDC_IRC_USER_NICK), "J\xc3\xb6rg");
    Click(dlg, IDOK);
  });
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // Renamed to nine characters of ten bytes, and again while the dialog is
  // open: the mode goes to the nick we have now, the nick the box was
  // filled with is not asked for.
  Feed({":J\xf6rg!j@h NICK J\xfcrgenXYZ"});
  boxes->AnswerText("Do you really want", IDYES);
  WithDialog<CUserModeDlg>(ServerFrame(), ID_IRC_USER_MODE, [this](CUserModeDlg& dlg) {
    EXPECT_EQ(Text(dlg, IDC_IRC_USER_NICK), "J\xc3\xbcrgenXYZ");
    Feed({":J\xfcrgenXYZ!j@h NICK J\xfcrgen2"});
    dlg.CheckDlgButton(IDC_IRC_USER_INVISIBLE, BST_CHECKED);
    PressOk(dlg);
  });
  EXPECT_TRUE(WaitReceived(server, "MODE J\xfcrgen2 +i")) << server.Report();
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{
                "You have changed one or more user modes. Do you really want to make the change(s)?"});
  EXPECT_FALSE(Contains(server.Received(), "NICK J")) << server.Report();
  for (const std::string& line : Lines(server.Received())) {
    if (line != "MODE #caf\xe9 -b *!*@caf\xc3\xa9.example") {
      EXPECT_FALSE(Contains(line, "\xc3")) << line;
    }
  }
}

// The boxes of a topic, an away message and a kick comment count the bytes
// of their server line: typed a character at a time in accents, CJK or
// emoji, each stops at the last whole character that fits; a longer text
// pasted is refused whole. What the box holds reaches the server whole, and
// the away box, opened again, shows what went out.
TEST_F(IrcDialogTest, TheTopicAwayAndKickBoxesTakeOnlyWhatTheirLineCarries) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinAsOperator(server, "#c", "+nt");
  ASSERT_NE(pChannel, nullptr);
  const auto times = [](const std::string& ch, size_t n) {
    std::string text;
    while (n-- > 0) text += ch;
    return text;
  };
  const auto typeInto = [](CWnd& dlg, int nID, const std::string& text) {
    HWND h = dlg.GetDlgItem(nID)->m_hWnd;
    for (size_t at = 0; at < text.size();) {
      const size_t n = AfxUtf8SequenceAt(text.data() + at, text.size() - at);
      AfxSimulateKey(h, 'A', 0, text.substr(at, n).c_str());
      at += n;
    }
  };
  // Ctrl+V of text into a box that holds what it holds.
  const auto pasteInto = [](CWnd& dlg, int nID, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(hText), text.c_str(), text.size() + 1);
    GlobalUnlock(hText);
    EXPECT_NE(SetClipboardData(CF_TEXT, hText), nullptr);
    CloseClipboard();
    HWND h = dlg.GetDlgItem(nID)->m_hWnd;
    ::SendMessage(h, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    ASSERT_TRUE(AfxSimulateKey(h, 'V', MK_CONTROL, "\x16"));
  };
  for (const std::string ch : {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(ch);
    const std::string topic = "T" + times(ch, 127 / ch.size());
    const std::string away = "A" + times(ch, 255 / ch.size());
    const std::string kick = "K" + times(ch, 255 / ch.size());
    std::vector<std::string> shown;
    WithDialog<CChannelPropertiesDlg>(pChannel, ID_IRC_CHANNEL_PROPERTIES, [&](CChannelPropertiesDlg& dlg) {
      testsupport::WhenDialogUp<CChangeChannelDlg>([&](CChangeChannelDlg& change) {
        change.SetDlgItemText(IDC_IRC_CHANGE_TOPIC, "");
        typeInto(change, IDC_IRC_CHANGE_TOPIC, "T" + times(ch, 128));
        pasteInto(change, IDC_IRC_CHANGE_TOPIC, ch);
        shown.push_back(Text(change, IDC_IRC_CHANGE_TOPIC));
        PressOk(change);
      });
      Click(dlg, IDC_IRC_PROPS_CHANGE);
      Click(dlg, IDOK);
    });
    WithDialog<CAwayDlg>(ServerFrame(), ID_IRC_AWAY, [&](CAwayDlg& dlg) {
      dlg.SetDlgItemText(IDC_IRC_AWAY_MESSAGE, "");
      pasteInto(dlg, IDC_IRC_AWAY_MESSAGE, times(ch, 256));
      shown.push_back(Text(dlg, IDC_IRC_AWAY_MESSAGE));
      typeInto(dlg, IDC_IRC_AWAY_MESSAGE, "A" + times(ch, 256));
      shown.push_back(Text(dlg, IDC_IRC_AWAY_MESSAGE));
      PressOk(dlg);
    });
    WithDialog<CIrcCommandDlg>(pChannel, ID_IRC_KICK, [&](CIrcCommandDlg& dlg) {
      dlg.SetDlgItemText(IDC_IRC_COMMAND_NICK, "bob");
      typeInto(dlg, IDC_IRC_COMMAND_COMMENT, "K" + times(ch, 256));
      pasteInto(dlg, IDC_IRC_COMMAND_COMMENT, ch);
      shown.push_back(Text(dlg, IDC_IRC_COMMAND_COMMENT));
      PressOk(dlg);
    });
    ASSERT_EQ(shown, (std::vector<std::string>{topic, "", away, kick}));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    for (const std::string& line : {"TOPIC #c :" + topic, "AWAY :" + away, "KICK #c bob :" + kick})
      EXPECT_TRUE(WaitReceived(server, line)) << line << "\n" << server.Report();
    WithDialog<CAwayDlg>(ServerFrame(), ID_IRC_AWAY, [&](CAwayDlg& dlg) {
      EXPECT_EQ(Text(dlg, IDC_IRC_AWAY_MESSAGE), away);
      Click(dlg, IDOK);  // Remove
    });
  }
  // Away text set on the command line, longer than the box takes: Remove
  // sends no text, so the text does not stop it.
  const std::string longAway = times("\xE4\xB8\xAD", 100);
  Type(ServerFrame(), "/away " + longAway);
  ASSERT_TRUE(WaitReceived(server, "AWAY :" + longAway)) << server.Report();
  WithDialog<CAwayDlg>(ServerFrame(), ID_IRC_AWAY, [&](CAwayDlg& dlg) {
    EXPECT_EQ(Text(dlg, IDC_IRC_AWAY_MESSAGE), longAway);
    PressOk(dlg);  // Remove
  });
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  const auto removes = [&server] {
    int n = 0;
    for (const std::string& line : Lines(server.Received())) n += line == "AWAY :" ? 1 : 0;
    return n;
  };
  EXPECT_TRUE(PumpUntil([&] { return removes() == 4; })) << removes() << " removes\n" << server.Report();
  // A channel name as long as the Join box takes is sent and waited for.
  const std::string channel = "#" + times("\xE4\xB8\xAD", 66) + "x";
  ASSERT_EQ(channel.size(), 200u);
  boxes->Clear();
  WithDialog<CJoinChannelDlg>(ServerFrame(), ID_IRC_JOIN, [&](CJoinChannelDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_JOIN_CHANNEL, channel.c_str());
    PressOk(dlg);
  });
  ASSERT_TRUE(WaitReceived(server, "JOIN " + channel)) << server.Report();
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  Feed({":jdoe!j@h JOIN :" + channel});
  bool bOpen = false;
  for (int slot = 1; slot < CIRCDoc::kSlots; ++slot) bOpen = bOpen || doc->GetSlotName(slot) == channel.c_str();
  EXPECT_TRUE(bOpen);
}

// Private Conversation from its dialog: the new window has the keyboard
// once the dialog has gone, so the first line typed goes to the partner.
TEST_F(IrcDialogTest, AConversationOpenedFromItsDialogTakesTheTypedLine) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#test");
  ASSERT_NE(pChannel, nullptr);
  pChannel->TakeKeyboard();
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == pChannel->GetInputView()->m_hWnd; }, 5000));
  WithDialog<CIrcCommandDlg>(pChannel, ID_IRC_QUERY, [](CIrcCommandDlg& dlg) {
    dlg.SetDlgItemText(IDC_IRC_COMMAND_NICK, "bob");
    Click(dlg, IDOK);
  });
  ASSERT_TRUE(PumpUntil([&] { return doc->GetSlotName(2) == "bob"; })) << doc->GetSlotName(2).str();
  CIRCMDIChildWnd* pConversation = SlotWindow(2);
  ASSERT_NE(pConversation, nullptr);
  // The user types where the keyboard is, as a user does.
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == pConversation->GetInputView()->m_hWnd; }, 5000))
      << "focus is not in the conversation's input line";
  HWND hFocus = ::GetFocus();
  ::SetWindowText(hFocus, "only for you");
  AfxSimulateKey(hFocus, VK_RETURN, 0, "\r");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG bob :only for you")) << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "PRIVMSG #test")) << server.Report();
}

TEST_F(IrcDialogTest, ANonOperatorSeesThePropertiesOnly) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#c");
  Feed({":irc.test 353 jdoe = #c :jdoe @bob", ":irc.test 366 jdoe #c :End of NAMES",
        ":irc.test 324 jdoe #c +sk sesame", ":irc.test 332 jdoe #c :the topic"});
  WithDialog<CChannelPropertiesDlg>(pChannel, ID_IRC_CHANNEL_PROPERTIES, [](CChannelPropertiesDlg& dlg) {
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_TOPIC), "the topic");
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_PASSWORD), "sesame");
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_ATTRIBUTES), "Secret\r\nOutside Messages Allowed");
    EXPECT_FALSE(dlg.GetDlgItem(IDC_IRC_PROPS_CHANGE)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(IDCANCEL)->IsWindowVisible());
    EXPECT_EQ(Text(dlg, IDC_IRC_PROPS_NOTE), "Note: You need to be a channel operator to make changes.");
    Click(dlg, IDOK);
  });
  // The join's own questions for the modes and the bans are all.
  for (const std::string& line : Lines(server.Received()))
    if (line.rfind("MODE #c", 0) == 0) {
      EXPECT_TRUE(line == "MODE #c" || line == "MODE #c +b") << line;
    }
}

TEST_F(IrcDialogTest, PreferencesChangeTheSessionAtOnce) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  doc->m_bUseMsgBd = FALSE;
  CIrcOptnSheet sheet(ServerFrame(), doc);
  ASSERT_TRUE(sheet.Create(ServerFrame()));
  CString caption;
  sheet.GetWindowText(caption);
  EXPECT_EQ(caption, "IRC Preferences");
  sheet.m_generalPage.CheckDlgButton(IDC_IRC_PREFS_USE_MSG_BOARD, BST_CHECKED);
  Click(sheet.m_generalPage, IDC_IRC_PREFS_USE_MSG_BOARD);
  EXPECT_TRUE(doc->m_bUseMsgBd);
  // A font chosen stays chosen, whatever the sheet's end.
  sheet.SetActivePage(1);
  CFontDialog::SetTestAnswer(IDOK, "Liberation Mono", 140, FW_BOLD);
  Click(sheet.m_fontsPage, IDC_IRC_PREFS_DISPLAY_FONT);
  CFontDialog::SetTestAnswer(-1);
  sheet.DestroyWindow();
  LOGFONT lf{};
  doc->GetDisplayFont().GetLogFont(&lf);
  EXPECT_STREQ(lf.lfFaceName, "Liberation Mono");
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

}  // namespace
}  // namespace ircsession
