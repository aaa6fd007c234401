// The web window's printing and Find Next beside QTextDocument, on the same
// HTML in the same run.
//
// Print: the largest HTML page under /usr/share/doc and a generated page of
// about 300 printed pages, each open in a web window, printed to a PDF file
// (the print dialog answered at once); beside QTextDocument::print to a PDF
// QPrinter of the same paper and resolution, the document set from the same
// HTML beforehand.
// Find Next: a word that only the end of a generated 10 MB page holds,
// searched from the start; beside QTextDocument::find on the same HTML.
//
// Rounds interleave ours and the peer's, alternating which goes first; the
// closing table (bench/Rounds.h) gives the first, best and median of both
// and of the ratio ours / peer (below 1.0: ours is faster).
//
//   web_print_bench [rounds]   (default 5)

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "net/NetApi.h"
#include "platform/core/MessageQueue.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Print.h"
#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/SuiteAppBase.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebSettings.h"
#include "web/WebStandIns.h"
#include "web/WebView.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNeedle = "zyzzyvaterminus";

std::string LargestDocPage() {
  std::string best;
  uintmax_t bestSize = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc",
                                                  fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if ((ext != ".html" && ext != ".htm") || !it->is_regular_file(ec)) continue;
    const uintmax_t size = it->file_size(ec);
    if (!ec && size > bestSize) {
      bestSize = size;
      best = it->path().string();
    }
  }
  return best;
}

// About 33 of these paragraphs fill an A4 page between half-inch margins.
std::string PrintedPages(int pages) {
  std::string page = "<title>Three hundred pages</title>\n";
  for (int p = 0; p < pages; ++p) {
    page += "<h2>Page " + std::to_string(p + 1) + "</h2>\n";
    for (int i = 0; i < 32; ++i)
      page +=
          "<p>Line " + std::to_string(i) + " of a printed page, with <b>bold</b> and <i>italic</i> words.\n";
  }
  return page;
}

// Paragraphs of plain words up to about `target` bytes, the needle last.
std::string FindPage(size_t target) {
  static const char* kWords[] = {"printer", "page", "browser", "find", "link", "text", "with", "more"};
  std::string page = "<title>Find</title>\n";
  unsigned n = 1;
  while (page.size() < target) {
    page += "<p>";
    for (int w = 0; w < 120; ++w) {
      n = n * 1103515245u + 12345u;
      page += kWords[(n >> 16) % 8];
      page += ' ';
    }
    page += "\n";
  }
  return page + "<p>The end: " + kNeedle + "\n";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BenchApp : public CSuiteAppBase {
 public:
  BenchApp() : CSuiteAppBase("Wendaro") {}
};

class OurWindow {
 public:
  OurWindow() {
    m_pMain = new CMDIFrameWnd;
    m_pMain->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 850));
    m_app.m_pMainWnd = m_pMain;
    m_pMain->ShowWindow(SW_SHOW);
    m_pTemplate = new CMultiDocTemplate(9, RUNTIME_CLASS(CWebDoc), RUNTIME_CLASS(CWWWMDIChildWnd),
                                        RUNTIME_CLASS(CWebView));
    m_app.AddDocTemplate(m_pTemplate);
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    m_pView = static_cast<CWebView*>(pDoc->GetNextView(pos));
    Settle();
  }
  ~OurWindow() { m_pMain->DestroyWindow(); }

  void Settle() {
    AfxRunNestedLoop([this] {
      MSG msg;
      return m_pView->input || m_pView->connection ||
             PeekMessage(&msg, m_pView->m_hWnd, 0, 0, PM_NOREMOVE | PM_NOYIELD);
    });
  }
  void Open(const std::string& path) {
    m_pView->NavigateTo(("file://localhost" + path).c_str());
    Settle();
  }
  CWebView* View() const { return m_pView; }

 private:
  BenchApp m_app;
  CMDIFrameWnd* m_pMain = nullptr;
  CMultiDocTemplate* m_pTemplate = nullptr;
  CWebView* m_pView = nullptr;
};

void QtPrint(QTextDocument& doc, const std::string& pdf) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(300);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setOutputFileName(QString::fromStdString(pdf));
  doc.print(&printer);
}

