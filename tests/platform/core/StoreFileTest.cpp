#include <gtest/gtest.h>

#include <string>

#include "platform/core/Archive.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Home.h"
#include "platform/core/StoreFile.h"
#include "tests/support/Fixtures.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(StoreFile, ReadsWholeFilesAndTellsEmptyFromMissing) {
  TempDir dir;
  const std::string big(300000, 'x');
  ASSERT_TRUE(WriteFileBytes(dir.File("empty"), ""));
  ASSERT_TRUE(WriteFileBytes(dir.File("big"), big));
  ASSERT_TRUE(WriteFileBytes(dir.File("nul"), std::string("a\0b", 3)));
  struct Case {
    std::string path;
    bool ok;
    std::string bytes;
  } cases[] = {
      {dir.File("empty"), true, ""},
      {dir.File("big"), true, big},
      {dir.File("nul"), true, std::string("a\0b", 3)},
      {dir.File("missing"), false, "untouched"},
      {dir.Path(), false, "untouched"},
  };
  for (const Case& c : cases) {
    std::string bytes = "untouched";
    EXPECT_EQ(AfxReadWholeFile(c.path.c_str(), bytes), c.ok ? TRUE : FALSE) << c.path;
    EXPECT_EQ(bytes, c.bytes) << c.path;
  }
}

// Two faults in a row: the second set-aside file never replaces the first,
// whether the store is moved away or copied aside.
TEST(StoreFile, SetAsideNeverReplacesAnEarlierOne) {
  for (AfxAside how : {AfxAside::Move, AfxAside::Copy}) {
    TempDir dir;
    const std::string path = dir.File("STORE.DAT");
    ASSERT_TRUE(WriteFileBytes(path, "first fault"));
    EXPECT_EQ(AfxSetFileAside(path.c_str(), how), CString(path + ".bad"));
    ASSERT_TRUE(WriteFileBytes(path, "second fault"));
    EXPECT_EQ(AfxSetFileAside(path.c_str(), how), CString(path + ".bad1"));
    EXPECT_EQ(ReadFileBytes(path + ".bad"), "first fault");
    EXPECT_EQ(ReadFileBytes(path + ".bad1"), "second fault");
    EXPECT_EQ(AfxFileExists(path.c_str()), how == AfxAside::Copy ? TRUE : FALSE);
    EXPECT_EQ(AfxRemoveStaleTempFiles(dir.Path().c_str()), 0) << "no temporary copy is left";
  }
  TempDir dir;
  EXPECT_TRUE(AfxSetFileAside(dir.File("missing").c_str()).IsEmpty());
  EXPECT_FALSE(AfxFileExists(dir.File("missing.bad").c_str()));
}

TEST(StoreFile, ArchiveFilesAreWrittenWholeOrNotAtAll) {
  TempDir dir;
  const std::string path = dir.File("store");
  ASSERT_TRUE(AfxWriteArchiveFile(path.c_str(), [](CArchive& ar) { ar << DWORD{30001} << CString("abc"); }));
  EXPECT_EQ(ReadFileBytes(path), std::string("\x31\x75\0\0\x03"
                                             "abc",
                                             8));

  // A writer that fails half-way leaves the old file as it was.
  EXPECT_FALSE(AfxWriteArchiveFile(path.c_str(), [](CArchive& ar) {
    ar << DWORD{1};
    AfxThrowArchiveException(CArchiveException::generic);
  }));
  EXPECT_EQ(ReadFileBytes(path), std::string("\x31\x75\0\0\x03"
                                             "abc",
                                             8));
  EXPECT_EQ(AfxRemoveStaleTempFiles(dir.Path().c_str()), 0);

  struct Case {
    std::string path;
    AfxStoreRead expected;
    DWORD magic;
  } cases[] = {
      {path, AfxStoreRead::Whole, 30001},
      {dir.File("missing"), AfxStoreRead::Missing, 0},
      {dir.Path(), AfxStoreRead::Unreadable, 0},
  };
  for (const Case& c : cases) {
    DWORD magic = 0;
    EXPECT_EQ(AfxReadArchiveFile(c.path.c_str(), [&](CArchive& ar) { ar >> magic; }), c.expected) << c.path;
    EXPECT_EQ(magic, c.magic) << c.path;
  }
  // Reading past the end is damage; what was read before it stays.
  DWORD magic = 0;
  CString text;
  EXPECT_EQ(AfxReadArchiveFile(path.c_str(), [&](CArchive& ar) { ar >> magic >> text >> text; }),
            AfxStoreRead::Damaged);
  EXPECT_EQ(magic, 30001u);
  EXPECT_EQ(text, CString("abc"));
}
