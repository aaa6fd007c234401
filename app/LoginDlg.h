#pragma once
// CLoginDlg: the modeless "Wendaro Login" dialog. The subscriber types the
// user name and password and presses Connect; the dialog chooses the
// connection method from the profile ([Winsock] InitType), loads the socket
// and dial-up libraries, creates the dial-up object and dials, following the
// progress in its caption and the status bar. When the line is up it fills in
// the configured servers, has the main frame start the account login, saves
// or forgets the password, hands the settings to the provider's
// configuration library, starts the configured start-up application and the
// new-mail notifier, and closes itself.
//
// The application opens it (CSuiteApp::StartConnect) and keeps the pointer
// until the dialog clears it when its window goes; the dialog deletes
// itself. It lives with the application rather than with the network
// library because it drives the application object and the main frame.

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"

// The template and its controls.
#define IDD_LOGIN 105
#define IDC_LOGIN_USER 1015
#define IDC_LOGIN_PASSWORD 1016
#define IDC_LOGIN_STATUS 1118
#define IDC_LOGIN_SETTINGS 1125
#define IDC_LOGIN_SAVE_PASSWORD 1126
#define IDC_LOGIN_LOGO 1127
#define IDC_LOGIN_PROVIDER 1238
#define IDC_LOGIN_VERSION 1239
#define IDC_LOGIN_PRODUCT 1255

class CLoginDlg : public CDialog {
 public:
  // pParent: the main window.
  explicit CLoginDlg(CWnd* pParent = nullptr);
  ~CLoginDlg() override;

  // Creates the modeless dialog from its template.
  BOOL Create();
  // Dialling or connecting.
  BOOL IsBusy() const { return m_nState == 1; }

  // The Connect step.
  void StartConnect();
  // Stops a connection in progress (the dial-up object is deleted, which
  // hangs up) and makes the dialog ready for another try.
  void ResetConnectButton();
  // An empty user name or password is refused with a message and the focus
  // in its box.
  BOOL ValidateInput();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strCaption;
  CString m_strUser;
  CString m_strPassword;
  int m_nState = 0;  // 0 idle, 1 connecting
  CBitmapButton m_btnLogo;
  CStatic m_stcVersion;
  CStatic m_stcProvider;
  CStatic m_stcStatus;
  CEdit m_editUser;
  CEdit m_editPassword;
  CButton m_btnConnect;
  CButton m_btnOffline;
  CButton m_btnSettings;
  CButton m_chkSavePassword;
  CStatic m_stcProduct;

 protected:
  // Connect, or Stop while connecting.
  void OnOK() override;
  // Offline (and Esc): the dialog closes; a connection being made is
  // stopped first.
  void OnCancel() override;
  void PostNcDestroy() override;

  afx_msg void OnSettings();
  afx_msg LRESULT OnDialConnected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDialFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAuthDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRasDialEvent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Loads the socket and dial-up libraries for the connection method;
  // FALSE (the user was told) when that failed.
  BOOL LoadNetApi(const CString& strInitType);
  void EnableInput(BOOL bEnable);
  void ShowProgress(const CString& text);
};

// Hands the servers of the login to the provider's configuration library:
// the application's login name and the learned values, the configured ones
// where nothing was learned. The dialog calls it when the line comes up,
// the main frame again when the account login has ended.
void PassSettingsToConfigDll();

// Runs the configured start-up application after a login, as its Internet
// menu item (a browser waits for the end of the account login: only its
// command is recorded for the main frame). FALSE when the main window has
// no menu.
BOOL LaunchStartupApp();
