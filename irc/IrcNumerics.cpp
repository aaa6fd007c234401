// Numeric replies (RFC 1459 §6): registration, server identification,
// channel modes and topics, join failures, the LIST and WHO filters.
#include <cstdlib>
#include <cstring>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"

namespace {

// End-of-list replies are shown.
constexpr bool kShowEndOfMsgs = true;

// A row's status that leaves the handler's own.
constexpr int kOwnStatus = -1;

// Only the prefix's length is compared; a text shorter than the prefix differs at its terminating
// null and fails.
bool StartsWith(const CString& text, const char* pszPrefix) {
  return std::strncmp(text, pszPrefix, std::strlen(pszPrefix)) == 0;
}

}  // namespace

// A number with its own handling. After the handler the row's message id
// and status are set, when it gives them. A handler that finds its reply
// incomplete shows it as any other number's (ShowGenericReply); its row
// gives neither.
struct CIrcEngine::NumericRow {
  int nNumber;
  // Called with the parameters already rebased past the verb and our own nick.
  void (CIrcEngine::*handler)(const Params& p);
  const char* pszMsgId;  // null: the handler's own
  int nStatus;           // kOwnStatus: the handler's own
};

// Ascending by number.
const CIrcEngine::NumericRow CIrcEngine::s_numerics[] = {
    {1, &CIrcEngine::OnWelcome, nullptr, IRCS_REGISTERED},
    {2, &CIrcEngine::OnYourHost, nullptr, kOwnStatus},
    {4, &CIrcEngine::OnPlainReply, nullptr, kOwnStatus},
    {219, &CIrcEngine::OnEndOfReplies, nullptr, kOwnStatus},
    {221, &CIrcEngine::OnUserModeReply, nullptr, kOwnStatus},
    {232, &CIrcEngine::OnEndOfReplies, nullptr, kOwnStatus},
    {242, &CIrcEngine::OnStatsUptime, nullptr, kOwnStatus},
    {252, &CIrcEngine::OnCountReply, nullptr, kOwnStatus},
    {253, &CIrcEngine::OnCountReply, nullptr, kOwnStatus},
    {254, &CIrcEngine::OnCountReply, nullptr, kOwnStatus},
    {265, &CIrcEngine::OnUserCounts, nullptr, kOwnStatus},
    {266, &CIrcEngine::OnUserCounts, nullptr, kOwnStatus},
    {301, &CIrcEngine::OnAwayReply, nullptr, kOwnStatus},
    {302, &CIrcEngine::OnUserhostReply, nullptr, kOwnStatus},
    {303, &CIrcEngine::OnIsonReply, nullptr, kOwnStatus},
    {311, &CIrcEngine::OnWhoisUser, "0", IRCS_WHOIS},
    {312, &CIrcEngine::OnWhoisServer, "0", IRCS_WHOIS},
    {313, &CIrcEngine::OnWhoisOperator, "0", IRCS_WHOIS},
    {314, &CIrcEngine::OnWhowasUser, "0", IRCS_WHOWAS},
    {315, &CIrcEngine::OnEndOfWho, "-3", kOwnStatus},
    {316, &CIrcEngine::OnWhoisChanOp, "0", IRCS_WHOIS},
    {317, &CIrcEngine::OnWhoisIdle, "0", IRCS_WHOIS},
    {318, &CIrcEngine::OnWhoisEnd, "0", IRCS_WHOIS_END},
    {319, &CIrcEngine::OnWhoisChannels, "0", IRCS_WHOIS},
    {321, &CIrcEngine::OnListStart, "-1", kOwnStatus},
    {322, &CIrcEngine::OnListEntry, "-1", kOwnStatus},
    {323, &CIrcEngine::OnListEnd, "-1", kOwnStatus},
    {324, &CIrcEngine::OnChannelModeReply, nullptr, kOwnStatus},
    {329, &CIrcEngine::OnCreationTime, nullptr, kOwnStatus},
    {332, &CIrcEngine::OnTopicReply, nullptr, IRCS_TOPIC},
    {333, &CIrcEngine::OnTopicWhoTime, nullptr, kOwnStatus},
    {341, &CIrcEngine::OnInvitingReply, nullptr, kOwnStatus},
    {351, &CIrcEngine::OnVersionReply, nullptr, kOwnStatus},
    {352, &CIrcEngine::OnWhoReply, nullptr, kOwnStatus},
    {353, &CIrcEngine::OnNamesReply, nullptr, kOwnStatus},
    {364, &CIrcEngine::OnLinksReply, nullptr, kOwnStatus},
    {365, &CIrcEngine::OnEndOfReplies, nullptr, kOwnStatus},
    {366, &CIrcEngine::OnEndOfNames, nullptr, kOwnStatus},
    {367, &CIrcEngine::OnBanListEntry, nullptr, kOwnStatus},
    {368, &CIrcEngine::OnEndOfBanList, nullptr, kOwnStatus},
    {369, &CIrcEngine::OnEndOfWhowas, "0", IRCS_WHOWAS},
    {372, &CIrcEngine::OnMotdLine, nullptr, kOwnStatus},
    {374, &CIrcEngine::OnEndOfReplies, nullptr, kOwnStatus},
    {375, &CIrcEngine::OnMotdLine, nullptr, kOwnStatus},
    {376, &CIrcEngine::OnMotdLine, nullptr, kOwnStatus},
    {381, &CIrcEngine::OnYoureOper, nullptr, kOwnStatus},
    {384, &CIrcEngine::OnMyPortIs, nullptr, kOwnStatus},
    {385, &CIrcEngine::OnNoLongerOper, nullptr, kOwnStatus},
    {394, &CIrcEngine::OnEndOfReplies, nullptr, kOwnStatus},
    {401, &CIrcEngine::OnNoSuchNick, nullptr, kOwnStatus},
    {403, &CIrcEngine::OnNoSuchChannel, nullptr, kOwnStatus},
    {421, &CIrcEngine::OnUnknownCommand, nullptr, IRCS_ERROR},
    {432, &CIrcEngine::OnPlainReply, nullptr, IRCS_ERROR},
    {433, &CIrcEngine::OnNickInUse, nullptr, kOwnStatus},
    {451, &CIrcEngine::OnNotRegistered, nullptr, IRCS_ERROR},
    {462, &CIrcEngine::OnAlreadyRegistered, nullptr, kOwnStatus},
    {463, &CIrcEngine::OnRefused, nullptr, IRCS_ERROR},
    {464, &CIrcEngine::OnPasswordIncorrect, nullptr, IRCS_ERROR},
    {465, &CIrcEngine::OnRefused, nullptr, IRCS_ERROR},
    {471, &CIrcEngine::OnJoinFailure, nullptr, IRCS_ERROR},
    {473, &CIrcEngine::OnJoinFailure, nullptr, IRCS_ERROR},
    {474, &CIrcEngine::OnJoinFailure, nullptr, IRCS_ERROR},
    {475, &CIrcEngine::OnJoinFailure, nullptr, IRCS_ERROR},
    {476, &CIrcEngine::OnJoinFailure, nullptr, IRCS_ERROR},
};

