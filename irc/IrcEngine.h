#pragma once
// The chat engine: turns IRC server lines and typed command lines into four
// results per line — the command text to send to the server, the text to
// show, a routing key (the message id) and a status code — and keeps the
// engine's picture of the session: our nick, the server, the channels we are
// on with their modes, members and bans, the window records, the ignore and
// notify lists and the queue of pending WHOIS/ISON queries. It holds no
// socket and no window; the session document owns both.
//
// The session's call table is this object: the document creates one engine
// when the session starts (construction does what the engine's
// initialisation did) and deletes it with the session. Its public operations
// are the call table's slots, in slot order; slots 22 and 23 stay empty.
//
// Per received line the document calls ParseServerLine, then
// GetCmdToServer, GetDisplayText, GetMsgId and GetStatusCode in that order;
// per typed line ParseUserLine and then the same four. It sends the command
// text first and then routes the display text with GetTargetWindows. The
// outputs of one line are valid until the next ParseServerLine or
// ParseUserLine. One thread; no operation may be called from inside another.
//
// Texts are 8-bit and zero-terminated. The command text holds at most 511
// characters (several commands separated by CR LF), the display text at most
// 1023 (several lines separated by CR LF; a text that starts with "*** " is
// an engine notice), the message id at most 200. Longer results are cut.
// Nick and channel comparisons ignore ASCII case; IRC verbs and CTCP names
// do not.

#include <array>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/String.h"

// Status codes of a line (GetStatusCode).
enum : int {
  IRCS_NONE = 0,            // server lines; own message already routed
  IRCS_QUERY_BEGIN = 1,     // /QUERY nick: a conversation begins (id: the nick)
  IRCS_OWN_NICK = 2,        // the server confirmed our nick change (id: new nick)
  IRCS_ERROR = 3,           // feedback and errors (id "-6" for a server ERROR)
  IRCS_INVITED = 4,         // an invitation to us is shown
  IRCS_SENT = 5,            // the user sent a message (routed to the current window)
  IRCS_REGISTERED = 6,      // 001: registration complete
  IRCS_NICK = 7,            // another user changed nick (id: new nick)
  IRCS_JOIN = 8,            // another user joined (id: the channel)
  IRCS_PART = 9,            // a user left a channel (id: the channel)
  IRCS_KICK = 10,           // another user was kicked (id: the channel)
  IRCS_QUIT = 11,           // a user quit (routed by the quitter's channels)
  IRCS_NAMES_DONE = 12,     // end of the member list asked for after our join
  IRCS_NAMES = 13,          // a member list line (id: the channel, or "-2")
  IRCS_USER_QUIT = 14,      // the user typed /QUIT, /BYE, /EXIT or /SIGNOFF
  IRCS_TOPIC_CHANGED = 15,  // a topic was changed (id: the channel)
  IRCS_TOPIC = 16,          // the topic reply (id: the channel)
  IRCS_OP_CHANGE = 17,      // operator status of someone else changed
  IRCS_WHOIS = 18,          // a WHOIS reply line (id "0")
  IRCS_WHOIS_END = 19,      // end of WHOIS (id "0")
  IRCS_WHOWAS = 20,         // a WHOWAS reply line or its end (id "0")
  IRCS_PRIVATE = 21,        // a private message or notice to us (id: sender)
  IRCS_QUERY_END = 22,      // /QUERY without argument ends a conversation
  IRCS_USER_MODE = 23,      // a user mode change (id "0")
  IRCS_TYPED = 24,          // a typed line no handler gave another code
  IRCS_JOINED = 25,         // we joined a channel (id: the channel)
  IRCS_KICKED = 26,         // we were kicked (id: the channel)
  IRCS_MODE_US = 27,        // a channel mode change that names us
  IRCS_MODE = 28,           // any other channel mode change
};

// Ignore levels (bit values).
enum : unsigned {
  IRC_IGNORE_MSGS = 1,
  IRC_IGNORE_PUBLIC = 2,
  IRC_IGNORE_WALLS = 4,
  IRC_IGNORE_WALLOPS = 8,
  IRC_IGNORE_INVITES = 16,
  IRC_IGNORE_NOTICES = 32,
  IRC_IGNORE_NOTES = 64,
  IRC_IGNORE_CTCPS = 128,
  IRC_IGNORE_CRAP = 256,
  IRC_IGNORE_ALL = 511,
};

