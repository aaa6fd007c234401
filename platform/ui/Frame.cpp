/*
 * Builds frame windows on Qt. A registered window class "AfxFrameOrView" makes each frame as a
 * main window whose central widget is the client area. LoadFrame collects the title, accelerators,
 * menu and icon of one resource id and calls Create, which calls CreateEx. OnCreate then makes the
 * view through OnCreateClient and CreateView and lays out the bars around the pane. Commands go
 * from the active view to the frame and then to the application. Status-bar prompts flow through
 * WM_SETMESSAGESTRING, with m_nIDTracking and m_nIDLastMessage recording which id is shown.
 */
#include "platform/ui/Frame.h"

#include <QMainWindow>

#include "platform/core/StringTable.h"
#include "platform/ui/Bars.h"
#include "platform/ui/MenuPrivate.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndClasses.h"

namespace {

// The widgets of a top-level frame: a main window whose central widget is
// the client area.
void FrameFactory(CWnd* pWnd, const CREATESTRUCT& cs) {
  // An owned frame is parented to the owner's top-level window, even when the owner is a child
  // widget.
  QWidget* owner = cs.hwndParent ? AfxWidgetFromHandle(cs.hwndParent) : nullptr;
  auto* main = new CFrameMainWindow(owner ? owner->window() : nullptr);
  // A Qt widget with a parent becomes embedded unless it carries Qt::Window, so this flag keeps an
  // owned frame a separate window.
  if (owner) main->setWindowFlag(Qt::Window, true);
  auto* client = new CWndWidget(main);
  main->setCentralWidget(client);
  AfxSetWindowWidgets(pWnd, main, client);
}

// The static instance registers the class during static initialisation, before any frame can be
// created. Both Create and PreCreateWindow fall back to this class name.
struct RegisterFrameClass {
  RegisterFrameClass() { AfxRegisterWindowClass("AfxFrameOrView", FrameFactory, nullptr); }
} g_registerFrameClass;

}  // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
  // m_hMenuDefault is the menu LoadFrame read back from the window; the frame frees it together
  // with its accelerator table.
  if (m_hMenuDefault) DestroyMenu(m_hMenuDefault);
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = nullptr;
  // Child frames get no menu. A menu name that cannot be found only leaves the frame without a
  // menu.
  if (lpszMenuName && !(dwStyle & WS_CHILD)) {
    hMenu = ::LoadMenu(nullptr, lpszMenuName);
    if (!hMenu) AfxTrace("Frame menu resource not found; the frame has no menu\n");
  }
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  // The default rectangle's left edge is CW_USEDEFAULT: no width to take.
  int cx = CW_USEDEFAULT;
  int cy = CW_USEDEFAULT;
  // Example: rect (10,20,410,320) gives cx 400 and cy 300. With rectDefault, both stay
  // CW_USEDEFAULT.
  if (rect.left != CW_USEDEFAULT) {
    cx = rect.right - rect.left;
    cy = rect.bottom - rect.top;
  }
  if (!CreateEx(dwExStyle, lpszClassName ? lpszClassName : "AfxFrameOrView", lpszWindowName, dwStyle, rect.left,
                rect.top, cx, cy, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, hMenu, pContext)) {
    // If creation fails, no window took ownership of the menu, so it is freed here.
    if (hMenu) DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString title;
  if (const char* s = AfxLookupString(nIDResource)) {
    title = s;
    // Example: the string "Editor\nDocument" gives the title "Editor".
    int nl = title.Find('\n');
    if (nl >= 0) title = title.Left(nl);
  }
  m_strTitle = title;
  // This runs before Create; if a table is already loaded, LoadAccelTable keeps it and returns
  // FALSE.
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0, pContext)) {
    return FALSE;
  }
  m_hMenuDefault = ::GetMenu(m_hWnd);
  if (HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(nIDResource))) SetIcon(icon, TRUE);
  // When there is no creation context, nothing else sends the first update, so the frame sends
  // WM_INITIALUPDATE to all its descendants itself.
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName) {
  // An existing table is never replaced.
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = ::LoadAccelerators(nullptr, lpszResourceName);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
  return TRUE;
}

void CFrameWnd::PostNcDestroy() { delete this; }

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // lpCreateParams carries the context given to CreateEx. Returning -1 makes the creation fail.
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (!OnCreateClient(lpcs, pContext)) {
    AfxTrace("Failed to create the client pane of a frame\n");
    return -1;
  }
  RecalcLayout();
  // The status bar's first words, once the frame is up.
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) {
    if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  // Returns null for a class that cannot be created dynamically.
  auto* pView = static_cast<CWnd*>(pContext->m_pNewViewClass->CreateObject());
  if (!pView) {
    AfxTrace("View class %s cannot be created dynamically\n", pContext->m_pNewViewClass->m_lpszClassName);
    return nullptr;
  }
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) {
    return nullptr;  // the view deletes itself
  }
  return pView;
}

