// Form fields: their child windows, what a form submits, resets, the state
// kept while the page sits in the page cache, sizes and the keys they pass
// to the view.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/BlockElements.h"
#include "html/ElementArray.h"
#include "html/EngineSettings.h"
#include "html/EngineView.h"
#include "html/FormElements.h"
#include "html/HtmlBuilder.h"
#include "html/HtmlLexer.h"
#include "html/ImgElement.h"
#include "html/LayoutContext.h"
#include "html/TextElement.h"
#include "html/WebFont.h"
#include "net/WebMessages.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Dialog.h"

namespace {

// Real screen fonts, as the web settings make them: face bit 0 the serif
// face, every other face the sans face.
class CScreenFontSettings : public CEngineSettings {
 public:
  // Registers itself as the global engine settings for its lifetime, so GetEngineSettings() in the
  // element code and in LineHeight reaches these fonts. The destructor clears the registration.
  CScreenFontSettings() { SetEngineSettings(this); }
  ~CScreenFontSettings() override { SetEngineSettings(nullptr); }

  // Makes each font once per key and keeps it in m_fonts. The top byte is masked off first, so
  // keys that differ only there share one font. A null pDC is accepted because metrics come from a
  // screen information context made here. If that context cannot be made the answer is null and
  // the empty map slot remains, so a later call tries again.
  CWebFont* GetFont(CDC*, DWORD dwKey) override {
    dwKey &= 0xFFFFFF;
    auto& pFont = m_fonts[dwKey];
    if (pFont) return pFont.get();
    CDC ic;
    if (!ic.Attach(CreateScreenIC())) return nullptr;
    LOGFONT lf{};
    // A negative height asks GDI for the character height. Points become pixels at the screen's
    // vertical DPI: 12 points at 96 DPI give -16.
    lf.lfHeight = -MulDiv(FontKeyPoints(dwKey), ic.GetDeviceCaps(LOGPIXELSY), 72);
    // Only FONT_BOLD is read from the flags; any other flag leaves the weight normal.
    lf.lfWeight = (FontKeyFlags(dwKey) & FONT_BOLD) ? FW_BOLD : FW_NORMAL;
    std::strcpy(lf.lfFaceName, (FontKeyFace(dwKey) & 1) ? "Times New Roman" : "Arial");
    pFont = std::make_unique<CWebFont>();
    pFont->m_font.CreateFontIndirect(&lf);
    TEXTMETRIC tm{};
    // The font is selected into the context only to read its metrics, and the old font goes back
    // before the context is deleted.
    CFont* pOld = ic.SelectObject(&pFont->m_font);
    ic.GetTextMetrics(&tm);
    ic.SelectObject(pOld);
    ic.DeleteDC();
    pFont->m_dwKey = dwKey;
    pFont->SetMetrics(tm);
    return pFont.get();
  }
  // Both base measures come from the face 1, 12-point regular font, the same one kTextFont names.
  int GetAveCharWidth(CDC* pDC) override { return GetFont(pDC, MakeFontKey(1, 12, 0))->m_nAveCharWidth; }
  int GetLineHeight(CDC* pDC) override { return GetFont(pDC, MakeFontKey(1, 12, 0))->m_nLineHeight; }
  BYTE GetPointSize(int) override { return 12; }
  // No named style applies, so elements keep their own font keys.
  BOOL ApplyStyle(WORD, CFontStyleEntry&) override { return FALSE; }
  int GetScreenWidth() override { return 1024; }
  int GetScreenHeight() override { return 768; }

 private:
  // Owns every font handed out; the pointers stay valid as long as this settings object lives.
  std::map<DWORD, std::unique_ptr<CWebFont>> m_fonts;
};

// By GetFont's rule, faces 4 and 8 are even and get the sans face, while face 1 gets the serif
// face. Fields use 10 points, buttons 8 points and body text 12 points.
constexpr DWORD kFieldFont = MakeFontKey(4, 10, 0);
constexpr DWORD kButtonFont = MakeFontKey(8, 8, 0);
constexpr DWORD kTextFont = MakeFontKey(1, 12, 0);

// The view's window: it records the keys the fields pass on and paints the
// document on WM_PAINT.
class CViewWnd : public CWnd {
 public:
  struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Sent> m_sent;
  std::function<void(CDC*)> m_paint;

