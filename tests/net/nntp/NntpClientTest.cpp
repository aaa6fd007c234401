// The NNTP client against scripted servers: what goes on the wire, what the
// news window is told, what the spool files hold, and how each failure ends.

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "net/NetStrings.h"
#include "net/NntpLines.h"
#include "net/SortedStringList.h"
#include "platform/core/Profile.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "tests/net/nntp/NntpTestSupport.h"
#include "tests/support/Pump.h"
#include "tests/support/QuietClock.h"
#include "tests/support/ThreadClock.h"

namespace nntptest {
namespace {

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Group names in no order, with a few that must sort by their bytes.
std::vector<std::string> GroupNames(int n) {
  std::vector<std::string> names;
  // As long as n shares no factor with 7919, (i * 7919) % n visits each of 0..n-1 exactly once, in
  // scrambled order. For example, n = 5 gives 0, 4, 3, 2, 1.
  for (int i = 0; i < n; ++i) names.push_back("alt.test.g" + std::to_string((i * 7919) % n));
  names.push_back("comp.lang.c");
  names.push_back("comp.lang.c");  // a repeated name is kept twice
  names.push_back("de.t\xE9st");   // sorts after every ASCII name of its start
  names.push_back("de.tz");
  return names;
}

// Greeting ----------------------------------------------------------------

struct GreetingCase {
  const char* greeting;
  const char* reports;
  bool noPostingBox;
};

TEST_F(NntpTest, GreetingsAreReportedOnce) {
  // Each greeting maps to its expected report string, and only the 201 greeting shows the
  // no-posting box.
  const GreetingCase cases[] = {
      {"200 news.example ready, posting allowed", "READY DISCONNECTED", false},
      {"201 news.example ready, no posting", "READY DISCONNECTED", true},
      {"502 You have no permission to talk", "REFUSED", false},
      {"400 Service temporarily unavailable", "CONNECT_FAILED", false},
  };
  for (const GreetingCase& c : cases) {
    SCOPED_TRACE(c.greeting);
    // The owner's records and the message-box script are shared across cases, so each case starts
    // with them empty.
    owner->reports.clear();
    owner->statuses.clear();
    script->Clear();
    ScriptedServer server;
    // The greeting comes in pieces, and the server hangs up after it.
    server.Trickle(std::string(c.greeting) + "\r\n", 5, 2).Delay(50).Close();
    ASSERT_TRUE(Start(server));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !owner->reports.empty(); }));
    EXPECT_TRUE(server.Finish());
    // After a welcome, DISCONNECTED arrives later than the first report, so the test waits for the
    // full string before the quiet pause.
    testsupport::PumpUntil([&] { return owner->Names() == c.reports; });
    testsupport::PumpFor(100);  // nothing more comes
    // The hang-up after a refusal is not a second report; after a welcome
    // it ends the connection, which the owner hears.
    EXPECT_EQ(owner->Names(), c.reports);
    EXPECT_EQ(Messages().size(), c.noPostingBox ? 1u : 0u);
    if (c.noPostingBox) {
      EXPECT_EQ(script->Shown()[0].nIDPrompt, static_cast<UINT>(IDS_NNTP_POSTING_NOT_ALLOWED));
    }
    std::vector<std::string> status = owner->Statuses(0);
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status[0], "Connecting to the news server. Please wait...");
    EXPECT_EQ(status[1], "Connected.  Waiting for acknowledgement...");
    // The server's dotted address is still given after the server has hung up.
    EXPECT_EQ(client->GetServerAddress(), "127.0.0.1");
    // Each case drops its client so that Start builds a new one for the next greeting.
    client.reset();
  }
}

TEST_F(NntpTest, AConnectionThatCannotBeMadeIsReportedOnce) {
  int port;
  {
    // The server is destroyed at the end of this block, so its port is known but nothing listens
    // on it.
    ScriptedServer closed;
    port = closed.Port();
  }
  // The news port is redirected to the dead port.
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{119, port}});
  // The answer is queued before the connect so the error box does not wait for a user.
  script->Answer(IDOK);  // the Winsock error box
  client = std::make_unique<CNntpClient>(owner.get());
  ASSERT_TRUE(client->Connect("127.0.0.1", 119));
  ASSERT_TRUE(WaitFor(WM_NEWS_CONNECT_FAILED));
  testsupport::PumpFor(100);  // nothing more comes
  EXPECT_EQ(owner->Names(), "CONNECT_FAILED");
  EXPECT_EQ(owner->Statuses(0).back(), "Cannot establish a connection.  Please try again later.");
}

// Listings ----------------------------------------------------------------

TEST_F(NntpTest, ListOfTwentyThousandGroupsArrivesSortedAndWhole) {
  std::vector<std::string> names = GroupNames(20000);
  // One name far longer than the receive buffer: it must arrive whole.
  const std::string longName = "alt.long." + std::string(10000, 'x');
  names.push_back(longName);
  std::string reply = "215 list of newsgroups follows\r\n";
  for (const std::string& name : names) reply += ActiveLine(name) + "\r\n";
  // This line has no blank, so it yields no group name (see GroupNamesOfListLines) and adds
  // nothing to the list. The count checks below depend on this.
  reply += "no-blank-line-is-skipped\r\n.\r\n";
  ScriptedServer server;
  server.SendLine("200 ready").Expect("LIST");
  // Pieces that cut lines (and the end line) anywhere.
  server.Trickle(reply.substr(0, 300000), 4093, 0).Send(reply.substr(300000));
  // The listing is asked for only once the greeting has been reported.
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->List();
  };
  ASSERT_TRUE(Start(server));
  // The wait is raised to 20 seconds for the large reply.
  ASSERT_TRUE(WaitFor(WM_NEWS_LIST_DONE, 1, 20000)) << owner->Names();
  // std::string compares bytes as unsigned char, so 0xE9 sorts after 'z' and "de.t\xE9st" ends the
  // list.
  std::sort(names.begin(), names.end());
  const Report* list = owner->Last(WM_NEWS_LIST_DONE);
  ASSERT_EQ(list->groups.size(), names.size());
  EXPECT_TRUE(list->groups == names);
  EXPECT_EQ(list->groups.back(), "de.t\xE9st");
  EXPECT_EQ(list->groups[list->groups.size() - 2], "de.tz");
  EXPECT_NE(std::find(list->groups.begin(), list->groups.end(), longName), list->groups.end());
  std::vector<std::string> counts = owner->Statuses(1);
  ASSERT_FALSE(counts.empty());
  // 20000 generated names, 4 fixed ones and the long one make 20005.
  EXPECT_EQ(counts.back(), "Newsgroups Collected: " + std::to_string(names.size()));
  EXPECT_EQ(owner->Statuses(0).back(), "Downloading all newsgroups...");
  // A complete listing leaves the client idle and ready for the next command.
  EXPECT_EQ(client->m_nState, CNntpClient::fStateIdle);
}

