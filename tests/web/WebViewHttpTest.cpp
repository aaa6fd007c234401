// Pages from a scripted web site on 127.0.0.1: requests, redirects,
// authentication, pages that trickle in, and what happens while they do.

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlElement.h"

#include "net/WebRequest.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/WinApp.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Loopback.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ThreadClock.h"
#include "tests/web/WebWindowSupport.h"
#include "web/WebCommands.h"
#include "web/WebConnection.h"
#include "web/WebDialogs.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"

namespace webtest {
namespace {

using testsupport::PumpUntil;
using testsupport::ThreadSeconds;
using testsupport::WebReply;

// A page of n paragraphs.
std::string Paragraphs(int n) {
  std::string page = "<title>Long</title>";
  for (int i = 0; i < n; ++i) page += "<p>Paragraph number " + std::to_string(i) + " of the page.\n";
  return page;
}

std::string Ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
}

// Calls act from inside the message loop every few milliseconds (so also
// while a parse waits for bytes) until it answers true.
class WhileRunning {
 public:
  explicit WhileRunning(std::function<bool()> act, UINT nEveryMs = 5) {
    s_act = std::move(act);
    m_timer = SetTimer(nullptr, 0, nEveryMs, &Tick);
  }
  ~WhileRunning() {
    KillTimer(nullptr, m_timer);
    s_act = nullptr;
  }
  static bool Done() { return !s_act; }

 private:
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (s_act && s_act()) s_act = nullptr;
  }
  static inline std::function<bool()> s_act;
  UINT_PTR m_timer = 0;
};

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class WebViewHttpTest : public WebWindowTest {
 protected:
  // The trickling page: 60 paragraphs, 256 bytes every 20 ms.
  void TricklePage(const std::string& path, int nParagraphs = 60, size_t nChunk = 256, int nDelayMs = 20) {
    WebReply reply{Ok(Paragraphs(nParagraphs)), nChunk, nDelayMs};
    m_site.Reply(path, reply);
  }
};

TEST_F(WebViewHttpTest, APostAnsweredWithARedirectFetchesTheNewPlaceWithGet) {
  m_site.Reply("/form", "HTTP/1.0 302 Found\r\nLocation: /done.html\r\n\r\n");
  m_site.Page("/done.html", "<title>Done</title>thanks");
  m_site.Page("/start.html", "<title>Start</title>start");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/start.html")));
  ASSERT_TRUE(Post(w, m_site.Url("/form"), "a=1&b=x+y"));
  EXPECT_EQ(w.view->title.str(), "Done");
  EXPECT_EQ(UrlOf(w.view->current), m_site.Url("/done.html"));
  const std::vector<std::string> requests = m_site.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].substr(0, 21), "POST /form HTTP/1.0\r\n");
  EXPECT_NE(requests[1].find("Referer: " + m_site.Url("/start.html") + "\r\n"), std::string::npos);
  EXPECT_NE(requests[1].find("Content-Length: 9\r\n\r\na=1&b=x+y"), std::string::npos) << requests[1];
  EXPECT_EQ(requests[2].substr(0, 25), "GET /done.html HTTP/1.0\r\n");
  EXPECT_TRUE(Messages().empty());
}

// A page sent in chunks (a server at fault, often a proxy) shows its text,
// not the chunks' framing.
TEST_F(WebViewHttpTest, AChunkedPageShowsItsTextOnly) {
  m_site.Reply("/chunked.html",
               WebReply{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "10\r\n<title>C</title>\r\n"
                        "7;x=1\r\n<p>one \r\n"
                        "3\r\ntwo\r\n0\r\n\r\n",
                        5, 5});
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/chunked.html")));
  EXPECT_EQ(w.view->title.str(), "C");
  EXPECT_EQ(Text(*w.view), "one two");
  EXPECT_TRUE(w.view->pageComplete);
}

TEST_F(WebViewHttpTest, ARedirectLoopStops) {
  m_site.Reply("/loop", "HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/loop")));
  EXPECT_EQ(m_site.Count("/loop"), kMaxRedirects + 1);
  EXPECT_TRUE(w.view->current.IsEmpty());
  EXPECT_EQ(w.view->connection, nullptr);
}

