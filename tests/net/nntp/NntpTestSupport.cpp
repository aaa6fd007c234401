/*
 * Fixture and window that record what the NNTP client reports. COwnerWnd is a message-only window:
 * WindowProc turns each news message's payload into a Report, freeing list payloads and reading
 * spool files, appends it in arrival order, then calls the onReport hook. Count, Last and Names
 * query that record. NntpTest sets up the socket API and the window. Start maps port 119 to a
 * scripted server and connects a client that spools into dir, and WaitFor pumps messages until
 * enough reports arrive. TearDown destroys client, window and port map in that order, then
 * requires no open sockets and an empty spool.
 */
#include "tests/net/nntp/NntpTestSupport.h"

#include <algorithm>
#include <filesystem>

#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "net/SortedStringList.h"
#include "platform/net/WinsockTest.h"
#include "tests/support/Pump.h"

namespace nntptest {

namespace fs = std::filesystem;

// Unknown ids come out as "?" plus the number, so Names never drops a message.
std::string MessageName(UINT nMessage) {
  switch (nMessage) {
    case WM_NEWS_STATUS:
      return "STATUS";
    case WM_NEWS_READY:
      return "READY";
    case WM_NEWS_LIST_DONE:
      return "LIST_DONE";
    case WM_NEWS_GROUP_OK:
      return "GROUP_OK";
    case WM_NEWS_GROUP_FAILED:
      return "GROUP_FAILED";
    case WM_NEWS_SELECT_FAILED:
      return "SELECT_FAILED";
    case WM_NEWS_FILE_DONE:
      return "FILE_DONE";
    case WM_NEWS_ARTICLE_DONE:
      return "ARTICLE_DONE";
    case WM_NEWS_ARTICLE_FAILED:
      return "ARTICLE_FAILED";
    case WM_NEWS_REFUSED:
      return "REFUSED";
    case WM_NEWS_CONNECT_FAILED:
      return "CONNECT_FAILED";
    case WM_NEWS_HEADERS_FAILED:
      return "HEADERS_FAILED";
    case WM_NEWS_POST_GO:
      return "POST_GO";
    case WM_NEWS_POST_REFUSED:
      return "POST_REFUSED";
    case WM_NEWS_POST_OK:
      return "POST_OK";
    case WM_NEWS_POST_FAILED:
      return "POST_FAILED";
    case WM_NEWS_NEWGROUPS_DONE:
      return "NEWGROUPS_DONE";
    case WM_NEWS_LIST_FAILED:
      return "LIST_FAILED";
    case WM_NEWS_GROUP_SELECTED:
      return "GROUP_SELECTED";
    case WM_NEWS_DISCONNECTED:
      return "DISCONNECTED";
    default:
      return "?" + std::to_string(nMessage);
  }
}

COwnerWnd::COwnerWnd() {
  // HWND_MESSAGE makes a message-only window that receives posted messages but is never shown.
  CreateEx(0, nullptr, "news", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, HWND_MESSAGE, nullptr);
}

COwnerWnd::~COwnerWnd() { DestroyWindow(); }

LRESULT COwnerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NEWS_STATUS) {
    // Status messages are kept apart from reports, as a pane index and text, and never reach
    // onReport.
    statuses.emplace_back(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    return 0;
  }
  // Only ids from WM_NEWS_STATUS to WM_NEWS_GROUP_SELECTED are treated as reports; the rest go to
  // the default handler.
  if (message < WM_NEWS_STATUS || message > WM_NEWS_GROUP_SELECTED)
    return CWnd::WindowProc(message, wParam, lParam);
  // No report uses wParam.
  EXPECT_EQ(wParam, 0u);
  auto* pReport = reinterpret_cast<CNntpReport*>(lParam);
  Report r;
  r.message = message;
  switch (message) {
    case WM_NEWS_LIST_DONE:
    case WM_NEWS_NEWGROUPS_DONE: {
      auto* pList = static_cast<CSortedStringList*>(pReport->pData);
      for (const std::string& name : pList->Names()) r.groups.push_back(name);
      // The list is deleted here after copying its names, so the window owns it.
      delete pList;
      break;
    }
    case WM_NEWS_GROUP_OK:
    case WM_NEWS_SELECT_FAILED:
      // The server's reply line, such as "211 0 1 0 alt.test".
      r.text = static_cast<const char*>(pReport->pData);
      break;
    case WM_NEWS_POST_REFUSED:
    case WM_NEWS_POST_FAILED:
      // The server's reply line; none when the connection failed.
      if (pReport->pData) r.text = static_cast<const char*>(pReport->pData);
      break;
    case WM_NEWS_FILE_DONE:
      r.path = static_cast<const char*>(pReport->pData);
      r.text = testsupport::ReadFileBytes(r.path);
      EXPECT_TRUE(fs::exists(r.path)) << r.path;
      // The spool file must exist with exactly owner read and write permissions, nothing for group
      // or others.
      EXPECT_EQ(fs::status(r.path).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
      break;
    case WM_NEWS_ARTICLE_DONE: {
      auto* pStream = static_cast<CMemStream*>(pReport->pData);
      // Only the bytes up to the stream's current position count as the article.
      r.text.assign(pStream->GetBuffer(), static_cast<size_t>(pStream->GetPosition()));
      break;
    }
    default:
      // Any other report must carry no payload.
      EXPECT_EQ(pReport->pData, nullptr) << MessageName(message);
      break;
  }
  reports.push_back(r);
  // The hook runs after the push, so a handler seeing its first GROUP_OK gets
  // Count(WM_NEWS_GROUP_OK) == 1.
  if (onReport) onReport(message);
  return 0;
}

int COwnerWnd::Count(UINT nMessage) const {
  return static_cast<int>(
      std::count_if(reports.begin(), reports.end(), [&](const Report& r) { return r.message == nMessage; }));
}

std::string COwnerWnd::Names() const {
  std::string out;
  for (const Report& r : reports) out += (out.empty() ? "" : " ") + MessageName(r.message);
  return out;
}

// The search runs from the end, so the most recent report of that kind is returned, or null if
// none came.
const Report* COwnerWnd::Last(UINT nMessage) const {
  for (auto it = reports.rbegin(); it != reports.rend(); ++it)
    if (it->message == nMessage) return &*it;
  return nullptr;
}

std::vector<std::string> COwnerWnd::Statuses(int nPane) const {
  std::vector<std::string> out;
  for (const auto& [pane, text] : statuses)
    if (pane == nPane) out.push_back(text);
  return out;
}

// Builds an active-file line: group name, high mark 10, low mark 1, posting flag y.
std::string ActiveLine(const std::string& name) { return name + " 0000000010 0000000001 y"; }

void NntpTest::SetUp() {
  g_pNetApi = new CNetApi;
  ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  script = std::make_unique<CMessageBoxScript>();
  owner = std::make_unique<COwnerWnd>();
}

void NntpTest::TearDown() {
  // The client was built with the window's pointer, so it goes first.
  client.reset();
  owner.reset();
  portMap.reset();
  // Every socket the client opened must be closed by now.
  EXPECT_EQ(WsOpenSocketCount(), 0);
  // No spool file outlives its report.
  EXPECT_TRUE(SpoolFiles().empty()) << SpoolFiles().front();
  delete g_pNetApi;
  g_pNetApi = nullptr;
  script.reset();
  // An empty hook set clears whatever a test installed.
  SetNetAppHooks({});
}

bool NntpTest::Start(ScriptedServer& server) {
  server.Start();
  // The old mapping is removed before the new guard is made, so two guards never exist at once.
  portMap.reset();
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{119, server.Port()}});
  client = std::make_unique<CNntpClient>(owner.get());
  client->SetSpoolDirectory(CString(dir.Path().c_str()));
  // Connect returns a BOOL, compared against TRUE.
  return client->Connect("127.0.0.1", 119) == TRUE;
}

bool NntpTest::WaitFor(UINT nMessage, int nCount, int nTimeoutMs) {
  // True once at least nCount reports of that kind arrived; false on timeout.
  return testsupport::PumpUntil([&] { return owner->Count(nMessage) >= nCount; }, nTimeoutMs);
}

std::vector<std::string> NntpTest::SpoolFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  // Sorted so failure output and comparisons do not depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NntpTest::Messages() const {
  std::vector<std::string> texts;
  // The text of each message box the script recorded, in the order shown.
  for (const CShownMessageBox& box : script->Shown()) texts.push_back(box.strText.str());
  return texts;
}

}  // namespace nntptest
