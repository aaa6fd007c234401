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
      // A list cut short keeps what was read and is replaced by it at once:
      // the window reads that back whole, its first host chosen.
      {"truncated.hst", {"only.example"}, "only.example"},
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

// Five hosts, the third one's length damaged: every whole host stays, the
// damaged file is kept aside once (never over an earlier copy) and replaced
// by what was read, and the user is told which file, once.
TEST_F(HostListTest, ADamagedHostKeepsTheOthers) {
  const std::vector<std::string> hosts = {"alpha.example", "beta.example", "gamma.example", "delta.example",
                                          "epsilon.example"};
  std::string whole("\x05\x00", 2);
  for (const std::string& host : hosts) whole += static_cast<char>(host.size()) + host;
  const size_t nThird = 2 + 14 + 13;
  ASSERT_EQ(whole[nThird], 13);
  struct Row {
    const char* what;
    char length;
    std::vector<std::string> kept;
  };
  const Row rows[] = {
      {"past the next hosts", 40, {"alpha.example", "beta.example", "delta.example", "epsilon.example"}},
      {"past the file's end",
       static_cast<char>(200),
       {"alpha.example", "beta.example", "delta.example", "epsilon.example"}},
      // The damaged host is read as far as its length goes.
      {"short of its own end",
       3,
       {"alpha.example", "beta.example", "gam", "delta.example", "epsilon.example"}},
  };
  std::string earlier = "an earlier copy";
  ASSERT_TRUE(WriteFileBytes(HostFile() + ".bad", earlier));
  int nAside = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string damaged = whole;
    damaged[nThird] = row.length;
    ASSERT_TRUE(WriteFileBytes(HostFile(), damaged));
    script->Clear();
    TelnetWindow w = Open();
    EXPECT_EQ(Listed(w.Combo()), row.kept);
    const std::string aside = HostFile() + ".bad" + std::to_string(nAside++);
    EXPECT_EQ(Printable(ReadFileBytes(aside)), Printable(damaged));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("telnet.hst"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find(aside), std::string::npos) << Messages()[0];
    // The hosts read replace the damaged file at once: a second window reads
    // them and says nothing.
    std::string rewritten(1, static_cast<char>(row.kept.size()));
    rewritten += '\0';
    for (const std::string& host : row.kept) rewritten += static_cast<char>(host.size()) + host;
    EXPECT_EQ(Printable(ReadFileBytes(HostFile())), Printable(rewritten));
    TelnetWindow again = Open();
    EXPECT_EQ(Listed(again.Combo()), row.kept);
    EXPECT_EQ(Messages().size(), 1u);
    again.frame->SendMessage(WM_CLOSE);
    w.frame->SendMessage(WM_CLOSE);
  }
  EXPECT_EQ(ReadFileBytes(HostFile() + ".bad"), earlier);
}

TEST_F(HostListTest, WithoutAFileTheListIsEmpty) {
  TelnetWindow w = Open();
  EXPECT_EQ(w.Combo().GetCount(), 0);
  EXPECT_FALSE(w.Combo().Load());
}

}  // namespace
}  // namespace telnettest
