// Where the view must not trust what it is given: an ftp: address's port,
// an image's address written into the generated page, images a cached page
// holds, and documents the view does not show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "ftp/FtpApiWnd.h"
#include "html/ImgElement.h"
#include "html/WebImage.h"
#include "net/WebMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WinApp.h"
#include "shell/Services.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/web/WebWindowSupport.h"
#include "web/DocumentInput.h"
#include "web/WebConnection.h"
#include "web/WebSettings.h"

namespace webtest {
namespace {

using testsupport::ScriptedServer;
using WebViewEdgeTest = WebWindowTest;

// An FTP server's side of an anonymous login and the first look at /pub/.
ScriptedServer& LoginAndAskForPub(ScriptedServer& ftp) {
  return ftp.SendLine("220 ready")
      .Expect("user anonymous")
      .SendLine("331 password please")
      .ExpectPrefix("pass ")
      .SendLine("230 logged in")
      .Expect("cwd /pub/");
}

TEST_F(WebViewEdgeTest, AnFtpAddressLogsInAtThePortItNames) {
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  ScriptedServer ftp;
  LoginAndAskForPub(ftp).Close();
  ftp.Start();
  WebWindow w = Open();
  ASSERT_TRUE(w.view->NavigateTo(("ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/pub/").c_str()));
  ASSERT_NE(w.view->connection, nullptr);
  EXPECT_EQ(w.view->connection->GetKind(), CWebConnection::Ftp);
  EXPECT_EQ(w.frame->GetStatusBar().GetPaneText(0).str(), "Connecting...");
  // The server goes away once the session asked for the directory.
  ASSERT_TRUE(Settle(w));
  EXPECT_TRUE(ftp.Finish()) << ftp.Report();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Connection lost."});
  EXPECT_EQ(UrlOf(w.view->pending), "ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/pub/");
  ShellServices().createFtpLinkSession = nullptr;
}

// The server refuses the listing: a server that offers passive mode only
// refuses its PORT, another the LIST itself. The box says a command failed,
// and once it is gone the status line says why instead of the step the
// session was at.
TEST_F(WebViewEdgeTest, AnFtpServerRefusingTheListingIsToldOnTheStatusLine) {
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  const std::string kPortRefusal = "500 Active mode is not offered here; use PASV";
  const std::string kListRefusal = "550 /pub/: Permission denied";
  const struct {
    const char* what;
    std::string port;  // the reply to PORT
    std::string list;  // the reply to LIST, when it is sent
    std::string status;
  } cases[] = {
      {"PORT refused", kPortRefusal, "",
       "The server refused the data connection; this program transfers in active mode (PORT) only. Its "
       "reply: " +
           kPortRefusal},
      {"LIST refused", "200 PORT command successful", kListRefusal, kListRefusal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_script->Clear();
    ScriptedServer ftp;
    LoginAndAskForPub(ftp)
        .SendLine("250 ok")
        .Expect("cwd /pub/")
        .SendLine("250 ok")
        .Expect("type A")
        .SendLine("200 Type set to A")
        .ExpectPrefix("port ")
        .SendLine(c.port);
    if (!c.list.empty()) ftp.Expect("list").SendLine(c.list);
    ftp.ExpectClose();
    ftp.Start();
    WebWindow w = Open();
    ASSERT_TRUE(w.view->NavigateTo(("ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/pub/").c_str()));
    ASSERT_TRUE(Settle(w));
    EXPECT_TRUE(ftp.Finish()) << ftp.Report();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot execute command on FTP server."});
    AfxGetApp()->OnIdle(0);
    EXPECT_EQ(w.frame->GetStatusBar().GetPaneText(0).str(), c.status);
  }
  ShellServices().createFtpLinkSession = nullptr;
}

TEST_F(WebViewEdgeTest, AnImageAddressCannotWriteIntoTheImagePage) {
  WebWindow w = Open();
  const std::string url = "http://127.0.0.1/a\"><b>bold</b><img src=\"x.gif?q&amp;";
  ASSERT_TRUE(ParseUrl(url.c_str(), &w.view->pending.url));
  w.view->pending.contentType = "image/gif";
  w.view->ShowImagePage(url.c_str());
  ASSERT_TRUE(Settle(w));
  int images = 0;
  for (int i = 0; i < w.view->elements.GetSize(); ++i) {
    if (auto* pImage = dynamic_cast<CImgElement*>(w.view->elements.GetAt(i))) {
      ++images;
      EXPECT_EQ(pImage->m_strSource.str(),
                "http://127.0.0.1/a%22%3E%3Cb%3Ebold%3C/b%3E%3Cimg src=%22x.gif?q&amp;")
          << "the quotes, brackets and ampersands of the address are escaped";
    }
  }
  EXPECT_EQ(images, 1);
  EXPECT_EQ(Text(*w.view), "");
  EXPECT_EQ(w.view->backgroundColor, RGB(255, 255, 255));
}

// An image that counts its deletions.
struct CountedImage : CWebImage {
  explicit CountedImage(int* pDeleted) : CWebImage(nullptr), deleted(pDeleted) {}
  ~CountedImage() override { ++*deleted; }
  int* deleted;
};

TEST_F(WebViewEdgeTest, ABrokenImageOfACachedPageIsDeletedOnce) {
  const std::string a = LocalPage("a.html", "<title>A</title>a"),
                    b = LocalPage("b.html", "<title>B</title>b"),
                    c = LocalPage("c.html", "<title>C</title>c");
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, a));
  int brokenDeleted = 0, loadingDeleted = 0, laterDeleted = 0;
  auto* pBroken = new CountedImage(&brokenDeleted);
  pBroken->m_bBroken = TRUE;
  w.view->images["http://127.0.0.1/broken.gif"] = pBroken;
  w.view->images["http://127.0.0.1/loading.gif"] = new CountedImage(&loadingDeleted);
  // Into the page cache: the broken image goes with it, the one still
  // loading is dropped.
  ASSERT_TRUE(Go(w, b));
  EXPECT_EQ(brokenDeleted, 0);
  EXPECT_EQ(loadingDeleted, 1);
  // Restored, then left again: the record keeps its broken image; an image
  // that came while it was shown and never got a picture goes.
  ASSERT_TRUE(Go(w, a));
  EXPECT_EQ(w.view->FindImage("http://127.0.0.1/broken.gif"), pBroken);
  w.view->images["http://127.0.0.1/later.gif"] = new CountedImage(&laterDeleted);
  ASSERT_TRUE(Go(w, c));
  EXPECT_EQ(brokenDeleted, 0);
  EXPECT_EQ(laterDeleted, 1);
  // Dropped with the cache.
  w.view->PurgePageCache();
  EXPECT_EQ(brokenDeleted, 1);
}

TEST_F(WebViewEdgeTest, APageFetchedAgainReplacesItsCachedCopy) {
  m_site.Page("/form", "<title>Result</title>r");
  m_site.Page("/other.html", "<title>Other</title>o");
  m_site.Start();
  WebWindow w = Open();
  CWebRequest post;
  ASSERT_TRUE(ParseUrl(m_site.Url("/form").c_str(), &post.url));
  post.method = "POST";
  post.postData = "q=1";
  post.url.extra = "q=1";
  post.noCache = 1;
  w.view->Navigate(post, FALSE);
  ASSERT_TRUE(Settle(w));
  ASSERT_TRUE(Go(w, m_site.Url("/other.html")));
  ASSERT_EQ(w.view->pageCache.size(), 1u);
  // The same form sent again is fetched again; its old copy goes.
  w.view->Navigate(post, FALSE);
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/form"), 2);
  EXPECT_EQ(w.view->title.str(), "Result");
  EXPECT_EQ(w.view->pageCache.count(KeyOf(post).c_str()), 0u);
  ASSERT_TRUE(Go(w, m_site.Url("/other.html")));
  EXPECT_EQ(w.view->pageCache.count(KeyOf(post).c_str()), 1u);
}

TEST_F(WebViewEdgeTest, ADocumentOfAnotherKindLeavesThePageShown) {
  m_site.Page("/a.html", "<title>A</title>a");
  m_site.Reply("/file.zip", "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n\r\nPK...");
  m_site.Start();
  testsupport::DialogScript dialogs;
  dialogs.When("Viewer Setup", [](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  ASSERT_TRUE(Go(w, m_site.Url("/file.zip")));
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(w.view->title.str(), "A");
  EXPECT_EQ(UrlOf(w.view->current), m_site.Url("/a.html"));
  EXPECT_TRUE(Messages().empty()) << "the viewer choice was cancelled";
}

TEST_F(WebViewEdgeTest, TheInputGrowsByDoubling) {
  CDocumentInput input("", 0, "text/html");
  size_t reallocations = 0;
  const char* pLast = input.GetData();
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(input.Append("0123456789", 10));
    if (input.GetData() != pLast) ++reallocations;
    pLast = input.GetData();
  }
  EXPECT_EQ(input.GetLength(), 100000);
  EXPECT_LT(reallocations, 40u);
}

// Resident memory of this process in bytes.
long long ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return 0;
}

// A page that never ends stops at the document cap (lowered here, so that
// the test is quick): the transfer ends, the parse ends on what it had read
// and lets the rest go, and the status line says the page was cut.
TEST_F(WebViewEdgeTest, AnEndlessPageIsCutAndSaysSo) {
  struct CapGuard {
    CapGuard() { CDocumentInput::s_nMaxBytes = 8 << 20; }
    ~CapGuard() { CDocumentInput::s_nMaxBytes = kMaxDocumentBytes; }
  } cap;
  ScriptedServer server;
  server.SetStepTimeout(60000);
  auto sent = std::make_shared<long long>(0);
  server.Expect("GET /endless HTTP/1.0").Do([sent](ScriptedServer::Session& session) {
    std::string line;
    while (session.ReadLine(line) && !line.empty()) {
    }
    if (!session.SendRaw("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Endless</title>"))
      return false;
    std::string block;
    while (block.size() < (1u << 20)) block += "<p>more and more words, never an end ";
    // Until the browser has had enough and closes (the failed send is
    // recorded; the test looks at how much went).
    while (*sent < 100LL * CDocumentInput::s_nMaxBytes && session.SendRaw(block))
      *sent += static_cast<long long>(block.size());
    return true;
  });
  server.Start();
  WebWindow w = Open();
  const long long before = ResidentBytes();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/endless";
  ASSERT_TRUE(w.view->NavigateTo(url.c_str()));
  ASSERT_TRUE(Settle(w, 60000));
  server.Finish(60000);
  EXPECT_LT(*sent, 20LL * CDocumentInput::s_nMaxBytes) << "the browser never stopped reading";
  EXPECT_EQ(w.view->title.str(), "Endless");
  EXPECT_GT(w.view->elements.GetSize(), 0);
  EXPECT_TRUE(w.view->pageComplete);
  EXPECT_EQ(w.frame->GetStatusBar().GetPaneText(0).str(),
            "The page was cut at 8 MB: the server sent more than a page may hold.");
  EXPECT_LT(ResidentBytes() - before, 200LL << 20);
  EXPECT_EQ(g_WebSettings.m_diskCache.Lookup(url.c_str()), nullptr) << "a cut page is no copy of the page";
}

}  // namespace
}  // namespace webtest
