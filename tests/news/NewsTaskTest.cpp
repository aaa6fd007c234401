// The news window's task engine: the task queue on its own, the choice of
// a queue, and the window driven against a small stateful news server
// (groups, overview, articles and faults) and against INN.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/Dialer.h"
#include "net/NetApi.h"
#include "net/SortedStringList.h"
#include "news/ArticleHeaderView.h"
#include "news/NewsDoc.h"
#include "news/NewsGroupView.h"
#include "news/NewsMDIChildWnd.h"
#include "news/NewsView.h"
#include "news/NewsViewStrings.h"
#include "news/PostNewsDoc.h"
#include "news/PostNewsMDIChildWnd.h"
#include "news/PostNewsView.h"
#include "news/store/GroupEntry.h"
#include "news/store/NewsGroupItem.h"
#include "news/store/NewsStrings.h"
#include "platform/core/DialogIds.h"
#include "platform/core/Home.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/net/WinsockTest.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBoxScript.h"
#include "shell/ComposeRequest.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "tests/news/NewsHomeTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/InnServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/NewsFixtures.h"
#include "tests/support/NntpReportWnd.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ToolkitInput.h"
#include "tests/support/WindowFixture.h"

// A news window that records the updates the other windows send it.
class CRecordingNewsFrame : public CNewsMDIChildWnd {
  DECLARE_DYNCREATE(CRecordingNewsFrame)

 public:
  void ApplyUpdate(const CNewsUpdate& update) override {
    codes.push_back(update.nCode);
    CNewsMDIChildWnd::ApplyUpdate(update);
  }
  std::vector<int> codes;
};
IMPLEMENT_DYNCREATE(CRecordingNewsFrame, CNewsMDIChildWnd)

// Answers every Header Range dialog that comes up with OK and the count it
// proposes, noting each as "available/proposed".
class HeaderRangeWatch {
 public:
  HeaderRangeWatch() {
    s_pActive = this;
    m_timer = ::SetTimer(nullptr, 0, 10, &HeaderRangeWatch::OnTimer);
  }
  ~HeaderRangeWatch() {
    ::KillTimer(nullptr, m_timer);
    s_pActive = nullptr;
  }
  HeaderRangeWatch(const HeaderRangeWatch&) = delete;
  HeaderRangeWatch& operator=(const HeaderRangeWatch&) = delete;

  std::vector<std::string> offered;

 private:
  static void OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_pActive) s_pActive->Check();
  }
  void Check() {
    HWND hActive = ::GetActiveWindow();
    auto* pDlg = hActive ? dynamic_cast<CDialog*>(CWnd::FromHandle(hActive)) : nullptr;
    // A later box can be made where the answered one was.
    if (!pDlg || !pDlg->IsWindowVisible()) {
      m_pAnswered = nullptr;
      return;
    }
    if (pDlg == m_pAnswered) return;
    CString title;
    pDlg->GetWindowText(title);
    if (title.str() != "Header Range") return;
    m_pAnswered = pDlg;
    offered.push_back(testsupport::DialogScript::Text(*pDlg, 1139) + "/" +
                      testsupport::DialogScript::Text(*pDlg, 1138));
    testsupport::DialogScript::Click(*pDlg, IDOK);
  }

  static inline HeaderRangeWatch* s_pActive = nullptr;
  UINT_PTR m_timer = 0;
  CDialog* m_pAnswered = nullptr;
};

namespace {

using testsupport::ScriptedServer;

// Queue ------------------------------------------------------------------------------------------

TEST(NewsTaskQueueTest, UrgentHeadCountAndRelease) {
  CNntpReportWnd owner;
  CNewsTaskQueue queue(&owner, "MainThread");
  EXPECT_EQ(queue.GetName(), "MainThread");
  CGroupEntry group("wendaro.demo.general");
  CNewsTask* pArticle = queue.AddTask(CNewsTask::typeArticle, FALSE);
  auto pRequest = std::make_unique<CArticleRequest>();
  pRequest->m_pGroupEntry = &group;
  pRequest->m_dwArticleNumber = 7;
  pRequest->m_bPending = 1;
  pArticle->SetRequest(std::move(pRequest));
  CNewsTask* pGroup = queue.AddTask(CNewsTask::typeGroup, FALSE);
  pGroup->m_pGroupEntry = &group;
  group.m_bTaskPending = 1;
  // Never connected: nothing is sent, nothing is removed.
  queue.RunHeadTask();
  EXPECT_EQ(queue.GetLoad(), 2);
  CNewsTask* pXover = queue.AddTask(CNewsTask::typeXover, TRUE);
  EXPECT_EQ(queue.GetHeadTask(), pXover);
  EXPECT_EQ(queue.GetTaskCount(), 3);

  std::set<CGroupEntry*> groups;
  CArticleNumberSet numbers;
  queue.CollectPendingRequests(groups, numbers);
  EXPECT_EQ(groups, std::set<CGroupEntry*>{&group});
  EXPECT_EQ(numbers, CArticleNumberSet{7});
  EXPECT_EQ(pArticle->GetRequest()->m_bPending, 0);
  CMapStringToPtr names;
  queue.CollectQueuedGroups(names);
  EXPECT_EQ(names.GetCount(), 1);
  EXPECT_EQ(group.m_bTaskPending, 0);

  EXPECT_EQ(queue.RemoveHeadTask().get() != nullptr, true);
  EXPECT_EQ(queue.GetTaskCount(), 3) << "the batch goes on";
  queue.RemoveHeadTask();
  queue.RemoveHeadTask();
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.GetTaskCount(), 0) << "the next batch starts from 0 %";
  EXPECT_EQ(queue.RemoveHeadTask(), nullptr);
}

// A small stateful news server --------------------------------------------------------------------

struct NewsArticle {
  DWORD number;
  std::string id;
  std::string subject;
  std::string from = "jo@example.net";
};

struct NewsServerState {
  std::string greeting = "200 news ready";
  std::vector<std::string> list;
  std::map<std::string, std::vector<NewsArticle>> groups;
  // Message-IDs answered 430.
  std::set<std::string> missing;
  // GROUP answered 411 for these.
  std::set<std::string> refused;
  // An XOVER range that holds no article is refused (RFC 2980's 420).
  bool refuseEmptyXover = false;
  // The last article GROUP reports, when above the group's last one (its
  // newest articles cancelled), and the first, when below its first one.
  DWORD highMark = 0;
  DWORD lowMark = 0;
  // The count GROUP reports, when set (fewer than the group's articles).
  DWORD reportCount = 0;
  // XOVER of a range of fewer numbers is refused (420), whatever it holds;
  // so is one that lies within refuseWithin (an overview the server cannot
  // read there).
  DWORD refuseShorterThan = 0;
  std::pair<DWORD, DWORD> refuseWithin{0, 0};
  // While set, an ARTICLE reply waits (a slow server); articlesHeld counts
  // the replies that waited.
  std::atomic<bool> holdArticles{false};
  std::atomic<int> articlesHeld{0};
  // The connection closes in the middle of these articles.
  std::set<std::string> cut;
  int sessions = 1;
  std::atomic<int> groupCommands{0};
  std::atomic<int> xoverCommands{0};
  // The groups change while the server runs, and the ranges XOVER asked
  // for are read while it runs: both under the lock.
  std::mutex lock;
  std::vector<std::string> xoverRanges;
  void SetGroup(const std::string& name, std::vector<NewsArticle> articles) {
    std::lock_guard<std::mutex> hold(lock);
    groups[name] = std::move(articles);
  }
  std::vector<std::string> XoverRanges() {
    std::lock_guard<std::mutex> hold(lock);
    return xoverRanges;
  }
};

// Serves the state's sessions (or nSessions) connections one after the
// other until each peer quits or closes.
ScriptedServer::Step ServeNews(std::shared_ptr<NewsServerState> state, int nSessions = 0) {
  return [state, nSessions](ScriptedServer::Session& s) {
    for (int n = 0; n < (nSessions ? nSessions : state->sessions); ++n) {
      if (!s.AcceptNext() || !s.SendRaw(state->greeting + "\r\n")) return false;
      if (state->greeting.rfind("502", 0) == 0) {
        s.CloseCurrent();
        continue;
      }
      std::string current;
      std::string line;
      while (s.ReadLine(line)) {
        std::string verb = line.substr(0, line.find(' '));
        std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
        std::string out;
        if (verb == "LIST") {
          out = "215 list follows\r\n";
          for (const std::string& name : state->list) out += name + " 10 1 y\r\n";
          out += ".\r\n";
        } else if (verb == "GROUP") {
          std::lock_guard<std::mutex> hold(state->lock);
          ++state->groupCommands;
          auto it = state->groups.find(arg);
          if (it == state->groups.end() || state->refused.count(arg)) {
            out = "411 no such group\r\n";
          } else {
            current = arg;
            const auto& arts = it->second;
            const DWORD first = arts.empty() ? 0 : arts.front().number;
            out = "211 " + std::to_string(state->reportCount ? state->reportCount : arts.size()) + " " +
                  std::to_string(state->lowMark && first ? std::min(state->lowMark, first) : first) + " " +
                  std::to_string(std::max(state->highMark, arts.empty() ? 0 : arts.back().number)) + " " +
                  arg + "\r\n";
          }
        } else if (verb == "XOVER") {
          std::lock_guard<std::mutex> hold(state->lock);
          state->xoverRanges.push_back(arg);
          ++state->xoverCommands;
          // The articles of the range "first-last"; as INN 2.7 answers
          // XOVER, a range that holds none gives an empty list.
          const size_t dash = arg.find('-');
          const DWORD from = static_cast<DWORD>(std::strtoul(arg.c_str(), nullptr, 10));
          const DWORD to = dash == std::string::npos
                               ? from
                               : static_cast<DWORD>(std::strtoul(arg.c_str() + dash + 1, nullptr, 10));
          std::string lines;
          for (const NewsArticle& a : state->groups[current])
            if (a.number >= from && a.number <= to)
              lines += std::to_string(a.number) + "\t" + a.subject + "\t" + a.from +
                       "\tMon, 1 Jan 2024 10:00:00 +0000\t" + a.id + "\t\t100\t3\r\n";
          if (to - from + 1 < state->refuseShorterThan ||
              (from >= state->refuseWithin.first && to <= state->refuseWithin.second))
            out = "420 No article(s) selected\r\n";
          else if (!lines.empty())
            out = "224 overview follows\r\n" + lines + ".\r\n";
          else if (state->refuseEmptyXover)
            out = "420 No article(s) selected\r\n";
          else
            out = "224 No articles in " + arg + "\r\n.\r\n";
        } else if (verb == "ARTICLE") {
          if (state->holdArticles) {
            ++state->articlesHeld;
            while (state->holdArticles) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          if (state->cut.count(arg)) {
            s.SendRaw("220 0 " + arg + "\r\nSubject: s\r\n");
            break;
          }
          if (state->missing.count(arg)) {
            out = "430 no such article\r\n";
          } else {
            out = "220 0 " + arg + "\r\nMessage-ID: " + arg + "\r\nSubject: s\r\n\r\nbody of " + arg +
                  "\r\n.\r\n";
          }
        } else if (verb == "QUIT") {
          s.SendRaw("205 bye\r\n");
          break;
        } else {
          out = "500 what?\r\n";
        }
        if (!s.SendRaw(out)) break;
      }
      s.CloseCurrent();
    }
    return true;
  };
}

// The window ----------------------------------------------------------------------------------

class NewsWindowTest : public NewsHomeTest {
 public:
  void SetUp() override {
    NewsHomeTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl = main.AddTemplate(128, RUNTIME_CLASS(CNewsDoc), RUNTIME_CLASS(CRecordingNewsFrame),
                            RUNTIME_CLASS(CNewsView));
    testsupport::TestApp().m_pNewsTemplate = tmpl;
  }

  CRecordingNewsFrame* Open() {
    doc = dynamic_cast<CNewsDoc*>(tmpl->OpenDocumentFile(nullptr));
    return doc ? testsupport::FrameOf<CRecordingNewsFrame>(doc) : nullptr;
  }
  // Another window on the same document.
  CRecordingNewsFrame* OpenAnother() {
    auto* pFrame = dynamic_cast<CRecordingNewsFrame*>(tmpl->CreateNewFrame(doc, nullptr));
    if (pFrame) tmpl->InitialUpdateFrame(pFrame, doc);
    return pFrame;
  }
  bool WaitIdle(CNewsMDIChildWnd* pFrame) {
    return testsupport::PumpUntil(
        [pFrame] { return pFrame->GetQueueCount() == 0 || pFrame->GetQueue(0)->IsEmpty(); }, 10000);
  }
  std::vector<UINT> BoxIds() const {
    std::vector<UINT> ids;
    for (const CShownMessageBox& box : boxes->Shown()) ids.push_back(box.nIDPrompt);
    return ids;
  }

  CMultiDocTemplate* tmpl = nullptr;
  CNewsDoc* doc = nullptr;
};

TEST_F(NewsWindowTest, QueueChoice) {
  // A server that never greets: every queue stays waiting (state 0), so the
  // choice goes by load and head task.
  ScriptedServer server;
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  auto fill = [](CNewsTaskQueue* q, DWORD head, int n) {
    for (int i = 0; i < n; ++i) q->AddTask(i == 0 ? head : CNewsTask::typeArticle, FALSE);
  };
  CNewsTaskQueue* q0 = w->GetTaskQueue();
  ASSERT_NE(q0, nullptr);
  EXPECT_EQ(w->GetTaskQueue(), q0) << "an empty queue is the least loaded";
  fill(q0, CNewsTask::typeArticle, 2);
  EXPECT_EQ(w->GetTaskQueue(), q0) << "an ARTICLE head: join it";
  q0->RemoveHeadTask();
  q0->RemoveHeadTask();
  fill(q0, CNewsTask::typeXover, 2);
  CNewsTaskQueue* q1 = w->GetTaskQueue();
  EXPECT_NE(q1, q0) << "an XOVER head: a new queue";
  EXPECT_EQ(w->GetQueueCount(), 2);
  fill(q1, CNewsTask::typeNewGroups, 1);
  EXPECT_EQ(w->GetQueueCount(), 2);
  EXPECT_NE(w->GetTaskQueue(), q1) << "a NEWGROUPS head: a new queue";
  EXPECT_EQ(w->GetQueueCount(), 3);
  for (int i = 0; i < 5; ++i) {
    CNewsTaskQueue* q = w->GetTaskQueue();
    if (q->GetLoad() == 0) fill(q, CNewsTask::typeArticle, 5);
  }
  EXPECT_EQ(w->GetQueueCount(), 5) << "never a sixth";
  for (int i = 0; i < 5; ++i)
    fill(w->GetQueue(i), CNewsTask::typeArticle, 5 - w->GetQueue(i)->GetLoad() + (i == 3 ? 0 : 1));
  EXPECT_EQ(w->GetTaskQueue(), w->GetQueue(3)) << "full pool: the least loaded";
  EXPECT_EQ(w->GetQueueCount(), 5);

  // No connection any more: the pool starts again.
  testsupport::TestApp().m_pDialer = nullptr;
  EXPECT_NE(w->GetTaskQueue(), nullptr);
  EXPECT_EQ(w->GetQueueCount(), 1);
  testsupport::TestApp().m_pDialer = dialer.get();
  w->StopAllTasks();
}

TEST_F(NewsWindowTest, StopAndCloseGiveUpQueuedWork) {
  ScriptedServer server;  // never greets: the tasks wait
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  CGroupEntry* g = doc->AddGroup("alt.wait");
  CNewsGroupItem* item = new CNewsGroupItem(doc, g);
  item->m_nGroupId = 5;
  doc->GetGroupMap().AddItem("alt.wait", item);
  CArticleHeaderList headers;
  CArticleHeaderRefs refs;
  for (DWORD n : {1u, 2u}) {
    auto h = std::make_unique<CArticleHeader>();
    h->m_nArticle = n;
    h->SetField(HDR_FIELD_MESSAGE_ID, "<" + std::to_string(n) + "@x>");
    refs.push_back(h.get());
    headers.push_back(std::move(h));
  }
  for (int round = 0; round < 2; ++round) {
    w->DispatchGroupTasks({g}, CNewsTask::modeAllHeaders);
    w->DispatchGroupTasks({g}, CNewsTask::modeAllHeaders);
    int groupTasks = 0;
    for (int i = 0; i < w->GetQueueCount(); ++i) groupTasks += w->GetQueue(i)->GetLoad();
    EXPECT_EQ(groupTasks, 1) << "a queued group is not queued again";
    EXPECT_EQ(g->m_bTaskPending, 1);
    w->GetArticles(refs, g, FALSE);
    EXPECT_TRUE(refs[0]->TestFlag(HDR_RETRIEVING));
    if (round == 0) {
      w->StopAllTasks();
    } else {
      // Another window keeps the document (and its group entries).
      ASSERT_NE(OpenAnother(), nullptr);
      w->SendMessage(WM_CLOSE);
      testsupport::PumpUntil([&] { return g->m_bTaskPending == 0; });
    }
    EXPECT_EQ(g->m_bTaskPending, 0) << round;
    if (round == 0) {
      EXPECT_EQ(w->GetQueueCount(), 0);
    }
  }
}

TEST_F(NewsWindowTest, ConnectionFailuresStopAndTell) {
  struct Case {
    const char* name;
    bool listen;
    const char* greeting;
    UINT box;
  };
  for (const Case& c : {Case{"refused connection", false, "", IDS_NEWS_CANNOT_CONNECT},
                        Case{"502 greeting", true, "502 go away", IDS_NEWS_CONNECTION_DENIED_BOX}}) {
    SCOPED_TRACE(c.name);
    auto state = std::make_shared<NewsServerState>();
    state->greeting = c.greeting;
    std::unique_ptr<ScriptedServer> server;
    if (c.listen) {
      server = std::make_unique<ScriptedServer>();
      server->Do(ServeNews(state));
      server->Start();
      g_NntpPort = server->Port();
    } else {
      g_NntpPort = testsupport::FreeLoopbackPort();
    }
    boxes.reset();
    boxes = std::make_unique<CMessageBoxScript>();
    CRecordingNewsFrame* w = doc ? testsupport::FrameOf<CRecordingNewsFrame>(doc) : Open();
    ASSERT_NE(w, nullptr);
    w->SendMessage(WM_COMMAND, ID_NEWS_GET_ALL_GROUPS);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return w->GetQueueCount() == 0; }, 10000));
    // The socket layer may tell its own error first.
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(BoxIds().back(), c.box);
    EXPECT_EQ(w->GetQueueCount(), 0);
    EXPECT_FALSE(doc->m_bListDownloadRunning) << "the listing can be asked again";
    if (server) {
      EXPECT_TRUE(ServedWell(*server)) << server->Report();
    }
  }
}

