#include "app/SuiteApp.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/AppStartup.h"
#include "app/FileOpener.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "ftp/FtpApiWnd.h"
#include "ftp/FtpDoc.h"
#include "ftp/FtpMDIChildWnd.h"
#include "ftp/FtpViews.h"
#include "html/EngineSettings.h"
#include "irc/IrcChanDoc.h"
#include "irc/IrcDoc.h"
#include "irc/IrcListDoc.h"
#include "irc/IrcListMdiWnd.h"
#include "irc/IrcListView.h"
#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcViews.h"
#include "mail/ui/GetMailDoc.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailMsgView.h"
#include "mail/ui/NotifyWnd.h"
#include "mail/ui/SendMailDoc.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "mail/ui/StoreMessages.h"
#include "net/Dialer.h"
#include "net/LoginSettings.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "net/SettingsGeneric.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/OutboxDoc.h"
#include "news/OutboxMDIChildWnd.h"
#include "news/OutboxView.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsView.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/core/Time.h"
#include "platform/ui/Doc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SingleInstance.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/ProviderConfig.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "telnet/TelnetDoc.h"
#include "telnet/TelnetMDIChildWnd.h"
#include "telnet/TelnetView.h"
#include "web/DdeServer.h"
#include "web/DocSourceDialog.h"
#include "web/WWWMDIChildWnd.h"
#include "web/WebDoc.h"
#include "web/WebSettings.h"
#include "web/WebView.h"
#include "web/WebWindow.h"

