/*
 * An MDI child frame for the web view, with a toolbar, a location bar holding the URL combo box, a
 * two-pane status bar with a progress gauge, and an animated activity button at the top right.
 * OnCreate builds the status bar, the toolbar, the location bar and then the button, in that
 * order. Both bars ask for the client width less the button's width, and RecalcLayout then puts
 * the button beside them. The URL box keeps full addresses apart from the rows it shows and
 * navigates the frame's view. The frame also saves its placement in the profile, rebuilds the main
 * menu's bookmarks popup when activated, and sends edit commands to the view, the URL box or the
 * focused child.
 */
#include "web/WWWMDIChildWnd.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "net/Url.h"
#include "net/WebMessages.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/Clipboard.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Window.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "shell/ProfileValue.h"
#include "shell/ServiceToolbar.h"
#include "shell/SuiteAppBase.h"
#include "web/WebSettings.h"
#include "web/WebStrings.h"
#include "web/WebView.h"
#include "web/store/Bookmarks.h"

namespace {

constexpr const char kSection[] = "WebWindow";
constexpr const char kRectKey[] = "WindowRect";
constexpr const char kMaximizedKey[] = "Maximized";

// Toolbar pictures: 40 x 40 buttons with 32 x 32 pictures, or 24 x 24 with
// 16 x 16.
constexpr UINT kLargeBitmap = 130;
constexpr UINT kSmallBitmap = 109;
// The button order on the toolbar; each ID_SEPARATOR entry is a gap, and LoadToolbar passes the
// count through std::size.
constexpr UINT kButtons[] = {ID_WEB_OPEN_FILE, ID_WEB_PRINT,      ID_SEPARATOR,       ID_WEB_GO_TO_BOOKMARKS,
                             ID_SEPARATOR,     ID_WEB_FIND,       ID_SEPARATOR,       ID_WEB_HOME_PAGE,
                             ID_WEB_GO_BACK,   ID_WEB_GO_FORWARD, ID_WEB_SEARCH_PAGE, ID_SEPARATOR,
                             ID_WEB_RELOAD,    ID_SEPARATOR,      ID_SEPARATOR,       ID_WEB_STOP};

// The activity indicator: 32 frames, 400 ms apart, resting on the first.
constexpr UINT kLargeAnimation = 223;
constexpr UINT kSmallAnimation = 225;
constexpr int kAnimationFrames = 32;
constexpr int kAnimationInterval = 400;

// Pane 0 takes status text; OnCreate turns pane 1 into the gauge.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR};
constexpr int kGaugeWidth = 120;

// The most text the URL box hands on.
constexpr int kMaxTypedUrl = 2048;

// The key of a pressed key, with the Control and Shift state it came with.
BOOL Held(int nKey) { return GetKeyState(nKey) < 0; }

// The typed text names its scheme: letters (then letters, digits, "+", "-"
// or ".") and a ":" that does not start a port. "127.0.0.1:8080/x" and
// "localhost:8080" are a host and port typed without one.
BOOL HasScheme(const CString& text) {
  // A colon at position 0, or a first character that is not a letter, rules out a scheme at once.
  const int nColon = text.Find(':');
  if (nColon <= 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return FALSE;
  for (int i = 1; i < nColon; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return FALSE;
  }
  int i = nColon + 1;
  while (i < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  // A port needs at least one digit, ending at the end of the text or at "/", "?" or "#".
  // "host:80/a" reads as a port, giving FALSE; "a:80x" does not, giving TRUE.
  const BOOL bPort = i > nColon + 1 && (i == text.GetLength() || std::strchr("/?#", text[i]) != nullptr);
  return !bPort;
}

// A bar the frame shows (also before the frame itself is shown).
BOOL Shown(const CControlBar& bar) { return bar.m_hWnd && (bar.GetStyle() & WS_VISIBLE); }

}  // namespace

// The bars ------------------------------------------------------------------------------

CSize CStyleBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CToolBar::CalcFixedLayout(bStretch, bHorz);
  if (m_pFrame && m_pFrame->m_hWnd) {
    CRect client;
    m_pFrame->GetClientRect(&client);
    // The toolbar keeps its own height but spans the client width less the button's width, so the
    // button fits on the right.
    size.cx = std::max(0, client.Width() - m_pFrame->GetAnimationWidth());
  }
  return size;
}

BEGIN_MESSAGE_MAP(CWebBar, CDialogBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

CSize CWebBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CDialogBar::CalcFixedLayout(bStretch, bHorz);
  if (m_pFrame && m_pFrame->m_hWnd) {
    CRect client;
    m_pFrame->GetClientRect(&client);
    // The location bar is sized in the same way as the toolbar, so both end where the activity
    // button begins.
    size.cx = std::max(0, client.Width() - m_pFrame->GetAnimationWidth());
  }
  return size;
}

void CWebBar::OnSize(UINT nType, int cx, int cy) {
  CDialogBar::OnSize(nType, cx, cy);
  LayoutControls();
}

void CWebBar::LayoutControls() {
  // WM_SIZE can arrive before OnCreate has subclassed the two controls; until both have windows
  // there is nothing to place.
  if (!m_urlBox.m_hWnd || !m_label.m_hWnd) return;
  CRect bar, label, box;
  GetClientRect(&bar);
  m_label.GetWindowRect(&label);
  ScreenToClient(&label);
  m_urlBox.GetWindowRect(&box);
  ScreenToClient(&box);
  // The box runs from the label's right edge to the bar's right edge, less one scroll-bar width
  // and 4 pixels. A 600-pixel bar, a label ending at 60 and a 17-pixel scroll bar give 519.
  const int cx = std::max(0, bar.Width() - label.right - GetSystemMetrics(SM_CXVSCROLL) - 4);
  // Dropped down, ten times as high as its selection field.
  m_urlBox.SetWindowPos(nullptr, box.left, box.top, cx, m_urlBox.GetItemHeight(-1) * 10,
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

// The URL box ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUrlComboBox, CComboBox)
ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, OnSelChange)
ON_CONTROL_REFLECT_EX(CBN_EDITCHANGE, OnEditChange)
END_MESSAGE_MAP()

BOOL CUrlComboBox::PreTranslateMessage(MSG* pMsg) {
  // Returning TRUE for these keys keeps them from being dispatched any further. Any other key, or
  // one missing its modifier, goes to the base class.
  if (pMsg->message == WM_KEYDOWN) {
    const BOOL bControl = Held(VK_CONTROL);
    switch (pMsg->wParam) {
      case VK_RETURN: {
        CString text;
        GetWindowText(text);
        // Text past kMaxTypedUrl characters is cut off before the address is looked up.
        if (text.GetLength() > kMaxTypedUrl) text = text.Left(kMaxTypedUrl);
        GoToUrl(AddressOfText(text));
        return TRUE;
      }
      case VK_INSERT:
        if (!Held(VK_SHIFT)) break;
        Paste();
        return TRUE;
      case 'C':
        if (!bControl) break;
        Copy();
        return TRUE;
      case 'V':
        if (!bControl) break;
        Paste();
        return TRUE;
      case 'X':
        if (!bControl) break;
        Cut();
        return TRUE;
      default:
        break;
    }
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

BOOL CUrlComboBox::OnSelChange() {
  const int nSel = GetCurSel();
  if (nSel == CB_ERR) return FALSE;
  // A picked row counts as not typed, and its stored address is what gets navigated to, not its
  // shown text. Returning FALSE lets the parent see the notification too.
  m_bTyped = false;
  GoToUrl(AddressAt(nSel));
  return FALSE;
}

BOOL CUrlComboBox::OnEditChange() {
  // After any edit, Enter sends the text as typed rather than the stored address of the selected
  // row.
  m_bTyped = true;
  return FALSE;
}

void CUrlComboBox::SelectAddress(int nRow) {
  SetCurSel(nRow);
  m_bTyped = false;
}

void CUrlComboBox::InsertAddress(int nIndex, const char* pszAddress) {
  const int nRow = InsertString(nIndex, ShownPath(pszAddress));
  if (nRow < 0) return;
  m_addresses.emplace_back(pszAddress);
  // The item data is a 1-based index into m_addresses, so a row without data (0) has no stored
  // address. The data moves with its row when later inserts shift the rows, and it stays valid
  // until RemoveAllAddresses.
  SetItemData(nRow, m_addresses.size());
}

void CUrlComboBox::RemoveAllAddresses() {
  ResetContent();
  m_addresses.clear();
}

CString CUrlComboBox::AddressAt(int nRow) const {
  const DWORD_PTR nAddress = GetItemData(nRow);
  // Rows without valid data, such as one that TrimUrlList added with AddString, fall back to their
  // shown text.
  if (nAddress != static_cast<DWORD_PTR>(CB_ERR) && nAddress > 0 && nAddress <= m_addresses.size())
    return m_addresses[nAddress - 1];
  CString text;
  GetLBText(nRow, text);
  return text;
}

CString CUrlComboBox::AddressOfText(const CString& text) const {
  // Another row that reads the same may be another address (a Latin-1
  // twin of a UTF-8 one): only the row in the box stands for its bytes.
  const int nSel = GetCurSel();
  // Typed text, or text with no row selected, goes through unchanged.
  if (m_bTyped || nSel < 0) return text;
  CString shown;
  GetLBText(nSel, shown);
  return shown == text ? AddressAt(nSel) : text;
}

void CUrlComboBox::GoToUrl(const char* pszText) {
  CString text(pszText ? pszText : "");
  // Blanks around a typed or pasted address belong to no part of it.
  text.Trim();
  if (text.IsEmpty()) return;
  if (!HasScheme(text)) {
    CString scheme;
    // SchemeForHost chooses the scheme from the text, and it is put in front with "://".
    SchemeForHost(text, scheme);
    text = scheme + "://" + text;
  } else if (text.Left(8).CompareNoCase("file:///") == 0) {
    // A local file without a host name is on this machine.
    text = text.Left(7) + "localhost" + text.Mid(7);
  }
  CWebRequest request;
  CWebView* pView = m_pFrame ? m_pFrame->GetWebView() : nullptr;
  // The address is parsed before the view is looked up, so a bad address is reported even when
  // there is no view.
  if (!ParseUrl(text, &request.url)) {
    MessageBeep(MB_ICONHAND);
    AfxMessageBox(IDS_INVALID_WEB_ADDRESS, MB_OK | MB_ICONSTOP);
    return;
  }
  if (!pView) return;
  // An address that CompareWithAnchor finds equal to the current one only beeps; nothing is
  // reloaded.
  if (request.url.CompareWithAnchor(pView->current.url)) {
    MessageBeep(MB_OK);
    return;
  }
  // Any load in progress is stopped before the new navigation starts.
  pView->Stop();
  pView->Navigate(request, FALSE);
}

// The frame ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWWWMDIChildWnd, CQVMDIChildWnd)

BEGIN_MESSAGE_MAP(CWWWMDIChildWnd, CQVMDIChildWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_MDIACTIVATE()
ON_MESSAGE(WM_WEB_STATUS_TEXT, OnStatusText)
ON_MESSAGE(WM_WEB_PROGRESS, OnProgress)
ON_COMMAND(ID_WEB_CLOSE_WINDOW, OnCloseWindow)
ON_COMMAND(ID_WEB_EXIT, OnExit)
ON_COMMAND(ID_WEB_TOOLBAR, OnToggleToolbar)
ON_UPDATE_COMMAND_UI(ID_WEB_TOOLBAR, OnUpdateToolbar)
ON_COMMAND(ID_WEB_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_WEB_EDIT_COPY, OnUpdateEditCopy)
ON_COMMAND(ID_WEB_EDIT_CUT, OnEditCut)
ON_UPDATE_COMMAND_UI(ID_WEB_EDIT_CUT, OnUpdateEditCut)
ON_COMMAND(ID_WEB_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_WEB_EDIT_PASTE, OnUpdateEditPaste)
ON_COMMAND(ID_WEB_EDIT_UNDO, OnEditUndo)
ON_UPDATE_COMMAND_UI(ID_WEB_EDIT_UNDO, OnUpdateEditUndo)
ON_COMMAND(ID_WEB_EDIT_SELECT_ALL, OnEditSelectAll)
END_MESSAGE_MAP()

CWWWMDIChildWnd::CWWWMDIChildWnd() = default;

CWWWMDIChildWnd::~CWWWMDIChildWnd() = default;

CWebView* CWWWMDIChildWnd::GetWebView() const {
  if (!m_hWnd) return nullptr;
  // The view is the frame's first pane; the dynamic_cast gives null when that window is not a
  // CWebView.
  return dynamic_cast<CWebView*>(GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
}

// Placement ---------------------------------------------------------------------------------

BOOL CWWWMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // Maximized defaults to "1", so the saved rectangle is applied only after a session that closed
  // unmaximized; a missing rectangle falls back to "0 0 100 100".
  if (std::atoi(ReadIni(kSection, kMaximizedKey, "1")) != 1)
    ApplySavedWindowRect(cs, ReadIni(kSection, kRectKey, "0 0 100 100"));
  return CQVMDIChildWnd::PreCreateWindow(cs);
}

void CWWWMDIChildWnd::ActivateFrame(int nCmdShow) {
  // Only the default show command, -1, is replaced, so an explicit command from the caller wins.
  if (nCmdShow == -1 && std::atoi(ReadIni(kSection, kMaximizedKey, "1")) == 1) nCmdShow = SW_SHOWMAXIMIZED;
  CQVMDIChildWnd::ActivateFrame(nCmdShow);
  // Each activation puts the focus in the URL box.
  FocusUrlBox();
}

void CWWWMDIChildWnd::OnClose() {
  // While printing, the view is told to hold the close and the frame stays open without saving its
  // placement.
  if (CWebView* pView = GetWebView(); pView && pView->IsPrinting()) {
    pView->HoldClose();
    return;
  }
  // The placement is saved while the window still exists, before the base OnClose destroys it.
  SaveWindowPlacement(kSection, kRectKey, kMaximizedKey);
  if (CWebView* pView = GetWebView()) pView->Stop();
  CQVMDIChildWnd::OnClose();
}

// Creation ------------------------------------------------------------------------------------

int CWWWMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CQVMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_WEB_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 2))
    return -1;
  UINT nID = 0, nStyle = 0;
  int cx = 0;
  m_wndStatusBar.GetPaneInfo(1, nID, nStyle, cx);
  // Pane 1 keeps its id and style, adds SBPS_GAUGE, and becomes kGaugeWidth pixels wide.
  m_wndStatusBar.SetPaneInfo(1, nID, nStyle | SBPS_GAUGE, kGaugeWidth);
  // The pointer is set before Create, so any layout run during creation already takes the frame's
  // width into account.
  m_wndToolBar.m_pFrame = this;
  if (!m_wndToolBar.Create(this,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY,
                           ID_WEB_TOOLBAR) ||
      !LoadToolbar())
    return -1;
  CWebBar& bar = m_wndLocationBar;
  bar.m_pFrame = this;
  if (!bar.Create(this, IDD_WEB_LOCATION_BAR, CBRS_TOP | CBRS_BORDER_BOTTOM | WS_VISIBLE,
                  IDD_WEB_LOCATION_BAR) ||
      !bar.m_urlBox.SubclassDlgItem(IDC_WEB_URL_BOX, &bar) ||
      !bar.m_label.SubclassDlgItem(IDC_WEB_URL_LABEL, &bar))
    return -1;
  bar.m_urlBox.m_pFrame = this;
  bar.m_urlBox.m_pBar = &bar;
  bar.m_urlBox.SetFont(g_WebSettings.GetInterfaceFont());
  // The most recent visit first.
  const CStringArray& visited = g_WebSettings.m_visitedLinks;
  // Each visited link is inserted at row 0, so [a, b, c] lists as c, b, a.
  for (int i = 0; i < visited.GetSize(); ++i) bar.m_urlBox.InsertAddress(0, visited[i]);
  // The button is created empty; LoadAnimation then sizes and places it through PlaceAnimation.
  if (!m_animationButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this,
                                IDC_WEB_ANIMATION))
    return -1;
  // This comes after the toolbar exists because the frame size of the animation depends on whether
  // the toolbar is shown.
  LoadAnimation();
  return 0;
}

BOOL CWWWMDIChildWnd::LoadToolbar() {
  // The window has one picture strip for each size, in colour.
  const BOOL bDone = LoadServiceToolbar(
      m_wndToolBar, CToolbarBitmaps{kLargeBitmap, kLargeBitmap, kSmallBitmap, kSmallBitmap}, kButtons,
      static_cast<int>(std::size(kButtons)));
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    // Running OnSize with the current client size lays the bars out again for the new button size,
    // and the button is then repainted.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    if (m_animationButton.m_hWnd) m_animationButton.Invalidate(FALSE);
  }
  return bDone;
}

