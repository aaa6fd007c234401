/*
 * Turns the lexer's callbacks into page elements. Elements go into the view's element list, or
 * into a list the builder owns when there is no view. Characters collect in a growing buffer, and
 * each flush makes one text element: a link text element under an open anchor, or field text
 * inside a SELECT or TEXTAREA. Two stacks carry inherited state: font entries (font key and color)
 * and block formats (alignment, indents, list counters, flags). Each record carries a closing
 * code, and an end tag removes the newest record with that code. Attributes gather in m_attributes
 * between BeginElement and the tag's handler, which reads them and most often clears them.
 */
#include "html/HtmlBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "html/BlockElements.h"
#include "html/BuilderValues.h"
#include "html/ElementArray.h"
#include "html/EngineView.h"
#include "html/FormElements.h"
#include "html/HtmlLexer.h"
#include "html/ImgElement.h"
#include "html/PageCharset.h"
#include "html/TextElement.h"
#include "net/WebColors.h"

namespace {

// The closing code of the record an aligned P pushes; no tag ends with it,
// so only the next P, DL or the P end tag removes it.
constexpr WORD kParagraphAlignCode = 292;
// The text buffer's first capacity in bytes; it doubles from there (256, 512, 1024, ...).
constexpr int kInitialBuffer = 256;
// TrimUrl stops copying once the address holds this many bytes.
constexpr int kMaxUrl = 2048;
// Indent units per list level.
constexpr int kIndentStep = 6;

// Any value other than center or right, misspelt ones included, aligns left.
BYTE AlignmentOf(const char* pszValue) {
  if (EqualsNoCase(pszValue, "center")) return ALIGN_CENTER;
  if (EqualsNoCase(pszValue, "right")) return ALIGN_RIGHT;
  return ALIGN_LEFT;
}

// Clamps a point size into a byte for MakeFontKey: 300 becomes 255 and -2 becomes 0.
BYTE Points(int n) { return static_cast<BYTE>(std::clamp(n, 0, 255)); }

}  // namespace

// Stacks -----------------------------------------------------------------------

void CFontStyleStack::Reset(const CFontStyleEntry& base) {
  m_entries.clear();
  m_entries.reserve(BUILDER_STACK_DEPTH);
  // Pop never removes index 0, so this base entry stays and Top always has an entry.
  m_entries.push_back(base);
}

void CFontStyleStack::Push(const CFontStyleEntry& entry) {
  // A push beyond BUILDER_STACK_DEPTH is dropped, so the matching end tag then removes an older
  // entry with the same code, if there is one.
  if (GetCount() < BUILDER_STACK_DEPTH) m_entries.push_back(entry);
}

void CFontStyleStack::Pop(WORD nClosingCode) {
  // Scans from the top down to index 1, so the newest entry with the code goes and the base stays;
  // an end tag with no open entry changes nothing.
  for (size_t i = m_entries.size(); i-- > 1;) {
    if (m_entries[i].closingToken != nClosingCode) continue;
    const DWORD removedFlags = m_entries[i].fontKey & 0xFF0000;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t j = i; j < m_entries.size(); ++j) m_entries[j].fontKey &= ~removedFlags;
    return;
  }
}

void CBlockFormatStack::Reset() {
  m_entries.clear();
  m_entries.reserve(BUILDER_STACK_DEPTH);
  m_entries.push_back(CBlockFormat{});
}

void CBlockFormatStack::Push(const CBlockFormat& record) {
  if (GetCount() < BUILDER_STACK_DEPTH) m_entries.push_back(record);
}