TEST_F(NntpTest, NewGroupsAndRefusedListings) {
  ScriptedServer server;
  // The script answers NEWGROUPS normally, answers LIST with an error, and then answers a second
  // NEWGROUPS with a LIST code.
  server.SendLine("200 ready")
      .Expect("NEWGROUPS 980202 102030 GMT")
      .Send("231 new groups follow\r\nalt.new.b 2 1 y\r\nalt.new.a 2 1 y\r\n.\r\n")
      .Expect("LIST")
      .SendLine("503 program fault")
      .Expect("NEWGROUPS 980202 102030 GMT")
      .SendLine("215 wrong code for NEWGROUPS");
  // The Count guard re-sends only after the first LIST_FAILED, so the second failure ends the
  // chain.
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->NewGroups("980202 102030 GMT");
    if (m == WM_NEWS_NEWGROUPS_DONE) client->List();
    if (m == WM_NEWS_LIST_FAILED && owner->Count(WM_NEWS_LIST_FAILED) == 1)
      client->NewGroups("980202 102030 GMT");
  };
  ASSERT_TRUE(Start(server));
  // The second LIST_FAILED answers the NEWGROUPS that got the wrong 215 code, so a refused
  // NEWGROUPS is reported as a listing failure.
  ASSERT_TRUE(WaitFor(WM_NEWS_LIST_FAILED, 2)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(owner->Names(), "READY NEWGROUPS_DONE LIST_FAILED LIST_FAILED");
  // The 231 lines arrive as b and then a, and they are delivered sorted.
  EXPECT_EQ(owner->Last(WM_NEWS_NEWGROUPS_DONE)->groups,
            (std::vector<std::string>{"alt.new.a", "alt.new.b"}));
  std::vector<std::string> status = owner->Statuses(0);
  EXPECT_NE(std::find(status.begin(), status.end(), "Downloading new newsgroups..."), status.end());
  EXPECT_NE(std::find(status.begin(), status.end(), "Downloading all newsgroups... Failed"), status.end());
  // The last status names the command that failed last.
  EXPECT_EQ(status.back(), "Downloading new newsgroups... Failed");
}

TEST_F(NntpTest, AConnectionClosedInTheMiddleOfAListingIsReportedOnce) {
  for (const char* command : {"LIST", "NEWGROUPS 980202 102030 GMT"}) {
    SCOPED_TRACE(command);
    owner->reports.clear();
    owner->statuses.clear();
    const bool bList = std::string(command) == "LIST";
    ScriptedServer server;
    // The last line, "alt.c 1", has no end, and the server closes right after it.
    server.SendLine("200 ready")
        .Expect(command)
        .Send(std::string(bList ? "215" : "231") + " follows\r\nalt.a 1 1 y\r\nalt.b 1 1 y\r\nalt.c 1")
        .Delay(50)
        .Close();
    owner->onReport = [&](UINT m) {
      if (m != WM_NEWS_READY) return;
      if (bList)
        client->List();
      else
        client->NewGroups("980202 102030 GMT");
    };
    ASSERT_TRUE(Start(server));
    ASSERT_TRUE(WaitFor(WM_NEWS_LIST_FAILED));
    EXPECT_TRUE(server.Finish()) << server.Report();
    WaitFor(WM_NEWS_DISCONNECTED);
    testsupport::PumpFor(150);  // nothing more comes
    EXPECT_EQ(owner->Names(), "READY LIST_FAILED DISCONNECTED");
    std::vector<std::string> status = owner->Statuses(0);
    ASSERT_GE(status.size(), 2u);
    // The failed listing is reported first, then the lost connection with its own status.
    EXPECT_EQ(status[status.size() - 2],
              bList ? "Downloading all newsgroups... Failed" : "Downloading new newsgroups... Failed");
    EXPECT_EQ(status.back(),
              "The news server 127.0.0.1 closed the connection before its reply was complete.");
    EXPECT_EQ(client->m_nState, CNntpClient::fStateNotConnect);
    // A command on the lost connection fails at once instead of waiting;
    // the loss itself is told once.
    client->List();
    // This is checked without pumping: List reports the failure within the call, and no second
    // DISCONNECTED follows.
    EXPECT_EQ(owner->Names(), "READY LIST_FAILED DISCONNECTED LIST_FAILED");
    client.reset();
  }
}

// Groups ------------------------------------------------------------------