void CFrameWnd::RecalcLayout(BOOL) {
  // The flag turns nested calls made while the bars move into no-ops. Calls made before the window
  // exists are ignored.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  // Every bar with an id from 0 to 0xFFFF is placed, and the space left goes to the
  // AFX_IDW_PANE_FIRST pane.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, AFX_REPOS_EXTRA, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // With -1: a hidden frame is shown normally and a minimized one is restored. A visible,
  // unminimized frame is only brought to the top.
  if (nCmdShow == -1) {
    if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic()) nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = nullptr;
  // If no view is active, the first pane becomes the active view without notifications. It is told
  // of its activation below, only when the frame becomes visible.
  if (!GetActiveView()) {
    CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = static_cast<CView*>(pWnd);
      SetActiveView(pView, FALSE);
    }
  }
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (pView) pView->OnActivateView(TRUE, pView, pView);
  }
  // Frame counts are updated before the title is rebuilt just after.
  if (pDoc) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
  if (bMakeVisible) ActivateFrame();
}

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  // While the old view is being deactivated, GetActiveView returns null. The new view is stored
  // before it is told of its activation.
  m_pViewActive = nullptr;
  if (pViewOld && bNotify) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  m_pViewActive = pViewNew;
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* pView = GetActiveView();
  return pView ? pView->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // Without FWS_ADDTOTITLE the window text is never changed here.
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* pDoc = GetActiveDocument();
  if (bAddToTitle && pDoc) UpdateFrameTitleForDocument(pDoc->GetTitle());
  else UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
  CString text;
  // Example: document "Report", m_nWindow 2 and title "Editor" give "Editor - Report:2". With
  // FWS_PREFIXTITLE they give "Report:2 - Editor". An empty document name leaves just the title.
  if (lpszDocName && *lpszDocName) {
    CString doc(lpszDocName);
    if (m_nWindow > 0) {
      CString n;
      n.Format(":%d", m_nWindow);
      doc += n;
    }
    if (GetStyle() & FWS_PREFIXTITLE) text = m_strTitle.IsEmpty() ? doc : doc + " - " + m_strTitle;
    else text = m_strTitle.IsEmpty() ? doc : m_strTitle + " - " + doc;
  } else {
    text = m_strTitle;
  }
  CString current;
  GetWindowText(current);
  // The text is set only when it differs from what the window already shows.
  if (current != text) SetWindowText(text);
}

void CFrameWnd::EnableDocking(DWORD) {}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, LPCRECT) {
  // The dock bar id and rectangle are ignored. The bar is only registered and the layout redone.
  if (pBar) AddControlBar(pBar);
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (!pBar || !pBar->m_hWnd) return;
  // The bar is shown or hidden at once. bDelay only swaps the relayout for DelayShow.
  pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  if (!bDelay) RecalcLayout();
  else pBar->DelayShow(bShow);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) {
    auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // Bars are matched by control id, and bars without a window are skipped.
    if (pBar->m_hWnd && static_cast<UINT>(pBar->GetDlgCtrlID()) == nID) return pBar;
  }
  return nullptr;
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
  // A bar already in the list is not added again.
  if (!m_listControlBars.Find(pBar)) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  POSITION pos = m_listControlBars.Find(pBar);
  if (pos) m_listControlBars.RemoveAt(pos);
}

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
  if (CWnd* bar = GetMessageBar()) {
    // For a status bar the text goes to pane 0, with null read as empty. Any other message bar
    // gets it as its window text.
    if (auto* status = dynamic_cast<CStatusBar*>(bar)) status->SetPaneText(0, lpszText ? lpszText : "");
    else bar->SetWindowText(lpszText);
  }
}

