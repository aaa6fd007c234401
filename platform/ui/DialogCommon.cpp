// Registration of the common control classes; the modal loop of dialogs
// and property sheets.

#include "platform/ui/DialogPrivate.h"

#include "platform/core/MessageQueue.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

void AfxRegisterScrollBarClass();
void AfxRegisterListViewClass();
void AfxRegisterProgressClass();
void AfxRegisterSpinClass();
void AfxRegisterRichEditClass();
void AfxRegisterToolTipClass();

void AfxRegisterCommonControlClasses() {
  AfxRegisterScrollBarClass();
  AfxRegisterListViewClass();
  AfxRegisterProgressClass();
  AfxRegisterSpinClass();
  AfxRegisterRichEditClass();
  AfxRegisterToolTipClass();
}

void AfxRunModalWindow(CWnd* pWnd, HWND hOwner, BOOL& bEnded, int& nResult) {
  if (!bEnded && pWnd->m_hWnd) {
    BOOL bOwnerEnabled = hOwner && ::IsWindowEnabled(hOwner);
    if (bOwnerEnabled) ::EnableWindow(hOwner, FALSE);
    if (QWidget* w = AfxWidgetFromHandle(pWnd->m_hWnd)) {
      w->setWindowModality(Qt::ApplicationModal);
      // Made over an owner that was disabled already (a dialog over a modal
      // dialog's owner): Qt would have disabled it with its parent.
      if (pWnd->IsWindowEnabled()) w->setEnabled(true);
    }
    pWnd->ShowWindow(SW_SHOWNORMAL);
    pWnd->SetActiveWindow();
    BOOL bQuit = !AfxRunNestedLoop([&] { return !bEnded && pWnd->m_hWnd != nullptr; });
    if (bQuit && !bEnded) nResult = IDCANCEL;
    if (bOwnerEnabled && ::IsWindow(hOwner)) ::EnableWindow(hOwner, TRUE);
  }
  if (pWnd->m_hWnd) {
    pWnd->ShowWindow(SW_HIDE);
    pWnd->DestroyWindow();
  }
  if (hOwner && ::IsWindow(hOwner)) ::SetActiveWindow(hOwner);
}
