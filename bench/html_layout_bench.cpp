// The HTML engine's parse and layout beside Qt's QTextDocument, and its parse
// share beside libxml2's HTML parser, on the same bytes in the same run.
//
// Four inputs: every HTML file under /usr/share/doc; a generated page of
// about 10 MB (long paragraphs, lists, rules, preformatted blocks, tables and
// links); and two shapes of real pages that once cost more than their size:
// a single-page manual of about 8.4 MB with thousands of anchors, and a long
// definition-list index of about 1 MB (html/tools/PageShapes.h). Each input
// also prints its parse and layout time per kilobyte, to set beside the
// /usr/share/doc pages'. Ours runs scanner, parser and document builder to the element list,
// then a first layout pass at 800 pixels and a relayout at 1200, with real
// fonts. QTextDocument: setHtml, then its layout at 800 pixels (the document
// size), then at 1200. libxml2: htmlReadMemory and freeing the tree. Rounds
// interleave the three, ours and the peers taking turns to go first (the
// two peers swapping places every other round); the first round and the
// best are printed, and for each order the first, best and median round, on
// the clock bench/Rounds.h chooses.
//
//   html_layout_bench [megabytes] [rounds]   (defaults 10 and 3)
//
// The megabytes size the generated page; the manual is 0.84 of them and the
// index a tenth.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "html/tools/DumpHost.h"
#include "html/tools/PageShapes.h"

#ifdef WENDARO_HAVE_LIBXML2
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#endif

