// The mail reader window: placement, status texts, keys, menu states, the
// folder tree's drops and the Copy Mail dialog.

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mail/store/FolderName.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailMsg.h"
#include "mail/ui/CopyMailDlg.h"
#include "mail/ui/FindMailDlg.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/ReplyDlg.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/HeldKeys.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/Wnd.h"
#include "shell/ColorText.h"
#include "shell/Globals.h"
#include "tests/mail/ui/ReaderTest.h"
#include "tests/support/Pump.h"

using readertest::Probe;
using readertest::ReaderTest;
using readertest::TestApp;

namespace {

// Placement: PreCreateWindow reads [Mail] and moves the frame only for a
// stored rectangle wider and taller than 80 pixels, unless maximized; the
// rectangle is shifted past the launch bar, above or beside the windows.
struct PlacementCase {
  // The stored ReadMailWindowSize text, read as left, top, right and bottom: "10 20 610 420" gives
  // a 600 by 400 window, and a value with three numbers or none is not used.
  const char* size;
  // The stored MaximizeReadmailWin text; "1" leaves the frame unplaced, whatever the rectangle.
  const char* maximize;
  // Whether PreCreateWindow is expected to overwrite the 7777 values.
  bool placed;
  // Expected width and height after placement. A rectangle smaller than the saved minimum is grown
  // to kMinSavedWidth by kMinSavedHeight.
  int cx = 600;
  int cy = 400;
  // Size the test app reports for the launch bar; zero on both sides counts as a bar along the
  // top, since cx is not less than cy.
  SIZE launchBar = {};
};

// Each case writes the two [Mail] keys, then runs PreCreateWindow on a frame that is never
// created. Only the CREATESTRUCT it fills is checked, against the expected size and the launch-bar
// shift.
TEST_F(ReaderTest, PlacementFollowsTheStoredRectangle) {
  const PlacementCase cases[] = {
      {"10 20 610 420", "0", true},
      {"0 0 60 300", "0", false},
      {"10 20 610 420", "1", false},
      {"10 20 610", "0", false},
      {"", "0", false},
      // Smaller than a usable window: it grows to one.
      {"10 20 110 120", "0", true, CQVMDIChildWnd::kMinSavedWidth, CQVMDIChildWnd::kMinSavedHeight},
      {"10 50 610 450", "0", true, 600, 400, {400, 30}},  // a bar along the top
      {"70 20 670 420", "0", true, 600, 400, {60, 500}},  // a bar on the left
  };
  for (const PlacementCase& c : cases) {
    // Set before PreCreateWindow, which reads the bar size while shifting the rectangle.
    TestApp().launchBar = c.launchBar;
    SetIni("Mail", "ReadMailWindowSize", c.size);
    SetIni("Mail", "MaximizeReadmailWin", c.maximize);
    CGetMailMDIChildWnd frame;
    CREATESTRUCT cs{};
    // A value no real placement gives, so an untouched field shows the frame was left alone.
    cs.x = cs.y = cs.cx = cs.cy = 7777;
    frame.PreCreateWindow(cs);
    if (!c.placed) {
      EXPECT_EQ(7777, cs.cx) << c.size << " maximize " << c.maximize;
      continue;
    }
    // A bar taller than it is wide sits at the side. There x keeps the stored left minus the bar
    // width (70 - 60 = 10) and y loses two borders. A top bar does the reverse, so "10 50 ..."
    // with a 30-high bar yields y 20.
    const bool bSideBar = c.launchBar.cx < c.launchBar.cy;
    EXPECT_EQ(bSideBar ? 10 : 10 - 2 * ::GetSystemMetrics(SM_CXBORDER), cs.x) << c.size;
    EXPECT_EQ(bSideBar ? 20 - 2 * ::GetSystemMetrics(SM_CYBORDER) : 20, cs.y) << c.size;
    EXPECT_EQ(c.cx, cs.cx) << c.size;
    EXPECT_EQ(c.cy, cs.cy) << c.size;
  }
}

// A reader closed while minimized stores MaximizeReadmailWin as "1", and writes the pane sizes and
// window rectangle.
TEST_F(ReaderTest, ClosingStoresPlacementAndPaneSizes) {
  WriteStandardTree();
  ASSERT_NE(nullptr, OpenReader());
  m_pFrame->ShowWindow(SW_MINIMIZE);
  m_pFrame->SendMessage(WM_CLOSE);
  // Closing runs through the message queue, so the test pumps until the template holds no document
  // before it reads the profile.
  testsupport::PumpUntil([&] { return m_pTemplate->GetFirstDocPosition() == nullptr; });
  m_pFrame = nullptr;
  EXPECT_EQ("1", Ini("Mail", "MaximizeReadmailWin"));
  // "<missing>" is what Ini returns for an absent key, so each of these checks only that close
  // wrote the key.
  EXPECT_NE("<missing>", Ini("Mail", "FolderViewWidth"));
  EXPECT_NE("<missing>", Ini("Mail", "FolderViewHeight"));
  EXPECT_NE("<missing>", Ini("Mail", "ReadMailWindowSize"));
}

void FillFolder(int count, std::vector<CMailMsg*>& out) {
  for (int i = 0; i < count; ++i) {
    std::string id = "m" + std::to_string(i) + "@example.org";
    out.push_back(maildoctest::MakeMsg(id.c_str(), ("Subject " + std::to_string(i)).c_str()));
  }
}

// The first status pane reads "<n> Message(s)". At 150 messages the advice to delete or move is
// appended with no space, before the closing ". ", while 99 and 0 get none. The folder is
// rewritten and the reader reopened for each count.
TEST_F(ReaderTest, StatusBarCountsTheShownFolder) {
  struct Case {
    int count;
    std::string expected;
  };
  const Case cases[] = {
      {150, "150 Message(s)You may want to delete or move some messages to other folders.. "},
      {99, "99 Message(s). "},
      {0, "0 Message(s). "},
  };
  WriteStandardTree({"Big"});
  for (const Case& c : cases) {
    std::vector<CMailMsg*> msgs;
    FillFolder(c.count, msgs);
    WriteFolder(FolderFile("Big"), msgs);
    ASSERT_NE(nullptr, OpenReader());
    SelectFolder("Big");
    EXPECT_EQ(c.expected, StatusText(0)) << c.count;
    EXPECT_EQ(c.count, List().GetItemCount());
    // Each case closes the reader and waits for its document to go, so the next OpenReader reads
    // the rewritten folder afresh.
    m_pFrame->SendMessage(WM_CLOSE);
    testsupport::PumpUntil([&] { return m_pTemplate->GetFirstDocPosition() == nullptr; });
    m_pFrame = nullptr;
  }
}

TEST_F(ReaderTest, OpeningAMarkedFolderClearsItsMark) {
  WriteStandardTree({"Club"});
  ASSERT_NE(nullptr, OpenReader());
  // Marks the folder as holding new mail before it is selected; selecting it must bring the count
  // back to 0.
  Doc()->GetFolderTree()->FindFolder("Club")->newMail = 1;
  SelectFolder("Club");
  EXPECT_EQ(0, Doc()->GetFolderTree()->FindFolder("Club")->newMail);
  ASSERT_NE(nullptr, Pane().GetSelectedFolder());
  EXPECT_EQ("Club", Pane().GetSelectedFolder()->GetName().str());
}

// A folder whose first body size runs over the next record: the box that
// tells of it names the copy the damaged file is kept as, past one kept
// before; the mended folder is told of no more.
TEST_F(ReaderTest, ADamagedFolderIsToldWithTheCopyItIsKeptAs) {
  // The folder is written as raw bytes rather than through WriteFolder, so that its first record
  // can claim a body size that runs past the next record.
  WriteStandardTree({"Club"});
  // Builds one stored record: a From separator line, an X-QVMessage line whose first field is the
  // body size, an X-QVDatabase line, a blank line and a short body.
  auto record = [](const char* id, long size) {
    CString line;
    line.Format("X-QVMessage: %ld,0,0,0,0,3,1,0,d,a,,0000000,%s,&|f,&|s,&|\r\n", size, id);
    return "From ###@###\r\n" + line.str() + "X-QVDatabase: 0,1,Club,0,Club,\r\n\r\nbody\r\n";
  };
  // The first record claims 999999 bytes of body, so its stated size runs over the second record.
  const std::string damaged = record("c1", 999999) + record("c2", 5);
  const std::string club = FolderFile("Club");
  ASSERT_TRUE(testsupport::WriteFileBytes(club, damaged));
  // A file already present under the .bad name makes the reader choose .bad1 for the damaged copy.
  ASSERT_TRUE(testsupport::WriteFileBytes(club + ".bad", "kept before"));
  ASSERT_NE(nullptr, OpenReader());
  // Forgets boxes shown while opening, so Shown holds only what selecting the folder produces.
  ClearShown();
  SelectFolder("Club");
  // Both records are still read despite the bad size, and exactly one box names the .bad1 copy.
  EXPECT_EQ(2, List().GetItemCount());
  EXPECT_EQ((std::vector<std::string>{"The mail folder file " + club +
                                      " is damaged. Every message that could be read is kept, and the "
                                      "damaged file is kept as " +
                                      club + ".bad1."}),
            Shown());
  // The .bad1 copy holds the damaged bytes unchanged, and the older .bad file is left as it was.
  EXPECT_EQ(damaged, testsupport::ReadFileBytes(club + ".bad1"));
  EXPECT_EQ("kept before", testsupport::ReadFileBytes(club + ".bad"));
  m_pFrame->SendMessage(WM_CLOSE);
  m_pFrame = nullptr;
  // The reader is closed and reopened. The second read of the folder must list both messages again
  // without any box, so the file on disk no longer trips the damage check.
  ASSERT_TRUE(testsupport::PumpUntil([this] { return m_pTemplate->GetFirstDocPosition() == nullptr; }));
  ClearShown();
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Club");
  EXPECT_EQ(2, List().GetItemCount());
  EXPECT_TRUE(Shown().empty());
}

// Probe reports the enabled, checked and text state of a command as the frame's update handlers
// set it. The checks run first with no list selection, then with one, then in the Outbox.
TEST_F(ReaderTest, MenuStatesFollowTheSelection) {
  WriteStandardTree();
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("a@x"), maildoctest::MakeMsg("b@x")});
  WriteFolder(FolderFile("Outbox"), {maildoctest::MakeMsg("o@x")});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  struct Case {
    UINT id;
    bool enabled;
  };
  // Nothing selected in the list (a fill selects the first message).
  List().ClearSelection();
  // With no message selected, the per-message commands are off, while Get New, Send Outbox, Reply,
  // Preferences and Address Book stay on.
  const Case idle[] = {
      {ID_MAIL_GET_NEW, true},     {ID_MAIL_FORWARD, false},       {ID_MAIL_DELETE_LOCAL, false},
      {ID_MAIL_COPY, false},       {ID_MAIL_MOVE, false},          {ID_MAIL_SEND_OUTBOX, true},
      {ID_MAIL_STOP, false},       {ID_MAIL_DELETE_REMOTE, false}, {ID_MAIL_REPLY, true},
      {ID_MAIL_FIND, false},       {ID_MAIL_PRINT, false},         {ID_MAIL_PREFERENCES, true},
      {ID_MAIL_ADDRESS_BOOK, true}};
  for (const Case& c : idle) EXPECT_EQ(c.enabled, Probe(m_pFrame, c.id).enabled) << "idle " << c.id;
  List().SelectRow(0, TRUE);
  // Selecting a row enables the per-message commands; Delete Remote stays off because no
  // connection is open.
  const Case selected[] = {{ID_MAIL_FORWARD, true},
                           {ID_MAIL_DELETE_LOCAL, true},
                           {ID_MAIL_COPY, true},
                           {ID_MAIL_MOVE, true},
                           {ID_MAIL_SAVE_TEXT, true},
                           {ID_MAIL_REPLY, true},
                           {ID_MAIL_FIND, true},
                           {ID_MAIL_PRINT, true},
                           // Without a connection nothing is deleted on the server.
                           {ID_MAIL_DELETE_REMOTE, false}};
  for (const Case& c : selected) EXPECT_EQ(c.enabled, Probe(m_pFrame, c.id).enabled) << "selected " << c.id;

  // The menu text of Delete Remote carries its Ctrl+D accelerator after a tab.
  EXPECT_EQ("Delete from remote server and local folders\tCtrl+D",
            Probe(m_pFrame, ID_MAIL_DELETE_REMOTE).text);
  EXPECT_EQ("Display f&ull header", Probe(m_pFrame, ID_MAIL_FULL_HEADER).text);
  // The full-header command toggles, and its menu text switches between the full and short
  // wording.
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_FULL_HEADER);
  EXPECT_EQ("Display s&hort header", Probe(m_pFrame, ID_MAIL_FULL_HEADER).text);
  // Date sorting is checked by default, and choosing subject sorting moves the single check there.
  EXPECT_EQ(1, Probe(m_pFrame, ID_MAIL_SORT_DATE).checked);
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_SORT_SUBJECT);
  EXPECT_EQ(0, Probe(m_pFrame, ID_MAIL_SORT_DATE).checked);
  EXPECT_EQ(1, Probe(m_pFrame, ID_MAIL_SORT_SUBJECT).checked);
  // No reply from the Outbox, even with a message selected.
  SelectFolder("Outbox");
  List().SelectRow(0, TRUE);
  EXPECT_TRUE(Probe(m_pFrame, ID_MAIL_FORWARD).enabled);
  // In the Outbox, Forward is enabled for the selected message but Reply is not.
  EXPECT_FALSE(Probe(m_pFrame, ID_MAIL_REPLY).enabled);
}

