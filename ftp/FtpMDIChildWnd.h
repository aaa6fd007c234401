#pragma once
// CFtpMDIChildWnd: the FTP window. A service window with a toolbar, a status
// bar (status text, progress gauge, transfer type) and two panes: the remote
// directory tree and the file list of the current directory.
//
// It drives one FTP session at a time through its control client
// (CFtpClient), which reports with WM_FTP_STATUS and calls the window back
// (CFtpClientOwner). The window decides the next command from the kind of
// the one that completed; jobs over several files advance one file per
// message the window posts to itself, so the window stays responsive.
//
// Session logic is in FtpSession.cpp, the transfer jobs in FtpTransfers.cpp,
// the frame, its panes and commands in FtpMDIChildWnd.cpp.

#include <deque>
#include <memory>
#include <vector>

#include "controls/GaugeBar.h"
#include "controls/MinPaneSplitterWnd.h"
#include "ftp/FtpNodeData.h"
#include "net/FtpClient.h"
#include "platform/ui/Bars.h"
#include "shell/QVMDIChildWnd.h"

class CFtpDirectoryView;
class CFtpDoc;
class CFtpFileView;
class CFtpDataClient;
struct CFtpHostEntry;

// Posted by the window to itself: the next item of a download or delete job.
#define WM_FTP_DOWNLOAD_STEP 0xBD3
#define WM_FTP_DELETE_STEP 0xBD4

// What the download step does with its item.
enum : int {
  FTP_ACTION_DOWNLOAD = 0,  // ask where to save
  FTP_ACTION_VIEW = 1,      // fetch into the view folder and open
  FTP_ACTION_BY_NAME = 2,   // a name the user typed, or a link fetched as a file
  FTP_ACTION_LINK = 3,      // a symbolic link tried as a directory first
};

class CFtpToolBar : public CToolBar {
  DECLARE_DYNAMIC(CFtpToolBar)
};

class CFtpMDIChildWnd : public CQVMDIChildWnd, public CFtpClientOwner {
  DECLARE_DYNCREATE(CFtpMDIChildWnd)

 public:
  CFtpMDIChildWnd();
  ~CFtpMDIChildWnd() override;

  // What the control client calls.
  CWnd* GetFtpStatusWindow() override { return this; }
  void SetStatusText(const char* pszText, int nPane) override;
  void UpdateProgress(long long nBytes) override;
  LRESULT SendNlst() override;
  void ClearBusy() override { m_bBusy = FALSE; }
  int GetListingMode() override { return m_listing.nMode; }
  void SetRefreshAfterDelete() override { m_bRefreshAfterDelete = TRUE; }

  // The session.
  // Starts a session with the credentials, or hands them to a new FTP
  // window when this one has a session already.
  void StartSession(const CString& strHost, const CString& strUser, const CString& strPassword);
  // Starts this window's session for a host given when it was opened.
  void ConnectToHost(const CFtpHostEntry& entry);
  void RequestListing();
  void ChangeDir();
  void Refresh();
  void ResetSession();
  void UpdateTitle();
  void SetCurrentDirectory(const CString& strDirectory) { m_strCurrentDir = strDirectory; }
  void UpdateListing(const CString& strDirectory, CFtpDataClient* pData);
  void PairNonUnixListing();
  void Stop();
  // Gives the client a command, recording its kind first.
  void DoCommand(const CString& strCommand, int nKind);

  // The transfer jobs.
  void SendType();
  void RestoreTypeA();
  void OnTypeDone();
  void SendRetr();
  void SendStor();
  // FILEKIND_TEXT when every byte of the file is printable text, else 0.
  static int IsTextFile(const CString& strPath);
  void ViewFile(const CString& strPath);
  // Starts a download or view of the file list's selected files.
  void StartDownload(int nAction);
  // The remote path of a name in the current directory ("/" not doubled).
  CString RemotePathOf(const CString& strName) const;

  CFtpDoc* GetFtpDocument() const;
  CFtpDirectoryView* GetDirectoryView() const { return m_pDirView; }
  CFtpFileView* GetFileView() const { return m_pFileView; }
  CGaugeBar& GetStatusBar() { return m_wndStatusBar; }
  CFtpClient* GetClient() const { return m_pClient.get(); }
  BOOL IsClientConnected() const;
  // Neither a transfer nor a command is running: the user may start one.
  BOOL IsIdle() const { return !m_bBusy && !m_bCommandPending; }
  // A retr or stor is running.
  BOOL IsTransferring() const;
  // The program is about to exit: a running transfer asks first, as closing
  // the window does. A Yes stands while that exit goes on.
  BOOL QueryExit() override;
  void ForgetExitAnswer() override { m_bStopAgreedForExit = FALSE; }

