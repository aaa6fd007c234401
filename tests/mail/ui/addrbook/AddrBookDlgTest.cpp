// The address book dialogs and their trees, offscreen: the Address Book,
// Address Entry and Group dialogs, and the Recipients List.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "mail/ui/AddrBook.h"
#include "mail/ui/AddrBookCtrl.h"
#include "mail/ui/AddrBookDlg.h"
#include "mail/ui/AddrEntryDlg.h"
#include "mail/ui/AddrGroupDlg.h"
#include "mail/ui/MailUiStrings.h"
#include "mail/ui/RecipientsDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Wnd.h"
#include "tests/mail/ui/addrbook/AddrBookTestSupport.h"
#include "tests/support/Pump.h"

namespace addrbooktest {
namespace {

std::function<bool(CWnd&)> g_onDialog;

// Timer callback that runs every 20 ms while a loop, such as a modal dialog's, pumps messages. It
// looks only at the active window, and only if that window is a visible CDialog and an action is
// pending. When the action declines, the timer keeps running and the check repeats on the next
// tick. When it acts, the callback kills its own timer by the id it was given and clears the
// action, so each WhenDialogShows acts exactly once.
void CheckForDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND hActive = ::GetActiveWindow();
  CWnd* pWnd = hActive ? CWnd::FromHandle(hActive) : nullptr;
  if (!pWnd || !dynamic_cast<CDialog*>(pWnd) || !pWnd->IsWindowVisible() || !g_onDialog) return;
  if (!g_onDialog(*pWnd)) return;
  KillTimer(nullptr, id);
  g_onDialog = nullptr;
}

// Acts on the next dialog of class T that comes up (a modal one, from the
// loop it runs), as the user would.
template <class T>
void WhenDialogShows(std::function<void(T&)> action) {
  // The wrapper declines a dialog of any other class, so a dialog that is still active, such as
  // the address book while its entry dialog is opening, is passed over and the timer keeps
  // waiting.
  g_onDialog = [action](CWnd& wnd) {
    auto* pDlg = dynamic_cast<T*>(&wnd);
    if (!pDlg) return false;
    action(*pDlg);
    return true;
  };
  // A thread timer with no window: the system picks the id and hands it to CheckForDialog, which
  // passes it to KillTimer. This must be set before the click that opens the modal dialog, because
  // that click returns only after the dialog closes.
  SetTimer(nullptr, 0, 20, CheckForDialog);
}

// SendMessage runs the button's handler synchronously, so any modal dialog it opens has come and
// gone before Click returns.
void Click(CWnd& dlg, int nID) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0); }

std::string Text(CWnd& dlg, int nID) {
  CString text;
  dlg.GetDlgItemText(nID, text);
  return text.str();
}

// The tree's rows, indented two blanks a level.
std::vector<std::string> Rows(CAddrBookCtrl& tree) {
  // Each row's level sets its indent: a member at level 1 of an open group reads "  Bob Brown
  // ...", and a top-level row has no indent.
  std::vector<std::string> rows;
  for (int i = 0; i < tree.GetNodeCount(); ++i) {
    int level = tree.GetNodeLevel(tree.GetNodeAtIndex(i));
    rows.push_back(std::string(static_cast<size_t>(2 * level), ' ') + tree.GetTextAtIndex(i));
  }
  return rows;
}

// The first top-level row whose text begins with prefix.
int RowOf(CAddrBookCtrl& tree, const std::string& prefix) {
  // Only level-0 rows count, so member rows under an open group never match; rfind(prefix, 0) == 0
  // is a starts-with test. With no match, it records a non-fatal failure and returns -1.
  for (int i = 0; i < tree.GetNodeCount(); ++i)
    if (tree.GetNodeLevel(tree.GetNodeAtIndex(i)) == 0 &&
        std::string(tree.GetTextAtIndex(i)).rfind(prefix, 0) == 0)
      return i;
  ADD_FAILURE() << "no row " << prefix;
  return -1;
}

// Selects exactly these rows, the caret on the first.
void SelectRows(CAddrBookCtrl& tree, std::initializer_list<int> rows) {
  // The selection is cleared first so rows selected by an earlier step don't carry over. The list
  // must not be empty, because the caret line dereferences its first element.
  tree.SelectAll(FALSE);
  for (int row : rows) tree.SelectIndex(row, TRUE);
  tree.SetCaretIndex(*rows.begin());
}

