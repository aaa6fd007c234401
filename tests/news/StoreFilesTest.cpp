// The news store's files byte for byte against the golden files of
// tests/fixtures/news (written from the formats by make_golden.py), and read
// back.

#include <sys/stat.h>

#include "net/MemStream.h"
#include "news/store/NewsFiles.h"
#include "net/SortedStringList.h"
#include "platform/core/Time.h"
#include "tests/news/NewsTestSupport.h"

namespace newstest {
namespace {

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;

// Reads a fixture under the news/ subfolder as raw bytes, so every comparison against it is byte
// for byte.
std::string Golden(const char* name) { return ReadFileBytes(FixturePath(std::string("news/") + name)); }

// True only when stat succeeds and the owner-write bit is set, so a file that cannot be stat'ed
// also counts as not writable.
bool OwnerMayWrite(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

// SetFields is checked with EXPECT rather than ASSERT, so a rejected field set still yields a
// header and the test goes on to report the later mismatches.
std::unique_ptr<CArticleHeader> Make(DWORD number, DWORD flags, const char* attachment,
                                     const std::string_view (&fields)[HDR_FIELD_COUNT]) {
  auto h = std::make_unique<CArticleHeader>();
  h->m_nArticle = number;
  h->m_dwFlags = flags;
  h->SetAttachmentName(attachment);
  EXPECT_TRUE(h->SetFields(fields));
  return h;
}

// The three headers the golden files a2 and a2.art are built from. Only the flags of articles 11
// and 12 vary, so one list serves both the header-file test and the article-file test. Article 11
// has just the id "<0>" and empty fields, which gives the 32-byte record checked in HeaderFile.
CArticleHeaderList GoldenHeaders(DWORD flags11, DWORD flags12) {
  CArticleHeaderList headers;
  headers.push_back(
      Make(10, HDR_READ, "",
           {"<10@test>", "Joe <joe@example.org>", "Hello", "3", "", "Tue, 03 Feb 1998 12:00:00 GMT"}));
  headers.push_back(Make(11, flags11, "", {"<0>", "", "", "", "", ""}));
  headers.push_back(Make(12, flags12, "PIC.GIF",
                         {"<12@test>", "Ann <ann@example.org>", "Re: Hello", "40", "<10@test>",
                          "Wed, 04 Feb 1998 08:30:00 GMT"}));
  return headers;
}

class StoreFilesTest : public NewsStoreTest {
 protected:
  // The fixed clock makes the list stamp repeatable: 946782245 is the instant in the comment
  // below, which GetListTime reports as "000102 030405 GMT".
  void SetUp() override {
    NewsStoreTest::SetUp();
    // 2000-01-02 03:04:05 GMT.
    previous = AfxSetTimeSource([] { return static_cast<time_t>(946782245); });
  }
  // The previous time source is restored before the base teardown, so later tests see the real
  // clock again.
  void TearDown() override {
    AfxSetTimeSource(previous);
    NewsStoreTest::TearDown();
  }
  AfxTimeSource previous;
};

// The four inserts hold a duplicate, so the list keeps three names, sorted as alt.test,
// comp.lang.c, de.test; index 1 is therefore comp.lang.c.
TEST_F(StoreFilesTest, GroupListAndItsReadOnlyBackup) {
  auto* list = new CSortedStringList;
  for (const char* name : {"de.test", "alt.test", "comp.lang.c", "alt.test"}) list->Insert(name);
  ASSERT_TRUE(doc->WriteGroupList(list));
  EXPECT_EQ(Printable(Read("NEWSGRPS.LST")), Printable(Golden("NEWSGRPS.LST")));
  // NG.LST must be an exact copy that the owner cannot write, while NEWSGRPS.LST stays writable.
  EXPECT_EQ(Read("NG.LST"), Read("NEWSGRPS.LST"));
  EXPECT_FALSE(OwnerMayWrite(NewsFile("NG.LST")));
  EXPECT_TRUE(OwnerMayWrite(NewsFile("NEWSGRPS.LST")));

  ASSERT_EQ(doc->LoadGroups(), 0);
  ASSERT_EQ(doc->GetGroupCount(), 3);
  EXPECT_STREQ(doc->GetGroupAt(1)->GetName(), "comp.lang.c");
  EXPECT_STREQ(doc->GetListTime(), "000102 030405 GMT");
  // The stored time is written again as it was read.
  doc->SaveGroupList();
  EXPECT_EQ(Read("NEWSGRPS.LST"), Golden("NEWSGRPS.LST"));
}

// The record for alt.test gets id 2 and a 10..12 range, comp.lang.c is subscribed and the last id
// is set to 3, so NEWSGRPS.DAT can be compared with the golden file.
TEST_F(StoreFilesTest, GroupRecords) {
  Write("NEWSGRPS.LST", Golden("NEWSGRPS.LST"));
  ASSERT_EQ(doc->LoadGroups(), 0);
  CNewsGroupItem* item = Record("alt.test", 2);
  item->m_nFirstArticle = 10;
  item->m_nLastArticle = 12;
  item->m_nHeaderCount = 3;
  EXPECT_EQ(doc->ToggleSubscription(doc->FindGroup("comp.lang.c", nullptr)), 1);
  doc->SetLastGroupId(3);
  doc->SaveGroups();
  EXPECT_EQ(Printable(Read("NEWSGRPS.DAT")), Printable(Golden("NEWSGRPS.DAT")));

  // A fresh document reads the files on its own, so what passes here came from disk and not from
  // the first document's memory.
  CNewsDoc again;
  ASSERT_EQ(again.LoadGroups(), 0);
  EXPECT_EQ(again.GetLastGroupId(), 3u);
  CNewsGroupItem* read = again.GetGroupItem(again.FindGroup("alt.test", nullptr));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_nGroupId, 2u);
  EXPECT_EQ(read->m_nLastArticle, 12u);
  EXPECT_EQ(read->m_nHeaderCount, 3u);
  ASSERT_EQ(again.GetSubscribedCount(), 1);
  EXPECT_STREQ(again.GetSubscribedAt(0)->GetEntry()->GetName(), "comp.lang.c");
}

TEST_F(StoreFilesTest, HeaderFile) {
  CNewsGroupItem* item = Record("alt.test", 2);
  // WriteHeaderFile derives the record's range and count from the list itself: first 10, last 12,
  // count 3.
  ASSERT_TRUE(item->WriteHeaderFile(GoldenHeaders(0, HDR_HASBODY | HDR_ATTACHMENT), 2));
  EXPECT_EQ(Printable(Read("a2")), Printable(Golden("a2")));
  EXPECT_EQ(item->m_nFirstArticle, 10u);
  EXPECT_EQ(item->m_nLastArticle, 12u);
  EXPECT_EQ(item->m_nHeaderCount, 3u);

  // A null list loads into the record's own m_headers, which the loop then compares field by field
  // with a second copy of the golden list.
  ASSERT_TRUE(item->LoadHeaders(nullptr));
  CArticleHeaderList expected = GoldenHeaders(0, HDR_HASBODY | HDR_ATTACHMENT);
  ASSERT_EQ(item->m_headers.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Fields(*item->m_headers[i]), Fields(*expected[i]));
    EXPECT_EQ(item->m_headers[i]->m_dwFlags, expected[i]->m_dwFlags);
  }
  EXPECT_STREQ(item->m_headers[2]->GetAttachmentName(), "PIC.GIF");
  EXPECT_EQ(item->m_headers[1]->GetRecordLength(), 32);
}

TEST_F(StoreFilesTest, ArticleFileHoldsBodiesAsReceived) {
  CGroupEntry* entry = Group("alt.test");
  CNewsGroupItem* item = Record("alt.test", 2);
  // Article 11 starts read and marked and article 12 retrieving; after storing, both show the same
  // flags as each other, whatever they started with.
  ASSERT_TRUE(item->WriteHeaderFile(GoldenHeaders(HDR_READ | HDR_MARKED, HDR_RETRIEVING), 2));
  const std::string bodies[] = {"Subject: dots\r\n\r\n..a line with a dot\r\nbody\r\n.\r\n",
                                "Subject: Re: Hello\r\n\r\nbegin 644 PIC.GIF\r\nend\r\n.\r\n"};
  for (DWORD n : {11u, 12u}) {
    CMemStream stream;
    // bodies is indexed by n - 11, so article 11 takes the dotted body and 12 the attachment body.
    stream.Write(bodies[n - 11].data(), static_cast<int>(bodies[n - 11].size()));
    EXPECT_TRUE(doc->StoreArticleBody(entry, n, &stream)) << n;
    // A second arrival is not appended again.
    EXPECT_FALSE(doc->StoreArticleBody(entry, n, &stream)) << n;
  }
  EXPECT_EQ(Printable(Read("a2.art")), Printable(Golden("a2.art")));

  // The flags changed in the file: body there, read, marked and retrieving
  // gone.
  ASSERT_TRUE(item->LoadHeaders(nullptr));
  EXPECT_EQ(Numbers(item->m_headers), "10:8 11:32 12:32");
  ASSERT_TRUE(item->GetArticleText(item->m_headers[1].get()));
  // Reading undoes the dot stuffing and drops the terminator: "..a line" comes back as ".a line",
  // and the final ".\r\n" is gone.
  EXPECT_EQ(std::string(item->GetArticleTextBuffer()), "Subject: dots\r\n\r\n.a line with a dot\r\nbody\r\n");
  // The reported length counts the terminating NUL, so it is one more than the string length.
  EXPECT_EQ(item->GetArticleTextLength(), std::string(item->GetArticleTextBuffer()).size() + 1);
}

// Round trip of the kill file: two subject keywords and one author are written and read back, and
// an empty pair of lists removes the file.
TEST_F(StoreFilesTest, KillFile) {
  CNewsGroupItem* item = Record("alt.test", 2);
  CStringArray subjects, authors;
  subjects.Add("spam");
  subjects.Add("MAKE MONEY");
  authors.Add("troll@example.com");
  item->WriteKillFile(subjects, authors);
  EXPECT_EQ(Printable(Read("a2.KIL")), Printable(Golden("a2.KIL")));

  CStringArray s, a;
  item->ReadKillFile(s, a);
  ASSERT_EQ(s.GetSize(), 2);
  EXPECT_EQ(s[1], "MAKE MONEY");
  ASSERT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a[0], "troll@example.com");