// A linear scan: the first row with the number wins, and a number that is not in the table gives
// null. The search does not depend on the ascending order.
const CIrcEngine::NumericRow* CIrcEngine::FindNumeric(int nNumber) {
  for (const auto& row : s_numerics)
    if (row.nNumber == nNumber) return &row;
  return nullptr;
}

void CIrcEngine::OnNumeric(int nNumber, const Params& split) {
  // A copy, so that the base can be moved without changing the caller's split.
  Params p = split;
  p.nBase = 2;  // after the verb and our own nick
  // A reply with nothing after our nick is dropped, reaching neither a handler nor the generic
  // display.
  if (!p.Has(0)) return;
  const NumericRow* row = FindNumeric(nNumber);
  if (!row) {
    ShowGenericReply(p);
    return;
  }
  (this->*row->handler)(p);
  // These run after the handler and overwrite whatever it set. For example, rows 321 to 323 always
  // end with message id "-1", and row 318 always ends with IRCS_WHOIS_END.
  if (row->pszMsgId) SetMsgId(row->pszMsgId);
  if (row->nStatus != kOwnStatus) SetStatus(row->nStatus);
}

void CIrcEngine::ShowGenericReply(const Params& p) {
  // The id "0" is set before showing, so a reply from an incomplete handler never keeps an id that
  // the handler may have set.
  SetMsgId("0");
  ShowReply(p, 0);
}

