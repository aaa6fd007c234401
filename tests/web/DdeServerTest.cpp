// The browser's DDE interface driven by wendaro-dde, a program of its own, as
// other programs drive it; and the browser as the client of a viewer and a
// progress program that wendaro-dde plays from a script.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "platform/core/MessageQueue.h"
#include "platform/dde/DdeTest.h"
#include "tests/platform/dde/DdeTool.h"
#include "tests/support/Pump.h"
#include "tests/web/WebWindowSupport.h"
#include "web/DdeServer.h"
#include "web/WebSettings.h"

namespace {

using webtest::WebWindow;
using webtest::WebWindowTest;

using Result = ddetest::ToolResult;

// Prints the id's four bytes lowest first, as the tool prints a DWORD answer in hex: 0x00000102
// gives "02 01 00 00".
std::string HexId(DWORD id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X", id & 0xFF, (id >> 8) & 0xFF, (id >> 16) & 0xFF,
                id >> 24);
  return buf;
}

// SetUp points XDG_RUNTIME_DIR at the test's temporary directory before Register, so whatever the
// server creates under that variable goes there.
class DdeServerTest : public WebWindowTest {
 protected:
  void SetUp() override {
    WebWindowTest::SetUp();
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_oldRuntime = old;
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    ASSERT_TRUE(g_DdeServer.Register());
  }
  // The served program stops before the server unregisters, the peer-uid hook is cleared, and
  // waiting messages are pumped before the old runtime directory comes back.
  void TearDown() override {
    m_serve.Stop();
    g_DdeServer.Unregister();
    DdeSetTestPeerUid(nullptr);
    AfxPumpWaitingMessages();
    // With no value before, the variable is removed rather than set to an empty string.
    if (m_oldRuntime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    WebWindowTest::TearDown();
  }

  // Runs the tool to its end while this program's loop serves it.
  Result Tool(const QStringList& args) {
    Result r = ddetest::RunDdeTool(args);
    // Trimming drops the tool's trailing newline, so answers compare as bare text.
    r.out = QString::fromStdString(r.out).trimmed().toStdString();
    return r;
  }
  Result Request(const char* pszTopic, const std::string& item, bool bHex = false) {
    QStringList args;
    if (bHex) args << "--hex";
    // The service is always NETSCAPE; with --hex the tool prints the answer's bytes instead of its
    // text.
    args << "request"
         << "NETSCAPE" << pszTopic << QString::fromStdString(item);
    return Tool(args);
  }
  std::string Hex(const char* pszTopic, const std::string& item) {
    Result r = Request(pszTopic, item, true);
    // On failure the result carries "error " and the tool's stderr, so a failed comparison shows
    // why.
    return r.code == 0 ? r.out : "error " + r.err;
  }

  // Starts `serve name` with the script and waits until it serves.
  void Serve(const char* pszName, const std::string& script) {
    // Waits up to 5000 ms for the played program to serve.
    m_serve.Start(pszName, m_runtime.File("script"), script, 5000);
  }
  std::string NextLine() { return m_serve.NextLine(5000); }
  // The served program's lines up to the one that begins with prefix.
  std::string LineStarting(const std::string& prefix) {
    // Reads at most 20 lines, stopping early at a "(nothing)" line; the lines skipped go into the
    // returned text so a failed match shows what came instead.
    std::string seen;
    for (int i = 0; i < 20; ++i) {
      std::string line = NextLine();
      if (line.rfind(prefix, 0) == 0) return line;
      seen += line + "; ";
      if (line == "(nothing)") break;
    }
    return "(not seen after: " + seen + ")";
  }

  testsupport::TempDir m_runtime;
  std::string m_oldRuntime;
  ddetest::DdeToolServer m_serve;
};

TEST_F(DdeServerTest, VersionAndTheListOfWindows) {
  EXPECT_EQ(Hex("WWW_Version", "x"), "00 00 01 00");
  Result none = Request("WWW_ListWindows", "x");
  // With no window the list request fails with DMLERR_NOTPROCESSED rather than answering only the
  // closing zero id.
  EXPECT_NE(none.code, 0);
  EXPECT_NE(none.err.find("DMLERR_NOTPROCESSED"), std::string::npos) << none.err;

  WebWindow a = Open();
  WebWindow b = Open();
  // Each window's id in the order opened, then four zero bytes to end the list.
  EXPECT_EQ(Hex("WWW_ListWindows", "x"), HexId(CDdeServer::WindowIdOf(a.view)) + " " +
                                             HexId(CDdeServer::WindowIdOf(b.view)) + " 00 00 00 00");
  // The connection is checked against the nineteen topics; a wild one
  // takes the first that fits.
  EXPECT_NE(Request("WWW_Nonsense", "x").code, 0);
  // An empty service and topic get NETSCAPE and WWW_System, the first topic that fits.
  EXPECT_EQ(Tool({"connect", "", ""}).out, "NETSCAPE WWW_System");
  EXPECT_EQ(Tool({"connect", "", "WWW_Version"}).out, "NETSCAPE WWW_Version");
  EXPECT_NE(Tool({"connect", "", "WWW_Nonsense"}).code, 0);
}

TEST_F(DdeServerTest, OpenUrlOpensReusesOrRefusesAndTellsWhatItShows) {
  const std::string page = LocalPage("dde.html", "<title>Driven</title>from afar");
  // Window 0 in the third field opens a new window; the answer is that window's id.
  Result opened = Request("WWW_OpenURL", page + ",,0,0,,,", true);
  ASSERT_EQ(opened.code, 0) << opened.err;
  ASSERT_EQ(Windows().size(), 1u);
  WebWindow w{nullptr, dynamic_cast<CWebView*>(Windows()[0])};
  const DWORD id = CDdeServer::WindowIdOf(w.view);
  EXPECT_EQ(opened.out, HexId(id));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(UrlOf(w.view->current), page);

  const std::string other = LocalPage("other.html", "<title>Other</title>second");
  // Quoted fields are taken too, and FFFFFFFF sends the one open window to the page without
  // opening another.
  EXPECT_EQ(Hex("WWW_OpenURL", "\"" + other + "\",\"\",FFFFFFFF,0"), HexId(id));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(UrlOf(w.view->current), other);
  EXPECT_EQ(Windows().size(), 1u);

  struct Refused {
    const char* why;
    std::string item;
  } refused[] = {{"no commas", other},
                 {"one comma", other + ","},
                 {"not a URL", "http:,,0"},
                 {"unknown window", other + ",,1234,0"}};
  // Each refusal answers the zero id and opens no window.
  for (const Refused& r : refused) EXPECT_EQ(Hex("WWW_OpenURL", r.item), "00 00 00 00") << r.why;
  EXPECT_EQ(Windows().size(), 1u);

  char idText[16];
  std::snprintf(idText, sizeof idText, "%X", id);
  // The id is given in hex text; FFFFFFFF answers for the window as well, while "0" fails.
  EXPECT_EQ(Request("WWW_GetWindowInfo", idText).out, "\"" + other + "\",\"Other\"");
  EXPECT_EQ(Request("WWW_GetWindowInfo", "FFFFFFFF").out, "\"" + other + "\",\"Other\"");
  EXPECT_NE(Request("WWW_GetWindowInfo", "0").code, 0);
  EXPECT_EQ(Hex("WWW_Activate", std::string(idText) + ",0"), HexId(id));
}

// The topics that answer from what they are given.
TEST_F(DdeServerTest, AnchorsProtocolsAndEchoes) {
  struct Case {
    const char* topic;
    const char* item;
    const char* hex;  // the answer's bytes, or null for "text"
    const char* text;
  } cases[] = {
      {"WWW_ParseAnchor", "http://h/dir/page.html,../other.html", nullptr, "\"http://h/other.html\""},
      {"WWW_ParseAnchor", "\"http://h:8080/a/b.html\",\"c.html#x\"", nullptr, "\"http://h:8080/a/c.html#x\""},
      {"WWW_ParseAnchor", "not a url,rel.html", nullptr, "\"rel.html\""},
      {"WWW_QueryURLFile", "00000001.htm", nullptr, ""},
      {"WWW_RegisterProtocol", "srv,gopher", "01 00", nullptr},
      {"WWW_RegisterProtocol", "other,\"gopher\"", "00 00", nullptr},
      {"WWW_UnRegisterProtocol", "other,gopher", "00 00", nullptr},
      {"WWW_UnRegisterProtocol", "srv,gopher", "01 00", nullptr},
      {"WWW_RegisterURLEcho", "srv", "01 00", nullptr},
      {"WWW_UnRegisterURLEcho", "srv", "01 00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.topic) + " " + c.item);
    if (c.hex) {
      EXPECT_EQ(Hex(c.topic, c.item), c.hex);
    } else {
      Result r = Request(c.topic, c.item);
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.out, c.text);
    }
  }
  // Pokes of the echo topics are acknowledged.
  EXPECT_EQ(Tool({"poke", "NETSCAPE", "WWW_RegisterURLEcho", "srv", "x"}).code, 0);
  // A poke to a topic that takes none is refused.
  EXPECT_NE(Tool({"poke", "NETSCAPE", "WWW_Version", "x", "x"}).code, 0);
}

TEST_F(DdeServerTest, ViewersRegisterOnceWithKnownFlags) {
  // The flags given as 8 are stored as 1.
  EXPECT_EQ(Hex("WWW_RegisterViewer", "Viewer,\"image/x-test\",8"), "01 00");
  CWebAssociation* pViewer = g_DdeServer.FindViewer("image/x-test");
  ASSERT_NE(pViewer, nullptr);
  EXPECT_EQ(pViewer->ddeFlags, 1);
  EXPECT_EQ(pViewer->ddeServer, "Viewer");
  EXPECT_EQ(Hex("WWW_RegisterViewer", "Other,image/x-test,2"), "00 00");
  // A second register by the owner reports success, yet the checks below show server and flags
  // unchanged; a different server or empty flags are refused.
  EXPECT_EQ(Hex("WWW_RegisterViewer", "Viewer,image/x-test,2"), "01 00");
  EXPECT_EQ(Hex("WWW_RegisterViewer", "Viewer,image/x-test,"), "00 00");
  EXPECT_EQ(g_DdeServer.FindViewer("image/x-test")->ddeServer, "Viewer");
  EXPECT_EQ(g_DdeServer.FindViewer("image/x-test")->ddeFlags, 1);
  EXPECT_EQ(Hex("WWW_UnRegisterViewer", "Other,image/x-test"), "00 00");
  EXPECT_EQ(Hex("WWW_UnRegisterViewer", "Viewer,image/x-test"), "01 00");
}

// wendaro-dde plays the viewer: where to save, then the file to show.
TEST_F(DdeServerTest, AViewerIsAskedWhereToSaveAndToldToShow) {
  Serve("Viewer",
        "connect WWW_QueryViewer\n"
        "connect WWW_ViewDocFile\n"
        "request WWW_QueryViewer * text \"\\\"/tmp/a file.gif\\\"\"\n"
        "poke WWW_ViewDocFile * ack\n");
  CString file;
  ASSERT_TRUE(WWW_QueryViewer("Viewer", "http://h/a.gif", "image/gif", file));
  // The quotes around the viewer's answer are removed.
  EXPECT_EQ(file, "/tmp/a file.gif");
  EXPECT_EQ(LineStarting("request"), "request WWW_QueryViewer \"\\\"http://h/a.gif\\\",\\\"image/gif\\\"\"");
  ASSERT_TRUE(WWW_ViewDocFile("Viewer", "/tmp/a file.gif", "http://h/a.gif", "image/gif", 0x10010));
  // The flags 0x10010 travel in decimal as 65552, and the poked data ends with a zero byte.
  EXPECT_EQ(LineStarting("poke"),
            "poke WWW_ViewDocFile WWW_ViewDocFile "
            "\"\\\"/tmp/a file.gif\\\",\\\"http://h/a.gif\\\",\\\"image/gif\\\",65552\\0\"");
  // A program that is not there: the browser goes on without it.
  EXPECT_FALSE(WWW_ViewDocFile("Nobody", "/tmp/f", "http://h/f", "image/gif", 1));
}

// A progress program named in OpenURL hears the load begin and end.
TEST_F(DdeServerTest, AProgressProgramHearsTheLoadBeginAndEnd) {
  m_site.Page("/p.html", "<title>P</title>progress");
  m_site.Start();
  Serve("Progress",
        "connect WWW_BeginProgress\n"
        "connect WWW_EndProgress\n"
        "request WWW_BeginProgress * hex \"07 00 00 00\"\n"
        "poke WWW_EndProgress * ack\n");
  // The last field names the program that hears the progress.
  Result r = Request("WWW_OpenURL", m_site.Url("/p.html") + ",,0,0,,,Progress", true);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Windows().size(), 1u);
  const DWORD id = CDdeServer::WindowIdOf(Windows()[0]);
  EXPECT_EQ(r.out, HexId(id));
  // The window id goes in decimal; the answer bytes "07 00 00 00" make 7 the transaction, which
  // EndProgress pokes back as the same four bytes.
  EXPECT_EQ(LineStarting("request"),
            "request WWW_BeginProgress \"" + std::to_string(id) + ",\\\"Loading...\\\"\"");
  EXPECT_EQ(LineStarting("poke"), "poke WWW_EndProgress WWW_EndProgress \"\\x07\\0\\0\\0\"");
  // Once ended, transaction 7 is no longer held.
  EXPECT_FALSE(g_DdeServer.HasProgress(7));
}