// The message carries a server reference, so Ctrl+D has something to act on. Without a connection
// HandleKey returns FALSE so the key goes on to others, and no job is started (IsBusy stays 0).
TEST_F(ReaderTest, CtrlDWithoutAConnectionIsPassedOn) {
  WriteStandardTree();
  CMailMsg* msg = maildoctest::MakeMsg("a@x");
  msg->serverRef = 1;
  WriteFolder(FolderFile("Inbox"), {msg});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  List().SelectRow(0, TRUE);
  EXPECT_FALSE(m_pFrame->HandleKey('D', FALSE, TRUE));
  EXPECT_EQ(0, m_pFrame->IsBusy());
}

// Tab moves the focus tree → list → text → tree, and Shift+Tab goes the other way. Each case sets
// the focus on its start pane and presses the key once.
TEST_F(ReaderTest, TabMovesTheFocusRoundThePanes) {
  WriteStandardTree();
  ASSERT_NE(nullptr, OpenReader());
  CWnd* tree = &Pane().GetTree();
  CWnd* list = m_pFrame->GetHeaderView();
  CWnd* text = m_pFrame->GetMsgView();
  struct Case {
    CWnd* from;
    BOOL shift;
    CWnd* to;
    const char* what;
  };
  const Case cases[] = {{tree, FALSE, list, "tree to list"},     {list, FALSE, text, "list to text"},
                        {text, FALSE, tree, "text to tree"},     {tree, TRUE, text, "tree back to text"},
                        {list, TRUE, tree, "list back to tree"}, {text, TRUE, list, "text back to list"}};
  // The list pane hands its focus on to the list control inside it.
  auto focusIn = [](CWnd* pane) {
    // Counts the focus as in the pane when it is on the pane or on any child window of it.
    CWnd* focus = CWnd::GetFocus();
    return focus && (focus == pane || ::IsChild(pane->GetSafeHwnd(), focus->GetSafeHwnd()));
  };
  for (const Case& c : cases) {
    c.from->SetFocus();
    // Where the platform cannot give focus to a window offscreen, the whole test is skipped rather
    // than failed.
    if (!focusIn(c.from)) GTEST_SKIP() << "the platform gives no focus offscreen";
    EXPECT_TRUE(m_pFrame->HandleKey(VK_TAB, c.shift, FALSE)) << c.what;
    EXPECT_TRUE(focusIn(c.to)) << c.what;
  }
}

