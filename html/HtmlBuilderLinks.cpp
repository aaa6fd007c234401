// The builder's handlers of the tags that refer to other resources or collect
// input: anchors, inline images, client-side image maps, forms and their
// fields, and the search form that ISINDEX stands for.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "html/BlockElements.h"
#include "html/BuilderValues.h"
#include "html/EngineView.h"
#include "html/FormElements.h"
#include "html/HtmlBuilder.h"
#include "html/HtmlLexer.h"
#include "html/ImageMap.h"
#include "html/ImgElement.h"
#include "html/PageCharset.h"
#include "html/TextElement.h"
#include "html/WebImage.h"
#include "net/Url.h"

namespace {

// Sizes written in a page are kept within these, so the sums layout makes
// of them cannot overflow: image pixels, and a field's characters or lines.
constexpr int kMaxPixels = 100000;
constexpr int kMaxWrittenSize = 10000;
// Built-in images (file, directory, broken, ...) are named by keys that
// generated pages use as IMG sources.
constexpr char kBuiltinImagePrefix[] = "$$$_WEB_";
// The prompt of the search form made for ISINDEX without PROMPT.
constexpr char kIsIndexPrompt[] = "This is a searchable index. Enter search keywords: ";

// Form fields draw with their own fonts: buttons with face 8, the other
// fields with face 4.
constexpr BYTE kButtonFace = 8, kButtonPoints = 8;
constexpr BYTE kFieldFace = 4, kFieldPoints = 10;

// Delegates to ParseNumber with a default range of 0 to kMaxWrittenSize; callers pass their own
// ranges: kMaxPixels for image sizes, 1 << 20 for MAXLENGTH, 0xFFFF for the Gopher type.
int Number(const char* psz, int nMin = 0, int nMax = kMaxWrittenSize) { return ParseNumber(psz, nMin, nMax); }

// IMG ALIGN.
WORD ImageAlignment(const char* psz) {
  // Searched in order, case-insensitively; "middle" and "center" map to the same value.
  static constexpr struct {
    const char* word;
    WORD value;
  } kWords[] = {{"top", 4},  {"middle", 64},   {"center", 64},      {"right", 2},
                {"left", 1}, {"texttop", 256}, {"absmiddle", 1024}, {"absbottom", 512}};
  for (const auto& w : kWords)
    if (EqualsNoCase(psz, w.word)) return w.value;
  // Any other word, and so any unknown alignment, gives 8, the same value OnInput uses when ALIGN
  // is absent.
  return 8;
}

// ALIGN of an image input and of a TEXTAREA.
WORD FieldAlignment(const char* psz) {
  if (EqualsNoCase(psz, "top")) return 4;
  if (EqualsNoCase(psz, "bottom")) return 8;
  if (EqualsNoCase(psz, "left")) return 1;
  if (EqualsNoCase(psz, "right")) return 2;
  // Unknown words give 64 here, not the 8 that ImageAlignment gives, so a misspelt ALIGN aligns a
  // field differently from an image.
  return 64;
}

// "image", "text" and any unknown TYPE all become INPUT_TEXT; OnInput tests for "image" itself
// before using this.
WORD InputTypeOf(const char* psz) {
  static constexpr struct {
    const char* word;
    WORD value;
  } kTypes[] = {{"submit", INPUT_SUBMIT}, {"reset", INPUT_RESET},   {"checkbox", INPUT_CHECKBOX},
                {"radio", INPUT_RADIO},   {"hidden", INPUT_HIDDEN}, {"password", INPUT_PASSWORD}};
  for (const auto& t : kTypes)
    if (EqualsNoCase(psz, t.word)) return t.value;
  return INPUT_TEXT;
}

// The cast matters: std::isalnum is undefined for negative values other than EOF, and UTF-8 bytes
// above 0x7F are negative where char is signed.
bool IsNameChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }

