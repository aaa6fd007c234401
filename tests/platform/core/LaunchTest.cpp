/*
 * Tests the launch helpers: splitting a command line by Windows quoting rules, joining arguments
 * into a line that splits back to the same list, searching PATH for executables, and starting a
 * program. Launches run a recorder program. WENDARO_LAUNCH_RECORD tells it where to write the
 * argument vector and working directory it saw, and the test waits for that record and compares
 * it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Launch.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaunchRecorder.h"

using testsupport::LaunchRecord;
using testsupport::TempDir;

namespace {

// CString is converted to std::string so the vectors compare directly and print readably on
// failure.
std::vector<std::string> Strings(const std::vector<CString>& v) {
  std::vector<std::string> out;
  for (const CString& s : v) out.push_back(s.str());
  return out;
}

// The recorder copied to a path with blanks in the directory and the name.
std::string RecorderWithBlanks(const TempDir& dir) {
  // The recorder is copied rather than linked, so it really runs from a folder and a name that
  // both contain blanks.
  std::filesystem::path folder = std::filesystem::path(dir.Path()) / "My Programs";
  std::filesystem::create_directory(folder);
  std::filesystem::path program = folder / "record it";
  std::filesystem::copy_file(testsupport::LaunchRecorderPath(), program);
  return program.string();
}

}  // namespace

// Quotes group text and adjacent quoted pieces join ("pre\"fix mid\"post" is one argument).
// Backslashes are literal unless they precede a quote. In \\\"a b\", the two backslashes become
// one and the quote opens a group, giving \a b. A doubled quote inside quotes is a literal quote,
// and shell characters are not interpreted.
TEST(SplitCommandLine, WindowsRules) {
  struct Case {
    const char* input;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"-a -b", {"-a", "-b"}},
      {"  one   two  ", {"one", "two"}},
      {"\"/home/a user/file.txt\" -x", {"/home/a user/file.txt", "-x"}},
      {"pre\"fix mid\"post", {"prefix midpost"}},
      {"\"\"", {""}},
      {"a\\b\\c", {"a\\b\\c"}},
      {"\\\"quoted\\\"", {"\"quoted\""}},
      {"\\\\\"a b\"", {"\\a b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"$(rm -rf x);`id`", {"$(rm", "-rf", "x);`id`"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Strings(AfxSplitCommandLine(c.input)), c.expected) << "input: " << c.input;
}

// No shell is involved: an empty argument survives and "*;|&" arrives literally. The working
// directory applies to the child only, as the unchanged current_path shows. It is compared in
// canonical form so a symlink in the temporary path does not make equal directories differ.
TEST(LaunchProgram, PathWithBlanksRunsWithExactArgvAndDirectory) {
  TempDir dir;
  std::string program = RecorderWithBlanks(dir);
  std::string record = dir.File("record");
  std::filesystem::create_directory(dir.File("work dir"));
  setenv("WENDARO_LAUNCH_RECORD", record.c_str(), 1);
  std::string before = std::filesystem::current_path().string();

  ASSERT_TRUE(AfxLaunchProgram(program.c_str(), {CString("a b"), CString(""), CString("*;|&")},
                               dir.File("work dir").c_str()));
  LaunchRecord got;
  ASSERT_TRUE(testsupport::WaitForLaunchRecord(record, got));
  EXPECT_EQ(got.cwd, std::filesystem::canonical(dir.File("work dir")).string());
  EXPECT_EQ(got.argv, (std::vector<std::string>{program, "a b", "", "*;|&"}));
  EXPECT_EQ(std::filesystem::current_path().string(), before);
  unsetenv("WENDARO_LAUNCH_RECORD");
}

// Failures report errno values through the out-parameter: ENOENT for a missing path or a name not
// on PATH, EACCES for a file without execute permission, and ENOENT for a missing working
// directory.
TEST(LaunchProgram, FailuresAreReported) {
  TempDir dir;
  int error = 0;
  EXPECT_FALSE(AfxLaunchProgram(dir.File("no such program").c_str(), {}, nullptr, &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(AfxLaunchProgram("wendaro-no-such-program-in-path", {}, nullptr, &error));
  EXPECT_EQ(error, ENOENT);

  // Not executable.
  testsupport::WriteFileBytes(dir.File("plain"), "#!/bin/sh\n");
  EXPECT_FALSE(AfxLaunchProgram(dir.File("plain").c_str(), {}, nullptr, &error));
  EXPECT_EQ(error, EACCES);

  // A working directory that does not exist.
  std::string program = RecorderWithBlanks(dir);
  EXPECT_FALSE(AfxLaunchProgram(program.c_str(), {}, dir.File("gone").c_str(), &error));
  EXPECT_EQ(error, ENOENT);
}

TEST(JoinCommandLine, SplitsBackIntoTheSameArguments) {
  // The cases include quotes, an empty argument, trailing and doubled backslashes, a backslash
  // before a quote and a tab, all of which must survive join then split. Arguments needing no
  // quoting are joined as they are.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"/usr/bin/browser"},
      {"/opt/My Browser/run", "--new-window"},
      {"a\"b", "", "c d\\", "trailing\\\\", "\\\"", "tab\there"},
      {"C:\\Program Files\\x.exe", "say \"hi\"", "%1"},
  };
  for (const auto& args : cases) {
    std::vector<CString> in;
    for (const std::string& a : args) in.emplace_back(a);
    CString joined = AfxJoinCommandLine(in);
    EXPECT_EQ(Strings(AfxSplitCommandLine(joined)), args) << "joined: " << joined.str();
  }
  EXPECT_STREQ(AfxJoinCommandLine({CString("plain"), CString("-x")}), "plain -x");
}

// The nonexistent first PATH entry is skipped. A symlink to an executable is found under its own
// path, not its target's. A non-executable file is not returned, whether looked up by name or by
// full path.
TEST(FindProgram, SearchesPathForExecutables) {
  TempDir dir;
  std::filesystem::create_symlink(testsupport::LaunchRecorderPath(), dir.File("wendaro-found"));
  testsupport::WriteFileBytes(dir.File("wendaro-plain"), "not a program");
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ("/nonexistent:" + dir.Path()).c_str(), 1);
  EXPECT_EQ(AfxFindProgram("wendaro-found").str(), dir.File("wendaro-found"));
  EXPECT_TRUE(AfxFindProgram("wendaro-plain").IsEmpty());
  EXPECT_TRUE(AfxFindProgram("wendaro-missing").IsEmpty());
  EXPECT_TRUE(AfxFindProgram(dir.File("wendaro-plain").c_str()).IsEmpty());
  EXPECT_EQ(AfxFindProgram(dir.File("wendaro-found").c_str()).str(), dir.File("wendaro-found"));
  setenv("PATH", oldPath.c_str(), 1);
}
