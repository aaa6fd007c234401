/*
 * Runs the Python SMTP sink as a child process. The constructor spawns python3 with the script, a
 * port file and the store directory, waits until the port file has content, and reads the port
 * from it. The destructor sends SIGTERM and waits for the child to exit. Data and Envelope read
 * the files stored for message n.
 */
#include "tests/support/SmtpSink.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tests/support/Fixtures.h"
#include "tests/support/Pump.h"

extern char** environ;

namespace testsupport {

namespace {

constexpr const char kPython[] = "/usr/bin/python3";

}  // namespace

bool HaveAiosmtpd() {
  return access(kPython, X_OK) == 0 &&
         std::system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") == 0;
}

SmtpSink::SmtpSink(const std::string& dir) : m_dir(dir) {
  std::string script = FixturePath("../support/smtp_sink.py");
  std::string portFile = dir + "/port";
  std::vector<std::string> args = {kPython, script, portFile, dir};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&m_pid, kPython, nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
  // Waits at most 10000 ms for the child to write its port, and only when a process was started.
  if (m_pid > 0) PumpUntil([&] { return !ReadFileBytes(portFile).empty(); }, 10000);
  m_port = std::atoi(ReadFileBytes(portFile).c_str());
}

SmtpSink::~SmtpSink() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

std::string SmtpSink::Data(int n) const { return ReadFileBytes(m_dir + "/" + std::to_string(n) + ".eml"); }

std::string SmtpSink::Envelope(int n) const {
  return ReadFileBytes(m_dir + "/" + std::to_string(n) + ".env");
}

}  // namespace testsupport
