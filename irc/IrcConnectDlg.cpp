#include "irc/IrcConnectDlg.h"

#include <algorithm>

#include "irc/IrcDoc.h"
#include "irc/IrcEngine.h"
#include "irc/IrcEvents.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcStrings.h"
#include "irc/IrcText.h"
#include "net/Dialer.h"
#include "net/Identd.h"
#include "net/IrcClient.h"
#include "net/NetHooks.h"
#include "net/ProviderFileFetch.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/SuiteAppBase.h"

namespace {

constexpr char kSection[] = "IRC";
constexpr char kNetworksFile[] = "ircnets";
// The provider's IRC server host of the default networks.
constexpr char kDefaultHostKey[] = "DefaultHost";
constexpr char kDefaultHost[] = "irc.tarvix.net";

// Posted to the dialog: the focus moves to the control (wParam its id) once
// the key or click that chose "Other" has been handled.
constexpr UINT WM_IRC_FOCUS_CONTROL = WM_USER + 200;

constexpr int kNickLimit = 20;
constexpr int kNameLimit = 200;
constexpr int kPortLimit = 10;
constexpr int kHostLimit = 100;

CComboBox* Combo(CWnd* pDlg, UINT nID) { return static_cast<CComboBox*>(pDlg->GetDlgItem(nID)); }

CString ComboText(CWnd* pDlg, UINT nID) {
  CString text;
  if (CWnd* p = pDlg->GetDlgItem(nID)) p->GetWindowText(text);
  return text;
}

// One word of the USER line: what came from outside (the provider's login
// reply) cannot add words or lines to it.
CString Token(CString text) {
  text.Remove('\r');
  text.Remove('\n');
  text.Remove(' ');
  return text;
}

CString LineText(CString text) {
  text.Remove('\r');
  text.Remove('\n');
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CIrcConnectDlg, CDialog)
ON_MESSAGE(WM_IRC_CONNECT_STEP, OnConnectStep)
ON_MESSAGE(WM_IRC_NETS_FETCHED, OnNetsFetched)
ON_CBN_SELCHANGE(IDC_IRC_NETWORK, OnNetworkChanged)
ON_CBN_SELCHANGE(IDC_IRC_HOST, OnHostChanged)
ON_MESSAGE(WM_IRC_FOCUS_CONTROL, OnFocusControl)
ON_WM_ACTIVATE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CIrcConnectDlg::CIrcConnectDlg(CIrcMainWnd* pFrame)
    : CDialog(IDD_IRC_CONNECT, pFrame),
      m_pServerFrame(pFrame),
      m_pDoc(pFrame ? pFrame->GetSessionDoc() : nullptr) {
  if (m_pDoc) m_strFullName = m_pDoc->m_strFullName;
  RecreateIdentServer();
}

CIrcConnectDlg::~CIrcConnectDlg() {
  if (m_pServerFrame && m_pServerFrame->GetConnectDlg() == this) m_pServerFrame->ForgetConnectDlg();
}

BOOL CIrcConnectDlg::Create() {
  if (!CDialog::Create(IDD_IRC_CONNECT, m_pServerFrame)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CIrcConnectDlg::PostNcDestroy() { delete this; }

namespace {

// Off line nothing may listen or connect: the login dialog would be asked
// for. The dialog offers the default networks then, and Connect asks the
// user to log on first.
BOOL IsOnLine() { return GetSuiteApp() && GetSuiteApp()->GetDialer(); }

}  // namespace

void CIrcConnectDlg::RecreateIdentServer() {
  if (!m_pServerFrame) return;
  m_pServerFrame->SetIdentServer(nullptr);
  if (!IsOnLine()) return;
  auto pIdentd = std::make_unique<CIdentd>();
  // No privileges for port 113, or no network: IRC goes without ident.
  pIdentd->Listen();
  m_pServerFrame->SetIdentServer(std::move(pIdentd));
}

CString CIrcConnectDlg::NetworksPath() const { return g_ExeDir + kNetworksFile; }

// Initialisation ----------------------------------------------------------------

void CIrcConnectDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IRC_NICK, m_strNick);
  DDV_MaxChars(pDX, m_strNick, kNickLimit);
  DDX_Text(pDX, IDC_IRC_FULL_NAME, m_strFullName);
  DDV_MaxChars(pDX, m_strFullName, kNameLimit);
}

BOOL CIrcConnectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bFirstActivation = TRUE;
  CenterWindow();
  LoadSettings();
  BOOL bDefaultFocus = TRUE;
  if (m_strFullName.IsEmpty()) {
    if (CWnd* pName = GetDlgItem(IDC_IRC_FULL_NAME)) pName->SetFocus();
    bDefaultFocus = FALSE;
  }
  LoadNetworks();
  m_strOtherHost = ReadIni(kSection, "othhost");
  // While the list downloads no network is chosen: the "Other" part waits.
  CComboBox* pNetworks = Combo(this, IDC_IRC_NETWORK);
  if (!pNetworks || pNetworks->GetCurSel() < 0) ShowOtherPart(FALSE);
  return bDefaultFocus;
}

