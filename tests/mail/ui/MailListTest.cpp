/*
 * Tests of the message list: each test adds messages to the fixture's folder, builds the frame and
 * fills the list from that folder. It then drives the list through its notify handler, row
 * selection, window messages or the frame's find calls. Results are read back as row texts, cells,
 * icons, the current message, the text pane, the frame's recorded calls and status, and the
 * recorded message boxes. Settings are changed through GetMailSettings or the profile file before
 * MakeFrame and Fill. Sort, selection and tracking state carry over between the steps of one test.
 */
#include <string>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/ui/MailSettings.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "tests/mail/ui/MailPanesTest.h"

namespace mailpanes {
namespace {

using Rows = std::vector<std::string>;

// Joins the first four columns of every row with '|', in list order, so a whole list compares as
// one vector; the columns are size, date, sender or recipient, and subject.
Rows RowTexts(CMailListCtrl& list) {
  Rows rows;
  for (int r = 0; r < list.GetItemCount(); ++r)
    rows.push_back(list.GetItemText(r, 0).str() + "|" + list.GetItemText(r, 1).str() + "|" +
                   list.GetItemText(r, 2).str() + "|" + list.GetItemText(r, 3).str());
  return rows;
}

// Two messages added oldest first come out newest first. Fill makes the top row current, sets its
// read to 1 and shows its From, Subject and body in the text pane; for an ordinary folder column 2
// is titled Sender.
TEST_F(MailPanesTest, FillShowsTheFolderNewestFirstAndOpensTheFirst) {
  AddMsg("a", "01/02/24 10:00:00", "Ann <ann@x>", "older", "body a");
  CMailMsg* newest = AddMsg("b", "03/04/24 10:00:00", "Bob <bob@x>", "newer", "body b");
  MakeFrame();
  List().Fill(folder.get());
  EXPECT_EQ(RowTexts(List()),
            (Rows{"7|03/04/24 10:00:00|Bob <bob@x>|newer", "7|01/02/24 10:00:00|Ann <ann@x>|older"}));
  EXPECT_EQ(List().GetCurrentMessage(), newest);
  EXPECT_EQ(newest->read, 1);
  EXPECT_EQ(List().GetSelectedIndex(), 0);
  EXPECT_EQ(PaneText(), "From: Bob <bob@x>\r\nSubject: newer\r\n\r\nbody b");
  LVCOLUMN col{};
  char title[64] = {};
  col.mask = LVCF_TEXT;
  col.pszText = title;
  col.cchTextMax = sizeof title;
  List().GetColumn(2, &col);
  EXPECT_STREQ(title, "Sender");
}

// A folder named SentMsg shows the first address of toList in column 2 and titles that column
// Recipient, and a message with no recipients leaves the cell empty. Filling with any other folder
// must set the title back to Sender.
TEST_F(MailPanesTest, SentFolderShowsTheFirstRecipient) {
  folder->SetName("SentMsg");
  CMailMsg* to = AddMsg("a", "01/02/24 10:00:00", "me", "with");
  to->toList.AddTail("first@x");
  to->toList.AddTail("second@x");
  AddMsg("b", "01/01/24 10:00:00", "me", "without");
  MakeFrame();
  List().Fill(folder.get());
  EXPECT_EQ(Cell(0, 2), "first@x");
  EXPECT_EQ(Cell(1, 2), "");
  char title[64] = {};
  LVCOLUMN col{};
  col.mask = LVCF_TEXT;
  col.pszText = title;
  col.cchTextMax = sizeof title;
  List().GetColumn(2, &col);
  EXPECT_STREQ(title, "Recipient");
  // Another folder turns the column back.
  CFolder inbox("Inbox", "");
  List().Fill(&inbox);
  List().GetColumn(2, &col);
  EXPECT_STREQ(title, "Sender");
}

// Three profile states: no entry, an entry of four 40s, and one of other widths. The first two
// both give quarter widths for the first three columns, so 40s count as no entry; the third is
// used as stored.
TEST_F(MailPanesTest, ColumnWidths) {
  struct Case {
    const char* stored;
    bool quarters;
  } cases[] = {{nullptr, true}, {"40,40,40,40", true}, {"50,80,120,200", false}};
  for (const Case& c : cases) {
    // A null value removes the key from the profile, which gives the no-entry case.
    WritePrivateProfileString("TestBox", "MailColumnsWidth", c.stored, g_ProfileFile);
    GetMailSettings().Load();
    MakeFrame();
    // The id is the case's text, so every pass adds a message under its own id.
    AddMsg(c.stored ? c.stored : "default", "01/02/24 10:00:00", "a", "s");
    List().Fill(folder.get());
    CRect rect, client;
    List().GetWindowRect(&rect);
    List().GetClientRect(&client);
    // The first three a quarter or as stored, the last the rest.
    int used = 0;
    for (int i = 0; i < 3; ++i) {
      // Quarters come from the window rectangle, while the last column takes what is left of the
      // client width: with 50,80,120 stored the three use 250 and the fourth gets the client width
      // minus 250, not the stored 200.
      int expected = c.quarters ? rect.Width() / 4 : GetMailSettings().m_columnWidths[i];
      EXPECT_EQ(List().GetColumnWidth(i), expected) << (c.stored ? c.stored : "default") << " column " << i;
      used += List().GetColumnWidth(i);
    }
    EXPECT_EQ(List().GetColumnWidth(3), client.Width() - used) << (c.stored ? c.stored : "default");
    CString widths;
    widths.Format("%d,%d,%d,%d", List().GetColumnWidth(0), List().GetColumnWidth(1), List().GetColumnWidth(2),
                  List().GetColumnWidth(3));
    // Destroying the frame writes the widths back; the profile must then hold exactly the four
    // widths read just before, in the same comma format.
    frame->DestroyWindow();
    char stored[64] = {};
    GetPrivateProfileString("TestBox", "MailColumnsWidth", "<none>", stored, sizeof stored, g_ProfileFile);
    EXPECT_EQ(std::string(stored), widths.str()) << "widths that differ from the stored ones are written";
  }
}

// With expansion off, a message with attachments is one row with the read-with-attachment icon. A
// double click inserts one row per attachment under it and switches its icon to plain read; a
// second double click removes them and restores the icon.
TEST_F(MailPanesTest, DoubleClickExpandsAndCollapsesAttachments) {
  CMailMsg* msg = AddMsg("a", "01/02/24 10:00:00", "a", "with files");
  AddAttachment(msg, "one.txt", 11);
  // attachmentPart = 1 marks this attachment, whose row must get the marked-attachment icon and
  // show its size, 22, in column 0.
  AddAttachment(msg, "two.bin", 22)->attachmentPart = 1;
  msg->read = 1;
  GetMailSettings().m_nExpandAttach = 0;
  MakeFrame();
  List().Fill(folder.get());
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetRowIcon(0), CMailListCtrl::iconReadAttach);
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = List().m_hWnd;
  nm.hdr.code = NM_DBLCLK;
  nm.iItem = 0;
  LRESULT result = 0;
  List().OnListNotify(&nm.hdr, &result);
  ASSERT_EQ(List().GetItemCount(), 3);
  std::vector<std::string> names = {Cell(1, 1), Cell(2, 1)};
  // The order of the two attachment rows is not checked, so the names are sorted and the marked
  // row is found by name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.bin"}));
  EXPECT_EQ(List().GetRowIcon(0), CMailListCtrl::iconRead);
  EXPECT_TRUE(List().IsAttachmentRow(1));
  int marked = Cell(1, 1) == "two.bin" ? 1 : 2;
  EXPECT_EQ(List().GetRowIcon(marked), CMailListCtrl::iconMarkedAttachment);
  EXPECT_EQ(Cell(marked, 0), "22");
  CStringList ids;
  // Row 0 stays selected from Fill, so two rows are selected and only the message row yields an
  // id.
  List().SelectRow(1, TRUE);
  List().GetSelectedIds(ids);
  EXPECT_EQ(ids.GetCount(), 1) << "attachment rows give no id";
  // nm still names row 0, the message, so this double click collapses its attachment rows.
  List().OnListNotify(&nm.hdr, &result);
  EXPECT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetRowIcon(0), CMailListCtrl::iconReadAttach);
}

