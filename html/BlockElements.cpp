#include "html/BlockElements.h"

namespace {

// A copy of an element whose class has no fields beyond the header.
template <class T, class... Args>
CHtmlElement* CloneHeader(const CHtmlElement& from, Args... args) {
  T* pCopy = new T(args...);
  pCopy->CopyHeader(from);
  return pCopy;
}

}  // namespace

CHtmlElement* CBlockStartElement::Clone() { return CloneHeader<CBlockStartElement>(*this, m_nKind); }

CHtmlElement* CBlockEndElement::Clone() { return CloneHeader<CBlockEndElement>(*this, m_nKind); }

CHtmlElement* CParagraphElement::Clone() { return CloneHeader<CParagraphElement>(*this); }

CHtmlElement* CDivElement::Clone() { return CloneHeader<CDivElement>(*this); }

CHtmlElement* CBrElement::Clone() {
  auto* pCopy = new CBrElement;
  pCopy->CopyHeader(*this);
  pCopy->m_nClear = m_nClear;
  return pCopy;
}

CHtmlElement* CPreElement::Clone() { return CloneHeader<CPreElement>(*this); }

CHtmlElement* CPreLineBreak::Clone() { return CloneHeader<CPreLineBreak>(*this); }

CHtmlElement* CPhraseElement::Clone() { return CloneHeader<CPhraseElement>(*this, m_nKind); }

CHtmlElement* CListItemElement::Clone() { return CloneHeader<CListItemElement>(*this); }

CHtmlElement* CDdElement::Clone() { return CloneHeader<CDdElement>(*this); }

CHtmlElement* CDtElement::Clone() { return CloneHeader<CDtElement>(*this); }

CHtmlElement* CUnorderedListElement::Clone() { return CloneHeader<CUnorderedListElement>(*this); }

CHtmlElement* COrderedListElement::Clone() { return CloneHeader<COrderedListElement>(*this); }

CHtmlElement* CDefListElement::Clone() { return CloneHeader<CDefListElement>(*this); }

CHtmlElement* CAddressElement::Clone() { return CloneHeader<CAddressElement>(*this); }

CHtmlElement* CBlockquoteElement::Clone() { return CloneHeader<CBlockquoteElement>(*this); }

CHtmlElement* CMathElement::Clone() { return CloneHeader<CMathElement>(*this); }

CHtmlElement* CSupElement::Clone() { return CloneHeader<CSupElement>(*this); }

CHtmlElement* CSubElement::Clone() { return CloneHeader<CSubElement>(*this); }

CHtmlElement* CFormElement::Clone() {
  auto* pCopy = new CFormElement;
  pCopy->CopyHeader(*this);
  pCopy->m_strAction = m_strAction;
  pCopy->m_strMethod = m_strMethod;
  pCopy->m_strEncoding = m_strEncoding;
  return pCopy;
}

CHtmlElement* CHrElement::Clone() {
  auto* pCopy = new CHrElement;
  pCopy->CopyHeader(*this);
  pCopy->m_nRuleAlign = m_nRuleAlign;
  pCopy->m_nRuleSize = m_nRuleSize;
  pCopy->m_nRuleWidth = m_nRuleWidth;
  pCopy->m_bWidthIsPercent = m_bWidthIsPercent;
  pCopy->m_bNoShade = m_bNoShade;
  return pCopy;
}
