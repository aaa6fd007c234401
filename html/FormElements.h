#pragma once
// Form field elements: INPUT, TEXTAREA and SELECT with its options.
//
// Each field owns a real child window of the view that shows the page (an
// edit box, a button, a multi-line edit, a list box or a drop-down list). The
// window is made on the field's first Format, placed and shown or hidden on
// every layout and paint pass, and destroyed by DiscardLayout (the page goes
// into the memory page cache) or with the element; what the user typed or
// chose is read back into the element first, so the next Format makes the
// window again with the same state. Every field window takes the next id of
// one counter for the whole run of the program (101, 102, ...).
//
// Each field takes its window's size plus a margin of 4 pixels on every side
// as one line item.
//
// The field windows are made in the window the view names with
// CEngineView::GetFieldParent; with no view or no such window a field makes
// none: it still takes its place on the line, and submits its stored state
// (as a field does that the layout has not reached yet), which a reset puts
// back to the page's.

#include <memory>
#include <vector>

#include "html/HtmlElement.h"
#include "platform/core/Collections.h"
#include "platform/core/String.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"

class CInputElement;
class CPageCharset;
struct CWebFont;

// The window subclasses of the fields. Each only passes keys on to its
// parent (the view): Tab as WM_WEB_FORM_TAB (wParam 1 with Shift held, else
// 0; lParam the window), and in a single-line text field Enter as
// WM_WEB_FORM_SUBMIT (wParam 0; lParam the window), both sent at once; the
// key is then consumed. A window without a parent keeps its keys. A field
// window destroyed while it has the keyboard (its page left or deleted)
// gives it to the view first.

// Which bytes of a text field's text are the page's and which the user's,
// followed change by change (what changed is told by the text before and
// after and the caret after it, which is where what was typed ends): when
// the page is read again, the page's part reads anew and the user's stays.
struct CFieldOrigin {
  CString text;  // the text described
  // For each byte of text: its offset in the page's text, or -1 for the
  // user's.
  std::vector<int> pageOffsets;

  // The text the window shows now, the page's text and the caret after the
  // change (-1: not known): the page's text whole is the page's again.
  void Follow(const CString& page, const CString& now, int nCaret);
};

// Single-line and multi-line text fields: each change of the text goes into
// the origin given (null: none) of the page's text given.
class CFieldEdit : public CEdit {
 public:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CFieldOrigin* m_pOrigin = nullptr;
  const CString* m_pPage = nullptr;
};

// INPUT text and password.
class CFormEdit : public CFieldEdit {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// INPUT submit, reset, checkbox and radio. A radio button also tells its
// element when it is clicked, before the view hears of it, so the element
// unchecks the other radio buttons of its group.
class CFormButton : public CButton {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CInputElement* m_pRadio = nullptr;  // the radio element the button shows, or null
};

// The radio buttons of one NAME in one form (the fields after one FORM
// element, up to the next): checking one unchecks the others, wherever
// they stand on the page and whatever lies between them. The builder makes
// one per form and NAME; its members share it and leave it when they go.
struct CRadioGroup {
  std::vector<CInputElement*> members;  // borrowed
};

// TEXTAREA.
class CFormMultiEdit : public CFieldEdit {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// SELECT shown as a drop-down list.
class CFormComboBox : public CComboBox {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// SELECT shown as a list box.
class CFormListBox : public CListBox {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// INPUT type codes (inputType). Bit 0x10 marks the types with a button
// window, bit 0x01 those with an edit window.
enum InputType : WORD {
  INPUT_TEXT = 3,
  INPUT_PASSWORD = 5,
  INPUT_RESET = 48,
  INPUT_SUBMIT = 80,
  INPUT_CHECKBOX = 144,
  INPUT_RADIO = 272,
  INPUT_HIDDEN = 4096,
};
constexpr WORD INPUT_HAS_BUTTON = 0x10;
constexpr WORD INPUT_HAS_EDIT = 0x01;

// The name of the text field that the builder makes for ISINDEX: it submits
// its value alone, without a name.
inline constexpr const char ISINDEX_FIELD_NAME[] = "___ISINDEX___";

// The first control id a field window takes is one more than this.
constexpr int FIRST_FIELD_CONTROL_ID = 100;
// Takes the next control id of the process-wide counter (101, 102, ...);
// ids are never reused.
int NextFieldControlId();

// INPUT (not TYPE=IMAGE, which is an image element).
class CInputElement : public CHtmlElement {
 public:
  CInputElement() : CHtmlElement(TAG_INPUT) {}
  // Destroys the window.
  ~CInputElement() override;
  // Copies the fields, not the window.
  CHtmlElement* Clone() override;
  // controlHeight + 8; 0 while there is no window.
  int GetHeight() override;
  int Format(CLayoutContext* pContext) override;
  int PlaceOnLine(CLayoutContext* pContext, int nItem) override;
  // Makes the window when there is none; both widths are controlWidth + 8.
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  // Reads the window back (text into currentValue; the check state into
  // checkedNow and initiallyChecked), then destroys it.
  void DiscardLayout() override;
  // The edit window, else the button window; null when there is none.
  CWnd* GetControl() override;
  // "name=value", both form-encoded; for the ISINDEX field the value alone.
  // Text fields, checkboxes and radio buttons without a window submit what
  // was last read back.
  int GetSubmitData(char** ppText, CHtmlElement* pSubmitter) override;
  void ResetField() override;
  // A match cannot span a field.
  int FindText(CFindState* pFind) override;