// One joined channel as GetChannelRecords reports it. pszName points into the
// engine and stays valid until the next ParseServerLine or ParseUserLine.
struct IRC_CHANNEL_RECORD {
  const char* pszName = nullptr;
  int nLimit = 0;
  int bOp = 0;
  int nWindow = 0;
};

// One member of a channel.
struct IRC_NICK {
  CString strNick;
  int bOp = 0;  // channel operator
};

// The members of a channel in ascending order of their nicks (ASCII case
// ignored), at most one entry per nick. Inserting, finding and removing are
// logarithmic, so channels of thousands of members stay fast.
class CIrcNickList {
  using Map = std::map<std::string, IRC_NICK>;  // key: the nick in lower case

 public:
  class const_iterator {
   public:
    explicit const_iterator(Map::const_iterator it) : m_it(it) {}
    const IRC_NICK& operator*() const { return m_it->second; }
    const IRC_NICK* operator->() const { return &m_it->second; }
    const_iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return m_it == other.m_it; }

   private:
    Map::const_iterator m_it;
  };

  const_iterator begin() const { return const_iterator(m_map.begin()); }
  const_iterator end() const { return const_iterator(m_map.end()); }
  int GetCount() const { return static_cast<int>(m_map.size()); }
  bool IsEmpty() const { return m_map.empty(); }

  // Adds or replaces the entry of the nick.
  void Add(const char* pszNick, int bOp);
  // Null when the nick is not listed.
  IRC_NICK* Find(const char* pszNick);
  const IRC_NICK* Find(const char* pszNick) const;
  bool Remove(const char* pszNick);
  void RemoveAll() { m_map.clear(); }

 private:
  Map m_map;
};

class CIrcEngine {
 public:
  // The longest command text: a server takes 512 bytes with the CR LF
  // that ends the line.
  static constexpr size_t kCmdLimit = 510;
  // The most text one message of a typed line carries: the 420 bytes the
  // input line takes, which leave room on the line a server relays for the
  // prefix it puts before it (the sender's nick, user and host).
  static constexpr size_t kMessageText = 420;
  // The room counted for our user and host in the prefix a server relays
  // our messages with, until a line of ours from the server shows them: a
  // user name of 10 bytes and a host name of 63, as servers let them be.
  static constexpr size_t kUserHostRoom = 74;

  CIrcEngine();
  ~CIrcEngine();
  CIrcEngine(const CIrcEngine&) = delete;
  CIrcEngine& operator=(const CIrcEngine&) = delete;