void CWWWMDIChildWnd::ApplyToolTips() { ApplyServiceToolTips(m_wndToolBar); }

// The activity indicator ----------------------------------------------------------------------

void CWWWMDIChildWnd::LoadAnimation() {
  // The running state is read first, so the animation can be restarted once the new frames are
  // loaded.
  const BOOL bRunning = m_animationButton.IsAnimating();
  const BOOL bToolbar = Shown(m_wndToolBar);
  // Large frames are used while the toolbar is shown, small ones otherwise.
  m_animationButton.LoadFrames(bToolbar ? kLargeAnimation : kSmallAnimation, kAnimationFrames,
                               kAnimationInterval, 0);
  if (bRunning) m_animationButton.StartAnimation();
  PlaceAnimation();
}

int CWWWMDIChildWnd::GetAnimationWidth() const {
  return m_animationButton.m_hWnd ? m_animationButton.GetButtonWidth() : 0;
}

void CWWWMDIChildWnd::PlaceAnimation() {
  if (!m_animationButton.m_hWnd) return;
  int cy = 0;
  for (CControlBar* pBar :
       {static_cast<CControlBar*>(&m_wndToolBar), static_cast<CControlBar*>(&m_wndLocationBar)}) {
    if (!Shown(*pBar)) continue;
    CRect rect;
    pBar->GetWindowRect(&rect);
    // The button is as tall as the shown bars together: a 40-pixel toolbar and a 30-pixel location
    // bar give 70. With neither shown, cy stays 0 and the size is left as it is.
    cy += rect.Height();
  }
  const int cx = m_animationButton.GetButtonWidth();
  if (cy > 0) m_animationButton.SetButtonSize(cx, cy);
  CRect client;
  GetClientRect(&client);
  // The button sits flush with the client's right edge at the top.
  m_animationButton.SetWindowPos(nullptr, client.Width() - cx, 0, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_animationButton.Invalidate(FALSE);
}

void CWWWMDIChildWnd::StartAnimation() {
  if (m_animationButton.m_hWnd) m_animationButton.StartAnimation();
}

void CWWWMDIChildWnd::StopAnimation() {
  if (m_animationButton.m_hWnd) m_animationButton.StopAnimation();
}

void CWWWMDIChildWnd::RecalcLayout(BOOL bNotify) {
  // The bars end where the indicator begins (they ask for that width).
  CQVMDIChildWnd::RecalcLayout(bNotify);
  PlaceAnimation();
}

// Reports the background as erased without painting anything.
BOOL CWWWMDIChildWnd::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CWWWMDIChildWnd::OnQueryNewPalette() {
  CView* pView = GetActiveView();
  // Palette messages are handed to the active view; with no view, the frame reports that it did
  // not realise a palette.
  return pView ? static_cast<BOOL>(pView->SendMessage(WM_QUERYNEWPALETTE)) : FALSE;
}

void CWWWMDIChildWnd::OnPaletteChanged(CWnd* pFocusWnd) {
  if (CView* pView = GetActiveView())
    pView->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(pFocusWnd ? pFocusWnd->m_hWnd : nullptr));
}

void CWWWMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
  CQVMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
  // The menu is rebuilt on each activation, so bookmark changes show up in it.
  if (bActivate) RebuildBookmarksMenu();
}

// Status and progress --------------------------------------------------------------------

void CWWWMDIChildWnd::SetProgress(int nPercent, BOOL bUpdate) {
  if (!m_wndStatusBar.m_hWnd) return;
  m_wndStatusBar.SetPercent(nPercent);
  if (bUpdate) m_wndStatusBar.UpdateWindow();
}

void CWWWMDIChildWnd::ShowStatusText(const char* pszText, int nPane) {
  if (!pszText) return;
  if (!m_wndStatusBar.m_hWnd) {
    if (nPane == 0) SetStatusText(pszText, 0);
    return;
  }
  // An empty text is written only when a saved text exists. A run of empty texts therefore touches
  // the pane once, clearing both the pane and the saved text, and leaves it alone afterwards.
  if (*pszText || !m_strSavedStatus.IsEmpty()) {
    // Painted with the next paint, not at once: a page brings a status text
    // with every piece of it. The pane is marked for that paint, or a text
    // that comes last (why a load went wrong) would never be seen.
    m_wndStatusBar.SetPaneText(nPane, pszText, TRUE);
    m_strSavedStatus = pszText;
  }
}