TEST_F(NewsWindowTest, ListingWritesTheGroupFiles) {
  auto state = std::make_shared<NewsServerState>();
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i)
    state->list.push_back("g" + std::to_string(random()) + ".x" + std::to_string(i));
  ScriptedServer server;
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  CRecordingNewsFrame* other = OpenAnother();
  ASSERT_NE(other, nullptr);
  w->SendMessage(WM_COMMAND, ID_NEWS_GET_ALL_GROUPS);
  EXPECT_TRUE(doc->m_bListDownloadRunning);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return doc->GetGroupCount() == 20000 && !doc->m_bListDownloadRunning; }, 20000));
  // The listing's queue was stopped inside its own report and is gone.
  EXPECT_EQ(w->GetQueueCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(home + "NEWS/NEWSGRPS.LST"));
  EXPECT_TRUE(std::filesystem::exists(home + "NEWS/NG.LST"));
  EXPECT_EQ(other->codes, std::vector<int>{CNewsUpdate::groupListReloaded});
  EXPECT_TRUE(ServedWell(server)) << server.Report();
  // The group panes, shown without a list, asked whether to fetch one.
  for (UINT nId : BoxIds()) EXPECT_EQ(nId, 2191u);
}

// Opened without a group list, the news window asks whether to get one; the
// user says Yes on the box, the list comes and fills the group pane, and the
// keyboard is in that pane all along: Ctrl+F opens the group search.
TEST_F(NewsWindowTest, AfterYesToTheListingQuestionTheKeysReachTheGroupPane) {
  auto state = std::make_shared<NewsServerState>();
  for (int i = 0; i < 30; ++i) state->list.push_back("alt.group" + std::to_string(i));
  ScriptedServer server;
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  main.Activate();
  boxes->AnswerIdOnScreen(IDS_NEWS_NO_GROUP_LISTING, IDYES);
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(testsupport::PumpUntilWindow(
      [&] { return doc->GetGroupCount() == 30 && !doc->m_bListDownloadRunning && w->GetQueueCount() == 0; }));
  CWnd* pGroups = w->GetGroupView();
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return ::GetFocus() == pGroups->m_hWnd; }));
  // The key goes where the keyboard is.
  ASSERT_TRUE(AfxSimulateKey(::GetFocus(), 'F', MK_CONTROL, ""));
  CWnd* pFind = nullptr;
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] {
    pFind = CWnd::GetActiveWindow();
    CString caption;
    if (pFind) pFind->GetWindowText(caption);
    return caption == "Find News Group" && pFind->IsWindowVisible();
  }));
  if (pFind && pFind != main.Get()) pFind->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_NEWS_NO_GROUP_LISTING});
  EXPECT_TRUE(ServedWell(server)) << server.Report();
}

// Groups, headers and articles with two windows on the document.
void RunHeaderAndArticleRoad(NewsWindowTest& t, CRecordingNewsFrame* w, CRecordingNewsFrame* other,
                             CGroupEntry* g, const std::string& missingId) {
  w->DispatchGroupTasks({g}, CNewsTask::modeAllHeaders);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return g->m_bTaskPending == 0; }, 10000));
  CNewsGroupItem* item = t.doc->GetGroupItem(g);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(std::filesystem::exists(t.home + "NEWS/a" + std::to_string(item->m_nGroupId)));
  for (int code : {CNewsUpdate::groupsChanged, CNewsUpdate::headersMerged})
    EXPECT_NE(std::find(other->codes.begin(), other->codes.end(), code), other->codes.end()) << code;

  // The other window shows the group: the articles arrive in its pane.
  other->SetCurrentGroup(g);
  t.doc->LoadGroupHeaders(g);
  ASSERT_GE(item->m_headers.size(), 2u);
  other->codes.clear();
  CArticleHeaderRefs refs;
  for (auto& h : item->m_headers) refs.push_back(h.get());
  w->GetArticles(refs, g, FALSE);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        for (CArticleHeader* h : refs)
          if (h->TestFlag(HDR_RETRIEVING)) return false;
        return true;
      },
      10000));
  for (CArticleHeader* h : refs) {
    bool missing = std::string(h->GetFieldView(HDR_FIELD_MESSAGE_ID)) == missingId;
    EXPECT_EQ(h->TestFlag(HDR_HASBODY) != 0, !missing) << h->m_nArticle;
    EXPECT_EQ(h->TestFlag(HDR_EXPIRED) != 0, missing) << h->m_nArticle;
  }
  EXPECT_NE(std::find(other->codes.begin(), other->codes.end(), CNewsUpdate::articleArrived),
            other->codes.end());
  other->SetCurrentGroup(nullptr);
}

TEST_F(NewsWindowTest, HeadersAndArticlesReachEveryWindow) {
  auto state = std::make_shared<NewsServerState>();
  state->groups["alt.one"] = {{3, "<3@x>", "first"}, {4, "<4@x>", "second"}, {5, "<5@x>", "third"}};
  state->missing = {"<4@x>"};
  ScriptedServer server;
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  CRecordingNewsFrame* other = OpenAnother();
  ASSERT_NE(other, nullptr);
  CGroupEntry* g = doc->AddGroup("alt.one");
  RunHeaderAndArticleRoad(*this, w, other, g, "<4@x>");

  // A refused group ends its task and the group can be asked again.
  CGroupEntry* gone = doc->AddGroup("alt.gone");
  w->DispatchGroupTasks({gone}, CNewsTask::modeNewHeaders);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return gone->m_bTaskPending == 0; }, 10000));
  EXPECT_EQ(w->GetStatusBar().GetPaneText(0), "Server does not recognize group [alt.gone]");
  w->StopAllTasks();
  EXPECT_TRUE(ServedWell(server)) << server.Report();
}

// The Header Range question left open past the reply time-out: the headers
// still come when it is answered, and the next fetch of the group goes out.
TEST_F(NewsWindowTest, TheHeaderRangeQuestionOutlivesTheReplyTimeout) {
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "2", g_ProfileFile));
  auto state = std::make_shared<NewsServerState>();
  // More new articles than the prompt count (400): the question comes.
  for (DWORD n = 1; n <= 450; ++n)
    state->groups["alt.big"].push_back({n, "<" + std::to_string(n) + "@x>", "subject " + std::to_string(n)});
  ScriptedServer server;
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  CGroupEntry* g = doc->AddGroup("alt.big");
  doc->ToggleSubscription(g);
  auto clock = std::make_unique<testsupport::QuietClock>(2500);
  testsupport::DialogScript dialogs;
  dialogs.When("Header Range", [&](CDialog& dlg) {
    // The user is away far longer than the time-out.
    clock->Quiet();
    testsupport::PumpFor(2500);  // the connection stays
    clock.reset();
    testsupport::DialogScript::Click(dlg, IDOK);
  });
  w->DispatchGroupTasks({g}, CNewsTask::modeNewHeaders);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return dialogs.AllShown() && g->m_bTaskPending == 0; }, 20000));
  CNewsGroupItem* item = doc->GetGroupItem(g);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_nHeaderCount, 400u) << w->GetStatusBar().GetPaneText(0);
  EXPECT_EQ(w->GetStatusBar().GetPaneText(0), "Article Headers for [alt.big] retrieved");

  // The second fetch asks the server again.
  w->DispatchGroupTasks({g}, CNewsTask::modeNewHeaders);
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return state->groupCommands == 2 && g->m_bTaskPending == 0; }, 20000))
      << w->GetStatusBar().GetPaneText(0);
  EXPECT_EQ(w->GetStatusBar().GetPaneText(0), "Article Headers for [alt.big] retrieved");
  w->StopAllTasks();
  EXPECT_TRUE(ServedWell(server)) << server.Report();
}