namespace {

namespace fs = std::filesystem;

// Seconds on the clock bench/Rounds.h chooses.
double Seconds(double since) { return bench::Now() - since; }

std::vector<std::string> DocFiles(size_t* pBytes) {
  std::vector<std::string> files;
  *pBytes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc",
                                                  fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string ext = it->path().extension().string();
    if ((ext != ".html" && ext != ".htm") || !it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files.push_back(text.str());
    *pBytes += files.back().size();
  }
  return files;
}

std::string Words(std::mt19937& rng, size_t bytes) {
  static const char* kWords[] = {"the",  "page", "caf&eacute;", "browser", "&amp;",  "link", "text",
                                 "with", "some", "more",        "words",   "layout", "and",  "na&iuml;ve"};
  std::string out;
  while (out.size() < bytes) {
    out += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    out += rng() % 12 ? ' ' : '\n';
  }
  return out;
}

std::string GeneratePage(size_t target) {
  std::mt19937 rng(1996);
  std::string page = "<HTML><HEAD><TITLE>Generated page</TITLE></HEAD>\n<BODY>\n";
  for (int n = 0; page.size() < target; ++n) {
    page += "<H2>Section " + std::to_string(n) + "</H2>\n";
    for (int p = 0; p < 6; ++p)
      page += "<P>" + Words(rng, 600 + rng() % 1200) + " <B>bold " + Words(rng, 40) + "</B> <I>" +
              Words(rng, 60) + "</I> <A HREF=\"/x.html\">a link</A>\n";
    page += "<UL>";
    for (int i = 0; i < 8; ++i) page += "<LI>" + Words(rng, 80);
    page += "</UL><OL>";
    for (int i = 0; i < 8; ++i) page += "<LI>" + Words(rng, 80);
    page += "</OL><HR WIDTH=50%>\n<PRE>\n" + Words(rng, 300) + "</PRE>\n<DL><DT>term<DD>" + Words(rng, 200) +
            "</DL>\n";
  }
  return page + "</BODY></HTML>\n";
}

struct Times {
  double parse = 0, layout = 0, relayout = 0;
};

void Best(Times& best, const Times& t) {
  best.parse = std::min(best.parse, t.parse);
  best.layout = std::min(best.layout, t.layout);
  best.relayout = std::min(best.relayout, t.relayout);
}

Times RunOurs(const std::vector<std::string>& documents, size_t* pElements) {
  Times t;
  *pElements = 0;
  for (const std::string& bytes : documents) {
    CDumpDocument document(bytes, CDumpOptions{});
    auto start = bench::Now();
    document.Build();
    t.parse += Seconds(start);
    start = bench::Now();
    document.Layout(800);
    t.layout += Seconds(start);
    start = bench::Now();
    document.Layout(1200);
    t.relayout += Seconds(start);
    *pElements += static_cast<size_t>(document.Elements().GetSize());
  }
  return t;
}

Times RunQt(const std::vector<std::string>& documents) {
  Times t;
  for (const std::string& bytes : documents) {
    QTextDocument document;
    auto start = bench::Now();
    document.setHtml(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    document.setTextWidth(800);
    (void)document.size();
    t.layout += Seconds(start);
    start = bench::Now();
    document.setTextWidth(1200);
    (void)document.size();
    t.relayout += Seconds(start);
  }
  return t;
}

#ifdef WENDARO_HAVE_LIBXML2
double RunLibxml2(const std::vector<std::string>& documents) {
  auto start = bench::Now();
  for (const std::string& bytes : documents) {
    htmlDocPtr doc =
        htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "bench.html", nullptr,
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    xmlFreeDoc(doc);
  }
  return Seconds(start);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 10;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  CDumpSettings settings(true);

  struct Input {
    const char* name;
    std::vector<std::string> documents;
    size_t bytes;
  };
  std::vector<Input> inputs;
  size_t docBytes = 0;
  std::vector<std::string> docs = DocFiles(&docBytes);
  if (!docs.empty()) inputs.push_back({"/usr/share/doc HTML", std::move(docs), docBytes});
  std::string page = GeneratePage(megabytes << 20);
  const size_t pageBytes = page.size();
  inputs.push_back({"generated page", {std::move(page)}, pageBytes});
  std::string manual = pageshapes::ManualPage(megabytes * 840 << 10);
  const size_t manualBytes = manual.size();
  inputs.push_back({"manual with thousands of anchors", {std::move(manual)}, manualBytes});
  std::string index = pageshapes::IndexPage(megabytes * 100 << 10);
  const size_t indexBytes = index.size();
  inputs.push_back({"definition-list index", {std::move(index)}, indexBytes});

#ifdef WENDARO_HAVE_LIBXML2
  xmlInitParser();
#endif
  bench::Table table("html_layout_bench");
  for (const Input& input : inputs) {
    const std::string name = input.name;
    table.AddRow(name + ": parse + layout 800", "QTextDocument setHtml and layout", "s", bench::Better::Lower,
                 0.5);
    table.AddRow(name + ": relayout 1200", "QTextDocument relayout", "s", bench::Better::Lower, 0.5);
    table.AddRow(name + ": parse", "libxml2 tree (html_parse_bench has the pairs)", "s",
                 bench::Better::Lower);
  }
  for (const Input& input : inputs) {
    const double mb = static_cast<double>(input.bytes) / (1 << 20);
    std::printf("%s: %zu file%s, %.1f MB\n", input.name, input.documents.size(),
                input.documents.size() == 1 ? "" : "s", mb);
    Times oursFirst, qtFirst, oursBest{1e30, 1e30, 1e30}, qtBest{1e30, 1e30, 1e30};
    double xmlFirst = 0, xmlBest = 1e30;
    size_t elements = 0;
    for (int round = 0; round < rounds; ++round) {
      // Ours goes before both peers in one round and after both in the
      // next; the peers swap places every other round, so that libxml2 does
      // not always run last.
      Times ours, qt;
      double xml = 0;
      auto runQt = [&] { qt = RunQt(input.documents); };
      auto runXml = [&] {
#ifdef WENDARO_HAVE_LIBXML2
        xml = RunLibxml2(input.documents);
#endif
      };
      const bool xmlBeforeQt = round % 4 == 1 || round % 4 == 2;
      bench::InOrder(
          round, [&] { ours = RunOurs(input.documents, &elements); },
          [&] {
            if (xmlBeforeQt) {
              runXml();
              runQt();
            } else {
              runQt();
              runXml();
            }
          });
      table.Add(std::string(input.name) + ": parse + layout 800", round, ours.parse + ours.layout, qt.layout);
      table.Add(std::string(input.name) + ": relayout 1200", round, ours.relayout, qt.relayout);
      if (round == 0) {
        oursFirst = ours;
        qtFirst = qt;
      }
      Best(oursBest, ours);
      Best(qtBest, qt);
#ifdef WENDARO_HAVE_LIBXML2
      table.Add(std::string(input.name) + ": parse", round, ours.parse, xml);
      if (round == 0) xmlFirst = xml;
      xmlBest = std::min(xmlBest, xml);
#else
      (void)xml;
#endif
    }
    std::printf("  wendaro parse to elements:     first %7.1f MB/s, best %7.1f MB/s  (%zu elements)\n",
                mb / oursFirst.parse, mb / oursBest.parse, elements);
    std::printf("  wendaro layout at 800:         first %7.3f s,    best %7.3f s\n", oursFirst.layout,
                oursBest.layout);
    std::printf("  wendaro relayout at 1200:      first %7.3f s,    best %7.3f s\n", oursFirst.relayout,
                oursBest.relayout);
    std::printf("  QTextDocument setHtml+layout:  first %7.3f s,    best %7.3f s\n", qtFirst.layout,
                qtBest.layout);
    std::printf("  QTextDocument relayout 1200:   first %7.3f s,    best %7.3f s\n", qtFirst.relayout,
                qtBest.relayout);
    const double kb = static_cast<double>(input.bytes) / 1024;
    std::printf("  wendaro per KB: parse+layout first %7.1f us, best %7.1f us; relayout best %7.1f us\n",
                (oursFirst.parse + oursFirst.layout) * 1e6 / kb,
                (oursBest.parse + oursBest.layout) * 1e6 / kb, oursBest.relayout * 1e6 / kb);
    std::printf("  ratio parse+layout (QTextDocument time / wendaro time): first %.2f, best %.2f\n",
                qtFirst.layout / (oursFirst.parse + oursFirst.layout),
                qtBest.layout / (oursBest.parse + oursBest.layout));
    std::printf("  ratio relayout (QTextDocument / wendaro): first %.2f, best %.2f\n",
                qtFirst.relayout / oursFirst.relayout, qtBest.relayout / oursBest.relayout);
#ifdef WENDARO_HAVE_LIBXML2
    std::printf("  libxml2 htmlReadMemory:        first %7.1f MB/s, best %7.1f MB/s\n", mb / xmlFirst,
                mb / xmlBest);
    std::printf("  ratio parse (wendaro rate / libxml2 rate): first %.2f, best %.2f\n",
                xmlFirst / oursFirst.parse, xmlBest / oursBest.parse);
#else
    (void)xmlFirst;
    (void)xmlBest;
#endif
  }
  table.Print();
#ifdef WENDARO_HAVE_LIBXML2
  xmlCleanupParser();
#else
  std::printf("libxml2 not found (libxml2-dev): no parse comparison\n");
#endif
  return 0;
}
