#pragma once
// String-table ids of the mail windows' texts (resources/strings/mailui.txt).

#include "platform/core/WinTypes.h"

enum : UINT {
  // The Fonts page's name for the read-message font.
  IDS_MAIL_FONT_HEADER = 42,
  IDS_MAIL_COLUMN_SIZE = 43,
  IDS_MAIL_COLUMN_SENDER = 44,
  IDS_MAIL_COLUMN_DATE = 45,
  IDS_MAIL_COLUMN_SUBJECT = 46,
  // The mailboxes (resources/strings/mailbox.txt). "%1" is the mailbox's
  // name in 16 and 2032, a field's label (20 to 33) in 34.
  IDS_MAILBOX_DELETE_ASK = 16,
  IDS_MAILBOX_LABEL_NAME = 20,
  IDS_MAILBOX_LABEL_LOGIN = 21,
  IDS_MAILBOX_LABEL_PASSWORD = 26,
  IDS_MAILBOX_LABEL_SMTP = 28,
  IDS_MAILBOX_LABEL_POP = 31,
  IDS_MAILBOX_LABEL_EMAIL = 33,
  IDS_MAILBOX_ENTER_FIELD = 34,
  IDS_MAILBOX_TOO_MANY = 35,
  IDS_MAILBOX_CANNOT_DELETE_PRIMARY = 36,
  IDS_MAILBOX_DELETE_OWNER_ONLY = 37,
  IDS_MAILBOX_RENAME_OWNER_ONLY = 38,
  IDS_MAILBOX_MODIFY_OWNER_ONLY = 39,
  IDS_MAILBOX_WRONG_PASSWORD = 40,
  IDS_MAILBOX_BAD_ADDRESS = 2002,
  IDS_MAILBOX_CREDENTIALS_REQUIRED = 2013,
  IDS_MAILBOX_NAME_EXISTS = 2032,
  IDS_MAILBOX_MANAGER_SETUP = 2640,
  IDS_MAILBOX_MANAGER_MODIFY = 2641,
  IDS_MAILBOX_PASSWORD_UNUSABLE = 2642,
  // The mail reader frame, its folder pane and the Copy Mail dialog.
  IDS_MAIL_DELETE_SERVER_AND_LOCAL_ASK = 61,
  IDS_MAIL_MBOX_PAGE = 62,
  IDS_MAIL_FULL_HEADER = 2036,
  IDS_MAIL_SHORT_HEADER = 2037,
  IDS_MAIL_NO_MAILVIEW = 2087,
  IDS_MAIL_NO_TEXT_VIEW = 2088,
  IDS_MAIL_NO_DROP_VIEW = 2089,
  IDS_MAIL_NO_LIST_VIEW = 2090,
  IDS_MAIL_NO_REPLY_INFO = 2091,
  IDS_MAIL_NO_ORIGINAL = 2092,
  IDS_MAIL_READ_FAILED = 2095,
  // Why a fetch failed (the mail server, then the seconds or its reply).
  IDS_MAIL_READ_NO_REPLY = 23870,
  IDS_MAIL_READ_CLOSED = 23871,
  IDS_MAIL_READ_REFUSED = 23872,
  IDS_MAIL_READ_TOO_LARGE = 23873,
  IDS_MAIL_READ_BAD_REPLY = 23874,
  IDS_MAIL_READ_CANNOT_CONNECT = 23875,
  IDS_MAIL_READ_CANNOT_STORE = 23876,
  IDS_MAIL_READ_FAILED_PLAIN = 23877,
  // A message left on the server for its size: its number, listed size and
  // the bound it passed.
  IDS_MAIL_MESSAGE_TOO_LARGE = 23878,
  IDS_MAIL_MESSAGE_GREW = 23879,
  // A message cut off, tried again after the others at the next Get: it ran
  // on (its number, listed size) or its server stopped sending it (its
  // number, the seconds waited); now, or at an earlier Get.
  IDS_MAIL_MESSAGE_RAN_ON = 23886,
  IDS_MAIL_MESSAGE_STALLED = 23887,
  IDS_MAIL_MESSAGE_RAN_ON_BEFORE = 23888,
  IDS_MAIL_MESSAGE_STALLED_BEFORE = 23889,
  // A message the server refused to send (its number, the server's answer),
  // one whose header block stopped arriving (its number, the seconds
  // waited), one whose fetch was stopped (its number); and the first and the
  // last at an earlier Get (its number).
  IDS_MAIL_MESSAGE_REFUSED = 23881,
  IDS_MAIL_HEADER_STALLED = 23882,
  IDS_MAIL_MESSAGE_STOPPED = 23883,
  IDS_MAIL_MESSAGE_REFUSED_BEFORE = 23884,
  IDS_MAIL_MESSAGE_STOPPED_BEFORE = 23885,
  // How many more messages stay on the server than a box lists.
  IDS_MAIL_MORE_LEFT_ON_SERVER = 23890,
  // The note after the part of a long body the message pane shows.
  IDS_MAIL_BODY_NOT_ALL_SHOWN = 23880,
  IDS_MAIL_NO_SMTP_CLIENT = 2097,
  IDS_MAIL_CANNOT_CONNECT_SMTP = 2098,
  IDS_MAIL_FOLDER_NOT_FOUND = 2104,
  IDS_MAIL_FOLDERS = 2107,
  IDS_MAIL_GETTING_STOPPED = 2108,
  IDS_MAIL_NEW_MAIL_DONE = 2109,
  IDS_MAIL_NEW_MAIL_FAILED = 2110,
  IDS_MAIL_SELECTED_DONE = 2114,
  IDS_MAIL_SELECTED_FAILED = 2115,
  IDS_MAIL_DELETE_DONE = 2116,
  IDS_MAIL_DELETE_FAILED = 2117,
  IDS_MAIL_GETTING_SELECTED = 2119,
  IDS_MAIL_DELETE_MESSAGES = 2120,
  IDS_MAIL_SENDING_STOPPED = 2252,
  IDS_MAIL_OUTBOX_SENT = 2253,
  IDS_MAIL_SELECT_INBOX = 2254,
  IDS_MAIL_SELECT_ANY_FOLDER = 2255,
  IDS_MAIL_DELETE_IN_TRASH_ASK = 2257,
  IDS_MAIL_DELETE_FROM_SERVER_MENU = 2269,
  IDS_MAIL_EMPTY_TRASH_ASK = 2385,
  IDS_MAIL_EMPTY_SENTMSG_ASK = 2386,
  IDS_MAIL_MOVE_MESSAGES = 2387,
  IDS_MAIL_COPY_MESSAGES = 2388,
  IDS_MAIL_CHOOSE_DESTINATION = 2391,
  IDS_MAIL_NO_NEW_MESSAGES = 2593,
  IDS_MAIL_DELETE_SERVER_AND_LOCAL_MENU = 2594,
  // "%d Message(s)%s. ": the count, then the advice (2623) or nothing.
  IDS_MAIL_MESSAGE_COUNT = 2622,
  IDS_MAIL_TOO_MANY_MESSAGES = 2623,
  // The status bar's last pane is as wide as this text.
  IDS_MAIL_MAILBOX_PANE = 2624,
  // "%s %d Messages": "Move" (2627) or "Copy" (2628), then the count.
  IDS_MAIL_COPY_COUNT = 2625,
  IDS_MAIL_COPY_FROM = 2626,
  IDS_MAIL_MOVE = 2627,
  IDS_MAIL_COPY = 2628,
  IDS_MAIL_NO_RELOAD_WHILE_BUSY = 2629,
  IDS_ADDR_MODIFY_ALL = 64,
  IDS_MAIL_COLUMN_RECIPIENT = 68,
  IDS_ADDR_NODE_FAILED = 200,
  IDS_ADDR_CANNOT_CREATE_ENTRY = 2000,
  IDS_ADDR_ENTER_ADDRESS = 2003,
  IDS_ADDR_GROUP_MEMBER_MISSING = 2004,
  IDS_ADDR_WRONG_ENTRY_TYPE = 2005,
  IDS_ADDR_CANNOT_CREATE_BOOK = 2006,
  IDS_ADDR_BOOK_DAMAGED = 2630,  // %1: where the damaged file is kept
  IDS_ADDR_ADDRESS_EXISTS = 2007,
  IDS_ADDR_CANNOT_CREATE_ADDRESS = 2008,
  IDS_ADDR_GROUP_EXISTS = 2009,
  IDS_ADDR_CANNOT_CREATE_GROUP = 2010,
  IDS_ADDR_SELECT_TO_MODIFY = 2011,
  IDS_ADDR_ENTER_GROUP_NAME = 2012,
  IDS_MAIL_CANNOT_SET_NODE = 2100,
  IDS_MAIL_GETTING_NEW_MAIL = 2111,
  IDS_ADDR_DELETE_GROUPS = 2188,
  IDS_MAIL_TITLE = 2223,
  IDS_MAIL_CANNOT_CREATE_FOLDER = 2248,
  IDS_MAIL_NO_SENTMSG_FOLDER = 2249,
  IDS_MAIL_NO_OUTBOX_FOLDER = 2250,
  IDS_MAIL_NO_TRASH_FOLDER = 2251,
  IDS_SEND_MAIL_TITLE = 2270,
  IDS_SEND_NO_TEMP_FOLDER = 2271,
  IDS_SEND_NO_OUTBOX = 2272,
  IDS_SEND_NO_MEMORY_MESSAGE = 2273,
  IDS_SEND_NO_MEMORY_BODY = 2274,
  IDS_SEND_CANNOT_CREATE_ATTACHMENT = 2275,
  IDS_SEND_CANCEL_MESSAGE = 2277,
  IDS_SEND_NO_DESTINATION = 2280,
  // The recipients that are no address nor a name of the address book, one
  // a line: send anyway (Yes) or go back (No).
  IDS_SEND_UNKNOWN_RECIPIENTS = 23851,
  // The names of several persons each, one a line with their addresses;
  // nothing is sent until the user types the address meant.
  IDS_SEND_SHARED_NAMES = 23853,
  // A Send Now that found no login: the message stays in the window.
  IDS_SEND_NOT_CONNECTED = 23854,
  // A Send Now that waits for the login to end.
  IDS_SEND_AWAITING_LOGIN = 23855,
  IDS_SEND_SUCCESSFUL = 2281,
  IDS_SEND_FAILED = 2282,
  IDS_RECIPIENTS_CANNOT_CREATE = 2283,
  // "Group %1 is already in group %2": the group being edited, then the
  // group that would come to hold it.
  IDS_ADDR_GROUP_IN_GROUP = 2284,
  // The text lives in the FTP window's table: one text for both.
  IDS_SEND_CONNECTION_LOST = 2358,
  IDS_MAIL_TEXT_NOT_FOUND = 2367,
  IDS_MAIL_STATUS_HEADERS = 2389,
  IDS_MAIL_STATUS_MESSAGE = 2393,
  IDS_SEND_NO_MEMORY_INSERT = 2411,
  IDS_SEND_QUOTE_TOO_LARGE = 2412,
  // The quoted line after the part of a long body a reply quotes: the bytes
  // quoted, the body's bytes.
  IDS_SEND_QUOTE_CUT = 23896,
  // Where a forward's body would be when it goes as an attachment: its
  // bytes, the attachment's name.
  IDS_SEND_FORWARD_ATTACHED = 23897,
  // Followed by the attachment's name.
  IDS_SEND_CANNOT_READ_ATTACHMENT = 2496,
  // The header names of an outgoing message, and its X-Mailer line.
  IDS_SEND_HEADER_FROM = 2497,
  IDS_SEND_HEADER_DATE = 2498,
  IDS_SEND_HEADER_MESSAGE_ID = 2499,
  IDS_SEND_HEADER_SUBJECT = 2500,
  IDS_SEND_HEADER_X_MAILER = 2501,
  IDS_NOTIFY_START = 2494,
  IDS_NOTIFY_STOP = 2590,
  IDS_MAIL_NO_INBOX_FOLDER = 2600,
  IDS_MAIL_NO_MAIL_SERVER = 2620,
  IDS_MAIL_CANNOT_READ_FOLDER_LIST = 2621,
  IDS_SEND_OPEN_MAILBOX_FIRST = 23850,
};
