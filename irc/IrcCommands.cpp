// Typed lines: the command table, abbreviations, the command handlers and
// the message sender.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBox.h"

namespace {

// A row flag: the command runs only when typed in full, as BYE, EXIT, LINKS, QUIT and SIGNOFF
// require.
constexpr unsigned kNoAbbreviation = 1;

// Whether word (upper case) is a beginning of name.
bool IsBeginningOf(const CString& word, const char* pszName) {
  // Compares bytes, so word must be upper case to match the upper-case names. An empty word begins
  // every name, and a word longer than the name begins none: "WHO" begins "WHOIS", but "WHOISX"
  // does not.
  return std::string_view(pszName).substr(0, word.view().size()) == word.view();
}

CString Upper(CString text) {
  text.MakeUpper();
  return text;
}

// A command line of the words given, blank-separated, the empty ones left
// out: a command whose last argument is empty must not end in a blank.
CString Words(std::initializer_list<CString> words) {
  CString line;
  for (const CString& word : words) {
    if (word.IsEmpty()) continue;
    if (!line.IsEmpty()) line += ' ';
    line += word;
  }
  return line;
}

}  // namespace

// Sorted by byte order of the names; row 0 is never found by a search.
const CIrcEngine::CommandRow CIrcEngine::s_commands[104] = {
    {"", nullptr, nullptr, 0},
    {"#", nullptr, nullptr, 0},
    {":", nullptr, nullptr, 0},
    {"ADMIN", nullptr, nullptr, 0},
    {"ALIAS", nullptr, nullptr, 0},
    {"ASSIGN", nullptr, nullptr, 0},
    {"AWAY", "AWAY", &CIrcEngine::OnAway, 0},
    {"BIND", nullptr, nullptr, 0},
    {"BYE", "QUIT", &CIrcEngine::OnQuitCommand, kNoAbbreviation},
    {"CD", nullptr, nullptr, 0},
    {"CHANNEL", "JOIN", &CIrcEngine::OnJoinCommand, 0},
    {"CLEAR", nullptr, nullptr, 0},
    {"COMMENT", nullptr, nullptr, 0},
    {"CONNECT", nullptr, nullptr, 0},
    {"CTCC", nullptr, nullptr, 0},
    {"CTCP", nullptr, nullptr, 0},
    {"DATE", nullptr, nullptr, 0},
    {"DCC", nullptr, nullptr, 0},
    {"DEOP", nullptr, nullptr, 0},
    {"DESCRIBE", nullptr, &CIrcEngine::OnDescribe, 0},
    {"DIE", nullptr, nullptr, 0},
    {"DIGRAPH", nullptr, nullptr, 0},
    {"ECHO", nullptr, nullptr, 0},
    {"ENCRYPT", nullptr, nullptr, 0},
    {"EVAL", nullptr, nullptr, 0},
    {"EXEC", nullptr, nullptr, 0},
    {"EXIT", "QUIT", &CIrcEngine::OnQuitCommand, kNoAbbreviation},
    {"FLUSH", nullptr, nullptr, 0},
    {"FOREACH", nullptr, nullptr, 0},
    {"HASH", nullptr, nullptr, 0},
    {"HELP", nullptr, nullptr, 0},
    {"HISTORY", nullptr, nullptr, 0},
    {"HOOK", nullptr, &CIrcEngine::OnHook, 0},
    {"HOST", nullptr, nullptr, 0},
    {"IF", nullptr, nullptr, 0},
    {"IGNORE", nullptr, &CIrcEngine::OnIgnoreCommand, 0},
    {"INFO", nullptr, nullptr, 0},
    {"INPUT", nullptr, nullptr, 0},
    {"INVITE", "INVITE", &CIrcEngine::OnInviteCommand, 0},
    {"ISON", nullptr, nullptr, 0},
    {"JOIN", "JOIN", &CIrcEngine::OnJoinCommand, 0},
    {"KICK", "KICK", &CIrcEngine::OnKickCommand, 0},
    {"KILL", nullptr, nullptr, 0},
    {"LASTLOG", nullptr, nullptr, 0},
    {"LEAVE", "PART", &CIrcEngine::OnChannelCommand, 0},
    {"LINKS", nullptr, nullptr, kNoAbbreviation},
    {"LIST", "LIST", &CIrcEngine::OnListCommand, 0},
    {"LOAD", nullptr, nullptr, 0},
    {"LUSERS", nullptr, nullptr, 0},
    {"ME", nullptr, &CIrcEngine::OnMe, 0},
    {"MLIST", nullptr, nullptr, 0},
    {"MLOAD", nullptr, nullptr, 0},
    {"MODE", "MODE", &CIrcEngine::OnChannelCommand, 0},
    {"MOTD", nullptr, nullptr, 0},
    {"MSG", "PRIVMSG", &CIrcEngine::OnMessageCommand, 0},
    {"NAMES", "NAMES", &CIrcEngine::OnListCommand, 0},
    {"NICK", "NICK", &CIrcEngine::OnNickCommand, 0},
    {"NOTE", nullptr, nullptr, 0},
    {"NOTICE", "NOTICE", &CIrcEngine::OnMessageCommand, 0},
    {"NOTIFY", nullptr, &CIrcEngine::OnNotifyCommand, 0},
    {"ON", nullptr, nullptr, 0},
    {"OPER", nullptr, nullptr, 0},
    {"PARSEKEY", nullptr, nullptr, 0},
    {"PART", "PART", &CIrcEngine::OnChannelCommand, 0},
    {"PING", nullptr, &CIrcEngine::OnPingCommand, 0},
    {"QUERY", nullptr, &CIrcEngine::OnQueryCommand, 0},
    {"QUIT", "QUIT", &CIrcEngine::OnQuitCommand, kNoAbbreviation},
    {"QUOTE", nullptr, nullptr, 0},
    {"REDIRECT", nullptr, nullptr, 0},
    {"REHASH", nullptr, nullptr, 0},
    {"REQUEST", nullptr, nullptr, 0},
    {"RESTART", nullptr, nullptr, 0},
    {"SAVE", nullptr, nullptr, 0},
    {"SAY", nullptr, nullptr, 0},
    {"SEND", nullptr, nullptr, 0},
    {"SENDLINE", nullptr, nullptr, 0},
    {"SERVER", nullptr, nullptr, 0},
    {"SET", nullptr, nullptr, 0},
    {"SIGNOFF", "QUIT", &CIrcEngine::OnQuitCommand, kNoAbbreviation},
    {"SLEEP", nullptr, nullptr, 0},
    {"SQUIT", nullptr, nullptr, 0},
    {"STATS", nullptr, nullptr, 0},
    {"SUMMON", nullptr, nullptr, 0},
    {"TIME", nullptr, nullptr, 0},
    {"TIMER", nullptr, nullptr, 0},
    {"TOPIC", "TOPIC", &CIrcEngine::OnTopicCommand, 0},
    {"TRACE", nullptr, nullptr, 0},
    {"TYPE", nullptr, nullptr, 0},
    {"USERHOST", nullptr, nullptr, 0},
    {"USERS", nullptr, nullptr, 0},
    {"VERSION", "VERSION", &CIrcEngine::OnVersionCommand, 0},
    {"VOICE", nullptr, nullptr, 0},
    {"WAIT", nullptr, nullptr, 0},
    {"WALL", nullptr, nullptr, 0},
    {"WALLOPS", nullptr, nullptr, 0},
    {"WHICH", nullptr, nullptr, 0},
    {"WHILE", nullptr, nullptr, 0},
    {"WHO", "WHO", &CIrcEngine::OnWhoCommand, 0},
    {"WHOIS", "WHOIS", &CIrcEngine::OnWhoisCommand, 0},
    {"WHOWAS", "WHOWAS", &CIrcEngine::OnWhoisCommand, 0},
    {"WINDOW", nullptr, nullptr, 0},
    {"XECHO", nullptr, nullptr, 0},
    {"XTRA", nullptr, nullptr, 0},
    {"XTYPE", nullptr, nullptr, 0},
};

