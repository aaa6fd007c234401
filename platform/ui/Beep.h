#pragma once
// The beep, apart from the message boxes: controls and the keyboard sound it
// without showing a box.

#include "platform/core/WinTypes.h"

// Plays the sound of a box type (MB_OK, MB_ICONHAND, ... of MessageBox.h;
// 0xFFFFFFFF: the simple beep). Every call is recorded by an active
// CMessageBoxScript instead.
BOOL MessageBeep(UINT uType);
