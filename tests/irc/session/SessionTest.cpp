// The session document against a scripted server: the registration, the
// receive path, windows opened and closed by what the server says, typed
// lines and the mended faults (one slot per pending join, a text per
// message box, a lost line shown).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "irc/ChannelPropertiesDlg.h"
#include "irc/IncomingMsgDlg.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
#include "irc/JoinChannelDlg.h"
#include "irc/ListChannelsDlg.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"
#include "tests/support/ToolkitInput.h"

namespace ircsession {
namespace {

using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

// Whether the window's update handler enables the command.
bool CommandEnabled(CWnd* pWnd, UINT nID) {
  struct Probe : CCmdUI {
    bool bEnabled = true;
    void Enable(BOOL bOn) override { bEnabled = bOn != FALSE; }
  } probe;
  probe.m_nID = nID;
  probe.DoUpdate(pWnd, FALSE);
  return probe.bEnabled;
}

// The popup of the menu bar (or of a popup in it) that holds the command.
HMENU PopupHolding(HMENU hMenu, UINT nID) {
  for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
    if (HMENU hSub = GetSubMenu(hMenu, i)) {
      if (HMENU hFound = PopupHolding(hSub, nID)) return hFound;
    } else if (GetMenuItemID(hMenu, i) == nID) {
      return hMenu;
    }
  }
  return nullptr;
}

// Whether the menu item is offered, as the user finds it: the window is the
// active one and the popup holding the item opens.
bool MenuItemEnabled(CMDIFrameWnd* pMain, CIRCMDIChildWnd* pFrame, UINT nID) {
  pFrame->MDIActivate();
  testsupport::PumpUntilWindow([&] { return pMain->MDIGetActive() == pFrame; });
  HMENU hBar = ::GetMenu(pMain->m_hWnd);
  HMENU hPopup = hBar ? PopupHolding(hBar, nID) : nullptr;
  EXPECT_NE(hPopup, nullptr) << "no menu item " << nID;
  if (!hPopup) return false;
  pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hPopup), 0);
  return (GetMenuState(hPopup, nID, MF_BYCOMMAND) & MF_GRAYED) == 0;
}

int CountPrefix(const std::string& text, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : Lines(text)) n += line.rfind(prefix, 0) == 0;
  return n;
}

TEST_F(IrcSessionTest, RegistersWithTheNickAndUserLinesAndShowsTheWelcome) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  std::vector<std::string> lines = server.Lines();
  ASSERT_GE(lines.size(), 2u) << server.Report();
  EXPECT_EQ(lines[0], "NICK jdoe");
  EXPECT_EQ(lines[1], "USER jdoe dialup-17.tarvix.net 127.0.0.1 :John Doe");
  std::string pane = PaneText(ServerFrame());
  EXPECT_TRUE(
      Contains(pane, "Connecting to 127.0.0.1, port " + std::to_string(server.Port()) + ". Please wait..."))
      << pane;
  EXPECT_TRUE(Contains(pane, "Connected.  Waiting for server response...")) << pane;
  EXPECT_TRUE(Contains(pane, "Welcome to the test network")) << pane;
  EXPECT_EQ(Profile("dserv"), "Test Net");
  EXPECT_EQ(Profile("qvnick"), "jdoe");
  EXPECT_EQ(Profile("fname"), "John Doe");
  EXPECT_TRUE(Boxes().empty());
  // The Join a Channel dialog was cancelled: the keyboard is back on the
  // server window's input line.
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == ServerFrame()->GetInputView()->m_hWnd; }));
}

TEST_F(IrcSessionTest, AnEmptyNameRegistersAsUnknown) {
  dialer->m_strFullName = "";
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  ASSERT_GE(server.Lines().size(), 2u) << server.Report();
  EXPECT_EQ(server.Lines()[1], "USER jdoe dialup-17.tarvix.net 127.0.0.1 :Unknown");
}

// A name as long as its box takes, of emoji: the settings keep all of it,
// and the USER line takes what fits the server's line, cut between two
// characters.
TEST_F(IrcSessionTest, ALongNameOfEmojiIsCutBetweenCharactersToFitTheUserLine) {
  std::string name;
  for (int i = 0; i < 200; ++i) name += "\xf0\x9f\x98\x80";
  SetProfile("qvnick", "jdoe");
  SetProfile("fname", name.c_str());
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  ASSERT_GE(server.Lines().size(), 2u) << server.Report();
  const std::string head = "USER jdoe dialup-17.tarvix.net 127.0.0.1 :";
  EXPECT_EQ(server.Lines()[1], head + name.substr(0, (510 - head.size()) / 4 * 4));
  EXPECT_EQ(Profile("fname"), name);
}

// A server PING is answered before the next line of the same block is read:
// the PONG leaves before the answer to the CTCP request that follows it.
TEST_F(IrcSessionTest, APingIsAnsweredBeforeTheNextLineOfTheBlock) {
  ScriptedServer& server = NewServer();
  WriteNetworks({server.Port()});
  server.ExpectPrefix("NICK ")
      .ExpectPrefix("USER ")
      .Send(
          ":irc.test 001 jdoe :Welcome\r\n"
          ":irc.test 002 jdoe :Your host is irc.test, running version ngircd-26.1\r\n"
          "PING :one\r\n"
          ":bob!b@h PRIVMSG jdoe :\x01PING 42\x01\r\n")
      .ExpectPrefix("PONG")
      .ExpectPrefix("NOTICE bob :\x01PING 42\x01")
      .WaitGate(gate)
      .Close();
  server.Start();
  ASSERT_NE(OpenSession(), nullptr);
  testsupport::WhenDialogUp<CJoinChannelDlg>([](CJoinChannelDlg& dlg) { testsupport::Click(dlg, IDCANCEL); });
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return server.Lines().size() >= 4; }, 10000)) << server.Report();
  gate->Open();
  EXPECT_TRUE(server.Finish()) << server.Report();
}

