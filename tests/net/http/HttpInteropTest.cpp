// The HTTP client against a real server: Python's http.server on 127.0.0.1
// at a free port, serving files of a temporary directory.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "net/HttpDate.h"
#include "net/Url.h"
#include "tests/net/http/HttpTest.h"
#include "tests/net/http/PythonHttpServer.h"

using httptest::HttpTest;
using httptest::kPython;
using httptest::PythonHttpServer;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Fixture that adds a served directory to the shared HTTP set-up. Each test writes its files there
// first and only then starts the server over them.
class HttpInteropTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    site = dir.File("site");
    // The site is a subdirectory of the temporary directory. Scratch files made with dir.File,
    // such as the saved copy below, therefore stay out of what the server lists and serves.
    ASSERT_EQ(mkdir(site.c_str(), 0700), 0);
  }
  // Starts the server over the site directory; false (and the test skipped)
  // when Python is missing.
  bool Start() {
    server = std::make_unique<PythonHttpServer>(site);
    // A server that was spawned but never accepted a connection also gives false here, so the test
    // is skipped rather than failed.
    return server->Up();
  }

  std::string site;
  std::unique_ptr<PythonHttpServer> server;
};

// Used as a statement at the top of a test body, because GTEST_SKIP returns from the enclosing
// function. The streamed parts become the skip message.
#define START_OR_SKIP()                                                             \
  if (!Start())                                                                     \
  GTEST_SKIP() << "no HTTP server: " << kPython << " -m http.server did not start " \
               << "(install python3, see scripts/deps)"

TEST_F(HttpInteropTest, PageAndTenMegabyteFileArriveByteForByte) {
  std::string page = "<html><head><title>Interop</title></head><body>\r\n";
  // 2000 numbered lines of about 25 bytes make a page of roughly 50 KB, so the byte-for-byte check
  // covers a body well beyond a few bytes.
  for (int i = 0; i < 2000; ++i) page += "<p>Line " + std::to_string(i) + " of the page.</p>\n";
  page += "</body></html>\n";
  std::string big(10 * 1024 * 1024, '\0');
  uint32_t x = 99;
  for (char& ch : big) {
    // A linear congruential generator with the fixed seed 99 gives the same 10 MB on every run.
    // Only the top byte of each state is used, because the low bits of such a generator repeat
    // quickly.
    x = x * 1664525u + 1013904223u;
    ch = static_cast<char>(x >> 24);
  }
  ASSERT_TRUE(WriteFileBytes(site + "/page.html", page));
  ASSERT_TRUE(WriteFileBytes(site + "/big.bin", big));
  START_OR_SKIP();

  auto client = MakeClient("/page.html", server->Port());
  ASSERT_TRUE(Run(*client, server->Port()));
  // DATA appears once however many chunks came, as Reports folds a run of data messages into one
  // name.
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  EXPECT_EQ(client->status, 200);
  EXPECT_EQ(client->contentType, "text/html");
  EXPECT_TRUE(owner.body == page) << owner.body.size() << " bytes of " << page.size();
  client.reset();

  Fresh();
  std::string saved = dir.File("big.saved");
  client = MakeClient("/big.bin", server->Port());
  // With a save file the body goes to disk, which is why the expected reports below have no DATA.
  client->request.saveFile = saved.c_str();
  // 60 seconds instead of the default 20 leaves time for the 10 MB transfer.
  ASSERT_TRUE(Run(*client, server->Port(), 60000));
  EXPECT_EQ(owner.Reports(), "CONNECTED LOAD_DONE");
  EXPECT_EQ(client->received, static_cast<long long>(big.size()));
  EXPECT_TRUE(ReadFileBytes(saved) == big) << "the saved file differs";
  EXPECT_EQ(status.texts.back(), "/big.bin [100% done]");
}

TEST_F(HttpInteropTest, ListingNotModifiedAndMissingFile) {
  ASSERT_TRUE(WriteFileBytes(site + "/a.txt", "plain text\n"));
  START_OR_SKIP();

  // A directory listing comes as "text/html; charset=utf-8".
  auto client = MakeClient("/", server->Port());
  ASSERT_TRUE(Run(*client, server->Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE");
  EXPECT_EQ(client->contentType, "text/html");
  EXPECT_NE(owner.body.find("a.txt"), std::string::npos);
  client.reset();

  Fresh();
  client = MakeClient("/a.txt", server->Port());
  // The date is an hour after now, so the file on disk is older than it. The server answers 304,
  // which the client reports as a load from cache.
  client->ifModifiedSince = 1;
  FormatHttpDate(static_cast<time_t>(GetTimeNow()) + 3600, client->ifModifiedSinceDate);
  ASSERT_TRUE(Run(*client, server->Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED LOAD_FROM_CACHE");
  client.reset();

  Fresh();
  client = MakeClient("/missing.html", server->Port());
  ASSERT_TRUE(Run(*client, server->Port()));
  EXPECT_EQ(owner.Reports(), "CONNECTED DATA LOAD_DONE") << "the server's own error page is shown";
  EXPECT_EQ(client->status, 404);
}

}  // namespace
