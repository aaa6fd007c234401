/*
 * Drives CHttpClient from start to finish against ScriptedServer, a local server that follows a
 * script of reads, sends, delays, resets and closes, and checks both the exact bytes of each
 * request and what the client reports. The HttpTest fixture's owner records the notification
 * messages the client sends, status records its status texts and progress, and MakeClient and Run
 * create a client and carry out one transfer; the global cookie store and the web hooks are shared
 * between the tests and the client. The tests cover request formatting and escaping, Host headers,
 * body framing by length, by close and by chunks, timeouts, cookies, redirects, authentication
 * challenges, content types, image receivers, deletion during a notification, and saving to a
 * file. Redirects and challenges end a client's transfer; following them means copying its request
 * into a new client and running that.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpDate.h"
#include "net/HttpResponse.h"
#include "net/MimeTypes.h"
#include "net/Url.h"
#include "net/WebRequest.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "tests/net/http/HttpTest.h"
#include "tests/support/QuietClock.h"

using httptest::HttpTest;
using httptest::ReadRequest;
using testsupport::Printable;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ReadFileBytes;
using testsupport::ScriptedServer;
using testsupport::WriteFileBytes;

namespace {

// The four Accept lines every request carries, in this order, right after the Host line.
const char kAccept[] =
    "Accept: image/gif\r\nAccept: image/jpeg\r\nAccept: image/x-xbitmap\r\nAccept: */*\r\n";

// A server that answers one request with reply and closes.
std::shared_ptr<std::string> Answer(ScriptedServer& server, const std::string& reply) {
  // Shared with the server's script, which fills it from its own thread after Answer has returned.
  auto request = std::make_shared<std::string>();
  // Steps on one server run in the order given, so calling Answer twice scripts two successive
  // connections of one request each.
  server.Do(ReadRequest(request)).Send(reply).Close();
  return request;
}

using HttpClientTest = HttpTest;

