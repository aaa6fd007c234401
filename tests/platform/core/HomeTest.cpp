#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Home.h"
#include "tests/support/Fixtures.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Sets or unsets an environment variable for one test and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(Home, ResolvesFromEnvironment) {
  struct Case {
    const char* wendaroHome;
    const char* xdgDataHome;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/w/home", "/data", "/u", "/w/home/"},
      {"/w/home/", nullptr, "/u", "/w/home/"},
      {nullptr, "/data", "/u", "/data/wendaro/"},
      {"", "/data", "/u", "/data/wendaro/"},
      {nullptr, nullptr, "/u", "/u/.local/share/wendaro/"},
      {nullptr, "relative", "/u", "/u/.local/share/wendaro/"},
  };
  for (const Case& c : cases) {
    ScopedEnv a("WENDARO_HOME", c.wendaroHome), b("XDG_DATA_HOME", c.xdgDataHome), h("HOME", c.home);
    EXPECT_EQ(AfxGetHomeDir(), CString(c.expected))
        << (c.wendaroHome ? c.wendaroHome : "-") << " " << (c.xdgDataHome ? c.xdgDataHome : "-");
  }
}

TEST(Home, CreatedPrivateOnDemand) {
  TempDir tmp;
  std::string home = tmp.File("a/b/wendaro");
  ScopedEnv env("WENDARO_HOME", home.c_str());
  EXPECT_FALSE(AfxDirectoryExists(home.c_str()));
  ASSERT_TRUE(AfxEnsureHomeDir());
  EXPECT_EQ(ModeOf(home), 0700u);
  EXPECT_EQ(AfxHomePath("pavlune.ini"), CString((home + "/pavlune.ini").c_str()));
  EXPECT_EQ(AfxHomePath("mail\\inbox.txt"), CString((home + "/mail/inbox.txt").c_str()));
  EXPECT_EQ(AfxHomePath("/etc/x"), CString("/etc/x"));
}

TEST(Home, RuntimeDirIsPrivate) {
  TempDir tmp;
  ScopedEnv env("XDG_RUNTIME_DIR", tmp.Path().c_str());
  CString dir = AfxGetRuntimeDir();
  EXPECT_EQ(dir, CString((tmp.Path() + "/wendaro-" + std::to_string(getuid()) + "/").c_str()));
  EXPECT_EQ(ModeOf(dir.str()), 0700u);
  ASSERT_EQ(::chmod(dir, 0755), 0);
  EXPECT_TRUE(AfxGetRuntimeDir().IsEmpty()) << "a directory open to others is refused";
}

TEST(Home, PathHelpers) {
  EXPECT_EQ(AfxPathJoin("/a/", "/b"), CString("/a/b"));
  EXPECT_EQ(AfxPathJoin("/a", "b"), CString("/a/b"));
  EXPECT_EQ(AfxPathJoin("", "b"), CString("b"));
  EXPECT_EQ(AfxPathAddSeparator("/a//"), CString("/a/"));
  EXPECT_EQ(AfxPathAddSeparator("/"), CString("/"));
  EXPECT_EQ(AfxPathFromStored("C:\\x\\y.txt"), CString("C:/x/y.txt"));
  EXPECT_EQ(AfxPathToStored("mail/x"), CString("mail\\x"));
  EXPECT_EQ(AfxPathBaseName("/a/b.txt"), CString("b.txt"));
  EXPECT_EQ(AfxPathBaseName("b.txt"), CString("b.txt"));
  EXPECT_EQ(AfxPathDirectory("/a/b.txt"), CString("/a/"));
  EXPECT_EQ(AfxPathDirectory("b.txt"), CString("b.txt"));
  EXPECT_TRUE(AfxGetModuleFileName().Find("test_platform_core") >= 0);
  EXPECT_GT(AfxGetDiskFreeSpace("/"), 0u);
  EXPECT_EQ(AfxGetDiskFreeSpace("/no/such/dir"), 0u);
}

TEST(Home, DefaultsCopiedWithoutOverwriting) {
  TempDir share, home;
  ScopedEnv env("WENDARO_HOME", home.Path().c_str());
  ASSERT_TRUE(AfxCreateDirectory(share.File("sub").c_str()));
  WriteFileBytes(share.File("pavlune.ini"), "shipped");
  WriteFileBytes(share.File("sub/x.lst"), "list");
  WriteFileBytes(home.File("pavlune.ini"), "user's own");
  AfxSetShareDir(share.Path().c_str());
  EXPECT_EQ(AfxGetShareDir(), CString((share.Path() + "/").c_str()));
  EXPECT_TRUE(AfxInstallDefaults());
  AfxSetShareDir(nullptr);
  EXPECT_EQ(ReadFileBytes(home.File("pavlune.ini")), "user's own");
  EXPECT_EQ(ReadFileBytes(home.File("sub/x.lst")), "list");
}