std::vector<std::string> ListTexts(CListBox& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    texts.push_back(text.str());
  }
  return texts;
}

// Saves a picture of the window when ADDRBOOK_SCREENSHOT_DIR names a folder.
void Screenshot(CWnd& wnd, const char* name) {
  // Without the variable, nothing is saved; name is joined to the folder with "/".
  if (const char* dir = std::getenv("ADDRBOOK_SCREENSHOT_DIR"))
    AfxSaveWindowImage(wnd.m_hWnd, (std::string(dir) + "/" + name).c_str());
}

// Friends{ann, Family}, Family{bob, ann}; Ann, Bob and a person with a name
// of 25 characters, and John, in no group.
std::string StandardBook() {
  // The word is the entry count, six here: two groups and four persons. The file's order is not
  // the order on screen. The 25-character name checks that rows are cut to 20 characters.
  return BookBytes()
      .Word(6)
      .Group("Friends", {"ann@x.org", "Family"})
      .Person("ann@x.org", "Ann Lee", "met at the fair")
      .Group("Family", {"bob@y.com", "ann@x.org"})
      .Person("bob@y.com", "Bob Brown")
      .Person("alexandra@montgomery.example", "Alexandra Montgomery-Lees")
      .Person("j@x", "John Smith")
      .Bytes();
}

// Each test starts with StandardBook in the book file; the dialogs load it from there.
class AddrBookDlgTest : public AddrBookTest {
 protected:
  void SetUp() override {
    AddrBookTest::SetUp();
    WriteBook(StandardBook());
  }
  void TearDown() override {
    // The action is cleared so one that no dialog took cannot act on a dialog in a later test.
    // Messages are then pumped for 20 ms before the base teardown runs.
    g_onDialog = nullptr;
    testsupport::PumpFor(20);
    AddrBookTest::TearDown();
  }
  // The book as the file holds it now.
  std::string BookOnDisk() {
    // This is a fresh book read from the file, apart from any dialog's copy in memory, so it shows
    // only what a save has written.
    CAddrBook book;
    book.Load(BookPath().c_str());
    return Dump(book);
  }
};

// A person's row is the name padded or cut to 20 characters, then one blank, then the address. For
// example, "Alexandra Montgomery" is exactly 20 characters, so "-Lees" drops. The UTF-8 name is
// cut at its 20th character, whatever its byte count. The lone 0xE9 byte is not UTF-8, so
// "Andr\xE9" counts as 5 bytes and gets 15 blanks of padding. In the last case the address is cut
// after 56 characters.
TEST(AddrBookRows, RowTextTable) {
  struct Case {
    const char* name;
    const char* address;
    const char* row;
  };
  const Case cases[] = {
      {"Alexandra Montgomery-Lees", "a@x", "Alexandra Montgomery a@x"},
      {"Bob", "bob@y", "Bob                  bob@y"},
      {"", "only@address", "                     only@address"},
      // Characters, not bytes, of a UTF-8 name.
      {"J\xC3\xBCrgen M\xC3\xBCller-L\xC3\xBC"
       "denscheidt",
       "j@x",
       "J\xC3\xBCrgen M\xC3\xBCller-L\xC3\xBC"
       "dens j@x"},
      // Other 8-bit text counts bytes.
      {"Andr\xE9", "a@x", "Andr\xE9                a@x"},
      {"Al", "a123456789b123456789c123456789d123456789e123456789f123456789",
       "Al                   a123456789b123456789c123456789d123456789e123456789f12345"},
  };
  for (const Case& c : cases) {
    CAddrEntry entry(c.name, c.address, "");
    EXPECT_EQ(CAddrBookCtrl::RowText(&entry).str(), c.row) << c.name;
  }
  // A group's row is its m_strAddress alone, neither padded nor cut, even past 20 characters.
  CAliasEntry group;
  group.m_strAddress = "A group with a name longer than twenty characters";
  EXPECT_EQ(CAddrBookCtrl::RowText(&group).str(), "A group with a name longer than twenty characters");
}

