/*
 * Gives each service-window test a home of its own. SetUp saves the global program, data and
 * profile paths and points them into a temporary directory. It then makes the message-box script,
 * the test application and a shown MDI main window, and tries to make that window active. TearDown
 * destroys the window, drops any messages still queued and puts the saved paths back. Helpers open
 * windows through registered templates, list them, return the texts of the message boxes shown,
 * and read or write the test's profile file.
 */
#include "tests/support/ServiceWindows.h"

#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "tests/support/Pump.h"

namespace testsupport {

void TestSuiteApp::SetStatusPaneText(const char* pszText, int nPane) {
  // Only pane 0 is recorded; a null text is stored as an empty string.
  if (nPane == 0) statusTexts.push_back(pszText ? pszText : "");
}

void ServiceWindowTest::SetUp() {
  m_oldExeDir = g_ExeDir;
  m_oldDataDir = g_DataDir;
  m_oldProfile = g_ProfileFile;
  g_ExeDir = (m_home.Path() + "/").c_str();
  g_DataDir = (m_home.Path() + "/data/").c_str();
  AfxCreateDirectory(g_DataDir);
  g_ProfileFile = (m_home.Path() + "/pavlune.ini").c_str();
  AfxFlushProfileCache();
  m_script = std::make_unique<CMessageBoxScript>();
  m_app = std::make_unique<TestSuiteApp>();
  m_pMain = new CMDIFrameWnd;
  ASSERT_TRUE(
      m_pMain->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 1000, 760)));
  m_app->m_pMainWnd = m_pMain;
  m_pMain->ShowWindow(SW_SHOW);
  // Active, so that the keyboard focus can be given.
  m_pMain->SetForegroundWindow();
  // Waits at most 2000 ms; the result is not checked, so a window that never becomes active does
  // not fail SetUp.
  PumpUntil([this] { return ::GetActiveWindow() == m_pMain->m_hWnd; }, 2000);
}

void ServiceWindowTest::TearDown() {
  if (m_app && m_app->m_pMainWnd && m_app->m_pMainWnd->m_hWnd) m_app->m_pMainWnd->DestroyWindow();
  PumpFor(20);
  MSG msg;
  // After 20 ms for the destruction's own messages, any still queued are removed so none reach the
  // next test once the application object is gone.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  m_app.reset();
  m_script.reset();
  AfxFlushProfileCache();
  g_ExeDir = m_oldExeDir;
  g_DataDir = m_oldDataDir;
  g_ProfileFile = m_oldProfile;
}

CMultiDocTemplate* ServiceWindowTest::AddTemplate(UINT nIDResource, CRuntimeClass* pDoc,
                                                  CRuntimeClass* pFrame, CRuntimeClass* pView) {
  auto* pTemplate = new CMultiDocTemplate(nIDResource, pDoc, pFrame, pView);
  m_app->AddDocTemplate(pTemplate);
  return pTemplate;
}

CView* ServiceWindowTest::OpenWindow(CMultiDocTemplate* pTemplate) {
  CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
  if (!pDoc) return nullptr;
  POSITION pos = pDoc->GetFirstViewPosition();
  CView* pView = pos ? pDoc->GetNextView(pos) : nullptr;
  PumpFor(10);
  return pView;
}

std::vector<CView*> ServiceWindowTest::Windows(CMultiDocTemplate* pTemplate) const {
  std::vector<CView*> views;
  for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) {
    CDocument* pDoc = pTemplate->GetNextDoc(pos);
    POSITION viewPos = pDoc->GetFirstViewPosition();
    if (viewPos) views.push_back(pDoc->GetNextView(viewPos));
  }
  return views;
}

std::vector<std::string> ServiceWindowTest::Messages() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : m_script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

std::string ServiceWindowTest::ReadProfile(const char* pszSection, const char* pszKey) const {
  char buffer[512];
  // Values longer than the 512-byte buffer come back cut short; a missing key gives the "<absent>"
  // default.
  GetPrivateProfileString(pszSection, pszKey, "<absent>", buffer, sizeof buffer, g_ProfileFile);
  return buffer;
}

void ServiceWindowTest::WriteProfile(const char* pszSection, const char* pszKey, const char* pszValue) const {
  WritePrivateProfileString(pszSection, pszKey, pszValue, g_ProfileFile);
}

}  // namespace testsupport
