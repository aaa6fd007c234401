/*
 * Builds a private INN installation under a directory and runs it: the constructor writes inn.conf
 * and the other configuration and database files, builds the history index with makedbz, hands the
 * tree to the news user when running as root, then starts innd on the feed port and nnrpd on the
 * reader port. Each stage runs only if the previous succeeded, and the server counts as up only
 * once the reader server knows the last requested group. Spawn gives every child INNCONF naming
 * the private inn.conf; the destructor stops nnrpd, asks innd through ctlinnd to shut down, then
 * stops innd.
 */
#include "tests/support/InnServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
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
#include <functional>
#include <thread>

#include "tests/support/Loopback.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char kBin[] = "/usr/lib/news/bin/";

// Whether the reader server answers GROUP for the group with 211: innd adds
// the groups of its active file to the overview after it starts listening,
// and until then the reader server does not know them.
bool KnowsGroup(int port, const std::string& name) {
  // The two-second receive timeout bounds each read of the probe, so a reader that accepts but
  // never answers cannot hold one poll of the WaitUntil loop for long.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string got;
  // Reads one byte at a time up to and including LF; false on close, error or timeout, so a
  // partial line counts as no answer.
  auto readLine = [&] {
    got.clear();
    char c;
    while (recv(fd, &c, 1, 0) == 1) {
      got += c;
      if (c == '\n') return true;
    }
    return false;
  };
  bool known = false;
  // The greeting is read first, so the next line read is the GROUP reply.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && readLine()) {
    std::string command = "GROUP " + name + "\r\n";
    known = send(fd, command.data(), command.size(), 0) == static_cast<ssize_t>(command.size()) &&
            readLine() && got.rfind("211 ", 0) == 0;
    send(fd, "QUIT\r\n", 6, 0);
  }
  close(fd);
  return known;
}

