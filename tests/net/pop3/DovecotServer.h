#pragma once
// A real POP3 server for the interop tests: dovecot on 127.0.0.1 at a free
// port, with a generated configuration, a passwd-file user "joe" (password
// "secret") and a maildir of generated messages under a given folder. The
// process is the test's own and is stopped when the object goes.

#include <sys/types.h>

#include <string>

namespace pop3test {

inline constexpr const char kDovecot[] = "/usr/sbin/dovecot";

// Message n of the generated maildrop (from 1): some without a Message-ID,
// some with a line that begins with a dot, some with an attachment.
std::string InteropMessage(int n);
bool InteropHasId(int n);
bool InteropHasAttachment(int n);
// The bytes of message n's attachment.
std::string InteropPayload(int n);

class Dovecot {
 public:
  Dovecot(const std::string& dir, int nMessages);
  ~Dovecot();
  Dovecot(const Dovecot&) = delete;
  Dovecot& operator=(const Dovecot&) = delete;
  bool Up() const { return m_bUp; }
  int Port() const { return m_port; }
  std::string Log() const;
  // Messages still in the maildir.
  int OnServer() const;

 private:
  std::string m_dir;
  pid_t m_pid = -1;
  int m_port = 0;
  bool m_bUp = false;
};

}  // namespace pop3test
