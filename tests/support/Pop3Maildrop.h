#pragma once
// A POP3 maildrop for a scripted server: each Connection step plays one
// connection (RFC 1939: greeting, USER and PASS, then LIST, UIDL, TOP, RETR,
// DELE and QUIT until QUIT or the client hangs up) against a list of
// messages, each with the way the server sends it. The messages keep their
// UIDL across connections and are numbered afresh in each; a DELE takes
// effect at QUIT. What the clients asked for is counted by message, so a test
// asks how often a message was fetched or deleted over all connections.
//
//   Pop3Maildrop drop({{"uid-1", text1}, {"uid-2", text2, Pop3Maildrop::Retr::Stalls}});
//   server.Do(drop.Connection()).Do(drop.Connection());
//   ...
//   EXPECT_EQ(1, drop.Count("DELE", "uid-1"));

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/QuietClock.h"
#include "tests/support/ScriptedServer.h"

namespace testsupport {

class Pop3Maildrop {
 public:
  // How the server answers a message's RETR or TOP: whole; "-ERR"; half of
  // it, then nothing until the client hangs up; or (RETR) on and on.
  enum class Retr { Whole, Refused, Stalls, RunsOn };
  enum class Top { Whole, Refused, Stalls };
  struct Message {
    std::string uidl;
    std::string text;  // lines ending in CR LF
    Retr retr = Retr::Whole;
    Top top = Top::Whole;
  };

  explicit Pop3Maildrop(std::vector<Message> messages, bool bUidl = true);

  // One connection of the maildrop, as a script step.
  ScriptedServer::Step Connection();
  // Adds nCount connection steps to the script.
  void Serve(ScriptedServer& server, int nCount);

  void SetRetr(const std::string& uidl, Retr retr);
  void Add(const Message& message);
  // A login after a QUIT is refused ("-ERR [IN-USE]"), as by a server whose
  // mailbox lock outlives the session, until NewGet.
  void RefuseLoginAfterQuit(bool bRefuse);
  void NewGet();
  // The clock the maildrop makes jump while it stalls, and stand still again
  // once the client has hung up; null for none.
  void SetClock(QuietClock* pClock) { m_pClock = pClock; }

  // How often a command ("RETR", "DELE", "TOP") named the message of this
  // UIDL, over all connections.
  int Count(const std::string& command, const std::string& uidl) const;
  // Whether the maildrop still holds the message.
  bool Holds(const std::string& uidl) const;
  // The commands received, as "<connection> <command>", RETR, TOP and DELE
  // with the message's UIDL for its number.
  std::vector<std::string> Log() const;

 private:
  bool Play(ScriptedServer::Session& session);
  // The message numbered n in this connection's listing; null for none.
  const Message* Numbered(const std::vector<Message>& listing, const std::string& n) const;
  void Note(int nConnection, const std::string& command, const std::string& uidl);
  void Stall(ScriptedServer::Session& session, const std::string& part);

  mutable std::mutex m_mutex;
  std::vector<Message> m_messages;
  bool m_bUidl;
  bool m_bRefuseAfterQuit = false;
  bool m_bQuitThisGet = false;
  int m_nConnections = 0;
  std::map<std::string, int> m_counts;  // "<command> <uidl>"
  std::vector<std::string> m_log;
  std::atomic<QuietClock*> m_pClock{nullptr};
};

}  // namespace testsupport
