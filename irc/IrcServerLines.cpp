// Server lines: splitting a line (RFC 1459 §2.3.1: prefix, verb, at most 15
// parameters, a trailing parameter after ':'), the named server messages and
// the dispatch to the numeric replies.
#include <cstdlib>
#include <cstring>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"
#include "platform/core/Charset.h"
#include "platform/core/Time.h"

namespace {

// Compares only as many bytes as the prefix holds, so a text shorter than the prefix fails at its
// terminator rather than reading past it.
bool StartsWith(const CString& text, const char* pszPrefix) {
  return std::strncmp(text, pszPrefix, std::strlen(pszPrefix)) == 0;
}

// A line shown as it came (an ERROR, a message the program does not know)
// joins the names and texts of several writers: the sender's nick, user and
// host and each word after them are read on their own.
CString ShownLine(const CString& line) {
  // rest keeps everything after the prefix, leading blank included, so IrcShownWords gets the
  // separator back along with the words.
  CString rest = line, shown;
  if (rest.GetLength() && rest[0] == ':') {
    const int blank = rest.Find(' ');
    // For ":nick!user@host PRIVMSG #c :hi" the prefix is "nick!user@host" without its colon, and
    // rest becomes " PRIVMSG #c :hi"; a line that is all prefix leaves rest empty.
    CString prefix = blank < 0 ? rest.Mid(1) : rest.Mid(1, blank - 1);
    rest = blank < 0 ? CString() : rest.Mid(blank);
    shown = ":";
    // Each step converts the piece before the next '!' or '@' and keeps that byte as it is:
    // "nick!user@host" becomes IrcShown("nick") + '!' + IrcShown("user") + '@', and the host is
    // added after the loop.
    for (int at = prefix.FindOneOf("!@"); at >= 0; at = prefix.FindOneOf("!@")) {
      shown += IrcShown(prefix.Left(at)) + prefix[at];
      prefix = prefix.Mid(at + 1);
    }
    shown += IrcShown(prefix);
  }
  // A line without a prefix leaves shown empty, so only its words are converted.
  return shown + IrcShownWords(rest);
}

}  // namespace

// Appends to params.words and only sets prefix when the line starts with ':'. words[0] is the
// verb: "PRIVMSG #c :hi there" gives words {"PRIVMSG", "#c", "hi there"} with nTrailing 2. A line
// that is only ":server" sets the prefix and adds no words.
void CIrcEngine::SplitServerLine(const CString& line, CString& prefix, Params& params) {
  int pos = 0;
  const int length = line.GetLength();
  if (length && line[0] == ':') {
    int blank = line.Find(' ');
    if (blank < 0) {
      prefix = line.Mid(1);
      return;
    }
    // The prefix runs from after the colon up to the first blank.
    prefix = line.Mid(1, blank - 1);
    pos = blank + 1;
  }
  while (pos < length) {
    while (pos < length && line[pos] == ' ') ++pos;
    if (pos >= length) break;
    // The trailing parameter keeps the rest of the line whole, blanks included, and nTrailing
    // records its index in words.
    if (line[pos] == ':') {
      params.nTrailing = static_cast<int>(params.words.size());
      params.words.push_back(line.Mid(pos + 1));
      break;
    }
    // With 14 words held (verb included), the next word takes the rest of the line as it stands,
    // so words never exceeds 15 entries.
    if (params.words.size() == 14) {
      params.words.push_back(line.Mid(pos));
      break;
    }
    int end = line.Find(' ', pos);
    if (end < 0) end = length;
    params.words.push_back(line.Mid(pos, end - pos));
    // pos steps past the blank; any further blanks are skipped at the top of the loop.
    pos = end + 1;
  }
}