TEST_F(IrcSessionTest, ANickInUseBeforeRegistrationStopsTheTrialAndAsksForAnother) {
  ScriptedServer& server = NewServer();
  ScriptedServer& second = NewServer();
  second.Accept().WaitGate(gate);
  second.Start();
  WriteNetworks({server.Port(), second.Port()});
  server.ExpectPrefix("NICK ")
      .ExpectPrefix("USER ")
      .SendLine(":irc.test 433 * jdoe :Nickname already in use")
      .Accept()
      .ExpectPrefix("NICK jdoe2")
      .WaitGate(gate);
  server.Start();
  ASSERT_NE(OpenSession(), nullptr);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, 10000)) << server.Report();
  // A moment in which a second box or a trial of the next server would come.
  PumpFor(100);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Contains(Boxes()[0], "Nickname already in use")) << Boxes()[0];
  EXPECT_TRUE(Contains(Boxes()[0], "\r\nPlease change your nickname and try again.")) << Boxes()[0];
  EXPECT_EQ(boxes->Shown()[0].strCaption, "IRC Message");
  EXPECT_EQ(second.Connections(), 0);
  ASSERT_NE(ConnectDlg(), nullptr);
  EXPECT_TRUE(ConnectDlg()->IsWindowVisible());
  EXPECT_TRUE(ConnectDlg()->GetDlgItem(IDOK)->IsWindowEnabled());
  EXPECT_EQ(doc->GetEngine()->GetLastNumeric(), 0);
  EXPECT_FALSE(doc->IsRegistered());
  // Nothing of the attempt was shown in the server window.
  EXPECT_FALSE(Contains(PaneText(ServerFrame()), "already in use"));

  // Another nick, Connect: the network's servers are tried from the first
  // again.
  ConnectDlg()->SetDlgItemText(IDC_IRC_NICK, "jdoe2");
  PressConnect();
  EXPECT_TRUE(WaitReceived(server, "NICK jdoe2")) << server.Report();
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(second.Connections(), 0);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(IrcSessionTest, OurJoinOpensAChannelWindowWithItsMembers) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/join #chat");
  ASSERT_TRUE(WaitReceived(server, "JOIN #chat")) << server.Report();
  Feed({":jdoe!j@h JOIN :#chat", ":irc.test 332 jdoe #chat :Talk here",
        ":irc.test 353 jdoe = #chat :@bob jdoe carol", ":irc.test 366 jdoe #chat :End of NAMES list."});
  CIRCMDIChildWnd* pWindow = SlotWindow(1);
  ASSERT_NE(pWindow, nullptr);
  EXPECT_EQ(doc->GetSlotName(1), "#chat");
  EXPECT_EQ(doc->GetSlotKind(1), IRC_WINDOW_CHANNEL);
  ASSERT_NE(pWindow->GetNickView(), nullptr);
  const CStringArray& rows = pWindow->GetNickView()->GetListCtrl().GetRowTexts();
  std::vector<std::string> nicks;
  for (int i = 0; i < rows.GetSize(); ++i) nicks.push_back(rows[i].str());
  EXPECT_EQ(nicks, (std::vector<std::string>{"@bob", "carol", "jdoe"}));
  EXPECT_EQ(pWindow->GetNickView()->GetListCtrl().GetNodeCount(), 3);
  EXPECT_TRUE(Contains(PaneText(pWindow), "#chat")) << PaneText(pWindow);
  EXPECT_EQ(pWindow->GetInputView()->GetDocument()->GetTitle(), "#chat --- Talk here");
  EXPECT_EQ(pWindow->GetStatusBar().GetPaneText(1), "Your Nick: jdoe");
  EXPECT_EQ(doc->GetOpenWindowCount(), 2);
  // The joined channel's window is the active one and takes what is typed.
  EXPECT_EQ(main.Get()->MDIGetActive(), pWindow);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return ::GetFocus() == pWindow->GetInputView()->m_hWnd; }, 5000));
}

// Our new nick reaches the status line of every window: the server window,
// a channel and a conversation.
TEST_F(IrcSessionTest, OurNewNickIsShownInEveryWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/join #chat");
  ASSERT_TRUE(WaitReceived(server, "JOIN #chat")) << server.Report();
  Feed({":jdoe!j@h JOIN :#chat", ":irc.test 353 jdoe = #chat :jdoe bob", ":bob!u@h PRIVMSG jdoe :hello"});
  ASSERT_EQ(doc->GetSlotKind(1), IRC_WINDOW_CHANNEL);
  ASSERT_EQ(doc->GetSlotKind(2), IRC_WINDOW_QUERY);
  Type(ServerFrame(), "/nick jdoe2");
  ASSERT_TRUE(WaitReceived(server, "NICK jdoe2")) << server.Report();
  Feed({":jdoe!j@h NICK :jdoe2"});
  const struct {
    const char* name;
    CIRCMDIChildWnd* pWindow;
  } windows[] = {{"server", ServerFrame()}, {"channel", SlotWindow(1)}, {"conversation", SlotWindow(2)}};
  for (const auto& w : windows) {
    ASSERT_NE(w.pWindow, nullptr) << w.name;
    EXPECT_EQ(w.pWindow->GetStatusBar().GetPaneText(1), "Your Nick: jdoe2") << w.name;
  }
}

