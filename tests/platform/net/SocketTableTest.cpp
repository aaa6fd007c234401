/*
 * Exercises the wsock layer's WSAAsyncSelect notifications, its host lookups and its startup rules
 * against local ScriptedServer peers. Recorder is a hidden message target that logs socket notes
 * and lookup replies, and it can react to a note through onNote. Tests pump the message queue with
 * PumpUntil or PumpFor and then check the recorded event sequence. The SocketTable fixture calls
 * WSAStartup before each test, and WSACleanup plus a reset of the test resolver after it.
 * ConnectTo starts a connect that is registered with the recorder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/net/Winsock.h"
#include "platform/net/WinsockTest.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

namespace {

// Separate message numbers let the recorder tell socket events apart from lookup completions.
constexpr UINT kSocketMsg = WM_USER + 1;
constexpr UINT kLookupMsg = WM_USER + 2;

// For lookup replies, s holds the request handle and event holds the reply's buffer length.
struct Note {
  SOCKET s;
  int event;
  int error;
};

// A hidden window that records socket notifications and can react to them.
class Recorder : public CMessageTarget {
 public:
  Recorder() { m_hWnd = AfxAllocWindowHandle(this); }
  ~Recorder() override { AfxFreeWindowHandle(m_hWnd); }
  HWND Hwnd() const { return m_hWnd; }

  LRESULT HandleWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kSocketMsg) {
      notes.push_back({static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)});
      // onNote runs inside the message handler, so any recv, accept or send it makes happens
      // before the next message is dispatched.
      if (onNote) onNote(notes.back());
    } else if (message == kLookupMsg) {
      lookups.push_back({static_cast<SOCKET>(wParam), static_cast<int>(WSAGETASYNCBUFLEN(lParam)),
                         WSAGETASYNCERROR(lParam)});
    }
    return 0;
  }

  int Count(int event) const {
    int n = 0;
    for (const Note& note : notes) n += note.event == event;
    return n;
  }
  std::string Events() const {
    std::string out;
    for (const Note& n : notes) {
      // The table is indexed by event bit: FD_READ 1, FD_WRITE 2, FD_ACCEPT 8. CONNECT and CLOSE
      // have bits past the table and are named separately.
      static const char* names[] = {"", "READ", "WRITE", "", "", "", "", "", "ACCEPT"};
      const char* name = n.event == FD_CONNECT ? "CONNECT" : n.event == FD_CLOSE ? "CLOSE" : names[n.event];
      // Events are joined by spaces, with a nonzero error in parentheses, e.g. "CONNECT(10061)".
      out +=
          std::string(out.empty() ? "" : " ") + name + (n.error ? "(" + std::to_string(n.error) + ")" : "");
    }
    return out;
  }

  std::vector<Note> notes;
  std::vector<Note> lookups;
  std::function<void(const Note&)> onNote;

 private:
  HWND m_hWnd;
};

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = wsock::htons(static_cast<u_short>(port));
  a.sin_addr.S_un.S_addr = wsock::htonl(INADDR_LOOPBACK);
  return a;
}

class SocketTable : public testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(wsock::WSAStartup(0x0101, &data), 0);
  }
  void TearDown() override {
    wsock::WSACleanup();
    WsSetTestResolver(nullptr);
  }

  // A socket registered with the recorder and connecting to 127.0.0.1:port.
  SOCKET ConnectTo(int port, LONG events = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) {
    SOCKET s = wsock::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(wsock::WSAAsyncSelect(s, rec.Hwnd(), kSocketMsg, events), 0);
    sockaddr_in a = Loopback(port);
    // The connect cannot finish at once: it fails with WSAEWOULDBLOCK, and completion is reported
    // later as FD_CONNECT.
    EXPECT_EQ(wsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), SOCKET_ERROR);
    EXPECT_EQ(wsock::WSAGetLastError(), WSAEWOULDBLOCK);
    return s;
  }

  Recorder rec;
};

TEST_F(SocketTable, ReadIsRaisedAgainWhileDataRemainsThenOneClose) {
  ScriptedServer server;
  server.Send("hello").Close();
  server.Start();
  std::string got;
  // Reading only 2 bytes per FD_READ leaves data behind, so the layer must raise FD_READ again.
  // "hello" takes three reads of 2, 2 and 1 bytes.
  rec.onNote = [&](const Note& n) {
    if (n.event != FD_READ) return;
    char buf[2];
    int r = wsock::recv(n.s, buf, sizeof buf, 0);
    if (r > 0) got.append(buf, static_cast<size_t>(r));
  };
  SOCKET s = ConnectTo(server.Port());
  ASSERT_TRUE(PumpUntil([&] { return rec.Count(FD_CLOSE) > 0; }));
  PumpFor(50);  // no note would come after the close
  EXPECT_EQ(got, "hello");
  EXPECT_EQ(rec.Events(), "CONNECT WRITE READ READ READ CLOSE");
  char buf[4];
  // recv after the peer's close returns 0.
  EXPECT_EQ(wsock::recv(s, buf, sizeof buf, 0), 0);
  PumpFor(30);  // nor a second close
  EXPECT_EQ(rec.Count(FD_CLOSE), 1);
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(wsock::closesocket(s), 0);
}

TEST_F(SocketTable, ReadWithoutRecvIsNotRaisedAgain) {
  ScriptedServer server;
  server.Send("one").Delay(50).Send("two").Delay(50);
  server.Start();
  SOCKET s = ConnectTo(server.Port());
  // After the first FD_READ there is no recv, so data arriving later must not raise another note.
  ASSERT_TRUE(PumpUntil([&] { return rec.Count(FD_READ) > 0; }));
  PumpFor(150);  // "two" arrives within it, unannounced
  EXPECT_EQ(rec.Count(FD_READ), 1);
  char buf[16];
  EXPECT_GT(wsock::recv(s, buf, sizeof buf, 0), 0);
  wsock::closesocket(s);
  server.Finish();
}

TEST_F(SocketTable, RefusedConnectCarriesItsError) {
  int port;
  {
    // The server's port is released when the server leaves scope, so the connect is refused with
    // 10061, WSAECONNREFUSED.
    ScriptedServer gone;
    port = gone.Port();
  }
  SOCKET s = ConnectTo(port);
  ASSERT_TRUE(PumpUntil([&] { return !rec.notes.empty(); }));
  PumpFor(30);  // and nothing after it
  EXPECT_EQ(rec.Events(), "CONNECT(10061)");
  wsock::closesocket(s);
}

TEST_F(SocketTable, WriteComesOnlyAfterAWouldBlock) {
  ScriptedServer server;
  auto gate = std::make_shared<testsupport::ScriptGate>();
  // The server accepts, then reads nothing until the gate opens.
  server.Accept().WaitGate(gate).ExpectClose();
  server.Start();
  SOCKET s = ConnectTo(server.Port());
  ASSERT_TRUE(PumpUntil([&] { return rec.Count(FD_WRITE) == 1; }));
  std::string chunk(65536, 'x');
  long total = 0;
  int r;
  // Sends 64 KiB chunks until the buffers fill and send returns SOCKET_ERROR; the 1 GiB bound
  // stops a loop that never blocks.
  while ((r = wsock::send(s, chunk.data(), static_cast<int>(chunk.size()), 0)) > 0) {
    total += r;
    ASSERT_LT(total, 1L << 30);
  }
  EXPECT_EQ(wsock::WSAGetLastError(), WSAEWOULDBLOCK);
  PumpFor(50);  // no write note while the server reads nothing
  EXPECT_EQ(rec.Count(FD_WRITE), 1);
  gate->Open();  // the server starts reading
  // The second FD_WRITE must come once the server starts reading, after the send that failed with
  // WSAEWOULDBLOCK.
  ASSERT_TRUE(PumpUntil([&] { return rec.Count(FD_WRITE) == 2; }));
  wsock::closesocket(s);
  EXPECT_TRUE(server.Finish()) << server.Report();
  // Every byte that send accepted must reach the server.
  EXPECT_EQ(static_cast<long>(server.Received().size()), total);
}

TEST_F(SocketTable, AcceptedSocketInheritsTheRegistration) {
  SOCKET ls = wsock::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(0);
  // Port 0 lets the system choose, and getsockname reads the chosen port back into a.
  ASSERT_EQ(wsock::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  int len = sizeof a;
  ASSERT_EQ(wsock::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ASSERT_EQ(wsock::listen(ls, 1), 0);
  ASSERT_EQ(wsock::WSAAsyncSelect(ls, rec.Hwnd(), kSocketMsg, FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE), 0);
  int port = wsock::ntohs(a.sin_port);

  ScriptedServer peer;
  peer.Do([port](ScriptedServer::Session& s) { return s.ConnectTo(port); }).Expect("ping").SendLine("pong");
  peer.Start();
  SOCKET accepted = INVALID_SOCKET;
  rec.onNote = [&](const Note& n) {
    // accept runs inside the FD_ACCEPT handler. The WRITE and READ that follow must come from the
    // accepted socket, whose first FD_WRITE triggers the ping.
    if (n.event == FD_ACCEPT) {
      sockaddr_in from{};
      int fromLen = sizeof from;
      accepted = wsock::accept(n.s, reinterpret_cast<sockaddr*>(&from), &fromLen);
      EXPECT_EQ(wsock::ntohl(from.sin_addr.S_un.S_addr), INADDR_LOOPBACK);
    } else if (n.event == FD_WRITE && n.s == accepted) {
      wsock::send(accepted, "ping\r\n", 6, 0);
    }
  };
  ASSERT_TRUE(PumpUntil([&] { return rec.Count(FD_READ) > 0; }));
  EXPECT_EQ(rec.notes.front().s, ls);
  EXPECT_EQ(rec.notes.back().s, accepted);
  EXPECT_EQ(rec.Events(), "ACCEPT WRITE READ");
  char buf[16];
  EXPECT_EQ(wsock::recv(accepted, buf, sizeof buf, 0), 6);
  EXPECT_TRUE(peer.Finish()) << peer.Report();
  wsock::closesocket(accepted);
  wsock::closesocket(ls);
}

TEST_F(SocketTable, PortMapRedirectsConnects) {
  ScriptedServer server;
  server.SendLine("+OK");
  server.Start();
  // Connects to port 110 are redirected to the server's real port.
  testsupport::PortMapGuard map({{25, 1}, {110, server.Port()}});
  SOCKET s = ConnectTo(110);
  ASSERT_TRUE(PumpUntil([&] { return rec.Count(FD_READ) > 0; }));
  EXPECT_EQ(rec.notes.front().error, 0);
  wsock::closesocket(s);
  EXPECT_TRUE(server.Finish()) << server.Report();
}

TEST_F(SocketTable, AsyncLookupFillsAHostEntry) {
  char buf[MAXGETHOSTSTRUCT];
  HANDLE h = wsock::WSAAsyncGetHostByName(rec.Hwnd(), kLookupMsg, "localhost", buf, sizeof buf);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !rec.lookups.empty(); }));
  // The reply's wParam is the handle WSAAsyncGetHostByName returned, and the hostent has been
  // written into buf.
  EXPECT_EQ(rec.lookups[0].s, reinterpret_cast<SOCKET>(h));
  ASSERT_EQ(rec.lookups[0].error, 0);
  auto* entry = reinterpret_cast<hostent*>(buf);
  EXPECT_STREQ(entry->h_name, "localhost");
  EXPECT_EQ(entry->h_length, 4);
  ULONG addr;
  std::memcpy(&addr, entry->h_addr_list[0], 4);
  EXPECT_EQ(wsock::ntohl(addr), INADDR_LOOPBACK);
}

TEST_F(SocketTable, LookupErrorsAndCancelling) {
  int asked = 0;
  // The resolver fails every name and counts its calls. The cancelled request gets no reply, and
  // asked must be 1 once the first reply has come.
  WsSetTestResolver([&](const char*, std::vector<DWORD>&) {
    ++asked;
    return WSAHOST_NOT_FOUND;
  });
  char buf[MAXGETHOSTSTRUCT];
  ASSERT_NE(wsock::WSAAsyncGetHostByName(rec.Hwnd(), kLookupMsg, "nowhere.test", buf, sizeof buf), nullptr);
  HANDLE cancelled = wsock::WSAAsyncGetHostByName(rec.Hwnd(), kLookupMsg, "other.test", buf, sizeof buf);
  EXPECT_EQ(wsock::WSACancelAsyncRequest(cancelled), 0);
  ASSERT_TRUE(PumpUntil([&] { return !rec.lookups.empty(); }));
  PumpFor(30);  // the cancelled one is never answered
  ASSERT_EQ(rec.lookups.size(), 1u);
  EXPECT_EQ(rec.lookups[0].error, WSAHOST_NOT_FOUND);
  EXPECT_EQ(asked, 1);
  // gethostbyname fails through the same failing resolver and reports its error through
  // WSAGetLastError.
  EXPECT_EQ(wsock::gethostbyname("x.test"), nullptr);
  EXPECT_EQ(wsock::WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST_F(SocketTable, AddressesAndTheLibraryByName) {
  EXPECT_EQ(wsock::ntohl(wsock::inet_addr("10.0.0.1")), 0x0A000001u);
  EXPECT_EQ(wsock::inet_addr("mail.example"), INADDR_NONE);
  EXPECT_EQ(wsock::inet_addr(""), INADDR_NONE);
  DWORD err = 0;
  // ws2_32.dll fails with error 126, module not found. WSOCK32.DLL loads, but WSAConnect has no
  // entry in it.
  EXPECT_EQ(WinsockLoadLibrary("ws2_32.dll", &err), nullptr);
  EXPECT_EQ(err, 126u);
  HINSTANCE lib = WinsockLoadLibrary("WSOCK32.DLL", nullptr);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(WinsockGetProcAddress(lib, "closesocket"),
            reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&wsock::closesocket)));
  EXPECT_EQ(WinsockGetProcAddress(lib, "WSAConnect"), nullptr);
}

TEST(SocketTableStartup, CallsBeforeStartupFail) {
  // Before WSAStartup, socket fails with WSANOTINITIALISED. After startup, WSACleanup takes the
  // open-socket count from 1 to 0.
  EXPECT_EQ(wsock::socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(wsock::WSAGetLastError(), WSANOTINITIALISED);
  WSADATA data;
  ASSERT_EQ(wsock::WSAStartup(0x0101, &data), 0);
  SOCKET s = wsock::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(WsOpenSocketCount(), 1);
  wsock::WSACleanup();
  EXPECT_EQ(WsOpenSocketCount(), 0);
}

}  // namespace