// Deleting in the Inbox moves the message to Trash with no question, and leaves another message
// current. Deleting in Trash asks first.
TEST_F(ReaderTest, DeleteInInboxMovesToTrashAndSelectsTheNext) {
  WriteStandardTree();
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("a@x", "A"), maildoctest::MakeMsg("b@x", "B"),
                                    maildoctest::MakeMsg("c@x", "C")});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  // FindRow takes the message pointer and returns its row, or a negative value when it is not
  // listed.
  int row = List().FindRow(Doc()->GetInbox()->FindMessage("b@x"));
  ASSERT_GE(row, 0);
  // Filling the list selects its first row, so the selection is cleared before b is selected
  // alone.
  List().ClearSelection();
  List().SelectRow(row, TRUE);
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_DELETE_LOCAL);
  EXPECT_EQ(nullptr, Doc()->GetInbox()->FindMessage("b@x"));
  EXPECT_NE(nullptr, Doc()->GetTrash()->FindMessage("b@x"));
  EXPECT_EQ(2, List().GetItemCount());
  ASSERT_NE(nullptr, List().GetCurrentMessage());
  EXPECT_NE("b@x", List().GetCurrentMessage()->id.str());

  // In Trash the user is asked first; No keeps the message.
  SelectFolder("Trash");
  List().SelectRow(0, TRUE);
  // The scripted answer No to the Trash question keeps b in Trash.
  script->AnswerId(IDS_MAIL_DELETE_IN_TRASH_ASK, IDNO);
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_DELETE_LOCAL);
  EXPECT_NE(nullptr, Doc()->GetTrash()->FindMessage("b@x"));
}

