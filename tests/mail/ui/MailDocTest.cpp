/*
 * Supplies the test pane and fixture for the mail document tests. CTestPane is a view that logs
 * each call the document makes on it as a line in calls, in order, so tests can compare the
 * sequence. Its StartPopSession either passes the job to the real POP session starter or returns
 * startResult. Its handler for the done message can drive the next GetNewMail round. The fixture
 * points program globals and the profile at a temporary mailbox "Test Box", writes folder trees
 * and folder files there, and keeps panes alive until TearDown.
 */
#include "tests/mail/ui/MailDocTest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "mail/store/DatabaseFileMapping.h"
#include "mail/store/FolderName.h"
#include "mail/store/MailFolderTree.h"
#include "mail/ui/MailSettings.h"
#include "net/MailMessages.h"
#include "net/NetHooks.h"
#include "net/PopStore.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "shell/SuiteAppBase.h"

namespace maildoctest {

void CTestPane::SetPopFolder(CPopServer* pFolder) { calls.push_back("follow " + pFolder->GetName().str()); }

// Logs "job <n> <folder>: <ids>", e.g. "job 2 DB: a b" for ids a and b. A real session starts only
// when realJobs is set.
BOOL CTestPane::StartPopSession(CPopServer* pFolder, int nJob, CStringList* pIds) {
  std::string call = "job " + std::to_string(nJob) + " " + pFolder->GetName().str() + ":";
  for (POSITION pos = pIds->GetHeadPosition(); pos;) call += " " + pIds->GetNext(pos).str();
  calls.push_back(call);
  if (realJobs) return ::StartPopSession(pFolder, this, nJob, pIds);
  return startResult;
}

void CTestPane::SetNextCurrentMessage(CMailFolder* pFolder, CStringList& ids) {
  std::string call = "next in " + pFolder->GetName().str() + ":";
  for (POSITION pos = ids.GetHeadPosition(); pos;) call += " " + ids.GetNext(pos).str();
  calls.push_back(call);
}

void CTestPane::RefreshMessageList(int keepSelection) {
  calls.push_back("refresh " + std::to_string(keepSelection));
}

LRESULT CTestPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_POP_NEWMAIL_DONE:
      // lParam carries the CPopRequest of the finished job; its folder name is logged.
      calls.push_back("done " +
                      static_cast<CPopRequest*>(reinterpret_cast<void*>(lParam))->folder->GetName().str());
      // Asking the document for new mail again continues the round; a FALSE reply marks the round
      // as ended through newMailEnded.
      if (newMailDoc && !newMailDoc->GetNewMail(this, FALSE)) newMailEnded = true;
      return 0;
    case WM_POP_NEWMAIL_FAILED:
      calls.push_back("failed");
      newMailFailed = true;
      return 0;
    // Progress and status messages are swallowed, so they neither reach CView nor appear in calls.
    case WM_SET_POP_CLIENT:
    case WM_MAIL_PROGRESS:
    case WM_MAILMSG_UPDATE:
    case WM_MAIL_STATUSTEXT:
    case WM_MAIL_CONNLOST:
      return 0;
    default:
      return CView::WindowProc(message, wParam, lParam);
  }
}

// The record carries a Message-ID header holding the same id in angle brackets, the form MakeKey
// reduces to the bare id. The caller owns the returned object.
CMailMsg* MakeMsg(const char* id, const char* subject) {
  CMailMsg* msg = new CMailMsg;
  msg->id = id;
  msg->subject = subject;
  msg->from = "Jane <jane@example.org>";
  msg->date = "01/02/98 10:00:00";
  msg->sizeText = "0000100";
  CString line;
  line.Format("Message-ID: <%s>", id);
  msg->headerLines.AddTail(line);
  return msg;
}

void MailDocTest::SetUp() {
  home = m_tmp.Path() + "/";
  mailDir = home + "mail/";
  g_ExeDir = home.c_str();
  g_DataDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  g_MailboxDir = mailDir.c_str();
  g_MailboxName = "Test Box";
  g_MailboxSection = "TestBox";
  g_MailboxLogin = "joe";
  g_MailboxPassword = "secret";
  g_bMailboxInProgramDir = FALSE;
  g_PopHost = "127.0.0.1";
  g_SmtpHost = "127.0.0.1";
  // Globals outlive a test, so the retrieval counter is reset to zero each time.
  g_nMsgRetrievedUndeleted = 0;
  AfxCreateDirectory(g_MailboxDir);
  // Profile entries name "Test Box" as primary and current mailbox and map it to section TestBox,
  // with a login and a scrambled password.
  SetIni("ZO3Duvod", "Primary", "Test Box");
  SetIni("ZO3Duvod", "Current User", "Test Box");
  SetIni("Mailbox", "Test Box", "TestBox");
  SetIni("TestBox", "LoginName", "joe");
  SetIni("TestBox", "PWD", ScramblePassword(CString("secret")));
  SetIni("TestBox", "RurUZAruzIvadev", "0");
  SetIni("TestBox", "AfterDownload", "1");
  // Default hooks, so no hook a previous test installed carries over.
  SetNetAppHooks(CNetAppHooks());
  script = std::make_unique<CMessageBoxScript>();
}

