// The web window against a real web server on 127.0.0.1: Python's
// http.server with a small site and a 10 MB page.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/net/http/PythonHttpServer.h"
#include "tests/support/Pump.h"
#include "tests/web/WebWindowSupport.h"

namespace webtest {
namespace {

using WebViewInteropTest = WebWindowTest;

// About n bytes of paragraphs, a link now and then.
std::string BigPage(size_t n) {
  // BigPage appends one paragraph per pass until the page reaches n bytes, then adds the closing
  // paragraph, so the result is slightly longer than n. Every tenth paragraph (i = 0, 10, 20, …)
  // carries a link to index.html#p<i>.
  std::string page = "<html><head><title>Big</title></head><body>\n";
  for (int i = 0; page.size() < n; ++i) {
    page += "<p>Paragraph " + std::to_string(i) + " says a little about nothing in particular";
    if (i % 10 == 0) page += " <a href=\"index.html#p" + std::to_string(i) + "\">link</a>";
    page += ".\n";
  }
  return page + "<p>The end.</body></html>\n";
}

TEST_F(WebViewInteropTest, BrowsesASiteAndATenMegabytePage) {
  const std::string root = m_home.Path() + "/site";
  std::filesystem::create_directories(root);
  ASSERT_TRUE(testsupport::WriteFileBytes(
      root + "/index.html",
      "<html><head><title>Index</title></head><body>"
      "<a href=\"next.html\">next</a> <a href=\"big.html\">big</a></body></html>"));
  ASSERT_TRUE(
      testsupport::WriteFileBytes(root + "/next.html", "<title>Next</title><a href=\"index.html\">back</a>"));
  // 10 << 20 is 10,485,760 bytes; at about 67 bytes a paragraph, that is some 150,000 paragraphs.
  const std::string big = BigPage(10 << 20);
  ASSERT_TRUE(testsupport::WriteFileBytes(root + "/big.html", big));
  httptest::PythonHttpServer server(root);
  // Without a server there is nothing to browse, so the test is skipped rather than failed.
  if (!server.Up()) GTEST_SKIP() << "python3 -m http.server did not start";
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

  WebWindow w = Open();
  ASSERT_TRUE(Go(w, base + "/index.html"));
  EXPECT_EQ(w.view->title.str(), "Index");
  // The suffix starts with "/", so only a link whose address has "next.html" right after a slash
  // matches.
  Click(*w.view, LinkPoint(*w.view, "/next.html"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "Next");
  Click(*w.view, LinkPoint(*w.view, "/index.html"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "Index");

  Click(*w.view, LinkPoint(*w.view, "/big.html"));
  // The big page gets 120 seconds to load and lay out, against Settle's default of 10.
  ASSERT_TRUE(Settle(w, 120000));
  EXPECT_EQ(w.view->title.str(), "Big");
  EXPECT_TRUE(w.view->pageComplete);
  // One element per paragraph alone would pass this bound.
  EXPECT_GT(w.view->elements.GetSize(), 100000);
  const std::string text = Text(*w.view);
  EXPECT_NE(text.find("The end."), std::string::npos);
  w.view->OnVScroll(SB_BOTTOM, 0, nullptr);
  // SB_BOTTOM must leave the last screenful showing, so the top is at documentHeight -
  // clientHeight.
  EXPECT_EQ(w.view->scrollY, w.view->documentHeight - w.view->clientHeight);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace webtest