void OurPrint(OurWindow& ours, const std::string& pdf) {
  PrinterSettings settings;
  settings.outputFile = pdf.c_str();
  CPrintDialog::SetTestAnswer(IDOK, &settings);
  ours.View()->OnPrintCmd();
  CPrintDialog::SetTestAnswer(-1);
}

int PdfPages(const std::string& pdf) {
  FILE* p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  char line[512];
  int pages = -1;
  while (fgets(line, sizeof line, p))
    if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
  pclose(p);
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int s_argc = 1;
  AfxInitGuiApp(s_argc, argv);
  CMessageBoxScript boxes;
  const fs::path home = fs::temp_directory_path() / ("web_print_bench." + std::to_string(getpid()));
  fs::create_directories(home / "data");
  g_ExeDir = (home.string() + "/").c_str();
  g_DataDir = (home.string() + "/data/").c_str();
  g_ProfileFile = (home.string() + "/pavlune.ini").c_str();
  g_pNetApi = new CNetApi;
  g_pNetApi->LoadWinsock("wsock32.dll");
  SetEngineSettings(&g_WebSettings);
  g_WebSettings.SetWebDataDirectory((home.string() + "/WWW").c_str());
  g_WebSettings.GetDataDirectory();
  g_WebSettings.m_nMaximumMemoryPages = 0;
  CWebSettings::m_bBlankPage = 1;

  struct Input {
    std::string row, path;
  };
  std::vector<Input> prints;
  const std::string largest = LargestDocPage();
  if (!largest.empty()) prints.push_back({"print largest doc page", largest});
  const std::string generated = (home / "pages.html").string();
  std::ofstream(generated, std::ios::binary) << PrintedPages(300);
  prints.push_back({"print 300 pages", generated});
  const std::string findPath = (home / "find.html").string();
  std::ofstream(findPath, std::ios::binary) << FindPage(size_t(10) << 20);

  bench::Table table("web_print_bench");
  for (const Input& in : prints) table.AddRow(in.row, "QTextDocument::print", "ms", bench::Better::Lower);
  table.AddRow("find next through 10 MB", "QTextDocument::find", "ms", bench::Better::Lower);

  {
    OurWindow ours;
    for (const Input& in : prints) {
      QTextDocument doc;
      doc.setHtml(QString::fromUtf8(QByteArray::fromStdString(ReadFile(in.path))));
      ours.Open(in.path);
      const std::string ourPdf = (home / "ours.pdf").string(), qtPdf = (home / "qt.pdf").string();
      for (int round = 0; round < rounds; ++round) {
        double o = 0, q = 0;
        bench::InOrder(
            round,
            [&] {
              bench::Stopwatch watch;
              OurPrint(ours, ourPdf);
              o = watch.Ms();
            },
            [&] {
              bench::Stopwatch watch;
              QtPrint(doc, qtPdf);
              q = watch.Ms();
            });
        table.Add(in.row, round, o, q);
        table.PrintRound(round);
      }
      std::printf("%s: %s (%ju bytes), ours %d pages, QTextDocument %d pages\n", in.row.c_str(),
                  in.path.c_str(), static_cast<uintmax_t>(fs::file_size(in.path)), PdfPages(ourPdf),
                  PdfPages(qtPdf));
    }

    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(QByteArray::fromStdString(ReadFile(findPath))));
    ours.Open(findPath);
    const char* row = "find next through 10 MB";
    for (int round = 0; round < rounds; ++round) {
      double o = 0, q = 0;
      int found = -1;
      bool qtFound = false;
      bench::InOrder(
          round,
          [&] {
            bench::Stopwatch watch;
            found = ours.View()->FindNext(kNeedle, FALSE, TRUE);
            o = watch.Ms();
          },
          [&] {
            bench::Stopwatch watch;
            qtFound = !doc.find(QString::fromLatin1(kNeedle)).isNull();
            q = watch.Ms();
          });
      if (found != 0 || !qtFound)
        std::printf("round %d: not found (ours %d, Qt %d)\n", round + 1, found, qtFound);
      table.Add(row, round, o, q);
      table.PrintRound(round);
    }
  }
  std::printf("clock: %s\n", bench::ClockName());
  table.Print();
  SetEngineSettings(nullptr);
  delete g_pNetApi;
  fs::remove_all(home);
  return 0;
}
