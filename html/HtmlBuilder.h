#pragma once
// CHtmlBuilder: the document builder. It is the parser (HtmlParser.h)
// together with the operations its grammar actions call, and turns the token
// stream into the flat element list of HtmlElement.h: it collects characters
// into text runs, keeps the formatting state of open tags on two stacks whose
// tops are copied into every new element, and makes one element per tag.
//
// Every element handler makes its element, gives it a header (NewHeader: the
// font key of the font stack's top and a copy of the block stack's top) and
// appends it with AddElement. The handlers of links, images, image maps,
// forms and tables are built on the same seams: the pending attributes
// (FindAttribute, the list of AddAttribute), the stacks and AddElement.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/HtmlElement.h"
#include "html/HtmlParser.h"
#include "html/HtmlTable.h"
#include "platform/core/String.h"

class CElementArray;
class CEngineView;
class CHtmlLexer;
class CImgElement;
class CFormElement;
class CInputElement;
class CPageCharset;
struct CRadioGroup;
class CSelectElement;
class CTextAreaElement;

// Entries per stack, the base entry included.
constexpr int BUILDER_STACK_DEPTH = 100;

// The font-style stack: its base entry (the document's face, the normal
// point size, no flags, the page's colour) is never removed.
class CFontStyleStack {
 public:
  void Reset(const CFontStyleEntry& base);
  // Refused without notice when full.
  void Push(const CFontStyleEntry& entry);
  // Removes the topmost entry (the base aside) with the closing code; the
  // entries above it move down and lose the style flags it had. Nothing
  // when none has the code.
  void Pop(WORD nClosingCode);
  const CFontStyleEntry& Top() const { return m_entries.back(); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }

 private:
  std::vector<CFontStyleEntry> m_entries;
};

// The block-format stack; its base entry is an all-zero record.
class CBlockFormatStack {
 public:
  void Reset();
  void Push(const CBlockFormat& record);
  // Removes the topmost record (the base aside) with the closing code.
  void Pop(WORD nClosingCode);
  const CBlockFormat& Top() const { return m_entries.back(); }
  CBlockFormat& Top() { return m_entries.back(); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }

 private:
  std::vector<CBlockFormat> m_entries;
};

// A table between its start and end tag, with the context it interrupted:
// the outer table's current row and cell (null when none) and the stacks as
// they were at its start tag.
struct COpenTable {
  std::unique_ptr<CHtmlTable> pTable;
  CHtmlTableRow* pOuterRow = nullptr;
  CHtmlTableCell* pOuterCell = nullptr;
  CFontStyleStack outerFonts;
  CBlockFormatStack outerBlocks;
};

// One pending attribute: its code and its value text (null for a flag).
struct CPendingAttribute {
  WORD nCode = 0;
  CValueText value;
};

class CHtmlBuilder : public CHtmlParser {
 public:
  // pView is borrowed and must outlive the builder; its element list (when
  // it has one) receives and owns the elements.
  explicit CHtmlBuilder(CEngineView* pView);
  // Deletes the elements only when the view had no list to take them.
  ~CHtmlBuilder() override;

  // Binds the scanner (both ways), resets the parser and the builder's state.
  void Bind(CHtmlLexer* pLexer);
  // Prepares a text/plain document before the first step: the scanner in
  // its plain condition, no blank collapsing, and one preformatted block.
  void BeginPlainText();
  // Set by the view for a second parse of a document whose first parse made
  // no element: text before the first element is kept.
  void SetKeepLeadingText(BOOL bKeep) { m_bKeepLeadingText = bKeep; }
  // Called once the parser stopped and all data arrived, when the document
  // has elements: a SELECT whose end tag never came is appended, then a last
  // line break, open tables closed, a full layout.
  void EndDocument();
  // The document has elements, or a table or a SELECT still open holds
  // some: a page that is one unclosed table or SELECT has content too.
  BOOL HasContent() const;

  // The document's elements (the view's list, or the builder's own).
  CElementArray& GetElements() { return *m_pElements; }
  const CString& GetTitle() const { return m_strTitle; }
  int GetBaseFontSize() const { return m_nBaseFontSize; }

