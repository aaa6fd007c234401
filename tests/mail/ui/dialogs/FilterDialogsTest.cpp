// The Filter and Filter Criteria dialogs.

#include <filesystem>
#include <string>
#include <vector>

#include "mail/store/FilterRule.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailStrings.h"
#include "mail/store/StoreFiles.h"
#include "mail/ui/FilterCriteriaDlg.h"
#include "mail/ui/FilterListDlg.h"
#include "tests/mail/ui/dialogs/DialogsTest.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;

namespace dialogstest {
namespace {

// The list dialog.
constexpr int IDC_ADD = 1263;
constexpr int IDC_EDIT = 1264;
constexpr int IDC_HEADER = 1286;
constexpr int IDC_DELETE = 1287;
constexpr int IDC_UP = 1293;
constexpr int IDC_DOWN = 1294;
constexpr int IDC_SHOWN_DESCRIPTION = 1307;

// The criteria dialog.
constexpr int IDC_EXTEND = 3;
constexpr int IDC_SHRINK = 4;
constexpr int IDC_ADD_FOLDERS = 5;
constexpr int IDC_WARNING = 1283;
constexpr int IDC_NAME = 1143;
constexpr int IDC_STATUS_OFF = 1297;
constexpr int IDC_COMBINATION = 1302;
constexpr int IDC_ACTION = 1303;
constexpr int IDC_FOLDER = 1305;
constexpr int IDC_DESCRIPTION = 1306;
constexpr int IDC_FRAME = 1309;
constexpr int IDC_STATUS_ON = 1321;
// The control ids of each condition row, indexed by row from 0.
constexpr int kFields[5] = {1299, 1310, 1314, 1318, 1326};
constexpr int kOperators[5] = {1300, 1311, 1315, 1319, 1327};
constexpr int kValues[5] = {1301, 1312, 1316, 1320, 1328};
// Entries 0 and 1 are 0 and are never read; the join checks look only at rows 2 to 4.
constexpr int kAnds[5] = {0, 0, 1313, 1317, 1329};
constexpr int kOrs[5] = {0, 0, 1322, 1324, 1325};

using Names = std::vector<std::string>;

// Converts to dialog client coordinates, so positions compare with each other wherever the dialog
// is on screen.
CRect ClientRectOf(CWnd& dlg, int nID) {
  CRect r;
  dlg.GetDlgItem(nID)->GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r;
}

// A start index of -1 searches the whole list; the result is CB_ERR, which is -1, when the text is
// absent, and the test relies on that through EXPECT_GE against 0.
int IndexOf(CWnd& dlg, int nID, const char* text) {
  return static_cast<int>(dlg.GetDlgItem(nID)->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                           reinterpret_cast<LPARAM>(text)));
}

// The row's node data is taken to be the dialog's CFilterRule for that filter.
CFilterRule* RuleAt(CNodeCtrl& list, int row) {
  return static_cast<CFilterRule*>(list.GetNodeData(list.GetNodeAtIndex(row)));
}

class FilterDialogsTest : public MailDialogsTest {
 protected:
  void SetUp() override {
    MailDialogsTest::SetUp();
    // The POP server folder goes in first, then the five user folders, so the folder list has both
    // kinds to filter.
    CPopServerName node("user", "", "pop.example.net", 110, "DB", (g_MailboxDir + "DB0000").c_str());
    doc.folders.push_back(std::make_unique<CPopServer>(node));
    for (const char* name : {"Inbox", "Outbox", "SentMsg", "Trash", "Work"}) AddDocFolder(name);
    // After AddCriteria the document owns this filter. It is also saved to disk, so tests can
    // compare the file after OK or Cancel.
    auto* junk = new CCriteria;
    junk->SetName("Junk");
    junk->SetEnabled(1);
    junk->SetCombination(CRITERIA_COMBINE_AND);
    junk->SetAction(CRITERIA_ACTION_BLOCK);
    junk->SetDescription("Spam");
    junk->SetItemCount(1);
    junk->GetItemAt(0)->SetValue("viagra");
    doc.criteria.AddCriteria(junk);
    MailStoreResult result;
    ASSERT_TRUE(doc.criteria.SaveCriteria(CriteriaPath().c_str(), result));
  }

