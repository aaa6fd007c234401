// Inline images of pages from a scripted web site: the four transfers and
// the queue, one transfer per address, the disk cache's copy kept on a 304,
// local files only for local pages, and credentials only for their server.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <string>

#include "html/ImgElement.h"
#include "html/WebImage.h"
#include "net/HttpDate.h"
#include "net/Url.h"
#include "platform/core/Home.h"
#include "platform/core/Time.h"
#include "platform/gdi/CommonDialogs.h"
#include "tests/html/ImageSamples.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/Pump.h"
#include "tests/web/WebWindowSupport.h"
#include "web/WebCommands.h"
#include "web/WebSettings.h"

namespace webtest {
namespace {

using testsupport::PumpUntil;
using testsupport::WebReply;

std::string Gif(int width, int height) {
  giftest::GifSpec spec;
  spec.width = width;
  spec.height = height;
  spec.palette = {0xFF0000, 0x0000FF};
  spec.pixels.assign(size_t(width) * height, 1);
  return giftest::WriteGif(spec);
}

std::string GifReply(const std::string& gif) {
  return "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nLast-Modified: " +
         std::string(testsupport::WebSite::kPageTime) + "\r\nContent-Length: " + std::to_string(gif.size()) +
         "\r\n\r\n" + gif;
}

std::string JpegReply(int width, int height) {
  const std::string jpeg = imagetest::WriteJpeg(width, height, imagetest::TestRgb(width, height), false);
  return "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
         "\r\n\r\n" + jpeg;
}

// Every picture of the page is laid out at its picture's size.
void ExpectAllPlaced(const CWebView& view, int nPictures) {
  int nPlaced = 0;
  for (const auto& [url, pImage] : view.images) {
    EXPECT_FALSE(pImage->m_bLoadFailed) << url.str();
    for (const auto& [pUser, unused] : pImage->m_users) {
      EXPECT_NE(pUser->GetX(), NOT_LAID_OUT) << url.str();
      EXPECT_EQ(pUser->m_nWidth, pImage->m_nWidth) << url.str();
      ++nPlaced;
    }
  }
  EXPECT_EQ(nPlaced, nPictures);
}

class WebImagesTest : public WebWindowTest {
 protected:
  // Runs until no image transfer runs or waits, noting the most that ran.
  bool SettleImages(const WebWindow& w, size_t* pnMostRunning = nullptr) {
    return PumpUntil(
        [&] {
          if (pnMostRunning) *pnMostRunning = std::max(*pnMostRunning, w.view->imageClients.size());
          return w.view->imageClients.empty() && w.view->imageQueue.empty();
        },
        10000);
  }
  static CWebImage* ImageOf(const WebWindow& w, const std::string& url) {
    auto it = w.view->images.find(url.c_str());
    return it == w.view->images.end() ? nullptr : it->second;
  }
};

TEST_F(WebImagesTest, TenImagesShareFourTransfersAndTheLastEndsTheDocument) {
  std::string page = "<title>Ten</title>";
  for (int i = 0; i < 10; ++i) {
    const std::string path = "/i" + std::to_string(i) + ".gif";
    // Slow enough that the first four are still running when the others
    // are asked for.
    m_site.Reply(path, WebReply{GifReply(Gif(3 + i, 2)), 16, 10});
    // With its size given, an image does not hold up the layout of the
    // next until its own size is known.
    page += "<img width=4 height=2 src=\"" + path + "\">";
  }
  m_site.Page("/ten.html", page);
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/ten.html")));
  size_t nMost = 0;
  ASSERT_TRUE(SettleImages(w, &nMost));
  EXPECT_EQ(nMost, size_t(kMaxImageTransfers));
  for (int i = 0; i < 10; ++i) {
    const std::string path = "/i" + std::to_string(i) + ".gif";
    EXPECT_EQ(m_site.Count(path), 1) << path;
    CWebImage* pImage = ImageOf(w, m_site.Url(path));
    ASSERT_NE(pImage, nullptr) << path;
    EXPECT_EQ(pImage->m_nWidth, 3 + i) << path;
    EXPECT_FALSE(pImage->m_bLoadFailed) << path;
  }
  EXPECT_EQ(w.frame->GetStatusBar().GetPaneText(0).str(), "Document done");
}

TEST_F(WebImagesTest, OneAddressInTwoImagesIsFetchedOnce) {
  m_site.Reply("/a.gif", GifReply(Gif(4, 4)));
  m_site.Page("/two.html", "<img src=a.gif><p>text<img src=\"/a.gif\" width=8 height=8>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/two.html")));
  ASSERT_TRUE(SettleImages(w));
  EXPECT_EQ(m_site.Count("/a.gif"), 1);
  ASSERT_EQ(w.view->images.size(), 1u);
  EXPECT_EQ(w.view->images.begin()->second->m_users.size(), 2u);
}

