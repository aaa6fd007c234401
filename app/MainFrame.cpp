/*
 * Implements the main MDI frame along with two helper windows: a status bar that can draw a
 * picture and text in a pane, and an MDI client that paints a centred logo on white. On creation
 * the frame builds and docks the launch toolbar, creates a three-pane status bar and widens pane 1
 * to fit the mail picture and text. Exit runs in two phases. First every service child window is
 * asked and any No undoes the answers. Then the close hook posts WM_CLOSE to the children, and
 * IdleCloseCheck closes the frame once none is left. The frame also handles dial-up notifications
 * and the account login client; when the login ends it passes settings to the configuration
 * library and starts the start-up application. Mailto requests from other programs arrive through
 * a volatile registry key, and the application object's flags carry the exit and view state
 * between these steps.
 */
#include "app/MainFrame.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/HelpPages.h"
#include "app/IdleWarningDlg.h"
#include "app/LoginDlg.h"
#include "app/SuiteApp.h"
#include "mail/ui/NotifyWnd.h"
#include "net/AuthClient.h"
#include "net/LoginSupport.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"
#include "shell/QVMDIChildWnd.h"
#include "shell/RegistryKey.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "web/WebSettings.h"

// Points at the idle warning dialog only while RunIdleWarning's modal loop runs, and is null
// otherwise; OnDialupNotify uses it to end that dialog with IDOK.
CIdleWarningDlg* g_pIdleWarningDlg = nullptr;

namespace {

// The longest text pane 1 shows, beside its picture.
constexpr const char kMailPaneText[] = " You have mail";
// Room around pane 1's picture and text: the inset before the picture and a
// little after the text.
constexpr int kMailPaneInset = 2;
constexpr int kMailPaneTrail = 6;
// The volatile key that records the running instance and carries mailto
// requests of other programs.
constexpr const char kInstanceKey[] = "Software\\Tarvix\\Wendaro";
// A value of the mailto request longer than this is not taken.
constexpr DWORD kMailtoValueMax = 128;

// A string value of the key, when it fits nMax bytes with its terminator.
BOOL QueryString(HKEY hKey, const char* pszName, DWORD nMax, CString& rValue) {
  // cb carries the buffer size in and the stored byte count out; a value larger than nMax makes
  // the query fail (ERROR_MORE_DATA), so FALSE is returned and rValue is left untouched.
  std::string buffer(nMax, '\0');
  DWORD type = 0;
  DWORD cb = nMax;
  if (RegQueryValueEx(hKey, pszName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &cb) !=
      ERROR_SUCCESS)
    return FALSE;
  // A value of any other type, even one that fits, is refused in the same way.
  if (type != REG_SZ) return FALSE;
  // Building from c_str stops at the first null, so the unused zero padding of the nMax-byte
  // buffer is dropped.
  rValue = CString(buffer.c_str());
  return TRUE;
}

}  // namespace

// Status bar.

CBitmapStatusBar::~CBitmapStatusBar() {
  // The bar owns every bitmap in the array, which holds them as untyped pointers; empty slots are
  // null, and deleting null does nothing.
  for (int i = 0; i < m_arrBitmaps.GetSize(); ++i) delete static_cast<CBitmap*>(m_arrBitmaps[i]);
}

// Bitmaps beyond the new pane count are deleted before the array shrinks, so none leaks; new slots
// start null, meaning no picture. Example: going from 5 panes to 3 deletes slots 3 and 4, and
// going from 3 to 5 nulls slots 3 and 4. The text array is resized to match.
BOOL CBitmapStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  for (int i = nIDCount; i < m_arrBitmaps.GetSize(); ++i) delete static_cast<CBitmap*>(m_arrBitmaps[i]);
  int nOld = m_arrBitmaps.GetSize();
  m_arrBitmaps.SetSize(nIDCount);
  for (int i = nOld; i < nIDCount; ++i) m_arrBitmaps[i] = nullptr;
  m_arrTexts.SetSize(nIDCount);
  return CStatusBar::SetIndicators(lpIDArray, nIDCount);
}

// The text is stored for any pane in range. For a pane that has a picture, only the pane is
// invalidated and TRUE returned, because DrawItem paints the stored text beside the picture. Other
// panes, and indexes out of range, go to the base class as usual.
BOOL CBitmapStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
  if (nIndex >= 0 && nIndex < m_arrTexts.GetSize()) {
    m_arrTexts[nIndex] = lpszNewText ? lpszNewText : "";
    if (m_arrBitmaps[nIndex]) {
      CRect rect;
      GetItemRect(nIndex, &rect);
      InvalidateRect(&rect, TRUE);
      return TRUE;
    }
  }
  return CStatusBar::SetPaneText(nIndex, lpszNewText, bUpdate);
}