// Five subscribed groups, the news window at its size in front of a
// maximized window: a double-click on the third group's row gets that
// group's headers, and the window is maximized once the double-click is
// done.
TEST_F(NewsWindowTest, ADoubleClickBesideAMaximizedWindowGetsTheGroupClicked) {
  auto state = std::make_shared<NewsServerState>();
  const char* names[] = {"alt.alpha", "alt.bravo", "alt.charlie", "alt.delta", "alt.echo"};
  for (const char* name : names) state->groups[name] = {{1, std::string("<1@") + name + ">", "first"}};
  ScriptedServer server;
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  for (const char* name : names) doc->ToggleSubscription(doc->AddGroup(name));
  CNewsGroupView* groups = w->GetGroupView();
  ASSERT_NE(groups, nullptr);
  groups->ShowMode(CNewsGroupView::modeAll, TRUE);
  CGroupEntry* third = doc->FindGroup("alt.charlie", nullptr);
  ASSERT_EQ(groups->SelectGroupRow(third), 2);
  groups->SelectAll(FALSE);
  CMDIChildWnd* pOther = testsupport::OpenMaximizedBehind(main, *w);
  ASSERT_NE(pOther, nullptr);

  ASSERT_TRUE(testsupport::DoubleClickRowActivating(*groups, 2));
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return state->xoverCommands == 1 && third->m_bTaskPending == 0; }, 10000))
      << server.Report();
  EXPECT_NE(server.Received().find("GROUP alt.charlie"), std::string::npos) << server.Received();
  EXPECT_EQ(state->groupCommands, 1) << server.Received();
  EXPECT_EQ(w->GetCurrentGroup(), third);
  EXPECT_EQ(doc->GetGroupItem(third)->m_nHeaderCount, 1u);
  EXPECT_TRUE(testsupport::PumpUntilWindow([&] { return main.Get()->MDIGetActive() == w && w->IsZoomed(); }));
  EXPECT_FALSE(pOther->IsZoomed());
  w->StopAllTasks();
}

// A group whose header file was cut or deleted: opening it (a click on its
// row) says when the headers were damaged, and the normal Get New Headers
// (a double click on the row) asks the server for them again.
TEST_F(NewsWindowTest, LostHeadersComeAgainWithGetNewHeaders) {
  auto state = std::make_shared<NewsServerState>();
  for (const char* name : {"alt.cut", "alt.deleted"})
    state->groups[name] = {{3, "<3@x>", "first"}, {4, "<4@x>", "second"}, {5, "<5@x>", "third"}};
  ScriptedServer server;
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  CNewsGroupView* groups = w->GetGroupView();
  ASSERT_NE(groups, nullptr);
  const struct {
    const char* name;
    bool cut;
  } cases[] = {{"alt.cut", true}, {"alt.deleted", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int xovers = state->xoverCommands;
    CGroupEntry* g = doc->AddGroup(c.name);
    doc->ToggleSubscription(g);
    w->DispatchGroupTasks({g}, CNewsTask::modeNewHeaders);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return state->xoverCommands == xovers + 1 && g->m_bTaskPending == 0; }, 10000));
    CNewsGroupItem* item = doc->GetGroupItem(g);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->m_nHeaderCount, 3u);
    // The window lets the group go, as when another one is selected.
    w->SetCurrentGroup(nullptr);
    const std::string path = home + "NEWS/a" + std::to_string(item->m_nGroupId);
    if (c.cut)
      ASSERT_TRUE(testsupport::WriteFileBytes(path, testsupport::ReadFileBytes(path).substr(0, 40)));
    else
      ASSERT_EQ(std::remove(path.c_str()), 0);

    boxes->Clear();
    groups->ShowMode(CNewsGroupView::modeAll, TRUE);
    const int row = groups->SelectGroupRow(g);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(testsupport::ClickTreeRow(*groups, row));
    EXPECT_EQ(w->GetCurrentGroup(), g);
    if (c.cut) {
      ASSERT_EQ(boxes->Shown().size(), 1u);
      EXPECT_NE(boxes->LastText().Find("will be downloaded again"), -1) << boxes->LastText();
    } else {
      EXPECT_TRUE(boxes->Shown().empty()) << boxes->LastText();
    }
    EXPECT_EQ(w->GetHeaderView()->GetNodeCount(), 0);

    ASSERT_TRUE(testsupport::ClickTreeRow(*groups, row, true));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return state->xoverCommands == xovers + 2 && g->m_bTaskPending == 0; }, 10000))
        << w->GetStatusBar().GetPaneText(0);
    EXPECT_EQ(w->GetStatusBar().GetPaneText(0).str(),
              "Article Headers for [" + std::string(c.name) + "] retrieved");
    EXPECT_EQ(item->m_nHeaderCount, 3u);
    EXPECT_EQ(w->GetHeaderView()->GetNodeCount(), 3) << "the pane shows them";
    for (const CShownMessageBox& box : boxes->Shown())
      EXPECT_EQ(box.strText.Find("No unread articles"), -1) << box.strText;
  }
  w->StopAllTasks();
  EXPECT_TRUE(ServedWell(server)) << server.Report();
}

// A server that closes in the middle of an article: no header stays marked
// as being fetched, the status says what happened, and the next fetch opens
// a new connection.
TEST_F(NewsWindowTest, AnArticleCutByTheServerLeavesNoMarkAndSaysSo) {
  auto state = std::make_shared<NewsServerState>();
  state->groups["alt.one"] = {{3, "<3@x>", "first"}, {4, "<4@x>", "second"}, {5, "<5@x>", "third"}};
  state->cut = {"<4@x>"};
  state->sessions = 2;
  ScriptedServer server;
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  CGroupEntry* g = doc->AddGroup("alt.one");
  w->DispatchGroupTasks({g}, CNewsTask::modeAllHeaders);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return g->m_bTaskPending == 0; }, 10000));
  w->SetCurrentGroup(g);
  doc->LoadGroupHeaders(g);
  CNewsGroupItem* item = doc->GetGroupItem(g);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->m_headers.size(), 3u);
  CArticleHeaderRefs refs;
  for (auto& h : item->m_headers) refs.push_back(h.get());
  auto anyRetrieving = [&] {
    for (CArticleHeader* h : refs)
      if (h->TestFlag(HDR_RETRIEVING)) return true;
    return false;
  };
  w->GetArticles(refs, g, FALSE);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !anyRetrieving() && w->GetQueueCount() == 0; }, 10000));
  EXPECT_TRUE(refs[0]->TestFlag(HDR_HASBODY));
  for (CArticleHeader* h : {refs[1], refs[2]}) {
    EXPECT_FALSE(h->TestFlag(HDR_HASBODY | HDR_EXPIRED)) << h->m_nArticle << ": it may be asked again";
  }
  EXPECT_EQ(w->GetStatusBar().GetPaneText(0),
            "The news server 127.0.0.1 closed the connection before its reply was complete.");

  w->GetArticles({refs[2]}, g, FALSE);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return refs[2]->TestFlag(HDR_HASBODY) != 0; }, 10000));
  w->StopAllTasks();
  EXPECT_TRUE(ServedWell(server)) << server.Report();
}

TEST_F(NewsWindowTest, AgainstInn) {
  if (!testsupport::InnServer::Available()) GTEST_SKIP() << testsupport::InnServer::kMissing;
  testsupport::TempDir innDir;
  testsupport::InnServer inn(innDir.Path(), {"wendaro.demo.general"});
  ASSERT_TRUE(inn.Up()) << inn.Log();
  std::vector<std::string> articles = testsupport::NewsFixtureArticles();
  std::vector<std::string> alt;
  for (const std::string& a : articles)
    if (a.find("Newsgroups: wendaro.demo.general") != std::string::npos) alt.push_back(a);
  ASSERT_GE(alt.size(), 2u);
  std::string error;
  ASSERT_TRUE(testsupport::PostNewsArticles(inn.Port(), alt, error)) << error;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return testsupport::NewsGroupCount(inn.Port(), "wendaro.demo.general") >= 2; }, 10000));
  g_NntpPort = inn.Port();
  CRecordingNewsFrame* w = Open();
  ASSERT_NE(w, nullptr);
  CRecordingNewsFrame* other = OpenAnother();
  ASSERT_NE(other, nullptr);
  w->SendMessage(WM_COMMAND, ID_NEWS_GET_ALL_GROUPS);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return doc->GetGroupCount() > 0 && !doc->m_bListDownloadRunning; },
                                     20000));
  CGroupEntry* g = doc->FindGroup("wendaro.demo.general", nullptr);
  ASSERT_NE(g, nullptr);
  RunHeaderAndArticleRoad(*this, w, other, g, "");
  w->StopAllTasks();
}

// The news window over sessions of the store, as a user meets it: opened,
// used, closed with its document (which writes the store) and opened again;
// the post window can open.
class NewsWindowSessionTest : public NewsWindowTest {
 public:
  void SetUp() override {
    NewsWindowTest::SetUp();
    if (HasFatalFailure()) return;
    testsupport::TestApp().m_pPostNewsTemplate = main.AddTemplate(
        17, RUNTIME_CLASS(CPostNewsDoc), RUNTIME_CLASS(CPostNewsMDIChildWnd), RUNTIME_CLASS(CPostNewsView));
  }
  void TearDown() override {
    testsupport::TestApp().m_pPostNewsTemplate = nullptr;
    NewsWindowTest::TearDown();
  }
  // Opens the news window; null unless its group pane comes to show nRows
  // groups.
  CRecordingNewsFrame* OpenShowing(int nRows) {
    CRecordingNewsFrame* w = Open();
    if (!w || !testsupport::PumpUntil(
                  [&] {
                    return w->GetGroupView()->GetNodeCount() == nRows && !doc->m_bListDownloadRunning &&
                           w->GetQueueCount() == 0;
                  },
                  10000))
      return nullptr;
    return w;
  }
  // The first start against a server in that state: the listing comes
  // (Yes to the question), and a double click on the first group fetches
  // its headers into the header pane (nHeaders rows). The window, or null.
  CRecordingNewsFrame* FirstStart(std::shared_ptr<NewsServerState> state, int nRows, int nHeaders) {
    return FirstStartOn(server, std::move(state), nRows, nHeaders);
  }
  CRecordingNewsFrame* FirstStartOn(ScriptedServer& on, std::shared_ptr<NewsServerState> state, int nRows,
                                    int nHeaders) {
    on.Do(ServeNews(state));
    on.Start();
    g_NntpPort = on.Port();
    boxes->AnswerId(IDS_NEWS_NO_GROUP_LISTING, IDYES);
    CRecordingNewsFrame* w = OpenShowing(nRows);
    if (!w || !testsupport::ClickTreeRow(*w->GetGroupView(), 0, true) ||
        !testsupport::PumpUntil([&] { return w->GetHeaderView()->GetNodeCount() == nHeaders; }, 10000))
      return nullptr;
    return w;
  }
  bool Close(CNewsMDIChildWnd* w) {
    w->SendMessage(WM_CLOSE);
    return testsupport::PumpUntil([&] { return tmpl->GetFirstDocPosition() == nullptr; }, 10000);
  }
  // The news window left open and any other window on its document, their
  // tasks stopped, closed with the document, which writes the store.
  void CloseWindowsLeftOpen() {
    if (!tmpl->GetFirstDocPosition()) return;
    CRecordingNewsFrame* w = testsupport::FrameOf<CRecordingNewsFrame>(doc);
    ASSERT_NE(w, nullptr);
    for (CNewsMDIChildWnd* other : w->GetOtherWindows()) {
      other->StopAllTasks();
      other->SendMessage(WM_CLOSE);
    }
    w->StopAllTasks();
    ASSERT_TRUE(Close(w));
  }
  std::string Status(CNewsMDIChildWnd* w) { return w->GetStatusBar().GetPaneText(0).str(); }
  // A case of a table starts from an empty store and no message box, with
  // a server for two sessions whose one group, alt.one, holds the articles.
  std::shared_ptr<NewsServerState> EmptyStoreAndOneGroup(std::vector<NewsArticle> articles) {
    std::filesystem::remove_all(home + "NEWS");
    boxes->Clear();
    auto state = std::make_shared<NewsServerState>();
    state->list = {"alt.one"};
    state->groups["alt.one"] = std::move(articles);
    state->sessions = 2;
    return state;
  }
  // Each case of a table from a first start on such a server: play(c, w,
  // state) with the window showing the group's headers; then the window
  // closes and the server must have been served well.
  template <class Cases, class Play>
  void EachCaseFromAFirstStart(const std::vector<NewsArticle>& articles, const Cases& cases, Play play) {
    ASSERT_TRUE(WritePrivateProfileString("News", "MaintenanceType", "3", g_ProfileFile));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      std::shared_ptr<NewsServerState> state = EmptyStoreAndOneGroup(articles);
      ScriptedServer news;
      [&] {
        CRecordingNewsFrame* w = FirstStartOn(news, state, 1, static_cast<int>(articles.size()));
        ASSERT_NE(w, nullptr) << news.Report();
        ASSERT_NO_FATAL_FAILURE(play(c, w, state));
        w->StopAllTasks();
        ASSERT_TRUE(Close(w));
      }();
      EXPECT_TRUE(ServedWell(news)) << news.Report();
    }
  }

  ScriptedServer server;
};

