/*
 * Implements the news preference pages and the sheet that holds them. The text, check and radio
 * pages move their fields to and from their controls through DoDataExchange. The colour and font
 * pages instead change their fields from the common colour and font dialogs when one of their
 * buttons is clicked. The sheet adds the six pages in tab order and hides Apply, and the colour
 * page paints its own swatch buttons in CNewsColorButton::DrawItem.
 */
#include "news/NewsPreferences.h"

#include <cstring>

#include "controls/ColorSwatch.h"
#include "news/store/NewsStrings.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/DDX.h"

// The layer's property pages and sheets keep no run-time records of their
// own: the pages' records name CWnd as their base.
IMPLEMENT_DYNAMIC(CDownloadPanel, CWnd)
IMPLEMENT_DYNAMIC(CDisplayPropDlg, CWnd)
IMPLEMENT_DYNAMIC(CArticleMaintenancePanel, CWnd)
IMPLEMENT_DYNAMIC(CNewsColorPage, CWnd)
IMPLEMENT_DYNAMIC(CNewsFontPage, CWnd)
IMPLEMENT_DYNAMIC(CNewsSignaturePage, CWnd)
IMPLEMENT_DYNAMIC(CNewsPropertySheet, CWnd)

// Colour button ----------------------------------------------------------------------

void CNewsColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // The swatch fills the whole item, and the 3D edge is drawn 1 pixel inside it. Grey top-left and
  // white bottom-right looks sunken while pressed, and the early return leaves a pressed button
  // without a focus rectangle. Unpressed, the colours swap to look raised, and focus adds a dotted
  // rectangle 6 pixels inside the edge.
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (!pDC) return;
  CRect rect(lpDrawItemStruct->rcItem);
  DrawColorSwatch(pDC, rect, m_crColor);
  CRect edge = rect;
  edge.DeflateRect(1, 1);
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  constexpr COLORREF kGrey = RGB(128, 128, 128);
  if (lpDrawItemStruct->itemState & ODS_SELECTED) {
    pDC->Draw3dRect(&edge, kGrey, kWhite);
    return;
  }
  pDC->Draw3dRect(&edge, kWhite, kGrey);
  if (lpDrawItemStruct->itemState & ODS_FOCUS) {
    CRect focus = rect;
    focus.DeflateRect(6, 6);
    pDC->DrawFocusRect(&focus);
  }
}

// Download -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDownloadPanel, CPropertyPage)
ON_BN_CLICKED(IDC_NEWS_PROMPT_ALWAYS, OnPromptChoice)
ON_BN_CLICKED(IDC_NEWS_PROMPT_ABOVE, OnPromptChoice)
ON_BN_CLICKED(IDC_NEWS_PROMPT_NEVER, OnPromptChoice)
END_MESSAGE_MAP()

CDownloadPanel::CDownloadPanel() : CPropertyPage(IDD_NEWS_DOWNLOAD_PAGE) {}

// The folder is capped at 255 characters, and the count must be at least 1 (upper bound INT_MAX).
// The radio index 0 to 2 is counted from IDC_NEWS_PROMPT_ALWAYS through the buttons that follow it
// in its group.
void CDownloadPanel::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NEWS_ATTACHMENT_DIR, m_strAttachmentDir);
  DDV_MaxChars(pDX, m_strAttachmentDir, 255);
  DDX_Check(pDX, IDC_NEWS_MARK_READ, m_bMarkHeadersRead);
  DDX_Text(pDX, IDC_NEWS_PROMPT_COUNT, m_nHeaderPromptCount);
  DDV_MinMaxInt(pDX, m_nHeaderPromptCount, 1, 2147483647);
  DDX_Radio(pDX, IDC_NEWS_PROMPT_ALWAYS, m_nHeaderPromptType);
}

// The base call runs the data exchange first, so the radio buttons already show the stored choice
// when EnableCount reads them.
BOOL CDownloadPanel::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  EnableCount();
  return TRUE;
}

void CDownloadPanel::OnPromptChoice() { EnableCount(); }

