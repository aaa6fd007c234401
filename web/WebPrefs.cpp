/*
 * Implements the pages of the browser's preference sheet, plus the owner-drawn sample buttons and
 * small dialogs those pages use. CWebPropertySheet's constructor copies the global web settings
 * into each page's public fields. Most pages then move those fields to and from their controls
 * through DoDataExchange. The helper-applications page is the exception: it edits
 * g_WebSettings.m_helpers directly, when the user switches types and on Apply. The font and colour
 * pages keep their owner-drawn samples in step with the chosen faces, size and colours. Clearing
 * history, purging the caches, and adding or removing helper types change shared state at once.
 */
#include "web/WebPrefs.h"

#include <algorithm>
#include <cstring>

#include "controls/ColorSwatch.h"
#include "net/MimeTypes.h"
#include "platform/core/Home.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/store/WebHelperTable.h"

namespace {

// The font height of a point size on the screen, and back.
int HeightOfPoints(int nPoints) { return -MulDiv(nPoints, g_WebSettings.GetScreenMetrics().logPixelsY, 72); }

// Casts the IDC_PREF_MIME_TYPE dialog item to a combo box without checking its class; callers test
// only for null, which GetDlgItem returns when the control is absent.
CComboBox* TypeBox(CWnd* pPage) { return static_cast<CComboBox*>(pPage->GetDlgItem(IDC_PREF_MIME_TYPE)); }

}  // namespace

// Buttons ---------------------------------------------------------------------------

void CColorButton::SetColor(COLORREF color) {
  // The colour is stored even before the button has a window, so it can be set before or after
  // subclassing.
  m_color = color;
  // Repaints only once a window is attached; before SubclassDlgItem m_hWnd is null and the first
  // paint picks the colour up.
  if (m_hWnd) Invalidate();
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // The whole item rectangle is filled through DrawColorSwatch; focus and pressed states are not
  // drawn.
  DrawColorSwatch(CDC::FromHandle(lpDIS->hDC), lpDIS->rcItem, m_color);
}

void CFontSampleButton::SetFont(const char* pszFace, int nPoints) {
  m_strFace = pszFace;
  m_nPoints = nPoints;
  // Same pattern as the colour button: store first, repaint only when a window exists.
  if (m_hWnd) Invalidate();
}

void CFontSampleButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  if (!pDC) return;
  const CRect rect(lpDIS->rcItem);
  CFont font;
  // The font is built on every paint from the stored face and size. A negative height asks for
  // character height: 10 points at 96 dpi is -MulDiv(10, 96, 72) = -13. If creation fails the
  // button is left blank.
  if (!font.CreateFont(HeightOfPoints(m_nPoints), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, m_strFace))
    return;
  // The old font is selected back before returning so the temporary CFont is not destroyed while
  // still selected in the owner-draw DC.
  CFont* pOld = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  const CSize size = pDC->GetTextExtent(m_strFace);
  // Centres the face name, but max pins it to the left or top edge when the text is larger than
  // the button. Example: a 100-pixel-wide button at left 0 with 60-pixel text gives x = 20;
  // 140-pixel text would give -20 and is clamped to 0.
  const int x = std::max(rect.left, rect.left + (rect.Width() - size.cx) / 2);
  const int y = std::max(rect.top, rect.top + (rect.Height() - size.cy) / 2);
  pDC->TextOut(x, y, m_strFace);
  pDC->SelectObject(pOld);
}

// Appearance --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWebAppearancePropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_PREF_EXPIRE_NOW, OnExpireNow)
END_MESSAGE_MAP()

CWebAppearancePropertyPage::CWebAppearancePropertyPage() : CPropertyPage(IDD_WEB_APPEARANCE_PAGE) {}

void CWebAppearancePropertyPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_PREF_INLINE_IMAGES, m_bInlineImages);
  DDX_Check(pDX, IDC_PREF_UNDERLINED_LINKS, m_bUnderlinedLinks);
  // DDX_Radio numbers the group from IDC_PREF_NEVER_EXPIRE: index 0 never expires, index 1 expires
  // after the number of days.
  DDX_Radio(pDX, IDC_PREF_NEVER_EXPIRE, m_nHistoryExpiryType);
  DDX_Text(pDX, IDC_PREF_EXPIRY_DAYS, m_nHistoryExpiryDays);
  // On save, a day count outside 0..365 fails validation, and the page stays open.
  DDV_MinMaxInt(pDX, m_nHistoryExpiryDays, 0, 365);
  DDX_Check(pDX, IDC_PREF_LOCATION_STATUS, m_bLocationStatus);
}

