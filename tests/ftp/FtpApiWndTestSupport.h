#pragma once
// The link window under test: a session opened against a server on
// loopback, with the owner window recording its notifications.

#include <memory>

#include "ftp/FtpApiWnd.h"
#include "tests/net/ftpapi/FtpApiTestSupport.h"

namespace ftpapitest {

// The web view's notification message.
constexpr UINT kNotifyMsg = 0x81C;

class FtpApiWndTest : public FtpApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server and opens the session to its port as joe.
  bool Open(ScriptedServer& server);
  // Waits until the owner has seen nCount notifications of the code.
  bool WaitFor(int nCode, int nCount = 1);
  // Waits for the next FTPLINK_DONE or FTPLINK_FAILED and returns its code
  // (-1 when none came).
  int WaitOutcome();
  int Outcomes() const { return owner->Count(FTPLINK_DONE) + owner->Count(FTPLINK_FAILED); }
  // The names of the listing entries, and their kinds as "0" and "1".
  std::vector<std::string> Names() const;
  std::string Kinds() const;

  std::unique_ptr<CReportRecorder> owner;
  std::unique_ptr<CFtpApiWnd> session;
};

}  // namespace ftpapitest
