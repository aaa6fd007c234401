// The server's own time for a reply's body, which the browser stores with
// its copy and sends back in If-Modified-Since: the Last-Modified, else the
// Date; for a 304 the Last-Modified only.

#include <gtest/gtest.h>

#include <string>

#include "net/HttpDate.h"
#include "tests/net/http/HttpTest.h"

using httptest::HttpTest;
using httptest::ReadRequest;
using testsupport::ScriptedServer;

namespace {

using HttpServerTimeTest = HttpTest;

TEST_F(HttpServerTimeTest, TheBodyIsDatedByTheServersClock) {
  const std::string kModified = "Last-Modified: Mon, 02 Feb 1998 10:05:09 GMT\r\n";
  const std::string kDate = "Date: Tue, 03 Feb 1998 00:00:00 GMT\r\n";
  const DWORD tModified = 886413909, tDate = 886464000;
  struct Case {
    const char* what;
    std::string head;
    DWORD expected;
  } const cases[] = {
      {"both", "HTTP/1.0 200 OK\r\n" + kDate + kModified, tModified},
      {"a Date only", "HTTP/1.0 200 OK\r\n" + kDate, tDate},
      {"neither", "HTTP/1.0 200 OK\r\n", 0},
      {"an unreadable Last-Modified", "HTTP/1.0 200 OK\r\nLast-Modified: yesterday\r\n" + kDate, tDate},
      {"a 304 with both", "HTTP/1.0 304 Not Modified\r\n" + kDate + kModified, tModified},
      {"a 304 with a Date only", "HTTP/1.0 304 Not Modified\r\n" + kDate, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ScriptedServer server;
    auto request = std::make_shared<std::string>();
    server.Do(ReadRequest(request)).Send(c.head + "Content-Type: text/html\r\n\r\nbody").Close();
    server.Start();
    auto client = MakeClient("/page.html", server.Port());
    // What an earlier reply left in the request is not this body's time.
    client->request.serverTime = 12345;
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(client->request.serverTime, c.expected);
  }
}

}  // namespace
