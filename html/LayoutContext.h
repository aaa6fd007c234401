#pragma once
// CLayoutContext: the state of one formatting pass over a document's element
// list, and the line builder that closes lines.
//
// A document is laid out and painted by walking its elements in order and
// calling each one's Format with one context; a pass stops at the first
// Format that answers 0 (an element that cannot be laid out yet) and is run
// again later. Three kinds of pass:
// - layout (layoutPass set): elements record their start from the pen and
//   add line items; lines are closed as they fill, and PlaceOnLine records
//   where each item went and paints it when visible;
// - paint (layoutPass clear): elements move the pen to their recorded start
//   and repaint what they recorded; nothing is collected;
// - measure (measureOnly set, table cells): PlaceAtPen and PlaceOnLine do
//   nothing, so only widths and heights come out.
// Coordinates are document coordinates in device pixels; painting subtracts
// the scroll origin (window position = document x - scrollX, y - scrollY).
//
// What an element's Format does on a layout pass:
//   1. PlaceAtPen (HtmlElement.h).
//   2. For each piece (a stretch of text, an image box, a form field): close
//      the line first with FlushLine when the piece does not fit before
//      `right` and the element is neither preformatted nor no-break; then
//      AddItem, which appends the item at the pen and advances the pen x.
//      Items stay pending across elements, so consecutive inline elements
//      share a line. Never write `items` directly: AddItem keeps the line
//      within its 300 items.
//   3. Block elements end lines and add blank lines with BreakLine.
// When a line is closed, every item's element hears PlaceOnLine(context,
// item index) with the item's final left, right and top, and the line's
// `baseline` and `lineBottom` set.
//
// Floating images push an entry on a float stack with PushFloat, which moves
// that margin in; an entry gives its width back to the margin when the pen
// passes its bottom (ReleaseFloats) or when a line that does not fit beside
// it clears it (FitFloats). While a float lays out its own line it sets
// `inFloat`, which suspends float fitting, release and horizontal alignment.
//
// Fonts and the base metrics come from the installed engine settings
// (EngineSettings.h); indents are in average character widths of the base
// font.
//
// A context is a plain structure that may be copied: table cells lay out
// their contents in a copy (with both float stacks emptied, and a fresh
// buffer from NewLineItems when the outer line has pending items). The item
// buffer is shared by the copies that use it and freed with the last one.

#include <memory>

#include "platform/core/GlobalMemory.h"
#include "platform/core/WinTypes.h"

class CDC;
class CElementArray;
class CEngineView;
class CHtmlElement;
struct CWebPrintJob;

// The most items a line holds; a line that would get more is closed first.
constexpr int LINE_ITEM_CAPACITY = 300;
// Entries per float stack.
constexpr int FLOAT_STACK_DEPTH = 5;
// The screen layout's left margin and the room kept free at the right.
constexpr int LAYOUT_MARGIN = 8;

// One piece of a line. An element may own several items on several lines.
struct CLineItem {
  CHtmlElement* element;
  int height;
  int left;        // set when added; moved by float fitting and alignment
  int right;       // exclusive
  int top;         // set when the line is closed
  int textStart;   // text items: offset of the first character in the run
  int textLength;  // text items: number of characters
};

// Room a floating element takes from a margin, until document y `bottom`.
struct CFloatEntry {
  int width;
  int bottom;
};

// The view's side of a new pass (CLayoutContext::Begin).
struct CLayoutStart {
  // The client width; while a page loads, the width its layout started with.
  int layoutWidth = 0;
  int scrollX = 0;
  int scrollY = 0;
  int scrollUnit = 1;     // the view's vertical scroll unit
  int clientHeight = 0;   // height of the visible area
  int documentWidth = 0;  // the view's document width so far
  BOOL relayout = FALSE;  // the view was marked for layout
  CElementArray* elements = nullptr;
};

enum class FloatSide { Left, Right };

// The alignment codes of image elements (ImgElement.h) that the vertical
// alignment of a line reads.
enum ImageAlignment : WORD {
  IMAGE_ALIGN_LEFT = 1,
  IMAGE_ALIGN_RIGHT = 2,
  IMAGE_ALIGN_TOP = 4,
  IMAGE_ALIGN_BOTTOM = 8,
  IMAGE_ALIGN_MIDDLE = 64,
  IMAGE_ALIGN_TEXTTOP = 256,
  IMAGE_ALIGN_ABSBOTTOM = 512,
  IMAGE_ALIGN_ABSMIDDLE = 1024,
};

// A zero-filled buffer of LINE_ITEM_CAPACITY items.
std::shared_ptr<CLineItem[]> NewLineItems();

