#pragma once
// CTelnetMDIChildWnd: the frame of a Telnet window. It carries a toolbar with
// the "Host:" label and the host history (CHostComboBox), a status bar of one
// pane for the connection's status texts, and the terminal view
// (CTelnetView). Enter in the host field connects through a new
// CTelnetClient, which the frame owns; the client tells the frame its state
// with WM_TELNET_STATE.
//
// Until the first connection is made the keyboard focus stays in the host
// field (the view passes it on); after that the user moves it freely.
//
// OpenTelnetSession opens a new Telnet window for a telnet: link.

#include <memory>

#include "platform/ui/Bars.h"
#include "platform/ui/Static.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/Services.h"
#include "telnet/HostComboBox.h"
#include "telnet/TelnetClient.h"

class CTelnetView;

// Commands of the Telnet window.
#define ID_TELNET_HOST 53720
#define ID_TELNET_DISCONNECT 53721
#define ID_TELNET_PRINT 53724
#define ID_TELNET_CHANGE_COLOR 53726
#define ID_TELNET_OTHER_SETTING 53727
#define ID_TELNET_PREFERENCES 33513
#define ID_WINDOW_CLOSE 33317
#define ID_APP_EXIT_SUITE 32899

// The toolbar: the "Host:" label and the host field sit in two of its
// separators.
class CTelnetToolBar : public CToolBar {
 public:
  CHostComboBox m_combo;
  CStatic m_label;
};

class CTelnetMDIChildWnd : public CQVMDIChildWnd, public CTelnetOwner {
  DECLARE_DYNCREATE(CTelnetMDIChildWnd)

 public:
  CTelnetMDIChildWnd();
  ~CTelnetMDIChildWnd() override;

  // Toolbar bitmap 259 (large buttons) or 166, the buttons, the label and
  // the host field (made again, with the host list loaded); TRUE when the
  // bitmap and the buttons were set.
  BOOL LoadToolbar() override;
  // The host text kept across a toolbar reload comes back (else the list is
  // loaded again); the tool-tip style follows the application's option.
  void ApplyToolTips() override;

  // CTelnetOwner: the status bar's pane, and the window for WM_TELNET_STATE.
  void SetStatusText(LPCTSTR pszText) override;
  HWND GetTelnetStateWindow() override { return m_hWnd; }

  // The view announces itself at its initial update.
  void RegisterView(CTelnetView* pView) { m_pView = pView; }
  // The view is going: its connection ends with it, silently.
  void DetachView(CTelnetView* pView);
  CTelnetView* GetTelnetView() const { return m_pView; }
  CTelnetClient* GetClient() const { return m_pClient.get(); }
  BOOL HasConnectedClient() const { return m_pClient && m_pClient->IsConnected(); }
  CHostComboBox& GetHostCombo() { return m_wndToolBar.m_combo; }
  CStatusBar& GetStatusBar() { return m_wndStatusBar; }
  CTelnetToolBar& GetToolBar() { return m_wndToolBar; }
  // The keyboard focus belongs to the host field (no connection was made
  // yet).
  BOOL IsComboFirst() const { return m_bComboFirst; }

  // Connects to host ("name" or "name:port"), entered in the host field:
  // refused with a message when that host and port are connected already, or
  // when the port is not one; another connection is closed first when the
  // user agrees. The port named, else the port of a telnet: link for the
  // connection to the link's host, else the terminal's port. FALSE when the
  // framework failed (nothing was connected).
  BOOL ConnectToHost(const CString& text);
  // The next connection to host (and only it) goes to nPort (a telnet: link,
  // or host:port handed to a new window).
  void SetLinkTarget(const CString& host, int nPort);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnTelnetState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnToolbarChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDisconnect();
  afx_msg void OnUpdateNeedsClient(CCmdUI* pCmdUI);
  afx_msg void OnPreferences();
  afx_msg void OnCloseWindow();
  afx_msg void OnExitSuite();
  afx_msg void OnEditUndo();
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
  afx_msg void OnEditCut();
  afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
  afx_msg void OnEditCopy();
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  afx_msg void OnEditSelectAll();
  afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()

 private:
  // The focus is in the host field's edit.
  BOOL IsFocusInCombo() const;

  BOOL m_bComboFirst = TRUE;
  std::unique_ptr<CTelnetClient> m_pClient;
  CTelnetToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  CTelnetView* m_pView = nullptr;
  CString m_strSavedHost;
  // A telnet: link's destination, used for the next connection to its host.
  CString m_strLinkHost;
  int m_nLinkPort = 0;
};

// Opens a new Telnet window connected to the target (a telnet: link). FALSE
// while another link is opening its window, and when no window could be made.
BOOL OpenTelnetSession(const CTelnetTarget& target);
