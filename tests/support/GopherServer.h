#pragma once
// A real gopher server for interop tests: pygopherd (Debian's pygopherd)
// on 127.0.0.1 at a free port, serving a directory of the test's own, with
// the system's configuration but no chroot, no syslog and no fork into the
// background. The process is the test's own and is stopped when the object
// goes.
//
//   if (!testsupport::Pygopherd::Available()) GTEST_SKIP() << testsupport::Pygopherd::kMissing;
//   testsupport::Pygopherd gopherd(root, runDir);
//   ASSERT_TRUE(gopherd.Up()) << gopherd.Log();

#include <sys/types.h>

#include <string>

#include "tests/support/ScriptedServer.h"

namespace testsupport {

// A scripted gopher server's answer that never ends: menu lines in blocks of
// 1 MB until nBytes have gone or the client has closed (the failed send is
// not the script's failure).
ScriptedServer::Step EndlessGopherMenu(long long nBytes);

class Pygopherd {
 public:
  static constexpr const char kMissing[] = "pygopherd is not installed (scripts/deps installs it)";
  static bool Available();

  // Serves root; runDir (outside root) holds the configuration, the pid
  // file and the output.
  Pygopherd(const std::string& root, const std::string& runDir);
  ~Pygopherd();
  Pygopherd(const Pygopherd&) = delete;
  Pygopherd& operator=(const Pygopherd&) = delete;

  bool Up() const { return m_bUp; }
  int Port() const { return m_nPort; }
  std::string Log() const;

 private:
  std::string m_runDir;
  pid_t m_pid = -1;
  int m_nPort = 0;
  bool m_bUp = false;
};

}  // namespace testsupport
