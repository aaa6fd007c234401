#pragma once
// A Telnet connection as the Telnet window makes one, for the client and
// interop tests: a hidden window that records the client's status texts and
// state messages and disconnects on a closed connection as the window does,
// a headless terminal, and the client.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "telnet/TelnetClient.h"
#include "telnet/VT100Terminal.h"

namespace telnettest {

// Loads the socket table for the test and records message boxes.
class NetTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<std::string> Messages() const;

  std::unique_ptr<CMessageBoxScript> script;
};

class RecordingOwner : public CWnd, public CTelnetOwner {
 public:
  RecordingOwner();
  ~RecordingOwner() override;
  void SetStatusText(LPCTSTR pszText) override { statuses.push_back(pszText ? pszText : ""); }
  HWND GetTelnetStateWindow() override { return m_hWnd; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::string Events() const;

  std::vector<std::string> statuses;
  std::vector<int> states;
  CTelnetClient* client = nullptr;
};

struct TelnetSession {
  TelnetSession();
  ~TelnetSession();
  BOOL Connect(const char* pszHost, int nPort);
  bool Closed() const;
  // The screen dump of the terminal (TelnetTestSupport.h).
  std::string Screen() const;
  bool ScreenHas(const std::string& text) const;
  // Sends the bytes as typed.
  void Type(const std::string& bytes);

  RecordingOwner owner;
  CVT100Terminal terminal;
  std::unique_ptr<CTelnetClient> client;
};

}  // namespace telnettest