// The page's text is UTF-8 (PageCharset.h), and so is a character a
// reference stands for.
void AppendCharacter(CString& target, int nCodePoint) {
  // Builds the UTF-8 bytes in a std::string and appends them through c_str().
  std::string utf8;
  AppendUtf8(utf8, nCodePoint);
  target += utf8.c_str();
}

}  // namespace

// Shared helpers ---------------------------------------------------------------

void CHtmlBuilder::DecodeAttributeText(const char* pszText, CString& target) {
  // Emptied first, so a reused target holds only this result; a null text leaves it empty.
  target.Empty();
  if (!pszText) return;
  const char* p = pszText;
  while (*p) {
    if (*p != '&') {
      target += *p++;
      continue;
    }
    if (p[1] == '#') {
      int nDigits = 0;
      while (nDigits < 8 && p[2 + nDigits] >= '0' && p[2 + nDigits] <= '9') ++nDigits;
      if (nDigits >= 2 && nDigits <= 7) {
        int value = 0;
        for (int i = 0; i < nDigits; ++i) value = value * 10 + (p[2 + i] - '0');
        // A NUL would cut the value short wherever it is read as a C string.
        const int ch = CHtmlLexer::MapCodePoint(value);
        if (ch) AppendCharacter(target, ch);
        // Example: "&#65;x" gives nDigits 2 and value 65; p moves past "&#65", then past the ";",
        // and "x" is read next. A one-digit "&#5;" fails the test and is copied as written.
        p += 2 + nDigits;
        if (*p == ';') ++p;
        continue;
      }
    } else {
      int nName = 0;
      while (nName < 32 && IsNameChar(p[1 + nName])) ++nName;
      // The character after the name decides: "&amp;" and "&amp" at the end are taken, while
      // "&amp," is not, and neither is "&a;" (one letter).
      const char end = p[1 + nName];
      if (nName >= 2 && nName <= 31 &&
          (end == ';' || end == 0 || std::isspace(static_cast<unsigned char>(end)))) {
        const int ch = CHtmlLexer::LookupEntity(p + 1, nName);
        // A negative result (an unknown name) falls through to the plain copy below.
        if (ch >= 0) {
          AppendCharacter(target, ch);
          p += 1 + nName;
          // Only a ";" is consumed; a white-space end stays in the text.
          if (*p == ';') ++p;
          continue;
        }
      }
    }
    // Only the "&" is copied here; the characters after it go through the loop again one by one,
    // so a reference that was refused comes out unchanged.
    target += *p++;
  }
}

void CHtmlBuilder::AddLinkElement(CHtmlElement* pElement) {
  // Without a view the element is not recorded anywhere.
  if (m_pView) m_pView->AddLinkElement(pElement);
}

CAnchorRecord* CHtmlBuilder::NewAnchor() {
  // The list's unique_ptr owns the record, so the returned pointer stays valid while its entry
  // remains.
  m_pAnchors->push_back(std::make_unique<CAnchorRecord>());
  return m_pAnchors->back().get();
}

void CHtmlBuilder::DeleteAnchor(CAnchorRecord* pAnchor) {
  // Searched from the end, where a record just made is; std::next(it).base() is the forward
  // iterator to the same entry. An unknown pointer deletes nothing.
  for (auto it = m_pAnchors->rbegin(); it != m_pAnchors->rend(); ++it) {
    if (it->get() != pAnchor) continue;
    m_pAnchors->erase(std::next(it).base());
    return;
  }
}

BOOL CHtmlBuilder::ResolveUrl(const char* pszText, BOOL bWithAnchor, CString& strUrl) {
  // strUrl is written only on success, so after a failure an anchor's m_strUrl stays empty, and
  // OnImage then makes no link image.
  const CString text = TrimUrl(pszText);
  if (text.IsEmpty() || !m_pView) return FALSE;
  CUrl url;
  if (!ParseUrl(text, &url) || !m_pView->CompleteUrl(url)) return FALSE;
  if (bWithAnchor)
    url.GetTextWithAnchor(strUrl);
  else
    url.GetText(strUrl);
  return TRUE;
}

