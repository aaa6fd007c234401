#pragma once
// A real news server for interop tests: INN (Debian's inn2) run by the test
// itself in a directory of its own, on 127.0.0.1 at free ports. innd keeps
// the groups and takes the articles; nnrpd, the reader server, is what the
// client talks to (innd alone takes a connection from the local host for a
// news feed, not for reading). The test's own inn.conf, active file,
// history, spool and overview live under the given directory; nothing of
// the system's news server is used or started. Both processes are the
// test's own and are stopped when the object goes.
//
//   if (!testsupport::InnServer::Available()) GTEST_SKIP() << testsupport::InnServer::kMissing;
//   testsupport::InnServer inn(dir, {"alt.test"});
//   ASSERT_TRUE(inn.Up()) << inn.Log();

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class InnServer {
 public:
  static constexpr const char kMissing[] = "inn2 is not installed (scripts/deps installs it)";
  // innd, nnrpd and makedbz are installed.
  static bool Available();

  // Serves the groups (all open for posting) from dir, which must be empty.
  InnServer(const std::string& dir, const std::vector<std::string>& groups);
  ~InnServer();
  InnServer(const InnServer&) = delete;
  InnServer& operator=(const InnServer&) = delete;

  bool Up() const { return m_bUp; }
  // The reader port (nnrpd).
  int Port() const { return m_nReaderPort; }
  // Both servers' output, for a failed assertion.
  std::string Log() const;

 private:
  bool Spawn(const std::vector<std::string>& args, const std::string& log, pid_t& pid);
  static void Stop(pid_t pid);

  std::string m_dir;
  pid_t m_innd = -1;
  pid_t m_nnrpd = -1;
  int m_nFeedPort = 0;
  int m_nReaderPort = 0;
  bool m_bUp = false;
};

}  // namespace testsupport
