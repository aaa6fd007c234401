// Two instances of the library in one process: a server and a client.
#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/core/MessageQueue.h"
#include "tests/platform/dde/DdeFixture.h"
#include "tests/support/Pump.h"

using namespace ddetest;

namespace {

using DdemlTest = DdeTestBase;

// Turns a number into a handle, for callback answers that are flags; Flag(true) is 1.
HDDEDATA Flag(uintptr_t n) { return reinterpret_cast<HDDEDATA>(n); }

// A hidden window that counts its messages and can ask for a quit.
class CCountingTarget : public CMessageTarget {
 public:
  // The handle is taken in the constructor and given back in the destructor, so it is valid for
  // the object's life.
  CCountingTarget() : m_hWnd(AfxAllocWindowHandle(this)) {}
  ~CCountingTarget() override { AfxFreeWindowHandle(m_hWnd); }
  LRESULT HandleWindowMessage(HWND, UINT message, WPARAM, LPARAM) override {
    ++m_handled;
    // Every message is counted; WM_CLOSE also posts a quit with code 3.
    if (message == WM_CLOSE) PostQuitMessage(3);
    return 0;
  }
  HWND m_hWnd;
  int m_handled = 0;
};

TEST_F(DdemlTest, StringHandlesIgnoreCase) {
  DWORD inst = StartClient();
  HSZ a = Hsz(inst, "NetScape");
  HSZ b = Hsz(inst, "NETSCAPE");
  EXPECT_EQ(a, b);
  EXPECT_EQ(DdeCmpStringHandles(a, b), 0);
  // The comparison ignores case, so "abc" against "ABD" gives -1. A null handle sorts before any
  // other.
  EXPECT_EQ(DdeCmpStringHandles(Hsz(inst, "abc"), Hsz(inst, "ABD")), -1);
  EXPECT_EQ(DdeCmpStringHandles(nullptr, a), -1);
  EXPECT_EQ(Text(inst, b), "NetScape");  // spelled as first made

  char small[5];
  // A null buffer gives the full length, 8. A 5-byte buffer takes 4 characters plus the zero and
  // returns 4.
  EXPECT_EQ(DdeQueryString(inst, a, nullptr, 0, CP_WINANSI), 8u);
  EXPECT_EQ(DdeQueryString(inst, a, small, sizeof small, CP_WINANSI), 4u);
  EXPECT_STREQ(small, "NetS");

  // Each create is undone by one free.
  EXPECT_TRUE(DdeFreeStringHandle(inst, a));
  EXPECT_EQ(Text(inst, b), "NetScape");
  // Two creates of one name count twice: after the first free b still reads, and after the second
  // the query gives 0 and another free fails.
  EXPECT_TRUE(DdeFreeStringHandle(inst, b));
  EXPECT_EQ(DdeQueryString(inst, a, nullptr, 0, CP_WINANSI), 0u);
  EXPECT_FALSE(DdeFreeStringHandle(inst, a));

  // An empty name gives no handle. Reading the error clears it, so the second read gives
  // DMLERR_NO_ERROR.
  EXPECT_EQ(Hsz(inst, ""), nullptr);
  EXPECT_EQ(DdeGetLastError(inst), UINT(DMLERR_INVALIDPARAMETER));
  EXPECT_EQ(DdeGetLastError(inst), UINT(DMLERR_NO_ERROR));
}

TEST_F(DdemlTest, DataHandlesCopyFromOffsets) {
  DWORD inst = StartClient();
  BYTE src[] = {1, 2, 3, 4, 5, 6};
  // Takes 4 bytes from offset 2 of src, {3,4,5,6}; the read below starts at offset 1 of the handle
  // and gets {4,5,6}.
  HDDEDATA h = DdeCreateDataHandle(inst, src, 4, 2, nullptr, CF_TEXT, 0);
  ASSERT_TRUE(h);
  EXPECT_EQ(DdeGetData(h, nullptr, 0, 0), 4u);
  BYTE out[8] = {};
  EXPECT_EQ(DdeGetData(h, out, 3, 1), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), std::string("\x04\x05\x06", 3));
  // Offset 5 lies past the handle's 4 bytes, so nothing is copied and the error is set.
  EXPECT_EQ(DdeGetData(h, out, 8, 5), 0u);
  EXPECT_EQ(DdeGetLastError(inst), UINT(DMLERR_INVALIDPARAMETER));
  EXPECT_TRUE(DdeFreeDataHandle(h));
  // A handle freed once cannot be freed again.
  EXPECT_FALSE(DdeFreeDataHandle(h));
}

