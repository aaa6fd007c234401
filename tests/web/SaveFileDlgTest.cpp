// The download window and the viewer dialogs: documents the browser does
// not show, saved from a scripted web site and a real FTP server on
// 127.0.0.1, with what happens to the user's files when a download fails.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ftp/FtpApiWnd.h"
#include "html/ImgElement.h"
#include "net/WebHooks.h"
#include "net/WebRequest.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MenuPrivate.h"
#include "shell/FileKind.h"
#include "shell/Services.h"
#include "tests/platform/imaging/GifWriter.h"
#include "tests/support/DialogScript.h"
#include "tests/support/FtpServer.h"
#include "tests/support/GopherServer.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/Pump.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ToolkitInput.h"
#include "tests/web/WebWindowSupport.h"
#include "web/DdeServer.h"
#include "web/SaveFileDlg.h"
#include "web/ViewerSetupDlg.h"
#include "web/WebCommands.h"
#include "web/WebConnection.h"
#include "web/WebSettings.h"

namespace webtest {
namespace {

using testsupport::DialogScript;
using testsupport::PumpUntil;
using testsupport::ReadFileBytes;
using testsupport::WebReply;
using testsupport::WriteFileBytes;

// Bytes no text sniffing mistakes for text, NULs included.
std::string BinaryBody(size_t n) {
  std::string body(n, '\0');
  for (size_t i = 0; i < n; ++i) body[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return body;
}

std::string Reply(const std::string& type, const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// The files of a directory whose names begin with prefix.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

class SaveFileDlgTest : public WebWindowTest {
 protected:
  void TearDown() override {
    for (CSaveFileDlg* pWindow : CSaveFileDlg::GetOpenWindows()) pWindow->DestroyWindow();
    WebWindowTest::TearDown();
  }

  static bool NoDownloads(int nTimeoutMs = 10000) {
    return PumpUntil([] { return CSaveFileDlg::GetOpenWindows().empty(); }, nTimeoutMs);
  }

  // A request for the address that saves to the file (none: the cache).
  static std::unique_ptr<CWebRequest> Download(const std::string& url, const std::string& file = "",
                                               int flags = WEBREQ_SAVE) {
    auto pRequest = std::make_unique<CWebRequest>();
    EXPECT_TRUE(ParseUrl(url.c_str(), &pRequest->url));
    pRequest->saveFile = file.c_str();
    pRequest->flags = flags;
    return pRequest;
  }

  static std::string CachedBytes(const std::string& url) {
    const CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Find(url.c_str());
    return pEntry ? ReadFileBytes(pEntry->file.str()) : "<no entry>";
  }

  std::string CacheDir() const { return g_WebSettings.m_diskCache.GetDirectory().str(); }
};

TEST_F(SaveFileDlgTest, AnOctetStreamGoesToViewerSetupAndIsSavedToDiskAndCached) {
  const std::string body = BinaryBody(300000);
  m_site.Reply("/files/data.bin", Reply("application/octet-stream", body));
  m_site.Start();
  const std::string target = m_home.File("data.bin");
  DialogScript dialogs;
  std::string shownType;
  dialogs.When("Viewer Setup", [&](CDialog& dlg) {
    shownType = static_cast<CViewerSetupDlg&>(dlg).m_strMimeType.str();
    CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
    DialogScript::Click(dlg, IDC_VIEWER_SAVE_TO_DISK);
  });
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/files/data.bin")));
  ASSERT_TRUE(NoDownloads());
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(shownType, "application/octet-stream");
  EXPECT_TRUE(ReadFileBytes(target) == body);
  EXPECT_TRUE(CachedBytes(m_site.Url("/files/data.bin")) == body);
  const CDiskCacheItem* pEntry = g_WebSettings.m_diskCache.Find(m_site.Url("/files/data.bin").c_str());
  ASSERT_NE(pEntry, nullptr);
  EXPECT_EQ(pEntry->mimeType.str(), "application/octet-stream");
  EXPECT_EQ(pEntry->size, body.size());
  EXPECT_TRUE(g_WebSettings.m_history.IsVisited(m_site.Url("/files/data.bin").c_str()));
  EXPECT_TRUE(Messages().empty());
  // The page shown stays; nothing was left beside the file.
  EXPECT_TRUE(w.view->current.IsEmpty());
  EXPECT_TRUE(FilesStartingWith(m_home.Path(), "data.bin.tmp").empty());
}

// A file whose server answers its download window Not Modified (the window
// asks for the whole file) ends with the box saying so after that one
// request, and nothing is saved.
TEST_F(SaveFileDlgTest, NotModifiedToTheDownloadEndsItWithNothingSaved) {
  std::atomic<int> nAsked{0};
  m_site.Fallback([&nAsked](const std::string& request) {
    if (request.rfind("GET /data.bin ", 0) != 0) return WebReply{"HTTP/1.0 404 Not Found\r\n\r\n"};
    // The web window's request sees the type; the download window's is
    // answered Not Modified.
    if (++nAsked > 1) return WebReply{"HTTP/1.0 304 Not Modified\r\n\r\n"};
    return WebReply{Reply("application/octet-stream", BinaryBody(5000))};
  });
  m_site.Start();
  const std::string target = m_home.File("data.bin");
  DialogScript dialogs;
  dialogs.When("Viewer Setup", [&](CDialog& dlg) {
    CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
    DialogScript::Click(dlg, IDC_VIEWER_SAVE_TO_DISK);
  });
  WebWindow w = Open();
  TypeAddress(w, m_site.Url("/data.bin"));
  ASSERT_TRUE(PumpUntil([&] { return m_site.Count("/data.bin") >= 2; }));
  ASSERT_TRUE(NoDownloads());
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(m_site.Count("/data.bin"), 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "The server sent nothing to save: it answered that the file has not changed."});
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_TRUE(FilesStartingWith(m_home.Path(), "data.bin.tmp").empty());
  EXPECT_EQ(g_WebSettings.m_diskCache.Find(m_site.Url("/data.bin").c_str()), nullptr);
  EXPECT_TRUE(FilesStartingWith(CacheDir(), "QV").empty());
}

TEST_F(SaveFileDlgTest, AnApplicationAssociationStartsTheHelperWithTheFileAsItsOnlyArgument) {
  const std::string body = BinaryBody(5000);
  m_site.Reply("/sheet", Reply("application/x-sheet", body));
  m_site.Start();
  const std::string record = m_home.File("launch.rec");
  setenv("WENDARO_LAUNCH_RECORD", record.c_str(), 1);
  g_WebSettings.m_helpers.SetAssociation("application/x-sheet", HELPER_INVOKE_APPLICATION, "sht",
                                         testsupport::LaunchRecorderPath().c_str());
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/sheet")));
  ASSERT_TRUE(NoDownloads());
  testsupport::LaunchRecord launched;
  ASSERT_TRUE(testsupport::WaitForLaunchRecord(record, launched));
  unsetenv("WENDARO_LAUNCH_RECORD");
  ASSERT_EQ(launched.argv.size(), 2u);
  // The cache file, named by the program with the type's extension.
  const std::string file = launched.cwd + "/" + launched.argv[1];
  EXPECT_EQ(std::filesystem::path(file).extension(), ".sht");
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::path(file).parent_path()),
            std::filesystem::canonical(CacheDir()));
  EXPECT_TRUE(ReadFileBytes(file) == body);
  EXPECT_TRUE(CachedBytes(m_site.Url("/sheet")) == body);
  g_WebSettings.m_helpers.Remove("application/x-sheet");
}

// A download that ends badly leaves the user's file as it was and nothing
// beside it: cancelled while the body arrives, cut short, or answered with
// an error page.
TEST_F(SaveFileDlgTest, AFailedOrCancelledDownloadKeepsTheUsersFile) {
  const std::string body = BinaryBody(400000);
  m_site.Reply("/slow", WebReply{Reply("application/octet-stream", body), 4096, 20});
  m_site.Reply("/cut", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + body.substr(0, 500));
  m_site.Reply("/gone", "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<h1>Not here</h1>");
  m_site.Start();
  struct Case {
    const char* path;
    bool cancel;
    const char* message;  // "" for none
  };
  const Case cases[] = {
      {"/slow", true, ""},
      // Cut short once connected: the box says so, not that the login failed.
      {"/cut", false, "The connection closed before the whole document arrived."},
      {"/gone", false, "Cannot read from server."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    m_script->Clear();
    const std::string target = m_home.File("precious.bin");
    ASSERT_TRUE(WriteFileBytes(target, "the user's own bytes"));
    ASSERT_TRUE(StartDownloadWindow(Download(m_site.Url(c.path), target)));
    ASSERT_EQ(CSaveFileDlg::GetOpenWindows().size(), 1u);
    CSaveFileDlg* pWindow = CSaveFileDlg::GetOpenWindows().front();
    EXPECT_EQ(pWindow->GetRequest().saveFile.str(), target);
    if (c.cancel) {
      // Once part of the body is on disk beside the file.
      ASSERT_TRUE(PumpUntil([&] {
        auto parts = FilesStartingWith(m_home.Path(), "precious.bin.tmp");
        return !parts.empty() && std::filesystem::file_size(m_home.File(parts.front())) > 0;
      }));
      pWindow->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    ASSERT_TRUE(NoDownloads());
    EXPECT_EQ(ReadFileBytes(target), "the user's own bytes");
    EXPECT_TRUE(FilesStartingWith(m_home.Path(), "precious.bin.tmp").empty());
    EXPECT_EQ(g_WebSettings.m_diskCache.Find(m_site.Url(c.path).c_str()), nullptr);
    // No name taken in the cache directory is left behind.
    EXPECT_TRUE(FilesStartingWith(CacheDir(), "QV").empty());
    std::vector<std::string> expected;
    if (*c.message) expected.push_back(c.message);
    EXPECT_EQ(Messages(), expected);
  }
}

// A download still under way when the user closes the web window it was
// started from carries on: its window belongs to the main window, and the
// file arrives whole.
TEST_F(SaveFileDlgTest, ADownloadOutlivesTheWebWindowItStartedFrom) {
  const std::string body = BinaryBody(200000);
  m_site.Reply("/big.bin", WebReply{Reply("application/x-big", body), 4096, 20});
  m_site.Start();
  g_WebSettings.m_helpers.SetAssociation("application/x-big", HELPER_SAVE_TO_DISK, "big", "");
  const std::string target = m_home.File("big.bin");
  CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
  WebWindow w = Open();
  ASSERT_TRUE(Go(w, m_site.Url("/big.bin")));
  ASSERT_EQ(CSaveFileDlg::GetOpenWindows().size(), 1u);
  w.frame->SendMessage(WM_CLOSE);
  EXPECT_TRUE(Windows().empty());
  EXPECT_TRUE(testsupport::PumpUntilWindow([] { return CSaveFileDlg::GetOpenWindows().empty(); }));
  EXPECT_TRUE(ReadFileBytes(target) == body);
  EXPECT_TRUE(FilesStartingWith(m_home.Path(), "big.bin.tmp").empty());
  EXPECT_TRUE(Messages().empty());
  g_WebSettings.m_helpers.Remove("application/x-big");
}

// A file that cannot be made, or a disk that fills up during the transfer,
// is the disk's fault: the box names the file, not the server.
TEST_F(SaveFileDlgTest, AFileThatCannotBeWrittenIsNamedInTheBox) {
  m_site.Reply("/data.bin", WebReply{Reply("application/octet-stream", BinaryBody(400000)), 8192, 1});
  m_site.Start();
  struct Case {
    const char* what;
    std::string target;
    rlim_t fileSizeLimit;  // RLIM_INFINITY: none
  };
  const Case cases[] = {
      {"a folder that does not exist", m_home.File("no-such-folder/data.bin"), RLIM_INFINITY},
      {"the disk fills up", m_home.File("data.bin"), 64 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_script->Clear();
    // A file size limit fails writes past it as a full disk does (EFBIG
    // instead of ENOSPC), without the signal that would end the program.
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    struct rlimit oldLimit {};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    struct rlimit limit = oldLimit;
    limit.rlim_cur = std::min(c.fileSizeLimit, oldLimit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool bStarted = StartDownloadWindow(Download(m_site.Url("/data.bin"), c.target));
    const bool bEnded = bStarted && NoDownloads();
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    sigaction(SIGXFSZ, &old, nullptr);
    ASSERT_TRUE(bEnded);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot write to the file " + c.target + "."});
    EXPECT_FALSE(std::filesystem::exists(c.target));
    EXPECT_EQ(g_WebSettings.m_diskCache.Find(m_site.Url("/data.bin").c_str()), nullptr);
  }
}

TEST_F(SaveFileDlgTest, ARedirectLoopEndsAndAHiddenWindowStaysHidden) {
  m_site.Reply("/loop", "HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n");
  m_site.Reply("/moved", "HTTP/1.0 302 Found\r\nLocation: /file.bin\r\n\r\n");
  m_site.Reply("/file.bin", Reply("application/octet-stream", "moved bytes"));
  m_site.Start();
  for (const char* path : {"/loop", "/moved"}) {
    SCOPED_TRACE(path);
    auto pRequest = Download(m_site.Url(path));
    pRequest->showProgress = 0;
    ASSERT_TRUE(StartDownloadWindow(std::move(pRequest)));
    ASSERT_EQ(CSaveFileDlg::GetOpenWindows().size(), 1u);
    CSaveFileDlg* pWindow = CSaveFileDlg::GetOpenWindows().front();
    EXPECT_FALSE(pWindow->IsWindowVisible());
    ASSERT_TRUE(NoDownloads());
  }
  EXPECT_EQ(m_site.Count("/loop"), kMaxRedirects + 1);
  // The loop's end; the moved file came without a word.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot read from server."});
  EXPECT_EQ(CachedBytes(m_site.Url("/moved")), "moved bytes");
}

// An address whose name, decoded, holds a NUL, or for a server's command
// line a line break, is refused by the download window with the word for it
// before any server is reached or a file written: given to the window as a
// DDE client gives it, or reached by a redirect.
TEST_F(SaveFileDlgTest, ANameThatCannotBeAskedForAsWrittenIsRefusedBeforeAnyConnection) {
  testsupport::ScriptedServer server;  // the FTP and gopher server
  // Nothing may connect: the wait for one ends the script, failed.
  server.SetStepTimeout(300);
  server.Accept().Close();
  server.Start();
  const std::string at = "127.0.0.1:" + std::to_string(server.Port());
  m_site.Reply("/moved", "HTTP/1.0 302 Found\r\nLocation: ftp://" + at + "/pub/50off.txt%00.zip\r\n\r\n");
  m_site.Start();
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  const std::string target = m_home.File("got.zip");
  // Were a name asked for, this one would be given.
  CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
  const std::string addresses[] = {
      "ftp://" + at + "/pub/50off.txt%00.zip",
      "ftp://" + at + "/pub/a%0D%0ADELE%20b",
      "gopher://" + at + "/0x%0D%0Ay",
      m_site.Url("/moved"),
  };
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    m_script->Clear();
    StartDownloadWindow(Download(address, target));
    EXPECT_TRUE(NoDownloads());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid web address."});
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  CFileDialog::SetTestAnswer(-1);
  ShellServices().createFtpLinkSession = nullptr;
  server.Finish();
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_EQ(m_site.Count("/moved"), 1);
}

TEST_F(SaveFileDlgTest, ADdeClientsCancelProgressStopsTheDownload) {
  m_site.Reply("/slow", WebReply{Reply("application/octet-stream", BinaryBody(400000)), 4096, 20});
  m_site.Start();
  auto pRequest = Download(m_site.Url("/slow"));
  pRequest->progressId = 0x2A;
  pRequest->progressServer = "PROGRESS_TEST";
  ASSERT_TRUE(StartDownloadWindow(std::move(pRequest)));
  CSaveFileDlg* pWindow = CSaveFileDlg::GetOpenWindows().front();
  EXPECT_EQ(g_DdeServer.GetProgressWindow(0x2A), pWindow->m_hWnd);
  ASSERT_TRUE(g_DdeServer.OnCancelProgress("2A"));
  ASSERT_TRUE(NoDownloads());
  EXPECT_EQ(g_DdeServer.GetProgressWindow(0x2A), nullptr);
  EXPECT_EQ(g_WebSettings.m_diskCache.Find(m_site.Url("/slow").c_str()), nullptr);
  EXPECT_TRUE(FilesStartingWith(CacheDir(), "QV").empty());
}

TEST_F(SaveFileDlgTest, TheWindowShowsTheAddressWithoutFormDataAndTheElapsedTime) {
  m_site.Reply("/form", WebReply{Reply("application/octet-stream", BinaryBody(200000)), 8192, 10});
  m_site.Start();
  auto pRequest = Download(m_site.Url("/form"));
  pRequest->postData = "user=joe&password=secret";
  pRequest->postContentType = "application/x-www-form-urlencoded";
  pRequest->url.extra = pRequest->postData;
  pRequest->helperPath = "/usr/bin/viewer";
  ASSERT_TRUE(StartDownloadWindow(std::move(pRequest)));
  CSaveFileDlg* pWindow = CSaveFileDlg::GetOpenWindows().front();
  EXPECT_TRUE(pWindow->IsWindowVisible());
  std::string address, helper, elapsed;
  ASSERT_TRUE(PumpUntil([&] {
    CString text;
    pWindow->GetDlgItemText(IDC_SAVE_FILE_ELAPSED, text);
    elapsed = text.str();
    pWindow->GetDlgItemText(IDC_SAVE_FILE_ADDRESS, text);
    address = text.str();
    pWindow->GetDlgItemText(IDC_SAVE_FILE_HELPER, text);
    helper = text.str();
    return !elapsed.empty();
  }));
  EXPECT_EQ(address, m_site.Url("/form"));
  EXPECT_EQ(helper, "/usr/bin/viewer");
  EXPECT_EQ(elapsed, "00:00:00");
  ASSERT_TRUE(NoDownloads());
  const std::vector<std::string> requests = m_site.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].substr(0, 20), "POST /form HTTP/1.0\r");
}

TEST_F(SaveFileDlgTest, AnFtpFileIsSavedWithTheStoredPasswordAtThePortTheAddressNames) {
  if (!testsupport::PyFtpd::Available()) GTEST_SKIP() << testsupport::PyFtpd::kMissing;
  testsupport::TempDir root, run;
  std::filesystem::create_directory(root.File("pub"));
  const std::string body = "Hello from the FTP server.\r\n";
  ASSERT_TRUE(WriteFileBytes(root.File("pub/hello.txt"), body));
  testsupport::PyFtpd ftpd(root.Path(), run.Path(), "joe", "secret");
  ASSERT_TRUE(ftpd.Up()) << ftpd.Log();
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  // The file opener: a text kind, opened at once.
  std::vector<std::pair<std::string, int>> opened;
  ShellServices().getFileKind = [](const CString&, CString&) { return static_cast<int>(FILEKIND_TEXT); };
  ShellServices().openFile = [&opened](const CString& path, int nKind, const CString&) {
    opened.emplace_back(path.str(), nKind);
    return TRUE;
  };
  g_WebSettings.SetCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey("joe", "127.0.0.1"),
                               "secret");
  const std::string url = "ftp://joe@127.0.0.1:" + std::to_string(ftpd.Port()) + "/pub/hello.txt";
  const std::string target = m_home.File("hello.txt");
  CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
  ASSERT_TRUE(StartDownloadWindow(Download(url)));
  ASSERT_TRUE(NoDownloads(20000)) << ftpd.Log();
  ShellServices().createFtpLinkSession = nullptr;
  ShellServices().getFileKind = nullptr;
  ShellServices().openFile = nullptr;
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{target, FILEKIND_TEXT}}));
  EXPECT_EQ(ReadFileBytes(target), body);
  EXPECT_EQ(CachedBytes(url), body);
  EXPECT_EQ(g_WebSettings.m_diskCache.Find(url.c_str())->mimeType.str(), "application/octet-stream");
  EXPECT_TRUE(FilesStartingWith(m_home.Path(), "hello.txt.tmp").empty());
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  g_WebSettings.RemoveCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey("joe", "127.0.0.1"));
}

