#pragma once
// Shared set-up of the HTTP client tests: a loaded socket table, recorded
// message boxes, an empty cookie store in a directory of its own, and an
// owner window and a status window that record every web message.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Cookies.h"
#include "net/HttpClient.h"
#include "net/NetApi.h"
#include "net/WebHooks.h"
#include "net/WebMessages.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

namespace httptest {

// A hidden window that records the web messages it receives.
class CWebRecorder : public CWnd {
 public:
  BOOL CreateHidden() {
    return CreateEx(0, nullptr, "recorder", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Forgets every message recorded.
  void Clear();
  int Count(UINT message) const;
  // The message names in order, status texts and progress left out.
  std::string Reports() const;
  std::vector<std::string> texts;  // WM_WEB_STATUS_TEXT
  std::vector<int> progress;       // WM_WEB_PROGRESS
  std::string body;                // the bytes of every WM_WEB_DATA
  int chunks = 0;
  std::vector<UINT> messages;
  // Called for each message after it was recorded; its result is the
  // answer (WM_WEB_DATA is answered 1 without it).
  std::function<LRESULT(UINT, LPARAM)> onMessage;
};

std::string MessageName(UINT message);

// Reads one request: its lines up to the empty line, then the body that
// its Content-Length announces. The request is appended to *pOut.
testsupport::ScriptedServer::Step ReadRequest(std::shared_ptr<std::string> out);

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A client whose request is for the address given (a path on the
  // scripted server when it begins with "/").
  std::unique_ptr<CHttpClient> MakeClient(const std::string& address, int port);
  // Connects to 127.0.0.1:port and runs until the client sent its final
  // report; false when none came, or when the recorder already held one
  // (each exchange starts from a Fresh recorder).
  bool Run(CHttpClient& client, int port, int nTimeoutMs = 20000);
  // Empties both recorders, as each case of a table starts.
  void Fresh();
  bool Ended() const;
  std::vector<std::string> Boxes() const;

  testsupport::TempDir dir;
  CWebRecorder owner, status;
  std::unique_ptr<CMessageBoxScript> script;
};

}  // namespace httptest
