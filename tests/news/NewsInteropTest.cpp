// The news store against a real news server (INN on loopback) holding the
// shared fixture articles: the NNTP client's XOVER spools merged into the
// store, and the XHDR and HEAD spools it makes when a server knows neither
// XOVER nor XHDR (INN's own replies, passed on by a scripted proxy that
// refuses those commands) give the same records. Then article bodies are
// stored and read back as they were written, and the two-part picture is
// decoded from them.

#include <functional>
#include <map>

#include "net/NetApi.h"
#include "net/NntpClient.h"
#include "net/SortedStringList.h"
#include "platform/net/WinsockTest.h"
#include "platform/ui/Wnd.h"
#include "shell/Services.h"
#include "tests/news/NewsTestSupport.h"
#include "tests/support/InnServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/NewsFixtures.h"
#include "tests/support/NntpReportWnd.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"

namespace newstest {
namespace {

using testsupport::InnServer;

class NewsInteropTest : public NewsStoreTest {
 protected:
  void SetUp() override {
    NewsStoreTest::SetUp();
    g_pNetApi = new CNetApi;
    ASSERT_TRUE(g_pNetApi->LoadWinsock("wsock32.dll"));
  }
  void TearDown() override {
    server.reset();
    EXPECT_EQ(WsOpenSocketCount(), 0);
    delete g_pNetApi;
    g_pNetApi = nullptr;
    NewsStoreTest::TearDown();
  }

  // INN with the fixture groups and articles.
  void StartInn() {
    server = std::make_unique<InnServer>(run.Path(), testsupport::NewsFixtureGroups());
    ASSERT_TRUE(server->Up()) << server->Log();
    std::string error;
    ASSERT_TRUE(testsupport::PostNewsArticles(server->Port(), testsupport::NewsFixtureArticles(), error))
        << error;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return testsupport::NewsGroupCount(server->Port(), "wendaro.demo.test") == 4; }, 20000))
        << server->Log();
  }

  // LIST, then GROUP and the header download of every fixture group, into
  // the document; the group names and their merges in order.
  std::string Download(CNewsDoc& store, int port) {
    testsupport::PortMapGuard map(std::map<int, int>{{119, port}});
    const std::vector<std::string> groups = testsupport::NewsFixtureGroups();
    CNntpReportWnd owner;
    CNntpClient client(&owner);
    client.SetSpoolDirectory(CString(tmp.Path().c_str()));
    size_t next = 0;
    bool bDone = false;
    std::string log;
    CGroupEntry* entry = nullptr;
    owner.onReport = [&](UINT m, void* data) {
      switch (m) {
        case WM_NEWS_READY:
          client.List();
          return;
        case WM_NEWS_LIST_DONE:
          store.WriteGroupList(static_cast<CSortedStringList*>(data));
          EXPECT_EQ(store.LoadGroups(), 0);
          client.Group(groups[next].c_str());
          return;
        case WM_NEWS_GROUP_OK: {
          unsigned long count = 0, first = 0, last = 0;
          char name[256] = {};
          std::sscanf(static_cast<const char*>(data), "211 %lu %lu %lu %255s", &count, &first, &last, name);
          entry = store.FindGroup(name, nullptr);
          DWORD f = first, l = last;
          store.m_nHeaderPromptType = 2;
          EXPECT_TRUE(store.GetHeaderRange(entry, count, &f, &l)) << name;
          client.XOver(f, l);
          return;
        }
        case WM_NEWS_FILE_DONE:
          log += std::string(entry->GetName()) +
                 (store.MergeHeaderFile(entry, static_cast<const char*>(data)) ? " merged " : " failed ");
          if (++next < groups.size())
            client.Group(groups[next].c_str());
          else
            bDone = true;
          return;
        default:
          log += "report " + std::to_string(m) + " ";
          bDone = true;
      }
    };
    EXPECT_TRUE(client.Connect("127.0.0.1", 119));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return bDone; }, 30000)) << log;
    return log;
  }

  // Every stored header of every fixture group.
  static std::string Records(CNewsDoc& store, bool bWithLines = true) {
    std::string out;
    for (const std::string& group : testsupport::NewsFixtureGroups()) {
      CGroupEntry* entry = store.FindGroup(group.c_str(), nullptr);
      CNewsGroupItem* item = store.GetGroupItem(entry);
      if (!item) continue;
      CArticleHeaderList headers;
      item->LoadHeaders(&headers);
      for (auto& h : headers) {
        if (!bWithLines) h->SetField(HDR_FIELD_LINES, "");
        out += group + " " + Fields(*h) + "\n";
      }
    }
    return out;
  }

  testsupport::TempDir run;
  std::unique_ptr<InnServer> server;
};

