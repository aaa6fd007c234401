// Lists against a scripted server: LIST, NAMES and WHO output collected by
// the IRC List dialog, sorted into the list window, joined from there with a
// double click (or Enter); the end of a collection by Cancel and by a lost
// line; the list window's commands.

#include <algorithm>
#include <string>
#include <vector>

#include "irc/IrcEvents.h"
#include "irc/IrcListDlg.h"
#include "irc/IrcListDoc.h"
#include "irc/IrcListMdiWnd.h"
#include "irc/IrcListView.h"
#include "irc/ListChannelsDlg.h"
#include "platform/ui/Button.h"
#include "tests/irc/session/IrcSession.h"
#include "tests/support/Pump.h"

namespace ircsession {
namespace {

using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

class IrcListTest : public IrcSessionTest {
 protected:
  CIrcListDoc* ListDoc() const {
    POSITION pos = listTemplate->GetFirstDocPosition();
    return pos ? dynamic_cast<CIrcListDoc*>(listTemplate->GetNextDoc(pos)) : nullptr;
  }
  CIrcListView* ListView() const { return testsupport::ViewOf<CIrcListView>(ListDoc()); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    CIrcListView* pView = ListView();
    if (!pView) return rows;
    CIrcListCtrl& ctrl = pView->GetListCtrl();
    for (int i = 0; i < ctrl.GetNodeCount(); ++i) rows.push_back(ctrl.GetTextAtIndex(i));
    return rows;
  }
  // Lines handed to the list dialog as the session hands them over.
  void SendLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      ASSERT_NE(doc->m_pListDlg, nullptr) << line;
      doc->m_pListDlg->SendMessage(WM_IRC_LIST_LINE, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
  }
  // The row's activation (Enter on it, as a double click does).
  void ActivateRow(int nRow) {
    CIrcListCtrl& ctrl = ListView()->GetListCtrl();
    ctrl.SetCaretIndex(nRow);
    AfxSimulateKey(ctrl.m_hWnd, VK_RETURN, 0, "\r");
  }
  static std::string ChannelEntry(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "#chan%05d", n);
    return std::string(":irc.test 322 jdoe ") + name + " " + std::to_string(n % 50) + " :topic " +
           std::to_string(n);
  }
};

TEST_F(IrcListTest, AChannelListIsCollectedSortedAndShown) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/list");
  ASSERT_TRUE(WaitReceived(server, "LIST")) << server.Report();
  ASSERT_NE(doc->m_pListDlg, nullptr);
  EXPECT_TRUE(doc->m_bListBound);
  // 8,050 entries, newest name first, after the header line.
  std::vector<std::string> lines = {":irc.test 321 jdoe Channel :Users  Name"};
  for (int n = 8049; n >= 0; --n) lines.push_back(ChannelEntry(n));
  Feed(lines);
  CIrcListDlg* pDlg = doc->m_pListDlg;
  ASSERT_NE(pDlg, nullptr);
  EXPECT_EQ(pDlg->GetLineCount(), CIrcListDlg::kMaxLines);
  EXPECT_EQ(std::string(pDlg->GetHeaderLine()).rfind("Channel", 0), 0u) << pDlg->GetHeaderLine().str();
  EXPECT_TRUE(pDlg->GetDlgItem(IDC_IRC_LIST_TOO_MANY)->IsWindowVisible());
  CString count;
  pDlg->GetDlgItemText(IDC_IRC_LIST_ENTRIES, count);
  EXPECT_EQ(count, "8000");

  Feed({":irc.test 323 jdoe :End of LIST"});
  ASSERT_NE(ListDoc(), nullptr);
  EXPECT_EQ(ListDoc()->GetTitle(), "IRC Channel List");
  EXPECT_EQ(ListDoc()->GetRowCount(), 8000);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 8000u);
  // The first 8,000 received (8049 down to 50) in name order; the rest and
  // the header were dropped.
  EXPECT_EQ(rows.front().rfind("#chan00050", 0), 0u) << rows.front();
  EXPECT_EQ(rows.back().rfind("#chan08049", 0), 0u) << rows.back();
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  EXPECT_TRUE(Boxes().empty());
  // The dialog has gone and the session is free for the next list.
  EXPECT_EQ(doc->m_pListDlg, nullptr);
  EXPECT_FALSE(doc->m_bListBound);
  auto* pFrame = testsupport::FrameOf<CIrcListMdiWnd>(ListDoc());
  ASSERT_NE(pFrame, nullptr);
  EXPECT_EQ(doc->m_pListWindow, pFrame);
  CString status;
  pFrame->GetStatusBar().GetPaneText(0, status);
  // How many were dropped is said.
  EXPECT_EQ(status, "Number of entries: 8000 (50 more not shown: the list is full)");
}

