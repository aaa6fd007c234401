/*
 * Starts a Python FTP server script as a child process, learns its port from a file the script
 * writes in runDir, and stops it with SIGTERM and a reap when the object is destroyed. Available
 * should be checked first, since the constructor runs the interpreter without testing for the
 * library.
 */
#include "tests/support/FtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Loopback.h"

extern char** environ;

namespace testsupport {

namespace {

constexpr const char kPython[] = "/usr/bin/python3";

}  // namespace

bool PyFtpd::Available() {
  // Both must hold: the interpreter is executable, and a shell running it can import pyftpdlib;
  // output is discarded and only the exit status counts.
  return ::access(kPython, X_OK) == 0 &&
         std::system("/usr/bin/python3 -c 'import pyftpdlib' >/dev/null 2>&1") == 0;
}

PyFtpd::PyFtpd(const std::string& root, const std::string& runDir, const std::string& user,
               const std::string& password, const std::vector<std::string>& options)
    : m_runDir(runDir) {
  std::string portFile = runDir + "/port";
  // The script takes the port file, log file, root, user and password in this order, with any
  // options appended after them.
  std::vector<std::string> args = {
      kPython, FixturePath("../support/ftp_server.py"), portFile, runDir + "/ftpd.log", root, user, password};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A failed spawn leaves m_pid at -1, so the destructor skips kill and waitpid and Up stays
  // false.
  if (::posix_spawn(&m_pid, kPython, nullptr, nullptr, argv.data(), environ) != 0) {
    m_pid = -1;
    return;
  }
  m_bUp = WaitForServer(m_pid, [&] {
    // Polled by WaitForServer: while the file holds no number yet, atoi gives 0, which
    // WaitForServer reads as port not known.
    m_nPort = std::atoi(ReadFileBytes(portFile).c_str());
    return m_nPort;
  });
}

PyFtpd::~PyFtpd() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
}

std::string PyFtpd::Log() const { return ReadFileBytes(m_runDir + "/ftpd.log"); }

}  // namespace testsupport
