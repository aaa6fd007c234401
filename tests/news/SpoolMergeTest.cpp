// Header download: the three spool layouts, the merge by article number,
// maintenance, the kill list, and the range asked of the server.

#include <cstdio>
#include <filesystem>

#include "net/MemStream.h"
#include "net/SortedStringList.h"
#include "news/NewsDialogs.h"
#include "news/store/NewsStrings.h"
#include "news/store/SpoolReader.h"
#include "platform/core/Time.h"
#include "tests/news/NewsTestSupport.h"
#include "tests/support/DialogScript.h"

namespace newstest {
namespace {

using SpoolMergeTest = NewsStoreTest;

std::string Overview(DWORD n, const std::string& subject, const std::string& refs = "",
                     const std::string& id = "") {
  return std::to_string(n) + "\t" + subject + "\tJoe <joe@example.org>\tTue, 03 Feb 1998 12:00:00 GMT\t" +
         (id.empty() ? "<" + std::to_string(n) + "@test>" : id) + "\t" + refs + "\t1234\t17\tXref: x\r\n";
}

// "alt.test", the one group of the list the store reads, with article
// maintenance off (the stored headers stay through each merge); null when
// the list could not be written or read.
CGroupEntry* ListedGroup(CNewsDoc& store) {
  auto* list = new CSortedStringList;
  list->Insert("alt.test");
  if (!store.WriteGroupList(list) || store.LoadGroups() != 0) return nullptr;
  store.m_nMaintenanceType = 3;
  return store.FindGroup("alt.test", nullptr);
}

// Parses a spool's lines after its tag with the group's parser.
CArticleHeaderList Parse(CNewsGroupItem& item, const std::string& path) {
  CArticleHeaderList out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return out;
  CSpoolReader reader(f);
  std::string_view tag;
  bool end = false;
  EXPECT_TRUE(reader.ReadLine(tag, end));
  item.m_nBadSpoolLines = 0;
  if (tag == "XOVER") item.ParseXoverSpool(out, reader);
  if (tag == "XHDR") item.ParseXhdrSpool(out, reader);
  if (tag == "HEAD") item.ParseHeadSpool(out, reader);
  item.m_nBadSpoolLines += reader.GetOverlongLines();
  std::fclose(f);
  return out;
}

TEST_F(SpoolMergeTest, MergeRules) {
  constexpr DWORD R = HDR_READ;
  struct Case {
    const char* what;
    std::vector<std::pair<DWORD, DWORD>> stored;  // number, flags
    std::vector<DWORD> fresh;
    const char* expected;
  } cases[] = {
      {"both empty", {}, {}, ""},
      {"nothing stored", {}, {4, 5}, "4 5"},
      {"nothing new", {{4, R}}, {}, "4:8"},
      {"new covers stored: the server's list, stored flags kept",
       {{3, R}, {4, R}, {6, R}},
       {2, 3, 4, 5, 7},
       "2 3:8 4:8 5 7"},
      {"new ends at the first stored", {{5, R}, {6, R}}, {3, 4, 5}, "3 4 5:8 6:8"},
      {"new starts at the last stored", {{1, R}, {2, R}}, {2, 3}, "1:8 2:8 3"},
      {"new overlaps the start", {{5, R}, {6, R}, {8, R}}, {3, 4, 5, 6, 7}, "3 4 5:8 6:8 8:8"},
      {"new starts inside", {{2, R}, {4, R}, {6, R}}, {3, 5, 7, 8}, "2:8 4:8 6:8 7 8"},
      {"new out of order and doubled", {{1, R}}, {9, 7, 8, 7}, "1:8 7 8 9"},
  };
  for (const Case& c : cases) {
    CArticleHeaderList stored, fresh, result;
    for (auto [n, flags] : c.stored) stored.push_back(Header({n, "s", "", "", "", flags}));
    for (DWORD n : c.fresh) fresh.push_back(Header({n, "n"}));
    CNewsGroupItem::MergeHeaders(fresh, stored, result);
    EXPECT_EQ(Numbers(result), c.expected) << c.what;
  }
}

TEST_F(SpoolMergeTest, OverviewLinesAreReadWholeAndBadOnesSkipped) {
  CNewsGroupItem* item = Record("alt.test", 1);
  const std::string longSubject(10 * 1024, 's');
  std::string spool = "XOVER\r\n" + Overview(1, "First") + Overview(2, longSubject, "<1@test>") +
                      "3\tSix\tfields\tonly\t<3@test>\t\r\n" + "x4\tBad number\ta\tb\t<4@test>\t\t1\t2\r\n" +
                      Overview(5, "", "", "<>").replace(Overview(5, "", "", "<>").find("<>"), 2, "") +
                      "6\tNo lines\ta\tb\t<6@test>\t\t1\t\r\n" + ".\r\n" + Overview(7, "After the end");
  CArticleHeaderList headers = Parse(*item, Spool(spool));
  ASSERT_EQ(Numbers(headers), "1 2 5 6");
  EXPECT_EQ(item->m_nBadSpoolLines, 2);
  EXPECT_EQ(Fields(*headers[0]), "1|<1@test>|Joe <joe@example.org>|First|17|-|Tue, 03 Feb 1998 12:00:00 GMT");
  EXPECT_EQ(headers[1]->GetFieldView(HDR_FIELD_SUBJECT), longSubject);
  EXPECT_STREQ(headers[1]->GetField(HDR_FIELD_REFERENCES), "<1@test>");
  // An empty Message-ID and subject: "<0>" and none.
  EXPECT_STREQ(headers[2]->GetField(HDR_FIELD_MESSAGE_ID), "<0>");
  EXPECT_EQ(headers[2]->GetField(HDR_FIELD_SUBJECT), nullptr);
  EXPECT_EQ(headers[3]->GetField(HDR_FIELD_LINES), nullptr);
}

TEST_F(SpoolMergeTest, LinesAcrossReadBlocksAndOverlongLines) {
  CNewsGroupItem* item = Record("alt.test", 1);
  // A 60 KB subject (a record holds at most 64 KB of texts) that the reader
  // gets in two blocks, and a 2 MB line that is no header.
  const std::string wide(60 * 1024, 'w');
  std::string spool = "XOVER\r\n" + Overview(1, "One") + Overview(2, wide) +
                      Overview(3, std::string(2 << 20, 'x')) + Overview(4, std::string(70 * 1024, 'y')) +
                      Overview(5, "Five") + ".\r\n";
  CArticleHeaderList headers = Parse(*item, Spool(spool));
  ASSERT_EQ(Numbers(headers), "1 2 5");
  EXPECT_EQ(headers[1]->GetFieldView(HDR_FIELD_SUBJECT), wide);
  // The 2 MB line is skipped whole; the 70 KB subject does not fit a record.
  EXPECT_EQ(item->m_nBadSpoolLines, 2);
}

TEST_F(SpoolMergeTest, XhdrValuesGoToTheirArticlesByNumber) {
  CNewsGroupItem* item = Record("alt.test", 1);
  std::string spool =
      "XHDR\r\n"
      "MESSAGE-ID\r\n1 <1@test>\r\n2 <2@test>\r\n3 (none)\r\n.\r\n"
      // Article 2 has no Subject line: 3 keeps its own.
      "SUBJECT\r\n1 One\r\n3 Three\r\n.\r\n"
      // Not answered by the server: the name line alone.
      "FROM\r\n"
      "LINES\r\n1 10\r\n2 (NONE)\r\n3 30\r\nbroken\r\n.\r\n"
      "DATE\r\n.\r\n"
      "REFERENCES\r\n3 <1@test>\r\n4 <2@test>\r\n.\r\n";
  CArticleHeaderList headers = Parse(*item, Spool(spool));
  ASSERT_EQ(Numbers(headers), "1 2 3 4");
  EXPECT_EQ(Fields(*headers[0]), "1|<1@test>|-|One|10|-|-");
  EXPECT_EQ(Fields(*headers[1]), "2|<2@test>|-|-|-|-|-");
  EXPECT_EQ(Fields(*headers[2]), "3|<0>|-|Three|30|<1@test>|-");
  EXPECT_EQ(Fields(*headers[3]), "4|<0>|-|-|-|<2@test>|-");
  EXPECT_EQ(item->m_nBadSpoolLines, 1);
}

TEST_F(SpoolMergeTest, HeadRepliesAreUnfolded) {
  CNewsGroupItem* item = Record("alt.test", 1);
  std::string spool =
      "HEAD\r\n.\r\n"
      "1\r\nPath: a!b\r\nsubject: A long\r\n\tsubject line\r\nFrom: Joe <joe@example.org>\r\n"
      "References:\r\n <0@test>\r\n  <00@test>\r\nMessage-ID: <1@test>\r\nX-Junk without a colon\r\n"
      "Injection-Info: news.example;\r\n posting-host=x\r\nLines: 3\r\n.\r\n"
      "2\r\nSubject: \r\nMessage-ID: <2@test>\r\nDate: Wed, 04 Feb 1998 08:30:00 GMT\r\n..dotted: "
      "value\r\n.\r\n";
  CArticleHeaderList headers = Parse(*item, Spool(spool));
  ASSERT_EQ(Numbers(headers), "1 2");
  EXPECT_EQ(Fields(*headers[0]),
            "1|<1@test>|Joe <joe@example.org>|A long\tsubject line|3|<0@test>  <00@test>|-");
  EXPECT_EQ(Fields(*headers[1]), "2|<2@test>|-|-|-|-|Wed, 04 Feb 1998 08:30:00 GMT");
  EXPECT_EQ(item->m_nBadSpoolLines, 1);
}

TEST_F(SpoolMergeTest, MergeWritesTheHeaderFileAndDeletesTheSpool) {
  CGroupEntry* entry = Group("alt.test");
  doc->m_nMaintenanceType = 3;
  std::string first = Spool("XOVER\r\n" + Overview(1, "One") + Overview(2, "Two") + ".\r\n");
  ASSERT_TRUE(doc->MergeHeaderFile(entry, first.c_str()));
  EXPECT_FALSE(std::filesystem::exists(first));
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_nGroupId, 1u);
  EXPECT_EQ(item->m_bSubscribed, 0);
  EXPECT_EQ(item->m_nHeaderCount, 2u);
  // The group's first header file: its record is saved with it.
  EXPECT_FALSE(doc->IsGroupsModified());
  EXPECT_TRUE(Exists("NEWSGRPS.DAT"));

