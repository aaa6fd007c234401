#include "html/TextElement.h"

#include <cstring>

#include "html/EngineView.h"

namespace {

constexpr COLORREF kPaletteRelative = 0x02000000;

COLORREF PaletteRelative(COLORREF color) { return (color & 0xFFFFFF) | kPaletteRelative; }

}  // namespace

CTextElement::CTextElement(const char* pText, int nLength) : CHtmlElement(TEXT_RUN) {
  if (pText && nLength > 0) {
    m_pText = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(nLength));
    std::memcpy(m_pText.get(), pText, static_cast<size_t>(nLength));
    m_nLength = nLength;
  }
}

CTextElement::~CTextElement() = default;

void CTextElement::CopyRun(const CTextElement& from) {
  CopyHeader(from);
  m_color = from.m_color;
}

CHtmlElement* CTextElement::Clone() {
  auto* pCopy = new CTextElement(m_pText.get(), m_nLength);
  pCopy->CopyRun(*this);
  return pCopy;
}

COLORREF CTextElement::GetTextColor(CEngineView* pView) {
  return PaletteRelative(m_color != NO_COLOR ? m_color : pView->GetTextColor());
}

CTextLinkElement::CTextLinkElement(CAnchorRecord* pAnchor, const char* pText, int nLength)
    : CTextElement(pText, nLength), m_pAnchor(pAnchor) {}

CTextLinkElement::~CTextLinkElement() = default;

CHtmlElement* CTextLinkElement::Clone() {
  auto* pCopy = new CTextLinkElement(m_pAnchor, GetText(), GetLength());
  pCopy->CopyRun(*this);
  return pCopy;
}

CAnchorRecord* CTextLinkElement::GetAnchor() { return m_pAnchor; }

COLORREF CTextLinkElement::GetTextColor(CEngineView* pView) {
  if (m_color != NO_COLOR) return PaletteRelative(m_color);
  if (!m_pAnchor || m_pAnchor->m_strUrl.IsEmpty()) return PaletteRelative(pView->GetTextColor());
  return PaletteRelative(m_pAnchor->m_bVisited ? pView->GetVisitedLinkColor() : pView->GetLinkColor());
}
