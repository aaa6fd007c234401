/*
 * Implements the three settings pages and the sheet that holds them. Each page loads its setting
 * in OnInitDialog, from the profile through ReadIni or from the launch bar's registry key, and
 * writes it back in OnOK through WriteIni or CRegistryKey. GetInternetMenuTexts fills the start-up
 * page's list from the menu bar. The connection type page is locked, and stores nothing, once
 * g_pNetApi exists.
 */
#include "net/LoginSettings.h"

#include "net/AccessNumberDlg.h"
#include "net/Dialer.h"
#include "net/LoginSupport.h"
#include "net/NetHooks.h"
#include "platform/core/Registry.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/RegistryKey.h"

namespace {

constexpr char kInternetMenu[] = "&Internet";
constexpr char kNoStartupApp[] = "(None)";
constexpr char kPhoneListName[] = "phone.lst";
constexpr int kMaxMenuText = 511;
constexpr int kMaxNumberBytes = 100;

}  // namespace

void GetInternetMenuTexts(CMenu* pMenuBar, CStringArray& texts) {
  if (!pMenuBar) return;
  CMenu* pInternet = nullptr;
  // The search stops at the first popup whose title matches exactly, its '&' included.
  for (UINT i = 0; i < pMenuBar->GetMenuItemCount() && !pInternet; ++i) {
    CString title;
    pMenuBar->GetMenuString(i, title, MF_BYPOSITION);
    if (title == kInternetMenu) pInternet = pMenuBar->GetSubMenu(static_cast<int>(i));
  }
  if (!pInternet) return;
  for (UINT i = 0; i < pInternet->GetMenuItemCount(); ++i) {
    // A separator has ID 0 and is left out of the list.
    if (pInternet->GetMenuItemID(static_cast<int>(i)) == 0) continue;
    char buf[kMaxMenuText + 1] = {};
    pInternet->GetMenuString(i, buf, sizeof buf, MF_BYPOSITION);
    CString text(buf);
    int amp = text.Find('&');
    // Only the first '&' is removed: "Web &Browser" becomes "Web Browser".
    if (amp >= 0) text = text.Left(amp) + text.Mid(amp + 1);
    texts.Add(text);
  }
}

// Connection type -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConnectTypePage, CPropertyPage)
ON_BN_CLICKED(IDC_CONNECT_WENDARO_DIALER, OnWendaroDialer)
ON_BN_CLICKED(IDC_CONNECT_MS_DIALER, OnOtherMethod)
ON_BN_CLICKED(IDC_CONNECT_ESTABLISHED, OnOtherMethod)
END_MESSAGE_MAP()

CConnectTypePage::CConnectTypePage() : CPropertyPage(IDD_CONNECT_TYPE) {}

CConnectTypePage::~CConnectTypePage() = default;

void CConnectTypePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CONNECT_WENDARO_DIALER, m_btnWendaroDialer);
  DDX_Control(pDX, IDC_CONNECT_SETUP_WINSOCK, m_chkSetupWinsock);
  DDX_Radio(pDX, IDC_CONNECT_WENDARO_DIALER, m_nConnectType);
}

BOOL CConnectTypePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The first radio button and the Setup Winsock box stay hidden, so the user can pick only the
  // other two methods.
  m_btnWendaroDialer.ShowWindow(SW_HIDE);
  m_chkSetupWinsock.ShowWindow(SW_HIDE);
  CString initType = ReadIni("Winsock", "InitType", "", 119);
  // Only a stored "None", in any letter case, selects the third button. Every other value, the
  // empty default included, selects the second (Microsoft dialer).
  m_nConnectType = initType.CompareNoCase(kInitTypeNone) == 0 ? 2 : 1;
  m_chkSetupWinsock.EnableWindow(FALSE);
  UpdateData(FALSE);
  // The method chosen at the first connection of a run stands until the
  // program ends.
  if (g_pNetApi) {
    // A live g_pNetApi greys out all four buttons, matching the early return in OnOK.
    for (int nID : {IDC_CONNECT_WENDARO_DIALER, IDC_CONNECT_MS_DIALER, IDC_CONNECT_ESTABLISHED,
                    IDC_CONNECT_SETUP_WINSOCK}) {
      if (CWnd* pWnd = GetDlgItem(nID)) pWnd->EnableWindow(FALSE);
    }
  }
  return TRUE;
}

void CConnectTypePage::OnWendaroDialer() { m_chkSetupWinsock.EnableWindow(TRUE); }

void CConnectTypePage::OnOtherMethod() { m_chkSetupWinsock.EnableWindow(FALSE); }

void CConnectTypePage::OnOK() {
  if (g_pNetApi) return;
  // Button 1 maps to the Microsoft dialer and button 2 to "None". Any other index, 0 or the -1
  // DDX_Radio gives when no button is checked, stores the Wendaro dialer value.
  const char* pszType = m_nConnectType == 1   ? kInitTypeMsDialer
                        : m_nConnectType == 2 ? kInitTypeNone
                                              : kInitTypeWendaroDialer;
  // LoadWinsock becomes "1" only for the Wendaro dialer with its box checked.
  BOOL bSetupWinsock = m_nConnectType == 0 && m_chkSetupWinsock.GetCheck() == BST_CHECKED;
  WriteIni("Winsock", "InitType", pszType);
  WriteIni("Main Window", "LoadWinsock", bSetupWinsock ? "1" : "0");
}