// With expansion on, Fill already lists run.sh under its message, so row 1 is the attachment and
// row 2 is the older message whose body was not retrieved.
TEST_F(MailPanesTest, DoubleClickOnAnAttachmentGoesThroughTheOpener) {
  GetMailSettings().m_nExpandAttach = 1;
  CMailMsg* msg = AddMsg("a", "01/02/24 10:00:00", "a", "s");
  CAttachm* att = AddAttachment(msg, "run.sh", 5);
  AddMsg("b", "01/01/24 10:00:00", "b", "header only")->SetBodyRetrieved(0);
  MakeFrame();
  List().Fill(folder.get());
  ASSERT_EQ(List().GetItemCount(), 3);
  std::vector<std::string> opened;
  int kind = -1;
  // getFileKind returns the current value of kind and sets the command to viewer; openFile records
  // each call instead of starting anything.
  ShellServices().getFileKind = [&](const CString&, CString& command) {
    command = "viewer";
    return kind;
  };
  ShellServices().openFile = [&](const CString& path, int nKind, const CString& command) {
    opened.push_back(path.str() + " " + std::to_string(nKind) + " " + command.str());
    return TRUE;
  };
  NMITEMACTIVATE nm{};
  nm.hdr.code = NM_DBLCLK;
  nm.iItem = 1;
  LRESULT result = 0;
  // With kind -1 nothing is opened, and exactly one box is recorded that names the .sh extension.
  List().OnListNotify(&nm.hdr, &result);
  // Not a dead end: the box says why.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("Cannot determine file type.\n\nNo program on this computer", 0), 0u)
      << Messages()[0];
  EXPECT_NE(Messages()[0].find("\".sh\" files"), std::string::npos) << Messages()[0];
  kind = 7;
  // With kind 7 the attachment's file path, 7 and the command reach openFile once.
  List().OnListNotify(&nm.hdr, &result);
  EXPECT_EQ(opened, (std::vector<std::string>{att->file.str() + " 7 viewer"}));
  // A message whose body is still on the server asks the frame to fetch it.
  nm.iItem = 2;
  List().OnListNotify(&nm.hdr, &result);
  EXPECT_EQ(frame->calls, (std::vector<std::string>{"get selected messages"}));
}