  // Slot 0: the connection's parameters (server name, port, the nick given at
  // connect time, the host name the provider assigned, the login name). Values
  // longer than their fields (127 characters; the nick 20, the login 19) are
  // cut. Returns 1.
  int SetConnectParams(const char* pszServer, int nPort, const char* pszNick, const char* pszHost,
                       const char* pszLogin);
  // Slot 1: one server line without its CR LF. Returns 1.
  int ParseServerLine(const char* pszLine);
  // Slot 2: a line typed in window nWindow (0-9; others count as 0). nCount is
  // not used. Returns the last-numeric word: 1 or 0 after /JOIN (whether the
  // channel became the window's waiting channel), else 0.
  int ParseUserLine(const char* pszLine, int nWindow, int nCount);
  // Slots 3 and 4: copy the command text or the display text into a buffer of
  // nSize bytes and empty the engine's copy. A text that does not fit shows a
  // message box naming the operation, leaves the buffer empty and returns 0;
  // otherwise the length copied.
  int GetCmdToServer(char* pBuffer, int nSize);
  int GetDisplayText(char* pBuffer, int nSize);
  // Slot 5: the message id (kept): empty, "0" (the window the user typed in),
  // "-1" channel list, "-2" names list, "-3" WHO output, "-6" server ERROR, a
  // channel or a nick. Overflow as for slot 3.
  int GetMsgId(char* pBuffer, int nSize);
  // Slot 6.
  int GetStatusCode() const { return m_nStatus; }
  // Slot 7: the windows that must show the display text, as decimal window
  // indices each followed by pszSeparator, the last separator removed; a
  // negative entry ("-1" ... "-6") means a list. Returns the number of
  // entries (at least 1: "0", the server window, when nothing else fits).
  // The text is cut at nSize - 1 characters. Reading a line's targets after
  // an own message (status 5) sets the status to 0; after a quit (status 11)
  // it consumes the quitter's channel list.
  int GetTargetWindows(char* pBuffer, int nSize, const char* pszSeparator);
  // Slot 8: the channel of the latest invitation to us (empty when none).
  int GetInvitedChannel(char* pBuffer, int nSize);
  // Slot 9: releases window record nWindow (0-9; others are ignored). When it
  // was the current window, the server window (0) becomes current.
  void FreeWindow(int nWindow);
  // Slot 10: fills records[0..nMax-1] with the channels of server nServer (-1
  // means 0) in list order; returns the number filled.
  int GetChannelRecords(IRC_CHANNEL_RECORD* const* ppRecords, int nMax, int nServer);
  // Slot 11: clears the session: outputs, current window and nick, connection
  // parameters, window records, the channels, and the server's port, flags and
  // version class. The ignore and notify lists and the query queue stay.
  void ResetEngine();
  // Slot 12: marks window record nWindow in use with a conversation partner.
  void OpenQueryWindow(int nWindow, const char* pszNick);
  // Slot 13: the channel's members, each nick followed by pszSeparator in
  // pNames, each operator flag ("1"/"0") followed by it in pFlags, stopping
  // before an entry that does not fit either buffer; the count as decimal
  // text in pCount (at least 12 bytes). Returns the length of the names text.
  int GetChanUsers(const char* pszChannel, char* pNames, int nNamesSize, char* pFlags, int nFlagsSize,
                   char* pCount, const char* pszSeparator);
  // Slot 14: the channel's topic (0 and empty when none). Overflow as slot 3.
  int GetChanTopic(const char* pszChannel, char* pBuffer, int nSize);
  // Slot 15: the channel's mode text: the letters of its modes in the order
  // "iklmnpst", then " key" and " limit" when set.
  int GetChanModeString(const char* pszChannel, char* pBuffer, int nSize);
  // Slot 16: operator flag ('0'/'1'), limit and key, separated.
  int GetChanInfo(const char* pszChannel, char* pBuffer, int nSize, const char* pszSeparator);
  // Slot 17: invisible (2/0), server notices (8/0), wallops (4/0), IRC
  // operator (1/0), each followed by the separator, then the away message.
  int GetServerModes(char* pBuffer, int nSize, const char* pszSeparator);
  // Slot 18: appends the channel's ban masks to pBuffer (holding nSize bytes;
  // empty on entry), separated by pszSeparator, stopping before one that does
  // not fit; the count as decimal text in pCount (at least 12 bytes).
  int GetChanBans(const char* pszChannel, char* pBuffer, int nSize, char* pCount, const char* pszSeparator);
  // Slot 19: the ignore list, one "PATTERN: LEVELS" line per entry, lines
  // separated by CR LF, cut at nSize - 1 characters. Empties the display text.
  int GetIgnoreList(char* pBuffer, int nSize);
  // Slot 20: the conversation partner(s) of window nWindow, empty when none or
  // when it does not fit.
  int GetWindowQueryNick(char* pBuffer, int nWindow, int nSize);
  // Slot 21.
  int GetLastNumeric() const { return m_nLastNumeric; }

  // A typed line whose messages do not all fit into one line's outputs (a
  // long text, many targets) leaves the rest waiting: each call puts the
  // next of them into the outputs, as ParseUserLine put the first (status
  // 5, the same message id), and returns 1; 0 when nothing waits. The
  // document calls it after ParseUserLine until it returns 0. The next
  // ParseUserLine or ParseServerLine drops what still waits.
  int ContinueUserLine();
  // The typed line asked for a command longer than the server takes that
  // cannot be sent in parts (its outputs hold it cut).
  bool CommandTooLong() const { return m_bTooLong; }

