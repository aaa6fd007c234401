// HTML scanning and parsing throughput, side by side with libxml2's HTML
// parser (htmlReadMemory) on the same bytes in the same run, and their ratio.
//
// Two inputs: every HTML file under /usr/share/doc, and a generated page of
// about 50 MB that alternates text-heavy stretches (long paragraphs with
// entities) and tag-heavy ones (tables, lists, forms, links). Ours runs the
// scanner and the parser with a builder that counts the calls, gathers text
// as the document builder does and appends one list entry per element to a
// CElementArray; libxml2 builds and frees its document tree. Rounds alternate
// between the two parsers; the first round and the best are printed.
//
//   html_parse_bench [megabytes] [rounds]   (defaults 50 and 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "html/BlockElements.h"
#include "html/ElementArray.h"
#include "html/EngineView.h"
#include "html/HtmlLexer.h"
#include "html/HtmlParser.h"

#ifdef WENDARO_HAVE_LIBXML2
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Hands a document in memory to the scanner.
class CMemoryView : public CEngineView {
 public:
  explicit CMemoryView(const std::string& bytes) : m_bytes(bytes) {}
  int ReadParserInput(char* pBuffer, int nMaximum) override {
    int n = std::min(nMaximum, static_cast<int>(m_bytes.size() - m_nPosition));
    std::memcpy(pBuffer, m_bytes.data() + m_nPosition, static_cast<size_t>(n));
    m_nPosition += static_cast<size_t>(n);
    return n;
  }
  COLORREF GetTextColor() override { return 0; }
  COLORREF GetLinkColor() override { return 0; }
  COLORREF GetVisitedLinkColor() override { return 0; }

 private:
  const std::string& m_bytes;
  size_t m_nPosition = 0;
};

// Counts what the parser hands on; text is gathered into a buffer and every
// element-making call appends an entry to the element list.
class CCountingBuilder : public CHtmlParser {
 public:
  size_t m_nCalls = 0;
  size_t m_nAttributes = 0;
  size_t m_nChars = 0;
  CElementArray m_elements;

  void BeginElement(WORD) override { Element(); }
  void AddAttribute(WORD, CValueText) override { ++m_nAttributes; }
  void AddChar(int nChar) override {
    m_text.push_back(static_cast<char>(nChar));
    ++m_nChars;
  }
  void AddTextAreaNewline() override { m_text += "\r\n"; }
  void AddTextRun(CValueText text) override {
    FlushText();
    m_text.append(text.pText.get(), static_cast<size_t>(text.nLength));
    FlushText();
  }
  void FlushText() override {
    if (m_text.empty()) return;
    m_elements.Add(&m_dummy);
    m_text.clear();
  }
  void PushStyle(WORD) override { ++m_nCalls; }
  void PopStyle(WORD) override { Element(); }
  void EndBlock(WORD) override {
    Element();
    m_elements.Add(&m_dummy);
  }
  void SetBlankCollapsing(BOOL) override { ++m_nCalls; }
  void OnBody() override { ++m_nCalls; }
  void OnBase() override { ++m_nCalls; }
  void OnArea() override { ++m_nCalls; }
  void OnIsIndex() override { Made(); }
  void OnTitleStart() override { ++m_nCalls; }
  void AddTitleChar(int) override { ++m_nChars; }
  void OnTitleEnd() override { ++m_nCalls; }
  void OnHeading(WORD) override { Made(); }
  void OnParagraph() override { Made(); }
  void OnParagraphEnd() override { Made(); }
  void OnDiv() override { Made(); }
  void OnCenter() override { Made(); }
  void OnNobr() override { ++m_nCalls; }
  void OnNbsp() override { Made(); }
  void OnPre() override { Made(); }
  void OnAnchor() override { ++m_nCalls; }
  void OnAnchorEnd() override { Element(); }
  void OnDefList() override { Made(); }
  void OnDt() override { Made(); }
  void OnDd() override { Made(); }
  void OnOrderedList() override { Made(); }
  void OnUnorderedList() override { Made(); }
  void OnListItem() override { Made(); }
  void OnPhrase(WORD) override { Made(); }
  void OnQuote() override { Made(); }
  void OnQuoteEnd() override { Made(); }
  void OnSub() override { Made(); }
  void OnSup() override { Made(); }
  void OnHorizontalRule() override { Made(); }
  void OnBreak() override { Made(); }
  void OnBlockquote() override { Made(); }
  void OnAddress() override { Made(); }
  void OnImage() override { Made(); }
  void OnFig() override { Made(); }
  void OnForm() override { Made(); }
  void OnInput() override { Made(); }
  void OnTextArea() override { Made(); }
  void OnTextAreaEnd() override { Element(); }
  void OnSelect() override { Made(); }
  void OnSelectEnd() override { Element(); }
  void OnOption() override { ++m_nCalls; }
  void OnTable() override { Made(); }
  void OnTableEnd() override { Made(); }
  void OnCaption() override { ++m_nCalls; }
  void OnCaptionEnd() override { ++m_nCalls; }
  void OnTableRow() override { ++m_nCalls; }
  void OnTableRowEnd() override { ++m_nCalls; }
  void OnTableCell(WORD) override { ++m_nCalls; }
  void OnMap() override { ++m_nCalls; }
  void OnMapEnd() override { ++m_nCalls; }
  void OnMath() override { Made(); }
  void OnFont() override { ++m_nCalls; }
  void OnBaseFont() override { ++m_nCalls; }