// Acts at once rather than on OK: the global history stays cleared even if the sheet is cancelled.
void CWebAppearancePropertyPage::OnExpireNow() {
  g_WebSettings.m_history.Clear();
  // No link of the page shown may stay drawn as visited.
  if (m_pView) {
    // The view's page cache is purged before Refresh, so the redraw cannot reuse cached page
    // state.
    m_pView->PurgePageCache();
    m_pView->Refresh();
  }
}

// Start / Search Pages ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWebStartPropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_PREF_USE_AS_HOME, OnUseAsHome)
ON_BN_CLICKED(IDC_PREF_USE_AS_SEARCH, OnUseAsSearch)
END_MESSAGE_MAP()

CWebStartPropertyPage::CWebStartPropertyPage() : CPropertyPage(IDD_WEB_START_PAGE) {}

void CWebStartPropertyPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PREF_HOME_PAGE, m_strHomePage);
  DDX_Text(pDX, IDC_PREF_SEARCH_PAGE, m_strSearchPage);
  // Index 0 is the home-page button, 1 the blank-page button; the sheet constructor sets 1 when
  // CWebSettings::m_bBlankPage is set.
  DDX_Radio(pDX, IDC_PREF_START_HOME, m_nStart);
}

// Copies the URL text of the view's current page into the given field. With no view, no URL text,
// or an empty URL it only beeps and changes nothing.
void CWebStartPropertyPage::UseCurrentPage(CString& field, int nIdEdit) {
  CString url;
  if (!m_pView || !m_pView->current.GetUrlText(url) || url.IsEmpty()) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  // Pulls the user's pending edits into the members first; otherwise UpdateData(FALSE) below would
  // overwrite them with stale values.
  UpdateData(TRUE);
  // Keeps at most the first 1024 characters of the URL.
  field = url.Left(1024);
  // Either button also switches the start option to the home page (index 0), even when the field
  // filled is the search page.
  m_nStart = 0;
  UpdateData(FALSE);
  (void)nIdEdit;
}

void CWebStartPropertyPage::OnUseAsHome() { UseCurrentPage(m_strHomePage, IDC_PREF_HOME_PAGE); }

void CWebStartPropertyPage::OnUseAsSearch() { UseCurrentPage(m_strSearchPage, IDC_PREF_SEARCH_PAGE); }

// Helper Applications -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWebHelperAppPropertyPage, CPropertyPage)
ON_CBN_SELCHANGE(IDC_PREF_MIME_TYPE, OnTypeChange)
ON_BN_CLICKED(IDC_PREF_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_PREF_ADD_TYPE, OnAddType)
ON_BN_CLICKED(IDC_PREF_REMOVE_TYPE, OnRemoveType)
// The four actions (the Browse button among their ids is taken above).
ON_CONTROL_RANGE(BN_CLICKED, IDC_PREF_VIEW, IDC_PREF_PROMPT, OnActionClicked)
END_MESSAGE_MAP()

CWebHelperAppPropertyPage::CWebHelperAppPropertyPage() : CPropertyPage(IDD_WEB_HELPER_PAGE) {}

// Fills the type combo from the global helper table and attaches each association pointer as item
// data. Then index 0 is selected, and ShowSelectedType fills the fields for it.
BOOL CWebHelperAppPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CComboBox* pBox = TypeBox(this);
  if (!pBox) return TRUE;
  CWebHelperTable& helpers = g_WebSettings.m_helpers;
  POSITION pos = helpers.GetStartPosition();
  while (pos) {
    CString type;
    CWebAssociation* pAssociation = nullptr;
    helpers.GetNextAssoc(pos, type, pAssociation);
    // Types whose name starts with two underscores are kept out of the list, so they cannot be
    // shown, edited or removed on this page.
    if (type.Left(2) == "__") continue;
    const int nIndex = pBox->AddString(type);
    // A negative index from AddString means the string was not added, so no item data is attached.
    if (nIndex >= 0) pBox->SetItemDataPtr(nIndex, pAssociation);
  }
  // With an empty table nothing is selected, and ShowSelectedType clears and disables the fields.
  if (pBox->GetCount() > 0) pBox->SetCurSel(0);
  ShowSelectedType();
  return TRUE;
}