// Anchors ----------------------------------------------------------------------

void CHtmlBuilder::OnAnchor() {
  // An unclosed named anchor keeps at least one element, a blank, so the
  // jump to its name has a place to go.
  if (m_pCurrentAnchor && !m_pCurrentAnchor->m_strName.IsEmpty()) FlushBlank(' ');
  // The new record becomes the current anchor; the previous one is not closed here and stays in
  // the list.
  CAnchorRecord* pAnchor = NewAnchor();
  m_pCurrentAnchor = pAnchor;
  // HREF keeps its "#anchor" part; only a URL that resolves is checked against the visited list.
  if (const char* psz = FindAttribute(ATTR_HREF)) {
    if (ResolveUrl(psz, TRUE, pAnchor->m_strUrl) && m_pView && m_pView->IsVisitedUrl(pAnchor->m_strUrl))
      pAnchor->m_bVisited = 1;
  }
  if (const char* psz = FindAttribute(ATTR_NAME)) pAnchor->m_strName = psz;
  if (const char* psz = FindAttribute(ATTR_GOPHER_TYPE))
    pAnchor->m_wGopherType = static_cast<WORD>(Number(psz, 0, 0xFFFF));
  m_attributes.clear();
}

void CHtmlBuilder::OnAnchorEnd() {
  if (!m_pCurrentAnchor) return;
  CAnchorRecord* pAnchor = m_pCurrentAnchor;
  // Runs while the anchor is still current, so whatever PopStyle makes is made under it before the
  // count below is read.
  PopStyle(TAG_A_END);
  // The count, not the link element recorded last, tells whether an element
  // points at the anchor: an image input inside the link records its own.
  if (pAnchor->m_nElementCount == 0) {
    // An unnamed anchor that no element points at is removed; a named one gets a blank made under
    // it so its name has a target.
    if (pAnchor->m_strName.IsEmpty()) {
      m_pCurrentAnchor = nullptr;
      DeleteAnchor(pAnchor);
    } else {
      FlushBlank(' ');
    }
  }
  m_pCurrentAnchor = nullptr;
}

// Images -----------------------------------------------------------------------

void CHtmlBuilder::SetImageSource(CImgElement* pImage, const CString& strSource) {
  // An empty source leaves the image without one.
  if (strSource.IsEmpty()) return;
  // sizeof - 1 leaves the terminating NUL out of the prefix compared; built-in keys are kept as
  // written, without URL resolution.
  if (std::strncmp(strSource, kBuiltinImagePrefix, sizeof kBuiltinImagePrefix - 1) == 0) {
    pImage->m_strSource = strSource;
    int cx = 0, cy = 0;
    CWebImage* pBuiltin = m_pView ? m_pView->FindImage(strSource) : nullptr;
    if (pBuiltin && pBuiltin->GetSize(&cx, &cy)) {
      pImage->m_nWidth = cx;
      pImage->m_nHeight = cy;
    }
    return;
  }
  // Other sources are resolved without their "#anchor"; on failure m_strSource stays empty.
  ResolveUrl(strSource, FALSE, pImage->m_strSource);
}