// split.words must hold at least the verb. nBase 1 makes p[0] in the handlers the first parameter
// after the verb, while words keeps the verb at index 0.
void CIrcEngine::DispatchServerLine(const Params& split) {
  Params p = split;
  p.nBase = 1;
  const CString& verb = split.words[0];
  // The text a line carries (a message, a topic, a reason) is read whole,
  // one way, as the program holds text: a client that writes Latin-1 is
  // shown, quoted and logged with its own characters. Names stay the bytes
  // the server knows them by; a line that shows one reads it on its own
  // (IrcShown), so that neither garbles the other.
  // A numeric reply's trailing parameter is text (a topic, a real name, an
  // away message, a line of the MOTD) but for the lists of names.
  const int nNumeric = IrcToInt(verb);
  // nText indexes words with the verb at 0: PRIVMSG, NOTICE, TOPIC and PART carry their text at 2,
  // KICK its reason at 3, QUIT at 1. A numeric uses its trailing index, except 302, 303, 319 and
  // 353. Zero means nothing is converted. IrcToInt gives 0 for a verb that is not a number, so
  // "001" counts as numeric 1 and "PRIVMSG" does not.
  const int nText = verb == "PRIVMSG" || verb == "NOTICE" || verb == "TOPIC" || verb == "PART" ? 2
                    : verb == "KICK"                                                           ? 3
                    : verb == "QUIT"                                                           ? 1
                    : nNumeric && nNumeric != 302 && nNumeric != 303 && nNumeric != 319 && nNumeric != 353
                        ? split.nTrailing
                        : 0;
  // The bound check skips a line that lacks the text word, such as "PART #c", which has only two
  // words.
  if (nText > 0 && nText < static_cast<int>(p.words.size()))
    p.words[static_cast<size_t>(nText)] = CString(AfxTextToUtf8(p.words[static_cast<size_t>(nText)].view()));
  // Numerics go to OnNumeric with the converted copy and never reach the named verbs.
  if (nNumeric) {
    OnNumeric(nNumeric, p);
    return;
  }
  if (verb == "WHOREPLY")
    OnWhoReply(p);
  else if (verb == "JOIN" || verb == "CHANNEL")
    OnServerJoin(p);
  else if (verb == "PART")
    OnServerPart(p);
  else if (verb == "PRIVMSG")
    OnPrivmsg(p);
  else if (verb == "NOTICE")
    OnNotice(p);
  else if (verb == "QUIT")
    OnServerQuit(p);
  else if (verb == "NAMREPLY")
    OnNamesReply(p);
  else if (verb == "PING")
    // RFC 2812 §3.7.3: the answer carries the server's token as it came.
    SendToServer("PONG :%s", p[0].c_str());
  else if (verb == "TOPIC")
    OnServerTopic(p);
  else if (verb == "NICK")
    OnServerNick(p);
  else if (verb == "KICK")
    OnServerKick(p);
  else if (verb == "INVITE")
    OnServerInvite(p);
  else if (verb == "MODE")
    OnServerMode(p);
  else if (verb == "KILL")
    OnServerKill(p);
  else if (verb == "ERROR" || verb == "ERROR:") {
    // ERROR shows the whole received line (m_strLine), not the split parameters, then sets the
    // error status and message id "-6".
    ShowNotice("%s", ShownLine(m_strLine).c_str());
    SetStatus(IRCS_ERROR);
    SetMsgId("-6");
  } else {
    // An unknown verb is also shown from the raw line, with each name and word read on its own.
    ShowNotice("Unknown server message: %s", ShownLine(m_strLine).c_str());
  }
}

// The user@host is passed only once it is known; otherwise SenderCheck judges by the nick alone.
// Callers treat a result of 1 as ignored.
int CIrcEngine::SenderIgnored(unsigned nLevel) const {
  return SenderCheck(m_strSender, m_bHasUserHost ? &m_strUserHost : nullptr, nLevel);
}

// Bit i of nMaskLevels is set when m_maskCounts[i] is positive. For example, counts {0, 3} give
// 0b10, so level 2 needs the user@host while it is unknown, unless nResult is 2. Callers then
// defer the line behind a WHOIS.
bool CIrcEngine::NeedsUserHost(unsigned nLevel, int nResult) const {
  unsigned nMaskLevels = 0;
  for (size_t i = 0; i < m_maskCounts.size(); ++i)
    if (m_maskCounts[i] > 0) nMaskLevels |= 1u << i;
  return !m_bHasUserHost && (nMaskLevels & nLevel) && nResult != 2;
}

