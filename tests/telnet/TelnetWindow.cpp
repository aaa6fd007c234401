#include "tests/telnet/TelnetWindow.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/Doc.h"
#include "shell/Globals.h"
#include "telnet/TelnetDoc.h"
#include "tests/support/Pump.h"

namespace telnettest {

HWND TelnetWindow::ComboEdit() const {
  CWnd* pEdit = Combo().GetWindow(GW_CHILD);
  return pEdit ? pEdit->m_hWnd : nullptr;
}

std::string TelnetWindow::Status() const { return frame->GetStatusBar().GetPaneText(0).str(); }

void TelnetWindow::EnterHost(const std::string& host) const {
  Combo().SetWindowText(host.c_str());
  AfxSimulateKey(ComboEdit(), VK_RETURN, 0, "\r");
}

void TelnetWindow::Key(UINT nVirtKey, UINT nModifiers, const char* pszText) const {
  AfxSimulateKey(view->m_hWnd, nVirtKey, nModifiers, pszText);
}

void TelnetWindow::Type(const std::string& text) const {
  for (char ch : text) {
    const char key[2] = {ch, 0};
    UINT vk = 0;
    if (ch >= 'a' && ch <= 'z') {
      vk = static_cast<UINT>(ch - 'a' + 'A');
    } else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      vk = static_cast<UINT>(ch);
    } else if (ch == ' ') {
      vk = VK_SPACE;
    } else if (ch == '\r') {
      vk = VK_RETURN;
    }
    ASSERT_NE(vk, 0u) << "no key types " << ch;
    Key(vk, 0, key);
  }
}

namespace {

std::function<bool(CWnd&)> g_onDialog;

void CheckForDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND hActive = ::GetActiveWindow();
  CWnd* pWnd = hActive ? CWnd::FromHandle(hActive) : nullptr;
  if (!pWnd || !dynamic_cast<CDialog*>(pWnd) || !pWnd->IsWindowVisible() || !g_onDialog) return;
  // The action says whether it was the dialog it waited for.
  if (!g_onDialog(*pWnd)) return;
  KillTimer(nullptr, id);
  g_onDialog = nullptr;
}

}  // namespace

void WhenDialogShows(std::function<bool(CWnd& dialog)> action) {
  g_onDialog = std::move(action);
  SetTimer(nullptr, 0, 20, CheckForDialog);
}

void TelnetWindowTest::SetUp() {
  NetTest::SetUp();
  m_oldExeDir = g_ExeDir;
  g_ExeDir = (m_home.Path() + "/").c_str();
  m_profile = std::make_unique<ProfileScope>();
  m_app = std::make_unique<CTelnetTestApp>();
  m_pMain = new CMDIFrameWnd;
  ASSERT_TRUE(
      m_pMain->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 1000, 760)));
  m_app->m_pMainWnd = m_pMain;
  m_pMain->ShowWindow(SW_SHOW);
  m_pTemplate = new CMultiDocTemplate(4, RUNTIME_CLASS(CTelnetDoc), RUNTIME_CLASS(CTelnetMDIChildWnd),
                                      RUNTIME_CLASS(CTelnetView));
  m_app->AddDocTemplate(m_pTemplate);
  m_app->m_pTelnetTemplate = m_pTemplate;
}

void TelnetWindowTest::TearDown() {
  if (m_app) m_app->onChildActivated = nullptr;
  if (m_app && m_app->m_pMainWnd) m_app->m_pMainWnd->DestroyWindow();
  testsupport::PumpFor(20);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  m_app.reset();
  m_profile.reset();
  g_ExeDir = m_oldExeDir;
  NetTest::TearDown();
}

TelnetWindow TelnetWindowTest::WindowOf(CDocument* pDoc) const {
  TelnetWindow w;
  if (!pDoc) return w;
  POSITION pos = pDoc->GetFirstViewPosition();
  w.view = pos ? dynamic_cast<CTelnetView*>(pDoc->GetNextView(pos)) : nullptr;
  w.frame = w.view ? w.view->GetTelnetFrame() : nullptr;
  return w;
}

TelnetWindow TelnetWindowTest::FirstWindow() const {
  POSITION pos = m_pTemplate->GetFirstDocPosition();
  return WindowOf(pos ? m_pTemplate->GetNextDoc(pos) : nullptr);
}

TelnetWindow TelnetWindowTest::Open() {
  TelnetWindow w = WindowOf(m_pTemplate->OpenDocumentFile(nullptr));
  EXPECT_NE(w.frame, nullptr);
  testsupport::PumpFor(10);
  return w;
}

int TelnetWindowTest::WindowCount() const {
  int n = 0;
  for (POSITION pos = m_pTemplate->GetFirstDocPosition(); pos; m_pTemplate->GetNextDoc(pos)) ++n;
  return n;
}

bool TelnetWindowTest::WaitConnected(const TelnetWindow& w, int nTimeoutMs) const {
  return testsupport::PumpUntil([&] { return w.Connected() && !w.frame->IsComboFirst(); }, nTimeoutMs);
}

}  // namespace telnettest
