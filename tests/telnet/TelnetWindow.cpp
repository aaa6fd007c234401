/*
 * Holds the helpers that drive one Telnet window and the fixture that builds the main window and
 * Telnet template around it. SetUp points g_ExeDir at a temporary home, opens a profile scope,
 * creates the main window and registers the Telnet template with the app; TearDown undoes these
 * steps in reverse order. Open, FirstWindow and WindowOf turn a document into a TelnetWindow,
 * which pairs a view with its frame. EnterHost, Key and Type post simulated keys either to the
 * host combo's edit child or to the terminal view.
 */
#include "tests/telnet/TelnetWindow.h"

#include "platform/core/MessageQueue.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Doc.h"
#include "shell/Globals.h"
#include "telnet/TelnetDoc.h"
#include "tests/support/Pump.h"

namespace telnettest {

HWND TelnetWindow::ComboEdit() const {
  // The combo's first child window is taken to be its edit field; the result is nullptr when the
  // combo has no child.
  CWnd* pEdit = Combo().GetWindow(GW_CHILD);
  return pEdit ? pEdit->m_hWnd : nullptr;
}

std::string TelnetWindow::Status() const { return frame->GetStatusBar().GetPaneText(0).str(); }

void TelnetWindow::EnterHost(const std::string& host) const {
  Combo().SetWindowText(host.c_str());
  // Enter goes to the edit child, where a user's key would arrive, not to the combo itself.
  AfxSimulateKey(ComboEdit(), VK_RETURN, 0, "\r");
}

void TelnetWindow::Key(UINT nVirtKey, UINT nModifiers, const char* pszText) const {
  AfxSimulateKey(view->m_hWnd, nVirtKey, nModifiers, pszText);
}

void TelnetWindow::Type(const std::string& text) const {
  for (char ch : text) {
    const char key[2] = {ch, 0};
    UINT vk = 0;
    // Lowercase letters use the virtual key of their capital while the text keeps the lowercase
    // character. For example, 'c' gives 'c' - 'a' + 'A' = 'C'.
    if (ch >= 'a' && ch <= 'z') {
      vk = static_cast<UINT>(ch - 'a' + 'A');
    } else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      vk = static_cast<UINT>(ch);
    } else if (ch == ' ') {
      vk = VK_SPACE;
    } else if (ch == '\r') {
      vk = VK_RETURN;
    }
    // ASSERT_NE returns from Type on the first character it cannot map, so nothing after that
    // character is typed.
    ASSERT_NE(vk, 0u) << "no key types " << ch;
    Key(vk, 0, key);
  }
}

void TelnetWindowTest::SetUp() {
  NetTest::SetUp();
  // The old directory is saved so that TearDown can put it back after the test.
  m_oldExeDir = g_ExeDir;
  g_ExeDir = (m_home.Path() + "/").c_str();
  m_profile = std::make_unique<ProfileScope>();
  ASSERT_TRUE(m_main.Create(1000, 760));
  m_pMain = m_main.Get();
  m_pTemplate = m_main.AddTemplate(4, RUNTIME_CLASS(CTelnetDoc), RUNTIME_CLASS(CTelnetMDIChildWnd),
                                   RUNTIME_CLASS(CTelnetView));
  m_app->m_pTelnetTemplate = m_pTemplate;
}

void TelnetWindowTest::TearDown() {
  // The hook is cleared before the main window is destroyed, because a test's hook can capture
  // that test's locals by reference.
  m_app->onChildActivated = nullptr;
  m_main.Destroy();
  m_profile.reset();
  g_ExeDir = m_oldExeDir;
  NetTest::TearDown();
}

TelnetWindow TelnetWindowTest::WindowOf(CDocument* pDoc) const {
  TelnetWindow w;
  w.view = testsupport::ViewOf<CTelnetView>(pDoc);
  // frame stays nullptr when the document has no Telnet view.
  w.frame = w.view ? w.view->GetTelnetFrame() : nullptr;
  return w;
}

TelnetWindow TelnetWindowTest::FirstWindow() const {
  POSITION pos = m_pTemplate->GetFirstDocPosition();
  // With no documents, WindowOf gets nullptr and returns an empty window.
  return WindowOf(pos ? m_pTemplate->GetNextDoc(pos) : nullptr);
}

TelnetWindow TelnetWindowTest::Open() {
  TelnetWindow w = WindowOf(m_pTemplate->OpenDocumentFile(nullptr));
  EXPECT_NE(w.frame, nullptr);
  AfxPumpWaitingMessages();  // what the opening queued
  return w;
}

int TelnetWindowTest::WindowCount() const {
  return static_cast<int>(testsupport::DocumentsOf(m_pTemplate).size());
}

bool TelnetWindowTest::WaitConnected(const TelnetWindow& w, int nTimeoutMs) const {
  // A window counts as connected only when its client is connected and the focus order no longer
  // puts the combo first.
  return testsupport::PumpUntil([&] { return w.Connected() && !w.frame->IsComboFirst(); }, nTimeoutMs);
}

}  // namespace telnettest
