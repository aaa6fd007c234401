// Filter rules and their file, criteria.bin.

#include <functional>
#include <memory>
#include <string>

#include "mail/store/Criteria.h"
#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/MailFolderTree.h"
#include "mail/store/MailStoreResult.h"
#include "mail/store/MailStrings.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "tests/mail/store/StoreTest.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// One condition for MakeCriteria: the value text with its field and operator numbers.
struct Cond {
  const char* value;
  int field;
  int op;
};

CCriteria* MakeCriteria(const char* name, const char* folder, const char* description, int enabled,
                        int combination, int action, std::initializer_list<Cond> conds) {
  // SetItemCount sizes the condition list first, so GetItemAt(i) returns an item to fill for each
  // condition in order; the filter is returned on the heap, to AddCriteria or a unique_ptr.
  CCriteria* c = new CCriteria;
  c->SetName(name);
  c->SetFolder(folder);
  c->SetDescription(description);
  c->SetEnabled(enabled);
  c->SetCombination(combination);
  c->SetAction(action);
  c->SetItemCount(static_cast<int>(conds.size()));
  int i = 0;
  for (const Cond& cond : conds) {
    CCriteriaItem* item = c->GetItemAt(i++);
    item->SetValue(cond.value);
    item->SetField(cond.field);
    item->SetOperator(cond.op);
  }
  return c;
}

// The filters of the golden file tests/fixtures/mail/criteria.bin: a
// blocking "or" filter, a filter whose numbers are 2 with a value of 255
// characters (0xFF and a WORD length), and one without conditions whose
// description has 254 characters (one length byte).
void FillGolden(CCriteriaList& list) {
  // Arguments run name, folder, description, enabled, combination, action, then the conditions.
  list.AddCriteria(MakeCriteria("Spam", "", "Blocks spam", 1, 0, 1, {{"viagra", 0, 0}, {"lottery", 2, 0}}));
  std::string longValue(255, 'x');
  list.AddCriteria(MakeCriteria("Work", "Work", "", 2, 1, 0, {{longValue.c_str(), 1, 1}}));
  std::string longText(254, 'd');
  list.AddCriteria(MakeCriteria("Empty", "Inbox", longText.c_str(), 0, 1, 0, {}));
}

std::string Describe(const CCriteriaList& list) {
  // One line per filter as name|folder|description length|enabled, combination, action|, then per
  // condition value length:first seven characters/field operator; e.g. "Blocks spam" has 11
  // characters, so the first filter reads Spam||11|101|6:viagra/00.
  std::string out;
  for (int i = 0; i < list.GetCriteriaCount(); ++i) {
    CCriteria* c = list.GetCriteriaAt(i);
    out += c->GetName().str() + "|" + c->GetFolder().str() + "|" +
           std::to_string(c->GetDescription().GetLength()) + "|" + std::to_string(c->IsEnabled()) +
           std::to_string(c->GetCombination()) + std::to_string(c->GetAction()) + "|";
    for (int j = 0; j < c->GetItemCount(); ++j) {
      CCriteriaItem* item = c->GetItemAt(j);
      out += std::to_string(item->GetValue().GetLength()) + ":" + item->GetValue().Left(7).str() + "/" +
             std::to_string(item->GetField()) + std::to_string(item->GetOperator()) + " ";
    }
    out += "\n";
  }
  return out;
}

// The 255-character value shows as 255 with its first seven x's; the third filter has no
// conditions, so its line ends after 010|.
const char kGoldenText[] =
    "Spam||11|101|6:viagra/00 7:lottery/20 \n"
    "Work|Work|0|210|255:xxxxxxx/11 \n"
    "Empty|Inbox|254|010|\n";

}  // namespace

TEST_F(MailStoreTest, CriteriaFileGoldenBytes) {
  CCriteriaList list;
  FillGolden(list);
  std::string path = home + "criteria.bin";
  MailStoreResult saved;
  ASSERT_TRUE(list.SaveCriteria(path.c_str(), saved));
  EXPECT_EQ(Printable(ReadFileBytes(FixturePath("mail/criteria.bin"))), Printable(ReadFileBytes(path)));

  // Read back over filters already held: they are replaced, not added to.
  CCriteriaList back;
  // The filter Old must be gone after loading, which Describe shows by listing only the three
  // golden filters.
  back.AddCriteria(MakeCriteria("Old", "", "", 1, 1, 0, {{"a", 0, 0}}));
  ASSERT_TRUE(back.LoadCriteria(FixturePath("mail/criteria.bin").c_str()));
  EXPECT_EQ(kGoldenText, Describe(back));
  std::string again = home + "again.bin";
  ASSERT_TRUE(back.SaveCriteria(again.c_str(), saved));
  // A list read from the golden file and saved again gives exactly the same bytes as the first
  // save.
  EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(again));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(MailStoreTest, CriteriaEmptyFileAndMissingFile) {
  CCriteriaList list;
  std::string path = home + "criteria.bin";
  MailStoreResult saved;
  ASSERT_TRUE(list.SaveCriteria(path.c_str(), saved));
  // An empty list is written as four zero bytes, a filter count of zero, and reads back as no
  // filters.
  EXPECT_EQ(std::string(4, '\0'), ReadFileBytes(path));
  EXPECT_TRUE(list.LoadCriteria(path.c_str()));
  EXPECT_EQ(0, list.GetCriteriaCount());
  // A file that does not exist makes LoadCriteria return FALSE.
  EXPECT_FALSE(list.LoadCriteria((home + "none.bin").c_str()));
}

