// The queue of pending WHOIS/ISON/USERHOST queries and the WHOIS reply
// lines (RFC 1459 §4.5.2, §6.2). A query at the head of the queue collects
// its reply into the WHOIS record and runs its completion at the end; a reply
// that no query waits for is shown as it comes.
#include <cstdlib>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"

void CIrcEngine::QueueQuery(int nKind, const CString& target, Completion completion, const CString& saved) {
  // An empty or wildcard target, or any query before registration, is dropped: nothing is queued
  // or sent.
  if (target.IsEmpty() || !m_server.bRegistered || target.Find('*') >= 0) return;
  Query query;
  query.strTarget = target;
  query.strSaved = saved;
  query.nKind = nKind;
  query.completion = completion;
  // The query is queued before its command goes out, so replies are matched against the head in
  // the order the commands were sent.
  m_server.queue.push_back(query);
  const char* verb = nKind == QUERY_ISON ? "ISON" : nKind == QUERY_USERHOST ? "USERHOST" : "WHOIS";
  AppendToServer(1, "%s %s", verb, target.c_str());
  // Servers that never end a WHOIS with 318 end it with the 401 of a nick
  // that cannot exist.
  if (nKind == QUERY_WHOIS && !m_server.bWhoisEnd) AppendToServer(1, "WHOIS %s", "#WHOIS#");
}

CIrcEngine::Query* CIrcEngine::Head() { return m_server.queue.empty() ? nullptr : &m_server.queue.front(); }

void CIrcEngine::PopHead() {
  if (!m_server.queue.empty()) m_server.queue.pop_front();
}

bool CIrcEngine::HeadIsWhoisFor(const CString& nick) {
  const Query* head = Head();
  return head && head->nKind == QUERY_WHOIS && head->strTarget.CompareNoCase(nick) == 0;
}

void CIrcEngine::RunCompletion(const Query& query) {
  const Whois& record = m_server.whois;
  const CString userHost = record.strUser + "@" + record.strHost;
  switch (query.completion) {
    case Completion::DeferredMessage:
      // When SenderCheck gives 1 for the user@host just collected, the held message is not shown
      // and AnswerIgnoring runs instead.
      if (SenderCheck(query.strTarget, &userHost, IRC_IGNORE_MSGS) == 1) {
        AnswerIgnoring(query.strTarget, true);
      } else {
        CString text = m_bAwayStamp ? AwayStamp(query.strSaved, true) : query.strSaved;
        ShowText("*%s* %s", IrcShown(record.strNick).c_str(), text.c_str());
      }
      break;
    case Completion::DeferredNotice:
      if (SenderCheck(query.strTarget, &userHost, IRC_IGNORE_NOTICES) != 1)
        ShowText("-%s- %s", IrcShown(record.strNick).c_str(), query.strSaved.c_str());
      break;
    case Completion::NotifySignOn:
      NotifyPresence(record.strNick, true);
      break;
    // ISON completions do nothing here; their replies are handled in OnIsonReply.
    case Completion::Ison:
      break;
  }
}

void CIrcEngine::OnWhoisUser(const Params& p) {
  if (!p.Has(4)) return;
  const CString fullName = p.Join(4);
  // Only a 311 for the nick of the head's WHOIS starts collecting. The record is reset and filled,
  // and the later lines of this reply go into it instead of being shown.
  if (HeadIsWhoisFor(p[0])) {
    Whois& record = m_server.whois;
    record = Whois();
    record.strNick = p[0];
    record.strUser = p[1];
    record.strHost = p[2];
    record.strField4 = p[3];
    record.strFullName = fullName;
    m_server.bCollecting = m_server.bAwayPending = true;
    return;
  }
  // Any other 311 ends collecting, so the following lines of that reply are shown.
  m_server.bCollecting = m_server.bAwayPending = false;
  ShowText("%s %s is %s@%s (%s)", "***", IrcShown(p[0]).c_str(), IrcShown(p[1]).c_str(),
           IrcShown(p[2]).c_str(), IrcShownWords(fullName).c_str());
}

void CIrcEngine::OnWhoisServer(const Params& p) {
  m_server.bReplySequence = true;
  CString nick, server, info;
  // Three or more parameters include the nick; with fewer, only the server and info come, and the
  // nick check below is skipped.
  if (p.Has(2)) {
    nick = p[0];
    server = p[1];
    info = p.Join(2);
  } else {
    server = p[0];
    info = p.Join(1);
  }
  Whois& record = m_server.whois;
  if (m_server.bCollecting && HeadIsWhoisFor(record.strNick) &&
      (nick.IsEmpty() || nick.CompareNoCase(record.strNick) == 0)) {
    record.strServer = server;
    record.strServerInfo = info;
    return;
  }
  ShowText("%s on irc via server %s (%s)", "***", IrcShown(server).c_str(), IrcShownWords(info).c_str());
}

