/*
 * Turns the engine's formatted results into bounded per-line outputs and answers the document's
 * slot calls from the session state. Commands go into m_strCmd and shown text into m_strDisplay,
 * with several entries joined by CR LF and cut to kCmdLimit or kDisplayLimit. Each cut falls
 * between two characters. SendOutgoing queues the messages of a typed line that do not fit whole
 * into m_waiting, and ContinueUserLine replays them one output batch at a time. The Get slots copy
 * results into caller buffers, and the text getters empty the engine's copy afterwards.
 * GetTargetWindows reads the status and message id that handlers set, and uses them to pick the
 * windows for the display text.
 */
#include "irc/IrcEngine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "irc/IrcText.h"
#include "platform/ui/MessageBox.h"

namespace {

// The display text never grows past this many bytes: SetDisplay, AppendDisplay, SendOutgoing and
// GetIgnoreList all cut at this bound between two UTF-8 characters.
constexpr size_t kDisplayLimit = 1023;
// SetMsgId keeps at most this many bytes of an id, cut at a byte rather than at a character.
constexpr size_t kMsgIdLimit = 200;

// Consumes args; the caller owns va_start and va_end around the call.
CString FormatV(const char* pszFormat, va_list args) {
  CString text;
  text.FormatV(pszFormat, args);
  return text;
}

// A null pointer counts as empty; longer text keeps its first nLimit characters, so a
// 130-character server name with limit 127 keeps 127.
CString Bounded(const char* psz, int nLimit) {
  CString text(psz ? psz : "");
  return text.GetLength() > nLimit ? text.Left(nLimit) : text;
}

}  // namespace

// Indices are relative to nBase: with nBase 1, p[0] is words[1]. A missing index returns a
// reference to a static empty text, so callers can always bind the result.
const CString& CIrcEngine::Params::operator[](int i) const {
  static const CString empty;
  return Has(i) ? words[static_cast<size_t>(nBase + i)] : empty;
}

// The ':' goes back only before the trailing entry when that entry is not the first one joined.
// For words {"PRIVMSG","#c","hi there"} with nTrailing 2 and nBase 1, Join(0) gives "#c :hi there"
// and Join(1) gives "hi there".
CString CIrcEngine::Params::Join(int i) const {
  CString text;
  if (!Has(i)) return text;
  for (int k = nBase + i; k < static_cast<int>(words.size()); ++k) {
    if (k > nBase + i) text += ' ';
    if (k == nTrailing && k > nBase + i) text += ':';
    text += words[static_cast<size_t>(k)];
  }
  return text;
}

CString CIrcEngine::Params::JoinWords(int i) const {
  CString text;
  // Has(i) sits in the loop condition, so a missing p_i yields an empty text.
  for (int k = nBase + i; Has(i) && k < static_cast<int>(words.size()); ++k) {
    if (k > nBase + i) text += ' ';
    text += words[static_cast<size_t>(k)];
  }
  return text;
}

CIrcEngine::CIrcEngine() {
  // Each record stores its own index; FreeWindow and ResetEngine put it back after resetting a
  // record.
  for (size_t i = 0; i < m_windows.size(); ++i) m_windows[i].nIndex = static_cast<int>(i);
}

CIrcEngine::~CIrcEngine() = default;

// Output primitives.

// A command too long for a line loses its end between two characters: a
// character cut in two would garble the whole text for everyone reading it.
void CIrcEngine::SetBounded(std::string& buffer, const CString& text, size_t nLimit) {
  buffer.assign(text.c_str(), IrcCommandCut(text.view(), nLimit));
}

// Cutting buffer plus text together lets IrcCommandCut judge the joined line. Only the bytes past
// the old length are appended, so a cut that falls inside the old buffer adds nothing.
void CIrcEngine::AppendBounded(std::string& buffer, const CString& text, size_t nLimit) {
  if (buffer.size() >= nLimit) return;
  const std::string whole = buffer + text.str();
  const size_t cut = IrcCommandCut(whole, nLimit);
  if (cut > buffer.size()) buffer.append(whole, buffer.size(), cut - buffer.size());
}

