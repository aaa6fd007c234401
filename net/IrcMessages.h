#pragma once
// What the IRC connection (net/IrcClient.h) tells the IRC server window.
// Named once here for the connection and the IRC windows.

#include "platform/core/WinTypes.h"

// Sent (never posted) by CIrcClient to its owner window: wParam is one of the
// IRC_EVENT codes below, lParam the text (const char*, never null; empty
// where no text goes with the code), valid during the call. The IRC windows
// use the same message among themselves with codes of their own.
#define WM_IRC_EVENT 0x401

// The codes CIrcClient sends.
enum : int {
  IRC_EVENT_TEXT = 1,            // a text to show as a line (a read or send failure)
  IRC_EVENT_CONNECTED = 7,       // the connection is up; lines may be sent
  IRC_EVENT_CONNECT_FAILED = 9,  // the connection could not be made
  IRC_EVENT_SEND_FAILED = 10,    // after a send failure (its text came as code 1)
  IRC_EVENT_CLOSED = 11,         // the server closed the connection
};