TEST_F(WebViewHttpTest, CredentialsGoOnlyToTheServerAndRealmThatAskedForThem) {
  const std::string good = EncodeCredentials("joe", "right").str();
  m_site.Fallback([good](const std::string& request) {
    if (request.find("Authorization: Basic " + good + "\r\n") != std::string::npos)
      return WebReply{Ok("<title>Secret</title>inside")};
    // The realm is the parameter's value, whatever else the challenge says.
    return WebReply{
        "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Demo\", charset=\"UTF-8\"\r\n\r\nno"};
  });
  m_site.Start();
  testsupport::WebSite other;
  other.Fallback([](const std::string&) {
    return WebReply{"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Demo\"\r\n\r\nno"};
  });
  other.Start();
  CWebRequest asked;
  ASSERT_TRUE(ParseUrl(m_site.Url("/secret").c_str(), &asked.url));
  asked.realm = "Demo";
  CString key;
  asked.GetCredentialsKey(key);
  g_WebSettings.SetCredentials(CredentialSpace::Http, key, good.c_str());

  // Stored for this server and realm: sent again without a question.
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/secret")));
  EXPECT_EQ(w.view->title.str(), "Secret");
  EXPECT_EQ(m_site.Count("/secret"), 2);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(w.view->authRealm.str(), "Demo");

  // The same realm on another server gets nothing (the question is
  // answered with Cancel).
  testsupport::DialogScript dialogs;
  dialogs.When("User Authentication", [](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
  ASSERT_TRUE(Go(w, other.Url("/secret")));
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].find("Authorization"), std::string::npos);
  EXPECT_TRUE(w.view->IsWindowEnabled());

  // Refused credentials: one question, and they are forgotten.
  g_WebSettings.SetCredentials(CredentialSpace::Http, key, EncodeCredentials("joe", "wrong"));
  m_script->AnswerId(IDS_AUTH_TRY_AGAIN, IDYES);
  // The question keeps the user name that was refused, shows the realm, and
  // is answered with the right password; the page is fetched again.
  std::string askedUser, askedRealm;
  dialogs.When("User Authentication", [&](CDialog& dlg) {
    askedUser = testsupport::DialogScript::Text(dlg, IDC_AUTH_USER);
    askedRealm = static_cast<CUserAuthDialog&>(dlg).m_strDocument.str();
    testsupport::DialogScript::SetText(dlg, IDC_AUTH_PASSWORD, "right");
    testsupport::DialogScript::Click(dlg, IDOK);
  });
  ASSERT_TRUE(Go(w, m_site.Url("/secret?again")));
  ASSERT_TRUE(Settle(w));
  EXPECT_TRUE(dialogs.AllShown());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Server does not recognize the user name or password. Try again?");
  EXPECT_EQ(w.view->title.str(), "Secret");
  EXPECT_EQ(askedUser, "joe");
  EXPECT_EQ(askedRealm, "Demo");
  CString stored;
  EXPECT_TRUE(g_WebSettings.LookupCredentials(CredentialSpace::Http, key, stored));
  EXPECT_EQ(stored.str(), good);
  EXPECT_FALSE(g_WebSettings.LookupCredentials(CredentialSpace::Ftp, key, stored));
  g_WebSettings.RemoveCredentials(CredentialSpace::Http, key);
}

TEST_F(WebViewHttpTest, ANetworkPageCannotOpenLocalFiles) {
  const std::string local = LocalPage("local.html", "<title>Local</title>here");
  const std::string other = LocalPage("other.html", "<title>Other</title>there");
  m_site.Page("/links.html", "<title>Links</title><a href=\"" + local + "\">local</a>");
  m_site.Reply("/to-local", "HTTP/1.0 302 Found\r\nLocation: " + local + "\r\n\r\n");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/links.html")));
  const POINT link = LinkPoint(*w.view, "/local.html");
  ASSERT_GE(link.x, 0);
  m_script->Clear();
  Click(*w.view, link);
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "Links");
  EXPECT_EQ(m_script->Beeps(), std::vector<UINT>{MB_ICONHAND});
  // Nor through a redirect.
  ASSERT_TRUE(Go(w, m_site.Url("/to-local")));
  EXPECT_EQ(w.view->title.str(), "Links");
  // A local page's links to local files are followed, and a file: address
  // the user types is opened.
  ASSERT_TRUE(Go(w, other));
  ASSERT_TRUE(Go(w, local));
  EXPECT_EQ(w.view->title.str(), "Local");
  // A local page names no referrer to a server.
  m_site.Page("/plain.html", "<title>Plain</title>");
  ASSERT_TRUE(Go(w, m_site.Url("/plain.html")));
  EXPECT_EQ(m_site.Requests().back().find("Referer"), std::string::npos);
}

TEST_F(WebViewHttpTest, StopEndsTheParseAndKeepsThePageSoFar) {
  TricklePage("/slow.html", 200);
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/slow.html").c_str()));
  {
    WhileRunning stop([&] {
      if (w.view->elements.GetSize() < 5) return false;
      w.view->Stop();
      return true;
    });
    ASSERT_TRUE(PumpUntil([] { return WhileRunning::Done(); }));
  }
  ASSERT_TRUE(Settle(w));
  EXPECT_GE(w.view->elements.GetSize(), 5);
  EXPECT_LT(w.view->elements.GetSize(), 400);
  EXPECT_FALSE(w.view->pageComplete);
  EXPECT_EQ(w.view->input, nullptr);
  EXPECT_EQ(w.view->title.str(), "Long");
}

