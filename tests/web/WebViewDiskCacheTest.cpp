// The web window with the disk cache and the history: pages taken from the
// disk cache as the ModificationCheck setting says, a server's "not
// modified" (also Python's http.server's, over two runs of the program), a
// form's answer found again without its data on disk, and links drawn as
// visited from the history.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "html/HtmlElement.h"
#include "net/WebRequest.h"

#include "net/WholeFile.h"
#include "platform/core/Home.h"
#include "tests/net/http/PythonHttpServer.h"
#include "tests/support/Pump.h"
#include "tests/web/WebWindowSupport.h"
#include "web/WebSettings.h"

namespace webtest {
namespace {

class WebViewDiskCacheTest : public WebWindowTest {
 protected:
  CDiskCacheItem* Entry(const std::string& path) {
    return g_WebSettings.m_diskCache.Find(m_site.Url(path).c_str());
  }
  // The requests for the path that asked whether the page changed.
  int Checks(const std::string& path) {
    int n = 0;
    for (const std::string& request : m_site.Requests())
      if (request.rfind("GET " + path + " ", 0) == 0 &&
          request.find("\r\nIf-Modified-Since: ") != std::string::npos)
        ++n;
    return n;
  }
  // The program ends and starts again: the stores are written and read back
  // as the first web window opens; the settings come from the profile.
  void Restart() {
    g_WebSettings.Shutdown();
    g_WebSettings.Load();
    SetEngineSettings(&g_WebSettings);
  }
  void Close(const WebWindow& w) {
    w.frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Windows().empty(); }));
  }
  // The page's link to the address ending with suffix is drawn as visited.
  static bool Visited(const CWebView& view, const std::string& suffix) {
    for (CHtmlElement* pLink : view.links) {
      CAnchorRecord* pAnchor = pLink->GetAnchor();
      if (!pAnchor) continue;
      const std::string url = pAnchor->m_strUrl.str();
      if (url.size() >= suffix.size() && url.compare(url.size() - suffix.size(), suffix.size(), suffix) == 0)
        return pAnchor->m_bVisited != 0;
    }
    return false;
  }
};

TEST_F(WebViewDiskCacheTest, APageFetchedThisSessionComesBackFromTheDiskCache) {
  m_site.Page("/a.html", "<title>A</title>first");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  CDiskCacheItem* pEntry = Entry("/a.html");
  ASSERT_NE(pEntry, nullptr);
  EXPECT_EQ(pEntry->mimeType.str(), "text/html");
  EXPECT_EQ(pEntry->size, 21u);
  EXPECT_TRUE(AfxFileExists(pEntry->file));
  EXPECT_EQ(pEntry->sessionCount, 1);
  // The server's page changes; the refresh forgets the copy in memory and
  // takes the disk's without asking.
  m_site.Page("/a.html", "<title>A2</title>second");
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/a.html"), 1);
  EXPECT_EQ(w.view->title.str(), "A");
  EXPECT_EQ(Text(*w.view), "first");
  EXPECT_EQ(Entry("/a.html")->sessionCount, 2);
}

TEST_F(WebViewDiskCacheTest, CheckedEveryTimeAPageTheServerDidNotChangeIsShownFromTheDisk) {
  g_WebSettings.m_nModificationCheck = MODCHECK_ALWAYS;
  m_site.Page("/a.html", "<title>A</title>first");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  ASSERT_NE(Entry("/a.html"), nullptr);
  EXPECT_EQ(Checks("/a.html"), 0);
  m_site.Reply("/a.html", "HTTP/1.0 304 Not Modified\r\n\r\n");
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(Checks("/a.html"), 1);
  EXPECT_EQ(w.view->title.str(), "A");
  EXPECT_EQ(Text(*w.view), "first");
  EXPECT_EQ(w.view->connection, nullptr);
  EXPECT_TRUE(Messages().empty());
  // A changed page replaces the stored one.
  m_site.Page("/a.html", "<title>B</title>second");
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(Checks("/a.html"), 2);
  EXPECT_EQ(Text(*w.view), "second");
  CString stored;
  ASSERT_TRUE(ReadWholeFile(Entry("/a.html")->file, stored));
  EXPECT_EQ(stored.str(), "<title>B</title>second");
}

TEST_F(WebViewDiskCacheTest, APageOfAnEarlierSessionIsCheckedOnceThenTakenFromTheDisk) {
  m_site.Page("/a.html", "<title>A</title>first");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  // As a new session finds the entry: not taken yet.
  Entry("/a.html")->sessionCount = 0;
  m_site.Reply("/a.html", "HTTP/1.0 304 Not Modified\r\n\r\n");
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(Checks("/a.html"), 1);
  EXPECT_EQ(Text(*w.view), "first");
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/a.html"), 2) << "checked once this session";
  EXPECT_EQ(Text(*w.view), "first");
}

