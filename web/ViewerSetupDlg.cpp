/*
 * Runs the two modal dialogs for a document type the browser does not show. Viewer Setup either
 * saves the document through SaveAsDialog or runs Configure Viewer, seeded with the URL path's
 * extension and the MIME type. When Configure Viewer returns with an application, that application
 * is stored in g_WebSettings' helper table for the MIME type. Configure Viewer moves its two text
 * fields through DDX and checks them in OnOK before the base class runs that exchange.
 * UrlPathExtension derives the extension that is proposed.
 */
#include "web/ViewerSetupDlg.h"

#include "net/NetStrings.h"
#include "net/WebHooks.h"
#include "net/WebRequest.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "web/DownloadStrings.h"
#include "web/WebSettings.h"

// Configure Viewer -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConfigureViewerDlg, CDialog)
ON_BN_CLICKED(IDC_VIEWER_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CConfigureViewerDlg::CConfigureViewerDlg(CWnd* pParent) : CDialog(IDD_CONFIGURE_VIEWER, pParent) {}

BOOL CConfigureViewerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  // The MIME type is only displayed; DoDataExchange does not read it back.
  SetDlgItemText(IDC_VIEWER_MIME_TYPE, m_strMimeType);
  return TRUE;
}

void CConfigureViewerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_VIEWER_EXTENSIONS, m_strExtensions);
  DDX_Text(pDX, IDC_VIEWER_APPLICATION, m_strApplication);
}

void CConfigureViewerDlg::OnBrowse() {
  // Programs here carry no ".exe": the filter named so lists every file.
  CString filter = AfxLoadString(IDS_EXE_FILTER);
  filter.Replace("|*.exe|", "|*|");
  const CString title = AfxLoadString(IDS_LAUNCH_APPLICATION);
  // The dialog opens a file and has no default extension, so the chosen path goes into the field
  // exactly as picked.
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter, this);
  dlg.m_ofn.lpstrTitle = title;
  if (dlg.DoModal() == IDOK) SetDlgItemText(IDC_VIEWER_APPLICATION, dlg.GetPathName());
}

void CConfigureViewerDlg::OnOK() {
  CString extensions, application;
  GetDlgItemText(IDC_VIEWER_EXTENSIONS, extensions);
  GetDlgItemText(IDC_VIEWER_APPLICATION, application);
  // The trimmed copies serve only the check, because CDialog::OnOK runs DoDataExchange, which
  // reads the fields again untrimmed.
  extensions.Trim();
  application.Trim();
  UINT nMissing = 0;
  // Extensions are checked first, so when both fields are blank only the extensions message
  // appears.
  if (extensions.IsEmpty())
    nMissing = IDS_NEED_EXTENSION;
  else if (application.IsEmpty())
    nMissing = IDS_NEED_LAUNCHER;
  if (nMissing) {
    AfxMessageBox(nMissing, MB_OK | MB_ICONINFORMATION);
    // The field concerned: the message's id less 1466.
    if (CWnd* pField = GetDlgItem(static_cast<int>(nMissing) - 1466)) GotoDlgCtrl(pField);
    return;
  }
  CDialog::OnOK();
}

// Viewer Setup -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CViewerSetupDlg, CDialog)
ON_BN_CLICKED(IDC_VIEWER_SAVE_TO_DISK, OnSaveToDisk)
ON_BN_CLICKED(IDC_VIEWER_CONFIGURE, OnConfigureViewer)
END_MESSAGE_MAP()

CViewerSetupDlg::CViewerSetupDlg(const char* pszUrlPath, CWnd* pParent)
    : CDialog(IDD_VIEWER_SETUP, pParent), m_strUrlPath(pszUrlPath ? pszUrlPath : "") {}

BOOL CViewerSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CViewerSetupDlg::OnSaveToDisk() {
  if (SaveAsDialog(m_strUrlPath, m_strFileName, nullptr)) EndDialog(IDOK);
}

void CViewerSetupDlg::OnConfigureViewer() {
  CConfigureViewerDlg dialog(this);
  // For example, "/docs/report.pdf" proposes "pdf".
  dialog.m_strExtensions = UrlPathExtension(m_strUrlPath);
  dialog.m_strMimeType = m_strMimeType;
  if (dialog.DoModal() != IDOK) return;
  m_strApplication = dialog.m_strApplication;
  if (m_strApplication.IsEmpty()) return;
  // The typed extensions, not just the proposed one, go into the helper table with the
  // application.
  g_WebSettings.m_helpers.SetAssociation(m_strMimeType, HELPER_INVOKE_APPLICATION, dialog.m_strExtensions,
                                         m_strApplication);
  EndDialog(IDOK);
}

CString UrlPathExtension(const char* pszUrlPath) {
  const CString path(pszUrlPath ? pszUrlPath : "");
  const int slash = path.ReverseFind('/');
  const int dot = path.ReverseFind('.');
  // "/dir/a.tar.gz" gives "gz". "/a.b/c" has its dot at 2 and its slash at 4, so it gives nothing.
  // "file.html" has no slash (-1) and its dot at 4, so it gives "html". A path with neither has
  // both at -1 and gives nothing.
  return dot > slash ? path.Mid(dot + 1) : CString();
}