// The server's answer to a request or a poke, and what the client gets.
struct TransactionCase {
  const char* name;
  UINT type;
  // 0 gives a null answer.
  uintptr_t answer;  // 1: data "reply"; else a flag
  bool ok;
  UINT error;
  DWORD flags;
};

TEST_F(DdemlTest, RequestsAndPokesAreAnsweredInTheirConversation) {
  DWORD server = StartServer("Viewer");
  DWORD client = StartClient();
  // Set before each transaction. The callback reads it only for requests and pokes, never during
  // the connect.
  const TransactionCase* current = nullptr;
  m_serverAnswer = [&](const Call& c) -> HDDEDATA {
    // The topic is compared without case, so only "Topic" in any spelling is accepted.
    if (c.type == XTYP_CONNECT) return Flag(strcasecmp(c.text1.c_str(), "TOPIC") == 0);
    if (c.type != XTYP_REQUEST && c.type != XTYP_POKE) return nullptr;
    if (current->answer == 1) return Bytes(server, std::string("reply\0", 6));
    return Flag(current->answer);
  };

  EXPECT_EQ(DdeConnect(client, Hsz(client, "viewer"), Hsz(client, "Other"), nullptr), nullptr);
  EXPECT_EQ(DdeGetLastError(client), UINT(DMLERR_NO_CONV_ESTABLISHED));
  HCONV conv = DdeConnect(client, Hsz(client, "VIEWER"), Hsz(client, "Topic"), nullptr);
  ASSERT_TRUE(conv);
  // The third call is the confirm that follows the accepted connect.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_serverCalls.size() == 3; }));
  EXPECT_EQ(m_serverCalls[2].type, UINT(XTYP_CONNECT_CONFIRM));
  // The connect named the server's own service handle, and the client was
  // not the server's instance.
  ASSERT_GE(m_serverCalls.size(), 2u);
  EXPECT_EQ(m_serverCalls[1].type, UINT(XTYP_CONNECT));
  EXPECT_EQ(m_serverCalls[1].hsz2, Hsz(server, "Viewer"));
  EXPECT_EQ(m_serverCalls[1].dwData2, 0u);
  m_serverCalls.clear();

  // The flags seen are DDE_FACK on success, 0 on not processed and DDE_FBUSY on busy. A request
  // answered with no data counts as not processed.
  const TransactionCase cases[] = {
      {"request answered", XTYP_REQUEST, 1, true, DMLERR_NO_ERROR, DDE_FACK},
      {"request without data", XTYP_REQUEST, 0, false, DMLERR_NOTPROCESSED, 0},
      {"poke acknowledged", XTYP_POKE, DDE_FACK, true, DMLERR_NO_ERROR, DDE_FACK},
      {"poke refused", XTYP_POKE, DDE_FNOTPROCESSED, false, DMLERR_NOTPROCESSED, 0},
      {"poke busy", XTYP_POKE, DDE_FBUSY, false, DMLERR_BUSY, DDE_FBUSY},
  };
  for (const TransactionCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    current = &tc;
    m_serverCalls.clear();
    BYTE poked[] = {'"', 'f', '"', 0};
    // Starts at 0xFFFF so a case the library leaves unwritten shows.
    DWORD flags = 0xFFFF;
    HDDEDATA h = DdeClientTransaction(tc.type == XTYP_POKE ? poked : nullptr, tc.type == XTYP_POKE ? 4 : 0,
                                      conv, Hsz(client, "Item"), CF_TEXT, tc.type, 5000, &flags);
    EXPECT_EQ(h != nullptr, tc.ok);
    EXPECT_EQ(DdeGetLastError(client), tc.error);
    EXPECT_EQ(flags, tc.flags);
    // Each transaction makes exactly one server callback.
    ASSERT_EQ(m_serverCalls.size(), 1u);
    EXPECT_EQ(m_serverCalls[0].type, tc.type);
    EXPECT_EQ(m_serverCalls[0].conv != conv, true);  // the server's own end
    EXPECT_EQ(m_serverCalls[0].fmt, UINT(CF_TEXT));
    // The topic reaches the server as the client spelled it, even though the connect check
    // compared it with "TOPIC".
    EXPECT_EQ(m_serverCalls[0].text1, "Topic");
    EXPECT_EQ(m_serverCalls[0].text2, "Item");
    if (tc.type == XTYP_POKE) {
      EXPECT_EQ(m_serverCalls[0].data, std::string("\"f\"\0", 4));
    }
    if (tc.type == XTYP_REQUEST && h) {
      char buf[16] = {};
      EXPECT_EQ(DdeGetData(h, reinterpret_cast<LPBYTE>(buf), sizeof buf, 0), 6u);
      EXPECT_STREQ(buf, "reply");
      DdeFreeDataHandle(h);
    }
  }

  // Ending the conversation tells the server once.
  m_serverCalls.clear();
  EXPECT_TRUE(DdeDisconnect(conv));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_serverCalls.empty(); }));
  // Only the server is told; the client that ended the conversation gets no callback, and later
  // transactions on the ended handle fail.
  EXPECT_EQ(Types(m_serverCalls), std::vector<UINT>{XTYP_DISCONNECT});
  EXPECT_TRUE(m_clientCalls.empty());
  EXPECT_FALSE(
      DdeClientTransaction(nullptr, 0, conv, Hsz(client, "Item"), CF_TEXT, XTYP_REQUEST, 100, nullptr));
}