// The rows' handlers ------------------------------------------------------------

void CIrcEngine::OnWelcome(const Params& p) {
  // The row then sets IRCS_REGISTERED as the status.
  m_server.bRegistered = true;
  ShowReply(p, 0);
}

void CIrcEngine::OnYourHost(const Params& p) {
  // The "*** " prefix makes a 002 text such as "Your host is ..." begin with the exact prefix that
  // IdentifyServer looks for.
  IdentifyServer("*** " + p.Join(0));
  ShowReply(p, 0);
}

void CIrcEngine::OnPlainReply(const Params& p) { ShowReply(p, 0); }

void CIrcEngine::OnEndOfReplies(const Params& p) {
  // While kShowEndOfMsgs is false, every end-of-list number routed here shows nothing and leaves
  // the message id alone.
  if (!kShowEndOfMsgs) return;
  SetMsgId("0");
  ShowReply(p, 0);
}

void CIrcEngine::OnUserModeReply(const Params& p) {
  ShowText("%s Your user mode is \"%s\"", "***", p[0].c_str());
}

void CIrcEngine::OnStatsUptime(const Params& p) {
  const CString text = p.Join(0);
  const CString name = ServerName();
  // A sender whose start matches the server name, ignoring case, counts as our server and gets no
  // "from" suffix; any other sender is named.
  if (m_strSender.Left(name.GetLength()).CompareNoCase(name) == 0)
    ShowText("%s %s", "***", text.c_str());
  else
    ShowText("%s %s from (%s)", "***", text.c_str(), IrcShown(m_strSender).c_str());
}

void CIrcEngine::OnCountReply(const Params& p) {
  CString count = p.Join(0);
  // Colons are removed from the joined words, so "5 :operators online" shows as "There are 5
  // operators online".
  count.Remove(':');
  ShowNotice("There are %s", count.c_str());
}

// Local and global user counts: the counts come again in the text.
void CIrcEngine::OnUserCounts(const Params& p) {
  // When the trailing index lies before the base, the text sentence is missing and the reply is
  // shown like any other number's. Otherwise only words[nTrailing] is shown, without the count
  // parameters before it.
  if (p.nTrailing < p.nBase) {
    ShowGenericReply(p);
    return;
  }
  SetMsgId("0");
  ShowText("%s %s", "***", p.words[static_cast<size_t>(p.nTrailing)].c_str());
}

void CIrcEngine::OnUserhostReply(const Params& p) {
  ShowReply(p, 0);
  // The USERHOST query at the queue head is taken off once its reply has arrived; a head of any
  // other kind stays.
  if (Head() && Head()->nKind == QUERY_USERHOST) PopHead();
}

void CIrcEngine::OnEndOfWho(const Params&) { ShowText("End of /WHO"); }

void CIrcEngine::OnListStart(const Params&) { ShowText("*** %-20s%-5s  %s", "Channel", "Users", "Topic"); }

void CIrcEngine::OnListEnd(const Params&) { ShowText("End of /LIST"); }

// RPL_CREATIONTIME: the channel and the time it was made, in seconds since
// 1970.
void CIrcEngine::OnCreationTime(const Params& p) {
  // A missing time, or one that IrcToLong reads as 0 or below, is treated as a reply not in the
  // expected form.
  if (!p.Has(1) || IrcToLong(p[1]) <= 0) {
    ShowGenericReply(p);
    return;
  }
  SetMsgId(p[0]);
  ShowText("%s Channel %s was created %s", "***", IrcShown(p[0]).c_str(),
           IrcDateText(IrcToLong(p[1])).c_str());
}

// RPL_TOPICWHOTIME: the channel, who set its topic, and when.
void CIrcEngine::OnTopicWhoTime(const Params& p) {
  if (!p.Has(2) || IrcToLong(p[2]) <= 0) {
    ShowGenericReply(p);
    return;
  }
  CString setter = p[1];
  // A setter given as nick!user@host is cut to the nick. The check bang > 0 keeps a setter that
  // begins with '!' whole.
  if (int bang = setter.Find('!'); bang > 0) setter = setter.Left(bang);
  SetMsgId(p[0]);
  ShowText("%s Topic for %s set by %s on %s", "***", IrcShown(p[0]).c_str(), IrcShown(setter).c_str(),
           IrcDateText(IrcToLong(p[2])).c_str());
}

