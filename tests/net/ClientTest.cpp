/*
 * Drives the socket client against a scripted local server and pumps the message loop until a
 * recorded event appears. The tests cover connecting, receiving, closing, chunked and queued
 * sending, error texts, host lookup retries, the login-dialog restriction, port mapping, listeners
 * that filter their peer, deletion from inside a handler, and library loading. `RecordingClient`
 * logs each event with its `lParam` together with the bytes received, and `Messages()` holds the
 * texts the client showed. `ScriptedServer` plays a sequence of sends, expectations, delays and
 * closes, and `Finish` tells whether the script ran to its end. Connection failures arrive as
 * events after `Connect` has already returned TRUE.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "net/Client.h"
#include "shell/Globals.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

using nettest::NetTest;
using nettest::RecordingClient;
using testsupport::Printable;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

namespace {

using ClientTest = NetTest;

TEST_F(ClientTest, DataThenCloseGivesEveryReceiveThenOneClose) {
  std::string payload;
  // 10000 bytes read in 2048-byte buffers take at least five receives, since 10000 / 2048 is about
  // 4.9.
  for (int i = 0; i < 10000; ++i) payload += static_cast<char>('a' + i % 26);
  ScriptedServer server;
  server.Send(payload).Close();
  server.Start();
  RecordingClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_CLOSED) > 0; }));
  // Pumping 50 ms more gives a late duplicate close or a stray receive time to be recorded, so the
  // counts of exactly one `CE_CLOSED` and one `CE_CONNECTED` mean something.
  PumpFor(50);  // nothing comes after the close
  EXPECT_EQ(client.Received(), payload);
  EXPECT_EQ(client.events.front().event, CE_CONNECTED);
  EXPECT_EQ(client.events.back().event, CE_CLOSED);
  EXPECT_EQ(client.Count(CE_CLOSED), 1);
  EXPECT_EQ(client.Count(CE_CONNECTED), 1);
  EXPECT_GE(client.Count(CE_RECEIVED), 5) << "2048-byte buffers";
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(server.Finish()) << server.Report();
}

// A message goes out in chunks of at most 64 KB, one send each, every chunk
// reported with its length, then one CE_SEND_DONE.
TEST_F(ClientTest, AMessageGoesOutInChunksOfAtMost64KThenOneSendDone) {
  std::string message(150000, 'm');
  message[149999] = '\n';
  ScriptedServer server;
  auto done = std::make_shared<testsupport::ScriptGate>();
  // The server reads exactly `message.size()` bytes and then holds the connection open until the
  // gate opens, so no close event mixes into the events being checked.
  server.ExpectBytes(message.size()).WaitGate(done);
  server.Start();
  RecordingClient client;
  client.onEvent = [&](RecordingClient& c, int e) {
    if (e != CE_CONNECTED) return;
    // Rewinding makes the message start at offset 0 of the send stream before `Send`.
    c.m_sendStream.Seek(0, CByteStream::seekBegin);
    c.Write(message);
    c.Send();
  };
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_SEND_DONE) > 0; }));
  PumpFor(30);  // nothing comes after it
  ASSERT_GE(client.events.size(), 4u) << client.Events();
  EXPECT_EQ(client.events.front().event, CE_CONNECTED);
  EXPECT_EQ(client.events.back().event, CE_SEND_DONE);
  // Every event between `CE_CONNECTED` and `CE_SEND_DONE` must be a chunk report. 150000 bytes
  // need at least three chunks of at most 65536 bytes, for example 65536 + 65536 + 18928, and
  // their lengths must add up to the whole message.
  LPARAM total = 0;
  for (size_t i = 1; i + 1 < client.events.size(); ++i) {
    EXPECT_EQ(client.events[i].event, CE_CHUNK_SENT) << client.Events();
    EXPECT_GT(client.events[i].lParam, 0);
    EXPECT_LE(client.events[i].lParam, 65536);
    total += client.events[i].lParam;
  }
  EXPECT_EQ(total, static_cast<LPARAM>(message.size()));
  done->Open();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(server.Received(), message);
}

TEST_F(ClientTest, ASendWhileOneIsPendingIsQueuedNotOverwritten) {
  // The first `Send` is still pending when the stream is rewound and rewritten for the second. The
  // server must see "FIRST", all 100000 bytes and then "SECOND" in that order, and each send must
  // end with its own `CE_SEND_DONE`.
  std::string big(100000, 'x');
  ScriptedServer server;
  server.Expect("FIRST").ExpectBytes(big.size()).Expect("SECOND");
  server.Start();
  RecordingClient client;
  client.onEvent = [&](RecordingClient& c, int e) {
    if (e != CE_CONNECTED) return;
    c.m_sendStream.Seek(0, CByteStream::seekBegin);
    c.Write("FIRST\r\n" + big);
    c.Send();
    c.m_sendStream.Seek(0, CByteStream::seekBegin);
    c.Write("SECOND\r\n");
    c.Send();
  };
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_SEND_DONE) == 2; }));
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(server.Received(), "FIRST\r\n" + big + "SECOND\r\n");
}

TEST_F(ClientTest, ARefusedPortShowsTheWinsockErrorText) {
  int port;
  {
    // Leaving this scope closes the server, so its port has no listener and the connection is
    // refused. The refusal is reported asynchronously as a single `CONNECT_FAILED`, one message
    // and `m_nLastError`.
    ScriptedServer gone;
    port = gone.Port();
  }
  RecordingClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_CONNECT_FAILED) > 0; }));
  PumpFor(30);  // nothing comes after it
  EXPECT_EQ(client.Events(), "CONNECT_FAILED");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "WinSock error 10061: Connection refused.");
  EXPECT_EQ(client.m_nLastError, 10061);
}

TEST_F(ClientTest, WithReportsOffOrWhileExitingFailuresShowNothing) {
  int port;
  {
    ScriptedServer gone;
    port = gone.Port();
  }
  // The first pass has reports off and is not exiting; the second has reports on but is exiting.
  // Neither pass may show a message.
  for (bool exiting : {false, true}) {
    CNetAppHooks hooks;
    hooks.isExiting = [exiting] { return exiting ? TRUE : FALSE; };
    SetNetAppHooks(hooks);
    RecordingClient client;
    client.m_bReportErrors = exiting;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_CONNECT_FAILED) > 0; }));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ClientTest, ALookupOfAListedHostIsRetriedSixTimes) {
  struct Case {
    const char* host;
    bool listed;
    int failuresBeforeSuccess;
    int expectLookups;
    bool connects;
  } cases[] = {
      {"auth.example", true, 100, 7, false},
      {"mail.example", false, 100, 1, false},
      {"auth.example", true, 3, 4, true},
  };
  for (const Case& c : cases) {
    script->Clear();
    ScriptedServer server;
    server.SendLine("+OK");
    if (c.connects) server.Start();
    int lookups = 0;
    // The resolver fails with `WSAHOST_NOT_FOUND` for the first `failuresBeforeSuccess` calls and
    // then returns loopback in network byte order.
    WsSetTestResolver([&](const char*, std::vector<DWORD>& addrs) {
      if (++lookups <= c.failuresBeforeSuccess) return WSAHOST_NOT_FOUND;
      addrs.push_back(g_pNetApi->htonl(INADDR_LOOPBACK));
      return 0;
    });
    g_pNetApi->m_hostRetryList.RemoveAll();
    if (c.listed) g_pNetApi->m_hostRetryList.Add(CString(c.host));
    RecordingClient client;
    ASSERT_TRUE(client.Connect(c.host, server.Port()));
    int done = c.connects ? CE_RECEIVED : CE_CONNECT_FAILED;
    ASSERT_TRUE(PumpUntil([&] { return client.Count(done) > 0; })) << c.host;
    PumpFor(30);  // no further lookup comes
    EXPECT_EQ(lookups, c.expectLookups) << c.host;
    if (c.connects) {
      EXPECT_TRUE(Messages().empty());
      EXPECT_EQ(client.m_nLookupRetries, 3);
    } else {
      EXPECT_EQ(client.Events(), "CONNECT_FAILED") << c.host;
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0], "WinSock error 11001: Cannot find " + std::string(c.host) +
                                   ". The address may be incorrect.");
    }
  }
}

TEST_F(ClientTest, ADottedAddressNeedsNoLookupAndAnEmptyHostIsRefused) {
  int lookups = 0;
  // Any lookup is counted and fails, so the count staying at 0 shows that a dotted address reaches
  // the server without the resolver.
  WsSetTestResolver([&](const char*, std::vector<DWORD>&) { return ++lookups, WSAHOST_NOT_FOUND; });
  ScriptedServer server;
  server.SendLine("hello");
  server.Start();
  RecordingClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_RECEIVED) > 0; }));
  EXPECT_EQ(lookups, 0);

  RecordingClient empty;
  // An empty host is refused before anything is created: `Connect` returns FALSE, no window or
  // socket exists, and one message is shown at once.
  EXPECT_FALSE(empty.Connect("", 110));
  EXPECT_EQ(empty.m_hWnd, nullptr);
  EXPECT_EQ(empty.m_socket, INVALID_SOCKET);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Please enter a host name.  Connection failed.");
}

TEST_F(ClientTest, WhileTheLoginDialogIsOpenOnlyTheAuthHostConnects) {
  CNetAppHooks hooks;
  // With the login dialog open and no dialer, only a host equal to `g_AuthHost` may connect.
  // "localhost" is refused without any message.
  hooks.isLoginDialogOpen = [] { return TRUE; };
  hooks.haveDialer = [] { return FALSE; };
  SetNetAppHooks(hooks);
  g_AuthHost = "127.0.0.1";
  ScriptedServer server;
  server.SendLine("+OK");
  server.Start();
  RecordingClient other;
  EXPECT_FALSE(other.Connect("localhost", server.Port()));
  RecordingClient login;
  EXPECT_TRUE(login.Connect("127.0.0.1", server.Port()));
  EXPECT_TRUE(PumpUntil([&] { return login.Count(CE_RECEIVED) > 0; }));
  EXPECT_TRUE(Messages().empty());
  // `g_AuthHost` is a global, so it is cleared to keep later tests unaffected.
  g_AuthHost.Empty();
}

TEST_F(ClientTest, APortMapLetsAWellKnownPortReachTheTestServer) {
  ScriptedServer server;
  server.SendLine("+OK POP3 ready");
  server.Start();
  // While the guard is in scope, a connection to port 110 is redirected to the server's real port.
  testsupport::PortMapGuard map(std::map<int, int>{{110, server.Port()}});
  RecordingClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", 110));
  ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_RECEIVED) > 0; }));
  EXPECT_EQ(client.Received(), "+OK POP3 ready\r\n");
}

TEST_F(ClientTest, AListenerServesOnePeerItWasToldToExpect) {
  struct Case {
    ULONG allowed;  // host order; 0 any
    bool accepted;
  } cases[] = {{0, true}, {INADDR_LOOPBACK, true}, {0x7f000002, false}};
  for (const Case& c : cases) {
    RecordingClient control;  // stands for the connection whose address is announced
    ScriptedServer controlServer;
    // The delay keeps the control connection open while the listener takes the control socket's
    // local address.
    controlServer.Delay(300);
    controlServer.Start();
    ASSERT_TRUE(control.Connect("127.0.0.1", controlServer.Port()));
    ASSERT_TRUE(PumpUntil([&] { return control.m_bConnected; }));

    RecordingClient data;
    data.SetLocalAddress(control.GetSocketAddress());
    // The allowed address is kept in host order in the table and given to `SetAcceptPeer` in
    // network order.
    if (c.allowed) data.SetAcceptPeer(g_pNetApi->htonl(c.allowed));
    ASSERT_TRUE(data.Open("1"));
    EXPECT_EQ(data.m_nLocalAddr[0], 127);
    EXPECT_EQ(data.m_nLocalAddr[3], 1);
    ASSERT_GT(data.m_nLocalPort, 0);
    int port = data.m_nLocalPort;
    ScriptedServer peer;
    peer.Do([port](ScriptedServer::Session& s) { return s.ConnectTo(port); });
    if (c.accepted) {
      peer.SendLine("226 data").Close();
    } else {
      peer.ExpectClose();
    }
    peer.Start();
    EXPECT_TRUE(PumpUntil([&] { return peer.Finished(); }));
    EXPECT_TRUE(peer.Finish()) << peer.Report();
    // A rejected peer should deliver nothing, so the wait is cut to 200 ms instead of 5000.
    PumpUntil([&] { return data.Count(CE_RECEIVED) > 0; }, c.accepted ? 5000 : 200);
    EXPECT_EQ(data.Count(CE_ACCEPTED), c.accepted ? 1 : 0) << c.allowed;
    EXPECT_EQ(data.Received(), c.accepted ? "226 data\r\n" : "") << c.allowed;
    EXPECT_TRUE(Messages().empty());
    if (c.accepted) {
      // One connection only: the listening socket is gone.
      EXPECT_EQ(WsOpenSocketCount(), 2);
    } else {
      EXPECT_FALSE(data.m_bConnected);
    }
  }
}

TEST_F(ClientTest, AClientDeletedInsideItsOwnHandlerGoesAfterwards) {
  ScriptedServer server;
  server.Send("first").Delay(20).Send("second").Close();
  server.Start();
  auto* client = new RecordingClient;
  int seen = 0;
  bool deleted = false;
  // The first `CE_RECEIVED` deletes the client inside its own handler. The "second" data and the
  // close that follow must not reach it, and no sockets may remain open.
  client->onEvent = [&](RecordingClient& c, int e) {
    ++seen;
    if (e != CE_RECEIVED) return;
    // The owner deletes the client from inside the client's own handler.
    delete &c;
    deleted = true;
  };
  ASSERT_TRUE(client->Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return deleted; }));
  int seenAtDelete = seen;
  PumpFor(100);  // nothing reaches the deleted client
  EXPECT_EQ(seen, seenAtDelete);
  EXPECT_EQ(WsOpenSocketCount(), 0);
  server.Finish();
}

TEST_F(ClientTest, EveryWinsockErrorHasItsText) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {10004, "User request was cancelled."},
      {10009, "Unexpected error, bad file number."},
      {10035, "Unexpected error: operation has stopped."},
      {10036, "Unexpected error: operation now in progress."},
      {10048, "Address already in use."},
      {10054, "Connection reset by the remote site."},
      {10071, "Too many levels of remote in path."},
      {10091, "Network sub-system is unusable"},
      {10093, "WinSock not initialized"},
      {10101, "Disconnect"},
      {11001, "Cannot find news.example. The address may be incorrect."},
      {11002, "Host is not currently accessible.  Please try again."},
      {11004, "Valid name, no data record of requested type."},
      {10072, "Unexpected error: undefined WinSock error."},
  };
  RecordingClient client;
  client.m_strHost = "news.example";
  for (const Case& c : cases) {
    script->Clear();
    client.ReportError(c.code);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "WinSock error " + std::to_string(c.code) + ": " + c.text);
  }
}

TEST_F(ClientTest, LoadingFailuresAreReported) {
  CNetApi api;
  // The wrong library names fail with load error 126 stated in each message, while the right RAS
  // library loads and fills in `RasDialA`.
  EXPECT_FALSE(api.LoadWinsock("ws2_32.dll"));
  EXPECT_FALSE(api.LoadRas("rasapi.dll"));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0],
            "Wendaro was unable to load ws2_32.dll (error code 126). The file may be missing or corrupt. "
            "This error "
            "can also occur if your computer has insufficient system resources. ");
  EXPECT_EQ(Messages()[1],
            "Failed to load library rasapi.dll failed! (126)\n  Please install Microsoft Dialer.");
  EXPECT_TRUE(api.LoadRas("rasapi32.dll"));
  EXPECT_NE(api.RasDialA, nullptr);
}

}  // namespace

namespace {

TEST_F(ClientTest, TrickledBytesArriveInOrderAndAResetEndsTheConnection) {
  ScriptedServer server;
  // The greeting arrives trickled in small pieces, then "partial", then an abortive close. The
  // bytes must arrive in order over more than one receive, and the connection must end with
  // exactly one event, either a close or a receive error.
  server.Trickle("+OK slow greeting\r\n", 3, 5).Send("partial").Delay(30).Abort();
  server.Start();
  RecordingClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(PumpUntil([&] { return client.Count(CE_CLOSED) + client.Count(CE_RECEIVE_ERROR) > 0; }));
  PumpFor(30);  // and only one end
  EXPECT_EQ(client.Received().substr(0, 19), "+OK slow greeting\r\n");
  EXPECT_GT(client.Count(CE_RECEIVED), 1);
  EXPECT_EQ(client.Count(CE_CLOSED) + client.Count(CE_RECEIVE_ERROR), 1) << client.Events();
  EXPECT_TRUE(server.Finish()) << server.Report();
}

}  // namespace

namespace {

TEST_F(ClientTest, AFixedPortListenerAcceptsOrReportsAPortInUse) {
  // `occupant` keeps its port taken, and `freePort` belonged to a server that has already closed.
  // Port 113 is mapped to each in turn.
  ScriptedServer occupant;  // holds a port the listener cannot take
  int freePort;
  {
    ScriptedServer gone;
    freePort = gone.Port();
  }
  struct Case {
    int mappedTo;
    bool works;
  } cases[] = {{freePort, true}, {occupant.Port(), false}};
  for (const Case& c : cases) {
    script->Clear();
    testsupport::PortMapGuard map(std::map<int, int>{{113, c.mappedTo}});
    RecordingClient ident;
    // On the free port, the listener accepts the peer and records `ACCEPTED` and then `RECEIVED`
    // for its one line. On the taken port, `CreateListener` returns FALSE, and `LISTEN_FAILED`
    // with the 10048 message follows through the message loop.
    BOOL created = ident.CreateListener("113");
    EXPECT_EQ(created != FALSE, c.works);
    if (c.works) {
      ScriptedServer peer;
      int port = c.mappedTo;
      peer.Do([port](ScriptedServer::Session& s) { return s.ConnectTo(port); }).SendLine("6193, 23");
      peer.Start();
      ASSERT_TRUE(PumpUntil([&] { return ident.Count(CE_RECEIVED) > 0; }));
      EXPECT_EQ(ident.Events(), "ACCEPTED RECEIVED");
      EXPECT_TRUE(peer.Finish()) << peer.Report();
    } else {
      ASSERT_TRUE(PumpUntil([&] { return !ident.events.empty(); }));
      EXPECT_EQ(ident.Events(), "LISTEN_FAILED");
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0], "WinSock error 10048: Address already in use.");
    }
  }
}

}  // namespace
