#pragma once
// Set-up of the IRC connection tests: a loaded socket table, recorded
// message boxes, a profile of their own, and a session that plays the chat
// document and the server window: its window records every WM_IRC_EVENT,
// its receive handler records each block and splits it into lines the way
// the session document does.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/IrcClient.h"
#include "platform/core/String.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "tests/net/irc/LoopbackPeer.h"
#include "tests/support/Fixtures.h"

namespace irctest {

// The lines of a block as the session document takes them: trailing LF and
// then CR characters removed, the rest cut at each CR LF.
std::vector<std::string> SplitBlock(const std::string& block);

struct IrcEvent {
  int code;
  std::string text;
};

class COwnerWnd : public CWnd {
 public:
  COwnerWnd();
  ~COwnerWnd() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int Count(int nCode) const;
  // The codes in order: "7 1 10".
  std::string Codes() const;

  std::vector<IrcEvent> events;
  // Called after an event was recorded, while the client waits for it.
  std::function<void(int)> onEvent;
};

// One chat session: the window, the connection and what it received.
struct Session {
  Session();
  ~Session();
  // The received lines joined with '\n', for failed assertions.
  std::string Transcript() const;
  // Whether a received line starts with prefix.
  bool HasLine(const std::string& prefix) const;

  std::unique_ptr<COwnerWnd> owner;
  std::unique_ptr<CIrcClient> client;
  std::vector<std::string> blocks;
  std::vector<std::string> lines;
  // Called after each block was recorded, inside the receive handler.
  std::function<void(const char*)> onBlock;
};

class IrcTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<std::string> Messages() const;
  // Writes [section] key=value to the test's profile.
  void SetProfile(const char* pszSection, const char* pszKey, const char* pszValue);

  testsupport::TempDir home;
  std::unique_ptr<CMessageBoxScript> script;
  CString oldProfile;
};

}  // namespace irctest
