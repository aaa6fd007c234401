/*
 * Tests the start-up helpers directly. The helpers pick the /M address and the /P password out of
 * a joined command line, and join argv without the program's own path. They resolve the data
 * directory to an absolute path with one trailing separator and create it. They also build the
 * low-disk warning and the version strings and decide when an expired account's forced exit is
 * due. Only ResolveDataDirectory's failure path shows a message box, which CMessageBoxScript
 * records.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/AppStartup.h"
#include "platform/core/Home.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"

namespace {

struct MailtoCase {
  const char* line;
  BOOL found;
  const char* address;
};

TEST(Startup, MailtoArgumentKeepsTheAddressWhole) {
  // The option letter may be upper or lower case, and the address may follow it directly or after
  // spaces. A /M inside another option's value, as in "/p pass/Mword", is not an option, and a /M
  // with only blanks after it finds nothing.
  const MailtoCase cases[] = {
      {"/M user@host.example", TRUE, "user@host.example"},
      {"/m Mixed.Case@Host.Example", TRUE, "Mixed.Case@Host.Example"},
      {"/Muser@host.example", TRUE, "user@host.example"},
      {"/M user@host.example /p secret", TRUE, "user@host.example"},
      {"/p secret /M a@b.example", TRUE, "a@b.example"},
      {"/M first.last+tag@host.example", TRUE, "first.last+tag@host.example"},
      {"/p pass/Mword", FALSE, ""},
      {"/M", FALSE, ""},
      {"/M    ", FALSE, ""},
      {"", FALSE, ""},
      {"/p secret", FALSE, ""},
  };
  for (const MailtoCase& c : cases) {
    // Starting from "stale" shows that a miss empties the address instead of leaving it as it was.
    CString address = "stale";
    EXPECT_EQ(GetMailtoArgument(c.line, address), c.found) << c.line;
    EXPECT_STREQ(address, c.address) << c.line;
  }
}

TEST(Startup, PasswordArgumentOnlyAtTheStart) {
  struct {
    const char* line;
    BOOL found;
    const char* password;
  } cases[] = {
      {"/psecret", TRUE, "secret"}, {"/Psecret", TRUE, "secret"},   {"/p two words", TRUE, " two words"},
      {" /psecret", FALSE, ""},     {"/M a@b /psecret", FALSE, ""}, {"", FALSE, ""},
  };
  for (const auto& c : cases) {
    CString password;
    EXPECT_EQ(GetPasswordArgument(c.line, password), c.found) << c.line;
    EXPECT_STREQ(password, c.password) << c.line;
  }
}

TEST(Startup, CommandLineLeavesOutTheProgram) {
  const char* argv[] = {"/usr/bin/wendaro", "/M", "a@b.example"};
  // argv[0] is dropped, and the remaining arguments are joined with single spaces.
  EXPECT_STREQ(JoinCommandLine(3, argv), "/M a@b.example");
  // The program's own path holds slashes and must never count as an option.
  const char* path[] = {"/opt/Mail/wendaro"};
  CString address;
  EXPECT_FALSE(GetMailtoArgument(JoinCommandLine(1, path), address));
}

TEST(Startup, DataDirectoryHasOneTrailingSeparator) {
  testsupport::TempDir home;
  CString exeDir = AfxPathAddSeparator(home.Path().c_str());
  CString dir;
  // An empty setting falls back to the program's directory, which AfxPathAddSeparator has already
  // ended with one separator.
  ASSERT_TRUE(ResolveDataDirectory("", exeDir, dir));
  EXPECT_STREQ(dir, exeDir);

  CString withSlash, without, relative, stored;
  ASSERT_TRUE(ResolveDataDirectory((home.Path() + "/data/").c_str(), exeDir, withSlash));
  ASSERT_TRUE(ResolveDataDirectory((home.Path() + "/data").c_str(), exeDir, without));
  ASSERT_TRUE(ResolveDataDirectory("data", exeDir, relative));
  ASSERT_TRUE(ResolveDataDirectory("data\\", exeDir, stored));
  EXPECT_STREQ(withSlash, (home.Path() + "/data/").c_str());
  EXPECT_STREQ(without, withSlash);
  EXPECT_STREQ(relative, withSlash);
  // The absolute, bare, relative and backslash-ended forms all resolve to "<home>/data/".
  EXPECT_STREQ(stored, withSlash);
  // Resolving also creates the directory.
  EXPECT_TRUE(AfxDirectoryExists(withSlash));
}

TEST(Startup, DataDirectoryThatCannotBeMadeStopsWithAMessage) {
  testsupport::TempDir home;
  // A regular file where a parent directory is needed makes the creation fail.
  ASSERT_TRUE(testsupport::WriteFileBytes(home.File("file"), "x"));
  CMessageBoxScript script;
  CString dir = "unchanged";
  EXPECT_FALSE(ResolveDataDirectory((home.Path() + "/file/data").c_str(), home.Path().c_str(), dir));
  // On failure the output keeps its old value.
  EXPECT_STREQ(dir, "unchanged");
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].nIDPrompt, 2247u);
  EXPECT_STREQ(script.Shown()[0].strText, ("Cannot create directory " + home.Path() + "/file/data.").c_str());
  EXPECT_EQ(script.Shown()[0].nType & MB_ICONMASK, UINT(MB_ICONSTOP));
}

TEST(Startup, LowDiskWarningBelowTenMegabytes) {
  EXPECT_STREQ(
      LowDiskWarningText("/data/", 9ull * 1024 * 1024),
      "Disk Drive /data/ has   9.00 MBytes free.  Wendaro might run into problems if the disk free space "
      "falls below 10 MBytes.  Do you want to continue?");
  EXPECT_TRUE(LowDiskWarningText("/data/", kLowDiskBytes).IsEmpty());
  EXPECT_TRUE(LowDiskWarningText("/data/", 5ull * 1024 * 1024 * 1024).IsEmpty());
  // An unknown amount (the query failed) warns of nothing.
  EXPECT_TRUE(LowDiskWarningText("/data/", 0).IsEmpty());
  // Exactly kLowDiskBytes gives no warning but one byte less does, so only a strictly smaller
  // amount warns.
  EXPECT_FALSE(LowDiskWarningText("/data/", kLowDiskBytes - 1).IsEmpty());
}

TEST(Startup, VersionStrings) {
  struct {
    const char *base, *rev, *prod, *client, *text;
  } cases[] = {
      {"4.0", "3", "", "4.0", "4.003"},
      {"4.0", "", "", "4.0", "4.00"},
      {"4.10", "3", "", "4.10", "4.103"},
      {"4.0", "3", "5.2 beta", "5.2 beta", "5.2 beta"},
  };
  for (const auto& c : cases) {
    CString client, text;
    MakeVersionStrings(c.base, c.rev, c.prod, client, text);
    EXPECT_STREQ(client, c.client) << c.base << " " << c.rev << " " << c.prod;
    EXPECT_STREQ(text, c.text) << c.base << " " << c.rev << " " << c.prod;
  }
}

TEST(Startup, ForcedExitClock) {
  struct {
    BOOL now, expired;
    DWORD since, at;
    BOOL due;
  } cases[] = {
      {FALSE, FALSE, 0, 999999, FALSE},
      {TRUE, FALSE, 0, 0, TRUE},
      {FALSE, TRUE, 1000, 1000 + 300000, FALSE},
      {FALSE, TRUE, 1000, 1000 + 300001, TRUE},
      // The tick count wraps after 49.7 days.
      {FALSE, TRUE, 0xFFFFFF00u, 300000u, TRUE},
      {FALSE, TRUE, 0xFFFFFF00u, 1000u, FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsForcedExitDue(c.now, c.expired, c.since, c.at), c.due) << c.since << " " << c.at;
  }
}

}  // namespace