 private:
  void Element() {
    ++m_nCalls;
    FlushText();
  }
  void Made() {
    ++m_nCalls;
    m_elements.Add(&m_dummy);
  }

  std::string m_text;
  CParagraphElement m_dummy;
};

struct Totals {
  size_t elements = 0;
  size_t calls = 0;
};

Totals ParseOurs(const std::string& bytes) {
  CMemoryView view(bytes);
  CHtmlLexer lexer(&view);
  CCountingBuilder builder;
  lexer.SetBuilder(&builder);
  builder.SetLexer(&lexer);
  builder.Reset();
  while (builder.Step()) {
  }
  return {static_cast<size_t>(builder.m_elements.GetSize()),
          builder.m_nCalls + builder.m_nAttributes + builder.m_nChars};
}

#ifdef WENDARO_HAVE_LIBXML2
size_t ParseLibxml2(const std::string& bytes) {
  htmlDocPtr doc =
      htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "bench.html", nullptr,
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  size_t ok = doc != nullptr;
  xmlFreeDoc(doc);
  return ok;
}
#endif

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

std::string Words(std::mt19937& rng, size_t bytes) {
  static const char* kWords[] = {"the",   "page",        "caf&eacute;", "browser", "&amp;",
                                 "link",  "text",        "with",        "some",    "more",
                                 "words", "&lt;tag&gt;", "na&iuml;ve",  "and"};
  std::string out;
  while (out.size() < bytes) {
    out += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    out += rng() % 12 ? ' ' : '\n';
  }
  return out;
}

// Text-heavy and tag-heavy stretches in turn, up to the size asked for.
std::string GeneratePage(size_t target) {
  std::mt19937 rng(1996);
  std::string page = "<HTML><HEAD><TITLE>Generated page</TITLE></HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n";
  for (int n = 0; page.size() < target; ++n) {
    if (n % 2 == 0) {
      page += "<H2>Section " + std::to_string(n) + "</H2>\n";
      for (int p = 0; p < 8; ++p) page += "<P>" + Words(rng, 800 + rng() % 1600) + "\n";
      page += "<PRE>\n" + Words(rng, 400) + "</PRE>\n";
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
  const char* name;
  std::vector<std::string> documents;
  size_t bytes;
};

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 50;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  std::vector<Input> inputs;
  size_t docBytes = 0;
  std::vector<std::string> docs = DocFiles(&docBytes);
  if (!docs.empty()) inputs.push_back({"/usr/share/doc HTML", std::move(docs), docBytes});
  std::string page = GeneratePage(megabytes << 20);
  size_t pageBytes = page.size();
  inputs.push_back({"generated page", {std::move(page)}, pageBytes});

#ifdef WENDARO_HAVE_LIBXML2
  xmlInitParser();
#endif
  for (const Input& input : inputs) {
    double mb = static_cast<double>(input.bytes) / (1 << 20);
    std::printf("%s: %zu file%s, %.1f MB\n", input.name, input.documents.size(),
                input.documents.size() == 1 ? "" : "s", mb);
    double oursFirst = 0, oursBest = 1e30, theirsFirst = 0, theirsBest = 1e30;
    Totals totals;
    for (int round = 0; round < rounds; ++round) {
      auto start = Clock::now();
      totals = {};
      for (const std::string& doc : input.documents) {
        Totals t = ParseOurs(doc);
        totals.elements += t.elements;
        totals.calls += t.calls;
      }
      double ours = Seconds(start);
      if (round == 0) oursFirst = ours;
      oursBest = std::min(oursBest, ours);
#ifdef WENDARO_HAVE_LIBXML2
      start = Clock::now();
      size_t parsed = 0;
      for (const std::string& doc : input.documents) parsed += ParseLibxml2(doc);
      double theirs = Seconds(start);
      if (round == 0) theirsFirst = theirs;
      theirsBest = std::min(theirsBest, theirs);
      if (parsed != input.documents.size()) std::printf("  libxml2 made no document for some inputs\n");
#endif
    }
    std::printf(
        "  wendaro scanner+parser: first %8.1f MB/s, best %8.1f MB/s  (%zu elements, %zu builder calls)\n",
        mb / oursFirst, mb / oursBest, totals.elements, totals.calls);
#ifdef WENDARO_HAVE_LIBXML2
    std::printf("  libxml2 htmlReadMemory: first %8.1f MB/s, best %8.1f MB/s\n", mb / theirsFirst,
                mb / theirsBest);
    std::printf("  ratio (wendaro / libxml2): first %.2f, best %.2f\n", theirsFirst / oursFirst,
                theirsBest / oursBest);
#else
    (void)theirsFirst;
    (void)theirsBest;
#endif
  }
#ifdef WENDARO_HAVE_LIBXML2
  xmlCleanupParser();
#else
  std::printf("libxml2 not found (libxml2-dev): no comparison\n");
#endif
  return 0;
}
