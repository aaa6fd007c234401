#pragma once
// Inside the UI layer only: the private side of CWnd and shared helpers.

#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/String.h"
#include "platform/ui/Wnd.h"

// The window's entry in the handle table and the state the platform keeps
// for it.
class CWndImpl : public CMessageTarget {
 public:
  explicit CWndImpl(CWnd* pWnd) : m_pWnd(pWnd) {}
  LRESULT HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  static CWndImpl* FromHandle(HWND hWnd) { return dynamic_cast<CWndImpl*>(AfxGetMessageTarget(hWnd)); }

  CWnd* m_pWnd;
  CString m_strText;
  CString m_strClass;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  UINT m_nID = 0;
  HWND m_hWndParent = nullptr;  // parent of a child window
  HWND m_hWndOwner = nullptr;   // owner of a top-level window
  std::vector<HWND> m_children;  // creation order
  RECT m_rect{0, 0, 0, 0};       // in the parent's client coordinates
  bool m_bMessageOnly = true;
  bool m_bDestroying = false;
  bool m_bPendingDelete = false;
  MSG m_currentMsg{};
};

// Counts wait-cursor requests: +1 begins, -1 ends, 0 shows it again.
void AfxWaitCursor(int nCode);
