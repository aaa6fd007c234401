// Threading, the article text, bodies deleted from the article file, flags
// changed in memory and in the file, and the kill list dialog.

#include <functional>

#include "net/MemStream.h"
#include "news/NewsWindowLinks.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsStoreResult.h"
#include "news/store/NewsStrings.h"
#include "platform/core/Home.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "tests/news/NewsTestSupport.h"
#include "tests/support/DialogScript.h"

namespace newstest {
namespace {

using testsupport::DialogScript;

// Fixture for the group record in memory: helpers load a header list for alt.test as group id 1,
// store bodies, and print the threads.
class ThreadsAndBodiesTest : public NewsStoreTest {
 protected:
  // The threads as "subject numbers | ..." in thread order.
  static std::string Threads(const CNewsGroupItem& item) {
    // Numbers are separated by a space unless the output is empty or already ends in the space of
    // " | ", giving strings such as "1 4 3 | 2 7".
    std::string out;
    for (const auto& t : item.m_threads) {
      if (!out.empty()) out += " | ";
      for (const CArticleHeader* h : t->m_members)
        out += (out.empty() || out.back() == ' ' ? "" : " ") + std::to_string(h->m_nArticle);
    }
    return out;
  }

  // Writes the list as the header file of group id 1, then raises the use count before
  // LoadGroupHeaders, as a pane holding the group would. The count stays raised until ReleaseGroup
  // runs or the test sets it back to 0.
  CNewsGroupItem* Loaded(CArticleHeaderList headers) {
    CGroupEntry* entry = Group("alt.test");
    CNewsGroupItem* item = Record("alt.test", 1);
    item->WriteHeaderFile(headers, 1);
    ++entry->m_nUseCount;
    doc->LoadGroupHeaders(entry);
    return item;
  }

