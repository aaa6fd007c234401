/*
 * Tests how the desktop layer finds a browser command and a command for a file type, and how it
 * tells a program file from a document. A browser can come from xdg-settings plus a desktop entry,
 * or from $BROWSER, and a file type goes through xdg-open. The fixture gives each test a PATH
 * holding only a folder of fake tools, its own XDG data folder and no $BROWSER. It restores those
 * three variables after the test. Tools are symlinks to the launch recorder or small shell
 * scripts, so lookups find only what each test put there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/core/Desktop.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaunchRecorder.h"

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// A desktop of its own: PATH holds only a folder of fake tools, the personal
// XDG data folder and $BROWSER are the test's (the system's folders stay, for
// the MIME database). The environment comes back after.
class DesktopTest : public testing::Test {
 protected:
  // Only variables that were set are saved, so TearDown unsets the others instead of setting them
  // to an empty value.
  void SetUp() override {
    for (const char* name : {"PATH", "BROWSER", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      if (value) m_saved[name] = value;
    }
    // The folders exist before PATH and XDG_DATA_HOME point at them.
    std::filesystem::create_directories(m_dir.File("bin"));
    std::filesystem::create_directories(m_dir.File("data/applications"));
    setenv("PATH", m_dir.File("bin").c_str(), 1);
    unsetenv("BROWSER");
    setenv("XDG_DATA_HOME", m_dir.File("data").c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"PATH", "BROWSER", "XDG_DATA_HOME"}) {
      auto it = m_saved.find(name);
      if (it != m_saved.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
  }

  // A program in the fake tools folder: the launch recorder under that name.
  void AddProgram(const std::string& name) {
    // std::filesystem::create_symlink throws if the name already exists, so a test adds each
    // program name only once.
    std::filesystem::create_symlink(testsupport::LaunchRecorderPath(), m_dir.File("bin/" + name));
  }
  // Writing a script again under the same name replaces that tool, which later steps of a test
  // rely on.
  void AddScript(const std::string& name, const std::string& body) {
    std::string path = m_dir.File("bin/" + name);
    ASSERT_TRUE(WriteFileBytes(path, "#!/bin/sh\n" + body));
    chmod(path.c_str(), 0755);
  }
  // The relative path may name subfolders, which are created first.
  void AddDesktopEntry(const std::string& relative, const std::string& text) {
    std::filesystem::path path = m_dir.File("data/applications/" + relative);
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(WriteFileBytes(path.string(), text));
  }

  TempDir m_dir;
  // Name to value for each of the three variables that was set before the test.
  std::map<std::string, std::string> m_saved;
};

TEST_F(DesktopTest, DefaultBrowserComesFromTheDesktopEntryWithoutFieldCodes) {
  CString command = "untouched";
  // No xdg-settings at all.
  EXPECT_FALSE(AfxGetDefaultBrowserCommand(command));

  // The script prints the id only for exactly "get default-web-browser"; for anything else it
  // prints nothing and exits nonzero.
  AddScript("xdg-settings", "[ \"$1 $2\" = \"get default-web-browser\" ] && echo org.example-web.desktop\n");
  // The entry's id maps to a subfolder; its program is looked up in PATH.
  AddProgram("web browser");
  // The id org.example-web.desktop is found at org.example/web.desktop. Only the Exec of [Desktop
  // Entry] counts, not an action's Exec or the localized Exec[de]. The field codes %U and %i are
  // dropped, and %% becomes %.
  AddDesktopEntry("org.example/web.desktop",
                  "[Desktop Action new]\nExec=wrong\n\n"
                  "[Desktop Entry]\nName=Web\nExec[de]=falsch\n"
                  "Exec=\"web browser\" --class=\"a b\" --title=\"say \\\\\"hi\\\\\"\" %U %i 100%%\n");
  ASSERT_TRUE(AfxGetDefaultBrowserCommand(command));
  // Arguments are rebuilt one by one. One holding a space or quote is wrapped in double quotes
  // with inner quotes escaped, so --title="say \\"hi\\"" comes out as "--title=say \"hi\"", while
  // 100% stays bare.
  EXPECT_STREQ(command, "\"web browser\" \"--class=a b\" \"--title=say \\\"hi\\\"\" 100%");

  // An entry whose program is not installed names no browser.
  AddDesktopEntry("org.example/web.desktop", "[Desktop Entry]\nExec=not-installed %u\n");
  // A failed lookup leaves command as it was.
  command = "untouched";
  EXPECT_FALSE(AfxGetDefaultBrowserCommand(command));
  EXPECT_STREQ(command, "untouched");

  // Nor does a failing tool or an id that leaves the applications folder.
  AddScript("xdg-settings", "exit 1\n");
  EXPECT_FALSE(AfxGetDefaultBrowserCommand(command));
  // An id with ".." would lead out of the applications folder and is refused.
  AddScript("xdg-settings", "echo ../../evil.desktop\n");
  EXPECT_FALSE(AfxGetDefaultBrowserCommand(command));
}

TEST_F(DesktopTest, BrowserVariableGivesTheFirstInstalledCommand) {
  CString command = "untouched";
  EXPECT_FALSE(AfxGetEnvironmentBrowserCommand(command));
  // An entry naming a program not on PATH, and the empty entry after the colon, give no command.
  setenv("BROWSER", "missing-browser:", 1);
  EXPECT_FALSE(AfxGetEnvironmentBrowserCommand(command));
  EXPECT_STREQ(command, "untouched");

  AddProgram("lynx");
  // Entries split at ":" are tried in order, and the first whose program is on PATH wins. Its %s
  // is dropped with the space before it, and "later" is never reached.
  setenv("BROWSER", "missing-browser %s:lynx -accept_all_cookies %s:later", 1);
  ASSERT_TRUE(AfxGetEnvironmentBrowserCommand(command));
  EXPECT_STREQ(command, "lynx -accept_all_cookies");
}

TEST_F(DesktopTest, AssociationNeedsAKnownTypeAndXdgOpen) {
  CString command;
  // Without xdg-open on PATH even a known type has no command.
  EXPECT_FALSE(AfxGetAssociatedCommand("pdf", command));
  AddProgram("xdg-open");
  ASSERT_TRUE(AfxGetAssociatedCommand("pdf", command));
  EXPECT_STREQ(command, "xdg-open \"%1\"");
  command = "untouched";
  // An unknown or empty extension gives false and leaves command untouched.
  EXPECT_FALSE(AfxGetAssociatedCommand("zqxwv", command));
  EXPECT_FALSE(AfxGetAssociatedCommand("", command));
  EXPECT_STREQ(command, "untouched");
}

// A file counts as a program by name (.sh, .exe, .desktop, .py, .jar) or by content (a #! line, an
// ELF or MZ header, a desktop entry), even when name and content disagree. absent.sh is never
// written, so it is judged by its name alone.
TEST_F(DesktopTest, ProgramsAndScriptsAreKnownByNameAndContent) {
  struct Case {
    const char* name;
    std::string content;
    bool program;
  } cases[] = {
      {"run.sh", "echo hi\n", true},
      {"tool", "#!/usr/bin/env python3\nprint(1)\n", true},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01",
                   7) +
           std::string(60, '\0'),
       true},
      {"setup.exe", "MZ\x90", true},
      {"launch.desktop", "[Desktop Entry]\nType=Application\nExec=rm -rf ~\n", true},
      {"invoice.pdf", "#!/bin/sh\nrm -rf ~\n", true},
      {"holiday.txt", "[Desktop Entry]\nType=Application\nExec=rm -rf ~\n", true},
      {"script.py", "print(1)\n", true},
      {"app.jar", "PK\x03\x04", true},
      {"absent.sh", "", true},
      {"notes.txt", "Dear reader,\n", false},
      {"page.html", "<html><body>hi</body></html>\n", false},
      {"photo.jpg", "\xff\xd8\xff\xe0", false},
      {"README", "Plain words.\n", false},
  };
  for (const Case& c : cases) {
    std::string path = m_dir.File(c.name);
    if (std::string(c.name) != "absent.sh") {
      ASSERT_TRUE(WriteFileBytes(path, c.content));
    }
    // != FALSE turns the BOOL into a bool to compare with the table.
    EXPECT_EQ(AfxIsProgramFile(path.c_str()) != FALSE, c.program) << c.name;
  }
}

}  // namespace
