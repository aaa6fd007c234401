#pragma once
// CMainFrame: the program's one top-level window, an MDI frame holding
// every service window. It carries the launch bar, a three-pane status bar
// whose panes can show a bitmap beside their text, and an MDI client that
// paints the provider's logo as its background. It owns the login-protocol
// client while the login exchange runs, closes the program in two phases
// (first every service window, then itself), and receives the requests of
// the dial-up software and of other programs.

#include "app/AppLaunchBar.h"
#include "controls/DibPicture.h"
#include "platform/core/Array.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"

class AuthClient;
// WM_AUTH_DONE and WM_AUTH_FAILED come from the account login client
// (net/AuthClient.h).
class CBitmap;

// Private messages of the main frame.
#define WM_DIALUP_NOTIFY 0x0466
#define WM_EXTERNAL_MAILTO 0x07E8

// The desktop's high-contrast setting changed (WM_SETTINGCHANGE).
#ifndef SPI_SETHIGHCONTRAST
#define SPI_SETHIGHCONTRAST 0x0043
#endif

// Commands of the frame's own map.
#define ID_VIEW_LARGE_BUTTONS 32944
#define ID_VIEW_TOOLTIPS 33520
#define ID_SETTINGS_TOOLBAR 32864

// A status bar whose panes can show a bitmap, with their text beside it.
class CBitmapStatusBar : public CStatusBar {
 public:
  CBitmapStatusBar() = default;
  ~CBitmapStatusBar() override;

  // Sizes the bitmap and text lists to the panes, then sets the panes.
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  // A pane with a bitmap keeps the text to draw beside it; other panes
  // show it the usual way.
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  // Puts bitmap resource nIDBitmap into the pane (0: none) and draws the
  // pane itself from then on.
  void SetPaneBitmap(UINT nIDBitmap, int nIndex);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // The pane's bitmap, or null.
  CBitmap* GetPaneBitmap(int nIndex) const;
  // The text kept for the pane.
  CString GetStoredText(int nIndex) const;
  // The width pane 1 needs for the new-mail picture and " You have mail".
  static int MailPaneWidth();

 private:
  CPtrArray m_arrBitmaps;  // CBitmap*, owned; null where a pane has none
  CStringArray m_arrTexts;
};

// The window object that subclasses the MDI client and paints the logo,
// centred on white.
class CLogoMDIClient : public CWnd {
 public:
  CLogoMDIClient();
  ~CLogoMDIClient() override;

  // The logo's placement in a client rectangle: centred where it is
  // smaller, the whole extent where it is larger.
  CRect LogoDestination(const CRect& rcClient) const;
  const CRect& GetLogoRect() const { return m_rectLogo; }

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  CSize m_sizeClient;
  CDibPicture m_picture;
  CRect m_rectLogo;
};

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;

  // Installs (or removes) the close procedure that closes the service
  // windows first.
  void SetCloseHook(BOOL bInstall);
  // Asks every MDI child whether the program may end (QueryExit); FALSE,
  // with the pending exit ended, at the first that refuses or whose own
  // question is up (the user answers that first).
  BOOL QueryChildrenExit();
  // The close procedure: posts WM_CLOSE to every MDI child but one whose
  // question is up (its answer decides); TRUE when there is none left.
  static BOOL CloseAllChildren(CFrameWnd* pFrame);
  // Phase two of the close: with an exit pending and no MDI child left,
  // posts WM_CLOSE to the frame.
  void IdleCloseCheck();
  // A service window refused to close: the pending exit ends, every
  // window forgets the Yes it gave that exit (ForgetExitAnswer), and an exit
  // the account service asked for is given up (CSuiteApp::EndRefusedExit).
  void OnChildCloseRefused();
  void RememberMDIClient();
  int GetLaunchBarWidth();
  int GetLaunchBarHeight();
  BOOL StartAuthClient();
  void DeleteAuthClient();
  // The exchange with the account service runs (its client exists).
  BOOL IsLoggingIn() const { return m_pAuthClient != nullptr; }
  // The password was accepted and the exchange waits for the user to answer
  // one of its notices.
  BOOL IsLoginWaitingForUser() const;
  void StartStartupApp();
  // Shows the frame, opens the mail window and a compose window to the
  // address (a mailto request).
  void OpenMailRequest(const CString& strAddress, const CString& strSubject);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

  CBitmapStatusBar& GetStatusBar() { return m_wndStatusBar; }
  CAppLaunchBar& GetLaunchBar() { return m_wndLaunchBar; }
  CLogoMDIClient& GetLogoClient() { return m_wndLogoClient; }

  UINT m_nStartupAppCmd = 0;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnSysColorChange();
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg LRESULT OnDialupNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAuthDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAuthFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExternalMailto(WPARAM wParam, LPARAM lParam);
  afx_msg void OnViewToolbar();
  afx_msg void OnUpdateViewToolbar(CCmdUI* pCmdUI);
  afx_msg void OnViewLargeButtons();
  afx_msg void OnUpdateViewLargeButtons(CCmdUI* pCmdUI);
  afx_msg void OnViewToolTips();
  afx_msg void OnUpdateViewToolTips(CCmdUI* pCmdUI);
  afx_msg void OnSettingsToolbar();
  // The program's help pages (app/HelpPages.h): the contents, how the help
  // works, and the page of the active service window (F1; Shift+F1 too, as
  // there is no pointing at a control for its help).
  afx_msg void OnHelpIndex();
  afx_msg void OnHelpUsing();
  afx_msg void OnHelp();
  afx_msg void OnContextHelp();

  DECLARE_MESSAGE_MAP()

 private:
  void RunIdleWarning();
  // The exit's own question (while connected, unless the account service
  // ends the program), then QueryChildrenExit: TRUE when the exit goes on.
  BOOL AskExit();
  // The exit is asking its questions: a further request is part of it.
  BOOL m_bAskingExit = FALSE;
  CAppLaunchBar m_wndLaunchBar;
  AuthClient* m_pAuthClient = nullptr;  // owned
  CLogoMDIClient m_wndLogoClient;
  CWnd* m_pMDIClient = nullptr;
  CBitmapStatusBar m_wndStatusBar;
};

// The idle warning of the dial-up software, while it is shown.
class CIdleWarningDlg;
extern CIdleWarningDlg* g_pIdleWarningDlg;