TEST_F(AddrBookDlgTest, TheBookShowsGroupsFirstAndOpensAGroupWhenSelected) {
  CAddrBookDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_ADDR_BOOK));
  dlg.ShowWindow(SW_SHOW);
  CAddrBookCtrl& tree = dlg.GetTree();
  EXPECT_EQ(Rows(tree), (std::vector<std::string>{
                            "Friends", "Family", "Alexandra Montgomery alexandra@montgomery.example",
                            "Ann Lee              ann@x.org", "Bob Brown            bob@y.com",
                            "John Smith           j@x"}));
  // The persons follow the groups, so index 2 is the first person; the dialog starts with it
  // selected and the caret on it.
  EXPECT_EQ(tree.GetSelectedIndex(), 2) << "the first person";
  EXPECT_EQ(tree.GetCaretIndex(), 2);

  // Up to Family: it opens, its members below it.
  AfxSimulateKey(tree.m_hWnd, VK_UP, 0, "");
  // Up from row 2 lands on Family at row 1. Selecting a group opens it, so the 6 rows become 8.
  // Its members show in the group's own order, Bob before Ann, not sorted.
  ASSERT_EQ(Rows(tree).size(), 8u);
  EXPECT_EQ(Rows(tree)[1], "Family");
  EXPECT_EQ(Rows(tree)[2], "  Bob Brown            bob@y.com");
  EXPECT_EQ(Rows(tree)[3], "  Ann Lee              ann@x.org");
  // The two downs go to Bob's member row (2) and then to Ann's (3); a person's member row opens
  // nothing.
  AfxSimulateKey(tree.m_hWnd, VK_DOWN, 0, "");
  AfxSimulateKey(tree.m_hWnd, VK_DOWN, 0, "");
  EXPECT_EQ(tree.GetCaretIndex(), 3);
  EXPECT_EQ(Rows(tree).size(), 8u) << "member rows of persons change nothing";
  testsupport::PumpFor(30);
  Screenshot(dlg, "addrbook-103.png");
  // Family again: it closes.
  AfxSimulateKey(tree.m_hWnd, VK_UP, 0, "");
  // Up twice goes from row 3 to 2 and then to Family at 1; selecting the open group again closes
  // it, leaving the 6 top-level rows.
  AfxSimulateKey(tree.m_hWnd, VK_UP, 0, "");
  EXPECT_EQ(Rows(tree).size(), 6u);
  dlg.DestroyWindow();
  // Boxes() is empty when no message box has been shown.
  EXPECT_EQ(Boxes(), "");
}

TEST_F(AddrBookDlgTest, DeleteOnAMemberRowDoesNothing) {
  CAddrBookDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_ADDR_BOOK));
  dlg.ShowWindow(SW_SHOW);
  CAddrBookCtrl& tree = dlg.GetTree();
  // The caret starts on Family (row 1); Up moves it to Friends (row 0), which opens with Ann and
  // Family as members at rows 1 and 2.
  tree.SetCaretIndex(1);
  AfxSimulateKey(tree.m_hWnd, VK_UP, 0, "");  // Friends opens
  AfxSimulateKey(tree.m_hWnd, VK_DOWN, 0, "");
  ASSERT_EQ(Rows(tree)[1], "  Ann Lee              ann@x.org");
  // On a member row, 1007 (delete), 1009 (modify, as the test below uses it) and 1006 (new entry)
  // are all disabled.
  EXPECT_FALSE(dlg.GetDlgItem(1007)->IsWindowEnabled()) << "Delete follows a member row";
  EXPECT_FALSE(dlg.GetDlgItem(1009)->IsWindowEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(1006)->IsWindowEnabled());
  std::vector<std::string> before = Rows(tree);

  // Delete on a member row changes neither the tree nor the book's six entries, and shows no box.
  AfxSimulateKey(tree.m_hWnd, VK_DELETE, 0, "");
  EXPECT_EQ(Rows(tree), before);
  EXPECT_EQ(dlg.GetBook()->GetCount(), 6);
  EXPECT_EQ(Boxes(), "");

  // Back on a top-level row the buttons come back.
  AfxSimulateKey(tree.m_hWnd, VK_UP, 0, "");
  // Up from Ann's member row returns to Friends at row 0, a top-level row.
  EXPECT_EQ(tree.GetCaretIndex(), 0);
  EXPECT_TRUE(dlg.GetDlgItem(1007)->IsWindowEnabled());
  dlg.DestroyWindow();
}