// Two joins sent before the server answers each keep a window slot of their
// own, whichever answer comes first.
TEST_F(IrcSessionTest, TwoPendingJoinsGetTwoWindows) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/join #one");
  Type(ServerFrame(), "/join #two");
  ASSERT_TRUE(WaitReceived(server, "JOIN #two")) << server.Report();
  EXPECT_EQ(doc->FindPendingJoin("#one"), 1);
  EXPECT_EQ(doc->FindPendingJoin("#two"), 2);
  Feed({":jdoe!j@h JOIN :#two", ":jdoe!j@h JOIN :#one"});
  EXPECT_EQ(doc->GetSlotName(1), "#one");
  EXPECT_EQ(doc->GetSlotName(2), "#two");
  ASSERT_NE(SlotWindow(2), nullptr);
  EXPECT_TRUE(Contains(PaneText(SlotWindow(2)), "#two"));
  EXPECT_FALSE(Contains(PaneText(SlotWindow(2)), "#one"));
  EXPECT_EQ(doc->FindPendingJoin("#one"), -1);
  // A refused join gives its slot back.
  Type(ServerFrame(), "/join #full");
  ASSERT_TRUE(WaitReceived(server, "JOIN #full")) << server.Report();
  EXPECT_EQ(doc->FindPendingJoin("#full"), 3);
  Feed({":irc.test 471 jdoe #full :Cannot join channel (+l)"});
  EXPECT_EQ(doc->FindPendingJoin("#full"), -1);
}

TEST_F(IrcSessionTest, PrivateMessagesOpenConversationsUntilFourWindowsAreTaken) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  const char* senders[] = {"bob", "carol", "dave", "erin"};
  for (const char* sender : senders)
    Feed({std::string(":") + sender + "!u@h PRIVMSG jdoe :hello from " + sender});
  for (int t = 1; t <= 4; ++t) {
    ASSERT_NE(SlotWindow(t), nullptr) << t;
    EXPECT_EQ(doc->GetSlotKind(t), IRC_WINDOW_QUERY);
    EXPECT_EQ(SlotWindow(t)->GetInputView()->GetDocument()->GetTitle().str(),
              std::string("Private messages from: ") + senders[t - 1]);
    EXPECT_TRUE(Contains(PaneText(SlotWindow(t)), std::string("(") + senders[t - 1] + ") hello from"));
    EXPECT_EQ(SlotWindow(t)->GetNickView(), nullptr);
  }
  // A second message from bob goes to his window.
  Feed({":bob!u@h PRIVMSG jdoe :again"});
  EXPECT_TRUE(Contains(PaneText(SlotWindow(1)), "(bob) again"));
  Feed({":frank!u@h PRIVMSG jdoe :anyone there?"});
  ASSERT_NE(doc->m_pIncomingDlg, nullptr);
  ASSERT_EQ(doc->m_pIncomingDlg->GetEntryCount(), 1);
  EXPECT_EQ(doc->m_pIncomingDlg->GetEntry(0).strName, "frank");
  EXPECT_EQ(doc->m_pIncomingDlg->GetEntry(0).strText, "(MSG from frank) anyone there?");
  EXPECT_EQ(doc->m_pIncomingDlg->GetEntry(0).nKind, CIncomingMsgDlg::KIND_MESSAGE);

  // A window is free again; Reply opens frank's conversation, which takes
  // the keyboard: what the user types next goes to frank.
  SlotWindow(4)->SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return !doc->IsSlotInUse(4); }));
  auto* pList = static_cast<CListBox*>(doc->m_pIncomingDlg->GetDlgItem(IDC_IRC_INCOMING_LIST));
  pList->SetCurSel(0);
  doc->m_pIncomingDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IRC_INCOMING_REPLY, BN_CLICKED), 0);
  ASSERT_EQ(doc->GetSlotName(4), "frank");
  CIRCMDIChildWnd* pFrank = SlotWindow(4);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == pFrank->GetInputView()->m_hWnd; }, 5000));
  HWND hFocus = ::GetFocus();
  ::SetWindowText(hFocus, "yes, me");
  AfxSimulateKey(hFocus, VK_RETURN, 0, "\r");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG frank :yes, me")) << server.Report();
  // Reply to someone whose conversation is open takes that window.
  doc->m_pIncomingDlg->AddEntry("bob", "(MSG from bob) hi", CIncomingMsgDlg::KIND_MESSAGE);
  pList->SetCurSel(1);
  doc->m_pIncomingDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IRC_INCOMING_REPLY, BN_CLICKED), 0);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == SlotWindow(1)->GetInputView()->m_hWnd; }, 5000));
  EXPECT_EQ(doc->GetOpenWindowCount(), 5);
}

TEST_F(IrcSessionTest, AnInvitationIsListedWithItsChannel) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Feed({":bob!u@h INVITE jdoe :#secret"});
  ASSERT_NE(doc->m_pIncomingDlg, nullptr);
  ASSERT_EQ(doc->m_pIncomingDlg->GetEntryCount(), 1);
  EXPECT_EQ(doc->m_pIncomingDlg->GetEntry(0).strName, "#secret");
  EXPECT_EQ(doc->m_pIncomingDlg->GetEntry(0).nKind, CIncomingMsgDlg::KIND_INVITATION);
  EXPECT_TRUE(Contains(doc->m_pIncomingDlg->GetEntry(0).strText.str(), "invites you to #secret"));
  // The list holds 101 entries; the 102nd is dropped.
  std::vector<std::string> more;
  for (int i = 0; i < 101; ++i) more.push_back(":bob!u@h INVITE jdoe :#c" + std::to_string(i));
  Feed(more);
  ASSERT_EQ(doc->m_pIncomingDlg->GetEntryCount(), 101);
  EXPECT_EQ(doc->m_pIncomingDlg->GetEntry(100).strName, "#c99");
}