void CWWWMDIChildWnd::RestoreStatusText(const char* pszText) {
  if (!m_wndStatusBar.m_hWnd) return;
  // A null or empty text brings back the saved one, and the pane is set only when its text
  // differs.
  const char* pszShown = pszText && *pszText ? pszText : m_strSavedStatus.c_str();
  if (m_wndStatusBar.GetPaneText(0) != pszShown) m_wndStatusBar.SetPaneText(0, pszShown, TRUE);
}

LRESULT CWWWMDIChildWnd::OnStatusText(WPARAM, LPARAM lParam) {
  if (lParam) ShowStatusText(reinterpret_cast<const char*>(lParam), 0);
  return 0;
}

LRESULT CWWWMDIChildWnd::OnProgress(WPARAM wParam, LPARAM) {
  // wParam carries the percentage; the gauge waits for the next paint.
  SetProgress(static_cast<int>(wParam), FALSE);
  return 0;
}

// The URL list -----------------------------------------------------------------------------

void CWWWMDIChildWnd::AddUrlToLocationBar(const char* pszText) {
  CUrlComboBox& box = GetUrlBox();
  if (!box.m_hWnd || !pszText) return;
  box.InsertAddress(0, pszText);
  // The new address goes on top and is selected, which also clears the typed mark.
  box.SelectAddress(0);
}