TEST_F(SaveFileDlgTest, AGopherGifFromARealServerSavedWithoutAnExtensionGetsOne) {
  if (!testsupport::Pygopherd::Available()) GTEST_SKIP() << testsupport::Pygopherd::kMissing;
  std::filesystem::create_directories(m_home.File("gopher"));
  std::filesystem::create_directories(m_home.File("gopherrun"));
  const std::string gif = "GIF89a" + BinaryBody(3000);
  ASSERT_TRUE(WriteFileBytes(m_home.File("gopher/pic.gif"), gif));
  testsupport::Pygopherd server(m_home.File("gopher"), m_home.File("gopherrun"));
  ASSERT_TRUE(server.Up()) << server.Log();
  std::vector<std::pair<std::string, int>> opened;
  ShellServices().getFileKind = [](const CString&, CString&) { return static_cast<int>(FILEKIND_GIF); };
  ShellServices().openFile = [&opened](const CString& path, int nKind, const CString&) {
    opened.emplace_back(path.str(), nKind);
    return TRUE;
  };
  const std::string target = m_home.File("picture");
  CFileDialog::SetTestAnswer(IDOK, {CString(target.c_str())});
  WebWindow w = Open();
  ASSERT_TRUE(
      w.view->NavigateTo(("gopher://127.0.0.1:" + std::to_string(server.Port()) + "/g/pic.gif").c_str()));
  ASSERT_FALSE(CSaveFileDlg::GetOpenWindows().empty());
  ASSERT_TRUE(NoDownloads(20000)) << server.Log();
  ShellServices().getFileKind = nullptr;
  ShellServices().openFile = nullptr;
  EXPECT_TRUE(ReadFileBytes(target + ".gif") == gif);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{target + ".gif", FILEKIND_GIF}}));
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

