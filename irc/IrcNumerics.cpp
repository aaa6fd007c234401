// Numeric replies (RFC 1459 §6): registration, server identification,
// channel modes and topics, join failures, the LIST and WHO filters.
#include <cstdlib>
#include <cstring>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"

namespace {

// End-of-list replies are shown.
constexpr bool kShowEndOfMsgs = true;

bool StartsWith(const CString& text, const char* pszPrefix) {
  return std::strncmp(text, pszPrefix, std::strlen(pszPrefix)) == 0;
}

}  // namespace

void CIrcEngine::OnNumeric(int nNumber, const Params& split) {
  Params p = split;
  p.nBase = 2;  // after the verb and our own nick
  if (!p.Has(0)) return;
  if (OnNumericOwn(nNumber, p)) return;
  SetMsgId("0");
  ShowReply(p, 0);
}

// The replies with their own handling; false for the generic display.
bool CIrcEngine::OnNumericOwn(int nNumber, const Params& p) {
  const CString text = p.Join(0);
  switch (nNumber) {
    case 1:
      m_server.bRegistered = true;
      ShowReply(p, 0);
      SetStatus(IRCS_REGISTERED);
      return true;
    case 2:
      IdentifyServer("*** " + text);
      ShowReply(p, 0);
      return true;
    case 4:
      ShowReply(p, 0);
      return true;
    case 302:
      ShowReply(p, 0);
      if (Head() && Head()->nKind == QUERY_USERHOST) PopHead();
      return true;
    case 432:
      ShowReply(p, 0);
      SetStatus(IRCS_ERROR);
      return true;
    case 252:
    case 253:
    case 254: {
      CString count = text;
      count.Remove(':');
      ShowNotice("There are %s", count.c_str());
      return true;
    }
    case 219:
    case 232:
    case 365:
    case 374:
    case 394:
      if (kShowEndOfMsgs) {
        SetMsgId("0");
        ShowReply(p, 0);
      }
      return true;
    case 221:
      ShowText("%s Your user mode is \"%s\"", "***", p[0].c_str());
      return true;
    case 242: {
      const CString name = ServerName();
      if (m_strSender.Left(name.GetLength()).CompareNoCase(name) == 0)
        ShowText("%s %s", "***", text.c_str());
      else
        ShowText("%s %s from (%s)", "***", text.c_str(), m_strSender.c_str());
      return true;
    }
    case 301:
      OnAwayReply(p);
      return true;
    case 303:
      OnIsonReply(p);
      return true;
    case 311:
    case 312:
    case 313:
    case 316:
    case 317:
    case 319:
      if (nNumber == 311) OnWhoisUser(p);
      if (nNumber == 312) OnWhoisServer(p);
      if (nNumber == 313) OnWhoisOperator(p);
      if (nNumber == 316) OnWhoisChanOp(p);
      if (nNumber == 317) OnWhoisIdle(p);
      if (nNumber == 319) OnWhoisChannels(p);
      SetMsgId("0");
      SetStatus(IRCS_WHOIS);
      return true;
    case 314:
      OnWhowasUser(p);
      SetMsgId("0");
      SetStatus(IRCS_WHOWAS);
      return true;
    case 318:
      OnWhoisEnd(p);
      SetMsgId("0");
      SetStatus(IRCS_WHOIS_END);
      return true;
    case 315:
      SetMsgId("-3");
      ShowText("End of /WHO");
      return true;
    case 321:
      SetMsgId("-1");
      ShowText("*** %-20s%-5s  %s", "Channel", "Users", "Topic");
      return true;
    case 322:
      SetMsgId("-1");
      OnListEntry(p);
      return true;
    case 323:
      SetMsgId("-1");
      ShowText("End of /LIST");
      return true;
    case 324:
      OnChannelModeReply(p);
      return true;
    case 329:
      // RPL_CREATIONTIME: the channel and the time it was made, in seconds
      // since 1970.
      if (!p.Has(1) || IrcToLong(p[1]) <= 0) return false;
      SetMsgId(p[0]);
      ShowText("%s Channel %s was created %s", "***", p[0].c_str(), IrcDateText(IrcToLong(p[1])).c_str());
      return true;
    case 332:
      OnTopicReply(p);
      SetStatus(IRCS_TOPIC);
      return true;
    case 333: {
      // RPL_TOPICWHOTIME: the channel, who set its topic, and when.
      if (!p.Has(2) || IrcToLong(p[2]) <= 0) return false;
      CString setter = p[1];
      if (int bang = setter.Find('!'); bang > 0) setter = setter.Left(bang);
      SetMsgId(p[0]);
      ShowText("%s Topic for %s set by %s on %s", "***", p[0].c_str(), setter.c_str(),
               IrcDateText(IrcToLong(p[2])).c_str());
      return true;
    }
    case 265:
    case 266:
      // Local and global user counts: the counts come again in the text.
      if (p.nTrailing < p.nBase) return false;
      SetMsgId("0");
      ShowText("%s %s", "***", p.words[static_cast<size_t>(p.nTrailing)].c_str());
      return true;
    case 341:
      if (p.Has(1)) {
        ShowText("%s invites %s to %s", "***", p[0].c_str(), p[1].c_str());
        SetMsgId(p[1]);
      }
      return true;
    case 351:
      if (p.Has(2))
        ShowText("%s Server %s: %s %s", "***", p[1].c_str(), p[0].c_str(), p.Join(2).c_str());
      else
        ShowText("%s Server %s: %s", "***", p.Join(1).c_str(), p[0].c_str());
      return true;
    case 352:
      OnWhoReply(p);
      return true;
    case 353:
      OnNamesReply(p);
      return true;
    case 364:
      if (p.Has(2))
        ShowText("%s %-20s %-20s %s", "***", p[0].c_str(), p[1].c_str(), p.Join(2).c_str());
      else
        ShowText("%s %-20s %s", "***", p[0].c_str(), p.Join(1).c_str());
      return true;
    case 366:
      if (!m_strPendingNames.IsEmpty() && m_strPendingNames.CompareNoCase(p[0]) == 0) {
        m_strCompletedNames = m_strPendingNames;
        m_strPendingNames.Empty();
        ++m_nCompletedNames;
        SetStatus(IRCS_NAMES_DONE);
      } else {
        SetMsgId("-2");
        ShowText("End of /NAMES");
      }
      return true;
    case 367:
      if (!m_bBanRequest) return false;
      AddBans(p[0], p[1], 0);
      return true;
    case 368:
      if (!m_bBanRequest) return false;
      m_bBanRequest = false;
      return true;
    case 369:
      if (kShowEndOfMsgs) ShowNotice("End of /WHOWAS");
      SetMsgId("0");
      SetStatus(IRCS_WHOWAS);
      return true;
    case 372:
    case 375:
    case 376:
      ShowText("%s %s", "***", text.c_str());
      return true;
    case 381:
      m_server.bOper = true;
      m_server.nModes |= 8 | 4;
      ShowReply(p, 0);
      return true;
    case 384:
      ShowText("%s %s %s", "***", text.c_str(), OurNick().c_str());
      return true;
    case 385:
      m_server.bOper = false;
      ShowReply(p, 0);
      return true;
    case 401:
      OnNoSuchNick(p);
      return true;
    case 403:
      OnNoSuchChannel(p);
      return true;
    case 421:
      if (StartsWith(text, "ISON") || StartsWith(text, "USERHOST"))
        OnUnsupportedQuery(text);
      else
        ShowReply(p, 0);
      SetStatus(IRCS_ERROR);
      return true;
    case 433:
      ShowReply(p, 0);
      if (!m_server.bRegistered) {
        SetStatus(IRCS_ERROR);
        m_nLastNumeric = 433;
      }
      return true;
    case 451:
      ShowNotice("Your registration with the server is not complete. Please try again");
      SetStatus(IRCS_ERROR);
      return true;
    case 462:
      SendToServer("NICK %s", OurNick().c_str());
      return true;
    case 463:
    case 465:
      RemoveServerChannels(0);
      m_server.bRegistered = false;
      m_server.bOper = false;
      ShowReply(p, 0);
      SetStatus(IRCS_ERROR);
      return true;
    case 464:
      ShowNotice("Password incorrect");
      SetStatus(IRCS_ERROR);
      return true;
    case 471:
    case 473:
    case 474:
    case 475:
    case 476:
      OnJoinFailure(nNumber, p);
      SetStatus(IRCS_ERROR);
      return true;
    default:
      return false;
  }
}

