#pragma once
// One fixture for the tests of a service window: an application object
// derived from the shell's base, an MDI main window, a program directory and
// profile file of its own, and message boxes answered by a script. A test
// registers the templates it needs and opens windows through them, as the
// program's commands do; windows are driven with the messages a user's
// actions send.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Doc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/SuiteAppBase.h"
#include "tests/support/Fixtures.h"

namespace testsupport {

// The application object of the tests: no connection is needed (none is
// made), nothing is shown in the main window's status bar.
class TestSuiteApp : public CSuiteAppBase {
 public:
  TestSuiteApp() : CSuiteAppBase("Wendaro") {}
  CDialer* GetDialer() const override { return nullptr; }
  BOOL EnsureConnected() override { return TRUE; }
  BOOL StartConnect() override { return FALSE; }
  BOOL Disconnect() override { return TRUE; }
  BOOL IsLoginDialogOpen() const override { return FALSE; }
  void SetStatusPaneText(const char* pszText, int nPane) override;
  void SetStatusPaneBitmap(UINT, int) override {}
  void OnChildCloseRefused() override {}
  int GetLaunchBarWidth() override { return launchBarWidth; }
  int GetLaunchBarHeight() override { return launchBarHeight; }

  int launchBarWidth = 0;
  int launchBarHeight = 0;
  std::vector<std::string> statusTexts;  // what went to the main window's pane 0
};

class ServiceWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers a template with the application (owned by it from then on).
  CMultiDocTemplate* AddTemplate(UINT nIDResource, CRuntimeClass* pDoc, CRuntimeClass* pFrame,
                                 CRuntimeClass* pView);
  // A new window of the template, as its command opens one; null when it
  // could not be made.
  CView* OpenWindow(CMultiDocTemplate* pTemplate);
  // The first view of each open document of the template.
  std::vector<CView*> Windows(CMultiDocTemplate* pTemplate) const;
  // The texts of the message boxes shown since the test began.
  std::vector<std::string> Messages() const;
  // The profile file's value, or "<absent>".
  std::string ReadProfile(const char* pszSection, const char* pszKey) const;
  void WriteProfile(const char* pszSection, const char* pszKey, const char* pszValue) const;

  TempDir m_home;
  std::unique_ptr<CMessageBoxScript> m_script;
  std::unique_ptr<TestSuiteApp> m_app;
  CMDIFrameWnd* m_pMain = nullptr;

 private:
  CString m_oldExeDir;
  CString m_oldDataDir;
  CString m_oldProfile;
};

}  // namespace testsupport