// Every message of an ignored sender would be answered; a flood of them
// would make us flood the server in turn. One answer a minute per sender.
void CIrcEngine::AnswerIgnoring(const CString& nick, bool bFullStop) {
  const time_t now = CTime::GetCurrentTime().GetTime();
  CString key = nick;
  // Lowercasing the key makes "Bob" and "bob" share one rate-limit slot.
  key.MakeLower();
  auto it = m_ignoringAnswers.find(key.str());
  // The now >= check means a stored time that lies in the future (the clock was set back) does not
  // block answers.
  if (it != m_ignoringAnswers.end() && now - it->second < 60 && now >= it->second) return;
  // At 256 entries, those 60 seconds old or more are purged first. If all of them are recent,
  // nothing is removed and the insert still happens.
  if (m_ignoringAnswers.size() >= 256) {
    for (auto old = m_ignoringAnswers.begin(); old != m_ignoringAnswers.end();)
      old = now - old->second >= 60 ? m_ignoringAnswers.erase(old) : std::next(old);
  }
  // The time is stored before sending, so the next message within 60 seconds is skipped.
  m_ignoringAnswers[key.str()] = now;
  if (bFullStop)
    SendToServer("NOTICE %s :%s is ignoring you.", nick.c_str(), OurNick().c_str());
  else
    SendToServer("NOTICE %s :%s is ignoring you", nick.c_str(), OurNick().c_str());
}

// "%.16s" keeps the first 16 bytes of IrcDateText's "%a %b %e %H:%M:%S %Y" layout: weekday (4),
// month (4), day (3) and hours:minutes (5). Seconds and year are dropped. bAngle only picks <>
// over ().
CString CIrcEngine::AwayStamp(const CString& text, bool bAngle) const {
  const CString date = IrcDateText(CTime::GetCurrentTime().GetTime());
  CString stamped;
  if (bAngle)
    stamped.Format("%s <%.16s>", text.c_str(), date.c_str());
  else
    stamped.Format("%s (%.16s)", text.c_str(), date.c_str());
  return stamped;
}

void CIrcEngine::OnServerJoin(const Params& p) {
  // The status is set before the parameter check, so even a malformed JOIN reports IRCS_JOIN.
  SetStatus(IRCS_JOIN);
  if (!p.Has(0)) return;
  const CString channel = p[0];
  const bool bOwn = IsOurNick(m_strSender);
  // Only an ignore result of exactly 1 hides the notice; the channel and nick bookkeeping below
  // runs either way.
  const bool bShow = SenderIgnored(IRC_IGNORE_CRAP) != 1;
  const CString sender = IrcShown(m_strSender);
  // A join to "0" is handled as leaving the channel FirstNonHashChannel(0) returns; an empty
  // answer ends here with nothing changed.
  if (channel == "0") {
    CString left = FirstNonHashChannel(0);
    if (left.IsEmpty()) return;
    if (bShow) ShowNotice("%s has left %s", sender.c_str(), IrcShown(left).c_str());
    SetMsgId(left);
    if (bOwn)
      RemoveChannel(left, 0);
    else
      RemoveNick(left, m_strSender, 0);
    return;
  }
  SetMsgId(channel);
  // For our own join, the channel record is created and we are added to it before the queries go
  // out.
  if (bOwn) {
    SetStatus(IRCS_JOINED);
    CreateChannel(channel, 0);
    AddNick(channel, m_strSender, 0);
    // Version class 0 sends NAMES and queues a MODE query; other classes send only MODE. The ban
    // list query is queued in both cases.
    if (m_server.nVersionClass == 0) {
      SendToServer("NAMES %s", channel.c_str());
      AppendToServer(1, "MODE %s", channel.c_str());
    } else {
      SendToServer("MODE %s", channel.c_str());
    }
    AppendToServer(1, "MODE %s +b", channel.c_str());
    m_strPendingNames = channel;
    m_bBanRequest = true;
    // Joining clears the remembered invitation that OnServerInvite set.
    m_strInvited.Empty();
  } else {
    AddNick(channel, m_strSender, 0);
  }
  if (bShow) ShowNotice("%s has joined %s", sender.c_str(), IrcShown(channel).c_str());
}