TEST_F(DdemlTest, SecondServerOfANameIsRefused) {
  DWORD first = StartServer("Progress");
  DWORD second = 0;
  ASSERT_EQ(
      DdeInitialize(
          &second,
          [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) -> HDDEDATA { return nullptr; }, 0,
          0),
      UINT(DMLERR_NO_ERROR));
  HSZ name = Hsz(second, "PROGRESS");
  // Names clash across instances regardless of case, and the refusal sets DMLERR_DLL_USAGE.
  EXPECT_FALSE(DdeNameService(second, name, nullptr, DNS_REGISTER));
  EXPECT_EQ(DdeGetLastError(second), UINT(DMLERR_DLL_USAGE));
  // Registering again in the same instance is no conflict.
  EXPECT_TRUE(DdeNameService(first, Hsz(first, "progress"), nullptr, DNS_REGISTER));

  // Once the first lets the name go, the second may serve it.
  EXPECT_TRUE(DdeNameService(first, Hsz(first, "Progress"), nullptr, DNS_UNREGISTER));
  EXPECT_TRUE(DdeNameService(second, name, nullptr, DNS_REGISTER));
  // Ended here, since the fixture's TearDown ends only m_server and m_client.
  DdeUninitialize(second);

  // A client-only instance serves nothing.
  DWORD client = StartClient(APPCMD_CLIENTONLY);
  EXPECT_FALSE(DdeNameService(client, Hsz(client, "Mine"), nullptr, DNS_REGISTER));
  EXPECT_EQ(DdeGetLastError(client), UINT(DMLERR_DLL_USAGE));
}

TEST_F(DdemlTest, SilentPartnerTimesOutWhileWindowsAreServed) {
  DWORD server = StartServer("Slow");
  DWORD client = StartClient();
  bool hold = true;
  m_serverAnswer = [&](const Call& c) -> HDDEDATA {
    if (c.type == XTYP_CONNECT) return Flag(TRUE);
    if (c.type != XTYP_REQUEST) return nullptr;
    // CBR_BLOCK holds this transaction and stops the server's callbacks until they are enabled
    // again. The held transaction is then given once more, which is why "hold" appears twice
    // below.
    if (c.text2 == "hold" && hold) return CBR_BLOCK;
    // Each answer is the item's text plus a zero byte.
    return Bytes(server, c.text2 + '\0');
  };
  HCONV conv = DdeConnect(client, Hsz(client, "Slow"), Hsz(client, "T"), nullptr);
  ASSERT_TRUE(conv);

  CCountingTarget window;
  PostMessage(window.m_hWnd, WM_USER, 0, 0);
  UINT error = 0;
  EXPECT_EQ(RequestText(client, conv, "hold", 200, &error), "");
  EXPECT_EQ(error, UINT(DMLERR_DATAACKTIMEOUT));
  // The window's message was handled during the wait for the answer.
  EXPECT_EQ(window.m_handled, 1);  // served while the request waited

  // A quit request ends the wait and stays for the main loop.
  PostMessage(window.m_hWnd, WM_CLOSE, 0, 0);
  // The server is still blocked, so "second" gets no answer. The quit posted by WM_CLOSE ends the
  // wait long before 60 seconds.
  EXPECT_EQ(RequestText(client, conv, "second", 60000, &error), "");
  EXPECT_EQ(error, UINT(DMLERR_DATAACKTIMEOUT));
  EXPECT_TRUE(AfxIsQuitPending());
  MSG msg;
  // Takes the pending WM_QUIT off the queue.
  EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

  // Let go, the server answers the held request and then the second; both
  // answers come too late. The next request gets its own answer.
  hold = false;
  // The server takes the held "hold" again, now answered, then "second". The client has already
  // given up on both.
  EXPECT_TRUE(DdeEnableCallback(server, nullptr, EC_ENABLEALL));
  EXPECT_EQ(RequestText(client, conv, "third", 5000, &error), std::string("third\0", 6));
  std::vector<std::string> items;
  for (const Call& c : m_serverCalls)
    if (c.type == XTYP_REQUEST) items.push_back(c.text2);
  EXPECT_EQ(items, (std::vector<std::string>{"hold", "hold", "second", "third"}));
}

