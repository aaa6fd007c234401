#pragma once
// A loopback server for the benchmarks: on 127.0.0.1 at a free port, each
// connection reads one request (an HTTP request up to its blank line, or any
// other first line, as gopher's) and gets the answer for it, then is closed.
// Kept apart from the platform headers, whose Winsock names clash with the
// system's.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<std::string(const std::string&)> answer);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  int Port() const { return m_nPort; }

 private:
  void Loop();
  void Serve(int fd);

  std::function<std::string(const std::string&)> m_answer;
  int m_fd = -1;
  int m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};