void CIrcEngine::OnServerPart(const Params& p) {
  if (!p.Has(0)) return;
  const CString channel = p[0];
  // Unlike JOIN, the status is set only after a channel is present.
  SetStatus(IRCS_PART);
  SetMsgId(channel);
  const CString sender = IrcShown(m_strSender), shownChannel = IrcShown(channel);
  // An ignored sender shows nothing, but the nick is still removed below so the lists stay right.
  if (SenderIgnored(IRC_IGNORE_CRAP) == 1) {
  } else if (p.Has(1) && !p.Join(1).IsEmpty()) {
    ShowNotice("%s has left %s (%s)", sender.c_str(), shownChannel.c_str(), IrcShownWords(p.Join(1)).c_str());
  } else {
    ShowNotice("%s has left %s", sender.c_str(), shownChannel.c_str());
  }
  // Leaving ourselves drops the whole channel record; another user leaving drops only that nick
  // from it.
  if (IsOurNick(m_strSender))
    RemoveChannel(channel, 0);
  else
    RemoveNick(channel, m_strSender, 0);
}

void CIrcEngine::OnPrivmsg(const Params& p) {
  if (!p.Has(0) || !p.Has(1)) return;
  // Private is sent to our nick, and Other to a non-channel target that is not us. Outside is a
  // channel message from someone not listed there. Displayed and Background depend on IsShown for
  // the channel.
  enum class Kind { Private, Other, Displayed, Outside, Background } kind;
  const CString target = p[0];
  const CString text = p.Join(1);
  unsigned nLevel;
  if (!IsChannel(target)) {
    // The message id is set before the ignore check, so it is in place even when the message is
    // dropped.
    SetMsgId(m_strSender);
    kind = IsOurNick(target) ? Kind::Private : Kind::Other;
    nLevel = kind == Kind::Private ? IRC_IGNORE_MSGS : IRC_IGNORE_WALLS;
  } else {
    SetMsgId(target);
    nLevel = IRC_IGNORE_PUBLIC;
    if (!NickOnChannel(target, m_strSender))
      kind = Kind::Outside;
    else
      kind = IsShown(target, false) ? Kind::Displayed : Kind::Background;
  }
  const int nResult = SenderIgnored(nLevel);
  if (nResult == 1) {
    // Only a private message from an ignored sender is answered, and AnswerIgnoring limits that to
    // once a minute.
    if (kind == Kind::Private) AnswerIgnoring(m_strSender, false);
    return;
  }
  const CString plain = CtcpRequestFilter(m_strSender, target, text);
  // An empty result from the CTCP filter means nothing is left to show.
  if (plain.IsEmpty()) return;
  if (NeedsUserHost(nLevel, nResult)) {
    // The filtered text waits on a WHOIS of the sender and is finished later as a deferred
    // message.
    QueueQuery(QUERY_WHOIS, m_strSender, Completion::DeferredMessage, plain);
    return;
  }
  const CString shownSender = IrcShown(m_strSender), shownTarget = IrcShown(target);
  const char* sender = shownSender.c_str();
  switch (kind) {
    case Kind::Private: {
      m_strLastSender = m_strSender;
      SetStatus(IRCS_PRIVATE);
      // Only private messages get the away stamp.
      CString shown = m_bAwayStamp ? AwayStamp(plain, false) : plain;
      // The empty "%s" arguments leave the surrounding format slots blank.
      ShowText("%s(%s)%s %s", "", sender, "", shown.c_str());
      break;
    }
    case Kind::Other:
      ShowText("%s(NOTICE from %s to %s)%s %s", "", sender, shownTarget.c_str(), "", plain.c_str());
      break;
    case Kind::Displayed:
      ShowText("%s(%s)%s %s", "", sender, "", plain.c_str());
      break;
    case Kind::Outside:
      ShowText("%s(MSG from %s to %s)%s %s", "", sender, shownTarget.c_str(), "", plain.c_str());
      break;
    case Kind::Background:
      ShowText("%s(%s:%s)%s %s", "", sender, shownTarget.c_str(), "", plain.c_str());
      break;
  }
}