  // Makes the window for inputType in pParent with the field's font; FALSE
  // (and no window) when it cannot be made.
  BOOL CreateControl(CWnd* pParent, CWebFont* pFont);

  // A radio button joins its group (null: none).
  void JoinRadioGroup(std::shared_ptr<CRadioGroup> pGroup);
  // This radio button was checked: the others of its group are unchecked,
  // in their windows and in their stored state.
  void UncheckGroupMates();

  WORD inputType = INPUT_TEXT;
  CString initialValue;  // VALUE, decoded; a button's caption
  CString currentValue;  // the text last read back from the edit window; starts as VALUE
  CString fieldName;     // NAME
  int fieldSize = 0;     // SIZE in characters, 0 = not given
  // CHECKED given; after DiscardLayout, the state read back then.
  BYTE initiallyChecked = 0;
  BYTE checkedNow = 0;  // the check state last read from the window
  int maxLength = 0;    // MAXLENGTH, 0 = no limit
  int controlId = 0;
  int controlWidth = 0;    // 0 until the window is made
  int controlHeight = -1;  // -1 until the window is made
  // Set by the view on the first radio button of each NAME on the page.
  // Every radio button window starts a group of its own (WS_GROUP), so the
  // windows never uncheck each other by their order among the view's
  // children: the element's radio group does (CRadioGroup).
  int firstOfGroup = 0;
  // currentValue was read back from the edit window: text the user typed,
  // in UTF-8, rather than the page's own bytes.
  BYTE valueTyped = 0;
  // What of the window's text is the page's and what the user's.
  CFieldOrigin origin;
  // The page's character set, which the field submits in (null: the bytes
  // as they are).
  std::shared_ptr<const CPageCharset> m_pCharset;
  std::shared_ptr<CRadioGroup> m_pRadioGroup;

  // At most one of the two exists.
  std::unique_ptr<CFormEdit> m_pEdit;      // text and password
  std::unique_ptr<CFormButton> m_pButton;  // submit, reset, checkbox, radio

 private:
  friend std::unique_ptr<CHtmlElement> SaveFieldState(CHtmlElement* pField);
  void DestroyControl();
  // Reads the window's text or check state into the fields.
  void ReadBack();
};

// TEXTAREA.
class CTextAreaElement : public CHtmlElement {
 public:
  CTextAreaElement() : CHtmlElement(TAG_TEXTAREA) {}
  ~CTextAreaElement() override;
  CHtmlElement* Clone() override;
  int GetHeight() override;
  int Format(CLayoutContext* pContext) override;
  int PlaceOnLine(CLayoutContext* pContext, int nItem) override;
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  // Reads the text into currentValue, then destroys the window.
  void DiscardLayout() override;
  CWnd* GetControl() override;
  // "name=text" unless the text is blank.
  int GetSubmitData(char** ppText, CHtmlElement* pSubmitter) override;
  // The initial text back.
  void ResetField() override;
  int FindText(CFindState* pFind) override;

  BOOL CreateControl(CWnd* pParent, CWebFont* pFont);

  CString fieldName;  // NAME
  // The content: the builder appends each text piece to both texts; line
  // feeds arrive as CR LF.
  CString initialText;
  CString currentValue;
  int rows = 0;                                    // ROWS, 0 = not given
  int cols = 0;                                    // COLS, 0 = not given
  BYTE valueTyped = 0;                             // currentValue was read back from the window (UTF-8)
  CFieldOrigin origin;                             // as for INPUT
  std::shared_ptr<const CPageCharset> m_pCharset;  // as for INPUT
  // ALIGN as the builder read it (4 top, 8 bottom, 1 left, 2 right, 64
  // other); 0 when not given. Nothing lays the field out by it.
  WORD alignment = 0;
  int controlWidth = 0;
  int controlHeight = -1;  // -1 until the window is made
  std::unique_ptr<CFormMultiEdit> m_pEdit;

