/*
 * Implements the ftp: link test helpers. CReportRecorder is a message-only window that appends
 * each message of its chosen number as a code and value pair, calls onReport, and lets Count,
 * Codes and Values read the list back. ServeData scripts the control side of one transfer around
 * the DataLink gates that the ftptest data script waits on. FtpApiTest::SetUp points WENDARO_HOME
 * at the test's own directory before it loads the socket table, and TearDown checks that no socket
 * stays open, then undoes both.
 */
#include "tests/net/ftpapi/FtpApiTestSupport.h"

#include <cstdlib>

#include <algorithm>
#include <filesystem>

#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/net/WinsockTest.h"
#include "shell/FtpLinkSession.h"

namespace ftpapitest {

CReportRecorder::CReportRecorder(UINT nMessage) : m_nMessage(nMessage) {
  CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
}

CReportRecorder::~CReportRecorder() { DestroyWindow(); }

LRESULT CReportRecorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == m_nMessage) {
    // The code travels in wParam and the value in lParam. They are recorded before onReport runs,
    // so the callback already sees its own report in the list.
    reports.push_back({static_cast<int>(wParam), static_cast<long long>(lParam)});
    if (onReport) onReport(static_cast<int>(wParam), static_cast<long long>(lParam));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int CReportRecorder::Count(int nCode) const {
  return static_cast<int>(
      std::count_if(reports.begin(), reports.end(), [nCode](const Report& r) { return r.nCode == nCode; }));
}

std::string CReportRecorder::Codes() const {
  std::string out;
  for (const Report& r : reports)
    if (r.nCode != FTPLINK_PROGRESS) out += (out.empty() ? "" : " ") + std::to_string(r.nCode);
  return out;
}

std::vector<long long> CReportRecorder::Values(int nCode) const {
  std::vector<long long> out;
  for (const Report& r : reports)
    if (r.nCode == nCode) out.push_back(r.nValue);
  return out;
}

void ServeData(ScriptedServer& control, const DataLink& link, const std::string& typeLine,
               const std::string& command, const std::string& final) {
  control.Expect(typeLine).SendLine("200 Type set");
  ExpectPort(control, link);
  // 150 is sent before the go gate opens, so the data side connects only after the data command
  // has been answered. The final reply waits for the done gate, that is, until the data script has
  // finished.
  control.SendLine("200 PORT command successful")
      .Expect(command)
      .SendLine("150 Opening data connection")
      .OpenGate(link.go)
      .WaitGate(link.done)
      .SendLine(final);
}

std::string Payload(size_t n, int seed) {
  std::string s(n, '\0');
  // For i = 1 and seed 3 the value is 131 + 21 + 0 = 152. The i >> 9 term changes every 512 bytes,
  // so the 256-byte cycle of i*131 does not repeat the same bytes.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return s;
}

void FtpApiTest::SetUp() {
  ::setenv("WENDARO_HOME", dir.File("home").c_str(), 1);
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
}

void FtpApiTest::TearDown() {
  // Nothing a test opened stays open once its clients are gone.
  EXPECT_EQ(WsOpenSocketCount(), 0);
  delete g_pNetApi;
  g_pNetApi = nullptr;
  script.reset();
  SetNetAppHooks({});
  ::unsetenv("WENDARO_HOME");
}

std::vector<std::string> FtpApiTest::Messages() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : script->Shown()) out.push_back(box.strText.str());
  return out;
}

std::vector<std::string> FtpApiTest::TempFiles() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload, a missing home/tmp gives an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("home/tmp"), ec))
    names.push_back(entry.path().filename().string());
  // Sorting makes the result independent of the order the directory yields its entries in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ftpapitest