// SetNextCurrentMessage picks, from the folder's current order, the message after the last one
// removed. When nothing follows it picks the one before, and null when every message goes.
// TakeNextCurrentMessage returns that choice, so the two calls go in this order.
TEST_F(ReaderTest, NextCurrentMessageAfterRemovingListedOnes) {
  WriteStandardTree();
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("1@x", "1"), maildoctest::MakeMsg("2@x", "2"),
                                    maildoctest::MakeMsg("3@x", "3"), maildoctest::MakeMsg("4@x", "4")});
  ASSERT_NE(nullptr, OpenReader());
  CFolder* inbox = Doc()->GetInbox();
  // With column 0 as the sort key the folder's order is 1@x, 2@x, 3@x, 4@x, which the expected
  // answers follow.
  inbox->SetSortColumn(0);
  struct Case {
    std::vector<const char*> ids;
    const char* expected;
  };
  // Removing 2 leaves 3 next. Removing 2 and 3 leaves 4. Removing the last, 4, falls back to 3;
  // removing 3 and 4 falls back to 2; removing all four gives null.
  const Case cases[] = {{{"2@x"}, "3@x"},
                        {{"2@x", "3@x"}, "4@x"},
                        {{"4@x"}, "3@x"},
                        {{"3@x", "4@x"}, "2@x"},
                        {{"1@x", "2@x", "3@x", "4@x"}, nullptr}};
  for (const Case& c : cases) {
    // The argument is the list's block size, not a count of entries.
    CStringList ids(10);
    for (const char* id : c.ids) ids.AddTail(id);
    Pane().SetNextCurrentMessage(inbox, ids);
    CMailMsg* next = Pane().TakeNextCurrentMessage();
    if (!c.expected)
      EXPECT_EQ(nullptr, next);
    else
      EXPECT_EQ(c.expected, next ? next->id.str() : std::string("none"));
  }
}

