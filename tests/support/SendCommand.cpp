/*
 * Runs the same checks the framework makes before a menu command is taken, and sends the command
 * only if both pass. A probe stands in for the menu item and runs the command's update handler to
 * learn whether it is enabled. OnCmdMsg, given handler info, then looks for a handler on the
 * window's route. Only then does WM_COMMAND go to the window.
 */
#include "tests/support/SendCommand.h"

#include "platform/ui/CmdTarget.h"
#include "platform/ui/Wnd.h"

namespace testsupport {

namespace {

// The command's state as its menu item would show it.
class CEnabledProbe : public CCmdUI {
 public:
  void Enable(BOOL bOn) override {
    enabled = bOn != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCTSTR) override {}
  // Stays true when no update handler calls Enable, so a command without one counts as enabled.
  bool enabled = true;
};

}  // namespace

::testing::AssertionResult SendCommand(CWnd& wnd, UINT nID) {
  if (!wnd.m_hWnd) return ::testing::AssertionFailure() << "command " << nID << ": the window has no handle";
  CEnabledProbe probe;
  probe.m_nID = nID;
  probe.DoUpdate(&wnd, TRUE);
  // With a handler-info pointer, OnCmdMsg only looks up the handler and does not run it, so the
  // command is not carried out here.
  AFX_CMDHANDLERINFO info{nullptr, nullptr};
  const bool bHandler = wnd.OnCmdMsg(nID, CN_COMMAND, nullptr, &info) != FALSE;
  if (!bHandler) return ::testing::AssertionFailure() << "command " << nID << " has no handler on the window's route";
  if (!probe.enabled) return ::testing::AssertionFailure() << "command " << nID << " is greyed";
  wnd.SendMessage(WM_COMMAND, nID, 0);
  return ::testing::AssertionSuccess();
}

void SendCommandOrFail(CWnd& wnd, UINT nID) { EXPECT_TRUE(SendCommand(wnd, nID)); }

}  // namespace testsupport
