// telnet.hst: the host history of the Telnet window, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/telnet/TelnetWindow.h"

using testsupport::FixturePath;
using testsupport::Printable;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace telnettest {
namespace {

class HostListTest : public TelnetWindowTest {
 protected:
  static std::vector<std::string> Listed(CHostComboBox& combo) {
    std::vector<std::string> hosts;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString host;
      combo.GetLBText(i, host);
      hosts.push_back(host.str());
    }
    return hosts;
  }
  std::string Golden(const char* name) const {
    return ReadFileBytes(FixturePath(std::string("telnet/") + name));
  }
};

TEST_F(HostListTest, EnteredHostsAreStoredMostRecentFirst) {
  TelnetWindow w = Open();
  w.Combo().EnterHost("alpha.example");
  w.Combo().EnterHost("beta.example");
  EXPECT_EQ(Printable(ReadFileBytes(HostFile())), Printable(Golden("two-hosts.hst")));

  // The top entry entered again changes nothing: the file is not written.
  ASSERT_EQ(std::remove(HostFile().c_str()), 0);
  w.Combo().EnterHost("beta.example");
  EXPECT_TRUE(ReadFileBytes(HostFile()).empty()) << "telnet.hst was written again";

  // A listed host, in other letters, moves to the top.
  w.Combo().EnterHost("ALPHA.example");
  EXPECT_EQ(Listed(w.Combo()), (std::vector<std::string>{"ALPHA.example", "beta.example"}));
  CString text;
  w.Combo().GetWindowText(text);
  EXPECT_EQ(text.str(), "ALPHA.example");
}

TEST_F(HostListTest, ATwentyFirstHostDropsTheOldest) {
  TelnetWindow w = Open();
  for (int i = 1; i <= 21; ++i) {
    char host[16];
    std::snprintf(host, sizeof host, "host%02d", i);
    w.Combo().EnterHost(host);
  }
  EXPECT_EQ(w.Combo().GetCount(), 20);
  EXPECT_EQ(Printable(ReadFileBytes(HostFile())), Printable(Golden("twenty-hosts.hst")));
}

TEST_F(HostListTest, ANewWindowReadsTheList) {
  struct Row {
    const char* file;
    std::vector<std::string> hosts;
    std::string text;  // in the host field
  };
  const Row rows[] = {
      {"two-hosts.hst", {"beta.example", "alpha.example"}, "beta.example"},
      {"long-host.hst", {std::string(300, 'h'), "short"}, std::string(300, 'h')},
      // A list cut short keeps what was read, and nothing is chosen.
      {"truncated.hst", {"only.example"}, ""},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(WriteFileBytes(HostFile(), Golden(row.file)));
    TelnetWindow w = Open();
    EXPECT_EQ(Listed(w.Combo()), row.hosts) << row.file;
    CString text;
    w.Combo().GetWindowText(text);
    EXPECT_EQ(text.str(), row.text) << row.file;
    w.frame->SendMessage(WM_CLOSE);
  }
  // The long name is written back in its long form.
  ASSERT_TRUE(WriteFileBytes(HostFile(), Golden("long-host.hst")));
  TelnetWindow w = Open();
  w.Combo().EnterHost("short");
  EXPECT_EQ(Printable(ReadFileBytes(HostFile())).substr(0, 20),
            Printable(std::string("\x02\x00", 2) + "\x05short\xff\x2c\x01").substr(0, 20));
  EXPECT_EQ(ReadFileBytes(HostFile()).size(), 2u + 6u + 3u + 300u);
}

TEST_F(HostListTest, WithoutAFileTheListIsEmpty) {
  TelnetWindow w = Open();
  EXPECT_EQ(w.Combo().GetCount(), 0);
  EXPECT_FALSE(w.Combo().Load());
}

}  // namespace
}  // namespace telnettest