TEST_F(NntpTest, GroupReportsTheWholeReplyLineAndSelectAsksOnce) {
  // The 404-byte group name shows that the reply line is reported whole and not cut to a fixed
  // size.
  const std::string longGroup = "alt." + std::string(400, 'g');
  ScriptedServer server;
  server.SendLine("200 ready")
      .Expect("GROUP " + longGroup)
      .SendLine("211 1234 3000 4234 " + longGroup)
      .Expect("GROUP comp.lang.c")
      .SendLine("211 10 1 10 comp.lang.c")
      .Expect("GROUP alt.gone")
      .SendLine("411 No such group alt.gone")
      .Expect("GROUP alt.gone")
      .SendLine("411 No such group alt.gone")
      .Expect("GROUP alt.nothere")
      .SendLine("411 no such news group");
  // step counts the non-status reports, and each one issues the next command in the sequence
  // below.
  int step = 0;
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_STATUS) return;
    switch (step++) {
      case 0:
        client->Group(longGroup.c_str());
        break;  // after READY
      case 1:
        client->SelectGroup("comp.lang.c");
        break;  // after GROUP_OK: asked
      case 2:
        client->SelectGroup("comp.lang.c");
        break;  // current already: at once
      case 3:
        client->SelectGroup("alt.gone");
        break;
      case 4:
        client->SelectGroup("alt.gone");
        break;  // refused, so asked again
      case 5:
        client->Group("alt.nothere");
        break;
      default:
        break;
    }
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_GROUP_FAILED)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  // The second SelectGroup of the current group sends nothing and reports GROUP_SELECTED at once.
  // A refused group is asked again.
  EXPECT_EQ(owner->Names(),
            "READY GROUP_OK GROUP_SELECTED GROUP_SELECTED SELECT_FAILED SELECT_FAILED GROUP_FAILED");
  EXPECT_EQ(owner->reports[1].text, "211 1234 3000 4234 " + longGroup);
  EXPECT_EQ(owner->reports[4].text, "411 No such group alt.gone");
  // The last status is the one shown while a reply was awaited.
  EXPECT_EQ(owner->Statuses(0).back(), "Waiting for response...");
  // No group is current after the last refusals.
  EXPECT_TRUE(client->GetCurrentGroup().IsEmpty());
}

// Header data -------------------------------------------------------------

const std::string kLongSubject = "Re: " + std::string(3000, 's');

// Three overview lines: a plain one, one with a 3004-byte subject and a References field, and one
// with empty subject and date fields.
std::string OverviewLines() {
  return "3000\tFirst\tjoe@example.org (Joe)\tMon, 2 Feb 1998 10:20:30 GMT\t<1@example.org>\t\t1234\t20\r\n"
         "3001\t" +
         kLongSubject +
         "\tann@example.org\tMon, 2 Feb 1998 11:00:00 GMT\t<2@example.org>\t<1@example.org>\t999\t7\r\n"
         "3002\t\tx@y\t\t<3@x>\t\t1\t1\r\n";
}

TEST_F(NntpTest, XoverDataGoesToTheSpoolAsTheServerSentIt) {
  ScriptedServer server;
  server.SendLine("200 ready")
      .Expect("XOVER 3000-3002")
      .Trickle("224 Overview information follows\r\n" + OverviewLines() + ".\r\n", 1000, 1);
  // Each test starts its command from the READY report, so it goes out only after the greeting.
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->XOver(3000, 3002);
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_FILE_DONE)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  const Report* spool = owner->Last(WM_NEWS_FILE_DONE);
  // Printable makes control bytes visible when a mismatch is shown.
  EXPECT_EQ(Printable(spool->text), Printable(ReadFileBytes(FixturePath("net/nntp/xover.spool"))));
  // Made in the spool directory under a fresh name.
  EXPECT_EQ(spool->path.rfind(dir.Path() + "/he", 0), 0u) << spool->path;
  // The final count equals the bytes handed over in the report.
  EXPECT_EQ(owner->Statuses(0).back(), "Bytes read: " + std::to_string(spool->text.size()));
}

std::string OverviewLine(long n) {
  // Builds an overview line numbered n with fixed short fields, so only the number decides whether
  // it is in range.
  return std::to_string(n) + "\ts" + std::to_string(n) + "\tjo\td\t<" + std::to_string(n) + "@x>\t\t1\t1\r\n";
}

