// The NNTP client against a real news server (INN on loopback): the same
// road as the scripted tests, from the greeting through a listing, posting,
// the overview spool and the articles.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/net/nntp/NntpTestSupport.h"
#include "tests/support/InnServer.h"
#include "tests/support/Pump.h"

namespace nntptest {
namespace {

using testsupport::InnServer;
using testsupport::Printable;
using testsupport::WriteFileBytes;

// Runs the client against a live INN server on loopback, with each report triggering the next
// command. The chain goes from greeting and listing through an empty GROUP, two posts, a second
// GROUP, XOVER to the spool, and a good and a missing ARTICLE. It ends with a GROUP for an unknown
// name. Afterwards the test checks the recorded report names, the sorted listing, both GROUP reply
// lines, the overview spool and the article bytes.
TEST_F(NntpTest, InteropWithInn) {
  // Without an INN install the test is skipped, not failed.
  if (!InnServer::Available()) GTEST_SKIP() << InnServer::kMissing;
  testsupport::TempDir run;
  std::vector<std::string> groups;
  // 977 and 2000 share no factor, so (i * 977) % 2000 visits each of 0..1999 once, out of order: i
  // = 1, 2, 3 give g977, g1954, g931. The server gets 2000 distinct names unsorted, so the listing
  // check proves the client sorts them.
  for (int i = 0; i < 2000; ++i) groups.push_back("wendaro.test.g" + std::to_string((i * 977) % 2000));
  groups.push_back("alt.test");
  InnServer inn(run.Path(), groups);
  ASSERT_TRUE(inn.Up()) << inn.Log();

  testsupport::TempDir bodies;
  const std::string longLine(3000, 'w');
  ASSERT_TRUE(WriteFileBytes(bodies.File("body.txt"),
                             "Hello from Wendaro\n.a line with a dot\n" + longLine + "\nend"));
  const std::vector<std::string> ids = {"<n4-1@wendaro.test>", "<n4-2@wendaro.test>"};

  // One step per report, as the news windows' task queues go.
  int posted = 0;
  // The callback runs after the report is recorded, so Count already includes the report being
  // handled.
  owner->onReport = [&](UINT m) {
    switch (m) {
      case WM_NEWS_READY:
        client->List();
        break;
      case WM_NEWS_LIST_DONE:
        client->Group("alt.test");
        break;
      case WM_NEWS_GROUP_OK:
        // The first GROUP_OK (group still empty) starts posting; the second, after both posts,
        // selects the group for XOVER.
        if (owner->Count(WM_NEWS_GROUP_OK) == 1)
          client->Post();
        else
          client->SelectGroup("alt.test");
        break;
      case WM_NEWS_POST_GO:
        client->BeginArticle();
        client->WriteHeader("From: ", "Joe <joe@example.org>");
        client->WriteHeader("Newsgroups: ", "alt.test");
        client->WriteHeader("Subject: ", ("Interop " + std::to_string(posted + 1)).c_str());
        client->WriteHeader("Message-ID: ", ids[posted].c_str());
        client->WriteHeader("X-Newsreader: ", "Wendaro/4.0");
        client->EndHeaders();
        ASSERT_TRUE(client->WriteBodyFile(bodies.File("body.txt").c_str()));
        client->EndArticle();
        break;
      case WM_NEWS_POST_OK:
        // posted indexes ids, so the second POST_GO writes ids[1], and after two POST_OKs the
        // group is reopened.
        if (++posted < 2)
          client->Post();
        else
          client->Group("alt.test");
        break;
      case WM_NEWS_GROUP_SELECTED:
        client->XOver(1, 2);
        break;
      case WM_NEWS_FILE_DONE:
        client->Article(ids[1].c_str());
        break;
      case WM_NEWS_ARTICLE_DONE:
        // A Message-ID the server never got gives ARTICLE_FAILED, and the unknown group after it
        // gives the GROUP_FAILED that ends the pump.
        client->Article("<missing@wendaro.test>");
        break;
      case WM_NEWS_ARTICLE_FAILED:
        client->Group("alt.not-here");
        break;
      default:
        break;
    }
  };
  // Port 119 is mapped to the port INN listens on, as Start does for scripted servers.
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{119, inn.Port()}});
  client = std::make_unique<CNntpClient>(owner.get());
  client->SetSpoolDirectory(CString(dir.Path().c_str()));
  ASSERT_TRUE(client->Connect("127.0.0.1", 119));
  // The pump stops on the final GROUP_FAILED or on any POST_FAILED, with a 30 second limit.
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return owner->Count(WM_NEWS_GROUP_FAILED) > 0 || owner->Count(WM_NEWS_POST_FAILED) > 0; }, 30000))
      << owner->Names() << "\n"
      << inn.Log();
  EXPECT_EQ(owner->Names(),
            "READY LIST_DONE GROUP_OK POST_GO POST_OK POST_GO POST_OK GROUP_OK GROUP_SELECTED FILE_DONE "
            "ARTICLE_DONE "
            "ARTICLE_FAILED GROUP_FAILED")
      << inn.Log();

  // The listing: every group, in order.
  std::vector<std::string> expected = groups;
  // INN adds these groups of its own to the listing.
  for (const char* name : {"control", "control.cancel", "junk"}) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  const Report* list = owner->Last(WM_NEWS_LIST_DONE);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->groups == expected) << list->groups.size();
  // The group empty, then with the two articles.
  ASSERT_EQ(owner->Count(WM_NEWS_GROUP_OK), 2);
  // Index 2 is the first GROUP_OK, after READY and LIST_DONE: count 0, low 1, high 0.
  EXPECT_EQ(owner->reports[2].text, "211 0 1 0 alt.test");
  EXPECT_EQ(owner->Last(WM_NEWS_GROUP_OK)->text, "211 2 1 2 alt.test");

  // The overview spool: the tag, one line per article, the end line.
  const Report* spool = owner->Last(WM_NEWS_FILE_DONE);
  ASSERT_NE(spool, nullptr);
  // rfind at position 0 returning 0 means the spool starts with the tag line and the first
  // overview line.
  EXPECT_EQ(spool->text.rfind("XOVER\r\n1\tInterop 1\tJoe <joe@example.org>\t", 0), 0u)
      << Printable(spool->text);
  EXPECT_NE(spool->text.find("\r\n2\tInterop 2\t"), std::string::npos) << Printable(spool->text);
  EXPECT_NE(spool->text.find(ids[1]), std::string::npos);
  // The last five bytes must be the end line.
  EXPECT_EQ(spool->text.substr(spool->text.size() - 5), "\r\n.\r\n");

  // The article as the server keeps it: the dot line doubled on the wire,
  // the long line whole.
  ASSERT_NE(owner->Last(WM_NEWS_ARTICLE_DONE), nullptr);
  const std::string article = owner->Last(WM_NEWS_ARTICLE_DONE)->text;
  EXPECT_NE(article.find("Message-ID: " + ids[1] + "\r\n"), std::string::npos) << Printable(article);
  EXPECT_NE(
      article.find("\r\n\r\nHello from Wendaro\r\n..a line with a dot\r\n" + longLine + "\r\nend\r\n.\r\n"),
      std::string::npos)
      << Printable(article);
  // The client is dropped while inn and the temp directories still exist; TearDown would otherwise
  // destroy it only after these locals are gone.
  client.reset();
}

}  // namespace
}  // namespace nntptest
