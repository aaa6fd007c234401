#pragma once
// The FTP window's smaller dialogs: the remote path ("Retrieve Remote File",
// template 247, also for changing the remote directory), the directory name
// ("FTP Directory Name", template 279) and the file dialog that chooses the
// local file of a download or an upload.

#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Dialog.h"

#define IDC_FTP_REMOTE_PATH 1119
#define IDC_FTP_DIRECTORY_NAME 1148

class CFtpRemotePathDlg : public CDialog {
 public:
  // bFileMode: a file to retrieve by name; else the directory to change to.
  CFtpRemotePathDlg(BOOL bFileMode, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strPath;
  BOOL m_bFileMode;
};

class CFtpDirNameDlg : public CDialog {
 public:
  explicit CFtpDirNameDlg(CWnd* pParent = nullptr);

  void OnOK() override;

  CString m_strName;
};

class CFtpFileDialog : public CFileDialog {
 public:
  // bSaveMode: where a download is saved; else the file to upload.
  CFtpFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                 LPCTSTR lpszFilter, CWnd* pParentWnd, BOOL bSaveMode);

  // Keeps the dialog open (TRUE) for a read-only download target, an empty
  // choice, or a folder or file that does not exist.
  BOOL OnFileNameOK() override;

  BOOL m_bSaveMode;
};
