#pragma once
// CFtpApiWnd: the ftp: link service. It runs one FTP connection for the web
// browser (shell/FtpLinkSession.h says how the browser drives it): a hidden
// window ("FtpApiWnd") to which its control connection (CFtpApiClient)
// reports with WM_FTPAPI_EVENT, turned here into notifications to the owner
// window. The FTP window does not use it.
//
// The browser makes one through ShellServices().createFtpLinkSession and
// owns it; deleting it closes the session. A temporary file it made for a
// retrieval without a local file is removed when the next ChangeDir,
// Retrieve or Reset drops its name, and when the window goes.

#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "platform/ui/Wnd.h"
#include "shell/FtpLinkSession.h"

class CFtpApiClient;

// The n-th field (1-based) of a text whose fields are separated by runs of
// blanks, tabs, CR and LF, into strField; nField -1 takes the last field
// (separators at the end ignored). An empty text gives "" and -1; otherwise
// 0, with "" when there is no such field.
int GetBlankField(const CString& strText, CString& strField, int nField);

// One line of a Unix long-format listing ("drwxr-xr-x 2 joe joe 4096 Jan 1
// 00:00 pub", its line end included) into an entry. FALSE for a line that
// gives none: shorter than 40 characters (line end included), or without a
// name after the permissions and the seven fields that follow them (link
// count, owner, group, size, month, day, time or year). The name is the rest
// of the line, blanks inside it included; for a symbolic link the " -> "
// and its target are not part of it.
BOOL FtpApiParseListLine(const CString& strLine, CFtpApiListEntry& entry);

class CFtpApiWnd : public CWnd, public CFtpLinkSession {
 public:
  // The operations (the last command given to the client).
  enum Operation : int {
    opNone = 0,
    opRetrieve = 5,
    opList = 8,
    opChangeDir = 12,
  };

  CFtpApiWnd();
  ~CFtpApiWnd() override;

  BOOL Open(CWnd* pOwner, UINT nNotifyMsg, const CString& strHost, const CString& strUser,
            const CString& strPassword, int nPort) override;
  BOOL List(const CString& strPath) override;
  BOOL ChangeDir(const CString& strPath, BOOL bAscii) override;
  BOOL ChangeDirOnly(const CString& strPath) override;
  BOOL Retrieve(const CString& strPath, const CString& strLocalFile, BOOL bAscii) override;
  void Reset() override;

  BOOL IsLoggedIn() const override { return m_bLoggedIn; }
  BOOL GetDirectoryOk() const override { return m_bDirOk; }
  void SetDirectoryOk(BOOL bOk) override { m_bDirOk = bOk; }
  int GetListingCount() const override { return static_cast<int>(m_listing.size()); }
  const CFtpApiListEntry& GetListingEntry(int nIndex) const override { return *m_listing.at(nIndex); }
  const CString& GetLocalFile() const override { return m_strLocalFile; }
  CString GetFailureText() const override;

  CFtpApiClient* GetClient() const { return m_pClient; }
  int GetOperation() const { return m_nOperation; }

 protected:
  // WM_FTPAPI_EVENT: a report of the control connection (wParam the code,
  // lParam the byte count of a progress report).
  afx_msg LRESULT OnFtpEvent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ParseListing();
  void Notify(int nCode, LPARAM lParam = 0);
  void DeleteListing();
  // Empties the local file name; a temporary file made here goes with it.
  void DropLocalFile();
  void DeleteClient();

  BOOL m_bLoggedIn = FALSE;
  BOOL m_bDirOk = FALSE;
  std::vector<std::unique_ptr<CFtpApiListEntry>> m_listing;
  CString m_strLocalFile;
  CFtpApiClient* m_pClient = nullptr;  // owned
  HWND m_hOwner = nullptr;             // the owner window, by handle: it may go first
  UINT m_nNotifyMsg = 0;
  int m_nOperation = opNone;
  CString m_strRetryPath;
  BOOL m_bRetryAscii = FALSE;
  BOOL m_bDirOnly = FALSE;

  CString m_strOwnTempFile;  // the temporary file this window made, if any
};
