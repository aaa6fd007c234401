/*
 * Runs Python's http.server as a child process on a free loopback port, serving one directory, and
 * stops it when the object is destroyed. The constructor spawns the interpreter with stdout
 * discarded and stderr discarded or sent to a log file. It then polls the port until it accepts,
 * and Up reports whether it did.
 */
#include "tests/net/http/PythonHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/Loopback.h"

extern char** environ;

namespace httptest {

namespace {}  // namespace

PythonHttpServer::PythonHttpServer(const std::string& dir, const std::string& logFile) {
  // Without an executable interpreter, no child is started and the port stays 0.
  if (access(kPython, X_OK) != 0) return;
  m_port = testsupport::FreeLoopbackPort();
  std::vector<std::string> args = {kPython,  "-m",        "http.server", std::to_string(m_port),
                                   "--bind", "127.0.0.1", "--directory", dir};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (logFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int rc = posix_spawn(&m_pid, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    m_pid = -1;
    return;
  }
  // Up to 1000 tries 20 ms apart, about 20 seconds, for the server to start accepting.
  for (int i = 0; i < 1000 && !testsupport::LoopbackAccepts(m_port); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  m_bUp = testsupport::LoopbackAccepts(m_port);
}

PythonHttpServer::~PythonHttpServer() {
  // m_pid is -1 when nothing was spawned, so there is no child to stop.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  // Waiting reaps the child so it does not linger after the test.
  waitpid(m_pid, nullptr, 0);
}

}  // namespace httptest
