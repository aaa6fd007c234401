// HTML parsing throughput beside libxml2's HTML parser on the same bytes in
// the same run, in two pairs that do like work, each labelled:
//   real builder: our scanner, parser and document builder making the page's
//     element list (the parse share of html_layout_bench), the list freed
//     again; beside libxml2 building its document tree (htmlReadMemory) and
//     freeing it.
//   counting builder: our scanner and parser with a builder that counts the
//     calls, gathers text and appends one list entry per element; beside
//     libxml2's parser with SAX callbacks that only count (no tree).
// Four inputs: every HTML file under /usr/share/doc, a generated page of
// about 50 MB that alternates text-heavy stretches (long paragraphs with
// entities) and tag-heavy ones (tables, lists, forms, links), one of 8 MB
// alike whose META declares UTF-8 and whose words are written in it
// (Arabic, Chinese, accented Latin beside ASCII), and one of 8 MB whose
// META declares ISO-8859-1 and whose French words are written in Latin-1
// and Windows-1252 bytes. Who goes first
// alternates round by round; for each order the first, best and median
// round are printed with the ratio of the rates (the target for the real
// builder is at least 2.0 on every input).
//
//   html_parse_bench [megabytes] [rounds]   (defaults 50 and 6; the UTF-8
//   and Latin-1 pages are a sixth of the megabytes asked for, at least one)

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "html/tools/DumpHost.h"

#ifdef WENDARO_HAVE_LIBXML2
#include "bench/HtmlParsePeers.h"
#endif

namespace {

namespace fs = std::filesystem;

std::vector<std::string> DocFiles(size_t* pBytes) {
  std::vector<std::string> files;
  *pBytes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc",
                                                  fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((ext != ".html" && ext != ".htm") || !it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files.push_back(text.str());
    *pBytes += files.back().size();
  }
  return files;
}

// The words of a page: written with entities, in UTF-8, or in Latin-1.
enum class Spelling { Entities, Utf8, Latin1 };

std::string Words(std::mt19937& rng, size_t bytes, Spelling spelling) {
  static const char* kEntities[] = {"the",   "page",        "caf&eacute;", "browser", "&amp;",
                                    "link",  "text",        "with",        "some",    "more",
                                    "words", "&lt;tag&gt;", "na&iuml;ve",  "and"};
  static const char* kUtf8[] = {"the",
                                "page",
                                "caf\xc3\xa9",
                                "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a",
                                "&amp;",
                                "link",
                                "\xe6\xbc\xa2\xe5\xad\x97",
                                "with",
                                "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8",
                                "more",
                                "words",
                                "\xc3\xa9t\xc3\xa9",
                                "na\xc3\xafve",
                                "and"};
  static const char* kLatin1[] = {"le",
                                  "caf\xe9",
                                  "d\xe9j\xe0",
                                  "\xe9t\xe9",
                                  "na\xefve",
                                  "fen\xeatre",
                                  "gar\xe7on",
                                  "\x93"
                                  "cit\xe9\x94",
                                  "l\x92homme",
                                  "o\xf9",
                                  "tr\xe8s",
                                  "\xe0",
                                  "et",
                                  "page",
                                  "&amp;",
                                  "for\xeat",
                                  "No\xebl",
                                  "\xc9"
                                  "cole"};
  const char* const* words = kEntities;
  size_t nWords = std::size(kEntities);
  if (spelling == Spelling::Utf8) words = kUtf8, nWords = std::size(kUtf8);
  if (spelling == Spelling::Latin1) words = kLatin1, nWords = std::size(kLatin1);
  std::string out;
  while (out.size() < bytes) {
    out += words[rng() % nWords];
    out += rng() % 12 ? ' ' : '\n';
  }
  return out;
}

// Text-heavy and tag-heavy stretches in turn, up to the size asked for.
std::string GeneratePage(size_t target, Spelling spelling) {
  std::mt19937 rng(1996);
  std::string page = spelling == Spelling::Utf8     ? "<HTML><HEAD><META CHARSET=\"utf-8\">"
                     : spelling == Spelling::Latin1 ? "<HTML><HEAD><META CHARSET=\"iso-8859-1\">"
                                                    : "<HTML><HEAD>";
  page += "<TITLE>Generated page</TITLE></HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n";
  for (int n = 0; page.size() < target; ++n) {
    if (n % 2 == 0) {
      page += "<H2>Section " + std::to_string(n) + "</H2>\n";
      for (int p = 0; p < 8; ++p) page += "<P>" + Words(rng, 800 + rng() % 1600, spelling) + "\n";
      page += "<PRE>\n" + Words(rng, 400, spelling) + "</PRE>\n";
    } else {
      page += "<TABLE BORDER=1 WIDTH=\"100%\" CELLPADDING=2>\n";
      for (int r = 0; r < 20; ++r) {
        page += "<TR VALIGN=top>";
        for (int c = 0; c < 5; ++c)
          page += "<TD ALIGN=left><A HREF=\"/p/" + std::to_string(r * 5 + c) + ".html\"><B>" +
                  std::to_string(rng() % 1000) + "</B></A></TD>";
        page += "</TR>\n";
      }
      page += "</TABLE>\n<UL>";
      for (int i = 0; i < 20; ++i)
        page += "<LI><I>item</I> <FONT COLOR=red SIZE=+1>" + std::to_string(i) + "</FONT><BR>";
      page +=
          "</UL>\n<FORM ACTION=\"/cgi-bin/q\" METHOD=post><INPUT TYPE=text NAME=q SIZE=30>"
          "<SELECT NAME=s><OPTION VALUE=1>one<OPTION SELECTED VALUE=2>two</SELECT>"
          "<INPUT TYPE=submit VALUE=Go></FORM><HR><!-- a comment --><IMG SRC=\"a.gif\" ALT=\"\">\n";
    }
  }
  return page + "</BODY></HTML>\n";
}

struct Input {
  std::string name;
  std::vector<std::string> documents;
  size_t bytes;
};

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 50;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  CDumpSettings settings(true);