void CHtmlBuilder::ApplyImageAttributes(CImgElement* pImage) {
  if (const char* psz = FindAttribute(ATTR_ALIGN)) pImage->m_nAlignment = ImageAlignment(psz);
  if (const char* psz = FindAttribute(ATTR_ALT)) pImage->m_strAlt = psz;
  // BORDER given as a flag means 1, and a value overrides the 1 OnImage gives link images, so
  // BORDER=0 removes the frame.
  if (HasAttribute(ATTR_BORDER)) {
    const char* psz = FindAttribute(ATTR_BORDER);
    pImage->m_nBorder = psz ? Number(psz, 0, kMaxPixels) : 1;
  }
  if (const char* psz = FindAttribute(ATTR_HEIGHT)) pImage->m_nHeight = Number(psz, 0, kMaxPixels);
  if (const char* psz = FindAttribute(ATTR_WIDTH)) pImage->m_nWidth = Number(psz, 0, kMaxPixels);
  if (const char* psz = FindAttribute(ATTR_VSPACE)) pImage->m_nVSpace = Number(psz, 0, kMaxPixels);
  const char* pszHSpace = FindAttribute(ATTR_HSPACE);
  if (pszHSpace) pImage->m_nHSpace = Number(pszHSpace, 0, kMaxPixels);
  if (const char* psz = FindAttribute(ATTR_ID)) pImage->m_strId = psz;
  if (HasAttribute(ATTR_ISMAP)) pImage->m_nFlags |= CImgElement::IMG_ISMAP;
  if (const char* psz = FindAttribute(ATTR_USEMAP)) {
    pImage->m_strMapName = psz;
    pImage->m_nFlags |= CImgElement::IMG_USEMAP;
  }
  // Runs after WIDTH and HEIGHT, so a built-in image's own size replaces them whenever the view
  // reports one.
  SetImageSource(pImage, TrimUrl(FindAttribute(ATTR_SRC)));
  // A left- or right-aligned image (1 and 2 from ImageAlignment) without HSPACE gets a space of 1;
  // an explicit HSPACE=0 keeps 0.
  if (!pszHSpace && (pImage->m_nAlignment == 1 || pImage->m_nAlignment == 2)) pImage->m_nHSpace = 1;
}

void CHtmlBuilder::OnImage() {
  // An image becomes a link only inside an anchor whose HREF resolved.
  CAnchorRecord* pAnchor =
      m_pCurrentAnchor && !m_pCurrentAnchor->m_strUrl.IsEmpty() ? m_pCurrentAnchor : nullptr;
  CImgElement* pImage;
  if (pAnchor) {
    pImage = new CImgLinkElement(pAnchor);
    // An image inside a link is framed in the link colour unless BORDER
    // says otherwise.
    pImage->m_nBorder = 1;
  } else {
    pImage = new CImgElement;
  }
  // The image is still a raw pointer here; until AddElement takes it, a throw from the attribute
  // code must free it.
  try {
    ApplyImageAttributes(pImage);
  } catch (...) {
    delete pImage;
    throw;
  }
  m_attributes.clear();
  NewHeader(pImage);
  AddElement(pImage);
  if (pAnchor) {
    // Counting the image on the anchor keeps OnAnchorEnd from deleting the record.
    ++pAnchor->m_nElementCount;
    AddLinkElement(pImage);
  } else if ((pImage->m_nFlags & CImgElement::IMG_USEMAP) && !m_pCurrentAnchor) {
    AddLinkElement(pImage);
  }
}

// Image maps -------------------------------------------------------------------

void CHtmlBuilder::OnMap() {
  // Without NAME the name stays as it was (empty after a MAP end tag), and the following AREAs are
  // then dropped.
  if (const char* psz = FindAttribute(ATTR_NAME)) m_strMapName = psz;
  m_attributes.clear();
}

void CHtmlBuilder::OnMapEnd() { m_strMapName.Empty(); }

void CHtmlBuilder::OnArea() {
  // AREA outside a named MAP, or without any attribute, makes nothing.
  if (m_strMapName.IsEmpty() || m_attributes.empty()) {
    m_attributes.clear();
    return;
  }
  auto pArea = std::make_unique<CAreaRecord>();
  pArea->m_nShape = CAreaRecord::ParseShape(FindAttribute(ATTR_SHAPE));
  CAreaRecord::ParseCoords(FindAttribute(ATTR_COORDS), pArea->m_coords);
  // HREF is stored as decoded text; unlike IMG and A it is not resolved here.
  if (const char* psz = FindAttribute(ATTR_HREF)) pArea->m_strUrl = psz;
  if (const char* psz = FindAttribute(ATTR_ALT)) pArea->m_strAlt = psz;
  m_attributes.clear();
  // Ownership passes to the view; without a view the record is freed when pArea goes out of scope.
  if (m_pView) m_pView->AddArea(m_strMapName, std::move(pArea));
}

