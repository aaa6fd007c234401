#include "html/FormElements.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/HtmlLexer.h"
#include "html/LayoutContext.h"
#include "html/PageCharset.h"
#include "html/Selection.h"
#include "html/WebFont.h"
#include "net/Url.h"
#include "net/WebMessages.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"

namespace {

int s_nLastControlId = FIRST_FIELD_CONTROL_ID;

// The captions buttons without VALUE show. They are also the value a named
// submit button sends, so they are fixed texts, not translated ones.
constexpr const char kSubmitCaption[] = "Submit";
constexpr const char kResetCaption[] = "Reset";

// SIZE, ROWS and COLS come from the page: a field is at most this many
// characters wide or lines high, so no size overflows or makes a window
// larger than any screen.
constexpr int kMaxFieldUnits = 1000;
int Units(int n) { return std::clamp(n, 0, kMaxFieldUnits); }
// A width measured from a text of the page, capped the same way.
int CapWidth(int cx, int nAveCharWidth) { return std::clamp(cx, 0, (kMaxFieldUnits + 6) * nAveCharWidth); }

bool IsTrailByte(const CString& text, int i) {
  return i < text.GetLength() && (static_cast<BYTE>(text[i]) & 0xC0) == 0x80;
}

bool IsBlank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

// The metrics a field window is sized by: those of the field's font, or of
// the screen's default font when the settings give none.
struct CFieldMetrics {
  int aveCharWidth = 0;
  int lineHeight = 0;
};

CFieldMetrics MetricsOf(CWebFont* pFont) {
  CFieldMetrics metrics;
  if (pFont) {
    metrics.aveCharWidth = pFont->m_nAveCharWidth;
    metrics.lineHeight = pFont->m_nLineHeight;
    return metrics;
  }
  CDC ic;
  TEXTMETRIC tm{};
  if (ic.Attach(CreateScreenIC())) {
    if (ic.GetTextMetrics(&tm)) {
      metrics.aveCharWidth = tm.tmAveCharWidth;
      metrics.lineHeight = tm.tmHeight + tm.tmExternalLeading;
    }
    ic.DeleteDC();
  }
  return metrics;
}

// The width of the text in the field's font on the screen. Only the start
// of a long text is measured: a field is never wider than kMaxFieldUnits
// characters anyway.
int TextWidth(CWebFont* pFont, const CString& text) {
  CDC ic;
  if (!ic.Attach(CreateScreenIC())) return 0;
  CFont* pOld = pFont ? ic.SelectObject(&pFont->m_font) : nullptr;
  const int cx = ic.GetTextExtent(text, std::min(text.GetLength(), 4 * kMaxFieldUnits)).cx;
  if (pOld) ic.SelectObject(pOld);
  ic.DeleteDC();
  return cx;
}

// The screen font of the element's key, or null.
CWebFont* ScreenFontOf(DWORD dwKey) {
  CEngineSettings* pSettings = GetEngineSettings();
  return pSettings ? pSettings->GetFont(nullptr, dwKey) : nullptr;
}

CWnd* FieldParentOf(CLayoutContext* pContext) {
  return pContext && pContext->view ? pContext->view->GetFieldParent() : nullptr;
}

RECT CreationRect(int cx, int cy) { return RECT{-10000, -10000, -10000 + cx, -10000 + cy}; }

void SetFieldFont(CWnd* pWnd, CWebFont* pFont) {
  if (pFont) pWnd->SetFont(&pFont->m_font, FALSE);
}

// "name=value" with both parts form-encoded, as a new[] text for the caller.
char* NewText(const CString& text) {
  char* pText = new char[static_cast<size_t>(text.GetLength()) + 1];
  std::memcpy(pText, text.c_str(), static_cast<size_t>(text.GetLength()) + 1);
  return pText;
}

// A name or value in the page's character set: every value of one
// submission in one set, whether the page wrote it or the user typed it.
CString ForPage(const std::shared_ptr<const CPageCharset>& pCharset, const CString& text) {
  return pCharset ? pCharset->Encode(text) : text;
}

CString EncodePair(const std::shared_ptr<const CPageCharset>& pCharset, const CString& name,
                   const CString& value) {
  CString encodedName, encodedValue;
  UrlEncode(ForPage(pCharset, name), encodedName);
  UrlEncode(ForPage(pCharset, value), encodedValue);
  return encodedName + "=" + encodedValue;
}

int GiveText(char** ppText, const CString& text) {
  *ppText = NewText(text);
  return 1;
}

// What an edit window holds. The window keeps its text as the toolkit's
// characters and gives it back in UTF-8, so text the user has not changed is
// taken from what the field gave the window: the page's own bytes go out as
// the page wrote them.
void ReadEditText(CEdit* pEdit, CString& stored, BYTE& bTyped) {
  if (!pEdit || !pEdit->m_hWnd || !pEdit->GetModify()) return;
  pEdit->GetWindowText(stored);
  bTyped = 1;
}

// The height a field answers: its window's and the margins; 0 before it has
// a window, as every element that has not been laid out.
int FieldHeight(int nControlHeight) { return nControlHeight < 0 ? 0 : nControlHeight + 8; }

// The steps the three fields share: Format, PlaceOnLine and MeasureWidths
// differ only in the window and its size.

// Places the window at its element's spot when that is visible, hides it
// otherwise. nVisibleHeight is the height the visibility test uses. The
// field being typed in stays shown, out of sight where the page put it:
// hidden, it would hand the keyboard on, and the user's next keys with it.
void ShowOrHide(CLayoutContext* pContext, CWnd* pWnd, int x, int y, int nVisibleHeight) {
  if (pContext->printing || pContext->measureOnly || !pWnd || !pWnd->m_hWnd) return;
  const int top = y - pContext->scrollY;
  const HWND hFocus = ::GetFocus();
  const bool bTypedIn = hFocus && (hFocus == pWnd->m_hWnd || ::IsChild(pWnd->m_hWnd, hFocus));
  if (bTypedIn || (top <= pContext->clientHeight && top + nVisibleHeight >= 0)) {
    pWnd->SetWindowPos(nullptr, x - pContext->scrollX + 4, top + 4, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pWnd->ShowWindow(SW_SHOW);
  } else {
    pWnd->ShowWindow(SW_HIDE);
  }
}

// The layout or paint step of a field whose window (if any) exists.
int FormatField(CHtmlElement* pElement, CLayoutContext* pContext, CWnd* pWnd, int nWidth, int nHeight) {
  if (!pContext->layoutPass) {
    if (pContext->measureOnly) return 1;
    pElement->PlaceAtPen(pContext);
    if (pElement->m_x != NOT_LAID_OUT) ShowOrHide(pContext, pWnd, pElement->m_x, pElement->m_y, nHeight);
    return 1;
  }
  const int w = pContext->ScaleX(nWidth);
  const int h = pContext->ScaleY(nHeight);
  if (!(pElement->m_format.flags & (BLOCK_PRE | BLOCK_NOBR)) && pContext->x + w + 8 > pContext->right)
    pContext->FlushLine();
  pElement->PlaceAtPen(pContext);
  pContext->AddItem(pElement, w + 8, h + 8);
  return 1;
}

// The line builder placed the field's item.
int PlaceField(CHtmlElement* pElement, CLayoutContext* pContext, int nItem, CWnd* pWnd, int nVisibleHeight) {
  if (pContext->measureOnly) return 1;
  const CLineItem& item = pContext->items[nItem];
  pElement->m_x = item.left;
  pElement->m_y = item.top;
  pContext->maxX = std::max(pContext->maxX, item.right);
  if (pContext->printing || !pWnd) return 1;
  ShowOrHide(pContext, pWnd, item.left, item.top, nVisibleHeight < 0 ? item.height : nVisibleHeight);
  return 1;
}

int MeasureField(CLayoutContext* pContext, int nControlWidth, int* pnMinimum, int* pnMaximum) {
  *pnMinimum = *pnMaximum = pContext->ScaleX(nControlWidth + 8);
  return 1;
}

// A field window going while the keys go into it (its page left, reloaded
// or laid out anew) hands them to the view it lies on first: else the
// toolkit gives them to the next window that takes them, the address box,
// where the next keys and an Enter would fetch something.
void LeaveKeysToView(CWnd* pWnd) {
  if (!pWnd || !pWnd->m_hWnd) return;
  const HWND hFocus = ::GetFocus();
  if (!hFocus || (hFocus != pWnd->m_hWnd && !::IsChild(pWnd->m_hWnd, hFocus))) return;
  if (CWnd* pParent = pWnd->GetParent()) pParent->SetFocus();
}

// What a key does in a field window: Tab asks the view for the next or the
// previous field, Enter in a single-line text field submits its form.
BOOL PassKeyToView(CWnd* pWnd, MSG* pMsg, BOOL bEnterSubmits) {
  if (pMsg->message != WM_KEYDOWN) return FALSE;
  const bool bTab = pMsg->wParam == VK_TAB;
  const bool bEnter = bEnterSubmits && pMsg->wParam == VK_RETURN;
  if (!bTab && !bEnter) return FALSE;
  CWnd* pParent = pWnd->GetParent();
  if (!pParent) return FALSE;
  const LPARAM lParam = reinterpret_cast<LPARAM>(pWnd->m_hWnd);
  if (bTab)
    pParent->SendMessage(WM_WEB_FORM_TAB, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, lParam);
  else
    pParent->SendMessage(WM_WEB_FORM_SUBMIT, 0, lParam);
  return TRUE;
}

}  // namespace

int NextFieldControlId() { return ++s_nLastControlId; }

// Window subclasses ---------------------------------------------------------------------

void CFieldOrigin::Follow(const CString& page, const CString& now, int nCaret) {
  const int nOld = text.GetLength(), nNow = now.GetLength();
  if (pageOffsets.size() != static_cast<size_t>(nOld)) pageOffsets.assign(static_cast<size_t>(nOld), -1);
  if (now == text) return;
  if (now == page) {
    text = page;
    pageOffsets.resize(static_cast<size_t>(nNow));
    for (int i = 0; i < nNow; ++i) pageOffsets[static_cast<size_t>(i)] = i;
    return;
  }
  // What changed lies between the start and the end the two share; what
  // was typed ends at the caret, which tells where it went when it is the
  // same as the text beside it.
  int nTail = 0;
  while (nTail < nOld && nTail < nNow && text[nOld - 1 - nTail] == now[nNow - 1 - nTail]) ++nTail;
  if (nCaret >= 0) nTail = std::min(nTail, std::max(nNow - nCaret, 0));
  int nHead = 0;
  while (nHead < nOld - nTail && nHead < nNow - nTail && text[nHead] == now[nHead]) ++nHead;
  while (nHead > 0 && (IsTrailByte(text, nHead) || IsTrailByte(now, nHead))) --nHead;
  while (nTail > 0 && (IsTrailByte(text, nOld - nTail) || IsTrailByte(now, nNow - nTail))) --nTail;
  std::vector<int> offsets(pageOffsets.begin(), pageOffsets.begin() + nHead);
  offsets.insert(offsets.end(), static_cast<size_t>(nNow - nTail - nHead), -1);
  offsets.insert(offsets.end(), pageOffsets.end() - nTail, pageOffsets.end());
  pageOffsets = std::move(offsets);
  text = now;
}

BOOL CFieldEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && m_pOrigin && m_pPage) {
    CString now;
    GetWindowText(now);
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    m_pOrigin->Follow(*m_pPage, now, nEnd);
  }
  return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CFormEdit::PreTranslateMessage(MSG* pMsg) {
  return PassKeyToView(this, pMsg, TRUE) || CEdit::PreTranslateMessage(pMsg);
}

