/*
 * Tests the file opener in four areas: how a path is classified into a file kind plus helper
 * command, how a helper command line becomes an argv with the path as one argument, how paths
 * become file URLs, and what OpenFile does for each kind. The fixture saves the environment it
 * changes. It points PATH at a temp bin folder of symlinks to a launch recorder, and swaps the
 * text window and web window services for lambdas that record their calls. Launches are observed
 * through record files: NextRecord names a fresh one before each launch, and Started waits for it.
 * Message boxes are answered by a script that also logs them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/FileOpener.h"
#include "controls/GraphicViewerDlg.h"
#include "platform/core/Profile.h"
#include "platform/core/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/ui/Wnd.h"
#include "shell/ExternalBrowser.h"
#include "shell/Globals.h"
#include "shell/Services.h"
#include "shell/ShellStrings.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/Pump.h"
#include "web/WebSettings.h"
#include "web/store/WebHelperTable.h"

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Converts to std::string so gtest can compare and print whole vectors.
std::vector<std::string> Strings(const std::vector<CString>& v) {
  std::vector<std::string> out;
  for (const CString& s : v) out.push_back(s.str());
  return out;
}

// The opener with the services it uses: a fresh program directory and
// registry, a desktop whose programs are the test's (PATH holds only a folder
// of fakes), no helper applications, and the text window and the program's
// own web window replaced by recorders. Message boxes are scripted.
class FileOpenerTest : public testing::Test {
 protected:
  // The four variables are saved before any is changed, so TearDown can restore or unset each. The
  // registry is reloaded after WENDARO_HOME moves, so it comes from the temp home. BROWSER is
  // unset and helper apps are cleared, so only what a test adds decides a handler. The two
  // recorders are set after InstallFileOpenerServices so they are the ones the opener calls.
  void SetUp() override {
    for (const char* name : {"PATH", "BROWSER", "WENDARO_HOME", "WENDARO_LAUNCH_RECORD"}) {
      const char* value = std::getenv(name);
      if (value) m_saved[name] = value;
    }
    setenv("WENDARO_HOME", m_home.Path().c_str(), 1);
    AfxReloadRegistry();
    InitProgramPaths();
    std::filesystem::create_directories(m_dir.File("bin"));
    setenv("PATH", m_dir.File("bin").c_str(), 1);
    unsetenv("BROWSER");
    SeedBrowserRegistrations();
    g_WebSettings.m_helpers.RemoveAll();
    m_script = std::make_unique<CMessageBoxScript>();
    InstallFileOpenerServices(ShellServices());
    ShellServices().showTextWindow = [this](const CString& title, const CString& text) {
      m_textWindows.emplace_back(title.str(), text.str());
    };
    ShellServices().openUrlInWebWindow = [this](const CString& url, BOOL bNewWindow) {
      m_webWindowCalls.push_back(url.str() + (bNewWindow ? " (new)" : ""));
      return TRUE;
    };
  }
  void TearDown() override {
    // A default-constructed service set drops the lambdas that capture this fixture, so no later
    // test calls into a freed object.
    ShellServices() = CShellServices();
    g_WebSettings.m_helpers.RemoveAll();
    m_script.reset();
    // Each saved variable is put back and each one that was absent is unset; the registry is then
    // reloaded from the restored home.
    for (const char* name : {"PATH", "BROWSER", "WENDARO_HOME", "WENDARO_LAUNCH_RECORD"}) {
      auto it = m_saved.find(name);
      if (it != m_saved.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
    AfxReloadRegistry();
  }

  // A program in the fake folder: the launch recorder under that name.
  void AddProgram(const std::string& name) {
    // Launching this name runs the recorder, whose record starts with that name; for example,
    // "paplay" shows up as argv[0].
    std::filesystem::create_symlink(testsupport::LaunchRecorderPath(), m_dir.File("bin/" + name));
  }
  // A failed write fails the test, but the path is still returned.
  std::string File(const std::string& name, const std::string& content) {
    std::string path = m_dir.File(name);
    EXPECT_TRUE(WriteFileBytes(path, content));
    return path;
  }
  // Each launch gets its own file (record1, record2, …), so an earlier launch's record cannot pass
  // for a new one. The variable is set before the launch so the started program inherits it.
  std::string NextRecord() {
    std::string path = m_dir.File("record" + std::to_string(++m_nRecords));
    setenv("WENDARO_LAUNCH_RECORD", path.c_str(), 1);
    return path;
  }
  // A launch that leaves no record yields the single entry "<nothing started>", so the argv
  // comparison shows what went wrong.
  static std::vector<std::string> Started(const std::string& record) {
    testsupport::LaunchRecord got;
    if (!testsupport::WaitForLaunchRecord(record, got)) return {"<nothing started>"};
    return got.argv;
  }
  // A fresh opener per call, so no state carries from one classification to the next.
  int Kind(const std::string& path, CString& command) {
    return CFileOpener().GetFileKind(path.c_str(), command);
  }

  TempDir m_home;
  TempDir m_dir;
  std::map<std::string, std::string> m_saved;
  std::unique_ptr<CMessageBoxScript> m_script;
  std::vector<std::pair<std::string, std::string>> m_textWindows;
  std::vector<std::string> m_webWindowCalls;
  int m_nRecords = 0;
};

// Extension matching ignores case (PHOTO.JPG, a.Html, a.AIFF). A dot in a folder name, or a
// trailing dot, leaves no extension, and such files count as text. An extension with no built-in
// kind goes to the desktop via xdg-open with a quoted placeholder.
TEST_F(FileOpenerTest, KindsByExtension) {
  AddProgram("xdg-open");
  struct Case {
    const char* path;
    int kind;
    const char* command;
  } cases[] = {
      {"/home/u/old.dir/readme", FILEKIND_TEXT, ""},
      {"C:\\old.dir\\readme", FILEKIND_TEXT, ""},
      {"/home/u/name.", FILEKIND_TEXT, ""},
      {"/home/u/noextension", FILEKIND_TEXT, ""},
      {"/home/u/PHOTO.JPG", FILEKIND_JPEG, ""},
      {"a.txt", FILEKIND_TEXT, ""},
      {"a.ASC", FILEKIND_TEXT, ""},
      {"a.bat", FILEKIND_TEXT, ""},
      {"a.htm", FILEKIND_HTML, ""},
      {"a.Html", FILEKIND_HTML, ""},
      {"a.gif", FILEKIND_GIF, ""},
      {"a.jpeg", FILEKIND_JPEG, ""},
      {"a.jpe", FILEKIND_JPEG, ""},
      {"a.xbm", FILEKIND_XBM, ""},
      {"a.bmp", FILEKIND_BMP, ""},
      {"a.dib", FILEKIND_BMP, ""},
      {"a.au", FILEKIND_AU, ""},
      {"a.snd", FILEKIND_AU, ""},
      {"a.wav", FILEKIND_WAV, ""},
      {"a.mid", FILEKIND_MIDI, ""},
      {"a.midi", FILEKIND_MIDI, ""},
      {"a.voc", FILEKIND_VOC, ""},
      {"a.aif", FILEKIND_AIFF, ""},
      {"a.AIFF", FILEKIND_AIFF, ""},
      // The desktop's association; an extension it does not know goes to the
      // Association dialog, where the user chooses nothing.
      {"/home/u/report.PDF", FILEKIND_HELPER, "xdg-open \"%1\""},
      {"/home/u/data.zqxwv", FILEKIND_NONE, ""},
  };
  testsupport::DialogScript dialogs;
  // Two Association dialogs are scripted to cancel: one for .zqxwv, and one for the final .pdf
  // once xdg-open is gone. AllShown checks that both were used.
  for (int i = 0; i < 2; ++i) dialogs.When("Association", [](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
  for (const Case& c : cases) {
    CString command;
    EXPECT_EQ(Kind(c.path, command), c.kind) << c.path;
    EXPECT_STREQ(command, c.command) << c.path;
  }
  // Classifying through the desktop association registers no helper app.
  EXPECT_EQ(GetFirstHelperAppPosition(), nullptr);
  // Without xdg-open the desktop opens nothing.
  std::filesystem::remove(m_dir.File("bin/xdg-open"));
  CString command;
  EXPECT_EQ(Kind("/home/u/report.pdf", command), FILEKIND_NONE);
  EXPECT_TRUE(dialogs.AllShown());
}

// A user helper matches its extension regardless of case (NOTES.TXT hits "txt") and beats the
// built-in text kind. The helper list is walked in the order the helpers were set. Clearing txt
// brings back plain text and leaves mp3 first.
TEST_F(FileOpenerTest, UserHelperWinsOverTheBuiltInKinds) {
  SetHelperApp("txt", "/opt/editor");
  SetHelperApp("mp3", "/opt/player");
  CString command;
  EXPECT_EQ(Kind("/home/u/NOTES.TXT", command), FILEKIND_HELPER);
  EXPECT_STREQ(command, "/opt/editor");
  EXPECT_EQ(Kind("/home/u/song.mp3", command), FILEKIND_HELPER);
  EXPECT_STREQ(command, "/opt/player");

  std::vector<std::string> walked;
  CString extensions, application;
  // GetNextHelperApp fills the out parameters and returns the next position; null ends the walk.
  for (POSITION pos = GetFirstHelperAppPosition(); pos;) {
    pos = GetNextHelperApp(pos, extensions, application);
    walked.push_back(extensions.str() + "\t" + application.str());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"txt\t/opt/editor", "mp3\t/opt/player"}));

  ClearHelperApp("txt");
  command.Empty();
  EXPECT_EQ(Kind("/home/u/notes.txt", command), FILEKIND_TEXT);
  EXPECT_STREQ(command, "");
  ASSERT_NE(GetFirstHelperAppPosition(), nullptr);
  GetNextHelperApp(GetFirstHelperAppPosition(), extensions, application);
  EXPECT_STREQ(extensions, "mp3");
}

// The path holds a quote, double quotes, blanks and a literal %1, so any re-splitting after
// substitution would show. A bare or quoted %1 becomes the whole path as one argument. Inside a
// word it is replaced in place. Only the first one is replaced: in "viewer \"%1\" %1" the second
// stays literal. With no usable %1 the path is appended, and shell characters pass as plain words.
// Commands whose program would be the path itself are refused, as are the empty command and a
// newline.
TEST_F(FileOpenerTest, HelperCommandTakesThePathAsOneArgument) {
  const char* path = "/tmp/it's a \"test\" %1 file.dat";
  struct Case {
    const char* command;
    std::vector<std::string> argv;  // empty: refused
  } cases[] = {
      {"\"/opt/My Viewer/view\" \"%1\"", {"/opt/My Viewer/view", path}},
      {"/opt/viewer", {"/opt/viewer", path}},
      {"viewer -x %1 -y", {"viewer", "-x", path, "-y"}},
      {"viewer --file=%1", {"viewer", std::string("--file=") + path}},
      {"viewer \"%1\" %1", {"viewer", path, "%1"}},
      {"viewer $(id) `id` ;|&", {"viewer", "$(id)", "`id`", ";|&", path}},
      // "%1" at the very start counts as absent.
      {"%1 viewer", {"%1", "viewer", path}},
      // The file itself is never the program.
      {" %1", {}},
      {"\"%1\" -x", {}},
      {"", {}},
      {"viewer\n%1", {}},
  };
  for (const Case& c : cases) {
    std::vector<CString> argv;
    BOOL ok = BuildHelperArguments(c.command, path, argv);
    // An empty expected argv means refusal; argv is compared only on success.
    EXPECT_EQ(ok != FALSE, !c.argv.empty()) << c.command;
    if (ok) {
      EXPECT_EQ(Strings(argv), c.argv) << c.command;
    }
  }
}

// Blanks, #, %, ?, backslash, semicolon, ampersand and both quotes become %XX in upper-case hex,
// as does each non-ASCII byte. The characters / ~ _ - . stay as they are, and the host is
// localhost in every case.
TEST_F(FileOpenerTest, FileUrlsArePercentEncoded) {
  struct Case {
    const char* path;
    const char* url;
  } cases[] = {
      {"/home/u/page.htm", "file://localhost/home/u/page.htm"},
      {"/home/u/My Pages/a b#1%?.htm", "file://localhost/home/u/My%20Pages/a%20b%231%25%3F.htm"},
      {"/tmp/gr\xc3\xbc\xc3\x9f"
       "e.html",
       "file://localhost/tmp/gr%C3%BC%C3%9Fe.html"},
      {"/tmp/a\\b;c&d\"e'.htm", "file://localhost/tmp/a%5Cb%3Bc%26d%22e%27.htm"},
      {"/tmp/~user_x-1.htm", "file://localhost/tmp/~user_x-1.htm"},
  };
  for (const Case& c : cases) EXPECT_STREQ(PathToFileUrl(c.path), c.url) << c.path;
}

// The file name carries quotes and shell syntax, and the helper command quotes both the recorder
// path and %1. With Yes the recorder gets exactly three arguments, the path intact. The prompt
// names the file and the program, and its second button is the default. With No, OpenFile returns
// false and no record is written.
TEST_F(FileOpenerTest, RecordingHelperGetsExactlyOneArgumentAfterTheUserAgrees) {
  std::string path = File("it's a \"quoted\" file; rm -rf ~.dat", "some data\n");
  std::string helper = testsupport::LaunchRecorderPath();
  SetHelperApp("dat", ("\"" + helper + "\" --open \"%1\"").c_str());
  CString command;
  ASSERT_EQ(Kind(path, command), FILEKIND_HELPER);

  // The answer is scripted before the call and keyed by the prompt's string id.
  m_script->AnswerId(IDS_OPEN_WITH_PROGRAM, IDYES);
  std::string record = NextRecord();
  ASSERT_TRUE(CFileOpener().OpenFile(path.c_str(), FILEKIND_HELPER, command));
  EXPECT_EQ(Started(record), (std::vector<std::string>{helper, "--open", path}));
  ASSERT_EQ(m_script->Shown().size(), 1u);
  const CShownMessageBox& box = m_script->Shown()[0];
  EXPECT_EQ(box.strText.str(), "Open the file \"" + path + "\" with the program \"" + helper + "\"?");
  EXPECT_EQ(box.nType & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));

  // Declined: nothing starts.
  m_script->AnswerId(IDS_OPEN_WITH_PROGRAM, IDNO);
  record = NextRecord();
  EXPECT_FALSE(CFileOpener().OpenFile(path.c_str(), FILEKIND_HELPER, command));
  EXPECT_FALSE(std::filesystem::exists(record));
}

// Three files are tried: a .sh script (even with sh set as its helper), a .pdf whose content
// starts with #!, and a .desktop entry. Each classifies as a helper, yet OpenFile refuses it with
// one IDS_WILL_NOT_RUN_PROGRAM box naming the path, and nothing starts.
TEST_F(FileOpenerTest, ProgramsAndScriptsAreNeverHandedOn) {
  AddProgram("xdg-open");
  SetHelperApp("sh", "/bin/sh");
  std::string script = File("install.sh", "echo owned\n");
  std::string disguised = File("invoice.pdf", "#!/bin/sh\necho owned\n");
  std::string entry = File("readme.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'echo owned'\n");
  for (const std::string& path : {script, disguised, entry}) {
    // Cleared per file so each check counts only that file's box.
    m_script->Clear();
    CString command;
    int kind = Kind(path, command);
    ASSERT_EQ(kind, FILEKIND_HELPER) << path;
    std::string record = NextRecord();
    EXPECT_FALSE(CFileOpener().OpenFile(path.c_str(), kind, command)) << path;
    ASSERT_EQ(m_script->Shown().size(), 1u) << path;
    EXPECT_EQ(m_script->Shown()[0].nIDPrompt, static_cast<UINT>(IDS_WILL_NOT_RUN_PROGRAM)) << path;
    EXPECT_NE(m_script->Shown()[0].strText.Find(path.c_str()), -1) << path;
    EXPECT_FALSE(std::filesystem::exists(record)) << path;
  }
}

// The text has CRLF, markup and an embedded NUL. sizeof minus 1 drops only the literal's
// terminator, so the NUL and "tail" stay, and the window must receive every byte, titled with the
// path. An empty file and a missing file both return false with no window and no box.
TEST_F(FileOpenerTest, TextGoesToTheTextWindowTitledWithThePath) {
  const char kText[] = "line one\r\nline two <b>\0tail";
  const std::string content(kText, sizeof kText - 1);
  std::string text = File("notes.txt", content);
  std::string empty = File("empty.txt", "");
  EXPECT_TRUE(CFileOpener().OpenFile(text.c_str(), FILEKIND_TEXT, ""));
  EXPECT_FALSE(CFileOpener().OpenFile(empty.c_str(), FILEKIND_TEXT, ""));
  EXPECT_FALSE(CFileOpener().OpenFile(m_dir.File("absent.txt").c_str(), FILEKIND_TEXT, ""));
  ASSERT_EQ(m_textWindows.size(), 1u);
  EXPECT_EQ(m_textWindows[0].first, text);
  EXPECT_EQ(m_textWindows[0].second, content);
  EXPECT_TRUE(m_script->Shown().empty());
}

// A program named "browser" is set as the default value of kInternetExplorerKey; 8 is the length
// of "browser" plus its terminator. The profile's IE and NS flags choose the browser, and the
// space and # in the file name check that the URL is encoded.
TEST_F(FileOpenerTest, HtmlGoesToTheChosenBrowserAsAnEncodedFileUrl) {
  std::string page = File("my page #1.htm", "<html></html>");
  std::string url = "file://localhost" + m_dir.Path() + "/my%20page%20%231.htm";
  AddProgram("browser");
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kInternetExplorerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &hKey, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("browser"), 8);
  RegCloseKey(hKey);

  // Neither browser chosen: the program's own window, not a new one.
  EXPECT_TRUE(CFileOpener().OpenFile(page.c_str(), FILEKIND_HTML, ""));
  EXPECT_EQ(m_webWindowCalls, std::vector<std::string>{url});

  // IE=1 starts the registered browser with the encoded URL, and the own window is not used.
  WritePrivateProfileString("Toolbar", "IE", "1", g_ProfileFile);
  m_webWindowCalls.clear();
  std::string record = NextRecord();
  EXPECT_TRUE(CFileOpener().OpenFile(page.c_str(), FILEKIND_HTML, ""));
  EXPECT_EQ(Started(record), (std::vector<std::string>{"browser", url}));
  EXPECT_TRUE(m_webWindowCalls.empty());

  // Netscape chosen but not registered: its error, then the own window.
  WritePrivateProfileString("Toolbar", "IE", "0", g_ProfileFile);
  WritePrivateProfileString("Toolbar", "NS", "1", g_ProfileFile);
  EXPECT_TRUE(CFileOpener().OpenFile(page.c_str(), FILEKIND_HTML, ""));
  EXPECT_EQ(m_webWindowCalls, std::vector<std::string>{url});
  ASSERT_EQ(m_script->Shown().size(), 1u);
  EXPECT_EQ(m_script->Shown()[0].nIDPrompt, static_cast<UINT>(IDS_REG_OPEN_FAILED));
}

// A WAV starts paplay with the path, blank and all, as one argument. AIFF and NONE return false,
// and one record file staying absent over both calls shows neither launched.
TEST_F(FileOpenerTest, SoundsArePlayedAndPicturesViewed) {
  AddProgram("paplay");
  std::string wav = File("chime one.wav", "RIFF");
  std::string record = NextRecord();
  EXPECT_TRUE(CFileOpener().OpenFile(wav.c_str(), FILEKIND_WAV, ""));
  EXPECT_EQ(Started(record), (std::vector<std::string>{"paplay", wav}));
  // Recognised but not played.
  record = NextRecord();
  EXPECT_FALSE(CFileOpener().OpenFile(wav.c_str(), FILEKIND_AIFF, ""));
  EXPECT_FALSE(CFileOpener().OpenFile(wav.c_str(), FILEKIND_NONE, ""));
  EXPECT_FALSE(std::filesystem::exists(record));

  std::string bmp = testsupport::FixturePath("controls/9320.bmp");
  // A missing BMP fails. The fixture bitmap opens a viewer, found by pumping until it is the
  // active window, then destroyed so it does not outlive the test.
  EXPECT_FALSE(CFileOpener().OpenFile(m_dir.File("absent.bmp").c_str(), FILEKIND_BMP, ""));
  ASSERT_TRUE(CFileOpener().OpenFile(bmp.c_str(), FILEKIND_BMP, ""));
  CGraphicViewerDlg* pViewer = nullptr;
  testsupport::PumpUntilWindow(
      [&] { return (pViewer = dynamic_cast<CGraphicViewerDlg*>(CWnd::GetActiveWindow())) != nullptr; });
  EXPECT_NE(pViewer, nullptr);
  if (pViewer) {
    EXPECT_TRUE(pViewer->IsImageReady());
    pViewer->DestroyWindow();
  }
}

}  // namespace