void CIrcEngine::SetDisplay(const CString& text) {
  m_strDisplay.assign(text.c_str(), AfxUtf8CutAt(text.view(), kDisplayLimit));
}

void CIrcEngine::AppendDisplay(const CString& text) {
  if (m_strDisplay.size() >= kDisplayLimit) return;
  // Only the room left below kDisplayLimit is offered to the cut, so the total stays at or below
  // the limit.
  m_strDisplay.append(text.c_str(), AfxUtf8CutAt(text.view(), kDisplayLimit - m_strDisplay.size()));
}

void CIrcEngine::SendOutgoing(std::string command, const CString& shown) {
  // The flag records the overlong request before the cut hides it.
  if (command.size() > kCmdLimit) m_bTooLong = true;
  command.resize(IrcCommandCut(command, kCmdLimit));
  const size_t nShown = AfxUtf8CutAt(shown.view(), kDisplayLimit);
  // A non-empty buffer needs 2 more bytes for the CR LF separator. With m_strCmd at 300 bytes, a
  // 209-byte command needs 511, which is more than 510, so it waits.
  const auto fits = [](const std::string& buffer, size_t n, size_t nLimit) {
    return buffer.size() + (buffer.empty() ? 0 : 2) + n <= nLimit;
  };
  // Once anything waits, every later message queues behind it, so messages keep their order. The
  // shown text counts only when it is non-empty.
  if (!m_waiting.empty() || !fits(m_strCmd, command.size(), kCmdLimit) ||
      (nShown && !fits(m_strDisplay, nShown, kDisplayLimit))) {
    m_waiting.push_back({std::move(command), shown});
    return;
  }
  if (!m_strCmd.empty()) m_strCmd += "\r\n";
  m_strCmd += command;
  // A raw command has no shown line and adds nothing to the display text.
  if (!nShown) return;
  if (!m_strDisplay.empty()) m_strDisplay += "\r\n";
  m_strDisplay.append(shown.c_str(), nShown);
}

size_t CIrcEngine::MessageRoom(size_t nOverhead) const {
  // The server relays the message with our prefix before it (":nick!user@host "):
  // the line it sends on must fit too, or readers get it cut.
  const size_t nUserHost =
      m_strOwnUserHost.IsEmpty() ? kUserHostRoom : static_cast<size_t>(m_strOwnUserHost.GetLength());
  // The 3 counts ':' before the nick, '!' after it and the closing blank. When the user and host
  // are unknown, kUserHostRoom stands in for "user@host".
  const size_t nPrefix = static_cast<size_t>(OurNick().GetLength()) + nUserHost + 3;
  // This guards the unsigned subtraction below and always leaves at least one byte. Example: nick
  // "bob" with no user and host gives a prefix of 80; an overhead of 15 leaves 495 - 80 = 415,
  // fewer than 420.
  if (nOverhead + 1 > kCmdLimit) return 1;
  const size_t nLine = kCmdLimit - nOverhead;
  // A target so long that it leaves no room for the prefix is read cut
  // whatever is sent: the text takes what our own line leaves.
  return std::min(kMessageText, nLine > nPrefix ? nLine - nPrefix : nLine);
}