  // Each call expects success, so one article number may be stored only once per test.
  void Store(DWORD n, const std::string& body) {
    CMemStream stream;
    stream.Write(body.data(), static_cast<int>(body.size()));
    EXPECT_TRUE(doc->StoreArticleBody(Group("alt.test"), n, &stream)) << n;
  }
};

TEST_F(ThreadsAndBodiesTest, Threading) {
  // Expected result: 4 joins 1 by the same subject and 3 joins them as a reply to 1. 7 goes with 2
  // by subject despite its reference to 1, each empty subject stands alone, and 5 and 6 share the
  // missing parent <99@test>.
  CNewsGroupItem* item = Loaded(Headers({
      {1, "Cats"},
      {2, "Dogs"},
      {3, "Re: Cats", "<1@test> <2@test>"},
      {4, "Cats"},
      // A reply to an article not in the group joins another reply to it.
      {5, "Re: Lost", "<99@test>"},
      {6, "Re: Lost again", "<99@test> <5@test>"},
      // The same subject wins over the references.
      {7, "Dogs", "<1@test>"},
      {8, ""},
      {9, ""},
  }));
  // Within the Cats thread the reply 3 comes after 4. The thread of 5 and 6 comes last, although 5
  // is lower than 8.
  EXPECT_EQ(Threads(*item), "1 4 3 | 2 7 | 8 | 9 | 5 6");
  EXPECT_EQ(doc->GetThreadCount(Group("alt.test")), 5);
  CArticleThread* cats = doc->GetThread(0, Group("alt.test"));
  ASSERT_NE(cats, nullptr);
  EXPECT_EQ(cats->GetArticleCount(), 3);
  // A thread of three members does not count as an article, and HasUnread becomes false only after
  // every member carries HDR_READ.
  EXPECT_FALSE(cats->IsArticle());
  EXPECT_EQ(cats->GetArticle(2)->m_pThread, cats);
  EXPECT_TRUE(cats->HasUnread());
  for (CArticleHeader* h : cats->m_members) h->SetFlag(HDR_READ);
  EXPECT_FALSE(cats->HasUnread());
  // With five threads, index 5 is one past the end and gives null.
  EXPECT_EQ(doc->GetThread(5, Group("alt.test")), nullptr);

  // FreeAll clears the old headers and threads before the new list is swapped in. With 1000
  // distinct subjects and no references, BuildThreads makes 1000 threads of one article each.
  CArticleHeaderList many;
  for (DWORD n = 1; n <= 1000; ++n) many.push_back(Header({n, ("topic " + std::to_string(n)).c_str()}));
  item->FreeAll();
  item->m_headers.swap(many);
  item->BuildThreads();
  EXPECT_EQ(item->m_threads.size(), 1000u);
}

TEST_F(ThreadsAndBodiesTest, ArticleTextOfStoredAndMissingBodies) {
  CNewsGroupItem* item =
      Loaded(Headers({{1, "Stored"}, {2, "Expired", "", "", "", HDR_EXPIRED | HDR_RETRIEVING}}));
  // One level of dots is removed on reading: "..starts" becomes ".starts" and "...two" becomes
  // "..two", and the final ".\r\n" is dropped.
  Store(1, "Subject: Stored\r\n\r\n..starts with a dot\r\n...two dots\r\nlast\r\n.\r\n");
  CArticleHeader* stored = item->m_headers[0].get();
  EXPECT_TRUE(stored->TestFlag(HDR_HASBODY));
  ASSERT_TRUE(doc->GetArticleText(stored, Group("alt.test")));
  EXPECT_STREQ(doc->GetArticleTextBuffer(Group("alt.test")),
               "Subject: Stored\r\n\r\n.starts with a dot\r\n..two dots\r\nlast\r\n");

  std::string extracted = tmp.File("extract");
  // ExtractArticle writes the same unstuffed text that GetArticleText returns.
  ASSERT_TRUE(item->ExtractArticle(stored, extracted.c_str()));
  EXPECT_EQ(testsupport::ReadFileBytes(extracted),
            "Subject: Stored\r\n\r\n.starts with a dot\r\n..two dots\r\nlast\r\n");

  // Placeholders, by the first flag that applies.
  struct Case {
    DWORD flags;
    const char* text;
  } cases[] = {
      {HDR_EXPIRED | HDR_RETRIEVING, "<< Article Expired >>\r\nSubject: Expired\r\nLines: 3\r\n\r\n"},
      {HDR_ATTACHMENT | HDR_RETRIEVING,
       "<< To launch attachment, double click or hit the Enter key >>\r\nSubject: Expired\r\nFilename: "
       "PIC.GIF\r\n\r\n"},
      {HDR_RETRIEVING, "| Retrieving article... |\r\nSubject: Expired\r\nLines: 3\r\n\r\n"},
      {0,
       "<< To download article body, double click or hit the Enter key >>\r\nSubject: Expired\r\nLines: "
       "3\r\n\r\n"},
  };
  // Article 2 has no stored body, so each flag set yields a placeholder and GetArticleText returns
  // false. Expired wins over retrieving, an attachment wins over retrieving, and with no flags the
  // download offer appears. The length again counts the NUL.
  CArticleHeader* other = item->m_headers[1].get();
  other->SetAttachmentName("PIC.GIF");
  for (const Case& c : cases) {
    other->m_dwFlags = c.flags;
    EXPECT_FALSE(item->GetArticleText(other));
    EXPECT_STREQ(item->GetArticleTextBuffer(), c.text);
    EXPECT_EQ(item->GetArticleTextLength(), strlen(c.text) + 1);
  }

  // A body the file no longer holds: said once, then offered for download.
  other->m_dwFlags = HDR_HASBODY;
  // HDR_HASBODY is set but a1.art holds no body for article 2. The message is shown once and the
  // flag is cleared, which marks the record modified. Because the flag is gone, the second call
  // shows nothing.
  EXPECT_FALSE(doc->GetArticleText(other, Group("alt.test")));
  EXPECT_EQ(Shown(), std::vector<std::string>{"Article not available on disk."});
  EXPECT_FALSE(other->TestFlag(HDR_HASBODY));
  EXPECT_TRUE(item->IsModified());
  EXPECT_FALSE(doc->GetArticleText(other, Group("alt.test")));
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_FALSE(item->ExtractArticle(other, extracted.c_str()));
}

// Cutting 6 bytes removes "y\r\n.\r\n" from the stored "body\r\n.\r\n", so the text ends at "bod".
// GetArticleText still returns true, but the message is shown.
TEST_F(ThreadsAndBodiesTest, CutShortArticleFile) {
  CNewsGroupItem* item = Loaded(Headers({{1, "A"}}));
  Store(1, "Subject: A\r\n\r\nbody\r\n.\r\n");
  std::string art = Read("a1.art");
  Write("a1.art", art.substr(0, art.size() - 6));
  EXPECT_TRUE(doc->GetArticleText(item->m_headers[0].get(), Group("alt.test")));
  EXPECT_EQ(Shown(), std::vector<std::string>{"Incomplete article on disk."});
  EXPECT_STREQ(item->GetArticleTextBuffer(), "Subject: A\r\n\r\nbod");
}

// The records tell nothing themselves: each call notes what it met, in the
// order met, and the document says it.
TEST_F(ThreadsAndBodiesTest, RecordsNoteWhatTheyMeet) {
  // Each case runs one call on a freshly loaded group and lists the statuses it should note, in
  // order.
  struct Case {
    const char* what;
    std::function<void(CNewsGroupItem&, NewsStoreNotes&)> call;
    std::vector<NewsStoreStatus> notes;
  } cases[] = {
      {"a body the file does not hold",
       [](CNewsGroupItem& item, NewsStoreNotes& notes) {
         // Article 2 has no stored body; the flag claims one.
         item.m_headers[1]->m_dwFlags = HDR_HASBODY;
         EXPECT_FALSE(item.GetArticleText(item.m_headers[1].get(), &notes));
       },
       {NewsStoreStatus::BodyMissing}},
      {"a body cut short",
       [this](CNewsGroupItem& item, NewsStoreNotes& notes) {
         const std::string art = Read("a1.art");
         Write("a1.art", art.substr(0, art.size() - 6));
         EXPECT_TRUE(item.GetArticleText(item.m_headers[0].get(), &notes));
       },
       {NewsStoreStatus::BodyCutShort}},
      {"a part's body the file does not hold",
       [this](CNewsGroupItem& item, NewsStoreNotes& notes) {
         item.m_headers[1]->m_dwFlags = HDR_HASBODY;
         // For the same missing body, ExtractArticle notes BodyNotInStore, while GetArticleText
         // notes BodyMissing.
         EXPECT_FALSE(item.ExtractArticle(item.m_headers[1].get(), tmp.File("x").c_str(), &notes));
       },
       {NewsStoreStatus::BodyNotInStore}},
      {"a stored body read whole",
       [this](CNewsGroupItem& item, NewsStoreNotes& notes) {
         // Reading and extracting a whole stored body notes nothing.
         EXPECT_TRUE(item.GetArticleText(item.m_headers[0].get(), &notes));
         EXPECT_TRUE(item.ExtractArticle(item.m_headers[0].get(), tmp.File("x").c_str(), &notes));
       },
       {}},
      {"damaged headers, then a damaged kill list, in one merge",
       [this](CNewsGroupItem& item, NewsStoreNotes& notes) {
         // The header file and the kill file are both replaced with junk before the merge of a
         // one-line XOVER spool for article 3. MergeSpool still returns true and notes both faults
         // in that order.
         item.FreeAll();
         Write("a1", "damaged");
         Write("a1.KIL", "\x05\x00");
         EXPECT_TRUE(
             item.MergeSpool(Spool("XOVER\r\n3\tNew\tjo\td\t<3@x>\t\t10\t2\r\n.\r\n").c_str(), &notes));
       },
       {NewsStoreStatus::HeadersDamaged, NewsStoreStatus::KillListDamaged}},
  };
  for (const Case& c : cases) {
    // Each case builds the group again and stores body 1, so the cases do not depend on one
    // another.
    CNewsGroupItem* item = Loaded(Headers({{1, "Stored"}, {2, "Other"}}));
    Store(1, "Subject: Stored\r\n\r\nbody\r\n.\r\n");
    NewsStoreNotes notes;
    c.call(*item, notes);
    std::vector<NewsStoreStatus> statuses;
    for (const NewsStoreResult& note : notes) statuses.push_back(note.status);
    EXPECT_EQ(statuses, c.notes) << c.what;
    // The records themselves never show a message: only the document turns notes into boxes.
    EXPECT_TRUE(Shown().empty()) << c.what;
    // A HeadersDamaged note names the group and the copy kept aside, and that copy holds the
    // damaged bytes unchanged.
    if (!notes.empty() && notes[0].status == NewsStoreStatus::HeadersDamaged) {
      EXPECT_EQ(notes[0].strName, "alt.test");
      EXPECT_EQ(AfxPathBaseName(notes[0].strFile), "a1.bad");
      EXPECT_EQ(Read("a1.bad"), "damaged");
    }
    // Messages, set-aside copies, the kill list and the article file are cleared, and the use
    // count is reset, so the next Loaded starts as the first did.
    boxes->Clear();
    item->FreeAll();
    RemoveNewsFile(NewsFile("a1.bad").c_str());
    RemoveNewsFile(NewsFile("a1.KIL.bad").c_str());
    RemoveNewsFile(NewsFile("a1.KIL").c_str());
    RemoveNewsFile(NewsFile("a1.art").c_str());
    Group("alt.test")->m_nUseCount = 0;
  }

  // The document says a damaged header file when it reads the group.
  CNewsGroupItem* item = Loaded(Headers({{1, "Stored"}}));
  item->FreeAll();
  Write("a1", "damaged");
  // ReloadGroup turns the note into the message below and leaves the record with no headers.
  doc->ReloadGroup(Group("alt.test"));
  EXPECT_EQ(Shown(),
            std::vector<std::string>{"The article headers of [alt.test] are damaged. They are kept as "
                                     "a1.bad and will be downloaded again."});
  EXPECT_TRUE(item->m_headers.empty());
}

TEST_F(ThreadsAndBodiesTest, DeletingArticles) {
  CNewsGroupItem* item =
      Loaded(Headers({{1, "Cats"}, {2, "Re: Cats", "<1@test>"}, {3, "Dogs"}, {4, "Birds"}}));
  // Bodies 1, 2 and 3 are stored in that order, so body 2's record lies right after body 1's 11
  // bytes.
  for (DWORD n : {1u, 2u, 3u}) Store(n, "body " + std::to_string(n) + "\r\n.\r\n");
  const std::string all = Read("a1.art");
  CArticleNumberMap articles;
  articles[1] = item->m_headers[0].get();
  articles[3] = item->m_headers[2].get();
  // Deleting 1 and 3 leaves 2 (still flagged with a body) and 4. The threads are rebuilt, and
  // a1.art keeps only body 2's record.
  doc->DeleteArticles(Group("alt.test"), articles);
  EXPECT_EQ(Numbers(item->m_headers), "2:32 4");
  EXPECT_EQ(Threads(*item), "2 | 4");
  EXPECT_EQ(item->m_nHeaderCount, 2u);
  // The slice starts after "body 1\r\n.\r\n" (11 bytes) and takes 19 bytes: the 8 bytes that come
  // before body 2's text, plus its 11.
  EXPECT_EQ(Read("a1.art"), all.substr(all.find("body 1\r\n.\r\n") + 11, 8 + 11));
  EXPECT_TRUE(doc->IsGroupsModified());

  // The headers reach the file when the pane lets the group go.
  EXPECT_EQ(doc->ReleaseGroup(Group("alt.test")), 0);
  CArticleHeaderList headers;
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "2:32 4");