  // The next download marks the stored headers read (MarkHeadersRead).
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool("XOVER\r\n" + Overview(3, "Three") + ".\r\n").c_str()));
  CArticleHeaderList headers;
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "1:8 2:8 3");
  EXPECT_EQ(item->m_nFirstArticle, 1u);
  EXPECT_EQ(item->m_nLastArticle, 3u);

  // A spool that cannot be read leaves everything as it was.
  const std::string before = Read("a1");
  EXPECT_FALSE(doc->MergeHeaderFile(entry, tmp.File("missing").c_str()));
  EXPECT_FALSE(doc->MergeHeaderFile(entry, Spool("").c_str()));
  EXPECT_EQ(Read("a1"), before);
  // No record is left behind for a group whose first merge failed.
  CGroupEntry* other = Group("alt.other");
  EXPECT_FALSE(doc->MergeHeaderFile(other, Spool("").c_str()));
  EXPECT_EQ(doc->GetGroupItem(other), nullptr);
}

// "Mark all headers read after downloading new ones" marks the stored
// headers when a fetch brings a header the store did not have, never when
// it brings only stored ones again.
TEST_F(SpoolMergeTest, StoredHeadersAreMarkedReadOnlyWhenNewOnesCome) {
  CGroupEntry* entry = ListedGroup(*doc);
  ASSERT_NE(entry, nullptr);
  doc->m_bMarkHeadersRead = TRUE;
  const std::string both = "XOVER\r\n" + Overview(1, "One") + Overview(2, "Two") + ".\r\n";
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(both).c_str()));
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(both).c_str()));
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  CArticleHeaderList headers;
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "1 2");
  ASSERT_TRUE(doc->MergeHeaderFile(
      entry,
      Spool("XOVER\r\n" + Overview(1, "One") + Overview(2, "Two") + Overview(3, "Three") + ".\r\n").c_str()));
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "1:8 2:8 3");
}

