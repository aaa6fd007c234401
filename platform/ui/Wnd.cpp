/*
 * Implements the CWnd window object, whose per-window state (text, class name, styles, ID, parent,
 * owner, child and owned lists) lives in a CWndImpl reached through an allocated handle. CreateEx
 * fills that state, links the handle into its parent's and top-level owner's lists, builds widgets
 * and sends WM_CREATE. Messages enter through HandleWindowMessage, which records the current
 * message for Default. WindowProc then tries the message map through OnWndMsg and falls back to
 * DefWindowProc, which supplies the default behaviour. DestroyWindow tears the window down in a
 * fixed order ending in WM_NCDESTROY. A delete issued while the object is still handling a message
 * is postponed until that handling ends.
 */
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

#include "platform/ui/Menu.h"
#include "platform/ui/UiPrivate.h"
#include "platform/ui/WndClasses.h"

namespace {

// The windows a top-level window owns are destroyed before it, as the
// platform does. The list is copied and every handle looked up again: a
// window that goes may take others with it.
void DestroyOwnedWindows(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  if (!impl) return;
  const std::vector<HWND> owned = impl->m_owned;
  for (HWND h : owned) {
    CWndImpl* pOwned = CWndImpl::FromHandle(h);
    // Skips handles that are gone, now owned by another window, or child windows.
    if (!pOwned || pOwned->m_hWndOwnedBy != hWnd || (pOwned->m_dwStyle & WS_CHILD)) continue;
    // Destroys only while the window object is still attached to this handle.
    if (pOwned->m_pWnd->m_hWnd == h) pOwned->m_pWnd->DestroyWindow();
  }
}

// Installs the input pre-translate hook once per process, on the first CreateEx.
void InstallPreTranslateHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  AfxSetPreTranslateHook(AfxPreTranslateInput);
}

}  // namespace

LRESULT CWndImpl::HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // An object waiting for a deferred delete answers nothing, with result 0.
  if (m_bPendingDelete) return 0;
  // Saving and restoring keeps the outer message intact when a handler sends another message to
  // the same window, so Default still replays the right one.
  MSG saved = m_currentMsg;
  m_currentMsg = MSG{hWnd, message, wParam, lParam, 0, POINT{0, 0}};
  LRESULT result = m_pWnd->WindowProc(message, wParam, lParam);
  m_currentMsg = saved;
  return result;
}

namespace {
// Nesting depth of wait-cursor begins that have not yet been matched by an end.
int g_nWaitCursorDepth = 0;
// Counts each rise of the depth from 0 to 1, whether or not a GUI application exists.
int g_nWaitCursorShows = 0;
}  // namespace

int AfxGetWaitCursorDepth() { return g_nWaitCursorDepth; }

int AfxGetWaitCursorShowCount() { return g_nWaitCursorShows; }

