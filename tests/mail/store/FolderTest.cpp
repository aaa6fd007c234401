// Mail folders: display order, moving and copying, deleting, saving.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "mail/store/MailWindows.h"
#include "mail/store/ServerRefs.h"
#include "mail/store/StoreFiles.h"
#include "tests/mail/store/StoreTest.h"

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Walks the folder the way a caller would. GetNextMsg returns the message at pos and advances pos,
// and it returns null once the end is reached. Each id is followed by a space, so every expected
// order string ends in a space, and an empty folder gives "".
std::string Order(CMailFolder& folder) {
  std::string out;
  int pos = folder.GetFirstMsgPos();
  while (CMailMsg* msg = folder.GetNextMsg(pos)) out += msg->id.str() + " ";
  return out;
}

// Builds a CStringList of ids in the order they are written, for the id-list arguments of
// MoveCopyMessages, SetDeletedFlags, MarkForServerDelete and DeleteMessages.
struct Ids : CStringList {
  Ids(std::initializer_list<const char*> ids) {
    for (const char* id : ids) AddTail(id);
  }
};

// Records what the mail document is told about messages still on the server.
class RecordingSink : public CServerMessageSink {
 public:
  // Each notification appends one line. The tests compare the whole vector, so both the count and
  // the order of notifications are checked.
  void OnServerMessageCopied(CMailMsg* msg, CMailFolder* dest) override {
    calls.push_back("copied " + msg->id.str() + " to " + dest->GetName().str());
  }
  void OnServerMessageMoved(CMailMsg* msg, CMailFolder* src, CMailFolder* dest) override {
    calls.push_back("moved " + msg->id.str() + " " + src->GetName().str() + ">" + dest->GetName().str());
  }
  void OnServerMessageDeleted(CMailMsg* msg, CMailFolder* folder) override {
    calls.push_back("deleted " + msg->id.str() + " from " + folder->GetName().str());
  }
  // One entry per notification, in the order received; stays empty when no message with a
  // serverRef is involved.
  std::vector<std::string> calls;
};

}  // namespace

// The years mix two and four digits and the subjects and senders mix case, so each column's
// comparison rule shows up in the result. The same folder is re-sorted each time SetSortColumn is
// called.
TEST_F(MailStoreTest, SortOrders) {
  CFolder folder("Test", "");
  folder.AddMessage(MakeMsg("m1", "beta", "bob", "12/31/99 23:00:00", "0000300"));
  folder.AddMessage(MakeMsg("m2", "Alpha", "Carol", "01/01/00 00:00:00", "0000010"));
  folder.AddMessage(MakeMsg("m3", "alpha", "alice", "06/15/49 12:00:00", "0002000"));
  folder.AddMessage(MakeMsg("m4", "gamma", "Bob", "06/15/1950 12:00:00", "0000010"));
  struct Case {
    int column;
    const char* order;
  } cases[] = {
      {2, "m3 m2 m1 m4 "},  // newest first; 49 is 2049, 00 is 2000, 1950 as written
      {0, "m3 m2 m1 m4 "},  // subjects without regard to case; equal ones newest-added first
      {1, "m4 m2 m3 m1 "},  // senders byte-wise, with case
      {3, "m4 m2 m1 m3 "}, {2, "m3 m2 m1 m4 "},
  };
  // The senders case traces as "Bob" (B) < "Carol" (C) < "alice" (a) < "bob" (b), because
  // upper-case letters sort before lower-case ones byte-wise.
  for (const Case& c : cases) {
    folder.SetSortColumn(c.column);
    EXPECT_EQ(c.order, Order(folder)) << "column " << c.column;
  }
  // Added one by one, a new message goes before an equal one.
  folder.AddMessage(MakeMsg("m5", "x", "x", "01/01/00 00:00:00"));
  // Column 2 is still selected from the last case. m5's date equals m2's, and m5 lands just before
  // m2.
  EXPECT_EQ("m3 m5 m2 m1 m4 ", Order(folder));
}

