#pragma once
// The Telnet window under test: an application object with the Telnet
// template (4) and an MDI main window, a program directory of its own (for
// telnet.hst) and a profile file, the socket table, and message boxes
// answered by a script. Windows are driven with the messages a user's
// actions send (AfxSimulateKey for keys).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Frame.h"
#include "shell/SuiteAppBase.h"
#include "telnet/TelnetMDIChildWnd.h"
#include "telnet/TelnetView.h"
#include "tests/support/Fixtures.h"
#include "tests/telnet/TelnetSession.h"
#include "tests/telnet/TelnetTestSupport.h"

namespace telnettest {

class CTelnetTestApp : public CSuiteAppBase {
 public:
  CTelnetTestApp() : CSuiteAppBase("Wendaro") {}
  CDialer* GetDialer() const override { return nullptr; }
  BOOL EnsureConnected() override { return TRUE; }
  BOOL StartConnect() override { return FALSE; }
  BOOL Disconnect() override { return TRUE; }
  BOOL IsLoginDialogOpen() const override { return FALSE; }
  void SetStatusPaneText(const char*, int) override {}
  void SetStatusPaneBitmap(UINT, int) override {}
  // Called when a service window becomes active: while a window opens.
  void RebuildInternetMenu() override {
    if (onChildActivated) onChildActivated();
  }
  void OnChildCloseRefused() override {}
  int GetLaunchBarWidth() override { return 0; }
  int GetLaunchBarHeight() override { return 0; }
  void ActivateSendMailWindow() override {}
  void SetCloseHook(BOOL bInstall) override { closeHook.push_back(bInstall); }

  std::function<void()> onChildActivated;
  std::vector<BOOL> closeHook;
};

// One open Telnet window.
struct TelnetWindow {
  CTelnetMDIChildWnd* frame = nullptr;
  CTelnetView* view = nullptr;
  CVT100Terminal& Terminal() const { return view->GetTerminal(); }
  CHostComboBox& Combo() const { return frame->GetHostCombo(); }
  // The combo's edit field.
  HWND ComboEdit() const;
  std::string Status() const;
  // Types text into the host field and presses Enter there.
  void EnterHost(const std::string& host) const;
  // A key on the terminal view, as the keyboard delivers it.
  void Key(UINT nVirtKey, UINT nModifiers = 0, const char* pszText = "") const;
  // Letters, digits, blanks and CR typed on the terminal view, key by key.
  void Type(const std::string& text) const;
  bool Connected() const { return frame->HasConnectedClient(); }
  std::string Screen() const { return Dump(Terminal()); }
};

// Acts on the next dialog that comes up (a modal one, from the message loop
// it runs), as the user would; action returns false for a dialog it does not
// wait for, and is asked again about the next.
void WhenDialogShows(std::function<bool(CWnd& dialog)> action);

class TelnetWindowTest : public NetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new window through the template (as the Telnet command opens one).
  TelnetWindow Open();
  TelnetWindow WindowOf(CDocument* pDoc) const;
  // The window of the template's first document.
  TelnetWindow FirstWindow() const;
  int WindowCount() const;
  // telnet.hst in the program directory.
  std::string HostFile() const { return m_home.File("telnet.hst"); }
  // Waits until the window's client has connected (WM_TELNET_STATE seen).
  bool WaitConnected(const TelnetWindow& w, int nTimeoutMs = 10000) const;

  testsupport::TempDir m_home;
  std::unique_ptr<ProfileScope> m_profile;
  std::unique_ptr<CTelnetTestApp> m_app;
  CMDIFrameWnd* m_pMain = nullptr;
  CMultiDocTemplate* m_pTemplate = nullptr;
  CString m_oldExeDir;
};

}  // namespace telnettest
