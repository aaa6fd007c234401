/*
 * Wraps the tree/list control window. Create makes one under a parent and AttachDlgItem adopts a
 * dialog's, both by subclassing it into this object; size and colour messages go straight to the
 * control's own procedure.
 */
#include "controls/NodeCtrl.h"

#include "platform/ui/WinApp.h"

IMPLEMENT_DYNAMIC(CNodeCtrl, CWnd)

CNodeCtrl::CNodeCtrl() {
  // Dialog templates name the class; it must be known before they load.
  PctRegisterClass();
}

CNodeCtrl::~CNodeCtrl() = default;

BOOL CNodeCtrl::Create(HWND hParent, int x, int y, int cx, int cy, DWORD dwStyle, UINT nID, int nFlag) {
  HWND hWnd = ::CreateTreeWindow(AfxGetInstanceHandle(), hParent, x, y, cx, cy, dwStyle, nID, nFlag);
  if (!hWnd) return FALSE;
  if (!SubclassWindow(hWnd)) {
    ::DestroyWindow(hWnd);
    return FALSE;
  }
  return TRUE;
}

BOOL CNodeCtrl::AttachDlgItem(CWnd* pDialog, int nID) {
  CWnd* pItem = pDialog ? pDialog->GetDlgItem(nID) : nullptr;
  if (!pItem || !SubclassWindow(pItem->m_hWnd)) return FALSE;
  InitControl();
  return TRUE;
}

void CNodeCtrl::OnSize(UINT, int, int) { Default(); }

void CNodeCtrl::OnSysColorChange() { Default(); }

BEGIN_MESSAGE_MAP(CNodeCtrl, CWnd)
ON_WM_SIZE()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()
