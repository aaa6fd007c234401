#pragma once
// CIrcConnectDlg: "IRC Connection" (template 180), the modeless dialog the
// server window opens when a session starts. The user picks a network (or
// "Other" with a host and port of his own), a nickname and his name, and
// presses Connect; the dialog then tries the network's servers one after
// another through the session's connection, sends NICK and USER when one
// answers, reports failures, and destroys itself when the server accepts
// the registration.
//
// The networks come from "ircnets" in the program directory, fetched from
// the provider's account service when there is no valid copy (the defaults
// when that cannot be had, and off line, where nothing is fetched). While
// the dialog exists on line it keeps an ident server running for the server
// window ([IRC] IdentPort).
//
// The connection advances by messages: the dialog posts step 1 to itself to
// try the next server; the server window sends steps 2, 3 and 5 as the
// connection and the session report (irc/IrcEvents.h). It deletes itself
// when destroyed; the server window then forgets it.

#include <memory>
#include <string>
#include <vector>

#include "irc/IrcNetworks.h"
#include "platform/core/Geometry.h"
#include "platform/ui/Dialog.h"

class CIRCDoc;
class CIrcMainWnd;
class CProviderFileFetch;
struct IRC_NAME_NUMBER;

enum : UINT {
  IDD_IRC_CONNECT = 180,
  IDC_IRC_NETWORK = 1065,
  IDC_IRC_NICK = 1068,
  IDC_IRC_FULL_NAME = 1069,
  IDC_IRC_OTHER_TOP = 1001,
  IDC_IRC_HOST = 1004,
  IDC_IRC_PORT = 1006,
};

class CIrcConnectDlg : public CDialog {
 public:
  // Kept Other hosts beyond this many are forgotten.
  static constexpr int kMaxOtherHosts = 10;

  // A host typed in "Other" mode, as [IRC] host%d keeps it.
  struct OtherHost {
    CString strHost;
    CString strPort;
  };

  // Starts the ident server for pFrame.
  explicit CIrcConnectDlg(CIrcMainWnd* pFrame);
  ~CIrcConnectDlg() override;

  // Makes the modeless window over the server window and shows it.
  BOOL Create();
  // A new ident server replaces the server window's (after a connection
  // was reset).
  void RecreateIdentServer();
  // The keyboard focus: the name box while the name is empty, else the nick.
  void TakeFocus();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  // For tests and the demo driver.
  BOOL IsDownloading() const { return m_bDownloading; }
  BOOL IsOtherMode() const { return m_bOtherMode; }
  const std::vector<CIrcNetwork>& GetNetworks() const { return m_networks; }
  const std::vector<OtherHost>& GetOtherHosts() const { return m_otherHosts; }

  CString m_strNick;
  CString m_strFullName;

 protected:
  afx_msg LRESULT OnConnectStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNetsFetched(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFocusControl(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNetworkChanged();
  afx_msg void OnHostChanged();
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadSettings();
  void SaveSettings();
  void LoadNetworks();
  void BuildNetworkList(BOOL bDefaults);
  void WriteNetworks();
  // Selects network nIndex in the combo and takes it as the choice.
  void SelectNetwork(int nIndex);
  void ShowOtherPart(BOOL bShow);
  // Selects the row of the Other host chosen last, on the port used last.
  void SelectOtherHost();
  // A kept host's row: the host, and its port when the host is kept with
  // several.
  CString OtherHostRowText(size_t i) const;
  void FillHostCombo();
  // The host that the host field names: a row's host, else the text typed.
  CString HostFieldHost();
  void EndDownload();
  void NextServer();
  void ConnectTo(int nPort, const CString& host);
  void OnConnected();
  void OnRegistered();
  void OnFailed();
  void ShowStatus(const CString& text);
  void ResetToIdle();
  CString NetworksPath() const;

  CIrcMainWnd* m_pServerFrame;
  CIRCDoc* m_pDoc;
  const IRC_NAME_NUMBER* m_pCurrentServer = nullptr;
  BOOL m_bFirstActivation = FALSE;
  BOOL m_bOtherMode = FALSE;
  BOOL m_bDownloading = FALSE;
  // Connect waits for the login.
  BOOL m_bAwaitingLogin = FALSE;
  std::vector<CIrcNetwork> m_networks;
  int m_nOtherIndex = 0;
  CNameNumberList* m_pCurrentList = nullptr;
  CString m_strSelectedNetwork;
  CString m_strOtherHost;
  std::unique_ptr<CProviderFileFetch> m_pFetch;
  CString m_strNetworkText;
  CStringArray m_serverBlocks;
  std::vector<OtherHost> m_otherHosts;  // newest first
  BOOL m_bRectsKnown = FALSE;
  int m_nFullHeight = 0;
  int m_nCollapsedHeight = 0;
};
