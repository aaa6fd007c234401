/*
 * The modeless login dialog; it connects, directly or by dial-up, and then hands the account login
 * to the main frame. OnOK toggles between StartConnect and Stop through m_nState (0 idle, 1
 * connecting). StartConnect makes the application's dialer with this dialog as its owner, and the
 * dialog's handlers take the dial reports. OnDialConnected fills in the server globals, starts the
 * frame's auth client and posts WM_AUTH_DONE; OnAuthDone saves the login settings, destroys the
 * dialog and starts the startup application. PostNcDestroy deletes the object, so nothing may use
 * the dialog after DestroyWindow.
 */
#include "app/LoginDlg.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/MainFrame.h"
#include "app/SuiteApp.h"
#include "mail/ui/NotifyWnd.h"

#include "net/AuthClient.h"
#include "net/Dialer.h"
#include "net/LoginSettings.h"
#include "net/LoginSupport.h"
#include "net/NetApi.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/DDX.h"
#include "platform/ui/Menu.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/ProviderConfig.h"
#include "shell/ShellStrings.h"

namespace {

CString ProviderFile() { return g_ExeDir + g_ProviderFileName; }

CMainFrame* MainFrame() {
  CSuiteApp* pApp = GetTheApp();
  return pApp ? pApp->GetMainFrame() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
ON_COMMAND(IDC_LOGIN_SETTINGS, OnSettings)
ON_MESSAGE(WM_DIAL_CONNECTED, OnDialConnected)
ON_MESSAGE(WM_DIAL_FAILED, OnDialFailed)
ON_MESSAGE(WM_AUTH_DONE, OnAuthDone)
ON_MESSAGE(WM_RAS_DIAL_EVENT, OnRasDialEvent)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* pParent) : CDialog(IDD_LOGIN, pParent) {}

CLoginDlg::~CLoginDlg() = default;

// Modeless: the dialog shows itself and stays alive until PostNcDestroy deletes it.
BOOL CLoginDlg::Create() {
  if (!CDialog::Create(IDD_LOGIN, m_pParentWnd)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOGIN_VERSION, m_stcVersion);
  DDX_Control(pDX, IDC_LOGIN_PROVIDER, m_stcProvider);
  DDX_Control(pDX, IDC_LOGIN_STATUS, m_stcStatus);
  DDX_Control(pDX, IDC_LOGIN_USER, m_editUser);
  DDX_Control(pDX, IDC_LOGIN_PASSWORD, m_editPassword);
  DDX_Control(pDX, IDOK, m_btnConnect);
  DDX_Control(pDX, IDCANCEL, m_btnOffline);
  DDX_Control(pDX, IDC_LOGIN_SETTINGS, m_btnSettings);
  DDX_Control(pDX, IDC_LOGIN_SAVE_PASSWORD, m_chkSavePassword);
  DDX_Control(pDX, IDC_LOGIN_PRODUCT, m_stcProduct);
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_stcProduct.SetWindowText(AfxLoadString(IDS_PRODUCT_LINE));
  // The logo is a picture when its bitmaps are there, else its caption.
  m_btnLogo.AutoLoad(IDC_LOGIN_LOGO, this);

  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    pSysMenu->EnableMenuItem(SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    pSysMenu->EnableMenuItem(SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  }
  // The caption is kept because progress reports overwrite it, and Stop or failure restores it.
  GetWindowText(m_strCaption);
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  // Centres the window on the screen without changing its size or order.
  SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - rcWindow.Width()) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - rcWindow.Height()) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  CString provider = ProviderFile();
  CString country = ReadProviderCountry(provider, 127);
  CString fullName = ReadProfileString(country, "FullName", "", 127, provider);
  if (!fullName.IsEmpty()) m_stcProvider.SetWindowText(fullName);

  CSuiteApp* pApp = GetTheApp();
  CString loginName = pApp ? pApp->m_strLoginName : CString();
  m_editUser.SetWindowText(loginName);
  int savePwd = GetPrivateProfileInt("User", "Password", 0, g_ProfileFile);
  // The focus goes to the password when a login name is already known.
  GotoDlgCtrl(loginName.IsEmpty() ? static_cast<CWnd*>(&m_editUser) : &m_editPassword);
  m_chkSavePassword.SetCheck(savePwd ? 1 : 0);

  // A password the application already holds comes before the saved one.
  if (pApp && !pApp->m_strLoginPassword.IsEmpty()) {
    m_editPassword.SetWindowText(pApp->m_strLoginPassword);
  } else if (savePwd) {
    CString saved;
    LoadPassword(saved);
    m_editPassword.SetWindowText(saved);
  }