void CIrcEngine::OnInvitingReply(const Params& p) {
  if (!p.Has(1)) return;
  ShowText("%s invites %s to %s", "***", IrcShown(p[0]).c_str(), IrcShown(p[1]).c_str());
  SetMsgId(p[1]);
}

void CIrcEngine::OnVersionReply(const Params& p) {
  // With three parameters the order is version, server, comments. With fewer, the joined rest is
  // shown as the server and p[0] is shown after it.
  if (p.Has(2))
    ShowText("%s Server %s: %s %s", "***", IrcShown(p[1]).c_str(), IrcShown(p[0]).c_str(),
             IrcShownWords(p.Join(2)).c_str());
  else
    ShowText("%s Server %s: %s", "***", IrcShownWords(p.Join(1)).c_str(), IrcShown(p[0]).c_str());
}

void CIrcEngine::OnLinksReply(const Params& p) {
  // With three or more parameters, the two masks and the rest are shown in columns; with fewer,
  // two columns are shown.
  if (p.Has(2))
    ShowText("%s %-20s %-20s %s", "***", IrcShown(p[0]).c_str(), IrcShown(p[1]).c_str(),
             IrcShownWords(p.Join(2)).c_str());
  else
    ShowText("%s %-20s %s", "***", IrcShown(p[0]).c_str(), IrcShownWords(p.Join(1)).c_str());
}

void CIrcEngine::OnEndOfNames(const Params& p) {
  // The end-of-names for the channel our own join waits on is not shown. It moves that channel
  // into m_strCompletedNames and counts it, so that the following 324 is applied to the channel in
  // OnChannelModeReply instead of being shown.
  if (!m_strPendingNames.IsEmpty() && m_strPendingNames.CompareNoCase(p[0]) == 0) {
    m_strCompletedNames = m_strPendingNames;
    m_strPendingNames.Empty();
    ++m_nCompletedNames;
    SetStatus(IRCS_NAMES_DONE);
  } else {
    // Any other end-of-names is shown, including one for a different channel while a join is
    // waiting.
    SetMsgId("-2");
    ShowText("End of /NAMES");
  }
}

void CIrcEngine::OnBanListEntry(const Params& p) {
  // Ban-list entries are collected only while our own ban request is open; otherwise they are
  // shown like any reply.
  if (!m_bBanRequest) {
    ShowGenericReply(p);
    return;
  }
  AddBans(p[0], p[1], 0);
}

void CIrcEngine::OnEndOfBanList(const Params& p) {
  if (!m_bBanRequest) {
    ShowGenericReply(p);
    return;
  }
  // The end of the list closes the request, so later 367 and 368 replies are shown again.
  m_bBanRequest = false;
}

void CIrcEngine::OnEndOfWhowas(const Params&) {
  if (kShowEndOfMsgs) ShowNotice("End of /WHOWAS");
}

void CIrcEngine::OnMotdLine(const Params& p) { ShowText("%s %s", "***", IrcShownWords(p.Join(0)).c_str()); }

void CIrcEngine::OnYoureOper(const Params& p) {
  m_server.bOper = true;
  m_server.nModes |= 8 | 4;
  ShowReply(p, 0);
}

void CIrcEngine::OnMyPortIs(const Params& p) {
  ShowText("%s %s %s", "***", IrcShownWords(p.Join(0)).c_str(), IrcShown(OurNick()).c_str());
}

void CIrcEngine::OnNoLongerOper(const Params& p) {
  m_server.bOper = false;
  ShowReply(p, 0);
}

void CIrcEngine::OnUnknownCommand(const Params& p) {
  const CString text = p.Join(0);
  // A 421 whose text begins with ISON or USERHOST means the server lacks that query command.
  // OnUnsupportedQuery handles it, and the reply itself is not shown.
  if (StartsWith(text, "ISON") || StartsWith(text, "USERHOST"))
    OnUnsupportedQuery(text);
  else
    ShowReply(p, 0);
}

