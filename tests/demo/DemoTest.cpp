// The demo provider end to end: scripts/demo, as a user starts it, with the
// driver (tests/demo/driver) in the program's place: the servers start on
// 127.0.0.1, the driver logs in through the login dialog, fetches the sample
// mail and tries the Telnet host, and when it ends every server has stopped
// and the demo's folder is gone. A demo interrupted while the program runs stops the same
// way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/InnServer.h"

extern char** environ;

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// What the demo printed: the pids of its servers and of the program, and
// its folder.
struct DemoOutput {
  std::vector<pid_t> pids;
  pid_t program = 0;
  std::string root;
  bool stopped = false;
  std::vector<std::string> servers;

  explicit DemoOutput(const std::string& text) {
    for (const std::string& line : testsupport::SplitLines(text)) {
      if (line.rfind("demo: ", 0) != 0) continue;
      std::string rest = line.substr(6);
      size_t at = rest.find(" pid ");
      if (rest.rfind("program pid ", 0) == 0) {
        program = static_cast<pid_t>(std::atoi(rest.c_str() + 12));
      } else if (at != std::string::npos && rest.find(" 127.0.0.1:") != std::string::npos) {
        pids.push_back(static_cast<pid_t>(std::atoi(rest.c_str() + at + 5)));
        servers.push_back(rest.substr(0, rest.find(" 127.0.0.1:")));
      } else if (rest.rfind("home ", 0) == 0) {
        root = rest.substr(5);
        root = root.substr(0, root.rfind('/'));
      } else if (rest == "stopped") {
        stopped = true;
      }
    }
  }
};