void CWWWMDIChildWnd::TrimUrlList() {
  CUrlComboBox& box = GetUrlBox();
  if (!box.m_hWnd) return;
  CString edit;
  box.GetWindowText(edit);
  const bool bListed = box.GetCount() > 0;
  // Only the top row's stored address survives, or the edit text when the list is empty.
  const CString first = bListed ? box.AddressAt(0) : edit;
  box.RemoveAllAddresses();
  if (first.IsEmpty()) return;
  // A listed address goes back in through InsertAddress to keep its stored bytes. Edit text is
  // added without data, so AddressAt reads it as shown.
  if (bListed)
    box.InsertAddress(0, first);
  else
    box.AddString(first);
  // The survivor is selected only if the edit field had text.
  if (!edit.IsEmpty()) box.SelectAddress(0);
}

void CWWWMDIChildWnd::FocusUrlBox() {
  if (GetUrlBox().m_hWnd) GetUrlBox().SetFocus();
}

// The Bookmarks menu -------------------------------------------------------------------------

namespace {
constexpr const char kMoreBookmarks[] = "&More Bookmarks...";

// A menu would take an "&" of a title as the mark of the letter after it.
CString MenuTextOf(const CString& title) {
  CString text = title;
  text.Replace("&", "&&");
  return text;
}
}  // namespace

