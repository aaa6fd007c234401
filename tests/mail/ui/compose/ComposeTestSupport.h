#pragma once
// The compose window's tests: the window tests' main window
// (tests/support/WindowFixture.h) with the Send Mail template and a mail
// reader template whose frame holds the reply mode and record, a mailbox in a temporary home, a fixed clock
// and message boxes recorded instead of shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mail/ui/SendMailDoc.h"
#include "mail/ui/SendMailFrm.h"
#include "mail/ui/SendMailView.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/WindowFixture.h"

class CGetMailMDIChildWnd;
class CMailMsg;

namespace composetest {

using testsupport::TestApp;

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
  void ActivateMain() { main.Activate(); }
  // The body as the editor holds it.
  static std::string EditorText(CSendMailView* pView);
  // Builds the outgoing message without a folder; owned by the caller.
  std::unique_ptr<CMailMsg> Build(CSendMailView* pView, BOOL bKeepCopies);
  // Closes the compose window as the user does; TRUE when it went within
  // nWaitMs (a test that expects it to stay gives the moment it looks).
  bool Close(int nWaitMs = testsupport::kDefaultWaitMs);
  std::string Shown() const;

  std::string home;
  std::string mailDir;
  std::unique_ptr<CMessageBoxScript> script;
  testsupport::CTestMainWindow main;
  CMDIFrameWnd* m_pMainFrame = nullptr;

 private:
  testsupport::TempDir m_tmp;
};

}  // namespace composetest