std::string Described(const std::map<std::string, std::string>& files) {
  std::string out;
  for (const auto& [name, bytes] : files) out += " [" + name + ": " + bytes + "]";
  return out;
}

// The files of a folder with what they hold.
std::map<std::string, std::string> FolderFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

// A gopher item is saved under the name the Save dialog asked about: a name
// typed without an extension gets a GIF item's ".gif", else the one the
// item's selector ends with, before the dialog asks about a file of that
// name; nothing is added once the data are in.
TEST_F(SaveFileDlgTest, AGopherGifSavedWithoutAnExtensionGetsOne) {
  ShellServices().getFileKind = [](const CString&, CString&) { return static_cast<int>(FILEKIND_GIF); };
  ShellServices().openFile = [](const CString&, int, const CString&) { return TRUE; };
  struct Case {
    const char* path;  // the item's type, then its selector
    std::string data;
    const char* typed;
    const char* existing;  // a file of the user's, or ""
    int answer;            // to the question, when it comes
    const char* written;   // the file the download makes, or ""
    const char* asked;     // the file asked about, or ""
  };
  const Case cases[] = {
      {"/gpicture", "GIF89a", "picture", "", IDYES, "picture.gif", ""},
      {"/Ip.gif", "GIF87a", "picture", "", IDYES, "picture.gif", ""},
      {"/Iphoto", "\xFF\xD8\xFF", "picture", "", IDYES, "picture", ""},
      {"/gpicture", "GIF89a", "picture.img", "", IDYES, "picture.img", ""},
      {"/9d.x/file", "GIF89a", "picture", "", IDYES, "picture", ""},
      // A second save under the name typed the first time.
      {"/Ip.gif", "GIF87a", "gp", "gp.gif", IDYES, "gp.gif", "gp.gif"},
      {"/Ip.gif", "GIF87a", "gp", "gp.gif", IDNO, "", "gp.gif"},
  };
  int nCase = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " typed as \"" + c.typed + "\" over \"" + c.existing + "\"");
    const std::string folder = m_home.File("gopher" + std::to_string(++nCase));
    std::filesystem::create_directories(folder);
    std::map<std::string, std::string> expected;
    if (*c.existing) {
      WriteFileBytes(folder + "/" + c.existing, "the user's own");
      expected[c.existing] = "the user's own";
    }
    if (*c.written) expected[c.written] = c.data;
    testsupport::ScriptedServer server;
    server.Expect(std::string(c.path).substr(2)).Send(c.data).Close();
    server.Start();
    m_script->Clear();
    m_script->AnswerText("already exists", c.answer);
    CFileDialog::SetTestAnswer(IDOK, {CString((folder + "/" + c.typed).c_str())});
    WebWindow w = Open();
    w.view->NavigateTo(("gopher://127.0.0.1:" + std::to_string(server.Port()) + c.path).c_str());
    CFileDialog::SetTestAnswer(-1);
    ASSERT_TRUE(NoDownloads());
    EXPECT_EQ(FolderFiles(folder), expected) << Described(FolderFiles(folder));
    std::vector<std::string> questions;
    if (*c.asked) questions.push_back(std::string(c.asked) + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(Messages(), questions);
    w.frame->SendMessage(WM_CLOSE);
  }
  ShellServices().getFileKind = nullptr;
  ShellServices().openFile = nullptr;
}