// The dates repeat (three on 03/01/98, two on 01/01/98), so the order among ties must come out the
// same whether messages arrive through AddMessage one at a time or are read back from the saved
// file.
TEST_F(MailStoreTest, LoadedOrderMatchesOneByOneInsertion) {
  CFolder built("Built", g_MailboxDir + "Built");
  const char* dates[] = {"03/01/98 00:00:00", "01/01/98 00:00:00", "03/01/98 00:00:00",
                         "02/01/98 00:00:00", "01/01/98 00:00:00", "03/01/98 00:00:00"};
  for (int i = 0; i < 6; ++i) {
    CString id;
    id.Format("id%d", i);
    built.AddMessage(MakeMsg(id, "", "", dates[i]));
  }
  ASSERT_TRUE(built.Save());
  // A second folder object on the same path reads the file that the first one wrote.
  CFolder loaded("Loaded", g_MailboxDir + "Built");
  EXPECT_EQ(Order(built), Order(loaded));
}

TEST_F(MailStoreTest, NextMessagePositions) {
  CFolder folder("Test", "");
  // -1 is the end position: an empty folder starts there.
  EXPECT_EQ(-1, folder.GetFirstMsgPos());
  folder.AddMessage(MakeMsg("only"));
  int pos = folder.GetFirstMsgPos();
  EXPECT_EQ(0, pos);
  EXPECT_NE(nullptr, folder.GetNextMsg(pos));
  // Taking the last message moves pos to -1.
  EXPECT_EQ(-1, pos);
  EXPECT_EQ(nullptr, folder.GetNextMsg(pos));
  // A position past the end yields null rather than a message.
  pos = 5;
  EXPECT_EQ(nullptr, folder.GetNextMsg(pos));
  // Neither a null pointer nor a message without an id is accepted.
  EXPECT_FALSE(folder.AddMessage(nullptr));
  CMailMsg noId;
  EXPECT_FALSE(folder.AddMessage(&noId));
}

// The message "dup" is already in dest, so copying it adds its recipients to dest's message
// instead of adding a second message. "missing" is in neither folder and does not make the call
// fail.
TEST_F(MailStoreTest, CopyIntoFolderHoldingTheIdAppendsRecipients) {
  RecordingSink sink;
  SetServerMessageSink(&sink);
  CFolder source("Inbox", "");
  CFolder dest("Saved", "");
  CMailMsg* a = MakeMsg("dup");
  a->toList.AddTail("to@example.com");
  a->ccList.AddTail("cc@example.com");
  a->serverRef = 1;
  source.AddMessage(a);
  CMailMsg* b = MakeMsg("dup");
  dest.AddMessage(b);
  source.AddMessage(MakeMsg("new"));

  Ids ids{"dup", "new", "missing"};
  EXPECT_TRUE(dest.MoveCopyMessages(&source, ids, 0));
  // The same copy a second time. b's lists grow again (0 + 1 + 1 = 2 each), so recipients are
  // appended without removing duplicates, and "new", now in both folders, is not added twice.
  EXPECT_TRUE(dest.MoveCopyMessages(&source, ids, 0));
  EXPECT_EQ(2, dest.GetMessageCount());
  EXPECT_EQ(2, source.GetMessageCount());
  EXPECT_EQ(b, dest.FindMessage("dup"));
  EXPECT_EQ(2, b->toList.GetCount());
  EXPECT_EQ(2, b->ccList.GetCount());
  // A copy is a separate object, not the source's message.
  EXPECT_NE(source.FindMessage("new"), dest.FindMessage("new"));
  // Only "dup" has a serverRef, so only it is reported, once per call. "new" produces nothing.
  EXPECT_EQ((std::vector<std::string>{"copied dup to Saved", "copied dup to Saved"}), sink.calls);
}