// Reads the button's checked state rather than m_nHeaderPromptType, so it follows clicks that have
// not yet been exchanged into the field.
void CDownloadPanel::EnableCount() {
  if (CWnd* pCount = GetDlgItem(IDC_NEWS_PROMPT_COUNT))
    pCount->EnableWindow(IsDlgButtonChecked(IDC_NEWS_PROMPT_ABOVE) ? TRUE : FALSE);
}

// Display ------------------------------------------------------------------------------

CDisplayPropDlg::CDisplayPropDlg() : CPropertyPage(IDD_NEWS_DISPLAY_PAGE) {}

// The quote markers are limited to 5 characters.
void CDisplayPropDlg::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_NEWS_EXPAND_THREADS, m_bExpandThreads);
  DDX_Check(pDX, IDC_NEWS_SHOW_QUOTED, m_bShowQuotedText);
  DDX_Text(pDX, IDC_NEWS_REPLY_MARKERS, m_strReplyMarkers);
  DDV_MaxChars(pDX, m_strReplyMarkers, 5);
}

// Article Maintenance ------------------------------------------------------------------

CArticleMaintenancePanel::CArticleMaintenancePanel() : CPropertyPage(IDD_NEWS_MAINTENANCE_PAGE) {}

// The clamp is applied only when loading the controls. The day count is validated whatever choice
// is made, so a value outside 0 to 365 blocks OK even with another option chosen.
void CArticleMaintenancePanel::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  // Any other stored value means no maintenance, as the last choice does.
  if (!pDX->m_bSaveAndValidate && (m_nMaintenanceType < 0 || m_nMaintenanceType > 3)) m_nMaintenanceType = 3;
  DDX_Radio(pDX, IDC_NEWS_DELETE_ALL, m_nMaintenanceType);
  DDX_Text(pDX, IDC_NEWS_MAINTENANCE_DAYS, m_nMaintenanceDays);
  DDV_MinMaxInt(pDX, m_nMaintenanceDays, 0, 365);
}

// Color ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewsColorPage, CPropertyPage)
ON_COMMAND_RANGE(IDC_NEWS_UNREAD_HEADER_COLOR, IDC_NEWS_QUOTE_COLOR, OnColorButton)
END_MESSAGE_MAP()

CNewsColorPage::CNewsColorPage() : CPropertyPage(IDD_NEWS_COLOR_PAGE) {}

// nColor must lie in 0 to colorCount-1; the table follows CNewsDoc's colour order, so index 0
// gives the body colour button.
int CNewsColorPage::ButtonOfColor(int nColor) {
  static constexpr int kButtons[CNewsDoc::colorCount] = {IDC_NEWS_BODY_COLOR, IDC_NEWS_QUOTE_COLOR,
                                                         IDC_NEWS_READ_HEADER_COLOR,
                                                         IDC_NEWS_UNREAD_HEADER_COLOR, IDC_NEWS_GROUP_COLOR};
  return kButtons[nColor];
}

// The buttons are subclassed after the base call, once their dialog controls exist, and each one
// starts with the colour from m_colors.
BOOL CNewsColorPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (int i = 0; i < CNewsDoc::colorCount; ++i) {
    m_buttons[i].SubclassDlgItem(static_cast<UINT>(ButtonOfColor(i)), this);
    m_buttons[i].SetColor(m_colors[i]);
  }
  return TRUE;
}

// The command range covers all five swatch IDs, and the loop finds which colour the clicked ID
// belongs to. Cancel leaves the colour unchanged. Invalidate is needed because SetColor does not
// repaint.
void CNewsColorPage::OnColorButton(UINT nID) {
  for (int i = 0; i < CNewsDoc::colorCount; ++i) {
    if (static_cast<UINT>(ButtonOfColor(i)) != nID) continue;
    CColorDialog dlg(m_colors[i], CC_RGBINIT | CC_PREVENTFULLOPEN, this);
    if (dlg.DoModal() != IDOK) return;
    m_colors[i] = dlg.GetColor();
    m_buttons[i].SetColor(m_colors[i]);
    m_buttons[i].Invalidate();
    return;
  }
}