// Replaces the pane's picture, which the bar then owns; nIDBitmap 0 only clears it. An
// out-of-range index does nothing.
void CBitmapStatusBar::SetPaneBitmap(UINT nIDBitmap, int nIndex) {
  if (nIndex < 0 || nIndex >= m_arrBitmaps.GetSize()) return;
  delete static_cast<CBitmap*>(m_arrBitmaps[nIndex]);
  m_arrBitmaps[nIndex] = nullptr;
  if (nIDBitmap != 0) {
    auto* pBitmap = new CBitmap;
    if (pBitmap->LoadBitmap(nIDBitmap)) {
      m_arrBitmaps[nIndex] = pBitmap;
    } else {
      TRACE("Status bitmap %u is missing\n", nIDBitmap);
      delete pBitmap;
    }
    // Marking the pane owner-drawn makes the control ask the bar to draw it, which reaches
    // DrawItem. This happens even when the load failed; DrawItem then finds no bitmap and draws
    // nothing.
    SendMessage(SB_SETTEXT, static_cast<WPARAM>(nIndex) | SBT_OWNERDRAW, 0);
  }
  // Repaints the pane whether the picture was set, cleared or failed to load.
  CRect rect;
  GetItemRect(nIndex, &rect);
  InvalidateRect(&rect, TRUE);
}

CBitmap* CBitmapStatusBar::GetPaneBitmap(int nIndex) const {
  return nIndex >= 0 && nIndex < m_arrBitmaps.GetSize() ? static_cast<CBitmap*>(m_arrBitmaps[nIndex])
                                                        : nullptr;
}

CString CBitmapStatusBar::GetStoredText(int nIndex) const {
  return nIndex >= 0 && nIndex < m_arrTexts.GetSize() ? m_arrTexts[nIndex] : CString();
}

void CBitmapStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // The draw request's item ID is the pane index, so panes without a picture are left to the
  // control.
  int nIndex = static_cast<int>(lpDrawItemStruct->itemID);
  CBitmap* pBitmap = GetPaneBitmap(nIndex);
  if (!pBitmap) return;
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (!pDC) return;
  CRect rect(lpDrawItemStruct->rcItem);
  // This two-pixel inset is the one MailPaneWidth counts as kMailPaneInset. The clip keeps a
  // picture or text wider than the pane from spilling onto its neighbours.
  rect.left += 2;
  rect.top += 2;
  // Saving the DC state restores the clip region and the selected font after drawing.
  int nSaved = pDC->SaveDC();
  pDC->IntersectClipRect(&rect);
  BITMAP bm{};
  pBitmap->GetBitmap(&bm);
  CDC memDC;
  if (memDC.CreateCompatibleDC(pDC)) {
    CBitmap* pOld = memDC.SelectObject(pBitmap);
    pDC->BitBlt(rect.left, rect.top, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOld);
  }
  CString text = GetStoredText(nIndex);
  if (!text.IsEmpty()) {
    // The font the pane's width was measured in.
    pDC->SelectStockObject(DEFAULT_GUI_FONT);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // The text starts at the picture's right edge; transparent mode keeps the pane background
    // behind the letters.
    pDC->TextOut(rect.left + bm.bmWidth, rect.top, text);
    pDC->SetBkMode(nOldMode);
  }
  pDC->RestoreDC(nSaved);
}

// Width = inset + widest of the two mail pictures + extent of the longest pane text in the GUI
// font + trail. Example: pictures 16 and 20 wide and text 80 give 2 + 20 + 80 + 6 = 108. A picture
// that fails to load counts as 0, and so does the text when no memory DC can be made.
int CBitmapStatusBar::MailPaneWidth() {
  int cxText = 0;
  CDC dc;
  if (dc.CreateCompatibleDC(nullptr)) {
    // The bar draws the pane's text in the desktop's interface font.
    CGdiObject* pOld = dc.SelectStockObject(DEFAULT_GUI_FONT);
    cxText = dc.GetTextExtent(kMailPaneText).cx;
    // Puts the previous font back before the DC is destroyed.
    if (pOld) dc.SelectObject(pOld);
  }
  int cxPicture = 0;
  for (UINT nID : {static_cast<UINT>(IDB_NO_NEW_MAIL), static_cast<UINT>(IDB_NEW_MAIL)}) {
    CBitmap bitmap;
    BITMAP bm{};
    if (bitmap.LoadBitmap(nID) && bitmap.GetBitmap(&bm))
      cxPicture = std::max(cxPicture, static_cast<int>(bm.bmWidth));
  }
  return kMailPaneInset + cxPicture + cxText + kMailPaneTrail;
}