BOOL CFormButton::PreTranslateMessage(MSG* pMsg) {
  return PassKeyToView(this, pMsg, FALSE) || CButton::PreTranslateMessage(pMsg);
}

BOOL CFormButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && m_pRadio && GetCheck() == BST_CHECKED)
    m_pRadio->UncheckGroupMates();
  return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CFormMultiEdit::PreTranslateMessage(MSG* pMsg) {
  return PassKeyToView(this, pMsg, FALSE) || CEdit::PreTranslateMessage(pMsg);
}

BOOL CFormComboBox::PreTranslateMessage(MSG* pMsg) {
  return PassKeyToView(this, pMsg, FALSE) || CComboBox::PreTranslateMessage(pMsg);
}

BOOL CFormListBox::PreTranslateMessage(MSG* pMsg) {
  return PassKeyToView(this, pMsg, FALSE) || CListBox::PreTranslateMessage(pMsg);
}

// INPUT ------------------------------------------------------------------------------------

CInputElement::~CInputElement() {
  JoinRadioGroup(nullptr);
  DestroyControl();
}

void CInputElement::JoinRadioGroup(std::shared_ptr<CRadioGroup> pGroup) {
  if (m_pRadioGroup) std::erase(m_pRadioGroup->members, this);
  m_pRadioGroup = std::move(pGroup);
  if (m_pRadioGroup) m_pRadioGroup->members.push_back(this);
}

