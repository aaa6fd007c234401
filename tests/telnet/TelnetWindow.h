#pragma once
// The Telnet window under test: the window tests' main window
// (tests/support/WindowFixture.h) with the Telnet template (4), a program directory of its own (for
// telnet.hst) and a profile file, the socket table, and message boxes
// answered by a script. Windows are driven with the messages a user's
// actions send (AfxSimulateKey for keys).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Frame.h"
#include "telnet/TelnetMDIChildWnd.h"
#include "telnet/TelnetView.h"
#include "tests/support/Fixtures.h"
#include "tests/support/WindowFixture.h"
#include "tests/telnet/TelnetSession.h"
#include "tests/telnet/TelnetTestSupport.h"

namespace telnettest {

using testsupport::WhenDialogShows;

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
  testsupport::CTestSuiteApp* m_app = &testsupport::TestApp();
  testsupport::CTestMainWindow m_main;
  CMDIFrameWnd* m_pMain = nullptr;
  CMultiDocTemplate* m_pTemplate = nullptr;
  CString m_oldExeDir;
};

}  // namespace telnettest
