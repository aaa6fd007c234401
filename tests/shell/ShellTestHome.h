#pragma once
// A fresh program directory for each shell test: WENDARO_HOME points at a
// temporary directory, the process-wide paths point into it, the mailbox
// globals are empty again and shown messages are recorded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Profile.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "tests/support/Fixtures.h"

class ShellTestHome : public testing::Test {
 protected:
  void SetUp() override {
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    InitProgramPaths();
    g_MailboxDir = g_MailboxName = g_MailboxSection = g_MailboxLogin = g_MailboxPassword = g_MailboxEmail =
        "";
    g_SmtpHost = g_PopHost = "";
    NoteLearnedMailHost(MailHostKind::Pop, "");
    NoteLearnedMailHost(MailHostKind::Smtp, "");
    g_bMailboxInProgramDir = FALSE;
    m_script = std::make_unique<CMessageBoxScript>();
  }
  void TearDown() override {
    m_script.reset();
    unsetenv("WENDARO_HOME");
  }

  std::string Home() const { return m_home.Path() + "/"; }
  std::string Ini(const char* section, const char* key, const char* def = "<missing>") const {
    char buf[1024];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, g_ProfileFile);
    return buf;
  }

  testsupport::TempDir m_home;
  // The texts of the message boxes shown so far.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const CShownMessageBox& box : m_script->Shown()) out.push_back(box.strText.str());
    return out;
  }

  std::unique_ptr<CMessageBoxScript> m_script;
};
