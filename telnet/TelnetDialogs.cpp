/*
 * Provides the Telnet preferences, connection setting, colour and print range dialogs, plus the
 * owner-drawn button that shows a colour. The colour dialog paints TelnetColorTable as a grid of
 * swatches and returns the clicked entry; the preferences dialog opens it for each colour button
 * and shows the result in a sample button. The setting dialog edits a terminal's port and
 * auto-wrap and writes them back only on OK. The print dialog stores the chosen range in the view
 * at each click and can run the printer setup.
 */
#include "telnet/TelnetDialogs.h"

#include <cstdlib>

#include "controls/ColorSwatch.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Window.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/WinApp.h"
#include "telnet/TelnetView.h"
#include "telnet/VT100Terminal.h"

namespace {

// Control ids.
constexpr int IDC_PRINT_SCREEN = 1097;
constexpr int IDC_PRINT_SELECTION = 1098;
constexpr int IDC_PRINT_BUFFER = 1099;
constexpr int IDC_PRINT_SETUP = 1100;
constexpr int IDC_SETTING_PORT = 1102;
constexpr int IDC_AUTO_WRAP = 1103;
constexpr int IDC_PREFS_PORT = 1029;
constexpr int IDC_PREFS_DEFAULT_PORT = 1044;
constexpr int IDC_TEXT_COLOR = 1137;
constexpr int IDC_TEXT_SAMPLE = 1138;
constexpr int IDC_BACK_COLOR = 1139;
constexpr int IDC_BACK_SAMPLE = 1140;

constexpr int kDefaultPort = 23;

}  // namespace

// The colour dialog draws its swatches from this table in index order and returns the entry at the
// selected index.
const COLORREF TelnetColorTable[16] = {
    RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
};

// Colour sample ----------------------------------------------------------------

void CColorSampleButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  DrawColorSwatch(CDC::FromHandle(lpDrawItemStruct->hDC), lpDrawItemStruct->rcItem, m_crColor);
}

// Colour chooser -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTelnetColorDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CTelnetColorDlg::CTelnetColorDlg(CWnd* pParent) : CDialog(IDD_TELNET_COLOR, pParent) {}

BOOL CTelnetColorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  m_nSelected = -1;
  m_nPrevious = -1;
  m_nLeft = 30;
  m_nTop = 30;
  CRect client;
  GetClientRect(&client);
  // Nine swatch widths fit in the client width less 60 pixels, with a minimum of 1; a client 330
  // pixels wide gives (330 - 60) / 9 = 30.
  m_nSwatchWidth = std::max(1, static_cast<int>(client.Width() - 60) / 9);
  m_nSwatchHeight = 18;
  m_nFirstRight = m_nLeft + m_nSwatchWidth;
  m_nFirstBottom = m_nTop + m_nSwatchHeight;
  return TRUE;
}

CRect CTelnetColorDlg::SwatchRect(int nIndex) const {
  int r = nIndex / perRow;
  int c = nIndex % perRow;
  // Columns are a swatch width plus a seventh of it apart, and rows are the swatch height plus 4
  // apart. With width 30 and height 18, the swatch in column 2 of row 1 starts at x = 30 + 2 * 34
  // = 98, y = 30 + 22 = 52.
  int left = m_nLeft + c * (m_nSwatchWidth + m_nSwatchWidth / 7);
  int top = m_nTop + r * (m_nSwatchHeight + 4);
  return CRect(left, top, left + m_nSwatchWidth, top + m_nSwatchHeight);
}

int CTelnetColorDlg::SwatchAt(CPoint point) const {
  for (int i = 0; i < swatches; ++i)
    if (SwatchRect(i).PtInRect(point)) return i;
  return -1;
}

