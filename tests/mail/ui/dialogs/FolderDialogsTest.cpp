// The folder tree control and the Folder Setup and Folder dialogs.

#include <filesystem>
#include <string>
#include <vector>

#include "mail/store/FolderName.h"
#include "mail/store/StoreFiles.h"
#include "mail/ui/FolderSetupDlg.h"
#include "mail/ui/FolderTreeCtrl.h"
#include "tests/mail/ui/dialogs/DialogsTest.h"

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace dialogstest {
namespace {

// Drives the Folder Setup dialog and the folder tree control offscreen against a real tree file
// and real store files. SetUp writes a tree with the default folders plus Work, which is marked,
// and Personal. It gives each user folder a file with known bytes and adds the same six folders to
// the open document. Each test opens a CFolderSetupDlg and clicks rows and buttons, using handlers
// that answer the nested Folder name dialog and the message boxes. It then compares the tree file,
// the message files and the document's CFolder objects with how they started.
constexpr int IDC_MODIFY = 1005;
constexpr int IDC_DELETE = 1007;
constexpr int IDC_ADD = 1033;
constexpr int IDC_NAME = 1094;

using Names = std::vector<std::string>;

// After SetUp, the rows are always Inbox, Outbox, SentMsg, Trash, Work and Personal, in that
// order, and Work's mark is 1.
class FolderDialogsTest : public MailDialogsTest {
 protected:
  void SetUp() override {
    MailDialogsTest::SetUp();
    // The default tree, two folders of the user's with messages in their
    // files, and the open document's folders.
    CMailFolderTree tree;
    MailStoreResult result;
    // Load must give the default folders, since every row list checked later starts with Inbox,
    // Outbox, SentMsg and Trash before the two folders added here.
    ASSERT_TRUE(tree.Load(TreePath().c_str(), result));
    ASSERT_TRUE(tree.AddFolder("Work", MailPath("Work").c_str(), result));
    ASSERT_TRUE(tree.AddFolder("Personal", MailPath("Personal").c_str(), result));
    // Work is marked so that the rename test can show the mark is dropped: the renamed entry comes
    // back with newMail 0.
    tree.FindFolder("Work")->newMail = 1;
    ASSERT_TRUE(tree.Save(TreePath().c_str(), result));
    // The two files hold different bytes so a test can tell which file a rename moved. After Work
    // becomes Jobs, Jobs must hold "work messages".
    ASSERT_TRUE(WriteFileBytes(MailPath("Work"), "work messages"));
    ASSERT_TRUE(WriteFileBytes(MailPath("Personal"), "personal messages"));
    // The document gets the same six folders so that OK can be checked to rename the open CFolder
    // as well as the stored entry.
    for (const char* name : {"Inbox", "Outbox", "SentMsg", "Trash", "Work", "Personal"}) AddDocFolder(name);
  }

  std::string TreePath() const { return home + "mailfold.bin"; }

  // Reads a stored tree with LoadIfExists and flattens each folder node to "name=file:mark". For
  // example, Work from SetUp reads back as "Work=" + MailPath("Work") + ":1". A failed load
  // records a test failure, but the loop still walks whatever folders the tree holds.
  static Names TreeFolders(const std::string& path) {
    CMailFolderTree tree;
    MailStoreResult result;
    EXPECT_TRUE(tree.LoadIfExists(path.c_str(), result));
    Names names;
    for (POSITION pos = tree.folders.GetHeadPosition(); pos;) {
      auto* node = static_cast<CFolderName*>(tree.folders.GetNext(pos));
      names.push_back(node->name.str() + "=" + node->file.str() + ":" + std::to_string(node->newMail));
    }
    return names;
  }

  // Builds the TreeFolders form for a folder stored under MailPath(name), with the mark defaulting
  // to 0. For example, Entry("Jobs") is "Jobs=" + MailPath("Jobs") + ":0".
  std::string Entry(const char* name, int mark = 0) const {
    return std::string(name) + "=" + MailPath(name) + ":" + std::to_string(mark);
  }

  // Asks for a name in the Folder dialog that the button brings up.
  static void EnterName(CDialog& setup, int nButton, const char* name, const char* expectShown = nullptr) {
    // The handler is registered before the click because the Folder dialog is modal: it runs while
    // Click is still inside the button's handler. When expectShown is given, it checks the name
    // the dialog opened with, such as the old name on Modify.
    WhenDialogShows("Folder", [name, expectShown](CDialog& dlg) {
      if (expectShown) {
        EXPECT_EQ(Text(dlg, IDC_NAME), expectShown);
      }
      dlg.SetDlgItemText(IDC_NAME, name);
      Click(dlg, IDOK);
    });
    Click(setup, nButton);
  }
};

// Each pass renames Work to Jobs and deletes Personal in one session, ending first with Cancel and
// then with OK. The Cancel pass shows that the dialog holds back every change to disk and to the
// document, so the OK pass starts from the SetUp state.
TEST_F(FolderDialogsTest, RenameAndDeleteWaitForOKAndCancelLeavesEverything) {
  const std::string before = ReadFileBytes(TreePath());
  // The pointer is taken before the dialog runs. The OK pass checks that this same object now
  // carries the new name and file.
  CFolder* pWork = static_cast<CFolder*>(doc.FindFolder("Work"));
  for (int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result == IDOK ? "OK" : "Cancel");
    CFolderSetupDlg dlg(&frame);
    EXPECT_EQ(
        RunModal(dlg,
                 [&](CDialog& d) {
                   CFolderTreeCtrl& tree = dlg.GetTreeCtrl();
                   EXPECT_EQ(Rows(tree), (Names{"Inbox", "Outbox", "SentMsg", "Trash", "Work", "Personal"}));
                   // No row is selected yet, so both buttons that act on a selection start
                   // disabled.
                   EXPECT_FALSE(Enabled(d, IDC_DELETE));
                   EXPECT_FALSE(Enabled(d, IDC_MODIFY));
                   // Row 4 is Work.
                   ClickRow(tree, 4);
                   EnterName(d, IDC_MODIFY, "Jobs", "Work");
                   // The renamed folder goes to the end, without its mark;
                   // nothing on disk has moved yet.
                   EXPECT_EQ(Rows(tree), (Names{"Inbox", "Outbox", "SentMsg", "Trash", "Personal", "Jobs"}));
                   EXPECT_EQ(dlg.GetFolderTree().FindFolder("Jobs")->newMail, 0);
                   EXPECT_FALSE(Enabled(d, IDC_MODIFY));
                   EXPECT_TRUE(StoreFileExists(MailPath("Work").c_str()));
                   EXPECT_FALSE(StoreFileExists(MailPath("Jobs").c_str()));
                   // After the rename, Personal has moved up to row 4.
                   ClickRow(tree, 4);
                   // The answer is queued before the click because the question box is modal.
                   boxes->AnswerText("Do you want to delete folder \"Personal\"?", IDYES);
                   Click(d, IDC_DELETE);
                   EXPECT_EQ(Rows(tree), (Names{"Inbox", "Outbox", "SentMsg", "Trash", "Jobs"}));
                   EXPECT_TRUE(StoreFileExists(MailPath("Personal").c_str()));
                   // The tree file still has its bytes from before the dialog: nothing is written
                   // until OK.
                   EXPECT_EQ(ReadFileBytes(TreePath()), before);
                   Screenshot(d, "folder-setup.png");
                   Click(d, result);
                 }),
        result);
    if (result == IDCANCEL) {
      EXPECT_EQ(ReadFileBytes(TreePath()), before);
      EXPECT_EQ(ReadFileBytes(MailPath("Work")), "work messages");
      EXPECT_EQ(ReadFileBytes(MailPath("Personal")), "personal messages");
      EXPECT_EQ(pWork->GetName().str(), "Work");
      EXPECT_EQ(pWork->GetFile().str(), MailPath("Work"));
      continue;
    }
    // OK: the tree, the files and the open document agree.
    EXPECT_EQ(TreeFolders(TreePath()),
              (Names{Entry("Inbox"), Entry("Outbox"), Entry("SentMsg"), Entry("Trash"), Entry("Jobs")}));
    // OK carries out the pending rename as a file move, so Jobs holds Work's old bytes and Work's
    // file is gone. The pending delete removes Personal's file.
    EXPECT_EQ(ReadFileBytes(MailPath("Jobs")), "work messages");
    EXPECT_FALSE(StoreFileExists(MailPath("Work").c_str()));
    EXPECT_FALSE(StoreFileExists(MailPath("Personal").c_str()));
    EXPECT_EQ(pWork->GetName().str(), "Jobs");
    EXPECT_EQ(pWork->GetFile().str(), MailPath("Jobs"));
  }
  // The delete question, once per run, and nothing else.
  const std::string question = "Do you want to delete folder \"Personal\"?";
  // There are two entries because the loop ran twice; Cancel and OK themselves raise no box.
  EXPECT_EQ(Shown(), (Names{question, question}));
}

// Only rows 4 and 5, the user's folders, enable Delete and Modify. The cases show that names clash
// regardless of case, and that "a b" and "a_b" clash because they would use one file. Each refusal
// raises exactly one box and leaves the rows as they were.
TEST_F(FolderDialogsTest, OnlyTheUsersFoldersChangeAndNamesAreChecked) {
  CFolderSetupDlg dlg(&frame);
  RunModal(dlg, [&](CDialog& d) {
    CFolderTreeCtrl& tree = dlg.GetTreeCtrl();
    const bool changeable[] = {false, false, false, false, true, true};
    for (int row = 0; row < 6; ++row) {
      ClickRow(tree, row);
      EXPECT_EQ(Enabled(d, IDC_DELETE), changeable[row]) << Rows(tree)[row];
      EXPECT_EQ(Enabled(d, IDC_MODIFY), changeable[row]) << Rows(tree)[row];
    }
    struct Case {
      int button;
      int row;  // selected before the button, -1 for none
      const char* name;
      const char* shown;
    } cases[] = {
        {IDC_ADD, -1, "WORK", "Folder name already exists."},
        {IDC_MODIFY, 4, "Work", "Folder name already exists."},
        {IDC_MODIFY, 4, "personal", "Folder name already exists."},
        {IDC_ADD, -1, "a b", nullptr},
        // Would share the file of "a b".
        {IDC_ADD, -1, "a_b", "Folder name already exists."},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Clearing the boxes makes the count for each case start at zero.
      boxes->Clear();
      Names rows = Rows(tree);
      // A row of -1 means Add with nothing selected.
      if (c.row >= 0) ClickRow(tree, c.row);
      EnterName(d, c.button, c.name);
      if (!c.shown) {
        EXPECT_TRUE(boxes->Shown().empty());
        continue;
      }
      ASSERT_EQ(boxes->Shown().size(), 1u);
      EXPECT_EQ(boxes->LastText().str(), c.shown);
      EXPECT_EQ(Rows(tree), rows);
    }
    // Only "a b" was accepted, and a new folder is placed at the end.
    EXPECT_EQ(Rows(tree).back(), "a b");

    // An empty name is asked for again.
    boxes->Clear();
    // OK with an empty name raises a box but leaves the Folder dialog open. The handler then
    // cancels it, so Add creates nothing.
    WhenDialogShows("Folder", [](CDialog& name) {
      name.SetDlgItemText(IDC_NAME, "");
      Click(name, IDOK);
      EXPECT_TRUE(name.IsWindowVisible());
      Screenshot(name, "folder-name.png");
      Click(name, IDCANCEL);
    });
    Click(d, IDC_ADD);
    EXPECT_EQ(boxes->LastText().str(), "Please enter folder name.");
    Click(d, IDCANCEL);
  });
  // The setup dialog was cancelled, so the accepted "a b" never got a file; per the case comment,
  // that file is the one "a_b" would use.
  EXPECT_FALSE(StoreFileExists(MailPath("a_b").c_str()));
}

// The first pass keeps Personal's file on disk, so renaming Work to the name of the just-deleted
// Personal is refused and the dialog is cancelled. The second pass removes that file first; the
// rename then goes through on OK, and Work's bytes end up under Personal.
TEST_F(FolderDialogsTest, ARenameToADeletedFoldersNameNeverLosesMessages) {
  // Personal's file is still there: it is deleted only on OK, and a file is
  // never moved over another.
  for (bool personalFile : {true, false}) {
    SCOPED_TRACE(personalFile ? "with Personal's file" : "without");
    // The first pass was cancelled, so its state is unchanged when the second pass deletes the
    // file here.
    if (!personalFile) DeleteStoreFile(MailPath("Personal").c_str());
    boxes->Clear();
    CFolderSetupDlg dlg(&frame);
    RunModal(dlg, [&](CDialog& d) {
      CFolderTreeCtrl& tree = dlg.GetTreeCtrl();
      ClickRow(tree, 5);
      boxes->AnswerText("Do you want to delete folder", IDYES);
      Click(d, IDC_DELETE);
      ClickRow(tree, 4);
      EnterName(d, IDC_MODIFY, "Personal");
      if (personalFile) {
        EXPECT_EQ(boxes->LastText().str(), "Cannot write to mail folder.");
        // The refused rename leaves Work at the end of the rows.
        EXPECT_EQ(Rows(tree).back(), "Work");
        Click(d, IDCANCEL);
      } else {
        EXPECT_EQ(Rows(tree).back(), "Personal");
        Click(d, IDOK);
      }
    });
  }
  // The deleted folder's file was not there; the renamed folder's is kept.
  EXPECT_EQ(ReadFileBytes(MailPath("Personal")), "work messages");
  EXPECT_FALSE(StoreFileExists(MailPath("Work").c_str()));
  EXPECT_EQ(TreeFolders(TreePath()).back(), Entry("Personal"));
}

// A directory put in place of mailfold.bin makes the save on OK fail. The dialog still returns
// IDOK and reports the write error, but the file move, the delete and the document rename all stay
// undone.
TEST_F(FolderDialogsTest, AnUnwritableTreeLeavesTheFilesAndTheDocumentAsTheyWere) {
  CFolder* pWork = static_cast<CFolder*>(doc.FindFolder("Work"));
  CFolderSetupDlg dlg(&frame);
  EXPECT_EQ(RunModal(dlg,
                     [&](CDialog& d) {
                       CFolderTreeCtrl& tree = dlg.GetTreeCtrl();
                       ClickRow(tree, 4);
                       EnterName(d, IDC_MODIFY, "Jobs");
                       ClickRow(tree, 4);
                       boxes->AnswerText("Do you want to delete folder \"Personal\"?", IDYES);
                       Click(d, IDC_DELETE);
                       // mailfold.bin cannot be replaced: a folder stands in its way.
                       ASSERT_TRUE(DeleteStoreFile(TreePath().c_str()));
                       ASSERT_TRUE(std::filesystem::create_directory(TreePath()));
                       Click(d, IDOK);
                     }),
            IDOK);
  // The write error is the only box besides the delete question.
  EXPECT_EQ(Shown(), (Names{"Do you want to delete folder \"Personal\"?", "Cannot write to mail folder."}));
  // The stored tree still names Work and Personal: their files stay, and so
  // does the open document's folder.
  EXPECT_EQ(ReadFileBytes(MailPath("Work")), "work messages");
  EXPECT_EQ(ReadFileBytes(MailPath("Personal")), "personal messages");
  EXPECT_FALSE(StoreFileExists(MailPath("Jobs").c_str()));
  EXPECT_EQ(pWork->GetName().str(), "Work");
  EXPECT_EQ(pWork->GetFile().str(), MailPath("Work"));
}

// The control as the mail window's folder pane makes it.
class CTestFolderTree : public CFolderTreeCtrl {
 public:
  // Returns true only when every bitmap slot the control holds has a handle, which InitControl is
  // expected to fill.
  bool AllPictures() const {
    for (const CBitmap& b : m_bitmaps)
      if (!b.m_hObject) return false;
    return true;
  }
};

// Creates the control as the folder pane does and checks which image GetFolderImage picks for each
// kind of folder and mark. It then fills the control from the stored tree.
TEST_F(FolderDialogsTest, RowsShowTheFoldersWithPicturesByKindAndMark) {
  CTestFolderTree ctrl;
  ASSERT_TRUE(ctrl.Create(frame.m_hWnd, 0, 0, 240, 200, 0x56302430, 0, 1));
  ASSERT_TRUE(ctrl.InitControl());
  EXPECT_TRUE(ctrl.AllPictures());
  // Registered in the order of the tags 0, 1, 2, 3, 4, 7, 5, 6.
  struct Case {
    const char* name;
    int mark;
    int image;
  } cases[] = {{"Inbox", 0, 0},  {"inbox", 1, 1},   {"Work", 0, 2},  {"Work", 1, 3},
               {"Outbox", 1, 4}, {"SentMsg", 1, 5}, {"Trash", 0, 6}, {"TRASH", 1, 7}};
  // Names match regardless of case ("inbox", "TRASH"). A folder without a special name uses images
  // 2 and 3, and for Inbox, Work and Trash the mark picks the second image of their pair.
  for (const Case& c : cases) {
    CFolderName folder(c.name, "", c.mark);
    EXPECT_EQ(ctrl.GetFolderImage(&folder, c.mark), c.image) << c.name << " " << c.mark;
  }
  // Folder nodes only, in the tree's order, each carrying its node; the top
  // row is selected.
  CMailFolderTree tree;
  MailStoreResult result;
  ASSERT_TRUE(tree.LoadIfExists(TreePath().c_str(), result));
  // The tree also holds one server node, which FillFolders must leave out of the rows.
  ASSERT_EQ(tree.servers.GetCount(), 1);
  ctrl.FillFolders(&tree);
  EXPECT_EQ(Rows(ctrl), (Names{"Inbox", "Outbox", "SentMsg", "Trash", "Work", "Personal"}));
  // The row's data is the tree's own node pointer, so the equality compares addresses.
  EXPECT_EQ(ctrl.GetNodeData(ctrl.GetNodeAtIndex(4)), tree.FindFolder("Work"));
  EXPECT_EQ(ctrl.GetSelectedIndex(), 0);
  EXPECT_EQ(ctrl.GetSelectedFolderName(), tree.FindFolder("Inbox"));
  ctrl.DestroyWindow();
}

}  // namespace
}  // namespace dialogstest