namespace {

// The volatile key where the running instance records itself for other
// programs ("HWND") and where they leave mailto requests.
constexpr const char kInstanceKey[] = "Software\\Tarvix\\Wendaro";
// The main frame's resource: menu, icon, accelerators and title.
constexpr UINT kMainFrameResource = 2;

// Brings the frame of the template's first document to the front (restored
// when it was minimized; a maximized layout stays), or opens a new document
// when there is none.
void ActivateOrOpen(CMultiDocTemplate* pTemplate) {
  if (!pTemplate) return;
  POSITION pos = pTemplate->GetFirstDocPosition();
  if (!pos) {
    pTemplate->OpenDocumentFile(nullptr);
    return;
  }
  CDocument* pDoc = pTemplate->GetNextDoc(pos);
  POSITION posView = pDoc->GetFirstViewPosition();
  if (!posView) return;
  if (CFrameWnd* pFrame = pDoc->GetNextView(posView)->GetParentFrame()) pFrame->ActivateFrame();
}

CString IntText(int n) {
  CString text;
  text.Format("%d", n);
  return text;
}

// The provider's windows still open, oldest first: a new one is cascaded
// below and right of the last, so that none hides another.
std::vector<HWND>& ProviderWindows() {
  static std::vector<HWND> windows;
  return windows;
}

void ShowProviderWindow(const CString& title, const CString& text) {
  std::vector<HWND>& open = ProviderWindows();
  std::erase_if(open, [](HWND h) { return !::IsWindow(h); });
  auto* pWindow = new CDocSourceDialog(text);  // deletes itself when closed
  if (!pWindow->m_hWnd) {
    delete pWindow;  // never made, so it cannot delete itself
    return;
  }
  pWindow->SetWindowText(title);
  if (!open.empty()) {
    CRect last;
    ::GetWindowRect(open.back(), &last);
    int step = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFRAME);
    pWindow->SetWindowPos(nullptr, last.left + step, last.top + step, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  open.push_back(pWindow->m_hWnd);
}

}  // namespace

std::vector<HWND> ProviderTextWindows() {
  std::vector<HWND>& open = ProviderWindows();
  std::erase_if(open, [](HWND h) { return !::IsWindow(h); });
  return open;
}

CString ProviderTextToShow(const CString& text) {
  // A multi-line reply of the account service: the full stop on a line of
  // its own ends it, and a line that begins with a full stop carries one
  // more in front.
  std::string in = text.str();
  std::string out;
  size_t pos = 0;
  while (pos < in.size()) {
    size_t nl = in.find('\n', pos);
    size_t end = nl == std::string::npos ? in.size() : nl + 1;
    std::string line = in.substr(pos, end - pos);
    pos = end;
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    if (bare == ".") break;
    if (line.size() >= 2 && line[0] == '.' && line[1] == '.') line.erase(0, 1);
    out += line;
  }
  return CString(out);
}

CSuiteApp::CSuiteApp() : CSuiteAppBase("Wendaro") {}

CSuiteApp::~CSuiteApp() = default;

CSuiteApp* GetTheApp() { return dynamic_cast<CSuiteApp*>(AfxGetApp()); }

CMainFrame* CSuiteApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

// Start-up.

BOOL CSuiteApp::ClaimSingleInstance() {
  m_pInstance = std::make_unique<CSingleInstance>(kInstanceName);
  switch (m_pInstance->Acquire()) {
    case CSingleInstance::Claim::First:
      return TRUE;
    case CSingleInstance::Claim::Failed:
      TRACE("No instance lock can be made; running without one\n");
      return TRUE;
    case CSingleInstance::Claim::Running:
      break;
  }
  m_pInstance.reset();
  CInstanceRequest request;
  GetMailtoArgument(m_lpCmdLine ? m_lpCmdLine : "", request.strMailto);
  BOOL bHandedOver = CSingleInstance::SendRequest(kInstanceName, request);
  // Whoever started this one from a terminal learns why nothing shows: the
  // lock is per user, whatever the display.
  std::fprintf(
      stderr,
      "Wendaro is already running for this user (on this display or another: the lock is in %s).\n%s\n",
      AfxGetRuntimeDir().c_str(),
      bHandedOver ? "Its window was asked to come to the front; this start ends."
                  : "It did not answer; this start ends.");
  if (!bHandedOver) AfxShowMessageBox(nullptr, "Cannot run more than one instance", nullptr, MB_OK, 0);
  return FALSE;
}

void CSuiteApp::InstallNetHooks() {
  CNetAppHooks hooks;
  hooks.isLoginDialogOpen = [this] { return m_pLoginDlg != nullptr; };
  hooks.ensureConnected = [this] { return EnsureConnected(); };
  hooks.waitForLogin = [this] { return EnsureConnected(); };
  hooks.haveDialer = [this] { return m_pDialer != nullptr; };
  // A refused login's exit counts from the refusal: the connections it
  // refuses are no failures to tell.
  hooks.isExiting = [this] { return m_bExitPending || m_bExitNow || m_bForcedExitStarted || !m_pMainWnd; };
  hooks.setStatusText = [](const CString& text) { SetStatusText(text, 0); };
  hooks.getDialer = [this] { return m_pDialer.get(); };
  hooks.exitNow = [this] {
    m_bExitNow = TRUE;
    ShowSessionEnded();
    WatchForcedExit();
  };
  hooks.accountExpired = [this](DWORD dwTick) {
    m_bAccountExpired = TRUE;
    m_dwExpiredTick = dwTick;
    WatchForcedExit();
  };
  hooks.activateMainWindow = [this] {
    if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SetForegroundWindow();
  };
  // As a refused password: at the next idle time that asks nothing over
  // another question, the windows close normally, so that their documents
  // are saved.
  hooks.destroyMainWindow = [this] {
    m_bExitNow = TRUE;
    ShowSessionEnded();
    WatchForcedExit();
  };
  hooks.showProviderText = [](const CString& title, const CString& text) {
    ShowProviderWindow(title, ProviderTextToShow(text));
  };
  hooks.setBrowserHomePage = [](const CString& url) { g_WebSettings.m_strHomePage = url; };
  SetNetAppHooks(std::move(hooks));
}

void CSuiteApp::InstallServices() {
  CShellServices& services = ShellServices();
  services.openComposeWindow = [](const CComposeRequest* pRequest) { return OpenComposeWindow(pRequest); };
  services.openTelnetSession = [](const CTelnetTarget& target) { return OpenTelnetSession(target); };
  services.showTextWindow = [](const CString& title, const CString& text) {
    auto* pWindow = new CDocSourceDialog(text);  // deletes itself when closed
    if (pWindow->m_hWnd)
      pWindow->SetWindowText(title);
    else
      delete pWindow;  // never made, so it cannot delete itself
  };
  services.openUrlInWebWindow = [](const CString& url, BOOL bNewWindow) {
    return OpenUrlInWebWindow(url, bNewWindow) != 0 ? TRUE : FALSE;
  };
  InstallFileOpenerServices(services);
  services.createFtpLinkSession = []() -> std::unique_ptr<CFtpLinkSession> {
    return std::make_unique<CFtpApiWnd>();
  };
}

BOOL CSuiteApp::InitInstance() {
  // The program directory and the profile file; the first start gets the
  // shipped defaults (provider configuration, logo).
  AfxEnsureHomeDir();
  InitProgramPaths();
  AfxInstallDefaults();

  CString language = ReadIni("Language DLL", "DLLpath", "", 260);
  if (!language.IsEmpty() && !AfxLoadLanguageFile(AfxHomePath(language)))
    TRACE("Language file %s not loaded\n", language.c_str());

  if (!ClaimSingleInstance()) return FALSE;
  // No other start of the program writes here now: what an interrupted save
  // left behind can go.
  AfxRemoveStaleTempFiles(g_ExeDir);
  Enable3dControls();
  InstallNetHooks();
  InstallServices();
  InstallStoreResultTeller();
  InstallStoreWindowHooks();

  CString providerFile = g_ExeDir + g_ProviderFileName;
  CString country = ReadProviderCountry(providerFile, 128);
  g_AuthHost = ReadProviderValue(country, "AuthHost", kDefaultAuthHost, 128, providerFile);
  m_pProviderConfig = std::make_unique<CProviderConfig>(providerFile);
  m_pProviderConfig->Load();
  if (!LoadMailboxSettings()) return FALSE;

  if (!ResolveDataDirectory(ReadIni("Directories", "Data", "", 256), g_ExeDir, g_DataDir)) return FALSE;
  CString warning = LowDiskWarningText(g_DataDir, AfxGetDiskFreeSpace(g_DataDir));
  if (!warning.IsEmpty() &&
      AfxShowMessageBox(nullptr, warning, nullptr, MB_YESNO | MB_ICONEXCLAMATION, IDS_LOW_DISK_SPACE) == IDNO)
    return FALSE;

  SetProfileName(g_ProfileFile);
  LoadStdProfileSettings(4);
  LoadSettings();
  MakeVersionStrings(AfxLoadString(IDS_BASE_VERSION), ReadIni("wendaro", "RevNo", "", 256),
                     ReadIni("wendaro", "ProdNo", "", 256), g_ClientVersion, g_VersionText);
  g_BuildText = "103";
  g_ClientId = "6";

  CreateDocTemplates();

  auto* pFrame = new CMainFrame;
  // A frame that fails to load has deleted itself.
  if (!pFrame->LoadFrame(kMainFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
  m_pMainWnd = pFrame;
  GetPasswordArgument(m_lpCmdLine ? m_lpCmdLine : "", m_strLoginPassword);
  pFrame->ShowWindow(SW_SHOWMAXIMIZED);
  // The launch bar's buttons and icons come in before the first paint.
  pFrame->GetLaunchBar().RecalcButtons(FALSE);
  pFrame->UpdateWindow();
  pFrame->RememberMDIClient();

  g_DdeServer.Register();
  SetEngineSettings(&g_WebSettings);
  g_WebSettings.Load();
  RecordInstance(TRUE);
  SetMainStatusIcon(IDB_OFFLINE, 2);

  // Requests of later starts, kept while the program started, are taken
  // from here on.
  if (m_pInstance)
    m_pInstance->SetRequestHandler([this](const CInstanceRequest& r) { OnInstanceRequest(r); });

  CString address;
  if (GetMailtoArgument(m_lpCmdLine ? m_lpCmdLine : "", address))
    OpenMailto(address, "");
  else
    StartConnect();
  return TRUE;
}

void CSuiteApp::CreateDocTemplates() {
  struct TemplateDef {
    UINT nID;
    CRuntimeClass* pDoc;
    CRuntimeClass* pFrame;
    CRuntimeClass* pView;
    CMultiDocTemplate** ppKeep;
  };
  const TemplateDef defs[] = {
      {3, RUNTIME_CLASS(CGetMailDoc), RUNTIME_CLASS(CGetMailMDIChildWnd), RUNTIME_CLASS(CMailMsgView),
       &m_pGetMailTemplate},
      {11, RUNTIME_CLASS(CSendMailDoc), RUNTIME_CLASS(CSendMailMDIChildWnd), RUNTIME_CLASS(CSendMailView),
       &m_pSendMailTemplate},
      {7, RUNTIME_CLASS(CFtpDoc), RUNTIME_CLASS(CFtpMDIChildWnd), RUNTIME_CLASS(CFtpFileView),
       &m_pFtpTemplate},
      {9, RUNTIME_CLASS(CWebDoc), RUNTIME_CLASS(CWWWMDIChildWnd), RUNTIME_CLASS(CWebView), &m_pWebTemplate},
      {4, RUNTIME_CLASS(CTelnetDoc), RUNTIME_CLASS(CTelnetMDIChildWnd), RUNTIME_CLASS(CTelnetView),
       &m_pTelnetTemplate},
      {6, RUNTIME_CLASS(CIRCDoc), RUNTIME_CLASS(CIrcMainWnd), RUNTIME_CLASS(CIRCView), &m_pIrcTemplate},
      {263, RUNTIME_CLASS(CIrcChanDoc), RUNTIME_CLASS(CIrcChanWnd), RUNTIME_CLASS(CIRCView),
       &m_pIrcChanTemplate},
      {6, RUNTIME_CLASS(CIrcListDoc), RUNTIME_CLASS(CIrcListMdiWnd), RUNTIME_CLASS(CIrcListView),
       &m_pIrcListTemplate},
      {128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd), RUNTIME_CLASS(CNewsView),
       &m_pNewsTemplate},
      {128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd), RUNTIME_CLASS(CNewsGroupView), nullptr},
      {128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CNewsMDIChildWnd), RUNTIME_CLASS(CArticleHeaderView),
       nullptr},
      {17, RUNTIME_CLASS(CPostNewsDoc), RUNTIME_CLASS(CPostNewsMDIChildWnd), RUNTIME_CLASS(CPostNewsView),
       &m_pPostNewsTemplate},
      {18, RUNTIME_CLASS(COutboxDoc), RUNTIME_CLASS(COutboxMDIChildWnd), RUNTIME_CLASS(COutboxView),
       &m_pOutboxTemplate},
  };
  for (const TemplateDef& def : defs) {
    auto* pTemplate = new CMultiDocTemplate(def.nID, def.pDoc, def.pFrame, def.pView);
    AddDocTemplate(pTemplate);
    if (def.ppKeep) *def.ppKeep = pTemplate;
  }
}

