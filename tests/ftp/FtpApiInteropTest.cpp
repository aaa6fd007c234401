// The ftp: link window against a real server: pyftpdlib (python3-pyftpdlib,
// from scripts/deps) on 127.0.0.1, active mode. Directories are told from
// files, listed and changed into; files come back byte for byte.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ftp/FtpApiWndTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FtpServer.h"

namespace ftpapitest {
namespace {

namespace fs = std::filesystem;
using testsupport::FileSha256;
using testsupport::PyFtpd;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

TEST_F(FtpApiWndTest, ListsChangesDirectoryAndRetrievesFromARealServer) {
  // Without pyftpdlib the test is skipped, not failed.
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(dir.File("root/pub/docs"));
  fs::create_directories(dir.File("run"));
  // 5 << 20 is 5,242,880 bytes; each byte comes from its index times a constant, shifted by 13, so
  // a misplaced or repeated block changes the digest.
  std::string big(5 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  ASSERT_TRUE(WriteFileBytes(dir.File("root/pub/big.bin"), big));
  // A name with a space checks that paths with spaces are sent and listed whole.
  ASSERT_TRUE(WriteFileBytes(dir.File("root/pub/read me.txt"), "Hello\r\n"));
  PyFtpd server(dir.File("root"), dir.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  ASSERT_TRUE(session->Open(owner.get(), kNotifyMsg, "127.0.0.1", "joe", "secret", server.Port()));
  // Every later request needs the logged-in notice first.
  ASSERT_TRUE(WaitFor(FTPLINK_LOGGED_IN)) << server.Log();

  // A directory and a file, told apart by changing into them.
  ASSERT_TRUE(session->ChangeDirOnly("/pub"));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << server.Log();
  EXPECT_TRUE(session->GetDirectoryOk());
  ASSERT_TRUE(session->ChangeDirOnly("/pub/big.bin"));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << server.Log();
  EXPECT_FALSE(session->GetDirectoryOk());

  ASSERT_TRUE(session->ChangeDir("/pub", FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << server.Log();
  EXPECT_TRUE(session->GetDirectoryOk());
  // The server's listing order is not fixed, so entries are sorted before comparing; kind 0 is
  // expected for the directory and 1 for files.
  std::vector<std::pair<std::string, int>> entries;
  for (int i = 0; i < session->GetListingCount(); ++i)
    entries.emplace_back(session->GetListingEntry(i).m_strName.str(), session->GetListingEntry(i).m_nKind);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries,
            (std::vector<std::pair<std::string, int>>{{"big.bin", 1}, {"docs", 0}, {"read me.txt", 1}}));

  const std::string local = dir.File("big.bin");
  ASSERT_TRUE(session->Retrieve("/pub/big.bin", local.c_str(), FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << server.Log();
  // A 64-character digest rules out two empty results comparing equal.
  ASSERT_EQ(FileSha256(local).size(), 64u);
  EXPECT_EQ(FileSha256(local), FileSha256(dir.File("root/pub/big.bin")));
  // Progress reports must never go down and never pass the file's 5,242,880 bytes.
  std::vector<long long> progress = owner->Values(FTPLINK_PROGRESS);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LE(progress.back(), static_cast<long long>(big.size()));

  // A file opened as a path comes into a temporary file.
  ASSERT_TRUE(session->ChangeDir("/pub/read me.txt", FALSE));
  ASSERT_EQ(WaitOutcome(), FTPLINK_DONE) << server.Log();
  EXPECT_FALSE(session->GetDirectoryOk());
  EXPECT_EQ(ReadFileBytes(session->GetLocalFile().str()), "Hello\r\n");

  // A file that is not there.
  ASSERT_TRUE(session->Retrieve("/pub/none.bin", dir.File("none.bin").c_str(), FALSE));
  // A missing file fails only the transfer: no login failure and no closed session are reported.
  ASSERT_EQ(WaitOutcome(), FTPLINK_FAILED) << server.Log();
  EXPECT_EQ(owner->Count(FTPLINK_LOGIN_FAILED) + owner->Count(FTPLINK_CLOSED), 0);
  EXPECT_TRUE(Messages().empty());
  // Resetting the session must remove its temporary files, including the one ChangeDir made for
  // "read me.txt".
  session.reset();
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace ftpapitest
