// The Telnet window: connecting from the host field, telnet: links, the
// status texts, closing.
#include <gtest/gtest.h>

#include "platform/ui/MessageBoxScript.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/telnet/TelnetWindow.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;
using testsupport::ScriptedServer;

namespace telnettest {
namespace {

TEST_F(TelnetWindowTest, ANewWindowHasItsToolbarTitleAndFocusInTheHostField) {
  TelnetWindow w = Open();
  ASSERT_NE(w.view, nullptr);
  EXPECT_EQ(std::string(w.view->GetDocument()->GetTitle().c_str()), "Telnet");
  EXPECT_TRUE(w.frame->IsComboFirst());
  EXPECT_NE(w.ComboEdit(), nullptr);
  EXPECT_EQ(w.view->GetFirstDisplayedLine(), 176);
}

}  // namespace
}  // namespace telnettest