void AppendBookmarksToMenu(CBookmarkList& list, CMenu* pMenu, UINT& nLastId) {
  // An entry left out of this build must not answer to an id that now
  // names another bookmark.
  list.ClearCommandIds();
  int nShown = 0;
  // Folders count toward kBookmarksPerMenuLevel as well. When a level is full, a "More
  // Bookmarks..." entry that opens the bookmark list replaces the rest. A folder whose popup
  // cannot be created still counts but is left out.
  for (int i = 0; i < list.GetCount(); ++i) {
    CWebMarkItem* pItem = list.GetAt(i);
    if (nShown == kBookmarksPerMenuLevel) {
      pMenu->AppendMenu(MF_STRING, ID_WEB_GO_TO_BOOKMARKS, kMoreBookmarks);
      break;
    }
    ++nShown;
    if (pItem->IsFolder()) {
      CMenu popup;
      if (!popup.CreatePopupMenu()) continue;
      // Each folder's list clears its own ids and continues numbering from the shared nLastId, so
      // ids are unique across the whole menu.
      AppendBookmarksToMenu(pItem->m_children, &popup, nLastId);
      // Detach hands the popup handle to the parent menu, so the local CMenu does not destroy it
      // when it goes out of scope.
      pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), MenuTextOf(pItem->m_strTitle));
    } else {
      // The first bookmark gets ID_WEB_FIRST_BOOKMARK + 1, which matches the strict ">" test in
      // GetMessageString.
      pItem->m_nCommandId = ++nLastId;
      pMenu->AppendMenu(MF_STRING, pItem->m_nCommandId, MenuTextOf(pItem->GetShownText()));
    }
  }
}

