#pragma once
// The About box (template 100, "About Wendaro"): the version and build
// texts and the product line, centred on its parent; its "Prod. Info."
// button shows the installed products (template 302, "Installed Products
// Information"): the whole file prodinfo.txt of the data directory.

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define IDD_ABOUTBOX 100
#define IDC_ABOUT_BUILD 1118
#define IDC_ABOUT_VERSION 1239
#define IDC_ABOUT_PRODUCT 1254
#define IDC_ABOUT_PRODINFO 1282
#define IDD_PRODUCT_INFO 302
#define IDC_PRODUCT_INFO_TEXT 1143

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnProductInfo();
  DECLARE_MESSAGE_MAP()
};

class CProductInfoDlg : public CDialog {
 public:
  explicit CProductInfoDlg(CWnd* pParent = nullptr);

  // The text shown: the file's bytes up to the first NUL; empty when the
  // file is missing, empty or unreadable.
  static CString ReadProductInfo(const char* pszPath);

 protected:
  BOOL OnInitDialog() override;
  DECLARE_MESSAGE_MAP()
};