// Every download is saved under the name the Save dialog shows, and no file
// of the user's is replaced without the question: an FTP file from its
// listing, an HTTP document of a type saved to disk, and a picture through
// the context menu's Save this Image (fetched again when no copy of it is
// kept), with the name proposed kept or another typed (without its
// extension, over an existing file). File > Save the same: a picture shown
// at an address of its own (served without an extension) gets its own
// kind's extension, never ".htm"; names up to the file system's 255 bytes
// are saved and a longer one keeps the dialog open; and the page saved is
// the one shown when the dialog opened, though the window went elsewhere
// meanwhile (as another program may send it).
TEST_F(SaveFileDlgTest, EachDownloadIsSavedUnderTheNameShownAndReplacesAFileOnlyWhenAsked) {
  namespace fs = std::filesystem;
  if (!testsupport::PyFtpd::Available()) GTEST_SKIP() << testsupport::PyFtpd::kMissing;
  fs::create_directories(m_home.File("root/pub"));
  fs::create_directories(m_home.File("run"));
  for (const char* name : {"q\"x\".txt", "what?.txt", "R&D.txt"})
    WriteFileBytes(m_home.File("root/pub/") + name, std::string("server's ") + name);
  testsupport::PyFtpd server(m_home.File("root"), m_home.File("run"), "joe", "secret");
  ASSERT_TRUE(server.Up()) << server.Log();
  ShellServices().createFtpLinkSession = [] { return std::make_unique<CFtpApiWnd>(); };
  g_WebSettings.SetCredentials(CredentialSpace::Ftp, CWebSettings::FtpCredentialsKey("joe", "127.0.0.1"),
                               "secret");
  ShellServices().getFileKind = [](const CString&, CString&) { return static_cast<int>(FILEKIND_TEXT); };
  ShellServices().openFile = [](const CString&, int, const CString&) { return TRUE; };
  const std::string ftp = "ftp://joe@127.0.0.1:" + std::to_string(server.Port());

  giftest::GifSpec spec;
  spec.width = spec.height = 2;
  spec.palette = {0xFF0000, 0x0000FF};
  spec.pixels.assign(4, 1);
  const std::string gif = giftest::WriteGif(spec);
  m_site.Reply("/mypic.gif", Reply("image/gif", gif));
  m_site.Page("/pic.html", "<img src=\"mypic.gif\" width=40 height=40>");
  m_site.Reply("/backup.bin", Reply("application/x-backup", "the server's backup"));
  m_site.Reply("/pic", Reply("image/gif", gif));
  const std::string small = "<title>Small P</title><p>the small page";
  m_site.Page("/small.html", small);
  m_site.Page("/a.html", "<title>A</title><p>page A");
  m_site.Page("/readme.txt", small, "text/plain");
  // A name longer than a file's can be, in three-byte characters.
  std::string longName, longPath = "/";
  for (int i = 0; i < 100; ++i) longName += "\xE2\x82\xAC", longPath += "%E2%82%AC";
  const std::string cutName = longName.substr(0, 249) + ".html";
  longName += ".html";
  m_site.Page(longPath + ".html", small);
  m_site.Start();
  g_WebSettings.m_helpers.SetAssociation("application/x-backup", HELPER_SAVE_TO_DISK, "bin", nullptr);

  // Downloads, and File > Save of a page or of a picture on a page of its own.
  enum class Kind { Ftp, Http, Image, Page, Picture };
  struct Case {
    Kind kind;
    const char* name;      // on the server
    std::string typed;     // "": the name proposed is kept
    const char* existing;  // a file of the user's in the folder, or ""
    int answer;            // to the question, when it comes
    std::string written;   // the file the download makes, or ""
    const char* asked;     // the file asked about, or ""
    int diskCache = 1;     // 0: no copy of the picture is kept, it is fetched again
    bool moves = false;    // the window goes to another page while the dialog is open
    std::string proposed = {};  // "": the name on the server
  };
  // A name of n bytes in all.
  auto named = [](size_t n) { return std::string(n - 5, 'n') + ".html"; };
  const Case cases[] = {
      {Kind::Ftp, "q\"x\".txt", "", "x.txt", IDYES, "q\"x\".txt", ""},
      {Kind::Ftp, "what?.txt", "", "", IDYES, "what?.txt", ""},
      {Kind::Ftp, "R&D.txt", "notes", "notes.txt", IDNO, "", "notes.txt"},
      {Kind::Http, "backup.bin", "backup", "backup.bin", IDYES, "backup.bin", "backup.bin"},
      {Kind::Http, "backup.bin", "backup", "backup.bin", IDNO, "", "backup.bin"},
      // A folder that is not there is refused in the dialog, which stays.
      {Kind::Http, "backup.bin", "nosuch/x", "", IDYES, "", ""},
      {Kind::Ftp, "R&D.txt", "nosuch/x", "", IDYES, "", ""},
      {Kind::Image, "mypic.gif", "mypic", "mypic.gif", IDNO, "", "mypic.gif"},
      {Kind::Image, "mypic.gif", "mypic", "", IDYES, "mypic.gif", "", 0},
      {Kind::Picture, "pic", "mypic", "mypic.htm", IDYES, "mypic.gif", ""},
      {Kind::Picture, "pic", "mypic", "mypic.gif", IDNO, "", "mypic.gif"},
      {Kind::Picture, "pic", "mypic", "mypic.htm", IDYES, "mypic.gif", "", 0},
      {Kind::Page, "small.html", named(244), "", IDYES, named(244), ""},
      {Kind::Page, "small.html", named(245), "", IDYES, named(245), ""},
      {Kind::Page, "small.html", named(255), "", IDYES, named(255), ""},
      {Kind::Page, "small.html", named(256), "", IDYES, "", ""},
      {Kind::Page, "small.html", "", "", IDYES, "small.html", "", 1, true},
      {Kind::Page, "readme.txt", "notes", "", IDYES, "notes.txt", ""},
      // Too long a name is proposed cut between characters, its extension
      // kept, as a name a file can have.
      {Kind::Page, longName.c_str(), "", "", IDYES, cutName, "", 1, false, cutName},
  };
  int nCase = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " typed as \"" + c.typed + "\" over \"" + c.existing + "\"" +
                 (c.moves ? ", the window moving" : ""));
    const std::string folder = m_home.File("saved" + std::to_string(++nCase));
    fs::create_directories(folder);
    std::map<std::string, std::string> expected;
    if (*c.existing) {
      WriteFileBytes(folder + "/" + c.existing, "the user's own");
      expected[c.existing] = "the user's own";
    }
    m_script->Clear();
    m_script->AnswerText("already exists", c.answer);
    g_WebSettings.m_bEnableDiskCache = c.diskCache;
    SaveDialogUse use;
    use.folder = folder;
    if (!c.typed.empty()) use.typed = folder + "/" + c.typed;
    UseNextSaveDialog(use);
    WebWindow w = Open();
    if (c.moves) {
      use.whileOpen = [&] {
        w.view->NavigateTo(m_site.Url("/a.html").c_str());
        ASSERT_TRUE(PumpUntil([&] { return w.view->title == "A" && w.view->pageComplete; }));
      };
    }
    if (c.kind == Kind::Ftp) {
      ASSERT_TRUE(Go(w, ftp + "/pub/")) << server.Log();
      const POINT at = TextPoint(*w.view, c.name);
      ASSERT_GE(at.x, 0) << Text(*w.view);
      Click(*w.view, at);
      if (!c.written.empty()) expected[c.written] = std::string("server's ") + c.name;
    } else if (c.kind == Kind::Http) {
      TypeAddress(w, m_site.Url("/backup.bin"));
      if (!c.written.empty()) expected[c.written] = "the server's backup";
    } else if (c.kind == Kind::Page || c.kind == Kind::Picture) {
      ASSERT_TRUE(Go(w, m_site.Url(std::string("/") + c.name)));
      // A picture is shown once it is whole.
      ASSERT_TRUE(PumpUntil([&] {
        return c.kind == Kind::Page || (!w.view->images.empty() && w.view->images.begin()->second->GetDib());
      }));
      w.frame->SendMessage(WM_COMMAND, ID_WEB_SAVE);
      if (!c.written.empty()) expected[c.written] = c.kind == Kind::Page ? small : gif;
    } else {
      ASSERT_TRUE(Go(w, m_site.Url("/pic.html")));
      ASSERT_TRUE(Settle(w));
      CHtmlElement* pImage = nullptr;
      for (int i = 0; i < w.view->elements.GetSize(); ++i)
        if (dynamic_cast<CImgElement*>(w.view->elements.GetAt(i))) pImage = w.view->elements.GetAt(i);
      ASSERT_NE(pImage, nullptr);
      AfxSetTrackPopupScript([](HMENU) { return static_cast<UINT>(ID_WEB_SAVE_IMAGE); });
      const LPARAM at = MAKELPARAM(pImage->GetX() + 10, pImage->GetY() + 10 - w.view->scrollY);
      w.view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
      AfxSetTrackPopupScript(nullptr);
      if (!c.written.empty()) expected[c.written] = gif;
    }
    ASSERT_TRUE(PumpUntil([&] {
      return !use.proposed.empty() && CSaveFileDlg::GetOpenWindows().empty() &&
             FolderFiles(folder) == expected;
    })) << "shown: "
        << use.proposed << "; in the folder:" << Described(FolderFiles(folder));
    EXPECT_EQ(use.proposed, c.proposed.empty() ? std::string(c.name) : c.proposed);
    const bool bTooLong = c.typed.size() > 255;
    const bool bNoFolder = c.typed.rfind("nosuch/", 0) == 0;
    EXPECT_EQ(use.stayed, (c.answer == IDNO && *c.asked) || bTooLong || bNoFolder);
    std::vector<std::string> questions;
    if (*c.asked) questions.push_back(std::string(c.asked) + " already exists.\nDo you want to replace it?");
    if (bTooLong) questions.push_back("The file name is too long: a name may have at most 255 bytes.");
    if (bNoFolder)
      questions.push_back("The file cannot be saved in " + folder + "/nosuch/: the folder does not exist.");
    EXPECT_EQ(Messages(), questions);
    w.frame->SendMessage(WM_CLOSE);
  }
  g_WebSettings.m_bEnableDiskCache = 1;
  ShellServices().createFtpLinkSession = nullptr;
  ShellServices().getFileKind = nullptr;
  ShellServices().openFile = nullptr;
}