std::vector<CString> CIrcEngine::MessagePieces(const CString& text, size_t nMax) {
  std::vector<CString> pieces;
  for (std::string_view rest = text.view(); !rest.empty();) {
    // A first character longer than nMax gives 0; taking that one whole character keeps the loop
    // moving.
    size_t n = AfxUtf8CutAt(rest, nMax);
    if (n == 0) n = AfxUtf8CharsEnd(rest, 1);
    size_t next = n;
    if (n < rest.size()) {
      // A long text is cut where a word ends, that blank left out (the
      // reader sees each piece as a line of its own); a piece never ends in
      // a blank, which a server may drop. A word longer than a piece is
      // cut between two characters.
      size_t k = n;
      while (k > 0 && !(rest[k] == ' ' && rest[k - 1] != ' ')) --k;
      if (k > 0) {
        n = k;
        next = k + 1;
      } else {
        // No word end was found: blanks are trimmed from the end of the forced cut. A piece of
        // only blanks keeps n and is dropped by the check below.
        for (k = n; k > 0 && rest[k - 1] == ' ';) --k;
        if (k > 0) n = next = k;
      }
    }
    // Nothing but blanks says nothing: it is not sent.
    if (rest.substr(0, n).find_first_not_of(' ') != std::string_view::npos)
      pieces.emplace_back(rest.data(), static_cast<int>(n));
    rest.remove_prefix(next);
  }
  return pieces;
}

// Clearing first empties the outputs of the part already fetched. The message id is not touched,
// so every part routes like the first.
int CIrcEngine::ContinueUserLine() {
  m_strCmd.clear();
  m_strDisplay.clear();
  if (m_waiting.empty()) return 0;
  SetStatus(IRCS_SENT);
  std::deque<Outgoing> waiting;
  // The swap empties m_waiting, so SendOutgoing takes messages in again and requeues whatever does
  // not fit this round.
  waiting.swap(m_waiting);
  for (Outgoing& message : waiting) SendOutgoing(std::move(message.strCommand), message.strShown);
  return 1;
}

void CIrcEngine::SendToServer(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const CString text = FormatV(pszFormat, args);
  va_end(args);
  if (static_cast<size_t>(text.GetLength()) > kCmdLimit) m_bTooLong = true;
  // This replaces any command text built before.
  SetBounded(m_strCmd, text, kCmdLimit);
}

void CIrcEngine::AppendToServer(int nFlag, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  CString text = FormatV(pszFormat, args);
  va_end(args);
  // nFlag 0 replaces the command text; any other value appends after CR LF, and the separator
  // counts toward the overflow check.
  if (nFlag == 0) {
    if (static_cast<size_t>(text.GetLength()) > kCmdLimit) m_bTooLong = true;
    SetBounded(m_strCmd, text, kCmdLimit);
    return;
  }
  if (m_strCmd.size() + (m_strCmd.empty() ? 0 : 2) + static_cast<size_t>(text.GetLength()) > kCmdLimit)
    m_bTooLong = true;
  if (!m_strCmd.empty()) AppendBounded(m_strCmd, "\r\n", kCmdLimit);
  AppendBounded(m_strCmd, text, kCmdLimit);
}

void CIrcEngine::ShowText(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  SetDisplay(FormatV(pszFormat, args));
  va_end(args);
}

void CIrcEngine::ShowNotice(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  SetDisplay("*** " + FormatV(pszFormat, args));
  va_end(args);
}

void CIrcEngine::AppendText(int nFlag, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  CString text = FormatV(pszFormat, args);
  va_end(args);
  // nFlag 0 replaces the display text; any other value adds the text as a further line.
  if (nFlag == 0) {
    SetDisplay(text);
    return;
  }
  AppendDisplay("\r\n");
  AppendDisplay(text);
}

void CIrcEngine::AppendNotice(int nFlag, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  CString text = FormatV(pszFormat, args);
  va_end(args);
  // Only the replacing form gets the "*** " mark; appended lines are added plain, after CR LF when
  // the display text is not empty.
  if (nFlag == 0) {
    SetDisplay("*** " + text);
    return;
  }
  if (!m_strDisplay.empty()) AppendDisplay("\r\n");
  AppendDisplay(text);
}

// A notice line of a list of feedback lines: the first one is a notice, the
// following ones are appended.
void CIrcEngine::AddNotice(const CString& text) {
  // The text goes through "%s", so a '%' inside it is never read as a format.
  AppendNotice(m_strDisplay.empty() ? 0 : 1, "%s", text.c_str());
}

