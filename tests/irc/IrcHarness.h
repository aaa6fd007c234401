#pragma once
// Drives a chat engine the way the session document does and collects the
// four results of each line, plus the windows the text is routed to.

#include <ostream>
#include <string>

#include "irc/IrcEngine.h"
#include "platform/core/Time.h"

namespace irctest {

// The clock the engine reads (seconds since 1970), fixed for exact tests.
constexpr time_t kNow = 1000000;

struct Out {
  std::string cmd, show, id;
  int status = 0;
  int last = 0;    // the last-numeric word
  std::string to;  // GetTargetWindows with "|"
  bool operator==(const Out&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Out& out);

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Out Server(const std::string& line);
  Out Type(const std::string& line, int window = 0);
  // The next outputs of the typed line, whose messages did not all fit
  // (ContinueUserLine); false when nothing waits.
  bool Continue(Out* pOut);
  // Connects as "wendy" and completes the registration with the 001 and 002
  // lines of a server running the given version ("2.5.2" gives class 0).
  void Register(const std::string& version = "ngircd-26.1");
  // Registers, then joins channel in window nWindow with the given other
  // members (a leading '@' for operators) and completes its NAMES and MODE.
  void JoinChannel(const std::string& channel, int nWindow, const std::string& members,
                   const std::string& modes = "+nt");
  // Registers; window 1 shows #chat, where bob is an operator and carol a
  // member. The user typed last in window 1.
  void OnChat() {
    Register();
    JoinChannel("#chat", 1, "@bob carol");
  }
  void SetClock(time_t t) { m_now = t; }
  void Advance(time_t seconds) { m_now += seconds; }

  CIrcEngine engine;

 private:
  Out Collect(int nLast);
  time_t m_now = kNow;
  AfxTimeSource m_oldTime;
};

// Shows \r, \n and \001 readably in failure messages.
std::string Show(const std::string& text);

}  // namespace irctest