// Clicking the column the folder is already sorted by leaves the frame's sortColumn at the -1 set
// here. Clicking Size sorts the frame and the folder by column 3 and leaves m_nTracking at 1. It
// also puts the shorter body's row (3) above the longer one's (11).
TEST_F(MailPanesTest, ColumnClickResortsUnlessItIsTheCurrentKey) {
  AddMsg("a", "01/02/24 10:00:00", "a", "s", "1234567890");
  AddMsg("b", "03/04/24 10:00:00", "b", "s", "12");
  MakeFrame();
  List().Fill(folder.get());
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_COLUMNCLICK;
  LRESULT result = 0;
  // -1 marks "no request", since any sort request from the list overwrites it.
  frame->sortColumn = -1;
  nm.iSubItem = 1;  // Date: the folder's sort already
  List().OnListNotify(&nm.hdr, &result);
  EXPECT_EQ(frame->sortColumn, -1);
  nm.iSubItem = 0;  // Size
  List().OnListNotify(&nm.hdr, &result);
  EXPECT_EQ(frame->sortColumn, 3);
  EXPECT_EQ(folder->GetSortColumn(), 3);
  EXPECT_EQ(List().m_nTracking, 1);
  EXPECT_EQ(Cell(0, 0), "3");
  EXPECT_EQ(Cell(1, 0), "11");
}