// Logo background.

BEGIN_MESSAGE_MAP(CLogoMDIClient, CWnd)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

CLogoMDIClient::CLogoMDIClient() : m_sizeClient(0, 0), m_rectLogo(0, 0, 0, 0) {
  // The logo file is looked up in the executable's folder. With no name or a failed load,
  // m_rectLogo stays empty and OnEraseBkgnd paints white only.
  CString name = AfxLoadString(IDS_LOGO_FILE);
  if (!name.IsEmpty() && m_picture.LoadFile(g_ExeDir + name))
    m_rectLogo = CRect(0, 0, m_picture.GetWidth(), m_picture.GetHeight());
}

CLogoMDIClient::~CLogoMDIClient() = default;

// Each axis is centred where the logo is smaller than the client area and otherwise spans the
// whole area. Example: width 800 with a 300-wide logo gives left 250 and right 550; a 900-wide
// logo gives left 0 and right 800.
CRect CLogoMDIClient::LogoDestination(const CRect& rcClient) const {
  CRect dest = rcClient;
  int cx = m_rectLogo.Width();
  int cy = m_rectLogo.Height();
  if (cx < rcClient.right) {
    dest.left = (rcClient.right - cx) / 2 + rcClient.left;
    dest.right = dest.left + cx;
  }
  if (cy < rcClient.bottom) {
    dest.top = (rcClient.bottom - cy) / 2 + rcClient.top;
    dest.bottom = dest.top + cy;
  }
  return dest;
}

// Fills the client area white, then paints the logo; returning TRUE keeps the default erase from
// painting over it.
BOOL CLogoMDIClient::OnEraseBkgnd(CDC* pDC) {
  CRect rcClient;
  GetClientRect(&rcClient);
  CBrush white(RGB(255, 255, 255));
  CBrush* pOld = pDC->SelectObject(&white);
  pDC->SetBrushOrg(0, 0);
  pDC->PatBlt(rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), PATCOPY);
  pDC->SelectObject(pOld);
  if (m_picture.IsLoaded()) m_picture.PaintDib(pDC, LogoDestination(rcClient));
  return TRUE;
}

// The first size is only recorded. Later changes erase and repaint everything, children included,
// because the centred logo moves with the size and a partial repaint would leave parts of it in
// the old place.
void CLogoMDIClient::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  CSize size(cx, cy);
  if (m_sizeClient.cx != 0 || m_sizeClient.cy != 0) {
    if (size != m_sizeClient) {
      m_sizeClient = size;
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_ALLCHILDREN);
    }
  } else {
    m_sizeClient = size;
  }
}

// Main frame.

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SYSCOLORCHANGE()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_ACTIVATE()
ON_WM_SETTINGCHANGE()
ON_WM_MENUSELECT()
ON_MESSAGE(WM_DIALUP_NOTIFY, OnDialupNotify)
ON_MESSAGE(WM_AUTH_DONE, OnAuthDone)
ON_MESSAGE(WM_AUTH_FAILED, OnAuthFailed)
ON_MESSAGE(WM_EXTERNAL_MAILTO, OnExternalMailto)
ON_COMMAND(ID_VIEW_TOOLBAR, OnViewToolbar)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateViewToolbar)
ON_COMMAND(ID_VIEW_LARGE_BUTTONS, OnViewLargeButtons)
ON_UPDATE_COMMAND_UI(ID_VIEW_LARGE_BUTTONS, OnUpdateViewLargeButtons)
ON_COMMAND(ID_VIEW_TOOLTIPS, OnViewToolTips)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLTIPS, OnUpdateViewToolTips)
ON_COMMAND(ID_SETTINGS_TOOLBAR, OnSettingsToolbar)
ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
ON_COMMAND(ID_DEFAULT_HELP, OnHelpIndex)
ON_COMMAND(ID_HELP_USING, OnHelpUsing)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() { SetCloseHook(TRUE); }

// Deletes any login client still running when the frame goes.
CMainFrame::~CMainFrame() { delete m_pAuthClient; }

