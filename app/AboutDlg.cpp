/*
 * Shows the About box with the version, build and product-line texts, centred on its parent. Its
 * product-info button opens a second modal dialog that shows the contents of prodinfo.txt from the
 * data directory.
 */
#include "app/AboutDlg.h"

#include "net/WholeFile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "shell/Globals.h"
#include "shell/ShellStrings.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_BN_CLICKED(IDC_ABOUT_PRODINFO, OnProductInfo)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_ABOUT_VERSION, g_VersionText);
  SetDlgItemText(IDC_ABOUT_BUILD, g_BuildText);
  SetDlgItemText(IDC_ABOUT_PRODUCT, AfxLoadString(IDS_PRODUCT_LINE));
  CenterWindow();
  return TRUE;
}

void CAboutDlg::OnProductInfo() {
  CProductInfoDlg dlg(this);
  dlg.DoModal();
}

BEGIN_MESSAGE_MAP(CProductInfoDlg, CDialog)
END_MESSAGE_MAP()

CProductInfoDlg::CProductInfoDlg(CWnd* pParent) : CDialog(IDD_PRODUCT_INFO, pParent) {}

CString CProductInfoDlg::ReadProductInfo(const char* pszPath) {
  CString data;
  if (!ReadWholeFile(pszPath, data)) return CString();
  return CString(data.c_str());
}

BOOL CProductInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_PRODUCT_INFO_TEXT, ReadProductInfo(g_DataDir + "prodinfo.txt"));
  // The text is to be read, not picked: the focus goes to OK, so it is not
  // shown selected.
  if (CWnd* pOk = GetDlgItem(IDOK)) {
    GotoDlgCtrl(pOk);
    // FALSE tells the dialog framework that focus was set here. TRUE would let it move focus to
    // the first tab-stop control instead.
    return FALSE;
  }
  return TRUE;
}
