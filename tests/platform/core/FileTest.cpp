/*
 * Tests the file classes against real files in a temporary folder. It covers CStdioFile's line-end
 * handling in text and binary reads, and the framework causes CFile reports for failed opens,
 * seeks, renames and removes. It also covers truncation on create, status queries, and CMemFile
 * growth with its own and attached buffers. Failures arrive as thrown CFileException or
 * CMemoryException pointers, and each catch deletes its exception. Fixture helpers write and read
 * raw bytes, so what lands on disk is checked byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/File.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// The non-throwing Open fills e on failure, so one table can compare successes, given as none,
// with failure causes.
int OpenCause(const std::string& path, UINT flags) {
  CFile file;
  CFileException e;
  if (file.Open(path.c_str(), flags, &e)) return CFileException::none;
  return e.m_cause;
}

}  // namespace

TEST(StdioFile, TextModeTranslatesLineEnds) {
  TempDir dir;
  std::string path = dir.File("text.txt");
  {
    CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("one\ntwo\r\n");
    f.WriteString("\nlast");
    f.Close();
  }
  // Text mode writes each "\n" as "\r\n", even one already after "\r", so "two\r\n" becomes
  // "two\r\r\n".
  EXPECT_EQ(Printable(ReadFileBytes(path)), Printable("one\r\ntwo\r\r\n\r\nlast"));

  // Reading in text mode, "\r\n" and "\n" end a line but a lone "\r" stays in it. So "b\rc" is one
  // line, the "\r\n" after it is an empty line, and "end" without a line end is the last.
  ASSERT_TRUE(WriteFileBytes(path, "a\r\nb\rc\n\r\nend"));
  CStdioFile f(path.c_str(), CFile::modeRead | CFile::typeText);
  CString line;
  const char* expected[] = {"a", "b\rc", "", "end"};
  for (const char* e : expected) {
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(Printable(line.str()), Printable(e));
  }
  EXPECT_FALSE(f.ReadString(line));
}

TEST(StdioFile, LongLinesArriveInBufferSizedPieces) {
  TempDir dir;
  std::string path = dir.File("long.txt");
  std::string longLine(1500, 'x');
  ASSERT_TRUE(WriteFileBytes(path, longLine + "\r\nshort\r\n"));
  CStdioFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
  char buf[1024];
  std::vector<std::string> pieces;
  while (f.ReadString(buf, sizeof(buf)) != nullptr) pieces.push_back(buf);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], std::string(1023, 'x'));
  EXPECT_EQ(pieces[1], std::string(477, 'x') + "\n");
  EXPECT_EQ(pieces[2], "short\n");

  // The whole-line form returns any length, and a last line without LF.
  ASSERT_TRUE(WriteFileBytes(path, std::string(128, 'y') + "\n" + std::string(128, 'z')));
  CStdioFile g(path.c_str(), CFile::modeRead);
  CString line;
  // The whole-line form drops the line end, so the length is 128.
  ASSERT_TRUE(g.ReadString(line));
  EXPECT_EQ(line.GetLength(), 128);
  ASSERT_TRUE(g.ReadString(line));
  EXPECT_EQ(line.str(), std::string(128, 'z'));
  EXPECT_FALSE(g.ReadString(line));
}

TEST(StdioFile, BinaryModeKeepsBytesAndPositionsFollowReads) {
  TempDir dir;
  std::string path = dir.File("bin.txt");
  ASSERT_TRUE(WriteFileBytes(path, "ab\r\ncd"));
  CStdioFile f(path.c_str(), CFile::modeReadWrite | CFile::typeBinary);
  char buf[16];
  // In binary mode "\r\n" is kept, and the position sits after those four bytes, where Write then
  // overwrites "cd".
  ASSERT_NE(f.ReadString(buf, sizeof(buf)), nullptr);
  EXPECT_STREQ(buf, "ab\r\n");
  EXPECT_EQ(f.GetPosition(), 4u);
  f.Write("XY", 2);
  EXPECT_EQ(f.GetPosition(), 6u);
  f.Close();
  EXPECT_EQ(ReadFileBytes(path), "ab\r\nXY");
}

TEST(File, OpenFailuresGiveTheFrameworkCauses) {
  TempDir dir;
  std::string existing = dir.File("here.bin");
  ASSERT_TRUE(WriteFileBytes(existing, "data"));
  struct Case {
    std::string path;
    UINT flags;
    int cause;
  } cases[] = {
      {dir.File("missing.bin"), CFile::modeRead, CFileException::fileNotFound},
      {dir.File("missing.bin"), CFile::modeWrite, CFileException::fileNotFound},
      {dir.File("no/such/dir.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
      {existing + "/below", CFile::modeRead, CFileException::badPath},
      {dir.Path(), CFile::modeRead, CFileException::accessDenied},
      {"", CFile::modeRead, CFileException::fileNotFound},
      {existing, CFile::modeRead | CFile::shareDenyWrite, CFileException::none},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenCause(c.path, c.flags), c.cause) << c.path;

  try {
    // The constructor throws instead of returning a result. The exception carries the cause, the
    // path as given and a nonempty error text.
    CFile f(dir.File("missing.bin").c_str(), CFile::modeRead);
    ADD_FAILURE() << "opened a missing file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e->m_strFileName, CString(dir.File("missing.bin").c_str()));
    EXPECT_FALSE(e->GetErrorText().IsEmpty());
    e->Delete();
  }
}

TEST(File, CreateTruncatesUnlessNoTruncate) {
  TempDir dir;
  std::string path = dir.File("f.bin");
  ASSERT_TRUE(WriteFileBytes(path, "0123456789"));
  {
    // modeNoTruncate keeps the 10 bytes. Writing "ab" at the end leaves the position at 12, and
    // seeking back 4 reaches 8, which reads "89".
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.SeekToEnd(), 10u);
    f.Write("ab", 2);
    f.Seek(-4, CFile::current);
    char c[2];
    EXPECT_EQ(f.Read(c, 2), 2u);
    EXPECT_EQ(std::string(c, 2), "89");
    // Trimming to 5 drops the "ab" written before, so the file ends as "01234".
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(f.GetFileName(), "f.bin");
    EXPECT_EQ(f.GetFileTitle(), "f");
    EXPECT_EQ(f.GetFilePath(), CString(path.c_str()));
  }
  EXPECT_EQ(ReadFileBytes(path), "01234");
  {
    // modeCreate without modeNoTruncate empties the file.
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetLength(), 0u);
    try {
      // Seeking before the start throws badSeek.
      f.Seek(-1, CFile::begin);
      ADD_FAILURE() << "seek before the start";
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, CFileException::badSeek);
      e->Delete();
    }
  }
}

TEST(File, StatusRenameAndRemove) {
  TempDir dir;
  std::string a = dir.File("a.txt"), b = dir.File("b.txt");
  ASSERT_TRUE(WriteFileBytes(a, "12345"));
  ASSERT_TRUE(WriteFileBytes(b, "x"));
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus(a.c_str(), st));
  EXPECT_EQ(st.m_size, 5);
  EXPECT_STREQ(st.m_szFullName, a.c_str());
  EXPECT_EQ(st.m_attribute & CFile::directory, 0);
  EXPECT_GT(st.m_mtime.GetTime(), 0);
  ASSERT_TRUE(CFile::GetStatus(dir.Path().c_str(), st));
  EXPECT_NE(st.m_attribute & CFile::directory, 0);
  EXPECT_FALSE(CFile::GetStatus(dir.File("none").c_str(), st));

  // Renaming onto an existing file fails and keeps both.
  try {
    // Rename does not replace an existing target; it throws accessDenied and both files keep their
    // bytes.
    CFile::Rename(a.c_str(), b.c_str());
    ADD_FAILURE() << "rename replaced a file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    e->Delete();
  }
  EXPECT_EQ(ReadFileBytes(b), "x");
  CFile::Remove(b.c_str());
  CFile::Rename(a.c_str(), b.c_str());
  EXPECT_EQ(ReadFileBytes(b), "12345");
  try {
    // a is gone after the rename, so Remove throws fileNotFound.
    CFile::Remove(a.c_str());
    ADD_FAILURE() << "removed a missing file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    e->Delete();
  }
}

TEST(MemFile, GrowsAttachesAndDetaches) {
  CMemFile mem(16);
  std::string data(100, 'q');
  mem.Write(data.data(), 100);
  EXPECT_EQ(mem.GetLength(), 100u);
  // Seeking to 110 past the 100-byte end and writing makes the length 111. The gap at 100..109
  // reads as zero bytes, and a 200-byte read returns 111.
  mem.Seek(110, CFile::begin);
  mem.Write("!", 1);
  EXPECT_EQ(mem.GetLength(), 111u);
  mem.SeekToBegin();
  char buf[200];
  EXPECT_EQ(mem.Read(buf, sizeof(buf)), 111u);
  EXPECT_EQ(buf[105], '\0');
  EXPECT_EQ(buf[110], '!');

  // A fixed buffer cannot grow.
  BYTE fixed[4] = {1, 2, 3, 4};
  // A buffer attached without a grow size is fixed, so writing 2 bytes at offset 3 would need 5 of
  // its 4 bytes and throws CMemoryException.
  CMemFile over(fixed, sizeof(fixed));
  EXPECT_EQ(over.GetLength(), 4u);
  over.Seek(3, CFile::begin);
  // The inner catch checks and deletes the exception, then throws int so EXPECT_THROW sees a
  // throw.
  EXPECT_THROW(
      {
        try {
          over.Write("ab", 2);
        } catch (CException* e) {
          EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
          e->Delete();
          throw 1;
        }
      },
      int);

  // An attached growable buffer moves to a block of its own.
  BYTE small[2];
  // With a grow size of 8, writing 6 bytes into the 2-byte buffer moves the data to a new block.
  // Detach hands that block to the caller, who frees it with std::free, and leaves the file empty.
  CMemFile grow(small, sizeof(small), 8);
  grow.Write("abcdef", 6);
  BYTE* p = grow.Detach();
  ASSERT_NE(p, small);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 6), "abcdef");
  std::free(p);
  EXPECT_EQ(grow.GetLength(), 0u);
}

TEST(File, SizesBeyondTwoGigabytesAreClamped) {
  TempDir dir;
  std::string path = dir.File("sparse.bin");
  CFile f(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
  try {
    // 0xC0000000 is 3 GiB; where SetLength throws, the test is skipped.
    f.SetLength(0xC0000000u);
  } catch (CFileException* e) {
    e->Delete();
    GTEST_SKIP() << "no sparse 3 GB file here";
  }
  EXPECT_EQ(f.GetLength(), 0xC0000000u);
  // GetLength reports the full unsigned size, while Seek's result and the status size are clamped
  // to 0x7FFFFFFF.
  EXPECT_EQ(f.Seek(0, CFile::end), 0x7FFFFFFF);
  CFileStatus st;
  ASSERT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_size, 0x7FFFFFFF);
}
