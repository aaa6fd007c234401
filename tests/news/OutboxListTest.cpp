// The outbox list file and the texts of a posting that need no window: the
// stored bytes of OUTBOX.LST, the articles of an item, follow-up subjects
// and references, quoting and the body files' names.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "news/PostNewsStrings.h"
#include "news/PostNewsText.h"
#include "news/StoreMessages.h"
#include "news/store/NewsFiles.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/Fixtures.h"

namespace {

// Builds a one-byte length followed by the characters, the archive form of strings shorter than
// 255. Longer strings would not fit this byte.
std::string Str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// Returns the bytes that WriteOutboxItems puts into an archive for the list.
std::string Bytes(const CObList& items) {
  return testsupport::ArchiveBytes([&](CArchive& ar) { WriteOutboxItems(ar, items); });
}

TEST(OutboxListTest, TwoItemsStoredByteForByte) {
  CNewsOutBoxItem body;
  body.m_strNewsgroups = "alt.test";
  body.m_strSubject = "S";
  body.m_strBodyFile = "/d/NEWS/OUTBOX/PN000002";
  body.m_partFiles.Add("/d/NEWS/OUTBOX/atAbCdEf.1");
  body.m_partFiles.Add("/d/NEWS/OUTBOX/atAbCdEf.2");
  CNewsOutBoxItem cancel;
  cancel.m_strNewsgroups = "alt.test";
  cancel.m_strSubject = "ctlmsg <1@x>";
  cancel.m_strControl = "cancel <1@x>";
  CObList items;
  items.AddTail(&body);
  items.AddTail(&cancel);

  // The expected layout is the item count, then each item's strings, then its part count and part
  // names.
  std::string expected("\x02\x00", 2);                                         // count
  expected += std::string("\xFF\xFF\x00\x00\x0F\x00", 6) + "CNewsOutBoxItem";  // new class, schema 0
  // Per item, in order: body file, subject, two fields left empty here, newsgroups and control.
  // Stored names are written with backslashes even though they were given with slashes.
  expected += Str("\\d\\NEWS\\OUTBOX\\PN000002") + Str("S") + Str("") + Str("") + Str("alt.test") + Str("");
  expected += std::string("\x02\x00", 2) + Str("\\d\\NEWS\\OUTBOX\\atAbCdEf.1") +
              Str("\\d\\NEWS\\OUTBOX\\atAbCdEf.2");
  // A second object of the same class is written as a short reference to the class already named,
  // not as the name again.
  expected += std::string("\x01\x80", 2);  // the class again
  expected += Str("") + Str("ctlmsg <1@x>") + Str("") + Str("") + Str("alt.test") + Str("cancel <1@x>");
  // The cancel item still writes a part count, here zero.
  expected += std::string("\x00\x00", 2);  // no parts
  EXPECT_EQ(Bytes(items), expected);

  // Read back, every name lands in the folder it is read into.
  testsupport::TempDir dir;
  const CString path = AfxPathJoin(dir.Path().c_str(), "OUTBOX.LST");
  ASSERT_TRUE(SaveOutboxList(path, items));
  CObList read;
  // Loading with a folder keeps only each stored name's last part and joins it to that folder. For
  // example, /d/NEWS/OUTBOX/PN000002 becomes /elsewhere/OUTBOX/PN000002.
  ASSERT_EQ(LoadOutboxList(path, read, "/elsewhere/OUTBOX"), NewsArchiveRead::Read);
  ASSERT_EQ(read.GetCount(), 2);
  auto* first = static_cast<CNewsOutBoxItem*>(read.GetHead());
  EXPECT_EQ(first->m_strBodyFile, "/elsewhere/OUTBOX/PN000002");
  EXPECT_EQ(first->m_partFiles[1], "/elsewhere/OUTBOX/atAbCdEf.2");
  EXPECT_EQ(static_cast<CNewsOutBoxItem*>(read.GetTail())->m_strControl, "cancel <1@x>");
  // Items produced by loading belong to the list and are deleted here. The stack items that were
  // saved are not.
  DeleteOutboxItems(read);
}

// A 254-character subject still fits the one-byte length. At 255, a 0xFF marker is followed by a
// two-byte length, as in the usual archive string format.
TEST(OutboxListTest, LongSubjectsUseTheLongLength) {
  for (size_t n : {254u, 255u}) {
    CNewsOutBoxItem item;
    item.m_strSubject = CString(std::string(n, 's'));
    CObList items;
    items.AddTail(&item);
    const std::string bytes = Bytes(items);
    // The count of one, the class tag and the zero length of the empty body file, after which the
    // subject's length begins.
    const std::string head = std::string("\x01\x00", 2) + std::string("\xFF\xFF\x00\x00\x0F\x00", 6) +
                             "CNewsOutBoxItem" + std::string(1, '\0');  // empty body file name
    ASSERT_EQ(bytes.substr(0, head.size()), head) << n;
    const std::string length =
        n < 255 ? std::string(1, static_cast<char>(n)) : std::string("\xFF\xFF\x00", 3);
    EXPECT_EQ(bytes.substr(head.size(), length.size()), length) << n;
    EXPECT_EQ(bytes.substr(head.size() + length.size(), n), std::string(n, 's')) << n;
  }
}

// Cut inside its second record: the damaged list is kept aside, the first
// item stays on the list, and the second posting, whose text is still in
// the folder, is named to the user. A second fault keeps the first copy.
TEST(OutboxListTest, DamagedListKeepsTheFirstItemAndNamesTheLostPosting) {
  testsupport::TempDir dir;
  const std::string path = dir.File("OUTBOX.LST");
  CNewsOutBoxItem a, b;
  a.m_strSubject = "first";
  a.m_strNewsgroups = "alt.test";
  a.m_strBodyFile = dir.File("PN000001").c_str();
  b.m_strSubject = "second";
  b.m_strNewsgroups = "alt.test";
  b.m_strBodyFile = dir.File("PN000002").c_str();
  b.m_partFiles.Add(dir.File("atQx3z9a.1").c_str());
  // Both postings' files and one unrelated file exist, so the box can be checked to name only the
  // lost posting's files.
  for (const char* name : {"PN000001", "PN000002", "atQx3z9a.1", "notes.txt"})
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(name), "text"));
  CObList items;
  items.AddTail(&a);
  items.AddTail(&b);
  ASSERT_TRUE(SaveOutboxList(path.c_str(), items));
  std::string bytes;
  ASSERT_TRUE(ReadNewsFile(path.c_str(), bytes));
  // Dropping the last three bytes cuts inside the second record while leaving the first record
  // whole.
  bytes.resize(bytes.size() - 3);  // the second item cut short

  // Two rounds: the first sets the damaged list aside as .bad, and the second must choose .bad1
  // instead of overwriting it.
  for (const char* aside : {"OUTBOX.LST.bad", "OUTBOX.LST.bad1"}) {
    SCOPED_TRACE(aside);
    // The cut bytes are written again each round, because the previous round's open left the list
    // holding only the first item.
    ASSERT_TRUE(AfxWriteFileAtomic(path.c_str(), bytes));
    CMessageBoxScript boxes;
    CObList read;
    // The open reports Damaged but keeps every item read before the fault. It shows one box naming
    // the aside copy and the second posting's files.
    EXPECT_EQ(OpenOutboxList(path.c_str(), read, dir.Path().c_str()), NewsArchiveRead::Damaged);
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(static_cast<CNewsOutBoxItem*>(read.GetHead())->m_strSubject, CString("first"));
    DeleteOutboxItems(read);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const CString text = boxes.LastText();
    EXPECT_NE(text.Find(aside), -1) << text;
    EXPECT_NE(text.Find("PN000002"), -1) << text;
    EXPECT_NE(text.Find("atQx3z9a.1"), -1) << text;
    EXPECT_EQ(text.Find("PN000001"), -1) << text;
    EXPECT_EQ(text.Find("notes.txt"), -1) << text;
    std::string kept;
    ASSERT_TRUE(ReadNewsFile(dir.File(aside).c_str(), kept));
    EXPECT_EQ(kept, bytes) << "the damaged list is kept as it was";

    // The list now holds the first item, read whole.
    CMessageBoxScript quiet;
    // After the damaged open, the list holds one whole item, so opening again reads cleanly and
    // shows no box.
    EXPECT_EQ(OpenOutboxList(path.c_str(), read, dir.Path().c_str()), NewsArchiveRead::Read);
    EXPECT_EQ(read.GetCount(), 1);
    DeleteOutboxItems(read);
    EXPECT_TRUE(quiet.Shown().empty());
  }
  // The first aside copy still holds the bytes from the first round after the second round has
  // run.
  std::string first;
  ASSERT_TRUE(ReadNewsFile(dir.File("OUTBOX.LST.bad").c_str(), first));
  EXPECT_EQ(first, bytes);
}

