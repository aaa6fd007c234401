#pragma once
// CSaveFileDlg: the download window ("Save File", template 209). It fetches
// one document the browser does not show itself over its own connection
// (HTTP, an FTP session of the ftp: link service, or gopher), shows the
// address, the last status line, the time since the start and the helper
// application, writes the body to the request's save file, enters it in the
// disk cache, and at the end hands the file on by the request's flags: to
// the helper application, to a DDE viewer, or to the program's own viewers
// (the file opener's getFileKind and openFile services).
//
// Files. A save file is only replaced once its document is complete: HTTP
// bodies and FTP files are written to a temporary file beside it, renamed
// over it at the end; a gopher reply is written whole at the end. A failed
// or cancelled download removes only its temporary file, never a file the
// user had. A request without a save file downloads into its disk cache
// file, whose name is taken (an empty file) for the download's lifetime.
//
// Lifetime. The window is made by its constructor, parented to the
// request's target view (the main window when none) and hidden when the
// request's showProgress is 0. Every end (done, failed, cancelled) posts
// WM_CLOSE to the window itself, so the transfer is released from the
// message loop, never inside a client's notification; the window then
// destroys and deletes itself. A lost FTP connection releases the transfer
// at once and leaves the window open until the user closes it.

#include <memory>
#include <vector>

#include "net/WebRequest.h"
#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

class CAtomicFileWriter;
class CDiskCacheItem;
class CWebConnection;

#define IDD_SAVE_FILE 209
#define IDC_SAVE_FILE_ADDRESS 1118
#define IDC_SAVE_FILE_STATUS 1119
#define IDC_SAVE_FILE_ELAPSED 1121
#define IDC_SAVE_FILE_HELPER 1048

class CSaveFileDlg : public CDialog {
 public:
  // Takes the request over and creates the window (m_hWnd stays null when
  // it cannot be made).
  explicit CSaveFileDlg(std::unique_ptr<CWebRequest> pRequest);
  ~CSaveFileDlg() override;

  // Starts the transfer by the address's scheme. TRUE when one is under
  // way; FALSE when none was started (the user was told why, or cancelled a
  // question) and the window is closing, or was closed while the transfer
  // waited for the login (then nothing is said).
  BOOL Start();
  // Before Start: the save file gets the document only when its bytes have
  // this digest (a picture fetched again to save the one shown, which the
  // server may have changed meanwhile); other bytes leave the file alone and
  // a box says the picture shown is no longer kept. An HTTP body goes to a
  // temporary file of the program's own until it has been checked.
  void SaveOnlyWithDigest(const CString& digest);

  // What the window shows and works on.
  const CString& GetAddressText() const { return m_strAddress; }
  const CString& GetStatusText() const { return m_strStatus; }
  const CWebRequest& GetRequest() const { return *m_pRequest; }
  CWebConnection* GetConnection() const { return m_pConnection.get(); }

  // The download windows open now, oldest first (a DDE client cancels one
  // by its request's progress id).
  static std::vector<CSaveFileDlg*> GetOpenWindows();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnStop();
  afx_msg LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnored(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReadError(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNotModified(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRedirect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFtpEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGopherFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGopherDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL StartHttp();
  BOOL StartFtp();
  BOOL StartGopher();
  // A failure before or during the transfer: the box, then the window
  // closes.
  void Fail(UINT nIDPrompt);
  // "Cannot write to the file %s." for the file, then Close.
  void FailWrite(const CString& path);
  // Posts WM_CLOSE to the window.
  void Close();
  // The transfer, the unfinished files and the cache item go.
  void CleanUp();
  void EndProgress();
  void ShowFields();
  // The cache item, its size and type set, enters the disk cache under the
  // address; a save file other than the cache file is copied into it (a
  // failed copy removes the entry).
  void EnterInCache(const CString& saved);
  void FinishFtp();
  // With a digest to match: TRUE when the bytes have it; else the box, and
  // FALSE. TRUE without one.
  BOOL IsDocumentWanted(const void* pData, size_t nSize) const;
  // The checked HTTP body, in its temporary file, goes to the save file.
  void SaveCheckedBody(const CString& body);
  // The program's own viewers open the file; "Cannot recognize image
  // type." when no kind is known.
  void OpenWithViewers(const CString& file);
  BOOL IsCurrentHttpClient(LPARAM lParam) const;

  std::unique_ptr<CWebRequest> m_pRequest;
  // The cache key: the request's document key text.
  CString m_strAddress;
  CString m_strShownAddress;  // the URL, without any form data
  CString m_strStatus;
  CString m_strElapsed;
  CString m_strHelper;
  std::unique_ptr<CWebConnection> m_pConnection;
  std::unique_ptr<CDiskCacheItem> m_pItem;
  // An FTP file while it arrives: a temporary file beside the save file.
  std::unique_ptr<CAtomicFileWriter> m_pFtpFile;
  // The cache file's name was taken for this download (an empty file that
  // a failed download removes).
  BOOL m_bReservedCacheFile = FALSE;
  HWND m_hTargetView = nullptr;
  DWORD m_dwStart = 0;
  // SaveOnlyWithDigest: the digest, the file the user named, and the
  // temporary file an HTTP body goes to first (removed with the window).
  CString m_strDigest;
  CString m_strCheckedTarget;
  CString m_strCheckFile;
};

// Starts a download window for the request, which it takes over; TRUE when
// a transfer is under way. With a digest, the document is saved only when
// its bytes have it (CSaveFileDlg::SaveOnlyWithDigest).
BOOL StartDownloadWindow(std::unique_ptr<CWebRequest> pRequest, const CString& digest = CString());

// "hh:mm:ss" of a time in milliseconds.
CString FormatElapsed(DWORD dwMilliseconds);
