// The client against a real POP3 server: dovecot (from scripts/deps), started
// by the test on 127.0.0.1 at a free port with a generated configuration, a
// passwd-file user and a maildir of 1,000 messages under a temporary folder.
// Without dovecot the test is skipped.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/store/Attachm.h"
#include "mail/store/Codec.h"
#include "mail/store/MailMsg.h"
#include "net/MailMessages.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "tests/net/pop3/DovecotServer.h"
#include "tests/net/pop3/Pop3TestSupport.h"

namespace {

using pop3test::Dovecot;
using pop3test::InteropHasAttachment;
using pop3test::InteropHasId;
using pop3test::InteropPayload;
using pop3test::kDovecot;

constexpr int kMessages = 1000;

class Pop3InteropTest : public pop3test::Pop3Test {
 protected:
  void SetUp() override {
    if (access(kDovecot, X_OK) != 0) GTEST_SKIP() << "dovecot is not installed (scripts/deps installs it)";
    pop3test::Pop3Test::SetUp();
  }

  // Every message is in the folder with its subject, and every attachment
  // decodes to its bytes.
  void ExpectAllStored() {
    ASSERT_EQ(kMessages, folder->GetMessageCount());
    int withoutId = 0;
    for (int pos = folder->GetFirstMsgPos(); pos >= 0;) {
      CMailMsg* msg = folder->GetNextMsg(pos);
      if (msg->id.Find("UIDL:") == 0) ++withoutId;
    }
    EXPECT_EQ(kMessages / 13, withoutId);
    for (int n = 1; n <= kMessages; ++n) {
      if (!InteropHasId(n)) continue;
      CMailMsg* msg = folder->FindMessage((std::to_string(n) + "@interop.test").c_str());
      ASSERT_NE(nullptr, msg) << n;
      EXPECT_EQ("Message " + std::to_string(n), msg->subject.str());
      EXPECT_EQ(1, msg->bodyRetrieved);
      std::string body(msg->body.get(), msg->bodySize > 0 ? msg->bodySize - 1 : 0);
      if (n % 11 == 0) {
        EXPECT_NE(std::string::npos, body.find("\r\n.A line with a leading dot")) << n;
      }
      if (!InteropHasAttachment(n)) continue;
      CAttachm* att = msg->FindAttachment(("p" + std::to_string(n) + ".bin").c_str());
      ASSERT_NE(nullptr, att) << n;
      EXPECT_EQ(InteropPayload(n), testsupport::ReadFileBytes(att->file.str())) << n;
    }
  }
};

TEST_F(Pop3InteropTest, FetchesAThousandMessagesLeavingThenDeleting) {
  testsupport::TempDir serverDir;
  Dovecot dovecot(serverDir.Path(), kMessages);
  ASSERT_TRUE(dovecot.Up()) << dovecot.Log();

  WriteSettings(1);
  ASSERT_TRUE(RunJobAt(CPop3Client::jobNewMail, dovecot.Port(), {}, 60000)) << dovecot.Log();
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals()) << dovecot.Log();
  ExpectAllStored();
  EXPECT_EQ(kMessages, dovecot.OnServer());

  // Known now: nothing is fetched again.
  window->reports.clear();
  window->statuses.clear();
  ASSERT_TRUE(RunJobAt(CPop3Client::jobNewMail, dovecot.Port(), {}, 60000));
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals());
  EXPECT_NE(window->statuses.end(),
            std::find(window->statuses.begin(), window->statuses.end(), "No new message."));
  EXPECT_EQ(kMessages, folder->GetMessageCount());

  // Delete mode, into an empty database: fetched, filed, gone from the server.
  WriteSettings(0);
  folder = std::make_unique<CPopServer>();
  folder->SetName("DB");
  folder->SetFile((home + "mail/popdb2").c_str());
  folder->host = "127.0.0.1";
  window->reports.clear();
  ASSERT_TRUE(RunJobAt(CPop3Client::jobNewMail, dovecot.Port(), {}, 60000));
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_DONE}), window->Finals()) << dovecot.Log();
  ExpectAllStored();
  EXPECT_EQ(kMessages, RecordsOnDisk());
  // On a loaded machine the client may stop waiting for QUIT's answer while
  // the server is still removing the messages: wait for the removal itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (dovecot.OnServer() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(0, dovecot.OnServer()) << dovecot.Log();
}

TEST_F(Pop3InteropTest, AWrongPasswordFails) {
  testsupport::TempDir serverDir;
  Dovecot dovecot(serverDir.Path(), kMessages);
  ASSERT_TRUE(dovecot.Up()) << dovecot.Log();
  WritePrivateProfileString("TestBox", "PWD", ScramblePassword(CString("wrong")), g_ProfileFile);
  ASSERT_TRUE(RunJobAt(CPop3Client::jobNewMail, dovecot.Port()));
  EXPECT_EQ((std::vector<UINT>{WM_POP_NEWMAIL_FAILED}), window->Finals());
  EXPECT_EQ(0, folder->GetMessageCount());
  EXPECT_EQ(kMessages, dovecot.OnServer());
}

}  // namespace
