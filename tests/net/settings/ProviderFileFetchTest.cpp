/*
 * Drives CProviderFileFetch against a local account server and checks the commands it sends, the
 * completion messages posted to a NotifyWnd, the message boxes shown and the text it keeps.
 * RunFetch starts the service, creates the window and the fetch, and connects. It then pumps
 * messages until a completion arrives, plus 80 ms more so that a duplicate would be caught.
 * Completions turns what the window received into text, so each test compares one string. The
 * failure cases share one table checking for a single failure report, the text shown, the commands
 * seen and an empty list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/NetStrings.h"
#include "net/ProviderFileFetch.h"
#include "platform/core/StringTable.h"
#include "tests/net/settings/SettingsTestSupport.h"
#include "tests/support/Pump.h"

using settingstest::NotifyWnd;
using settingstest::SettingsTest;
using testsupport::AccountServerConfig;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

class FetchTest : public SettingsTest {
 protected:
  void TearDown() override {
    // The fetch is destroyed before the window because it was given the window's raw pointer; the
    // base TearDown then stops the server.
    fetch.reset();
    notify.reset();
    SettingsTest::TearDown();
  }

  // Runs one fetch of nKind against the service until its completion
  // message (and a little longer, to catch a second one).
  void RunFetch(const AccountServerConfig& config, int nKind, UINT nSilenceMs = 0) {
    StartService(config);
    notify = std::make_unique<NotifyWnd>();
    // Each kind has its own completion message, so Completions shows which kind finished.
    UINT msg = nKind == FETCH_KIND_IRCNETS ? WM_FETCH_IRCNETS_DONE : WM_FETCH_PHONE_LIST_DONE;
    fetch = std::make_unique<CProviderFileFetch>(notify.get(), nKind, msg);
    // Zero leaves the fetch's own silence limit in place; only the silent-service case passes 300
    // ms so the test ends quickly.
    if (nSilenceMs) fetch->SetSilenceLimit(nSilenceMs);
    ASSERT_TRUE(fetch->Connect());
    // On a timeout of 10000 ms the failure prints the service's transcript, so a hang shows how
    // far the exchange got.
    ASSERT_TRUE(PumpUntil([&] { return !notify->received.empty(); }, 10000))
        << "no completion; the service saw: " << testing::PrintToString(server->Transcript());
    PumpFor(80);
  }

  // The completion messages as text: "401:0".
  std::string Completions() const {
    std::string out;
    for (auto [msg, wParam] : notify->received) {
      char buf[32];
      // Each entry is the message number in hex, a colon and wParam, separated by spaces; two
      // messages 0x401 with wParam 0 and then 1 give "401:0 401:1".
      std::snprintf(buf, sizeof buf, "%s%X:%d", out.empty() ? "" : " ", msg, static_cast<int>(wParam));
      out += buf;
    }
    return out;
  }

  std::unique_ptr<NotifyWnd> notify;
  std::unique_ptr<CProviderFileFetch> fetch;
};

TEST_F(FetchTest, PhoneListIsFetchedWithoutLoggingIn) {
  AccountServerConfig config;
  config.files["phone.lst"] = "408-555-0199 Somewhere\n212-555-0100 Elsewhere";
  RunFetch(config, FETCH_KIND_PHONE_LIST);
  EXPECT_EQ(Completions(), "401:0");
  // A phone list needs no login: the only commands are FILE and QUIT.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"FILE phone.lst", "QUIT"}));
  // The reply without its first line and its full-stop line.
  EXPECT_EQ(fetch->m_strPhoneList.str(), "408-555-0199 Somewhere\r\n212-555-0100 Elsewhere");
  CString text;
  fetch->GetText(text);
  EXPECT_EQ(text, fetch->m_strPhoneList);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FetchTest, ReplyInPiecesIsHandledOnceWhenItsFullStopArrives) {
  AccountServerConfig config;
  config.files["phone.lst"] = "408-555-0199 Somewhere\n212-555-0100 Elsewhere\n305-555-0123 Beach";
  // With 7-byte pieces the full stop comes in a later piece than the first reply line; the list
  // must still be kept whole, and reported only once.
  config.pieceSize = 7;
  RunFetch(config, FETCH_KIND_PHONE_LIST);
  EXPECT_EQ(Completions(), "401:0");
  EXPECT_EQ(fetch->m_strPhoneList.str(),
            "408-555-0199 Somewhere\r\n212-555-0100 Elsewhere\r\n305-555-0123 Beach");
  EXPECT_EQ(Commands(), (std::vector<std::string>{"FILE phone.lst", "QUIT"}));
}

TEST_F(FetchTest, IrcListAsksForEachNetworkInOrder) {
  AccountServerConfig config;
  // Each network name is the second comma field with its blanks trimmed, so " Somenet " is asked
  // for as "IRCN Somenet".
  config.files["ircnets"] = "1, Somenet , x\n2,Othernet,y\n3,Third";
  config.ircNetworks["Somenet"] = "irc.some.test 6667";
  config.ircNetworks["Othernet"] = "irc.other.test 6667\nirc2.other.test 6668";
  config.ircNetworks["Third"] = "irc.third.test 6667";
  RunFetch(config, FETCH_KIND_IRCNETS);
  EXPECT_EQ(Completions(), "402:0");
  EXPECT_EQ(Commands(), (std::vector<std::string>{"FILE ircnets", "IRCN Somenet", "IRCN Othernet",
                                                  "IRCN Third", "QUIT"}));
  // There is one reply per network in the order asked, and a reply of several lines is kept joined
  // by "\r\n".
  ASSERT_EQ(fetch->m_arrServers.GetSize(), 3);
  EXPECT_EQ(fetch->m_arrServers[0].str(), "irc.some.test 6667");
  EXPECT_EQ(fetch->m_arrServers[1].str(), "irc.other.test 6667\r\nirc2.other.test 6668");
  EXPECT_EQ(fetch->m_arrServers[2].str(), "irc.third.test 6667");
  EXPECT_EQ(fetch->m_nNetworks, 3);
  CString networks;
  fetch->GetNetworks(networks);
  // GetNetworks gives the ircnets file itself, blanks and third fields included, with "\r\n" line
  // breaks.
  EXPECT_EQ(networks.str(), "1, Somenet , x\r\n2,Othernet,y\r\n3,Third");
}

// Every way a fetch can end without its file: exactly one failure report,
// the user told why, no QUIT after a refusal, and nothing kept.
struct FailureCase {
  const char* name;
  void (*configure)(AccountServerConfig&);
  UINT nSilenceMs;
  // When message is empty, nIDMessage names the string-table text expected instead.
  const char* message;  // the text shown, or the string id's text when empty
  UINT nIDMessage;
  // These are the commands the service saw; an empty list for the refused greeting means no FILE
  // and no QUIT.
  std::vector<std::string> commands;
};

TEST_F(FetchTest, FailuresAreReportedOnceAndKeepNothing) {
  const FailureCase cases[] = {
      {"refused file, markup shown as it came",
       [](AccountServerConfig& c) { c.replies["FILE"] = "-ERR <b>No</b> such file & no list."; },
       0,
       "-ERR <b>No</b> such file & no list.\r\n",
       0,
       {"FILE phone.lst"}},
      {"refused greeting",
       [](AccountServerConfig& c) { c.replies["GREETING"] = "-ERR Service closed."; },
       0,
       "-ERR Service closed.\r\n",
       0,
       {}},
      {"other refusal",
       [](AccountServerConfig& c) { c.replies["FILE"] = "500 what?"; },
       0,
       "500 what?\r\n",
       0,
       {"FILE phone.lst"}},
      {"cut short in the middle of the file",
       [](AccountServerConfig& c) {
         c.files["phone.lst"] = "408-555-0199 Somewhere\n212-555-0100 Elsewhere";
         // The reply to FILE stops after 30 bytes, before its full-stop line arrives.
         c.cutShortAt = "FILE";
         c.cutShortBytes = 30;
       },
       0,
       "",
       IDS_FETCH_CONNECTION_LOST,
       {"FILE phone.lst"}},
      {"silent service",
       [](AccountServerConfig& c) {
         c.files["phone.lst"] = "408-555-0199 Somewhere";
         // The service never answers FILE, so only the 300 ms silence limit ends the fetch.
         c.silentAt = "FILE";
       },
       300,
       "",
       IDS_FETCH_NO_ANSWER,
       {"FILE phone.lst"}},
  };
  for (const FailureCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    AccountServerConfig config;
    fc.configure(config);
    RunFetch(config, FETCH_KIND_PHONE_LIST, fc.nSilenceMs);
    EXPECT_EQ(Completions(), "401:1");
    // For example IDS_FETCH_NO_ANSWER is compared by its loaded text, as the message box would
    // show it.
    std::string expected = fc.nIDMessage ? std::string(AfxLoadString(fc.nIDMessage)) : fc.message;
    EXPECT_EQ(Messages(), std::vector<std::string>{expected});
    EXPECT_EQ(Commands(), fc.commands);
    // Nothing from a partial or refused reply is kept in the list.
    EXPECT_TRUE(fetch->m_strPhoneList.IsEmpty());
    // Each case needs a fresh fetch, window, server and message box script, because Completions,
    // Messages and Commands read whatever the previous case left.
    fetch.reset();
    notify.reset();
    server->Stop();
    server.reset();
    script.reset();
    script = std::make_unique<CMessageBoxScript>();
  }
}

TEST_F(FetchTest, NoServiceIsReportedAsAFailure) {
  // A port where nothing listens: the socket client shows the error.
  AccountServerConfig config;
  StartService(config);
  // The port comes from a server that is then stopped, so nothing listens on it.
  int port = server->Port();
  server->Stop();
  server.reset();
  portMap.reset();
  // This replaces StartService's mapping, so the fetch is sent to the closed port.
  portMap = std::make_unique<testsupport::PortMapGuard>(std::map<int, int>{{1001, port}});
  notify = std::make_unique<NotifyWnd>();
  fetch = std::make_unique<CProviderFileFetch>(notify.get(), FETCH_KIND_PHONE_LIST, WM_FETCH_PHONE_LIST_DONE);
  // A connect refused at once is accepted and ends the test without a completion to check.
  if (!fetch->Connect()) return;  // refused at once: the caller deletes it
  ASSERT_TRUE(PumpUntil([&] { return !notify->received.empty(); }, 10000));
  // Pumping 50 ms more would catch a second completion, which Completions would then show.
  PumpFor(50);  // no second completion comes
  EXPECT_EQ(Completions(), "401:1");
  EXPECT_EQ(Messages().size(), 1u);
}

TEST(NetworkNameTest, IsTheSecondFieldWithoutBlanks) {
  CProviderFileFetch fetch(nullptr, FETCH_KIND_IRCNETS, WM_FETCH_IRCNETS_DONE);
  fetch.m_strNetworks = "1, Somenet , x\r\nplain\r\n3,Third\r\n";
  EXPECT_EQ(fetch.NetworkName(0).str(), "Somenet");
  EXPECT_EQ(fetch.NetworkName(1).str(), "");
  EXPECT_EQ(fetch.NetworkName(2).str(), "Third");
  EXPECT_EQ(fetch.NetworkName(3).str(), "") << "an empty last line";
}

}  // namespace
