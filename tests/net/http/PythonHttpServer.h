#pragma once
// A real HTTP server for the interop tests: Python's http.server on
// 127.0.0.1 at a free port, serving the files of a directory. The process is
// the test's own and is stopped when the object goes.

#include <sys/types.h>

#include <string>

namespace httptest {

inline constexpr const char kPython[] = "/usr/bin/python3";

class PythonHttpServer {
 public:
  // Up() is false when Python is missing or the server did not answer.
  // With a log file, the server's request log (one line a request, status
  // included) goes there.
  explicit PythonHttpServer(const std::string& dir, const std::string& logFile = "");
  ~PythonHttpServer();
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;
  bool Up() const { return m_bUp; }
  int Port() const { return m_port; }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
  bool m_bUp = false;
};

}  // namespace httptest