TEST_F(IrcListTest, TheListOrderAndTheHeaderLineByKind) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  const struct {
    int kind;  // OpenListDialog's: 1 LIST, 2 NAMES, 3 WHO
    std::vector<std::string> lines;
    const char* title;
    std::vector<std::string> rows;
  } cases[] = {
      // A channel list's header stays out; A-Z fold to lower case only.
      {1, {"Channel  Users  Topic", "b", "C", "a", "_x"}, "IRC Channel List", {"_x", "a", "b", "C"}},
      // Other lists keep a first line that begins with "Channel".
      {2, {"Channel x", "b"}, "IRC Nickname List", {"b", "Channel x"}},
      {3, {"Zed", "Channel x"}, "IRC WHO Search Result", {"Channel x", "Zed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    doc->OpenListDialog(c.kind);
    std::vector<std::string> lines = c.lines;
    lines.push_back("End of /LIST");
    SendLines(lines);
    ASSERT_NE(ListDoc(), nullptr);
    EXPECT_EQ(ListDoc()->GetTitle(), c.title);
    EXPECT_EQ(Rows(), c.rows);
  }
  // One list window at a time: each new one replaced the one before.
  EXPECT_EQ(testsupport::DocumentsOf(listTemplate).size(), 1u);
}

// A list window that replaces a maximized one comes up maximized, laid out,
// active and with the keyboard.
TEST_F(IrcListTest, AListWindowReplacingAMaximizedOneIsShownActiveAndFocused) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  doc->OpenListDialog(1);
  SendLines({"#a 1 :first", "End of /LIST"});
  auto* pOld = testsupport::FrameOf<CIrcListMdiWnd>(ListDoc());
  ASSERT_NE(pOld, nullptr);
  pOld->MDIMaximize();
  doc->OpenListDialog(1);
  SendLines({"#b 2 :second", "End of /LIST"});
  auto* pFrame = testsupport::FrameOf<CIrcListMdiWnd>(ListDoc());
  ASSERT_NE(pFrame, nullptr);
  CIrcListView* pView = ListView();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
    HWND hFocus = ::GetFocus();
    return hFocus && (hFocus == pView->m_hWnd || ::IsChild(pView->m_hWnd, hFocus));
  }));
  EXPECT_EQ(main.Get()->MDIGetActive(), pFrame);
  EXPECT_TRUE(pFrame->IsZoomed());
  CRect rc;
  pView->GetWindowRect(&rc);
  EXPECT_TRUE(pView->IsWindowVisible());
  EXPECT_FALSE(rc.IsRectEmpty());
  EXPECT_TRUE(pFrame->GetStatusBar().IsWindowVisible());
}

TEST_F(IrcListTest, AnEmptyListOpensNoWindowAndSaysSo) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  doc->OpenListDialog(3);
  SendLines({"", "End of /WHO"});
  ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
  EXPECT_EQ(Boxes()[0], "No listing found.");
  EXPECT_EQ(ListDoc(), nullptr);
  EXPECT_FALSE(doc->m_bListBound);
}

TEST_F(IrcListTest, ALineThatDoesNotFitStartsANewBlock) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  doc->OpenListDialog(3);
  CIrcListDlg* pDlg = doc->m_pListDlg;
  ASSERT_NE(pDlg, nullptr);
  // 32 lines of 1,023 characters and their terminators fill a block exactly.
  std::vector<std::string> lines;
  for (int i = 0; i < 32; ++i) lines.push_back(std::string(1023, static_cast<char>('a' + i % 26)));
  SendLines(lines);
  EXPECT_EQ(pDlg->GetBlockCount(), 1);
  SendLines({"x"});
  EXPECT_EQ(pDlg->GetBlockCount(), 2);
  ASSERT_EQ(pDlg->GetLineCount(), 33);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(pDlg->GetLine(i), lines[static_cast<size_t>(i)]) << i;
  EXPECT_STREQ(pDlg->GetLine(32), "x");
}

