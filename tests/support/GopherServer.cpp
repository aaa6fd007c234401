/*
 * Runs the system's pygopherd as a child process with a configuration derived from the system one,
 * in which the test's root, port, interface and pid file replace the installed values, and stops
 * it when the object goes. The constructor picks the port first, writes the configuration into
 * runDir, spawns the server with its output logged there, then waits for it to accept.
 * EndlessGopherMenu is an independent script step for a scripted server.
 */
#include "tests/support/GopherServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Loopback.h"

extern char** environ;

namespace testsupport {

namespace {

constexpr const char kServer[] = "/usr/sbin/pygopherd";
constexpr const char kSystemConfig[] = "/etc/pygopherd/pygopherd.conf";

// The system's configuration with the keys of its [pygopherd] section that
// a test must set replaced.
std::string Configuration(const std::string& root, const std::string& runDir, int nPort) {
  std::istringstream in(ReadFileBytes(kSystemConfig));
  std::string out, line;
  bool bMain = false;
  auto key = [&](const char* name) {
    const std::string prefix = std::string(name) + " ";
    // The key must be followed by a space or '=', so "port" does not match a line starting with
    // "ports".
    return line.rfind(prefix, 0) == 0 || line.rfind(std::string(name) + "=", 0) == 0;
  };
  while (std::getline(in, line)) {
    // Every section header resets bMain, which is true only inside [pygopherd], so same-named keys
    // in other sections are kept.
    if (!line.empty() && line[0] == '[') bMain = line == "[pygopherd]";
    if (bMain && (key("port") || key("root") || key("usechroot") || key("pidfile") || key("detach") ||
                  key("interface") || key("servertype")))
      continue;
    // logmethod is rewritten in every section, not only in [pygopherd].
    if (key("logmethod")) line = "logmethod = none";
    out += line + "\n";
    if (line == "[pygopherd]") {
      out += "port = " + std::to_string(nPort) + "\ninterface = 127.0.0.1\nroot = " + root +
             "\nservername = 127.0.0.1\nusechroot = no\ndetach = no\nservertype = "
             "ThreadingTCPServer\npidfile = " +
             runDir + "/pid\n";
    }
  }
  return out;
}

}  // namespace

bool Pygopherd::Available() { return ::access(kServer, X_OK) == 0 && ::access(kSystemConfig, R_OK) == 0; }

Pygopherd::Pygopherd(const std::string& root, const std::string& runDir) : m_runDir(runDir) {
  m_nPort = FreeLoopbackPort();
  const std::string config = runDir + "/pygopherd.conf";
  // Gives up when no port was found or the file could not be written; m_pid stays -1 so the
  // destructor does nothing.
  if (m_nPort <= 0 || !WriteFileBytes(config, Configuration(root, runDir, m_nPort))) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = runDir + "/gopherd.log";
  // Standard output goes to gopherd.log, created with mode 0600 and truncated, and standard error
  // is duplicated onto it, so Log shows both.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> args = {kServer, config};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int err = ::posix_spawn(&m_pid, kServer, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    m_pid = -1;
    return;
  }
  // The port is fixed before the spawn, so the callback just returns it; WaitForServer sets m_pid
  // to -1 if the server exits early.
  m_bUp = WaitForServer(m_pid, [this] { return m_nPort; });
}

Pygopherd::~Pygopherd() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
}

std::string Pygopherd::Log() const { return ReadFileBytes(m_runDir + "/gopherd.log"); }

ScriptedServer::Step EndlessGopherMenu(long long nBytes) {
  return [nBytes](ScriptedServer::Session& session) {
    std::string block;
    while (block.size() < (1u << 20)) block += "iendless\t\terror.host\t1\r\n";
    // sent counts whole blocks; a failed send, as when the client closes, ends the loop, and the
    // step still returns true.
    for (long long sent = 0; sent <= nBytes; sent += static_cast<long long>(block.size()))
      if (!session.SendRaw(block)) break;
    return true;
  };
}

}  // namespace testsupport
