// The FTP clients against a real server: pyftpdlib (python3-pyftpdlib, from
// scripts/deps) on 127.0.0.1, active mode. Files go up and come back byte for
// byte; directories are listed, made and removed; files deleted.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/net/ftp/FtpTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FtpServer.h"

namespace ftptest {
namespace {

namespace fs = std::filesystem;
using testsupport::FileSha256;
using testsupport::PyFtpd;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// The names of a listing's lines: the text after the last blank.
std::vector<std::string> Names(CFtpDataClient* data) {
  // Reads until ReadLine fails or there is no data client. Trailing CR and LF are trimmed from
  // each line before its name is taken.
  std::vector<std::string> names;
  CString line;
  while (data && data->ReadLine(line)) {
    std::string text = line.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // With no blank, rfind gives npos and npos + 1 wraps to 0, so an NLST line such as "big.bin"
    // is kept whole. A LIST line ending "... pub" gives "pub".
    names.push_back(text.substr(text.rfind(' ') + 1));
  }
  return names;
}

// Unlike RunData, List reads the listing before it sends WM_FTP_TRANSFER_DONE, while the data
// connection is still held.
class FtpInteropTest : public FtpTest {
 protected:
  // Gives a data command and releases its data connection afterwards, as
  // the window does.
  bool RunData(const CString& command, int nKind) {
    if (!Run(command, nKind)) return false;
    client->SendMessage(WM_FTP_TRANSFER_DONE, 0, 0);
    return true;
  }
  std::vector<std::string> List(const CString& command) {
    // A failed command yields a one-entry marker rather than an empty list, so a comparison
    // failure shows why.
    if (!Run(command, FTP_CMD_LIST)) return {"(no listing)"};
    std::vector<std::string> names = Names(client->GetDataClient());
    client->SendMessage(WM_FTP_TRANSFER_DONE, 0, 0);
    return names;
  }
};

TEST_F(FtpInteropTest, FilesAndDirectoriesOnARealServer) {
  // The test is skipped, not failed, when pyftpdlib cannot be started.
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(dir.File("root/pub"));
  fs::create_directories(dir.File("run"));
  fs::create_directories(dir.File("local"));
  ASSERT_TRUE(WriteFileBytes(dir.File("root/pub/readme.txt"), "Hello\r\n"));
  PyFtpd server(dir.File("root"), dir.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  // The client always dials port 21. The guard maps that port to the server's real port until it
  // is destroyed.
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{21, server.Port()}});
  client = std::make_unique<CFtpClient>(owner.get(), "127.0.0.1", "joe", "secret");
  // The owner needs the client pointer so that SendNlst can pass a listing request back to it.
  owner->client = client.get();
  ASSERT_TRUE(client->Connect());
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGGED_IN)) << server.Log();

  ASSERT_TRUE(Run("pwd", FTP_CMD_PWD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  // The PWD reply must contain the quoted root "/".
  EXPECT_NE(std::string(client->GetReply()).find("\"/\""), std::string::npos) << client->GetReply().str();
  EXPECT_EQ(List("list"), std::vector<std::string>{"pub"});

  // Make a directory, upload 5 MB into it, list it, fetch it back.
  std::string big(5 << 20, '\0');
  // 5 << 20 is 5,242,880 bytes of index-derived values. For i = 1, 2654435761 >> 13 is 324027
  // (0x4F1BB), and the char keeps 0xBB.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  ASSERT_TRUE(WriteFileBytes(dir.File("local/big.bin"), big));
  ASSERT_TRUE(Run("mkd /pub/new", FTP_CMD_MKD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK) << client->GetReply().str();
  // Binary type is set before STOR so the bytes travel unchanged and the hashes can match.
  ASSERT_TRUE(Run("type I", FTP_CMD_TYPE));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  // The local file is the source for STOR and, further down, the target for RETR.
  client->SetLocalFile(dir.File("local/big.bin").c_str());
  ASSERT_TRUE(RunData("stor /pub/new/big.bin", FTP_CMD_STOR)) << server.Log();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK) << client->GetReply().str();
  // A 64-character digest shows the hash really was computed, so the equality check below cannot
  // pass on two failed reads.
  ASSERT_EQ(FileSha256(dir.File("local/big.bin")).size(), 64u);
  EXPECT_EQ(FileSha256(dir.File("root/pub/new/big.bin")), FileSha256(dir.File("local/big.bin")));

  ASSERT_TRUE(Run("cwd /pub/new", FTP_CMD_CWD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  EXPECT_EQ(List("list"), std::vector<std::string>{"big.bin"});
  // NLST is run by hand, not through RunData, because the names must be read before the transfer
  // is marked done.
  ASSERT_TRUE(Run("nlst", FTP_CMD_NLST));
  EXPECT_EQ(Names(client->GetDataClient()), std::vector<std::string>{"big.bin"});
  client->SendMessage(WM_FTP_TRANSFER_DONE, 0, 0);

  client->SetLocalFile(dir.File("local/back.bin").c_str());
  ASSERT_TRUE(RunData("retr big.bin", FTP_CMD_RETR)) << server.Log();
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK) << client->GetReply().str();
  EXPECT_EQ(FileSha256(dir.File("local/back.bin")), FileSha256(dir.File("local/big.bin")));
  // A direct byte comparison backs up the hash comparison.
  EXPECT_TRUE(ReadFileBytes(dir.File("local/back.bin")) == big);

  // A file that is not there: refused, and nothing is written here.
  client->SetLocalFile(dir.File("local/none.bin").c_str());
  // A refused RETR still ends in FTP_STATUS_COMPLETE; the refusal shows only in the reply class
  // and its 550 code.
  ASSERT_TRUE(RunData("retr none.bin", FTP_CMD_RETR));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);
  EXPECT_EQ(client->GetReply().Left(3), "550");
  EXPECT_FALSE(fs::exists(dir.File("local/none.bin")));

  // Delete the file, leave the directory, remove it.
  ASSERT_TRUE(Run("dele big.bin", FTP_CMD_DELE));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  // A successful DELE asks the owner for exactly one refresh.
  EXPECT_EQ(owner->refreshAfterDelete, 1);
  EXPECT_FALSE(fs::exists(dir.File("root/pub/new/big.bin")));
  // CDUP is given the CWD kind; afterwards the relative path is /pub again.
  ASSERT_TRUE(Run("cdup", FTP_CMD_CWD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK);
  ASSERT_TRUE(Run("rmd /pub/new", FTP_CMD_RMD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_OK) << client->GetReply().str();
  EXPECT_FALSE(fs::exists(dir.File("root/pub/new")));
  // Removing the same directory a second time must be refused.
  ASSERT_TRUE(Run("rmd /pub/new", FTP_CMD_RMD));
  EXPECT_EQ(client->GetReplyClass(), FTP_REPLY_ERROR);

  // QUIT is given kind 0. The client must then report FTP_STATUS_CLOSED, and no message box may
  // have appeared at any point.
  client->DoCommand("quit", 0);
  ASSERT_TRUE(WaitStatus(FTP_STATUS_CLOSED));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FtpInteropTest, AWrongPasswordIsRefused) {
  if (!PyFtpd::Available()) GTEST_SKIP() << PyFtpd::kMissing;
  fs::create_directories(dir.File("root"));
  fs::create_directories(dir.File("run"));
  PyFtpd server(dir.File("root"), dir.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{21, server.Port()}});
  // owner->client is left unset here, since no listing request can come before the login.
  client = std::make_unique<CFtpClient>(owner.get(), "127.0.0.1", "joe", "wrong");
  ASSERT_TRUE(client->Connect());
  ASSERT_TRUE(WaitStatus(FTP_STATUS_LOGIN_FAILED)) << server.Log();
  EXPECT_EQ(owner->Count(FTP_STATUS_LOGGED_IN), 0);
  // rfind(text, 0) == 0 checks that the last status text starts with "ERROR: ".
  EXPECT_EQ(owner->texts.back().rfind("ERROR: ", 0), 0u) << owner->texts.back();
}

}  // namespace
}  // namespace ftptest
