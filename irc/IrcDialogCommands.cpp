/*
 * Turns what the chat dialogs' fields hold into command text, with no window involved. Each
 * builder returns lines that begin with "/", and AppendLine joins them with CR LF. The checks
 * return a refusal code, which the dialog turns into its message. IrcIgnoreTypes parses the
 * engine's type words, and IrcIsLastIgnored reads from that parse.
 */
#include "irc/IrcDialogCommands.h"

#include "irc/IrcMDIChildWnd.h"
#include "irc/IrcText.h"

namespace {

// Appends a line, CR LF between lines.
void AppendLine(CString& text, const CString& line) {
  // The separator is skipped when the text already ends in CR LF, so a line that carries its own
  // CR LF (the k lines below) is not followed by an empty line.
  if (!text.IsEmpty() && text.Right(2) != "\r\n") text += "\r\n";
  text += line;
}

// An empty argument still leaves a trailing blank, e.g. "/MODE #c +i ".
CString ModeLine(const CString& channel, char sign, char letter, const CString& argument) {
  return "/MODE " + channel + " " + sign + letter + " " + argument;
}

CString Trimmed(CString text) {
  text.Trim(' ');
  return text;
}

}  // namespace

// List Channels -------------------------------------------------------------

CString IrcBuildListCommand(int nMode, const CString& channel, const CString& maximum,
                            const CString& minimum) {
  // Mode 0 gives LIST and any other value gives NAMES. For example, mode 1, channel "#x", maximum
  // "50" and minimum "" give "/NAMES -MAX 50 #x".
  CString command = nMode == 0 ? "/LIST" : "/NAMES";
  if (!maximum.IsEmpty()) command += " -MAX " + maximum;
  if (!minimum.IsEmpty()) command += " -MIN " + minimum;
  return command + " " + channel;
}

IrcWhoCheck IrcCheckWhoText(const CString& matching) {
  // These exact texts are refused before the other checks, so "*" counts as incomplete and never
  // as valid.
  for (const char* all : {"*", "0", "*.*", "*.*.*", "-"})
    if (matching == all) return IrcWhoCheck::Incomplete;
  // Only blanks inside the text count here, since Trimmed drops the outer ones; " ab " passes this
  // test.
  if (Trimmed(matching).Find(' ') >= 0) return IrcWhoCheck::Spaces;
  if (matching.IsEmpty()) return IrcWhoCheck::Empty;
  return IrcWhoCheck::Ok;
}

CString IrcBuildWhoCommand(const CString& matching, bool bOperatorsOnly) {
  CString command = "/WHO";
  if (bOperatorsOnly) command += " -operators";
  return command + " " + matching;
}

// Channel properties --------------------------------------------------------

void IrcFlagsFromModes(const CString& modes, CIrcChannelSettings& settings) {
  CString rest = modes;
  // Only the first word is looked at, so a key or limit that follows the letters cannot set a flag
  // by accident.
  const CString letters = IrcTakeWord(rest);
  settings.bInviteOnly = letters.Find('i') >= 0;
  settings.bModerated = letters.Find('m') >= 0;
  settings.bTopicByOps = letters.Find('t') >= 0;
  // The flag is the inverse of the letter: when n is present, outside messages are not allowed.
  settings.bOutsideAllowed = letters.Find('n') < 0;
  // 'p' is tested first, so letters holding both p and s read as private.
  settings.nVisibility = letters.Find('p') >= 0   ? IRC_VISIBILITY_PRIVATE
                         : letters.Find('s') >= 0 ? IRC_VISIBILITY_SECRET
                                                  : IRC_VISIBILITY_PUBLIC;
}

CString IrcChannelAttributes(const CIrcChannelSettings& settings) {
  CString text = settings.nVisibility == IRC_VISIBILITY_PRIVATE  ? "Private"
                 : settings.nVisibility == IRC_VISIBILITY_SECRET ? "Secret"
                                                                 : "Public";
  if (settings.bInviteOnly) text += "\r\nInvite Only";
  if (settings.bModerated) text += "\r\nModerated";
  if (settings.bTopicByOps) text += "\r\nTopic Set by Operator Only";
  if (settings.bOutsideAllowed) text += "\r\nOutside Messages Allowed";
  return text;
}

bool IrcIsRefusedLimit(const CString& limit, int nOldLimit) {
  // The text must be exactly "0" and the old limit must differ from 0. A "0" on a channel whose
  // limit was already 0 is accepted, and "00" is not refused here.
  return limit == "0" && IrcToInt(limit) != nOldLimit;
}