// A query nick in the window takes precedence over its channel.
CString CIrcEngine::MessageReceiver(const Window& window) const {
  return window.strQueryNick.IsEmpty() ? window.strChannel : window.strQueryNick;
}

// Lines starting with ' or @ are dropped, and lines without a leading '/' go to the window's
// receiver as a message. After the slash, "/'" and "/@" are dropped, and a second slash,
// optionally followed by '^', is skipped, so "//^join #a" runs JOIN. Example: "/join #a key" gives
// the word "JOIN" and the args "#a key".
void CIrcEngine::ParseCommandLine(const CString& line) {
  if (line.IsEmpty() || line[0] == '\'' || line[0] == '@') return;
  if (line[0] != '/') {
    SendMessageText(MessageReceiver(CurrentWindow()), line, nullptr);
    return;
  }
  if (line.GetLength() > 1 && (line[1] == '\'' || line[1] == '@')) return;
  int start = 1;
  if (line.GetLength() > start && line[start] == '/') {
    ++start;
    if (line.GetLength() > start && line[start] == '^') ++start;
  }
  int blank = line.Find(' ', start);
  CString word = blank < 0 ? line.Mid(start) : line.Mid(start, blank - start);
  CString args = blank < 0 ? CString() : line.Mid(blank + 1);
  word.MakeUpper();
  if (!word.IsEmpty() && word[0] == '!') return;
  RunCommand(word, args);
}

