/*
 * Feeds one server or typed line to the engine per call, then Collect reads the engine's outputs
 * into an Out, using buffers of fixed sizes. The constructor replaces the clock with one that
 * returns m_now, so SetClock and Advance control every time the engine reads, and the destructor
 * restores the saved source. Register and JoinChannel replay the server lines of a registration
 * and of a channel join through Server.
 */
#include "tests/irc/IrcHarness.h"

namespace irctest {

// '\001' is the CTCP delimiter; escaping it keeps CTCP payloads visible in failure messages.
std::string Show(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\001')
      out += "\\001";
    else
      out += c;
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const Out& out) {
  return os << "{cmd \"" << Show(out.cmd) << "\", show \"" << Show(out.show) << "\", id \"" << out.id
            << "\", status " << out.status << ", last " << out.last << ", to \"" << out.to << "\"}";
}

Harness::Harness() {
  // The lambda captures this, so it is valid only while the harness lives; the previous source is
  // kept for the destructor.
  m_oldTime = AfxSetTimeSource([this] { return m_now; });
}

Harness::~Harness() { AfxSetTimeSource(m_oldTime); }

Out Harness::Collect(int nLast) {
  char cmd[512], show[1024], id[210], to[256];
  Out out;
  engine.GetCmdToServer(cmd, sizeof cmd);
  engine.GetDisplayText(show, sizeof show);
  engine.GetMsgId(id, sizeof id);
  out.cmd = cmd;
  out.show = show;
  out.id = id;
  // The status is read before GetTargetWindows, because the engine test shows it reads 0 after
  // that call.
  out.status = engine.GetStatusCode();
  out.last = nLast;
  engine.GetTargetWindows(to, sizeof to, "|");
  out.to = to;
  return out;
}

Out Harness::Server(const std::string& line) {
  engine.ParseServerLine(line.c_str());
  // For server lines the last numeric comes from the engine; Type takes it from ParseUserLine's
  // return instead.
  return Collect(engine.GetLastNumeric());
}

Out Harness::Type(const std::string& line, int window) {
  int last = engine.ParseUserLine(line.c_str(), window, 0);
  return Collect(last);
}

bool Harness::Continue(Out* pOut) {
  if (!engine.ContinueUserLine()) return false;
  *pOut = Collect(0);
  return true;
}

void Harness::Register(const std::string& version) {
  engine.SetConnectParams("irc.example.net", 6667, "wendy", "host.example.com", "wendy");
  Server(":irc.example.net 001 wendy :Welcome to the Internet Relay Network wendy!~wendy@localhost");
  Server(":irc.example.net 002 wendy :Your host is irc.example.net, running version " + version);
}

void Harness::JoinChannel(const std::string& channel, int nWindow, const std::string& members,
                          const std::string& modes) {
  Type("/JOIN " + channel, nWindow);
  Server(":wendy!~wendy@localhost JOIN :" + channel);
  // Our own nick is appended as an operator, so the joined user always appears in the NAMES reply.
  Server(":irc.example.net 353 wendy = " + channel + " :" + members + " @wendy");
  Server(":irc.example.net 366 wendy " + channel + " :End of NAMES list");
  Server(":irc.example.net 324 wendy " + channel + " " + modes);
  Server(":irc.example.net 368 wendy " + channel + " :End of Channel Ban List");
}

}  // namespace irctest
