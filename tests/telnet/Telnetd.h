#pragma once
// A real Telnet server for the interop test: inetutils-telnetd, started by a
// listener on a free 127.0.0.1 port for the one connection it accepts, as
// inetd would start it, with a test program in place of login. Everything it
// started is stopped when the object goes.

#include <atomic>
#include <string>
#include <thread>

namespace telnettest {

inline constexpr const char kTelnetd[] = "/usr/sbin/telnetd";

// A loopback port nobody listens on (just bound and released), 0 on failure.
int UnusedLoopbackPort();

class TelnetdServer {
 public:
  static bool Available();
  // Listens at once; telnetd starts when the connection comes.
  explicit TelnetdServer(const std::string& loginProgram);
  ~TelnetdServer();
  TelnetdServer(const TelnetdServer&) = delete;
  TelnetdServer& operator=(const TelnetdServer&) = delete;

  int Port() const { return m_nPort; }
  // What went wrong, for a failed assertion.
  std::string Report() const;

 private:
  void Serve();
  void Spawn(int fd);

  std::string m_loginProgram;
  std::string m_pidFile;
  int m_nListen = -1;
  int m_nPort = 0;
  std::atomic<int> m_pid{-1};
  std::atomic<bool> m_bStop{false};
  std::string m_error;
  std::thread m_thread;
};

}  // namespace telnettest