void CIrcEngine::ShowReply(const Params& p, int i) {
  const int first = p.nBase + i;
  if (p.nTrailing <= first) {
    // No trailing parameter after p_i, or p_i is the trailing text itself.
    ShowText("%s %s", "***", IrcShownWords(p.JoinWords(i)).c_str());
    return;
  }
  CString before;
  // Example: words {"401","me","bob","No such nick"} with nTrailing 3, nBase 1 and i 1 give first
  // 2 and before "bob"; the line shown is "*** bob: No such nick".
  for (int k = first; k < p.nTrailing; ++k) {
    if (k > first) before += ' ';
    before += p.words[static_cast<size_t>(k)];
  }
  // The words (names mostly) each on their own; the trailing text was read
  // whole, or is a list of names.
  ShowText("%s %s: %s", "***", IrcShownWords(before).c_str(),
           IrcShownWords(p.words[static_cast<size_t>(p.nTrailing)]).c_str());
}

void CIrcEngine::SetMsgId(const char* pszId) {
  // Null counts as an empty id.
  const std::string_view id(pszId ? pszId : "");
  m_strMsgId.assign(id.substr(0, std::min(id.size(), kMsgIdLimit)));
}

int CIrcEngine::CopyOut(char* pDest, const std::string& source, int nSize, const char* pszMessage) {
  // The source must be strictly shorter than nSize to leave room for the terminator: 10 bytes need
  // nSize of 11 or more.
  if (nSize > 0 && source.size() < static_cast<size_t>(nSize)) {
    std::memcpy(pDest, source.c_str(), source.size() + 1);
    return 1;
  }
  CString text;
  // pszMessage takes nSize as its one format argument.
  text.Format(pszMessage, nSize);
  ::MessageBox(nullptr, text, "", MB_OK);
  if (nSize > 0) pDest[0] = '\0';
  return 0;
}

CString CIrcEngine::OurNick() const {
  // The nick the server confirmed wins over m_strCurrentNick.
  return m_server.strNick.IsEmpty() ? m_strCurrentNick : m_server.strNick;
}

// The server's own name from its identification, else the name it was
// reached by.
CString CIrcEngine::ServerName() const {
  if (!m_server.strOwnName.IsEmpty()) return m_server.strOwnName;
  return m_server.strName.IsEmpty() ? m_strConnServer : m_server.strName;
}

bool CIrcEngine::IsOurNick(const char* pszNick) const {
  CString nick = OurNick();
  // An empty own nick never matches.
  return !nick.IsEmpty() && nick.CompareNoCase(pszNick) == 0;
}

bool CIrcEngine::IsChannel(const char* pszName) const {
  return IsChannelName(pszName, m_server.nVersionClass);
}

// The status and m_bTooLong are left as they were; callers set the status themselves.
void CIrcEngine::ClearOutputs() {
  m_waiting.clear();
  m_strMsgId.clear();
  m_strCmd.clear();
  m_strDisplay.clear();
  m_nLastNumeric = 0;
}

// Slots.

int CIrcEngine::SetConnectParams(const char* pszServer, int nPort, const char* pszNick, const char* pszHost,
                                 const char* pszLogin) {
  m_strConnServer = Bounded(pszServer, 127);
  m_nConnPort = nPort;
  m_strConnNick = Bounded(pszNick, 20);
  m_strConnHost = Bounded(pszHost, 127);
  m_strConnLogin = Bounded(pszLogin, 19);
  return 1;
}