// The tree row of a folder as a screen point, for drops.
POINT RowPoint(CMailDropTree& tree, const char* name) {
  for (int i = 0; i < tree.GetNodeCount(); ++i)
    if (CString(tree.GetTextAtIndex(i)) == name) {
      RECT rect{};
      tree.GetClientRect(&rect);
      for (int y = 0; y < rect.bottom; ++y)
        if (tree.HitTest(5, y) && tree.GetEventIndex() == i) {
          POINT pt{20, y};
          tree.ClientToScreen(&pt);
          return pt;
        }
    }
  return POINT{-10000, -10000};
}

TEST_F(ReaderTest, DropsAreRefusedOnSourceOutboxAndSentMsg) {
  WriteStandardTree({"Club"});
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("a@x"), maildoctest::MakeMsg("b@x")});
  ASSERT_NE(nullptr, OpenReader());
  // Gives the window a real size, and the pump that follows lets the panes lay out, so the tree
  // rows have positions RowPoint can hit.
  m_pFrame->MoveWindow(0, 0, 900, 600);
  AfxPumpWaitingMessages();  // what the move queued: the panes' layout
  SelectFolder("Inbox");
  CMailDropTree& tree = Pane().GetTree();
  struct Case {
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"Inbox", false}, {"Outbox", false}, {"SentMsg", false}, {"Trash", true}, {"Club", true}};
  for (const Case& c : cases) {
    POINT pt = RowPoint(tree, c.target);
    EXPECT_EQ(c.allowed, tree.CanDropAt(pt.x, pt.y) != FALSE) << c.target;
  }
  // With Ctrl the messages are copied and stay.
  List().SelectRow(0, TRUE);
  std::string id = List().GetRowMessage(0)->id.str();
  POINT club = RowPoint(tree, "Club");
  // The last argument TRUE copies: the message stays in the Inbox and also appears in Club.
  tree.DropMessages(club.x, club.y, TRUE);
  EXPECT_NE(nullptr, Doc()->GetInbox()->FindMessage(id.c_str()));
  EXPECT_NE(nullptr, Doc()->FindFolder("Club")->FindMessage(id.c_str()));
  // Without, they move.
  List().SelectRow(0, TRUE);
  POINT trash = RowPoint(tree, "Trash");
  // FALSE moves: the message leaves the Inbox for Trash.
  tree.DropMessages(trash.x, trash.y, FALSE);
  EXPECT_EQ(nullptr, Doc()->GetInbox()->FindMessage(id.c_str()));
  EXPECT_NE(nullptr, Doc()->GetTrash()->FindMessage(id.c_str()));
}

