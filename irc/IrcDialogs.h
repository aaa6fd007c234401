#pragma once
// The openers of the chat dialogs. Each dialog checks its input and then does
// what a typed line would: it builds a "/" command line and hands it to the
// session document, which runs it for the window the dialog was opened from.
// All run modally over the frame they are given.

#include "platform/core/WinTypes.h"

class CIRCDoc;
class CIRCMDIChildWnd;
class CWnd;

// What the dialogs' boxes that feed a server line take, in the bytes the line
// counts: a channel name, a topic, an away message or kick comment, an
// ignore mask (which comes back in a list line of 199 bytes). A command of
// each fits one line of 512 bytes whole, so nothing typed is cut on the way.
constexpr int kIrcChannelBytes = 200;
constexpr int kIrcTopicBytes = 128;
constexpr int kIrcCommentBytes = 256;
constexpr int kIrcMaskBytes = 64;

// Join a Channel (template 181): the session's join request holds the
// channel and key to show, and gets the command built. The modal result.
int RunJoinChannelDialog(CWnd* pParent, CIRCDoc* pDoc);

// The IRC Command dialog of a kind (IRC_COMMAND_..., irc/IrcMDIChildWnd.h).
void RunIrcCommandDialog(CIRCMDIChildWnd* pFrame, int nKind);
// List Channels (mode 0 channels, 1 nicknames, 2 WHO with the matching text).
void RunListChannelsDialog(CIRCMDIChildWnd* pFrame, int nMode, const char* pszMatching);
void RunUserModeDialog(CIRCMDIChildWnd* pFrame);
void RunNickDialog(CIRCMDIChildWnd* pFrame);
void RunAwayDialog(CIRCMDIChildWnd* pFrame);
void RunIgnoreDialog(CIRCMDIChildWnd* pFrame);
void RunChannelPropertiesDialog(CIRCMDIChildWnd* pFrame);
// IRC Preferences; TRUE after OK (the caller applies them to the windows).
BOOL RunIrcPreferences(CIRCMDIChildWnd* pFrame);