TEST_F(WebImagesTest, AnUnchangedPictureComesFromTheDiskCache) {
  g_WebSettings.m_nModificationCheck = MODCHECK_ALWAYS;
  const std::string gif = Gif(5, 3);
  int nFetches = 0;
  m_site.Page("/p.html", "<img src=/p.gif>");
  m_site.Fallback([&](const std::string& request) {
    if (request.rfind("GET /p.gif ", 0) != 0) return WebReply{"HTTP/1.0 404 Not Found\r\n\r\n"};
    // The second time the browser has a copy and asks whether it changed.
    if (++nFetches > 1) return WebReply{"HTTP/1.0 304 Not Modified\r\n\r\n"};
    return WebReply{GifReply(gif)};
  });
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/p.html")));
  ASSERT_TRUE(SettleImages(w));
  ASSERT_NE(g_WebSettings.m_diskCache.Lookup(m_site.Url("/p.gif").c_str()), nullptr);

  WebWindow second = Open();
  ASSERT_TRUE(Go(second, m_site.Url("/p.html")));
  ASSERT_TRUE(SettleImages(second));
  std::string asked;
  for (const std::string& request : m_site.Requests())
    if (request.rfind("GET /p.gif ", 0) == 0) asked = request;
  EXPECT_NE(asked.find("If-Modified-Since: "), std::string::npos) << asked;
  EXPECT_EQ(nFetches, 2);
  CWebImage* pImage = ImageOf(second, m_site.Url("/p.gif"));
  ASSERT_NE(pImage, nullptr);
  EXPECT_FALSE(pImage->m_bLoadFailed);
  EXPECT_FALSE(pImage->m_bBroken);
  EXPECT_EQ(pImage->m_nWidth, 5);
}