// Whether the child has ended (it is reaped then, and pid set to -1).
bool Exited(pid_t& pid) {
  // WNOHANG returns at once; only when waitpid reports this child ended is it reaped and pid
  // cleared, and a pid already at -1 counts as exited.
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
  return pid <= 0;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

bool InnServer::Available() {
  for (const char* name : {"innd", "nnrpd", "makedbz"})
    if (access((std::string(kBin) + name).c_str(), X_OK) != 0) return false;
  return true;
}

InnServer::InnServer(const std::string& dir, const std::vector<std::string>& groups) : m_dir(dir) {
  // Both ports are picked before inn.conf is written, since the feed port goes into it; the reader
  // port reaches nnrpd only on its command line.
  m_nFeedPort = FreeLoopbackPort();
  m_nReaderPort = FreeLoopbackPort();
  for (const char* sub : {"etc", "db", "run", "tmp", "log", "http", "spool/articles", "spool/overview",
                          "spool/incoming/bad", "spool/outgoing", "spool/archive"})
    fs::create_directories(dir + "/" + sub);
  // innd runs as the user that starts it; started by root it becomes the
  // news user, which must then own the tree.
  const passwd* me = getpwuid(geteuid());
  const group* grp = getgrgid(getegid());
  // Without the user's and group's names inn.conf cannot name runasuser and runasgroup, so setup
  // stops with m_bUp false.
  if (!me || !grp) return;
  WriteText(dir + "/etc/inn.conf",
            "organization: \"Wendaro interop test\"\n"
            "pathhost: wendaro.test\ndomain: localdomain\nserver: 127.0.0.1\nbindaddress: 127.0.0.1\n"
            "port: " +
                std::to_string(m_nFeedPort) + "\nnnrpdpostport: " + std::to_string(m_nFeedPort) + "\n" +
                "runasuser: " + me->pw_name + "\nrunasgroup: " + grp->gr_name + "\n" +
                "ovmethod: tradindexed\nhismethod: hisv6\nenableoverview: true\nstoreonxref: true\n"
                "wireformat: true\npgpverify: false\ndoinnwatch: false\nartcutoff: 0\n"
                // The machine's load says nothing about a test server.
                "nnrpdloadlimit: 0\n"
                "mta: \"/bin/true %s\"\nmailcmd: /bin/true\n"
                "pathnews: /usr/lib/news\npathbin: /usr/lib/news/bin\n"
                "pathcontrol: /usr/lib/news/bin/control\npathfilter: /usr/lib/news/bin/filter\n"
                "pathetc: " +
                dir + "/etc\npathdb: " + dir + "/db\npathrun: " + dir + "/run\n" + "pathspool: " + dir +
                "/spool\npatharticles: " + dir + "/spool/articles\n" + "pathoverview: " + dir +
                "/spool/overview\npathincoming: " + dir + "/spool/incoming\n" + "pathoutgoing: " + dir +
                "/spool/outgoing\npatharchive: " + dir + "/spool/archive\n" + "pathtmp: " + dir +
                "/tmp\npathlog: " + dir + "/log\npathhttp: " + dir + "/http\n");
  WriteText(dir + "/etc/newsfeeds", "ME:*::\n");
  WriteText(dir + "/etc/incoming.conf", "");
  WriteText(dir + "/etc/storage.conf", "method tradspool {\n  newsgroups: *\n  class: 0\n}\n");
  WriteText(dir + "/etc/readers.conf",
            "auth \"local\" {\n  hosts: \"127.0.0.1\"\n  default: \"<local>\"\n}\n"
            "access \"local\" {\n  users: \"<local>\"\n  newsgroups: \"*\"\n  access: RPA\n}\n");
  WriteText(dir + "/etc/expire.ctl", "/remember/:11\n*:A:1:10:never\n");
  std::string active =
      "control 0000000000 0000000001 n\ncontrol.cancel 0000000000 0000000001 n\njunk 0000000000 0000000001 "
      "n\n";
  // Each requested group gets the same numbers as control, control.cancel and junk but flag y,
  // which lets posting in; the built-in groups get n.
  for (const std::string& name : groups) active += name + " 0000000000 0000000001 y\n";
  WriteText(dir + "/db/active", active);
  // history is created empty here because makedbz builds its index from it next.
  for (const char* name : {"active.times", "newsgroups", "history"}) WriteText(dir + "/db/" + name, "");

  pid_t pid = -1;
  // A spawn failure or a nonzero exit of makedbz ends setup before innd is started, leaving the
  // server down.
  if (!Spawn({std::string(kBin) + "makedbz", "-i", "-o", "-s", "1000", "-f", dir + "/db/history"},
             dir + "/makedbz.log", pid))
    return;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
  // Only as root: dir gets mode 0755 and the whole tree goes to the news user, which innd becomes.
  if (geteuid() == 0) {
    const passwd* news = getpwnam("news");
    if (!news) return;
    chmod(dir.c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (chown(entry.path().c_str(), news->pw_uid, news->pw_gid) != 0) return;
    if (chown(dir.c_str(), news->pw_uid, news->pw_gid) != 0) return;
  }
  // -d keeps innd from detaching, so m_innd stays its pid; -P repeats the feed port on the command
  // line.
  if (!Spawn({std::string(kBin) + "innd", "-d", "-P", std::to_string(m_nFeedPort)}, dir + "/innd.log",
             m_innd))
    return;
  // The wait also ends when innd exits, and Exited is checked again so that a crash is not taken
  // as listening.
  if (!WaitUntil([&] { return LoopbackAccepts(m_nFeedPort) || Exited(m_innd); }, 10000) || Exited(m_innd))
    return;
  if (!Spawn(
          {std::string(kBin) + "nnrpd", "-D", "-f", "-b", "127.0.0.1", "-p", std::to_string(m_nReaderPort)},
          dir + "/nnrpd.log", m_nnrpd))
    return;
  if (!WaitUntil([&] { return LoopbackAccepts(m_nReaderPort) || Exited(m_nnrpd); }, 10000) || Exited(m_nnrpd))
    return;
  // With no groups, junk, which the active file always has, is the group waited for; with
  // {"alt.a", "alt.b"} it is alt.b, the last group in the active file.
  const std::string last = groups.empty() ? "junk" : groups.back();
  m_bUp = WaitUntil([&] { return KnowsGroup(m_nReaderPort, last); }, 20000);
}

InnServer::~InnServer() {
  // nnrpd is stopped first, while innd is still running.
  Stop(m_nnrpd);
  if (m_innd > 0) {
    // innd leaves when its control channel tells it to.
    pid_t ctl = -1;
    // ctlinnd runs silently (-s) with a 5 s timeout (-t 5) and logs to ctlinnd.log; whatever its
    // outcome, Stop follows and falls back to signals.
    if (Spawn({std::string(kBin) + "ctlinnd", "-s", "-t", "5", "shutdown", "test over"},
              m_dir + "/ctlinnd.log", ctl))
      waitpid(ctl, nullptr, 0);
  }
  Stop(m_innd);
}

bool InnServer::Spawn(const std::vector<std::string>& args, const std::string& log, pid_t& pid) {
  std::vector<std::string> env;
  // Copies the environment without any INNCONF it had, then adds one naming the private inn.conf,
  // so each INN program reads this tree's configuration.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("INNCONF=", 0) != 0) env.emplace_back(*e);
  env.push_back("INNCONF=" + m_dir + "/etc/inn.conf");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // args is const, so a copy supplies the non-const char pointers posix_spawn takes.
  std::vector<std::string> argsCopy = args;
  std::vector<char*> argv;
  for (std::string& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin comes from /dev/null, stdout goes to the given log with stderr joined to it, and the
  // child starts in the tree's directory; addchdir_np is a glibc extension.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, m_dir.c_str());
  // posix_spawn does not search PATH, so argv[0] must be a full path, which kBin gives every
  // caller.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // On failure pid becomes -1, which Stop and the destructor treat as nothing to stop.
  if (rc != 0) pid = -1;
  return rc == 0;
}

void InnServer::Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // pid is a copy, so Exited clears only the local value; if the child is still running after 5 s,
  // SIGKILL and a blocking reap follow.
  if (!WaitUntil([&] { return Exited(pid); }, 5000)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string InnServer::Log() const {
  std::string out;
  // Every file gets a "--- name" header line; a missing file adds only that header, as its
  // ifstream reads nothing.
  for (const char* name : {"makedbz.log", "innd.log", "nnrpd.log", "ctlinnd.log", "log/news.notice",
                           "log/news.err", "log/news.crit", "log/news"}) {
    std::ifstream in(m_dir + "/" + name);
    out += std::string("--- ") + name + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

}  // namespace testsupport