int CIrcEngine::ParseServerLine(const char* pszLine) {
  ClearOutputs();
  SetStatus(IRCS_NONE);
  CString line(pszLine ? pszLine : "");
  // LF is stripped first and then CR, so lines ending in CR LF or in LF alone both end up bare.
  if (line.GetLength() && line[line.GetLength() - 1] == '\n') line = line.Left(line.GetLength() - 1);
  if (line.GetLength() && line[line.GetLength() - 1] == '\r') line = line.Left(line.GetLength() - 1);
  m_strLine = line;
  CString prefix;
  Params params;
  SplitServerLine(line, prefix, params);
  // Only the first '!' splits the prefix; a prefix without one is just the sender name.
  int bang = prefix.Find('!');
  m_bHasUserHost = bang >= 0;
  m_strSender = bang >= 0 ? prefix.Left(bang) : prefix;
  m_strUserHost = bang >= 0 ? prefix.Mid(bang + 1) : CString();
  // Our own user and host, as the server puts them before what we say.
  if (m_bHasUserHost && m_strSender.CompareNoCase(OurNick()) == 0) m_strOwnUserHost = m_strUserHost;
  // A line with no words is stored but never dispatched.
  if (!params.words.empty()) DispatchServerLine(params);
  return 1;
}

int CIrcEngine::ParseUserLine(const char* pszLine, int nWindow, int /*nCount*/) {
  // An out-of-range window counts as 0, so CurrentWindow always indexes inside the array.
  if (nWindow < 0 || nWindow >= static_cast<int>(m_windows.size())) nWindow = 0;
  m_nCurWindow = nWindow;
  CurrentWindow().bInUse = true;
  m_nLastNumeric = 0;
  m_strMsgId.clear();
  SetStatus(IRCS_TYPED);
  m_waiting.clear();
  // m_bTooLong is reset only here, so it describes the whole typed line, including the parts
  // ContinueUserLine sends.
  m_bTooLong = false;
  m_strCmd.clear();
  m_strDisplay.clear();
  ParseCommandLine(CString(pszLine ? pszLine : ""));
  return m_nLastNumeric;
}

int CIrcEngine::GetCmdToServer(char* pBuffer, int nSize) {
  int ok = CopyOut(pBuffer, m_strCmd, nSize, "GetCmdToServer() in ROVIZERO.DLL: buffer size (%d) overflow");
  int nLength = ok ? static_cast<int>(m_strCmd.size()) : 0;
  // The command text is emptied even when the copy failed.
  m_strCmd.clear();
  return nLength;
}

int CIrcEngine::GetDisplayText(char* pBuffer, int nSize) {
  // The colour, bold and underline codes of other clients would show as
  // boxes with their digits left in the words.
  IrcStripFormatting(m_strDisplay.data());
  // Stripping shortens the text in place and writes a new terminator; the size has to follow it.
  m_strDisplay.resize(std::strlen(m_strDisplay.c_str()));
  int ok =
      CopyOut(pBuffer, m_strDisplay, nSize, "GetDisplayText() in ROVIZERO.DLL: buffer size (%d) overflow");
  int nLength = ok ? static_cast<int>(m_strDisplay.size()) : 0;
  m_strDisplay.clear();
  return nLength;
}

int CIrcEngine::GetMsgId(char* pBuffer, int nSize) {
  int ok = CopyOut(pBuffer, m_strMsgId, nSize, "GetMsgId() in ROVIZERO.DLL: buffer size (%d) overflow");
  // The id is kept, because GetTargetWindows reads it after this call.
  return ok ? static_cast<int>(m_strMsgId.size()) : 0;
}