void CSuiteApp::RecordInstance(BOOL bRecord) {
  HKEY hKey = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kInstanceKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return;
  if (bRecord && m_pMainWnd) {
    auto value = static_cast<DWORD>(reinterpret_cast<uintptr_t>(m_pMainWnd->m_hWnd));
    RegSetValueEx(hKey, "HWND", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  } else if (!bRecord) {
    RegDeleteValue(hKey, "HWND");
  }
  RegCloseKey(hKey);
}

void CSuiteApp::OnInstanceRequest(const CInstanceRequest& request) {
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pFrame->m_hWnd) return;
  switch (request.nKind) {
    case CInstanceRequest::Activate:
      pFrame->ShowWindow(pFrame->IsIconic() ? SW_RESTORE : SW_SHOW);
      pFrame->SetForegroundWindow();
      if (!request.strMailto.IsEmpty()) OpenMailto(request.strMailto, request.strSubject);
      break;
    case CInstanceRequest::PostToMain:
      // Only what the dial-up software and other programs may ask for.
      if (request.nMessage == WM_DIALUP_NOTIFY || request.nMessage == WM_EXTERNAL_MAILTO)
        pFrame->PostMessage(request.nMessage, request.wParam, 0);
      break;
  }
}

void CSuiteApp::OpenMailto(const CString& strAddress, const CString& strSubject) {
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->OpenMailRequest(strAddress, strSubject);
}