TEST_F(IrcSessionTest, ATypedPartClosesTheWindowWithOnePart) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/join #chat");
  Feed({":jdoe!j@h JOIN :#chat"});
  ASSERT_NE(SlotWindow(1), nullptr);
  Type(SlotWindow(1), "/part");
  ASSERT_TRUE(WaitReceived(server, "PART #chat")) << server.Report();
  ASSERT_TRUE(PumpUntil([&] { return SlotWindow(1) == nullptr && !doc->IsSlotInUse(1); }));
  Feed({":jdoe!j@h PART #chat"});
  PumpFor(200);  // a second PART would be sent within it
  EXPECT_EQ(CountPrefix(server.Received(), "PART"), 1) << server.Report();

  // Closing the window parts once too.
  Type(ServerFrame(), "/join #two");
  Feed({":jdoe!j@h JOIN :#two"});
  ASSERT_NE(SlotWindow(1), nullptr);
  SlotWindow(1)->SendMessage(WM_COMMAND, ID_IRC_CLOSE_WINDOW, 0);
  ASSERT_TRUE(WaitReceived(server, "PART #two")) << server.Report();
  PumpFor(200);  // a second PART would be sent within it
  EXPECT_EQ(CountPrefix(server.Received(), "PART"), 2) << server.Report();
  PumpUntil([&] { return doc->GetOpenWindowCount() == 1; });
  EXPECT_EQ(doc->GetOpenWindowCount(), 1);
}

// The server tells us we left (a kick): the window stays, says it in its
// pane without a box, and shows no members; closed by the user, it sends no
// PART for a channel that is no longer ours.
TEST_F(IrcSessionTest, AKickLeavesTheWindowWhichClosesWithoutAPart) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/join #chat");
  Feed({":jdoe!j@h JOIN :#chat"});
  CIRCMDIChildWnd* pWindow = SlotWindow(1);
  ASSERT_NE(pWindow, nullptr);
  ASSERT_EQ(pWindow->GetNickView()->GetListCtrl().GetRowTexts().GetSize(), 1);
  Feed({":op!o@h KICK #chat jdoe :out"});
  PumpFor(20);  // a close or a box would be posted
  ASSERT_EQ(SlotWindow(1), pWindow);
  EXPECT_FALSE(doc->IsSlotClosing(1));
  EXPECT_TRUE(Contains(PaneText(pWindow), "You have been kicked off #chat by op: out")) << PaneText(pWindow);
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(pWindow->GetNickView()->GetListCtrl().GetRowTexts().GetSize(), 0);
  pWindow->SendMessage(WM_COMMAND, ID_IRC_CLOSE_WINDOW, 0);
  ASSERT_TRUE(PumpUntil([&] { return SlotWindow(1) == nullptr && !doc->IsSlotInUse(1); }));
  // What the server window sends next marks the end of what went before.
  Type(ServerFrame(), "/away back soon");
  ASSERT_TRUE(WaitReceived(server, "AWAY :back soon")) << server.Report();
  EXPECT_EQ(CountPrefix(server.Received(), "PART"), 0) << server.Report();
}

// A channel taken from us comes back in its window when the user joins it
// again from there, and its lines go out again; taken once more, a typed
// PART closes the window without parting.
TEST_F(IrcSessionTest, AChannelTakenFromUsComesBackInItsWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pWindow = JoinChannel(server, "#chat");
  ASSERT_NE(pWindow, nullptr);
  const int t = pWindow->GetWindowSlot();
  Feed({":jdoe!j@h PART #chat :closed by services"});
  ASSERT_TRUE(Contains(PaneText(pWindow), "jdoe has left #chat (closed by services)")) << PaneText(pWindow);
  Type(pWindow, "/join #chat");
  ASSERT_TRUE(PumpUntil([&] { return CountPrefix(server.Received(), "JOIN #chat") == 2; })) << server.Report();
  Feed({":jdoe!j@h JOIN :#chat"});
  EXPECT_EQ(SlotWindow(t), pWindow);
  EXPECT_EQ(doc->GetOpenWindowCount(), 2);
  Type(pWindow, "back again");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :back again")) << server.Report();

  Feed({":op!o@h KICK #chat jdoe :again"});
  ASSERT_EQ(SlotWindow(t), pWindow);
  Type(pWindow, "/part");
  ASSERT_TRUE(PumpUntil([&] { return SlotWindow(t) == nullptr && !doc->IsSlotInUse(t); }));
  Type(ServerFrame(), "/away back soon");
  ASSERT_TRUE(WaitReceived(server, "AWAY :back soon")) << server.Report();
  EXPECT_EQ(CountPrefix(server.Received(), "PART"), 0) << server.Report();
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// A line typed in a window's input line with the keyboard, and Enter.
void TypeLine(CIRCMDIChildWnd* pFrame, const std::string& line) {
  pFrame->MDIActivate();
  CIRCCmdView* pInput = pFrame->GetInputView();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pInput->m_hWnd; }));
  ASSERT_TRUE(testsupport::TypeText(line));
  ASSERT_TRUE(testsupport::PressKeys("Return"));
}

// The windows named name.
int WindowsNamed(CIRCDoc* pDoc, const char* pszName) {
  int n = 0;
  for (int t = 1; t < CIRCDoc::kSlots; ++t)
    n += pDoc->IsSlotInUse(t) && pDoc->GetSlotName(t).CompareNoCase(pszName) == 0;
  return n;
}

