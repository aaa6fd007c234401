/*
 * Supplies the shared network-test pieces: RecordingClient appends each event with its parameter,
 * then calls an optional onEvent hook, and can count events or list them by name. NetTest installs
 * a fresh global socket table for every test, and afterwards clears the message-box script, the
 * hooks and the test resolver.
 */
#include "tests/net/NetTestSupport.h"

namespace nettest {

std::string EventName(int nEvent) {
  static const char* names[] = {"?",      "RECEIVED", "RECEIVE_ERROR", "SEND_DONE",      "SEND_ERROR", "CLOSED",
                                "ACCEPTED", "LISTEN_FAILED", "CONNECTED", "CONNECT_FAILED", "CHUNK"};
  // Codes 1 to 10 index the table directly; 0 and any code outside that range give "?".
  return nEvent >= 1 && nEvent <= 10 ? names[nEvent] : "?";
}

LRESULT RecordingClient::OnClientEvent(int nEvent, LPARAM lParam) {
  events.push_back({nEvent, lParam});
  if (onEvent) onEvent(*this, nEvent);
  return 0;
}

int RecordingClient::Count(int nEvent) const {
  int n = 0;
  for (const Event& e : events) n += e.event == nEvent;
  return n;
}

std::string RecordingClient::Events() const {
  std::string out;
  for (const Event& e : events) {
    if (!out.empty()) out += ' ';
    out += EventName(e.event);
    // Only chunk events carry their parameter, so a chunk with lParam 2048 prints as CHUNK(2048).
    if (e.event == CE_CHUNK_SENT) out += "(" + std::to_string(e.lParam) + ")";
  }
  return out;
}

void NetTest::SetUp() {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
}

void NetTest::TearDown() {
  delete g_pNetApi;
  g_pNetApi = nullptr;
  EXPECT_FALSE(g_bWinsockStarted);
  script.reset();
  SetNetAppHooks({});
  WsSetTestResolver(nullptr);
}

std::vector<std::string> NetTest::Messages() const {
  std::vector<std::string> texts;
  for (const CShownMessageBox& box : script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

}  // namespace nettest
