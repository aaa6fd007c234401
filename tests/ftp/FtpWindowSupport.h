#pragma once
// Set-up of the FTP window tests: the window tests' main window
// (tests/support/WindowFixture.h) with the FTP template, a home directory of
// the test's own, the file opener's services recorded, and helpers that act
// on the panes as a user does.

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
#include "tests/support/Fixtures.h"
#include "tests/support/WindowFixture.h"

namespace ftptest {

using testsupport::PressKey;
using testsupport::TestApp;
using testsupport::WhenDialogUp;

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

  testsupport::TempDir home;
  testsupport::CTestMainWindow main;
  CMDIFrameWnd* m_pMainFrame = nullptr;
  CMultiDocTemplate* m_pTemplate = nullptr;
  std::vector<OpenedFile> opened;
};

}  // namespace ftptest