// A message dragged with the mouse from the list onto a folder of the tree
// moves there; with Ctrl held it is copied.
TEST_F(ReaderTest, DraggingFromTheListMovesAndCtrlCopies) {
  WriteStandardTree({"Club"});
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("a@x"), maildoctest::MakeMsg("b@x")});
  ASSERT_NE(nullptr, OpenReader());
  m_pFrame->MoveWindow(0, 0, 900, 600);
  AfxPumpWaitingMessages();  // what the move queued: the panes' layout
  SelectFolder("Inbox");
  CMailDropTree& tree = Pane().GetTree();
  // Selects only the message's row, then sends button-down at the row's centre, a move and
  // button-up over the target folder's tree row.
  auto drag = [&](const char* id, const char* target, UINT modifiers) {
    int row = List().FindRow(Doc()->GetInbox()->FindMessage(id));
    ASSERT_GE(row, 0) << id;
    List().ClearSelection();
    List().SelectRow(row, TRUE);
    CRect rect;
    List().GetItemRect(row, &rect, LVIR_BOUNDS);
    CPoint press = rect.CenterPoint();
    List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    POINT over = RowPoint(tree, target);
    // The drop is found through the window under the point, so the tree must be that window or the
    // drag would land elsewhere.
    ASSERT_EQ(tree.GetSafeHwnd(), ::WindowFromPoint(over)) << "the tree is under its row's point";
    CPoint client = over;
    List().ScreenToClient(&client);
    // The move and release go to the list in its own client coordinates, though the point lies
    // over the tree.
    List().SendMessage(WM_MOUSEMOVE, MK_LBUTTON | modifiers, MAKELPARAM(client.x, client.y));
    // While dragging over a folder, the first status pane shows that folder's name.
    EXPECT_EQ(target, StatusText(0));
    // Holds the modifier keys for the release, where Ctrl decides between copy and move. They are
    // released straight after, so the next drag starts with none.
    AfxHoldModifierKeys(modifiers);
    List().SendMessage(WM_LBUTTONUP, modifiers, MAKELPARAM(client.x, client.y));
    AfxHoldModifierKeys(0);
  };
  drag("a@x", "Club", MK_CONTROL);
  EXPECT_NE(nullptr, Doc()->GetInbox()->FindMessage("a@x"));
  EXPECT_NE(nullptr, Doc()->FindFolder("Club")->FindMessage("a@x"));
  // The copy leaves both Inbox messages listed; the move that follows leaves one.
  EXPECT_EQ(2, List().GetItemCount());
  drag("b@x", "Trash", 0);
  EXPECT_EQ(nullptr, Doc()->GetInbox()->FindMessage("b@x"));
  EXPECT_NE(nullptr, Doc()->GetTrash()->FindMessage("b@x"));
  EXPECT_EQ(1, List().GetItemCount());
}

// The message the reader shows as it opens keeps its bold header lines,
// although the other panes show it before the text pane's first update.
TEST_F(ReaderTest, TheMessageShownAtOpenHasBoldHeaders) {
  // The message shown as the reader opens is the only one, with a From header line and a one-line
  // body.
  WriteStandardTree();
  CMailMsg* msg = maildoctest::MakeMsg("a@x", "Hello");
  msg->headerLines.AddTail("From: Jane <jane@example.org>");
  const char* body = "Body\r\n";
  msg->SetBody(body, static_cast<int>(std::strlen(body)));
  WriteFolder(FolderFile("Inbox"), {msg});
  ASSERT_NE(nullptr, OpenReader());
  CMailMsgView* text = m_pFrame->GetMsgView();
  ASSERT_NE(nullptr, text->GetCurrentMessage());
  CRichEditCtrl& ctrl = text->GetRichEditCtrl();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  // The first four characters of the text pane are header text and must be bold.
  ctrl.SetSel(0, 4);
  ctrl.GetSelectionCharFormat(cf);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  // GetBodyStart is the offset of the first body character, which must not be bold.
  long start = text->GetBodyStart();
  ctrl.SetSel(start, start + 1);
  ctrl.GetSelectionCharFormat(cf);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
}