void MailDocTest::TearDown() {
  // Panes are destroyed first; the checks below then require that no document is still registered
  // as sink or filter document.
  m_panes.clear();
  SetNetAppHooks(CNetAppHooks());
  EXPECT_EQ(nullptr, GetServerMessageSink()) << "a closed document is no sink";
  EXPECT_EQ(nullptr, GetMailFilterDocument()) << "a closed document is no filter document";
  script.reset();
}

std::string MailDocTest::FolderFile(const char* name) const {
  std::string file = name;
  // Folder files use the lower-cased name: "SentMsg" lives in mail/sentmsg.
  for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return mailDir + file;
}

std::string MailDocTest::DatabaseFile() const {
  CDatabaseFileMapping mapping;
  return mapping.GetInboxFile().str();
}

void MailDocTest::WriteTree(const std::vector<ServerNode>& servers, const std::vector<const char*>& folders) {
  CMailFolderTree tree;
  for (const ServerNode& s : servers)
    tree.servers.AddTail(new CPopServerName("joe", "", "127.0.0.1", static_cast<WORD>(s.port), s.tag,
                                            (mailDir + "server-" + s.tag).c_str()));
  for (const char* name : folders) tree.folders.AddTail(new CFolderName(name, FolderFile(name).c_str(), 0));
  MailStoreResult result;
  ASSERT_TRUE(tree.Save((mailDir + "mailfold.bin").c_str(), result));
}

void MailDocTest::WriteStandardTree(const std::vector<const char*>& more) {
  std::vector<const char*> folders = {"Inbox", "Outbox", "SentMsg", "Trash"};
  folders.insert(folders.end(), more.begin(), more.end());
  // The standard tree has one server tagged "DB", the four standard folders and then any extra
  // ones.
  WriteTree({{"DB"}}, folders);
}

void MailDocTest::WriteFolder(const std::string& file, const std::vector<CMailMsg*>& msgs) {
  // The old file is removed first, so the saved folder holds exactly msgs.
  std::remove(file.c_str());
  CFolder folder("writer", file.c_str());
  for (CMailMsg* msg : msgs) folder.AddMessage(msg);
  ASSERT_TRUE(folder.Save());
}

std::vector<std::string> MailDocTest::IdsOnDisk(const std::string& file) const {
  CFolder folder("reader", file.c_str());
  std::vector<std::string> ids;
  int pos = folder.GetFirstMsgPos();
  while (CMailMsg* msg = folder.GetNextMsg(pos)) ids.push_back(msg->id.str());
  // Sorted, so tests compare ids regardless of their order in the file.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::unique_ptr<CGetMailDoc> MailDocTest::Open() {
  auto doc = std::make_unique<CGetMailDoc>();
  // With auto-delete off, removing the last view does not delete the document, so the returned
  // unique_ptr stays its only owner.
  doc->m_bAutoDelete = FALSE;
  if (!doc->OnNewDocument()) return nullptr;
  return doc;
}

CTestPane* MailDocTest::AttachPane(CGetMailDoc& doc) {
  // Panes live in m_panes so they outlast the document's calls; AttachPane gives a view with no
  // window.
  m_panes.push_back(std::make_unique<CTestPane>());
  doc.AddView(m_panes.back().get());
  return m_panes.back().get();
}

CTestPane* MailDocTest::CreatePaneWindow(CGetMailDoc& doc) {
  m_panes.push_back(std::make_unique<CTestPane>());
  CCreateContext context;
  context.m_pCurrentDoc = &doc;
  CTestPane* pane = m_panes.back().get();
  EXPECT_TRUE(
      pane->CreateEx(0, nullptr, "pane", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr, &context));
  return pane;
}

std::vector<std::string> MailDocTest::Shown() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : script->Shown()) out.push_back(box.strText.str());
  return out;
}

void MailDocTest::ClearShown() { script->Clear(); }

std::string MailDocTest::Ini(const char* section, const char* key) const {
  char buf[512];
  // "<missing>" comes back for a key the profile lacks, which tells absence apart from an empty
  // value.
  GetPrivateProfileString(section, key, "<missing>", buf, sizeof buf, g_ProfileFile);
  return buf;
}

void MailDocTest::SetIni(const char* section, const char* key, const char* value) const {
  WritePrivateProfileString(section, key, value, g_ProfileFile);
}

}  // namespace maildoctest
