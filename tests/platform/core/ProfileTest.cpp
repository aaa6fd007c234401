/*
 * Exercises the INI-style profile functions against real files in a temporary home directory. The
 * fixture points WENDARO_HOME at a fresh TempDir, so the bare name "pavlune.ini" used by every
 * call resolves inside it. Given writes the file's raw bytes and Contents reads them back, which
 * lets each test compare exact output, line endings included. Get and List call the profile API
 * into a 256-byte stack buffer with a chosen smaller size. Together they check reading, listing,
 * integer parsing, rewriting, batching, failure rollback and buffer limits.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "tests/support/Fixtures.h"

using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

class Profile : public testing::Test {
 protected:
  void SetUp() override {
    // Set before each test so every relative profile name lands in this test's own directory;
    // TearDown removes it so it does not leak into other suites.
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    m_file = m_home.File("pavlune.ini");
  }
  void TearDown() override { unsetenv("WENDARO_HOME"); }

  void Given(const std::string& text) { ASSERT_TRUE(WriteFileBytes(m_file, text)); }
  std::string Contents() const { return ReadFileBytes(m_file); }
  // size may be smaller than buf to test truncation, but must not exceed 256; the returned count
  // n, not a NUL search, gives the string length.
  std::string Get(const char* app, const char* key, const char* def = "", DWORD size = 256) {
    char buf[256];
    DWORD n = GetPrivateProfileString(app, key, def, buf, size, "pavlune.ini");
    return std::string(buf, n);
  }
  // A list result (NUL-separated names) with its terminating NULs.
  std::string List(const char* app, DWORD size, DWORD* pn = nullptr) {
    char buf[256];
    // Filling with '#' makes bytes the call never wrote visible, so a missing terminator would
    // show up as '#' rather than look like a NUL.
    std::memset(buf, '#', sizeof buf);
    DWORD n = app ? GetPrivateProfileString(app, nullptr, nullptr, buf, size, "pavlune.ini")
                  : GetPrivateProfileSectionNames(buf, size, "pavlune.ini");
    std::string all(buf, size);
    // Only the bytes up to and including the first double NUL are compared; whatever follows in
    // the buffer is ignored.
    size_t end = all.find(std::string("\0\0", 2));
    if (pn) *pn = n;
    return all.substr(0, end + 2);
  }

  TempDir m_home;
  std::string m_file;
};

// Mixes CRLF and LF endings, a leading comment, a comment inside a section, padded and quoted
// values, an unbalanced quote and an empty value, so one sample feeds the read, rewrite and delete
// tests.
const char kSample[] =
    "; settings\r\n"
    "[User]\r\n"
    "LoginName = jdoe \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Toolbar]\n"
    "ToolTips=1\n"
    "; a comment\n"
    "LargeButtons=0\n";

}  // namespace

// Section and key names match without regard to case or surrounding spaces; unquoted values are
// trimmed, and a matched pair of quotes is stripped while a lone quote stays. The size column
// checks truncation: size 3 leaves room for "jd" plus its NUL, size 1 only for the NUL, and a
// default is cut the same way ("def" from "default" at size 4). A default's trailing spaces are
// trimmed, and a null default gives an empty string.
TEST_F(Profile, ReadsValues) {
  Given(kSample);
  struct Case {
    const char* app;
    const char* key;
    const char* def;
    DWORD size;
    const char* expected;
  } cases[] = {
      {"User", "LoginName", "", 256, "jdoe"},     {"user", "LOGINNAME", "", 256, "jdoe"},
      {" User ", " LoginName ", "", 256, "jdoe"}, {"User", "Quoted", "", 256, "  spaced  "},
      {"User", "Single", "", 256, "x"},           {"User", "Half", "", 256, "\"open"},
      {"User", "Empty", "dflt", 256, ""},         {"User", "Missing", "dflt", 256, "dflt"},
      {"User", "Missing", "dflt  ", 256, "dflt"}, {"User", "Missing", nullptr, 256, ""},
      {"Nowhere", "LoginName", "d", 256, "d"},    {"Toolbar", "LargeButtons", "", 256, "0"},
      {"User", "LoginName", "", 3, "jd"},         {"User", "LoginName", "", 1, ""},
      {"User", "Missing", "default", 4, "def"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.app, c.key, c.def, c.size), c.expected) << c.app << "/" << c.key << " size " << c.size;
  }
}

// n counts every byte written except the final NUL: "User\0Toolbar\0" is 4+1+7+1 = 13. With size 8
// the list is cut to "User\0T" and two NULs close the buffer, so n is 8-2 = 6.
TEST_F(Profile, ListsSectionsAndKeys) {
  Given(kSample);
  using namespace std::string_literals;
  DWORD n;
  EXPECT_EQ(Printable(List(nullptr, 256, &n)), Printable("User\0Toolbar\0\0"s));
  EXPECT_EQ(n, 13u) << "all but the last NUL";
  EXPECT_EQ(Printable(List("toolbar", 256)), Printable("ToolTips\0LargeButtons\0\0"s));
  EXPECT_EQ(Printable(List("Nowhere", 256)), Printable("\0\0"s));
  // Too small: the last name is cut and two NULs end the buffer.
  EXPECT_EQ(Printable(List(nullptr, 8, &n)), Printable("User\0T\0\0"s));
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(Printable(List("Toolbar", 11)), Printable("ToolTips\0\0"s));
  char buf[64];
  // The section listing leaves out comment lines and returns each key=value pair NUL-separated; n
  // excludes the final NUL, hence n + 1 bytes are compared.
  n = GetPrivateProfileSection("Toolbar", buf, sizeof buf, "pavlune.ini");
  EXPECT_EQ(Printable(std::string(buf, n + 1)), Printable("ToolTips=1\0LargeButtons=0\0\0"s));
}

// Names that fill the buffer to its last byte, with more to come: nothing is
// written past the buffer.
TEST_F(Profile, ListThatFillsTheBufferExactlyStaysInside) {
  Given("[abc]\n[de]\n[fgh]\nx=1\ny=2\n");
  using namespace std::string_literals;
  // Sizes 1 to 12 cover cutting inside each name, on each separator and exactly at a name's end;
  // the 16 '#' guard bytes after size detect any overrun.
  for (DWORD size = 1; size <= 12; ++size) {
    SCOPED_TRACE(size);
    std::string buf(size + 16, '#');
    DWORD n = GetPrivateProfileSectionNames(buf.data(), size, "pavlune.ini");
    EXPECT_EQ(buf.substr(size), std::string(16, '#')) << "written past the buffer";
    EXPECT_LT(n, size);
    if (size >= 2) {
      EXPECT_EQ(buf.substr(size - 2, 2), "\0\0"s);
    }
  }
  std::string buf(7 + 16, '#');
  // Seven bytes take "x=1\0" and a cut "y" before the two closing NULs, so n is 7-2 = 5.
  DWORD n = GetPrivateProfileSection("fgh", buf.data(), 7, "pavlune.ini");
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(Printable(buf.substr(0, 7)), Printable("x=1\0y\0\0"s));
  EXPECT_EQ(buf.substr(7), std::string(16, '#'));
}

// A huge line in a profile (or phone-book) file is left out without
// holding the whole of it in memory; the lines around it still count.
TEST_F(Profile, HugeLineIsLeftOutCheaply) {
  // The huge value is 48 MiB, so the line cannot be kept whole in memory without raising the peak
  // well past the 32 MiB margin checked below.
  std::string text = "[A]\r\nbefore=1\r\nhuge=" + std::string(48 << 20, 'h') + "\r\n[B]\r\nafter=2\r\nlast=3";
  Given(text);
  // Freeing the local copy keeps the test's own 48 MiB out of the measured peak.
  text.clear();
  text.shrink_to_fit();
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(Get("A", "before"), "1");
  EXPECT_EQ(Get("A", "huge", "none"), "none");
  EXPECT_EQ(Get("B", "after"), "2");
  EXPECT_EQ(Get("B", "last"), "3");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is in kilobytes on Linux, so 32L << 10 allows about 32 MiB of growth across the four
  // reads.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32L << 10) << "kilobytes more at the peak";
  // Up to the limit a line is read.
  Given("[A]\nk=" + std::string(60000, 'v') + "\n");
  char buf[65536];
  // A 60000-byte value is still returned whole into a 65536-byte buffer.
  EXPECT_EQ(GetPrivateProfileString("A", "k", "", buf, sizeof buf, "pavlune.ini"), 60000u);
}

TEST_F(Profile, ParsesIntegers) {
  // Parsing takes leading digits and stops at the first non-digit ("12abc" gives 12), skips
  // spaces, accepts a 0x prefix (0x1F is 31) and strips quotes. "-1" gives 0xFFFFFFFF in the
  // unsigned result, and an empty value falls back to the default as a missing key does.
  Given("[N]\na=42\nb=12abc\nc=abc\nd=-1\ne= 7 \nf=0x1F\ng=\nh=\"5\"\n");
  struct Case {
    const char* key;
    UINT expected;
  } cases[] = {{"a", 42}, {"b", 12}, {"c", 0}, {"d", 0xFFFFFFFFu}, {"e", 7},
               {"f", 31}, {"g", 99}, {"h", 5}, {"missing", 99}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("N", c.key, 99, "pavlune.ini"), c.expected) << c.key;
  // The default is returned as given even when negative, so -3 survives the cast back to int.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("N", "missing", -3, "pavlune.ini")), -3);
}

// A key matched regardless of case keeps the file's spelling ("LoginName") and is rewritten
// without the spaces around '='. A new key goes after the section's last key and before its blank
// line. A deleted key's line vanishes, a new section is appended after a blank line, and every
// line, LF ones included, is written back with CRLF.
TEST_F(Profile, RewriteKeepsUnrelatedLines) {
  Given(kSample);
  ASSERT_TRUE(WritePrivateProfileString("user", "loginname", "alice", "pavlune.ini"));
  ASSERT_TRUE(WritePrivateProfileString("User", "NewKey", "v", "pavlune.ini"));
  ASSERT_TRUE(WritePrivateProfileString("toolbar", "ToolTips", nullptr, "pavlune.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Fresh", "k", "1", "pavlune.ini"));
  EXPECT_EQ(Printable(Contents()), Printable("; settings\r\n"
                                             "[User]\r\n"
                                             "LoginName=alice\r\n"
                                             "Quoted=\"  spaced  \"\r\n"
                                             "Single='x'\r\n"
                                             "Half=\"open\r\n"
                                             "Empty=\r\n"
                                             "NewKey=v\r\n"
                                             "\r\n"
                                             "[Toolbar]\r\n"
                                             "; a comment\r\n"
                                             "LargeButtons=0\r\n"
                                             "\r\n"
                                             "[Fresh]\r\n"
                                             "k=1\r\n"));
  EXPECT_EQ(Get("User", "LoginName"), "alice") << "a write is visible to the next read";
}

TEST_F(Profile, DeletesSection) {
  Given(kSample);
  // A null key deletes the whole section: its header, keys and the blank line after it.
  ASSERT_TRUE(WritePrivateProfileString("USER", nullptr, nullptr, "pavlune.ini"));
  EXPECT_EQ(Printable(Contents()),
            Printable("; settings\r\n[Toolbar]\r\nToolTips=1\r\n; a comment\r\nLargeButtons=0\r\n"));
  EXPECT_EQ(Get("User", "LoginName", "gone"), "gone");
  // Deleting what is not there succeeds and creates nothing.
  EXPECT_TRUE(WritePrivateProfileString("X", "y", nullptr, "other.ini"));
  EXPECT_FALSE(AfxFileExists(m_home.File("other.ini").c_str()));
}

TEST_F(Profile, CreatesFileAndKeepsMode) {
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", "pavlune.ini"));
  EXPECT_EQ(Contents(), "[A]\r\nk=v\r\n");
  // The rewrite must keep the 0600 mode set between the two writes rather than fall back to a
  // default.
  ASSERT_EQ(::chmod(m_file.c_str(), 0600), 0);
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "w", "pavlune.ini"));
  struct stat st;
  ASSERT_EQ(::stat(m_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // An absolute path is used as given.
  std::string other = m_home.File("abs.ini");
  ASSERT_TRUE(WritePrivateProfileString("B", "k", "1", other.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("b", "K", 0, other.c_str()), 1u);
}

TEST_F(Profile, RefusesLineBreakingWrites) {
  Given("[A]\r\nk=v\r\n");
  // A CR/LF in a value, '=' in a key or ']' in a section name would change the file's structure,
  // so each write is refused and the file stays byte for byte as it was.
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v\r\n[Evil]", "pavlune.ini"));
  EXPECT_FALSE(WritePrivateProfileString("A", "k=x", "v", "pavlune.ini"));
  EXPECT_FALSE(WritePrivateProfileString("A]", "k", "v", "pavlune.ini"));
  EXPECT_EQ(Contents(), "[A]\r\nk=v\r\n");
}

// Writes inside a batch are read back at once but reach the file when the
// batch ends, all together.
TEST_F(Profile, ABatchWritesTheFileOnceAtItsEnd) {
  Given("[A]\r\nx=1\r\n");
  {
    // While batch lives, writes go to memory and reads see them; the file is written once when the
    // batch is destroyed at the closing brace.
    CProfileWriteBatch batch;
    EXPECT_TRUE(WritePrivateProfileString("A", "x", "2", "pavlune.ini"));
    EXPECT_TRUE(WritePrivateProfileString("B", "y", "3", "pavlune.ini"));
    EXPECT_EQ(Get("A", "x"), "2");
    EXPECT_EQ(Get("B", "y"), "3");
    EXPECT_EQ(Contents(), "[A]\r\nx=1\r\n");
  }
  EXPECT_EQ(Contents(), "[A]\r\nx=2\r\n\r\n[B]\r\ny=3\r\n");
}

TEST_F(Profile, SeesChangesMadeByOthers) {
  Given("[A]\nk=1\n");
  EXPECT_EQ(Get("A", "k"), "1");
  // The file is replaced behind the API's back between two reads; the second read must return the
  // new value, not a remembered one.
  Given("[A]\nk=22\n");
  EXPECT_EQ(Get("A", "k"), "22");
}

TEST_F(Profile, WritesWholeSection) {
  Given("[A]\r\nold=1\r\n\r\n[B]\r\nk=v\r\n");
  // The literal's own terminator supplies the second NUL that ends the pair list; the section "a"
  // matches [A] and its old keys are replaced while [B] is untouched.
  ASSERT_TRUE(WritePrivateProfileSection("a", "x=1\0y=2\0", "pavlune.ini"));
  EXPECT_EQ(Contents(), "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nk=v\r\n");
}

TEST_F(Profile, FailedWriteChangesNothing) {
  std::string big(4096, 'v');
  Given("[A]\r\nk=old\r\n");
  EXPECT_EQ(Get("A", "k"), "old");
  // A file size limit makes the write fail part way, as a full disk would.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // 1024 bytes is below the 4096-byte value, so the rewrite must fail partway through.
  rlimit small = {1024, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  BOOL ok = WritePrivateProfileString("A", "k", big.c_str(), "pavlune.ini");
  // The limit and handler are restored before any check, so an early failure cannot leave later
  // file writes limited.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Contents(), "[A]\r\nk=old\r\n");
  // The remembered value must also stay "old" after the failed write.
  EXPECT_EQ(Get("A", "k"), "old");
}

TEST_F(Profile, CreatesTheHomeDirectoryForARelativeName) {
  // The directory does not exist yet; writing a relative name must create it.
  std::string home = m_home.File("not/yet");
  setenv("WENDARO_HOME", home.c_str(), 1);
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", "pavlune.ini"));
  EXPECT_EQ(ReadFileBytes(home + "/pavlune.ini"), "[A]\r\nk=v\r\n");
}
