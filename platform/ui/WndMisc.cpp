// Subclassing, dialog items and control-bar layout.
#include <cstdio>
#include <cstdlib>

#include "platform/ui/WndClasses.h"

// Hands a handle already bound to another object over to this one. It fails if the handle has no
// state, this object already has a handle, or this object is already its owner.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  CWndImpl* impl = CWndImpl::FromHandle(hWnd);
  if (!impl || m_hWnd) return FALSE;
  CWnd* old = impl->m_pWnd;
  if (old == this) return FALSE;
  // The handle's state moves to this object; the old object keeps this
  // object's unused state and no handle.
  std::swap(m_pOwnImpl, old->m_pOwnImpl);
  std::swap(m_pImpl, old->m_pImpl);
  // The swap moved the state objects but not their back-pointers, so each must be pointed at the
  // object that now holds it.
  m_pImpl->m_pWnd = this;
  old->m_pImpl->m_pWnd = old;
  m_hWnd = hWnd;
  old->m_hWnd = nullptr;
  // The previous holder is remembered so UnsubclassWindow can give the handle back.
  m_pImpl->m_pPrevOwner = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  CWnd* item = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
  return item && SubclassWindow(item->m_hWnd);
}

// Reverses SubclassWindow. It returns null, changing nothing, when there is no handle, no recorded
// previous holder, or that holder has since taken another handle.
HWND CWnd::UnsubclassWindow() {
  CWnd* prev = m_pImpl->m_pPrevOwner;
  HWND h = m_hWnd;
  if (!h || !prev || prev->m_hWnd) return nullptr;
  std::swap(m_pOwnImpl, prev->m_pOwnImpl);
  std::swap(m_pImpl, prev->m_pImpl);
  prev->m_pImpl->m_pWnd = prev;
  m_pImpl->m_pWnd = this;
  prev->m_hWnd = h;
  m_hWnd = nullptr;
  // Clearing the link stops a second call from handing the handle back again.
  prev->m_pImpl->m_pPrevOwner = nullptr;
  return h;
}

CWnd* CWnd::GetTopLevelParent() const {
  const CWnd* w = this;
  while (w && (w->GetStyle() & WS_CHILD) && w->GetParent()) w = w->GetParent();
  return const_cast<CWnd*>(w);
}

CWnd* CWnd::GetTopLevelOwner() const {
  const CWnd* w = GetTopLevelParent();
  while (w && w->GetOwner() && w->GetOwner() != w) w = w->GetOwner()->GetTopLevelParent();
  return const_cast<CWnd*>(w);
}

// Breadth first for one level, then depth first; a child with the same id
// as its parent wins over the parent (a splitter's first pane).
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  for (HWND child : m_pImpl->m_children) {
    CWnd* w = FromHandle(child);
    if (!w || w->GetDlgCtrlID() != nID) continue;
    if (CWnd* inner = w->GetDescendantWindow(nID, bOnlyPerm)) return inner;
    return w;
  }
  // No direct child matched, so each child's whole subtree is searched in turn, and the first hit
  // wins.
  for (HWND child : m_pImpl->m_children) {
    CWnd* w = FromHandle(child);
    if (!w) continue;
    if (CWnd* found = w->GetDescendantWindow(nID, bOnlyPerm)) return found;
  }
  return nullptr;
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const {
  CWnd* w = GetDlgItem(nID);
  *phWnd = w ? w->m_hWnd : nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
  if (CWnd* w = GetDlgItem(nID)) w->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so a missing item yields 0 and an empty string.
  rString.Empty();
  if (CWnd* w = GetDlgItem(nID)) w->GetWindowText(rString);
  return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
  CWnd* w = GetDlgItem(nID);
  if (!w) {
    // The terminator is written only when there is a buffer with room.
    if (lpStr && nMaxCount > 0) *lpStr = '\0';
    return 0;
  }
  return w->GetWindowText(lpStr, nMaxCount);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
  char buf[32];
  // Signed output reinterprets the bits; for example, 4294967295 prints as "-1".
  if (bSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(nValue));
  else std::snprintf(buf, sizeof buf, "%u", nValue);
  SetDlgItemText(nID, buf);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  CString text;
  GetDlgItemText(nID, text);
  text.Trim();
  char* end = nullptr;
  long long v = bSigned ? std::strtoll(text, &end, 10) : static_cast<long long>(std::strtoull(text, &end, 10));
  // The whole trimmed text must be consumed. Unsigned reads reject a leading '-', since strtoull
  // would turn "-1" into a huge value.
  bool ok = !text.IsEmpty() && end && *end == '\0' && (bSigned || text[0] != '-');
  if (lpTrans) *lpTrans = ok;
  return ok ? static_cast<UINT>(v) : 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = GetDlgItem(nID);
  return w ? w->SendMessage(message, wParam, lParam) : 0;
}

// Button messages (BM_SETCHECK, BM_GETCHECK).
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, 0x00F1, nCheck, 0); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
  CWnd* w = GetDlgItem(nIDButton);
  // A missing button reads as 0.
  return w ? static_cast<UINT>(w->SendMessage(0x00F0, 0, 0)) : 0;
}

// Each child with an id in [nIDFirst, nIDLast] gets WM_SIZEPARENT with a pointer to one shared
// layout. Whatever rect one child leaves there is what the next child, and finally the left-over
// window, sees.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
  AFX_SIZEPARENTPARAMS layout{};
  if (lpRectClient) layout.rect = *lpRectClient;
  else GetClientRect(&layout.rect);
  layout.bStretch = bStretch;
  layout.sizeTotal = SIZE{0, 0};
  // The list is copied because message handlers may add or remove children while the loop runs.
  std::vector<HWND> children = m_pImpl->m_children;
  CWnd* leftOver = nullptr;
  for (HWND child : children) {
    CWnd* w = FromHandle(child);
    if (!w) continue;
    UINT id = static_cast<UINT>(w->GetDlgCtrlID());
    // The left-over window is matched first, so it never receives WM_SIZEPARENT, even when its id
    // lies inside the range.
    if (id == nIDLeftOver) leftOver = w;
    else if (id >= nIDFirst && id <= nIDLast) w->SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
  }
  // A query only reports the remaining rect and moves nothing.
  if (nFlag == AFX_REPOS_QUERY) {
    if (lpRectParam) *lpRectParam = layout.rect;
    return;
  }
  // In this mode lpRectParam holds border widths. For example, a rect of (0,0,100,80) with
  // (5,10,5,10) becomes (5,10,95,70).
  if (lpRectParam && nFlag == AFX_REPOS_EXTRA) {
    layout.rect.left += lpRectParam->left;
    layout.rect.top += lpRectParam->top;
    layout.rect.right -= lpRectParam->right;
    layout.rect.bottom -= lpRectParam->bottom;
  }
  if (leftOver) {
    const RECT& r = layout.rect;
    // The width and height are clamped at 0 when the bars took more than the whole area.
    leftOver->MoveWindow(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
  }
}