void CIrcEngine::OnNotice(const Params& p) {
  if (!p.Has(0)) return;
  const CString target = p[0];
  // nTrailing equals nBase when the first parameter was the trailing one.
  if (p.nTrailing == p.nBase) {
    // "NOTICE :text": no target, the text alone.
    ShowText("%s", IrcShown(target).c_str());
    return;
  }
  if (!p.Has(1)) return;
  const CString text = p.Join(1);
  const bool bChannel = IsChannel(target);
  SetMsgId(bChannel ? target : m_strSender);
  const CString serverName = ServerName();
  // Notices from no sender or from the server's own name go to OnServerNotice before any ignore
  // check.
  if (m_strSender.IsEmpty() || (!serverName.IsEmpty() && m_strSender.CompareNoCase(serverName) == 0)) {
    OnServerNotice(text);
    return;
  }
  const int nResult = SenderIgnored(IRC_IGNORE_NOTICES);
  if (nResult == 1) return;
  if (m_strSender.Find('.') >= 0) {
    if (StartsWith(text, "*/")) {
      OnNote(text.Mid(1));
      return;
    }
  } else if (NeedsUserHost(IRC_IGNORE_NOTICES, nResult)) {
    QueueQuery(QUERY_WHOIS, m_strSender, Completion::DeferredNotice, text);
    return;
  }
  const CString plain = CtcpReplyFilter(m_strSender, target, text);
  // A CTCP reply fully consumed by the filter shows nothing and sets the message id to "0".
  if (plain.IsEmpty()) {
    SetMsgId("0");
    return;
  }
  if (bChannel) {
    ShowText("%s(NOTICE from %s to %s)%s %s", "", IrcShown(m_strSender).c_str(), IrcShown(target).c_str(), "",
             plain.c_str());
  } else {
    // Written as the deferred notice is, so that a notice never looks like
    // a message typed to us.
    SetStatus(IRCS_PRIVATE);
    ShowText("-%s- %s", IrcShown(m_strSender).c_str(), plain.c_str());
  }
}

void CIrcEngine::OnServerNotice(const CString& text) {
  // Servers of version class above 1 get a "*** " prefix unless the text starts with '*', '#' or
  // "MOTD".
  if (m_server.nVersionClass > 1 && !StartsWith(text, "*") && !StartsWith(text, "#") &&
      !StartsWith(text, "MOTD"))
    ShowText("*** %s", text.c_str());
  else
    ShowText("%s", text.c_str());
  // The line is shown with the old class first; then the class is reset to 0 and IdentifyServer
  // reads the line.
  if (StartsWith(text, "*** Your host is ")) {
    m_server.nVersionClass = 0;
    IdentifyServer(text);
  }
}

// Reads number, nick, user@host and queue time in seconds, then the message after the first '*'
// with one blank dropped. "12 bob b@h 1000 * hi" gives "12", "bob", "b@h", "1000", "hi". Without a
// '*' the message is empty. The ignore check uses the note's nick, not the sender.
void CIrcEngine::OnNote(const CString& text) {
  CString rest = text;
  CString number = IrcTakeWord(rest);
  CString nick = IrcTakeWord(rest);
  CString userHost = IrcTakeWord(rest);
  CString when = IrcTakeWord(rest);
  int star = rest.Find('*');
  CString message = star >= 0 ? rest.Mid(star + 1) : CString();
  if (message.GetLength() && message[0] == ' ') message = message.Mid(1);
  if (SenderCheck(nick, &userHost, IRC_IGNORE_NOTES) == 1) return;
  ShowText("(NOTE FROM %s (%s)) %s", nick.c_str(), userHost.c_str(), number.c_str());
  AppendText(1, "It was queued %s from server %s", IrcDateText(static_cast<time_t>(IrcToLong(when))).c_str(),
             IrcShown(m_strSender).c_str());
  AppendText(1, "%s(%s)%s %s", "", nick.c_str(), "", message.c_str());
}

void CIrcEngine::OnServerQuit(const Params& p) {
  // The list is rebuilt for each quit: names of server-0 channels that hold the sender, each
  // followed by a blank. It stays empty when the sender is ignored.
  m_strQuitChannels.Empty();
  if (SenderIgnored(IRC_IGNORE_CRAP) != 1) {
    // The reason at index 1 was already converted in DispatchServerLine, so it is shown without
    // IrcShown.
    CString reason = p.Has(0) ? p.Join(0) : CString("?");
    for (const auto& channel : m_channels)
      if (channel->nServer == 0 && channel->nicks.Find(m_strSender))
        m_strQuitChannels += channel->strName + " ";
    // The quit is shown only when the sender shares a channel with us.
    if (!m_strQuitChannels.IsEmpty())
      ShowNotice("%s has quit IRC (%s)", IrcShown(m_strSender).c_str(), reason.c_str());
  }
  RemoveNick(nullptr, m_strSender, 0);
  SetStatus(IRCS_QUIT);
}

