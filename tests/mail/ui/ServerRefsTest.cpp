// Messages left on the server: the records of the server folder list the
// folders holding copies, the copies carry server references, and copying,
// moving, deleting and deleting on the server keep both sides in step.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "mail/store/MailFolder.h"
#include "mail/store/MailMsg.h"
#include "tests/mail/ui/MailDocTest.h"

using maildoctest::CTestPane;
using maildoctest::MakeMsg;

namespace {

using ServerRefsTest = maildoctest::MailDocTest;

// A record of the server folder: its folders, the filtered flag and the
// mark for deletion on the server, e.g. "a[Inbox,Work]f!".
std::string Record(CMailMsg* msg) {
  // Builds the id, the folder names in brackets joined by commas, then "f" when filtered and "!"
  // when marked for deletion on the server.
  std::string text = msg->id.str() + "[";
  for (int i = 0; i < msg->GetFolderRefCount(); ++i) text += (i ? "," : "") + msg->GetFolderRefName(i).str();
  text += "]";
  if (msg->filtered) text += "f";
  if (msg->deleteOnServer) text += "!";
  return text;
}

// A folder's messages with their server references: "a* b".
std::string Copies(CMailFolder* folder) {
  std::vector<std::string> ids;
  int pos = folder->GetFirstMsgPos();
  while (CMailMsg* msg = folder->GetNextMsg(pos)) ids.push_back(msg->id.str() + (msg->serverRef ? "*" : ""));
  std::sort(ids.begin(), ids.end());
  std::string text;
  for (const std::string& id : ids) text += (text.empty() ? "" : " ") + id;
  return text;
}

// Joins "DB" and the sorted server-folder records with the Inbox and Work copies, e.g. "DB
// a[Inbox]f b[Inbox]f | Inbox a* b* c* | Work ".
std::string State(CGetMailDoc& doc) {
  std::vector<std::string> records;
  int pos = doc.GetPopServer()->GetFirstMsgPos();
  while (CMailMsg* msg = doc.GetPopServer()->GetNextMsg(pos)) records.push_back(Record(msg));
  std::sort(records.begin(), records.end());
  std::string text = "DB";
  for (const std::string& r : records) text += " " + r;
  return text + " | Inbox " + Copies(doc.GetInbox()) + " | Work " + Copies(doc.FindFolder("Work"));
}

// Every message made here has a server reference. With record set it is a server-folder record
// naming Inbox and filtered to Inbox; without, it is a folder copy.
CMailMsg* OnServer(const char* id, bool record) {
  CMailMsg* msg = MakeMsg(id);
  msg->serverRef = 1;
  if (record) {
    msg->AddFolderRef("Inbox");
    msg->filtered = 1;
    msg->filteredTo = "Inbox";
  }
  return msg;
}

// Appends and returns the same list, so a call can be passed straight as an argument.
CStringList& Ids(CStringList& list, std::initializer_list<const char*> ids) {
  for (const char* id : ids) list.AddTail(id);
  return list;
}

// state is the expected State text after the action, and paneCalls the expected calls the test
// pane logs, in order.
struct RefCase {
  const char* name;
  std::function<void(CGetMailDoc&, CTestPane&)> action;
  std::string state;
  std::vector<std::string> paneCalls;
};

// Every case starts from records for a and b in Inbox, and Inbox copies of a, b and c, all with
// references; c has no record. The last argument of MoveCopyMessages is 0 to copy and 1 to move.
TEST_F(ServerRefsTest, HooksAndDeletingOnTheServer) {
  auto inbox = [](CGetMailDoc& d) { return d.GetInbox(); };
  auto work = [](CGetMailDoc& d) { return d.FindFolder("Work"); };
  const RefCase cases[] = {
      {"copying to Work adds Work to the record",
       [&](CGetMailDoc& d, CTestPane&) {
         CStringList ids;
         work(d)->MoveCopyMessages(inbox(d), Ids(ids, {"a"}), 0);
       },
       "DB a[Inbox,Work]f b[Inbox]f | Inbox a* b* c* | Work a*",
       {}},
      {"moving to Work moves the reference, and the filter's Inbox copy is gone",
       [&](CGetMailDoc& d, CTestPane&) {
         CStringList ids;
         work(d)->MoveCopyMessages(inbox(d), Ids(ids, {"a"}), 1);
       },
       "DB a[Work] b[Inbox]f | Inbox b* c* | Work a*",
       {}},
      {"deleting the Inbox copy",
       [&](CGetMailDoc& d, CTestPane&) {
         inbox(d)->LoadIfNeeded();
         inbox(d)->DeleteMessage(inbox(d)->FindMessage("a"));
       },
       "DB a[] b[Inbox]f | Inbox b* c* | Work ",
       {}},
      {"copying a message whose record is gone drops its reference",
       [&](CGetMailDoc& d, CTestPane&) {
         CStringList ids;
         work(d)->MoveCopyMessages(inbox(d), Ids(ids, {"c"}), 0);
       },
       "DB a[Inbox]f b[Inbox]f | Inbox a* b* c | Work c",
       {}},
      {"delete from server, local copies kept (DeleteLocalToo 0)",
       [&](CGetMailDoc& d, CTestPane&) {
         CStringList ids;
         EXPECT_TRUE(d.DeleteFromServer(Ids(ids, {"a", "c"}), inbox(d)));
       },
       "DB a[Inbox]f! b[Inbox]f | Inbox a b* c | Work ",
       {"follow DB", "job 3 DB: a c"}},
      {"delete from server and folders (DeleteLocalToo 1); c's record is gone",
       [&](CGetMailDoc& d, CTestPane& pane) {
         CStringList ids;
         work(d)->MoveCopyMessages(inbox(d), Ids(ids, {"a"}), 0);
         ids.RemoveAll();
         EXPECT_TRUE(d.DeleteFromServerAndFolders(Ids(ids, {"a", "c"}), inbox(d)));
         (void)pane;
       },
       "DB a[]! b[Inbox]f | Inbox b* | Work ",
       {"next in Inbox: a", "next in Work: a", "next in Inbox: c", "follow DB", "refresh 0",
        "job 3 DB: a c"}},
      {"a delete job that cannot start leaves no record marked",
       [&](CGetMailDoc& d, CTestPane& pane) {
         // The pane refuses to start the job, so DeleteFromServer returns false and no record gets
         // the "!" mark.
         pane.startResult = FALSE;
         CStringList ids;
         EXPECT_FALSE(d.DeleteFromServer(Ids(ids, {"a"}), inbox(d)));
       },
       "DB a[Inbox]f b[Inbox]f | Inbox a b* c* | Work ",
       {"follow DB", "job 3 DB: a"}},
  };
  // Files are rewritten and the document reopened per case, so no case sees another's changes.
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStandardTree({"Work"});
    WriteFolder(DatabaseFile(), {OnServer("a", true), OnServer("b", true)});
    WriteFolder(FolderFile("Inbox"), {OnServer("a", false), OnServer("b", false), OnServer("c", false)});
    WriteFolder(FolderFile("Work"), {});
    auto doc = Open();
    ASSERT_NE(nullptr, doc);
    CTestPane* pane = AttachPane(*doc);
    c.action(*doc, *pane);
    EXPECT_EQ(c.state, State(*doc));
    EXPECT_EQ(c.paneCalls, pane->calls);
    // What close writes reads back the same; the marks for deletion on the
    // server are kept in memory only.
    std::string before = State(*doc);
    // Marks for deletion on the server are not written, so they are dropped from the state
    // expected after reopening.
    before.erase(std::remove(before.begin(), before.end(), '!'), before.end());
    // Resetting the document closes it, which writes the server folder and the folders.
    doc.reset();
    auto again = Open();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(before, State(*again));
  }
}