TEST_F(AddrBookDlgTest, DeletingAGroupAndTwoPersonsAsksOnceAboutTheGroup) {
  CAddrBookDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_ADDR_BOOK));
  CAddrBookCtrl& tree = dlg.GetTree();
  // The answer is set ahead for that prompt id, so the message box returns it at once instead of
  // waiting for a user.
  m_boxes.AnswerId(IDS_ADDR_DELETE_GROUPS, IDNO);
  // Family, Bob and John are chosen. With No, the persons are kept too: the whole delete is off,
  // not just the group.
  SelectRows(tree, {RowOf(tree, "Family"), RowOf(tree, "Bob"), RowOf(tree, "John")});
  Click(dlg, 1007);
  ASSERT_EQ(m_boxes.Shown().size(), 1u);
  EXPECT_EQ(m_boxes.Shown()[0].nIDPrompt, static_cast<UINT>(IDS_ADDR_DELETE_GROUPS));
  // Only the bits under MB_DEFMASK are compared: the second button, No, is the default.
  EXPECT_EQ(m_boxes.Shown()[0].nType & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
  EXPECT_EQ(dlg.GetBook()->GetCount(), 6) << "No deletes nothing";

  m_boxes.AnswerId(IDS_ADDR_DELETE_GROUPS, IDYES);
  // With Yes, all three go. Family also leaves Friends, which keeps only Ann, so the tree has
  // three rows. The boxes shown now number two, one per attempt.
  SelectRows(tree, {RowOf(tree, "Family"), RowOf(tree, "Bob"), RowOf(tree, "John")});
  Click(dlg, 1007);
  EXPECT_EQ(m_boxes.Shown().size(), 2u);
  EXPECT_EQ(Dump(*dlg.GetBook()),
            "Friends{ann@x.org}\nAlexandra Montgomery-Lees <alexandra@montgomery.example>\n"
            "Ann Lee <ann@x.org> // met at the fair\n");
  EXPECT_EQ(Rows(tree).size(), 3u);
  dlg.DestroyWindow();
}

// Each case opens a new dialog on the unchanged file: no case presses OK on the book dialog, so
// nothing is saved between cases. answer 0 means the IDS_ADDR_MODIFY_ALL question must not come up
// at all. That holds when only the comment changes, and when the new address is already in the
// book and the edit is refused.
TEST_F(AddrBookDlgTest, ModifyingAPersonInAGroup) {
  struct Case {
    const char* name;
    const char* newName;
    const char* newAddress;
    int answer;  // to "modify all occurences", 0: not asked
    const char* book;
  };
  const Case cases[] = {
      {"only the comment: no question, the groups stay", "Ann Lee", "ann@x.org", 0,
       "Friends{ann@x.org,Family}\nFamily{bob@y.com,ann@x.org}\n"
       "Alexandra Montgomery-Lees <alexandra@montgomery.example>\nAnn Lee <ann@x.org> // new comment\n"
       "Bob Brown <bob@y.com>\nJohn Smith <j@x>\n"},
      {"a new address with Yes: renamed in every group", "Ann Lee", "ann@new.org", IDYES,
       "Friends{ann@new.org,Family}\nFamily{bob@y.com,ann@new.org}\n"
       "Alexandra Montgomery-Lees <alexandra@montgomery.example>\nAnn Lee <ann@new.org> // new comment\n"
       "Bob Brown <bob@y.com>\nJohn Smith <j@x>\n"},
      {"a new name with No: the person leaves every group", "Annie", "ann@x.org", IDNO,
       "Friends{Family}\nFamily{bob@y.com}\nAlexandra Montgomery-Lees <alexandra@montgomery.example>\n"
       "Annie <ann@x.org> // new comment\nBob Brown <bob@y.com>\nJohn Smith <j@x>\n"},
      {"an address the book holds: refused", "Ann Lee", "bob@y.com", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_boxes.Clear();
    CAddrBookDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_ADDR_BOOK));
    std::string before = Dump(*dlg.GetBook());
    SelectRows(dlg.GetTree(), {RowOf(dlg.GetTree(), "Ann")});
    std::string shown;
    // The action is set before Click(1009) because the modal entry dialog runs inside that call.
    // IDOK is posted rather than sent, so the dialog's own loop handles it after the action
    // returns. shown records the fields as the dialog first showed them: 1015 name, 1060 address,
    // 1061 comment.
    WhenDialogShows<CAddrEntryDlg>([&](CAddrEntryDlg& entry) {
      shown = Text(entry, 1015) + "|" + Text(entry, 1060) + "|" + Text(entry, 1061);
      entry.SetDlgItemText(1015, c.newName);
      entry.SetDlgItemText(1060, c.newAddress);
      entry.SetDlgItemText(1061, "new comment");
      entry.PostMessage(WM_COMMAND, IDOK);
    });
    if (c.answer) m_boxes.AnswerId(IDS_ADDR_MODIFY_ALL, c.answer);
    Click(dlg, 1009);
    EXPECT_EQ(shown, "Ann Lee|ann@x.org|met at the fair");
    if (c.book) {
      EXPECT_EQ(Dump(*dlg.GetBook()), c.book);
      // The box count is exact: one box when the question is answered, none otherwise.
      ASSERT_EQ(m_boxes.Shown().size(), c.answer ? 1u : 0u);
      if (c.answer) {
        EXPECT_EQ(m_boxes.Shown()[0].nType, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
      }
    } else {
      EXPECT_EQ(Dump(*dlg.GetBook()), before);
      EXPECT_EQ(Boxes(), "This address already exists.\n");
    }
    dlg.DestroyWindow();
  }
}

