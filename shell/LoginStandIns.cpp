/*
 * A login window that closes itself right after it is created, and clears the application's
 * pointer to it when it is destroyed.
 */
#include "shell/LoginStandIns.h"

#include "shell/SuiteApp.h"

BEGIN_MESSAGE_MAP(CLoginDlg, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CLoginDlg::Create() {
  // The window is message-only (HWND_MESSAGE), so nothing is shown. The posted WM_CLOSE destroys
  // it on the next pass of the message loop, and PostNcDestroy then deletes the object, so it must
  // be allocated with new.
  if (!CreateEx(0, nullptr, "Login", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr)) return FALSE;
  PostMessage(WM_CLOSE);
  return TRUE;
}

void CLoginDlg::OnClose() { DestroyWindow(); }

void CLoginDlg::PostNcDestroy() {
  CSuiteApp* pApp = GetSuiteApp();
  // The application's pointer is cleared only if it still points to this window, so a newer login
  // window's pointer is left alone.
  if (pApp && pApp->m_pLoginDlg == this) pApp->m_pLoginDlg = nullptr;
  delete this;
}