// With mode 1 the duplicate "dup" is dropped from the source rather than added. Its message file
// goes with it, but an attachment flagged keepFile leaves the user's file in place.
TEST_F(MailStoreTest, MoveIntoFolderHoldingTheIdDeletesTheSource) {
  RecordingSink sink;
  SetServerMessageSink(&sink);
  CFolder source("Inbox", "");
  CFolder dest("Trash", "");
  CMailMsg* a = MakeMsg("dup");
  ASSERT_TRUE(a->SetMsgFileName());
  WriteFileBytes(a->msgFile.str(), "text");
  a->bodySize = 5;
  a->serverRef = 1;
  CAttachm* kept = new CAttachm;
  kept->name = "mine.txt";
  kept->file = (home + "mine.txt").c_str();
  kept->keepFile = 1;
  WriteFileBytes(kept->file.str(), "user's own");
  a->SetAttachment(kept);
  // The file name is kept here so the test can check the file after the move without reading it
  // from a.
  CString msgFile = a->msgFile;
  source.AddMessage(a);
  CMailMsg* b = MakeMsg("dup");
  dest.AddMessage(b);
  CMailMsg* c = MakeMsg("moved");
  source.AddMessage(c);

  Ids ids{"dup", "moved"};
  // "moved" is not in dest, so c itself is handed over and keeps its identity (checked below).
  dest.MoveCopyMessages(&source, ids, 1);
  EXPECT_EQ(0, source.GetMessageCount());
  EXPECT_EQ(2, dest.GetMessageCount());
  EXPECT_EQ(b, dest.FindMessage("dup"));
  EXPECT_EQ(c, dest.FindMessage("moved"));
  EXPECT_FALSE(StoreFileExists(msgFile));
  EXPECT_TRUE(StoreFileExists((home + "mine.txt").c_str()));
  // For the duplicate, the sink hears of the move first and then of the deletion from the source.
  EXPECT_EQ((std::vector<std::string>{"moved dup Inbox>Trash", "deleted dup from Inbox"}), sink.calls);
}

// A CPopServer acts as the source folder. When the inbox already holds the id, MoveCopyMessage
// returns FALSE and sets serverRef to 1 on the existing message instead of adding a copy.
TEST_F(MailStoreTest, FilterCopyFromDatabaseMarksTheExistingRecord) {
  CPopServer db;
  db.SetName("DB");
  CFolder inbox("Inbox", "");
  CMailMsg* incoming = MakeMsg("m1");
  db.AddMessage(incoming);
  CMailMsg* existing = MakeMsg("m1");
  inbox.AddMessage(existing);
  EXPECT_FALSE(inbox.MoveCopyMessage(&db, incoming, 0));
  EXPECT_EQ(1, existing->serverRef);
  CMailMsg* other = MakeMsg("m2");
  db.AddMessage(other);
  // A new id is copied normally, and with mode 0 the database keeps its own message.
  EXPECT_TRUE(inbox.MoveCopyMessage(&db, other, 0));
  EXPECT_EQ(2, inbox.GetMessageCount());
  EXPECT_EQ(2, db.GetMessageCount());
}

// The inner scope ends the first folder's lifetime before the same file is read again.
TEST_F(MailStoreTest, PurgedMessagesDoNotComeBack) {
  {
    CFolder folder("Inbox", g_MailboxDir + "Inbox");
    for (const char* id : {"keep1", "gone1", "gone2", "keep2", "gone3"}) {
      CMailMsg* msg = MakeMsg(id);
      // Only the three ids starting with 'g' get message files. Every message gets an attachment
      // flagged removed.
      if (id[0] == 'g') {
        msg->SetMsgFileName();
        WriteFileBytes(msg->msgFile.str(), "x");
        msg->bodySize = 2;
      }
      CAttachm* att = new CAttachm;
      att->name = "dropped.txt";
      att->removed = 1;
      msg->SetAttachment(att);
      folder.AddMessage(msg);
    }
    Ids ids{"gone1", "gone2", "gone3"};
    EXPECT_TRUE(folder.SetDeletedFlags(ids, 1));
    // The second call changes no flag and returns FALSE.
    EXPECT_FALSE(folder.SetDeletedFlags(ids, 1));
    ASSERT_TRUE(folder.Save());
    // Saving purges the deleted messages (5 - 3 = 2) and also drops the removed attachments of the
    // messages that stay.
    EXPECT_EQ(2, folder.GetMessageCount());
    EXPECT_EQ(nullptr, folder.FindMessage("keep1")->FindAttachment("dropped.txt"));
  }
  CFolder reloaded("Inbox", g_MailboxDir + "Inbox");
  EXPECT_EQ(2, reloaded.GetMessageCount());
  EXPECT_EQ(nullptr, reloaded.FindMessage("gone1"));
  EXPECT_NE(nullptr, reloaded.FindMessage("keep2"));
  EXPECT_EQ(nullptr, reloaded.FindMessage("keep2")->FindAttachment("dropped.txt"));
  EXPECT_FALSE(StoreFileExists(g_MailboxDir + "msg/msg00001"));
}

