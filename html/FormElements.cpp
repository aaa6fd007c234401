#include "html/FormElements.h"

CHtmlElement* CInputElement::Clone() {
  auto* pCopy = new CInputElement;
  pCopy->CopyHeader(*this);
  return pCopy;
}

CHtmlElement* CTextAreaElement::Clone() {
  auto* pCopy = new CTextAreaElement;
  pCopy->CopyHeader(*this);
  return pCopy;
}

CHtmlElement* CSelectElement::Clone() {
  auto* pCopy = new CSelectElement;
  pCopy->CopyHeader(*this);
  return pCopy;
}
