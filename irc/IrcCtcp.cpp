// CTCP: requests inside PRIVMSG texts and replies inside NOTICE texts, each
// enclosed in two \001 bytes. A few requests are answered, ACTION is shown,
// the other known requests get an error reply, and a flood of requests is
// not answered at all.
#include <cstdlib>
#include <cstring>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"
#include "platform/core/Time.h"
#include "shell/Globals.h"

struct CIrcEngine::CtcpRow {
  const char* pszName;
  const char* pszDescription;
  unsigned nFlags;  // 1: answered as a request, 2: looked at in replies
  void (CIrcEngine::*handler)(const CtcpRow& row, const CString& sender, const CString& target,
                              const CString& args);
};

namespace {

constexpr size_t kCommandLimit = 511;

// Splits a request into its name and its argument text.
void SplitRequest(const CString& request, CString& name, CString& args) {
  int blank = request.Find(' ');
  name = blank < 0 ? request : request.Left(blank);
  args = blank < 0 ? CString() : request.Mid(blank + 1);
}

time_t Now() { return CTime::GetCurrentTime().GetTime(); }

}  // namespace

const CIrcEngine::CtcpRow CIrcEngine::s_ctcpTable[12] = {
    {"SED", "contains simple_encrypted_data", 2, nullptr},
    {"VERSION", "shows client type, version and environment", 1, &CIrcEngine::OnCtcpVersion},
    {"CLIENTINFO", "gives information about available CTCP commands", 1, &CIrcEngine::OnCtcpClientInfo},
    {"USERINFO", "returns user settable information", 1, nullptr},
    {"ERRMSG", "returns error messages", 1, &CIrcEngine::OnCtcpEcho},
    {"FINGER", "shows real name, login name and idle time of user", 1, nullptr},
    {"TIME", "tells you the time on the user's host", 1, &CIrcEngine::OnCtcpTime},
    {"ACTION", "contains action descriptions for atmosphere", 0, &CIrcEngine::OnCtcpAction},
    {"DCC", "requests a direct_client_connection", 2, nullptr},
    {"UTC", "substitutes the local timezone", 2, nullptr},
    {"PING", "returns the arguments it receives", 1, &CIrcEngine::OnCtcpEcho},
    {"ECHO", "returns the arguments it receives", 1, &CIrcEngine::OnCtcpEcho},
};

const CIrcEngine::CtcpRow* CIrcEngine::FindCtcp(const CString& name) {
  for (const auto& row : s_ctcpTable)
    if (name == row.pszName) return &row;
  return nullptr;
}

CString CIrcEngine::CtcpRequestFilter(const CString& sender, const CString& target, const CString& text) {
  const int nIgnored = SenderCheck(sender, m_bHasUserHost ? &m_strUserHost : nullptr, IRC_IGNORE_CTCPS);
  if (m_nCtcpState == 0) m_nCtcpState = 1;
  CString result;
  bool bFlood = false;
  bool bEnded = false;
  const time_t now = Now();
  int pos = 0;
  for (;;) {
    int open = text.Find('\001', pos);
    if (open < 0) break;
    result += text.Mid(pos, open - pos);
    int close = text.Find('\001', open + 1);
    if (close < 0) {
      result += '\001';
      pos = open + 1;
      continue;
    }
    const CString request = text.Mid(open + 1, close - open - 1);
    pos = close + 1;
    // After a reply, requests within the next 2 seconds go unanswered. An
    // action asks for no answer and is shown all the same.
    if (!bFlood && now - m_tLastReply < 2) bFlood = true;
    if (nIgnored == 1) continue;
    CString name, args;
    SplitRequest(request, name, args);
    const CtcpRow* row = FindCtcp(name);
    if (!row || (bFlood && (row->nFlags & 1 || !row->handler))) continue;
    if (!row->handler) {
      result.Empty();
      CString error;
      error.Format("%s %s", name.c_str(), "- unknown command.");
      AddCtcpReply(sender, name, error);
      bEnded = true;
      break;
    }
    if (target.GetLength() && (target[0] == '$' || (target[0] == '#' && !FindChannel(target, 0)))) continue;
    (this->*row->handler)(*row, sender, target, args);
  }
  if (m_nCtcpState == 1) m_nCtcpState = 0;
  if (!m_strReply.empty()) {
    m_tLastReply = now;
    SendToServer("%s", m_strReply.c_str());
    m_strReply.clear();
  }
  if (!bEnded) result += text.Mid(pos);
  return result;
}