class DemoTest : public testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/python3", X_OK) != 0)
      GTEST_SKIP() << "python3 is not installed (scripts/deps installs it)";
    if (::access("/usr/sbin/dovecot", X_OK) != 0)
      GTEST_SKIP() << "dovecot is not installed (scripts/deps installs dovecot-pop3d)";
    for (const char* module : {"aiosmtpd", "pyftpdlib"}) {
      if (!Exists(std::string("/usr/lib/python3/dist-packages/") + module))
        GTEST_SKIP() << "python3-" << module << " is not installed (scripts/deps installs it)";
    }
  }

  void TearDown() override {
    // A demo that hangs must not outlive the test.
    if (demo > 0) {
      ::kill(-demo, SIGKILL);
      ::waitpid(demo, nullptr, 0);
    }
  }

  // Starts scripts/demo in a process group of its own, its output to a file.
  void Start(const std::vector<std::string>& program) {
    std::vector<std::string> args = {"/bin/bash", std::string(WENDARO_DEMO_SOURCE_DIR) + "/scripts/demo",
                                     "--no-build", "--program"};
    args.insert(args.end(), program.begin(), program.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A runtime directory of its own: the program's single-instance check
    // must not meet a Wendaro that runs beside the test.
    std::string runtime = tmp.File("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    std::vector<std::string> env = {"WENDARO_BUILD_DIR=" WENDARO_DEMO_BUILD_DIR, "QT_QPA_PLATFORM=offscreen",
                                    "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + tmp.Path(),
                                    "XDG_RUNTIME_DIR=" + runtime};
    for (const char* keep : {"TMPDIR", "LANG"})
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    int rc = posix_spawn(&demo, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
  }

  // Waits for the demo to end; its exit code, or -1 when it did not end.
  int Wait(int nSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(demo, &status, WNOHANG) == demo) {
        demo = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  std::string Output() const { return testsupport::ReadFileBytes(output); }

  // Nothing of the demo runs any more and its folder is gone.
  void ExpectAllStopped(const DemoOutput& out) {
    EXPECT_TRUE(out.stopped) << Output();
    ASSERT_FALSE(out.pids.empty()) << Output();
    for (pid_t pid : out.pids) {
      EXPECT_FALSE(Running(pid)) << "pid " << pid << "\n" << Output();
    }
    if (out.program) {
      EXPECT_FALSE(Running(out.program)) << Output();
    }
    ASSERT_FALSE(out.root.empty()) << Output();
    EXPECT_FALSE(Exists(out.root)) << out.root;
    // Nor any helper a server started on its own (dovecot's login and
    // mail processes name the demo's folder on their command line).
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::string cmdline = testsupport::ReadFileBytes(entry.path().string() + "/cmdline");
      EXPECT_EQ(cmdline.find(out.root), std::string::npos) << entry.path() << ": " << cmdline;
    }
  }

  testsupport::TempDir tmp;
  std::string output = tmp.File("demo.out");
  pid_t demo = 0;
};

TEST_F(DemoTest, LogsInFetchesTheSampleMailAndStopsEverything) {
  std::string results = tmp.File("results");
  Start({WENDARO_DEMO_DRIVER, results});
  int code = Wait(200);
  std::string report = testsupport::ReadFileBytes(results);
  ASSERT_NE(code, -1) << "the demo did not end\n" << Output() << report;
  EXPECT_EQ(code, 0) << Output() << report;
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  for (const char* found :
       {"ok the login dialog opened", "ok logged in", "ok E-Mail asked which mailbox to open",
        "ok the mail window opened", "ok four sample messages arrived in Inbox",
        "ok lines with full stops arrived as written", "ok the sample picture arrived as a 192 x 128 GIF",
        "ok the sample text file arrived", "ok Web shows http://127.0.0.1/ titled \"Wendaro demo provider\"",
        "ok the index came back from the page cache", "ok a typed address shows \"What is new\"",
        "ok Back shows \"Wendaro demo provider\"", "ok Forward shows \"What is new\"",
        "ok the ftp: link shows pub/ (README.txt, hello.txt, Up one directory)",
        "ok hello.txt came from the FTP server through the Save File window",
        "ok WWW_OpenURL of help.html through DDE shows \"Getting started\"",
        "ok Forward Mail Setup shows \"Mail forwarding\"", "ok the SMTP server answers",
        "ok the program ended"})
    EXPECT_NE(report.find(found), std::string::npos) << found << "\n" << report;
  if (::access("/usr/sbin/ngircd", X_OK) == 0) {
    EXPECT_NE(report.find("ok the IRC window joined #wendaro"), std::string::npos) << report;
  }
  DemoOutput out(Output());
  for (const char* server : {"account service", "POP3", "SMTP", "FTP", "web"})
    EXPECT_NE(std::find(out.servers.begin(), out.servers.end(), server), out.servers.end()) << server;
  // The Telnet host runs where inetutils-telnetd is installed.
  if (::access("/usr/sbin/telnetd", X_OK) == 0) {
    EXPECT_NE(std::find(out.servers.begin(), out.servers.end(), "Telnet"), out.servers.end());
    for (const char* found :
         {"ok the Telnet window lists the demo's Telnet host", "ok the Telnet host's menu appeared",
          "ok the Telnet host knows the terminal", "ok the Telnet host said goodbye"})
      EXPECT_NE(report.find(found), std::string::npos) << found << "\n" << report;
  }
  if (testsupport::InnServer::Available()) {
    EXPECT_NE(std::find(out.servers.begin(), out.servers.end(), "news"), out.servers.end()) << Output();
    for (const char* found :
         {"ok the news server lists the three demo groups", "ok the welcome thread holds three",
          "ok the article with full stops arrived as written", "ok the picture's two parts"})
      EXPECT_NE(report.find(found), std::string::npos) << found << "\n" << report;
  }
  ExpectAllStopped(out);
}

TEST_F(DemoTest, InterruptedWhileTheProgramRunsStopsEverything) {
  Start({"/bin/sleep", "300"});
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (DemoOutput(Output()).program == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DemoOutput started(Output());
  ASSERT_NE(started.program, 0) << Output();
  // The demo alone is told to stop, as a desktop's session end would.
  ::kill(demo, SIGTERM);
  ASSERT_NE(Wait(60), -1) << Output();
  ExpectAllStopped(DemoOutput(Output()));
}

}  // namespace
