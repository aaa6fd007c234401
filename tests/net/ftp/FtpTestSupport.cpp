/*
 * Implements the FTP test fixture and its script helpers. SetUp loads the socket table and creates
 * the message-box recorder and a message-only owner window. Start maps port 21 to a scripted
 * server and connects a CFtpClient that reports to that window. The window records each
 * WM_FTP_STATUS, and WaitStatus and Run pump messages until a status has arrived often enough.
 * ExpectPort and ConnectData share one DataLink: the port parsed from the client's PORT line is
 * the port the data script dials once the go gate opens.
 */
#include "tests/net/ftp/FtpTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <regex>

#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/net/WinsockTest.h"
#include "shell/Globals.h"
#include "tests/support/Pump.h"

namespace ftptest {

COwnerWnd::COwnerWnd() {
  // HWND_MESSAGE makes a message-only window, so the statuses the client sends arrive without
  // anything being shown.
  CreateEx(0, nullptr, "ftp", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
}

COwnerWnd::~COwnerWnd() { DestroyWindow(); }

void COwnerWnd::SetStatusText(const char* pszText, int nPane) {
  // The clients are expected to write only to pane 0; every text is kept, with null stored as an
  // empty string.
  EXPECT_EQ(nPane, 0);
  texts.push_back(pszText ? pszText : "");
}

LRESULT COwnerWnd::SendNlst() {
  ++nlstRequests;
  // Forwards the listing request only once a test has set owner->client; it is counted either way.
  if (client) client->DoCommand("nlst", FTP_CMD_NLST);
  return 0;
}

LRESULT COwnerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_FTP_STATUS) {
    // The status code travels in wParam, and lParam is expected to be unused.
    EXPECT_EQ(lParam, 0);
    statuses.push_back(static_cast<int>(wParam));
    if (onStatus) onStatus(static_cast<int>(wParam));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int COwnerWnd::Count(int nStatus) const {
  return static_cast<int>(std::count(statuses.begin(), statuses.end(), nStatus));
}

std::string COwnerWnd::Statuses() const {
  std::string out;
  for (int s : statuses) out += (out.empty() ? "" : " ") + std::to_string(s);
  return out;
}

void ExpectPort(ScriptedServer& control, const DataLink& link) {
  control.ExpectPrefix("port ").Do([link](ScriptedServer::Session& s) {
    *link.portLine = s.LastLine();
    int a[6];
    // Parses the six numbers and accepts only 127,0,0,1 as the address. The port is p1*256+p2, so
    // "port 127,0,0,1,19,137" gives 19*256+137 = 5001.
    if (std::sscanf(s.LastLine().c_str(), "port %d,%d,%d,%d,%d,%d", &a[0], &a[1], &a[2], &a[3], &a[4],
                    &a[5]) != 6 ||
        a[0] != 127 || a[1] != 0 || a[2] != 0 || a[3] != 1) {
      s.Fail("not a PORT to 127.0.0.1: " + s.LastLine());
      // Returning false makes the scripted step fail, with the line in the report.
      return false;
    }
    *link.port = a[4] * 256 + a[5];
    return true;
  });
}

void ConnectData(ScriptedServer& data, const DataLink& link, const std::string& strFrom) {
  // The data script blocks on the go gate, so it dials only after the control script has opened it
  // and the port has been recorded.
  data.WaitGate(link.go).Do(
      [link, strFrom](ScriptedServer::Session& s) { return s.ConnectTo(*link.port, strFrom); });
}

void ServeLogin(ScriptedServer& control) {
  control.SendLine("220 Scripted FTP ready")
      .Expect("user joe")
      .SendLine("331 Password required for joe")
      .Expect("pass secret")
      .SendLine("230 User joe logged in");
}

std::string Transcript(const std::string& received) {
  // The port numbers change from run to run. "port 127,0,0,1,19,137" becomes "port
  // 127,0,0,1,P1,P2", so transcripts can be compared as fixed text.
  static const std::regex port("port (\\d+),(\\d+),(\\d+),(\\d+),\\d+,\\d+");
  return std::regex_replace(received, port, "port $1,$2,$3,$4,P1,P2");
}

void FtpTest::SetUp() {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
  owner = std::make_unique<COwnerWnd>();
}

void FtpTest::TearDown() {
  // The client goes first because it was given a pointer to the owner window.
  client.reset();
  owner.reset();
  portMap.reset();
  // Nothing a test opened stays open once its clients are gone.
  EXPECT_EQ(WsOpenSocketCount(), 0);
  delete g_pNetApi;
  g_pNetApi = nullptr;
  script.reset();
  // Clears any application hooks a test set, so the next test starts without them.
  SetNetAppHooks({});
}

bool FtpTest::Start(ScriptedServer& server) {
  server.Start();
  // The old mapping goes first: its destructor restores what it found.
  portMap.reset();
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{21, server.Port()}});
  client = std::make_unique<CFtpClient>(owner.get(), "127.0.0.1", "joe", "secret");
  owner->client = client.get();
  return client->Connect() == TRUE;
}

bool FtpTest::WaitStatus(int nStatus, int nCount, int nTimeoutMs) {
  return testsupport::PumpUntil([&] { return owner->Count(nStatus) >= nCount; }, nTimeoutMs);
}

bool FtpTest::Run(const CString& command, int nKind, int nStatus) {
  // Counting first makes Run wait for a new occurrence of the status, not one left over from an
  // earlier command.
  int before = owner->Count(nStatus);
  client->DoCommand(command, nKind);
  return WaitStatus(nStatus, before + 1);
}

std::vector<std::string> FtpTest::Messages() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : script->Shown()) out.push_back(box.strText.str());
  return out;
}

}  // namespace ftptest
