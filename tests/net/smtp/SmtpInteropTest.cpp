// The client against a real SMTP server (aiosmtpd, from scripts/deps) that
// tests/support/smtp_sink.py runs on 127.0.0.1: what the server stored must
// be the composed message, byte for byte.

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mail/store/Attachm.h"
#include "tests/net/smtp/SmtpTest.h"
#include "tests/support/SmtpSink.h"

using smtptest::SmtpTest;
using testsupport::HaveAiosmtpd;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::SmtpSink;
using testsupport::WriteFileBytes;

namespace {

// The text as SMTP carries it: every line ending in CR LF.
std::string WireLines(const std::string& spool) {
  std::string out;
  for (size_t i = 0; i < spool.size(); ++i) {
    if (spool[i] == '\n' && (i == 0 || spool[i - 1] != '\r')) out += '\r';
    out += spool[i];
  }
  if (!out.ends_with("\r\n")) out += "\r\n";
  return out;
}

class SmtpInteropTest : public SmtpTest {
 protected:
  // What the composer makes of msg with the boundary seed the job will use.
  std::string Composed(CMailMsg* msg, unsigned int seed) {
    CMimeComposer::SeedBoundaries(seed);
    CMimeComposer composer(msg);
    EXPECT_TRUE(composer.WriteMessage());
    return ReadFileBytes(composer.GetSpoolPath().str());
  }

  void Attach(CMailMsg* msg, const char* name, const std::string& bytes) {
    std::string path = home + name;
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    auto* a = new CAttachm;
    a->name = name;
    a->file = path.c_str();
    a->keepFile = 1;
    msg->SetAttachment(a);
    msg->multipart = msg->mime = msg->hasAttachments = 1;
  }

  // Sends the Outbox to the sink; true when the job reported success.
  bool SendTo(const SmtpSink& sink) {
    testsupport::PortMapGuard guard(std::map<int, int>{{25, sink.Port()}});
    client = std::make_unique<CSmtpClient>(new CPopRequest{&outbox, &view, nullptr});
    if (!client->Connect() || !testsupport::PumpUntil([&] { return Ended(); }, 10000)) return false;
    return view.Count(WM_SMTP_SEND_DONE) == 1;
  }
};

TEST_F(SmtpInteropTest, RealServerStoresExactlyTheComposedMessages) {
  if (!HaveAiosmtpd()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  testsupport::TempDir spoolDir;
  SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);

  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 131 + 7) & 0xFF);
  std::string longText;
  for (int i = 0; i < 400; ++i)
    longText += (i % 7 == 0 ? ".dotted line " : "line ") + std::to_string(i) + "\r\n";
  CMailMsg* plain = AddMessage("m1", "02/03/98 10:00:00", {"Ann Example <ann@example.org>"},
                               {"bob@example.org"}, ".\r\n..two dots\r\nlast line without end");
  CMailMsg* mixed = AddMessage("m2", "02/04/98 10:00:00", {"carol@example.org"}, {}, "With files.\r\n");
  Attach(mixed, "report.txt", longText);
  Attach(mixed, "data.bin", binary);
  // Only the message with attachments draws a boundary, so composing both
  // here from the job's seed gives the texts the job sends.
  std::string expectPlain = WireLines(Composed(plain, 5));
  std::string expectMixed = WireLines(Composed(mixed, 5));
  CMimeComposer::SeedBoundaries(5);
  ASSERT_TRUE(SendTo(sink)) << testing::PrintToString(Boxes());
  EXPECT_EQ(Printable(sink.Envelope(1)),
            Printable("MAIL FROM:<joe@example.com>\nRCPT TO:<ann@example.org>\nRCPT TO:<bob@example.org>\n"));
  EXPECT_EQ(Printable(sink.Envelope(2)),
            Printable("MAIL FROM:<joe@example.com>\nRCPT TO:<carol@example.org>\n"));
  EXPECT_EQ(Printable(sink.Data(1)), Printable(expectPlain));
  EXPECT_EQ(sink.Data(2).size(), expectMixed.size());
  EXPECT_TRUE(sink.Data(2) == expectMixed) << "the message with attachments differs";
  EXPECT_EQ(outbox.GetMessageCount(), 0);
}

TEST_F(SmtpInteropTest, UuencodedAttachmentArrivesWithCrLfLines) {
  if (!HaveAiosmtpd()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/deps installs it)";
  testsupport::TempDir spoolDir;
  SmtpSink sink(spoolDir.Path());
  ASSERT_GT(sink.Port(), 0);
  ASSERT_TRUE(WritePrivateProfileString("Joe", "Encode", "1", g_ProfileFile));
  CMailMsg* msg = AddMessage("m1", "02/03/98 10:00:00", {"ann@example.org"}, {}, "Old style.\r\n");
  Attach(msg, "tiny.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13));
  std::string expect = WireLines(Composed(msg, 9));
  ASSERT_NE(expect.find("begin 777 tiny.gif\r\n"), std::string::npos);
  CMimeComposer::SeedBoundaries(9);
  ASSERT_TRUE(SendTo(sink)) << testing::PrintToString(Boxes());
  EXPECT_EQ(Printable(sink.Data(1)), Printable(expect));
}

}  // namespace