void CInputElement::UncheckGroupMates() {
  if (!m_pRadioGroup) return;
  checkedNow = 1;
  for (CInputElement* pMate : m_pRadioGroup->members) {
    if (pMate == this) continue;
    pMate->checkedNow = 0;
    if (pMate->m_pButton && pMate->m_pButton->m_hWnd) pMate->m_pButton->SetCheck(BST_UNCHECKED);
  }
}

CHtmlElement* CInputElement::Clone() {
  auto* pCopy = new CInputElement;
  pCopy->CopyHeader(*this);
  pCopy->inputType = inputType;
  pCopy->initialValue = initialValue;
  pCopy->currentValue = currentValue;
  pCopy->fieldName = fieldName;
  pCopy->fieldSize = fieldSize;
  pCopy->initiallyChecked = initiallyChecked;
  pCopy->checkedNow = checkedNow;
  pCopy->maxLength = maxLength;
  pCopy->firstOfGroup = firstOfGroup;
  pCopy->valueTyped = valueTyped;
  pCopy->origin = origin;
  pCopy->m_pCharset = m_pCharset;
  pCopy->JoinRadioGroup(m_pRadioGroup);
  return pCopy;
}

int CInputElement::GetHeight() { return FieldHeight(controlHeight); }

CWnd* CInputElement::GetControl() {
  if (m_pEdit) return m_pEdit.get();
  return m_pButton.get();
}

BOOL CInputElement::CreateControl(CWnd* pParent, CWebFont* pFont) {
  if (!pParent || !pParent->m_hWnd || inputType == INPUT_HIDDEN) return FALSE;
  const CFieldMetrics metrics = MetricsOf(pFont);
  const int w = metrics.aveCharWidth;
  const int nId = NextFieldControlId();
  if (inputType & INPUT_HAS_BUTTON) {
    DWORD dwStyle = WS_CHILD;
    int cx = 0, cy = 0;
    if (inputType == INPUT_SUBMIT || inputType == INPUT_RESET) {
      if (initialValue.IsEmpty()) initialValue = inputType == INPUT_SUBMIT ? kSubmitCaption : kResetCaption;
      dwStyle |= WS_GROUP | BS_PUSHBUTTON;
      cx = (Units(initialValue.GetLength()) + 6) * w;
      cy = metrics.lineHeight * 3 / 2;
    } else {
      dwStyle |= inputType == INPUT_CHECKBOX ? BS_AUTOCHECKBOX : BS_AUTORADIOBUTTON;
      // A radio button's window is a group of its own: the element's radio
      // group unchecks the others of its form and NAME, so a field between
      // them or a second form does not change which ones go together.
      if (firstOfGroup || inputType == INPUT_RADIO) dwStyle |= WS_GROUP;
      cx = 3 * w / 2;
      cy = metrics.lineHeight;
    }
    auto pButton = std::make_unique<CFormButton>();
    // A button marks its mnemonic with '&'; a page's '&' is text, and the
    // window's menus keep their letters, so it is doubled.
    CString caption;
    if (inputType == INPUT_SUBMIT || inputType == INPUT_RESET) {
      caption = initialValue;
      caption.Replace("&", "&&");
    }
    if (!pButton->Create(caption, dwStyle, CreationRect(cx, cy), pParent, static_cast<UINT>(nId)))
      return FALSE;
    SetFieldFont(pButton.get(), pFont);
    // The state now: CHECKED at first, what the window showed when the page
    // was cached, or what a radio button of the same group left.
    if (inputType == INPUT_CHECKBOX || inputType == INPUT_RADIO)
      pButton->SetCheck(checkedNow ? BST_CHECKED : BST_UNCHECKED);
    if (inputType == INPUT_RADIO) pButton->m_pRadio = this;
    m_pButton = std::move(pButton);
    controlWidth = cx;
    controlHeight = cy;
    controlId = nId;
    return TRUE;
  }

  // Text and password fields (and any other type with an edit window).
  int cx = 0;
  if (fieldSize > 0)
    cx = (Units(fieldSize) + 3) * w;
  else if (initialValue.IsEmpty())
    cx = 12 * w;
  else
    cx = CapWidth(2 * TextWidth(pFont, initialValue), w);
  const int cy = metrics.lineHeight * 3 / 2;
  DWORD dwStyle = WS_CHILD | WS_BORDER | WS_GROUP | ES_AUTOHSCROLL;
  if (inputType == INPUT_PASSWORD) dwStyle |= ES_PASSWORD;
  auto pEdit = std::make_unique<CFormEdit>();
  if (!pEdit->Create(dwStyle, CreationRect(cx, cy), pParent, static_cast<UINT>(nId))) return FALSE;
  pEdit->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  SetFieldFont(pEdit.get(), pFont);
  if (maxLength > 0) pEdit->SetLimitText(static_cast<UINT>(maxLength));
  // The stored text is what the window shows, until the user changes it. It
  // starts as VALUE, so an empty one is a field the user (or a reset)
  // emptied, and it stays empty.
  origin.Follow(initialValue, currentValue, -1);
  pEdit->m_pOrigin = &origin;
  pEdit->m_pPage = &initialValue;
  if (!currentValue.IsEmpty()) pEdit->SetWindowText(currentValue);
  m_pEdit = std::move(pEdit);
  controlWidth = cx;
  controlHeight = cy;
  controlId = nId;
  return TRUE;
}