// Phone number ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPhoneSetPage, CPropertyPage)
ON_BN_CLICKED(IDC_PHONE_DIRECTORY, OnDirectory)
END_MESSAGE_MAP()

CPhoneSetPage::CPhoneSetPage() : CPropertyPage(IDD_PHONE_SET) {}

CPhoneSetPage::~CPhoneSetPage() = default;

void CPhoneSetPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PHONE_ENTRIES_LABEL, m_stcEntriesLabel);
  DDX_Control(pDX, IDC_PHONE_ENTRIES, m_cmbEntries);
  DDX_Text(pDX, IDC_PHONE_NUMBER, m_strNumber);
  // Read back from the profile in 127 bytes: the box counts bytes.
  DDV_MaxBytes(pDX, m_strNumber, kMaxNumberBytes);
}

BOOL CPhoneSetPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The stored entry is read before the list is filled so that the loop below can preselect it.
  m_strEntry = ReadIni("Phonebook", "Phonebook", "", 127);
  CStringArray entries;
  // LoadRas tells the user when it cannot load the library.
  if (m_netApi.LoadRas("rasapi32.dll") && CDialer::ListRasEntries(m_netApi, entries)) {
    int nSelect = -1;
    for (int i = 0; i < entries.GetSize(); ++i) {
      int nIndex = m_cmbEntries.AddString(entries[i]);
      if (entries[i] == m_strEntry) nSelect = nIndex;
    }
    // With no stored entry the first listed entry is selected. A stored entry that is not listed
    // leaves nSelect at -1, which shows no selection.
    if (m_strEntry.IsEmpty() && entries.GetSize() > 0) nSelect = 0;
    m_cmbEntries.SetCurSel(nSelect);
  }
  m_strNumber = ReadIni("SLIP Driver", "Telno", "", 127);
  UpdateData(FALSE);
  // Focus goes to the number box explicitly, so the handler returns FALSE to keep the default
  // focus from overriding it.
  if (CWnd* pNumber = GetDlgItem(IDC_PHONE_NUMBER)) GotoDlgCtrl(pNumber);
  return FALSE;
}

void CPhoneSetPage::OnDirectory() {
  // The typed number is read first so that the directory starts from what is in the box, not what
  // was loaded.
  GetDlgItemText(IDC_PHONE_NUMBER, m_strNumber);
  AccessNumberRequest request;
  request.strNumber = m_strNumber;
  request.strListPath = g_ExeDir + kPhoneListName;
  request.bCanDownload = NetHaveDialer();
  CAccessNumberDlg dlg(this, &request);
  // On cancel the box keeps its text.
  if (dlg.DoModal() != IDOK) return;
  m_strNumber = request.strNumber;
  SetDlgItemText(IDC_PHONE_NUMBER, m_strNumber);
  if (CWnd* pNumber = GetDlgItem(IDC_PHONE_NUMBER)) GotoDlgCtrl(pNumber);
}

void CPhoneSetPage::OnOK() {
  WriteIni("SLIP Driver", "Telno", m_strNumber);
  CString entry = m_strEntry;
  int nSel = m_cmbEntries.GetCurSel();
  // Without a selection (for example, when the phone book could not be listed) the entry loaded at
  // start is written back unchanged.
  if (nSel != CB_ERR) m_cmbEntries.GetLBText(nSel, entry);
  WriteIni("Phonebook", "Phonebook", entry);
}

// Start-up application ------------------------------------------------------------

CStartupAppPage::CStartupAppPage() : CPropertyPage(IDD_STARTUP_APP) {}

CStartupAppPage::~CStartupAppPage() = default;

void CStartupAppPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_STARTUP_APPS, m_lstApps);
}

BOOL CStartupAppPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // "(None)" is always at index 0, ahead of the menu items.
  m_lstApps.AddString(kNoStartupApp);
  CMenu* pMenuBar = m_pMenuBar;
  if (!pMenuBar) {
    CWnd* pMain = AfxGetMainWnd();
    pMenuBar = pMain ? pMain->GetMenu() : nullptr;
  }
  CStringArray texts;
  GetInternetMenuTexts(pMenuBar, texts);
  for (int i = 0; i < texts.GetSize(); ++i) m_lstApps.AddString(texts[i]);
  CString current = CRegistryKey(HKEY_LOCAL_MACHINE).QueryValue(LaunchBarKey(g_ClientVersion), "StartupApp");
  int nSel = current.IsEmpty() ? LB_ERR : m_lstApps.FindString(-1, current);
  // FindString matches a prefix without regard to case. An empty or unmatched value selects
  // "(None)".
  m_lstApps.SetCurSel(nSel == LB_ERR ? 0 : nSel);
  return TRUE;
}

void CStartupAppPage::OnOK() {
  CString text;
  int nSel = m_lstApps.GetCurSel();
  // Index 0 ("(None)") or no selection stores an empty text, not the word "(None)".
  if (nSel > 0) m_lstApps.GetText(nSel, text);
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  CString key = LaunchBarKey(g_ClientVersion);
  // The key is created first so that SetValue also works when the key does not exist yet.
  reg.CreateKey(key);
  reg.SetValue(key, "StartupApp", text);
}

// The sheet ---------------------------------------------------------------------------

CLoginSettings::CLoginSettings(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // The order of AddPage sets the tab order: Connection Type, Phone Number, Startup application.
  AddPage(&m_pageConnectType);
  AddPage(&m_pagePhoneSet);
  AddPage(&m_pageStartupApp);
}

CLoginSettings::~CLoginSettings() = default;