void CIrcEngine::IdentifyServer(const CString& text) {
  static const char kHost[] = "*** Your host is ";
  static const char kRunning[] = " running version ";
  if (!StartsWith(text, kHost)) return;
  const CString rest = text.Mid(static_cast<int>(std::strlen(kHost)));
  int end = rest.FindOneOf(", ");
  CString name = (end < 0 ? rest : rest.Left(end)).Left(79);
  int blank = rest.Find(' ');
  if (blank < 0 || !StartsWith(rest.Mid(blank), kRunning)) return;
  CString version = rest.Mid(blank + static_cast<int>(std::strlen(kRunning))).Left(19);

  Server& server = m_server;
  server = Server();
  server.strName = m_strConnServer;
  server.nPort = m_nConnPort;
  server.strNick = m_strConnNick;
  server.nModes = 1;
  server.bRegistered = true;
  int bracket = name.Find('[');
  if (bracket >= 0) name = name.Left(bracket);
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
    --m_nCompletedNames;
    m_strCompletedNames.Empty();
    return;
  }
  if (!channel.IsEmpty()) {
    SetMsgId(channel);
    ShowText("%s Channel mode for %s is \"%s\"", "***", channel.c_str(), modes.c_str());
  } else {
    ShowText("%s Channel mode is \"%s\"", "***", modes.c_str());
  }
}

