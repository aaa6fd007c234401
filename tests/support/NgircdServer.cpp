#include "tests/support/NgircdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "tests/support/Loopback.h"

extern char** environ;

namespace testsupport {

namespace {

constexpr const char kProgram[] = "/usr/sbin/ngircd";

// Whether the child has ended (it is reaped then, and pid set to -1).
bool Exited(pid_t& pid) {
  // WNOHANG returns at once; the child is reaped and pid cleared only when it has ended, and a pid
  // already at -1 counts as exited.
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
  return pid <= 0;
}

}  // namespace

bool NgircdServer::Available() { return access(kProgram, X_OK) == 0; }

NgircdServer::NgircdServer(const std::string& dir) : m_dir(dir) {
  m_nPort = FreeLoopbackPort();
  // Started by root, ngircd runs as "nobody", which must be able to write
  // its pid file.
  const std::string run = dir + "/run";
  std::filesystem::create_directories(run);
  // 01777 lets any user, nobody included, create files there, while the sticky bit keeps them from
  // removing each other's.
  chmod(run.c_str(), 01777);
  std::ofstream(dir + "/ngircd.conf")
      << "[Global]\n"
         "Name = "
      << kName
      << "\n"
         "Info = Wendaro interop test\n"
         "AdminInfo1 = Wendaro tests\nAdminInfo2 = loopback\nAdminEMail = nobody@wendaro.test\n"
         "Listen = 127.0.0.1\n"
         "Ports = "
      << m_nPort
      << "\n"
         "MotdPhrase = Wendaro test server\n"
         "PidFile = "
      << run
      << "/ngircd.pid\n"
         "[Limits]\n"
         "MaxConnectionsIP = 50\n"
         "PingTimeout = 120\n"
         "[Options]\n"
         "DNS = no\n"
         "Ident = no\n"
         "PAM = no\n";

  // --nodaemon keeps the server in the foreground, so m_pid stays its pid; --passive keeps it from
  // connecting to other servers by itself.
  std::vector<std::string> args = {kProgram, "--nodaemon", "--passive", "--config", dir + "/ngircd.conf"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = dir + "/ngircd.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin comes from /dev/null, stdout and stderr go to ngircd.log, and the child starts in dir.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  int rc = posix_spawn(&m_pid, kProgram, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    m_pid = -1;
    return;
  }
  // The wait also ends when the child exits, and Exited is checked again so that a server that
  // died is not counted as up.
  m_bUp = WaitUntil([&] { return LoopbackAccepts(m_nPort) || Exited(m_pid); }, 15000) && !Exited(m_pid);
}

NgircdServer::~NgircdServer() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  // Exited clears m_pid when it reaps, so SIGKILL and the blocking reap happen only for a child
  // still running after 5 s.
  if (!WaitUntil([&] { return Exited(m_pid); }, 5000) && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

std::string NgircdServer::Log() const {
  std::ifstream in(m_dir + "/ngircd.log");
  // A missing log file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