void CIrcEngine::OnServerNick(const Params& p) {
  if (!p.Has(0)) return;
  const CString newNick = p[0];
  const CString oldNick = m_strSender;
  const bool bOwn = IsOurNick(oldNick);
  if (bOwn) {
    // Our nick is kept cut to 9 bytes for m_strCurrentNick and 63 for the server record.
    m_strCurrentNick = newNick.Left(9);
    m_server.strNick = newNick.Left(63);
  }
  if (SenderIgnored(IRC_IGNORE_CRAP) != 1) {
    // Said where the nick is known: a channel that lists it, or a
    // conversation with it.
    bool bKnown = false;
    // Whether the nick is known is decided before RenameNick runs, because afterwards the old nick
    // is no longer found.
    for (const auto& channel : m_channels)
      if (channel->nServer == 0 && channel->nicks.Find(oldNick)) bKnown = true;
    for (const Window& window : m_windows) {
      CString partners = window.strQueryNick;
      // Query nick lists are comma-separated; blanks let IrcWordInList match each name.
      partners.Replace(',', ' ');
      if (IrcWordInList(partners, oldNick)) bKnown = true;
    }
    if (bKnown)
      ShowNotice("%s has changed nickname to %s", IrcShown(oldNick).c_str(), IrcShown(newNick).c_str());
  }
  RenameNick(oldNick, newNick, 0);
  RenameQueryNick(oldNick, newNick);
  SetMsgId(newNick);
  SetStatus(bOwn ? IRCS_OWN_NICK : IRCS_NICK);
}

// RFC 2812 3.7.1: the server ends our connection on an operator's word; the
// reason says who and why. Another user killed leaves every channel.
void CIrcEngine::OnServerKill(const Params& p) {
  if (!p.Has(0)) return;
  const CString victim = p[0];
  // KILL is not in DispatchServerLine's text list, so the reason is converted here, all words from
  // 1 joined.
  const CString reason = p.Has(1) ? IrcShown(p.Join(1)) : CString("?");
  // Our own kill only sets the id and shows who killed us; the channel records and status are left
  // as they are.
  if (IsOurNick(victim)) {
    SetMsgId("0");
    ShowNotice("You have been killed by %s (%s)", IrcShown(m_strSender).c_str(), reason.c_str());
    return;
  }
  // As in OnServerQuit, the notice shows only for a victim we share a channel with.
  m_strQuitChannels.Empty();
  for (const auto& channel : m_channels)
    if (channel->nServer == 0 && channel->nicks.Find(victim)) m_strQuitChannels += channel->strName + " ";
  if (!m_strQuitChannels.IsEmpty())
    ShowNotice("%s has been killed by %s (%s)", IrcShown(victim).c_str(), IrcShown(m_strSender).c_str(),
               reason.c_str());
  RemoveNick(nullptr, victim, 0);
  SetStatus(IRCS_QUIT);
}

void CIrcEngine::OnServerKick(const Params& p) {
  if (!p.Has(0) || !p.Has(1)) return;
  const CString channel = p[0];
  const CString nick = p[1];
  // The reason at index 3 was converted in DispatchServerLine; Join(2) is empty when it is
  // missing, and Has(2) picks the format.
  const CString reason = p.Join(2);
  const CString shownKicker = IrcShown(m_strSender), shownChannel = IrcShown(channel);
  const char* kicker = shownKicker.c_str();
  SetMsgId(channel);
  if (IsOurNick(nick)) {
    SetStatus(IRCS_KICKED);
    // Our channel record is removed before the notice is shown.
    RemoveChannel(channel, 0);
    if (p.Has(2))
      ShowNotice("You have been kicked off %s by %s: %s", shownChannel.c_str(), kicker, reason.c_str());
    else
      ShowNotice("You have been kicked off %s by %s", shownChannel.c_str(), kicker);
    return;
  }
  SetStatus(IRCS_KICK);
  RemoveNick(channel, nick, 0);
  if (p.Has(2))
    ShowNotice("%s has been kicked off %s by %s: %s", IrcShown(nick).c_str(), shownChannel.c_str(), kicker,
               reason.c_str());
  else
    ShowNotice("%s has been kicked off %s by %s", IrcShown(nick).c_str(), shownChannel.c_str(), kicker);
}