  BOOL LoadToolbar() override;
  void ApplyToolTips() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int nCmdShow = -1) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Session state.
  CString m_strHost;
  CString m_strUser;
  CString m_strPassword;
  CString m_strCurrentDir;
  CString m_strSavedDir;
  CString m_strTarget;
  BOOL m_bBusy = FALSE;
  // The user agreed to stop the transfer when the exit under way asked.
  BOOL m_bStopAgreedForExit = FALSE;
  // A command has been given to the client and has not completed; the next
  // one waits for it (directory changes and TYPE do not set busy).
  BOOL m_bCommandPending = FALSE;
  BOOL m_bRefreshAfterDelete = FALSE;
  BOOL m_bReconnecting = FALSE;
  int m_nAction = FTP_ACTION_DOWNLOAD;
  // The listing mode, the kind of the command last given to the client
  // (nCommandKind) and the non-Unix lines and names.
  CFtpListingState m_listing;
  int m_nKindAtStop = 0;
  int m_nPendingTransfer = 0;
  CString m_strViewFilePath;
  // Every file fetched for viewing, newest first; removed with the window.
  std::vector<CString> m_viewFiles;
  // The running download, view or delete job: entries of the tree in Unix
  // mode; in non-Unix and by-name jobs one null item standing for the target.
  std::deque<CFtpNodeData*> m_queue;
  BOOL m_bTypeAOnServer = TRUE;
  BOOL m_bAsciiSetting = FALSE;
  CString m_strLocalFile;
  CFtpNodeData* m_pEntryInProgress = nullptr;
  BOOL m_bTransferPending = FALSE;
  BOOL m_bUploadDisabled = TRUE;
  // A retrieval of the running job was refused with 550.
  BOOL m_bRetrievalRefused = FALSE;

 protected:
  void KeepPanesUsable() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  // What became of a running transfer that the user was asked about: Stop
  // (agreed to), Keep (No), Ended (it ended meanwhile, or none ran), Gone
  // (the window was closed while the question was up, and this object
  // with it).
  enum class StopAnswer { Stop, Keep, Ended, Gone };
  // Before the window closes: a running transfer is aborted (ABOR) once the
  // user has agreed (asked once on the way out of the program), and an
  // upload cut short is reported as a partial file on the server. Keep
  // when the user keeps the window.
  StopAnswer AbortTransferForClose();
  afx_msg void OnDestroy();
  afx_msg void OnWinIniChange(LPCTSTR lpszSection);
  afx_msg LRESULT OnFtpStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteStep(WPARAM wParam, LPARAM lParam);

  afx_msg void OnConnect();
  afx_msg void OnExit();
  afx_msg void OnCloseFtp();
  afx_msg void OnDownload();
  afx_msg void OnViewFile();
  afx_msg void OnUpload();
  afx_msg void OnDelete();
  afx_msg void OnRetrieveByName();
  afx_msg void OnChangeRemoteDirectory();
  afx_msg void OnRefresh();
  afx_msg void OnStop();
  afx_msg void OnBinary();
  afx_msg void OnAscii();
  afx_msg void OnMakeDirectory();
  afx_msg void OnRemoveDirectory();
  afx_msg void OnEditNothing();
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDownload(CCmdUI* pCmdUI);
  afx_msg void OnUpdateUpload(CCmdUI* pCmdUI);
  afx_msg void OnUpdateConnectedIdle(CCmdUI* pCmdUI);
  afx_msg void OnUpdateRefresh(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStop(CCmdUI* pCmdUI);
  afx_msg void OnUpdateBinary(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAscii(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  void OnLoggedIn();
  void OnCommandComplete();
  void OnDataPortRefused();
  void OnDirectoryChanged();
  void CreateClient();
  void ClearJob();
  void ShowStatusId(UINT nId);
  void CompleteRetr();
  void OpenLastViewFile();
  // The download step's item: picks the name, makes the local file;
  // FALSE when the item is skipped.
  BOOL PrepareDownloadItem();
  BOOL PrepareViewFile(const CString& strBase, const CString& strExt);
  // Whether to stop the running transfer and close, No the default.
  StopAnswer AskStopTransfer();

  std::unique_ptr<CFtpClient> m_pClient;
  CMinPaneSplitterWnd m_wndSplitter;
  CGaugeBar m_wndStatusBar;
  CFtpToolBar m_wndToolBar;
  CFtpDirectoryView* m_pDirView = nullptr;
  CFtpFileView* m_pFileView = nullptr;
};

// Opens a new FTP window through the FTP template. With an entry the window
// logs in to that host at once; without one it shows its connect dialog.
// FALSE while another opening is under way, with ten FTP windows open (the
// user has been told), or when the window could not be made.
BOOL OpenFtpWindow(const CFtpHostEntry* pEntry);