// A cancel reaches the window loading for the transaction, never one that
// has closed.
TEST_F(DdeServerTest, CancelProgressReachesOnlyALiveWindow) {
  // The page's server holds it back: the window loads until it is stopped.
  testsupport::WebReply held;
  held.bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Held</title>";
  held.gate = std::make_shared<testsupport::ScriptGate>();
  held.holdAfter = 0;
  m_site.Reply("/held.html", held);
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/held.html").c_str()));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_site.Count("/held.html") == 1; }));
  // The request reached the server, so the window is still loading when the cancel comes.
  ASSERT_TRUE(w.view->input || w.view->connection);
  // Transaction 9 is tied to the window directly, with no BeginProgress.
  g_DdeServer.SetProgressWindow(9, w.view);
  EXPECT_EQ(g_DdeServer.GetProgressWindow(9), w.view->m_hWnd);
  EXPECT_EQ(Tool({"poke", "NETSCAPE", "WWW_CancelProgress", "9", "x"}).code, 0);
  // The cancel is the window's Stop: the load ends.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !w.view->input && !w.view->connection; })) << "the load was not stopped";
  held.gate->Open();
  w.frame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Windows().empty(); }));
  EXPECT_FALSE(g_DdeServer.HasProgress(9));
  // After the window closed, 9 is forgotten, and a cancel for it is still acknowledged while
  // reaching no window.
  EXPECT_EQ(Tool({"poke", "NETSCAPE", "WWW_CancelProgress", "9", "x"}).code, 0);
}

