#pragma once
// The "Application Association" sheet: one page, the helper applications
// that open downloaded and attached files by extension (the browser's
// helper table, reached through the services table because the file opener
// that keeps it lies above the network layer). The page writes to the table
// as each button is pressed; OK and Cancel of the sheet change nothing more.

#include "platform/core/String.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PropertySheet.h"

// The template and its controls.
#define IDD_HELPER_APPS 714
#define IDC_HELPER_REMOVE 1044
#define IDC_HELPER_EXTENSIONS 1047
#define IDC_HELPER_APPLICATION 1048
#define IDC_HELPER_ADD 1050
#define IDC_HELPER_LIST 1091
#define IDC_HELPER_BROWSE 1124

// An extension as the helper table keeps it: blanks around it and a leading
// dot removed, in lower case (the file opener looks extensions up so).
CString NormalizeExtension(const CString& strExtension);

class CHelperAppPage : public CPropertyPage {
 public:
  CHelperAppPage();
  ~CHelperAppPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CEdit m_editExtensions;
  CListBox m_lstApps;  // rows: the extension text, a tab, the application
  CEdit m_editApplication;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnSelectRow();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

class CSettingsGeneric : public CPropertySheet {
 public:
  // pszCaption: "Application Association". The sheet has no Apply button.
  CSettingsGeneric(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CSettingsGeneric() override;

  CHelperAppPage m_pageHelperApp;
};
