#pragma once
// String-table ids of the mail windows' texts (resources/strings/mailui.txt).

#include "platform/core/WinTypes.h"

enum : UINT {
  IDS_MAIL_GETTING_NEW_MAIL = 2111,
  IDS_MAIL_TITLE = 2223,
  IDS_MAIL_CANNOT_CREATE_FOLDER = 2248,
  IDS_MAIL_NO_SENTMSG_FOLDER = 2249,
  IDS_MAIL_NO_OUTBOX_FOLDER = 2250,
  IDS_MAIL_NO_TRASH_FOLDER = 2251,
  IDS_MAIL_NO_INBOX_FOLDER = 2600,
  IDS_MAIL_NO_MAIL_SERVER = 2620,
  IDS_MAIL_CANNOT_READ_FOLDER_LIST = 2621,
};
