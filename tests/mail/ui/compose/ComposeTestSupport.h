#pragma once
// The compose window's tests: an application object with a main MDI frame,
// the Send Mail template and a mail reader template whose frame holds the
// reply mode and record, a mailbox in a temporary home, a fixed clock and
// message boxes recorded instead of shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mail/ui/SendMailDoc.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/SuiteAppBase.h"
#include "tests/support/Fixtures.h"

class CGetMailMDIChildWnd;
class CMailMsg;

namespace composetest {

class CComposeTestApp : public CSuiteAppBase {
 public:
  CComposeTestApp() : CSuiteAppBase("Wendaro") {}
  CDialer* GetDialer() const override { return nullptr; }
  BOOL EnsureConnected() override { return FALSE; }
  BOOL StartConnect() override { return FALSE; }
  BOOL Disconnect() override { return TRUE; }
  BOOL IsLoginDialogOpen() const override { return FALSE; }
  void SetStatusPaneText(const char*, int) override {}
  void SetStatusPaneBitmap(UINT, int) override {}
  void RebuildInternetMenu() override {}
  void OnChildCloseRefused() override { ++m_nCloseRefused; }
  int GetLaunchBarWidth() override { return 0; }
  int GetLaunchBarHeight() override { return 0; }
  void ActivateSendMailWindow() override;
  void SetCloseHook(BOOL) override {}
  int m_nCloseRefused = 0;
};

CComposeTestApp& TestApp();

class ComposeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the compose window for a request (an empty one when null); the
  // view, or null when it was refused.
  CSendMailView* Open(const CComposeRequest* pRequest = nullptr);
  // The open compose window's view, or null.
  CSendMailView* CurrentView() const;
  // A mail reader window whose frame holds the reply mode and record.
  CGetMailMDIChildWnd* OpenReader();
  // Makes the main window the active one, so that focus can be set.
  void ActivateMain();
  // The body as the editor holds it.
  static std::string EditorText(CSendMailView* pView);
  // Builds the outgoing message without a folder; owned by the caller.
  std::unique_ptr<CMailMsg> Build(CSendMailView* pView, BOOL bKeepCopies);
  // Closes the compose window as the user does; TRUE when it went.
  bool Close();
  std::string Shown() const;

  std::string home;
  std::string mailDir;
  std::unique_ptr<CMessageBoxScript> script;
  CMDIFrameWnd* m_pMainFrame = nullptr;

 private:
  testsupport::TempDir m_tmp;
};

}  // namespace composetest