// Forms ------------------------------------------------------------------------

void CHtmlBuilder::FieldHeader(CHtmlElement* pField, BYTE nFace, BYTE nPoints) const {
  // Fields take fixed faces and sizes instead of the font stack's top, so FONT or heading tags
  // around a field do not change its font.
  pField->m_dwFontKey = MakeFontKey(nFace, nPoints, 0);
  pField->m_format = m_blockStack.Top();
}

void CHtmlBuilder::AddFormElement(const char* pszAction, const char* pszMethod, const char* pszEncoding) {
  auto* pForm = new CFormElement;
  if (pszAction) pForm->m_strAction = pszAction;
  if (pszMethod) pForm->m_strMethod = pszMethod;
  if (pszEncoding) pForm->m_strEncoding = pszEncoding;
  NewHeader(pForm);
  AddElement(pForm);
  // Set after AddElement, so later radio groups are keyed by this form.
  m_pLastForm = pForm;
  if (m_pView) m_pView->AddFormField(pForm);
}

void CHtmlBuilder::JoinRadioGroup(CInputElement* pRadio) {
  if (pRadio->fieldName.IsEmpty()) return;
  // Keyed by form and NAME: the same NAME in two forms makes two groups, and radios before any
  // FORM share the null form's groups. The map's entry starts null and the group is made for the
  // first radio.
  auto& pGroup = m_radioGroups[{m_pLastForm, pRadio->fieldName.str()}];
  if (!pGroup) pGroup = std::make_shared<CRadioGroup>();
  pRadio->JoinRadioGroup(pGroup);
}

void CHtmlBuilder::OnForm() {
  // Copied into CStrings first because FindAttribute points into m_attributes, which the next line
  // clears.
  const CString action = FindAttribute(ATTR_ACTION);
  const CString method = FindAttribute(ATTR_METHOD);
  const CString encoding = FindAttribute(ATTR_ENCTYPE);
  m_attributes.clear();
  AddFormElement(action, method, encoding);
}

void CHtmlBuilder::AddImageInput(const char* pszSource, const char* pszName, WORD nAlign) {
  CAnchorRecord* pAnchor = NewAnchor();
  // The record counts its one element from the start, so it is never taken for an empty anchor.
  pAnchor->m_nElementCount = 1;
  auto* pImage = new CImageInputElement(pAnchor);
  try {
    pImage->m_nFlags |= CImgElement::IMG_INPUT;
    SetImageSource(pImage, pszSource);
    if (pszName) pImage->m_strName = pszName;
    pImage->m_nAlignment = nAlign;
  } catch (...) {
    delete pImage;
    throw;
  }
  NewHeader(pImage);
  AddElement(pImage);
  // An image input is both a form field and a link element.
  if (m_pView) m_pView->AddFormField(pImage);
  AddLinkElement(pImage);
}