// Returns the position of the checked action button in kButtons (0 view, 1 save, 2 prompt, 3
// invoke), or -1 when none is checked. The position, not the control id, is the stored action
// value, so this table must stay in the same order as the one in ShowSelectedType.
int CWebHelperAppPropertyPage::GetAction() {
  static const int kButtons[] = {IDC_PREF_VIEW, IDC_PREF_SAVE, IDC_PREF_PROMPT, IDC_PREF_INVOKE};
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(kButtons[i])) return i;
  return -1;
}

// The Browse button and the application path edit are enabled together.
void CWebHelperAppPropertyPage::EnableApplication(BOOL bEnable) {
  if (CWnd* p = GetDlgItem(IDC_PREF_BROWSE)) p->EnableWindow(bEnable);
  if (CWnd* p = GetDlgItem(IDC_PREF_APPLICATION)) p->EnableWindow(bEnable);
}

// Whole-list search from index -1 with FindStringExact, which ignores case; returns -1 when there
// is no match or no combo.
int CWebHelperAppPropertyPage::FindType(const char* pszType) {
  CComboBox* pBox = TypeBox(this);
  return pBox ? pBox->FindStringExact(-1, pszType) : -1;
}

// Writes the edited fields into the table entry for m_strShownType. It is skipped when no type is
// shown, when the entry has since been removed, or when no action is checked. Because of the
// Lookup test, this never creates an entry.
void CWebHelperAppPropertyPage::StoreShownType() {
  if (m_strShownType.IsEmpty() || !g_WebSettings.m_helpers.Lookup(m_strShownType)) return;
  const int nAction = GetAction();
  if (nAction < 0) return;
  CString extensions, application;
  // Extensions go back as the text in the edit, in the comma-joined form ShowSelectedType writes
  // there.
  GetDlgItemText(IDC_PREF_EXTENSIONS, extensions);
  GetDlgItemText(IDC_PREF_APPLICATION, application);
  g_WebSettings.m_helpers.SetAssociation(m_strShownType, nAction, extensions, application);
}

void CWebHelperAppPropertyPage::ShowSelectedType() {
  CComboBox* pBox = TypeBox(this);
  const int nSel = pBox ? pBox->GetCurSel() : -1;
  static const int kButtons[] = {IDC_PREF_VIEW, IDC_PREF_SAVE, IDC_PREF_PROMPT, IDC_PREF_INVOKE};
  // Nothing selected: the shown type is forgotten, and every field is cleared and disabled;
  // StoreShownType is not called on this path.
  if (nSel < 0) {
    m_strShownType.Empty();
    CheckRadioButton(IDC_PREF_VIEW, IDC_PREF_PROMPT, 0);
    for (int nID : kButtons) CheckDlgButton(nID, 0);
    SetDlgItemText(IDC_PREF_EXTENSIONS, "");
    SetDlgItemText(IDC_PREF_APPLICATION, "");
    EnableApplication(FALSE);
    return;
  }
  // The previous type's fields must be stored before GetLBText replaces m_strShownType; reversed,
  // they would be written to the newly selected type.
  StoreShownType();
  pBox->GetLBText(nSel, m_strShownType);
  CWebAssociation* pAssociation = g_WebSettings.m_helpers.Lookup(m_strShownType);
  // A listed type with no table entry shows no action checked (nAction -1) and empty fields.
  const int nAction = pAssociation ? pAssociation->action : -1;
  for (int i = 0; i < 4; ++i) CheckDlgButton(kButtons[i], i == nAction);
  CString extensions;
  if (pAssociation) {
    // Extensions are joined with commas and no spaces: entries html and htm become "html,htm".
    for (int i = 0; i < pAssociation->extensions.GetSize(); ++i) {
      if (i) extensions += ",";
      extensions += pAssociation->extensions[i];
    }
  }
  SetDlgItemText(IDC_PREF_EXTENSIONS, extensions);
  SetDlgItemText(IDC_PREF_APPLICATION, pAssociation ? pAssociation->helperPath : CString());
  // The application fields are enabled only for action 3, the invoke button.
  EnableApplication(nAction == 3);
  // The View button is enabled only for types IsInternalType accepts. A view action already
  // checked on another type stays checked, but its button is disabled.
  if (CWnd* pView = GetDlgItem(IDC_PREF_VIEW)) pView->EnableWindow(IsInternalType(m_strShownType));
}

