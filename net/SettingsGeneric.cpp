/*
 * Shows the helper table as list rows of extensions, a tab and the application, and writes to the
 * table through the shell services as Add and Remove are pressed. Selecting a row fills the two
 * boxes; Browse only fills the application box. Add and Remove do nothing when their service entry
 * is missing.
 */
#include "net/SettingsGeneric.h"

#include <vector>

#include "net/NetStrings.h"
#include "net/SplitLine.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "platform/ui/MessageBox.h"
#include "shell/Services.h"

namespace {

// The text of a row before its tab (the extensions), or after it.
CString RowColumn(const CString& row, int nColumn) {
  int tab = row.Find('\t');
  // A row without a tab is all extensions: column 0 is the whole row, column 1 empty.
  if (tab < 0) return nColumn == 0 ? row : CString();
  return nColumn == 0 ? row.Left(tab) : row.Mid(tab + 1);
}

// The extensions of a typed or listed text, each as the table keeps it;
// empty ones are dropped.
std::vector<CString> Extensions(const CString& text) {
  CStringArray fields;
  SplitLine(text, fields, ',');
  std::vector<CString> out;
  for (int i = 0; i < fields.GetSize(); ++i) {
    // Each field is normalized before the empty check, so a field of blanks or a lone dot is
    // dropped too.
    CString ext = NormalizeExtension(fields[i]);
    if (!ext.IsEmpty()) out.push_back(ext);
  }
  return out;
}

}  // namespace

CString NormalizeExtension(const CString& strExtension) {
  CString ext = strExtension;
  ext.Trim(' ');
  // Only blanks and one leading dot go: " .Txt " becomes "txt", "..doc" becomes ".doc".
  if (ext.Left(1) == ".") ext = ext.Mid(1);
  ext.MakeLower();
  return ext;
}

BEGIN_MESSAGE_MAP(CHelperAppPage, CPropertyPage)
ON_BN_CLICKED(IDC_HELPER_ADD, OnAdd)
ON_BN_CLICKED(IDC_HELPER_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_HELPER_BROWSE, OnBrowse)
ON_LBN_SELCHANGE(IDC_HELPER_LIST, OnSelectRow)
END_MESSAGE_MAP()

CHelperAppPage::CHelperAppPage() : CPropertyPage(IDD_HELPER_APPS) {}

CHelperAppPage::~CHelperAppPage() = default;

void CHelperAppPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HELPER_EXTENSIONS, m_editExtensions);
  DDX_Control(pDX, IDC_HELPER_LIST, m_lstApps);
  DDX_Control(pDX, IDC_HELPER_APPLICATION, m_editApplication);
}

BOOL CHelperAppPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The second stop lies at the page's right edge: the rows show their
  // extensions, the boxes below show the selected row's application.
  CRect rcPage, rcUnits(0, 0, 100, 100);
  GetClientRect(&rcPage);
  MapDialogRect(&rcUnits);
  // Converts the page width from pixels to dialog units: with a 400-pixel page and 100 dialog
  // units mapping to 150 pixels, the stop is 266.
  int stops[2] = {0, rcUnits.Width() > 0 ? rcPage.Width() * 100 / rcUnits.Width() : 0};
  m_lstApps.SetTabStops(2, stops);

  std::vector<CHelperApp> apps;
  if (ShellServices().listHelperApps) ShellServices().listHelperApps(apps);
  CString previous;
  for (const CHelperApp& app : apps) {
    // Rows without an application are not shown, and neither is a row whose extensions repeat the
    // row just before it.
    if (app.m_strApplication.IsEmpty() || app.m_strExtensions == previous) continue;
    previous = app.m_strExtensions;
    m_lstApps.AddString(app.m_strExtensions + "\t" + app.m_strApplication);
  }
  return TRUE;
}

void CHelperAppPage::OnAdd() {
  CString extensions, application;
  m_editExtensions.GetWindowText(extensions);
  m_editApplication.GetWindowText(application);
  if (extensions.IsEmpty() || application.IsEmpty()) {
    AfxMessageBox(IDS_FILL_IN_TEXT_BOX);
    return;
  }
  CShellServices& services = ShellServices();
  if (!services.setHelperApp) return;
  // Each extension is stored separately, while the row keeps the text as typed; pressing Add twice
  // lists two rows.
  for (const CString& ext : Extensions(extensions)) services.setHelperApp(ext, application);
  int nIndex = m_lstApps.AddString(extensions + "\t" + application);
  m_lstApps.SetCurSel(nIndex);
}

void CHelperAppPage::OnRemove() {
  int nSel = m_lstApps.GetCurSel();
  if (nSel == LB_ERR) return;
  CString row;
  m_lstApps.GetText(nSel, row);
  CShellServices& services = ShellServices();
  if (!services.clearHelperApp) return;
  // Only the table entries of this row's extensions are cleared; another row naming the same
  // extension stays listed.
  for (const CString& ext : Extensions(RowColumn(row, 0))) services.clearHelperApp(ext);
  m_lstApps.DeleteString(static_cast<UINT>(nSel));
  int nCount = m_lstApps.GetCount();
  if (nCount == 0) {
    m_editExtensions.SetWindowText("");
    m_editApplication.SetWindowText("");
    return;
  }
  // Selects the row that moved into the removed one's place, or the new last row: removing index 2
  // of 3 rows selects 1.
  int nNext = nSel < nCount ? nSel : nCount - 1;
  m_lstApps.SetCurSel(nNext);
  m_lstApps.SetTopIndex(nNext);
  // SetCurSel sends no LBN_SELCHANGE, so the boxes are refilled here.
  OnSelectRow();
}

void CHelperAppPage::OnSelectRow() {
  int nSel = m_lstApps.GetCurSel();
  if (nSel == LB_ERR) return;
  CString row;
  m_lstApps.GetText(nSel, row);
  m_editExtensions.SetWindowText(RowColumn(row, 0));
  m_editApplication.SetWindowText(RowColumn(row, 1));
}

void CHelperAppPage::OnBrowse() {
  CString title = AfxLoadString(IDS_LAUNCH_APPLICATION);
  CFileDialog dlg(TRUE, nullptr, "*.exe", OFN_HIDEREADONLY, AfxLoadString(IDS_EXE_FILTER), this);
  // The title string must outlive DoModal, since lpstrTitle points into it.
  dlg.m_ofn.lpstrTitle = title;
  if (dlg.DoModal() == IDOK) m_editApplication.SetWindowText(dlg.GetPathName());
}

CSettingsGeneric::CSettingsGeneric(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {
  // The page has already written each change, so an Apply button would have nothing to apply.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_pageHelperApp);
}

CSettingsGeneric::~CSettingsGeneric() = default;
