#pragma once
// CSuiteAppBase: what every part of the program may use of the application
// object without depending on the top of the program: the process-wide
// options and flags, the current mailbox's file paths, the document templates
// of the services, the connection, and the main window's status bar. The
// application object (the top of the program, which links every service)
// derives from it and implements the operations that need the main frame, the
// login dialog or the dial-up object.
//
// There is at most one instance, the program's application object; without
// one (tests, tools) GetSuiteApp() is null and the free functions below do
// nothing. The operations' own defaults answer as a program without a main
// window, login dialog or connection would; the top overrides them all, tests
// override what they need.

#include <memory>

#include "platform/core/String.h"
#include "platform/ui/WinApp.h"

// The application's News command: a news window opens (another one on the
// same document when one is open). Service windows post it to the main
// window.
#define ID_INTERNET_NEWS 32823

class CDialer;
class CMultiDocTemplate;
class CNotifyWnd;
class CProviderConfig;

// Status bar bitmaps of the main frame: the new-mail pane (1) and the
// connection pane (2).
#define IDB_NO_NEW_MAIL 215
#define IDB_NEW_MAIL 216
#define IDB_ONLINE 218
#define IDB_OFFLINE 723

class CSuiteAppBase : public CWinApp {
 public:
  explicit CSuiteAppBase(const char* pszAppName);
  ~CSuiteAppBase() override;

  // The connection.
  //
  // The dial-up object: non-null while a connection exists or is being made.
  virtual CDialer* GetDialer() const { return nullptr; }
  // Makes sure a connection exists before a network client starts: TRUE at
  // once when a dial-up object exists; otherwise opens the login dialog
  // (unless it is open) and runs the message loop until it has gone. FALSE
  // when no connection came about, and when a quit request ended the wait (the
  // request stays pending for the main loop).
  virtual BOOL EnsureConnected() { return FALSE; }
  // Opens the modeless login dialog; FALSE when it cannot be made.
  virtual BOOL StartConnect() { return FALSE; }
  // Ends the login exchange and the connection; the connection pane shows
  // off line and the new-mail notifier stops.
  virtual BOOL Disconnect() { return TRUE; }
  // The login dialog exists.
  virtual BOOL IsLoginDialogOpen() const { return FALSE; }
  // The user name of the dial-up connection while one exists, else empty
  // (the base has no connection). The mail store names the server folder's
  // user with it.
  virtual CString GetDialupUserName() const { return CString(); }

  // The main window.
  //
  // Pane nPane of its status bar: 0 messages, 1 new mail, 2 connection. A
  // bitmap id of 0 clears the pane's bitmap. Nothing happens without a main
  // window.
  virtual void SetStatusPaneText(const char* /*pszText*/, int /*nPane*/) {}
  virtual void SetStatusPaneBitmap(UINT /*nIDBitmap*/, int /*nPane*/) {}
  // Rebuilds the main menu's Internet list (a service window became active).
  virtual void RebuildInternetMenu() {}
  // A service window refused to close: a pending exit of the program ends.
  virtual void OnChildCloseRefused() {}
  // The client width and height of the main frame's launch bar when it is
  // visible, else 0.
  virtual int GetLaunchBarWidth() { return 0; }
  virtual int GetLaunchBarHeight() { return 0; }
  // Activates the existing compose window (restored when it was minimized;
  // a maximized layout stays maximized), or opens a new one.
  virtual void ActivateSendMailWindow() {}
  // When a compose window is open: tells the user that only one may be
  // ("You may only open one "Send Mail" window at a time", an OK box) and
  // then brings it forward; TRUE. FALSE, with nothing shown, when none is.
  BOOL ShowOpenComposeWindow();
  // Removes (FALSE) or installs (TRUE) the main frame's close procedure,
  // which asks every service window to close before the frame goes. A
  // service window removes it while it runs a print job, whose modal dialogs
  // must not see their window closed under them; the idle processing
  // installs it again.
  virtual void SetCloseHook(BOOL /*bInstall*/) {}

  // Handles the next waiting message, unless it is a quit request; returns
  // the id of the message handled last.
  UINT PumpOneMessage();
  // TRUE when the desktop asks for high-contrast colours.
  BOOL IsHighContrast();
  // Sends WM_TOOLBAR_CHANGED to the frame of every view of every document.
  void BroadcastToolbarChange(BOOL bReload);
  // The current mailbox from the profile (paths below); FALSE when its
  // directory cannot be made (the user has been told) or there is no
  // provider configuration yet.
  BOOL LoadMailboxSettings();
  // The provider configuration, read at start-up; null before.
  CProviderConfig* GetProviderConfig() const { return m_pProviderConfig.get(); }

  // The document templates of the services, made at start-up; null before
  // and in tests that make none.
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

  // Toolbar options, section [Toolbar].
  int m_bToolTips = 0;
  int m_bStatusHelp = 0;
  int m_bLargeButtons = 0;
  int m_bColorButtons = 1;
  int m_bViewToolbar = 0;
  int m_bViewStatusbar = 0;
  // The user (or the login protocol) asked to close the main frame: the
  // service windows close first, then the frame. A compose window then
  // closes without asking.
  BOOL m_bExitPending = FALSE;
  // The subscriber's login name ([User] LoginName).
  CString m_strLoginName;
  // The current mailbox's files.
  CString m_strAddrBookFile;
  CString m_strMailFoldFile;
  CString m_strCriteriaFile;
  CString m_strDatabaseFile;
  CString m_strHelpDir;
  CString m_strHelpFile;
  // host or host:port for the next Telnet window.
  CString m_strPendingTelnetHost;
  int m_nOpenFilterIndex = 0;
  // Set while a Telnet, compose or FTP window is being opened.
  BOOL m_bOpeningTelnet = FALSE;
  BOOL m_bOpeningCompose = FALSE;
  BOOL m_bOpeningFtp = FALSE;
  // The new-mail notifier; its constructor stores itself here and its
  // destructor clears the pointer.
  CNotifyWnd* m_pNotifyWnd = nullptr;

 protected:
  std::unique_ptr<CProviderConfig> m_pProviderConfig;
};

// The application object, or null.
CSuiteAppBase* GetSuiteApp();

// After the compose window refused a request: says that only one may be
// open and brings the open one forward (ShowOpenComposeWindow); with none
// open yet (one being opened) it only says so.
void TellComposeWindowRefused();

// Pane nPane of the main frame's status bar: 0 messages, 1 new mail,
// 2 connection.
void SetStatusText(const char* pszText, int nPane);
void SetMainStatusIcon(UINT nIDBitmap, int nPane);