// Only the lines of the range asked for reach the spool; a reply of far
// more lines than the range holds is cut, with what was in range kept.
TEST_F(NntpTest, XoverKeepsTheRangeAskedForAndCutsAnEndlessReply) {
  struct Case {
    const char* name;
    std::string reply;  // after the status line; "" for an endless reply
    const char* reports;
    std::string spool;
  };
  const Case cases[] = {
      {"lines outside the range",
       OverviewLine(2) + OverviewLine(3) + OverviewLine(99) + "no number\tx\r\n" + OverviewLine(4) +
           "4x\tbad\r\n" + OverviewLine(5) + ".\r\n",
       "READY FILE_DONE DISCONNECTED",
       "XOVER\r\n" + OverviewLine(3) + OverviewLine(4) + OverviewLine(5) + ".\r\n"},
      {"endless reply", "", "READY FILE_DONE DISCONNECTED",
       "XOVER\r\n" + OverviewLine(3) + OverviewLine(4) + OverviewLine(5) + ".\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner->reports.clear();
    owner->statuses.clear();
    ScriptedServer server;
    server.SendLine("200 ready").Expect("XOVER 3-5").Send("224 follows\r\n");
    // The counter is shared so that the server thread's copy stays valid for as long as the script
    // runs.
    auto sent = std::make_shared<std::atomic<long>>(0);
    if (!c.reply.empty()) {
      server.Send(c.reply);
    } else {
      server.Do([sent](ScriptedServer::Session& session) {
        std::string block;
        // The range first, then line after line out of it, without end.
        for (long n = 3; n <= 5; ++n) block += OverviewLine(n);
        // The loop ends when SendRaw fails, that is, once the client has closed. Each pass sends
        // 100 lines numbered from n * 100, so 600 upward, all out of range.
        for (long n = 6; n < 10000000 && session.SendRaw(block); ++n) {
          *sent += 1;
          block.clear();
          for (int i = 0; i < 100; ++i) block += OverviewLine(n * 100 + i);
        }
        return true;
      });
    }
    owner->onReport = [&](UINT m) {
      if (m == WM_NEWS_READY) client->XOver(3, 5);
    };
    ASSERT_TRUE(Start(server));
    ASSERT_TRUE(WaitFor(WM_NEWS_FILE_DONE, 1, 20000)) << owner->Names();
    // The result of Finish is not asserted, since the endless script ends only when its sends
    // fail.
    server.Finish(20000);
    // DISCONNECTED comes after FILE_DONE, so the test waits for the whole report string.
    testsupport::PumpUntil([&] { return owner->Names() == c.reports; });
    testsupport::PumpFor(50);  // nothing more comes
    EXPECT_EQ(owner->Names(), c.reports);
    EXPECT_EQ(Printable(owner->Last(WM_NEWS_FILE_DONE)->text), Printable(c.spool));
    if (c.reply.empty()) {
      // Fewer than 2000 blocks (200000 lines) shows that the client hung up instead of reading to
      // the end.
      EXPECT_LT(sent->load(), 2000) << "the client stopped reading";
      EXPECT_EQ(
          owner->Statuses(0).back(),
          "The news server 127.0.0.1 sent far more overview lines than the 3 asked for. The rest of its "
          "reply was not read and the connection was closed.");
    }
    // No spool file is left in the spool directory once the report has been made.
    EXPECT_TRUE(SpoolFiles().empty());
    client.reset();
  }
}

// The reply time-out runs only while a reply is awaited: not while the
// owner acts on a complete reply (the Header Range question), nor while the
// connection is idle.
TEST_F(NntpTest, AnIdleConnectionOutlivesTheReplyTimeout) {
  // This test uses its own profile with a 2-second reply timeout, and the shared profile name is
  // restored at the end.
  testsupport::TempDir profileDir;
  CString oldProfile = g_ProfileFile;
  g_ProfileFile = profileDir.File("pavlune.ini").c_str();
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "2", g_ProfileFile));
  testsupport::QuietClock clock(2500);
  ScriptedServer server;
  server.SendLine("200 ready")
      .Expect("GROUP alt.a")
      .SendLine("211 2 1 2 alt.a")
      .Expect("XOVER 1-2")
      .Send("224 follows\r\n" + OverviewLine(1) + OverviewLine(2) + ".\r\n")
      .Expect("LIST")
      .Send("215 follows\r\nalt.a 2 1 y\r\n.\r\n");
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->Group("alt.a");
    if (m == WM_NEWS_GROUP_OK) {
      // The user takes his time over a question.
      clock.Quiet();
      testsupport::PumpFor(2500);  // the connection stays
      client->XOver(1, 2);
    }
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_FILE_DONE)) << owner->Names();
  // Idle, long past the time-out: the connection stays.
  testsupport::PumpFor(2500);
  client->List();
  ASSERT_TRUE(WaitFor(WM_NEWS_LIST_DONE)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(owner->Names(), "READY GROUP_OK FILE_DONE LIST_DONE");
  // No status at any point says that the server did not answer.
  for (const std::string& text : owner->Statuses(0))
    EXPECT_EQ(text.find("did not answer"), std::string::npos);
  client.reset();
  g_ProfileFile = oldProfile;
}

// A server that closes in the middle of an article: nothing is kept, the
// connection is reported gone and the status says what happened.
TEST_F(NntpTest, AnArticleCutByTheServerSaysSo) {
  ScriptedServer server;
  // The server sends the status line and one header line, then closes before the end line.
  server.SendLine("200 ready")
      .Expect("ARTICLE <1@x>")
      .Send("220 0 <1@x>\r\nSubject: x\r\n")
      .Delay(30)
      .Close();
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->Article("<1@x>");
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_DISCONNECTED)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(owner->Names(), "READY DISCONNECTED");
  EXPECT_EQ(owner->Statuses(0).back(),
            "The news server 127.0.0.1 closed the connection before its reply was complete.");
  // Position 0 shows that nothing of the cut article is kept in the stream.
  EXPECT_EQ(client->GetArticleStream().GetPosition(), 0);
}

TEST_F(NntpTest, AServerWithoutXoverIsAskedHeaderByHeaderWithXhdr) {
  ScriptedServer server;
  // After XOVER is refused, the client asks XHDR field by field in this order. The refused Lines
  // field does not stop the fields after it.
  server.SendLine("200 ready")
      .Expect("XOVER 5-6")
      .SendLine("500 What?")
      .Expect("XHDR Message-ID 5-6")
      .Send("221 Message-ID fields follow\r\n5 <5@x>\r\n6 <6@x>\r\n.\r\n")
      .Expect("XHDR Subject 5-6")
      .Send("221 Subject fields follow\r\n5 Five\r\n6 (none)\r\n.\r\n")
      .Expect("XHDR From 5-6")
      .Send("221 From fields follow\r\n5 a@x\r\n6 b@x\r\n.\r\n")
      .Expect("XHDR Lines 5-6")
      .SendLine("412 No news group current selected")
      .Expect("XHDR Date 5-6")
      .Send("221 Date fields follow\r\n5 Mon, 2 Feb 1998\r\n6 Tue, 3 Feb 1998\r\n.\r\n")
      .Expect("XHDR References 5-6")
      .Send("221 References fields follow\r\n5 (none)\r\n6 <5@x>\r\n.\r\n");
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->XOver(5, 6);
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_FILE_DONE)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(Printable(owner->Last(WM_NEWS_FILE_DONE)->text),
            Printable(ReadFileBytes(FixturePath("net/nntp/xhdr.spool"))));
}