// The server's picture changes after the browser fetched it, while this
// machine's clock runs ten minutes ahead of the server's. The server answers
// 304 when the date it is sent is not before its file's time. The page is
// shown again from the disk cache (once per session, without asking), then
// reloaded: the picture is asked about on the server's time for the copy,
// its Last-Modified, and comes anew; the next Reload is answered 304.
TEST_F(WebImagesTest, APictureChangedSinceItWasFetchedComesAnewOnReload) {
  constexpr time_t kServerStart = 900000000;
  constexpr time_t kAhead = 600;
  constexpr time_t kPageTime = kServerStart - 5000;
  std::atomic<time_t> serverNow{kServerStart}, pictureTime{kServerStart - 3000};
  std::atomic<time_t> now{kServerStart + kAhead};
  std::atomic<int> notModified{0};
  AfxSetTimeSource([&] { return now.load(); });
  struct RealClock {
    ~RealClock() { AfxSetTimeSource({}); }
  } realClock;
  auto date = [](time_t t) {
    CString text;
    FormatHttpDate(t, text);
    return text.str();
  };
  const std::string oldGif = Gif(5, 3), newGif = Gif(7, 3);
  const std::string page = "<title>P</title><img src=/p.gif>";
  m_site.Reply("/p.html", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nLast-Modified: " + date(kPageTime) +
                              "\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
  m_site.Page("/other.html", "<title>Other</title>other");
  m_site.Fallback([&](const std::string& request) {
    if (request.rfind("GET /p.gif ", 0) != 0) return WebReply{"HTTP/1.0 404 Not Found\r\n\r\n"};
    const std::string head = "Date: " + date(serverNow) + "\r\nLast-Modified: " + date(pictureTime) + "\r\n";
    const size_t at = request.find("\r\nIf-Modified-Since: ");
    if (at != std::string::npos) {
      const std::string sent = request.substr(at + 21, request.find("\r\n", at + 2) - at - 21);
      if (static_cast<time_t>(ParseHttpDate(sent.c_str())) >= pictureTime) {
        ++notModified;
        return WebReply{"HTTP/1.0 304 Not Modified\r\n" + head + "\r\n"};
      }
    }
    const std::string& gif = serverNow >= kServerStart + 100 ? newGif : oldGif;
    return WebReply{"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n" + head +
                    "Content-Length: " + std::to_string(gif.size()) + "\r\n\r\n" + gif};
  });
  m_site.Start();
  auto asked = [&] {
    std::string sent;
    for (const std::string& request : m_site.Requests())
      if (request.rfind("GET /p.gif ", 0) == 0) {
        const size_t at = request.find("\r\nIf-Modified-Since: ");
        sent =
            at == std::string::npos ? "-" : request.substr(at + 21, request.find("\r\n", at + 2) - at - 21);
      }
    return sent;
  };

  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/p.html")));
  ASSERT_TRUE(SettleImages(w));
  ASSERT_EQ(ImageOf(w, m_site.Url("/p.gif"))->m_nWidth, 5);
  const time_t firstTime = pictureTime;

  // The picture changes on the server, a little later by its clock.
  serverNow = kServerStart + 100;
  pictureTime = kServerStart + 100;
  now = kServerStart + 100 + kAhead;
  ASSERT_TRUE(Go(w, m_site.Url("/other.html")));
  w.view->PurgePageCache();
  ASSERT_TRUE(Go(w, m_site.Url("/p.html")));
  ASSERT_TRUE(SettleImages(w));
  EXPECT_EQ(m_site.Count("/p.gif"), 1) << "shown from the disk without asking";
  EXPECT_EQ(ImageOf(w, m_site.Url("/p.gif"))->m_nWidth, 5);
  EXPECT_EQ(m_site.Count("/p.html"), 1);
  const CDiskCacheItem* pPage = g_WebSettings.m_diskCache.Find(m_site.Url("/p.html").c_str());
  ASSERT_NE(pPage, nullptr);
  EXPECT_EQ(pPage->serverTime, static_cast<DWORD>(kPageTime)) << "the page's showing asks nothing either";

  serverNow = kServerStart + 200;
  now = kServerStart + 200 + kAhead;
  w.view->OnReload();
  ASSERT_TRUE(Settle(w));
  ASSERT_TRUE(SettleImages(w));
  EXPECT_EQ(asked(), date(firstTime));
  EXPECT_EQ(m_site.Count("/p.gif"), 2);
  EXPECT_EQ(notModified, 0);
  ASSERT_NE(ImageOf(w, m_site.Url("/p.gif")), nullptr);
  EXPECT_EQ(ImageOf(w, m_site.Url("/p.gif"))->m_nWidth, 7);

  // The new copy is asked about on its own Last-Modified, and the server
  // confirms it.
  serverNow = kServerStart + 300;
  now = kServerStart + 300 + kAhead;
  w.view->OnReload();
  ASSERT_TRUE(Settle(w));
  ASSERT_TRUE(SettleImages(w));
  EXPECT_EQ(asked(), date(kServerStart + 100));
  EXPECT_EQ(m_site.Count("/p.gif"), 3);
  EXPECT_EQ(notModified, 1);
  EXPECT_EQ(ImageOf(w, m_site.Url("/p.gif"))->m_nWidth, 7);
  EXPECT_EQ(g_WebSettings.m_diskCache.Find(m_site.Url("/p.gif").c_str())->serverTime,
            static_cast<DWORD>(kServerStart + 100));
}

TEST_F(WebImagesTest, LocalPicturesAreShownOnLocalPagesOnly) {
  const std::string picture = LocalPage("secret.gif", Gif(6, 6));
  const std::string local = LocalPage("local.html", "<img src=\"" + picture + "\">");
  m_site.Page("/remote.html", "<img src=\"" + picture + "\">");
  m_site.Start();

  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/remote.html")));
  ASSERT_TRUE(SettleImages(w));
  CWebImage* pImage = ImageOf(w, picture);
  EXPECT_TRUE(pImage == nullptr || pImage->m_nWidth == 0) << "a page from the network read a local file";

  ASSERT_TRUE(Go(w, local));
  ASSERT_TRUE(SettleImages(w));
  pImage = ImageOf(w, picture);
  ASSERT_NE(pImage, nullptr);
  EXPECT_EQ(pImage->m_nWidth, 6);
}

// A local page's pictures beside it show whatever its folder's name holds,
// the page opened by File > Open File or by its address.
TEST_F(WebImagesTest, ALocalPagesPicturesShowWhateverItsFolderIsCalled) {
  const std::string folder = m_home.File("my 50%41 pages");
  AfxCreateDirectory(folder.c_str());
  ASSERT_TRUE(testsupport::WriteFileBytes(folder + "/pic.gif", Gif(6, 5)));
  const std::string page = folder + "/page.html";
  ASSERT_TRUE(testsupport::WriteFileBytes(page, "<img src=\"pic.gif\">"));
  const std::string picture = "file://localhost" + FilePathToUrlPath(folder.c_str()).str() + "/pic.gif";
  for (const bool bOpenFile : {true, false}) {
    SCOPED_TRACE(bOpenFile ? "File > Open File" : "its address");
    WebWindow w = Open();
    if (bOpenFile) {
      CFileDialog::SetTestAnswer(IDOK, {CString(page.c_str())});
      w.frame->SendMessage(WM_COMMAND, ID_WEB_OPEN_FILE);
      CFileDialog::SetTestAnswer(-1);
      ASSERT_TRUE(Settle(w));
    } else {
      ASSERT_TRUE(Go(w, "file://localhost" + FilePathToUrlPath(page.c_str()).str()));
    }
    ASSERT_TRUE(SettleImages(w));
    CWebImage* pImage = ImageOf(w, picture);
    ASSERT_NE(pImage, nullptr);
    EXPECT_FALSE(pImage->m_bLoadFailed);
    EXPECT_EQ(pImage->m_nWidth, 6);
    w.frame->SendMessage(WM_CLOSE);
  }
}

TEST_F(WebImagesTest, ThePagesCredentialsGoOnlyToItsOwnServer) {
  // The page's server asks for a login; the same realm name on another
  // server must not get it.
  testsupport::WebSite other;
  other.Reply("/x.gif", GifReply(Gif(2, 2)));
  other.Start();
  m_site.Reply("/own.gif", GifReply(Gif(2, 2)));
  m_site.Page("/page.html", "<img src=/own.gif><img src=\"" + other.Url("/x.gif") + "\">");
  m_site.Start();
  WebWindow w = Open();
  CWebRequest request;
  ASSERT_TRUE(ParseUrl(m_site.Url("/page.html").c_str(), &request.url));
  request.realm = "Realm";
  CString key;
  request.GetCredentialsKey(key);
  g_WebSettings.SetCredentials(CredentialSpace::Http, key, "dXNlcjpwdw==");
  w.view->authRealm = "Realm";
  ASSERT_TRUE(Go(w, m_site.Url("/page.html")));
  ASSERT_TRUE(SettleImages(w));
  for (const std::string& asked : m_site.Requests()) {
    if (asked.rfind("GET /own.gif ", 0) == 0) {
      EXPECT_NE(asked.find("Authorization: Basic dXNlcjpwdw=="), std::string::npos) << asked;
    }
  }
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].find("Authorization"), std::string::npos) << other.Requests()[0];
  g_WebSettings.RemoveCredentials(CredentialSpace::Http, key);
}

