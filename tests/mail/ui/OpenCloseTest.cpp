// Opening and closing the mailbox: the folders made from mailfold.bin, what
// is written back at close, criteria.bin and the values kept in the profile.

#include <string>
#include <vector>

#include "mail/store/FolderName.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/StoreFiles.h"
#include "shell/Globals.h"
#include "tests/mail/ui/MailDocTest.h"

using maildoctest::MakeMsg;
using testsupport::ReadFileBytes;

namespace {

using OpenCloseTest = maildoctest::MailDocTest;

// One mailfold.bin to open: serverTags become its server nodes and folders its folder entries;
// shown is every box expected from the open, in order.
struct OpenCase {
  const char* name;
  std::vector<const char*> serverTags;
  std::vector<const char*> folders;
  std::vector<std::string> shown;
  const char* inbox;  // the name of the folder taken as the Inbox, or null
};

// Each missing standard folder gets its own box, in the order Inbox, SentMsg, Outbox, Trash; a
// lower-case "inbox" is taken as the Inbox, a name listed twice raises nothing, and a tree without
// server nodes still opens.
TEST_F(OpenCloseTest, OpenTellsWhichStandardFolderIsMissing) {
  const OpenCase cases[] = {
      {"every standard folder", {"DB"}, {"Inbox", "Outbox", "SentMsg", "Trash"}, {}, "Inbox"},
      {"no Trash", {"DB"}, {"Inbox", "Outbox", "SentMsg"}, {"Trash folder not found."}, "Inbox"},
      {"inbox in lower case", {"DB"}, {"inbox", "Outbox", "SentMsg", "Trash"}, {}, "inbox"},
      {"no standard folder",
       {"DB"},
       {"Work"},
       {"Inbox folder not found", "SentMsg folder not found.", "Outbox folder not found.",
        "Trash folder not found."},
       nullptr},
      // The user folders open; mail jobs are refused when asked for.
      {"no server node", {}, {"Inbox", "Outbox", "SentMsg", "Trash"}, {}, "Inbox"},
      {"a folder named twice", {"DB"}, {"Inbox", "Outbox", "SentMsg", "Trash", "Inbox"}, {}, "Inbox"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ServerNode> servers;
    for (const char* tag : c.serverTags) servers.push_back({tag});
    WriteTree(servers, c.folders);
    // The loop opens several documents; clearing first leaves only this open's boxes to compare.
    ClearShown();
    auto doc = Open();
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(c.shown, Shown());
    EXPECT_EQ(std::string("Mail - Test Box"), doc->GetTitle().str());
    if (c.inbox) {
      ASSERT_NE(nullptr, doc->GetInbox());
      EXPECT_EQ(std::string(c.inbox), doc->GetInbox()->GetName().str());
    } else {
      EXPECT_EQ(nullptr, doc->GetInbox());
    }
    // The POP server is null exactly when the tree has no server node.
    EXPECT_EQ(c.serverTags.empty(), doc->GetPopServer() == nullptr);
    // A sending folder is there in every case, even when no Outbox is listed.
    EXPECT_NE(nullptr, doc->GetSendingFolder());
    // The open document sets itself as the filter document and the server message sink.
    EXPECT_EQ(doc.get(), GetMailFilterDocument());
    EXPECT_EQ(doc.get(), GetServerMessageSink());
    EXPECT_EQ(std::string(g_MailboxDir + "readmail.tmp"), g_ReadMailPath.str());
  }
}

// With no server node, StartNewMail and both server deletions are refused, each with the same box,
// so three boxes; no job reaches the pane and the Inbox keeps its message.
TEST_F(OpenCloseTest, WithoutAServerNodeMailJobsAreRefused) {
  WriteTree({}, {"Inbox", "Outbox", "SentMsg", "Trash"});
  WriteFolder(FolderFile("Inbox"), {MakeMsg("a")});
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  maildoctest::CTestPane* pane = AttachPane(*doc);
  const std::string refusal =
      "This mailbox's folder list (mailfold.bin) names no mail server, so mail cannot be fetched from or "
      "deleted "
      "on the server.";
  EXPECT_EQ(NewMailStart::NoServer, doc->StartNewMail(pane, TRUE));
  CStringList ids;
  ids.AddTail("a");
  EXPECT_FALSE(doc->DeleteFromServer(ids, doc->GetInbox()));
  EXPECT_FALSE(doc->DeleteFromServerAndFolders(ids, doc->GetInbox()));
  EXPECT_EQ((std::vector<std::string>{refusal, refusal, refusal}), Shown());
  EXPECT_TRUE(pane->calls.empty());
  EXPECT_EQ(1, doc->GetInbox()->GetMessageCount()) << "the local copy stays";
}

// Close writes a changed folder only if the mailfold.bin on disk still names it, and writes the
// tree back with each folder's newMail mark: Inbox 1, Trash 0.
TEST_F(OpenCloseTest, CloseWritesModifiedFoldersStillInTheTreeWithTheirNewMailMarks) {
  WriteStandardTree({"Work"});
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  doc->GetInbox()->AddMessage(MakeMsg("in-1"));
  doc->FindFolder("Work")->AddMessage(MakeMsg("work-1"));
  doc->GetFolderTree()->FindFolder("Inbox")->newMail = 1;
  // The folder setup dialog removed Work meanwhile.
  WriteStandardTree();
  doc.reset();
  EXPECT_EQ((std::vector<std::string>{"in-1"}), IdsOnDisk(FolderFile("Inbox")));
  EXPECT_FALSE(StoreFileExists(FolderFile("Work").c_str())) << "a folder gone from the tree is not written";
  CMailFolderTree saved;
  MailStoreResult result;
  // Reads back the tree the close wrote, which no longer has Work.
  ASSERT_TRUE(saved.LoadIfExists((mailDir + "mailfold.bin").c_str(), result));
  EXPECT_EQ(nullptr, saved.FindFolder("Work"));
  ASSERT_NE(nullptr, saved.FindFolder("Inbox"));
  EXPECT_EQ(1, saved.FindFolder("Inbox")->newMail);
  EXPECT_EQ(0, saved.FindFolder("Trash")->newMail);
}

// With mailfold.bin deleted while open, close writes no folder and no new tree, so the added
// message never reaches disk.
TEST_F(OpenCloseTest, WithMailfoldGoneCloseWritesNothing) {
  WriteStandardTree();
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  doc->GetInbox()->AddMessage(MakeMsg("in-1"));
  std::remove((mailDir + "mailfold.bin").c_str());
  doc.reset();
  EXPECT_FALSE(StoreFileExists(FolderFile("Inbox").c_str()));
  EXPECT_FALSE(StoreFileExists((mailDir + "mailfold.bin").c_str()));
}

// A damaged mailfold.bin still opens with a server folder and a Trash; one box names the kept
// copy, which holds the bytes read; at close the mended list replaces it, so the next open says
// nothing and makes no further copy.
TEST_F(OpenCloseTest, ADamagedFolderListOpensMendedAndIsKept) {
  const std::string damaged("\x03\x00\x01", 3);
  ASSERT_TRUE(testsupport::WriteFileBytes(mailDir + "mailfold.bin", damaged));
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  // One box, naming where the damaged list is kept.
  const std::string told =
      "The mailbox's folder list is damaged. The folders it still names and those whose files were found are "
      "kept, and the damaged file is kept as " +
      mailDir + "mailfold.bin.bad.";
  EXPECT_EQ(std::vector<std::string>{told}, Shown());
  EXPECT_NE(nullptr, doc->GetPopServer());
  EXPECT_NE(nullptr, doc->GetTrash());
  EXPECT_EQ(damaged, ReadFileBytes(mailDir + "mailfold.bin.bad"));
  doc.reset();
  // The mended list replaced it: read again, nothing is said.
  ClearShown();
  ASSERT_NE(nullptr, Open());
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(StoreFileExists((mailDir + "mailfold.bin.bad1").c_str()));
}

// The fixture holds three filters; filter 1 fills Work, so Work must exist to keep it on. Indexes
// 3 and -1 lie outside 0..2 and give null, and saving writes the same bytes back.
TEST_F(OpenCloseTest, CriteriaRoundTrip) {
  const std::string fixture = ReadFileBytes(testsupport::FixturePath("mail/criteria.bin"));
  ASSERT_FALSE(fixture.empty());
  ASSERT_TRUE(testsupport::WriteFileBytes(mailDir + "criteria.bin", fixture));
  // The folder one of the filters fills: without it that filter is turned
  // off as the document opens.
  WriteStandardTree({"Work"});
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  ASSERT_EQ(3, doc->GetCriteriaCount());
  EXPECT_TRUE(doc->GetCriteriaAt(1)->IsEnabled());
  EXPECT_EQ(std::string("Spam"), doc->GetCriteriaAt(0)->GetName().str());
  EXPECT_EQ(nullptr, doc->GetCriteriaAt(3));
  EXPECT_EQ(nullptr, doc->GetCriteriaAt(-1));

  ASSERT_TRUE(doc->SaveCriteria((mailDir + "criteria.bin").c_str()));
  EXPECT_EQ(fixture, ReadFileBytes(mailDir + "criteria.bin"));

  // A file that cannot be written: the message, and the filters held stay.
  EXPECT_FALSE(doc->SaveCriteria((home + "no such dir/criteria.bin").c_str()));
  EXPECT_EQ((std::vector<std::string>{"Cannot write to mail folder."}), Shown());
  EXPECT_EQ(3, doc->GetCriteriaCount());

  // The filters are written only by SaveCriteria, not at close.
  doc->RemoveAllCriteria();
  doc.reset();
  EXPECT_EQ(fixture, ReadFileBytes(mailDir + "criteria.bin"));
}

// A filter whose folder is gone, or that would fill Outbox, is turned off as
// the document opens, and the user told which.
TEST_F(OpenCloseTest, FiltersIntoAMissingFolderAreTurnedOffAtOpen) {
  // Without Work, filter 1 is turned off and one box names the folder as "Work" ("Work").
  const std::string fixture = ReadFileBytes(testsupport::FixturePath("mail/criteria.bin"));
  ASSERT_TRUE(testsupport::WriteFileBytes(mailDir + "criteria.bin", fixture));
  WriteStandardTree();
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  ASSERT_EQ(3, doc->GetCriteriaCount());
  EXPECT_FALSE(doc->GetCriteriaAt(1)->IsEnabled()) << "its folder Work does not exist";
  ASSERT_EQ(1u, Shown().size());
  EXPECT_NE(std::string::npos, Shown()[0].find("\"Work\" (\"Work\")")) << Shown()[0];
  doc.reset();
  EXPECT_EQ(fixture, ReadFileBytes(mailDir + "criteria.bin"))
      << "nothing is written until the filters are saved";
}

// The baseline goes from the profile's Notifier section into g_nMsgRetrievedUndeleted at open and
// back at destruction, so the 7 set meanwhile is what is saved.
TEST_F(OpenCloseTest, TheRetrievedCountIsReadAtConstructionAndWrittenAtDestruction) {
  WriteStandardTree();
  SetIni("Notifier", "MsgRetrievedUndeleted", "4");
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  EXPECT_EQ(4, g_nMsgRetrievedUndeleted);
  g_nMsgRetrievedUndeleted = 7;
  doc.reset();
  EXPECT_EQ("7", Ini("Notifier", "MsgRetrievedUndeleted"));
}

}  // namespace
