/*
 * Default behaviour of the element base class. Each virtual operation does nothing and returns the
 * neutral value that lets the list walks pass over the element: 1 to go on with layout, placing
 * and copying; 0 for no hit, selection, search match or submission; -1 for no block boundary or
 * width requirement. A class therefore overrides only the operations it takes part in. CopyHeader
 * and PlaceAtPen are plain helpers that every class shares.
 */
#include "html/HtmlElement.h"

#include "html/LayoutContext.h"

// Only the kind is set here; x and y take NOT_LAID_OUT from their member initializers.
CHtmlElement::CHtmlElement(WORD nKind) : m_nKind(nKind) {}

CHtmlElement::~CHtmlElement() = default;

int CHtmlElement::GetX() { return m_x; }

int CHtmlElement::GetY() { return m_y; }

int CHtmlElement::GetHeight() { return 0; }

int CHtmlElement::Format(CLayoutContext*) { return 1; }

int CHtmlElement::GetBlankLines() { return -1; }

int CHtmlElement::PlaceOnLine(CLayoutContext*, int) { return 1; }

void CHtmlElement::StartImageLoad() {}

int CHtmlElement::HitTest(POINT) { return 0; }

CAnchorRecord* CHtmlElement::GetAnchor() { return nullptr; }

int CHtmlElement::MeasureWidths(CLayoutContext*, int*, int*) { return -1; }

int CHtmlElement::SelectInRect(CSelectionRecord*) { return 0; }

void CHtmlElement::TrackSelection(CSelectionRecord*) {}

int CHtmlElement::SelectAll(CSelectionRecord*, int) { return 0; }

int CHtmlElement::ClearSelection(CSelectionRecord*, int) { return 0; }

int CHtmlElement::IsSelectable() { return 0; }

int CHtmlElement::HasSelection() { return 0; }

void CHtmlElement::DiscardLayout() {}

CWnd* CHtmlElement::GetControl() { return nullptr; }

int CHtmlElement::GetSubmitData(char**, CHtmlElement*) { return 0; }

void CHtmlElement::ResetField() {}

int CHtmlElement::AppendText(HGLOBAL*, int*) { return 1; }

int CHtmlElement::FindText(CFindState*) { return 0; }

// Identity only: an element with no children matches itself and nothing else.
CHtmlElement* CHtmlElement::FindElement(CHtmlElement* pElement) { return pElement == this ? this : nullptr; }

// m_nAlignOverride is not among the copied fields, so the target keeps its own value.
void CHtmlElement::CopyHeader(const CHtmlElement& from) {
  m_nKind = from.m_nKind;
  m_x = from.m_x;
  m_y = from.m_y;
  m_dwFontKey = from.m_dwFontKey;
  m_format = from.m_format;
}

void CHtmlElement::PlaceAtPen(CLayoutContext* pContext) {
  // A measuring pass must not move the pen or record a position.
  if (pContext->measureOnly) return;
  // A paint pass over an element that already has a position puts the pen back there, so the
  // element paints where the layout pass placed it.
  if (!pContext->layoutPass && m_x != NOT_LAID_OUT) {
    pContext->x = m_x;
    pContext->y = m_y;
    return;
  }
  // On a layout pass, or before any layout, the current pen becomes the element's recorded start.
  m_x = pContext->x;
  m_y = pContext->y;
}