TEST(Home, HelpPagesAreFoundWhereInstalled) {
  // A build reads the source tree's pages.
  CString found = AfxGetHelpDir();
  ASSERT_FALSE(found.IsEmpty());
  EXPECT_TRUE(AfxFileExists(found + "index.html"));
  TempDir help;
  AfxSetHelpDir(help.Path().c_str());
  EXPECT_EQ(AfxGetHelpDir(), CString((help.Path() + "/").c_str()));
  AfxSetHelpDir(nullptr);
  EXPECT_EQ(AfxGetHelpDir(), found);
}

TEST(Home, AtomicWriteReplacesAndKeepsMode) {
  TempDir tmp;
  std::string path = tmp.File("store.bin");
  ASSERT_TRUE(AfxWriteFileAtomic(path.c_str(), "one"));
  EXPECT_EQ(ReadFileBytes(path), "one");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(AfxWriteFileAtomic(path.c_str(), std::string_view("two\0three", 9)));
  EXPECT_EQ(ReadFileBytes(path), std::string("two\0three", 9));
  EXPECT_EQ(ModeOf(path), 0640u);
  ASSERT_TRUE(AfxRestrictToOwner(path.c_str()));
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(Home, FailedAtomicWriteKeepsOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir tmp;
  std::string dir = tmp.File("ro");
  ASSERT_TRUE(AfxCreateDirectory(dir.c_str()));
  std::string path = dir + "/store.bin";
  ASSERT_TRUE(WriteFileBytes(path, "old"));
  ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
  EXPECT_FALSE(AfxWriteFileAtomic(path.c_str(), "new"));
  ::chmod(dir.c_str(), 0700);
  EXPECT_EQ(ReadFileBytes(path), "old");
}

TEST(Home, AtomicWriteFailingMidwayKeepsOldFile) {
  TempDir tmp;
  std::string path = tmp.File("store.bin");
  ASSERT_TRUE(WriteFileBytes(path, "old"));
  // A file size limit makes the write fail part way, as a full disk would.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = {1024, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  BOOL ok = AfxWriteFileAtomic(path.c_str(), std::string(8192, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadFileBytes(path), "old");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(tmp.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST(Home, AtomicWriterCommitAndAbort) {
  TempDir tmp;
  std::string path = tmp.File("f.txt");
  ASSERT_TRUE(WriteFileBytes(path, "old"));
  std::string temp;
  {
    CAtomicFileWriter w(path.c_str());
    ASSERT_TRUE(w.Open());
    temp = w.GetTempPath().str();
    ASSERT_TRUE(WriteFileBytes(temp, "half"));
  }
  EXPECT_FALSE(AfxFileExists(temp.c_str())) << "an uncommitted temporary file is removed";
  EXPECT_EQ(ReadFileBytes(path), "old");
  CAtomicFileWriter w(path.c_str());
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(WriteFileBytes(w.GetTempPath().str(), "new"));
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(Home, TemporaryFilesAreNewPrivateAndNamedApart) {
  TempDir tmp;
  ScopedEnv home("WENDARO_HOME", tmp.File("home").c_str());
  CString first, second;
  ASSERT_TRUE(AfxCreateTempFile(nullptr, "ftpapi-", ".tmp", first));
  ASSERT_TRUE(AfxCreateTempFile("", "ftpapi-", ".tmp", second));
  EXPECT_NE(first, second);
  for (const CString& path : {first, second}) {
    EXPECT_EQ(AfxPathDirectory(path), CString((tmp.File("home") + "/tmp/").c_str()));
    std::string name = AfxPathBaseName(path).str();
    EXPECT_EQ(name.size(), std::string("ftpapi-XXXXXX.tmp").size()) << name;
    EXPECT_EQ(name.rfind("ftpapi-", 0), 0u) << name;
    EXPECT_EQ(ReadFileBytes(path.str()), "");
    EXPECT_EQ(ModeOf(path.str()), 0600u);
  }
  EXPECT_EQ(ModeOf(tmp.File("home/tmp")), 0700u);
  // A place that is a file: nothing is made, the name stays.
  CString untouched("unchanged");
  ASSERT_TRUE(WriteFileBytes(tmp.File("plain"), "a file"));
  EXPECT_FALSE(AfxCreateTempFile(tmp.File("plain").c_str(), "x", nullptr, untouched));
  EXPECT_EQ(untouched, "unchanged");
}
