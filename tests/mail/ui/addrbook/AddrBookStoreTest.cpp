// The address book store: addrbook.bin read and written, the name order,
// the own entry, and the group rules, also over files that hold a group
// cycle, a missing member or a key twice.
#include <functional>
#include <string>

#include "mail/ui/AddrBook.h"
#include "platform/core/Exceptions.h"
#include "tests/mail/ui/addrbook/AddrBookTestSupport.h"

namespace addrbooktest {
namespace {

// Joins the entries with a comma and no blank, in list order; an empty list gives "".
std::string Joined(const CStringList& list) {
  std::string out;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    out += list.GetNext(pos).str();
    if (pos) out += ",";
  }
  return out;
}

std::string Expand(CAddrBook& book, const char* group) {
  CStringList list;
  // Find's result is cast to a group without a check, so group must name a group in the book.
  static_cast<CAliasEntry*>(book.Find(group))->ExpandMembers(list);
  return Joined(list);
}

std::string Member(CAddrBook& book, const char* group, const char* key, BOOL bShowMessage = FALSE) {
  CString name;
  // The key is looked up in the book first, so the search compares book entries. The name comes
  // back through the out parameter only when the search succeeds.
  BOOL found = static_cast<CAliasEntry*>(book.Find(group))->FindMember(book.Find(key), name, bShowMessage);
  return found ? "found " + name.str() : "not found";
}

// A{B, p} with B{p, q}, and a person r in no group.
std::string NestedGroups() {
  // The word is the entry count, 5 here. B comes after A in the file even though A holds it.
  return BookBytes()
      .Word(5)
      .Person("p@x", "Pat")
      .Person("q@x", "Quinn")
      .Person("r@x", "Robin")
      .Group("A", {"B", "p@x"})
      .Group("B", {"p@x", "q@x"})
      .Bytes();
}

struct StoreCase {
  const char* name;
  bool connected;
  // The file's bytes; null: no file.
  std::function<std::string()> file;
  BOOL loaded;
  // Runs on the loaded book; its result is shown after the dump.
  std::function<std::string(CAddrBook&)> act;
  const char* expected;
};

class AddrBookStoreTest : public AddrBookTest {};

TEST_F(AddrBookStoreTest, Cases) {
  const StoreCase cases[] = {
      {"a missing file with a connection holds the own entry", true, nullptr, FALSE, nullptr,
       "Jane Doe <jdoe@mail.example>\n"},
      {"a missing file without a connection is empty", false, nullptr, FALSE, nullptr, ""},
      {"groups first, then persons by name ignoring case; equal names keep their order", false,
       [] {
         // Groups come first. Persons are sorted by name ignoring case, so Ann, ann and Ann keep
         // their file order among themselves and all precede bob.
         return BookBytes()
             .Word(5)
             .Person("z@x", "Ann")
             .Person("m@x", "bob")
             .Person("a@x", "ann")
             .Group("Zoo", {"m@x"})
             .Person("b@x", "Ann", "met at the fair")
             .Bytes();
       },
       TRUE, nullptr, "Zoo{m@x}\nAnn <z@x>\nann <a@x>\nAnn <b@x> // met at the fair\nbob <m@x>\n"},
      {"any kind but 0 reads as a person", false,
       [] {
         // The fourth argument is the entry's kind: 7 and 0xFFFF both load as persons.
         return BookBytes().Word(2).Person("k@x", "Kay", "", 7).Person("l@x", "Lee", "", 0xFFFF).Bytes();
       },
       TRUE, [](CAddrBook& b) { return IsPersonEntry(b.Find("k@x")) ? "person" : "not a person"; },
       "Kay <k@x>\nLee <l@x>\nperson"},
      {"a group reaching a group expands each person once", false, NestedGroups, TRUE,
       [](CAddrBook& b) { return Expand(b, "A") + " / " + Member(b, "A", "q@x"); },
       "A{B,p@x}\nB{p@x,q@x}\nPat <p@x>\nQuinn <q@x>\nRobin <r@x>\np@x,q@x / found Quinn"},
      {"deleting a person takes it out of every group", false, NestedGroups, TRUE,
       [](CAddrBook& b) { return b.RemoveEntry(b.Find("p@x")) ? std::string("removed") : "kept"; },
       "A{B}\nB{q@x}\nQuinn <q@x>\nRobin <r@x>\nremoved"},
      {"deleting a group takes it out of the groups that hold it", false, NestedGroups, TRUE,
       [](CAddrBook& b) { return b.RemoveEntry(b.Find("B")) ? std::string("removed") : "kept"; },
       "A{p@x}\nPat <p@x>\nQuinn <q@x>\nRobin <r@x>\nremoved"},
      {"replacing a person renames it in every group", false, NestedGroups, TRUE,
       [](CAddrBook& b) {
         // Pat's new address replaces p@x in both A and B. Robin, in no group, is reported alone.
         b.ReplaceEntry(b.Find("p@x"), new CAddrEntry("Pat", "pat@y", ""));
         return std::string(b.IsInAnyGroup(b.Find("r@x")) ? "r grouped" : "r alone");
       },
       "A{B,pat@y}\nB{pat@y,q@x}\nPat <pat@y>\nQuinn <q@x>\nRobin <r@x>\nr alone"},
      {"a cycle of groups: each group is walked once", false,
       [] {
         return BookBytes()
             .Word(4)
             .Group("A", {"B", "p@x"})
             .Group("B", {"A", "q@x", "B"})
             .Person("p@x", "Pat")
             .Person("q@x", "Quinn")
             .Bytes();
       },
       TRUE,
       [](CAddrBook& b) {
         // In A{B,p} and B{A,q,B}, expanding A walks B first, which gives q; A itself is skipped,
         // and p follows. Expanding B gives p through A, then q, skipping B itself. The search for
         // A inside A is expected to find it with an empty name.
         std::string out = Expand(b, "A") + " / " + Expand(b, "B") + " / " + Member(b, "B", "p@x") + " / " +
                           Member(b, "A", "A") + " / ";
         // Replacing under the same key leaves the members as they are. Removing q takes it out of
         // B, which becomes B{A,B}.
         b.ReplaceEntry(b.Find("p@x"), new CAddrEntry("Pat", "p@x", "same key"));
         b.RemoveEntry(b.Find("q@x"));
         CAddrEntry other("", "nobody@x", "");
         return out + (b.IsInAnyGroup(&other) ? "in a group" : "in no group");
       },
       "A{B,p@x}\nB{A,B}\nPat <p@x> // same key\nq@x,p@x / p@x,q@x / found Pat / found  / in no group"},
      {"a missing member is skipped", false,
       [] {
         // The missing member stays in A's list, as the dump shows, but expansion and searches
         // skip it.
         return BookBytes().Word(2).Group("A", {"ghost@x", "p@x"}).Person("p@x", "Pat").Bytes();
       },
       TRUE,
       [](CAddrBook& b) {
         CAddrEntry ghost("", "ghost@x", "");
         CString name;
         BOOL found = static_cast<CAliasEntry*>(b.Find("A"))->FindMember(&ghost, name, FALSE);
         return Expand(b, "A") + " / " + Member(b, "A", "p@x") + " / ghost " +
                (found ? "found" : "not found");
       },
       "A{ghost@x,p@x}\nPat <p@x>\np@x / found Pat / ghost not found"},
      {"a key stands once: the later entry replaces the earlier", false,
       [] {
         // The second p@x replaces the first, so the book holds 3 entries, and Second appears in
         // First's place.
         return BookBytes()
             .Word(4)
             .Person("p@x", "First")
             .Person("q@x", "Quinn")
             .Person("p@x", "Second")
             .Group("A", {"p@x"})
             .Bytes();
       },
       TRUE, [](CAddrBook& b) { return std::to_string(b.GetCount()) + " entries"; },
       "A{p@x}\nQuinn <q@x>\nSecond <p@x>\n3 entries"},
      {"a truncated file keeps the entries before the damage", false,
       [] {
         std::string bytes = NestedGroups();
         // Cutting 3 bytes damages the last entry, B. Load returns FALSE, but the entries before
         // it are kept, and A still names B as a member.
         return bytes.substr(0, bytes.size() - 3);
       },
       FALSE, nullptr, "A{B,p@x}\nPat <p@x>\nQuinn <q@x>\nRobin <r@x>\n"},
      {"a count larger than the file", false,
       [] { return BookBytes().Word(60000).Person("p@x", "Pat").Bytes(); }, FALSE, nullptr, "Pat <p@x>\n"},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    std::string path = dir.File("addrbook.bin");
    if (c.file) {
      ASSERT_TRUE(testsupport::WriteFileBytes(path, c.file()));
    }
    // Connect's name carries two trailing blanks; the expected own entry has none.
    if (c.connected)
      m_app->Connect("jdoe", "Jane Doe  ");
    else
      m_app->m_pDialer.reset();
    CAddrBook book;
    EXPECT_EQ(book.Load(path.c_str()), c.loaded);
    std::string result = c.act ? c.act(book) : "";
    EXPECT_EQ(Dump(book) + result, c.expected);
  }
  EXPECT_EQ(Boxes(), "");
}

// Both A and B hold the missing member. A search with the message on reports it once, not once per
// group. IsInAnyGroup reports it once more.
TEST_F(AddrBookStoreTest, AMissingMemberIsReportedOnceASearchWhenAsked) {
  WriteBook(BookBytes()
                .Word(3)
                .Group("A", {"ghost@x", "B"})
                .Group("B", {"ghost@x", "q@x"})
                .Person("q@x", "Q")
                .Bytes());
  CAddrBook book;
  ASSERT_TRUE(book.Load(BookPath().c_str()));
  EXPECT_EQ(Member(book, "A", "q@x", TRUE), "found Q");
  EXPECT_EQ(Boxes(), "Cannot find an entry for the group.\n");
  CAddrEntry other("", "other@x", "");
  EXPECT_FALSE(book.IsInAnyGroup(&other));
  EXPECT_EQ(Boxes(), "Cannot find an entry for the group.\nCannot find an entry for the group.\n");
}

// Persons and groups nested two deep, with a comment and a long member
// list: the bytes are the framework's archive, entry by entry in the order
// the book was given them.
TEST_F(AddrBookStoreTest, SavingWritesTheGoldenBytesAndReadsThemBack) {
  // The 300-character name tests a long string in the archive. The file is compared with the
  // golden bytes through Printable, then read back and saved again to check that the bytes stay
  // identical.
  CAddrBook book;
  book.AddEntry(new CAddrEntry("Ann Lee", "ann@x.org", "met at the fair"));
  book.AddEntry(new CAddrEntry("Bob", "bob@y.com", ""));
  auto* pFriends = new CAliasEntry(&book);
  pFriends->m_strAddress = "Friends";
  pFriends->m_members.AddTail("bob@y.com");
  pFriends->m_members.AddTail("Family");
  book.AddEntry(pFriends);
  auto* pFamily = new CAliasEntry(&book);
  pFamily->m_strAddress = "Family";
  pFamily->m_members.AddTail("ann@x.org");
  book.AddEntry(pFamily);
  book.AddEntry(new CAddrEntry(std::string(300, 'n').c_str(), "long@z.net", ""));
  ASSERT_TRUE(book.Save(BookPath().c_str()));
  std::string golden = testsupport::ReadFileBytes(testsupport::FixturePath("mail/addrbook.golden"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(testsupport::Printable(ReadBook()), testsupport::Printable(golden));

  CAddrBook again;
  ASSERT_TRUE(again.Load(BookPath().c_str()));
  EXPECT_EQ(Dump(again), Dump(book));
  ASSERT_TRUE(again.Save(BookPath().c_str()));
  EXPECT_EQ(ReadBook(), golden);
}

TEST_F(AddrBookStoreTest, SavingOverADamagedFileKeepsItAside) {
  // The first save after a failed load moves the damaged bytes to ".bad" and says so once. The
  // second save writes no ".bad1" and shows no second box.
  std::string bytes = NestedGroups();
  std::string damaged = bytes.substr(0, bytes.size() - 3);
  WriteBook(damaged);
  CAddrBook book;
  EXPECT_FALSE(book.Load(BookPath().c_str()));
  ASSERT_TRUE(book.Save(BookPath().c_str()));
  EXPECT_EQ(testsupport::ReadFileBytes(BookPath() + ".bad"), damaged);
  // The user is told where it is kept, once.
  const std::string told =
      "The address book was damaged. Every entry that could be read is kept, and the "
      "damaged file is kept as " +
      BookPath() + ".bad.\n";
  EXPECT_EQ(Boxes(), told);
  // Once saved whole, the next save replaces the file only.
  ASSERT_TRUE(book.Save(BookPath().c_str()));
  EXPECT_TRUE(testsupport::ReadFileBytes(BookPath() + ".bad1").empty());
  EXPECT_EQ(Boxes(), told);
  CAddrBook again;
  EXPECT_TRUE(again.Load(BookPath().c_str()));
  EXPECT_EQ(Dump(again), "A{B,p@x}\nPat <p@x>\nQuinn <q@x>\nRobin <r@x>\n");
}

// The save goes to a path in a folder that doesn't exist. It returns FALSE and fills the
// exception's cause and file name, and the book's own file keeps the bytes it had.
TEST_F(AddrBookStoreTest, AFailedSaveLeavesTheFileAndSaysWhy) {
  WriteBook(NestedGroups());
  CAddrBook book;
  ASSERT_TRUE(book.Load(BookPath().c_str()));
  book.AddEntry(new CAddrEntry("New", "new@x", ""));
  CFileException error;
  std::string missingDir = m_dir.File("gone/addrbook.bin");
  EXPECT_FALSE(book.Save(missingDir.c_str(), &error));
  EXPECT_NE(error.m_cause, CFileException::none);
  EXPECT_EQ(error.m_strFileName.str(), missingDir);
  EXPECT_EQ(ReadBook(), NestedGroups());
}

TEST_F(AddrBookStoreTest, AddingAnEntryUnderAKeyTheBookHoldsReplacesIt) {
  CAddrBook book;
  auto* pFirst = new CAddrEntry("Zed", "p@x", "");
  // Adding the same entry twice succeeds and keeps one copy. A new entry under the same key
  // replaces it, so the count stays 1 and the dump shows Abe. An entry not held by the book, even
  // with an equal key, can be neither removed nor replaced.
  ASSERT_TRUE(book.AddEntry(pFirst));
  ASSERT_TRUE(book.AddEntry(pFirst));
  ASSERT_TRUE(book.AddEntry(new CAddrEntry("Abe", "p@x", "")));
  EXPECT_EQ(book.GetCount(), 1);
  EXPECT_EQ(Dump(book), "Abe <p@x>\n");
  CAddrEntry stranger("Abe", "p@x", "");
  EXPECT_FALSE(book.RemoveEntry(&stranger));
  EXPECT_FALSE(book.ReplaceEntry(&stranger, nullptr));
  EXPECT_EQ(book.GetCount(), 1);
}

}  // namespace
}  // namespace addrbooktest
