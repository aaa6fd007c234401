#include "html/FormElements.h"

#include "html/LayoutContext.h"
#include "html/Selection.h"

namespace {
int s_nLastControlId = FIRST_FIELD_CONTROL_ID;
}  // namespace

int NextFieldControlId() { return ++s_nLastControlId; }

BOOL CFormEdit::PreTranslateMessage(MSG* pMsg) { return CEdit::PreTranslateMessage(pMsg); }
BOOL CFormButton::PreTranslateMessage(MSG* pMsg) { return CButton::PreTranslateMessage(pMsg); }
BOOL CFormMultiEdit::PreTranslateMessage(MSG* pMsg) { return CEdit::PreTranslateMessage(pMsg); }
BOOL CFormComboBox::PreTranslateMessage(MSG* pMsg) { return CComboBox::PreTranslateMessage(pMsg); }
BOOL CFormListBox::PreTranslateMessage(MSG* pMsg) { return CListBox::PreTranslateMessage(pMsg); }

// INPUT --------------------------------------------------------------------------------

CInputElement::~CInputElement() = default;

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
  return pCopy;
}

int CInputElement::GetHeight() { return controlHeight + 8; }
int CInputElement::Format(CLayoutContext*) { return 1; }
int CInputElement::PlaceOnLine(CLayoutContext*, int) { return 1; }
int CInputElement::MeasureWidths(CLayoutContext*, int*, int*) { return -1; }
void CInputElement::DiscardLayout() {}
CWnd* CInputElement::GetControl() { return nullptr; }
int CInputElement::GetSubmitData(char**, CHtmlElement*) { return 0; }
void CInputElement::ResetField() {}
int CInputElement::FindText(CFindState*) { return 0; }
BOOL CInputElement::CreateControl(CWnd*, CWebFont*) { return FALSE; }
void CInputElement::DestroyControl() {}
void CInputElement::ReadBack() {}

// TEXTAREA -----------------------------------------------------------------------------

CTextAreaElement::~CTextAreaElement() = default;

CHtmlElement* CTextAreaElement::Clone() {
  auto* pCopy = new CTextAreaElement;
  pCopy->CopyHeader(*this);
  pCopy->fieldName = fieldName;
  pCopy->initialText = initialText;
  pCopy->currentValue = currentValue;
  pCopy->rows = rows;
  pCopy->cols = cols;
  pCopy->alignment = alignment;
  return pCopy;
}

int CTextAreaElement::GetHeight() { return controlHeight + 8; }
int CTextAreaElement::Format(CLayoutContext*) { return 1; }
int CTextAreaElement::PlaceOnLine(CLayoutContext*, int) { return 1; }
int CTextAreaElement::MeasureWidths(CLayoutContext*, int*, int*) { return -1; }
void CTextAreaElement::DiscardLayout() {}
CWnd* CTextAreaElement::GetControl() { return nullptr; }
int CTextAreaElement::GetSubmitData(char**, CHtmlElement*) { return 0; }
void CTextAreaElement::ResetField() {}
int CTextAreaElement::FindText(CFindState*) { return 0; }
BOOL CTextAreaElement::CreateControl(CWnd*, CWebFont*) { return FALSE; }
void CTextAreaElement::DestroyControl() {}

// SELECT -------------------------------------------------------------------------------

CString CSelectOption::GetDisplayText() const {
  CString text;
  for (INT_PTR i = 0; i < textPieces.GetSize(); ++i) text += textPieces[i];
  return text;
}

CSelectElement::~CSelectElement() {
  for (int i = 0; i < GetOptionCount(); ++i) delete GetOption(i);
  options.RemoveAll();
}

CHtmlElement* CSelectElement::Clone() {
  auto* pCopy = new CSelectElement;
  pCopy->CopyHeader(*this);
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

int CSelectElement::GetHeight() { return controlHeight + 8; }
int CSelectElement::Format(CLayoutContext*) { return 1; }
int CSelectElement::PlaceOnLine(CLayoutContext*, int) { return 1; }
int CSelectElement::MeasureWidths(CLayoutContext*, int*, int*) { return -1; }
void CSelectElement::DiscardLayout() {}
CWnd* CSelectElement::GetControl() { return nullptr; }
int CSelectElement::GetSubmitData(char**, CHtmlElement*) { return 0; }
void CSelectElement::ResetField() {}
int CSelectElement::FindText(CFindState*) { return 0; }
BOOL CSelectElement::IsListBox() const { return multiple || listSize > 1; }
BOOL CSelectElement::CreateControl(CWnd*, CWebFont*) { return FALSE; }
void CSelectElement::FillOptions(CWebFont*) {}
void CSelectElement::DestroyControl() {}
void CSelectElement::ReadSelection(BOOL) {}
CString CSelectElement::OptionValue(int nIndex) { return GetOption(nIndex)->value; }

// Text helpers -------------------------------------------------------------------------

BOOL IsBlankText(const char*) { return FALSE; }
void TrimTrailingBlanks(char*) {}
void TrimLeadingBlanks(char*) {}
void SlashesToBackslashes(char*) {}
void BackslashesToSlashes(char*) {}
WORD CountPathSlashes(const char*) { return 0; }