CString IrcBuildChannelChanges(const CString& channel, const CIrcChannelSettings& old,
                               const CIrcChannelSettings& now, const std::vector<CString>& added,
                               const std::vector<CString>& removed) {
  CString text;
  // Ban lines come first and in list order, and removals follow additions.
  for (const CString& mask : added) AppendLine(text, "/MODE " + channel + " +b " + mask);
  for (const CString& mask : removed) AppendLine(text, "/MODE " + channel + " -b " + mask);
  if (now.strTopic != old.strTopic) AppendLine(text, "/TOPIC " + channel + " " + now.strTopic);
  const struct {
    bool bOld, bNow;
    char letter;
  } flags[] = {{old.bInviteOnly, now.bInviteOnly, 'i'},
               {old.bModerated, now.bModerated, 'm'},
               {old.bTopicByOps, now.bTopicByOps, 't'}};
  for (const auto& flag : flags)
    if (flag.bOld != flag.bNow) AppendLine(text, ModeLine(channel, flag.bNow ? '+' : '-', flag.letter, ""));
  // "n" forbids outside messages: allowing them takes it away.
  if (old.bOutsideAllowed != now.bOutsideAllowed)
    AppendLine(text, ModeLine(channel, now.bOutsideAllowed ? '-' : '+', 'n', ""));
  // When the visibility changes, the old p or s is taken away before the new one is set. For
  // example, private to secret gives "-p" then "+s", and public to secret gives only "+s".
  if (old.nVisibility != now.nVisibility) {
    if (old.nVisibility != IRC_VISIBILITY_PUBLIC)
      AppendLine(text, ModeLine(channel, '-', old.nVisibility == IRC_VISIBILITY_PRIVATE ? 'p' : 's', ""));
    if (now.nVisibility != IRC_VISIBILITY_PUBLIC)
      AppendLine(text, ModeLine(channel, '+', now.nVisibility == IRC_VISIBILITY_PRIVATE ? 'p' : 's', ""));
  }
  // An emptied limit box removes the limit with "-l", and any other new text is sent as the "+l"
  // argument without checking.
  if (now.strLimit != old.strLimit)
    AppendLine(text, now.strLimit.IsEmpty() ? ModeLine(channel, '-', 'l', "")
                                            : ModeLine(channel, '+', 'l', now.strLimit));
  if (now.strKey != old.strKey) {
    // A key is taken away with the key itself; a new one replaces it only
    // once the old one is gone.
    if (!old.strKey.IsEmpty()) AppendLine(text, ModeLine(channel, '-', 'k', old.strKey) + "\r\n");
    // With old key "a" and new key "b", the text gains "/MODE #c -k a\r\n/MODE #c +k b\r\n". The
    // CR LF that each line carries keeps AppendLine from adding another.
    if (!now.strKey.IsEmpty()) AppendLine(text, ModeLine(channel, '+', 'k', now.strKey) + "\r\n");
  }
  return text;
}

// Ignore --------------------------------------------------------------------

CIgnoreTypeEntry::CIgnoreTypeEntry(const CString& word) : m_strType(word) {
  // The trailing S is dropped before the DONT- prefix is tested. So "DONT-MSGS" becomes "DONT-MSG"
  // and then "MSG", with m_bIgnore 0.
  if (m_strType.Right(1) == "S") m_strType = m_strType.Left(m_strType.GetLength() - 1);
  if (m_strType.Left(5) == "DONT-") {
    m_strType = m_strType.Mid(5);
    m_bIgnore = 0;
  }
  m_strText = CString(m_bIgnore ? "Ignore" : "Don't Ignore") + " " + m_strType;
}

std::vector<CIgnoreTypeEntry> IrcIgnoreTypes(const CString& types) {
  std::vector<CIgnoreTypeEntry> entries;
  CString rest = types;
  // The loop stops at the first empty word, which is taken as the end of the text.
  for (CString word = IrcTakeWord(rest); !word.IsEmpty(); word = IrcTakeWord(rest))
    entries.emplace_back(word);
  return entries;
}

bool IrcIsLastIgnored(const CString& types, const CString& type) {
  int nIgnored = 0;
  bool bThisIgnored = false;
  for (const CIgnoreTypeEntry& entry : IrcIgnoreTypes(types)) {
    if (!entry.m_bIgnore) continue;
    ++nIgnored;
    if (entry.m_strType == type) bThisIgnored = true;
  }
  // This is true only when exactly one entry is ignored and it is this type. A type listed twice
  // as ignored counts twice and gives false.
  return bThisIgnored && nIgnored == 1;
}

CString IrcBuildIgnoreRemove(const std::vector<CString>& masks) {
  CString text;
  for (const CString& mask : masks) AppendLine(text, "/IGNORE " + mask + " NONE");
  return text;
}

CString IrcBuildIgnoreAdd(const CString& mask, const bool (&checked)[IRC_IGNORE_TYPE_COUNT]) {
  static const char* const kWords[IRC_IGNORE_TYPE_COUNT] = {"MSG",  "PUBLIC", "INVITE", "NOTICE",
                                                            "NOTE", "WALL",   "WALLOP", "CTCP"};
  CString types;
  for (int i = 0; i < IRC_IGNORE_TYPE_COUNT; ++i)
    if (checked[i]) types += CString(" ") + kWords[i];
  types.Trim(' ');
  // When no box is checked the command ignores ALL types, not none.
  if (types.IsEmpty()) types = "ALL";
  return "/IGNORE " + mask + " " + types;
}