TEST_F(NntpTest, AServerWithoutXoverOrXhdrIsAskedForEachHead) {
  ScriptedServer server;
  // XHDR is refused as well, so each article is asked for with HEAD. The 423 for article 8 skips
  // it, article 7 has a folded References line, and article 9 arrives three bytes at a time.
  server.SendLine("200 ready")
      .Expect("XOVER 7-9")
      .SendLine("500 What?")
      .Expect("XHDR Message-ID 7-9")
      .SendLine("500 What?")
      .Expect("HEAD 7")
      .Send("221 7 <7@x> head\r\nFrom: a@x\r\nSubject: Seven\r\nReferences: <1@x>\r\n <2@x>\r\n.\r\n")
      .Expect("HEAD 8")
      .SendLine("423 No such article number in this group")
      .Expect("HEAD 9")
      .Trickle("221 9 <9@x> head\r\nFrom: c@x\r\nSubject: Nine\r\n.\r\n", 3, 1);
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->XOver(7, 9);
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_FILE_DONE)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(Printable(owner->Last(WM_NEWS_FILE_DONE)->text),
            Printable(ReadFileBytes(FixturePath("net/nntp/head.spool"))));
}

TEST_F(NntpTest, HeaderFailuresEndWithOneReportAndNoSpool) {
  struct Case {
    const char* name;
    std::function<void(ScriptedServer&)> serve;
    const char* reports;
  };
  // Every case ends in one HEADERS_FAILED followed by DISCONNECTED, whichever of XOVER, XHDR or
  // HEAD was running when the data stopped.
  const Case cases[] = {
      // The server hangs up when its script ends.
      {"XOVER refused", [](ScriptedServer& s) { s.SendLine("412 No news group current selected"); },
       "READY HEADERS_FAILED DISCONNECTED"},
      {"closed during XOVER",
       [](ScriptedServer& s) {
         s.Send("224 follows\r\n1\ta\tb\tc\t<1@x>\t\t1\t1\r\n2\tb").Delay(30).Close();
       },
       "READY HEADERS_FAILED DISCONNECTED"},
      {"closed during XHDR",
       [](ScriptedServer& s) {
         s.SendLine("500 What?").Expect("XHDR Message-ID 1-2").Send("221 follows\r\n1 <1@x>\r\n").Close();
       },
       "READY HEADERS_FAILED DISCONNECTED"},
      {"closed during HEAD",
       [](ScriptedServer& s) {
         s.SendLine("500 What?").Expect("XHDR Message-ID 1-2").SendLine("500 What?").Expect("HEAD 1").Close();
       },
       "READY HEADERS_FAILED DISCONNECTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner->reports.clear();
    ScriptedServer server;
    server.SendLine("200 ready").Expect("XOVER 1-2");
    c.serve(server);
    owner->onReport = [&](UINT m) {
      if (m == WM_NEWS_READY) client->XOver(1, 2);
    };
    ASSERT_TRUE(Start(server));
    ASSERT_TRUE(WaitFor(WM_NEWS_HEADERS_FAILED)) << owner->Names();
    EXPECT_TRUE(server.Finish()) << server.Report();
    testsupport::PumpUntil([&] { return owner->Names() == c.reports; });
    testsupport::PumpFor(100);  // nothing more comes
    EXPECT_EQ(owner->Names(), c.reports);
    // Failed header requests leave no spool file behind.
    EXPECT_TRUE(SpoolFiles().empty());
    client.reset();
  }
}

TEST_F(NntpTest, ASpoolThatCannotBeMadeIsReportedAfterTheDataWasRead) {
  ScriptedServer server;
  server.SendLine("200 ready")
      .Expect("XOVER 1-2")
      .Send("224 follows\r\n1\ta\tb\tc\t<1@x>\t\t1\t1\r\n.\r\n")
      .Expect("ARTICLE <1@x>")
      .Send("220 1 <1@x>\r\nSubject: a\r\n\r\nbody\r\n.\r\n");
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->XOver(1, 2);
    if (m == WM_NEWS_HEADERS_FAILED) client->Article("<1@x>");
  };
  ASSERT_TRUE(Start(server));
  // This is set after Start, to a directory that does not exist. The XOVER data is read in full
  // but its spool cannot be made, and the connection stays usable, as the ARTICLE that follows
  // shows.
  client->SetSpoolDirectory(CString((dir.Path() + "/missing").c_str()));
  ASSERT_TRUE(WaitFor(WM_NEWS_ARTICLE_DONE)) << owner->Names();
  EXPECT_EQ(owner->Names(), "READY HEADERS_FAILED ARTICLE_DONE");
  // The article text has no 220 status line and ends with the end line.
  EXPECT_EQ(owner->Last(WM_NEWS_ARTICLE_DONE)->text, "Subject: a\r\n\r\nbody\r\n.\r\n");
}

TEST_F(NntpTest, AbortDeliversWhatXoverHadCollectedInWholeLines) {
  ScriptedServer server;
  server.SendLine("200 ready")
      .Expect("XOVER 1-9")
      .Send("224 follows\r\n1\ta\tb\tc\t<1@x>\t\t1\t1\r\n2\tcut in the mid")
      .ExpectClose();
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->XOver(1, 9);
  };
  ASSERT_TRUE(Start(server));
  // The "Bytes read" status shows that the whole first line and the cut second line have arrived.
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return !owner->Statuses(0).empty() && owner->Statuses(0).back().rfind("Bytes read", 0) == 0; }));
  client->Abort();
  EXPECT_EQ(owner->Names(), "READY FILE_DONE");
  EXPECT_EQ(owner->Last(WM_NEWS_FILE_DONE)->text, "XOVER\r\n1\ta\tb\tc\t<1@x>\t\t1\t1\r\n.\r\n");
  // Nothing more is sent or reported.
  client->List();
  testsupport::PumpFor(100);  // within which it would be
  EXPECT_EQ(owner->Names(), "READY FILE_DONE");
  client.reset();
  EXPECT_TRUE(server.Finish()) << server.Report();
  // Only XOVER went out, so the LIST after Abort never reached the server.
  EXPECT_EQ(server.Received(), "XOVER 1-9\r\n");
}

