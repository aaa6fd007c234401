/*
 * Plays POP3 sessions as ScriptedServer steps against a message list that all connections share
 * under one mutex, so a test thread can change or query it while the server thread plays. Each
 * Play copies the list at connect time and numbers the copy from one. DELE only marks a UIDL for
 * that connection, and QUIT removes the marked messages from the shared list. Every command goes
 * through Note, which logs it and counts it by UIDL.
 */
#include "tests/support/Pop3Maildrop.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace testsupport {

namespace {

// RFC 1939 §3: a line that begins with a dot travels with one more.
std::string DotStuffed(const std::string& text) {
  // Works line by line, splitting after each CR LF and keeping a last line that has none:
  // "a\r\n.b\r\n" becomes "a\r\n..b\r\n", and the client's removal of one dot turns it back into
  // the text.
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    end = end == std::string::npos ? text.size() : end + 2;
    if (text[start] == '.') out += '.';
    out += text.substr(start, end - start);
    start = end;
  }
  return out;
}

std::string HeaderBlock(const std::string& text) {
  // Keeps the header through its ending blank line, both CR LFs included; a text with no blank
  // line is all header.
  size_t end = text.find("\r\n\r\n");
  return end == std::string::npos ? text : text.substr(0, end + 4);
}

}  // namespace

Pop3Maildrop::Pop3Maildrop(std::vector<Message> messages, bool bUidl)
    : m_messages(std::move(messages)), m_bUidl(bUidl) {}

ScriptedServer::Step Pop3Maildrop::Connection() {
  // The step captures this, so the maildrop must outlive the server's run.
  return [this](ScriptedServer::Session& session) { return Play(session); };
}

void Pop3Maildrop::Serve(ScriptedServer& server, int nCount) {
  for (int i = 0; i < nCount; ++i) server.Do(Connection());
}

void Pop3Maildrop::SetRetr(const std::string& uidl, Retr retr) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (Message& msg : m_messages)
    if (msg.uidl == uidl) msg.retr = retr;
}

void Pop3Maildrop::Add(const Message& message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_messages.push_back(message);
}

void Pop3Maildrop::RefuseLoginAfterQuit(bool bRefuse) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bRefuseAfterQuit = bRefuse;
}

void Pop3Maildrop::NewGet() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bQuitThisGet = false;
}

int Pop3Maildrop::Count(const std::string& command, const std::string& uidl) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_counts.find(command + " " + uidl);
  return it == m_counts.end() ? 0 : it->second;
}

bool Pop3Maildrop::Holds(const std::string& uidl) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::any_of(m_messages.begin(), m_messages.end(), [&](const Message& m) { return m.uidl == uidl; });
}

std::vector<std::string> Pop3Maildrop::Log() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log;
}

void Pop3Maildrop::Note(int nConnection, const std::string& command, const std::string& uidl) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // LIST, and commands that named no message, are only logged; the key matches the one Count looks
  // up.
  if (!uidl.empty()) ++m_counts[command + " " + uidl];
  m_log.push_back(std::to_string(nConnection) + " " + command + (uidl.empty() ? "" : " " + uidl));
}

const Pop3Maildrop::Message* Pop3Maildrop::Numbered(const std::vector<Message>& listing,
                                                    const std::string& n) const {
  // atol gives 0 for a missing or non-numeric argument, which is outside 1..size, so such a
  // command gets no message; "2" with three messages gives the second.
  size_t number = static_cast<size_t>(std::atol(n.c_str()));
  return number >= 1 && number <= listing.size() ? &listing[number - 1] : nullptr;
}

void Pop3Maildrop::Stall(ScriptedServer::Session& session, const std::string& part) {
  if (!session.SendRaw(part)) return;
  // While the client waits, the clock jumps so that its reply timeout passes quickly; Speak then
  // stops the clock where it stands.
  if (QuietClock* clock = m_pClock.load()) clock->Quiet();
  // Nothing more until the client hangs up (or says something).
  session.Readable(30000);
  if (QuietClock* clock = m_pClock.load()) clock->Speak();
  session.CloseCurrent();
}

