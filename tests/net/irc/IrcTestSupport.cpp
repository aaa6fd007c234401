/*
 * Provides the harness for the IRC tests. COwnerWnd is a hidden message-only window that records
 * each WM_IRC_EVENT and then calls onEvent. Session owns such a window and a CIrcClient bound to
 * it, and records each received block and its lines before calling onBlock. The IrcTest fixture
 * loads the socket library, captures message boxes and points the profile at a file in a temporary
 * home, then undoes all of this in TearDown.
 */
#include "tests/net/irc/IrcTestSupport.h"

#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/core/Profile.h"
#include "platform/net/WinsockTest.h"
#include "shell/Globals.h"

namespace irctest {

// Trailing LFs are removed before trailing CRs, so "a\r\nb\r\n" becomes "a\r\nb" and splits into
// "a" and "b". An empty block gives one empty line, not none.
std::vector<std::string> SplitBlock(const std::string& block) {
  std::string text = block;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  while (!text.empty() && text.back() == '\r') text.pop_back();
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    // Only CR LF splits, so a bare LF or CR stays inside its line.
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

COwnerWnd::COwnerWnd() {
  // With HWND_MESSAGE as parent the window is message-only: it is never shown but still receives
  // posted messages.
  CreateEx(0, nullptr, "irc", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
}

COwnerWnd::~COwnerWnd() { DestroyWindow(); }

LRESULT COwnerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_IRC_EVENT) return CWnd::WindowProc(message, wParam, lParam);
  // lParam carries the event text. A null pointer fails the check but is still recorded, as "".
  const char* pszText = reinterpret_cast<const char*>(lParam);
  EXPECT_NE(pszText, nullptr);
  events.push_back({static_cast<int>(wParam), pszText ? pszText : ""});
  // The event is recorded before onEvent runs, so the callback already sees it in events.
  if (onEvent) onEvent(static_cast<int>(wParam));
  return 1;
}

int COwnerWnd::Count(int nCode) const {
  int n = 0;
  // Each comparison adds 1 when it is true and 0 when it is false.
  for (const IrcEvent& e : events) n += e.code == nCode;
  return n;
}

std::string COwnerWnd::Codes() const {
  std::string out;
  // Codes 7 and then 11 give "7 11", with no leading or trailing space.
  for (const IrcEvent& e : events) out += (out.empty() ? "" : " ") + std::to_string(e.code);
  return out;
}

// owner is declared before client, so owner.get() is already valid when the client is constructed.
Session::Session() : owner(std::make_unique<COwnerWnd>()), client(std::make_unique<CIrcClient>(owner.get())) {
  client->SetReceiveHandler([this](const char* pszBlock) {
    blocks.emplace_back(pszBlock);
    // The block's lines are appended before onBlock runs, so the callback sees them in lines.
    for (const std::string& line : SplitBlock(pszBlock)) lines.push_back(line);
    if (onBlock) onBlock(pszBlock);
  });
}

Session::~Session() {
  // The client is released before the window it reports to.
  client.reset();
  owner.reset();
}

std::string Session::Transcript() const {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

bool Session::HasLine(const std::string& prefix) const {
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

void IrcTest::SetUp() {
  g_pNetApi = new CNetApi;
  // SetUp stops here if the socket library cannot be loaded.
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
  oldProfile = g_ProfileFile;
  // Profile reads and writes go to a file in the test's own home; TearDown restores the previous
  // path.
  g_ProfileFile = CString(home.File("pavlune.ini"));
}

void IrcTest::TearDown() {
  delete g_pNetApi;
  g_pNetApi = nullptr;
  // After the API object is deleted, the socket library must no longer count as started.
  EXPECT_FALSE(g_bWinsockStarted);
  script.reset();
  // Clears hooks and the resolver that a test may have installed, so the next test starts without
  // them.
  SetNetAppHooks({});
  WsSetTestResolver(nullptr);
  g_ProfileFile = oldProfile;
}

std::vector<std::string> IrcTest::Messages() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

void IrcTest::SetProfile(const char* pszSection, const char* pszKey, const char* pszValue) {
  ASSERT_TRUE(WritePrivateProfileString(pszSection, pszKey, pszValue, g_ProfileFile));
}

}  // namespace irctest