// Idle time.

BOOL CSuiteApp::OnIdle(LONG lCount) {
  CMainFrame* pFrame = GetMainFrame();
  if (pFrame && pFrame->m_hWnd) {
    pFrame->SetCloseHook(TRUE);
    pFrame->IdleCloseCheck();
    if (m_pDialer && g_pNetApi && g_pNetApi->m_bRasInUse && !CDialer::IsRasConnectionOpen())
      pFrame->PostMessage(WM_COMMAND, ID_DISCONNECT, 0);
    // The exit waits while the user is asked something or logs in: a web
    // page's parse loop calls this handler from inside any of them.
    const BOOL bTopLevel = !AfxIsModalRunning() && m_nLoginWaits == 0;
    if (bTopLevel && !m_bForcedExitStarted &&
        IsForcedExitDue(m_bExitNow, m_bAccountExpired, m_dwExpiredTick, GetTickCount()))
      CloseProgram();
  }
  return CWinApp::OnIdle(lCount);
}

void CSuiteApp::CloseProgram() {
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pFrame->m_hWnd) return;
  // No exit question; the windows are asked as for any exit. Sent, not
  // posted: a message queued before it could open a box, and the exit's
  // questions would come over it.
  m_bForcedExitStarted = TRUE;
  StopWatchingForcedExit();
  TellForcedExit();
  pFrame->SendMessage(WM_CLOSE);
}

