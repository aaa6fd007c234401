#pragma once
// CSuiteApp: the application object. It starts the program (one instance per
// user), owns the process-wide state that is not a window (the document
// templates of every service, the dial-up object, the login dialog, the exit
// requests of the login protocol, the provider configuration), watches the
// line and the exit requests at idle time, and shuts everything down in
// order. It is the top of the program: the one place that links every
// service, fills in the table of services and registers every template.
//
// The program has one instance, made by main(); the rest of the program
// reaches it through GetSuiteApp() (shell/SuiteAppBase.h); the top's own
// classes use GetTheApp().

#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "shell/SuiteAppBase.h"

class CCmdUI;
class CDialer;
class CDocTemplate;
class CLoginDlg;
class CMainFrame;
class CSingleInstance;
struct CInstanceRequest;

// Commands of the application's own map (with the framework's File Open,
// About and Print Setup). They reach the application from the main menu,
// from every service window's menu and from the launch bar.
#define ID_INTERNET_EMAIL 32822
#define ID_INTERNET_WEB 32824
#define ID_INTERNET_TELNET 32826
#define ID_INTERNET_FTP 32827
#define ID_INTERNET_IRC 32829
#define ID_FILE_CONNECT 33514
#define ID_DISCONNECT 33413
#define ID_MESSAGE_OF_THE_DAY 33516
#define ID_SESSION_SUMMARY 32951
#define ID_ACCOUNT_INFORMATION 32777
#define ID_COMMUNICATION_SETTINGS 32941
#define ID_APPLICATION_ASSOCIATION 32942
#define ID_WINDOW_MINIMIZE_ALL 32840

class CSuiteApp : public CSuiteAppBase {
 public:
  CSuiteApp();
  ~CSuiteApp() override;

  BOOL InitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;
  CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;

  CDialer* GetDialer() const override { return m_pDialer.get(); }
  // The dial-up object of a new connection, replacing (and deleting) any
  // earlier one; null drops the connection object.
  void SetDialer(std::unique_ptr<CDialer> pDialer);
  BOOL EnsureConnected() override;
  BOOL StartConnect() override;
  BOOL Disconnect() override;
  BOOL IsLoginDialogOpen() const override { return m_pLoginDlg != nullptr; }
  CString GetDialupUserName() const override;
  void SetStatusPaneText(const char* pszText, int nPane) override;
  void SetStatusPaneBitmap(UINT nIDBitmap, int nPane) override;
  void RebuildInternetMenu() override;
  void OnChildCloseRefused() override;
  int GetLaunchBarWidth() override;
  int GetLaunchBarHeight() override;
  void ActivateSendMailWindow() override;
  void SetCloseHook(BOOL bInstall) override;

  // Drops the connection and the pending Telnet host (at exit).
  BOOL DropSession();
  void LoadSettings();
  void SaveSettings();

  // Starts the program's close at once: every service window is asked to
  // close (documents may ask to save), then the main frame closes. Used for
  // the login protocol's exit requests, from the idle handler while no box
  // or modal dialog is up and no login is awaited; a window that refuses
  // keeps the program running.
  void CloseProgram();
  // The login protocol's exit request is being acted on (CloseProgram).
  BOOL IsForcedExitStarted() const { return m_bForcedExitStarted; }
  // A window refused the exit under way: it is no longer pending (closing a
  // window later ends nothing). An exit the account service asked for is
  // given up, and the session it ended is dropped: the program runs on off
  // line and says so, and a later request of the service is acted on anew.
  void EndRefusedExit();
  // A new login's exchange with the account service begins: an expired
  // account an earlier login was told of, and the exit it asked for, go
  // with that login (unless that exit is already under way); this login's
  // answer says anew.
  void StartLoginExchange();
  // A request from a later start or another program of the same user.
  void OnInstanceRequest(const CInstanceRequest& request);

  CMainFrame* GetMainFrame() const;