TEST_F(WebViewHttpTest, AResizeWhileAPageLoadsLaysItOutAgainAtTheEnd) {
  TricklePage("/slow.html", 40, 512, 10);
  m_site.Page("/first.html", "first");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/first.html")));
  const int width = w.view->clientWidth;
  ASSERT_GT(width, 100);
  ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/slow.html").c_str()));
  int widthDuring = -1;
  {
    WhileRunning resize([&] {
      if (!w.view->IsParsing() || w.view->elements.GetSize() < 3) return false;
      w.view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width - 100, w.view->clientHeight));
      widthDuring = w.view->GetLayoutWidth();
      return true;
    });
    ASSERT_TRUE(PumpUntil([] { return WhileRunning::Done(); }));
  }
  EXPECT_EQ(widthDuring, width) << "the layout keeps its width while the page loads";
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->GetLayoutWidth(), width - 100);
  EXPECT_EQ(w.view->layoutWidth, width - 100);
  EXPECT_TRUE(w.view->pageComplete);
}

TEST_F(WebViewHttpTest, ClosingTheWindowWhileAPageTricklesIn) {
  TricklePage("/slow.html", 200);
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/slow.html").c_str()));
  {
    WhileRunning close([&] {
      if (!w.view->IsParsing() || w.view->elements.GetSize() < 5) return false;
      w.frame->SendMessage(WM_CLOSE);
      return true;
    });
    ASSERT_TRUE(PumpUntil([] { return WhileRunning::Done(); }));
  }
  ASSERT_TRUE(PumpUntil([&] { return Windows().empty(); }));
  // The transfer ended with the window.
  EXPECT_TRUE(PumpUntil([&] { return m_site.Busy() == 0; }));
}

TEST_F(WebViewHttpTest, AQuitDuringTheParseEndsItAndStaysForTheMainLoop) {
  TricklePage("/slow.html", 200);
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(w.view->NavigateTo(m_site.Url("/slow.html").c_str()));
  {
    WhileRunning quit([&] {
      if (!w.view->IsParsing() || w.view->elements.GetSize() < 5) return false;
      PostQuitMessage(3);
      return true;
    });
    PumpUntil([] { return WhileRunning::Done(); });
  }
  EXPECT_TRUE(AfxIsQuitPending());
  EXPECT_FALSE(w.view->IsParsing());
  EXPECT_EQ(w.view->input, nullptr);
  EXPECT_FALSE(w.view->pageComplete);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  w.view->Stop();
}

// Between the pieces of a page the window waits without running: a second
// in which nothing comes costs this thread little of its own processor time
// (its timers, the turning indicator), measured from inside the loop the
// parse waits in. What handling the pieces costs is left to the benchmarks:
// a slower build (the sanitizers) or a busy machine makes that dearer, not
// waiting. Waiting took 1 to 2 % of the second in the usual build and 3 to
// 8 % under the sanitizers on a busy machine; a loop that ran while waiting
// takes most of it, and still a good share on a busy machine.
TEST_F(WebViewHttpTest, APageThatTricklesInCostsAlmostNoProcessorTime) {
  const std::string reply = Ok(Paragraphs(100));
  const size_t half = reply.find("<p>Paragraph number 50 ");
  auto sent = std::make_shared<std::atomic<bool>>(false);
  auto gate = std::make_shared<testsupport::ScriptGate>();
  testsupport::ScriptedServer server;
  server.ExpectPrefix("GET /slow.html ")
      .Do([](testsupport::ScriptedServer::Session& session) {
        std::string line;
        while (session.ReadLine(line) && !line.empty()) {
        }
        return true;
      })
      .Trickle(reply.substr(0, half), 128, 20)
      .Do([sent](testsupport::ScriptedServer::Session&) { return *sent = true; })
      .WaitGate(gate)
      .Send(reply.substr(half))
      .Close();
  server.SetStepTimeout(60000);
  server.Start();
  WebWindow w = Open();
  ASSERT_TRUE(
      w.view->NavigateTo(("http://127.0.0.1:" + std::to_string(server.Port()) + "/slow.html").c_str()));
  // Measured from a slow timer of its own: a busy test clock would be
  // counted too.
  const double deadline = WallSeconds() + 30;
  double cpuStart = -1, wallStart = 0, cpuUsed = -1, wallUsed = 0;
  {
    WhileRunning measure(
        [&] {
          if (WallSeconds() > deadline) return true;
          if (cpuStart < 0) {
            if (!*sent || Text(*w.view).find("Paragraph number 48 ") == std::string::npos) return false;
            cpuStart = ThreadSeconds();
            wallStart = WallSeconds();
            return false;
          }
          if (WallSeconds() - wallStart < 1.0) return false;  // nothing comes
          cpuUsed = ThreadSeconds() - cpuStart;
          wallUsed = WallSeconds() - wallStart;
          gate->Open();
          return true;
        },
        50);
    AfxRunNestedLoop([] { return !WhileRunning::Done(); });
  }
  ASSERT_GE(cpuUsed, 0) << "the first half never showed: " << Text(*w.view);
  ASSERT_TRUE(Settle(w));
  EXPECT_TRUE(w.view->pageComplete);
  EXPECT_NE(Text(*w.view).find("Paragraph number 99 "), std::string::npos);
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_LT(cpuUsed, 0.25 * wallUsed) << cpuUsed << " s of processor time in " << wallUsed << " s";
}

