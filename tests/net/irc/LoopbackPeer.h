#pragma once
// Plain sockets for the ident tests, on threads of their own so that the
// test's message loop keeps serving meanwhile. Kept apart from the socket
// layer's headers, whose Winsock names clash with the system's.

#include <future>
#include <string>

namespace irctest {

// Connects from address from to 127.0.0.1:port, sends query and gives all
// that came back until the peer closed ("<no connection>" when the connect
// failed, "<timed out>" after 10 seconds of silence).
std::future<std::string> AskAsync(int port, const std::string& query, const std::string& from = "127.0.0.1");

// Connects to 127.0.0.1:port, sends nothing and gives what recv of one byte
// returned (0 once the peer closed).
std::future<long> ConnectSilentlyAsync(int port);

// A socket listening on 0.0.0.0:port while the object lives.
class BusyPort {
 public:
  explicit BusyPort(int port);
  ~BusyPort();
  BusyPort(const BusyPort&) = delete;
  BusyPort& operator=(const BusyPort&) = delete;
  bool Listening() const { return m_bListening; }

 private:
  int m_fd = -1;
  bool m_bListening = false;
};

}  // namespace irctest