void CIrcConnectDlg::LoadSettings() {
  if (auto* pNick = static_cast<CEdit*>(GetDlgItem(IDC_IRC_NICK))) pNick->LimitText(kNickLimit);
  if (auto* pName = static_cast<CEdit*>(GetDlgItem(IDC_IRC_FULL_NAME))) pName->LimitText(kNameLimit);
  if (auto* pPort = static_cast<CEdit*>(GetDlgItem(IDC_IRC_PORT))) pPort->LimitText(kPortLimit);
  if (CComboBox* pHost = Combo(this, IDC_IRC_HOST)) pHost->LimitText(kHostLimit);
  m_strSelectedNetwork = ReadIni(kSection, "dserv");
  m_strNick = ReadIni(kSection, "qvnick");
  m_strFullName = ReadIni(kSection, "fname", "", kNameLimit * 4);
  if (m_strNick.IsEmpty() && m_pDoc) {
    m_strNick = m_pDoc->m_strLoginName;
    m_strFullName = m_pDoc->m_strFullName;
  }
  SetDlgItemText(IDC_IRC_NICK, m_strNick);
  SetDlgItemText(IDC_IRC_FULL_NAME, m_strFullName);
  m_otherHosts.clear();
  int nCount =
      std::min(static_cast<int>(GetPrivateProfileInt(kSection, "count", 0, g_ProfileFile)), kMaxOtherHosts);
  for (int i = 0; i < nCount; ++i) {
    CString key;
    key.Format("host%d", i);
    CString value = ReadIni(kSection, key);
    int colon = value.Find(':');
    OtherHost host{colon < 0 ? value : value.Left(colon), colon < 0 ? CString() : value.Mid(colon + 1)};
    if (host.strHost.IsEmpty()) continue;
    m_otherHosts.push_back(host);
  }
  FillHostCombo();
}

CString CIrcConnectDlg::OtherHostRowText(size_t i) const {
  const OtherHost& host = m_otherHosts[i];
  for (size_t k = 0; k < m_otherHosts.size(); ++k)
    if (k != i && m_otherHosts[k].strHost.CompareNoCase(host.strHost) == 0)
      return host.strHost + ":" + host.strPort;
  return host.strHost;
}

void CIrcConnectDlg::FillHostCombo() {
  CComboBox* pHost = Combo(this, IDC_IRC_HOST);
  if (!pHost) return;
  pHost->ResetContent();
  for (size_t i = 0; i < m_otherHosts.size(); ++i) {
    int nRow = pHost->AddString(OtherHostRowText(i));
    if (nRow >= 0) pHost->SetItemData(nRow, i);
  }
}

CString CIrcConnectDlg::HostFieldHost() {
  const CString text = LineText(ComboText(this, IDC_IRC_HOST));
  // A kept row that shows its port stands for its host.
  for (size_t i = 0; i < m_otherHosts.size(); ++i)
    if (OtherHostRowText(i) == text) return m_otherHosts[i].strHost;
  return text;
}

void CIrcConnectDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE || !m_bFirstActivation) return;
  m_bFirstActivation = FALSE;
  CComboBox* pNetworks = Combo(this, IDC_IRC_NETWORK);
  if (pNetworks && pNetworks->GetCurSel() < 0 && pNetworks->GetCount() > 0) SelectNetwork(0);
}

void CIrcConnectDlg::OnSetFocus(CWnd*) { TakeFocus(); }

LRESULT CIrcConnectDlg::OnFocusControl(WPARAM wParam, LPARAM) {
  if (CWnd* pControl = GetDlgItem(static_cast<int>(wParam))) pControl->SetFocus();
  return 0;
}