// m_lpfnCloseProc is the MFC frame hook that CFrameWnd::OnClose calls before closing; a FALSE from
// it keeps the frame open. AskExit asks the children only while the hook is installed.
void CMainFrame::SetCloseHook(BOOL bInstall) {
  m_lpfnCloseProc = bInstall ? &CMainFrame::CloseAllChildren : nullptr;
}

// The MDI children, taken before any of them closes.
static std::vector<HWND> ChildWindows(HWND hWndMDIClient) {
  // Handles are collected first because children that close during a walk of the sibling chain
  // would break it.
  std::vector<HWND> children;
  CWnd* pClient = CWnd::FromHandle(hWndMDIClient);
  for (CWnd* pChild = pClient ? pClient->GetWindow(GW_CHILD) : nullptr; pChild;
       pChild = pChild->GetNextWindow(GW_HWNDNEXT))
    children.push_back(pChild->m_hWnd);
  return children;
}

// The service window of hWnd while the handle lives, or null.
static CQVMDIChildWnd* ServiceWindow(HWND hWnd) {
  // FromHandlePermanent yields only windows MFC created as objects, so temporary wrappers and
  // children of other classes give null. IsWindow covers handles that died after the snapshot.
  return ::IsWindow(hWnd) ? dynamic_cast<CQVMDIChildWnd*>(CWnd::FromHandlePermanent(hWnd)) : nullptr;
}

// Service windows are asked in turn. The first that is already asking a question of its own, or
// answers No, stops the loop, and OnChildCloseRefused clears the answers of those asked before it.
// Other children are not asked.
BOOL CMainFrame::QueryChildrenExit() {
  for (HWND hWnd : ChildWindows(m_hWndMDIClient)) {
    CQVMDIChildWnd* pChild = ServiceWindow(hWnd);
    if (pChild && (pChild->IsAsking() || !pChild->QueryExit())) {
      OnChildCloseRefused();
      return FALSE;
    }
  }
  return TRUE;
}

// With no children the frame may close now (TRUE). Otherwise every child except a service window
// that is asking gets a posted WM_CLOSE, and the frame stays open (FALSE) until IdleCloseCheck
// finds the MDI client empty.
BOOL CMainFrame::CloseAllChildren(CFrameWnd* pFrame) {
  const std::vector<HWND> children = ChildWindows(static_cast<CMainFrame*>(pFrame)->m_hWndMDIClient);
  if (children.empty()) return TRUE;
  for (HWND hWnd : children) {
    CQVMDIChildWnd* pChild = ServiceWindow(hWnd);
    if (!(pChild && pChild->IsAsking())) ::PostMessage(hWnd, WM_CLOSE, 0, 0);
  }
  return FALSE;
}

// Once exit is pending and no MDI child is left, posts WM_CLOSE. OnClose then skips asking because
// m_bExitPending is set, and the close hook returns TRUE for the empty client.
void CMainFrame::IdleCloseCheck() {
  CSuiteApp* pApp = GetTheApp();
  if (!pApp || !pApp->m_bExitPending) return;
  CWnd* pClient = CWnd::FromHandle(m_hWndMDIClient);
  if (!pClient || !pClient->GetWindow(GW_CHILD)) PostMessage(WM_CLOSE);
}

void CMainFrame::OnChildCloseRefused() {
  // A window that said Yes to this exit would otherwise close unasked later,
  // by hand or at the next exit, and throw its work away.
  for (HWND hWnd : ChildWindows(m_hWndMDIClient)) {
    if (auto* pChild = dynamic_cast<CQVMDIChildWnd*>(CWnd::FromHandlePermanent(hWnd)))
      pChild->ForgetExitAnswer();
  }
  if (CSuiteApp* pApp = GetTheApp()) pApp->EndRefusedExit();
}

void CMainFrame::RememberMDIClient() { m_pMDIClient = GetWindow(GW_CHILD); }

// Gives 0 when the bar is not created or is hidden, so callers lay out as if there were no bar.
int CMainFrame::GetLaunchBarWidth() {
  if (!m_wndLaunchBar.m_hWnd || !m_wndLaunchBar.IsWindowVisible()) return 0;
  CRect rect;
  m_wndLaunchBar.GetClientRect(&rect);
  return rect.Width();
}

int CMainFrame::GetLaunchBarHeight() {
  if (!m_wndLaunchBar.m_hWnd || !m_wndLaunchBar.IsWindowVisible()) return 0;
  CRect rect;
  m_wndLaunchBar.GetClientRect(&rect);
  return rect.Height();
}