TEST_F(WebViewHttpTest, AReplyWithoutHeadersIsShownAsTextAndAnEmptyStatusKeepsThePage) {
  m_site.Reply("/old", "just some text from an old server");
  m_site.Page("/a.html", "<title>A</title>a");
  m_site.Reply("/none", "HTTP/1.0 204 No Content\r\n\r\n");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/old")));
  EXPECT_EQ(Text(*w.view), "just some text from an old server");
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  ASSERT_TRUE(Go(w, m_site.Url("/none")));
  EXPECT_EQ(w.view->title.str(), "A");
  EXPECT_EQ(UrlOf(w.view->pending), m_site.Url("/none"));
}

TEST_F(WebViewHttpTest, PagesComeBackFromMemoryWithoutARequest) {
  // Without the disk cache, which would also keep the page.
  g_WebSettings.m_bEnableDiskCache = 0;
  m_site.Page("/a.html", "<title>A</title><a href=\"b.html\">b</a>");
  m_site.Page("/b.html", "<title>B</title><a href=\"a.html\">a</a>");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/a.html")));
  Click(*w.view, LinkPoint(*w.view, "/b.html"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "B");
  Click(*w.view, LinkPoint(*w.view, "/a.html"));
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(w.view->title.str(), "A");
  EXPECT_EQ(m_site.Count("/a.html"), 1);
  // A reload fetches it again and drops the copy in memory.
  w.view->Refresh();
  ASSERT_TRUE(Settle(w));
  EXPECT_EQ(m_site.Count("/a.html"), 2);
  EXPECT_EQ(w.view->title.str(), "A");
}

// Runs the loop with the program's idle time, which turns the activity
// indicator while the view is busy, until the view has settled and the
// indicator, having turned, rests again.
bool SettleAsTheProgramDoes(const WebWindow& w, int nTimeoutMs = 20000) {
  CQVAnimationButton& indicator = w.frame->GetAnimationButton();
  CWebView* view = w.view;
  bool bTurned = false;
  return PumpUntil(
      [&] {
        AfxGetApp()->OnIdle(0);
        bTurned = bTurned || indicator.IsAnimating();
        MSG msg;
        return bTurned && !indicator.IsAnimating() && !view->input && !view->connection &&
               !PeekMessage(&msg, view->m_hWnd, 0, 0, PM_NOREMOVE | PM_NOYIELD);
      },
      nTimeoutMs);
}

std::string StatusLine(const WebWindow& w) { return w.frame->GetStatusBar().GetPaneText(0).str(); }

std::string HexSize(size_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", n);
  return text;
}

// A page cut in the middle of its transfer, its address typed into a
// maximized window: what came of it is laid out to its last word, and once
// the load has ended and the indicator rests the status line says why the
// page is incomplete, also after a toolbar prompt; the next load takes the
// message away. A cut page is no copy of the page for the disk cache, nor
// for the last pages kept in memory.
TEST_F(WebViewHttpTest, ACutPageShowsWhatCameAndTheStatusLineSaysItIsIncomplete) {
  std::string paragraph;
  while (paragraph.size() < 700) paragraph += "words that came ";
  paragraph += "lastword";
  const std::string page = "<title>Cut</title><h1>Heading</h1><p>" + paragraph;
  const std::string kCutShort = "The connection closed before the whole document arrived.";
  const std::string kDamaged = "The server's reply is damaged: its chunks cannot be read.";
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
  const struct {
    const char* what;
    const char* path;
    std::string reply;
    std::string status;
  } cases[] = {
      {"a reply short of its Content-Length", "/short.html",
       "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size() + 100) +
           "\r\n\r\n" + page,
       kCutShort},
      {"a chunked reply cut inside a chunk", "/inside.html",
       chunked + HexSize(page.size() + 100) + "\r\n" + page, kCutShort},
      {"chunks that cannot be read after the page", "/damaged.html",
       chunked + HexSize(page.size()) + "\r\n" + page + "\r\nzz\r\nmore\r\n0\r\n\r\n", kDamaged},
  };
  for (const auto& c : cases) m_site.Reply(c.path, c.reply);
  m_site.Page("/whole.html", "<title>Whole</title>whole");
  m_site.Start();
  WebWindow w = Open();
  ASSERT_TRUE(w.frame->IsZoomed());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TypeAddress(w, m_site.Url(c.path));
    ASSERT_TRUE(SettleAsTheProgramDoes(w));
    EXPECT_EQ(w.view->title.str(), "Cut");
    EXPECT_EQ(Text(*w.view), "Heading|" + paragraph);
    ASSERT_GT(w.view->elements.GetSize(), 0);
    CHtmlElement* pLast = w.view->elements.GetAt(w.view->elements.GetSize() - 1);
    EXPECT_NE(pLast->GetY(), NOT_LAID_OUT) << "the last words are laid out";
    EXPECT_EQ(StatusLine(w), c.status);
    // On the screen too: the bar painted anew shows nothing else.
    CGaugeBar& bar = w.frame->GetStatusBar();
    testsupport::PumpUntilWindow([&] { return ShownOnScreen(bar.m_hWnd) == PaintedNow(bar.m_hWnd); });
    const QImage shown = ShownOnScreen(bar.m_hWnd);
    bar.Invalidate();
    bar.UpdateWindow();
    EXPECT_TRUE(shown == ShownOnScreen(bar.m_hWnd)) << "the status line was never painted";
    w.frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(StatusLine(w), c.status) << "after a toolbar prompt";
    EXPECT_EQ(g_WebSettings.m_diskCache.Lookup(KeyOf(w.view->current).c_str()), nullptr);
    EXPECT_TRUE(Messages().empty());
    // Shown from memory after the first case: no transfer turns the
    // indicator.
    TypeAddress(w, m_site.Url("/whole.html"));
    ASSERT_TRUE(Settle(w));
    AfxGetApp()->OnIdle(0);
    EXPECT_EQ(w.view->title.str(), "Whole");
    EXPECT_EQ(StatusLine(w), "");
    // Not kept among the last pages as if it were whole: it is asked for
    // again, and the status line says again why it is incomplete.
    TypeAddress(w, m_site.Url(c.path));
    ASSERT_TRUE(SettleAsTheProgramDoes(w));
    EXPECT_EQ(m_site.Count(c.path), 2);
    EXPECT_EQ(StatusLine(w), c.status);
  }
}

