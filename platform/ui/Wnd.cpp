#include "platform/ui/Wnd.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

#include "platform/ui/UiPrivate.h"

namespace {

// The platform's message loop offers each queued message to the windows from
// its target up to the top-level window (PreTranslateMessage).
BOOL WalkPreTranslateTree(MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h;) {
    CWndImpl* impl = CWndImpl::FromHandle(h);
    if (!impl) break;
    if (impl->m_pWnd->PreTranslateMessage(pMsg)) return TRUE;
    h = impl->m_hWndParent;
  }
  return FALSE;
}

void InstallPreTranslateHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  AfxSetPreTranslateHook(WalkPreTranslateTree);
}

}  // namespace

LRESULT CWndImpl::HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bPendingDelete) return 0;
  MSG saved = m_currentMsg;
  m_currentMsg = MSG{hWnd, message, wParam, lParam, 0, POINT{0, 0}};
  LRESULT result = m_pWnd->WindowProc(message, wParam, lParam);
  m_currentMsg = saved;
  return result;
}

void AfxWaitCursor(int nCode) {
  static int count = 0;
  bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (nCode > 0) {
    if (count++ == 0 && gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (nCode < 0) {
    if (count > 0 && --count == 0 && gui) QGuiApplication::restoreOverrideCursor();
  } else if (count > 0 && gui && !QGuiApplication::overrideCursor()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
}

CWnd::CWnd() : m_pImpl(std::make_unique<CWndImpl>(this)) {}

CWnd::~CWnd() {
  if (m_hWnd && !m_pImpl->m_bDestroying) DestroyWindow();
  if (m_hWnd) {
    AfxFreeWindowHandle(m_hWnd);
    m_hWnd = nullptr;
  }
}

void CWnd::operator delete(CWnd* p, std::destroying_delete_t) {
  void* block = dynamic_cast<void*>(p);
  CWndImpl* impl = p->m_pImpl.get();
  if (AfxIsHandling(impl)) {
    // Still on the stack: stop taking messages now, go away afterwards.
    impl->m_bPendingDelete = true;
    AfxDeferWhileHandling(impl, [p, block] {
      p->m_pImpl->m_bPendingDelete = false;
      p->~CWnd();
      ::operator delete(block);
    });
    return;
  }
  p->~CWnd();
  ::operator delete(block);
}

void* CWnd::operator new(std::size_t n) { return ::operator new(n); }

void CWnd::operator delete(void* p) { ::operator delete(p); }

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  ASSERT(!m_hWnd);
  CHandlerScope scope(m_pImpl.get());
  CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                  lpszWindowName, lpszClassName, dwExStyle};
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  InstallPreTranslateHook();
  CWndImpl& impl = *m_pImpl;
  impl.m_strText = cs.lpszName ? cs.lpszName : "";
  impl.m_strClass = cs.lpszClass ? cs.lpszClass : "";
  impl.m_dwStyle = static_cast<DWORD>(cs.style);
  impl.m_dwExStyle = cs.dwExStyle;
  impl.m_rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  HWND parent = cs.hwndParent == HWND_MESSAGE ? nullptr : cs.hwndParent;
  if (parent && !IsWindow(parent)) {
    PostNcDestroy();
    return FALSE;
  }
  if (impl.m_dwStyle & WS_CHILD) {
    impl.m_nID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu));
    impl.m_hWndParent = parent;
  } else {
    impl.m_hWndOwner = parent;
  }
  m_hWnd = AfxAllocWindowHandle(&impl);
  if (CWndImpl* parentImpl = impl.m_hWndParent ? CWndImpl::FromHandle(impl.m_hWndParent) : nullptr) {
    parentImpl->m_children.push_back(m_hWnd);
  }
  HWND hWnd = m_hWnd;
  if (::SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  return IsWindow(hWnd);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() {
  CWndImpl* impl = m_pImpl.get();
  if (!m_hWnd || impl->m_bDestroying) return FALSE;
  CHandlerScope scope(impl);
  impl->m_bDestroying = true;
  HWND hWnd = m_hWnd;
  ::SendMessage(hWnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children = impl->m_children;
  for (HWND child : children) {
    if (CWnd* pChild = FromHandle(child)) pChild->DestroyWindow();
  }
  impl->m_children.clear();
  if (CWndImpl* parentImpl = impl->m_hWndParent ? CWndImpl::FromHandle(impl->m_hWndParent) : nullptr) {
    std::erase(parentImpl->m_children, hWnd);
  }
  ::SendMessage(hWnd, WM_NCDESTROY, 0, 0);
  if (m_hWnd) {
    // OnNcDestroy did not run (the object is being deleted, or an override
    // skipped the base class).
    AfxFreeWindowHandle(m_hWnd);
    m_hWnd = nullptr;
    if (!impl->m_bPendingDelete) PostNcDestroy();
  }
  impl->m_bDestroying = false;
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CWndImpl& impl = *m_pImpl;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SETTEXT:
      impl.m_strText = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      return TRUE;
    case WM_GETTEXTLENGTH:
      return impl.m_strText.GetLength();
    case WM_GETTEXT: {
      int nMax = static_cast<int>(wParam);
      auto* buf = reinterpret_cast<char*>(lParam);
      if (nMax <= 0 || !buf) return 0;
      int n = std::min(nMax - 1, impl.m_strText.GetLength());
      std::memcpy(buf, impl.m_strText.c_str(), n);
      buf[n] = '\0';
      return n;
    }
    default:
      return 0;
  }
}

LRESULT CWnd::Default() {
  const MSG& m = m_pImpl->m_currentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() { return AfxGetCurrentMessage(); }

namespace {

// Finds the map entry for a window message, registered messages included.
const AFX_MSGMAP_ENTRY* FindWindowMessageEntry(const AFX_MSGMAP* pMap, UINT message) {
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    if (message < 0xC000) {
      if (const AFX_MSGMAP_ENTRY* e = CCmdTarget::FindMessageEntry(pMap->lpEntries, message, 0, 0)) return e;
      continue;
    }
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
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
  const AFX_MSGMAP_ENTRY* e = FindWindowMessageEntry(GetMessageMap(), message);
  if (!e) return FALSE;
  UINT_PTR nSig = e->nMessage == 0xC000 ? static_cast<UINT_PTR>(AfxSig_lwl) : e->nSig;
  AFX_PMSG pfn = e->pfn;
  switch (nSig) {
    case AfxSig_lwl:
      lResult = (this->*AfxFromPmsg<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_is:
      lResult = (this->*AfxFromPmsg<int (CWnd::*)(LPCREATESTRUCT)>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_vv:
      (this->*AfxFromPmsg<void (CWnd::*)()>(pfn))();
      break;
    case AfxSig_vp:
      (this->*AfxFromPmsg<void (CWnd::*)(UINT_PTR)>(pfn))(static_cast<UINT_PTR>(wParam));
      break;
    default:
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
  if (!hWndCtrl) {
    if (nID == 0) return FALSE;
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
    if (!state.m_bEnabled) {
      AfxTrace("Disabled command %u ignored\n", nID);
      return TRUE;
    }
    nCode = CN_COMMAND;
  } else if (nID == 0) {
    return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  UINT nID = static_cast<UINT>(pNMHDR->idFrom);
  if (CWnd* pCtrl = FromHandle(pNMHDR->hwndFrom)) nID = static_cast<UINT>(pCtrl->GetDlgCtrlID());
  AFX_NOTIFY notify{pResult, pNMHDR};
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
  if (m_hWnd) ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
  else m_pImpl->m_strText = lpszString ? lpszString : "";
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
  if (!m_hWnd) return 0;
  return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpszStringBuf)));
}

void CWnd::GetWindowText(CString& rString) const {
  int n = GetWindowTextLength();
  char* buf = rString.GetBufferSetLength(n);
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
  if (m_pImpl->m_dwStyle & WS_CHILD) {
    if (CWndImpl* oldImpl = CWndImpl::FromHandle(m_pImpl->m_hWndParent)) std::erase(oldImpl->m_children, m_hWnd);
    m_pImpl->m_hWndParent = hNew;
    if (pWndNewParent && m_hWnd) pWndNewParent->m_pImpl->m_children.push_back(m_hWnd);
  } else {
    m_pImpl->m_hWndOwner = hNew;
  }
  return old;
}

CWnd* CWnd::GetOwner() const {
  if (m_pImpl->m_hWndOwner) return FromHandle(m_pImpl->m_hWndOwner);
  return GetParent();
}

void CWnd::SetOwner(CWnd* pOwnerWnd) { m_pImpl->m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr; }

CWnd* CWnd::GetDlgItem(int nID) const {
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
  for (CWnd* p = pWnd ? pWnd->GetParent() : nullptr; p; p = p->GetParent()) {
    if (p == this) return TRUE;
    if (!(p->GetStyle() & WS_CHILD)) break;
  }
  return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  std::vector<HWND> children = m_pImpl->m_children;
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    ::SendMessage(child, message, wParam, lParam);
    if (bDeep) {
      if (CWnd* pChild = FromHandle(child)) pChild->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
    }
  }
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  BOOL wasVisible = IsWindowVisible();
  if (nCmdShow == SW_HIDE) m_pImpl->m_dwStyle &= ~WS_VISIBLE;
  else m_pImpl->m_dwStyle |= WS_VISIBLE;
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return (m_pImpl->m_dwStyle & WS_VISIBLE) != 0; }

BOOL CWnd::EnableWindow(BOOL bEnable) {
  BOOL wasDisabled = !IsWindowEnabled();
  if (bEnable) m_pImpl->m_dwStyle &= ~WS_DISABLED;
  else m_pImpl->m_dwStyle |= WS_DISABLED;
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return (m_pImpl->m_dwStyle & WS_DISABLED) == 0; }

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }

void CWnd::OnDestroy() { Default(); }

void CWnd::OnNcDestroy() {
  Default();
  if (m_hWnd) {
    AfxFreeWindowHandle(m_hWnd);
    m_hWnd = nullptr;
  }
  PostNcDestroy();
}

void CWnd::OnClose() { Default(); }

void CWnd::OnTimer(UINT_PTR) { Default(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  using ThisClass = CWnd;
  static const AFX_MSGMAP_ENTRY entries[] = {
      ON_WM_NCDESTROY()
      {0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