// Kicked from #c3 after typing in it (its window stays, marked left), the
// server puts us in #xx: #xx gets a window of its own and #c3's shows none
// of its lines, also once we join #c3 again there. Kicked once more, the
// server puts us back in #c3: its window takes it back. Each channel's
// lines in its own window, one window per name, and what is typed in each
// goes to its channel.
TEST_F(IrcSessionTest, AChannelTheServerPutsUsInAfterAKickShowsInItsOwnWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pC3 = JoinChannel(server, "#c3");
  ASSERT_NE(pC3, nullptr);
  const int t = pC3->GetWindowSlot();
  TypeLine(pC3, "hello");
  ASSERT_TRUE(WaitReceived(server, "PRIVMSG #c3 :hello")) << server.Report();
  Feed({":op!o@h KICK #c3 jdoe :out", ":jdoe!j@h JOIN :#xx", ":spammer!s@h PRIVMSG #xx :spam one"});
  ASSERT_TRUE(doc->IsSlotLeft(t));
  CIRCMDIChildWnd* pXX = nullptr;
  for (int s = 1; s < CIRCDoc::kSlots; ++s)
    if (doc->GetSlotName(s) == "#xx") pXX = SlotWindow(s);
  ASSERT_NE(pXX, nullptr) << "no window for #xx";
  EXPECT_NE(pXX, pC3);
  EXPECT_TRUE(Contains(PaneText(pXX), "spam one")) << PaneText(pXX);

  TypeLine(pC3, "/join #c3");
  ASSERT_TRUE(PumpUntil([&] { return CountPrefix(server.Received(), "JOIN #c3") == 2; })) << server.Report();
  Feed({":jdoe!j@h JOIN :#c3", ":spammer!s@h PRIVMSG #xx :spam two", ":bob!b@h PRIVMSG #c3 :hi c3"});
  EXPECT_TRUE(Contains(PaneText(pXX), "spam two")) << PaneText(pXX);
  EXPECT_TRUE(Contains(PaneText(pC3), "hi c3")) << PaneText(pC3);
  TypeLine(pXX, "to xx");
  TypeLine(pC3, "to c3");

  Feed({":op!o@h KICK #c3 jdoe :again", ":jdoe!j@h JOIN :#c3", ":bob!b@h PRIVMSG #c3 :welcome back"});
  EXPECT_FALSE(doc->IsSlotLeft(t));
  EXPECT_EQ(SlotWindow(t), pC3);
  EXPECT_TRUE(Contains(PaneText(pC3), "welcome back")) << PaneText(pC3);
  TypeLine(pC3, "back in c3");

  ASSERT_TRUE(WaitReceived(server, "PRIVMSG #c3 :back in c3")) << server.Report();
  for (const char* sent : {"PRIVMSG #xx :to xx", "PRIVMSG #c3 :to c3"})
    EXPECT_TRUE(Contains(server.Received(), sent)) << sent << "\n" << server.Report();
  EXPECT_FALSE(Contains(PaneText(pC3), "spam")) << PaneText(pC3);
  EXPECT_FALSE(Contains(PaneText(pC3), "no longer in")) << PaneText(pC3);
  EXPECT_EQ(WindowsNamed(doc, "#c3"), 1);
  EXPECT_EQ(WindowsNamed(doc, "#xx"), 1);
}

// "/join" of a channel we are on, typed in its window or in the server
// window, leaves the channel in its window: the next line typed there goes
// to it, and no second window opens.
TEST_F(IrcSessionTest, JoiningAChannelWeAreOnLeavesItInItsWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChat = JoinChannel(server, "#chat");
  ASSERT_NE(pChat, nullptr);
  int n = 0;
  for (CIRCMDIChildWnd* pWhere : std::vector<CIRCMDIChildWnd*>{pChat, ServerFrame()}) {
    SCOPED_TRACE(pWhere == pChat ? "typed in the channel's window" : "typed in the server window");
    TypeLine(pWhere, "/join #chat");
    const std::string line = "still here " + std::to_string(++n);
    TypeLine(pChat, line);
    EXPECT_TRUE(WaitReceived(server, "PRIVMSG #chat :" + line)) << server.Report();
    EXPECT_EQ(WindowsNamed(doc, "#chat"), 1);
    EXPECT_EQ(doc->GetOpenWindowCount(), 2);
  }
  EXPECT_EQ(CountPrefix(server.Received(), "JOIN"), 1) << server.Report();
}

// The window of the channel named, or null.
CIRCMDIChildWnd* WindowNamed(CIRCDoc* pDoc, const char* pszName) {
  for (int t = 1; t < CIRCDoc::kSlots; ++t)
    if (pDoc->IsSlotInUse(t) && pDoc->GetSlotName(t).CompareNoCase(pszName) == 0)
      return pDoc->GetSlotWindow(t);
  return nullptr;
}

// Chat > Channel Properties in the window: whether its dialog opened.
bool ChannelPropertiesOpen(CIRCMDIChildWnd* pFrame) {
  auto opened = std::make_shared<bool>(false);
  auto watching = std::make_shared<bool>(true);
  testsupport::WhenDialogUp<CChannelPropertiesDlg>([opened, watching](CChannelPropertiesDlg& dlg) {
    if (!*watching) return;
    *opened = true;
    testsupport::Click(dlg, IDCANCEL);
  });
  pFrame->MDIActivate();
  pFrame->SendMessage(WM_COMMAND, ID_IRC_CHANNEL_PROPERTIES, 0);
  *watching = false;
  return *opened;
}

// Four channel windows, and beside them the channels the server put us in
// (shown in the server window): 5, 6 or 7 channels in all. The window whose
// channel sorts last is ours all along, however many channels sort before
// it: what is typed there goes to the channel, Channel Properties opens,
// closing the window parts the channel, and none of its lines shows in the
// window that takes its place.
class ChannelCountTest : public IrcSessionTest, public testing::WithParamInterface<int> {};

