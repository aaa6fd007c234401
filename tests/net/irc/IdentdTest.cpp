// The ident server: it names the user only for a connection of ours to the
// asking host and only for the port pair asked, answers query after query,
// and a port it cannot bind means no ident server, quietly.

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "net/Identd.h"
#include "net/IrcClient.h"
#include "net/NetApi.h"
#include "tests/net/irc/IrcTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

namespace irctest {
namespace {

using testsupport::FreeLoopbackPort;
using testsupport::Printable;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

// Asks the ident server at port from address from while the loop serves
// the query; see AskAsync.
std::string Ask(int port, const std::string& query, const char* from = "127.0.0.1") {
  // The answer comes from a future, so the loop is pumped until it is ready, for at most 15000 ms;
  // calling get() at once would block the loop that the ident server needs in order to answer.
  auto asked = AskAsync(port, query, from);
  PumpUntil([&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
  return asked.get();
}

TEST(ParseIdentQuery, Table) {
  struct Case {
    const char* request;
    IdentQuery expected;
    int local;
    int remote;
  };
  // A port must be 1 to 65535. Any other number, including one too large for an int, gives
  // InvalidPort. Anything but two unsigned numbers around a comma, with spaces or tabs allowed, is
  // Malformed, and so is text after the second number, such as a second line.
  const Case cases[] = {
      {"6193, 23", IdentQuery::Valid, 6193, 23},
      {"6193,23", IdentQuery::Valid, 6193, 23},
      {" \t6193 ,\t23  ", IdentQuery::Valid, 6193, 23},
      {"1, 65535", IdentQuery::Valid, 1, 65535},
      {"0, 23", IdentQuery::InvalidPort, 0, 0},
      {"6193, 65536", IdentQuery::InvalidPort, 0, 0},
      {"99999999999999999999, 23", IdentQuery::InvalidPort, 0, 0},
      {"", IdentQuery::Malformed, 0, 0},
      {"6193", IdentQuery::Malformed, 0, 0},
      {"6193, ", IdentQuery::Malformed, 0, 0},
      {"-1, 23", IdentQuery::Malformed, 0, 0},
      {"6193, 23 x", IdentQuery::Malformed, 0, 0},
      {"6193, 23\r\nUSERID", IdentQuery::Malformed, 0, 0},
      {"6193; 23", IdentQuery::Malformed, 0, 0},
  };
  for (const Case& c : cases) {
    // Both outputs start at 0, so a failed case expecting 0 shows that the parser left them unset.
    int local = 0;
    int remote = 0;
    EXPECT_EQ(ParseIdentQuery(c.request, local, remote), c.expected) << Printable(c.request);
    EXPECT_EQ(local, c.local) << Printable(c.request);
    EXPECT_EQ(remote, c.remote) << Printable(c.request);
  }
}

class IdentdTest : public IrcTest {
 protected:
  void SetUp() override {
    IrcTest::SetUp();
    // Each test uses its own free loopback port, which reaches CIdentd through the IdentPort
    // profile entry.
    identPort = FreeLoopbackPort();
    SetProfile("IRC", "IdentPort", std::to_string(identPort).c_str());
    // The login name is the user named in each USERID answer below.
    SetProfile("User", "LoginName", "user1");
  }

  // The local port of the session's connection.
  static int LocalPort(const Session& s) {
    sockaddr_in local{};
    int len = sizeof local;
    // The port of the client socket's bound address comes back in network byte order, hence the
    // ntohs.
    g_pNetApi->getsockname(s.client->m_socket, reinterpret_cast<sockaddr*>(&local), &len);
    return g_pNetApi->ntohs(local.sin_port);
  }

  int identPort = 0;
};

TEST_F(IdentdTest, NamesTheUserOnlyForAConnectionOfOurs) {
  ScriptedServer irc;
  irc.SetStepTimeout(60000);
  irc.Accept().ExpectClose();
  irc.Start();
  Session s;
  ASSERT_TRUE(s.client->Connect("127.0.0.1", irc.Port()));
  ASSERT_TRUE(PumpUntil([&] { return s.client->IsConnected(); }));
  CIdentd identd;
  ASSERT_TRUE(identd.Listen());

  const std::string L = std::to_string(LocalPort(s));
  const std::string R = std::to_string(irc.Port());
  // The port next to L, with 65535 wrapping to 1 so it stays a valid port, makes a well-formed
  // query that names no connection of ours.
  const std::string other = std::to_string(LocalPort(s) == 65535 ? 1 : LocalPort(s) + 1);
  struct Case {
    std::string query;
    std::string answer;
    const char* from;
  };
  // An answer repeats the query as sent, without its CR LF, then adds the reply. An empty answer
  // means the connection was closed with no reply: a malformed query, a query followed by a second
  // line, or one led by 300 spaces.
  const std::vector<Case> cases = {
      {L + ", " + R + "\r\n", L + ", " + R + ":USERID:MSDOS:user1\r\n", "127.0.0.1"},
      {L + "," + R, L + "," + R + ":USERID:MSDOS:user1\r\n", "127.0.0.1"},
      {" " + L + " , " + R + " \r\n", " " + L + " , " + R + " :USERID:MSDOS:user1\r\n", "127.0.0.1"},
      {other + ", " + R + "\r\n", other + ", " + R + ":ERROR:NO-USER\r\n", "127.0.0.1"},
      {L + ", 6667\r\n", L + ", 6667:ERROR:NO-USER\r\n", "127.0.0.1"},
      {R + ", " + L + "\r\n", R + ", " + L + ":ERROR:NO-USER\r\n", "127.0.0.1"},
      // Another host asking about our connection to the server.
      {L + ", " + R + "\r\n", L + ", " + R + ":ERROR:NO-USER\r\n", "127.0.0.2"},
      {"0, " + R + "\r\n", "0, " + R + ":ERROR:INVALID-PORT\r\n", "127.0.0.1"},
      {"who are you?\r\n", "", "127.0.0.1"},
      {L + ", " + R + "\r\nUSERID\r\n", "", "127.0.0.1"},
      {std::string(300, ' ') + L + ", " + R + "\r\n", "", "127.0.0.1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ask(identPort, c.query, c.from), c.answer) << Printable(c.query) << " from " << c.from;
  // The request buffer keeps only the first 255 characters of the overlong query, which here are
  // all spaces.
  EXPECT_EQ(identd.m_strRequest.str(), (std::string(300, ' ') + L + ", " + R).substr(0, 255));

  // Without a login name there is no one to name.
  SetProfile("User", "LoginName", nullptr);
  EXPECT_EQ(Ask(identPort, L + ", " + R + "\r\n"), L + ", " + R + ":ERROR:NO-USER\r\n");
  SetProfile("User", "LoginName", "user1");
  // Nor once the connection is gone.
  s.client.reset();
  EXPECT_TRUE(irc.Finish()) << irc.Report();
  EXPECT_EQ(Ask(identPort, L + ", " + R + "\r\n"), L + ", " + R + ":ERROR:NO-USER\r\n");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(IdentdTest, AnAskerThatSaysNothingMakesWayForTheNext) {
  CIdentd identd;
  ASSERT_TRUE(identd.Listen());
  auto silent = ConnectSilentlyAsync(identPort);
  // Waiting until the silent connection has been accepted makes the real query come second.
  ASSERT_TRUE(PumpUntil([&] { return identd.m_acceptSocket != INVALID_SOCKET; }));
  EXPECT_EQ(Ask(identPort, "1, 2\r\n"), "1, 2:ERROR:NO-USER\r\n");
  ASSERT_TRUE(
      PumpUntil([&] { return silent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(silent.get(), 0L) << "the silent asker's connection was closed";
}

TEST_F(IdentdTest, APortThatCannotBeBoundMeansNoIdentQuietly) {
  {
    // BusyPort holds the port, so Listen cannot bind it and returns false.
    BusyPort busy(identPort);
    ASSERT_TRUE(busy.Listening());
    CIdentd identd;
    EXPECT_FALSE(identd.Listen());
  }
  // Each value is empty, not a number, zero, above 65535 or followed by other text, and none gives
  // a port to listen on.
  for (const char* port : {"", "none", "0", "70000", "113x"}) {
    SetProfile("IRC", "IdentPort", port);
    CIdentd identd;
    EXPECT_FALSE(identd.Listen()) << port;
  }
  // None of these failures shows a message to the user.
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace irctest
