#pragma once
// The messages the chat windows send one another, beside the connection's
// own WM_IRC_EVENT codes (net/IrcMessages.h).

#include "net/IrcMessages.h"
#include "net/ProviderFileFetch.h"

// Further WM_IRC_EVENT codes, between the session document, the frames, the
// panes and the IRC Connection dialog. lParam is the text (const char*) or 0.
enum : int {
  IRC_EVENT_OPEN_CONNECT = 6,   // a new session: open the IRC Connection dialog
  IRC_EVENT_REGISTERED = 8,     // the server accepted the registration (posted)
  IRC_EVENT_NICK_IN_USE = 9,    // the nick was refused before registration (posted)
  IRC_EVENT_INPUT = 12,         // the input pane: a line was entered
  IRC_EVENT_NICKS = 14,         // the channel's members changed
  IRC_EVENT_YOUR_NICK = 15,     // the "Your Nick: " pane
  IRC_EVENT_FONTS = 16,         // apply the session's fonts again (posted)
  IRC_EVENT_TITLE = 17,         // the window's title: the channel and its topic
  IRC_EVENT_DIALOG_FOCUS = 18,  // the connection dialog takes the focus (posted)
  IRC_EVENT_MESSAGE_BOX = 19,   // show the session's oldest pending message box (posted)
};

// To the server window: lParam the text of its status pane; null answers 1.
#define WM_IRC_STATUS_TEXT 0x403
// To the server window: run the WHO search dialog with lParam as its text.
#define WM_IRC_WHO_FILTER 0x404
// To the bound list dialog: one line of list output (wParam 0, lParam the
// text without CR LF).
#define WM_IRC_LIST_LINE 0x40A
// To the IRC Connection dialog: a step of the connection (wParam).
#define WM_IRC_CONNECT_STEP 0x40C
// Posted by the network-list fetch to the IRC Connection dialog when it
// ends; wParam FETCH_OK once the list is there.
#define WM_IRC_NETS_FETCHED WM_FETCH_IRCNETS_DONE

// The steps of WM_IRC_CONNECT_STEP.
enum : int {
  IRC_STEP_NEXT_SERVER = 1,
  IRC_STEP_CONNECTED = 2,
  IRC_STEP_REGISTERED = 3,
  IRC_STEP_FAILED = 5,
};
