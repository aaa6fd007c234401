#pragma once
// CHtmlParser: the LALR(1) parser over the scanner's tokens (the grammar is
// HtmlGrammar.y) and the interface of the document builder it drives.
//
// The grammar is flat: a document is a sequence of items, each tag an item of
// its own, so nesting is never checked; only the shape of each tag is. At
// fixed points of each tag the parser calls the builder operations below. The
// document builder derives from this class and implements them; tests use a
// recording builder.
//
// The parse runs one token at a time, so the view can lay out new elements
// between steps while the document is still arriving: Reset once, then Step
// until it answers 0.
//
// Syntax errors are never shown and never stop the parse unless no state can
// recover. Inside a tag an attribute the tag does not take is skipped with its
// "=" and value; at the document level everything up to the next ">" that
// closes a tag is discarded and BeginElement(0) is called. Both parser stacks
// hold 500 entries; a full stack stops the parse.

#include "html/HtmlLexer.h"
#include "platform/core/WinTypes.h"

struct htmlpstate;

class CHtmlParser {
 public:
  CHtmlParser();
  virtual ~CHtmlParser();
  CHtmlParser(const CHtmlParser&) = delete;
  CHtmlParser& operator=(const CHtmlParser&) = delete;

  // The scanner the parser reads tokens and values from; borrowed, it must
  // outlive the parse. The builder binds it before the first step.
  void SetLexer(CHtmlLexer* pLexer) { m_pLexer = pLexer; }
  CHtmlLexer* GetLexer() const { return m_pLexer; }

  // Ready for a new document: no errors, no lookahead, both stacks empty but
  // for the start state.
  void Reset();

  // Reads one token and carries out every parser action it allows (shifts,
  // reductions with their builder calls). Nonzero while the parse can go on;
  // 0 once it has ended: the end of the input accepted, an error no state can
  // recover from, the end of the input while discarding tokens after an
  // error, or a full stack. Answers 0 from then on until Reset.
  virtual int Step();
  // The scanner's current matched text.
  virtual const char* GetLexeme();
  // The next token from the scanner; a negative answer counts as the end of
  // the input.
  virtual int NextToken();

  // Syntax errors since Reset: an error found while already recovering from
  // one is not counted again.
  int GetErrorCount() const;

  // Values the grammar hands to the builder: the scanner's value text (taken
  // over; empty without a scanner) and character value.
  CValueText TakeValue();
  int GetCharValue() const;

  // The builder operations, called by the grammar's actions while the parser
  // handles the token that completes them, so the scanner still holds that
  // token's values.

  // Flushes pending text and discards pending attributes before an element;
  // nCode is the tag's token (0 after an error was skipped, 259 to 261 for
  // unknown and broken tags, 395 for a non-breaking space).
  virtual void BeginElement(WORD nCode) = 0;
  // An accepted attribute with its own code and its value text, which the
  // builder now owns (null for a flag and for EMPTY_VALUE).
  virtual void AddAttribute(WORD nCode, CValueText value) = 0;
  // A CHARACTER: its character value, 0 to 255.
  virtual void AddChar(int nChar) = 0;
  virtual void AddTextAreaNewline() = 0;
  // An unknown entity shown as written; the builder owns the text.
  virtual void AddTextRun(CValueText text) = 0;
  // Called after the last item of the document.
  virtual void FlushText() = 0;
  virtual void PushStyle(WORD nCode) = 0;
  virtual void PopStyle(WORD nEndCode) = 0;
  virtual void EndBlock(WORD nEndCode) = 0;
  // Off at the PRE start tag, on again at its end tag.
  virtual void SetBlankCollapsing(BOOL bCollapse) = 0;

  // The handlers of the tags. A start tag's handler runs at its ">" after
  // its attributes were handed on; the ...End handlers run at the end tag.
  // What each does is the document builder's.
  virtual void OnBody() = 0;
  virtual void OnBase() = 0;
  virtual void OnArea() = 0;
  virtual void OnIsIndex() = 0;
  virtual void OnTitleStart() = 0;           // at the TITLE token
  virtual void AddTitleChar(int nChar) = 0;  // each CHARACTER between the TITLE tags
  virtual void OnTitleEnd() = 0;             // at the TITLE end tag
  virtual void OnHeading(WORD nCode) = 0;
  virtual void OnParagraph() = 0;
  virtual void OnParagraphEnd() = 0;
  virtual void OnDiv() = 0;
  virtual void OnCenter() = 0;
  virtual void OnNobr() = 0;
  virtual void OnNbsp() = 0;  // after BeginElement(395) for a non-breaking space
  virtual void OnPre() = 0;
  virtual void OnAnchor() = 0;
  virtual void OnAnchorEnd() = 0;
  virtual void OnDefList() = 0;
  virtual void OnDt() = 0;
  virtual void OnDd() = 0;
  virtual void OnOrderedList() = 0;
  virtual void OnUnorderedList() = 0;
  virtual void OnListItem() = 0;
  virtual void OnPhrase(WORD nCode) = 0;
  virtual void OnQuote() = 0;
  virtual void OnQuoteEnd() = 0;
  virtual void OnSub() = 0;
  virtual void OnSup() = 0;
  virtual void OnHorizontalRule() = 0;
  virtual void OnBreak() = 0;
  virtual void OnBlockquote() = 0;
  virtual void OnAddress() = 0;
  virtual void OnImage() = 0;
  virtual void OnFig() = 0;
  virtual void OnForm() = 0;
  virtual void OnInput() = 0;
  virtual void OnTextArea() = 0;
  virtual void OnTextAreaEnd() = 0;
  virtual void OnSelect() = 0;
  virtual void OnSelectEnd() = 0;
  virtual void OnOption() = 0;
  virtual void OnTable() = 0;
  virtual void OnTableEnd() = 0;
  virtual void OnCaption() = 0;
  virtual void OnCaptionEnd() = 0;
  virtual void OnTableRow() = 0;
  virtual void OnTableRowEnd() = 0;
  virtual void OnTableCell(WORD nCode) = 0;
  virtual void OnMap() = 0;
  virtual void OnMapEnd() = 0;
  virtual void OnMath() = 0;
  virtual void OnFont() = 0;
  virtual void OnBaseFont() = 0;

 private:
  CHtmlLexer* m_pLexer = nullptr;
  htmlpstate* m_pState = nullptr;
  BOOL m_bEnded = FALSE;
};
