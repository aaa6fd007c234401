// The channels we are on: their records, member and ban lists, modes, and
// their binding to the window records; the NAMES reply (RFC 1459 §4.2.5).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"

namespace {

// Folds only the ASCII letters A to Z to lower case and keeps every other byte, so "Nick[1]" and
// "NICK[1]" share the key "nick[1]". A null pointer gives the empty key. The member and ban maps
// are keyed by it.
std::string Key(const char* psz) {
  std::string key(psz ? psz : "");
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The letters of the channel mode bits, in bit order.
constexpr char kModeLetters[] = "iklmnpst";

}  // namespace

// Member list.

void CIrcNickList::Add(const char* pszNick, int bOp) {
  IRC_NICK entry;
  entry.strNick = pszNick;
  entry.bOp = bOp;
  // insert_or_assign makes a second Add of the same nick, in any letter case, replace the first
  // entry with the new spelling and operator flag, so a member is listed once.
  m_map.insert_or_assign(Key(pszNick), entry);
}

IRC_NICK* CIrcNickList::Find(const char* pszNick) {
  auto it = m_map.find(Key(pszNick));
  return it == m_map.end() ? nullptr : &it->second;
}

const IRC_NICK* CIrcNickList::Find(const char* pszNick) const {
  auto it = m_map.find(Key(pszNick));
  return it == m_map.end() ? nullptr : &it->second;
}

// True only when an entry with that key was there to erase.
bool CIrcNickList::Remove(const char* pszNick) { return m_map.erase(Key(pszNick)) > 0; }

// Channel records.

CIrcEngine::Channel* CIrcEngine::FindChannel(const char* pszName, int nServer) {
  // Forwards to the const search and drops const from the result; the records it points to are
  // owned by m_channels.
  return const_cast<Channel*>(static_cast<const CIrcEngine*>(this)->FindChannel(pszName, nServer));
}

// A null name finds nothing, and a negative server means server 0. The search is linear: the
// server must match exactly and the name matches without regard to case.
const CIrcEngine::Channel* CIrcEngine::FindChannel(const char* pszName, int nServer) const {
  if (!pszName) return nullptr;
  if (nServer < 0) nServer = 0;
  for (const auto& channel : m_channels)
    if (channel->nServer == nServer && channel->strName.CompareNoCase(pszName) == 0) return channel.get();
  return nullptr;
}

// A channel already on record is reset to a fresh state (modes, limit, key, operator flag, members
// and bans) and keeps its place in the list. A new one is inserted at the upper bound of its name,
// so m_channels stays in case-insensitive name order, after any record of the same name from
// another server.
CIrcEngine::Channel* CIrcEngine::CreateChannel(const CString& name, int nServer) {
  if (nServer < 0) nServer = 0;
  Channel* channel = FindChannel(name, nServer);
  if (channel) {
    channel->nModes = 0;
    channel->nLimit = 0;
    channel->strKey.Empty();
    channel->bOp = 0;
    channel->nServer = nServer;
    channel->strName = name;
    channel->nicks.RemoveAll();
    channel->bans.clear();
  } else {
    auto record = std::make_unique<Channel>();
    record->strName = name;
    record->nServer = nServer;
    channel = record.get();
    auto at = std::upper_bound(
        m_channels.begin(), m_channels.end(), name,
        [](const CString& key, const auto& other) { return key.CompareNoCase(other->strName) < 0; });
    m_channels.insert(at, std::move(record));
  }
  // The window that asked for the channel shows it, or the one it was
  // taken from. A channel no window asked for (the server put us in it)
  // goes to the window the user typed in last only when that is a channel
  // window showing nothing yet (a join the engine could not wait for);
  // otherwise it gets a free window of its own, so that what the user types
  // where they were typing still goes there. With no window free it shows
  // in the server window: no window shows another channel than its own.
  auto bound = [&](const Window& window) {
    return window.bInUse && window.strChannel.CompareNoCase(name) == 0;
  };
  auto shown = std::find_if(m_windows.begin(), m_windows.end(), bound);
  // Unless a window already shows the channel, or a taker is found below, the channel's lines go
  // to the server window, index 0.
  int nWindow = shown != m_windows.end() ? shown->nIndex : 0;
  if (shown == m_windows.end()) {
    auto named = [&](CString Window::*field) {
      return std::find_if(m_windows.begin(), m_windows.end(),
                          [&](const Window& window) { return (window.*field).CompareNoCase(name) == 0; });
    };
    // These find the window whose strWaiting or strLeft names this channel, as OnJoinCommand and
    // RemoveChannel set them; both searches include the server window and ignore bInUse.
    auto waiting = named(&Window::strWaiting);
    auto left = named(&Window::strLeft);
    const Window& current = CurrentWindow();
    // The current window counts as empty only when it is a channel window (index above 0) with no
    // channel, query or left channel.
    const bool bCurrentEmpty = m_nCurWindow > 0 && current.strChannel.IsEmpty() &&
                               current.strQueryNick.IsEmpty() && current.strLeft.IsEmpty();
    // Free windows are searched from index 1, so the server window is never taken as a free one.
    auto free = std::find_if(m_windows.begin() + 1, m_windows.end(), [](const Window& window) {
      return !window.bInUse && window.strWaiting.IsEmpty() && window.strQueryNick.IsEmpty();
    });
    // The first match wins, in this order: the window waiting for this channel, the one it was
    // taken from, an empty current channel window, then a free window. Example: after /join #a
    // typed in window 2, window 2 holds strWaiting "#a" and takes the channel even when window 3
    // is current and empty.
    auto taker = waiting != m_windows.end() ? waiting
                 : left != m_windows.end()  ? left
                 : bCurrentEmpty            ? m_windows.begin() + m_nCurWindow
                                            : free;
    if (taker != m_windows.end()) {
      taker->bInUse = true;
      SetCurrentChannel(*taker, name);
      nWindow = taker->nIndex;
    } else if (m_windows[0].strChannel.IsEmpty()) {
      SetCurrentChannel(m_windows[0], name);
    }
  }
  channel->nWindow = nWindow;
  return channel;
}

// A null or empty name removes every channel one by one through the named path, so each window
// that showed one is handled as for a single removal. The name is copied first, because the record
// it comes from is destroyed during the call.
void CIrcEngine::RemoveChannel(const char* pszName, int nServer) {
  if (!pszName || !*pszName) {
    while (!m_channels.empty())
      RemoveChannel(CString(m_channels.front()->strName), m_channels.front()->nServer);
    return;
  }
  if (nServer < 0) nServer = 0;
  auto it = std::find_if(m_channels.begin(), m_channels.end(), [&](const auto& channel) {
    return channel->nServer == nServer && channel->strName.CompareNoCase(pszName) == 0;
  });
  // An unknown name, or a name on another server, changes nothing.
  if (it == m_channels.end()) return;
  // Copied before the erase, which destroys the record and its strName.
  const CString name = (*it)->strName;
  m_channels.erase(it);
  // A channel window that showed it keeps it as the channel taken from it.
  for (Window& window : m_windows)
    if (window.nIndex > 0 && window.bInUse && window.strChannel.CompareNoCase(name) == 0)
      window.strLeft = window.strChannel;
  // Clearing through IsShown empties strChannel in every window that showed the channel, the
  // server window included; if any window did, the current window may take another channel.
  if (IsShown(name, true)) ChooseNewCurrentChannel();
}

// Rescans from the start after each removal, because erasing invalidates the iterator; the loop
// ends when no channel of that server is left.
void CIrcEngine::RemoveServerChannels(int nServer) {
  if (nServer < 0) nServer = 0;
  for (;;) {
    auto it = std::find_if(m_channels.begin(), m_channels.end(),
                           [&](const auto& channel) { return channel->nServer == nServer; });
    if (it == m_channels.end()) return;
    RemoveChannel(CString((*it)->strName), nServer);
  }
}

void CIrcEngine::ChooseNewCurrentChannel() {
  if (m_channels.empty()) return;
  // Only a window that shows nothing takes another channel: a channel
  // window keeps its own, also once it is taken from it, or what is typed
  // there would go to a channel its title does not name.
  Window& window = CurrentWindow();
  if (!window.strChannel.IsEmpty() || !window.strQueryNick.IsEmpty() || !window.strLeft.IsEmpty()) return;
  const int nCount = static_cast<int>(m_channels.size());
  int nAfter = -1;
  for (int i = 0; i < nCount; ++i)
    if (m_channels[static_cast<size_t>(i)]->nServer == 0 &&
        m_channels[static_cast<size_t>(i)]->strName.CompareNoCase(window.strChannel) == 0)
      nAfter = i;
  std::vector<int> order;
  for (int i = nAfter + 1; nAfter >= 0 && i < nCount; ++i) order.push_back(i);
  for (int i = 0; i < nCount; ++i) order.push_back(i);
  // Takes the first channel of server 0, in list order, that no window shows; if every one is
  // shown, the window stays empty.
  for (int i : order) {
    const Channel& channel = *m_channels[static_cast<size_t>(i)];
    if (channel.nServer == 0 && !IsShown(channel.strName, false)) {
      SetCurrentChannel(window, channel.strName);
      return;
    }
  }
}

void CIrcEngine::AddNick(const char* pszChannel, const CString& word, int nServer) {
  Channel* channel = FindChannel(pszChannel, nServer);
  if (!channel || word.IsEmpty()) return;
  // NAMES marks operators with '@'; servers since 2.8 also mark voiced
  // members with '+' (and some half-operators with '%'): none of these is
  // part of the nick.
  int nStart = 0;
  int bOp = 0;
  // Example: "@+alice" yields the nick "alice" with the operator flag, "+bob" yields "bob" without
  // it, and a word made only of prefixes is dropped.
  while (nStart < word.GetLength() && std::strchr("@+%", word[nStart])) {
    if (word[nStart] == '@') bOp = 1;
    ++nStart;
  }
  const CString nick = word.Mid(nStart);
  if (nick.IsEmpty()) return;
  // AddNick only ever sets the channel's own operator flag, for our nick; clearing it is left to a
  // -o in ApplyChannelModes.
  if (bOp && IsOurNick(nick)) channel->bOp = 1;
  channel->nicks.Add(nick, bOp);
}

void CIrcEngine::RemoveNick(const char* pszChannel, const char* pszNick, int nServer) {
  if (nServer < 0) nServer = 0;
  if (pszChannel) {
    if (Channel* channel = FindChannel(pszChannel, nServer)) channel->nicks.Remove(pszNick);
    return;
  }
  for (const auto& channel : m_channels)
    if (channel->nServer == nServer) channel->nicks.Remove(pszNick);
}

void CIrcEngine::RenameNick(const CString& oldNick, const CString& newNick, int nServer) {
  if (nServer < 0) nServer = 0;
  for (const auto& channel : m_channels) {
    if (channel->nServer != nServer) continue;
    const IRC_NICK* entry = channel->nicks.Find(oldNick);
    if (!entry) continue;
    // The flag is read before Remove, which destroys the entry this pointer refers to.
    const bool bOp = entry->bOp != 0;
    channel->nicks.Remove(oldNick);
    // Re-adding through AddNick with an "@" prefix carries the operator flag over, and also sets
    // the channel's flag when the new nick is ours. Only channels of the given server are touched.
    AddNick(channel->strName, (bOp ? "@" : "") + newNick, nServer);
  }
}

// strQueryNick is a comma-separated list. Each entry equal to oldNick in any case becomes newNick,
// and empty entries are dropped: renaming carol to dave turns "bob,,Carol" into "bob,dave". Every
// window is rewritten.
void CIrcEngine::RenameQueryNick(const CString& oldNick, const CString& newNick) {
  for (Window& window : m_windows) {
    if (window.strQueryNick.IsEmpty()) continue;
    CString rebuilt;
    const CString& list = window.strQueryNick;
    // The loop runs while start is at most the length, so the entry after the last comma is read;
    // start then passes the length and the loop ends.
    for (int start = 0; start <= list.GetLength();) {
      int comma = list.Find(',', start);
      if (comma < 0) comma = list.GetLength();
      CString entry = list.Mid(start, comma - start);
      start = comma + 1;
      if (entry.IsEmpty()) continue;
      if (entry.CompareNoCase(oldNick) == 0) entry = newNick;
      if (!rebuilt.IsEmpty()) rebuilt += ',';
      rebuilt += entry;
    }
    window.strQueryNick = rebuilt;
  }
}

// Looks only at channels of server 0.
bool CIrcEngine::NickOnChannel(const char* pszChannel, const char* pszNick) const {
  const Channel* channel = FindChannel(pszChannel, 0);
  return channel && channel->nicks.Find(pszNick);
}

// Channels are kept in name order, so this returns the first such name of that server in that
// order, or an empty string when there is none.
CString CIrcEngine::FirstNonHashChannel(int nServer) const {
  for (const auto& channel : m_channels)
    if (channel->nServer == nServer && channel->strName[0] != '#') return channel->strName;
  return CString();
}

void CIrcEngine::AddBans(const char* pszChannel, const CString& text, int nServer) {
  Channel* channel = FindChannel(pszChannel, nServer);
  // Each blank-separated word is one mask. emplace leaves an existing key alone, so a mask already
  // listed in another letter case keeps its first spelling.
  if (!channel) return;
  CString rest = text;
  for (CString mask = IrcTakeWord(rest); !mask.IsEmpty(); mask = IrcTakeWord(rest))
    channel->bans.emplace(Key(mask), mask);
}

void CIrcEngine::RemoveBans(const char* pszChannel, const CString& text, int nServer) {
  Channel* channel = FindChannel(pszChannel, nServer);
  if (!channel) return;
  CString rest = text;
  for (CString mask = IrcTakeWord(rest); !mask.IsEmpty(); mask = IrcTakeWord(rest)) {
    // lower_bound together with the key check finds the exact key; masks that are not listed are
    // passed over.
    auto it = channel->bans.lower_bound(Key(mask));
    if (it != channel->bans.end() && it->first == Key(mask)) channel->bans.erase(it);
  }
}

// Letters follow the bit order of kModeLetters, then come the key and the limit. Example: bits 0,
// 1 and 4 set, key "abc" and limit 10 give "ikn abc 10". Only server 0 is looked at, and an
// unknown channel gives an empty text.
CString CIrcEngine::ModeText(const char* pszChannel) const {
  const Channel* channel = FindChannel(pszChannel, 0);
  CString text;
  if (!channel) return text;
  for (int bit = 0; bit < 8; ++bit)
    if (channel->nModes & (1u << bit)) text += kModeLetters[bit];
  if (!channel->strKey.IsEmpty()) text += " " + channel->strKey;
  if (channel->nLimit) {
    CString limit;
    limit.Format(" %d", channel->nLimit);
    text += limit;
  }
  return text;
}

// The first word holds the mode letters and the later words their parameters, taken in the order
// the letters need them. Every letter that takes a parameter must consume one, or the parameters
// after it would no longer line up.
void CIrcEngine::ApplyChannelModes(Channel& channel, const CString& modes) {
  CString parameters = modes;
  const CString letters = IrcTakeWord(parameters);
  if (letters.IsEmpty()) return;
  bool bSet = true;
  // nValue holds the bit of the latest letter that has one, and it is reset at each sign. Letters
  // without a bit apply it again, which changes nothing within the same direction.
  unsigned nValue = 0;
  enum class Limit { Unchanged, Set, Cleared } limit = Limit::Unchanged;
  CString limitText;
  for (int i = 0; i < letters.GetLength(); ++i) {
    const char letter = letters[i];
    if (letter == '+' || letter == '-') {
      bSet = letter == '+';
      nValue = 0;
      continue;
    }
    switch (letter) {
      // Bans and voices only use up their parameter here; the ban list is kept by AddBans and
      // RemoveBans.
      case 'b':
      case 'v':
        IrcTakeWord(parameters);
        break;
      // The key takes a parameter in both directions, so "-k secret" consumes "secret" while it
      // clears the key.
      case 'k': {
        nValue = 2;
        CString key = IrcTakeWord(parameters);
        if (bSet)
          channel.strKey = key;
        else
          channel.strKey.Empty();
        break;
      }
      // A limit takes a parameter only when it is set, and it is applied after the loop, so the
      // last l letter wins.
      case 'l':
        nValue = 4;
        if (bSet) {
          limitText = IrcTakeWord(parameters);
          limit = Limit::Set;
        } else {
          limit = Limit::Cleared;
        }
        break;
      case 'o': {
        CString nick = IrcTakeWord(parameters);
        if (IsOurNick(nick)) channel.bOp = bSet ? 1 : 0;
        if (IRC_NICK* entry = channel.nicks.Find(nick)) entry->bOp = bSet ? 1 : 0;
        break;
      }
      default:
        // Any other letter of kModeLetters sets or clears the bit of its position: 't', at index
        // 7, gives 128. A letter not in it leaves nValue as it was.
        if (const char* at = std::strchr(kModeLetters, letter))
          if (letter != 'k' && letter != 'l') nValue = 1u << (at - kModeLetters);
        break;
    }
    if (bSet)
      channel.nModes |= nValue;
    else
      channel.nModes &= ~nValue;
  }
  // Example: "+tl-k 25 secret" sets bit 7 for t and bit 2 for l, takes "25" as the limit, then
  // clears bit 1 and the key while consuming "secret"; nLimit is then read from "25".
  if (limit == Limit::Set) channel.nLimit = IrcToInt(limitText);
  if (limit == Limit::Cleared) channel.nLimit = 0;
}

// Letters are read in either case, and the sign starts out as setting. The letters i, w and s map
// to bits 2, 4 and 8 of m_server.nModes, o maps to bOper, and other letters are skipped.
void CIrcEngine::ApplyUserModes(const CString& modes) {
  bool bSet = true;
  for (int i = 0; i < modes.GetLength(); ++i) {
    switch (modes[i]) {
      case '+':
        bSet = true;
        break;
      case '-':
        bSet = false;
        break;
      case 'i':
      case 'I':
        m_server.nModes = bSet ? (m_server.nModes | 2) : (m_server.nModes & ~2u);
        break;
      case 'o':
      case 'O':
        m_server.bOper = bSet;
        break;
      case 's':
      case 'S':
        m_server.nModes = bSet ? (m_server.nModes | 8) : (m_server.nModes & ~8u);
        break;
      case 'w':
      case 'W':
        m_server.nModes = bSet ? (m_server.nModes | 4) : (m_server.nModes & ~4u);
        break;
      default:
        break;
    }
  }
}

void CIrcEngine::SetCurrentChannel(Window& window, const CString& name) {
  // The name is cut to 399 characters; a window that now shows a channel is neither waiting for
  // one nor holding one it lost.
  window.strChannel = name.Left(399);
  window.strWaiting.Empty();
  window.strLeft.Empty();
}

bool CIrcEngine::IsShown(const char* pszName, bool bClear) {
  // Compares without regard to case over the windows in use; with bClear, every matching window
  // loses the channel, not only the first.
  bool bShown = false;
  for (Window& window : m_windows) {
    if (window.bInUse && !window.strChannel.IsEmpty() && window.strChannel.CompareNoCase(pszName) == 0) {
      bShown = true;
      if (bClear) window.strChannel.Empty();
    }
  }
  return bShown;
}

void CIrcEngine::OnNamesReply(const Params& p) {
  SetStatus(IRCS_NAMES);
  // p[0] is the channel's kind symbol, p[1] the channel and the rest the nicks. A reply without a
  // channel only sets the message id "-2".
  if (!p.Has(1)) {
    SetMsgId("-2");
    return;
  }
  const CString channel = p[1];
  const CString nicks = p.Join(2);
  // A reply for the channel whose names were asked for is shown as a notice and fills that
  // channel's member list on server 0; AddNick ignores the nicks when there is no such channel
  // record.
  if (!m_strPendingNames.IsEmpty() && channel.CompareNoCase(m_strPendingNames) == 0) {
    ShowNotice("Users on %s: %s", IrcShown(channel).c_str(), IrcShownWords(nicks).c_str());
    CString rest = nicks;
    for (CString word = IrcTakeWord(rest); !word.IsEmpty(); word = IrcTakeWord(rest))
      AddNick(channel, word, 0);
    SetMsgId(channel);
    return;
  }
  // Any other reply is a listing entry. nUsers counts the blanks in the nick text, so "alice bob
  // carol" gives 2, and PassesListFilter decides whether the entry is shown.
  SetMsgId("-2");
  int nUsers = 0;
  for (int i = 0; i < nicks.GetLength(); ++i)
    if (nicks[i] == ' ') ++nUsers;
  if (!PassesListFilter(channel, nUsers)) return;
  // A kind symbol other than "*", "=" or "@" leaves the entry unshown.
  const char* kind = p[0] == "*" ? "Private" : p[0] == "=" ? "Public" : p[0] == "@" ? "Secret" : nullptr;
  if (kind) ShowText("%s-%s %s", kind, channel.c_str(), nicks.c_str());
}
