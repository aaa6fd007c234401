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
#include "bench/WebBench.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Print.h"
#include "platform/ui/MessageBoxScript.h"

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

void QtPrint(QTextDocument& doc, const std::string& pdf) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(300);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setOutputFileName(QString::fromStdString(pdf));
  doc.print(&printer);
}

void OurPrint(CWebBenchWindow& ours, const std::string& pdf) {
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
  StartGuiApp(argv);
  CMessageBoxScript boxes;
  const CWebBenchHome benchHome("web_print_bench");
  const fs::path& home = benchHome.Path();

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
    CWebBenchWindow ours(1000, 700);
    for (const Input& in : prints) {
      QTextDocument doc;
      doc.setHtml(QString::fromUtf8(QByteArray::fromStdString(ReadFile(in.path))));
      ours.Navigate(in.path);
      const std::string ourPdf = (home / "ours.pdf").string(), qtPdf = (home / "qt.pdf").string();
      for (int round = 0; round < rounds; ++round) {
        const bench::RoundMs ms = bench::TimeInOrder(
            round, [&] { OurPrint(ours, ourPdf); }, [&] { QtPrint(doc, qtPdf); });
        table.Add(in.row, round, ms.ours, ms.peer);
        table.PrintRound(round);
      }
      std::printf("%s: %s (%ju bytes), ours %d pages, QTextDocument %d pages\n", in.row.c_str(),
                  in.path.c_str(), static_cast<uintmax_t>(fs::file_size(in.path)), PdfPages(ourPdf),
                  PdfPages(qtPdf));
    }

    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(QByteArray::fromStdString(ReadFile(findPath))));
    ours.Navigate(findPath);
    const char* row = "find next through 10 MB";
    for (int round = 0; round < rounds; ++round) {
      int found = -1;
      bool qtFound = false;
      const bench::RoundMs ms = bench::TimeInOrder(
          round, [&] { found = ours.View()->FindNext(kNeedle, FALSE, TRUE); },
          [&] { qtFound = !doc.find(QString::fromLatin1(kNeedle)).isNull(); });
      if (found != 0 || !qtFound)
        std::printf("round %d: not found (ours %d, Qt %d)\n", round + 1, found, qtFound);
      table.Add(row, round, ms.ours, ms.peer);
      table.PrintRound(round);
    }
  }
  std::printf("clock: %s\n", bench::ClockName());
  table.Print();
  return 0;
}
