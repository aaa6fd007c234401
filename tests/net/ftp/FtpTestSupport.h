#pragma once
// Set-up of the FTP client tests: a loaded socket table, recorded message
// boxes, a window that plays the FTP window's part (records the status codes,
// texts and progress the clients report), and script pieces for a scripted
// FTP server whose data side connects to the port the client announces.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/FtpClient.h"
#include "net/FtpDataClient.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

namespace ftptest {

using testsupport::ScriptedServer;
using testsupport::ScriptGate;

// The FTP window's part.
class COwnerWnd : public CWnd, public CFtpClientOwner {
 public:
  COwnerWnd();
  ~COwnerWnd() override;

  CWnd* GetFtpStatusWindow() override { return this; }
  void SetStatusText(const char* pszText, int nPane) override;
  void UpdateProgress(long long nBytes) override { progress.push_back(nBytes); }
  LRESULT SendNlst() override;
  void ClearBusy() override { ++busyCleared; }
  int GetListingMode() override { return listingMode; }
  void SetRefreshAfterDelete() override { ++refreshAfterDelete; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int Count(int nStatus) const;
  // The status codes as text, in order: "0 5 3 ...".
  std::string Statuses() const;

  CFtpClient* client = nullptr;
  std::vector<int> statuses;
  std::vector<std::string> texts;
  std::vector<long long> progress;
  int busyCleared = 0;
  int listingMode = 1;
  int refreshAfterDelete = 0;
  int nlstRequests = 0;
  // Called for every WM_FTP_STATUS after it was recorded.
  std::function<void(int)> onStatus;
};

// The data side of one transfer: the control script learns the port from
// the client's PORT line (ExpectPort) and opens the gate go once the data
// command has come; the data script waits for it and connects there
// (ConnectData), and opens done when it has finished.
struct DataLink {
  std::shared_ptr<ScriptGate> go = std::make_shared<ScriptGate>();
  std::shared_ptr<ScriptGate> done = std::make_shared<ScriptGate>();
  std::shared_ptr<std::atomic<int>> port = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::string> portLine = std::make_shared<std::string>();
};

// Control script: reads "port h1,h2,h3,h4,p1,p2" and records the port; the
// address must be 127.0.0.1.
void ExpectPort(ScriptedServer& control, const DataLink& link);
// Data script: waits for the gate go and connects to the port announced
// (from the loopback address given, or 127.0.0.1).
void ConnectData(ScriptedServer& data, const DataLink& link, const std::string& strFrom = std::string());
// Control script: greeting, user joe, pass secret, 230.
void ServeLogin(ScriptedServer& control);

// The received bytes with the PORT line's port numbers replaced by "P1,P2".
std::string Transcript(const std::string& received);

class FtpTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Connects a client (owned by the test) to the server's port as port 21.
  bool Start(ScriptedServer& server);
  // Gives the client a command and waits for the next status of the given
  // code (FTP_STATUS_COMPLETE by default).
  bool Run(const CString& command, int nKind, int nStatus = FTP_STATUS_COMPLETE);
  bool WaitStatus(int nStatus, int nCount = 1, int nTimeoutMs = 10000);
  std::vector<std::string> Messages() const;

  testsupport::TempDir dir;
  std::unique_ptr<COwnerWnd> owner;
  std::unique_ptr<CFtpClient> client;
  std::unique_ptr<CMessageBoxScript> script;
  std::unique_ptr<testsupport::PortMapGuard> portMap;
};

}  // namespace ftptest