void CWebHelperAppPropertyPage::OnTypeChange() { ShowSelectedType(); }

// The range handler covers IDC_PREF_VIEW..IDC_PREF_PROMPT (1144..1148), which includes Browse
// (1147). The id test ignores any other id, so such a click cannot disable the application fields.
// Clicking an action only enables fields; the table is updated later, by StoreShownType.
void CWebHelperAppPropertyPage::OnActionClicked(UINT nID) {
  if (nID != IDC_PREF_VIEW && nID != IDC_PREF_SAVE && nID != IDC_PREF_PROMPT && nID != IDC_PREF_INVOKE)
    return;
  EnableApplication(nID == IDC_PREF_INVOKE);
}

// Only fills the application edit; the path reaches the table when StoreShownType runs on the next
// type change or on Apply.
void CWebHelperAppPropertyPage::OnBrowse() {
  CString filter, title;
  filter.LoadString(IDS_WEB_PROGRAM_FILTER);
  title.LoadString(IDS_HELPER_APPLICATION);
  // Programs here carry no extension: every file is listed.
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return;
  SetDlgItemText(IDC_PREF_APPLICATION, dialog.GetPathName());
}

// Asks for a type and subtype, joins them as "type/subtype", and selects that type, creating it
// first if needed. A new type gets a table entry with the prompt action and no extensions or
// application. If either part is empty, it beeps and does nothing.
void CWebHelperAppPropertyPage::OnAddType() {
  CAddMimeTypeDlg dialog(this);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.m_strType.IsEmpty() || dialog.m_strSubtype.IsEmpty()) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  CComboBox* pBox = TypeBox(this);
  if (!pBox) return;
  const CString type = dialog.m_strType + "/" + dialog.m_strSubtype;
  int nIndex = FindType(type);
  // Two cases: the type is not listed, or it is listed but its table entry is gone. In the second
  // case the existing combo item is reused and only its item data is refreshed.
  if (nIndex < 0 || !g_WebSettings.m_helpers.Lookup(type)) {
    g_WebSettings.m_helpers.SetAssociation(type, HELPER_PROMPT, "", "");
    if (nIndex < 0) nIndex = pBox->AddString(type);
    if (nIndex < 0) return;
    // The item data is taken from a fresh Lookup, because SetAssociation may have made the entry.
    pBox->SetItemDataPtr(nIndex, g_WebSettings.m_helpers.Lookup(type));
  }
  // SetCurSel sends no CBN_SELCHANGE, so ShowSelectedType is called directly; it also stores the
  // edits of the type shown before.
  pBox->SetCurSel(nIndex);
  ShowSelectedType();
}