// A re-sort moves the rows as they are: the selected message stays selected
// and shown, attachment rows stay under their message, nothing else is
// marked read.
TEST_F(MailPanesTest, ResortKeepsTheSelectionAndTheAttachmentRows) {
  GetMailSettings().m_nExpandAttach = 1;
  CMailMsg* small = AddMsg("a", "01/02/24 10:00:00", "a", "small", "1");
  CMailMsg* big = AddMsg("b", "03/04/24 10:00:00", "b", "big", "1234567890");
  AddAttachment(big, "big.txt", 11);
  CMailMsg* middle = AddMsg("c", "02/03/24 10:00:00", "c", "middle", "12345");
  // The size sort reads the stored size texts.
  small->sizeText = "0000002";
  big->sizeText = "0000011";
  middle->sizeText = "0000006";
  MakeFrame();
  List().Fill(folder.get());
  // Fill orders by date, newest first, so big and its attachment row lead and middle is row 2,
  // past the attachment row.
  ASSERT_EQ(RowTexts(List()), (Rows{"11|03/04/24 10:00:00|b|big", "11|big.txt||",
                                    "6|02/03/24 10:00:00|c|middle", "2|01/02/24 10:00:00|a|small"}));
  // Deselecting row 0 and selecting row 2 makes middle current; small, never selected, stays
  // unread.
  List().SelectRow(0, FALSE);
  List().SelectRow(2, TRUE);
  ASSERT_EQ(List().GetCurrentMessage(), middle);
  EXPECT_EQ(small->read, 0);
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_COLUMNCLICK;
  nm.iSubItem = 0;  // Size: smallest first
  LRESULT result = 0;
  // The size sort puts small first and keeps big.txt right under big; selection and focus follow
  // middle to row 1 and the pane still shows it.
  List().OnListNotify(&nm.hdr, &result);
  EXPECT_EQ(RowTexts(List()), (Rows{"2|01/02/24 10:00:00|a|small", "6|02/03/24 10:00:00|c|middle",
                                    "11|03/04/24 10:00:00|b|big", "11|big.txt||"}));
  EXPECT_EQ(List().GetSelectedIndex(), 1);
  EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), 1);
  EXPECT_EQ(List().GetRowMessage(1), middle);
  EXPECT_EQ(List().GetCurrentMessage(), middle);
  EXPECT_NE(PaneText().find("middle"), std::string::npos);
  EXPECT_TRUE(List().IsAttachmentRow(3));
  EXPECT_EQ(small->read, 0) << "the new first row is not opened";
  EXPECT_EQ(List().m_nTracking, 1);
  // Tracking is on again: a click on another row opens it.
  List().SelectRow(1, FALSE);
  List().SelectRow(2, TRUE);
  EXPECT_EQ(List().GetCurrentMessage(), big);
}

// A row other than the first starts with the unread icon; selecting it makes it current, sets read
// to 1, switches the icon and shows its body.
TEST_F(MailPanesTest, OpeningARowMarksItReadAndShowsIt) {
  AddMsg("a", "03/04/24 10:00:00", "a", "first", "one");
  CMailMsg* second = AddMsg("b", "01/02/24 10:00:00", "b", "second", "two");
  MakeFrame();
  List().Fill(folder.get());
  EXPECT_EQ(List().GetRowIcon(1), CMailListCtrl::iconUnread);
  List().SelectRow(1, TRUE);
  EXPECT_EQ(List().GetCurrentMessage(), second);
  EXPECT_EQ(second->read, 1);
  EXPECT_EQ(List().GetRowIcon(1), CMailListCtrl::iconRead);
  EXPECT_NE(PaneText().find("two"), std::string::npos);
}

// A message put in frame->nextCurrent before Fill is selected in place of the top row, and Fill
// resets the field to null.
TEST_F(MailPanesTest, NextCurrentMessageIsSelectedAndCleared) {
  AddMsg("a", "03/04/24 10:00:00", "a", "first");
  CMailMsg* second = AddMsg("b", "01/02/24 10:00:00", "b", "second");
  MakeFrame();
  frame->nextCurrent = second;
  List().Fill(folder.get());
  EXPECT_EQ(List().GetCurrentMessage(), second);
  EXPECT_EQ(List().GetSelectedIndex(), 1);
  EXPECT_EQ(frame->nextCurrent, nullptr);
  // An empty folder leaves nothing current.
  CFolder empty("Empty", "");
  List().Fill(&empty);
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(List().GetCurrentMessage(), nullptr);
}

// A press on row 0 followed by moves with the button held is a drag. Over the tree the frame's
// status gets "0:" plus the folder under the pointer, and the cursor shows whether that folder
// takes a drop. Releasing over Work asks the frame to move message a there.
TEST_F(MailPanesTest, DragOverTheTreeShowsTheFolderAndDrops) {
  AddMsg("a", "03/04/24 10:00:00", "a", "first");
  MakeFrame();
  List().Fill(folder.get());
  CRect row;
  List().GetItemRect(0, &row, LVIR_BOUNDS);
  CPoint press = row.CenterPoint();
  List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  CRect tree;
  ::GetWindowRect(frame->treeWnd, &tree);
  // Work sits at the top of the tree and takes drops; Outbox at the bottom shows the no-drop
  // cursor.
  struct Case {
    CPoint screen;
    const char* name;
    HCURSOR cursor;
  } cases[] = {
      {CPoint(tree.left + 5, tree.top + 5), "Work", GetMailSettings().m_hDragCursor},
      {CPoint(tree.left + 5, tree.bottom - 5), "Outbox", GetMailSettings().m_hNoDropCursor},
  };
  for (const Case& c : cases) {
    // Cleared each pass, so exactly one status entry per move is expected.
    frame->status.clear();
    CPoint client = c.screen;
    List().ScreenToClient(&client);
    List().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    EXPECT_EQ(frame->status, (std::vector<std::string>{std::string("0:") + c.name}));
    EXPECT_EQ(::GetCursor(), c.cursor) << c.name;
  }
  CPoint drop(tree.left + 5, tree.top + 5);
  List().ScreenToClient(&drop);
  List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
  EXPECT_EQ(frame->calls, (std::vector<std::string>{"move to Work a"}));
  // The drag is over: another release drops nothing.
  List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
  EXPECT_EQ(frame->calls.size(), 1u);
}