// With NewDBFileUsed set, opening rebuilds the records from the folder copies. a keeps Inbox and b
// gets Trash, and z, copied only in SentMsg, loses its record. The flag is then reset to "0".
TEST_F(ServerRefsTest, AnAccountChangeRebuildsTheReferencesAndDropsRecordsWithoutCopies) {
  WriteStandardTree({"Work"});
  // The new account's database: a has a copy in Inbox, b in Trash and in
  // SentMsg (which never counts), z only in SentMsg.
  WriteFolder(DatabaseFile(), {OnServer("a", true), OnServer("b", false), OnServer("z", false)});
  WriteFolder(FolderFile("Inbox"), {MakeMsg("a")});
  WriteFolder(FolderFile("Trash"), {MakeMsg("b")});
  WriteFolder(FolderFile("SentMsg"), {MakeMsg("b"), MakeMsg("z")});
  SetIni("TestBox", "NewDBFileUsed", "1");

  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  EXPECT_EQ("DB a[Inbox] b[Trash] | Inbox a* | Work ", State(*doc));
  EXPECT_EQ("b z", Copies(doc->GetSentMsg()));
  EXPECT_EQ("b*", Copies(doc->GetTrash()));
  EXPECT_EQ("0", Ini("TestBox", "NewDBFileUsed"));
  doc.reset();
  // Only the records for a and b remain in the database file.
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), IdsOnDisk(DatabaseFile()));

  // The account changes again while the window is open: at close no copy
  // keeps its reference to the old account's records.
  doc = Open();
  ASSERT_NE(nullptr, doc);
  EXPECT_EQ("DB a[Inbox] b[Trash] | Inbox a* | Work ", State(*doc)) << "no rebuild without a change";
  // Set while open, the flag makes close drop the references from the copies. The profile flag is
  // cleared before the next open so that open does no rebuild.
  doc->SetNewDBFileUsed(1);
  doc.reset();
  SetIni("TestBox", "NewDBFileUsed", "0");
  doc = Open();
  ASSERT_NE(nullptr, doc);
  EXPECT_EQ("a", Copies(doc->GetInbox()));
  EXPECT_EQ("b", Copies(doc->GetTrash()));
}

// GetServerMessageIds replaces the list's contents, dropping "stale", with the ids of the
// server-folder records.
TEST_F(ServerRefsTest, ServerMessageIdsFollowTheServerFolder) {
  WriteStandardTree();
  WriteFolder(DatabaseFile(), {OnServer("b", true), OnServer("a", true)});
  auto doc = Open();
  ASSERT_NE(nullptr, doc);
  CStringList ids;
  ids.AddTail("stale");
  doc->GetServerMessageIds(ids);
  std::vector<std::string> got;
  for (POSITION pos = ids.GetHeadPosition(); pos;) got.push_back(ids.GetNext(pos).str());
  std::sort(got.begin(), got.end());
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), got);
}

}  // namespace