CString CIrcEngine::CtcpReplyFilter(const CString& sender, const CString& target, const CString& text) {
  m_nCtcpState = -1;
  CString result;
  CString rest = text;
  int open = text.Find('\001');
  if (open >= 0) {
    result = text.Left(open);
    int close = text.Find('\001', open + 1);
    if (close < 0) {
      result += '\001';
      rest = text.Mid(open + 1);
    } else {
      CString name, args;
      SplitRequest(text.Mid(open + 1, close - open - 1), name, args);
      const CtcpRow* row = FindCtcp(name);
      if (row && (row->nFlags & 2) && row->handler) (this->*row->handler)(*row, sender, target, args);
      if (name == "PING") {
        long long nSeconds = static_cast<long long>(Now()) - IrcToLong(args);
        args.Format("%lld second%s", nSeconds, nSeconds == 1 ? "" : "s");
      }
      ShowNotice("CTCP %s reply from %s: %s", name.c_str(), IrcShown(sender).c_str(), args.c_str());
      rest = text.Mid(close + 1);
    }
  } else {
    rest = text;
  }
  m_nCtcpState = 0;
  result += rest;
  return result;
}

void CIrcEngine::SendCtcpRequest(const char* pszVerb, const CString& target, const char* pszName,
                                 const CString& text) {
  if (text.IsEmpty())
    SendToServer("%s %s :%c%s%c", pszVerb, target.c_str(), '\001', pszName, '\001');
  else
    SendToServer("%s %s :%c%s %s%c", pszVerb, target.c_str(), '\001', pszName, text.c_str(), '\001');
}

// Replies are collected into one NOTICE; a reply is added only whole and
// only while the NOTICE still fits into one command line.
void CIrcEngine::AddCtcpReply(const CString& nick, const char* pszName, const CString& text) {
  std::string piece = m_strReply.empty() ? "NOTICE " + nick.str() + " :" : std::string();
  piece += '\001';
  piece += pszName;
  piece += ' ';
  piece += text.str();
  piece += '\001';
  if (m_strReply.size() + piece.size() > kCommandLimit) return;
  m_strReply += piece;
}

void CIrcEngine::OnCtcpEcho(const CtcpRow& row, const CString& sender, const CString& target,
                            const CString& args) {
  if (IsChannel(target) && sender.CompareNoCase("ERRMSG") == 0) return;
  // The text goes back to the server: it must not end the command line or
  // start another.
  CString echoed = args;
  echoed.Remove('\r');
  echoed.Remove('\n');
  AddCtcpReply(sender, row.pszName, echoed);
}

// The answer names the program and its version, as the user's /VERSION
// shows them.
void CIrcEngine::OnCtcpVersion(const CtcpRow& row, const CString& sender, const CString&, const CString&) {
  CString answer = "Wendaro";
  if (!g_ClientVersion.IsEmpty()) answer += " " + g_ClientVersion;
  // The text goes back to the server: it must not end the command line.
  answer.Remove('\r');
  answer.Remove('\n');
  AddCtcpReply(sender, row.pszName, answer);
}

// The requests this client answers or understands, as CLIENTINFO lists
// them: the rows with a handler.
void CIrcEngine::OnCtcpClientInfo(const CtcpRow& row, const CString& sender, const CString&, const CString&) {
  CString names;
  for (const auto& other : s_ctcpTable) {
    if (!other.handler) continue;
    if (!names.IsEmpty()) names += ' ';
    names += other.pszName;
  }
  AddCtcpReply(sender, row.pszName, names);
}

// The local time, in the platform's date text.
void CIrcEngine::OnCtcpTime(const CtcpRow& row, const CString& sender, const CString&, const CString&) {
  AddCtcpReply(sender, row.pszName, IrcDateText(Now()));
}

void CIrcEngine::OnCtcpAction(const CtcpRow&, const CString& sender, const CString& target,
                              const CString& args) {
  if (args.IsEmpty()) return;
  if (!IsChannel(target) || IsShown(target, false))
    ShowText(">>> %s %s", IrcShown(sender).c_str(), args.c_str());
  else
    ShowText(">>> %s:%s %s", IrcShown(sender).c_str(), IrcShown(target).c_str(), args.c_str());
}
