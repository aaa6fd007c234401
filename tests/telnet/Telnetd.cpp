#include "tests/telnet/Telnetd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

extern char** environ;

namespace telnettest {

namespace {

int BindLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // sin_port stays 0, so the kernel chooses the port, and getsockname reads it back. On failure -1
  // is returned and port is left unchanged.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// A pid of zero or less counts as gone. kill with signal 0 only probes whether the process exists,
// and any failure counts as gone.
bool Gone(pid_t pid) { return pid <= 0 || kill(pid, 0) != 0; }

}  // namespace

int UnusedLoopbackPort() {
  int port = 0;
  int fd = BindLoopback(port);
  if (fd < 0) return 0;
  // The port is released again, so it is free only until something else binds it.
  close(fd);
  return port;
}

bool TelnetdServer::Available() { return access(kTelnetd, X_OK) == 0; }

TelnetdServer::TelnetdServer(const std::string& loginProgram) : m_loginProgram(loginProgram) {
  char pattern[] = "/tmp/wendaro-telnetd-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd >= 0) {
    // Only the file's name is kept. If mkstemp fails, m_pidFile stays empty and the destructor
    // skips the login cleanup.
    close(fd);
    m_pidFile = pattern;
  }
  m_nListen = BindLoopback(m_nPort);
  if (m_nListen < 0 || listen(m_nListen, 1) != 0) {
    m_error = "cannot listen on 127.0.0.1";
    return;
  }
  m_thread = std::thread([this] { Serve(); });
}

void TelnetdServer::Serve() {
  // One connection, accepted within a generous time.
  pollfd p{m_nListen, POLLIN, 0};
  // Polling in 100 ms steps for up to 30000 ms lets m_bStop end the wait within one step.
  for (int waited = 0; waited < 30000 && !m_bStop; waited += 100) {
    if (poll(&p, 1, 100) <= 0) continue;
    int fd = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    Spawn(fd);
    // The child received its own copies through dup2, so the parent's copy is closed.
    close(fd);
    return;
  }
}

// telnetd reads and writes the connection on its standard handles. It runs in
// a process group of its own; the login program it starts reads its pid
// file argument and leaves its pid there.
void TelnetdServer::Spawn(int fd) {
  std::string login = m_loginProgram + " " + m_pidFile;
  std::vector<std::string> args = {kTelnetd, "-h", "-E", login};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 0);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Process group 0 makes telnetd lead a new group whose id is its pid, which is what kill(-pid)
  // below relies on.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, kTelnetd, &actions, &attr, argv.data(), environ) != 0) {
    m_error = "cannot start telnetd";
    // pid is reset so that the destructor sends no signals after a failed start.
    pid = -1;
  }
  m_pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
}

TelnetdServer::~TelnetdServer() {
  m_bStop = true;
  // The thread is joined before the listening socket is closed, so Serve never polls a closed
  // descriptor.
  if (m_thread.joinable()) m_thread.join();
  if (m_nListen >= 0) close(m_nListen);
  pid_t pid = m_pid;
  if (pid > 0) {
    // SIGTERM goes to the whole group, followed by up to 100 × 20 ms = 2 s of waiting; SIGKILL
    // then catches any member left and waitpid reaps telnetd.
    kill(-pid, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The login program has a session of its own; it goes when its terminal
  // does, and is made to go if it has not.
  pid_t login = 0;
  if (!m_pidFile.empty()) {
    std::ifstream in(m_pidFile);
    in >> login;
    for (int i = 0; i < 100 && !Gone(login); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!Gone(login)) kill(login, SIGKILL);
    std::remove(m_pidFile.c_str());
  }
}

std::string TelnetdServer::Report() const {
  return m_error.empty() ? "telnetd pid " + std::to_string(m_pid.load()) : m_error;
}

}  // namespace telnettest
