#pragma once
// The SMTP sink of tests/support/smtp_sink.py (aiosmtpd) on 127.0.0.1 for
// one test: each message it accepts is stored as n.eml with its envelope in
// n.env; the process is stopped when the object goes.

#include <string>

#include <sys/types.h>

namespace testsupport {

// Whether python3 with aiosmtpd is installed.
bool HaveAiosmtpd();

class SmtpSink {
 public:
  // Starts the sink storing into dir; Port() is 0 when it did not start.
  explicit SmtpSink(const std::string& dir);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int Port() const { return m_port; }
  // Message n (from 1) as stored, and its envelope.
  std::string Data(int n) const;
  std::string Envelope(int n) const;

 private:
  std::string m_dir;
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace testsupport