// The group dialog is driven directly on a loaded book. Members added in the order bob, ann are
// listed as ann, bob, so the member list comes out sorted.
TEST_F(AddrBookDlgTest, TheGroupDialogRefusesAGroupThatWouldHoldItself) {
  CAddrBook book;
  ASSERT_TRUE(book.Load(BookPath().c_str()));
  CAddrGroupDlg dlg;
  dlg.SetBook(&book);
  dlg.m_strGroupName = "Family";
  dlg.m_members.AddTail("bob@y.com");
  dlg.m_members.AddTail("ann@x.org");
  ASSERT_TRUE(dlg.Create(IDD_ADDR_GROUP));
  dlg.ShowWindow(SW_SHOW);
  auto* pList = static_cast<CListBox*>(dlg.GetDlgItem(1063));
  EXPECT_EQ(Text(dlg, 1062), "Family");
  EXPECT_EQ(ListTexts(*pList), (std::vector<std::string>{"ann@x.org", "bob@y.com"}));

  // Friends holds Family; Family is the group itself; John is new.
  CAddrGroupCtrl& tree = dlg.GetTree();
  // Of the four rows, Friends is refused with one box because it holds Family. Family, the group
  // itself, is left out without a box. Bob, already a member, is not listed twice. Only John's
  // address is added.
  SelectRows(tree, {RowOf(tree, "Friends"), RowOf(tree, "Family"), RowOf(tree, "John"), RowOf(tree, "Bob")});
  Click(dlg, 1008);
  EXPECT_EQ(Boxes(), "Group Family is already in group Friends\n");
  EXPECT_EQ(ListTexts(*pList), (std::vector<std::string>{"ann@x.org", "bob@y.com", "j@x"}));
  testsupport::PumpFor(30);
  Screenshot(dlg, "addrbook-220.png");

  // "<= Delete" takes the selected members out.
  pList->SetSel(0, TRUE);
  pList->SetSel(2, TRUE);
  Click(dlg, 1009);
  EXPECT_EQ(ListTexts(*pList), (std::vector<std::string>{"bob@y.com"}));

  // OK with an empty name shows a box and keeps the dialog open. With a name, OK closes it and
  // writes the name and the list back into m_strGroupName and m_members.
  dlg.SetDlgItemText(1062, "");
  Click(dlg, IDOK);
  EXPECT_EQ(m_boxes.LastText().str(), "Please enter a group name and add some members.");
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.SetDlgItemText(1062, "Kin");
  Click(dlg, IDOK);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.m_strGroupName.str(), "Kin");
  ASSERT_EQ(dlg.m_members.GetCount(), 1);
  EXPECT_EQ(dlg.m_members.GetHead().str(), "bob@y.com");
  dlg.DestroyWindow();
}

