#pragma once
// A menu command sent to a window as the menu or an accelerator sends it
// (WM_COMMAND without a control), for tests that must fail when the command
// is not taken: greyed (its update handler disables it) or with no handler on
// the window's route, the window drops it and nothing happens.
//
//   ASSERT_TRUE(testsupport::SendCommand(*pFrame, ID_MAIL_DELETE_REMOTE));

#include <gtest/gtest.h>

#include "platform/core/WinTypes.h"

class CWnd;

namespace testsupport {

// Sends the command when it is enabled and handled; else sends nothing and
// fails naming the command and why.
::testing::AssertionResult SendCommand(CWnd& wnd, UINT nID);

// The same, for code that sends it from inside a callback: a failure is
// added to the running test.
void SendCommandOrFail(CWnd& wnd, UINT nID);

}  // namespace testsupport
