#pragma once
// The caret: one per program, owned by the window that created it, drawn
// over that window's client area and blinking. It starts hidden; ShowCaret
// and HideCaret count, so each HideCaret needs its ShowCaret.

#include "platform/core/Geometry.h"
#include "platform/gdi/GdiTypes.h"

// hBitmap NULL: a solid caret of nWidth x nHeight (0: the border width);
// (HBITMAP)1: a grey one; another bitmap gives the caret's shape and size.
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
// Only the owner (or NULL for whichever window owns it) can show or hide it.
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
// Client coordinates of the owner.
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(LPPOINT lpPoint);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT uMSeconds);
// Whether the caret is currently shown (created and not hidden); for tests.
BOOL AfxIsCaretVisible();