void CWebHelperAppPropertyPage::OnRemoveType() {
  CComboBox* pBox = TypeBox(this);
  const int nSel = pBox ? pBox->GetCurSel() : -1;
  if (nSel < 0) return;
  CString type;
  pBox->GetLBText(nSel, type);
  // Only internal types ask for confirmation. Every removal changes the global table at once, and
  // Cancel does not undo it.
  if (IsInternalType(type) && AfxMessageBox(IDS_REMOVE_ASSOCIATION, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  g_WebSettings.m_helpers.Remove(type);
  pBox->DeleteString(nSel);
  // Emptied before ShowSelectedType, so the removed type's fields are not stored back.
  m_strShownType.Empty();
  if (pBox->GetCount() > 0) pBox->SetCurSel(0);
  ShowSelectedType();
}

// The shown type's edits reach the table only on a type change or here. With PSH_NOAPPLYNOW set on
// the sheet, this runs when OK is pressed.
BOOL CWebHelperAppPropertyPage::OnApply() {
  StoreShownType();
  return CPropertyPage::OnApply();
}

// Font -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWebFontPropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_PREF_CHOOSE_PROPORTIONAL, OnChooseProportional)
ON_BN_CLICKED(IDC_PREF_CHOOSE_FIXED, OnChooseFixed)
END_MESSAGE_MAP()

CWebFontPropertyPage::CWebFontPropertyPage() : CPropertyPage(IDD_WEB_FONT_PAGE) {}

// Subclassing attaches the owner-drawn classes to the resource buttons; UpdateSamples then gives
// both samples their face and the shared size.
BOOL CWebFontPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_fixedSample.SubclassDlgItem(IDC_PREF_FIXED_SAMPLE, this);
  m_proportionalSample.SubclassDlgItem(IDC_PREF_PROPORTIONAL_SAMPLE, this);
  UpdateSamples();
  return TRUE;
}

void CWebFontPropertyPage::UpdateSamples() {
  // Both samples use the single m_nNormalFontPoints, so a size chosen for either face changes
  // both.
  m_fixedSample.SetFont(m_strFixedFont, m_nNormalFontPoints);
  m_proportionalSample.SetFont(m_strProportionalFont, m_nNormalFontPoints);
}

// Opens the font dialog on the given face and the shared size, limited to TrueType screen fonts of
// 7 to 16 points, and to fixed-pitch faces for the fixed font. On OK the face replaces the field
// and the height is converted back to points.
void CWebFontPropertyPage::Choose(CString& face, BOOL bFixed) {
  LOGFONT lf{};
  lf.lfHeight = HeightOfPoints(m_nNormalFontPoints);
  lf.lfWeight = FW_NORMAL;
  // Copies at most LF_FACESIZE-1 bytes into the zero-initialised LOGFONT, so a long name is cut
  // but stays terminated.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  DWORD dwFlags = CF_SCREENFONTS | CF_TTONLY | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE;
  if (bFixed) dwFlags |= CF_FIXEDPITCHONLY;
  CWebFontDialog dialog(&lf, dwFlags, this);
  dialog.m_cf.nSizeMin = 7;
  dialog.m_cf.nSizeMax = 16;
  if (dialog.DoModal() != IDOK) return;
  face = dialog.GetFaceName();
  const int nHeight = dialog.m_lf.lfHeight;
  const int nLogPixelsY = g_WebSettings.GetScreenMetrics().logPixelsY;
  // Height back to points: at 96 dpi a height of -13 gives MulDiv(13, 72, 96) = 10 (9.75 rounded).
  // A non-negative height uses GetSize instead, which is in tenths of a point, so 120 gives 12.
  int nPoints = nHeight < 0 ? MulDiv(-nHeight, 72, nLogPixelsY) : dialog.GetSize() / 10;
  // The result is kept within 7..16, the same range the dialog is limited to.
  m_nNormalFontPoints = std::clamp(nPoints, 7, 16);
  UpdateSamples();
}

void CWebFontPropertyPage::OnChooseProportional() { Choose(m_strProportionalFont, FALSE); }

void CWebFontPropertyPage::OnChooseFixed() { Choose(m_strFixedFont, TRUE); }

CWebFontDialog::CWebFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CWnd* pParent)
    : CFontDialog(lplfInitial, dwFlags, nullptr, pParent) {}

INT_PTR CWebFontDialog::DoModal() {
  const INT_PTR nResult = CFontDialog::DoModal();
  // One style serves every text: what the dialog's style choice says is not
  // taken.
  m_lf.lfWeight = FW_NORMAL;
  m_lf.lfItalic = FALSE;
  return nResult;
}

// Color ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWebColorPropertyPage, CPropertyPage)
ON_COMMAND_RANGE(IDC_PREF_LINK_CHOOSE, IDC_PREF_BG_CHOOSE, OnChoose)
END_MESSAGE_MAP()

CWebColorPropertyPage::CWebColorPropertyPage() : CPropertyPage(IDD_WEB_COLOR_PAGE) {}

// Each swatch is subclassed before SetColor, so it both stores and paints the colour the sheet
// constructor copied in.
BOOL CWebColorPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_linkButton.SubclassDlgItem(IDC_PREF_LINK_SWATCH, this);
  m_visitedLinkButton.SubclassDlgItem(IDC_PREF_VLINK_SWATCH, this);
  m_textButton.SubclassDlgItem(IDC_PREF_TEXT_SWATCH, this);
  m_backgroundButton.SubclassDlgItem(IDC_PREF_BG_SWATCH, this);
  m_linkButton.SetColor(m_crLink);
  m_visitedLinkButton.SetColor(m_crVisitedLink);
  m_textButton.SetColor(m_crText);
  m_backgroundButton.SetColor(m_crBackground);
  return TRUE;
}

void CWebColorPropertyPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  // Only the override check goes through DDX; the four colours live in members and change only in
  // OnChoose.
  DDX_Check(pDX, IDC_PREF_DOCUMENT_OVERRIDE, m_bDocumentOverride);
}