  // Sets the last-numeric word to 0 (the connection dialog, after it handled
  // a refused nick).
  void ClearLastNumeric() { m_nLastNumeric = 0; }
  // Makes window nWindow (0-9; others count as 0) the one the user typed in
  // last, where replies without a window of their own go.
  void SetCurrentWindow(int nWindow);
  // Whether the name is a channel name on the server we are on (its version
  // decides the signs a channel name begins with).
  bool IsChannel(const char* pszName) const;
  // The members of a channel we are on (server 0), or null; valid until the
  // next ParseServerLine or ParseUserLine.
  const CIrcNickList* GetChanNickList(const char* pszChannel) const;
  // Whether we are on the channel (server 0): its members list our nick.
  bool IsOnChannel(const char* pszChannel) const;

 private:
  // Parameters of a server line: entry 0 is the verb. A parameter introduced
  // by ':' (the trailing one) takes the rest of the line.
  struct Params {
    std::vector<CString> words;
    int nTrailing = -1;  // index of the entry that came after ':'
    int nBase = 0;       // index of p0 for the handler at hand
    int Count() const { return static_cast<int>(words.size()) - nBase; }
    bool Has(int i) const { return i >= 0 && i < Count(); }
    // p_i, or an empty text when missing.
    const CString& operator[](int i) const;
    // p_i to the end as one text, the trailing parameter's ':' in place.
    CString Join(int i) const;
    // p_i to the end as words, blank-separated, without the trailing
    // parameter's ':' (RFC 2812 2.3.1 allows it before any last parameter,
    // so "+o :nick" and "+o nick" are one mode change).
    CString JoinWords(int i) const;
  };

  struct Window {
    bool bInUse = false;
    int nIndex = 0;
    CString strQueryNick;  // comma-separated when several
    CString strChannel;    // the current channel
    CString strWaiting;    // the channel a /JOIN from here asked for
    // The channel taken from this window (a kick, a part by the server): it
    // comes back here when we are put in it again, and no other channel is
    // shown here meanwhile.
    CString strLeft;
  };

  struct Channel {
    CString strName;
    int nServer = 0;
    unsigned nModes = 0;  // i 1, k 2, l 4, m 8, n 16, p 32, s 64, t 128
    int nLimit = 0;
    CString strKey;
    int bOp = 0;
    CString strTopic;
    int nWindow = 0;
    CIrcNickList nicks;
    std::multimap<std::string, CString> bans;  // key: the mask in lower case
  };

  enum class Completion { DeferredMessage, DeferredNotice, NotifySignOn, Ison };
  enum QueryKind { QUERY_WHOIS = 0, QUERY_ISON = 1, QUERY_USERHOST = 2 };

  struct Query {
    CString strTarget;
    CString strSaved;
    int nKind = QUERY_WHOIS;
    Completion completion = Completion::DeferredMessage;
  };

  struct Whois {
    CString strNick, strUser, strHost, strField4, strChannels, strFullName, strServer, strServerInfo, strAway;
    bool bOper = false, bChanOp = false, bEnd = false;
  };

  struct Server {
    CString strName;     // given at connect time
    CString strOwnName;  // from the 002 line
    int nPort = 0;
    CString strNick;
    CString strAway;
    bool bOper = false;
    int nVersionClass = 0;  // 0 "2.5", 1 "2.6", 2 "2.7", 3 other
    CString strVersion;
    bool bWhoisEnd = false;  // the server ends WHOIS replies with 318
    unsigned nModes = 0;     // 1 ISON/USERHOST, 2 invisible, 4 wallops, 8 notices
    bool bRegistered = false;
    std::deque<Query> queue;
    Whois whois;
    bool bCollecting = false, bAwayPending = false, bReplySequence = false;
  };

  struct ListFilter {
    int nMin = 0, nMax = 0, nSwitches = 0;
    CString strPattern;  // empty: none
  };

  struct Ignore {
    CString strPattern;  // upper case
    unsigned nIgnore = 0, nNever = 0, nHighlight = 0;
  };

  struct Notify {
    CString strNick;
    bool bPresent = false;
  };

  enum class IgnoreMode { Ignore, Never, Remove };
  using Handler = void (CIrcEngine::*)(const char* pszVerb, CString args);
  struct CommandRow {
    const char* pszName;
    const char* pszVerb;
    Handler handler;
    unsigned nFlags;  // 1: may not be abbreviated
  };
  struct CtcpRow;
  struct NumericRow;
  static const CommandRow s_commands[104];
  static const CtcpRow s_ctcpTable[12];
  static const CtcpRow* FindCtcp(const CString& name);
  static const NumericRow s_numerics[];
  static const NumericRow* FindNumeric(int nNumber);