 private:
  void DestroyControl();
};

// One OPTION of a SELECT.
struct CSelectOption {
  CString value;      // VALUE, decoded
  BYTE selected = 0;  // SELECTED given: what a reset restores
  BYTE current = 0;   // SELECTED given; later the selection read back from the window
  int hasValue = 0;   // VALUE was given with a value
  // The option's text as the builder collected it, one piece per text
  // flush; the display text is the pieces joined without a separator.
  CStringArray textPieces;

  CString GetDisplayText() const;
};

// SELECT. A list box with MULTIPLE or a SIZE above 1, else a drop-down list
// (a simple combo box for SIZE=0).
class CSelectElement : public CHtmlElement {
 public:
  CSelectElement() : CHtmlElement(TAG_SELECT) {}
  // Deletes the options and the window.
  ~CSelectElement() override;
  // Copies the fields and the options, not the window.
  CHtmlElement* Clone() override;
  int GetHeight() override;
  int Format(CLayoutContext* pContext) override;
  int PlaceOnLine(CLayoutContext* pContext, int nItem) override;
  int MeasureWidths(CLayoutContext* pContext, int* pnMinimum, int* pnMaximum) override;
  // Reads the selection into the options' current flags, then destroys the
  // window.
  void DiscardLayout() override;
  // The list box, else the drop-down list.
  CWnd* GetControl() override;
  // "name=value" for each chosen option, joined by "&". Without a window,
  // the options marked current.
  int GetSubmitData(char** ppText, CHtmlElement* pSubmitter) override;
  // The options given SELECTED are chosen again.
  void ResetField() override;
  int FindText(CFindState* pFind) override;

  // MULTIPLE given or SIZE above 1.
  BOOL IsListBox() const;
  BOOL CreateControl(CWnd* pParent, CWebFont* pFont);
  // Adds to the window the options it does not hold yet.
  void FillOptions(CWebFont* pFont);

  CString fieldName;  // NAME
  int listSize = 1;   // SIZE
  int multiple = 0;   // MULTIPLE given
  // HEIGHT and WIDTH as the builder read them; 0 when not given. Nothing
  // sizes the field by them.
  int height = 0;
  int width = 0;
  // Owned; deleted with the element.
  CPtrArray options;  // of CSelectOption*
  int controlWidth = 0;
  int controlHeight = -1;                          // -1 until the window is made
  std::shared_ptr<const CPageCharset> m_pCharset;  // as for INPUT
  // At most one of the two exists.
  std::unique_ptr<CFormListBox> m_pListBox;
  std::unique_ptr<CFormComboBox> m_pComboBox;

  int GetOptionCount() const { return static_cast<int>(options.GetSize()); }
  CSelectOption* GetOption(int nIndex) const { return static_cast<CSelectOption*>(options.GetAt(nIndex)); }

 private:
  friend std::unique_ptr<CHtmlElement> SaveFieldState(CHtmlElement* pField);
  void DestroyControl();
  // Reads the window's selection into the options' current flags.
  void ReadSelection(BOOL bClearSelected);
  // The submitted value of an option: its VALUE, else its text in the
  // window (kept in value from then on).
  CString OptionValue(int nIndex);
};

// A page made again from its first byte keeps what the user typed or chose
// in its fields. SaveFieldState: a copy of a text field, check box, radio
// button, text area or list with what its window holds (null for anything
// else). CarryFieldState: what the user changed in the saved copy goes into
// the same field of the page made again, and into its window; nothing when
// the field is another (another kind or list of options). A text the user
// edited keeps the edit, made on the page's own text as the page now reads
// it: bSavedUtf8 says the saved copy's page text was read as UTF-8, else as
// Windows-1252. pnSelection, when given, is the selection of the saved
// field's window (start and end, as CEdit::GetSel gives them), moved to the
// same place in the field's text now.
std::unique_ptr<CHtmlElement> SaveFieldState(CHtmlElement* pField);
void CarryFieldState(CHtmlElement* pField, const CHtmlElement* pSaved, BOOL bSavedUtf8,
                     int* pnSelection = nullptr);

// Text helpers.

// TRUE when the text is empty or only white space; FALSE for null.
BOOL IsBlankText(const char* pszText);
// Remove white space at one end of the text in place; a text of only white
// space stays as it is.
void TrimTrailingBlanks(char* pszBuffer);
void TrimLeadingBlanks(char* pszBuffer);
// Replace every '/' by '\\', or every '\\' by '/', in place.
void SlashesToBackslashes(char* pszBuffer);
void BackslashesToSlashes(char* pszBuffer);
// The number of '/' in the text.
WORD CountPathSlashes(const char* pszText);
