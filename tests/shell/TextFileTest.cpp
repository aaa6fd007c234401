/*
 * Tests CTextFile against files in the fixture's temporary home. ReadText joins lines with a
 * separator the caller gives, ReadLines fills a list, and WriteText rewrites a file with CRLF line
 * ends. Missing or unwritable files make the calls return FALSE, and the message boxes the fixture
 * records show which calls tell the user about it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Collections.h"
#include "shell/TextFile.h"
#include "tests/shell/ShellTestHome.h"

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

class TextFile : public ShellTestHome {
 protected:
  // Full path of a file in the temporary home, as the CString that CTextFile takes.
  CString Path(const char* name) const { return CString(m_home.File(name)); }
};

// Flattens a CStringList into a vector, head to tail, for whole-list comparison.
std::vector<std::string> Items(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos).str());
  return out;
}

}  // namespace

TEST_F(TextFile, ReadTextJoinsLinesWithTheSeparator) {
  struct Case {
    const char* file;
    const char* sep;
    const char* expected;
  } cases[] = {
      {"first\r\nsecond\r\n", "\r\n", "first\r\nsecond"},
      {"first\r\nsecond", "|", "first|second"},
      {"\r\n\r\nfirst\r\n\r\nsecond\r\n", "|", "first||second"},
      {"", "|", ""},
      {"only\n", "|", "only"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(m_home.File("list.txt"), c.file));
    CTextFile file(Path("list.txt"));
    // out starts non-empty to show that ReadText replaces it. Leading blank lines are dropped,
    // while a blank between lines stays as an empty item ("first||second"). A final line end adds
    // nothing, and a bare LF also ends a line.
    CString out("stale");
    ASSERT_TRUE(file.ReadText(out, c.sep)) << testsupport::Printable(c.file);
    EXPECT_EQ(out.str(), c.expected) << testsupport::Printable(c.file);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TextFile, LongLinesStayWhole) {
  // 1500 characters, to show that a line is read whole whatever its length.
  std::string longLine(1500, 'x');
  ASSERT_TRUE(WriteFileBytes(m_home.File("long.txt"), longLine + "\r\nshort\r\n"));
  CTextFile file(Path("long.txt"));
  CStringList lines;
  lines.AddTail("stale");
  ASSERT_TRUE(file.ReadLines(lines));
  // The stale item is gone, so ReadLines replaces the list instead of appending.
  EXPECT_EQ(Items(lines), (std::vector<std::string>{longLine, "short"}));
  CString text;
  ASSERT_TRUE(file.ReadText(text, "|"));
  EXPECT_EQ(text.str(), longLine + "|short");
}

TEST_F(TextFile, MissingFile) {
  CTextFile file(Path("missing.txt"));
  CString text("kept");
  EXPECT_FALSE(file.ReadText(text, "|"));
  EXPECT_TRUE(Messages().empty());
  CStringList lines;
  EXPECT_FALSE(file.ReadLines(lines));
  // Only ReadLines shows "Cannot open file."; ReadText fails without a message.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot open file."}));
}

TEST_F(TextFile, WriteTextWritesCrLfOnce) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\nb", "a\r\nb"},
      {"a\rb\r\r\n", "ab\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CTextFile file(Path("out.txt"));
    // Every line end comes out as CRLF, and stray CRs are dropped ("a\rb\r\r\n" gives "ab\r\n");
    // no final line end is added.
    ASSERT_TRUE(file.WriteText(c.text));
    EXPECT_EQ(ReadFileBytes(m_home.File("out.txt")), c.expected) << testsupport::Printable(c.text);
  }
}

TEST_F(TextFile, FailedWriteIsReportedAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(WriteFileBytes(m_home.File("phone.lst"), "old\r\n"));
  // A directory in the way of the temporary file's rename.
  std::filesystem::create_directory(m_home.File("dir.lst"));
  CTextFile blocked(Path("dir.lst"));
  EXPECT_FALSE(blocked.WriteText("new\n"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot open file."}));
  // The failed write leaves the directory in place.
  EXPECT_TRUE(std::filesystem::is_directory(m_home.File("dir.lst")));

  CTextFile nowhere(Path("no such dir/phone.lst"));
  // A missing parent directory also makes the write fail.
  EXPECT_FALSE(nowhere.WriteText("new\n"));

  // A successful rewrite leaves no temporary file behind.
  CTextFile file(Path("phone.lst"));
  ASSERT_TRUE(file.WriteText("new\n"));
  // The old content is replaced, and the LF is written as CRLF.
  EXPECT_EQ(ReadFileBytes(m_home.File("phone.lst")), "new\r\n");
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(m_home.Path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir.lst", "phone.lst"}));
}
