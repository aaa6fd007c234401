#pragma once
// Set-up of the FTP window tests: an application object, a main MDI frame
// with the FTP template, a home directory of the test's own, the file
// opener's services recorded, and helpers that act on the window as a user
// does (keys on the panes, dialogs answered once they are up).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ftp/FtpDoc.h"
#include "ftp/FtpHostComboBox.h"
#include "ftp/FtpMDIChildWnd.h"
#include "ftp/FtpViews.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/SuiteAppBase.h"
#include "tests/support/Fixtures.h"

class CDialer;

namespace ftptest {

class CFtpTestApp : public CSuiteAppBase {
 public:
  CFtpTestApp() : CSuiteAppBase("Wendaro") {}
  CDialer* GetDialer() const override { return m_pDialer; }
  BOOL EnsureConnected() override { return TRUE; }
  BOOL StartConnect() override { return FALSE; }
  BOOL Disconnect() override { return TRUE; }
  BOOL IsLoginDialogOpen() const override { return FALSE; }
  void SetStatusPaneText(const char*, int) override {}
  void SetStatusPaneBitmap(UINT, int) override {}
  void RebuildInternetMenu() override {}
  void OnChildCloseRefused() override {}
  int GetLaunchBarWidth() override { return 0; }
  int GetLaunchBarHeight() override { return 0; }
  void ActivateSendMailWindow() override {}
  CDialer* m_pDialer = nullptr;
};

CFtpTestApp& TestApp();

// What the file opener was asked to do.
struct OpenedFile {
  std::string path;
  int kind;
};

class FtpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new FTP window for the host (logging in at once), or without one (it
  // asks for its host).
  CFtpMDIChildWnd* OpenWindow(const CFtpHostEntry* pEntry);
  CFtpDirTreeCtrl& Tree(CFtpMDIChildWnd* pFrame) { return pFrame->GetDirectoryView()->GetTreeCtrl(); }
  CFtpFileListCtrl& List(CFtpMDIChildWnd* pFrame) { return pFrame->GetFileView()->GetListCtrl(); }
  // The rows' texts.
  std::vector<std::string> Rows(CNodeCtrl& ctrl);
  // The row whose text begins with prefix, or -1.
  int RowOf(CNodeCtrl& ctrl, const std::string& prefix);
  // Selects the row (and only it) and presses Enter on the control, as the
  // user does.
  void Activate(CNodeCtrl& ctrl, int nRow);
  void PressKey(CWnd& wnd, UINT nKey);

  testsupport::TempDir home;
  CMDIFrameWnd* m_pMainFrame = nullptr;
  CMultiDocTemplate* m_pTemplate = nullptr;
  std::vector<OpenedFile> opened;
};

// Runs action on the next modal dialog of class T once it is up (from the
// message loop, as a user would act on it); the caller runs the code that
// shows it.
template <class T>
void WhenDialogUp(std::function<void(T&)> action);
void WhenDialogUpImpl(std::function<bool(CDialog*)> action);
template <class T>
void WhenDialogUp(std::function<void(T&)> action) {
  WhenDialogUpImpl([action](CDialog* p) {
    T* pDlg = dynamic_cast<T*>(p);
    if (!pDlg) return false;
    action(*pDlg);
    return true;
  });
}

}  // namespace ftptest
