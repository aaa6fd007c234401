#pragma once
// The string-table ids of the Telnet window's texts
// (resources/strings/telnet.txt), each named once.

#include "platform/core/WinTypes.h"

enum : UINT {
  // The client's status texts.
  IDS_TELNET_CONNECTING = 2020,
  IDS_TELNET_CLOSED = 2295,
  IDS_TELNET_CONNECTED = 2436,
  IDS_TELNET_FAILED = 2437,

  // The window's messages.
  IDS_TELNET_ALREADY_CONNECTED = 2438,  // %s: the host
  IDS_TELNET_CLOSE_CURRENT = 2439,      // %s: the connected host
  IDS_TELNET_HOST_LABEL = 2440,
  IDS_TELNET_BAD_PORT = 2441,       // %s: the text entered
  IDS_TELNET_HOSTS_DAMAGED = 2442,  // %s: where the damaged list is kept
  IDS_TELNET_TITLE = 2502,

  // The clipboard.
  IDS_CANNOT_WRITE_CLIPBOARD = 2068,
  IDS_CANNOT_OPEN_CLIPBOARD = 2202,
  IDS_NO_TEXT_IN_CLIPBOARD = 2203,
  IDS_CANNOT_ALLOCATE_MEMORY = 2204,
};
