#pragma once
// A real FTP server for interop tests: pyftpdlib (Debian's python3-pyftpdlib)
// run by tests/support/ftp_server.py on 127.0.0.1 at a free port, serving a
// directory of the test's own to one user with every right. The process is
// the test's own and is stopped when the object goes.
//
//   if (!testsupport::PyFtpd::Available()) GTEST_SKIP() << testsupport::PyFtpd::kMissing;
//   testsupport::PyFtpd ftpd(root, runDir, "joe", "secret");
//   ASSERT_TRUE(ftpd.Up()) << ftpd.Log();

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class PyFtpd {
 public:
  static constexpr const char kMissing[] = "python3-pyftpdlib is not installed (scripts/deps installs it)";
  // The system's python3 can import pyftpdlib.
  static bool Available();

  // Serves root; runDir holds the port file and the log (keep it outside
  // root, so neither shows in listings). options go to ftp_server.py
  // ("--commands" logs every command, "--dos" lists as a Windows server).
  PyFtpd(const std::string& root, const std::string& runDir, const std::string& user,
         const std::string& password, const std::vector<std::string>& options = {});
  ~PyFtpd();
  PyFtpd(const PyFtpd&) = delete;
  PyFtpd& operator=(const PyFtpd&) = delete;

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
