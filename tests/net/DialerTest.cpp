/*
 * Tests the dial-up connector. It dials through RAS using phone book entries whose Command lines
 * script how the connection progresses, dials without RAS, and covers dials that cannot start,
 * hang-up timeouts, choosing the configured entry, finding an open connection, routing user names,
 * and `SplitLine`. `OwnerWnd` receives the RAS events and dial results, records them in order and,
 * once given the dialer, answers RAS events through the dialer's notify window. `DialerTest`
 * points the profile files at a temporary directory, and `Write` replaces a file and flushes the
 * profile cache, so every case reads the files it has just written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/Dialer.h"
#include "net/NetApi.h"
#include "net/SplitLine.h"
#include "platform/core/Profile.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"
#include "shell/Globals.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// Stands in for the login dialog: records what the dial object and RAS tell
// it and answers RAS events the way the dialog does.
class OwnerWnd : public CWnd {
 public:
  // A message-only window can receive posted messages without being shown.
  OwnerWnd() { CreateEx(0, nullptr, "Owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr); }

  CDialer* dialer = nullptr;
  std::vector<std::string> seen;
  std::string Seen() const {
    std::string out;
    for (const std::string& s : seen) out += (out.empty() ? "" : " ") + s;
    return out;
  }

 protected:
  // Records "ras" plus the state in hex, with "/error" appended when the error is nonzero. An
  // error posts `DIAL_FAILED` and the connected state posts `DIAL_UP`; nothing is posted until the
  // test sets `dialer`.
  afx_msg LRESULT OnRasDialEvent(WPARAM state, LPARAM error) {
    char buf[32];
    std::snprintf(buf, sizeof buf, error ? "ras%x/%ld" : "ras%x", static_cast<unsigned>(state),
                  static_cast<long>(error));
    seen.push_back(buf);
    if (!dialer || !dialer->m_pNotifyWnd) return 0;
    if (error != 0) {
      dialer->m_pNotifyWnd->PostMessage(WM_DIAL_PROGRESS, DIAL_FAILED);
    } else if (state == RASCS_Connected) {
      dialer->m_pNotifyWnd->PostMessage(WM_DIAL_PROGRESS, DIAL_UP);
    }
    return 0;
  }
  afx_msg LRESULT OnDialConnected(WPARAM, LPARAM) {
    seen.push_back("connected");
    return 0;
  }
  afx_msg LRESULT OnDialFailed(WPARAM, LPARAM) {
    seen.push_back("failed");
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerWnd, CWnd)
ON_MESSAGE(WM_RAS_DIAL_EVENT, OnRasDialEvent)
ON_MESSAGE(WM_DIAL_CONNECTED, OnDialConnected)
ON_MESSAGE(WM_DIAL_FAILED, OnDialFailed)
END_MESSAGE_MAP()

class DialerTest : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ::setenv("WENDARO_HOME", home.Path().c_str(), 1);
    g_ExeDir = CString(home.Path() + "/");
    g_ProfileFile = CString(home.File("pavlune.ini"));
    ASSERT_TRUE(g_pNetApi->LoadRas("rasapi32.dll"));
  }
  void TearDown() override {
    // Clears the global RAS connection and notify window so the next test starts with no
    // connection.
    g_hRasConn = nullptr;
    g_hwndRasNotify = nullptr;
    ::unsetenv("WENDARO_HOME");
    NetTest::TearDown();
  }
  void Write(const char* name, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileBytes(home.File(name), text));
    // Flushes the profile cache so the rewritten file is read again instead of any cached
    // contents.
    AfxFlushProfileCache();
  }

  testsupport::TempDir home;
};

TEST_F(DialerTest, StatesOfAGoodAFailingAndADroppedConnection) {
  struct Case {
    const char* entry;
    const char* seen;
    bool openAfter;
  } cases[] = {
      {"[Provider]\n", "ras2 ras5 ras2000 connected", true},
      {"[Provider]\nCommand=/bin/sh -c \"echo authenticate; echo error 691; sleep 30\"\n",
       "ras2 ras5 ras2001/691 failed", true},
      {"[Provider]\nCommand=/bin/sh -c \"echo connected; sleep 0.3\"\n",
       "ras2 ras5 ras2000 connected ras2001/629 failed", false},
  };
  for (const Case& c : cases) {
    Write("pavlune.ini", "[Phonebook]\nPhonebook=Provider\n[SLIP Driver]\nTelno=5551234\n");
    Write("rasphone.pbk", c.entry);
    g_pNetApi->m_bRasInUse = 1;
    g_bWinsockStarted = FALSE;
    OwnerWnd owner;
    auto* dialer = new CDialer(&owner);
    owner.dialer = dialer;
    dialer->Dial("jdoe", "secret");
    // The number of events to wait for is the number of space-separated words in the expected
    // text.
    size_t want = std::count(c.seen, c.seen + std::strlen(c.seen), ' ') + 1;
    EXPECT_TRUE(PumpUntil([&] { return owner.seen.size() >= want; })) << c.entry;
    PumpFor(50);  // nothing more comes
    EXPECT_EQ(owner.Seen(), c.seen) << c.entry;
    EXPECT_EQ(CDialer::IsRasConnectionOpen(), c.openAfter) << c.entry;
    EXPECT_EQ(g_pNetApi->m_strRasEntry, "Provider");
    delete dialer;
    EXPECT_FALSE(CDialer::IsRasConnectionOpen());
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DialerTest, WithoutRasTheLineIsUpAtOnce) {
  OwnerWnd owner;
  CDialer dialer(&owner);
  // With RAS not enabled, `Dial` reports connected at once and starts Winsock.
  dialer.Dial("jdoe", "secret");
  ASSERT_TRUE(PumpUntil([&] { return !owner.seen.empty(); }));
  EXPECT_EQ(owner.Seen(), "connected");
  EXPECT_TRUE(g_bWinsockStarted);
}

TEST_F(DialerTest, ADialThatCannotStartIsReportedAndFails) {
  struct Case {
    const char* profile;
    const char* message;
  } cases[] = {
      {"[Phonebook]\nPhonebook=\n",
       "No Dial-Up Networking profile is selected.  Please select one from \"Settings\"."},
      {"[Phonebook]\nPhonebook=Elsewhere\n", "Cannot find the phone book entry."},
  };
  for (const Case& c : cases) {
    script->Clear();
    Write("pavlune.ini", c.profile);
    Write("rasphone.pbk", "[Provider]\n");
    g_pNetApi->m_bRasInUse = 1;
    OwnerWnd owner;
    CDialer dialer(&owner);
    dialer.Dial("jdoe", "secret");
    ASSERT_TRUE(PumpUntil([&] { return !owner.seen.empty(); }));
    EXPECT_EQ(owner.Seen(), "failed");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], c.message);
    EXPECT_EQ(script->Shown()[0].nType & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  }
}

// Returns success without touching the status, so RAS never reports the connection as gone.
DWORD NeverGone(HRASCONN, LPRASCONNSTATUSA) { return 0; }

TEST_F(DialerTest, HangingUpGivesUpAfterATimeOut) {
  Write("pavlune.ini", "[Phonebook]\nPhonebook=Provider\n");
  Write("rasphone.pbk", "[Provider]\n");
  g_pNetApi->m_bRasInUse = 1;
  OwnerWnd owner;
  auto* dialer = new CDialer(&owner);
  owner.dialer = dialer;
  dialer->Dial("jdoe", "secret");
  // Four recorded events mean the connection is up, so the hang-up inside `delete` has a live
  // connection to wait on.
  ASSERT_TRUE(PumpUntil([&] { return owner.seen.size() == 4; })) << owner.Seen();
  // A RAS that never reports the connection gone.
  g_pNetApi->RasGetConnectStatusA = &NeverGone;
  // A clock that moves 10 ms each time it is read.
  DWORD now = 0;
  // Under this clock, the deletion's hang-up must wait at least 1000 ms and give up before 10000
  // ms, and then clear `g_hRasConn`. The real source is restored before the assertions.
  AfxTickCountSource real = AfxSetTickCountSource([&now] { return now += 10; });
  delete dialer;
  AfxSetTickCountSource(real);
  EXPECT_LT(now, 10000u);
  EXPECT_GE(now, 1000u);
  EXPECT_EQ(g_hRasConn, nullptr);
}

TEST_F(DialerTest, ChoosingTheConfiguredEntry) {
  struct Case {
    const char* phonebook;
    const char* book;
    bool chosen;
    const char* message;
  } cases[] = {
      {"Provider", "[Other]\n[Provider]\n", true, ""},
      {"", "[Provider]\n", false,
       "No Dial-Up Networking profile is selected.  Please select one from \"Settings\"."},
      {"provider", "[Provider]\n", false,
       "No Dial-Up Networking profile is selected.  Please select one from \"Settings\"."},
      {"Provider", "", false, "No Dial-Up Networking profile available. Please create one and try again."},
  };
  for (const Case& c : cases) {
    script->Clear();
    Write("pavlune.ini", std::string("[Phonebook]\nPhonebook=") + c.phonebook + "\n");
    Write("rasphone.pbk", c.book);
    EXPECT_EQ(CDialer::ChooseRasEntry(), c.chosen) << c.phonebook;
    std::vector<std::string> shown = Messages();
    EXPECT_EQ(shown.empty() ? "" : shown[0], c.message) << c.phonebook;
  }
}

TEST_F(DialerTest, AnOpenConnectionIsFound) {
  // No connection is found before dialing, one is found while the dialed line is up, and none is
  // found after deleting the dialer.
  EXPECT_FALSE(CDialer::FindRasConnection());
  Write("pavlune.ini", "[Phonebook]\nPhonebook=Provider\n");
  Write("rasphone.pbk", "[Provider]\n");
  g_pNetApi->m_bRasInUse = 1;
  OwnerWnd owner;
  auto* dialer = new CDialer(&owner);
  owner.dialer = dialer;
  dialer->Dial("jdoe", "secret");
  ASSERT_TRUE(PumpUntil([&] { return owner.seen.size() == 4; }));
  EXPECT_TRUE(CDialer::FindRasConnection());
  delete dialer;
  EXPECT_FALSE(CDialer::FindRasConnection());
}

TEST_F(DialerTest, RoutingUserNames) {
  struct Case {
    const char* country;  // null: no provider file
    const char* user;
    const char* routed;
  } cases[] = {
      {nullptr, "jdoe", "us,ppp,jdoe"},
      {nullptr, "ppp,jdoe", "us,ppp,jdoe"},
      {nullptr, "uk,ppp,jdoe", "uk,ppp,jdoe"},
      {nullptr, "#jdoe", "#jdoe"},
      {nullptr, "a,b,c,d", ""},
      {nullptr, "", ""},
      {"uk", "jdoe", "uk,ppp,jdoe"},
      {"deu", "ppp,jdoe", "de,ppp,jdoe"},
      {nullptr, "jdoe,", "us,ppp,jdoe,"},
  };
  for (const Case& c : cases) {
    // Writing an empty file for the no-country cases makes sure no country from an earlier case is
    // still read.
    Write("vizevoro.ved", c.country ? std::string("[Location]\nCountry=") + c.country + "\n" : "");
    EXPECT_EQ(CDialer::RoutingUserName(c.user), c.routed)
        << c.user << " in " << (c.country ? c.country : "-");
  }
  struct Strip {
    const char* stored;
    const char* plain;
  } strips[] = {{"us,ppp,jdoe", "jdoe"}, {"#jdoe", "jdoe"}, {"$jdoe", "jdoe"}, {"jdoe", "jdoe"}, {"a,", ""}};
  for (const Strip& s : strips) EXPECT_EQ(CDialer::StripRoutingPrefix(s.stored), s.plain) << s.stored;
}

TEST(SplitLine, FieldsUpToTheLineEnd) {
  struct Case {
    const char* text;
    char sep;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,c", ',', {"a", "b", "c"}},
      {"a,,c", ',', {"a", "", "c"}},
      {"a,b,", ',', {"a", "b"}},
      {",", ',', {""}},
      {"", ',', {}},
      {"smtp.example 25\r\nrest", ' ', {"smtp.example", "25"}},
      {"\nx", ',', {}},
      {"one", ',', {"one"}},
  };
  for (const Case& c : cases) {
    CStringArray fields;
    fields.Add("kept");
    SplitLine(c.text, fields, c.sep);
    std::vector<std::string> got;
    for (int i = 1; i < fields.GetSize(); ++i) got.push_back(fields[i].str());
    EXPECT_EQ(fields[0], "kept");
    EXPECT_EQ(got, c.fields) << "\"" << testsupport::Printable(c.text) << "\"";
  }
}

}  // namespace