TEST_F(AddrBookDlgTest, CancelLeavesTheFileAndOkWritesIt) {
  std::string original = ReadBook();
  // The loop runs Cancel first, then OK. Each pass makes a new dialog that loads the file, so Zed,
  // added through button 1006 and the entry dialog, is on disk only after the OK pass. Zed's row
  // is last because persons are sorted by name.
  for (int button : {IDCANCEL, IDOK}) {
    CAddrBookDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_ADDR_BOOK));
    dlg.ShowWindow(SW_SHOW);
    WhenDialogShows<CAddrEntryDlg>([](CAddrEntryDlg& entry) {
      entry.SetDlgItemText(1015, "Zed");
      entry.SetDlgItemText(1060, "zed@q");
      entry.PostMessage(WM_COMMAND, IDOK);
    });
    Click(dlg, 1006);
    EXPECT_EQ(Rows(dlg.GetTree()).back(), "Zed                  zed@q");
    Click(dlg, button);
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
    if (button == IDCANCEL) {
      EXPECT_EQ(ReadBook(), original);
    }
  }
  EXPECT_NE(BookOnDisk().find("Zed <zed@q>\n"), std::string::npos) << BookOnDisk();
  EXPECT_EQ(Boxes(), "");
}

TEST_F(AddrBookDlgTest, TheAddressEntryDialogWantsAnAddress) {
  CAddrEntryDlg dlg;
  dlg.m_strUserName = "Ann Lee";
  ASSERT_TRUE(dlg.Create(IDD_ADDR_ENTRY));
  dlg.ShowWindow(SW_SHOW);
  // OK with no address shows a box and keeps the dialog open.
  Click(dlg, IDOK);
  EXPECT_EQ(Boxes(), "Please enter user's e-mail address.\n");
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.SetDlgItemText(1060, "ann@x.org");
  // Enter in the comments starts a new line; the dialog stays.
  CWnd* pComment = dlg.GetDlgItem(1061);
  pComment->SetWindowText("first line");
  // The selection is collapsed at 10, the end of "first line", so Enter inserts its CR LF there
  // rather than pressing OK.
  pComment->SendMessage(EM_SETSEL, 10, 10);
  AfxSimulateKey(pComment->m_hWnd, VK_RETURN, 0, "\r");
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(Text(dlg, 1061), "first line\r\n");
  dlg.SetDlgItemText(1061, "first line\r\nsecond line");
  testsupport::PumpFor(30);
  Screenshot(dlg, "addrbook-281.png");
  // OK copies the address and the multi-line comment, CR LF kept, into m_strAddress and
  // m_strComment.
  Click(dlg, IDOK);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.m_strAddress.str(), "ann@x.org");
  EXPECT_EQ(dlg.m_strComment.str(), "first line\r\nsecond line");
  dlg.DestroyWindow();
}

TEST_F(AddrBookDlgTest, AddingAGroupOrAnAddressTheBookHoldsIsRefused) {
  CAddrBookDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_ADDR_BOOK));
  // Button 1055 opens the group dialog for a new group, and the Insert key on the tree opens the
  // entry dialog for a new person. Each is refused because the name or address is already in the
  // book, so the count stays 6 and one box shows for each.
  WhenDialogShows<CAddrGroupDlg>([](CAddrGroupDlg& group) {
    group.SetDlgItemText(1062, "Family");
    group.PostMessage(WM_COMMAND, IDOK);
  });
  Click(dlg, 1055);
  WhenDialogShows<CAddrEntryDlg>([](CAddrEntryDlg& entry) {
    entry.SetDlgItemText(1060, "j@x");
    entry.PostMessage(WM_COMMAND, IDOK);
  });
  AfxSimulateKey(dlg.GetTree().m_hWnd, VK_INSERT, 0, "");
  EXPECT_EQ(Boxes(), "The group name already exists.\nThis address already exists.\n");
  EXPECT_EQ(dlg.GetBook()->GetCount(), 6);

  // A new group, with the members chosen in its dialog.
  WhenDialogShows<CAddrGroupDlg>([](CAddrGroupDlg& group) {
    // The new group gets John as its only member. Its row comes third, after Friends and Family
    // and before any person.
    group.SetDlgItemText(1062, "Work");
    SelectRows(group.GetTree(), {RowOf(group.GetTree(), "John")});
    Click(group, 1008);
    group.PostMessage(WM_COMMAND, IDOK);
  });
  Click(dlg, 1055);
  EXPECT_EQ(Rows(dlg.GetTree())[2], "Work");
  dlg.DestroyWindow();
}