void CIrcEngine::OnTopicReply(const Params& p) {
  if (p.Has(1) && IsChannel(p[0])) {
    const CString topic = p.Join(1);
    SetMsgId(p[0]);
    ShowText("%s %s's topic is: %s", "***", p[0].c_str(), topic.c_str());
    if (Channel* channel = FindChannel(p[0], 0)) channel->strTopic = IrcStripFormatting(topic);
    return;
  }
  SetMsgId(m_strSender);
  ShowText("%s Topic is: %s", "***", p.Join(0).c_str());
}

void CIrcEngine::OnNoSuchChannel(const Params& p) {
  if (!p.Has(0) || !p.Has(1)) return;
  const CString name = ServerName();
  if (m_strSender.Left(name.GetLength()).CompareNoCase(name) != 0) return;
  RemoveChannel(p[0], 0);
  ShowText("%s %s: %s", "***", p[0].c_str(), p.Join(1).c_str());
  SetStatus(IRCS_ERROR);
}

// The server's own words ("Cannot join channel (+k)") say what ours say;
// the channel and one reason are shown.
void CIrcEngine::OnJoinFailure(int nNumber, const Params& p) {
  RemoveChannel(p[0], 0);
  const char* pszReason = nullptr;
  switch (nNumber) {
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
  ShowText("%s %s: %s", "***", p[0].c_str(), pszReason);
}

bool CIrcEngine::PassesListFilter(const CString& channel, int nUsers) const {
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
  const char* channel = p[0] == "*" ? "Private" : p[0].c_str();
  ShowText("*** %-20s %-5s  %s", channel, p[1].c_str(), topic.c_str());
}

void CIrcEngine::OnWhoReply(const Params& p) {
  SetMsgId("-3");
  if (!p.Has(5)) return;
  const CString& status = p[5];
  const CString hopsAndName = p.Join(6);
  if (status[0] == 'S') {
    ShowText("%-20s %-9s \t%-3s\t%s@%s (%s)", "Channel", p[4].c_str(), status.c_str(), p[1].c_str(),
             p[2].c_str(), hopsAndName.c_str());
    return;
  }
  if ((m_nWhoFilter & 1) && (status.GetLength() < 2 || status[1] != '*')) return;
  int blank = hopsAndName.Find(' ');
  CString fullName = blank >= 0 ? hopsAndName.Mid(blank + 1) : CString();
  ShowText("%-20s %-9s \t%-3s\t%s@%s (%s)", p[0].c_str(), p[4].c_str(), status.c_str(), p[1].c_str(),
           p[2].c_str(), fullName.c_str());
}
