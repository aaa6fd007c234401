#include "html/HtmlTable.h"

CHtmlElement* CHtmlTable::Clone() {
  auto* pCopy = new CHtmlTable;
  pCopy->CopyHeader(*this);
  pCopy->m_nAlignOverride = m_nAlignOverride;
  return pCopy;
}
