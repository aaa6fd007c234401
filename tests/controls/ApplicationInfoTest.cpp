/*
 * Tests CApplicationInfo in two ways: archive serialization against a golden fixture, including a
 * truncated read, and Launch. Two records are stored back to back into a memory file and compared
 * byte for byte with the fixture, which is then loaded into two fresh objects. The launch fixture
 * copies the launch recorder into a folder whose name has a blank and points WENDARO_LAUNCH_RECORD
 * at a file in the home. It reads back the argv and working directory the started program
 * recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/ApplicationInfo.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "tests/shell/ShellTestHome.h"
#include "tests/support/LaunchRecorder.h"

using testsupport::LaunchRecord;

namespace {

std::string Bytes(CMemFile& file) {
  // The length is read before Detach, which hands the buffer to the caller; the bytes are copied
  // and the buffer freed.
  DWORD n = file.GetLength();
  BYTE* p = file.Detach();
  std::string out(reinterpret_cast<const char*>(p), n);
  free(p);
  return out;
}

void FillTerminal(CApplicationInfo& info) {
  // Path, parameters and directory contain blanks and quotes, and the description is long. The
  // icon file and applet number keep their defaults, which the load checks as empty and 0.
  info.m_strApplicationPath = "/opt/My Apps/term";
  info.m_strApplicationParameter = "-e \"top -d 1\"";
  info.m_strWorkingDirectory = "/home/user/work dir";
  info.m_strDescription = CString("Terminal ") + CString('x', 291);
  info.m_strMenuItem = "&Terminal";
  info.m_strName = "Term";
  info.m_nIconIndex = 3;
}

void FillMail(CApplicationInfo& info) {
  // A negative icon index and a nonzero applet number, so both signs and non-default ints
  // round-trip.
  info.m_strDescription = "Read and send mail";
  info.m_strMenuItem = "&E-Mail";
  info.m_strName = "Mail";
  info.m_nIconIndex = -1;
  info.m_nAppletNumber = 4;
}

class ApplicationLaunch : public ShellTestHome {
 protected:
  void SetUp() override {
    ShellTestHome::SetUp();
    std::filesystem::path folder = std::filesystem::path(m_home.Path()) / "My Programs";
    std::filesystem::create_directory(folder);
    m_program = (folder / "record it").string();
    std::filesystem::copy_file(testsupport::LaunchRecorderPath(), m_program);
    m_record = m_home.File("record");
    setenv("WENDARO_LAUNCH_RECORD", m_record.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("WENDARO_LAUNCH_RECORD");
    ShellTestHome::TearDown();
  }
  LaunchRecord Run(CApplicationInfo& info) {
    // Launch returns 0 in the failure test as well, so success is judged from the record. The
    // record is deleted afterwards so the next case in a loop starts without one.
    EXPECT_EQ(info.Launch(nullptr), 0);
    LaunchRecord got;
    EXPECT_TRUE(testsupport::WaitForLaunchRecord(m_record, got));
    std::filesystem::remove(m_record);
    return got;
  }

  std::string m_program;
  std::string m_record;
};

}  // namespace

TEST(ApplicationInfo, SerializeMatchesGoldenBytes) {
  std::string golden = testsupport::ReadFileBytes(testsupport::FixturePath("shell/appinfo.bin"));
  // The size check comes first so a changed fixture fails plainly, before any byte diff; Printable
  // keeps that diff readable.
  ASSERT_EQ(golden.size(), 423u);

  CApplicationInfo terminal, mail;
  FillTerminal(terminal);
  FillMail(mail);
  CMemFile out;
  {
    CArchive ar(&out, CArchive::store);
    terminal.Serialize(ar);
    mail.Serialize(ar);
    ar.Close();
  }
  EXPECT_EQ(testsupport::Printable(Bytes(out)), testsupport::Printable(golden));

  CMemFile in(reinterpret_cast<BYTE*>(golden.data()), static_cast<UINT>(golden.size()));
  CArchive ar(&in, CArchive::load);
  CApplicationInfo read1, read2;
  read1.Serialize(ar);
  read2.Serialize(ar);
  EXPECT_STREQ(read1.m_strApplicationPath, terminal.m_strApplicationPath);
  EXPECT_STREQ(read1.m_strApplicationParameter, terminal.m_strApplicationParameter);
  EXPECT_STREQ(read1.m_strWorkingDirectory, terminal.m_strWorkingDirectory);
  EXPECT_STREQ(read1.m_strDescription, terminal.m_strDescription);
  EXPECT_STREQ(read1.m_strMenuItem, "&Terminal");
  EXPECT_STREQ(read1.m_strName, "Term");
  EXPECT_STREQ(read1.m_strIconFile, "");
  EXPECT_EQ(read1.m_nIconIndex, 3);
  EXPECT_EQ(read1.m_nAppletNumber, 0);
  EXPECT_STREQ(read2.m_strName, "Mail");
  EXPECT_EQ(read2.m_nIconIndex, -1);
  EXPECT_EQ(read2.m_nAppletNumber, 4);
  // Loading leaves m_pButton null; it is not read from the archive.
  EXPECT_EQ(read2.m_pButton, nullptr);
}

TEST(ApplicationInfo, TruncatedArchiveRaisesAnArchiveError) {
  std::string golden = testsupport::ReadFileBytes(testsupport::FixturePath("shell/appinfo.bin"));
  // 100 bytes ends inside the first record.
  std::string cut = golden.substr(0, 100);
  CMemFile in(reinterpret_cast<BYTE*>(cut.data()), static_cast<UINT>(cut.size()));
  CArchive ar(&in, CArchive::load);
  CApplicationInfo info;
  bool raised = false;
  try {
    info.Serialize(ar);
  } catch (CArchiveException* e) {
    // Only an end-of-file cause counts. The exception object is released with Delete; any other
    // cause, or no throw, leaves raised false.
    raised = e->m_cause == CArchiveException::endOfFile;
    e->Delete();
  }
  EXPECT_TRUE(raised);
}

// Quotes group words as a shell would ("a file.txt" is one argument), but shell operators are
// passed as plain words. The child's cwd is the working directory, compared in canonical form.
// With none, or with one that is missing, the child gets the test's cwd. The test's own cwd must
// be unchanged afterwards, and no message is shown.
TEST_F(ApplicationLaunch, PathWithBlanksRunsWithExactArgvAndDirectory) {
  std::filesystem::create_directory(m_home.File("work dir"));
  std::string before = std::filesystem::current_path().string();
  struct Case {
    const char* parameters;
    const char* directory;  // relative to the home; null: none
    std::vector<std::string> args;
    std::string cwd;
  } cases[] = {
      {"\"a file.txt\" -x",
       "work dir",
       {"a file.txt", "-x"},
       std::filesystem::canonical(m_home.File("work dir"))},
      {"", nullptr, {}, before},
      {"; rm -rf / | $(id)", nullptr, {";", "rm", "-rf", "/", "|", "$(id)"}, before},
      // A working directory that is gone: the program starts all the same.
      {"x", "gone", {"x"}, before},
  };
  for (const Case& c : cases) {
    CApplicationInfo info;
    info.m_strApplicationPath = m_program.c_str();
    info.m_strApplicationParameter = c.parameters;
    if (c.directory) info.m_strWorkingDirectory = m_home.File(c.directory).c_str();
    LaunchRecord got = Run(info);
    std::vector<std::string> argv = {m_program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(got.argv, argv) << "parameters: " << c.parameters;
    EXPECT_EQ(got.cwd, c.cwd) << "parameters: " << c.parameters;
  }
  EXPECT_EQ(std::filesystem::current_path().string(), before);
  EXPECT_TRUE(Messages().empty());
}

// A missing program gives exactly one message naming the description, and the test's cwd is
// unchanged even though a working directory was set.
TEST_F(ApplicationLaunch, FailureIsShownAndTheDirectoryKept) {
  std::string before = std::filesystem::current_path().string();
  CApplicationInfo info;
  info.m_strApplicationPath = m_home.File("no such program").c_str();
  info.m_strWorkingDirectory = m_home.Path().c_str();
  info.m_strDescription = "Missing Tool";
  EXPECT_EQ(info.Launch(nullptr), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(
      Messages()[0],
      "An error occurred when trying to run the application \"Missing Tool\". Please try starting the "
      "application without using Wendaro. If the application still does not start, you may have an out of "
      "memory or corrupted application problem.");
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}