// Header search ignores case unless matchCase is set, so LUNCH matches rows 0 and 2. FindNext
// selects only the match and passes b without marking it read. Past the last match one
// end-of-document box is recorded.
TEST_F(MailPanesTest, FindInHeadersShowsOnlyTheMatches) {
  AddMsg("a", "05/01/24 10:00:00", "ann", "lunch", "x");
  AddMsg("b", "04/01/24 10:00:00", "bob", "report", "y");
  AddMsg("c", "03/01/24 10:00:00", "cid", "Lunch again", "z");
  MakeFrame();
  List().Fill(folder.get());
  CMsgSearch search;
  search.headerText = "LUNCH";
  search.searchHeaders = 1;
  frame->FindFirst(search);
  EXPECT_EQ(List().GetSelectedIndex(), 0);
  frame->FindNext(search);
  EXPECT_EQ(List().GetSelectedIndex(), 2);
  EXPECT_EQ(List().GetSelectedCount(), 1u);
  EXPECT_EQ(folder->FindMessage("b")->read, 0) << "a message passed over is not shown";
  EXPECT_TRUE(Messages().empty());
  frame->FindNext(search);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"End of document reached.  Text not found."}));
  // With matchCase no subject matches, so FindFirst records a second box instead of selecting.
  search.matchCase = 1;
  frame->FindFirst(search);
  EXPECT_EQ(Messages().size(), 2u) << "no subject holds LUNCH in that case";
}

// The search starts after the selected row 1, wraps to row 0 and ends when it reaches row 1 again.
// Each match is selected in the text pane, and selected() reports the row, the selected text and
// its offset from the body start.
TEST_F(MailPanesTest, FindInBodiesSelectsTheTextAndWrapsToTheStopRow) {
  AddMsg("a", "05/01/24 10:00:00", "ann", "one", "needle at the start, needle again");
  AddMsg("b", "04/01/24 10:00:00", "bob", "two", "nothing");
  std::string longBody = std::string(70000, '.') + "\nneedle far down";
  AddMsg("c", "03/01/24 10:00:00", "cid", "three", longBody.c_str());
  MakeFrame();
  List().Fill(folder.get());
  List().ClearSelection();
  List().SelectRow(1, TRUE);  // the search starts, and stops, here
  CMsgSearch search;
  search.bodyText = "needle";
  auto selected = [&] {
    long s = 0, e = 0;
    frame->text->GetRichEditCtrl().GetSel(s, e);
    CString text;
    frame->text->GetRichEditCtrl().GetTextRange(s, e, text);
    return std::to_string(List().GetSelectedIndex()) + ":" + text.str() + "@" +
           std::to_string(s - frame->text->GetBodyStart());
  };
  frame->FindFirst(search);
  // Past 65,000 bytes of body, found all the same.
  EXPECT_EQ(selected(), "2:needle@" + std::to_string(70000 + 2));
  // After row 2 the search wraps to row 0: first the needle at offset 0, then the one at 21, the
  // length of "needle at the start, ".
  frame->FindNext(search);
  EXPECT_EQ(selected(), "0:needle@0");
  frame->FindNext(search);
  EXPECT_EQ(selected(), "0:needle@21");
  EXPECT_TRUE(Messages().empty());
  // This step reaches the stop row again, so exactly one box is recorded.
  frame->FindNext(search);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"End of document reached.  Text not found."}));
}

}  // namespace
}  // namespace mailpanes