void CIrcEngine::OnNickInUse(const Params& p) {
  ShowReply(p, 0);
  // A taken nick is an error only before registration: the status becomes IRCS_ERROR and 433 is
  // kept in m_nLastNumeric. Once registered, the reply is only shown.
  if (!m_server.bRegistered) {
    SetStatus(IRCS_ERROR);
    m_nLastNumeric = 433;
  }
}

void CIrcEngine::OnNotRegistered(const Params&) {
  ShowNotice("Your registration with the server is not complete. Please try again");
}

void CIrcEngine::OnAlreadyRegistered(const Params&) { SendToServer("NICK %s", OurNick().c_str()); }

// Refused by the server (no permission for this host, or banned from it):
// its channels are gone with it.
void CIrcEngine::OnRefused(const Params& p) {
  RemoveServerChannels(0);
  m_server.bRegistered = false;
  m_server.bOper = false;
  ShowReply(p, 0);
}

void CIrcEngine::OnPasswordIncorrect(const Params&) { ShowNotice("Password incorrect"); }

// Example: "*** Your host is srv1, running version 2.7.2" gives rest "srv1, running version
// 2.7.2". The first comma (4) ends the name "srv1", the first blank (5) starts " running version
// ", and the version is "2.7.2", which is class 2.
void CIrcEngine::IdentifyServer(const CString& text) {
  static const char kHost[] = "*** Your host is ";
  static const char kRunning[] = " running version ";
  if (!StartsWith(text, kHost)) return;
  const CString rest = text.Mid(static_cast<int>(std::strlen(kHost)));
  int end = rest.FindOneOf(", ");
  // The name is cut at the first comma or blank and limited to 79 characters; the version below is
  // limited to 19.
  CString name = (end < 0 ? rest : rest.Left(end)).Left(79);
  int blank = rest.Find(' ');
  // A text that does not follow this form leaves the server record untouched.
  if (blank < 0 || !StartsWith(rest.Mid(blank), kRunning)) return;
  CString version = rest.Mid(blank + static_cast<int>(std::strlen(kRunning))).Left(19);

  Server& server = m_server;
  // The whole record, its query queue and WHOIS record included, is replaced by a default one and
  // then refilled from the connection's server, port and nick.
  server = Server();
  server.strName = m_strConnServer;
  server.nPort = m_nConnPort;
  server.strNick = m_strConnNick;
  server.nModes = 1;
  server.bRegistered = true;
  int bracket = name.Find('[');
  if (bracket >= 0) name = name.Left(bracket);
  // Versions starting with 2.5, 2.6 and 2.7 give classes 0, 1 and 2; anything else gives 3.
  // OnChannelModeReply and OnWhoisOperator branch on this class.
  if (StartsWith(version, "2.5"))
    server.nVersionClass = 0;
  else if (StartsWith(version, "2.6"))
    server.nVersionClass = 1;
  else if (StartsWith(version, "2.7"))
    server.nVersionClass = 2;
  else
    server.nVersionClass = 3;
  server.strVersion = version;
  server.strOwnName = name;
}

void CIrcEngine::OnChannelModeReply(const Params& p) {
  CString channel, modes;
  // For class 0 the whole reply is taken as the modes and the channel stays empty; the branch
  // below then falls back to the channel whose names last completed.
  if (m_server.nVersionClass > 0) {
    channel = p[0];
    modes = p.JoinWords(1);
  } else {
    modes = p.JoinWords(0);
  }
  if (m_nCompletedNames > 0) {
    // The reply to the MODE that our own join asked for.
    if (Channel* record = FindChannel(channel.IsEmpty() ? m_strCompletedNames : channel, 0))
      ApplyChannelModes(*record, modes);
    // Each 324 taken here undoes one count from OnEndOfNames and is not shown.
    --m_nCompletedNames;
    m_strCompletedNames.Empty();
    return;
  }
  if (!channel.IsEmpty()) {
    SetMsgId(channel);
    ShowText("%s Channel mode for %s is \"%s\"", "***", IrcShown(channel).c_str(),
             IrcShownWords(modes).c_str());
  } else {
    ShowText("%s Channel mode is \"%s\"", "***", IrcShownWords(modes).c_str());
  }
}

