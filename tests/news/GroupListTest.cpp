// The all-groups list and the group records: NEWSGRPS.LST with its backup,
// NEWGROUPS merges, searching, removing; NEWSGRPS.DAT, ids, subscriptions.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "net/SortedStringList.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Collections.h"
#include "tests/news/NewsTestSupport.h"

namespace newstest {
namespace {

CSortedStringList* List(std::initializer_list<const char*> names) {
  auto* list = new CSortedStringList;
  for (const char* n : names) list->Insert(n);
  return list;
}

std::string Names(const CNewsDoc& doc) {
  std::string out;
  for (int i = 0; i < doc.GetGroupCount(); ++i)
    out += std::string(i ? " " : "") + doc.GetGroupAt(i)->GetName();
  return out;
}

class GroupListTest : public NewsStoreTest {
 protected:
  // Saves the two records of doc, gives the second the first's name in the
  // saved file, and loads it into a fresh document, which tells the damage;
  // bytes is the file as damaged.
  void SaveUnderOneNameAndReload(const char* first, const char* second, std::string& bytes) {
    doc->SetLastGroupId(2);
    doc->SetGroupsModified();
    doc->SaveGroups();
    bytes = Read("NEWSGRPS.DAT");
    const size_t at = bytes.find(second);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, std::strlen(first), first);
    Write("NEWSGRPS.DAT", bytes);