void CTelnetColorDlg::OnPaint() {
  CPaintDC dc(this);
  // The marks' ring around the swatches is cleared first, so that one mark
  // shows, around the selected swatch, however the window was painted
  // before.
  CRect area(SwatchRect(0).TopLeft(), SwatchRect(swatches - 1).BottomRight());
  // Three pixels cover the focus mark, which is drawn two pixels outside a swatch.
  area.InflateRect(3, 3);
  dc.FillSolidRect(&area, GetSysColor(COLOR_BTNFACE));
  CPen* pOldPen = dc.SelectObject(CPen::FromHandle(static_cast<HPEN>(GetStockObject(BLACK_PEN))));
  for (int i = 0; i < swatches; ++i) {
    CBrush brush(TelnetColorTable[i]);
    CBrush* pOld = dc.SelectObject(&brush);
    CRect r = SwatchRect(i);
    dc.Rectangle(&r);
    dc.SelectObject(pOld);
  }
  dc.SelectObject(pOldPen);
  if (m_nSelected >= 0) {
    CRect mark = SwatchRect(m_nSelected);
    mark.InflateRect(2, 2);
    dc.DrawFocusRect(&mark);
  }
  // Records which swatch carries the mark just painted, so the next click can compare against it.
  m_nPrevious = m_nSelected;
}

void CTelnetColorDlg::OnLButtonDown(UINT, CPoint point) {
  int nIndex = SwatchAt(point);
  if (nIndex < 0) return;
  if (m_nSelected < 0) {
    // The first click selects a swatch and always repaints; later clicks repaint only when they
    // pick a swatch other than the one last painted.
    m_nSelected = m_nPrevious = nIndex;
  } else {
    m_nSelected = nIndex;
    if (m_nSelected == m_nPrevious) return;
  }
  Invalidate(FALSE);
}

void CTelnetColorDlg::OnOK() {
  // OK does nothing until a swatch is chosen, so the dialog stays open.
  if (m_nSelected < 0) return;
  m_crColor = TelnetColorTable[m_nSelected];
  EndDialog(IDOK);
}

// Preferences --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTelnetPrefsDlg, CDialog)
ON_BN_CLICKED(IDC_TEXT_COLOR, OnTextColor)
ON_BN_CLICKED(IDC_BACK_COLOR, OnBackColor)
ON_BN_CLICKED(IDC_PREFS_DEFAULT_PORT, OnDefaultPort)
END_MESSAGE_MAP()

CTelnetPrefsDlg::CTelnetPrefsDlg(CWnd* pParent) : CDialog(IDD_TELNET_PREFS, pParent) {}

BOOL CTelnetPrefsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  m_sampleText.SubclassDlgItem(IDC_TEXT_SAMPLE, this);
  m_sampleBack.SubclassDlgItem(IDC_BACK_SAMPLE, this);
  m_sampleText.m_crColor = m_crText;
  m_sampleBack.m_crColor = m_crBack;
  return TRUE;
}

void CTelnetPrefsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PREFS_PORT, m_nPort);
  DDX_Check(pDX, IDC_AUTO_WRAP, m_bAutoWrap);
}

void CTelnetPrefsDlg::ChooseColor(COLORREF& crColor, CColorSampleButton& sample) {
  CTelnetColorDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  crColor = dlg.m_crColor;
  sample.m_crColor = crColor;
  // Without a sample window only the stored colour changes; otherwise the sample is repainted at
  // once.
  if (!sample.m_hWnd) return;
  sample.Invalidate(TRUE);
  sample.UpdateWindow();
}

void CTelnetPrefsDlg::OnTextColor() { ChooseColor(m_crText, m_sampleText); }

void CTelnetPrefsDlg::OnBackColor() { ChooseColor(m_crBack, m_sampleBack); }

void CTelnetPrefsDlg::OnDefaultPort() {
  m_nPort = kDefaultPort;
  // Both the member and the field change, so the DDX read on OK also gives 23.
  SetDlgItemInt(IDC_PREFS_PORT, kDefaultPort);
}

// Setting ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTelnetSettingDlg, CDialog)
ON_EN_CHANGE(IDC_SETTING_PORT, OnPortChange)
ON_BN_CLICKED(IDC_AUTO_WRAP, OnAutoWrap)
END_MESSAGE_MAP()