// A server that takes the request and stays silent: once the reply timeout
// has passed and the indicator rests, the status line says so.
TEST_F(WebViewHttpTest, ASilentServerIsToldOnTheStatusLine) {
  WriteProfile("Winsock", "ReplyTimeout", "5");
  testsupport::QuietClock clock(5000);
  testsupport::ScriptedServer server;
  server.ExpectPrefix("GET /silent.html ")
      .Do([](testsupport::ScriptedServer::Session& session) {
        std::string line;
        while (session.ReadLine(line) && !line.empty()) {
        }
        return true;
      })
      .Do(clock.QuietStep())
      .ExpectClose();
  server.Start();
  WebWindow w = Open();
  TypeAddress(w, "127.0.0.1:" + std::to_string(server.Port()) + "/silent.html");
  ASSERT_TRUE(SettleAsTheProgramDoes(w, 30000));
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(StatusLine(w), "The web server 127.0.0.1 did not answer within 5 seconds.");
  EXPECT_TRUE(w.view->current.IsEmpty());
  EXPECT_TRUE(Messages().empty());
}

// A server that answers Not Modified to every request, also to one for the
// whole page: the load ends after that one request, and the status line
// says the server sent nothing to show.
TEST_F(WebViewHttpTest, NotModifiedToARequestForTheWholePageEndsTheLoad) {
  m_site.Reply("/same.html", "HTTP/1.0 304 Not Modified\r\n\r\n");
  m_site.Start();
  WebWindow w = Open();
  TypeAddress(w, m_site.Url("/same.html"));
  ASSERT_TRUE(SettleAsTheProgramDoes(w, 5000));
  EXPECT_EQ(m_site.Count("/same.html"), 1);
  EXPECT_EQ(StatusLine(w), "The server sent nothing to show: it answered that the page has not changed.");
  EXPECT_TRUE(w.view->current.IsEmpty());
  EXPECT_TRUE(Messages().empty());
}

