/*
 * Prepares and undoes each FTP window test, and provides helpers that work the panes the way a
 * user does. SetUp loads Winsock, points the program directory and profile at the test's home
 * directory, sets the mail domain, creates the main window and registers the FTP template.
 * TearDown destroys that window before it deletes the net object. The shell services are replaced:
 * a gif extension gets kind 'g' and any other gets -1, and every open request is recorded in
 * opened and reported as done.
 */
#include "tests/ftp/FtpWindowSupport.h"

#include "net/NetApi.h"
#include "platform/treectl/TreeCtl.h"
#include "shell/Globals.h"
#include "shell/Services.h"

namespace ftptest {

void FtpWindowTest::SetUp() {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  g_ExeDir = CString((home.Path() + "/").c_str());
  g_ProfileFile = CString((home.Path() + "/pavlune.ini").c_str());
  g_MailDomain = "example.net";
  ASSERT_TRUE(main.Create(900, 600));
  m_pMainFrame = main.Get();
  m_pTemplate = main.AddTemplate(7, RUNTIME_CLASS(CFtpDoc), RUNTIME_CLASS(CFtpMDIChildWnd),
                                 RUNTIME_CLASS(CFtpFileView));
  TestApp().m_pFtpTemplate = m_pTemplate;
  CShellServices& services = ShellServices();
  services.getFileKind = [](const CString& path, CString& command) {
    command.Empty();
    // With no dot, ReverseFind gives -1, so Mid(0) takes the whole path as the extension.
    CString ext = path.Mid(path.ReverseFind('.') + 1);
    return ext == "gif" ? static_cast<int>('g') : -1;
  };
  services.openFile = [this](const CString& path, int kind, const CString&) {
    opened.push_back({path.str(), kind});
    return TRUE;
  };
}

void FtpWindowTest::TearDown() {
  main.Destroy();
  delete g_pNetApi;
  g_pNetApi = nullptr;
}

CFtpMDIChildWnd* FtpWindowTest::OpenWindow(const CFtpHostEntry* pEntry) {
  // The new window is found by counting the template's documents before and after, then taking the
  // first one past the old count.
  size_t before = testsupport::DocumentsOf(m_pTemplate).size();
  if (!OpenFtpWindow(pEntry)) return nullptr;
  std::vector<CDocument*> docs = testsupport::DocumentsOf(m_pTemplate);
  return docs.size() > before ? testsupport::FrameOf<CFtpMDIChildWnd>(docs[before]) : nullptr;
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

void FtpWindowTest::Activate(CNodeCtrl& ctrl, int nRow) {
  ctrl.SetFocus();
  ctrl.SelectAll(0);
  ctrl.SelectIndex(nRow, 1);
  ctrl.SetCaretIndex(nRow);
  PressKey(ctrl, VK_RETURN);
}

}  // namespace ftptest
