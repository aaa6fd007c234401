/*
 * Drives modal dialogs opened by the code under test from a thread timer with no window, which
 * fires inside whatever message loop is running, a modal dialog's included. The constructor
 * publishes the object through g_active because the timer callback gets no object pointer; Check
 * compares the active window's title with the front of the queue and runs that entry's action. A
 * script must exist before the code that opens the dialog runs, and a second live script replaces
 * the first in g_active.
 */
#include "tests/support/DialogScript.h"

#include <gtest/gtest.h>

#include "platform/core/MessageQueue.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Wnd.h"

namespace testsupport {

namespace {

// Long enough for a loaded machine; a dialog that never comes ends the test.
constexpr DWORD kWaitMs = 15000;
// Target of the timer callback; set by the constructor and cleared by the destructor.
DialogScript* g_active = nullptr;

}  // namespace

DialogScript::DialogScript() {
  g_active = this;
  // Ticks every 10 ms; with no window the id comes back from SetTimer and is kept for KillTimer.
  m_timer = ::SetTimer(nullptr, 0, 10, &DialogScript::OnTimer);
}

DialogScript::~DialogScript() {
  ::KillTimer(nullptr, m_timer);
  g_active = nullptr;
}

void DialogScript::When(const std::string& title, std::function<void(CDialog&)> action) {
  Add(title, [action = std::move(action)](CWnd& wnd) {
    // The wrapper returns false when the window is not a CDialog, so a same-titled window of
    // another kind leaves the entry queued.
    auto* pDlg = dynamic_cast<CDialog*>(&wnd);
    if (pDlg) action(*pDlg);
    return pDlg != nullptr;
  });
}

void DialogScript::WhenSheet(const std::string& title, std::function<void(CPropertySheet&)> action) {
  Add(title, [action = std::move(action)](CWnd& wnd) {
    auto* pSheet = dynamic_cast<CPropertySheet*>(&wnd);
    if (pSheet) action(*pSheet);
    return pSheet != nullptr;
  });
}

void DialogScript::Add(const std::string& title, Action action) {
  // The wait clock starts only when the queue was empty; otherwise it counts from when the
  // previous action ran.
  if (m_pending.empty()) m_since = GetTickCount();
  m_pending.push_back({title, std::move(action)});
}

void DialogScript::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_active) g_active->Check();
}

void DialogScript::Check() {
  if (m_pending.empty()) return;
  HWND hActive = ::GetActiveWindow();
  CWnd* pWnd = hActive ? CWnd::FromHandle(hActive) : nullptr;
  if (pWnd && pWnd->IsWindowVisible()) {
    CString title;
    pWnd->GetWindowText(title);
    // Only the front entry is matched, so actions run strictly in the order given.
    if (title.str() == m_pending.front().title) {
      Pending pending = std::move(m_pending.front());
      // Removed before the action runs, so a timer tick inside the action's own message handling
      // cannot run it again; a wrong-kind window puts it back at the front.
      m_pending.pop_front();
      m_since = GetTickCount();
      if (pending.action(*pWnd)) return;
      m_pending.push_front(std::move(pending));
    }
  }
  // Unsigned subtraction keeps the wait right across tick-count wraparound; on timeout every
  // remaining entry is discarded and a dialog or sheet that is up is cancelled so its modal loop
  // returns.
  if (GetTickCount() - m_since > kWaitMs) {
    ADD_FAILURE() << "no dialog \"" << m_pending.front().title << "\" came up";
    m_pending.clear();
    if (auto* pDlg = dynamic_cast<CDialog*>(pWnd)) pDlg->EndDialog(IDCANCEL);
    if (auto* pSheet = dynamic_cast<CPropertySheet*>(pWnd)) pSheet->EndDialog(IDCANCEL);
  }
}

void DialogScript::SetText(CDialog& dlg, int nID, const char* pszText) {
  CWnd* pWnd = dlg.GetDlgItem(nID);
  // ASSERT_NE returns from this helper only, so the calling action carries on after the failure.
  ASSERT_NE(pWnd, nullptr) << nID;
  pWnd->SetWindowText(pszText);
}

void DialogScript::Click(CDialog& dlg, int nID) {
  CWnd* pButton = dlg.GetDlgItem(nID);
  ASSERT_NE(pButton, nullptr) << nID;
  ASSERT_TRUE(pButton->IsWindowEnabled()) << "button " << nID << " is disabled";
  pButton->SendMessage(BM_CLICK);
}

std::string DialogScript::Text(CDialog& dlg, int nID) {
  CString text;
  dlg.GetDlgItemText(nID, text);
  return text.str();
}

}  // namespace testsupport