TEST_F(DdeServerTest, ASilentPartnerTimesOutWhileWindowsStayAlive) {
  Serve("Silent", "connect WWW_QueryViewer\nrequest * * silent\n");
  bool bServed = false;
  // The 50 ms timer fires only if the event loop runs during the wait, so bServed shows windows
  // stay served while the call waits on the silent partner.
  QTimer::singleShot(50, [&] { bServed = true; });
  CString file = "unchanged";
  EXPECT_FALSE(WWW_QueryViewer("Silent", "http://h/a", "image/gif", file));
  EXPECT_TRUE(bServed);
  // A timed-out query leaves the caller's string as it was.
  EXPECT_EQ(file, "unchanged");
}

TEST_F(DdeServerTest, AnotherUsersProgramIsNotHeard) {
  // The server side sees its peer's uid one higher, so the request comes from another user and
  // OpenURL fails.
  DdeSetTestPeerUid([](bool bServer, DWORD uid) { return bServer ? uid + 1 : uid; });
  EXPECT_NE(Request("WWW_OpenURL", LocalPage("x.html", "x") + ",,0,0").code, 0);
  // Pumping for a while gives any queued open the chance to run before no window is confirmed.
  testsupport::PumpFor(10);  // no window opens within it
  EXPECT_TRUE(Windows().empty());
}

}  // namespace
