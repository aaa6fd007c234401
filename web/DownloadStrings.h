#pragma once
// The string-table ids of the download window and the viewer dialogs
// (resources/strings/webdownload.txt). The texts they share with the web
// view are in WebStrings.h, the launcher's in net/NetStrings.h.

#include "platform/core/WinTypes.h"

enum : UINT {
  IDS_DOWNLOAD_CANNOT_CONNECT = 2352,
  IDS_DOWNLOAD_UNKNOWN_PROTOCOL = 2354,
  IDS_DOWNLOAD_LOGIN_REFUSED = 2355,
  IDS_DOWNLOAD_CANNOT_READ = 2356,
  IDS_DOWNLOAD_UNKNOWN_IMAGE = 2360,
  IDS_DOWNLOAD_NOTHING_TO_SAVE = 23419,
  IDS_NEED_EXTENSION = 2513,
  IDS_NEED_LAUNCHER = 2514,
};