// The group highlighted when the news window opens is its current group:
// its headers are in the header pane without a click, a double click on it
// fetches into that pane, Post New Article names it, and a damaged header
// file of it is set aside and its headers fetched again.
TEST_F(NewsWindowSessionTest, TheGroupHighlightedAtOpeningIsTheCurrentOne) {
  auto state = std::make_shared<NewsServerState>();
  state->list = {"alt.first", "alt.second"};
  state->groups["alt.first"] = {{3, "<3@x>", "first"}, {4, "<4@x>", "second"}, {5, "<5@x>", "third"}};
  state->groups["alt.second"] = {{8, "<8@x>", "other"}};
  state->sessions = 3;
  // The first start: the double click on the highlighted group fills the
  // header pane.
  CRecordingNewsFrame* w = FirstStart(state, 2, 3);
  ASSERT_NE(w, nullptr) << server.Report();
  EXPECT_EQ(w->GetCurrentGroup(), w->GetGroupView()->GetSelectedEntry());
  ASSERT_TRUE(Close(w));

  const struct {
    const char* why;
    bool damaged;
  } cases[] = {{"intact headers", false}, {"a damaged header file", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string path = home + "NEWS/a1";
    const std::string cut = testsupport::ReadFileBytes(path).substr(0, 40);
    if (c.damaged) {
      ASSERT_TRUE(testsupport::WriteFileBytes(path, cut));
    }
    boxes->Clear();
    const int xovers = state->xoverCommands;
    w = OpenShowing(2);
    ASSERT_NE(w, nullptr);
    CGroupEntry* first = w->GetGroupView()->GetSelectedEntry();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "alt.first");
    EXPECT_EQ(w->GetCurrentGroup(), first);
    if (!c.damaged) {
      EXPECT_EQ(w->GetHeaderView()->GetNodeCount(), 3);
      EXPECT_TRUE(boxes->Shown().empty()) << boxes->LastText();
      main.Get()->SendMessage(WM_COMMAND, 33447, 0);
      CPostNewsMDIChildWnd* post = nullptr;
      ASSERT_TRUE(testsupport::PumpUntil(
          [&] { return (post = dynamic_cast<CPostNewsMDIChildWnd*>(main.Get()->MDIGetActive())) != nullptr; },
          10000));
      CString groups;
      post->GetHeaderBar().GetDlgItemText(IDC_POST_NEWSGROUPS, groups);
      EXPECT_EQ(groups, "alt.first");
    } else {
      ASSERT_EQ(boxes->Shown().size(), 1u);
      EXPECT_NE(boxes->LastText().Find("will be downloaded again"), -1) << boxes->LastText();
      EXPECT_EQ(testsupport::ReadFileBytes(path + ".bad"), cut);
      EXPECT_EQ(w->GetHeaderView()->GetNodeCount(), 0);
      ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetGroupView(), 0, true));
      ASSERT_TRUE(testsupport::PumpUntil(
          [&] { return state->xoverCommands == xovers + 1 && first->m_bTaskPending == 0; }, 10000))
          << Status(w);
      EXPECT_EQ(Status(w), "Article Headers for [alt.first] retrieved");
      EXPECT_EQ(w->GetHeaderView()->GetNodeCount(), 3);
    }
    ASSERT_TRUE(Close(w));
  }
  EXPECT_TRUE(ServedWell(server)) << server.Report();
}

// Headers the user selected and deleted are not fetched again: not at the
// next double click on the group, and not after the window and its document
// were closed and opened again. The server is asked for no overview or
// headers after the first fetch.
TEST_F(NewsWindowSessionTest, HeadersTheUserDeletedAreNotFetchedAgainAfterAReopen) {
  auto state = std::make_shared<NewsServerState>();
  state->list = {"alt.one"};
  state->groups["alt.one"] = {{3, "<3@x>", "first"}, {4, "<4@x>", "second"}, {5, "<5@x>", "third"}};
  // The listing, then one connection for each opening of the window.
  state->sessions = 3;
  CRecordingNewsFrame* w = FirstStart(state, 1, 3);
  ASSERT_NE(w, nullptr) << server.Report();

  // Select All and Delete in the header pane.
  CArticleHeaderView* headers = w->GetHeaderView();
  headers->SetFocus();
  main.Get()->SendMessage(WM_COMMAND, 33429, 0);
  boxes->Clear();
  boxes->AnswerId(IDS_NEWS_CONFIRM_DELETE_ARTICLES, IDYES);
  ASSERT_TRUE(AfxSimulateKey(headers->m_hWnd, VK_DELETE, 0, ""));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return headers->GetNodeCount() == 0; }, 10000));
  ASSERT_EQ(boxes->Shown().size(), 1u);
  EXPECT_EQ(boxes->Shown()[0].nIDPrompt, static_cast<UINT>(IDS_NEWS_CONFIRM_DELETE_ARTICLES));

  // Another window opened on the document shows none of them either, and
  // sees the group's row drawn again, no longer queued, when there is
  // nothing to fetch.
  CRecordingNewsFrame* other = OpenAnother();
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return other->GetCurrentGroup() != nullptr; }, 10000));
  EXPECT_EQ(other->GetHeaderView()->GetNodeCount(), 0);
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session == 0 ? "same session" : "opened again");
    if (session == 1) {
      // The closed window is gone: nothing of it is read again.
      other->SendMessage(WM_CLOSE);
      other = nullptr;
      ASSERT_TRUE(Close(w));
      w = OpenShowing(1);
      ASSERT_NE(w, nullptr);
    }
    CGroupEntry* g = doc->FindGroup("alt.one", nullptr);
    ASSERT_NE(g, nullptr);
    const int asked = state->groupCommands;
    if (other) other->codes.clear();
    ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetGroupView(), 0, true));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return state->groupCommands == asked + 1 && g->m_bTaskPending == 0; }, 10000))
        << Status(w);
    EXPECT_EQ(Status(w), "No unread articles in [alt.one]");
    EXPECT_EQ(w->GetHeaderView()->GetNodeCount(), 0);
    // Told when the group was queued and again when it was not.
    if (other) {
      EXPECT_EQ(std::count(other->codes.begin(), other->codes.end(), CNewsUpdate::groupsChanged), 2);
    }
  }
  w->StopAllTasks();
  EXPECT_TRUE(ServedWell(server)) << server.Report();
  int fetches = 0;
  for (const char* verb : {"XOVER", "XHDR", "HEAD"})
    for (size_t at = server.Received().find(verb); at != std::string::npos;
         at = server.Received().find(verb, at + 1))
      ++fetches;
  EXPECT_EQ(fetches, 1) << server.Received();
}

// NEWSGRPS.DAT with a damaged name byte and the group list lost with its
// copy (NEWSGRPS.LST and NG.LST), as a crash in the news folder can leave
// them: the damage is told, the user says Yes to fetching the list, and the
// group comes back subscribed with its id, headers and read marks once the
// server's list names it; the store keeps it so after a restart.
TEST_F(NewsWindowSessionTest, AGroupUnderADamagedNameComesBackWhenTheListIsFetched) {
  ASSERT_TRUE(std::filesystem::create_directories(home + "NEWS"));
  {
    CNewsDoc store;
    auto* list = new CSortedStringList;
    for (const char* name : {"alt.first", "alt.second"}) list->Insert(name);
    ASSERT_TRUE(store.WriteGroupList(list));
    ASSERT_EQ(store.LoadGroups(), 0);
    for (DWORD id : {1u, 2u}) {
      const char* name = id == 1 ? "alt.first" : "alt.second";
      auto* item = new CNewsGroupItem(&store, store.FindGroup(name, nullptr));
      item->m_nGroupId = id;
      item->m_bSubscribed = 1;
      store.GetGroupMap().AddItem(name, item);
    }
    CArticleHeaderList headers;
    for (DWORD n : {7u, 9u}) {
      auto h = std::make_unique<CArticleHeader>();
      h->m_nArticle = n;
      h->m_dwFlags = 0;
      if (n == 7) h->m_dwFlags = HDR_READ;
      const std::string id = "<" + std::to_string(n) + "@x>", subject = "article " + std::to_string(n);
      const std::string_view fields[HDR_FIELD_COUNT] = {id, "jo@example.net", subject, "3", "", ""};
      h->SetFields(fields);
      headers.push_back(std::move(h));
    }
    ASSERT_TRUE(store.GetGroupMap().FindItem("alt.first")->WriteHeaderFile(headers, 1));
    store.SetLastGroupId(2);
    store.SetGroupsModified();
    store.SaveGroups();
  }
  for (const char* lost : {"NEWSGRPS.LST", "NG.LST"})
    ASSERT_TRUE(std::filesystem::remove(home + "NEWS/" + lost));
  std::string bytes = testsupport::ReadFileBytes(home + "NEWS/NEWSGRPS.DAT");
  const size_t at = bytes.find("alt.first");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 5] = '\x01';
  ASSERT_TRUE(testsupport::WriteFileBytes(home + "NEWS/NEWSGRPS.DAT", bytes));

  auto state = std::make_shared<NewsServerState>();
  state->list = {"alt.first", "alt.second"};
  server.Do(ServeNews(state));
  server.Start();
  g_NntpPort = server.Port();
  boxes->AnswerId(IDS_NEWS_NO_GROUP_LISTING, IDYES);
  CRecordingNewsFrame* w = OpenShowing(2);
  ASSERT_NE(w, nullptr) << server.Report();
  EXPECT_EQ(BoxIds(), (std::vector<UINT>{IDS_NEWS_GROUPS_FILE_DAMAGED, IDS_NEWS_NO_GROUP_LISTING}));
  CGroupEntry* first = doc->FindGroup("alt.first", nullptr);
  ASSERT_NE(first, nullptr);
  CNewsGroupItem* item = doc->GetGroupItem(first);
  ASSERT_NE(item, nullptr) << "the group has its record";
  EXPECT_EQ(item->m_nGroupId, 1u);
  EXPECT_EQ(item->m_bSubscribed, 1);
  // Its row shows it subscribed with its headers; a click shows them.
  CNewsGroupView* groups = w->GetGroupView();
  EXPECT_EQ(CNewsGroupView::FormatRowText(doc, first), "   2 alt.first");
  EXPECT_EQ(groups->GetRowImage(first), groups->GetImageIndex(CNewsGroupView::imgSubscribedHeaders));
  const int row = groups->SelectGroupRow(first);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(testsupport::ClickTreeRow(*groups, row));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return w->GetHeaderView()->GetNodeCount() == 2; }, 10000));
  CArticleHeader* read = doc->FindArticle(first, 7);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->TestFlag(HDR_READ));
  ASSERT_TRUE(Close(w));

  CNewsDoc next;
  ASSERT_EQ(next.LoadGroups(), 0);
  CNewsGroupItem* kept = next.GetGroupMap().FindItem("alt.first");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->m_nGroupId, 1u);
  EXPECT_EQ(next.GetSubscribedCount(), 2);
  EXPECT_EQ(boxes->Shown().size(), 2u) << "nothing more to tell";
  EXPECT_TRUE(ServedWell(server)) << server.Report();
}

// A news window reading a group keeps it, with its header row and article,
// when the group list is shown again: after a subscription or a Get All
// Groups Listing in another window, a listing in the window itself, and
// View > Subscribed Groups there while the group is subscribed. The first
// row is not the group being read.
TEST_F(NewsWindowSessionTest, TheGroupBeingReadStaysWhenTheGroupListIsShownAgain) {
  // Subscribe (the group pane's selection), View > Subscribed Groups.
  constexpr UINT kSubscribe = 32869, kShowSubscribed = 33422;
  enum class Where { Other, Itself };
  const struct {
    const char* why;
    UINT command;
    Where where;
    int sessions;     // the listing, the fetch, and a second listing
    bool subscribed;  // alt.empty and alt.read subscribed before
  } cases[] = {
      {"a subscription in another window", kSubscribe, Where::Other, 2, false},
      {"Get All Groups Listing in another window", ID_NEWS_GET_ALL_GROUPS, Where::Other, 3, false},
      {"Get All Groups Listing in the window", ID_NEWS_GET_ALL_GROUPS, Where::Itself, 3, false},
      {"View > Subscribed Groups in the window", kShowSubscribed, Where::Itself, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(home + "NEWS");
    boxes->Clear();
    auto state = std::make_shared<NewsServerState>();
    state->list = {"alt.empty", "alt.read", "junk"};
    state->groups["alt.read"] = {{3, "<3@x>", "first"}, {4, "<4@x>", "second"}, {5, "<5@x>", "third"}};
    state->sessions = c.sessions;
    ScriptedServer news;
    news.Do(ServeNews(state));
    news.Start();
    g_NntpPort = news.Port();
    boxes->AnswerId(IDS_NEWS_NO_GROUP_LISTING, IDYES);
    [&] {
      CRecordingNewsFrame* w = OpenShowing(3);
      ASSERT_NE(w, nullptr) << news.Report();
      // The headers of the second group fetched, the connection given up.
      ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetGroupView(), 1, true));
      ASSERT_TRUE(testsupport::PumpUntil([&] { return w->GetHeaderView()->GetNodeCount() == 3; }, 10000))
          << Status(w);
      w->StopAllTasks();
      if (c.subscribed)
        for (const char* name : {"alt.empty", "alt.read"})
          doc->ToggleSubscription(doc->FindGroup(name, nullptr));
      // The reader: the group's row clicked, then its second header.
      CRecordingNewsFrame* reader = OpenAnother();
      ASSERT_NE(reader, nullptr);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return reader->GetGroupView()->GetNodeCount() == 3; }, 10000));
      ASSERT_TRUE(testsupport::ClickTreeRow(*reader->GetGroupView(), 1));
      ASSERT_TRUE(
          testsupport::PumpUntil([&] { return reader->GetHeaderView()->GetNodeCount() == 3; }, 10000));
      ASSERT_TRUE(testsupport::ClickTreeRow(*reader->GetHeaderView(), 1));
      CArticleHeader* read = reader->GetHeaderView()->GetSelectedHeader();
      ASSERT_NE(read, nullptr);
      const DWORD nRead = read->m_nArticle;
      CString shown;
      reader->GetArticleView()->GetWindowText(shown);
      ASSERT_FALSE(shown.IsEmpty());

      CRecordingNewsFrame* acting = c.where == Where::Other ? w : reader;
      if (c.command == kSubscribe) {
        ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetGroupView(), 2));
      }
      reader->codes.clear();
      acting->SendMessage(WM_COMMAND, c.command, 0);
      ASSERT_TRUE(testsupport::PumpUntil(
          [&] { return !doc->m_bListDownloadRunning && acting->GetQueueCount() == 0; }, 10000));
      if (c.where == Where::Other) {
        EXPECT_FALSE(reader->codes.empty());
      }

      CGroupEntry* current = reader->GetCurrentGroup();
      ASSERT_NE(current, nullptr);
      EXPECT_STREQ(current->GetName(), "alt.read");
      EXPECT_EQ(reader->GetGroupView()->GetSelectedEntry(), current);
      EXPECT_EQ(reader->GetHeaderView()->GetNodeCount(), 3);
      CArticleHeader* selected = reader->GetHeaderView()->GetSelectedHeader();
      ASSERT_NE(selected, nullptr);
      EXPECT_EQ(selected->m_nArticle, nRead);
      CString after;
      reader->GetArticleView()->GetWindowText(after);
      EXPECT_EQ(after, shown);
    }();
    ASSERT_NO_FATAL_FAILURE(CloseWindowsLeftOpen());
    EXPECT_TRUE(ServedWell(news)) << news.Report();
  }
}

