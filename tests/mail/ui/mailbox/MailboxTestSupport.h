#pragma once
// The mailbox tests: a fresh program directory with its profile file, the
// mailbox globals emptied, message boxes answered by a script, and modal
// dialogs driven from the message loop as a user would.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Fixtures.h"

namespace mailboxtest {

class MailboxTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Home() const { return m_home.Path() + "/"; }
  // The profile as the program left it.
  std::string Ini(const char* section, const char* key, const char* def = "<missing>") const;
  void SetIni(const char* section, const char* key, const char* value) const;
  // Writes the profile file whole.
  void GivenIni(const std::string& text) const;
  // Writes the provider file whole.
  void GivenProvider(const std::string& text) const;
  // A mailbox of the list: its [Mailbox] key and its section's values
  // (the password stored scrambled; Type 1 unless the section is "Mail").
  void GivenMailbox(const char* name, const char* section, const char* login, const char* password,
                    const char* email = "x@y.example") const;
  // Texts of the message boxes shown so far, then forgotten.
  std::vector<std::string> TakeMessages();
  // The string table's text, formatted with one argument where given.
  static std::string Text(unsigned nID, const char* pszArg = nullptr);

  testsupport::TempDir m_home;
  std::unique_ptr<CMessageBoxScript> m_script;
  size_t m_nMessagesSeen = 0;
};

// Runs action on the next dialog of class T once it is up (a modal one,
// from its own loop). Each wait has its own timer, so an action may wait for
// the next dialog it opens.
void WhenShown(std::function<bool(CWnd&)> match, std::function<void(CWnd&)> action);
template <class T>
void WhenDialogShows(std::function<void(T&)> action) {
  WhenShown([](CWnd& wnd) { return dynamic_cast<T*>(&wnd) != nullptr; },
            [action](CWnd& wnd) { action(*dynamic_cast<T*>(&wnd)); });
}
// Forgets waits that never came.
void ClearWaits();

void Click(CWnd& dlg, int nID);
void SetText(CWnd& dlg, int nID, const char* pszText);
std::string GetText(CWnd& dlg, int nID);
bool IsEnabled(CWnd& dlg, int nID);
bool IsVisible(CWnd& dlg, int nID);
// Saves a picture of the window when MAILBOX_SCREENSHOT_DIR names a folder.
void Screenshot(CWnd& wnd, const char* name);

}  // namespace mailboxtest
