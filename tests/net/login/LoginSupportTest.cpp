/*
 * Tests the login helpers that keep a password file, pass account settings to the configuration
 * library, recognise toll-free numbers and read the startup application from the registry. Each
 * test runs in a fresh temporary home. SetUp points the home variable and the shell's directory
 * and profile globals at that home and reloads the registry. TearDown resets the time source, the
 * bundle recorder, the profile cache and the registry, so one test's state does not reach the
 * next. The password tests read the saved file's raw bytes through PasswordFile, which lets them
 * check the file's layout as well as what LoadPassword returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/LoginSupport.h"
#include "platform/bundle/BundleTest.h"
#include "platform/core/Home.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"
#include "shell/ProviderConfig.h"
#include "shell/RegistryKey.h"
#include "tests/support/Fixtures.h"

namespace {

class LoginSupportTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("WENDARO_HOME", home.Path().c_str(), 1);
    // The home variable is set first, so the registry reload that follows works from this test's
    // temporary home.
    AfxReloadRegistry();
    g_ExeDir = CString(home.Path() + "/");
    g_DataDir = g_ExeDir;
    g_ProfileFile = CString(home.File("pavlune.ini"));
    g_ClientVersion = "4.0";
  }
  void TearDown() override {
    // Clearing the time source and the recorder restores the defaults, so a fake clock or a
    // capture from one test does not reach the next.
    AfxSetTimeSource({});
    BundleSetRecorder({});
    AfxFlushProfileCache();
    // The profile cache is flushed before the reload so that no data read from this test's home,
    // which is removed with home, stays in memory.
    AfxReloadRegistry();
    ::unsetenv("WENDARO_HOME");
  }
  // Reads the file again on each call, so the bytes from a later SavePassword are seen.
  std::string PasswordFile() const { return testsupport::ReadFileBytes(home.File("qvpswd")); }

  // One test's profile, password file and provider files live here.
  testsupport::TempDir home;
};

TEST_F(LoginSupportTest, SavedPasswordHasItsFormatAndOnlyItsOwnerMayReadIt) {
  // 886683920 % 20 is 0 and 886683939 % 20 is 19, which gives the lowest and highest start
  // letters, 'A' and 'T'.
  for (time_t now : {time_t(886683920), time_t(886683939)}) {  // start positions 0 and 19
    SCOPED_TRACE(now);
    // SavePassword takes its start letter from this fake clock.
    AfxSetTimeSource([now] { return now; });
    ASSERT_TRUE(SavePassword("s3cr3t"));
    std::string bytes = PasswordFile();
    // The file is 22 bytes: a count byte, a zero byte, a start letter and 19 character slots. Here
    // bytes 0 to 8 hold the header and the six encoded characters, and the other 13 bytes are
    // zero.
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(bytes[0], 7) << "length + 1";
    EXPECT_EQ(bytes[1], 0);
    // The start byte is 'A' plus the clock modulo 20, so it lies between 'A' and 'T'.
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 'A' + now % 20);
    EXPECT_EQ(bytes.find("s3cr3t"), std::string::npos) << "not in the clear";
    EXPECT_EQ(bytes.substr(9), std::string(13, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat(home.File("qvpswd").c_str(), &st), 0);
    // Only the owner's read and write bits may be set on the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CString loaded;
    LoadPassword(loaded);
    EXPECT_EQ(loaded, "s3cr3t");
  }
  // The file changes with the clock.
  AfxSetTimeSource([] { return time_t(886683921); });
  ASSERT_TRUE(SavePassword("s3cr3t"));
  std::string a = PasswordFile();
  AfxSetTimeSource([] { return time_t(886683922); });
  ASSERT_TRUE(SavePassword("s3cr3t"));
  // The start letter moves from 'B' (…921 % 20 = 1) to 'C' (…922 % 20 = 2), so the same password
  // gives different bytes.
  EXPECT_NE(PasswordFile(), a);
}

// A link where the password file goes is replaced, and the file it named
// keeps its mode and bytes.
TEST_F(LoginSupportTest, SavingThePasswordNeverChangesALinkedFile) {
  std::string outside = home.File("outside.txt");
  ASSERT_TRUE(testsupport::WriteFileBytes(outside, "not a password file"));
  ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
  // The password file's name is made a link to the outside file before the save.
  ASSERT_EQ(::symlink(outside.c_str(), home.File("qvpswd").c_str()), 0);
  ASSERT_TRUE(SavePassword("s3cr3t"));
  struct stat st {};
  ASSERT_EQ(::stat(outside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(testsupport::ReadFileBytes(outside), "not a password file");
  // lstat looks at the name itself and not at the link's target, so this shows that the link was
  // replaced by a regular file.
  ASSERT_EQ(::lstat(home.File("qvpswd").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CString loaded;
  LoadPassword(loaded);
  EXPECT_EQ(loaded, "s3cr3t");
}

TEST_F(LoginSupportTest, SavedPasswordKeepsNineteenCharacters) {
  ASSERT_TRUE(SavePassword("abcdefghijklmnopqrstuvwxyz"));
  // The file stays at 22 bytes: a longer password is cut to the 19 slots instead of growing the
  // file.
  EXPECT_EQ(PasswordFile().size(), 22u);
  CString loaded;
  LoadPassword(loaded);
  EXPECT_EQ(loaded, "abcdefghijklmnopqrs");
  DeletePasswordFile();
  EXPECT_FALSE(AfxFileExists(home.File("qvpswd").c_str()));
  // The stale value shows that a missing file clears the output instead of leaving it unchanged.
  loaded = "stale";
  LoadPassword(loaded);
  EXPECT_EQ(loaded, "");
}

TEST_F(LoginSupportTest, InvalidPasswordFilesGiveAnEmptyPassword) {
  std::string good;
  ASSERT_TRUE(SavePassword("pw"));
  good = PasswordFile();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each copy of a valid file breaks one field. A count of 21 is one past 19 characters plus one,
  // and a count of 0 is below any valid count. The start letter is pushed one past either end of
  // 'A'..'T'.
  std::string badCount = good, zeroCount = good, badStart = good, lowStart = good;
  badCount[0] = 21;
  zeroCount[0] = 0;
  badStart[2] = 'A' + 20;
  lowStart[2] = 'A' - 1;
  // The short case keeps only the three header bytes, and the empty case has no bytes at all.
  const Case cases[] = {{"count 21", badCount}, {"count 0", zeroCount},       {"start 20", badStart},
                        {"start -1", lowStart}, {"short", good.substr(0, 3)}, {"empty", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testsupport::WriteFileBytes(home.File("qvpswd"), c.bytes));
    CString loaded = "stale";
    LoadPassword(loaded);
    EXPECT_EQ(loaded, "");
  }
}

TEST_F(LoginSupportTest, SettingsGoToTheConfigurationLibraryWithConfiguredDefaults) {
  // Location/Country picks the uk section, which holds the default for each setting.
  testsupport::WriteFileBytes(
      home.File("vizevoro.ved"),
      "[Location]\r\nCountry=uk\r\n[uk]\r\nDomain=tarvix.co.uk\r\nSMTP_Server=smtp.uk\r\n"
      "POPD_Server=pop.uk\r\nNNTP_Server=news.uk\r\nHomePage=http://uk/\r\nSearchPage=http://uk/s\r\n");
  CProviderConfig config(home.File("vizevoro.ved").c_str());
  config.Load();
  std::vector<std::vector<std::string>> calls;
  std::string dir;
  BundleSetRecorder([&](const std::string& d, const std::vector<std::string>& s) {
    dir = d;
    calls.push_back(s);
  });
  // An empty global takes the provider's default and a set one is kept. So the SMTP and NNTP hosts
  // stay as learned, while the domain, the POP host and the home page come from the uk section.
  g_MailDomain = "";
  g_SmtpHost = "smtp.learned";
  g_PopHost = "";
  g_NntpHost = "news.learned";
  g_HomePage = "";
  PassSettingsToConfigDll("jdoe", config);
  ASSERT_EQ(calls.size(), 1u);
  // The library is given the executable directory, including its trailing slash.
  EXPECT_EQ(dir, home.Path() + "/");
  EXPECT_EQ(calls[0], (std::vector<std::string>{"jdoe", "tarvix.co.uk", "smtp.learned", "pop.uk",
                                                "news.learned", "http://uk/", "http://uk/s"}));
  // The learned SMTP host also reaches bundle.ini as a CR LF terminated line.
  EXPECT_NE(testsupport::ReadFileBytes(home.File("bundle.ini")).find("SmtpServer=smtp.learned\r\n"),
            std::string::npos);
}

TEST_F(LoginSupportTest, TollFreeNumbersAreFoundByTheirDigits) {
  std::string ved = home.File("vizevoro.ved");
  struct Case {
    const char* dial800;  // null: no key
    const char* telno;
    bool tollFree;
  };
  // The cases show that a leading 1 or a dialing prefix such as "9," still matches. With no
  // dial800 key, a built-in number is used. A key that holds no digits matches nothing here.
  const Case cases[] = {
      {"800-555-0100", "1 (800) 555-0100", true}, {"800-555-0100", "9,1-800-555-0100", true},
      {"800-555-0100", "555-0100", false},        {nullptr, "1-800-555-0199", true},  // the built-in number
      {nullptr, "1-800-555-0100", false},         {"--", "555-0100", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.telno);
    std::string text = "[Location]\r\nCountry=us\r\n[us]\r\n";
    if (c.dial800) text += std::string("dial800=") + c.dial800 + "\r\n";
    testsupport::WriteFileBytes(ved, text);
    // The provider file is rewritten in each case, so cached profile reads are dropped first.
    AfxFlushProfileCache();
    EXPECT_EQ(IsTollFreeNumber(c.telno, ved.c_str()), c.tollFree);
  }
  // Spaces, punctuation and letters are dropped, and only the digits remain in order.
  EXPECT_EQ(DigitsOnly("1 (800) 555-0100 x"), "18005550100");
}

TEST_F(LoginSupportTest, StartupApplicationComesFromTheLaunchBarsKey) {
  CRegistryKey reg(HKEY_LOCAL_MACHINE);
  CString key = LaunchBarKey("4.0");
  EXPECT_EQ(key, "SOFTWARE\\Tarvix\\Wendaro\\4.0\\Toolbar");
  CString menu = "x", path = "y";
  // With no key present, both outputs are cleared, which replaces "x" and "y".
  ReadStartupApp(menu, path);
  EXPECT_EQ(menu, "");
  EXPECT_EQ(path, "");
  ASSERT_TRUE(reg.CreateKey(key + "\\Browser"));
  // StartupApp names a subkey under the launch bar key, and that subkey holds the menu text and
  // the path.
  reg.SetValue(key, "StartupApp", "Browser");
  reg.SetValue(key + "\\Browser", "MenuItem", "&Web Browser");
  reg.SetValue(key + "\\Browser", "ApplicationPath", "/usr/bin/iexplore.exe");
  ReadStartupApp(menu, path);
  EXPECT_EQ(menu, "&Web Browser");
  EXPECT_EQ(path, "/usr/bin/iexplore.exe");
  reg.DeleteValue(key + "\\Browser", "MenuItem");
  // Without MenuItem, neither value is returned, not even the path that is still stored.
  ReadStartupApp(menu, path);
  EXPECT_EQ(menu, "");
  EXPECT_EQ(path, "");
}

}  // namespace
