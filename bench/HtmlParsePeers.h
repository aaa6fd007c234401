#pragma once
// The two sides of html_parse_bench's counting pair, and what both count:
// our scanner and parser with a builder that counts the calls (gathering
// text as the document builder does and appending one list entry per
// element), and libxml2's HTML parser with SAX callbacks that count. Both
// count start tags and attributes the same way, so a test can check on a
// small page that the two parse the same markup.

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <cstring>
#include <string>

#include "html/BlockElements.h"
#include "html/ElementArray.h"
#include "html/HtmlLexer.h"
#include "html/HtmlParser.h"
#include "html/PageCharset.h"
#include "tests/html/FakeView.h"

namespace bench {

struct ParseCounts {
  size_t tags = 0;        // start tags (not an implied one, nor a skipped error)
  size_t attributes = 0;  // attributes of those tags
  size_t elements = 0;    // entries of our element list (ours only)
  size_t calls = 0;       // builder calls or callbacks of any kind
};

// Counts what the parser hands on; text is gathered into a buffer and every
// element-making call appends an entry to the element list.
class CCountingBuilder : public CHtmlParser {
 public:
  ParseCounts m_counts;
  CElementArray m_elements;

  void BeginElement(WORD nCode) override {
    // 0: an error skipped; 395: a non-breaking space, no tag.
    if (nCode != 0 && nCode != 395) ++m_counts.tags;
    Element();
  }
  void AddAttribute(WORD, CValueText) override { ++m_counts.attributes; }
  void AddChar(int nChar) override {
    if (nChar < 0x80)
      m_text.push_back(static_cast<char>(nChar));
    else
      AppendUtf8(m_text, nChar);
    ++m_counts.calls;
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
  void PushStyle(WORD) override { ++m_counts.calls; }
  void PopStyle(WORD) override { Element(); }
  void EndBlock(WORD) override {
    Element();
    m_elements.Add(&m_dummy);
  }
  void SetBlankCollapsing(BOOL) override { ++m_counts.calls; }
  void OnBody() override { ++m_counts.calls; }
  void OnBase() override { ++m_counts.calls; }
  void OnArea() override { ++m_counts.calls; }
  void OnIsIndex() override { Made(); }
  void OnTitleStart() override { ++m_counts.calls; }
  void AddTitleChar(int) override { ++m_counts.calls; }
  void OnTitleEnd() override { ++m_counts.calls; }
  void OnHeading(WORD) override { Made(); }
  void OnParagraph() override { Made(); }
  void OnParagraphEnd() override { Made(); }
  void OnDiv() override { Made(); }
  void OnCenter() override { Made(); }
  void OnNobr() override { ++m_counts.calls; }
  void OnNbsp() override { Made(); }
  void OnPre() override { Made(); }
  void OnAnchor() override { ++m_counts.calls; }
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
  void OnOption() override { ++m_counts.calls; }
  void OnTable() override { Made(); }
  void OnTableEnd() override { Made(); }
  void OnCaption() override { ++m_counts.calls; }
  void OnCaptionEnd() override { ++m_counts.calls; }
  void OnTableRow() override { ++m_counts.calls; }
  void OnTableRowEnd() override { ++m_counts.calls; }
  void OnTableCell(WORD) override { ++m_counts.calls; }
  void OnMap() override { ++m_counts.calls; }
  void OnMapEnd() override { ++m_counts.calls; }
  void OnMath() override { Made(); }
  void OnFont() override { ++m_counts.calls; }
  void OnBaseFont() override { ++m_counts.calls; }

 private:
  void Element() {
    ++m_counts.calls;
    FlushText();
  }
  void Made() {
    ++m_counts.calls;
    m_elements.Add(&m_dummy);
  }

  std::string m_text;
  CParagraphElement m_dummy;
};

inline ParseCounts CountOurs(const std::string& bytes) {
  CBorrowedView view(bytes);
  CHtmlLexer lexer(&view);
  CCountingBuilder builder;
  lexer.SetBuilder(&builder);
  builder.SetLexer(&lexer);
  builder.Reset();
  while (builder.Step()) {
  }
  ParseCounts counts = builder.m_counts;
  counts.elements = static_cast<size_t>(builder.m_elements.GetSize());
  return counts;
}

constexpr int kLibxml2Options =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

namespace detail {

inline void SaxStart(void* ctx, const xmlChar*, const xmlChar** attributes) {
  auto* counts = static_cast<ParseCounts*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
  ++counts->tags;
  ++counts->calls;
  // Name and value in turn.
  for (const xmlChar** a = attributes; a && *a; a += 2) ++counts->attributes;
}

inline void SaxOther(void* ctx, const xmlChar*, int) {
  ++static_cast<ParseCounts*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->calls;
}

inline void SaxEnd(void* ctx, const xmlChar*) {
  ++static_cast<ParseCounts*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->calls;
}

}  // namespace detail

// libxml2's HTML parser with SAX callbacks that only count: no tree.
// Elements that the HTML parser implies (html, body, p) count as start
// tags too.
inline ParseCounts CountLibxml2(const std::string& bytes) {
  ParseCounts counts;
  htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (!ctxt) return counts;
  htmlSAXHandler sax{};
  sax.startElement = detail::SaxStart;
  sax.endElement = detail::SaxEnd;
  sax.characters = detail::SaxOther;
  sax.ignorableWhitespace = detail::SaxOther;
  std::memcpy(ctxt->sax, &sax, sizeof sax);
  ctxt->_private = &counts;
  htmlCtxtUseOptions(ctxt, kLibxml2Options);
  htmlParseDocument(ctxt);
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  htmlFreeParserCtxt(ctxt);
  return counts;
}

// libxml2's HTML parser building its tree, which is freed again.
inline bool TreeLibxml2(const std::string& bytes) {
  htmlDocPtr doc =
      htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "bench.html", nullptr, kLibxml2Options);
  const bool ok = doc != nullptr;
  xmlFreeDoc(doc);
  return ok;
}

}  // namespace bench