void CIrcEngine::RunCommand(CString word, const CString& args) {
  // The table is sorted, so the rows that begin with the word are adjacent;
  // count them and keep the lowest.
  int nFirst = -1, nMatches = 0;
  // An empty word ("/" alone) goes to row 0, which has no handler and is reported as an unknown
  // command.
  if (word.IsEmpty()) {
    nFirst = 0;
    nMatches = 1;
  } else {
    for (int i = 1; i < 104; ++i) {
      if (!IsBeginningOf(word, s_commands[i].pszName)) continue;
      if (nFirst < 0) nFirst = i;
      ++nMatches;
    }
  }
  // A word that matches no name but equals our nick sends the arguments as an action, as /ME does.
  if (nMatches == 0) {
    if (IsOurNick(word))
      OnMe(nullptr, args);
    else
      ShowNotice("Unknown command: %s", word.c_str());
    return;
  }
  const CommandRow& row = s_commands[nFirst];
  // A name sorts before every longer name it begins, so the lowest match is the exact one whenever
  // one exists. Example: "WHO" matches WHO, WHOIS and WHOWAS and runs WHO. "WH" also matches WHICH
  // and WHILE and is refused as ambiguous. "SIG" matches only SIGNOFF but is refused by its flag,
  // while "VER" runs VERSION.
  bool bExact = std::strlen(row.pszName) == static_cast<size_t>(word.GetLength());
  if (!bExact && nMatches > 1) {
    ShowNotice("Command %s is unknown", word.c_str());
    return;
  }
  if (!bExact && (row.nFlags & kNoAbbreviation)) {
    ShowNotice("Novice user may not abbreviate the %s command", row.pszName);
    return;
  }
  // Rows without a handler are names the table lists but the engine does not run.
  if (!row.handler) {
    ShowNotice("%s: command unknown", row.pszName);
    return;
  }
  (this->*row.handler)(row.pszVerb ? row.pszVerb : "", args);
}

