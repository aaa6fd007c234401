#pragma once
// What the chat dialogs send, worked out from what the user entered, with no
// window in it: each dialog gathers its fields, asks one of these for its
// command text (lines that begin with "/", CR LF between them) or for the
// reason it refuses, shows the message and hands the text to the session
// document, which runs it as typed input.

#include <vector>

#include "platform/core/String.h"

// List Channels -------------------------------------------------------------

// Mode 0 "/LIST", 1 "/NAMES": " -MAX n" and " -MIN n" for the boxes that are
// not empty, then a blank and the channel (the blank also without one).
CString IrcBuildListCommand(int nMode, const CString& channel, const CString& maximum,
                            const CString& minimum);

enum class IrcWhoCheck {
  Ok,
  Incomplete,  // "*", "0", "*.*", "*.*.*" or "-": it would list everyone
  Spaces,      // a blank inside the text
  Empty,
};
IrcWhoCheck IrcCheckWhoText(const CString& matching);
// "/WHO", " -operators" when asked, then the matching text as typed.
CString IrcBuildWhoCommand(const CString& matching, bool bOperatorsOnly);

// Channel properties --------------------------------------------------------

enum : int { IRC_VISIBILITY_PUBLIC = 1, IRC_VISIBILITY_PRIVATE = 2, IRC_VISIBILITY_SECRET = 3 };

// The properties a channel operator can change, as shown and as edited.
struct CIrcChannelSettings {
  CString strTopic;
  bool bInviteOnly = false;                 // i
  bool bModerated = false;                  // m
  bool bTopicByOps = false;                 // t
  bool bOutsideAllowed = true;              // n absent
  int nVisibility = IRC_VISIBILITY_PUBLIC;  // p private, s secret
  CString strLimit;                         // the user limit as text, empty: none
  CString strKey;                           // empty: none
};

// The four flags and the visibility from the channel's mode letters (the
// first word of the engine's mode text: the key and limit that follow it are
// not letters of modes).
void IrcFlagsFromModes(const CString& modes, CIrcChannelSettings& settings);
// "Public", "Private" or "Secret", then each set flag on a line of its own.
CString IrcChannelAttributes(const CIrcChannelSettings& settings);
// Whether the limit box's text is refused: exactly "0" where the channel had
// another limit (an empty box is how a limit is removed).
bool IrcIsRefusedLimit(const CString& limit, int nOldLimit);
// The lines that turn old into now, in this order: added bans, removed bans,
// TOPIC, i, m, t, n, p or s taken away, p or s set, l, k. Each k line ends
// with CR LF. Empty when nothing differs.
CString IrcBuildChannelChanges(const CString& channel, const CIrcChannelSettings& old,
                               const CIrcChannelSettings& now, const std::vector<CString>& added,
                               const std::vector<CString>& removed);

// Ignore --------------------------------------------------------------------

// One message type of an ignore entry as the Ignore dialog lists it.
struct CIgnoreTypeEntry {
  // From a type word of the engine's list: "MSGS" is MSG ignored,
  // "DONT-MSGS" MSG explicitly not ignored.
  explicit CIgnoreTypeEntry(const CString& word);

  CString m_strType;  // MSG, PUBLIC, ..., ALL
  CString m_strText;  // "Ignore MSG", "Don't Ignore MSG"
  int m_bIgnore = 1;
};

// The type entries of a types text (blank separated words).
std::vector<CIgnoreTypeEntry> IrcIgnoreTypes(const CString& types);
// Whether type is the only type of the types text that is ignored.
bool IrcIsLastIgnored(const CString& types, const CString& type);

// The Ignore dialog takes away at most this many masks at once.
constexpr int kIrcMaxIgnoreRemove = 100;
// One "/IGNORE mask NONE" line per mask.
CString IrcBuildIgnoreRemove(const std::vector<CString>& masks);

// The message types of IRC Command - IGNORE, in the order of its boxes.
enum : int {
  IRC_IGNORE_TYPE_MSG,
  IRC_IGNORE_TYPE_PUBLIC,
  IRC_IGNORE_TYPE_INVITE,
  IRC_IGNORE_TYPE_NOTICE,
  IRC_IGNORE_TYPE_NOTE,
  IRC_IGNORE_TYPE_WALL,
  IRC_IGNORE_TYPE_WALLOP,
  IRC_IGNORE_TYPE_CTCP,
  IRC_IGNORE_TYPE_COUNT
};
// "/IGNORE mask" and the checked types' words ("ALL" when none is).
CString IrcBuildIgnoreAdd(const CString& mask, const bool (&checked)[IRC_IGNORE_TYPE_COUNT]);
// "/IGNORE mask type" to ignore it, "/IGNORE mask ^type" not to.
CString IrcBuildIgnoreChange(const CString& mask, const CString& type, bool bIgnore);

// User modes, nickname, away ---------------------------------------------------

struct CIrcUserModes {
  bool bInvisible = false;      // i
  bool bServerNotices = false;  // s
  bool bWallops = false;        // w
};

// The MODE line for the boxes that changed ("+w -i"), empty when none did;
// and the NICK line when the nickname changed other than in case.
CString IrcBuildUserModeLine(const CString& nick, const CIrcUserModes& old, const CIrcUserModes& now);
CString IrcBuildNickLine(const CString& nick, const CString& newNick);

// "/AWAY" while away (it takes the mark away), else "/AWAY message"; empty
// when there is no message to post.
CString IrcBuildAwayCommand(bool bAway, const CString& message);

// IRC Command ---------------------------------------------------------------

enum class IrcCommandCheck {
  Ok,
  NoNick,            // "Please input a nickname first."
  WhoisAll,          // WHOIS "*": ask before going on
  InvalidNick,       // string 61252
  MultipleNicks,     // string 2527, the nickname box
  MultipleChannels,  // string 2527, the channel box
  NoChannel,         // "Please input a channel name first."
};
// The checks of the dialog's OK in their order. bWhoisAllConfirmed: the user
// was asked about WHOIS "*" and goes on.
IrcCommandCheck IrcCheckCommandInput(int nKind, const CString& nick, const CString& channel,
                                     bool bWhoisAllConfirmed);
// Whether the kind (IRC_COMMAND_..., irc/IrcMDIChildWnd.h) names a channel.
bool IrcCommandNeedsChannel(int nKind);
// The command of the kind; empty for a private conversation (which opens a
// window instead).
CString IrcBuildCommandLine(int nKind, const CString& nick, const CString& channel, const CString& comment);