// A server that numbers a group down (the group made again, its spool
// rebuilt) has new articles below the range the group's record went to.
// With its headers kept, the stored ones show the new numbering: the new
// articles are offered and fetched into the header pane, and so is the next
// one after them. Emptied in the header pane (its range kept), nothing
// stored can show it: nothing is offered, and Get All Headers fetches what
// the server has.
TEST_F(NewsWindowSessionTest, ArticlesAreOfferedAgainAfterTheServerNumbersTheGroupDown) {
  auto articles = [](DWORD last, const std::string& what) {
    std::vector<NewsArticle> out;
    for (DWORD n = 1; n <= last; ++n)
      out.push_back({n, "<" + what + std::to_string(n) + "@x>", what + " " + std::to_string(n)});
    return out;
  };
  // Get New Headers and Get All Headers in Selected Groups.
  constexpr UINT kNewHeaders = 32891, kAllHeaders = 33463;
  // With every header deleted nothing stored can show the new numbering:
  // Get New Headers then offers nothing (a dip of the high mark alone is no
  // new numbering), Get All Headers fetches what the server has.
  const struct {
    const char* why;
    bool emptied;
    UINT fetch;     // the command that fetches after the reset
    int rows;       // the rows then
    int rowsLater;  // the rows after Get New Headers with article 4 more
    bool offeredLater;
  } cases[] = {
      {"emptied", true, kNewHeaders, 0, 0, false},
      {"headers kept", false, kNewHeaders, 3, 4, true},
      {"emptied, then Get All Headers", true, kAllHeaders, 3, 3, false},
  };
  // The server's articles are dated long ago: the stored ones stay through
  // each merge.
  ASSERT_TRUE(WritePrivateProfileString("News", "MaintenanceType", "3", g_ProfileFile));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(home + "NEWS");
    boxes->Clear();
    auto state = std::make_shared<NewsServerState>();
    state->list = {"alt.one"};
    state->groups["alt.one"] = articles(11, "old");
    state->sessions = 2;
    ScriptedServer news;
    [&] {
      CRecordingNewsFrame* w = FirstStartOn(news, state, 1, 11);
      ASSERT_NE(w, nullptr) << news.Report();
      // Nothing stored yet: no numbering check before the first fetch.
      EXPECT_EQ(state->XoverRanges(), std::vector<std::string>{"1-11"});
      CArticleHeaderView* headers = w->GetHeaderView();
      if (c.emptied) {
        headers->SetFocus();
        main.Get()->SendMessage(WM_COMMAND, 33429, 0);
        boxes->AnswerId(IDS_NEWS_CONFIRM_DELETE_ARTICLES, IDYES);
        ASSERT_TRUE(AfxSimulateKey(headers->m_hWnd, VK_DELETE, 0, ""));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return headers->GetNodeCount() == 0; }, 10000));
      }
      CGroupEntry* g = doc->FindGroup("alt.one", nullptr);
      ASSERT_NE(g, nullptr);
      // Each fetch: the group's row selected, the command sent to the window;
      // what XOVER asked for and the rows of the header pane.
      auto fetch = [&](UINT command, int rows) {
        const int asked = state->groupCommands;
        w->GetGroupView()->SetFocus();
        main.Get()->SendMessage(WM_COMMAND, command, 0);
        return testsupport::PumpUntil(
            [&] {
              return state->groupCommands == asked + 1 && g->m_bTaskPending == 0 &&
                     headers->GetNodeCount() == rows;
            },
            10000);
      };
      state->SetGroup("alt.one", articles(3, "new"));
      ASSERT_TRUE(fetch(c.fetch, c.rows)) << Status(w) << ", " << headers->GetNodeCount() << " rows";
      if (c.rows == 0) {
        EXPECT_EQ(state->XoverRanges().back(), "1-11") << "no XOVER after the first";
        EXPECT_EQ(Status(w), "No unread articles in [alt.one]");
        return;
      }
      EXPECT_EQ(state->XoverRanges().back(), "1-3");
      EXPECT_EQ(std::string(headers->GetTextAtIndex(0)).find("new 1") != std::string::npos, true)
          << headers->GetTextAtIndex(0);

      state->SetGroup("alt.one", articles(4, "new"));
      ASSERT_TRUE(fetch(kNewHeaders, c.rowsLater)) << Status(w) << ", " << headers->GetNodeCount() << " rows";
      EXPECT_EQ(state->XoverRanges().back(), c.offeredLater ? "4-4" : "1-3");
      if (!c.offeredLater) return;
      EXPECT_EQ(Status(w), "Article Headers for [alt.one] retrieved");
      for (const CShownMessageBox& box : boxes->Shown())
        EXPECT_EQ(box.strText.Find("No unread articles"), -1) << box.strText;
    }();
    // Closed with its document, which writes the store: the next case
    // starts from none.
    ASSERT_NO_FATAL_FAILURE(CloseWindowsLeftOpen());
    EXPECT_TRUE(ServedWell(news)) << news.Report();
  }
}

// Article numbers as runs: "1-2 5-10".
std::string Runs(const std::vector<DWORD>& numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    out += (out.empty() ? "" : " ") + std::to_string(numbers[i]);
    if (j > i) out += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return out;
}

