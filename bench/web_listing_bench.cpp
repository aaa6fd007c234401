// The browser's generated pages and its inline images, beside a peer, in
// one run.
//
// Listings: a 50,000-entry FTP directory (from the session's parsed reply,
// an FTP link session that answers at once) and a 20,000-line gopher menu
// (from a loopback gopher server), each from reply to painted page in a web
// window; beside QTextBrowser showing the same generated HTML (written from
// the same reply) in a window of the same size. A generated page lists at
// most kMostListedItems items (5,000) and says how many more there are, so
// both sides show a page of that many items, not the whole reply: the
// "shown:" line counts them on the page, and the row names say so.
//
// Images: a page of 200 inline GIFs (WIDTH and HEIGHT given) from a loopback
// HTTP server until the last is painted, with the disk cache off; beside
// curl --parallel --parallel-max 4 fetching the same page and pictures.
//
// Rounds interleave ours and the peer's, alternating which goes first; the
// closing table (bench/Rounds.h) gives the first, best and median of both
// and of the ratio ours / peer (below 1.0: ours is faster) against the
// targets: listings no slower than QTextBrowser, images no slower than
// curl. curl is another program: with WENDARO_BENCH_CLOCK=cpu the images row
// reads both sides from the processor time of this process (the loopback
// server's thread included) and its children (the shell and curl), else
// from the wall clock.
//
//   web_listing_bench [rounds]   (default 5)

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/LoopbackServer.h"
#include "bench/Rounds.h"
#include "bench/WebBench.h"
#include "net/NetApi.h"
#include "net/WebMessages.h"
#include "platform/core/MessageQueue.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/FtpLinkSession.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "shell/SuiteAppBase.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebListings.h"
#include "web/WebSettings.h"
#include "web/WebView.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kFtpEntries = 50000;
constexpr int kGopherLines = 20000;
constexpr int kImages = 200;

std::vector<CFtpApiListEntry> FtpEntries() {
  std::vector<CFtpApiListEntry> entries;
  for (int i = 0; i < kFtpEntries; ++i) {
    CFtpApiListEntry e;
    e.m_nKind = i % 10 == 0 ? 0 : 1;
    e.m_strName.Format("%s%05d%s", e.m_nKind ? "file" : "dir", i, e.m_nKind ? ".txt" : "");
    e.m_strLine.Format("%s 1 ftp ftp %8d Jan  1  2026 %s", e.m_nKind ? "-rw-r--r--" : "drwxr-xr-x", i * 37,
                       e.m_strName.c_str());
    entries.push_back(e);
  }
  return entries;
}

// The items a generated listing page shows: each has its icon.
int ItemsShown(const CString& page) {
  int n = 0;
  for (const char* p = page.c_str(); (p = std::strstr(p, "SRC=\"$$$_WEB_")) != nullptr; ++p) ++n;
  return n;
}

std::string GopherMenu() {
  std::string menu;
  for (int i = 0; i < kGopherLines; ++i) {
    const char type = "0119g"[i % 5];
    menu += type + std::string("Item number ") + std::to_string(i) + "\t/item" + std::to_string(i) +
            "\t127.0.0.1\t70\r\n";
  }
  return menu + ".\r\n";
}

// An FTP link session whose server answers at once with the listing.
class CInstantFtpSession : public CFtpLinkSession {
 public:
  explicit CInstantFtpSession(const std::vector<CFtpApiListEntry>& entries) : m_entries(entries) {}
  BOOL Open(CWnd* pOwner, UINT nMsg, const CString&, const CString&, const CString&, int) override {
    m_pOwner = pOwner;
    m_nMsg = nMsg;
    return Post(FTPLINK_LOGGED_IN);
  }
  BOOL List(const CString&) override { return Post(FTPLINK_DONE); }
  BOOL ChangeDir(const CString&, BOOL) override { return Post(FTPLINK_DONE); }
  BOOL ChangeDirOnly(const CString&) override {
    m_bDirectory = TRUE;
    return Post(FTPLINK_DONE);
  }
  BOOL Retrieve(const CString&, const CString&, BOOL) override { return FALSE; }
  void Reset() override {}
  BOOL IsLoggedIn() const override { return TRUE; }
  BOOL GetDirectoryOk() const override { return m_bDirectory; }
  void SetDirectoryOk(BOOL bOk) override { m_bDirectory = bOk; }
  int GetListingCount() const override { return static_cast<int>(m_entries.size()); }
  const CFtpApiListEntry& GetListingEntry(int i) const override { return m_entries[size_t(i)]; }
  const CString& GetLocalFile() const override { return m_file; }
  CString GetFailureText() const override { return CString(); }

 private:
  BOOL Post(int nCode) { return m_pOwner->PostMessage(m_nMsg, nCode, 0); }
  const std::vector<CFtpApiListEntry>& m_entries;
  CWnd* m_pOwner = nullptr;
  UINT m_nMsg = 0;
  BOOL m_bDirectory = FALSE;
  CString m_file;
};

