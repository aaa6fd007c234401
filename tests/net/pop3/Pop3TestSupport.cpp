/*
 * Implements the shared POP3 test fixture and the window that records what a job reports. SetUp
 * points the program's global paths at a temporary directory, loads the socket table, writes the
 * mailbox settings and creates a fresh server folder and job window. TearDown drops the folder and
 * window, pumps messages briefly, then frees the socket table and the message-box script. RunJobAt
 * starts a session that reports to the window and pumps until a new final report arrives. The
 * Serve helpers each append one exchange to a ScriptedServer script, and MultiLine produces the
 * dot-stuffed form of every multi-line reply.
 */
#include "tests/net/pop3/Pop3TestSupport.h"

#include <algorithm>
#include <filesystem>

#include "mail/store/MailMsg.h"
#include "net/MailMessages.h"
#include "net/NetApi.h"
#include "net/PopStore.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "shell/Globals.h"
#include "shell/MailboxSettings.h"
#include "tests/support/Pump.h"

namespace pop3test {

CJobWindow::CJobWindow() {
  // The HWND_MESSAGE parent makes a message-only window: it can receive the job's messages but is
  // never shown, so the 10 by 10 size does not matter.
  CreateEx(0, nullptr, "job", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
}

CJobWindow::~CJobWindow() { DestroyWindow(); }

// A null text is stored as an empty string, so statuses holds exactly one entry per call.
void CJobWindow::SetMailFrameStatus(const char* pszText, int) { statuses.push_back(pszText ? pszText : ""); }

LRESULT CJobWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The job's messages are taken as the id range from WM_MAIL_STATUSTEXT to
  // WM_MAIL_SENTMSGCHANGED; these are recorded and answered with 0, and all other messages go to
  // the base window procedure.
  if (message >= WM_MAIL_STATUSTEXT && message <= WM_MAIL_SENTMSGCHANGED) {
    reports.push_back({message, wParam, lParam});
    if (message == WM_MAIL_PROGRESS) progress.push_back(static_cast<int>(wParam));
    if (message == WM_MAILMSG_UPDATE) {
      // For WM_MAILMSG_UPDATE, lParam is read as the job's CPopRequest. A request with no message
      // is recorded with "-", so wParam 1 with record id "abc" gives "1 abc", and with no message
      // gives "1 -".
      auto* request = reinterpret_cast<CPopRequest*>(lParam);
      updates.push_back(std::to_string(wParam) + " " + (request->message ? request->message->id.str() : "-"));
    }
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int CJobWindow::Count(UINT message) const {
  return static_cast<int>(
      std::count_if(reports.begin(), reports.end(), [&](const Report& r) { return r.message == message; }));
}

std::vector<UINT> CJobWindow::Finals() const {
  std::vector<UINT> out;
  // The done and failed messages are the range from WM_POP_HEADERS_DONE to WM_POP_DELETE_FAILED,
  // plus the two NEWMAIL2 messages outside that range. They are kept in arrival order.
  for (const Report& r : reports)
    if ((r.message >= WM_POP_HEADERS_DONE && r.message <= WM_POP_DELETE_FAILED) ||
        r.message == WM_POP_NEWMAIL2_DONE || r.message == WM_POP_NEWMAIL2_FAILED)
      out.push_back(r.message);
  return out;
}

std::string ServerMessage::Headers() const {
  // The cut comes after the first CR LF of the blank-line pair, so the last header keeps its line
  // end: "A: 1\r\n\r\nbody" gives "A: 1\r\n". A text with no blank line counts entirely as
  // headers.
  size_t end = text.find("\r\n\r\n");
  return end == std::string::npos ? text : text.substr(0, end + 2);
}

std::string MakeMessage(const std::string& id, const std::string& subject, int nLines) {
  std::string text = "From: Jane <jane@example.org>\r\nTo: joe@example.net\r\nSubject: " + subject + "\r\n";
  // An empty id leaves out the Message-ID header.
  if (!id.empty()) text += "Message-ID: <" + id + ">\r\n";
  text += "\r\n";
  for (int i = 0; i < nLines; ++i) text += "Line " + std::to_string(i + 1) + " of " + subject + "\r\n";
  return text;
}

// Each CR LF-separated line that starts with '.' gets one more dot, and ".\r\n" closes the reply.
// ".x\r\ny" becomes "..x\r\ny\r\n.\r\n". A final CR LF adds no empty line, inner empty lines are
// kept, and empty text gives only ".\r\n".
std::string MultiLine(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (text[start] == '.') out += '.';
    out += text.substr(start, end - start) + "\r\n";
    start = end + 2;
  }
  return out + ".\r\n";
}

void Pop3Test::SetUp() {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  m_script = std::make_unique<CMessageBoxScript>();
  home = m_tmp.Path() + "/";
  g_ExeDir = home.c_str();
  g_DataDir = home.c_str();
  g_ProfileFile = (home + "pavlune.ini").c_str();
  g_MailboxDir = (home + "mail/").c_str();
  g_MailboxSection = "TestBox";
  g_ScratchPath = (home + "mail/scratch.tmp").c_str();
  g_ReadMailPath = (home + "mail/readmail.tmp").c_str();
  AfxCreateDirectory(g_MailboxDir);
  AfxCreateDirectory(g_MailboxDir + "msg");
  AfxCreateDirectory(g_MailboxDir + "attachm");
  WriteSettings(0);
  folder = std::make_unique<CPopServer>();
  folder->SetName("DB");
  folder->SetFile(g_MailboxDir + "popdb");
  folder->host = "127.0.0.1";
  window = std::make_unique<CJobWindow>();
  // The global retrieved-but-undeleted count is cleared so no earlier test's count carries over.
  g_nMsgRetrievedUndeleted = 0;
}

void Pop3Test::TearDown() {
  folder.reset();
  window.reset();
  testsupport::PumpFor(10);
  delete g_pNetApi;
  g_pNetApi = nullptr;
  m_script.reset();
}

void Pop3Test::WriteSettings(int afterDownload) {
  const char* ini = g_ProfileFile;
  WritePrivateProfileString("ZO3Duvod", "Current User", "Test Box", ini);
  WritePrivateProfileString("Mailbox", "Test Box", "TestBox", ini);
  WritePrivateProfileString("TestBox", "LoginName", "joe", ini);
  WritePrivateProfileString("TestBox", "PWD", ScramblePassword(CString("secret")), ini);
  WritePrivateProfileString("TestBox", "RurUZAruzIvadev", "1", ini);
  WritePrivateProfileString("TestBox", "AfterDownload", afterDownload ? "1" : "0", ini);
}

bool Pop3Test::RunJob(int job, testsupport::ScriptedServer& server, const std::vector<std::string>& ids,
                      int port) {
  // Port 0 means the scripted server's own port. Any other port aims the job elsewhere while the
  // script still runs.
  return RunJobAt(job, port ? port : server.Port(), ids);
}

bool Pop3Test::RunJobAt(int job, int port, const std::vector<std::string>& ids, int nTimeoutMs) {
  folder->port = port;
  CStringList list;
  for (const auto& id : ids) list.AddTail(CString(id.c_str()));
  // The final reports are counted before the start, so the wait ends only on a final report from
  // this job, even when the window is reused across jobs.
  size_t before = window->Finals().size();
  if (!StartPopSession(folder.get(), window.get(), job, &list)) return false;
  // The 2000 ms quit timeout limits how long the client waits for QUIT's answer, which keeps the
  // closing pump short.
  GetPopClient(folder.get())->SetQuitTimeout(2000);
  bool ended = testsupport::PumpUntil([&] { return window->Finals().size() > before; }, nTimeoutMs);
  // The extra 20 ms lets messages posted after the final report be recorded before the client is
  // closed. The return value says whether a final report came in time, not whether the job
  // succeeded.
  testsupport::PumpFor(20);
  ClosePopClient(folder.get());
  return ended;
}

void Pop3Test::ServeLogin(testsupport::ScriptedServer& server, const std::string& password) {
  server.SendLine("+OK POP3 ready")
      .Expect("USER joe")
      .SendLine("+OK")
      .Expect("PASS " + password)
      .SendLine("+OK logged in");
}

void Pop3Test::ServeListing(testsupport::ScriptedServer& server, const std::vector<ServerMessage>& msgs,
                            bool bUidl, const std::string& listStatus) {
  std::string list = listStatus + "\r\n";
  std::string uidl = "+OK\r\n";
  for (size_t i = 0; i < msgs.size(); ++i) {
    // A message numbered 0 takes its position from 1, so the LIST and UIDL numbers match
    // ServeTops.
    int n = msgs[i].number ? msgs[i].number : static_cast<int>(i + 1);
    list += std::to_string(n) + " " + std::to_string(msgs[i].text.size()) + "\r\n";
    uidl += std::to_string(n) + " " + msgs[i].uidl + "\r\n";
  }
  server.Expect("LIST").Send(list + ".\r\n");
  // With no messages, the client is not expected to ask for UIDL. With bUidl false, UIDL gets -ERR
  // instead of a listing.
  if (msgs.empty()) return;
  server.Expect("UIDL").Send(bUidl ? uidl + ".\r\n" : std::string("-ERR not supported\r\n"));
}

void Pop3Test::ServeTops(testsupport::ScriptedServer& server, const std::vector<ServerMessage>& msgs,
                         const std::string& topStatus) {
  for (size_t i = 0; i < msgs.size(); ++i) {
    int n = msgs[i].number ? msgs[i].number : static_cast<int>(i + 1);
    // Headers() ends in CR LF, so the added CR LF is the blank line that ends the header block of
    // TOP n 0.
    server.Expect("TOP " + std::to_string(n) + " 0")
        .Send(topStatus + "\r\n" + MultiLine(msgs[i].Headers() + "\r\n"));
  }
}

void Pop3Test::ServeRetr(testsupport::ScriptedServer& server, const ServerMessage& msg) {
  // This uses msg.number as it stands, without the position fallback that the listing helpers
  // apply.
  server.Expect("RETR " + std::to_string(msg.number)).Send("+OK message follows\r\n" + MultiLine(msg.text));
}

void Pop3Test::ServeDele(testsupport::ScriptedServer& server, int number) {
  server.Expect("DELE " + std::to_string(number)).SendLine("+OK deleted");
}

void Pop3Test::ServeQuit(testsupport::ScriptedServer& server, const std::string& reply) {
  server.Expect("QUIT").SendLine(reply).Close();
}

std::vector<std::string> Pop3Test::StoreFiles() const { return testsupport::MailStoreFiles(home + "mail/"); }

int Pop3Test::RecordsOnDisk() const {
  // A separate folder object reads the file anew, so the count shows what was written to disk
  // rather than what the test's folder holds in memory.
  CPopServer fresh;
  fresh.SetFile(folder->GetFile());
  return fresh.GetMessageCount();
}

std::vector<std::string> Pop3Test::Shown() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : m_script->Shown()) out.push_back(box.strText.str());
  return out;
}

}  // namespace pop3test