int CIrcEngine::GetTargetWindows(char* pBuffer, int nSize, const char* pszSeparator) {
  std::vector<int> targets;
  // Each window index is listed at most once.
  auto add = [&](int t) {
    if (std::find(targets.begin(), targets.end(), t) == targets.end()) targets.push_back(t);
  };
  const CString id(m_strMsgId.c_str());
  // An empty id with status IRCS_NONE, or the id "0", goes to the window the user typed in.
  if ((id.IsEmpty() && m_nStatus == IRCS_NONE) || id == "0") {
    add(m_nCurWindow);
  } else if (m_nStatus == IRCS_SENT) {
    add(m_nCurWindow);
    SetStatus(IRCS_NONE);
  } else if (m_nStatus == IRCS_QUIT) {
    CString names = m_strQuitChannels;
    m_strQuitChannels.Empty();
    names.TrimRight(' ');
    CString rest = names;
    for (CString name = IrcTakeWord(rest); !name.IsEmpty(); name = IrcTakeWord(rest))
      if (const Channel* channel = FindChannel(name, 0)) add(channel->nWindow);
  } else if (IrcToInt(id) < 0) {
    add(IrcToInt(id));
  } else if (IsChannel(id)) {
    if (const Channel* channel = FindChannel(id, 0)) add(channel->nWindow);
  } else {
    for (const Window& window : m_windows) {
      CString list = window.strQueryNick;
      // Comma-separated partners are checked one by one. For "bob,ann", the id "ann" selects the
      // window; an empty piece is skipped by comma > start.
      for (int start = 0; start <= list.GetLength();) {
        int comma = list.Find(',', start);
        if (comma < 0) comma = list.GetLength();
        if (comma > start && list.Mid(start, comma - start).CompareNoCase(id) == 0) add(window.nIndex);
        start = comma + 1;
      }
    }
    // A conversation just opened by /QUERY matches the whole partner text of the first window that
    // has it.
    if (targets.empty() && m_nStatus == IRCS_QUERY_BEGIN) {
      for (const Window& window : m_windows)
        if (window.strQueryNick.CompareNoCase(id) == 0) {
          add(window.nIndex);
          break;
        }
    }
    // A nick change concerns every window that knows the nick: its
    // conversations and the channels that list it. Anything else from a
    // nick goes to its conversation when it has one.
    if (targets.empty() || m_nStatus == IRCS_NICK)
      for (const auto& channel : m_channels)
        if (channel->nicks.Find(id)) add(channel->nWindow);
  }
  // The server window 0 takes anything nothing else claimed, so the count is at least 1 whenever
  // nSize leaves room.
  if (targets.empty()) add(0);

  std::string text;
  int nCount = 0;
  const std::string separator = pszSeparator ? pszSeparator : "";
  for (int t : targets) {
    std::string entry = std::to_string(t);
    size_t needed = text.size() + (nCount ? separator.size() : 0) + entry.size();
    // nSize - 1 reserves the terminator; targets 3 and 7 with separator "," need nSize of 4 or
    // more, and the loop stops before the first entry that does not fit.
    if (nSize <= 0 || needed > static_cast<size_t>(nSize - 1)) break;
    if (nCount) text += separator;
    text += entry;
    ++nCount;
  }
  if (nSize > 0) std::memcpy(pBuffer, text.c_str(), text.size() + 1);
  return nCount;
}

int CIrcEngine::GetInvitedChannel(char* pBuffer, int nSize) {
  if (nSize <= 0) return 0;
  IrcBoundedCopy(pBuffer, m_strInvited, nSize);
  return static_cast<int>(std::strlen(pBuffer));
}

void CIrcEngine::FreeWindow(int nWindow) {
  if (nWindow < 0 || nWindow >= static_cast<int>(m_windows.size())) return;
  // Resetting the whole record loses the index, which is restored on the next line.
  Window& window = m_windows[static_cast<size_t>(nWindow)];
  window = Window();
  window.nIndex = nWindow;
  // Replies meant for the window the user typed in must not go to a window
  // that is gone.
  if (m_nCurWindow == nWindow) m_nCurWindow = 0;
}

void CIrcEngine::SetCurrentWindow(int nWindow) {
  m_nCurWindow = nWindow >= 0 && nWindow < static_cast<int>(m_windows.size()) ? nWindow : 0;
}

// Records follow m_channels order (ascending by name); pszName points at the channel's own name
// text.
int CIrcEngine::GetChannelRecords(IRC_CHANNEL_RECORD* const* ppRecords, int nMax, int nServer) {
  if (nServer < 0) nServer = 0;
  int n = 0;
  for (const auto& channel : m_channels) {
    if (n >= nMax) break;
    if (channel->nServer != nServer) continue;
    IRC_CHANNEL_RECORD* record = ppRecords[n++];
    record->pszName = channel->strName;
    record->nLimit = channel->nLimit;
    record->bOp = channel->bOp;
    record->nWindow = channel->nWindow;
  }
  return n;
}

