// The web window beside QTextBrowser, on the same pages in the same run.
//
// Open to painted: ours goes to the page as a file: address in a web window
// (read, parsed, laid out as it arrives) and paints the window; Qt reads the
// same file, sets it into a QTextBrowser of the same size, finishes its
// layout and paints it.
// Inputs: every HTML file under /usr/share/doc, and a generated page of about
// 10 MB. Then a line step (one step down, painted) at the top and at the
// bottom of a page of 100,000 elements in each. Rounds interleave ours and
// Qt's, alternating which goes first; the closing table (bench/Rounds.h)
// gives the first, best and median of both and of the ratio ours / Qt (below
// 1.0: ours is faster). A page that does not appear within the limit (30 s,
// or WEB_VIEW_BENCH_PAGE_LIMIT seconds) is stopped, named and left out, and
// the run goes on.
//
//   web_view_bench [megabytes] [rounds]   (defaults 10 and 5)

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTextBrowser>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "bench/WebBench.h"
#include "net/NetApi.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebView.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1000;
constexpr int kHeight = 700;

std::vector<std::string> DocFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc",
                                                  fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if ((ext == ".html" || ext == ".htm") && it->is_regular_file(ec)) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string GeneratedPage(size_t target) {
  std::mt19937 rng(1996);
  static const char* kWords[] = {"the",  "page", "browser", "&amp;", "link",
                                 "text", "with", "more",    "words", "and"};
  auto words = [&](size_t n) {
    std::string out;
    while (out.size() < n) out += std::string(kWords[rng() % 10]) + (rng() % 12 ? " " : "\n");
    return out;
  };
  std::string page = "<HTML><HEAD><TITLE>Generated page</TITLE></HEAD>\n<BODY>\n";
  for (int n = 0; page.size() < target; ++n) {
    page += "<H2>Section " + std::to_string(n) + "</H2>\n";
    for (int p = 0; p < 6; ++p)
      page += "<P>" + words(600 + rng() % 1200) + " <B>bold " + words(40) +
              "</B> <A HREF=\"x.html\">a link</A>\n";
    page += "<UL>";
    for (int i = 0; i < 8; ++i) page += "<LI>" + words(80);
    page += "</UL><HR>\n<PRE>\n" + words(300) + "</PRE>\n";
  }
  return page + "</BODY></HTML>\n";
}

// 100,000 elements: 50,000 paragraphs of one text run each.
std::string LongPage() {
  std::string page = "<title>Long</title>\n";
  for (int i = 0; i < 50000; ++i) page += "<p>Paragraph " + std::to_string(i) + "\n";
  return page;
}