TEST_F(DdemlTest, ServerThatNeverAnswersTheConnectTimesOut) {
  // 100 ms, so the silent listener below fails the connect quickly.
  DdeSetTestConnectTimeout(100);
  DWORD client = StartClient();
  // Something that listens on the name's socket and says nothing.
  std::string dir = m_runtime.Path() + "/wendaro-" + std::to_string(getuid()) + "/dde";
  HSZ probe = Hsz(client, "x");
  // The failed connect creates the socket directory, so the listener below has somewhere to bind.
  EXPECT_FALSE(DdeConnect(client, probe, probe, nullptr));  // makes the directory
  QLocalServer mute;
  ASSERT_TRUE(mute.listen(QString::fromStdString(dir + "/mute.sock")));
  // The socket file is the service name in lower case: "Mute" looks for mute.sock.
  EXPECT_FALSE(DdeConnect(client, Hsz(client, "Mute"), Hsz(client, "T"), nullptr));
  EXPECT_EQ(DdeGetLastError(client), UINT(DMLERR_NO_CONV_ESTABLISHED));
  // The connection arrived, but nothing was said on it.
  EXPECT_TRUE(mute.hasPendingConnections());
}

TEST_F(DdemlTest, PeerOfAnotherUserIsRefused) {
  for (bool serverSide : {true, false}) {
    SCOPED_TRACE(serverSide ? "the server checks" : "the client checks");
    m_serverCalls.clear();
    // Confirms are skipped, so the server records only XTYP_CONNECT.
    DWORD server = StartServer("Guarded", CBF_SKIP_CONNECT_CONFIRMS);
    DWORD client = StartClient();
    m_serverAnswer = [](const Call&) { return Flag(TRUE); };
    // Makes the peer's uid look one higher on the side under test, so only that side sees a
    // stranger.
    DdeSetTestPeerUid(
        [serverSide](bool bServer, DWORD uid) { return bServer == serverSide ? uid + 1 : uid; });
    EXPECT_FALSE(DdeConnect(client, Hsz(client, "Guarded"), Hsz(client, "T"), nullptr));
    EXPECT_EQ(DdeGetLastError(client), UINT(DMLERR_NO_CONV_ESTABLISHED));
    // The server heard only the connect made after the refused one.
    DdeSetTestPeerUid(nullptr);
    EXPECT_TRUE(DdeConnect(client, Hsz(client, "Guarded"), Hsz(client, "T"), nullptr));
    // The refused connect made no server callback.
    EXPECT_EQ(Types(m_serverCalls), std::vector<UINT>{XTYP_CONNECT});
    DdeUninitialize(client);
    DdeUninitialize(server);
    // Ended here and zeroed, so the next pass starts fresh instances and TearDown ends nothing
    // twice.
    m_client = m_server = 0;
  }
}