void CIrcEngine::OnTopicReply(const Params& p) {
  // Only a reply that names a channel updates that channel's stored topic, without formatting;
  // otherwise the sender becomes the message id.
  if (p.Has(1) && IsChannel(p[0])) {
    const CString topic = IrcShownWords(p.Join(1));
    SetMsgId(p[0]);
    ShowText("%s %s's topic is: %s", "***", IrcShown(p[0]).c_str(), topic.c_str());
    if (Channel* channel = FindChannel(p[0], 0)) channel->strTopic = IrcStripFormatting(topic);
    return;
  }
  SetMsgId(m_strSender);
  ShowText("%s Topic is: %s", "***", IrcShownWords(p.Join(0)).c_str());
}

void CIrcEngine::OnNoSuchChannel(const Params& p) {
  if (!p.Has(0) || !p.Has(1)) return;
  const CString name = ServerName();
  // Only a 403 from our own server removes the channel and is shown; one from any other sender is
  // dropped silently.
  if (m_strSender.Left(name.GetLength()).CompareNoCase(name) != 0) return;
  RemoveChannel(p[0], 0);
  ShowText("%s %s: %s", "***", IrcShown(p[0]).c_str(), IrcShownWords(p.Join(1)).c_str());
  SetStatus(IRCS_ERROR);
}

// The server's own words ("Cannot join channel (+k)") say what ours say;
// the channel and one reason are shown.
void CIrcEngine::OnJoinFailure(const Params& p) {
  RemoveChannel(p[0], 0);
  const char* pszReason = nullptr;
  // The verb is the reply's number.
  switch (IrcToInt(p.words[0])) {
    case 471:
      pszReason = "Channel is full.";
      break;
    case 473:
      pszReason = "Channel is invite-only.";
      break;
    case 474:
      pszReason = "You are banned from this channel.";
      break;
    case 475:
      pszReason = "Channel key is incorrect.";
      break;
    default:
      pszReason = "Channel mask is incorrect.";
      break;
  }
  ShowText("%s %s: %s", "***", IrcShown(p[0]).c_str(), pszReason);
}

bool CIrcEngine::PassesListFilter(const CString& channel, int nUsers) const {
  // A zero bound means no bound: with nMin 5 and nMax 0, 5 users or more pass. An empty pattern
  // matches every channel.
  if (m_listFilter.nMin && nUsers < m_listFilter.nMin) return false;
  if (m_listFilter.nMax && nUsers > m_listFilter.nMax) return false;
  return m_listFilter.strPattern.IsEmpty() || WildcardMatch(m_listFilter.strPattern, channel);
}

void CIrcEngine::OnListEntry(const Params& p) {
  if (!p.Has(0) || !p.Has(1)) return;
  if (!PassesListFilter(p[0], IrcToInt(p[1]))) return;
  std::string topic = p.Join(2).str();
  IrcStripFormatting(topic.data());
  IrcCleanText(topic.data());
  // A channel given as "*" is listed as "Private".
  const char* channel = p[0] == "*" ? "Private" : p[0].c_str();
  ShowText("*** %-20s %-5s  %s", channel, p[1].c_str(), topic.c_str());
}

void CIrcEngine::OnWhoReply(const Params& p) {
  SetMsgId("-3");
  if (!p.Has(5)) return;
  const CString& status = p[5];
  const CString hopsAndName = p.Join(6);
  // A status beginning with 'S' skips the operator filter, prints "Channel" in the first column,
  // and keeps the hop count with the name.
  if (status[0] == 'S') {
    ShowText("%-20s %-9s \t%-3s\t%s@%s (%s)", "Channel", p[4].c_str(), status.c_str(), p[1].c_str(),
             p[2].c_str(), hopsAndName.c_str());
    return;
  }
  // With bit 1 of m_nWhoFilter set, only rows whose status has '*' second are shown: "H*" passes,
  // while "H" and "G@" do not.
  if ((m_nWhoFilter & 1) && (status.GetLength() < 2 || status[1] != '*')) return;
  int blank = hopsAndName.Find(' ');
  // The hop count before the first blank is dropped, so "3 Some Name" shows "Some Name"; without a
  // blank the name is empty.
  CString fullName = blank >= 0 ? hopsAndName.Mid(blank + 1) : CString();
  ShowText("%-20s %-9s \t%-3s\t%s@%s (%s)", p[0].c_str(), p[4].c_str(), status.c_str(), p[1].c_str(),
           p[2].c_str(), fullName.c_str());
}
