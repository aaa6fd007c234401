#pragma once
// The clipboard: CF_TEXT over the desktop's clipboard. Text is bytes ending
// in a NUL in a movable global block; lines end in CR LF here and in LF on
// the desktop.

#include "platform/core/GlobalMemory.h"
#include "platform/core/WinTypes.h"

#define CF_TEXT 1
#define CF_OEMTEXT 7

// One opener at a time: FALSE while it is open (or without a GUI
// application).
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Needs the clipboard open; drops what it held.
BOOL EmptyClipboard();
// Takes over hMem (the caller must not free it). NULL on failure, when the
// clipboard is not open or the format is not text.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// A block owned by the clipboard, valid until it is emptied or closed; NULL
// when there is no text or the clipboard is not open.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