void CHtmlBuilder::OnInput() {
  auto pInput = std::make_unique<CInputElement>();
  BOOL bImage = FALSE;
  if (HasAttribute(ATTR_TYPE)) {
    const char* psz = FindAttribute(ATTR_TYPE);
    bImage = EqualsNoCase(psz, "image");
    pInput->inputType = InputTypeOf(psz);
  }
  if (const char* psz = FindAttribute(ATTR_NAME)) pInput->fieldName = psz;
  if (const char* psz = FindAttribute(ATTR_VALUE)) {
    // Both values are set so a reset can restore the VALUE given.
    pInput->currentValue = psz;
    pInput->initialValue = pInput->currentValue;
  }
  if (const char* psz = FindAttribute(ATTR_SIZE)) pInput->fieldSize = Number(psz);
  if (const char* psz = FindAttribute(ATTR_MAXLENGTH)) pInput->maxLength = Number(psz, 0, 1 << 20);
  if (HasAttribute(ATTR_CHECKED)) pInput->initiallyChecked = pInput->checkedNow = 1;
  // SRC and ALIGN are copied out before the attributes are cleared; both are used only for an
  // image input.
  const CString source = TrimUrl(FindAttribute(ATTR_SRC));
  const WORD nAlign = HasAttribute(ATTR_ALIGN) ? FieldAlignment(FindAttribute(ATTR_ALIGN)) : 8;
  m_attributes.clear();
  if (bImage) {
    // An image input without SRC makes no element; pInput, unused, is freed by its unique_ptr.
    if (!source.IsEmpty()) AddImageInput(source, pInput->fieldName, nAlign);
    return;
  }
  const bool bButton = pInput->inputType == INPUT_SUBMIT || pInput->inputType == INPUT_RESET;
  FieldHeader(pInput.get(), bButton ? kButtonFace : kFieldFace, bButton ? kButtonPoints : kFieldPoints);
  pInput->m_pCharset = m_pCharset;
  if (pInput->inputType == INPUT_RADIO) JoinRadioGroup(pInput.get());
  // Released before AddElement, which deletes the element itself on failure, so it is never
  // deleted twice.
  CInputElement* pField = pInput.release();
  AddElement(pField);
  if (m_pView) m_pView->AddFormField(pField);
}

void CHtmlBuilder::OnTextArea() {
  auto* pTextArea = new CTextAreaElement;
  FieldHeader(pTextArea, kFieldFace, kFieldPoints);
  pTextArea->m_pCharset = m_pCharset;
  // Appended at once, then filled in; while m_pCurrentTextArea is set, text up to the end tag goes
  // into its value (FlushFieldText).
  AddElement(pTextArea);
  if (const char* psz = FindAttribute(ATTR_NAME)) pTextArea->fieldName = psz;
  if (const char* psz = FindAttribute(ATTR_ROWS)) pTextArea->rows = Number(psz);
  if (const char* psz = FindAttribute(ATTR_COLS)) pTextArea->cols = Number(psz);
  if (HasAttribute(ATTR_ALIGN)) pTextArea->alignment = FieldAlignment(FindAttribute(ATTR_ALIGN));
  m_attributes.clear();
  m_pCurrentTextArea = pTextArea;
  if (m_pView) m_pView->AddFormField(pTextArea);
}

void CHtmlBuilder::OnTextAreaEnd() {
  // Flushed first so the last text joins the value before the view ends the field.
  FlushText();
  if (m_pView && m_pCurrentTextArea) m_pView->EndFormField(m_pCurrentTextArea);
  m_pCurrentTextArea = nullptr;
}

void CHtmlBuilder::OnSelect() {
  // A SELECT inside a SELECT closes the first, so neither is lost.
  FlushText();
  CloseOpenSelect();
  auto pSelect = std::make_unique<CSelectElement>();
  if (const char* psz = FindAttribute(ATTR_NAME)) pSelect->fieldName = psz;
  if (const char* psz = FindAttribute(ATTR_SIZE)) pSelect->listSize = Number(psz);
  if (const char* psz = FindAttribute(ATTR_HEIGHT)) pSelect->height = Number(psz);
  if (const char* psz = FindAttribute(ATTR_WIDTH)) pSelect->width = Number(psz);
  if (HasAttribute(ATTR_MULTIPLE)) pSelect->multiple = 1;
  m_attributes.clear();
  FieldHeader(pSelect.get(), kFieldFace, kFieldPoints);
  pSelect->m_pCharset = m_pCharset;
  // The builder owns the SELECT until its end tag, while OPTIONs and their text are collected into
  // it.
  m_pCurrentSelect = std::move(pSelect);
  if (m_pView) m_pView->AddFormField(m_pCurrentSelect.get());
}

