// wendaro-dde, a second process, against the library in this one.
#include <gtest/gtest.h>

#include "tests/platform/dde/DdeFixture.h"
#include "tests/platform/dde/DdeTool.h"
#include "tests/support/Pump.h"

using namespace ddetest;

namespace {

using Result = ToolResult;

// The tool inherits this process's environment, so it shares the runtime directory the base set.
// The `serve` child is stopped before the base ends its instances and restores that directory.
class DdeToolTest : public DdeTestBase {
 protected:
  void TearDown() override {
    m_serve.Stop();
    DdeTestBase::TearDown();
  }

  Result Run(const QStringList& args) { return RunDdeTool(args); }

  // Starts `serve name` with the script and waits until it serves.
  void Serve(const char* pszName, const std::string& script) {
    // The script is written into the test's runtime directory; the tool has 20 seconds to print
    // "ready Name".
    m_serve.Start(pszName, m_runtime.File("script"), script, 20000);
  }

  std::string NextLine() { return m_serve.NextLine(20000); }

  DdeToolServer m_serve;
};

// Turns a number into a handle, for callback answers that are flags, not data; Flag(true) is 1.
HDDEDATA Flag(uintptr_t n) { return reinterpret_cast<HDDEDATA>(n); }

// The tool plays a viewer: it takes the conversations its script names,
// answers a query, records a poke and holds a request it must not answer.
TEST_F(DdeToolTest, ServesFromAScriptAndRecords) {
  // Only the topics on connect lines are accepted. Answers are given as hex bytes or as text, or
  // not at all when silent. Pokes on WWW_ViewDocFile are acknowledged.
  Serve("Viewer",
        "# a viewer\n"
        "connect WWW_QueryViewer\n"
        "connect WWW_ViewDocFile\n"
        "request * Version hex \"00 00 01 00\"\n"
        "request * Hang silent\n"
        "request WWW_QueryViewer \"\\\"http://h/a.gif\\\",\\\"image/gif\\\"\" text \"/tmp/a file.gif\"\n"
        "poke * WWW_ViewDocFile ack\n");
  DWORD client = StartClient();
  // WWW_Exit has no connect line, so the tool refuses it.
  EXPECT_FALSE(DdeConnect(client, Hsz(client, "viewer"), Hsz(client, "WWW_Exit"), nullptr));

  HCONV query = DdeConnect(client, Hsz(client, "viewer"), Hsz(client, "WWW_QueryViewer"), nullptr);
  ASSERT_TRUE(query);
  UINT error = 0;
  // A text answer ends with a zero byte: 15 characters plus the zero make 16.
  EXPECT_EQ(RequestText(client, query, "\"http://h/a.gif\",\"image/gif\"", 5000, &error),
            std::string("/tmp/a file.gif\0", 16));
  EXPECT_EQ(RequestText(client, query, "Version", 5000, &error), std::string("\0\0\x01\0", 4));
  // An item with no request line gets no data, so the client sees DMLERR_NOTPROCESSED.
  EXPECT_EQ(RequestText(client, query, "Unknown", 5000, &error), "");
  EXPECT_EQ(error, UINT(DMLERR_NOTPROCESSED));
  // The silent item never answers, so the 200 ms wait runs out with DMLERR_DATAACKTIMEOUT.
  EXPECT_EQ(RequestText(client, query, "Hang", 200, &error), "");
  EXPECT_EQ(error, UINT(DMLERR_DATAACKTIMEOUT));
  DdeDisconnect(query);

  // The service name matches regardless of case.
  HCONV view = DdeConnect(client, Hsz(client, "VIEWER"), Hsz(client, "WWW_ViewDocFile"), nullptr);
  ASSERT_TRUE(view);
  // The 36 visible characters plus the closing zero make 37 bytes.
  std::string data("\"/tmp/f\",\"http://h/f\",\"image/gif\",42\0", 37);
  EXPECT_TRUE(DdeClientTransaction(reinterpret_cast<LPBYTE>(data.data()), DWORD(data.size()), view,
                                   Hsz(client, "WWW_ViewDocFile"), CF_TEXT, XTYP_POKE, 5000, nullptr));
  // The script has no answer for pokes on this item: not processed.
  EXPECT_FALSE(DdeClientTransaction(reinterpret_cast<LPBYTE>(data.data()), 1, view, Hsz(client, "Other"),
                                    CF_TEXT, XTYP_POKE, 5000, nullptr));
  EXPECT_EQ(DdeGetLastError(client), UINT(DMLERR_NOTPROCESSED));

  // The tool prints what it saw in order. A zero byte is written \0, and the one-byte poke of a
  // quote comes out as an escaped quote.
  const char* expected[] = {
      "connect WWW_QueryViewer",
      "request WWW_QueryViewer \"\\\"http://h/a.gif\\\",\\\"image/gif\\\"\"",
      "request WWW_QueryViewer Version",
      "request WWW_QueryViewer Unknown",
      "request WWW_QueryViewer Hang",
      "disconnect",
      "connect WWW_ViewDocFile",
      "poke WWW_ViewDocFile WWW_ViewDocFile \"\\\"/tmp/f\\\",\\\"http://h/f\\\",\\\"image/gif\\\",42\\0\"",
      "poke WWW_ViewDocFile Other \"\\\"\"",
  };
  // Each line may take 20 seconds. A missing line reads as "(nothing)" and fails the comparison.
  for (const char* line : expected) EXPECT_EQ(NextLine(), line);
}

TEST_F(DdeToolTest, SecondServeOfANameIsRefused) {
  Serve("Progress", "");
  // The name differs only in case from the served one and still conflicts; the tool exits with 1.
  Result r = Run({"serve", "PROGRESS"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("served by another program"), std::string::npos) << r.err;
}

// The tool as a client of a server in this process.
TEST_F(DdeToolTest, RequestsPokesAndConnectsAsAClient) {
  DWORD server = StartServer("NETSCAPE");
  std::vector<std::string> poked;
  m_serverAnswer = [&](const Call& c) -> HDDEDATA {
    switch (c.type) {
      case XTYP_CONNECT:
        // Only these two topics are accepted; Flag of a bool answers 1 or 0.
        return Flag(c.text1 == "WWW_Version" || c.text1 == "WWW_Exit");
      case XTYP_WILDCONNECT: {
        // The empty pair ends the list.
        HSZPAIR pairs[] = {{Hsz(server, "NETSCAPE"), Hsz(server, "WWW_Exit")}, {}};
        return DdeCreateDataHandle(server, reinterpret_cast<LPBYTE>(pairs), sizeof pairs, 0, nullptr, 0, 0);
      }
      case XTYP_REQUEST:
        if (c.text2 == "none") return nullptr;
        return Bytes(server, std::string("\0\0\x01\0", 4));
      case XTYP_POKE:
        poked.push_back(c.data);
        return Flag(DDE_FACK);
    }
    return nullptr;
  };
  // An empty err always matches, since find("") is 0. Usage errors exit with 2 and DDE failures
  // with 1.
  struct Case {
    QStringList args;
    int code;
    const char* out;
    const char* err;  // a part of the error text
  } cases[] = {
      {{"--hex", "request", "netscape", "WWW_Version", "0"}, 0, "00 00 01 00\n", ""},
      {{"request", "netscape", "WWW_Version", "none"}, 1, "", "DMLERR_NOTPROCESSED"},
      {{"poke", "netscape", "WWW_Exit", "WWW_Exit", "bye"}, 0, "", ""},
      {{"--hex", "poke", "netscape", "WWW_Exit", "WWW_Exit", "07000000"}, 0, "", ""},
      {{"connect", "", "WWW_Exit"}, 0, "NETSCAPE WWW_Exit\n", ""},
      {{"request", "netscape", "WWW_Other", "x"}, 1, "", "DMLERR_NO_CONV_ESTABLISHED"},
      {{"request", "nobody", "WWW_Version", "x"}, 1, "", "DMLERR_NO_CONV_ESTABLISHED"},
      {{"--hex", "poke", "netscape", "WWW_Exit", "WWW_Exit", "0g"}, 2, "", "not hexadecimal"},
      {{"request", "netscape"}, 2, "", "wrong number of arguments"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.args.join(' ').toStdString());
    Result r = Run(tc.args);
    EXPECT_EQ(r.code, tc.code) << r.err;
    EXPECT_EQ(r.out, tc.out);
    EXPECT_NE(r.err.find(tc.err), std::string::npos) << r.err;
  }
  // Only acknowledged pokes are recorded, in order. "bye" arrives with its trailing zero, and the
  // hex 07000000 as four raw bytes.
  EXPECT_EQ(poked, (std::vector<std::string>{std::string("bye\0", 4), std::string("\x07\0\0\0", 4)}));
}

}  // namespace
