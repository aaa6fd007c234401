#pragma once
// The two dialogs that ask what to do with a document of a type the browser
// does not show.
//
// "Viewer Setup" (template 210, modal): Save To Disk asks for a file with the
// Save File dialog and ends with IDOK and m_strFileName; Configure Viewer
// runs "Configure Viewer" and, once an application was given, makes it the
// helper of the MIME type (action 3, with the extensions typed) in the web
// settings' helper table and ends with IDOK and m_strApplication; Cancel
// ends with IDCANCEL and neither.
//
// "Configure Viewer" (template 807, modal): the type's extensions and the
// application that opens its documents; OK needs both (blanks trimmed) and
// keeps them as typed.

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#define IDD_VIEWER_SETUP 210
#define IDD_CONFIGURE_VIEWER 807
#define IDC_VIEWER_SAVE_TO_DISK 1119
#define IDC_VIEWER_CONFIGURE 1120
#define IDC_VIEWER_EXTENSIONS 1047
#define IDC_VIEWER_APPLICATION 1048
#define IDC_VIEWER_BROWSE 1124
#define IDC_VIEWER_MIME_TYPE 1142

class CConfigureViewerDlg : public CDialog {
 public:
  explicit CConfigureViewerDlg(CWnd* pParent = nullptr);

  CString m_strApplication;
  CString m_strMimeType;
  CString m_strExtensions;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

class CViewerSetupDlg : public CDialog {
 public:
  CViewerSetupDlg(const char* pszUrlPath, CWnd* pParent);

  CString m_strFileName;     // Save To Disk: the file chosen
  CString m_strApplication;  // Configure Viewer: the application given
  CString m_strUrlPath;
  CString m_strMimeType;  // set by the caller

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSaveToDisk();
  afx_msg void OnConfigureViewer();
  DECLARE_MESSAGE_MAP()
};

// The extension of a URL path as Configure Viewer proposes it: the text
// after the last "." of its last segment, or nothing.
CString UrlPathExtension(const char* pszUrlPath);