// nCode > 0 begins, < 0 ends and 0 restores the wait cursor. Two begins then one end leave depth 1
// and the cursor stays; the second end reaches 0 and restores it. An end at depth 0 is ignored.
// The override cursor is only touched in a QGuiApplication.
void AfxWaitCursor(int nCode) {
  int& count = g_nWaitCursorDepth;
  bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (nCode > 0) {
    if (count == 0) ++g_nWaitCursorShows;
    if (count++ == 0 && gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (nCode < 0) {
    if (count > 0 && --count == 0 && gui) QGuiApplication::restoreOverrideCursor();
  } else if (count > 0 && gui && !QGuiApplication::overrideCursor()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::CWnd() : m_pOwnImpl(std::make_unique<CWndImpl>(this)), m_pImpl(m_pOwnImpl.get()) {}

// An alias object owns no impl until AfxShareWindow gives it one.
CWnd::CWnd(CAliasTag) : m_pImpl(nullptr) {}

// The alias shares the window's impl and copies its handle at this moment. Because it owns
// nothing, its destructor leaves the window alone.
void AfxShareWindow(CWnd& alias, const CWnd& window) {
  ASSERT(!alias.m_pOwnImpl);
  alias.m_pImpl = window.m_pImpl;
  alias.m_hWnd = window.m_hWnd;
}

CWnd::~CWnd() {
  if (!m_pOwnImpl) return;  // an alias: the window is another object's
  // Destroying the object destroys its window, unless a teardown is already running.
  if (m_hWnd && !m_pImpl->m_bDestroying) DestroyWindow();
  // The handle is still set if teardown was already under way, so it is freed here.
  if (m_hWnd) {
    AfxFreeWindowHandle(m_hWnd);
    m_hWnd = nullptr;
  }
}

// A destroying delete runs before the destructor, so destruction can still be postponed.
// dynamic_cast<void*> gives the start of the most-derived object, which is what must be freed.
void CWnd::operator delete(CWnd* p, std::destroying_delete_t) {
  void* block = dynamic_cast<void*>(p);
  CWndImpl* impl = p->m_pImpl;
  if (AfxIsHandling(impl)) {
    // Still on the stack: stop taking messages now, go away afterwards.
    impl->m_bPendingDelete = true;
    AfxDeferWhileHandling(impl, [p, block] {
      // The flag is cleared before the destructor runs, so the teardown it starts is not treated
      // as a pending delete.
      p->m_pImpl->m_bPendingDelete = false;
      p->~CWnd();
      ::operator delete(block);
    });
    return;
  }
  p->~CWnd();
  ::operator delete(block);
}

BOOL CWnd::IsDeletePending() const { return m_pImpl && m_pImpl->m_bPendingDelete; }

CMessageTarget* CWnd::GetMessageTarget() const { return m_pImpl; }
CWndHandlerScope::CWndHandlerScope(CWnd* pWnd) : CHandlerScope(pWnd->GetImpl()) {}

void* CWnd::operator new(std::size_t n) { return ::operator new(n); }

void CWnd::operator delete(void* p) { ::operator delete(p); }

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  ASSERT(!m_hWnd);
  CHandlerScope scope(m_pImpl);
  // Field order follows CREATESTRUCT: params, instance, menu, parent, cy, cx, y, x, style, name,
  // class, ex-style. Everything after PreCreateWindow reads cs, so its changes take effect.
  CREATESTRUCT cs{lpParam,
                  nullptr,
                  nIDorHMenu,
                  hWndParent,
                  nHeight,
                  nWidth,
                  y,
                  x,
                  static_cast<LONG>(dwStyle),
                  lpszWindowName,
                  lpszClassName,
                  dwExStyle};
  if (!PreCreateWindow(cs)) {
    // A refused creation still calls PostNcDestroy, so objects that clean themselves up there do
    // so.
    PostNcDestroy();
    return FALSE;
  }
  InstallPreTranslateHook();
  CWndImpl& impl = *m_pImpl;
  impl.m_strText = cs.lpszName ? cs.lpszName : "";
  impl.m_strClass = cs.lpszClass ? cs.lpszClass : "";
  impl.m_dwStyle = static_cast<DWORD>(cs.style);
  impl.m_dwExStyle = cs.dwExStyle;
  // CW_USEDEFAULT positions and sizes are the most negative int: add them
  // without overflow (the widget's geometry replaces this rectangle).
  auto edge = [](int pos, int ext) {
    // Adding in unsigned arithmetic avoids signed overflow. For example, CW_USEDEFAULT
    // (0x80000000) for both position and extent sums to 0x100000000, which wraps to 0.
    return static_cast<LONG>(static_cast<uint32_t>(pos) + static_cast<uint32_t>(ext));
  };
  impl.m_rect = RECT{cs.x, cs.y, edge(cs.x, cs.cx), edge(cs.y, cs.cy)};
  // A message-only window has no parent and, below, gets no widgets.
  HWND parent = cs.hwndParent == HWND_MESSAGE ? nullptr : cs.hwndParent;
  if (parent && !IsWindow(parent)) {
    PostNcDestroy();
    return FALSE;
  }
  // A child takes its control ID from hMenu; for other windows the parent argument is the owner.
  if (impl.m_dwStyle & WS_CHILD) {
    impl.m_nID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu));
    impl.m_hWndParent = parent;
  } else {
    impl.m_hWndOwner = parent;
  }
  // The handle exists before WM_CREATE, so create handlers and FromHandle can reach this object.
  m_hWnd = AfxAllocWindowHandle(&impl);
  impl.m_hWndOwnedBy = nullptr;
  // A window made with a child window as its owner is owned by that child's
  // top-level window, as the platform does: a download started from a web
  // window outlives that window and goes with the program's main window.
  HWND hOwnedBy = impl.m_dwStyle & WS_CHILD ? nullptr : impl.m_hWndOwner;
  CWndImpl* ownerImpl = hOwnedBy ? CWndImpl::FromHandle(hOwnedBy) : nullptr;
  // Walks up through child windows to the first non-child window or parentless child. If the owner
  // is a child of frame F, F's owned list receives the new handle and destroys it before F goes.
  while (ownerImpl && (ownerImpl->m_dwStyle & WS_CHILD) && ownerImpl->m_hWndParent) {
    hOwnedBy = ownerImpl->m_hWndParent;
    ownerImpl = CWndImpl::FromHandle(hOwnedBy);
  }
  if (ownerImpl) {
    ownerImpl->m_owned.push_back(m_hWnd);
    impl.m_hWndOwnedBy = hOwnedBy;
  }
  if (CWndImpl* parentImpl = impl.m_hWndParent ? CWndImpl::FromHandle(impl.m_hWndParent) : nullptr) {
    // Children keep creation order, which GetDlgItem, GetWindow and DestroyWindow rely on.
    parentImpl->m_children.push_back(m_hWnd);
  }
  HWND hWnd = m_hWnd;
  bool childWithoutParent = (impl.m_dwStyle & WS_CHILD) && !impl.m_hWndParent;
  if (AfxHaveWidgets() && cs.hwndParent != HWND_MESSAGE && !childWithoutParent)
    AfxCreateWindowWidgets(this, cs);
  // Only non-child windows take hMenu as a menu; for children it carried the ID.
  if (!(impl.m_dwStyle & WS_CHILD) && IsMenu(cs.hMenu)) ::SetMenu(hWnd, cs.hMenu);
  // A create handler returning -1 fails creation. DestroyWindow still sends WM_DESTROY and
  // WM_NCDESTROY.
  if (::SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  // A create handler may have destroyed the window itself.
  if (!IsWindow(hWnd)) return FALSE;
  if (impl.m_dwStyle & WS_VISIBLE) {
    // The style bit is cleared so the window is shown through ShowWindow, maximized when
    // WS_MAXIMIZE is set.
    impl.m_dwStyle &= ~WS_VISIBLE;
    ShowWindow((impl.m_dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  // Create always makes a child and passes pContext on as the creation parameter.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() {
  CWndImpl* impl = m_pImpl;
  // A second call while teardown runs, such as from a WM_DESTROY handler, does nothing.
  if (!m_hWnd || impl->m_bDestroying) return FALSE;
  CHandlerScope scope(impl);
  impl->m_bDestroying = true;
  HWND hWnd = m_hWnd;
  DestroyOwnedWindows(hWnd);
  ::SendMessage(hWnd, WM_DESTROY, 0, 0);
  // Iterates over a copy because each child removes itself from this list as it is destroyed.
  std::vector<HWND> children = impl->m_children;
  for (HWND child : children) {
    if (CWnd* pChild = FromHandle(child)) pChild->DestroyWindow();
  }
  impl->m_children.clear();
  if (CWndImpl* parentImpl = impl->m_hWndParent ? CWndImpl::FromHandle(impl->m_hWndParent) : nullptr) {
    std::erase(parentImpl->m_children, hWnd);
  }
  if (CWndImpl* ownerImpl = impl->m_hWndOwnedBy ? CWndImpl::FromHandle(impl->m_hWndOwnedBy) : nullptr) {
    std::erase(ownerImpl->m_owned, hWnd);
  }
  impl->m_hWndOwnedBy = nullptr;
  impl->m_owned.clear();
  // Widgets are released after WM_DESTROY, so destroy handlers can still use them.
  impl->ReleaseWidgets();
  ::SendMessage(hWnd, WM_NCDESTROY, 0, 0);
  if (m_hWnd) {
    // OnNcDestroy did not run (the object is being deleted, or an override
    // skipped the base class).
    AfxFreeWindowHandle(m_hWnd);
    m_hWnd = nullptr;
    if (!impl->m_bPendingDelete) PostNcDestroy();
  }
  // Clearing the flag lets the same object create and destroy another window later.
  impl->m_bDestroying = false;
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
  // A parent without a draw handler still hands an owner-drawn control's
  // request back to the control, so its DrawItem runs.
  if (message == WM_DRAWITEM && lParam) {
    auto* lpDIS = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    CWnd* pCtrl = FromHandle(lpDIS->hwndItem);
    if (pCtrl && pCtrl != this && AfxReflectDrawItem(pCtrl, lpDIS)) return TRUE;
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CWndImpl& impl = *m_pImpl;
  // A class procedure on the impl gets the first chance; it ends processing only when it sets
  // handled.
  if (impl.m_pfnClassProc) {
    BOOL handled = FALSE;
    LRESULT r = impl.m_pfnClassProc(this, message, wParam, lParam, &handled);
    if (handled) return r;
  }
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SETTEXT:
      impl.m_strText = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      AfxShowWindowTitle(impl);
      return TRUE;
    case WM_GETTEXTLENGTH:
      return impl.m_strText.GetLength();
    // Copies at most wParam - 1 characters and a terminator. Text "Hello" with wParam 4 gives
    // "Hel" and returns 3.
    case WM_GETTEXT: {
      int nMax = static_cast<int>(wParam);
      auto* buf = reinterpret_cast<char*>(lParam);
      if (nMax <= 0 || !buf) return 0;
      int n = std::min(nMax - 1, impl.m_strText.GetLength());
      std::memcpy(buf, impl.m_strText.c_str(), n);
      buf[n] = '\0';
      return n;
    }
    case WM_PAINT:
      // Erases only inside a paint cycle whose paint structure asks for erasing.
      if (impl.m_pPaint && impl.m_pPaint->fErase) AfxEraseBackground(m_hWnd);
      return 0;
    case WM_ERASEBKGND:
      // Outside a paint cycle nothing is erased and 0 reports that.
      if (!impl.m_pPaint) return 0;
      AfxEraseBackground(m_hWnd);
      return TRUE;
    case WM_SETCURSOR: {
      // The parent decides first, as the platform's default does.
      HWND parent = (impl.m_dwStyle & WS_CHILD) ? impl.m_hWndParent : nullptr;
      if (parent && ::SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The class cursor applies only over the client area; FALSE lets the caller keep looking.
      if (LOWORD(lParam) == HTCLIENT) AfxSetClassCursor(impl);
      return FALSE;
    }
    case WM_MOUSEWHEEL: {
      HWND parent = (impl.m_dwStyle & WS_CHILD) ? impl.m_hWndParent : nullptr;
      // Unhandled wheel messages bubble up the parent chain; top-level windows return 0.
      return parent ? ::SendMessage(parent, WM_MOUSEWHEEL, wParam, lParam) : 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before matching.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          ::SendMessage(m_hWnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    case WM_SETFONT:
      impl.m_hFont = reinterpret_cast<HFONT>(wParam);
      // A nonzero LOWORD of lParam asks for a redraw with the new font.
      AfxApplyWindowFont(impl, LOWORD(lParam) != 0);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(impl.m_hFont);
    case WM_GETDLGCODE:
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_QUERYNEWPALETTE:
      return FALSE;
    default:
      // Records that key or mouse input reached the default processing.
      if (message >= WM_KEYFIRST && message <= WM_KEYLAST) impl.m_bInputDefault = true;
      if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) impl.m_bInputDefault = true;
      if (message == WM_CONTEXTMENU) {
        HWND parent = (impl.m_dwStyle & WS_CHILD) ? impl.m_hWndParent : nullptr;
        // Context-menu requests also go up to the parent when a child does not handle them.
        if (parent) ::SendMessage(parent, WM_CONTEXTMENU, wParam, lParam);
      }
      return 0;
  }
}

LRESULT CWnd::Default() {
  // Replays the message recorded by HandleWindowMessage, with its original wParam and lParam.
  const MSG& m = m_pImpl->m_currentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() { return AfxGetCurrentMessage(); }

namespace {

// Finds the map entry for a window message, registered messages included.
const AFX_MSGMAP_ENTRY* FindWindowMessageEntry(const AFX_MSGMAP* pMap, UINT message) {
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    // Ordinary messages are matched on message ID alone.
    if (message < 0xC000) {
      if (const AFX_MSGMAP_ENTRY* e = CCmdTarget::FindMessageEntry(pMap->lpEntries, message, 0, 0)) return e;
      continue;
    }
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      // Registered-message entries carry 0xC000 as the message; their nSig holds the address of a
      // UINT containing the registered message number.
      if (e->nMessage == 0xC000 && *reinterpret_cast<const UINT*>(e->nSig) == message) return e;
    }
  }
  return nullptr;
}

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (!pNMHDR || !OnNotify(wParam, lParam, &lResult)) return FALSE;
    if (pResult) *pResult = lResult;
    return TRUE;
  }
  // All WM_CTLCOLOR... variants share the single WM_CTLCOLOR map entry.
  UINT lookup = (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ? WM_CTLCOLOR : message;
  const AFX_MSGMAP_ENTRY* e = FindWindowMessageEntry(GetMessageMap(), lookup);
  if (!e) return FALSE;
  UINT_PTR nSig = e->nMessage == 0xC000 ? static_cast<UINT_PTR>(AfxSig_lwl) : e->nSig;
  // A handler of unknown shape is traced and left unhandled, so DefWindowProc runs instead.
  if (!AfxDispatchWindowMessage(this, nSig, e->pfn, message, wParam, lParam, &lResult)) {
    AfxTrace("Handler of message 0x%04X has an unknown shape\n", message);
    return FALSE;
  }
  if (pResult) *pResult = lResult;
  return TRUE;
}

namespace {

// A command from a menu or accelerator runs only while it is enabled.
class CTestCmdUI : public CCmdUI {
 public:
  // Starts enabled, so commands without an update handler run.
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCTSTR) override {}
};

}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  // A null lParam means a menu or accelerator command; ID 0 is not a command.
  if (!hWndCtrl) {
    if (nID == 0) return FALSE;
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
    if (!state.m_bEnabled) {
      AfxTrace("Disabled command %u ignored\n", nID);
      // A disabled command counts as handled, so it does not fall through to default processing,
      // but it never runs.
      return TRUE;
    }
    nCode = CN_COMMAND;
  } else {
    CWnd* pCtrl = FromHandle(hWndCtrl);
    // The control gets the first chance through reflection before the parent's command map.
    if (pCtrl && pCtrl != this && pCtrl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* pResult) {
  if (message != WM_COMMAND) return FALSE;
  UINT nCode = HIWORD(wParam);
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    const AFX_MSGMAP_ENTRY* e =
        CCmdTarget::FindMessageEntry(map->lpEntries, WM_REFLECT_BASE + WM_COMMAND, nCode, 0);
    if (!e) continue;
    if (pResult) *pResult = 0;
    // An AfxSig_bv handler decides whether it consumed the notification; void handlers always
    // consume it.
    if (e->nSig == AfxSig_bv) return (this->*AfxFromPmsg<BOOL (CWnd::*)()>(e->pfn))();
    (this->*AfxFromPmsg<void (CWnd::*)()>(e->pfn))();
    return TRUE;
  }
  return FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  // The ID of a known control object is preferred over idFrom in the header.
  UINT nID = static_cast<UINT>(pNMHDR->idFrom);
  if (CWnd* pCtrl = FromHandle(pNMHDR->hwndFrom)) nID = static_cast<UINT>(pCtrl->GetDlgCtrlID());
  AFX_NOTIFY notify{pResult, pNMHDR};
  // The notification code goes in the low word and WM_NOTIFY in the high word.
  return OnCmdMsg(nID, MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd && ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd ? ::SendMessage(m_hWnd, message, wParam, lParam) : 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return m_hWnd ? ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return m_hWnd && ::KillTimer(m_hWnd, nIDEvent); }

HWND CWnd::GetSafeHwnd() const {
  // The framework allows this on a null window pointer.
  const void* volatile self = this;
  return self ? m_hWnd : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  return impl ? impl->m_pWnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

void CWnd::SetWindowText(LPCTSTR lpszString) {
  if (m_hWnd)
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
  else
    m_pImpl->m_strText = lpszString ? lpszString : "";
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
  if (!m_hWnd) return 0;
  return static_cast<int>(
      ::SendMessage(m_hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpszStringBuf)));
}

void CWnd::GetWindowText(CString& rString) const {
  int n = GetWindowTextLength();
  char* buf = rString.GetBufferSetLength(n);
  // A buffer of length n plus n + 1 for the terminator copies the whole text; "Hello" gives a
  // 5-character buffer and a count of 6.
  GetWindowText(buf, n + 1);
  rString.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const {
  return m_hWnd ? static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

DWORD CWnd::GetStyle() const { return m_pImpl->m_dwStyle; }

DWORD CWnd::GetExStyle() const { return m_pImpl->m_dwExStyle; }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
  DWORD old = m_pImpl->m_dwStyle;
  // Only the stored bits change, and the flags are ignored. Style 0x3, removing 0x1 and adding
  // 0x4, becomes 0x6 and returns TRUE.
  m_pImpl->m_dwStyle = (old & ~dwRemove) | dwAdd;
  return old != m_pImpl->m_dwStyle;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT) {
  DWORD old = m_pImpl->m_dwExStyle;
  m_pImpl->m_dwExStyle = (old & ~dwRemove) | dwAdd;
  return old != m_pImpl->m_dwExStyle;
}

int CWnd::GetDlgCtrlID() const { return static_cast<int>(m_pImpl->m_nID); }

int CWnd::SetDlgCtrlID(int nID) {
  int old = static_cast<int>(m_pImpl->m_nID);
  m_pImpl->m_nID = static_cast<UINT>(nID);
  return old;
}

CWnd* CWnd::GetParent() const {
  return FromHandle((m_pImpl->m_dwStyle & WS_CHILD) ? m_pImpl->m_hWndParent : m_pImpl->m_hWndOwner);
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
  CWnd* old = GetParent();
  HWND hNew = pWndNewParent ? pWndNewParent->m_hWnd : nullptr;
  // Children move between child lists; for other windows only the owner handle is replaced.
  if (m_pImpl->m_dwStyle & WS_CHILD) {
    if (CWndImpl* oldImpl = CWndImpl::FromHandle(m_pImpl->m_hWndParent))
      std::erase(oldImpl->m_children, m_hWnd);
    m_pImpl->m_hWndParent = hNew;
    if (pWndNewParent && m_hWnd) pWndNewParent->m_pImpl->m_children.push_back(m_hWnd);
  } else {
    m_pImpl->m_hWndOwner = hNew;
  }
  return old;
}

CWnd* CWnd::GetOwner() const {
  // Without an explicit owner the parent, or owner, from GetParent is returned.
  if (m_pImpl->m_hWndOwner) return FromHandle(m_pImpl->m_hWndOwner);
  return GetParent();
}

void CWnd::SetOwner(CWnd* pOwnerWnd) { m_pImpl->m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }

CWnd* CWnd::GetDlgItem(int nID) const {
  // Searches direct children only and returns the first match in creation order.
  for (HWND child : m_pImpl->m_children) {
    CWnd* pChild = FromHandle(child);
    if (pChild && pChild->GetDlgCtrlID() == nID) return pChild;
  }
  return nullptr;
}

CWnd* CWnd::GetTopWindow() const {
  for (HWND child : m_pImpl->m_children) {
    if (CWnd* pChild = FromHandle(child)) return pChild;
  }
  return nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
  switch (nCmd) {
    case GW_CHILD:
      return GetTopWindow();
    case GW_OWNER:
      return FromHandle(m_pImpl->m_hWndOwner);
    default:
      break;
  }
  // Sibling queries use the parent's child list, so windows without a parent get null.
  CWndImpl* parent = CWndImpl::FromHandle(m_pImpl->m_hWndParent);
  if (!parent || parent->m_children.empty()) return nullptr;
  const std::vector<HWND>& sib = parent->m_children;
  auto it = std::find(sib.begin(), sib.end(), m_hWnd);
  switch (nCmd) {
    case GW_HWNDFIRST:
      return FromHandle(sib.front());
    case GW_HWNDLAST:
      return FromHandle(sib.back());
    case GW_HWNDNEXT:
      return (it == sib.end() || it + 1 == sib.end()) ? nullptr : FromHandle(*(it + 1));
    case GW_HWNDPREV:
      return (it == sib.end() || it == sib.begin()) ? nullptr : FromHandle(*(it - 1));
    default:
      return nullptr;
  }
}

CWnd* CWnd::GetNextWindow(UINT nFlag) const { return GetWindow(nFlag); }

BOOL CWnd::IsChild(const CWnd* pWnd) const {
  // The walk starts at pWnd's parent and stops at the first non-child ancestor; pWnd is never a
  // child of itself.
  for (CWnd* p = pWnd ? pWnd->GetParent() : nullptr; p; p = p->GetParent()) {
    if (p == this) return TRUE;
    if (!(p->GetStyle() & WS_CHILD)) break;
  }
  return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  // Iterates over a copy because handlers may create or destroy children.
  std::vector<HWND> children = m_pImpl->m_children;
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    ::SendMessage(child, message, wParam, lParam);
    if (bDeep) {
      if (CWnd* pChild = FromHandle(child))
        pChild->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
    }
  }
}

// Every base handler here replays the current message through Default, with the original wParam
// and lParam rather than its own arguments.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }

void CWnd::OnDestroy() { Default(); }

void CWnd::OnNcDestroy() {
  Default();
  // PostNcDestroy comes last, so nothing touches the object after it.
  AfxOnWindowGone(this);
  if (m_hWnd) {
    AfxFreeWindowHandle(m_hWnd);
    m_hWnd = nullptr;
  }
  PostNcDestroy();
}

void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnWinIniChange(LPCTSTR) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnNcPaint() { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

// Measure and draw requests of owned controls go back to the control
// (the framework's reflection), so a control class can draw its own items.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (CWnd* pCtrl = FromHandle(lpDrawItemStruct->hwndItem)) {
    if (pCtrl != this && AfxReflectDrawItem(pCtrl, lpDrawItemStruct)) return;
  }
  Default();
}

// Measure requests are not reflected to the control and go straight to default processing.
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CWnd::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  using ThisClass = CWnd;
  // The base map lists only WM_NCDESTROY, so OnNcDestroy runs for every window; other messages
  // reach DefWindowProc.
  static const AFX_MSGMAP_ENTRY entries[] = {ON_WM_NCDESTROY(){0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