BOOL CMainFrame::IsLoginWaitingForUser() const { return m_pAuthClient && m_pAuthClient->IsWaitingForUser(); }

// Any earlier client is deleted first, so only one exchange runs at a time.
BOOL CMainFrame::StartAuthClient() {
  DeleteAuthClient();
  if (CSuiteApp* pApp = GetTheApp()) pApp->StartLoginExchange();
  // Counted as running once it has its socket: a connection waits for the
  // exchange, which must not wait for itself.
  auto* pClient = new AuthClient(this);
  if (!pClient->Connect()) {
    delete pClient;
    // Posting WM_AUTH_FAILED sends a failed connect down the same path as a failed login, so
    // OnAuthFailed still starts the start-up application.
    PostMessage(WM_AUTH_FAILED, 0, 0);
    return FALSE;
  }
  // Set only after a successful connect, so IsLoginWaitingForUser and OnAuthDone see null after a
  // failure.
  m_pAuthClient = pClient;
  return TRUE;
}

void CMainFrame::DeleteAuthClient() {
  delete m_pAuthClient;
  m_pAuthClient = nullptr;
}

// Reads the StartupApp entry under the toolbar key in HKEY_LOCAL_MACHINE. Only an entry recognised
// as a browser, by its name or its executable, posts m_nStartupAppCmd. A missing name, subkey or
// path does nothing.
void CMainFrame::StartStartupApp() {
  CString path = AfxLoadString(IDS_REGISTRY_ROOT) + AfxLoadString(IDS_BASE_VERSION) +
                 AfxLoadString(IDS_REGISTRY_TOOLBAR);
  CRegistryKey key(HKEY_LOCAL_MACHINE);
  CString name = key.QueryValue(path, "StartupApp");
  if (name.IsEmpty()) return;
  CString subKey = path + "\\" + name;
  if (!key.KeyExists(subKey)) return;
  BOOL bBrowser = name.Find("World Wide Web - Browser") >= 0;
  if (!bBrowser) {
    CString appPath = key.QueryValue(subKey, "ApplicationPath");
    if (appPath.IsEmpty()) return;
    // Upper-casing makes the executable name match ignore case.
    appPath.MakeUpper();
    bBrowser = appPath.Find("NETSCAPE.EXE") >= 0 || appPath.Find("IEXPLORE.EXE") >= 0;
  }
  if (bBrowser) PostMessage(WM_COMMAND, m_nStartupAppCmd, 0);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Commands in the launch range are offered to the launch bar first; anything it does not handle
  // takes the normal frame routing.
  if (nID >= ID_LAUNCH_APPLET_FIRST && nID <= ID_LAUNCH_LAST && m_wndLaunchBar.m_hWnd &&
      m_wndLaunchBar.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (!CMDIFrameWnd::OnCreateClient(lpcs, pContext)) return FALSE;
  // Subclassing the MDI client lets CLogoMDIClient paint the white background and logo behind the
  // children.
  m_wndLogoClient.SubclassWindow(m_hWndMDIClient);
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CSuiteApp* pApp = GetTheApp();
  if (!m_wndLaunchBar.CreateBar(this)) {
    TRACE0("Failed to create launch toolbar\n");
    return -1;
  }
  // The buttons are made once the frame is shown (CSuiteApp::InitInstance):
  // looking up their icons need not hold up the window.
  m_wndLaunchBar.InitApplications();
  // The tips follow the saved option from the start, as the View menu shows it.
  if (pApp) g_ToolTipsEnabled = pApp->m_bToolTips;
  ShowControlBar(&m_wndLaunchBar, pApp ? pApp->m_bViewToolbar : TRUE, FALSE);
  m_bAutoMenuEnable = FALSE;
  m_wndLaunchBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndLaunchBar);

  // Each indicator is 0, so no pane loads a string. Pane 0 shows menu descriptions from
  // OnMenuSelect, and pane 1 is the mail pane sized below.
  static const UINT indicators[3] = {0, 0, 0};
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(indicators, 3)) {
    TRACE0("Failed to create status bar\n");
    return -1;
  }
  ShowControlBar(&m_wndStatusBar, pApp ? pApp->m_bViewStatusbar : TRUE, FALSE);

  UINT nID = 0, nStyle = 0;
  int cxWidth = 0;
  // Reads pane 1's ID and style so that only its width changes.
  m_wndStatusBar.GetPaneInfo(1, nID, nStyle, cxWidth);
  m_wndStatusBar.SetPaneInfo(1, nID, nStyle, CBitmapStatusBar::MailPaneWidth());
  return 0;
}