void CBlockFormatStack::Pop(WORD nClosingCode) {
  // Same search as the font stack, from the top down to index 1, but with no flags to carry over.
  for (size_t i = m_entries.size(); i-- > 1;) {
    if (m_entries[i].closingToken != nClosingCode) continue;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// Life -------------------------------------------------------------------------

CHtmlBuilder::CHtmlBuilder(CEngineView* pView)
    : m_pView(pView), m_pCharset(std::make_shared<CPageCharset>()) {
  // With a view, elements go straight into its list. Without one, the builder owns a list and
  // frees its elements in the destructor.
  m_pElements = pView ? pView->GetElementList() : nullptr;
  if (!m_pElements) {
    m_pOwnElements = std::make_unique<CElementArray>();
    m_pElements = m_pOwnElements.get();
  }
  m_pAnchors = pView ? pView->GetAnchorList() : nullptr;
  if (!m_pAnchors) m_pAnchors = &m_ownAnchors;
  ResetState();
}

CHtmlBuilder::~CHtmlBuilder() {
  // A parse stopped early: the fields and links made so far were handed to
  // the view's lists, so an open SELECT and the open tables holding them go
  // to the page rather than being freed here.
  try {
    CloseOpenSelect(FALSE);
    m_nSkippedTables = 0;
    while (!m_openTables.empty()) CloseTable();
  } catch (...) {
    // No memory to append them: AddElement has deleted what it could not
    // append.
  }
  // Only a list the builder owns is freed; elements in the view's list belong to the view.
  if (m_pOwnElements)
    for (int i = 0; i < m_pOwnElements->GetSize(); ++i) delete m_pOwnElements->GetAt(i);
}

CFontStyleEntry CHtmlBuilder::BaseFontEntry() const {
  CFontStyleEntry base;
  CEngineSettings* pSettings = GetEngineSettings();
  // Face 1, the settings' point size 0 (0 without settings), and no flags.
  base.fontKey = MakeFontKey(1, pSettings ? pSettings->GetPointSize(0) : 0, 0);
  return base;
}

void CHtmlBuilder::ResetStacks() {
  m_fontStack.Reset(BaseFontEntry());
  m_blockStack.Reset();
}

// Puts back every per-document field. The text buffer keeps its memory; only its length goes to 0.
void CHtmlBuilder::ResetState() {
  ResetStacks();
  m_attributes.clear();
  m_nBufferLength = 0;
  m_chLast = ' ';
  m_bCollapseBlanks = TRUE;
  m_bTitleSeen = FALSE;
  // Base size 3 of the seven HTML sizes is the one SizeIndexPoints maps onto the normal point
  // size.
  m_nBaseFontSize = 3;
  m_pCurrentAnchor = nullptr;
  m_pCurrentTextArea = nullptr;
  m_strMapName.Empty();
  m_bInTable = m_bInCell = FALSE;
  m_openTables.clear();
  m_pCurrentRow = nullptr;
  m_pCurrentCell = nullptr;
  m_pCurrentCaption = nullptr;
  m_nSkippedTables = 0;
  m_pLastForm = nullptr;
  m_radioGroups.clear();
}

// Wires both ways: the lexer calls back into this builder and is handed the shared charset object.
// The base class Reset and then ResetState start the new document.
void CHtmlBuilder::Bind(CHtmlLexer* pLexer) {
  m_pLexer = pLexer;
  SetLexer(pLexer);
  if (pLexer) {
    pLexer->SetBuilder(this);
    pLexer->WatchCharset(m_pCharset);
  }
  Reset();
  ResetState();
}

// Puts the lexer into the plain condition and stops blank collapsing, so line feeds become line
// break elements and tabs become blanks in AddChar.
void CHtmlBuilder::BeginPlainText() {
  if (m_pLexer) m_pLexer->PushCondition(COND_PLAIN);
  m_bCollapseBlanks = FALSE;
  BeginElement(TAG_PRE);
  OnPre();
  PushStyle(TAG_PRE);
}

void CHtmlBuilder::EndDocument() {
  m_attributes.clear();
  FlushText();
  CloseOpenSelect();
  // A last break element ends the final line with the font and format still open.
  auto* pBreak = new CBrElement;
  NewHeader(pBreak);
  AddElement(pBreak);
  m_nSkippedTables = 0;
  while (!m_openTables.empty()) CloseTable();
  if (m_pView) m_pView->RequestFullLayout();
}

BOOL CHtmlBuilder::HasContent() const {
  // Open tables and an open SELECT are not in the list yet, so they are checked on their own.
  return m_pElements->GetSize() > 0 || !m_openTables.empty() || m_pCurrentSelect != nullptr;
}

// Elements and attributes ------------------------------------------------------

void CHtmlBuilder::NewHeader(CHtmlElement* pElement) const {
  // Stamps the element with the current font key and a copy of the top block format, so later
  // pushes and pops leave existing elements alone.
  pElement->m_dwFontKey = m_fontStack.Top().fontKey;
  pElement->m_format = m_blockStack.Top();
}

void CHtmlBuilder::AddElement(CHtmlElement* pElement) {
  // Inside a table the element goes to the table. If the list cannot grow, the element is deleted
  // before the exception goes on, so callers must not touch it afterwards.
  if (!m_openTables.empty()) {
    AddTableElement(pElement);
    return;
  }
  try {
    m_pElements->Add(pElement);
  } catch (...) {
    delete pElement;
    throw;
  }
}

// The tag's code goes unused. Pending text becomes its own element before the new tag's element,
// and the previous tag's attributes are dropped.
void CHtmlBuilder::BeginElement(WORD) {
  m_attributes.clear();
  FlushText();
}

namespace {

// An attribute whose value the browser requests (a link, an image, a form's
// action, the base every relative one resolves against, a background); a
// mailto: address is text for the mail window, not a request.
bool IsRequestAddress(WORD nCode, const char* pszValue) {
  if (nCode != ATTR_HREF && nCode != ATTR_SRC && nCode != ATTR_ACTION && nCode != ATTR_BACKGROUND)
    return false;
  while (std::isspace(static_cast<unsigned char>(*pszValue))) ++pszValue;
  // Leading blanks are skipped and the compare ignores case, so " MAILTO:x" is no request either.
  return CString(pszValue).Left(7).CompareNoCase("mailto:") != 0;
}

}  // namespace

void CHtmlBuilder::AddAttribute(WORD nCode, CValueText value) {
  try {
    // A value means what its character references stand for, addresses
    // too: HTML writes the "&" of "a?x=1&y=2" as "&amp;".
    if (value.pText && std::strchr(value.pText.get(), '&')) {
      CString decoded;
      DecodeAttributeText(value.pText.get(), decoded);
      value.nLength = decoded.GetLength();
      value.pText = std::make_unique<char[]>(static_cast<size_t>(value.nLength) + 1);
      std::memcpy(value.pText.get(), decoded.c_str(), static_cast<size_t>(value.nLength) + 1);
    }
    // An address asks the server in the bytes the page's author wrote it in.
    if (value.pText && IsRequestAddress(nCode, value.pText.get())) {
      const CString encoded = m_pCharset->EncodeUrl(value.pText.get());
      // A new buffer is made only when encoding changed the bytes.
      if (encoded.str() != value.pText.get()) {
        value.nLength = encoded.GetLength();
        value.pText = std::make_unique<char[]>(static_cast<size_t>(value.nLength) + 1);
        std::memcpy(value.pText.get(), encoded.c_str(), static_cast<size_t>(value.nLength) + 1);
      }
    }
    m_attributes.push_back(CPendingAttribute{nCode, std::move(value)});
  } catch (const std::bad_alloc&) {
    // The attribute is dropped.
  }
}

BOOL CHtmlBuilder::HasAttribute(WORD nCode) const {
  return std::any_of(m_attributes.begin(), m_attributes.end(),
                     [nCode](const CPendingAttribute& a) { return a.nCode == nCode; });
}

const char* CHtmlBuilder::FindAttribute(WORD nCode) const {
  // Searches from the newest, so a repeated attribute gives its last value. An attribute given
  // without a value also gives null, which is why some handlers ask HasAttribute first.
  for (auto it = m_attributes.rbegin(); it != m_attributes.rend(); ++it)
    if (it->nCode == nCode) return it->value.pText.get();
  return nullptr;
}

// Cuts blanks at both ends, drops CR and LF inside and stops at kMaxUrl bytes: "  a\r\nb  " gives
// "ab". Null gives an empty text.
CString CHtmlBuilder::TrimUrl(const char* pszText) {
  CString out;
  if (!pszText) return out;
  const char* pBegin = pszText;
  const char* pEnd = pszText + std::strlen(pszText);
  while (pBegin < pEnd && std::isspace(static_cast<unsigned char>(*pBegin))) ++pBegin;
  while (pEnd > pBegin && std::isspace(static_cast<unsigned char>(pEnd[-1]))) --pEnd;
  for (; pBegin < pEnd && out.GetLength() < kMaxUrl; ++pBegin)
    if (*pBegin != '\r' && *pBegin != '\n') out += *pBegin;
  return out;
}

// Text -------------------------------------------------------------------------

BOOL CHtmlBuilder::IsDroppingLeadingText() const {
  // Until a title, any element, a table or a SELECT has come, characters are dropped, unless
  // m_bKeepLeadingText is set.
  return !m_bTitleSeen && m_pElements->GetSize() == 0 && !m_bInTable && !m_pCurrentSelect &&
         !m_bKeepLeadingText;
}

// The buffer doubles, so a long run costs linear time; when it cannot grow
// the character is dropped and the text so far kept.
void CHtmlBuilder::AppendToBuffer(char ch) {
  if (m_nBufferLength == m_nBufferCapacity) {
    const int capacity = m_nBufferCapacity ? m_nBufferCapacity * 2 : kInitialBuffer;
    // When doubling gives no larger capacity or memory runs out, the character is dropped and
    // m_chLast keeps its old value.
    if (capacity <= m_nBufferCapacity) return;
    char* pGrown = new (std::nothrow) char[static_cast<size_t>(capacity)];
    if (!pGrown) return;
    if (m_nBufferLength) std::memcpy(pGrown, m_pBuffer.get(), static_cast<size_t>(m_nBufferLength));
    m_pBuffer.reset(pGrown);
    m_nBufferCapacity = capacity;
  }
  m_pBuffer[m_nBufferLength++] = ch;
  m_chLast = ch;
}

void CHtmlBuilder::AddChar(int nChar) {
  if (IsDroppingLeadingText()) return;
  // Beyond ASCII: a letter or punctuation, never white space. Two bytes
  // (Latin, Greek, Cyrillic, Hebrew, Arabic) are the most common.
  if (nChar >= 0x80) {
    // Two-byte UTF-8 made inline: 0xE9 gives 0xC3 0xA9.
    if (nChar < 0x800) {
      AppendToBuffer(static_cast<char>(0xC0 | (nChar >> 6)));
      AppendToBuffer(static_cast<char>(0x80 | (nChar & 0x3F)));
      return;
    }
    char utf8[4];
    const int n = EncodeUtf8(nChar, utf8);
    for (int i = 0; i < n; ++i) AppendToBuffer(utf8[i]);
    return;
  }
  const auto ch = static_cast<unsigned char>(nChar);
  if (m_bCollapseBlanks) {
    // Only control characters are white space.
    if (ch <= 32 || ch == 127) {
      if (m_chLast == ' ') return;
      AppendToBuffer(' ');
      return;
    }
  } else if (ch == '\n') {
    // A SELECT or TEXTAREA drops the line feed; elsewhere it ends the pending text and becomes a
    // line break element.
    if (m_pCurrentSelect || m_pCurrentTextArea) return;
    FlushText();
    auto* pBreak = new CPreLineBreak;
    NewHeader(pBreak);
    AddElement(pBreak);
    m_chLast = '\n';
    return;
  } else if (ch == '\r') {
    return;
  } else if (ch == '\t') {
    // A tab is always eight blanks, whatever column it falls in.
    for (int i = 0; i < 8; ++i) AppendToBuffer(' ');
    return;
  }
  AppendToBuffer(static_cast<char>(ch));
}

void CHtmlBuilder::AddTextAreaNewline() {
  // CR LF, the line end that a TEXTAREA's text holds.
  AppendToBuffer('\r');
  AppendToBuffer('\n');
}

void CHtmlBuilder::AddTextRun(CValueText text) {
  // The flushes on both sides keep the run a piece of its own, not merged with its neighbours; its
  // bytes are neither collapsed nor decoded.
  FlushText();
  for (int i = 0; i < text.nLength; ++i) AppendToBuffer(text.pText[i]);
  FlushText();
}

void CHtmlBuilder::FlushText() {
  if (m_nBufferLength == 0) return;
  const int nLength = m_nBufferLength;
  // Zeroed before anything is made, so any call back into FlushText finds nothing pending.
  m_nBufferLength = 0;
  if (m_pCurrentSelect || m_pCurrentTextArea) {
    FlushFieldText(m_pBuffer.get(), nLength);
    return;
  }
  // In a table but outside a cell, a lone blank (as between tags) makes no element.
  if (m_bInTable && !m_bInCell && nLength == 1 && m_pBuffer[0] == ' ') return;
  CTextElement* pRun;
  if (m_pCurrentAnchor) {
    pRun = new CTextLinkElement(m_pCurrentAnchor, m_pBuffer.get(), nLength);
    // The anchor counts its text pieces, and each one also joins the link list.
    ++m_pCurrentAnchor->m_nElementCount;
  } else {
    pRun = new CTextElement(m_pBuffer.get(), nLength);
  }
  NewHeader(pRun);
  pRun->m_color = m_fontStack.Top().color;
  AddElement(pRun);
  if (m_pCurrentAnchor) AddLinkElement(pRun);
}

// Makes the character an element of its own, even right after a blank; used for quote marks and
// the non-breaking blank.
void CHtmlBuilder::FlushBlank(char ch) {
  FlushText();
  AppendToBuffer(ch);
  FlushText();
}

// Styles and blocks ------------------------------------------------------------

void CHtmlBuilder::PushStyle(WORD nCode) {
  CEngineSettings* pSettings = GetEngineSettings();
  if (!pSettings) return;
  CFontStyleEntry probe = m_fontStack.Top();
  // The style is tried on a copy first to learn its closing code. An entry already open with that
  // code is removed, so a repeated tag replaces it rather than stacking. The style is then applied
  // to the new top.
  if (!pSettings->ApplyStyle(nCode, probe)) return;
  m_fontStack.Pop(probe.closingToken);
  CFontStyleEntry entry = m_fontStack.Top();
  pSettings->ApplyStyle(nCode, entry);
  m_fontStack.Push(entry);
}

void CHtmlBuilder::PopStyle(WORD nEndCode) {
  m_attributes.clear();
  FlushText();
  m_fontStack.Pop(nEndCode);
  // One end code pops the newest matching record from both stacks.
  m_blockStack.Pop(nEndCode);
}

void CHtmlBuilder::EndBlock(WORD nEndCode) {
  FlushText();
  auto* pEnd = new CBlockEndElement(nEndCode);
  // The end element takes the font from before the pop and the format from after it, so it sits in
  // the enclosing block.
  pEnd->m_dwFontKey = m_fontStack.Top().fontKey;
  m_fontStack.Pop(nEndCode);
  m_blockStack.Pop(nEndCode);
  pEnd->m_format = m_blockStack.Top();
  AddElement(pEnd);
}

void CHtmlBuilder::PushAlignment(WORD nClosingCode) {
  // Without ALIGN nothing is pushed, and the closing code then finds no record of its own.
  if (!HasAttribute(ATTR_ALIGN)) return;
  CBlockFormat record = m_blockStack.Top();
  record.alignment = AlignmentOf(FindAttribute(ATTR_ALIGN));
  record.closingToken = nClosingCode;
  m_blockStack.Push(record);
}

namespace {
template <class T, class... Args>
T* Make(CHtmlBuilder& builder, Args... args) {
  T* p = new T(args...);
  builder.NewHeader(p);
  builder.AddElement(p);
  return p;
}
}  // namespace

void CHtmlBuilder::OnHeading(WORD nCode) {
  PushAlignment(TAG_H_END);
  Make<CBlockStartElement>(*this, nCode);
  m_attributes.clear();
}

void CHtmlBuilder::OnParagraph() {
  m_blockStack.Pop(kParagraphAlignCode);
  // The previous P's alignment record goes first, so P ALIGN=center followed by a plain P returns
  // to the outer alignment.
  PushAlignment(kParagraphAlignCode);
  Make<CParagraphElement>(*this);
  m_attributes.clear();
}

void CHtmlBuilder::OnParagraphEnd() {
  EndBlock(TAG_P_END);
  m_blockStack.Pop(kParagraphAlignCode);
}

void CHtmlBuilder::OnDiv() {
  // An open DIV's record is removed before the new one is pushed, so DIV records do not nest.
  m_blockStack.Pop(TAG_DIV_END);
  PushAlignment(TAG_DIV_END);
  Make<CDivElement>(*this);
  m_attributes.clear();
}

void CHtmlBuilder::OnCenter() {
  CValueText value;
  value.nLength = 6;
  value.pText = std::make_unique<char[]>(7);
  // AlignmentOf ignores case, so "CENTER" centers; the record closes with the DIV end code.
  std::memcpy(value.pText.get(), "CENTER", 7);
  AddAttribute(ATTR_ALIGN, std::move(value));
  OnDiv();
}

void CHtmlBuilder::OnPre() {
  CBlockFormat record = m_blockStack.Top();
  record.flags |= BLOCK_PRE;
  record.closingToken = TAG_PRE_END;
  m_blockStack.Push(record);
  Make<CPreElement>(*this);
}

void CHtmlBuilder::OnNobr() {
  CBlockFormat record = m_blockStack.Top();
  record.flags |= BLOCK_NOBR;
  record.closingToken = TAG_NOBR_END;
  m_blockStack.Push(record);
}

void CHtmlBuilder::OnNbsp() {
  // The blank is made while the NOBR record is on top, so its element carries the NOBR flag;
  // PopStyle then removes the record.
  OnNobr();
  FlushBlank(' ');
  PopStyle(TAG_NOBR_END);
}

void CHtmlBuilder::OnBreak() {
  auto* pBreak = Make<CBrElement>(*this);
  if (HasAttribute(ATTR_CLEAR)) {
    const char* psz = FindAttribute(ATTR_CLEAR);
    // CLEAR with no value gets its own code, and left and right pick a side. Any other value, all
    // included, clears both.
    pBreak->m_nClear = !psz                         ? CLEAR_NO_VALUE
                       : EqualsNoCase(psz, "left")  ? CLEAR_LEFT
                       : EqualsNoCase(psz, "right") ? CLEAR_RIGHT
                                                    : CLEAR_ALL;
  }
  m_attributes.clear();
}

void CHtmlBuilder::OnHorizontalRule() {
  auto* pRule = Make<CHrElement>(*this);
  if (const char* psz = FindAttribute(ATTR_ALIGN)) {
    // An ALIGN value other than the three leaves the rule's own alignment.
    if (EqualsNoCase(psz, "right"))
      pRule->m_nRuleAlign = ALIGN_RIGHT;
    else if (EqualsNoCase(psz, "center"))
      pRule->m_nRuleAlign = ALIGN_CENTER;
    else if (EqualsNoCase(psz, "left"))
      pRule->m_nRuleAlign = ALIGN_LEFT;
  }
  if (HasAttribute(ATTR_NOSHADE)) pRule->m_bNoShade = 1;
  if (const char* psz = FindAttribute(ATTR_SIZE))
    pRule->m_nRuleSize = static_cast<BYTE>(ParseNumber(psz, 0, 255));
  if (const char* psz = FindAttribute(ATTR_WIDTH)) {
    pRule->m_nRuleWidth = ParseNumber(psz, 0, 100000);
    // A '%' anywhere marks a percentage: "50%" is 50 percent of the width.
    if (std::strchr(psz, '%')) pRule->m_bWidthIsPercent = 1;
  }
  m_attributes.clear();
}

void CHtmlBuilder::OnPhrase(WORD nCode) { Make<CPhraseElement>(*this, nCode); }
void CHtmlBuilder::OnAddress() { Make<CAddressElement>(*this); }
void CHtmlBuilder::OnMath() { Make<CMathElement>(*this); }
void CHtmlBuilder::OnFig() {
  Make<CFigElement>(*this);
  m_attributes.clear();
}
void CHtmlBuilder::OnQuote() { FlushBlank('"'); }
void CHtmlBuilder::OnQuoteEnd() { FlushBlank('"'); }

namespace {
CBlockFormat Nested(const CBlockFormat& top, WORD nClosingCode) {
  CBlockFormat record = top;
  // Depth goes up by one, capped at 255, and the indent is 6 per level plus the definition indent.
  // A UL inside an OL at depth 1, with definition indent 0, gets depth 2 and indent 12.
  record.listDepth = static_cast<BYTE>(std::min(top.listDepth + 1, 255));
  record.leftIndent = static_cast<WORD>(kIndentStep * record.listDepth + record.definitionIndent);
  record.closingToken = nClosingCode;
  return record;
}
}  // namespace

void CHtmlBuilder::OnUnorderedList() {
  CBlockFormat record = Nested(m_blockStack.Top(), TAG_UL_END);
  // Each new list numbers its items from 0 again.
  record.itemCounter = 0;
  record.listKind = LIST_UNORDERED;
  m_blockStack.Push(record);
  Make<CUnorderedListElement>(*this);
  m_attributes.clear();
}

void CHtmlBuilder::OnOrderedList() {
  CBlockFormat record = Nested(m_blockStack.Top(), TAG_OL_END);
  record.itemCounter = 0;
  record.listKind = LIST_ORDERED;
  m_blockStack.Push(record);
  Make<COrderedListElement>(*this);
  m_attributes.clear();
}

void CHtmlBuilder::OnBlockquote() {
  m_blockStack.Push(Nested(m_blockStack.Top(), TAG_BLOCKQUOTE_END));
  Make<CBlockquoteElement>(*this);
}

void CHtmlBuilder::OnDefList() {
  m_blockStack.Pop(kParagraphAlignCode);
  CBlockFormat record = m_blockStack.Top();
  record.itemCounter = 0;
  record.listKind = LIST_DEFINITION;
  record.closingToken = TAG_DL_END;
  // The first two DL levels indent their terms 0. With definitionDepth 2 and listDepth 0 the
  // indent is 6, and the depth becomes 3.
  if (record.definitionDepth < 2) {
    record.definitionIndent = 0;
    record.leftIndent = static_cast<WORD>(kIndentStep * record.listDepth);
  } else {
    record.definitionIndent = static_cast<WORD>(kIndentStep * record.definitionDepth - kIndentStep);
    record.leftIndent = static_cast<WORD>(kIndentStep * record.listDepth + record.definitionIndent);
  }
  record.definitionDepth = static_cast<BYTE>(std::min(record.definitionDepth + 1, 255));
  m_blockStack.Push(record);
  Make<CDefListElement>(*this);
  m_attributes.clear();
}

// DT and DD change the list's record in place before their element is made,
// so the element itself sits at the new indent: a term after a nested list
// goes back out to its own list's margin.
void CHtmlBuilder::OnDt() {
  // Changes whatever record is on top, in place.
  CBlockFormat& top = m_blockStack.Top();
  if (top.definitionDepth < 2) {
    top.definitionIndent = 0;
    top.leftIndent = static_cast<WORD>(kIndentStep * top.listDepth);
  } else {
    top.definitionIndent = static_cast<WORD>(kIndentStep * top.definitionDepth - kIndentStep);
    top.leftIndent = static_cast<WORD>(kIndentStep * top.listDepth + top.definitionIndent);
  }
  Make<CDtElement>(*this);
}

void CHtmlBuilder::OnDd() {
  CBlockFormat& top = m_blockStack.Top();
  // A DD indents 6 per definition level: inside a first DL (depth 1) it sits at 6 plus the list
  // indent.
  top.definitionIndent = static_cast<WORD>(kIndentStep * top.definitionDepth);
  top.leftIndent = static_cast<WORD>(kIndentStep * top.listDepth + top.definitionIndent);
  Make<CDdElement>(*this);
}

void CHtmlBuilder::OnListItem() {
  CBlockFormat& top = m_blockStack.Top();
  // An LI outside any list makes nothing; each LI adds one to its list's counter.
  if (top.listDepth == 0) return;
  ++top.itemCounter;
  Make<CListItemElement>(*this);
}

void CHtmlBuilder::OnSup() {
  CBlockFormat record = m_blockStack.Top();
  record.flags = static_cast<BYTE>((record.flags & ~(BLOCK_SUBSCRIPT | BLOCK_SCRIPT)) + 0x14);
  // The level goes up once per nested SUP, capped at 255. The font entry pushed below shares the
  // closing code, so one end tag removes both.
  record.superscriptLevel = static_cast<BYTE>(std::min(record.superscriptLevel + 1, 255));
  record.closingToken = TAG_SUP_END;
  m_blockStack.Push(record);
  // HTML 3.2 user agents set scripts a size smaller; the layout raises them.
  PushSmallerSize(TAG_SUP_END);
  Make<CSupElement>(*this);
  m_attributes.clear();
}

void CHtmlBuilder::OnSub() {
  CBlockFormat record = m_blockStack.Top();
  record.flags = static_cast<BYTE>((record.flags & ~(BLOCK_SUPERSCRIPT | BLOCK_SCRIPT)) + 0x18);
  record.subscriptLevel = static_cast<BYTE>(std::min(record.subscriptLevel + 1, 255));
  record.closingToken = TAG_SUB_END;
  m_blockStack.Push(record);
  PushSmallerSize(TAG_SUB_END);
  Make<CSubElement>(*this);
  m_attributes.clear();
}

// Title, body, fonts, base -----------------------------------------------------

void CHtmlBuilder::OnTitleStart() {
  m_strTitle.Empty();
  // The view's title goes blank until OnTitleEnd sets the new one.
  if (m_pView) m_pView->SetTitle("");
}

void CHtmlBuilder::AddTitleChar(int nChar) {
  char utf8[4];
  const int n = EncodeUtf8(nChar, utf8);
  // Title characters are neither collapsed nor dropped; OnTitleEnd trims the ends.
  for (int i = 0; i < n; ++i) m_strTitle += utf8[i];
}

void CHtmlBuilder::OnTitleEnd() {
  m_strTitle.Trim();
  // From now on IsDroppingLeadingText lets text through.
  m_bTitleSeen = TRUE;
  if (m_pView) m_pView->SetTitle(m_strTitle);
}

void CHtmlBuilder::OnBody() {
  if (m_pView) {
    if (HasAttribute(ATTR_BACKGROUND)) m_pView->SetBackground(TrimUrl(FindAttribute(ATTR_BACKGROUND)));
    CEngineSettings* pSettings = GetEngineSettings();
    // The page's colors apply only with no settings or with the settings' document override on;
    // ApplyDocumentColors runs once, after any was set.
    if (!pSettings || pSettings->GetDocumentOverride()) {
      static constexpr struct {
        WORD code;
        PageColor which;
      } kColors[] = {{ATTR_BGCOLOR, PageColor::Background},
                     {ATTR_TEXT, PageColor::Text},
                     {ATTR_LINK, PageColor::Link},
                     {ATTR_VLINK, PageColor::VisitedLink}};
      BOOL bAny = FALSE;
      for (const auto& c : kColors) {
        const char* psz = FindAttribute(c.code);
        if (!psz) continue;
        m_pView->SetDocumentColor(c.which, ParseColor(psz));
        bAny = TRUE;
      }
      if (bAny) m_pView->ApplyDocumentColors();
    }
  }
  m_attributes.clear();
}

// Sizes 1 to 7 around the base size map onto points between 6, the normal
// size and the largest heading size. The result is kept within 6 and the
// largest size, whatever the document asks for.
int CHtmlBuilder::SizeIndexPoints(int n, int nCurrent) const {
  CEngineSettings* pSettings = GetEngineSettings();
  const int p = pSettings ? pSettings->GetPointSize(0) : nCurrent;
  const int m = std::max(pSettings ? static_cast<int>(pSettings->GetPointSize(1)) : p, 6);
  const int b = m_nBaseFontSize;
  int points;
  // With point sizes 12 normal and 24 largest and base 3: size 1 gives 6, size 2 gives 9, size 4
  // gives 15, size 5 gives 18 and size 7 gives 24. The b == 1 and b == 7 cases avoid dividing by
  // zero.
  if (n == b)
    points = p;
  else if (n < b)
    points = b == 1 ? p : (n - 1) * (p - 6) / (b - 1) + 6;
  else
    points = b == 7 ? p : p + (n - b) * (m - p) / (7 - b);
  return std::clamp(points, 6, m);
}

int CHtmlBuilder::FontSizePoints(const char* pszSize, int nCurrent) const {
  // A '+' or '-' anywhere makes the size relative, in points rather than size steps: "+2" on 12
  // gives 14, and "-10" on 12 gives 6 after the clamp.
  if (!std::strpbrk(pszSize, "+-")) return SizeIndexPoints(ParseNumber(pszSize, 1, 7), nCurrent);
  CEngineSettings* pSettings = GetEngineSettings();
  const int p = pSettings ? pSettings->GetPointSize(0) : nCurrent;
  const int m = std::max(pSettings ? static_cast<int>(pSettings->GetPointSize(1)) : p, 6);
  return std::clamp(nCurrent + ParseNumber(pszSize, -1000, 1000), 6, m);
}

void CHtmlBuilder::PushSmallerSize(WORD nClosingCode) {
  CFontStyleEntry entry = m_fontStack.Top();
  const int current = FontKeyPoints(entry.fontKey);
  int points = 0;
  // Takes the largest of the seven sizes below the current one: at 12, with sizes 6, 9, 12, ...,
  // that is 9. At the smallest size the current one stays.
  for (int n = 1; n <= 7; ++n) {
    const int size = SizeIndexPoints(n, current);
    if (size < current) points = std::max(points, size);
  }
  if (points == 0) points = current;
  entry.fontKey = MakeFontKey(FontKeyFace(entry.fontKey), Points(points), FontKeyFlags(entry.fontKey));
  entry.closingToken = nClosingCode;
  m_fontStack.Push(entry);
}

void CHtmlBuilder::OnFont() {
  // A FONT without attributes pushes nothing.
  if (m_attributes.empty()) return;
  CFontStyleEntry entry = m_fontStack.Top();
  BOOL bChanged = FALSE;
  if (const char* psz = FindAttribute(ATTR_SIZE)) {
    const int points = FontSizePoints(psz, FontKeyPoints(entry.fontKey));
    entry.fontKey = MakeFontKey(FontKeyFace(entry.fontKey), Points(points), FontKeyFlags(entry.fontKey));
    bChanged = TRUE;
  }
  if (const char* psz = FindAttribute(ATTR_COLOR)) {
    entry.color = ParseColor(psz);
    bChanged = TRUE;
  }
  // Only SIZE or COLOR push an entry; COLOR given without a value is not seen by FindAttribute.
  if (bChanged) {
    entry.closingToken = TAG_FONT_END;
    m_fontStack.Push(entry);
  }
  m_attributes.clear();
}

void CHtmlBuilder::OnBaseFont() {
  if (!m_attributes.empty()) {
    const CPendingAttribute& last = m_attributes.back();
    // Only the last attribute counts, and only when it is SIZE with a value. Values that do not
    // read as 1 to 7 leave the base size alone.
    if (last.nCode == ATTR_SIZE && last.value.pText) {
      const int n = ParseNumber(last.value.pText.get(), 0, 8);
      if (n >= 1 && n <= 7) m_nBaseFontSize = n;
    }
  }
  m_attributes.clear();
}

void CHtmlBuilder::OnBase() {
  // The HREF arrives already decoded and encoded in the page's character set by AddAttribute, as a
  // request address.
  if (const char* psz = FindAttribute(ATTR_HREF))
    if (m_pView) m_pView->SetBaseUrl(psz);
  m_attributes.clear();
}