// A new numbering is known by the articles, not by the server's high mark.
// The store holds a fetch of alt.one (headers, read marks, bodies "body
// <n>" of the articles then numbered n); the server then shows each shape
// in turn, and Get New Headers (or Get All Headers) runs in the news
// window. What XOVER was asked for, what Header Range offered, and what
// the store keeps: its headers, read marks and bodies.
TEST_F(NewsWindowSessionTest, ANewNumberingIsKnownByTheArticlesNotTheHighMark) {
  constexpr UINT kNewHeaders = 32891, kAllHeaders = 33463;
  auto same = [](DWORD first, DWORD last, const std::string& idForm = "<%@x>") {
    std::vector<NewsArticle> out;
    for (DWORD n = first; n <= last; ++n) {
      std::string id = idForm;
      id.replace(id.find('%'), 1, std::to_string(n));
      out.push_back({n, id, "article " + std::to_string(n)});
    }
    return out;
  };
  auto range = [](DWORD first, DWORD last) {
    std::vector<DWORD> out;
    for (DWORD n = first; n <= last; ++n) out.push_back(n);
    return out;
  };
  // Articles first..last that were numbered from oldFirst on.
  auto moved = [](DWORD first, DWORD last, DWORD oldFirst) {
    std::vector<NewsArticle> out;
    for (DWORD n = first; n <= last; ++n) {
      const std::string old = std::to_string(oldFirst + n - first);
      out.push_back({n, "<" + old + "@x>", "article " + old});
    }
    return out;
  };
  // The stored articles 1..last under the numbers number(k), with new ones
  // "<new k@x>" after the stored k of fresh.
  auto renumbered = [](DWORD last, const std::function<DWORD(DWORD)>& number,
                       const std::vector<DWORD>& fresh = {}) {
    std::vector<NewsArticle> out;
    DWORD extra = 0;
    for (DWORD k = 1; k <= last; ++k) {
      const std::string s = std::to_string(k);
      out.push_back({number(k) + extra, "<" + s + "@x>", "article " + s});
      if (std::count(fresh.begin(), fresh.end(), k) == 0) continue;
      ++extra;
      out.push_back({number(k) + extra, "<new" + s + "@x>", "new " + s});
    }
    return out;
  };
  auto runs = [&](const std::vector<NewsArticle>& articles, DWORD lastStored) {
    std::vector<DWORD> numbers;
    for (const NewsArticle& a : articles)
      if (a.id.rfind("<new", 0) != 0 && std::stoul(a.id.substr(1)) <= lastStored) numbers.push_back(a.number);
    return Runs(numbers);
  };
  auto all = [&](const std::vector<NewsArticle>& articles) {
    std::vector<DWORD> numbers;
    for (const NewsArticle& a : articles) numbers.push_back(a.number);
    return Runs(numbers);
  };
  const auto twice = renumbered(609, [](DWORD k) { return 1000 + 2 * k; });
  const auto tenth = renumbered(609, [](DWORD k) { return 1000 + k + k / 10; });
  const auto hole = renumbered(609, [](DWORD k) { return k <= 300 ? k + 400 : k + 600; });
  const auto fresh = renumbered(20, [](DWORD k) { return k + 400; }, {4, 8, 9, 13, 17});
  auto newAfter = [](std::vector<NewsArticle> articles, DWORD count) {
    const DWORD last = articles.back().number;
    for (DWORD n = 1; n <= count; ++n)
      articles.push_back({last + 1 + n, "<new" + std::to_string(n) + "@x>", "new " + std::to_string(n)});
    return articles;
  };
  const auto twiceNew = newAfter(twice, 3);
  // The articles, then count new ones right after the last.
  auto thenNew = [](std::vector<NewsArticle> articles, DWORD count) {
    const DWORD last = articles.back().number;
    for (DWORD n = 1; n <= count; ++n)
      articles.push_back({last + n, "<new" + std::to_string(n) + "@x>", "new " + std::to_string(n)});
    return articles;
  };
  // The rows of articles whose stored number is at most lastStored, and the
  // new ones.
  auto withNew = [&](const std::vector<NewsArticle>& articles, DWORD lastStored) {
    std::vector<DWORD> numbers;
    for (const NewsArticle& a : articles)
      if (a.id.rfind("<new", 0) == 0 || std::stoul(a.id.substr(1)) <= lastStored) numbers.push_back(a.number);
    return Runs(numbers);
  };
  struct Step {
    std::vector<NewsArticle> server;
    UINT fetch;
    std::vector<std::string> asked;  // the XOVER ranges
  };
  struct Case {
    const char* why;
    std::vector<DWORD> stored;  // Message-ID "<n@x>"
    std::vector<DWORD> read, bodies;
    std::vector<Step> steps;
    std::string kept;
    std::string keptRead;
    std::string keptBodies;  // "number:stored number of the body"
    const char* firstId;
    std::vector<std::string> offered = {};
    bool refuseEmpty = false;  // the server refuses an XOVER range without articles
    DWORD storedLast = 0;      // the stored range's last, when the rows above were deleted
    DWORD highMark = 0;        // the last article GROUP reports, its newest cancelled
    DWORD lowMark = 0;         // the first article GROUP reports, its oldest cancelled
    DWORD refuseShort = 0;     // XOVER of fewer numbers is refused, whatever it holds
    std::pair<DWORD, DWORD> refuseWithin = {0, 0};  // XOVER within this range is refused
    DWORD count = 0;                                // the count GROUP reports, when set
  } cases[] = {
      {"the high mark dips with the same articles, then the lag ends",
       range(1, 600),
       range(1, 590),
       {2, 590, 598},
       {{same(1, 595), kNewHeaders, {"592-595"}}, {same(1, 605), kNewHeaders, {"597-600", "601-605"}}},
       "1-605",
       "1-600",
       "2:2 590:590 598:598",
       "<1@x>"},
      {"a dip of one, with deleted headers and unread rows",
       {1, 2, 5, 6, 7, 8, 9, 10},
       {1, 2},
       {},
       {{same(1, 9), kNewHeaders, {"6-9"}}},
       "1-2 5-10",
       "1-2",
       "",
       "<1@x>"},
      {"the same Message-IDs written with blanks and the domain in capitals",
       range(1, 10),
       range(1, 10),
       {10},
       {{same(1, 9, " <%@X> "), kNewHeaders, {"6-9"}},
        {same(1, 12, "<%@X>"), kNewHeaders, {"7-10", "11-12"}}},
       "1-12",
       "1-10",
       "10:10",
       "<1@x>"},
      {"the articles checked were cancelled, and the server refuses their range",
       range(1, 10),
       {},
       {},
       {{[] {
           std::vector<NewsArticle> left;
           for (DWORD n : {1u, 2u, 3u, 4u, 5u, 6u, 11u, 12u})
             left.push_back({n, "<" + std::to_string(n) + "@x>", "article " + std::to_string(n)});
           return left;
         }(),
         kNewHeaders,
         {"7-10", "7-12"}}},
       "1-12",
       "1-10",
       "",
       "<1@x>",
       {},
       true},
      {"every row deleted, and the high mark dips",
       {},
       {},
       {},
       {{same(1, 9), kNewHeaders, {}}, {same(1, 10), kNewHeaders, {}}},
       "",
       "",
       "",
       nullptr,
       {},
       false,
       10},
      {"only rows below the server's new first are stored, and the high mark dips",
       {1, 2, 3},
       {1},
       {1, 2},
       {{same(4, 9), kNewHeaders, {"4-9"}}},
       "1-3",
       "1",
       "1:1 2:2",
       "<1@x>",
       {},
       false,
       10},
      {"the articles checked were cancelled, and the server lists none of them",
       range(1, 10),
       {},
       {},
       {{same(1, 5), kNewHeaders, {"6-9", "1-9"}}},
       "1-10",
       "",
       "",
       "<1@x>",
       {},
       false,
       0,
       9},
      {"a reset past the old last",
       {1, 2},
       {1},
       {1},
       {{same(1, 5, "<r%@x>"), kNewHeaders, {"1-2", "3-5", "1-5"}}},
       "1-5",
       "",
       "",
       "<r1@x>"},
      {"a reset past the old last, Get All Headers",
       {1, 2},
       {1},
       {1},
       {{same(1, 5, "<r%@x>"), kAllHeaders, {"1-5"}}},
       "1-5",
       "",
       "",
       "<r1@x>"},
      {"numbered up: the same articles under new numbers, and one more",
       {1, 2, 3},
       {2},
       {2},
       {{[] {
           std::vector<NewsArticle> up;
           for (DWORD n = 1; n <= 4; ++n)
             up.push_back({100 + n, "<" + std::to_string(n) + "@x>", "article " + std::to_string(n)});
           return up;
         }(),
         kNewHeaders,
         {"101-104", "101-104"}}},
       "101-104",
       "101-103",
       "102:2",
       "<1@x>"},
      {"numbered up past the stored last, all read with bodies, and 500 new articles after them",
       range(1, 606),
       range(1, 606),
       {2, 590, 598},
       {{moved(1001, 2106, 1), kNewHeaders, {"1001-1064", "1574-1637", "1001-2006"}}},
       "1001-2006",
       "1001-1606",
       "1002:2 1590:590 1598:598",
       "<1@x>",
       {"500/400"}},
      {"numbered up with a gap the old numbers did not have, a row deleted, none new",
       {21, 22, 23, 24, 26, 27, 28, 29},
       {21, 22},
       {22},
       {{[&] {
           std::vector<NewsArticle> up = moved(121, 124, 21);
           for (const NewsArticle& a : moved(126, 130, 25)) up.push_back(a);
           return up;
         }(),
         kNewHeaders,
         {"121-130", "121-130"}}},
       "121-124 127-130",
       "121-122",
       "122:22",
       "<21@x>"},
      {"numbered up with no new article and unread rows: no mark changes, a deleted row stays deleted",
       {1, 2, 3, 5, 6, 7, 8},
       {1},
       {3},
       {{moved(21, 28, 1), kNewHeaders, {"21-28", "21-28"}}, {moved(21, 28, 1), kNewHeaders, {"25-28"}}},
       "21-23 25-28",
       "21",
       "23:3",
       "<1@x>"},
      {"the group made again below the stored first, then grown",
       range(21, 30),
       {21, 22},
       {22},
       {{same(1, 15, "<n%@x>"), kNewHeaders, {"1-15"}},
        {same(1, 20, "<n%@x>"), kNewHeaders, {"12-15", "16-20"}}},
       "1-20",
       "1-15",
       "",
       "<n1@x>"},
      {"the group made again below the stored first, Get All Headers, then grown",
       range(21, 30),
       {21, 22},
       {22},
       {{same(1, 15, "<n%@x>"), kAllHeaders, {"1-15"}},
        {same(1, 20, "<n%@x>"), kNewHeaders, {"12-15", "16-20"}}},
       "1-20",
       "1-15",
       "",
       "<n1@x>"},
      {"numbered up with gaps that widen past the check's rows, none new",
       range(1, 609),
       range(1, 609),
       {1, 600, 609},
       {{twice, kNewHeaders, {"1002-1065", "2155-2218", "1002-2218"}}},
       all(twice),
       all(twice),
       "1002:1 2200:600 2218:609",
       "<1@x>"},
      {"numbered up with a gap every tenth article, none new",
       range(1, 609),
       range(1, 609),
       {1, 600, 609},
       {{tenth, kNewHeaders, {"1001-1064", "1606-1669", "1001-1669"}}},
       all(tenth),
       all(tenth),
       "1001:1 1660:600 1669:609",
       "<1@x>"},
      {"shifted by 400 with a hole of 200 numbers after the 300th, none new",
       range(1, 609),
       range(1, 609),
       {1, 600, 609},
       {{hole, kNewHeaders, {"606-609", "977-1040", "1146-1209", "401-1209"}}},
       all(hole),
       all(hole),
       "401:1 1200:600 1209:609",
       "<1@x>"},
      {"numbered up after the newest rows were deleted, unread rows, none new",
       range(1, 599),
       range(1, 299),
       {1, 599},
       {{twice, kNewHeaders, {"1002-1065", "2155-2218", "1002-2218"}}},
       runs(twice, 599),
       runs(twice, 299),
       "1002:1 2198:599",
       "<1@x>",
       {},
       false,
       609},
      {"numbered up after the newest rows were deleted, unread rows, and new articles after them",
       range(1, 599),
       range(1, 299),
       {1, 599},
       {{twiceNew, kNewHeaders, {"1002-1065", "2159-2222", "1002-2222"}}},
       withNew(twiceNew, 599),
       runs(twice, 599),
       "1002:1 2198:599",
       "<1@x>",
       {},
       false,
       609},
      {"shifted by 400 with new articles among the stored ones",
       range(1, 20),
       range(1, 20),
       {20},
       {{fresh, kNewHeaders, {"401-425", "401-425"}}},
       all(fresh),
       runs(fresh, 20),
       "425:20",
       "<1@x>"},
      {"numbered up past the stored last, the server refusing every short range: found before any box",
       range(1, 606),
       range(1, 606),
       {2, 590, 598},
       {{moved(1001, 1606, 1),
         kNewHeaders,
         {"1001-1064", "1001-1128", "1543-1606", "1479-1606", "1001-1606"}},
        {moved(1001, 1606, 1), kNewHeaders, {"1603-1606"}}},
       "1001-1606",
       "1001-1606",
       "1002:2 1590:590 1598:598",
       "<1@x>",
       {},
       false,
       0,
       0,
       0,
       100},
      {"numbered up past the stored last, the check's rows cancelled under a low mark 99 below",
       range(1, 606),
       range(1, 606),
       {2, 590, 598},
       {{moved(1100, 1705, 1), kNewHeaders, {"1001-1064", "1065-1192", "1642-1705", "1100-1705"}},
        {moved(1100, 1705, 1), kNewHeaders, {"1702-1705"}}},
       "1100-1705",
       "1100-1705",
       "1101:2 1689:590 1697:598",
       "<1@x>",
       {},
       false,
       0,
       0,
       1001},
      {"numbered down with new articles under the stored numbers the check asks",
       range(5001, 5606),
       range(5001, 5606),
       {5002, 5590, 5598},
       {{thenNew(moved(4801, 5406, 5001), 300),
         kNewHeaders,
         {"5603-5606", "4801-4864", "5374-5437", "4801-5706"}}},
       "4801-5706",
       "4801-5406",
       "4802:5002 5390:5590 5398:5598",
       "<5001@x>"},
      {"numbered down with new articles, the server refusing the check",
       range(5001, 5606),
       range(5001, 5606),
       {5002, 5590, 5598},
       {{thenNew(moved(4801, 5406, 5001), 300),
         kNewHeaders,
         {"5603-5606", "5603-5706", "4801-4864", "4801-4928", "5374-5437", "5342-5469", "4801-5706"}}},
       "4801-5706",
       "4801-5406",
       "4802:5002 5390:5590 5398:5598",
       "<5001@x>",
       {},
       false,
       0,
       0,
       0,
       100},
      {"numbered up under a low mark 2000 below, new articles after them: the box is answered once",
       range(1, 606),
       range(1, 606),
       {2, 590, 598},
       {{thenNew(moved(3001, 3606, 1), 1000),
         kNewHeaders,
         {"1001-1064", "1065-1192", "1193-1448", "1449-1960", "1961-2984", "3001-3400", "3574-3637",
          "3001-4006"}}},
       "3001-4006",
       "3001-3606",
       "3002:2 3590:590 3598:598",
       "<1@x>",
       {"1606/400"},
       false,
       0,
       0,
       1001},
      {"numbered up past the stored last, new articles after them, the server refusing the check and the "
       "first looks",
       range(1, 10),
       range(1, 10),
       {2},
       {{thenNew(moved(1001, 1010, 1), 500),
         kNewHeaders,
         {"1001-1064", "1001-1128", "1001-1256", "1001-1410"}},
        {thenNew(moved(1001, 1010, 1), 700), kNewHeaders, {"1407-1410", "1407-1710"}}},
       "1001-1710",
       "1001-1410",
       "1002:2",
       "<1@x>",
       {"500/400"},
       false,
       0,
       0,
       0,
       129},
      {"numbered down with new articles, the server's last below the stored last, the server refusing "
       "the check",
       range(1001, 1100),
       range(1001, 1100),
       {1002},
       {{thenNew(moved(951, 1050, 1001), 30), kNewHeaders, {"1077-1080", "953-1080", "951-1080"}}},
       "951-1080",
       "951-1050",
       "952:1002",
       "<1001@x>",
       {},
       false,
       0,
       0,
       0,
       65},
      {"numbered up, the server refusing the probes: the stored ones placed, then the new ones offered",
       range(1, 606),
       range(1, 606),
       {2, 590, 598},
       {{thenNew(moved(1001, 1606, 1), 1000),
         kNewHeaders,
         {"1001-1064", "1574-1637", "1542-1669", "1478-1733", "1350-1861", "1001-2606", "1607-2006"}}},
       "1001-2006",
       "1001-1606",
       "1002:2 1590:590 1598:598",
       "<1@x>",
       {"1000/400"},
       false,
       0,
       0,
       0,
       0,
       {1300, 1900}},
      {"Get All Headers after a row was deleted, unread rows",
       {1, 2, 3, 5, 6, 7, 8},
       {1},
       {},
       {{same(1, 8), kAllHeaders, {"1-8"}}},
       "1-3 5-8",
       "1",
       "",
       "<1@x>"},
      {"Get All Headers after 2-6 of 1-6 were deleted, 1 expired on the server",
       {1},
       {},
       {},
       {{same(2, 7), kAllHeaders, {"2-7"}}},
       "1 7",
       "1",
       "",
       "<1@x>",
       {},
       false,
       6},
      {"numbered anew after the two lowest rows were deleted, unread rows",
       range(3, 8),
       {4},
       {},
       {{moved(101, 108, 1), kNewHeaders, {"101-108", "101-108"}}},
       "103-108",
       "104",
       "",
       "<3@x>",
       {},
       false,
       8},
      {"numbered anew after the two lowest rows were deleted, Get All Headers",
       range(3, 8),
       {4},
       {},
       {{moved(101, 108, 1), kAllHeaders, {"101-108"}}},
       "103-108",
       "104",
       "",
       "<3@x>",
       {},
       false,
       8},
      {"numbered down to new articles",
       range(1, 11),
       range(1, 11),
       {2},
       {{same(1, 3, "<n%@x>"), kNewHeaders, {"1-3", "1-3"}},
        {same(1, 4, "<n%@x>"), kNewHeaders, {"1-3", "4-4"}}},
       "1-4",
       "1-3",
       "",
       "<n1@x>"},
      {"made again below the stored articles after the lowest were deleted",
       range(5, 8),
       range(5, 8),
       {},
       {{same(1, 3, "<n%@x>"), kNewHeaders, {"1-3"}}},
       "1-3",
       "",
       "",
       "<n1@x>",
       {},
       false,
       8},
      {"a server count of 5 for 1-20: Get New fetches 16-20, Get All Headers 9-15, a deleted row stays "
       "deleted",
       {1, 2, 4, 5, 6, 7, 8},
       {},
       {},
       {{same(1, 20), kNewHeaders, {"5-8", "16-20"}}, {same(1, 20), kAllHeaders, {"1-20"}}},
       "1-2 4-20",
       "1-2 4-8",
       "",
       "<1@x>",
       {},
       false,
       8,
       0,
       0,
       0,
       {0, 0},
       5},
      {"made again below the stored articles after the lowest were deleted, Get All Headers",
       range(5, 8),
       {},
       {},
       {{same(1, 3, "<n%@x>"), kAllHeaders, {"1-3"}}},
       "1-3",
       "",
       "",
       "<n1@x>",
       {},
       false,
       8},
  };
  // The articles are dated long ago: every stored header stays through the
  // merges.
  ASSERT_TRUE(WritePrivateProfileString("News", "MaintenanceType", "3", g_ProfileFile));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(home + "NEWS");
    ASSERT_TRUE(std::filesystem::create_directories(home + "NEWS"));
    boxes->Clear();
    {
      CNewsDoc store;
      auto* list = new CSortedStringList;
      list->Insert("alt.one");
      ASSERT_TRUE(store.WriteGroupList(list));
      ASSERT_EQ(store.LoadGroups(), 0);
      auto* item = new CNewsGroupItem(&store, store.FindGroup("alt.one", nullptr));
      item->m_nGroupId = 1;
      item->m_bSubscribed = 1;
      store.GetGroupMap().AddItem("alt.one", item);
      CArticleHeaderList headers;
      std::string art;
      for (DWORD n : c.stored) {
        auto h = std::make_unique<CArticleHeader>();
        h->m_nArticle = n;
        const bool read = std::count(c.read.begin(), c.read.end(), n) > 0;
        const bool body = std::count(c.bodies.begin(), c.bodies.end(), n) > 0;
        h->m_dwFlags = (read ? DWORD{HDR_READ} : 0) | (body ? DWORD{HDR_HASBODY} : 0);
        const std::string id = "<" + std::to_string(n) + "@x>", subject = "article " + std::to_string(n);
        const std::string_view fields[HDR_FIELD_COUNT] = {id, "jo@example.net", subject, "3", "", ""};
        h->SetFields(fields);
        headers.push_back(std::move(h));
        if (!body) continue;
        const std::string text = "Subject: " + subject + "\r\n\r\nbody " + std::to_string(n) + "\r\n.\r\n";
        for (DWORD v : {n, static_cast<DWORD>(text.size())})
          for (int i = 0; i < 4; ++i) art.push_back(static_cast<char>(v >> (8 * i)));
        art += text;
      }
      item->m_nFirstArticle = c.storedLast ? 1 : 0;
      item->m_nLastArticle = c.storedLast;
      ASSERT_TRUE(item->WriteHeaderFile(headers, 1));
      if (!art.empty()) {
        ASSERT_TRUE(testsupport::WriteFileBytes(home + "NEWS/a1.art", art));
      }
      store.SetLastGroupId(1);
      store.SetGroupsModified();
      store.SaveGroups();
    }
    auto state = std::make_shared<NewsServerState>();
    state->list = {"alt.one"};
    state->sessions = 1;
    state->refuseEmptyXover = c.refuseEmpty;
    state->highMark = c.highMark;
    state->lowMark = c.lowMark;
    state->refuseShorterThan = c.refuseShort;
    state->refuseWithin = c.refuseWithin;
    state->reportCount = c.count;
    ScriptedServer news;
    news.Do(ServeNews(state));
    news.Start();
    g_NntpPort = news.Port();
    HeaderRangeWatch watch;
    [&] {
      CRecordingNewsFrame* w = OpenShowing(1);
      ASSERT_NE(w, nullptr) << news.Report();
      CGroupEntry* g = doc->FindGroup("alt.one", nullptr);
      ASSERT_EQ(w->GetCurrentGroup(), g);
      for (const Step& step : c.steps) {
        state->SetGroup("alt.one", step.server);
        const size_t before = state->XoverRanges().size();
        const int asked = state->groupCommands;
        w->GetGroupView()->SetFocus();
        w->SendMessage(WM_COMMAND, step.fetch, 0);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
              return state->groupCommands == asked + 1 && g->m_bTaskPending == 0 &&
                     (w->GetQueueCount() == 0 || w->GetQueue(0)->IsEmpty());
            },
            10000))
            << Status(w);
        const std::vector<std::string> ranges = state->XoverRanges();
        EXPECT_EQ(
            std::vector<std::string>(ranges.begin() + static_cast<std::ptrdiff_t>(before), ranges.end()),
            step.asked);
      }
      EXPECT_EQ(watch.offered, c.offered);
      CNewsGroupItem* item = doc->GetGroupItem(g);
      ASSERT_NE(item, nullptr);
      std::vector<DWORD> numbers, read;
      std::string bodies;
      for (const auto& h : item->m_headers) {
        numbers.push_back(h->m_nArticle);
        if (h->TestFlag(HDR_READ)) read.push_back(h->m_nArticle);
        if (!h->TestFlag(HDR_HASBODY) || !item->GetArticleText(h.get())) continue;
        const std::string text = item->GetArticleTextBuffer();
        const size_t at = text.find("body ");
        bodies += (bodies.empty() ? "" : " ") + std::to_string(h->m_nArticle) + ":" +
                  (at == std::string::npos ? text : text.substr(at + 5, text.find('\r', at) - at - 5));
      }
      EXPECT_EQ(Runs(numbers), c.kept);
      EXPECT_EQ(Runs(read), c.keptRead);
      EXPECT_EQ(bodies, c.keptBodies);
      if (c.firstId) {
        ASSERT_FALSE(item->m_headers.empty());
        EXPECT_EQ(item->m_headers.front()->GetFieldView(HDR_FIELD_MESSAGE_ID), c.firstId);
      }
      EXPECT_EQ(w->GetHeaderView()->GetNodeCount(), static_cast<int>(numbers.size()));
    }();
    ASSERT_NO_FATAL_FAILURE(CloseWindowsLeftOpen());
    EXPECT_TRUE(ServedWell(news)) << news.Report();
  }
}