// Every target gets the whole text: a text too long for one message goes in
// as many as it takes, each cut between two characters (a character cut in
// two would garble the text for everyone reading it), the target's messages
// one after another. Each message is shown as it went.
void CIrcEngine::SendMessageText(const CString& targets, const CString& text, const char* pszVerb) {
  // The sent status is set even when the text is empty and nothing goes out.
  SetStatus(IRCS_SENT);
  if (text.IsEmpty()) return;
  // Only a verb of "NOTICE" sends notices; any other verb, null included, sends PRIVMSG.
  const bool bNotice = pszVerb && std::strcmp(pszVerb, "NOTICE") == 0;
  const char* verb = bNotice ? "NOTICE" : "PRIVMSG";
  // targets is comma-separated. Reading up to and including the length catches the last target,
  // and empty entries between commas are skipped.
  for (int start = 0; start <= targets.GetLength();) {
    int comma = targets.Find(',', start);
    if (comma < 0) comma = targets.GetLength();
    CString target = targets.Mid(start, comma - start);
    start = comma + 1;
    if (target.IsEmpty()) continue;
    // A target made of a lone double quote sends the text itself as a raw server line, with an
    // empty shown text.
    if (target == "\"") {
      SendOutgoing(text.str(), CString());
      continue;
    }
    // The target's own bytes go out (a channel's name in the server's
    // charset): the room left for the text is counted in them.
    const std::string head = std::string(verb) + " " + target.str() + " :";
    // Messages to a channel that some window shows are echoed as "> text"; notices and all other
    // targets get the "<MSG to ...>" or "<NOTICE to ...>" form.
    const bool bInWindow = IsChannel(target) && !bNotice && IsShown(target, false);
    for (const CString& piece : MessagePieces(text, MessageRoom(head.size()))) {
      CString shown;
      if (bInWindow)
        shown.Format("%c %s", '>', piece.c_str());
      else
        shown.Format(bNotice ? "<NOTICE to %s> %s" : "<MSG to %s> %s", IrcShown(target).c_str(),
                     piece.c_str());
      SendOutgoing(head + piece.str(), shown);
    }
    // Non-channel targets are remembered for the "." shortcut of /MSG and /QUERY; channels are
    // not.
    if (!IsChannel(target)) m_strLastSentTo = target;
  }
}

// Each ACTION keeps its CTCP quotes: a piece without its closing one would
// reach the others as a plain message.
void CIrcEngine::SendAction(const CString& target, const CString& text, const CString& shownHead) {
  const std::string head = "PRIVMSG " + target.str() + " :\001ACTION ";
  // One byte is held back from the room for the closing \001 added after each piece.
  for (const CString& piece : MessagePieces(text, MessageRoom(head.size() + 1)))
    SendOutgoing(head + piece.str() + '\001', shownHead + piece);
}

void CIrcEngine::OnJoinCommand(const char*, CString args) {
  SetStatus(IRCS_ERROR);
  // Servers of version class 0 get the CHANNEL verb, all others JOIN.
  const char* verb = m_server.nVersionClass == 0 ? "CHANNEL" : "JOIN";
  CString channel = IrcTakeWord(args);
  if (channel.IsEmpty()) {
    ShowNotice("Argument(s) required");
    return;
  }
  // Any beginning of "-INVITE" in any case, such as "-inv", joins m_strInvited instead of a named
  // channel.
  if (IsBeginningOf(Upper(channel), "-INVITE")) {
    if (m_strInvited.IsEmpty())
      ShowNotice("You have no invitation to a channel");
    else
      SendToServer("%s %s", verb, m_strInvited.c_str());
    return;
  }
  // Joining a channel we are already on only moves it: every window loses it, the current window
  // shows it, and the record's window becomes the current one. Nothing is sent.
  if (IsOnChannel(channel)) {
    IsShown(channel, true);
    SetCurrentChannel(CurrentWindow(), channel);
    // Its lines go to the window that took it, as after a join.
    FindChannel(channel, 0)->nWindow = m_nCurWindow;
    ShowNotice("You are already on %s", IrcShown(channel).c_str());
    return;
  }
  // Words leaves out an empty key, so the line never ends in a blank.
  SendToServer("%s", Words({verb, channel, args}).c_str());
  // The channel is stored in the window's strWaiting so that CreateChannel hands the joined
  // channel to this window; names longer than 200 characters are not stored.
  if (channel.GetLength() > 200) {
    AfxMessageBox("Waiting channel buffer overflow", MB_OK);
    CurrentWindow().strWaiting.Empty();
    m_nLastNumeric = 0;
  } else {
    CurrentWindow().strWaiting = channel;
    m_nLastNumeric = 1;
  }
}

void CIrcEngine::OnMessageCommand(const char* pszVerb, CString args) {
  SetStatus(IRCS_SENT);
  CString target = IrcTakeWord(args);
  if (target.IsEmpty()) {
    ShowNotice("Please specify a target");
    return;
  }
  // "." stands for the last nick a message went to, "," for the last sender and "*" for the
  // current window's channel. The rest of the line is the text, and an empty text sends nothing.
  if (target == ".") {
    if (m_strLastSentTo.IsEmpty()) {
      ShowNotice("You have not sent a message to anyone yet");
      return;
    }
    target = m_strLastSentTo;
  } else if (target == ",") {
    if (m_strLastSender.IsEmpty()) {
      ShowNotice("You have not received a message from anyone yet");
      return;
    }
    target = m_strLastSender;
  } else if (target == "*") {
    target = CurrentWindow().strChannel;
  }
  SendMessageText(target, args, pszVerb);
}