void CFrameWnd::SetMessageText(UINT nID) {
  CString text;
  GetMessageString(nID, text);
  SetMessageText(text);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  // The result is empty when the id has no string.
  rMessage.Empty();
  if (const char* s = AfxLookupString(nID)) {
    rMessage = s;
    int nl = rMessage.Find('\n');
    if (nl >= 0) rMessage = rMessage.Left(nl);
  }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CView* pView = GetActiveView();
  // The first target that handles the command stops the routing: the view, then the frame's own
  // map, then the application.
  if (pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HACCEL CFrameWnd::GetDefaultAccelerator() {
  HACCEL hAccel = m_hAccelTable;
  if (CDocument* pDoc = GetActiveDocument()) {
    // The accelerators of the active document's template take precedence over the frame's.
    if (pDoc->GetDocTemplate() && pDoc->GetDocTemplate()->m_hAccelTable) hAccel = pDoc->GetDocTemplate()->m_hAccelTable;
  }
  return hAccel;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL hAccel = GetDefaultAccelerator();
    if (hAccel && ::TranslateAccelerator(m_hWnd, hAccel, pMsg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CFrameWnd::OnClose() {
  // Each refusal stops the close: first the close hook, then the document.
  if (m_lpfnCloseProc && !(*m_lpfnCloseProc)(this)) return;
  CDocument* pDocument = GetActiveDocument();
  if (pDocument && !pDocument->CanCloseFrame(this)) return;
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pMainWnd == this) {
    // For the main window with no active document, the user is asked to save all documents before
    // they are all closed.
    if (!pDocument && !pApp->SaveAllModified()) return;
    pApp->CloseAllDocuments(FALSE);
    if (!m_hWnd) return;  // closing the documents took the frame with them
  }
  // An auto-deleting document whose views all sit in this frame is closed as a whole, and
  // DestroyWindow is not called here. If another frame holds one of its views, only this frame
  // goes, after PreCloseFrame.
  if (pDocument && pDocument->m_bAutoDelete) {
    BOOL bOtherFrame = FALSE;
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos) {
      CView* pView = pDocument->GetNextView(pos);
      if (pView->GetParentFrame() != this) {
        bOtherFrame = TRUE;
        break;
      }
    }
    if (!bOtherFrame) {
      pDocument->OnCloseDocument();
      return;
    }
    pDocument->PreCloseFrame(this);
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // No layout is done while the frame is minimized.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  // Focus is handed on to the active view when it has a window.
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  // GetActiveFrame is virtual, so the view notified is the one in whatever frame that override
  // returns.
  CFrameWnd* pActive = GetActiveFrame();
  CView* pView = pActive ? pActive->GetActiveView() : nullptr;
  if (pView && nState != WA_INACTIVE && !bMinimized) pView->OnActivateFrame(nState, pActive);
}

void AfxUpdateWindowMenu(CMDIFrameWnd* pFrame, CMenu* pPopup);

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || !pMenu) return;
  if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(this)) AfxUpdateWindowMenu(mdi, pMenu);
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  // Separators (id 0) and popups (id 0xFFFFFFFF) are skipped. Automatic disabling applies only to
  // ids below the 0xF000 system-command range.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == 0xFFFFFFFF) {
      // A popup: updated when it opens.
      continue;
    }
    state.m_pSubMenu = nullptr;
    state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    // The count is read again after each item, since an update handler may add or remove items.
    state.m_nIndexMax = pMenu->GetMenuItemCount();
  }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  // nFlags 0xFFFF with no menu handle means the menu closed.
  if (nFlags == 0xFFFF && !hSysMenu) {
    // The menu closed: the idle message comes back, whatever the pane
    // showed meanwhile.
    m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
    return;
  } else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP))) {
    m_nIDTracking = 0;
  } else if (nItemID >= 0xF000 && nItemID < 0xF1F0) {
    m_nIDTracking = 0;
  } else {
    m_nIDTracking = nItemID;
  }
  // A prompt is sent only when the tracked id differs from the one last shown.
  if (m_nIDTracking != m_nIDLastMessage) SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd* pWho) { CWnd::OnEnterIdle(nWhy, pWho); }

void CFrameWnd::OnSysColorChange() {
  CWnd::OnSysColorChange();
  SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE, TRUE);
}

void CFrameWnd::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
  CWnd::OnSettingChange(uFlags, lpszSection);
  RecalcLayout();
  // As the desktop tells only top-level windows, they pass it on.
  if (!GetParent())
    SendMessageToDescendants(WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection), TRUE, TRUE);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT nIDLast = m_nIDLastMessage;
  // The text in lParam wins over the string id in wParam. With neither, the pane is cleared. Both
  // trackers take wParam, and the id shown before is returned.
  if (lParam) {
    SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
  } else if (wParam) {
    CString text;
    GetMessageString(static_cast<UINT>(wParam), text);
    SetMessageText(text);
  } else {
    SetMessageText("");
  }
  m_nIDLastMessage = static_cast<UINT>(wParam);
  m_nIDTracking = static_cast<UINT>(wParam);
  return nIDLast;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMsg(WPARAM, LPARAM) {
  // The bars update themselves from the same message.
  if (m_bTitlePending) {
    m_bTitlePending = FALSE;
    OnUpdateFrameTitle(TRUE);
  }
  return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
  if (!pBar) {
    // With no bar of this id, routing goes on to the next handler.
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  // Returning FALSE lets the ON_COMMAND_EX routing carry on. Otherwise the bar's visibility is
  // flipped and the layout redone.
  if (!pBar) return FALSE;
  ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  // Caps and Num map to their keys, and any other id to Scroll Lock. The indicator is enabled
  // while the key's toggle bit (bit 0) is set.
  UINT vk = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
  pCmdUI->Enable((GetKeyState(static_cast<int>(vk)) & 1) != 0);
}

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_ENTERIDLE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_SETTINGCHANGE()
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMsg)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

CFrameWnd* CWnd::GetParentFrame() const {
  // Returns the nearest ancestor that is a frame, never the window itself.
  for (CWnd* p = GetParent(); p; p = p->GetParent()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(p)) return frame;
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  // Starts from the window itself when it is a frame, then climbs to the outermost frame. Returns
  // null when no frame is found.
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(this));
  if (!frame) frame = GetParentFrame();
  while (frame) {
    CFrameWnd* up = frame->GetParentFrame();
    if (!up) break;
    frame = up;
  }
  return frame;
}
