/*
 * Sets up and runs a real dovecot POP3 server for the interop tests. It builds reproducible
 * messages, writes a maildir, a passwd file and a configuration under the given folder, then
 * starts dovecot and waits for its port. The constructor does every step and returns early if one
 * fails, leaving Up() false. The destructor stops the process only if it was started. Log and
 * OnServer read back the server's log and how many messages are still in the maildir.
 */
#include "tests/net/pop3/DovecotServer.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/store/Codec.h"
#include "tests/support/Loopback.h"

// Declared for posix_spawn, so dovecot gets the test's environment.
extern char** environ;

namespace pop3test {

namespace fs = std::filesystem;

namespace {

// The bytes of attachment n.
}  // namespace

std::string InteropPayload(int n) {
  // The length is 300 + n % 50, so message 10 gets 310 bytes. Byte i is (i*31 + n*7) & 0xFF, so
  // each message's payload differs and can be rebuilt to compare after decoding.
  std::string s(300 + n % 50, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 31 + n * 7) & 0xFF);
  return s;
}

// Every 13th message (13, 26, ...) gets no Message-ID header.
bool InteropHasId(int n) { return n % 13 != 0; }
// Every 10th message (10, 20, ...) carries an attachment.
bool InteropHasAttachment(int n) { return n % 10 == 0; }

std::string InteropMessage(int n) {
  std::string id = std::to_string(n) + "@interop.test";
  std::string text = "From: Sender " + std::to_string(n) + " <s" + std::to_string(n) + "@example.org>\r\n" +
                     "To: joe@example.net\r\nSubject: Message " + std::to_string(n) + "\r\n" +
                     "Date: Tue, 3 Feb 1998 10:11:12 -0500\r\n";
  if (InteropHasId(n)) text += "Message-ID: <" + id + ">\r\n";
  std::string body = "Body of message " + std::to_string(n) + "\r\n";
  // Every 11th message gets a body line that starts with a dot. The transfer must double that dot
  // and then remove it again.
  if (n % 11 == 0) body += ".A line with a leading dot\r\n";
  if (!InteropHasAttachment(n)) return text + "\r\n" + body;
  CBase64Encoder encoder;
  std::string encoded;
  std::string payload = InteropPayload(n);
  encoder.Encode(payload.data(), payload.size(), encoded);
  encoder.Finish(encoded);
  return text + "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=BB\r\n\r\n--BB\r\n" +
         "Content-Type: text/plain\r\n\r\n" + body +
         "--BB\r\nContent-Type: application/octet-stream; name=\"p" + std::to_string(n) +
         ".bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + encoded + "\r\n--BB--\r\n";
}

Dovecot::Dovecot(const std::string& dir, int nMessages) : m_dir(dir) {
  m_port = testsupport::FreeLoopbackPort();
  std::string mailUser, loginUser, internalGroup;
  uid_t uid = geteuid();
  gid_t gid = getegid();
  bool bRoot = uid == 0;
  if (bRoot) {
    // Dovecot gives no mailbox to uid 0 and runs its helpers as its own
    // users.
    const passwd* dove = getpwnam("dovecot");
    const passwd* null = getpwnam("dovenull");
    // Without these two accounts no server is started, and Up() stays false.
    if (!dove || !null) return;
    uid = dove->pw_uid;
    gid = dove->pw_gid;
    mailUser = "dovecot";
    loginUser = "dovenull";
    // Lets dovecot's own users enter the folder that root created.
    chmod(dir.c_str(), 0755);
  } else {
    const passwd* me = getpwuid(uid);
    const group* grp = getgrgid(gid);
    if (!me || !grp) return;
    mailUser = loginUser = me->pw_name;
    internalGroup = grp->gr_name;
  }
  fs::create_directories(dir + "/Maildir/cur");
  fs::create_directories(dir + "/Maildir/new");
  fs::create_directories(dir + "/Maildir/tmp");
  fs::create_directories(dir + "/run");
  fs::create_directories(dir + "/state");
  for (int n = 1; n <= nMessages; ++n) {
    // Files go into Maildir/new under names built from n, such as 1000001.M1.interop, so each name
    // is unique.
    std::ofstream out(
        dir + "/Maildir/new/" + std::to_string(1000000 + n) + ".M" + std::to_string(n) + ".interop",
        std::ios::binary);
    out << InteropMessage(n);
  }
  // The only account: user joe with a plain-text password.
  std::ofstream(dir + "/passwd") << "joe:{PLAIN}secret::::::\n";
  // An empty chroot setting is written into each service block only when the process is not root.
  std::string chroot = bRoot ? "" : "  chroot =\n";
  std::ofstream conf(dir + "/dovecot.conf");
  conf << "base_dir = " << dir << "/run\n"
       << "state_dir = " << dir << "/state\n"
       << "log_path = " << dir << "/dovecot.log\n"
       << "protocols = pop3\nlisten = 127.0.0.1\nssl = no\ndisable_plaintext_auth = no\n"
       << "auth_failure_delay = 0\nfirst_valid_uid = 0\nfirst_valid_gid = 0\n"
       << "default_internal_user = " << mailUser << "\ndefault_login_user = " << loginUser << "\n"
       << (internalGroup.empty() ? "" : "default_internal_group = " + internalGroup + "\n")
       << "mail_location = maildir:" << dir << "/Maildir\n"
       << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << dir << "/passwd\n}\n"
       << "userdb {\n  driver = static\n  args = uid=" << uid << " gid=" << gid << " home=" << dir << "\n}\n"
       << "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " << m_port
       << "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n"
       << chroot << "}\n"
       << "service anvil {\n"
       << chroot << "}\n"
       << "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n  inet_listener imaps {\n"
       << "    port = 0\n  }\n"
       << chroot << "}\n";
  conf.close();
  if (bRoot) {
    // As root the maildir must belong to the dovecot user. If any chown fails, the constructor
    // stops before spawning.
    for (const auto& entry : fs::recursive_directory_iterator(dir + "/Maildir"))
      if (chown(entry.path().c_str(), uid, gid) != 0) return;
    if (chown((dir + "/Maildir").c_str(), uid, gid) != 0) return;
  }
  std::string config = dir + "/dovecot.conf";
  // -F keeps dovecot in the foreground, so m_pid is the server itself and the destructor's SIGTERM
  // and waitpid reach it.
  std::vector<std::string> args = {kDovecot, "-F", "-c", config};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&m_pid, kDovecot, nullptr, nullptr, argv.data(), environ) != 0) {
    m_pid = -1;
    return;
  }
  // Polls up to 1000 times at 20 ms, about 20 seconds, before reading the final state into m_bUp.
  for (int i = 0; i < 1000 && !testsupport::LoopbackAccepts(m_port); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  m_bUp = testsupport::LoopbackAccepts(m_port);
}

Dovecot::~Dovecot() {
  // m_pid stays -1 when set-up failed or the spawn failed, so there is nothing to stop.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

std::string Dovecot::Log() const {
  std::ifstream in(m_dir + "/dovecot.log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Dovecot::OnServer() const {
  int n = 0;
  // Counts the entries in new and cur only; tmp is not counted.
  for (const char* sub : {"/Maildir/new", "/Maildir/cur"})
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir + sub)) ++n;
  return n;
}

}  // namespace pop3test