// Font -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewsFontPage, CPropertyPage)
ON_COMMAND_RANGE(IDC_NEWS_HEADERS_FONT, IDC_NEWS_BODY_FONT, OnFontButton)
END_MESSAGE_MAP()

CNewsFontPage::CNewsFontPage() : CPropertyPage(IDD_NEWS_FONT_PAGE) {}

// Any ID other than the group or headers button counts as the body button. The dialog opens on the
// document's font rather than an earlier choice in m_fonts, and without a document it opens on an
// all-default LOGFONT.
void CNewsFontPage::OnFontButton(UINT nID) {
  const int nFont = nID == IDC_NEWS_GROUP_FONT     ? fontNewsgroup
                    : nID == IDC_NEWS_HEADERS_FONT ? fontHeaders
                                                   : fontBody;
  // The panes of groups and headers line up in columns; the article text
  // may also be printed.
  DWORD flags = CF_INITTOLOGFONTSTRUCT | CF_ANSIONLY;
  flags |= nFont == fontBody ? CF_BOTH : CF_SCREENFONTS | CF_FIXEDPITCHONLY;
  LOGFONT lf{};
  if (m_pDoc) {
    const CNewsFont& current = nFont == fontNewsgroup ? m_pDoc->m_fontNewsgroup
                               : nFont == fontHeaders ? m_pDoc->m_fontHeaders
                                                      : m_pDoc->m_fontBody;
    current.ToLogFont(lf);
  }
  CFontDialog dlg(&lf, flags, nullptr, this);
  if (dlg.DoModal() != IDOK) return;
  CNewsFont& chosen = m_fonts[nFont];
  chosen.strFace = dlg.GetFaceName();
  chosen.nHeight = dlg.m_lf.lfHeight;
  chosen.nWeight = dlg.GetWeight();
  chosen.bItalic = dlg.IsItalic() ? TRUE : FALSE;
  // Only the body font stores a point size, from GetSize.
  if (nFont == fontBody) m_nBodyFontPoints = dlg.GetSize();
}

// Signature ------------------------------------------------------------------------------

CNewsSignaturePage::CNewsSignaturePage() : CPropertyPage(IDD_NEWS_SIGNATURE_PAGE) {}

void CNewsSignaturePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_NEWS_INCLUDE_SIGNATURE, m_bIncludeSignature);
  DDX_Text(pDX, IDC_NEWS_SIGNATURE_TEXT, m_strSignature);
}

// The font is created before the base OnInitDialog, and m_font is a member so it outlives the edit
// that uses it. lf is zeroed, so the copied face name stays terminated, and if creation fails the
// edit keeps its default font.
BOOL CNewsSignaturePage::OnInitDialog() {
  LOGFONT lf{};
  lf.lfWeight = FW_NORMAL;
  std::strncpy(lf.lfFaceName, "Fixedsys", LF_FACESIZE - 1);
  if (m_font.CreateFontIndirect(&lf))
    if (CWnd* pEdit = GetDlgItem(IDC_NEWS_SIGNATURE_TEXT)) pEdit->SetFont(&m_font);
  return CPropertyPage::OnInitDialog();
}

// Sheet ------------------------------------------------------------------------------------

CNewsPropertySheet::CNewsPropertySheet(CWnd* pParent)
    : CPropertySheet(AfxLoadString(IDS_NEWS_PREFERENCES).c_str(), pParent) {
  // Apply is hidden before any page is added, and the pages are added in the order their tabs
  // appear.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_download);
  AddPage(&m_display);
  AddPage(&m_maintenance);
  AddPage(&m_color);
  AddPage(&m_font);
  AddPage(&m_signature);
}

// Centring follows the base call, which creates the sheet's window.
BOOL CNewsPropertySheet::OnInitDialog() {
  BOOL bResult = CPropertySheet::OnInitDialog();
  CenterWindow();
  return bResult;
}