bool Pop3Maildrop::Play(ScriptedServer::Session& session) {
  if (!session.AcceptNext()) return false;
  std::vector<Message> listing;
  int connection;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // This copy fixes the numbering for the whole connection, whatever other connections add or
    // delete meanwhile.
    listing = m_messages;
    connection = ++m_nConnections;
  }
  std::set<std::string> deleted;
  if (!session.SendRaw("+OK POP3 ready\r\n")) return false;
  std::string line;
  while (session.ReadLine(line)) {
    std::istringstream words(line);
    std::string command, arg;
    words >> command >> arg;
    const Message* msg = Numbered(listing, arg);
    Note(connection, command, msg && command != "LIST" ? msg->uidl : std::string());
    std::string reply;
    if (command == "USER") {
      reply = "+OK\r\n";
    } else if (command == "PASS") {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Any QUIT sets m_bQuitThisGet and only NewGet clears it, so while refusal is on, every
      // later PASS fails until NewGet.
      reply = m_bRefuseAfterQuit && m_bQuitThisGet
                  ? "-ERR [IN-USE] The mailbox is locked by another session.\r\n"
                  : "+OK logged in\r\n";
    } else if (command == "LIST" || command == "UIDL") {
      if (command == "UIDL" && !m_bUidl) {
        reply = "-ERR no UIDL here\r\n";
      } else {
        reply = "+OK\r\n";
        // LIST gives the size in bytes of each stored text, before dot-stuffing; UIDL gives the
        // UIDL.
        for (size_t i = 0; i < listing.size(); ++i)
          reply += std::to_string(i + 1) + " " +
                   (command == "LIST" ? std::to_string(listing[i].text.size()) : listing[i].uidl) + "\r\n";
        reply += ".\r\n";
      }
    } else if (command == "TOP" && msg) {
      std::string header = DotStuffed(HeaderBlock(msg->text));
      if (msg->top == Top::Refused) {
        reply = "-ERR no such message\r\n";
      } else if (msg->top == Top::Stalls) {
        // Sends half of the dot-stuffed header and no final dot line; the connection then ends
        // along with the step.
        Stall(session, "+OK\r\n" + header.substr(0, header.size() / 2));
        return true;
      } else {
        reply = "+OK\r\n" + header + ".\r\n";
      }
    } else if (command == "RETR" && msg) {
      std::string text = DotStuffed(msg->text);
      switch (msg->retr) {
        case Retr::Whole:
          reply = "+OK\r\n" + text + ".\r\n";
          break;
        case Retr::Refused:
          reply = "-ERR the message cannot be read now\r\n";
          break;
        case Retr::Stalls:
          Stall(session, "+OK\r\n" + text.substr(0, text.size() / 2));
          return true;
        case Retr::RunsOn: {
          std::string lines;
          while (lines.size() < (64u << 10)) lines += "A line of a message that never ends.\r\n";
          if (session.SendRaw("+OK\r\n" + text)) session.SendUntilHangUp(lines, 64u << 20);
          session.CloseCurrent();
          return true;
        }
      }
    } else if (command == "DELE" && msg) {
      // The deletion is only marked here: a connection that ends without QUIT deletes nothing.
      deleted.insert(msg->uidl);
      reply = "+OK deleted\r\n";
    } else if (command == "QUIT") {
      std::lock_guard<std::mutex> lock(m_mutex);
      std::erase_if(m_messages, [&](const Message& m) { return deleted.count(m.uidl) > 0; });
      m_bQuitThisGet = true;
      reply = "+OK bye\r\n";
    } else {
      // This is also the reply to TOP, RETR or DELE with no such message number.
      reply = "-ERR what\r\n";
    }
    if (!session.SendRaw(reply)) return false;
    if (command == "QUIT") {
      session.CloseCurrent();
      return true;
    }
  }
  // The client hung up or a line timed out before QUIT; ReadLine has already recorded the failure,
  // which ends the script.
  return false;
}

}  // namespace testsupport