// A small GIF: 16 x 16, two colours, uncompressed LZW (clear code every
// few pixels keeps every code at three bits).
std::string SmallGif(int seed) {
  std::string gif = "GIF89a";
  gif += std::string("\x10\x00\x10\x00\x80\x00\x00", 7);
  gif += std::string(1, char(seed & 0xFF)) + "\x00\x00" + "\xFF\xFF\xFF";
  gif += std::string("\x2C\x00\x00\x00\x00\x10\x00\x10\x00\x00\x02", 11);
  // Codes of three bits: clear (4), then pixels, a clear before the table grows.
  std::vector<int> codes;
  for (int i = 0; i < 256; ++i) {
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back((i + seed) % 2);
  }
  codes.push_back(5);
  std::string data;
  unsigned bits = 0, nBits = 0;
  for (int code : codes) {
    bits |= unsigned(code) << nBits;
    nBits += 3;
    while (nBits >= 8) {
      data += char(bits & 0xFF);
      bits >>= 8;
      nBits -= 8;
    }
  }
  if (nBits) data += char(bits & 0xFF);
  for (size_t i = 0; i < data.size(); i += 255) {
    const std::string block = data.substr(i, 255);
    gif += char(block.size());
    gif += block;
  }
  gif += '\0';
  gif += ';';
  return gif;
}

// The peer gets the built-in pictures the pages name as they are, as the
// web window does, rather than looking for files of those names.
class PeerBrowser : public QTextBrowser {
 public:
  PeerBrowser() : m_icon(16, 16, QImage::Format_RGB32) { m_icon.fill(Qt::gray); }
  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::ImageResource && name.toString().startsWith("$$$")) return m_icon;
    return QTextBrowser::loadResource(type, name);
  }

 private:
  QImage m_icon;
};