// Find opens one modeless dialog that searches the shown folder; Reply asks
// its two questions and leaves them in the reply record.
TEST_F(ReaderTest, FindAndReplyOpenFromTheReader) {
  // Find is sent twice to check that the second send reuses the open dialog. Reply then runs
  // modally, answered by a timer.
  WriteStandardTree();
  CMailMsg* report = maildoctest::MakeMsg("b@x", "Report");
  const char* body = "The figures are in.\r\nSee http://www.example.org/report for the rest.\r\n";
  report->SetBody(body, static_cast<int>(std::strlen(body)));
  report->headerLines.AddTail("From: Jane <jane@example.org>");
  report->headerLines.AddTail("Subject: Report");
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("a@x", "Lunch"), report});
  ASSERT_NE(nullptr, OpenReader());
  SelectFolder("Inbox");
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_FIND);
  CFindMailDlg* dlg = m_pFrame->GetFindDialog();
  ASSERT_NE(nullptr, dlg);
  EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_FIND);
  EXPECT_EQ(dlg, m_pFrame->GetFindDialog()) << "no second dialog";
  // Enters "Report" as the search text and clicks the dialog's search button.
  dlg->SetDlgItemText(1116, "Report");
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1130, BN_CLICKED), 0);
  // The search selects the matching row and makes that message current in the list.
  CMailMsg* found = List().GetRowMessage(List().GetSelectedIndex());
  ASSERT_NE(nullptr, found);
  EXPECT_EQ("b@x", found->id.str());
  EXPECT_EQ(found, List().GetCurrentMessage());
  // Only when the environment variable is set, the maximized reader is saved as an image in that
  // directory.
  if (const char* dir = std::getenv("WENDARO_SCREENSHOT_DIR")) {
    m_pFrame->MDIMaximize();
    testsupport::PumpUntilWindow([&] { return m_pFrame->IsZoomed() != FALSE; });
    AfxGrabWindow(m_pMainFrame->m_hWnd, (std::string(dir) + "/reader-find.png").c_str());
  }
  // Cancel closes the dialog, and the frame no longer hands it out.
  dlg->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(nullptr, m_pFrame->GetFindDialog());

  // The Reply dialog comes up over the reader; OK with both boxes turned.
  UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    auto* reply = dynamic_cast<CReplyDlg*>(CWnd::GetActiveWindow());
    if (!reply || !reply->IsWindowVisible()) return;
    reply->CheckDlgButton(1130, BST_UNCHECKED);
    reply->CheckDlgButton(1131, BST_CHECKED);
    reply->PostMessage(WM_COMMAND, IDOK);
  });
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_REPLY);
  // Killed only once the modal Reply dialog has returned.
  KillTimer(nullptr, timer);
  EXPECT_EQ(replyModeReply, m_pFrame->GetReplyMode());
  const CReplyForwardInfo* info = m_pFrame->GetReplyInfo();
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(found, info->m_pSourceMsg);
  // The box turned off and the box turned on come back as 0 and 1 in the reply record.
  EXPECT_EQ(0, info->m_nIncludeOriginal);
  EXPECT_EQ(1, info->m_nReplyToAll);

  // A Find dialog left open goes with the reader.
  m_pFrame->SendMessage(WM_COMMAND, ID_MAIL_FIND);
  ASSERT_NE(nullptr, m_pFrame->GetFindDialog());
  // The handle is kept because the dialog object cannot be reached after the frame closes;
  // IsWindow on it shows the window went too.
  HWND left = m_pFrame->GetFindDialog()->m_hWnd;
  m_pFrame->SendMessage(WM_CLOSE);
  m_pFrame = nullptr;
  testsupport::PumpUntil([&] { return !::IsWindow(left); });
  EXPECT_FALSE(::IsWindow(left));
}

// A desktop change reaches the reader (it saves the settings then), and
// without a change of high contrast the user's colours stay.
TEST_F(ReaderTest, ADesktopChangeKeepsTheUsersColours) {
  // The settings are global, so a colour set in memory must still be there after the reader saves
  // on a desktop change.
  WriteStandardTree();
  ASSERT_NE(nullptr, OpenReader());
  CMailSettings& settings = GetMailSettings();
  settings.m_colors[CMailSettings::styleMessageText] = RGB(1, 2, 3);
  // The HighContrast key is absent before the change, so a "0" appearing later proves the reader
  // wrote the settings.
  ASSERT_EQ("<missing>", Ini("TestBox", "HighContrast"));
  AfxSimulateDesktopChange();
  testsupport::PumpUntil([&] { return Ini("TestBox", "HighContrast") == "0"; });
  EXPECT_EQ("0", Ini("TestBox", "HighContrast")) << "the reader heard of the change";
  EXPECT_EQ(RGB(1, 2, 3), settings.m_colors[CMailSettings::styleMessageText]);
  // The colour written to the profile reads back as the same value set in memory.
  EXPECT_EQ(RGB(1, 2, 3), ColorFromString(Ini("TestBox", "MessageTextColor").c_str()));
}

