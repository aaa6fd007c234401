#pragma once
// Small window operations shared by the chat dialogs: the application's
// message box, the "too many windows" box, and centring a window on the
// screen.

#include "platform/core/WinTypes.h"

class CWnd;

// The application's message box with the text and the MB_* type; returns
// the button pressed.
int IrcMessageBox(const char* pszText, UINT nType);

// "Cannot open that many windows..." (string 2084) with the exclamation icon.
void IrcTooManyWindows();

// Moves pWnd, keeping its size, so that it is centred on the screen (the
// offsets are half the difference of the sizes, the fraction dropped).
void IrcCenterWindow(CWnd* pWnd);