  // The modeless login dialog while it exists; the dialog clears it.
  CLoginDlg* m_pLoginDlg = nullptr;
  // Set by the login protocol: the account has expired (the program closes
  // five minutes after m_dwExpiredTick, unless a later login begins first),
  // or the password was refused (it closes at the next idle time).
  BOOL m_bAccountExpired = FALSE;
  BOOL m_bExitNow = FALSE;
  DWORD m_dwExpiredTick = 0;
  CString m_strLoginPassword;

  // The service windows. E-Mail brings the mail window forward or, after
  // the mailbox choice where the profile asks for it, opens it; News and FTP
  // add a window on their document up to their limits, Telnet without one;
  // Web opens a new browser window (ten at most); IRC opens the server
  // window, or brings it forward while connected. Refused windows beep and
  // say why.
  afx_msg void OnInternetEmail();
  afx_msg void OnInternetNews();
  afx_msg void OnInternetWeb();
  afx_msg void OnInternetTelnet();
  afx_msg void OnInternetFtp();
  afx_msg void OnInternetIrc();
  // Connect, or disconnect after asking; the item reads as the one it does
  // and is greyed while the login dialog is open.
  afx_msg void OnFileConnect();
  afx_msg void OnUpdateFileConnect(CCmdUI* pCmdUI);
  // The line has gone: disconnect without asking.
  afx_msg void OnDisconnect();
  // Opens a file by its kind (app/FileOpener.h) and adds it to the recent
  // files; the dialog keeps the filter chosen last.
  afx_msg void OnFileOpen();
  // The provider's pages, in the chosen browser (shell/ExternalBrowser.h).
  afx_msg void OnMessageOfTheDay();
  afx_msg void OnSessionSummary();
  afx_msg void OnAccountInformation();
  // The settings sheets, modal over the main frame.
  afx_msg void OnCommunicationSettings();
  afx_msg void OnApplicationAssociation();
  // Minimizes every service window; greyed when none is left to minimize.
  afx_msg void OnWindowMinimizeAll();
  afx_msg void OnUpdateWindowMinimizeAll(CCmdUI* pCmdUI);
  afx_msg void OnAppAbout();

  DECLARE_MESSAGE_MAP()

 private:
  // A new window on the template's first document, unless it has nMaxViews
  // views (0: no limit); a new document when there is none.
  void OpenServiceWindow(CMultiDocTemplate* pTemplate, int nMaxViews);
  void OpenProviderPage(UINT nCommand);
  BOOL ClaimSingleInstance();
  void InstallNetHooks();
  void InstallServices();
  void CreateDocTemplates();
  void RecordInstance(BOOL bRecord);
  void OpenMailto(const CString& strAddress, const CString& strSubject);
  // The login protocol's exit request, watched in nested loops too.
  static constexpr UINT kForcedExitTickMs = 100;
  static void ForcedExitTimer(HWND hWnd, UINT nMsg, UINT_PTR nIDEvent, DWORD dwTime);
  void WatchForcedExit();
  void StopWatchingForcedExit();
  void OnForcedExitTick();
  // Takes the program off line once and says that it closes.
  void TellForcedExit();
  // The status line and light say that the service ended the session.
  void ShowSessionEnded();
  // The main frame's exchange with the account service has not ended.
  BOOL IsLoginExchangeRunning() const;
  UINT_PTR m_nForcedExitTimer = 0;
  BOOL m_bForcedExitTold = FALSE;
  // The login protocol's exit request has been acted on.
  BOOL m_bForcedExitStarted = FALSE;
  // EnsureConnected's loops that wait for the login.
  int m_nLoginWaits = 0;
  BOOL m_bSettingsLoaded = FALSE;
  std::unique_ptr<CDialer> m_pDialer;
  std::unique_ptr<CSingleInstance> m_pInstance;
};

// The application object, or null.
CSuiteApp* GetTheApp();

// A provider's notice or message of the day as shown: the text of the
// account service's multi-line reply without its closing full stop and with
// the doubled full stops at line starts made single again.
CString ProviderTextToShow(const CString& text);
// The provider's text windows still open, oldest first; each new one opens
// cascaded from the newest.
std::vector<HWND> ProviderTextWindows();
