#pragma once
// Set-up of the ftp: link service tests: a loaded socket table, recorded
// message boxes, a home directory of the test's own (the service's temporary
// files go there), a window that records the reports it is sent or posted,
// and script pieces for a scripted FTP server (the data side comes from the
// FTP client tests: tests/net/ftp/FtpTestSupport.h).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/net/ftp/FtpTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

namespace ftpapitest {

using ftptest::ConnectData;
using ftptest::DataLink;
using ftptest::ExpectPort;
using ftptest::Transcript;
using testsupport::ScriptedServer;

// Records the reports that arrive as its message: the code (wParam) and the
// value (lParam), in order.
class CReportRecorder : public CWnd {
 public:
  explicit CReportRecorder(UINT nMessage);
  ~CReportRecorder() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int Count(int nCode) const;
  // The codes in order, progress left out: "0 2 3".
  std::string Codes() const;
  std::vector<long long> Values(int nCode) const;

  struct Report {
    int nCode;
    long long nValue;
  };
  std::vector<Report> reports;
  // Called for every report after it was recorded.
  std::function<void(int, long long)> onReport;

 private:
  UINT m_nMessage;
};

// Control script: the data command of a listing or retrieval with its TYPE
// and PORT accepted, 150, the data side let go, and the final reply once the
// data side is done.
void ServeData(ScriptedServer& control, const DataLink& link, const std::string& typeLine,
               const std::string& command, const std::string& final = "226 Transfer complete");

// Bytes that differ from position to position.
std::string Payload(size_t n, int seed);

class FtpApiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<std::string> Messages() const;
  // The files in the home directory's temporary place.
  std::vector<std::string> TempFiles() const;

  testsupport::TempDir dir;
  std::unique_ptr<CMessageBoxScript> script;
};

}  // namespace ftpapitest
