#pragma once
// A real IRC server for interop tests: ngIRCd (Debian's ngircd) run by the
// test itself in the foreground, with its own configuration in the given
// directory, on 127.0.0.1 at a free port. It makes no ident, DNS or PAM
// look-ups and connects to no other server; nothing of the system's IRC
// server is used or started. The process is the test's own and is stopped,
// by its pid, when the object goes.
//
//   if (!testsupport::NgircdServer::Available()) GTEST_SKIP() << testsupport::NgircdServer::kMissing;
//   testsupport::NgircdServer irc(dir.Path());
//   ASSERT_TRUE(irc.Up()) << irc.Log();

#include <sys/types.h>

#include <string>

namespace testsupport {

class NgircdServer {
 public:
  static constexpr const char kMissing[] = "ngircd is not installed (scripts/deps installs it)";
  static constexpr const char kName[] = "irc.wendaro.test";
  // The ngircd program is installed.
  static bool Available();

  // Serves from dir, which must exist and be empty.
  explicit NgircdServer(const std::string& dir);
  ~NgircdServer();
  NgircdServer(const NgircdServer&) = delete;
  NgircdServer& operator=(const NgircdServer&) = delete;

  bool Up() const { return m_bUp; }
  int Port() const { return m_nPort; }
  // The server's output, for a failed assertion.
  std::string Log() const;

 private:
  std::string m_dir;
  pid_t m_pid = -1;
  int m_nPort = 0;
  bool m_bUp = false;
};

}  // namespace testsupport