void CWWWMDIChildWnd::RebuildBookmarksMenu() {
  CWnd* pMain = AfxGetMainWnd();
  CMenu* pMenu = pMain ? pMain->GetMenu() : nullptr;
  if (!pMenu) return;
  for (int i = static_cast<int>(pMenu->GetMenuItemCount()) - 1; i >= 0; --i) {
    CMenu* pPopup = pMenu->GetSubMenu(i);
    // The bookmarks popup is the one whose first item is ID_WEB_ADD_TO_BOOKMARKS. Its first two
    // items are kept and everything after them is rebuilt.
    if (!pPopup || pPopup->GetMenuItemCount() == 0 || pPopup->GetMenuItemID(0) != ID_WEB_ADD_TO_BOOKMARKS)
      continue;
    while (pPopup->GetMenuItemCount() > 2) pPopup->DeleteMenu(2, MF_BYPOSITION);
    // The bookmark list adds its entries (none while it is empty).
    if (!g_WebSettings.m_bookmarks.IsEmpty()) {
      pPopup->AppendMenu(MF_SEPARATOR);
      UINT nLastId = ID_WEB_FIRST_BOOKMARK;
      AppendBookmarksToMenu(g_WebSettings.m_bookmarks, pPopup, nLastId);
    }
    // Only the first matching popup, counting from the right of the menu bar, is rebuilt.
    return;
  }
}

void CWWWMDIChildWnd::GetMessageString(UINT nID, CString& rMessage) const {
  CString url, title;
  // A bookmark's menu id gives its title as the prompt text.
  if (nID > ID_WEB_FIRST_BOOKMARK && g_WebSettings.m_bookmarks.FindMenuEntry(nID, url, title)) {
    rMessage = title;
    return;
  }
  if (nID == AFX_IDS_IDLEMESSAGE && !m_strSavedStatus.IsEmpty()) {
    // After a prompt the pane shows the status text again, not "Ready": a
    // load that went wrong stays said.
    rMessage = m_strSavedStatus;
    return;
  }
  CQVMDIChildWnd::GetMessageString(nID, rMessage);
}

// Commands -----------------------------------------------------------------------------------

void CWWWMDIChildWnd::OnCloseWindow() { PostMessage(WM_CLOSE); }

void CWWWMDIChildWnd::OnExit() {
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_CLOSE);
}

void CWWWMDIChildWnd::OnToggleToolbar() {
  // After the toolbar is toggled, LoadAnimation chooses the frame size for the new state and
  // RecalcLayout places the bars and the button again.
  ShowControlBar(&m_wndToolBar, !Shown(m_wndToolBar), FALSE);
  LoadAnimation();
  RecalcLayout();
}

void CWWWMDIChildWnd::OnUpdateToolbar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(Shown(m_wndToolBar)); }

CWnd* CWWWMDIChildWnd::UrlEdit() const {
  CUrlComboBox& box = const_cast<CWWWMDIChildWnd*>(this)->m_wndLocationBar.m_urlBox;
  // The combo box's edit field is its first child window.
  return box.m_hWnd ? box.GetWindow(GW_CHILD) : nullptr;
}