// The exit itself starts from the main loop (OnIdle), never under a nested
// loop's caller; but a loading page keeps the program in such a loop for as
// long as its server sends, or for good when the server goes quiet. A timer
// runs in every loop, so it notices the exit is due there.
void CSuiteApp::WatchForcedExit() {
  if (!m_nForcedExitTimer) m_nForcedExitTimer = SetTimer(nullptr, 0, kForcedExitTickMs, ForcedExitTimer);
}

void CSuiteApp::StopWatchingForcedExit() {
  if (m_nForcedExitTimer) KillTimer(nullptr, m_nForcedExitTimer);
  m_nForcedExitTimer = 0;
}

void CSuiteApp::ForcedExitTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (CSuiteApp* pApp = GetTheApp()) pApp->OnForcedExitTick();
}

void CSuiteApp::OnForcedExitTick() {
  CMainFrame* pFrame = GetMainFrame();
  if (m_bForcedExitStarted || !pFrame || !pFrame->m_hWnd) {
    StopWatchingForcedExit();
    return;
  }
  if (!IsForcedExitDue(m_bExitNow, m_bAccountExpired, m_dwExpiredTick, GetTickCount())) return;
  // Nobody is logged in from here on, and the status line and light say so
  // at once, also while a dialog keeps the exit waiting; only the login
  // exchange's own box (the refusal) is answered first.
  if (!IsLoginExchangeRunning()) TellForcedExit();
  // A box or the login waits for the user: the exit comes after the answer.
  if (AfxIsModalRunning() || m_nLoginWaits != 0) return;
  TellForcedExit();
  // The loading pages are stopped as by their Stop button, so that their
  // loops end and the main loop's idle time starts the exit.
  class CStopState : public CCmdUI {
   public:
    void Enable(BOOL bOn) override { m_bOn = bOn; }
    BOOL m_bOn = FALSE;
  };
  for (POSITION posDoc = m_pWebTemplate ? m_pWebTemplate->GetFirstDocPosition() : nullptr; posDoc;) {
    CDocument* pDoc = m_pWebTemplate->GetNextDoc(posDoc);
    for (POSITION posView = pDoc->GetFirstViewPosition(); posView;) {
      CView* pView = pDoc->GetNextView(posView);
      CStopState state;
      state.m_nID = ID_WEB_STOP;
      if (pView && pView->m_hWnd && state.DoUpdate(pView, FALSE) && state.m_bOn)
        pView->SendMessage(WM_COMMAND, ID_WEB_STOP, 0);
    }
  }
}

void CSuiteApp::ShowSessionEnded() {
  // Said as the service refuses, before its box is answered and whatever
  // dialog is up: nothing connects from here on (EnsureConnected).
  SetMainStatusIcon(IDB_OFFLINE, 2);
  SetStatusText(AfxLoadString(IDS_FORCED_EXIT_UNDER_WAY), 0);
}

void CSuiteApp::TellForcedExit() {
  if (m_bForcedExitTold) return;
  // Nobody is logged in any more, whatever the windows answer.
  m_bForcedExitTold = TRUE;
  Disconnect();
  SetStatusText(AfxLoadString(IDS_FORCED_EXIT_UNDER_WAY), 0);
}

void CSuiteApp::EndRefusedExit() {
  m_bExitPending = FALSE;
  if (!m_bForcedExitStarted) return;
  // The service ended the session (a refused password or client id, an
  // expired account): what it asked for is done as far as the user lets it.
  // Nobody is logged in any more, so the program says it is off line, and
  // the failures of later connections are told again.
  m_bForcedExitStarted = FALSE;
  m_bForcedExitTold = FALSE;
  m_bExitNow = FALSE;
  m_bAccountExpired = FALSE;
  Disconnect();
  SetStatusText(AfxLoadString(IDS_FORCED_EXIT_REFUSED), 0);
}