  CString version;
  version.Format("%s %s", AfxLoadString(IDS_VERSION).c_str(), g_ClientVersion.c_str());
  m_stcVersion.SetWindowText(version);
  m_stcStatus.SetWindowText("");
  // FALSE because GotoDlgCtrl has already set the focus.
  return FALSE;
}

// Connecting --------------------------------------------------------------------

void CLoginDlg::OnOK() {
  // While connecting, the same button is Stop: the caption and the status text are restored and
  // the dialer is dropped.
  if (m_nState == 0) {
    StartConnect();
    return;
  }
  // Stop.
  SetWindowText(m_strCaption);
  SetStatusText(m_strCaption, 0);
  ResetConnectButton();
}

void CLoginDlg::StartConnect() {
  CString initType = ReadIni("Winsock", "InitType", "", 47);
  // InitType "None" means a direct network connection with no dialing, so no phone number is
  // needed.
  BOOL bDial = initType.CompareNoCase("None") != 0;
  if (bDial) {
    CString telno = ReadIni("SLIP Driver", "Telno", "", 47);
    if (telno.IsEmpty()) {
      AfxMessageBox(IDS_NO_PHONE_NUMBER, MB_OK);
      return;
    }
    // Cancel on the surcharge question stops before anything changes; the button still says
    // Connect.
    if (IsTollFreeNumber(telno, ProviderFile()) &&
        AfxMessageBox(IDS_TOLL_FREE_SURCHARGE, MB_OKCANCEL) == IDCANCEL)
      return;
  }
  m_editUser.GetWindowText(m_strUser);
  m_editPassword.GetWindowText(m_strPassword);
  if (!ValidateInput()) return;

  // Only after validation does the dialog switch to Stop and lock its input fields.
  m_nState = 1;
  m_btnConnect.SetWindowText("&Stop");
  EnableInput(FALSE);

  if (!g_pNetApi) {
    g_pNetApi = new CNetApi;
    // On a load failure the net API object is deleted so that the next Connect tries again from
    // scratch.
    if (!LoadNetApi(initType)) {
      delete g_pNetApi;
      g_pNetApi = nullptr;
      SetWindowText(m_strCaption);
      ResetConnectButton();
      return;
    }
  }
  CSuiteApp* pApp = GetTheApp();
  if (!pApp) return;
  pApp->SetDialer(std::make_unique<CDialer>(this));
  pApp->GetDialer()->Dial(m_strUser, m_strPassword);
  pApp->m_strLoginName = m_strUser;
}

BOOL CLoginDlg::LoadNetApi(const CString& strInitType) {
  if (strInitType.CompareNoCase("None") == 0) return g_pNetApi->LoadWinsock("wsock32.dll");
  if (!g_pNetApi->LoadRas("rasapi32.dll")) return FALSE;
  // A dial-up connection that is already open is used as it is.
  if (!CDialer::FindRasConnection()) {
    if (!CDialer::ChooseRasEntry()) return FALSE;
    g_pNetApi->m_bRasInUse = 1;
  }
  return g_pNetApi->LoadWinsock("wsock32.dll");
}

BOOL CLoginDlg::ValidateInput() {
  if (m_strUser.IsEmpty()) {
    AfxMessageBox(IDS_ENTER_USERNAME, MB_OK);
    GotoDlgCtrl(&m_editUser);
    return FALSE;
  }
  if (m_strPassword.IsEmpty()) {
    AfxMessageBox(IDS_ENTER_PASSWORD, MB_OK);
    GotoDlgCtrl(&m_editPassword);
    return FALSE;
  }
  return TRUE;
}

void CLoginDlg::EnableInput(BOOL bEnable) {
  m_btnOffline.EnableWindow(bEnable);
  m_btnSettings.EnableWindow(bEnable);
  m_editUser.EnableWindow(bEnable);
  m_editPassword.EnableWindow(bEnable);
}

void CLoginDlg::ResetConnectButton() {
  // Dropping the dialer ends its reports to this dialog; SW_RESTORE brings the window back if
  // dialing minimized it.
  if (CSuiteApp* pApp = GetTheApp()) pApp->SetDialer(nullptr);
  m_nState = 0;
  ShowWindow(SW_RESTORE);
  m_btnConnect.SetWindowText("&Connect");
  EnableInput(TRUE);
}

void CLoginDlg::ShowProgress(const CString& text) {
  SetWindowText(text);
  SetStatusText(text, 0);
}