// A page the program holds a copy of, asked for whole all the same (its
// copy has no time of the server's to ask about, or Reload asks so), answered
// Not Modified: the held copy is shown under its address after that one
// request, and the status line says nothing went wrong.
TEST_F(WebViewHttpTest, NotModifiedToARequestForTheWholePageShowsTheCopyHeld) {
  struct Case {
    const char* name;
    bool bServerTime;  // the first answer gave a Last-Modified
    bool bReload;      // asked again by Reload, else by typing it after two other pages
  };
  const Case cases[] = {
      {"a copy without the server's time, typed again", false, false},
      {"a copy with the server's time, reloaded", true, true},
  };
  const int nOldPages = g_WebSettings.m_nMaximumMemoryPages;
  g_WebSettings.m_nModificationCheck = MODCHECK_ALWAYS;
  g_WebSettings.m_nMaximumMemoryPages = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WebSite site;
    if (c.bServerTime) {
      site.Page("/kept.html", "<title>Kept</title>kept copy");
    } else {
      site.Reply("/kept.html", Ok("<title>Kept</title>kept copy"));
    }
    site.Page("/other.html", "<title>Other</title>other page");
    site.Page("/third.html", "<title>Third</title>third page");
    site.Start();
    WebWindow w = Open();
    TypeAddress(w, site.Url("/kept.html"));
    ASSERT_TRUE(SettleAsTheProgramDoes(w));
    ASSERT_EQ(w.view->title.str(), "Kept");
    site.Reply("/kept.html", "HTTP/1.0 304 Not Modified\r\n\r\n");
    if (c.bReload) {
      w.frame->SendMessage(WM_COMMAND, ID_WEB_RELOAD);
    } else {
      for (const char* path : {"/other.html", "/third.html"}) {
        TypeAddress(w, site.Url(path));
        ASSERT_TRUE(SettleAsTheProgramDoes(w));
      }
      ASSERT_EQ(w.view->title.str(), "Third");
      TypeAddress(w, site.Url("/kept.html"));
    }
    ASSERT_TRUE(SettleAsTheProgramDoes(w, 5000));
    EXPECT_EQ(site.Count("/kept.html"), 2);
    EXPECT_EQ(w.view->title.str(), "Kept");
    EXPECT_EQ(Text(*w.view), "kept copy");
    EXPECT_EQ(Caption(w), "Kept");
    EXPECT_EQ(UrlOf(w.view->current), site.Url("/kept.html"));
    CString location;
    w.frame->GetUrlBox().GetWindowText(location);
    EXPECT_EQ(location.str(), site.Url("/kept.html"));
    EXPECT_NE(StatusLine(w), "The server sent nothing to show: it answered that the page has not changed.");
    EXPECT_TRUE(Messages().empty());
    w.frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([&] { return Windows().empty(); }));
  }
  g_WebSettings.m_nMaximumMemoryPages = nOldPages;
}

// The server's page about an error (a 500) is shown, but it is no copy of
// the page: neither on disk nor among the last pages in memory. After a
// good answer and a Reload answered 500, or after a first visit answered
// 500, a new window asks the server and shows its good page; Back to the
// address in the first window shows no error either.
TEST_F(WebViewHttpTest, AnErrorAnswerIsShownButNeverKeptAsThePage) {
  const std::string kBroken =
      "HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/html\r\n\r\n<title>Broken</title>500 broken";
  const struct {
    const char* what;
    bool bFirstGood;  // the first visit was answered 200, the error came to a Reload
  } cases[] = {
      {"200, then a Reload answered 500", true},
      {"a first visit answered 500", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetWebStores();
    testsupport::WebSite site;
    site.Page("/other.html", "<title>Other</title>other page");
    if (c.bFirstGood) {
      site.Page("/p.html", "<title>Page</title>good page");
    } else {
      site.Reply("/p.html", kBroken);
    }
    site.Start();
    WebWindow first = Open();
    TypeAddress(first, site.Url("/p.html"));
    ASSERT_TRUE(SettleAsTheProgramDoes(first));
    if (c.bFirstGood) {
      ASSERT_EQ(Text(*first.view), "good page");
      site.Reply("/p.html", kBroken);
      first.frame->SendMessage(WM_COMMAND, ID_WEB_RELOAD);
      ASSERT_TRUE(SettleAsTheProgramDoes(first));
    }
    const int nAsked = c.bFirstGood ? 2 : 1;
    ASSERT_EQ(site.Count("/p.html"), nAsked);
    EXPECT_EQ(Text(*first.view), "500 broken") << "the error is shown";
    EXPECT_EQ(Caption(first), "Broken");
    // The server is well again.
    site.Page("/p.html", "<title>Page</title>good again");
    WebWindow second = Open();
    TypeAddress(second, site.Url("/p.html"));
    ASSERT_TRUE(Settle(second));
    EXPECT_EQ(site.Count("/p.html"), nAsked + 1) << "the new window asks the server";
    EXPECT_EQ(Text(*second.view), "good again");
    EXPECT_EQ(Caption(second), "Page");
    // Back to the address in the first window: the error page is no page
    // kept in memory.
    TypeAddress(first, site.Url("/other.html"));
    ASSERT_TRUE(SettleAsTheProgramDoes(first));
    ASSERT_EQ(Text(*first.view), "other page");
    first.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
    ASSERT_TRUE(Settle(first));
    EXPECT_EQ(Text(*first.view), "good again");
    EXPECT_EQ(Caption(first), "Page");
    EXPECT_TRUE(Messages().empty());
    for (const WebWindow& w : {second, first}) w.frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([&] { return Windows().empty(); }));
  }
}