TEST_P(ChannelCountTest, AWindowWhoseChannelSortsLastStaysOurs) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  for (const char* channel : {"#b", "#c", "#d"}) ASSERT_NE(JoinChannel(server, channel), nullptr) << channel;
  CIRCMDIChildWnd* pZZ = JoinChannel(server, "#zz");
  ASSERT_NE(pZZ, nullptr);
  for (int n = 1; n <= GetParam() - 4; ++n) Feed({":jdoe!j@h JOIN :#a" + std::to_string(n)});
  Feed({":spammer!s@h PRIVMSG #zz :after the others"});
  EXPECT_TRUE(Contains(PaneText(pZZ), "after the others")) << PaneText(pZZ);

  TypeLine(pZZ, "hi zz");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG #zz :hi zz")) << server.Report();
  EXPECT_FALSE(Contains(PaneText(pZZ), "no longer in")) << PaneText(pZZ);
  EXPECT_TRUE(ChannelPropertiesOpen(pZZ));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();

  pZZ->MDIActivate();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pZZ->GetInputView()->m_hWnd; }));
  ASSERT_TRUE(testsupport::PressKeys("Ctrl+F4"));
  EXPECT_TRUE(WaitReceived(server, "PART #zz")) << server.Report();
  ASSERT_TRUE(PumpUntil([&] { return WindowNamed(doc, "#zz") == nullptr; }));
  // The server puts us in a new channel before it answers the PART, with a
  // line for the channel left on its way.
  Feed({":jdoe!j@h JOIN :#new", ":spammer!s@h PRIVMSG #zz :late for zz", ":bob!b@h PRIVMSG #new :for new"});
  CIRCMDIChildWnd* pNew = WindowNamed(doc, "#new");
  ASSERT_NE(pNew, nullptr);
  EXPECT_TRUE(Contains(PaneText(pNew), "for new")) << PaneText(pNew);
  EXPECT_FALSE(Contains(PaneText(pNew), "late for zz")) << PaneText(pNew);
}

INSTANTIATE_TEST_SUITE_P(Irc, ChannelCountTest, testing::Values(5, 6, 7),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Channels";
                         });

// Every window in use, the server puts us in #o1 (shown in the server
// window). Once windows are free, "/join #o1" gives #o1 one of them: its
// lines go there and what is typed there goes to #o1, nothing is sent to
// join it again; the next channel the server puts us in takes the other
// free window. "/join" of a channel that has its window, typed in another,
// says so where it was typed.
TEST_F(IrcSessionTest, JoiningAChannelShownInTheServerWindowGivesItAFreeWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  std::vector<CIRCMDIChildWnd*> windows;
  for (const char* channel : {"#c1", "#c2", "#c3", "#c4"}) {
    windows.push_back(JoinChannel(server, channel));
    ASSERT_NE(windows.back(), nullptr) << channel;
  }
  Feed({":jdoe!j@h JOIN :#o1", ":bob!b@h PRIVMSG #o1 :in the server window"});
  ASSERT_TRUE(Contains(PaneText(ServerFrame()), "in the server window")) << PaneText(ServerFrame());
  for (CIRCMDIChildWnd* pClosing : {windows[3], windows[2]}) {
    pClosing->MDIActivate();
    ASSERT_TRUE(testsupport::PressKeys("Ctrl+F4"));
  }
  ASSERT_TRUE(PumpUntil([&] { return doc->GetOpenWindowCount() == 3; }));
  Feed({":jdoe!j@h PART #c3 :bye", ":jdoe!j@h PART #c4 :bye"});

  TypeLine(ServerFrame(), "/join #o1");
  CIRCMDIChildWnd* pO1 = WindowNamed(doc, "#o1");
  ASSERT_NE(pO1, nullptr) << "no window for #o1";
  EXPECT_EQ(pO1->GetInputView()->GetDocument()->GetTitle(), "#o1");
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pO1->GetInputView()->m_hWnd; }));
  Feed({":bob!b@h PRIVMSG #o1 :in its window"});
  EXPECT_TRUE(Contains(PaneText(pO1), "in its window")) << PaneText(pO1);
  EXPECT_FALSE(Contains(PaneText(ServerFrame()), "in its window"));
  TypeLine(pO1, "to o1");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG #o1 :to o1")) << server.Report();

  Feed({":jdoe!j@h JOIN :#p2", ":bob!b@h PRIVMSG #p2 :for p2"});
  CIRCMDIChildWnd* pP2 = WindowNamed(doc, "#p2");
  ASSERT_NE(pP2, nullptr) << "#p2 went to the server window";
  EXPECT_TRUE(Contains(PaneText(pP2), "for p2")) << PaneText(pP2);
  EXPECT_EQ(CountPrefix(server.Received(), "JOIN #o1"), 0) << server.Report();

  TypeLine(windows[1], "/join #c1");
  EXPECT_TRUE(Contains(PaneText(windows[1]), "You are already on #c1")) << PaneText(windows[1]);
  EXPECT_FALSE(Contains(PaneText(windows[0]), "already on")) << PaneText(windows[0]);
  TypeLine(windows[0], "still c1");
  TypeLine(windows[1], "still c2");
  EXPECT_TRUE(WaitReceived(server, "PRIVMSG #c2 :still c2")) << server.Report();
  EXPECT_TRUE(Contains(server.Received(), "PRIVMSG #c1 :still c1")) << server.Report();
}

TEST_F(IrcSessionTest, QuitAsksOnlyOutsideTheServerWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/join #chat");
  Feed({":jdoe!j@h JOIN :#chat"});
  ASSERT_NE(SlotWindow(1), nullptr);
  boxes->AnswerText("Do you really want to quit IRC?", IDNO);
  Type(SlotWindow(1), "/quit");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Do you really want to quit IRC?");
  PumpFor(200);  // QUIT would be sent within it
  EXPECT_EQ(CountPrefix(server.Received(), "QUIT"), 0);
  EXPECT_NE(ServerFrame(), nullptr);

  Type(ServerFrame(), "/quit bye now");
  EXPECT_EQ(Boxes().size(), 1u);
  ASSERT_TRUE(WaitReceived(server, "QUIT :bye now")) << server.Report();
  ASSERT_TRUE(PumpUntil([&] { return serverTemplate->GetFirstDocPosition() == nullptr; }));
  doc = nullptr;
  EXPECT_EQ(channelTemplate->GetFirstDocPosition(), nullptr);
  EXPECT_EQ(CountPrefix(server.Received(), "QUIT"), 1) << server.Report();
  EXPECT_EQ(CountPrefix(server.Received(), "PART"), 0) << server.Report();
}

