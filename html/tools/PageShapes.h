#pragma once
// Generated pages in the shapes of real documents that strain the engine,
// for the layout benchmark and the engine's tests:
// - a single-page manual: a table of contents of links, then sections, each
//   a heading with a named anchor and paragraphs with links and code;
// - a long index: a definition list of entries, each term a link followed by
//   more links, every fourth with a nested list of sub-entries.
// Each is about as many bytes as asked for, in whole sections or entries; the
// same size gives the same bytes.

#include <cstddef>
#include <string>

namespace pageshapes {

inline const char* Word(size_t n) {
  static const char* kWords[] = {"the",  "stream", "returns",  "buffer", "event", "of",
                                 "node", "and",    "callback", "value",  "is",    "called"};
  return kWords[(n * 7 + n / 5) % (sizeof kWords / sizeof *kWords)];
}

inline void AppendWords(std::string& out, size_t first, int count) {
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += Word(first + size_t(i));
  }
}

// About nBytes of manual: nSections = nBytes / 455 sections.
inline std::string ManualPage(size_t nBytes) {
  const size_t nSections = nBytes / 455 + 1;
  std::string page = "<HTML><HEAD><TITLE>Manual</TITLE></HEAD><BODY>\n<H1>Contents</H1>\n<UL>\n";
  for (size_t i = 0; i < nSections; ++i)
    page += "<LI><A HREF=\"#s" + std::to_string(i) + "\">Section " + std::to_string(i) + "</A>\n";
  page += "</UL>\n";
  for (size_t i = 0; i < nSections; ++i) {
    const std::string n = std::to_string(i);
    page += "<H3><A NAME=\"s" + n + "\"></A><A HREF=\"#s" + n + "\">#</A> Section " + n + "</H3>\n<P>";
    AppendWords(page, i, 30);
    page += " <A HREF=\"#s" + std::to_string(i * 7 % nSections) + "\">see " + n + "</A> ";
    AppendWords(page, i + 3, 20);
    page += " <CODE>stream.read(" + n + ")</CODE>.</P>\n";
  }
  return page + "</BODY></HTML>\n";
}

// About nBytes of index: nEntries = nBytes / 89 entries.
inline std::string IndexPage(size_t nBytes) {
  const size_t nEntries = nBytes / 89 + 1;
  std::string page = "<HTML><HEAD><TITLE>Index</TITLE></HEAD><BODY>\n<H1>Index</H1>\n<DL>\n";
  for (size_t i = 0; i < nEntries; ++i) {
    const std::string n = std::to_string(i);
    page += "<DT><A HREF=\"api" + std::to_string(i % 50) + ".html#e" + n + "\">entry_" + n +
            "()</A>, <A HREF=\"p.html#" + n + "\">" + n + "</A>\n";
    if (i % 4 == 0) page += "<DD><DL><DT><A HREF=\"m.html#" + n + "\">(method " + n + ")</A></DL>\n";
  }
  return page + "</DL>\n</BODY></HTML>\n";
}

}  // namespace pageshapes
