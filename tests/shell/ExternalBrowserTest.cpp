/*
 * Tests that the browser launchers read a command from a registry key, start it with the URL as a
 * single extra argument, and report every registration or start failure in a message box. Each
 * fake browser is a symlink to the launch recorder in a temporary bin folder, which is the whole
 * PATH. NextRecord chooses the file where the next started program writes its arguments, and
 * Started reads that file back. The program's own web window is replaced by a lambda that records
 * its calls. TearDown puts back the environment, the services and the registry.
 */
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "shell/ExternalBrowser.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "tests/shell/ShellTestHome.h"
#include "tests/support/LaunchRecorder.h"

namespace {

// A fresh program directory and registry, a desktop that names no browser
// (PATH holds only a folder of fake programs, $BROWSER is unset), and the
// program's own web window replaced by a recorder.
class ExternalBrowserTest : public ShellTestHome {
 protected:
  void SetUp() override {
    ShellTestHome::SetUp();
    // The registry is reloaded after the base setup, so each test starts from that state.
    AfxReloadRegistry();
    // Only variables that were set are saved. The rest are unset again in TearDown.
    for (const char* name : {"PATH", "BROWSER", "WENDARO_LAUNCH_RECORD"}) {
      const char* value = std::getenv(name);
      if (value) m_saved[name] = value;
    }
    std::filesystem::create_directories(m_tools.File("bin"));
    setenv("PATH", m_tools.File("bin").c_str(), 1);
    unsetenv("BROWSER");
    // The registrations are seeded from this empty desktop once, so the
    // tests' own registrations stay as written.
    SeedBrowserRegistrations();
    // Each call is recorded as the URL, with " (new)" added when a new window is asked for. The
    // lambda reports success.
    ShellServices().openUrlInWebWindow = [this](const CString& url, BOOL bNewWindow) {
      m_webWindowCalls.push_back(url.str() + (bNewWindow ? " (new)" : ""));
      return TRUE;
    };
  }
  void TearDown() override {
    // A default-constructed services object drops the lambda, which captures this fixture.
    ShellServices() = CShellServices();
    for (const char* name : {"PATH", "BROWSER", "WENDARO_LAUNCH_RECORD"}) {
      auto it = m_saved.find(name);
      if (it != m_saved.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
    ShellTestHome::TearDown();
    AfxReloadRegistry();
  }

  // A browser in the fake programs folder: the launch recorder under that
  // name, recording into a file of its own.
  std::string AddBrowser(const std::string& name) {
    // The recorder starts under the symlink's name, so the argv it records begins with that name.
    std::filesystem::create_symlink(testsupport::LaunchRecorderPath(), m_tools.File("bin/" + name));
    return name;
  }
  static void Register(const char* pszKey, const std::string& command) {
    HKEY hKey = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, pszKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
        ERROR_SUCCESS);
    // The size includes the terminating null.
    RegSetValueEx(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                  static_cast<DWORD>(command.size() + 1));
    RegCloseKey(hKey);
  }
  static std::string Registered(const char* pszKey) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return "<none>";
    char buf[512] = {};
    // One byte is held back, so the zeroed buffer stays terminated even when the value fills it.
    DWORD cb = sizeof buf - 1;
    RegQueryValueEx(hKey, "", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb);
    RegCloseKey(hKey);
    return buf;
  }
  // Where the next started program records its arguments.
  std::string NextRecord() {
    // The names go record1, record2 and so on, so a launch cannot be mistaken for an earlier one.
    std::string path = m_tools.File("record" + std::to_string(++m_nRecords));
    // This is set in the environment before the launch, so the started program inherits it.
    setenv("WENDARO_LAUNCH_RECORD", path.c_str(), 1);
    return path;
  }
  static std::vector<std::string> Started(const std::string& record) {
    testsupport::LaunchRecord got;
    // A timeout returns a marker entry that no expected argv contains.
    if (!testsupport::WaitForLaunchRecord(record, got)) return {"<nothing started>"};
    return got.argv;
  }
  void SetChoice(const char* ie, const char* ns) {
    // A null value makes WritePrivateProfileString delete the entry, which the "missing" cases
    // use.
    WritePrivateProfileString("Toolbar", "IE", ie, g_ProfileFile);
    WritePrivateProfileString("Toolbar", "NS", ns, g_ProfileFile);
  }