TEST_F(DdemlTest, WildConnectTakesTheFirstFittingPair) {
  DWORD server = StartServer("Browser");
  DWORD client = StartClient();
  m_serverAnswer = [&](const Call& c) -> HDDEDATA {
    if (c.type != XTYP_WILDCONNECT) return nullptr;
    HSZ service = Hsz(server, "Browser");
    // The zero pair ends the list; the client takes the first pair that fits what it named.
    HSZPAIR pairs[] = {{service, Hsz(server, "WWW_Activate")}, {service, Hsz(server, "WWW_Version")}, {}};
    return DdeCreateDataHandle(server, reinterpret_cast<LPBYTE>(pairs), sizeof pairs, 0, nullptr, 0, 0);
  };
  struct Case {
    const char* service;
    const char* topic;
    const char* seenTopic;
    const char* seenService;
    const char* madeTopic;
  } cases[] = {
      {"browser", nullptr, "", "Browser", "WWW_Activate"},
      {nullptr, "www_version", "WWW_Version", "", "WWW_Version"},
      {nullptr, nullptr, "", "", "WWW_Activate"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.service ? tc.service : "*") + " " + (tc.topic ? tc.topic : "*"));
    m_serverCalls.clear();
    HCONV conv = DdeConnect(client, tc.service ? Hsz(client, tc.service) : nullptr,
                            tc.topic ? Hsz(client, tc.topic) : nullptr, nullptr);
    ASSERT_TRUE(conv);
    auto wild = std::find_if(m_serverCalls.begin(), m_serverCalls.end(),
                             [](const Call& c) { return c.type == XTYP_WILDCONNECT; });
    ASSERT_NE(wild, m_serverCalls.end());
    EXPECT_EQ(wild->text1, tc.seenTopic);
    EXPECT_EQ(wild->text2, tc.seenService);
    CONVINFO info{};
    info.cb = sizeof info;
    ASSERT_TRUE(DdeQueryConvInfo(conv, QID_SYNC, &info));
    EXPECT_EQ(Text(client, info.hszSvcPartner), "Browser");
    EXPECT_EQ(Text(client, info.hszTopic), tc.madeTopic);
    // The conversation is connected and seen from the client's end.
    EXPECT_EQ(info.wStatus, UINT(ST_CONNECTED | ST_CLIENT));
    DdeDisconnect(conv);
  }
  // A topic the server does not offer makes no conversation.
  EXPECT_FALSE(DdeConnect(client, nullptr, Hsz(client, "WWW_Exit"), nullptr));
}

TEST_F(DdemlTest, PartnerThatLeavesEndsTheWait) {
  StartServer("Leaving");
  DWORD client = StartClient();
  m_serverAnswer = [](const Call& c) -> HDDEDATA {
    // The server ends the conversation from inside the request, so the client's wait ends with
    // DMLERR_SERVER_DIED instead of running 5 seconds.
    if (c.type == XTYP_REQUEST) DdeDisconnect(c.conv);
    return Flag(c.type == XTYP_CONNECT);
  };
  HCONV conv = DdeConnect(client, Hsz(client, "Leaving"), Hsz(client, "T"), nullptr);
  ASSERT_TRUE(conv);
  UINT error = 0;
  RequestText(client, conv, "x", 5000, &error);
  EXPECT_EQ(error, UINT(DMLERR_SERVER_DIED));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_clientCalls.empty(); }));
  EXPECT_EQ(Types(m_clientCalls), std::vector<UINT>{XTYP_DISCONNECT});
  // The client is told with its own handle for the conversation.
  EXPECT_EQ(m_clientCalls[0].conv, conv);
}

TEST_F(DdemlTest, MalformedClientIsCutOff) {
  StartServer("Strict");
  DWORD client = StartClient();
  m_serverAnswer = [](const Call& c) { return Flag(c.type == XTYP_CONNECT); };
  // Built the same way as the socket directory in ServerThatNeverAnswersTheConnectTimesOut.
  std::string path = m_runtime.Path() + "/wendaro-" + std::to_string(getuid()) + "/dde/strict.sock";
  QLocalSocket raw;
  raw.connectToServer(QString::fromStdString(path));
  ASSERT_TRUE(raw.waitForConnected(1000));
  // The first five bytes match the wire test's "unknown kind, before its body" case, followed by
  // more bytes.
  raw.write("\x05\x00\x00\x00\x09garbage", 12);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
  // The server closed the socket without making any callback.
  EXPECT_TRUE(m_serverCalls.empty());
  // The server goes on serving others.
  EXPECT_TRUE(DdeConnect(client, Hsz(client, "Strict"), Hsz(client, "T"), nullptr));
}

}  // namespace