// One handler serves the range IDC_PREF_LINK_CHOOSE..IDC_PREF_BG_CHOOSE (1133..1139). The swatch
// ids between them fall to the default case and are ignored.
void CWebColorPropertyPage::OnChoose(UINT nID) {
  COLORREF* pColor = nullptr;
  CColorButton* pButton = nullptr;
  switch (nID) {
    case IDC_PREF_LINK_CHOOSE:
      pColor = &m_crLink, pButton = &m_linkButton;
      break;
    case IDC_PREF_VLINK_CHOOSE:
      pColor = &m_crVisitedLink, pButton = &m_visitedLinkButton;
      break;
    case IDC_PREF_TEXT_CHOOSE:
      pColor = &m_crText, pButton = &m_textButton;
      break;
    case IDC_PREF_BG_CHOOSE:
      pColor = &m_crBackground, pButton = &m_backgroundButton;
      break;
    default:
      return;
  }
  // CC_RGBINIT opens the dialog on the current colour; Cancel leaves both the member and the
  // swatch unchanged.
  CColorDialog dialog(*pColor, CC_RGBINIT, this);
  if (dialog.DoModal() != IDOK) return;
  *pColor = dialog.GetColor();
  pButton->SetColor(*pColor);
}

// Cache ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWebCachePropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_PREF_ENABLE_CACHE, OnEnable)
ON_BN_CLICKED(IDC_PREF_PURGE_DISK, OnPurgeDisk)
ON_BN_CLICKED(IDC_PREF_PURGE_MEMORY, OnPurgeMemory)
END_MESSAGE_MAP()

CWebCachePropertyPage::CWebCachePropertyPage() : CPropertyPage(IDD_WEB_CACHE_PAGE) {}

void CWebCachePropertyPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_PREF_ENABLE_CACHE, m_bEnableDiskCache);
  DDX_Text(pDX, IDC_PREF_CACHE_SIZE, m_nDiskCacheSize);
  DDX_Text(pDX, IDC_PREF_MEMORY_PAGES, m_nMaximumMemoryPages);
  // The memory page count must be 1..5; the disk cache size gets no range check here.
  DDV_MinMaxInt(pDX, m_nMaximumMemoryPages, 1, 5);
  // Index 0 of this radio group is the check-once button.
  DDX_Radio(pDX, IDC_PREF_CHECK_ONCE, m_nModificationCheck);
  DDX_Text(pDX, IDC_PREF_CACHE_DIRECTORY, m_strCacheDirectory);
  // On save, a cache directory longer than 255 characters fails validation.
  DDV_MaxChars(pDX, m_strCacheDirectory, 255);
}

BOOL CWebCachePropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  EnableFields();
  return TRUE;
}

// Runs on every activation, after the base class has filled the controls, so the enabled state
// follows the check box as it now stands.
BOOL CWebCachePropertyPage::OnSetActive() {
  const BOOL bResult = CPropertyPage::OnSetActive();
  EnableFields();
  return bResult;
}

// Only disk-cache controls follow the check box; the memory page count and the purge-memory button
// stay enabled.
void CWebCachePropertyPage::EnableFields() {
  const BOOL bEnable = IsDlgButtonChecked(IDC_PREF_ENABLE_CACHE);
  for (int nID : {IDC_PREF_CACHE_SIZE, IDC_PREF_CHECK_ONCE, IDC_PREF_CHECK_ALWAYS, IDC_PREF_CHECK_NEVER,
                  IDC_PREF_CACHE_DIRECTORY, IDC_PREF_PURGE_DISK})
    if (CWnd* p = GetDlgItem(nID)) p->EnableWindow(bEnable);
}

void CWebCachePropertyPage::OnEnable() { EnableFields(); }

// Refuses to leave the page while the cache directory does not exist, even with the disk cache
// off. Base validation runs first and has already copied the edit into m_strCacheDirectory.
BOOL CWebCachePropertyPage::OnKillActive() {
  if (!CPropertyPage::OnKillActive()) return FALSE;
  if (AfxDirectoryExists(m_strCacheDirectory)) return TRUE;
  AfxMessageBox(IDS_INVALID_CACHE_DIRECTORY, MB_OK | MB_ICONSTOP);
  if (auto* pEdit = static_cast<CEdit*>(GetDlgItem(IDC_PREF_CACHE_DIRECTORY))) {
    GotoDlgCtrl(pEdit);
    // Focus and a full selection go to the edit, so the path can be retyped at once.
    pEdit->SetSel(0, -1);
  }
  return FALSE;
}