  // Both lists empty: no file.
  item->WriteKillFile(CStringArray(), CStringArray());
  EXPECT_FALSE(Exists("a2.KIL"));
}

// ReadNewsFile either fills the output with the whole file or leaves it as it was. The cases cover
// a file of more than 200000 bytes, an empty file (success with no bytes), a missing file, and a
// path that names the folder itself.
TEST(NewsFilesTest, AWholeFileOrNothing) {
  testsupport::TempDir dir;
  std::string big(200001, '\0');
  // The i / 256 term shifts the pattern after each 256 bytes, so a block read at the wrong offset
  // would not compare equal by chance.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 256);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("big"), big));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.File("empty"), ""));
  struct Case {
    const char* name;
    bool ok;
    std::string expected;
  } cases[] = {{"big", true, big}, {"empty", true, std::string()}, {"missing", false, std::string()},
               {"", false, std::string()}};  // the directory itself
  for (const Case& c : cases) {
    std::string bytes = "untouched";
    EXPECT_EQ(ReadNewsFile(dir.File(c.name).c_str(), bytes), c.ok ? TRUE : FALSE) << c.name;
    EXPECT_EQ(bytes, c.ok ? c.expected : std::string("untouched")) << c.name;
  }
}

}  // namespace
}  // namespace newstest