 protected:
  // The two form messages are swallowed and answered with 0 so a test can read m_sent. Paint goes
  // through m_paint only when one is set, and everything else gets the default handling.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_WEB_FORM_TAB || message == WM_WEB_FORM_SUBMIT) {
      m_sent.push_back({message, wParam, lParam});
      return 0;
    }
    if (message == WM_PAINT && m_paint) {
      // CPaintDC begins and ends the paint, so the update region is validated once the callback
      // returns.
      CPaintDC dc(this);
      m_paint(&dc);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A page of elements in a view window, laid out and painted as the web view
// does, and submitted as its form code does: every element's part joined by
// "&".
class CFormPage : public CEngineView {
 public:
  // The view window is created without WS_VISIBLE, so tests that need keys or a picture show it
  // themselves. m_bCreated keeps the result for SetUp and SendsExactly to assert. The paint
  // callback fills the background, then runs a paint pass with the paint DC, which reuses the
  // positions from the last layout.
  CFormPage() {
    m_bCreated = m_wnd.CreateEx(0, nullptr, "page", WS_OVERLAPPED, 0, 0, kWidth, kHeight, nullptr, nullptr);
    m_wnd.m_paint = [this](CDC* pDC) {
      pDC->FillSolidRect(0, 0, kWidth, kHeight, GetBackgroundColor());
      Pass(FALSE, pDC);
    };
  }
  // The page owns every element in m_list, whether a helper or the builder added it, and deletes
  // each one before emptying the list. m_settings is declared first, so it is destroyed last and
  // stays registered while the elements and window go.
  ~CFormPage() override {
    for (int i = 0; i < m_list.GetSize(); ++i) delete m_list.GetAt(i);
    m_list.RemoveAll();
    m_wnd.DestroyWindow();
  }

  // Builds the page from HTML.
  void Parse(std::string html) {
    // The read position goes back to 0 so the new text is read from its start. The builder appends
    // to m_list, so a test that parses twice must empty the list itself first.
    m_html = std::move(html);
    m_nRead = 0;
    CHtmlLexer lexer(this);
    CHtmlBuilder builder(this);
    builder.Bind(&lexer);
    // Step is called until it answers false; EndDocument then closes whatever the page left open.
    while (builder.Step()) {
    }
    builder.EndDocument();
  }

  // CEngineView.
  int ReadParserInput(char* pBuffer, int nMaximum) override {
    // Hands out at most nMaximum bytes per call, and 0 once the text is used up.
    const int n = std::min(nMaximum, static_cast<int>(m_html.size()) - m_nRead);
    std::memcpy(pBuffer, m_html.data() + m_nRead, static_cast<size_t>(n));
    m_nRead += n;
    return n;
  }
  CAnchorList* GetAnchorList() override { return &m_anchors; }
  BOOL GetPageUrl(CString& strUrl) override {
    strUrl = "http://example.org/page";
    return TRUE;
  }
  // As the web view does: the first radio button of each NAME on the page
  // starts the group.
  void AddFormField(CHtmlElement* pElement) override {
    // The scan covers every field recorded so far on the whole page, not just the current form. A
    // nameless radio compares by its empty name like any other. Every field, radio or not, is then
    // recorded in m_formElements.
    auto* pInput = dynamic_cast<CInputElement*>(pElement);
    if (pInput && pInput->inputType == INPUT_RADIO) {
      bool bFirst = true;
      for (CHtmlElement* p : m_formElements) {
        auto* pOther = dynamic_cast<CInputElement*>(p);
        if (pOther && pOther->inputType == INPUT_RADIO && pOther->fieldName == pInput->fieldName)
          bFirst = false;
      }
      if (bFirst) pInput->firstOfGroup = 1;
    }
    m_formElements.push_back(pElement);
  }
  COLORREF GetTextColor() override { return 0; }
  COLORREF GetLinkColor() override { return 0xFF0000; }
  COLORREF GetVisitedLinkColor() override { return 0x800080; }
  // Images load but never bring their size, so a pass stops at one.
  BOOL LoadInlineImage(CImgElement*) override { return TRUE; }
  CWnd* GetFieldParent() override { return &m_wnd; }
  CElementArray* GetElementList() override { return &m_list; }

  template <class T>
  T* Add(T* pElement, DWORD dwKey = kFieldFont) {
    // Each helper stamps the font key before adding the element, since layout measures with it.
    // The element goes into m_list, whose elements the destructor deletes.
    pElement->m_dwFontKey = dwKey;
    m_list.Add(pElement);
    return pElement;
  }
  CInputElement* Input(WORD nType, const char* pszName, const char* pszValue = "") {
    // Submit and reset buttons get the button font; every other type gets the field font. Initial
    // and current values start equal, so a field the user never touches submits the page's value.
    auto* p =
        Add(new CInputElement, nType == INPUT_SUBMIT || nType == INPUT_RESET ? kButtonFont : kFieldFont);
    p->inputType = nType;
    p->fieldName = pszName;
    p->initialValue = pszValue;
    p->currentValue = pszValue;
    return p;
  }
  // A radio button joins the group of its NAME in its form, as the builder
  // makes them.
  CInputElement* Check(WORD nType, const char* pszName, const char* pszValue, bool bChecked) {
    CInputElement* p = Input(nType, pszName, pszValue);
    // Both the CHECKED state that reset returns to and the current state start from bChecked.
    p->initiallyChecked = p->checkedNow = bChecked ? 1 : 0;
    if (nType == INPUT_RADIO) {
      // The form index is the count of FORM elements added so far: 0 before any form, 1 inside the
      // first. In RadioGroupsAreOneNameInOneForm the keys come out as (1, r) for a and b, (1, s)
      // for o and (2, r) for c, so c is alone in its group.
      int nForms = 0;
      for (int i = 0; i < m_list.GetSize(); ++i) nForms += m_list.GetAt(i)->m_nKind == TAG_FORM;
      auto& pGroup = m_radioGroups[{nForms, pszName}];
      // The first button of a key creates the group, and the later ones with that key share it
      // through the shared pointer.
      if (!pGroup) pGroup = std::make_shared<CRadioGroup>();
      p->JoinRadioGroup(pGroup);
    }
    return p;
  }
  CTextAreaElement* TextArea(const char* pszName, const char* pszText, int nRows = 0, int nCols = 0) {
    auto* p = Add(new CTextAreaElement);
    p->fieldName = pszName;
    // Initial and current text start equal, so an untouched area sends the page's text and a reset
    // returns to it.
    p->initialText = p->currentValue = pszText;
    p->rows = nRows;
    p->cols = nCols;
    return p;
  }
  // Options as "text" or "text=value", a leading '*' for SELECTED.
  CSelectElement* Select(const char* pszName, int nSize, bool bMultiple, std::vector<std::string> options) {
    auto* p = Add(new CSelectElement);
    p->fieldName = pszName;
    p->listSize = nSize;
    p->multiple = bMultiple ? 1 : 0;
    for (std::string spec : options) {
      auto* pOption = new CSelectOption;
      // For example, "*B=b" is marked selected both initially and now, and then split into text B
      // and value b. "Text=" gives an empty value with hasValue set, sent as d=. A spec without
      // '=' gets no value, and substr up to npos keeps the whole text.
      if (!spec.empty() && spec[0] == '*') {
        pOption->selected = pOption->current = 1;
        spec.erase(0, 1);
      }
      const size_t eq = spec.find('=');
      pOption->textPieces.Add(spec.substr(0, eq).c_str());
      if (eq != std::string::npos) {
        pOption->value = spec.substr(eq + 1).c_str();
        pOption->hasValue = 1;
      }
      p->options.Add(pOption);
    }
    return p;
  }
  CTextElement* Text(const char* psz) {
    // Text and breaks use the body font so they take real line heights during layout.
    return Add(new CTextElement(psz, static_cast<int>(std::strlen(psz))), kTextFont);
  }
  void Break() { Add(new CBrElement, kTextFont); }

  // A layout pass (or a paint pass) over the page, stopping where an element
  // answers 0; the index of that element, or the count. Without a device
  // context the pass measures on the screen.
  int Pass(BOOL bLayout, CDC* pDC = nullptr) {
    CDC screen;
    // Without a DC the pass measures on a screen information context, which is deleted at the end
    // only if it was made.
    if (!pDC && screen.Attach(CreateScreenIC())) pDC = &screen;
    CLayoutStart start;
    start.layoutWidth = kWidth;
    start.clientHeight = kHeight;
    start.scrollY = m_nScrollY;
    // TRUE for a layout pass. A paint pass leaves positions as laid out;
    // WindowsShowWhereVisibleAndHideWhenScrolledAway uses one to move the field windows for a new
    // m_nScrollY.
    start.relayout = bLayout;
    start.elements = &m_list;
    CLayoutContext context;
    context.Begin(pDC, this, start);
    int i = 0;
    for (; i < m_list.GetSize(); ++i) {
      context.elementIndex = i;
      // A zero answer ends the pass at that element. The returned i is that element's index, or
      // the list size when every element answered non-zero; SubmitTable compares it with stopsAt.
      if (!m_list.GetAt(i)->Format(&context)) break;
    }
    // End is called even when the pass stopped early, with the same layout flag.
    context.End(bLayout);
    if (screen.GetSafeHdc()) screen.DeleteDC();
    return i;
  }
  int Layout() { return Pass(TRUE); }

  // The form's data as the view joins it: the fields after the nth FORM
  // element (all of them with -1) up to the next one.
  std::string Submit(CHtmlElement* pSubmitter = nullptr, int nForm = -1) {
    // nSeen starts at -1 and the first FORM element makes it 0, so when nForm >= 0 anything before
    // the first FORM is skipped. An end-of-form element doesn't close the range; only the next
    // FORM does. For example, in RadioGroupsAreOneNameInOneForm the list is FORM, a, between, b,
    // o, FORM_END, FORM, c, so nForm 1 keeps the last two and gives r=c.
    std::string data;
    int nSeen = -1;
    for (int i = 0; i < m_list.GetSize(); ++i) {
      if (nForm >= 0 && m_list.GetAt(i)->m_nKind == TAG_FORM) ++nSeen;
      if (nForm >= 0 && nSeen != nForm) continue;
      char* pText = nullptr;
      // An element answering FALSE adds nothing. One answering TRUE hands over a new[] buffer,
      // which this loop frees with delete[].
      if (!m_list.GetAt(i)->GetSubmitData(&pText, pSubmitter)) continue;
      data += pText;
      data += "&";
      delete[] pText;
    }
    // Every part is followed by '&', so the last one is dropped; with no parts the string stays
    // empty.
    if (!data.empty()) data.pop_back();
    return data;
  }
  void ResetAll() {
    // ResetField goes through the base class to every element, whether or not it is a field.
    for (int i = 0; i < m_list.GetSize(); ++i) m_list.GetAt(i)->ResetField();
  }
  void DiscardAll() {
    // DiscardLayout drops each field's window while its stored state stays, as when the page sits
    // in the page cache. The next Layout makes the windows again from that state.
    for (int i = 0; i < m_list.GetSize(); ++i) m_list.GetAt(i)->DiscardLayout();
  }

  // A field window's rectangle in the view's client coordinates.
  CRect WindowRect(CWnd* pWnd) {
    // GetWindowRect answers in screen coordinates; converting to the view's client area lets tests
    // compare against m_x, m_y and the scroll.
    CRect rect;
    pWnd->GetWindowRect(&rect);
    m_wnd.ScreenToClient(&rect);
    return rect;
  }
  CWnd* Control(int nIndex) { return m_list.GetAt(nIndex)->GetControl(); }
  // These casts are unchecked. ListOf fits a SELECT shown as a list box, ComboOf a drop-down or
  // simple combo, and ButtonOf a checkbox or radio button.
  CListBox* ListOf(int nIndex) { return static_cast<CListBox*>(Control(nIndex)); }
  CComboBox* ComboOf(int nIndex) { return static_cast<CComboBox*>(Control(nIndex)); }
  CButton* ButtonOf(int nIndex) { return static_cast<CButton*>(Control(nIndex)); }
  // BM_CLICK runs the button's own click handling, so check and group changes happen as they would
  // for a mouse click.
  static void Click(CWnd* pButton) { pButton->SendMessage(BM_CLICK); }
  // The user replaces an edit field's text.
  static void Type(CWnd* pEdit, const char* pszText) {
    pEdit->SetWindowText(pszText);
    // In Win32, setting an edit control's text clears its modified flag, so the flag is set again
    // here as a keystroke would leave it.
    pEdit->SendMessage(EM_SETMODIFY, TRUE);
  }

  // Used as the window size, the layout width and the client height of every pass.
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 400;
  // Declared first, so the fonts are registered before the window and any element exist, and
  // unregistered after both are gone.
  CScreenFontSettings m_settings;
  CViewWnd m_wnd;
  BOOL m_bCreated = FALSE;
  CElementArray m_list;
  CAnchorList m_anchors;
  // Filled only by AddFormField, where it serves the scan for earlier radio buttons of the same
  // name.
  std::vector<CHtmlElement*> m_formElements;
  // Keyed by the form count from Check and the NAME, so equal names in different forms get
  // separate groups.
  std::map<std::pair<int, std::string>, std::shared_ptr<CRadioGroup>> m_radioGroups;
  // The scroll offset for the next pass. WindowsShowWhereVisibleAndHideWhenScrolledAway sets it
  // before a paint pass.
  int m_nScrollY = 0;
  std::string m_html;
  int m_nRead = 0;

  // The page's radio buttons in document order.
  std::vector<CInputElement*> Radios() {
    std::vector<CInputElement*> radios;
    for (int i = 0; i < m_list.GetSize(); ++i) {
      auto* p = dynamic_cast<CInputElement*>(m_list.GetAt(i));
      if (p && p->inputType == INPUT_RADIO) radios.push_back(p);
    }
    return radios;
  }

  template <class T>
  T* Find(const char* pszName) {
    for (int i = 0; i < m_list.GetSize(); ++i) {
      auto* p = dynamic_cast<T*>(m_list.GetAt(i));
      if (p && p->fieldName == pszName) return p;
    }
    return nullptr;
  }
};

// Each test is itself a page, so it calls Input, Layout and the rest directly. SetUp stops the
// test at once when the view window could not be made.
class FormTest : public testing::Test, public CFormPage {
 protected:
  void SetUp() override { ASSERT_TRUE(m_bCreated); }
};

// A null DC is enough here because CScreenFontSettings measures on its own screen context.
int LineHeight(DWORD dwKey) { return GetEngineSettings()->GetFont(nullptr, dwKey)->m_nLineHeight; }

// Submission -------------------------------------------------------------------------------

struct SubmitCase {
  const char* name;
  // Makes the page; returns the submitting element (null: Enter).
  std::function<CHtmlElement*(CFormPage&)> build;
  // What the user does once the windows exist.
  std::function<void(CFormPage&)> act;
  const char* expected;
  // The element the layout pass stops at (an image of unknown size); -1:
  // the whole page is laid out.
  int stopsAt = -1;
};

// Each case builds a fresh page, lays it out, lets act work on the windows, and then compares the
// joined submission.
const SubmitCase kSubmitCases[] = {
    // Text comes back from a window as UTF-8.
    {"a text field's name and value are form-encoded",
     [](CFormPage& t) -> CHtmlElement* {
       // Spaces become '+', and other reserved bytes become %xx in lower-case hex: & is %26, % is
       // %25, / is %2f, = is %3d and + is %2b. The typed é and è each come back as two UTF-8
       // bytes.
       t.Input(INPUT_TEXT, "q&a", "x");
       return nullptr;
     },
     [](CFormPage& t) { t.Type(t.Control(0), "caf\xe9 & cr\xe8me 100%/a=b+c"); },
     "q%26a=caf%c3%a9+%26+cr%c3%a8me+100%25%2fa%3db%2bc"},
    {"text the user leaves alone goes out in the page's own bytes",
     [](CFormPage& t) -> CHtmlElement* {
       // Nothing is typed, so the page's \xfc and \xdf bytes go out unchanged as %fc and %df. The
       // SELECT option has no value, so its text is sent.
       t.Input(INPUT_TEXT, "n", "M\xfcller");
       t.TextArea("t",
                  "Gr\xfc\xdf"
                  "e");
       t.Select("s", 1, false, {"*Z\xfcrich"});
       return nullptr;
     },
     nullptr, "n=M%fcller&t=Gr%fc%dfe&s=Z%fcrich"},
    {"ISINDEX sends its value alone",
     [](CFormPage& t) -> CHtmlElement* {
       // The ISINDEX name makes the field send its encoded value with no name= in front.
       t.Input(INPUT_TEXT, ISINDEX_FIELD_NAME);
       return nullptr;
     },
     [](CFormPage& t) { t.Type(t.Control(0), "two words"); }, "two+words"},
    {"a text field without NAME sends nothing",
     [](CFormPage& t) -> CHtmlElement* {
       // The nameless text field is skipped; the password field sends its value like any text
       // field.
       t.Input(INPUT_TEXT, "", "kept");
       t.Input(INPUT_PASSWORD, "pw", "secret");
       return nullptr;
     },
     nullptr, "pw=secret"},
    {"the submit button pressed sends its name and caption",
     [](CFormPage& t) -> CHtmlElement* {
       t.Input(INPUT_TEXT, "q", "x");
       t.Input(INPUT_SUBMIT, "other", "Other");
       // The pressed button has no VALUE, and go=Submit shows the caption it takes when laid out
       // in its place. The other button, not pressed, sends nothing.
       return t.Input(INPUT_SUBMIT, "go");
     },
     nullptr, "q=x&go=Submit"},
    {"another button pressed: this one sends nothing",
     [](CFormPage& t) -> CHtmlElement* {
       t.Input(INPUT_SUBMIT, "go");
       return t.Input(INPUT_SUBMIT, "other", "Other one");
     },
     nullptr, "other=Other+one"},
    {"Enter sends no button",
     [](CFormPage& t) -> CHtmlElement* {
       // A null submitter stands for Enter. The reset button is never sent either.
       t.Input(INPUT_TEXT, "q", "x");
       t.Input(INPUT_SUBMIT, "go");
       t.Input(INPUT_RESET, "r");
       return nullptr;
     },
     nullptr, "q=x"},
    {"a button without NAME sends nothing, even when pressed",
     [](CFormPage& t) -> CHtmlElement* { return t.Input(INPUT_SUBMIT, ""); }, nullptr, ""},
    {"a checked checkbox without VALUE sends name=name",
     [](CFormPage& t) -> CHtmlElement* {
       // c has an empty value and sends its own name; e is unchecked and sends nothing.
       t.Check(INPUT_CHECKBOX, "c", "", true);
       t.Check(INPUT_CHECKBOX, "d", "yes", true);
       t.Check(INPUT_CHECKBOX, "e", "no", false);
       return nullptr;
     },
     nullptr, "c=c&d=yes"},
    {"clicks change what checkboxes and radio buttons send",
     [](CFormPage& t) -> CHtmlElement* {
       t.Check(INPUT_CHECKBOX, "c", "1", true);
       t.Check(INPUT_CHECKBOX, "d", "2", false);
       // firstOfGroup is set by hand because no builder runs here. The three clicks uncheck c,
       // check d, and move the group's choice from a to b.
       t.Check(INPUT_RADIO, "r", "a", true)->firstOfGroup = 1;
       t.Check(INPUT_RADIO, "r", "b", false);
       return nullptr;
     },
     [](CFormPage& t) {
       t.Click(t.Control(0));
       t.Click(t.Control(1));
       t.Click(t.Control(3));
     },
     "d=2&r=b"},
    {"a hidden field sends always, even without NAME",
     [](CFormPage& t) -> CHtmlElement* {
       // The nameless hidden field still sends =v+1, and h sends its empty value as h=.
       t.Input(INPUT_HIDDEN, "", "v 1");
       t.Input(INPUT_HIDDEN, "h", "");
       return nullptr;
     },
     nullptr, "=v+1&h="},
    {"a blank TEXTAREA sends nothing",
     [](CFormPage& t) -> CHtmlElement* {
       // The first area holds only spaces, tabs and line ends, so it counts as blank. A CRLF
       // inside the second goes out as %0d%0a.
       t.TextArea("t", "  \r\n\t \r\n");
       t.TextArea("u", "one\r\ntwo");
       return nullptr;
     },
     nullptr, "u=one%0d%0atwo"},
    {"typing into a TEXTAREA",
     [](CFormPage& t) -> CHtmlElement* {
       t.TextArea("t", "");
       return nullptr;
     },
     [](CFormPage& t) { t.Type(t.Control(0), "a\r\nb"); }, "t=a%0d%0ab"},
    {"SELECT as a list box sends the item chosen",
     [](CFormPage& t) -> CHtmlElement* {
       // Choosing index 2 replaces the SELECTED Green, so b is sent.
       t.Select("s", 3, false, {"Red=r", "*Green=g", "Blue=b"});
       return nullptr;
     },
     [](CFormPage& t) { t.ListOf(0)->SetCurSel(2); }, "s=b"},
    {"a list box with no item chosen sends nothing",
     [](CFormPage& t) -> CHtmlElement* {
       t.Select("s", 3, false, {"Red", "Green"});
       return nullptr;
     },
     nullptr, ""},
    {"a drop-down list without SELECTED sends its first option, by its text",
     [](CFormPage& t) -> CHtmlElement* {
       // Without a value the option's text is sent, with its surrounding spaces trimmed.
       t.Select("d", 1, false, {"  First one  ", "Second"});
       return nullptr;
     },
     nullptr, "d=First+one"},
    {"a drop-down list sends the option chosen",
     [](CFormPage& t) -> CHtmlElement* {
       t.Select("d", 1, false, {"A=1", "*B=2", "C=3"});
       return nullptr;
     },
     [](CFormPage& t) { t.ComboOf(0)->SetCurSel(2); }, "d=3"},
    {"an empty VALUE given is sent as it is",
     [](CFormPage& t) -> CHtmlElement* {
       t.Select("d", 1, false, {"*Text=", "B=2"});
       return nullptr;
     },
     nullptr, "d="},
    {"MULTIPLE sends every item chosen",
     [](CFormPage& t) -> CHtmlElement* {
       // A and C start selected. Selecting D and clearing A leaves C and D, which are sent in
       // option order.
       t.Select("m", 4, true, {"*A=a", "B=b", "*C=c", "D=d"});
       return nullptr;
     },
     [](CFormPage& t) {
       t.ListOf(0)->SetSel(3, TRUE);
       t.ListOf(0)->SetSel(0, FALSE);
     },
     "m=c&m=d"},
    {"MULTIPLE with one item chosen sends that item, wherever the caret is",
     [](CFormPage& t) -> CHtmlElement* {
       // Moving the caret selects nothing, so only the SELECTED C goes.
       t.Select("m", 4, true, {"A=a", "B=b", "*C=c", "D=d"});
       return nullptr;
     },
     [](CFormPage& t) { t.ListOf(0)->SetCaretIndex(0); }, "m=c"},
    {"a SELECT with a blank NAME sends nothing",
     [](CFormPage& t) -> CHtmlElement* {
       // A NAME of only spaces counts as no NAME.
       t.Select(" ", 1, false, {"*A=a"});
       return nullptr;
     },
     nullptr, ""},
    {"fields the layout has not reached send their stored state",
     [](CFormPage& t) -> CHtmlElement* {
       // The image at index 1 loads but never gets a size, so layout stops there and only the
       // first field gets a window; typing into it gives before=y. Every later field sends its
       // stored state. n is unchecked and go is not pressed, so neither sends anything, and the
       // drop-down d has no SELECTED, so it sends its first value a.
       t.Input(INPUT_TEXT, "before", "x");
       t.Add(new CImgElement)->m_strSource = "http://host/slow.gif";
       t.Input(INPUT_TEXT, "q", "typed");
       t.Check(INPUT_CHECKBOX, "c", "", true);
       t.Check(INPUT_CHECKBOX, "n", "", false);
       t.Check(INPUT_RADIO, "r", "b", true);
       t.TextArea("t", "text");
       t.Select("s", 3, false, {"A=a", "*B=b"});
       t.Select("m", 3, true, {"*A=a", "B=b", "*C=c"});
       t.Select("d", 1, false, {"A=a", "B=b"});
       t.Input(INPUT_SUBMIT, "go");
       return nullptr;
     },
     [](CFormPage& t) { t.Type(t.Control(0), "y"); }, "before=y&q=typed&c=c&r=b&t=text&s=b&m=a&m=c&d=a", 1},
    {"fields laid out once, then cached, send what the user did",
     [](CFormPage& t) -> CHtmlElement* {
       // After the typing, the click and the added selection, DiscardAll removes the windows. The
       // submission still shows the changes: c is unchecked and absent, and m sends both a and b.
       t.Input(INPUT_TEXT, "q", "x");
       t.Check(INPUT_CHECKBOX, "c", "", true);
       t.Select("m", 3, true, {"*A=a", "B=b"});
       return nullptr;
     },
     [](CFormPage& t) {
       t.Type(t.Control(0), "changed");
       t.Click(t.Control(1));
       t.ListOf(2)->SetSel(1, TRUE);
       t.DiscardAll();
     },
     "q=changed&m=a&m=b"},
};

class SubmitTable : public testing::TestWithParam<SubmitCase> {};

}  // namespace

// Every element from the stop point on must still have no window, which shows the pass ended
// there, before act touches any control.
TEST_P(SubmitTable, SendsExactly) {
  const SubmitCase& c = GetParam();
  CFormPage t;
  ASSERT_TRUE(t.m_bCreated);
  CHtmlElement* pSubmitter = c.build(t);
  const int nStop = t.Layout();
  EXPECT_EQ(nStop, c.stopsAt < 0 ? t.m_list.GetSize() : c.stopsAt);
  for (int i = nStop; i < t.m_list.GetSize(); ++i) EXPECT_EQ(t.m_list.GetAt(i)->GetControl(), nullptr) << i;
  if (c.act) c.act(t);
  EXPECT_EQ(t.Submit(pSubmitter), c.expected) << c.name;
}

// gtest test names may hold only letters, digits and underscores, so cases are named by index, and
// the description is carried in the failure message instead.
INSTANTIATE_TEST_SUITE_P(Forms, SubmitTable, testing::ValuesIn(kSubmitCases),
                         [](const testing::TestParamInfo<SubmitCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// Windows and sizes ------------------------------------------------------------------------

TEST_F(FormTest, FieldsMakeChildWindowsOfTheViewWithOneIdCounter) {
  CInputElement* pText = Input(INPUT_TEXT, "q", "hello");
  CInputElement* pPassword = Input(INPUT_PASSWORD, "p", "pw");
  CInputElement* pHidden = Input(INPUT_HIDDEN, "h", "x");
  CInputElement* pBox = Check(INPUT_CHECKBOX, "c", "", false);
  CSelectElement* pSelect = Select("s", 1, false, {"A"});
  ASSERT_EQ(Layout(), m_list.GetSize());

  ASSERT_NE(pText->GetControl(), nullptr);
  EXPECT_EQ(pText->GetControl()->GetParent(), &m_wnd);
  // Ids start above FIRST_FIELD_CONTROL_ID and come from one counter across all field kinds. The
  // hidden field makes no window and takes no id, so the checkbox directly follows the password
  // field.
  EXPECT_GT(pText->controlId, FIRST_FIELD_CONTROL_ID);
  EXPECT_EQ(pText->GetControl()->GetDlgCtrlID(), pText->controlId);
  EXPECT_EQ(pPassword->controlId, pText->controlId + 1);
  EXPECT_EQ(pBox->controlId, pPassword->controlId + 1);
  EXPECT_EQ(pSelect->GetControl()->GetDlgCtrlID(), pBox->controlId + 1);
  EXPECT_TRUE(pPassword->GetControl()->GetStyle() & ES_PASSWORD);
  EXPECT_TRUE(pText->GetControl()->GetExStyle() & WS_EX_CLIENTEDGE);
  EXPECT_EQ(pHidden->GetControl(), nullptr);
  // No window: the field answers no height, but takes an item 8 wide and 7
  // high on its line.
  EXPECT_EQ(pHidden->GetHeight(), 0);
  EXPECT_EQ(pBox->m_x, pHidden->m_x + 8);

  // A window that is laid out again keeps its id; one made again takes a new.
  const int nOld = pText->controlId;
  ASSERT_EQ(Layout(), m_list.GetSize());
  EXPECT_EQ(pText->controlId, nOld);
  const int nLast = pSelect->GetControl()->GetDlgCtrlID();
  DiscardAll();
  ASSERT_EQ(Layout(), m_list.GetSize());
  // After DiscardAll the new windows continue the same counter, so the text field gets the id
  // after the last one made, nLast + 1.
  EXPECT_EQ(pText->controlId, nLast + 1);
}

TEST_F(FormTest, FieldsTakeTheirWindowsSizePlusAMargin) {
  const int lh = LineHeight(kFieldFont);
  const int ave = GetEngineSettings()->GetFont(nullptr, kFieldFont)->m_nAveCharWidth;
  CInputElement* pSized = Input(INPUT_TEXT, "a");
  pSized->fieldSize = 10;
  CInputElement* pPlain = Input(INPUT_TEXT, "b");
  CInputElement* pSubmit = Input(INPUT_SUBMIT, "");
  CTextAreaElement* pArea = TextArea("t", "", 3, 20);
  ASSERT_EQ(Layout(), m_list.GetSize());

  // SIZE=10 gives 13 average character widths, three more than SIZE; without SIZE the field is 12
  // wide. A field is one and a half line heights high.
  EXPECT_EQ(pSized->controlWidth, 13 * ave);
  EXPECT_EQ(pSized->controlHeight, lh * 3 / 2);
  EXPECT_EQ(pPlain->controlWidth, 12 * ave);
  EXPECT_EQ(pSubmit->initialValue, "Submit");
  CString caption;
  pSubmit->GetControl()->GetWindowText(caption);
  EXPECT_EQ(caption, "Submit");
  // COLS=20 gives 22 character widths plus a vertical scroll bar, and ROWS=3 gives 4 line heights
  // plus a horizontal scroll bar.
  EXPECT_EQ(pArea->controlWidth, GetSystemMetrics(SM_CXVSCROLL) + 22 * ave);
  EXPECT_EQ(pArea->controlHeight, GetSystemMetrics(SM_CYHSCROLL) + 4 * lh);
  EXPECT_EQ(WindowRect(pArea->GetControl()).Height(), pArea->controlHeight);

  // Side by side on one line, each window 4 pixels inside its item.
  EXPECT_EQ(pPlain->m_x, pSized->m_x + pSized->controlWidth + 8);
  const CRect sized = WindowRect(pSized->GetControl());
  // The window is inset 4 pixels on each side of its item, so an item at x puts its window at x +
  // 4 and the next item at x + controlWidth + 8.
  EXPECT_EQ(sized.left, pSized->m_x + 4);
  EXPECT_EQ(sized.top, pSized->m_y + 4);
  EXPECT_EQ(pSized->GetHeight(), pSized->controlHeight + 8);
  int nMinimum = 0, nMaximum = 0;
  CLayoutContext measure;
  measure.view = this;
  // A field's item is fixed: minimum and maximum are both the window width plus the 8-pixel
  // margin. Only the view needs to be set on the context for this.
  EXPECT_EQ(pSized->MeasureWidths(&measure, &nMinimum, &nMaximum), 1);
  EXPECT_EQ(nMinimum, pSized->controlWidth + 8);
  EXPECT_EQ(nMaximum, nMinimum);
}

TEST_F(FormTest, ListBoxAndDropDownHeights) {
  const int lh = LineHeight(kFieldFont);
  CSelectElement* pList = Select("l", 3, false, {"One", "Two", "Three", "Four", "Five"});
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back("Option " + std::to_string(i));
  CSelectElement* pLong = Select("d", 1, false, many);
  CSelectElement* pShort = Select("e", 1, false, {"Yes", "No"});
  CSelectElement* pWide = Select("w", 1, false, {"A rather long option that needs room"});
  ASSERT_EQ(Layout(), m_list.GetSize());

  // SIZE=3: four lines.
  EXPECT_EQ(pList->controlHeight, 4 * lh);
  EXPECT_EQ(WindowRect(pList->GetControl()).Height(), 4 * lh);

  // A drop-down list is one field high; open, at most ten line heights.
  for (CSelectElement* pDrop : {pLong, pShort}) {
    auto* pCombo = static_cast<CComboBox*>(pDrop->GetControl());
    const CRect closed = WindowRect(pCombo);
    EXPECT_EQ(closed.Height(), pDrop->controlHeight);
    EXPECT_LT(closed.Height(), 2 * lh);
    // Extended UI is on for every drop-down; DropDownListOpensOnTheDownArrow shows what it
    // changes.
    EXPECT_TRUE(pCombo->GetExtendedUI());
    CRect open;
    pCombo->GetDroppedControlRect(&open);
    EXPECT_GT(open.Height(), closed.Height());
    // The 30-option list opens to at most 10 line heights, and the two-option one to at most 4.
    EXPECT_LE(open.Height(), std::min(10, pDrop->GetOptionCount() + 2) * lh);
  }
  // The longest option widens the field.
  EXPECT_GT(pWide->controlWidth, GetSystemMetrics(SM_CXVSCROLL) + 50);
  EXPECT_EQ(WindowRect(pWide->GetControl()).Width(), pWide->controlWidth);
}

// Sizes from a hostile page stay within reach of a screen.
TEST_F(FormTest, HugeSizesAreCapped) {
  const int lh = LineHeight(kFieldFont);
  CInputElement* pInput = Input(INPUT_TEXT, "a");
  pInput->fieldSize = 0x7FFFFFFF;
  CTextAreaElement* pArea = TextArea("t", "", 0x7FFFFFFF, 0x7FFFFFFF);
  CSelectElement* pList = Select("s", 0x7FFFFFFF, false, {"A"});
  const std::string huge(200000, 'W');
  CInputElement* pValue = Input(INPUT_TEXT, "v", huge.c_str());
  CInputElement* pButton = Input(INPUT_SUBMIT, "b", huge.c_str());
  CSelectElement* pWide = Select("w", 1, false, {huge});
  ASSERT_EQ(Layout(), m_list.GetSize());
  const int ave = GetEngineSettings()->GetFont(nullptr, kFieldFont)->m_nAveCharWidth;
  // A 200000-character value or caption stays within 1006 average widths of its own font; the
  // drop-down may add two scroll bar widths.
  EXPECT_LE(pValue->controlWidth, 1006 * ave);
  EXPECT_LE(pButton->controlWidth,
            1006 * GetEngineSettings()->GetFont(nullptr, kButtonFont)->m_nAveCharWidth);
  EXPECT_LE(pWide->controlWidth, 1006 * ave + 2 * GetSystemMetrics(SM_CXVSCROLL));
  // A positive width shows the huge SIZE did not overflow; the upper bound is 1003 × 40 pixels.
  EXPECT_GT(pInput->controlWidth, 0);
  EXPECT_LE(pInput->controlWidth, 1003 * 40);
  EXPECT_LE(pArea->controlHeight, 1001 * lh + GetSystemMetrics(SM_CYHSCROLL));
  // Exactly 1001 line heights, which by the SIZE + 1 lines rule above matches a SIZE of 1000.
  EXPECT_EQ(pList->controlHeight, 1001 * lh);
}

TEST_F(FormTest, WindowsShowWhereVisibleAndHideWhenScrolledAway) {
  CInputElement* pTop = Input(INPUT_TEXT, "a");
  for (int i = 0; i < 40; ++i) {
    Text("line");
    Break();
  }
  CInputElement* pLow = Input(INPUT_TEXT, "b");
  ASSERT_EQ(Layout(), m_list.GetSize());
  // Forty lines of text push the second field below the 400-pixel window.
  ASSERT_GT(pLow->m_y, kHeight);
  EXPECT_TRUE(pTop->GetControl()->GetStyle() & WS_VISIBLE);
  // At scroll 0 the layout shows the top field's window and hides the low one.
  EXPECT_FALSE(pLow->GetControl()->GetStyle() & WS_VISIBLE);

  // A paint pass scrolled down: the low field shows at its place in the
  // window, the top one hides.
  m_nScrollY = pLow->m_y - 50;
  Pass(FALSE);
  EXPECT_FALSE(pTop->GetControl()->GetStyle() & WS_VISIBLE);
  ASSERT_TRUE(pLow->GetControl()->GetStyle() & WS_VISIBLE);
  // The window sits at the item's y minus the scroll, plus the 4-pixel inset: 50 + 4 = 54.
  EXPECT_EQ(WindowRect(pLow->GetControl()).top, 54);
}

// State ------------------------------------------------------------------------------------

TEST_F(FormTest, ResetRestoresTheInitialState) {
  Input(INPUT_TEXT, "q", "start");
  Input(INPUT_PASSWORD, "p", "given");
  Check(INPUT_CHECKBOX, "c", "", true);
  Check(INPUT_RADIO, "r", "a", false)->firstOfGroup = 1;
  Check(INPUT_RADIO, "r", "b", true);
  TextArea("t", "first");
  Select("l", 3, false, {"A=a", "*B=b", "C=c"});
  Select("m", 3, true, {"*A=a", "B=b", "*C=c"});
  Select("d", 1, false, {"A=a", "B=b", "*C=c"});
  Select("e", 1, false, {"A=a", "B=b"});
  ASSERT_EQ(Layout(), m_list.GetSize());
  const std::string initial = Submit();
  EXPECT_EQ(initial, "q=start&p=given&c=c&r=b&t=first&l=b&m=a&m=c&d=c&e=a");

  // Control indices follow m_list: 0 q, 1 p, 2 c, 3 and 4 the radios, 5 t, 6 l, 7 m, 8 d, 9 e. The
  // clicks uncheck c and pick radio a.
  Type(Control(0), "changed");
  Click(Control(2));
  Click(Control(3));
  Type(Control(5), "other");
  ListOf(6)->SetCurSel(0);
  ListOf(7)->SetSel(1, TRUE);
  ComboOf(8)->SetCurSel(0);
  ComboOf(9)->SetCurSel(1);
  // Every change shows: c is gone, r=a, l=a, m adds b, d moves to a and e to b.
  EXPECT_EQ(Submit(), "q=changed&p=given&r=a&t=other&l=a&m=a&m=b&m=c&d=a&e=b");

  ResetAll();
  // The password field is emptied; everything else is as the page gave it.
  EXPECT_EQ(Submit(), "q=start&p=&c=c&r=b&t=first&l=b&m=a&m=c&d=c&e=a");
}

TEST_F(FormTest, CachedPageComesBackWithWhatTheUserDid) {
  Input(INPUT_TEXT, "q", "start");
  Check(INPUT_CHECKBOX, "c", "", true);
  Check(INPUT_CHECKBOX, "d", "", false);
  Check(INPUT_RADIO, "r", "a", true)->firstOfGroup = 1;
  Check(INPUT_RADIO, "r", "b", false);
  TextArea("t", "first");
  Select("l", 3, false, {"A=a", "*B=b", "C=c"});
  Select("m", 3, true, {"*A=a", "B=b", "*C=c"});
  Select("n", 3, true, {"*A=a", "B=b"});
  Select("d", 1, false, {"A=a", "B=b", "*C=c"});
  ASSERT_EQ(Layout(), m_list.GetSize());

  // Indices here: 0 q, 1 c, 2 d, 3 and 4 the radios, 5 t, 6 l, 7 m, 8 n, 9 the drop-down d.
  Type(Control(0), "typed text");
  Click(Control(1));
  Click(Control(2));
  Click(Control(4));
  Type(Control(5), "line one\r\nline two");
  ListOf(6)->SetCurSel(2);
  ListOf(7)->SetSel(0, FALSE);
  ListOf(7)->SetSel(1, TRUE);
  ListOf(8)->SetSel(0, FALSE);
  ComboOf(9)->SetCurSel(1);
  const std::string before = Submit();
  // n ends with nothing selected and sends nothing. Two fields are named d, the checkbox and the
  // drop-down, and both appear in list order.
  EXPECT_EQ(before, "q=typed+text&d=d&r=b&t=line+one%0d%0aline+two&l=c&m=b&m=c&d=b");

  DiscardAll();
  // DiscardAll must remove every window, so the values below can only come from stored state.
  for (int i = 0; i < m_list.GetSize(); ++i) EXPECT_EQ(m_list.GetAt(i)->GetControl(), nullptr) << i;
  ASSERT_EQ(Layout(), m_list.GetSize());
  for (int i = 0; i < m_list.GetSize(); ++i) ASSERT_NE(m_list.GetAt(i)->GetControl(), nullptr) << i;

  // The windows themselves show it, not only the stored fields.
  CString text;
  Control(0)->GetWindowText(text);
  EXPECT_EQ(text, "typed text");
  EXPECT_EQ(ButtonOf(1)->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(ButtonOf(4)->GetCheck(), BST_CHECKED);
  EXPECT_EQ(ListOf(6)->GetCurSel(), 2);
  EXPECT_EQ(ListOf(8)->GetSelCount(), 0);
  EXPECT_EQ(ComboOf(9)->GetCurSel(), 1);
  EXPECT_EQ(Submit(), before);
}

TEST_F(FormTest, FieldsTheUserEmptiedComeBackEmpty) {
  // A cleared text field and TEXTAREA, and a password field emptied by a
  // reset, stay empty through the page cache rather than showing the page's
  // text again.
  Input(INPUT_TEXT, "q", "start");
  Input(INPUT_PASSWORD, "p", "given");
  TextArea("t", "first");
  ASSERT_EQ(Layout(), m_list.GetSize());
  Type(Control(0), "");
  Type(Control(2), "");
  // Resetting a password field empties it rather than restoring the page's value.
  m_list.GetAt(1)->ResetField();
  const std::string before = Submit();
  EXPECT_EQ(before, "q=&p=");

  DiscardAll();
  ASSERT_EQ(Layout(), m_list.GetSize());
  for (int i = 0; i < 3; ++i) {
    CString text;
    Control(i)->GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty()) << i;
  }
  EXPECT_EQ(Submit(), before);
}

// A radio group is one NAME in one form: a field between two of its buttons
// does not split it, and a second form's buttons of that NAME are a group of
// their own.
TEST_F(FormTest, RadioGroupsAreOneNameInOneForm) {
  Add(new CFormElement, kTextFont);
  CInputElement* pA = Check(INPUT_RADIO, "r", "a", true);
  // Set by hand because no builder runs in this test.
  pA->firstOfGroup = 1;
  Input(INPUT_TEXT, "between", "x");
  CInputElement* pB = Check(INPUT_RADIO, "r", "b", false);
  CInputElement* pOther = Check(INPUT_RADIO, "s", "o", true);
  Add(new CBlockEndElement(TAG_FORM_END), kTextFont);
  Add(new CFormElement, kTextFont);
  CInputElement* pC = Check(INPUT_RADIO, "r", "c", true);
  ASSERT_EQ(Layout(), m_list.GetSize());
  // Each of these buttons' windows has WS_GROUP, whether or not it comes first in its group.
  for (CInputElement* p : {pA, pB, pOther, pC}) EXPECT_TRUE(p->GetControl()->GetStyle() & WS_GROUP);

  auto check = [](CInputElement* p) { return static_cast<CButton*>(p->GetControl())->GetCheck(); };
  // Clicking b unchecks only a: o has another name, and c belongs to the second form.
  Click(pB->GetControl());
  EXPECT_EQ(check(pA), BST_UNCHECKED);
  EXPECT_EQ(check(pB), BST_CHECKED);
  EXPECT_EQ(check(pOther), BST_CHECKED);
  EXPECT_EQ(check(pC), BST_CHECKED);
  EXPECT_EQ(Submit(nullptr, 0), "between=x&r=b&s=o");
  EXPECT_EQ(Submit(nullptr, 1), "r=c");

  // A button whose window is gone (the page in the page cache) follows too.
  pB->DiscardLayout();
  Click(pA->GetControl());
  // The shared group updates b's stored state even though b has no window, and the next layout
  // shows it unchecked.
  EXPECT_EQ(pB->checkedNow, 0);
  ASSERT_EQ(Layout(), m_list.GetSize());
  EXPECT_EQ(check(pB), BST_UNCHECKED);
  // Fields are joined in document order, so a now comes before between.
  EXPECT_EQ(Submit(nullptr, 0), "r=a&between=x&s=o");
}

// The builder makes the groups: a text field and a SELECT between two radio
// buttons of one NAME leave them one group; the next form's are another.
TEST_F(FormTest, ParsedRadioGroupsAreOneNameInOneForm) {
  Parse(
      "<FORM><INPUT TYPE=radio NAME=r VALUE=a CHECKED> <INPUT NAME=t VALUE=x> <SELECT "
      "NAME=s><OPTION>o</SELECT>"
      " <INPUT TYPE=radio NAME=r VALUE=b> <INPUT TYPE=radio VALUE=alone CHECKED></FORM>"
      "<FORM><INPUT TYPE=radio NAME=r VALUE=c CHECKED></FORM>");
  ASSERT_EQ(Layout(), m_list.GetSize());
  // In document order: a, b, the nameless one, then c in the second form.
  const std::vector<CInputElement*> radios = Radios();
  ASSERT_EQ(radios.size(), 4u);
  Click(radios[1]->GetControl());
  EXPECT_EQ(static_cast<CButton*>(radios[0]->GetControl())->GetCheck(), BST_UNCHECKED);
  // A radio button without NAME is a group of its own.
  EXPECT_EQ(static_cast<CButton*>(radios[2]->GetControl())->GetCheck(), BST_CHECKED);
  // The nameless radio is absent even though it is checked. s sends its only option's text as a
  // drop-down with no SELECTED.
  EXPECT_EQ(Submit(nullptr, 0), "t=x&s=o&r=b");
  EXPECT_EQ(Submit(nullptr, 1), "r=c");
}

// Keys ------------------------------------------------------------------------------------

TEST_F(FormTest, TabShiftTabAndEnterGoToTheView) {
  CInputElement* pText = Input(INPUT_TEXT, "q");
  CInputElement* pButton = Check(INPUT_CHECKBOX, "c", "", false);
  CTextAreaElement* pArea = TextArea("t", "");
  CSelectElement* pDrop = Select("d", 1, false, {"A", "B"});
  CSelectElement* pList = Select("l", 3, false, {"A", "B"});
  CSelectElement* pSimple = Select("s", 0, false, {"A", "B"});
  ASSERT_EQ(Layout(), m_list.GetSize());
  m_wnd.ShowWindow(SW_SHOW);

  for (CHtmlElement* pField : std::vector<CHtmlElement*>{pText, pButton, pArea, pDrop, pList, pSimple}) {
    const HWND hWnd = pField->GetControl()->m_hWnd;
    // The simple combo box's keys go to its edit field first.
    CWnd* pChild = pField->GetControl()->GetWindow(GW_CHILD);
    const HWND hTarget = pField == pSimple && pChild ? pChild->m_hWnd : hWnd;
    if (pField == pSimple) {
      ASSERT_NE(pChild, nullptr);
    }
    m_wnd.m_sent.clear();
    AfxSimulateKey(hTarget, VK_TAB, 0, "");
    AfxSimulateKey(hTarget, VK_TAB, MK_SHIFT, "");
    ASSERT_EQ(m_wnd.m_sent.size(), 2u) << pField->m_nKind;
    EXPECT_EQ(m_wnd.m_sent[0].message, UINT(WM_WEB_FORM_TAB));
    EXPECT_EQ(m_wnd.m_sent[0].wParam, 0u);
    // The message carries the field's own window handle, the combo box itself even when its edit
    // child got the key. wParam is 0 for Tab and 1 for Shift+Tab.
    EXPECT_EQ(m_wnd.m_sent[0].lParam, reinterpret_cast<LPARAM>(hWnd));
    EXPECT_EQ(m_wnd.m_sent[1].message, UINT(WM_WEB_FORM_TAB));
    EXPECT_EQ(m_wnd.m_sent[1].wParam, 1u);
  }

  // Enter submits from a single-line text field only; a TEXTAREA takes it.
  m_wnd.m_sent.clear();
  AfxSimulateKey(pText->GetControl()->m_hWnd, VK_RETURN, 0, "\r");
  ASSERT_EQ(m_wnd.m_sent.size(), 1u);
  EXPECT_EQ(m_wnd.m_sent[0].message, UINT(WM_WEB_FORM_SUBMIT));
  EXPECT_EQ(m_wnd.m_sent[0].wParam, 0u);
  EXPECT_EQ(m_wnd.m_sent[0].lParam, reinterpret_cast<LPARAM>(pText->GetControl()->m_hWnd));
  m_wnd.m_sent.clear();
  AfxSimulateKey(pArea->GetControl()->m_hWnd, 'A', 0, "a");
  AfxSimulateKey(pArea->GetControl()->m_hWnd, VK_RETURN, 0, "\r");
  AfxSimulateKey(pArea->GetControl()->m_hWnd, 'B', 0, "b");
  EXPECT_TRUE(m_wnd.m_sent.empty());
  // The area holds a, CRLF, b. The unchecked box and the list box with nothing chosen are absent,
  // while both combo boxes send their first option.
  EXPECT_EQ(Submit(), "q=&t=a%0d%0ab&d=A&s=A");
}

TEST_F(FormTest, DropDownListOpensOnTheDownArrow) {
  CSelectElement* pDrop = Select("d", 1, false, {"A", "*B", "C"});
  ASSERT_EQ(Layout(), m_list.GetSize());
  m_wnd.ShowWindow(SW_SHOW);
  auto* pCombo = static_cast<CComboBox*>(pDrop->GetControl());
  AfxSimulateKey(pCombo->m_hWnd, VK_F4, 0, "");
  // With the extended interface, F4 leaves the list closed and the down arrow opens it, keeping
  // the SELECTED B current.
  EXPECT_FALSE(pCombo->GetDroppedState());
  AfxSimulateKey(pCombo->m_hWnd, VK_DOWN, 0, "");
  EXPECT_TRUE(pCombo->GetDroppedState());
  EXPECT_EQ(pCombo->GetCurSel(), 1);
  pCombo->ShowDropDown(FALSE);
}

// A parsed page: the builder's fields, laid out, each form submitted on its
// own.
TEST_F(FormTest, ParsedFormsSubmitTheirOwnFields) {
  Parse(
      "<FORM ACTION=/find><INPUT NAME=q VALUE=\"a&amp;b\"> <INPUT TYPE=submit NAME=go>"
      " <INPUT TYPE=checkbox NAME=c CHECKED> <INPUT TYPE=hidden VALUE=h>"
      " <SELECT NAME=s><OPTION>  One <OPTION SELECTED VALUE=2>Two</SELECT>"
      "<TEXTAREA NAME=t>line1\nline2</TEXTAREA> <INPUT TYPE=radio NAME=r VALUE=x CHECKED></FORM>"
      "<FORM><INPUT TYPE=radio NAME=r VALUE=y><SELECT NAME=m MULTIPLE><OPTION>A<OPTION>B</SELECT></FORM>"
      "<ISINDEX PROMPT=\"Find: \">");
  ASSERT_EQ(Layout(), m_list.GetSize());
  auto* pGo = Find<CInputElement>("go");
  ASSERT_NE(pGo, nullptr);
  // &amp; arrives as & and goes out as %26. VALUE=2 is sent instead of the option's text, the
  // newline in the TEXTAREA goes out as CRLF, and the nameless hidden field sends =h.
  EXPECT_EQ(Submit(pGo, 0), "q=a%26b&go=Submit&c=c&=h&s=2&t=line1%0d%0aline2&r=x");
  // The second form sends nothing: its radio is unchecked and its MULTIPLE list has no choice.
  EXPECT_EQ(Submit(nullptr, 1), "");

  // Each form has its own group of radio buttons: choosing y leaves x.
  const std::vector<CInputElement*> radios = Radios();
  ASSERT_EQ(radios.size(), 2u);
  Click(radios[1]->GetControl());
  static_cast<CListBox*>(Find<CSelectElement>("m")->GetControl())->SetSel(1, TRUE);
  // Choosing y leaves x checked, because each form's radios form a separate group.
  EXPECT_EQ(Submit(pGo, 0), "q=a%26b&go=Submit&c=c&=h&s=2&t=line1%0d%0aline2&r=x");
  EXPECT_EQ(Submit(nullptr, 1), "r=y&m=B");

  // The search form of ISINDEX sends the text alone.
  auto* pIndex = Find<CInputElement>(ISINDEX_FIELD_NAME);
  ASSERT_NE(pIndex, nullptr);
  Type(pIndex->GetControl(), "two words");
  // Index 2 reaches a third FORM element, the one ISINDEX makes, and its field sends only the
  // text.
  EXPECT_EQ(Submit(nullptr, 2), "two+words");
}

// One submission, one character set: the page's. What the user types comes
// back from the windows as UTF-8 and goes out in Windows-1252 on a page
// whose bytes are not UTF-8 (a character it cannot hold as "&#N;"); the
// page's own bytes go out as written, and on a UTF-8 page a character
// reference's Windows-1252 byte goes out in UTF-8.
TEST_F(FormTest, ASubmissionIsInThePagesCharacterSet) {
  struct Case {
    const char* page;
    const char* typed;  // into the field q and the TEXTAREA t
    const char* expected;
  };
  // In the first case the page is not UTF-8. Typed ü goes as %fc and the euro sign as Windows-1252
  // %80, while the last three-byte character has no Windows-1252 byte and goes as &#26085;
  // encoded; v keeps the page's own bytes. In the second, &eacute; becomes UTF-8 %c3%a9 beside the
  // page's %c3%bc.
  const Case cases[] = {
      {"<P>M\xfcller<FORM><INPUT NAME=q><INPUT NAME=v VALUE=\"Gr\xfc\xdf\"><TEXTAREA "
       "NAME=t></TEXTAREA></FORM>",
       "Z\xc3\xbcrich \xe2\x82\xac \xe6\x97\xa5",
       "q=Z%fcrich+%80+%26%2326085%3b&v=Gr%fc%df&t=Z%fcrich+%80+%26%2326085%3b"},
      {"<P>M\xc3\xbcller<FORM><INPUT NAME=q><INPUT NAME=v VALUE=\"caf&eacute; M\xc3\xbc\"><TEXTAREA NAME=t>"
       "</TEXTAREA></FORM>",
       "Z\xc3\xbcrich \xe6\x97\xa5", "q=Z%c3%bcrich+%e6%97%a5&v=caf%c3%a9+M%c3%bc&t=Z%c3%bcrich+%e6%97%a5"},
      // A page of ASCII alone is read as the program's 8-bit text.
      {"<P>Plain<FORM><INPUT NAME=q><INPUT NAME=v VALUE=\"caf&eacute;\"><TEXTAREA NAME=t></TEXTAREA></FORM>",
       "caf\xc3\xa9", "q=caf%e9&v=caf%e9&t=caf%e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Parse appends to the list, so the previous page's elements are freed first.
    for (int i = 0; i < m_list.GetSize(); ++i) delete m_list.GetAt(i);
    m_list.RemoveAll();
    Parse(c.page);
    ASSERT_EQ(Layout(), m_list.GetSize());
    Type(Find<CInputElement>("q")->GetControl(), c.typed);
    Type(Find<CTextAreaElement>("t")->GetControl(), c.typed);
    EXPECT_EQ(Submit(nullptr, 0), c.expected);
  }
}

// Text helpers -----------------------------------------------------------------------------

TEST(FormTextHelpers, TrimAndCount) {
  // A null pointer is not blank, but an empty string is.
  EXPECT_FALSE(IsBlankText(nullptr));
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText(" \t\r\n"));
  EXPECT_FALSE(IsBlankText(" x "));
  struct Case {
    const char* in;
    const char* leading;
    const char* trailing;
  };
  // A string of blanks only is left unchanged by both trims.
  for (const Case& c : {Case{"  a b  ", "a b  ", "  a b"}, Case{"   ", "   ", "   "}, Case{"", "", ""},
                        Case{"\r\nx", "x", "\r\nx"}}) {
    char buffer[32];
    std::strcpy(buffer, c.in);
    TrimLeadingBlanks(buffer);
    EXPECT_STREQ(buffer, c.leading) << '"' << c.in << '"';
    std::strcpy(buffer, c.in);
    TrimTrailingBlanks(buffer);
    EXPECT_STREQ(buffer, c.trailing) << '"' << c.in << '"';
  }
  char path[] = "a/b\\c/d";
  SlashesToBackslashes(path);
  EXPECT_STREQ(path, "a\\b\\c\\d");
  BackslashesToSlashes(path);
  EXPECT_STREQ(path, "a/b/c/d");
  // Every '/' counts, leading and trailing ones included.
  EXPECT_EQ(CountPathSlashes("/x/y/"), 3);
  EXPECT_EQ(CountPathSlashes(""), 0);
}

// A picture of a form page, for a person to look at: set
// WENDARO_SCREENSHOT_DIR to keep it.
TEST_F(FormTest, Screenshot) {
  const char* pszDir = std::getenv("WENDARO_SCREENSHOT_DIR");
  // The picture is written only when the variable names a directory, so ordinary runs skip this
  // test.
  if (!pszDir) GTEST_SKIP() << "WENDARO_SCREENSHOT_DIR is not set";
  Parse(
      "<H3>Order</H3><FORM ACTION=/order METHOD=POST>"
      "Name: <INPUT NAME=name VALUE=\"Jane Doe\" SIZE=24><BR>"
      "Password: <INPUT TYPE=password NAME=pw VALUE=secret><BR>"
      "<INPUT TYPE=checkbox NAME=news CHECKED> Send me news "
      "<INPUT TYPE=radio NAME=size VALUE=s> Small <INPUT TYPE=radio NAME=size VALUE=l CHECKED> Large<BR>"
      "Colour: <SELECT NAME=colour><OPTION>Red<OPTION SELECTED>Green<OPTION>Blue</SELECT> "
      "Toppings: <SELECT NAME=top SIZE=3 MULTIPLE><OPTION SELECTED>Cheese<OPTION>Olives"
      "<OPTION SELECTED>Peppers<OPTION>Onions</SELECT><BR>"
      "<TEXTAREA NAME=note ROWS=3 COLS=30>Leave at the door,\nplease.</TEXTAREA><BR>"
      "<INPUT TYPE=submit NAME=go VALUE=Order> <INPUT TYPE=reset></FORM>"
      "<ISINDEX>");
  ASSERT_EQ(Layout(), m_list.GetSize());
  m_wnd.ShowWindow(SW_SHOW);
  EXPECT_TRUE(AfxSaveWindowImage(m_wnd.m_hWnd, (std::string(pszDir) + "/form.png").c_str()));
}