void CIrcEngine::OnNickCommand(const char*, CString args) {
  CString word = IrcTakeWord(args);
  if (word.IsEmpty()) {
    ShowNotice("Argument required");
    return;
  }
  std::string buffer = word.str();
  // A nick that IrcNickCutAtNonAscii reports is refused outright; otherwise IsValidNick, given a
  // copy of the word's bytes, returns the nick to send or null.
  const char* nick = IrcNickCutAtNonAscii(word) ? nullptr : IsValidNick(buffer.data());
  if (nick) {
    SendToServer("NICK %s", nick);
    return;
  }
  // A refused nick also sets the message id "0" and the sent status.
  SetMsgId("0");
  SetStatus(IRCS_SENT);
  ShowNotice(": Not a valid nickname");
}

void CIrcEngine::OnInviteCommand(const char* pszVerb, CString args) {
  CString nick = IrcTakeWord(args);
  // Without a nick, the verb goes out with whatever remains of the line.
  if (nick.IsEmpty()) {
    SendToServer("%s", Words({pszVerb, args}).c_str());
    return;
  }
  CString channel = IrcTakeWord(args);
  // The channel defaults to the current window's; if that is empty too, Words leaves it out.
  if (channel.IsEmpty()) channel = CurrentWindow().strChannel;
  SendToServer("%s", Words({pszVerb, nick, channel}).c_str());
}

// Serves both WHOIS and WHOWAS: one word is required, and the rest is passed unchanged.
void CIrcEngine::OnWhoisCommand(const char* pszVerb, CString args) {
  CString word = IrcTakeWord(args);
  if (word.IsEmpty()) {
    ShowNotice("Argument(s) required");
    return;
  }
  SendToServer("%s", Words({pszVerb, word, args}).c_str());
}

void CIrcEngine::OnQueryCommand(const char*, CString args) {
  CString word = IrcTakeWord(args);
  Window& window = CurrentWindow();
  // With no word, the window's query ends, if it has one.
  if (word.IsEmpty()) {
    if (window.strQueryNick.IsEmpty()) {
      ShowNotice("You have no open query session");
      return;
    }
    ShowNotice("End conversation with %s", IrcShownWords(window.strQueryNick).c_str());
    SetStatus(IRCS_QUERY_END);
    window.strQueryNick.Empty();
    return;
  }
  CString nick = word;
  if (word == ".")
    nick = m_strLastSentTo;
  else if (word == ",")
    nick = m_strLastSender;
  else if (word == "*")
    nick = window.strChannel;
  // ".", "," and "*" resolve as in /MSG. A resolved name that is empty or starts with '%' is
  // refused, and the word typed is named when the resolved name is empty.
  if (nick.IsEmpty() || nick[0] == '%') {
    ShowNotice("%s: invalid nickname", IrcShown(nick.IsEmpty() ? word : nick).c_str());
    return;
  }
  ShowNotice("Begin conversation with %s", IrcShown(nick).c_str());
  // The nick replaces any earlier query, so plain lines typed in this window now go to it.
  window.strQueryNick = nick;
  SetMsgId(nick);
  SetStatus(IRCS_QUERY_BEGIN);
}

void CIrcEngine::OnTopicCommand(const char* pszVerb, CString args) {
  CString word = IrcTakeWord(args);
  if (word.IsEmpty()) {
    ShowNotice("Missing argument");
    return;
  }
  // When the first word is a channel, the rest is its new topic; with no rest, the topic is only
  // asked for.
  if (IsChannel(word)) {
    CString first = IrcTakeWord(args);
    if (first.IsEmpty()) {
      SendToServer("%s %s", pszVerb, word.c_str());
      return;
    }
    CString topic = args.IsEmpty() ? first : first + " " + args;
    SendToServer("%s %s :%s", pszVerb, word.c_str(), topic.c_str());
    return;
  }
  // Otherwise every word is the topic of the current window's channel: "/topic hello world" typed
  // in #a sends "TOPIC #a :hello world".
  CString topic = args.IsEmpty() ? word : word + " " + args;
  SendToServer("%s %s :%s", pszVerb, CurrentWindow().strChannel.c_str(), topic.c_str());
}