TEST_F(MailStoreTest, MoveDeletedToTellsTheView) {
  // told holds the number of ids passed to SetNextCurrentMessage. refreshed stores keep + 1, so 0
  // means the refresh never happened and 1 means it happened with keep 0.
  class View : public CMessageListView {
   public:
    void SetNextCurrentMessage(CMailFolder*, CStringList& ids) override {
      told = static_cast<int>(ids.GetCount());
    }
    void RefreshMessageList(int keep) override { refreshed = keep + 1; }
    int told = 0;
    int refreshed = 0;
  } view;
  CFolder inbox("Inbox", "");
  CFolder trash("Trash", "");
  for (const char* id : {"a", "b", "c"}) inbox.AddMessage(MakeMsg(id));
  Ids ids{"a", "c"};
  inbox.SetDeletedFlags(ids, 1);
  inbox.MoveDeletedTo(&trash, &view);
  EXPECT_EQ(2, view.told);
  EXPECT_EQ(1, view.refreshed);
  EXPECT_EQ("b ", Order(inbox));
  EXPECT_EQ(2, trash.GetMessageCount());
  // A message moved into trash arrives with its deleted flag cleared.
  EXPECT_FALSE(trash.FindMessage("a")->deleted);
}

TEST_F(MailStoreTest, ServerDeleteMarks) {
  CPopServer db;
  db.AddMessage(MakeMsg("a"));
  db.AddMessage(MakeMsg("b"));
  Ids ids{"a"};
  db.MarkForServerDelete(ids);
  CStringList marked(10);
  // GetServerDeleteIds fills the list with the marked ids and returns TRUE only when there are
  // any.
  EXPECT_TRUE(db.GetServerDeleteIds(marked));
  EXPECT_EQ(1, marked.GetCount());
  // DeleteMarked removes the marked message "a" from the database.
  db.DeleteMarked();
  EXPECT_EQ(1, db.GetMessageCount());
  Ids other{"b"};
  db.MarkForServerDelete(other);
  // Clearing the marks leaves nothing to report, so the next call returns FALSE.
  db.ClearServerDeleteMarks();
  EXPECT_FALSE(db.GetServerDeleteIds(marked));
}

// For a path ending in ".bin", the save writes to the same path without the extension.
TEST_F(MailStoreTest, BinFolderNamesUseTheFileWithoutExtension) {
  CFolder folder("Inbox", g_MailboxDir + "inbox.bin");
  folder.AddMessage(MakeMsg("a"));
  ASSERT_TRUE(folder.Save());
  EXPECT_TRUE(StoreFileExists(g_MailboxDir + "inbox"));
  EXPECT_FALSE(StoreFileExists(g_MailboxDir + "inbox.bin"));
}

// The directory is missing, so the write fails. The result carries the status and string id, and
// nothing is shown, because the caller asked for the result. The purge waits for a write that
// succeeds, so "a" is still there and the count stays 2.
TEST_F(MailStoreTest, FailedWriteIsReportedAndPurgesNothing) {
  CFolder folder("Inbox", g_MailboxDir + "missing-dir/Inbox");
  folder.AddMessage(MakeMsg("a"));
  folder.AddMessage(MakeMsg("b"));
  Ids ids{"a"};
  folder.SetDeletedFlags(ids, 1);
  MailStoreResult result;
  EXPECT_FALSE(folder.Save(result));
  EXPECT_EQ(MailStoreStatus::CannotWrite, result.status);
  EXPECT_EQ(IDS_MAIL_CANNOT_WRITE_FOLDER, result.nStringId);
  EXPECT_TRUE(Shown().empty());
  EXPECT_NE(nullptr, folder.FindMessage("a"));
  EXPECT_EQ(2, folder.GetMessageCount());
}

// Collects what the store hands to its result teller. It is cleared before each use.
static std::vector<MailStoreResult> g_told;
static void RecordTold(const MailStoreResult& result) { g_told.push_back(result); }

