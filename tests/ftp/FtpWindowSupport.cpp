#include "tests/ftp/FtpWindowSupport.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "net/NetApi.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/treectl/TreeCtl.h"
#include "platform/ui/WidgetBridge.h"
#include "platform/ui/WinApp.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "tests/support/Pump.h"

namespace ftptest {

CFtpTestApp& TestApp() {
  static CFtpTestApp app;
  return app;
}

namespace {
// Made before any test runs, so that it is the application object.
[[maybe_unused]] CFtpTestApp& g_app = TestApp();
}  // namespace

void FtpWindowTest::SetUp() {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  g_ExeDir = CString((home.Path() + "/").c_str());
  g_ProfileFile = CString((home.Path() + "/pavlune.ini").c_str());
  g_MailDomain = "example.net";
  m_pMainFrame = new CMDIFrameWnd;
  ASSERT_TRUE(
      m_pMainFrame->Create(nullptr, "Wendaro", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 900, 600)));
  TestApp().m_pMainWnd = m_pMainFrame;
  m_pMainFrame->ShowWindow(SW_SHOW);
  m_pTemplate = new CMultiDocTemplate(7, RUNTIME_CLASS(CFtpDoc), RUNTIME_CLASS(CFtpMDIChildWnd),
                                      RUNTIME_CLASS(CFtpFileView));
  TestApp().AddDocTemplate(m_pTemplate);
  TestApp().m_pFtpTemplate = m_pTemplate;
  CShellServices& services = ShellServices();
  services.getFileKind = [](const CString& path, CString& command) {
    command.Empty();
    CString ext = path.Mid(path.ReverseFind('.') + 1);
    return ext == "gif" ? static_cast<int>('g') : -1;
  };
  services.openFile = [this](const CString& path, int kind, const CString&) {
    opened.push_back({path.str(), kind});
    return TRUE;
  };
}

void FtpWindowTest::TearDown() {
  if (TestApp().m_pMainWnd) TestApp().m_pMainWnd->DestroyWindow();
  TestApp().m_pMainWnd = nullptr;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
  }
  POSITION pos = TestApp().m_templateList.GetHeadPosition();
  while (pos) delete static_cast<CDocTemplate*>(TestApp().m_templateList.GetNext(pos));
  TestApp().m_templateList.RemoveAll();
  TestApp().m_pFtpTemplate = nullptr;
  TestApp().m_bOpeningFtp = FALSE;
  ShellServices() = CShellServices();
  CFileDialog::SetTestAnswer(-1);
  delete g_pNetApi;
  g_pNetApi = nullptr;
}

CFtpMDIChildWnd* FtpWindowTest::OpenWindow(const CFtpHostEntry* pEntry) {
  int before = 0;
  for (POSITION pos = m_pTemplate->GetFirstDocPosition(); pos; ++before) m_pTemplate->GetNextDoc(pos);
  if (!OpenFtpWindow(pEntry)) return nullptr;
  CDocument* pDoc = nullptr;
  POSITION pos = m_pTemplate->GetFirstDocPosition();
  for (int i = 0; pos && i <= before; ++i) pDoc = m_pTemplate->GetNextDoc(pos);
  if (!pDoc) return nullptr;
  POSITION posView = pDoc->GetFirstViewPosition();
  CView* pView = posView ? pDoc->GetNextView(posView) : nullptr;
  return pView ? dynamic_cast<CFtpMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
}

std::vector<std::string> FtpWindowTest::Rows(CNodeCtrl& ctrl) {
  std::vector<std::string> rows;
  int n = ctrl.GetNodeCount();
  for (int i = 0; i < n; ++i) {
    const char* text = ctrl.GetTextAtIndex(i);
    rows.push_back(text ? text : "");
  }
  return rows;
}

int FtpWindowTest::RowOf(CNodeCtrl& ctrl, const std::string& prefix) {
  std::vector<std::string> rows = Rows(ctrl);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

void FtpWindowTest::PressKey(CWnd& wnd, UINT nKey) {
  wnd.SendMessage(WM_KEYDOWN, nKey, 1);
  wnd.SendMessage(WM_KEYUP, nKey, 0xC0000001);
}

void FtpWindowTest::Activate(CNodeCtrl& ctrl, int nRow) {
  ctrl.SetFocus();
  ctrl.SelectAll(0);
  ctrl.SelectIndex(nRow, 1);
  ctrl.SetCaretIndex(nRow);
  PressKey(ctrl, VK_RETURN);
}

void WhenDialogUpImpl(std::function<bool(CDialog*)> action) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
    CDialog* pDlg = nullptr;
    if (QWidget* w = QApplication::activeModalWidget())
      pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(AfxHandleFromWidget(w)));
    if ((pDlg && pDlg->IsWindowVisible() && action(pDlg)) || ++*tries > 1000) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(20);
}

}  // namespace ftptest