  // The parser's operations ------------------------------------------------
  void BeginElement(WORD nCode) override;
  void AddAttribute(WORD nCode, CValueText value) override;
  void AddChar(int nChar) override;
  void AddTextAreaNewline() override;
  void AddTextRun(CValueText text) override;
  void FlushText() override;
  void PushStyle(WORD nCode) override;
  void PopStyle(WORD nEndCode) override;
  void EndBlock(WORD nEndCode) override;
  void SetBlankCollapsing(BOOL bCollapse) override { m_bCollapseBlanks = bCollapse; }

  // Text-level and block-level tags.
  void OnBody() override;
  void OnBase() override;
  void OnTitleStart() override;
  void AddTitleChar(int nChar) override;
  void OnTitleEnd() override;
  void OnHeading(WORD nCode) override;
  void OnParagraph() override;
  void OnParagraphEnd() override;
  void OnDiv() override;
  void OnCenter() override;
  void OnNobr() override;
  void OnNbsp() override;
  void OnPre() override;
  void OnDefList() override;
  void OnDt() override;
  void OnDd() override;
  void OnOrderedList() override;
  void OnUnorderedList() override;
  void OnListItem() override;
  void OnPhrase(WORD nCode) override;
  void OnQuote() override;
  void OnQuoteEnd() override;
  void OnSub() override;
  void OnSup() override;
  void OnHorizontalRule() override;
  void OnBreak() override;
  void OnBlockquote() override;
  void OnAddress() override;
  void OnFig() override;
  void OnMath() override;
  void OnFont() override;
  void OnBaseFont() override;

  // Links, images, image maps and forms (HtmlBuilderLinks.cpp), and tables
  // (HtmlBuilderTables.cpp): a table collects its rows and cells, every
  // element made meanwhile goes into the current cell, and the finished
  // table is appended at its end tag.
  void OnAnchor() override;
  void OnAnchorEnd() override;
  void OnArea() override;
  void OnIsIndex() override;
  void OnImage() override;
  void OnForm() override;
  void OnInput() override;
  void OnTextArea() override;
  void OnTextAreaEnd() override;
  void OnSelect() override;
  void OnSelectEnd() override;
  void OnOption() override;
  void OnTable() override;
  void OnTableEnd() override;
  void OnCaption() override;
  void OnCaptionEnd() override;
  void OnTableRow() override;
  void OnTableRowEnd() override;
  void OnTableCell(WORD nCode) override;
  void OnMap() override;
  void OnMapEnd() override;

  // Seams for the element handlers ------------------------------------------

  // Gives the element the header from the stack tops.
  void NewHeader(CHtmlElement* pElement) const;
  // Appends the element to the document (the builder's list owns it then);
  // inside a table to the current cell, else the current caption, else a
  // new implicit cell. On failure the element is deleted and the memory
  // exception passed on.
  void AddElement(CHtmlElement* pElement);
  // The value of the attribute with the code given last, or null (also for
  // a flag: see HasAttribute). Every value is kept with its character
  // references replaced (DecodeAttributeText), addresses included.
  const char* FindAttribute(WORD nCode) const;
  BOOL HasAttribute(WORD nCode) const;
  // The pending attributes, in the order given.
  const std::vector<CPendingAttribute>& GetAttributes() const { return m_attributes; }
  void DiscardAttributes() { m_attributes.clear(); }
  // A URL attribute without white space at either end and without any CR
  // or LF inside, at most 2048 characters.
  static CString TrimUrl(const char* pszText);
  // An attribute value with its character references replaced: "&#" and
  // two to seven digits (a ";" after them is taken too) is that character
  // (CHtmlLexer::MapCodePoint), in UTF-8 as the page's text; "&" and a name of 2 to 31 letters or
  // digits, ended by ";", white space or the end, is the entity of that
  // name (the ";" is taken too). Anything else is copied as written.
  static void DecodeAttributeText(const char* pszText, CString& target);
  // Records a link element in the view's list of link elements.
  void AddLinkElement(CHtmlElement* pElement);
  CFontStyleStack& GetFontStack() { return m_fontStack; }
  CBlockFormatStack& GetBlockStack() { return m_blockStack; }
  // The anchor text runs are made under; null outside A.
  CAnchorRecord* m_pCurrentAnchor = nullptr;
  // Inside a table, and inside one of its cells: between cells a text of
  // one blank is dropped.
  BOOL m_bInTable = FALSE;
  BOOL m_bInCell = FALSE;