TEST_F(AddrBookDlgTest, AFailedSaveSaysSoAndKeepsTheDialogOpen) {
  // The book path points into a folder named gone, which the test never creates, so the save on OK
  // fails. One box names the path, and the dialog stays open.
  m_app->m_strAddrBookFile = m_dir.File("gone/addrbook.bin").c_str();
  CAddrBookDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_ADDR_BOOK));
  dlg.ShowWindow(SW_SHOW);
  Click(dlg, IDOK);
  ASSERT_EQ(m_boxes.Shown().size(), 1u);
  EXPECT_NE(m_boxes.LastText().str().find("gone/addrbook.bin"), std::string::npos)
      << m_boxes.LastText().str();
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
}

class RecipientsDlgTest : public AddrBookDlgTest {};

// Incoming fields are split on commas, semicolons or blanks, and each list is shown sorted. To
// "b@x, a@x" shows a@x, b@x. Remove (2001) starts disabled.
TEST_F(RecipientsDlgTest, PickingFromTheBookAndReturningTheTexts) {
  CRecipientsDlg dlg;
  dlg.m_strTo = "b@x, a@x";
  dlg.m_strCc = "John Smith <j@x>; c@x d@x";
  ASSERT_TRUE(dlg.Create(IDD_RECIPIENTS));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(ListTexts(dlg.GetList(CRecipientsDlg::listTo)), (std::vector<std::string>{"a@x", "b@x"}));
  EXPECT_EQ(ListTexts(dlg.GetList(CRecipientsDlg::listCc)),
            (std::vector<std::string>{"c@x", "d@x", "John Smith <j@x>"}));
  EXPECT_FALSE(dlg.GetDlgItem(2001)->IsWindowEnabled());

  // Friends reaches Ann directly and through Family, and Bob through Family.
  CRecipientsCtrl& tree = dlg.GetTree();
  // Friends with 2002 expands through Family. Ann comes once even though both groups hold her, and
  // Bob is added, all merged into To in sorted order.
  SelectRows(tree, {RowOf(tree, "Friends")});
  Click(dlg, 2002);
  EXPECT_EQ(ListTexts(dlg.GetList(CRecipientsDlg::listTo)),
            (std::vector<std::string>{"a@x", "ann@x.org", "b@x", "bob@y.com"}));
  EXPECT_FALSE(dlg.GetDlgItem(2003)->IsWindowEnabled());

  // Ann is in To already and John in Cc, with his name.
  SelectRows(tree, {RowOf(tree, "Ann"), RowOf(tree, "John")});
  // Neither address is added: Ann is already in To and John in Cc. Cc stays at three and Bcc at
  // none, so an address already in any list is not added again.
  Click(dlg, 2003);
  Click(dlg, 2004);
  EXPECT_EQ(ListTexts(dlg.GetList(CRecipientsDlg::listCc)).size(), 3u);
  EXPECT_EQ(dlg.GetList(CRecipientsDlg::listBcc).GetCount(), 0);

  // Selecting a person already listed leaves the buttons as they are;
  // another one enables them.
  dlg.OnTreeSelect(tree.GetNodeAtIndex(RowOf(tree, "Ann")));
  EXPECT_FALSE(dlg.GetDlgItem(2002)->IsWindowEnabled());
  dlg.OnTreeSelect(tree.GetNodeAtIndex(RowOf(tree, "Alexandra")));
  EXPECT_TRUE(dlg.GetDlgItem(2002)->IsWindowEnabled());
  SelectRows(tree, {RowOf(tree, "Alexandra")});
  Click(dlg, 2004);

  // Focus in Cc makes it the list Remove works on.
  CListBox& cc = dlg.GetList(CRecipientsDlg::listCc);
  // LBN_SETFOCUS from the Cc list (2008) makes Cc the list Remove works on, and enables Remove.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(2008, LBN_SETFOCUS), reinterpret_cast<LPARAM>(cc.m_hWnd));
  EXPECT_EQ(dlg.GetActiveList(), CRecipientsDlg::listCc);
  EXPECT_TRUE(dlg.GetDlgItem(2001)->IsWindowEnabled());
  cc.SetCurSel(1);
  testsupport::PumpFor(30);
  Screenshot(dlg, "addrbook-280.png");
  // Row 1 of c@x, d@x, John Smith is d@x. With no row selected after the removal, Remove is
  // disabled again.
  Click(dlg, 2001);
  EXPECT_EQ(ListTexts(cc), (std::vector<std::string>{"c@x", "John Smith <j@x>"}));
  EXPECT_FALSE(dlg.GetDlgItem(2001)->IsWindowEnabled());

  Click(dlg, IDOK);
  EXPECT_EQ(dlg.m_strTo.str(), "bob@y.com, b@x, ann@x.org, a@x");
  EXPECT_EQ(dlg.m_strCc.str(), "John Smith <j@x>, c@x");
  EXPECT_EQ(dlg.m_strBcc.str(), "alexandra@montgomery.example");
  dlg.DestroyWindow();
  EXPECT_EQ(Boxes(), "");
}