void CIrcEngine::OnWhoisOperator(const Params& p) {
  if (m_server.bCollecting) {
    m_server.whois.bOper = true;
    return;
  }
  ShowText("%s %s %s%s", "***", IrcShown(p[0]).c_str(), IrcShownWords(p.Join(1)).c_str(),
           m_server.nVersionClass < 3 ? " (is an IRC operator)" : "");
}

void CIrcEngine::OnWhoisChanOp(const Params& p) {
  if (m_server.bCollecting) {
    m_server.whois.bChanOp = true;
    return;
  }
  ShowText("%s %s (is a channel operator)", "***", IrcShown(p[0]).c_str());
}

void CIrcEngine::OnWhoisIdle(const Params& p) {
  // Idle time is not kept in the record, so while collecting it is dropped. Minutes are whole: 150
  // seconds shows as 2 minutes.
  if (m_server.bCollecting) return;
  int nSeconds = IrcToInt(p[1]);
  if (nSeconds < 60)
    ShowText("%s %s has been idle %d %ss", "***", IrcShown(p[0]).c_str(), nSeconds, "second");
  else
    ShowText("%s %s has been idle %d %ss", "***", IrcShown(p[0]).c_str(), nSeconds / 60, "minute");
}

void CIrcEngine::OnWhoisChannels(const Params& p) {
  const CString channels = p.Join(1);
  Whois& record = m_server.whois;
  if (m_server.bCollecting && HeadIsWhoisFor(record.strNick) && p[0].CompareNoCase(record.strNick) == 0) {
    // Several 319 lines add up in strChannels, joined without a separator.
    record.strChannels += channels;
    return;
  }
  ShowText("%s on channels: %s", "***", IrcShownWords(channels).c_str());
}

void CIrcEngine::OnAwayReply(const Params& p) {
  const CString away = p.Join(1);
  // Only the first 301 after a collected 311 is stored; the flag is cleared either way, so a later
  // 301 is shown.
  if (m_server.bAwayPending && m_server.whois.strNick == p[0]) {
    m_server.whois.strAway = away;
  } else {
    ShowText("%s %s is away: %s", "***", IrcShown(p[0]).c_str(), IrcShownWords(away).c_str());
  }
  m_server.bAwayPending = false;
}

void CIrcEngine::OnWhoisEnd(const Params& p) {
  m_server.bReplySequence = false;
  // Once set, bWhoisEnd tells QueueQuery that this server ends WHOIS with 318, so it stops sending
  // the extra WHOIS.
  m_server.bWhoisEnd = true;
  if (p[0].IsEmpty()) return;
  if (!HeadIsWhoisFor(p[0])) {
    ShowReply(p, 0);
    return;
  }
  // The head is copied before the pop, because RunCompletion still needs it after it leaves the
  // queue.
  const Query query = *Head();
  PopHead();
  m_server.whois.bEnd = false;
  RunCompletion(query);
  // Cleared only after the completion, which may read the collected record.
  m_server.whois.strChannels.Empty();
  m_server.bCollecting = false;
}

void CIrcEngine::OnWhowasUser(const Params& p) {
  m_server.bCollecting = false;
  if (!p.Has(4)) return;
  // A channel field beginning with '*' is shown as "*private*".
  const CString channel = p[3][0] == '*' ? CString("*private*") : IrcShown(p[3]);
  ShowText("%s %s was %s@%s (%s) on channel %s", "***", IrcShown(p[0]).c_str(), IrcShown(p[1]).c_str(),
           IrcShown(p[2]).c_str(), IrcShownWords(p.Join(4)).c_str(), channel.c_str());
}

void CIrcEngine::OnNoSuchNick(const Params& p) {
  ShowText("%s %s: %s", "***", IrcShown(p[0]).c_str(), IrcShownWords(p.Join(1)).c_str());
  // A nick that is not on IRC gets no 318; without this its query would
  // stay at the head and hold up every later one.
  if (HeadIsWhoisFor(p[0])) {
    PopHead();
    m_server.bCollecting = false;
  }
}

void CIrcEngine::OnIsonReply(const Params& p) {
  const CString present = p.Join(0);
  ShowReply(p, 0);
  const Query* head = Head();
  if (!head || head->nKind != QUERY_ISON) return;
  const Query query = *head;
  PopHead();
  CString nicks = query.strTarget;
  // Each queued nick is reported present or absent by whether it is a word of the reply. For
  // example, target "nickA nickB" with reply "nickB" reports nickA absent and nickB present.
  for (CString nick = IrcTakeWord(nicks); !nick.IsEmpty(); nick = IrcTakeWord(nicks))
    NotifyPresence(nick, IrcWordInList(present, nick));
}

void CIrcEngine::OnUnsupportedQuery(const CString& text) {
  m_server.nModes &= ~1u;
  ShowNotice("Server does not support USERHOST");
  // The refused query gets no reply at all; take it off the queue.
  const Query* head = Head();
  // text.Find("ISON") == 0 means the refused command was ISON, otherwise USERHOST; the head is
  // popped only when it is a query of that kind.
  if (head && head->nKind == (text.Find("ISON") == 0 ? QUERY_ISON : QUERY_USERHOST)) PopHead();
}