// A Reload (the toolbar's command to the window) that gets no answer, the
// connection closed without one or refused, or Stop pressed before any of it
// came: the page stays shown as it was drawn, where it was scrolled to, under
// its caption and address, with its place in the Back list and its copy on
// disk; the status line says why. It is then kept as after a load of another
// address that failed the same way: left for another page, Back shows it at
// its place, from memory when there is no disk copy and the server is gone.
// A Reload that is answered shows the new copy from its top, an empty one
// (200 with no body) too; another address answered so shows an empty page.
TEST_F(WebViewHttpTest, AReloadThatGetsNoAnswerLeavesThePageShown) {
  enum class Answer { Closed, Refused, Stopped, NewCopy, Empty };
  enum class Load { Reload, Address };
  const struct {
    const char* what;
    Load load;
    Answer answer;
    bool bDiskCache;
    const char* status;  // the status line after the load
    std::vector<std::string> messages;
  } cases[] = {
      {"the connection closed without an answer",
       Load::Reload,
       Answer::Closed,
       true,
       "The connection closed before the whole document arrived.",
       {}},
      {"the connection refused",
       Load::Reload,
       Answer::Refused,
       true,
       "Cannot connect to server.",
       {"WinSock error 10061: Connection refused."}},
      {"the connection refused, no disk cache",
       Load::Reload,
       Answer::Refused,
       false,
       "Cannot connect to server.",
       {"WinSock error 10061: Connection refused."}},
      {"another address, the connection refused, no disk cache",
       Load::Address,
       Answer::Refused,
       false,
       "Cannot connect to server.",
       {"WinSock error 10061: Connection refused."}},
      {"Stop before any data, no disk cache", Load::Reload, Answer::Stopped, false, "", {}},
      {"another address, Stop before any data, no disk cache", Load::Address, Answer::Stopped, false, "", {}},
      {"a new copy", Load::Reload, Answer::NewCopy, true, "", {}},
      {"an empty new copy", Load::Reload, Answer::Empty, true, "", {}},
      {"another address, an empty page", Load::Address, Answer::Empty, true, "", {}},
  };
  const std::string page = Paragraphs(60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetWebStores();
    g_WebSettings.m_bEnableDiskCache = c.bDiskCache ? 1 : 0;
    auto site = std::make_unique<testsupport::WebSite>();
    site->Page("/first.html", "<title>First</title>first page");
    site->Page("/p.html", page);
    site->Start();
    const std::string url = site->Url("/p.html");
    // The address asked for: the page's own, or another one of its server.
    const std::string asked = c.load == Load::Reload ? url : site->Url("/other.html");
    const std::string askedPath = asked.substr(asked.rfind('/'));
    WebWindow w = Open();
    ASSERT_TRUE(w.frame->IsZoomed());
    for (const char* path : {"/first.html", "/p.html"}) {
      TypeAddress(w, site->Url(path));
      ASSERT_TRUE(SettleAsTheProgramDoes(w));
    }
    const std::string text = Text(*w.view);
    ASSERT_EQ(text.rfind("Paragraph number 0 ", 0), 0u) << text;
    w.view->SetFocus();
    AfxSimulateKey(w.view->m_hWnd, VK_NEXT, 0, "");
    const int scrolled = w.view->scrollY;
    ASSERT_GT(scrolled, 0);
    const int nIndex = w.view->historyIndex;
    const size_t nHistory = w.view->history.size();
    const QImage drawn = PaintedNow(w.view->m_hWnd);
    const size_t nMessages = Messages().size();
    const int nAsked = site->Count(askedPath);
    auto gate = std::make_shared<testsupport::ScriptGate>();
    if (c.answer == Answer::Refused) {
      site.reset();
      ASSERT_FALSE(testsupport::LoopbackAccepts(std::stoi(url.substr(url.rfind(':') + 1))));
    } else if (c.answer == Answer::Closed) {
      site->Reply("/p.html", "");
    } else if (c.answer == Answer::Stopped) {
      site->Reply(askedPath, WebReply{Ok(page), 0, 0, gate, 0});
    } else if (c.answer == Answer::NewCopy) {
      site->Page("/p.html", "<title>New</title>" + page.substr(page.find("</title>") + 8));
    } else {
      site->Page(askedPath, "");
    }
    if (c.load == Load::Reload) {
      w.frame->SendMessage(WM_COMMAND, ID_WEB_RELOAD);
    } else {
      TypeAddress(w, asked);
    }
    if (c.answer == Answer::Stopped) {
      // Stop once the server has the request, while the window shows it loads.
      CQVAnimationButton& indicator = w.frame->GetAnimationButton();
      ASSERT_TRUE(PumpUntil([&] {
        AfxGetApp()->OnIdle(0);
        return site->Count(askedPath) == nAsked + 1 && indicator.IsAnimating();
      }));
      w.frame->SendMessage(WM_COMMAND, ID_WEB_STOP);
      ASSERT_TRUE(Settle(w));
      // The program's next idle time rests the indicator.
      AfxGetApp()->OnIdle(0);
      EXPECT_FALSE(indicator.IsAnimating());
    } else {
      ASSERT_TRUE(SettleAsTheProgramDoes(w));
    }
    if (site) {
      EXPECT_EQ(site->Count(askedPath), nAsked + 1) << "the page was asked for";
    }
    const bool bAnswered = c.answer == Answer::NewCopy || c.answer == Answer::Empty;
    // The page shown now: a new one when another address was answered.
    const bool bOther = bAnswered && c.load == Load::Address;
    const std::string shownUrl = bOther ? asked : url;
    if (c.answer == Answer::NewCopy) {
      EXPECT_EQ(Text(*w.view), text);
      EXPECT_EQ(Caption(w), "New");
      EXPECT_EQ(w.view->scrollY, 0) << "the new copy shows from its top";
    } else if (c.answer == Answer::Empty) {
      EXPECT_EQ(Text(*w.view), "") << "the empty page is shown";
      EXPECT_EQ(Caption(w), shownUrl);
      EXPECT_EQ(w.view->scrollY, 0);
    } else {
      EXPECT_EQ(Text(*w.view), text);
      EXPECT_EQ(Caption(w), "Long");
      EXPECT_EQ(w.view->scrollY, scrolled);
      EXPECT_TRUE(PaintedNow(w.view->m_hWnd) == drawn) << "the view draws the page as before";
    }
    EXPECT_EQ(UrlOf(w.view->current), shownUrl);
    CString location;
    w.frame->GetUrlBox().GetWindowText(location);
    EXPECT_EQ(location.str(), c.load == Load::Reload ? url : asked);
    EXPECT_EQ(w.view->historyIndex, nIndex + (bOther ? 1 : 0));
    EXPECT_EQ(w.view->history.size(), nHistory + (bOther ? 1 : 0));
    EXPECT_EQ(StatusLine(w), c.status);
    if (c.bDiskCache) {
      EXPECT_NE(g_WebSettings.m_diskCache.Find(shownUrl.c_str()), nullptr) << "the disk copy is kept";
    }
    // A refused connection is told as every one is.
    std::vector<std::string> all = Messages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(nMessages), all.end()), c.messages);
    // Another page, then Back with the server gone.
    const std::string shown = Text(*w.view);
    testsupport::WebSite other;
    other.Page("/q.html", "<title>Q</title>q page");
    other.Start();
    TypeAddress(w, other.Url("/q.html"));
    ASSERT_TRUE(SettleAsTheProgramDoes(w));
    ASSERT_EQ(Text(*w.view), "q page");
    site.reset();
    const size_t nBefore = Messages().size();
    w.frame->SendMessage(WM_COMMAND, ID_WEB_GO_BACK);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(UrlOf(w.view->current), shownUrl);
    EXPECT_EQ(Text(*w.view), shown) << "Back shows the page";
    EXPECT_EQ(w.view->scrollY, bAnswered ? 0 : scrolled) << "where it was left";
    all = Messages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(nBefore), all.end()),
              std::vector<std::string>{});
    w.frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([&] { return Windows().empty(); }));
  }
  g_WebSettings.m_bEnableDiskCache = 1;
}

// Blanks around a typed or pasted address are no part of it.
TEST_F(WebViewHttpTest, BlanksAroundATypedAddressAreDropped) {
  m_site.Page("/b1.html", "<title>B1</title>b1");
  m_site.Page("/b2.html", "<title>B2</title>b2");
  m_site.Page("/b3.html", "<title>B3</title>b3");
  m_site.Start();
  const std::string host = "127.0.0.1:" + std::to_string(m_site.Port());
  const struct {
    std::string typed;
    const char* path;
    const char* title;
  } cases[] = {
      {"  " + m_site.Url("/b1.html"), "/b1.html", "B1"},
      {m_site.Url("/b2.html") + "   ", "/b2.html", "B2"},
      {" \t" + host + "/b3.html \t", "/b3.html", "B3"},
  };
  WebWindow w = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.typed + "]");
    TypeAddress(w, c.typed);
    ASSERT_TRUE(Settle(w));
    EXPECT_EQ(w.view->title.str(), c.title);
    const std::string line = std::string("GET ") + c.path + " HTTP/1.0\r\n";
    EXPECT_EQ(m_site.Requests().back().substr(0, line.size()), line);
    EXPECT_TRUE(Messages().empty());
  }
}

}  // namespace
}  // namespace webtest