TEST_F(SpoolMergeTest, KillListDropsStoredAndNewHeaders) {
  CGroupEntry* entry = Group("alt.test");
  doc->m_nMaintenanceType = 3;
  ASSERT_TRUE(doc->MergeHeaderFile(
      entry, Spool("XOVER\r\n" + Overview(1, "Buy now") + Overview(2, "Hello") + ".\r\n").c_str()));
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  CStringArray subjects, authors;
  subjects.Add("Buy");
  authors.Add("troll@");
  item->WriteKillFile(subjects, authors);
  std::string spool = "XOVER\r\n" + Overview(3, "Buy more") + Overview(4, "Fine") +
                      "5\tFrom a troll\tT <troll@example.org>\tdate\t<5@test>\t\t1\t2\r\n.\r\n";
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool).c_str()));
  CArticleHeaderList headers;
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "2:8 4");
}

TEST_F(SpoolMergeTest, Maintenance) {
  // Today is 20 February 1998.
  AfxTimeSource previous = AfxSetTimeSource([] { return static_cast<time_t>(887976000); });
  struct Case {
    int type;
    const char* expected;
    bool articleFileKept;
  } cases[] = {
      {0, "20", false},
      {1, "11:32 12:16 20", true},
      {2, "13 14 15 20", true},
      {3, "10 11:32 12:16 13 14 15 20", true},
  };
  for (const Case& c : cases) {
    NewsStoreTest::TearDown();
    NewsStoreTest::SetUp();
    doc->m_nMaintenanceType = c.type;
    doc->m_nMaintenanceDays = 14;
    doc->m_bMarkHeadersRead = FALSE;
    CGroupEntry* entry = Group("alt.test");
    CNewsGroupItem* item = Record("alt.test", 1);
    item->WriteHeaderFile(
        Headers({{10, "old", "", "", "Tue, 03 Feb 1998 12:00:00 GMT"},
                 {11, "old with body", "", "", "Mon, 02 Feb 1998 12:00:00 GMT", HDR_HASBODY},
                 {12, "old attachment", "", "", "1 Jan 98 00:00 GMT", HDR_ATTACHMENT},
                 {13, "recent", "", "", "Sun, 15 Feb 1998 10:00:00 GMT"},
                 {14, "no date"},
                 {15, "unreadable date", "", "", "yesterday"}}),
        1);
    Write("a1.art", "body");
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool("XOVER\r\n" + Overview(20, "new") + ".\r\n").c_str()));
    CArticleHeaderList headers;
    ASSERT_TRUE(item->LoadHeaders(&headers));
    EXPECT_EQ(Numbers(headers), c.expected) << c.type;
    EXPECT_EQ(Exists("a1.art"), c.articleFileKept) << c.type;
  }
  AfxSetTimeSource(previous);
}

