#include "html/ImgElement.h"

CHtmlElement* CFigElement::Clone() {
  auto* pCopy = new CFigElement;
  pCopy->CopyHeader(*this);
  pCopy->m_strTexts[0] = m_strTexts[0];
  pCopy->m_strTexts[1] = m_strTexts[1];
  return pCopy;
}

void CImgElement::CopyImage(const CImgElement& from) {
  CopyHeader(from);
  m_strId = from.m_strId;
  m_strAlt = from.m_strAlt;
  m_strSource = from.m_strSource;
  m_strMapName = from.m_strMapName;
  m_nFlags = from.m_nFlags;
  m_nAlignment = from.m_nAlignment;
  m_nBorder = from.m_nBorder;
  m_nVSpace = from.m_nVSpace;
  m_nHSpace = from.m_nHSpace;
  m_nWidth = from.m_nWidth;
  m_nHeight = from.m_nHeight;
}

CHtmlElement* CImgElement::Clone() {
  auto* pCopy = new CImgElement;
  pCopy->CopyImage(*this);
  return pCopy;
}

CImgLinkElement::~CImgLinkElement() = default;

CHtmlElement* CImgLinkElement::Clone() {
  auto* pCopy = new CImgLinkElement(m_pAnchor);
  pCopy->CopyImage(*this);
  return pCopy;
}

CAnchorRecord* CImgLinkElement::GetAnchor() { return m_pAnchor; }

CHtmlElement* CImageInputElement::Clone() {
  auto* pCopy = new CImageInputElement(m_pAnchor);
  pCopy->CopyImage(*this);
  pCopy->m_strName = m_strName;
  pCopy->m_nClickX = m_nClickX;
  pCopy->m_nClickY = m_nClickY;
  return pCopy;
}
