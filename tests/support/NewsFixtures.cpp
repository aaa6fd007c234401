#include "tests/support/NewsFixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedServer.h"

namespace testsupport {

namespace {

// One blocking conversation with a line-oriented server.
class Conversation {
 public:
  // The ten-second receive timeout bounds each read, so a silent server ends the line and marks
  // the conversation closed instead of hanging the test.
  explicit Conversation(int nPort) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{10, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  // QUIT is sent but its reply is not read before closing.
  ~Conversation() {
    if (m_fd >= 0) {
      Send("QUIT\r\n");
      close(m_fd);
    }
  }
  // Connected, and the server has not closed the connection.
  bool Ok() const { return m_fd >= 0 && !m_bClosed; }
  bool Send(const std::string& bytes) {
    // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; only a complete send counts
    // as success.
    return m_fd >= 0 &&
           send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  std::string Line() {
    std::string line;
    char c;
    for (;;) {
      // Close, error and timeout all end the line and set m_bClosed, so Ok turns false; the text
      // read so far is still returned.
      if (m_fd < 0 || recv(m_fd, &c, 1, 0) != 1) {
        m_bClosed = true;
        break;
      }
      if (c == '\n') break;
      if (c != '\r') line += c;
    }
    return line;
  }

 private:
  int m_fd = -1;
  bool m_bClosed = false;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline splits on LF and keeps a final line without one.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> NewsFixtureGroups() {
  std::vector<std::string> groups;
  for (const std::string& line : Lines(ReadFileBytes(FixturePath("news/articles/groups.txt"))))
    if (!line.empty()) groups.push_back(line);
  return groups;
}

std::vector<std::string> NewsFixtureArticles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath("news/articles"))) {
    std::string name = entry.path().filename().string();
    // Only names ending in ".txt" and longer than ".txt" itself, other than groups.txt, are
    // articles; they are sorted because directory_iterator order is unspecified.
    if (name != "groups.txt" && name.size() > 4 && name.substr(name.size() - 4) == ".txt")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> articles;
  for (const std::string& name : names)
    articles.push_back(ReadFileBytes(FixturePath("news/articles/" + name)));
  return articles;
}

bool PostNewsArticles(int nPort, const std::vector<std::string>& articles, std::string& strError) {
  Conversation news(nPort);
  std::string greeting = news.Line();
  // Any greeting starting with "20" passes, as 200 and 201 both do.
  if (!news.Ok() || greeting.rfind("20", 0) != 0) {
    strError = "greeting: " + greeting;
    return false;
  }
  for (const std::string& text : articles) {
    news.Send("POST\r\n");
    std::string reply = news.Line();
    // 340 invites the article; any other reply stops posting with it in strError, and articles
    // already accepted stay posted.
    if (reply.rfind("340", 0) != 0) {
      strError = "POST: " + reply;
      return false;
    }
    std::string wire;
    // A line starting with "." gets one more, so ".sig" goes out as "..sig" and only the lone "."
    // after the text ends the article.
    for (const std::string& line : Lines(text)) wire += (line.rfind(".", 0) == 0 ? "." : "") + line + "\r\n";
    news.Send(wire + ".\r\n");
    reply = news.Line();
    if (reply.rfind("240", 0) != 0) {
      strError = "article: " + reply;
      return false;
    }
  }
  return true;
}

long NewsGroupCount(int nPort, const std::string& group) {
  Conversation news(nPort);
  news.Line();
  news.Send("GROUP " + group + "\r\n");
  std::string reply = news.Line();
  // The first number after "211 " is the count: "211 3 1 3 alt.test" gives 3. The greeting was
  // read but not checked.
  if (reply.rfind("211 ", 0) != 0) return -1;
  return std::strtol(reply.c_str() + 4, nullptr, 10);
}

void NntpProxy(ScriptedServer& server, int nPort, std::vector<std::string> refused) {
  server.Do([nPort, refused](ScriptedServer::Session& s) {
    Conversation news(nPort);
    std::string line = news.Line();
    // The real server's greeting goes to the client before any command is read; failing here fails
    // the step.
    if (!news.Ok() || !s.SendRaw(line + "\r\n")) return false;
    std::string command;
    while (s.ReadLine(command)) {
      bool bRefused = false;
      // A verb matches only at the start and followed by a space: with "OVER" listed, "OVER 1-5"
      // is refused and "OVERVIEW 1" is not.
      for (const std::string& verb : refused) bRefused |= command.rfind(verb + " ", 0) == 0;
      if (bRefused) {
        s.SendRaw("500 What?\r\n");
        continue;
      }
      news.Send(command + "\r\n");
      line = news.Line();
      std::string reply = line + "\r\n";
      int code = std::atoi(line.c_str());
      // These codes start multi-line replies (LIST, ARTICLE, HEAD, overview, NEWGROUPS); lines are
      // gathered up to the lone "." so the client gets the reply whole.
      if (code == 215 || code == 220 || code == 221 || code == 224 || code == 231) {
        do {
          line = news.Line();
          reply += line + "\r\n";
        } while (news.Ok() && line != ".");
      }
      // The reply goes out in one send; a failed send means the client left, which ends the step
      // with true.
      if (!s.SendRaw(reply)) break;
    }
    return true;
  });
}

}  // namespace testsupport
