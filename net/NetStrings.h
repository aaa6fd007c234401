#pragma once
// The string-table ids of the network layer's texts (resources/strings/net.txt,
// login.txt, pop3.txt and smtp.txt), each named once. The socket client's
// Winsock error texts (2531-2582) are looked up by error code in
// net/Client.cpp.

#include "platform/core/WinTypes.h"

enum : UINT {
  // The socket client and dial-up.
  IDS_ENTER_HOST_NAME = 2046,
  IDS_CANNOT_SETUP_CONNECTION = 2047,
  IDS_NO_PHONEBOOK_ENTRY = 2530,
  IDS_NO_DIALUP_PROFILE = 2583,
  IDS_CANNOT_LOAD_LIBRARY = 61285,

  // The account login.
  IDS_STARTING_SESSION = 203,
  IDS_AUTH_CONNECTION_LOST = 23101,
  IDS_AUTH_REPLY_TOO_LONG = 23102,
  IDS_TOLL_FREE_NUMBER = 61268,

  // The mail clients.
  IDS_CONNECTING = 2033,
  IDS_POP_LOGGING_IN = 202,
  IDS_POP_GETTING_MESSAGES = 2038,
  IDS_POP_SUCCESSFUL = 2040,
  IDS_POP_FAILED = 2041,
  IDS_POP_NO_NEW_MESSAGE = 2043,
  IDS_POP_NO_MESSAGES_TO_DELETE = 2044,
  IDS_POP_CONNECTED = 2382,
  IDS_POP_CANNOT_CONNECT = 2383,
  IDS_SMTP_CONNECTED = 2034,
  IDS_SMTP_CONNECT_FAILED = 2035,
  IDS_SMTP_OUTBOX_FAILED = 2050,
  IDS_SMTP_CANNOT_COMPOSE = 2212,
  IDS_SMTP_OUTBOX_DONE = 2384,
  IDS_SMTP_MESSAGE_DONE = 2435,
  IDS_SMTP_BAD_ADDRESS = 2900,
  IDS_SMTP_NO_RECIPIENTS = 2901,
};