TEST_F(NntpTest, AbortOffersAPartialListAndHandsItOverOnYes) {
  ScriptedServer server;
  server.SendLine("200 ready")
      .Expect("LIST")
      .Send("215 follows\r\nalt.b 1 1 y\r\nalt.a 1 1 y\r\n")
      .ExpectClose();
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->List();
  };
  ASSERT_TRUE(Start(server));
  // A count status on channel 1 means that at least some group lines were taken in.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !owner->Statuses(1).empty(); }));
  // The answer is queued before Abort so the partial-list question gets Yes.
  script->AnswerId(IDS_NNTP_USE_PARTIAL_LIST, IDYES);
  client->Abort();
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"A partial list has been downloaded.\nDo you wish to use this list?"}));
  EXPECT_EQ(owner->Names(), "READY LIST_DONE");
  // The two lines arrived as b and then a, and are handed over sorted.
  EXPECT_EQ(owner->Last(WM_NEWS_LIST_DONE)->groups, (std::vector<std::string>{"alt.a", "alt.b"}));
  client.reset();
  EXPECT_TRUE(server.Finish()) << server.Report();
}

// Articles ----------------------------------------------------------------

TEST_F(NntpTest, ArticleFoundAndNotFound) {
  // The body has a 9000-byte line and a line that starts with two dots.
  const std::string body = "Path: x\r\nSubject: long\r\n\r\n" + std::string(9000, 'b') + "\r\n..dot line\r\n";
  ScriptedServer server;
  server.SendLine("200 ready")
      .Expect("ARTICLE <1@x>")
      .Trickle("220 0 <1@x> article\r\n" + body + ".\r\n", 1500, 1)
      .Expect("ARTICLE <2@x>")
      .SendLine("430 No such article");
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY) client->Article("<1@x>");
    if (m == WM_NEWS_ARTICLE_DONE) client->Article("<2@x>");
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_ARTICLE_FAILED)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(owner->Names(), "READY ARTICLE_DONE ARTICLE_FAILED");
  // The text is the body as sent, with its doubled dot kept and the end line added.
  EXPECT_EQ(owner->Last(WM_NEWS_ARTICLE_DONE)->text, body + ".\r\n");
  // The stream is rewound after the article has been handed over.
  EXPECT_EQ(client->GetArticleStream().GetPosition(), 0);
}

TEST_F(NntpTest, AnArgumentWithALineBreakIsNotSent) {
  ScriptedServer server;
  server.SendLine("200 ready").Expect("LIST").Send("215 follows\r\n.\r\n");
  owner->onReport = [&](UINT m) {
    if (m != WM_NEWS_READY) return;
    // Both calls fail at once and send nothing, and the LIST after them still goes out.
    client->Article("<1@x>\r\nPOST");
    client->SelectGroup("alt.a\r\nPOST");
    client->List();
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_LIST_DONE)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  EXPECT_EQ(server.Received(), "LIST\r\n");
  EXPECT_EQ(owner->Names(), "READY ARTICLE_FAILED SELECT_FAILED LIST_DONE");
}

// Silent and runaway servers ------------------------------------------------

// What a command does when the server goes quiet, or sends a line without
// end: the same as a broken connection, with a status text naming the
// server, and nothing of the reply kept (no spool file, no article).
struct StuckCase {
  const char* command;  // "" for the greeting
  const char* reply;    // what the server sends before it stops
  const char* reports;
};

bool ShowsStatus(const COwnerWnd& owner, const char* pszPart) {
  // Only the newest status on channel 0 is checked.
  std::vector<std::string> texts = owner.Statuses(0);
  return !texts.empty() && texts.back().find(pszPart) != std::string::npos;
}

// An empty command matches no branch, so the greeting case issues nothing.
void Issue(CNntpClient& client, const std::string& command) {
  if (command == "LIST") client.List();
  if (command == "ARTICLE <1@x>") client.Article("<1@x>");
  if (command == "XOVER 1-5") client.XOver(1, 5);
}

// In the greeting case the server sends nothing, ARTICLE gets no reply at all, and the other
// commands stop in the middle of a reply.
const StuckCase kStuckCases[] = {
    {"", "", "CONNECT_FAILED"},
    {"LIST", "215 follows\r\nalt.a 1 1 y\r\n", "READY LIST_FAILED DISCONNECTED"},
    {"ARTICLE <1@x>", "", "READY DISCONNECTED"},
    {"XOVER 1-5", "224 data follows\r\n1\tSubject\r\n", "READY HEADERS_FAILED DISCONNECTED"},
};