  testsupport::TempDir m_tools;
  std::map<std::string, std::string> m_saved;
  std::vector<std::string> m_webWindowCalls;
  int m_nRecords = 0;
};

TEST_F(ExternalBrowserTest, UnregisteredBrowserShowsTheKeyAndTheRegistryError) {
  EXPECT_EQ(LaunchInternetExplorer("http://example.org/"), 0);
  EXPECT_EQ(LaunchNetscape("http://example.org/"), 0);
  ASSERT_EQ(m_script->Shown().size(), 2u);
  EXPECT_EQ(Messages()[0],
            "Error: RegOpenKeyEx(Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE) = 2");
  EXPECT_EQ(Messages()[1],
            "Error: RegOpenKeyEx(Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscape.EXE) = 2");
  // The first box is built from the registry-open string id, not from literal text.
  EXPECT_EQ(m_script->Shown()[0].nIDPrompt, static_cast<UINT>(IDS_REG_OPEN_FAILED));
}

TEST_F(ExternalBrowserTest, LongUrlReachesTheBrowserWholeAsOneArgument) {
  // The quotes keep a program name with a space as one word, and "--new-tab" comes before the URL.
  Register(kNetscapeKey, "\"" + AddBrowser("my browser") + "\" --new-tab");
  // The quote, spaces, semicolon, ampersand and tilde, plus 300 extra characters, must all arrive
  // as one last argument.
  std::string url = "http://example.org/search?q=\"a b\";rm -rf ~&x=" + std::string(300, 'y');
  std::string record = NextRecord();
  ASSERT_EQ(LaunchNetscape(url.c_str()), 1);
  EXPECT_EQ(Started(record), (std::vector<std::string>{"my browser", "--new-tab", url}));
  EXPECT_TRUE(m_script->Shown().empty());
}

TEST_F(ExternalBrowserTest, RegistrationErrorsAndStartFailuresAreReported) {
  // No default value.
  HKEY hKey = nullptr;
  // The key is created but no default value is written.
  RegCreateKeyEx(HKEY_LOCAL_MACHINE, kInternetExplorerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                 nullptr);
  RegCloseKey(hKey);
  EXPECT_EQ(LaunchInternetExplorer("http://example.org/"), 0);
  // A command longer than the registration's buffer is an error, not cut.
  Register(kInternetExplorerKey, "/usr/bin/" + std::string(260, 'b'));
  EXPECT_EQ(LaunchInternetExplorer("http://example.org/"), 0);
  // A registered program that does not start, and an empty registration.
  Register(kInternetExplorerKey, "/nonexistent/browser --private");
  // The message names only the program, not the registered argument.
  EXPECT_EQ(LaunchInternetExplorer("http://example.org/"), 0);
  Register(kInternetExplorerKey, "");
  EXPECT_EQ(LaunchInternetExplorer("http://example.org/"), 0);
  // The empty registration gives an empty program name, hence the double space in its message.
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Error: RegQueryValueEx = 2", "Error: RegQueryValueEx = 234",
                                      "Error: cannot start /nonexistent/browser (No such file or directory)",
                                      "Error: cannot start  (No such file or directory)"}));
}

