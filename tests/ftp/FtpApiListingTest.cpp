// Reading listing lines into entries, and the blank-separated fields.

#include <gtest/gtest.h>

#include <string>

#include "ftp/FtpApiWnd.h"

namespace {

// Drives FtpApiParseListLine and GetBlankField through tables of cases. For each line that gives
// an entry, its kind, name and stored line are compared. For each field request, both the returned
// code and the text written are checked.
TEST(FtpApiListing, LinesBecomeEntries) {
  struct Case {
    const char* line;
    bool bEntry;
    int nKind;
    const char* name;
  } cases[] = {
      {"drwxr-xr-x   2 joe      joe          4096 Mar  3 12:30 pub\r\n", true, 0, "pub"},
      {"-rw-r--r--   1 joe      joe        300000 Mar  3 12:30 big file.bin\r\n", true, 1, "big file.bin"},
      {"-rw-r--r--   1 joe      joe        300000 Mar  3 12:30 two  blanks \r\n", true, 1, "two  blanks "},
      {"-rw-r--r--\t1 joe\tjoe\t300000 Mar  3  2019\ttabs\r\n", true, 1, "tabs"},
      {"lrwxrwxrwx   1 joe      joe             3 Mar  3 12:30 latest -> pub\r\n", true, 1, "latest"},
      {"-rw-r--r--   1 joe      joe            12 Dec 24  2019 lf-only.txt\n", true, 1, "lf-only.txt"},
      // Shorter than 40 with its line end.
      {"total 24\r\n", false, 0, ""},
      {"-rw-r--r-- 1 a b 1 Jan 1 2019 abcdefg\r\n", false, 0, ""},
      {"-rw-r--r-- 1 a b 1 Jan 1 2019 abcdefgh\r\n", true, 1, "abcdefgh"},
      // No name after the date.
      {"-rw-r--r--   1 joe      joe            12 Dec 24        \r\n", false, 0, ""},
      {"-rw-r--r--   1 joe      joe            12 Dec 24 2019\r\n", false, 0, ""},
  };
  // The length cut shows in two cases: "...abcdefg\r\n" has 39 characters and is refused, while
  // the same line with "abcdefgh" has 40 and gives an entry.
  for (const Case& c : cases) {
    CFtpApiListEntry entry;
    BOOL bEntry = FtpApiParseListLine(c.line, entry);
    EXPECT_EQ(bEntry == TRUE, c.bEntry) << c.line;
    // The entry's fields are compared only when both the parser and the case agree there is an
    // entry.
    if (!bEntry || !c.bEntry) continue;
    EXPECT_EQ(entry.m_nKind, c.nKind) << c.line;
    EXPECT_EQ(entry.m_strName, c.name) << c.line;
    std::string line = c.line;
    // The stored line is the input cut at its first CR or LF.
    EXPECT_EQ(entry.m_strLine.str(), line.substr(0, line.find_first_of("\r\n"))) << c.line;
  }
}

// Fields count from 1 and -1 picks the last; tabs, CR and LF separate like blanks, and an empty
// text returns -1.
TEST(FtpApiListing, BlankSeparatedFields) {
  struct Case {
    const char* text;
    int nField;
    const char* field;
    int nResult;
  } cases[] = {
      {"", 1, "", -1},
      {"", -1, "", -1},
      {"one two  three", 1, "one", 0},
      {"one two  three", 3, "three", 0},
      {"one two  three", 4, "", 0},
      {"  \tone\r\ntwo ", 2, "two", 0},
      {"one two three \r\n", -1, "three", 0},
      {"single", -1, "single", 0},
      {"   ", -1, "", 0},
  };
  for (const Case& c : cases) {
    // Starting from "stale" shows that the field is written even when it comes back empty.
    CString field("stale");
    EXPECT_EQ(GetBlankField(c.text, field, c.nField), c.nResult) << '"' << c.text << "\" " << c.nField;
    EXPECT_EQ(field, c.field) << '"' << c.text << "\" " << c.nField;
  }
}

}  // namespace