void CIrcEngine::OnMe(const char*, CString args) {
  SetStatus(IRCS_SENT);
  if (args.IsEmpty()) {
    ShowNotice("Command argument required");
    return;
  }
  CString receiver = MessageReceiver(CurrentWindow());
  if (receiver.IsEmpty()) {
    ShowNotice("No message receiver available");
    return;
  }
  // A receiver starting with '=' or '/' is replaced by the window's channel.
  if (receiver[0] == '=' || receiver[0] == '/') receiver = CurrentWindow().strChannel;
  SendAction(receiver, args, "* Describe> " + IrcShown(OurNick()) + " ");
}

void CIrcEngine::OnDescribe(const char*, CString args) {
  SetStatus(IRCS_SENT);
  CString target = IrcTakeWord(args);
  // Needs both a target and a text.
  if (target.IsEmpty() || args.IsEmpty()) {
    ShowNotice("argument(s) missing");
    return;
  }
  SendAction(target, args, "* Describe to " + IrcShown(target) + "> " + IrcShown(OurNick()) + " ");
}

void CIrcEngine::OnPingCommand(const char*, CString args) {
  // Without a target the time stamp would become the target; refuse instead.
  CString check = args;
  if (IrcTakeWord(check).IsEmpty()) {
    ShowNotice("Command argument required.");
    return;
  }
  CString text;
  // Appending "PING" and the time lets the same word scan pick out the target, the CTCP name and
  // its text. Example at time 12345: "/ping bob" gives the target "bob", the name "PING" and the
  // text "12345", while "/ping bob version" gives the name "VERSION" and the text "PING 12345".
  text.Format("%s PING %ld", args.c_str(), static_cast<long>(CTime::GetCurrentTime().GetTime()));
  CString target = IrcTakeWord(text);
  // "*" stands for the current window's channel.
  if (target == "*") target = CurrentWindow().strChannel;
  CString name = Upper(IrcTakeWord(text));
  if (name.IsEmpty()) name = "VERSION";
  SendCtcpRequest("PRIVMSG", target, name, text);
}

void CIrcEngine::OnVersionCommand(const char* pszVerb, CString) {
  ShowNotice("Client: Wendaro IRC Version %s", "1.00");
  SendToServer("%s", pszVerb);
}

void CIrcEngine::OnQuitCommand(const char*, CString args) {
  // An empty quit text is replaced by "Leaving".
  SendToServer("QUIT :%s", args.IsEmpty() ? "Leaving" : args.c_str());
  SetStatus(IRCS_USER_QUIT);
}

void CIrcEngine::OnAway(const char* pszVerb, CString args) {
  // An empty text still sends the verb with an empty trailing parameter and clears m_bAwayStamp;
  // any text sets it.
  SendToServer("%s :%s", pszVerb, args.c_str());
  m_server.strAway = args;
  m_bAwayStamp = !args.IsEmpty();
}

void CIrcEngine::OnKickCommand(const char* pszVerb, CString args) {
  CString channel = IrcTakeWord(args);
  // "*" stands for the current window's channel; the rest of the line is the kick comment, which
  // is sent even when empty.
  if (channel == "*") channel = CurrentWindow().strChannel;
  CString nick = IrcTakeWord(args);
  SendToServer("%s %s %s :%s", pszVerb, channel.c_str(), nick.c_str(), args.c_str());
}

// Serves PART, LEAVE and MODE: "*" stands for the current window's channel, and the rest is passed
// unchanged.
void CIrcEngine::OnChannelCommand(const char* pszVerb, CString args) {
  CString channel = IrcTakeWord(args);
  if (channel == "*") channel = CurrentWindow().strChannel;
  SendToServer("%s", Words({pszVerb, channel, args}).c_str());
}

// Only checks for an argument; nothing is sent.
void CIrcEngine::OnHook(const char*, CString args) {
  if (args.IsEmpty()) ShowNotice("You must supply an argument to HOOK");
}