void CIrcEngine::ResetEngine() {
  ClearOutputs();
  SetStatus(IRCS_NONE);
  m_nCurWindow = 0;
  m_strCurrentNick.Empty();
  m_strOwnUserHost.Empty();
  SetConnectParams("", 0, "", "", "");
  for (size_t i = 0; i < m_windows.size(); ++i) {
    m_windows[i] = Window();
    m_windows[i].nIndex = static_cast<int>(i);
  }
  // Only channels of server 0 are removed here.
  RemoveServerChannels(0);
  m_server.nPort = 0;
  m_server.bOper = false;
  m_server.nVersionClass = 0;
  m_server.bWhoisEnd = false;
  m_server.nModes = 0;
  m_server.bRegistered = false;
}

void CIrcEngine::OpenQueryWindow(int nWindow, const char* pszNick) {
  if (nWindow < 0 || nWindow >= static_cast<int>(m_windows.size())) return;
  Window& window = m_windows[static_cast<size_t>(nWindow)];
  window.bInUse = true;
  window.strQueryNick = pszNick ? pszNick : "";
}

int CIrcEngine::GetChanUsers(const char* pszChannel, char* pNames, int nNamesSize, char* pFlags,
                             int nFlagsSize, char* pCount, const char* pszSeparator) {
  std::string names, flags;
  int nCount = 0;
  if (const Channel* channel = FindChannel(pszChannel, 0)) {
    const std::string separator = pszSeparator ? pszSeparator : "";
    for (const IRC_NICK& entry : channel->nicks) {
      std::string name = entry.strNick.str() + separator;
      std::string flag = (entry.bOp ? "1" : "0") + separator;
      // Both buffers must keep room for the terminator; the first entry that fails either one ends
      // the lists. Every nick, the last included, is followed by the separator.
      if (names.size() + name.size() >= static_cast<size_t>(nNamesSize) ||
          flags.size() + flag.size() >= static_cast<size_t>(nFlagsSize))
        break;
      names += name;
      flags += flag;
      ++nCount;
    }
  }
  if (nNamesSize > 0) std::memcpy(pNames, names.c_str(), names.size() + 1);
  if (nFlagsSize > 0) std::memcpy(pFlags, flags.c_str(), flags.size() + 1);
  // 12 bytes hold any int with its sign and terminator.
  std::snprintf(pCount, 12, "%d", nCount);
  return static_cast<int>(names.size());
}

int CIrcEngine::GetChanTopic(const char* pszChannel, char* pBuffer, int nSize) {
  const Channel* channel = FindChannel(pszChannel, 0);
  // An unknown channel and one without a topic both give 0 and an empty buffer.
  if (!channel || channel->strTopic.IsEmpty()) {
    if (nSize > 0) pBuffer[0] = '\0';
    return 0;
  }
  if (nSize <= 0) return 0;
  // The topic is kept as shown, which can be three times the bytes the
  // server sent: one longer than the buffer is cut between two characters.
  IrcBoundedCopy(pBuffer, channel->strTopic, nSize);
  return static_cast<int>(std::strlen(pBuffer));
}

int CIrcEngine::GetChanModeString(const char* pszChannel, char* pBuffer, int nSize) {
  if (nSize <= 0) return 0;
  IrcBoundedCopy(pBuffer, ModeText(pszChannel), nSize);
  return static_cast<int>(std::strlen(pBuffer));
}

int CIrcEngine::GetChanInfo(const char* pszChannel, char* pBuffer, int nSize, const char* pszSeparator) {
  if (nSize <= 0) return 0;
  CString text;
  if (const Channel* channel = FindChannel(pszChannel, 0)) {
    const char* separator = pszSeparator ? pszSeparator : "";
    // An unknown channel gives an empty text; otherwise, for example, "1,5,secret" with separator
    // ",".
    text.Format("%c%s%d%s%s", channel->bOp ? '1' : '0', separator, channel->nLimit, separator,
                channel->strKey.c_str());
  }
  IrcBoundedCopy(pBuffer, text, nSize);
  return static_cast<int>(std::strlen(pBuffer));
}

