/*
 * Tests how the home, runtime, share and help directories are found and prepared, the path and
 * file-size helpers, and the writes that replace a file through a temporary file. Each lookup
 * reads the environment, so tests set variables through ScopedEnv, which puts the old values back
 * when it goes out of scope. Each test works inside its own TempDir. Many checks read permission
 * bits with ModeOf, because new homes, runtime directories and secret files are expected to be the
 * owner's only. The atomic-write tests check that a failure at any stage leaves the old bytes and
 * no temporary file behind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/Home.h"
#include "tests/support/Fixtures.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Sets or unsets an environment variable for one test and puts it back.
class ScopedEnv {
 public:
  // The old value is captured before anything changes so the destructor can restore it; a null
  // value unsets the variable, which is not the same as setting it to an empty string.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that did not exist before is unset again rather than left holding the test's value.
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }

 private:
  // m_old alone cannot tell an absent variable from one set to the empty string, so m_had records
  // which it was.
  std::string m_name, m_old;
  bool m_had = false;
};

// The 07777 mask keeps only the permission, setuid, setgid and sticky bits. A failed stat gives 0,
// which never equals an expected mode such as 0700. stat follows a symlink, so a link reports its
// target's bits.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

// The cases trace the lookup order. A non-empty WENDARO_HOME wins and ends with exactly one slash
// ("/w/home/" stays as it is). An empty or unset one falls through to XDG_DATA_HOME plus
// "wendaro/". A relative XDG_DATA_HOME is ignored, so HOME/.local/share/wendaro/ is used.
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
    // All three variables are set or unset on every pass, and the three guards are destroyed at
    // the end of each iteration, so no case sees another case's values.
    ScopedEnv a("WENDARO_HOME", c.wendaroHome), b("XDG_DATA_HOME", c.xdgDataHome), h("HOME", c.home);
    // The streamed text names the failing case, with "-" standing for an unset variable.
    EXPECT_EQ(AfxGetHomeDir(), CString(c.expected))
        << (c.wendaroHome ? c.wendaroHome : "-") << " " << (c.xdgDataHome ? c.xdgDataHome : "-");
  }
}

// The home lies two missing directories deep, so AfxEnsureHomeDir must create the parents as well
// as the home, which ends up with mode 0700.
TEST(Home, CreatedPrivateOnDemand) {
  TempDir tmp;
  std::string home = tmp.File("a/b/wendaro");
  ScopedEnv env("WENDARO_HOME", home.c_str());
  EXPECT_FALSE(AfxDirectoryExists(home.c_str()));
  ASSERT_TRUE(AfxEnsureHomeDir());
  EXPECT_EQ(ModeOf(home), 0700u);
  EXPECT_EQ(AfxHomePath("pavlune.ini"), CString((home + "/pavlune.ini").c_str()));
  // A stored name with backslashes becomes a path with slashes under the home. An absolute name,
  // as the next line shows, is returned unchanged rather than joined.
  EXPECT_EQ(AfxHomePath("mail\\inbox.txt"), CString((home + "/mail/inbox.txt").c_str()));
  EXPECT_EQ(AfxHomePath("/etc/x"), CString("/etc/x"));
}

// The runtime directory is XDG_RUNTIME_DIR plus "/wendaro-<uid>/" and is created 0700. Once its
// mode is widened to 0755, a later call returns an empty string instead of the directory.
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
  // The join leaves a single slash between the parts ("/a/" + "/b" gives "/a/b"), and an empty
  // first part yields the second alone. AfxPathDirectory returns a bare name unchanged, and a
  // missing path reports 0 bytes free.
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

// AfxGetFileSize reports what has reached the file. The three bytes written at the end count only
// after fflush, giving 8. Truncation back to 5 is accepted, a negative length is refused, and a
// null stream gives -1 or FALSE.
TEST(Home, FileSizeOfAnOpenStream) {
  TempDir dir;
  WriteFileBytes(dir.File("five"), "12345");
  std::FILE* f = std::fopen(dir.File("five").c_str(), "rb+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(AfxGetFileSize(f), 5);
  std::fseek(f, 0, SEEK_END);
  std::fputs("678", f);
  std::fflush(f);
  EXPECT_EQ(AfxGetFileSize(f), 8) << "what was flushed counts";
  EXPECT_TRUE(AfxTruncateFile(f, 5));
  EXPECT_EQ(AfxGetFileSize(f), 5) << "cut back";
  EXPECT_FALSE(AfxTruncateFile(f, -1));
  std::fclose(f);
  EXPECT_EQ(ReadFileBytes(dir.File("five")), "12345");
  EXPECT_EQ(AfxGetFileSize(nullptr), -1);
  EXPECT_FALSE(AfxTruncateFile(nullptr, 0));
}

// Files from the share directory, including ones in subdirectories, are copied into the home, but
// a file the user already has is left with its own bytes. Passing nullptr clears the override
// before the share TempDir goes away.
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

// The help directory found without an override must hold index.html. An override is reported with
// a trailing slash, and nullptr brings back the path found at first.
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

// The second write passes a length-9 string_view so the embedded NUL and the bytes after it are
// written too. The replaced file keeps the 0640 it was given, unlike a write with
// AfxFileMode::OwnerOnly.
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

// New files hold mail and settings: they are the owner's only, whatever the
// umask. A replaced file keeps its bits; a link is replaced, never followed.
TEST(Home, NewFilesAreTheOwnersAndLinksAreReplaced) {
  // With umask 022 a plain create yields 0644, so a 0600 result shows the code sets the mode
  // itself rather than relying on the umask.
  TempDir tmp;
  mode_t oldMask = ::umask(022);
  std::string fresh = tmp.File("fresh.ini");
  EXPECT_TRUE(AfxWriteFileAtomic(fresh.c_str(), "x"));
  EXPECT_EQ(ModeOf(fresh), 0600u);
  CFile file;
  std::string spool = tmp.File("readmail.tmp");
  ASSERT_TRUE(file.Open(spool.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::modeOwnerOnly));
  file.Close();
  EXPECT_EQ(ModeOf(spool), 0600u);
  std::string plain = tmp.File("plain.txt");
  ASSERT_TRUE(file.Open(plain.c_str(), CFile::modeCreate | CFile::modeWrite));
  file.Close();
  EXPECT_EQ(ModeOf(plain), 0644u) << "without the flag, the usual mode";
  ::umask(oldMask);

  // A link at the path: the target keeps its bytes and bits.
  std::string outside = tmp.File("outside.txt");
  ASSERT_TRUE(WriteFileBytes(outside, "someone else's"));
  ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
  std::string link = tmp.File("qvpswd");
  ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
  // The path names a symlink. The write puts a new regular 0600 file in place of the link, and
  // lstat below checks the link itself, since stat would report the untouched target.
  EXPECT_TRUE(AfxWriteFileAtomic(link.c_str(), "secret", AfxFileMode::OwnerOnly));
  EXPECT_EQ(ReadFileBytes(outside), "someone else's");
  EXPECT_EQ(ModeOf(outside), 0644u);
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A secret replacing a wider file is the owner's only.
  std::string wide = tmp.File("wide.bin");
  ASSERT_TRUE(WriteFileBytes(wide, "old"));
  ASSERT_EQ(::chmod(wide.c_str(), 0644), 0);
  // OwnerOnly narrows a replaced 0644 file to 0600, whereas the default mode keeps the old bits,
  // as in the test above.
  EXPECT_TRUE(AfxWriteFileAtomic(wide.c_str(), "new", AfxFileMode::OwnerOnly));
  EXPECT_EQ(ModeOf(wide), 0600u);
}

// Restricting a file never reaches through a link to a file elsewhere.
TEST(Home, RestrictToOwnerChangesOnlyAPlainFileOfItsOwn) {
  // A symlink, a file with a second hard link and a missing path are all refused, and the target
  // keeps 0644. After the extra hard link is removed, the same file is accepted and becomes 0600.
  TempDir tmp;
  std::string target = tmp.File("target.txt");
  ASSERT_TRUE(WriteFileBytes(target, "t"));
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  std::string soft = tmp.File("soft");
  ASSERT_EQ(::symlink(target.c_str(), soft.c_str()), 0);
  EXPECT_FALSE(AfxRestrictToOwner(soft.c_str()));
  EXPECT_EQ(ModeOf(target), 0644u);
  std::string hard = tmp.File("hard");
  ASSERT_EQ(::link(target.c_str(), hard.c_str()), 0);
  EXPECT_FALSE(AfxRestrictToOwner(hard.c_str()));
  EXPECT_EQ(ModeOf(target), 0644u);
  EXPECT_FALSE(AfxRestrictToOwner(tmp.File("missing").c_str()));
  ASSERT_EQ(::unlink(hard.c_str()), 0);
  EXPECT_TRUE(AfxRestrictToOwner(target.c_str()));
  EXPECT_EQ(ModeOf(target), 0600u);
}

TEST(Home, ExistingHomeDirectoryIsClosedToOthers) {
  TempDir tmp;
  std::string home = tmp.File("home");
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  // mkdir's mode is reduced by the umask, so chmod makes the starting mode exactly 0755 before
  // AfxEnsureHomeDir narrows it.
  ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
  ScopedEnv env("WENDARO_HOME", home.c_str());
  EXPECT_TRUE(AfxEnsureHomeDir());
  EXPECT_EQ(ModeOf(home), 0700u);
}

// What a crash in the middle of a save leaves is removed at the next start;
// nothing else is.
TEST(Home, StaleTemporaryFilesAreRemoved) {
  // Only names ending in ".tmp-" plus exactly six letters or digits, with something before the
  // dot, count as stale, including ones deep in subdirectories. Five or seven characters, an
  // underscore, a bare ".tmp-abcdef" and plain ".tmp" are kept. The result 3 matches just the
  // stale files, so neither symlink adds to it, and the file reached through them survives.
  TempDir tmp;
  std::string root = tmp.File("home");
  std::filesystem::create_directories(root + "/Mailbox/Work/msg");
  std::vector<std::string> stale = {root + "/mail.tmp-a1B2c3", root + "/Mailbox/Work/DB0001.tmp-ZZZZZZ",
                                    root + "/Mailbox/Work/msg/x.tmp-000000"};
  std::vector<std::string> kept = {root + "/Inbox",         root + "/readme.tmp",   root + "/a.tmp-12345",
                                   root + "/a.tmp-1234567", root + "/a.tmp-12_456", root + "/.tmp-abcdef"};
  for (const auto& path : stale) ASSERT_TRUE(WriteFileBytes(path, "half"));
  for (const auto& path : kept) ASSERT_TRUE(WriteFileBytes(path, "keep"));
  std::string outside = tmp.File("elsewhere");
  std::filesystem::create_directories(outside);
  ASSERT_TRUE(WriteFileBytes(outside + "/o.tmp-abcdef", "not ours to sweep"));
  ASSERT_EQ(::symlink(outside.c_str(), (root + "/linked").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/o.tmp-abcdef").c_str(), (root + "/l.tmp-abcdef").c_str()), 0);
  EXPECT_EQ(AfxRemoveStaleTempFiles(root.c_str()), 3);
  for (const auto& path : stale) EXPECT_FALSE(AfxFileExists(path.c_str())) << path;
  for (const auto& path : kept) EXPECT_TRUE(AfxFileExists(path.c_str())) << path;
  EXPECT_TRUE(AfxFileExists((outside + "/o.tmp-abcdef").c_str()));
}

TEST(Home, FailedAtomicWriteKeepsOldFile) {
  // Root ignores the 0500 mode, so the write would not fail and the test would prove nothing.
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

// Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of ending the
// process. The soft limit of 1024 stops the 8192-byte write part way, and the limit and handler
// are restored before any further file access.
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
  // Counting regular files in the directory shows that the failed write left no temporary file
  // beside the original.
  for (auto& e : std::filesystem::directory_iterator(tmp.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

// Every name a folder takes can be replaced in one step: the temporary
// file's name stays within the file system's limit.
TEST(Home, NamesUpToTheLimitAreReplacedInOneStep) {
  // Each name is n-4 'n' characters plus ".txt". For n = 255 that is 251 + 4 = 255 characters, and
  // the replace must still succeed and leave one entry.
  for (size_t n : {244u, 245u, 255u}) {
    SCOPED_TRACE(n);
    TempDir tmp;
    const std::string path = tmp.File(std::string(n - 4, 'n') + ".txt");
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    EXPECT_TRUE(AfxWriteFileAtomic(path.c_str(), "new"));
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 1) << "nothing beside it";
  }
}

// A writer destroyed without Commit removes its temporary file and leaves the target's old bytes.
// After Commit, what was written to GetTempPath replaces the target. Open comes first so that
// GetTempPath names a file that exists.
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

// With a null or empty directory the file goes in home/tmp/, created 0700. Each name is the
// prefix, six characters and the suffix, so calls differ; each file is new, empty and 0600. When
// the given directory is a regular file, FALSE comes back and the output string keeps its old
// value.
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