void CMainFrame::OnClose() {
  CSuiteApp* pApp = GetTheApp();
  if (!pApp) {
    CMDIFrameWnd::OnClose();
    return;
  }
  // A request that comes while this exit asks (another program's, a
  // window's own Exit, the account service's) is part of it: the answers
  // given decide, and no window is asked twice.
  if (m_bAskingExit) return;
  // The bars' visibility is saved to the application on every close request, even one that is
  // later refused.
  pApp->m_bViewStatusbar = (m_wndStatusBar.GetStyle() & WS_VISIBLE) != 0;
  pApp->m_bViewToolbar = (m_wndLaunchBar.GetStyle() & WS_VISIBLE) != 0;
  // Under way, the windows have been asked: a later request, and the idle
  // check once none is left, close what is left.
  if (!pApp->m_bExitPending) {
    // The flag covers AskExit because its message boxes and the children's questions pump
    // messages, and another WM_CLOSE could arrive meanwhile.
    m_bAskingExit = TRUE;
    const BOOL bGoOn = AskExit();
    m_bAskingExit = FALSE;
    if (!bGoOn) return;
    // From here on, later close requests skip the questions and go straight to closing what is
    // left.
    pApp->m_bExitPending = TRUE;
  }
  if (CLoginDlg* pLogin = pApp->m_pLoginDlg) {
    // A connection in progress is stopped before the dialog's window goes, so its dial-up object
    // is deleted and the line hung up.
    if (pLogin->IsBusy()) pLogin->ResetConnectButton();
    pLogin->DestroyWindow();
  }
  StopMailNotifier();
  CMDIFrameWnd::OnClose();
}

// The exit is confirmed only while a dialer exists and no forced exit has begun; then the children
// are asked. Any No returns FALSE.
BOOL CMainFrame::AskExit() {
  CSuiteApp* pApp = GetTheApp();
  if (pApp && !pApp->IsForcedExitStarted() && pApp->GetDialer() &&
      AfxMessageBox(IDS_CONFIRM_EXIT, MB_YESNO | MB_ICONQUESTION) == IDNO)
    return FALSE;
  // Every window that would ask is asked before anything closes or stops,
  // so that a No leaves the session whole: its windows, the login and the
  // mail notifier as they were.
  return !m_lpfnCloseProc || QueryChildrenExit();
}

void CMainFrame::OnSysColorChange() {
  CMDIFrameWnd::OnSysColorChange();
  g_WebSettings.CreatePens();
}

BOOL CMainFrame::OnQueryNewPalette() {
  CMDIChildWnd* pChild = MDIGetActive();
  // The active child realises its palette first. When it reports 0, all descendants are sent
  // WM_PALETTECHANGED naming that child.
  if (pChild && pChild->SendMessage(WM_QUERYNEWPALETTE) == 0)
    SendMessageToDescendants(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(pChild->m_hWnd), 0, TRUE, TRUE);
  return FALSE;
}

void CMainFrame::OnPaletteChanged(CWnd* pFocusWnd) {
  SendMessageToDescendants(WM_PALETTECHANGED,
                           reinterpret_cast<WPARAM>(pFocusWnd ? pFocusWnd->m_hWnd : nullptr), 0, TRUE, TRUE);
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CMDIFrameWnd::OnActivate(nState, pWndOther, bMinimized);
  // Runs on activation and deactivation alike, rebuilding the launch bar's Internet menu each
  // time.
  m_wndLaunchBar.RebuildInternetMenu();
}

void CMainFrame::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
  CMDIFrameWnd::OnSettingChange(uFlags, lpszSection);
  // Only the high-contrast change is passed down to the descendant windows.
  if (uFlags == SPI_SETHIGHCONTRAST)
    SendMessageToDescendants(WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, TRUE, TRUE);
}

void CMainFrame::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  // Applet items show their applet description and other launch items theirs, in pane 0; any other
  // item clears the pane and gets the default handling.
  if (nItemID >= ID_LAUNCH_APPLET_FIRST && nItemID <= ID_LAUNCH_APPLET_LAST) {
    m_wndStatusBar.SetPaneText(0, m_wndLaunchBar.GetAppletDescription(nItemID));
  } else if (nItemID >= ID_LAUNCH_APP_FIRST && nItemID <= ID_LAUNCH_LAST) {
    m_wndStatusBar.SetPaneText(0, m_wndLaunchBar.GetDescriptionForId(nItemID));
  } else {
    m_wndStatusBar.SetPaneText(0, "");
    CMDIFrameWnd::OnMenuSelect(nItemID, nFlags, hSysMenu);
  }
}