// Purges the disk cache right after confirmation, under a wait cursor; Cancel on the sheet does
// not undo it.
void CWebCachePropertyPage::OnPurgeDisk() {
  if (AfxMessageBox(IDS_PURGE_DISK_CACHE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CWaitCursor wait;
  g_WebSettings.m_diskCache.Clear();
}

// Clears only the view's page cache and refreshes; with no view, confirming does nothing.
void CWebCachePropertyPage::OnPurgeMemory() {
  if (AfxMessageBox(IDS_PURGE_MEMORY_CACHE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (m_pView) {
    m_pView->PurgePageCache();
    m_pView->Refresh();
  }
}

// Add Mime Type -------------------------------------------------------------------------

CAddMimeTypeDlg::CAddMimeTypeDlg(CWnd* pParent) : CDialog(IDD_ADD_MIME_TYPE, pParent) {}

BOOL CAddMimeTypeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// Each part is limited to 32 characters; empty parts pass here, and OnAddType rejects them.
void CAddMimeTypeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MIME_TYPE, m_strType);
  DDV_MaxChars(pDX, m_strType, 32);
  DDX_Text(pDX, IDC_MIME_SUBTYPE, m_strSubtype);
  DDV_MaxChars(pDX, m_strSubtype, 32);
}

// The sheet ----------------------------------------------------------------------------

CWebPropertySheet::CWebPropertySheet(CWebView* pView, int nFirstPage) {
  // The view is the sheet's parent. Every setting a page shows is copied into that page's fields,
  // and the six pages are added in display order. The helper page gets nothing here; it reads
  // g_WebSettings.m_helpers itself.
  CString title;
  title.LoadString(IDS_WEB_PREFERENCES_TITLE);
  Construct(title, pView, 0);
  // No Apply button, so the pages' OnApply runs only on OK.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  const CWebSettings& s = g_WebSettings;
  m_appearancePage.m_bInlineImages = s.m_bInlineImages;
  m_appearancePage.m_bUnderlinedLinks = s.m_bUnderlinedLinks;
  m_appearancePage.m_nHistoryExpiryType = s.m_nHistoryExpiryType;
  m_appearancePage.m_nHistoryExpiryDays = s.m_nHistoryExpiryDays;
  m_appearancePage.m_bLocationStatus = s.m_bLocationStatus;
  m_appearancePage.m_pView = pView;
  m_startPage.m_strHomePage = s.m_strHomePage;
  m_startPage.m_strSearchPage = s.m_strSearchPage;
  // CWebSettings::m_bBlankPage is read as a static member, not through s.
  m_startPage.m_nStart = CWebSettings::m_bBlankPage ? 1 : 0;
  m_startPage.m_pView = pView;
  m_fontPage.m_nNormalFontPoints = s.m_nNormalFontPoints;
  m_fontPage.m_strFixedFont = s.m_strFixedFont;
  m_fontPage.m_strProportionalFont = s.m_strProportionalFont;
  m_colorPage.m_bDocumentOverride = s.m_bDocumentOverride;
  m_colorPage.m_crVisitedLink = s.m_crVisitedLink;
  m_colorPage.m_crLink = s.m_crLink;
  m_colorPage.m_crBackground = s.m_crBackground;
  m_colorPage.m_crText = s.m_crText;
  m_cachePage.m_bEnableDiskCache = s.m_bEnableDiskCache;
  m_cachePage.m_nDiskCacheSize = s.m_nDiskCacheSize;
  m_cachePage.m_nMaximumMemoryPages = s.m_nMaximumMemoryPages;
  m_cachePage.m_nModificationCheck = s.m_nModificationCheck;
  m_cachePage.m_strCacheDirectory = s.m_strCacheDirectory;
  m_cachePage.m_pView = pView;
  AddPage(&m_appearancePage);
  AddPage(&m_startPage);
  AddPage(&m_helperPage);
  AddPage(&m_fontPage);
  AddPage(&m_colorPage);
  AddPage(&m_cachePage);
  // An out-of-range first page is clamped: 9 opens the cache page (index 5), -1 the appearance
  // page.
  m_psh.nStartPage = static_cast<UINT>(std::clamp(nFirstPage, 0, GetPageCount() - 1));
}

BOOL CWebPropertySheet::OnInitDialog() {
  const BOOL bResult = CPropertySheet::OnInitDialog();
  CenterWindow();
  return bResult;
}