  // Deleting every stored article leaves no article file; deleting every
  // header leaves a header file of no records that keeps the range.
  ++Group("alt.test")->m_nUseCount;
  doc->LoadGroupHeaders(Group("alt.test"));
  CArticleNumberMap rest;
  for (auto& h : item->m_headers) rest[h->m_nArticle] = h.get();
  doc->DeleteArticles(Group("alt.test"), rest);
  EXPECT_FALSE(Exists("a1.art"));
  doc->ReleaseGroup(Group("alt.test"));
  // The header file must match these 12 bytes exactly. The record keeps 1..4 as its range with a
  // count of 0.
  EXPECT_EQ(Read("a1"), std::string("\xE1\x93\x04\x00\x01\x00\x00\x00\x04\x00\x00\x00", 12));
  EXPECT_EQ(item->m_nFirstArticle, 1u) << "a deleted first article stays in the range";
  EXPECT_EQ(item->m_nLastArticle, 4u);
  EXPECT_EQ(item->m_nHeaderCount, 0u);
}

TEST_F(ThreadsAndBodiesTest, ArticleFileThatCannotBeRewrittenStays) {
  CNewsGroupItem* item = Loaded(Headers({{1, "A"}, {2, "B"}}));
  Store(1, "one\r\n.\r\n");
  Store(2, "two\r\n.\r\n");
  // The second record claims more than the file holds.
  std::string art = Read("a1.art");
  // The index counts back past the 8 bytes of "two\r\n.\r\n" and 4 more, into the part of the
  // second record that comes before its body.
  art[art.size() - 8 - 4] = 100;
  Write("a1.art", art);
  CArticleNumberMap articles;
  articles[1] = item->m_headers[0].get();
  // The rewrite is refused: the file stays byte for byte the same, and article 1 keeps its
  // HDR_HASBODY flag.
  item->RemoveArticleBodies(articles);
  EXPECT_EQ(Read("a1.art"), art);
  EXPECT_TRUE(item->m_headers[0]->TestFlag(HDR_HASBODY));
}

TEST_F(ThreadsAndBodiesTest, FlagsOfGroupsInAndOutOfMemory) {
  CGroupEntry* entry = Group("alt.test");
  CNewsGroupItem* item = Record("alt.test", 1);
  item->WriteHeaderFile(
      Headers({{1, "A", "", "", "", HDR_MARKED}, {2, "B", "", "", "", HDR_MARKED | HDR_EXPIRED}, {3, "C"}}),
      1);
  // Not loaded: changes go to the file.
  doc->MarkArticleFailed(entry, 3);
  doc->SetGroupFlags(entry, HDR_READ, TRUE);
  // Only GetArticles does anything: it records which article numbers RetrieveMarked asks for. The
  // other overrides return neutral values.
  struct Links : CNewsWindowLinks {
    int GetArticles(const CArticleHeaderRefs& h, CGroupEntry*, BOOL) override {
      for (auto* p : h) asked.push_back(p->m_nArticle);
      return 0;
    }
    BOOL FindNewsGroup(const CString&, BOOL, BOOL) override { return FALSE; }
    BOOL FindTopic(const CString&, BOOL, BOOL, int, BOOL) override { return FALSE; }
    void OnFindDialogGone(UINT) override {}
    std::vector<DWORD> asked;
  } links;
  doc->RetrieveMarked(&links, entry);
  // Only article 1 is asked for, although article 2 is marked as well (it also carries
  // HDR_EXPIRED).
  EXPECT_EQ(links.asked, std::vector<DWORD>{1});
  CArticleHeaderList headers;
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "1:14 2:11 3:9");