void CIrcConnectDlg::TakeFocus() {
  if (!GetSafeHwnd()) return;
  CString name;
  if (CWnd* pName = GetDlgItem(IDC_IRC_FULL_NAME)) pName->GetWindowText(name);
  CWnd* pTarget = GetDlgItem(name.IsEmpty() ? IDC_IRC_FULL_NAME : IDC_IRC_NICK);
  if (pTarget) pTarget->SetFocus();
}

// The network list ------------------------------------------------------------------

void CIrcConnectDlg::LoadNetworks() {
  CString networks;
  CStringArray blocks;
  if (IrcReadNetworks(NetworksPath(), g_ClientVersion, networks, blocks)) {
    m_strNetworkText = networks;
    m_serverBlocks.RemoveAll();
    m_serverBlocks.Append(blocks);
    BuildNetworkList(FALSE);
    return;
  }
  if (!IsOnLine()) {
    BuildNetworkList(TRUE);
    return;
  }
  BeginWaitCursor();
  m_bDownloading = TRUE;
  SetWindowText(AfxLoadString(IDS_IRC_DOWNLOADING));
  if (CWnd* pOk = GetDlgItem(IDOK)) pOk->EnableWindow(FALSE);
  m_pFetch = std::make_unique<CProviderFileFetch>(this, FETCH_KIND_IRCNETS, WM_IRC_NETS_FETCHED);
  // A provider without a network list of its own: the default networks
  // serve, and the account service's refusal is no news for the user.
  m_pFetch->m_bQuietRefusal = TRUE;
  CLoginWait wait(*this);
  const BOOL bStarted = m_pFetch->Connect();
  if (wait.WindowClosed()) return;
  if (!bStarted) {
    m_pFetch.reset();
    BuildNetworkList(TRUE);
    EndDownload();
  }
}

LRESULT CIrcConnectDlg::OnNetsFetched(WPARAM wParam, LPARAM) {
  if (!m_pFetch) return 0;
  if (wParam == FETCH_OK) {
    m_pFetch->GetText(m_strNetworkText);
    for (int i = 0; i < m_pFetch->m_arrServers.GetSize(); ++i) m_serverBlocks.Add(m_pFetch->m_arrServers[i]);
    m_pFetch.reset();
    m_bDownloading = FALSE;
    BuildNetworkList(FALSE);
    WriteNetworks();
  } else {
    // The user has been told why; the default networks are still offered,
    // as when the fetch could not start.
    m_pFetch.reset();
    BuildNetworkList(TRUE);
  }
  EndDownload();
  return 0;
}

void CIrcConnectDlg::EndDownload() {
  m_bDownloading = FALSE;
  if (CWnd* pOk = GetDlgItem(IDOK)) pOk->EnableWindow(TRUE);
  EndWaitCursor();
}

void CIrcConnectDlg::WriteNetworks() {
  IrcWriteNetworks(NetworksPath(), g_ClientVersion, m_strNetworkText, m_serverBlocks);
}

void CIrcConnectDlg::BuildNetworkList(BOOL bDefaults) {
  m_bDownloading = FALSE;
  SetWindowText(AfxLoadString(IDS_IRC_CONNECTION));
  CString host = ReadIni(kSection, kDefaultHostKey, kDefaultHost);
  IrcBuildNetworks(m_strNetworkText, m_serverBlocks, bDefaults, host, AfxLoadString(IDS_IRC_OTHER),
                   m_networks);
  m_nOtherIndex = static_cast<int>(m_networks.size()) - 1;
  m_pCurrentServer = nullptr;
  m_pCurrentList = nullptr;
  CComboBox* pNetworks = Combo(this, IDC_IRC_NETWORK);
  if (!pNetworks) return;
  pNetworks->ResetContent();
  for (const CIrcNetwork& network : m_networks) pNetworks->AddString(network.strLabel);
  // The network chosen last, when it is still offered; else the first.
  int nIndex = pNetworks->FindStringExact(-1, m_strSelectedNetwork);
  SelectNetwork(nIndex >= 0 ? nIndex : 0);
}

