/*
 * Records the parser's callbacks as a list of named entries so a test can compare one parse
 * against an expected transcript. Each override here is a one-line forward: most go to Call with
 * the callback's name, and with its WORD or BOOL argument where it takes one, while the two
 * character callbacks go to Text. Entries are stored in m_calls in the order the parser makes the
 * calls, and Transcript joins them.
 */
#pragma once
// A builder that records the calls the parser makes, for comparing with an
// expected transcript. Runs of AddChar and of AddTitleChar are merged into
// one entry each (chars "..." and title "...").

#include <string>
#include <vector>

#include "html/HtmlParser.h"

// Derives from CHtmlParser and overrides its virtual callbacks, so a parse driven on this object
// writes its calls into m_calls.
class CRecordingBuilder : public CHtmlParser {
 public:
  // The calls so far, joined by "; ".
  std::string Transcript() const;

  // A WORD code always fits in int, so it reaches Call's int argument unchanged.
  void BeginElement(WORD nCode) override { Call("BeginElement", nCode); }
  void AddAttribute(WORD nCode, CValueText value) override;
  // AddChar and AddTitleChar pass different names to Text, "chars" and "title", so body text and
  // title text stay separate entries.
  void AddChar(int nChar) override { Text("chars", nChar); }
  void AddTextAreaNewline() override { Call("AddTextAreaNewline"); }
  void AddTextRun(CValueText text) override;
  void FlushText() override { Call("FlushText"); }
  void PushStyle(WORD nCode) override { Call("PushStyle", nCode); }
  void PopStyle(WORD nEndCode) override { Call("PopStyle", nEndCode); }
  void EndBlock(WORD nEndCode) override { Call("EndBlock", nEndCode); }
  // The BOOL goes in as Call's int argument, the same way the WORD codes do.
  void SetBlankCollapsing(BOOL bCollapse) override { Call("SetBlankCollapsing", bCollapse); }
  void OnBody() override { Call("OnBody"); }
  void OnBase() override { Call("OnBase"); }
  void OnArea() override { Call("OnArea"); }
  void OnIsIndex() override { Call("OnIsIndex"); }
  void OnTitleStart() override { Call("OnTitleStart"); }
  void AddTitleChar(int nChar) override { Text("title", nChar); }
  void OnTitleEnd() override { Call("OnTitleEnd"); }
  void OnHeading(WORD nCode) override { Call("OnHeading", nCode); }
  void OnParagraph() override { Call("OnParagraph"); }
  void OnParagraphEnd() override { Call("OnParagraphEnd"); }
  void OnDiv() override { Call("OnDiv"); }
  void OnCenter() override { Call("OnCenter"); }
  void OnNobr() override { Call("OnNobr"); }
  void OnNbsp() override { Call("OnNbsp"); }
  void OnPre() override { Call("OnPre"); }
  void OnAnchor() override { Call("OnAnchor"); }
  void OnAnchorEnd() override { Call("OnAnchorEnd"); }
  void OnDefList() override { Call("OnDefList"); }
  void OnDt() override { Call("OnDt"); }
  void OnDd() override { Call("OnDd"); }
  void OnOrderedList() override { Call("OnOrderedList"); }
  void OnUnorderedList() override { Call("OnUnorderedList"); }
  void OnListItem() override { Call("OnListItem"); }
  void OnPhrase(WORD nCode) override { Call("OnPhrase", nCode); }
  void OnQuote() override { Call("OnQuote"); }
  void OnQuoteEnd() override { Call("OnQuoteEnd"); }
  void OnSub() override { Call("OnSub"); }
  void OnSup() override { Call("OnSup"); }
  void OnHorizontalRule() override { Call("OnHorizontalRule"); }
  void OnBreak() override { Call("OnBreak"); }
  void OnBlockquote() override { Call("OnBlockquote"); }
  void OnAddress() override { Call("OnAddress"); }
  void OnImage() override { Call("OnImage"); }
  void OnFig() override { Call("OnFig"); }
  void OnForm() override { Call("OnForm"); }
  void OnInput() override { Call("OnInput"); }
  void OnTextArea() override { Call("OnTextArea"); }
  void OnTextAreaEnd() override { Call("OnTextAreaEnd"); }
  void OnSelect() override { Call("OnSelect"); }
  void OnSelectEnd() override { Call("OnSelectEnd"); }
  void OnOption() override { Call("OnOption"); }
  void OnTable() override { Call("OnTable"); }
  void OnTableEnd() override { Call("OnTableEnd"); }
  void OnCaption() override { Call("OnCaption"); }
  void OnCaptionEnd() override { Call("OnCaptionEnd"); }
  void OnTableRow() override { Call("OnTableRow"); }
  void OnTableRowEnd() override { Call("OnTableRowEnd"); }
  void OnTableCell(WORD nCode) override { Call("OnTableCell", nCode); }
  void OnMap() override { Call("OnMap"); }
  void OnMapEnd() override { Call("OnMapEnd"); }
  void OnMath() override { Call("OnMath"); }
  void OnFont() override { Call("OnFont"); }
  void OnBaseFont() override { Call("OnBaseFont"); }

 private:
  // The name-only overload is for callbacks with no argument; the int overload below carries a
  // code or flag.
  void Call(const char* pName);
  void Call(const char* pName, int nArgument);
  // Takes one character at a time; pName selects which kind of run the character joins.
  void Text(const char* pName, int nChar);

  // One entry per recorded call or merged text run, in call order; Transcript reads it without
  // changing it.
  std::vector<std::string> m_calls;
  std::string m_textName;  // the entry being merged into, if the last one is text
};

// Characters as they appear in an expected transcript: printable ASCII as
// itself, a backslash and a double quote escaped, anything else as \xNN.
std::string Printable(const char* pText, int nLength);