TEST_F(ExternalBrowserTest, OnlyWebAndMailUrlsGoToABrowser) {
  Register(kInternetExplorerKey, AddBrowser("browser"));
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://example.org/", true},
      {"HTTPS://example.org/", true},
      {"ftp://ftp.example.org/pub", true},
      {"gopher://example.org/", true},
      {"file://localhost/tmp/a%20b.htm", true},
      {"mailto:someone@example.org", true},
      {"javascript:alert(1)", false},
      {"-new-instance", false},
      {"--kiosk=http://x/", false},
      {"/etc/passwd", false},
      {"data:text/html,hi", false},
      {"", false},
      {":http://x/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsExternalBrowserUrl(c.url) != FALSE, c.allowed) << c.url;
    // Allowed URLs only go through the check. Rejected ones are also launched, to confirm that
    // nothing starts.
    if (c.allowed) continue;
    std::string record = NextRecord();
    EXPECT_EQ(LaunchInternetExplorer(c.url), 0) << c.url;
    // A missing record file means no program was started.
    EXPECT_FALSE(std::filesystem::exists(record)) << c.url;
  }
  // Rejected URLs fail without showing any box.
  EXPECT_TRUE(m_script->Shown().empty());
}

// The IE entry wins when both are "1". If the chosen browser cannot start, the URL goes to the own
// window, and the other browser is not tried. Both "0", or both missing, goes straight to the own
// window. In every case the call reports success.
TEST_F(ExternalBrowserTest, ChoiceFollowsTheProfileAndFallsBackToTheOwnWindow) {
  struct Case {
    const char* ie;
    const char* ns;
    bool ieStarts;
    bool nsStarts;
    const char* started;  // the browser started, or null
    bool webWindow;
  } cases[] = {
      {"0", "0", true, true, nullptr, true},       {nullptr, nullptr, true, true, nullptr, true},
      {"1", "0", true, true, "ie-browser", false}, {"1", "1", true, true, "ie-browser", false},
      {"0", "1", true, true, "ns-browser", false}, {"1", "0", false, true, nullptr, true},
      {"0", "1", true, false, nullptr, true},      {"1", "1", false, true, nullptr, true},
  };
  AddBrowser("ie-browser");
  AddBrowser("ns-browser");
  for (const Case& c : cases) {
    std::string label = std::string("IE=") + (c.ie ? c.ie : "-") + " NS=" + (c.ns ? c.ns : "-") +
                        (c.ieStarts ? "" : " (IE broken)") + (c.nsStarts ? "" : " (NS broken)");
    SetChoice(c.ie, c.ns);
    // A path that does not exist makes this browser's start fail.
    Register(kInternetExplorerKey, c.ieStarts ? "ie-browser" : "/nonexistent/ie");
    Register(kNetscapeKey, c.nsStarts ? "ns-browser" : "/nonexistent/ns");
    m_webWindowCalls.clear();
    std::string record = NextRecord();
    EXPECT_TRUE(OpenUrlInChosenBrowser("http://example.org/page", TRUE)) << label;
    if (c.started) {
      EXPECT_EQ(Started(record), (std::vector<std::string>{c.started, "http://example.org/page"})) << label;
    } else {
      EXPECT_FALSE(std::filesystem::exists(record)) << label;
    }
    EXPECT_EQ(m_webWindowCalls, c.webWindow ? std::vector<std::string>{"http://example.org/page (new)"}
                                            : std::vector<std::string>{})
        << label;
  }
}

TEST_F(ExternalBrowserTest, RegistrationsAreSeededFromTheEnvironment) {
  AddBrowser("envbrowser");
  // The first entry is not on PATH, so the installed "envbrowser" is taken and registered without
  // its "%s".
  setenv("BROWSER", "missing:envbrowser %s", 1);
  // The stale registration must be replaced.
  Register(kInternetExplorerKey, "stale-browser");
  SeedBrowserRegistrations();
  // Without a desktop default, both take $BROWSER's installed entry.
  EXPECT_EQ(Registered(kInternetExplorerKey), "envbrowser");
  EXPECT_EQ(Registered(kNetscapeKey), "envbrowser");
  std::string record = NextRecord();
  ASSERT_EQ(LaunchInternetExplorer("https://example.org/"), 1);
  EXPECT_EQ(Started(record), (std::vector<std::string>{"envbrowser", "https://example.org/"}));

  // An environment that names nothing leaves the registrations alone.
  unsetenv("BROWSER");
  SeedBrowserRegistrations();
  // The earlier seeded value survives the second seeding.
  EXPECT_EQ(Registered(kNetscapeKey), "envbrowser");
}

}  // namespace
