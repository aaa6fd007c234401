/*
 * Sets up the mailbox tests and helps them act on dialogs the way a user would. Each test gets a
 * fresh home directory, emptied mailbox globals and a fresh message-box script, plus helpers that
 * read and write the profile file. WhenShown starts one 10 ms thread timer per wait and stores the
 * wait in g_waits under that timer's id. WaitTimer runs from whichever message loop is pumping,
 * including a modal dialog's own loop. When the active visible window first matches, it stops the
 * timer, drops the wait and runs the action, and TearDown clears any waits left over.
 */
#include "tests/mail/ui/mailbox/MailboxTestSupport.h"

#include <cstdlib>
#include <map>

#include "mail/ui/Mailboxes.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"

namespace mailboxtest {
namespace {

// match picks the window and action runs on it, once.
struct Wait {
  std::function<bool(CWnd&)> match;
  std::function<void(CWnd&)> action;
};
// Keyed by the id SetTimer returned, so WaitTimer finds its own wait from the id it is called
// with.
std::map<UINT_PTR, Wait> g_waits;

void WaitTimer(HWND, UINT, UINT_PTR nID, DWORD) {
  auto it = g_waits.find(nID);
  if (it == g_waits.end()) return;
  CWnd* pWnd = CWnd::GetActiveWindow();
  // Not up yet, hidden, or another window is active: the timer stays and the check repeats on the
  // next tick.
  if (!pWnd || !pWnd->IsWindowVisible() || !it->second.match(*pWnd)) return;
  KillTimer(nullptr, nID);
  // The wait is moved out and erased before the action runs, so an action that opens a modal
  // dialog or calls WhenShown neither fires this wait again nor leaves the iterator pointing at a
  // changed map.
  Wait wait = std::move(it->second);
  g_waits.erase(it);
  wait.action(*pWnd);
}

}  // namespace

void WhenShown(std::function<bool(CWnd&)> match, std::function<void(CWnd&)> action) {
  // With no window, SetTimer ignores the id given and returns a new one, so several waits can run
  // at once.
  UINT_PTR nID = SetTimer(nullptr, 0, 10, WaitTimer);
  g_waits[nID] = Wait{std::move(match), std::move(action)};
}

void ClearWaits() {
  for (auto& wait : g_waits) KillTimer(nullptr, wait.first);
  g_waits.clear();
}

void MailboxTest::SetUp() {
  // Set before InitProgramPaths, so the paths it computes lie in this test's temporary directory.
  setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
  InitProgramPaths();
  // The globals outlive a test within the process; emptied so no mailbox carries over.
  g_MailboxDir = g_MailboxName = g_MailboxSection = g_MailboxLogin = g_MailboxPassword = g_MailboxEmail = "";
  g_SmtpHost = g_PopHost = g_MailDomain = "";
  g_SelectedMailbox = g_SelectedSection = g_SelectedLogin = g_SelectedPassword = "";
  m_script = std::make_unique<CMessageBoxScript>();
}

void MailboxTest::TearDown() {
  ClearWaits();
  m_script.reset();
  unsetenv("WENDARO_HOME");
}

std::string MailboxTest::Ini(const char* section, const char* key, const char* def) const {
  char buf[1024];
  // A value longer than the 1023 characters buf can hold comes back cut short.
  GetPrivateProfileString(section, key, def, buf, sizeof buf, g_ProfileFile);
  return buf;
}

void MailboxTest::SetIni(const char* section, const char* key, const char* value) const {
  WritePrivateProfileString(section, key, value, g_ProfileFile);
}

void MailboxTest::GivenIni(const std::string& text) const {
  ASSERT_TRUE(testsupport::WriteFileBytes(Home() + "pavlune.ini", text));
}

void MailboxTest::GivenProvider(const std::string& text) const {
  ASSERT_TRUE(testsupport::WriteFileBytes(Home() + "vizevoro.ved", text));
}

void MailboxTest::GivenMailbox(const char* name, const char* section, const char* login, const char* password,
                               const char* email) const {
  SetIni("Mailbox", name, section);
  // Type is 0 only for the section named "Mail", 1 for any other.
  SetIni(section, "Type", std::string(section) == "Mail" ? "0" : "1");
  SetIni(section, "LoginName", login);
  SetIni(section, "PWD", ScramblePassword(CString(password)));
  SetIni(section, "Email", email);
}

std::vector<std::string> MailboxTest::TakeMessages() {
  std::vector<std::string> out;
  const auto& shown = m_script->Shown();
  // m_nMessagesSeen keeps where the last call stopped, so each message is returned once.
  for (; m_nMessagesSeen < shown.size(); ++m_nMessagesSeen)
    out.push_back(shown[m_nMessagesSeen].strText.str());
  return out;
}

std::string MailboxTest::Text(unsigned nID, const char* pszArg) {
  CString text = AfxLoadString(nID);
  if (pszArg) AfxFormatString1(text, nID, pszArg);
  return text.str();
}

void Click(CWnd& dlg, int nID) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0); }

void SetText(CWnd& dlg, int nID, const char* pszText) { dlg.SetDlgItemText(nID, pszText); }

std::string GetText(CWnd& dlg, int nID) {
  CString text;
  dlg.GetDlgItemText(nID, text);
  return text.str();
}

bool IsEnabled(CWnd& dlg, int nID) { return dlg.GetDlgItem(nID)->IsWindowEnabled(); }

// Reads the WS_VISIBLE style rather than IsWindowVisible, so a control counts as shown even while
// its dialog is hidden.
bool IsVisible(CWnd& dlg, int nID) { return (dlg.GetDlgItem(nID)->GetStyle() & WS_VISIBLE) != 0; }

void Screenshot(CWnd& wnd, const char* name) {
  // Without the variable no picture is taken.
  if (const char* dir = std::getenv("MAILBOX_SCREENSHOT_DIR"))
    AfxSaveWindowImage(wnd.m_hWnd, (std::string(dir) + "/" + name).c_str());
}

}  // namespace mailboxtest