TEST_F(IrcListTest, CancelEndsTheCollectionAndTheNextListMayStart) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/list");
  Feed({ChannelEntry(1), ChannelEntry(2)});
  ASSERT_NE(doc->m_pListDlg, nullptr);
  // The user's way out: Esc or Cancel.
  testsupport::Click(*doc->m_pListDlg, IDCANCEL);
  EXPECT_TRUE(PumpUntil([&] { return doc->m_pListDlg == nullptr; }));
  EXPECT_FALSE(doc->m_bListBound);
  EXPECT_EQ(ListDoc(), nullptr);
  // The rest of that list shows in the server window.
  Feed({ChannelEntry(3)});
  EXPECT_TRUE(Contains(PaneText(ServerFrame()), "#chan00003")) << PaneText(ServerFrame());
  Type(ServerFrame(), "/names");
  ASSERT_TRUE(WaitReceived(server, "NAMES")) << server.Report();
  ASSERT_NE(doc->m_pListDlg, nullptr);
  EXPECT_EQ(doc->m_pListDlg->GetKind(), CIrcListDlg::KIND_NICKNAMES);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(IrcListTest, ALostLineEndsTheCollection) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  Type(ServerFrame(), "/list");
  Feed({ChannelEntry(1), ChannelEntry(2)});
  ASSERT_NE(doc->m_pListDlg, nullptr);
  gate->Open();
  ASSERT_TRUE(PumpUntil([&] { return !doc->IsRegistered(); })) << server.Report();
  EXPECT_EQ(doc->m_pListDlg, nullptr);
  EXPECT_FALSE(doc->m_bListBound);
}

TEST_F(IrcListTest, ARowJoinsItsChannelAndAPrivateOneIsRefused) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  const struct {
    int kind;
    std::vector<std::string> lines;
    const char* joins;  // null: refused
  } cases[] = {
      {1, {"#alpha               3      the first", "Private              2  "}, "JOIN #alpha"},
      {1, {"Private              2  "}, nullptr},
      {2, {"Public-#a-b bob carol  "}, "JOIN #a-b"},
      {2, {"Private-* dave"}, nullptr},
      {3, {"#who                 bob       \tH  \tb@host (Bob)"}, "JOIN #who"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    boxes->Clear();
    doc->OpenListDialog(c.kind);
    std::vector<std::string> lines = c.lines;
    lines.push_back("End of /LIST");
    SendLines(lines);
    ASSERT_NE(ListView(), nullptr);
    ActivateRow(0);
    if (c.joins) {
      EXPECT_TRUE(WaitReceived(server, c.joins)) << server.Report();
      EXPECT_TRUE(Boxes().empty());
    } else {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0], "Cannot join a private channel.");
      EXPECT_EQ(boxes->Shown()[0].strCaption, "IRC Message");
    }
  }
}

TEST_F(IrcListTest, ANicknameRowShowsItsNicknamesBeside) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  doc->OpenListDialog(2);
  SendLines({"Public-#a zed  amy   bob", "Secret-#b carl", "End of /NAMES"});
  CIrcListView* pView = ListView();
  ASSERT_NE(pView, nullptr);
  EXPECT_TRUE(pView->GetSideBox().IsWindowVisible());
  CIrcListCtrl& ctrl = pView->GetListCtrl();
  ctrl.SetFocus();
  AfxSimulateKey(ctrl.m_hWnd, VK_HOME, 0, nullptr);
  std::vector<std::string> nicks;
  for (int i = 0; i < pView->GetSideBox().GetCount(); ++i) {
    CString nick;
    pView->GetSideBox().GetText(i, nick);
    nicks.push_back(nick.str());
  }
  EXPECT_EQ(nicks, (std::vector<std::string>{"amy", "bob", "zed"}));
}