// A save nobody asked for a result of (the network layer's, the filter
// engine's) goes up to the mail windows' teller once, as it fails; a folder
// that cannot be written keeps its messages and its file.
TEST_F(MailStoreTest, FolderWritesThatFailTellTheWindowsOnce) {
  // "Unread" is created as a directory holding a file, so that path exists but cannot be read as a
  // folder file.
  AfxCreateDirectory(g_MailboxDir + "Unread");
  WriteFileBytes(MailPath("Unread/keep"), "x");
  struct Case {
    const char* what;
    const char* file;
    std::function<BOOL(CFolder&)> step;
  } cases[] = {
      {"save to a missing directory", "missing-dir/Inbox", [](CFolder& f) { return f.Save(); }},
      {"write to a missing directory", "missing-dir/Inbox", [](CFolder& f) { return f.WriteFolderFile(); }},
      {"write over a file never read", "Unread", [](CFolder& f) { return f.WriteFolderFile(); }},
  };
  for (const Case& c : cases) {
    g_told.clear();
    // The teller is put back right after the step and before any ASSERT can end the test, so a
    // failure does not leave RecordTold installed.
    StoreResultTeller previous = SetStoreResultTeller(&RecordTold);
    CFolder folder("Inbox", g_MailboxDir + c.file);
    folder.AddMessage(MakeMsg("a"));
    EXPECT_FALSE(c.step(folder)) << c.what;
    SetStoreResultTeller(previous);
    // Each failing call reports exactly once.
    ASSERT_EQ(1u, g_told.size()) << c.what;
    EXPECT_EQ(MailStoreStatus::CannotWrite, g_told[0].status) << c.what;
    EXPECT_EQ(IDS_MAIL_CANNOT_WRITE_FOLDER, g_told[0].nStringId) << c.what;
    EXPECT_NE(nullptr, folder.FindMessage("a")) << c.what;
  }
  // The refused write leaves the directory's contents as they were.
  EXPECT_EQ("x", ReadFileBytes(MailPath("Unread/keep")));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(MailStoreTest, LoadThatDroppedRecordsKeepsTheFileAside) {
  // The first record has no X-QVMessage header and is dropped on load. Only the second is kept.
  std::string file =
      "From ###@###\r\nSubject: no id at all\r\n\r\n\r\n"
      "From ###@###\r\nX-QVMessage: 0,0,0,0,0,3,1,0,d,a,,0,good,&|f,&|s,&|\r\nX-QVDatabase: "
      "0,0,,\r\n\r\n\r\n";
  WriteFileBytes(MailPath("Inbox"), file);
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  EXPECT_EQ(1, folder.GetMessageCount());
  // What was read mends the file at the next save, after it is kept aside.
  EXPECT_TRUE(folder.IsModified());
  folder.AddMessage(MakeMsg("new"));
  ASSERT_TRUE(folder.Save());
  // Before mending, the save keeps an exact copy of the original bytes next to the folder file,
  // under ".bad".
  EXPECT_EQ(file, ReadFileBytes(MailPath("Inbox.bad")));
  CFolder reloaded("Inbox", g_MailboxDir + "Inbox");
  EXPECT_EQ(2, reloaded.GetMessageCount());
  EXPECT_TRUE(reloaded.IsModified());
}

// The wait cursor is the mail windows' (they install it): the store asks
// for it around a read.
TEST_F(MailStoreTest, ReadingAFolderFileShowsTheWaitCursorUntilItEnds) {
  // The second record is cut off mid-header, and only the first is loaded.
  WriteFileBytes(MailPath("Inbox"),
                 "From ###@###\r\nX-QVMessage: 0,0,0,0,0,3,1,0,d,a,,0,good,&|f,&|s,&|\r\n\r\n\r\n"
                 "From ###@###\r\nX-QVMessage: 0,0,0,0,0,3,1,0,d,a,,0,cut");
  // The string is static so the capture-less lambda passed as the hook can reach it.
  static std::string s_waits;
  s_waits.clear();
  StoreWaitHook previous = SetStoreWaitHook([](BOOL bBegin) { s_waits += bBegin ? "shown " : "gone "; });
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  EXPECT_EQ(1, folder.GetMessageCount());
  // One begin and one end call for the read.
  EXPECT_EQ("shown gone ", s_waits);
  // A folder without a file reads nothing and shows nothing.
  CFolder empty("Drafts", g_MailboxDir + "Drafts");
  EXPECT_EQ(0, empty.GetMessageCount());
  EXPECT_EQ("shown gone ", s_waits);
  SetStoreWaitHook(previous);
}

// A new folder whose file is not written yet is read once, as empty: adding
// messages does not look for the file again (a file that appears meanwhile
// is not read over what was added).
TEST_F(MailStoreTest, NewFolderWithoutItsFileIsReadOnce) {
  // The folder is not loaded until the first AddMessage, which reads the missing file as empty.
  CFolder folder("Fresh", g_MailboxDir + "Fresh");
  EXPECT_FALSE(folder.IsLoaded());
  folder.AddMessage(MakeMsg("m1", "", "", "01/01/98 00:00:00"));
  EXPECT_TRUE(folder.IsLoaded());
  // Written after the folder has loaded, this record ("stray") is never read into it.
  WriteFileBytes(MailPath("Fresh"), "From ###@###\r\nX-QVMessage: 0,0,0,0,0,3,1,0,d,a,,0,stray,&|f,&|s,&|\r\n\r\n");
  folder.AddMessage(MakeMsg("m2", "", "", "01/02/98 00:00:00"));
  // m2 (01/02/98) is newer than m1 and comes first. "stray" is absent.
  EXPECT_EQ("m2 m1 ", Order(folder));
  EXPECT_EQ(2, folder.GetMessageCount());
  // Written, the file holds what was added.
  EXPECT_TRUE(folder.Save());
  CFolder again("Fresh", g_MailboxDir + "Fresh");
  EXPECT_EQ("m2 m1 ", Order(again));
}

TEST_F(MailStoreTest, UnreadFolderFileIsNotOverwritten) {
  // Something that exists at the folder's path but cannot be read as a file.
  AfxCreateDirectory(g_MailboxDir + "Inbox");
  WriteFileBytes(MailPath("Inbox/keep"), "x");
  CFolder folder("Inbox", g_MailboxDir + "Inbox");
  // The folder reads nothing and stays unloaded, and that is what makes the later write refuse.
  EXPECT_EQ(0, folder.GetMessageCount());
  EXPECT_FALSE(folder.IsLoaded());
  folder.AddMessage(MakeMsg("b"));
  MailStoreResult result;
  EXPECT_FALSE(folder.WriteFolderFile(result));
  EXPECT_EQ(MailStoreStatus::CannotWrite, result.status);
  EXPECT_EQ(IDS_MAIL_CANNOT_WRITE_FOLDER, result.nStringId);
  EXPECT_TRUE(Shown().empty());
  // The directory standing at the folder path keeps its contents.
  EXPECT_EQ("x", ReadFileBytes(MailPath("Inbox/keep")));
}

TEST_F(MailStoreTest, AppendToSentOrOutbox) {
  CMailMsg* msg = MakeMsg("sent1");
  msg->SetBody("hello", 5);
  // Both names containing "SentMsg" are accepted, and both appends land in the SentMsg folder file
  // read below (two messages). "Inbox" is refused.
  EXPECT_TRUE(msg->AppendToSentOrOutbox("SentMsg"));
  EXPECT_TRUE(msg->AppendToSentOrOutbox("My SentMsg folder"));
  EXPECT_FALSE(msg->AppendToSentOrOutbox("Inbox"));
  // The caller still owns msg after appending, and deletes it here.
  delete msg;
  CFolder sent("SentMsg", g_MailboxDir + "SentMsg");
  int pos = sent.GetFirstMsgPos();
  int n = 0;
  while (CMailMsg* m = sent.GetNextMsg(pos)) {
    EXPECT_STREQ("hello", m->body.get());
    ++n;
  }
  EXPECT_EQ(2, n);
}

// The clone gets its own message file with the same bytes, and its own attachment file.
TEST_F(MailStoreTest, CloneHasFilesOfItsOwn) {
  CMailMsg* msg = MakeMsg("c1", "subject");
  ASSERT_TRUE(msg->SetMsgFileName());
  WriteFileBytes(msg->msgFile.str(), "the body");
  // bodySize is one more than the 8 bytes written, as in the long-file test below.
  msg->bodySize = 9;
  CAttachm* att = new CAttachm;
  att->name = "pic.gif";
  att->ownName = 1;
  att->CreateFile();
  WriteFileBytes(att->file.str(), "GIF89a");
  att->size = 6;
  msg->SetAttachment(att);
  msg->AddFolderRef("Inbox");
  std::unique_ptr<CMailMsg> copy(msg->Clone());
  ASSERT_TRUE(copy);
  EXPECT_NE(msg->msgFile, copy->msgFile);
  EXPECT_EQ("the body", ReadFileBytes(copy->msgFile.str()));
  CAttachm* copied = copy->FindAttachment("pic.gif");
  ASSERT_NE(nullptr, copied);
  // The copied attachment's file name gets a digit before the extension: pic.gif becomes pic0.gif.
  EXPECT_EQ(g_MailboxDir + "attachm/pic0.gif", copied->file);
  EXPECT_EQ("GIF89a", ReadFileBytes(copied->file.str()));
  // The folder reference added as "Inbox" is found when asked for as "INBOX".
  EXPECT_TRUE(copy->HasFolderRef("INBOX"));
  ASSERT_TRUE(copy->LoadBody());
  EXPECT_STREQ("the body", copy->body.get());
  delete msg;
}

// A message file of several megabytes, copied a piece at a time, is copied
// byte for byte, its last short piece included.
TEST_F(MailStoreTest, CloneCopiesALongMessageFileWhole) {
  CMailMsg* msg = MakeMsg("c4", "subject");
  ASSERT_TRUE(msg->SetMsgFileName());
  std::string body;
  // The loop stops at 5 << 19 + 7 = 2,621,447 bytes or more, so the body spans several pieces and
  // ends with a short one.
  for (int i = 0; body.size() < (5u << 19) + 7; ++i) body += "line " + std::to_string(i) + "\r\n";
  WriteFileBytes(msg->msgFile.str(), body);
  msg->bodySize = static_cast<LONG>(body.size() + 1);
  std::unique_ptr<CMailMsg> copy(msg->Clone());
  ASSERT_TRUE(copy);
  // Compared with == inside EXPECT_TRUE, so that a failure does not print two multi-megabyte
  // strings.
  EXPECT_TRUE(ReadFileBytes(copy->msgFile.str()) == body);
  delete msg;
}

// A message copy that cannot be made hands back why, in memory or on disk;
// the original keeps its file.
TEST_F(MailStoreTest, MessageCopyThatCannotBeMadeIsHandedBack) {
  // The body file lies outside the mailbox. Once the msg directory is removed, the copy has
  // nowhere to go.
  CMailMsg* msg = MakeMsg("c3", "subject");
  msg->msgFile = (home + "body-elsewhere").c_str();
  WriteFileBytes(home + "body-elsewhere", "the body");
  msg->bodySize = 9;
  // No message directory to copy the body into.
  std::filesystem::remove_all(home + "mail/msg");
  MailStoreResult result;
  EXPECT_EQ(nullptr, msg->Clone(result));
  EXPECT_EQ(MailStoreStatus::CannotWrite, result.status);
  EXPECT_EQ(IDS_MAIL_CANNOT_COPY_MESSAGE, result.nStringId);
  EXPECT_EQ("the body", ReadFileBytes(home + "body-elsewhere"));
  // Asked without a result (a folder copying messages), the windows are told.
  EXPECT_EQ(nullptr, msg->Clone());
  ASSERT_EQ(1u, Told().size());
  EXPECT_EQ(IDS_MAIL_CANNOT_COPY_MESSAGE, Told()[0].nStringId);
  EXPECT_TRUE(Shown().empty());
  delete msg;
}

// An attachment whose file is gone cannot be copied: the attachment says so,
// and a message copy is made without it after the windows were told.
TEST_F(MailStoreTest, AttachmentThatCannotBeCopiedIsHandedBack) {
  CAttachm* att = new CAttachm;
  att->name = "gone.gif";
  att->ownName = 1;
  // CreateFile gives the attachment a file name, but no bytes are written to that file.
  att->CreateFile();
  att->size = 6;
  MailStoreResult result;
  EXPECT_EQ(nullptr, att->Clone(result));
  EXPECT_EQ(MailStoreStatus::CannotWrite, result.status);
  EXPECT_EQ(IDS_MAIL_CANNOT_COPY_ATTACHMENT, result.nStringId);

  CMailMsg* msg = MakeMsg("c2", "subject");
  msg->SetAttachment(att);
  g_told.clear();
  StoreResultTeller previous = SetStoreResultTeller(&RecordTold);
  // The message clone still succeeds, without the attachment, and reports the attachment failure
  // once.
  std::unique_ptr<CMailMsg> copy(msg->Clone());
  SetStoreResultTeller(previous);
  ASSERT_TRUE(copy);
  EXPECT_EQ(nullptr, copy->FindAttachment("gone.gif"));
  ASSERT_EQ(1u, g_told.size());
  EXPECT_EQ(IDS_MAIL_CANNOT_COPY_ATTACHMENT, g_told[0].nStringId);
  EXPECT_TRUE(Shown().empty());
  delete msg;
}

TEST_F(MailStoreTest, ExportMessagesWritesSeparatorsBetweenMessages) {
  // Static so the capture-less lambda can return it as the chosen path.
  static std::string chosen;
  chosen = home + "export.txt";
  SetStoreSavePathHook([](const CSaveAsRequest& request, CString& path) -> BOOL {
    EXPECT_EQ("Save Messages As", request.title);
    path = chosen.c_str();
    return TRUE;
  });
  CFolder folder("Inbox", "");
  CObArray items;
  for (const char* id : {"e1", "e2", "e3"}) {
    CMailMsg* msg = MakeMsg(id);
    msg->SetBody(id, 2);
    folder.AddMessage(msg);
    items.Add(msg);
  }
  folder.ExportMessages(items, 1);
  // Each message is written as its Message-ID line, a blank line and its body. Three CR-LF pairs
  // separate one message from the next, and nothing follows the last body.
  EXPECT_EQ(
      "Message-ID: <e1>\r\n\r\ne1\r\n\r\n\r\nMessage-ID: <e2>\r\n\r\ne2\r\n\r\n\r\nMessage-ID: "
      "<e3>\r\n\r\ne3",
      ReadFileBytes(chosen));
}

// CServerRefKeeper is installed as the sink, and it keeps the database record's folder references
// in step with where its copies go.
TEST_F(MailStoreTest, DatabaseRecordFollowsItsCopies) {
  CPopServer db;
  db.SetName("DB");
  CFolder inbox("Inbox", "");
  CFolder saved("Saved", "");
  CServerRefKeeper keeper(&db);
  SetServerMessageSink(&keeper);
  CMailMsg* record = MakeMsg("m1");
  record->serverRef = 1;
  record->filtered = 1;
  record->filteredTo = "Inbox";
  record->AddFolderRef("Inbox");
  db.AddMessage(record);
  ASSERT_TRUE(inbox.MoveCopyMessage(&db, record, 0));

  Ids ids{"m1"};
  saved.MoveCopyMessages(&inbox, ids, 0);
  // Copying into Saved adds a reference to Saved.
  EXPECT_TRUE(record->HasFolderRef("Saved"));
  CFolder trash("Trash", "");
  // Moving to Trash swaps the Inbox reference for a Trash reference and clears filtered.
  trash.MoveCopyMessages(&inbox, ids, 1);
  EXPECT_EQ(0, record->filtered);
  EXPECT_FALSE(record->HasFolderRef("Inbox"));
  EXPECT_TRUE(record->HasFolderRef("Trash"));
  trash.DeleteMessages(ids);
  EXPECT_FALSE(record->HasFolderRef("Trash"));
  // After the delete, the reference to Saved is the only one left, at index 0.
  EXPECT_EQ("Saved", record->GetFolderRefName(0));

  // A copy whose record the database no longer holds loses its reference.
  CMailMsg* stray = MakeMsg("gone");
  stray->serverRef = 1;
  inbox.AddMessage(stray);
  Ids strayIds{"gone"};
  saved.MoveCopyMessages(&inbox, strayIds, 0);
  EXPECT_EQ(0, stray->serverRef);
}