// A server that stops answering ends the command after the reply timeout
// of the profile (2 seconds here); the clock is a fake that jumps once the
// server has gone quiet.
TEST_F(NntpTest, ASilentServerEndsTheCommandAfterTheReplyTimeout) {
  testsupport::TempDir profileDir;
  CString oldProfile = g_ProfileFile;
  g_ProfileFile = profileDir.File("pavlune.ini").c_str();
  ASSERT_TRUE(WritePrivateProfileString("Winsock", "ReplyTimeout", "2", g_ProfileFile));
  for (const StuckCase& c : kStuckCases) {
    SCOPED_TRACE(std::string(c.command) + " / " + c.reply);
    owner->reports.clear();
    owner->statuses.clear();
    testsupport::QuietClock clock(2500);
    const std::string command = c.command;
    ScriptedServer server;
    if (!command.empty()) server.SendLine("200 ready").Expect(command);
    // After its reply the server makes the clock jump past the timeout, then waits for the client
    // to close.
    server.Send(c.reply).Do(clock.QuietStep()).ExpectClose();
    owner->onReport = [&](UINT m) {
      if (m == WM_NEWS_READY) Issue(*client, command);
    };
    ASSERT_TRUE(Start(server));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ShowsStatus(*owner, "did not answer"); }));
    EXPECT_TRUE(server.Finish()) << server.Report();
    testsupport::PumpUntil([&] { return owner->Names() == c.reports; });
    testsupport::PumpFor(50);  // nothing more comes
    EXPECT_EQ(owner->Names(), c.reports);
    EXPECT_EQ(owner->Statuses(0).back(),
              "The news server 127.0.0.1 did not answer within 2 seconds. The connection was closed.");
    // Position 0 shows that nothing of a cut article is kept.
    EXPECT_EQ(client->GetArticleStream().GetPosition(), 0);
    client.reset();
  }
  g_ProfileFile = oldProfile;
}

// A line of 100 MB (a LIST line, an article line, an overview line) is not
// collected: past kMaxLine bytes the connection goes, with a status text
// naming the server, and nothing of the reply is kept.
TEST_F(NntpTest, ALineOfAHundredMegabytesEndsTheConnection) {
  // Unlike the silent cases, ARTICLE here gets its status and a header line before the long line
  // begins.
  const StuckCase cases[] = {
      {"", "", "CONNECT_FAILED"},
      {"LIST", "215 follows\r\nalt.a 1 1 y\r\n", "READY LIST_FAILED DISCONNECTED"},
      {"ARTICLE <1@x>", "220 0 <1@x>\r\nSubject: x\r\n", "READY DISCONNECTED"},
      {"XOVER 1-5", "224 data follows\r\n1\tSubject\r\n", "READY HEADERS_FAILED DISCONNECTED"},
  };
  for (const StuckCase& c : cases) {
    SCOPED_TRACE(c.command);
    owner->reports.clear();
    owner->statuses.clear();
    const std::string command = c.command;
    ScriptedServer server;
    if (!command.empty()) server.SendLine("200 ready").Expect(command);
    server.Send(c.reply);
    auto sent = std::make_shared<std::atomic<size_t>>(0);
    server.Do([sent](ScriptedServer::Session& session) {
      // Each block is 1 << 20 = 1048576 bytes of 'x' with no line end, and up to 100 blocks are
      // sent.
      const std::string block(1 << 20, 'x');
      // The client hangs up long before the end, and the send that finds
      // the connection gone ends the script.
      for (int i = 0; i < 100 && session.SendRaw(block); ++i) *sent += block.size();
      return true;
    });
    owner->onReport = [&](UINT m) {
      if (m == WM_NEWS_READY) Issue(*client, command);
    };
    ASSERT_TRUE(Start(server));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ShowsStatus(*owner, "longer than"); }, 20000))
        << owner->Names();
    server.Finish(20000);
    testsupport::PumpUntil([&] { return owner->Names() == c.reports; });
    testsupport::PumpFor(50);  // nothing more comes
    // Less than 20 MiB sent shows that the client dropped the connection soon after the limit.
    EXPECT_LT(sent->load(), size_t{20} << 20) << "the client stopped reading";
    EXPECT_EQ(owner->Statuses(0).back(),
              "The news server 127.0.0.1 sent a line longer than 1048576 bytes. The connection was closed.");
    EXPECT_EQ(owner->Names(), c.reports);
    // The receive buffer does not keep the long line; at most 64 KiB remains.
    EXPECT_LE(client->m_recvStream.GetLength(), 64 * 1024);
    EXPECT_EQ(client->GetArticleStream().GetPosition(), 0);
    client.reset();
  }
}

// Posting -----------------------------------------------------------------

// The body file and the lines it goes out as.
struct BodyCase {
  const char* name;
  std::string file;
  std::string wire;
};

TEST(NntpBodyFile, LinesGoOutWholeWithTheirDotsDoubled) {
  const std::string longLine(5000, 'L');
  // The mapping is: LF and CR LF endings both become CR LF, a missing last ending is added, an
  // empty file becomes one empty line, a leading dot is doubled, and a 5000-byte line goes out
  // whole.
  const BodyCase cases[] = {
      {"empty file", "", "\r\n"},
      {"dot lines", ".\n..two\nplain\n", "..\r\n...two\r\nplain\r\n"},
      {"last line without its end", "one\ntwo", "one\r\ntwo\r\n"},
      {"CR LF lines", "one\r\n.two\r\n", "one\r\n..two\r\n"},
      {"a line longer than any buffer", longLine + "\n." + longLine + "\n",
       longLine + "\r\n.." + longLine + "\r\n"},
  };
  testsupport::TempDir tmp;
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(tmp.File("body.txt"), c.file));
    // A client with no owner is enough here, since only the send stream is built.
    CNntpClient client(nullptr);
    client.BeginArticle();
    ASSERT_TRUE(client.WriteBodyFile(tmp.File("body.txt").c_str()));
    // Only the bytes up to the stream's position are compared.
    EXPECT_EQ(Printable(std::string(client.m_sendStream.GetBuffer(), client.m_sendStream.GetPosition())),
              Printable(c.wire));
  }
  CNntpClient client(nullptr);
  // A file that cannot be opened makes WriteBodyFile return false.
  EXPECT_FALSE(client.WriteBodyFile(tmp.File("missing.txt").c_str()));
}