// A listing row of a channel whose name is Latin-1, beside a topic, a nick
// and a real name in UTF-8 or Latin-1, shows each read on its own; joining
// from the row asks for the channel in its own bytes. A row that comes while
// no list collects shows in the server window the same way.
TEST_F(IrcListTest, ARowShowsEachNameReadOnItsOwnAndJoinsInTheServersBytes) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  const struct {
    int kind;  // OpenListDialog's: 1 LIST, 2 NAMES, 3 WHO
    const char* line;
    const char* end;
    std::string row;  // in UTF-8
    const char* joins;
  } cases[] = {
      {1, ":irc.test 322 jdoe #caf\xe9 3 :Th\xc3\xa8me \xc3\xa9t\xc3\xa9", ":irc.test 323 jdoe :End of LIST",
       "#caf\xc3\xa9" + std::string(16, ' ') + "3" + std::string(6, ' ') + "Th\xc3\xa8me \xc3\xa9t\xc3\xa9",
       "JOIN #caf\xe9"},
      {2, ":irc.test 353 jdoe = #\xe9t\xe9 :@J\xfcrgen Zo\xc3\xab",
       ":irc.test 366 jdoe #\xe9t\xe9 :End of NAMES list",
       "Public-#\xc3\xa9t\xc3\xa9 @J\xc3\xbcrgen Zo\xc3\xab", "JOIN #\xe9t\xe9"},
      {3, ":irc.test 352 jdoe #th\xe9 j h irc.test J\xfcrgen H@ :0 J\xc3\xbcrgen M\xc3\xbcller",
       ":irc.test 315 jdoe #th\xe9 :End of WHO list",
       "#th\xc3\xa9" + std::string(17, ' ') + "J\xc3\xbcrgen    \tH@ \tj@h (J\xc3\xbcrgen M\xc3\xbcller)",
       "JOIN #th\xe9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    doc->OpenListDialog(c.kind);
    Feed({c.line, c.end});
    ASSERT_NE(ListView(), nullptr);
    EXPECT_EQ(Rows(), std::vector<std::string>{c.row});
    ActivateRow(0);
    EXPECT_TRUE(WaitReceived(server, c.joins)) << server.Report();
  }
  // Rows that come while no list collects show in the server window, one
  // that grows past the window's line cut between two characters.
  std::string longName = "#", longTopic, shownName = "#", shownTopic;
  for (int i = 0; i < 48; ++i) longName += "\xe9", shownName += "\xc3\xa9";
  for (int i = 0; i < 440; ++i) longTopic += "\x80";
  for (int i = 0; i < 300; ++i) shownTopic += "\xe2\x82\xac";
  const struct {
    std::string line;
    std::string shown;  // in UTF-8
  } rows[] = {
      {":irc.test 322 jdoe #caf\xe9 3 :Th\xe8me \xe9t\xe9",
       "#caf\xc3\xa9" + std::string(16, ' ') + "3" + std::string(6, ' ') + "Th\xc3\xa8me \xc3\xa9t\xc3\xa9"},
      {":irc.test 322 jdoe " + longName + " 4 :" + longTopic,
       shownName + " 4" + std::string(6, ' ') + shownTopic},
  };
  for (const auto& row : rows) {
    Feed({row.line});
    EXPECT_TRUE(Contains(PaneText(ServerFrame()), row.shown))
        << testsupport::Printable(PaneText(ServerFrame()));
  }
}

// With the server window maximized, the list window opens maximized in
// its place, active, with its list filling it and its rows in it.
TEST_F(IrcListTest, AListWindowOpenedBesideAMaximizedOneShowsItsRows) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  ServerFrame()->MDIMaximize();
  ASSERT_TRUE(testsupport::PumpUntilWindow([&] { return ServerFrame()->IsZoomed(); }));
  doc->OpenListDialog(1);
  SendLines({"#a 1 x", "#b 2 y", "End of /LIST"});
  auto* pFrame = testsupport::FrameOf<CIrcListMdiWnd>(ListDoc());
  ASSERT_NE(pFrame, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return main.Get()->MDIGetActive() == pFrame; }, 5000));
  CRect client, list;
  auto laidOut = [&] {
    pFrame->GetClientRect(&client);
    ListView()->GetListCtrl().GetClientRect(&list);
    return pFrame->IsWindowVisible() && pFrame->IsZoomed() && list.Width() > client.Width() / 2 &&
           list.Height() > client.Height() / 2;
  };
  testsupport::PumpUntilWindow(laidOut);
  EXPECT_TRUE(pFrame->IsWindowVisible());
  EXPECT_TRUE(pFrame->IsZoomed());
  EXPECT_GT(list.Width(), client.Width() / 2);
  EXPECT_GT(list.Height(), client.Height() / 2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"#a 1 x", "#b 2 y"}));
}

