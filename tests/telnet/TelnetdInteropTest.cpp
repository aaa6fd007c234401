// The Telnet client and the VT100 engine against inetutils-telnetd on
// 127.0.0.1, with a test program in place of login.
#include <gtest/gtest.h>

#include "telnet/TelnetProtocol.h"
#include "tests/support/Pump.h"
#include "tests/telnet/TelnetSession.h"
#include "tests/telnet/TelnetTestSupport.h"
#include "tests/telnet/Telnetd.h"

using telnettest::TelnetdServer;
using telnettest::TelnetSession;
using testsupport::PumpUntil;

namespace {

class TelnetdInteropTest : public telnettest::NetTest {};

TEST_F(TelnetdInteropTest, ACommandsOutputAppearsOnTheScreen) {
  if (!TelnetdServer::Available())
    GTEST_SKIP() << "inetutils-telnetd is not installed (" << telnettest::kTelnetd
                 << "): the interop test did not run; scripts/deps installs it";
  TelnetdServer server(TELNET_LOGIN_STUB);
  ASSERT_GT(server.Port(), 0) << server.Report();
  TelnetSession session;
  ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("stub>"); }, 20000))
      << server.Report() << "\n"
      << session.Screen() << session.owner.Events();
  // Our terminal type reached the host through the negotiation.
  EXPECT_TRUE(session.ScreenHas("TERM=vt100") || session.ScreenHas("TERM=VT100")) << session.Screen();
  session.Type("sum 6 7\r");
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("= 13"); }, 20000)) << session.Screen();
  EXPECT_TRUE(session.ScreenHas("stub> sum 6 7")) << "the host echoes what is typed\n" << session.Screen();
  session.Type("exit\r");
  EXPECT_TRUE(PumpUntil([&] { return session.Closed(); }, 20000)) << session.Screen();
}

// NAWS and BINARY: the program on the host sees our window size, also after
// it changes, and an 8-bit character arrives and comes back as it was typed.
TEST_F(TelnetdInteropTest, TheHostSeesOurWindowSizeAndEightBitText) {
  if (!TelnetdServer::Available())
    GTEST_SKIP() << "inetutils-telnetd is not installed; scripts/deps installs it";
  TelnetdServer server(TELNET_LOGIN_STUB);
  ASSERT_GT(server.Port(), 0) << server.Report();
  TelnetSession session;
  ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("stub>"); }, 20000))
      << server.Report() << session.Screen();
  const CTelnetProtocol& protocol = session.client->GetProtocol();
  EXPECT_TRUE(protocol.IsOn(CTelnetProtocol::OPT_NAWS));
  EXPECT_TRUE(protocol.IsOn(CTelnetProtocol::OPT_BINARY));
  EXPECT_FALSE(protocol.IsHostOn(37)) << "AUTHENTICATION refused";
  EXPECT_FALSE(protocol.IsHostOn(38)) << "ENCRYPT refused";
  EXPECT_FALSE(protocol.IsHostOn(5)) << "STATUS refused";

  session.Type("size\r");
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("size 24x80"); }, 20000)) << session.Screen();
  session.terminal.SetScreenRows(17);
  session.client->SendWindowSize();
  session.Type("size\r");
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("size 17x80"); }, 20000)) << session.Screen();

  session.Type("hex caf\xe9\r");
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("hex 63 61 66 e9"); }, 20000)) << session.Screen();
  EXPECT_TRUE(session.ScreenHas("stub> hex caf\xe9\n")) << "echoed as typed\n" << session.Screen();
  session.Type("exit\r");
  EXPECT_TRUE(PumpUntil([&] { return session.Closed(); }, 20000)) << session.Screen();
}

// Ctrl+C: the host flushes its output and sends a Synch (urgent data and
// IAC DM); the screen shows the interrupt and the prompt, and no stray byte.
TEST_F(TelnetdInteropTest, AnInterruptIsFollowedByThePromptAndNoStrayByte) {
  if (!TelnetdServer::Available())
    GTEST_SKIP() << "inetutils-telnetd is not installed; scripts/deps installs it";
  TelnetdServer server(TELNET_LOGIN_STUB);
  ASSERT_GT(server.Port(), 0) << server.Report();
  TelnetSession session;
  ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("stub>"); }, 20000))
      << server.Report() << session.Screen();
  session.Type("spin\r");
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("tick 50"); }, 20000)) << session.Screen();
  session.Type("\x03");
  ASSERT_TRUE(
      PumpUntil([&] { return session.ScreenHas("interrupted\n") && session.ScreenHas("|stub>"); }, 20000))
      << session.Screen();
  const std::string all = telnettest::DumpAll(session.terminal);
  EXPECT_EQ(all.find_first_of("\xf2\xff"), std::string::npos) << all;
  EXPECT_FALSE(session.client->GetProtocol().InSynch());
  session.Type("sum 1 2\r");
  EXPECT_TRUE(PumpUntil([&] { return session.ScreenHas("= 3"); }, 20000)) << "output flows again\n" << all;
}

}  // namespace