struct CLayoutContext {
  int right = 0;  // right limit of the current line
  int left = 0;   // left margin of the current line
  int x = 0;      // pen
  int y = 0;      // top of the current line
  CDC* dc = nullptr;
  // Vertical scroll offset; when printing, the document y the page begins at.
  int scrollY = 0;
  int scrollX = 0;
  int maxX = 0;  // rightmost x reached by placed text
  // The element being formatted; the caller sets it before each Format.
  int elementIndex = 0;
  CElementArray* elements = nullptr;
  CEngineView* view = nullptr;
  int scrollUnit = 0;    // 1 on screen, 0 when printing
  int clientHeight = 0;  // the visible height; the printable height when printing
  std::shared_ptr<CLineItem[]> items;
  // Set by the last vertical alignment: the baseline plus half the descent
  // of the line's main font, and the bottom of the line.
  int baseline = 0;
  int lineBottom = 0;
  // Set by the last vertical alignment: how far one level of SUP raises its
  // text and one of SUB lowers it, a third of the line's text height.
  int scriptStep = 0;
  int itemCount = 0;  // items on the pending line
  int rightFloatCount = 0;
  int leftFloatCount = 0;
  CFloatEntry leftFloats[FLOAT_STACK_DEPTH] = {};
  CFloatEntry rightFloats[FLOAT_STACK_DEPTH] = {};
  int inFloat = 0;
  BYTE layoutPass = 0;
  BYTE measureOnly = 0;
  // Pixel sizes taken from attributes are converted with ScaleX and ScaleY.
  BYTE printing = 0;
  BYTE printAborted = 0;  // starting or ending a page failed
  CWebPrintJob* printJob = nullptr;

  // Starts a screen pass for the view: every field cleared, then `left` 8,
  // `right` the layout width less 8, the pen at (`left`, 0), the view's
  // scroll offsets, unit, client height, document width (as `maxX`),
  // element list and relayout flag (as `layoutPass`), a new item buffer.
  // Saves the device context's state and sets its background mode to
  // TRANSPARENT. The parse loop sets `layoutPass` afterwards.
  void Begin(CDC* pDC, CEngineView* pView, const CLayoutStart& start);
  // Ends a pass. With bUpdate the pending line is closed and `y` raised to
  // the bottom of every float still on the stacks, so that `maxX` and `y`
  // are the extent the view grows its document to. In every case the item
  // buffer is released and the device context's saved state restored.
  void End(BOOL bUpdate);

  // Appends an item for the element at the pen, nWidth wide and nHeight
  // high (text runs give the characters they cover), and moves the pen x to
  // its right edge; returns its index. A full line is closed first, so the
  // item then starts the next line.
  int AddItem(CHtmlElement* pElement, int nWidth, int nHeight, int nTextStart = 0, int nTextLength = 0);

  // Closes the pending line: makes room for floats, aligns it horizontally
  // by its first element's alignment, puts the items on a common baseline,
  // places every item (PlaceOnLine), moves the pen to the next line and
  // releases the floats the pen passed. Nothing at all when it is empty.
  void FlushLine();
  // Ends the pending line and adds nBlankLines blank lines. A line that
  // holds only a list item's marker stays open, so the item's text follows
  // the marker. On an empty line the blank lines already given by the last
  // block boundary before the current element count against the request:
  // the larger request wins.
  void BreakLine(int nBlankLines);
  // Clears floats, top entry first, until a line spanning nLineLeft to
  // nLineRight fits between the margins; the pen moves 2 pixels below each
  // float it clears. TRUE when any was cleared.
  BOOL FitFloats(int nLineLeft, int nLineRight);
  // Pops, on each side, the top entries whose bottom the pen has reached,
  // stopping at the first that still reaches below it. Nothing in a float.
  void ReleaseFloats();
  // The steps of FlushLine: centre or right-align the line in the slack
  // before `right`; set item tops, `baseline` and `lineBottom`; move the pen
  // to the start of the next line, indented by the first item's element.
  void AlignLine();
  void AlignBaseline();
  void AdvanceLine();
  // The last step of AlignBaseline: moves SUP and SUB text off the baseline
  // and grows the line to hold it.
  void RaiseScripts(int nTextHeight);

  // Pushes a floating element's entry: nWidth taken from that margin until
  // document y nBottom. FALSE, nothing changed, when the side's stack is full
  // or the element does not fit between the margins; it is then laid out on
  // the line instead.
  BOOL PushFloat(FloatSide side, int nWidth, int nBottom);

  // How far the element's text sits above the line's baseline: one
  // scriptStep per level of SUP it is in, less one per level of SUB
  // (negative: below).
  int ScriptRaise(const CHtmlElement* pElement) const;

  // Something at document top nTop and nHeight high is painted.
  BOOL IsVisible(int nTop, int nHeight) const;
  // A pixel size written in the document, on this pass's device: when
  // printing, scaled by the printer's width (or height) in pixels over the
  // screen's; unchanged on screen.
  int ScaleX(int nPixels) const;
  int ScaleY(int nPixels) const;
};

// The line-break step of copying text: appends CR LF to the global memory
// block of nLength bytes and adds 2 to nLength. A copy never starts with a
// line break, so with nLength 0 nothing changes. FALSE, the contents and
// nLength as they were, when the block cannot be grown or locked.
BOOL AppendCrLf(HGLOBAL& hBlock, int& nLength);
