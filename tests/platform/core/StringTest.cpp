/*
 * Tests the string class, the string table and the UTF-8 cut helpers. The CString tests check that
 * slicing clamps out-of-range arguments, and that search, edit, trim, compare, raw-buffer and
 * Format calls give framework results. The StringTable tests load id-tab-text language files with
 * numeric prefixes and escapes, check %-argument formatting, and check that no id gets two
 * different texts across the shipped string files. AfxResetStringTable clears the ids loaded here
 * so they do not stay in the table for later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "platform/core/String.h"
#include "platform/core/StringTable.h"
#include "tests/support/Fixtures.h"

TEST(CString, SlicesClampLikeTheFramework) {
  CString s("hello world");
  // Counts past the end are clamped rather than failing: Mid(6, 100) and Right(50) stop at the
  // string's end, and Mid(20) and Left(-1) give an empty string.
  EXPECT_EQ(s.Mid(6), "world");
  EXPECT_EQ(s.Mid(6, 100), "world");
  EXPECT_EQ(s.Mid(20), "");
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.Left(5), "hello");
  EXPECT_EQ(s.Right(5), "world");
  EXPECT_EQ(s.Right(50), "hello world");
  EXPECT_EQ(s.SpanExcluding(" "), "hello");
  EXPECT_EQ(CString("aabx").SpanIncluding("ab"), "aab");
}

TEST(CString, SearchAndEdit) {
  CString s("a.b.c");
  EXPECT_EQ(s.Find('.'), 1);
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('.', 9), -1);
  EXPECT_EQ(s.Find("b.c"), 2);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  EXPECT_EQ(s.FindOneOf("cb"), 2);
  // Replace returns the number of replacements (2) and Remove the number of characters taken out
  // (4 dots after the replace).
  EXPECT_EQ(s.Replace(".", ".."), 2);
  EXPECT_EQ(s, "a..b..c");
  EXPECT_EQ(s.Remove('.'), 4);
  EXPECT_EQ(s, "abc");
  // "abc" becomes "aXYbc", then deleting index 0 leaves "XYbc".
  s.Insert(1, "XY");
  s.Delete(0);
  EXPECT_EQ(s, "XYbc");
  s.MakeLower();
  EXPECT_EQ(s, "xybc");
  s.MakeUpper();
  s.MakeReverse();
  EXPECT_EQ(s, "CBYX");
}

TEST(CString, TrimAndCompare) {
  CString s(" \t x y \r\n");
  s.Trim();
  EXPECT_EQ(s, "x y");
  CString t("--x--");
  t.TrimLeft('-');
  EXPECT_EQ(t, "x--");
  t.TrimRight("-");
  EXPECT_EQ(t, "x");
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
}

TEST(CString, BytesAndBuffers) {
  CString bin("a\0b", 3);
  EXPECT_EQ(bin.GetLength(), 3);
  CString s;
  // GetBuffer(10) gives room for 10 characters plus a NUL, hence the 11 passed to snprintf;
  // ReleaseBuffer then sets the length from the NUL, giving 5.
  char* p = s.GetBuffer(10);
  std::snprintf(p, 11, "%s", "12345");
  s.ReleaseBuffer();
  EXPECT_EQ(s, "12345");
  EXPECT_EQ(s.GetLength(), 5);
  s.Format("%s-%d-%05ld", "x", 7, 42L);
  EXPECT_EQ(s, "x-7-00042");
  CString big;
  // A 2000-character result is kept whole.
  big.Format("%s", std::string(2000, 'z').c_str());
  EXPECT_EQ(big.GetLength(), 2000);
}

TEST(StringTable, PercentArguments) {
  // Id 1 is reserved for this test in the built-in table.
  CString s;
  AfxFormatString2(s, 1, "one", "two");
  EXPECT_EQ(s, "first one then two.");
}

// Each subsystem keeps its own string file, and the table holds one text per
// id: an id two files give different texts shows one subsystem the other's
// text (the last file read wins).
TEST(StringTable, NoIdHasTwoTexts) {
  namespace fs = std::filesystem;
  // Maps each id to the first file and text seen for it; a later file may repeat an id only with
  // the same text.
  std::map<unsigned long, std::pair<std::string, std::string>> seen;  // id: file, text
  const fs::path dir = testsupport::FixturePath("../../resources/strings");
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int nFiles = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    ++nFiles;
    std::istringstream lines(testsupport::ReadFileBytes(entry.path().string()));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0) continue;
      // Base 0 lets ids be written in decimal, 0x hex or leading-0 octal, as the language-file
      // test shows.
      unsigned long id = std::strtoul(line.substr(0, tab).c_str(), nullptr, 0);
      std::string text = line.substr(tab + 1);
      const std::string file = entry.path().filename().string();
      auto [it, added] = seen.emplace(id, std::make_pair(file, text));
      EXPECT_TRUE(added || it->second.second == text)
          << "id " << id << ": \"" << it->second.second << "\" (" << it->second.first << ") and \"" << text
          << "\" (" << file << ")";
    }
  }
  // Fewer files would mean the directory was found but mostly empty.
  EXPECT_GT(nFiles, 10);
}

TEST(StringTable, LanguageFileLinesIdsAndEscapes) {
  testsupport::TempDir dir;
  const std::string path = dir.File("lang.txt");
  {
    std::ofstream out(path, std::ios::binary);
    // Lines with no tab, a tab at the start or a non-numeric id are skipped, as is a '#' comment
    // line even if it holds a tab. "011" is octal 9, " 0x2330 " hex with spaces around it, and
    // "\\x41" and "\\101" both decode to "A". The last line has no line end, and "9005\t" gives an
    // empty text.
    out << "# a comment\t1\n"
           "9001\tplain\r\n"
           " 0x2330 \thex\n"
           "011\toctal nine\n"
           "9003\ttab\\tnew\\nline \\\"q\\\" back\\\\slash \\x41\\101\n"
           "987654 no tab\n"
           "\tno id\n"
           "9z\tnot a number\n"
           "9005\t\n"
           "9006\tlast, no line end";
  }
  ASSERT_TRUE(AfxLoadLanguageFile(path.c_str()));
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {9001, "plain"},   {0x2330, "hex"},
      {9, "octal nine"}, {9003, "tab\tnew\nline \"q\" back\\slash AA"},
      {9005, ""},        {9006, "last, no line end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const char* text = AfxLookupString(c.id);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
  }
  // The "987654 no tab" line has no tab, so nothing was stored for its id.
  EXPECT_EQ(AfxLookupString(987654), nullptr);
  AfxResetStringTable();
}

// Cuts between characters: 'a', 'é' (2 bytes), '中' (3), '😀' (4), and a
// stray Latin-1 byte that counts as one character.
TEST(Utf8Cut, NeverInsideACharacter) {
  // The characters start at bytes 0, 1, 3, 6, 10 and 11, and the text is 12 bytes long.
  const std::string text = "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xe9z";
  EXPECT_EQ(AfxUtf8CharCount(text), 6u);
  struct Row {
    size_t n, charsEnd, cutAt;
  };
  // charsEnd is the byte end of the first n characters; cutAt is the last character boundary at or
  // before n bytes. For n = 5, bytes 3 to 5 are inside the 3-byte character, so the cut falls back
  // to 3.
  const Row rows[] = {{0, 0, 0},   {1, 1, 1},   {2, 3, 1},   {3, 6, 3},   {4, 10, 3},  {5, 11, 3},
                      {6, 12, 6},  {7, 12, 6},  {8, 12, 6},  {9, 12, 6},  {10, 12, 10}, {11, 12, 11},
                      {12, 12, 12}, {40, 12, 12}};
  for (const Row& r : rows) {
    EXPECT_EQ(AfxUtf8CharsEnd(text, r.n), r.charsEnd) << "first " << r.n << " characters";
    EXPECT_EQ(AfxUtf8CutAt(text, r.n), r.cutAt) << "cut at " << r.n << " bytes";
  }
  // A lead byte whose sequence is broken off is a character of its own.
  EXPECT_EQ(AfxUtf8CutAt("ab\xe4\xb8", 3), 3u);
}
