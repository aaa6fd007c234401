#pragma once
// CSuiteApp: the application object. It starts the program (one instance per
// user), owns the process-wide state that is not a window (the document
// templates of every service, the dial-up object, the login dialog, the exit
// requests of the login protocol, the toolbar and view options, the mail
// data paths and the provider configuration), watches the line and the exit
// requests at idle time, and shuts everything down in order.
//
// The program has one instance, made by main(); others reach it through
// GetSuiteApp().

#include <memory>

#include "platform/core/String.h"
#include "platform/ui/WinApp.h"
#include "shell/MailboxSettings.h"

class CDialer;
class CDocTemplate;
class CLoginDlg;
class CMainFrame;
class CMultiDocTemplate;
class CNotifyWnd;
class CProviderConfig;
class CSingleInstance;
struct CInstanceRequest;

// Status bar bitmaps of the main frame: the new-mail pane (1) and the
// connection pane (2).
#define IDB_NO_NEW_MAIL 215
#define IDB_NEW_MAIL 216
#define IDB_ONLINE 218
#define IDB_OFFLINE 723

// Commands of the application's own map.
#define ID_INTERNET_EMAIL 32822
#define ID_INTERNET_NEWS 32823
#define ID_INTERNET_WEB 32824
#define ID_INTERNET_TELNET 32826
#define ID_INTERNET_FTP 32827
#define ID_INTERNET_IRC 32829
#define ID_ACCOUNT_INFORMATION 32777
#define ID_DISCONNECT 33413

class CSuiteApp : public CWinApp {
 public:
  CSuiteApp();
  ~CSuiteApp() override;

  BOOL InitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;
  CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;

  // Non-null while a connection exists or is being made.
  CDialer* GetDialer() const { return m_pDialer; }
  void SetStatusPaneText(const char* pszText, int nPane);
  void SetStatusPaneBitmap(UINT nIDBitmap, int nPane);
  // Makes sure a connection exists before a network client starts: opens
  // the login dialog when none is open and runs the message loop until it
  // has gone. FALSE when no connection came about, and when a quit request
  // ended the wait (the request stays pending for the main loop).
  BOOL EnsureConnected();
  // Handles the next waiting message, unless it is a quit request; returns
  // the id of the message handled last.
  UINT PumpOneMessage();
  // TRUE when the desktop asks for high-contrast colours.
  BOOL IsHighContrast();
  // Opens the modeless login dialog.
  BOOL StartConnect();
  // Ends the login exchange and the connection; the connection pane shows
  // off line and the new-mail notifier stops.
  BOOL Disconnect();
  // Drops the connection and the pending Telnet host (at exit).
  BOOL DropSession();
  void LoadSettings();
  void SaveSettings();
  // The current mailbox from the profile; FALSE when its directory cannot
  // be made (the user has been told).
  BOOL LoadMailboxSettings();
  // Sends WM_TOOLBAR_CHANGED to the frame of every view of every document.
  void BroadcastToolbarChange(BOOL bReload);

  // Starts the program's close: every service window is asked to close
  // (documents may ask to save), then the main frame closes. Used for the
  // login protocol's exit requests; a window that refuses keeps the program
  // running.
  void CloseProgram();
  // A request from a later start or another program of the same user.
  void OnInstanceRequest(const CInstanceRequest& request);

  CMainFrame* GetMainFrame() const;

  CMultiDocTemplate* m_pTelnetTemplate = nullptr;
  CMultiDocTemplate* m_pFtpTemplate = nullptr;
  CMultiDocTemplate* m_pIrcTemplate = nullptr;
  CMultiDocTemplate* m_pIrcChanTemplate = nullptr;
  CMultiDocTemplate* m_pIrcListTemplate = nullptr;
  CMultiDocTemplate* m_pNewsTemplate = nullptr;
  CMultiDocTemplate* m_pGetMailTemplate = nullptr;
  CMultiDocTemplate* m_pSendMailTemplate = nullptr;
  CMultiDocTemplate* m_pWebTemplate = nullptr;
  CMultiDocTemplate* m_pPostNewsTemplate = nullptr;
  CMultiDocTemplate* m_pOutboxTemplate = nullptr;
  CDialer* m_pDialer = nullptr;  // owned
  // The modeless login dialog while it exists; the dialog clears it.
  CLoginDlg* m_pLoginDlg = nullptr;
  // Set by the login protocol: the account has expired (the program closes
  // five minutes after m_dwExpiredTick), or the password was refused (it
  // closes at the next idle time).
  BOOL m_bAccountExpired = FALSE;
  BOOL m_bExitNow = FALSE;
  DWORD m_dwExpiredTick = 0;
  CString m_strLoginPassword;
  int m_bToolTips = 0;
  int m_bStatusHelp = 0;
  int m_bLargeButtons = 0;
  int m_bColorButtons = 1;
  int m_bViewToolbar = 0;
  int m_bViewStatusbar = 0;
  // The user (or the login protocol) asked to close the main frame: the
  // service windows close first, then the frame.
  BOOL m_bExitPending = FALSE;
  CString m_strLoginName;
  CString m_strAddrBookFile;
  CString m_strMailFoldFile;
  CString m_strCriteriaFile;
  CString m_strDatabaseFile;
  CString m_strHelpDir;
  CString m_strHelpFile;
  // host or host:port for the next Telnet window.
  CString m_strPendingTelnetHost;
  int m_nOpenFilterIndex = 0;
  BOOL m_bOpeningTelnet = FALSE;
  BOOL m_bOpeningCompose = FALSE;
  BOOL m_bOpeningFtp = FALSE;
  // The new-mail notifier; its destructor clears the pointer.
  CNotifyWnd* m_pNotifyWnd = nullptr;
  int m_bMsgRetrievedUndeleted = 0;
  CProviderConfig* m_pProviderConfig = nullptr;  // owned

  afx_msg void OnInternetEmail();
  afx_msg void OnDisconnect();

  DECLARE_MESSAGE_MAP()

 private:
  BOOL ClaimSingleInstance();
  void InstallNetHooks();
  void CreateDocTemplates();
  void RecordInstance(BOOL bRecord);
  void OpenMailto(const CString& strAddress, const CString& strSubject);
  // The login protocol's exit request has been acted on.
  BOOL m_bForcedExitStarted = FALSE;
  BOOL m_bSettingsLoaded = FALSE;
  std::unique_ptr<CSingleInstance> m_pInstance;
};

// The application object.
CSuiteApp* GetSuiteApp();

// Pane nPane of the main frame's status bar: 0 messages, 1 new mail,
// 2 connection.
void SetStatusText(const char* pszText, int nPane);
void SetMainStatusIcon(UINT nIDBitmap, int nPane);