// ResolveOutboxFile splits on either kind of slash, keeps only the last part and joins it to the
// folder. An empty last part, or "..", gives "", as do the names ending in a separator and the
// empty name.
TEST(OutboxListTest, StoredNamesStayInsideTheFolder) {
  struct Case {
    const char* stored;
    const char* resolved;
  } cases[] = {
      {"C:\\QV\\NEWS\\OUTBOX\\PN000002", "/o/PN000002"},
      {"/home/u/.ssh/id_rsa", "/o/id_rsa"},
      {"..\\..\\pavlune.ini", "/o/pavlune.ini"},
      {"dir/..", ""},
      {"x\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveOutboxFile("/o", c.stored), c.resolved) << c.stored;
}

// With a body file, article 0 is the body and article k is part k, with the suffix " [k/parts]".
TEST(OutboxListTest, ArticlesOfAnItem) {
  CNewsOutBoxItem item;
  item.m_strBodyFile = "/o/PN000002";
  for (const char* p : {"/o/at.1", "/o/at.2", "/o/at.3"}) item.m_partFiles.Add(p);
  struct Row {
    int k;
    const char* file;
    const char* suffix;
  };
  EXPECT_EQ(item.GetArticleCount(), 4);
  for (const Row& r :
       {Row{0, "/o/PN000002", " [0/3]"}, Row{1, "/o/at.1", " [1/3]"}, Row{3, "/o/at.3", " [3/3]"}}) {
    EXPECT_EQ(item.GetArticleFile(r.k), r.file) << r.k;
    EXPECT_EQ(item.GetSubjectSuffix(r.k), r.suffix) << r.k;
  }
  // Without a body, article k is part k+1, so its suffix counts from 1. For example, article 1
  // gives " [2/2]".
  CNewsOutBoxItem parts;
  for (const char* p : {"/o/at.1", "/o/at.2"}) parts.m_partFiles.Add(p);
  EXPECT_EQ(parts.GetArticleCount(), 2);
  EXPECT_EQ(parts.GetArticleFile(0), "/o/at.1");
  EXPECT_EQ(parts.GetSubjectSuffix(1), " [2/2]");
  // A body file alone is a single article with no suffix.
  CNewsOutBoxItem lone;
  lone.m_strBodyFile = "/o/PN000003";
  EXPECT_EQ(lone.GetArticleCount(), 1);
  EXPECT_EQ(lone.GetSubjectSuffix(0), "");
  // An item with neither body nor parts still counts as one article, and its file name is empty.
  CNewsOutBoxItem cancel;
  EXPECT_EQ(cancel.GetArticleCount(), 1);
  EXPECT_EQ(cancel.GetArticleFile(0), "");
}

// "Re: " is added unless the subject already starts with "Re:" in any letter case. "Re" without a
// colon still gets the prefix, and null acts as empty.
TEST(PostTextTest, FollowUpSubjectAndReferences) {
  struct {
    const char* subject;
    const char* expected;
  } subjects[] = {{"Re: Hello", "Re: Hello"}, {"RE:x", "RE:x"}, {"Hello", "Re: Hello"},
                  {nullptr, "Re: "},          {"", "Re: "},     {"Re", "Re: Re"}};
  for (const auto& c : subjects)
    EXPECT_EQ(FollowUpSubject(c.subject), c.expected) << (c.subject ? c.subject : "(null)");
  struct {
    const char* references;
    const char* id;
    const char* expected;
  } refs[] = {{"<r@x>", "<m@x>", "<r@x> <m@x>"},
              {nullptr, "<m@x>", "<m@x>"},
              {"", "<m@x>", "<m@x>"},
              {nullptr, nullptr, ""}};
  // The answered article's id is appended after a space to its references. Null or empty
  // references give the id alone, and both null give "".
  for (const auto& c : refs) EXPECT_EQ(FollowUpReferences(c.references, c.id), c.expected);
}

// The header is skipped up to the first blank line. Each complete body line gets ">", and the
// intro names the id and author. The result ends with an extra blank line.
TEST(PostTextTest, QuotingTheAnsweredArticle) {
  const std::string article = "Subject: s\r\nFrom: a\r\n\r\none\r\ntwo\r\n";
  EXPECT_EQ(QuoteArticleText(article.data(), article.size(), "<m@x>", "Ann <a@x>"),
            "In article <m@x>,\r\n\tAnn <a@x> wrote:\r\n\r\n>one\r\n>two\r\n\r\n");
  // A null id or author is shown as "<>" and "<Unknown author>".
  EXPECT_EQ(QuoteArticleText(article.data(), article.size(), nullptr, nullptr),
            "In article <>,\r\n\t<Unknown author> wrote:\r\n\r\n>one\r\n>two\r\n\r\n");
  // A last line with no line end ("cut") is left out of the quote.
  const std::string lastOpen = "H: v\r\n\r\nkept\r\ncut";
  EXPECT_EQ(QuoteArticleText(lastOpen.data(), lastOpen.size(), "<m>", "a"),
            "In article <m>,\r\n\ta wrote:\r\n\r\n>kept\r\n\r\n");
  const std::string noBody = "H: v\r\n";
  EXPECT_EQ(QuoteArticleText(noBody.data(), noBody.size(), "<m>", "a"),
            "In article <m>,\r\n\ta wrote:\r\n\r\n\r\n");
  const std::string longLine = "H: v\r\n\r\n" + std::string(5000, 'x') + "\r\n";
  // The expected length is the intro, ">", 5000 characters, the line's own CRLF and the closing
  // CRLF, hence the extra 4.
  EXPECT_EQ(QuoteArticleText(longLine.data(), longLine.size(), "<m>", "a").GetLength(),
            static_cast<int>(std::string("In article <m>,\r\n\ta wrote:\r\n\r\n>").size() + 5000 + 4))
      << "a long line is quoted whole";
  // A null text or a zero length gives an empty quote, with no intro.
  EXPECT_EQ(QuoteArticleText(nullptr, 5, "<m>", "a"), "");
  EXPECT_EQ(QuoteArticleText(article.data(), 0, "<m>", "a"), "");
}

TEST(PostTextTest, BodyFileNamesCountOnAndSkipExistingFiles) {
  testsupport::TempDir dir;
  // After a reset, the next name in an empty folder is PN000002.
  ResetUniqueFileCounter();
  EXPECT_EQ(MakeUniqueFileName(dir.Path().c_str()), CString(dir.File("PN000002")));
  CFile taken;
  ASSERT_TRUE(taken.Open(dir.File("PN000003").c_str(), CFile::modeCreate | CFile::modeWrite));
  taken.Close();
  // PN000003 already exists, so it is skipped. Counting then goes on from PN000004 to PN000005.
  EXPECT_EQ(MakeUniqueFileName(dir.Path().c_str()), CString(dir.File("PN000004")));
  EXPECT_EQ(MakeUniqueFileName(dir.Path().c_str()), CString(dir.File("PN000005")));
}

// A value holding a carriage return, a line feed or a NUL is refused. Each refusal shows a box
// that names the header.
TEST(PostTextTest, HeaderValuesMustStayOnTheirLine) {
  CMessageBoxScript boxes;
  EXPECT_TRUE(CheckPostingHeader("Subject", "plain text"));
  for (const std::string& bad :
       {std::string("a\r\nb"), std::string("a\nControl: x"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(CheckPostingHeader("Subject", CString(bad)));
    EXPECT_NE(boxes.LastText().Find("Subject"), -1);
  }
  // Three refused values give three boxes, and the accepted value adds none.
  EXPECT_EQ(boxes.Shown().size(), 3u);
}

}  // namespace