void CInputElement::DestroyControl() {
  LeaveKeysToView(GetControl());
  m_pEdit.reset();
  m_pButton.reset();
}

void CInputElement::ReadBack() {
  if (m_pEdit) {
    ReadEditText(m_pEdit.get(), currentValue, valueTyped);
  } else if (m_pButton && m_pButton->m_hWnd && (inputType == INPUT_CHECKBOX || inputType == INPUT_RADIO)) {
    checkedNow = m_pButton->GetCheck() == BST_CHECKED ? 1 : 0;
  }
}

int CInputElement::Format(CLayoutContext* pContext) {
  if (!GetControl()) CreateControl(FieldParentOf(pContext), ScreenFontOf(m_dwFontKey));
  return FormatField(this, pContext, GetControl(), controlWidth, controlHeight);
}

int CInputElement::PlaceOnLine(CLayoutContext* pContext, int nItem) {
  return PlaceField(this, pContext, nItem, GetControl(), controlHeight);
}

int CInputElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  if (!GetControl()) CreateControl(FieldParentOf(pContext), ScreenFontOf(m_dwFontKey));
  return MeasureField(pContext, controlWidth, pnMinimum, pnMaximum);
}

void CInputElement::DiscardLayout() {
  ReadBack();
  if (m_pButton && (inputType == INPUT_CHECKBOX || inputType == INPUT_RADIO)) initiallyChecked = checkedNow;
  DestroyControl();
}

int CInputElement::GetSubmitData(char** ppText, CHtmlElement* pSubmitter) {
  switch (inputType) {
    case INPUT_HIDDEN:
      return GiveText(ppText, EncodePair(m_pCharset, fieldName, initialValue));
    case INPUT_RESET:
      return 0;
    case INPUT_SUBMIT:
      if (pSubmitter != this || !m_pButton || fieldName.IsEmpty()) return 0;
      return GiveText(ppText, EncodePair(m_pCharset, fieldName, initialValue));
    case INPUT_CHECKBOX:
    case INPUT_RADIO:
      // A field the layout has not reached yet sends its stored state.
      if (fieldName.IsEmpty()) return 0;
      ReadBack();
      if (!checkedNow) return 0;
      return GiveText(ppText,
                      EncodePair(m_pCharset, fieldName, initialValue.IsEmpty() ? fieldName : initialValue));
    default:
      break;
  }
  if (fieldName.IsEmpty()) return 0;
  ReadBack();
  if (fieldName == ISINDEX_FIELD_NAME) {
    CString encoded;
    UrlEncode(ForPage(m_pCharset, currentValue), encoded);
    return GiveText(ppText, encoded);
  }
  return GiveText(ppText, EncodePair(m_pCharset, fieldName, currentValue));
}