TEST_F(NewsInteropTest, OverviewHeadersAndHeadsGiveTheSameRecords) {
  if (!InnServer::Available()) GTEST_SKIP() << InnServer::kMissing;
  ASSERT_NO_FATAL_FAILURE(StartInn());
  InnServer& inn = *server;

  const std::string log = Download(*doc, inn.Port());
  EXPECT_EQ(log, "wendaro.demo.general merged wendaro.demo.binaries merged wendaro.demo.test merged ");
  const std::string xover = Records(*doc);
  EXPECT_NE(xover.find("wendaro.demo.general 1|<welcome@demo.wendaro.test>|The demo provider "
                       "<news@demo.wendaro.test>|Welcome to the demo news server|2|-|"),
            std::string::npos)
      << xover;

  // The thread of the welcome article, and the article in two groups.
  CGroupEntry* general = doc->FindGroup("wendaro.demo.general", nullptr);
  ++general->m_nUseCount;
  doc->LoadGroupHeaders(general);
  ASSERT_EQ(doc->GetThreadCount(general), 4);
  EXPECT_EQ(doc->GetThread(0, general)->GetArticleCount(), 3);

  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"XOVER"}, std::vector<std::string>{"XOVER", "XHDR"}}) {
    testsupport::TempDir dir;
    CNewsDoc other;
    other.SetNewsDir(dir.Path().c_str());
    testsupport::ScriptedServer proxy;
    testsupport::NntpProxy(proxy, inn.Port(), refused);
    proxy.Start();
    EXPECT_EQ(Download(other, proxy.Port()), log) << refused.size();
    // INN answers XHDR Lines with "(none)", and HEAD replies carry no line
    // count: the rest is the same.
    EXPECT_EQ(Records(other, false), Records(*doc, false)) << refused.size();
    proxy.Finish();
  }
}

TEST_F(NewsInteropTest, ArticleBodiesAreStoredAndShownAsWrittenAndThePictureDecodes) {
  if (!InnServer::Available()) GTEST_SKIP() << InnServer::kMissing;
  ASSERT_NO_FATAL_FAILURE(StartInn());
  InnServer& inn = *server;
  Download(*doc, inn.Port());

  // The dotted article and the two picture parts, fetched by Message-ID.
  struct Wanted {
    const char* group;
    DWORD number;
    const char* id;
  } wanted[] = {{"wendaro.demo.general", 4, "<dots@demo.wendaro.test>"},
                {"wendaro.demo.binaries", 1, "<picture-1@demo.wendaro.test>"},
                {"wendaro.demo.binaries", 2, "<picture-2@demo.wendaro.test>"}};
  testsupport::PortMapGuard map(std::map<int, int>{{119, inn.Port()}});
  CNntpReportWnd owner;
  CNntpClient client(&owner);
  size_t next = 0;
  bool bDone = false;
  owner.onReport = [&](UINT m, void* data) {
    if (m == WM_NEWS_ARTICLE_DONE) {
      EXPECT_TRUE(doc->StoreArticleBody(doc->FindGroup(wanted[next].group, nullptr), wanted[next].number,
                                        static_cast<CMemStream*>(data)));
      ++next;
    } else if (m != WM_NEWS_READY) {
      bDone = true;
      return;
    }
    if (next < std::size(wanted))
      client.Article(wanted[next].id);
    else
      bDone = true;
  };
  ASSERT_TRUE(client.Connect("127.0.0.1", 119));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return bDone; }, 30000));
  ASSERT_EQ(next, std::size(wanted));

  CGroupEntry* general = doc->FindGroup("wendaro.demo.general", nullptr);
  ++general->m_nUseCount;
  doc->LoadGroupHeaders(general);
  CArticleHeader* dots = doc->FindArticle(general, 4);
  ASSERT_TRUE(dots && dots->TestFlag(HDR_HASBODY));
  ASSERT_TRUE(doc->GetArticleText(dots, general));
  std::string text = doc->GetArticleTextBuffer(general);
  EXPECT_NE(text.find("\r\n\r\nA news server doubles a full stop at the start of a line.\r\n"
                      ".This line began with one full stop.\r\n..This one with two.\r\n.\r\n"
                      "The line above was a single full stop.\r\n"),
            std::string::npos)
      << testsupport::Printable(text);

  // The picture's parts come out as they were posted.
  CNewsGroupItem* binaries = doc->GetGroupItem(doc->FindGroup("wendaro.demo.binaries", nullptr));
  ASSERT_TRUE(binaries->LoadHeaders(nullptr));
  const std::vector<std::string> articles = testsupport::NewsFixtureArticles();
  for (DWORD n : {1u, 2u}) {
    std::string path = tmp.File("part" + std::to_string(n));
    ASSERT_TRUE(binaries->ExtractArticle(binaries->FindArticle(n), path.c_str()));
    std::string posted = articles[4 + n];
    std::string body = posted.substr(posted.find("\n\n") + 2);
    std::string wire;
    for (char c : body) wire += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string extracted = testsupport::ReadFileBytes(path);
    EXPECT_EQ(extracted.substr(extracted.find("\r\n\r\n") + 4), wire) << n;
  }

  // Opening the first part decodes the picture from both, as INN served
  // them.
  CShellServices saved = ShellServices();
  std::vector<std::string> opened;
  ShellServices().getFileKind = [](const CString&, CString&) { return 1; };
  ShellServices().openFile = [&](const CString& path, int, const CString&) {
    opened.push_back(path.str());
    return TRUE;
  };
  CArticleHeaderRefs out;
  EXPECT_EQ(
      doc->DecodeAttachment(doc->FindGroup("wendaro.demo.binaries", nullptr), binaries->FindArticle(1), out),
      CNewsGroupItem::decodeOpened);
  ShellServices() = saved;
  EXPECT_EQ(out.size(), 2u);
  const std::string decoded = NewsFile("ATTACHM/picture.gif");
  EXPECT_EQ(opened, std::vector<std::string>{decoded});
  EXPECT_TRUE(testsupport::ReadFileBytes(decoded) ==
              testsupport::ReadFileBytes(testsupport::FixturePath("news/picture.gif")));
}

}  // namespace
}  // namespace newstest
