#include <gtest/gtest.h>

#include "shell/Globals.h"

TEST(Globals, ServerPortsStartAtTheStandardPorts) {
  EXPECT_EQ(g_SmtpPort, 25);
  EXPECT_EQ(g_PopPort, 110);
  EXPECT_EQ(g_NntpPort, 119);
  EXPECT_STREQ(g_ProviderFileName, "vizevoro.ved");
  EXPECT_FALSE(g_bMailboxInProgramDir);
}