void CIrcEngine::OnServerInvite(const Params& p) {
  const int nResult = SenderIgnored(IRC_IGNORE_INVITES);
  // An ignored inviter gets the rate-limited answer.
  if (nResult == 1) {
    AnswerIgnoring(m_strSender, false);
    return;
  }
  // When the inviter's user@host is needed, the invitation is dropped, not deferred behind a WHOIS
  // as messages are.
  if (!p.Has(0) || !p.Has(1) || NeedsUserHost(IRC_IGNORE_INVITES, nResult)) return;
  const CString channel = p[1];
  ShowNotice("%s%s%s invites you to %s", "", IrcShown(m_strSender).c_str(), "", IrcShown(channel).c_str());
  // Remembered until our next own join clears it.
  m_strInvited = channel;
  m_strLastSender = m_strSender;
  SetStatus(IRCS_INVITED);
}

void CIrcEngine::OnServerTopic(const Params& p) {
  if (SenderIgnored(IRC_IGNORE_CRAP) == 1) return;
  SetStatus(IRCS_TOPIC_CHANGED);
  if (p.Has(1)) {
    const CString channel = p[0];
    // The stored topic also has its formatting codes stripped; only a known channel record is
    // updated.
    const CString topic = IrcShownWords(p.Join(1));
    ShowNotice("The topic on %s has been changed to \"%s\" by %s", IrcShown(channel).c_str(), topic.c_str(),
               IrcShown(m_strSender).c_str());
    if (Channel* record = FindChannel(channel, 0)) record->strTopic = IrcStripFormatting(topic);
    SetMsgId(channel);
  } else if (p.Has(0)) {
    ShowNotice("The topic has been changed to \"%s\" by %s", IrcShown(p[0]).c_str(),
               IrcShown(m_strSender).c_str());
    SetMsgId(m_strSender);
  }
}

void CIrcEngine::OnServerMode(const Params& p) {
  if (!p.Has(0) || !p.Has(1)) return;
  const CString target = p[0];
  // modes joins every word from 1: the mode letters first, then their arguments.
  const CString modes = p.JoinWords(1);
  const bool bShow = SenderIgnored(IRC_IGNORE_CRAP) != 1;
  const CString shownTarget = IrcShown(target), shownSender = IrcShown(m_strSender);
  const CString shownModes = IrcShownWords(modes);
  // A non-channel target is a user mode change and goes to ApplyUserModes.
  if (!IsChannel(target)) {
    SetMsgId("0");
    SetStatus(IRCS_USER_MODE);
    if (bShow)
      ShowNotice("User mode change for %s by %s: \"%s\"", shownTarget.c_str(), shownSender.c_str(),
                 shownModes.c_str());
    ApplyUserModes(modes);
    return;
  }
  if (bShow)
    ShowNotice("Channel mode change on %s by %s: \"%s\"", shownTarget.c_str(), shownSender.c_str(),
               shownModes.c_str());
  SetStatus(IRCS_MODE);
  CString parameters = modes;
  // After IrcTakeWord, parameters holds only the arguments. For "+b *!*@host", letters is "+b" and
  // AddBans gets "*!*@host".
  const CString letters = IrcTakeWord(parameters);
  const bool bNamesUs = IrcWordInList(parameters, OurNick());
  if (bNamesUs) SetStatus(IRCS_MODE_US);
  if (letters.Find("+b") >= 0) AddBans(target, parameters, 0);
  if (letters.Find("-b") >= 0) RemoveBans(target, parameters, 0);
  // An op change that names our nick reports IRCS_MODE_US; otherwise it reports IRCS_OP_CHANGE.
  if (letters.Find("+o") >= 0 || letters.Find("-o") >= 0) SetStatus(bNamesUs ? IRCS_MODE_US : IRCS_OP_CHANGE);
  // Only a channel with a record gets its modes applied; the message id is set either way.
  if (Channel* channel = FindChannel(target, 0)) ApplyChannelModes(*channel, modes);
  SetMsgId(target);
}
