/*
 * Implements the FTP window's small dialogs. The remote-path dialog fills its edit from the [FTP]
 * RemoteFile or RemoteDir setting, by mode. The directory-name dialog takes the typed name on OK.
 * The file dialog checks the chosen path: it returns TRUE to keep itself open after showing a
 * message, and FALSE to accept.
 */
#include "ftp/FtpDialogs.h"

#include "ftp/FtpStrings.h"
#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/ui/DDX.h"
#include "shell/ProfileValue.h"

namespace {

constexpr UINT kRemotePathTemplate = 247;
constexpr UINT kDirNameTemplate = 279;
// The longest remote path read from the settings.
constexpr int kMaxRemotePath = 127;

}  // namespace

// CFtpRemotePathDlg ---------------------------------------------------------------------

CFtpRemotePathDlg::CFtpRemotePathDlg(BOOL bFileMode, CWnd* pParent)
    : CDialog(kRemotePathTemplate, pParent), m_bFileMode(bFileMode) {}

void CFtpRemotePathDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_FTP_REMOTE_PATH, m_strPath);
}

BOOL CFtpRemotePathDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bFileMode) {
    m_strPath = ReadIni("FTP", "RemoteFile", "", kMaxRemotePath);
  } else {
    m_strPath = ReadIni("FTP", "RemoteDir", "", kMaxRemotePath);
    // Directory mode reuses template 247 and only changes its title.
    SetWindowText(AfxLoadString(IDS_FTP_CHANGE_REMOTE_DIRECTORY));
  }
  UpdateData(FALSE);
  return TRUE;
}

// CFtpDirNameDlg ------------------------------------------------------------------------

CFtpDirNameDlg::CFtpDirNameDlg(CWnd* pParent) : CDialog(kDirNameTemplate, pParent) {}

void CFtpDirNameDlg::OnOK() {
  // Read straight from the control; this dialog has no data exchange.
  GetDlgItemText(IDC_FTP_DIRECTORY_NAME, m_strName);
  EndDialog(IDOK);
}

// CFtpFileDialog ------------------------------------------------------------------------

CFtpFileDialog::CFtpFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                               LPCTSTR lpszFilter, CWnd* pParentWnd, BOOL bSaveMode)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd),
      m_bSaveMode(bSaveMode) {}

BOOL CFtpFileDialog::OnFileNameOK() {
  CString path = GetPathName();
  CFileStatus status;
  // Only save mode rejects an existing read-only file; a directory of that name does not trip this
  // test.
  if (m_bSaveMode && CFile::GetStatus(path, status) && (status.m_attribute & CFile::directory) == 0 &&
      (status.m_attribute & CFile::readOnly) != 0) {
    CString text;
    text.Format(AfxLoadString(IDS_FTP_FILE_READ_ONLY), path.c_str());
    AfxMessageBox(text);
    return TRUE;
  }
  if (path.IsEmpty()) return TRUE;
  if (m_bSaveMode) {
    // The folder the file goes into; a file directly under the root is in
    // "/".
    int slash = path.ReverseFind('/');
    // "/home/joe/a.txt" gives "/home/joe"; "/a.txt" (slash at 0) and a name without a slash (-1)
    // both give "/".
    path = slash <= 0 ? CString("/") : path.Left(slash);
  }
  // Saving needs the target folder to exist; uploading needs the file itself.
  BOOL bExists = m_bSaveMode ? AfxDirectoryExists(path) : AfxFileExists(path);
  if (!bExists) {
    CString text;
    text.Format(AfxLoadString(m_bSaveMode ? IDS_FTP_NO_SUCH_DIRECTORY : IDS_FTP_NO_SUCH_FILE), path.c_str());
    AfxMessageBox(text);
    return TRUE;
  }
  return FALSE;
}
