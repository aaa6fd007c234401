// The ignore list (/IGNORE: which senders' messages of which kinds are
// dropped) and the notify list (/NOTIFY: nicks whose presence is watched).
#include <algorithm>
#include <cstring>

#include "irc/IrcEngine.h"
#include "irc/IrcText.h"

namespace {

struct LevelName {
  const char* pszName;
  unsigned nLevel;
};

// The order in which /IGNORE matches a type word by its beginning.
const LevelName kTypeWords[] = {
    {"ALL", IRC_IGNORE_ALL},
    {"MSGS", IRC_IGNORE_MSGS},
    {"PUBLIC", IRC_IGNORE_PUBLIC},
    {"WALLS", IRC_IGNORE_WALLS},
    {"WALLOPS", IRC_IGNORE_WALLOPS},
    {"INVITES", IRC_IGNORE_INVITES},
    {"NOTICES", IRC_IGNORE_NOTICES},
    {"NOTES", IRC_IGNORE_NOTES},
    {"CTCPS", IRC_IGNORE_CTCPS},
    {"CRAP", IRC_IGNORE_CRAP},
    {"NONE", 0},
};

// The order of the levels in the list text.
const LevelName kListOrder[] = {
    {"PUBLIC", IRC_IGNORE_PUBLIC},   {"MSGS", IRC_IGNORE_MSGS},       {"WALLS", IRC_IGNORE_WALLS},
    {"WALLOPS", IRC_IGNORE_WALLOPS}, {"INVITES", IRC_IGNORE_INVITES}, {"NOTICES", IRC_IGNORE_NOTICES},
    {"NOTES", IRC_IGNORE_NOTES},     {"CTCPS", IRC_IGNORE_CTCPS},     {"CRAP", IRC_IGNORE_CRAP},
};

int Rank(int nResult) {
  switch (nResult) {
    case 2:
      return 3;
    case 1:
      return 2;
    case -1:
      return 1;
    default:
      return 0;
  }
}

// Splits at every comma and keeps empty parts, so "a,,b" gives "a", "", "b", "a," gives "a", "",
// and an empty list gives one empty string; callers skip the empty ones. The <= bound is what
// yields the trailing empty part.
std::vector<CString> SplitCommas(const CString& list) {
  std::vector<CString> parts;
  for (int start = 0; start <= list.GetLength();) {
    int comma = list.Find(',', start);
    if (comma < 0) comma = list.GetLength();
    parts.push_back(list.Mid(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

}  // namespace

// Picks the record with the highest WildcardMatch score. The strict comparison keeps the earliest
// of equal scores, and a score of zero or less is never chosen. Only that record's masks are
// consulted, so a weaker-matching record with the level set does not count.
int CIrcEngine::IgnoreCheck(const char* pszName, unsigned nLevel) const {
  const Ignore* best = nullptr;
  int nBest = 0;
  for (const Ignore& record : m_ignores) {
    int nScore = WildcardMatch(record.strPattern, pszName);
    if (nScore > nBest) {
      nBest = nScore;
      best = &record;
    }
  }
  if (!best) return 0;
  // Precedence within the chosen record: never, then ignore, then highlight.
  if (best->nNever & nLevel) return 2;
  if (best->nIgnore & nLevel) return 1;
  if (best->nHighlight & nLevel) return -1;
  return 0;
}

// Without a user@host only the nick's result counts; otherwise the stronger by Rank wins, and the
// nick wins ties. Example: nick gives -1 and host gives 1, so Rank 2 beats 1 and 1 is returned.
int CIrcEngine::SenderCheck(const CString& nick, const CString* pUserHost, unsigned nLevel) const {
  int nNick = IgnoreCheck(nick, nLevel);
  if (!pUserHost) return nNick;
  int nHost = IgnoreCheck(*pUserHost, nLevel);
  return Rank(nHost) > Rank(nNick) ? nHost : nNick;
}

// Returns 0 when a pattern equal to pszPattern ignoring case was erased, 1 when none was.
int CIrcEngine::RemovePattern(const char* pszPattern) {
  auto it = std::find_if(m_ignores.begin(), m_ignores.end(), [&](const Ignore& record) {
    return record.strPattern.CompareNoCase(pszPattern) == 0;
  });
  if (it == m_ignores.end()) return 1;
  // Patterns holding '@' are counted per level bit in m_maskCounts; this takes one off for each
  // bit still in nIgnore, never going below zero.
  if (it->strPattern.Find('@') >= 0) {
    for (size_t i = 0; i < m_maskCounts.size(); ++i)
      if ((it->nIgnore & (1u << i)) && m_maskCounts[i] > 0) --m_maskCounts[i];
  }
  m_ignores.erase(it);
  return 0;
}

// Starts with "*** " and adds one "\r\n"-led line per record in list order. Example: nIgnore
// PUBLIC and nNever MSGS gives "FOO: PUBLIC DONT-MSGS". A full mask collapses to ALL or DONT-ALL,
// and highlight bits are not shown.
CString CIrcEngine::IgnoreListText() const {
  CString text = "*** ";
  for (const Ignore& record : m_ignores) {
    CString levels;
    if (record.nIgnore == IRC_IGNORE_ALL) {
      levels = " ALL";
    } else if (record.nNever == IRC_IGNORE_ALL) {
      levels = " DONT-ALL";
    } else {
      for (const LevelName& level : kListOrder) {
        // A bit set in nIgnore is shown plainly even if it is also in nNever.
        if (record.nIgnore & level.nLevel)
          levels += CString(" ") + level.pszName;
        else if (record.nNever & level.nLevel)
          levels += CString(" DONT-") + level.pszName;
      }
    }
    text += "\r\n" + record.strPattern + ":" + levels;
  }
  return text;
}

// The first word is a comma-separated pattern list. Each later word is a type word, optionally
// prefixed with - (remove) or ^ (never), and is applied to every pattern in turn. The first bad
// word ends the command, leaving earlier words applied.
void CIrcEngine::OnIgnoreCommand(const char*, CString args) {
  CString patterns = IrcTakeWord(args);
  if (patterns.IsEmpty()) return;
  for (CString word = IrcTakeWord(args); !word.IsEmpty(); word = IrcTakeWord(args)) {
    word.MakeUpper();
    if (word[0] == '+') {
      AddNotice("+: unknown ignorance flag");
      return;
    }
    IgnoreMode mode = IgnoreMode::Ignore;
    if (word[0] == '-' || word[0] == '^') {
      mode = word[0] == '-' ? IgnoreMode::Remove : IgnoreMode::Never;
      word = word.Mid(1);
    }
    if (word.IsEmpty()) {
      AddNotice("Please specify one of the following message types:");
      AppendText(1, "\tALL MSGS PUBLIC WALLS WALLOPS INVITES NOTICES NOTES NONE");
      return;
    }
    const LevelName* type = nullptr;
    // Matches the word as a prefix in table order, so the first entry wins: W gives WALLS, N and
    // NO give NOTICES, NOTE is needed for NOTES and NON for NONE. A word longer than the name
    // fails because the name's terminator is compared.
    for (const LevelName& candidate : kTypeWords) {
      if (std::strncmp(candidate.pszName, word, static_cast<size_t>(word.GetLength())) == 0) {
        type = &candidate;
        break;
      }
    }
    CString message;
    if (!type) {
      message.Format("%s: unknown ignore message type", word.c_str());
      AddNotice(message);
      return;
    }
    if (type->nLevel == IRC_IGNORE_CRAP) {
      message.Format("%s: unknown ignorance type", word.c_str());
      AddNotice(message);
      return;
    }
    // NONE drops every listed pattern whole, then goes on to the next word.
    if (type->nLevel == 0) {
      for (const CString& pattern : SplitCommas(patterns)) {
        if (pattern.IsEmpty()) continue;
        message.Format(RemovePattern(pattern) == 0 ? "%s is deleted from the ignorance list"
                                                   : "%s is not found in the ignorance list!",
                       pattern.c_str());
        AddNotice(message);
      }
      continue;
    }
    if (!ApplyIgnoreLevel(patterns, type->nLevel, type->pszName, mode)) return;
  }
}

// Applies one level to every pattern of the comma-separated list. Returns
// false when the command ends here (ALL handles the first pattern only).
bool CIrcEngine::ApplyIgnoreLevel(const CString& patterns, unsigned nLevel, const char* pszLevel,
                                  IgnoreMode mode) {
  for (const CString& pattern : SplitCommas(patterns)) {
    // The count goes up for every bit of nLevel before the empty check or the lookup, so it also
    // rises for a pattern that is already listed.
    if (pattern.Find('@') >= 0 && mode != IgnoreMode::Remove) {
      for (size_t i = 0; i < m_maskCounts.size(); ++i)
        if (nLevel & (1u << i)) ++m_maskCounts[i];
    }
    if (pattern.IsEmpty()) continue;
    auto it = std::find_if(m_ignores.begin(), m_ignores.end(), [&](const Ignore& record) {
      return record.strPattern.CompareNoCase(pattern) == 0;
    });
    if (it == m_ignores.end()) {
      if (mode == IgnoreMode::Remove) {
        AppendNotice(1, "%s is not in the ignorance list", pattern.c_str());
        continue;
      }
      Ignore record;
      record.strPattern = pattern;
      // New patterns are stored upper-cased. upper_bound keeps m_ignores sorted ignoring case, so
      // each pattern appears once.
      record.strPattern.MakeUpper();
      it = std::upper_bound(m_ignores.begin(), m_ignores.end(), record, [](const Ignore& a, const Ignore& b) {
        return a.strPattern.CompareNoCase(b.strPattern) < 0;
      });
      it = m_ignores.insert(it, record);
    }
    const char* state;
    // Each mode sets the level in one mask and clears it from the other two, so a level bit sits
    // in at most one mask of a record.
    switch (mode) {
      case IgnoreMode::Remove:
        it->nIgnore &= ~nLevel;
        it->nNever &= ~nLevel;
        it->nHighlight &= ~nLevel;
        state = "will no longer be ignored";
        break;
      case IgnoreMode::Never:
        it->nNever |= nLevel;
        it->nIgnore &= ~nLevel;
        it->nHighlight &= ~nLevel;
        state = "will never be ignored";
        break;
      default:
        it->nIgnore |= nLevel;
        it->nNever &= ~nLevel;
        it->nHighlight &= ~nLevel;
        state = "will be ignored";
        break;
    }
    // A record left with no bits at all is erased through RemovePattern, so its '@' counts are
    // undone too.
    const bool bEmpty = !it->nIgnore && !it->nNever && !it->nHighlight;
    // ALL reports its own message and ends the whole command, so "/IGNORE a,b ALL" touches only a
    // and later type words are dropped.
    if (nLevel == IRC_IGNORE_ALL) {
      if (mode == IgnoreMode::Remove)
        AppendNotice(1, "%s has been deleted from the ignorace list", pattern.c_str());
      else if (mode == IgnoreMode::Never)
        AppendNotice(1, "Messages from %s will never be ignored", pattern.c_str());
      else
        AppendNotice(1, "Ignore all messages from %s", pattern.c_str());
      if (bEmpty) RemovePattern(pattern);
      return false;
    }
    // Example: "/IGNORE foo MSGS" gives "MSGS messages from foo will be ignored", with the pattern
    // as typed.
    AppendNotice(1, "%s messages from %s %s", pszLevel, pattern.c_str(), state);
    if (bEmpty) RemovePattern(pattern);
  }
  return true;
}

// Parses from a copy so that args stays whole for the loop; with no words, both present and absent
// nicks are listed.
void CIrcEngine::OnNotifyCommand(const char*, CString args) {
  CString check = args;
  if (IrcTakeWord(check).IsEmpty()) {
    ShowNotifyList(true);
    return;
  }
  CString isonList;
  CString message;
  for (CString word = IrcTakeWord(args); !word.IsEmpty(); word = IrcTakeWord(args)) {
    for (CString nick : SplitCommas(word)) {
      if (nick.IsEmpty()) continue;
      // A lone "-" lists only the present nicks; "-nick" removes that nick, ignoring case.
      if (nick[0] == '-') {
        if (nick.GetLength() == 1) {
          ShowNotifyList(false);
          continue;
        }
        nick = nick.Mid(1);
        auto it = std::find_if(m_notifies.begin(), m_notifies.end(),
                               [&](const Notify& entry) { return entry.strNick.CompareNoCase(nick) == 0; });
        if (it != m_notifies.end()) {
          m_notifies.erase(it);
          message.Format("%s is removed from notification list", nick.c_str());
        } else {
          message.Format("%s is not on the notification list", nick.c_str());
        }
        AddNotice(message);
        continue;
      }
      // A lone "+" also lists the present nicks; "+nick" adds like a bare nick.
      if (nick[0] == '+') {
        nick = nick.Mid(1);
        if (nick.IsEmpty()) {
          ShowNotifyList(false);
          continue;
        }
      }
      if (nick.Find('*') >= 0) {
        AddNotice("Wildcards are not allowed in NOTIFY nicknames!");
        continue;
      }
      Notify entry;
      entry.strNick = nick;
      // An existing entry, matched ignoring case, is overwritten with a fresh one in the new
      // spelling; otherwise upper_bound keeps m_notifies sorted ignoring case.
      auto it = std::find_if(m_notifies.begin(), m_notifies.end(),
                             [&](const Notify& other) { return other.strNick.CompareNoCase(nick) == 0; });
      if (it != m_notifies.end()) {
        *it = entry;
      } else {
        it = std::upper_bound(
            m_notifies.begin(), m_notifies.end(), entry,
            [](const Notify& a, const Notify& b) { return a.strNick.CompareNoCase(b.strNick) < 0; });
        m_notifies.insert(it, entry);
      }
      message.Format("%s is added to the notification list", nick.c_str());
      AddNotice(message);
      // With bit 0 of m_server.nModes set, added nicks are gathered into one space-separated ISON
      // query after the loop; otherwise each nick gets its own WHOIS query.
      if (m_server.nModes & 1)
        isonList += nick + " ";
      else
        QueueQuery(QUERY_WHOIS, nick, Completion::NotifySignOn, CString());
    }
  }
  isonList.TrimRight(' ');
  if (!isonList.IsEmpty()) QueueQuery(QUERY_ISON, isonList, Completion::Ison, CString());
}

// Present nicks are always shown if there are any; absent ones only when bBoth is true.
void CIrcEngine::ShowNotifyList(bool bBoth) {
  CString present, absent;
  for (const Notify& entry : m_notifies) (entry.bPresent ? present : absent) += " " + entry.strNick;
  if (!present.IsEmpty()) AddNotice("Currently present:" + present);
  if (bBoth && !absent.IsEmpty()) AddNotice("Currently absent:" + absent);
}

// Nicks not on the list are ignored, and a notice appears only when the presence flag changes. A
// sign-on keeps the given spelling and records the nick in m_strLastSignOn.
void CIrcEngine::NotifyPresence(const CString& nick, bool bPresent) {
  auto it = std::find_if(m_notifies.begin(), m_notifies.end(),
                         [&](const Notify& entry) { return entry.strNick.CompareNoCase(nick) == 0; });
  if (it == m_notifies.end()) return;
  if (!bPresent) {
    if (it->bPresent) AddNotice("Signoff by " + nick + " detected");
    it->bPresent = false;
    return;
  }
  if (!it->bPresent) AddNotice("Signon by " + nick + " detected");
  it->strNick = nick;
  it->bPresent = true;
  m_strLastSignOn = nick;
}
