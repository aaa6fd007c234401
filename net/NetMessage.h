#pragma once
// The one road by which the network layer shows the user a message: an OK
// box with a text, with the stop icon or none. Tests install a hook to read
// what would have been shown.

#include <functional>

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"

enum class NetMessageIcon { None, Stop };

void NetMessageBox(const CString& text, NetMessageIcon icon = NetMessageIcon::None);
// The text of string nIDS, "%1" replaced by psz1 when given.
void NetMessageBox(UINT nIDS, NetMessageIcon icon = NetMessageIcon::None, const char* psz1 = nullptr);

// Replaces the message box (tests). An empty hook restores it.
using NetMessageHook = std::function<void(const CString& text, NetMessageIcon icon)>;
void SetNetMessageHook(NetMessageHook hook);
