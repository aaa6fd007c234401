// The news text helpers: dates, day counts, the parts of a From value,
// opening a file by its kind, and the profile writers.

#include "news/NewsText.h"
#include "news/store/ArticleDate.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "tests/news/NewsTestSupport.h"

namespace newstest {
namespace {

// Each case gives the day that ParseArticleDate returns and the year and month it stores. Values
// it cannot read return 0 and leave both outputs as they were. Text after a four-digit year does
// not stop the parse.
TEST(NewsTextTest, ArticleDates) {
  struct Case {
    const char* value;
    int day, year, month;
  } cases[] = {
      {"Tue, 03 Feb 98 12:00:00 GMT", 3, 1998, 2},
      {"3 feb 05 10:00 GMT", 3, 2005, 2},
      {"Wed Jan 07 12:00:00 1998", 7, 1998, 1},
      {"Tue, 03 Feb 1998 12:00:00 GMT", 3, 1998, 2},
      // RFC 5322 §4.3: 00-49 this century, 50-99 the last, three digits
      // plus 1900.
      {"1 Mar 49 00:00 GMT", 1, 2049, 3},
      {"1 Mar 50 00:00 GMT", 1, 1950, 3},
      {"1 Mar 21 00:00 GMT", 1, 2021, 3},
      {"1 Mar 103 00:00 GMT", 1, 2003, 3},
      {"Sat,  1 DEC 2001 00:00 +0000", 1, 2001, 12},
      // Not a date: nothing is filled.
      {"yesterday", 0, -1, -1},
      {"", 0, -1, -1},
      {"Tue, 03 Foo 1998", 0, -1, -1},
      {"Tue, 40 Feb 1998", 0, -1, -1},
      {"Tue, 03 Feb", 0, -1, -1},
      {"Tue, 03 Feb 1998xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 3, 1998, 2},
  };
  for (const Case& c : cases) {
    // Outputs start at -1, so a failed parse that writes nothing can be told apart from one that
    // fills them.
    int y = -1, m = -1, d = -1;
    EXPECT_EQ(ParseArticleDate(c.value, y, m, d), c.day) << c.value;
    EXPECT_EQ(y, c.year) << c.value;
    EXPECT_EQ(m, c.month) << c.value;
  }
}

// DaysBetween returns the first date minus the second in days, negative when the first is earlier.
// 2000-03-01 from 2000-02-28 is 2 because 2000 is a leap year. 1900-03-01 from 1900-02-28 is 1
// because 1900 is not.
TEST(NewsTextTest, DaysBetween) {
  struct Case {
    int y1, m1, d1, y2, m2, d2;
    long days;
  } cases[] = {
      {1997, 3, 1, 1996, 3, 1, 365},  {1997, 2, 28, 1996, 2, 28, 366}, {2001, 1, 1, 2000, 1, 1, 366},
      {1996, 3, 1, 1997, 3, 1, -365}, {2000, 3, 1, 2000, 2, 28, 2},    {1900, 3, 1, 1900, 2, 28, 1},
      {1998, 2, 20, 1998, 2, 3, 17},  {2024, 1, 1, 1970, 1, 1, 19723},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DaysBetween(c.y1, c.m1, c.d1, c.y2, c.m2, c.d2), c.days)
        << c.y1 << "-" << c.m1 << "-" << c.d1 << " from " << c.y2 << "-" << c.m2 << "-" << c.d2;
}

TEST(NewsTextTest, PostingDateAndToday) {
  // Monday, 2 February 1998, 10:20:30 GMT.
  AfxTimeSource previous = AfxSetTimeSource([] { return static_cast<time_t>(886414830); });
  char text[32];
  FormatRfc822Date(text);
  EXPECT_STREQ(text, "Mon, 02 Feb 1998 10:20:30 GMT");
  int y = 0, m = 0, d = 0;
  GetToday(y, m, d);
  EXPECT_EQ(y, 1998);
  EXPECT_EQ(m, 2);
  // The previous time source is put back so later tests see the normal clock.
  AfxSetTimeSource(previous);
}

// When no separate name part is found, the display name is the whole value. An empty "()" counts
// as no name. An unclosed parenthesis leaves both address and name as the whole value.
TEST(NewsTextTest, FromValues) {
  struct Case {
    const char* from;
    const char* address;
    const char* name;
  } cases[] = {
      {"Jane Doe <jd>", "jd", "Jane Doe"},
      {"jd (Jane Doe)", "jd", "Jane Doe"},
      {"(Jane Doe) jd@example.org", "jd@example.org", "Jane Doe"},
      {"jd@example.org", "jd@example.org", "jd@example.org"},
      {"<jd@example.org>", "jd@example.org", "<jd@example.org>"},
      {"Jane <jd@example.org", "Jane <jd@example.org", "Jane"},
      {"jd ()", "jd", "jd ()"},
      {"jd (Jane", "jd (Jane", "jd (Jane"},
      {"Doe, Jane)", "Doe, Jane)", "Doe, Jane)"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The buffer is sized to the input plus its terminator and prefilled with 'x', so a result
    // that lacked its terminator would show stray characters.
    std::vector<char> out(strlen(c.from) + 1, 'x');
    ExtractMailAddress(c.from, out.data());
    EXPECT_STREQ(out.data(), c.address) << c.from;
    ExtractDisplayName(c.from, out.data());
    EXPECT_STREQ(out.data(), c.name) << c.from;
  }
}

// For a known kind, the result is the opener's own answer. For kind -1 nothing is opened, one box
// is shown and TRUE is returned.
TEST(NewsTextTest, OpeningByKindReturnsTheOpenersAnswer) {
  CMessageBoxScript boxes;
  // The services are copied and assigned back at the end, so the replaced hooks do not reach other
  // tests.
  CShellServices saved = ShellServices();
  int kind = 'g';
  BOOL opened = FALSE;
  CString openedPath;
  ShellServices().getFileKind = [&](const CString&, CString& command) {
    command = "viewer";
    return kind;
  };
  ShellServices().openFile = [&](const CString& path, int, const CString&) {
    openedPath = path;
    return opened;
  };
  EXPECT_FALSE(OpenFileByAssociation("/tmp/x.gif"));
  EXPECT_EQ(openedPath, "/tmp/x.gif");
  opened = TRUE;
  EXPECT_TRUE(OpenFileByAssociation("/tmp/x.gif"));
  EXPECT_TRUE(boxes.Shown().empty());
  kind = -1;
  openedPath.Empty();
  // Told once: the caller adds no box of its own.
  EXPECT_TRUE(OpenFileByAssociation("/tmp/x.zzz"));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].strText, "Cannot determine file type.");
  EXPECT_TRUE(openedPath.IsEmpty());
  ShellServices() = saved;
}

// A negative integer is written as signed text, and punctuation in a string value is stored as
// given.
TEST(NewsTextTest, ProfileWriters) {
  testsupport::TempDir dir;
  // The profile is pointed at a temporary file and restored afterwards, so the real settings are
  // never touched.
  CString old = g_ProfileFile;
  g_ProfileFile = dir.File("pavlune.ini").c_str();
  WriteIniInt("News", "MaintenanceDays", -14);
  WriteIniString("News", "ReplyMarkers", ">:|");
  char buf[32];
  GetPrivateProfileString("News", "MaintenanceDays", "", buf, sizeof buf, g_ProfileFile);
  EXPECT_STREQ(buf, "-14");
  GetPrivateProfileString("News", "ReplyMarkers", "", buf, sizeof buf, g_ProfileFile);
  EXPECT_STREQ(buf, ">:|");
  g_ProfileFile = old;
}

}  // namespace
}  // namespace newstest
