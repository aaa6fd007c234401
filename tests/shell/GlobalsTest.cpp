/*
 * Checks the shell's process-wide defaults, and checks that InitProgramPaths derives the program
 * directory and the profile path from WENDARO_HOME.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/Globals.h"
#include "tests/support/Fixtures.h"

TEST(Globals, ServerPortsStartAtTheStandardPorts) {
  EXPECT_EQ(g_SmtpPort, 25);
  EXPECT_EQ(g_PopPort, 110);
  EXPECT_EQ(g_NntpPort, 119);
  EXPECT_STREQ(g_ProviderFileName, "vizevoro.ved");
  EXPECT_FALSE(g_bMailboxInProgramDir);
}

TEST(Globals, ProgramPathsAreInTheHomeDirectory) {
  testsupport::TempDir home;
  // The doubled trailing slash is passed in to show it ends up as a single slash.
  setenv("WENDARO_HOME", (home.Path() + "//").c_str(), 1);
  InitProgramPaths();
  EXPECT_EQ(g_ExeDir.str(), home.Path() + "/");
  EXPECT_EQ(g_ProfileFile.str(), home.Path() + "/pavlune.ini");
  unsetenv("WENDARO_HOME");
}