  std::string CriteriaPath() const { return home + "criteria.bin"; }

  // Adds or edits a filter through the criteria dialog that the button
  // brings up.
  static void Criteria(CDialog& list, int nButton, std::function<void(CDialog&)> action) {
    // The entry must be queued before the click, because Click does not return until the nested
    // DoModal has ended.
    WhenDialogShows("Filter Criteria", std::move(action));
    Click(list, nButton);
  }
  static void Named(CDialog& list, int nButton, const char* name) {
    // The name is captured by value; the caller passes string literals, which outlive the dialog.
    Criteria(list, nButton, [name](CDialog& c) {
      c.SetDlgItemText(IDC_NAME, name);
      Click(c, IDOK);
    });
  }
};

TEST_F(FilterDialogsTest, FiveRowsReorderAndOKWriteTheExpectedCriteriaBin) {
  CFilterListDlg dlg(&frame);
  INT_PTR result = RunModal(dlg, [&](CDialog& d) {
    CFilterListCtrl& list = dlg.GetListCtrl();
    EXPECT_EQ(Text(d, IDC_HEADER),
              "&Filters are applied to your e-mail messages in the order in which they are displayed in the "
              "following list:");
    EXPECT_EQ(Rows(list), (Names{"Junk"}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_EQ(Text(d, IDC_SHOWN_DESCRIPTION), "Spam");

    Criteria(d, IDC_ADD, [](CDialog& c) {
      EXPECT_EQ(Text(c, IDC_NAME), "untitled");
      EXPECT_TRUE(c.IsDlgButtonChecked(IDC_STATUS_ON));
      c.SetDlgItemText(IDC_NAME, "Friends");
      // The dialog starts with one condition row, so four clicks give all five.
      for (int i = 0; i < 4; ++i) Click(c, IDC_EXTEND);
      struct Row {
        int field;
        int op;
        const char* value;
      } rows[5] = {{1, 0, "anna"}, {1, 0, "ben"}, {4, 1, "list"}, {5, 0, "team"}, {3, 0, "01/**"}};
      for (int r = 0; r < 5; ++r) {
        Choose(c, kFields[r], rows[r].field);
        Choose(c, kOperators[r], rows[r].op);
        c.SetDlgItemText(kValues[r], rows[r].value);
      }
      Choose(c, IDC_COMBINATION, 1);
      // The folders a filter may fill, sorted: no database, no outgoing
      // mail.
      ASSERT_EQ(c.GetDlgItem(IDC_FOLDER)->SendMessage(CB_GETCOUNT), 3);
      EXPECT_EQ(Chosen(c, IDC_FOLDER), "Inbox");
      // The folder is chosen by its text because the list is sorted, so its index depends on the
      // other folders.
      Choose(c, IDC_FOLDER, IndexOf(c, IDC_FOLDER, "Work"));
      c.SetDlgItemText(IDC_DESCRIPTION, "From friends");
      Screenshot(c, "filter-criteria.png");
      Click(c, IDOK);
    });
    // Added at the end; the selection stays where it was.
    EXPECT_EQ(Rows(list), (Names{"Junk", "Friends"}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);

    // Clicking the text selects the row without switching the filter.
    ClickRow(list, 1);
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    EXPECT_EQ(Text(d, IDC_SHOWN_DESCRIPTION), "From friends");
    EXPECT_TRUE(Enabled(d, IDC_UP));
    EXPECT_FALSE(Enabled(d, IDC_DOWN));
    Click(d, IDC_UP);
    EXPECT_EQ(Rows(list), (Names{"Friends", "Junk"}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_FALSE(Enabled(d, IDC_UP));
    EXPECT_TRUE(Enabled(d, IDC_DOWN));

    // Junk's picture: off.
    ClickRow(list, 1, false);
    EXPECT_EQ(RuleAt(list, 1)->enabled, 0);
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    Screenshot(d, "filter-list.png");
    // Nothing has been written while the list dialog is open; the single save below happens at OK.
    EXPECT_EQ(doc.saves, 0);
    Click(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(doc.saves, 1);
  EXPECT_EQ(doc.criteria.GetCriteriaCount(), 2);
  std::string golden = ReadFileBytes(FixturePath("mail/filter_dialogs.bin"));
  ASSERT_FALSE(golden.empty());
  // Printable is compared on both sides, so a mismatch is reported as readable text rather than
  // raw bytes.
  EXPECT_EQ(Printable(ReadFileBytes(CriteriaPath())), Printable(golden));
  EXPECT_EQ(Shown(), Names{});
}

TEST_F(FilterDialogsTest, RowsGrowTheDialogAndTheJoinWordsFollowTheCombination) {
  CFilterRule rule;
  CObList rules;
  // The rule and the empty list stand alone, so the dialog's result can be read straight from
  // rule.
  CFilterCriteriaDlg dlg(&frame, &frame, &rule, &rules);
  // The frame's folder setup adds a folder, so the test can see the dialog's folder list refresh
  // afterwards.
  frame.onFolderSetup = [this] { AddDocFolder("Zeta"); };
  RunModal(dlg, [&](CDialog& c) {
    const int h = dlg.GetRowHeight();
    // The row height is the height of a row's field control plus 3: for example, a 21-pixel
    // control gives 24.
    EXPECT_EQ(h, ClientRectOf(c, kFields[1]).Height() + 3);
    CRect start;
    c.GetWindowRect(&start);
    const CRect frame0 = ClientRectOf(c, IDC_FRAME);
    const CRect ok0 = ClientRectOf(c, IDOK);
    EXPECT_FALSE(Enabled(c, IDC_SHRINK));
    EXPECT_FALSE(Visible(c, IDC_COMBINATION));
    for (int r = 1; r < 5; ++r) EXPECT_FALSE(Visible(c, kFields[r])) << r;

    for (int rows = 2; rows <= 5; ++rows) {
      SCOPED_TRACE(rows);
      Click(c, IDC_EXTEND);
      CRect now;
      c.GetWindowRect(&now);
      // Each extend adds one row height: with three rows the window is 2h taller than at the
      // start.
      EXPECT_EQ(now.Height(), start.Height() + (rows - 1) * h);
      EXPECT_EQ(ClientRectOf(c, IDC_FRAME).Height(), frame0.Height() + (rows - 1) * h);
      EXPECT_EQ(ClientRectOf(c, IDOK).top, ok0.top + (rows - 1) * h);
      EXPECT_EQ(ClientRectOf(c, kFields[rows - 1]).top, ClientRectOf(c, kFields[0]).top + (rows - 1) * h);
      EXPECT_TRUE(Visible(c, kValues[rows - 1]));
      EXPECT_TRUE(Enabled(c, IDC_SHRINK));
    }
    EXPECT_FALSE(Enabled(c, IDC_EXTEND));
    EXPECT_TRUE(Visible(c, IDC_COMBINATION));
    auto joins = [&c] {
      std::string s;
      // One letter per row from the third: a when the "and" word shows, o when "or" shows, and -
      // when neither shows because the row is hidden.
      for (int r = 2; r < 5; ++r) s += Visible(c, kAnds[r]) ? 'a' : Visible(c, kOrs[r]) ? 'o' : '-';
      return s;
    };
    EXPECT_EQ(joins(), "aaa");
    Choose(c, IDC_COMBINATION, 1);
    EXPECT_EQ(joins(), "ooo");
    c.SetDlgItemText(kValues[1], "kept");
    Click(c, IDC_SHRINK);
    // Shrinking hides the fifth row, so its join word goes as well.
    EXPECT_EQ(joins(), "oo-");
    EXPECT_TRUE(Enabled(c, IDC_EXTEND));
    Choose(c, IDC_COMBINATION, 0);
    EXPECT_EQ(joins(), "aa-");
    for (int i = 0; i < 3; ++i) Click(c, IDC_SHRINK);
    CRect now;
    c.GetWindowRect(&now);
    EXPECT_EQ(now.Height(), start.Height());
    EXPECT_FALSE(Enabled(c, IDC_SHRINK));
    EXPECT_FALSE(Visible(c, IDC_COMBINATION));
    Click(c, IDC_EXTEND);
    // The value typed into the second row survives hiding and showing that row again.
    EXPECT_EQ(Text(c, kValues[1]), "kept");

    // "block message" hides the folder list and warns; the folder stays.
    Choose(c, IDC_FOLDER, IndexOf(c, IDC_FOLDER, "Work"));
    Choose(c, IDC_ACTION, 1);
    EXPECT_FALSE(Visible(c, IDC_FOLDER));
    EXPECT_TRUE(Visible(c, IDC_WARNING));
    Choose(c, IDC_ACTION, 0);
    EXPECT_TRUE(Visible(c, IDC_FOLDER));
    EXPECT_FALSE(Visible(c, IDC_WARNING));
    // Block is chosen again before the folder setup, so the refresh is checked while the folder
    // list is hidden.
    Choose(c, IDC_ACTION, 1);
    // The folder setup runs in the mail window; the list follows it.
    Click(c, IDC_ADD_FOLDERS);
    EXPECT_EQ(frame.folderSetups, 1);
    EXPECT_GE(IndexOf(c, IDC_FOLDER, "Zeta"), 0);
    EXPECT_EQ(Chosen(c, IDC_FOLDER), "Work");
    Click(c, IDC_STATUS_OFF);
    Screenshot(c, "filter-criteria-block.png");
    Click(c, IDOK);
  });
  EXPECT_EQ(rule.name.str(), "untitled");
  // Two rows were shown at OK, after the last extend; the combination is AND because it was chosen
  // last, and the name is the dialog's default.
  EXPECT_EQ(rule.conditionCount, 2);
  EXPECT_EQ(rule.combination, CRITERIA_COMBINE_AND);
  EXPECT_EQ(rule.values[1].str(), "kept");
  EXPECT_EQ(rule.action, CRITERIA_ACTION_BLOCK);
  EXPECT_EQ(rule.folder.str(), "Work");
  EXPECT_EQ(rule.enabled, 0);
}

TEST_F(FilterDialogsTest, AddEditDeleteAndMoveKeepTheSelectionAndCancelChangesNothing) {
  // The file as written by SetUp, to show that Cancel leaves it untouched.
  const std::string before = ReadFileBytes(CriteriaPath());
  CFilterListDlg dlg(&frame);
  INT_PTR result = RunModal(dlg, [&](CDialog& d) {
    CFilterListCtrl& list = dlg.GetListCtrl();
    // Deleting Junk, the only row, leaves no selection, so every button that needs one is
    // disabled.
    Click(d, IDC_DELETE);
    EXPECT_EQ(Rows(list), Names{});
    EXPECT_FALSE(Enabled(d, IDC_EDIT));
    EXPECT_FALSE(Enabled(d, IDC_DELETE));
    EXPECT_FALSE(Enabled(d, IDC_UP));
    EXPECT_FALSE(Enabled(d, IDC_DOWN));
    EXPECT_EQ(Text(d, IDC_SHOWN_DESCRIPTION), "");

    Named(d, IDC_ADD, "A");
    EXPECT_EQ(list.GetSelectedIndex(), 0) << "the only row is selected";
    EXPECT_TRUE(Enabled(d, IDC_EDIT));
    Named(d, IDC_ADD, "B");
    // A cancelled add leaves the list unchanged.
    Criteria(d, IDC_ADD, [](CDialog& c) { Click(c, IDCANCEL); });
    EXPECT_EQ(Rows(list), (Names{"A", "B"}));
    EXPECT_EQ(list.GetSelectedIndex(), 0);

    // A name that another filter has, in any letter case, is asked about.
    Criteria(d, IDC_ADD, [this](CDialog& c) {
      c.SetDlgItemText(IDC_NAME, "b");
      // The script answers No to that exact text, so the criteria dialog stays open for a new
      // name.
      boxes->AnswerText("You already have a filter criteria called b.", IDNO);
      Click(c, IDOK);
      EXPECT_TRUE(c.IsWindowVisible());
      c.SetDlgItemText(IDC_NAME, "C");
      Click(c, IDOK);
    });
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(Rows(list), (Names{"A", "B", "C"}));

    ClickRow(list, 2);
    EXPECT_TRUE(Enabled(d, IDC_UP));
    EXPECT_FALSE(Enabled(d, IDC_DOWN));
    Click(d, IDC_UP);
    EXPECT_EQ(Rows(list), (Names{"A", "C", "B"}));
    // Moving a row moves the selection with it.
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    EXPECT_TRUE(Enabled(d, IDC_UP));
    EXPECT_TRUE(Enabled(d, IDC_DOWN));

    // Renaming only in letter case asks nothing; the edit keeps the row.
    Criteria(d, IDC_EDIT, [](CDialog& c) {
      EXPECT_EQ(Text(c, IDC_NAME), "C");
      c.SetDlgItemText(IDC_NAME, "c");
      Click(c, IDOK);
    });
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(Rows(list), (Names{"A", "c", "B"}));
    EXPECT_EQ(list.GetSelectedIndex(), 1);

    // The picture switches the filter; the text only selects it.
    ClickRow(list, 0, false);
    EXPECT_EQ(RuleAt(list, 0)->enabled, 0);
    ClickRow(list, 0, false);
    EXPECT_EQ(RuleAt(list, 0)->enabled, 1);
    ClickRow(list, 0, true);
    EXPECT_EQ(RuleAt(list, 0)->enabled, 1);

    // A double click edits.
    bool edited = false;
    // Queued directly because the double click, not a button, brings the dialog up.
    WhenDialogShows("Filter Criteria", [&edited](CDialog& c) {
      edited = Text(c, IDC_NAME) == "A";
      Click(c, IDCANCEL);
    });
    DoubleClickRow(list, 0);
    EXPECT_TRUE(edited);

    ClickRow(list, 2);
    Click(d, IDC_DELETE);
    EXPECT_EQ(Rows(list), (Names{"A", "c"}));
    // Deleting the last row selects the row that is now last.
    EXPECT_EQ(list.GetSelectedIndex(), 1) << "the new last row";
    Click(d, IDC_DELETE);
    Click(d, IDC_DELETE);
    EXPECT_EQ(Rows(list), Names{});
    EXPECT_FALSE(Enabled(d, IDC_EDIT));
    EXPECT_FALSE(Enabled(d, IDC_DELETE));
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  // Although the list was emptied and refilled, none of it reached the file or the document,
  // because the list was cancelled.
  EXPECT_EQ(ReadFileBytes(CriteriaPath()), before);
  ASSERT_EQ(doc.criteria.GetCriteriaCount(), 1);
  EXPECT_EQ(doc.criteria.GetCriteriaAt(0)->GetName().str(), "Junk");
  EXPECT_EQ(doc.saves, 0);
}

TEST_F(FilterDialogsTest, AnUnwritableCriteriaFileKeepsTheNewFiltersInTheDocument) {
  // A directory at the file's path makes the save at OK fail.
  ASSERT_TRUE(DeleteStoreFile(CriteriaPath().c_str()));
  ASSERT_TRUE(std::filesystem::create_directory(CriteriaPath()));
  CFilterListDlg dlg(&frame);
  INT_PTR result = RunModal(dlg, [&](CDialog& d) {
    Named(d, IDC_ADD, "Later");
    Click(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Shown(), (Names{"Cannot write to mail folder."}));
  // The failed save is reported, yet the document still holds the new filter.
  ASSERT_EQ(doc.criteria.GetCriteriaCount(), 2);
  EXPECT_EQ(doc.criteria.GetCriteriaAt(1)->GetName().str(), "Later");
  EXPECT_TRUE(std::filesystem::is_directory(CriteriaPath()));
}

// What the store tells the mail windows from below them (a folder save the
// filter engine or the network layer asked for) shows as the box the store
// used to show: by its id, or with the names it carries.
TEST_F(FilterDialogsTest, WhatTheStoreTellsShowsAsItsBox) {
  const struct {
    UINT nStringId;
    const char* arg;
    const char* shown;
  } cases[] = {
      {IDS_MAIL_CANNOT_WRITE_FOLDER, "/x/Inbox", "Cannot write to mail folder."},
      {IDS_MAIL_FILTER_FOLDER_MISSING, "\"Projects\"",
       "The folder(s) \"Projects\" named in your message filters could not be found. The messages for them were "
       "put in Inbox."},
      {0, "", nullptr},
  };
  for (const auto& c : cases) {
    boxes->Clear();
    MailStoreResult result;
    // The result is set only for a nonzero id; otherwise it stays as default-constructed.
    if (c.nStringId) SetMailStoreResult(&result, MailStoreStatus::CannotWrite, c.nStringId, c.arg);
    StoreTellWindows(result);
    EXPECT_EQ(Shown(), c.shown ? Names{c.shown} : Names{}) << c.nStringId;
  }
}

TEST_F(FilterDialogsTest, AStoredFilterOpensAsItWasSaved) {
  CCriteria* pJunk = doc.criteria.GetCriteriaAt(0);
  pJunk->SetCombination(CRITERIA_COMBINE_OR);
  pJunk->SetItemCount(7);  // eight in all: more than the dialog shows
  pJunk->GetItemAt(1)->SetField(CRITERIA_FIELD_CC);
  pJunk->GetItemAt(1)->SetOperator(CRITERIA_OP_NOT_CONTAINS);
  pJunk->GetItemAt(1)->SetValue("boss");
  pJunk->GetItemAt(2)->SetField(9);  // no such field: shown as the first
  // No folder has this name.
  pJunk->SetFolder("Gone");
  pJunk->SetAction(CRITERIA_ACTION_MOVE);
  CFilterListDlg dlg(&frame);
  RunModal(dlg, [&](CDialog& d) {
    // Edit works on the selected row, which is Junk, the only filter.
    Criteria(d, IDC_EDIT, [](CDialog& c) {
      EXPECT_EQ(Text(c, IDC_NAME), "Junk");
      EXPECT_TRUE(Visible(c, kFields[4]));
      EXPECT_FALSE(Enabled(c, IDC_EXTEND));
      EXPECT_EQ(Chosen(c, IDC_COMBINATION), "or");
      EXPECT_TRUE(Visible(c, kOrs[2]));
      EXPECT_EQ(Chosen(c, kFields[1]), "cc");
      EXPECT_EQ(Chosen(c, kOperators[1]), "doesn't contain");
      EXPECT_EQ(Text(c, kValues[1]), "boss");
      EXPECT_EQ(Chosen(c, kFields[2]), "subject");
      EXPECT_EQ(Chosen(c, IDC_FOLDER), "Inbox") << "a missing folder becomes Inbox";
      EXPECT_EQ(Text(c, IDC_DESCRIPTION), "Spam");
      Click(c, IDOK);
    });
    Click(d, IDOK);
  });
  CCriteria* pSaved = doc.criteria.GetCriteriaAt(0);
  ASSERT_NE(pSaved, nullptr);
  EXPECT_EQ(pSaved->GetItemCount(), 8) << "the conditions the dialog does not show are kept";
  // The unknown field was shown as subject and is saved as subject.
  EXPECT_EQ(pSaved->GetItemAt(2)->GetField(), CRITERIA_FIELD_SUBJECT);
  // The missing folder that the dialog showed as Inbox is saved as Inbox.
  EXPECT_EQ(pSaved->GetFolder().str(), "Inbox");
}

// A stored filter of seven conditions goes through the filter dialogs (the
// criteria dialog shows five, and OK there and in the list) and is written
// back byte for byte: the sixth and seventh conditions are kept after the
// five the dialog shows.
TEST_F(FilterDialogsTest, AFilterOfSevenConditionsIsSavedWithAllSeven) {
  const std::string golden = ReadFileBytes(FixturePath("mail/criteria7.bin"));
  // The size check makes sure the fixture was read whole before it is used.
  ASSERT_EQ(golden.size(), 105u);
  ASSERT_TRUE(testsupport::WriteFileBytes(CriteriaPath(), golden));
  ASSERT_TRUE(doc.criteria.LoadCriteria(CriteriaPath().c_str()));
  // The loaded filter is at index 0, and it is the one the list opens with selected.
  ASSERT_EQ(doc.criteria.GetCriteriaAt(0)->GetItemCount(), 7);
  CFilterListDlg dlg(&frame);
  RunModal(dlg, [&](CDialog& d) {
    Criteria(d, IDC_EDIT, [](CDialog& c) {
      EXPECT_EQ(Text(c, IDC_NAME), "Seven");
      EXPECT_EQ(Text(c, kValues[4]), "01/**");
      Click(c, IDOK);
    });
    Click(d, IDOK);
  });
  EXPECT_EQ(doc.saves, 1);
  // An exact match shows that the two conditions beyond the five shown were written back
  // unchanged.
  EXPECT_EQ(Printable(ReadFileBytes(CriteriaPath())), Printable(golden));
}

}  // namespace
}  // namespace dialogstest