    doc = std::make_unique<CNewsDoc>();
    doc->m_bMarkHeadersRead = FALSE;
    ASSERT_EQ(doc->LoadGroups(), 0);
    ASSERT_EQ(boxes->Shown().size(), 1u) << "the damage is told";
  }
};

TEST_F(GroupListTest, MissingListIsRestoredSilentlyFromTheBackup) {
  EXPECT_EQ(doc->LoadGroups(), CNewsDoc::kListMissing);
  ASSERT_TRUE(doc->WriteGroupList(List({"b.two", "a.one"})));
  ASSERT_EQ(std::remove(NewsFile("NEWSGRPS.LST").c_str()), 0);
  EXPECT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(Names(*doc), "a.one b.two");
  EXPECT_TRUE(Exists("NEWSGRPS.LST"));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(GroupListTest, DamagedListIsKeptAndRestoredOncePerGoodSave) {
  ASSERT_TRUE(doc->WriteGroupList(List({"a.one", "b.two"})));
  const std::string good = Read("NEWSGRPS.LST");
  std::string bad = good;
  bad[0] = 'X';
  Write("NEWSGRPS.LST", bad);
  EXPECT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(Names(*doc), "a.one b.two");
  EXPECT_EQ(Read("NEWSGRPS.LST.bad"), bad);

  // Damaged again before the next good save: no second restore.
  Write("NEWSGRPS.LST", bad);
  EXPECT_EQ(doc->LoadGroups(), CNewsDoc::kListDamaged);
  // A good save allows the next restore.
  doc->SaveGroupList();
  Write("NEWSGRPS.LST", good.substr(0, good.size() - 3));
  EXPECT_EQ(doc->LoadGroups(), 0);

  // A damaged backup is no help either.
  Write("NEWSGRPS.LST", bad);
  Write("NG.LST", bad);
  CNewsDoc fresh;
  EXPECT_EQ(fresh.LoadGroups(), CNewsDoc::kListDamaged);
}

TEST_F(GroupListTest, ReaderTakesTheCountAndPutsNamesInOrder) {
  ASSERT_TRUE(doc->WriteGroupList(List({"a.one", "b.two"})));
  Write("NEWSGRPS.LST", Read("NEWSGRPS.LST") + "trailing bytes");
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(Names(*doc), "a.one b.two");

  // Out of order and doubled (an older program's merges): searched by halves
  // all the same.
  std::string bytes = Read("NEWSGRPS.LST").substr(0, 8 + 18 + 1024);
  bytes[4] = 4;
  for (const char* n : {"c.three", "a.one", "c.three", "B.upper"})
    bytes += std::string(1, char(strlen(n))) + '\0' + n;
  Write("NEWSGRPS.LST", bytes);
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(Names(*doc), "B.upper a.one c.three");
  int index = -1;
  EXPECT_NE(doc->FindGroup("c.three", &index), nullptr);
  EXPECT_EQ(index, 2);
}

TEST_F(GroupListTest, NewGroupsMergeWithoutDoubles) {
  ASSERT_TRUE(doc->WriteGroupList(List({"b.two", "d.four"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_FALSE(doc->MergeNewGroups(List({})));
  EXPECT_TRUE(doc->MergeNewGroups(List({"d.four", "a.one", "c.three", "a.one"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(Names(*doc), "a.one b.two c.three d.four");
}

TEST_F(GroupListTest, FindAndAdd) {
  ASSERT_TRUE(doc->WriteGroupList(List({"b", "d", "f"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  struct Case {
    const char* name;
    bool found;
    int index;
  } cases[] = {{"a", false, 0}, {"b", true, 0}, {"c", false, 1}, {"f", true, 2}, {"g", false, 3}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(doc->FindGroup(c.name, &index) != nullptr, c.found) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  EXPECT_FALSE(doc->IsListModified());
  CGroupEntry* added = doc->AddGroup("e");
  EXPECT_EQ(doc->AddGroup("e"), added);
  EXPECT_EQ(doc->AddGroup(""), nullptr);
  EXPECT_EQ(Names(*doc), "b d e f");
  EXPECT_TRUE(doc->IsListModified());
}

TEST_F(GroupListTest, RemovingGroupsTakesTheirRecordsAndFiles) {
  ASSERT_TRUE(doc->WriteGroupList(List({"a", "b", "c"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  CNewsGroupItem* item = Record("b", 7);
  item->m_bSubscribed = 1;
  doc->BuildSubscribedList();
  for (const char* f : {"a7", "a7.art", "a7.KIL"}) Write(f, "x");
  CMapStringToPtr names;
  names.SetAt("b", nullptr);
  names.SetAt("zz", nullptr);
  doc->RemoveGroups(names);
  EXPECT_EQ(Names(*doc), "a c");
  EXPECT_EQ(doc->GetSubscribedCount(), 0);
  EXPECT_EQ(doc->GetGroupMap().FindItem("b"), nullptr);
  // The kill list goes with its group: a later group given id 7 must not
  // inherit it.
  for (const char* f : {"a7", "a7.art", "a7.KIL"}) EXPECT_FALSE(Exists(f)) << f;
  EXPECT_TRUE(doc->IsListModified() && doc->IsGroupsModified());
}

TEST_F(GroupListTest, GroupLeavingTheListLosesItsRecordButNotItsFiles) {
  ASSERT_TRUE(doc->WriteGroupList(List({"a", "b"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(doc->ToggleSubscription(doc->FindGroup("b", nullptr)), 1);
  Record("b", 4);
  Write("a4", "x");
  doc->SaveGroups();
  ASSERT_TRUE(doc->WriteGroupList(List({"a"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(doc->GetSubscribedCount(), 0);
  EXPECT_EQ(doc->GetGroupMap().GetCount(), 0);
  // Held in the file already, as the list was written.
  CNewsDoc fresh;
  ASSERT_EQ(fresh.LoadGroups(), 0);
  EXPECT_EQ(fresh.GetGroupMap().GetCount(), 0);
  EXPECT_TRUE(fresh.GetGroupMap().HasDamagedNames());
  EXPECT_TRUE(Exists("a4"));
}

TEST_F(GroupListTest, NewGroupIds) {
  struct Case {
    DWORD last;
    std::vector<std::string> files;
    DWORD expected;
  } cases[] = {
      {0, {}, 1},
      {0, {"a1", "a2", "a3"}, 4},
      {CNewsDoc::kMaxGroupId, {}, 1},
      // Any file of an id keeps it taken.
      {0, {"a1.art", "a2.KIL"}, 3},
      {5, {"a6"}, 7},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    CNewsDoc d;
    d.SetNewsDir(dir.Path().c_str());
    for (const std::string& f : c.files) ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(f), "x"));
    d.SetLastGroupId(c.last);
    EXPECT_EQ(d.NewGroupId(), c.expected) << c.last;
    EXPECT_EQ(d.GetLastGroupId(), c.expected);
  }
}

TEST_F(GroupListTest, Subscriptions) {
  ASSERT_TRUE(doc->WriteGroupList(List({"alt.x", "Alt.x", "b.y"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  CGroupEntry* lower = doc->FindGroup("alt.x", nullptr);
  CGroupEntry* upper = doc->FindGroup("Alt.x", nullptr);
  CGroupEntry* other = doc->FindGroup("b.y", nullptr);
  EXPECT_EQ(doc->ToggleSubscription(other), 1);
  EXPECT_EQ(doc->ToggleSubscription(lower), 1);
  EXPECT_EQ(doc->ToggleSubscription(upper), 1);
  ASSERT_EQ(doc->GetSubscribedCount(), 3);
  EXPECT_STREQ(doc->GetSubscribedAt(0)->GetEntry()->GetName(), "Alt.x");
  EXPECT_STREQ(doc->GetSubscribedAt(1)->GetEntry()->GetName(), "alt.x");
  int index = -1;
  EXPECT_EQ(doc->FindSubscribed("b.y", &index), other);
  EXPECT_EQ(index, 2);

  // A record that never had headers goes with the subscription; one with an
  // id stays, unsubscribed.
  EXPECT_EQ(doc->ToggleSubscription(lower), 0);
  EXPECT_EQ(doc->GetGroupItem(lower), nullptr);
  doc->GetGroupItem(other)->m_nGroupId = 9;
  EXPECT_EQ(doc->ToggleSubscription(other), 0);
  ASSERT_NE(doc->GetGroupItem(other), nullptr);
  EXPECT_EQ(doc->GetSubscribedCount(), 1);
  std::vector<CGroupEntry*> entries;
  doc->GetSubscribedEntries(entries);
  EXPECT_EQ(entries, std::vector<CGroupEntry*>{upper});
}

TEST_F(GroupListTest, DamagedRecordsFileIsKeptAndReported) {
  ASSERT_TRUE(doc->WriteGroupList(List({"a", "b"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  Record("a", 1)->m_bSubscribed = 1;
  Record("b", 2)->m_bSubscribed = 1;
  doc->SetGroupsModified();
  doc->SaveGroups();
  const std::string good = Read("NEWSGRPS.DAT");

  // Cut inside the second record: the first stays, and is on disk by the
  // time the user is told.
  std::string atBox;
  boxes->OnShow([&](const CShownMessageBox&) { atBox = Read("NEWSGRPS.DAT"); });
  Write("NEWSGRPS.DAT", good.substr(0, good.size() - 10));
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(doc->GetGroupMap().GetCount(), 1);
  EXPECT_EQ(Read("NEWSGRPS.DAT.bad"), good.substr(0, good.size() - 10));
  ASSERT_EQ(boxes->Shown().size(), 1u);
  EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
  EXPECT_FALSE(doc->IsGroupsModified());
  EXPECT_EQ(Read("NEWSGRPS.DAT"), atBox);

  // The program killed then: the next start reads the survivor whole.
  {
    CNewsDoc next;
    ASSERT_EQ(next.LoadGroups(), 0);
    ASSERT_EQ(next.GetGroupMap().GetCount(), 1);
    CNewsGroupItem* item = next.GetGroupMap().FindItem("a");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nGroupId, 1u);
    EXPECT_EQ(next.GetSubscribedCount(), 1);
    EXPECT_EQ(boxes->Shown().size(), 1u);
  }
  boxes->OnShow(nullptr);

  // A damaged magic: the records that read whole are kept all the same,
  // and the damage told.
  std::string other = good;
  other[0] = static_cast<char>(0xE1);  // 300001
  Write("NEWSGRPS.DAT", other);
  boxes->Clear();
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(doc->GetGroupMap().GetCount(), 2);
  EXPECT_EQ(doc->GetSubscribedCount(), 2);
  ASSERT_EQ(boxes->Shown().size(), 1u);
  EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);

  // A file of another kind holds no record: nothing is read, and it goes
  // aside.
  Write("NEWSGRPS.DAT", std::string("\xE1\x93\x04\x00", 4) + std::string(2000, 'x'));
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(doc->GetGroupMap().GetCount(), 0);
  EXPECT_FALSE(Exists("NEWSGRPS.DAT"));
}

// Garbage over the first record (its name and the class it introduces):
// every later record is found again with its id, so its header file,
// articles and kill list are its own again and its range is not fetched
// afresh.
TEST_F(GroupListTest, DamagedFirstRecordKeepsTheLaterGroupsAndTheirFiles) {
  ASSERT_TRUE(doc->WriteGroupList(List({"a.first", "b.second", "c.third", "d.fourth"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  const struct {
    const char* name;
    DWORD id;
    BYTE subscribed;
    DWORD first, last;
  } groups[] = {
      {"a.first", 1, 1, 10, 20},
      {"b.second", 2, 1, 100, 26000},
      {"c.third", 3, 0, 7, 9},  // unsubscribed, kept for its kill list
      {"d.fourth", 4, 1, 1, 2},
  };
  for (const auto& g : groups) {
    CNewsGroupItem* item = Record(g.name, g.id);
    item->m_bSubscribed = g.subscribed;
    item->m_nFirstArticle = g.first;
    item->m_nLastArticle = g.last;
    Write("a" + std::to_string(g.id), "headers");
  }
  Write("a3.KIL", "kill list");
  doc->SetLastGroupId(4);
  doc->SetGroupsModified();
  doc->SaveGroups();
  std::string bytes = Read("NEWSGRPS.DAT");
  const size_t first = bytes.find("a.first") - 1;
  for (size_t i = 0; i < 32; ++i) bytes[first + i] = static_cast<char>(0xA5 ^ (i * 7));
  Write("NEWSGRPS.DAT", bytes);

  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(doc->GetGroupMap().GetCount(), 3);
  for (const auto& g : groups) {
    SCOPED_TRACE(g.name);
    CNewsGroupItem* item = doc->GetGroupItem(doc->FindGroup(g.name, nullptr));
    if (g.id == 1) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nGroupId, g.id);
    EXPECT_EQ(item->m_bSubscribed, g.subscribed);
    EXPECT_EQ(item->m_nFirstArticle, g.first);
    EXPECT_EQ(item->m_nLastArticle, g.last);
    EXPECT_TRUE(doc->CheckHeaderFile(item));
  }
  EXPECT_EQ(doc->GetSubscribedCount(), 2);
  EXPECT_EQ(Read("NEWSGRPS.DAT.bad"), bytes);
  ASSERT_EQ(boxes->Shown().size(), 1u);
  EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
  EXPECT_NE(boxes->LastText().Find("NEWSGRPS.DAT.bad"), -1) << boxes->LastText();

  // What was found is written at the next save and read whole after it.
  doc->SaveGroups();
  ASSERT_EQ(doc->LoadGroups(), 0);
  EXPECT_EQ(doc->GetGroupMap().GetCount(), 3);
  EXPECT_EQ(doc->GetLastGroupId(), 4u);
  EXPECT_EQ(boxes->Shown().size(), 1u);
}

// A record whose name holds bytes no group name holds is damage: the file
// is kept aside and the user told once. The record is kept under the one
// listed name it can stand for when its header file still reads; else it
// goes (its files stay), as a group the list no longer names does. A listed
// name over a record that kept another listed name's check is damage too:
// the check names its group.
TEST_F(GroupListTest, ADamagedGroupNameIsToldAndTheGroupKeptWhereItsHeadersRead) {
  struct Case {
    const char* why;
    std::vector<const char*> list;
    const char* name;     // as the record was written
    const char* damaged;  // as it is read
    bool headers;         // a<1> holds headers
    const char* kept;     // the name it is kept under, or null
  } cases[] = {
      {"one listed name fits", {"a.first", "c.third"}, "a.first", "a.f\x01rst", true, "a.first"},
      {"no header file", {"a.first", "c.third"}, "a.first", "a.f\x01rst", false, nullptr},
      {"two listed names fit", {"alt.x1", "alt.x2", "c.third"}, "alt.x1", "alt.x\x7F", true, nullptr},
      {"damaged into another listed name, its check kept",
       {"a.first", "a.other", "c.third"},
       "a.first",
       "a.other",
       true,
       "a.first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const char* f : {"NEWSGRPS.DAT", "NEWSGRPS.DAT.bad", "a1", "a2"}) std::remove(NewsFile(f).c_str());
    doc = std::make_unique<CNewsDoc>();
    boxes->Clear();
    CSortedStringList* list = new CSortedStringList;
    for (const char* n : c.list) list->Insert(n);
    ASSERT_TRUE(doc->WriteGroupList(list));
    ASSERT_EQ(doc->LoadGroups(), 0);
    CNewsGroupItem* item = Record(c.name, 1);
    item->m_bSubscribed = 1;
    if (c.headers) {
      ASSERT_TRUE(item->WriteHeaderFile(Headers({{7, "seven"}, {9, "nine"}}), 1));
    }
    Record("c.third", 2)->m_bSubscribed = 1;
    doc->SetLastGroupId(2);
    doc->SetGroupsModified();
    doc->SaveGroups();
    std::string bytes = Read("NEWSGRPS.DAT");
    const size_t at = bytes.find(c.name);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, std::strlen(c.damaged), c.damaged);
    Write("NEWSGRPS.DAT", bytes);

    // The program killed while the box is up: the next start finds the
    // group kept, with its subscription.
    int nAtBox = -1, nSubscribedAtBox = -1;
    boxes->OnShow([&](const CShownMessageBox&) {
      CNewsDoc fresh;
      fresh.LoadGroups();
      nAtBox = fresh.GetGroupMap().GetCount();
      nSubscribedAtBox = fresh.GetSubscribedCount();
    });
    ASSERT_EQ(doc->LoadGroups(), 0);
    boxes->OnShow(nullptr);
    EXPECT_EQ(nAtBox, c.kept ? 2 : 1);
    EXPECT_EQ(nSubscribedAtBox, c.kept ? 2 : 1);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
    EXPECT_EQ(Read("NEWSGRPS.DAT.bad"), bytes);
    EXPECT_NE(doc->GetGroupMap().FindItem("c.third"), nullptr);
    EXPECT_EQ(doc->GetGroupMap().GetCount(), c.kept ? 2 : 1);
    EXPECT_EQ(doc->GetSubscribedCount(), c.kept ? 2 : 1);
    if (c.kept) {
      CNewsGroupItem* kept = doc->GetGroupMap().FindItem(c.kept);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->m_nGroupId, 1u);
      EXPECT_EQ(kept->m_nLastArticle, 9u) << "its range stays: nothing is fetched again";
    }
    EXPECT_EQ(Exists("a1"), c.headers) << "the files stay";

    // The next start, even after a kill, reads the same groups without a
    // word.
    CNewsDoc next;
    ASSERT_EQ(next.LoadGroups(), 0);
    EXPECT_EQ(next.GetGroupMap().GetCount(), c.kept ? 2 : 1);
    EXPECT_EQ(boxes->Shown().size(), 1u);
  }
}

// Garbage over the name of the only subscribed group, with the list there
// and no listed name it can stand for: its stored articles name it (the
// Xref line of each gives the group with the article's own number), and
// the group is subscribed again with its id, headers and read marks, in the
// file while the user is told. A record nothing names is kept aside with
// its id, in the file at every save, and read again without a word.
TEST_F(GroupListTest, AGroupWhoseNameGarbageCoversIsNamedByItsArticlesOrKeptAside) {
  const std::string name = "comp.lang.example.discussion";
  const std::string garbage(
      "\x8e\x13\xf7\x02Zq\xa1\x00\x9b\xcc"
      "1\x7f\xe4\x05\xd2k",
      16);
  struct Case {
    const char* why;
    int from;       // where the garbage starts, from the name's first byte
    bool articles;  // a1.art holds an article of the group
  } cases[] = {
      {"garbage inside the name", 5, true},
      {"garbage over the name's length too", -1, true},
      {"nothing names it", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    [&] {
      for (const char* f : {"NEWSGRPS.DAT", "NEWSGRPS.DAT.bad", "a1", "a1.art", "a2"})
        std::remove(NewsFile(f).c_str());
      doc = std::make_unique<CNewsDoc>();
      boxes->Clear();
      ASSERT_TRUE(doc->WriteGroupList(List({"alt.other", name.c_str()})));
      ASSERT_EQ(doc->LoadGroups(), 0);
      CNewsGroupItem* item = Record(name.c_str(), 1);
      item->m_bSubscribed = 1;
      ASSERT_TRUE(
          item->WriteHeaderFile(Headers({{5, "five", "", "", "", HDR_READ | HDR_HASBODY}, {7, "seven"}}), 1));
      if (c.articles) {
        const std::string text = "Path: news.example.org!not-for-mail\r\nNewsgroups: " + name +
                                 ",alt.other\r\nSubject: five\r\nXref: news.example.org alt.other:9 " + name +
                                 ":5\r\n\r\nThe body.\r\n.\r\n";
        std::string record = std::string("\x05\0\0\0", 4);
        for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(text.size() >> (8 * i)));
        Write("a1.art", record + text);
      }
      Record("alt.other", 2);
      doc->SetLastGroupId(2);
      doc->SetGroupsModified();
      doc->SaveGroups();
      std::string bytes = Read("NEWSGRPS.DAT");
      const size_t at = bytes.find(name);
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at + c.from, garbage.size(), garbage);
      Write("NEWSGRPS.DAT", bytes);

      // What the file holds while the box is up, as a start after a kill
      // would find it.
      int nSubscribedAtBox = -1;
      bool bHeldAtBox = false;
      boxes->OnShow([&](const CShownMessageBox&) {
        CNewsDoc fresh;
        fresh.LoadGroups();
        nSubscribedAtBox = fresh.GetSubscribedCount();
        bHeldAtBox = fresh.GetGroupMap().HasDamagedNames();
      });
      ASSERT_EQ(doc->LoadGroups(), 0);
      boxes->OnShow(nullptr);
      ASSERT_EQ(boxes->Shown().size(), 1u);
      EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
      EXPECT_EQ(nSubscribedAtBox, c.articles ? 1 : 0);
      EXPECT_EQ(bHeldAtBox, !c.articles);

      CNewsDoc next;
      ASSERT_EQ(next.LoadGroups(), 0);
      EXPECT_EQ(boxes->Shown().size(), 1u) << "told once";
      CNewsGroupItem* kept = next.GetGroupMap().FindItem(name.c_str());
      if (!c.articles) {
        EXPECT_EQ(kept, nullptr);
        EXPECT_TRUE(next.GetGroupMap().HasDamagedNames()) << "kept aside";
        EXPECT_GT(next.NewGroupId(), 2u) << "its id stays taken";
        EXPECT_TRUE(Exists("a1"));
        return;
      }
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->m_nGroupId, 1u);
      EXPECT_EQ(kept->m_bSubscribed, 1);
      EXPECT_EQ(next.GetSubscribedCount(), 1);
      EXPECT_FALSE(next.GetGroupMap().HasDamagedNames());
      CArticleHeaderList headers;
      ASSERT_TRUE(kept->LoadHeaders(&headers));
      EXPECT_EQ(Numbers(headers), "5:40 7");
    }();
  }
}

// Sixteen bytes of garbage ("Z", 0xEE or zeros) at every offset of the
// first and of the second record of NEWSGRPS.DAT, and zeros over the map's
// count, a record's id and subscription, and "Z" over the magic. A group
// whose record the garbage does not touch (its reserved bytes aside) stays
// whole: its name, id, subscription and range. One whose record it touches
// comes back subscribed with its id: under its name (read as written, or
// given by the list or by its stored articles), or held aside with its id
// when nothing names it. Its range is what its header file holds. Damage
// that reads as plausible values is told all the same.
TEST_F(GroupListTest, GarbageOverARecordLosesNoGroup) {
  struct Group {
    const char* name;
    DWORD id, first, last;
    bool articles;  // a<id>.art holds an article that names the group
  } groups[] = {
      {"alt.first", 1, 5, 7, true},
      {"comp.lang.example.discussion", 2, 10, 12, false},
      {"misc.third", 3, 20, 21, false},
  };
  ASSERT_TRUE(doc->WriteGroupList(List({"alt.first", "comp.lang.example.discussion", "misc.third"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  for (const Group& g : groups) {
    CNewsGroupItem* item = Record(g.name, g.id);
    item->m_bSubscribed = 1;
    ASSERT_TRUE(item->WriteHeaderFile(Headers({{g.first, "one"}, {g.last, "two"}}), g.id));
    if (!g.articles) continue;
    const std::string text = std::string("Newsgroups: ") + g.name + "\r\nXref: news.example.org " + g.name +
                             ":" + std::to_string(g.first) + "\r\nSubject: one\r\n\r\nbody\r\n.\r\n";
    std::string record;
    for (DWORD v : {g.first, static_cast<DWORD>(text.size())})
      for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(v >> (8 * i)));
    Write("a" + std::to_string(g.id) + ".art", record + text);
  }
  doc->SetLastGroupId(3);
  doc->SetGroupsModified();
  doc->SaveGroups();
  const std::string good = Read("NEWSGRPS.DAT");
  // Where each record begins (its name's length byte) and ends.
  std::vector<size_t> starts;
  for (const Group& g : groups) starts.push_back(good.find(g.name) - 1);
  starts.push_back(good.size());

  // Sixteen bytes at the file's offset; told: the user is told of damage.
  auto damage = [&](size_t at, char byte, bool told = false) {
    SCOPED_TRACE("offset " + std::to_string(at) + ", byte " +
                 std::to_string(static_cast<unsigned char>(byte)));
    std::string bytes = good;
    for (size_t i = at; i < at + 16 && i < bytes.size(); ++i) bytes[i] = byte;
    for (const auto& f : std::filesystem::directory_iterator(home + "NEWS"))
      if (f.path().filename().string().rfind("NEWSGRPS.DAT.bad", 0) == 0) std::filesystem::remove(f.path());
    Write("NEWSGRPS.DAT", bytes);
    doc = std::make_unique<CNewsDoc>();
    boxes->Clear();
    ASSERT_EQ(doc->LoadGroups(), 0);
    CNewsGroupMap::DamagedNames held = doc->GetGroupMap().TakeDamagedNames();
    for (size_t k = 0; k < std::size(groups); ++k) {
      const Group& g = groups[k];
      SCOPED_TRACE(g.name);
      // The bytes the store reads of the record: all but the 36 reserved
      // ones at its end.
      const bool touched = at < starts[k + 1] - 36 && at + 16 > starts[k];
      CNewsGroupItem* item = doc->GetGroupMap().FindItem(g.name);
      if (!item && touched) {
        auto it = std::find_if(held.begin(), held.end(),
                               [&](const auto& h) { return h.second->m_nGroupId == g.id; });
        ASSERT_NE(it, held.end()) << "neither named nor held";
        item = it->second.get();
      }
      ASSERT_NE(item, nullptr) << (touched ? "touched" : "untouched");
      EXPECT_EQ(item->m_nGroupId, g.id);
      EXPECT_EQ(item->m_bSubscribed, 1);
      EXPECT_EQ(item->m_nFirstArticle, g.first);
      EXPECT_EQ(item->m_nLastArticle, g.last);
    }
    EXPECT_GE(doc->NewGroupId(), 4u) << "the ids stay taken";
    if (told) {
      ASSERT_EQ(boxes->Shown().size(), 1u);
      EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
    }
  };
  // Zeros are the hard case: they read as plausible values (a name's end,
  // an id or a subscription of none).
  for (int r = 0; r < 2; ++r)
    for (size_t at = starts[r]; at < starts[r + 1]; ++at)
      for (char byte : {'Z', static_cast<char>(0xEE), '\0'}) damage(at, byte);
  // Where a record's class tag, id, subscription or range begins (after a
  // later record's two-byte tag); the map's count, alone and with the first
  // record's name; the magic.
  const size_t fields[] = {starts[1] + 1 + std::strlen(groups[1].name) + 2,
                           starts[2] + 1 + std::strlen(groups[2].name) + 2};
  for (size_t f : fields) {
    damage(f - 2, '\0', true);
    damage(f, '\0', true);
    damage(f + 4, '\0', true);
  }
  // Garbage inside a name that still reads as one, which the list lacks.
  for (char byte : {'Z', static_cast<char>(0xEE)}) damage(starts[1] + 6, byte, true);
  damage(starts[0] - 2, '\0', true);
  damage(starts[0] - 14, '\0', true);
  damage(0, 'Z', true);
}

// Sixteen "Z" or 0xEE bytes inside the name of a group with headers (its
// bodies carry no Xref: nothing but its articles' Message-IDs can tell it),
// in the first record (also where the name still reads whole: 0x40e) and in
// the third. The damage is told, and the group subscribed again from the
// list takes back its record at its first fetch, whose Message-IDs its
// headers hold, also where the server numbered the group anew meanwhile:
// its id, each article's read mark, mark for retrieval and kept body, and
// its deletions; also where maintenance expires the stored headers. Another
// group's first fetch with one of its articles crossposted takes nothing.
TEST_F(GroupListTest, AGroupWhoseNameGarbageCoversIsToldAndTakenBackByItsFirstFetch) {
  const char* const names[] = {"wendaro.demo.general", "wendaro.demo.binaries", "wendaro.demo.test"};
  struct Case {
    int record;  // whose name the garbage lies in
    size_t at;   // the file's offset (0: the name's second byte)
    char byte;
    int shift = 0;     // the server's numbers are the store's plus this
    bool old = false;  // the articles are older than maintenance keeps
  } cases[] = {
      {0, 0x40e, 'Z'},
      {0, 0x40e, static_cast<char>(0xEE)},
      {0, 0x412, 'Z'},
      {2, 0, 'Z'},
      {2, 0, static_cast<char>(0xEE)},
      {0, 0x40e, 'Z', 100},
      {2, 0, 'Z', -4},
      {0, 0x40e, 'Z', 0, true},
      {2, 0, 'Z', 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(names[c.record]) + " at " + std::to_string(c.at) + ", byte " +
                 std::to_string(static_cast<unsigned char>(c.byte)) + ", numbers moved by " +
                 std::to_string(c.shift) + (c.old ? ", old" : ""));
    [&] {
      for (const auto& f : std::filesystem::directory_iterator(home + "NEWS"))
        std::filesystem::remove(f.path());
      doc = std::make_unique<CNewsDoc>();
      boxes->Clear();
      ASSERT_TRUE(doc->WriteGroupList(List({"alt.other", names[0], names[1], names[2]})));
      ASSERT_EQ(doc->LoadGroups(), 0);
      const char* date = c.old ? "Tue, 03 Feb 1998 12:00:00 GMT" : "";
      for (DWORD id = 1; id <= 3; ++id) {
        CNewsGroupItem* item = Record(names[id - 1], id);
        item->m_bSubscribed = 1;
        // 6 and 8 were deleted; 5 and 9 read, 7 marked for retrieval, the
        // body of 9 kept.
        ASSERT_TRUE(
            item->WriteHeaderFile(Headers({{5, "five", "", "<5@test>", date, HDR_READ},
                                           {7, "seven", "", "<7@test>", date, HDR_MARKED},
                                           {9, "nine", "", "<9@test>", date, HDR_READ | HDR_HASBODY}}),
                                  id));
        const std::string text = "Subject: nine\r\n\r\nThe body.\r\n.\r\n";
        std::string record;
        for (DWORD v : {DWORD{9}, static_cast<DWORD>(text.size())})
          for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(v >> (8 * i)));
        Write("a" + std::to_string(id) + ".art", record + text);
      }
      doc->SetLastGroupId(3);
      doc->SetGroupsModified();
      doc->SaveGroups();
      std::string bytes = Read("NEWSGRPS.DAT");
      const size_t name = bytes.find(names[c.record]);
      ASSERT_NE(name, std::string::npos);
      const size_t at = c.at ? c.at : name + 1;
      ASSERT_LT(at, name + std::strlen(names[c.record])) << "inside the name";
      bytes.replace(at, 16, 16, c.byte);
      Write("NEWSGRPS.DAT", bytes);

      doc = std::make_unique<CNewsDoc>();
      // The fetch leaves the stored headers' marks as they are.
      doc->m_bMarkHeadersRead = FALSE;
      ASSERT_EQ(doc->LoadGroups(), 0);
      ASSERT_EQ(boxes->Shown().size(), 1u) << "the damage is told";
      EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
      EXPECT_EQ(Read("NEWSGRPS.DAT.bad"), bytes);
      CGroupEntry* entry = doc->FindGroup(names[c.record], nullptr);
      ASSERT_NE(entry, nullptr);
      ASSERT_EQ(doc->GetGroupItem(entry), nullptr) << "nothing names it";

      auto overview = [](int n, int id) {
        return std::to_string(n) + "\tSubject\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t<" +
               std::to_string(id) + "@test>\t\t1234\t17\r\n";
      };
      CGroupEntry* other = doc->FindGroup("alt.other", nullptr);
      EXPECT_EQ(doc->ToggleSubscription(other), 1);
      ASSERT_TRUE(doc->MergeHeaderFile(
          other, Spool("XOVER\r\n" + overview(1, 7) + overview(2, 100) + ".\r\n").c_str()));
      EXPECT_EQ(doc->GetGroupItem(other)->m_nGroupId, 4u) << "a crosspost is no match";
      EXPECT_TRUE(doc->GetGroupMap().HasDamagedNames());

      // Subscribed again; the first fetch brings the newest articles.
      EXPECT_EQ(doc->ToggleSubscription(entry), 1);
      std::string spool = "XOVER\r\n";
      for (int n = 5; n <= 10; ++n) spool += overview(n + c.shift, n);
      ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
      CNewsGroupItem* item = doc->GetGroupItem(entry);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->m_nGroupId, static_cast<DWORD>(c.record + 1));
      EXPECT_EQ(item->m_nLastArticle, static_cast<DWORD>(10 + c.shift));
      CArticleHeaderList headers;
      ASSERT_TRUE(item->LoadHeaders(&headers));
      auto n = [&](int number) { return std::to_string(number + c.shift); };
      EXPECT_EQ(Numbers(headers), n(5) + ":" + std::to_string(HDR_READ) + " " + n(7) + ":" +
                                      std::to_string(HDR_MARKED) + " " + n(9) + ":" +
                                      std::to_string(HDR_READ | HDR_HASBODY) + " " + n(10));
      ASSERT_EQ(headers.size(), 4u);
      EXPECT_TRUE(item->GetArticleText(headers[2].get())) << "the kept body";
      EXPECT_FALSE(doc->GetGroupMap().HasDamagedNames());
      EXPECT_EQ(doc->GetLastGroupId(), 4u) << "no new id";

      // The next start finds all three, without a word.
      doc.reset();
      CNewsDoc next;
      ASSERT_EQ(next.LoadGroups(), 0);
      EXPECT_EQ(boxes->Shown().size(), 1u);
      EXPECT_EQ(next.GetSubscribedCount(), 4);
      for (DWORD id = 1; id <= 3; ++id) {
        CNewsGroupItem* kept = next.GetGroupMap().FindItem(names[id - 1]);
        ASSERT_NE(kept, nullptr) << names[id - 1];
        EXPECT_EQ(kept->m_nGroupId, id);
      }
    }();
  }
}

// Garbage inside the name of a group with headers (1..6, 3 deleted, 1
// read): a new group whose first fetch carries two of its articles, under
// their numbers or others, takes a new id and leaves the held record and
// its file as they are; the group subscribed after that takes back its own.
TEST_F(GroupListTest, AHeldRecordIsTakenBackOnlyByTheGroupWhoseNameItWas) {
  const char* const names[] = {"alt.walk.alpha.longer.name", "alt.walk.bravo",
                               "comp.walk.charlie.discussion"};
  const char* const prefixes[] = {"alt.walk.alpha.longer.name.", "b.", "c."};
  struct Case {
    int record;                                      // whose name the garbage lies in
    size_t at;                                       // the file's offset (0: the name's second byte)
    std::vector<std::pair<int, std::string>> delta;  // the new group's articles
  } cases[] = {
      {0,
       0x40e,
       {{1, "<d.1@walk.test>"},
        {2, "<alt.walk.alpha.longer.name.5@walk.test>"},
        {3, "<alt.walk.alpha.longer.name.6@walk.test>"},
        {4, "<d.4@walk.test>"}}},
      {2,
       0,
       {{1, "<d.1@walk.test>"}, {2, "<d.2@walk.test>"}, {4, "<c.4@walk.test>"}, {5, "<c.5@walk.test>"}}},
  };
  auto overview = [](int n, const std::string& id) {
    return std::to_string(n) + "\tSubject\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t" + id +
           "\t\t1234\t17\r\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(names[c.record]);
    [&] {
      for (const auto& f : std::filesystem::directory_iterator(home + "NEWS"))
        std::filesystem::remove(f.path());
      doc = std::make_unique<CNewsDoc>();
      boxes->Clear();
      ASSERT_TRUE(doc->WriteGroupList(List({names[0], names[1], names[2], "alt.walk.delta"})));
      ASSERT_EQ(doc->LoadGroups(), 0);
      for (DWORD id = 1; id <= 3; ++id) {
        CNewsGroupItem* item = Record(names[id - 1], id);
        item->m_bSubscribed = 1;
        std::vector<std::string> ids;
        for (int n = 1; n <= 6; ++n)
          ids.push_back("<" + std::string(prefixes[id - 1]) + std::to_string(n) + "@walk.test>");
        ASSERT_TRUE(item->WriteHeaderFile(Headers({{1, "one", "", ids[0].c_str(), "", HDR_READ},
                                                   {2, "two", "", ids[1].c_str()},
                                                   {4, "four", "", ids[3].c_str()},
                                                   {5, "five", "", ids[4].c_str()},
                                                   {6, "six", "", ids[5].c_str()}}),
                                          id));
      }
      doc->SetLastGroupId(3);
      doc->SetGroupsModified();
      doc->SaveGroups();
      std::string bytes = Read("NEWSGRPS.DAT");
      const size_t name = bytes.find(names[c.record]);
      ASSERT_NE(name, std::string::npos);
      bytes.replace(c.at ? c.at : name + 1, 16, 16, 'Z');
      Write("NEWSGRPS.DAT", bytes);
      const std::string file = "a" + std::to_string(c.record + 1);
      const std::string held = Read(file);

      doc = std::make_unique<CNewsDoc>();
      doc->m_bMarkHeadersRead = FALSE;
      ASSERT_EQ(doc->LoadGroups(), 0);
      ASSERT_EQ(boxes->Shown().size(), 1u) << "the damage is told";

      CGroupEntry* delta = doc->FindGroup("alt.walk.delta", nullptr);
      ASSERT_NE(delta, nullptr);
      EXPECT_EQ(doc->ToggleSubscription(delta), 1);
      std::string spool = "XOVER\r\n";
      for (const auto& [n, id] : c.delta) spool += overview(n, id);
      ASSERT_TRUE(doc->MergeHeaderFile(delta, Spool(spool + ".\r\n").c_str()));
      EXPECT_EQ(doc->GetGroupItem(delta)->m_nGroupId, 4u) << "a new id";
      EXPECT_TRUE(doc->GetGroupMap().HasDamagedNames());
      EXPECT_EQ(Read(file), held) << "the held record's headers stay";

      CGroupEntry* entry = doc->FindGroup(names[c.record], nullptr);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(doc->ToggleSubscription(entry), 1);
      spool = "XOVER\r\n";
      for (int n = 1; n <= 6; ++n)
        spool += overview(n, "<" + std::string(prefixes[c.record]) + std::to_string(n) + "@walk.test>");
      ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
      CNewsGroupItem* item = doc->GetGroupItem(entry);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->m_nGroupId, static_cast<DWORD>(c.record + 1));
      CArticleHeaderList headers;
      ASSERT_TRUE(item->LoadHeaders(&headers));
      EXPECT_EQ(Numbers(headers), "1:" + std::to_string(HDR_READ) + " 2 4 5 6");
      EXPECT_FALSE(doc->GetGroupMap().HasDamagedNames());
      EXPECT_EQ(doc->GetLastGroupId(), 4u);
    }();
  }
}

// Damage writes one subscribed group's name over another's of the same
// length ("two" over "one"): two records bear one name. The damage is told;
// neither record is shown as the group, since nothing but their articles'
// Message-IDs tells which is which; both are held, also at the next start,
// and each group subscribed again takes back its own record at its first
// fetch, with its read marks.
TEST_F(GroupListTest, TwoRecordsUnderOneNameAreToldAndEachTakenBackByItsFirstFetch) {
  const char* const names[] = {"alt.walk.one", "alt.walk.two"};
  ASSERT_TRUE(doc->WriteGroupList(List({names[0], names[1]})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  for (DWORD id = 1; id <= 2; ++id) {
    CNewsGroupItem* item = Record(names[id - 1], id);
    item->m_bSubscribed = 1;
    const std::string a = "<" + std::to_string(id) + "a@test>", b = "<" + std::to_string(id) + "b@test>";
    ASSERT_TRUE(item->WriteHeaderFile(
        Headers({{1, "first", "", a.c_str(), "", HDR_READ}, {2, "second", "", b.c_str()}}), id));
  }
  std::string bytes;
  ASSERT_NO_FATAL_FAILURE(SaveUnderOneNameAndReload(names[0], names[1], bytes));
  EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
  EXPECT_EQ(Read("NEWSGRPS.DAT.bad"), bytes);
  for (const char* name : names) EXPECT_EQ(doc->GetGroupMap().FindItem(name), nullptr) << name;
  {
    CNewsDoc next;
    ASSERT_EQ(next.LoadGroups(), 0);
    EXPECT_EQ(boxes->Shown().size(), 1u) << "told once";
    EXPECT_EQ(next.GetGroupMap().FindItem(names[0]), nullptr) << "still held";
  }

  // Each group's first fetch, the second group's first.
  for (int g : {1, 0}) {
    SCOPED_TRACE(names[g]);
    CGroupEntry* entry = doc->FindGroup(names[g], nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(doc->ToggleSubscription(entry), 1);
    std::string spool = "XOVER\r\n";
    for (int k = 1; k <= 3; ++k)
      spool += std::to_string(k) + "\tSubject\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t<" +
               std::to_string(g + 1) + static_cast<char>('a' + k - 1) + "@test>\t\t1234\t17\r\n";
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
    CNewsGroupItem* item = doc->GetGroupItem(entry);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nGroupId, static_cast<DWORD>(g + 1));
    CArticleHeaderList headers;
    ASSERT_TRUE(item->LoadHeaders(&headers));
    EXPECT_EQ(Numbers(headers), "1:" + std::to_string(HDR_READ) + " 2 3");
  }
  EXPECT_FALSE(doc->GetGroupMap().HasDamagedNames());
  EXPECT_EQ(doc->GetLastGroupId(), 2u) << "no new id";
}

// Two records under one name, and the first group's first fetch carries
// two of the second's articles as well as its own three: the first takes
// back its own record, and the second group its own after it.
TEST_F(GroupListTest, AFirstFetchTakesBackTheHeldRecordWithMostOfItsArticles) {
  const char* const names[] = {"alt.walk.one", "alt.walk.two"};
  ASSERT_TRUE(doc->WriteGroupList(List({names[0], names[1]})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  auto id = [](int g, char k) { return "<" + std::to_string(g) + k + "@test>"; };
  for (DWORD g = 1; g <= 2; ++g) {
    CNewsGroupItem* item = Record(names[g - 1], g);
    item->m_bSubscribed = 1;
    const std::string a = id(g, 'a'), b = id(g, 'b'), c = id(g, 'c');
    ASSERT_TRUE(item->WriteHeaderFile(
        g == 1
            ? Headers(
                  {{1, "a", "", a.c_str(), "", HDR_READ}, {2, "b", "", b.c_str()}, {3, "c", "", c.c_str()}})
            : Headers({{1, "a", "", a.c_str(), "", HDR_READ}, {2, "b", "", b.c_str()}}),
        g));
  }
  std::string bytes;
  ASSERT_NO_FATAL_FAILURE(SaveUnderOneNameAndReload(names[0], names[1], bytes));
  const std::vector<std::vector<std::string>> fetches = {
      {id(1, 'a'), id(1, 'b'), id(1, 'c'), id(2, 'a'), id(2, 'b')}, {id(2, 'a'), id(2, 'b')}};
  const char* const expected[] = {"1:8 2 3 4 5", "1:8 2"};
  for (int g : {0, 1}) {
    SCOPED_TRACE(names[g]);
    CGroupEntry* entry = doc->FindGroup(names[g], nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(doc->ToggleSubscription(entry), 1);
    std::string spool = "XOVER\r\n";
    int n = 0;
    for (const std::string& key : fetches[g])
      spool += std::to_string(++n) + "\tSubject\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t" +
               key + "\t\t1234\t17\r\n";
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
    CNewsGroupItem* item = doc->GetGroupItem(entry);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nGroupId, static_cast<DWORD>(g + 1));
    CArticleHeaderList headers;
    ASSERT_TRUE(item->LoadHeaders(&headers));
    EXPECT_EQ(Numbers(headers), expected[g]);
  }
  EXPECT_FALSE(doc->GetGroupMap().HasDamagedNames());
  EXPECT_EQ(doc->GetLastGroupId(), 2u) << "no new id";
}

// Garbage over "alpha" in renum.alpha (1..8, 5 deleted, 1 read): its record
// is held. A new sibling of the same length whose first fetch carries two
// of its articles among its own takes a new id and leaves the record held,
// for renum.alpha's own first fetch to take back. The take-back changes no
// read mark, also where the settings mark the stored headers read when new
// ones come, and the deleted article stays deleted.
TEST_F(GroupListTest, AHeldRecordGoesOnlyToItsGroupAndChangesNoMark) {
  auto id = [](char g, int n) { return "<" + std::string(1, g) + "." + std::to_string(n) + "@renum>"; };
  using Rows = std::vector<std::pair<int, std::string>>;
  auto alpha = [&](int first, int last, int shift = 0) {
    Rows rows;
    for (int n = first; n <= last; ++n) rows.emplace_back(n + shift, id('a', n));
    return rows;
  };
  const struct Case {
    const char* why;
    const char* group;  // whose first fetch comes first
    Rows rows;
    BOOL markRead;
    std::string kept;  // renum.alpha's headers after its take-back
  } cases[] = {
      {"a sibling with two of its articles among its own",
       "renum.omega",
       {{1, id('o', 1)}, {2, id('o', 2)}, {3, id('a', 3)}, {4, id('a', 4)}, {5, id('o', 5)}, {6, id('o', 6)}},
       FALSE,
       "1:8 2 3 4 6 7 8"},
      {"a sibling whose first two are its newest two",
       "renum.omega",
       {{1, id('a', 7)}, {2, id('a', 8)}, {3, id('o', 3)}},
       FALSE,
       "1:8 2 3 4 6 7 8"},
      {"its own, headers marked read after new ones, none new", "renum.alpha", alpha(1, 8), TRUE,
       "1:8 2 3 4 6 7 8"},
      {"its own, headers marked read after new ones, two new", "renum.alpha", alpha(1, 10), TRUE,
       "1:8 2 3 4 6 7 8 9 10"},
      {"its own numbered anew, headers marked read after new ones", "renum.alpha", alpha(1, 8, 100), TRUE,
       "101:8 102 103 104 106 107 108"},
      {"a sibling whose first four are its first four crossposted", "renum.omega", alpha(1, 4), FALSE,
       "1:8 2 3 4 6 7 8"},
      {"its own, all but its first and last cancelled on the server, six new", "renum.alpha",
       [&] {
         Rows rows = alpha(9, 14);
         rows.insert(rows.begin(), {{1, id('a', 1)}, {8, id('a', 8)}});
         return rows;
       }(),
       TRUE, "1:8 8 9 10 11 12 13 14"},
      {"its own numbered anew, all but its newest two expired", "renum.alpha", alpha(7, 10, 100), TRUE,
       "107 108 109 110"},
  };
  auto overview = [](int n, const std::string& key) {
    return std::to_string(n) + "\tSubject\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t" + key +
           "\t\t1234\t17\r\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    [&] {
      for (const auto& f : std::filesystem::directory_iterator(home + "NEWS"))
        std::filesystem::remove(f.path());
      doc = std::make_unique<CNewsDoc>();
      boxes->Clear();
      ASSERT_TRUE(doc->WriteGroupList(List({"renum.alpha", "renum.omega"})));
      ASSERT_EQ(doc->LoadGroups(), 0);
      CNewsGroupItem* item = Record("renum.alpha", 1);
      item->m_bSubscribed = 1;
      std::vector<std::string> keys;
      for (int n = 1; n <= 8; ++n) keys.push_back(id('a', n));
      ASSERT_TRUE(item->WriteHeaderFile(Headers({{1, "one", "", keys[0].c_str(), "", HDR_READ},
                                                 {2, "two", "", keys[1].c_str()},
                                                 {3, "three", "", keys[2].c_str()},
                                                 {4, "four", "", keys[3].c_str()},
                                                 {6, "six", "", keys[5].c_str()},
                                                 {7, "seven", "", keys[6].c_str()},
                                                 {8, "eight", "", keys[7].c_str()}}),
                                        1));
      item->m_nLastArticle = 8;
      doc->SetLastGroupId(1);
      doc->SetGroupsModified();
      doc->SaveGroups();
      std::string bytes = Read("NEWSGRPS.DAT");
      const size_t at = bytes.find("renum.alpha");
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at + 6, 5, "ZZZZZ");
      Write("NEWSGRPS.DAT", bytes);
      const std::string held = Read("a1");

      doc = std::make_unique<CNewsDoc>();
      doc->m_bMarkHeadersRead = c.markRead;
      ASSERT_EQ(doc->LoadGroups(), 0);
      ASSERT_EQ(boxes->Shown().size(), 1u) << "the damage is told";
      ASSERT_TRUE(doc->GetGroupMap().HasDamagedNames());
      auto fetch = [&](const char* name, const Rows& rows) {
        CGroupEntry* entry = doc->FindGroup(name, nullptr);
        EXPECT_EQ(doc->ToggleSubscription(entry), 1);
        std::string spool = "XOVER\r\n";
        for (const auto& [n, key] : rows) spool += overview(n, key);
        EXPECT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
        return doc->GetGroupItem(entry);
      };
      CNewsGroupItem* first = fetch(c.group, c.rows);
      ASSERT_NE(first, nullptr);
      if (std::string(c.group) != "renum.alpha") {
        EXPECT_EQ(first->m_nGroupId, 2u) << "a new id";
        EXPECT_TRUE(doc->GetGroupMap().HasDamagedNames()) << "still held";
        EXPECT_TRUE(Read("a1") == held) << "the held record's headers stay";
        first = fetch("renum.alpha", alpha(1, 8));
        ASSERT_NE(first, nullptr);
      }
      EXPECT_EQ(first->m_nGroupId, 1u);
      CArticleHeaderList headers;
      ASSERT_TRUE(first->LoadHeaders(&headers));
      EXPECT_EQ(Numbers(headers), c.kept);
      EXPECT_FALSE(doc->GetGroupMap().HasDamagedNames());
    }();
  }
}

// A record's name check that cannot be trusted is no verdict. Garbage over
// the check of renum.inkdqybd (1..4, 1 and 3 deleted, 2 read) is told at
// the next start and the check written again, so once garbage covers the
// name too the group's first fetch takes its record back, also numbered
// anew, its deleted articles staying deleted; so it does when both are
// covered at once (the check then names no group), and with the check
// intact. renum.rprzophc, whose name has the same check, fetches first with
// no article in common: it takes a new id and leaves the record held.
TEST_F(GroupListTest, AHeldRecordGoesBackToItsOwnGroupAndToNoOther) {
  const char* const own = "renum.inkdqybd";
  const char* const sibling = "renum.rprzophc";
  ASSERT_EQ(CNewsGroupItem::NameCheck(own), CNewsGroupItem::NameCheck(sibling)) << "two names, one check";
  const struct Case {
    const char* why;
    bool checkFirst;  // garbage over the check, a start, then over the name
    bool checkWithName;
    bool siblingFirst;
    int shift = 0;  // the server's numbers are the store's plus this
    bool onlyNew = false;        // the server has only 5..7, none of the record's
    bool siblingListed = true;   // else no other listed name has the check
  } cases[] = {
      {"garbage over the check, then over the name", true, false, false},
      {"garbage over the check and the name at once", false, true, false},
      {"the check intact", false, false, false},
      {"the check intact, the group numbered anew", false, false, false, 100},
      {"the sibling of the same check fetches first", false, false, true},
      {"garbage over the check, then over the name, the sibling first", true, false, true},
      {"garbage over the check and the name, the sibling first, numbered anew", false, true, true, 100},
      {"the check intact, the server has none of the record's articles, no other name of the check",
       false, false, false, 0, true, false},
  };
  auto key = [](const char* group, int n) {
    return "<" + std::string(group) + "." + std::to_string(n) + "@x>";
  };
  auto overview = [](int n, const std::string& id) {
    return std::to_string(n) + "\tSubject\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t" + id +
           "\t\t1234\t17\r\n";
  };
  auto checkAt = [](const std::string& bytes, const char* name) {
    const size_t at = bytes.find(name);
    std::string check;
    for (int i = 0; i < 4; ++i)
      check.push_back(static_cast<char>(CNewsGroupItem::NameCheck(name) >> (8 * i)));
    return at == std::string::npos ? std::string::npos : bytes.find(check, at);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    [&] {
      for (const auto& f : std::filesystem::directory_iterator(home + "NEWS"))
        std::filesystem::remove(f.path());
      doc = std::make_unique<CNewsDoc>();
      boxes->Clear();
      ASSERT_TRUE(doc->WriteGroupList(c.siblingListed ? List({own, sibling}) : List({own})));
      ASSERT_EQ(doc->LoadGroups(), 0);
      CNewsGroupItem* item = Record(own, 1);
      item->m_bSubscribed = 1;
      // 1 and 3 were deleted, 2 is read.
      const std::string k2 = key(own, 2), k4 = key(own, 4);
      item->m_nFirstArticle = 1;
      ASSERT_TRUE(item->WriteHeaderFile(
          Headers({{2, "two", "", k2.c_str(), "", HDR_READ}, {4, "four", "", k4.c_str()}}), 1));
      doc->SetLastGroupId(1);
      doc->SetGroupsModified();
      doc->SaveGroups();
      std::string bytes = Read("NEWSGRPS.DAT");
      const size_t check = checkAt(bytes, own);
      ASSERT_NE(check, std::string::npos);
      if (c.checkFirst) {
        bytes.replace(check, 4, "ZZZZ");
        Write("NEWSGRPS.DAT", bytes);
        doc = std::make_unique<CNewsDoc>();
        ASSERT_EQ(doc->LoadGroups(), 0);
        ASSERT_EQ(boxes->Shown().size(), 1u) << "the damaged check is told";
        EXPECT_EQ(boxes->Shown()[0].nIDPrompt, IDS_NEWS_GROUPS_FILE_DAMAGED);
        EXPECT_EQ(Read("NEWSGRPS.DAT.bad"), bytes);
        ASSERT_NE(doc->GetGroupMap().FindItem(own), nullptr);
        bytes = Read("NEWSGRPS.DAT");
        EXPECT_EQ(checkAt(bytes, own), check) << "written again";
        boxes->Clear();
      }
      if (c.checkWithName) bytes.replace(check, 4, "ZZZZ");
      bytes.replace(bytes.find(own) + 6, 5, "ZZZZZ");
      Write("NEWSGRPS.DAT", bytes);
      for (const auto& f : std::filesystem::directory_iterator(home + "NEWS"))
        if (f.path().filename().string().rfind("NEWSGRPS.DAT.bad", 0) == 0) std::filesystem::remove(f.path());
      const std::string held = Read("a1");

      doc = std::make_unique<CNewsDoc>();
      doc->m_bMarkHeadersRead = FALSE;
      ASSERT_EQ(doc->LoadGroups(), 0);
      ASSERT_EQ(boxes->Shown().size(), 1u) << "the damaged name is told";
      ASSERT_TRUE(doc->GetGroupMap().HasDamagedNames());
      auto fetch = [&](const char* name, const std::vector<std::string>& keys, int first = 1) {
        CGroupEntry* entry = doc->FindGroup(name, nullptr);
        EXPECT_EQ(doc->ToggleSubscription(entry), 1);
        std::string spool = "XOVER\r\n";
        int n = c.shift + first - 1;
        for (const std::string& k : keys) spool += overview(++n, k);
        EXPECT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
        return doc->GetGroupItem(entry);
      };
      DWORD nextId = 2;
      if (c.siblingFirst) {
        CNewsGroupItem* other = fetch(sibling, {key(sibling, 1), key(sibling, 2), key(sibling, 3)});
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->m_nGroupId, nextId++) << "a new id, not the held record's";
        EXPECT_TRUE(doc->GetGroupMap().HasDamagedNames()) << "still held";
        EXPECT_TRUE(Read("a1") == held) << "the held record's headers stay";
      }
      CNewsGroupItem* back = c.onlyNew ? fetch(own, {key(own, 5), key(own, 6), key(own, 7)}, 5)
                                       : fetch(own, {key(own, 1), k2, key(own, 3), k4});
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->m_nGroupId, 1u) << "its own record";
      CArticleHeaderList headers;
      ASSERT_TRUE(back->LoadHeaders(&headers));
      EXPECT_EQ(Numbers(headers), std::to_string(2 + c.shift) + ":" + std::to_string(HDR_READ) + " " +
                                      std::to_string(4 + c.shift) + (c.onlyNew ? " 5 6 7" : ""))
          << "the deleted stay deleted";
      EXPECT_FALSE(doc->GetGroupMap().HasDamagedNames());
      EXPECT_EQ(doc->GetLastGroupId(), nextId - 1) << "no new id";
    }();
  }
}

// The server stops listing a subscribed group; the new list is written, and
// the program is killed before it saves its records at exit. The next start
// tells no damage and sets no file aside: the group's record is held with
// its id and headers, and a later list that holds the group again gives it
// back.
TEST_F(GroupListTest, AListThatDropsAGroupReadsAsNoDamageAfterAKill) {
  ASSERT_TRUE(doc->WriteGroupList(List({"alt.gone", "alt.stays"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  for (DWORD id = 1; id <= 2; ++id) {
    CNewsGroupItem* item = Record(id == 1 ? "alt.gone" : "alt.stays", id);
    item->m_bSubscribed = 1;
    ASSERT_TRUE(item->WriteHeaderFile(Headers({{5, "five", "", "<5@test>", "", HDR_READ}}), id));
  }
  doc->SetLastGroupId(2);
  doc->SetGroupsModified();
  doc->SaveGroups();

  // As Get All Groups Listing does; the kill comes before the exit's save.
  ASSERT_TRUE(doc->WriteGroupList(List({"alt.stays"})));
  doc->SaveGroups();
  ASSERT_EQ(doc->LoadGroups(), 0);
  doc.reset();
  CNewsDoc next;
  ASSERT_EQ(next.LoadGroups(), 0);
  EXPECT_TRUE(boxes->Shown().empty()) << "no damage told";
  EXPECT_FALSE(Exists("NEWSGRPS.DAT.bad"));
  EXPECT_EQ(next.GetGroupMap().FindItem("alt.stays")->m_nGroupId, 2u);
  EXPECT_TRUE(next.GetGroupMap().HasDamagedNames()) << "held";
  EXPECT_GT(next.NewGroupId(), 2u);

  ASSERT_TRUE(next.WriteGroupList(List({"alt.gone", "alt.stays"})));
  ASSERT_EQ(next.LoadGroups(), 0);
  CNewsGroupItem* back = next.GetGroupMap().FindItem("alt.gone");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_nGroupId, 1u);
  EXPECT_EQ(back->m_bSubscribed, 1);
  EXPECT_TRUE(boxes->Shown().empty());
}

// The server's list drops g.one, whose record holds read marks, and g.two
// carries the same articles. The list's refresh holds g.one's record; g.two's
// first fetch gives g.two a new record and leaves g.one's held: its name and
// check are intact, so it is g.one's and no other group's.
TEST_F(GroupListTest, AGroupThatLeftTheListKeepsItsHeldRecordFromAnotherGroup) {
  ASSERT_TRUE(doc->WriteGroupList(List({"g.one", "g.two"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  CNewsGroupItem* item = Record("g.one", 1);
  item->m_bSubscribed = 1;
  ASSERT_TRUE(item->WriteHeaderFile(
      Headers({{1, "one", "", "<1@x>", "", HDR_READ}, {2, "two", "", "<2@x>"}}), 1));
  doc->SetLastGroupId(1);
  doc->SetGroupsModified();
  doc->SaveGroups();
  const std::string held = Read("a1");

  ASSERT_TRUE(doc->WriteGroupList(List({"g.two"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  ASSERT_TRUE(doc->GetGroupMap().HasDamagedNames()) << "g.one's record held";
  CGroupEntry* two = doc->FindGroup("g.two", nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(doc->ToggleSubscription(two), 1);
  const std::string spool =
      "XOVER\r\n1\tone\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t<1@x>\t\t1234\t17\r\n"
      "2\ttwo\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t<2@x>\t\t1234\t17\r\n.\r\n";
  ASSERT_TRUE(doc->MergeHeaderFile(two, Spool(spool).c_str()));
  CNewsGroupItem* got = doc->GetGroupItem(two);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->m_nGroupId, 2u) << "a new record, not g.one's";
  CArticleHeaderList headers;
  ASSERT_TRUE(got->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "1 2") << "no read mark of g.one's";
  EXPECT_TRUE(doc->GetGroupMap().HasDamagedNames()) << "g.one's record still held";
  EXPECT_TRUE(Read("a1") == held) << "g.one's headers stay";

  ASSERT_TRUE(doc->WriteGroupList(List({"g.one", "g.two"})));
  ASSERT_EQ(doc->LoadGroups(), 0);
  CNewsGroupItem* back = doc->GetGroupMap().FindItem("g.one");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_nGroupId, 1u) << "g.one takes its record back";
}

TEST_F(GroupListTest, CheckHeaderFile) {
  CNewsGroupItem* item = Record("a", 3);
  item->m_nHeaderCount = 5;
  item->m_nFirstArticle = 10;
  item->m_nLastArticle = 20;
  EXPECT_FALSE(doc->CheckHeaderFile(item));
  EXPECT_EQ(item->m_nHeaderCount, 0u);
  // Headers deleted by hand: the next fetch of new headers starts afresh.
  EXPECT_EQ(item->m_nLastArticle, 0u);
  EXPECT_EQ(item->m_nFirstArticle, 0u);
  EXPECT_TRUE(doc->IsGroupsModified());
  Write("a3", "x");
  EXPECT_TRUE(doc->CheckHeaderFile(item));
  EXPECT_FALSE(doc->CheckHeaderFile(nullptr));
}

}  // namespace
}  // namespace newstest
