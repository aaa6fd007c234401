// The filter engine: which folder each new message goes to, what a pass
// changes in the folders, and the deletion job for blocked messages.

#include <memory>
#include <string>
#include <vector>

#include "mail/store/Criteria.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFilter.h"
#include "mail/store/MailFolder.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailStrings.h"
#include "mail/store/StoreFiles.h"
#include "tests/mail/store/StoreTest.h"

using testsupport::WriteFileBytes;

namespace {

struct Cond {
  const char* value;
  int field;
  int op;
};

enum { SUBJECT, SENDER, BODY, DATE, TO, CC };
enum { HAS, HASNT };
enum { OR, AND };
enum { MOVE, BLOCK };

struct Rule {
  const char* folder;  // nullptr: block
  int combination;
  std::vector<Cond> conds;
  int enabled = 1;
  int action = -1;  // -1: from folder
};

CCriteria* MakeCriteria(const Rule& rule) {
  CCriteria* c = new CCriteria;
  c->SetName("rule");
  c->SetFolder(rule.folder ? rule.folder : "");
  c->SetEnabled(rule.enabled);
  c->SetCombination(rule.combination);
  c->SetAction(rule.action >= 0 ? rule.action : rule.folder ? MOVE : BLOCK);
  c->SetItemCount(static_cast<int>(rule.conds.size()));
  for (size_t i = 0; i < rule.conds.size(); ++i) {
    CCriteriaItem* item = c->GetItemAt(static_cast<int>(i));
    item->SetValue(rule.conds[i].value);
    item->SetField(rule.conds[i].field);
    item->SetOperator(rule.conds[i].op);
  }
  return c;
}

// The folder pane: records what the engine asks of it.
class FakePane : public CMailFolderPane {
 public:
  CMailFolder* GetSelectedFolder() override { return selected; }
  void FillAndSelect(const char* name) override { calls.push_back(std::string("fill ") + name); }
  void SetPopFolder(CPopServer* folder) override { calls.push_back("follow " + folder->GetName().str()); }
  BOOL StartPopSession(CPopServer* folder, int job, CStringList* ids) override {
    std::string call = "job " + std::to_string(job) + " " + folder->GetName().str() + ":";
    for (POSITION pos = ids->GetHeadPosition(); pos;) call += " " + ids->GetNext(pos).str();
    calls.push_back(call);
    if (closesWhileStarting) closed = TRUE;
    return closed ? FALSE : startResult;
  }
  BOOL IsClosed() const override { return closed; }

  CMailFolder* selected = nullptr;
  BOOL startResult = TRUE;
  // The window closes while the job's connect waits for the login.
  bool closesWhileStarting = false;
  BOOL closed = FALSE;
  std::vector<std::string> calls;
};

// The mail document: its filters, folders, folder tree and pane.
class FakeDoc : public CMailFilterDocument {
 public:
  int GetCriteriaCount() override { return criteria.GetCriteriaCount(); }
  CCriteria* GetCriteriaAt(int i) override { return criteria.GetCriteriaAt(i); }
  void RemoveAllCriteria() override { criteria.RemoveAllCriteria(); }
  void AddCriteria(CCriteria* pCriteria) override { criteria.AddCriteria(pCriteria); }
  BOOL SaveCriteria(const char* path) override {
    MailStoreResult result;
    return criteria.SaveCriteria(path, result);
  }
  CMailFolder* FindFolder(const char* name) override {
    for (auto& f : folders)
      if (f->GetName().CompareNoCase(name) == 0) return f.get();
    return nullptr;
  }
  void GetFolders(std::vector<CMailFolder*>& out) override {
    for (auto& f : folders) out.push_back(f.get());
  }
  CMailFolderTree* GetFolderTree() override { return &tree; }
  void SetStatusText(const char* text, int flag) override {
    if (status.empty() || status.back() != text) status.push_back(text);
    EXPECT_EQ(0, flag);
  }
  CMailFolderPane* GetFolderPane() override { return hasPane ? &pane : nullptr; }