// Headers go out in a fixed order: Host, Accept, Cookie, Authorization, Referer, User-Agent,
// If-Modified-Since, then Content-Type and Content-Length when there is a body.
TEST_F(HttpClientTest, RequestGoesOutWithItsHeadersInOrder) {
  ScriptedServer server;
  auto request = Answer(server, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nok");
  server.Start();
  GetCookieStore().SetCookie("a", "1", COOKIE_SESSION, "127.0.0.1", "/", 0);
  GetCookieStore().SetCookie("b", "2", COOKIE_SESSION, "127.0.0.1", "/dir", 0);
  // A cookie under /other does not match /dir/page.html, so only b and a are sent, the deeper b
  // first.
  GetCookieStore().SetCookie("c", "3", COOKIE_SESSION, "127.0.0.1", "/other", 0);
  auto client = MakeClient("/dir/page.html?x=1", server.Port());
  client->request.method = "POST";
  client->request.postData = "a=1&b=2";
  client->request.postContentType = "application/x-www-form-urlencoded";
  client->request.credentials = "am9lOnB3";
  // The blank in the referer must reach the server as %20.
  client->request.referer = "http://127.0.0.1/start page.html";
  // Setting the flag turns the date below into an If-Modified-Since header; without it the date is
  // not sent.
  client->ifModifiedSince = 1;
  FormatHttpDate(886413909, client->ifModifiedSinceDate);
  ASSERT_TRUE(Run(*client, server.Port()));
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(Printable(*request),
            Printable(std::string("POST /dir/page.html?x=1 HTTP/1.0\r\n") +
                      "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n" + kAccept +
                      "Cookie: b=2; a=1\r\n"
                      "Authorization: Basic am9lOnB3\r\n"
                      "Referer: http://127.0.0.1/start%20page.html\r\n"
                      "User-Agent: Wendaro/4.0\r\n"
                      "If-Modified-Since: Mon, 02 Feb 1998 10:05:09 GMT\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 7\r\n\r\na=1&b=2"));
  // Each word names one message the owner received, in order; a transfer that ends well finishes
  // with LOAD_DONE.
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  EXPECT_EQ(owner.body, "ok");
  // The first status text names the host being connected to.
  EXPECT_EQ(status.texts.front(), "Connecting to 127.0.0.1...");
  EXPECT_NE(
      std::find(status.texts.begin(), status.texts.end(), "Connected to server.  Waiting for response..."),
      status.texts.end());
}

TEST_F(HttpClientTest, FormDataWithGetAndAnAddressWithBlanksSendNoBodyAndOneRequestLine) {
  ScriptedServer server;
  auto request = Answer(server, "HTTP/1.0 200 OK\r\n\r\n");
  server.Start();
  // The CR, LF and blank in the path go out as %0D, %0A and %20, so they cannot start a header
  // line of their own.
  auto client = MakeClient("/a b\r\nX: y", server.Port());
  // The CR and LF in the method do not reach the request line, which begins with plain GET; post
  // data given with GET is not sent, and neither Content-Type nor Content-Length appears.
  client->request.method = "GET\r\nEvil: 1";
  client->request.postData = "a=1";
  ASSERT_TRUE(Run(*client, server.Port()));
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(Printable(*request), Printable(std::string("GET /a%20b%0D%0AX:%20y HTTP/1.0\r\n") +
                                           "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n" +
                                           kAccept + "User-Agent: Wendaro/4.0\r\n\r\n"));
}

// The request line carries no quote or angle bracket, which RFC 3986 leaves
// out of a URI: they go as %XX, as blanks do; what the address already
// escapes, and the characters a query uses, go as written.
TEST_F(HttpClientTest, TheRequestLineEscapesQuotesAndAngleBrackets) {
  struct Case {
    const char* path;
    const char* line;
  };
  // Characters already written as %XX are sent as they are, %25 included, never escaped a second
  // time; ?, &, = and ; also pass through unchanged.
  const Case cases[] = {
      {"/e?q=a<b", "GET /e?q=a%3Cb HTTP/1.0"},
      {"/e?q=a>b&r=\"c\"", "GET /e?q=a%3Eb&r=%22c%22 HTTP/1.0"},
      {"/<p>/x.html", "GET /%3Cp%3E/x.html HTTP/1.0"},
      {"/a%20b%3C?x=1&copy=2;y=%25", "GET /a%20b%3C?x=1&copy=2;y=%25 HTTP/1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Every case shares the fixture's owner, so old messages are cleared before each one.
    owner.messages.clear();
    ScriptedServer server;
    auto request = Answer(server, "HTTP/1.0 200 OK\r\n\r\nok");
    server.Start();
    auto client = MakeClient(c.path, server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_TRUE(server.Finish()) << server.Report();
    EXPECT_EQ(request->substr(0, request->find("\r\n")), c.line);
  }
}

// Servers that hold several sites on one address tell them apart by Host:
// the name of the address asked for, with its port unless it is 80.
TEST_F(HttpClientTest, EveryRequestNamesItsServerInAHostHeader) {
  struct Case {
    const char* address;
    const char* host;
  };
  // The Host header names the address asked for, even though the client connects to the local
  // server's port; port 80 is left out even when written, any other port is kept, and the name
  // keeps its case.
  const Case cases[] = {
      {"http://www.example.org/index.html", "Host: www.example.org\r\n"},
      {"http://www.example.org:80/", "Host: www.example.org\r\n"},
      {"http://Example.ORG:8080/a?b", "Host: Example.ORG:8080\r\n"},
      {"http://10.1.2.3:81", "Host: 10.1.2.3:81\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Fresh();
    ScriptedServer server;
    auto request = Answer(server, "HTTP/1.0 200 OK\r\n\r\nok");
    server.Start();
    auto client = MakeClient(c.address, server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_TRUE(server.Finish()) << server.Report();
    // The Host line is the second line of the request, right after the request line.
    size_t line = request->find("\r\n") + 2;
    EXPECT_EQ(Printable(request->substr(line, request->find("\r\n", line) + 2 - line)), Printable(c.host));
  }
}

// Content-Length: 5 and ten bytes give five: to the view and to a saved
// file, and the client ends the transfer itself without waiting for the
// server to close.
TEST_F(HttpClientTest, ABodyEndsAtItsContentLength) {
  for (bool bSave : {false, true}) {
    SCOPED_TRACE(bSave ? "saved" : "shown");
    owner.messages.clear();
    owner.body.clear();
    std::string target = dir.File("five.txt");
    ScriptedServer server;
    auto request = std::make_shared<std::string>();
    server.Do(ReadRequest(request))
        .Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n0123456789")
        .ExpectClose();
    server.Start();
    auto client = MakeClient("/five.txt", server.Port());
    if (bSave) client->request.saveFile = target.c_str();
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_TRUE(server.Finish()) << server.Report();
    // A body that is saved to a file is not handed to the owner, so no DATA message comes.
    EXPECT_EQ(owner.Reports(), bSave ? "CONNECTED LOAD_DONE" : "CONNECTED DATA LOAD_DONE");
    EXPECT_EQ(bSave ? ReadFileBytes(target) : owner.body, "01234");
    // received counts only the bytes taken into the body, five here, not the ten that arrived.
    EXPECT_EQ(client->received, 5);
  }
}

// A server that takes the request and never answers, or stops in the middle
// of a body, fails the transfer after the reply timeout of the profile, with
// a status text naming it; the clock is a fake that jumps once the server
// has gone quiet.
TEST_F(HttpClientTest, ASilentServerTimesOutAfterTheProfilesTimeout) {
  CString oldProfile = g_ProfileFile;
  // The profile is pointed at a temporary file, so the timeout set below does not touch the real
  // profile.
  g_ProfileFile = dir.File("pavlune.ini").c_str();
  // ReplyTimeout is given in seconds; the expected status text quotes the same 5.
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "5", g_ProfileFile));
  // One case sends nothing after the request; the other sends a head and four of 9000 body bytes,
  // then goes quiet.
  for (const char* sent : {"", "HTTP/1.0 200 OK\r\nContent-Length: 9000\r\n\r\npart"}) {
    SCOPED_TRACE(sent);
    owner.messages.clear();
    status.texts.clear();
    testsupport::QuietClock clock(5000);
    ScriptedServer server;
    auto request = std::make_shared<std::string>();
    // The clock's step runs after the sends, so time jumps only once the server has stopped
    // sending.
    server.Do(ReadRequest(request)).Send(sent).Do(clock.QuietStep()).ExpectClose();
    server.Start();
    auto client = MakeClient("/slow", server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_TRUE(server.Finish()) << server.Report();
    // A timeout is reported as a failed connection, once, and never as a finished load.
    EXPECT_EQ(owner.Count(WM_WEB_CONNECT_FAILED), 1);
    EXPECT_EQ(owner.Count(WM_WEB_LOAD_DONE), 0);
    EXPECT_NE(std::find(status.texts.begin(), status.texts.end(),
                        "The web server 127.0.0.1 did not answer within 5 seconds."),
              status.texts.end());
  }
  // Puts back the profile file the other tests use.
  g_ProfileFile = oldProfile;
}

// A long body that keeps coming never times out, however long it takes in
// all: the clock moves 20 seconds with every piece the server sends, 600
// seconds over the transfer, against a timeout of 60.
TEST_F(HttpClientTest, ABodyThatKeepsComingNeverTimesOut) {
  auto pieces = std::make_shared<std::atomic<int>>(0);
  // Ticks in milliseconds: 1000 at the start and 20000 more for each piece, so 30 pieces come to
  // 600 seconds; a timer started with the transfer would pass 60 seconds by the fourth piece, so
  // passing shows that each piece restarts it.
  AfxSetTickCountSource([pieces] { return static_cast<DWORD>(1000 + 20000 * pieces->load()); });
  ScriptedServer server;
  // Each step of the script may run for up to 20 seconds, longer than the default allows, since
  // the sending step takes about 30 times 80 ms.
  server.SetStepTimeout(20000);
  auto request = std::make_shared<std::string>();
  // 30 pieces of 2048 bytes make exactly the 61440 the header announces, so the transfer ends by
  // length.
  server.Do(ReadRequest(request)).Send("HTTP/1.0 200 OK\r\nContent-Length: 61440\r\n\r\n");
  server.Do([pieces](ScriptedServer::Session& session) {
    for (int i = 0; i < 30; ++i) {
      // The pause gives the client time to read each piece before the clock moves on again.
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      ++*pieces;
      // A failed send ends the step with false, so the script reports it rather than going on
      // writing.
      if (!session.SendRaw(std::string(2048, 'k'))) return false;
    }
    return true;
  });
  server.ExpectClose();
  server.Start();
  auto client = MakeClient("/long", server.Port());
  ASSERT_TRUE(Run(*client, server.Port()));
  // Gives back the real tick count before the server is finished, so no later code sees the fake
  // one.
  AfxSetTickCountSource({});
  EXPECT_TRUE(server.Finish()) << server.Report();
  // Many DATA messages come before the end, so only the last report is checked.
  EXPECT_EQ(owner.Reports().substr(owner.Reports().size() - 9), "LOAD_DONE");
  EXPECT_EQ(owner.body.size(), 61440u);
}

TEST_F(HttpClientTest, ReplyWithoutStatusLineIsAllBodyAsHtml) {
  ScriptedServer server;
  // The reply does not begin with a status line, so all of it is body, including the later line
  // that looks like one.
  Answer(server, "<html><body>Just text\r\nHTTP/1.0 200 OK</body></html>\n");
  server.Start();
  auto client = MakeClient("/", server.Port());
  ASSERT_TRUE(Run(*client, server.Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  EXPECT_EQ(owner.body, "<html><body>Just text\r\nHTTP/1.0 200 OK</body></html>\n");
  // The headerless flag is set and the type falls back to text/html, since there is no
  // Content-Type to read.
  EXPECT_EQ(client->headerless, 1);
  EXPECT_EQ(client->contentType, "text/html");
  EXPECT_TRUE(server.Finish()) << server.Report();
}

TEST_F(HttpClientTest, CookieOfOneReplyGoesWithTheNextRequest) {
  ScriptedServer server;
  auto first = Answer(server,
                      "HTTP/1.0 200 OK\r\n"
                      "Set-Cookie: sid=abc; path=/\r\n"
                      "set-cookie: gone=1; expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n"
                      "Set-Cookie: later=2; path=/; expires=Fri, 31 Dec 2099 23:59:59 GMT\r\n"
                      "Set-Cookie: elsewhere=3; domain=.example.com\r\n"
                      "Content-Type: text/html\r\n\r\nhello");
  auto second = Answer(server, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nagain");
  server.Start();
  auto client = MakeClient("/login", server.Port());
  ASSERT_TRUE(Run(*client, server.Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  owner.messages.clear();
  auto next = MakeClient("/home", server.Port());
  ASSERT_TRUE(Run(*next, server.Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  EXPECT_TRUE(server.Finish()) << server.Report();
  // The first request goes out before any cookie is stored, so it carries none.
  EXPECT_EQ(first->find("Cookie:"), std::string::npos);
  // sid and later have the same path, so the newer, later, is sent first.
  EXPECT_NE(second->find("\r\nCookie: later=2; sid=abc\r\n"), std::string::npos) << Printable(*second);
  CObList* list = GetCookieStore().Lookup("127.0.0.1");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(GetCookieStore().GetCount(), 1) << "a domain the host is not in is refused";
}

TEST_F(HttpClientTest, PostAnsweredWithARedirectIsFetchedAgainWithGet) {
  ScriptedServer server;
  auto first =
      Answer(server, "HTTP/1.0 302 Found\r\nLocation:  /done?ok=1; x\r\nContent-Type: text/html\r\n\r\n");
  auto second = Answer(server, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\ndone");
  server.Start();
  auto client = MakeClient("/form/submit", server.Port());
  client->request.method = "POST";
  client->request.postData = "name=joe";
  client->request.postContentType = "application/x-www-form-urlencoded";
  ASSERT_TRUE(Run(*client, server.Port()));
  // A redirect ends this client's transfer; it reports REDIRECT and leaves the new address in its
  // request for the caller to follow.
  EXPECT_EQ(owner.Reports(), "CONNECTED REDIRECT");
  // After a redirect, POST is changed to GET, and the second request carries no body and no
  // Content-Type.
  EXPECT_EQ(client->request.method, "GET");
  EXPECT_EQ(client->request.url.GetText(),
            CString(("http://127.0.0.1:" + std::to_string(server.Port()) + "/done?ok=1").c_str()));
  // redirectCount grows by one on each redirect, which is what lets the limit test stop a loop.
  EXPECT_EQ(client->request.redirectCount, 1);
  owner.messages.clear();
  auto next = std::make_unique<CHttpClient>(&owner, &status);
  // Following a redirect is a fresh client running the updated request.
  next->request = client->request;
  ASSERT_TRUE(Run(*next, server.Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  EXPECT_TRUE(server.Finish()) << server.Report();
  // Checks that the first request was the POST, at offset 0, before the redirect turned it into a
  // GET.
  EXPECT_EQ(first->rfind("POST /form/submit HTTP/1.0\r\n", 0), 0u);
  EXPECT_EQ(Printable(*second),
            Printable(std::string("GET /done?ok=1 HTTP/1.0\r\nHost: 127.0.0.1:") +
                      std::to_string(server.Port()) + "\r\n" + kAccept + "User-Agent: Wendaro/4.0\r\n\r\n"));
}

TEST_F(HttpClientTest, NotModifiedSendsTheViewToItsCache) {
  ScriptedServer server;
  auto request = Answer(server, "HTTP/1.0 304 Not Modified\r\n\r\n");
  server.Start();
  auto client = MakeClient("/page.html", server.Port());
  client->ifModifiedSince = 1;
  client->ifModifiedSinceDate = "Mon, 02 Feb 1998 10:05:09 GMT";
  ASSERT_TRUE(Run(*client, server.Port()));
  // A 304 reply sends no DATA; the owner is told to show the copy it already holds.
  EXPECT_EQ(owner.Reports(), "CONNECTED LOAD_FROM_CACHE");
  EXPECT_NE(request->find("\r\nIf-Modified-Since: Mon, 02 Feb 1998 10:05:09 GMT\r\n"), std::string::npos);
  EXPECT_TRUE(server.Finish()) << server.Report();
}

TEST_F(HttpClientTest, ChallengeThenRetryWithCredentials) {
  ScriptedServer server;
  Answer(server,
         "HTTP/1.0 401 Unauthorized\r\nContent-Type: text/html\r\nWWW-Authenticate: Digest x=1\r\n"
         "WWW-Authenticate: Basic realm=\"Staff only\"\r\n\r\n<p>no</p>");
  auto second = Answer(server, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nwelcome");
  server.Start();
  auto client = MakeClient("/private/", server.Port());
  ASSERT_TRUE(Run(*client, server.Port()));
  // A 401 with a Basic challenge ends the transfer with AUTH_REQUIRED and leaves the realm both on
  // the client and on its request.
  EXPECT_EQ(owner.Reports(), "CONNECTED AUTH_REQUIRED");
  EXPECT_EQ(client->realm, "Staff only");
  EXPECT_EQ(client->request.realm, "Staff only");
  CString key;
  client->request.GetCredentialsKey(key);
  // The key that stored credentials are filed under is the scheme, host and port, then a blank,
  // then the realm.
  EXPECT_EQ(key, CString(("http://127.0.0.1:" + std::to_string(server.Port()) + " Staff only").c_str()));
  owner.messages.clear();
  owner.body.clear();
  auto retry = std::make_unique<CHttpClient>(&owner, &status);
  retry->request = client->request;
  // EncodeCredentials gives the token that goes out after "Basic " in the Authorization header.
  retry->request.credentials = EncodeCredentials("joe", "secret");
  ASSERT_TRUE(Run(*retry, server.Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  EXPECT_EQ(owner.body, "welcome");
  EXPECT_NE(second->find("\r\nAuthorization: Basic am9lOnNlY3JldA==\r\n"), std::string::npos)
      << Printable(*second);
  EXPECT_TRUE(server.Finish()) << server.Report();
}

// The realm is the value of Basic's realm parameter: a parameter added to
// the challenge, or another challenge beside it, does not change it.
TEST(HttpChallengeTest, TheRealmIsTheParameterValue) {
  struct Case {
    const char* value;
    bool basic;
    const char* realm;
  };
  // The scheme name matches in any case; the realm may be quoted or bare, come after other
  // parameters, hold escaped quotes and commas, or sit in a Basic challenge that follows other
  // schemes with their parameters. "basic" as a parameter value is no Basic challenge, an
  // unterminated quote takes the rest of the value, and a bare Basic gives an empty realm.
  const Case cases[] = {
      {"Basic realm=\"peers\"", true, "peers"},
      {"Basic realm=\"peers\", charset=\"UTF-8\"", true, "peers"},
      {"basic charset=\"UTF-8\",realm=peers", true, "peers"},
      {"Basic realm=\"a \\\"quoted\\\" name, with comma\"", true, "a \"quoted\" name, with comma"},
      {"Digest realm=\"d\", nonce=\"n\", Basic realm=\"b\"", true, "b"},
      {"Basic realm=\"b\", Digest realm=\"d\"", true, "b"},
      {"Newauth realm=\"apps\", type=1, title=\"Login\", Basic realm=\"simple\"", true, "simple"},
      {"Basic", true, ""},
      {"Digest realm=\"d\"", false, ""},
      {"Bearer realm=basic", false, ""},
      {"Basic realm=\"unterminated", true, "unterminated"},
  };
  for (const Case& c : cases) {
    CString realm;
    // The return is compared as != FALSE because the function returns a BOOL, not a bool.
    EXPECT_EQ(ParseBasicChallenge(c.value, realm) != FALSE, c.basic) << c.value;
    if (c.basic) {
      EXPECT_EQ(realm.str(), c.realm) << c.value;
    }
  }
}

TEST_F(HttpClientTest, ReplyCutShortIsAFailureAndAnEmptyBodyIsDone) {
  const std::string half(500, 'h');
  struct Case {
    const char* what;
    std::string reply;
    const char* reports;
    size_t body;
  };
  // With a Content-Length, a close before that many bytes fails the transfer after the bytes that
  // did arrive were handed on; without one, a close ends the body and an empty body is a success;
  // a close inside the head, or before any byte, is always a failure; bytes past the length are
  // dropped.
  const Case cases[] = {
      {"body shorter than its length",
       "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\nContent-Type: text/plain\r\n\r\n" + half,
       "CONNECTED DATA CONNECT_FAILED", 500},
      {"closed inside the head", "HTTP/1.0 200 OK\r\nContent-Type: te", "CONNECTED CONNECT_FAILED", 0},
      {"closed after the status line", "HTTP/1.0 200 OK\r\n", "CONNECTED CONNECT_FAILED", 0},
      {"nothing at all", "", "CONNECTED CONNECT_FAILED", 0},
      {"closed right after the head", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n",
       "CONNECTED LOAD_DONE", 0},
      {"a length of 0", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", "CONNECTED LOAD_DONE", 0},
      {"more than its length", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + half,
       "CONNECTED DATA LOAD_DONE", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner.messages.clear();
    owner.body.clear();
    status.progress.clear();
    ScriptedServer server;
    Answer(server, c.reply);
    server.Start();
    auto client = MakeClient("/doc.txt", server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), c.reports);
    EXPECT_EQ(owner.body.size(), c.body);
    // The client is destroyed first, so its connection is closed before the server's script is
    // checked.
    client.reset();
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
}

// A body in chunks is decoded, whatever the pieces it arrives in; the last
// chunk ends it even while the server keeps the connection; framing that
// cannot be read, or a close before the last chunk, fails the transfer; the
// chunks read before the fault are handed on.
TEST_F(HttpClientTest, AChunkedBodyIsDecoded) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n";
  const std::string body = "<p>" + std::string(300, 'x') + "</p>";
  // The chunk sizes are hex: 5 plus 0x12a (298) gives 0x12f (303) bytes, the first 303 of the
  // 307-byte body; the extension ";name=value" after the second size is ignored.
  const std::string chunks =
      "5\r\n<p>xx\r\n"
      "12a;name=value\r\n" +
      body.substr(5, 0x12a) +
      "\r\n"
      "0\r\n\r\n";
  struct Case {
    const char* what;
    std::string reply;
    size_t piece;  // sent in pieces of this many bytes (0: at once)
    bool keepOpen;
    const char* reports;
    std::string body;
  };
  // Chunking overrides a Content-Length given with it; bare line feeds are accepted and a trailer
  // is read and dropped; a size that is not hex, data longer than its size, or eighteen hex digits
  // (more than 64 bits) is damaged framing; chunks read before any fault are handed on.
  const Case cases[] = {
      {"at once", chunked + "\r\n" + chunks, 0, false, "CONNECTED DATA LOAD_DONE", body.substr(0, 0x12f)},
      {"a byte at a time, the server keeping the connection", chunked + "\r\n" + chunks, 1, true,
       "CONNECTED DATA LOAD_DONE", body.substr(0, 0x12f)},
      {"with a length too, which the chunks overrule", chunked + "Content-Length: 3\r\n\r\n" + chunks, 7,
       false, "CONNECTED DATA LOAD_DONE", body.substr(0, 0x12f)},
      {"bare line feeds and a trailer", chunked + "\r\n3\nabc\n0\nExpires: 0\n\n", 0, false,
       "CONNECTED DATA LOAD_DONE", "abc"},
      {"closed before the last chunk", chunked + "\r\n3\r\nabc\r\n", 0, false,
       "CONNECTED DATA CONNECT_FAILED", "abc"},
      {"a size that is no number", chunked + "\r\nzz\r\nabc\r\n0\r\n\r\n", 0, false,
       "CONNECTED CONNECT_FAILED", ""},
      {"data longer than its size", chunked + "\r\n2\r\nabc\r\n0\r\n\r\n", 0, false,
       "CONNECTED DATA CONNECT_FAILED", "ab"},
      {"a good chunk, then one that is no number", chunked + "\r\n3\r\nabc\r\nzz\r\nabc\r\n0\r\n\r\n", 0,
       false, "CONNECTED DATA CONNECT_FAILED", "abc"},
      {"a size beyond any body", chunked + "\r\nffffffffffffffffff\r\nabc", 0, false,
       "CONNECTED CONNECT_FAILED", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner.messages.clear();
    owner.body.clear();
    status.texts.clear();
    ScriptedServer server;
    auto request = std::make_shared<std::string>();
    server.Do(ReadRequest(request));
    if (c.piece)
      server.Trickle(c.reply, c.piece, 0);
    else
      server.Send(c.reply);
    // With keepOpen the server waits for the client to close, so the client must end on the last
    // chunk without waiting for the server.
    if (c.keepOpen) server.ExpectClose();
    server.Close();
    server.Start();
    auto client = MakeClient("/doc.html", server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), c.reports);
    EXPECT_EQ(owner.body, c.body);
    if (std::string(c.reports).find("FAILED") != std::string::npos) {
      ASSERT_FALSE(status.texts.empty());
      // Framing faults must name the damage in the last status text, while an early close must say
      // the connection was closed before the end.
      const bool bDamaged = std::string(c.what).find("last chunk") == std::string::npos;
      EXPECT_NE(status.texts.back().find(bDamaged ? "damaged" : "closed before"), std::string::npos)
          << status.texts.back();
    }
    client.reset();
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
}

TEST_F(HttpClientTest, ResetByTheServerEndsTheReplyAndItsLengthJudgesIt) {
  struct Case {
    const char* head;
    const char* reports;
  };
  const Case cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9000\r\n\r\n",
       "CONNECTED DATA CONNECT_FAILED"},
      {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n", "CONNECTED DATA LOAD_DONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    owner.messages.clear();
    ScriptedServer server;
    auto request = std::make_shared<std::string>();
    // Delay gives the client time to read the 3000 bytes before the reset arrives.
    server.Do(ReadRequest(request)).Send(c.head + std::string(3000, 'r')).Delay(100).Abort();
    server.Start();
    auto client = MakeClient("/r.txt", server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    // A reset ends the reply like a close: against a length of 9000 the body is short and the
    // transfer fails; with no length the body ends there and the load succeeds.
    EXPECT_EQ(owner.Reports(), c.reports);
    client.reset();
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
}

TEST_F(HttpClientTest, TwentyMegabytesInSmallPiecesArriveWhole) {
  const size_t size = 20 * 1024 * 1024;
  std::string payload(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    // A linear congruential sequence; taking its top byte gives varied bytes, so a piece that is
    // lost, repeated or out of place makes the body differ.
    x = x * 1103515245u + 12345u;
    payload[i] = static_cast<char>(x >> 24);
  }
  ScriptedServer server;
  // Trickling 20 MB in 1000-byte pieces is one long step, so the step timeout is raised well above
  // the default.
  server.SetStepTimeout(60000);
  auto request = std::make_shared<std::string>();
  server.Do(ReadRequest(request))
      .Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(size) +
            "\r\n\r\n")
      .Trickle(payload, 1000, 0)
      .Close();
  server.Start();
  auto client = MakeClient("/big.txt", server.Port());
  // The third argument gives Run longer than its default to finish a transfer this size.
  ASSERT_TRUE(Run(*client, server.Port(), 120000));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  ASSERT_EQ(owner.body.size(), size);
  EXPECT_TRUE(owner.body == payload) << "the bytes differ";
  EXPECT_EQ(client->received, static_cast<long long>(size));
  ASSERT_GE(status.progress.size(), 2u);
  // Progress climbs without falling to 100 and is then reset to 0 once the load is done.
  EXPECT_EQ(status.progress[status.progress.size() - 2], 100);
  EXPECT_EQ(status.progress.back(), 0);
  EXPECT_TRUE(std::is_sorted(status.progress.begin(), status.progress.end() - 1));
  // The last status text is the path with the share done.
  EXPECT_EQ(status.texts.back(), "/big.txt [100% done]");
  EXPECT_TRUE(server.Finish(60000)) << server.Report();
}

TEST_F(HttpClientTest, TenRedirectsAreFollowedAndTheEleventhFails) {
  ScriptedServer server;
  Answer(server, "HTTP/1.0 301 Moved\r\nLocation: /b\r\n\r\n");
  Answer(server, "HTTP/1.0 302 Found\r\nLocation: /c\r\n\r\n");
  server.Start();
  auto client = MakeClient("/a", server.Port());
  // Starting one short of the limit, the next redirect reaches kMaxRedirects and is still
  // followed.
  client->request.redirectCount = kMaxRedirects - 1;
  ASSERT_TRUE(Run(*client, server.Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED REDIRECT");
  EXPECT_EQ(client->request.redirectCount, kMaxRedirects);
  owner.messages.clear();
  auto next = std::make_unique<CHttpClient>(&owner, &status);
  next->request = client->request;
  ASSERT_TRUE(Run(*next, server.Port()));
  // The client connects before it can refuse: it is the redirect reply that is rejected, with
  // ERROR instead of REDIRECT.
  EXPECT_EQ(owner.Reports(), "CONNECTED ERROR");
  EXPECT_EQ(status.texts.back(), "Too many redirections.");
  // The rejected Location is not taken into the request, which still holds the address that was
  // asked for.
  EXPECT_EQ(next->request.url.path.Str(), "/b") << "the address that was asked for stays";
  next.reset();
  EXPECT_TRUE(server.Finish()) << server.Report();
}

TEST_F(HttpClientTest, RedirectKeepsCredentialsOnlyOnTheSameServer) {
  struct Case {
    std::string location;
    const char* address;  // with PORT for the server's port
    bool keeps;
  };
  // Credentials survive only when the new address is still http, matched in any case, on the same
  // host and port; relative addresses are resolved against /dir/page.html and keep a fragment, and
  // an address that starts with // takes http and so leaves this server.
  const Case cases[] = {
      {"http://elsewhere.example/x", "http://elsewhere.example/x", false},
      {"http://127.0.0.1:1/x", "http://127.0.0.1:1/x", false},
      {"//elsewhere.example/y", "http://elsewhere.example/y", false},
      {"ftp://127.0.0.1:PORT/z", "ftp://127.0.0.1:PORT/z", false},
      {"HTTP://127.0.0.1:PORT/y", "HTTP://127.0.0.1:PORT/y", true},
      {"/abs#top", "http://127.0.0.1:PORT/abs#top", true},
      {"sub/x.html", "http://127.0.0.1:PORT/dir/sub/x.html", true},
      {"../up.html", "http://127.0.0.1:PORT/up.html", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    owner.messages.clear();
    ScriptedServer server;
    std::string port = std::to_string(server.Port());
    // The server's port is known only at run time, so PORT in a case is replaced before use.
    auto withPort = [&](std::string s) {
      size_t at = s.find("PORT");
      return at == std::string::npos ? s : s.replace(at, 4, port);
    };
    Answer(server, "HTTP/1.0 302 Found\r\nLocation: " + withPort(c.location) + "\r\n\r\n");
    server.Start();
    auto client = MakeClient("/dir/page.html", server.Port());
    client->request.credentials = "am9lOnB3";
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), "CONNECTED REDIRECT");
    CString text;
    client->request.GetUrlText(text);
    EXPECT_EQ(text.str(), withPort(c.address));
    EXPECT_EQ(client->request.credentials.IsEmpty(), !c.keeps);
    client.reset();
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
}

TEST_F(HttpClientTest, TypesTheViewDoesNotShowAreHandedOn) {
  struct Case {
    const char* type;
    const char* reports;
    const char* kept;  // the client's type afterwards
  };
  // Parameters after ';' and leading blanks are dropped and the type is lowercased; internal types
  // reach the view as DATA, while a type with no helper, or one the hooks say a separate viewer
  // shows, ends the transfer with UNKNOWN_TYPE and is kept on both client and request.
  const Case cases[] = {
      {"application/octet-stream", "CONNECTED UNKNOWN_TYPE", "application/octet-stream"},
      {"text/html; charset=utf-8", "CONNECTED DATA LOAD_DONE", "text/html"},
      {" TEXT/Plain", "CONNECTED DATA LOAD_DONE", "text/plain"},
      {"image/gif", "CONNECTED DATA LOAD_DONE", "image/gif"},
      {"audio/basic", "CONNECTED UNKNOWN_TYPE", "audio/basic"},
      {"application/x-viewed", "CONNECTED UNKNOWN_TYPE", "application/x-viewed"},
  };
  CWebHooks hooks;
  // Only application/x-viewed counts as shown by a viewer.
  hooks.isViewerType = [](const char* type) { return CString(type) == "application/x-viewed"; };
  hooks.lookupHelper = [](const char* type, CWebHelperInfo* info) {
    // The helper lookup finds an entry only for internal types and application/x-viewed; any other
    // type gets none.
    if (!IsInternalType(type) && CString(type) != "application/x-viewed") return FALSE;
    info->action = HELPER_VIEW_IN_BROWSER;
    return TRUE;
  };
  // The hooks are installed globally, so every client in the loop below sees them.
  SetWebHooks(hooks);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    owner.messages.clear();
    ScriptedServer server;
    Answer(server, std::string("HTTP/1.0 200 OK\r\nContent-Type:") + c.type + "\r\n\r\nbody");
    server.Start();
    auto client = MakeClient("/x", server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), c.reports);
    EXPECT_EQ(client->contentType, c.kept);
    EXPECT_EQ(client->request.contentType, c.kept);
    client.reset();
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
}

TEST_F(HttpClientTest, NoContentIsAnError) {
  ScriptedServer server;
  // A 204 reply has nothing to show and ends in ERROR rather than LOAD_DONE.
  Answer(server, "HTTP/1.0 204 No Content\r\n\r\n");
  server.Start();
  auto client = MakeClient("/x", server.Port());
  ASSERT_TRUE(Run(*client, server.Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED ERROR");
  EXPECT_TRUE(server.Finish()) << server.Report();
}

TEST_F(HttpClientTest, OverlongLinesAreCutAndAnEndlessHeadIsRefused) {
  {
    ScriptedServer server;
    Answer(server, "HTTP/1.0 200 " + std::string(5000, 'S') +
                       "\r\nSet-Cookie: big=" + std::string(3000, 'v') +
                       "\r\nSet-Cookie: small=1; path=/\r\nTitle: " + std::string(4000, 't') +
                       "\r\nContent-Type: text/html\r\n\r\nbody");
    server.Start();
    // A 3000-character path, long enough that the status text naming it must be cut.
    auto client = MakeClient("/" + std::string(3000, 'p'), server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
    // "Title: " is 7 bytes, so a header line cut at kHttpLineMax bytes leaves a title of
    // kHttpLineMax - 7 characters.
    EXPECT_EQ(client->title.GetLength(), kHttpLineMax - 7);
    for (const std::string& text : status.texts) EXPECT_LE(text.size(), static_cast<size_t>(kHttpLineMax));
    // The last status text is the path cut short, followed by the 4 bytes of body read.
    EXPECT_EQ(status.texts.back().substr(status.texts.back().size() - 16), "p (4 bytes read)");
    CString cookies;
    ASSERT_TRUE(GetCookieStore().GetCookieHeader("127.0.0.1", "/", cookies));
    // The 3000-byte cookie lies past the cut, so it is dropped whole while the short one after it
    // is stored.
    EXPECT_EQ(cookies, "small=1") << "a cut cookie is not stored";
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
  owner.messages.clear();
  {
    ScriptedServer server;
    auto request = std::make_shared<std::string>();
    std::string endless = "HTTP/1.0 200 OK\r\n";
    // 30000 lines of 22 bytes make a head of about 660000 bytes with no blank line, which the
    // client refuses and closes on its own, as ExpectClose requires.
    for (int i = 0; i < 30000; ++i) endless += "X-Filler: 0123456789\r\n";
    server.Do(ReadRequest(request)).Send(endless).ExpectClose();
    server.Start();
    auto client = MakeClient("/", server.Port());
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), "CONNECTED CONNECT_FAILED");
    client.reset();
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
}

// An image loader's end of a transfer.
class CRecordingReceiver : public CHttpImageReceiver {
 public:
  // Keeps every byte handed to it, so the test can compare the body the receiver got.
  void OnData(CHttpClient*, const char* p, int n) override { body.append(p, static_cast<size_t>(n)); }
  // The calls below append their name and code to calls, so a second call would show up in the
  // text.
  void OnDone(CHttpClient*, int code) override { calls += "done(" + std::to_string(code) + ")"; }
  void OnError(CHttpClient*, int code) override { calls += "error(" + std::to_string(code) + ")"; }
  void OnRedirect(CHttpClient*) override { calls += "redirect"; }
  void OnNotModified(CHttpClient*) override { calls += "not-modified"; }
  void OnAuthRequired(CHttpClient*) override { calls += "auth"; }
  std::string calls, body;
};

TEST_F(HttpClientTest, AnImageReceiverGetsCallsInsteadOfMessages) {
  struct Case {
    const char* reply;
    const char* calls;
    const char* body;
    const char* lastText;  // null: any
  };
  // A receiver gets a body whatever its content type; an HTTP error passes its status code, a 204
  // passes -2, and a body short of its length passes 9 after the bytes that came.
  const Case cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Type: application/x-odd\r\n\r\nGIF89a", "done(0)", "GIF89a", nullptr},
      {"HTTP/1.0 404 Not Found\r\n\r\nmissing", "error(404)", "", "Web address not found."},
      {"HTTP/1.0 418 Teapot\r\n\r\n", "error(418)", "", nullptr},
      {"HTTP/1.0 304 Not Modified\r\n\r\n", "not-modified", "", nullptr},
      {"HTTP/1.0 204 No Content\r\n\r\n", "error(-2)", "", nullptr},
      {"HTTP/1.0 302 Found\r\nLocation: /img2.gif\r\n\r\n", "redirect", "", nullptr},
      {"HTTP/1.0 401 No\r\nWWW-Authenticate: basic realm=x\r\n\r\n", "auth", "", nullptr},
      {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nGIF", "error(9)", "GIF", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    owner.messages.clear();
    status.texts.clear();
    ScriptedServer server;
    Answer(server, c.reply);
    server.Start();
    CRecordingReceiver receiver;
    auto client = MakeClient("/img.gif", server.Port());
    // With a receiver set, the outcome goes to its methods; the owner hears only that the client
    // connected.
    client->receiver = &receiver;
    // Connect is called directly, not through Run, because completion here is a receiver call,
    // which the pump below waits for.
    ASSERT_TRUE(client->Connect("127.0.0.1", server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return !receiver.calls.empty(); }, 20000));
    // Waits for the expected last status text too, since it may come after the receiver's call.
    PumpUntil([&] { return !c.lastText || (!status.texts.empty() && status.texts.back() == c.lastText); });
    // A short extra pump, so that any second call would be caught.
    PumpFor(30);  // no second call comes
    EXPECT_EQ(receiver.calls, c.calls);
    EXPECT_EQ(receiver.body, c.body);
    EXPECT_EQ(owner.Reports(), "CONNECTED");
    if (c.lastText) {
      EXPECT_EQ(status.texts.back(), c.lastText);
    }
    client.reset();
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
}

TEST_F(HttpClientTest, OwnerMayDeleteTheClientInsideANotification) {
  for (UINT when : {static_cast<UINT>(WM_WEB_DATA), static_cast<UINT>(WM_WEB_STATUS_TEXT)}) {
    SCOPED_TRACE(httptest::MessageName(when));
    owner.messages.clear();
    status.messages.clear();
    ScriptedServer server;
    auto request = std::make_shared<std::string>();
    server.Do(ReadRequest(request))
        .Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")
        .Trickle(std::string(100000, 'd'), 10000, 5)
        .Close();
    server.Start();
    std::unique_ptr<CHttpClient> client = MakeClient("/stream", server.Port());
    int seen = 0;
    auto drop = [&](UINT message, LPARAM) -> LRESULT {
      // The client is deleted on the first DATA message, or on the third status text, so a few
      // notifications arrive before the deletion.
      if (message == when && client && (message != WM_WEB_STATUS_TEXT || ++seen == 3)) client.reset();
      return 1;
    };
    owner.onMessage = drop;
    status.onMessage = drop;
    ASSERT_TRUE(client->Connect("127.0.0.1", server.Port()));
    // Pumps until the handler has deleted the client.
    ASSERT_TRUE(PumpUntil([&] { return !client; }, 20000));
    size_t after = owner.messages.size() + status.messages.size();
    PumpFor(200);
    // A deleted client sends nothing more, and a load it was in the middle of never reports
    // LOAD_DONE.
    EXPECT_EQ(owner.messages.size() + status.messages.size(), after) << "nothing after the deletion";
    EXPECT_EQ(owner.Count(WM_WEB_LOAD_DONE), 0);
    owner.onMessage = nullptr;
    status.onMessage = nullptr;
    server.Finish();
  }
}

TEST_F(HttpClientTest, SaveFileReplacesItsTargetOnlyWhenTheBodyIsWhole) {
  std::string target = dir.File("saved.bin");
  ASSERT_TRUE(WriteFileBytes(target, "old contents"));
  std::string body(70000, 'z');
  // The body begins with CR LF right after the blank line that ends the head, so two bytes lost
  // there would make the saved file differ.
  body[0] = '\r';
  body[1] = '\n';
  {
    ScriptedServer server;
    Answer(server,
           "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 80000\r\n\r\n" + body);
    server.Start();
    auto client = MakeClient("/file.zip", server.Port());
    client->request.saveFile = target.c_str();
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), "CONNECTED CONNECT_FAILED");
    EXPECT_EQ(ReadFileBytes(target), "old contents");
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
  owner.messages.clear();
  {
    ScriptedServer server;
    Answer(server,
           "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 70000\r\n\r\n" + body);
    server.Start();
    auto client = MakeClient("/file.zip", server.Port());
    client->request.saveFile = target.c_str();
    ASSERT_TRUE(Run(*client, server.Port()));
    // Saved bodies are not handed to the owner, so a good save reports no DATA.
    EXPECT_EQ(owner.Reports(), "CONNECTED LOAD_DONE");
    EXPECT_TRUE(ReadFileBytes(target) == body);
    EXPECT_TRUE(server.Finish()) << server.Report();
  }
  owner.messages.clear();
  {
    ScriptedServer server;
    Answer(server, "HTTP/1.0 200 OK\r\n\r\nx");
    server.Start();
    auto client = MakeClient("/file.zip", server.Port());
    // A directory that does not exist makes the save target impossible to open, and the transfer
    // ends in ERROR.
    client->request.saveFile = dir.File("no/such/dir/x.bin").c_str();
    ASSERT_TRUE(Run(*client, server.Port()));
    EXPECT_EQ(owner.Reports(), "CONNECTED ERROR");
    client.reset();
    server.Finish();
  }
}

TEST_F(HttpClientTest, RefusedConnectionIsReportedOnce) {
  int port;
  {
    ScriptedServer probe;
    // The probe is destroyed when the block ends, so the client is given the port of a server that
    // is gone.
    port = probe.Port();
  }
  auto client = MakeClient("/", port);
  ASSERT_TRUE(Run(*client, port));
  // There is no CONNECTED: the connection was never made, and the failure is the only report.
  EXPECT_EQ(owner.Reports(), "CONNECT_FAILED");
  EXPECT_EQ(status.texts.back(), "Cannot connect to server.");
  PumpFor(100);  // nor a second report
  EXPECT_EQ(owner.Count(WM_WEB_CONNECT_FAILED), 1);
}

}  // namespace
