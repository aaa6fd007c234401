#pragma once
// The document element model. A parsed page is a flat list of elements, not
// a tree: the builder makes one element per tag and per run of text and
// appends it to the view's list (or to a table cell's). Nesting survives only
// as marker elements (a block start and its end, a list and its end) and as
// the formatting state copied into each element's header when it is made.
//
// Layout, painting, hit testing, selection, copying, find and form submission
// walk the list and call the virtual operations below; callers tell classes
// apart only by the kind field (the token code of the construct that made the
// element, HtmlTokens.h).

#include "html/HtmlTokens.h"
#include "html/StyleValues.h"
#include "platform/core/Geometry.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

class CFindState;
struct CLayoutContext;
class CSelectionRecord;
class CWnd;

// The kind of the line break made for every line feed inside preformatted
// text; no tag has this code.
constexpr WORD KIND_PRE_LINE_BREAK = 359;

// x and y of an element that has not been laid out.
constexpr int NOT_LAID_OUT = -1999;

// Horizontal alignment of a block format record.
enum BlockAlignment : BYTE { ALIGN_NONE = 0, ALIGN_LEFT = 1, ALIGN_RIGHT = 2, ALIGN_CENTER = 32 };

// The kind of the innermost list.
enum ListKind : BYTE { LIST_NONE = 0, LIST_UNORDERED = 1, LIST_ORDERED = 2, LIST_DEFINITION = 5 };

// Block format flags.
enum BlockFlag : BYTE {
  BLOCK_PRE = 0x01,          // preformatted (PRE)
  BLOCK_NOBR = 0x02,         // no line breaks (NOBR)
  BLOCK_SUPERSCRIPT = 0x04,  // SUP
  BLOCK_SUBSCRIPT = 0x08,    // SUB
  BLOCK_SCRIPT = 0x10,       // raised or lowered
};

// The block-format record: the entry of the builder's block stack, copied
// into every element when it is made. Indents are in indent units (6 per
// list level, plus the definition indent); the layout turns them into pixels.
struct CBlockFormat {
  BYTE alignment = ALIGN_NONE;
  BYTE listKind = LIST_NONE;
  BYTE listDepth = 0;  // UL, DIR, MENU, OL and BLOCKQUOTE each add one
  BYTE flags = 0;      // BlockFlag
  BYTE superscriptLevel = 0;
  BYTE subscriptLevel = 0;
  BYTE definitionDepth = 0;
  WORD itemCounter = 0;   // incremented by each LI; the number an ordered item shows
  WORD closingToken = 0;  // the end-tag code whose arrival removes the record
  WORD leftIndent = 0;
  WORD definitionIndent = 0;  // indent of DD and DT inside nested DL
};

// The record of one link: made for each A start tag and each image input, and
// shared by every link element made inside it. The view owns the records of
// its page and deletes them when it discards or caches the page; link
// elements only point at them.
struct CAnchorRecord {
  CString m_strUrl;   // HREF resolved against the page's base; empty without a usable HREF
  CString m_strName;  // NAME, a fragment target
  // Link elements made for the anchor. A count, not an owner: nothing is
  // deleted when it drops.
  int m_nElementCount = 0;
  BYTE m_bVisited = 0;       // 1 when the URL is in the visited-links store
  WORD m_wGopherType = 666;  // the $TYPE attribute; 666 when none
};

// The base of every element. Not copyable: Clone makes a copy of the whole
// element, CopyHeader copies the header between two elements.
class CHtmlElement {
 public:
  // x and y start as NOT_LAID_OUT; the builder stores the font key and the
  // format record after construction.
  explicit CHtmlElement(WORD nKind);
  CHtmlElement(const CHtmlElement&) = delete;
  CHtmlElement& operator=(const CHtmlElement&) = delete;

  // The virtual operations, in their fixed order. Unless a class says
  // otherwise each keeps the behaviour written here.

  // Frees nothing here; classes free their texts and child windows.
  virtual ~CHtmlElement();
  // A new element of the same class with the same header and fields; the
  // caller owns it.
  virtual CHtmlElement* Clone() = 0;
  virtual int GetX();
  virtual int GetY();
  // Height in pixels: 0.
  virtual int GetHeight();
  // Lays the element out on a layout pass and paints it on visible passes.
  // 1 lets the pass go on; 0 means the element cannot be laid out yet (an
  // image of unknown size) and stops the pass, which is run again later.
  virtual int Format(CLayoutContext* pContext);
  // Blank lines of a block boundary; -1: not a boundary, so a search for the
  // last boundary passes over the element.
  virtual int GetBlankLines();
  // An element on a flushed line takes its final position; 1.
  virtual int PlaceOnLine(CLayoutContext* pContext, int nItem);
  // Nothing calls it: inline images start loading from Format.
  virtual void StartImageLoad();
  // 1 when the point (document coordinates) lies in the element; 0.
  virtual int HitTest(POINT pt);
  // The link the element belongs to, or null.
  virtual CAnchorRecord* GetAnchor();
  // Stores the narrowest and widest widths the element needs; -1 (and
  // nothing stored) when it has no width requirement.
  virtual int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum);
  // Selection by the band of the record; nonzero when the selection changed.
  virtual int SelectInRect(CSelectionRecord* pSelection);
  virtual void TrackSelection(CSelectionRecord* pSelection);
  virtual int SelectAll(CSelectionRecord* pSelection, int bRepaint);
  virtual int ClearSelection(CSelectionRecord* pSelection, int bRepaint);
  virtual int IsSelectable();
  virtual int HasSelection();
  // Drops what a layout pass made (child windows, line pieces) before the
  // page goes into the page cache.
  virtual void DiscardLayout();
  // The form field's child window, or null.
  virtual CWnd* GetControl();
  // The element's part of a form submission in *ppText (allocated with
  // new[], owned by the caller then); 0 and nothing stored when it has none.
  virtual int GetSubmitData(char** ppText, CHtmlElement* pSubmitter);
  // Puts a form field back to its initial value.
  virtual void ResetField();
  // Appends the selected text to the global memory block, growing it, and
  // advances *pnLength; 1 on success (also when nothing was appended), 0
  // aborts the copy.
  virtual int AppendText(HGLOBAL* phText, int* pnLength);
  // One step of a text search; 1 when the text was found in the element.
  virtual int FindText(CFindState* pFind);
  // pElement when it is this element, else null (tables also look into
  // their cells).
  virtual CHtmlElement* FindElement(CHtmlElement* pElement);

  // Copies kind, x, y, font key and format record from another element.
  void CopyHeader(const CHtmlElement& from);

  // The first step of every Format: nothing on a measuring pass; on a paint
  // pass of an element that was laid out, the pen moves to the element's
  // recorded start; otherwise the element records the pen as its start.
  void PlaceAtPen(CLayoutContext* pContext);

  WORD m_nKind;
  int m_x = NOT_LAID_OUT;
  int m_y = NOT_LAID_OUT;
  DWORD m_dwFontKey = 0;
  CBlockFormat m_format;
  // The TABLE element's own ALIGN; no other class sets or reads it.
  BYTE m_nAlignOverride = 0;
};