// Pictures already in the disk cache (the second page of a site) or in
// local files are complete before the layout that asked for them returns; a
// table that meets them one by one must still be laid out to its end.
TEST_F(WebImagesTest, ATableOfPicturesAlreadyLoadedAppears) {
  struct Case {
    const char* name;
    int nPictures;
    bool bLocal;
  };
  const Case cases[] = {
      {"two from the cache", 2, false}, {"ten from the cache", 10, false}, {"two local", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WebSite site;
    std::string first = "<title>First</title>", table = "<title>Second</title><table><tr><td>";
    for (int i = 0; i < c.nPictures; ++i) {
      const bool bJpeg = i % 2 == 1;
      const std::string name = std::string(1, char('a' + i)) + (bJpeg ? ".jpg" : ".gif");
      std::string src = name;
      if (c.bLocal) {
        const std::string bytes =
            bJpeg ? imagetest::WriteJpeg(7, 5, imagetest::TestRgb(7, 5), false) : Gif(6, 4);
        src = LocalPage(name, bytes);
      } else {
        site.Reply("/" + name, bJpeg ? JpegReply(7, 5) : GifReply(Gif(6, 4)));
      }
      first += "<img src=\"" + src + "\">";
      table += "<img src=\"" + src + "\">";
    }
    table += "</td></tr></table><p>END</p>";
    site.Page("/first.html", first);
    site.Page("/second.html", table);
    site.Start();
    const std::string second = c.bLocal ? LocalPage("second.html", table) : site.Url("/second.html");

    WebWindow w = Open();
    if (!c.bLocal) {
      TypeAddress(w, site.Url("/first.html"));
      ASSERT_TRUE(Settle(w));
      ASSERT_TRUE(SettleImages(w));
    }
    TypeAddress(w, second);
    ASSERT_TRUE(Settle(w, 5000)) << "the page never ended its parse";
    EXPECT_EQ(w.view->title.str(), "Second");
    EXPECT_NE(Text(*w.view).find("END"), std::string::npos) << Text(*w.view);
    EXPECT_TRUE(w.view->pageComplete);
    ExpectAllPlaced(*w.view, c.nPictures);
  }
}

// A picture whose server answers Not Modified to the request for the whole
// picture fails after that one request instead of being asked for again.
TEST_F(WebImagesTest, NotModifiedToARequestForTheWholePictureFailsIt) {
  m_site.Reply("/same.gif", "HTTP/1.0 304 Not Modified\r\n\r\n");
  m_site.Page("/p.html", "<title>P</title><img src=/same.gif width=60 height=40><p>after");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/p.html")));
  ASSERT_TRUE(SettleImages(w));
  EXPECT_EQ(m_site.Count("/same.gif"), 1);
  CWebImage* pImage = ImageOf(w, m_site.Url("/same.gif"));
  ASSERT_NE(pImage, nullptr);
  EXPECT_TRUE(pImage->m_bLoadFailed);
}

// A picture held on disk, asked for whole all the same (its copy has no time
// of the server's to ask about), answered Not Modified: the held picture is
// shown after that one request.
TEST_F(WebImagesTest, NotModifiedToARequestForTheWholePictureShowsTheCopyHeld) {
  const int nOldPages = g_WebSettings.m_nMaximumMemoryPages;
  g_WebSettings.m_nModificationCheck = MODCHECK_ALWAYS;
  g_WebSettings.m_nMaximumMemoryPages = 1;
  const std::string gif = Gif(5, 3);
  m_site.Reply("/kept.gif", "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                                std::to_string(gif.size()) + "\r\n\r\n" + gif);
  m_site.Page("/p.html", "<title>P</title><img src=/kept.gif width=60 height=40><p>after");
  m_site.Page("/other.html", "<title>Other</title>other");
  m_site.Page("/third.html", "<title>Third</title>third");
  m_site.Start();
  WebWindow w = Open();
  for (const char* path : {"/p.html", "/other.html", "/third.html"}) {
    TypeAddress(w, m_site.Url(path));
    ASSERT_TRUE(Settle(w));
    ASSERT_TRUE(SettleImages(w));
  }
  m_site.Reply("/kept.gif", "HTTP/1.0 304 Not Modified\r\n\r\n");
  TypeAddress(w, m_site.Url("/p.html"));
  ASSERT_TRUE(Settle(w));
  ASSERT_TRUE(SettleImages(w));
  ASSERT_EQ(w.view->title.str(), "P");
  EXPECT_EQ(m_site.Count("/kept.gif"), 2);
  CWebImage* pImage = ImageOf(w, m_site.Url("/kept.gif"));
  ASSERT_NE(pImage, nullptr);
  EXPECT_FALSE(pImage->m_bLoadFailed);
  EXPECT_EQ(pImage->m_nWidth, 5);
  g_WebSettings.m_nMaximumMemoryPages = nOldPages;
}

// A picture that fails after the page was laid out and painted is drawn as
// broken at once, without anything else asking for a paint.
TEST_F(WebImagesTest, AFailedPictureIsDrawnWithoutAnotherRepaint) {
  // The refusal comes slowly, well after the page is shown.
  m_site.Reply("/gone.gif", WebReply{"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\nno", 4, 150});
  m_site.Page("/p.html", "<title>P</title><img src=/gone.gif width=60 height=40><p>after");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/p.html")));
  ASSERT_EQ(w.view->imageClients.size(), 1u) << "the picture failed before the test could look";
  // What the page's load asked to be painted is painted now.
  w.view->UpdateWindow();
  const QImage before = ShownOnScreen(w.view->m_hWnd);
  ASSERT_FALSE(before.isNull());
  ASSERT_TRUE(SettleImages(w));
  CWebImage* pImage = ImageOf(w, m_site.Url("/gone.gif"));
  ASSERT_NE(pImage, nullptr);
  EXPECT_TRUE(pImage->m_bLoadFailed);
  EXPECT_TRUE(PumpUntil([&] { return ShownOnScreen(w.view->m_hWnd) != before; }, 5000))
      << "the broken picture was never drawn";
}

}  // namespace
}  // namespace webtest
