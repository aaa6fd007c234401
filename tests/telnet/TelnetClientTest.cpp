// The Telnet client against scripted servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/telnet/TelnetSession.h"
#include "tests/telnet/Telnetd.h"

using telnettest::TelnetSession;
using testsupport::Printable;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

namespace {

using namespace std::string_literals;

// Telnet subnegotiation IAC SB TERMINAL-TYPE IS "VT100" IAC SE: 4 + 5 + 2 = 11 bytes, which is
// what the scripted host waits for after its SEND request.
const std::string kIsVt100 = "\xff\xfa\x18\x00VT100\xff\xf0"s;

class TelnetClientTest : public telnettest::NetTest {};

TEST_F(TelnetClientTest, ATranscriptAgainstAScriptedHost) {
  const std::string x80(80, 'x');
  ScriptedServer server;
  // The host asks DO TERMINAL-TYPE and offers WILL ECHO; the client's 6-byte reply is WILL
  // TERMINAL-TYPE and DO ECHO, and its next 11 bytes are kIsVt100.
  server.Send("\xff\xfd\x18\xff\xfb\x01Welcome\r\n")
      .ExpectBytes(6)
      .Send("\xff\xfa\x18\x01\xff\xf0")
      .ExpectBytes(11)
      .Send(x80 + "\r\n$ ")
      .ExpectBytes(3)
      .Send("ls\r\nfile1\r\n")
      .Close();
  server.Start();
  TelnetSession session;
  ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
  // Screen() writes rows as "row|text", so "2|$" means the prompt reached the third row, after
  // "Welcome" and the 80-column line.
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("2|$"); }, 10000)) << session.Screen();
  session.Type("ls\r");
  ASSERT_TRUE(PumpUntil([&] { return session.Closed(); }, 10000)) << server.Report();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(Printable(server.Received()), Printable("\xff\xfb\x18\xff\xfd\x01" + kIsVt100 + "ls\r"));
  EXPECT_EQ(session.Screen(), "0|Welcome\n1|" + x80 + "\n2|$ ls\n3|file1\n");
  // The refused and reset tests below show no state change before a connection or a closed state;
  // here the host's Close produces both.
  EXPECT_EQ(session.owner.states, (std::vector<int>{TELNET_CONNECTED, TELNET_CLOSED}));
  EXPECT_EQ(session.owner.statuses, (std::vector<std::string>{"Connecting to server...",
                                                              "Telnet connected.\n", "Connection closed."}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TelnetClientTest, ARefusedConnectionIsReported) {
  int port = telnettest::UnusedLoopbackPort();
  ASSERT_GT(port, 0);
  TelnetSession session;
  session.Connect("127.0.0.1", port);
  // Waits for the second status and then keeps pumping for 50 ms, so a late third status would
  // also be counted.
  ASSERT_TRUE(PumpUntil([&] { return session.owner.statuses.size() >= 2; }));
  PumpFor(50);  // nothing more comes
  EXPECT_EQ(session.owner.statuses,
            (std::vector<std::string>{"Connecting to server...", "Telnet connection failed.\n"}));
  EXPECT_TRUE(session.owner.states.empty());
  EXPECT_FALSE(session.client->IsConnected());
  session.client->Close();
  EXPECT_EQ(session.owner.statuses.size(), 2u) << "closing a client that never connected says nothing";
}

TEST_F(TelnetClientTest, AResetConnectionEndsTheSession) {
  ScriptedServer server;
  // The script sends one line, pauses 100 ms and then ends the connection with its Abort step; the
  // line already received must stay on screen.
  server.Send("hello\r\n").Delay(100).Abort();
  server.Start();
  TelnetSession session;
  ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return session.Closed(); }, 10000)) << session.owner.Events();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(session.Screen(), "0|hello\n");
}

// The host's Synch: what it sent before its urgent mark is dropped, the
// IAC DM is read in line, and what follows shows.
TEST_F(TelnetClientTest, OutputBeforeTheHostsDataMarkIsDropped) {
  auto go = std::make_shared<testsupport::ScriptGate>();
  auto sent = std::make_shared<testsupport::ScriptGate>();
  ScriptedServer server;
  // Gate go holds the script until the client is connected, and gate sent opens only once the
  // data, the urgent IAC and the DM that follows are all written.
  server.Accept()
      .WaitGate(go)
      .Send("flushed output\r\n")
      .Do([](ScriptedServer::Session& s) { return s.SendUrgent("\xff"); })
      .Send(
          "\xf2"
          "after")
      .OpenGate(sent)
      .ExpectClose();
  server.Start();
  TelnetSession session;
  ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return session.client->IsConnected(); }, 10000));
  go->Open();
  // Everything is in the socket before the client reads any of it.
  ASSERT_TRUE(sent->Wait(10000)) << server.Report();
  ASSERT_TRUE(PumpUntil([&] { return session.ScreenHas("after"); }, 10000)) << session.Screen();
  EXPECT_EQ(session.Screen(), "0|after\n");
  EXPECT_FALSE(session.client->GetProtocol().InSynch());
}

// Typed text goes out with a byte 255 doubled; the window size follows the
// host's DO NAWS and each change of the terminal's rows.
TEST_F(TelnetClientTest, TypedBytesAndTheWindowSizeOnTheWire) {
  ScriptedServer server;
  // The host sends DO NAWS; the 12 bytes are WILL NAWS (3) and the size subnegotiation (9), then 3
  // bytes for the typed text, then 9 for the new size.
  server.Send("\xff\xfd\x1f").ExpectBytes(12).ExpectBytes(3).ExpectBytes(9).ExpectClose();
  server.Start();
  TelnetSession session;
  ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return server.Received().size() >= 12; }, 10000)) << server.Report();
  // Typing 0xFF 0xE9 must go out as 0xFF 0xFF 0xE9, so the data byte 255 is not read as IAC; this
  // brings the total from 12 to 15.
  session.Type("\xff\xe9");
  ASSERT_TRUE(PumpUntil([&] { return server.Received().size() >= 15; }, 10000)) << server.Report();
  // The size is sent as width and height in two bytes each: 80 columns (0x50) and 24 rows (0x18)
  // at first, then 80 and 9 after this change, for 24 bytes in all.
  session.terminal.SetScreenRows(9);
  session.client->SendWindowSize();
  ASSERT_TRUE(PumpUntil([&] { return server.Received().size() >= 24; }, 10000)) << server.Report();
  EXPECT_EQ(Printable(server.Received()), Printable("\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s +
                                                    "\xff\xff\xe9\xff\xfa\x1f\x00\x50\x00\x09\xff\xf0"s));
}

}  // namespace