TEST_F(IrcListTest, TheListWindowsCommandsActOnTheServerWindow) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  doc->OpenListDialog(1);
  SendLines({"#a 1 x", "End of /LIST"});
  auto* pFrame = testsupport::FrameOf<CIrcListMdiWnd>(ListDoc());
  ASSERT_NE(pFrame, nullptr);
  // Who... is the server window's: it opens the WHO search there.
  auto who = std::make_shared<int>(-1);
  testsupport::WhenDialogUp<CListChannelsDlg>([who](CListChannelsDlg& dlg) {
    *who = dlg.m_nMode;
    testsupport::Click(dlg, IDCANCEL);
  });
  pFrame->SendMessage(WM_COMMAND, ID_IRC_LIST_WHO, 0);
  ASSERT_TRUE(PumpUntil([who] { return *who >= 0; }));
  EXPECT_EQ(*who, CListChannelsDlg::MODE_WHO);
  // Every command of the list window is on its menu: the Channel Command
  // items too, which the server window's menu does not carry.
  for (UINT nID : {ID_IRC_INVITE, ID_IRC_KICK, ID_IRC_GIVE_OP, ID_IRC_TAKE_OP, ID_IRC_GIVE_VOICE,
                   ID_IRC_TAKE_VOICE, ID_IRC_WHOIS, ID_IRC_NICK, ID_IRC_CLOSE_WINDOW}) {
    EXPECT_NE(GetMenuState(listTemplate->m_hMenuShared, nID, MF_BYCOMMAND), 0xFFFFFFFFu) << nID;
  }
  EXPECT_EQ(GetMenuState(serverTemplate->m_hMenuShared, ID_IRC_INVITE, MF_BYCOMMAND), 0xFFFFFFFFu);
  // Close Window closes the list window, which the session then forgets.
  pFrame->SendMessage(WM_COMMAND, ID_IRC_CLOSE_WINDOW, 0);
  ASSERT_TRUE(PumpUntil([&] { return ListDoc() == nullptr; }));
  EXPECT_EQ(doc->m_pListWindow, nullptr);
}

// The List Channels dialog: the download question, WHO refusals, a busy
// session.
TEST_F(IrcListTest, ListChannelsAsksAndRefusesBeforeItSends) {
  ScriptedServer& server = NewServer();
  OpenRegistered(server);
  auto done = std::make_shared<bool>(false);
  // No to the question: the dialog stays, nothing goes out.
  boxes->AnswerText("Downloading may take a few minutes", IDNO);
  testsupport::WhenDialogUp<CListChannelsDlg>([this, done](CListChannelsDlg& dlg) {
    CWnd* pChannel = dlg.GetDlgItem(IDC_IRC_LIST_CHANNEL);
    EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pChannel; }));
    testsupport::Click(dlg, IDOK);
    EXPECT_EQ(doc->m_pListDlg, nullptr);
    testsupport::Click(dlg, IDCANCEL);
    *done = true;
  });
  ServerFrame()->SendMessage(WM_COMMAND, ID_IRC_LIST_CHANNELS, 0);
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
  EXPECT_EQ(Boxes().size(), 1u);

  // WHO with a text that would list everyone, then with blanks inside.
  boxes->Clear();
  *done = false;
  testsupport::WhenDialogUp<CListChannelsDlg>([done](CListChannelsDlg& dlg) {
    for (const char* text : {"*.*", "a b"}) {
      dlg.SetDlgItemText(IDC_IRC_LIST_MATCHING, text);
      testsupport::Click(dlg, IDOK);
      CWnd* pMatching = dlg.GetDlgItem(IDC_IRC_LIST_MATCHING);
      EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return CWnd::GetFocus() == pMatching; })) << text;
    }
    testsupport::Click(dlg, IDCANCEL);
    *done = true;
  });
  ServerFrame()->SendMessage(WM_COMMAND, ID_IRC_LIST_WHO, 0);
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"IRC command is incomplete.  Please be more specific.",
                                               "Please remove space(s)."}));
  EXPECT_EQ(doc->m_pListDlg, nullptr);

  // While a list is collected, another is refused and the dialog closes.
  Type(ServerFrame(), "/list");
  ASSERT_TRUE(doc->m_bListBound);
  boxes->Clear();
  boxes->AnswerText("Downloading may take a few minutes", IDYES);
  *done = false;
  testsupport::WhenDialogUp<CListChannelsDlg>([done](CListChannelsDlg& dlg) {
    testsupport::Click(dlg, IDOK);
    *done = true;
  });
  ServerFrame()->SendMessage(WM_COMMAND, ID_IRC_LIST_NICKS, 0);
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
  PumpUntil([&] { return Boxes().size() >= 2; });
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(
      Boxes()[1],
      "Connection is busy. Probably a LIST window or a WHOIS/WHOWAS query session is still in progress. Try "
      "again later.");
  EXPECT_FALSE(Contains(server.Received(), "NAMES"));
}

}  // namespace
}  // namespace ircsession