BOOL CWWWMDIChildWnd::IsFocusInUrlBox() const {
  CWnd* pFocus = GetFocus();
  const CUrlComboBox& box = m_wndLocationBar.m_urlBox;
  // Focus counts as in the box when it is on the combo box itself or on any of its children, such
  // as its edit field.
  return pFocus && box.m_hWnd && (pFocus->m_hWnd == box.m_hWnd || box.IsChild(pFocus));
}

BOOL CWWWMDIChildWnd::IsFocusOnView() const {
  CWebView* pView = GetWebView();
  return pView && GetFocus() == pView;
}

BOOL CWWWMDIChildWnd::IsFocusInView() const {
  CWebView* pView = GetWebView();
  CWnd* pFocus = GetFocus();
  // The focus is on a child of the view, for example a control inside the page, and not on the
  // view itself.
  return pView && pFocus && pFocus != pView && pView->IsChild(pFocus);
}

namespace {

// The selection of an edit control: its start and end.
BOOL HasEditSelection(CWnd* pWnd) {
  if (!pWnd) return FALSE;
  DWORD start = 0, end = 0;
  // EM_GETSEL fills in the start and the end; when they are equal, nothing is selected.
  pWnd->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return start != end;
}

}  // namespace

// The view comes first, then the URL box, then whatever window has the focus.
void CWWWMDIChildWnd::OnEditCopy() {
  if (IsFocusOnView()) {
    GetWebView()->CopySelection();
  } else if (IsFocusInUrlBox()) {
    GetUrlBox().Copy();
  } else if (CWnd* pFocus = GetFocus()) {
    pFocus->SendMessage(WM_COPY);
  }
}

void CWWWMDIChildWnd::OnUpdateEditCopy(CCmdUI* pCmdUI) {
  BOOL bEnable = FALSE;
  if (IsFocusOnView()) {
    bEnable = GetWebView()->hasSelection;
  } else if (IsFocusInUrlBox()) {
    bEnable = HasEditSelection(UrlEdit());
  } else if (IsFocusInView()) {
    bEnable = HasEditSelection(GetFocus());
  }
  pCmdUI->Enable(bEnable);
}

void CWWWMDIChildWnd::OnEditCut() {
  if (IsFocusInUrlBox()) {
    GetUrlBox().Cut();
  } else if (CWnd* pFocus = GetFocus()) {
    pFocus->SendMessage(WM_CUT);
  }
}

void CWWWMDIChildWnd::OnUpdateEditCut(CCmdUI* pCmdUI) {
  BOOL bEnable = FALSE;
  if (IsFocusInUrlBox()) {
    bEnable = HasEditSelection(UrlEdit());
  } else if (IsFocusInView()) {
    bEnable = HasEditSelection(GetFocus());
  }
  pCmdUI->Enable(bEnable);
}

void CWWWMDIChildWnd::OnEditPaste() {
  if (IsFocusInUrlBox()) {
    GetUrlBox().Paste();
  } else if (CWnd* pFocus = GetFocus()) {
    pFocus->SendMessage(WM_PASTE);
  }
}

void CWWWMDIChildWnd::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  // Paste is offered only in the URL box or a child of the view, and only while the clipboard
  // holds text; it is not offered on the view itself.
  pCmdUI->Enable((IsFocusInUrlBox() || IsFocusInView()) && IsClipboardFormatAvailable(CF_TEXT));
}

void CWWWMDIChildWnd::OnEditUndo() {
  if (IsFocusInUrlBox()) {
    if (CWnd* pEdit = UrlEdit()) pEdit->SendMessage(EM_UNDO);
  } else if (IsFocusInView()) {
    GetFocus()->SendMessage(EM_UNDO);
  } else if (CWnd* pFocus = GetFocus()) {
    pFocus->SendMessage(WM_UNDO);
  }
}

// Undo is always reported as unavailable, whichever window has the focus.
void CWWWMDIChildWnd::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CWWWMDIChildWnd::OnEditSelectAll() {
  if (IsFocusOnView()) {
    GetWebView()->SelectAll();
  } else if (IsFocusInUrlBox()) {
    // A range from 0 to -1 selects the whole edit text.
    GetUrlBox().SetEditSel(0, -1);
  } else if (IsFocusInView()) {
    GetFocus()->SendMessage(EM_SETSEL, 0, -1);
  }
}