  // Loaded: changes stay in memory until the flush.
  ++entry->m_nUseCount;
  doc->LoadGroupHeaders(entry);
  // Once the group is loaded, the same calls change only m_headers. The file catches up when
  // ReleaseGroup writes it.
  doc->MarkArticleFailed(entry, 1);
  doc->SetGroupFlags(entry, HDR_READ, FALSE);
  EXPECT_EQ(Numbers(item->m_headers), "1:3 2:3 3:1");
  EXPECT_TRUE(item->IsModified());
  doc->ReleaseGroup(entry);
  ASSERT_TRUE(item->LoadHeaders(&headers));
  EXPECT_EQ(Numbers(headers), "1:3 2:3 3:1");

  // A group without a record beeps.
  doc->RetrieveMarked(&links, Group("alt.none"));
  EXPECT_EQ(boxes->Beeps().size(), 1u);
}

TEST_F(ThreadsAndBodiesTest, MarkingGroupsReadStopsWhenTheDocumentCloses) {
  CGroupEntry* a = Group("a");
  CGroupEntry* b = Group("b");
  Record("a", 1)->WriteHeaderFile(Headers({{1, "A"}}), 1);
  Record("b", 2)->WriteHeaderFile(Headers({{1, "B"}}), 2);
  int nested = 0;
  // A message handled between the groups closes the document; a second
  // marking started meanwhile returns at once.
  struct Closer : CWnd {
    LRESULT WindowProc(UINT m, WPARAM, LPARAM) override {
      if (m == WM_USER + 1 && onMessage) onMessage();
      return 0;
    }
    std::function<void()> onMessage;
  } closer;
  ASSERT_TRUE(closer.CreateEx(0, nullptr, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
  closer.onMessage = [&] {
    ++nested;
    doc->MarkGroupsRead({b});
    doc.reset();
  };
  closer.PostMessage(WM_USER + 1);
  // The raw pointer is taken because doc is reset inside the handler while the outer call is still
  // running.
  CNewsDoc* raw = doc.get();
  raw->MarkGroupsRead({a, b});
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(doc, nullptr);
  // Changing flags leaves the record sizes alone, so both files keep the same length.
  EXPECT_EQ(Read("a1").size(), Read("a2").size());
  CNewsDoc again;
  // The probe reads each header file by group id alone. Group a comes back marked read, but b
  // stays unread: the nested call marked nothing, and the outer call stopped after a.
  CNewsGroupItem probe(&again, nullptr);
  probe.m_nGroupId = 1;
  CArticleHeaderList h1, h2;
  ASSERT_TRUE(probe.LoadHeaders(&h1));
  probe.m_nGroupId = 2;
  ASSERT_TRUE(probe.LoadHeaders(&h2));
  EXPECT_EQ(Numbers(h1), "1:8");
  EXPECT_EQ(Numbers(h2), "1");
  closer.DestroyWindow();
}

TEST_F(ThreadsAndBodiesTest, KillListDialog) {
  CGroupEntry* entry = Group("alt.test");
  DialogScript dialogs;
  // Add a subject keyword, switch to authors and add one, switch back: the
  // subjects are still there. OK saves both.
  dialogs.When("Filter Group Messages", [&](CDialog& dlg) {
    EXPECT_EQ(DialogScript::Text(dlg, 1032), "alt.test");
    DialogScript::Click(dlg, 1050);
  });
  dialogs.When("Keyword(s)", [](CDialog& dlg) {
    DialogScript::SetText(dlg, 1051, "spam");
    DialogScript::Click(dlg, IDOK);
  });
  dialogs.When("Filter Group Messages", [](CDialog& dlg) {
    DialogScript::Click(dlg, 1039);
    EXPECT_EQ(dlg.GetDlgItem(1049)->SendMessage(LB_GETCOUNT), 0);
    DialogScript::Click(dlg, 1050);
  });
  dialogs.When("Keyword(s)", [](CDialog& dlg) {
    DialogScript::SetText(dlg, 1051, "troll@");
    DialogScript::Click(dlg, IDOK);
  });
  dialogs.When("Filter Group Messages", [](CDialog& dlg) {
    DialogScript::Click(dlg, 1051);
    EXPECT_EQ(dlg.GetDlgItem(1049)->SendMessage(LB_GETCOUNT), 1);
    DialogScript::Click(dlg, IDOK);
  });
  // EditKillFile creates the group's record (id 1) and marks the groups modified.
  doc->EditKillFile(entry);
  EXPECT_TRUE(dialogs.AllShown());
  CNewsGroupItem* item = doc->GetGroupItem(entry);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_nGroupId, 1u);
  EXPECT_TRUE(doc->IsGroupsModified());
  CStringArray subjects, authors;
  item->ReadKillFile(subjects, authors);
  ASSERT_EQ(subjects.GetSize(), 1);
  EXPECT_EQ(subjects[0], "spam");
  ASSERT_EQ(authors.GetSize(), 1);
  EXPECT_EQ(authors[0], "troll@");
  const std::string saved = Read("a1.KIL");

  // Cancel after adding leaves the file; deleting everything removes it.
  dialogs.When("Filter Group Messages", [](CDialog& dlg) { DialogScript::Click(dlg, 1050); });
  dialogs.When("Keyword(s)", [](CDialog& dlg) {
    DialogScript::SetText(dlg, 1051, "more");
    DialogScript::Click(dlg, IDOK);
  });
  dialogs.When("Filter Group Messages", [](CDialog& dlg) { DialogScript::Click(dlg, IDCANCEL); });
  doc->EditKillFile(entry);
  EXPECT_EQ(Read("a1.KIL"), saved);
  // The one subject and then the one author are selected and deleted before OK, so both lists are
  // empty and the file is removed.
  dialogs.When("Filter Group Messages", [](CDialog& dlg) {
    dlg.GetDlgItem(1049)->SendMessage(LB_SETCURSEL, 0);
    DialogScript::Click(dlg, 1043);
    DialogScript::Click(dlg, 1039);
    dlg.GetDlgItem(1049)->SendMessage(LB_SETCURSEL, 0);
    DialogScript::Click(dlg, 1043);
    DialogScript::Click(dlg, IDOK);
  });
  doc->EditKillFile(entry);
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_FALSE(Exists("a1.KIL"));

  // A damaged list is said and kept aside; the dialog opens with nothing.
  Write("a1.KIL", "\x05\x00");
  dialogs.When("Filter Group Messages", [](CDialog& dlg) {
    EXPECT_EQ(dlg.GetDlgItem(1049)->SendMessage(LB_GETCOUNT), 0);
    DialogScript::Click(dlg, IDCANCEL);
  });
  doc->EditKillFile(entry);
  // The message is shown once, and the damaged list is moved aside as a1.KIL.bad.
  EXPECT_EQ(Shown(), std::vector<std::string>{"Cannot read news filter file."});
  EXPECT_TRUE(Exists("a1.KIL.bad"));
}

}  // namespace
}  // namespace newstest
