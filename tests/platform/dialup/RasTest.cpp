/*
 * Exercises the RAS dial-up functions against a phone book written into a temporary WENDARO_HOME
 * directory. Each test writes the book with Book, dials an entry with Dial, and pumps events until
 * Notifier has recorded the expected states in g_events. Events then turns those states into a
 * compact string for comparison. An entry with a Command line runs that command, and its states
 * follow from what the command prints and how it ends; an entry without one connects at once. A
 * handle stays valid after a failed dial until it is hung up, and HangUpAndWait polls the status
 * until the handle is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/dialup/Ras.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// Every dial event reported through Notifier, in arrival order, as (state, error); it is shared by
// all tests, so SetUp and the per-case loop clear it.
std::vector<std::pair<int, DWORD>> g_events;

// Callback handed to RasDialA as its notifier: it checks that the message is WM_RASDIALEVENT and
// records the state and error.
void Notifier(UINT unMsg, RASCONNSTATE state, DWORD error) {
  EXPECT_EQ(unMsg, static_cast<UINT>(WM_RASDIALEVENT));
  g_events.emplace_back(state, error);
}

// Joins events with spaces, each state in hex followed by "/" and the error in decimal only when
// the error is nonzero; states 2, 5 and 0x2000 without errors give "2 5 2000", and state 2 then
// 0x2001 with error 651 give "2 2001/651".
std::string Events() {
  std::string out;
  for (auto [state, error] : g_events) {
    char buf[32];
    std::snprintf(buf, sizeof buf, error ? "%s%x/%lu" : "%s%x", out.empty() ? "" : " ", state,
                  static_cast<unsigned long>(error));
    out += buf;
  }
  return out;
}

class Ras : public testing::Test {
 protected:
  // Points WENDARO_HOME at the fresh temporary directory, so the book the RAS functions read is
  // the one Book writes there.
  void SetUp() override {
    ::setenv("WENDARO_HOME", home.Path().c_str(), 1);
    g_events.clear();
  }
  void TearDown() override { ::unsetenv("WENDARO_HOME"); }

  // Replaces rasphone.pbk in the temporary home; each call overwrites the previous book, which the
  // per-case loop relies on.
  void Book(const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileBytes(home.File("rasphone.pbk"), text));
  }

  // Dials by entry name only, with no phone book path, passing Notifier as the callback; RasDialA
  // must return 0, and the handle is returned even if it is still null.
  HRASCONN Dial(const char* entry) {
    RASDIALPARAMSA p{};
    p.dwSize = sizeof p;
    std::strcpy(p.szEntryName, entry);
    HRASCONN h = nullptr;
    EXPECT_EQ(RasDialA(nullptr, nullptr, &p, 0, reinterpret_cast<LPVOID>(&Notifier), &h), 0u);
    return h;
  }

  // Returns RasGetConnectStatusA's result code; the state is written only when asked for, and
  // after a failed call it is whatever the zeroed struct held.
  DWORD Status(HRASCONN h, RASCONNSTATE* state = nullptr) {
    RASCONNSTATUSA st{};
    st.dwSize = sizeof st;
    DWORD r = RasGetConnectStatusA(h, &st);
    if (state) *state = st.rasconnstate;
    return r;
  }

  // Hangs up and waits, as the dial-up object does, until the handle is gone.
  bool HangUpAndWait(HRASCONN h) {
    RasHangUpA(h);
    // The loop busy-polls without sleeping; if the handle is still valid after 5 real seconds it
    // gives up and returns false.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Status(h) != ERROR_INVALID_HANDLE) {
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  }

  testsupport::TempDir home;
};

TEST_F(Ras, AnEntryWithoutCommandIsUpAtOnce) {
  Book("[Provider]\r\nUserName=us,ppp,jdoe\r\nIpAddress=10.1.2.3\r\n");
  HRASCONN h = Dial("Provider");
  ASSERT_TRUE(PumpUntil([] { return g_events.size() == 3; }));
  EXPECT_EQ(Events(), "2 5 2000");
  RASCONNSTATE state;
  EXPECT_EQ(Status(h, &state), 0u);
  EXPECT_EQ(state, RASCS_Connected);

  RASCONNA conns[1];
  conns[0].dwSize = sizeof conns[0];
  DWORD cb = sizeof conns, n = 0;
  ASSERT_EQ(RasEnumConnectionsA(conns, &cb, &n), 0u);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(conns[0].hrasconn, h);
  RASPPPIPA ip{};
  ip.dwSize = sizeof ip;
  cb = sizeof ip;
  // The IpAddress value from the book comes back as the PPP IP projection of the connection.
  EXPECT_EQ(RasGetProjectionInfoA(h, RASP_PppIp, &ip, &cb), 0u);
  EXPECT_STREQ(ip.szIpAddress, "10.1.2.3");

  EXPECT_EQ(RasHangUpA(h), 0u);
  EXPECT_EQ(Status(h), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Ras, CommandStatesGoodFailingAndDropped) {
  struct Case {
    const char* command;
    const char* events;
    bool stillOpen;
  } cases[] = {
      {"/bin/sh -c \"echo authenticate; echo connected; exec sleep 30\"", "2 5 2000", true},
      {"/bin/true", "2 5 2000", true},
      {"/bin/sh -c \"echo authenticate; echo error 691; sleep 30\"", "2 5 2001/691", true},
      {"/bin/sh -c \"exit 3\"", "2 2001/651", true},
      {"/nonexistent/dialer", "2 2001/633", true},
      {"/bin/sh -c \"echo connected; sleep 0.2\"", "2 5 2000 2001/629", false},
  };
  for (const Case& c : cases) {
    g_events.clear();
    Book(std::string("[Provider]\nCommand=") + c.command + "\n");
    HRASCONN h = Dial("Provider");
    // Expects one event per space-separated token, e.g. "2 5 2000 2001/629" has three spaces, so
    // want is 4.
    size_t want = std::count(c.events, c.events + std::strlen(c.events), ' ') + 1;
    EXPECT_TRUE(PumpUntil([&] { return g_events.size() >= want; })) << c.command;
    PumpFor(50);  // no further state comes within it
    EXPECT_EQ(Events(), c.events) << c.command;
    // Even a failed dial leaves the handle open until it is hung up; only the command that exits
    // after printing "connected" drops the connection, reported as 629, and closes the handle by
    // itself.
    EXPECT_EQ(Status(h) == 0, c.stillOpen) << c.command;
    EXPECT_TRUE(HangUpAndWait(h)) << c.command;
  }
}

TEST_F(Ras, HangUpEndsAStubbornCommand) {
  Book("[Provider]\nCommand=/bin/sh -c \"trap '' TERM; echo connected; while :; do sleep 0.05; done\"\n");
  HRASCONN h = Dial("Provider");
  ASSERT_TRUE(PumpUntil([] { return g_events.size() == 3; }));
  // A clock that moves 1 ms each time it is read.
  DWORD now = 0;
  // Swaps the tick source for the whole hang-up so that time moves only as fast as it is read; the
  // previous source is put back before any check runs.
  AfxTickCountSource real = AfxSetTickCountSource([&now] { return ++now; });
  EXPECT_TRUE(HangUpAndWait(h));
  AfxSetTickCountSource(real);
  // The hang-up must have read the clock at least 1500 times, so it waited at least 1500 of these
  // milliseconds on the command that ignores TERM before the handle went away.
  EXPECT_GE(now, 1500u);
  PumpFor(50);  // no state comes after the hang-up
  EXPECT_EQ(Events(), "2 5 2000");
}

TEST_F(Ras, PhoneBookEntriesAndDialParams) {
  Book("[First]\nUserName=jdoe\nPassword=secret\n[Second Entry]\nUserName=#other\n");
  RASENTRYNAMEA one[1];
  one[0].dwSize = sizeof one[0];
  DWORD cb = sizeof one, n = 0;
  // A one-entry buffer cannot hold the two entries; the call writes the bytes needed into cb, and
  // the second call reuses that cb.
  EXPECT_EQ(RasEnumEntriesA(nullptr, nullptr, one, &cb, &n), static_cast<DWORD>(ERROR_BUFFER_TOO_SMALL));
  EXPECT_EQ(cb, 2 * sizeof(RASENTRYNAMEA));
  RASENTRYNAMEA two[2];
  two[0].dwSize = sizeof two[0];
  ASSERT_EQ(RasEnumEntriesA(nullptr, nullptr, two, &cb, &n), 0u);
  ASSERT_EQ(n, 2u);
  EXPECT_STREQ(two[0].szEntryName, "First");
  EXPECT_STREQ(two[1].szEntryName, "Second Entry");

  RASDIALPARAMSA p{};
  p.dwSize = sizeof p;
  // Pins the structure at 1052 bytes, so a caller that fills dwSize with this layout matches what
  // the functions expect.
  EXPECT_EQ(sizeof p, 1052u);
  std::strcpy(p.szEntryName, "First");
  BOOL saved = FALSE;
  ASSERT_EQ(RasGetEntryDialParamsA(nullptr, &p, &saved), 0u);
  EXPECT_TRUE(saved);
  EXPECT_STREQ(p.szUserName, "jdoe");
  EXPECT_STREQ(p.szPassword, "secret");

  std::strcpy(p.szEntryName, "Second Entry");
  std::strcpy(p.szUserName, "us,jane");
  std::strcpy(p.szPassword, "typed");
  // Stores a user name for "Second Entry"; afterwards the book must hold the name but not the
  // typed password.
  ASSERT_EQ(RasSetEntryDialParamsA(nullptr, &p, FALSE), 0u);
  std::string book = testsupport::ReadFileBytes(home.File("rasphone.pbk"));
  EXPECT_NE(book.find("us,jane"), std::string::npos);
  EXPECT_EQ(book.find("typed"), std::string::npos) << "a password must never be written";

  // An unknown entry fails with ERROR_CANNOT_FIND_PHONEBOOK_ENTRY both when its dial parameters
  // are read and when it is dialled.
  std::strcpy(p.szEntryName, "Missing");
  EXPECT_EQ(RasGetEntryDialParamsA(nullptr, &p, &saved),
            static_cast<DWORD>(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
  HRASCONN h = nullptr;
  EXPECT_EQ(RasDialA(nullptr, nullptr, &p, 0, reinterpret_cast<LPVOID>(&Notifier), &h),
            static_cast<DWORD>(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
}

TEST_F(Ras, ErrorTextsAndLoadingByName) {
  char text[256];
  EXPECT_EQ(RasGetErrorStringA(ERROR_AUTHENTICATION_FAILURE, text, sizeof text), 0u);
  EXPECT_NE(std::strstr(text, "password"), nullptr);
  // An error code without a text makes RasGetErrorStringA return nonzero.
  EXPECT_NE(RasGetErrorStringA(12345, text, sizeof text), 0u);
  DWORD err = 0;
  // "rasapi.dll" is refused, and error 126 is written through err; the next call shows that a null
  // error pointer is accepted.
  EXPECT_EQ(RasLoadLibrary("rasapi.dll", &err), nullptr);
  EXPECT_EQ(err, 126u);
  HINSTANCE lib = RasLoadLibrary("RASAPI32.DLL", nullptr);
  ASSERT_NE(lib, nullptr);
  // Only the ANSI entry points resolve: RasDialA is found, RasDialW is not.
  EXPECT_NE(RasGetProcAddress(lib, "RasDialA"), nullptr);
  EXPECT_EQ(RasGetProcAddress(lib, "RasDialW"), nullptr);
}

}  // namespace
