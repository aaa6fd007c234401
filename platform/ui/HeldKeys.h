#pragma once
// Test seam: Shift and Control (MK_SHIFT, MK_CONTROL in nModifiers) held as
// far as GetKeyState can tell outside a key event, as a user holds Ctrl
// through a drag made of mouse messages; 0 releases them.

#include "platform/core/WinTypes.h"

void AfxHoldModifierKeys(UINT nModifiers);