void CSuiteApp::StartLoginExchange() {
  if (!m_bAccountExpired || m_bForcedExitStarted || m_bForcedExitTold) return;
  m_bAccountExpired = FALSE;
  m_dwExpiredTick = 0;
  if (!m_bExitNow) StopWatchingForcedExit();
}

// Exit.

int CSuiteApp::ExitInstance() {
  StopWatchingForcedExit();
  m_pProviderConfig.reset();
  if (m_pInstance) {
    m_pInstance.reset();
    RecordInstance(FALSE);
  }
  if (g_bWinsockStarted && g_pNetApi && g_pNetApi->WSACleanup) {
    g_pNetApi->WSACleanup();
    g_bWinsockStarted = FALSE;
  }
  DropSession();
  delete g_pNetApi;
  g_pNetApi = nullptr;
  // A start that ended early (a second instance) never read them.
  if (m_bSettingsLoaded) SaveSettings();
  AfxResetStringTable();
  SetNetAppHooks(CNetAppHooks());
  ShellServices() = CShellServices();
  // The web stores are written last, and the web settings' screen objects
  // go while the application still has its screen.
  g_WebSettings.Shutdown();
  return CWinApp::ExitInstance();
}

// The main window's services for the rest of the program.

void CSuiteApp::SetStatusPaneText(const char* pszText, int nPane) {
  CMainFrame* pFrame = GetMainFrame();
  if (pFrame && pFrame->GetStatusBar().m_hWnd) pFrame->GetStatusBar().SetPaneText(nPane, pszText, TRUE);
}

void CSuiteApp::SetStatusPaneBitmap(UINT nIDBitmap, int nPane) {
  CMainFrame* pFrame = GetMainFrame();
  if (pFrame && pFrame->GetStatusBar().m_hWnd) pFrame->GetStatusBar().SetPaneBitmap(nIDBitmap, nPane);
}

void CSuiteApp::RebuildInternetMenu() {
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->GetLaunchBar().RebuildInternetMenu();
}

void CSuiteApp::OnChildCloseRefused() {
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->OnChildCloseRefused();
}

int CSuiteApp::GetLaunchBarWidth() {
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? pFrame->GetLaunchBarWidth() : 0;
}

int CSuiteApp::GetLaunchBarHeight() {
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? pFrame->GetLaunchBarHeight() : 0;
}

void CSuiteApp::ActivateSendMailWindow() { ActivateOrOpen(m_pSendMailTemplate); }

void CSuiteApp::SetCloseHook(BOOL bInstall) {
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetCloseHook(bInstall);
}

BOOL CSuiteApp::IsLoginExchangeRunning() const {
  CMainFrame* pFrame = GetMainFrame();
  return pFrame && pFrame->IsLoggingIn();
}

BOOL CSuiteApp::EnsureConnected() {
  // The account service ended the session (a refused password or client):
  // nothing connects while the program closes.
  if (m_bExitNow) return FALSE;
  if (m_pDialer && !IsLoginExchangeRunning()) return TRUE;
  // Asked from inside the box of a login the service accepted: the
  // exchange goes on only once the box returns, so waiting for it here
  // would wait for ever.
  CMainFrame* pFrame = GetMainFrame();
  if (m_pDialer && pFrame && pFrame->IsLoginWaitingForUser()) return TRUE;
  if (!m_pDialer && !m_pLoginDlg) StartConnect();
  // The message loop runs while the user logs in and until the account
  // service has answered: the line being up is not yet a login. A quit
  // request ends the wait and stays pending for the main loop.
  ++m_nLoginWaits;
  const BOOL bQuit = !AfxRunNestedLoop([this] {
    if (m_bExitNow || (m_pLoginDlg == nullptr && !(m_pDialer && IsLoginExchangeRunning()))) return false;
    // The windows stay in use meanwhile, and their toolbars show what can be
    // done now: the Stop of a page that waits here.
    CWinApp::OnIdle(0);
    return true;
  });
  --m_nLoginWaits;
  if (bQuit || m_bExitNow) return FALSE;
  return m_pDialer != nullptr;
}

BOOL CSuiteApp::StartConnect() {
  auto* pDlg = new CLoginDlg(m_pMainWnd);
  m_pLoginDlg = pDlg;
  // A dialog that fails to open has deleted itself.
  if (!pDlg->Create()) {
    m_pLoginDlg = nullptr;
    return FALSE;
  }
  return TRUE;
}