  CCriteriaList criteria;
  std::vector<std::unique_ptr<CMailFolder>> folders;
  CMailFolderTree tree;
  FakePane pane;
  bool hasPane = true;
  std::vector<std::string> status;
};

class MailFilterTest : public MailStoreTest {
 protected:
  void SetUp() override {
    MailStoreTest::SetUp();
    CPopServerName node("user", "", "pop.example.net", 110, "DB", g_MailboxDir + "DB0001");
    auto db = std::make_unique<CPopServer>(node);
    inbox = db.get();
    doc.folders.push_back(std::move(db));
    MailStoreResult result;
    for (const char* name : {"Inbox", "Work", "Lists", "Trash"}) {
      doc.folders.push_back(std::make_unique<CFolder>(name, g_MailboxDir + name));
      doc.tree.AddFolder(name, g_MailboxDir + name, result);
    }
    doc.pane.selected = Folder("Inbox");
    SetMailFilterDocument(&doc);
  }
  void TearDown() override {
    SetMailFilterDocument(nullptr);
    MailStoreTest::TearDown();
  }

  CMailFolder* Folder(const char* name) { return doc.FindFolder(name); }

  void SetRules(const std::vector<Rule>& rules) {
    doc.criteria.RemoveAllCriteria();
    for (const Rule& rule : rules) doc.criteria.AddCriteria(MakeCriteria(rule));
  }

  // A new message in the server's inbox database.
  CMailMsg* AddNew(const char* id, const char* subject, const char* from, const char* date,
                   std::vector<const char*> to, std::vector<const char*> cc, const std::string& body) {
    CMailMsg* msg = MakeMsg(id, subject, from, date);
    for (const char* a : to) msg->toList.AddTail(a);
    for (const char* a : cc) msg->ccList.AddTail(a);
    if (!body.empty()) msg->SetBody(body.data(), static_cast<int>(body.size()));
    msg->serverRef = 1;
    EXPECT_TRUE(inbox->AddMessage(msg));
    return msg;
  }

  // The ids a folder holds, in its order.
  std::string Ids(const char* name) {
    CMailFolder* folder = Folder(name);
    std::string out;
    int pos = folder->GetFirstMsgPos();
    while (CMailMsg* msg = folder->GetNextMsg(pos)) out += (out.empty() ? "" : " ") + msg->id.str();
    return out;
  }

  int NewMailMark(const char* name) { return doc.tree.FindFolder(name)->newMail; }

  FakeDoc doc;
  CPopServer* inbox = nullptr;
};

}  // namespace

// Each rule set against three messages: the folder each goes to ("" is
// blocked).
TEST_F(MailFilterTest, RulesTimesMessages) {
  CMailMsg* m1 = AddNew("m1", "Weekly REPORT", "Ann <ann@work.example>", "03/14/98 09:00:00",
                        {"team@work.example"}, {}, "Figures attached.");
  CMailMsg* m2 = AddNew("m2", "You won the lottery", "promo@spam.example", "12/01/97 23:59:00",
                        {"me@home.example"}, {"list@lists.example"}, "Claim your PRIZE now");
  CMailMsg* m3 = AddNew("m3", "", "bob@home.example", "03/02/99 10:00:00", {}, {}, "");
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    std::vector<std::string> expected;
  } cases[] = {
      {"no filters", {}, {"Inbox", "Inbox", "Inbox"}},
      {"subject, capitals in the value",
       {{"Work", AND, {{"REPORT", SUBJECT, HAS}}}},
       {"Work", "Inbox", "Inbox"}},
      {"subject doesn't contain", {{"Work", AND, {{"report", SUBJECT, HASNT}}}}, {"Inbox", "Work", "Work"}},
      {"disabled", {{"Work", AND, {{"report", SUBJECT, HAS}}, 0}}, {"Inbox", "Inbox", "Inbox"}},
      {"first match wins",
       {{"Lists", AND, {{"example", SENDER, HAS}}}, {"Work", AND, {{"ann", SENDER, HAS}}}},
       {"Lists", "Lists", "Lists"}},
      {"and", {{"Work", AND, {{"work", TO, HAS}, {"FIGURES", BODY, HAS}}}}, {"Work", "Inbox", "Inbox"}},
      {"and, second value empty",
       {{"Lists", AND, {{"lottery", SUBJECT, HAS}, {"", BODY, HAS}}}},
       {"Inbox", "Lists", "Inbox"}},
      {"or", {{"Lists", OR, {{"lists", CC, HAS}, {"bob", SENDER, HAS}}}}, {"Inbox", "Lists", "Lists"}},
      {"block", {{nullptr, AND, {{"prize", BODY, HAS}}}}, {"Inbox", "", "Inbox"}},
      {"body doesn't contain, no body",
       {{"Work", AND, {{"figures", BODY, HASNT}}}},
       {"Inbox", "Work", "Work"}},
      {"block, every value empty",
       {{nullptr, AND, {{"", SUBJECT, HAS}, {"", BODY, HASNT}}}},
       {"Inbox", "Inbox", "Inbox"}},
      {"block, or, every value empty", {{nullptr, OR, {{"", SUBJECT, HASNT}}}}, {"Inbox", "Inbox", "Inbox"}},
      {"block, no conditions", {{nullptr, AND, {}}}, {"Inbox", "Inbox", "Inbox"}},
      {"block, unknown field", {{nullptr, OR, {{"x", 9, HAS}}}}, {"Inbox", "Inbox", "Inbox"}},
      {"block, unknown operator", {{nullptr, OR, {{"x", SUBJECT, 2}}}}, {"Inbox", "Inbox", "Inbox"}},
      {"move with empty folder",
       {{"", AND, {{"report", SUBJECT, HAS}}, 1, MOVE}},
       {"Inbox", "Inbox", "Inbox"}},
      {"month of any year", {{"Work", AND, {{"03/**", DATE, HAS}}}}, {"Work", "Inbox", "Work"}},
      {"month, leading blanks", {{"Work", AND, {{"  03/**", DATE, HAS}}}}, {"Work", "Inbox", "Work"}},
      {"one-digit month", {{"Work", AND, {{"3/**", DATE, HAS}}}}, {"Inbox", "Inbox", "Inbox"}},
      {"year", {{"Work", AND, {{"/98", DATE, HAS}}}}, {"Work", "Inbox", "Inbox"}},
      {"day", {{"Work", AND, {{"12/01/97", DATE, HAS}}}}, {"Inbox", "Work", "Inbox"}},
      {"empty To list", {{"Work", AND, {{"@", TO, HAS}}}}, {"Work", "Work", "Inbox"}},
  };
  CMailMsg* msgs[] = {m1, m2, m3};
  for (const Case& c : cases) {
    SetRules(c.rules);
    CMailFilter filter(inbox);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(c.expected[i], filter.FindTargetFolder(msgs[i]).str()) << c.what << ", message m" << i + 1;
  }
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(Told().empty());
}