  // Outputs (IrcEngine.cpp).
  void SendToServer(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void AppendToServer(int nFlag, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  void ShowText(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void ShowNotice(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void AppendText(int nFlag, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  void AppendNotice(int nFlag, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  void AddNotice(const CString& text);
  // A numeric reply from p_i on: "*** a: b" with the words before the
  // trailing parameter and the trailing text (split where the server put its
  // ':', never inside the text), "*** b" when the trailing parameter is p_i,
  // "*** a" when there is none.
  void ShowReply(const Params& p, int i);
  void SetMsgId(const char* pszId);
  void SetStatus(int nStatus) { m_nStatus = nStatus; }
  static int CopyOut(char* pDest, const std::string& source, int nSize, const char* pszMessage);
  static void SetBounded(std::string& buffer, const CString& text, size_t nLimit);
  static void AppendBounded(std::string& buffer, const CString& text, size_t nLimit);
  // One message of a typed line: its command and the line that shows it
  // (none for a raw command).
  struct Outgoing {
    std::string strCommand;
    CString strShown;
  };
  // Adds a message to the outputs while nothing waits and it fits whole,
  // else after what waits (ContinueUserLine). A command longer than a line
  // loses its end as SetBounded cuts it.
  void SendOutgoing(std::string command, const CString& shown);
  // The most text one message carries after nOverhead bytes of its command
  // (verb, target, ':'): the typed line's 420 bytes, less where the line
  // the server relays (with our prefix) has no room for them.
  size_t MessageRoom(size_t nOverhead) const;
  // The text in pieces of at most nMax bytes each, in order: cut at the
  // last blank that ends a word within nMax (that blank left out), else
  // between two characters, never after a blank; a piece of nothing but
  // blanks is left out. None for an empty text.
  static std::vector<CString> MessagePieces(const CString& text, size_t nMax);
  // The display text, bounded as AppendBounded bounds it but never cut
  // inside a UTF-8 character.
  void SetDisplay(const CString& text);
  void AppendDisplay(const CString& text);
  CString OurNick() const;
  CString ServerName() const;
  bool IsOurNick(const char* pszNick) const;
  Window& CurrentWindow() { return m_windows[static_cast<size_t>(m_nCurWindow)]; }
  void ClearOutputs();

  // Typed lines (IrcCommands.cpp).
  void ParseCommandLine(const CString& line);
  void RunCommand(CString word, const CString& args);
  void SendMessageText(const CString& targets, const CString& text, const char* pszVerb);
  // The text as CTCP ACTIONs to target, as many as it takes, each shown as
  // shownHead followed by its piece.
  void SendAction(const CString& target, const CString& text, const CString& shownHead);
  CString MessageReceiver(const Window& window) const;
  void OnAway(const char* pszVerb, CString args);
  void OnQuitCommand(const char* pszVerb, CString args);
  void OnJoinCommand(const char* pszVerb, CString args);
  void OnDescribe(const char* pszVerb, CString args);
  void OnHook(const char* pszVerb, CString args);
  void OnIgnoreCommand(const char* pszVerb, CString args);
  void OnInviteCommand(const char* pszVerb, CString args);
  void OnKickCommand(const char* pszVerb, CString args);
  void OnChannelCommand(const char* pszVerb, CString args);
  void OnListCommand(const char* pszVerb, CString args);
  void OnMe(const char* pszVerb, CString args);
  void OnMessageCommand(const char* pszVerb, CString args);
  void OnNickCommand(const char* pszVerb, CString args);
  void OnNotifyCommand(const char* pszVerb, CString args);
  void OnPingCommand(const char* pszVerb, CString args);
  void OnQueryCommand(const char* pszVerb, CString args);
  void OnTopicCommand(const char* pszVerb, CString args);
  void OnVersionCommand(const char* pszVerb, CString args);
  void OnWhoCommand(const char* pszVerb, CString args);
  void OnWhoisCommand(const char* pszVerb, CString args);

  // Server lines (IrcServerLines.cpp).
  static void SplitServerLine(const CString& line, CString& prefix, Params& params);
  void DispatchServerLine(const Params& params);
  int SenderIgnored(unsigned nLevel) const;
  bool NeedsUserHost(unsigned nLevel, int nResult) const;
  void AnswerIgnoring(const CString& nick, bool bFullStop);
  CString AwayStamp(const CString& text, bool bAngle) const;
  void OnServerJoin(const Params& p);
  void OnServerPart(const Params& p);
  void OnPrivmsg(const Params& p);
  void OnNotice(const Params& p);
  void OnServerNotice(const CString& text);
  void OnNote(const CString& text);
  void OnServerQuit(const Params& p);
  void OnServerNick(const Params& p);
  void OnServerKick(const Params& p);
  void OnServerKill(const Params& p);
  void OnServerInvite(const Params& p);
  void OnServerTopic(const Params& p);
  void OnServerMode(const Params& p);

  // Numeric replies (IrcNumerics.cpp): a number without a row is shown by
  // ShowGenericReply.
  void OnNumeric(int nNumber, const Params& p);
  void ShowGenericReply(const Params& p);
  void OnWelcome(const Params& p);
  void OnYourHost(const Params& p);
  void OnPlainReply(const Params& p);
  void OnEndOfReplies(const Params& p);
  void OnUserModeReply(const Params& p);
  void OnStatsUptime(const Params& p);
  void OnCountReply(const Params& p);
  void OnUserCounts(const Params& p);
  void OnUserhostReply(const Params& p);
  void OnEndOfWho(const Params& p);
  void OnListStart(const Params& p);
  void OnListEnd(const Params& p);
  void OnCreationTime(const Params& p);
  void OnTopicWhoTime(const Params& p);
  void OnInvitingReply(const Params& p);
  void OnVersionReply(const Params& p);
  void OnLinksReply(const Params& p);
  void OnEndOfNames(const Params& p);
  void OnBanListEntry(const Params& p);
  void OnEndOfBanList(const Params& p);
  void OnEndOfWhowas(const Params& p);
  void OnMotdLine(const Params& p);
  void OnYoureOper(const Params& p);
  void OnMyPortIs(const Params& p);
  void OnNoLongerOper(const Params& p);
  void OnUnknownCommand(const Params& p);
  void OnNickInUse(const Params& p);
  void OnNotRegistered(const Params& p);
  void OnAlreadyRegistered(const Params& p);
  void OnRefused(const Params& p);
  void OnPasswordIncorrect(const Params& p);
  void IdentifyServer(const CString& text);
  void OnChannelModeReply(const Params& p);
  void OnTopicReply(const Params& p);
  void OnNoSuchChannel(const Params& p);
  void OnJoinFailure(const Params& p);
  void OnListEntry(const Params& p);
  void OnWhoReply(const Params& p);
  bool PassesListFilter(const CString& channel, int nUsers) const;

  // Channels, members and window bindings (IrcChannels.cpp).
  Channel* FindChannel(const char* pszName, int nServer);
  const Channel* FindChannel(const char* pszName, int nServer) const;
  Channel* CreateChannel(const CString& name, int nServer);
  void RemoveChannel(const char* pszName, int nServer);
  void RemoveServerChannels(int nServer);
  void AddNick(const char* pszChannel, const CString& word, int nServer);
  void RemoveNick(const char* pszChannel, const char* pszNick, int nServer);
  void RenameNick(const CString& oldNick, const CString& newNick, int nServer);
  void RenameQueryNick(const CString& oldNick, const CString& newNick);
  bool NickOnChannel(const char* pszChannel, const char* pszNick) const;
  CString FirstNonHashChannel(int nServer) const;
  void AddBans(const char* pszChannel, const CString& text, int nServer);
  void RemoveBans(const char* pszChannel, const CString& text, int nServer);
  CString ModeText(const char* pszChannel) const;
  void ApplyChannelModes(Channel& channel, const CString& modes);
  void ApplyUserModes(const CString& modes);
  void SetCurrentChannel(Window& window, const CString& name);
  bool IsShown(const char* pszName, bool bClear);
  void ChooseNewCurrentChannel();
  void OnNamesReply(const Params& p);

  // CTCP (IrcCtcp.cpp).
  CString CtcpRequestFilter(const CString& sender, const CString& target, const CString& text);
  CString CtcpReplyFilter(const CString& sender, const CString& target, const CString& text);
  void SendCtcpRequest(const char* pszVerb, const CString& target, const char* pszName, const CString& text);
  void AddCtcpReply(const CString& nick, const char* pszName, const CString& text);
  void OnCtcpEcho(const CtcpRow& row, const CString& sender, const CString& target, const CString& args);
  void OnCtcpVersion(const CtcpRow& row, const CString& sender, const CString& target, const CString& args);
  void OnCtcpClientInfo(const CtcpRow& row, const CString& sender, const CString& target,
                        const CString& args);
  void OnCtcpTime(const CtcpRow& row, const CString& sender, const CString& target, const CString& args);
  void OnCtcpAction(const CtcpRow& row, const CString& sender, const CString& target, const CString& args);

  // Ignore and notify lists (IrcIgnore.cpp).
  int IgnoreCheck(const char* pszName, unsigned nLevel) const;
  int SenderCheck(const CString& nick, const CString* pUserHost, unsigned nLevel) const;
  int RemovePattern(const char* pszPattern);
  CString IgnoreListText() const;
  bool ApplyIgnoreLevel(const CString& patterns, unsigned nLevel, const char* pszLevel, IgnoreMode mode);
  void ShowNotifyList(bool bBoth);
  void NotifyPresence(const CString& nick, bool bPresent);

  // Pending queries and WHOIS replies (IrcQueries.cpp).
  void QueueQuery(int nKind, const CString& target, Completion completion, const CString& saved);
  Query* Head();
  void PopHead();
  void RunCompletion(const Query& query);
  bool HeadIsWhoisFor(const CString& nick);
  void OnWhoisUser(const Params& p);
  void OnWhoisServer(const Params& p);
  void OnWhoisOperator(const Params& p);
  void OnWhoisChanOp(const Params& p);
  void OnWhoisIdle(const Params& p);
  void OnWhoisChannels(const Params& p);
  void OnAwayReply(const Params& p);
  void OnWhoisEnd(const Params& p);
  void OnWhowasUser(const Params& p);
  void OnNoSuchNick(const Params& p);
  void OnIsonReply(const Params& p);
  void OnUnsupportedQuery(const CString& text);

  // Per-line outputs, and the messages of a typed line that wait for
  // ContinueUserLine.
  std::deque<Outgoing> m_waiting;
  bool m_bTooLong = false;
  std::string m_strCmd;
  std::string m_strDisplay;
  std::string m_strMsgId;
  int m_nStatus = IRCS_NONE;
  int m_nLastNumeric = 0;

  // Connection parameters.
  CString m_strConnServer;
  int m_nConnPort = 0;
  CString m_strConnNick;
  CString m_strConnHost;
  CString m_strConnLogin;

  // Session.
  CString m_strCurrentNick;
  int m_nCurWindow = 0;
  CString m_strInvited;
  CString m_strLastSender;
  CString m_strLastSentTo;
  std::array<Window, 10> m_windows;
  Server m_server;
  std::vector<std::unique_ptr<Channel>> m_channels;  // ascending by name, ASCII case ignored

  // The line being processed.
  CString m_strLine;
  CString m_strSender;
  CString m_strUserHost;
  bool m_bHasUserHost = false;
  // Ours, from the last line the server sent in our name.
  CString m_strOwnUserHost;
  CString m_strQuitChannels;  // names each followed by a blank, for GetTargetWindows
  bool m_bAwayStamp = false;

  // Numeric replies.
  ListFilter m_listFilter;
  unsigned m_nWhoFilter = 0;  // 1: operators only
  CString m_strPendingNames;
  CString m_strCompletedNames;
  int m_nCompletedNames = 0;
  bool m_bBanRequest = false;

  // CTCP.
  int m_nCtcpState = 0;  // 1 requests, -1 replies
  time_t m_tLastReply = 0;
  std::string m_strReply;

  // Ignore and notify lists; answers to ignored senders (lower-case nick ->
  // time of the last "is ignoring you").
  std::vector<Ignore> m_ignores;  // ascending by pattern
  std::array<int, 9> m_maskCounts{};
  std::vector<Notify> m_notifies;  // ascending by nick
  CString m_strLastSignOn;
  std::map<std::string, time_t> m_ignoringAnswers;
};