void CSuiteApp::SetDialer(std::unique_ptr<CDialer> pDialer) { m_pDialer = std::move(pDialer); }

BOOL CSuiteApp::Disconnect() {
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->DeleteAuthClient();
  m_pDialer.reset();
  SetMainStatusIcon(IDB_OFFLINE, 2);
  StopMailNotifier();
  return TRUE;
}

BOOL CSuiteApp::DropSession() {
  m_pDialer.reset();
  m_strPendingTelnetHost.Empty();
  return TRUE;
}

// Settings.

void CSuiteApp::LoadSettings() {
  // There is no help system; the help file's place is kept for the
  // framework all the same.
  m_strHelpDir = g_ExeDir;
  m_strHelpFile = m_strHelpDir + "pavlune.hlp";
  free(const_cast<char*>(m_pszHelpFilePath));
  m_pszHelpFilePath = strdup(m_strHelpFile);

  CString user = AfxLoadString(IDS_SECTION_USER), toolbar = AfxLoadString(IDS_SECTION_TOOLBAR);
  m_strLoginName = ReadIni(user, AfxLoadString(IDS_KEY_LOGIN_NAME), "", 256);
  m_strAddrBookFile = g_MailboxDir + "addrbook.bin";
  CString base = g_bMailboxInProgramDir ? g_ExeDir : g_MailboxDir;
  m_strMailFoldFile = base + "mailfold.bin";
  m_strCriteriaFile = base + "criteria.bin";
  m_strDatabaseFile = base + "database.bin";
  m_bToolTips = GetPrivateProfileInt(toolbar, AfxLoadString(IDS_KEY_TOOLTIPS), 1, g_ProfileFile);
  m_bStatusHelp = GetPrivateProfileInt(toolbar, AfxLoadString(IDS_KEY_STATUS_HELP), 1, g_ProfileFile);
  m_bLargeButtons = GetPrivateProfileInt(toolbar, AfxLoadString(IDS_KEY_LARGE_BUTTONS), 0, g_ProfileFile);
  m_bViewToolbar = GetPrivateProfileInt(toolbar, AfxLoadString(IDS_KEY_VIEW_TOOLBAR), 1, g_ProfileFile);
  m_bViewStatusbar = GetPrivateProfileInt(toolbar, AfxLoadString(IDS_KEY_VIEW_STATUSBAR), 1, g_ProfileFile);
  g_nMsgRetrievedUndeleted = GetPrivateProfileInt("Notifier", "MsgRetrievedUndeleted", 0, g_ProfileFile);
  m_bSettingsLoaded = TRUE;
}

void CSuiteApp::SaveSettings() {
  if (g_ProfileFile.IsEmpty()) return;
  CString location = AfxLoadString(IDS_SECTION_LOCATION), toolbar = AfxLoadString(IDS_SECTION_TOOLBAR);
  WriteIni(AfxLoadString(IDS_SECTION_USER), AfxLoadString(IDS_KEY_LOGIN_NAME), m_strLoginName);
  WriteIni(location, AfxLoadString(IDS_KEY_ADDRBOOK_FILE), m_strAddrBookFile);
  WriteIni(location, AfxLoadString(IDS_KEY_MAILFOLD_FILE), m_strMailFoldFile);
  WriteIni(location, AfxLoadString(IDS_KEY_CRITERIA_FILE), m_strCriteriaFile);
  WriteIni(location, AfxLoadString(IDS_KEY_DATABASE_FILE), m_strDatabaseFile);
  WriteIni(toolbar, AfxLoadString(IDS_KEY_TOOLTIPS), IntText(m_bToolTips));
  WriteIni(toolbar, AfxLoadString(IDS_KEY_STATUS_HELP), IntText(m_bStatusHelp));
  WriteIni(toolbar, AfxLoadString(IDS_KEY_LARGE_BUTTONS), IntText(m_bLargeButtons));
  WriteIni(toolbar, AfxLoadString(IDS_KEY_VIEW_TOOLBAR), IntText(m_bViewToolbar));
  WriteIni(toolbar, AfxLoadString(IDS_KEY_VIEW_STATUSBAR), IntText(m_bViewStatusbar));
}

CString CSuiteApp::GetDialupUserName() const { return m_pDialer ? m_pDialer->m_strUser : CString(); }