TEST_F(SaveFileDlgTest, ConfigureViewerNeedsBothFieldsAndSetsTheAssociation) {
  DialogScript dialogs;
  std::vector<std::pair<std::string, int>> seen;  // message, control with the focus
  auto tryOk = [&](CDialog& dlg, const char* pszExtensions, const char* pszApplication) {
    DialogScript::SetText(dlg, IDC_VIEWER_EXTENSIONS, pszExtensions);
    DialogScript::SetText(dlg, IDC_VIEWER_APPLICATION, pszApplication);
    m_script->Clear();
    DialogScript::Click(dlg, IDOK);
    const HWND hFocus = ::GetFocus();
    int nFocus = 0;
    for (int id : {IDC_VIEWER_EXTENSIONS, IDC_VIEWER_APPLICATION})
      if (dlg.GetDlgItem(id) && dlg.GetDlgItem(id)->m_hWnd == hFocus) nFocus = id;
    seen.emplace_back(m_script->LastText().str(), nFocus);
  };
  dialogs.When("Viewer Setup", [](CDialog& dlg) { DialogScript::Click(dlg, IDC_VIEWER_CONFIGURE); });
  std::string proposed, type;
  dialogs.When("Configure Viewer", [&](CDialog& dlg) {
    proposed = DialogScript::Text(dlg, IDC_VIEWER_EXTENSIONS);
    type = DialogScript::Text(dlg, IDC_VIEWER_MIME_TYPE);
    tryOk(dlg, "  ", "/usr/bin/viewer");
    tryOk(dlg, "jpg, jpeg", " ");
    tryOk(dlg, "jpg, jpeg", "/usr/bin/viewer");
  });
  WebWindow w = Open();
  CViewerSetupDlg setup("/pictures/cat.jpe", w.view);
  setup.m_strMimeType = "image/x-test";
  EXPECT_EQ(setup.DoModal(), IDOK);
  EXPECT_TRUE(dialogs.AllShown());
  EXPECT_EQ(proposed, "jpe");
  EXPECT_EQ(type, "image/x-test");
  const std::vector<std::pair<std::string, int>> expected = {
      {"You need to specify an extension.", IDC_VIEWER_EXTENSIONS},
      {"You need to specify a launcher application name.", IDC_VIEWER_APPLICATION},
      {"", 0},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].first, expected[i].first) << i;
    if (i < 2) {
      EXPECT_EQ(seen[i].second, expected[i].second) << i;
    }
  }
  EXPECT_EQ(setup.m_strApplication.str(), "/usr/bin/viewer");
  EXPECT_TRUE(setup.m_strFileName.IsEmpty());
  const CWebAssociation* pAssociation = g_WebSettings.m_helpers.Lookup("image/x-test");
  ASSERT_NE(pAssociation, nullptr);
  EXPECT_EQ(pAssociation->action, HELPER_INVOKE_APPLICATION);
  EXPECT_EQ(pAssociation->helperPath.str(), "/usr/bin/viewer");
  ASSERT_EQ(pAssociation->extensions.GetSize(), 2);
  EXPECT_EQ(pAssociation->extensions[1].str(), "jpeg");
  g_WebSettings.m_helpers.Remove("image/x-test");
}

}  // namespace
}  // namespace webtest