TEST_F(NntpTest, PostSendsTheArticleAndReportsEachAnswer) {
  testsupport::TempDir bodies;
  ASSERT_TRUE(
      WriteFileBytes(bodies.File("body.txt"), "Hello\n.hidden dot\n" + std::string(3000, 'w') + "\nend"));
  // "Hi\r\nthere" goes out as "Hi  there", with each of CR and LF becoming a space. The body
  // follows the same rules as the body-file test.
  const std::string article =
      "From: Joe <joe@example.org>\r\nNewsgroups: alt.test\r\nSubject: Hi  there\r\n\r\n"
      "Hello\r\n..hidden dot\r\n" +
      std::string(3000, 'w') + "\r\nend\r\n.\r\n";
  ScriptedServer server;
  // The script goes: accepted, refused at POST, 340 sent in two trickled parts and then 441, and
  // finally a 340 whose article is followed by the server closing.
  server.SendLine("200 ready")
      .Expect("POST")
      .SendLine("340 Ok, recommended ID <x@y>")
      .ExpectBytes(article.size())
      .SendLine("240 Article received <x@y>")
      .Expect("POST")
      .SendLine("440 Posting not permitted")
      .Expect("POST")
      .Trickle("34", 1, 0)
      .Trickle("0 send it\r\n", 1, 1)
      .ExpectBytes(article.size())
      .SendLine("441 Posting failed")
      .Expect("POST")
      .SendLine("340 send it")
      .ExpectBytes(article.size())
      .Close();
  // Post is issued after READY, OK, REFUSED and the first FAILED. The second FAILED ends the
  // chain.
  owner->onReport = [&](UINT m) {
    if (m == WM_NEWS_READY || m == WM_NEWS_POST_OK || m == WM_NEWS_POST_REFUSED ||
        (m == WM_NEWS_POST_FAILED && owner->Count(WM_NEWS_POST_FAILED) == 1))
      client->Post();
    // The article is written only once the server has said to send it.
    if (m == WM_NEWS_POST_GO) {
      client->BeginArticle();
      client->WriteHeader("From: ", "Joe <joe@example.org>");
      client->WriteHeader("Newsgroups: ", "alt.test");
      client->WriteHeader("Subject: ", "Hi\r\nthere");
      client->EndHeaders();
      ASSERT_TRUE(client->WriteBodyFile(bodies.File("body.txt").c_str()));
      client->EndArticle();
    }
  };
  ASSERT_TRUE(Start(server));
  ASSERT_TRUE(WaitFor(WM_NEWS_POST_FAILED, 2)) << owner->Names();
  EXPECT_TRUE(server.Finish()) << server.Report();
  WaitFor(WM_NEWS_DISCONNECTED);
  testsupport::PumpFor(100);  // nothing more comes
  EXPECT_EQ(owner->Names(),
            "READY POST_GO POST_OK POST_REFUSED POST_GO POST_FAILED POST_GO POST_FAILED DISCONNECTED");
  // A refusal carries the server's words, for the user to mend the posting;
  // a broken connection has none.
  std::vector<std::string> texts;
  for (const Report& r : owner->reports)
    if (r.message == WM_NEWS_POST_REFUSED || r.message == WM_NEWS_POST_FAILED) texts.push_back(r.text);
  // The last failure came from the closed connection, so its text is empty.
  EXPECT_EQ(texts, (std::vector<std::string>{"440 Posting not permitted", "441 Posting failed", ""}));
  // All four POSTs and three articles went over one connection, and the refused POST had no
  // article.
  EXPECT_EQ(server.ReceivedOn(0), "POST\r\n" + article + "POST\r\nPOST\r\n" + article + "POST\r\n" + article);
}

// The sorted list and the line reader -------------------------------------

TEST(NntpSortedList, AnyArrivalOrderGivesTheSameOrder) {
  std::vector<std::string> names = GroupNames(5000);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> descending(sorted.rbegin(), sorted.rend());
  // The same names arrive in scrambled, ascending and descending order.
  for (const auto* order : {&names, &sorted, &descending}) {
    CSortedStringList list;
    for (const std::string& name : *order) list.Insert(name);
    EXPECT_EQ(list.GetCount(), static_cast<int>(sorted.size()));
    EXPECT_TRUE(list.Names() == sorted);
    EXPECT_EQ(list.GetAt(0), sorted.front());
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
  }
}

TEST(NntpSortedList, AHundredThousandShuffledGroupsAreNotQuadratic) {
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) names.push_back("alt.group." + std::to_string(i));
  // The fixed seed gives the same order on every run.
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  // The time is measured on the thread's own CPU clock, so a busy machine does not count against
  // it.
  const double start = testsupport::ThreadSeconds();
  CSortedStringList list;
  for (const std::string& name : names) list.Insert(name);
  // "alt.group.0" is the smallest of the names in byte order.
  EXPECT_EQ(list.GetAt(0), "alt.group.0");
  // A quadratic insert takes minutes here; a generous bound for a slow build,
  // on the thread's own clock.
  EXPECT_LT(testsupport::ThreadSeconds() - start, 10.0);
}

TEST(NntpLines, GroupNamesOfListLines) {
  // A line with no blank gives "", one dot of a leading ".." is dropped, a bare LF ends the line,
  // and a NUL ends the name. The explicit length 21 keeps the NUL and the bytes after it in the
  // string.
  const std::pair<std::string, std::string> cases[] = {
      {"alt.test 10 1 y\r\n", "alt.test"},
      {"no.blank\r\n", ""},
      {"..dotted 1 1 y\r\n", ".dotted"},
      {"lf.only 1 1 y\n", "lf.only"},
      {std::string("alt.nul\0junk 1 1 y\r\n", 21), "alt.nul"},
  };
  for (const auto& [line, name] : cases) EXPECT_EQ(CNntpLines::GroupName(line), name) << Printable(line);
}

}  // namespace
}  // namespace nntptest