// Reply by Mail, Forward Article and Followup answer the article on screen.
// Article 4 of a group whose articles have distinct authors is read, in the
// window that then gets new headers or in a second window on the group:
// the merge leaves it selected and shown in the reader, and each answer
// goes to its author with its text. When the server no longer lists it,
// the merge takes it from the screen and no answer goes anywhere.
TEST_F(NewsWindowSessionTest, AnAnswerGoesToTheArticleOnScreenAfterAHeaderMerge) {
  constexpr UINT kNewHeaders = 32891, kAllHeaders = 33463;
  constexpr UINT kFollowup = 32885, kReply = 33450, kForward = 33452;
  auto articles = [](const std::vector<DWORD>& numbers) {
    std::vector<NewsArticle> out;
    for (DWORD n : numbers) {
      const std::string s = std::to_string(n);
      out.push_back({n, "<" + s + "@x>", "subject " + s, "Author " + s + " <a" + s + "@example.net>"});
    }
    return out;
  };
  const struct {
    const char* why;
    bool secondWindow;  // the reader is a second window; the first fetches
    UINT fetch;
    std::vector<DWORD> after;  // the server's articles then
  } cases[] = {
      {"the reader gets new headers", false, kNewHeaders, {1, 2, 3, 4, 5, 6, 7}},
      {"another window gets new headers", true, kNewHeaders, {1, 2, 3, 4, 5, 6, 7}},
      {"the server no longer has it", true, kAllHeaders, {1, 2, 3, 5, 6, 7}},
  };
  ASSERT_TRUE(WritePrivateProfileString("News", "MaintenanceType", "3", g_ProfileFile));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(home + "NEWS");
    boxes->Clear();
    auto state = std::make_shared<NewsServerState>();
    state->list = {"alt.one"};
    state->groups["alt.one"] = articles({1, 2, 3, 4, 5});
    state->sessions = 2;
    ScriptedServer news;
    [&] {
      CRecordingNewsFrame* w = FirstStartOn(news, state, 1, 5);
      ASSERT_NE(w, nullptr) << news.Report();
      CGroupEntry* g = doc->FindGroup("alt.one", nullptr);
      ASSERT_NE(g, nullptr);
      // Article 4 read: its row double-clicked, its body fetched and shown;
      // in the second window, its row clicked there.
      CRecordingNewsFrame* reader = w;
      auto shown = [&] {
        CString text;
        reader->GetArticleView()->GetWindowText(text);
        return std::string(text.c_str());
      };
      ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetHeaderView(), 3, true));
      ASSERT_TRUE(
          testsupport::PumpUntil([&] { return shown().find("body of <4@x>") != std::string::npos; }, 10000))
          << shown();
      if (c.secondWindow) {
        reader = OpenAnother();
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return reader->GetCurrentGroup() == g; }, 10000));
        ASSERT_TRUE(
            testsupport::PumpUntil([&] { return reader->GetHeaderView()->GetNodeCount() == 5; }, 10000));
        ASSERT_TRUE(testsupport::ClickTreeRow(*reader->GetHeaderView(), 3));
        ASSERT_NE(shown().find("body of <4@x>"), std::string::npos) << shown();
      }
      CArticleHeaderView* headers = reader->GetHeaderView();

      state->SetGroup("alt.one", articles(c.after));
      const int asked = state->groupCommands;
      w->SendMessage(WM_COMMAND, c.fetch, 0);
      ASSERT_TRUE(testsupport::PumpUntil(
          [&] {
            return state->groupCommands == asked + 1 && g->m_bTaskPending == 0 &&
                   headers->GetNodeCount() == static_cast<int>(c.after.size());
          },
          10000))
          << Status(w) << ", " << headers->GetNodeCount() << " rows";
      const bool kept = std::find(c.after.begin(), c.after.end(), 4u) != c.after.end();
      CArticleHeader* selected = headers->GetSelectedHeader();
      if (!kept) {
        EXPECT_EQ(selected, nullptr);
        EXPECT_EQ(shown(), "");
      } else {
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->m_nArticle, 4u);
        EXPECT_NE(shown().find("body of <4@x>"), std::string::npos) << shown();
      }

      // Each answer, through the reader's commands.
      struct Compose {
        std::string to, body;
        int opened = 0;
      } compose;
      auto saved = ShellServices().openComposeWindow;
      ShellServices().openComposeWindow = [&](const CComposeRequest* r) {
        ++compose.opened;
        compose.to = r->m_strTo.c_str();
        compose.body = r->m_pszBody ? r->m_pszBody : "";
        return TRUE;
      };
      for (UINT command : {kReply, kForward}) {
        SCOPED_TRACE(command == kReply ? "Reply by Mail" : "Forward Article");
        compose = Compose{};
        boxes->Clear();
        reader->SendMessage(WM_COMMAND, command, 0);
        if (!kept) {
          EXPECT_EQ(compose.opened, 0) << compose.to << "\n" << compose.body;
          EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_NEWS_NO_MESSAGE_TEXT});
          continue;
        }
        ASSERT_EQ(compose.opened, 1) << boxes->LastText();
        EXPECT_EQ(compose.to, command == kReply ? "a4@example.net" : "");
        EXPECT_NE(compose.body.find(">body of <4@x>"), std::string::npos) << compose.body;
      }
      ShellServices().openComposeWindow = saved;

      boxes->Clear();
      CMDIChildWnd* before = main.Get()->MDIGetActive();
      reader->SendMessage(WM_COMMAND, kFollowup, 0);
      auto* post = dynamic_cast<CPostNewsMDIChildWnd*>(main.Get()->MDIGetActive());
      if (!kept) {
        EXPECT_EQ(post, nullptr);
        EXPECT_EQ(main.Get()->MDIGetActive(), before);
        EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_NEWS_SELECT_FOLLOWUP});
        return;
      }
      ASSERT_NE(post, nullptr) << boxes->LastText();
      CString subject, body;
      post->GetHeaderBar().GetDlgItemText(IDC_POST_SUBJECT, subject);
      post->GetView()->GetWindowText(body);
      EXPECT_EQ(subject, "Re: subject 4");
      EXPECT_NE(body.Find("a4@example.net"), -1) << body.c_str();
      EXPECT_NE(body.Find(">body of <4@x>"), -1) << body.c_str();
    }();
    ASSERT_NO_FATAL_FAILURE(CloseWindowsLeftOpen());
    EXPECT_TRUE(ServedWell(news)) << news.Report();
  }
}

// A body asked for before the group was numbered anew arrives after the
// merge that gave its number to another article: it goes to the header of
// its own Message-ID. The reader asks for D's body (number 10); a second
// window meanwhile gets the group numbered anew, D now 11 and B 10; then
// the slow reply comes.
TEST_F(NewsWindowSessionTest, ALateBodyGoesToItsOwnArticleAfterANewNumbering) {
  constexpr UINT kNewHeaders = 32891;
  auto articles = [](const std::vector<std::pair<DWORD, char>>& list) {
    std::vector<NewsArticle> out;
    for (const auto& [n, a] : list)
      out.push_back({n, std::string("<") + a + "@x.test>", std::string("article ") + a,
                     std::string(1, static_cast<char>(a + 32)) + "@example.net"});
    return out;
  };
  ASSERT_TRUE(WritePrivateProfileString("News", "MaintenanceType", "3", g_ProfileFile));
  auto state = std::make_shared<NewsServerState>();
  state->list = {"alt.one"};
  state->groups["alt.one"] = articles({{10, 'A'}, {11, 'B'}, {12, 'C'}});
  state->sessions = 2;
  ScriptedServer news, later;
  [&] {
    CRecordingNewsFrame* w = FirstStartOn(news, state, 1, 3);
    ASSERT_NE(w, nullptr) << news.Report();
    CGroupEntry* g = doc->FindGroup("alt.one", nullptr);
    ASSERT_NE(g, nullptr);
    auto fetch = [&](CRecordingNewsFrame* in) {
      const int asked = state->groupCommands;
      in->GetGroupView()->SetFocus();
      in->SendMessage(WM_COMMAND, kNewHeaders, 0);
      return testsupport::PumpUntil(
          [&] {
            return state->groupCommands == asked + 1 && g->m_bTaskPending == 0 &&
                   in->GetHeaderView()->GetNodeCount() == 4;
          },
          10000);
    };
    state->SetGroup("alt.one", articles({{10, 'D'}, {11, 'A'}, {12, 'B'}, {13, 'E'}}));
    ASSERT_TRUE(fetch(w)) << Status(w);
    CNewsGroupItem* item = doc->GetGroupItem(g);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->FindArticle(10)->GetFieldView(HDR_FIELD_MESSAGE_ID), "<D@x.test>");

    // D's body asked for; the server is slow to answer.
    state->holdArticles = true;
    ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetHeaderView(), 0, true));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return state->articlesHeld == 1; }, 10000));

    state->SetGroup("alt.one", articles({{10, 'B'}, {11, 'D'}, {12, 'A'}, {13, 'E'}}));
    later.Do(ServeNews(state, 1));
    later.Start();
    g_NntpPort = later.Port();
    CRecordingNewsFrame* other = OpenAnother();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return other->GetCurrentGroup() == g; }, 10000));
    ASSERT_TRUE(fetch(other)) << Status(other);
    ASSERT_EQ(item->FindArticle(11)->GetFieldView(HDR_FIELD_MESSAGE_ID), "<D@x.test>");

    state->holdArticles = false;
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          return item->FindArticle(10)->TestFlag(HDR_HASBODY) || item->FindArticle(11)->TestFlag(HDR_HASBODY);
        },
        10000));
    CArticleHeader* d = item->FindArticle(11);
    CArticleHeader* b = item->FindArticle(10);
    EXPECT_TRUE(d->TestFlag(HDR_HASBODY));
    EXPECT_FALSE(d->TestFlag(HDR_RETRIEVING));
    EXPECT_FALSE(b->TestFlag(HDR_HASBODY)) << "B's header holds D's body";
    CString text;
    w->GetArticleView()->GetWindowText(text);
    EXPECT_NE(text.Find("body of <D@x.test>"), -1) << text.c_str();
    // B's row shows no body.
    ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetHeaderView(), 0));
    w->GetArticleView()->GetWindowText(text);
    EXPECT_EQ(text.Find("body of"), -1) << text.c_str();
  }();
  state->holdArticles = false;
  ASSERT_NO_FATAL_FAILURE(CloseWindowsLeftOpen());
  EXPECT_TRUE(ServedWell(news)) << news.Report();
  EXPECT_TRUE(ServedWell(later)) << later.Report();
}