// A field passed through untouched comes back sorted and then reversed. "A@x, a@x, b@x" keeps only
// the first of the two addresses that differ only by case. The quoted comma inside "Smith, John"
// does not split the entry. Empty stays empty.
TEST_F(RecipientsDlgTest, OkWithoutChangesGivesEachFieldInReverseOrder) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"b, a", "b, a"},
      {"a, b", "b, a"},
      {"A@x, a@x, b@x", "b@x, A@x"},
      {"\"Smith, John\" <j@x>, k@y", "k@y, \"Smith, John\" <j@x>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CRecipientsDlg dlg;
    dlg.m_strBcc = c.in;
    ASSERT_TRUE(dlg.Create(IDD_RECIPIENTS));
    Click(dlg, IDOK);
    EXPECT_EQ(dlg.m_strBcc.str(), c.out) << c.in;
    dlg.DestroyWindow();
  }
}

TEST_F(RecipientsDlgTest, CancelGivesNothingBack) {
  CRecipientsDlg dlg;
  dlg.m_strTo = "a@x";
  // Bob is added to To inside the modal dialog, then Cancel: DoModal returns IDCANCEL and m_strTo
  // keeps its old text.
  WhenDialogShows<CRecipientsDlg>([](CRecipientsDlg& shown) {
    SelectRows(shown.GetTree(), {RowOf(shown.GetTree(), "Bob")});
    Click(shown, 2002);
    shown.PostMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_strTo.str(), "a@x");
}

// In the modal dialog, Alt+T presses "=> To:" for the selected entry.
TEST_F(RecipientsDlgTest, TheToButtonsLetterAddsTheSelection) {
  // The Alt+T key press is handled through queued messages, so the action pumps until To holds two
  // entries before posting OK.
  CRecipientsDlg dlg;
  dlg.m_strTo = "a@x";
  WhenDialogShows<CRecipientsDlg>([](CRecipientsDlg& shown) {
    CRecipientsCtrl& tree = shown.GetTree();
    SelectRows(tree, {RowOf(tree, "Bob")});
    shown.OnTreeSelect(tree.GetNodeAtIndex(RowOf(tree, "Bob")));
    AfxSimulateKey(::GetFocus(), 'T', MK_ALT, "t");
    testsupport::PumpUntilWindow([&] { return shown.GetList(CRecipientsDlg::listTo).GetCount() == 2; });
    shown.PostMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_strTo.str(), "bob@y.com, a@x");
}

TEST_F(RecipientsDlgTest, TheAddressBookButtonShowsTheBookAsSaved) {
  CRecipientsDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_RECIPIENTS));
  // Button 2005 runs the book dialog modally. Zed is added to its book in memory, and OK saves it.
  // The recipients tree then shows Zed, so the tree is rebuilt from the book as saved.
  WhenDialogShows<CAddrBookDlg>([](CAddrBookDlg& book) {
    book.GetBook()->AddEntry(new CAddrEntry("Zed", "zed@q", ""));
    book.PostMessage(WM_COMMAND, IDOK);
  });
  Click(dlg, 2005);
  EXPECT_EQ(Rows(dlg.GetTree()).back(), "Zed                  zed@q");
  dlg.DestroyWindow();
}

}  // namespace
}  // namespace addrbooktest