void CMainFrame::RunIdleWarning() {
  // A second warning while one is open would lose the first one's answer.
  if (g_pIdleWarningDlg) return;
  CIdleWarningDlg dlg(this);
  g_pIdleWarningDlg = &dlg;
  INT_PTR nResult = dlg.DoModal();
  g_pIdleWarningDlg = nullptr;
  // No: the user does not want to keep the idle connection.
  CSuiteApp* pApp = GetTheApp();
  // Only Cancel disconnects. OnDialupNotify ends the dialog with IDOK, so closing it from there
  // never disconnects here.
  if (nResult == IDCANCEL && pApp && pApp->GetDialer()) pApp->Disconnect();
}

LRESULT CMainFrame::OnDialupNotify(WPARAM wParam, LPARAM) {
  CSuiteApp* pApp = GetTheApp();
  if (!pApp) return 0;
  // wParam 0: disconnects, ends any open idle warning, shows the configured IdleTimeout in the
  // message and reconnects on Yes. 1: shows the idle warning. 2: opens the login dialog, or brings
  // an open one to the front. Other values are ignored.
  switch (wParam) {
    case 0: {
      if (g_pIdleWarningDlg) g_pIdleWarningDlg->EndDialog(IDOK);
      pApp->Disconnect();
      CString timeout = ReadProfileString("SLIP Driver", "IdleTimeout", "", 32, g_ProfileFile);
      CString text;
      AfxFormatString1(text, IDS_IDLE_DISCONNECTED, timeout);
      if (AfxShowMessageBox(m_hWnd, text, nullptr, MB_YESNO, IDS_IDLE_DISCONNECTED) == IDYES)
        pApp->StartConnect();
      if (g_pIdleWarningDlg) g_pIdleWarningDlg->EndDialog(IDOK);
      break;
    }
    case 1:
      RunIdleWarning();
      break;
    case 2:
      if (!pApp->m_pLoginDlg)
        pApp->StartConnect();
      else
        pApp->m_pLoginDlg->BringWindowToTop();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CMainFrame::OnAuthDone(WPARAM, LPARAM) {
  // A refused password ends the exchange too, and the program with it; and
  // a client that a disconnect has ended leaves no session either: nothing
  // of one is passed on or started.
  const BOOL bSession = m_pAuthClient && !m_pAuthClient->IsPasswordRefused();
  DeleteAuthClient();
  if (!bSession) return 0;
  CSuiteApp* pApp = GetTheApp();
  // An expired account gets the account information command instead of the settings hand-off and
  // the start-up application.
  if (pApp && pApp->m_bAccountExpired) {
    PostMessage(WM_COMMAND, ID_ACCOUNT_INFORMATION, 0);
    return 0;
  }
  // Settings are passed only when a provider configuration exists.
  if (pApp && pApp->GetProviderConfig())
    PassSettingsToConfigDll(pApp->m_strLoginName, *pApp->GetProviderConfig());
  StartStartupApp();
  return 0;
}

LRESULT CMainFrame::OnAuthFailed(WPARAM, LPARAM) {
  // No settings are passed after a failure, but the start-up application is still started.
  DeleteAuthClient();
  StartStartupApp();
  return 0;
}

namespace {

void OpenCompose(const CComposeRequest& request) {
  const CShellServices& services = ShellServices();
  // A missing compose hook and a refused request are both reported through
  // TellComposeWindowRefused.
  if (!services.openComposeWindow || !services.openComposeWindow(&request)) TellComposeWindowRefused();
}

}  // namespace

// Restores the frame and opens mail; a compose window opens only when an address is given.
void CMainFrame::OpenMailRequest(const CString& strAddress, const CString& strSubject) {
  ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
  CSuiteApp* pApp = GetTheApp();
  if (pApp) pApp->OnInternetEmail();
  if (strAddress.IsEmpty()) return;
  CComposeRequest request;
  request.m_strTo = strAddress;
  request.m_strSubject = strSubject;
  OpenCompose(request);
}

// Another program leaves an address and subject as values of the volatile instance key and posts
// this message. Each value is deleted once read, so a request is served only once. Without a
// usable address nothing is composed, though the frame has already been shown and mail opened.
LRESULT CMainFrame::OnExternalMailto(WPARAM, LPARAM) {
  ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
  CSuiteApp* pApp = GetTheApp();
  if (pApp) pApp->OnInternetEmail();
  HKEY hKey = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kInstanceKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return 0;
  CString mailtoName = AfxLoadString(IDS_VALUE_MAILTO), subjectName = AfxLoadString(IDS_VALUE_SUBJECT);
  CString address, subject;
  if (!QueryString(hKey, mailtoName, kMailtoValueMax, address)) {
    RegCloseKey(hKey);
    return 0;
  }
  RegDeleteValue(hKey, mailtoName);
  // The subject is optional: an absent, oversized or non-string value leaves it empty.
  if (!QueryString(hKey, subjectName, kMailtoValueMax, subject)) subject.Empty();
  RegDeleteValue(hKey, subjectName);
  RegCloseKey(hKey);
  CComposeRequest request;
  request.m_strTo = address;
  request.m_strSubject = subject;
  OpenCompose(request);
  return 0;
}

void CMainFrame::OnViewToolbar() {
  ShowControlBar(&m_wndLaunchBar, !m_wndLaunchBar.IsWindowVisible(), FALSE);
}

void CMainFrame::OnUpdateViewToolbar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndLaunchBar.IsWindowVisible()); }