class OurWindow : public CWebBenchWindow {
 public:
  OurWindow() : CWebBenchWindow(kWidth, kHeight) {}
  void Show(const std::string& url, bool bImages) {
    View()->NavigateTo(url.c_str());
    Settle(bImages);
    View()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  StartGuiApp(argv);
  CMessageBoxScript boxes;
  const CWebBenchHome benchHome("web_listing_bench");
  const fs::path& home = benchHome.Path();
  g_WebSettings.m_bEnableDiskCache = 0;

  const std::vector<CFtpApiListEntry> entries = FtpEntries();
  ShellServices().createFtpLinkSession = [&entries] { return std::make_unique<CInstantFtpSession>(entries); };
  const std::string menu = GopherMenu();
  LoopbackServer gopher([&menu](const std::string&) { return menu; });

  std::vector<std::string> gifs;
  std::string page = "<title>Pictures</title>\n";
  for (int i = 0; i < kImages; ++i) {
    gifs.push_back(SmallGif(i));
    page += "<img width=16 height=16 src=\"/g" + std::to_string(i) + ".gif\">\n";
  }
  LoopbackServer web([&](const std::string& request) {
    const size_t space = request.find(' ', 4);
    const std::string path =
        request.size() > 4 && space != std::string::npos ? request.substr(4, space - 4) : "";
    std::string body = page, type = "text/html";
    if (path.rfind("/g", 0) == 0) {
      body = gifs[size_t(std::atoi(path.c_str() + 2)) % gifs.size()];
      type = "image/gif";
    }
    return "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(web.Port());
  // The menu page as a local file too: the same page without the transfer.
  const fs::path menuFile = home / "menu.html";
  {
    const CString html = MakeGopherMenuPage("127.0.0.1", "/1", menu.data(), menu.size());
    FILE* f = std::fopen(menuFile.c_str(), "w");
    std::fwrite(html.c_str(), 1, size_t(html.GetLength()), f);
    std::fclose(f);
  }
  const fs::path urlList = home / "curl.txt";
  {
    std::string config = "url = \"" + base + "/pictures.html\"\noutput = \"/dev/null\"\n";
    for (int i = 0; i < kImages; ++i)
      config += "url = \"" + base + "/g" + std::to_string(i) + ".gif\"\noutput = \"/dev/null\"\n";
    FILE* f = std::fopen(urlList.c_str(), "w");
    std::fputs(config.c_str(), f);
    std::fclose(f);
  }
  const bool bCurl = std::system("curl --version >/dev/null 2>&1") == 0;
  const std::string curl =
      "curl -s --no-progress-meter --parallel --parallel-max 4 -K '" + urlList.string() + "'";

  // What each side shows: the pages both get, counted.
  const int ftpShown = ItemsShown(MakeFtpListingPage(
      "/r0/", kFtpEntries, [&](int i) -> const CFtpApiListEntry& { return entries[size_t(i)]; }));
  const int gopherShown = ItemsShown(MakeGopherMenuPage("127.0.0.1", "/1r0", menu.data(), menu.size()));
  std::printf(
      "web_listing_bench: an FTP directory of %d entries, a gopher menu of %d lines, a page of %d GIFs\n",
      kFtpEntries, kGopherLines, kImages);
  std::printf(
      "shown: the FTP listing page %d of the %d entries and the gopher menu page %d of the %d lines, each "
      "with a line counting the rest (ours and QTextBrowser, the same generated page); the page and its %d "
      "GIFs (%s)\n",
      ftpShown, kFtpEntries, gopherShown, kGopherLines, kImages,
      bCurl ? "ours painted, curl fetched" : "not timed: curl is not installed");
  const std::string ftpRow =
      "FTP listing page, " + std::to_string(ftpShown) + " of " + std::to_string(kFtpEntries) + " entries";
  const std::string menuRow =
      "gopher menu page, " + std::to_string(gopherShown) + " of " + std::to_string(kGopherLines) + " lines";
  const std::string menuFileRow = menuRow + ", from a file";
  const std::string gifsRow = std::to_string(kImages) + " inline GIFs";
  bench::Table table("web_listing_bench");
  table.AddRow(ftpRow, "QTextBrowser", "ms", bench::Better::Lower, 1.0);
  table.AddRow(menuRow, "QTextBrowser", "ms", bench::Better::Lower, 1.0);
  table.AddRow(menuFileRow, "QTextBrowser", "ms", bench::Better::Lower, 1.0);
  table.AddRow(gifsRow, "curl --parallel --parallel-max 4", "ms", bench::Better::Lower, 1.0, 0,
               bench::Timing::WithChildren);
  if (!bCurl) table.Refuse(gifsRow, "curl is not installed");
  std::printf("%d rounds, who goes first alternating; %s (the pictures: %s)\n", rounds, bench::ClockName(),
              bench::ClockName(bench::Timing::WithChildren));
  for (const char* name : {"blank1.html", "blank2.html"}) {
    FILE* f = std::fopen((home / name).c_str(), "w");
    std::fputs("<title>Blank</title>", f);
    std::fclose(f);
  }
  int blankTurn = 0;
  {
    OurWindow ours;
    PeerBrowser qt;
    qt.resize(kWidth, kHeight);
    qt.show();
    auto qtShow = [&](const CString& html) {
      qt.setHtml(QString::fromUtf8(html.c_str(), html.GetLength()));
      qt.viewport()->repaint();
      // The rest of its layout runs from the event loop: it is the peer's
      // time, not the next step's.
      qt.document()->size();
      QCoreApplication::processEvents();
    };
    for (int round = 0; round < rounds; ++round) {
      auto both = [&](const std::string& name, const std::function<void()>& ourFn,
                      const std::function<void()>& peerFn, bench::Timing timing = bench::Timing::InThread) {
        // The last page goes before the clock starts: each step times the
        // page it shows, not the one it leaves.
        ours.Show(FileUrl((home / (blankTurn++ % 2 ? "blank1.html" : "blank2.html")).string()), false);
        qt.clear();
        QCoreApplication::processEvents();
        const bench::RoundMs ms = bench::TimeInOrder(round, ourFn, peerFn, timing);
        table.Add(name, round, ms.ours, ms.peer);
      };
      const std::string tag = "r" + std::to_string(round);
      if (bCurl) {
        both(
            gifsRow, [&] { ours.Show(base + "/pictures.html?" + tag, true); },
            [&] {
              if (std::system(curl.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
            },
            bench::Timing::WithChildren);
      }
      both(
          ftpRow, [&] { ours.Show("ftp://127.0.0.1/" + tag + "/", false); },
          [&] {
            qtShow(MakeFtpListingPage(("/" + tag + "/").c_str(), kFtpEntries,
                                      [&](int i) -> const CFtpApiListEntry& { return entries[size_t(i)]; }));
          });
      both(
          menuRow,
          [&] { ours.Show("gopher://127.0.0.1:" + std::to_string(gopher.Port()) + "/1" + tag, false); },
          [&] { qtShow(MakeGopherMenuPage("127.0.0.1", ("/1" + tag).c_str(), menu.data(), menu.size())); });
      const fs::path roundFile = home / ("menu-" + tag + ".html");
      fs::copy_file(menuFile, roundFile, fs::copy_options::overwrite_existing);
      both(
          menuFileRow, [&] { ours.Show(FileUrl(roundFile.string()), false); },
          [&] { qtShow(MakeGopherMenuPage("127.0.0.1", ("/1" + tag).c_str(), menu.data(), menu.size())); });
      table.PrintRound(round);
    }
  }
  table.Print();
  ShellServices().createFtpLinkSession = nullptr;
  return 0;
}