  std::vector<Input> inputs;
  size_t docBytes = 0;
  std::vector<std::string> docs = DocFiles(&docBytes);
  if (!docs.empty()) inputs.push_back({"/usr/share/doc HTML", std::move(docs), docBytes});
  std::string page = GeneratePage(megabytes << 20, Spelling::Entities);
  size_t pageBytes = page.size();
  inputs.push_back({"generated page", {std::move(page)}, pageBytes});
  std::string utf8Page = GeneratePage(std::max<size_t>(megabytes / 6, 1) << 20, Spelling::Utf8);
  size_t utf8Bytes = utf8Page.size();
  inputs.push_back({"generated UTF-8 page", {std::move(utf8Page)}, utf8Bytes});
  std::string latin1Page = GeneratePage(std::max<size_t>(megabytes / 6, 1) << 20, Spelling::Latin1);
  size_t latin1Bytes = latin1Page.size();
  inputs.push_back({"generated Latin-1 page", {std::move(latin1Page)}, latin1Bytes});

#ifdef WENDARO_HAVE_LIBXML2
  xmlInitParser();
  bench::Table table("html_parse_bench");
  for (const Input& input : inputs) {
    table.AddRow(input.name + ": real builder", "libxml2 building and freeing its tree", "MB/s",
                 bench::Better::Higher, 2.0);
    table.AddRow(input.name + ": counting builder", "libxml2 with counting SAX callbacks", "MB/s",
                 bench::Better::Higher);
  }
#endif
  std::printf("html_parse_bench: %d rounds, who goes first alternating; %s\n", rounds, bench::ClockName());
  for (const Input& input : inputs) {
    double mb = static_cast<double>(input.bytes) / (1 << 20);
    std::printf("%s: %zu file%s, %.1f MB\n", input.name.c_str(), input.documents.size(),
                input.documents.size() == 1 ? "" : "s", mb);
    // The documents are copied in before the clock; each round builds and
    // frees every element list.
    std::vector<std::unique_ptr<CDumpDocument>> built;
    for (const std::string& doc : input.documents)
      built.push_back(std::make_unique<CDumpDocument>(doc, CDumpOptions{}));
    size_t elements = 0;
    for (int r = 0; r < rounds; ++r) {
      double ours = 0, theirs = 0, oursCounting = 0, theirsCounting = 0;
      auto buildOurs = [&] {
        bench::Stopwatch clock;
        elements = 0;
        for (auto& doc : built) {
          doc->Build();
          elements += static_cast<size_t>(doc->Elements().GetSize());
          doc->View().Clear();
        }
        ours = clock.Seconds();
      };
      auto countOurs = [&] {
        bench::Stopwatch clock;
        for (const std::string& doc : input.documents) bench::CountOurs(doc);
        oursCounting = clock.Seconds();
      };
#ifdef WENDARO_HAVE_LIBXML2
      auto treeTheirs = [&] {
        bench::Stopwatch clock;
        size_t parsed = 0;
        for (const std::string& doc : input.documents) parsed += bench::TreeLibxml2(doc);
        theirs = clock.Seconds();
        if (parsed != input.documents.size()) std::printf("  libxml2 made no document for some inputs\n");
      };
      auto countTheirs = [&] {
        bench::Stopwatch clock;
        for (const std::string& doc : input.documents) bench::CountLibxml2(doc);
        theirsCounting = clock.Seconds();
      };
      bench::InOrder(r, buildOurs, treeTheirs);
      bench::InOrder(r, countOurs, countTheirs);
      table.Add(input.name + ": real builder", r, mb / ours, mb / theirs);
      table.Add(input.name + ": counting builder", r, mb / oursCounting, mb / theirsCounting);
      std::printf(
          "  round %d (%s first): real builder %.1f MB/s (%zu elements), libxml2 tree %.1f MB/s; counting "
          "%.1f "
          "MB/s, libxml2 SAX %.1f MB/s\n",
          r + 1, bench::OursFirst(r) ? "ours" : "libxml2", mb / ours, elements, mb / theirs,
          mb / oursCounting, mb / theirsCounting);
#else
      buildOurs();
      countOurs();
      std::printf("  round %d: real builder %.1f MB/s (%zu elements); counting %.1f MB/s\n", r + 1, mb / ours,
                  elements, mb / oursCounting);
#endif
      std::fflush(stdout);
    }
  }
#ifdef WENDARO_HAVE_LIBXML2
  table.Print();
  xmlCleanupParser();
#else
  std::printf("libxml2 not found (libxml2-dev): no comparison\n");
#endif
  return 0;
}