// Flips the button size, applies it to the bar and broadcasts it as a size change. Re-showing a
// visible bar with no delay has the frame lay out its bars again at the new size.
void CMainFrame::OnViewLargeButtons() {
  CSuiteApp* pApp = GetTheApp();
  pApp->m_bLargeButtons = !pApp->m_bLargeButtons;
  m_wndLaunchBar.SetButtonOptions(pApp->m_bLargeButtons, pApp->m_bToolTips);
  pApp->BroadcastToolbarChange(TRUE);
  if (m_wndLaunchBar.IsWindowVisible()) ShowControlBar(&m_wndLaunchBar, TRUE, FALSE);
}

void CMainFrame::OnUpdateViewLargeButtons(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetTheApp()->m_bLargeButtons); }

void CMainFrame::OnViewToolTips() {
  CSuiteApp* pApp = GetTheApp();
  pApp->m_bToolTips = !pApp->m_bToolTips;
  m_wndLaunchBar.SetButtonOptions(pApp->m_bLargeButtons, pApp->m_bToolTips);
  pApp->BroadcastToolbarChange(FALSE);
}

void CMainFrame::OnUpdateViewToolTips(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetTheApp()->m_bToolTips); }

void CMainFrame::OnSettingsToolbar() {
  CSuiteApp* pApp = GetTheApp();
  BOOL bLarge = pApp->m_bLargeButtons, bTips = pApp->m_bToolTips;
  // The dialog edits copies of the options, so a refused dialog changes nothing.
  if (!m_wndLaunchBar.ConfigureToolbar(&bLarge, &bTips)) return;
  pApp->m_bToolTips = bTips;
  pApp->m_bStatusHelp = 1;
  BOOL bSizeChanged = FALSE;
  if ((bLarge != 0) != (pApp->m_bLargeButtons != 0)) {
    pApp->m_bLargeButtons = bLarge;
    bSizeChanged = TRUE;
  }
  // The bar is shown or hidden as m_bViewToolbar holds. A size change also relays out the frame
  // and broadcasts the change.
  ShowControlBar(&m_wndLaunchBar, pApp->m_bViewToolbar, FALSE);
  if (bSizeChanged) {
    RecalcLayout(TRUE);
    pApp->BroadcastToolbarChange(TRUE);
  }
}

void CMainFrame::OnHelpIndex() { ShowHelpPage(kHelpIndexPage); }

void CMainFrame::OnHelpUsing() { ShowHelpPage(kHelpUsingPage); }

// The help page follows the resource ID of the active child's document template; with no active
// child or document, HelpPageForTemplate gets 0.
void CMainFrame::OnHelp() {
  UINT nIDResource = 0;
  if (CMDIChildWnd* pChild = MDIGetActive()) {
    CDocument* pDoc = pChild->GetActiveDocument();
    if (pDoc && pDoc->GetDocTemplate()) nIDResource = pDoc->GetDocTemplate()->m_nIDResource;
  }
  ShowHelpPage(HelpPageForTemplate(nIDResource));
}

// Context help shows the same page as F1 help.
void CMainFrame::OnContextHelp() { OnHelp(); }