TEST_F(SpoolMergeTest, GroupShownByAPaneGetsTheMergedHeaders) {
  CGroupEntry* entry = Group("alt.test");
  doc->m_nMaintenanceType = 0;
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool("XOVER\r\n" + Overview(1, "One") + ".\r\n").c_str()));
  // A pane shows the group and the user marks the article.
  ++entry->m_nUseCount;
  doc->LoadGroupHeaders(entry);
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  ASSERT_EQ(item->m_headers.size(), 1u);
  item->m_headers[0]->SetFlag(HDR_MARKED);
  item->SetModified(TRUE);

  // Maintenance that drops every old header must not free the pane's.
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool("XOVER\r\n" + Overview(2, "Two") + ".\r\n").c_str()));
  EXPECT_EQ(Numbers(item->m_headers), "2");
  EXPECT_EQ(doc->GetThreadCount(entry), 1);
  doc->m_nMaintenanceType = 3;
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool("XOVER\r\n" + Overview(3, "Three") + ".\r\n").c_str()));
  item->m_headers[0]->SetFlag(HDR_MARKED);
  item->SetModified(TRUE);
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool("XOVER\r\n" + Overview(4, "Four") + ".\r\n").c_str()));
  // The flag set in memory reached the file before the merge; the headers
  // in memory are the merged ones, and writing them back changes nothing.
  EXPECT_EQ(Numbers(item->m_headers), "2:10 3:8 4");
  EXPECT_EQ(doc->ReleaseGroup(entry), 0);
  EXPECT_TRUE(item->m_headers.empty());
  CArticleHeaderList headers;
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "2:10 3:8 4");
}

TEST_F(SpoolMergeTest, HeaderRange) {
  // first, last, count of the GROUP reply; the record's last article (-1
  // for no record); prompt type and count; what the dialog does (-1: it
  // must not show; else the count typed, 0 cancels).
  struct Case {
    DWORD first, last, count;
    long recordLast;
    int promptType, promptCount;
    int typed;
    bool result;
    DWORD wantFirst, wantLast;
    int shownAvailable = 0, shownCount = 0;
  } cases[] = {
      {0, 0, 5, -1, 2, 400, -1, false, 0, 0},
      {5, 4, 5, -1, 2, 400, -1, false, 5, 4},
      {1, 10, 0, -1, 2, 400, -1, false, 1, 10},
      // Without a record: never prompt, or a count within the setting.
      {1, 350, 350, -1, 2, 400, -1, true, 1, 350},
      {1, 350, 350, -1, 1, 400, -1, true, 1, 350},
      // 500 new articles with the setting at 400: the dialog proposes 400,
      // OK fetches the oldest 400.
      {1, 500, 500, -1, 1, 400, 400, true, 1, 400, 500, 400},
      {1, 500, 500, -1, 0, 400, 0, false, 1, 500, 500, 400},
      // With a record: from its last article on; the newest count only.
      {1, 500, 500, 450, 1, 400, -1, true, 451, 500},
      {1, 1000, 100, 0, 2, 400, -1, true, 901, 1000},
      {1, 1000, 100, 0, 0, 40, 3500, true, 901, 1000, 100, 40},
      {1, 100, 100, 100, 1, 400, -1, false, 1, 100},
  };
  for (const Case& c : cases) {
    NewsStoreTest::TearDown();
    NewsStoreTest::SetUp();
    CGroupEntry* entry = Group("alt.test");
    if (c.recordLast >= 0) {
      Record("alt.test", 1)->m_nLastArticle = static_cast<DWORD>(c.recordLast);
      Write("a1", "headers");
    }
    doc->m_nHeaderPromptType = c.promptType;
    doc->m_nHeaderPromptCount = c.promptCount;
    testsupport::DialogScript dialogs;
    std::string available, proposed;
    if (c.typed >= 0) {
      dialogs.When("Header Range", [&](CDialog& dlg) {
        available = testsupport::DialogScript::Text(dlg, 1139);
        proposed = testsupport::DialogScript::Text(dlg, 1138);
        testsupport::DialogScript::SetText(dlg, 1138, std::to_string(c.typed).c_str());
        testsupport::DialogScript::Click(dlg, IDOK);
      });
    }
    DWORD first = c.first, last = c.last;
    EXPECT_EQ(doc->GetHeaderRange(entry, c.count, &first, &last) != FALSE, c.result)
        << c.first << "-" << c.last;
    EXPECT_EQ(first, c.wantFirst) << c.first << "-" << c.last;
    EXPECT_EQ(last, c.wantLast) << c.first << "-" << c.last;
    EXPECT_TRUE(dialogs.AllShown());
    if (c.typed >= 0) {
      EXPECT_EQ(available, std::to_string(c.shownAvailable));
      EXPECT_EQ(proposed, std::to_string(c.shownCount));
    }
  }
}

TEST_F(SpoolMergeTest, NoUnreadArticlesIsSaidOnlyWhenAlwaysAsking) {
  CGroupEntry* entry = Group("alt.test");
  Record("alt.test", 1)->m_nLastArticle = 100;
  Write("a1", "headers");
  for (int type : {0, 1, 2}) {
    boxes->Clear();
    doc->m_nHeaderPromptType = type;
    DWORD first = 1, last = 100;
    EXPECT_FALSE(doc->GetHeaderRange(entry, 100, &first, &last));
    EXPECT_EQ(Shown(), type == 0 ? std::vector<std::string>{"No unread articles in\n[alt.test]"}
                                 : std::vector<std::string>{})
        << type;
  }
  // Its headers deleted by hand: the articles are fetched again.
  std::remove(NewsFile("a1").c_str());
  DWORD first = 1, last = 100;
  EXPECT_TRUE(doc->GetHeaderRange(entry, 100, &first, &last));
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(last, 100u);
}