TEST_F(IrcSessionTest, AnUnknownCommandIsShownAndNotSent) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/frob now");
  EXPECT_TRUE(Contains(PaneText(ServerFrame()), "- Unknown command: frob")) << PaneText(ServerFrame());
  // A typed WHO opens the WHO search with its words, and sends nothing.
  auto matching = std::make_shared<std::string>("-");
  testsupport::WhenDialogUp<CListChannelsDlg>([matching](CListChannelsDlg& dlg) {
    CString text;
    dlg.GetDlgItemText(IDC_IRC_LIST_MATCHING, text);
    *matching = text.str();
    testsupport::Click(dlg, IDCANCEL);
  });
  Type(ServerFrame(), "/who ops here");
  EXPECT_EQ(*matching, "ops here");
  Type(ServerFrame(), "/msg bob hi");
  ASSERT_TRUE(WaitReceived(server, "PRIVMSG bob :hi")) << server.Report();
  EXPECT_FALSE(Contains(server.Received(), "frob"));
  EXPECT_FALSE(Contains(server.Received(), "WHO"));
}

// Error replies after the registration each show their own text.
TEST_F(IrcSessionTest, EachPostedMessageBoxKeepsItsText) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Feed({":irc.test 403 jdoe #first :No such channel", ":irc.test 403 jdoe #second :No such channel"});
  EXPECT_EQ(doc->GetPendingMessageBoxes(), 2);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2; }));
  EXPECT_TRUE(Contains(Boxes()[0], "#first")) << Boxes()[0];
  EXPECT_TRUE(Contains(Boxes()[1], "#second")) << Boxes()[1];
  EXPECT_EQ(doc->GetPendingMessageBoxes(), 0);
}

// After the line is lost, every window of the session says so, the
// members are gone, and a typed line is refused instead of looking sent.
TEST_F(IrcSessionTest, ALostLineIsSaidInEveryWindowAndTypedLinesAreRefused) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#chat");
  ASSERT_NE(pChannel, nullptr);
  Feed({":irc.test 353 jdoe = #chat :@bob jdoe", ":irc.test 366 jdoe #chat :End of NAMES list.",
        ":bob!b@h PRIVMSG jdoe :psst"});
  CIRCMDIChildWnd* pConversation = SlotWindow(2);
  ASSERT_NE(pConversation, nullptr);
  ASSERT_EQ(pChannel->GetNickView()->GetListCtrl().GetRowTexts().GetSize(), 2);
  gate->Open();
  ASSERT_TRUE(PumpUntil([&] { return !doc->IsRegistered(); }));
  for (CIRCMDIChildWnd* pWnd : {pChannel, pConversation})
    EXPECT_TRUE(Contains(PaneText(pWnd), "Connection lost")) << PaneText(pWnd);
  EXPECT_EQ(pChannel->GetNickView()->GetListCtrl().GetRowTexts().GetSize(), 0);
  Type(pChannel, "anyone there?");
  Type(pConversation, "/msg bob hello");
  for (CIRCMDIChildWnd* pWnd : {pChannel, pConversation}) {
    EXPECT_TRUE(Contains(PaneText(pWnd), "Not connected to the server: the line was not sent."))
        << PaneText(pWnd);
    EXPECT_FALSE(Contains(PaneText(pWnd), "> ")) << PaneText(pWnd);
  }
}

// The Chat menu is asked per window when it opens: a session that lost
// its line leaves nothing greyed for the windows of the next one.
TEST_F(IrcSessionTest, TheChatMenuAfterALostSessionAndANewOne) {
  ScriptedServer& first = NewServer();
  OpenRegistered(first);
  CIRCMDIChildWnd* pOld = JoinChannel(first, "#old");
  ASSERT_NE(pOld, nullptr);
  gate->Open();
  ASSERT_TRUE(PumpUntil([&] { return !doc->IsRegistered(); }));
  for (UINT nID : {ID_IRC_JOIN, ID_IRC_QUERY, ID_IRC_WHOIS, ID_IRC_CHANNEL_PROPERTIES, ID_IRC_KICK})
    EXPECT_FALSE(MenuItemEnabled(main.Get(), pOld, nID)) << nID;
  EXPECT_TRUE(MenuItemEnabled(main.Get(), pOld, ID_IRC_CLOSE_WINDOW));
  ServerFrame()->SendMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return serverTemplate->GetFirstDocPosition() == nullptr; }));

  gate = std::make_shared<testsupport::ScriptGate>();
  ScriptedServer& second = NewServer();
  OpenRegistered(second);
  CIRCMDIChildWnd* pChannel = JoinChannel(second, "#new");
  ASSERT_NE(pChannel, nullptr);
  Feed({":bob!b@h PRIVMSG jdoe :psst"});
  CIRCMDIChildWnd* pConversation = SlotWindow(2);
  ASSERT_NE(pConversation, nullptr);
  const struct {
    CIRCMDIChildWnd* pFrame;
    UINT nID;
    bool bEnabled;
  } cases[] = {
      {ServerFrame(), ID_IRC_JOIN, true},
      {ServerFrame(), ID_IRC_WHOIS, true},
      {pChannel, ID_IRC_JOIN, true},
      {pChannel, ID_IRC_USER_MODE, true},
      {pChannel, ID_IRC_CHANNEL_PROPERTIES, true},
      {pChannel, ID_IRC_KICK, true},
      {pConversation, ID_IRC_QUERY, true},
      {pConversation, ID_IRC_WHOWAS, true},
      {pConversation, ID_IRC_CHANNEL_PROPERTIES, false},
      {pConversation, ID_IRC_GIVE_OP, false},
      {pChannel, ID_IRC_INVITE, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MenuItemEnabled(main.Get(), c.pFrame, c.nID), c.bEnabled)
        << c.nID << " in slot " << c.pFrame->GetWindowSlot();
}