int CIrcEngine::GetServerModes(char* pBuffer, int nSize, const char* pszSeparator) {
  if (nSize <= 0) return 0;
  const char* separator = pszSeparator ? pszSeparator : "";
  CString text;
  // Each field is the bit value itself, not 1: nModes 10 gives "2,8,0," before the operator flag
  // and the away text.
  text.Format("%d%s%d%s%d%s%d%s%s", m_server.nModes & 2, separator, m_server.nModes & 8, separator,
              m_server.nModes & 4, separator, m_server.bOper ? 1 : 0, separator, m_server.strAway.c_str());
  IrcBoundedCopy(pBuffer, text, nSize);
  return static_cast<int>(std::strlen(pBuffer));
}

int CIrcEngine::GetChanBans(const char* pszChannel, char* pBuffer, int nSize, char* pCount,
                            const char* pszSeparator) {
  int nCount = 0;
  if (const Channel* channel = FindChannel(pszChannel, 0)) {
    // The masks are appended to what pBuffer already holds, read up to nSize - 1 bytes.
    std::string text =
        nSize > 0 ? std::string(pBuffer, strnlen(pBuffer, static_cast<size_t>(nSize - 1))) : "";
    const std::string separator = pszSeparator ? pszSeparator : "";
    for (const auto& [key, mask] : channel->bans) {
      // The separator goes only between masks; the >= test below keeps room for the terminator.
      std::string piece = (nCount ? separator : std::string()) + mask.str();
      if (text.size() + piece.size() >= static_cast<size_t>(nSize)) break;
      text += piece;
      ++nCount;
    }
    if (nSize > 0) std::memcpy(pBuffer, text.c_str(), text.size() + 1);
  }
  std::snprintf(pCount, 12, "%d", nCount);
  return nSize > 0 ? static_cast<int>(std::strlen(pBuffer)) : 0;
}

int CIrcEngine::GetIgnoreList(char* pBuffer, int nSize) {
  const CString list = IgnoreListText();
  std::string text(list.c_str(), AfxUtf8CutAt(list.view(), kDisplayLimit));
  // A leading "***" and the blanks and line breaks after it are skipped, so the buffer starts with
  // the first entry.
  size_t start = text.compare(0, 3, "***") == 0 ? 3 : 0;
  while (start < text.size() && std::strchr(" \r\n", text[start])) ++start;
  m_strDisplay.clear();
  if (nSize <= 0) return 0;
  IrcBoundedCopy(pBuffer, text.c_str() + start, nSize);
  return static_cast<int>(std::strlen(pBuffer));
}

int CIrcEngine::GetWindowQueryNick(char* pBuffer, int nWindow, int nSize) {
  if (nSize <= 0) return 0;
  pBuffer[0] = '\0';
  if (nWindow < 0 || nWindow >= static_cast<int>(m_windows.size())) return 0;
  const CString& nick = m_windows[static_cast<size_t>(nWindow)].strQueryNick;
  // A nick that does not fit whole is not cut: the buffer stays empty and 0 is returned.
  if (nick.IsEmpty() || nick.GetLength() >= nSize) return 0;
  std::memcpy(pBuffer, nick.c_str(), static_cast<size_t>(nick.GetLength()) + 1);
  return nick.GetLength();
}

const CIrcNickList* CIrcEngine::GetChanNickList(const char* pszChannel) const {
  const Channel* channel = FindChannel(pszChannel, 0);
  // The pointer leads into the channel record; the header says how long it stays valid.
  return channel ? &channel->nicks : nullptr;
}

bool CIrcEngine::IsOnChannel(const char* pszChannel) const {
  const Channel* channel = FindChannel(pszChannel, 0);
  // We count as on the channel only when its member list holds our nick, ASCII case ignored.
  return channel && channel->nicks.Find(OurNick());
}
