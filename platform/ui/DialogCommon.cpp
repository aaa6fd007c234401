// Registration of the common control classes; the modal loop of dialogs
// and property sheets.

#include "platform/ui/DialogPrivate.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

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
  AfxModalFocus ownerFocus;
  if (!bEnded && pWnd->m_hWnd) {
    QWidget* w = AfxWidgetFromHandle(pWnd->m_hWnd);
    // The control the dialog's initialisation focused. Disabling the owner
    // disables the dialog with it in Qt for a moment, which drops that
    // focus; it is given back once the dialog is enabled and shown, so the
    // window's activation does not pick the first control instead.
    QPointer<QWidget> focus = w ? w->focusWidget() : nullptr;
    // The owner's control that had the keyboard gets it back when the
    // dialog ends, as the platform does when it activates the owner again:
    // disabling the owner takes it away.
    ownerFocus = AfxNoteFocusBeforeModal(hOwner);
    BOOL bOwnerEnabled = hOwner && ::IsWindowEnabled(hOwner);
    if (bOwnerEnabled) ::EnableWindow(hOwner, FALSE);
    if (w) {
      w->setWindowModality(Qt::ApplicationModal);
      // Made over an owner that was disabled already (a dialog over a modal
      // dialog's owner): Qt would have disabled it with its parent.
      if (pWnd->IsWindowEnabled()) w->setEnabled(true);
    }
    pWnd->ShowWindow(SW_SHOWNORMAL);
    pWnd->SetActiveWindow();
    if (focus && w && focus->window() == w && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
    BOOL bQuit = FALSE;
    {
      CModalScope modal;
      bQuit = !AfxRunNestedLoop([&] { return !bEnded && pWnd->m_hWnd != nullptr; });
    }
    if (bQuit && !bEnded) nResult = IDCANCEL;
    if (bOwnerEnabled && ::IsWindow(hOwner)) {
      // The keyboard goes back below, where the dialog's end leaves it (a
      // window it opened may take it), not to where it was before.
      if (CWndImpl* pOwnerImpl = CWndImpl::FromHandle(hOwner)) pOwnerImpl->m_focusWhileDisabled = nullptr;
      ::EnableWindow(hOwner, TRUE);
    }
  }
  if (pWnd->m_hWnd) {
    pWnd->ShowWindow(SW_HIDE);
    pWnd->DestroyWindow();
  }
  AfxReturnFocusAfterModal(hOwner, ownerFocus);
}