TEST_F(MailStoreTest, CriteriaRecordReadIntoFilterWithConditions) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    std::unique_ptr<CCriteria> one(MakeCriteria("One", "F", "", 1, 1, 0, {{"v", 4, 1}}));
    one->Serialize(ar);
    ar.Close();
  }
  mem.SeekToBegin();
  CCriteria c;
  // The three preset conditions are replaced by the one the record holds.
  c.SetItemCount(3);
  CArchive ar(&mem, CArchive::load);
  c.Serialize(ar);
  ASSERT_EQ(1, c.GetItemCount());
  EXPECT_EQ("v", c.GetItemAt(0)->GetValue());
  EXPECT_EQ(4, c.GetItemAt(0)->GetField());
  // Indexes past the end or below zero give nullptr instead of an item.
  EXPECT_EQ(nullptr, c.GetItemAt(1));
  EXPECT_EQ(nullptr, c.GetItemAt(-1));
  EXPECT_EQ(2, c.SetItemCount(2));
  EXPECT_EQ(3, c.GetItemCount());
}

TEST_F(MailStoreTest, CriteriaDamagedFileKeepsWhatWasReadAndIsSetAside) {
  std::string golden = ReadFileBytes(FixturePath("mail/criteria.bin"));
  ASSERT_GT(golden.size(), 100u);
  // Cut inside the second record's long value.
  std::string cut = golden.substr(0, 100);
  std::string path = home + "criteria.bin";
  ASSERT_TRUE(WriteFileBytes(path, cut));
  CCriteriaList list;
  // The load fails yet keeps the complete first filter read before the cut.
  EXPECT_FALSE(list.LoadCriteria(path.c_str()));
  ASSERT_EQ(1, list.GetCriteriaCount());
  EXPECT_EQ("Spam", list.GetCriteriaAt(0)->GetName());
  // The damaged bytes are kept unchanged beside the original under the .bad suffix.
  EXPECT_EQ(cut, ReadFileBytes(path + ".bad"));
  EXPECT_TRUE(Shown().empty());
  // The mail windows are told where it is kept, and the filters read took
  // its place: read again, it is whole and nothing more is told.
  ASSERT_EQ(1u, Told().size());
  EXPECT_EQ(MailStoreStatus::Damaged, Told()[0].status);
  EXPECT_EQ(IDS_MAIL_FILTERS_DAMAGED, Told()[0].nStringId);
  EXPECT_EQ(path + ".bad", Told()[0].strArg.str());
  CCriteriaList again;
  EXPECT_TRUE(again.LoadCriteria(path.c_str()));
  ASSERT_EQ(1, again.GetCriteriaCount());
  EXPECT_EQ("Spam", again.GetCriteriaAt(0)->GetName());
  EXPECT_EQ(1u, Told().size());

  // A count far beyond what the file holds ends at its end.
  ASSERT_TRUE(WriteFileBytes(path, std::string("\xff\xff\xff\xff", 4)));
  // A count of 0xFFFFFFFF stops at the end of the four-byte file, fails, and leaves the list
  // empty.
  EXPECT_FALSE(list.LoadCriteria(path.c_str()));
  EXPECT_EQ(0, list.GetCriteriaCount());
}

// Each store file written whole in one step hands back the same failure, with
// its path, when it cannot be written; what was there stays.
TEST_F(MailStoreTest, ArchiveFilesThatCannotBeWrittenHandBackWhatFailed) {
  AfxCreateDirectory((home + "taken").c_str());
  WriteFileBytes(home + "taken/keep", "x");
  struct Case {
    const char* what;
    std::string path;
    std::function<BOOL(const char*, MailStoreResult&)> save;
  } cases[] = {
      {"filters into a missing folder", home + "nodir/criteria.bin",
       [](const char* path, MailStoreResult& r) {
         CCriteriaList list;
         FillGolden(list);
         return list.SaveCriteria(path, r);
       }},
      {"filters over a directory", home + "taken",
       [](const char* path, MailStoreResult& r) {
         CCriteriaList list;
         FillGolden(list);
         return list.SaveCriteria(path, r);
       }},
      {"folder tree into a missing folder", home + "nodir/mailfold.bin",
       [](const char* path, MailStoreResult& r) {
         CMailFolderTree tree;
         tree.AddFolder("Letters", "Letters", r);
         return tree.Save(path, r);
       }},
      {"database mapping into a missing folder", home + "nodir/database.bin",
       [](const char* path, MailStoreResult& r) {
         // The mapping takes its path at construction, so Save needs only the result to fill.
         CDatabaseFileMapping mapping(path);
         mapping.Add("p", "s", "l", "/x/DB0001");
         return mapping.Save(r);
       }},
  };
  for (const Case& c : cases) {
    MailStoreResult result;
    EXPECT_FALSE(c.save(c.path.c_str(), result)) << c.what;
    EXPECT_EQ(MailStoreStatus::CannotWrite, result.status) << c.what;
    EXPECT_EQ(IDS_MAIL_CANNOT_WRITE_FOLDER, result.nStringId) << c.what;
    EXPECT_EQ(CString(c.path.c_str()), result.strArg) << c.what;
  }
  // The file inside the directory that one case tried to write over is left as it was.
  EXPECT_EQ("x", ReadFileBytes(home + "taken/keep"));
  EXPECT_TRUE(Shown().empty());
}