// FormatLine keeps the first 8 characters of the date, pads or cuts the sender to 25 and the
// subject to 50, with one space after each of the first two. The 60-character subject thus ends as
// 50 characters.
TEST(CopyMailLineTest, ColumnsAreCutAndPadded) {
  struct Case {
    const char* date;
    const char* sender;
    const char* subject;
    std::string expected;
  };
  const std::string longSubject(60, 's');
  const Case cases[] = {
      {"01/02/98 10:00:00", "Jane", "Hi",
       "01/02/98 Jane                      Hi                                                "},
      {"01/02/98", "A very long sender name that goes on", longSubject.c_str(),
       "01/02/98 A very long sender name t " + std::string(50, 's')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, CCopyMailDlg::FormatLine(c.date, c.sender, c.subject).str());
}

TEST_F(ReaderTest, CopyMailListsTheMessagesAndUserFoldersOnly) {
  // Besides Inbox, the folder list has Outbox, SentMsg, Trash and a user folder Work, so the
  // dialog's choice of destinations can be checked.
  WriteTree({{"DB"}, {"Club"}}, {"Inbox", "Outbox", "SentMsg", "Trash", "Work"});
  WriteFolder(FolderFile("Inbox"), {maildoctest::MakeMsg("a@x", "One"), maildoctest::MakeMsg("b@x", "Two"),
                                    maildoctest::MakeMsg("c@x", "Three")});
  ASSERT_NE(nullptr, OpenReader());
  CFolder* inbox = Doc()->GetInbox();
  inbox->LoadIfNeeded();
  CStringList ids(10);
  ids.AddTail("a@x");
  ids.AddTail("c@x");
  ids.AddTail("b@x");
  CCopyMailDlg dlg(m_pFrame);
  // The ids come in another order than the folder's. The final 1 makes the dialog a move, which
  // the title and count texts show.
  dlg.SetData(inbox, Doc(), ids, 1);
  std::vector<std::string> lines, destinations;
  std::string title, count, from;
  bool refused = false;
  // Runs once the dialog is up: reads it, tries OK without a choice, then
  // chooses Work.
  auto inspect = [&] {
    // Reads the list lines, the destination choices, the title, the count and the From text. It
    // presses OK with no folder chosen, then chooses Work and presses OK again. It returns false
    // until both controls exist, so the timer tries again.
    CWnd* pList = dlg.GetDlgItem(CCopyMailDlg::IDC_COPY_MESSAGES);
    auto* pCombo = static_cast<CComboBox*>(dlg.GetDlgItem(CCopyMailDlg::IDC_COPY_DEST));
    if (!pList || !pCombo) return false;
    int n = static_cast<int>(pList->SendMessage(LB_GETCOUNT));
    for (int i = 0; i < n; ++i) {
      CString line;
      static_cast<CListBox*>(pList)->GetText(i, line);
      lines.push_back(line.str());
    }
    for (int i = 0; i < pCombo->GetCount(); ++i) {
      CString name;
      pCombo->GetLBText(i, name);
      destinations.push_back(name.str());
    }
    CString text;
    dlg.GetWindowText(text);
    title = text.str();
    dlg.GetDlgItemText(CCopyMailDlg::IDC_COPY_COUNT, text);
    count = text.str();
    dlg.GetDlgItemText(CCopyMailDlg::IDC_COPY_FROM, text);
    from = text.str();
    dlg.SendMessage(WM_COMMAND, IDOK);
    // The first OK is refused when the dialog is still shown afterwards.
    refused = dlg.GetSafeHwnd() && dlg.IsWindowVisible();
    pCombo->SelectString(-1, "Work");
    dlg.SendMessage(WM_COMMAND, IDOK);
    return true;
  };
  // The timer callback is a plain function that cannot capture, so the lambda is reached through
  // this static.
  static std::function<bool()> s_inspect;
  s_inspect = inspect;
  ::SetTimer(m_pFrame->GetSafeHwnd(), 4711, 30, [](HWND hWnd, UINT, UINT_PTR id, DWORD) {
    // Cleared after one full run, so later ticks before the timer dies do nothing.
    if (s_inspect && s_inspect()) {
      s_inspect = nullptr;
      ::KillTimer(hWnd, id);
    }
  });
  // DoModal runs its own message loop, in which the timer calls inspect.
  EXPECT_EQ(IDOK, dlg.DoModal());
  ::KillTimer(m_pFrame->GetSafeHwnd(), 4711);
  EXPECT_EQ("Move Messages", title);
  EXPECT_EQ("Move 3 Messages", count);
  EXPECT_EQ("From Folder Inbox To Folder:", from);
  EXPECT_EQ(3u, lines.size());
  EXPECT_TRUE(refused) << "OK without a destination keeps the dialog open";
  // Only Trash and Work are offered: the source Inbox, Outbox and SentMsg are not.
  EXPECT_EQ(std::vector<std::string>({"Trash", "Work"}), destinations);
  ASSERT_NE(nullptr, dlg.GetDestination());
  EXPECT_EQ("Work", dlg.GetDestination()->GetName().str());
  // The refused OK showed exactly one box, asking for a destination.
  EXPECT_EQ(std::vector<std::string>({"Choose a destination folder."}), Shown());
}

}  // namespace