TEST_F(MailFilterTest, FaultyActionGoesToInboxAfterOneBox) {
  CMailMsg* msg = AddNew("m1", "hello", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  Rule faulty{"Work", OR, {{"hello", SUBJECT, HAS}}, 1, 2};
  SetRules({faulty, {"Lists", OR, {{"hello", SUBJECT, HAS}}}});
  CMailFilter filter(inbox);
  EXPECT_EQ("Inbox", filter.FindTargetFolder(msg));
  ASSERT_EQ(1u, Told().size());
  EXPECT_EQ(MailStoreStatus::BadFilter, Told()[0].status);
  EXPECT_EQ(IDS_MAIL_FILTER_ERROR, Told()[0].nStringId);
  EXPECT_TRUE(Shown().empty());
}

// A pass: new messages go to their folders, blocked ones to one deletion
// job; folders that changed are saved; the tree shows the new-mail marks.
TEST_F(MailFilterTest, RunDistributesBlocksOnceAndSaves) {
  AddNew("m1", "Weekly report", "ann@work.example", "03/14/98 09:00:00", {}, {}, "x");
  AddNew("m2", "Lottery", "promo@spam.example", "03/14/98 09:00:01", {}, {}, "win a PRIZE");
  AddNew("m3", "hi", "bob@home.example", "03/14/98 09:00:02", {}, {}, "x");
  AddNew("m4", "Casino", "promo@spam.example", "03/14/98 09:00:03", {}, {}, "prize inside");
  SetRules({{"Work", AND, {{"report", SUBJECT, HAS}}}, {nullptr, AND, {{"prize", BODY, HAS}}}});

  CMailFilter filter(inbox);
  EXPECT_EQ(1, filter.Run());

  EXPECT_EQ("m1", Ids("Work"));
  EXPECT_EQ("m3", Ids("Inbox"));
  EXPECT_EQ("", Ids("Lists"));
  // The database keeps every record; the distributed ones are marked.
  CMailMsg* m1 = inbox->FindMessage("m1");
  EXPECT_EQ(1, m1->filtered);
  EXPECT_EQ("Work", m1->filteredTo);
  EXPECT_EQ(1, m1->GetFolderRefCount());
  EXPECT_EQ("Work", m1->GetFolderRefName(0));
  for (const char* id : {"m2", "m4"}) {
    CMailMsg* blocked = inbox->FindMessage(id);
    EXPECT_EQ(0, blocked->filtered) << id;
    EXPECT_EQ(1, blocked->deleteOnServer) << id;
    EXPECT_EQ(0, blocked->GetFolderRefCount()) << id;
  }
  // One job for both, then the tree is rebuilt keeping Inbox selected.
  std::vector<std::string> expected = {"follow DB", "job 3 DB: m4 m2", "fill Inbox"};
  EXPECT_EQ(expected, doc.pane.calls);
  EXPECT_EQ(1, NewMailMark("Work"));
  EXPECT_EQ(0, NewMailMark("Inbox"));  // the selected folder gets no mark
  EXPECT_EQ(std::vector<std::string>{"Filtering messages..."}, doc.status);

  // Saved: a fresh folder reads the copies back, and the database its marks.
  CFolder work("Work", g_MailboxDir + "Work");
  EXPECT_EQ(1, work.GetMessageCount());
  CPopServer db(CPopServerName("user", "", "pop.example.net", 110, "DB", g_MailboxDir + "DB0001"));
  ASSERT_EQ(4, db.GetMessageCount());
  EXPECT_EQ("Work", db.FindMessage("m1")->filteredTo);

  // A second pass before that job ended copies nothing again; the messages
  // still blocked go to the next job.
  doc.pane.calls.clear();
  CMailFilter again(inbox);
  again.Run();
  EXPECT_EQ(std::vector<std::string>({"follow DB", "job 3 DB: m4 m2"}), doc.pane.calls);
  EXPECT_EQ("m1", Ids("Work"));
  EXPECT_EQ("m3", Ids("Inbox"));
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(Told().empty());
}

// Without filters only new messages go to Inbox: mail the user deleted or
// moved away does not come back at the next fetch.
TEST_F(MailFilterTest, NoFiltersDistributesOnlyNewMessages) {
  CMailMsg* deleted = AddNew("old1", "deleted by the user", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  deleted->filtered = 1;
  deleted->filteredTo = "Inbox";
  // Moved from Inbox to Trash: the move cleared the filtered flag.
  CMailMsg* moved = AddNew("old2", "moved to Trash", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  moved->filteredTo = "Inbox";
  moved->AddFolderRef("Trash");
  AddNew("new1", "new", "a@b", "01/02/98 00:00:00", {}, {}, "x");
  AddNew("new2", "new", "a@b", "01/03/98 00:00:00", {}, {}, "x");
  // A new message that Inbox holds already is not copied again.
  Folder("Inbox")->AddMessage(MakeMsg("new2", "new", "a@b", "01/03/98 00:00:00"));

  CMailFilter filter(inbox);
  filter.Run();
  EXPECT_EQ("new2 new1", Ids("Inbox"));
  EXPECT_EQ(1, inbox->FindMessage("new2")->filtered);
  EXPECT_EQ("Inbox", inbox->FindMessage("new2")->filteredTo);
  EXPECT_EQ(0, inbox->FindMessage("old2")->filtered);
  // Inbox is the selected folder: no mark and no rebuilt tree.
  EXPECT_EQ(0, NewMailMark("Inbox"));
  EXPECT_TRUE(doc.pane.calls.empty());

  // Another folder selected: Inbox gets its mark and the tree is rebuilt.
  doc.pane.selected = Folder("Work");
  AddNew("new3", "new", "a@b", "01/04/98 00:00:00", {}, {}, "x");
  CMailFilter next(inbox);
  next.Run();
  EXPECT_EQ("new3 new2 new1", Ids("Inbox"));
  EXPECT_EQ(1, NewMailMark("Inbox"));
  EXPECT_EQ(std::vector<std::string>{"fill Work"}, doc.pane.calls);
}

// A 100 KB body with the word at its very end: found, so "doesn't
// contain" does not hold and the blocking filter leaves the message alone.
TEST_F(MailFilterTest, WholeBodyOfALongMessageIsSearched) {
  std::string body(100 * 1024, 'a');
  body.replace(body.size() - 11, 11, "Unsubscribe");
  CString file = GetMsgDir() + "msg00001";
  ASSERT_TRUE(WriteFileBytes(file.str(), body));
  CMailMsg* msg = AddNew("long", "newsletter", "news@list.example", "01/01/98 00:00:00", {}, {}, "");
  msg->msgFile = file;
  msg->bodySize = static_cast<LONG>(body.size() + 1);
  SetRules({{nullptr, AND, {{"unsubscribe", BODY, HASNT}}}});

  CMailFilter filter(inbox);
  EXPECT_EQ(1, filter.MatchBody(msg, "UNSUBSCRIBE"));
  EXPECT_EQ(0, filter.MatchBody(msg, "unsubscribed"));
  EXPECT_EQ(nullptr, msg->body.get());  // released again after the search
  filter.Run();
  EXPECT_EQ("long", Ids("Inbox"));
  EXPECT_TRUE(doc.pane.calls.empty());
  EXPECT_EQ(0, inbox->FindMessage("long")->deleteOnServer);
}

// A filter whose folder was deleted sends its messages to Inbox and says so
// once at the end of the pass.
TEST_F(MailFilterTest, MissingTargetFolderFallsBackToInbox) {
  AddNew("m1", "project", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  AddNew("m2", "project", "a@b", "01/02/98 00:00:00", {}, {}, "x");
  SetRules({{"Projects", AND, {{"project", SUBJECT, HAS}}}});
  CMailFilter filter(inbox);
  MailStoreResult result;
  filter.Run(result);
  EXPECT_EQ("m2 m1", Ids("Inbox"));
  EXPECT_EQ("Inbox", inbox->FindMessage("m1")->filteredTo);
  EXPECT_EQ(IDS_MAIL_FILTER_FOLDER_MISSING, result.nStringId);
  EXPECT_EQ("\"Projects\"", result.strArg);
  EXPECT_TRUE(Told().empty());
  EXPECT_TRUE(Shown().empty());

  // Without an Inbox either, the message stays new for a later pass.
  doc.folders.erase(doc.folders.begin() + 1);
  ASSERT_EQ(nullptr, Folder("Inbox"));
  AddNew("m3", "project", "a@b", "01/03/98 00:00:00", {}, {}, "x");
  CMailFilter later(inbox);
  later.Run();
  EXPECT_EQ(0, inbox->FindMessage("m3")->filtered);
  EXPECT_TRUE(inbox->FindMessage("m3")->filteredTo.IsEmpty());
}

// A crafted or stale criteria.bin: a filter into Outbox (Send All would mail
// what it collects) or into a folder that does not exist is turned off when
// the filters are loaded, and one box names each with its folder; filters
// that block, are off already, or fill a user folder stay as they are. Should
// such a filter reach a pass all the same, its messages go to Inbox.
TEST_F(MailFilterTest, FiltersIntoOutboxOrAMissingFolderAreTurnedOff) {
  doc.folders.push_back(std::make_unique<CFolder>("Outbox", g_MailboxDir + "Outbox"));
  struct Case {
    const char* name;
    const char* folder;
    int action;
    int enabled;
    int after;
  } cases[] = {
      {"To outbox", "Outbox", MOVE, 1, 0}, {"To OUTBOX", "OUTBOX", MOVE, 1, 0},
      {"To gone", "Gone", MOVE, 1, 0},     {"To nothing", "", MOVE, 1, 0},
      {"To database", "DB", MOVE, 1, 0},   {"To work", "work", MOVE, 1, 1},
      {"Blocking", "Outbox", BLOCK, 1, 1}, {"Already off", "Outbox", MOVE, 0, 0},
  };
  doc.criteria.RemoveAllCriteria();
  for (const Case& c : cases) {
    CCriteria* criteria = MakeCriteria({c.folder, AND, {{"x", SUBJECT, HAS}}, c.enabled, c.action});
    criteria->SetName(c.name);
    doc.criteria.AddCriteria(criteria);
  }
  MailStoreResult result;
  EXPECT_EQ(5, TurnOffUnusableFilters(doc, result));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    EXPECT_EQ(cases[i].after, doc.criteria.GetCriteriaAt(i)->IsEnabled()) << cases[i].name;
  EXPECT_EQ(MailStoreStatus::BadFilter, result.status);
  EXPECT_EQ(IDS_MAIL_FILTER_TURNED_OFF, result.nStringId);
  const std::string names = result.strArg.str();
  for (const char* named : {"\"To outbox\" (\"Outbox\")", "\"To OUTBOX\" (\"OUTBOX\")",
                            "\"To gone\" (\"Gone\")", "\"To nothing\" (\"\")", "\"To database\" (\"DB\")"})
    EXPECT_NE(std::string::npos, names.find(named)) << named << " in " << names;
  for (const char* unnamed : {"To work", "Blocking", "Already off"})
    EXPECT_EQ(std::string::npos, names.find(unnamed)) << unnamed;
  EXPECT_TRUE(Shown().empty());
  MailStoreResult again;
  EXPECT_EQ(0, TurnOffUnusableFilters(doc, again)) << "nothing more to turn off";
  EXPECT_TRUE(again.Ok());

  // A pass with such a filter on: Inbox, never Outbox.
  SetRules({{"Outbox", AND, {{"x", SUBJECT, HAS}}}});
  AddNew("m1", "x", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  CMailFilter filter(inbox);
  filter.Run();
  EXPECT_EQ("m1", Ids("Inbox"));
  EXPECT_EQ("", Ids("Outbox"));
}

// The engine tests every condition of a stored filter, not only the five
// the dialog shows.
TEST_F(MailFilterTest, AConditionAfterTheFifthCounts) {
  AddNew("m1", "hello", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  AddNew("m2", "hello again", "a@b", "01/02/98 00:00:00", {}, {}, "x");
  std::vector<Cond> conds(6, Cond{"hello", SUBJECT, HAS});
  conds.push_back({"again", SUBJECT, HAS});
  SetRules({{"Work", AND, conds}});
  CMailFilter filter(inbox);
  filter.Run();
  EXPECT_EQ("m2", Ids("Work"));
  EXPECT_EQ("m1", Ids("Inbox"));
}

// A server inbox is never a target, even when a filter names it.
TEST_F(MailFilterTest, ServerInboxIsNoTarget) {
  CMailMsg* msg = AddNew("m1", "x", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  SetRules({{"DB", AND, {{"x", SUBJECT, HAS}}}});
  CMailFilter filter(inbox);
  filter.Run();
  EXPECT_EQ("m1", Ids("Inbox"));
  EXPECT_EQ("Inbox", msg->filteredTo);
}

TEST_F(MailFilterTest, BlockedMessagesWhenNoJobCanRun) {
  AddNew("m1", "spam", "a@b", "01/01/98 00:00:00", {}, {}, "x");
  SetRules({{nullptr, AND, {{"spam", SUBJECT, HAS}}}});

  // The job cannot start: the marks are taken back.
  doc.pane.startResult = FALSE;
  CMailFilter failed(inbox);
  failed.Run();
  EXPECT_EQ(std::vector<std::string>({"follow DB", "job 3 DB: m1"}), doc.pane.calls);
  EXPECT_EQ(0, inbox->FindMessage("m1")->deleteOnServer);
  EXPECT_EQ("", Ids("Inbox"));

  // The fetch already deleted the messages on the server: no job.
  doc.pane.calls.clear();
  CMailFilter deleted(inbox);
  deleted.SetDeletedFromServer(TRUE);
  deleted.Run();
  EXPECT_TRUE(doc.pane.calls.empty());
  EXPECT_EQ(0, inbox->FindMessage("m1")->deleteOnServer);
  EXPECT_EQ("", Ids("Inbox"));

  // The Mail window closes while the job's connect waits for the login:
  // its folders went with it, so the pass touches nothing more (no marks
  // taken back, no folder saved, no tree rebuilt) and says it did not run.
  doc.pane.calls.clear();
  AddNew("m2", "report", "a@b", "01/01/98 00:00:01", {}, {}, "x");
  SetRules({{nullptr, AND, {{"spam", SUBJECT, HAS}}}, {"Work", AND, {{"report", SUBJECT, HAS}}}});
  doc.pane.selected = Folder("Inbox");
  doc.pane.closesWhileStarting = true;
  CMailFilter closed(inbox);
  EXPECT_EQ(0, closed.Run());
  EXPECT_TRUE(closed.PaneClosed());
  EXPECT_EQ(std::vector<std::string>({"follow DB", "job 3 DB: m1"}), doc.pane.calls);
  EXPECT_EQ(1, inbox->FindMessage("m1")->deleteOnServer);
  EXPECT_TRUE(Folder("Work")->IsModified());
  EXPECT_EQ(0, CFolder("Work", g_MailboxDir + "Work").GetMessageCount()) << "a folder was saved";
  doc.pane.closesWhileStarting = false;
  doc.pane.closed = FALSE;

  // Without a registered document nothing happens.
  SetMailFilterDocument(nullptr);
  CMailFilter alone(inbox);
  EXPECT_EQ(0, alone.Run());
}