 private:
  void ResetState();
  CFontStyleEntry BaseFontEntry() const;
  // The table branch of AddElement.
  void AddTableElement(CHtmlElement* pElement);
  // Resets both stacks to their base entries.
  void ResetStacks();
  void CloseTable();
  // A copy of the block stack's top, pushed with the closing code after
  // the caller's changes.
  void PushAlignment(WORD nClosingCode);
  void FlushBlank(char ch);
  void AppendToBuffer(char ch);
  BOOL IsDroppingLeadingText() const;
  int FontSizePoints(const char* pszSize, int nCurrent) const;
  // The points of the document's font size n (1 to 7) around the base size
  // (around nCurrent without settings).
  int SizeIndexPoints(int n, int nCurrent) const;
  // Pushes the font entry of a SUB or SUP: the next smaller of the
  // document's sizes, removed by the closing code.
  void PushSmallerSize(WORD nClosingCode);

  // Links, images, maps and forms.
  CAnchorRecord* NewAnchor();
  // Deletes an anchor record that no element points at.
  void DeleteAnchor(CAnchorRecord* pAnchor);
  // A trimmed URL attribute parsed and completed by the view into absolute
  // text (with its "#anchor" when bWithAnchor); FALSE when unusable.
  BOOL ResolveUrl(const char* pszText, BOOL bWithAnchor, CString& strUrl);
  void ApplyImageAttributes(CImgElement* pImage);
  void SetImageSource(CImgElement* pImage, const CString& strSource);
  void AddImageInput(const char* pszSource, const char* pszName, WORD nAlign);
  void AddFormElement(const char* pszAction, const char* pszMethod, const char* pszEncoding);
  // The form field's header: the font face and size given, no style flags,
  // the block stack's top.
  void FieldHeader(CHtmlElement* pField, BYTE nFace, BYTE nPoints) const;
  // Text inside a SELECT or a TEXTAREA: a piece of the last OPTION's text,
  // or more of the TEXTAREA's value.
  void FlushFieldText(const char* pText, int nLength);
  // Appends the SELECT whose end tag has not come, so it shows and is
  // deleted with the page.
  void CloseOpenSelect(BOOL bTellView = TRUE);
  // A radio button joins the group of its form and NAME (none without a
  // NAME).
  void JoinRadioGroup(CInputElement* pRadio);

  CEngineView* m_pView;
  CHtmlLexer* m_pLexer = nullptr;
  CElementArray* m_pElements;
  std::unique_ptr<CElementArray> m_pOwnElements;  // when the view has no list
  std::vector<CPendingAttribute> m_attributes;    // in order given
  std::unique_ptr<char[]> m_pBuffer;
  int m_nBufferLength = 0;
  int m_nBufferCapacity = 0;
  char m_chLast = ' ';
  BOOL m_bCollapseBlanks = TRUE;
  BOOL m_bTitleSeen = FALSE;
  BOOL m_bKeepLeadingText = FALSE;
  CFontStyleStack m_fontStack;
  CBlockFormatStack m_blockStack;
  int m_nBaseFontSize = 3;
  CString m_strTitle;
  // Open tables, outermost first; the current row, cell and caption belong
  // to the innermost (each may be null).
  std::vector<COpenTable> m_openTables;
  CHtmlTableRow* m_pCurrentRow = nullptr;
  CHtmlTableCell* m_pCurrentCell = nullptr;
  CTableCaption* m_pCurrentCaption = nullptr;
  // TABLE tags ignored past the nesting limit; as many end tags are ignored.
  int m_nSkippedTables = 0;

  // The page's character set, which the scanner watches and the form
  // fields submit in.
  std::shared_ptr<CPageCharset> m_pCharset;
  // The last FORM element made: the fields after it are its (none before the
  // first), and its radio groups by NAME.
  const CFormElement* m_pLastForm = nullptr;
  std::map<std::pair<const CFormElement*, std::string>, std::shared_ptr<CRadioGroup>> m_radioGroups;

  CAnchorList* m_pAnchors;   // the view's list, or m_ownAnchors
  CAnchorList m_ownAnchors;  // when the view keeps no list
  // The SELECT between its start and end tag: the builder owns it until it
  // is appended.
  std::unique_ptr<CSelectElement> m_pCurrentSelect;
  CTextAreaElement* m_pCurrentTextArea = nullptr;  // appended at once
  CString m_strMapName;                            // the MAP being read; empty outside MAP
};
