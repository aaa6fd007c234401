// The Telnet client and the VT100 engine against inetutils-telnetd on
// 127.0.0.1, with a test program in place of login.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "telnet/TelnetProtocol.h"
#include "tests/support/Pump.h"
#include "tests/telnet/TelnetSession.h"
#include "tests/telnet/TelnetTestSupport.h"
#include "tests/telnet/Telnetd.h"

using telnettest::TelnetdServer;
using telnettest::TelnetSession;
using testsupport::PumpUntil;

namespace {

// Each test has telnetd running the stub and a session at the stub's prompt.
class TelnetdInteropTest : public telnettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (!TelnetdServer::Available())
      GTEST_SKIP() << "inetutils-telnetd is not installed (" << telnettest::kTelnetd
                   << "): the interop test did not run; scripts/deps installs it";
    server = std::make_unique<TelnetdServer>(TELNET_LOGIN_STUB);
    ASSERT_GT(server->Port(), 0) << server->Report();
    session = std::make_unique<TelnetSession>();
    ASSERT_TRUE(session->Connect("127.0.0.1", server->Port()));
    ASSERT_TRUE(Shows("stub>")) << server->Report() << "\n" << session->Screen() << session->owner.Events();
  }
  void TearDown() override {
    session.reset();
    server.reset();
    NetTest::TearDown();
  }
  bool Shows(const std::string& text) const {
    return PumpUntil([&] { return session->ScreenHas(text); }, 20000);
  }

  std::unique_ptr<TelnetdServer> server;
  std::unique_ptr<TelnetSession> session;
};

TEST_F(TelnetdInteropTest, ACommandsOutputAppearsOnTheScreen) {
  // Our terminal type reached the host through the negotiation.
  EXPECT_TRUE(session->ScreenHas("TERM=vt100") || session->ScreenHas("TERM=VT100")) << session->Screen();
  session->Type("sum 6 7\r");
  ASSERT_TRUE(Shows("= 13")) << session->Screen();
  EXPECT_TRUE(session->ScreenHas("stub> sum 6 7")) << "the host echoes what is typed\n" << session->Screen();
  session->Type("exit\r");
  EXPECT_TRUE(PumpUntil([&] { return session->Closed(); }, 20000)) << session->Screen();
}

// NAWS and BINARY: the program on the host sees our window size, also after
// it changes, and an 8-bit character arrives and comes back as it was typed.
TEST_F(TelnetdInteropTest, TheHostSeesOurWindowSizeAndEightBitText) {
  const CTelnetProtocol& protocol = session->client->GetProtocol();
  EXPECT_TRUE(protocol.IsOn(CTelnetProtocol::OPT_NAWS));
  EXPECT_TRUE(protocol.IsOn(CTelnetProtocol::OPT_BINARY));
  EXPECT_FALSE(protocol.IsHostOn(37)) << "AUTHENTICATION refused";
  EXPECT_FALSE(protocol.IsHostOn(38)) << "ENCRYPT refused";
  EXPECT_FALSE(protocol.IsHostOn(5)) << "STATUS refused";

  session->Type("size\r");
  ASSERT_TRUE(Shows("size 24x80")) << session->Screen();
  session->terminal.SetScreenRows(17);
  session->client->SendWindowSize();
  session->Type("size\r");
  ASSERT_TRUE(Shows("size 17x80")) << session->Screen();

  session->Type("hex caf\xe9\r");
  ASSERT_TRUE(Shows("hex 63 61 66 e9")) << session->Screen();
  EXPECT_TRUE(session->ScreenHas("stub> hex caf\xe9\n")) << "echoed as typed\n" << session->Screen();
  session->Type("exit\r");
  EXPECT_TRUE(PumpUntil([&] { return session->Closed(); }, 20000)) << session->Screen();
}

// Ctrl+C: the host flushes its output and sends a Synch (urgent data and
// IAC DM); the screen shows the interrupt and the prompt, and no stray byte.
TEST_F(TelnetdInteropTest, AnInterruptIsFollowedByThePromptAndNoStrayByte) {
  session->Type("spin\r");
  ASSERT_TRUE(Shows("tick 50")) << session->Screen();
  session->Type("\x03");
  ASSERT_TRUE(
      PumpUntil([&] { return session->ScreenHas("interrupted\n") && session->ScreenHas("|stub>"); }, 20000))
      << session->Screen();
  const std::string all = telnettest::DumpAll(session->terminal);
  EXPECT_EQ(all.find_first_of("\xf2\xff"), std::string::npos) << all;
  EXPECT_FALSE(session->client->GetProtocol().InSynch());
  session->Type("sum 1 2\r");
  EXPECT_TRUE(Shows("= 3")) << "output flows again\n" << all;
}

}  // namespace