std::string TitleOf(CIRCMDIChildWnd* pFrame) {
  return pFrame && pFrame->GetInputView() ? pFrame->GetInputView()->GetDocument()->GetTitle().str()
                                          : std::string();
}

// bob, in #chat and in a conversation, becomes robert: both windows say
// it, the members pane and the conversation follow, and his next message
// finds the conversation.
TEST_F(IrcSessionTest, ANickChangeReachesTheChannelAndTheConversation) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#chat");
  ASSERT_NE(pChannel, nullptr);
  Feed({":irc.test 353 jdoe = #chat :@bob jdoe", ":irc.test 366 jdoe #chat :End of NAMES list.",
        ":bob!b@h PRIVMSG jdoe :psst"});
  CIRCMDIChildWnd* pConversation = SlotWindow(2);
  ASSERT_NE(pConversation, nullptr);
  Feed({":bob!b@h NICK robert"});
  for (CIRCMDIChildWnd* pWnd : {pChannel, pConversation})
    EXPECT_TRUE(Contains(PaneText(pWnd), "bob has changed nickname to robert")) << PaneText(pWnd);
  const CStringArray& rows = pChannel->GetNickView()->GetListCtrl().GetRowTexts();
  std::vector<std::string> nicks;
  for (int i = 0; i < rows.GetSize(); ++i) nicks.push_back(rows[i].str());
  EXPECT_EQ(nicks, (std::vector<std::string>{"jdoe", "@robert"}));
  EXPECT_EQ(doc->GetSlotName(2), "robert");
  EXPECT_EQ(TitleOf(pConversation), "Private messages from: robert");
  Feed({":robert!b@h PRIVMSG jdoe :still me"});
  EXPECT_TRUE(Contains(PaneText(pConversation), "(robert) still me")) << PaneText(pConversation);
  EXPECT_EQ(SlotWindow(3), nullptr);
  // Our own new nick is said in the channel too.
  Feed({":jdoe!j@h NICK jdoe2"});
  EXPECT_TRUE(Contains(PaneText(pChannel), "jdoe has changed nickname to jdoe2")) << PaneText(pChannel);
  EXPECT_EQ(doc->m_strNick, "jdoe2");
}

// What a server sends never steers the window title: ESC, BEL and a whole
// OSC sequence in a topic or a nick show as '?'.
TEST_F(IrcSessionTest, ControlCharactersNeverReachAWindowTitle) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  CIRCMDIChildWnd* pChannel = JoinChannel(server, "#chat");
  ASSERT_NE(pChannel, nullptr);
  Feed({":irc.test 332 jdoe #chat :\x1b]0;owned\x07 news \x07\x1b[2J"});
  EXPECT_EQ(TitleOf(pChannel), "#chat --- ?]0;owned? news ??[2J");
  Feed({":bob!b@h TOPIC #chat :\002bold\002 \00304red"});
  EXPECT_EQ(TitleOf(pChannel), "#chat --- bold red");
  Feed({":ev\x1b]2;x\x07il!u@h PRIVMSG jdoe :hi"});
  ASSERT_NE(SlotWindow(2), nullptr);
  EXPECT_EQ(TitleOf(SlotWindow(2)), "Private messages from: ev?]2;x?il");
}

TEST_F(IrcSessionTest, AnErrorAndALostLineShowInTheServerWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Feed({"ERROR :Closing link: jdoe (Ping timeout)"});
  EXPECT_TRUE(Contains(PaneText(ServerFrame()), "Closing link: jdoe (Ping timeout)"))
      << PaneText(ServerFrame());
  EXPECT_TRUE(Boxes().empty());
  gate->Open();
  ASSERT_TRUE(PumpUntil([&] { return !doc->IsRegistered(); }));
  EXPECT_TRUE(Contains(PaneText(ServerFrame()), "Connection lost")) << PaneText(ServerFrame());
  // The Chat commands that need the server grey.
  EXPECT_FALSE(CommandEnabled(ServerFrame(), ID_IRC_JOIN));
  EXPECT_FALSE(CommandEnabled(ServerFrame(), ID_IRC_QUERY));
}

TEST_F(IrcSessionTest, ClosingTheSessionKeepsTheSerialAndTheSettings) {
  testsupport::WriteFileBytes(home.File("serial.irc"), std::string("\x07\x00\x00\x00", 4));
  ASSERT_NE(OpenSession(), nullptr);
  EXPECT_EQ(doc->m_dwSerial, 7u);
  doc->m_bUseMsgBd = TRUE;
  ServerFrame()->SendMessage(WM_CLOSE);
  EXPECT_TRUE(PumpUntil([&] { return serverTemplate->GetFirstDocPosition() == nullptr; }));
  doc = nullptr;
  EXPECT_EQ(testsupport::ReadFileBytes(home.File("serial.irc")), std::string("\x07\x00\x00\x00", 4));
  EXPECT_EQ(Profile("UseMsgBd"), "1");
  EXPECT_EQ(Profile("FontFace1"), "MS Sans Serif");
  EXPECT_EQ(Profile("FontLog1"), "-11 0 0 0 400 0 0 0 0 1 2 1 34");
}

}  // namespace
}  // namespace ircsession
