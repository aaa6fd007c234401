// The Telnet client and the VT100 engine against inetutils-telnetd on
// 127.0.0.1, with a test program in place of login.
#include <gtest/gtest.h>

#include "tests/support/Pump.h"
#include "tests/telnet/TelnetSession.h"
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

}  // namespace