// The web window, with the steps measured here.
class OurWindow : public CWebBenchWindow {
 public:
  OurWindow() : CWebBenchWindow(kWidth, kHeight) {}
  // Opens the file and paints the window; false (after saying which) when
  // the page did not appear within the limit, which stops its load.
  bool Open(const std::string& path) {
    const bool bShown = Navigate(path, PageLimitSeconds());
    if (!bShown) std::printf("page not shown within %.0f s, stopped: %s\n", PageLimitSeconds(), path.c_str());
    View()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return bShown;
  }
  // The limit for one page (WEB_VIEW_BENCH_PAGE_LIMIT seconds, 30 unless set).
  static double PageLimitSeconds() {
    static const double limit = [] {
      const char* v = std::getenv("WEB_VIEW_BENCH_PAGE_LIMIT");
      const double n = v ? std::atof(v) : 0;
      return n > 0 ? n : 30.0;
    }();
    return limit;
  }
  // One line step down, painted.
  void Step() { View()->OnVScroll(SB_LINEDOWN, 0, nullptr); }
  void Bottom() {
    View()->OnVScroll(SB_BOTTOM, 0, nullptr);
    View()->OnVScroll(SB_LINEUP, 0, nullptr);
    View()->OnVScroll(SB_LINEUP, 0, nullptr);
    View()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  void Top() {
    View()->OnVScroll(SB_TOP, 0, nullptr);
    View()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
};

class QtWindow {
 public:
  QtWindow() {
    m_browser.resize(kWidth, kHeight);
    m_browser.show();
  }
  void Open(const std::string& path) {
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    m_browser.setHtml(QString::fromUtf8(bytes));
    // Qt lays out the rest of the page from the event loop, after the first
    // paint: that is the peer's time too, not the next step's. The size
    // finishes the layout; the events left (scroll bars) run before the
    // paint.
    (void)m_browser.document()->size();
    QCoreApplication::processEvents();
    m_browser.viewport()->repaint();
  }
  void Step() {
    m_browser.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_browser.viewport()->repaint();
  }
  void Bottom() {
    QScrollBar* bar = m_browser.verticalScrollBar();
    bar->setValue(bar->maximum() - 3 * bar->singleStep());
    m_browser.viewport()->repaint();
  }
  void Top() {
    m_browser.verticalScrollBar()->setValue(0);
    m_browser.viewport()->repaint();
  }

 private:
  QTextBrowser m_browser;
};

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 10;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  StartGuiApp(argv);
  CMessageBoxScript boxes;
  const CWebBenchHome benchHome("web_view_bench");
  const fs::path& home = benchHome.Path();

  // WEB_VIEW_BENCH_NO_DOCS: the generated pages alone.
  std::vector<std::string> docs =
      std::getenv("WEB_VIEW_BENCH_NO_DOCS") ? std::vector<std::string>() : DocFiles();
  const std::string generated = (home / "generated.html").string(), longPage = (home / "long.html").string();
  std::ofstream(generated, std::ios::binary) << GeneratedPage(megabytes << 20);
  std::ofstream(longPage, std::ios::binary) << LongPage();
  std::printf("%zu pages under /usr/share/doc; a generated page of %zu MB; a long page of 100,000 elements\n",
              docs.size(), megabytes);
  std::printf("each line: ours / QTextBrowser (ratio ours / Qt)\n");

  bench::Table table("web_view_bench");
  for (const char* name : {"/usr/share/doc pages", "generated page", "long page", "line step at the top",
                           "line step at the bottom"})
    table.AddRow(name, "QTextBrowser", "ms", bench::Better::Lower, 1.0);
  std::vector<double> topSteps, bottomSteps;  // ours
  {
    OurWindow ours;
    QtWindow qt;
    // Once untimed: a page that does not appear within the limit is named
    // and left out of the rounds on both sides, so that the rest goes on.
    const size_t nDocs = docs.size();
    docs.erase(std::remove_if(docs.begin(), docs.end(), [&](const std::string& f) { return !ours.Open(f); }),
               docs.end());
    if (docs.size() != nDocs)
      std::printf("%zu of %zu pages left out: not shown within the limit\n", nDocs - docs.size(), nDocs);
    for (int round = 0; round < rounds; ++round) {
      auto both = [&](const char* name, const std::function<void()>& ourFn,
                      const std::function<void()>& qtFn) {
        const bench::RoundMs ms = bench::TimeInOrder(round, ourFn, qtFn);
        table.Add(name, round, ms.ours, ms.peer);
        return ms.ours;
      };
      if (!docs.empty())
        both(
            "/usr/share/doc pages",
            [&] {
              for (const std::string& f : docs) ours.Open(f);
            },
            [&] {
              for (const std::string& f : docs) qt.Open(f);
            });
      both(
          "generated page", [&] { ours.Open(generated); }, [&] { qt.Open(generated); });
      both(
          "long page", [&] { ours.Open(longPage); }, [&] { qt.Open(longPage); });
      ours.Top();
      qt.Top();
      topSteps.push_back(both(
          "line step at the top", [&] { ours.Step(); }, [&] { qt.Step(); }));
      ours.Bottom();
      qt.Bottom();
      bottomSteps.push_back(both(
          "line step at the bottom", [&] { ours.Step(); }, [&] { qt.Step(); }));
      std::fprintf(stderr, "round %d done (%d elements)\n", round + 1, ours.View()->elements.GetSize());
      table.PrintRound(round);
    }
  }
  std::printf("clock: %s\n", bench::ClockName());
  table.Print();
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("bottom step / top step, ours: best %.2f, median %.2f\n",
              *std::min_element(bottomSteps.begin(), bottomSteps.end()) /
                  *std::min_element(topSteps.begin(), topSteps.end()),
              median(bottomSteps) / median(topSteps));
  return 0;
}