// Headers the user deleted stay deleted across a start: the group keeps its
// range in a header file of no records, and the next fetch asks only for
// newer articles. A header file the range needs and that is gone still
// counts as lost; a store written before (an emptied group had neither file
// nor range) reads as it did.
TEST_F(SpoolMergeTest, AGroupWhoseHeadersWereAllDeletedKeepsItsRange) {
  struct Case {
    const char* why;
    bool keepRange;    // deleted by the user (else emptied as the earlier store left it)
    DWORD deleteFrom;  // the user deletes the headers from this article on
    bool fileLost;     // a1 is gone before the next start
    DWORD wantFirst;   // of the next fetch for a GROUP reply of 3-6
    const char* headers;
  } cases[] = {
      {"emptied", true, 3, false, 6, "6"},
      {"the newest deleted", true, 5, false, 6, "3:8 4:8 6"},
      {"emptied, then its header file lost", true, 3, true, 3, "3 4 5 6"},
      {"emptied in an earlier store", false, 3, true, 3, "3 4 5 6"},
  };
  auto overviews = [](DWORD first, DWORD last) {
    std::string spool = "XOVER\r\n";
    for (DWORD n = first; n <= last; ++n) spool += Overview(n, "s" + std::to_string(n));
    return spool + ".\r\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    NewsStoreTest::TearDown();
    std::filesystem::remove_all(home + "NEWS");
    NewsStoreTest::SetUp();
    CGroupEntry* entry = ListedGroup(*doc);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(overviews(3, 5)).c_str()));
    CNewsGroupItem* item = doc->GetGroupItem(entry);
    ASSERT_NE(item, nullptr);
    if (c.keepRange) {
      // The header pane: the headers selected and deleted, then another
      // group selected.
      ++entry->m_nUseCount;
      doc->LoadGroupHeaders(entry);
      CArticleNumberMap chosen;
      for (auto& h : item->m_headers)
        if (h->m_nArticle >= c.deleteFrom) chosen[h->m_nArticle] = h.get();
      doc->DeleteArticles(entry, chosen);
      doc->ReleaseGroup(entry);
      if (c.deleteFrom == 3) {
        EXPECT_EQ(Read("a1"), std::string("\xE1\x93\x04\x00\x03\x00\x00\x00\x05\x00\x00\x00", 12));
      }
    } else {
      ASSERT_EQ(std::remove(NewsFile("a1").c_str()), 0);
      item->m_nFirstArticle = item->m_nLastArticle = item->m_nHeaderCount = 0;
      doc->SetGroupsModified();
    }
    ASSERT_TRUE(doc->SaveModified());
    if (c.fileLost) std::remove(NewsFile("a1").c_str());

    CNewsDoc next;
    ASSERT_EQ(next.LoadGroups(), 0);
    next.m_nMaintenanceType = 3;  // the stored headers stay through the merge
    CGroupEntry* again = next.FindGroup("alt.test", nullptr);
    ASSERT_NE(again, nullptr);
    DWORD first = 3, last = 6;
    ASSERT_TRUE(next.GetHeaderRange(again, 4, &first, &last));
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(last, 6u);
    ASSERT_TRUE(next.MergeHeaderFile(again, Spool(overviews(first, last)).c_str()));
    CArticleHeaderList headers;
    ASSERT_TRUE(next.GetGroupItem(again)->LoadHeaders(&headers));
    EXPECT_EQ(Numbers(headers), c.headers);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
  }
}

// A server that numbers a group down (the group made again, its spool
// rebuilt): the fetch takes the server's list. An article it still has
// under its number keeps its header and stored body; the old numbering's
// others go with their bodies, so a new article of such a number shows its
// own body, never the old one.
TEST_F(SpoolMergeTest, AfterTheServerNumbersTheGroupDownItsListReplacesTheStoredOne) {
  CGroupEntry* entry = ListedGroup(*doc);
  ASSERT_NE(entry, nullptr);
  std::string spool = "XOVER\r\n";
  for (DWORD n = 1; n <= 11; ++n) spool += Overview(n, "old " + std::to_string(n));
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  ASSERT_NE(item, nullptr);
  for (DWORD n : {1u, 2u})
    ASSERT_EQ(item->AppendArticleBody(n, "Subject: old " + std::to_string(n) + "\r\n\r\nold body\r\n.\r\n"),
              NewsStoreStatus::Ok);

  // The server now holds 1 (the same article) and a new 2. Before new
  // headers are offered the stored ones in its range are asked again, as
  // the news window does; the new 2 shows the new numbering.
  const std::string server = Overview(1, "old 1") + Overview(2, "new 2", "", "<new2@test>");
  DWORD first = 0, last = 0;
  ASSERT_TRUE(doc->GetNumberingCheckRange(entry, 1, 2, &first, &last));
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(last, 2u);
  doc->CheckNumbering(entry, Spool("XOVER\r\n" + server + ".\r\n").c_str());
  first = 1, last = 2;
  ASSERT_TRUE(doc->GetHeaderRange(entry, 2, &first, &last));
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(last, 2u);
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool("XOVER\r\n" + server + ".\r\n").c_str()));
  EXPECT_EQ(item->m_nLastArticle, 2u);
  CArticleHeaderList headers;
  ASSERT_TRUE(item->LoadHeaders(&headers));
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_TRUE(headers[0]->TestFlag(HDR_HASBODY));
  EXPECT_EQ(headers[1]->m_dwFlags, 0u) << "a new article";
  EXPECT_EQ(Fields(*headers[1]).find("new 2") != std::string::npos, true) << Fields(*headers[1]);
  ASSERT_TRUE(item->GetArticleText(headers[0].get()));
  EXPECT_NE(std::string(item->GetArticleTextBuffer()).find("old body"), std::string::npos);
  ASSERT_EQ(item->AppendArticleBody(2, "Subject: new 2\r\n\r\nnew body\r\n.\r\n"), NewsStoreStatus::Ok);
  headers[1]->SetFlag(HDR_HASBODY);
  ASSERT_TRUE(item->GetArticleText(headers[1].get()));
  EXPECT_NE(std::string(item->GetArticleTextBuffer()).find("new body"), std::string::npos)
      << item->GetArticleTextBuffer();

  // Numbers that go up again are fetched from the last one on.
  first = 1, last = 3;
  ASSERT_TRUE(doc->GetHeaderRange(entry, 3, &first, &last));
  EXPECT_EQ(first, 3u);
}