void CInputElement::ResetField() {
  // The stored state follows, so a field without a window submits what its
  // window would show after the reset.
  if (inputType == INPUT_CHECKBOX || inputType == INPUT_RADIO) {
    checkedNow = initiallyChecked;
    if (m_pButton) m_pButton->SetCheck(initiallyChecked ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  valueTyped = 0;
  if (inputType == INPUT_PASSWORD) {
    currentValue.Empty();
    if (m_pEdit) m_pEdit->SetWindowText("");
    return;
  }
  if (inputType & INPUT_HAS_EDIT) {
    currentValue = initialValue;
    if (m_pEdit) m_pEdit->SetWindowText(initialValue);
  }
}

int CInputElement::FindText(CFindState* pFind) {
  if (pFind) pFind->ResetMatch();
  return 0;
}

// TEXTAREA ---------------------------------------------------------------------------------

CTextAreaElement::~CTextAreaElement() { DestroyControl(); }

CHtmlElement* CTextAreaElement::Clone() {
  auto* pCopy = new CTextAreaElement;
  pCopy->CopyHeader(*this);
  pCopy->fieldName = fieldName;
  pCopy->initialText = initialText;
  pCopy->currentValue = currentValue;
  pCopy->rows = rows;
  pCopy->cols = cols;
  pCopy->alignment = alignment;
  pCopy->valueTyped = valueTyped;
  pCopy->origin = origin;
  pCopy->m_pCharset = m_pCharset;
  return pCopy;
}

int CTextAreaElement::GetHeight() { return FieldHeight(controlHeight); }

CWnd* CTextAreaElement::GetControl() { return m_pEdit.get(); }

BOOL CTextAreaElement::CreateControl(CWnd* pParent, CWebFont* pFont) {
  if (!pParent || !pParent->m_hWnd) return FALSE;
  const CFieldMetrics metrics = MetricsOf(pFont);
  const int cx = GetSystemMetrics(SM_CXVSCROLL) + metrics.aveCharWidth * (cols ? Units(cols) + 2 : 12);
  const int cy = GetSystemMetrics(SM_CYHSCROLL) + metrics.lineHeight * (rows ? Units(rows) + 1 : 12);
  const int nId = NextFieldControlId();
  auto pEdit = std::make_unique<CFormMultiEdit>();
  const DWORD dwStyle = WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE;
  if (!pEdit->Create(dwStyle, CreationRect(cx, cy), pParent, static_cast<UINT>(nId))) return FALSE;
  pEdit->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  SetFieldFont(pEdit.get(), pFont);
  // The content so far, or what the user left in it (also nothing).
  origin.Follow(initialText, currentValue, -1);
  pEdit->m_pOrigin = &origin;
  pEdit->m_pPage = &initialText;
  if (!currentValue.IsEmpty()) pEdit->SetWindowText(currentValue);
  m_pEdit = std::move(pEdit);
  controlWidth = cx;
  controlHeight = cy;
  return TRUE;
}

void CTextAreaElement::DestroyControl() {
  LeaveKeysToView(m_pEdit.get());
  m_pEdit.reset();
}

int CTextAreaElement::Format(CLayoutContext* pContext) {
  if (!m_pEdit) CreateControl(FieldParentOf(pContext), ScreenFontOf(m_dwFontKey));
  return FormatField(this, pContext, m_pEdit.get(), controlWidth, controlHeight);
}

int CTextAreaElement::PlaceOnLine(CLayoutContext* pContext, int nItem) {
  return PlaceField(this, pContext, nItem, m_pEdit.get(), -1);
}

int CTextAreaElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  if (!m_pEdit) CreateControl(FieldParentOf(pContext), ScreenFontOf(m_dwFontKey));
  return MeasureField(pContext, controlWidth, pnMinimum, pnMaximum);
}

void CTextAreaElement::DiscardLayout() {
  ReadEditText(m_pEdit.get(), currentValue, valueTyped);
  DestroyControl();
}

int CTextAreaElement::GetSubmitData(char** ppText, CHtmlElement*) {
  if (fieldName.IsEmpty()) return 0;
  // Without a window the text last read back (at first the content) is sent.
  ReadEditText(m_pEdit.get(), currentValue, valueTyped);
  if (IsBlankText(currentValue)) return 0;
  return GiveText(ppText, EncodePair(m_pCharset, fieldName, currentValue));
}

void CTextAreaElement::ResetField() {
  currentValue = initialText;
  valueTyped = 0;
  if (m_pEdit) m_pEdit->SetWindowText(initialText);
}

int CTextAreaElement::FindText(CFindState* pFind) {
  if (pFind) pFind->ResetMatch();
  return 0;
}

// SELECT -----------------------------------------------------------------------------------

CString CSelectOption::GetDisplayText() const {
  CString text;
  for (INT_PTR i = 0; i < textPieces.GetSize(); ++i) text += textPieces[i];
  return text;
}

CSelectElement::~CSelectElement() {
  DestroyControl();
  for (int i = 0; i < GetOptionCount(); ++i) delete GetOption(i);
  options.RemoveAll();
}

CHtmlElement* CSelectElement::Clone() {
  auto* pCopy = new CSelectElement;
  pCopy->CopyHeader(*this);
  pCopy->m_pCharset = m_pCharset;
  pCopy->fieldName = fieldName;
  pCopy->listSize = listSize;
  pCopy->multiple = multiple;
  pCopy->height = height;
  pCopy->width = width;
  for (int i = 0; i < GetOptionCount(); ++i) {
    const CSelectOption* pFrom = GetOption(i);
    auto* pOption = new CSelectOption;
    pOption->value = pFrom->value;
    pOption->selected = pFrom->selected;
    pOption->current = pFrom->current;
    pOption->hasValue = pFrom->hasValue;
    pOption->textPieces.Copy(pFrom->textPieces);
    pCopy->options.Add(pOption);
  }
  return pCopy;
}

int CSelectElement::GetHeight() { return FieldHeight(controlHeight); }

BOOL CSelectElement::IsListBox() const { return multiple || listSize > 1; }

CWnd* CSelectElement::GetControl() {
  if (m_pListBox) return m_pListBox.get();
  return m_pComboBox.get();
}

BOOL CSelectElement::CreateControl(CWnd* pParent, CWebFont* pFont) {
  if (!pParent || !pParent->m_hWnd) return FALSE;
  const CFieldMetrics metrics = MetricsOf(pFont);
  int cx = GetSystemMetrics(SM_CXVSCROLL) + 50;
  int cy = (Units(listSize) + 1) * metrics.lineHeight;
  const int nId = NextFieldControlId();
  DWORD dwStyle = WS_CHILD | WS_BORDER | WS_VSCROLL;
  if (IsListBox()) {
    if (multiple) dwStyle |= LBS_MULTIPLESEL;
    auto pList = std::make_unique<CFormListBox>();
    if (!pList->Create(dwStyle, CreationRect(cx, cy), pParent, static_cast<UINT>(nId))) return FALSE;
    SetFieldFont(pList.get(), pFont);
    m_pListBox = std::move(pList);
  } else {
    // SIZE=0 asks for a simple combo box.
    dwStyle |= listSize == 1 ? CBS_DROPDOWNLIST : CBS_SIMPLE;
    auto pCombo = std::make_unique<CFormComboBox>();
    if (!pCombo->Create(dwStyle, CreationRect(cx, cy), pParent, static_cast<UINT>(nId))) return FALSE;
    SetFieldFont(pCombo.get(), pFont);
    pCombo->SetExtendedUI(TRUE);
    // The closed field: the height given at creation is its open list's.
    CRect rect;
    pCombo->GetWindowRect(&rect);
    cy = rect.Height();
    m_pComboBox = std::move(pCombo);
  }
  controlWidth = cx;
  controlHeight = cy;
  FillOptions(pFont);
  return TRUE;
}

void CSelectElement::FillOptions(CWebFont* pFont) {
  CWnd* pWnd = GetControl();
  if (!pWnd) return;
  const int nHave = m_pListBox ? m_pListBox->GetCount() : m_pComboBox->GetCount();
  const int nOptions = GetOptionCount();
  if (nHave < 0 || nHave >= nOptions) return;

  int nLongest = -1;
  for (int i = nHave; i < nOptions; ++i) {
    if (nLongest < 0 ||
        GetOption(i)->GetDisplayText().GetLength() > GetOption(nLongest)->GetDisplayText().GetLength())
      nLongest = i;
  }
  const CString longest = GetOption(nLongest)->GetDisplayText();
  if (!longest.IsEmpty()) {
    const int cx = CapWidth(TextWidth(pFont, longest), MetricsOf(pFont).aveCharWidth);
    controlWidth = std::max(controlWidth, cx + 2 * GetSystemMetrics(SM_CXVSCROLL));
    pWnd->SetWindowPos(nullptr, 0, 0, controlWidth, controlHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  for (int i = nHave; i < nOptions; ++i) {
    const CSelectOption* pOption = GetOption(i);
    const CString text = pOption->GetDisplayText();
    const bool bChosen = pOption->selected || pOption->current;
    if (m_pListBox) {
      const int nIndex = m_pListBox->AddString(text);
      if (nIndex < 0 || !bChosen) continue;
      if (multiple)
        m_pListBox->SetSel(nIndex, TRUE);
      else
        m_pListBox->SetCurSel(nIndex);
    } else {
      const int nIndex = m_pComboBox->AddString(text);
      if (nIndex >= 0 && bChosen) m_pComboBox->SetCurSel(nIndex);
    }
  }

  if (m_pComboBox) {
    const int nLineHeight = MetricsOf(pFont).lineHeight;
    pWnd->SetWindowPos(nullptr, 0, 0, controlWidth, std::min(10, nOptions + 2) * nLineHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_pComboBox->GetCurSel() == CB_ERR) m_pComboBox->SetCurSel(0);
  }
}

void CSelectElement::DestroyControl() {
  LeaveKeysToView(GetControl());
  m_pListBox.reset();
  m_pComboBox.reset();
}

int CSelectElement::Format(CLayoutContext* pContext) {
  if (!GetControl()) CreateControl(FieldParentOf(pContext), ScreenFontOf(m_dwFontKey));
  return FormatField(this, pContext, GetControl(), controlWidth, controlHeight);
}

int CSelectElement::PlaceOnLine(CLayoutContext* pContext, int nItem) {
  return PlaceField(this, pContext, nItem, GetControl(), -1);
}

int CSelectElement::MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) {
  if (!GetControl()) CreateControl(FieldParentOf(pContext), ScreenFontOf(m_dwFontKey));
  return MeasureField(pContext, controlWidth, pnMinimum, pnMaximum);
}

void CSelectElement::ReadSelection(BOOL bClearSelected) {
  const int nOptions = GetOptionCount();
  for (int i = 0; i < nOptions; ++i) {
    BOOL bChosen = FALSE;
    if (m_pListBox)
      bChosen = multiple ? m_pListBox->GetSel(i) > 0 : m_pListBox->GetCurSel() == i;
    else if (m_pComboBox)
      bChosen = m_pComboBox->GetCurSel() == i;
    CSelectOption* pOption = GetOption(i);
    pOption->current = bChosen ? 1 : 0;
    if (bClearSelected && !bChosen) pOption->selected = 0;
  }
}

void CSelectElement::DiscardLayout() {
  if (GetControl() && GetControl()->m_hWnd) ReadSelection(TRUE);
  DestroyControl();
}

CString CSelectElement::OptionValue(int nIndex) {
  CSelectOption* pOption = GetOption(nIndex);
  if (!pOption->value.IsEmpty() || pOption->hasValue) return pOption->value;
  // The option's text as the window shows it; taken from the option, which
  // gave the window that text, so it keeps the page's bytes.
  CString text = pOption->GetDisplayText();
  // A list box keeps leading blanks of the text, a drop-down list neither.
  if (IsListBox())
    text.TrimRight();
  else
    text.Trim();
  pOption->value = text;
  return text;
}

int CSelectElement::GetSubmitData(char** ppText, CHtmlElement*) {
  const int nOptions = GetOptionCount();
  if (nOptions == 0 || IsBlankText(fieldName)) return 0;
  CWnd* pWnd = GetControl();
  // A field the layout has not reached yet sends the options last read back
  // (at first those given SELECTED); its window would have shown a drop-down
  // list's first option when none was.
  if (pWnd && pWnd->m_hWnd) {
    ReadSelection(FALSE);
  } else if (!IsListBox()) {
    bool bAny = false;
    for (int i = 0; i < nOptions; ++i) bAny = bAny || GetOption(i)->current;
    if (!bAny) GetOption(0)->current = 1;
  }
  if (!multiple) {
    // One choice: the window shows the last option marked.
    int nChosen = -1;
    for (int i = 0; i < nOptions; ++i) {
      if (GetOption(i)->current) nChosen = i;
    }
    for (int i = 0; i < nOptions; ++i) GetOption(i)->current = i == nChosen ? 1 : 0;
  }
  CString text;
  for (int i = 0; i < nOptions; ++i) {
    if (!GetOption(i)->current) continue;
    if (!text.IsEmpty()) text += "&";
    text += EncodePair(m_pCharset, fieldName, OptionValue(i));
  }
  if (text.IsEmpty()) return 0;
  return GiveText(ppText, text);
}

void CSelectElement::ResetField() {
  const int nOptions = GetOptionCount();
  if (nOptions == 0) return;
  if (IsListBox()) {
    for (int i = 0; i < nOptions; ++i) GetOption(i)->current = GetOption(i)->selected;
    if (!m_pListBox) return;
    if (multiple)
      m_pListBox->SetSel(-1, FALSE);
    else
      m_pListBox->SetCurSel(-1);
    for (int i = 0; i < nOptions; ++i) {
      if (!GetOption(i)->selected) continue;
      if (multiple)
        m_pListBox->SetSel(i, TRUE);
      else
        m_pListBox->SetCurSel(i);
    }
    if (!multiple) {
      // One choice: the last option given SELECTED won.
      const int nChosen = m_pListBox->GetCurSel();
      for (int i = 0; i < nOptions; ++i) GetOption(i)->current = i == nChosen ? 1 : 0;
    }
    return;
  }
  int nChosen = 0;
  for (int i = 0; i < nOptions; ++i) {
    if (GetOption(i)->selected) nChosen = i;
  }
  for (int i = 0; i < nOptions; ++i) GetOption(i)->current = i == nChosen ? 1 : 0;
  if (m_pComboBox) m_pComboBox->SetCurSel(nChosen);
}

int CSelectElement::FindText(CFindState* pFind) {
  if (pFind) pFind->ResetMatch();
  return 0;
}

// Fields of a page made again -------------------------------------------------------

std::unique_ptr<CHtmlElement> SaveFieldState(CHtmlElement* pField) {
  if (auto* pInput = dynamic_cast<CInputElement*>(pField)) {
    pInput->ReadBack();
  } else if (auto* pTextArea = dynamic_cast<CTextAreaElement*>(pField)) {
    ReadEditText(pTextArea->m_pEdit.get(), pTextArea->currentValue, pTextArea->valueTyped);
  } else if (auto* pSelect = dynamic_cast<CSelectElement*>(pField)) {
    if (pSelect->GetControl() && pSelect->GetControl()->m_hWnd) pSelect->ReadSelection(FALSE);
  } else {
    return nullptr;
  }
  return std::unique_ptr<CHtmlElement>(pField->Clone());
}

namespace {

int CharLength(const CString& text, int i) {
  int nLength = 1;
  DecodeUtf8(text.c_str() + i, text.GetLength() - i, nLength);
  return std::max(nLength, 1);
}

// The page's bytes the character at i of text was read from: read as UTF-8
// its own UTF-8 bytes, read as Windows-1252 one byte. FALSE for a character
// no such byte reads as (a reference to one Windows-1252 lacks).
bool AppendBytesOf(const CString& text, int i, bool bUtf8, std::string& bytes) {
  int nLength = 1;
  const int codePoint = DecodeUtf8(text.c_str() + i, text.GetLength() - i, nLength);
  if (codePoint < 0) return false;
  if (bUtf8) {
    bytes.append(text.c_str() + i, static_cast<size_t>(nLength));
    return true;
  }
  const int byte = CHtmlLexer::Windows1252Byte(codePoint);
  if (byte < 0) return false;
  bytes += static_cast<char>(byte);
  return true;
}

// A page's text read one way lined up with the same page read the other
// way, in runs: a run of one character on each side is a character both
// read alike (ASCII, or a reference, which reads the same either way); a
// longer run is bytes the two readings make other characters of. runOf:
// the run of each byte of before; beforeAt and nowAt: where each run starts
// in the two texts, and their ends.
struct CReadings {
  std::vector<int> runOf;
  std::vector<int> beforeAt, nowAt;
};

// FALSE when the two texts are not of the same bytes.
bool LineUp(const CString& before, bool bBeforeUtf8, const CString& now, bool bNowUtf8, CReadings& out) {
  const int nBefore = before.GetLength(), nNow = now.GetLength();
  out.runOf.assign(static_cast<size_t>(nBefore), 0);
  int i = 0, j = 0;
  // The shortest run from (i, j) whose bytes the two readings share.
  auto byBytes = [&](int& i, int& j) {
    std::string bytesBefore, bytesNow;
    do {
      if (bytesBefore.size() <= bytesNow.size()) {
        if (i >= nBefore || !AppendBytesOf(before, i, bBeforeUtf8, bytesBefore)) return false;
        i += CharLength(before, i);
      } else {
        if (j >= nNow || !AppendBytesOf(now, j, bNowUtf8, bytesNow)) return false;
        j += CharLength(now, j);
      }
      const size_t nShared = std::min(bytesBefore.size(), bytesNow.size());
      if (bytesBefore.compare(0, nShared, bytesNow, 0, nShared) != 0) return false;
    } while (bytesBefore.size() != bytesNow.size());
    return true;
  };
  while (i < nBefore || j < nNow) {
    const int i0 = i, j0 = j;
    // Bytes first: a character both readings make of different bytes (an
    // "Ã" of C3 83, read as "Ãƒ" the other way) is no reference. One read
    // alike that the bytes do not line up is one.
    if (!byBytes(i, j)) {
      i = i0;
      j = j0;
      const int nLength = i < nBefore ? CharLength(before, i) : 0;
      if (!nLength || j >= nNow || CharLength(now, j) != nLength ||
          std::memcmp(before.c_str() + i, now.c_str() + j, static_cast<size_t>(nLength)) != 0)
        return false;
      i += nLength;
      j += nLength;
    }
    std::fill(out.runOf.begin() + i0, out.runOf.begin() + i, static_cast<int>(out.beforeAt.size()));
    out.beforeAt.push_back(i0);
    out.nowAt.push_back(j0);
  }
  out.beforeAt.push_back(nBefore);
  out.nowAt.push_back(nNow);
  return true;
}

// What the user made of a field's text (origin, of the page's text before,
// read one way) made again on the page's text now, read from the same bytes
// the other way: the user's bytes stay, the page's characters read as they
// read now. A character the user took a part of is gone whole; text typed
// inside one goes after it. pnPlaces: offsets in the text (a selection),
// moved with it. FALSE when the two page texts are not of the same bytes.
bool RedoEdit(const CString& before, bool bBeforeUtf8, const CFieldOrigin& origin, const CString& now,
              bool bNowUtf8, CFieldOrigin& redone, int* pnPlaces, int nPlaces) {
  CReadings readings;
  if (!LineUp(before, bBeforeUtf8, now, bNowUtf8, readings)) return false;
  const size_t nRuns = readings.beforeAt.size() - 1;
  std::vector<int> kept(nRuns, 0), whole(nRuns, 0);
  for (int i = 0; i < before.GetLength(); ++i)
    if (!IsTrailByte(before, i)) ++whole[static_cast<size_t>(readings.runOf[static_cast<size_t>(i)])];
  const int nValue = origin.text.GetLength();
  for (int k = 0; k < nValue; ++k) {
    const int nFrom = origin.pageOffsets[static_cast<size_t>(k)];
    if (nFrom >= 0 && nFrom < before.GetLength() && !IsTrailByte(before, nFrom))
      ++kept[static_cast<size_t>(readings.runOf[static_cast<size_t>(nFrom)])];
  }
  std::vector<int> placeNow(static_cast<size_t>(nValue) + 1, 0);
  std::vector<bool> made(nRuns, false);
  std::string text;
  redone.pageOffsets.clear();
  for (int k = 0; k < nValue; ++k) {
    placeNow[static_cast<size_t>(k)] = static_cast<int>(text.size());
    const int nFrom = origin.pageOffsets[static_cast<size_t>(k)];
    if (nFrom < 0 || nFrom >= before.GetLength()) {
      text += origin.text[k];
      redone.pageOffsets.push_back(-1);
      continue;
    }
    const auto nRun = static_cast<size_t>(readings.runOf[static_cast<size_t>(nFrom)]);
    if (made[nRun] || kept[nRun] != whole[nRun]) continue;
    made[nRun] = true;
    for (int j = readings.nowAt[nRun]; j < readings.nowAt[nRun + 1]; ++j) {
      text += now[j];
      redone.pageOffsets.push_back(j);
    }
  }
  placeNow[static_cast<size_t>(nValue)] = static_cast<int>(text.size());
  redone.text = CString(text.data(), static_cast<int>(text.size()));
  for (int i = 0; i < nPlaces; ++i)
    pnPlaces[i] = placeNow[static_cast<size_t>(std::clamp(pnPlaces[i], 0, nValue))];
  return true;
}

BOOL ReadsUtf8(const std::shared_ptr<const CPageCharset>& pCharset, BOOL bOtherwise) {
  return pCharset ? pCharset->GetReading() != PageReading::Windows1252 : bOtherwise;
}

// A text field's or text area's value carried over: the user's edit of the
// saved page's text, made on the page's text now.
void CarryText(const CString& pageBefore, const CString& valueBefore, CFieldOrigin originBefore,
               BOOL bBeforeUtf8, const CString& pageNow, BOOL bNowUtf8, CString& value, BYTE& bTyped,
               CFieldOrigin& origin, CEdit* pEdit, int* pnSelection) {
  const bool bEdited = valueBefore != pageBefore;
  if (!bEdited && !pnSelection) return;
  // Changes the window did not tell are taken as made where the caret is.
  originBefore.Follow(pageBefore, valueBefore, pnSelection ? pnSelection[1] : -1);
  int places[2] = {pnSelection ? pnSelection[0] : 0, pnSelection ? pnSelection[1] : 0};
  CFieldOrigin redone;
  if (!RedoEdit(pageBefore, bBeforeUtf8, originBefore, pageNow, bNowUtf8, redone, places, 2)) {
    if (!bEdited) return;
    // The value as it was, all of it the user's now.
    redone.text = valueBefore;
    redone.pageOffsets.assign(static_cast<size_t>(valueBefore.GetLength()), -1);
  } else if (pnSelection) {
    pnSelection[0] = places[0];
    pnSelection[1] = places[1];
  }
  if (!bEdited) return;
  value = redone.text;
  origin = std::move(redone);
  bTyped = 1;
  if (pEdit && pEdit->m_hWnd) pEdit->SetWindowText(value);
}

}  // namespace

// The field is matched by its place and kind, not its name: a name beyond
// ASCII reads otherwise in the page made again.
void CarryFieldState(CHtmlElement* pField, const CHtmlElement* pSaved, BOOL bSavedUtf8, int* pnSelection) {
  if (auto* pInput = dynamic_cast<CInputElement*>(pField)) {
    const auto* pOld = dynamic_cast<const CInputElement*>(pSaved);
    if (!pOld || pOld->inputType != pInput->inputType) return;
    if (pInput->inputType == INPUT_CHECKBOX || pInput->inputType == INPUT_RADIO) {
      if (pOld->checkedNow == pOld->initiallyChecked) return;
      pInput->checkedNow = pOld->checkedNow;
      if (pInput->m_pButton) pInput->m_pButton->SetCheck(pInput->checkedNow ? BST_CHECKED : BST_UNCHECKED);
    } else if (pInput->inputType & INPUT_HAS_EDIT) {
      CarryText(pOld->initialValue, pOld->currentValue, pOld->origin, bSavedUtf8, pInput->initialValue,
                ReadsUtf8(pInput->m_pCharset, bSavedUtf8), pInput->currentValue, pInput->valueTyped,
                pInput->origin, pInput->m_pEdit.get(), pnSelection);
    }
  } else if (auto* pTextArea = dynamic_cast<CTextAreaElement*>(pField)) {
    const auto* pOld = dynamic_cast<const CTextAreaElement*>(pSaved);
    if (!pOld) return;
    CarryText(pOld->initialText, pOld->currentValue, pOld->origin, bSavedUtf8, pTextArea->initialText,
              ReadsUtf8(pTextArea->m_pCharset, bSavedUtf8), pTextArea->currentValue, pTextArea->valueTyped,
              pTextArea->origin, pTextArea->m_pEdit.get(), pnSelection);
  } else if (auto* pSelect = dynamic_cast<CSelectElement*>(pField)) {
    const auto* pOld = dynamic_cast<const CSelectElement*>(pSaved);
    const int nOptions = pSelect->GetOptionCount();
    if (!pOld || pOld->GetOptionCount() != nOptions) return;
    bool bChanged = false;
    for (int i = 0; i < nOptions; ++i)
      if (pOld->GetOption(i)->current != pOld->GetOption(i)->selected) bChanged = true;
    if (!bChanged) return;
    // A reset chooses the options marked selected, in the window too: the
    // user's choice is marked so for the moment.
    std::vector<BYTE> selected(static_cast<size_t>(nOptions));
    for (int i = 0; i < nOptions; ++i) {
      selected[static_cast<size_t>(i)] = pSelect->GetOption(i)->selected;
      pSelect->GetOption(i)->selected = pOld->GetOption(i)->current;
    }
    pSelect->ResetField();
    for (int i = 0; i < nOptions; ++i) pSelect->GetOption(i)->selected = selected[static_cast<size_t>(i)];
  }
}

// Text helpers -------------------------------------------------------------------------

BOOL IsBlankText(const char* pszText) {
  if (!pszText) return FALSE;
  for (const char* p = pszText; *p; ++p) {
    if (!IsBlank(*p)) return FALSE;
  }
  return TRUE;
}

void TrimTrailingBlanks(char* pszBuffer) {
  if (!pszBuffer || IsBlankText(pszBuffer)) return;
  size_t n = std::strlen(pszBuffer);
  while (n > 0 && IsBlank(pszBuffer[n - 1])) --n;
  pszBuffer[n] = '\0';
}

void TrimLeadingBlanks(char* pszBuffer) {
  if (!pszBuffer || IsBlankText(pszBuffer)) return;
  size_t n = 0;
  while (IsBlank(pszBuffer[n])) ++n;
  if (n > 0) std::memmove(pszBuffer, pszBuffer + n, std::strlen(pszBuffer + n) + 1);
}

void SlashesToBackslashes(char* pszBuffer) {
  for (char* p = pszBuffer; p && *p; ++p) {
    if (*p == '/') *p = '\\';
  }
}

void BackslashesToSlashes(char* pszBuffer) {
  for (char* p = pszBuffer; p && *p; ++p) {
    if (*p == '\\') *p = '/';
  }
}

WORD CountPathSlashes(const char* pszText) {
  WORD n = 0;
  for (const char* p = pszText; p && *p; ++p) {
    if (*p == '/') ++n;
  }
  return n;
}
