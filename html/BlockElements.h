#pragma once
// The block and list elements: they carry no text of their own but end
// lines, indent, draw list markers and rules, and clear floats. Each class's
// kind is the token of its tag; the classes marked "given" take the kind from
// their maker.

#include "html/HtmlElement.h"
#include "platform/core/String.h"

// Heading starts; given: H1 313, H2-H6 315-319.
class CBlockStartElement : public CHtmlElement {
 public:
  explicit CBlockStartElement(WORD nKind) : CHtmlElement(nKind) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

// The end of a block; given: the end-tag code (314 for every heading, 288 for
// DIV and CENTER, 392 for UL, DIR and MENU, ...).
class CBlockEndElement : public CHtmlElement {
 public:
  explicit CBlockEndElement(WORD nKind) : CHtmlElement(nKind) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

// P.
class CParagraphElement : public CHtmlElement {
 public:
  CParagraphElement() : CHtmlElement(TAG_P) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

// DIV, DIVISION and CENTER. Its kind is the paragraph's: the layout treats a
// division as a paragraph.
class CDivElement : public CParagraphElement {
 public:
  CDivElement() = default;
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
};

// How a line break clears floating images.
enum BreakClear : BYTE {
  CLEAR_NONE = 0,
  CLEAR_LEFT = 1,
  CLEAR_RIGHT = 2,
  CLEAR_ALL = 3,
  CLEAR_NO_VALUE = 4,  // CLEAR without a value
};

// BR; also an HTML tag with attributes, the BODY end tag and the end of the
// document.
class CBrElement : public CHtmlElement {
 public:
  CBrElement() : CHtmlElement(TAG_BR) {}
  CHtmlElement* Clone() override;
  void ClearLeftFloats(CLayoutContext* pContext);
  void ClearRightFloats(CLayoutContext* pContext);
  void PopTopFloats(CLayoutContext* pContext);
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;

  BYTE m_nClear = CLEAR_NONE;
};

// PRE, and the start of a plain-text document.
class CPreElement : public CHtmlElement {
 public:
  CPreElement() : CHtmlElement(TAG_PRE) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

// A line feed inside preformatted text.
class CPreLineBreak : public CHtmlElement {
 public:
  CPreLineBreak() : CHtmlElement(KIND_PRE_LINE_BREAK) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

// Phrase tags; given: CODE 297, KBD 334, VAR 393, SAMP 362, DFN 299, CITE 295,
// DEL 331, INS 329, PERSON 355, ABBREV 264, ACRONYM 266, AU 271.
class CPhraseElement : public CHtmlElement {
 public:
  explicit CPhraseElement(WORD nKind) : CHtmlElement(nKind) {}
  CHtmlElement* Clone() override;
  // Only records its place: it neither ends a line nor a search.
  int Format(CLayoutContext* pContext) override;
};

// The marker of numbered item n: "%3d. ".
CString FormatItemNumber(WORD nItem);

// LI inside a list.
class CListItemElement : public CHtmlElement {
 public:
  CListItemElement() : CHtmlElement(TAG_LI) {}
  CHtmlElement* Clone() override;
  int PlaceOnLine(CLayoutContext* pContext, int nItem) override;
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  // Draws the bullet or number at the document position.
  void DrawMarker(CLayoutContext* pContext, int x, int y);
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

class CDdElement : public CHtmlElement {
 public:
  CDdElement() : CHtmlElement(TAG_DD) {}
  CHtmlElement* Clone() override;
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

class CDtElement : public CHtmlElement {
 public:
  CDtElement() : CHtmlElement(TAG_DT) {}
  CHtmlElement* Clone() override;
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

// UL, DIR and MENU.
class CUnorderedListElement : public CHtmlElement {
 public:
  CUnorderedListElement() : CHtmlElement(TAG_UL) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

class COrderedListElement : public CHtmlElement {
 public:
  COrderedListElement() : CHtmlElement(TAG_OL) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

class CDefListElement : public CHtmlElement {
 public:
  CDefListElement() : CHtmlElement(TAG_DL) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

class CAddressElement : public CHtmlElement {
 public:
  CAddressElement() : CHtmlElement(TAG_ADDRESS) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

// BLOCKQUOTE and BQ.
class CBlockquoteElement : public CHtmlElement {
 public:
  CBlockquoteElement() : CHtmlElement(TAG_BLOCKQUOTE) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;
};

class CMathElement : public CHtmlElement {
 public:
  CMathElement() : CHtmlElement(TAG_MATH) {}
  CHtmlElement* Clone() override;
  // Only records its place: it neither ends a line nor a search.
  int Format(CLayoutContext* pContext) override;
};

class CSupElement : public CHtmlElement {
 public:
  CSupElement() : CHtmlElement(TAG_SUP) {}
  CHtmlElement* Clone() override;
  // Only records its place: it neither ends a line nor a search.
  int Format(CLayoutContext* pContext) override;
};

class CSubElement : public CHtmlElement {
 public:
  CSubElement() : CHtmlElement(TAG_SUB) {}
  CHtmlElement* Clone() override;
  // Only records its place: it neither ends a line nor a search.
  int Format(CLayoutContext* pContext) override;
};

// FORM, and the form made for ISINDEX.
class CFormElement : public CHtmlElement {
 public:
  CFormElement() : CHtmlElement(TAG_FORM) {}
  CHtmlElement* Clone() override;
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;

  CString m_strAction;
  CString m_strMethod;
  CString m_strEncoding;
};

// HR.
class CHrElement : public CHtmlElement {
 public:
  CHrElement() : CHtmlElement(TAG_HR) {}
  CHtmlElement* Clone() override;
  int GetHeight() override;
  void Layout(CLayoutContext* pContext);
  void Paint(CLayoutContext* pContext);
  // The rule in window coordinates: flat in the text colour with NOSHADE,
  // else a groove.
  void DrawRule(CLayoutContext* pContext, RECT rect);
  int Format(CLayoutContext* pContext) override;
  int GetBlankLines() override;
  int FindText(CFindState* pFind) override;
  int AppendText(HGLOBAL* phText, int* pnLength) override;

  BYTE m_nRuleAlign = ALIGN_CENTER;
  BYTE m_nRuleSize = 0;
  int m_nRuleWidth = 0;
  BYTE m_bWidthIsPercent = 0;
  BYTE m_bNoShade = 0;
  int m_nHeight = -1;            // until the first layout pass
  int m_nRightX = NOT_LAID_OUT;  // the rule's right end

 private:
  int RuleHeight() const { return m_nRuleSize + 2; }
};