// The program killed right after a merge of a new numbering, before the
// group records were saved: the header file holds the new range (1..3),
// NEWSGRPS.DAT the old one (1..11). At the next start the record takes the
// header file's range, so when the server has moved on to 1..12 the fetch
// starts after 3 and no article is skipped.
TEST_F(SpoolMergeTest, AKillBetweenTheMergeAndTheSaveSkipsNoArticles) {
  CGroupEntry* entry = ListedGroup(*doc);
  ASSERT_NE(entry, nullptr);
  std::string spool = "XOVER\r\n";
  for (DWORD n = 1; n <= 11; ++n) spool += Overview(n, "old " + std::to_string(n));
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
  ASSERT_TRUE(doc->SaveModified());
  const std::string saved = Read("NEWSGRPS.DAT");

  // The server now numbers the group 1..3 with new articles: the check of
  // the stored ones in that range shows it, and the three are fetched.
  spool = "XOVER\r\n";
  for (DWORD n = 1; n <= 3; ++n) spool += Overview(n, "new", "", "<new" + std::to_string(n) + "@test>");
  spool += ".\r\n";
  DWORD first = 0, last = 0;
  ASSERT_TRUE(doc->GetNumberingCheckRange(entry, 1, 3, &first, &last));
  doc->CheckNumbering(entry, Spool(spool).c_str());
  first = 1, last = 3;
  ASSERT_TRUE(doc->GetHeaderRange(entry, 3, &first, &last));
  ASSERT_EQ(first, 1u);
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool).c_str()));
  ASSERT_EQ(Read("NEWSGRPS.DAT"), saved) << "killed before the save";

  CNewsDoc next;
  ASSERT_EQ(next.LoadGroups(), 0);
  CGroupEntry* again = next.FindGroup("alt.test", nullptr);
  CNewsGroupItem* item = next.GetGroupItem(again);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_nFirstArticle, 1u);
  EXPECT_EQ(item->m_nLastArticle, 3u);
  EXPECT_EQ(item->m_nHeaderCount, 3u);
  first = 1, last = 12;
  ASSERT_TRUE(next.GetHeaderRange(again, 12, &first, &last));
  EXPECT_EQ(first, 4u);
  EXPECT_EQ(last, 12u);
}

// The program killed after a group's first fetch: its record is in
// NEWSGRPS.DAT with the merge, and if the kill came before even that, its
// header file is taken back at the next start by the group its stored
// articles name. Either way the group comes back subscribed with its
// headers, and the next fetch adds to its files.
TEST_F(SpoolMergeTest, AKillAfterAGroupsFirstFetchLosesNeitherTheGroupNorItsFiles) {
  for (bool bBeforeTheSave : {false, true}) {
    SCOPED_TRACE(bBeforeTheSave ? "killed before the record was saved" : "killed after the merge");
    NewsStoreTest::TearDown();
    std::filesystem::remove_all(home + "NEWS");
    NewsStoreTest::SetUp();
    CGroupEntry* entry = ListedGroup(*doc);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(doc->ToggleSubscription(entry), 1);
    std::string spool = "XOVER\r\n";
    for (DWORD n = 1; n <= 3; ++n) spool += Overview(n, "s" + std::to_string(n));
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool + ".\r\n").c_str()));
    CMemStream stream;
    const std::string text =
        "Newsgroups: alt.test\r\nXref: news.example.org alt.test:1\r\nMessage-ID: <1@test>\r\n"
        "Subject: s1\r\n\r\nbody\r\n.\r\n";
    stream.Write(text.data(), static_cast<UINT>(text.size()));
    ASSERT_TRUE(doc->StoreArticleBody(entry, 1, &stream));
    if (bBeforeTheSave) std::remove(NewsFile("NEWSGRPS.DAT").c_str());

    CNewsDoc next;
    ASSERT_EQ(next.LoadGroups(), 0);
    CGroupEntry* again = next.FindGroup("alt.test", nullptr);
    CNewsGroupItem* item = next.GetGroupItem(again);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_nGroupId, 1u);
    EXPECT_EQ(item->m_bSubscribed, 1);
    EXPECT_EQ(item->m_nLastArticle, 3u);
    CArticleHeaderList headers;
    ASSERT_TRUE(item->LoadHeaders(&headers));
    EXPECT_EQ(Numbers(headers), "1:32 2 3");
    next.m_nMaintenanceType = 3;
    ASSERT_TRUE(next.MergeHeaderFile(again, Spool("XOVER\r\n" + Overview(4, "s4") + ".\r\n").c_str()));
    EXPECT_FALSE(Exists("a2"));
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
  }
}