// Python's http.server answers a conditional request for a file not changed
// since with 304; its request log says what it was asked.
TEST_F(WebViewDiskCacheTest, TheHomePageOfAnEarlierRunIsCheckedOnceThenShownFromTheDisk) {
  const std::string root = m_home.Path() + "/site";
  std::filesystem::create_directories(root);
  ASSERT_TRUE(testsupport::WriteFileBytes(root + "/index.html", "<title>Home</title>welcome"));
  const std::string log = m_home.File("server.log");
  httptest::PythonHttpServer server(root, log);
  if (!server.Up()) GTEST_SKIP() << "python3 -m http.server did not start";
  auto answered = [&log](const std::string& status) {
    int n = 0;
    for (const std::string& line : testsupport::SplitLines(testsupport::ReadFileBytes(log)))
      if (line.find("\"GET /index.html HTTP/1.0\" " + status + " ") != std::string::npos) ++n;
    return n;
  };
  WriteProfile("StartSearch", "HomePage",
               ("http://127.0.0.1:" + std::to_string(server.Port()) + "/index.html").c_str());
  WriteProfile("StartSearch", "BlankPage", "0");

  // The first run fetches the home page whole.
  Restart();
  WebWindow w = Open();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "Home");
  EXPECT_EQ(answered("200"), 1);
  Close(w);

  // The next run asks once whether it changed and shows it from the disk,
  // then asks no more: not on a refresh, nor in a second window.
  Restart();
  w = Open();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(answered("304"), 1) << testsupport::ReadFileBytes(log);
  EXPECT_EQ(w.view->title.str(), "Home");
  EXPECT_EQ(Text(*w.view), "welcome");
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  WebWindow second = Open();
  ASSERT_TRUE(Settle(second));
  EXPECT_EQ(Text(*second.view), "welcome");
  EXPECT_EQ(answered("200"), 1);
  EXPECT_EQ(answered("304"), 1);
  EXPECT_EQ(testsupport::SplitLines(testsupport::ReadFileBytes(log)).size(), 2u)
      << testsupport::ReadFileBytes(log);
  EXPECT_TRUE(Messages().empty());
}

// A form's answer is stored under its address and a digest of the form's
// data: found again, the data sent once and written nowhere in the index.
TEST_F(WebViewDiskCacheTest, APostAnswerIsFoundAgainWithoutItsDataInTheIndex) {
  m_site.Page("/start.html", "<title>Start</title>start");
  m_site.Page("/login", "<title>Welcome</title>logged in");
  m_site.Page("/next.html", "<title>Next</title>next");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/start.html")));
  ASSERT_TRUE(Post(w, m_site.Url("/login"), "user=jdoe&password=hush42"));
  EXPECT_EQ(w.view->title.str(), "Welcome");
  ASSERT_TRUE(Go(w, m_site.Url("/next.html")));
  // Only the disk has it now.
  w.view->PurgePageCache();
  w.view->OnGoBack();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "Welcome");
  EXPECT_EQ(Text(*w.view), "logged in");
  EXPECT_EQ(m_site.Count("/login"), 1);
  ASSERT_TRUE(g_WebSettings.m_diskCache.Save());
  const std::string index = testsupport::ReadFileBytes(g_WebSettings.m_diskCache.GetFilePath().str());
  EXPECT_NE(index.find(m_site.Url("/login")), std::string::npos);
  EXPECT_EQ(index.find("hush42"), std::string::npos);
  EXPECT_EQ(index.find("user="), std::string::npos);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WebViewDiskCacheTest, NeverCheckedAPageOfAnEarlierSessionIsTakenFromTheDisk) {
  g_WebSettings.m_nModificationCheck = MODCHECK_NEVER;
  m_site.Page("/a.html", "<title>A</title>first");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  Entry("/a.html")->sessionCount = 0;
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/a.html"), 1);
  EXPECT_EQ(Text(*w.view), "first");
}

TEST_F(WebViewDiskCacheTest, AStoredFileThatWentIsFetchedAgain) {
  m_site.Page("/a.html", "<title>A</title>first");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  ASSERT_EQ(std::remove(Entry("/a.html")->file.c_str()), 0);
  m_site.Page("/a.html", "<title>A</title>second");
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/a.html"), 2);
  EXPECT_EQ(Text(*w.view), "second");
  ASSERT_NE(Entry("/a.html"), nullptr);
  EXPECT_TRUE(AfxFileExists(Entry("/a.html")->file));
}

TEST_F(WebViewDiskCacheTest, WithTheDiskCacheOffNothingIsStored) {
  g_WebSettings.m_bEnableDiskCache = 0;
  m_site.Page("/a.html", "<title>A</title>first");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  EXPECT_EQ(Entry("/a.html"), nullptr);
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/a.html"), 2);
  EXPECT_EQ(Checks("/a.html"), 0);
}

TEST_F(WebViewDiskCacheTest, LinksToVisitedPagesAreDrawnAsVisited) {
  m_site.Page("/a.html", "<title>A</title><a href=\"b.html\">b</a> <a href=\"c.html\">c</a>");
  m_site.Page("/b.html", "<title>B</title><a href=\"a.html\">a</a>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  EXPECT_TRUE(g_WebSettings.m_history.IsVisited(m_site.Url("/a.html").c_str()));
  EXPECT_FALSE(Visited(*w.view, "/b.html"));
  Click(*w.view, LinkPoint(*w.view, "/b.html"));
  ASSERT_TRUE(Settle(w));
  EXPECT_TRUE(Visited(*w.view, "/a.html")) << "the page's link to a page seen before";
  // Back from memory: the link just followed is now visited, the other not.
  w.view->OnGoBack();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "A");
  EXPECT_TRUE(Visited(*w.view, "/b.html"));
  EXPECT_FALSE(Visited(*w.view, "/c.html"));
}

}  // namespace
}  // namespace webtest
