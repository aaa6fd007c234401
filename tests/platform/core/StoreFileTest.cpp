/*
 * Tests the file helpers that keep stores whole. AfxReadWholeFile tells an empty file from a
 * missing or unreadable one. AfxSetFileAside keeps damaged files under numbered ".bad" names
 * without overwriting. AfxWriteArchiveFile and AfxReadArchiveFile run a CArchive callback and
 * report whole, missing, unreadable or damaged results. AfxMendDamagedFile sets the damaged file
 * aside before a callback writes its replacement. AfxRemoveStaleTempFiles returns a count, and 0
 * shows no temporary file was left behind.
 */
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
    // On failure the output string is left as it was, which "untouched" shows.
    EXPECT_EQ(AfxReadWholeFile(c.path.c_str(), bytes), c.ok ? TRUE : FALSE) << c.path;
    EXPECT_EQ(bytes, c.bytes) << c.path;
  }
}

// Two faults in a row: the second set-aside file never replaces the first,
// whether the store is moved away or copied aside.
TEST(StoreFile, SetAsideNeverReplacesAnEarlierOne) {
  // Each mode gets a fresh directory; a Move removes the original and a Copy keeps it, while the
  // second fault always gets ".bad1" because ".bad" is taken.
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
  // A missing file gives an empty path and creates no ".bad" file.
  EXPECT_TRUE(AfxSetFileAside(dir.File("missing").c_str()).IsEmpty());
  EXPECT_FALSE(AfxFileExists(dir.File("missing.bad").c_str()));
}

TEST(StoreFile, ArchiveFilesAreWrittenWholeOrNotAtAll) {
  TempDir dir;
  const std::string path = dir.File("store");
  ASSERT_TRUE(AfxWriteArchiveFile(path.c_str(), [](CArchive& ar) { ar << DWORD{30001} << CString("abc"); }));
  // 30001 is 0x7531, written low byte first as four bytes, followed by the string's length byte 3
  // and its characters: 8 bytes in all.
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
  // The second read of text runs past the end, giving Damaged; magic and the first text keep the
  // values read before it.
  EXPECT_EQ(AfxReadArchiveFile(path.c_str(), [&](CArchive& ar) { ar >> magic >> text >> text; }),
            AfxStoreRead::Damaged);
  EXPECT_EQ(magic, 30001u);
  EXPECT_EQ(text, CString("abc"));
}

// A damaged store is copied aside before what was read replaces it; with no
// copy the file stays as it is.
TEST(StoreFile, MendingKeepsTheDamagedFileBeforeWritingWhatWasRead) {
  TempDir dir;
  const std::string path = dir.File("STORE.DAT");
  ASSERT_TRUE(WriteFileBytes(path + ".bad", "kept before"));
  ASSERT_TRUE(WriteFileBytes(path, "damaged"));
  std::string asideWhenWritten;
  // ".bad" already exists, so the copy goes to ".bad1"; the callback reads that copy to show it
  // was made before the store was overwritten.
  AfxMendedFile mended = AfxMendDamagedFile(path.c_str(), [&] {
    asideWhenWritten = ReadFileBytes(path + ".bad1");
    return WriteFileBytes(path, "what was read") ? TRUE : FALSE;
  });
  EXPECT_EQ(mended.strAside, CString(path + ".bad1"));
  // Named gives the aside path when a copy was made and the given path otherwise, as the
  // missing-file case below shows.
  EXPECT_EQ(mended.Named(path.c_str()), CString(path + ".bad1"));
  EXPECT_TRUE(mended.bWritten);
  EXPECT_EQ(asideWhenWritten, "damaged");
  EXPECT_EQ(ReadFileBytes(path), "what was read");
  EXPECT_EQ(ReadFileBytes(path + ".bad"), "kept before");

  bool bCalled = false;
  const std::string missing = dir.File("missing");
  // With no file there is nothing to mend, so the callback is not run and nothing is written.
  mended = AfxMendDamagedFile(missing.c_str(), [&] {
    bCalled = true;
    return TRUE;
  });
  EXPECT_FALSE(bCalled);
  EXPECT_FALSE(mended.bWritten);
  EXPECT_EQ(mended.Named(missing.c_str()), CString(missing));
}