LRESULT CLoginDlg::OnRasDialEvent(WPARAM wParam, LPARAM lParam) {
  // A report that was on its way when the user pressed Stop.
  if (m_nState != 1) return 0;
  auto state = static_cast<RASCONNSTATE>(wParam);
  DWORD error = static_cast<DWORD>(lParam);
  switch (state) {
    case RASCS_ConnectDevice:
      ShowProgress("Dialing " + ReadIni("SLIP Driver", "Telno", "", 127) + "...");
      break;
    case RASCS_Authenticate:
      ShowProgress(AfxLoadString(IDS_VERIFYING));
      break;
    case RASCS_Connected:
      ShowProgress(AfxLoadString(IDS_CONNECTED));
      break;
    case RASCS_Disconnected:
      ShowProgress(AfxLoadString(IDS_DISCONNECTED));
      break;
    default:
      break;
  }
  CSuiteApp* pApp = GetTheApp();
  CDialer* pDialer = pApp ? pApp->GetDialer() : nullptr;
  if (error != 0) {
    if (pDialer && pDialer->m_pNotifyWnd) pDialer->m_pNotifyWnd->PostMessage(WM_DIAL_PROGRESS, DIAL_FAILED);
    // The RAS error text is used when it can be fetched and is not empty; otherwise the generic
    // message is shown.
    char text[256] = "";
    if (g_pNetApi && g_pNetApi->RasGetErrorStringA &&
        g_pNetApi->RasGetErrorStringA(static_cast<UINT>(error), text, sizeof text) == 0 && text[0]) {
      AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    } else {
      AfxMessageBox(IDS_UNDEFINED_RAS_ERROR, MB_OK | MB_ICONSTOP);
    }
    return 0;
  }
  if (state != RASCS_Connected || !pDialer) return 0;
  // The phone-book entry may hold the user's name and password.
  if (g_pNetApi && g_pNetApi->RasGetEntryDialParamsA) {
    RASDIALPARAMSA params{};
    params.dwSize = sizeof params;
    std::snprintf(params.szEntryName, sizeof params.szEntryName, "%s", g_pNetApi->m_strRasEntry.c_str());
    BOOL bSaved = FALSE;
    // The phone-book entry's saved user name and password replace those typed, for both the
    // application and the dialer.
    if (g_pNetApi->RasGetEntryDialParamsA(nullptr, &params, &bSaved) == 0) {
      // An entry without a user name keeps the name the user typed.
      if (params.szUserName[0]) {
        CString login = CDialer::StripRoutingPrefix(params.szUserName);
        if (pApp) pApp->m_strLoginName = login;
        pDialer->m_strUser = login;
      }
      if (params.szPassword[0]) {
        m_editPassword.SetWindowText(params.szPassword);
        pDialer->m_strPassword = params.szPassword;
      }
      // The password is wiped from the stack copy once it has been passed on.
      std::memset(params.szPassword, 0, sizeof params.szPassword);
    }
  }
  if (pDialer->m_pNotifyWnd) pDialer->m_pNotifyWnd->PostMessage(WM_DIAL_PROGRESS, DIAL_UP);
  return 0;
}

LRESULT CLoginDlg::OnDialFailed(WPARAM, LPARAM) {
  SetWindowText(m_strCaption);
  ResetConnectButton();
  return 0;
}

LRESULT CLoginDlg::OnDialConnected(WPARAM, LPARAM) {
  CSuiteApp* pApp = GetTheApp();
  // The line came up as the user pressed Stop: it has been hung up.
  if (m_nState != 1 || !pApp || !pApp->GetDialer()) return 0;
  if (pApp && pApp->GetProviderConfig()) {
    const CProviderConfig& config = *pApp->GetProviderConfig();
    // Provider defaults fill only empty globals, so values set earlier are kept.
    if (g_SmtpHost.IsEmpty()) g_SmtpHost = config.m_strSmtpServer;
    if (g_PopHost.IsEmpty()) g_PopHost = config.m_strPopServer;
    if (g_NntpHost.IsEmpty()) g_NntpHost = config.m_strNntpServer;
    if (g_MailDomain.IsEmpty()) g_MailDomain = config.m_strDomain;
    if (g_HomePage.IsEmpty()) g_HomePage = config.m_strHomePage;
  }
  g_SmtpPort = 25;
  g_PopPort = 110;
  g_NntpPort = 119;
  if (CMainFrame* pFrame = MainFrame()) {
    // Clears any earlier startup command before the frame starts the account login.
    pFrame->m_nStartupAppCmd = 0;
    pFrame->StartAuthClient();
  }
  // The dialog's part ends now; the account login goes on at the frame.
  PostMessage(WM_AUTH_DONE);
  return 0;
}

