/*
 * Shared HTTP test fixture and its recording window. SetUp loads the socket table, points an
 * emptied cookie store at the temporary directory and creates two hidden recorders. MakeClient
 * builds a client that reports to them, and Run connects it and pumps messages until Ended finds a
 * final report in the owner recorder. Reports turns the recorded sequence into a short string the
 * tests compare. Fresh must empty both recorders between exchanges of one test, since Run refuses
 * to start while an earlier final report is still recorded.
 */
#include "tests/net/http/HttpTest.h"

#include <cstdlib>

#include "net/Url.h"

namespace httptest {

using testsupport::ScriptedServer;

std::string MessageName(UINT message) {
  switch (message) {
    case WM_WEB_STATUS_TEXT:
      return "STATUS";
    case WM_WEB_PROGRESS:
      return "PROGRESS";
    case WM_WEB_LOAD_DONE:
      return "LOAD_DONE";
    case WM_WEB_CONNECT_FAILED:
      return "CONNECT_FAILED";
    case WM_WEB_CONNECTED:
      return "CONNECTED";
    case WM_WEB_DATA:
      return "DATA";
    case WM_WEB_ERROR:
      return "ERROR";
    case WM_WEB_REDIRECT:
      return "REDIRECT";
    case WM_WEB_LOAD_FROM_CACHE:
      return "LOAD_FROM_CACHE";
    case WM_WEB_UNKNOWN_TYPE:
      return "UNKNOWN_TYPE";
    case WM_WEB_AUTH_REQUIRED:
      return "AUTH_REQUIRED";
    default:
      // An unexpected message prints as "?" plus its number, so it still shows in a failed
      // comparison.
      return "?" + std::to_string(message);
  }
}

LRESULT CWebRecorder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the web message range is recorded. Every other message goes to the base window procedure
  // unrecorded.
  if (message < WM_WEB_OPEN_LOCAL_FILE || message > WM_WEB_FIND_NEXT)
    return CWnd::WindowProc(message, wParam, lParam);
  messages.push_back(message);
  if (message == WM_WEB_STATUS_TEXT) texts.emplace_back(reinterpret_cast<const char*>(lParam));
  if (message == WM_WEB_PROGRESS) progress.push_back(static_cast<int>(wParam));
  if (message == WM_WEB_DATA) {
    auto* chunk = reinterpret_cast<CWebDataChunk*>(lParam);
    body.append(chunk->data, static_cast<size_t>(chunk->count));
    ++chunks;
  }
  if (onMessage) return onMessage(message, lParam);
  // Without a hook, a data message is answered 1 and every other message 0.
  return message == WM_WEB_DATA ? 1 : 0;
}

void CWebRecorder::Clear() {
  texts.clear();
  progress.clear();
  body.clear();
  chunks = 0;
  messages.clear();
}

int CWebRecorder::Count(UINT message) const {
  int n = 0;
  for (UINT m : messages) n += m == message;
  return n;
}

std::string CWebRecorder::Reports() const {
  std::string out;
  UINT last = 0;
  for (UINT m : messages) {
    if (m == WM_WEB_STATUS_TEXT || m == WM_WEB_PROGRESS) continue;
    // Runs of data messages read as one.
    if (m == WM_WEB_DATA && last == WM_WEB_DATA) continue;
    // last changes only for messages that are reported, so a status between two data messages does
    // not split the run. DATA STATUS DATA reads as "DATA".
    last = m;
    if (!out.empty()) out += ' ';
    out += MessageName(m);
  }
  return out;
}

ScriptedServer::Step ReadRequest(std::shared_ptr<std::string> out) {
  return [out](ScriptedServer::Session& s) {
    std::string line;
    size_t length = 0;
    for (;;) {
      // A connection that ends before the empty line fails the step.
      if (!s.ReadLine(line)) return false;
      *out += line + "\r\n";
      if (line.empty()) break;
      // "Content-Length: " is 16 characters, so the number is read from just after it. The header
      // name is matched with this exact case and one space. A value with no digits gives 0 and
      // means no body.
      if (line.rfind("Content-Length: ", 0) == 0) length = std::strtoul(line.c_str() + 16, nullptr, 10);
    }
    if (length == 0) return true;
    std::string body;
    if (!s.ReadBytes(length, body)) return false;
    *out += body;
    return true;
  };
}

void HttpTest::SetUp() {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
  GetCookieStore().RemoveAll();
  GetCookieStore().SetDirectory(dir.Path().c_str());
  ASSERT_TRUE(owner.CreateHidden());
  ASSERT_TRUE(status.CreateHidden());
}

void HttpTest::TearDown() {
  GetCookieStore().RemoveAll();
  SetWebHooks({});
  delete g_pNetApi;
  g_pNetApi = nullptr;
  script.reset();
}

std::unique_ptr<CHttpClient> HttpTest::MakeClient(const std::string& address, int port) {
  auto client = std::make_unique<CHttpClient>(&owner, &status);
  std::string text = address[0] == '/' ? "http://127.0.0.1:" + std::to_string(port) + address : address;
  EXPECT_TRUE(ParseUrl(text.c_str(), &client->request.url)) << text;
  return client;
}

bool HttpTest::Ended() const {
  // These messages end an exchange. STATUS, PROGRESS, CONNECTED and DATA do not.
  for (UINT m : {WM_WEB_LOAD_DONE, WM_WEB_CONNECT_FAILED, WM_WEB_ERROR, WM_WEB_REDIRECT,
                 WM_WEB_LOAD_FROM_CACHE, WM_WEB_UNKNOWN_TYPE, WM_WEB_AUTH_REQUIRED}) {
    if (owner.Count(m) > 0) return true;
  }
  return false;
}

bool HttpTest::Run(CHttpClient& client, int port, int nTimeoutMs) {
  // A final report left from before would end the wait at once.
  if (Ended()) {
    ADD_FAILURE() << "the recorder holds an earlier exchange's end: " << owner.Reports();
    return false;
  }
  if (!client.Connect("127.0.0.1", port)) return false;
  bool ended = testsupport::PumpUntil([&] { return Ended(); }, nTimeoutMs);
  // Anything that would follow the final report arrives now: nothing should.
  testsupport::PumpFor(30);
  // The result says only whether a final report came within the limit; tests check what followed
  // through Reports.
  return ended;
}

void HttpTest::Fresh() {
  owner.Clear();
  status.Clear();
}

std::vector<std::string> HttpTest::Boxes() const {
  std::vector<std::string> out;
  for (const CShownMessageBox& box : script->Shown()) out.push_back(box.strText.str());
  return out;
}

}  // namespace httptest
