#pragma once
// A scripted account service: the provider's login server on 127.0.0.1, for
// tests and for trying the program by hand (wendaro-provider-sim). It speaks
// the account protocol: CR LF terminated commands, "+OK" and "-ERR" replies,
// multi-line replies as "+OK +DATA", the text, and a full stop on a line of
// its own.
//
//   greeting                      +OK <greeting>
//   VERS <version> <n>            +OK
//   CLID <id>                     +OK <notice file>, "+OK " or -ERR <file>
//   FILE <name>                   +OK +DATA ... . or -ERR
//   USER <name>                   +OK or -ERR
//   PASS <password>               +OK <full name>, +OK +DATA <notice>,
//                                 +OK CreditCardExpired: <name> <notice>,
//                                 or -ERR <text>
//   HOST                          +OK <host> <address> x x <access point>
//   SMTP, NNTP, POPD              +OK <server> <port>
//   HPAGE                         +OK <url> or +OK none
//   DOMN                          +OK <mail domain>
//   LOGD <key> <code> <age> <text> +OK
//   IRCN <network>                +OK +DATA <servers> .
//   QUIT                          +OK, then it closes
//
// The provider file fetch uses the same service without logging in:
// greeting, FILE phone.lst (or FILE ircnets and one IRCN per network), QUIT.
//
// Any step can be refused, can drop the line instead of answering, can break
// off in the middle of its reply, or can stay silent.
// Connections are served one after another on the server's own thread;
// everything is recorded.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct AccountServerConfig {
  std::string greeting = "Tarvix account service ready";
  std::string user = "jdoe";
  std::string password = "secret";
  std::string fullName = "John Doe";
  // The text of the password refusal (after "-ERR ").
  std::string badPasswordText = "Invalid username or password.";
  // The account has expired: the reply to PASS says so, followed by this
  // notice.
  bool expired = false;
  std::string expiredNotice = "Your account has expired. Please renew it on the account page.";
  // A notice sent as the reply to PASS instead of the full name.
  std::string passwordNotice;
  // The reply to CLID names this file to fetch and show first ("" for none).
  std::string clientNotice;
  // The client id is refused; the reply names this file (an upgrade notice).
  std::string refusedClientFile;
  // Files for FILE requests (the notices, "motd", "phone.lst", "ircnets")
  // and server lists for IRCN requests, by name.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> ircNetworks;
  std::string hostName = "dialup-17.tarvix.net";
  std::string hostAddress = "10.64.0.17";
  std::string accessPoint = "unknown";
  std::string smtpServer = "smtp.tarvix.test";
  int smtpPort = 25;
  std::string nntpServer = "news.tarvix.test";
  int nntpPort = 119;
  std::string popServer = "pop.tarvix.test";
  int popPort = 110;
  // "none" keeps the user's home page.
  std::string homePage = "http://home.tarvix.test/";
  std::string mailDomain = "tarvix.test";
  // Replies that replace the normal one, by command word ("GREETING" for the
  // greeting), for instance {"HOST", "-ERR Host lookup failed"}.
  std::map<std::string, std::string> replies;
  // The command word at which the server closes the line instead of
  // answering ("GREETING": right after accepting); "" never.
  std::string dropAt;
  // The command word whose reply is cut short: only its first cutShortBytes
  // bytes go out, then the line closes (a download that breaks off); ""
  // never.
  std::string cutShortAt;
  size_t cutShortBytes = 0;
  // The command word from which on the server keeps the line open but
  // answers nothing more ("GREETING": not even the greeting); "" never.
  std::string silentAt;
  // Replies go out in pieces of this many bytes with a short pause between
  // them; 0 sends each reply at once.
  size_t pieceSize = 0;
  // The command word whose reply waits until Release() (the login is held
  // halfway for as long as a test needs); "" never.
  std::string holdAt;
};

class AccountServer {
 public:
  // Listens on 127.0.0.1 at nPort, or at a free port when nPort is 0.
  explicit AccountServer(AccountServerConfig config = {}, int nPort = 0);
  ~AccountServer();
  AccountServer(const AccountServer&) = delete;
  AccountServer& operator=(const AccountServer&) = delete;

  // FALSE when the port could not be opened.
  bool Listening() const { return m_nListen >= 0; }
  int Port() const { return m_nPort; }
  void Start();
  void Stop();
  // The reply held at holdAt goes out, and later ones are not held.
  void Release();

  // The conversation, one line per command and reply line: "C: VERS 4.0 1",
  // "S: +OK". The password is shown as "PASS ****" when bHidePassword.
  std::vector<std::string> Transcript(bool bHidePassword = false) const;
  // The commands received, in order, over all connections.
  std::vector<std::string> Commands() const;
  // The bytes received, over all connections.
  std::string Received() const;
  int Connections() const;
  // Connections the server has finished with (closed by either side).
  int ConnectionsDone() const;

  // Called with each transcript line as it happens (on the server thread).
  void SetEcho(void (*pfnEcho)(const std::string& line)) { m_pfnEcho = pfnEcho; }

 private:
  void Run();
  void Serve(int fd);
  // The reply to one command; sets bClose when the line must end after it
  // and bDrop when it must end instead of it.
  std::string Answer(const std::string& command, bool& bClose, bool& bDrop);
  std::string DataReply(const std::string& text) const;
  bool SendReply(int fd, const std::string& reply);
  void Log(const std::string& line, bool bClient);

  AccountServerConfig m_config;
  int m_nListen = -1;
  int m_nPort = 0;
  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
  std::atomic<void (*)(const std::string&)> m_pfnEcho{nullptr};
  mutable std::mutex m_mutex;
  std::vector<std::string> m_transcript;
  std::vector<std::string> m_commands;
  std::string m_received;
  int m_nConnections = 0;
  int m_nDone = 0;
  std::condition_variable m_released;
  bool m_bReleased = false;
};

}  // namespace testsupport