// A renumbering merge writes the header file and then rewrites the article
// file: a kill between the two (or a rewrite that failed) leaves the new
// numbering's headers over the old numbering's bodies. A body is still
// shown only under its own article's header, found by its Message-ID, and
// a body that comes later for a number an old one holds is its own.
TEST_F(SpoolMergeTest, BodiesLeftUnderTheOldNumbersAreShownUnderTheirOwnHeaders) {
  CGroupEntry* entry = ListedGroup(*doc);
  ASSERT_NE(entry, nullptr);
  auto spool = [](const std::vector<std::pair<DWORD, char>>& articles) {
    std::string text = "XOVER\r\n";
    for (const auto& [n, a] : articles)
      text += Overview(n, std::string("article ") + a, "", std::string("<") + a + "@x.test>");
    return text + ".\r\n";
  };
  auto body = [](char a) {
    return std::string("Message-ID: <") + a + "@x.test>\r\nSubject: article " + a + "\r\n\r\nThe text of " +
           a + ".\r\n.\r\n";
  };
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(spool({{10, 'A'}, {11, 'B'}, {12, 'C'}})).c_str()));
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->AppendArticleBody(10, body('A')), NewsStoreStatus::Ok);
  ASSERT_EQ(item->AppendArticleBody(11, body('B')), NewsStoreStatus::Ok);
  const std::string oldBodies = Read("a1.art");

  // Numbered anew: D, A, B, E; the article file as it was before the merge.
  const std::string renumbered = spool({{10, 'D'}, {11, 'A'}, {12, 'B'}, {13, 'E'}});
  DWORD first = 0, last = 0;
  ASSERT_TRUE(doc->GetNumberingCheckRange(entry, 10, 13, &first, &last));
  doc->CheckNumbering(entry, Spool(renumbered).c_str());
  first = 10, last = 13;
  ASSERT_TRUE(doc->GetHeaderRange(entry, 4, &first, &last));
  ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(renumbered).c_str()));
  ASSERT_TRUE(doc->SaveModified());
  Write("a1.art", oldBodies);

  CNewsDoc next;
  ASSERT_EQ(next.LoadGroups(), 0);
  CGroupEntry* again = next.FindGroup("alt.test", nullptr);
  ++again->m_nUseCount;
  next.LoadGroupHeaders(again);
  CNewsGroupItem* loaded = next.GetGroupItem(again);
  ASSERT_NE(loaded, nullptr);
  auto shown = [&](DWORD n) -> std::string {
    CArticleHeader* h = loaded->FindArticle(n);
    if (!h) return "no header";
    next.GetArticleText(h, again);
    const std::string text = next.GetArticleTextBuffer(again);
    const size_t at = text.find("The text of ");
    return at == std::string::npos ? text.substr(0, text.find('\r')) : text.substr(at, 13);
  };
  EXPECT_EQ(shown(11), "The text of A");
  EXPECT_EQ(shown(12), "The text of B");
  EXPECT_EQ(shown(10), "<< To download article body, double click or hit the Enter key >>");

  // D's body arrives under 10, where A's old one lies.
  CMemStream stream;
  const std::string d = body('D');
  stream.Write(d.data(), static_cast<UINT>(d.size()));
  ASSERT_TRUE(next.StoreArticleBody(again, 10, &stream));
  EXPECT_EQ(shown(10), "The text of D");
  EXPECT_EQ(shown(11), "The text of A");

  // Deleting A takes its own body, not B's that lies under A's number.
  CArticleNumberMap chosen;
  chosen[11] = loaded->FindArticle(11);
  next.DeleteArticles(again, chosen);
  EXPECT_EQ(shown(12), "The text of B");
  EXPECT_EQ(Read("a1.art").find("The text of A"), std::string::npos);
  EXPECT_TRUE(Shown().empty()) << Shown()[0];
}