CTelnetSettingDlg::CTelnetSettingDlg(CVT100Terminal* pTerminal, CWnd* pParent)
    : CDialog(IDD_TELNET_SETTING, pParent), m_pTerminal(pTerminal) {}

BOOL CTelnetSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  if (m_pTerminal) {
    // With a terminal, its own values replace the members; without one, the values the caller set
    // in the members are shown.
    m_nPort = m_pTerminal->m_nPort;
    m_bAutoWrap = m_pTerminal->m_bAutoWrap;
  }
  CString port;
  port.Format("%d", m_nPort);
  SetDlgItemText(IDC_SETTING_PORT, port);
  CheckDlgButton(IDC_AUTO_WRAP, m_bAutoWrap ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CTelnetSettingDlg::OnPortChange() {
  char text[11] = {};
  GetDlgItemText(IDC_SETTING_PORT, text, sizeof text);
  // Runs on every edit and reads at most 10 characters. atoi takes the leading digits, so "2323x"
  // gives 2323 and text without digits gives 0.
  m_nPort = std::atoi(text);
}

// Toggles the member rather than reading the box, so it depends on the box starting in the state
// OnInitDialog set.
void CTelnetSettingDlg::OnAutoWrap() { m_bAutoWrap = !m_bAutoWrap; }

void CTelnetSettingDlg::OnOK() {
  if (m_pTerminal) {
    // Only OK writes to the terminal; Cancel leaves it as it was.
    m_pTerminal->m_nPort = m_nPort;
    m_pTerminal->m_bAutoWrap = m_bAutoWrap;
  }
  EndDialog(IDOK);
}

// Print range --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTelnetPrintDlg, CDialog)
ON_BN_CLICKED(IDC_PRINT_SCREEN, OnScreen)
ON_BN_CLICKED(IDC_PRINT_SELECTION, OnSelectedText)
ON_BN_CLICKED(IDC_PRINT_BUFFER, OnEntireBuffer)
ON_BN_CLICKED(IDC_PRINT_SETUP, OnSetup)
END_MESSAGE_MAP()

CTelnetPrintDlg::CTelnetPrintDlg(CTelnetView* pView, CPrintDialog* pPD)
    : CDialog(IDD_TELNET_PRINT, pView), m_pView(pView), m_pPD(pPD) {
  if (m_pPD) m_savedPd = m_pPD->m_pd;
}

BOOL CTelnetPrintDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  CheckRadioButton(IDC_PRINT_SCREEN, IDC_PRINT_BUFFER, IDC_PRINT_SCREEN);
  if (m_pView) {
    m_pView->m_nPrintRange = CTelnetView::printScreen;
    // Screen is checked and also set in the view to match. The selection choice is disabled when
    // the terminal has no selection.
    if (m_pView->GetTerminal().m_nSelStartLine < 0)
      if (CWnd* pItem = GetDlgItem(IDC_PRINT_SELECTION)) pItem->EnableWindow(FALSE);
  }
  return TRUE;
}

void CTelnetPrintDlg::OnScreen() {
  if (m_pView) m_pView->m_nPrintRange = CTelnetView::printScreen;
}

void CTelnetPrintDlg::OnSelectedText() {
  if (m_pView) m_pView->m_nPrintRange = CTelnetView::printSelection;
}

void CTelnetPrintDlg::OnEntireBuffer() {
  if (m_pView) m_pView->m_nPrintRange = CTelnetView::printBuffer;
}

void CTelnetPrintDlg::OnSetup() {
  if (!m_pPD) return;
  m_pPD->m_pd.Flags |= PD_PRINTSETUP;
  // PD_PRINTSETUP is set only for this call so that the printer setup dialog shows, and cleared
  // afterwards so the print dialog later runs as usual; without an application the result is
  // IDCANCEL.
  m_nSetupResult = AfxGetApp() ? AfxGetApp()->DoPrintDialog(m_pPD) : IDCANCEL;
  m_pPD->m_pd.Flags &= ~PD_PRINTSETUP;
}