// Switches may be abbreviated and are read in any case. "-MAX" and "-MIN" take the next word as a
// number, "-ALL" is ignored, and the refused ones stop the command. Every other word, other dashed
// words included, becomes the pattern, and the last one wins.
void CIrcEngine::OnListCommand(const char* pszVerb, CString args) {
  static const char* const refused[] = {"-PUBLIC", "-PRIVATE", "-TOPIC", "-WIDE", "-USERS", "-NAME"};
  ListFilter filter;
  CString pattern;
  for (CString word = IrcTakeWord(args); !word.IsEmpty(); word = IrcTakeWord(args)) {
    if (word[0] == '-') {
      CString upper = Upper(word);
      if (IsBeginningOf(upper, "-MAX")) {
        filter.nMax = IrcToInt(IrcTakeWord(args));
        continue;
      }
      if (IsBeginningOf(upper, "-MIN")) {
        filter.nMin = IrcToInt(IrcTakeWord(args));
        continue;
      }
      if (IsBeginningOf(upper, "-ALL")) continue;
      for (const char* name : refused) {
        if (IsBeginningOf(upper, name)) {
          ShowNotice("%s: unknown switch", word.c_str());
          return;
        }
      }
    }
    pattern = word;
  }
  // A pattern containing '*' is kept for the local filter and not sent, so the server lists
  // everything and PassesListFilter matches the replies. Example: "/list -min 5 #irc*" sets nMin
  // from "5", keeps "#irc*" and sends "LIST".
  if (pattern == "*") pattern = CurrentWindow().strChannel;
  if (pattern.Find('*') >= 0) {
    filter.strPattern = pattern;
    pattern.Empty();
  }
  // The filter is replaced on every call, so limits from an earlier listing do not carry over.
  m_listFilter = filter;
  SendToServer("%s", Words({pszVerb, pattern}).c_str());
}

void CIrcEngine::OnWhoCommand(const char* pszVerb, CString args) {
  static const char* const refused[] = {"LUSERS",  "CHOPS",    "HOSTS", "HERE", "AWAY",
                                        "SERVERS", "REALNAME", "NAME",  "NICK", "FILE"};
  // The operators filter is reset on every call.
  m_nWhoFilter = 0;
  CString pattern;
  bool bAnyWord = false;
  for (CString word = IrcTakeWord(args); !word.IsEmpty(); word = IrcTakeWord(args)) {
    bAnyWord = true;
    if (word[0] == '-') {
      // A dash followed by a digit, such as "-1", is taken as the pattern, not as a switch.
      if (word.GetLength() > 1 && word[1] >= '0' && word[1] <= '9') {
        pattern = word;
        continue;
      }
      if (word.GetLength() == 1) {
        ShowNotice("Argument is unknown or missing");
        return;
      }
      CString name = Upper(word.Mid(1));
      // Any beginning of OPERATORS, such as "-o", sets filter bit 1; any other dashed word stops
      // the command with a notice.
      if (IsBeginningOf(name, "OPERATORS")) {
        m_nWhoFilter |= 1;
        continue;
      }
      for (const char* switchName : refused) {
        if (IsBeginningOf(name, switchName)) {
          ShowNotice("%s: unknown switch", word.Mid(1).c_str());
          return;
        }
      }
      ShowNotice("argument is unknown or missing");
      return;
    }
    if (word == "*") {
      if (CurrentWindow().strChannel.IsEmpty()) {
        ShowNotice("%s: You are not on a channel yet. I need a specific argument :)", pszVerb);
        return;
      }
      pattern = CurrentWindow().strChannel;
      continue;
    }
    pattern = word;
  }
  // A line with no words at all is refused.
  if (!bAnyWord) {
    ShowNotice("Please specify reqired argument(s)");
    return;
  }
  // An operators filter with no pattern asks for "*.*", so "/who -o" sends "WHO *.* o".
  if ((m_nWhoFilter & 1) && pattern.IsEmpty()) pattern = "*.*";
  SendToServer("%s", Words({pszVerb, pattern, (m_nWhoFilter & 1) ? "o" : ""}).c_str());
}