LRESULT CLoginDlg::OnAuthDone(WPARAM, LPARAM) {
  BOOL bSave = m_chkSavePassword.GetCheck() == 1;
  if (bSave) {
    CString password;
    m_editPassword.GetWindowText(password);
    // The saved password is cut to kMaxSavedPassword characters; with the box unchecked the saved
    // file is deleted.
    SavePassword(password.Left(kMaxSavedPassword));
  } else {
    DeletePasswordFile();
  }
  CSuiteApp* pApp = GetTheApp();
  WritePrivateProfileString("User", "Password", bSave ? "1" : "0", g_ProfileFile);
  WritePrivateProfileString("User", "LoginName", pApp ? pApp->m_strLoginName.c_str() : "", g_ProfileFile);
  WritePrivateProfileString("Mail", "PopServer", g_PopHost, g_ProfileFile);
  SetMainStatusIcon(IDB_ONLINE, 2);
  // PostNcDestroy deletes this object here, so only locals and globals are used below.
  DestroyWindow();

  // From here on no state of the dialog is used.
  PassSettingsToConfigDll();
  if (pApp && pApp->m_bAccountExpired) {
    // An expired account shows the account information instead of starting the startup
    // application.
    if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_COMMAND, ID_ACCOUNT_INFORMATION, 0);
    return 0;
  }
  // The mail notifier starts unless LaunchStartupApp returns FALSE, which happens only when the
  // frame has no menu.
  if (LaunchStartupApp()) StartMailNotifier();
  return 0;
}

// Closing -----------------------------------------------------------------------

void CLoginDlg::OnCancel() {
  // The dial-up object reports to this dialog: it must not outlive it while
  // dialling.
  if (m_nState == 1) ResetConnectButton();
  // Dialing is stopped first, so the dialer does not outlive the dialog.
  DestroyWindow();
}

void CLoginDlg::PostNcDestroy() {
  CSuiteApp* pApp = GetTheApp();
  if (pApp) {
    if (pApp->m_pLoginDlg == this) pApp->m_pLoginDlg = nullptr;
    // The connection stays with the application; its reports no longer
    // come here.
    if (pApp->GetDialer() && pApp->GetDialer()->m_pOwner == this) pApp->GetDialer()->m_pOwner = nullptr;
  }
  // The application's pointers are cleared first, since deleting must be the last step.
  delete this;
}

void CLoginDlg::OnSettings() {
  CLoginSettings sheet("Login Settings", this);
  sheet.DoModal();
}

// After the login ---------------------------------------------------------------

void PassSettingsToConfigDll() {
  CSuiteApp* pApp = GetTheApp();
  // Nothing is passed without the application or its provider configuration.
  if (!pApp || !pApp->GetProviderConfig()) return;
  PassSettingsToConfigDll(pApp->m_strLoginName, *pApp->GetProviderConfig());
}

BOOL LaunchStartupApp() {
  CMainFrame* pFrame = MainFrame();
  // With no frame, or with a window already open, nothing is started and TRUE is returned.
  if (!pFrame || pFrame->MDIGetActive()) return TRUE;
  CString menuText, path;
  ReadStartupApp(menuText, path);
  if (menuText.IsEmpty()) return TRUE;
  CMenu* pMenu = pFrame->GetMenu();
  if (!pMenu) return FALSE;
  CMenu* pInternet = nullptr;
  for (UINT i = 0; i < pMenu->GetMenuItemCount() && !pInternet; ++i) {
    CString text;
    pMenu->GetMenuString(i, text, MF_BYPOSITION);
    if (text.CompareNoCase("&Internet") == 0) pInternet = pMenu->GetSubMenu(static_cast<int>(i));
  }
  if (!pInternet) return TRUE;
  for (UINT i = 0; i < pInternet->GetMenuItemCount(); ++i) {
    CString text;
    pInternet->GetMenuString(i, text, MF_BYPOSITION);
    UINT nID = pInternet->GetMenuItemID(static_cast<int>(i));
    // Separators (id 0) and submenus (-1) are skipped; only the first item whose text matches,
    // ignoring case, is used.
    if (nID == 0 || nID == static_cast<UINT>(-1) || text.Left(1024).CompareNoCase(menuText) != 0) continue;
    // The frame keeps the command; a browser's command is not posted here and waits for the end of
    // the account login.
    pFrame->m_nStartupAppCmd = nID;
    CString upper = path;
    upper.MakeUpper();
    // Browsers start when the account login has ended (the main frame).
    if (upper.Find("NETSCAPE.EXE") < 0 && upper.Find("IEXPLORE.EXE") < 0)
      pFrame->PostMessage(WM_COMMAND, nID, 0);
    break;
  }
  return TRUE;
}
