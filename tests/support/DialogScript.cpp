#include "tests/support/DialogScript.h"

#include <gtest/gtest.h>

#include "platform/core/MessageQueue.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Wnd.h"

namespace testsupport {

namespace {

// Long enough for a loaded machine; a dialog that never comes ends the test.
constexpr DWORD kWaitMs = 15000;
DialogScript* g_active = nullptr;

}  // namespace

DialogScript::DialogScript() {
  g_active = this;
  m_timer = ::SetTimer(nullptr, 0, 10, &DialogScript::OnTimer);
}

DialogScript::~DialogScript() {
  ::KillTimer(nullptr, m_timer);
  g_active = nullptr;
}

void DialogScript::When(const std::string& title, std::function<void(CDialog&)> action) {
  if (m_pending.empty()) m_since = GetTickCount();
  m_pending.push_back({title, std::move(action)});
}

void DialogScript::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_active) g_active->Check();
}

void DialogScript::Check() {
  if (m_pending.empty()) return;
  HWND hActive = ::GetActiveWindow();
  auto* pDlg = hActive ? dynamic_cast<CDialog*>(CWnd::FromHandle(hActive)) : nullptr;
  if (pDlg && pDlg->IsWindowVisible()) {
    CString title;
    pDlg->GetWindowText(title);
    if (title.str() == m_pending.front().title) {
      auto action = std::move(m_pending.front().action);
      m_pending.pop_front();
      m_since = GetTickCount();
      action(*pDlg);
      return;
    }
  }
  if (GetTickCount() - m_since > kWaitMs) {
    ADD_FAILURE() << "no dialog \"" << m_pending.front().title << "\" came up";
    m_pending.clear();
    if (pDlg) pDlg->EndDialog(IDCANCEL);
  }
}

void DialogScript::SetText(CDialog& dlg, int nID, const char* pszText) {
  CWnd* pWnd = dlg.GetDlgItem(nID);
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