void CHtmlBuilder::CloseOpenSelect(BOOL bTellView) {
  if (!m_pCurrentSelect) return;
  CSelectElement* pSelect = m_pCurrentSelect.get();
  // The pointer is saved before release so the view can be told about the element now owned by the
  // list.
  AddElement(m_pCurrentSelect.release());
  if (m_pView && bTellView) m_pView->EndFormField(pSelect);
}

void CHtmlBuilder::OnSelectEnd() {
  FlushText();
  CloseOpenSelect();
}

void CHtmlBuilder::OnOption() {
  // An OPTION outside SELECT is ignored, its attributes dropped.
  if (!m_pCurrentSelect) {
    m_attributes.clear();
    return;
  }
  auto pOption = std::make_unique<CSelectOption>();
  if (HasAttribute(ATTR_SELECTED)) pOption->selected = pOption->current = 1;
  if (const char* psz = FindAttribute(ATTR_VALUE)) {
    pOption->value = psz;
    // hasValue tells VALUE="" apart from no VALUE.
    pOption->hasValue = 1;
  }
  m_attributes.clear();
  // Added before release: if Add throws, the unique_ptr still frees the option.
  m_pCurrentSelect->options.Add(pOption.get());
  pOption.release();
}

void CHtmlBuilder::FlushFieldText(const char* pText, int nLength) {
  const CString text(pText, nLength);
  // A SELECT takes precedence over a TEXTAREA; text before the first OPTION is dropped.
  if (m_pCurrentSelect) {
    const int n = m_pCurrentSelect->GetOptionCount();
    if (n > 0) m_pCurrentSelect->GetOption(n - 1)->textPieces.Add(text);
    return;
  }
  if (!m_pCurrentTextArea) return;
  m_pCurrentTextArea->initialText += text;
  m_pCurrentTextArea->currentValue += text;
  // A control already created is updated at once so it shows the text collected.
  if (CWnd* pWindow = m_pCurrentTextArea->GetControl())
    if (pWindow->GetSafeHwnd()) pWindow->SetWindowText(m_pCurrentTextArea->currentValue);
}

// ISINDEX ----------------------------------------------------------------------

void CHtmlBuilder::OnIsIndex() {
  // The first HREF and PROMPT given win.
  CString href, prompt = kIsIndexPrompt;
  bool bHref = false, bPrompt = false;
  for (const CPendingAttribute& a : m_attributes) {
    // Flags are skipped; later duplicates are ignored through bHref and bPrompt.
    if (!a.value.pText) continue;
    if (a.nCode == ATTR_HREF && !bHref) {
      href = a.value.pText.get();
      bHref = true;
    } else if (a.nCode == ATTR_PROMPT && !bPrompt) {
      prompt = a.value.pText.get();
      bPrompt = true;
    }
  }
  m_attributes.clear();
  // Builds a rule, the prompt as its own text run, a GET form with one text field of size 32, the
  // end of the form's block and another rule.
  OnHorizontalRule();
  FlushText();
  // The prompt goes through the text buffer like page text and is flushed as its own run before
  // the form.
  for (int i = 0; i < prompt.GetLength(); ++i) AppendToBuffer(prompt[i]);
  FlushText();
  // Without HREF the form submits to the page's own URL.
  if (!bHref && m_pView) m_pView->GetPageUrl(href);
  AddFormElement(href, "GET", nullptr);
  auto* pField = new CInputElement;
  pField->inputType = INPUT_TEXT;
  pField->fieldSize = 32;
  pField->fieldName = ISINDEX_FIELD_NAME;
  FieldHeader(pField, kFieldFace, kFieldPoints);
  pField->m_pCharset = m_pCharset;
  AddElement(pField);
  if (m_pView) m_pView->AddFormField(pField);
  EndBlock(TAG_FORM_END);
  OnHorizontalRule();
}