CString IrcBuildIgnoreChange(const CString& mask, const CString& type, bool bIgnore) {
  // A caret before the type marks it as explicitly not ignored.
  return "/IGNORE " + mask + " " + (bIgnore ? "" : "^") + type;
}

// User modes, nickname, away ---------------------------------------------------

CString IrcBuildUserModeLine(const CString& nick, const CIrcUserModes& old, const CIrcUserModes& now) {
  CString plus, minus;
  const struct {
    bool bOld, bNow;
    char letter;
  } boxes[] = {{old.bInvisible, now.bInvisible, 'i'},
               {old.bServerNotices, now.bServerNotices, 's'},
               {old.bWallops, now.bWallops, 'w'}};
  for (const auto& box : boxes) {
    // Unchanged boxes are left out, so the line names only what differs.
    if (box.bOld == box.bNow) continue;
    (box.bNow ? plus : minus) += box.letter;
  }
  CString modes;
  if (!plus.IsEmpty()) modes = "+" + plus;
  // Removals follow additions. For example, i on→off and w off→on give "+w -i", while only i off
  // gives " -i", which the Trim turns into "-i".
  if (!minus.IsEmpty()) modes += " -" + minus;
  modes.Trim(' ');
  return modes.IsEmpty() ? CString() : "/MODE " + nick + " " + modes;
}

CString IrcBuildNickLine(const CString& nick, const CString& newNick) {
  // A change only in letter case gives no NICK line.
  return newNick.CompareNoCase(nick) != 0 ? "/NICK " + newNick : CString();
}

CString IrcBuildAwayCommand(bool bAway, const CString& message) {
  // While away, the message is ignored, because a bare "/AWAY" takes the mark away.
  if (bAway) return "/AWAY";
  return message.IsEmpty() ? CString() : "/AWAY " + message;
}

// IRC Command ---------------------------------------------------------------

bool IrcCommandNeedsChannel(int nKind) {
  return nKind == IRC_COMMAND_INVITE || nKind == IRC_COMMAND_KICK ||
         (nKind >= IRC_COMMAND_GIVE_OP && nKind <= IRC_COMMAND_TAKE_VOICE);
}

IrcCommandCheck IrcCheckCommandInput(int nKind, const CString& nick, const CString& channel,
                                     bool bWhoisAllConfirmed) {
  // The checks run in this order, so the first failure is the one reported, and an empty nick
  // hides any channel problem.
  if (nick.IsEmpty()) return IrcCommandCheck::NoNick;
  if (!IrcIsValidTarget(nick)) {
    // An invalid target passes only for WHOIS "*", and only once the user has confirmed it;
    // otherwise it stops at WhoisAll.
    if (nKind != IRC_COMMAND_WHOIS || nick != "*") return IrcCommandCheck::InvalidNick;
    if (!bWhoisAllConfirmed) return IrcCommandCheck::WhoisAll;
  }
  CString message;
  if (IrcCheckMultipleNames(nick, message)) return IrcCommandCheck::MultipleNicks;
  if (IrcCheckMultipleNames(channel, message)) return IrcCommandCheck::MultipleChannels;
  // Only the kinds that need a channel require one; for the others the channel may stay empty.
  if (IrcCommandNeedsChannel(nKind) && channel.IsEmpty()) return IrcCommandCheck::NoChannel;
  return IrcCommandCheck::Ok;
}

CString IrcBuildCommandLine(int nKind, const CString& nick, const CString& channel, const CString& comment) {
  switch (nKind) {
    case IRC_COMMAND_INVITE:
      return "/INVITE " + nick + " " + channel;
    case IRC_COMMAND_KICK:
      // An empty comment is replaced with "No comment", so KICK always carries a reason.
      return "/KICK " + channel + " " + nick + " " + (comment.IsEmpty() ? CString("No comment") : comment);
    case IRC_COMMAND_WHOIS:
      return "/WHOIS " + nick;
    case IRC_COMMAND_WHOWAS:
      return "/WHOWAS " + nick;
    case IRC_COMMAND_GIVE_OP:
      return "/MODE " + channel + " +o " + nick;
    case IRC_COMMAND_TAKE_OP:
      return "/MODE " + channel + " -o " + nick;
    case IRC_COMMAND_GIVE_VOICE:
      return "/MODE " + channel + " +v " + nick;
    case IRC_COMMAND_TAKE_VOICE:
      return "/MODE " + channel + " -v " + nick;
    default:
      // Any kind without a command, such as a private conversation, yields empty text.
      return CString();
  }
}
