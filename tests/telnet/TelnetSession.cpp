/*
 * Provides the shared Telnet test rig. NetTest installs a new global CNetApi with the socket DLL
 * loaded and a message-box script before each test, and removes both afterwards. RecordingOwner is
 * a message-only window that records status texts and WM_TELNET_STATE values and closes the client
 * on TELNET_CLOSED. TelnetSession wires owner, terminal and client together; the owner holds a raw
 * pointer to the client, which the destructor clears before the client is destroyed.
 */
#include "tests/telnet/TelnetSession.h"

#include "net/NetApi.h"
#include "tests/telnet/TelnetTestSupport.h"

namespace telnettest {

void NetTest::SetUp() {
  g_pNetApi = new CNetApi;
  // ASSERT in SetUp stops the test if the socket DLL cannot be loaded.
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
}

void NetTest::TearDown() {
  delete g_pNetApi;
  g_pNetApi = nullptr;
  script.reset();
}

std::vector<std::string> NetTest::Messages() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

RecordingOwner::RecordingOwner() {
  // HWND_MESSAGE makes a message-only window: never shown, but able to receive the client's posted
  // state messages.
  CreateEx(0, nullptr, "telnet owner", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
}

RecordingOwner::~RecordingOwner() { DestroyWindow(); }

LRESULT RecordingOwner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TELNET_STATE) return CWnd::WindowProc(message, wParam, lParam);
  // Every state is kept in arrival order, so Events and Closed can inspect the whole history.
  states.push_back(static_cast<int>(wParam));
  // The window disconnects when the host has closed.
  if (wParam == TELNET_CLOSED && client) client->Close();
  return 0;
}

std::string RecordingOwner::Events() const {
  std::string out;
  for (const std::string& s : statuses) out += "status \"" + s + "\"\n";
  for (int s : states) out += "state " + std::to_string(s) + "\n";
  return out;
}

TelnetSession::TelnetSession() : client(std::make_unique<CTelnetClient>()) { owner.client = client.get(); }

TelnetSession::~TelnetSession() {
  // Cleared first, so WindowProc can no longer reach the client through the pointer once the
  // client is being destroyed.
  owner.client = nullptr;
  client.reset();
}

BOOL TelnetSession::Connect(const char* pszHost, int nPort) {
  // The port is set on the terminal before the terminal is handed to Connect.
  terminal.m_nPort = nPort;
  return client->Connect(pszHost, &owner, &terminal);
}

bool TelnetSession::Closed() const {
  // A TELNET_CLOSED anywhere in the history counts, even if other states followed it.
  for (int s : owner.states)
    if (s == TELNET_CLOSED) return true;
  return false;
}

std::string TelnetSession::Screen() const { return Dump(terminal); }

bool TelnetSession::ScreenHas(const std::string& text) const {
  return Screen().find(text) != std::string::npos;
}

void TelnetSession::Type(const std::string& bytes) {
  client->Send(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace telnettest