void CIrcConnectDlg::SelectNetwork(int nIndex) {
  CComboBox* pNetworks = Combo(this, IDC_IRC_NETWORK);
  if (!pNetworks || nIndex < 0 || nIndex >= static_cast<int>(m_networks.size())) return;
  pNetworks->SetCurSel(nIndex);
  OnNetworkChanged();
}

// Choices ---------------------------------------------------------------------------

void CIrcConnectDlg::OnNetworkChanged() {
  CComboBox* pNetworks = Combo(this, IDC_IRC_NETWORK);
  int nIndex = pNetworks ? pNetworks->GetCurSel() : -1;
  if (nIndex < 0 || nIndex >= static_cast<int>(m_networks.size())) return;
  BOOL bOther =
      m_networks[static_cast<size_t>(nIndex)].strLabel.CompareNoCase(AfxLoadString(IDS_IRC_OTHER)) == 0;
  ShowOtherPart(bOther);
  m_bOtherMode = bOther;
  m_pCurrentServer = nullptr;
}

void CIrcConnectDlg::OnHostChanged() {
  CComboBox* pHost = Combo(this, IDC_IRC_HOST);
  int nRow = pHost ? pHost->GetCurSel() : -1;
  if (nRow < 0) return;
  auto i = static_cast<size_t>(pHost->GetItemData(nRow));
  if (i >= m_otherHosts.size()) return;
  SetDlgItemText(IDC_IRC_PORT, m_otherHosts[i].strPort);
  m_strOtherHost = m_otherHosts[i].strHost;
}

void CIrcConnectDlg::SelectOtherHost() {
  CComboBox* pHost = Combo(this, IDC_IRC_HOST);
  if (!pHost || pHost->GetCount() == 0) return;
  // The rows run newest first: a host's first row is the port used last.
  int nRow = m_strOtherHost.IsEmpty() ? 0 : -1;
  for (int row = 0; nRow < 0 && row < pHost->GetCount(); ++row) {
    auto i = static_cast<size_t>(pHost->GetItemData(row));
    if (i < m_otherHosts.size() && m_otherHosts[i].strHost.CompareNoCase(m_strOtherHost) == 0) nRow = row;
  }
  if (nRow < 0) return;
  pHost->SetCurSel(nRow);
  auto i = static_cast<size_t>(pHost->GetItemData(nRow));
  if (i < m_otherHosts.size()) SetDlgItemText(IDC_IRC_PORT, m_otherHosts[i].strPort);
}

void CIrcConnectDlg::ShowOtherPart(BOOL bShow) {
  CRect client;
  GetClientRect(&client);
  if (!m_bRectsKnown) {
    // The whole dialog, and the part above the line that tops "Other".
    m_nFullHeight = client.Height();
    m_nCollapsedHeight = client.Height();
    if (CWnd* pTop = GetDlgItem(IDC_IRC_OTHER_TOP)) {
      CRect top;
      pTop->GetWindowRect(&top);
      ScreenToClient(&top);
      m_nCollapsedHeight = std::clamp(static_cast<int>(top.top), 0, m_nFullHeight);
    }
    m_bRectsKnown = TRUE;
  }
  const int nTarget = bShow ? m_nFullHeight : m_nCollapsedHeight;
  // Sized by its client area: corrected once more when the window's size
  // turns out to count its frame differently.
  for (int i = 0; i < 2 && client.Height() != nTarget; ++i) {
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + nTarget - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(&client);
  }
  if (bShow) {
    SetDlgItemText(IDC_IRC_PORT, "6667");
    m_strOtherHost = ReadIni(kSection, "othhost");
    SelectOtherHost();
    CComboBox* pHost = Combo(this, IDC_IRC_HOST);
    UINT nFocus = pHost && pHost->GetCurSel() < 0 ? IDC_IRC_HOST : IDC_IRC_PORT;
    PostMessage(WM_IRC_FOCUS_CONTROL, nFocus, 0);
  }
  // What lies outside the visible part cannot be reached with the keyboard.
  for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
    if (pChild->GetDlgCtrlID() == IDOK) continue;
    CRect rect;
    pChild->GetWindowRect(&rect);
    ScreenToClient(&rect);
    pChild->EnableWindow(rect.top < nTarget);
  }
}

// Connect -------------------------------------------------------------------------------

void CIrcConnectDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  CComboBox* pNetworks = Combo(this, IDC_IRC_NETWORK);
  int nIndex = pNetworks ? pNetworks->GetCurSel() : -1;
  if (nIndex < 0 || nIndex >= static_cast<int>(m_networks.size())) {
    AfxMessageBox(IDS_IRC_SELECT_HOST, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_strSelectedNetwork = m_networks[static_cast<size_t>(nIndex)].strLabel;
  m_pCurrentList = m_networks[static_cast<size_t>(nIndex)].pServers.get();
  // Every Connect tries the network's servers from the first: after a
  // refused nick the place in the list is not kept.
  m_pCurrentServer = nullptr;
  if (m_strNick.IsEmpty()) {
    AfxMessageBox(IDS_IRC_ENTER_NICK, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* pNick = GetDlgItem(IDC_IRC_NICK)) pNick->SetFocus();
    return;
  }
  // A nick with a letter beyond ASCII is refused here, as /nick and the
  // Nick box refuse it: the server would drop it, and the registration
  // would wait for a welcome that never comes.
  if (IrcNickCutAtNonAscii(m_strNick)) {
    AfxMessageBox(IDS_IRC_INVALID_NICK, MB_OK | MB_ICONINFORMATION);
    if (CWnd* pNick = GetDlgItem(IDC_IRC_NICK)) pNick->SetFocus();
    return;
  }
  if (m_strFullName.IsEmpty()) m_strFullName = "Unknown";
  if (!m_pDoc) return;
  m_pDoc->m_strNick = m_strNick;
  m_pDoc->m_strFullName = m_strFullName;

  CDialer* pDialer = GetSuiteApp() ? GetSuiteApp()->GetDialer() : nullptr;
  if (pDialer) {
    // While the account service still answers, this computer's address is
    // not known yet: Connect waits for the login, as every connection does.
    // Connect is not pressed again meanwhile.
    CLoginWait wait(*this);
    CWnd* pOk = GetDlgItem(IDOK);
    if (pOk) pOk->EnableWindow(FALSE);
    m_bAwaitingLogin = TRUE;
    const BOOL bConnected = NetEnsureConnected();
    if (wait.WindowClosed()) return;
    m_bAwaitingLogin = FALSE;
    if (pOk) pOk->EnableWindow(TRUE);
    pDialer = bConnected && GetSuiteApp() ? GetSuiteApp()->GetDialer() : nullptr;
  }
  if (!pDialer) {
    AfxMessageBox(IDS_IRC_LOG_ON_FIRST, MB_OK);
    return;
  }
  m_pDoc->m_strHostName = pDialer->m_strHostName;
  // Opened off line: the ident server starts now.
  if (m_pServerFrame && !m_pServerFrame->GetIdentServer()) RecreateIdentServer();

  if (m_bOtherMode) {
    CString host = HostFieldHost();
    CString port = ComboText(this, IDC_IRC_PORT);
    if (host.IsEmpty()) {
      AfxMessageBox(IDS_IRC_ENTER_HOST, MB_OK | MB_ICONINFORMATION);
      if (CWnd* p = GetDlgItem(IDC_IRC_HOST)) p->SetFocus();
      return;
    }
    if (port.IsEmpty()) {
      AfxMessageBox(IDS_IRC_ENTER_PORT, MB_OK | MB_ICONINFORMATION);
      if (CWnd* p = GetDlgItem(IDC_IRC_PORT)) p->SetFocus();
      return;
    }
    m_pCurrentList->RemoveAll();
    m_pCurrentServer = nullptr;
    m_pCurrentList->Append(host, IrcToInt(port));
  }
  if (m_pCurrentList->IsEmpty()) {
    m_pDoc->ShowMessageId(this, IDS_IRC_NO_HOST, MB_OK | MB_ICONINFORMATION,
                          AfxLoadString(IDS_IRC_CONNECTION));
    return;
  }
  SaveSettings();
  if (m_pDoc->m_strHostName.IsEmpty()) {
    m_pDoc->ShowMessageId(this, IDS_IRC_NO_LOCAL_HOST, MB_OK | MB_ICONINFORMATION,
                          AfxLoadString(IDS_IRC_CONNECTION));
    return;
  }
  PostMessage(WM_IRC_CONNECT_STEP, IRC_STEP_NEXT_SERVER, 0);
}

void CIrcConnectDlg::SaveSettings() {
  WriteIni(kSection, "dserv", m_strSelectedNetwork);
  WriteIni(kSection, "fname", LineText(m_strFullName));
  WriteIni(kSection, "qvnick", LineText(m_strNick));
  WriteIni(kSection, "othhost", "");
  if (!m_bOtherMode) return;
  m_strOtherHost = HostFieldHost();
  const CString port = LineText(ComboText(this, IDC_IRC_PORT));
  CComboBox* pHost = Combo(this, IDC_IRC_HOST);
  // A host is kept once for each of its ports, newest first: the one used
  // now moves to the front, so that it is chosen next time.
  auto known = std::find_if(m_otherHosts.begin(), m_otherHosts.end(), [&](const OtherHost& h) {
    return h.strHost.CompareNoCase(m_strOtherHost) == 0 && h.strPort == port;
  });
  const bool bFirst = known != m_otherHosts.end() && known == m_otherHosts.begin();
  if (pHost && !bFirst) {
    if (known != m_otherHosts.end()) m_otherHosts.erase(known);
    m_otherHosts.insert(m_otherHosts.begin(), OtherHost{m_strOtherHost, port});
    if (static_cast<int>(m_otherHosts.size()) > kMaxOtherHosts) m_otherHosts.resize(kMaxOtherHosts);
    FillHostCombo();
    pHost->SetCurSel(0);
    CString value;
    value.Format("%d", static_cast<int>(m_otherHosts.size()));
    WriteIni(kSection, "count", value);
    for (size_t i = 0; i < m_otherHosts.size(); ++i) {
      CString key;
      key.Format("host%d", static_cast<int>(i));
      WriteIni(kSection, key, m_otherHosts[i].strHost + ":" + m_otherHosts[i].strPort);
    }
  }
  WriteIni(kSection, "othhost", m_strOtherHost);
}

// The connection steps ----------------------------------------------------------

LRESULT CIrcConnectDlg::OnConnectStep(WPARAM wParam, LPARAM) {
  switch (static_cast<int>(wParam)) {
    case IRC_STEP_NEXT_SERVER:
      NextServer();
      break;
    case IRC_STEP_CONNECTED:
      OnConnected();
      break;
    case IRC_STEP_REGISTERED:
      OnRegistered();
      break;
    case IRC_STEP_FAILED:
      OnFailed();
      break;
    default:
      break;
  }
  return 0;
}

void CIrcConnectDlg::NextServer() {
  ShowWindow(SW_HIDE);
  if (CWnd* pOk = GetDlgItem(IDOK)) pOk->EnableWindow(FALSE);
  m_pCurrentServer = m_pCurrentList ? m_pCurrentList->Next(m_pCurrentServer) : nullptr;
  if (m_pCurrentServer) {
    ConnectTo(m_pCurrentServer->nNumber, m_pCurrentServer->strName);
    return;
  }
  int nAnswer = m_pDoc ? m_pDoc->ShowMessageId(m_pServerFrame, IDS_IRC_ALL_BUSY, MB_YESNO,
                                               AfxLoadString(IDS_IRC_CONNECT_CAPTION))
                       : IDNO;
  if (nAnswer == IDYES) {
    PostMessage(WM_IRC_CONNECT_STEP, IRC_STEP_NEXT_SERVER, 0);
    return;
  }
  OnCancel();
  if (GetSafeHwnd()) ShowWindow(SW_SHOWNOACTIVATE);
}

void CIrcConnectDlg::ShowStatus(const CString& text) {
  // The host comes from the provider's list: the caption takes it plain.
  SetWindowText(IrcTitleText(text));
  if (m_pServerFrame) m_pServerFrame->ShowLine(text);
}

void CIrcConnectDlg::ConnectTo(int nPort, const CString& host) {
  if (!m_pDoc) return;
  m_pDoc->m_nPort = nPort;
  m_pDoc->m_strServerHost = host;
  CString status;
  status.Format(AfxLoadString(IDS_IRC_CONNECTING), host.c_str(), nPort);
  ShowStatus(status);
  CIrcClient* pClient = m_pDoc->GetClient();
  // The server window may close during the login, and this dialog with it.
  // A connect that cannot even start fails like one that does not get
  // through.
  CLoginWait wait(*this);
  if (!pClient || !pClient->Connect(host, nPort))
    if (!wait.WindowClosed() && m_pServerFrame)
      m_pServerFrame->PostMessage(WM_IRC_EVENT, IRC_EVENT_CONNECT_FAILED, 0);
}

void CIrcConnectDlg::OnConnected() {
  if (!m_pDoc || !m_pDoc->GetEngine() || !m_pDoc->GetClient()) return;
  ShowStatus(AfxLoadString(IDS_IRC_WAITING_FOR_SERVER));
  const CString nick = Token(m_pDoc->m_strNick);
  const CString login = Token(m_pDoc->m_strLoginName);
  const CString hostName = Token(m_pDoc->m_strHostName);
  const CString server = Token(m_pDoc->m_strServerHost);
  m_pDoc->GetEngine()->SetConnectParams(server, m_pDoc->m_nPort, nick, hostName, login);
  // The name box counts characters: a name of many-byte letters loses its
  // end between two of them to fit the server's line.
  const CString user =
      "USER " + login + " " + hostName + " " + server + " :" + LineText(m_pDoc->m_strFullName);
  m_pDoc->GetClient()->SendLine("NICK " + nick + "\r\n" +
                                user.Left(static_cast<int>(IrcLineCut(user.view(), CIrcEngine::kCmdLimit))));
}

void CIrcConnectDlg::OnRegistered() {
  if (m_pServerFrame) m_pServerFrame->ForgetConnectDlg();
  DestroyWindow();
}

void CIrcConnectDlg::ResetToIdle() {
  if (CWnd* pOk = GetDlgItem(IDOK)) pOk->EnableWindow(TRUE);
  SetWindowText(AfxLoadString(IDS_IRC_CONNECTION));
  // Back after an attempt that took its time: the user may be typing in
  // the server window meanwhile, and those keys stay there; a click brings
  // the dialog forward.
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CIrcConnectDlg::OnFailed() {
  if (!m_pDoc) return;
  CString text = m_pDoc->m_strConnectError;
  BOOL bServerText = !text.IsEmpty();
  if (!bServerText) text = AfxLoadString(IDS_IRC_CONNECTION_FAILED) + "\r\n";
  m_pDoc->m_strConnectError.Empty();
  CIrcEngine* pEngine = m_pDoc->GetEngine();
  if (pEngine && pEngine->GetLastNumeric() == 433) {
    m_pDoc->ShowMessage(m_pServerFrame, text + "\r\n" + AfxLoadString(IDS_IRC_CHANGE_NICK),
                        MB_OK | MB_ICONINFORMATION);
    ResetToIdle();
    pEngine->ClearLastNumeric();
    return;
  }
  if (!m_bOtherMode) {
    if (bServerText && m_pServerFrame) m_pServerFrame->ShowLine(text);
    PostMessage(WM_IRC_CONNECT_STEP, IRC_STEP_NEXT_SERVER, 0);
    return;
  }
  if (m_pServerFrame) m_pServerFrame->ShowLine(text);
  m_pDoc->ShowMessage(m_pServerFrame, text + "\r\n" + AfxLoadString(IDS_IRC_CHANGE_SETTINGS),
                      MB_OK | MB_ICONINFORMATION);
  ResetToIdle();
}

// Cancel -------------------------------------------------------------------------

void CIrcConnectDlg::OnCancel() {
  if (m_pDoc) {
    m_pDoc->m_strNick.Empty();
    m_pDoc->m_strFullName.Empty();
  }
  if (m_bDownloading) {
    if (m_pFetch) m_pFetch->Close();
    m_pFetch.reset();
    BuildNetworkList(TRUE);
    EndDownload();
    return;
  }
  CWnd* pOk = GetDlgItem(IDOK);
  // Connect still waits for the login (greyed meanwhile): nothing has
  // started yet, so the session ends as before any Connect, and the waiting
  // Connect learns that the dialog has gone.
  if (m_bAwaitingLogin || (pOk && pOk->IsWindowEnabled())) {
    // No attempt runs: the session ends.
    if (m_pServerFrame) {
      m_pServerFrame->ForgetConnectDlg();
      m_pServerFrame->PostMessage(WM_CLOSE);
    }
    DestroyWindow();
    return;
  }
  if (m_pDoc) m_pDoc->ResetClient();
  m_pCurrentServer = nullptr;
  if (pOk) pOk->EnableWindow(TRUE);
  SetWindowText(AfxLoadString(IDS_IRC_CONNECTION));
}
