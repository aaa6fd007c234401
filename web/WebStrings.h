#pragma once
// The string-table ids of the web browser's texts
// (resources/strings/web.txt), each named once.

#include "platform/core/WinTypes.h"

enum : UINT {
  IDS_TOO_MANY_BROWSERS = 2469,
};