// A ctrl-click that takes a row out of the selection leaves the article
// pane on the article the commands answer: the row still selected, or
// nothing when none is. After Delete the row that takes the place of the
// first one deleted is selected, its article not shown and no read mark
// changed: Reply by Mail answers nothing then (a beep).
TEST_F(NewsWindowSessionTest, AfterADeselectOrADeleteThePaneShowsTheChosenArticle) {
  constexpr UINT kReply = 33450, kMarkUnread = 33419;
  std::vector<NewsArticle> five;
  for (DWORD n = 1; n <= 5; ++n) {
    const std::string s = std::to_string(n);
    five.push_back({n, "<" + s + "@x>", "subject " + s, "Author " + s + " <a" + s + "@example.net>"});
  }
  const struct {
    const char* why;
    std::vector<int> read;         // rows double-clicked, their bodies fetched
    std::vector<int> unread;       // then clicked and marked unread
    std::vector<int> ctrlClicked;  // the last row taken out of the selection
    std::vector<int> deleted;      // a click and a shift-click on these rows, then Delete
    DWORD chosen;                  // the article selected then, 0 for none
    bool shown;                    // and shown, the one Reply by Mail answers
  } cases[] = {
      {"another row stays selected", {3, 1}, {}, {3, 3}, {}, 2, true},
      {"no row stays selected", {3}, {}, {3}, {}, 0, false},
      {"the row after a deleted one", {4, 3}, {}, {}, {3}, 5, false},
      {"a block deleted with the caret on its last row", {4, 3}, {4}, {}, {0, 2}, 4, false},
  };
  EachCaseFromAFirstStart(
      five, cases, [&](const auto& c, CRecordingNewsFrame* w, const std::shared_ptr<NewsServerState>&) {
        CArticleHeaderView* headers = w->GetHeaderView();
        auto shown = [&] {
          CString text;
          w->GetArticleView()->GetWindowText(text);
          return std::string(text.c_str());
        };
        for (int row : c.read) {
          const std::string body = "body of <" + std::to_string(row + 1) + "@x>";
          ASSERT_TRUE(testsupport::ClickTreeRow(*headers, row, true));
          ASSERT_TRUE(testsupport::PumpUntil([&] { return shown().find(body) != std::string::npos; }, 10000))
              << shown();
        }
        for (int row : c.unread) {
          ASSERT_TRUE(testsupport::ClickTreeRow(*headers, row));
          w->SendMessage(WM_COMMAND, kMarkUnread, 0);
        }
        for (int row : c.ctrlClicked) ASSERT_TRUE(testsupport::CtrlClickTreeRow(*headers, row));
        CNewsGroupItem* item = doc->GetGroupItem(doc->FindGroup("alt.one", nullptr));
        ASSERT_NE(item, nullptr);
        auto readMarks = [&] {
          std::map<DWORD, bool> marks;
          for (const auto& h : item->m_headers) marks[h->m_nArticle] = h->TestFlag(HDR_READ);
          return marks;
        };
        std::map<DWORD, bool> marksBefore = readMarks();
        // Each article left keeps its read mark.
        auto expectMarksKept = [&] {
          for (const auto& [number, read] : readMarks()) EXPECT_EQ(read, marksBefore[number]) << number;
        };
        if (!c.deleted.empty()) {
          ASSERT_TRUE(testsupport::ClickTreeRow(*headers, c.deleted.front()));
          if (c.deleted.size() > 1) {
            ASSERT_TRUE(testsupport::ShiftClickTreeRow(*headers, c.deleted.back()));
          }
          marksBefore = readMarks();
          boxes->AnswerId(IDS_NEWS_CONFIRM_DELETE_ARTICLES, IDYES);
          ASSERT_TRUE(testsupport::PressKeys("Delete"));
          ASSERT_EQ(headers->GetNodeCount(), 5 - (c.deleted.back() - c.deleted.front() + 1));
          expectMarksKept();
        }
        const std::string body = "body of <" + std::to_string(c.chosen) + "@x>";
        CArticleHeader* selected = headers->GetSelectedHeader();
        if (c.chosen == 0) {
          EXPECT_EQ(selected, nullptr);
        } else {
          ASSERT_NE(selected, nullptr);
          EXPECT_EQ(selected->m_nArticle, c.chosen);
        }
        if (c.shown) {
          EXPECT_NE(shown().find(body), std::string::npos) << shown();
        } else {
          EXPECT_EQ(shown(), "");
        }

        std::string to, quoted;
        int opened = 0;
        auto saved = ShellServices().openComposeWindow;
        ShellServices().openComposeWindow = [&](const CComposeRequest* r) {
          ++opened;
          to = r->m_strTo.c_str();
          quoted = r->m_pszBody ? r->m_pszBody : "";
          return TRUE;
        };
        boxes->Clear();
        w->SendMessage(WM_COMMAND, kReply, 0);
        ShellServices().openComposeWindow = saved;
        if (c.chosen == 0) {
          EXPECT_EQ(opened, 0) << to;
          EXPECT_EQ(BoxIds(), std::vector<UINT>{IDS_NEWS_NO_MESSAGE_TEXT});
        } else if (!c.shown) {
          EXPECT_EQ(opened, 0) << to;
          EXPECT_EQ(BoxIds(), std::vector<UINT>{});
          EXPECT_EQ(boxes->Beeps().size(), 1u);
          expectMarksKept();
        } else {
          ASSERT_EQ(opened, 1) << boxes->LastText();
          EXPECT_EQ(to, "a" + std::to_string(c.chosen) + "@example.net");
          EXPECT_NE(quoted.find(">" + body), std::string::npos) << quoted;
        }
      });
}

// An article the user deleted, the lowest, a middle or the highest of the
// group, stays deleted on every fetch, and with no new article on the
// server the unread ones stay unread (the stored headers are marked read
// only when new ones come, as the default setting says).
TEST_F(NewsWindowSessionTest, ADeletedArticleStaysDeletedAndTheUnreadStayUnread) {
  constexpr UINT kNewHeaders = 32891, kAllHeaders = 33463;
  std::vector<NewsArticle> five;
  for (DWORD n = 1; n <= 5; ++n)
    five.push_back({n, "<" + std::to_string(n) + "@x>", "subject " + std::to_string(n)});
  const struct {
    const char* why;
    DWORD deleted;
    std::vector<UINT> fetches;
    std::string kept;
  } cases[] = {
      {"the lowest, Get All Headers", 1, {kAllHeaders, kAllHeaders}, "2-5"},
      {"the lowest, Get New Headers", 1, {kNewHeaders, kAllHeaders}, "2-5"},
      {"a middle one, Get All Headers", 3, {kAllHeaders, kNewHeaders}, "1-2 4-5"},
      {"a middle one, Get New Headers", 3, {kNewHeaders, kNewHeaders}, "1-2 4-5"},
      {"the highest, Get All Headers", 5, {kAllHeaders, kAllHeaders}, "1-4"},
      {"the highest, Get New Headers", 5, {kNewHeaders, kAllHeaders}, "1-4"},
  };
  EachCaseFromAFirstStart(
      five, cases, [&](const auto& c, CRecordingNewsFrame* w, const std::shared_ptr<NewsServerState>& state) {
        CArticleHeaderView* headers = w->GetHeaderView();
        // Article 2 is read; the others stay unread.
        ASSERT_TRUE(testsupport::ClickTreeRow(*headers, 1, true));
        CGroupEntry* g = doc->FindGroup("alt.one", nullptr);
        CNewsGroupItem* item = doc->GetGroupItem(g);
        ASSERT_NE(item, nullptr);
        auto read = [&] {
          std::vector<DWORD> out;
          for (const auto& h : item->m_headers)
            if (h->TestFlag(HDR_READ)) out.push_back(h->m_nArticle);
          return Runs(out);
        };
        ASSERT_TRUE(testsupport::PumpUntil([&] { return read() == "2" && g->m_bTaskPending == 0; }, 10000))
            << read();
        ASSERT_TRUE(testsupport::ClickTreeRow(*headers, static_cast<int>(c.deleted) - 1));
        boxes->AnswerId(IDS_NEWS_CONFIRM_DELETE_ARTICLES, IDYES);
        ASSERT_TRUE(testsupport::PressKeys("Delete"));
        ASSERT_EQ(headers->GetNodeCount(), 4);
        for (UINT fetch : c.fetches) {
          SCOPED_TRACE(fetch == kAllHeaders ? "Get All Headers" : "Get New Headers");
          const int asked = state->groupCommands;
          w->GetGroupView()->SetFocus();
          w->SendMessage(WM_COMMAND, fetch, 0);
          ASSERT_TRUE(testsupport::PumpUntil(
              [&] {
                return state->groupCommands == asked + 1 && g->m_bTaskPending == 0 &&
                       (w->GetQueueCount() == 0 || w->GetQueue(0)->IsEmpty());
              },
              10000))
              << Status(w);
          std::vector<DWORD> numbers;
          for (const auto& h : item->m_headers) numbers.push_back(h->m_nArticle);
          EXPECT_EQ(Runs(numbers), c.kept);
          EXPECT_EQ(read(), c.deleted == 2 ? "" : "2");
          EXPECT_EQ(headers->GetNodeCount(), 4);
        }
      });
}

// Two news windows read two articles of one group; one gets new headers.
// Save Article in each window saves the article that window shows.
TEST_F(NewsWindowSessionTest, SaveArticleSavesTheArticleItsOwnWindowShows) {
  constexpr UINT kNewHeaders = 32891, kSaveArticle = 32911;
  auto articles = [](DWORD nLast) {
    std::vector<NewsArticle> out;
    for (DWORD n = 1; n <= nLast; ++n) {
      const std::string s = std::to_string(n);
      out.push_back({n, "<" + s + "@x>", "subject " + s, "a" + s + "@example.net"});
    }
    return out;
  };
  ASSERT_TRUE(WritePrivateProfileString("News", "MaintenanceType", "3", g_ProfileFile));
  auto state = std::make_shared<NewsServerState>();
  state->list = {"alt.one"};
  state->groups["alt.one"] = articles(5);
  state->sessions = 2;
  ScriptedServer news;
  [&] {
    CRecordingNewsFrame* w = FirstStartOn(news, state, 1, 5);
    ASSERT_NE(w, nullptr) << news.Report();
    CGroupEntry* g = doc->FindGroup("alt.one", nullptr);
    ASSERT_NE(g, nullptr);
    auto shown = [](CNewsMDIChildWnd* f) {
      CString text;
      f->GetArticleView()->GetWindowText(text);
      return std::string(text.c_str());
    };
    // Both bodies fetched, article 4 read last in the first window, then
    // article 2 in a second one.
    for (int row : {1, 3}) {
      const std::string body = "body of <" + std::to_string(row + 1) + "@x>";
      ASSERT_TRUE(testsupport::ClickTreeRow(*w->GetHeaderView(), row, true));
      ASSERT_TRUE(testsupport::PumpUntil([&] { return shown(w).find(body) != std::string::npos; }, 10000));
    }
    CRecordingNewsFrame* other = OpenAnother();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return other->GetCurrentGroup() == g && other->GetHeaderView()->GetNodeCount() == 5; }, 10000));
    ASSERT_TRUE(testsupport::ClickTreeRow(*other->GetHeaderView(), 1));
    ASSERT_NE(shown(other).find("body of <2@x>"), std::string::npos) << shown(other);

    state->SetGroup("alt.one", articles(7));
    w->SendMessage(WM_COMMAND, kNewHeaders, 0);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          return g->m_bTaskPending == 0 && w->GetHeaderView()->GetNodeCount() == 7 &&
                 other->GetHeaderView()->GetNodeCount() == 7;
        },
        10000))
        << Status(w);

    const struct {
      CNewsMDIChildWnd* window;
      const char* file;
      const char* body;
    } saves[] = {{w, "first.txt", "body of <4@x>"}, {other, "second.txt", "body of <2@x>"}};
    for (const auto& save : saves) {
      SCOPED_TRACE(save.file);
      EXPECT_NE(shown(save.window).find(save.body), std::string::npos) << shown(save.window);
      const std::string path = home + save.file;
      CFileDialog::QueueTestAnswer(IDOK, {CString(path.c_str())});
      save.window->SendMessage(WM_COMMAND, kSaveArticle, 0);
      const std::string text = testsupport::ReadFileBytes(path);
      EXPECT_NE(text.find(save.body), std::string::npos) << text;
    }
    other->StopAllTasks();
    other->SendMessage(WM_CLOSE);
    w->StopAllTasks();
    ASSERT_TRUE(Close(w));
  }();
  EXPECT_TRUE(ServedWell(news)) << news.Report();
}

}  // namespace