// A fetch of a group numbered anew that ends before the server's last has
// not reached the stored articles after the newest it showed: they stay
// with their bodies, until a fetch shows the server no longer has them;
// never under a number past the articles fetched, where new ones come.
TEST_F(SpoolMergeTest, StoredArticlesAFetchOfANewNumberingDidNotReachStay) {
  auto spool = [](const std::vector<std::pair<DWORD, char>>& articles) {
    std::string text = "XOVER\r\n";
    for (const auto& [n, a] : articles)
      text += Overview(n, std::string("article ") + a, "", std::string("<") + a + "@x.test>");
    return text + ".\r\n";
  };
  // Stored as 1..5, or as 201..205 above the numbers the server now gives.
  const struct {
    DWORD base;
    const char* kept;
    DWORD bodyAt;
  } cases[] = {{0, "4D 5E 101A 102B 103C ", 5}, {200, "99D 100E 101A 102B 103C ", 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    std::filesystem::remove_all(home + "NEWS");
    ASSERT_TRUE(std::filesystem::create_directories(home + "NEWS"));
    doc = std::make_unique<CNewsDoc>();
    CGroupEntry* entry = ListedGroup(*doc);
    ASSERT_NE(entry, nullptr);
    const DWORD b = c.base;
    ASSERT_TRUE(doc->MergeHeaderFile(
        entry, Spool(spool({{b + 1, 'A'}, {b + 2, 'B'}, {b + 3, 'C'}, {b + 4, 'D'}, {b + 5, 'E'}})).c_str()));
    CNewsGroupItem* item = doc->GetGroupItem(entry);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->AppendArticleBody(b + 5, "Message-ID: <E@x.test>\r\n\r\nThe text of E.\r\n.\r\n"),
              NewsStoreStatus::Ok);
    // The server has 101..300; the fetch's rows end at 103.
    DWORD first = 0, last = 0;
    ASSERT_TRUE(doc->GetNumberingCheckRange(entry, 101, 300, &first, &last));
    const std::string rows = spool({{101, 'A'}, {102, 'B'}, {103, 'C'}});
    doc->CheckNumbering(entry, Spool(rows).c_str());
    first = 101, last = 300;
    doc->m_nHeaderPromptType = 2;
    ASSERT_TRUE(doc->GetHeaderRange(entry, 200, &first, &last));
    EXPECT_EQ(first, 101u);
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(rows).c_str()));
    ++entry->m_nUseCount;
    doc->LoadGroupHeaders(entry);
    item = doc->GetGroupItem(entry);
    std::string numbers;
    for (const auto& h : item->m_headers)
      numbers += std::to_string(h->m_nArticle) +
                 std::string(h->GetFieldView(HDR_FIELD_MESSAGE_ID).substr(1, 1)) + " ";
    EXPECT_EQ(numbers, c.kept);
    CArticleHeader* e = item->FindArticle(c.bodyAt);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->TestFlag(HDR_HASBODY));
    ASSERT_TRUE(item->GetArticleText(e));
    EXPECT_NE(std::string(item->GetArticleTextBuffer()).find("The text of E."), std::string::npos);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
  }
}

// A fetch of new headers that started past the stored last (a server count
// narrower than its range) skipped the numbers between: they are noted in
// a1.skp, not taken as deleted here, and Get All Headers brings them; a
// number deleted here stays out. A damaged or missing note is no note.
TEST_F(SpoolMergeTest, NumbersAFetchSkippedAreFetchedLaterNotTakenAsDeleted) {
  auto range = [](DWORD first, DWORD last, DWORD leaveOut = 0) {
    std::string out = "XOVER\r\n";
    for (DWORD n = first; n <= last; ++n)
      if (n != leaveOut) out += Overview(n, "s" + std::to_string(n));
    return out + ".\r\n";
  };
  auto numbers = [](CNewsGroupItem* item) {
    CArticleHeaderList headers;
    std::string out;
    if (!item->LoadHeaders(&headers)) return std::string("(none)");
    for (const auto& h : headers) out += (out.empty() ? "" : " ") + std::to_string(h->m_nArticle);
    return out;
  };
  const struct {
    const char* why;
    const char* note;  // a1.skp replaced by this before Get All Headers; null: as written
    const char* kept;
  } cases[] = {
      {"as written", nullptr, "1 2 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"},
      {"damaged", "9-x\n", "1 2 4 5 6 7 8 16 17 18 19 20"},
      {"out of order", "16-20\n9-15\n", "1 2 4 5 6 7 8 16 17 18 19 20"},
      {"missing", "", "1 2 4 5 6 7 8 16 17 18 19 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    doc.reset();
    std::filesystem::remove_all(home + "NEWS");
    std::filesystem::create_directories(home + "NEWS");
    doc = std::make_unique<CNewsDoc>();
    CGroupEntry* entry = ListedGroup(*doc);
    ASSERT_NE(entry, nullptr);
    // 1-8 stored, 3 deleted here.
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(range(1, 8, 3)).c_str()));
    CNewsGroupItem* item = doc->GetGroupItem(entry);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(range(16, 20)).c_str()));
    EXPECT_EQ(Read("a1.skp"), "9-15\n");
    if (c.note && *c.note) Write("a1.skp", c.note);
    if (c.note && !*c.note) std::filesystem::remove(NewsFile("a1.skp"));
    // Get All Headers.
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(range(1, 20)).c_str()));
    EXPECT_EQ(numbers(item), c.kept);
    // The fetch spanned the noted numbers: the note is gone.
    EXPECT_FALSE(Exists("a1.skp"));
    ASSERT_TRUE(doc->MergeHeaderFile(entry, Spool(range(23, 24)).c_str()));
    EXPECT_EQ(Read("a1.skp"), "21-22\n");
    item->DeleteFiles();
    EXPECT_FALSE(Exists("a1.skp"));
  }
  // The note keeps a few ranges: touching ones merge, the lowest go first.
  CNewsGroupItem::NumberRanges skipped;
  for (DWORD n = 1; n <= 20; ++n) CNewsGroupItem::AddSkipped(skipped, 10 * n, 10 * n + 1);
  CNewsGroupItem::AddSkipped(skipped, 202, 205);
  ASSERT_EQ(skipped.size(), CNewsGroupItem::kMaxSkipped);
  EXPECT_EQ(skipped.front(), std::make_pair(DWORD{50}, DWORD{51}));
  EXPECT_EQ(skipped.back(), std::make_pair(DWORD{200}, DWORD{205}));
}

}  // namespace
}  // namespace newstest
